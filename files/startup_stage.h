// Start-up stages stamped in the log at debug level, so that the bench can say where start-up time goes.
#pragma once

// Logs "Start-up stage: <stage>" at debug level as the stage ends. Stages are named, not
// numbered: whatever order start-up takes them in, the bench reads the order from the log.
void startup_stage(char const* stage);
