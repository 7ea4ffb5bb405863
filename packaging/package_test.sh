#!/usr/bin/env bash
# Checks the desktop integration and the Debian packages of an already built tree:
#   1. the desktop entry and the AppStream metadata pass their validators;
#   2. `cmake --install` into a temporary DESTDIR puts the program, the desktop entry, the
#      icon and the metadata where desktops look for them, and the Python package (the module,
#      its stubs and py.typed, its .dist-info), with the prefixes /usr, /usr/local and the
#      user's ~/.local, where Debian's python3 finds it, of the program's version by
#      importlib.metadata too, and a virtual environment with the system's site packages too;
#   3. `cpack -G DEB` builds the program's package, which holds those four files and depends on
#      the distribution's Qt 6 libraries, and the Python module's, python3-advection-diffusion,
#      whose module imports, whose types mypy reads, which holds the module's documents and
#      which depends on this python3 3.N and on numpy;
#   4. lintian reports no error and no warning on either package.
# The module's checks run when the build has the module (ADS_PYTHON).
# Usage: package_test.sh BUILD_DIR [SOURCE_DIR]
# CMAKE_COMMAND and CPACK_COMMAND choose the cmake and cpack to run (default: from PATH).
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 BUILD_DIR [SOURCE_DIR]" >&2
  exit 2
fi
build_dir=$(cd "$1" && pwd)
source_dir=$(cd "${2:-$(dirname "$0")/..}" && pwd)
cmake=${CMAKE_COMMAND:-cmake}
cpack=${CPACK_COMMAND:-cpack}
app=advection-diffusion
python_package=python3-$app
packaging=$source_dir/packaging
# Debian's interpreter, which the module is built for, whatever stands first on PATH.
python=/usr/bin/python3

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
die() {
  echo "FAIL: $*" >&2
  exit 1
}
pass() { echo "ok: $*"; }

for tool in desktop-file-validate appstreamcli dpkg-deb dpkg-shlibdeps file readelf strip lintian \
            lintian-explain-tags "$cmake" "$cpack"; do
  command -v "$tool" >/dev/null || die "'$tool' is not installed; scripts/setup.sh installs it"
done
[ -f "$build_dir/CPackConfig.cmake" ] || die "$build_dir is not a configured build directory"
cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$build_dir/CMakeCache.txt"; }
with_python=""
case $(cache_value ADS_PYTHON) in ON | TRUE | YES | Y | 1) with_python=1 ;; esac
if [ -n "$with_python" ]; then
  [ -x "$python" ] || die "$python is not installed; scripts/setup.sh installs it"
  python_version=$("$python" -c 'import sys; print("%d.%d" % sys.version_info[:2])')
  package=advection_diffusion
  module=_core$("$python" -c 'import sysconfig; print(sysconfig.get_config_var("EXT_SUFFIX"))')
  project_version=$(cache_value CMAKE_PROJECT_VERSION)
  # The files of the Python package under the folder python3 searches.
  package_files() {
    printf '%s\n' "$1/$package/__init__.py" "$1/$package/__init__.pyi" "$1/$package/py.typed" \
      "$1/$package/$module" "$1/$package-$project_version.dist-info/METADATA" \
      "$1/$package-$project_version.dist-info/top_level.txt" | sort
  }
