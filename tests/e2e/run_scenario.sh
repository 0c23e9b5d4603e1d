#!/usr/bin/env bash
# One end-to-end run of the real executable with the simulated dfu-util, on the
# virtual display this script is started on (xvfb-run). Asserts on log lines, and
# leaves a screenshot of the final window in OUT_DIR.
#   run_scenario.sh TOOL SIM_DIR OUT_DIR SCENARIO
set -euo pipefail
TOOL=$1 SIM_DIR=$2 OUT_DIR=$3 SCENARIO=$4
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup

# How long a refused device is watched for an offer that must not come.
readonly WATCH_S=3

# The revision that the window's status line shows is the one of the DeviceInfo logged
# when the flow takes the device ("Device connected with:" and its record).
revision_of_last_connection() {
    awk '/^Device connected with:/{getline; getline; getline; r=$0} END{print r}' "$LOG" | sed 's/.*FW_revision:\t//'
}

after() { # after FILE FIRST SECOND: SECOND's first line comes after FIRST's
    local a b
    a=$(line_no "$1" "$2"); b=$(line_no "$1" "$3")
    [[ -n "$a" && -n "$b" && "$b" -gt "$a" ]] || fail "\"$3\" does not follow \"$2\""
}

case "$SCENARIO" in
upgrade)
    simulator_config older-revision
    start_tool -s
    wait_for_line "$LOG" "$B2"
    wait_for_line "$LOG" "$ENABLED"
    old=$(revision_of_last_connection)
    [[ -n "$old" ]] || fail "no revision shown for the connected device"
    click_install_button
    wait_for_line "$LOG" "Install clicked"
    wait_for_line "$LOG" "$B3"
    wait_for_line "$LOG" "SM_A: /sig_FwDownloaded"
    wait_for_line "$LOG" "$B4"
    wait_for_line "$LOG" "$B6"
    after "$LOG" "$B3" "$B4"
    after "$LOG" "SM_A: /sig_FwDownloaded" "$B4"
    new=$(revision_of_last_connection)
    [[ "$new" != "$old" ]] || fail "the device still shows revision $old after the upgrade"
    grep -qF "Rev.: $new" "$LOG" || fail "the device's revision $new is not the carried one"
    grep -qF "SM_B: /sig_FwMatches" "$LOG" || fail "no match reported"
    ;;
carried-revision)
    simulator_config carried-revision
    start_tool -s
    wait_for_line "$LOG" "$B4"
    wait_for_line "$LOG" "$B6"
    expect_no_line "$LOG" "Install clicked"
    expect_no_line "$LOG" "$B3"
    ;;
other-product | blank-otp)
    simulator_config "$SCENARIO"
    start_tool -s
    if [[ "$SCENARIO" == other-product ]]; then wait_for_line "$LOG" "$B8"; else wait_for_line "$LOG" "$B9"; fi
    sleep "$WATCH_S"
    expect_no_line "$LOG" "$ENABLED"
    # A click on the disabled button does nothing.
    click_install_button
    sleep 1
    expect_no_line "$LOG" "Install clicked"
    expect_no_line "$LOG" "$B3"
    ;;
read-back-differs)
    simulator_config read-back-differs
    start_tool -s
    wait_for_line "$LOG" "$B2"
    wait_for_line "$LOG" "$ENABLED"
    click_install_button
    wait_for_line "$LOG" "$B3"
    wait_for_line "$LOG" "SM_B: /sig_FwDiffers"
    wait_for_line "$LOG" "$B7"
    # B7 offers the download again: the button is enabled after the failed verification.
    last_enabled=$(grep -nF "$ENABLED" "$LOG" | tail -n 1 | cut -d: -f1)
    ((last_enabled > $(line_no "$LOG" "SM_A: /sig_FwUploadedDiffers"))) || fail "the install button was not enabled again"
    expect_no_line "$LOG" "$B6"
    # The simulated device stores one byte wrongly: the log says where.
    grep -qE "Read-back differs from the image: first difference at offset 0x[0-9a-f]+ \([0-9]+\), 1 differing bytes" "$LOG" \
        || fail "the read-back's difference is not located"
    ;;
