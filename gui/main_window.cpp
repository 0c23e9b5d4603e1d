// The fixed-size main window: background, labels, install button, progress bar, circles.
#include "gui/main_window.h"

#include "files/support_misc.h"
#include "gui/circle.h"
#include "gui/install_button.h"
#include "gui/label_turns.h"
#include "gui/progress_bar.h"
#include "present/heard.h"

#include <QApplication>
#include <QDebug>
#include <QDesktopWidget>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QTextDocumentFragment>

#include <algorithm>

namespace {

// The background picture's size: every layout number is in these design pixels.
constexpr int design_width_px = 665;
constexpr int design_height_px = 517;
// The window sits this far below the top of the screen.
constexpr int window_top_offset_px = 50;
// The install button, and the progress bar in its place.
constexpr int button_x_px = 207;
constexpr int button_y_px = 417;
constexpr int button_width_px = 250;
constexpr int button_height_px = 40;
// Width of the right-aligned version blocks.
constexpr double version_block_width_px = 228.0;
// Screen density at which label font sizes are taken as given.
constexpr double reference_physical_dpi = 110.0;
constexpr double windows_font_size_boost = 1.3;
// Density at which the window is drawn 1:1 on platforms that do not scale for us.
constexpr double reference_logical_dpi = 96.0;

const QString status_label_id = QStringLiteral("status_noDev");

// What a screen reader is to hear waits this long for views that follow at once.
constexpr int hear_settle_ms = 150;

// The status line runs from its place in the layout to the window's right margin (as far
// from the edge as it is from the left) and down to the window's bottom: two lines of its
// 9 pt text, wrapped at words.
constexpr int status_margin_px = 37;
constexpr int status_font_pt = 9;

// The reason line sits between the install button (which ends at 457) and the status
// line (at 483), in the same column as the status line.
constexpr int reason_x_px = 37;
constexpr int reason_y_px = 460;
constexpr int reason_width_px = 600;
constexpr int reason_height_px = 21;
constexpr int reason_font_pt = 9;
// The notice covers the reason and status lines down to the window's bottom edge, with
// room for three lines.
constexpr int notice_x_px = 37;
constexpr int notice_y_px = 460;
constexpr int notice_width_px = 600;
constexpr int notice_height_px = 55;
// An error stands out in dark red on a light box with room inside; whatever has the
// keyboard focus shows it with a blue tint, which takes no room from the text (a border
// would cost the status line's second line).
const char* const notice_style_sheet =
    "QLabel { background-color : rgba(255,255,255,85%); color : #8b0000; padding : 0px 6px; }"
    "QLabel:focus { background-color : rgba(214,228,250,95%); }";
const char* const status_style_sheet =
    "QLabel { background-color : rgba(0,0,0,0%); color : black; }"
    "QLabel:focus { background-color : rgba(28,95,180,22%); }";
const char* const error_status_style_sheet =
    "QLabel { background-color : rgba(255,255,255,85%); color : #8b0000; }"
    "QLabel:focus { background-color : rgba(214,228,250,95%); }";
const char* const normal_status_color = "#000000";
const char* const error_status_color = "#8b0000";

const char* const background_style_sheet =
    "QMainWindow { border-image:url(\"://resources/background.jpg\") 0 0 0 0 stretch stretch; }";
const char* const white_label_style_sheet =
    "QLabel { background-color : rgba(0,0,0,0%); color : rgba(175,175,175,100%); }";
const char* const black_label_style_sheet = "QLabel { background-color : rgba(0,0,0,0%); color : black; }";

// Factor applied to label font sizes, from the primary screen's physical density.
// Computed on first use; a result of 0 is computed again next time.
double label_size_factor()
{
    static double factor = 0.0;
    if (factor == 0.0) {
        QScreen* screen = QGuiApplication::primaryScreen();
        factor = screen ? screen->physicalDotsPerInch() / reference_physical_dpi : 0.0;
        if (support_misc::compiled_for_platform(support_misc::Platform::Windows))
            factor *= windows_font_size_boost;
    }
    return factor;
}

} // namespace

MainWindow::~MainWindow() = default;

