// CliOutput: what the command line shows: human lines and progress on standard error, JSON on standard output.
#pragma once

#include "sm/upgrade_session.h"

#include <QByteArray>
#include <QMutex>
#include <QString>

#include <cstdio>

// Human lines go to standard error, translated: on a terminal a progress bar per
// transfer, otherwise a plain line at each tenth of it. With JSON, one object per device
// goes to standard output, in English, one line each. Safe to use from the session's
// thread and the main thread at once.
class CliOutput : public UpgradeObserver {
public:
    CliOutput(bool json, bool terminal, std::FILE* human = stderr, std::FILE* machine = stdout);

    // One human line.
    void say(QString const& line);
    // A device of `list`.
    void listed(UpgradeDevice const& device);
    // How the work on a device of upgrade, verify or watch ended.
    void device_done(UpgradeOutcome const& outcome);

    // The JSON objects, one line each without the line feed.
    static QByteArray listed_json(UpgradeDevice const& device);
    static QByteArray outcome_json(UpgradeOutcome const& outcome);
    // What became of the device, in English (`translated` false, as JSON has it) or in
    // the user's language.
    static QString outcome_message(UpgradeOutcome const& outcome, bool translated);

    void entered(QString const& serial, Phase phase, int wait_ms) override;
    void progress(QString const& serial, Phase phase, int percent) override;

private:
    // Ends a progress bar that is still drawn, so that the next line starts on its own.
    void end_bar();
    void write_human(QString const& line);

    QMutex mutex_;
    const bool json_;
    const bool terminal_;
    std::FILE* const human_;
    std::FILE* const machine_;
    bool bar_drawn_ = false;
    // The last tenth told on a plain line; -1 before the first.
    int last_tenth_ = -1;
};
