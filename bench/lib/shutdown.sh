# Shutdown: from SIGTERM to the tool's process gone, with no device and no download
# running; the tool runs as users run it (real dfu-util, no device), as for idle cost.
# The signal goes to the tool itself; the time of its end is the probe's "exit" record.
# Expects TOOL.
# shellcheck shell=bash

measure_shutdown() {
    local dir i pid sent ended times=()
    for ((i = 1; i <= RUNS; i++)); do
        progress "shutdown: run $i of $RUNS"
        dir=$(run_dir)
        mkdir -p "$dir/tmp"
        start_probed "$dir/tool.log" -- env TMPDIR="$dir/tmp" "$TOOL"
        wait_record err "Starting sm_A"
        sleep "$IDLE_SETTLE_S"
        # Lands anywhere in the worker's polling loop, a listing run included.
        random_pause
        pid=$(probed_child "$dir/tool.log")
        sent=$(now_ns)
        kill -TERM "$pid"
        wait "$PROBED_PID" || true
        PROBED_PID=""
        ended=$(awk '$2 == "exit" { print $1; exit }' "$dir/tool.log")
        [[ -n $ended ]] || die "shutdown: no exit recorded (see $dir/tool.log)"
        times+=("$(ms $((ended - sent)))")
    done
    figure shutdown_sigterm "ms: SIGTERM to the process gone (no device, no download)" %.1f "${times[@]}"
}
