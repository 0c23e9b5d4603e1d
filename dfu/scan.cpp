// One scan for devices: run the listing and turn the parser's verdict into a ScanResult.
#include "dfu/scan.h"

#include "dfu/child_output.h"
#include "dfu/dfu_util_link.h"
#include "dfu/dfu_util_parser.h"

#include <QDebug>
#include <QRegularExpression>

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

QList<OtherDevice> other_dfu_devices(QString const& output)
{
    static const QRegularExpression id_expression(QStringLiteral("^Found DFU: \\[([0-9a-fA-F]{4}:[0-9a-fA-F]{4})\\]"));
    static const QRegularExpression path_expression(QStringLiteral("\\bpath=\"([^\"]*)\""));
    static const QRegularExpression devnum_expression(QStringLiteral("\\bdevnum=(\\d+)"));
    static const QRegularExpression serial_expression(QStringLiteral("\\bserial=\"([^\"]*)\"\\s*$"));
    const QString bootloader = QStringLiteral("Found DFU: [0483:df11] ver=2200");
    QList<OtherDevice> found;
    // A device lists one line per alternate setting: where it sits on the bus tells them apart.
    QStringList places;
    for (QString const& line : output.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch id = id_expression.match(line);
        if (!id.hasMatch() || line.startsWith(bootloader))
            continue;
        const QRegularExpressionMatch path = path_expression.match(line);
        const QString place = id.captured(1) + QLatin1Char('@')
                              + (path.hasMatch() ? path.captured(1) : devnum_expression.match(line).captured(1));
        if (places.contains(place))
            continue;
        places << place;
        found << OtherDevice{id.captured(1).toLower(), serial_expression.match(line).captured(1)};
    }
    return found;
}

void DfuUtilLink::log_diagnosis(DeviceProblem problem, QStringList const& other_complaints)
{
    if (problem != logged_problem_ && !problem_log_text(problem).isEmpty())
        qInfo().noquote() << problem_log_text(problem);
    logged_problem_ = problem;
    // Another vendor's device that dfu-util cannot open is none of the user's concern here.
    if (other_complaints != logged_other_complaints_)
        for (QString const& complaint : other_complaints)
            qDebug().noquote() << "Not our device:" << cut_for_log(complaint);
    logged_other_complaints_ = other_complaints;
}

ScanResult DfuUtilLink::scan()
{
    const CommandResult run = run_command(list, {});
    // dfu-util complains on standard error; a stand-in that prints its complaint with
    // the listing is understood as well.
    const QString said = run.errors + QLatin1Char('\n') + run.output;
    DeviceProblem problem = diagnose_errors(said);
    log_diagnosis(problem, other_devices_complaints(said));
    if (!run.ok()) {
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
    result.others = other_dfu_devices(run.output);
    if (result.error == 0) {
        const QString other = other_dfu_device_line(run.output);
        // Logged once while the same line keeps coming; scans follow each other quickly.
        if (!other.isEmpty() && other != logged_other_device_)
            qInfo().noquote() << "Another DFU device is connected:" << QLatin1Char('"') + cut_for_log(other) + QLatin1Char('"');
        logged_other_device_ = other;
        if (!other.isEmpty())
            result.error = 1;
    }
    return result;
}

} // namespace DFU
