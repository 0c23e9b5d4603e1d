#!/usr/bin/env bash
# Benchmarks of what the tool costs a user: start-up, detection latency, the whole flow
# with the click's wait, idle cost, the read-back compare, shutdown, on the emulated bus
# the plug-to-status latency and the idle cost with hotplug events, and the command line
# (its first listing, an upgrade, a series of devices in watch mode). Builds what it needs in a RelWithDebInfo tree,
# then measures on a virtual display of its own and prints one figure per line:
#   name  median  min  max  unit
# Comparisons alternate their two sides run by run and add a "_ratio" line (per-pair
# ratios), each followed by a "_goal" line: the goal its median has to meet, and whether it
# does, so that one run is the whole verdict.
set -euo pipefail

usage() {
    cat <<'TEXT'
usage: bench/run.sh [options]
  --quick             the same figures in about 3 minutes, for checking a change: 3 runs,
                      5 s idle, 6 devices in watch (options given as well win)
  --runs N            runs per figure (default 7)
  --idle-seconds S    measured idle time per run (default 20)
  --idle-simulator    also measure idle cost in simulator mode, alternated with real mode
  --reattach-ms MS    how long the emulated bootloader stays away after leaving DFU mode
                      (default 0)
  --watch-devices N   devices upgraded one after another by the command line's watch
                      (default 20)
  --only LIST         comma-separated figures: startup,detection,flow,idle,compare,
                      shutdown,hotplug,cli,parallel (default: all)
  --build-dir DIR     build tree (default: build-bench beside this folder)
  --no-build          use the build tree as it is
  --keep              keep the runs' logs (their folder is named at the end)
  --timeline          instead of the figures, one traced run of the tool and one of its
                      floor per timeline (flow: the window's flow; cli: upgrade and watch;
                      hotplug: plug to the upgrade offered), every step side by side
                      (needs strace and the emulated bootloader)
TEXT
}

BENCH_DIR=$(cd "$(dirname "$0")" && pwd)
SOURCE_DIR=$(dirname "$BENCH_DIR")
readonly BENCH_DIR SOURCE_DIR
RUNS=7
IDLE_SECONDS=20
IDLE_SIMULATOR=0
REATTACH_MS=0
WATCH_DEVICES=20
FIGURES="startup detection flow idle compare shutdown hotplug cli parallel"
BUILD_DIR=$SOURCE_DIR/build-bench
BUILD=1
KEEP=0
TIMELINE=0
# What --quick sets, unless the option itself is given.
readonly QUICK_RUNS=3 QUICK_IDLE_SECONDS=5 QUICK_WATCH_DEVICES=6
QUICK=0
declare -A GIVEN=()
while (($#)); do
    case $1 in
    --quick) QUICK=1 ;;
    --runs) RUNS=${2:?}; GIVEN[runs]=1; shift ;;
    --idle-seconds) IDLE_SECONDS=${2:?}; GIVEN[idle]=1; shift ;;
    --idle-simulator) IDLE_SIMULATOR=1 ;;
    --reattach-ms) REATTACH_MS=${2:?}; shift ;;
    --watch-devices) WATCH_DEVICES=${2:?}; GIVEN[watch]=1; shift ;;
    --only) FIGURES=${2:?}; FIGURES=${FIGURES//,/ }; shift ;;
    --build-dir) BUILD_DIR=$(realpath -m "${2:?}"); shift ;;
    --no-build) BUILD=0 ;;
    --keep) KEEP=1 ;;
    --timeline) TIMELINE=1 ;;
    -h | --help) usage; exit 0 ;;
    *) usage >&2; exit 2 ;;
    esac
    shift
done
if ((QUICK)); then
    [[ -v GIVEN[runs] ]] || RUNS=$QUICK_RUNS
    [[ -v GIVEN[idle] ]] || IDLE_SECONDS=$QUICK_IDLE_SECONDS
    [[ -v GIVEN[watch] ]] || WATCH_DEVICES=$QUICK_WATCH_DEVICES
fi
[[ $RUNS =~ ^[1-9][0-9]*$ ]] || { echo "bench: --runs needs a positive count" >&2; exit 2; }
[[ $IDLE_SECONDS =~ ^[1-9][0-9]*$ ]] || { echo "bench: --idle-seconds needs a positive count" >&2; exit 2; }
[[ $REATTACH_MS =~ ^[0-9]+$ ]] || { echo "bench: --reattach-ms needs a count of milliseconds" >&2; exit 2; }
[[ $WATCH_DEVICES =~ ^[1-9][0-9]*$ ]] || { echo "bench: --watch-devices needs a positive count" >&2; exit 2; }

for program in xvfb-run xdotool cmake ninja; do
    command -v "$program" >/dev/null || { echo "bench: $program is needed" >&2; exit 1; }
done

if ((BUILD)); then
    echo "bench: building in $BUILD_DIR" >&2
    cmake -S "$SOURCE_DIR" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DVANTREL_BUILD_BENCH=ON >/dev/null
    targets=(vantrel-upgrade-tool vantrel-upgrade-cli vantrel_simulator_data vantrel_bench)
    # The emulated bootloader is built only where umockdev is installed (a target then).
    if ninja -C "$BUILD_DIR" -t query dfuse-emulator >/dev/null 2>&1; then
        targets+=(dfuse-emulator)
    fi
    ninja -C "$BUILD_DIR" -j2 "${targets[@]}" >&2
fi

export BUILD_DIR RUNS IDLE_SECONDS IDLE_SIMULATOR REATTACH_MS WATCH_DEVICES FIGURES
export BENCH_KEEP=$KEEP TIMELINE
# A session bus of its own, as a desktop has: without one, the first Qt program on the
# display starts dbus-launch, whose bus daemon then outlives it (under the emulator's
# harness, which waits for everything its program left behind, for ever).
session_bus=()
if command -v dbus-run-session >/dev/null; then
    session_bus=(dbus-run-session --)
else
    echo "bench: dbus-run-session (Debian: dbus-daemon) is missing; Qt will start a bus of its own" >&2
fi
exec xvfb-run -a -s "-screen 0 1280x1024x24" "${session_bus[@]}" "$BENCH_DIR/lib/measure.sh"
