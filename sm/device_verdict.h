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
    // Refused:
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

    bool operator==(Judgement const& other) const { return verdict == other.verdict && reason == other.reason; }
    // "upgrade", "refused (other product)": what the judgement says, for logs and tests.
    operator QString() const;
};

// The device was read, and its OTP record names the carried image's product, a product
// of the catalogue.
bool is_desired_product(DFU::DeviceInfo const& device, Device::Type desired_id);

Judgement judge_device(DFU::DeviceInfo const& device, Device::Type desired_id, QString const& desired_revision,
                       bool service_build);
// A device that is there but cannot be used: why, as a verdict.
Judgement unusable_for(DFU::DeviceProblem problem);

// The words of the command line's JSON and of the log: "upgrade", "other product"; an
// empty reason for none.
QString verdict_name(DeviceVerdict verdict);
QString reason_name(VerdictReason reason);
