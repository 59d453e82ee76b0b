# Shared by the compare scripts (sourced): where the benchmark programs are, and a time
# limit for every program a script starts, so that no comparison can hang.

# The benchmark programs' folder, absolute: paths built from it stay right wherever they are
# used (the plugin path of the start-up comparison among them).
bin="${PELM_BENCH_BIN:-build-bench/bench}"
case "$bin" in
/*) ;;
*) bin="$PWD/$bin" ;;
esac

# Runs a command under the time limit (seconds, PELM_BENCH_LIMIT); a program still running
# then is ended, and killed five seconds later.
limited() {
    timeout -k 5 "${PELM_BENCH_LIMIT:-600}" "$@"
}

# Prints one figure beside its anchor as a line that ./scripts/bench gathers at its end:
# ratio WHAT ANCHOR-NAME ANCHOR-FIGURE NAME FIGURE [AIM]; the ratio is FIGURE / ANCHOR-FIGURE.
ratio() {
    local what=$1 anchorName=$2 anchor=$3 name=$4 figure=$5 aim=${6:-}
    awk -v w="$what" -v an="$anchorName" -v a="$anchor" -v n="$name" -v f="$figure" -v aim="$aim" \
        'BEGIN {
            r = (a > 0) ? sprintf("%.2fx", f / a) : "n/a"
            verdict = ""
            if (aim != "" && a > 0) verdict = (f / a <= aim) ? "  (aim <= " aim "x: met)" : "  (aim <= " aim "x: NOT met)"
            printf "RATIO %s: %s %s against %s %s = %s%s\n", w, n, f, an, a, r, verdict
        }'
}
