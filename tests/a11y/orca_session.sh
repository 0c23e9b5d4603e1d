#!/usr/bin/env bash
# Inside the user's session (orca_run.sh): Orca runs with its debug log; the window is
# driven from the keyboard through an upgrade, a refused device and a failed write, in
# English and in German, and what Orca spoke is held against what the window must say.
# Every wait is for a state: a line in the tool's log or in what Orca spoke.
set -euo pipefail
: "${RUN_DIR:?}" "${WORK:?}"
TOOL="$RUN_DIR/vantrel-upgrade-tool"
SIMULATOR="$RUN_DIR/simulator/dfu-util_simulator.sh"
ORCA_LOG="$WORK/orca.log"
mkdir -p "$HOME"
export VANTREL_SIMULATOR_DIR="$RUN_DIR/simulator"
export VANTREL_SIMULATOR_STATE_DIR="$WORK/state"
export XDG_RUNTIME_DIR="$WORK/runtime"
export TMPDIR="$WORK/tmp"
mkdir -p "$VANTREL_SIMULATOR_STATE_DIR" "$TMPDIR"
mkdir -m 700 "$XDG_RUNTIME_DIR"

# Upper bound of every wait; it only stops a run that hangs.
readonly WAIT_LIMIT_S=60
ORCA_PID="" TOOL_PID="" TOOL_LOG="" MARK=0 FAILED=0

finish() {
    [[ -n "$TOOL_PID" ]] && kill -KILL "$TOOL_PID" 2>/dev/null || true
    [[ -n "$ORCA_PID" ]] && kill -KILL "$ORCA_PID" 2>/dev/null || true
    wait 2>/dev/null || true
}
trap finish EXIT

# The texts Orca spoke from line MARK of its log on, one a line.
spoken() {
    /usr/bin/python3 - "$ORCA_LOG" "$MARK" <<'PY'
import re, sys
# The text between the quotes; the voice settings follow it ({...}, or " voice=... {...}").
pattern = re.compile(r"SPEECH OUTPUT: '(.*)'( voice=\S+)?\s?\{.*\}\s*$")
with open(sys.argv[1], encoding='utf-8', errors='replace') as log:
    for number, line in enumerate(log, 1):
        if number <= int(sys.argv[2]):
            continue
        match = pattern.search(line.rstrip('\n'))
        if match:
            print(match.group(1))
PY
}

fail() {
    echo "FAIL: $*" >&2
    echo "---- spoken since the scenario began ----" >&2
    spoken >&2 || true
    [[ -n "$TOOL_LOG" ]] && { echo "---- tool log ----" >&2; grep -E "SM_B: entered|Install clicked|Download " "$TOOL_LOG" >&2 || true; }
    exit 1
}

# wait_until WHAT COMMAND...: until COMMAND succeeds, at most WAIT_LIMIT_S.
wait_until() {
    local what=$1 tries=0
    shift
    until "$@"; do
        ((++tries < WAIT_LIMIT_S * 10)) || fail "timed out waiting for: $what"
        sleep 0.1
    done
}
was_spoken() { spoken | grep -qF -- "$1"; }
in_tool_log() { grep -qF -- "$1" "$TOOL_LOG" 2>/dev/null; }
wait_spoken() { wait_until "Orca to say \"$1\"" was_spoken "$1"; }
wait_tool_line() { wait_until "the tool to log \"$1\"" in_tool_log "$1"; }

start_orca() { # start_orca LANGUAGE
    local prefs="$WORK/orca-prefs-$1"
    mkdir -p "$prefs"
    # No speech synthesizer: what Orca speaks is logged all the same, and a synthesizer
    # without a sound card only blocks it. No braille display either.
    cat >"$prefs/user-settings.conf" <<'JSON'
{"general": {"enableBraille": false, "enableBrailleMonitor": false, "speechServerFactory": "",
             "speechFactoryModules": [], "firstStart": false},
 "profiles": {"default": {"profile": ["Default", "default"]}},
 "pronunciations": {}, "keybindings": {}}
JSON
    : >"$ORCA_LOG"
    MARK=0
    LANGUAGE=$1 /usr/bin/python3 "$RUN_DIR/orca_flushing.py" "$ORCA_LOG" -u "$prefs" >"$WORK/orca-$1.out" 2>&1 &
    ORCA_PID=$!
    # Ready once it has said that it runs.
    wait_until "Orca to start" grep -q "SPEECH OUTPUT:" "$ORCA_LOG"
}

stop_orca() {
    # Its log is written line by line, so nothing is lost; asked with SIGTERM, Orca was
    # seen to hang in its shutdown on a loaded machine.
    kill -KILL "$ORCA_PID" 2>/dev/null || true
    wait "$ORCA_PID" 2>/dev/null || true
    cp "$ORCA_LOG" "$WORK/orca-$1.log"
    ORCA_PID=""
}

start_tool() { # start_tool NAME SIMULATOR_CONFIG... -- TOOL_OPTIONS...
    local name=$1
    shift
    local config=()
    while [[ $1 != -- ]]; do config+=("$1"); shift; done
    shift
    "$SIMULATOR" --dfu-util-command setup_prepared_config "${config[@]}" >/dev/null || fail "simulator: ${config[*]}"
    rm -f "$VANTREL_SIMULATOR_STATE_DIR/download-go"
    MARK=$(wc -l <"$ORCA_LOG")
    TOOL_LOG="$WORK/tool-$name.log"
    "$TOOL" -s "$@" >/dev/null 2>"$TOOL_LOG" &
    TOOL_PID=$!
    local window
    window=$(xdotool search --sync --onlyvisible --classname vantrel-upgrade-tool | head -n 1)
    # No window manager: the keyboard focus is given to the window directly.
    xdotool windowfocus --sync "$window"
}

