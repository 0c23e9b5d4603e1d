// The log dialog: one paragraph per message, with clear, save and hide buttons.
#include "gui/log_window_dialog.h"

#include "gui/dialogs.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextStream>
#include <QVBoxLayout>

#include <cstdio>
#include <cstdlib>

namespace {

// Starting size of the dialog in pixels.
constexpr int dialog_width_px = 600;
constexpr int dialog_height_px = 400;
// Stretch placed ahead of the buttons, so the three buttons sit packed at the right end of their
// row.
constexpr int button_row_stretch = 10;

} // namespace

LogWindowDialog::LogWindowDialog(QWidget* parent)
    : QDialog(parent)
    , textBrowser(new QTextBrowser(this))
    , clearButton(new QPushButton(tr("clear"), this))
    , saveButton(new QPushButton(tr("save output"), this))
    , hideButton(new QPushButton(tr("hide log"), this))
{
    auto* buttons = new QHBoxLayout;
    // No margins, so the button row lines up with the browser's edges as set by the outer layout.
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch(button_row_stretch);
    buttons->addWidget(clearButton);
    buttons->addWidget(saveButton);
    buttons->addWidget(hideButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(textBrowser);
    layout->addLayout(buttons);

    resize(dialog_width_px, dialog_height_px);
    // Not modal: the rest of the application stays usable while the log is open.
    setModal(false);
    // Desktops add the application's name to it.
    setWindowTitle(tr("Log"));

    // Clearing empties the browser directly, so the placeholder text from set_empty_log_text shows
    // again.
    connect(clearButton, &QPushButton::clicked, textBrowser, &QTextBrowser::clear);
    connect(saveButton, &QPushButton::clicked, this, &LogWindowDialog::save);
    // Hiding keeps the widget and its text, so later messages still collect while the dialog is
    // out of sight.
    connect(hideButton, &QPushButton::clicked, this, [this] { hide(); }, Qt::DirectConnection);
}

QString LogWindowDialog::dialog_line(QtMsgType type, QString const& msg)
{
    // The log stays English in every language: it is read by support.
    switch (type) {
    // Info messages are shown bare, and every other level here gets a prefix. Any value outside
    // these five falls through to a null string.
    case QtDebugMsg: return QStringLiteral("Debug: %1").arg(msg);
    case QtInfoMsg: return msg;
    case QtWarningMsg: return QStringLiteral("Warning: %1").arg(msg);
    case QtCriticalMsg: return QStringLiteral("CRITICAL: %1").arg(msg);
    case QtFatalMsg: return QStringLiteral("FATAL: %1").arg(msg);
    }
    return QString();
}

void LogWindowDialog::write_stderr_line(QtMsgType type, QMessageLogContext const& context, QByteArray const& localMsg)
{
    // Messages of the tool itself carry no source context; absent items print as empty.
    char const* const file = context.file ? context.file : "";
    char const* const function = context.function ? context.function : "";
    // Cast to unsigned to match the %u conversion below.
    const auto line = static_cast<unsigned>(context.line);
    char const* const msg = localMsg.constData();
    switch (type) {
    case QtDebugMsg: std::fprintf(stderr, "Debug: %s (%s:%u, %s)\n", msg, file, line, function); break;
    case QtInfoMsg: std::fprintf(stderr, "Info: %s (%s:%u, %s)\n", msg, file, line, function); break;
    case QtWarningMsg: std::fprintf(stderr, "Warning: %s (%s:%u, %s)\n", msg, file, line, function); break;
    case QtCriticalMsg: std::fprintf(stderr, "Critical: %s (%s:%u, %s)\n", msg, file, line, function); break;
    case QtFatalMsg: std::fprintf(stderr, "Fatal: %s (%s:%u, %s)\n", msg, file, line, function); break;
    }
    // Flushed after each line, so the text is out even when the caller aborts right after, as
    // outputMessage does for fatal messages.
    std::fflush(stderr);
}

void LogWindowDialog::outputMessage(QtMsgType type, const QMessageLogContext& context, const QString& msg)
{
    // The local 8-bit form is used only for the stderr line; the dialog gets the QString.
    const QByteArray localMsg = msg.toLocal8Bit();
    const QString line = dialog_line(type, msg);
    // A null line marks an unknown level, so such a message reaches neither the dialog nor stderr.
    if (line.isNull())
        return;
    append_paragraph(line);
    write_stderr_line(type, context, localMsg);
    // A fatal message ends the process only after both writes, so its text is in the browser and
    // on stderr first.
    if (type == QtFatalMsg)
        std::abort();
}

void LogWindowDialog::append_paragraph(QString const& text)
{
    // Inserted as plain text: markup inside a message is shown and saved as written.
    QScrollBar* scrollBar = textBrowser->verticalScrollBar();
    // Checked before inserting: only a view already at the bottom follows new text, and a reader
    // scrolled up keeps their place.
    const bool atEnd = scrollBar->value() == scrollBar->maximum();
    QTextCursor cursor(textBrowser->document());
    cursor.movePosition(QTextCursor::End);
    // The first paragraph goes into the document's existing empty block, so the log never starts
    // with a blank line.
    if (!textBrowser->document()->isEmpty())
        cursor.insertBlock();
    cursor.insertText(text);
    if (atEnd)
        scrollBar->setValue(scrollBar->maximum());
}

void LogWindowDialog::set_empty_log_text(QString const& text)
{
    textBrowser->setPlaceholderText(text);
}

QString LogWindowDialog::proposed_file_name(QDateTime const& now)
{
    // For example, a home of /home/u gives /home/u/logfile-<date>_<time>.txt. The time is written
    // with dashes, so the name holds no colons, and the whole pattern passes through tr.
    return tr("%1/logfile-%2.txt").arg(QDir::homePath(), now.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")));
}

void LogWindowDialog::save()
{
    const QString fileName = Dialogs::get_save_file_name(this, tr("Save Log Output"),
                                                         proposed_file_name(QDateTime::currentDateTime()),
                                                         tr("Text Files (*.txt);;All Files (*)"));
    // An empty name writes nothing.
    if (fileName.isEmpty())
        return;
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        Dialogs::show_warning(this, tr("Error"),
                              tr("<nobr>File '%1'<br/>cannot be opened for writing.<br/><br/>"
                                 "The log output could <b>not</b> be saved!</nobr>")
                                  .arg(fileName));
        return;
    }
    QTextStream out(&file);
    // The header callback, when set, gives the first line; the browser's plain text follows, one
    // line per message paragraph.
    if (header_source)
        out << header_source() << '\n';
    out << textBrowser->toPlainText();
    out.flush();
    file.close();
}

void LogWindowDialog::closeEvent(QCloseEvent* event)
{
    // Accepted directly, so the dialog closes without going through QDialog's own close handling.
    event->accept();
}

void LogWindowDialog::keyPressEvent(QKeyEvent* event)
{
    // Every key is ignored and passed on to the parent, so QDialog's own key handling, such as
    // Escape closing it, does not run.
    event->ignore();
}
