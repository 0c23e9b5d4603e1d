// The pure step from what is going on (ScreenModel) to what the window shows (ScreenView).
#include "present/render.h"

#include "dfu/device_text.h"
#include "present/words.h"

namespace {

using Flow = ScreenModel::Flow;
using Write = ScreenModel::Write;

QString device_name(ScreenModel const& model)
{
    return Words::product_name(model.device.OTP_info.product.type);
}

QString connected_text(ScreenModel const& model)
{
    const QString product = device_name(model);
    if (model.device.OTP_info.blank)
        return Words::connected_blank();
    if (product.isEmpty())
        return Words::connected_unknown_product();
    const QString revision = DFU::shown_device_text(model.device.FW_revision);
    if (revision.isEmpty())
        return Words::connected_revision_unknown(product);
    if (model.flow == Flow::Offered && model.judgement.installs_older)
        return Words::connected_newer(product, revision, model.carried_revision);
    return Words::connected(product, revision);
}

// The status line names the device; the reason line says why it gets no upgrade.
QString refusal(ScreenModel const& model)
{
    if (model.flow == Flow::BlankIdentity)
        return Words::no_upgrade_blank();
    return Words::no_upgrade_for(Words::product_names(model.carried_type));
}

// A running phase that is over, or cut short: its bar goes, and the focus it had.
void put_bar_away(ScreenView* view)
{
    if (view->bar != ScreenView::Bar::Running)
        return;
    view->bar = ScreenView::Bar::Hidden;
    view->bar_text.clear();
    view->bar_expected_s = 0.0;
    if (view->focus == ScreenView::Focus::Bar)
        view->focus = ScreenView::Focus::Status;
}

void no_device(ScreenModel const& model, ScreenView* view)
{
    const QString problem = Words::problem(model.problem, model.access);
    if (!problem.isEmpty()) {
        view->status = problem;
        return;
    }
    if (model.write == Write::Written) {
        // Another device in its place is named, and left alone: only the written device is
        // ever verified for its write.
        if (!model.others_instead.isEmpty()) {
            view->status = Words::written_device_not_back(model.written_serial);
            view->reason = Words::others_left_alone(model.others_instead);
            return;
        }
        if (model.waited_s >= model.return_limit_s) {
            view->status = Words::not_back(model.return_limit_s);
            return;
        }
        view->spoken_status = Words::waiting_after_write();
        view->status = view->spoken_status + QLatin1Char(' ') + Words::waited(model.waited_s);
        return;
    }
    // Not back within the limit: what to do, until it is.
    if (model.write == Write::Unverified) {
        view->status = Words::written_device_not_back(model.written_serial);
        return;
    }
    // The cable's hint, and that the tool is at work meanwhile.
    view->status = model.cable_hint + QLatin1Char('\n') + Words::looking_for_device();
}

} // namespace

ScreenView render(ScreenModel const& model)
{
    ScreenView view;
    view.button = model.start_caption;
    if (!model.cannot_work.isEmpty()) {
        view.status = model.cannot_work;
        view.severity = ScreenView::Severity::Error;
        return view;
    }
    const QString product = device_name(model);
    const QString revision = DFU::shown_device_text(model.device.FW_revision);
    switch (model.flow) {
    case Flow::NoDevice: no_device(model, &view); break;
    case Flow::Connected: view.status = connected_text(model); break;
    case Flow::Offered:
        view.status = connected_text(model);
        view.focus = ScreenView::Focus::Button;
        break;
    case Flow::Refused:
    case Flow::BlankIdentity:
        view.status = connected_text(model);
        // A service build offers the upgrade to a blank device: nothing to explain.
        if (!model.offered)
            view.reason = refusal(model);
        else
            view.focus = ScreenView::Focus::Button;
        break;
    case Flow::Downloading:
        view.status = model.stopping ? Words::finishing_download() : Words::writing(model.carried_revision, product);
        view.bar = ScreenView::Bar::Running;
        view.bar_text = Words::bar_downloading();
        view.bar_expected_s = download_expected_s;
        break;
    case Flow::Verifying:
        view.status = model.verifying_after_write ? Words::verifying_after_write(product)
                                                  : Words::verifying_current(product, revision);
        view.bar = ScreenView::Bar::Running;
        view.bar_text = Words::bar_verifying();
        view.bar_expected_s = verify_expected_s;
        break;
    case Flow::Matches:
        view.status = model.verifying_after_write ? Words::upgraded(product, revision)
                                                  : Words::already_current(product, revision);
        view.bar = ScreenView::Bar::Full;
        view.bar_text = model.verifying_after_write ? Words::bar_done() : Words::bar_current();
        break;
    case Flow::Differs:
        view.status = Words::differs(product);
        view.button = Words::write_again();
        view.focus = ScreenView::Focus::Button;
        view.severity = ScreenView::Severity::Error;
        break;
    }
    // A written device that was never verified stays told while others are served.
    if (model.write == Write::Unverified && model.flow != Flow::NoDevice) {
        const QString note = Words::written_not_verified_note(model.written_serial);
        if (view.reason.isEmpty())
            view.reason = note;
        else
            view.status += QLatin1Char('\n') + note;
    }
    if (model.write == Write::Failed) {
        view.notice = Words::write_failed_notice(!model.stopping && !model.stopped);
        view.severity = ScreenView::Severity::Error;
        // The bar of the download that failed goes; what it showed is not true.
        put_bar_away(&view);
    }
    // A press of a button that the A key enabled where nothing is offered starts nothing;
    // it says so rather than nothing.
    if (model.pressed_without_offer && !model.offered && model.write != Write::Failed)
        view.status = Words::pressed_without_offer(model.flow == Flow::NoDevice);
    if (model.stopped) {
        view.status = Words::stopped_looking();
        view.spoken_status.clear();
        view.reason.clear();
        view.focus = ScreenView::Focus::Status;
        // A phase cut short shows no more; a verified end stays true.
        put_bar_away(&view);
    }
    return view;
}