MainWindow::MainWindow(Settings::Settings const* settings, QWidget* parent)
    : QMainWindow(parent)
    , settings(settings)
    , statusLabel(nullptr)
    , downloadMode(false)
    , scale(1.0)
    , installButton(nullptr)
    , progressBar(nullptr)
    , hear_after_(new QTimer(this))
{
    hear_after_->setSingleShot(true);
    hear_after_->setInterval(hear_settle_ms);
    connect(hear_after_, &QTimer::timeout, this, &MainWindow::make_heard);
    auto* central = new QWidget(this);
    setStyleSheet(QString::fromLatin1(background_style_sheet));
    if (support_misc::compiled_for_platform(support_misc::Platform::macOS))
        scale = 1.0;
    else
        scale = QApplication::desktop()->logicalDpiX() / reference_logical_dpi;
    setCentralWidget(central);
    setupGeometry();
    downloadMode = false;
    emit downloadModeChanged();
    connect(this, &MainWindow::downloadModeChanged, this, &MainWindow::updateDownloadMode);
}

void MainWindow::setupGeometry()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect screenGeometry = screen ? screen->geometry() : QRect();
    setFixedSize(static_cast<int>(design_width_px * scale), static_cast<int>(design_height_px * scale));
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignHCenter | Qt::AlignTop,
                                    QSize(qRound(design_width_px * scale), qRound(design_height_px * scale)),
                                    screenGeometry));
    move(pos() + QPoint(qRound(0 * scale), qRound(window_top_offset_px * scale)));
    const QRect buttonGeometry(static_cast<int>(button_x_px * scale), static_cast<int>(button_y_px * scale),
                               static_cast<int>(button_width_px * scale),
                               static_cast<int>(button_height_px * scale));
    if (installButton)
        installButton->setGeometry(buttonGeometry);
    if (progressBar) {
        progressBar->setGeometry(buttonGeometry);
        progressBar->hide();
    }
}

void MainWindow::enableDownload()
{
    if (offering_stopped)
        return;
    downloadMode = true;
    emit downloadModeChanged();
}

void MainWindow::disableDownload()
{
    downloadMode = false;
    emit downloadModeChanged();
}

void MainWindow::toggleDownload()
{
    if (offering_stopped)
        return;
    downloadMode = !downloadMode;
    emit downloadModeChanged();
}

void MainWindow::stopOffering()
{
    disableDownload();
    offering_stopped = true;
}

void MainWindow::updateDownloadMode()
{
    if (installButton) {
        qInfo() << "MainWindow downloadMode: setEnabled" << downloadMode;
        installButton->setEnabled(downloadMode);
    }
    qInfo() << "Download " << (downloadMode ? "enabled" : "disabled");
}

