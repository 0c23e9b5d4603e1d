// Start-up and shutdown of the application, and the application-wide objects.
#pragma once

void GUI_init();
int GUI_cleanup(int exec_result);
bool have_service_build();

// Non-zero when start-up could not complete (no working directory, files not unpacked,
// dfu-util does not run): the window then only says why, no device is polled, and the
// program ends with this status when the window is closed.
extern int startup_failure_status;
