// Every text fits: each text of each state, in each language, laid out in its label's font and place, at the density this run has (QT_FONT_DPI).
#include "gui/fonts.h"
#include "gui/install_button.h"
#include "gui/main_window.h"
#include "gui/progress_bar.h"
#include "gui/settings.h"
#include "files/language.h"
#include "present/render.h"
#include "present/words.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QLabel>
#include <QTextDocumentFragment>
#include <QTranslator>
#include <QtTest>

#include <memory>

namespace {

using Flow = ScreenModel::Flow;
using Write = ScreenModel::Write;

// The background picture's parts that texts must keep clear of, in design pixels.
const QRect device_picture(300, 120, 200, 250);
// Rectangles are in design pixels and are scaled by the window's scale factor before comparison.
const QRect button_frame(203, 413, 258, 48);
// Space kept between a text and what it must not touch.
constexpr int gap_px = 4;

// Builds a device record of the given type and firmware revision. With blank set, the record is
// invalid and its OTP area is marked blank, which gives the blank-identity state.
DFU::DeviceInfo device(Device::Type type, QString const& revision, bool blank = false)
{
    DFU::DeviceInfo info;
    info.valid = !blank;
    info.type = type;
    info.FW_revision = revision;
    info.OTP_info.product = Device::make_ProductInfo(Device::ProductInfoRaw{std::uint8_t(type), 0xFF, 0xFF, 0xFF});
    info.OTP_info.blank = blank;
    return info;
}

// Turns rich text into trimmed plain text, so that texts and failure messages carry no tags; for
// example, "<b>Hi</b>\n" gives "Hi".
QString plain(QString const& rich)
{
    return QTextDocumentFragment::fromHtml(rich).toPlainText().trimmed();
}

// Every state the window shows, with values as long as real ones get.
QList<QPair<QString, ScreenModel>> states(Settings::Settings const& settings)
{
    ScreenModel base;
    // These texts are translated in whatever language is installed when states() is called;
    // screen_texts_fit calls it after window_in has installed the row's language.
    base.cable_hint = plain(translated_layout_text(settings.gui.text(QStringLiteral("status_noDev"))));
    base.start_caption = plain(translated_layout_text(settings.gui.text(QStringLiteral("8b2"))));
    base.carried_type = settings.desired_ID;
    base.carried_revision = settings.desired_revision;
    // A device of the carried type whose revision differs from the desired "3.2.0", so it is
    // offered.
    const DFU::DeviceInfo m30 = device(Device::Halkora, QStringLiteral("3.10.12"));
    QList<QPair<QString, ScreenModel>> all;
    auto add = [&all](QString const& name, ScreenModel const& m) { all << qMakePair(name, m); };

    // Each group starts from a copy of base, and within a group each add() builds on the fields
    // the previous one set.
    ScreenModel m = base;
    add(QStringLiteral("no device"), m);
    for (auto problem : {DFU::DeviceProblem::no_access, DFU::DeviceProblem::busy, DFU::DeviceProblem::several_devices,
                         DFU::DeviceProblem::unreadable}) {
        m.problem = problem;
        add(QStringLiteral("problem %1").arg(int(problem)), m);
    }
    // What a user who may not open the device is told, for each rule and seat.
    m = base;
    m.problem = DFU::DeviceProblem::no_access;
    // Two rule settings times three seats give six states.
    for (bool rule : {false, true}) {
        for (auto seat : {AccessFacts::Seat::Local, AccessFacts::Seat::Remote, AccessFacts::Seat::None}) {
            m.access.rule_installed = rule;
            m.access.seat = seat;
            add(QStringLiteral("no access, rule %1, seat %2").arg(rule).arg(int(seat)), m);
        }
    }
    // A press where nothing is offered, with no device and for a refused one.
    m = base;
    m.pressed_without_offer = true;
    add(QStringLiteral("pressed, no device"), m);
    // pressed_without_offer stays set from the previous state, so this is a press on a refused
    // device.
    m.flow = Flow::Refused;
    m.device = device(Device::Korvath, QStringLiteral("10.4.17"));
    add(QStringLiteral("pressed, other product"), m);

    m = base;
    m.write = Write::Written;
    // One second below the limit, then at the limit, covering both sides of the return limit.
    m.waited_s = m.return_limit_s - 1;
    add(QStringLiteral("written, waiting"), m);
    m.waited_s = m.return_limit_s;
    add(QStringLiteral("not back"), m);
    // The written device has not come back, and others are listed in its place.
    m.written_serial = QStringLiteral("3276365D3133");
    m.others_instead = QStringList{QStringLiteral("3276365D3134")};
    add(QStringLiteral("written, another device instead"), m);
    // A second serial makes the list show two devices.
    m.others_instead << QStringLiteral("ABCDEF012345");
    add(QStringLiteral("written, two other devices instead"), m);
    // Not back within the limit: told alone, and beside another device that is served.
    m.others_instead.clear();
    // The write stays Unverified while another device is offered and then refused beside it.
    m.write = Write::Unverified;
    add(QStringLiteral("written, not verified"), m);
    m.flow = Flow::Offered;
    m.offered = true;
    m.device = m30;
    add(QStringLiteral("written, not verified, another offered"), m);
    m.flow = Flow::Refused;
    m.offered = false;
    m.device = device(Device::Korvath, QStringLiteral("10.4.17"));
    add(QStringLiteral("written, not verified, another refused"), m);

    m = base;
    m.device = m30;
    m.offered = true;
    m.flow = Flow::Offered;
    add(QStringLiteral("offered"), m);
    // An empty revision gives the revision-unknown text.
    m.device = device(Device::Halkora, QString());
    add(QStringLiteral("offered, revision unknown"), m);
    m.device = device(Device::Halkora, QStringLiteral("13.20.0"));
    // A judgement from judge_device against the carried type and revision adds its text for this
    // state only. It is reset to the default on the next line so that later states do not carry
    // it.
    m.judgement = judge_device(m.device, {settings.desired_ID, settings.desired_revision, false});
    add(QStringLiteral("offered, older version"), m);
    m.judgement = Judgement();
    m.device = m30;
    m.flow = Flow::Downloading;
    add(QStringLiteral("downloading"), m);
    m.stopping = true;
    add(QStringLiteral("finishing"), m);
    m.stopping = false;
    // The device now has the desired revision, so the verifying and matching states that follow
    // show the already-current texts.
    m.device.FW_revision = settings.desired_revision;
    m.flow = Flow::Verifying;
    add(QStringLiteral("verifying, already current"), m);
    m.flow = Flow::Matches;
    add(QStringLiteral("up to date"), m);
    m.verifying_after_write = true;
    m.flow = Flow::Verifying;
    add(QStringLiteral("verifying after the write"), m);
    m.flow = Flow::Matches;
    add(QStringLiteral("done"), m);
    m.flow = Flow::Differs;
    add(QStringLiteral("differs"), m);

    m = base;
    m.device = device(Device::Halkora, QString());
    m.offered = true;
    m.flow = Flow::Offered;
    // A failed write with the device offered again, then stopped, then stopped without a failed
    // write.
    m.write = Write::Failed;
    add(QStringLiteral("write failed, offered again"), m);
    m.stopped = true;
    add(QStringLiteral("write failed, stopped"), m);
    m.write = Write::None;
    add(QStringLiteral("stopped"), m);

    m = base;
    m.flow = Flow::Refused;
    m.device = device(Device::Korvath, QStringLiteral("10.4.17"));
    add(QStringLiteral("other product"), m);
    m.device = device(Device::Unknown, QStringLiteral("1.0"));
    add(QStringLiteral("unknown product"), m);
    m.flow = Flow::BlankIdentity;
    m.device = device(Device::Undefined, QString(), true);
    add(QStringLiteral("blank identity"), m);

    const QString workdir = QStringLiteral("/tmp/upgrade_a1B2c3");
    const QString lock = QStringLiteral("/tmp/vantrel-upgrade-tool-1000/vantrel-upgrade-tool.lock");
    // Only each sentence's shown text is used, one state per sentence.
    const Sentence cannot_work[] = {
        Words::cannot_create_working_directory(QStringLiteral("/tmp"), QStringLiteral("Permission denied")),
        Words::cannot_unpack(workdir), Words::simulator_does_not_run(), Words::dfu_util_does_not_run(),
        Words::noexec_working_directory(QStringLiteral("vantrel-upgrade-tool")),
        // The largest process number Linux gives.
        Words::already_running(4194304), Words::already_running(0),
        // The lock without XDG_RUNTIME_DIR, the longer of its two places, and every reason.
        Words::untrusted_lock(lock, InstanceLock::Doubt::foreign_owner),
        Words::untrusted_lock(lock, InstanceLock::Doubt::symlink),
        Words::untrusted_lock(lock, InstanceLock::Doubt::open_to_others),
        Words::untrusted_lock(lock, InstanceLock::Doubt::unwritable)};
    // States are numbered from 1 in array order.
    int n = 0;
    for (Sentence const& s : cannot_work) {
        m = base;
        m.cannot_work = s.shown;
        add(QStringLiteral("cannot work %1").arg(++n), m);
    }
    return all;
}

// Scales each of x, y, width and height separately with rounding. At scale 1.5, button_frame
// becomes (305, 620, 387, 72), since 304.5 and 619.5 round up.
QRect design(QRect const& r, double scale)
{
    return QRect(qRound(r.x() * scale), qRound(r.y() * scale), qRound(r.width() * scale),
                 qRound(r.height() * scale));
}

// Where a label's text is drawn: its size hint placed by its alignment.
QRect text_rect(QLabel* label)
{
    // The size hint is the size the text needs. The rect starts at the label's top-left and is
    // moved to the label's right edge only when the text is right-aligned.
    const QSize need = label->sizeHint();
    QRect r(label->geometry().topLeft(), need);
    if (label->alignment() & Qt::AlignRight)
        r.moveRight(label->geometry().right());
    return r;
}

} // namespace

