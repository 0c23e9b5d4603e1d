# Devices in parallel, on one emulated bus of bootloaders behind a hub (ports 1-3.1 …),
# each with the STM32F4 time model (the device spends its erase, programming and bus time
# in its status answers and read data, as a real one) and back PARALLEL_REATTACH_MS after
# it leaves DFU mode, as a real one re-enumerates. Each figure is in devices per minute,
# from the start of the work to every device read back equal:
#   parallel_floor_1 / parallel_floor_8: the floor, the dfu-util runs of one device's
#     upgrade chain by hand (-V once; then per device: listing, OTP and info reads, the
#     download, listings until it is back, the reads again and the read-back, every
#     device command naming it by -S SERIAL -p PATH), one chain per device, all chains at
#     once; for one device alone and for PARALLEL_DEVICES.
# The command line's "upgrade --all --jobs N" is to be measured the same way, by
# measure_devices_per_minute with its command (see there).
# Expects EMULATOR, DFU_UTIL, FIRMWARE, SIMULATOR_DATA and RUNS; uses serve_bus,
# end_bus and emulated_dfu_util (flow.sh).
# shellcheck shell=bash

readonly PARALLEL_DEVICES=8
# A device that left DFU mode is listed again this long after: reset, start-up and the
# host's enumeration of a full-speed device.
readonly PARALLEL_REATTACH_MS=1250
readonly PARALLEL_LISTINGS_LIMIT=1000
# umockdev names each program's uevent listener after its descriptor number, so libusb
# start-ups at the same moment on the emulated bus may collide: such a run ends at once
# with "unable to initialize libusb", before it reaches any device, and is run again
# (at most this many times); the figures' lines count these runs.
readonly PARALLEL_START_TRIES=5
readonly PARALLEL_RETRIES_FILE_NAME=libusb-start-retries

# parallel_bus DIR COUNT: a bus of COUNT bootloaders, each the carried product with an
# older revision, the time model on.
parallel_bus() {
    "$EMULATOR" setup "$1" --devices "$2" --reset --otp-file "$SIMULATOR_DATA/otp-carried-product.bin" \
        --flash-file "$SIMULATOR_DATA/firmware-older-revision.bin" --reattach-after-ms "$PARALLEL_REATTACH_MS" \
        --timing stm32f4 >/dev/null
}

# The serial and the port path of the bus's device on hub port K.
parallel_serial() { cat "$1/$2/serial"; }
parallel_path() { echo "1-3.$1"; }

# chain_dfu_util NAME DFU-UTIL-ARGS...: one dfu-util run of a chain on the served bus,
# run again when libusb could not start (see PARALLEL_START_TRIES); its output on stdout.
chain_dfu_util() {
    local try output status
    for ((try = 1; try <= PARALLEL_START_TRIES; try++)); do
        status=0
        output=$(emulated_dfu_util "$@" 2>&1) || status=$?
        [[ $status -ne 0 && $output == *"unable to initialize libusb"* ]] || break
        echo >>"$BUS_DIR/$PARALLEL_RETRIES_FILE_NAME"
    done
    printf '%s\n' "$output"
    return "$status"
}

# listed PATH SERIAL: a listing shows the device at PATH with SERIAL (a device that is
# leaving may still be on the bus for a moment, its serial no longer readable).
listed() {
    local line
    while IFS= read -r line; do
        [[ $line == *"path=\"$1\""*"serial=\"$2\""* ]] && return 0
    done < <(chain_dfu_util list -d 0483 -l)
    return 1
}

# device_chain PATH SERIAL DIR: one device's upgrade by hand, every run as the tool makes
# it; fails, saying why, when a run fails or the read-back differs.
device_chain() {
    local path=$1 serial=$2 dir=$3 size listings=0
    local -a device=(-S "$serial" -p "$path")
    size=$(stat -c %s "$FIRMWARE")
    listed "$path" "$serial" || { echo "no device at $path before the download" >&2; return 1; }
    device_chain_reads "$dir/before" "${device[@]}" || return 1
    chain_dfu_util download_FW -d 0483 "${device[@]}" -a 0 -s 0x08000000:leave -D "$FIRMWARE" \
        >"$dir/download.out" 2>&1 || { echo "the download to $path failed (see $dir/download.out)" >&2; return 1; }
    until listed "$path" "$serial"; do
        ((++listings < PARALLEL_LISTINGS_LIMIT)) || { echo "$path did not come back" >&2; return 1; }
    done
    device_chain_reads "$dir/after" "${device[@]}" || return 1
    chain_dfu_util upload_FW -d 0483 "${device[@]}" -a 0 -s "0x08000000:$size" -U "$dir/readback.bin" \
        >"$dir/readback.out" 2>&1 || { echo "the read-back of $path failed (see $dir/readback.out)" >&2; return 1; }
    cmp -s "$FIRMWARE" "$dir/readback.bin" || { echo "the read-back of $path differs" >&2; return 1; }
}

