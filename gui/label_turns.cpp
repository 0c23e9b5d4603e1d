// A line of text that a screen reader hears each time it says something new: labels in one place that take turns.
#include "gui/label_turns.h"

#include <algorithm>

LabelTurns::LabelTurns(QLabel* first)
{
    labels_[0] = first;
    for (std::size_t i = 1; i < labels_.size(); ++i) {
        auto* copy = new QLabel(first->parentWidget());
        copy->setObjectName(first->objectName());
        copy->setTextFormat(first->textFormat());
        copy->setWordWrap(first->wordWrap());
        copy->setAlignment(first->alignment());
        copy->setFont(first->font());
        copy->setStyleSheet(first->styleSheet());
        copy->setFocusPolicy(first->focusPolicy());
        copy->setGeometry(first->geometry());
        copy->hide();
        labels_[i] = copy;
    }
}

bool LabelTurns::holds(QWidget const* widget) const
{
    return std::find(labels_.begin(), labels_.end(), widget) != labels_.end();
}

QLabel* LabelTurns::take_turns(QString const& name)
{
    QLabel* before = labels_[turn_];
    turn_ = (turn_ + 1) % labels_.size();
    QLabel* now = labels_[turn_];
    now->setGeometry(before->geometry());
    now->setStyleSheet(before->styleSheet());
    now->setText(before->text());
    now->setAccessibleName(name);
    now->setAccessibleDescription(before->accessibleDescription());
    now->setVisible(before->isVisible());
    now->raise();
    // The focus moves before the other hides: a hidden focus would pass to the next
    // widget in the chain, which a screen reader would say in between.
    if (now->isVisible())
        now->setFocus(Qt::OtherFocusReason);
    before->hide();
    return now;
}
