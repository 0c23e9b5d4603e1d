#!/usr/bin/env bash
# The real executable in simulator mode, with a stand-in around the simulated dfu-util
# that misbehaves the way dfu-util and strangers' devices can:
#   stranger-unopenable  every run complains about another vendor's DFU device that it
#                        cannot open (LIBUSB_ERROR_ACCESS): never told as ours, with and
#                        without our device connected
#   listing-flood        two listings flood both pipes with 48 MiB each: the tool stays
#                        small, logs no huge line, and finds the device afterwards
#   read-back-bar        the read-back prints dfu-util's percentages over 3 s: the bar,
#                        sampled from the screen, never moves back
#   surroundings.sh TOOL SIM_DIR OUT_DIR CARRIED_DIR EMULATOR|none SCENARIO
set -euo pipefail
TOOL=$1 SIM_DIR=$2 OUT_DIR=$3 CARRIED_DIR=$4 EMULATOR=${5/#none/} SCENARIO=$6
source "$(dirname "$0")/reliability_lib.sh"
e2e_setup

readonly STRANGER="dfu-util: Cannot open DFU device 1209:70b1 found on devnum 7 (LIBUSB_ERROR_ACCESS)"
readonly PERMISSION_LOGGED="cannot be opened: no permission"
readonly FLOOD_BYTES=$((48 * 1024 * 1024))
readonly PEAK_LIMIT_KIB=$((160 * 1024))
readonly LONGEST_LOG_LINE=100000
# Each read-back percentage is shown this long: 100 of them take 3 s.
readonly READ_BACK_STEP_S=0.03
# Before its first percentage the read-back opens the device: the bar's clock runs meanwhile.
readonly READ_BACK_OPEN_S=0.4

# The stand-in: the simulator script of this run's folder, which the tool runs through
# VANTREL_SIMULATOR_DIR; it hands every command on to the real simulated dfu-util.
standin_dir="$RUN_DIR/standin"
mkdir -p "$standin_dir"
cat >"$standin_dir/dfu-util_simulator.sh" <<EOF
#!/usr/bin/env bash
# Stand-in ($SCENARIO) around the simulated dfu-util.
real="$SIM_DIR/dfu-util_simulator.sh"
command=\${2:-}
case "$SCENARIO:\$command" in
stranger-unopenable:list | stranger-unopenable:upload_OTP | stranger-unopenable:upload_FW)
    "\$real" "\$@"
    status=\$?
    echo "$STRANGER" >&2
    exit \$status
    ;;
listing-flood:list)
    floods=\$(cat "\$VANTREL_SIMULATOR_STATE_DIR/floods" 2>/dev/null || echo 0)
    if ((floods < 2)); then
        echo \$((floods + 1)) >"\$VANTREL_SIMULATOR_STATE_DIR/floods"
        yes "flooding standard output of a listing" | head -c $FLOOD_BYTES &
        yes "flooding standard error of a listing" | head -c $FLOOD_BYTES >&2
        wait
    fi
    ;;
