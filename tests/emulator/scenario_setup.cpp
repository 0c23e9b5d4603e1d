// The set-up options: OTP record, flash image, serial, attachment, re-attachment, faults.
#include "scenario_setup.h"

#include "device_timing.h"
#include "usb_identity.h"

#include "device/product.h"
#include "device/record_writer.h"

#include <QDir>
#include <QFile>

namespace Emulator {

const char scenario_setup_usage[] =
    "  --devices N                (first) the folder becomes a bus of N bootloaders on the ports\n"
    "                             of an emulated hub (1-3.1 ... 1-3.N), each with its state in\n"
    "                             the subfolder 1 ... N; the other options apply to each of them\n"
    "                             (--second-device and --event-storm to the bus)\n"
    "  --reset                    a factory-fresh device: erased flash and OTP, default serial\n"
    "                             (on a bus of several: its port's, 3276365A3235 counting up),\n"
    "                             attached, no faults, empty log\n"
    "  --serial TEXT              the serial number string (12 hexadecimal characters on real parts)\n"
    "  --otp-product TAG|CODE     an OTP record of this product in slot 0 (a code the catalogue\n"
    "                             lacks, such as 7, makes an unknown product)\n"
    "  --otp-blank                erased OTP\n"
    "  --otp-file FILE            OTP contents from a file (512 or 528 bytes)\n"
    "  --flash-file FILE          flash from 0x08000000 holds this image, the rest is erased\n"
    "  --flash-product TAG|CODE   flash holds an image with an info block for this product,\n"
    "     --flash-revision REV    this revision,\n"
    "     [--flash-name NAME]     this name\n"
    "     [--flash-size BYTES]    and this size (default 49152)\n"
    "  --flash-erased             erased flash\n"
    "  --attached yes|no          plug the device in or pull it out\n"
    "  --reattach-after-ms N      after leaving DFU mode or vanishing the device comes back\n"
    "                             after N ms (-1: it stays away)\n"
    "  --reattach-flash FILE      and then holds this image at 0x08000000\n"
    "  --busy-ms N                each erase and each write keeps the device busy for N ms\n"
    "                             (its status asks dfu-util to wait that long; default 1)\n"
    "  --timing none|stm32f4      the part's time model: stm32f4 spends an STM32F4's typical\n"
    "                             erase and programming times and a full-speed bus's transfer\n"
    "                             time (busy in its status answers, late with read data);\n"
    "                             none (the default): --busy-ms per erase and write\n"
    "  --fault SPEC               write-error-block=K, vanish-at-block=K (K: 2048-byte block\n"
    "                             from the start of flash), vanish-at-leave, otp-read-error,\n"
    "                             slow-write-ms=N (each flash block keeps it busy N ms),\n"
    "                             never-back (once gone it stays away), corrupt-read-at=N (reads\n"
    "                             of flash return the byte at offset N inverted), slow-ms=N (each\n"
    "                             erase, block write and block read takes N ms), held (another\n"
    "                             program has claimed the interface), hold-at-block=K (the\n"
    "                             download stops there, the device busy, until \"dfuse-emulator\n"
    "                             release\"), none (clears all faults);\n"
    "                             may be repeated\n"
    "  --second-device yes|no     a DFU device of another vendor attached as well\n"
    "  --event-storm ACTION:EVERY_MS:FOR_MS\n"
    "                             a USB hub (no DFU device) on the bus sends ACTION (add, remove\n"
    "                             or change) uevents every EVERY_MS ms for FOR_MS ms, as a\n"
    "                             flapping hub does; asked of the running bus\n"
    "  --clear-log                empty the device's log\n";

namespace {

constexpr int default_image_size = 49152;

bool takes_no_value(QString const& option)
{
    static const QStringList flags = {QStringLiteral("--reset"), QStringLiteral("--otp-blank"),
                                      QStringLiteral("--flash-erased"), QStringLiteral("--clear-log")};
    return flags.contains(option);
}

bool parse_product(QString const& text, Device::ProductInfoRaw* raw)
{
    bool ok = false;
    const uint code = text.toUInt(&ok, 0);
    if (ok && code <= 255) {
        raw->type = std::uint8_t(code);
        return true;
    }
    auto it = Device::products.find(text);
    if (it == Device::products.end())
        return false;
    raw->type = it->type;
    return true;
}

bool read_file(QString const& path, QByteArray* bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    *bytes = f.readAll();
    return true;
}

bool parse_yes_no(QString const& text, bool* value)
{
    if (text != QLatin1String("yes") && text != QLatin1String("no"))
        return false;
    *value = text == QLatin1String("yes");
    return true;
}

MemoryRegion region_of_alt(int alt)
{
    return stm32_dfuse_bootloader(QString()).alts[size_t(alt)].region;
}

QByteArray erased(MemoryRegion const& region)
{
    return QByteArray(int(region.size()), char(region.fill));
}

} // namespace

bool apply_scenario_setup(StateFolder const& state, QStringList const& options, QString* error)
{
    if (!state.ensure_created()) {
        *error = QStringLiteral("cannot create ") + state.path();
        return false;
    }
    const MemoryRegion flash = region_of_alt(flash_alt);
    const MemoryRegion otp = region_of_alt(otp_alt);
    Device::ProductInfoRaw image_product;
    bool have_image_product = false;
    QString image_name = QStringLiteral("emulated firmware"), image_revision;
    int image_size = default_image_size;

    for (int i = 0; i < options.size(); ++i) {
        const QString opt = options[i];
        const bool has_value = i + 1 < options.size();
        auto value = [&]() { return has_value ? options[++i] : QString(); };
        auto fail = [&](QString const& why) {
            *error = opt + QStringLiteral(": ") + why;
            return false;
        };
        if (!takes_no_value(opt) && !has_value)
            return fail(QStringLiteral("needs a value"));

        if (opt == QLatin1String("--reset")) {
            QDir dir(state.path());
            for (QString const& name : dir.entryList(QDir::Files))
                dir.remove(name);
            state.set_serial(BusFolder::factory_serial(state));
            state.set_attached(true);
        } else if (opt == QLatin1String("--serial")) {
            state.set_serial(value());
        } else if (opt == QLatin1String("--otp-product")) {
            Device::ProductInfoRaw raw;
            if (!parse_product(value(), &raw))
                return fail(QStringLiteral("unknown product ") + options[i]);
            QByteArray dump = Device::write_OTP_dump(Device::write_OTP_record(raw));
            state.store_memory(otp, dump + QByteArray(int(otp.size()) - dump.size(), char(otp.fill)));
        } else if (opt == QLatin1String("--otp-blank")) {
            state.store_memory(otp, erased(otp));
        } else if (opt == QLatin1String("--otp-file")) {
            QByteArray bytes;
            if (!read_file(value(), &bytes) || bytes.size() > int(otp.size()))
                return fail(QStringLiteral("cannot read, or larger than the OTP area: ") + options[i]);
            state.store_memory(otp, erased(otp).replace(0, bytes.size(), bytes));
        } else if (opt == QLatin1String("--flash-file")) {
            QByteArray bytes;
            if (!read_file(value(), &bytes) || bytes.size() > int(flash.size()))
                return fail(QStringLiteral("cannot read, or larger than flash: ") + options[i]);
            state.store_memory(flash, erased(flash).replace(0, bytes.size(), bytes));
        } else if (opt == QLatin1String("--flash-product")) {
            if (!parse_product(value(), &image_product))
                return fail(QStringLiteral("unknown product ") + options[i]);
            have_image_product = true;
        } else if (opt == QLatin1String("--flash-revision")) {
            image_revision = value();
        } else if (opt == QLatin1String("--flash-name")) {
            image_name = value();
        } else if (opt == QLatin1String("--flash-size")) {
            bool ok = false;
            image_size = value().toInt(&ok);
            if (!ok || image_size <= 0 || image_size > int(flash.size()))
                return fail(QStringLiteral("not a size that fits in flash"));
        } else if (opt == QLatin1String("--flash-erased")) {
            state.store_memory(flash, erased(flash));
        } else if (opt == QLatin1String("--attached")) {
            bool yes = false;
            if (!parse_yes_no(value(), &yes))
                return fail(QStringLiteral("yes or no"));
            state.set_attached(yes);
        } else if (opt == QLatin1String("--reattach-after-ms")) {
            bool ok = false;
            const int ms = value().toInt(&ok);
            if (!ok)
                return fail(QStringLiteral("not a number"));
            state.set_reattach_after_ms(ms);
        } else if (opt == QLatin1String("--busy-ms")) {
            bool ok = false;
            const int ms = value().toInt(&ok);
            if (!ok || ms < 1 || ms > 0xFFFFFF)
                return fail(QStringLiteral("not a number from 1 to 16777215"));
            state.set_busy_ms(ms);
        } else if (opt == QLatin1String("--timing")) {
            DeviceTiming timing;
            if (!device_timing_by_name(value(), &timing))
                return fail(QStringLiteral("one of ") + device_timing_names().join(QStringLiteral(", ")));
            state.set_timing(options[i] == QLatin1String("none") ? QString() : options[i]);
        } else if (opt == QLatin1String("--reattach-flash")) {
            QByteArray bytes;
            if (!read_file(value(), &bytes) || bytes.isEmpty() || bytes.size() > int(flash.size()))
                return fail(QStringLiteral("cannot read, empty or larger than flash: ") + options[i]);
            state.set_reattach_flash(bytes);
        } else if (opt == QLatin1String("--fault")) {
            Faults faults = state.faults();
            if (!apply_fault_option(faults, value()))
                return fail(QStringLiteral("unknown fault ") + options[i]);
            state.set_faults(faults);
        } else if (opt == QLatin1String("--second-device")) {
            bool yes = false;
            if (!parse_yes_no(value(), &yes))
                return fail(QStringLiteral("yes or no"));
            state.set_second_device(yes);
        } else if (opt == QLatin1String("--event-storm")) {
            const QStringList parts = value().split(QLatin1Char(':'));
            bool every_ok = false, for_ok = false;
            const int every_ms = parts.value(1).toInt(&every_ok);
            const int for_ms = parts.value(2).toInt(&for_ok);
            static const QStringList actions = {QStringLiteral("add"), QStringLiteral("remove"), QStringLiteral("change")};
            if (parts.size() != 3 || !actions.contains(parts[0]) || !every_ok || every_ms <= 0 || !for_ok || for_ms <= 0)
                return fail(QStringLiteral("ACTION:EVERY_MS:FOR_MS, ACTION one of add, remove, change"));
            state.set_event_storm(QStringLiteral("%1 %2 %3").arg(parts[0]).arg(every_ms).arg(for_ms));
        } else if (opt == QLatin1String("--clear-log")) {
            state.clear_log();
        } else {
            return fail(QStringLiteral("unknown option"));
        }
    }
    if (have_image_product) {
        const QByteArray block = Device::write_FW_Info_block(image_product, image_name, image_revision, {});
        const QByteArray image = Device::write_firmware_image(block, image_size);
        state.store_memory(flash, erased(flash).replace(0, image.size(), image));
    }
    return true;
}

bool apply_bus_setup(BusFolder const& bus, QStringList const& options, QString* error)
{
    QStringList rest = options;
    if (rest.value(0) == QLatin1String("--devices")) {
        bool ok = false;
        const int count = rest.value(1).toInt(&ok);
        if (!ok) {
            *error = QStringLiteral("--devices: needs a count");
            return false;
        }
        if (!bus.create(count, error))
            return false;
        rest = rest.mid(2);
    }
    if (!bus.is_bus()) {
        *error = bus.path() + QStringLiteral(": not a bus of several devices (set one up with --devices N)");
        return false;
    }
    static const QStringList bus_options = {QStringLiteral("--second-device"), QStringLiteral("--event-storm")};
    QStringList for_bus, for_devices;
    for (int i = 0; i < rest.size(); ++i) {
        const bool is_flag = takes_no_value(rest[i]);
        QStringList& to = bus_options.contains(rest[i]) ? for_bus : for_devices;
        to << rest[i];
        if (!is_flag && i + 1 < rest.size())
            to << rest[++i];
    }
    const StateFolder bus_state = bus.bus_state();
    const bool reset = for_devices.contains(QStringLiteral("--reset"));
    if (reset) {
        bus_state.set_second_device(false);
        bus_state.set_event_storm(QString());
    }
    if (!for_bus.isEmpty() && !apply_scenario_setup(bus_state, for_bus, error))
        return false;
    for (int port = 1; port <= bus.device_count(); ++port) {
        const StateFolder device = bus.device(port);
        if (!for_devices.isEmpty() && !apply_scenario_setup(device, for_devices, error)) {
            *error = hub_port_path(port) + QStringLiteral(": ") + *error;
            return false;
        }
    }
    return true;
}

bool stage_swap(StateFolder const& state, QStringList const& options, QString* error)
{
    if (!state.ensure_created()) {
        *error = QStringLiteral("cannot create ") + state.path();
        return false;
    }
    const StateFolder staged(state.staged_swap_path());
    QDir(staged.path()).removeRecursively();
    if (!apply_scenario_setup(staged, QStringList{QStringLiteral("--reset")} + options, error))
        return false;
    state.mark_swap_ready();
    return true;
}

} // namespace Emulator
