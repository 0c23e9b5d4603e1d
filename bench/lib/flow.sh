# Figure 3, the whole flow: from the click on the install button ("Install clicked") to
# the match of the read-back ("SM_B: /sig_FwMatches"), against its floor: the same
# dfu-util runs executed directly one after the other (the listing that makes sure the
# offered device is still the one connected; download; listings until the device is
# listed again; OTP read; info read; read-back) plus the pauses the polling
# loop still takes on this road: one rescan pause before each listing after the
# download, where no hotplug event starts it. A command wakes the worker, so neither the
# click's nor the read-back's command waits for a poll pause; what the click still costs
# is printed as "click_to_download": from the click to the start of the download's
# dfu-util run (the worker's pre-download listing included). Tool runs and floor runs
# alternate.
#   simulated device: the simulator with --fast-progress; it stays unlisted for two
#     listings after the download, so the tool needs three listings, three rescan pauses.
#   emulated bootloader: the real dfu-util on the umockdev bus, the tool in real-device
#     mode; the device is away for REATTACH_MS after leaving DFU mode. Where the tool
#     watches hotplug events (its log says so), events start its listings and the floor
#     is the runs alone, the listings while the device is away included. Without them the
#     tool needs one rescan pause, plus one for every full rescan pause the device stays
#     away; those pauses stand in for the floor's listings that found nothing, so only
#     the listing that found the device again counts among the floor's runs.
# Expects TOOL, SIMULATOR, FAST_SIMULATOR_DIR, FIRMWARE, SIMULATOR_DATA, DFU_UTIL,
# EMULATOR (empty when not built) and REATTACH_MS.
# shellcheck shell=bash

readonly INSTALL_CLICKED="Install clicked"
readonly FW_MATCHES="SM_B: /sig_FwMatches"
readonly UPGRADE_OFFERED="Download  enabled"
readonly DOWNLOAD_TAKEN="SM_A: /sig_FwDownloading"
# In the "Start" line of the download's dfu-util run.
readonly DOWNLOAD_RUN="0x08000000:leave"
readonly HOTPLUG_WATCHED="Hotplug: watching USB devices"
readonly LISTINGS_LIMIT=1000

# click_to_match: with the probed tool showing an upgradable device, clicks and waits for
# the match; sets RESULT (ns), COMMAND_WAIT_NS (from the click to the worker taking the
# download up) and CLICK_TO_DOWNLOAD_NS (from the click to the download's dfu-util run).
click_to_match() {
    wait_record err "$UPGRADE_OFFERED"
    random_pause
    click_install_button
    wait_record err "$INSTALL_CLICKED"
    wait_record err "$FW_MATCHES"
    local clicked downloading download_run matched
    clicked=$(record_time "$PROBED_LOG" err "$INSTALL_CLICKED")
    downloading=$(record_time "$PROBED_LOG" err "$DOWNLOAD_TAKEN")
    download_run=$(record_time "$PROBED_LOG" err "$DOWNLOAD_RUN")
    matched=$(record_time "$PROBED_LOG" err "$FW_MATCHES")
    RESULT=$((matched - clicked))
    COMMAND_WAIT_NS=$((downloading - clicked))
    CLICK_TO_DOWNLOAD_NS=$((download_run - clicked))
}

# floor_runs RUNNER DIR: the dfu-util runs of one upgrade, one after the other; RUNNER runs
# one dfu-util command line. Sets FLOOR_NS (time of all the runs), LISTINGS (listings after
# the download, the last one showing the device), AWAY_NS (from the end of the download
# to the start of that last listing) and LISTING_NS (how long that listing took: what the
# worker's listing before the download costs the click).
floor_runs() {
    local runner=$1 dir=$2 start downloaded listing end output size
    size=$(stat -c %s "$FIRMWARE")
    start=$(now_ns)
    output=$("$runner" list -d 0483 -l 2>/dev/null) || true
    [[ $output == *"Found DFU: [0483:df11]"* ]] || die "floor: no device before the download"
    "$runner" download_FW -d 0483 -a 0 -s 0x08000000:leave -D "$FIRMWARE" >/dev/null 2>&1 ||
        die "floor: the download failed"
    downloaded=$(now_ns)
    LISTINGS=0
    while :; do
        listing=$(now_ns)
        output=$("$runner" list -d 0483 -l 2>/dev/null) || true
        LISTINGS=$((LISTINGS + 1))
        [[ $output == *"Found DFU: [0483:df11]"* ]] && break
        ((LISTINGS < LISTINGS_LIMIT)) || die "floor: the device did not come back"
    done
    LISTING_NS=$(($(now_ns) - listing))
    "$runner" upload_OTP -d 0483 -a 2 -s 0x1FFF7800:512 -U "$dir/otp.bin" >/dev/null 2>&1 || die "floor: OTP read failed"
    "$runner" upload_FW -d 0483 -a 0 -s 0x08000000:2048 -U "$dir/info.bin" >/dev/null 2>&1 || die "floor: info read failed"
    "$runner" upload_FW -d 0483 -a 0 -s "0x08000000:$size" -U "$dir/readback.bin" >/dev/null 2>&1 ||
        die "floor: read-back failed"
    end=$(now_ns)
    cmp -s "$FIRMWARE" "$dir/readback.bin" || die "floor: the read-back differs from the image"
    FLOOR_NS=$((end - start))
    AWAY_NS=$((listing - downloaded))
}

