// Running one cycle against the tool and the emulated device, and recording it.
#include "soak.h"

#include "device/fw_info.h"
#include "device/product.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <algorithm>

namespace Chaos {

volatile std::sig_atomic_t interrupted = 0;

namespace {

// How often the soak looks at the tool's output and the device's log.
constexpr int poll_ms = 20;
// Nothing happened to the device for this long: it has settled. Longer than the
// agreement window, so that the tool's view 3 s later has been read by then.
constexpr qint64 settle_quiet_ms = 4000;
constexpr int settle_timeout_ms = 240000;
// Upper bounds that only stop a hung run.
constexpr int tool_start_timeout_ms = 60000;
constexpr int device_change_timeout_ms = 15000;
constexpr int moment_timeout_ms = 120000;
// A device that left or vanished is back this much after its re-attach delay at the latest.
constexpr qint64 reattach_slack_ms = 10000;
// An ending tool that still runs this long after the device settled is asked again,
// and killed as long after that.
constexpr qint64 end_grace_ms = 10000;
constexpr int figure_samples = 3;
constexpr int figure_interval_ms = 200;
// A generous bound for the window to take a key it was given.
constexpr int key_taken_timeout_ms = 10000;
// A generous bound, beyond its own wait, for the command line to say that the device it
// wrote did not come back.
constexpr int written_word_slack_ms = 30000;
// How much earlier a second device from the start is plugged in than ours.
constexpr qint64 second_device_lead_ms = 200;
// Where the device keeps its identity, and where its flash (and firmware info block) begins.
constexpr std::uint32_t otp_address = 0x1FFF7800;
constexpr std::uint32_t flash_address = 0x08000000;
// What an older firmware on the device calls itself.
const char older_revision[] = "0.0.1-old";
const char other_revision[] = "1.0.0";
// The last of the carried files the tool unpacks into its working directory.
const char last_unpacked_file[] = "libusb-1.0.so.0";

bool has_workdir(QString const& tmp)
{
    return !QDir(tmp).entryList({QStringLiteral("upgrade_*")}, QDir::Dirs | QDir::Files | QDir::Hidden).isEmpty();
}

} // namespace

QString Soak::Step::text() const
{
    switch (what) {
    case action: return action_text(kind) + QLatin1Char('@') + moment_text(moment, detail);
    case release_hold: return QStringLiteral("release-hold@plugged+%1ms").arg(delay_ms);
    case second_device: return QStringLiteral("second-device@") + moment_text(moment, detail);
    case swap: return QStringLiteral("swap@") + moment_text(moment, detail);
    case swap_after_write: return QStringLiteral("swap-after-write@%1+%2ms").arg(moment_text(moment, detail)).arg(after_ms);
    case other_goes: return QStringLiteral("other-goes@") + moment_text(moment, detail);
    case written_back: return QStringLiteral("written-back@") + moment_text(moment, detail);
    }
    return QString();
}

Soak::Soak(SoakSettings settings, FrontEnd& front, EmulatorControl& emulator)
    : settings_(std::move(settings)), front_(front), emulator_(emulator)
{
    clock_.start();
}

bool Soak::prepare(QString* why)
{
    return ensure_tool(why);
}

bool Soak::learn_image(QString* why)
{
    const QDir tmp(run_dir_ + QStringLiteral("/tmp"));
    // The carried files are unpacked one after the other, the library last: once it is
    // there, the image is whole.
    auto unpacked = [&tmp] {
        const QStringList dirs = tmp.entryList({QStringLiteral("upgrade_*")}, QDir::Dirs);
        return !dirs.isEmpty() && QFile::exists(tmp.filePath(dirs.first() + QStringLiteral("/") + QLatin1String(last_unpacked_file)));
    };
    wait_for(unpacked, tool_start_timeout_ms);
    const QStringList workdirs = tmp.entryList({QStringLiteral("upgrade_*")}, QDir::Dirs);
    QFile extracted(workdirs.isEmpty() ? QString() : tmp.filePath(workdirs.first() + QStringLiteral("/firmware.bin")));
    if (!extracted.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("the tool's extracted firmware.bin cannot be read in ") + tmp.path();
        return false;
    }
    const QByteArray image = extracted.readAll();
    // Every run of the tool is asked: a tool built anew meanwhile carries another image
    // (its build date and source revision are in it), and flash is held against that one.
    if (!image_.isEmpty() && image != image_)
        image_notes_ << QStringLiteral("this run of the tool carries another image than the last one; flash is "
                                       "compared with the new one");
    image_ = image;
    image_path_ = settings_.work_dir + QStringLiteral("/carried-firmware.bin");
    QFile copy(image_path_);
    if (image_.isEmpty() || !copy.open(QIODevice::WriteOnly) || copy.write(image_) != image_.size()) {
        *why = QStringLiteral("the tool's firmware.bin is empty or cannot be copied");
        return false;
    }
    const Device::FW_Info carried = Device::make_FW_Info(image_);
    carried_code_ = QString::number(carried.product.raw_type);
    for (Device::ProductEntry const& p : Device::products)
        if (Device::is_known(p.type) && int(p.type) != carried.product.raw_type && other_code_.isEmpty())
            other_code_ = QString::number(int(p.type));
    for (int code = 1; code < 254 && unknown_code_.isEmpty(); ++code)
        if (Device::products.find((unsigned char)code) == Device::products.end())
            unknown_code_ = QString::number(code);
    return true;
}

Soak::~Soak()
{
    front_.kill();
}

void Soak::pump(int wait_ms)
{
    if (interrupted)
        throw Interrupted{};
    if (alive_)
        front_.wait_for_output(wait_ms);
    else
        QThread::msleep(ulong(wait_ms));
    // The device's log first: what the tool says about a change comes after the change.
    const qint64 t = now();
    for (QString const& line : emulator_.new_log_lines()) {
        EmulatorEvent e = parse_emulator_line(line);
        e.ms = t;
        record_.emulator << e;
        note_device_line(e);
    }
    if (!alive_)
        return;
    const bool ended = !front_.running();
    read_tool(t);
    if (ended)
        tool_ended();
}

void Soak::read_tool(qint64 t)
{
    QStringList lines;
    for (ToolEvent e : front_.read_events(&lines)) {
        e.ms = t;
        record_.tool << e;
        if (e.kind == ToolEvent::started)
            started_ = true;
        else if (e.kind == ToolEvent::view)
            shown_.view = e.state;
        else if (e.kind == ToolEvent::button)
            shown_.button_enabled = e.on;
        else if (e.kind == ToolEvent::stop_seen)
            shown_.stopped = true;
        else if (e.kind == ToolEvent::done_claim)
            // Held against the flash as it is when the claim is seen: nothing writes it
            // between the tool's read-back and its verdict.
            record_.claims << DoneClaim{t, emulator_.flash().left(image_.size()) == image_, e.serial};
    }
    for (QString const& line : lines)
        tool_log_.write(QStringLiteral("%1 %2\n").arg(t, 8).arg(line).toUtf8());
    tool_log_.flush();
}

bool Soak::wait_for(std::function<bool()> const& done, int timeout_ms)
{
    const qint64 deadline = now() + timeout_ms;
    while (!done()) {
        if (now() > deadline)
            return false;
        pump(poll_ms);
    }
    return true;
}

void Soak::note_device_line(EmulatorEvent const& e)
{
    if (e.changes_the_device()) {
        // A changed device is looked at afresh: its first reads are part of what happens to it.
        reads_seen_.clear();
        last_activity_ms_ = e.ms;
        if (e.kind == EmulatorEvent::attach) {
            attached_ = true;
            attached_serial_ = e.serial;
            last_gone_ms_ = -1;
        } else if (e.kind == EmulatorEvent::detach) {
            attached_ = false;
        } else if (e.kind == EmulatorEvent::leave || e.kind == EmulatorEvent::vanish_download
                   || e.kind == EmulatorEvent::vanish_leave) {
            last_gone_ms_ = e.ms;
        }
    } else if (e.kind == EmulatorEvent::read) {
        // The same read again (a retry, a poll) changes nothing.
        const QString key = QStringLiteral("%1:%2").arg(e.address).arg(e.length);
        if (reads_seen_.insert(key).second)
            last_activity_ms_ = e.ms;
    }
}

void Soak::device_changed_by_hand()
{
    reads_seen_.clear();
    last_activity_ms_ = now();
}

void Soak::tool_ended()
{
    // What it printed last, then how it ended.
    read_tool(now());
    tool_log_.close();
    ToolEnd end;
    end.ms = now();
    // Q or Escape during a download ends the program once the download is done.
    end.requested = end_requested_ms_ >= 0 || stop_requested_ms_ >= 0;
    // From the first of them on, the tool looks for no devices: a failed write it told
    // stands for it from then on, whatever becomes of the device.
    end.requested_ms = end_requested_ms_;
    if (stop_requested_ms_ >= 0 && (end.requested_ms < 0 || stop_requested_ms_ < end.requested_ms))
        end.requested_ms = stop_requested_ms_;
    front_.end_status(&end.by_signal, &end.code);
    end.workdir_left = has_workdir(run_dir_ + QStringLiteral("/tmp"));
    end.had_to_be_killed = killed_;
    end.ends_by_itself = front_.ends_by_itself();
    end.status_judged_by_front = front_.judges_its_status();
    if (end.status_judged_by_front && !end.by_signal)
        end.status_verdict = front_.status_verdict(end.requested, end.code);
    record_.ends << end;
    alive_ = false;
}

bool Soak::ensure_tool(QString* why)
{
    if (alive_)
        return true;
    ++run_number_;
    run_dir_ = settings_.work_dir + QStringLiteral("/tool-run-%1").arg(run_number_);
    const QString tmp = run_dir_ + QStringLiteral("/tmp"), runtime = run_dir_ + QStringLiteral("/runtime"),
                  home = run_dir_ + QStringLiteral("/home");
    for (QString const& dir : {tmp, runtime, home})
        QDir().mkpath(dir);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = emulator_.bus_environment(QProcessEnvironment::systemEnvironment());
    env.insert(QStringLiteral("TMPDIR"), tmp);
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    // No session bus to autolaunch (see e2e_lib.sh): a bus daemon would outlive the tool.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + runtime + QStringLiteral("/no-session-bus"));
    tool_log_.setFileName(run_dir_ + QStringLiteral("/tool.log"));
    tool_log_.open(QIODevice::WriteOnly);
    shown_ = ShownState();
    started_ = false;
    end_requested_ms_ = -1;
    second_request_ms_ = -1;
    killed_ = false;
    stop_requested_ms_ = -1;
    run_first_figures_ = ProcessFigures();
    if (!front_.start(env, why))
        return false;
    alive_ = true;
    record_.tool_started_ms = now();
    if (!wait_for([this] { return !alive_ || started_; }, tool_start_timeout_ms) || !alive_) {
        *why = QStringLiteral("the tool did not start polling (log: %1)").arg(tool_log_.fileName());
        return false;
    }
    return front_.ready(why) && learn_image(why);
}

QStringList Soak::device_options(DeviceKind kind, QString const& serial) const
{
    QStringList o{QStringLiteral("--serial"), serial};
    switch (kind) {
    case DeviceKind::ours_older:
        return o << "--otp-product" << carried_code_ << "--flash-product" << carried_code_ << "--flash-revision"
                 << older_revision;
    case DeviceKind::ours_current:
        return o << "--otp-product" << carried_code_ << "--flash-file" << image_path_;
    case DeviceKind::erased_flash:
        return o << "--otp-product" << carried_code_ << "--flash-erased";
    case DeviceKind::other_product:
        return o << "--otp-product" << other_code_ << "--flash-product" << other_code_ << "--flash-revision"
                 << other_revision;
    case DeviceKind::blank_identity:
        return o << "--otp-blank" << "--flash-product" << carried_code_ << "--flash-revision" << older_revision;
    case DeviceKind::unknown_product:
        return o << "--otp-product" << unknown_code_ << "--flash-product" << unknown_code_ << "--flash-revision"
                 << other_revision;
    }
    return o;
}

QStringList Soak::fault_options(Plan const& plan) const
{
    QStringList o{QStringLiteral("--fault"), QStringLiteral("none")};
    if (!plan.has(FaultKind::slow))
        o << QStringLiteral("--fault") << QStringLiteral("slow-ms=%1").arg(plan.pace_ms);
    for (Fault const& f : plan.faults) {
        if (f.kind == FaultKind::swap)
            continue;
        // The written device stays away: the soak brings it back by hand, if at all.
        if (f.kind == FaultKind::swap_after_write) {
            o << QStringLiteral("--fault") << Fault{FaultKind::never_back, -1}.text();
            continue;
        }
        // The emulator's names; a hold is let go by the soak, not by the device.
        o << QStringLiteral("--fault") << (f.kind == FaultKind::held ? QStringLiteral("held") : f.text());
    }
    return o;
}

QList<Soak::Step> Soak::steps_of(Plan const& plan) const
{
    QList<Step> steps;
    if (plan.has(FaultKind::held) && plan.value_of(FaultKind::held) >= 0) {
        Step s;
        s.what = Step::release_hold;
        s.delay_ms = plan.value_of(FaultKind::held);
        steps << s;
    }
    if (plan.has(FaultKind::swap)) {
        Step s;
        s.what = Step::swap;
        s.moment = Moment::judged;
        steps << s;
    }
    if (plan.has(FaultKind::swap_after_write)) {
        // Once the written device has gone, another comes in its place as long after as a
        // user takes to reconnect one; what follows comes once the window has shown that.
        Step s;
        s.what = Step::swap_after_write;
        s.moment = Moment::away;
        s.after_ms = plan.reattach_ms;
        steps << s;
        s = Step();
        s.moment = Moment::settled;
        if (plan.after_write == AfterWrite::other_goes || plan.after_write == AfterWrite::other_goes_then_written) {
            s.what = Step::other_goes;
            steps << s;
        }
        if (plan.after_write == AfterWrite::written_back || plan.after_write == AfterWrite::other_goes_then_written) {
            s.what = Step::written_back;
            steps << s;
        }
    }
    if (plan.second == SecondDevice::while_downloading || plan.second == SecondDevice::while_verifying) {
        Step s;
        s.what = Step::second_device;
        s.moment = plan.second == SecondDevice::while_downloading ? Moment::downloading : Moment::verifying;
        steps << s;
    }
    for (Action const& a : plan.actions) {
        Step s;
        s.moment = a.moment;
        s.detail = a.detail;
        s.kind = a.kind;
        steps << s;
    }
    // Device changes come before the user's actions at the same moment: the swap
    // happens between the offer and the click.
    std::stable_sort(steps.begin(), steps.end(), [](Step const& a, Step const& b) {
        if (a.moment != b.moment)
            return int(a.moment) < int(b.moment);
        if (a.detail != b.detail)
            return a.detail < b.detail;
        return a.what != Step::action && b.what == Step::action;
    });
    return steps;
}

bool Soak::reached(Moment moment, int detail) const
{
    switch (moment) {
    case Moment::plugged:
        return true;
    case Moment::judged:
        if (!front_.keeps_a_view()) {
            // The command line says its word only when it is done: the device tells when it
            // was judged (its identity, then its firmware's info block, read).
            bool identity = false;
            for (EmulatorEvent const& e : record_.emulator) {
                if (e.ms < plug_ms_ || e.kind != EmulatorEvent::read)
                    continue;
                identity = identity || e.address == otp_address;
                if (identity && e.address == flash_address)
                    return true;
            }
            return false;
        }
        return std::any_of(record_.tool.begin(), record_.tool.end(), [this](ToolEvent const& e) {
            return e.kind == ToolEvent::view && e.ms >= plug_ms_ && e.state != View::none;
        });
    case Moment::downloading: {
        int writes = 0;
        bool begun = false;
        for (EmulatorEvent const& e : record_.emulator) {
            if (e.ms < plug_ms_)
                continue;
            begun = begun || e.kind == EmulatorEvent::erase || e.kind == EmulatorEvent::write;
            writes += e.kind == EmulatorEvent::write;
        }
        return begun && writes >= detail;
    }
    case Moment::away:
        return std::any_of(record_.emulator.begin(), record_.emulator.end(), [this](EmulatorEvent const& e) {
            return e.ms >= plug_ms_
                   && (e.kind == EmulatorEvent::leave || e.kind == EmulatorEvent::vanish_download
                       || e.kind == EmulatorEvent::vanish_leave);
        });
    case Moment::verifying:
        // The first block is also read to learn the revision; the second only by a read-back.
        return std::any_of(record_.emulator.begin(), record_.emulator.end(), [this](EmulatorEvent const& e) {
            return e.ms >= plug_ms_ && e.kind == EmulatorEvent::read && e.address == 0x08000800;
        });
    case Moment::settled:
        return settled();
    }
    return false;
}

bool Soak::wait_for_moment(Step const& step)
{
    const qint64 deadline = now() + moment_timeout_ms;
    while (!reached(step.moment, step.detail)) {
        // A moment the tool brings about does not come without the tool; none comes
        // once the device has settled without it.
        if ((step.moment == Moment::judged && !alive_) || settled() || now() > deadline)
            return false;
        pump(poll_ms);
    }
    const qint64 at = std::max(plug_ms_ + step.delay_ms, now() + step.after_ms);
    while (now() < at)
        pump(poll_ms);
    return true;
}

void Soak::request_end(ActionKind how, CycleOutcome& outcome)
{
    QString why;
    if (!front_.perform(how, &why)) {
        outcome.notes << QStringLiteral("%1 could not be made: %2").arg(action_text(how), why);
        return;
    }
    if (end_requested_ms_ < 0)
        end_requested_ms_ = now();
}

void Soak::carry_out(Step const& step, CycleOutcome& outcome)
{
    QString why;
    switch (step.what) {
    case Step::release_hold: {
        Emulator::Faults faults = emulator_.state().faults();
        faults.held = false;
        emulator_.state().set_faults(faults);
        device_changed_by_hand();
        return;
    }
    case Step::second_device:
        if (emulator_.setup({QStringLiteral("--second-device"), QStringLiteral("yes")}, &why)) {
            second_attached_ = true;
            device_changed_by_hand();
        } else {
            outcome.notes << QStringLiteral("the second device was not plugged: ") + why;
        }
        return;
    case Step::swap: {
        if (!emulator_.swap_in(device_options(plan_->swap_device, plan_->swap_serial), &why)) {
            outcome.notes << QStringLiteral("no swap: ") + why;
            return;
        }
        const QString serial = plan_->swap_serial;
        if (!wait_for([&] { return attached_ && attached_serial_ == serial; }, device_change_timeout_ms))
            outcome.notes << QStringLiteral("the swapped-in device did not attach");
        device_changed_by_hand();
        return;
    }
    case Step::swap_after_write:
    case Step::other_goes:
    case Step::written_back:
        change_devices_after_write(step, outcome);
        return;
    case Step::action:
        break;
    }
    if (!alive_) {
        outcome.notes << QStringLiteral("%1 not made: the tool is not running").arg(step.text());
        return;
    }
    if (!front_.supports(step.kind)) {
        outcome.notes << QStringLiteral("%1 not made: the %2 front end has no such action").arg(step.text(), front_.name());
        return;
    }
    // Whatever the tool printed before the action is stamped before it.
    pump(0);
    if (front_.ends_the_tool(step.kind)) {
        request_end(step.kind, outcome);
    } else if (!front_.perform(step.kind, &why)) {
        outcome.notes << QStringLiteral("%1 could not be made: %2").arg(step.text(), why);
    } else if (step.kind == ActionKind::key_a) {
        record_.a_presses << now();
    } else if (step.kind == ActionKind::key_q || step.kind == ActionKind::key_escape) {
        if (stop_requested_ms_ < 0)
            stop_requested_ms_ = now();
        // The tool takes the stop at once, download or not ("Trying to stop sm_A").
        if (!wait_for([this] { return shown_.stopped || !alive_; }, key_taken_timeout_ms))
            outcome.violations << QStringLiteral("%1 was not taken: the tool did not stop looking for devices")
                                      .arg(step.text());
    }
    // The window has its 3 s to show what an action changed, as after a device change.
    last_activity_ms_ = std::max(last_activity_ms_, now());
}

bool Soak::wait_for_attached(QString const& serial)
{
    return wait_for([&] { return serial.isEmpty() ? !attached_ : attached_ && attached_serial_ == serial; },
                    device_change_timeout_ms);
}

void Soak::change_devices_after_write(Step const& step, CycleOutcome& outcome)
{
    QString why;
    if (step.what != Step::swap_after_write) {
        if (!swapped_after_write_) {
            outcome.notes << QStringLiteral("%1 not made: no device took the written one's place").arg(step.text());
            return;
        }
        // What the tool showed with the other device in the written one's place is judged
        // before that changes.
        record_.settles << settle_point();
    }
    switch (step.what) {
    case Step::swap_after_write: {
        // The device that left is in the state folder still: its flash, as written, is
        // what it comes back with.
        QFile flash(settings_.work_dir + QStringLiteral("/written-flash.bin"));
        const QByteArray written = emulator_.flash();
        if (!flash.open(QIODevice::WriteOnly) || flash.write(written) != written.size()) {
            outcome.notes << QStringLiteral("no swap after the write: the written flash cannot be kept");
            return;
        }
        written_flash_path_ = flash.fileName();
        // Staged before it is plugged: the bus must not plug the written device again.
        if (!emulator_.swap_in(device_options(plan_->swap_device, plan_->swap_serial), &why)
            || !emulator_.setup({QStringLiteral("--attached"), QStringLiteral("yes")}, &why)) {
            outcome.notes << QStringLiteral("no swap after the write: ") + why;
            return;
        }
        swapped_after_write_ = true;
        if (!wait_for_attached(plan_->swap_serial))
            outcome.notes << QStringLiteral("the device plugged in the written one's place did not attach");
        break;
    }
    case Step::other_goes:
        emulator_.setup({QStringLiteral("--attached"), QStringLiteral("no")}, &why);
        if (!wait_for_attached(QString()))
            outcome.notes << QStringLiteral("the device in the written one's place did not go");
        break;
    case Step::written_back: {
        const QStringList written{QStringLiteral("--serial"), plan_->serial, QStringLiteral("--otp-product"),
                                  carried_code_, QStringLiteral("--flash-file"), written_flash_path_};
        if (!emulator_.swap_in(written, &why)
            || (!attached_ && !emulator_.setup({QStringLiteral("--attached"), QStringLiteral("yes")}, &why))) {
            outcome.notes << QStringLiteral("the written device was not plugged again: ") + why;
            return;
        }
        if (!wait_for_attached(plan_->serial))
            outcome.notes << QStringLiteral("the written device did not attach again");
        break;
    }
    default:
        return;
    }
    device_changed_by_hand();
}

bool Soak::reattach_pending() const
{
    if (last_gone_ms_ < 0 || attached_ || unplugged_by_hand_ || !plan_ || plan_->has(FaultKind::never_back)
        || plan_->has(FaultKind::swap_after_write))
        return false;
    return now() - last_gone_ms_ < plan_->reattach_ms + reattach_slack_ms;
}

bool Soak::settled() const
{
    return now() - last_activity_ms_ >= settle_quiet_ms && !reattach_pending() && !(alive_ && end_requested_ms_ >= 0);
}

void Soak::wait_until_settled(CycleOutcome& outcome)
{
    const qint64 deadline = now() + settle_timeout_ms;
    while (!settled()) {
        if (now() > deadline) {
            outcome.violations << QStringLiteral("the device never settled: it was still being worked on %1 s later")
                                      .arg(settle_timeout_ms / 1000);
            return;
        }
        pump(poll_ms);
        // The device is done while a tool that was asked to end still runs: ask once
        // more, as a user would, then give up on it.
        const bool device_done = now() - last_activity_ms_ >= settle_quiet_ms && !reattach_pending();
        if (!(alive_ && end_requested_ms_ >= 0 && device_done))
            continue;
        const qint64 asked = second_request_ms_ >= 0 ? second_request_ms_ : end_requested_ms_;
        if (now() - std::max(asked, last_activity_ms_) < end_grace_ms)
            continue;
        if (second_request_ms_ < 0) {
            QString why;
            front_.perform(ActionKind::sigterm, &why);
            second_request_ms_ = now();
            outcome.notes << QStringLiteral("the tool was still running %1 s after it was asked to end: asked again")
                                 .arg(end_grace_ms / 1000);
        } else {
            killed_ = true;
            front_.kill();
        }
    }
}

SettlePoint Soak::settle_point() const
{
    SettlePoint p;
    p.ms = last_activity_ms_;
    // A tool asked to end may stay to tell a write that failed meanwhile; it looks for no
    // devices any more, like a stopped one, and must offer nothing.
    if (stop_requested_ms_ >= 0 || shown_.stopped || end_requested_ms_ >= 0) {
        p.expected = View::stopped;
        p.plugged = end_requested_ms_ >= 0 && stop_requested_ms_ < 0 ? QStringLiteral("the tool was asked to end")
                                                                     : QStringLiteral("the tool was stopped");
        return p;
    }
    // The written device away, and nothing said about it yet: the tool waits for it and
    // does nothing to another device plugged in its place.
    const QString awaited = awaited_written_device(record_, p.ms + agreement_window_ms);
    if (!awaited.isEmpty() && !(attached_ && attached_serial_ == awaited)) {
        p.expected = View::awaiting;
        if (attached_) {
            p.serial = attached_serial_;
            p.plugged = QStringLiteral("the written device %1 away, %2 %3 in its place")
                            .arg(awaited, device_text(record_.devices.value(attached_serial_)), attached_serial_);
        } else {
            p.plugged = QStringLiteral("the written device %1 away, nothing plugged").arg(awaited);
        }
        return p;
    }
    const Emulator::Faults faults = emulator_.state().faults();
    if (attached_)
        p.serial = attached_serial_;
    p.was_unusable = plan_ && (plan_->has(FaultKind::held) || plan_->has(FaultKind::otp_read_error));
    if (!attached_) {
        p.plugged = QStringLiteral("nothing plugged");
    } else if (second_attached_ && front_.keeps_a_view()) {
        p.plugged = QStringLiteral("two DFU devices plugged");
    } else if (faults.held) {
        p.plugged = QStringLiteral("a device held by another program");
    } else if (faults.otp_read_error) {
        p.plugged = QStringLiteral("a device whose OTP area cannot be read");
    } else {
        const DeviceKind kind = record_.devices.value(attached_serial_);
        QByteArray presented = emulator_.flash().left(image_.size());
        if (faults.corrupt_read_at >= 0 && faults.corrupt_read_at < presented.size())
            presented[faults.corrupt_read_at] = char(~presented[faults.corrupt_read_at]);
        const bool equal = presented == image_;
        p.expected = expected_for(kind, equal);
        p.plugged = QStringLiteral("%1 %2, flash reads %3 the image")
                        .arg(device_text(kind), attached_serial_,
                             equal ? QStringLiteral("equal to") : QStringLiteral("unlike"));
    }
    return p;
}

void Soak::tidy(CycleOutcome& outcome)
{
    QString why;
    Emulator::Faults faults = emulator_.state().faults();
    if (faults.held) {
        faults.held = false;
        emulator_.state().set_faults(faults);
    }
    QStringList options{QStringLiteral("--attached"), QStringLiteral("no")};
    if (second_attached_)
        options << QStringLiteral("--second-device") << QStringLiteral("no");
    emulator_.setup(options, &why);
    unplugged_by_hand_ = true;
    second_attached_ = false;
    device_changed_by_hand();
    if (!wait_for([this] { return !attached_; }, device_change_timeout_ms))
        outcome.notes << QStringLiteral("the device did not go when unplugged");
    wait_until_settled(outcome);
    record_.settles << settle_point();
    end_wait_for_written_device(outcome);
    sample_figures(outcome);
    if (alive_ && plan_ && !front_.keeps_running_after(*plan_)) {
        request_end(ActionKind::sigterm, outcome);
        wait_until_settled(outcome);
    }
    // A stopped tool looks for no devices any more: the user closes it.
    if (alive_ && (stop_requested_ms_ >= 0 || shown_.stopped)) {
        request_end(ActionKind::close_window, outcome);
        wait_until_settled(outcome);
    }
}

void Soak::end_wait_for_written_device(CycleOutcome& outcome)
{
    if (!alive_ || end_requested_ms_ >= 0 || stop_requested_ms_ >= 0 || shown_.stopped
        || awaited_written_device(record_, now()).isEmpty())
        return;
    const int wait_ms = front_.written_device_wait_ms();
    if (wait_ms < 0) {
        // The window waits until it ends: the user closes it, and it must say what it left.
        request_end(ActionKind::close_window, outcome);
        wait_until_settled(outcome);
        return;
    }
    const QString written = awaited_written_device(record_, now());
    if (!wait_for([this] { return !alive_ || awaited_written_device(record_, now()).isEmpty(); },
                  wait_ms + written_word_slack_ms)) {
        outcome.violations << QStringLiteral("the command line waits for the written device %1 beyond its %2 s "
                                             "without saying that it was not verified")
                                  .arg(written)
                                  .arg(wait_ms / 1000);
        return;
    }
    // A run that ends once its work is done ends now, and is judged in this cycle.
    if (front_.ends_by_itself())
        wait_for([this] { return !alive_; }, int(end_grace_ms));
}

void Soak::sample_figures(CycleOutcome& outcome)
{
    // Descriptors, threads and memory of the tool while it waits for the next device.
    if (!alive_ || stop_requested_ms_ >= 0)
        return;
    outcome.figures = least_figures_of(front_.pid(), figure_samples, figure_interval_ms);
    if (outcome.figures.fds < 0)
        return;
    if (run_first_figures_.fds < 0)
        run_first_figures_ = outcome.figures;
    else
        outcome.violations << resource_violations(run_first_figures_, outcome.figures);
}

QString Soak::summary() const
{
    QStringList parts;
    const QList<DownloadRun> runs = download_runs(record_.emulator, image_.size());
    QStringList run_texts;
    for (DownloadRun const& run : runs)
        run_texts << run_end_text(run.end);
    parts << (run_texts.isEmpty() ? QStringLiteral("no write") : QStringLiteral("writes: ") + run_texts.join(QStringLiteral(", ")));
    if (!record_.claims.isEmpty())
        parts << QStringLiteral("done claimed %1x").arg(record_.claims.size());
    for (SettlePoint const& s : record_.settles)
        parts << QStringLiteral("settled: %1").arg(view_text(s.expected));
    for (ToolEnd const& e : record_.ends)
        parts << QStringLiteral("tool ended (%1 %2)")
                     .arg(e.by_signal ? QStringLiteral("signal") : QStringLiteral("status"))
                     .arg(e.code);
    return parts.join(QStringLiteral("; "));
}

CycleOutcome Soak::run_cycle(Plan const& plan)
{
    CycleOutcome outcome;
    // A button turned over by hand in the last cycle stands into this one until the flow
    // sets it again: a window left in the same state has no reason to touch it.
    const bool turned_by_hand_before = alive_ && turned_by_hand(record_, now());
    record_ = CycleRecord();
    record_.plan = plan;
    record_.start_ms = now();
    record_.image_bytes = image_.size();
    record_.devices.insert(plan.serial, plan.device);
    if (plan.has(FaultKind::swap) || plan.has(FaultKind::swap_after_write))
        record_.devices.insert(plan.swap_serial, plan.swap_device);
    plan_ = &plan;
    unplugged_by_hand_ = false;
    swapped_after_write_ = false;
    record_.window_views = front_.keeps_a_view();
    // A tool that cannot take this cycle's plan ends first, as a user ends it.
    if (alive_ && front_.must_restart_for(plan)) {
        record_.tool_started_ms = record_.start_ms;
        request_end(ActionKind::sigterm, outcome);
        wait_for([this] { return !alive_; }, int(end_grace_ms));
        if (alive_) {
            killed_ = true;
            front_.kill();
            pump(0);
        }
    }
    front_.begin_cycle(plan);
    // What the tool showed when the cycle began.
    if (alive_ && front_.keeps_a_view()) {
        record_.tool_started_ms = record_.start_ms;
        ToolEvent view{ToolEvent::view, shown_.view, false, record_.start_ms, QString(), {}};
        ToolEvent button{ToolEvent::button, View::none, shown_.button_enabled, record_.start_ms, QString(), {}};
        record_.tool << view << button;
        if (turned_by_hand_before)
            record_.a_presses << record_.start_ms;
    }
    QString why;
    if (!ensure_tool(&why)) {
        outcome.violations << QStringLiteral("the tool could not be started: ") + why;
        front_.kill();
        if (alive_)
            pump(0);
        outcome.violations << judge(record_);
        return outcome;
    }

    outcome.notes << image_notes_;
    image_notes_.clear();
    record_.image_bytes = image_.size();

    // The device, set up while unplugged, then plugged in.
    QStringList setup = device_options(plan.device, plan.serial) + fault_options(plan);
    setup << QStringLiteral("--reattach-after-ms") << QString::number(plan.reattach_ms) << QStringLiteral("--second-device")
          << QLatin1String(plan.second == SecondDevice::from_start ? "yes" : "no");
    if (!emulator_.setup(setup, &why)) {
        outcome.violations << QStringLiteral("the emulated device cannot be set up: ") + why;
        return outcome;
    }
    second_attached_ = plan.second == SecondDevice::from_start;
    if (second_attached_) {
        // The other device is there first; the bus looks every 10 ms. Should it still
        // come second, the user plugged them one after the other: judged all the same.
        const qint64 until = now() + second_device_lead_ms;
        while (now() < until)
            pump(poll_ms);
    }
    emulator_.setup({QStringLiteral("--attached"), QStringLiteral("yes")}, &why);
    plug_ms_ = now();
    device_changed_by_hand();
    if (!wait_for([this] { return attached_; }, device_change_timeout_ms))
        outcome.notes << QStringLiteral("the device did not attach");

    for (Step const& step : steps_of(plan)) {
        if (!wait_for_moment(step)) {
            outcome.notes << QStringLiteral("%1 skipped: the moment did not come").arg(step.text());
            continue;
        }
        carry_out(step, outcome);
    }
    wait_until_settled(outcome);
    record_.settles << settle_point();
    tidy(outcome);

    outcome.violations = judge(record_) + outcome.violations;
    outcome.summary = summary();
    outcome.ms = now() - record_.start_ms;
    plan_ = nullptr;
    return outcome;
}

QStringList Soak::finish()
{
    record_ = CycleRecord();
    record_.start_ms = now();
    // A tool that has just ended by itself is not asked to end.
    pump(0);
    if (!alive_)
        return {};
    record_.tool_started_ms = record_.start_ms;
    CycleOutcome outcome;
    request_end(ActionKind::sigterm, outcome);
    const qint64 deadline = now() + end_grace_ms * 3;
    while (alive_ && now() < deadline)
        pump(poll_ms);
    if (alive_) {
        killed_ = true;
        front_.kill();
        pump(0);
    }
    return judge(record_) + outcome.notes;
}

} // namespace Chaos