fi
# A module built with the sanitizers (ADS_SANITIZE) needs the ASan runtime loaded before
# python3's own libraries. python3 keeps memory to the end by design, so leaks are not looked
# for in it.
python_env=()
case $(cache_value ADS_SANITIZE) in
  ON | TRUE | YES | Y | 1)
    asan_runtime=$("$(cache_value CMAKE_CXX_COMPILER)" -print-file-name=libasan.so)
    [ -f "$asan_runtime" ] || die "the compiler names no ASan runtime for python3 to load first"
    python_env=(LD_PRELOAD="$asan_runtime" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0")
    ;;
esac

tmp=$(mktemp -d "${TMPDIR:-/tmp}/ads-package-test.XXXXXX")
# Both `cmake --install` and cpack rewrite the build directory's install_manifest.txt, which
# a developer may keep to uninstall a real `cmake --install`: it is put back as it was.
manifest=$build_dir/install_manifest.txt
if [ -f "$manifest" ]; then
  cp -p "$manifest" "$tmp/install_manifest.saved"
fi
cleanup() {
  if [ -f "$tmp/install_manifest.saved" ]; then
    cp -p "$tmp/install_manifest.saved" "$manifest"
  else
    rm -f "$manifest"
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT

# The desktop validators accept a few layout hints; only what makes them fail counts.
# Two of appstreamcli's warnings are lowered to notes here:
# - cid-desktopapp-is-not-rdns: the component id is the desktop file's name,
#   "advection-diffusion", which is not a reverse domain name;
# - url-homepage-missing (Debian 13's validator): the program has no homepage, and the metadata
#   names none rather than a made-up one.
# An override of a tag that the validator does not know fails the validation, and Debian 12's
# does not know the second, so each is passed only where the validator knows it. The overrides
# go in one comma-separated list: Debian 13's validator keeps only the last --override given.
desktop=$packaging/$app.desktop
metainfo=$packaging/$app.metainfo.xml
overrides=""
for tag in cid-desktopapp-is-not-rdns url-homepage-missing; do
  probe=$(appstreamcli validate --no-net "--override=$tag=info" "$metainfo" 2>&1 || true)
  grep -q "is not recognized" <<<"$probe" || overrides+=${overrides:+,}$tag=info
done
appstream_overrides=("--override=$overrides")
appstream_validate=(appstreamcli validate --no-net "${appstream_overrides[@]}")

# --- 1. The source files -----------------------------------------------------------------

if out=$(desktop-file-validate "$desktop" 2>&1) && ! grep -q "error:" <<<"$out"; then
  pass "desktop-file-validate $app.desktop"
  [ -z "$out" ] || echo "$out"
else
  fail "desktop-file-validate rejects $desktop:"$'\n'"$out"
fi

for line in "Name=Advection Diffusion Simulator" "Exec=$app" "Icon=$app" \
            "Categories=Education;Science;Physics;" "Type=Application"; do
  grep -qxF "$line" "$desktop" || fail "$desktop has no line '$line'"
done
grep -q "^Comment=." "$desktop" || fail "$desktop has no Comment"

if out=$("${appstream_validate[@]}" "$metainfo" 2>&1); then
  pass "appstreamcli validate $app.metainfo.xml"
  echo "$out"
else
  fail "appstreamcli validate rejects $metainfo:"$'\n'"$out"
fi
grep -qF "<id>$app</id>" "$metainfo" || fail "the component id in $metainfo is not '$app'"
grep -qF "<launchable type=\"desktop-id\">$app.desktop</launchable>" "$metainfo" \
  || fail "$metainfo does not launch $app.desktop"

# --- 2. cmake --install ------------------------------------------------------------------
root=$tmp/root
installed=(
  "usr/bin/$app"
  "usr/share/applications/$app.desktop"
  "usr/share/icons/hicolor/scalable/apps/$app.svg"
  "usr/share/metainfo/$app.metainfo.xml"
)
if DESTDIR=$root "$cmake" --install "$build_dir" --prefix /usr >"$tmp/install.log" 2>&1; then
  pass "cmake --install into DESTDIR"
else
  cat "$tmp/install.log" >&2
  die "cmake --install $build_dir failed (is the '$app' target built?)"
fi
for f in "${installed[@]}"; do
  [ -f "$root/$f" ] || fail "cmake --install did not install /$f"
done
[ -x "$root/usr/bin/$app" ] || fail "the installed /usr/bin/$app is not executable"
grep -q "<svg" "$root/usr/share/icons/hicolor/scalable/apps/$app.svg" \
  || fail "the installed icon is not an SVG image"

# The installed tree as a whole: the metadata finds its desktop entry.
if out=$(appstreamcli validate-tree --no-net "${appstream_overrides[@]}" "$root/usr" 2>&1); then
  pass "appstreamcli validate-tree on the installed tree"
else
  fail "appstreamcli validate-tree rejects the installed tree:"$'\n'"$out"
fi

# The Python package, imported by Debian's python3 (or the interpreter $import_python) from DIR
# (which must hold it) and nowhere else, makes a simulation of the default size, and its version
# is the project's, by importlib.metadata too. Further arguments are put in the environment.
import_module() {
  local dir=$1 out
  shift
  if out=$(cd "$tmp" && env -u PYTHONPATH -u PYTHONHOME -u PYTHONUSERBASE -u PYTHONNOUSERSITE \
             "${python_env[@]}" "$@" "${import_python:-$python}" -c '
import importlib.metadata, os, sys
import advection_diffusion as ad
where = os.path.dirname(os.path.dirname(os.path.realpath(ad.__file__)))
assert where == os.path.realpath(sys.argv[1]), "imported from " + where
shape = ad.Simulation().field.shape
assert shape == (151, 151), "the field is %r" % (shape,)
assert ad.__version__ == sys.argv[2], "__version__ is " + ad.__version__
found = importlib.metadata.version("advection-diffusion")
assert found == sys.argv[2], "importlib.metadata finds the version " + found
' "$dir" "$project_version" 2>&1); then
    return 0
  fi
  echo "$out" >&2
  return 1
}

# For each prefix, the folder under it that Debian's python3 searches: /usr's for the packaged
# modules of every 3.N, /usr/local's for this 3.N, and the user's own site-packages under
# ~/.local. A home of the test's own stands for the user's; the module installed there needs no
# PYTHONPATH to be found.
if [ -n "$with_python" ]; then
  home=$tmp/home
  while read -r prefix dir; do
    before=$failures
    prefix=${prefix/#\~/$home}
    dir=$prefix/$dir
    rm -rf "$tmp/python-root" "$home"
    mkdir -p "$home"
    destdir=$tmp/python-root
    [ "$prefix" = "$home/.local" ] && destdir=""
    if ! env -u PYTHONUSERBASE HOME="$home" DESTDIR="$destdir" \
         "$cmake" --install "$build_dir" --component python --prefix "$prefix" \
         >"$tmp/install.log" 2>&1; then
      cat "$tmp/install.log" >&2
      fail "cmake --install --component python --prefix $prefix failed"
      continue
    fi
    # The component also holds the module package's documents, under share/doc.
    if [ -n "$destdir" ]; then
      found=$(cd "$destdir" 2>/dev/null && find . -type f -path "./${prefix#/}/lib/*" | sed 's|^\.||')
    else
      found=$(find "$prefix/lib" -type f 2>/dev/null || true)
    fi
    found=$(sort <<<"$found")
    if [ "$found" != "$(package_files "$dir")" ]; then
      fail "with the prefix $prefix, cmake --install put"$'\n'"$found"$'\n'"in lib, not"$'\n'"$(package_files "$dir")"
      continue
    fi
    searched=$(env -u PYTHONUSERBASE -u PYTHONNOUSERSITE HOME="$home" "$python" -c '
import site
print("\n".join(site.getsitepackages() + [site.getusersitepackages()]))')
    grep -qxF "$dir" <<<"$searched" || fail "$python does not search $dir"
    if [ -n "$destdir" ]; then
      import_module "$destdir$dir" PYTHONPATH="$destdir$dir" \
        || fail "$python does not import the module installed in $dir"
    else
      import_module "$dir" HOME="$home" || fail "$python does not find the module in $dir"
      # A virtual environment sees it with the system's site packages, as docs/python.md says,
      # and not without.
      for venv_option in --system-site-packages ""; do
        rm -rf "$tmp/venv"
        "$python" -m venv --without-pip $venv_option "$tmp/venv" \
          || { fail "$python -m venv $venv_option failed"; continue; }
        if [ -n "$venv_option" ]; then
          import_python=$tmp/venv/bin/python import_module "$dir" HOME="$home" \
            || fail "a virtual environment with $venv_option does not see $dir"
        else
          import_python=$tmp/venv/bin/python import_module "$dir" HOME="$home" 2>/dev/null \
            && fail "a virtual environment without --system-site-packages sees $dir"
        fi
      done
    fi
    [ "$failures" -eq "$before" ] && pass "the module installed with the prefix $prefix imports from $dir"
  done <<PREFIXES
/usr lib/python3/dist-packages
/usr/local lib/python$python_version/dist-packages
~/.local lib/python$python_version/site-packages
PREFIXES
fi

# --- 3. The Debian packages --------------------------------------------------------------
debdir=$tmp/deb
mkdir -p "$debdir"
if (cd "$debdir" && "$cpack" -G DEB --config "$build_dir/CPackConfig.cmake" -B "$debdir") \
     >"$tmp/cpack.log" 2>&1; then
  pass "cpack -G DEB"
else
  cat "$tmp/cpack.log" >&2
  die "cpack -G DEB failed"
fi
# One package for the program and, with the module, one for the module.
shopt -s nullglob
debs=("$debdir"/*.deb)
program_debs=("$debdir/${app}_"*.deb)
python_debs=("$debdir/${python_package}_"*.deb)
shopt -u nullglob
expected=1
[ -n "$with_python" ] && expected=2
[ ${#debs[@]} -eq $expected ] || die "cpack made ${#debs[@]} .deb files in $debdir, not $expected"
[ ${#program_debs[@]} -eq 1 ] || die "cpack made no ${app}_*.deb in $debdir"
[ -z "$with_python" ] || [ ${#python_debs[@]} -eq 1 ] \
  || die "cpack made no ${python_package}_*.deb in $debdir"
deb=${program_debs[0]}
echo "package: $(basename "$deb")"

version=$(dpkg-deb -f "$deb" Version)
arch=$(dpkg-deb -f "$deb" Architecture)
[ "$(dpkg-deb -f "$deb" Package)" = "$app" ] || fail "the package is not named '$app'"
[ "$(basename "$deb")" = "${app}_${version}_${arch}.deb" ] \
  || fail "the file name $(basename "$deb") is not ${app}_${version}_${arch}.deb"
[ "$arch" = "$(dpkg --print-architecture)" ] \
  || fail "the package is for '$arch', not for this machine's '$(dpkg --print-architecture)'"

dpkg-deb -c "$deb" >"$tmp/contents" || die "dpkg-deb -c cannot read $deb"
for f in "${installed[@]}"; do
  grep -qE " \./$f\$" "$tmp/contents" || fail "the package does not contain /$f"
done
if grep -vqE '^[-dl][rwxsStT-]{9} root/root ' "$tmp/contents"; then
  fail "the package has files not owned by root:"$'\n'"$(grep -vE ' root/root ' "$tmp/contents")"
fi
# The Python module is a package of its own.
grep -qE '/(dist|site)-packages/|/advection_diffusion/' "$tmp/contents" \
  && fail "the program's package holds the Python module"

# A package built on Debian N is for Debian N: its version says so.
release=$(. /etc/os-release && [ "${ID:-}" = debian ] && echo "${VERSION_ID:-}" || true)
if [ -n "$release" ]; then
  project_version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build_dir/CMakeCache.txt")
  if [ "$version" = "$project_version~deb$release" ]; then
    pass "the version $version names Debian $release"
  else
    fail "the version $version does not end in ~deb$release"
  fi
fi

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
if grep -q "libqt6" <<<"$depends"; then
  pass "the package depends on the Qt 6 libraries"
else
  fail "the Depends field does not name the libqt6 packages: '$depends'"
fi
grep -qE '(^|, )qt6-qpa-plugins($|[ ,])' <<<"$depends" \
  || fail "the Depends field does not name qt6-qpa-plugins, which holds the X11 platform plugin"
# ffmpeg, which --animation runs, is recommended and not depended on: the program installs and
# runs without it.
recommends=$(dpkg-deb -f "$deb" Recommends)
echo "Recommends: $recommends"
grep -qE '(^|, )ffmpeg($|[ ,])' <<<"$recommends" || fail "the Recommends field does not name ffmpeg"
grep -qE '(^|, )ffmpeg($|[ ,])' <<<"$depends" && fail "the package depends on ffmpeg"
pass "the package recommends ffmpeg and does not depend on it"
# Every package it depends on is one of this release's: the one the build found installed, in a
# version that meets the relation the package names.
check_depends_installed() {
  local who=$1 depends=$2 term name op version have
  for name in $(sed 's/([^)]*)//g; s/|/,/g; s/,/ /g' <<<"$depends"); do
    dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q "install ok installed" \
      || fail "$who depends on $name, which this release does not have installed"
  done
  while read -r term; do
    [[ $term =~ ^([^ ]+)\ \((<<|<=|=|>=|>>)\ ([^\)]+)\)$ ]] || continue
    name=${BASH_REMATCH[1]} op=${BASH_REMATCH[2]} version=${BASH_REMATCH[3]}
    have=$(dpkg-query -W -f='${Version}' "$name" 2>/dev/null) || continue
    dpkg --compare-versions "$have" "$op" "$version" \
      || fail "$who depends on $name ($op $version), and this release has $name $have"
  done < <(sed 's/|/,/g; s/, */\n/g' <<<"$depends")
}
check_depends_installed "the package" "$depends"

# The Python module's package: the Python package (the module stripped, its stubs, py.typed and
# its metadata) where Debian's python3 of every 3.N looks, where mypy finds its types too, and
# the package's own copyright and changelog and the module's documents (its page, the notebook
# and the sweep example, each as in the source tree), beside the program's package of the same
# version. python3 3.N imports it, and no other: the package depends on python3 within 3.N, as
# Debian's own packages of compiled modules do.
if [ -n "$with_python" ]; then
  before=$failures
  pydeb=${python_debs[0]}
  echo "package: $(basename "$pydeb")"
  [ "$(dpkg-deb -f "$pydeb" Package)" = "$python_package" ] \
    || fail "the Python module's package is not named '$python_package'"
  [ "$(basename "$pydeb")" = "${python_package}_${version}_${arch}.deb" ] \
    || fail "the file name $(basename "$pydeb") is not ${python_package}_${version}_${arch}.deb"
  [ "$(dpkg-deb -f "$pydeb" Version)" = "$version" ] \
    || fail "the Python module's package is not of the program's version $version"
  [ "$(dpkg-deb -f "$pydeb" Architecture)" = "$arch" ] \
    || fail "the Python module's package is not for '$arch'"
  [ "$(dpkg-deb -f "$pydeb" Section)" = python ] \
    || fail "the Python module's package is not in the section python"

  python_dir=usr/lib/python3/dist-packages
  doc_dir=usr/share/doc/$python_package
  dpkg-deb -c "$pydeb" >"$tmp/python-contents" || die "dpkg-deb -c cannot read $pydeb"
  held=$(grep -v '^d' "$tmp/python-contents" | sed 's/.* \.\///' | sort)
  documents=("python.md:docs/python.md" "notebooks/schemes.ipynb:docs/notebooks/schemes.ipynb"
             "examples/sweep.py:docs/examples/sweep.py")
  wanted=$( (package_files "$python_dir"
             printf '%s\n' "$doc_dir/changelog.gz" "$doc_dir/copyright" "${documents[@]/#/$doc_dir/}" \
               | sed 's/:.*//') | sort)
  [ "$held" = "$wanted" ] \
    || fail "the Python module's package holds"$'\n'"$held"$'\n'"and not"$'\n'"$wanted"
  if grep -vqE '^[-dl][rwxsStT-]{9} root/root ' "$tmp/python-contents"; then
    fail "the Python module's package has files not owned by root"
  fi
  unpacked=$tmp/python-unpacked
  dpkg-deb -x "$pydeb" "$unpacked" || die "dpkg-deb -x cannot unpack $pydeb"
  if [ -f "$unpacked/$python_dir/$package/$module" ]; then
    readelf -S --wide "$unpacked/$python_dir/$package/$module" \
      | grep -qE ' \.(symtab|debug_[a-z]+) ' && fail "the packaged module is not stripped"
    if import_module "$unpacked/$python_dir" PYTHONPATH="$unpacked/$python_dir"; then
      pass "the packaged module imports"
    else
      fail "$python does not import the module from the package"
    fi
    # mypy reads the package's own types (its stubs, by its py.typed) from where it is
    # installed: a call with a wrong type is its only complaint.
    printf 'import advection_diffusion as ad\nsteps: int = ad.Simulation().step(3)\nad.Simulation().deposit("1", 2)\n' \
      >"$tmp/typed.py"
    out=$(cd "$tmp" && env -u MYPYPATH PYTHONPATH="$unpacked/$python_dir" MYPY_CACHE_DIR="$tmp/mypy-cache" \
            "${python_env[@]}" "$python" -m mypy --no-error-summary typed.py 2>&1 || true)
    if [ "$(grep -c ': error: ' <<<"$out")" = 1 ] && grep -q '^typed.py:3: error: .*"deposit"' <<<"$out"; then
      pass "mypy reads the packaged module's types"
    else
      fail "mypy does not read the packaged module's types as the stubs give them:"$'\n'"$out"
    fi
  fi
  for document in "${documents[@]}"; do
    cmp -s "$unpacked/$doc_dir/${document%%:*}" "$source_dir/${document#*:}" \
      || fail "the Python module's package does not hold ${document#*:} as /$doc_dir/${document%%:*}"
  done

  python_depends=$(dpkg-deb -f "$pydeb" Depends)
  echo "Depends: $python_depends"
  next_version=${python_version%%.*}.$((${python_version#*.} + 1))
  for relation in "python3 (<< $next_version)" "python3 (>= $python_version~)" python3-numpy; do
    grep -qE "(^|, )$(sed 's/[.()~]/\\&/g' <<<"$relation")($| \(|,)" <<<"$python_depends" \
      || fail "the Python module's package does not depend on $relation"
  done
  # The Qt libraries, by shlibdeps: Debian 13 names some of them for its 64-bit time_t
  # (libqt6core6t64).
  for library in libqt6core6 libqt6gui6; do
    grep -qE "(^|, )$library(t64)?($| \(|,)" <<<"$python_depends" \
      || fail "the Python module's package does not depend on $library"
  done
  python_recommends=$(dpkg-deb -f "$pydeb" Recommends)
  echo "Recommends: $python_recommends"
  grep -qE '(^|, )ffmpeg($|[ ,])' <<<"$python_recommends" \
    || fail "the Python module's package does not recommend ffmpeg, which animate runs"
  grep -qE '(^|, )ffmpeg($|[ ,])' <<<"$python_depends" \
    && fail "the Python module's package depends on ffmpeg"
  check_depends_installed "the Python module's package" "$python_depends"
  [ "$failures" -eq "$before" ] && pass "the Python module's package"
fi

# --- 4. lintian --------------------------------------------------------------------------
# Exit status 1 means lintian found errors; anything above means it could not check.
# Debian 13's lintian runs appstreamcli validate-tree on the program's package as it is, which
# warns of the two things step 2 lowers to notes (the id that is not a reverse domain name, the
# homepage the program does not have). That one tag is left to step 2's validation of the same
# tree, which fails on any other problem; it is suppressed only where lintian knows it, since
# Debian 12's refuses to suppress a tag it does not know.
appstream_tag=appstream-metadata-validation-failed
program_suppress=()
if lintian-explain-tags "$appstream_tag" >/dev/null 2>&1; then
  program_suppress=(--suppress-tags "$appstream_tag")
fi
for deb_file in "${debs[@]}"; do
  name=$(basename "$deb_file")
  suppress=()
  [ "$deb_file" = "$deb" ] && suppress=("${program_suppress[@]}")
  status=0
  lintian "${suppress[@]}" "$deb_file" >"$tmp/lintian.log" 2>&1 || status=$?
  cat "$tmp/lintian.log"
  if grep -q "^E: " "$tmp/lintian.log"; then
    fail "lintian reports errors on $name"
  elif grep -q "^W: " "$tmp/lintian.log"; then
    fail "lintian reports warnings on $name"
  elif [ "$status" -gt 1 ]; then
    fail "lintian could not check $name (exit status $status)"
  else
    pass "lintian reports no error and no warning on $name"
  fi
done

if [ "$failures" -ne 0 ]; then
  echo "$failures packaging check(s) failed" >&2
  exit 1
fi
echo "all packaging checks passed"
