#!/usr/bin/env bash
# Scrubbing a 10 MB file: the client's scrub (seven passes over the file's bytes with the
# three-byte pattern FF CR LF, each pass synced to the disk, then cut to nothing and synced
# again: 70 MB written and 8 syncs for 10 MB) beside shred -n 7 on a copy of the same file.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
dir=$(mktemp -d "${PELM_BENCH_TMP:-${TMPDIR:-/tmp}}/scrub.XXXXXX")
trap 'rm -rf "$dir"' EXIT
limited "$bin/bench_archive" --write "$dir/source.txt" 10
best() { # best wall time of 3 runs on a fresh copy each, in ms
    local best=999999
    for _ in 1 2 3; do
        cp "$dir/source.txt" "$dir/victim.txt"
        sync
        local s e
        s=$(date +%s%N)
        limited "$@" "$dir/victim.txt"
        e=$(date +%s%N)
        local ms=$(((e - s) / 1000000))
        ((ms < best)) && best=$ms
    done
    echo "$best"
}
shred_ms=$(best shred -n 7)
scrub_ms=$(best "$bin/bench_archive" --scrub)
echo "file system: $(df -T "$dir" | awk 'NR==2 {print $2}')"
echo "shred -n 7  (10 MB, best of 3): ${shred_ms} ms"
size=$(wc -c <"$dir/source.txt")
echo "client scrub (10 MB, best of 3): ${scrub_ms} ms  (7 passes of $size bytes:" \
    "$((7 * size)) bytes written, 8 syncs)"
ratio "scrub of 10 MB (best of 3)" "shred -n 7, ms" "$shred_ms" "client scrub, ms" "$scrub_ms"
