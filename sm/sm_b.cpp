// SM_B: states, guarded transitions, entry and exit actions and the debug trace of the upgrade flow.
#include "sm/sm_b.h"

#include "sm/device_verdict.h"
#include "sm/guarded_transition.h"
#include "sm/worker_events.h"

#include <QDebug>
#include <QSignalTransition>

#include <utility>

namespace {

QState* make_state(QStateMachine* machine, char const* name)
{
    auto* state = new QState(machine);
    state->setObjectName(QString::fromLatin1(name));
    return state;
}

// The arguments of WorkerEvents::DevConn: the device record, then the connection number.
DFU::DeviceInfo device_of(GuardedTransition::Arguments const& arguments)
{
    return arguments.value(0).value<DFU::DeviceInfo>();
}

quint64 connection_of(GuardedTransition::Arguments const& arguments)
{
    return arguments.value(1).value<quint64>();
}

} // namespace

SM_B::SM_B(SM_A* worker_, CarriedIdentity carried_)
    : QStateMachine(nullptr), worker(worker_), events(new WorkerEvents(worker_, this)), carried(std::move(carried_))
{
    device_info = DFU::DeviceInfo();

    B1 = make_state(this, "B1: No (DFU-SE) dev. conn.");
    B2 = make_state(this, "B2: Conn. to (DFU-SE) dev. with diff. FW rev.");
    B3 = make_state(this, "B3: Upgrading FW");
    B4 = make_state(this, "B4: Uploading and verifying FW");
    B6 = make_state(this, "B6: FW in dev. matches");
    B7 = make_state(this, "B7: FW in dev. differs");
    B8 = make_state(this, "B8: Invalid (DFU-SE) dev. conn.");
    B9 = make_state(this, "B9: Conn. to (DFU-SE) dev. with Empty OTP.");
    setInitialState(B1);

    // B1's transitions are tried in this order: a blank OTP wins over every other
    // test, a wrong product over the revision tests. Each guard reads the verdict on the
    // record that its sig_DevConn carries, and the one taken hands that record on.
    auto add_guarded = [this](QState* target, bool (SM_B::*guard)(Judgement const&) const) {
        auto* transition =
            new GuardedTransition(events, &WorkerEvents::DevConn, [this, guard](GuardedTransition::Arguments const& a) {
                return (this->*guard)(verdict_on(device_of(a)));
            });
        transition->on_taken = [this](GuardedTransition::Arguments const& a) {
            verifying_written_device = false;
            take_device(device_of(a), connection_of(a));
        };
        transition->setTargetState(target);
        B1->addTransition(transition);
    };
    add_guarded(B9, &SM_B::guard_otp_blank);
    add_guarded(B8, &SM_B::guard_invalid_product);
    add_guarded(B2, &SM_B::guard_differing_revision);
    add_guarded(B4, &SM_B::guard_same_revision);
    // The written device back: whatever it now runs, its read-back decides.
    auto* back = new GuardedTransition(events, &WorkerEvents::WrittenDeviceBack,
                                       [](GuardedTransition::Arguments const&) { return true; });
    back->on_taken = [this](GuardedTransition::Arguments const& a) {
        verifying_written_device = true;
        take_device(device_of(a), connection_of(a));
    };
    back->setTargetState(B4);
    B1->addTransition(back);

    B2->addTransition(this, &SM_B::sig_DoDownload, B3);
    B2->addTransition(events, &WorkerEvents::NoDevConn, B1);
    B3->addTransition(events, &WorkerEvents::NoDevConn, B1);
    B4->addTransition(events, &WorkerEvents::FwUploadedMatches, B6);
    B4->addTransition(events, &WorkerEvents::FwUploadedDiffers, B7);
    // The device went before it could be read back: nothing was compared.
    B4->addTransition(events, &WorkerEvents::NoDevConn, B1);
    B6->addTransition(events, &WorkerEvents::NoDevConn, B1);
    B7->addTransition(this, &SM_B::sig_DoDownload, B3);
    B7->addTransition(events, &WorkerEvents::NoDevConn, B1);
    B8->addTransition(events, &WorkerEvents::NoDevConn, B1);
    // The product build never writes to a device with a blank OTP area, whatever the
    // install button's state (the A key toggles it).
    if (carried.service_build)
        B9->addTransition(this, &SM_B::sig_DoDownload, B3);
    B9->addTransition(events, &WorkerEvents::NoDevConn, B1);

    add_connections();
}

