// Program entry: start-up, the event loop, shutdown.
#include "app/startup.h"
#include "files/instance_lock.h"
#include "present/language.h"
#include "present/words.h"

#include <QApplication>
#include <QLocale>
#include <QtGlobal>

#include <cstdio>

namespace {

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
    // A second instance with nowhere to show its window says why it does nothing, and ends.
    if (!display_reachable()) {
        if (const qint64 other = InstanceLock::live_holder(InstanceLock::default_path())) {
            // Said in the user's language, which needs an application object to install it.
            QCoreApplication core(argc, argv);
            Language::install(&core, Language::choose(Language::requested_in(QCoreApplication::arguments()),
                                                      QLocale::system().uiLanguages()));
            std::fprintf(stderr, "%s\n", qPrintable(Words::stderr_already_running(other)));
            return 1;
        }
    }
    // The window paints with the raster engine and needs no OpenGL. Without this the X11
    // platform plugin loads GLX and, on a machine without a GPU driver, Mesa's software
    // renderer with LLVM: time at start-up, and a process three times the size, which
    // every fork for a dfu-util run has to copy. A value the user set is kept.
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    int status = 0;
    {
        QApplication app(argc, argv);
        GUI_init();
        status = GUI_cleanup(app.exec());
    }
    return status;
}
