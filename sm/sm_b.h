// SM_B: the upgrade flow state machine that judges the connected device and commands the worker.
#pragma once

#include "dfu/device_info.h"
#include "sm/device_verdict.h"
#include "sm/sm_a.h"

#include <QState>
#include <QStateMachine>
#include <QString>

class WorkerEvents;

class SM_B : public QStateMachine {
    Q_OBJECT

public:
    // `carried`: what devices are judged against; a service build may upgrade a device
    // with a blank OTP area (B9), the product build only shows it.
    SM_B(SM_A* worker, CarriedIdentity carried);

    void enable_debug_output();

    QState* B1 = nullptr;
    QState* B2 = nullptr;
    QState* B3 = nullptr;
    QState* B4 = nullptr;
    QState* B6 = nullptr;
    QState* B7 = nullptr;
    QState* B8 = nullptr;
    QState* B9 = nullptr;
    // The connected device as reported with the sig_DevConn that took the flow out of B1,
    // and the verdict on it.
    DFU::DeviceInfo device_info;
    Judgement judgement;
    SM_A* worker = nullptr;

public slots:
    void do_download();

signals:
    void sig_UpgradeImpossible();
    void sig_UpgradePossible();
    void sig_DifferingRevision();
    void sig_DoDownload();
    void sig_UploadingVerifying();
    void sig_FwMatches();
    void sig_FwDiffers();
    void sig_DeviceConnected();
    void sig_InvalidProduct();
    // The worker has started writing the firmware that B3 asked for.
    void sig_FwDownloading();
    // The flow has no device (B1 entered), after sig_UpgradeImpossible.
    void sig_NoDevice();

private:
    void add_connections();
    // Leaving B1 on a sig_DevConn: the device record and connection number it carries
    // become the flow's.
    void take_device(DFU::DeviceInfo const& info, quint64 connection);

    // B1's guards, each reading the verdict on the device record of the sig_DevConn
    // being tested; the verdict is the engine's one (judge_device).
    bool guard_otp_blank(Judgement const& verdict) const;
    bool guard_invalid_product(Judgement const& verdict) const;
    bool guard_differing_revision(Judgement const& verdict) const;
    bool guard_same_revision(Judgement const& verdict) const;
    // The verdict on `device`: the engine's one rule.
    Judgement verdict_on(DFU::DeviceInfo const& device) const;

    // The worker's reports that drive the transitions, re-emitted in this thread.
    WorkerEvents* events = nullptr;
    // The connection that `device_info` belongs to; commands are given for it only.
    quint64 device_connection = 0;
    CarriedIdentity carried;
    // B4 was entered for the written device that came back: the worker reads it back
    // within its upgrade, unasked.
    bool verifying_written_device = false;
};
