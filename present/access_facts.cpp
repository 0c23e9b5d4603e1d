// What decides why this user may not open a device: the USB permission rule installed or not, and where the user sits.
#include "present/access_facts.h"

#include <QFileInfo>
#include <QtGlobal>

QString const& installed_rule_path()
{
    static const QString path = QStringLiteral("/usr/lib/udev/rules.d/70-vantrel-dfu.rules");
    return path;
}

AccessFacts probe_access_facts()
{
    AccessFacts facts;
    facts.rule_installed = QFileInfo::exists(installed_rule_path())
                           || QFileInfo::exists(QStringLiteral("/lib/udev/rules.d/70-vantrel-dfu.rules"));
    if (!qEnvironmentVariableIsEmpty("SSH_CONNECTION") || !qEnvironmentVariableIsEmpty("SSH_CLIENT"))
        facts.seat = AccessFacts::Seat::Remote;
    else if (!qEnvironmentVariableIsEmpty("XDG_SEAT"))
        facts.seat = AccessFacts::Seat::Local;
    else
        facts.seat = AccessFacts::Seat::None;
    return facts;
}
