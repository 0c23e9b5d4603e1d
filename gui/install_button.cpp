// The push button that starts an upgrade.
#include "gui/install_button.h"

#include <QDebug>
#include <QKeyEvent>

namespace {

constexpr int install_button_min_height_px = 30;

// The button's own look, so that its keyboard focus shows as a ring that can be seen (the
// style's own is a faint 1-px line).
const char* const install_button_style_sheet =
    "QPushButton { background-color : #f6f5f4; color : black; border : 1px solid #77767b; border-radius : 5px; "
    "padding : 2px 8px; }"
    "QPushButton:hover { background-color : #ffffff; }"
    "QPushButton:pressed { background-color : #deddda; }"
    "QPushButton:disabled { background-color : #deddda; color : #77767b; border-color : #9a9996; }"
    "QPushButton:focus { border : 3px solid #1c5fb4; padding : 0px 6px; }";

} // namespace

InstallButton::InstallButton(QWidget* parent)
    : QPushButton(parent)
{
    setFlat(false);
    setEnabled(true);
    setMinimumHeight(install_button_min_height_px);
    setObjectName(QStringLiteral("GUI_8"));
    setStyleSheet(QString::fromLatin1(install_button_style_sheet));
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
