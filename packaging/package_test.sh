#!/usr/bin/env bash
# Checks the desktop integration and the Debian package of an already built tree:
#   1. the desktop entry and the AppStream metadata pass their validators;
#   2. `cmake --install` into a temporary DESTDIR puts the program, the desktop entry, the
#      icon and the metadata where desktops look for them;
#   3. `cpack -G DEB` builds the package, which holds those four files and depends on the
#      distribution's Qt 6 libraries;
#   4. lintian reports no error on the package.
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
packaging=$source_dir/packaging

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
            "$cmake" "$cpack"; do
  command -v "$tool" >/dev/null || die "'$tool' is not installed; scripts/setup.sh installs it"
done
[ -f "$build_dir/CPackConfig.cmake" ] || die "$build_dir is not a configured build directory"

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

# --- 3. The Debian package ---------------------------------------------------------------
debdir=$tmp/deb
mkdir -p "$debdir"
if (cd "$debdir" && "$cpack" -G DEB --config "$build_dir/CPackConfig.cmake" -B "$debdir") \
     >"$tmp/cpack.log" 2>&1; then
  pass "cpack -G DEB"
else
  cat "$tmp/cpack.log" >&2
  die "cpack -G DEB failed"
fi
shopt -s nullglob
debs=("$debdir"/*.deb)
shopt -u nullglob
[ ${#debs[@]} -eq 1 ] || die "cpack made ${#debs[@]} .deb files in $debdir, not one"
deb=${debs[0]}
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
# Every package it depends on is one of this release's: the one the build found installed.
for name in $(sed 's/([^)]*)//g; s/|/,/g; s/,/ /g' <<<"$depends"); do
  dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q "install ok installed" \
    || fail "the package depends on $name, which this release does not have installed"
done

# --- 4. lintian --------------------------------------------------------------------------
# Exit status 1 means lintian found errors; anything above means it could not check.
status=0
lintian "$deb" >"$tmp/lintian.log" 2>&1 || status=$?
cat "$tmp/lintian.log"
if grep -q "^E: " "$tmp/lintian.log"; then
  fail "lintian reports errors on $(basename "$deb")"
elif [ "$status" -gt 1 ]; then
  fail "lintian could not check the package (exit status $status)"
else
  pass "lintian reports no error ($(grep -c "^W: " "$tmp/lintian.log" || true) warnings)"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures packaging check(s) failed" >&2
  exit 1
fi
echo "all packaging checks passed"
