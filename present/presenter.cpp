// The presenter: keeps the screen model up to date from the flow's and the worker's reports, and shows it.
#include "present/presenter.h"

#include "present/render.h"

#include "dfu/serial.h"

namespace {

constexpr int wait_tick_ms = 1000;

} // namespace

using Flow = ScreenModel::Flow;
using Write = ScreenModel::Write;

Presenter::Presenter(ScreenSurface* surface, ScreenModel initial, QObject* parent)
    : QObject(parent), surface_(surface), model_(std::move(initial))
{
    wait_ticks_.setInterval(wait_tick_ms);
    connect(&wait_ticks_, &QTimer::timeout, this, &Presenter::tick);
}

void Presenter::no_device()
{
    model_.flow = Flow::NoDevice;
    model_.pressed_without_offer = false;
    model_.device = DFU::DeviceInfo();
    model_.judgement = Judgement();
    model_.offered = false;
    if (model_.write == Write::None)
        model_.verifying_after_write = false;
    show();
}

void Presenter::device_connected(DFU::DeviceInfo const& device, Judgement const& judgement)
{
    model_.flow = Flow::Connected;
    model_.device = device;
    model_.pressed_without_offer = false;
    model_.judgement = judgement;
    model_.others_instead.clear();
    // The device back after a write is verified for that write, also when it comes back
    // after the wait for it ended. A failed write is told until its device goes, which the
    // worker reports on its own; an unverified one until that device is back.
    const bool written_one = model_.write == Write::Written
                             || (model_.write == Write::Unverified && !device.serial.isEmpty()
                                 && DFU::same_serial(device.serial, model_.written_serial));
    model_.verifying_after_write = written_one;
    if (written_one || model_.write == Write::Running || model_.write == Write::None)
        model_.write = Write::None;
    wait_ticks_.stop();
    show();
}

void Presenter::upgrade_possible()
{
    model_.offered = true;
    model_.pressed_without_offer = false;
    show();
}

void Presenter::upgrade_impossible()
{
    model_.offered = false;
    show();
}

void Presenter::differing_revision()
{
    model_.flow = model_.device.OTP_info.blank ? Flow::BlankIdentity : Flow::Offered;
    show();
}

void Presenter::invalid_product()
{
    model_.flow = Flow::Refused;
    show();
}

void Presenter::downloading()
{
    model_.flow = Flow::Downloading;
    model_.write = Write::Running;
    model_.pressed_without_offer = false;
    show();
}

void Presenter::verifying()
{
    model_.flow = Flow::Verifying;
    show();
}

void Presenter::matches()
{
    model_.flow = Flow::Matches;
    show();
}

void Presenter::differs()
{
    model_.flow = Flow::Differs;
    show();
}

void Presenter::write_failed()
{
    model_.write = Write::Failed;
    wait_ticks_.stop();
    show();
}

void Presenter::download_ended()
{
    if (model_.write != Write::Running)
        return;
    model_.write = Write::Written;
    model_.waited_s = 0;
    waiting_.start();
    wait_ticks_.start();
    show();
}

void Presenter::waiting_for_written_device(QString const& serial)
{
    model_.written_serial = serial;
    // Again after a read-back that could not be made: the count starts anew.
    if (model_.write != Write::Written) {
        model_.write = Write::Written;
        model_.waited_s = 0;
        waiting_.start();
        wait_ticks_.start();
    }
    show();
}

void Presenter::written_device_not_back(QString const& serial)
{
    model_.write = Write::Unverified;
    model_.written_serial = serial;
    model_.others_instead.clear();
    wait_ticks_.stop();
    show();
}

void Presenter::others_while_waiting(QString const& serial, QStringList const& others)
{
    model_.written_serial = serial;
    model_.others_instead = others;
    show();
}

void Presenter::write_failure_over()
{
    if (model_.write != Write::Failed)
        return;
    model_.write = Write::None;
    show();
}

void Presenter::device_problem(int problem)
{
    model_.problem = static_cast<DFU::DeviceProblem>(problem);
    if (model_.problem == DFU::DeviceProblem::no_access && access_probe_)
        model_.access = access_probe_();
    show();
}

void Presenter::progress(int percent)
{
    if (surface_)
        surface_->show_progress(percent);
}

void Presenter::install_pressed()
{
    // A press that started the download (its reports may come first) is no such press.
    if (model_.offered || model_.write == Write::Running || model_.flow == Flow::Downloading)
        return;
    model_.pressed_without_offer = true;
    show();
}

void Presenter::stopping()
{
    model_.stopping = true;
    show();
}

void Presenter::stopped()
{
    model_.stopped = true;
    model_.offered = false;
    wait_ticks_.stop();
    show();
}

void Presenter::cannot_work(QString const& sentence)
{
    model_.cannot_work = sentence;
    show();
}

void Presenter::tick()
{
    const int waited_s = static_cast<int>(waiting_.elapsed() / 1000);
    if (waited_s >= model_.return_limit_s)
        wait_ticks_.stop();
    if (waited_s == model_.waited_s)
        return;
    model_.waited_s = waited_s;
    show();
}

void Presenter::show()
{
    const ScreenView view = render(model_);
    if (shown_once_ && view == view_)
        return;
    shown_once_ = true;
    view_ = view;
    if (surface_)
        surface_->show_screen(view_);
}
