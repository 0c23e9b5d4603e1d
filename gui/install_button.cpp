// The push button that starts an upgrade.
#include "gui/install_button.h"

#include <QDebug>
#include <QKeyEvent>

namespace {

constexpr int install_button_min_height_px = 30;

} // namespace

InstallButton::InstallButton(QWidget* parent)
    : QPushButton(parent)
{
    setFlat(false);
    setEnabled(true);
    setMinimumHeight(install_button_min_height_px);
    setObjectName(QStringLiteral("GUI_8"));
    // Reachable and pressable from the keyboard whenever it is enabled.
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QAbstractButton::clicked, this, [] { qInfo() << "Install clicked"; }, Qt::DirectConnection);
}

void InstallButton::set_caption(QString const& caption)
{
    setText(caption);
    setAccessibleName(caption);
}

void InstallButton::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier
        && !event->isAutoRepeat()) {
        if (isEnabled())
            click();
        event->accept();
        return;
    }
    QPushButton::keyPressEvent(event);
}
