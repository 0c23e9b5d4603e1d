// GuardedTransition: a signal transition that is taken only when its guard, reading the signal's arguments, agrees.
#pragma once

#include <QList>
#include <QSignalTransition>
#include <QVariant>

#include <functional>

class GuardedTransition : public QSignalTransition {
public:
    // The arguments of the signal being tested, as its event carries them.
    using Arguments = QList<QVariant>;
    using Guard = std::function<bool(Arguments const& arguments)>;
    using Action = std::function<void(Arguments const& arguments)>;

    template <typename Func>
    GuardedTransition(typename QtPrivate::FunctionPointer<Func>::Object const* sender, Func signal, Guard guard_function,
                      QState* source = nullptr)
        : QSignalTransition(sender, signal, source), guard(std::move(guard_function))
    {
    }

    Guard guard;
    // Runs when the transition is taken, after its source is left and before its target
    // is entered, with the arguments of the signal that took it.
    Action on_taken;

protected:
    // The guard is asked only about events that the plain signal test accepts.
    bool eventTest(QEvent* event) override;
    void onTransition(QEvent* event) override;
};
