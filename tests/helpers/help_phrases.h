// The English phrases of a program's --help, and what a translated --help must not show.
#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace help_phrases {

// The phrases of `help`: its runs of text between punctuation, line breaks made spaces
// (the parser wraps descriptions at its own width), that hold at least three plain
// lower-case words. Option names, placeholders, command and verdict words, numbers and
// program names alone are no phrase: a translation keeps them.
inline QStringList of(QString const& help)
{
    const QString flat = help.simplified();
    QStringList phrases;
    for (QString const& run : flat.split(QRegularExpression(QStringLiteral("[.;:()\\[\\]]")))) {
        int words = 0;
        for (QString const& token : run.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            if (QRegularExpression(QStringLiteral("^[a-z']{2,},?$")).match(token).hasMatch())
                ++words;
        if (words >= 3)
            phrases << run.trimmed();
    }
    return phrases;
}

// The phrases of `english` that `shown` still holds.
inline QStringList left_in(QString const& shown, QStringList const& english)
{
    const QString flat = shown.simplified();
    QStringList left;
    for (QString const& phrase : english)
        if (flat.contains(phrase))
            left << phrase;
    return left;
}

// The lines of `text` wider than an 80-column terminal shows without wrapping.
inline QStringList too_wide(QString const& text)
{
    QStringList wide;
    for (QString const& line : text.split(QLatin1Char('\n')))
        if (line.size() > 79)
            wide << line;
    return wide;
}

} // namespace help_phrases
