#!/usr/bin/env bash
# Shows that the soak can fail: builds a copy of the tool with one deliberate fault and
# runs the soak against it, which must then report the violation that fault makes (not
# only any violation: the soak may find others in the tool as it is).
#   broken_copy.sh SOURCE_DIR CHAOS_SOAK CARRIED_FIRMWARE FAULT [SEED] [CYCLES] [gui|cli]
# FAULT is one of
#   compare-always-equal       the read-back compare says "equal" whatever it reads
#   click-skips-product-check  a click downloads on a device refused for its product
#                              or its blank identity (the A key enables the button; the
#                              sequence behind the click, which refuses it as well, is
#                              broken as for bench-writes-refused)
#   bench-writes-refused       the command line upgrades a device refused for its
#                              product or its blank identity (with cli)
#   verifies-any-device-after-write
#                              after a write, the sequence takes any of our devices
#                              listed for the written one and reads that one back
# Exit status 0 when the soak reported the fault's violation, 1 when it did not, 2 when
# the broken copy could not be made.
set -euo pipefail
SOURCE=$1 SOAK=$2 FIRMWARE=$3 FAULT=$4 SEED=${5:-1} CYCLES=${6:-30} FRONT=${7:-gui}
case "$FRONT" in
gui) TARGET=vantrel-upgrade-tool DIR=app ;;
cli) TARGET=vantrel-upgrade-cli DIR=cli ;;
*) echo "broken_copy: unknown front end $FRONT" >&2; exit 2 ;;
esac

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
git -C "$SOURCE" archive HEAD | tar -x -C "$WORK"

# break FILE PERL-SUBSTITUTION: applies the fault, and fails if the code it looks for is gone.
break_code() {
    local file="$WORK/$1" before
    before=$(md5sum "$file")
    perl -0pi -e "$2" "$file"
    if [[ "$(md5sum "$file")" == "$before" ]]; then
        echo "broken_copy: the code to break in $1 was not found" >&2
        exit 2
    fi
}
# The sequence goes on to write a device whose verdict refuses it.
sequence_writes_refused='s/(case DeviceVerdict::refused: outcome->result = UpgradeResult::refused; )return true;/$1break; \/\/ deliberately broken/'
case "$FAULT" in
compare-always-equal)
    break_code dfu/operations.cpp \
        's/(bool compare_FW_bin_files\(QString first, QString second\)\n\{\n)/$1    return true; \/\/ deliberately broken\n/'
    expected='"done" at .* while the device.s flash differs from the image'
    ;;
click-skips-product-check)
    expected='was erased or written at .*: no upgrade may be offered to it'
    break_code sm/sm_b.cpp \
        's/(\n(\s*)B8->addTransition\(events, &WorkerEvents::NoDevConn, B1\);)/\n$2B8->addTransition(this, &SM_B::sig_DoDownload, B3); \/\/ deliberately broken\n$2B9->addTransition(this, &SM_B::sig_DoDownload, B3);$1/'
    break_code sm/upgrade_session.cpp "$sequence_writes_refused"
    ;;
bench-writes-refused)
    expected='was erased or written at .*: no upgrade may be offered to it'
    break_code sm/upgrade_session.cpp "$sequence_writes_refused"
    ;;
verifies-any-device-after-write)
    expected='"done" at .* without a read-back from the written device'
    # The wait for the written device ends at the first of our devices listed...
    break_code sm/upgrade_session.cpp \
        's/if \(others\.size\(\) < serials_of\(listed\)\.size\(\)\) \{\n(\s*\/\/[^\n]*\n)?(\s*)UpgradeDevice fresh = read\(serial\);/if (!serials_of(listed).isEmpty()) { \/\/ deliberately broken\n$2UpgradeDevice fresh = read(serials_of(listed).first());/'
    # ...and that device is read back for the written one, whose outcome it becomes.
    break_code sm/upgrade_session.cpp \
        's/\n(\s*)outcome = read_back\(outcome\);/\n$1const QString written_serial = outcome.device.serial; \/\/ deliberately broken\n$1outcome.device.serial = back.serial;\n$1outcome = read_back(outcome);\n$1outcome.device.serial = written_serial;/'
    ;;
*)
    echo "broken_copy: unknown fault $FAULT" >&2
    exit 2
    ;;
esac

# The copy carries the very image the soak compares flash with.
echo "== building the tool with the fault $FAULT" >&2
# Each copy lives in a new folder: ccache, where there is one, is told to see past it.
launcher=()
if command -v ccache >/dev/null; then
    export CCACHE_BASEDIR="$WORK" CCACHE_NOHASHDIR=1
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$WORK" -B "$WORK/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTREL_BUILD_TESTS=OFF \
    -DVANTREL_FIRMWARE_IMAGE="$FIRMWARE" "${launcher[@]}" >/dev/null || exit 2
cmake --build "$WORK/build" --target "$TARGET" -j 2 >/dev/null || exit 2

echo "== chaos-soak --front $FRONT --seed $SEED --cycles $CYCLES against it" >&2
status=0
"$SOAK" --front "$FRONT" --tool "$WORK/build/$DIR/$TARGET" --seed "$SEED" --cycles "$CYCLES" | tee "$WORK/soak.out" \
    || status=$?
if ((status == 1)) && grep -qE -- "violation: .*$expected" "$WORK/soak.out"; then
    echo "PASS: the soak reported the deliberate fault $FAULT:"
    grep -E -- "violation: .*$expected" "$WORK/soak.out"
    exit 0
fi
echo "FAIL: the soak ended with status $status against a tool with the fault $FAULT, without reporting it"
exit 1
