// DeviceVerdict: what may be done to a device, judged from its record against the carried image's identity.
#pragma once

#include "device/product.h"
#include "dfu/device_info.h"
#include "dfu/device_problem.h"

#include <QString>

// The one rule of what may be written where, which the window's flow and the command line
// both follow: only a device whose OTP record names the carried image's product is
// upgraded (its firmware revision differs) or verified (it runs the carried revision); a
// blank identity is refused (a service build may write it), as is another or an unknown
// product. A device that could not be read is unusable.
enum class DeviceVerdict { upgrade, current, refused, unusable };

enum class VerdictReason {
    none,
    // Refused (or, in a service build, upgraded although the identity is blank):
    other_product,
    blank_identity,
    unknown_product,
    // Unusable:
    no_permission,
    busy,
    unreadable,
};

struct Judgement {
    DeviceVerdict verdict = DeviceVerdict::unusable;
    VerdictReason reason = VerdictReason::unreadable;
    // An upgrade that installs an older revision than the device runs (revisions compared
    // part by part, numbers as numbers): offered all the same, and said.
    bool installs_older = false;

    bool operator==(Judgement const& other) const
    {
        return verdict == other.verdict && reason == other.reason && installs_older == other.installs_older;
    }
    bool operator!=(Judgement const& other) const { return !(*this == other); }
};

// The carried image's identity, against which devices are judged.
struct CarriedIdentity {
    Device::Type product = Device::Invalid;
    QString revision;
    // A service build may upgrade a device with a blank OTP area; the product build never does.
    bool service_build = false;
};

// The device was read, and its OTP record names the carried image's product, a product
// of the catalogue.
bool is_desired_product(DFU::DeviceInfo const& device, Device::Type desired_id);

Judgement judge_device(DFU::DeviceInfo const& device, CarriedIdentity const& carried);
// A device that is there but cannot be used: why, as a verdict.
Judgement unusable_for(DFU::DeviceProblem problem);
// The problem a verdict of `unusable` stands for (none for other verdicts).
DFU::DeviceProblem problem_of(Judgement const& judgement);
