// The texts of user_texts.h.
#include "app/user_texts.h"

#include <QCoreApplication>

namespace UserTexts {

namespace {

// Looks each text up under the context "UserTexts", so translation files must file these strings
// under that context; when no translation matches, Qt returns the English text as given.
QString tr(char const* text)
{
    return QCoreApplication::translate("UserTexts", text);
}

// Shared first sentence of write_failed_notice, so both of its variants open the same way.
QString not_written()
{
    return tr("The firmware was not written. The device will not start normally until an upgrade succeeds.");
}

// Lines on standard error name the program, as command-line tools do.
QString on_stderr(QString const& text)
{
    // The prefix is added after translation, so the program name stays untranslated; the texts
    // passed in start in lower case to follow it.
    return QStringLiteral("vantrel-upgrade-tool: ") + text;
}

} // namespace

// %1 takes the program's file name: a program file named "tool" ends the second line with
// "TMPDIR=$HOME/.cache tool", a command the user can copy.
QString noexec_working_directory(QString const& program)
{
    return tr("The tool cannot work: its temporary folder does not allow running programs (noexec).\n"
              "Start it with TMPDIR set to a folder that does, e.g. TMPDIR=$HOME/.cache %1")
        .arg(program);
}

QString finishing_download()
{
    return tr("Finishing the firmware download. The tool will close when it is done; do not disconnect the device.");
}

QString stopped_looking()
{
    return tr("The tool has stopped looking for devices. Close the window to quit.");
}

// The first line is always the same; `tool_goes_on` only picks the second, joined to it by a
// newline.
QString write_failed_notice(bool tool_goes_on)
{
    return not_written() + QLatin1Char('\n')
           + (tool_goes_on ? tr("It stays in its bootloader: keep it connected, or reconnect it while pressing "
                                "\"Settings\", and click again.")
                           : tr("It stays in its bootloader. The tool has stopped: close it, start it again and "
                                "upgrade the device."));
}

QString abort_question_title()
{
    return tr("Abort the firmware download?");
}

QString abort_question_text()
{
    return tr("The firmware is still being written. If you abort now, the device will not start normally until an "
              "upgrade succeeds; it stays in its bootloader, and a later upgrade repairs it.\n\n"
              "Abort the download and quit?");
}

// The "&" marks the next letter as the button's keyboard shortcut (Alt+A here, Alt+K below) and is
// not shown.
QString abort_button()
{
    return tr("&Abort the download");
}

QString keep_writing_button()
{
    return tr("&Keep writing");
}

// These end-of-program lines go through on_stderr, so each reads "vantrel-upgrade-tool: the
// firmware …".
QString stderr_write_failed()
{
    return on_stderr(tr("the firmware was not written; the device will not start normally until an upgrade "
                        "succeeds."));
}

QString stderr_download_aborted()
{
    return on_stderr(tr("the firmware download was aborted; the device will not start normally until an upgrade "
                        "succeeds."));
}

QString stderr_third_interrupt()
{
    return on_stderr(tr("third interrupt within 5 s: ending the firmware download now; the device will not start "
                        "normally until an upgrade succeeds."));
}

// The process number is filled in with arg, the same way as in its standard-error twin below.
QString already_running_status(qint64 pid)
{
    return tr("The upgrade tool is already running (process %1): use its window.\n"
              "This one does not look for devices; close it.")
        .arg(pid);
}

QString stderr_already_running(qint64 pid)
{
    return on_stderr(tr("the tool is already running (process %1); this one does not look for devices.").arg(pid));
}

} // namespace UserTexts
