// Wiring of the upgrade flow machine, the main window and the log window.
#pragma once

class QApplication;
class QString;

void add_connections(QApplication* app);
// A text of the tool's own in the look of the layout's status texts; line feeds break lines.
QString status_like_layout(QString const& text);
