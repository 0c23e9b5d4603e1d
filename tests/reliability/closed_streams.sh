#!/usr/bin/env bash
# Both programs started with standard input, output or error closed, in every combination,
# as a service manager, a cron job or `>&-` may start them. A closed stream is /dev/null
# inside the program from the start, so that nothing it opens (the signal pipe above all)
# takes its number; output that has nowhere to go is lost, never taken for a signal.
#   cli     upgrade --json: the device written, read back and verified (status 0, the JSON
#           line where standard output is open); watch --report R --verbose: the device
#           upgraded into the report, then SIGTERM ends it in order (status 0, no working
#           directory left, no CPU spent meanwhile)
#   window  -s: it polls the simulated device, spends no CPU meanwhile, and SIGTERM ends it
#           in order (status 0, no working directory left); needs a display
# Each combination prints one row; the run fails when any row is wrong.
#   closed_streams.sh TOOL CLI SIM_DIR cli|window
set -uo pipefail
TOOL=$1 CLI=$2 SIM_DIR=$3 FRONT=$4

source "$(dirname "$0")/hostile_lib.sh"
export LC_ALL=C.UTF-8
unset LANGUAGE
ROOT=$(mktemp -d)
PID=""
cleanup() {
    [[ -z "$PID" ]] || kill -KILL "$PID" 2>/dev/null || true
    [[ "${KEEP:-}" == 1 ]] || rm -rf "$ROOT"
}
trap cleanup EXIT

# A program that loops without cause spends a core; one that waits, next to nothing. Over
# this many seconds of waiting it may spend at most half of it: a busy loop, not speed.
readonly IDLE_S=2
failures=0

row() { # COMBINATION OUTCOME VERDICT
    printf '| %-12s | %-90s | %s |\n' "$1" "$2" "$3"
    [[ "$3" == ok ]] || failures=$((failures + 1))
}

# Names the streams that MASK closes (1: input, 2: output, 4: error).
closed_names() {
    local names=()
    (($1 & 1)) && names+=(0)
    (($1 & 2)) && names+=(1)
    (($1 & 4)) && names+=(2)
    ((${#names[@]})) && echo "closed ${names[*]}" || echo "none closed"
}

# start_closed MASK PROGRAM ARGS...: starts PROGRAM in the background with the streams of
# MASK closed and the others on files of the case (input on /dev/null); sets PID.
start_closed() {
    local mask=$1
    shift
    (
        if (( mask & 1 )); then exec 0<&-; else exec 0</dev/null; fi
        if (( mask & 2 )); then exec 1>&-; else exec 1>"$CASE_DIR/out"; fi
        if (( mask & 4 )); then exec 2>&-; else exec 2>"$CASE_DIR/err"; fi
        exec "$@"
    ) &
    PID=$!
    becomes "$PID" "$1"
}

# The streams of the running program that MASK closed, each on /dev/null: "ok", or what it is on.
streams_on_null() {
    local mask=$1 fd target
    for fd in 0 1 2; do
        (( mask & (1 << fd) )) || continue
        target=$(readlink "/proc/$PID/fd/$fd" 2>/dev/null || echo closed)
        [[ "$target" == /dev/null ]] || { echo "fd $fd on $target"; return; }
    done
    echo ok
}

# Whether the running program spends less than half of IDLE_S seconds of CPU while it waits.
idle_cpu() {
    local before after
    before=$(cpu_ticks "$PID")
    sleep "$IDLE_S"
    after=$(cpu_ticks "$PID")
    if (( (after - before) * 2 < IDLE_S * $(getconf CLK_TCK) )); then echo ok; else echo "busy: $((after - before)) ticks"; fi
}

check_cli() { # MASK
    local mask=$1 status=0 json=- said=- streams cpu results verdict=wrong
    fresh
    start_closed "$mask" "$CLI" -s upgrade --json
    if until_true "$WAIT_S" gone "$PID"; then
        wait "$PID" || status=$?
    else
        kill -KILL "$PID"
        status="hung"
    fi
    PID=""
    local written=no read_back=no
    flash_is_carried && written=yes
    sim_log | sed -n '/^download-start/,$p' | grep -q '^upload' && read_back=yes
    (( mask & 2 )) || json=$(results_of "$CASE_DIR/out")
    (( mask & 4 )) || { grep -qF "upgraded from 3.1.0 to 3.2.0, read back and verified" "$CASE_DIR/err" && said=yes || said=no; }
    local upgrade="upgrade: exit $status, written $written, read back $read_back, JSON $json, said $said"
    local upgrade_ok=0
    [[ $status == 0 && $written == yes && $read_back == yes && $json =~ ^(-|upgraded)$ && $said =~ ^(-|yes)$ ]] \
        && upgrade_ok=1

    fresh
    local report="$CASE_DIR/report.jsonl"
    start_closed "$mask" "$CLI" -s watch --report "$report" --verbose
    if until_true "$WAIT_S" has_line "$report" '"result"'; then
        streams=$(streams_on_null "$mask")
        cpu=$(idle_cpu)
        ends_after_term "$PID"
    else
        streams="no report line"
        cpu=-
        ends_after_term "$PID"
    fi
    PID=""
    results=$(results_of "$report")
    local watch="watch: exit $ENDED, report $results, streams $streams, idle CPU $cpu, workdir left $(workdirs_left)"
    [[ $upgrade_ok == 1 && $ENDED == 0 && $results == upgraded && $streams == ok && $cpu == ok
        && $(workdirs_left) == no ]] && verdict=ok
    row "$(closed_names "$mask")" "$upgrade; $watch" "$verdict"
}

check_window() { # MASK
    local mask=$1 streams cpu verdict=wrong
    fresh
    start_closed "$mask" "$TOOL" -s
    if until_true "$WAIT_S" at_least_listings 2; then
        streams=$(streams_on_null "$mask")
        cpu=$(idle_cpu)
    else
        streams="no listing"
        cpu=-
    fi
    ends_after_term "$PID"
    PID=""
    [[ $ENDED == 0 && $streams == ok && $cpu == ok && $(workdirs_left) == no ]] && verdict=ok
    row "$(closed_names "$mask")" "window: exit $ENDED, streams $streams, idle CPU $cpu, workdir left $(workdirs_left)" \
        "$verdict"
}

case "$FRONT" in
cli) ;;
window) display_there || { echo "SKIP: the window needs a display"; exit 77; } ;;
*) echo "closed_streams.sh: cli or window, not '$FRONT'" >&2; exit 2 ;;
esac

printf '| %-12s | %-90s | %s |\n' streams outcome verdict
for mask in 0 1 2 3 4 5 6 7; do
    "check_$FRONT" "$mask"
done
((failures == 0)) || { echo "FAIL: $failures rows wrong"; exit 1; }
echo "PASS"
