#!/usr/bin/env bash
# Stop requests to the real executable (simulated device, virtual display), above all
# while it writes the firmware. The simulated download waits at a gate after its erase
# until the test opens it, so every request surely lands during the write.
#   signals.sh TOOL SIM_DIR OUT_DIR CARRIED_DIR EMULATOR|none SCENARIO
# SCENARIO, one request during the download: int-group (Ctrl-C in a terminal: SIGINT to
# the tool's whole process group), term (SIGTERM), hup (SIGHUP: a closed terminal or ssh
# session), escape (the Escape key), close (the window manager's close request). The
# write finishes while the window keeps answering; then the tool ends in order, exits 0,
# logs the image as written but not verified, and leaves no working directory.
# Other scenarios:
#   startup          SIGTERM at moments during start-up: the tool still ends in order
#   startup-second   two SIGTERM while start-up hangs on an X server that does not
#                    answer: the tool ends at once and removes its working directory
#   write-error-stop the write fails while a stop is pending: the tool stays to say so,
#                    and the next request ends it with status 1 and a line on stderr
#   second-request   a second request asks whether to abort; keeping on finishes the write,
#                    also when a later question is left unanswered
#   abort            ... and aborting ends it at once: status 1, stderr says so
#   third-interrupt  Ctrl-C three times ends the write without asking: status 1
#   q-then-click     Q with no download: the window stays, the button off for good
set -euo pipefail
TOOL=$1 SIM_DIR=$2 OUT_DIR=$3 CARRIED_DIR=$4 EMULATOR=${5/#none/} SCENARIO=$6
source "$(dirname "$0")/reliability_lib.sh"
reliability_setup

readonly STOP_DURING_DOWNLOAD="SM_A: Stop requested during the firmware download"
# The platform adds the application's name to each dialog's own title.
readonly QUESTION="Abort the firmware download? — Vantrel Firmware Upgrade Tool"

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

no_working_directory() {
    if compgen -G "$TMPDIR/upgrade_*" >/dev/null; then fail "working directory left behind"; fi
}

# leads_own_group PID: the process leads a process group of its own.
leads_own_group() { [[ "$(ps -o pgid= -p "$1" | tr -d ' ')" == "$1" ]]; }

# runs_the_tool PID: the background job's shell has become the tool. Until then a signal
# goes to that shell, whose handler (it inherits the EXIT trap) takes it and loses it when
# the shell becomes the tool.
runs_the_tool() { [[ "$(readlink "/proc/$1/exe")" == "$(readlink -f "$TOOL")" ]]; }

# Starts the tool on a device of CONFIGURATION, clicks, and waits until the download
# waits at its gate; sets `child` to the download's process. With "group", the tool
# leads a process group of its own, as a shell gives a foreground job.
#   start_download CONFIGURATION [group]
start_download() {
    sim_setup "$1" download=wait
    if [[ ${2:-} == group ]]; then
        : >"$OUT"
        : >"$LOG"
        setsid "$TOOL" -s >"$OUT" 2>"$LOG" &
        TOOL_PID=$!
        # setsid makes the job its own group only once it runs.
        wait_until "the tool leads its process group" leads_own_group "$TOOL_PID"
    else
        start_tool -s
    fi
    wait_for_line "$LOG" "$B2"
    wait_for_line "$LOG" "$ENABLED"
    click_install
    wait_for_line "$(sim_log)" "download waits"
    child=$(held_download)
    [[ -n "$child" ]] && kill -0 "$child" 2>/dev/null || fail "no dfu-util download running"
    # Neither the tool's process group nor its session reaches the write.
    [[ "$(ps -o pgid= -p "$child" | tr -d ' ')" == "$child" ]] || fail "the download does not lead a process group"
    [[ "$(ps -o sid= -p "$child" | tr -d ' ')" == "$child" ]] || fail "the download does not lead a session"
}

# The question of a second request: pressing a button's mnemonic in it.
#   answer_question KEY
answer_question() {
    wait_for_window "$QUESTION"
    screenshot "signals-$SCENARIO-question"
    point_into_window "$(visible_window "$QUESTION")" 20 20 move
    xdotool key "$1"
    wait_for_window "$QUESTION" gone
}

case "$SCENARIO" in
startup)
    sim_setup older-revision
    handled=0
    for delay in 0 0.005 0.02 0.05 0.1 0.2 0.4; do
        start_tool -s
        wait_until "the tool running" runs_the_tool "$TOOL_PID"
        sleep "$delay"
        kill -TERM "$TOOL_PID"
        await_exit "tool did not end after SIGTERM $delay s into start-up"
        # 143: the signal came before the program's own code ran, so nothing was created yet.
        ((status == 0 || status == 143)) || fail "tool exited with status $status after SIGTERM $delay s into start-up"
        ((status == 0)) && handled=$((handled + 1))
        no_working_directory
    done
    ((handled > 0)) || fail "no SIGTERM during start-up reached the tool's handler"
    pass
    ;;
