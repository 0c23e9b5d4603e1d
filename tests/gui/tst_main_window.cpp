// Tests of the main window: geometry, labels from the settings, install button, keys, circles.
#include "gui/circle.h"
#include "gui/install_button.h"
#include "gui/main_window.h"
#include "gui/progress_bar.h"
#include "message_capture.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QStyle>
#include <QTextDocumentFragment>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// Layout from the bundled JSON resource. The revision "3.2.0" is what the version label shows, and
// the device type is what the title's product name comes from.
Settings::Settings shipped_settings()
{
    Settings::Settings s;
    s.gui = Settings::make_GUI(QStringLiteral(":resources/settings_GUI.json"));
    s.desired_ID = Device::Halkora;
    s.desired_revision = QStringLiteral("3.2.0");
    return s;
}

// Only the GUI part is filled, from inline JSON. The device and revision keep their defaults.
Settings::Settings settings_from(QString const& json)
{
    Settings::Settings s;
    s.gui = Settings::GUI(json);
    return s;
}

// The window's labels keyed by the settings text they were made from.
QLabel* label_with_text_containing(QWidget* window, QString const& part)
{
    // Direct children only. The first label whose text contains the part wins, so each searched
    // part must be unique among the labels.
    for (QLabel* label : window->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (label->text().contains(part))
            return label;
    }
    return nullptr;
}

// Owning through unique_ptr deletes the window even when a failing QCOMPARE returns early from the
// test.
struct WindowDeleter {
    void operator()(MainWindow* w) const { delete w; }
};
using WindowPtr = std::unique_ptr<MainWindow, WindowDeleter>;

WindowPtr make_window(Settings::Settings const* settings, bool simulator = false)
{
    // Parent nullptr makes the window top-level. simulator decides whether the simulator-mode
    // label is made.
    return WindowPtr(MainWindow_factory(settings, nullptr, simulator));
}

QImage rendered(QWidget* widget)
{
    // Filled transparent first, so any pixel the widget does not paint keeps alpha 0, which
    // circle_pen_rule checks.
    QImage image(widget->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    // Registers the ":resources/..." bundle that shipped_settings and the background style sheet
    // load from.
    void initTestCase() { Q_INIT_RESOURCE(resources); }

    void window_size_and_position();
    void button_and_progress_bar_share_a_rectangle();
    void shipped_labels_data();
    void shipped_labels();
    void placeholders_alignment_and_width_override();
    void label_rules_data();
    void label_rules();
    void status_entry_without_label_leaves_status_label_null();
    void download_mode_slots_and_keys();
    void notice_covers_reason_and_status_until_cleared();
    void stopped_offering_is_for_good();
    void enabled_button_is_pressed_from_keyboard();
    void circles_are_placed_and_scaled();
    void circle_pen_rule_data();
    void circle_pen_rule();
    void missing_status_text_is_fatal();
};

void TestMainWindow::window_size_and_position()
{
    const Settings::Settings settings = shipped_settings();
    WindowPtr window = make_window(&settings);
    // Layout numbers are for 96 logical dpi. At 144 dpi the scale is 1.5 and the size is
    // int(997.5)×int(775.5) = 997×775.
    const double scale = QApplication::desktop()->logicalDpiX() / 96.0;
    QCOMPARE(window->scale, scale);
    QCOMPARE(window->size(), QSize(int(665 * scale), int(517 * scale)));
    // Equal minimum and maximum sizes mean the window cannot be resized.
    QCOMPARE(window->minimumSize(), window->maximumSize());

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The window is centred horizontally at the top of the primary screen, then moved down by 50
    // px scaled.
    const QRect centred = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignHCenter | Qt::AlignTop,
                                              QSize(qRound(665 * scale), qRound(517 * scale)), screen);
    QCOMPARE(window->geometry().topLeft(), centred.topLeft() + QPoint(0, qRound(50 * scale)));
    QVERIFY(window->isVisible());
    // The background comes from the bundled image through the window's style sheet.
    QVERIFY(window->styleSheet().contains(QLatin1String("border-image:url(\"://resources/background.jpg\")")));
}

