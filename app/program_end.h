// Ending the program on request (Q, Escape, window close, SIGINT, SIGTERM) without cutting a firmware download short.
#pragma once

class QWidget;

// Q and Escape: stops the flow machine and the worker. With no download running the
// worker is joined at once and the window stays open; during a download the window stays
// responsive, says that the download is being finished, and the program ends after it.
void stop_worker();

// Window close and termination signals: the program ends at once when no download runs;
// during a download it ends as soon as the download has ended. Returns false when the end
// is deferred.
bool end_program_unless_downloading();

// Routes the close of `window` through end_program_unless_downloading: during a download
// the window stays open until the program ends.
void defer_close_during_download(QWidget* window);
