// Firmware revisions put in order: "3.10.0" is newer than "3.9.2".
#include "device/revision.h"

#include <QStringList>

namespace Device {

namespace {

bool is_separator(QChar c)
{
    return c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('_') || c == QLatin1Char('+')
           || c.isSpace();
}

// Splits the text into runs: a separator ends the current run and is dropped, and a change between
// digit and non-digit starts a new run, so "3.10rc1" gives 3, 10, rc, 1. No run is ever empty.
QStringList parts_of(QString const& revision)
{
    QStringList parts;
    QString current;
    bool digits = false;
    for (QChar c : revision) {
        if (is_separator(c)) {
            if (!current.isEmpty())
                parts << current;
            current.clear();
            continue;
        }
        const bool is_digit = c.isDigit();
        if (!current.isEmpty() && is_digit != digits) {
            parts << current;
            current.clear();
        }
        digits = is_digit;
        current += c;
    }
    if (!current.isEmpty())
        parts << current;
    return parts;
}

bool all_digits(QString const& s)
{
    for (QChar c : s)
        if (!c.isDigit())
            return false;
    return !s.isEmpty();
}

// Leading zeros are stripped down to one digit, so "007" against "10" becomes "7" against "10",
// the shorter one, giving -1. Digit strings of equal length order as text the same way they order
// as numbers.
int compare_numbers(QString a, QString b)
{
    // Any length: leading zeros dropped, then the longer number is the larger.
    while (a.size() > 1 && a.startsWith(QLatin1Char('0')))
        a.remove(0, 1);
    while (b.size() > 1 && b.startsWith(QLatin1Char('0')))
        b.remove(0, 1);
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return QString::compare(a, b);
}

} // namespace

int compare_revisions(QString const& a, QString const& b)
{
    const QStringList pa = parts_of(a);
    const QStringList pb = parts_of(b);
    for (int i = 0; i < pa.size() && i < pb.size(); ++i) {
        int order = 0;
        if (all_digits(pa[i]) && all_digits(pb[i]))
            order = compare_numbers(pa[i], pb[i]);
        else
            order = QString::compare(pa[i], pb[i]);
        // QString::compare can return any magnitude, so the result is folded to -1 or 1. For
        // "3.10.0" against "3.9.2" the loop stops at the second run: "10" is longer than "9", so
        // the result is 1.
        if (order != 0)
            return order < 0 ? -1 : 1;
    }
    // Every shared run was equal: "3.10" against "3.10.0" gives -1.
    if (pa.size() != pb.size())
        return pa.size() < pb.size() ? -1 : 1;
    return 0;
}

} // namespace Device
