#!/usr/bin/env bash
# Builds the Debian package the Debian way and checks it with lintian.
#   packaging/build-deb.sh WORK
# copies the tree as it stands (the files git knows and new ones it does not ignore; every
# file but the build folders outside a git checkout) to WORK/pelmclient-<version>, runs
# "dpkg-buildpackage -us -uc -b" there and lintian (--pedantic --display-info) on the
# result, failing on any error or warning. The log of each lies in WORK; the last line
# printed is the path of the .deb.
# A second build reuses the compiled objects through ccache when it is installed: the copy
# keeps its place, so the compiler sees the same paths, and the cache folder is passed on by
# name (debhelper gives the build a HOME of its own).
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
work=$(mkdir -p "$1" && cd "$1" && pwd)

version=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Version)
tree=$work/pelmclient-${version%-*}
rm -rf "$tree" "$work"/pelmclient_* "$work"/pelmclient-dbgsym_*
mkdir -p "$tree"
if git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    (cd "$source_dir" && git ls-files -z --cached --others --exclude-standard |
        tar --null --files-from=- --ignore-failed-read -cf - 2>/dev/null) | tar -xf - -C "$tree"
else
    tar -C "$source_dir" --exclude=./build --exclude='./build-*' -cf - . | tar -xf - -C "$tree"
fi

if command -v ccache >/dev/null 2>&1 && [ -d /usr/lib/ccache ]; then
    export PATH=/usr/lib/ccache:$PATH
    CCACHE_DIR=${CCACHE_DIR:-$(ccache --get-config cache_dir)}
    export CCACHE_DIR
fi
if ! (cd "$tree" && dpkg-buildpackage -us -uc -b -jauto) >"$work/build.log" 2>&1; then
    tail -n 40 "$work/build.log" >&2
    echo "dpkg-buildpackage failed; the whole log is $work/build.log" >&2
    exit 1
fi
changes=$(ls "$work"/pelmclient_*.changes)
package=$(ls "$work"/pelmclient_*.deb)

lintian --pedantic --display-info --fail-on error,warning "$changes" >"$work/lintian.log" 2>&1 ||
    { cat "$work/lintian.log" >&2; echo "lintian: errors or warnings" >&2; exit 1; }
cat "$work/lintian.log"
echo "$package"
