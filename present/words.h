// Every word the window says, in the user's language: one place to read, translate and fit them.
#pragma once

#include "device/product.h"
#include "dfu/device_problem.h"
#include "files/instance_lock.h"
#include "present/access_facts.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

// A sentence that is both shown (translated) and logged (in English).
struct Sentence {
    QString english;
    QString shown;
};

class Words {
    Q_DECLARE_TR_FUNCTIONS(Words)

public:
    static QString window_title();

    // The name a device of this product goes by ("Vantrel M30"); empty when the
    // catalogue does not know it.
    static QString product_name(Device::Type type);
    // Every name of the products the carried firmware is for ("Vantrel M30 Plus / Vantrel M30").
    static QString product_names(Device::Type type);

    static QString connected(QString const& product, QString const& revision);
    static QString connected_revision_unknown(QString const& product);
    static QString connected_newer(QString const& product, QString const& revision, QString const& carried_revision);
    static QString connected_unknown_product();
    static QString connected_blank();

    static QString no_upgrade_for(QString const& carried);
    static QString no_upgrade_blank();

    // What keeps a device from being used, and what helps; for a device this user may not
    // open, what helps depends on `access`.
    static QString problem(DFU::DeviceProblem problem, AccessFacts const& access = AccessFacts());
    // With no device: the tool is at work all the same.
    static QString looking_for_device();
    // The install button pressed (the A key enables it anywhere) where nothing is offered.
    static QString pressed_without_offer(bool no_device);

    static QString writing(QString const& revision, QString const& product);
    static QString finishing_download();
    static QString waiting_after_write();
    // How long the window has waited so far, after the above.
    static QString waited(int seconds);
    static QString not_back(int limit_s);
    // The written device has not come back, and others are listed in its place: what to do,
    // and (as the reason) that nothing is done to the others.
    static QString written_device_not_back(QString const& written_serial);
    static QString others_left_alone(QStringList const& serials);
    // While another device is served: the written one has not been verified.
    static QString written_not_verified_note(QString const& written_serial);
    static QString verifying_after_write(QString const& product);
    static QString verifying_current(QString const& product, QString const& revision);
    static QString upgraded(QString const& product, QString const& revision);
    static QString already_current(QString const& product, QString const& revision);
    static QString differs(QString const& product);

    static QString write_again();

    // After a write that failed, in place of the reason and status lines; `tool_goes_on`:
    // the tool still looks for the device (else it has stopped, and must be started again).
    static QString write_failed_notice(bool tool_goes_on);
    // After Q or Escape with no download: nothing is polled any more.
    static QString stopped_looking();

    static QString bar_downloading();
    static QString bar_verifying();
    static QString bar_done();
    static QString bar_current();

    static Sentence cannot_create_working_directory(QString const& dir, QString const& error);
    static Sentence cannot_unpack(QString const& dir);
    static Sentence simulator_does_not_run();
    static Sentence dfu_util_does_not_run();
    // The working directory lies in a temporary folder mounted noexec, where the carried
    // dfu-util cannot run; `program` is the tool's name, for the example of the fix.
    static Sentence noexec_working_directory(QString const& program);
    // A second instance of the tool, while process `pid` runs the first (0: a process
    // whose id could not be read).
    static Sentence already_running(qint64 pid);
    // The firmware carried inside the tool has no valid info block.
    static Sentence carried_image_invalid();
    // The single-instance lock cannot be trusted, so this tool does not work the devices:
    // the reason, which the window and the command line give in the same words, and the
    // window's sentence.
    static Sentence untrusted_lock_reason(QString const& path, InstanceLock::Doubt doubt);
    static Sentence untrusted_lock(QString const& path, InstanceLock::Doubt doubt);

    // The question asked at a second stop request during a download.
    static QString abort_question_title();
    static QString abort_question_text();
    static QString abort_button();
    static QString keep_writing_button();

    // Lines on standard error: a program that ends leaving a device without firmware, and
    // a second instance.
    static QString stderr_write_failed();
    static QString stderr_download_aborted();
    static QString stderr_third_interrupt();
    // The program ends while a written device has not come back to be verified.
    static QString stderr_written_not_verified(QString const& serial);
    static QString stderr_already_running(qint64 pid);
    // Started where no display can be opened.
    static QString stderr_needs_display();
    // Started on a platform (QT_QPA_PLATFORM) whose Qt plugin is not installed.
    static QString stderr_platform_plugin_missing(QString const& platform);

    static QString log_hint(QString const& command);
};
