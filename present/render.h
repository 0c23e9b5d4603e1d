// The pure step from what is going on (ScreenModel) to what the window shows (ScreenView).
#pragma once

#include "present/screen_model.h"
#include "present/screen_view.h"

// How long the device may take to come back after a write before the window says what to do.
constexpr int restart_wait_limit_s = 60;
// How long the bar's clock takes for a phase whose tool reports no progress.
constexpr double download_expected_s = 60.0;
constexpr double verify_expected_s = 0.5;

// Every text in the user's language (the translators installed at the time of the call).
ScreenView render(ScreenModel const& model);
