// Program entry: start-up, the event loop, shutdown.
#include "app/command_line.h"
#include "app/window_app.h"
#include "files/instance_lock.h"
#include "files/language.h"
#include "present/words.h"

#include <QApplication>
#include <QLocale>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

namespace {

// The user's language installed into `app`, for words said before the window starts.
void speak_users_language(QCoreApplication* app)
{
    Language::install(app, Language::choose(Language::requested_in(QCoreApplication::arguments()),
                                            QLocale::system().uiLanguages()));
}

// The platform plugin that a message of Qt's says it could not find; empty for any other.
QString missing_platform_plugin(QString const& message)
{
    static const QString marker = QStringLiteral("Could not find the Qt platform plugin \"");
    const int at = message.indexOf(marker);
    if (at < 0)
        return QString();
    const int start = at + marker.size();
    const int end = message.indexOf(QLatin1Char('"'), start);
    return end > start ? message.mid(start, end - start) : QString();
}

// A fatal message while the application object is made means that no display could be
// used, or that the platform plugin asked for is not installed (Qt says so in a warning
// before). Qt would abort, leaving a core dump where they are kept; the program ends with a
// failure status instead. Qt's own fatal text (that reinstalling the application may fix
// it) is left out: the tool says what is wrong in its place. Qt's warnings before it, such
// as the display it could not connect to, stay, written as Qt's own handler writes them.
void end_on_fatal(QtMsgType type, QMessageLogContext const& context, QString const& message)
{
    // A message handler is a plain function: what it learns before the fatal message can
    // only be kept here.
    static QString missing_plugin;
    if (type != QtFatalMsg) {
        if (missing_plugin.isEmpty())
            missing_plugin = missing_platform_plugin(message);
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
        return;
    }
    // The core of the application object exists by now; its event loop never ran, so
    // installing a translator sends nothing.
    if (QCoreApplication* app = QCoreApplication::instance())
        speak_users_language(app);
    const QString said =
        missing_plugin.isEmpty() ? Words::stderr_needs_display() : Words::stderr_platform_plugin_missing(missing_plugin);
    std::fprintf(stderr, "%s\n", qPrintable(said));
    std::fflush(nullptr);
    // Destructors would run on a half-made application object.
    std::_Exit(EXIT_FAILURE);
}

// Whether the platform plugin will find a screen to open; without one Qt ends the process.
bool display_reachable()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("xcb") && !platform.startsWith("wayland"))
        return true;
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace

int main(int argc, char** argv)
{
    // The window paints with the raster engine and needs no OpenGL. Without this the X11
    // platform plugin loads GLX and, on a machine without a GPU driver, Mesa's software
    // renderer with LLVM: time at start-up, and a process three times the size, which
    // every fork for a dfu-util run has to copy. A value the user set is kept.
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    answer_without_window(argc, argv);
    // A second instance with nowhere to show its window says why it does nothing, and ends.
    if (!display_reachable()) {
        if (const std::optional<qint64> other = InstanceLock::live_holder(InstanceLock::default_path())) {
            // Said in the user's language, which needs an application object to install it.
            QCoreApplication core(argc, argv);
            speak_users_language(&core);
            std::fprintf(stderr, "%s\n", qPrintable(Words::stderr_already_running(*other)));
            return 1;
        }
    }
    int status = 0;
    {
        const QtMessageHandler before_start = qInstallMessageHandler(end_on_fatal);
        QApplication app(argc, argv);
        qInstallMessageHandler(before_start);
        WindowApp window_app(app);
        window_app.GUI_init();
        status = window_app.GUI_cleanup(app.exec());
    }
    return status;
}
