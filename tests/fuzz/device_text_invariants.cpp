// What must hold for the escaping of any text that a device or dfu-util gives.
#include "tests/fuzz/device_text_invariants.h"

#include "dfu/device_text.h"

#include <cstring>

namespace FuzzChecks {

namespace {

// A character that may not reach a person unescaped, judged from Qt's Unicode tables
// rather than from the escaping's own list: controls, the bidirectional formatting
// characters and marks, the line and paragraph separators, lone surrogates.
bool must_be_escaped(QChar c)
{
    // These direction classes are the embeddings, overrides and isolates together with their two
    // terminators, so any of them reaching the screen could reorder the text around it.
    switch (c.direction()) {
    case QChar::DirLRE:
    case QChar::DirLRO:
    case QChar::DirRLE:
    case QChar::DirRLO:
    case QChar::DirPDF:
    case QChar::DirLRI:
    case QChar::DirRLI:
    case QChar::DirFSI:
    case QChar::DirPDI: return true;
    default: break;
    }
    // The three code points are the directional marks; their direction classes are not among the
    // cases above, so they are tested by value.
    const ushort u = c.unicode();
    return c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line
           || c.category() == QChar::Separator_Paragraph || u == 0x200E || u == 0x200F || u == 0x061C;
}

// The lone surrogates of `text` at their positions.
bool lone_surrogate_at(QString const& text, int i)
{
    // A high surrogate is lone when it is last or no low surrogate follows it, and a low surrogate
    // is lone when it is first or no high surrogate comes before it. For example, in U+D800
    // followed by "A", position 0 is lone.
    const QChar c = text.at(i);
    if (c.isHighSurrogate())
        return i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate();
    if (c.isLowSurrogate())
        return i == 0 || !text.at(i - 1).isHighSurrogate();
    return false;
}

// Reads `digits` lowercase hex digits from `from`. *ok turns false when they would run past the
// end or when any digit is not 0-9 or a-f, and the value counts only when *ok holds. For example,
// in "\x1f" from 2 with 2 digits, 1 gives 1 and then 1*16+15 gives 31.
int hex_value(QString const& text, int from, int digits, bool* ok)
{
    int value = 0;
    *ok = from + digits <= text.size();
    for (int i = 0; *ok && i < digits; ++i) {
        const QChar c = text.at(from + i);
        const int digit = c >= QLatin1Char('0') && c <= QLatin1Char('9')   ? c.unicode() - '0'
                          : c >= QLatin1Char('a') && c <= QLatin1Char('f') ? c.unicode() - 'a' + 10
                                                                           : -1;
        *ok = digit >= 0;
        value = value * 16 + digit;
    }
    return value;
}

// The text behind `shown`, read back by the escapes' own rules; empty `*error` when it reads.
QString read_back(QString const& shown, QString* error)
{
    // Any character other than a backslash stands for itself.
    QString text;
    for (int i = 0; i < shown.size(); ++i) {
        if (shown.at(i) != QLatin1Char('\\')) {
            text += shown.at(i);
            continue;
        }
        const QChar kind = i + 1 < shown.size() ? shown.at(i + 1) : QChar();
        bool ok = false;
        // A doubled backslash stands for one; i moves past the second, and the loop's ++i moves on
        // from there.
        if (kind == QLatin1Char('\\')) {
            text += QLatin1Char('\\');
            i += 1;
        } else if (kind == QLatin1Char('x')) {
            text += QChar(hex_value(shown, i + 2, 2, &ok));
            i += 3;
        } else if (kind == QLatin1Char('u')) {
            text += QChar(hex_value(shown, i + 2, 4, &ok));
            i += 5;
        }
        // A backslash followed by any other character, or a backslash at the very end (where kind
        // is the null QChar), leaves ok false and stops the reading.
        if (!ok && kind != QLatin1Char('\\')) {
            *error = QStringLiteral("a backslash at %1 begins no escape").arg(i);
            return text;
        }
    }
    return text;
}

// Three rules for one escaping: nothing that must be escaped is left in the shown text; text that
// needs no escape is shown unchanged; and the shown text reads back to exactly the original.
QStringList check_one(QString const& text, bool lines, QString const& how)
{
    QStringList faults;
    const QString shown = lines ? DFU::shown_device_lines(text) : DFU::shown_device_text(text);
    for (int i = 0; i < shown.size(); ++i) {
        // In line mode the line feeds separate the child's lines, so they may stay.
        if (lines && shown.at(i) == QLatin1Char('\n'))
            continue;
        if (must_be_escaped(shown.at(i)) || lone_surrogate_at(shown, i)) {
            faults << QStringLiteral("%1: U+%2 reaches a person unescaped").arg(how).arg(shown.at(i).unicode(), 4, 16,
                                                                                        QLatin1Char('0'));
            // Only the first such character is reported, one sentence per rule.
            break;
        }
    }
    // A backslash in the input must be doubled, so any text that has one cannot pass through
    // unchanged.
    bool plain = !text.contains(QLatin1Char('\\'));
    for (int i = 0; plain && i < text.size(); ++i)
        plain = (lines && text.at(i) == QLatin1Char('\n')) || !(must_be_escaped(text.at(i)) || lone_surrogate_at(text, i));
    if (plain && shown != text)
        faults << QStringLiteral("%1: printable text changed").arg(how);
    QString error;
    // The round trip proves that no two different inputs can look the same once shown.
    if (read_back(shown, &error) != text || !error.isEmpty())
        faults << QStringLiteral("%1: the shown text does not read back to the original %2").arg(how, error);
    return faults;
}

} // namespace

QStringList check_device_text(QByteArray const& input)
{
    const QString as_utf8 = QString::fromUtf8(input);
    // The same bytes are taken as UTF-16 in host byte order, and an odd last byte is dropped. For
    // example, 5 bytes give 2 QChars from the first 4.
    QString as_utf16(input.size() / 2, Qt::Uninitialized);
    std::memcpy(as_utf16.data(), input.constData(), std::size_t(as_utf16.size()) * sizeof(QChar));
    QStringList faults;
    // Every decoding is checked both as one field and as lines, and the faults of all four checks
    // are gathered.
    faults << check_one(as_utf8, false, QStringLiteral("UTF-8 field"));
    faults << check_one(as_utf8, true, QStringLiteral("UTF-8 lines"));
    faults << check_one(as_utf16, false, QStringLiteral("UTF-16 field"));
    faults << check_one(as_utf16, true, QStringLiteral("UTF-16 lines"));
    return faults;
}

} // namespace FuzzChecks
