// What decides why this user may not open a device: the USB permission rule installed or not, and where the user sits.
#pragma once

#include <QString>

struct AccessFacts {
    // The session's place: at the computer's own seat (the rule's "uaccess" gives a device
    // to that user), over ssh, or in a session without a seat.
    enum class Seat { Local, Remote, None };
    bool rule_installed = false;
    Seat seat = Seat::Local;

    bool operator==(AccessFacts const& other) const
    {
        return rule_installed == other.rule_installed && seat == other.seat;
    }
};

// The rule file's place where the package puts it, and where other installs put it.
QString const& installed_rule_path();
// Looks at this process: the rule file in /usr/lib/udev/rules.d or /lib/udev/rules.d;
// SSH_CONNECTION or SSH_CLIENT: remote; XDG_SEAT: local; neither: no seat.
AccessFacts probe_access_facts();
