// Text that a device or dfu-util wrote, made safe to show: control characters escaped, printable text kept.
#pragma once

#include <QString>

namespace DFU {

// A serial number, product name, revision or any other string that came from a device or
// from dfu-util, as a terminal, the window or the log may show it: every control
// character (C0, DEL, C1), every bidirectional mark, embedding, override or isolate, and
// every lone surrogate is written as an escape (`\x1b`, `\x0d`, `\u202e`), and the
// backslash itself as `\\`, so that the shown text can be read back to the original
// without doubt. Printable text, non-ASCII letters included, is unchanged. Nothing that
// came from outside can then move the cursor, rewrite a line, set a window title or turn
// a line round.
QString shown_device_text(QString const& text);

// The same for a child's whole output, which runs over several lines: line feeds are
// kept, everything else is escaped as above (a carriage return too, so that no line can
// overwrite the one before it).
QString shown_device_lines(QString const& text);

} // namespace DFU
