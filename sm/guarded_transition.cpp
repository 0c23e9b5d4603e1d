// GuardedTransition: the event test that adds the guard to the signal test, and the action of a taken transition.
#include "sm/guarded_transition.h"

#include <QStateMachine>

namespace {

GuardedTransition::Arguments arguments_of(QEvent* event)
{
    // QSignalTransition's own test has accepted it: a signal event.
    return static_cast<QStateMachine::SignalEvent*>(event)->arguments();
}

} // namespace

bool GuardedTransition::eventTest(QEvent* event)
{
    if (!QSignalTransition::eventTest(event))
        return false;
    return guard && guard(arguments_of(event));
}

void GuardedTransition::onTransition(QEvent* event)
{
    QSignalTransition::onTransition(event);
    if (on_taken)
        on_taken(arguments_of(event));
}