void SM_B::do_download()
{
    emit sig_DoDownload();
}

Judgement SM_B::verdict_on(DFU::DeviceInfo const& device) const
{
    return judge_device(device, carried);
}

bool SM_B::guard_otp_blank(Judgement const& verdict) const
{
    return verdict.reason == VerdictReason::blank_identity;
}

bool SM_B::guard_invalid_product(Judgement const& verdict) const
{
    return verdict.verdict == DeviceVerdict::refused;
}

bool SM_B::guard_differing_revision(Judgement const& verdict) const
{
    return verdict.verdict == DeviceVerdict::upgrade;
}

bool SM_B::guard_same_revision(Judgement const& verdict) const
{
    return verdict.verdict == DeviceVerdict::current;
}

void SM_B::take_device(DFU::DeviceInfo const& info, quint64 connection)
{
    device_info = info;
    judgement = judge_device(info, carried);
    device_connection = connection;
    qInfo().nospace() << "Device connected with:\n" << device_info;
    emit sig_DeviceConnected();
}

void SM_B::add_connections()
{
    connect(B1, &QState::entered, this, [this]() {
        emit sig_UpgradeImpossible();
        device_info = DFU::DeviceInfo();
        judgement = Judgement();
        device_connection = 0;
        emit sig_NoDevice();
    });
    connect(B2, &QState::entered, this, [this]() {
        emit sig_UpgradePossible();
        emit sig_DifferingRevision();
    });
    connect(B3, &QState::entered, this, [this]() { worker->set_command(SM_A::Download, device_connection); });
    // The download's progress is shown only once a download that B3 asked for has started.
    connect(events, &WorkerEvents::FwDownloading, this, [this]() {
        if (configuration().contains(B3))
            emit sig_FwDownloading();
    });
    connect(B4, &QState::entered, this, [this]() {
        emit sig_UploadingVerifying();
        // The written device that came back is read back within its upgrade, unasked.
        if (!verifying_written_device)
            worker->set_command(SM_A::UploadVerify, device_connection);
    });
    connect(B6, &QState::entered, this, [this]() { emit sig_FwMatches(); });
    connect(B7, &QState::entered, this, [this]() {
        emit sig_UpgradePossible();
        emit sig_FwDiffers();
    });
    connect(B8, &QState::entered, this, [this]() { emit sig_InvalidProduct(); });
    connect(B9, &QState::entered, this, [this]() {
        if (carried.service_build)
            emit sig_UpgradePossible();
        else
            emit sig_UpgradeImpossible();
        emit sig_DifferingRevision();
    });
}

void SM_B::enable_debug_output()
{
    qInfo() << "SM_B: Add connections to show emitted signals";
    const std::pair<void (SM_B::*)(), char const*> traced[] = {
        {&SM_B::sig_UpgradeImpossible, "UpgradeImpossible"},
        {&SM_B::sig_UpgradePossible, "UpgradePossible"},
        {&SM_B::sig_DifferingRevision, "DifferingRevision"},
        {&SM_B::sig_DoDownload, "DoDownload"},
        {&SM_B::sig_UploadingVerifying, "UploadingVerifying"},
        {&SM_B::sig_FwMatches, "FwMatches"},
        {&SM_B::sig_FwDiffers, "FwDiffers"},
        {&SM_B::sig_DeviceConnected, "DeviceConnected"},
        {&SM_B::sig_InvalidProduct, "InvalidProduct"},
        {&SM_B::sig_FwDownloading, "FwDownloading"},
    };
    for (auto const& entry : traced) {
        const QString line = QStringLiteral("SM_B: /sig_%1").arg(QLatin1String(entry.second));
        connect(this, entry.first, this, [line]() { qDebug().noquote() << line; });
    }
    for (QState* state : {B1, B2, B3, B4, B6, B7, B8, B9}) {
        const QString line = QStringLiteral("SM_B: entered %1").arg(state->objectName());
        connect(state, &QState::entered, this, [line]() { qDebug().noquote() << line; });
    }
}
