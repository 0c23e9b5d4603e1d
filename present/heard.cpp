// What a screen reader is to say for a view: its words in the order a reader takes them, as one text.
#include "present/heard.h"

#include <QStringList>

QString heard_words(ScreenView const& view)
{
    if (!view.notice.isEmpty())
        return view.notice.simplified();
    QStringList parts;
    if (view.bar == ScreenView::Bar::Full)
        parts << view.bar_text;
    parts << view.reason << (view.spoken_status.isEmpty() ? view.status : view.spoken_status);
    QStringList said;
    for (QString const& part : parts) {
        const QString words = part.simplified();
        if (!words.isEmpty() && !said.contains(words))
            said << words;
    }
    return said.join(QLatin1Char(' '));
}
