# On the emulated bus, the tool in real-device mode: plug to status, and idle cost while it
# waits for hotplug events. One tool runs under the emulator with the device unplugged.
#   plug_to_status: each run waits a random part of a second, plugs the device and times
#     from the end of "dfuse-emulator plug" (stamped by the probe; the state folder then
#     says attached, and the running emulator attaches the device within its 10 ms look
#     at it) until the flow enters B2 (the status line then shows the device).
#     "_less_reads" takes away the two device reads (from the start of the OTP read's
#     dfu-util run to the worker's "sig_DevConn"). Each run is paired with its floor, one
#     listing and the two reads run alone on a bus of its own (goal <= 1.10).
#   idle_cpu_hotplug: CPU time of the tool and of its dfu-util runs per minute with no
#     device, over IDLE_SECONDS after the device was last unplugged.
# Whether the tool watched hotplug events is printed with the figures: without them it
# polls at its fixed pauses, as on a machine without udev.
# Expects TOOL, EMULATOR, SIMULATOR_DATA, IDLE_SECONDS.
# shellcheck shell=bash

readonly DEVICE_READ_STARTED="uploaded_OTP.bin"
readonly DEVICE_READ="SM_A: /sig_DevConn"

# The floor of plug to "upgrade offered": one listing and the two reads, run alone on the
# served bus (BUS_ENV).
plug_floor_runs() { # DIR
    local output
    output=$(emulated_dfu_util list -d 0483 -l 2>/dev/null) || true
    [[ $output == *"Found DFU: [0483:df11]"* ]] || die "floor: no device"
    emulated_dfu_util upload_OTP -d 0483 -a 2 -s 0x1FFF7800:512 -U "$1/otp.bin" >/dev/null 2>&1 || die "floor: OTP read failed"
    emulated_dfu_util upload_FW -d 0483 -a 0 -s 0x08000000:2048 -U "$1/info.bin" >/dev/null 2>&1 || die "floor: info read failed"
}

# plug_floor_once: the floor on a device and bus of its own; sets FLOOR_NS.
plug_floor_once() {
    local dir start
    dir=$(run_dir)
    emulated_device "$dir/device" >/dev/null || die "the emulator cannot set up its device"
    serve_bus "$dir/device"
    start=$(now_ns)
    plug_floor_runs "$dir"
    FLOOR_NS=$(($(now_ns) - start))
    end_bus
}

measure_hotplug() {
    local why
    why=$(emulator_unavailable)
    if [[ -n $why ]]; then
        printf '%-30s %12s %12s %12s  %s\n' plug_to_status - - - "not measured: $why"
        return 0
    fi
    local dir i plugged b1 b2 read_start read_end tool ticks0 ticks1 t0 t1 watched
    local latencies=() less_reads=() idle=() plug_ns=() floor_ns=() floor_ms=() ratios=()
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
        plug_ns+=("$((b2 - plugged))")
        latencies+=("$(ms $((b2 - plugged)))")
        less_reads+=("$(ms $((b2 - plugged - (read_end - read_start))))")
        b1=$(record_count "$PROBED_LOG" err "$B1_ENTERED")
        "$EMULATOR" unplug "$dir/device"
        wait_record err "$B1_ENTERED" $((b1 + 1))
        plug_floor_once
        floor_ns+=("$FLOOR_NS")
        floor_ms+=("$(ms "$FLOOR_NS")")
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
    figure plug_to_status_floor "ms: one listing and the two reads run alone" %.1f "${floor_ms[@]}"
    mapfile -t ratios < <(pair_ratios plug_ns floor_ns)
    ratio_figure plug_to_status_ratio "x (tool / floor, per pair), $mode" 1.10 "${ratios[@]}"
    figure idle_cpu_hotplug "ms CPU per minute (tool + dfu-util runs), $mode" %.1f "${idle[@]}"
}
