// The little the window needs to know to say what is going on: flow, device, problem, offer, transfer.
#pragma once

#include "device/product.h"
#include "present/access_facts.h"
#include "dfu/device_info.h"
#include "dfu/device_problem.h"
#include "sm/device_verdict.h"

#include <QString>
#include <QStringList>

struct ScreenModel {
    // Where the upgrade flow stands.
    enum class Flow {
        NoDevice,
        // A device was taken; the flow is still judging it.
        Connected,
        Offered,
        Refused,
        BlankIdentity,
        Downloading,
        Verifying,
        Matches,
        Differs,
    };
    // What became of the last write: written, until the device it went to is back and
    // read (the written device is waited for meanwhile); unverified, once it has not come
    // back within the limit, until it is back and read back (other devices are served
    // meanwhile); failed (the image not written whole), until that device goes or the
    // upgrade is clicked again.
    enum class Write { None, Running, Written, Unverified, Failed };

    Flow flow = Flow::NoDevice;
    // The device the flow took, and the verdict on it; empty while it has none.
    DFU::DeviceInfo device;
    Judgement judgement;
    // What keeps a device that is there from being used, as the worker last reported it.
    DFU::DeviceProblem problem = DFU::DeviceProblem::none;
    // Why this user may not open a device, looked at when the worker last said so.
    AccessFacts access;
    // Whether the flow offers the upgrade (the install button may be pressed).
    bool offered = false;
    Write write = Write::None;
    // The verification running or ended belongs to the write just made.
    bool verifying_after_write = false;
    // Seconds since the write ended, while the device restarts for its verification.
    int waited_s = 0;
    // How long the written device is waited for (the engine's limit).
    int return_limit_s = 60;
    // The written device's serial while it is waited for, and the devices listed in its
    // place meanwhile (never read back instead of it).
    QString written_serial;
    QStringList others_instead;
    // A stop came during the download: the program ends once it is over.
    bool stopping = false;
    // A stop came with no download running: the tool looks for devices no more.
    bool stopped = false;
    // The install button was pressed while nothing was offered (the A key enables it
    // anywhere); said until the flow moves on.
    bool pressed_without_offer = false;
    // Why the tool cannot work at all; empty when it can.
    QString cannot_work;

    // The layout's own words for "no device" (the status line's first text).
    QString cable_hint;
    // The layout's caption of the install button.
    QString start_caption;
    // The carried firmware's product and revision.
    Device::Type carried_type = Device::Invalid;
    QString carried_revision;
};
