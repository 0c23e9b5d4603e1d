// Every word the window says, in the user's language: one place to read, translate and fit them.
#pragma once

#include "device/product.h"
#include "dfu/device_problem.h"

#include <QCoreApplication>
#include <QString>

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

    static QString problem(DFU::DeviceProblem problem);

    static QString writing(QString const& revision, QString const& product);
    static QString finishing_download();
    static QString waiting_after_write();
    static QString waiting_after_write_error();
    // How long the window has waited so far, after one of the two above.
    static QString waited(int seconds);
    static QString not_back(int limit_s);
    static QString verifying_after_write(QString const& product);
    static QString verifying_current(QString const& product, QString const& revision);
    static QString upgraded(QString const& product, QString const& revision);
    static QString already_current(QString const& product, QString const& revision);
    static QString differs(QString const& product);

    static QString write_again();

    static QString bar_downloading();
    static QString bar_verifying();
    static QString bar_done();
    static QString bar_current();

    static Sentence cannot_create_working_directory(QString const& dir, QString const& error);
    static Sentence cannot_unpack(QString const& dir);
    static Sentence simulator_does_not_run();
    static Sentence dfu_util_does_not_run();

    static QString log_hint(QString const& command);
};
