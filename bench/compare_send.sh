#!/usr/bin/env bash
# The flagged-word scan beside grep -F -i -f, both as whole processes reading the same files:
# 1,000 Latin entries and 2,000 entries of ten CJK characters, over a 1 MB and a 10 MB
# message. grep runs in a UTF-8 locale and with LC_ALL=C (the fair rival: bytes only).
# "bench_send --scan" reads both files whole, as the send does, and scans the text once.
# Figures: wall time min / median of the runs, CPU (user+sys) of the fastest run, peak RSS.
# The machine may be shared: compare minima, and the CPU times when the wall times scatter.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
runs="${PELM_BENCH_RUNS:-9}"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
limited "$bin/bench_send" --write-fixtures "$dir"

measure() { # label, command...: prints one line of figures
    local label=$1
    shift
    local walls=() best=999999 bestcpu="" rss=0
    for _ in $(seq "$runs"); do
        local s e ms
        s=$(date +%s%N)
        limited /usr/bin/time -f '%U %S %M' -o "$dir/time" "$@" >/dev/null 2>&1 || true
        e=$(date +%s%N)
        ms=$(((e - s) / 1000000))
        walls+=("$ms")
        # A run ended by the time limit leaves no figures: it counts with its wall time only.
        read -r user sys kb < <(tail -n 1 "$dir/time") || { user=0 sys=0 kb=0; }
        ((kb > rss)) && rss=$kb
        if ((ms < best)); then
            best=$ms
            bestcpu=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.0f", (u + s) * 1000 }')
        fi
    done
    local median
    median=$(printf '%s\n' "${walls[@]}" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }')
    last_median=$median
    printf '  %-34s %5d / %5d ms   cpu %5d ms   rss %6.1f MB\n' "$label" "$best" "$median" \
        "$bestcpu" "$(awk -v k="$rss" 'BEGIN { print k / 1024 }')"
}

for set in "" "-cjk"; do
    entries="$dir/entries$set.txt"
    for size in "" 10; do
        message="$dir/message$size$set.txt"
        echo "$(wc -l <"$entries") entries${set:+ (CJK)}, message $(wc -c <"$message") bytes" \
            "(min / median of $runs runs):"
        measure "client scan (bench_send --scan)" "$bin/bench_send" --scan "$entries" "$message"
        client_median=$last_median
        measure "grep -F -i -f, LC_ALL=C" env LC_ALL=C grep -F -i -f "$entries" "$message"
        ratio "flagged-word scan, $(wc -l <"$entries") entries${set:+ (CJK)}, $(wc -c <"$message") bytes (median)" \
            "grep -F -i -f (LC_ALL=C), ms" "$last_median" "client, ms" "$client_median"
        # Slow in a UTF-8 locale with Latin text (seconds to minutes): one run is enough.
        utf8_runs=$runs
        [ -z "$set" ] && utf8_runs=1
        runs=$utf8_runs measure "grep -F -i -f, LC_ALL=C.UTF-8 ($utf8_runs run)" \
            env LC_ALL=C.UTF-8 grep -F -i -f "$entries" "$message"
    done
done
# The scan beside a plain read of the same files (the same reading, no scan), in turn.
for size in "" 10; do
    message="$dir/message$size.txt"
    scans=() reads=()
    for _ in $(seq "$runs"); do
        s=$(date +%s%N)
        limited "$bin/bench_send" --scan "$dir/entries.txt" "$message" >/dev/null
        e=$(date +%s%N)
        scans+=($(((e - s) / 1000000)))
        s=$(date +%s%N)
        limited "$bin/bench_send" --read "$dir/entries.txt" "$message" >/dev/null
        e=$(date +%s%N)
        reads+=($(((e - s) / 1000000)))
    done
    med() { printf '%s\n' "$@" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
    aim=""
    [ -n "$size" ] && aim=3.0
    ratio "flagged-word scan, message of $(wc -c <"$message") bytes (median of $runs runs)" \
        "plain read of the same files, ms" "$(med "${reads[@]}")" "read and scan, ms" \
        "$(med "${scans[@]}")" $aim
done
echo "in-process scan (time per send, peak heap of the automaton):"
limited "$bin/bench_send" --benchmark_filter='BM_FlaggedScan|BM_SendTextWork' --benchmark_min_time=0.5 \
    2>/dev/null | grep BM_
