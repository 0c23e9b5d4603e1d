// dfu-util's progress lines and the single rising run made of them, on real and cut-off output.
#include "dfu/transfer_progress.h"

#include <QFile>
#include <QtTest>

#include <algorithm>

namespace {

QStringList fixture_lines(QString const& name)
{
    QFile file(QStringLiteral(VANTREL_DFU_FIXTURES_DIR "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The pieces between carriage returns and line feeds, as the runner hands them on.
    return QString::fromUtf8(file.readAll()).split(QRegularExpression(QStringLiteral("[\r\n]")), Qt::SkipEmptyParts);
}

// Feeds the lines and returns every percentage reported, in order.
QList<int> reported(DFU::TransferProgress::Kind kind, QStringList const& lines)
{
    DFU::TransferProgress progress(kind);
    QList<int> percents;
    for (QString const& line : lines) {
        const int percent = progress.feed(line);
        if (percent >= 0)
            percents << percent;
    }
    return percents;
}

} // namespace

class TestTransferProgress : public QObject {
    Q_OBJECT

private slots:
    void parse_line_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("read");
        QTest::newRow("erase start") << "Erase   \t[                         ]   0%            0 bytes" << "erase 0%";
        QTest::newRow("erase middle") << "Erase   \t[==========               ]  40%        16384 bytes"
                                      << "erase 40%";
        QTest::newRow("download end") << "Download\t[=========================] 100%        40000 bytes"
                                      << "download 100%";
        QTest::newRow("upload") << "Upload\t[=                        ]   5%         2048 bytes" << "upload 5%";
        QTest::newRow("erase done") << "Erase    done." << "erase done";
        QTest::newRow("download done") << "Download done." << "download done";
        QTest::newRow("upload done") << "Upload done." << "upload done";
        QTest::newRow("more than 100") << "Download\t[=====] 250%" << "none";
        QTest::newRow("without a bar") << "Download 45%" << "download 45%";
        QTest::newRow("bytes before the percentage") << "Upload 2048 bytes, 7 %" << "upload 7%";
        QTest::newRow("a longer word") << "Downloading element to address = 0x08000000, size = 40000" << "none";
        QTest::newRow("banner") << "Downloading element to address = 0x08000000, size = 40000" << "none";
        QTest::newRow("success line") << "File downloaded successfully" << "none";
        QTest::newRow("empty") << "" << "none";
    }

    void parse_line()
    {
        QFETCH(QString, line);
        QFETCH(QString, read);
        QCOMPARE(QString(DFU::parse_progress_line(line)), read);
    }

    // The captured download: erase and write make one run that only rises, and 100
    // comes with "Download done." and no earlier.
    void real_download_is_one_rising_run()
    {
        const QStringList lines = fixture_lines(QStringLiteral("download-leave.stdout"));
        QVERIFY(!lines.isEmpty());
        const QList<int> percents = reported(DFU::TransferProgress::download, lines);
        QVERIFY(percents.size() > 20);
        QCOMPARE(percents.first(), 0);
        QCOMPARE(percents.last(), 100);
        for (int i = 1; i < percents.size(); ++i)
            QVERIFY2(percents[i] > percents[i - 1], qPrintable(QString::number(i)));
        QVERIFY(percents.contains(50)); // the erase phase ends half-way

        DFU::TransferProgress progress(DFU::TransferProgress::download);
        for (QString const& line : lines) {
            progress.feed(line);
            if (line == QLatin1String("Download done."))
                break;
            QVERIFY2(progress.percent() < 100, qPrintable(line));
        }
        QCOMPARE(progress.percent(), 100);
    }

    // A run cut off while writing (the device vanished) never claims to be done.
    void cut_off_download_stays_below_full()
    {
        QStringList lines = fixture_lines(QStringLiteral("download-leave.stdout"));
        const int cut = lines.indexOf(QRegularExpression(QStringLiteral("Download\t.* 51%.*")));
        QVERIFY(cut > 0);
        lines = lines.mid(0, cut + 1);
        const QList<int> percents = reported(DFU::TransferProgress::download, lines);
        QCOMPARE(percents.last(), 75);
        // Erase-only output also stays at its half.
        const int erase_end = lines.indexOf(QStringLiteral("Erase    done."));
        QCOMPARE(reported(DFU::TransferProgress::download, lines.mid(0, erase_end + 1)).last(), 50);
    }

    // An older dfu-util shows no erase progress: writing makes the whole run.
    void download_without_erase_lines()
    {
        QStringList lines = fixture_lines(QStringLiteral("download-leave.stdout"));
        lines.erase(std::remove_if(lines.begin(), lines.end(),
                                   [](QString const& line) { return line.startsWith(QLatin1String("Erase")); }),
                    lines.end());
        const QList<int> percents = reported(DFU::TransferProgress::download, lines);
        QCOMPARE(percents.first(), 0);
        QVERIFY(percents.contains(51));
        QCOMPARE(percents.mid(percents.size() - 2), QList<int>({99, 100}));
    }

    void repeated_or_foreign_lines_report_nothing()
    {
        DFU::TransferProgress download(DFU::TransferProgress::download);
        QCOMPARE(download.feed(QStringLiteral("Erase   \t[==========] 100%")), 50);
        QCOMPARE(download.feed(QStringLiteral("Download\t[==========] 40%")), 70);
        // Going back (a retried phase) or a line of the other kind leaves the run as it is.
        QCOMPARE(download.feed(QStringLiteral("Erase   \t[==========] 90%")), -1);
        QCOMPARE(download.feed(QStringLiteral("Download\t[==========] 40%")), -1);
        QCOMPARE(download.feed(QStringLiteral("Upload done.")), -1);
        QCOMPARE(download.percent(), 70);

        const QList<int> read_back =
            reported(DFU::TransferProgress::upload, fixture_lines(QStringLiteral("upload-otp.stdout")));
        QCOMPARE(read_back, QList<int>({0, 99, 100}));
    }
};

QTEST_GUILESS_MAIN(TestTransferProgress)
#include "test_transfer_progress.moc"
