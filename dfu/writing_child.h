// The dfu-util run that writes a device: started so that nothing that befalls the tool cuts it short, watched for silence, ended only on the tool's own decision.
#pragma once

#include <atomic>

namespace DFU {

// A download during which dfu-util prints nothing for this long is taken to hang and is
// ended: dfu-util reports progress many times a second while it erases and writes.
constexpr int download_silence_limit_ms = 60000;
// Names a shorter (or longer) limit in milliseconds, for tests; read once at start-up.
constexpr char download_silence_limit_variable[] = "VANTREL_DOWNLOAD_SILENCE_LIMIT_MS";

// The limit from the environment when it names a positive number of milliseconds, else
// the default.
int download_silence_limit_from_environment();

// Shared by the thread that runs a download and the one that may decide to end it.
class WriteGuard {
public:
    explicit WriteGuard(int silence_limit_ms = download_silence_limit_ms) : silence_limit_ms_(silence_limit_ms) {}

    // Set before any download runs (start-up hands over the limit it read).
    void set_silence_limit_ms(int ms) { silence_limit_ms_ = ms; }
    int silence_limit_ms() const { return silence_limit_ms_; }
    // Any thread: the running (or next) download is to be ended at once.
    void request_end() { end_requested_ = true; }
    bool end_requested() const { return end_requested_; }
    // Before a download starts: an earlier request does not carry over.
    void rearm() { end_requested_ = false; }

private:
    int silence_limit_ms_;
    std::atomic<bool> end_requested_{false};
};

// Runs in the child between fork and exec, so only async-signal-safe calls: a session of
// its own (no terminal's or session's hang-up, interrupt or termination reaches it, nor
// a signal to the tool's process group), those signals ignored all the same, and SIGPIPE
// ignored, so that output the tool can no longer read does not end the write.
void detach_writing_child();

} // namespace DFU
