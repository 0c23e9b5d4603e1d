# Timelines (bench/run.sh --timeline): one run of the tool and one of its floor, each
# step on the same clock, side by side, so that one sees where the tool's extra
# milliseconds go. A step is a dfu-util run (from its exec to its exit, found by strace;
# runs of the same kind one after the other make one row, "listing x3"), a line of the
# emulated device's own log (leave, detach, attach, followed by bench-probe as it is
# written), or a line of the tool's (the click, the flow's states, the JSON line). Times
# are milliseconds from the step that starts the figure: the click, the program's start
# or the device's attach for the tool, the first dfu-util run for the floor. The last
# column is how far the tool is behind its floor when the step starts, and "+" how much
# of that the step before added. Traced runs are a little slower than measured ones
# (strace stops each process at its fork, exec and exit): a timeline explains a figure,
# it is no figure itself.
# Expects PROBE, TOOL, CLI, EMULATOR, LIB_DIR and the helpers of flow.sh, cli.sh and
# hotplug.sh.
# shellcheck shell=bash

# strace OUTPUT PROGRAM...: every exec and every end of a process, with wall-clock stamps.
readonly TIMELINE_TRACE=(strace -f --seccomp-bpf -e trace=execve -e signal=none -s 512 --timestamps=unix,ns -o)

