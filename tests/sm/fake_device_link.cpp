// FakeDeviceLink: scripted scans, reads, writes and read-backs, each call written down.
#include "fake_device_link.h"

#include "device/product.h"
#include "dfu/operations.h"
#include "dfu/writing_child.h"

// The records from device_record carry older_revision unless the kind is "current", which gets
// carried_revision, so a test can script a device that needs the carried image or one that already
// has it.
const QString FakeDeviceLink::carried_revision = QStringLiteral("3.2.0");
const QString FakeDeviceLink::older_revision = QStringLiteral("3.1.0");

QString FakeDeviceLink::take(QStringList* script, QString const& used_up)
{
    // Each call takes the next scripted answer from the front, and an empty script gives the
    // used-up default, so a test only scripts the calls it cares about.
    return script->isEmpty() ? used_up : script->takeFirst();
}

void FakeDeviceLink::note(QString const& call)
{
    calls << call;
    if (on_call)
        on_call(call);
    // A cancel and a download ended by its guard are still recorded and handed to on_call, but
    // they do not advance the counter, so the numbers in `actions` count only scans, reads,
    // downloads and read-backs.
    if (call == QLatin1String("cancel") || call.startsWith(QLatin1String("download-ended:")))
        return;
    // The counter is pre-incremented, so the first counted call is 1. The action runs after the
    // call is recorded and before its answer is worked out, so an action keyed to a download can
    // request an end that the same download then sees.
    const auto action = actions.find(++device_calls_);
    if (action != actions.end())
        action.value()();
}

DFU::ScanResult FakeDeviceLink::scan()
{
    QString shown;
    // With the script used up the call is recorded as "scan:end" and `shown` stays empty, so the
    // scan lists nothing and its error is 1.
    if (scans.isEmpty()) {
        note(QStringLiteral("scan:end"));
        if (on_script_end)
            on_script_end();
    } else {
        shown = scans.takeFirst();
        note(QStringLiteral("scan:") + shown);
    }
    DFU::ScanResult result;
    if (shown == QLatin1String("!fail")) {
        result.listing_failed = true;
        return result;
    }
    // Tokens are split on spaces. For example, "A !access" gives one device with the no_access
    // problem and error 0, while "A +1209:70b1" gives one device and one other device, so its
    // error is 1.
    for (QString const& token : shown.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (token == QLatin1String("-"))
            continue;
        if (token == QLatin1String("!access"))
            result.problem = DFU::DeviceProblem::no_access;
        else if (token == QLatin1String("!busy"))
            result.problem = DFU::DeviceProblem::busy;
        else if (token.startsWith(QLatin1Char('+')))
            result.others << DFU::OtherDevice{token.mid(1), QStringLiteral("UNKNOWN")};
        else
            result.devices << DFU::DeviceItem{token};
    }
    // As the listing judges it: exactly one of ours and nothing else.
    result.error = result.devices.size() == 1 && result.others.isEmpty() ? 0 : 1;
    return result;
}

DFU::DeviceInfo FakeDeviceLink::device_record(QString const& kind)
{
    DFU::DeviceInfo info;
    info.valid = true;
    info.type = Device::Halkora;
    info.OTP_info.valid = true;
    info.OTP_info.product.type = Device::Halkora;
    info.FW_info.valid = true;
    info.FW_revision = older_revision;
    // Any kind not named here, "older" included, keeps the base record: a valid device of the
    // carried product at older_revision.
    if (kind == QLatin1String("current")) {
        info.FW_revision = carried_revision;
    } else if (kind == QLatin1String("other")) {
        info.type = Device::Korvath;
        info.OTP_info.product.type = Device::Korvath;
    } else if (kind == QLatin1String("blank")) {
        info.type = Device::Invalid;
        // The OTP info is replaced as a whole, so the blank record keeps no product from the base
        // record.
        info.OTP_info = Device::OTP_Info{};
        info.OTP_info.blank = true;
        info.FW_revision.clear();
    } else if (kind == QLatin1String("unknown")) {
        // An OTP code the catalogue lacks decodes as no product.
        info.type = Device::Invalid;
        info.OTP_info = Device::OTP_Info{};
        info.OTP_info.product.raw_type = 7;
    }
    return info;
}

DFU::CommandResult FakeDeviceLink::read_identity(DFU::DeviceItem const& item, DFU::DeviceInfo* info, bool)
{
    note(QStringLiteral("read:") + item.serial);
    const QString kind = take(&reads, QStringLiteral("older"));
    // Both failures return before `*info` is written. "fail" puts its message in the second field,
    // and "busy" puts the dfu-util line in the third.
    if (kind == QLatin1String("fail"))
        return {74, QStringLiteral("Error during upload")};
    if (kind == QLatin1String("busy"))
        return {74, QString(), QStringLiteral("dfu-util: Cannot claim interface - LIBUSB_ERROR_BUSY")};
    *info = device_record(kind);
    return {0, QString()};
}

DFU::WriteResult FakeDeviceLink::download(QString const&, QString const& serial, DFU::ProgressHandler const& on_progress,
                                          DFU::WriteGuard* guard)
{
    note(QStringLiteral("download:") + serial);
    const QString answer = take(&downloads, QStringLiteral("0"));
    DFU::WriteResult result;
    // As the runner does: a download that falls silent, or whose end is requested, is ended
    // with its process group, before it wrote the whole image.
    if ((guard && guard->end_requested()) || answer == QLatin1String("silent")) {
        // This note does not advance the action counter, so an ended download does not shift the
        // numbers of later calls.
        note(QStringLiteral("download-ended:") + serial);
        result.run.exit_code = -1;
        result.run.failure = DFU::Failure(DFU::FailureKind::ended_by_tool, QStringLiteral("ended by the tool"));
        result.written = DFU::image_written(result.run);
        return result;
    }
    // The whole image counts as written for "0" or any answer ending in '+'. Only then is progress
    // reported as 100 and the success text put in the output.
    const bool whole_image = answer.endsWith(QLatin1Char('+')) || answer == QLatin1String("0");
    if (whole_image && on_progress)
        on_progress(100);
    // The trailing '+' is cut before parsing, so "74+" gives exit code 74 with the success text,
    // and "74" gives 74 with no output.
    result.run = {answer.left(answer.size() - (answer.endsWith(QLatin1Char('+')) ? 1 : 0)).toInt(),
                  whole_image ? QStringLiteral("Download done.\nFile downloaded successfully\n") : QString()};
    // `written` is not set by hand here; it comes from DFU::image_written judging the same run.
    result.written = DFU::image_written(result.run);
    return result;
}

DFU::Verification FakeDeviceLink::read_back_and_compare(QString const&, QString const&, QString const& serial,
                                                        DFU::ProgressHandler const& on_progress)
{
    note(QStringLiteral("read-back:") + serial);
    const QString answer = take(&read_backs, QStringLiteral("matches"));
    if (answer == QLatin1String("differs"))
        return DFU::Verification::differs;
    if (answer == QLatin1String("read_failed"))
        return DFU::Verification::read_failed;
    if (answer == QLatin1String("cancelled"))
        return DFU::Verification::cancelled;
    // Only a matching read-back reports progress, and the other answers return before it.
    if (on_progress)
        on_progress(100);
    return DFU::Verification::matches;
}

void FakeDeviceLink::cancel_reads()
{
    note(QStringLiteral("cancel"));
}
