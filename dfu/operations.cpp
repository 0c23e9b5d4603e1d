// Device operations: read identity, write the image, read flash back and compare it with the image.
#include "dfu/operations.h"

#include "device/otp_info.h"
#include "dfu/child_output.h"
#include "dfu/device_text.h"
#include "dfu/dfu_util_link.h"
#include "dfu/transfer_progress.h"
#include "files/files.h"
#include "files/support_misc.h"

#include <QDebug>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>

namespace DFU {

namespace {

// Flash is read back from here, and the image written here.
const QString flash_start_address = QStringLiteral("0x08000000:%1");
// The comparison reads both files in pieces of this size, so that memory stays small
// whatever dfu-util left in the read-back file.
constexpr qint64 compare_chunk_size_bytes = 64 * 1024;

// A file too large to count in 32 bits is not decoded: it is no dump that the
// device could have delivered, and reading it whole could exhaust memory.
Device::OTP_Info decode_OTP_file(QString const& path)
{
    if (size_of_binary_file(path) < 0)
        return Device::OTP_Info{};
    return Device::make_OTP_Info(path);
}

Device::FW_Info decode_FW_Info_file(QString const& path)
{
    if (size_of_binary_file(path) < 0)
        return Device::FW_Info{};
    return Device::make_FW_Info(path);
}

// What upload_FW_info asks for: the first 2048 bytes of flash.
constexpr int fw_info_area_bytes = 2048;
// What upload_OTP asks for: the whole OTP area.
constexpr int otp_area_bytes = 512;

// dfu-util takes options in any order: the serial follows the row's arguments and the file.
QStringList with_serial(QStringList arguments, QString const& serial)
{
    if (!serial.isEmpty())
        arguments << QStringLiteral("-S") << serial;
    return arguments;
}

// One read of the info area: the run's result, and the block when the run delivered
// the whole area.
struct FW_Info_read {
    CommandResult result;
    bool complete = false;
    Device::FW_Info block;
};

FW_Info_read read_FW_Info_area(DfuUtilLink& link, QString const& serial)
{
    FW_Info_read read;
    const QString target = link.work_file(Files::uploaded_FW_info_fileName_bin);
    support_misc::ensure_file_is_deleted(target);
    read.result = link.run_command(upload_FW_info, with_serial({target}, serial));
    if (!read.result.ok())
        return read;
    read.complete = size_of_binary_file(target) == fw_info_area_bytes;
    read.block = decode_FW_Info_file(target);
    return read;
}

// The info block read from a device as the log shows it: every text in it came from the
// device, and each is escaped on its own, so that none can break or rewrite a log line.
QString FW_info_for_log(Device::FW_Info info)
{
    info.name = shown_device_text(info.name);
    info.revision = shown_device_text(info.revision);
    for (auto& pair : info.details) {
        pair.first = shown_device_text(pair.first);
        pair.second = shown_device_text(pair.second);
    }
    return QString(info);
}

// `FW_info` is the info block's text, as data or as the log shows it.
QString product_mismatch_text(DeviceInfo const& info, QString const& FW_info)
{
    return QStringLiteral("FW assumed invalid because of product type mismatch.") + QStringLiteral("\nOTP contains")
           + QString(info.OTP_info.product) + QStringLiteral("\nwhereas FW contains\n") + FW_info;
}

// Hands the progress lines of one transfer to `on_progress` as one rising percentage.
OutputLineHandler progress_reader(TransferProgress::Kind kind, ProgressHandler const& on_progress)
{
    if (!on_progress)
        return OutputLineHandler();
    auto progress = std::make_shared<TransferProgress>(kind);
    return [progress, on_progress](QString const& line) {
        const int percent = progress->feed(line);
        if (percent >= 0)
            on_progress(percent);
    };
}

// Where two files part: the first differing offset, the count of differing bytes
// (bytes that only one of them has count too) and both lengths.
struct Difference {
    qint64 first_offset = -1;
    qint64 differing_bytes = 0;
    qint64 first_length = 0;
    qint64 second_length = 0;
};

void add_pieces(Difference& difference, QByteArray const& a, QByteArray const& b)
{
    const qint64 offset = difference.first_length;
    const int common = int(std::min(a.size(), b.size()));
    for (int i = 0; i < common; ++i) {
        if (a.at(i) == b.at(i))
            continue;
        if (difference.first_offset < 0)
            difference.first_offset = offset + i;
        ++difference.differing_bytes;
    }
    if (a.size() != b.size()) {
        if (difference.first_offset < 0)
            difference.first_offset = offset + common;
        difference.differing_bytes += std::abs(a.size() - b.size());
    }
    difference.first_length += a.size();
    difference.second_length += b.size();
}

void log_difference(Difference const& difference)
{
    qInfo().noquote() << QStringLiteral("Read-back differs from the image: first difference at offset 0x%1 (%2), "
                                        "%3 differing bytes; the image has %4 bytes, the read-back %5 bytes")
                             .arg(difference.first_offset, 0, 16)
                             .arg(difference.first_offset)
                             .arg(difference.differing_bytes)
                             .arg(difference.first_length)
                             .arg(difference.second_length);
}

} // namespace

CommandResult DfuUtilLink::read_identity(DeviceItem const& item, DeviceInfo* info, bool service_build)
{
    DeviceInfo scratch;
    if (info == nullptr)
        info = &scratch;
    info->serial = item.serial;

    const QString target = work_file(Files::uploaded_OTP_fileName_bin);
    support_misc::ensure_file_is_deleted(target);
    CommandResult result = run_command(upload_OTP, with_serial({target}, item.serial));
    if (!result.ok()) {
        result.failure.prefix(QStringLiteral("reading the OTP area"));
        return result;
    }
    // A read that reports success but delivers less than the whole area would be judged
    // on erased bytes (a blank OTP) that the device never held.
    if (size_of_binary_file(target) != otp_area_bytes) {
        result.failure = Failure(FailureKind::missing_data, QStringLiteral("fewer than %1 bytes delivered").arg(otp_area_bytes))
                             .prefixed(QStringLiteral("reading the OTP area"));
        result.output += QStringLiteral("Reading the OTP area failed: fewer than %1 bytes delivered.").arg(otp_area_bytes);
        qInfo().noquote() << cut_for_log(result.output);
        return result;
    }

    info->OTP_info = decode_OTP_file(target);
    if (info->OTP_info.blank)
        qInfo().noquote() << cut_for_log(result.output) + QStringLiteral("OTP is blank.\n");
    // The area was read, whatever it holds; whether it names a product is the OTP record's own verdict.
    info->type = info->OTP_info.product.type;
    info->valid = true;
    qInfo() << QString(info->OTP_info);

    // A device whose flash could not be read is not judged on an empty revision: that
    // would offer an upgrade to a device that cannot be read (for example when another
    // vendor's DFU device makes dfu-util refuse to choose). The read is reported as
    // failed, and the device is left alone until it goes away.
    const FW_Info_read fw = read_FW_Info_area(*this, item.serial);
    if (!fw.result.ok() || !fw.complete) {
        info->FW_info = Device::FW_Info{};
        result.exit_code = fw.result.exit_code;
        result.failure = (fw.result.ok() ? Failure(FailureKind::missing_data,
                                                   QStringLiteral("fewer than %1 bytes delivered").arg(fw_info_area_bytes))
                                         : fw.result.failure)
                             .prefixed(QStringLiteral("reading the firmware info block"));
        result.output += fw.result.output + QStringLiteral("Reading the firmware info block failed.");
        result.errors += fw.result.errors;
        qInfo().noquote() << cut_for_log(result.output);
        return result;
    }
    info->FW_info = fw.block;
    const bool accepted = info->FW_info.product == info->OTP_info.product
                          || (info->OTP_info.blank && service_build);
    if (accepted) {
        info->FW_revision = info->FW_info.revision;
        qInfo().noquote() << *info;
        qInfo().noquote() << FW_info_for_log(info->FW_info);
    } else {
        qInfo().noquote() << cut_for_log(result.output) + product_mismatch_text(*info, FW_info_for_log(info->FW_info));
        result.output += product_mismatch_text(*info, QString(info->FW_info));
        info->FW_info.valid = false;
    }
    return result;
}

bool image_written(CommandResult const& run)
{
    if (run.ok())
        return true;
    for (QString const& line : run.output.split(QRegularExpression(QStringLiteral("[\\r\\n]"))))
        if (line.trimmed() == QLatin1String("File downloaded successfully"))
            return true;
    return false;
}

WriteResult DfuUtilLink::download(QString const& image, QString const& serial, ProgressHandler const& on_progress,
                                  WriteGuard* guard)
{
    WriteResult result;
    result.run = run_command(download_FW, with_serial({image}, serial),
                             progress_reader(TransferProgress::download, on_progress), guard);
    result.written = image_written(result.run);
    result.run.failure.prefix(QStringLiteral("writing the firmware"));
    return result;
}

CommandResult DfuUtilLink::upload_flash(QString const& file, int length, QString const& serial,
                                        ProgressHandler const& on_progress)
{
    support_misc::ensure_file_is_deleted(file);
    return run_command(upload_FW,
                       with_serial({QStringLiteral("-s"), flash_start_address.arg(length), QStringLiteral("-U"), file},
                                   serial),
                       progress_reader(TransferProgress::upload, on_progress));
}

Verification DfuUtilLink::read_back_and_compare(QString const& image, QString const& read_back,
                                                QString const& serial, ProgressHandler const& on_progress)
{
    const int length = size_of_binary_file(image);
    if (length <= 0)
        return Verification::read_failed;
    const CommandResult upload = upload_flash(read_back, length, serial, on_progress);
    // Cut short by a stop, or failed after one: the flash was not seen, so nothing is
    // known about it (never a difference).
    if (upload.ended_by_tool() || (!upload.ok() && reads_cancelled_))
        return Verification::cancelled;
    if (!upload.ok()) {
        qDebug().noquote() << upload.failure.prefixed(QStringLiteral("reading flash back")).text();
        return Verification::read_failed;
    }
    return compare_FW_bin_files(image, read_back) ? Verification::matches : Verification::differs;
}

bool compare_FW_bin_files(QString first, QString second)
{
    const int size = size_of_binary_file(first);
    if (size <= 0)
        return false;
    if (size_of_binary_file(second) < 0)
        return false;

    QFile a(first);
    QFile b(second);
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly))
        return false;
    // Read to the end of both, not just `size` bytes: a file that grew since it was
    // measured differs in length. Equal pieces are the common case and cost one compare.
    Difference difference;
    for (;;) {
        const QByteArray piece_a = a.read(compare_chunk_size_bytes);
        const QByteArray piece_b = b.read(compare_chunk_size_bytes);
        if (piece_a.isEmpty() && piece_b.isEmpty())
            break;
        if (piece_a == piece_b) {
            difference.first_length += piece_a.size();
            difference.second_length += piece_b.size();
            continue;
        }
        add_pieces(difference, piece_a, piece_b);
    }
    if (difference.differing_bytes == 0)
        return true;
    log_difference(difference);
    return false;
}

int size_of_binary_file(QString file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const qint64 size = f.size();
    if (size > std::numeric_limits<int>::max()) {
        qInfo() << "File too large to be handled:" << file << "size" << size;
        return -1;
    }
    return int(size);
}

Device::FW_Info read_carried_FW_Info(QString const& image)
{
    qDebug() << "Reading desired FW_Info from " << image;
    return decode_FW_Info_file(image);
}

} // namespace DFU
