// What a screen reader is to say for a view: its words in the order a reader takes them, as one text.
#pragma once

#include "present/screen_view.h"

#include <QString>

// The notice alone while one shows (it stands in the place of the other lines); else a
// bar's result (a full bar), the reason line and the status (as spoken: without a running
// count), each once. Line feeds become spaces. Whatever a view shows in these places is
// heard: a state added later needs nothing more to be announced.
QString heard_words(ScreenView const& view);
