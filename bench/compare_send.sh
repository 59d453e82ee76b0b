#!/usr/bin/env bash
# The send's text work beside grep -F -i -f on the same 1 MB message and 1,000 entries.
set -euo pipefail
bin="${PELM_BENCH_BIN:-build-bench/bench}"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$bin/bench_send" --write-fixtures "$dir"
best() { # best wall time of 10 runs, in ms
    local best=999999
    for _ in $(seq 10); do
        local s e
        s=$(date +%s%N)
        "$@" >/dev/null 2>&1 || true
        e=$(date +%s%N)
        local ms=$(((e - s) / 1000000))
        ((ms < best)) && best=$ms
    done
    echo "$best"
}
grep_ms=$(best grep -F -i -f "$dir/entries.txt" "$dir/message.txt")
echo "grep -F -i -f (whole process, best of 10): ${grep_ms} ms"
"$bin/bench_send" --benchmark_filter=BM_SendTextWork --benchmark_min_time=0.5 2>/dev/null | grep BM_