class TestTextFit : public QObject {
    Q_OBJECT

    Settings::Settings settings_;

    std::unique_ptr<MainWindow> window_in(QString const& language)
    {
        // Only translators that are children of the application are removed, which includes those
        // installed by Language::install.
        for (QTranslator* t : qApp->findChildren<QTranslator*>()) {
            QCoreApplication::removeTranslator(t);
            delete t;
        }
        // Returns null when the language cannot be installed; callers check the result with
        // QVERIFY.
        if (!Language::install(qApp, language))
            return nullptr;
        return std::unique_ptr<MainWindow>(MainWindow_factory(&settings_, nullptr, true));
    }

private slots:
    void initTestCase()
    {
        Q_INIT_RESOURCE(resources);
        Q_INIT_RESOURCE(fonts);
        // The carried typeface, as the program uses it.
        support::setup_fonts();
        QVERIFY(!support::vantrel_font_name.isEmpty());
        settings_.gui = Settings::make_GUI(QStringLiteral(":resources/settings_GUI.json"));
        settings_.desired_ID = Device::Halkora;
        settings_.desired_revision = QStringLiteral("3.2.0");
        // Logs the logical DPI, since every width measured below depends on the density this run
        // has.
        qInfo() << "Logical DPI" << qApp->desktop()->logicalDpiX();
    }

