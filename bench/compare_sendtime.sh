#!/usr/bin/env bash
# A 10 MB send in the real main window (offscreen, margin 68, saving on, a stand-in remailer)
# beside its I/O floors, measured in turn in one run: writing the same bytes (archive entry
# and outgoing copy) to two files, each synced to the disk; and that with the scrub of the
# outgoing copy that ends a send (seven passes, each synced). Medians of 7 sends.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
out=$(limited "$bin/bench_sendmemory" --benchmark_filter=BM_SendTime 2>/dev/null | grep BM_)
echo "$out"
counter() { grep -o "$1=[0-9.e+]*" <<<"$out" | head -n 1 | cut -d= -f2; }
send=$(counter send_ms)
ratio "10 MB send" "archive and copy written and synced, ms" "$(counter floor_ms)" \
    "send, ms" "$send" 2.0
ratio "10 MB send" "the same and the copy's scrub, ms" "$(counter floor_scrub_ms)" "send, ms" "$send"
