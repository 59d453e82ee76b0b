#!/usr/bin/env bash
# Start-up to the shown main window beside a bare Qt window of the same size (and the same
# window holding one text area with a line of text: the anchor, the least a window for
# writing a message pays; and that window with a label in each of the faces the main window
# shows at first sight: the least a window in the design's faces pays).
# Every program runs on its own Xvfb display until its first window has been exposed and
# painted; the firstshow plugin (QT_QPA_GENERIC_PLUGINS) then ends it, so the client itself
# carries no hook. The client runs in a demo program folder, as scripts/run assembles it.
# Figures: wall time min / median, CPU (user+sys) and peak RSS of the fastest run, and with
# valgrind the instructions executed (steady where the machine is shared and times are not).
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/common.sh
client="${PELM_BENCH_CLIENT:-$bin/../src/pelmclient}"
runs="${PELM_BENCH_RUNS:-9}"
if ! command -v Xvfb >/dev/null 2>&1; then
    echo "Xvfb is not installed (apt-get install xvfb): start-up not measured."
    exit 0
fi
dir=$(mktemp -d)
xvfb=""
cleanup() {
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
    rm -rf "$dir"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [ -s "$dir/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$dir/display")"
export QT_PLUGIN_PATH="$bin/plugins" QT_QPA_GENERIC_PLUGINS=firstshow
export XDG_RUNTIME_DIR="$dir/runtime" # the client's single-instance lock stays private
mkdir -m 700 "$XDG_RUNTIME_DIR"

demo="$dir/demo"
mkdir -p "$demo/System" "$demo/Doc" "$demo/pool" "$demo/pooltor"
cp "$client" "$demo/pelmclient"
cp data/System/* "$demo/System/"
cp data/Doc/pelm.html "$demo/Doc/"
cp data/pelm.cfg "$demo/"

names=("bare window" "bare window, text area" "text area, design faces" "pelmclient")
commands=("$bin/barewindow" "$bin/barewindow --text" "$bin/barewindow --faces" "$demo/pelmclient")
declare -A walls best cpu rss irs
for _ in $(seq "$runs"); do # interleaved, so that the load of the machine hits all alike
    for i in "${!names[@]}"; do
        s=$(date +%s%N)
        # shellcheck disable=SC2086
        limited /usr/bin/time -f "%U %S %M" -o "$dir/time" ${commands[$i]} >/dev/null 2>&1 || true
        e=$(date +%s%N)
        ms=$(((e - s) / 1000000))
        walls[$i]="${walls[$i]:-} $ms"
        # A run ended by the time limit leaves no figures: it counts with its wall time only.
        read -r user sys kb < <(tail -n 1 "$dir/time") || { user=0 sys=0 kb=0; }
        if ((ms < ${best[$i]:-999999})); then
            best[$i]=$ms
            cpu[$i]=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.0f", (u + s) * 1000 }')
            rss[$i]=$kb
        fi
    done
done
echo "start-up to the first shown window (min / median of $runs runs):"
for i in "${!names[@]}"; do
    median=$(printf '%s\n' ${walls[$i]} | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }')
    printf '  %-24s %5d / %5d ms   cpu %4d ms   rss %6.1f MB\n' "${names[$i]}" "${best[$i]}" \
        "$median" "${cpu[$i]}" "$(awk -v k="${rss[$i]}" 'BEGIN { print k / 1024 }')"
done
if command -v valgrind >/dev/null 2>&1; then
    echo "instructions to the first shown window (callgrind, one run each):"
    for i in "${!names[@]}"; do
        # shellcheck disable=SC2086
        limited valgrind --tool=callgrind --callgrind-out-file="$dir/cg.%p" ${commands[$i]} \
            >/dev/null 2>"$dir/cg.log" || true
        # A process forked at start reports too, with a part of the count: take the program's.
        ir=$(grep -o 'Collected : [0-9]*' "$dir/cg.log" | awk '{ print $3 }' | sort -n | tail -n 1)
        printf '  %-24s %12s\n' "${names[$i]}" "$ir"
        irs[$i]=$ir
    done
    ratio "start-up instructions" "bare window with a text area" "${irs[1]:-0}" "pelmclient" \
        "${irs[3]:-0}" 1.3
    # The part of that ratio the faces alone take: the fonts any window showing them loads.
    ratio "start-up instructions, faces only" "bare window with a text area" "${irs[1]:-0}" \
        "text area in the design faces" "${irs[2]:-0}"
    ratio "start-up instructions beyond the faces" "text area in the design faces" \
        "${irs[2]:-0}" "pelmclient" "${irs[3]:-0}"
fi
median_of() { printf '%s\n' $1 | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
ratio "start-up wall time (median)" "bare window with a text area" "$(median_of "${walls[1]}")" \
    "pelmclient" "$(median_of "${walls[3]}")"