    void languages_data()
    {
        QTest::addColumn<QString>("language");
        // English is tested too, along with every language Language::translated() lists.
        for (QString const& language : QStringList{QStringLiteral("en")} + Language::translated())
            QTest::newRow(qPrintable(language)) << language;
    }

    // The layout's texts: within their labels, clear of the device picture and the
    // button, the title clear of the version block.
    void layout_texts_fit_data() { languages_data(); }
    void layout_texts_fit()
    {
        QFETCH(QString, language);
        auto window = window_in(language);
        QVERIFY(window);
        const double s = window->scale;
        const QRect picture = design(device_picture, s);
        const QRect frame = design(button_frame, s);
        QLabel* title = nullptr;
        QLabel* version = nullptr;
        // The status, reason and notice labels change with each state and are checked in
        // screen_texts_fit.
        for (QLabel* label : window->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (label == window->statusLabel || label == window->reasonLabel || label == window->noticeLabel)
                continue;
            const QString words = plain(label->text());
            // The two labels in 20pt type are taken as version (right-aligned) and title (any
            // other alignment). They are skipped here and compared after the loop; if more match,
            // the last one of each kind is kept.
            if (label->text().contains(QLatin1String("font-size:20pt"))) {
                (label->alignment() & Qt::AlignRight ? version : title) = label;
                continue;
            }
            const QRect text = text_rect(label);
            QVERIFY2(label->sizeHint().width() <= label->width() && label->sizeHint().height() <= label->height(),
                     qPrintable(QStringLiteral("clipped: ") + words));
            QVERIFY2(window->rect().contains(text), qPrintable(QStringLiteral("outside the window: ") + words));
            // Nothing touches the button's frame, whether beside it or above it: the same
            // room all round as beside it below.
            const int room = qRound(gap_px * s) - 1;
            QVERIFY2(!text.adjusted(-room, -room, room, room).intersects(frame),
                     qPrintable(QStringLiteral("touches the button's frame: ") + words));
            for (QRect const& keep_clear : {picture, frame}) {
                // Lines that only touch with their leading do not count.
                const int slack = qRound(gap_px * s);
                // With slack 4, a line whose bottom lies 3 px below the area's top is not beside
                // it.
                const bool beside = text.top() + slack < keep_clear.bottom() && text.bottom() - slack > keep_clear.top();
                // Only texts starting left of the area are checked, and they must end a full gap
                // before its left edge.
                if (beside && text.left() < keep_clear.left())
                    QVERIFY2(text.right() + qRound(gap_px * s) <= keep_clear.left(),
                             qPrintable(QStringLiteral("runs into the picture or the button: ") + words));
            }
        }
        // Both 20pt labels must exist, or the layout changed.
        QVERIFY(title && version);
        const QRect version_text = text_rect(version);
        QVERIFY2(version->sizeHint().width() <= version->width(), qPrintable(plain(version->text())));
        // The title's right edge plus one gap must not pass the left edge of the version's text.
        QVERIFY2(text_rect(title).right() + qRound(gap_px * s) <= version_text.left(),
                 qPrintable(QStringLiteral("the title runs into the version: ") + plain(title->text())));
    }

