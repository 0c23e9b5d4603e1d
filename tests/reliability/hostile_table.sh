#!/usr/bin/env bash
# A table of hostile surroundings run through the real programs with the simulated device:
# closed standard streams, lock files that a stranger or a dead tool left, a stranger's
# device whose serial writes on the terminal, option values out of range, a serial typed in
# another case. Each case prints one row: what happened, and whether that is right; the
# run fails when any row is wrong. The command line runs without a display; the window
# needs one (run it under xvfb-run), and its rows are left out where there is none.
#   hostile_table.sh TOOL CLI SIM_DIR [CASE...]
# With CASE names only those rows run; "--list" prints the names.
set -uo pipefail
TOOL=$1 CLI=$2 SIM_DIR=$3
shift 3

source "$(dirname "$0")/hostile_lib.sh"
export LC_ALL=C.UTF-8
unset LANGUAGE
# No saved state, no other run's lock: each case gets folders of its own.
ROOT=$(mktemp -d)
STARTED_PIDS=()
cleanup() {
    local pid
    for pid in "${STARTED_PIDS[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
    [[ "${KEEP:-}" == 1 ]] || rm -rf "$ROOT"
}
trap cleanup EXIT

readonly SERIAL=3276365D3133
# A serial no simulated device has: its line can only be forged.
readonly FORGED_SERIAL=FEEDFACE0001
readonly STRANGER_ID=1209:70b1
# A stranger's serial that, printed raw, sets the terminal's title, wipes the line and
# writes a forged verdict over it.
readonly HOSTILE_SERIAL=$'\e]0;PWNED\a\e[2K\r'"$FORGED_SERIAL: upgraded from 3.1.0 to 3.2.0, read back and verified"
readonly NOBODY_UID=65534

failures=0

row() { # CASE OUTCOME VERDICT
    printf '| %-34s | %-70s | %s |\n' "$1" "$2" "$3"
    [[ "$3" == ok ]] || failures=$((failures + 1))
}

# A stand-in around the simulated dfu-util whose listings also show a stranger's DFU
# device with the hostile serial.
with_stranger() {
    local standin="$CASE_DIR/standin"
    mkdir -p "$standin"
    printf '%s' "$HOSTILE_SERIAL" >"$CASE_DIR/hostile-serial"
    cat >"$standin/dfu-util_simulator.sh" <<EOF
#!/usr/bin/env bash
if [[ "\${2:-}" == list ]]; then
    "$SIM_DIR/dfu-util_simulator.sh" "\$@"
    status=\$?
    printf 'Found DFU: [$STRANGER_ID] ver=0100, devnum=9, cfg=1, intf=0, path="1-4", alt=0, name="Stranger", serial="%s"\n' "\$(cat "$CASE_DIR/hostile-serial")"
    exit \$status
fi
exec "$SIM_DIR/dfu-util_simulator.sh" "\$@"
EOF
    chmod 755 "$standin/dfu-util_simulator.sh"
    export VANTREL_SIMULATOR_DIR=$standin
}


# --- closed standard streams ------------------------------------------------------------

case_closed_cli_upgrade() {
    fresh
    local status=0
    "$CLI" -s upgrade --json >&- 2>&- || status=$?
    local written=no
    flash_is_carried && written=yes
    local readback=no
    sim_log | sed -n '/^download-start/,$p' | grep -q '^upload' && readback=yes
    local verdict=wrong
    [[ $status == 0 && $written == yes && $readback == yes ]] && verdict=ok
    row "cli upgrade --json >&- 2>&-" "exit $status, written $written, read back $readback" "$verdict"
}

case_closed_cli_watch_report() {
    fresh
    local report="$CASE_DIR/report.jsonl" pid status results
    "$CLI" -s watch --report "$report" <&- 2>&- &
    pid=$!
    STARTED_PIDS+=("$pid")
    becomes "$pid" "$CLI"
    if until_true "$WAIT_S" has_line "$report" '"result"'; then
        ends_after_term "$pid"
        status=$ENDED
    elif gone "$pid"; then
        status=0
        wait "$pid" || status=$?
        status="ended by itself at once, $status"
    else
        ends_after_term "$pid"
    status=$ENDED
    fi
    results=$(results_of "$report")
    local verdict=wrong
    [[ $status == 0 && $results == upgraded && $(workdirs_left) == no ]] && verdict=ok
    row "cli watch --report R <&- 2>&-" "exit $status, report: $results, workdir left $(workdirs_left)" "$verdict"
}

