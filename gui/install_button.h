// The push button that starts an upgrade.
#pragma once

#include <QPushButton>

class InstallButton : public QPushButton {
    Q_OBJECT
public:
    explicit InstallButton(QWidget* parent);

    // Sets the caption; the name assistive technology reads is the caption itself.
    void set_caption(QString const& caption);

protected:
    // Enter and Return press the focused button, as Space does.
    void keyPressEvent(QKeyEvent* event) override;
};
