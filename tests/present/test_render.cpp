// What the window says in each situation: a table of screen models and the texts they show.
#include "device/revision.h"
#include "present/heard.h"
#include "present/render.h"
#include "present/words.h"

#include <QtTest>

namespace {

using Flow = ScreenModel::Flow;
using Write = ScreenModel::Write;

// The cable hint and start caption are plain test values put into every model; the rows expect
// them back unchanged, so a renderer that rewrote either one would fail each row that shows the
// hint or the button.
const QString hint = QStringLiteral("The USB cable must have a 'Micro B' plug and a 'Type A' plug.");
// Every row but the "differs" one expects this caption as the button text, so the renderer passes
// the model's caption through unless the flow asks for a second write.
const QString start = QStringLiteral("4. Click here to start upgrade");
// With no device the status says that the tool is looking for one.
const QString looking = hint + QStringLiteral("\nLooking for the device…");

// Builds a device info whose validity follows blank: false gives a valid device with a non-blank
// OTP area, and true clears both valid flags and marks the OTP area blank, as the blank-identity
// rows need.
DFU::DeviceInfo device(Device::Type type, QString const& revision, bool blank = false)
{
    // Fields not set below keep their default values.
    DFU::DeviceInfo info;
    info.valid = !blank;
    info.type = type;
    info.FW_revision = revision;
    // The type goes into the first byte of the raw product info, so the OTP product and info.type
    // name the same type; the other three bytes are the same for every device built here.
    info.OTP_info.product =
        Device::make_ProductInfo(Device::ProductInfoRaw{std::uint8_t(type), 0xFF, 0xFF, 0xFF});
    info.OTP_info.valid = !blank;
    info.OTP_info.blank = blank;
    return info;
}

// Every row starts from this model: hint, caption and carried firmware are fixed, so rows differ
// only in the fields they set afterwards. With no device given, the default DeviceInfo stands for
// "nothing listed".
ScreenModel model(Flow flow, DFU::DeviceInfo const& info = DFU::DeviceInfo())
{
    ScreenModel m;
    m.flow = flow;
    m.device = info;
    // The flow hands over the engine's verdict on the device with it.
    m.judgement = judge_device(info, {Device::Halkora, QStringLiteral("3.2.0"), false});
    m.cable_hint = hint;
    m.start_caption = start;
    // The carried type and revision must match what judge_device is given just above; otherwise
    // the verdict and the texts naming the carried firmware would disagree.
    m.carried_type = Device::Halkora;
    m.carried_revision = QStringLiteral("3.2.0");
    return m;
}

} // namespace

// QTest::addColumn and QFETCH need each column type registered as a metatype; without these
// declarations the data functions do not compile.
Q_DECLARE_METATYPE(ScreenModel)
Q_DECLARE_METATYPE(ScreenView::Bar)
Q_DECLARE_METATYPE(ScreenView::Focus)
Q_DECLARE_METATYPE(ScreenView::Severity)
Q_DECLARE_METATYPE(AccessFacts::Seat)