startup-second)
    # An X server that takes connections but never answers: start-up hangs in the
    # connection to it, and the event loop never runs.
    Xvfb -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp 5>"$RUN_DIR/display" 2>/dev/null &
    xvfb=$!
    trap 'kill -KILL "$xvfb" 2>/dev/null || true; reliability_teardown' EXIT
    TOOL_PID=$xvfb wait_until "the private X server" test -s "$RUN_DIR/display"
    kill -STOP "$xvfb"
    sim_setup older-revision
    DISPLAY=":$(<"$RUN_DIR/display")" start_tool -s
    # Its signal handlers are in place before main runs; the sign that start-up has reached
    # the display is its connection to the X server, a socket.
    x_connection() { find "/proc/$TOOL_PID/fd" -lname 'socket:*' 2>/dev/null | grep -q .; }
    wait_until "the connection to the X server" x_connection
    kill -TERM "$TOOL_PID"
    # The first is taken (a second sent at once could merge with it while pending).
    wait_for_line "$LOG" "start-up is not done yet"
    kill -TERM "$TOOL_PID"
    await_exit "tool did not end after a second SIGTERM during start-up"
    ((status == 143)) || fail "tool exited with status $status, not by SIGTERM"
    grep -qF "a second signal before start-up was done: ending now" "$LOG" || fail "the early end is not said"
    no_working_directory
    expect_no_line "$LOG" "Starting sm_A"
    pass
    ;;
write-error-stop)
    start_download write-error
    kill -TERM "$TOOL_PID"
    wait_for_line "$LOG" "$STOP_DURING_DOWNLOAD"
    open_download_gate
    wait_for_line "$LOG" "The firmware was not written: the program stays to say so"
    grep -qF "SM_A: The firmware was not written" "$LOG" || fail "the failed write is not logged"
    screenshot "signals-$SCENARIO-told"
    kill -0 "$TOOL_PID" 2>/dev/null || fail "the tool did not stay to say that the firmware was not written"
    kill -TERM "$TOOL_PID"
    await_exit "tool did not end at the request after the failed write"
    ((status == 1)) || fail "tool exited with status $status after a failed write"
    grep -qxF "vantrel-upgrade-tool: the firmware was not written; the device will not start normally until an upgrade succeeds." "$LOG" \
        || fail "standard error does not say why"
    expect_no_line "$LOG" "written, but not verified"
    no_working_directory
    pass
    ;;
second-request | abort)
    start_download older-revision
    kill -TERM "$TOOL_PID"
    wait_for_line "$LOG" "$STOP_DURING_DOWNLOAD"
    xdotool windowfocus --sync "$(window_id)" key Escape
    wait_for_line "$LOG" "asking whether to abort it"
    if [[ "$SCENARIO" == second-request ]]; then
        answer_question alt+k
        wait_for_line "$LOG" "The firmware download goes on"
        # Asked again, and left unanswered: the write ends by itself, and so does the tool.
        kill -TERM "$TOOL_PID"
        wait_for_count "$LOG" "asking whether to abort it" 2
        wait_for_window "$QUESTION"
        open_download_gate
        await_exit "tool did not end after the download"
        ((status == 0)) || fail "tool exited with status $status"
        flash_holds_carried_image || fail "the device does not hold the carried image"
        grep -qF "written, but not verified" "$LOG" || fail "the end does not say that the image was not verified"
    else
        answer_question alt+a
        await_exit "tool did not end after the abort"
        ((status == 1)) || fail "tool exited with status $status after an aborted download"
        grep -qF "vantrel-upgrade-tool: the firmware download was aborted" "$LOG" || fail "standard error does not say so"
        ! kill -0 "$child" 2>/dev/null || fail "the aborted download still runs"
        expect_no_line "$(sim_log)" "written"
    fi
    no_working_directory
    pass
    ;;
