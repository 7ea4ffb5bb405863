#!/usr/bin/env bash
# Proves the README on a machine that holds only what the README assumes: a minimal Debian 12 or
# Debian 13 root with git and g++ and nothing else. Inside it, as root, it runs the README's test
# command (./test.sh, which installs the packages, builds, and runs the suite on the Release build
# and under the sanitizers), then checks that ./run.sh builds and starts the program. Last, it
# builds the Debian packages there, installs the program's with apt into a second pristine root
# of the same release, which has none of the build's packages, and checks that the installed
# program starts; and installs the Python module's into a third, where python3 must import it.
#
# Usage: scripts/fresh-root-check.sh [--suite bookworm|trixie] [--ref COMMIT] [--no-cache] [--keep]
#   --suite NAME  the Debian release: bookworm (Debian 12, the default) or trixie (Debian 13)
#   --ref COMMIT  check that commit instead of HEAD
#   --no-cache    bootstrap afresh even when a cached base exists
#   --keep        keep the roots afterwards (their paths are printed) instead of removing them
#
# Needs root, mmdebstrap (installed here if missing) and the Debian archive. The archive and its
# signing setup come from this machine's own apt configuration, read at run time; for another
# release than this machine's, its sources are used with the release's name put in. The project
# is cloned into the root, so only committed files count. /proc, /sys, /dev and /dev/pts are
# mounted inside a private mount namespace, so nothing stays mounted if the run is killed.
#
# A bootstrapped base is cached as a tarball under /var/cache/ads-fresh-root, keyed by the apt
# configuration and the bootstrap options, for at most a week; every run unpacks a pristine copy.
set -euo pipefail

ref=HEAD
use_cache=1
keep=0
suite=bookworm
while [ $# -gt 0 ]; do
  case $1 in
    --suite) suite=${2:?--suite needs bookworm or trixie}; shift 2 ;;
    --ref) ref=${2:?--ref needs a commit}; shift 2 ;;
    --no-cache) use_cache=0; shift ;;
    --keep) keep=1; shift ;;
    *) echo "fresh-root-check: unknown argument $1" >&2; exit 2 ;;
  esac
done
case $suite in
  bookworm) release="Debian 12" ;;
  trixie) release="Debian 13" ;;
  *) echo "fresh-root-check: unknown suite $suite (bookworm or trixie)" >&2; exit 2 ;;
esac

say() { echo "fresh-root-check: $*"; }
fail() {
  echo "fresh-root-check: FAILED: $*" >&2
  exit 1
}

[ "$(id -u)" -eq 0 ] || fail "must run as root (it bootstraps a Debian root and chroots into it)"
source_repo=$(git -C "$(dirname "$0")/.." rev-parse --show-toplevel)
commit=$(git -C "$source_repo" rev-parse --verify "$ref^{commit}") || fail "no commit $ref"

if ! command -v mmdebstrap >/dev/null; then
  say "installing mmdebstrap"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq || fail "apt-get update failed: the Debian archive cannot be reached"
  apt-get install -y -qq --no-install-recommends mmdebstrap >/dev/null \
    || fail "could not install mmdebstrap from the Debian archive"
fi

work=$(mktemp -d /var/tmp/ads-fresh-root.XXXXXX)
root=$work/root
install_root=$work/install-root
python_root=$work/python-root
cleanup() {
  if [ $keep -eq 1 ]; then
    say "kept the roots at $root, $install_root and $python_root"
  else
    # The mounts lived in the namespace of the inner shell only; here the roots are plain files.
    rm -rf --one-file-system "$work"
  fi
}
trap cleanup EXIT
started=$SECONDS

# This machine's Debian sources, and its apt settings for reaching the archive (Acquire options
# such as a proxy or accepting an archive snapshot's old Release files). Sources of other
# archives than Debian's are left out: they belong to this machine, not to a fresh Debian. For
# another release, the release's name takes the place of this machine's in the suites
# (bookworm, bookworm-updates and bookworm-security become trixie, trixie-updates and
# trixie-security).
host_suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
[ -n "$host_suite" ] || fail "this machine's /etc/os-release names no release"
mkdir "$work/sources"
sources=()
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] && grep -q '^[^#]*debian' "$f" && grep -q "$host_suite" "$f" || continue
  copy=$work/sources/$(basename "$f")
  sed "s/\b$host_suite\b/$suite/g" "$f" >"$copy"
  sources+=("$copy")
