// The soak's cycles: the device set up and plugged in, the plan's faults and actions at
// their moments, the device left to settle, everything recorded and judged; the tool
// started again whenever a cycle ended it.
#pragma once

#include "emulator_control.h"
#include "front_end.h"
#include "judge.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStringList>

#include <csignal>
#include <functional>
#include <set>

namespace Chaos {

// Set by a signal handler: the soak stops at the next moment it looks, thrown as Interrupted.
extern volatile std::sig_atomic_t interrupted;
struct Interrupted {};

struct SoakSettings {
    QString work_dir;     // the device's state folder, each run's folders and logs
};

struct CycleOutcome {
    QStringList violations;
    QStringList notes;
    QString summary;
    // The tool's figures after the cycle, when it was running and looking for devices.
    ProcessFigures figures;
    qint64 ms = 0;
};

class Soak {
public:
    Soak(SoakSettings settings, FrontEnd& front, EmulatorControl& emulator);
    ~Soak();

    // Starts the tool and learns the image it carries from its working directory: the
    // flash is compared with what the tool really writes.
    bool prepare(QString* why);
    int image_bytes() const { return image_.size(); }
    CycleOutcome run_cycle(Plan const& plan);
    // Ends a tool still running in order, as a user closing it would; what went wrong.
    QStringList finish();

private:
    struct Step {
        // swap_after_write: another device plugged in the place of the written one, which
        // stays away; other_goes: that device unplugged; written_back: the written device
        // plugged again (in the other's place, if it is still there).
        enum What { action, release_hold, second_device, swap, swap_after_write, other_goes, written_back };
        What what = action;
        Moment moment = Moment::plugged;
        int detail = 0;
        // From the plugging of the device, at the earliest.
        int delay_ms = 0;
        // From when the moment came.
        int after_ms = 0;
        ActionKind kind = ActionKind::click;
        QString text() const;
    };

    qint64 now() const { return clock_.elapsed(); }
    void pump(int wait_ms);
    // The tool's lines printed since the last look, stamped `t`, into the record and its log.
    void read_tool(qint64 t);
    bool wait_for(std::function<bool()> const& done, int timeout_ms);
    void note_device_line(EmulatorEvent const& e);
    void device_changed_by_hand();
    void tool_ended();

    bool ensure_tool(QString* why);
    QStringList device_options(DeviceKind kind, QString const& serial) const;
    QStringList fault_options(Plan const& plan) const;
    QList<Step> steps_of(Plan const& plan) const;
    bool reached(Moment moment, int detail) const;
    bool wait_for_moment(Step const& step);
    void carry_out(Step const& step, CycleOutcome& outcome);
    void change_devices_after_write(Step const& step, CycleOutcome& outcome);
    // Waits for the device with `serial` to be attached (empty: for none to be).
    bool wait_for_attached(QString const& serial);
    bool reattach_pending() const;
    bool settled() const;
    void wait_until_settled(CycleOutcome& outcome);
    SettlePoint settle_point() const;
    void request_end(ActionKind how, CycleOutcome& outcome);
    void tidy(CycleOutcome& outcome);
    // A tool still waiting for a device it wrote, which is not coming back: the command
    // line is given its time to say so, the window (which waits until it ends) is closed.
    void end_wait_for_written_device(CycleOutcome& outcome);
    void sample_figures(CycleOutcome& outcome);
    QString summary() const;

    SoakSettings settings_;
    FrontEnd& front_;
    EmulatorControl& emulator_;
    QElapsedTimer clock_;
    CycleRecord record_;
    bool learn_image(QString* why);

    QByteArray image_;
    QStringList image_notes_;
    QString image_path_;
    QString carried_code_;
    QString other_code_;
    QString unknown_code_;

    // The tool's run.
    bool alive_ = false;
    int run_number_ = 0;
    QString run_dir_;
    QFile tool_log_;
    ShownState shown_;
    bool started_ = false;
    qint64 end_requested_ms_ = -1;
    qint64 second_request_ms_ = -1;
    bool killed_ = false;
    // When the user pressed Q or Escape in this run of the tool, or -1.
    qint64 stop_requested_ms_ = -1;
    ProcessFigures run_first_figures_;

    // The device.
    const Plan* plan_ = nullptr;
    qint64 plug_ms_ = 0;
    qint64 last_activity_ms_ = 0;
    qint64 last_gone_ms_ = -1;
    bool attached_ = false;
    bool second_attached_ = false;
    bool unplugged_by_hand_ = false;
    // Another device took the written one's place in this cycle; the written device's
    // flash as it left, to come back with.
    bool swapped_after_write_ = false;
    QString written_flash_path_;
    QString attached_serial_;
    std::set<QString> reads_seen_;
};

} // namespace Chaos
