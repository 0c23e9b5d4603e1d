#!/usr/bin/env bash
# Helpers for end-to-end runs of the real executable on a virtual display.
# Expects: TOOL (the executable), SIM_DIR (the simulator folder), OUT_DIR (where
# screenshots go). Each run gets a private temporary folder with the simulator's
# state and the tool's working directory in it.
set -euo pipefail

# The flow's state lines and the install button's enabling, as the tool logs them.
readonly B1="SM_B: entered B1: No (DFU-SE) dev. conn."
readonly B2="SM_B: entered B2: Conn. to (DFU-SE) dev. with diff. FW rev."
readonly B3="SM_B: entered B3: Upgrading FW"
readonly B4="SM_B: entered B4: Uploading and verifying FW"
readonly B6="SM_B: entered B6: FW in dev. matches"
readonly B7="SM_B: entered B7: FW in dev. differs"
readonly B8="SM_B: entered B8: Invalid (DFU-SE) dev. conn."
readonly B9="SM_B: entered B9: Conn. to (DFU-SE) dev. with Empty OTP."
readonly ENABLED="Download  enabled"

# Upper bounds for waiting on the tool; generous, they only stop a hung run.
readonly WAIT_FOR_LINE_S=60
readonly WAIT_FOR_EXIT_S=30

# The window's title, by which its window is found; the English one unless a run speaks
# another language.
WINDOW_TITLE="Vantrel Firmware Upgrade Tool"

e2e_setup() {
    # English, whatever the machine's locale; a run that wants another language says so.
    export LC_ALL=C.UTF-8
    unset LANGUAGE
    RUN_DIR=$(mktemp -d)
    export VANTREL_SIMULATOR_STATE_DIR="$RUN_DIR/state"
    export TMPDIR="$RUN_DIR/tmp"
    # The tool's single-instance lock lives here: a run of its own never meets another
    # run's tool, nor one the developer has open.
    export XDG_RUNTIME_DIR="$RUN_DIR/runtime"
    # No session bus: the runs must not autolaunch one (dbus-x11 would, for Qt's
    # accessibility bridge), which would outlive the tool and hold up the emulator's harness.
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$RUN_DIR/no-session-bus"
    mkdir -p "$VANTREL_SIMULATOR_STATE_DIR" "$TMPDIR"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    LOG="$RUN_DIR/stderr.log"
    OUT="$RUN_DIR/stdout.log"
    TOOL_PID=""
    E2E_SHELL_PID=$BASHPID
    trap e2e_teardown EXIT
}

e2e_teardown() {
    # A child forked to start the tool, signalled before it has become the tool, runs this
    # trap too: only the script's own shell may clean up.
    [[ $BASHPID == "$E2E_SHELL_PID" ]] || return 0
    if [[ -n "$TOOL_PID" ]] && kill -0 "$TOOL_PID" 2>/dev/null; then
        kill -KILL "$TOOL_PID" 2>/dev/null || true
    fi
    if [[ "${E2E_KEEP:-}" != 1 ]]; then rm -rf "$RUN_DIR"; fi
}

fail() {
    echo "FAIL: $*" >&2
    echo "---- tool stderr ----" >&2
    cat "$LOG" >&2 || true
    echo "---- tool stdout ----" >&2
    cat "$OUT" >&2 || true
    exit 1
}

simulator_config() {
    "$SIM_DIR/dfu-util_simulator.sh" --dfu-util-command setup_prepared_config "$@" >/dev/null \
        || fail "cannot set up simulator configuration $1"
}

start_tool() {
    # Emptied here, before the fork: the background job's own redirection empties them
    # only once it runs, and until then a wait could read a line of an earlier run.
    : >"$OUT"
    : >"$LOG"
    "$TOOL" "$@" >"$OUT" 2>"$LOG" &
    TOOL_PID=$!
}

# wait_until WHAT COMMAND...: runs COMMAND until it succeeds; fails when the tool ends
# first, or after WAIT_FOR_LINE_S.
wait_until() {
    local what=$1 waited=0
    shift
    until "$@"; do
        kill -0 "$TOOL_PID" 2>/dev/null || fail "tool ended while waiting for: $what"
        sleep 0.2
        waited=$((waited + 1))
        ((waited < WAIT_FOR_LINE_S * 5)) || fail "timed out waiting for: $what"
    done
}

file_has_line() { grep -qF -- "$2" "$1" 2>/dev/null; }

# wait_for_line FILE FIXED-TEXT: waits until FILE holds a line containing the text.
wait_for_line() {
    wait_until "$2" file_has_line "$1" "$2"
}

