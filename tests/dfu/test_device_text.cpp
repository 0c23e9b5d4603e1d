// Text from devices and dfu-util as a person sees it: control characters escaped, printable text as it came.
#include "dfu/device_text.h"

#include <QtTest>

class TestDeviceText : public QObject {
    Q_OBJECT

private slots:
    void shown_data()
    {
        QTest::addColumn<QString>("from_device");
        // What a terminal, the window or the log shows, character for character.
        QTest::addColumn<QString>("shown");

        // A serial made only of hex digits comes back untouched, so ordinary device identifiers
        // are never altered.
        QTest::newRow("a serial") << "3276365D3133" << "3276365D3133";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("letters beyond ASCII") << QString::fromUtf8("Gerät Ñandú 設備 Ελλάδα")
                                               << QString::fromUtf8("Gerät Ñandú 設備 Ελλάδα");
        // The emoji is a valid surrogate pair and is kept whole; only unpaired surrogates are
        // escaped, as the last two rows check.
        QTest::newRow("a character beyond the BMP") << QString::fromUtf8("ok \xF0\x9F\x98\x80")
                                                     << QString::fromUtf8("ok \xF0\x9F\x98\x80");
        QTest::newRow("spaces, quotes, punctuation") << R"(a "b" 'c' <d> %1 $x ~)" << R"(a "b" 'c' <d> %1 $x ~)";
        // ESC and BEL are escaped, so a terminal showing this cannot act on the sequence, while
        // the printable letters between them stay as they came.
        QTest::newRow("a title set by OSC") << "\x1b]0;PWNED\x07" << R"(\x1b]0;PWNED\x07)";
        // The carriage return shows as \x0d, so a later part of the text cannot write over the
        // start of the line when displayed.
        QTest::newRow("a line wiped and written over")
            << "\x1b[2K\rFEEDFACE0001: upgraded" << R"(\x1b[2K\x0dFEEDFACE0001: upgraded)";
        QTest::newRow("a line feed") << "A\nB" << R"(A\x0aB)";
        QTest::newRow("tab, backspace, bell") << "\t\b\a" << R"(\x09\x08\x07)";
        QTest::newRow("NUL") << QString(QChar(0)) << R"(\x00)";
        QTest::newRow("DEL") << "\x7f" << R"(\x7f)";
        QTest::newRow("C1: CSI and NEL") << QString(QChar(0x9b)) + QChar(0x85) << R"(\u009b\u0085)";
        // Pins the upper edge of the C1 range: 0x9f is escaped and 0xa0 right after it passes
        // unchanged.
        QTest::newRow("the last C1 and the first printable after it") << QString(QChar(0x9f)) + QChar(0xa0)
                                                                     << QStringLiteral("\\u009f") + QChar(0xa0);
        // The override is escaped so it cannot visually reorder the text around it.
        QTest::newRow("a right-to-left override") << QStringLiteral("abc") + QChar(0x202e) + QStringLiteral("fed")
                                                  << R"(abc\u202efed)";
        QTest::newRow("embeddings and the pop") << QString(QChar(0x202a)) + QChar(0x202b) + QChar(0x202c) + QChar(0x202d)
                                                << R"(\u202a\u202b\u202c\u202d)";
        QTest::newRow("isolates") << QString(QChar(0x2066)) + QChar(0x2067) + QChar(0x2068) + QChar(0x2069)
                                  << R"(\u2066\u2067\u2068\u2069)";
        QTest::newRow("direction marks") << QString(QChar(0x200e)) + QChar(0x200f) + QChar(0x061c)
                                         << R"(\u200e\u200f\u061c)";
        QTest::newRow("line and paragraph separators") << QString(QChar(0x2028)) + QChar(0x2029)
                                                       << R"(\u2028\u2029)";
        // Doubling the backslash means a single backslash in the result can only come from an
        // escaped character; the next row shows a literal \x1b becoming \\x1b.
        QTest::newRow("a backslash") << R"(a\b)" << R"(a\\b)";
        QTest::newRow("what looks like an escape") << R"(\x1b)" << R"(\\x1b)";
        QTest::newRow("a lone surrogate") << QStringLiteral("a") + QChar(0xd800) + QStringLiteral("b") << R"(a\ud800b)";
        // Each half here lacks its proper partner, so both are escaped separately.
        QTest::newRow("a surrogate pair the wrong way round") << QString(QChar(0xdc00)) + QChar(0xd800)
                                                              << R"(\udc00\ud800)";
    }

    void shown()
    {
        QFETCH(QString, from_device);
        QFETCH(QString, shown);
        QCOMPARE(DFU::shown_device_text(from_device), shown);
    }

    // A child's whole output keeps its lines; nothing else gets through.
    void lines_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("shown");
        QTest::newRow("lines") << "one\ntwo\n" << "one\ntwo\n";
        // Tab and carriage return are still escaped; only the line feed survives as a real line
        // break.
        QTest::newRow("a carriage return between progress bars")
            << "Download\t[===  ]  10%\rDownload\t[=====] 100%\n" << "Download\\x09[===  ]  10%\\x0dDownload\\x09[=====] 100%\n";
        QTest::newRow("a stranger's serial in a listing")
            << "Found DFU: [1209:70b1] serial=\"\x1b]0;x\x07\"\nnext\n" << "Found DFU: [1209:70b1] serial=\"\\x1b]0;x\\x07\"\nnext\n";
    }

    void lines()
    {
        QFETCH(QString, output);
        QFETCH(QString, shown);
        QCOMPARE(DFU::shown_device_lines(output), shown);
    }

    // Two texts that differ are never shown alike: a device cannot pass for another.
    void distinct_texts_stay_distinct_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        // Each row pairs a character with the exact text its escape would produce if backslashes
        // were not doubled.
        QTest::newRow("ESC and its look-alike") << "\x1b" << R"(\x1b)";
        QTest::newRow("one backslash and two") << R"(\)" << R"(\\)";
        QTest::newRow("an override and its look-alike") << QString(QChar(0x202e)) << R"(\u202e)";
        QTest::newRow("a line feed and its look-alike") << "\n" << R"(\x0a)";
    }

    void distinct_texts_stay_distinct()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        // Both functions are checked, since shown_device_lines keeps line feeds and could
        // otherwise collide where shown_device_text does not.
        QVERIFY(DFU::shown_device_text(a) != DFU::shown_device_text(b));
        QVERIFY(DFU::shown_device_lines(a) != DFU::shown_device_lines(b));
    }
};

QTEST_GUILESS_MAIN(TestDeviceText)
#include "test_device_text.moc"