void TestMainWindow::button_and_progress_bar_share_a_rectangle()
{
    const Settings::Settings settings = shipped_settings();
    WindowPtr window = make_window(&settings);
    const double s = window->scale;
    // Scaled values are truncated. At scale 1 this is 207,417 with size 250×40.
    const QRect expected(int(207 * s), int(417 * s), int(250 * s), int(40 * s));
    QVERIFY(window->installButton && window->progressBar);
    QCOMPARE(window->installButton->geometry(), expected);
    // The progress bar has the same rectangle as the button but stays hidden, so only one of them
    // shows at a time.
    QCOMPARE(window->progressBar->geometry(), expected);
    QVERIFY(window->progressBar->isHidden());
    QCOMPARE(window->installButton->parentWidget(), static_cast<QWidget*>(window.get()));
    QCOMPARE(window->installButton->objectName(), QStringLiteral("GUI_8"));
    QCOMPARE(window->installButton->text(), QStringLiteral("4. Click here to start upgrade"));
    // The button starts disabled and download mode starts off, until download mode is switched on.
    QVERIFY(!window->installButton->isEnabled());
    QVERIFY(!window->downloadMode);
    QVERIFY(!window->installButton->accessibleName().isEmpty());
    QVERIFY(!window->progressBar->accessibleName().isEmpty());
}

void TestMainWindow::shipped_labels_data()
{
    QTest::addColumn<bool>("simulator");
    QTest::newRow("real device") << false;
    QTest::newRow("simulator") << true;
}

void TestMainWindow::shipped_labels()
{
    QFETCH(bool, simulator);
    const Settings::Settings settings = shipped_settings();
    WindowPtr window = make_window(&settings, simulator);
    const double s = window->scale;

    QList<QLabel*> labels = window->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    // Besides the layout's labels, the line that says why no upgrade is offered: hidden
    // until it has something to say, between the install button and the status line.
    QVERIFY(window->reasonLabel && labels.removeOne(window->reasonLabel));
    QVERIFY(window->reasonLabel->isHidden());
    QVERIFY(window->reasonLabel->geometry().top() >= window->installButton->geometry().bottom());
    // And the notice that takes the place of both, hidden until there is one.
    QVERIFY(window->noticeLabel && labels.removeOne(window->noticeLabel));
    QVERIFY(window->noticeLabel->isHidden());
    // The copies the status line and the notice take turns with to be heard, hidden.
    for (QLabel* label : QList<QLabel*>(labels)) {
        if (label != window->statusLabel
            && (label->objectName() == QLatin1String("status") || label->objectName() == QLatin1String("notice"))) {
            QVERIFY(label->isHidden());
            labels.removeOne(label);
        }
    }
    // The seven placed labels below, plus the simulator-mode label when simulating.
    QCOMPARE(labels.size(), simulator ? 8 : 7);
    // Positions are in unscaled layout units and are scaled with qRound below.
    const struct {
        const char* text;
        QPoint at;
    } placed[] = {
        {"Firmware upgrade", {37, 32}},       {"Firmware version:", {400, 32}},
        {"Follow the steps below", {37, 300}}, {"1. Disconnect power cable", {37, 346}},
        {"2. Press", {37, 370}},               {"3. Connect USB cable", {37, 428}},
        {"The USB cable must have", {37, 483}},
    };
    for (auto const& p : placed) {
        QLabel* label = label_with_text_containing(window.get(), QString::fromLatin1(p.text));
        QVERIFY2(label, p.text);
        QCOMPARE(label->pos(), QPoint(qRound(p.at.x() * s), qRound(p.at.y() * s)));
        QVERIFY(label->isVisible());
        // The status line has a look of its own (tst_accessibility).
        if (label != window->statusLabel)
            QVERIFY(label->styleSheet().contains(QLatin1String("color : rgba(175,175,175,100%)")));
    }
    QLabel* sim = label_with_text_containing(window.get(), QStringLiteral("Simulator mode"));
    QCOMPARE(sim != nullptr, simulator);
    if (sim)
        QCOMPARE(sim->pos(), QPoint(qRound(480 * s), qRound(407 * s)));
    // None of these texts may appear on a direct-child label.
    QVERIFY(!label_with_text_containing(window.get(), QStringLiteral("Debug mode")));
    QVERIFY(!label_with_text_containing(window.get(), QStringLiteral("4. Click here")));
    QVERIFY(!label_with_text_containing(window.get(), QStringLiteral("Connected to a")));

    QLabel* status = label_with_text_containing(window.get(), QStringLiteral("The USB cable must have"));
    // The status line is the label made from the "The USB cable must have" text.
    QCOMPARE(window->statusLabel, status);
    QVERIFY(!status->accessibleName().isEmpty());
}

