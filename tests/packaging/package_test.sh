#!/usr/bin/env bash
# Builds the Debian package with CPack into a temporary folder, checks its dependencies and
# unpacks it (dpkg-deb -x) into a temporary root whose pelmclient must answer --version
# and --help.
set -euo pipefail
build=$1
cpack=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack failed"; }
package=$(find "$work/out" -maxdepth 1 -name 'pelmclient_*.deb' | head -n 1)
[ -n "$package" ] || fail "no package made"

depends=$(dpkg-deb -f "$package" Depends)
echo "Depends: $depends"
for d in libqt6widgets6 libqt6gui6 libqt6core6 socat; do
    grep -q "\b$d\b" <<<"$depends" || fail "Depends lacks $d"
done

dpkg-deb -x "$package" "$work/root"
client=$work/root/usr/bin/pelmclient
[ -x "$client" ] || fail "usr/bin/pelmclient missing in the package"
[ -f "$work/root/usr/share/pelmclient/System/Relays.txt" ] || fail "default data files missing"
version=$(env -u DISPLAY -u WAYLAND_DISPLAY "$client" --version)
[ "$version" = "pelmclient 0.4.05" ] || fail "--version printed: $version"
env -u DISPLAY -u WAYLAND_DISPLAY "$client" --help | grep -q -- "--user-folder" ||
    fail "--help does not list --user-folder"
echo "package $(basename "$package"): ok"
