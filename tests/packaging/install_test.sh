#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a user gets: the program, its
# default data files, desktop entry, icon, metainfo, manual page and example pelm.cfg; the
# installed program answers --version and --help without a display, refuses a missing folder
# with exit code 2, and fills a fresh program folder with the default data files at start.
set -euo pipefail
build=$1
cmake=$2
work=$(mktemp -d)
client_pid=
cleanup() {
    if [ -n "$client_pid" ]; then kill "$client_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix=$work/prefix
"$cmake" --install "$build" --prefix "$prefix" >/dev/null

for f in bin/pelmclient \
    share/pelmclient/System/Relays.txt share/pelmclient/System/GroupHeaders.txt \
    share/pelmclient/System/Warnings.txt share/pelmclient/Doc/pelm.html \
    share/applications/org.pelm.pelmclient.desktop \
    share/icons/hicolor/scalable/apps/org.pelm.pelmclient.svg \
    share/metainfo/org.pelm.pelmclient.metainfo.xml \
    share/man/man1/pelmclient.1 share/doc/pelmclient/examples/pelm.cfg; do
    [ -f "$prefix/$f" ] || fail "not installed: $f"
done
[ -x "$prefix/bin/pelmclient" ] || fail "bin/pelmclient is not executable"
# Nothing of the tests is installed.
[ "$(ls "$prefix/bin")" = pelmclient ] || fail "unexpected files in bin: $(ls "$prefix/bin")"

# Without a display and without touching files.
version=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/pelmclient" --version)
[ "$version" = "pelmclient 0.4.05" ] || fail "--version printed: $version"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/pelmclient" --help |
    grep -q -- "--folder <DIR>" || fail "--help does not list --folder"
[ "$(ls "$prefix/bin")" = pelmclient ] || fail "--version or --help wrote into bin"

set +e
env -u DISPLAY "$prefix/bin/pelmclient" --folder "$work/missing" 2>"$work/stderr"
code=$?
set -e
[ "$code" -eq 2 ] || fail "a missing folder gave exit code $code"
grep -q "missing\" does not exist" "$work/stderr" || fail "unclear message: $(cat "$work/stderr")"
[ ! -e "$work/missing" ] || fail "the missing folder was created"

# A fresh remailer folder gets the default data files; a file the user has is kept.
fresh=$work/fresh
mkdir -p "$fresh/System"
printf 'my relays\r\n' >"$fresh/System/Relays.txt"
QT_QPA_PLATFORM=offscreen "$prefix/bin/pelmclient" --folder "$fresh" >/dev/null 2>&1 &
client_pid=$!
for _ in $(seq 1 300); do
    [ -f "$fresh/Doc/pelm.html" ] && break
    kill -0 "$client_pid" 2>/dev/null || fail "the installed program ended at start"
    sleep 0.1
done
[ -f "$fresh/Doc/pelm.html" ] || fail "Doc/pelm.html was not copied into the program folder"
for f in "$prefix"/share/pelmclient/System/*; do
    [ -f "$fresh/System/$(basename "$f")" ] || fail "not copied: System/$(basename "$f")"
done
[ "$(cat "$fresh/System/Relays.txt")" = $'my relays\r' ] || fail "an existing file was overwritten"
cmp -s "$prefix/share/pelmclient/System/Warnings.txt" "$fresh/System/Warnings.txt" ||
    fail "a copied file differs from its default"
# Asked to end, it ends: also while its first-start advice (the folder has no remailer) waits
# for an answer nobody gives.
kill -TERM "$client_pid"
for _ in $(seq 1 100); do
    kill -0 "$client_pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$client_pid" 2>/dev/null && fail "the program did not end on SIGTERM"
client_pid=
echo "install tree and first start: ok"
