// The presenter: keeps the screen model up to date from the flow's and the worker's reports, and shows it.
#pragma once

#include "present/screen_model.h"
#include "present/screen_surface.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

class Presenter : public QObject {
    Q_OBJECT

public:
    // `initial` carries what does not change: the layout's words and the carried firmware.
    Presenter(ScreenSurface* surface, ScreenModel initial, QObject* parent);

    ScreenModel const& model() const { return model_; }
    // Looks at what decides why a device may not be opened, each time the worker says so.
    void set_access_probe(std::function<AccessFacts()> probe) { access_probe_ = std::move(probe); }
    ScreenView const& view() const { return view_; }

public slots:
    // The flow's reports.
    void no_device();
    void device_connected(DFU::DeviceInfo const& device, Judgement const& judgement);
    void upgrade_possible();
    void upgrade_impossible();
    void differing_revision();
    void invalid_product();
    void downloading();
    void verifying();
    void matches();
    void differs();
    // The worker's reports: the download has ended (after write_failed when it did not
    // write the image); a failed write's device has gone, or the upgrade is clicked again.
    void write_failed();
    void download_ended();
    void write_failure_over();
    void device_problem(int problem);
    // The written device is waited for; these are listed in its place meanwhile.
    void waiting_for_written_device(QString const& serial);
    // It did not come back within the limit: written, not verified.
    void written_device_not_back(QString const& serial);
    void others_while_waiting(QString const& serial, QStringList const& others);
    void progress(int percent);
    // The install button pressed: where nothing is offered, the window says that nothing starts.
    void install_pressed();
    // The program's own: a stop waits for the download; a stop with no download.
    void stopping();
    void stopped();
    void cannot_work(QString const& sentence);

private:
    void show();
    void tick();

    ScreenSurface* surface_;
    ScreenModel model_;
    ScreenView view_;
    bool shown_once_ = false;
    std::function<AccessFacts()> access_probe_ = probe_access_facts;
    // Counts the seconds the device takes to come back after a write.
    QElapsedTimer waiting_;
    QTimer wait_ticks_;
};
