#!/usr/bin/env bash
# A stop request to the real executable while it writes the firmware (simulated device,
# virtual display): the write finishes while the window keeps answering, then the tool
# shuts down in order, exits 0 and leaves no working directory behind.
#   signals.sh TOOL SIM_DIR OUT_DIR CARRIED_DIR EMULATOR|none SCENARIO
# SCENARIO: int-group (Ctrl-C in a terminal: SIGINT to the tool's whole process group),
# term (SIGTERM to the tool), escape (the Escape key in the window), close (the window
# manager's close request; the window stays open until the download ends), startup (SIGTERM at
# moments during start-up: the tool still ends in order and removes its working directory).
set -euo pipefail
TOOL=$1 SIM_DIR=$2 OUT_DIR=$3 CARRIED_DIR=$4 EMULATOR=${5/#none/} SCENARIO=$6
source "$(dirname "$0")/reliability_lib.sh"
e2e_setup

# Waits for the tool to end and sets `status` to its exit status; fails with WHY after
# WAIT_FOR_EXIT_S seconds.
#   await_exit WHY
await_exit() {
    local deadline=$((SECONDS + WAIT_FOR_EXIT_S))
    while kill -0 "$TOOL_PID" 2>/dev/null; do
        ((SECONDS < deadline)) || fail "$1"
        sleep 0.05
    done
    status=0
    wait "$TOOL_PID" || status=$?
    TOOL_PID=""
}

sim_setup older-revision
# The checks during the download (the stop logged, the window answering a key) must fit
# in the write even on a loaded machine: a slow device gives them room.
export VANTREL_SIMULATOR_WRITE_MS=8000
if [[ "$SCENARIO" == startup ]]; then
    handled=0
    for delay in 0 0.005 0.02 0.05 0.1 0.2 0.4; do
        start_tool -s
        sleep "$delay"
        kill -TERM "$TOOL_PID"
        await_exit "tool did not end after SIGTERM $delay s into start-up"
        # 143: the signal came before the program's own code ran, so nothing was created yet.
        ((status == 0 || status == 143)) || fail "tool exited with status $status after SIGTERM $delay s into start-up"
        ((status == 0)) && handled=$((handled + 1))
        if compgen -G "$TMPDIR/upgrade_*" >/dev/null; then fail "working directory left behind ($delay s)"; fi
    done
    ((handled > 0)) || fail "no SIGTERM during start-up reached the tool's handler"
    pass
fi
case "$SCENARIO" in
int-group)
    # A process group of its own, as a shell gives a foreground job.
    setsid "$TOOL" -s >"$OUT" 2>"$LOG" &
    TOOL_PID=$!
    [[ "$(ps -o pgid= -p "$TOOL_PID" | tr -d ' ')" == "$TOOL_PID" ]] || fail "the tool does not lead its process group"
    signal=(-INT -- "-$TOOL_PID")
    ;;
term)
    start_tool -s
    signal=(-TERM "$TOOL_PID")
    ;;
escape | close)
    [[ "$SCENARIO" == escape || -x "${CLOSE_WINDOW:-}" ]] || skip "no helper to send a close request"
    start_tool -s
    signal=()
    ;;
*) fail "unknown scenario $SCENARIO" ;;
esac

wait_for_line "$LOG" "$B2"
wait_for_line "$LOG" "$ENABLED"
click_install
wait_for_line "$(sim_log)" "download-start"
child=$(download_child)
[[ -n "$child" ]] || fail "no dfu-util download running"
[[ "$(ps -o pgid= -p "$child" | tr -d ' ')" == "$child" ]] || fail "the download does not run in a process group of its own"
if ((${#signal[@]})); then
    kill "${signal[@]}"
    requested="Termination signal received"
elif [[ "$SCENARIO" == close ]]; then
    "$CLOSE_WINDOW" "$(window_id)" || fail "cannot send the close request"
    requested="$B3"
else
    xdotool windowfocus --sync "$(window_id)" key Escape
    requested="Trying to stop sm_A"
fi
wait_for_line "$LOG" "SM_A: Stop requested during the firmware download"

# The window still answers while the download runs: the A key toggles the button.
toggles=$(count "$LOG" "MainWindow downloadMode: setEnabled")
xdotool windowfocus --sync "$(window_id)" key a
wait_for_count "$LOG" "MainWindow downloadMode: setEnabled" $((toggles + 1))
screenshot "signals-$SCENARIO-finishing"

# The tool waits for the write, then ends.
await_exit "tool did not end after the signal"
((status == 0)) || fail "tool exited with status $status"

grep -qF "written" "$(sim_log)" || fail "the download was cut short"
flash_holds_carried_image || fail "the device does not hold the carried image"
expect_no_line "$LOG" "Exit with"
expect_no_line "$LOG" "Abandoned"
expect_no_line "$LOG" "Oops, SM_A not dead yet"
follows "$LOG" "$requested" "SM_A: Stop requested during the firmware download"
follows "$LOG" "SM_A: Stop requested during the firmware download" "Waiting for the firmware download to finish"
# The window answered before the download ended, and the loop ended only after it.
toggled=$(grep -nF "MainWindow downloadMode: setEnabled" "$LOG" | sed -n "$((toggles + 1))p" | cut -d: -f1)
downloaded=$(line_no "$LOG" "$DOWNLOADED")
[[ -n "$toggled" && -n "$downloaded" ]] && ((toggled < downloaded)) || fail "the window did not answer during the download"
follows "$LOG" "$DOWNLOADED" "app.exec() returns:"
if compgen -G "$TMPDIR/upgrade_*" >/dev/null; then fail "working directory left behind"; fi
pass