# --- simulated device ------------------------------------------------------------------

FLOOR_STATE_DIR=""
fast_simulator() { # NAME DFU-UTIL-ARGS...: one run of the fast simulator
    local name=$1
    shift
    VANTREL_SIMULATOR_STATE_DIR=$FLOOR_STATE_DIR VANTREL_BENCH_SIMULATOR=$SIMULATOR \
        "$FAST_SIMULATOR_DIR/dfu-util_simulator.sh" --dfu-util-command "$name" "$@"
}

flow_simulated_tool_once() { # LOG: sets RESULT, PEAK_RSS_KIB
    local dir
    dir=$(run_dir)
    mkdir -p "$dir/tmp" "$dir/state"
    simulated_device "$dir/state" older-revision
    start_probed "$1" -- env TMPDIR="$dir/tmp" VANTREL_SIMULATOR_STATE_DIR="$dir/state" \
        VANTREL_SIMULATOR_DIR="$FAST_SIMULATOR_DIR" VANTREL_BENCH_SIMULATOR="$SIMULATOR" "$TOOL" -s
    click_to_match
    PEAK_RSS_KIB=$(peak_rss_kib "$(probed_child "$PROBED_LOG")")
    stop_probed
}

flow_simulated_floor_once() { # sets RESULT
    local dir
    dir=$(run_dir)
    FLOOR_STATE_DIR=$dir/state
    mkdir -p "$FLOOR_STATE_DIR"
    simulated_device "$FLOOR_STATE_DIR" older-revision
    floor_runs fast_simulator "$dir"
    RESULT=$((FLOOR_NS + LISTINGS * RESCAN_DELAY_MS * 1000000))
}

# --- emulated bootloader ---------------------------------------------------------------

emulated_device() { # STATE_DIR: the carried product with an older revision
    "$EMULATOR" setup "$1" --reset --otp-file "$SIMULATOR_DATA/otp-carried-product.bin" \
        --flash-file "$SIMULATOR_DATA/firmware-older-revision.bin" --reattach-after-ms "$REATTACH_MS"
}

# Why the emulated bootloader cannot be measured here; empty when it can.
emulator_unavailable() {
    [[ -n $EMULATOR && -x $EMULATOR ]] || {
        echo "dfuse-emulator not built (umockdev-1.0 missing at configure time)"
        return
    }
    local dir
    dir=$(run_dir)
    emulated_device "$dir/device" 2>/dev/null || {
        echo "dfuse-emulator cannot set up its device"
        return
    }
    local listing
    listing=$("$EMULATOR" run "$dir/device" -- "$DFU_UTIL" -d 0483 -l 2>/dev/null) || true
    [[ $listing == *"Found DFU: [0483:df11]"* ]] || echo "umockdev cannot emulate a USB device here"
}