swap-after-write | swap-after-write-ended)
    # A bench's scene: the written device does not come back, and another one that already
    # runs the carried firmware is connected in its place. Only the written device is ever
    # verified for its write: the other is named and left alone, nothing says "Done", and
    # the written device is still awaited. Back, it is verified; or the tool ends saying
    # that it was written but not verified.
    simulator_config older-revision leave=gone
    start_tool -s
    wait_for_line "$LOG" "$B2"
    wait_for_line "$LOG" "$ENABLED"
    click_install_button
    wait_for_line "$LOG" "SM_A: /sig_WaitingForWrittenDevice"
    simulator_config carried-revision serial=ABCDEF012345
    wait_for_line "$LOG" "SM_A: The written device 3276365D3133 has not come back; listed instead: ABCDEF012345"
    # Several listings of the other device, none of which may lead to a verification.
    sleep "$WATCH_S"
    expect_no_line "$LOG" "$B4"
    expect_no_line "$LOG" "$B6"
    expect_no_line "$LOG" "SM_B: /sig_FwMatches"
    # Nothing is offered to the other device.
    last_enabled=$(grep -nF "$ENABLED" "$LOG" | tail -n 1 | cut -d: -f1)
    ((last_enabled < $(line_no "$LOG" "SM_A: /sig_WaitingForWrittenDevice"))) || fail "the upgrade was offered again"
    screenshot "e2e-$SCENARIO-other-device"
    if [[ "$SCENARIO" == swap-after-write-ended ]]; then
        kill -TERM "$TOOL_PID"
        status=0
        wait "$TOOL_PID" || status=$?
        TOOL_PID=""
        ((status == 0)) || fail "the tool ended with status $status"
        grep -qF "the firmware was written to the device with serial 3276365D3133, but it has not been verified" \
            "$LOG" || fail "the end does not say that the written device was not verified"
        expect_no_line "$LOG" "$B6"
        echo "PASS: $SCENARIO"
        exit 0
    fi
    simulator_config carried-revision
    wait_for_line "$LOG" "SM_A: /sig_WrittenDeviceBack"
    wait_for_line "$LOG" "$B6"
    after "$LOG" "SM_A: /sig_WrittenDeviceBack" "$B4"
    ;;
no-access | busy)
    # A device that is there but cannot be opened: the status line says so, and it
    # goes away by itself once the device can be used.
    if [[ "$SCENARIO" == no-access ]]; then
        simulator_config older-revision open=denied
        start_tool -s
        wait_for_line "$LOG" "no permission"
    else
        simulator_config older-revision open=busy
        start_tool -s
        wait_for_line "$LOG" "another program holds it"
    fi
    sleep 1
    screenshot "e2e-$SCENARIO-shown"
    expect_no_line "$LOG" "$B2"
    simulator_config older-revision
    wait_for_line "$LOG" "$B2"
    wait_for_line "$LOG" "$ENABLED"
    ;;
log-window)
    # With -l the real event loop carries the worker's messages into the log dialog, and
    # Ctrl+L shows it from the main window and hides it from the dialog. There is no
    # window manager: keys go to the window under the pointer.
    export HOME="$RUN_DIR/home" # the save dialog proposes a file in the home folder
    mkdir -p "$HOME"
    # The platform adds the application's name to each dialog's own title.
    dialog="Log — Vantrel Firmware Upgrade Tool"
    save_dialog="Save Log Output — Vantrel Firmware Upgrade Tool"
    simulator_config older-revision
    start_tool -s -l
    wait_for_line "$LOG" "$B2"
    # Standard error gets the handler's lines, written by the dialog as it shows them.
    grep -qxF "Debug: SM_A: /sig_DevConn (:0, )" "$LOG" || fail "the worker's line did not pass the log dialog"
    window_gone "$dialog" || fail "the log dialog shows before Ctrl+L"
    point_into_window "$(window_id)" 20 20
    xdotool key ctrl+l
    wait_for_window "$dialog"
    # "save output" is the middle one of the buttons at the dialog's bottom right; the
    # save dialog proposes a dated logfile-….txt in the home folder, and Return takes it.
    point_into_window "$(visible_window "$dialog")" -142 -24
    wait_for_window "$save_dialog"
    point_into_window "$(visible_window "$save_dialog")" 60 60 move
    xdotool key Return
    wait_for_window "$save_dialog" gone
    # The file is written after the dialog has gone: wait until it holds the last line.
    saved_log() { find "$HOME" -maxdepth 1 -name 'logfile-*.txt' -print -quit; }
    saved_log_holds() { local f; f=$(saved_log); [[ -n $f ]] && grep -qxF -- "$1" "$f"; }
    wait_until "the log saved" saved_log_holds "Debug: $B2"
    saved=$(saved_log)
    for line in "Debug: SM_A: /sig_readingInfo" "Debug: SM_A: /sig_DevConn" "Debug: $B2"; do
        grep -qxF -- "$line" "$saved" || fail "the log dialog lacks: $line"
    done
    after "$saved" "Debug: SM_A: /sig_readingInfo" "Debug: SM_A: /sig_DevConn"
    after "$saved" "Debug: SM_A: /sig_DevConn" "Debug: $B2"
    point_into_window "$(visible_window "$dialog")" 100 100
    xdotool key ctrl+l
    wait_for_window "$dialog" gone
    ;;
