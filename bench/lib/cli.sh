# Figures of the command line, on the emulated bootloader's bus (served, so that the
# command line runs as its own process with the bus in its environment):
#   cli_first_listing: from the process start to the end of its first listing
#     ("vantrel-upgrade-cli list" with the device unplugged: the line that says so comes
#     right after the listing), against its floor, the test run (-V) and one listing run
#     alone (cli_test_run, cli_one_listing), goal <= 1.10;
#   cli_upgrade_emulated: "vantrel-upgrade-cli upgrade" from its start to its exit, against
#     its floor, the same dfu-util runs alone one after the other (-V; listing, OTP and
#     info reads; the download; listings until the device is back; OTP and info reads; the
#     read-back), goal <= 1.05;
#   cli_watch_*: one "watch" run over WATCH_DEVICES devices plugged one after another:
#     per device from its plug to its JSON line, each against a floor run of one device's
#     runs made right after it on a bus of its own (goal <= 1.05), and the process's
#     descriptors, threads and memory after the first and the last device (goal: flat,
#     at most 1 MiB more after the last).
# Expects CLI, DFU_UTIL, EMULATOR, FIRMWARE, SIMULATOR_DATA, REATTACH_MS, RUNS and WATCH_DEVICES.
# shellcheck shell=bash

readonly CLI_NO_DEVICE="No DFU device is connected."
# Figures are the least of a few samples: a dfu-util run in flight adds its pipes for a moment.
readonly RESOURCE_SAMPLES=5
# How much more resident memory after the last device of a watch still counts as flat.
readonly WATCH_RSS_FLAT_KIB=1024

# The emulated bus (serve_bus, end_bus, emulated_dfu_util) is flow.sh's.

# probed_exit_ns LOG: from the program's start to its exit.
probed_exit_ns() {
    local start end
    start=$(awk '$2 == "start" { print $1; exit }' "$1")
    end=$(awk '$2 == "exit" { print $1; exit }' "$1")
    [[ -n $start && -n $end ]] || die "no start or exit in $1"
    echo $((end - start))
}

cli_first_listing_once() { # LOG STATE_DIR: sets RESULT
    local dir start told
    dir=$(run_dir)
    mkdir -p "$dir/tmp"
    "$PROBE" run "$1" -- env "${BUS_ENV[@]}" TMPDIR="$dir/tmp" "$CLI" list >/dev/null 2>&1 || true
    start=$(awk '$2 == "start" { print $1; exit }' "$1")
    told=$(record_time "$1" err "$CLI_NO_DEVICE")
    [[ -n $start && -n $told ]] || die "the command line did not say that no device is connected (see $1)"
    RESULT=$((told - start))
}

alone_on_bus_once() { # ARGS...: one dfu-util run on the served bus; sets RESULT
    local start
    start=$(now_ns)
    emulated_dfu_util alone "$@" >/dev/null 2>&1 || true
    RESULT=$(($(now_ns) - start))
}

measure_cli_first_listing() {
    local dir i tool_ns=() floor_ns=() tool_ms=() floor_ms=() test_ms=() one_ms=() ratios=() test_ns
    dir=$(run_dir)
    emulated_device "$dir/device" >/dev/null || die "the emulator cannot set up its device"
    "$EMULATOR" unplug "$dir/device" || die "the emulator cannot unplug its device"
    serve_bus "$dir/device"
    for ((i = 1; i <= RUNS; i++)); do
        progress "cli first listing: run $i of $RUNS"
        cli_first_listing_once "$dir/cli-$i.log"
        tool_ns+=("$RESULT")
        tool_ms+=("$(ms "$RESULT")")
        alone_on_bus_once -V
        test_ns=$RESULT
        test_ms+=("$(ms "$RESULT")")
        alone_on_bus_once -d 0483 -l
        one_ms+=("$(ms "$RESULT")")
        floor_ns+=("$((test_ns + RESULT))")
        floor_ms+=("$(ms "${floor_ns[-1]}")")
    done
    end_bus
    figure cli_first_listing ms %.1f "${tool_ms[@]}"
    figure cli_test_run "ms: dfu-util -V run alone" %.1f "${test_ms[@]}"
    figure cli_one_listing "ms: one dfu-util listing run alone" %.1f "${one_ms[@]}"
    figure cli_first_listing_floor "ms: the test run and one listing alone" %.1f "${floor_ms[@]}"
    mapfile -t ratios < <(pair_ratios tool_ns floor_ns)
    ratio_figure cli_first_listing_ratio "x (command line / floor, per pair)" 1.10 "${ratios[@]}"
}