class TestRender : public QObject {
    Q_OBJECT

private slots:
    // Each row: a situation, and the status line, reason line, button, bar and focus
    // that the window shows for it.
    void screens_data()
    {
        // Each row must stream values in this column order and count, with matching types, or
        // QTest rejects the row when it runs.
        QTest::addColumn<ScreenModel>("m");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("button");
        QTest::addColumn<ScreenView::Bar>("bar");
        // Empty in every row whose bar is Hidden.
        QTest::addColumn<QString>("bar_text");
        QTest::addColumn<ScreenView::Focus>("focus");
        // A null QString where there is no notice; only the failed-write rows carry one.
        QTest::addColumn<QString>("notice");
        using Bar = ScreenView::Bar;
        using Focus = ScreenView::Focus;
        // Shorthand for a valid device of the carried type with the given revision.
        const auto m30 = [](QString const& revision) { return device(Device::Halkora, revision); };

        // The status is the hint, a newline, then the looking line. The reason is empty and focus
        // stays on the status, because there is nothing to click.
        QTest::newRow("no device") << model(Flow::NoDevice) << looking << "" << start << Bar::Hidden << "" << Focus::Status << QString();
        {
            ScreenModel m = model(Flow::NoDevice);
            // A problem replaces the whole status with one message, so the hint set by model()
            // does not show.
            m.problem = DFU::DeviceProblem::several_devices;
            // One message, and no cable hint beside it.
            QTest::newRow("two devices") << m
                                         << "More than one DFU device is connected.\nDisconnect all but the one to upgrade."
                                         << "" << start << Bar::Hidden << "" << Focus::Status << QString();
            // The same model is reused and only the problem changes. Access keeps its defaults
            // here; the permission test covers the other seats.
            m.problem = DFU::DeviceProblem::no_access;
            QTest::newRow("no permission")
                << m
                << "A device is connected, but you have no permission to use it. Install the rule\n"
                   "/usr/lib/udev/rules.d/70-vantrel-dfu.rules (in the package), then reconnect it."
                << "" << start << Bar::Hidden << "" << Focus::Status << QString();
        }
        // An older revision on the device makes an offer, so focus moves to the button and no
        // reason line is shown.
        QTest::newRow("offered, older on the device")
            << model(Flow::Offered, m30(QStringLiteral("3.1.0"))) << "Connected to Vantrel M30 (firmware 3.1.0)." << ""
            << start << Bar::Hidden << "" << Focus::Button << QString();
        // The revisions are compared by number: 10 > 2, so the device is newer and the status adds
        // the downgrade warning. Compared as text, "3.10.0" would sort below "3.2.0".
        QTest::newRow("offered, newer on the device: installs an older version")
            << model(Flow::Offered, m30(QStringLiteral("3.10.0")))
            << "Connected to Vantrel M30 (firmware 3.10.0).\nThis installs an older version: 3.2.0." << "" << start
            << Bar::Hidden << "" << Focus::Button << QString();
        // An empty revision gives "firmware version unknown" instead of an empty pair of
        // parentheses.
        QTest::newRow("offered, unknown revision")
            << model(Flow::Offered, m30(QString())) << "Connected to Vantrel M30 (firmware version unknown)." << ""
            << start << Bar::Hidden << "" << Focus::Button << QString();
        // Text from the device is passed on as it is; the window shows it as plain text.
        QTest::newRow("revision with markup and a placeholder")
            << model(Flow::Offered, m30(QStringLiteral("0.9<b>%1</b>")))
            << "Connected to Vantrel M30 (firmware 0.9<b>%1</b>)." << "" << start << Bar::Hidden << "" << Focus::Button << QString();
        // The reason line names the products the carried firmware is for, using the product names
        // tested below. Focus stays on the status because nothing is offered.
        QTest::newRow("other product")
            << model(Flow::Refused, device(Device::Durna, QStringLiteral("1.0")))
            << "Connected to Vantrel R7Z (firmware 1.0)."
            << "No upgrade: this firmware is for Vantrel M30 Plus / Vantrel M30 only." << start << Bar::Hidden << ""
            << Focus::Status << QString();
        // An unknown type has no product name, so the status uses the general sentence in place of
        // a name.
        QTest::newRow("unknown product")
            << model(Flow::Refused, device(Device::Unknown, QStringLiteral("1.0")))
            << "Connected to a device of a product this tool does not know. Check that it is the device to upgrade."
            << "No upgrade: this firmware is for Vantrel M30 Plus / Vantrel M30 only." << start << Bar::Hidden << ""
            << Focus::Status << QString();
        // A blank OTP area gives its own status. The reason sends the device to service instead of
        // naming products.
        QTest::newRow("blank identity")
            << model(Flow::BlankIdentity, device(Device::Undefined, QString(), true))
            << "Connected to a device without a product identity (its OTP area is blank)."
            << "No upgrade: please send this device to Vantrel service." << start << Bar::Hidden << ""
            << Focus::Status << QString();
        {
            ScreenModel m = model(Flow::BlankIdentity, device(Device::Undefined, QString(), true));
            // With offered set, the reason line clears and focus moves to the button, although the
            // flow is still BlankIdentity.
            m.offered = true;
            QTest::newRow("blank identity, offered by a service build")
                << m << "Connected to a device without a product identity (its OTP area is blank)." << "" << start
                << Bar::Hidden << "" << Focus::Button << QString();
        }
        // A running download shows a Running bar with its caption. The status warns against
        // disconnecting, and focus stays off the button.
        QTest::newRow("downloading")
            << model(Flow::Downloading, m30(QStringLiteral("3.1.0")))
            << "Writing firmware 3.2.0 to Vantrel M30. Do not disconnect the device." << "" << start << Bar::Running
            << "Upgrading firmware" << Focus::Status << QString();
        {
            ScreenModel m = model(Flow::Downloading, m30(QStringLiteral("3.1.0")));
            // A requested stop changes only the status; the bar keeps running until the download
            // ends.
            m.stopping = true;
            QTest::newRow("downloading, stop requested")
                << m
                << "Finishing the firmware download. The tool will close when it is done; do not disconnect the device."
                << "" << start << Bar::Running << "Upgrading firmware" << Focus::Status << QString();
        }
        {
            // Between the write and the verification: never the cable hint.
            ScreenModel m = model(Flow::NoDevice);
            // After a write the flow is NoDevice, yet the status is the restart wait without the
            // hint, with waited_s appended: 12 gives "(12 s)".
            m.write = Write::Written;
            m.waited_s = 12;
            QTest::newRow("written, waiting for the restart")
                << m
                << "Firmware written. Waiting for the device to restart for verification — do not disconnect it. (12 s)"
                << "" << start << Bar::Hidden << "" << Focus::Status << QString();
            // The expected text names 60 s, so this row passes only while the limit the renderer
            // states is 60. Reaching the limit replaces the waiting text with the reconnect
            // advice.
            m.waited_s = m.return_limit_s;
            QTest::newRow("written, not back in time")
                << m
                << "The device has not restarted for verification within 60 s. Disconnect its power cable, then press "
                   "\"Settings\" while connecting it again."
                << "" << start << Bar::Hidden << "" << Focus::Status << QString();
            // Another device listed while the written one is awaited: named, left alone.
            ScreenModel w = m;
            // Once a written serial is known and another device is listed, the status names the
            // written serial and the reason names the other one. waited_s is still at the limit
            // from above.
            w.written_serial = QStringLiteral("3276365D3133");
            w.others_instead = QStringList{QStringLiteral("2059386B4E31")};
            QTest::newRow("written, another device instead")
                << w
                << "The written device (serial 3276365D3133) has not come back to be verified. Reconnect it: disconnect "
                   "its power cable, then press \"Settings\" while connecting it again."
                << "Another device is connected (serial 2059386B4E31): nothing is done to it until the written device "
                   "is back."
                << start << Bar::Hidden << "" << Focus::Status << QString();
            // The wait over: told alone, and beside another device that is served.
            w.others_instead.clear();
            // Unverified with nothing else listed gives the same status as above with an empty
            // reason.
            w.write = Write::Unverified;
            QTest::newRow("written, not verified, nothing connected")
                << w
                << "The written device (serial 3276365D3133) has not come back to be verified. Reconnect it: disconnect "
                   "its power cable, then press \"Settings\" while connecting it again."
                << "" << start << Bar::Hidden << "" << Focus::Status << QString();
            // A fresh model: another device is offered. Its status leads, the unverified note
            // moves to the reason line, and focus goes to the button.
            ScreenModel served = model(Flow::Offered, device(Device::Halkora, QStringLiteral("3.1.0")));
            served.write = Write::Unverified;
            served.written_serial = QStringLiteral("3276365D3133");
            QTest::newRow("written, not verified, another offered")
                << served << "Connected to Vantrel M30 (firmware 3.1.0)."
                << "Not verified: the written device (serial 3276365D3133) has not come back." << start << Bar::Hidden
                << "" << Focus::Button << QString();
            // Here the reason line already holds the refusal, so the unverified note is added as
            // the status's second line.
            ScreenModel refused = model(Flow::Refused, device(Device::Durna, QStringLiteral("1.0")));
            refused.write = Write::Unverified;
            refused.written_serial = QStringLiteral("3276365D3133");
            QTest::newRow("written, not verified, another refused")
                << refused
                << "Connected to Vantrel R7Z (firmware 1.0).\nNot verified: the written device (serial 3276365D3133) "
                   "has not come back."
                << "No upgrade: this firmware is for Vantrel M30 Plus / Vantrel M30 only." << start << Bar::Hidden << ""
                << Focus::Status << QString();
            // m still has waited_s at the limit and write Written; the several-devices problem
            // outranks the wait message.
            m.write = Write::Written;
            m.problem = DFU::DeviceProblem::several_devices;
            QTest::newRow("written, then two devices")
                << m << "More than one DFU device is connected.\nDisconnect all but the one to upgrade." << "" << start
                << Bar::Hidden << "" << Focus::Status << QString();
        }
        {
            // A write that failed is told in place of the status and reason lines until its
            // device goes or the upgrade is clicked again; the lines beneath go on.
            const QString failed_goes_on = QStringLiteral(
                "The firmware was not written. The device will not start normally until an upgrade succeeds. "
                "It stays in its bootloader: keep it connected, or reconnect it while pressing \"Settings\", and "
                "click again.");
            // Differs from failed_goes_on only in its last sentence, which is chosen once the tool
            // has stopped or is stopping.
            const QString failed_stopped = QStringLiteral(
                "The firmware was not written. The device will not start normally until an upgrade succeeds. "
                "It stays in its bootloader. The tool has stopped: close it, start it again and upgrade the "
                "device.");
            // Once the tool has stopped, this status replaces whatever the flow would show.
            const QString stopped = QStringLiteral("The tool has stopped looking for devices. Close the window to quit.");
            ScreenModel m = model(Flow::Downloading, m30(QStringLiteral("3.1.0")));
            // Even though the flow is still Downloading, a failed write hides the bar. The status
            // is unchanged and the notice carries the failure.
            m.write = Write::Failed;
            // The bar of the failed download goes.
            QTest::newRow("write failed") << m << "Writing firmware 3.2.0 to Vantrel M30. Do not disconnect the device."
                                          << "" << start << Bar::Hidden << "" << Focus::Status << failed_goes_on;
            // The device has gone, so the status falls back to the hint and looking line. No
            // restart wait is shown, and the notice stays.
            m.flow = Flow::NoDevice;
            m.device = DFU::DeviceInfo();
            // Not waiting for a restart: the device stays in its bootloader.
            QTest::newRow("write failed, device not listed yet")
                << m << looking << "" << start << Bar::Hidden << "" << Focus::Status << failed_goes_on;
            // Offered again: focus goes to the button and the notice is still shown.
            m.flow = Flow::Offered;
            m.device = m30(QString());
            m.offered = true;
            QTest::newRow("write failed, offered again")
                << m << "Connected to Vantrel M30 (firmware version unknown)." << "" << start << Bar::Hidden << ""
                << Focus::Button << failed_goes_on;
            // Stopping wins over the offer: the status becomes the stopped line, focus leaves the
            // button, and the notice switches to its stopped form.
            m.stopped = true;
            QTest::newRow("write failed, then stopped")
                << m << stopped << "" << start << Bar::Hidden << "" << Focus::Status << failed_stopped;
            // m is rebuilt so that stopped and offered from the rows above do not carry over.
            m = model(Flow::Downloading, m30(QStringLiteral("3.1.0")));
            m.stopping = true;
            m.write = Write::Failed;
            // A pending stop keeps its "finishing" status, while the notice already uses the
            // stopped form.
            QTest::newRow("write failed while a stop waited for it")
                << m
                << "Finishing the firmware download. The tool will close when it is done; do not disconnect the device."
                << "" << start << Bar::Hidden << "" << Focus::Status << failed_stopped;

            // Stopped with nothing else set: the stopped line alone, with no notice.
            m = model(Flow::NoDevice);
            m.stopped = true;
            QTest::newRow("stopped") << m << stopped << "" << start << Bar::Hidden << "" << Focus::Status << QString();
            // The stopped line also replaces a refusal, and its reason line is dropped.
            m = model(Flow::Refused, device(Device::Durna, QStringLiteral("1.0")));
            m.stopped = true;
            QTest::newRow("stopped beside another product")
                << m << stopped << "" << start << Bar::Hidden << "" << Focus::Status << QString();
            // A stop during the read-back hides the Running bar.
            m = model(Flow::Verifying, m30(QStringLiteral("3.2.0")));
            m.stopped = true;
            // The read-back was cut short: its bar goes.
            QTest::newRow("stopped during the read-back")
                << m << stopped << "" << start << Bar::Hidden << "" << Focus::Status << QString();
            // After a verified write, the Full bar and its "Done" caption stay even once the tool
            // has stopped.
            m.flow = Flow::Matches;
            m.verifying_after_write = true;
            // What was verified stays true.
            QTest::newRow("stopped after a verified upgrade")
                << m << stopped << "" << start << Bar::Full << "Done. Disconnect USB cable." << Focus::Status
                << QString();
        }
        {
            ScreenModel m = model(Flow::NoDevice);
            // An unreadable device gets a retry message in place of the hint.
            m.problem = DFU::DeviceProblem::unreadable;
            QTest::newRow("unreadable device")
                << m
                << "A device is connected but could not be read; trying again…\n"
                   "If this goes on, disconnect it and connect it again in bootloader mode."
                << "" << start << Bar::Hidden << "" << Focus::Status << QString();
        }
        {
            // With verifying_after_write set, the status says the firmware was written. The bar
            // caption names the read-back.
            ScreenModel m = model(Flow::Verifying, m30(QStringLiteral("3.2.0")));
            m.verifying_after_write = true;
            QTest::newRow("verifying after the write")
                << m << "Firmware written. Reading it back from Vantrel M30 to verify it — do not disconnect it." << ""
                << start << Bar::Running << "Uploading & verifying" << Focus::Status << QString();
            // The verified upgrade fills the bar, and its caption tells the user to unplug.
            m.flow = Flow::Matches;
            QTest::newRow("upgraded and verified")
                << m << "Vantrel M30 upgraded to firmware 3.2.0 and verified." << "" << start << Bar::Full
                << "Done. Disconnect USB cable." << Focus::Status << QString();
            // A mismatch after the write changes the button caption and moves focus to it, so the
            // user can write again. The bar is hidden.
            m.flow = Flow::Differs;
            QTest::newRow("read back differs after the write")
                << m
                << "FW differs: the firmware read back from Vantrel M30 does not match the image.\nClick the button to "
                   "write it again."
                << "" << "4. Click here to write again" << Bar::Hidden << "" << Focus::Button << QString();
        }
        // Without verifying_after_write, the same read-back is described as checking firmware that
        // is already current.
        QTest::newRow("already current: verifying")
            << model(Flow::Verifying, m30(QStringLiteral("3.2.0")))
            << "Vantrel M30 already runs firmware 3.2.0. Reading it back to verify it — do not disconnect it." << ""
            << start << Bar::Running << "Uploading & verifying" << Focus::Status << QString();
        // Nothing was written: never "Done" as after an upgrade.
        QTest::newRow("already current and verified")
            << model(Flow::Matches, m30(QStringLiteral("3.2.0")))
            << "Vantrel M30 already runs firmware 3.2.0, verified by reading it back. Nothing was written." << ""
            << start << Bar::Full << "Up to date. Disconnect USB cable." << Focus::Status << QString();
        {
            // cannot_work and a busy problem are both set. The cannot_work text wins, and the
            // problem's message does not show.
            ScreenModel m = model(Flow::NoDevice);
            m.cannot_work = QStringLiteral("The tool cannot work: the simulated dfu-util does not run.");
            m.problem = DFU::DeviceProblem::busy;
            QTest::newRow("cannot work") << m << "The tool cannot work: the simulated dfu-util does not run." << ""
                                         << start << Bar::Hidden << "" << Focus::Status << QString();
        }
    }