BUS_ENV=()
BUS_HOLD_FD=""
BUS_PID=""
# serve_bus STATE_DIR: serves the emulated bus in the background, so that programs started
# with BUS_ENV in their environment see the device; end_bus stops it. The server runs
# until its standard input, a FIFO held open in BUS_HOLD_FD, closes; several buses can be
# served at once by keeping BUS_ENV, BUS_HOLD_FD and BUS_PID of each.
serve_bus() {
    local line start=$SECONDS
    rm -f "$1.hold"
    mkfifo "$1.hold"
    "$EMULATOR" serve "$1" <"$1.hold" >"$1.serve.out" 2>"$1.serve.stderr" &
    BUS_PID=$!
    exec {BUS_HOLD_FD}>"$1.hold"
    until grep -qx ready "$1.serve.out" 2>/dev/null; do
        kill -0 "$BUS_PID" 2>/dev/null || die "the emulator did not serve its bus: $(cat "$1.serve.stderr")"
        ((SECONDS - start <= WAIT_LIMIT_S)) || die "the emulator did not serve its bus in time"
        sleep "$WAIT_POLL_S"
    done
    BUS_ENV=()
    while IFS= read -r line; do
        [[ $line == ready ]] && break
        BUS_ENV+=("$line")
    done <"$1.serve.out"
    ((${#BUS_ENV[@]} == 2)) || die "the emulator did not serve its bus: $(cat "$1.serve.stderr")"
}

end_bus() {
    exec {BUS_HOLD_FD}>&-
    wait "$BUS_PID" || true
}

emulated_dfu_util() { # NAME DFU-UTIL-ARGS...: one run of dfu-util on the served bus
    shift
    env "${BUS_ENV[@]}" "$DFU_UTIL" "$@"
}

TOOL_WATCHES_HOTPLUG=0
flow_emulated_tool_once() { # LOG: sets RESULT, TOOL_WATCHES_HOTPLUG
    local dir
    dir=$(run_dir)
    mkdir -p "$dir/tmp"
    emulated_device "$dir/device" || die "the emulator cannot set up its device"
    start_probed "$1" -- env TMPDIR="$dir/tmp" "$EMULATOR" run "$dir/device" -- "$TOOL"
    click_to_match
    TOOL_WATCHES_HOTPLUG=$(record_count "$PROBED_LOG" err "$HOTPLUG_WATCHED")
    stop_probed
}

flow_emulated_floor_once() { # sets RESULT
    local dir
    dir=$(run_dir)
    emulated_device "$dir/device" || die "the emulator cannot set up its device"
    serve_bus "$dir/device"
    floor_runs emulated_dfu_util "$dir"
    end_bus
    if ((TOOL_WATCHES_HOTPLUG > 0)); then
        RESULT=$FLOOR_NS
    else
        local rescans=$((1 + AWAY_NS / (RESCAN_DELAY_MS * 1000000)))
        RESULT=$((FLOOR_NS - AWAY_NS + rescans * RESCAN_DELAY_MS * 1000000))
    fi
}

# --- the figure ------------------------------------------------------------------------

# flow_pairs NAME TOOL_ONCE FLOOR_ONCE: alternated runs and their figure lines.
flow_pairs() {
    local name=$1 tool_once=$2 floor_once=$3 dir i
    local tool_ns=() floor_ns=() tool_ms=() floor_ms=() ratios=() rss=() waits=() clicks=() listings=()
    dir=$(run_dir)
    for ((i = 1; i <= RUNS; i++)); do
        progress "$name: run $i of $RUNS"
        PEAK_RSS_KIB=""
        "$tool_once" "$dir/tool-$i.log"
        tool_ns+=("$RESULT")
        tool_ms+=("$(ms "$RESULT")")
        waits+=("$(ms "$COMMAND_WAIT_NS")")
        clicks+=("$(ms "$CLICK_TO_DOWNLOAD_NS")")
        [[ -n $PEAK_RSS_KIB ]] && rss+=("$PEAK_RSS_KIB")
        "$floor_once"
        floor_ns+=("$RESULT")
        listings+=("$(ms "$LISTING_NS")")
        floor_ms+=("$(ms "$RESULT")")
    done
    figure "${name}_tool" ms %.1f "${tool_ms[@]}"
    figure "${name}_floor" ms %.1f "${floor_ms[@]}"
    mapfile -t ratios < <(pair_ratios tool_ns floor_ns)
    ratio_figure "${name}_ratio" "x (tool / floor, per pair)" 1.05 "${ratios[@]}"
    figure "${name}_command_wait" "ms of the tool's time: click to download taken up" %.1f "${waits[@]}"
    figure "${name}_click_to_download" "ms: click to the download's dfu-util run (listing included)" %.1f \
        "${clicks[@]}"
    figure "${name}_one_listing" "ms: one dfu-util listing run directly (floor runs)" %.1f "${listings[@]}"
    ((${#rss[@]} == 0)) || figure "${name}_tool_peak_rss" "KiB (VmHWM after the flow)" %.0f "${rss[@]}"
}

measure_flow() {
    flow_pairs flow_simulated flow_simulated_tool_once flow_simulated_floor_once
    local why
    why=$(emulator_unavailable)
    if [[ -n $why ]]; then
        printf '%-30s %12s %12s %12s  %s\n' flow_emulated - - - "not measured: $why"
        return 0
    fi
    flow_pairs flow_emulated flow_emulated_tool_once flow_emulated_floor_once
}