stop_tool() {
    kill -TERM "$TOOL_PID" 2>/dev/null || true
    wait "$TOOL_PID" 2>/dev/null || true
    TOOL_PID=""
}

# Keys whose effect is a focus move in the tool: once Orca has said what the focus moved
# to, it has dealt with everything the tool sent before the keys. HEARD holds what Orca said
# before that answer; the checks look at it.
settle_with_keys() { # settle_with_keys WHAT_IS_SAID_NEXT KEY...
    local next=$1 before
    shift
    before=$(spoken | wc -l)
    xdotool key "$@"
    answered() { spoken | tail -n +"$((before + 1))" | grep -qF -- "$next"; }
    wait_until "Orca to say \"$next\" after the keys $*" answered
    local at
    at=$(spoken | tail -n +"$((before + 1))" | grep -nF -- "$next" | head -n 1 | cut -d: -f1)
    HEARD=$(spoken | head -n "$((before + at - 1))")
}
heard_times() { grep -cF -- "$1" <<<"$HEARD" || true; }
expect_heard_once() {
    local n
    n=$(heard_times "$1")
    ((n == 1)) || fail "\"$1\" said $n times"
}

report() { # report NAME: what Orca said, for the record
    echo "---- Orca said ($1) ----"
    spoken | sed 's/^/    /'
}

scenario_upgrade() { # scenario_upgrade LANGUAGE TOOL_OPTIONS...
    local language=$1
    shift
    start_tool "upgrade-$language" older-revision download=wait -- "$@"
    wait_spoken "$CAPTION"
    wait_spoken "$CONNECTED"
    xdotool key Return
    wait_tool_line "SM_B: entered B3"
    wait_spoken "$WRITING"
    touch "$VANTREL_SIMULATOR_STATE_DIR/download-go"
    wait_spoken "$RESTARTING"
    wait_spoken "$DONE"
    wait_tool_line "SM_B: entered B6"
    # The focus rests on the status line; the next is the full bar.
    settle_with_keys "$DONE" Tab
    report "upgrade, $language"
    for said in "$WRITING" "$RESTARTING" "$DONE"; do expect_heard_once "$said"; done
    stop_tool
}

scenario_refused() { # scenario_refused LANGUAGE TOOL_OPTIONS...
    local language=$1
    shift
    start_tool "refused-$language" other-product -- "$@"
    # Said without a key pressed.
    wait_spoken "$REFUSED"
    wait_tool_line "SM_B: entered B8"
    # The status line is the only place to go: A enables the button (which would start
    # nothing), and Tab goes to it.
    settle_with_keys "$CAPTION" a Tab
    report "refused, $language"
    expect_heard_once "$REFUSED"
    stop_tool
}

scenario_failed_write() { # scenario_failed_write LANGUAGE TOOL_OPTIONS...
    local language=$1
    shift
    start_tool "failed-$language" write-error -- "$@"
    wait_spoken "$CAPTION"
    xdotool key Return
    wait_spoken "$FAILED"
    # The flow offers the upgrade again beneath the notice; the notice keeps the focus.
    offered_after_failure() {
        awk '/SM_A: \/sig_FwWriteFailed/ {failed = 1} failed && /Download  enabled/ {found = 1} END {exit !found}' "$TOOL_LOG"
    }
    wait_until "the upgrade offered again" offered_after_failure
    settle_with_keys "$CAPTION" Tab
    report "failed write, $language"
    expect_heard_once "$FAILED"
    # Nothing but the key's echo was said after the notice: no focus move cut it off.
    local after
    after=$(awk -v failed="$FAILED" 'found && tolower($0) !~ /^tab *$/ {print} index($0, failed) {found = 1}' <<<"$HEARD")
    [[ -z "$after" ]] || fail "said after the notice, before the key: $after"
    stop_tool
}

english() {
    CAPTION="4. Click here to start upgrade"
    CONNECTED="Connected to Vantrel M30 (firmware 3.1.0)."
    WRITING="Do not disconnect the device."
    RESTARTING="Waiting for the device to restart for verification"
    DONE="Done. Disconnect USB cable."
    REFUSED="No upgrade: this firmware is for"
    FAILED="The firmware was not written."
}

german() {
    CAPTION="4. Hier klicken zum Aktualisieren"
    CONNECTED="Verbunden mit Vantrel M30 (Firmware 3.1.0)."
    WRITING="Trennen Sie das Gerät nicht."
    RESTARTING="Warten auf den Neustart des Geräts"
    DONE="Fertig. USB-Kabel abziehen."
    REFUSED="Keine Aktualisierung: Diese Firmware ist nur für"
    FAILED="Die Firmware wurde nicht geschrieben."
}

# A11Y_ONLY and A11Y_LANGUAGES narrow a run by hand (e.g. A11Y_ONLY=refused A11Y_LANGUAGES=de).
only=${A11Y_ONLY:-} languages=${A11Y_LANGUAGES:-en de}
if [[ $languages == *en* ]]; then
    start_orca en
    english
    [[ -n $only && $only != *upgrade* ]] || scenario_upgrade en
    [[ -n $only && $only != *refused* ]] || scenario_refused en
    [[ -n $only && $only != *failed* ]] || scenario_failed_write en
    stop_orca en
fi
if [[ $languages == *de* ]]; then
    # A German desktop: the session's locale, which the tool follows as Orca does.
    export LANG=de_DE.UTF-8
    start_orca de
    german
    [[ -n $only && $only != *upgrade* ]] || scenario_upgrade de
    [[ -n $only && $only != *refused* ]] || scenario_refused de
    stop_orca de
fi
echo "PASS: Orca heard the window"