    // Renders each row and compares all seven fields. It then checks the spoken status and two
    // strings the status must never contain.
    void screens()
    {
        QFETCH(ScreenModel, m);
        const ScreenView view = render(m);
        QTEST(view.status, "status");
        QTEST(view.reason, "reason");
        QTEST(view.button, "button");
        QTEST(view.bar, "bar");
        QTEST(view.bar_text, "bar_text");
        QTEST(view.focus, "focus");
        QTEST(view.notice, "notice");
        // A screen reader is not told the running count of seconds, only what it counts.
        const QRegularExpression count(QStringLiteral("\\(\\d+ s\\)$"));
        // The spoken status is expected only when the status ends in a count; in every other row
        // it must be empty.
        if (view.status.contains(count))
            QCOMPARE(view.spoken_status, QString(view.status).remove(count).trimmed());
        else
            QVERIFY(view.spoken_status.isEmpty());
        // Words such as "N/A" or "a M30" never show.
        QVERIFY(!view.status.contains(QLatin1String("N/A")));
        // Guards against a wrong article before the product name, which a sentence with a
        // placeholder for the name could produce.
        QVERIFY(!view.status.contains(QLatin1String("a M30")));
    }

    // What a screen reader is given for a view, and whether it is an error: the words in
    // reading order, each once, the running count left out, the notice alone.
    void heard_data()
    {
        // Each row gives a model, the single string heard_words builds from its view, and the
        // severity the view reports.
        QTest::addColumn<ScreenModel>("m");
        QTest::addColumn<QString>("heard");
        QTest::addColumn<ScreenView::Severity>("severity");
        using Severity = ScreenView::Severity;
        const auto m30 = [](QString const& revision) { return device(Device::Halkora, revision); };
        // The newline in the status is heard as a space: the hint, a space, then the looking line.
        QTest::newRow("no device") << model(Flow::NoDevice) << hint + " Looking for the device…" << Severity::Normal;
        // The reason is read before the status, the reverse of their order on screen.
        QTest::newRow("refused: why, then what")
            << model(Flow::Refused, device(Device::Durna, QStringLiteral("1.0")))
            << "No upgrade: this firmware is for Vantrel M30 Plus / Vantrel M30 only. "
               "Connected to Vantrel R7Z (firmware 1.0)."
            << Severity::Normal;
        ScreenModel m = model(Flow::NoDevice);
        m.write = Write::Written;
        m.waited_s = 7;
        // waited_s is 7, but "(7 s)" is not heard. The text matches the one with the count removed
        // in screens().
        QTest::newRow("restarting: no count")
            << m << "Firmware written. Waiting for the device to restart for verification — do not disconnect it."
            << Severity::Normal;
        m = model(Flow::Matches, m30(QStringLiteral("3.2.0")));
        m.verifying_after_write = true;
        // The bar's caption is read first, then the status.
        QTest::newRow("done: the bar's result first")
            << m << "Done. Disconnect USB cable. Vantrel M30 upgraded to firmware 3.2.0 and verified." << Severity::Normal;
        // The two status lines are joined with a space, and a mismatch reports Error severity.
        QTest::newRow("differs: an error")
            << model(Flow::Differs, m30(QStringLiteral("3.2.0")))
            << "FW differs: the firmware read back from Vantrel M30 does not match the image. "
               "Click the button to write it again."
            << Severity::Error;
        m = model(Flow::Offered, m30(QStringLiteral("3.1.0")));
        m.offered = true;
        m.write = Write::Failed;
        // A failed write is heard as the notice alone, with Error severity, even though the flow
        // offers the device again.
        QTest::newRow("failed write: the notice alone")
            << m
            << "The firmware was not written. The device will not start normally until an upgrade succeeds. It stays "
               "in its bootloader: keep it connected, or reconnect it while pressing \"Settings\", and click again."
            << Severity::Error;
        m = model(Flow::NoDevice);
        m.cannot_work = QStringLiteral("The tool cannot work: it cannot unpack its files into /tmp/x.");
        // The cannot_work text is heard as it is set and is an error.
        QTest::newRow("cannot work: an error") << m << m.cannot_work << Severity::Error;
        // The A key enabled the button where nothing is offered; a press says so.
        m = model(Flow::Refused, device(Device::Durna, QStringLiteral("1.0")));
        // A press with nothing offered replaces the status in what is heard: the refusal reason,
        // then the press message.
        m.pressed_without_offer = true;
        QTest::newRow("pressed on a refused device")
            << m
            << "No upgrade: this firmware is for Vantrel M30 Plus / Vantrel M30 only. "
               "Nothing was started: no upgrade is offered for this device."
            << Severity::Normal;
        m = model(Flow::NoDevice);
        m.pressed_without_offer = true;
        // With no device, only the press message is heard; the hint and looking line are left out.
        QTest::newRow("pressed with no device") << m << "Nothing was started: no device is connected." << Severity::Normal;
    }

