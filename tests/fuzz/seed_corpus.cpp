// The seed inputs made in code for every fuzz target: written records, listings and settings texts.
#include "tests/fuzz/seed_corpus.h"

#include "device/fw_info.h"
#include "device/otp_info.h"
#include "device/record_writer.h"

#include <QStringList>

namespace FuzzChecks {

namespace {

using Device::write_at;
using Device::write_le32;

// The device reads this many bytes from the start of its flash for the info block.
constexpr int flash_head_size = 2048;

// Builds a product info with the given code in its first field and 0xFF in each of the other
// three.
Device::ProductInfoRaw product(quint8 code)
{
    return Device::ProductInfoRaw{code, 0xFF, 0xFF, 0xFF};
}

// The written OTP record for `product(code)`, with no payload; `ext_and_payload` below uses the
// form that takes one.
QByteArray record(quint8 code)
{
    return Device::write_OTP_record(product(code));
}

// The OTP dumps cover no bytes at all, a blank dump, one record at slot arguments 0, 3 and 31, two
// records, codes outside the named products (7, 0xFF, 0), a payload, stray markers, and records
// standing alone or cut short.
QList<Seed> otp_seeds()
{
    // Several seeds are written over this one-record dump, so each differs from it only at the
    // offset given to `write_at`.
    const QByteArray halk = Device::write_OTP_dump(record(Device::Halkora));
    // The explicit length keeps all 8 bytes whatever they are.
    const QByteArray payload("\x01\x02\x03\x04\x05\x06\x07\x08", 8);
    return {
        {"empty", QByteArray()},
        {"blank", Device::write_OTP_dump()},
        {"halk_slot0", halk},
        {"korv_slot3", Device::write_OTP_dump(record(Device::Korvath), 3)},
        {"last_slot", Device::write_OTP_dump(record(Device::Fino), 31)},
        {"two_records", write_at(halk, 16, record(Device::Selvo))},
        {"unlisted_code", Device::write_OTP_dump(record(7))},
        {"erased_code", Device::write_OTP_dump(record(0xFF))},
        {"zero_code", Device::write_OTP_dump(record(0))},
        {"ext_and_payload",
         Device::write_OTP_dump(Device::write_OTP_record(Device::ProductInfoRaw{Device::Durna, 1, 2, 3}, payload))},
        {"misaligned_last_marker", write_at(halk, 40, write_le32(Device::otp_marker))},
        {"record_beyond_area", write_at(halk, 512, record(Device::K4i), char(0xFF))},
        {"lone_record", record(Device::Halkora)},
        {"record_cut_short", record(Device::Halkora).left(10)},
        {"one_byte_programmed", write_at(Device::write_OTP_dump(), 100, QByteArray(1, '\0'))},
    };
}

// Pairs "Key i" / "Value i" for i from 0 to count - 1; for example, 3 gives Key 0 to Key 2, and 0
// gives an empty list.
QList<QPair<QString, QString>> pairs(int count)
{
    QList<QPair<QString, QString>> list;
    for (int i = 0; i < count; ++i)
        list.append(qMakePair(QStringLiteral("Key %1").arg(i), QStringLiteral("Value %1").arg(i)));
    return list;
}

// An FW info block for the Halkora product with version "3.2.0"; only the pair count and the name
// vary between seeds.
QByteArray block(int pair_count, QString const& name = QStringLiteral("M30 main controller"))
{
    return Device::write_FW_Info_block(product(Device::Halkora), name, QStringLiteral("3.2.0"), pairs(pair_count));
}

// `carried_image` only adds one seed, and only when it is not empty.
QList<Seed> fw_seeds(QByteArray const& carried_image)
{
    // Used twice: to place `block(0)` so that it starts at `fw_info_max_marker_offset` minus this
    // size, and to keep only this many leading bytes of `block(0)` after an end marker.
    const int end_of_empty_block = Device::fw_info_header_size;
    QList<QPair<QString, QString>> gap = pairs(3);
    // The middle pair of three loses its key, so an empty key sits between two full pairs.
    gap[1].first.clear();
    QList<Seed> seeds{
        {"block_no_pairs", block(0)},
        {"block_three_pairs", block(3)},
        {"block_most_pairs", block(29)},
        {"block_at_last_offset",
         write_at(QByteArray(), Device::fw_info_max_marker_offset - end_of_empty_block, block(0))},
        {"image", Device::write_firmware_image(block(2), flash_head_size)},
        {"empty_second_key",
         Device::write_FW_Info_block(product(Device::Fino), QStringLiteral("FINO"), QStringLiteral("1.0"), gap)},
        {"name_without_nul", write_at(block(1), 8, QByteArray(Device::fw_info_string_field_size, 'N'))},
        {"name_cut_in_a_character", block(1, QString(20, QChar(0x00E9)))},
        {"end_marker_in_name", write_at(block(1), 12, write_le32(Device::fw_info_end_marker))},
        {"odd_pair_bytes", write_at(block(0), 100, write_le32(Device::fw_info_end_marker))},
        {"end_before_begin", write_le32(Device::fw_info_end_marker) + block(0).left(end_of_empty_block)},
        {"block_cut_short", block(2).left(100)},
        {"unlisted_product",
         Device::write_FW_Info_block(Device::ProductInfoRaw{7, 0, 1, 2}, QString(), QString(), pairs(1))},
    };
    if (!carried_image.isEmpty())
        seeds.append({"carried_image_head", carried_image.left(flash_head_size)});
    return seeds;
}

// One line of `dfu-util -l` as dfu-util 0.11 prints it.
QString listing_line(QString const& serial, int alt, QString const& id = QStringLiteral("[0483:df11] ver=2200"),
                     QString const& kind = QStringLiteral("DFU"))
{
    // `.arg(kind, id)` fills %1 and %2; `.arg(alt)` then fills both %3 markers at once, because
    // QString::arg replaces every copy of the lowest marker. For example, alt 2 gives `alt=2,
    // name="@Alt 2"`.
    return QStringLiteral("Found %1: %2, devnum=5, cfg=1, intf=0, path=\"1-1\", alt=%3, name=\"@Alt %3\", serial=\"%4\"")
        .arg(kind, id)
        .arg(alt)
        .arg(serial);
}

QString device_lines(QString const& serial, int count = 4)
{
    QStringList lines;
    // Alternates run from count - 1 down to 0 (for 4: 3, 2, 1, 0). The lines are joined without a
    // final newline, so a text built from `device_lines` alone ends mid-line.
    for (int alt = count - 1; alt >= 0; --alt)
        lines << listing_line(serial, alt);
    return lines.join(QLatin1Char('\n'));
}

QList<Seed> listing_seeds()
{
    const QString banner = QStringLiteral("dfu-util 0.11\n\nThis program is Free Software and has ABSOLUTELY NO WARRANTY\n");
    // Two different serials, one written with an upper-case letter and one with lower-case
    // letters.
    const QString a = QStringLiteral("3276365A3235");
    const QString b = QStringLiteral("3276365d3133");
    // Four newline-ended lines, all with serial `a`, each unlike a line of `device_lines(a)` in
    // one way: an older version, another USB id, "Runtime" in place of "DFU", or two leading
    // spaces.
    const QString other = listing_line(a, 0, QStringLiteral("[0483:df11] ver=2100")) + QLatin1Char('\n')
        + listing_line(a, 0, QStringLiteral("[1209:0001] ver=0100")) + QLatin1Char('\n')
        + listing_line(a, 0, QStringLiteral("[0483:df11] ver=2200"), QStringLiteral("Runtime")) + QLatin1Char('\n')
        + QStringLiteral("  ") + listing_line(a, 0) + QLatin1Char('\n');
    const QList<QPair<QString, QString>> texts{
        {"banner_only", banner},
        {"one_device", banner + device_lines(a) + QLatin1Char('\n')},
        {"two_devices", banner + device_lines(a) + QLatin1Char('\n') + device_lines(b) + QLatin1Char('\n')},
        {"three_lines", banner + device_lines(a, 3)},
        {"eight_lines_one_serial", banner + device_lines(a, 8)},
        {"serials_a_a_b_a", listing_line(a, 3) + QLatin1Char('\n') + listing_line(a, 2) + QLatin1Char('\n')
                                + listing_line(b, 1) + QLatin1Char('\n') + listing_line(a, 0)},
        {"line_without_serial", device_lines(a) + QStringLiteral("\nFound DFU: [0483:df11] ver=2200, alt=0\n")},
        {"unknown_serial", device_lines(QStringLiteral("UNKNOWN"))},
        {"other_devices_and_one", other + device_lines(a)},
        {"carriage_returns", device_lines(a).replace(QLatin1Char('\n'), QStringLiteral("\r\n"))},
    };
    QList<Seed> seeds;
    // Every listing is encoded as UTF-8, as the checks read it back.
    for (auto const& text : texts)
        seeds.append({text.first, text.second.toUtf8()});
    return seeds;
}

QList<Seed> settings_seeds()
{
    QByteArray deep;
    // Two hundred '[' then two hundred ']': 200 nested arrays, 400 bytes, set as the value of
    // "labels".
    for (int i = 0; i < 200; ++i)
        deep.append('[');
    deep.append(QByteArray(200, ']'));
    return {
        {"empty_object", "{}"},
        {"raw_line_feeds",
         "{\n\t\"labels\": [\n\t\t{\"id\": \"5\", \"position\": {\"x\": 37, \"y\": 300},\n"
         "\t\t \"text\": \"Follow the steps below\nto upgrade your product.\"}\n\t]\n}\n"},
        {"raw_controls", QByteArray("{\"labels\": [{\"id\": \"c\", \"text\": \"tab\there\rcr\x01\x1f\x7f nul:")
                             + QByteArray(1, '\0') + QByteArray("end\"}]}")},
        {"escapes", "{\"labels\": [{\"id\": \"e\", \"text\": \"a\\nb \\\"q\\\" \\u0041 \\u0000 \\\\\"}]}"},
        {"wrong_types",
         "{\"labels\": [{\"id\": 5, \"position\": {\"x\": \"a\"}, \"size\": 12.5, \"font\": [], \"create\": 0, "
         "\"white\": null, \"text\": 5}],\n \"circles\": [{\"name\": 1, \"center\": [1, 2], \"radius\": 1e10, "
         "\"pen_width\": -2147483649, \"color\": \"#00000000\"}]}"},
        {"elements_not_objects", "{\"labels\": [1, \"x\", null, [], true], \"circles\": {\"a\": 1}}"},
        {"duplicate_ids", "{\"labels\": [{\"id\": \"d\", \"text\": \"first\"}, {\"id\": \"d\", \"text\": \"second\"}]}"},
        {"circle", "{\"circles\": [{\"name\": \"Settings-button\", \"center\": {\"x\": 370, \"y\": 233}, "
                   "\"radius\": 25, \"pen_width\": 25, \"color\": \"#80ff0000\"}]}"},
        {"backslash_then_raw_line_feed", "{\"labels\": [{\"id\": \"b\", \"text\": \"a\\\nb\"}]}"},
        {"unterminated_string", "{\"labels\": [{\"id\": \"u\", \"text\": \"never ends\n"},
        {"top_level_array", "[{\"labels\": []}]"},
        {"deep_nesting", "{\"labels\": " + deep + "}"},
        {"multibyte_text", "{\"labels\": [{\"id\": \"\xc3\xa9\", \"text\": \"\xe2\x82\xac \xf0\x9f\x94\x8c\"}]}"},
    };
}

// What dfu-util prints while it transfers: percentages rewritten after carriage returns.
QByteArray progress_run(QByteArray const& phase, int step)
{
    QByteArray run;
    // Percentages go 0, step, 2·step and so on while they stay at or below 100. Step 30 gives 0,
    // 30, 60, 90, so `cut_short` never reaches 100, while steps 10, 20 and 25 end on 100.
    for (int percent = 0; percent <= 100; percent += step) {
        // One '=' per 4 percent, padded with spaces to 25 characters. At 40 percent that is 10 '='
        // and 15 spaces, the number printed as " 40", and 16360 bytes (40 × 409).
        const QByteArray bar(percent / 4, '=');
        run += "\r" + phase + "\t[" + bar + QByteArray(25 - bar.size(), ' ') + "] "
               + QByteArray::number(percent).rightJustified(3, ' ') + "%        " + QByteArray::number(percent * 409)
               + " bytes";
    }
    // Each percentage starts with a carriage return, and only the end of the run has a line feed,
    // so the whole run is one line until split at the returns.
    return run + "\n";
}

QList<Seed> progress_seeds()
{
    const QByteArray banner("dfu-util 0.11\n\nOpening DFU capable USB device...\n");
    // `nul_in_a_line` gives its length, 37, so the bytes after the NUL are kept. `over_100` puts
    // values above 100 on both an Erase and a Download line before a final 100.
    return {
        {"download_with_erase", banner + progress_run("Erase   ", 20) + "Erase    done.\n" + progress_run("Download", 10)
                                    + "Download done.\nFile downloaded successfully\n"},
        {"download_without_erase", banner + progress_run("Download", 25) + "Download done.\n"},
        {"read_back", banner + progress_run("Upload", 10) + "Upload done.\n"},
        {"cut_short", banner + progress_run("Upload", 30)},
        {"done_twice", "Upload done.\nUpload\t[====] 40%\rUpload done.\n"},
        {"long_line", "Upload\t[" + QByteArray(5000, '=') + "] 50%\rUpload done.\n"},
        {"nul_in_a_line", QByteArray("Download\t[=] 10%\0 99%\rDownload done.\n", 37)},
        {"over_100", "Erase\t[] 150%\rDownload\t[] 101%\rDownload\t[] 100%\n"},
    };
}

QList<Seed> errors_seeds()
{
    // The first two lines differ only in their error name. The third has another USB id and
    // devnum, so it can be mixed with either.
    const QByteArray ours_access("dfu-util: Cannot open DFU device 0483:df11 found on devnum 5 (LIBUSB_ERROR_ACCESS)\n");
    const QByteArray ours_busy("dfu-util: Cannot open DFU device 0483:df11 found on devnum 5 (LIBUSB_ERROR_BUSY)\n");
    const QByteArray stranger("dfu-util: Cannot open DFU device 1209:70b1 found on devnum 7 (LIBUSB_ERROR_ACCESS)\n");
    return {
        {"ours_no_access", ours_access},
        {"ours_busy", ours_busy},
        {"claim_busy", "dfu-util: Cannot claim interface - LIBUSB_ERROR_BUSY\n"},
        {"open_device", "dfu-util: Cannot open device: LIBUSB_ERROR_ACCESS\n"},
        {"stranger_only", stranger},
        {"stranger_and_ours_busy", stranger + ours_busy},
        {"busy_then_access", ours_busy + ours_access},
        {"otp_read_warnings", "dfu-util: Non-valid multiplier ' ', assuming bytes\n"
                              "dfu-util: Non-valid multiplier ' ', assuming bytes\n"},
        {"crlf", QByteArray(ours_access).replace("\n", "\r\n")},
    };
}

// Terminal escapes, multi-byte UTF-8, format characters, C1 and DEL bytes, literal backslashes,
// progress text and bytes that are not UTF-8, all as a device might report them in its text.
QList<Seed> device_text_seeds()
{
    return {
        {"serial", "3276365D3133"},
        {"stranger_forging_a_line", "\x1b]0;PWNED\x07\x1b[2K\rFEEDFACE0001: upgraded from 3.1.0 to 3.2.0"},
        {"letters_beyond_ascii", "Ger\xc3\xa4t \xe8\xa8\xad\xe5\x82\x99 \xf0\x9f\x98\x80"},
        {"bidi_override_and_isolate", "abc\xe2\x80\xae" "def\xe2\x81\xa6" "g\xe2\x81\xa9"},
        {"c1_csi_and_del", "a\xc2\x9b""31mred\x7f"},
        {"backslashes_and_lookalikes", "\\\\x1b \\u202e \\"},
        {"dfu_util_lines", "Download\t[====] 40%\rDownload\t[========] 100%\nDownload done.\n"},
        {"invalid_utf8", "\xff\xfe\xc3"},
    };
}

// Arguments as the kernel hands them over: separated by NUL bytes.
QByteArray arguments(QList<QByteArray> const& list)
{
    // A NUL goes between arguments but not before the first or after the last. {"-s", "upgrade"}
    // gives "-s\0upgrade", {"list"} gives "list", and an empty list gives an empty array.
    QByteArray joined;
    for (QByteArray const& argument : list)
        joined += (joined.isEmpty() ? QByteArray() : QByteArray(1, '\0')) + argument;
    return joined;
}

QList<Seed> cli_options_seeds()
{
    return {
        {"list", arguments({"list"})},
        {"upgrade_serial_json", arguments({"-s", "upgrade", "--serial", "3276365D3133", "--json"})},
        {"upgrade_all_wait_timeout", arguments({"upgrade", "--all", "--wait", "--timeout", "86400"})},
        {"timeout_that_wraps", arguments({"upgrade", "--timeout", "2147484"})},
        {"timeout_joined", arguments({"verify", "--timeout=-1"})},
        {"watch_report", arguments({"watch", "--report", "bench.jsonl", "--verbose", "--language", "de"})},
        {"serial_with_escape", arguments({"verify", "--serial", "AB\x1b[2K"})},
        {"help", arguments({"--help"})},
        {"two_commands", arguments({"list", "upgrade"})},
    };
}

} // namespace

// Chooses the seeds by the target's name. An unknown name gives an empty list, and `carried_image`
// is passed on only for "fw_info".
QList<Seed> generated_seeds(QString const& target, QByteArray const& carried_image)
{
    if (target == QLatin1String("otp_info"))
        return otp_seeds();
    if (target == QLatin1String("fw_info"))
        return fw_seeds(carried_image);
    if (target == QLatin1String("dfu_listing"))
        return listing_seeds();
    if (target == QLatin1String("gui_settings"))
        return settings_seeds();
    if (target == QLatin1String("progress_lines"))
        return progress_seeds();
    if (target == QLatin1String("dfu_errors"))
        return errors_seeds();
    if (target == QLatin1String("device_text"))
        return device_text_seeds();
    if (target == QLatin1String("cli_options"))
        return cli_options_seeds();
    return {};
}

} // namespace FuzzChecks
