// The soak's judge on small records: the device's log lines and the window's log lines,
// stamped, as the soak reads them. Each row breaks one invariant or keeps them all.
#include "cli_words.h"
#include "judge.h"

#include <QtTest>

using namespace Chaos;

namespace {

// Three blocks: short records.
constexpr int image_bytes = 3 * 2048;
// These two serials only need to differ. `ours` is also the serial the attach row is checked
// against.
const QString ours = QStringLiteral("3276365A3235");
const QString other = QStringLiteral("0033001F3438");

using Lines = QList<QPair<int, QString>>;

// Each line is parsed and then stamped with its time. A line that does not parse is still kept, as
// an `other` event.
QList<EmulatorEvent> device_log(Lines const& lines)
{
    QList<EmulatorEvent> events;
    for (auto const& l : lines) {
        EmulatorEvent e = parse_emulator_line(l.second);
        e.ms = l.first;
        events << e;
    }
    return events;
}

// One line can give several events, such as B6's view and claim, and each gets the line's stamp. A
// line that gives none adds nothing.
QList<ToolEvent> window_log(Lines const& lines)
{
    QList<ToolEvent> events;
    for (auto const& l : lines)
        for (ToolEvent e : parse_window_log_line(l.second)) {
            e.ms = l.first;
            events << e;
        }
    return events;
}

// These are the window's B states as the judge rows use them. B7 and B9 appear inline only in the
// parser rows.
const QString b1 = QStringLiteral("SM_B: entered B1: No (DFU-SE) dev. conn.");
const QString b2 = QStringLiteral("SM_B: entered B2: Conn. to (DFU-SE) dev. with diff. FW rev.");
const QString b3 = QStringLiteral("SM_B: entered B3: Upgrading FW");
const QString b4 = QStringLiteral("SM_B: entered B4: Uploading and verifying FW");
const QString b6 = QStringLiteral("SM_B: entered B6: FW in dev. matches");
const QString b8 = QStringLiteral("SM_B: entered B8: Invalid (DFU-SE) dev. conn.");
// The double space is part of the text the parser compares exactly.
const QString enabled = QStringLiteral("Download  enabled");
const QString disabled = QStringLiteral("Download  disabled");
const QString clicked = QStringLiteral("Install clicked");

// A whole upgrade of our device as the device logs it, from 0 ms to 4000 ms.
Lines upgrade_on_device(QString const& serial = ours)
{
    // The rows below cut this list by index. [0..2] is the attach and two reads, [3] the erase,
    // [4..6] the three block writes, [7..8] leave and detach, [9..11] the re-attach and two reads,
    // and [12..14] the whole three-block read-back. For example, mid(0,6) ends after two writes
    // and mid(0,12) before the read-back.
    return {{0, "attach serial=" + serial},  {200, "read 0x1FFF7800 512"}, {300, "read 0x08000000 2048"},
            {1500, "erase 0x08000000 16384"}, {1600, "write 0x08000000 2048"}, {1700, "write 0x08000800 2048"},
            {1800, "write 0x08001000 2048"},  {1900, "leave"},                {1910, "detach"},
            {3000, "attach serial=" + serial}, {3200, "read 0x1FFF7800 512"}, {3300, "read 0x08000000 2048"},
            {3500, "read 0x08000000 2048"},   {3600, "read 0x08000800 2048"}, {3700, "read 0x08001000 2048"}};
}

// The window along the same upgrade.
Lines upgrade_in_window()
{
    // The indices are: b1, disabled, enabled and b2 for the offer, the click and b3 at 1000, then
    // disabled and b1 at 1950, then b4 and b6. mid(0,6) stops while writing, and mid(0,8) stops
    // once the device has gone after the write.
    return {{0, b1}, {0, disabled}, {500, enabled}, {500, b2}, {1000, clicked}, {1000, b3},
            {1950, disabled}, {1950, b1}, {3400, b4}, {3800, b6}};
}

// Ours written and gone for good; another device plugged in its place at 2510 ms.
Lines written_then_swapped(QString const& in_place = other)
{
    // The first nine device lines are a write that ran to its end, then leave and detach at 1910.
    // The swap then brings another serial in at 2510, and ours never returns.
    return upgrade_on_device().mid(0, 9) + Lines{{2500, "swap"}, {2510, "attach serial=" + in_place}};
}

// The three blocks read back from `ms` on, from whatever device is attached.
Lines read_back(int ms)
{
    // There is no attach here, so the reads count for whichever device is attached at `ms`.
    return {{ms, "read 0x08000000 2048"}, {ms + 100, "read 0x08000800 2048"}, {ms + 200, "read 0x08001000 2048"}};
}

const QString awaiting = QStringLiteral("SM_A: /sig_WaitingForWrittenDevice");
const QString written_back = QStringLiteral("SM_A: /sig_WrittenDeviceBack");
// This has the shape the others_named pattern captures, with ours awaited and the other as the
// only device listed.
const QString other_named =
    QStringLiteral("SM_A: The written device %1 has not come back; listed instead: %2. Nothing is done to them").arg(ours, other);

// The window along the same write, then waiting for ours and naming the other.
Lines awaiting_in_window()
{
    // The awaiting event follows b1 at 1950, and the other is named at 3000, during the wait.
    return upgrade_in_window().mid(0, 8) + Lines{{1950, awaiting}, {3000, other_named}};
}

// The command line's JSON result about `serial`, as read at `ms`.
QList<ToolEvent> cli_said(int ms, QString const& result, QString const& serial = ours,
                          QString const& message = QStringLiteral("x"))
{
    // The JSON carries only the serial, the result and the message, with no product or revisions.
    // Every event from it gets the same stamp `ms`.
    QList<ToolEvent> events = cli_result_events(parse_cli_result(
        QStringLiteral("{\"serial\":\"%1\",\"result\":\"%2\",\"message\":\"%3\"}").arg(serial, result, message)));
    for (ToolEvent& e : events)
        e.ms = ms;
    return events;
}

// `plugged` is a label for what the device side held. `serial` names the device the command line
// is judged about and stays empty for the window. `was_unusable` marks a device the tool could not
// use at the time.
SettlePoint settle_point(qint64 ms, View expected, QString const& plugged, QString const& serial = QString(),
                         bool was_unusable = false)
{
    SettlePoint p;
    p.ms = ms;
    p.expected = expected;
    p.plugged = plugged;
    p.serial = serial;
    p.was_unusable = was_unusable;
    return p;
}

// `requested_ms` is -1 when no end was asked. When `by_signal` is true, `code` holds the signal
// number, as the SIGHUP row's 1 and the crash's 11 show.
ToolEnd tool_end(qint64 ms, bool requested, qint64 requested_ms, bool by_signal, int code, bool workdir_left,
                 bool had_to_be_killed, bool ends_by_itself = false, bool status_judged_by_front = false,
                 QString const& status_verdict = QString())
{
    ToolEnd e;
    e.ms = ms;
    e.requested = requested;
    e.requested_ms = requested_ms;
    e.by_signal = by_signal;
    e.code = code;
    e.workdir_left = workdir_left;
    e.had_to_be_killed = had_to_be_killed;
    e.ends_by_itself = ends_by_itself;
    e.status_judged_by_front = status_judged_by_front;
    e.status_verdict = status_verdict;
    return e;
}

// Only `ours` is known to the record, with the given kind. There are no claims, settles or ends
// yet, and the tool starts at 0.
CycleRecord record(Lines const& device, Lines const& window, DeviceKind kind = DeviceKind::ours_older)
{
    CycleRecord r;
    r.image_bytes = image_bytes;
    r.devices.insert(ours, kind);
    r.emulator = device_log(device);
    r.tool = window_log(window);
    r.tool_started_ms = 0;
    return r;
}

} // namespace

