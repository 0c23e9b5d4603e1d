// Program entry: start-up, the event loop, shutdown.
#include "app/startup.h"

#include <QApplication>
#include <QtGlobal>

int main(int argc, char** argv)
{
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