    // Uses the same render as screens(), then builds the heard string from the view.
    void heard()
    {
        QFETCH(ScreenModel, m);
        const ScreenView view = render(m);
        QTEST(heard_words(view), "heard");
        QTEST(view.severity, "severity");
    }

    // What a user who may not open the device is told: it depends on the rule being
    // installed and on where the user sits.
    void permission_data()
    {
        // The rule state and seat are set on the model's access facts; each row expects a fragment
        // of the status.
        QTest::addColumn<bool>("rule_installed");
        QTest::addColumn<AccessFacts::Seat>("seat");
        QTest::addColumn<QString>("said");
        using Seat = AccessFacts::Seat;
        // A fragment only: the test checks with contains, so the full status may add more around
        // it.
        const QString install = QStringLiteral("Install the rule\n/usr/lib/udev/rules.d/70-vantrel-dfu.rules");
        const QString reconnect = QStringLiteral("its rule is installed.\nReconnect it. If that does not help, "
                                                 "reload the rules: udevadm control --reload");
        const QString ssh = QStringLiteral("only the user at this computer may use it, not over ssh.");
        const QString no_seat = QStringLiteral("this session has no seat, so the USB rule gives it no access.");
        // At the seat, the advice depends on the rule: install it if missing, otherwise reconnect
        // or reload.
        QTest::newRow("no rule, at the seat") << false << Seat::Local << install;
        QTest::newRow("rule, at the seat") << true << Seat::Local << reconnect;
        // Over ssh or with no seat, the message is the same whether the rule is installed or not.
        QTest::newRow("no rule, over ssh") << false << Seat::Remote << ssh;
        QTest::newRow("rule, over ssh") << true << Seat::Remote << ssh;
        QTest::newRow("no rule, no seat") << false << Seat::None << no_seat;
        QTest::newRow("rule, no seat") << true << Seat::None << no_seat;
    }

