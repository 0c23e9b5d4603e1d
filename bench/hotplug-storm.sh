#!/usr/bin/env bash
# How often the tool in real-device mode runs dfu-util when hotplug events misbehave or
# do not help: counts the dfu-util runs of one tool, by name, from a counting wrapper put
# in place of its extracted dfu-util once start-up is over.
#   bench/hotplug-storm.sh storm|fixed|busy [BUILD_DIR]
#     storm  on the emulated bus, no device: listings during a 10 s storm of add events
#            every 5 ms from a USB hub, and in the 5 s after it
#     fixed  outside the emulated bus, no device, no udev daemon (a container): listings
#            in 10 s at the fixed pauses
#     busy   on the emulated bus, the device held by another program: when the tool
#            tries to read it again, and how long after the program lets go it is offered
# Needs xvfb-run (started by itself when there is no display) and, but for "fixed", the
# emulated bus (umockdev). Prints what it counts; judges nothing.
set -euo pipefail

MODE=${1:?"usage: bench/hotplug-storm.sh storm|fixed|busy [BUILD_DIR]"}
BUILD_DIR=$(realpath "${2:-$(dirname "$0")/../build}")
TOOL=$BUILD_DIR/app/vantrel-upgrade-tool
EMULATOR=$BUILD_DIR/tests/emulator/dfuse-emulator
HOLD=$BUILD_DIR/tests/emulator/hold-interface
readonly STORM="add:5:10000" STORM_S=10 AFTER_STORM_S=5 FIXED_S=10 BUSY_S=30 WAIT_LIMIT_S=60

if [[ -z ${DISPLAY:-} ]]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
# A session bus, as on a desktop: otherwise the tool starts dbus-launch, whose bus daemon
# the emulator's harness would wait for when the tool ends.
if [[ -z ${DBUS_SESSION_BUS_ADDRESS:-} ]] && command -v dbus-run-session >/dev/null; then
    exec dbus-run-session -- "$0" "$@"
fi

RUN=$(mktemp -d)
export TMPDIR=$RUN/tmp
mkdir -p "$TMPDIR"
TOOL_PID=""
cleanup() {
    [[ -n $TOOL_PID ]] && kill -TERM "$TOOL_PID" 2>/dev/null && wait "$TOOL_PID" 2>/dev/null
    rm -rf "$RUN"
}
trap cleanup EXIT

wait_for() { # TEXT: waits until the tool's log holds it
    local deadline=$((SECONDS + WAIT_LIMIT_S))
    until grep -qF -- "$1" "$RUN/log"; do
        ((SECONDS < deadline)) || { echo "hotplug-storm: no \"$1\" in the tool's log" >&2; exit 1; }
        sleep 0.05
    done
}

now() { date +%s.%N; }

# Every dfu-util run of the tool from now on is written to $RUN/calls with its time.
count_dfu_util_runs() {
    local workdir
    workdir=$(ls -d "$TMPDIR"/upgrade_* | head -n 1)
    mv "$workdir/dfu-util" "$workdir/dfu-util.counted"
    cat >"$workdir/dfu-util" <<EOF
#!/bin/sh
echo "\$(date +%s.%N) \$*" >>"$RUN/calls"
exec "$workdir/dfu-util.counted" "\$@"
EOF
    chmod 755 "$workdir/dfu-util"
}

listings_between() { # FROM TO
    awk -v a="$1" -v b="$2" '$1 >= a && $1 < b && / -l( |$)/ { n++ } END { print n + 0 }' "$RUN/calls" 2>/dev/null || echo 0
}

case $MODE in
storm)
    "$EMULATOR" setup "$RUN/device" --reset --attached no >/dev/null
    "$EMULATOR" run "$RUN/device" -- "$TOOL" >"$RUN/out" 2>"$RUN/log" &
    TOOL_PID=$!
    wait_for "Starting sm_A"
    grep -o "Hotplug: [^\"]*" "$RUN/log" | head -n 1
    count_dfu_util_runs
    # Past the first listings, into the wait for a plug.
    sleep 3
    start=$(now)
    "$EMULATOR" setup "$RUN/device" --event-storm "$STORM"
    sleep $((STORM_S + AFTER_STORM_S))
    end=$(awk -v s="$start" -v d="$STORM_S" 'BEGIN { printf "%.9f", s + d }')
    echo "listings during the ${STORM_S} s storm: $(listings_between "$start" "$end")"
    echo "listings in the ${AFTER_STORM_S} s after it: $(listings_between "$end" "$(now)")"
    "$EMULATOR" log "$RUN/device" | grep "event storm"
    ;;
fixed)
    "$TOOL" >"$RUN/out" 2>"$RUN/log" &
    TOOL_PID=$!
    wait_for "Starting sm_A"
    grep -o "Hotplug: [^\"]*" "$RUN/log" | head -n 1
    count_dfu_util_runs
    start=$(now)
    sleep "$FIXED_S"
    echo "listings in ${FIXED_S} s: $(listings_between "$start" "$(now)")"
    ;;
busy)
    "$EMULATOR" setup "$RUN/device" --reset --otp-product HALK --flash-product HALK --flash-revision 3.1.0 >/dev/null
    cat >"$RUN/held.sh" <<EOF
#!/bin/sh
node=\$(cd "\$UMOCKDEV_DIR" && ls dev/bus/usb/*/* | head -n 1)
"$HOLD" "/\$node" "$RUN/release" &
sleep 1
exec "$TOOL"
EOF
    chmod 755 "$RUN/held.sh"
    "$EMULATOR" run "$RUN/device" -- "$RUN/held.sh" >"$RUN/out" 2>"$RUN/log" &
    TOOL_PID=$!
    wait_for "Starting sm_A"
    grep -o "Hotplug: [^\"]*" "$RUN/log" | head -n 1
    wait_for "LIBUSB_ERROR_BUSY"
    count_dfu_util_runs
    start=$(now)
    sleep "$BUSY_S"
    printf 'reads of the held device, s after it was first found held:'
    awk -v s="$start" '/ -a 2 / { printf " %.2f", $1 - s } END { print "" }' "$RUN/calls" 2>/dev/null || echo
    released=$(now)
    touch "$RUN/release"
    wait_for "entered B2"
    awk -v a="$released" -v b="$(now)" 'BEGIN { printf "from the release to the offer: %.2f s\n", b - a }'
    ;;
*)
    echo "hotplug-storm: no mode $MODE (storm, fixed or busy)" >&2
    exit 2
    ;;
esac