case_closed_cli_verbose() {
    fresh
    sim no-device
    local pid status
    "$CLI" -s watch --verbose <&- 2>&- &
    pid=$!
    STARTED_PIDS+=("$pid")
    becomes "$pid" "$CLI"
    until_true "$WAIT_S" at_least_listings 2
    ends_after_term "$pid"
    status=$ENDED
    local verdict=wrong
    [[ $status == 0 && $(workdirs_left) == no ]] && verdict=ok
    row "cli watch --verbose <&- 2>&-, SIGTERM" "exit $status, workdir left $(workdirs_left)" "$verdict"
}

case_closed_window() {
    display_there || return 0
    fresh
    local pid status
    "$TOOL" -s >"$CASE_DIR/window.out" <&- 2>&- &
    pid=$!
    STARTED_PIDS+=("$pid")
    becomes "$pid" "$TOOL"
    until_true "$WAIT_S" at_least_listings 2
    ends_after_term "$pid"
    status=$ENDED
    local verdict=wrong
    [[ $status == 0 && $(workdirs_left) == no ]] && verdict=ok
    row "window <&- 2>&-, SIGTERM" "exit $status, workdir left $(workdirs_left)" "$verdict"
}

# --- the single-instance lock -----------------------------------------------------------

# The lock's place in this build and in the builds before (the older tools kept it as a
# file beside other users' files in the temporary folder).
lock_in_runtime() { echo "$XDG_RUNTIME_DIR/vantrel-upgrade-tool.lock"; }
user_folder() { echo "$TMPDIR/vantrel-upgrade-tool-$(id -u)"; }
old_shared_lock() { echo "$TMPDIR/vantrel-upgrade-tool-$(id -u).lock"; }

# The command line's "list": exit status and its first words.
cli_list() {
    local status=0 said
    said=$("$CLI" -s list 2>&1 >/dev/null) || status=$?
    said=$(tail -n 1 <<<"$said" | cut -c 1-120)
    echo "exit $status${said:+: $said}"
}

# The window has started to poll, or has said why it does not.
window_settled() { has_line "$1" "Starting sm_A" || has_line "$1" "cannot work" || has_line "$1" "already running"; }

# The window for a while: whether it polled, what it said about the lock; ended by SIGTERM.
window_look() {
    display_there || { echo "(no display)"; return; }
    local log="$CASE_DIR/window.log" pid status said polled=no
    : >"$log"
    local before
    before=$(listings)
    "$TOOL" -s >/dev/null 2>"$log" &
    pid=$!
    STARTED_PIDS+=("$pid")
    becomes "$pid" "$TOOL"
    until_true "$WAIT_S" window_settled "$log" || true
    # Long enough for a few listings of a window that polls.
    sleep 1.5
    (($(listings) > before)) && polled=yes
    said=$(grep -oE "already running[^-;.]*|cannot work: [^(]*" "$log" | head -n 1 | cut -c 1-48)
    ends_after_term "$pid"
    status=$ENDED
    echo "polls $polled${said:+, \"$said\"}, exit $status"
}

lock_row() { # CASE CLI-EXPECTED(pattern) WINDOW-EXPECTED(pattern)
    local cli window verdict=wrong
    cli=$(cli_list)
    window=$(window_look)
    if [[ $cli =~ $2 ]] && { ! display_there || [[ $window =~ $3 ]]; }; then verdict=ok; fi
    row "$1" "cli $cli; window $window" "$verdict"
}

case_lock_empty() {
    fresh
    : >"$(lock_in_runtime)"
    lock_row "lock: empty file" "^exit 0" "^polls yes, exit 0"
}

case_lock_stale() {
    fresh
    local dead
    sh -c 'exit 0' &
    dead=$!
    wait "$dead"
    printf '%s\nvantrel-upgrade-cli\n%s\n' "$dead" "$(hostname)" >"$(lock_in_runtime)"
    lock_row "lock: stale (holder dead)" "^exit 0" "^polls yes, exit 0"
}

