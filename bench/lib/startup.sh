# Figure 1, start-up, the tool in pairs with bare-window, alternated, both with the same
# OpenGL setting (none on X11, as the tool starts unless QT_XCB_GL_INTEGRATION says
# otherwise); the tool runs as users run it (real dfu-util, no device). From the process
# start (the probe's fork):
#   startup_tool / startup_bare_qt / startup_ratio: to the window mapped and the start-up
#     sequence done ("Starting sm_A", logged once the event loop runs), against bare-window
#     mapped and reporting "ready" at the same point of its own event loop;
#   startup_first_paint_*: to the window's first paint done (the tool's start-up stage
#     "first paint", bare-window's "painted"), goal <= 1.2;
#   startup_first_listing_*: to the worker's first listing started (its first "No device"
#     signal, which comes right before that listing), against its floor: the bare window's
#     first paint, the carried dfu-util's test run (-V) and one listing, each run alone,
#     goal <= 1.10;
#   startup_stage_*: the tool's start-up stages as its log stamps them ("Start-up stage:
#     NAME", at debug level), each from the stage before it in that run's order;
#   peak_rss_*: the resident memory peak (VmHWM) of the tool, which runs until its first
#     listing, against bare-window's, goal <= 1.10.
# Expects TOOL, BARE_WINDOW and DFU_UTIL.
# shellcheck shell=bash

readonly STAGE_TEXT="Start-up stage: "
readonly FIRST_LISTING_TEXT="SM_A: /sig_NoDevConn"

# startup_ns LOG READY-TEXT: sets RESULT to the time from the start to the later of the
# first window mapped and the READY-TEXT line.
startup_ns() {
    local start map ready
    start=$(awk '$2 == "start" { print $1; exit }' "$1")
    map=$(awk '$2 == "map" { print $1; exit }' "$1")
    ready=$(record_time "$1" err "$2")
    [[ -n $start && -n $map && -n $ready ]] || die "start-up not timed: no window mapped or no \"$2\" (see $1)"
    RESULT=$(((map > ready ? map : ready) - start))
}

# since_start LOG TEXT: ns from the start to the first err record containing TEXT.
since_start() {
    local start at
    start=$(awk '$2 == "start" { print $1; exit }' "$1")
    at=$(record_time "$1" err "$2")
    [[ -n $start && -n $at ]] || die "start-up not timed: no \"$2\" (see $1)"
    echo $((at - start))
}

# maxrss_kib LOG: the peak resident memory of the probed program (its rusage record).
maxrss_kib() { awk '$2 == "rusage" { print $5; exit }' "$1"; }

# stage_lines LOG: "name ms" for each start-up stage of the run, in its order, each
# from the stage before (the first from the process start); with the flow started
# ("Starting sm_A") and the first listing started among them.
stage_lines() {
    awk -v text="$STAGE_TEXT" -v listing="$FIRST_LISTING_TEXT" '
        function stage(name) { gsub(/ /, "_", name); printf "%s %.1f\n", name, ($1 - last) / 1e6; last = $1 }
        $2 == "start" { last = $1 }
        $2 != "err" { next }
        index($0, text) { stage(substr($0, index($0, text) + length(text))); next }
        index($0, "Starting sm_A") { stage("flow started"); next }
        index($0, listing) && !listed++ { stage("first listing started") }' "$1"
}

startup_tool_once() { # LOG: sets RESULT, FIRST_PAINT_NS, FIRST_LISTING_NS, RSS_KIB
    local dir
    dir=$(run_dir)
    mkdir -p "$dir/tmp"
    start_probed --x-map "$1" -- env TMPDIR="$dir/tmp" "$TOOL"
    wait_record err "Starting sm_A"
    wait_record map ""
    wait_record err "${STAGE_TEXT}first paint"
    wait_record err "$FIRST_LISTING_TEXT"
    stop_probed
    startup_ns "$1" "Starting sm_A"
    FIRST_PAINT_NS=$(since_start "$1" "${STAGE_TEXT}first paint")
    FIRST_LISTING_NS=$(since_start "$1" "$FIRST_LISTING_TEXT")
    RSS_KIB=$(maxrss_kib "$1")
}

startup_bare_once() { # LOG: sets RESULT, FIRST_PAINT_NS, RSS_KIB
    "$PROBE" run --x-map "$1" -- "$BARE_WINDOW" >/dev/null 2>&1 || die "bare-window failed (see $1)"
    startup_ns "$1" "ready"
    FIRST_PAINT_NS=$(since_start "$1" "painted")
    RSS_KIB=$(maxrss_kib "$1")
}

