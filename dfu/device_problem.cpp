// Diagnosing a device that dfu-util sees but cannot use, and the log line that tells support.
#include "dfu/device_problem.h"

#include <QRegularExpression>

namespace DFU {

namespace {

// "Cannot open DFU device 1209:70b1 found on devnum 7 (LIBUSB_ERROR_ACCESS)": the device
// dfu-util gives up on while it probes every DFU device, named by its USB ids.
const QRegularExpression named_device_complaint(
    QStringLiteral("Cannot open DFU device ([0-9A-Fa-f]{4}):([0-9A-Fa-f]{4})\\b"));

bool is_ours(QRegularExpressionMatch const& named)
{
    return named.captured(1).compare(QLatin1String("0483"), Qt::CaseInsensitive) == 0
           && named.captured(2).compare(QLatin1String("df11"), Qt::CaseInsensitive) == 0;
}

enum class Complaint { none, ours, other_device };

// A line in which dfu-util gives up on a device, and whose device it is. The complaints
// that name no device are about the one device a command selected: with -S, ours.
Complaint complaint_of(QString const& line)
{
    if (line.contains(QLatin1String("Cannot open DFU device"))) {
        const QRegularExpressionMatch named = named_device_complaint.match(line);
        return named.hasMatch() && is_ours(named) ? Complaint::ours : Complaint::other_device;
    }
    if (line.contains(QLatin1String("Cannot claim interface")) || line.contains(QLatin1String("Cannot open device")))
        return Complaint::ours;
    return Complaint::none;
}

} // namespace

DeviceProblem diagnose_errors(QString const& errors)
{
    DeviceProblem found = DeviceProblem::none;
    for (QString const& line : errors.split(QLatin1Char('\n'))) {
        if (complaint_of(line) != Complaint::ours)
            continue;
        if (line.contains(QLatin1String("LIBUSB_ERROR_ACCESS")))
            return DeviceProblem::no_access;
        if (line.contains(QLatin1String("LIBUSB_ERROR_BUSY")))
            found = DeviceProblem::busy;
    }
    return found;
}

QStringList other_devices_complaints(QString const& errors)
{
    QStringList lines;
    for (QString const& line : errors.split(QLatin1Char('\n')))
        if (complaint_of(line) == Complaint::other_device)
            lines << line;
    return lines;
}

QString problem_log_text(DeviceProblem problem)
{
    switch (problem) {
    case DeviceProblem::no_access:
        return QStringLiteral("The DFU device 0483:df11 is connected but cannot be opened: no permission "
                              "(LIBUSB_ERROR_ACCESS). Install the udev rule /usr/lib/udev/rules.d/70-vantrel-dfu.rules "
                              "(the package installs it; from a source tree, copy resources/udev/70-vantrel-dfu.rules "
                              "there), run 'udevadm control --reload-rules && udevadm trigger' as root, and reconnect "
                              "the device.");
    case DeviceProblem::busy:
        return QStringLiteral("The DFU device 0483:df11 is connected but cannot be used: another program holds it "
                              "(LIBUSB_ERROR_BUSY). Close the other program.");
    case DeviceProblem::unreadable:
        return QStringLiteral("The DFU device 0483:df11 is connected but its identity could not be read; reading it "
                              "again at the fixed pauses. If this goes on, reconnect it in bootloader mode.");
    case DeviceProblem::several_devices:
    case DeviceProblem::none: break;
    }
    return QString();
}

} // namespace DFU
