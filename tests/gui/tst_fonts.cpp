// Tests of the application fonts: the carried family as default, and failed registrations.
#include "child_row.h"
#include "gui/fonts.h"
#include "message_capture.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QResource>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Set in a child that loads the fonts with a file missing: fonts load once per process.
const char* const missing_font_child_variable = "VANTREL_TEST_FONTS_MISSING_CHILD";
constexpr int child_timeout_ms = 60000;

// The fonts registered with the application's font database (their ids count up from 0).
int application_font_count()
{
    const int ids_to_look_at = 64;
    int count = 0;
    for (int id = 0; id < ids_to_look_at; ++id)
        count += QFontDatabase::applicationFontFamilies(id).isEmpty() ? 0 : 1;
    return count;
}

} // namespace

class TestFonts : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The missing-file child puts its own bundle in place of the fonts bundle.
        if (!ChildRow::in_child(missing_font_child_variable))
            Q_INIT_RESOURCE(fonts);
    }

    void unusable_font_file_data();
    void unusable_font_file();
    void empty_family_changes_nothing();
    void carried_family_becomes_default();
    void missing_font_file_data();
    void missing_font_file();
};

void TestFonts::unusable_font_file_data()
{
    QTest::addColumn<bool>("exists");
    QTest::newRow("missing file") << false;
    QTest::newRow("not a font") << true;
}

void TestFonts::unusable_font_file()
{
    QFETCH(bool, exists);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Nothing-Regular.otf"));
    if (exists) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("this is not a font\n");
    }
    MessageCapture capture;
    QCOMPARE(support::load_font(path), QString());
    QCOMPARE(capture.of(QtWarningMsg), QStringList(QStringLiteral("Unable to load font from  \"%1\"").arg(path)));
}

void TestFonts::empty_family_changes_nothing()
{
    const QFont before = QApplication::font();
    support::set_default_font(QString());
    QCOMPARE(QApplication::font(), before);
}

void TestFonts::carried_family_becomes_default()
{
    QVERIFY(support::vantrel_font_name.isEmpty());
    const int fonts_before = application_font_count();
    MessageCapture capture;
    support::setup_fonts();
    const QString family = support::vantrel_font_name;
    QVERIFY(!family.isEmpty());
    QCOMPARE(QApplication::font().family(), family);
    QCOMPARE(QApplication::font().pointSize(), 11);
    QCOMPARE(QApplication::font().weight(), int(QFont::Normal));
    QVERIFY(!QApplication::font().italic());
    QCOMPARE(capture.all(), QStringList(QStringLiteral("Load/set default font: \"%1\"").arg(family)));
    // Regular and bold.
    QCOMPARE(application_font_count(), fonts_before + 2);

    // Once loaded, the files are not registered again.
    QCOMPARE(support::load_vantrel_fonts(), family);
    QCOMPARE(application_font_count(), fonts_before + 2);
}

// One of the two carried files missing. Without the regular file there is no family to
// use: two warnings, and the platform's default font stays. Without the bold file only
// its warning: the regular family is still the default.
void TestFonts::missing_font_file_data()
{
    QTest::addColumn<QString>("bundle");
    QTest::addColumn<QString>("missing");
    QTest::addColumn<QStringList>("warnings");
    QTest::addColumn<bool>("default_changes");

    const QString regular = QStringLiteral(":resources/VantrelSans-Regular.otf");
    const QString bold = QStringLiteral(":resources/VantrelSans-Bold.otf");
    const QString not_loaded = QStringLiteral("Unable to load font from  \"%1\"");
    QTest::newRow("regular missing")
        << FONTS_ONLY_BOLD << regular
        << QStringList{not_loaded.arg(regular), QStringLiteral("Unable to load/set the Vantrel font as default")}
        << false;
    QTest::newRow("bold missing") << FONTS_ONLY_REGULAR << bold << QStringList{not_loaded.arg(bold)} << true;
}

void TestFonts::missing_font_file()
{
    QFETCH(QString, bundle);
    QFETCH(QString, missing);
    QFETCH(QStringList, warnings);
    QFETCH(bool, default_changes);

    if (!ChildRow::in_child(missing_font_child_variable)) {
        ChildRow::run(missing_font_child_variable, child_timeout_ms);
        return;
    }

    // The fonts bundle registers itself when the program starts: replace it by one that
    // lacks a file.
    Q_CLEANUP_RESOURCE(fonts);
    QVERIFY(QResource::registerResource(bundle));
    QVERIFY(!QFile::exists(missing));

    const QFont before = QApplication::font();
    MessageCapture capture;
    support::setup_fonts();
    QCOMPARE(capture.of(QtWarningMsg), warnings);
    QCOMPARE(application_font_count(), 1);
    if (default_changes) {
        QVERIFY(!support::vantrel_font_name.isEmpty());
        QCOMPARE(QApplication::font().family(), support::vantrel_font_name);
        QCOMPARE(QApplication::font().pointSize(), 11);
    } else {
        QCOMPARE(support::vantrel_font_name, QString());
        QCOMPARE(QApplication::font(), before);
    }
}

QTEST_MAIN(TestFonts)
#include "tst_fonts.moc"
