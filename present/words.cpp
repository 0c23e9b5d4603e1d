// Every word the window says, in the user's language: one place to read, translate and fit them.
#include "present/words.h"

#include <QStringList>

namespace {

// Builds every text the window, its dialogs and standard error show. Each one is a source string
// passed through Qt's translation in the "Words" context, with its placeholders filled by
// QString::arg, and each call uses the translators installed at that moment. Members returning a
// Sentence give both the English source and the translated text, filled with the same arguments,
// so one message can be logged in English and shown in the user's language. Product names come
// from the device catalogue's full name, split at "<br>" markers. Here, sentence() fills
// placeholders one argument at a time, so the order of `args` must follow %1, %2 and onward.
Sentence sentence(char const* source, QStringList const& args = {})
{
    // The context "Words" is the one Q_DECLARE_TR_FUNCTIONS(Words) gives tr(), so strings marked
    // with QT_TR_NOOP in the members below are collected and looked up under the same context.
    Sentence s{QString::fromUtf8(source), QCoreApplication::translate("Words", source)};
    // Each arg() replaces the lowest-numbered placeholder still left. For "…in %1 (%2)." with
    // {dir, error}, the first pass puts dir in %1 and the second puts error in %2, in both the
    // English and the shown text.
    for (QString const& arg : args) {
        s.english = s.english.arg(arg);
        s.shown = s.shown.arg(arg);
    }
    return s;
}

// Lines on standard error name the program, as command-line tools do.
QString on_stderr(QString const& text)
{
    // The prefix stays untranslated, while the message after it is translated by its caller.
    return QStringLiteral("vantrel-upgrade-tool: ") + text;
}

// The catalogue keeps several names of one product on lines of their own.
QStringList names_of(Device::Type type)
{
    // The ProductInfo is built only to read the catalogue's names for `type`.
    Device::ProductInfo info;
    info.type = type;
    // An unknown type gives an empty list, so product_name() and product_names() both return an
    // empty string for it.
    if (!Device::is_known(type))
        return {};
    // SkipEmptyParts drops empty pieces, such as one after a trailing "<br>". "Vantrel M30
    // Plus<br>Vantrel M30" gives two names.
    return info.product_name_full().split(QStringLiteral("<br>"), Qt::SkipEmptyParts);
}

} // namespace

QString Words::window_title()
{
    return tr("Vantrel Firmware Upgrade Tool");
}

QString Words::product_name(Device::Type type)
{
    // An empty list means the catalogue does not know the product, and the header promises an
    // empty name then.
    const QStringList names = names_of(type);
    if (names.isEmpty())
        return QString();
    Device::ProductInfo info;
    info.type = type;
    // Of "Vantrel M30 Plus" and "Vantrel M30", the one that is the short name.
    const QString short_name = info.product_name();
    // The leading space keeps a name that only ends in the same letters from matching. If
    // product_name() gave "M30", "Vantrel M30 Plus" fails and "Vantrel M30" matches. When no name
    // matches, the first name is used.
    for (QString const& name : names)
        if (name.endsWith(QLatin1Char(' ') + short_name) || name == short_name)
            return name;
    return names.first();
}

QString Words::product_names(Device::Type type)
{
    // Joins every name on one line, for example "Vantrel M30 Plus / Vantrel M30". An unknown type
    // gives an empty string.
    return names_of(type).join(QStringLiteral(" / "));
}

QString Words::connected(QString const& product, QString const& revision)
{
    // The multi-argument arg() fills %1 and %2 in a single pass, so a product text that itself
    // contains "%2" is not substituted a second time.
    return tr("Connected to %1 (firmware %2).").arg(product, revision);
}

QString Words::connected_revision_unknown(QString const& product)
{
    return tr("Connected to %1 (firmware version unknown).").arg(product);
}

QString Words::connected_newer(QString const& product, QString const& revision, QString const& carried_revision)
{
    // The third placeholder holds the carried revision, which is older than the one on the device.
    return tr("Connected to %1 (firmware %2).\nThis installs an older version: %3.").arg(product, revision, carried_revision);
}

QString Words::connected_unknown_product()
{
    return tr("Connected to a device of a product this tool does not know. "
              "Check that it is the device to upgrade.");
}

QString Words::connected_blank()
{
    return tr("Connected to a device without a product identity (its OTP area is blank).");
}

QString Words::no_upgrade_for(QString const& carried)
{
    return tr("No upgrade: this firmware is for %1 only.").arg(carried);
}