case_lock_held_no_pid() {
    fresh
    # A holder between taking the lock and writing its process id.
    local holder
    # It holds the lock itself (no fork), and keeps no stream of this script open.
    flock -n -F "$(lock_in_runtime)" sleep 300 </dev/null >/dev/null 2>&1 &
    holder=$!
    STARTED_PIDS+=("$holder")
    until_true 10 test -e "$(lock_in_runtime)"
    sleep 0.3
    lock_row "lock: held, no process id yet" "^exit 7.*another process" "polls no.*another process.*exit 1"
    kill "$holder" 2>/dev/null
}

case_lock_no_runtime_planted() {
    if (($(id -u) != 0)); then
        row "lock: no XDG_RUNTIME_DIR, planted" "skipped: planting as another user needs root" ok
        return
    fi
    fresh
    unset XDG_RUNTIME_DIR
    # Another user got there first, where this user's lock goes without XDG_RUNTIME_DIR.
    : >"$(old_shared_lock)"
    chown "$NOBODY_UID" "$(old_shared_lock)"
    mkdir -m 700 "$(user_folder)"
    chown "$NOBODY_UID" "$(user_folder)"
    lock_row "lock: no XDG_RUNTIME_DIR, planted" "^exit 7.*(cannot trust|single-instance lock)" \
        "polls no.*cannot work.*exit 1"
}

case_lock_symlink() {
    fresh
    unset XDG_RUNTIME_DIR
    mkdir -p "$CASE_DIR/elsewhere"
    ln -s "$CASE_DIR/elsewhere/x" "$(old_shared_lock)"
    ln -s "$CASE_DIR/elsewhere" "$(user_folder)"
    lock_row "lock: symlink in its place" "^exit 7" "polls no.*cannot work.*exit 1"
}

case_lock_readonly_folder() {
    fresh
    chmod 500 "$XDG_RUNTIME_DIR"
    lock_row "lock: read-only folder" "^exit 7" "polls no.*cannot work.*exit 1"
    chmod 700 "$XDG_RUNTIME_DIR"
}

case_lock_agree() {
    display_there || return 0
    fresh
    local window="$CASE_DIR/window.log" pid cli status verdict=wrong
    "$TOOL" -s >/dev/null 2>"$window" &
    pid=$!
    STARTED_PIDS+=("$pid")
    becomes "$pid" "$TOOL"
    until_true "$WAIT_S" has_line "$window" "Starting sm_A"
    cli=$(cli_list)
    ends_after_term "$pid"
    status=$ENDED
    [[ $cli == "exit 7"*"process $pid"* && $status == 0 ]] && verdict=ok
    row "lock: window, then command line" "cli $cli; window exit $status" "$verdict"
}

# --- device text on a terminal --------------------------------------------------------

# Runs the command line in a terminal (tmux) and prints what the terminal shows and its title.
on_terminal() { # ARGS...
    local socket="$CASE_DIR/tmux" done_file="$CASE_DIR/done"
    local command
    command=$(printf '%q ' env "TMPDIR=$TMPDIR" "XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR" \
        "VANTREL_SIMULATOR_STATE_DIR=$VANTREL_SIMULATOR_STATE_DIR" "VANTREL_SIMULATOR_DIR=$VANTREL_SIMULATOR_DIR" \
        "LC_ALL=C.UTF-8" "$CLI" -s "$@")
    tmux -S "$socket" -f /dev/null new-session -d -x 250 -y 50 "$command; echo \$? >$done_file; sleep 300"
    until_true "$WAIT_S" test -s "$done_file"
    TERMINAL_TITLE=$(tmux -S "$socket" display-message -p '#{pane_title}')
    TERMINAL_TEXT=$(tmux -S "$socket" capture-pane -p -J)
    TERMINAL_STATUS=$(cat "$done_file")
    tmux -S "$socket" kill-server 2>/dev/null || true
}

