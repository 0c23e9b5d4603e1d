// What must hold for the diagnosis of any standard error of dfu-util.
#include "tests/fuzz/diagnosis_invariants.h"

#include "dfu/device_problem.h"

#include <algorithm>

namespace FuzzChecks {

namespace {

using DFU::DeviceProblem;

// Complaints about DFU devices of other vendors, which dfu-util -d 0483 probes too.
const QStringList strangers_complaints = {
    QStringLiteral("dfu-util: Cannot open DFU device 1209:70b1 found on devnum 7 (LIBUSB_ERROR_ACCESS)"),
    QStringLiteral("dfu-util: Cannot open DFU device 0483:df12 found on devnum 8 (LIBUSB_ERROR_BUSY)"),
};

QString name_of(DeviceProblem problem)
{
    static const char* const names[] = {"none", "no_access", "busy", "several_devices", "unreadable"};
    return QLatin1String(names[int(problem)]);
}

QString decoded(QByteArray bytes)
{
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    return QString::fromUtf8(bytes);
}

// Some line of `text` holds all of `words`.
bool some_line_holds(QString const& text, QStringList const& words, Qt::CaseSensitivity cs = Qt::CaseSensitive)
{
    for (QString const& line : text.split(QLatin1Char('\n')))
        if (std::all_of(words.begin(), words.end(), [&](QString const& word) { return line.contains(word, cs); }))
            return true;
    return false;
}

} // namespace

QStringList check_diagnosis(QByteArray const& errors)
{
    QStringList faults;
    const QString text = decoded(errors);
    const DeviceProblem verdict = DFU::diagnose_errors(text);
    auto expect_same = [&](QString const& variant, QString const& what) {
        const DeviceProblem other = DFU::diagnose_errors(variant);
        if (other != verdict)
            faults << QStringLiteral("%1 %2 instead of %3").arg(what, name_of(other), name_of(verdict));
    };

    // The diagnosis names only what a scan or a read can tell about our device.
    if (verdict == DeviceProblem::several_devices || verdict == DeviceProblem::unreadable)
        faults << QStringLiteral("a verdict that standard error cannot give: ") + name_of(verdict);
    if (verdict == DeviceProblem::no_access && !some_line_holds(text, {QStringLiteral("LIBUSB_ERROR_ACCESS")}))
        faults << QStringLiteral("no_access without LIBUSB_ERROR_ACCESS on a line");
    if (verdict == DeviceProblem::busy && !some_line_holds(text, {QStringLiteral("LIBUSB_ERROR_BUSY")}))
        faults << QStringLiteral("busy without LIBUSB_ERROR_BUSY on a line");
    if (verdict != DeviceProblem::none && !some_line_holds(text, {QStringLiteral("0483:df11")}, Qt::CaseInsensitive)
        && !some_line_holds(text, {QStringLiteral("Cannot claim interface")})
        && !some_line_holds(text, {QStringLiteral("Cannot open device")}))
        faults << QStringLiteral("a problem of ours where no line is about our device");

    // Other devices' complaints change nothing, wherever they come.
    for (QString const& complaint : strangers_complaints) {
        expect_same(text + QLatin1Char('\n') + complaint + QLatin1Char('\n'), QStringLiteral("after a stranger's complaint:"));
        expect_same(complaint + QLatin1Char('\n') + text, QStringLiteral("before a stranger's complaint:"));
    }
    // Neither does the order of the lines, nor carriage returns before the line feeds.
    QStringList lines = text.split(QLatin1Char('\n'));
    std::reverse(lines.begin(), lines.end());
    expect_same(lines.join(QLatin1Char('\n')), QStringLiteral("with the lines reversed:"));
    expect_same(QString(text).replace(QLatin1Char('\n'), QStringLiteral("\r\n")), QStringLiteral("with CR LF:"));
    return faults;
}

} // namespace FuzzChecks