void TestMainWindow::placeholders_alignment_and_width_override()
{
    const Settings::Settings settings = shipped_settings();
    // Capture starts before construction because the width-override message is logged while the
    // window is built.
    MessageCapture capture;
    WindowPtr window = make_window(&settings);

    Device::ProductInfo product;
    product.type = Device::Halkora;
    QVERIFY(!product.product_name_full().isEmpty());
    QLabel* title = label_with_text_containing(window.get(), QStringLiteral("Firmware upgrade"));
    // The settings text with id "2" is used with its %1 filled by the product's full name.
    QCOMPARE(title->text(), settings.gui.text(QStringLiteral("2")).arg(product.product_name_full()));
    QCOMPARE(title->alignment(), Qt::AlignLeft | Qt::AlignTop);

    QLabel* version = label_with_text_containing(window.get(), QStringLiteral("Firmware version:"));
    QCOMPARE(version->text(), settings.gui.text(QStringLiteral("4")).arg(QStringLiteral("3.2.0")));
    QCOMPARE(version->alignment(), Qt::AlignRight | Qt::AlignTop);
    // Truncated like the other sizes. At scale 1.5 this is 342.
    const int width = int(window->scale * 228.0);
    QCOMPARE(version->width(), width);
    // The logged text appears quoted, with each '"' escaped and each newline written as \n. A text
    // a"b with a line break then c is logged as "a\"b\nc".
    const QString line = QStringLiteral("Overriding width to  %1 for text: \"%2\"")
                             .arg(width)
                             .arg(settings.gui.text(QStringLiteral("4")).replace(QLatin1Char('"'), QLatin1String("\\\""))
                                      .replace(QLatin1Char('\n'), QLatin1String("\\n")));
    // Exactly one override message is expected, so only label "4" gets a fixed width here.
    QCOMPARE(capture.of(QtInfoMsg).filter(QStringLiteral("Overriding width")), QStringList(line));

    // Three line feeds, though inside markup, make the label four font heights tall.
    QCOMPARE(version->height(), QFontMetrics(version->font()).height() * 4);
    QLabel* other = label_with_text_containing(window.get(), QStringLiteral("Follow the steps"));
    // Labels other than the title and version keep QLabel's default alignment.
    QCOMPARE(other->alignment(), QLabel().alignment());
}

void TestMainWindow::label_rules_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("created");
    QTest::addColumn<QPoint>("pos");

    // Each row is one label entry. Only the "both positive" row is moved, so a missing or zero
    // coordinate leaves the label at 0,0.
    QTest::newRow("no position: top-left") << R"({"id":"x","text":"XX"})" << true << QPoint(0, 0);
    QTest::newRow("only x: not moved") << R"({"id":"x","text":"XX","position":{"x":10}})" << true << QPoint(0, 0);
    QTest::newRow("y zero: not moved") << R"({"id":"x","text":"XX","position":{"x":10,"y":0}})" << true
                                       << QPoint(0, 0);
    QTest::newRow("both positive: moved") << R"({"id":"x","text":"XX","position":{"x":10,"y":20}})" << true
                                          << QPoint(10, 20);
    QTest::newRow("empty text skipped") << R"({"id":"x","text":""})" << false << QPoint();
    QTest::newRow("create false skipped") << R"({"id":"x","text":"XX","create":false})" << false << QPoint();
    QTest::newRow("4_hdr gets the fixed width") << R"({"id":"4_hdr","text":"XX"})" << true << QPoint(0, 0);
    QTest::newRow("3 aligned left/top") << R"({"id":"3","text":"XX"})" << true << QPoint(0, 0);
}