# descendant_running PID PROGRAM: the pid of the first process below PID that runs PROGRAM
# (by its executable's path); empty if none.
descendant_running() {
    local queue=("$1") pid child
    while ((${#queue[@]})); do
        pid=${queue[0]}
        queue=("${queue[@]:1}")
        for child in $(cat /proc/"$pid"/task/*/children 2>/dev/null); do
            if [[ $(readlink "/proc/$child/exe" 2>/dev/null) == "$2" ]]; then
                echo "$child"
                return
            fi
            queue+=("$child")
        done
    done
}

# stop_traced PROGRAM: ends the probed program that runs under strace, which holds back
# the signals it is sent itself: SIGTERM goes to the program, and strace ends with it.
stop_traced() {
    local pid
    pid=$(descendant_running "$PROBED_PID" "$(realpath "$1")")
    [[ -n $pid ]] && kill -TERM "$pid" 2>/dev/null
    stop_probed
}

# Why no timeline can be drawn here; empty when it can.
timeline_unavailable() {
    command -v strace >/dev/null || echo "strace is not installed"
}

# The real-time clock minus the monotonic one, in ns, read by the probe in one go.
clock_offset_ns() {
    local monotonic real
    read -r monotonic real < <("$PROBE" clocks)
    echo $((real - monotonic))
}

# start_follow LOG FILE: stamps the lines appended to FILE into LOG in the background.
start_follow() {
    "$PROBE" follow "$1" "$2" &
    FOLLOW_PID=$!
    until [[ -s $1 ]]; do sleep "$WAIT_POLL_S"; done
}

stop_follow() {
    kill -TERM "$FOLLOW_PID" 2>/dev/null || true
    wait "$FOLLOW_PID" 2>/dev/null || true
}

# trace_records STRACE OFFSET_NS: the dfu-util runs of an strace output as probe records,
# "<ns> run-start <pid> <arguments>" and "<ns> run-end <pid> <status>".
trace_records() {
    local offset=$2
    awk -v off_s=$((offset / 1000000000)) -v off_ns=$((offset % 1000000000)) '
        function stamp(t,    p) { split(t, p, "."); return sprintf("%.0f", (p[1] - off_s) * 1e9 + (p[2] - off_ns)) }
        function arguments(line,    a, n, i, out, parts) {
            a = line; sub(/^[^[]*\[/, "", a); sub(/\].*$/, "", a)
            n = split(a, parts, /", "/); out = ""
            for (i = 2; i <= n; i++) { gsub(/"/, "", parts[i]); out = out (i > 2 ? " " : "") parts[i] }
            return out
        }
        $3 ~ /^execve\(/ && $3 ~ /dfu-util"/ {
            if ($0 ~ /<unfinished \.\.\.>$/) { waiting[$1] = $0; at[$1] = $2; next }
            if ($0 ~ /= 0$/) { runs[$1] = 1; print stamp($2), "run-start", $1, arguments($0) }
            next
        }
        $3 == "<..." && $4 == "execve" && ($1 in waiting) {
            if ($0 ~ /= 0$/) { runs[$1] = 1; print stamp(at[$1]), "run-start", $1, arguments(waiting[$1]) }
            delete waiting[$1]; next
        }
        $3 == "+++" && ($1 in runs) { print stamp($2), "run-end", $1, $(NF - 1); delete runs[$1] }
    ' "$1"
}

# timeline_rows T0_NS END_TEXT LOG...: the steps of the merged LOGs from T0 up to the first
# record containing END_TEXT, in order, one per line:
#   key<TAB>label<TAB>runs<TAB>start_ms<TAB>end_ms
# (runs: how many dfu-util runs of the same kind the row stands for; end only for runs).
timeline_rows() {
    local t0=$1 end=$2
    shift 2
    sort -s -n -k1,1 "$@" | awk -v t0="$t0" -v end_text="$end" -v OFS='\t' '
        function ms(ns) { return sprintf("%.1f", (ns - t0) / 1e6) }
        function kind(a) {
            if (a ~ /(^| )-V( |$)/) return "test run (-V)"
            if (a ~ /(^| )-l( |$)/) return "listing"
            if (a ~ /:leave/) return "download"
            if (a ~ /-a 2 /) return "OTP read"
            if (a ~ /:2048 -U/) return "info read"
            if (a ~ /-U/) return "read-back"
            return "dfu-util " a
        }
        # Keyed by kind, by how many downloads came before, and by turn within that, so
        # that the device coming back after a write never meets its first plug.
        function row(k, label, s) {
            k = k (downloads ? " after download" : "")
            n++; key[n] = k "#" (++seen[k]); text[n] = label; from[n] = s; to[n] = ""; runs[n] = 0
        }
        function text_of(    t) { t = $0; sub(/^[^ ]+ [^ ]+ /, "", t); return t }
        $1 < t0 || done { next }
        $2 == "run-start" {
            a = text_of(); sub(/^[^ ]+ ?/, "", a)
            k = kind(a)
            # Runs of one kind one after the other (listings while a device is away) are one row.
            if (!(k == last_kind && open_runs == 0)) { row(k, k, ms($1)); last_run = n; last_kind = k }
            if (k == "download") downloads++
            runs[last_run]++; run_row[$3] = last_run; open_runs++
            next
        }
        $2 == "run-end" && ($3 in run_row) { to[run_row[$3]] = ms($1); delete run_row[$3]; open_runs--; next }
        $2 == "line" {
            t = $4
            if (t == "leave" || t == "detach" || t == "vanish" || t == "attach") row("device " t, "device: " t, ms($1))
            next
        }
        $2 == "err" || $2 == "out" {
            t = text_of()
            if (end_text != "" && index(t, end_text)) done = 1
            if (index(t, "Install clicked")) { if (!clicked++) row("click", "click", ms($1)) }
            else if (index(t, "SM_B: entered B")) { sub(/^SM_B: entered /, "", t); row("state " substr(t, 1, 2), "state " t, ms($1)) }
            else if (index(t, "\"result\":")) row("json", "JSON line", ms($1))
            next
        }
        $2 == "exit" { row("exit", "program ended", ms($1)); done = 1 }
        END { for (i = 1; i <= n; i++) print key[i], text[i], runs[i], from[i], to[i] }'
}

# median_run ROWS...: "FILE MIN MEDIAN MAX" where FILE is the run whose last step is the
# median of all runs' last steps: one whole run shows where time goes, in its own order,
# which medians taken step by step would not.
median_run() {
    local file
    for file in "$@"; do
        awk -F'\t' -v f="$file" '{ t = ($5 != "" ? $5 : $4); if (t + 0 > last) last = t + 0 } END { print last, f }' "$file"
    done | sort -g | awk '{ t[NR] = $1; f[NR] = $2 } END { m = int((NR + 1) / 2); print f[m], t[1], t[m], t[NR] }'
}

# print_timeline TOOL_ROWS FLOOR_ROWS: both sides step by step, matched by step.
print_timeline() {
    awk -F'\t' '
        function name(l, r) { return r > 1 ? l " x" r : l }
        function span(s, e) { return e == "" ? sprintf("%8s", s) : sprintf("%8s-%-8s (%6.1f)", s, e, e - s) }
        FNR == NR { fkey[FNR] = $1; fl[$1] = $2; fr[$1] = $3; fs[$1] = $4; fe[$1] = $5; fn = FNR; next }
        FNR == 1 { printf "%-40s %-29s %-29s %8s %8s\n", "step", "tool", "floor", "behind", "+" }
        {
            used[$1] = 1
            label = name($2, $3)
            if (($1 in fr) && fr[$1] != $3) label = label " (floor x" fr[$1] ")"
            f = ($1 in fs) ? span(fs[$1], fe[$1]) : ""
            lag = ""; added = ""
            if ($1 in fs) {
                lag = sprintf("%.1f", $4 - fs[$1])
                if (last_lag != "") added = sprintf("%+.1f", lag - last_lag)
                last_lag = lag
            }
            printf "%-40s %-29s %-29s %8s %8s\n", substr(label, 1, 40), span($4, $5), f, lag, added
        }
        END {
            for (i = 1; i <= fn; i++)
                if (!(fkey[i] in used))
                    printf "%-40s %-29s %-29s\n", substr(name(fl[fkey[i]], fr[fkey[i]]) " (floor only)", 1, 40), "", span(fs[fkey[i]], fe[fkey[i]])
        }' "$2" "$1"
}

# first_run_ns RECORDS: the start of the first dfu-util run, the floor's time zero.
first_run_ns() { awk '$2 == "run-start" { print $1; exit }' "$1"; }

# traced_floor DIR OUT_PREFIX FUNCTION ARGS...: runs a floor function of the bench's
# libraries in a traced shell on the bus served for DIR/device (BUS_ENV), and its device's
# log followed; leaves OUT_PREFIX.records (runs and device lines, probe clock).
traced_floor() {
    local dir=$1 out=$2 offset
    shift 2
    start_follow "$out.follow" "$dir/device/log"
    offset=$(clock_offset_ns)
    env "${BUS_ENV[@]}" PROBE="$PROBE" FIRMWARE="$FIRMWARE" DFU_UTIL="$DFU_UTIL" LIB_DIR="$LIB_DIR" \
        "${TIMELINE_TRACE[@]}" "$out.strace" bash -c '
            set -euo pipefail
            source "$LIB_DIR/common.sh"; source "$LIB_DIR/flow.sh"; source "$LIB_DIR/cli.sh"
            source "$LIB_DIR/hotplug.sh"; source "$LIB_DIR/timeline.sh"
            BUS_ENV=()
            "$@"' timeline-floor "$@" >/dev/null 2>"$out.stderr" || die "the traced floor failed: $(tail -n 3 "$out.stderr")"
    stop_follow
    { trace_records "$out.strace" "$offset"; cat "$out.follow"; } >"$out.records"
}

# --- the timelines ---------------------------------------------------------------------
# Each *_pair DIR makes DIR/tool.rows and DIR/floor.rows from one traced run of each side.

# The floor's rows from its records.
floor_rows() { timeline_rows "$(first_run_ns "$1/floor.records")" "" "$1/floor.records" >"$1/floor.rows"; }

flow_emulated_pair() {
    local dir=$1 offset t0
    mkdir -p "$dir/tmp"
    emulated_device "$dir/device" >/dev/null || die "the emulator cannot set up its device"
    start_follow "$dir/tool.follow" "$dir/device/log"
    offset=$(clock_offset_ns)
    start_probed "$dir/tool.log" -- env TMPDIR="$dir/tmp" "$EMULATOR" run "$dir/device" -- \
        "${TIMELINE_TRACE[@]}" "$dir/tool.strace" "$TOOL"
    click_to_match
    stop_traced "$TOOL"
    stop_follow
    trace_records "$dir/tool.strace" "$offset" >"$dir/tool.records"
    t0=$(record_time "$dir/tool.log" err "$INSTALL_CLICKED")
    timeline_rows "$t0" "$FW_MATCHES" "$dir/tool.log" "$dir/tool.records" "$dir/tool.follow" >"$dir/tool.rows"

    emulated_device "$dir/floor/device" >/dev/null || die "the emulator cannot set up its device"
    serve_bus "$dir/floor/device"
    traced_floor "$dir/floor" "$dir/floor" floor_runs emulated_dfu_util "$dir/floor"
    end_bus
    floor_rows "$dir"
}

cli_upgrade_pair() {
    local dir=$1 offset
    mkdir -p "$dir/tmp"
    emulated_device "$dir/device" >/dev/null || die "the emulator cannot set up its device"
    serve_bus "$dir/device"
    start_follow "$dir/tool.follow" "$dir/device/log"
    offset=$(clock_offset_ns)
    "$PROBE" run "$dir/tool.log" -- env "${BUS_ENV[@]}" TMPDIR="$dir/tmp" \
        "${TIMELINE_TRACE[@]}" "$dir/tool.strace" "$CLI" upgrade >/dev/null 2>&1 || die "the traced upgrade failed (see $dir)"
    stop_follow
    end_bus
    trace_records "$dir/tool.strace" "$offset" >"$dir/tool.records"
    timeline_rows "$(awk '$2 == "start" { print $1; exit }' "$dir/tool.log")" "" "$dir/tool.log" "$dir/tool.records" \
        "$dir/tool.follow" >"$dir/tool.rows"

    emulated_device "$dir/floor/device" >/dev/null || die "the emulator cannot set up its device"
    serve_bus "$dir/floor/device"
    traced_floor "$dir/floor" "$dir/floor" cli_floor_runs "$dir/floor" with-version
    end_bus
    floor_rows "$dir"
}

# watch: the second device of a run, from its attach to its JSON line.
cli_watch_pair() {
    local dir=$1 state=$1/device offset t0 plugging
    mkdir -p "$dir/tmp"
    emulated_device "$state" >/dev/null || die "the emulator cannot set up its device"
    "$EMULATOR" setup "$state" --serial "$(series_serial 1)" >/dev/null
    serve_bus "$state"
    start_follow "$dir/tool.follow" "$state/log"
    offset=$(clock_offset_ns)
    start_probed "$dir/tool.log" -- env "${BUS_ENV[@]}" TMPDIR="$dir/tmp" \
        "${TIMELINE_TRACE[@]}" "$dir/tool.strace" "$CLI" watch --json
    wait_record out '"result":' 1
    plugging=$(now_ns)
    plug_series_device "$state" 2
    wait_record out '"result":' 2
    stop_traced "$CLI"
    stop_follow
    end_bus
    trace_records "$dir/tool.strace" "$offset" >"$dir/tool.records"
    # The attach after the unplugging that plugging the next device begins with.
    t0=$(awk -v p="$plugging" '$1 > p && $2 == "line" && $4 == "detach" { away = 1 }
                               away && $2 == "line" && $4 ~ /^attach/ { print $1; exit }' "$dir/tool.follow")
    [[ -n $t0 ]] || die "the second device's attach is not in its log (see $dir)"
    awk -v t0="$t0" '$2 != "out" || $1 >= t0' "$dir/tool.log" >"$dir/tool.second"
    timeline_rows "$t0" '"result":' "$dir/tool.second" "$dir/tool.records" "$dir/tool.follow" >"$dir/tool.rows"

    emulated_device "$dir/floor/device" >/dev/null || die "the emulator cannot set up its device"
    serve_bus "$dir/floor/device"
    traced_floor "$dir/floor" "$dir/floor" cli_floor_runs "$dir/floor"
    end_bus
    floor_rows "$dir"
}

# The window: from the device's attach to the flow's B2, the upgrade offered.
plug_to_offer_pair() {
    local dir=$1 offset t0
    mkdir -p "$dir/tmp"
    emulated_device "$dir/device" >/dev/null || die "the emulator cannot set up its device"
    "$EMULATOR" unplug "$dir/device"
    start_follow "$dir/tool.follow" "$dir/device/log"
    offset=$(clock_offset_ns)
    start_probed "$dir/tool.log" -- env TMPDIR="$dir/tmp" "$EMULATOR" run "$dir/device" -- \
        "${TIMELINE_TRACE[@]}" "$dir/tool.strace" "$TOOL"
    wait_record err "$B1_ENTERED"
    random_pause
    "$EMULATOR" plug "$dir/device"
    wait_record err "$B2_ENTERED"
    stop_traced "$TOOL"
    stop_follow
    trace_records "$dir/tool.strace" "$offset" >"$dir/tool.records"
    t0=$(awk '$2 == "line" && $4 ~ /^attach/ { print $1; exit }' "$dir/tool.follow")
    [[ -n $t0 ]] || die "the device's attach is not in its log (see $dir)"
    timeline_rows "$t0" "entered B2" "$dir/tool.log" "$dir/tool.records" "$dir/tool.follow" >"$dir/tool.rows"

    emulated_device "$dir/floor/device" >/dev/null || die "the emulator cannot set up its device"
    serve_bus "$dir/floor/device"
    traced_floor "$dir/floor" "$dir/floor" plug_floor_runs "$dir/floor"
    end_bus
    floor_rows "$dir"
}

# timeline NAME PAIR TITLE: RUNS pairs, then the medians side by side.
timeline() {
    local name=$1 pair=$2 title=$3 dir i
    dir=$(run_dir)
    for ((i = 1; i <= RUNS; i++)); do
        progress "timeline $name: run $i of $RUNS"
        "$pair" "$dir/$i"
    done
    local tool floor tool_min tool_median tool_max floor_min floor_median floor_max
    read -r tool tool_min tool_median tool_max < <(median_run "$dir"/*/tool.rows)
    read -r floor floor_min floor_median floor_max < <(median_run "$dir"/*/floor.rows)
    printf '\n# timeline %s: %s\n' "$name" "$title"
    printf '# of %s runs per side, the run with the median end: tool %s ms (%s to %s), floor %s ms (%s to %s); load %s\n' \
        "$RUNS" "$tool_median" "$tool_min" "$tool_max" "$floor_median" "$floor_min" "$floor_max" \
        "$(cut -d' ' -f1-3 /proc/loadavg)"
    print_timeline "$tool" "$floor"
}

measure_timelines() {
    local name
    for name in $FIGURES; do
        case $name in
        flow) timeline flow_emulated flow_emulated_pair "the window, from the click to the match" ;;
        cli)
            timeline cli_upgrade_emulated cli_upgrade_pair "the command line's upgrade, from its start to its exit"
            timeline cli_watch cli_watch_pair "a device plugged into a running watch, from its attach to its JSON line"
            ;;
        hotplug) timeline plug_to_status plug_to_offer_pair "the window, from the device's attach to the upgrade offered (B2)" ;;
        *) progress "no timeline for $name" ;;
        esac
    done
}
