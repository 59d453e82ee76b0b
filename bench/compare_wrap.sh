#!/usr/bin/env bash
# Wrapping a 10 MB text at 68 columns: the client's wrap beside fold -s -w 68, all as whole
# processes reading and writing files: the streaming wrap (a block at a time) and the wrap as
# a send does it (the text whole in memory, its outgoing copy wrapped while it is written, CR
# LF line ends). Runs alternate, so that the load of a shared machine hits all alike; the
# figures are medians of the runs.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
runs="${PELM_BENCH_RUNS:-9}"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
limited "$bin/bench_wrap" --generate "$dir/body.txt"
wall() { # wall time of one run, in ms
    local s e
    s=$(date +%s%N)
    limited "$@"
    e=$(date +%s%N)
    echo $(((e - s) / 1000000))
}
median() { printf '%s\n' "$@" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
fold=() stream=() send=() start=()
: >"$dir/empty.txt"
for _ in $(seq "$runs"); do
    fold+=("$(wall sh -c 'fold -s -w 68 "$1" >"$2"' sh "$dir/body.txt" "$dir/fold.txt")")
    stream+=("$(wall "$bin/bench_wrap" --wrap "$dir/body.txt" "$dir/wrap.txt" 68)")
    send+=("$(wall "$bin/bench_wrap" --send "$dir/body.txt" "$dir/send.txt" 68)")
    start+=("$(wall "$bin/bench_wrap" --send "$dir/empty.txt" "$dir/empty.out" 68)")
done
fold_ms=$(median "${fold[@]}")
wrap_ms=$(median "${stream[@]}")
send_ms=$(median "${send[@]}")
echo "input: $(wc -c <"$dir/body.txt") bytes, $(wc -l <"$dir/body.txt") lines (median of $runs runs)"
echo "fold -s -w 68:              ${fold_ms} ms -> $(wc -l <"$dir/fold.txt") lines"
echo "client streaming wrap:      ${wrap_ms} ms -> $(wc -l <"$dir/wrap.txt") lines"
echo "client wrap as a send does: ${send_ms} ms -> $(wc -l <"$dir/send.txt") lines"
echo "client start-up alone (empty input): $(median "${start[@]}") ms"
ratio "streaming wrap of 10 MB at 68" "fold -s -w 68, ms" "$fold_ms" "client, ms" "$wrap_ms"
ratio "wrap of 10 MB at 68 as a send does it" "fold -s -w 68, ms" "$fold_ms" "client, ms" \
    "$send_ms" 1.0
echo "in-process wrap of the same body (lines in, lines out):"
limited "$bin/bench_wrap" --benchmark_filter=BM_WrapBody10MB --benchmark_min_time=0.5 2>/dev/null | grep BM_
