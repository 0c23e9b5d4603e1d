// Driving the window: its process, its log lines, the pointer and the keys.
#include "gui_front.h"

#include <QElapsedTimer>

#include <csignal>

namespace Chaos {

namespace {

// The title is matched whole: ready() wraps it in ^ and $ so that xdotool's name search finds only
// this exact title.
const char window_title[] = "Vantrel Firmware Upgrade Tool";
constexpr int window_search_timeout_ms = 30000;
// This limit is used for each xdotool call and also for the close-window program in perform().
constexpr int xdotool_timeout_ms = 15000;
// The install button's centre in design pixels (207, 417, 250 x 40) of the 665 pixels
// wide design; the window scales them.
constexpr int install_button_centre_x = 207 + 250 / 2;
constexpr int install_button_centre_y = 417 + 40 / 2;
// The window's real width divided by this value scales the design pixels. The multiplication comes
// before the integer division. For example, a window 1330 wide puts the button centre at x_ + 332
// * 1330 / 665 = x_ + 664 and y_ + 437 * 2 = y_ + 874.
constexpr int design_width = 665;
// Where the pointer rests for keys: inside the window, off the button. There is no window
// manager: keys go to the window under the pointer.
constexpr int key_point_x = 20;
constexpr int key_point_y = 20;

} // namespace

GuiFront::GuiFront(FrontPrograms programs) : programs_(std::move(programs)) {}

GuiFront::~GuiFront()
{
    // Kills the tool and waits for it, so no tool process outlives this front.
    kill();
}

bool GuiFront::start(QProcessEnvironment const& env, QString* why)
{
    // Clearing the cached window makes ready() search and measure again for the new process.
    // Clearing the partial line stops a fragment from the last run being joined to this run's
    // first line.
    window_.clear();
    partial_line_.clear();
    QProcessEnvironment e = env;
    // This forces the X platform, so xdotool can see and drive the window.
    e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    tool_.setProcessEnvironment(e);
    tool_.setProgram(programs_.tool);
    tool_.setArguments({});
    tool_.setProcessChannelMode(QProcess::SeparateChannels);
    tool_.start();
    // This waits only for the process to launch. The window itself is waited for later, in
    // ready().
    if (!tool_.waitForStarted(window_search_timeout_ms)) {
        *why = QStringLiteral("cannot start %1: %2").arg(programs_.tool, tool_.errorString());
        return false;
    }
    return true;
}

bool GuiFront::xdotool(QStringList const& arguments, QString* output, QString* why) const
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), arguments);
    if (!p.waitForFinished(xdotool_timeout_ms)) {
        p.kill();
        p.waitForFinished();
        *why = QStringLiteral("xdotool %1 did not finish").arg(arguments.join(QLatin1Char(' ')));
        return false;
    }
    // The output is filled in before the status is checked, so a caller gets it even when the call
    // fails.
    if (output)
        *output = QString::fromUtf8(p.readAllStandardOutput());
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *why = QStringLiteral("xdotool %1 failed: %2")
                   .arg(arguments.join(QLatin1Char(' ')), QString::fromUtf8(p.readAllStandardError()).trimmed());
        return false;
    }
    return true;
}

bool GuiFront::ready(QString* why)
{
    // The window id and geometry are measured once for each start() and then reused.
    if (!window_.isEmpty())
        return true;
    QProcess search;
    search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                                             QStringLiteral("--name"), QStringLiteral("^%1$").arg(QLatin1String(window_title))});
    // --sync makes the search block until a visible window with the title appears. A search that
    // times out or fails is killed and reaped before the error is reported.
    if (!search.waitForFinished(window_search_timeout_ms) || search.exitCode() != 0) {
        search.kill();
        search.waitForFinished();
        *why = QStringLiteral("the window did not show");
        return false;
    }
    // Only the first id that the search prints is used.
    const QString id = QString::fromUtf8(search.readAllStandardOutput()).split(QLatin1Char('\n')).first().trimmed();
    QString geometry;
    if (!xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id}, &geometry, why))
        return false;
    // These sentinels make a missing X, Y or WIDTH line show up as a failure below.
    x_ = y_ = -1;
    width_ = 0;
    for (QString const& line : geometry.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("X=")))
            x_ = line.mid(2).toInt();
        else if (line.startsWith(QLatin1String("Y=")))
            y_ = line.mid(2).toInt();
        else if (line.startsWith(QLatin1String("WIDTH=")))
            width_ = line.mid(6).toInt();
    }
    if (x_ < 0 || y_ < 0 || width_ <= 0) {
        *why = QStringLiteral("no geometry for window ") + id;
        return false;
    }
    window_ = id;
    return true;
}