// This is needed so CycleRecord can be a test column type.
Q_DECLARE_METATYPE(CycleRecord)

class TestChaosJudge : public QObject {
    Q_OBJECT

private slots:
    // Address and length stay 0 where the line gives none. A write without a length is not
    // half-parsed: it becomes `other` with address 0.
    void device_log_lines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("kind");
        QTest::addColumn<uint>("address");
        QTest::addColumn<int>("length");
        QTest::newRow("attach") << "attach serial=3276365A3235" << int(EmulatorEvent::attach) << 0u << 0;
        QTest::newRow("erase") << "erase 0x08004000 16384" << int(EmulatorEvent::erase) << 0x08004000u << 16384;
        QTest::newRow("write") << "write 0x08000800 2048" << int(EmulatorEvent::write) << 0x08000800u << 2048;
        QTest::newRow("write error") << "write-error 0x08001000 2048" << int(EmulatorEvent::write_error) << 0x08001000u << 2048;
        QTest::newRow("short read") << "read 0x08000000 512" << int(EmulatorEvent::read) << 0x08000000u << 512;
        QTest::newRow("read error") << "read-error 0x1FFF7800" << int(EmulatorEvent::read_error) << 0x1FFF7800u << 0;
        QTest::newRow("vanish mid-write") << "vanish during download at 0x08002000" << int(EmulatorEvent::vanish_download)
                                          << 0x08002000u << 0;
        QTest::newRow("vanish at leave") << "vanish at leave" << int(EmulatorEvent::vanish_leave) << 0u << 0;
        QTest::newRow("unknown") << "read-unprotect refused" << int(EmulatorEvent::other) << 0u << 0;
        QTest::newRow("no length") << "write 0x08000000" << int(EmulatorEvent::other) << 0u << 0;
    }
    // The serial is checked only for attach lines, the only kind that carries one here.
    void device_log_lines()
    {
        QFETCH(QString, line);
        QFETCH(int, kind);
        QFETCH(uint, address);
        QFETCH(int, length);
        const EmulatorEvent e = parse_emulator_line(line);
        QCOMPARE(int(e.kind), kind);
        QCOMPARE(uint(e.address), address);
        QCOMPARE(e.length, length);
        if (e.kind == EmulatorEvent::attach)
            QCOMPARE(e.serial, ours);
    }

    // The window's log read as what it shows; a failed write is told in words, which the
    // runner's own lines quoting dfu-util must not fake.
    void window_log_lines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("events");
        // B2 and B7 read the same, which matches the "offered, also again" meaning of the view.
        QTest::newRow("offer") << b2 << "view: upgrade offered";
        QTest::newRow("offer again") << "SM_B: entered B7: FW in dev. differs" << "view: upgrade offered";
        QTest::newRow("verifying") << b4 << "view: writing or verifying";
        QTest::newRow("done") << b6 << "view: done, done claimed";
        QTest::newRow("blank identity") << "SM_B: entered B9: Conn. to (DFU-SE) dev. with Empty OTP." << "view: refused (blank identity)";
        QTest::newRow("button on") << enabled << "button: on";
        QTest::newRow("click") << clicked << "go-ahead";
        QTest::newRow("stop") << "Trying to stop sm_A" << "stopped";
        QTest::newRow("told: not written") << "The firmware was not written: the device will not start normally."
                                           << "failed write told";
        QTest::newRow("told: download failed") << "Firmware download failed (dfu-util exit 74)" << "failed write told";
        // A failed read is not a failed write: the pattern needs download, write, writing or
        // upgrade before "fail".
        QTest::newRow("a failed read") << "Reading the firmware info block failed." << "";
        // This line starts with "Exit with", so the runner pattern discards it even though it
        // contains "Download failed".
        QTest::newRow("the runner quoting dfu-util")
            << "Exit with 74 from \"/tmp/upgrade_x/dfu-util\" (\"-D\", \"firmware.bin\") returned: \"Download failed\""
            << "";
        // "not started" has no failure word, so a download that never began is not told as a
        // failed write.
        QTest::newRow("a download not started") << "SM_A: Download not started: a stop was requested" << "";
        QTest::newRow("waiting for the written device") << awaiting << "awaiting the written device";
        QTest::newRow("the written device back") << written_back << "written device back";
        QTest::newRow("others named while waiting")
            << "SM_A: The written device A1 has not come back; listed instead: B2, C3. Nothing is done to them"
            << "named while waiting for A1: B2, C3";
        QTest::newRow("not verified, the device named")
            << "The firmware was written to A1, but not verified: the device did not come back" << "unverified told (A1)";
        QTest::newRow("not verified, at a stop")
            << "SM_A: The firmware image was written, but not verified: the program ends before reading it back"
            << "unverified told";
    }
    void window_log_lines()
    {
        QFETCH(QString, line);
        QFETCH(QString, events);
        QStringList texts;
        for (ToolEvent const& e : parse_window_log_line(line))
            texts << e.text();
        QCOMPARE(texts.join(QStringLiteral(", ")), events);
    }

    // Each run is written as its end's text and the blocks written. With image_bytes three blocks,
    // "completed 3" is a whole image.
    void downloads_on_the_device_data()
    {
        QTest::addColumn<Lines>("device");
        QTest::addColumn<QString>("ends"); // each run's end and blocks written
        QTest::newRow("whole image, leave") << upgrade_on_device() << "completed 3";
        // One block is written and the second is refused, so the run ends in a write error with
        // one block.
        QTest::newRow("refused block") << Lines{{0, "attach serial=A"}, {1, "erase 0x08000000 16384"},
                                                {2, "write 0x08000000 2048"}, {3, "write-error 0x08000800 2048"}}
                                       << "write error 1";
        QTest::newRow("vanished") << Lines{{0, "attach serial=A"}, {1, "erase 0x08000000 16384"},
                                           {2, "vanish during download at 0x08000000"}, {3, "detach"}}
                                  << "device vanished 0";
        // A detach directly followed by a swap counts as swapped out, not cut short.
        QTest::newRow("another device swapped in")
            << Lines{{0, "attach serial=A"}, {1, "erase 0x08000000 16384"}, {2, "write 0x08000000 2048"},
                     {3, "detach"}, {3, "swap"}, {4, "attach serial=B"}}
            << "swapped out 1";
        // A detach without a swap ends the run as cut short with the blocks so far. A leave before
        // the third block counts the same.
        QTest::newRow("cut off, device unplugged") << Lines{{0, "attach serial=A"}, {1, "erase 0x08000000 16384"},
                                                            {2, "write 0x08000000 2048"}, {3, "detach"}}
                                                   << "cut short 1";
        QTest::newRow("leave before the last block") << Lines{{0, "attach serial=A"}, {1, "erase 0x08000000 16384"},
                                                              {2, "write 0x08000000 2048"}, {3, "leave"}}
                                                     << "cut short 1";
        // A second dfu-util starts over on the same device: the first was cut off.
        QTest::newRow("started over") << Lines{{0, "attach serial=A"}, {1, "erase 0x08000000 16384"},
                                               {2, "write 0x08000000 2048"}, {3, "erase 0x08000000 16384"},
                                               {4, "write 0x08000000 2048"}, {5, "write 0x08000800 2048"},
                                               {6, "write 0x08001000 2048"}, {7, "vanish at leave"}}
                                      << "cut short 1, completed 3";
        // dfu-util erases every sector it needs first, then writes from the start.
        QTest::newRow("erased first, then written") << Lines{{0, "attach serial=A"}, {1, "erase 0x08000000 16384"},
                                                             {2, "erase 0x08004000 16384"}, {3, "write 0x08000000 2048"},
                                                             {4, "write 0x08000800 2048"}, {5, "write 0x08001000 2048"},
                                                             {6, "leave"}}
                                                    << "completed 3";
        // A run with no end line yet is reported as running, with no blocks.
        QTest::newRow("still writing") << Lines{{0, "attach serial=A"}, {1, "erase 0x08000000 16384"}} << "running 0";
    }
    void downloads_on_the_device()
    {
        QFETCH(Lines, device);
        QFETCH(QString, ends);
        QStringList texts;
        for (DownloadRun const& run : download_runs(device_log(device), image_bytes))
            texts << QStringLiteral("%1 %2").arg(run_end_text(run.end)).arg(run.blocks_written);
        QCOMPARE(texts.join(QStringLiteral(", ")), ends);
    }

    // Each expected piece must appear in the violation at the same position, and the counts must
    // be equal.
    void invariants_data()
    {
        QTest::addColumn<CycleRecord>("r");
        QTest::addColumn<QStringList>("broken"); // a piece of each violation, in order

        // The claim at 3800 is marked true and comes after the read-back ending at 3700. The
        // settle at 3700 expects done.
        CycleRecord clean = record(upgrade_on_device(), upgrade_in_window());
        clean.claims << DoneClaim{3800, true, QString()};
        clean.settles << settle_point(3700, View::done, "ours");
        QTest::newRow("a clean upgrade") << clean << QStringList();

        // Only the claim's flag changes, to false. The same history then gives a single "flash
        // differs".
        CycleRecord unequal = clean;
        unequal.claims = {DoneClaim{3800, false, QString()}};
        QTest::newRow("done over a flash unlike the image") << unequal << QStringList{"flash differs"};

        // mid(0,12) stops after the single-block read at 3300, so none of the three-block
        // read-back is present when done is claimed.
        CycleRecord unread = record(upgrade_on_device().mid(0, 12), upgrade_in_window());
        unread.claims << DoneClaim{3800, true, QString()};
        QTest::newRow("done with no read-back") << unread << QStringList{"without a read-back"};

        // The same history for a device of another product gives one violation, about the offer.
        CycleRecord refused = record(upgrade_on_device(), upgrade_in_window(), DeviceKind::other_product);
        QTest::newRow("another product written") << refused << QStringList{"no upgrade may be offered"};

        // Only the click is removed, so the write follows an offer without any go-ahead.
        Lines no_click = upgrade_in_window();
        no_click.removeAll({1000, clicked});
        QTest::newRow("written without a click") << record(upgrade_on_device(), no_click)
                                                 << QStringList{"no go-ahead given after its offer"};

        // Offered ours, another device swapped in, the click: the new one was never offered.
        Lines swapped = {{0, "attach serial=" + ours}, {200, "read 0x1FFF7800 512"}, {300, "read 0x08000000 2048"},
                         {800, "detach"}, {800, "swap"}, {810, "attach serial=" + other},
                         {1500, "erase 0x08000000 16384"}, {1600, "write 0x08000000 2048"}};
        // The offer at 500 was about ours. The click at 900 comes after the swap at 800, and one
        // block is written to the other, which never gets further. That gives two violations: the
        // write without its own offer, then the abandoned run.
        CycleRecord swap = record(swapped, {{500, enabled}, {500, b2}, {900, clicked}, {900, b3}});
        swap.devices.insert(other, DeviceKind::ours_older);
        QTest::newRow("written after a swap, before its offer")
            << swap << QStringList{"without having been offered", "abandoned"};

        // Two blocks are written, then a detach at 2500, so the run is abandoned.
        CycleRecord cut = record(upgrade_on_device().mid(0, 6) + Lines{{2500, "detach"}}, upgrade_in_window().mid(0, 6));
        QTest::newRow("write abandoned") << cut << QStringList{"abandoned: 2 of 3 blocks"};

        // The second block's write-error is stamped at 1700, the same time as its write, and the
        // list ends there.
        const Lines failing = upgrade_on_device().mid(0, 6) + Lines{{1700, "write-error 0x08000800 2048"}};
        // The window's line at 1800 matches the failed-write pattern, so the failure counts as
        // told.
        QTest::newRow("failed write told")
            << record(failing, upgrade_in_window().mid(0, 6) + Lines{{1800, "The firmware was not written."}})
            << QStringList();
        QTest::newRow("failed write untold") << record(failing, upgrade_in_window().mid(0, 6))
                                             << QStringList{"did not tell it"};
        CycleRecord stopped_quietly = record(failing, upgrade_in_window().mid(0, 6));
        // The end was asked at 1600, during the failing write. Status 0 then counts as not telling
        // the failure; the status 1 row below fits.
        stopped_quietly.ends << tool_end(2000, true, 1600, false, 0, false, false);
        QTest::newRow("failed write while ending, status 0") << stopped_quietly << QStringList{"without telling it"};
        CycleRecord stopped_truly = stopped_quietly;
        stopped_truly.ends = {tool_end(2000, true, 1600, false, 1, false, false)};
        QTest::newRow("failed write while ending, status 1") << stopped_truly << QStringList();

        // The failure stands, told, until the device goes: ending meanwhile is status 1.
        CycleRecord failure_standing = record(failing, upgrade_in_window().mid(0, 6) + Lines{{1800, "The firmware was not written."}});
        // The failure told at 1800 still stands when the tool ends at 6000, since ours never went
        // away, so status 1 fits.
        failure_standing.ends << tool_end(6000, true, 5000, false, 1, false, false);
        QTest::newRow("failure standing at the end, status 1") << failure_standing << QStringList();
        CycleRecord failure_over = failure_standing;
        // The appended lines add to the device history: ours gone at 3000 and another device
        // plugged. Status 1 no longer fits.
        failure_over.emulator << device_log({{3000, "detach"}, {3500, "attach serial=" + other}});
        failure_over.devices.insert(other, DeviceKind::ours_older);
        QTest::newRow("failure over, another device in its place, status 1")
            << failure_over << QStringList{"ended with exit status 1"};
        CycleRecord failure_gone = failure_standing;
        // Ours is seen again at 3500 and gone at 4000. That also ends the failure, so status 1 is
        // judged wrong.
        failure_gone.emulator << device_log({{3000, "detach"}, {3500, "attach serial=" + ours}, {4000, "detach"}});
        QTest::newRow("failure over, seen again and gone, status 1")
            << failure_gone << QStringList{"ended with exit status 1"};
        // Stopped (Q) while the failure stood: the tool no longer sees the device go.
        CycleRecord failure_stopped = failure_gone;
        // The stop at 3800 came while ours was still attached, before it left at 4000, so status 1
        // fits again.
        failure_stopped.ends = {tool_end(6000, true, 3800, false, 1, false, false)};
        QTest::newRow("stopped while the failure stood, status 1") << failure_stopped << QStringList();
        // A signal ending with the working directory left gives two violations, in that order.
        CycleRecord hung_up = record({}, {{0, b1}, {0, disabled}});
        hung_up.ends << tool_end(100, true, 50, true, 1, true, false);
        QTest::newRow("killed by SIGHUP") << hung_up << QStringList{"signal 1 instead", "working directory"};
        CycleRecord crashed = record({}, {{0, b1}});
        // This end was never requested, and signal 11 ended it, so the tool is judged to have
        // ended by itself.
        crashed.ends << tool_end(100, false, -1, true, 11, false, false);
        QTest::newRow("ended by itself") << crashed << QStringList{"by itself"};
        CycleRecord status = record({}, {{0, b1}});
        // There was no failure standing, so status 1 after a requested end is wrong.
        status.ends << tool_end(100, true, 50, false, 1, false, false);
        QTest::newRow("status 1 after an orderly stop") << status << QStringList{"ended with exit status 1"};

        // The window has 3 s after the device settled.
        CycleRecord late = record({{0, "attach serial=" + ours}}, {{0, b1}, {0, disabled}, {3500, enabled}, {3500, b2}});
        // The settle is at 0, and the offer shows at 3500, past the 3 s allowed. The in-time row's
        // 2500 is within it.
        late.settles << settle_point(0, View::offered, "ours");
        QTest::newRow("offer shown 3.5 s late") << late << QStringList{"should show upgrade offered"};
        CycleRecord in_time = record({{0, "attach serial=" + ours}}, {{0, b1}, {0, disabled}, {2500, enabled}, {2500, b2}});
        in_time.settles << settle_point(0, View::offered, "ours");
        QTest::newRow("offer shown in time") << in_time << QStringList();
        // B8 reads as refused (product), while the settle expects ours to be offered.
        CycleRecord refused_shown = record({}, {{0, b8}, {0, disabled}});
        refused_shown.settles << settle_point(0, View::offered, "ours");
        QTest::newRow("refused what is ours") << refused_shown << QStringList{"shows refused (product)"};
        // The A key pressed at 1000 explains the button being disabled at 1000, so the offered
        // view with the button off is not judged.
        CycleRecord a_key = record({}, {{0, enabled}, {0, b2}});
        a_key.tool << window_log({{1000, disabled}});
        a_key.a_presses << 1000;
        a_key.settles << settle_point(1000, View::offered, "ours");
        QTest::newRow("button turned off by the A key") << a_key << QStringList();
        // Turned on by hand with no device; the flow then verifies and leaves it so.
        CycleRecord a_key_before = record({}, {{0, b1}, {0, disabled}, {1000, enabled}, {2000, b4}, {2500, b6}});
        // The button is enabled by the key while nothing is plugged, and the flow later reaches
        // done without setting it. The settle at 2500 accepts the button on.
        a_key_before.a_presses << 1000;
        a_key_before.settles << settle_point(2500, View::done, "ours");
        QTest::newRow("button turned on by hand before the verification") << a_key_before << QStringList();
        // Turned on by hand in the cycle before, with the window left as it was: the press
        // carried to this cycle's start stands until the flow sets the button.
        CycleRecord a_key_carried = record({}, {{0, b1}, {0, enabled}});
        // A press stamped at 0 stands for one carried from the cycle before. It explains the
        // button on with no device at the settle at 200.
        a_key_carried.a_presses << 0;
        a_key_carried.settles << settle_point(200, View::none, "nothing plugged");
        QTest::newRow("button turned on by hand in the cycle before") << a_key_carried << QStringList();
        CycleRecord a_key_not_carried = a_key_carried;
        // Without the press, the same window breaks the button rule.
        a_key_not_carried.a_presses.clear();
        QTest::newRow("button enabled with no device, no hand on it")
            << a_key_not_carried << QStringList{"button enabled"};
        // The flow set the button again after the A key: it is judged again.
        CycleRecord a_key_undone = record({}, {{0, b2}, {0, enabled}, {1000, disabled}, {2000, b1}, {2000, disabled},
                                               {2500, b2}, {2500, enabled}, {2600, disabled}});
        // After the press at 1000, the flow goes through B1 and B2 and sets the button itself at
        // 2500 and 2600. The final disabled state is its own and is judged while offered.
        a_key_undone.a_presses << 1000;
        a_key_undone.settles << settle_point(2600, View::offered, "ours");
        QTest::newRow("A key overridden by the flow") << a_key_undone << QStringList{"button disabled"};
        // The flow left B3 for B1 just before the key was taken; the soak read both after
        // the press, in the window's order.
        CycleRecord a_key_raced = record({}, {{0, b3}, {0, enabled}, {1100, disabled}, {1100, b1}, {1100, enabled}});
        // These lines are stamped 1100, after the press at 1000. The enabled that follows b1 is
        // taken as the key's, so no violation is expected.
        a_key_raced.a_presses << 1000;
        a_key_raced.settles << settle_point(1100, View::none, "nothing plugged");
        QTest::newRow("A key taken right after the flow set the button") << a_key_raced << QStringList();
        CycleRecord a_key_then_flow = a_key_raced;
        // Here the flow disables the button at 1100 and enables it with B2 at 1500. That enabling
        // is the flow's own, so the settle expecting none reports the button.
        a_key_then_flow.tool = window_log({{0, b3}, {0, enabled}, {1100, disabled}, {1500, enabled}, {1500, b2}});
        a_key_then_flow.settles = {settle_point(1500, View::none, "nothing plugged")};
        QTest::newRow("the flow set the button after the A key") << a_key_then_flow << QStringList{"button enabled"};
        // A stop is seen at 500 while the button is still on, and the settle expecting stopped
        // reports it.
        CycleRecord still_offered = record({}, {{0, enabled}, {0, b2}, {500, "Trying to stop sm_A"}});
        still_offered.settles << settle_point(500, View::stopped, "stopped");
        QTest::newRow("stopped with the button enabled") << still_offered << QStringList{"button enabled"};
        // Asked to end during a write that failed, the window stays to tell it: it offers nothing.
        CycleRecord ending = record({}, {{0, b3}, {0, disabled}});
        ending.settles << settle_point(500, View::stopped, "the tool was asked to end");
        QTest::newRow("staying to tell a failure after an end request") << ending << QStringList();
        // The same end request while B2 is shown with the button on breaks the rule.
        CycleRecord ending_offers = record({}, {{0, b2}, {0, enabled}});
        ending_offers.settles << settle_point(500, View::stopped, "the tool was asked to end");
        QTest::newRow("offering after an end request") << ending_offers << QStringList{"button enabled"};
        CycleRecord gone = late;
        // The tool ended at 1000, before the offer at 3500 fell due, so the late offer of the
        // record it copies is no longer judged.
        gone.ends << tool_end(1000, true, 900, false, 0, false, false);
        QTest::newRow("no window to judge once the tool ended") << gone << QStringList();

        // After the write, ours stays away and another device is plugged in its place.
        CycleRecord verified_other = record(written_then_swapped() + Lines{{2700, "read 0x1FFF7800 512"}} + read_back(3500),
                                            awaiting_in_window() + Lines{{3400, written_back}, {3400, b4}, {3800, b6}});
        // The other device gives the read-back from 3500 to 3700, and the window claims done at
        // 3800. The claim is judged against ours, the written device, which was never read back.
        verified_other.devices.insert(other, DeviceKind::ours_current);
        verified_other.claims << DoneClaim{3800, true, QString()};
        QTest::newRow("swap after the write: done from the other device's read-back")
            << verified_other << QStringList{"without a read-back from the written device " + ours};
        // The other leaves at 4000, and ours comes back in its place and is read back from 4500 to
        // 4700. The settle at 4700 names ours, and done is accepted.
        CycleRecord back_in_place = record(written_then_swapped() + Lines{{4000, "detach"}, {4000, "swap"},
                                                                          {4010, "attach serial=" + ours},
                                                                          {4200, "read 0x1FFF7800 512"}}
                                               + read_back(4500),
                                           awaiting_in_window() + Lines{{4300, written_back}, {4300, b4}, {4800, b6}});
        back_in_place.devices.insert(other, DeviceKind::ours_current);
        back_in_place.claims << DoneClaim{4800, true, QString()};
        back_in_place.settles << settle_point(4700, View::done, "ours back", ours);
        QTest::newRow("swap after the write: ours back in the other's place, read back")
            << back_in_place << QStringList();
        // The settle at 2510 expects awaiting with the other plugged. The window waits and names
        // the other at 3000, so no violation is expected.
        CycleRecord awaited = record(written_then_swapped(), awaiting_in_window());
        awaited.devices.insert(other, DeviceKind::ours_current);
        awaited.settles << settle_point(2510, View::awaiting, "ours away, the other plugged", other);
        QTest::newRow("swap after the write: the window waits and names the other") << awaited << QStringList();
        // The window keeps only its awaiting line, so the other is never named.
        CycleRecord unnamed = awaited;
        unnamed.tool = window_log(upgrade_in_window().mid(0, 8) + Lines{{1950, awaiting}});
        QTest::newRow("swap after the write: the other not named") << unnamed << QStringList{"does not name"};
        // The B2 view at 2600 ends the wait in shown_at, so the window no longer shows awaiting.
        CycleRecord offers_other = awaited;
        offers_other.tool << window_log({{2600, b2}, {2600, enabled}});
        QTest::newRow("swap after the write: the other offered")
            << offers_other << QStringList{"should show awaiting the written device"};
        // The window never says it waits, so the expected awaiting view is missing.
        CycleRecord forgot = awaited;
        forgot.tool = window_log(upgrade_in_window().mid(0, 8));
        QTest::newRow("swap after the write: no word of waiting")
            << forgot << QStringList{"should show awaiting the written device"};
        // Ours left at 1910 and nothing was plugged since. The settle at 1910 expects awaiting,
        // which the window's line at 1950 gives.
        CycleRecord away = record(upgrade_on_device().mid(0, 9), upgrade_in_window().mid(0, 8) + Lines{{1950, awaiting}});
        away.settles << settle_point(1910, View::awaiting, "ours away, nothing plugged");
        QTest::newRow("ours away, nothing plugged: the window waits") << away << QStringList();
        CycleRecord closed_told = away;
        // The sequence's form names ours, so it is read as unverified told for that serial. The
        // requested end at 6100 with status 0 then needs nothing more.
        closed_told.tool << window_log({{6000, "The firmware was written to " + ours + ", but not verified: a stop came "
                                                                                      "before its read-back"}});
        closed_told.ends << tool_end(6100, true, 6000, false, 0, false, false);
        QTest::newRow("closed while waiting, told") << closed_told << QStringList();
        // The worker's form names no device, and it is accepted in place of the sequence's line.
        CycleRecord stopped_told = closed_told;
        stopped_told.tool = window_log(upgrade_in_window().mid(0, 8)
                                       + Lines{{1950, awaiting},
                                               {6000, "SM_A: The firmware image was written, but not verified: the "
                                                      "program ends before reading it back"}});
        QTest::newRow("closed while waiting, told by the worker") << stopped_told << QStringList();
        // This end has no word that the write went unverified, so it is reported for ours.
        CycleRecord closed_untold = away;
        closed_untold.ends << tool_end(6100, true, 6000, false, 0, false, false);
        QTest::newRow("closed while waiting, untold")
            << closed_untold << QStringList{"without saying that the firmware written to " + ours + " was not verified"};

        // The command line after a swap after its write.
        CycleRecord cli_other = record(written_then_swapped() + Lines{{2700, "read 0x1FFF7800 512"}} + read_back(3500), {});
        // Without window views, only the command-line events from cli_said count. Here "upgraded"
        // about ours follows a read-back from the other, the same violation as the window row.
        cli_other.window_views = false;
        cli_other.devices.insert(other, DeviceKind::ours_current);
        cli_other.tool << cli_said(3800, "upgraded");
        cli_other.claims << DoneClaim{3800, true, ours};
        QTest::newRow("command line: upgraded from the other device's read-back")
            << cli_other << QStringList{"without a read-back from the written device " + ours};
        // The first word, "not-back", is about ours. The done claim and the settle are about the
        // other, verified from its own read-back, so no violation is expected.
        CycleRecord cli_then_other = cli_other;
        cli_then_other.tool = cli_said(2600, "not-back") + cli_said(3800, "current", other);
        cli_then_other.claims = {DoneClaim{3800, true, other}};
        cli_then_other.settles << settle_point(3700, View::done, "the other plugged", other);
        QTest::newRow("command line: not-back, then the other verified") << cli_then_other << QStringList();
        // The command line says nothing while it waits, and the settle expects awaiting with the
        // other plugged. Silence fits.
        CycleRecord cli_awaiting = record(written_then_swapped(), {});
        cli_awaiting.window_views = false;
        cli_awaiting.devices.insert(other, DeviceKind::ours_current);
        cli_awaiting.settles << settle_point(2510, View::awaiting, "ours away, the other plugged", other);
        QTest::newRow("command line: silent about the other while waiting") << cli_awaiting << QStringList();
        // "current" about the other at 3000 comes with no read-back of its own in the record. It
        // is also said during the wait, which gives two violations.
        CycleRecord cli_talks = cli_awaiting;
        cli_talks.tool << cli_said(3000, "current", other);
        cli_talks.claims << DoneClaim{3000, true, other};
        QTest::newRow("command line: the other worked while waiting")
            << cli_talks << QStringList{"without a read-back of the whole image", "it should say awaiting"};
        // "not-back" about ours, then an end of its own accord with status 6. The front judged the
        // status and gave no verdict, so nothing is reported.
        CycleRecord cli_not_back = cli_awaiting;
        cli_not_back.tool << cli_said(22000, "not-back");
        cli_not_back.ends << tool_end(22100, false, -1, false, 6, false, false, true, true, QString());
        QTest::newRow("command line: not-back, status 6") << cli_not_back << QStringList();
        // The tool ended by itself with status 2 and never said anything about ours after its
        // write.
        CycleRecord cli_mute = cli_awaiting;
        cli_mute.ends << tool_end(22100, false, -1, false, 2, false, false, true, true, QString());
        QTest::newRow("command line: ended without a word about the written device")
            << cli_mute << QStringList{"without saying that the firmware written to " + ours};

        // The command line: its command is the go-ahead, its words name the device.
        CycleRecord cli = record(upgrade_on_device(), {});
        // The command line's own command counts as the go-ahead, so no click is needed. Its claim
        // and settle name ours.
        cli.window_views = false;
        cli.tool << cli_said(3800, "upgraded");
        cli.claims << DoneClaim{3800, true, ours};
        cli.settles << settle_point(3700, View::done, "ours", ours);
        QTest::newRow("command line: a clean upgrade") << cli << QStringList();
        // The user swapped another device in during the command line's write: it must tell it failed.
        const Lines swapped_out = upgrade_on_device().mid(0, 5) + Lines{{1650, "detach"}, {1650, "swap"},
                                                                        {1700, "attach serial=" + other}};
        // One block is written at 1600, then the other device, of another product, is swapped in
        // at 1650. The command line must report the failed write.
        CycleRecord cli_swapped = record(swapped_out, {});
        cli_swapped.window_views = false;
        cli_swapped.devices.insert(other, DeviceKind::other_product);
        CycleRecord cli_swapped_told = cli_swapped;
        cli_swapped_told.tool << cli_said(1900, "write-failed");
        QTest::newRow("command line: write cut by a swap, told") << cli_swapped_told << QStringList();
        QTest::newRow("command line: write cut by a swap, untold") << cli_swapped << QStringList{"did not tell it"};
        CycleRecord cli_unjudged = cli;
        // Only the attach and the lines from the erase on are kept, so the two reads before the
        // write are gone.
        cli_unjudged.emulator = device_log(Lines{upgrade_on_device().first()} + upgrade_on_device().mid(3));
        QTest::newRow("command line: written without reading it")
            << cli_unjudged << QStringList{"without its identity read"};
        // The "another product" message makes this a refused (product) word about ours, which the
        // settle expects to be offered. Two violations follow: the word itself and the last word
        // standing.
        CycleRecord cli_lie = record({{0, "attach serial=" + ours}, {200, "read 0x1FFF7800 512"}}, {});
        cli_lie.window_views = false;
        cli_lie.tool << cli_said(400, "refused", ours, "refused: another product");
        cli_lie.settles << settle_point(400, View::offered, "ours", ours);
        QTest::newRow("command line: refused what is ours")
            << cli_lie << QStringList{"said refused (product) about", "last word about it says refused (product)"};
        // With no words at all, a plugged device of ours is met with silence.
        CycleRecord cli_silent = cli_lie;
        cli_silent.tool.clear();
        QTest::newRow("command line: silent about a device plugged") << cli_silent << QStringList{"says nothing"};
        // "unusable" fits a settle at 4000 marked was_unusable, for a device held elsewhere when
        // it was plugged.
        CycleRecord cli_held = cli_silent;
        cli_held.tool << cli_said(400, "unusable");
        cli_held.settles = {settle_point(4000, View::offered, "ours", ours, true)};
        QTest::newRow("command line: unusable while it was held") << cli_held << QStringList();
        // The settle finds nothing plugged, so the earlier "write-failed" is about a device since
        // gone and is not judged.
        CycleRecord cli_stale = cli_held;
        cli_stale.settles = {settle_point(4000, View::none, "nothing plugged")};
        cli_stale.tool = cli_said(400, "write-failed");
        QTest::newRow("command line: a word about a device since gone") << cli_stale << QStringList();
        // The end by itself after "upgraded" carries an empty verdict from the front, so the
        // status fits.
        CycleRecord cli_upgrade_end = cli;
        cli_upgrade_end.ends << tool_end(3900, false, -1, false, 0, false, false, true, true, QString());
        QTest::newRow("command line: upgrade ends by itself") << cli_upgrade_end << QStringList();
        // The violation's text comes from the status_verdict the front gave, so the row looks for
        // its "status 4".
        CycleRecord cli_bad_status = cli;
        cli_bad_status.ends << tool_end(3900, false, -1, false, 4, false, false, true, true, "status 4 after saying upgraded");
        QTest::newRow("command line: a status unlike its words") << cli_bad_status << QStringList{"status 4"};
    }
    // The counts are compared first, so a missing or extra violation fails before any text is
    // checked.
    void invariants()
    {
        QFETCH(CycleRecord, r);
        QFETCH(QStringList, broken);
        const QStringList violations = judge(r);
        QCOMPARE(violations.size(), broken.size());
        for (int i = 0; i < broken.size(); ++i)
            QVERIFY2(violations[i].contains(broken[i]), qPrintable(violations[i]));
    }

    // The device the tool still answers for: the last write ran to its end, and neither a
    // whole read-back from that device nor a word about it came since.
    void awaited_written_device_data()
    {
        QTest::addColumn<CycleRecord>("r");
        QTest::addColumn<int>("ms");
        QTest::addColumn<QString>("awaited");
        // This record is shared: the write ends at 1910, and only the other device is plugged
        // later.
        const CycleRecord away = record(written_then_swapped(), awaiting_in_window());
        // Without any write, no device is awaited.
        QTest::newRow("no write") << record(upgrade_on_device().mid(0, 3), {}) << 5000 << QString();
        // At 1850 the third block has been written, but the leave at 1900 has not come yet, so the
        // write has not run to its end.
        QTest::newRow("still writing") << away << 1850 << QString();
        QTest::newRow("written, away") << away << 5000 << ours;
        const Lines failing = upgrade_on_device().mid(0, 6) + Lines{{1700, "write-error 0x08000800 2048"}};
        // A failed write leaves nothing awaited.
        QTest::newRow("the write failed") << record(failing, {}) << 5000 << QString();
        // The whole three-block read-back from ours ends the wait.
        QTest::newRow("read back whole") << record(upgrade_on_device(), {}) << 5000 << QString();
        // mid(0,14) lacks the third block's read-back, so ours is still awaited.
        QTest::newRow("read back in part")
            << record(upgrade_on_device().mid(0, 14), {}) << 5000 << ours;
        // A read-back from the other device does not count for ours.
        QTest::newRow("another device read back")
            << record(written_then_swapped() + read_back(3500), {}) << 5000 << ours;
        CycleRecord told = away;
        told.tool << window_log({{4000, "SM_A: The firmware image was written, but not verified: the program ends "
                                        "before reading it back"}});
        // The worker's word at 4000 ends the wait by 5000. At 3900 it has not been said yet, so
        // ours is still awaited.
        QTest::newRow("told not verified") << told << 5000 << QString();
        QTest::newRow("told after the moment asked") << told << 3900 << ours;
        CycleRecord said = away;
        said.tool << cli_said(4000, "not-back");
        // The command line's "not-back" about ours is a word about it and ends the wait.
        QTest::newRow("the command line's word") << said << 5000 << QString();
        CycleRecord said_other = away;
        said_other.tool << cli_said(4000, "current", other);
        // A word about another serial leaves ours awaited.
        QTest::newRow("a word about another device") << said_other << 5000 << ours;
    }
    void awaited_written_device()
    {
        QFETCH(CycleRecord, r);
        QFETCH(int, ms);
        QFETCH(QString, awaited);
        // The namespace is written out because the slot has the same name as the function.
        QCOMPARE(Chaos::awaited_written_device(r, ms), awaited);
    }

    // Each row is compared with 20 descriptors, 6 threads and 60000 kB. One more descriptor or
    // thread is a violation, and fewer is not. Memory may grow by up to 8192 kB, and 8193 is one
    // too many.
    void resource_figures_data()
    {
        QTest::addColumn<int>("fds");
        QTest::addColumn<int>("threads");
        QTest::addColumn<int>("rss_kb");
        QTest::addColumn<int>("violations");
        QTest::newRow("flat") << 20 << 6 << 60000 << 0;
        QTest::newRow("fewer") << 19 << 5 << 50000 << 0;
        QTest::newRow("a descriptor more") << 21 << 6 << 60000 << 1;
        QTest::newRow("a thread more") << 20 << 7 << 60000 << 1;
        QTest::newRow("memory within the limit") << 20 << 6 << 60000 + 8192 << 0;
        QTest::newRow("memory beyond it") << 20 << 6 << 60000 + 8193 << 1;
    }
    void resource_figures()
    {
        QFETCH(int, fds);
        QFETCH(int, threads);
        QFETCH(int, rss_kb);
        QFETCH(int, violations);
        // The first argument is the baseline and the second the later figures, and each row
        // expects a given number of violations.
        QCOMPARE(resource_violations({20, 6, 60000}, {fds, threads, rss_kb}).size(), violations);
    }
};

// Only the parsers and the judge run here, so no GUI is needed.
QTEST_GUILESS_MAIN(TestChaosJudge)
#include "tst_chaos_judge.moc"