QString Words::no_upgrade_blank()
{
    return tr("No upgrade: please send this device to Vantrel service.");
}

QString Words::problem(DFU::DeviceProblem problem, AccessFacts const& access)
{
    // There is no default label, so an enumerator added to DeviceProblem and not handled here can
    // be flagged by a compiler warning. At run time it falls through to the empty string.
    switch (problem) {
    case DFU::DeviceProblem::no_access:
        // The rule gives the device to the user at the computer's own seat: elsewhere no
        // rule helps; at the seat, an installed rule that did not apply needs the device
        // plugged again or the rules reloaded.
        if (access.seat == AccessFacts::Seat::Remote)
            return tr("A device is connected, but only the user at this computer may use it, not over ssh.\n"
                      "Start the tool at the computer, or run vantrel-upgrade-cli as root.");
        // The seat is checked before the rule: away from the computer's own seat, an installed
        // rule gives no access anyway, so the rule's state only matters for a local session.
        if (access.seat == AccessFacts::Seat::None)
            return tr("A device is connected, but this session has no seat, so the USB rule gives it no access.\n"
                      "Start the tool from the desktop at the computer, or run vantrel-upgrade-cli as root.");
        // The seat is local and the rule is there, yet access is missing, which is why
        // reconnecting or reloading the rules is suggested.
        if (access.rule_installed)
            return tr("A device is connected, but you have no permission to use it yet; its rule is installed.\n"
                      "Reconnect it. If that does not help, reload the rules: udevadm control --reload");
        // The remaining case is a local seat with no rule installed.
        return tr("A device is connected, but you have no permission to use it. Install the rule\n"
                  "/usr/lib/udev/rules.d/70-vantrel-dfu.rules (in the package), then reconnect it.");
    case DFU::DeviceProblem::busy:
        return tr("A device is connected, but another program is using it.\n"
                  "Close that program (e.g. another dfu-util or upgrade tool).");
    case DFU::DeviceProblem::several_devices:
        return tr("More than one DFU device is connected.\n"
                  "Disconnect all but the one to upgrade.");
    case DFU::DeviceProblem::unreadable:
        return tr("A device is connected but could not be read; trying again…\n"
                  "If this goes on, disconnect it and connect it again in bootloader mode.");
    case DFU::DeviceProblem::none: break;
    }
    return QString();
}

QString Words::looking_for_device()
{
    return tr("Looking for the device…");
}

QString Words::pressed_without_offer(bool no_device)
{
    // `no_device` chooses which of the two causes the sentence names.
    return no_device ? tr("Nothing was started: no device is connected.")
                     : tr("Nothing was started: no upgrade is offered for this device.");
}

QString Words::writing(QString const& revision, QString const& product)
{
    return tr("Writing firmware %1 to %2. Do not disconnect the device.").arg(revision, product);
}

QString Words::finishing_download()
{
    return tr("Finishing the firmware download. The tool will close when it is done; "
              "do not disconnect the device.");
}

QString Words::waiting_after_write()
{
    return tr("Firmware written. Waiting for the device to restart for verification — "
              "do not disconnect it.");
}

QString Words::waited(int seconds)
{
    // Only the count is returned; the caller puts it after waiting_after_write().
    return tr("(%1 s)").arg(seconds);
}

QString Words::not_back(int limit_s)
{
    return tr("The device has not restarted for verification within %1 s. Disconnect its power "
              "cable, then press \"Settings\" while connecting it again.")
        .arg(limit_s);
}

QString Words::written_device_not_back(QString const& written_serial)
{
    return tr("The written device (serial %1) has not come back to be verified. Reconnect it: disconnect its "
              "power cable, then press \"Settings\" while connecting it again.")
        .arg(written_serial);
}

QString Words::others_left_alone(QStringList const& serials)
{
    // Two or more serials give a sentence that names none of them. One serial is named, and an
    // empty list gives value(0) as an empty string in its place.
    if (serials.size() > 1)
        return tr("Other devices are connected: nothing is done to them until the written device is back.");
    return tr("Another device is connected (serial %1): nothing is done to it until the written device is back.")
        .arg(serials.value(0));
}

QString Words::written_not_verified_note(QString const& written_serial)
{
    return tr("Not verified: the written device (serial %1) has not come back.").arg(written_serial);
}

