// The escaping of text from devices and dfu-util before anyone reads it.
#include "dfu/device_text.h"

namespace DFU {

namespace {

enum class LineFeeds { escaped, kept };

// Characters that reorder a line of text around them (marks, embeddings, overrides and
// isolates), or that break it where no line feed is (the line and paragraph separators).
bool reorders_or_breaks(char16_t unit)
{
    switch (unit) {
    case 0x061C: // arabic letter mark
    case 0x200E: // left-to-right mark
    case 0x200F: // right-to-left mark
    case 0x2028: // line separator
    case 0x2029: // paragraph separator
        return true;
    default: break;
    }
    return (unit >= 0x202A && unit <= 0x202E) || (unit >= 0x2066 && unit <= 0x2069);
}

bool is_control(char16_t unit)
{
    return unit < 0x20 || (unit >= 0x7F && unit <= 0x9F);
}

void append_escape(QString& shown, char16_t unit)
{
    static const char digits[] = "0123456789abcdef";
    if (unit < 0x80) {
        shown += QLatin1String("\\x");
    } else {
        shown += QLatin1String("\\u");
        shown += QLatin1Char(digits[(unit >> 12) & 0xF]);
        shown += QLatin1Char(digits[(unit >> 8) & 0xF]);
    }
    shown += QLatin1Char(digits[(unit >> 4) & 0xF]);
    shown += QLatin1Char(digits[unit & 0xF]);
}

QString escaped(QString const& text, LineFeeds line_feeds)
{
    QString shown;
    shown.reserve(text.size());
    const int size = text.size();
    for (int i = 0; i < size; ++i) {
        const char16_t unit = text.at(i).unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < size && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            shown += text.at(i);
            shown += text.at(++i);
        } else if (unit == u'\\') {
            shown += QLatin1String("\\\\");
        } else if (unit == u'\n' && line_feeds == LineFeeds::kept) {
            shown += QLatin1Char('\n');
        } else if (is_control(unit) || reorders_or_breaks(unit) || QChar::isSurrogate(unit)) {
            append_escape(shown, unit);
        } else {
            shown += text.at(i);
        }
    }
    return shown;
}

} // namespace

QString shown_device_text(QString const& text)
{
    return escaped(text, LineFeeds::escaped);
}

QString shown_device_lines(QString const& text)
{
    return escaped(text, LineFeeds::kept);
}

} // namespace DFU
