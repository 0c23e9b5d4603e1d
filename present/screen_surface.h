// The narrow side of the window that the presenter talks to.
#pragma once

#include "present/screen_view.h"

class ScreenSurface {
public:
    virtual ~ScreenSurface() = default;
    virtual void show_screen(ScreenView const& view) = 0;
    // How far the running phase has come, 0 to 100, as its tool reports it.
    virtual void show_progress(int percent) = 0;
};
