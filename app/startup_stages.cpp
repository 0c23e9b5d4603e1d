// The start-up stage after the window's first paint.
#include "app/startup_stages.h"

#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QWidget>

namespace {

// Waits for the window's first paint event, stamps the stage once the event loop has
// finished that paint (the window's children are painted in the same pass), and goes.
class FirstPaintStamp : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            watched->removeEventFilter(this);
            QMetaObject::invokeMethod(
                this,
                [this] {
                    startup_stage("first paint");
                    deleteLater();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    bool seen_ = false;
};

} // namespace

void stamp_first_paint(QWidget* window)
{
    window->installEventFilter(new FirstPaintStamp(window));
}
