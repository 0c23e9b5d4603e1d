#!/usr/bin/env bash
# Inside the D-Bus session of wayland_run.sh: weston, the tool on it, the press through AT-SPI.
set -euo pipefail
TOOL=$1 SIM_DIR=$2 OUT_DIR=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/e2e_lib.sh"
# This run has a session bus of its own (dbus-run-session), which AT-SPI needs: the
# setup's guard against an autolaunched bus does not apply to it.
session_bus=$DBUS_SESSION_BUS_ADDRESS
e2e_setup
export DBUS_SESSION_BUS_ADDRESS=$session_bus
WESTON_PID="" PRESS_PID=""
wayland_teardown() {
    [[ -n "$PRESS_PID" ]] && kill "$PRESS_PID" 2>/dev/null || true
    [[ -n "$WESTON_PID" ]] && kill "$WESTON_PID" 2>/dev/null || true
    e2e_teardown
}
trap wayland_teardown EXIT

# The window's design size, which it keeps at 96 dpi.
readonly WIDTH=665 HEIGHT=517

socket=vantrel-wayland-$$
weston --backend=headless-backend.so --use-pixman --width=1280 --height=1024 --socket="$socket" --idle-time=0 \
    --no-config >"$RUN_DIR/weston.log" 2>&1 &
WESTON_PID=$!
wait_for_socket() { [[ -S "$XDG_RUNTIME_DIR/$socket" ]]; }
TOOL_PID=$WESTON_PID wait_until "weston's socket" wait_for_socket

simulator_config older-revision
# Every Wayland message the tool sends and gets, on standard error with its log. The
# window is made accessible without a screen reader running, for the press below.
WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
    start_tool -s
wait_for_line "$LOG" "$B2"
wait_for_line "$LOG" "$ENABLED"
# What the compositor was told and answered: the app id the desktop entry is found by, a
# fixed size (least and most the same), and the surface shown on the output.
wait_for_line "$LOG" 'set_app_id("com.vantrel.UpgradeTool")'
grep -qE "xdg_toplevel@[0-9]+\.set_min_size\($WIDTH, $HEIGHT\)" "$LOG" || fail "no fixed least size ${WIDTH}x$HEIGHT"
grep -qE "xdg_toplevel@[0-9]+\.set_max_size\($WIDTH, $HEIGHT\)" "$LOG" || fail "no fixed most size ${WIDTH}x$HEIGHT"
wait_for_line "$LOG" "wl_surface@"
surface_entered() { grep -qE "wl_surface@[0-9]+\.enter\(wl_output@" "$LOG"; }
wait_until "the window's surface on the output" surface_entered

# The install button pressed through its accessible action, as assistive technology does.
/usr/bin/python3 "$here/press_install_button.py" "$TOOL_PID" >"$RUN_DIR/press.log" 2>&1 &
PRESS_PID=$!
wait_for_line "$LOG" "Install clicked"
wait_for_line "$LOG" "$B3"
wait_for_line "$LOG" "$B6"
grep -qF "SM_B: /sig_FwMatches" "$LOG" || fail "no match reported"
cp "$RUN_DIR/weston.log" "$OUT_DIR/wayland-weston.log" 2>/dev/null || true
stop_tool
echo "PASS: wayland"
