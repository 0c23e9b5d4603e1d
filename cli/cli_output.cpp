// The command line's human lines, progress bars, and JSON objects, with the words of each outcome.
#include "cli/cli_output.h"

#include "cli/cli_text.h"
#include "cli/json_words.h"
#include "dfu/device_text.h"
#include "device/product.h"
#include "present/words.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QMutexLocker>

#include <initializer_list>
#include <utility>

namespace {

// Width of the progress bar in characters; with 30, a transfer at 50% draws 15 '#' and 15 spaces
// between the brackets.
constexpr int bar_width = 30;
// The phase's name before the bar takes this many characters.
constexpr int phase_column_width = 12;

// An empty text becomes JSON null, so a script sees null and not "" for a serial, revision or
// reason the device did not give.
QJsonValue text_or_null(QString const& text)
{
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

// An object with its fields in the order given (the order the manual documents).
QByteArray json_object(std::initializer_list<std::pair<char const*, QJsonValue>> fields)
{
    // Built by hand because QJsonObject keeps its keys sorted, which would lose the documented
    // order.
    QByteArray line = "{";
    for (auto const& field : fields) {
        if (line.size() > 1)
            line += ',';
        // An array of one value writes the value as JSON; its brackets are cut off.
        const QByteArray value = QJsonDocument(QJsonArray{field.second}).toJson(QJsonDocument::Compact);
        // For example, ["M30"] cut at both ends leaves "M30" with its quotes, and null stays null.
        // The key is written as given, without escaping.
        line += '"' + QByteArray(field.first) + "\":" + value.mid(1, value.size() - 2);
    }
    return line + '}';
}

QString phase_name(UpgradeObserver::Phase phase)
{
    // The waiting phase, and any value outside the enum, fall through to "waiting" after the
    // switch.
    switch (phase) {
    case UpgradeObserver::Phase::writing: return Cli::tr("writing");
    case UpgradeObserver::Phase::verifying: return Cli::tr("reading back");
    case UpgradeObserver::Phase::waiting: break;
    }
    return Cli::tr("waiting");
}

// The product's name in human lines, as the window names it ("Vantrel M30"); the JSON
// keeps the catalogue's short name ("M30") that scripts read.
QString shown_product(QString const& product)
{
    // Looks the short name up in the catalogue. When no entry matches, or the window has no name
    // for its type, the short name is shown as it came.
    for (Device::ProductEntry const& entry : Device::products) {
        if (entry.product_name == product) {
            const QString name = Words::product_name(entry.type);
            return name.isEmpty() ? product : name;
        }
    }
    return product;
}

// Left-justified to `width` characters, not bytes: a translated word with letters beyond
// ASCII takes as many columns as it has characters.
QByteArray padded(QString const& text, int width)
{
    // Padding counts QChars and happens before the encoding. A word encoded in more bytes than
    // characters still fills exactly `width` columns. A longer word is not cut, so it pushes the
    // bar to the right.
    return text.leftJustified(width, QLatin1Char(' ')).toLocal8Bit();
}

// Every text from a device reaches the terminal escaped (see DFU::shown_device_text): a
// stranger's serial must not move the cursor or write over a line.
QString shown_serial(QString const& serial)
{
    return serial.isEmpty() ? Cli::tr("(device without serial)") : DFU::shown_device_text(serial);
}

// Returns the untranslated English source marked for the "Cli" context, so each caller decides
// whether to translate it (human line) or keep it as written (JSON message).
char const* reason_text(VerdictReason reason)
{
    switch (reason) {
    case VerdictReason::other_product: return QT_TRANSLATE_NOOP("Cli", "refused: another product");
    case VerdictReason::blank_identity: return QT_TRANSLATE_NOOP("Cli", "refused: no product identity (blank OTP area)");
    case VerdictReason::unknown_product: return QT_TRANSLATE_NOOP("Cli", "refused: unknown product");
    case VerdictReason::no_permission:
        return QT_TRANSLATE_NOOP("Cli", "cannot be used: no permission to open it (install the udev rule "
                                        "70-vantrel-dfu.rules, then reconnect it)");
    case VerdictReason::busy: return QT_TRANSLATE_NOOP("Cli", "cannot be used: another program holds it");
    // An unreadable device and a verdict without a reason both get the generic "could not be read"
    // text.
    case VerdictReason::unreadable:
    case VerdictReason::none: break;
    }
    return QT_TRANSLATE_NOOP("Cli", "cannot be used: it could not be read");
}

// Refused and unusable devices are described by their reason, not by the verdict itself.
QString verdict_line(UpgradeDevice const& device)
{
    switch (device.judgement.verdict) {
    case DeviceVerdict::upgrade: return Cli::tr("upgrade offered");
    case DeviceVerdict::current: return Cli::tr("runs the carried firmware");
    case DeviceVerdict::refused:
    case DeviceVerdict::unusable: break;
    }
    return Cli::tr(reason_text(device.judgement.reason));
}

} // namespace

CliOutput::CliOutput(bool json, bool terminal, std::FILE* human, std::FILE* machine)
    : json_(json), terminal_(terminal), human_(human), machine_(machine)
{
}

// A bar is drawn after "\r" with no line feed. Without this, the next line would be written onto
// the end of the bar.
void CliOutput::end_bar()
{
    if (bar_drawn_)
        std::fputc('\n', human_);
    bar_drawn_ = false;
}

// The caller must already hold mutex_. say, listed and device_done lock it, then call this, so a
// line and a bar from two threads never interleave.
void CliOutput::write_human(QString const& line)
{
    end_bar();
    std::fprintf(human_, "%s\n", line.toLocal8Bit().constData());
    std::fflush(human_);
}

void CliOutput::say(QString const& line)
{
    QMutexLocker lock(&mutex_);
    write_human(line);
}

// The human line is always written to standard error. The JSON line goes to standard output only
// with --json, written under the same lock so the two stay in step.
void CliOutput::listed(UpgradeDevice const& device)
{
    QMutexLocker lock(&mutex_);
    const QString product = device.product.isEmpty() ? Cli::tr("unknown product")
                                                     : DFU::shown_device_text(shown_product(device.product));
    const QString revision = device.revision.isEmpty() ? Cli::tr("unknown") : DFU::shown_device_text(device.revision);
    write_human(Cli::tr("%1  %2, firmware %3: %4").arg(shown_serial(device.serial), product, revision,
                                                        verdict_line(device)));
    if (json_) {
        std::fprintf(machine_, "%s\n", listed_json(device).constData());
        std::fflush(machine_);
    }
}

void CliOutput::device_done(UpgradeOutcome const& outcome)
{
    QMutexLocker lock(&mutex_);
    // Seconds with one decimal: 12340 ms gives "12.3 s".
    write_human(Cli::tr("%1: %2 (%3 s)")
                    .arg(shown_serial(outcome.device.serial), outcome_message(outcome, true))
                    .arg(outcome.milliseconds / 1000.0, 0, 'f', 1));
    if (json_) {
        std::fprintf(machine_, "%s\n", outcome_json(outcome).constData());
        std::fflush(machine_);
    }
}

QByteArray CliOutput::listed_json(UpgradeDevice const& device)
{
    // Any absent reason turns into null through reason_name's empty text. The verdict is always a
    // word.
    return json_object({{"serial", text_or_null(device.serial)},
                        {"product", text_or_null(device.product)},
                        {"revision", text_or_null(device.revision)},
                        {"verdict", verdict_name(device.judgement.verdict)},
                        {"reason", text_or_null(reason_name(device.judgement.reason))}});
}

QByteArray CliOutput::outcome_json(UpgradeOutcome const& outcome)
{
    // The message is the untranslated English one, so scripts can match it whatever the user's
    // language.
    return json_object({{"serial", text_or_null(outcome.device.serial)},
                        {"product", text_or_null(outcome.device.product)},
                        {"revision_before", text_or_null(outcome.device.revision)},
                        {"revision_after", text_or_null(outcome.revision_after)},
                        {"result", result_name(outcome.result)},
                        // Tenths of a second: what a bench's log needs.
                        {"seconds", double(outcome.milliseconds / 100) / 10.0},
                        {"message", outcome_message(outcome, false)}});
}

QString CliOutput::outcome_message(UpgradeOutcome const& outcome, bool translated)
{
    // One set of source texts serves both outputs. Translated for a person, or taken as UTF-8
    // English for JSON.
    auto text = [translated](char const* source) {
        return translated ? Cli::tr(source) : QString::fromUtf8(source);
    };
    // A person reads the device's revisions escaped; JSON has them as they are.
    auto field = [translated](QString const& from_device) {
        return translated ? DFU::shown_device_text(from_device) : from_device;
    };
    switch (outcome.result) {
    case UpgradeResult::upgraded:
        // An empty revision before the upgrade is named "an unknown revision" rather than left
        // blank in the sentence.
        return text(QT_TRANSLATE_NOOP("Cli", "upgraded from %1 to %2, read back and verified"))
            .arg(outcome.device.revision.isEmpty() ? text(QT_TRANSLATE_NOOP("Cli", "an unknown revision"))
                                                   : field(outcome.device.revision),
                 field(outcome.revision_after));
    case UpgradeResult::current:
        return text(QT_TRANSLATE_NOOP("Cli", "already runs %1; read back and verified, nothing written"))
            .arg(field(outcome.device.revision));
    case UpgradeResult::refused:
    case UpgradeResult::unusable: return text(reason_text(outcome.device.judgement.reason));
    case UpgradeResult::gone:
        return text(QT_TRANSLATE_NOOP("Cli", "it was no longer connected when its turn came; nothing was written"));
    case UpgradeResult::write_failed:
        // Three write failures are told apart. The write was ended on request (forced), ended
        // after dfu-util stayed silent too long, or dfu-util exited with a status, which is
        // quoted.
        if (outcome.write_ended)
            return outcome.write_forced
                       ? text(QT_TRANSLATE_NOOP("Cli", "the write was ended on request: the device has no working "
                                                       "firmware now, but stays in its bootloader; upgrade it again"))
                       : text(QT_TRANSLATE_NOOP("Cli", "the write was ended: dfu-util printed nothing for too long; "
                                                       "the device has no working firmware now, but stays in its "
                                                       "bootloader; keep it connected and upgrade it again"));
        return text(QT_TRANSLATE_NOOP("Cli", "the write failed (dfu-util exit status %1): the device has no working "
                                             "firmware now, but stays in its bootloader; keep it connected and "
                                             "upgrade it again"))
            .arg(outcome.write_exit_code);
    case UpgradeResult::differs:
        // A failed read-back is told before the comparison result. Otherwise a device that could
        // not be read would be reported as differing.
        if (outcome.verification == DFU::Verification::read_failed)
            return text(QT_TRANSLATE_NOOP("Cli", "the read-back failed: the firmware in the device is not verified"));
        return outcome.written
                   ? text(QT_TRANSLATE_NOOP("Cli", "written, but the read-back differs from the firmware; upgrade it "
                                                   "again"))
                   : text(QT_TRANSLATE_NOOP("Cli", "the read-back differs from the carried firmware"));
    case UpgradeResult::not_back:
        // Written but unverified: either the run was interrupted before the read-back, or the
        // device did not reappear in its bootloader in time.
        return outcome.interrupted
                   ? text(QT_TRANSLATE_NOOP("Cli", "written, not verified: interrupted before the read-back"))
                   : text(QT_TRANSLATE_NOOP("Cli", "written, not verified: the device did not come back in its "
                                                   "bootloader in time"));
    }
    // Reached only for a value outside the enum.
    return QString();
}

void CliOutput::entered(QString const& serial, Phase phase, int wait_ms)
{
    QMutexLocker lock(&mutex_);
    // A new phase starts its plain-line progress afresh, so its first tenth is printed even if it
    // equals the last tenth of the phase before.
    last_tenth_ = -1;
    switch (phase) {
    case Phase::writing:
        write_human(Cli::tr("%1: writing the firmware; do not disconnect the device").arg(shown_serial(serial)));
        break;
    case Phase::waiting:
        write_human(Cli::tr("%1: firmware written. Waiting up to %2 s for the device to come back in its bootloader; "
                            "if it does not by itself, disconnect its power cable, press its \"Settings\" button "
                            "while connecting the power cable again, and keep the USB cable connected")
                        .arg(shown_serial(serial))
                        .arg(wait_ms / 1000));
        break;
    case Phase::verifying: write_human(Cli::tr("%1: reading back and comparing").arg(shown_serial(serial))); break;
    }
}

void CliOutput::progress(QString const& serial, Phase phase, int percent)
{
    QMutexLocker lock(&mutex_);
    if (terminal_) {
        // On a terminal the bar is redrawn in place with "\r" at every call. At 100% the line feed
        // is written at once and bar_drawn_ cleared, so end_bar adds no second one.
        const int filled = bar_width * percent / 100;
        std::fprintf(human_, "\r%s %s [%s%s] %3d%%", shown_serial(serial).toLocal8Bit().constData(),
                     padded(phase_name(phase), phase_column_width).constData(), QByteArray(filled, '#').constData(),
                     QByteArray(bar_width - filled, ' ').constData(), percent);
        std::fflush(human_);
        bar_drawn_ = percent < 100;
        if (!bar_drawn_)
            std::fputc('\n', human_);
        return;
    }
    // Without a terminal only a change of tenth prints a line. Percentages 40 to 49 print "40%"
    // once, and repeated calls within them print nothing.
    const int tenth = percent / 10;
    if (tenth == last_tenth_)
        return;
    last_tenth_ = tenth;
    write_human(Cli::tr("%1: %2 %3%").arg(shown_serial(serial), phase_name(phase)).arg(tenth * 10));
}
