#!/usr/bin/env bash
# Wrapping a 10 MB text at 68 columns: the client's wrap beside fold -s -w 68, both as a
# whole process reading and writing files.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
limited "$bin/bench_wrap" --generate "$dir/body.txt"
best() { # best wall time of 5 runs, in ms
    local best=999999
    for _ in $(seq 5); do
        local s e
        s=$(date +%s%N)
        limited "$@"
        e=$(date +%s%N)
        local ms=$(((e - s) / 1000000))
        ((ms < best)) && best=$ms
    done
    echo "$best"
}
fold_ms=$(best sh -c 'fold -s -w 68 "$1" >"$2"' sh "$dir/body.txt" "$dir/fold.txt")
wrap_ms=$(best "$bin/bench_wrap" --wrap "$dir/body.txt" "$dir/wrap.txt" 68)
: >"$dir/empty.txt"
start_ms=$(best "$bin/bench_wrap" --wrap "$dir/empty.txt" "$dir/empty.out" 68)
echo "input: $(wc -c <"$dir/body.txt") bytes, $(wc -l <"$dir/body.txt") lines"
echo "fold -s -w 68 (best of 5):  ${fold_ms} ms -> $(wc -l <"$dir/fold.txt") lines"
echo "client wrap    (best of 5): ${wrap_ms} ms -> $(wc -l <"$dir/wrap.txt") lines"
echo "client start-up alone (empty input): ${start_ms} ms"
echo "in-process wrap of the same body as the send does it (lines in, lines out):"
limited "$bin/bench_wrap" --benchmark_filter=BM_WrapBody10MB --benchmark_min_time=0.5 2>/dev/null | grep BM_