    // Renders a no-access model for each seat and rule state, then checks the fragment, the line
    // count and the absence of install advice.
    void permission()
    {
        QFETCH(bool, rule_installed);
        QFETCH(AccessFacts::Seat, seat);
        QFETCH(QString, said);
        ScreenModel m = model(Flow::NoDevice);
        m.problem = DFU::DeviceProblem::no_access;
        m.access.rule_installed = rule_installed;
        m.access.seat = seat;
        const ScreenView view = render(m);
        // On failure the whole status is printed, so a wording mismatch can be seen.
        QVERIFY2(view.status.contains(said), qPrintable(view.status));
        // Two lines at most, as the status line has.
        QVERIFY(view.status.count(QLatin1Char('\n')) <= 1);
        // Where the rule is installed, installing it is no advice.
        if (rule_installed)
            QVERIFY(!view.status.contains(QLatin1String("Install the rule")));
    }

    // The type is carried as an int, because Device::Type is not declared as a metatype here;
    // product_names() casts it back.
    void product_names_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("names");
        // A type with two names: product_name gives the short one and product_names joins both, as
        // in the refusal reason.
        QTest::newRow("two names, the short one") << int(Device::Halkora) << "Vantrel M30"
                                                  << "Vantrel M30 Plus / Vantrel M30";
        QTest::newRow("brand in the name") << int(Device::Durna) << "Vantrel R7Z" << "Vantrel R7Z";
        QTest::newRow("no brand in the name") << int(Device::Korvath) << "Tor-20 SkyLnk" << "Tor-20 SkyLnk";
        // Unknown, erased and invalid types give empty strings. The render rows rely on that to
        // fall back to the general sentence.
        QTest::newRow("unknown") << int(Device::Unknown) << "" << "";
        QTest::newRow("erased") << int(Device::Undefined) << "" << "";
        QTest::newRow("invalid") << int(Device::Invalid) << "" << "";
    }

    void product_names()
    {
        QFETCH(int, type);
        QTEST(Words::product_name(Device::Type(type)), "name");
        QTEST(Words::product_names(Device::Type(type)), "names");
    }

    // order is the expected sign: -1 when a is older, 0 when equal, 1 when newer.
    void revision_order_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order");
        QTest::newRow("same") << "3.2.0" << "3.2.0" << 0;
        // Parts compare as numbers: 10 > 9, so the first is newer, though "3.1" sorts below "3.9"
        // as text.
        QTest::newRow("numbers, not text") << "3.10.0" << "3.9.2" << 1;
        QTest::newRow("older") << "3.1.0" << "3.2.0" << -1;
        // "02" and "2" count as the same number.
        QTest::newRow("leading zeros") << "3.02" << "3.2" << 0;
        // When all shared parts are equal, the revision with fewer parts is older.
        QTest::newRow("shorter is older") << "3.2" << "3.2.1" << -1;
        // Non-numeric parts compare as text: "beta" sorts after "alpha".
        QTest::newRow("text parts as text") << "3.2.0-beta" << "3.2.0-alpha" << 1;
        // With equal leading digits, the letters after them decide: "a" is before "b".
        QTest::newRow("letters after digits") << "3.2a" << "3.2b" << -1;
        // Both parts exceed the 64-bit range; the 20-digit number must still come out below the
        // 21-digit one, so the parts cannot be cut down to a 64-bit integer.
        QTest::newRow("numbers beyond 64 bits") << "1.99999999999999999999" << "1.100000000000000000000" << -1;
        // An empty revision is older than "1".
        QTest::newRow("empty") << "" << "1" << -1;
    }

    // Each row is checked both ways, so the comparison must be antisymmetric; rows with order 0
    // must give 0 in both directions.
    void revision_order()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        QCOMPARE(Device::compare_revisions(a, b), order);
        QCOMPARE(Device::compare_revisions(b, a), -order);
    }
};

// Runs the tests under a QCoreApplication with no GUI. Render returns view data, so no widgets are
// needed.
QTEST_GUILESS_MAIN(TestRender)
#include "test_render.moc"
