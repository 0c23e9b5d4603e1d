// dfu-util's progress lines ("Erase … NN%", "Download … NN%", "Upload … NN%") and the one run they make.
#pragma once

#include <QString>

namespace DFU {

struct ProgressLine {
    enum Phase { none, erase, download, upload };
    Phase phase = none;
    // 0 to 100 on a percentage line; -1 on a line that says the phase is done, or on
    // a line that is no progress line at all.
    int percent = -1;
    bool done = false;

    bool operator==(ProgressLine const& other) const;
    // "erase 40%", "download done", "none": what the line says, for logs and tests.
    operator QString() const;
};

// Reads one line as dfu-util prints it (the parts between carriage returns and line feeds).
ProgressLine parse_progress_line(QString const& line);

// One transfer's progress as a single run from 0 to 100 that never goes backwards. A
// download erases, then writes: erasing fills the first half, writing the second, and
// 100 comes only with "Download done.". A dfu-util that shows no erase progress (older
// releases do not) writes over the whole run. A read-back reaches 100 with "Upload done.".
class TransferProgress {
public:
    enum Kind { download, upload };

    explicit TransferProgress(Kind kind);

    // Takes the next line; returns the new percentage when it went up, otherwise -1.
    int feed(QString const& line);
    // The percentage so far; -1 before the first progress line.
    int percent() const { return percent_; }

private:
    int percent_of(ProgressLine const& line) const;

    Kind kind_;
    int percent_ = -1;
    // Erase progress came first: writing fills only the second half.
    bool erase_shown_ = false;
};

} // namespace DFU