void MainWindow::showStatus(QString const& text, QString const& spoken, ScreenView::Severity severity)
{
    if (!statusLabel)
        return;
    const bool error = severity == ScreenView::Severity::Error;
    // Plain text in the layout's look; what comes from a device is shown as written.
    statusLabel->setText(QStringLiteral("<span style=\"color:%1; font-size:%2pt\">%3</span>")
                             .arg(QLatin1String(error ? error_status_color : normal_status_color))
                             .arg(status_font_pt)
                             .arg(text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"))));
    const QString style = QString::fromLatin1(error ? error_status_style_sheet : status_style_sheet);
    if (statusLabel->styleSheet() != style)
        statusLabel->setStyleSheet(style);
    const QString words = (spoken.isEmpty() ? text : spoken).simplified();
    name_line(statusLabel, error ? tr("Error: %1").arg(words) : tr("Status: %1").arg(words), &status_name_);
    // The button is described by the status, which says what a press will do.
    if (installButton)
        installButton->setAccessibleDescription(words);
}

void MainWindow::showReason(QString const& text)
{
    if (!reasonLabel)
        return;
    reasonLabel->setText(text);
    reasonLabel->setAccessibleName(text);
    // Beneath a notice the line keeps its text and shows again when the notice goes.
    reasonLabel->setVisible(!text.isEmpty() && !noticeShown());
}

void MainWindow::showNotice(QString const& text)
{
    if (!noticeLabel)
        return;
    noticeLabel->setText(text);
    // The notice tells a failure: it is titled so.
    name_line(noticeLabel, tr("Error: %1").arg(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '))),
              &notice_name_);
    noticeLabel->show();
    noticeLabel->raise();
    if (reasonLabel)
        reasonLabel->hide();
    if (statusLabel)
        statusLabel->hide();
}

void MainWindow::clearNotice()
{
    if (!noticeLabel || noticeLabel->isHidden())
        return;
    noticeLabel->hide();
    if (reasonLabel)
        reasonLabel->setVisible(!reasonLabel->text().isEmpty());
    if (statusLabel)
        statusLabel->show();
}

bool MainWindow::noticeShown() const
{
    return noticeLabel && !noticeLabel->isHidden();
}

void MainWindow::show_screen(ScreenView const& view)
{
    // A widget hidden here (the button, as the bar takes its place) passes its focus on:
    // the one that gets it is heard then.
    QWidget const* focus_before = focusWidget();
    const QString heard = heard_words(view);
    // The status line's name is what the view says in reading order (the reason line's
    // words, a bar's result): it is the line that is heard when nothing else is.
    showStatus(view.status, view.notice.isEmpty() ? heard : view.spoken_status, view.severity);
    showReason(view.reason);
    if (view.notice.isEmpty()) {
        clearNotice();
    } else {
        showNotice(view.notice);
        // The button is described by what the window says in the status line's place.
        if (installButton)
            installButton->setAccessibleDescription(view.notice.simplified());
    }
    if (installButton)
        installButton->set_caption(view.button);
    const bool bar_was_shown = progressBar && progressBar->isVisible();
    if (progressBar) {
        switch (view.bar) {
        case ScreenView::Bar::Hidden: progressBar->put_away(); break;
        case ScreenView::Bar::Running:
            // A phase runs once: showing the same phase again keeps its progress.
            if (!progressBar->isVisible() || !progressBar->running_phase(view.bar_text))
                progressBar->startAutoProgress(view.bar_text, view.bar_expected_s);
            break;
        case ScreenView::Bar::Full: progressBar->show_full(view.bar_text); break;
        }
    }
    // The bar takes the button's place; a hidden button must not keep the focus.
    const bool bar_shown = progressBar && view.bar != ScreenView::Bar::Hidden;
    if (installButton)
        installButton->setVisible(!bar_shown);
    const bool notice_was_shown = notice_shown_for_focus_;
    notice_shown_for_focus_ = noticeShown();
    const bool news = !heard.isEmpty() && heard != heard_;
    heard_ = heard;
    if (news) {
        // A widget that takes the focus is heard at once; one that has it already takes
        // turns once the views that follow at once have come.
        shown_focus_ = view.focus;
        QWidget* target = focus_target(view.focus);
        if (target && target->hasFocus() && target != focus_before) {
            hear_after_->stop();
        } else if (target && !target->hasFocus()) {
            hear_after_->stop();
            heard_focus_ = view.focus;
            make_heard();
        } else {
            heard_focus_ = view.focus;
            hear_after_->start();
        }
        return;
    }
    if (view.focus == shown_focus_ && bar_shown == bar_was_shown && notice_shown_for_focus_ == notice_was_shown
        && focusWidget())
        return;
    shown_focus_ = view.focus;
    QWidget* target = focus_target(view.focus);
    if (!target)
        return;
    // A widget that takes the focus is heard with what it carries now: the words waiting
    // to be heard among them.
    if (target->hasFocus())
        return;
    hear_after_->stop();
    heard_focus_ = view.focus;
    make_heard();
}

QWidget* MainWindow::focus_target(ScreenView::Focus focus) const
{
    // A notice stands in the status line's place, and keeps the focus while it shows: a
    // button offered again beneath it is described by it.
    if (noticeShown())
        return noticeLabel;
    const bool bar_shown = progressBar && progressBar->isVisible();
    if (focus == ScreenView::Focus::Button && installButton && installButton->isEnabled() && !bar_shown)
        return installButton;
    if (focus == ScreenView::Focus::Bar && bar_shown)
        return progressBar;
    return statusLabel;
}

void MainWindow::name_line(QLabel* label, QString const& name, QString* next_name)
{
    *next_name = name;
    // Set only when it changes, and not under the focus: a screen reader that comes late
    // to the focus event would say the new words there, and again where they are heard.
    if (!label->hasFocus() && label->accessibleName() != name)
        label->setAccessibleName(name);
}

void MainWindow::name_lines_without_focus()
{
    if (statusLabel && !statusLabel->hasFocus() && statusLabel->accessibleName() != status_name_
        && !status_name_.isEmpty())
        statusLabel->setAccessibleName(status_name_);
    if (noticeLabel && !noticeLabel->hasFocus() && noticeLabel->accessibleName() != notice_name_
        && !notice_name_.isEmpty())
        noticeLabel->setAccessibleName(notice_name_);
}

void MainWindow::focus_line(QLabel* label, QString const& next_name)
{
    if (label->accessibleName() != next_name)
        label->setAccessibleName(next_name);
    label->setFocus(Qt::OtherFocusReason);
}

void MainWindow::make_heard()
{
    QWidget* target = focus_target(heard_focus_);
    if (!target || !target->isVisible())
        return;
    const bool notice = notice_turns_ && notice_turns_->holds(target);
    const bool status = status_turns_ && status_turns_->holds(target);
    if (!target->hasFocus()) {
        if (notice || status)
            focus_line(static_cast<QLabel*>(target), notice ? notice_name_ : status_name_);
        else
            target->setFocus(Qt::OtherFocusReason);
        // A line the focus left carries its words from now on.
        name_lines_without_focus();
        return;
    }
    // A button or bar that has the focus was heard as it took it; its description carries
    // the words since.
    if (notice)
        noticeLabel = notice_turns_->take_turns(notice_name_);
    else if (status)
        statusLabel = status_turns_->take_turns(status_name_);
}

void MainWindow::make_turns()
{
    if (statusLabel && !status_turns_)
        status_turns_ = std::make_unique<LabelTurns>(statusLabel);
    if (noticeLabel && !notice_turns_)
        notice_turns_ = std::make_unique<LabelTurns>(noticeLabel);
}

void MainWindow::show_progress(int percent)
{
    if (progressBar)
        progressBar->follow(percent);
}

void MainWindow::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_A:
        toggleDownload();
        break;
    case Qt::Key_Escape:
    case Qt::Key_Q:
        emit finished();
        break;
    default:
        break;
    }
}

MainWindow* MainWindow_factory(Settings::Settings const* settings, QWidget* parent, bool simulatorInUse)
{
    if (settings->gui.text(status_label_id).isEmpty())
        qFatal("No message with id '%s' found, aborting", qPrintable(status_label_id));

    auto* window = new MainWindow(settings, parent);
    window->installButton = new InstallButton(window);
    add_labels(settings, window, simulatorInUse);
    add_reason_line(window);
    add_notice(window);
    window->updateDownloadMode();
    window->progressBar = new ProgressBar(window);
    window->setupGeometry();

    std::vector<Settings::CircleData> circles = settings->gui.circles;
    for (Settings::CircleData& circle : circles) {
        circle.center = QPoint(qRound(circle.center.x() * window->scale), qRound(circle.center.y() * window->scale));
        circle.radius = static_cast<int>(circle.radius * window->scale);
        circle.pen_width = static_cast<int>(circle.pen_width * window->scale);
    }
    // Reading order is the order of the window's children: the heading and the steps, the
    // button or the bar in its place, the reason line, then the status line (or the notice).
    window->installButton->raise();
    window->progressBar->raise();
    window->reasonLabel->raise();
    if (window->statusLabel)
        window->statusLabel->raise();
    window->noticeLabel->raise();
    window->make_turns();
    add_circles(circles, window);
    return window;
}

void add_labels(Settings::Settings const* settings, MainWindow* window, bool simulatorInUse)
{
    window->show();
    for (Settings::LabelData const& data : settings->gui.labels) {
        if (!data.create) {
            if (data.id == QLatin1String("8b2") && window->installButton) {
                window->installButton->set_caption(translated_layout_text(data.text));
                continue;
            }
            if (!(data.id == QLatin1String("sim_mode") && simulatorInUse))
                continue;
        }
        if (data.text.isEmpty())
            continue;

        const QString text = translated_layout_text(data.text);
        auto* label = new QLabel(text, window);
        if (data.id == QLatin1String("2")) {
            Device::ProductInfo product;
            product.type = settings->desired_ID;
            label->setText(text.arg(product.product_name_full()));
        }
        if (data.id == QLatin1String("4"))
            label->setText(text.arg(settings->desired_revision));

        const bool versionBlock = data.id == QLatin1String("4") || data.id == QLatin1String("4_hdr");
        if (data.id == QLatin1String("2") || data.id == QLatin1String("3"))
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        else if (versionBlock)
            label->setAlignment(Qt::AlignRight | Qt::AlignTop);

        if (data.id == status_label_id) {
            window->statusLabel = label;
            label->setObjectName(QStringLiteral("status"));
            // Reachable from the keyboard, so that a screen reader can be taken to it.
            label->setFocusPolicy(Qt::TabFocus);
            label->setWordWrap(true);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            label->setAccessibleName(MainWindow::tr("Status: %1")
                                         .arg(QTextDocumentFragment::fromHtml(label->text()).toPlainText().simplified()));
        }
        if (!data.font.isEmpty()) {
            QFont font = label->font();
            font.setFamily(data.font);
            label->setFont(font);
        }
        if (data.size > 0) {
            QFont font = label->font();
            font.setPixelSize(static_cast<int>(data.size * label_size_factor()));
            label->setFont(font);
        }

        const QFontMetrics metrics(label->font());
        int width = metrics.horizontalAdvance(label->text());
        const int lines = label->text().count(QLatin1Char('\n')) + 1;
        if (versionBlock) {
            width = static_cast<int>(window->scale * version_block_width_px);
            qInfo() << "Overriding width to " << width << "for text:" << data.text;
        }
        // Never narrower than the text laid out: an advance summed glyph by glyph can come
        // out a pixel short of it, which clips the last letter.
        if (!versionBlock)
            width = std::max(width, label->sizeHint().width());
        label->resize(width, std::max(metrics.height() * lines, label->sizeHint().height()));
        if (data.id == status_label_id) {
            const double s = window->scale;
            label->resize(qRound((design_width_px - data.position.x() - status_margin_px) * s),
                          qRound((design_height_px - data.position.y()) * s));
        }
        label->setStyleSheet(QString::fromLatin1(data.id == status_label_id ? status_style_sheet
                                                 : data.white                ? white_label_style_sheet
                                                                             : black_label_style_sheet));
        if (data.position.x() > 0 && data.position.y() > 0)
            label->move(qRound(data.position.x() * window->scale), qRound(data.position.y() * window->scale));
        label->show();
    }
}

void add_reason_line(MainWindow* window)
{
    auto* label = new QLabel(window);
    label->setObjectName(QStringLiteral("reason"));
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPointSize(reason_font_pt);
    label->setFont(font);
    label->setStyleSheet(QString::fromLatin1(black_label_style_sheet));
    const double s = window->scale;
    label->setGeometry(qRound(reason_x_px * s), qRound(reason_y_px * s), qRound(reason_width_px * s),
                       qRound(reason_height_px * s));
    label->hide();
    window->reasonLabel = label;
}

void add_notice(MainWindow* window)
{
    auto* label = new QLabel(window);
    label->setObjectName(QStringLiteral("notice"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont font = label->font();
    font.setPointSize(reason_font_pt);
    font.setBold(true);
    label->setFont(font);
    label->setStyleSheet(QString::fromLatin1(notice_style_sheet));
    // Reachable from the keyboard, as the status line it covers.
    label->setFocusPolicy(Qt::TabFocus);
    const double s = window->scale;
    label->setGeometry(qRound(notice_x_px * s), qRound(notice_y_px * s), qRound(notice_width_px * s),
                       qRound(notice_height_px * s));
    label->hide();
    window->noticeLabel = label;
}

QString translated_layout_text(QString const& text)
{
    // Runs of text between tags; a run that holds no letter (a placeholder, white space)
    // is left alone.
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    QString result;
    int at = 0;
    auto translate_run = [&result](QString const& run) {
        const QString words = run.trimmed();
        if (!words.contains(QRegularExpression(QStringLiteral("\\p{L}")))) {
            result += run;
            return;
        }
        const int lead = run.indexOf(words);
        result += run.left(lead);
        result += QCoreApplication::translate("Layout", words.toUtf8().constData());
        result += run.mid(lead + words.size());
    };
    QRegularExpressionMatchIterator it = tag.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        translate_run(text.mid(at, match.capturedStart() - at));
        result += match.captured();
        at = match.capturedEnd();
    }
    translate_run(text.mid(at));
    return result;
}

void add_circles(std::vector<Settings::CircleData> const& circles, QWidget* parent)
{
    for (Settings::CircleData const& data : circles) {
        auto* circle = new Circle(Circle::Data{data.center, data.radius, data.pen_width, data.color}, parent);
        circle->show();
    }
}
