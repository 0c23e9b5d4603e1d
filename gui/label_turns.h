// A line of text that a screen reader hears each time it says something new: labels in one place that take turns.
#pragma once

#include <QLabel>

#include <array>

// Orca, over AT-SPI with Qt 5, speaks an object that takes the focus, but not a new name
// of the object that has it (Qt sends the name-changed event without the name, and Orca
// drops it). A line that must be heard again while it holds the focus hands its place,
// words and focus to the next of its copies, a new object to the screen reader; on the
// screen nothing changes. Three take turns: Orca skips a focus event when a later one is
// already waiting, and stays silent when the focus lands on the object it last spoke, so
// two quick turns must not lead back to the first.
class LabelTurns {
public:
    // Makes the copies of `first`: the same parent, place, font, look, alignment,
    // wrapping, text format and focus policy; hidden until their turn.
    explicit LabelTurns(QLabel* first);

    // The one that shows (or would show) the line now.
    QLabel* current() const { return labels_[turn_]; }
    // Whether `widget` is one of them.
    bool holds(QWidget const* widget) const;
    // The next takes over the text, description, look and visibility, and the focus, and
    // gets the accessible name `name`; the one before hides, its name as it was: a screen
    // reader that comes late to its focus says its own words, not the next one's. Returns
    // the new current one.
    QLabel* take_turns(QString const& name);

private:
    std::array<QLabel*, 3> labels_{};
    std::size_t turn_ = 0;
};
