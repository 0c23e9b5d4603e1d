// Wiring of the upgrade flow machine, the main window and the log window.
#pragma once

class ProgramEnd;
class QApplication;
class QString;

// Returns the object that ends the program on request, which lives as long as the main window.
ProgramEnd* add_connections(QApplication* app);
// A text of the tool's own in the look of the layout's status texts; line feeds break lines.
QString status_like_layout(QString const& text);
