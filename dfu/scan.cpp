// One scan for devices: run the listing and turn the parser's verdict into a ScanResult.
#include "dfu/scan.h"

#include "dfu/child_output.h"
#include "dfu/command.h"
#include "dfu/dfu_util_parser.h"

#include <QDebug>

namespace DFU {

ScanResult scan_for_devices(QString output)
{
    const DfuUtilParser parser(output);
    ScanResult result;
    result.error = 1;
    for (QString const& serial : parser.serials)
        result.devices.append(DeviceItem{serial});
    if (parser.status == DfuUtilParser::one_dfu_device)
        result.error = 0;
    return result;
}

QString other_dfu_device_line(QString const& output)
{
    // The start of the supported bootloader's lines, as the parser matches them.
    const QString bootloader = QStringLiteral("Found DFU: [0483:df11] ver=2200");
    for (QString const& line : output.split(QLatin1Char('\n'))) {
        const bool dfu_capable =
            line.startsWith(QLatin1String("Found DFU: ")) || line.startsWith(QLatin1String("Found Runtime: "));
        if (dfu_capable && !line.startsWith(bootloader))
            return line;
    }
    return QString();
}

namespace {

// What the scans of this thread logged last: each is logged when it appears or changes,
// not on every scan.
struct LoggedDiagnosis {
    DeviceProblem problem = DeviceProblem::none;
    QStringList other_devices_complaints;
};

void log_diagnosis(DeviceProblem problem, QStringList const& other_complaints)
{
    thread_local LoggedDiagnosis last_logged;
    if (problem != last_logged.problem && !problem_log_text(problem).isEmpty())
        qInfo().noquote() << problem_log_text(problem);
    last_logged.problem = problem;
    // Another vendor's device that dfu-util cannot open is none of the user's concern here.
    if (other_complaints != last_logged.other_devices_complaints)
        for (QString const& complaint : other_complaints)
            qDebug().noquote() << "Not our device:" << cut_for_log(complaint);
    last_logged.other_devices_complaints = other_complaints;
}

} // namespace

ScanResult make_scan()
{
    const CommandResult run = run_command(list, {});
    // dfu-util complains on standard error; a stand-in that prints its complaint with
    // the listing is understood as well.
    const QString said = run.errors + QLatin1Char('\n') + run.output;
    DeviceProblem problem = diagnose_errors(said);
    log_diagnosis(problem, other_devices_complaints(said));
    if (run.exit_code != 0) {
        ScanResult failed;
        failed.problem = problem;
        failed.listing_failed = true;
        return failed;
    }
    ScanResult result = scan_for_devices(run.output);
    // Two devices of which one cannot be opened: the one that can be fixed comes first.
    if (problem == DeviceProblem::none
        && (DfuUtilParser(run.output).status == DfuUtilParser::multiple_dfu_devices
            || (result.error == 0 && !other_dfu_device_line(run.output).isEmpty())))
        problem = DeviceProblem::several_devices;
    result.problem = problem;
    if (result.error == 0) {
        const QString other = other_dfu_device_line(run.output);
        // Logged once while the same line keeps coming; scans follow each other quickly.
        thread_local QString last_logged;
        if (!other.isEmpty() && other != last_logged)
            qInfo() << "Another DFU device is connected:" << cut_for_log(other);
        last_logged = other;
        if (!other.isEmpty())
            result.error = 1;
    }
    return result;
}

} // namespace DFU