void TestMainWindow::label_rules()
{
    QFETCH(QString, label);
    QFETCH(bool, created);
    QFETCH(QPoint, pos);
    // status_noDev must be present, even uncreated, or construction aborts (see
    // missing_status_text_is_fatal).
    const Settings::Settings settings =
        settings_from(QStringLiteral(R"({"labels":[{"id":"status_noDev","text":"S","create":false},%1]})").arg(label));
    WindowPtr window = make_window(&settings);
    const double s = window->scale;
    QLabel* made = label_with_text_containing(window.get(), QStringLiteral("XX"));
    QCOMPARE(made != nullptr, created);
    if (!made)
        return;
    QCOMPARE(made->pos(), QPoint(qRound(pos.x() * s), qRound(pos.y() * s)));
    // The row carries only JSON, so the id is parsed back out of it to choose which checks apply.
    const QString id = Settings::GUI(QStringLiteral(R"({"labels":[%1]})").arg(label)).labels[0].id;
    if (id == QLatin1String("4_hdr")) {
        QCOMPARE(made->width(), int(228 * s));
        QCOMPARE(made->alignment(), Qt::AlignRight | Qt::AlignTop);
    } else if (id == QLatin1String("3")) {
        QCOMPARE(made->alignment(), Qt::AlignLeft | Qt::AlignTop);
    } else {
        // As wide as the text's advance, and never narrower than the text laid out (the
        // summed advance can come out a pixel short, which clipped the last letter).
        const int advance = QFontMetrics(made->font()).horizontalAdvance(QStringLiteral("XX"));
        // For example, an advance of 19 with a size hint of 20 gives width 20.
        QCOMPARE(made->width(), std::max(advance, made->sizeHint().width()));
        QVERIFY(made->width() >= made->sizeHint().width());
    }
}

void TestMainWindow::status_entry_without_label_leaves_status_label_null()
{
    // Also: "8b2" as an ordinary label leaves the button without caption; "sim_mode"
    // stays hidden without the simulator; black text, font family and size are applied.
    const Settings::Settings settings = settings_from(QStringLiteral(R"({"labels":[
        {"id":"status_noDev","text":"S","create":false},
        {"id":"8b2","text":"Caption as label"},
        {"id":"sim_mode","text":"Sim","create":false},
        {"id":"b","text":"Black","white":false,"font":"Serif","size":20,"position":{"x":5,"y":6}}]})"));
    WindowPtr window = make_window(&settings);
    // With status_noDev not created there is no status line, and the pointer stays null.
    QCOMPARE(window->statusLabel, nullptr);
    QVERIFY(window->installButton->text().isEmpty());
    QVERIFY(label_with_text_containing(window.get(), QStringLiteral("Caption as label")));
    QVERIFY(!label_with_text_containing(window.get(), QStringLiteral("Sim")));

    QLabel* black = label_with_text_containing(window.get(), QStringLiteral("Black"));
    QVERIFY(black->styleSheet().contains(QLatin1String("color : black;")));
    QCOMPARE(black->font().family(), QStringLiteral("Serif"));
    // Font size is scaled by physical dpi over 110. At 165 dpi the factor is 1.5 and the size is
    // int(30.0) = 30 px. A reported 0 dpi skips the check.
    const double factor = QGuiApplication::primaryScreen()->physicalDotsPerInch() / 110.0;
    if (factor > 0)
        QCOMPARE(black->font().pixelSize(), int(20 * factor));
}

void TestMainWindow::download_mode_slots_and_keys()
{
    const Settings::Settings settings = shipped_settings();
    WindowPtr window = make_window(&settings);
    QSignalSpy changed(window.get(), &MainWindow::downloadModeChanged);
    QSignalSpy finished(window.get(), &MainWindow::finished);

    MessageCapture capture;
    // A enables download mode and Shift+A disables it. Each logs two info lines and emits
    // downloadModeChanged once.
    QTest::keyClick(window.get(), Qt::Key_A);
    QVERIFY(window->downloadMode);
    QVERIFY(window->installButton->isEnabled());
    QCOMPARE(capture.of(QtInfoMsg), QStringList({QStringLiteral("MainWindow downloadMode: setEnabled true"),
                                                 QStringLiteral("Download  enabled")}));
    QTest::keyClick(window.get(), Qt::Key_A, Qt::ShiftModifier);
    QVERIFY(!window->installButton->isEnabled());
    // mid(2) skips the two lines from enabling.
    QCOMPARE(capture.of(QtInfoMsg).mid(2), QStringList({QStringLiteral("MainWindow downloadMode: setEnabled false"),
                                                        QStringLiteral("Download  disabled")}));
    QCOMPARE(changed.count(), 2);

    QTest::keyClick(window.get(), Qt::Key_Q);
    QTest::keyClick(window.get(), Qt::Key_Escape);
    QTest::keyClick(window.get(), Qt::Key_B);
    // Two of these three keys emit finished, and none of them touches download mode.
    QCOMPARE(finished.count(), 2);
    QCOMPARE(changed.count(), 2);

    window->enableDownload();
    QVERIFY(window->installButton->isEnabled());
    window->enableDownload();
    QVERIFY(window->downloadMode);
    window->toggleDownload();
    QVERIFY(!window->installButton->isEnabled());
    window->disableDownload();
    QVERIFY(!window->downloadMode);
    // Counting from 2: enable, repeated enable, toggle and disable add one each, giving 6. Every
    // call emits, even when the mode does not change.
    QCOMPARE(changed.count(), 6);
}

