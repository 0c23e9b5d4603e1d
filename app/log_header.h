// The header of a saved log: which build of the tool ran where, with what, and when the log was saved.
#pragma once

#include <QDateTime>
#include <QString>

struct LogHeaderFacts {
    QString tool_version;
    QString source_revision;
    QString build_date;
    QString qt_version;
    QString operating_system;
    QString dfu_util_version;
    QString firmware_product;
    QString firmware_revision;
    bool simulated = false;
    // The language the window speaks (a code such as "de"); the log itself stays English.
    QString language;
};

// One "Name: value" line per fact, then the time of saving, each line ended by a line feed.
QString log_header_text(LogHeaderFacts const& facts, QDateTime const& saved_at);
// The facts of this run; the carried firmware's product and revision as start-up read them.
LogHeaderFacts this_run_facts(QString const& firmware_product, QString const& firmware_revision, bool simulated);
