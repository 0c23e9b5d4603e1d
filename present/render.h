// The pure step from what is going on (ScreenModel) to what the window shows (ScreenView).
#pragma once

#include "present/screen_model.h"
#include "present/screen_view.h"

// How long the bar's clock takes for a phase whose tool reports no progress.
constexpr double download_expected_s = 60.0;
constexpr double verify_expected_s = 0.5;

// Every text in the user's language (the translators installed at the time of the call).
ScreenView render(ScreenModel const& model);
