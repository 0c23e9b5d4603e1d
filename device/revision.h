// Firmware revisions put in order: "3.10.0" is newer than "3.9.2".
#pragma once

#include <QString>

namespace Device {

// Negative when `a` is older than `b`, 0 when they name the same revision, positive when
// newer. The texts are cut into runs of digits and runs of other characters, separators
// ('.', '-', '_', '+', space) dropped; runs of digits compare as numbers, other runs as
// text, and a revision that is a prefix of another is the older one.
int compare_revisions(QString const& a, QString const& b);

} // namespace Device
