// The tool's own words about how a download ended, how the tool stops, a second instance and a working directory that cannot run programs; all through Qt's translation.
#pragma once

#include <QString>

namespace UserTexts {

// Status line while a stop waits for the running download.
QString finishing_download();
// Status line after Q or Escape with no download: nothing is polled any more.
QString stopped_looking();
// The notice after a write that failed; `tool_goes_on`: the tool still looks for the
// device (else it has stopped, and must be started again).
QString write_failed_notice(bool tool_goes_on);
// The question asked at a second stop request during a download.
QString abort_question_title();
QString abort_question_text();
QString abort_button();
QString keep_writing_button();
// Standard error at the end of a program that leaves a device without firmware.
QString stderr_write_failed();
QString stderr_download_aborted();
QString stderr_third_interrupt();
// Start-up: the working directory lies in a temporary folder mounted noexec, where the
// carried dfu-util cannot run; `program` is the tool's name, for the example of the fix.
QString noexec_working_directory(QString const& program);
// A second instance: its status line, and its line on standard error.
QString already_running_status(qint64 pid);
QString stderr_already_running(qint64 pid);

} // namespace UserTexts
