#!/usr/bin/env bash
# The window heard through the screen reader Debian ships: Orca in a normal user's D-Bus
# session on a virtual display, its debug log the oracle of what is spoken.
#   orca_run.sh TOOL SIM_DIR OUT_DIR
# Run as root (CI), it runs the session as the unprivileged user vantrel-a11y, made when
# missing. Ends with 77 (skipped) where Orca, AT-SPI or the virtual display are missing.
set -euo pipefail
TOOL=$1 SIM_DIR=$2 OUT_DIR=$3
here=$(cd "$(dirname "$0")" && pwd)

skip() {
    echo "SKIP: $*"
    exit 77
}
for program in orca xvfb-run Xvfb xauth dbus-run-session xdotool; do
    command -v "$program" >/dev/null || skip "$program is not installed (scripts/install-deps.sh installs it)"
done
[[ -x /usr/libexec/at-spi-bus-launcher && -x /usr/libexec/at-spi2-registryd ]] \
    || skip "AT-SPI (at-spi2-core) is not installed"
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || skip "pyatspi (python3-pyatspi) is not installed"

RUN_DIR=$(mktemp -d)
cleanup() { rm -rf "$RUN_DIR"; }
trap cleanup EXIT
chmod 755 "$RUN_DIR"
# The programs the session runs, copied where its user can read them whatever the
# permissions of the build tree.
cp "$TOOL" "$RUN_DIR/vantrel-upgrade-tool"
cp -r "$SIM_DIR" "$RUN_DIR/simulator"
cp "$here/orca_session.sh" "$here/orca_flushing.py" "$RUN_DIR/"
chmod -R a+rX "$RUN_DIR"
# What the session writes: logs, the simulated device, the tool's folders.
mkdir "$RUN_DIR/work"

as_user=()
if ((EUID == 0)); then
    user=vantrel-a11y
    if ! id -u "$user" >/dev/null 2>&1; then
        useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user" \
            || skip "cannot create the unprivileged user $user"
    fi
    chown "$user:" "$RUN_DIR/work"
    as_user=(runuser -u "$user" --)
fi

status=0
"${as_user[@]}" env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$RUN_DIR/work/home" LANG=C.UTF-8 \
    RUN_DIR="$RUN_DIR" WORK="$RUN_DIR/work" A11Y_ONLY="${A11Y_ONLY:-}" A11Y_LANGUAGES="${A11Y_LANGUAGES:-}" \
    xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
    dbus-run-session -- bash "$RUN_DIR/orca_session.sh" || status=$?
# What Orca said and logged, kept for a look after the run.
cp "$RUN_DIR"/work/*.log "$OUT_DIR/" 2>/dev/null || true
exit "$status"