done
[ ${#sources[@]} -gt 0 ] || fail "this machine has no Debian apt sources to bootstrap from"
aptopts=()
for f in /etc/apt/apt.conf /etc/apt/apt.conf.d/*; do
  [ -f "$f" ] && grep -q '^[[:space:]]*Acquire' "$f" && aptopts+=("--aptopt=$f")
done

bootstrap_args=(--mode=root --variant=minbase --include=git,g++ "${aptopts[@]}" "$suite")
cache_dir=/var/cache/ads-fresh-root
key=$( (printf '%s\n' "${bootstrap_args[@]}"; cat "${sources[@]}") | sha256sum | cut -c1-16)
base=$cache_dir/base-$suite-$key.tar

if [ $use_cache -eq 1 ] && [ -f "$base" ] && [ -z "$(find "$base" -mmin +10080)" ]; then
  say "using the cached base $base"
else
  say "bootstrapping a minimal $release root (minbase, git, g++)"
  mkdir -p "$cache_dir"
  if ! mmdebstrap "${bootstrap_args[@]}" "$work/base.tar" "${sources[@]}" \
    2>"$work/bootstrap.log"; then
    tail -n 30 "$work/bootstrap.log" >&2
    fail "the bootstrap failed; is the Debian archive reachable? (see the log above)"
  fi
  mv "$work/base.tar" "$base"
fi
# Unpacks a pristine copy of the base into ROOT, with the sources it was bootstrapped from in
# place of the ones the bootstrap wrote, and DNS as on the host.
unpack_root() {
  mkdir "$1"
  tar -xpf "$base" --numeric-owner -C "$1"
  rm -f "$1/etc/apt/sources.list" "$1"/etc/apt/sources.list.d/*
  for f in "${sources[@]}"; do cp "$f" "$1/etc/apt/sources.list.d/"; done
  cp -L /etc/resolv.conf "$1/etc/resolv.conf"
}

# Runs SCRIPT (a path inside ROOT) in ROOT, with a clean environment.
run_in_root() {
  unshare --mount --propagation private -- /bin/bash -c '
    set -e
    root=$1
    mount -t proc proc "$root/proc"
    mount -t sysfs sysfs "$root/sys"
    mount --bind /dev "$root/dev"
    mount --bind /dev/pts "$root/dev/pts"
    exec chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb CI="${CI:-}" \
      PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$2"
  ' fresh-root "$1" "$2"
}

unpack_root "$root"
bootstrapped=$SECONDS
say "root ready after $((bootstrapped - started)) s"

git clone --quiet --no-checkout "$source_repo" "$root/root/project"
git -C "$root/root/project" checkout --quiet "$commit"
say "checking commit $(git -C "$root/root/project" log -1 --format='%h %s')"

# Runs inside the root: the README's test command, then the README's run command, which must
# build and start the program and keep it running.
cat >"$root/root/fresh-root-inner.sh" <<'INNER'
#!/bin/bash
set -uo pipefail
cd /root/project
echo "fresh-root-check: inside the root: ./test.sh"
start=$SECONDS
./test.sh || { echo "fresh-root-check: FAILED: ./test.sh failed in the fresh root"; exit 1; }
echo "fresh-root-check: ./test.sh passed in $((SECONDS - start)) s"
grep -E '^(Start|End)-Date' /var/log/apt/history.log | sed 's/^/fresh-root-check: packages: /'

echo "fresh-root-check: inside the root: ./run.sh"
# The module ./test.sh built is removed first: ./run.sh must build it for the README's line.
rm -f build/release/python/advection_diffusion/_core.*.so
QT_QPA_PLATFORM=offscreen ./run.sh >/tmp/run.log 2>&1 &
pid=$!
seen=""
for _ in $(seq 600); do
  kill -0 $pid 2>/dev/null || break
  case $(readlink /proc/$pid/exe 2>/dev/null) in */app/advection-diffusion) seen=1; break ;; esac
  sleep 1
done
if [ -z "$seen" ]; then
  tail -n 30 /tmp/run.log
  echo "fresh-root-check: FAILED: ./run.sh did not start the program"
  exit 1
fi
sleep 5
if ! kill -0 $pid 2>/dev/null; then
  tail -n 30 /tmp/run.log
  echo "fresh-root-check: FAILED: the program started by ./run.sh ended within 5 s"
  exit 1
fi
echo "fresh-root-check: ./run.sh started $(readlink /proc/$pid/exe) (pid $pid), still running after 5 s"
kill $pid
wait $pid 2>/dev/null
# Right after ./run.sh, the README's PYTHONPATH line imports the module.
line=$(grep -m 1 '^export PYTHONPATH=' README.md)
out=$(sh -e -c "$line"'
cd /tmp && /usr/bin/python3 -c "import advection_diffusion as ad; print(ad.__version__, ad.Simulation())"' 2>&1) \
  || { echo "$out"; echo "fresh-root-check: FAILED: after ./run.sh, the README's '$line' does not import the module"; exit 1; }
echo "fresh-root-check: after ./run.sh, the README's PYTHONPATH line imports the module: $out"

echo "fresh-root-check: inside the root: the Debian packages"
rm -rf /root/deb && mkdir /root/deb
(cd build/release && cpack -G DEB -B /root/deb >/root/deb/cpack.log 2>&1) \
  || { tail -n 30 /root/deb/cpack.log; echo "fresh-root-check: FAILED: cpack failed"; exit 1; }
for package in advection-diffusion python3-advection-diffusion; do
  ls /root/deb/${package}_*.deb >/dev/null 2>&1 \
    || { echo "fresh-root-check: FAILED: cpack made no $package package"; exit 1; }
done
echo "fresh-root-check: built $(cd /root/deb && echo *.deb)"
exit 0
INNER
chmod +x "$root/root/fresh-root-inner.sh"

status=0
run_in_root "$root" /root/fresh-root-inner.sh || status=$?
built=$SECONDS
say "bootstrap $((bootstrapped - started)) s, in the root $((built - bootstrapped)) s"
[ $status -eq 0 ] || fail "the README's commands failed in a fresh $release root (exit $status)"

# The package built there, installed the way a user installs a downloaded package into a second
# pristine root: apt must find every library it depends on, and the installed program must
# start and keep running.
unpack_root "$install_root"
debs=("$root"/root/deb/advection-diffusion_*.deb)
cp "${debs[0]}" "$install_root/root/"
deb_name=$(basename "${debs[0]}")
cat >"$install_root/root/install-check.sh" <<INSTALL
#!/bin/bash
set -uo pipefail
cd /root
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq || { echo "fresh-root-check: FAILED: apt-get update in the install root"; exit 1; }
apt-get install -y -qq -o Dpkg::Use-Pty=0 ./$deb_name >/root/install.log 2>&1 \
  || { tail -n 30 /root/install.log; echo "fresh-root-check: FAILED: apt-get install ./$deb_name"; exit 1; }
echo "fresh-root-check: installed $deb_name: \$(dpkg-query -W -f='\${Version}' advection-diffusion)"
INSTALL
cat >>"$install_root/root/install-check.sh" <<'INSTALL'
program=$(command -v advection-diffusion) \
  || { echo "fresh-root-check: FAILED: the package installed no advection-diffusion command"; exit 1; }
# The desktop needs the X11 platform plugin, which no library link names.
ls /usr/lib/*/qt6/plugins/platforms/libqxcb.so >/dev/null 2>&1 \
  || { echo "fresh-root-check: FAILED: the package did not bring Qt's X11 platform plugin"; exit 1; }
QT_QPA_PLATFORM=offscreen "$program" >/tmp/program.log 2>&1 &
pid=$!
sleep 5
if ! kill -0 $pid 2>/dev/null; then
  tail -n 30 /tmp/program.log
  echo "fresh-root-check: FAILED: the installed program ended within 5 s"
  exit 1
fi
echo "fresh-root-check: the installed $program (pid $pid) is still running after 5 s"
kill $pid
wait $pid 2>/dev/null
exit 0
INSTALL
chmod +x "$install_root/root/install-check.sh"
status=0
run_in_root "$install_root" /root/install-check.sh || status=$?
say "package install check $((SECONDS - built)) s"
[ $status -eq 0 ] || fail "the package built in a fresh $release root does not install and start in another (exit $status)"

# The Python module's package, installed alone into a third pristine root: apt must bring
# python3, numpy and the libraries the module links, and Debian's python3 must import it from
# where the package put it.
installed=$SECONDS
unpack_root "$python_root"
python_debs=("$root"/root/deb/python3-advection-diffusion_*.deb)
cp "${python_debs[0]}" "$python_root/root/"
python_deb_name=$(basename "${python_debs[0]}")
cat >"$python_root/root/python-check.sh" <<PYTHON
#!/bin/bash
set -uo pipefail
cd /root
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq || { echo "fresh-root-check: FAILED: apt-get update in the Python root"; exit 1; }
apt-get install -y -qq -o Dpkg::Use-Pty=0 ./$python_deb_name >/root/install.log 2>&1 \
  || { tail -n 30 /root/install.log; echo "fresh-root-check: FAILED: apt-get install ./$python_deb_name"; exit 1; }
echo "fresh-root-check: installed $python_deb_name: \$(dpkg-query -W -f='\${Version}' python3-advection-diffusion)"
PYTHON
cat >>"$python_root/root/python-check.sh" <<'PYTHON'
out=$(python3 -c 'import importlib.metadata as m, advection_diffusion as ad
assert m.version("advection-diffusion") == ad.__version__
print(ad.__version__, ad.Simulation())' 2>&1) \
  || { echo "$out"; echo "fresh-root-check: FAILED: the installed module does not import"; exit 1; }
echo "fresh-root-check: python3 imports the installed module: $out"
# As docs/python.md says: a virtual environment made with the system's packages sees it.
python3 -m venv --without-pip --system-site-packages /root/venv \
  && out=$(/root/venv/bin/python -c 'import advection_diffusion as ad; print(ad.Simulation())' 2>&1) \
  || { echo "$out"; echo "fresh-root-check: FAILED: a venv with --system-site-packages does not import the module"; exit 1; }
echo "fresh-root-check: a virtual environment with the system's packages imports it: $out"
exit 0
PYTHON
chmod +x "$python_root/root/python-check.sh"
status=0
run_in_root "$python_root" /root/python-check.sh || status=$?
say "Python package install check $((SECONDS - installed)) s"
[ $status -eq 0 ] || fail "the Python module's package built in a fresh $release root does not install and import in another (exit $status)"
say "PASSED: a fresh $release root with git and g++ runs ./test.sh and ./run.sh, its program's package installs and starts in another, and its Python module's installs and imports in a third"
