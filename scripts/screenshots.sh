#!/usr/bin/env bash
# Takes the screenshots of docs/: the real program with the simulated device, in each of
# its main states and in each language, on a private virtual display.
#   scripts/screenshots.sh [BUILD_DIR] [OUT_DIR]
# Needs a build (default build/), Xvfb, xdotool and ImageMagick's import.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
out=${2:-docs/screenshots}
tool=$build/app/vantrel-upgrade-tool
sim=$build/simulator/dfu-util_simulator.sh
[[ -x $tool && -x $sim ]] || { echo "build the tool first: $tool, $sim" >&2; exit 1; }
mkdir -p "$out"

work=$(mktemp -d)
xvfb_pid="" tool_pid=""
finish() {
    [[ -n $tool_pid ]] && kill -KILL "$tool_pid" 2>/dev/null || true
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap finish EXIT

# A display of its own, at the density the window is drawn 1:1 at.
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x1024x24 -dpi 96 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

export VANTREL_SIMULATOR_STATE_DIR=$work/state TMPDIR=$work/tmp HOME=$work/home XDG_RUNTIME_DIR=$work/run DBUS_SESSION_BUS_ADDRESS=unix:path=$work/no-session-bus
mkdir -p "$VANTREL_SIMULATOR_STATE_DIR" "$TMPDIR" "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
log=$work/stderr.log

wait_for() { # TEXT: waits until the tool has logged a line holding TEXT
    local waited=0
    until grep -qF -- "$1" "$log"; do
        kill -0 "$tool_pid" 2>/dev/null || { echo "the tool ended before: $1" >&2; cat "$log" >&2; exit 1; }
        sleep 0.05
        waited=$((waited + 1))
        ((waited < 1200)) || { echo "timed out waiting for: $1" >&2; exit 1; }
    done
}

window() { xdotool search --sync --onlyvisible --pid "$tool_pid" | head -n 1; }

shot() { # NAME: the tool's window as it is now
    import -window "$(window)" "$out/$1.png"
    echo "$out/$1.png"
}

click_install() {
    local id geometry x y w
    id=$(window)
    geometry=$(xdotool getwindowgeometry --shell "$id")
    x=$(sed -n 's/^X=//p' <<<"$geometry"); y=$(sed -n 's/^Y=//p' <<<"$geometry")
    w=$(sed -n 's/^WIDTH=//p' <<<"$geometry")
    xdotool mousemove --sync $((x + (207 + 125) * w / 665)) $((y + (417 + 20) * w / 665)) click 1
}

run() { # LANGUAGE CONFIG: starts the tool on a simulated device set up as CONFIG
    "$sim" --dfu-util-command setup_prepared_config "$2" >/dev/null
    # The language as a user's locale gives it; English from a locale with no language.
    if [[ $1 == en ]]; then
        env -u LANGUAGE LC_ALL=C.UTF-8 "$tool" -s >/dev/null 2>"$log" &
    else
        env -u LANGUAGE LC_ALL="$(locale_of "$1")" "$tool" -s >/dev/null 2>"$log" &
    fi
    tool_pid=$!
}

locale_of() {
    case $1 in de) echo de_DE.UTF-8 ;; fr) echo fr_FR.UTF-8 ;; es) echo es_ES.UTF-8 ;; esac
}

stop() {
    kill -TERM "$tool_pid" 2>/dev/null || true
    wait "$tool_pid" 2>/dev/null || true
    tool_pid=""
}

readonly B2="SM_B: entered B2" B6="SM_B: entered B6" B7="SM_B: entered B7" B8="SM_B: entered B8"
# Settles the window after the line it waited for: the presenter has shown the state.
settle() { sleep 0.5; }

for lang in ${LANGUAGES:-en de fr es}; do
    run "$lang" older-revision
    wait_for "$B2"; settle
    shot "$lang-1-offered"
    click_install
    wait_for "SM_A: /sig_FwDownloading"; sleep 1
    shot "$lang-2-writing"
    wait_for "SM_A: /sig_FwDownloaded"
    shot "$lang-3-restarting"
    wait_for "$B6"; settle
    shot "$lang-4-done"
    stop

    run "$lang" carried-revision
    wait_for "$B6"; settle
    shot "$lang-5-up-to-date"
    stop

    run "$lang" read-back-differs
    wait_for "$B2"; settle
    click_install
    wait_for "$B7"; settle
    shot "$lang-6-differs"
    stop

    run "$lang" other-product
    wait_for "$B8"; settle
    shot "$lang-7-other-product"
    stop
done
