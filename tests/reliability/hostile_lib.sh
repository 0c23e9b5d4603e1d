#!/usr/bin/env bash
# Helpers for running the real programs in hostile surroundings with the simulated device:
# a folder per case, the simulator's log, processes started in the background and ended
# by a signal. Expects: ROOT (a scratch folder), SIM_DIR.

readonly WAIT_S=60
readonly POLL_S=0.1

# A fresh place for one case: temporary folder, runtime folder with the lock, simulator state.
fresh() {
    CASE_DIR=$(mktemp -d "$ROOT/case.XXXXXX")
    export TMPDIR="$CASE_DIR/tmp" XDG_RUNTIME_DIR="$CASE_DIR/runtime" HOME="$CASE_DIR/home"
    export VANTREL_SIMULATOR_STATE_DIR="$CASE_DIR/state" VANTREL_SIMULATOR_DIR="$SIM_DIR"
    # What is tested here is not the write: a short one will do.
    export VANTREL_SIMULATOR_WRITE_MS=200
    mkdir -p "$TMPDIR" "$HOME" "$VANTREL_SIMULATOR_STATE_DIR"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    sim older-revision
}

sim() { "$SIM_DIR/dfu-util_simulator.sh" --dfu-util-command setup_prepared_config "$@" >/dev/null; }
sim_log() { cat "$VANTREL_SIMULATOR_STATE_DIR/log" 2>/dev/null; }
listings() { sim_log | grep -c '^list' || true; }
workdirs_left() { compgen -G "$TMPDIR/upgrade_*" >/dev/null && echo yes || echo no; }
flash_is_carried() {
    cmp -s -n "$(stat -c %s "$SIM_DIR/firmware.bin")" "$SIM_DIR/firmware.bin" \
        "$VANTREL_SIMULATOR_STATE_DIR/current/devices/1/flash.bin"
}

# becomes PID PROGRAM: the background job's shell has become PROGRAM (a signal sent sooner
# goes to that shell and is lost).
becomes() {
    local deadline=$((SECONDS + WAIT_S))
    until [[ "$(readlink "/proc/$1/exe" 2>/dev/null)" == "$(readlink -f "$2")" ]]; do
        kill -0 "$1" 2>/dev/null || return 1
        ((SECONDS < deadline)) || return 1
        sleep 0.01
    done
}

# until_true SECONDS COMMAND...: true once COMMAND is, false after SECONDS.
until_true() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep "$POLL_S"
    done
}

gone() { ! kill -0 "$1" 2>/dev/null; }
at_least_listings() { (($(listings) >= $1)); }
has_line() { [[ -s "$1" ]] && grep -qF -- "$2" "$1"; }

# The CPU time (clock ticks) the process used so far.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0; }

# ends_after_term PID: SIGTERM, then the process (a child of this shell) ends by itself;
# sets ENDED to its exit status, or to "hung (CPU%)" when it did not end (it is killed).
ends_after_term() {
    local pid=$1 before after status=0
    kill -TERM "$pid" 2>/dev/null
    if until_true 30 gone "$pid"; then
        wait "$pid" 2>/dev/null || status=$?
        ENDED=$status
        return
    fi
    before=$(cpu_ticks "$pid")
    sleep 2
    after=$(cpu_ticks "$pid")
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null || true
    ENDED="hung after SIGTERM at $(((after - before) * 100 / $(getconf CLK_TCK) / 2))% CPU, killed"
}

# The JSON lines of FILE, each as "result", or "torn" for one that does not parse.
results_of() {
    python3 - "$1" <<'EOF'
import json, sys
out = []
try:
    lines = open(sys.argv[1], encoding="utf-8").read().splitlines()
except OSError:
    lines = []
for line in lines:
    try:
        out.append(json.loads(line)["result"])
    except Exception:
        out.append("torn")
print(",".join(out) if out else "none")
EOF
}

display_there() { [[ -n "${DISPLAY:-}" ]]; }
