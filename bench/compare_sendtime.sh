#!/usr/bin/env bash
# A 10 MB send in the real main window (offscreen, margin 68, saving on, a stand-in remailer)
# beside its I/O floors, measured in turn in one run: writing the same bytes (archive entry
# and outgoing copy) to two files, each synced to the disk; that with the scrub of the
# outgoing copy that ends a send (seven passes, each synced); and that with the stand-in
# remailer's own run. Medians of 7 sends.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
out=$(limited "$bin/bench_sendmemory" --benchmark_filter=BM_SendTime 2>/dev/null | grep BM_)
echo "$out"
counter() { grep -o "$1=[0-9.e+]*" <<<"$out" | head -n 1 | cut -d= -f2; }
send=$(counter send_ms)
floor=$(counter floor_ms)
ratio "10 MB send" "archive and copy written and synced, ms" "$floor" "send, ms" "$send" 2.0
# The part of a send's I/O that the anchor above leaves out, beside that anchor: a send also
# scrubs its copy and runs the remailer, so once these alone take as long as the two writes
# (1.00x here) no send can come within 2x of them, however little work it does itself.
ratio "10 MB send" "archive and copy written and synced, ms" "$floor" \
    "the copy's scrub and the remailer's run, ms" \
    "$(awk -v a="$(counter floor_all_ms)" -v f="$floor" 'BEGIN { printf "%.2f", a - f }')"
awk -v a="$(counter floor_all_ms)" -v f="$floor" 'BEGIN {
    if (f > 0 && a - f >= f)
        printf "The aim against the two writes cannot hold: the scrub and the remailer'"'"'s run " \
               "alone take %.2fx of them.\n", (a - f) / f
}'
ratio "10 MB send" "the same and the copy's scrub, ms" "$(counter floor_scrub_ms)" "send, ms" "$send"
ratio "10 MB send" "all its I/O: both writes, the scrub and the remailer's run, ms" \
    "$(counter floor_all_ms)" "send, ms" "$send" 2.0