third-interrupt)
    start_download older-revision group
    # One at a time, as a user presses the keys: the kernel merges a signal into one
    # still pending.
    kill -INT -- "-$TOOL_PID"
    wait_for_line "$LOG" "$STOP_DURING_DOWNLOAD"
    kill -INT -- "-$TOOL_PID"
    wait_for_line "$LOG" "asking whether to abort it"
    kill -INT -- "-$TOOL_PID"
    await_exit "tool did not end after three SIGINT"
    ((status == 1)) || fail "tool exited with status $status after a forced end"
    grep -qF "vantrel-upgrade-tool: third interrupt within 5 s: ending the firmware download now" "$LOG" \
        || fail "standard error does not say so"
    ! kill -0 "$child" 2>/dev/null || fail "the download still runs"
    expect_no_line "$(sim_log)" "written"
    no_working_directory
    pass
    ;;
q-then-click)
    sim_setup older-revision
    start_tool -s
    wait_for_line "$LOG" "$B2"
    wait_for_line "$LOG" "$ENABLED"
    point=$(install_button_point)
    xdotool windowfocus --sync "$(window_id)" key q
    wait_for_line "$LOG" "Trying to stop sm_A"
    follows "$LOG" "Trying to stop sm_A" "MainWindow downloadMode: setEnabled false"
    toggles=$(count "$LOG" "MainWindow downloadMode: setEnabled")
    xdotool windowfocus --sync "$(window_id)" key a
    click_at "$point"
    watch_tool 2
    screenshot "signals-$SCENARIO"
    expect_no_line "$LOG" "Install clicked"
    expect_no_line "$LOG" "$B3"
    expect_count "$LOG" "MainWindow downloadMode: setEnabled" "$toggles"
    stop_tool
    pass
    ;;
int-group) start_download older-revision group ;;
term | hup | escape | close)
    [[ "$SCENARIO" != close || -x "${CLOSE_WINDOW:-}" ]] || skip "no helper to send a close request"
    start_download older-revision
    ;;
*) fail "unknown scenario $SCENARIO" ;;
esac

case "$SCENARIO" in
int-group) kill -INT -- "-$TOOL_PID" ;;
term) kill -TERM "$TOOL_PID" ;;
hup) kill -HUP "$TOOL_PID" ;;
close) "$CLOSE_WINDOW" "$(window_id)" || fail "cannot send the close request" ;;
escape) xdotool windowfocus --sync "$(window_id)" key Escape ;;
esac
case "$SCENARIO" in
escape) requested="Trying to stop sm_A" ;;
close) requested="$B3" ;;
*) requested="Termination signal received" ;;
esac
wait_for_line "$LOG" "$STOP_DURING_DOWNLOAD"

# The window still answers while the download runs: the A key toggles the button.
toggles=$(count "$LOG" "MainWindow downloadMode: setEnabled")
xdotool windowfocus --sync "$(window_id)" key a
wait_for_count "$LOG" "MainWindow downloadMode: setEnabled" $((toggles + 1))
screenshot "signals-$SCENARIO-finishing"

# The tool waits for the write, then ends.
open_download_gate
await_exit "tool did not end after the request"
((status == 0)) || fail "tool exited with status $status"

grep -qF "written" "$(sim_log)" || fail "the download was cut short"
flash_holds_carried_image || fail "the device does not hold the carried image"
expect_no_line "$LOG" "Exit with"
expect_no_line "$LOG" "Abandoned"
expect_no_line "$LOG" "Oops, SM_A not dead yet"
follows "$LOG" "$requested" "$STOP_DURING_DOWNLOAD"
follows "$LOG" "$STOP_DURING_DOWNLOAD" "Waiting for the firmware download to finish"
grep -qF "The firmware image was written, but not verified" "$LOG" || fail "the end does not say that the image was not verified"
# The window answered before the download ended, and the loop ended only after it.
toggled=$(grep -nF "MainWindow downloadMode: setEnabled" "$LOG" | sed -n "$((toggles + 1))p" | cut -d: -f1)
downloaded=$(line_no "$LOG" "$DOWNLOADED")
[[ -n "$toggled" && -n "$downloaded" ]] && ((toggled < downloaded)) || fail "the window did not answer during the download"
follows "$LOG" "$DOWNLOADED" "app.exec() returns:"
no_working_directory
pass
