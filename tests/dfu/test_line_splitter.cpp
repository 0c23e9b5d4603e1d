// The line splitter: the same lines, cut to their bound, however the output arrives in pieces.
#include "dfu/line_splitter.h"

#include <QtTest>

namespace {

// The lines that come out when `output` arrives in pieces of `piece` bytes (0: whole).
QStringList split(QByteArray const& output, int piece)
{
    // Each finished line reaches the callback as soon as it is cut and is collected in order.
    QStringList lines;
    DFU::LineSplitter splitter([&](QString const& line) { lines << line; });
    if (piece == 0)
        splitter.add(output);
    else
        for (int at = 0; at < output.size(); at += piece)
            splitter.add(output.mid(at, piece));
    // Flushes a last line that has no ending, such as "b" or "next" in the rows.
    splitter.finish();
    return lines;
}

} // namespace

class TestLineSplitter : public QObject {
    Q_OBJECT

private slots:
    void lines_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QStringList>("lines");
        const int cap = DFU::max_line_bytes;
        QTest::newRow("progress rewritten with carriage returns")
            << QByteArray("Upload\t[==   ]  10%\rUpload\t[=====]  100%\nUpload done.\n")
            << QStringList{"Upload\t[==   ]  10%", "Upload\t[=====]  100%", "Upload done."};
        QTest::newRow("empty lines and CR LF dropped") << QByteArray("\n\r\na\r\n\nb") << QStringList{"a", "b"};
        // The length is given because the literal holds a NUL byte, which would otherwise end the
        // array early. Text from the NUL up to the line end is dropped.
        QTest::newRow("a line cut at a NUL byte") << QByteArray("before\0after\nnext", 17)
                                                  << QStringList{"before", "next"};
        QTest::newRow("a NUL byte first: nothing") << QByteArray("\0after\nnext", 11) << QStringList{"next"};
        // A too-long line keeps its first cap bytes; the rest up to the line feed is dropped and
        // the next line is unaffected.
        QTest::newRow("a line beyond the bound is cut, the next kept")
            << QByteArray(cap + 10, 'x') + "\nDownload done.\n" << QStringList{QString(cap, 'x'), "Download done."};
        QTest::newRow("a line exactly at the bound") << QByteArray(cap, 'y') + "\rz" << QStringList{QString(cap, 'y'), "z"};
        // Output with no line end at all still gives just one line, cut to the bound, at finish.
        QTest::newRow("a pending line without an end beyond the bound")
            << QByteArray(3 * cap, 'q') << QStringList{QString(cap, 'q')};
        // With pieces of 1 or 2 bytes the multi-byte characters are split across calls, yet they
        // must still decode whole.
        QTest::newRow("characters of several bytes") << QByteArray("Gr\xc3\xbc\xc3\x9f""e \xe2\x82\xac\n")
                                                      << QStringList{QStringLiteral("Grüße €")};
    }

    void lines()
    {
        QFETCH(QByteArray, output);
        QFETCH(QStringList, lines);
        // Every cutting, from single bytes to sizes either side of 4096, must give exactly the
        // lines of the whole output.
        for (int piece : {0, 1, 2, 3, 7, 64, 4095, 4096, 4097})
            QVERIFY2(split(output, piece) == lines, qPrintable(QStringLiteral("pieces of %1 bytes").arg(piece)));
    }
};

QTEST_GUILESS_MAIN(TestLineSplitter)
#include "test_line_splitter.moc"
