// bare-window: the least a Qt Widgets program does to put a window of the tool's size on
// screen, with the tool's OpenGL setting; start-up times and memory of the tool are set
// against it. On standard error it reports "ready" when its event loop runs (where the tool
// logs "Starting sm_A"), "shown" when the window is first painted, and "painted" in the
// turn of the event loop after that first paint (where the tool logs its start-up stage
// "first paint"), and then exits.
#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <cstdio>

namespace {

// The tool's main window in design pixels.
constexpr int window_width = 665;
constexpr int window_height = 517;

class BareWindow : public QWidget {
protected:
    bool event(QEvent* e) override
    {
        const bool handled = QWidget::event(e);
        if (e->type() == QEvent::Paint && !reported_) {
            reported_ = true;
            std::fputs("shown\n", stderr);
            std::fflush(stderr);
            QMetaObject::invokeMethod(
                qApp,
                [] {
                    std::fputs("painted\n", stderr);
                    std::fflush(stderr);
                    QCoreApplication::quit();
                },
                Qt::QueuedConnection);
        }
        return handled;
    }

private:
    bool reported_ = false;
};

} // namespace

int main(int argc, char** argv)
{
    // The OpenGL setting the tool starts with (without OpenGL, unless the environment
    // says otherwise): a bare window that loaded GLX would pay for it, and the tool would
    // look faster than it is.
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    QApplication app(argc, argv);
    BareWindow window;
    window.setWindowTitle(QStringLiteral("bare window"));
    window.setFixedSize(window_width, window_height);
    window.show();
    QMetaObject::invokeMethod(
        &app,
        [] {
            std::fputs("ready\n", stderr);
            std::fflush(stderr);
        },
        Qt::QueuedConnection);
    return app.exec();
}
