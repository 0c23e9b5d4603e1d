// list, upgrade, verify and watch over the bench session, with the exit status of each.
#include "cli/cli_commands.h"

#include "cli/cli_text.h"
#include "dfu/device_text.h"
#include "dfu/serial.h"

#include <QFile>

#include <algorithm>

namespace {

// Turns the seconds in `--timeout` into the milliseconds the session takes.
constexpr int ms_per_s = 1000;

// The devices the command works on, chosen by --serial, --all or their count; empty with
// the reason told when there are none to work on.
QList<UpgradeDevice> chosen_devices(CliOptions const& options, QList<UpgradeDevice> const& listed, CliOutput& output)
{
    // A given serial overrides the count and `--all` checks; every listed device whose serial
    // matches is kept.
    if (!options.serial.isEmpty()) {
        QList<UpgradeDevice> chosen;
        for (UpgradeDevice const& device : listed)
            if (DFU::same_serial(device.serial, options.serial))
                chosen << device;
        if (chosen.isEmpty())
            output.say(Cli::tr("No device with serial %1 is connected.").arg(options.serial));
        return chosen;
    }
    // Only reached without `--serial`, so this message asks the user to put a device into its
    // bootloader.
    if (listed.isEmpty()) {
        output.say(Cli::tr("No DFU device is connected. Disconnect the device's power cable, press its \"Settings\" "
                           "button while connecting the power cable again, and connect the USB cable."));
        return {};
    }
    // With two or more devices and neither `--serial` nor `--all`, none is chosen, so a bench with
    // several devices is never written by guess.
    if (listed.size() > 1 && !options.all) {
        QStringList serials;
        for (UpgradeDevice const& device : listed)
            serials << (device.serial.isEmpty() ? Cli::tr("(without serial)") : DFU::shown_device_text(device.serial));
        output.say(Cli::tr("%1 DFU devices are connected (%2): name one with --serial, or use --all. Nothing was "
                           "written.")
                       .arg(listed.size())
                       .arg(serials.join(QStringLiteral(", "))));
        return {};
    }
    // A single device, or `--all`, takes the whole listing in its order.
    return listed;
}

// The devices connected, read and judged; false, with the exit status, when no listing
// could be made or a stop came meanwhile.
bool list_connected(UpgradeSession& session, WorkerControl const& control, CliOutput& output,
                    QList<UpgradeDevice>* devices, int* status)
{
    bool listed = false;
    *devices = session.list(&listed);
    // The stop is checked before the listing flag, so a stop during listing ends as interrupted
    // (130), even if the listing also failed.
    if (control.stopping()) {
        *status = ExitStatus::interrupted;
        return false;
    }
    if (!listed) {
        output.say(Cli::tr("dfu-util could not list the devices (--verbose shows why)."));
        *status = ExitStatus::cannot_work;
        return false;
    }
    return true;
}

int list_devices(UpgradeSession& session, WorkerControl const& control, CliOutput& output)
{
    QList<UpgradeDevice> devices;
    // Only overwritten when the listing fails or is interrupted.
    int status = ExitStatus::verified;
    if (!list_connected(session, control, output, &devices, &status))
        return status;
    // An empty listing is a status of its own (2), although the listing itself worked.
    if (devices.isEmpty()) {
        output.say(Cli::tr("No DFU device is connected."));
        return ExitStatus::no_device;
    }
    for (UpgradeDevice const& device : devices)
        output.listed(device);
    return ExitStatus::verified;
}

int work_devices(CliOptions const& options, UpgradeSession& session, WorkerControl const& control, CliOutput& output)
{
    // For example, `--timeout 60` gives 60000 ms, used both for `--wait` and for the device to
    // come back after a write.
    const int timeout_ms = options.timeout_s * ms_per_s;
    // Waiting happens only with `--wait`; when the timeout ends without a device, a stop that came
    // meanwhile turns it into interrupted instead of no device.
    if (options.wait && !session.wait_for_device(options.serial, timeout_ms)) {
        if (control.stopping())
            return ExitStatus::interrupted;
        output.say(Cli::tr("No device came within %1 s.").arg(options.timeout_s));
        return ExitStatus::no_device;
    }
    QList<UpgradeDevice> devices;
    int status = ExitStatus::verified;
    if (!list_connected(session, control, output, &devices, &status))
        return status;
    const QList<UpgradeDevice> chosen = chosen_devices(options, devices, output);
    if (chosen.isEmpty())
        return ExitStatus::no_device;

    // The statuses grow with severity, so the maximum is the run's result: one device verified (0)
    // and one that differs (5) give 5.
    int highest = ExitStatus::verified;
    for (UpgradeDevice const& device : chosen) {
        // A stop is honoured only between devices, never while one is being worked.
        if (control.stopping())
            return ExitStatus::interrupted;
        // Only upgrade and verify reach this function, so anything other than upgrade is verify.
        const UpgradeOutcome outcome = options.command == CliOptions::Command::upgrade
                                         ? session.upgrade(device, timeout_ms)
                                         : session.verify(device);
        // Nothing was done to it: the run ends as interrupted before a write.
        if (outcome.interrupted && !outcome.written)
            return ExitStatus::interrupted;
        output.device_done(outcome);
        // This device's status joins the run's status only after it has been reported.
        highest = std::max(highest, exit_status_of(outcome.result));
        // Its write was finished; nothing more is started.
        if (outcome.interrupted)
            return highest;
    }
    return highest;
}

int watch_devices(CliOptions const& options, UpgradeSession& session, CliOutput& output, QFile* report)
{
    output.say(Cli::tr("Watching for devices; each one plugged in is upgraded. Stop with Ctrl-C."));
    int highest = ExitStatus::verified;
    // Returns when the session's watch ends; the callback runs once for each device that finishes,
    // so `highest` covers all of them.
    session.watch(options.timeout_s * ms_per_s, [&](UpgradeOutcome const& outcome) {
        output.device_done(outcome);
        if (report) {
            // One JSON line per device, flushed at once, so a script reading the report sees each
            // device as it ends.
            report->write(CliOutput::outcome_json(outcome) + '\n');
            report->flush();
        }
        highest = std::max(highest, exit_status_of(outcome.result));
    });
    return highest;
}

} // namespace

int exit_status_of(UpgradeResult result)
{
    switch (result) {
    case UpgradeResult::upgraded:
    case UpgradeResult::current: return ExitStatus::verified;
    case UpgradeResult::refused:
    case UpgradeResult::unusable: return ExitStatus::refused;
    // Nothing was done to it: it was not there to be worked.
    case UpgradeResult::gone: return ExitStatus::no_device;
    case UpgradeResult::write_failed: return ExitStatus::write_failed;
    case UpgradeResult::differs: return ExitStatus::differs;
    case UpgradeResult::not_back: return ExitStatus::not_back;
    }
    // Reached only for a value outside the listed results.
    return ExitStatus::cannot_work;
}

int run_cli_command(CliOptions const& options, UpgradeSession& session, WorkerControl const& control, CliOutput& output,
                    QFile* report)
{
    // Each command has its own worker; upgrade and verify share one.
    switch (options.command) {
    case CliOptions::Command::list: return list_devices(session, control, output);
    case CliOptions::Command::upgrade:
    case CliOptions::Command::verify: return work_devices(options, session, control, output);
    case CliOptions::Command::watch: return watch_devices(options, session, output, report);
    }
    // Reached only for a command value outside the enum.
    return ExitStatus::usage_error;
}