bool GuiFront::running()
{
    if (tool_.state() == QProcess::NotRunning)
        return false;
    // Without an event loop QProcess learns of the end only while it waits.
    tool_.waitForFinished(0);
    return tool_.state() != QProcess::NotRunning;
}

qint64 GuiFront::pid() const
{
    return tool_.processId();
}

void GuiFront::wait_for_output(int ms)
{
    if (tool_.state() != QProcess::NotRunning)
        tool_.waitForReadyRead(ms);
}

QList<ToolEvent> GuiFront::read_events(QStringList* lines)
{
    // Standard output is drained and thrown away so that it does not build up.
    tool_.readAllStandardOutput(); // the guards' trace: nothing the soak reads
    // Log lines come from standard error. Bytes after the last newline stay here until the rest of
    // their line arrives. For example, "a\nb" yields the event for "a" and keeps "b".
    partial_line_ += tool_.readAllStandardError();
    QList<ToolEvent> events;
    int start = 0;
    for (int nl = partial_line_.indexOf('\n'); nl >= 0; nl = partial_line_.indexOf('\n', start)) {
        const QString line = QString::fromUtf8(partial_line_.mid(start, nl - start));
        start = nl + 1;
        if (lines)
            *lines << line;
        events << parse_window_log_line(line);
    }
    // This drops only the complete lines that were consumed.
    partial_line_.remove(0, start);
    return events;
}

bool GuiFront::point_at(int x, int y, QString* why) const
{
    // Away first: a synchronous move to where the pointer already is waits in vain.
    return xdotool({QStringLiteral("mousemove"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("mousemove"),
                    QStringLiteral("--sync"), QString::number(x), QString::number(y)},
                   nullptr, why);
}

bool GuiFront::perform(ActionKind action, QString* why)
{
    if (!running()) {
        *why = QStringLiteral("the tool is not running");
        return false;
    }
    switch (action) {
    // Signals are sent straight to the pid and need no window, so they come before ready().
    case ActionKind::sigterm:
    case ActionKind::sighup:
        if (::kill(pid_t(pid()), action == ActionKind::sigterm ? SIGTERM : SIGHUP) != 0) {
            *why = QStringLiteral("the tool is gone");
            return false;
        }
        return true;
    default:
        break;
    }
    // Every action from here on needs the window's id and geometry.
    if (!ready(why))
        return false;
    switch (action) {
    case ActionKind::click:
        return point_at(x_ + install_button_centre_x * width_ / design_width,
                        y_ + install_button_centre_y * width_ / design_width, why)
               && xdotool({QStringLiteral("click"), QStringLiteral("1")}, nullptr, why);
    case ActionKind::key_a:
    case ActionKind::key_q:
    case ActionKind::key_escape: {
        const QString key = action == ActionKind::key_a   ? QStringLiteral("a")
                            : action == ActionKind::key_q ? QStringLiteral("q")
                                                          : QStringLiteral("Escape");
        // The pointer is first put inside the window, because keys go to the window under the
        // pointer.
        return point_at(x_ + key_point_x, y_ + key_point_y, why) && xdotool({QStringLiteral("key"), key}, nullptr, why);
    }
    case ActionKind::close_window: {
        QProcess close;
        // The close program is given the window id that ready() found.
        close.start(programs_.close_window, {window_});
        if (!close.waitForFinished(xdotool_timeout_ms) || close.exitCode() != 0) {
            close.kill();
            close.waitForFinished();
            *why = QStringLiteral("the close request was not taken: ") + QString::fromUtf8(close.readAllStandardError());
            return false;
        }
        return true;
    }
    default:
        return false;
    }
}

void GuiFront::end_status(bool* by_signal, int* code) const
{
    // QProcess gives a killed child's signal number as its exit code.
    *by_signal = tool_.exitStatus() == QProcess::CrashExit;
    *code = tool_.exitCode();
}

void GuiFront::kill()
{
    if (tool_.state() == QProcess::NotRunning)
        return;
    tool_.kill();
    // This waits after the kill so that state() and the exit status are final for running() and
    // end_status().
    tool_.waitForFinished();
}

} // namespace Chaos
