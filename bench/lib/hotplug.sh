# On the emulated bus, the tool in real-device mode: plug to status, and idle cost while it
# waits for hotplug events. One tool runs under the emulator with the device unplugged.
#   plug_to_status: each run waits a random part of a second, plugs the device and times
#     from the end of "dfuse-emulator plug" (stamped by the probe; the state folder then
#     says attached, and the running emulator attaches the device within its 10 ms look
#     at it) until the flow enters B2 (the status line then shows the device).
#     "_less_reads" takes away the two device reads (from the start of the OTP read's
#     dfu-util run to the worker's "sig_DevConn").
#   idle_cpu_hotplug: CPU time of the tool and of its dfu-util runs per minute with no
#     device, over IDLE_SECONDS after the device was last unplugged.
# Whether the tool watched hotplug events is printed with the figures: without them it
# polls at its fixed pauses, as on a machine without udev.
# Expects TOOL, EMULATOR, SIMULATOR_DATA, IDLE_SECONDS.
# shellcheck shell=bash

readonly DEVICE_READ_STARTED="uploaded_OTP.bin"
readonly DEVICE_READ="SM_A: /sig_DevConn"

measure_hotplug() {
    local why
    why=$(emulator_unavailable)
    if [[ -n $why ]]; then
        printf '%-30s %12s %12s %12s  %s\n' plug_to_status - - - "not measured: $why"
        return 0
    fi
    local dir i plugged b1 b2 read_start read_end tool ticks0 ticks1 t0 t1 watched
    local latencies=() less_reads=() idle=()
    dir=$(run_dir)
    mkdir -p "$dir/tmp"
    emulated_device "$dir/device" || die "the emulator cannot set up its device"
    "$EMULATOR" unplug "$dir/device"
    start_probed "$dir/tool.log" -- env TMPDIR="$dir/tmp" "$EMULATOR" run "$dir/device" -- "$TOOL"
    wait_record err "Starting sm_A"
    wait_record err "$B1_ENTERED"
    for ((i = 1; i <= RUNS; i++)); do
        progress "plug to status: run $i of $RUNS"
        random_pause
        "$PROBE" run "$dir/plug-$i.log" -- "$EMULATOR" plug "$dir/device" || die "the emulator cannot plug its device"
        plugged=$(awk '$2 == "exit" { print $1; exit }' "$dir/plug-$i.log")
        wait_record err "$B2_ENTERED" "$i"
        b2=$(record_time "$PROBED_LOG" err "$B2_ENTERED" "$i")
        read_start=$(record_time "$PROBED_LOG" err "$DEVICE_READ_STARTED" "$i")
        read_end=$(record_time "$PROBED_LOG" err "$DEVICE_READ" "$i")
        latencies+=("$(ms $((b2 - plugged)))")
        less_reads+=("$(ms $((b2 - plugged - (read_end - read_start))))")
        b1=$(record_count "$PROBED_LOG" err "$B1_ENTERED")
        "$EMULATOR" unplug "$dir/device"
        wait_record err "$B1_ENTERED" $((b1 + 1))
    done
    watched=$(record_count "$PROBED_LOG" err "$HOTPLUG_WATCHED")
    tool=$(child_pid "$(probed_child "$PROBED_LOG")")
    [[ -n $tool ]] || die "the tool under the emulator is not found"
    sleep "$IDLE_SETTLE_S"
    for ((i = 1; i <= RUNS; i++)); do
        progress "idle with hotplug: run $i of $RUNS (${IDLE_SECONDS} s each)"
        ticks0=$(cpu_ticks "$tool") || die "the tool ended (see $PROBED_LOG)"
        t0=$(now_ns)
        sleep "$IDLE_SECONDS"
        ticks1=$(cpu_ticks "$tool") || die "the tool ended (see $PROBED_LOG)"
        t1=$(now_ns)
        idle+=("$(per_minute $((ticks1 - ticks0)) $((t1 - t0)))")
    done
    stop_probed
    local mode="with hotplug events"
    ((watched > 0)) || mode="WITHOUT hotplug events (fixed pauses)"
    figure plug_to_status "ms: plug to B2, $mode" %.1f "${latencies[@]}"
    figure plug_to_status_less_reads "ms: the same without the two device reads" %.1f "${less_reads[@]}"
    figure idle_cpu_hotplug "ms CPU per minute (tool + dfu-util runs), $mode" %.1f "${idle[@]}"
}
