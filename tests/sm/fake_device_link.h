// FakeDeviceLink: a device link that answers from a script and writes down every call, for tests without processes.
#pragma once

#include "dfu/device_link.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

// Scripted answers, each list taken from the front, one entry per call:
//
//   scans        "-" nothing; "A" one of our devices with serial A; "A B" two; "A !access"
//                also one that cannot be opened (no permission; "!busy": held); "A +1209:70b1"
//                also another vendor's DFU device; "!fail" the listing itself fails. Once
//                the script is used up, `on_script_end` runs (a test stops its worker
//                there) and the scan shows nothing.
//   reads        "older" the carried product with another revision, "current" with the
//                carried revision, "other" another product, "blank" a blank OTP area,
//                "unknown" an unknown product code, "fail" the read fails, "busy" it fails
//                because another program holds the device. Used up: "older".
//   downloads    dfu-util's exit code; "74+" fails after writing the whole image (the
//                leave request unanswered); "silent" falls silent and is ended by the
//                write guard. A guard whose end was requested meanwhile (by an action)
//                ends any download. Used up: "0".
//   read_backs   "matches", "differs", "read_failed", "cancelled". Used up: "matches".
//
// `actions` run while a call is answered, keyed by the call's number counted from 1 over
// the scans, reads, writes and read-backs. Every call is written down in `calls` and
// handed to `on_call` ("scan:A", "read:A", "download:A", "read-back:A", "cancel"); a
// download ended by its guard adds "download-ended:A".
class FakeDeviceLink : public DFU::DeviceLink {
public:
    // The carried image's product and revision, as the device records of `reads` relate to them.
    static const QString carried_revision;
    static const QString older_revision;

    QStringList scans;
    QStringList reads;
    QStringList downloads;
    QStringList read_backs;
    QMap<int, std::function<void()>> actions;
    std::function<void()> on_script_end;
    std::function<void(QString const& call)> on_call;
    QStringList calls;

    DFU::ScanResult scan() override;
    DFU::CommandResult read_identity(DFU::DeviceItem const& item, DFU::DeviceInfo* info, bool service_build) override;
    DFU::WriteResult download(QString const& image, QString const& serial, DFU::ProgressHandler const& on_progress,
                              DFU::WriteGuard* guard) override;
    DFU::Verification read_back_and_compare(QString const& image, QString const& read_back, QString const& serial,
                                            DFU::ProgressHandler const& on_progress) override;
    void cancel_reads() override;

    // The record a read of `kind` delivers.
    static DFU::DeviceInfo device_record(QString const& kind);

private:
    void note(QString const& call);
    static QString take(QStringList* script, QString const& used_up);

    int device_calls_ = 0;
};