# wait_for_last_words FILE FIXED-TEXT: waits for a line that the tool writes on its way
# out, whether or not it has ended by then; fails after WAIT_FOR_LINE_S.
wait_for_last_words() {
    local waited=0
    until file_has_line "$1" "$2"; do
        sleep 0.05
        waited=$((waited + 1))
        ((waited < WAIT_FOR_LINE_S * 20)) || fail "timed out waiting for: $2"
    done
}

expect_no_line() {
    ! grep -qF -- "$2" "$1" || fail "unexpected line: $2"
}

# Index of the first line containing the text, for order checks.
line_no() {
    grep -nF -- "$2" "$1" | head -n 1 | cut -d: -f1
}

# The title as a pattern for xdotool, which matches the window's WM_NAME: Qt writes that
# in a form where characters beyond ASCII (the translated titles' dash) do not compare,
# so each run of them matches anything.
title_pattern() {
    printf '^%s$' "$(LC_ALL=C sed 's/[^ -~]\{1,\}/.*/g' <<<"$WINDOW_TITLE")"
}

window_id() {
    xdotool search --sync --onlyvisible --name "$(title_pattern)" | head -n 1
}

# The id of the visible window whose title is exactly NAME; nothing when there is none.
visible_window() {
    local id
    for id in $(xdotool search --onlyvisible --name "" 2>/dev/null); do
        if [[ "$(xdotool getwindowname "$id" 2>/dev/null)" == "$1" ]]; then
            printf '%s' "$id"
            return 0
        fi
    done
}

window_shown() { [[ -n "$(visible_window "$1")" ]]; }
window_gone() { [[ -z "$(visible_window "$1")" ]]; }

# wait_for_window NAME [gone]: waits until a window titled NAME is visible, or with
# "gone" until none is.
wait_for_window() {
    local state=${2:-shown}
    wait_until "window $1 $state" "window_$state" "$1"
}

# Moves the real pointer to OFFSET_X OFFSET_Y from the top left (negative: from the
# bottom right) of window ID, and clicks there unless the last argument is "move".
point_into_window() {
    local id=$1 dx=$2 dy=$3 geometry x y w h
    geometry=$(xdotool getwindowgeometry --shell "$id")
    x=$(sed -n 's/^X=//p' <<<"$geometry")
    y=$(sed -n 's/^Y=//p' <<<"$geometry")
    w=$(sed -n 's/^WIDTH=//p' <<<"$geometry")
    h=$(sed -n 's/^HEIGHT=//p' <<<"$geometry")
    ((dx >= 0)) && x=$((x + dx)) || x=$((x + w + dx))
    ((dy >= 0)) && y=$((y + dy)) || y=$((y + h + dy))
    if [[ ${4:-} == move ]]; then
        xdotool mousemove --sync "$x" "$y"
    else
        xdotool mousemove --sync "$x" "$y" click 1
    fi
}

# Screen position "X Y" of the install button's centre; its place in the window is
# fixed in design pixels (207, 417, 250 x 40) and scales with the window.
install_button_point() {
    local id geometry x y w
    id=$(window_id)
    geometry=$(xdotool getwindowgeometry --shell "$id")
    x=$(sed -n 's/^X=//p' <<<"$geometry")
    y=$(sed -n 's/^Y=//p' <<<"$geometry")
    w=$(sed -n 's/^WIDTH=//p' <<<"$geometry")
    printf '%s %s' $((x + (207 + 125) * w / 665)) $((y + (417 + 20) * w / 665))
}

# Clicks with the real pointer at the centre of the install button.
click_install_button() {
    local point
    point=$(install_button_point)
    xdotool mousemove --sync ${point% *} ${point#* } click 1
}

# Saves a picture of the tool's window (of the whole screen if the window is gone).
screenshot() {
    local id
    id=$(xdotool search --onlyvisible --name "$(title_pattern)" | head -n 1 || true)
    import -window "${id:-root}" "$OUT_DIR/$1.png" 2>/dev/null || true
}

# Ends the tool with SIGTERM and checks that it ended in order: the exit status (0, or
# STATUS when given) and no working directory left behind.
#   stop_tool [STATUS]
stop_tool() {
    local expected=${1:-0}
    kill -TERM "$TOOL_PID" 2>/dev/null || true
    local waited=0
    while kill -0 "$TOOL_PID" 2>/dev/null; do
        sleep 0.2
        waited=$((waited + 1))
        ((waited < WAIT_FOR_EXIT_S * 5)) || fail "tool did not end after SIGTERM"
    done
    local status=0
    wait "$TOOL_PID" || status=$?
    TOOL_PID=""
    ((status == expected)) || fail "tool exited with status $status, not $expected"
    if compgen -G "$TMPDIR/upgrade_*" >/dev/null; then fail "working directory left behind"; fi
}
