// Diagnosing a device that dfu-util sees but cannot use, and the log line that tells support.
#include "dfu/device_problem.h"

#include <QStringList>

namespace DFU {

namespace {

// The lines in which dfu-util gives up on a device it has found.
bool is_complaint(QString const& line)
{
    return line.contains(QLatin1String("Cannot open DFU device")) || line.contains(QLatin1String("Cannot claim interface"))
           || line.contains(QLatin1String("Cannot open device"));
}

} // namespace

DeviceProblem diagnose_errors(QString const& errors)
{
    DeviceProblem found = DeviceProblem::none;
    for (QString const& line : errors.split(QLatin1Char('\n'))) {
        if (!is_complaint(line))
            continue;
        if (line.contains(QLatin1String("LIBUSB_ERROR_ACCESS")))
            return DeviceProblem::no_access;
        if (line.contains(QLatin1String("LIBUSB_ERROR_BUSY")))
            found = DeviceProblem::busy;
    }
    return found;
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
    case DeviceProblem::several_devices:
    case DeviceProblem::none: break;
    }
    return QString();
}

} // namespace DFU