read-back-bar:upload_FW)
    # Only the read-back of the whole image, not the 2048-byte info block.
    length=0
    previous=""
    for argument in "\$@"; do
        [[ "\$previous" == -s ]] && length=\${argument#*:}
        previous=\$argument
    done
    if [[ "\$length" =~ ^[0-9]+\$ ]] && ((length > 2048)); then
        # As dfu-util does, the first percentage comes once the device is open.
        sleep $READ_BACK_OPEN_S
        for ((percent = 0; percent < 100; percent++)); do
            printf 'Upload\t[%-25s] %3d%%\r' "\$(head -c \$((percent / 4)) /dev/zero | tr '\\0' =)" "\$percent"
            sleep $READ_BACK_STEP_S
        done
    fi
    ;;
esac
exec "\$real" "\$@"
EOF
chmod 755 "$standin_dir/dfu-util_simulator.sh"
export VANTREL_SIMULATOR_DIR=$standin_dir

# The tool's own figure from /proc (KiB).
tool_status_kib() { # FIELD
    sed -n "s/^$1:[[:space:]]*\([0-9]*\) kB/\1/p" "/proc/$TOOL_PID/status"
}

# The count of the bar's filled pixels on a row near its top, above its caption. The bar
# takes the install button's place (207, 417, 250 x 40 design pixels, scaled with the
# window) and fills with rgb(160, 240, 140).
bar_fill() {
    local id geometry x y w
    id=$(window_id)
    geometry=$(xdotool getwindowgeometry --shell "$id")
    x=$(sed -n 's/^X=//p' <<<"$geometry")
    y=$(sed -n 's/^Y=//p' <<<"$geometry")
    w=$(sed -n 's/^WIDTH=//p' <<<"$geometry")
    import -window root -crop "$((250 * w / 665))x1+$((x + 207 * w / 665))+$((y + 425 * w / 665))" -depth 8 txt:- 2>/dev/null \
        | grep -ci "#A0F08C" || true
}

case "$SCENARIO" in
stranger-unopenable)
    # Without our device: the window keeps its "no device" text, nothing about permission.
    sim_setup no-device
    start_tool -s
    wait_for_count "$(sim_log)" "list" 3
    expect_no_line "$LOG" "$PERMISSION_LOGGED"
    expect_no_line "$LOG" "70-vantrel-dfu.rules"
    # With it: offered as usual.
    sim_setup older-revision
    wait_for_line "$LOG" "$B2"
    wait_for_line "$LOG" "$ENABLED"
    expect_no_line "$LOG" "$PERMISSION_LOGGED"
    grep -qF "Not our device: $STRANGER" "$LOG" || fail "the other device's complaint is not in the debug log"
    ;;
listing-flood)
    sim_setup older-revision
    start_tool -s
    wait_for_line "$LOG" "$B2"
    floods_done() { [[ "$(cat "$VANTREL_SIMULATOR_STATE_DIR/floods" 2>/dev/null)" == 2 ]]; }
    wait_until "two flooding listings" floods_done
    # Listings after the second flood: the tool has taken all of it.
    listed=$(count "$(sim_log)" "list")
    wait_for_count "$(sim_log)" "list" $((listed + 2))
    grep -qF "the run counts as failed" "$LOG" || fail "the flooding listing was not counted as failed"
    longest=$(awk '{ if (length($0) > n) n = length($0) } END { print n + 0 }' "$LOG")
    echo "longest log line: $longest characters"
    ((longest <= LONGEST_LOG_LINE)) || fail "a log line of $longest characters"
    peak=$(tool_status_kib VmHWM)
    echo "peak resident memory of the tool: $peak KiB"
    if ldd "$TOOL" | grep -q libasan; then
        echo "built with AddressSanitizer: its quarantine makes the peak no figure of the tool's own"
    else
        ((peak < PEAK_LIMIT_KIB)) || fail "peak resident memory $peak KiB"
    fi
    ;;
read-back-bar)
    sim_setup carried-revision
    start_tool -s
    wait_for_line "$LOG" "$B4"
    samples=()
    while ! grep -qF -- "$B6" "$LOG"; do
        kill -0 "$TOOL_PID" 2>/dev/null || fail "tool ended during the read-back"
        samples+=("$(bar_fill)")
        ((${#samples[@]} < 2000)) || fail "no end of the read-back"
    done
    samples+=("$(bar_fill)")
    echo "bar fill, sampled: ${samples[*]}"
    for ((i = 1; i < ${#samples[@]}; i++)); do
        ((samples[i] >= samples[i - 1])) || fail "the bar moved back: ${samples[*]}"
    done
    ((${#samples[@]} >= 10)) || fail "too few samples of the bar: ${samples[*]}"
    ((samples[-1] > samples[0])) || fail "the bar did not move: ${samples[*]}"
    ;;
*) fail "unknown scenario $SCENARIO" ;;
esac

stop_tool
pass