# cli_floor_runs DIR [with-version]: the dfu-util runs of one device's upgrade by the
# command line, one after the other (with its start-up's -V first); sets FLOOR_NS.
cli_floor_runs() {
    local dir=$1 start output size listings=0
    size=$(stat -c %s "$FIRMWARE")
    start=$(now_ns)
    if [[ ${2:-} == with-version ]]; then
        emulated_dfu_util version -V >/dev/null 2>&1 || die "floor: dfu-util -V failed"
    fi
    output=$(emulated_dfu_util list -d 0483 -l 2>/dev/null) || true
    [[ $output == *"Found DFU: [0483:df11]"* ]] || die "floor: no device before the download"
    cli_floor_identity "$dir/before"
    emulated_dfu_util download_FW -d 0483 -a 0 -s 0x08000000:leave -D "$FIRMWARE" >/dev/null 2>&1 || die "floor: the download failed"
    until [[ $(emulated_dfu_util list -d 0483 -l 2>/dev/null) == *"Found DFU: [0483:df11]"* ]]; do
        listings=$((listings + 1))
        ((listings < LISTINGS_LIMIT)) || die "floor: the device did not come back"
    done
    cli_floor_identity "$dir/after"
    emulated_dfu_util upload_FW -d 0483 -a 0 -s "0x08000000:$size" -U "$dir/readback.bin" >/dev/null 2>&1 ||
        die "floor: read-back failed"
    FLOOR_NS=$(($(now_ns) - start))
    cmp -s "$FIRMWARE" "$dir/readback.bin" || die "floor: the read-back differs from the image"
}

cli_floor_identity() { # PREFIX: the OTP and info reads
    emulated_dfu_util upload_OTP -d 0483 -a 2 -s 0x1FFF7800:512 -U "$1.otp" >/dev/null 2>&1 || die "floor: OTP read failed"
    emulated_dfu_util upload_FW -d 0483 -a 0 -s 0x08000000:2048 -U "$1.info" >/dev/null 2>&1 || die "floor: info read failed"
}

measure_cli_upgrade() {
    local dir i tool_ns=() floor_ns=() tool_ms=() floor_ms=() ratios=()
    for ((i = 1; i <= RUNS; i++)); do
        progress "cli upgrade on the emulated bootloader: run $i of $RUNS"
        dir=$(run_dir)
        mkdir -p "$dir/tmp"
        emulated_device "$dir/device" >/dev/null || die "the emulator cannot set up its device"
        serve_bus "$dir/device"
        "$PROBE" run "$dir/cli.log" -- env "${BUS_ENV[@]}" TMPDIR="$dir/tmp" "$CLI" upgrade >/dev/null 2>&1 ||
            die "the command line's upgrade failed (see $dir/cli.log)"
        end_bus
        RESULT=$(probed_exit_ns "$dir/cli.log")
        tool_ns+=("$RESULT")
        tool_ms+=("$(ms "$RESULT")")

        emulated_device "$dir/floor" >/dev/null || die "the emulator cannot set up its device"
        serve_bus "$dir/floor"
        cli_floor_runs "$dir" with-version
        end_bus
        floor_ns+=("$FLOOR_NS")
        floor_ms+=("$(ms "$FLOOR_NS")")
    done
    figure cli_upgrade_emulated_tool ms %.1f "${tool_ms[@]}"
    figure cli_upgrade_emulated_floor "ms: the same dfu-util runs alone" %.1f "${floor_ms[@]}"
    mapfile -t ratios < <(pair_ratios tool_ns floor_ns)
    ratio_figure cli_upgrade_emulated_ratio "x (command line / floor, per pair)" 1.05 "${ratios[@]}"
}

# least_resources PID: "fds threads rss_kib", the least of a few samples.
least_resources() {
    local i fds threads rss best_fds="" best_threads="" best_rss=""
    for ((i = 0; i < RESOURCE_SAMPLES; i++)); do
        fds=$(find "/proc/$1/fd" -mindepth 1 -maxdepth 1 2>/dev/null | wc -l)
        threads=$(awk '/^Threads:/ { print $2 }' "/proc/$1/status")
        rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$1/status")
        [[ -z $best_fds || $fds -lt $best_fds ]] && best_fds=$fds
        [[ -z $best_threads || $threads -lt $best_threads ]] && best_threads=$threads
        [[ -z $best_rss || $rss -lt $best_rss ]] && best_rss=$rss
        sleep 0.2
    done
    echo "$best_fds $best_threads $best_rss"
}

# The serial of the series' device number N.
series_serial() { printf '3276365%05X' "$1"; }