terminal_row() { # CASE
    local forged=no title=no escaped=no verdict=wrong
    grep -qE "^$FORGED_SERIAL: upgraded" <<<"$TERMINAL_TEXT" && forged=yes
    [[ "$TERMINAL_TITLE" == PWNED ]] && title=yes
    grep -qF '\x1b]0;PWNED\x07\x1b[2K\x0d' <<<"$TERMINAL_TEXT" && escaped=yes
    [[ $forged == no && $title == no && $escaped == yes ]] && verdict=ok
    row "$1" "exit $TERMINAL_STATUS, forged line shown $forged, title set $title, escapes shown $escaped" "$verdict"
}

case_escape_list() {
    fresh
    with_stranger
    on_terminal list
    terminal_row "stranger's serial: list on a terminal"
}

case_escape_upgrade() {
    fresh
    with_stranger
    on_terminal upgrade --all
    terminal_row "stranger's serial: upgrade --all"
}

case_escape_json() {
    fresh
    with_stranger
    local out="$CASE_DIR/list.json" status=0 serial verdict=wrong
    "$CLI" -s list --json >"$out" 2>/dev/null || status=$?
    serial=$(python3 -c 'import json,sys
for l in open(sys.argv[1]):
    o = json.loads(l)
    if o["verdict"] == "refused": print(o["serial"] == open(sys.argv[2], newline="").read())' \
        "$out" "$CASE_DIR/hostile-serial" 2>&1)
    [[ $status == 0 && $serial == True ]] && verdict=ok
    row "stranger's serial: list --json" "exit $status, JSON serial as the device gave it: $serial" "$verdict"
}

# --- option values ----------------------------------------------------------------------

option_row() { # CASE EXPECTED-STATUS ARGS...
    local name=$1 expected=$2 status=0 said
    shift 2
    said=$(timeout 30 "$CLI" -s "$@" 2>&1 >/dev/null) || status=$?
    said=$(grep -m1 -oE "Waiting up to -?[0-9]+ s|--timeout [^(]*|not-back|not verified[^;]*" <<<"$said" | head -n 1)
    local verdict=wrong
    [[ $status == "$expected" ]] && verdict=ok
    row "$name" "exit $status${said:+: $said}" "$verdict"
}

case_option_huge() {
    fresh
    option_row "upgrade --timeout 2147484" 1 upgrade --timeout 2147484
}

case_option_day() {
    fresh
    sim no-device
    option_row "list --timeout 86400 (a day)" 2 list --timeout 86400
}

case_option_over_day() {
    fresh
    option_row "upgrade --timeout 86401" 1 upgrade --timeout 86401
}

case_option_zero() {
    fresh
    option_row "upgrade --timeout 0" 1 upgrade --timeout 0
}

# --- serials in another case ------------------------------------------------------------

case_serial_wait() {
    fresh
    sim carried-revision
    local status=0 started=$SECONDS
    timeout 60 "$CLI" -s verify --serial "${SERIAL,,}" --wait --timeout 5 >/dev/null 2>&1 || status=$?
    local verdict=wrong
    [[ $status == 0 ]] && verdict=ok
    row "verify --serial lower-case --wait" "exit $status after $((SECONDS - started)) s" "$verdict"
}

case_serial_plain() {
    fresh
    sim carried-revision
    local status=0
    timeout 60 "$CLI" -s verify --serial "${SERIAL,,}" >/dev/null 2>&1 || status=$?
    local verdict=wrong
    [[ $status == 0 ]] && verdict=ok
    row "verify --serial lower-case" "exit $status" "$verdict"
}

CASES=(closed_cli_upgrade closed_cli_watch_report closed_cli_verbose closed_window
    lock_empty lock_stale lock_held_no_pid lock_no_runtime_planted lock_symlink lock_readonly_folder lock_agree
    escape_list escape_upgrade escape_json
    option_huge option_day option_over_day option_zero
    serial_wait serial_plain)

if [[ "${1:-}" == --list ]]; then
    printf '%s\n' "${CASES[@]}"
    exit 0
fi
selected=("$@")
((${#selected[@]})) || selected=("${CASES[@]}")

printf '| %-34s | %-70s | %s |\n' case outcome verdict
for name in "${selected[@]}"; do
    "case_$name"
done
((failures == 0)) || { echo "FAIL: $failures rows wrong"; exit 1; }
echo "PASS"