    // The presenter's texts in every state: the status line within its two lines, the
    // reason line on its one, a notice within the place of both, the button's caption and
    // the bar's phase within them.
    void screen_texts_fit_data() { languages_data(); }
    void screen_texts_fit()
    {
        QFETCH(QString, language);
        auto window = window_in(language);
        QVERIFY(window);
        int checked = 0;
        // The states are built after window_in, so their layout texts are in this row's language.
        for (auto const& state : states(settings_)) {
            const ScreenView view = render(state.second);
            window->show_screen(view);
            const QString where = state.first + QLatin1String(": ");
            QLabel* status = window->statusLabel;
            // heightForWidth at the label's width gives the wrapped height, which must fit the
            // label.
            QVERIFY2(status->heightForWidth(status->width()) <= status->height(),
                     qPrintable(where + QStringLiteral("status too long: ") + view.status));
            // minimumSizeHint catches a single word wider than the label, which wrapping cannot
            // break.
            QVERIFY2(status->minimumSizeHint().width() <= status->width(),
                     qPrintable(where + QStringLiteral("a word of the status is too wide: ") + view.status));
            QLabel* reason = window->reasonLabel;
            if (!view.reason.isEmpty())
                QVERIFY2(reason->sizeHint().width() <= reason->width() && reason->sizeHint().height() <= reason->height(),
                         qPrintable(where + QStringLiteral("reason too long: ") + view.reason));
            QLabel* notice = window->noticeLabel;
            // The notice must be shown exactly when the view has one.
            QCOMPARE(window->noticeShown(), !view.notice.isEmpty());
            if (!view.notice.isEmpty()) {
                QVERIFY2(notice->heightForWidth(notice->width()) <= notice->height(),
                         qPrintable(where + QStringLiteral("notice too long: ") + view.notice));
                QVERIFY2(notice->minimumSizeHint().width() <= notice->width(),
                         qPrintable(where + QStringLiteral("a word of the notice is too wide: ") + view.notice));
            }
            InstallButton* button = window->installButton;
            QVERIFY2(button->sizeHint().width() <= button->width(),
                     qPrintable(where + QStringLiteral("caption too long: ") + view.button));
            if (view.bar != ScreenView::Bar::Hidden) {
                ProgressBar* bar = window->progressBar;
                // The bar's border and a little air on each side of its caption.
                const int room = bar->width() - 2 * qRound((2 + gap_px) * window->scale);
                const int need = bar->fontMetrics().horizontalAdvance(view.bar_text);
                QVERIFY2(need <= room, qPrintable(where + QStringLiteral("bar text too long (%1 > %2 px): ")
                                                               .arg(need)
                                                               .arg(room)
                                                         + view.bar_text));
            }
            ++checked;
        }
        // More than 20 states checked guards against the state list shrinking unnoticed.
        QVERIFY(checked > 20);
    }
};

QTEST_MAIN(TestTextFit)
#include "tst_text_fit.moc"