# alone_ns LOG ARGS...: the carried dfu-util run alone with ARGS, from its start to its exit.
alone_ns() {
    local log=$1 start end
    shift
    "$PROBE" run "$log" -- "$DFU_UTIL" "$@" >/dev/null 2>&1 || true
    start=$(awk '$2 == "start" { print $1; exit }' "$log")
    end=$(awk '$2 == "exit" { print $1; exit }' "$log")
    echo $((end - start))
}

measure_startup() {
    local tool_ns=() bare_ns=() tool_ms=() bare_ms=() ratios=() i dir
    local paint_tool=() paint_bare=() paint_tool_ms=() paint_bare_ms=() paint_ratios=()
    local listing=() listing_ms=() floor=() floor_ms=() test_ms=() one_ms=() listing_ratios=()
    local rss_tool=() rss_bare=() rss_ratios=() test_ns one_ns name value names=() stage
    declare -A stages=()
    dir=$(run_dir)
    progress "start-up: warming up"
    startup_tool_once "$dir/warm-tool.log"
    startup_bare_once "$dir/warm-bare.log"
    for ((i = 1; i <= RUNS; i++)); do
        progress "start-up: run $i of $RUNS"
        startup_tool_once "$dir/tool-$i.log"
        tool_ns+=("$RESULT")
        tool_ms+=("$(ms "$RESULT")")
        paint_tool+=("$FIRST_PAINT_NS")
        paint_tool_ms+=("$(ms "$FIRST_PAINT_NS")")
        listing+=("$FIRST_LISTING_NS")
        listing_ms+=("$(ms "$FIRST_LISTING_NS")")
        rss_tool+=("$RSS_KIB")
        while read -r name value; do
            [[ -v "stages[$name]" ]] || names+=("$name")
            stages[$name]+=" $value"
        done < <(stage_lines "$dir/tool-$i.log")

        startup_bare_once "$dir/bare-$i.log"
        bare_ns+=("$RESULT")
        bare_ms+=("$(ms "$RESULT")")
        paint_bare+=("$FIRST_PAINT_NS")
        paint_bare_ms+=("$(ms "$FIRST_PAINT_NS")")
        rss_bare+=("$RSS_KIB")

        test_ns=$(alone_ns "$dir/test-$i.log" -V)
        one_ns=$(alone_ns "$dir/listing-$i.log" -d 0483 -l)
        test_ms+=("$(ms "$test_ns")")
        one_ms+=("$(ms "$one_ns")")
        floor+=("$((FIRST_PAINT_NS + test_ns + one_ns))")
        floor_ms+=("$(ms "${floor[-1]}")")
    done
    figure startup_tool ms %.1f "${tool_ms[@]}"
    figure startup_bare_qt ms %.1f "${bare_ms[@]}"
    mapfile -t ratios < <(pair_ratios tool_ns bare_ns)
    ratio_figure startup_ratio "x (tool / bare Qt, per pair)" "-:start-up is judged by first paint and first listing" \
        "${ratios[@]}"
    figure startup_first_paint_tool "ms: to the window's first paint done" %.1f "${paint_tool_ms[@]}"
    figure startup_first_paint_bare "ms: to bare-window's first paint done" %.1f "${paint_bare_ms[@]}"
    mapfile -t paint_ratios < <(pair_ratios paint_tool paint_bare)
    ratio_figure startup_first_paint_ratio "x (tool / bare Qt, per pair)" 1.2 "${paint_ratios[@]}"
    figure startup_first_listing "ms: to the worker's first listing started" %.1f "${listing_ms[@]}"
    figure startup_test_run_alone "ms: the carried dfu-util -V run alone" %.1f "${test_ms[@]}"
    figure startup_one_listing_alone "ms: one carried dfu-util listing run alone" %.1f "${one_ms[@]}"
    figure startup_first_listing_floor "ms: bare first paint + test run + one listing" %.1f "${floor_ms[@]}"
    mapfile -t listing_ratios < <(pair_ratios listing floor)
    ratio_figure startup_first_listing_ratio "x (tool / floor, per pair)" 1.10 "${listing_ratios[@]}"
    for stage in "${names[@]}"; do
        # shellcheck disable=SC2086
        figure "startup_stage_$stage" "ms since the stage before (tool)" %.1f ${stages[$stage]}
    done
    figure peak_rss_window "KiB (VmHWM of the tool, up to its first listing)" %.0f "${rss_tool[@]}"
    figure peak_rss_bare_window "KiB (VmHWM of bare-window)" %.0f "${rss_bare[@]}"
    mapfile -t rss_ratios < <(pair_ratios rss_tool rss_bare)
    ratio_figure peak_rss_ratio "x (tool / bare Qt, per pair)" 1.10 "${rss_ratios[@]}"
}
