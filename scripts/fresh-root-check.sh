#!/usr/bin/env bash
# Proves the README on a machine that holds only what the README assumes: a minimal Debian 12
# root with git and g++ and nothing else. Inside it, as root, it runs the README's test command
# (./test.sh, which installs the packages, builds, and runs the suite on the Release build and
# under the sanitizers), then checks that ./run.sh builds and starts the program.
#
# Usage: scripts/fresh-root-check.sh [--ref COMMIT] [--no-cache] [--keep]
#   --ref COMMIT  check that commit instead of HEAD
#   --no-cache    bootstrap afresh even when a cached base exists
#   --keep        keep the root afterwards (its path is printed) instead of removing it
#
# Needs root, mmdebstrap (installed here if missing) and the Debian archive. The archive and its
# signing setup come from this machine's own apt configuration, read at run time. The project is
# cloned into the root, so only committed files count. /proc, /sys, /dev and /dev/pts are mounted
# inside a private mount namespace, so nothing stays mounted if the run is killed.
#
# A bootstrapped base is cached as a tarball under /var/cache/ads-fresh-root, keyed by the apt
# configuration and the bootstrap options, for at most a week; every run unpacks a pristine copy.
set -euo pipefail

ref=HEAD
use_cache=1
keep=0
while [ $# -gt 0 ]; do
  case $1 in
    --ref) ref=${2:?--ref needs a commit}; shift 2 ;;
    --no-cache) use_cache=0; shift ;;
    --keep) keep=1; shift ;;
    *) echo "fresh-root-check: unknown argument $1" >&2; exit 2 ;;
  esac
done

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

# This machine's apt sources, and its apt settings for reaching the archive (Acquire options
# such as a proxy or accepting an archive snapshot's old Release files).
sources=()
[ -f /etc/apt/sources.list ] && grep -q '^[[:space:]]*deb' /etc/apt/sources.list \
  && sources+=(/etc/apt/sources.list)
for f in /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] && sources+=("$f")
done
[ ${#sources[@]} -gt 0 ] || fail "this machine has no apt sources to bootstrap from"
aptopts=()
for f in /etc/apt/apt.conf /etc/apt/apt.conf.d/*; do
  [ -f "$f" ] && grep -q '^[[:space:]]*Acquire' "$f" && aptopts+=("--aptopt=$f")
done

bootstrap_args=(--mode=root --variant=minbase --include=git,g++ "${aptopts[@]}" bookworm)
cache_dir=/var/cache/ads-fresh-root
key=$( (printf '%s\n' "${bootstrap_args[@]}"; cat "${sources[@]}") | sha256sum | cut -c1-16)
base=$cache_dir/base-$key.tar

work=$(mktemp -d /var/tmp/ads-fresh-root.XXXXXX)
root=$work/root
cleanup() {
  if [ $keep -eq 1 ]; then
    say "kept the root at $root"
  else
    # The mounts lived in the namespace of the inner shell only; here the root is plain files.
    rm -rf --one-file-system "$work"
  fi
}
trap cleanup EXIT
started=$SECONDS

if [ $use_cache -eq 1 ] && [ -f "$base" ] && [ -z "$(find "$base" -mmin +10080)" ]; then
  say "using the cached base $base"
else
  say "bootstrapping a minimal Debian 12 root (minbase, git, g++)"
  mkdir -p "$cache_dir"
  if ! mmdebstrap "${bootstrap_args[@]}" "$work/base.tar" "${sources[@]}" \
    2>"$work/bootstrap.log"; then
    tail -n 30 "$work/bootstrap.log" >&2
    fail "the bootstrap failed; is the Debian archive reachable? (see the log above)"
  fi
  mv "$work/base.tar" "$base"
fi
mkdir "$root"
tar -xpf "$base" --numeric-owner -C "$root"
bootstrapped=$SECONDS
say "root ready after $((bootstrapped - started)) s"

# The host's apt sources replace the ones the bootstrap wrote; DNS as on the host.
rm -f "$root/etc/apt/sources.list" "$root"/etc/apt/sources.list.d/*
for f in "${sources[@]}"; do cp "$f" "$root$f"; done
cp -L /etc/resolv.conf "$root/etc/resolv.conf"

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
QT_QPA_PLATFORM=offscreen ./run.sh >/tmp/run.log 2>&1 &
pid=$!
seen=""
for _ in $(seq 600); do
  kill -0 $pid 2>/dev/null || break
  case $(readlink /proc/$pid/exe 2>/dev/null) in */ui/advection-diffusion) seen=1; break ;; esac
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
exit 0
INNER
chmod +x "$root/root/fresh-root-inner.sh"

status=0
unshare --mount --propagation private -- /bin/bash -c '
  set -e
  root=$1
  mount -t proc proc "$root/proc"
  mount -t sysfs sysfs "$root/sys"
  mount --bind /dev "$root/dev"
  mount --bind /dev/pts "$root/dev/pts"
  exec chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb CI="${CI:-}" \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    /root/fresh-root-inner.sh
' fresh-root "$root" || status=$?

say "bootstrap $((bootstrapped - started)) s, in the root $((SECONDS - bootstrapped)) s"
[ $status -eq 0 ] || fail "the README's commands failed in a fresh Debian 12 root (exit $status)"
say "PASSED: a fresh Debian 12 root with git and g++ runs ./test.sh and ./run.sh"