# The next device of the series: unplugged, then one with old firmware and serial N
# plugged in; sets PLUGGED_NS.
plug_series_device() { # STATE_DIR N
    local detached
    detached=$("$EMULATOR" log "$1" | grep -c '^detach' || true)
    "$EMULATOR" unplug "$1" || die "the emulator cannot unplug its device"
    until (($("$EMULATOR" log "$1" | grep -c '^detach' || true) > detached)); do sleep "$WAIT_POLL_S"; done
    "$EMULATOR" setup "$1" --serial "$(series_serial "$2")" --otp-file "$SIMULATOR_DATA/otp-carried-product.bin" \
        --flash-file "$SIMULATOR_DATA/firmware-older-revision.bin" --attached yes >/dev/null ||
        die "the emulator cannot plug device $2"
    PLUGGED_NS=$(now_ns)
}

# watch_floor_once DIR: one device's dfu-util runs alone, on a bus of its own; sets FLOOR_NS.
watch_floor_once() {
    emulated_device "$1/device" >/dev/null || die "the emulator cannot set up its device"
    serve_bus "$1/device"
    cli_floor_runs "$1"
    end_bus
}

measure_cli_watch() {
    local dir state n pid line stamp first last started fds threads rss rss_first
    local per_device=() per_device_ns=() floors=() floors_ns=() ratios=() watch_bus
    dir=$(run_dir)
    state=$dir/device
    mkdir -p "$dir/tmp"
    emulated_device "$state" >/dev/null || die "the emulator cannot set up its device"
    "$EMULATOR" setup "$state" --serial "$(series_serial 1)" >/dev/null
    serve_bus "$state"
    # The floors below serve buses of their own while the watch's stays up.
    watch_bus=("${BUS_ENV[@]}")
    local watch_hold_fd=$BUS_HOLD_FD watch_bus_pid=$BUS_PID
    start_probed "$dir/watch.log" -- env "${watch_bus[@]}" TMPDIR="$dir/tmp" "$CLI" watch --json
    pid=$(probed_child "$PROBED_LOG")
    started=$(awk '$2 == "start" { print $1; exit }' "$PROBED_LOG")
    for ((n = 1; n <= WATCH_DEVICES; n++)); do
        progress "cli watch: device $n of $WATCH_DEVICES"
        wait_record out '"result":' "$n"
        line=$(awk -v n="$n" '$2 == "out" && index($0, "\"result\":") { if (++c == n) { print; exit } }' "$PROBED_LOG")
        [[ $line == *'"result":"upgraded"'* ]] || die "device $n was not upgraded: $line"
        stamp=${line%% *}
        if ((n == 1)); then
            first=$(least_resources "$pid")
            printf '%-30s %12s %12s %12s  %s\n' cli_watch_first_device "$(ms $((stamp - started)))" - - \
                "ms: from the start, the device plugged in already"
        else
            per_device_ns+=("$((stamp - PLUGGED_NS))")
            per_device+=("$(ms "${per_device_ns[-1]}")")
            # Its pair: the same runs alone, while the watch waits for the next device.
            watch_floor_once "$(run_dir)"
            floors_ns+=("$FLOOR_NS")
            floors+=("$(ms "$FLOOR_NS")")
        fi
        ((n < WATCH_DEVICES)) || break
        plug_series_device "$state" $((n + 1))
    done
    last=$(least_resources "$pid")
    stop_probed
    BUS_HOLD_FD=$watch_hold_fd BUS_PID=$watch_bus_pid
    end_bus
    figure cli_watch_per_device "ms: plug to its JSON line, devices 2 to $WATCH_DEVICES" %.1f "${per_device[@]}"
    figure cli_watch_floor "ms: one device's dfu-util runs alone, one after each" %.1f "${floors[@]}"
    mapfile -t ratios < <(pair_ratios per_device_ns floors_ns)
    ratio_figure cli_watch_ratio "x (plug to JSON line / floor, per device)" 1.05 "${ratios[@]}"
    read -r fds threads rss <<<"$first"
    rss_first=$rss
    printf '%-30s %s\n' cli_watch_after_first "fds $fds, threads $threads, RSS $rss KiB"
    read -r fds threads rss <<<"$last"
    printf '%-30s %s\n' cli_watch_after_last "fds $fds, threads $threads, RSS $rss KiB (after device $WATCH_DEVICES)"
    if ((rss - rss_first <= WATCH_RSS_FLAT_KIB)); then
        printf '%-30s %s\n' cli_watch_rss_goal "flat (at most $WATCH_RSS_FLAT_KIB KiB more after the last device): met ($((rss - rss_first)) KiB)"
    else
        printf '%-30s %s\n' cli_watch_rss_goal "flat (at most $WATCH_RSS_FLAT_KIB KiB more after the last device): not met ($((rss - rss_first)) KiB)"
    fi
}

measure_cli() {
    local why
    why=$(emulator_unavailable)
    if [[ -n $why ]]; then
        printf '%-30s %12s %12s %12s  %s\n' cli - - - "not measured: $why"
        return 0
    fi
    measure_cli_first_listing
    measure_cli_upgrade
    measure_cli_watch
}
