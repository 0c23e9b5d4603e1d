// The folder of a bus of several emulated bootloaders.
#include "bus_folder.h"

#include "usb_identity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Emulator {

namespace {

// Name of the file whose presence marks a bus and whose content is its device count.
const char devices_file[] = "devices";

} // namespace

BusFolder::BusFolder(QString path) : path_(std::move(path)) {}

bool BusFolder::is_bus() const
{
    // An empty path is rejected first, since it would otherwise test "/devices" at the file-system
    // root.
    return !path_.isEmpty() && QFile::exists(path_ + QLatin1Char('/') + QLatin1String(devices_file));
}

int BusFolder::device_count() const
{
    QFile f(path_ + QLatin1Char('/') + QLatin1String(devices_file));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    bool ok = false;
    const int n = f.readAll().trimmed().toInt(&ok);
    // Only a count from 1 to max_hub_ports is accepted: "3\n" gives 3, while "0", text or a
    // too-large number gives 0.
    return ok && n >= 1 && n <= max_hub_ports ? n : 0;
}

StateFolder BusFolder::device(int port) const
{
    // The subfolder is named by the plain port number, so port 2 is "<path>/2"; factory_serial
    // reads the number back from that name.
    return StateFolder(path_ + QLatin1Char('/') + QString::number(port));
}

bool BusFolder::create(int count, QString* error) const
{
    if (count < 1 || count > max_hub_ports) {
        *error = QStringLiteral("--devices: from 1 to %1").arg(max_hub_ports);
        return false;
    }
    if (!QDir().mkpath(path_)) {
        *error = QStringLiteral("cannot create ") + path_;
        return false;
    }
    for (int port = 1; port <= count; ++port) {
        const StateFolder device_state = device(port);
        // Existence is checked before ensure_created, so re-running create keeps the serials of
        // devices already set up; only new ports get the factory serial.
        const bool is_new = !QFileInfo::exists(device_state.path());
        if (!device_state.ensure_created()) {
            *error = QStringLiteral("cannot create ") + device_state.path();
            return false;
        }
        if (is_new)
            device_state.set_serial(serial_for_port(port));
    }
    // The count file is written last, after every device folder exists. Truncate replaces an older
    // count, and folders of higher ports from a larger earlier count stay on disk but lie beyond
    // device_count().
    QFile f(path_ + QLatin1Char('/') + QLatin1String(devices_file));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(QByteArray::number(count) + '\n') < 0) {
        *error = QStringLiteral("cannot write ") + f.fileName();
        return false;
    }
    return true;
}

QString BusFolder::serial_for_port(int port)
{
    // The last four hex digits count up from 3235: port 1 gives 3276365A3235, port 2 gives
    // 3276365A3236; toUpper makes the hex digits upper case.
    return QStringLiteral("3276365A%1").arg(0x3235 + port - 1, 4, 16, QLatin1Char('0')).toUpper();
}

QString BusFolder::factory_serial(StateFolder const& device)
{
    const QFileInfo info(device.path());
    bool numbered = false;
    const int port = info.fileName().toInt(&numbered);
    const BusFolder bus(info.path());
    // A folder gets its port's serial only if its name is a number from 1 to its bus's count; a
    // folder "7" on a bus of 3, or any folder outside a bus, gets default_serial.
    if (numbered && bus.is_bus() && port >= 1 && port <= bus.device_count())
        return serial_for_port(port);
    return QString::fromLatin1(default_serial);
}

} // namespace Emulator
