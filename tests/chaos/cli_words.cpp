// Reading the command line's JSON results, and the exit status they call for.
#include "cli_words.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace Chaos {

namespace {

// Status an `upgrade` run must end with when it printed no result word; it equals the status
// `cli_status_of` gives "gone".
constexpr int no_device_status = 2;
// Also accepted from an `upgrade` that printed nothing, but only when the soak asked it to end.
constexpr int interrupted_status = 130;

} // namespace

// Any line that is not a JSON object with a string "result" gives an invalid result, so log noise
// on standard output is skipped. A missing or non-string "serial" or "message" reads as an empty
// string.
CliResult parse_cli_result(QString const& line)
{
    CliResult r;
    const QJsonDocument doc = QJsonDocument::fromJson(line.toUtf8());
    if (!doc.isObject())
        return r;
    const QJsonObject o = doc.object();
    if (!o.value(QLatin1String("result")).isString())
        return r;
    r.valid = true;
    r.serial = o.value(QLatin1String("serial")).toString();
    r.result = o.value(QLatin1String("result")).toString();
    r.message = o.value(QLatin1String("message")).toString();
    return r;
}

// An invalid result and the words "gone" or any unknown word give no events. Every event carries
// the result's serial.
QList<ToolEvent> cli_result_events(CliResult const& result)
{
    QList<ToolEvent> events;
    if (!result.valid)
        return events;
    auto add = [&](ToolEvent::Kind kind, View state = View::none) {
        ToolEvent e;
        e.kind = kind;
        e.state = state;
        e.serial = result.serial;
        events << e;
    };
    const QString& word = result.result;
    if (word == QLatin1String("upgraded") || word == QLatin1String("current")) {
        add(ToolEvent::view, View::done);
        add(ToolEvent::done_claim);
    } else if (word == QLatin1String("refused")) {
        // The message is the JSON's, always in English.
        add(ToolEvent::view, result.message.contains(QLatin1String("no product identity")) ? View::refused_blank
                                                                                            : View::refused_product);
    } else if (word == QLatin1String("write-failed")) {
        // The view comes before the failure, so a reader of the events sees the device as offered
        // when the failure is told.
        add(ToolEvent::view, View::offered);
        add(ToolEvent::failed_told);
    } else if (word == QLatin1String("differs") || word == QLatin1String("not-back")) {
        add(ToolEvent::view, View::offered);
    } else if (word == QLatin1String("unusable")) {
        add(ToolEvent::view, View::unusable);
    }
    return events;
}

// `words` and `statuses` are parallel: entry i of one pairs with entry i of the other. For
// example, "write-failed" is at index 5 and gives 4. Both must keep the same length and order.
int cli_status_of(QString const& result)
{
    static const QStringList words{QStringLiteral("upgraded"), QStringLiteral("current"), QStringLiteral("refused"),
                                   QStringLiteral("unusable"),  QStringLiteral("gone"),    QStringLiteral("write-failed"),
                                   QStringLiteral("differs"),   QStringLiteral("not-back")};
    static const int statuses[] = {0, 0, 3, 3, 2, 4, 5, 6};
    const int i = int(words.indexOf(result));
    return i < 0 ? -1 : statuses[i];
}

QString cli_status_verdict(CliCommand command, QStringList const& results, bool requested, int code)
{
    // Starts at -1 so that results with unknown words, which give -1, do not count as a status.
    int highest = -1;
    for (QString const& r : results)
        highest = std::max(highest, cli_status_of(r));
    // For example, an `upgrade` that printed nothing and was asked to end fits 2 or 130. One that
    // printed "upgraded" and then "write-failed" fits only max(0, 4) = 4.
    QList<int> fitting;
    if (highest >= 0)
        fitting << highest;
    else if (command == CliCommand::watch)
        fitting << 0;
    else
        fitting << no_device_status << (requested ? QList<int>{interrupted_status} : QList<int>{});
    if (fitting.contains(code))
        return QString();
    QStringList wanted;
    for (int s : fitting)
        wanted << QString::number(s);
    return QStringLiteral("%1 ended with status %2 after saying %3; its words call for %4")
        .arg(cli_command_text(command))
        .arg(code)
        .arg(results.isEmpty() ? QStringLiteral("nothing") : results.join(QStringLiteral(", ")))
        .arg(wanted.join(QStringLiteral(" or ")));
}

} // namespace Chaos
