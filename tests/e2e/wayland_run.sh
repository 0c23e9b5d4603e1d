#!/usr/bin/env bash
# One upgrade with the window on Wayland: a headless weston (pixman renderer) as the
# compositor and Qt's Wayland plugin. The window is seen on the wire (libwayland's
# WAYLAND_DEBUG): its app id, its fixed size, its surface entering the compositor's output.
# It is driven through AT-SPI (the install button's press action) in a D-Bus session of
# its own, and the upgrade must reach Done through the simulator.
#   wayland_run.sh TOOL SIM_DIR OUT_DIR
# Ends with 77 (skipped) where weston, Qt's Wayland plugin or AT-SPI are missing.
set -euo pipefail
TOOL=$1 SIM_DIR=$2 OUT_DIR=$3
here=$(cd "$(dirname "$0")" && pwd)

skip() {
    echo "SKIP: $*"
    exit 77
}
command -v weston >/dev/null || skip "weston is not installed (scripts/install-deps.sh installs it)"
[[ -e /usr/lib/x86_64-linux-gnu/libweston-10/headless-backend.so ]] || skip "weston's headless backend is missing"
compgen -G "/usr/lib/x86_64-linux-gnu/qt5/plugins/platforms/libqwayland-*.so" >/dev/null \
    || skip "Qt's Wayland plugin (qtwayland5) is not installed"
command -v dbus-run-session >/dev/null || skip "dbus-run-session is not installed"
[[ -x /usr/libexec/at-spi-bus-launcher ]] || skip "AT-SPI (at-spi2-core) is not installed"
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || skip "pyatspi (python3-pyatspi) is not installed"

exec dbus-run-session -- bash "$here/wayland_session.sh" "$TOOL" "$SIM_DIR" "$OUT_DIR"
