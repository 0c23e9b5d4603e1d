// Start-up stages stamped in the log at debug level, so that the bench can say where start-up time goes.
#pragma once

class QWidget;

// Logs "Start-up stage: <stage>" at debug level as the stage ends. Stages are named, not
// numbered: whatever order start-up takes them in, the bench reads the order from the log.
void startup_stage(char const* stage);

// Logs the stage "first paint" once the window has been painted for the first time: in
// the turn of the event loop after the first paint it received.
void stamp_first_paint(QWidget* window);