language-de | language-option-fr)
    # The window speaks the user's language: from the locale (LANG, as a desktop session
    # sets it), or from --language under an English locale. Its title is its translated
    # name, the log names the language and stays English, and the upgrade runs through.
    simulator_config older-revision
    if [[ "$SCENARIO" == language-de ]]; then
        WINDOW_TITLE="Vantrel – Firmware-Aktualisierung"
        LC_ALL= LANG=de_DE.UTF-8 start_tool -s
        language=de
    else
        WINDOW_TITLE="Vantrel – Mise à jour du micrologiciel"
        start_tool -s --language fr
        language=fr
    fi
    wait_for_line "$LOG" "$B2"
    wait_for_line "$LOG" "$ENABLED"
    grep -qxF "Language: $language" "$LOG" || fail "the log does not name the language $language"
    wait_for_window "$WINDOW_TITLE"
    click_install_button
    wait_for_line "$LOG" "$B6"
    grep -qF "SM_B: /sig_FwMatches" "$LOG" || fail "no match reported"
    ;;
second-signal)
    # A second signal right behind the first must not cut the orderly end short. The
    # first is taken at once; the second may land while the event loop ends, during
    # shutdown, or when the tool has already exited (then it finds no process, which is
    # fine: nothing was left to cut short). Each way ends in order with status 0.
    simulator_config older-revision
    start_tool -s
    wait_for_line "$LOG" "$B2"
    kill -TERM "$TOOL_PID"
    wait_for_last_words "$LOG" "Termination signal received"
    kill -INT "$TOOL_PID" 2>/dev/null || true
    stop_tool
    grep -qF "app.exec() returns:  0" "$LOG" || fail "the event loop did not end normally"
    echo "PASS: $SCENARIO"
    exit 0
    ;;
no-working-directory)
    # A temporary directory that cannot hold the working directory: the window says
    # that the tool cannot work and why, nothing is polled, and the exit status says it.
    TMPDIR=/proc start_tool -s
    wait_for_line "$LOG" "The tool cannot work: it cannot create its working directory"
    grep -qF "Failed to create temporary directory:" "$LOG" || fail "the reason is not logged"
    grep -qF "cannot create its working directory" "$LOG" || fail "no clear error on standard error"
    sleep 1
    screenshot "e2e-$SCENARIO"
    expect_no_line "$LOG" "Starting sm_A"
    kill -TERM "$TOOL_PID"
    status=0
    wait "$TOOL_PID" || status=$?
    TOOL_PID=""
    ((status != 0)) || fail "the tool ended with status 0 without its working directory"
    echo "PASS: $SCENARIO"
    exit 0
    ;;
noexec-working-directory)
    # A temporary folder on a file system mounted "noexec": dfu-util is unpacked there but
    # cannot run. The window names the cause and the fix, nothing is polled, the exit
    # status says it. The mount lives in a user and mount namespace of the tool's own.
    noexec="$RUN_DIR/noexec"
    mkdir -p "$noexec"
    if ! unshare -rm true 2>/dev/null; then
        echo "SKIP: $SCENARIO: no user and mount namespaces here"
        exit 77
    fi
    unshare -rm sh -c 'mount -t tmpfs -o noexec,mode=0700 tmpfs "$1" && TMPDIR="$1" exec "$2"' sh "$noexec" "$TOOL" \
        >"$OUT" 2>"$LOG" &
    TOOL_PID=$!
    wait_for_line "$LOG" "The tool cannot work: its temporary folder does not allow running programs (noexec)."
    grep -qF "Start it with TMPDIR set to a folder that does" "$LOG" || fail "the fix is not named"
    grep -qF "The working directory $noexec/upgrade_" "$LOG" || fail "the working directory is not named in the log"
    expect_no_line "$LOG" "does not run on this computer"
    sleep 1
    screenshot "e2e-$SCENARIO"
    expect_no_line "$LOG" "Starting sm_A"
    kill -TERM "$TOOL_PID"
    status=0
    wait "$TOOL_PID" || status=$?
    TOOL_PID=""
    ((status != 0)) || fail "the tool ended with status 0 although it could not work"
    echo "PASS: $SCENARIO"
    exit 0
    ;;
*)
    fail "unknown scenario $SCENARIO"
    ;;
esac

sleep 1
screenshot "e2e-$SCENARIO"
stop_tool
echo "PASS: $SCENARIO"