// A notice takes the place of the reason and status lines; they go on changing beneath
// it and show as they then read once it is cleared.
void TestMainWindow::notice_covers_reason_and_status_until_cleared()
{
    const Settings::Settings settings = shipped_settings();
    WindowPtr window = make_window(&settings);
    window->showReason(QStringLiteral("why"));
    window->showStatus(QStringLiteral("before"));
    QVERIFY(!window->noticeShown());

    window->showNotice(QStringLiteral("First line.\nSecond line."));
    QVERIFY(window->noticeShown());
    QCOMPARE(window->noticeLabel->text(), QStringLiteral("First line.\nSecond line."));
    // The accessible name gets an "Error: " prefix, and the line break becomes a space.
    QCOMPARE(window->noticeLabel->accessibleName(), QStringLiteral("Error: First line. Second line."));
    QVERIFY(window->reasonLabel->isHidden());
    QVERIFY(window->statusLabel->isHidden());
    // It lies below the button, within the window, over the place of both lines.
    const QRect notice = window->noticeLabel->geometry();
    QVERIFY(notice.top() >= window->installButton->geometry().bottom());
    QVERIFY(notice.bottom() <= window->height());
    // The notice covers the top-left corners of both lines it replaces.
    QVERIFY(notice.contains(window->reasonLabel->geometry().topLeft()));
    QVERIFY(notice.contains(window->statusLabel->geometry().topLeft()));

    // Changes made while the notice shows are kept but stay hidden.
    window->showStatus(QStringLiteral("after"));
    window->showReason(QString());
    window->showReason(QStringLiteral("another reason"));
    QVERIFY(window->statusLabel->isHidden());
    QVERIFY(window->reasonLabel->isHidden());

    window->clearNotice();
    QVERIFY(!window->noticeShown());
    QVERIFY(window->statusLabel->isVisible());
    // The status line shows its plain text in the layout's look.
    QCOMPARE(QTextDocumentFragment::fromHtml(window->statusLabel->text()).toPlainText(), QStringLiteral("after"));
    QVERIFY(window->reasonLabel->isVisible());
    QCOMPARE(window->reasonLabel->text(), QStringLiteral("another reason"));

    // A reason that ended while the notice showed stays hidden.
    window->showNotice(QStringLiteral("again"));
    // The reason cleared under the notice stays hidden after the notice goes.
    window->showReason(QString());
    window->clearNotice();
    QVERIFY(window->reasonLabel->isHidden());
}

void TestMainWindow::stopped_offering_is_for_good()
{
    const Settings::Settings settings = shipped_settings();
    WindowPtr window = make_window(&settings);
    window->enableDownload();
    QVERIFY(window->installButton->isEnabled());
    // After stopOffering, the A key, enableDownload and toggleDownload all leave the button
    // disabled and download mode off.
    window->stopOffering();
    QVERIFY(!window->installButton->isEnabled());
    QTest::keyClick(window.get(), Qt::Key_A);
    window->enableDownload();
    window->toggleDownload();
    QVERIFY(!window->downloadMode);
    QVERIFY(!window->installButton->isEnabled());
}