QString Words::verifying_after_write(QString const& product)
{
    return tr("Firmware written. Reading it back from %1 to verify it — do not disconnect it.").arg(product);
}

QString Words::verifying_current(QString const& product, QString const& revision)
{
    return tr("%1 already runs firmware %2. Reading it back to verify it — do not disconnect it.")
        .arg(product, revision);
}

QString Words::upgraded(QString const& product, QString const& revision)
{
    return tr("%1 upgraded to firmware %2 and verified.").arg(product, revision);
}

QString Words::already_current(QString const& product, QString const& revision)
{
    return tr("%1 already runs firmware %2, verified by reading it back. Nothing was written.")
        .arg(product, revision);
}

QString Words::differs(QString const& product)
{
    return tr("FW differs: the firmware read back from %1 does not match the image.\n"
              "Click the button to write it again.")
        .arg(product);
}

QString Words::write_again()
{
    return tr("4. Click here to write again");
}

// The two halves are translated separately and joined with a space, so they form one paragraph.
// `tool_goes_on` picks between the advice to click again and the advice to restart the tool.
QString Words::write_failed_notice(bool tool_goes_on)
{
    // One paragraph, wrapped where the width ends: two lines of their own would not leave
    // the longer translations room in the three lines the notice has.
    return tr("The firmware was not written. The device will not start normally until an upgrade succeeds.")
           + QLatin1Char(' ')
           + (tool_goes_on ? tr("It stays in its bootloader: keep it connected, or reconnect it while pressing "
                                "\"Settings\", and click again.")
                           : tr("It stays in its bootloader. The tool has stopped: close it, start it again and "
                                "upgrade the device."));
}

QString Words::stopped_looking()
{
    return tr("The tool has stopped looking for devices. Close the window to quit.");
}

QString Words::bar_downloading()
{
    return tr("Upgrading firmware");
}

QString Words::bar_verifying()
{
    return tr("Uploading & verifying");
}

QString Words::bar_done()
{
    return tr("Done. Disconnect USB cable.");
}

QString Words::bar_current()
{
    return tr("Up to date. Disconnect USB cable.");
}

// QT_TR_NOOP only marks the source for the translation tools. sentence() translates it at run time
// and also keeps the English.
Sentence Words::cannot_create_working_directory(QString const& dir, QString const& error)
{
    return sentence(QT_TR_NOOP("The tool cannot work: it cannot create its working directory in %1 (%2)."),
                    {dir, error});
}

Sentence Words::cannot_unpack(QString const& dir)
{
    return sentence(QT_TR_NOOP("The tool cannot work: it cannot unpack its files into %1."), {dir});
}

Sentence Words::simulator_does_not_run()
{
    return sentence(QT_TR_NOOP("The tool cannot work: the simulated dfu-util does not run."));
}

Sentence Words::dfu_util_does_not_run()
{
    return sentence(QT_TR_NOOP("The tool cannot work: the dfu-util it carries does not run on this computer."));
}

Sentence Words::noexec_working_directory(QString const& program)
{
    return sentence(QT_TR_NOOP("The tool cannot work: its temporary folder does not allow running programs (noexec).\n"
                               "Start it with TMPDIR set to a folder that does, e.g. TMPDIR=$HOME/.cache %1"),
                    {program});
}

Sentence Words::already_running(qint64 pid)
{
    // A pid of 0 stands for an id that could not be read, so the sentence without a number is
    // used.
    if (pid == 0)
        return sentence(QT_TR_NOOP("The upgrade tool is already running in another process: use its window.\n"
                                   "This one does not look for devices; close it."));
    // The pid is turned into a string because sentence() takes only string arguments.
    return sentence(QT_TR_NOOP("The upgrade tool is already running (process %1): use its window.\n"
                               "This one does not look for devices; close it."),
                    {QString::number(pid)});
}

Sentence Words::carried_image_invalid()
{
    return sentence(QT_TR_NOOP("The tool cannot work: the firmware it carries has no valid info block."));
}

