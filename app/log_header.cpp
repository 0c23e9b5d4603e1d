// The header of a saved log, and the facts of this run that fill it.
#include "app/log_header.h"

#include "app/build_info.h"
#include "version.h"
#include "dfu/dfu_util.h"
#include "files/language.h"

#include <QStringList>
#include <QSysInfo>

// Builds nine lines (tool, build, Qt, system, dfu-util, firmware, mode, language, saved) in a
// fixed order, so logs from different runs line up.
QString log_header_text(LogHeaderFacts const& facts, QDateTime const& saved_at)
{
    // An empty fact prints as "unknown" rather than vanishing, so every line is always present; an
    // empty source revision gives "(source revision unknown)".
    auto known = [](QString const& value) { return value.isEmpty() ? QStringLiteral("unknown") : value; };
    QStringList lines;
    lines << QStringLiteral("Vantrel Firmware Upgrade Tool %1 (source revision %2)")
                 .arg(known(facts.tool_version), known(facts.source_revision));
    lines << QStringLiteral("Build date: %1").arg(known(facts.build_date));
    lines << QStringLiteral("Qt version: %1").arg(known(facts.qt_version));
    lines << QStringLiteral("Operating system: %1").arg(known(facts.operating_system));
    lines << QStringLiteral("Carried dfu-util: %1").arg(known(facts.dfu_util_version));
    lines << QStringLiteral("Carried firmware: %1, revision %2")
                 .arg(known(facts.firmware_product), known(facts.firmware_revision));
    lines << QStringLiteral("Mode: %1").arg(facts.simulated ? QStringLiteral("simulated dfu-util")
                                                            : QStringLiteral("real device"));
    // The window's language, by its code and its own name; the log itself is English.
    const QString language = facts.language.isEmpty() ? QStringLiteral("en") : facts.language;
    // English is named by its code alone; any other code also gets its own name from
    // Language::native_name.
    lines << (language == QLatin1String("en")
                  ? QStringLiteral("Language: en")
                  : QStringLiteral("Language: %1 (%2)").arg(language, Language::native_name(language)));
    lines << QStringLiteral("Saved: %1").arg(saved_at.toString(Qt::ISODate));
    // The final line feed means the last line ends like the others, so text appended after the
    // header starts on a fresh line.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// Leaves language empty, which log_header_text reports as "en"; a caller that speaks another
// language sets it afterwards.
LogHeaderFacts this_run_facts(QString const& firmware_product, QString const& firmware_revision, bool simulated)
{
    LogHeaderFacts facts;
    facts.tool_version = QStringLiteral(VANTREL_VERSION);
    facts.source_revision = QStringLiteral(VANTREL_SOURCE_REVISION);
    facts.build_date = QStringLiteral(VANTREL_BUILD_DATE);
    // qVersion gives the Qt library loaded at run time, which may differ from the one the tool was
    // built against.
    facts.qt_version = QString::fromLatin1(qVersion());
    // Gives for example "<product name> (linux <kernel version>, x86_64)".
    facts.operating_system = QStringLiteral("%1 (%2 %3, %4)")
                                 .arg(QSysInfo::prettyProductName(), QSysInfo::kernelType(),
                                      QSysInfo::kernelVersion(), QSysInfo::currentCpuArchitecture());
    // The first line of what the carried dfu-util prints for -V: its name and version.
    facts.dfu_util_version = DFU::dfu_util::expected_output_of_execution_test.section(QLatin1Char('\n'), 0, 0);
    facts.firmware_product = firmware_product;
    facts.firmware_revision = firmware_revision;
    facts.simulated = simulated;
    return facts;
}
