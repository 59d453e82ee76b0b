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
