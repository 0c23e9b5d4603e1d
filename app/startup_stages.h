// The window's first paint stamped as a start-up stage, so that the bench can say when it came.
#pragma once

#include "files/startup_stage.h"

class QWidget;

// Logs the stage "first paint" once the window has been painted for the first time: in
// the turn of the event loop after the first paint it received.
void stamp_first_paint(QWidget* window);
