// DeviceVerdict: the judgement of a device record, and its names.
#include "sm/device_verdict.h"

bool is_desired_product(DFU::DeviceInfo const& device, Device::Type desired_id)
{
    // A carried image without a valid info block has product code 0: no device is of it.
    return device.valid && device.type == desired_id && Device::is_known(device.type);
}

Judgement judge_device(DFU::DeviceInfo const& device, Device::Type desired_id, QString const& desired_revision,
                       bool service_build)
{
    if (device.OTP_info.blank)
        return service_build ? Judgement{DeviceVerdict::upgrade, VerdictReason::none}
                             : Judgement{DeviceVerdict::refused, VerdictReason::blank_identity};
    if (!device.valid)
        return {DeviceVerdict::unusable, VerdictReason::unreadable};
    if (!is_desired_product(device, desired_id))
        return {DeviceVerdict::refused,
                Device::is_known(device.type) ? VerdictReason::other_product : VerdictReason::unknown_product};
    if (device.FW_revision != desired_revision)
        return {DeviceVerdict::upgrade, VerdictReason::none};
    return {DeviceVerdict::current, VerdictReason::none};
}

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

QString verdict_name(DeviceVerdict verdict)
{
    switch (verdict) {
    case DeviceVerdict::upgrade: return QStringLiteral("upgrade");
    case DeviceVerdict::current: return QStringLiteral("current");
    case DeviceVerdict::refused: return QStringLiteral("refused");
    case DeviceVerdict::unusable: return QStringLiteral("unusable");
    }
    return QString();
}

QString reason_name(VerdictReason reason)
{
    switch (reason) {
    case VerdictReason::none: return QString();
    case VerdictReason::other_product: return QStringLiteral("other product");
    case VerdictReason::blank_identity: return QStringLiteral("blank identity");
    case VerdictReason::unknown_product: return QStringLiteral("unknown product");
    case VerdictReason::no_permission: return QStringLiteral("no permission");
    case VerdictReason::busy: return QStringLiteral("busy");
    case VerdictReason::unreadable: return QStringLiteral("unreadable");
    }
    return QString();
}

Judgement::operator QString() const
{
    const QString reason_text = reason_name(reason);
    return reason_text.isEmpty() ? verdict_name(verdict) : verdict_name(verdict) + QStringLiteral(" (%1)").arg(reason_text);
}
