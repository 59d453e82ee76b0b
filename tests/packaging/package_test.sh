#!/usr/bin/env bash
# Builds the Debian package as scripts/package does (dpkg-buildpackage, then lintian failing
# on any error or warning) in WORK, checks the hardening of the program, the package's
# relations and files, installs it into a scratch root (dpkg-deb -x; nothing touches the
# system) and runs the installed program: --version and --help without a display, then a
# start with no option, which must work in the user's own private folder.
#   package_test.sh SOURCE_DIR WORK
set -euo pipefail
source_dir=$1
work=$2
scratch=$(mktemp -d)
client_pid=
cleanup() {
    # The client saves its settings as it ends: wait for that before its folder goes.
    if [ -n "$client_pid" ]; then
        kill "$client_pid" 2>/dev/null || true
        wait "$client_pid" 2>/dev/null || true
    fi
    rm -rf "$scratch"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

start=$SECONDS
package=$("$source_dir/packaging/build-deb.sh" "$work" | tail -n 1)
cat "$work/lintian.log"
echo "dpkg-buildpackage and lintian took $((SECONDS - start)) s"
[ -f "$package" ] || fail "no package made"

# Relations as a maintainer sets them: the libraries from the shared-library dependencies,
# socat (Tor mode only) and xdg-utils ("cfg?") recommended, tor suggested.
relation() { dpkg-deb -f "$package" "$1"; }
for d in libqt6widgets6 libqt6gui6 libqt6core6; do
    grep -qw "$d" <<<"$(relation Depends)" || fail "Depends lacks $d"
done
grep -qw socat <<<"$(relation Depends)" && fail "socat is a dependency, not a recommendation"
for r in socat xdg-utils fonts-liberation fonts-dejavu-core; do
    grep -qw "$r" <<<"$(relation Recommends)" || fail "Recommends lacks $r"
done
grep -qw tor <<<"$(relation Suggests)" || fail "Suggests lacks tor"

root=$scratch/root
dpkg-deb -x "$package" "$root"
client=$root/usr/bin/pelmclient
[ -x "$client" ] || fail "usr/bin/pelmclient missing in the package"
doc=$root/usr/share/doc/pelmclient
for f in usr/share/pelmclient/System/Relays.txt usr/share/pelmclient/Doc/pelm.html \
    usr/share/man/man1/pelmclient.1.gz usr/share/applications/org.pelm.pelmclient.desktop \
    usr/share/icons/hicolor/scalable/apps/org.pelm.pelmclient.svg \
    usr/share/metainfo/org.pelm.pelmclient.metainfo.xml; do
    [ -f "$root/$f" ] || fail "not in the package: $f"
done
for f in changelog.Debian.gz copyright README.Debian examples/pelm.cfg; do
    [ -f "$doc/$f" ] || fail "not in /usr/share/doc/pelmclient: $f"
done
cmp -s "$source_dir/data/pelm.cfg" "$doc/examples/pelm.cfg" || fail "the example pelm.cfg differs"

# Hardening: position-independent, read-only relocations bound at start, stack protector
# and fortified library calls.
readelf -h "$client" | grep -q 'Type:.*DYN' || fail "not position-independent"
readelf -lW "$client" | grep -q GNU_RELRO || fail "no relro"
readelf -dW "$client" | grep -Eq 'BIND_NOW|FLAGS_1.*NOW' || fail "no bind-now"
symbols=$(readelf --dyn-syms -W "$client")
grep -q '__stack_chk_fail' <<<"$symbols" || fail "no stack protector"
grep -Eq '__[a-z_]+_chk(@| )' <<<"$symbols" || fail "no fortified calls"

# The installed program answers without a display and writes nothing.
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
version=$("$client" --version)
[ "$version" = "pelmclient 0.4.05" ] || fail "--version printed: $version"
"$client" --help | grep -q -- "--user-folder" || fail "--help does not list --user-folder"
"$client" --help | grep -q "for an installed copy" || fail "--help does not say where an install works"

# Started with no option, it works in the user's folder, made private, and writes nothing
# beside itself.
home=$scratch/home
runtime=$scratch/runtime
mkdir -p "$home" "$runtime"
chmod 700 "$runtime"
HOME=$home XDG_DATA_HOME= XDG_RUNTIME_DIR=$runtime QT_QPA_PLATFORM=offscreen "$client" \
    >"$scratch/client.log" 2>&1 &
client_pid=$!
user=$home/.local/share/pelmclient
for _ in $(seq 1 300); do
    [ -f "$user/Doc/pelm.html" ] && break
    kill -0 "$client_pid" 2>/dev/null || { cat "$scratch/client.log"; fail "the program ended at start"; }
    sleep 0.1
done
[ -f "$user/System/Relays.txt" ] || fail "the user folder did not get the default data files"
[ "$(stat -c %a "$user")" = 700 ] || fail "the user folder has mode $(stat -c %a "$user")"
[ "$(ls -A "$root/usr/bin")" = pelmclient ] || fail "files beside the program: $(ls -A "$root/usr/bin")"
echo "package $(basename "$package"): ok, in $((SECONDS - start)) s"