void TestMainWindow::enabled_button_is_pressed_from_keyboard()
{
    const Settings::Settings settings = shipped_settings();
    WindowPtr window = make_window(&settings);
    // Activating the window lets the key press reach the focused button.
    window->activateWindow();
    window->enableDownload();
    QCOMPARE(window->installButton->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
    window->installButton->setFocus();
    QSignalSpy clicked(window->installButton, &QAbstractButton::clicked);
    MessageCapture capture;
    // Space on a focused, enabled button emits clicked once and logs "Install clicked".
    QTest::keyClick(window->installButton, Qt::Key_Space);
    QCOMPARE(clicked.count(), 1);
    QVERIFY(capture.of(QtInfoMsg).contains(QStringLiteral("Install clicked")));
}

void TestMainWindow::circles_are_placed_and_scaled()
{
    const Settings::Settings settings = shipped_settings();
    WindowPtr window = make_window(&settings);
    const QList<Circle*> circles = window->findChildren<Circle*>();
    // The shipped layout has exactly one circle.
    QCOMPARE(circles.size(), 1);
    Circle* circle = circles.first();
    const double s = window->scale;
    // Radius and pen width use int truncation while the centre uses qRound. The widget is the
    // 2r-square around the centre.
    const int radius = int(25 * s);
    const QPoint center(qRound(370 * s), qRound(233 * s));
    QCOMPARE(circle->data().center, center);
    QCOMPARE(circle->data().pen_width, int(25 * s));
    QCOMPARE(circle->geometry(), QRect(center - QPoint(radius, radius), QSize(2 * radius, 2 * radius)));
    // The shipped circle's colour is fully transparent.
    QCOMPARE(circle->data().color.alpha(), 0);

    circle->setCenter(QPoint(100, 90));
    // setCenter moves the widget so the centre stays in its middle, keeping its size.
    QCOMPARE(circle->pos(), QPoint(100 - radius, 90 - radius));
    QCOMPARE(circle->size(), QSize(2 * radius, 2 * radius));
    // The rings lie above the other children.
    QCOMPARE(window->children().last(), static_cast<QObject*>(circle));
}

void TestMainWindow::circle_pen_rule_data()
{
    QTest::addColumn<int>("radius");
    QTest::addColumn<int>("pen_width");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QPoint>("inside");   // a pixel the stroke covers
    QTest::addColumn<QPoint>("outside");  // a pixel left untouched
    // Pen width equal to the radius: a filled-looking disc (r = 13, o = 12).
    QTest::newRow("disc") << 25 << 25 << QColor(Qt::red) << QPoint(20, 25) << QPoint(1, 1);
    // (1,25) is 24 px from the centre at (25,25), inside the stroke. (48,48) is about 32 px away,
    // outside it.
    QTest::newRow("disc reaches the border") << 25 << 25 << QColor(Qt::red) << QPoint(1, 25) << QPoint(48, 48);
    // A thin ring (r = 18, o = 2): stroke from radius 16 to 20 about the centre.
    QTest::newRow("ring centre empty") << 20 << 4 << QColor(Qt::red) << QPoint(20, 1) << QPoint(20, 20);
    // (1,20) is 19 px from the centre, within the band from 16 to 20. (20,6) is 14 px away, inside
    // the band's inner edge.
    QTest::newRow("ring inner edge") << 20 << 4 << QColor(Qt::red) << QPoint(1, 20) << QPoint(20, 6);
    // A negative inside point skips the covered-pixel check, since a transparent colour paints
    // nothing.
    QTest::newRow("transparent colour draws nothing")
        << 25 << 25 << QColor(0, 0, 0, 0) << QPoint(-1, -1) << QPoint(25, 25);
}

void TestMainWindow::circle_pen_rule()
{
    QFETCH(int, radius);
    QFETCH(int, pen_width);
    QFETCH(QColor, color);
    QFETCH(QPoint, inside);
    QFETCH(QPoint, outside);
    // The centre at (radius, radius) puts the widget at the origin, so its square fills the
    // rendered image exactly.
    Circle circle(Circle::Data{QPoint(radius, radius), radius, pen_width, color}, nullptr);
    QCOMPARE(circle.size(), QSize(2 * radius, 2 * radius));
    QCOMPARE(circle.pos(), QPoint(0, 0));
    const QImage image = rendered(&circle);
    if (inside.x() >= 0)
        QCOMPARE(QColor(image.pixel(inside)), color);
    // The untouched pixel keeps the transparent fill from rendered().
    QCOMPARE(qAlpha(image.pixel(outside)), 0);
}

void TestMainWindow::missing_status_text_is_fatal()
{
    QProcess helper;
    // The helper builds a window from settings lacking the status_noDev text, in its own process,
    // since that is fatal.
    helper.start(QStringLiteral(GUI_DEATH_HELPER), {QStringLiteral("no_status_text")});
    QVERIFY(helper.waitForFinished(60000));
    const QByteArray err = helper.readAllStandardError();
    // Either a crash or a non-zero exit code is accepted as failure.
    QVERIFY2(helper.exitStatus() == QProcess::CrashExit || helper.exitCode() != 0, err.constData());
    QVERIFY2(err.contains("No matching label with id \"status_noDev\" found"), err.constData());
    QVERIFY2(err.contains("No message with id 'status_noDev' found, aborting"), err.constData());
    // The abort must come before the helper gets as far as reporting that a window was created.
    QVERIFY2(!err.contains("window created"), err.constData());
}

QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