Sentence Words::untrusted_lock_reason(QString const& path, InstanceLock::Doubt doubt)
{
    // The default covers both unwritable and none, since those two cases break out of the switch
    // without changing it.
    char const* why = QT_TR_NOOP("it cannot be written");
    switch (doubt) {
    case InstanceLock::Doubt::foreign_owner: why = QT_TR_NOOP("it or its folder belongs to another user"); break;
    case InstanceLock::Doubt::symlink: why = QT_TR_NOOP("it or its folder is a symbolic link"); break;
    case InstanceLock::Doubt::open_to_others: why = QT_TR_NOOP("others may write to its folder"); break;
    case InstanceLock::Doubt::unwritable:
    case InstanceLock::Doubt::none: break;
    }
    // The reason is built as a Sentence so that its English and shown halves can each go into the
    // matching half of the outer sentence.
    const Sentence reason = sentence(why);
    char const* source = QT_TR_NOOP("its single-instance lock %1 cannot be trusted (%2)");
    // The English template gets the English reason and the translated template gets the translated
    // one, so neither text mixes languages. tr() uses the same "Words" context as sentence().
    return Sentence{QString::fromUtf8(source).arg(path, reason.english), tr(source).arg(path, reason.shown)};
}

Sentence Words::untrusted_lock(QString const& path, InstanceLock::Doubt doubt)
{
    // The reason is the same Sentence untrusted_lock_reason() returns, so the window's text
    // contains exactly the words the command line gives.
    const Sentence reason = untrusted_lock_reason(path, doubt);
    char const* source = QT_TR_NOOP("The tool cannot work: %1.");
    // The English and translated halves are wrapped separately, each keeping its own language.
    return Sentence{QString::fromUtf8(source).arg(reason.english), tr(source).arg(reason.shown)};
}

QString Words::abort_question_title()
{
    return tr("Abort the firmware download?");
}

QString Words::abort_question_text()
{
    return tr("The firmware is still being written. If you abort now, the device will not start normally until an "
              "upgrade succeeds; it stays in its bootloader, and a later upgrade repairs it.\n\n"
              "Abort the download and quit?");
}

QString Words::abort_button()
{
    return tr("&Abort the download");
}

QString Words::keep_writing_button()
{
    return tr("&Keep writing");
}

QString Words::stderr_write_failed()
{
    // on_stderr() adds the program name ahead of the translated message.
    return on_stderr(tr("the firmware was not written; the device will not start normally until an upgrade "
                        "succeeds."));
}

QString Words::stderr_download_aborted()
{
    return on_stderr(tr("the firmware download was aborted; the device will not start normally until an upgrade "
                        "succeeds."));
}

QString Words::stderr_third_interrupt()
{
    return on_stderr(tr("third interrupt within 5 s: ending the firmware download now; the device will not start "
                        "normally until an upgrade succeeds."));
}

QString Words::stderr_written_not_verified(QString const& serial)
{
    return on_stderr(tr("the firmware was written to the device with serial %1, but it has not been verified: it "
                        "did not come back before the tool ended.")
                         .arg(serial));
}

QString Words::stderr_already_running(qint64 pid)
{
    // As in already_running(), a pid of 0 leaves out the process number.
    if (pid == 0)
        return on_stderr(tr("the tool is already running in another process; this one does not look for devices."));
    // arg() takes the qint64 directly here, without QString::number.
    return on_stderr(tr("the tool is already running (process %1); this one does not look for devices.").arg(pid));
}

QString Words::stderr_needs_display()
{
    // Unlike the other stderr lines, this one names the program in its own text and does not go
    // through on_stderr().
    return tr("vantrel-upgrade-tool needs a display for its window. On a service bench without one, use "
              "vantrel-upgrade-cli.");
}

QString Words::stderr_platform_plugin_missing(QString const& platform)
{
    // Debian's packages of Qt's platform plugins.
    const QString package = platform == QLatin1String("wayland") ? QStringLiteral("qtwayland5")
                            : platform == QLatin1String("xcb")   ? QStringLiteral("libqt5gui5")
                                                                 : QString();
    // Only "wayland" and "xcb" map to a package. Any other platform name, such as "eglfs", gets
    // the shorter text without a package.
    return package.isEmpty()
               ? tr("vantrel-upgrade-tool cannot open its window: Qt's platform plugin \"%1\" is not installed.")
                     .arg(platform)
               : tr("vantrel-upgrade-tool cannot open its window: Qt's platform plugin \"%1\" is not installed "
                    "(Debian package %2).")
                     .arg(platform, package);
}

QString Words::log_hint(QString const& command)
{
    // The command is indented by four spaces and followed by " -l". The command
    // "vantrel-upgrade-tool" gives "    vantrel-upgrade-tool -l".
    return tr("This run does not collect its log. To see it here, and to save it for support, "
              "start the tool with the option -l (--use-log-window), for example:\n\n    %1 -l")
        .arg(command);
}
