#!/usr/bin/env bash
# Builds the Debian package from a build tree, checks its files and metadata with the
# distribution's validators, and starts the program unpacked from it with the simulated
# device until the carried firmware is announced; it must then end cleanly on SIGTERM and
# leave no working directory behind. The command line unpacked with it refuses to work
# beside the running window, and lists the simulated device without a display once the
# window has gone.
#   check_package.sh BUILD_DIR VERSION EXPECTED_FILES
set -euo pipefail

readonly build_dir=$1 version=$2 expected_files=$3
readonly package_name=vantrel-upgrade-tool
readonly app_id=com.vantrel.UpgradeTool
# Upper bounds that only stop a hung run.
readonly WAIT_FOR_LINE_S=60
readonly WAIT_FOR_EXIT_S=30

work=$(mktemp -d)
tool_pid=""
cleanup() {
    if [[ -n $tool_pid ]] && kill -0 "$tool_pid" 2>/dev/null; then kill -KILL "$tool_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    for f in "$work"/stderr.log "$work"/stdout.log; do
        [[ -f $f ]] && { echo "---- $(basename "$f") ----" >&2; cat "$f" >&2; }
    done
    exit 1
}

echo "== cpack -G DEB"
(cd "$build_dir" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb=$work/out/${package_name}_${version}_$(dpkg --print-architecture).deb
[[ -f $deb ]] || fail "no $(basename "$deb") in: $(ls "$work/out")"

echo "== metadata"
field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == "$package_name" ]] || fail "Package is $(field Package)"
[[ $(field Version) == "$version" ]] || fail "Version is $(field Version)"
[[ -n $(field Section) && -n $(field Priority) ]] || fail "Section or Priority missing"
# Dependencies worked out from the libraries the program links.
grep -q 'libqt5widgets5' <<<"$(field Depends)" || fail "Depends lacks the Qt libraries: $(field Depends)"
# Native on Wayland desktops, where the plugin is there.
grep -qw 'qtwayland5' <<<"$(field Recommends)" || fail "Recommends lacks qtwayland5: $(field Recommends)"
dpkg-deb -e "$deb" "$work/control"
[[ -x $work/control/postinst ]] || fail "no executable postinst"

echo "== file list"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }' | sort >"$work/files.txt"
diff -u <(grep -v '^#' "$expected_files" | sort) "$work/files.txt" || fail "the package's files differ from $expected_files"

echo "== unpack"
root=$work/root
dpkg-deb -x "$deb" "$root"
desktop-file-validate "$root/usr/share/applications/$app_id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$root/usr/share/metainfo/$app_id.metainfo.xml" || fail "appstreamcli validate"

echo "== lintian"
# Errors fail; warnings are shown (the README lists those kept and why).
lintian --fail-on error --tag-display-limit 0 "$deb" || fail "lintian reports errors"

echo "== installed program"
tool=$root/usr/bin/$package_name
[[ $(QT_QPA_PLATFORM=offscreen "$tool" --version) == "$package_name $version" ]] || fail "--version"

export TMPDIR=$work/tmp VANTREL_SIMULATOR_STATE_DIR=$work/state XDG_RUNTIME_DIR=$work/runtime DBUS_SESSION_BUS_ADDRESS=unix:path=$work/no-session-bus
unset VANTREL_SIMULATOR_DIR
mkdir -p "$TMPDIR" "$VANTREL_SIMULATOR_STATE_DIR"
mkdir -m 700 "$XDG_RUNTIME_DIR"
"$tool" -s >"$work/stdout.log" 2>"$work/stderr.log" &
tool_pid=$!
# wait_for_line PATTERN: waits until the program's log holds a line matching it.
wait_for_line() {
    local waited=0
    until grep -q -- "$1" "$work/stderr.log"; do
        kill -0 "$tool_pid" 2>/dev/null || fail "the program ended before a line matching: $1"
        sleep 0.2
        waited=$((waited + 1))
        ((waited < WAIT_FOR_LINE_S * 5)) || fail "timed out waiting for a line matching: $1"
    done
}
wait_for_line '^Desired (embedded)'
# SIGTERM is handled in order once start-up has wired the signals; the worker starting
# marks the end of start-up.
wait_for_line '^Starting sm_A'
# The simulated dfu-util that ran is the one unpacked with the program.
grep -qF "\"$root/usr/share/$package_name/simulator/dfu-util_simulator.sh\"" "$work/stderr.log" \
    || fail "the installed simulator was not used"
! grep -q 'Failed to start' "$work/stderr.log" || fail "a simulated dfu-util run could not start"

echo "== installed command line"
cli=$root/usr/bin/vantrel-upgrade-cli
[[ $(env -u DISPLAY -u WAYLAND_DISPLAY "$cli" --version) == "vantrel-upgrade-cli $version" ]] || fail "cli --version"
bash -n "$root/usr/share/bash-completion/completions/vantrel-upgrade-cli" || fail "bash completion"
# One tool per user: while the window runs, the command line does nothing and says so.
status=0
env -u DISPLAY -u WAYLAND_DISPLAY "$cli" -s list --json >"$work/cli-second.out" 2>"$work/cli-second.log" || status=$?
((status == 7)) || fail "the command line beside the window ended with status $status: $(cat "$work/cli-second.log")"
grep -qF "already running (process $tool_pid" "$work/cli-second.log" || fail "the command line did not name the window"

kill -TERM "$tool_pid"
waited=0
while kill -0 "$tool_pid" 2>/dev/null; do
    sleep 0.2
    waited=$((waited + 1))
    ((waited < WAIT_FOR_EXIT_S * 5)) || fail "the program did not end after SIGTERM"
done
status=0
wait "$tool_pid" || status=$?
tool_pid=""
((status == 0)) || fail "the program exited with status $status"
if compgen -G "$TMPDIR/upgrade_*" >/dev/null; then fail "working directory left behind"; fi

# The window gone, the command line lists the simulated device without a display.
listed=$(env -u DISPLAY -u WAYLAND_DISPLAY "$cli" -s list --json 2>"$work/cli-stderr.log") \
    || fail "cli -s list failed: $(cat "$work/cli-stderr.log")"
grep -q '"verdict":' <<<"$listed" || fail "cli -s list printed no device: $listed"
if compgen -G "$TMPDIR/upgrade_*" >/dev/null; then fail "the command line left its working directory behind"; fi
echo "package $(basename "$deb") passed"
