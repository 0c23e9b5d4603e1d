// DfuUtilLink: the device link over dfu-util, with its own command table, program folder, runner and cancel state.
#pragma once

#include "device/fw_info.h"
#include "dfu/command.h"
#include "dfu/device_info.h"
#include "dfu/device_link.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <map>

namespace DFU {

// Every device operation is one run of the program its table names, started by this
// link's runner. A simulator link is the same link with the simulator script in its
// table. Nothing here is shared between links: two links (two workers, two tests) never
// see each other's table or cancel state.
//
// The runner is in command.cpp, the scan in scan.cpp, the device operations in
// operations.cpp.
class DfuUtilLink : public DeviceLink {
public:
    // The standard table: dfu-util started from `program_dir` (by its bare name when
    // empty); the files it reads back go to `work_dir`.
    DfuUtilLink(QString program_dir, QString work_dir);
    DfuUtilLink(DfuUtilLink const&) = delete;
    DfuUtilLink& operator=(DfuUtilLink const&) = delete;

    // The table and the program folder, for a set-up that rewrites them before use.
    std::map<CmdID, Command>& commands() { return commands_; }
    QString& program_dir() { return program_dir_; }
    QString const& work_dir() const { return work_dir_; }

    // The runner: one run of the table's row `id` with `extra` appended, waited for in the
    // calling thread; every line of standard output goes to `on_line` as it comes. The run
    // that writes the device (download_FW) lives in a session of its own and survives the
    // tool (see writing_child.h); `guard`, when given, ends it once it has printed nothing
    // for the guard's silence limit, or when its end is requested. Other runs ignore it.
    CommandResult run_command(CmdID id, QStringList const& extra,
                              OutputLineHandler const& on_line = OutputLineHandler(), WriteGuard* guard = nullptr);
    // dfu-util -V answers with the text the carried dfu-util prints.
    bool execution_test();

    ScanResult scan() override;
    CommandResult read_identity(DeviceItem const& item, DeviceInfo* info, bool service_build) override;
    WriteResult download(QString const& image, QString const& serial, ProgressHandler const& on_progress,
                         WriteGuard* guard) override;
    Verification read_back_and_compare(QString const& image, QString const& read_back, QString const& serial,
                                       ProgressHandler const& on_progress) override;
    void cancel_reads() override;

    // Reads `length` bytes of flash into `file`; the run (ended by the tool when cancel_reads() cut it short).
    CommandResult upload_flash(QString const& file, int length, QString const& serial,
                               ProgressHandler const& on_progress);

    // The path of a file the link reads into.
    QString work_file(QString const& name) const;

private:
    std::map<CmdID, Command> commands_;
    QString program_dir_;
    QString work_dir_;
    // Logs the scan's diagnosis when it differs from what the scan before it logged.
    void log_diagnosis(DeviceProblem problem, QStringList const& other_complaints);

    std::atomic<bool> reads_cancelled_{false};
    // What the scans logged last: a problem, another device, or dfu-util's complaints
    // about other vendors' devices are logged when they appear or change, not on every scan.
    DeviceProblem logged_problem_ = DeviceProblem::none;
    QString logged_other_device_;
    QStringList logged_other_complaints_;
};

} // namespace DFU
