// DeviceVerdict: the judgement of a device record against the carried image.
#include "sm/device_verdict.h"

#include "device/revision.h"

bool is_desired_product(DFU::DeviceInfo const& device, Device::Type desired_id)
{
    // A carried image without a valid info block has product code 0: no device is of it.
    return device.valid && device.type == desired_id && Device::is_known(device.type);
}

Judgement judge_device(DFU::DeviceInfo const& device, CarriedIdentity const& carried)
{
    // The blank identity is checked before validity, so a blank OTP record is judged by the build
    // alone: upgraded in a service build, refused otherwise, even when the record is not valid.
    if (device.OTP_info.blank)
        return {carried.service_build ? DeviceVerdict::upgrade : DeviceVerdict::refused, VerdictReason::blank_identity};
    if (!device.valid)
        return {DeviceVerdict::unusable, VerdictReason::unreadable};
    if (!is_desired_product(device, carried.product))
        return {DeviceVerdict::refused,
                Device::is_known(device.type) ? VerdictReason::other_product : VerdictReason::unknown_product};
    // Revisions that are equal as strings mean current; any other pair, including an empty device
    // revision, falls through to upgrade.
    if (device.FW_revision == carried.revision)
        return {DeviceVerdict::current, VerdictReason::none};
    // An unknown revision is no newer one: nothing to warn about.
    const bool older = !device.FW_revision.isEmpty() && !carried.revision.isEmpty()
                       && Device::compare_revisions(device.FW_revision, carried.revision) > 0;
    // The third field is installs_older, set from the comparison above; the upgrade is offered
    // either way.
    return {DeviceVerdict::upgrade, VerdictReason::none, older};
}

// Only no_access and busy get their own reasons; several_devices, unreadable and even none all map
// to unreadable.
Judgement unusable_for(DFU::DeviceProblem problem)
{
    switch (problem) {
    case DFU::DeviceProblem::no_access: return {DeviceVerdict::unusable, VerdictReason::no_permission};
    case DFU::DeviceProblem::busy: return {DeviceVerdict::unusable, VerdictReason::busy};
    case DFU::DeviceProblem::unreadable:
    case DFU::DeviceProblem::several_devices:
    case DFU::DeviceProblem::none: break;
    }
    return {DeviceVerdict::unusable, VerdictReason::unreadable};
}

// This reverses unusable_for, but not losslessly: several_devices comes back as unreadable,
// because both map to the same reason.
DFU::DeviceProblem problem_of(Judgement const& judgement)
{
    if (judgement.verdict != DeviceVerdict::unusable)
        return DFU::DeviceProblem::none;
    switch (judgement.reason) {
    case VerdictReason::no_permission: return DFU::DeviceProblem::no_access;
    case VerdictReason::busy: return DFU::DeviceProblem::busy;
    default: return DFU::DeviceProblem::unreadable;
    }
}