device_chain_reads() { # PREFIX DEVICE-OPTIONS...: the OTP and info reads
    local prefix=$1
    shift
    chain_dfu_util upload_OTP -d 0483 "$@" -a 2 -s 0x1FFF7800:512 -U "$prefix.otp" >"$prefix.otp.out" 2>&1 &&
        chain_dfu_util upload_FW -d 0483 "$@" -a 0 -s 0x08000000:2048 -U "$prefix.info" >"$prefix.info.out" 2>&1 ||
        { echo "the reads of $* failed (see $prefix.*.out)" >&2; return 1; }
}

# floor_chains BUS_DIR COUNT: the floor's work, -V once and then one chain per device,
# all at once; fails when any chain failed.
floor_chains() {
    local bus=$1 count=$2 port failed=0
    local -a pids=()
    chain_dfu_util version -V >/dev/null || { echo "dfu-util -V failed" >&2; return 1; }
    for ((port = 1; port <= count; port++)); do
        mkdir -p "$bus/chain-$port"
        device_chain "$(parallel_path "$port")" "$(parallel_serial "$bus" "$port")" "$bus/chain-$port" &
        pids+=($!)
    done
    for port in "${pids[@]}"; do
        wait "$port" || failed=1
    done
    return "$failed"
}

# measure_devices_per_minute COUNT COMMAND...: on a fresh bus of COUNT devices, served,
# runs COMMAND and times it from its start to its end; then every device's flash must
# hold the image. Sets RESULT to the devices per minute. COMMAND runs once the bus is
# served: BUS_DIR is the bus folder and BUS_ENV the environment that shows a program the
# devices, so a command that needs them is a function that expands BUS_ENV when it runs
# (floor_on_bus, cli_upgrade_all).
measure_devices_per_minute() {
    local count=$1 start end port image_size
    shift
    BUS_DIR=$(run_dir)/bus
    parallel_bus "$BUS_DIR" "$count" || die "the emulator cannot set up a bus of $count devices"
    serve_bus "$BUS_DIR"
    start=$(now_ns)
    "$@" || { end_bus; die "$* failed on $count devices (see $BUS_DIR)"; }
    end=$(now_ns)
    end_bus
    image_size=$(stat -c %s "$FIRMWARE")
    for ((port = 1; port <= count; port++)); do
        cmp -s -n "$image_size" "$FIRMWARE" "$BUS_DIR/$port/flash.bin" ||
            die "device $(parallel_path "$port") does not hold the image after $*"
    done
    RESULT=$(awk -v n="$count" -v ns=$((end - start)) 'BEGIN { printf "%.1f", n * 60e9 / ns }')
    RETRIES=$(grep -c . "$BUS_DIR/$PARALLEL_RETRIES_FILE_NAME" 2>/dev/null || true)
}

floor_on_bus() { floor_chains "$BUS_DIR" "$1"; } # COUNT

# The place for the command line's own figures, measured as the floor: once it upgrades
# every listed device with --all and --jobs N, measure_parallel adds
#   measure_devices_per_minute 8 cli_upgrade_all 1   (and with --jobs 8)
# beside the floor, alternating with it run by run.
cli_upgrade_all() { # JOBS
    mkdir -p "$BUS_DIR.tmp"
    env "${BUS_ENV[@]}" TMPDIR="$BUS_DIR.tmp" "$CLI" upgrade --all --jobs "$1" >"$BUS_DIR.cli.out" 2>&1
}

measure_parallel() {
    local why i one=() many=() retries=0
    why=$(emulator_unavailable)
    if [[ -n $why ]]; then
        printf '%-30s %12s %12s %12s  %s\n' parallel_floor - - - "not measured: $why"
        return 0
    fi
    for ((i = 1; i <= RUNS; i++)); do
        progress "parallel floor: run $i of $RUNS"
        measure_devices_per_minute 1 floor_on_bus 1
        one+=("$RESULT")
        retries=$((retries + ${RETRIES:-0}))
        measure_devices_per_minute "$PARALLEL_DEVICES" floor_on_bus "$PARALLEL_DEVICES"
        many+=("$RESULT")
        retries=$((retries + ${RETRIES:-0}))
    done
    figure parallel_floor_1 "devices/min: one device's dfu-util runs by hand" %.1f "${one[@]}"
    figure "parallel_floor_$PARALLEL_DEVICES" "devices/min: $PARALLEL_DEVICES chains by hand at once" %.1f "${many[@]}"
    printf '%-30s %s\n' parallel_floor_start_retries "$retries dfu-util runs started again (libusb could not start)"
}
