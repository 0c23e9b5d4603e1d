// Parsing the emulated bootloader's log lines, and the downloads they show.
#include "emulator_events.h"

#include <QRegularExpression>

#include <set>
#include <vector>

namespace Chaos {

namespace {

// Log addresses are absolute. Subtracting this base turns them into offsets within the image.
constexpr std::uint32_t flash_base = 0x08000000;
// Block index is the offset divided by this size; for example, 0x08001000 gives offset 4096, which
// is block 2.
constexpr int block_bytes = 2048;

// Gives 0 when the text is not hex. The patterns that feed it capture exactly eight hex digits,
// which always fit 32 bits.
std::uint32_t hex_value(QString const& text)
{
    bool ok = false;
    const std::uint32_t v = text.toUInt(&ok, 16);
    return ok ? v : 0;
}

} // namespace

// Reads, read errors, corrupted reads and unknown lines leave the device as it was.
bool EmulatorEvent::changes_the_device() const
{
    switch (kind) {
    case attach:
    case detach:
    case swap:
    case erase:
    case mass_erase:
    case write:
    case write_error:
    case leave:
    case vanish_download:
    case vanish_leave:
        return true;
    default:
        return false;
    }
}

EmulatorEvent parse_emulator_line(QString const& line)
{
    static const QRegularExpression ranged(QStringLiteral("^(erase|write|write-error|read) 0x([0-9A-Fa-f]{8}) (\\d+)$"));
    static const QRegularExpression addressed(QStringLiteral("^(read-error|read-corrupted) 0x([0-9A-Fa-f]{8})$"));
    static const QRegularExpression vanished(QStringLiteral("^vanish during download at 0x([0-9A-Fa-f]{8})$"));
    // A line that matches no form stays `other`, with address, length and serial left at zero or
    // empty.
    EmulatorEvent e;
    if (line.startsWith(QLatin1String("attach serial="))) {
        e.kind = EmulatorEvent::attach;
        // The size of the literal counts its terminating zero, so subtracting one skips exactly
        // the prefix.
        e.serial = line.mid(int(sizeof("attach serial=")) - 1);
    } else if (line == QLatin1String("detach")) {
        e.kind = EmulatorEvent::detach;
    } else if (line == QLatin1String("swap")) {
        e.kind = EmulatorEvent::swap;
    } else if (line == QLatin1String("mass-erase")) {
        e.kind = EmulatorEvent::mass_erase;
    } else if (line == QLatin1String("leave")) {
        e.kind = EmulatorEvent::leave;
    } else if (line == QLatin1String("vanish at leave")) {
        e.kind = EmulatorEvent::vanish_leave;
    } else if (const auto m = ranged.match(line); m.hasMatch()) {
        const QString what = m.captured(1);
        // Only "write-error" reaches the last branch, because the pattern admits just these four
        // words.
        e.kind = what == QLatin1String("erase")   ? EmulatorEvent::erase
                 : what == QLatin1String("write") ? EmulatorEvent::write
                 : what == QLatin1String("read")  ? EmulatorEvent::read
                                                  : EmulatorEvent::write_error;
        e.address = hex_value(m.captured(2));
        e.length = m.captured(3).toInt();
    } else if (const auto m = addressed.match(line); m.hasMatch()) {
        e.kind = m.captured(1) == QLatin1String("read-error") ? EmulatorEvent::read_error
                                                              : EmulatorEvent::read_corrupted;
        e.address = hex_value(m.captured(2));
    } else if (const auto m = vanished.match(line); m.hasMatch()) {
        e.kind = EmulatorEvent::vanish_download;
        e.address = hex_value(m.captured(1));
    }
    return e;
}

QString run_end_text(DownloadRun::End end)
{
    switch (end) {
    case DownloadRun::completed: return QStringLiteral("completed");
    case DownloadRun::write_error: return QStringLiteral("write error");
    case DownloadRun::vanished: return QStringLiteral("device vanished");
    case DownloadRun::swapped_out: return QStringLiteral("swapped out");
    case DownloadRun::cut_short: return QStringLiteral("cut short");
    case DownloadRun::running: return QStringLiteral("running");
    }
    return QString();
}

QList<DownloadRun> download_runs(QList<EmulatorEvent> const& events, int image_bytes)
{
    // Rounds up, so a partial last block counts. For example, 5000 bytes make 3 blocks.
    const int blocks = (image_bytes + block_bytes - 1) / block_bytes;
    QList<DownloadRun> runs;
    QString serial;
    bool open = false;
    std::set<int> written;
    // dfu-util erases what it needs, in ascending order, before or between its writes,
    // which ascend too: an erase at or below one already made, or a block written twice,
    // is another download.
    std::int64_t highest_erase = -1;

    // Does nothing when no run is open, so an end seen twice never overwrites the first end
    // recorded.
    auto close = [&](DownloadRun::End end, qint64 ms) {
        if (!open)
            return;
        runs.last().end = end;
        runs.last().end_ms = ms;
        runs.last().blocks_written = int(written.size());
        open = false;
    };
    for (int i = 0; i < events.size(); ++i) {
        EmulatorEvent const& e = events[i];
        switch (e.kind) {
        case EmulatorEvent::attach:
            close(DownloadRun::cut_short, e.ms);
            serial = e.serial;
            break;
        case EmulatorEvent::detach:
            // The bus logs a swap right after it unplugged the device for it.
            close(i + 1 < events.size() && events[i + 1].kind == EmulatorEvent::swap ? DownloadRun::swapped_out
                                                                                   : DownloadRun::cut_short,
                  e.ms);
            break;
        case EmulatorEvent::swap:
            close(DownloadRun::swapped_out, e.ms);
            break;
        case EmulatorEvent::erase:
        case EmulatorEvent::mass_erase:
        case EmulatorEvent::write: {
            // A mass erase counts as offset 0. An address below the flash base gives a negative
            // offset.
            const std::int64_t offset = e.kind == EmulatorEvent::mass_erase ? 0 : std::int64_t(e.address) - flash_base;
            const bool erases = e.kind != EmulatorEvent::write;
            // For example, erase 0x08000000, then write blocks 0 and 1, then erase 0x08000000
            // again. The last erase has offset 0, which is at or below the highest erase so far
            // (0), so the first run is cut short and a new one opens.
            const bool again = open
                               && (erases ? e.kind == EmulatorEvent::mass_erase || offset <= highest_erase
                                          : written.count(int(offset / block_bytes)) > 0);
            if (again)
                close(DownloadRun::cut_short, e.ms);
            if (!open) {
                DownloadRun run;
                run.serial = serial;
                run.start_ms = e.ms;
                runs << run;
                open = true;
                written.clear();
                highest_erase = -1;
            }
            if (erases)
                highest_erase = std::max(highest_erase, e.kind == EmulatorEvent::mass_erase ? std::int64_t(1) << 40 : offset);
            // Writes below the flash base are not counted as blocks.
            if (e.kind == EmulatorEvent::write && offset >= 0)
                written.insert(int(offset / block_bytes));
            // Updated on every erase or write, so a run that is still `running` at the end of the
            // events reports its progress.
            runs.last().blocks_written = int(written.size());
            break;
        }
        case EmulatorEvent::write_error:
            close(DownloadRun::write_error, e.ms);
            break;
        case EmulatorEvent::vanish_download:
            close(DownloadRun::vanished, e.ms);
            break;
        case EmulatorEvent::leave:
        case EmulatorEvent::vanish_leave: {
            // Completed only if every block from 0 to `blocks` − 1 was written; with an empty
            // image there are no blocks, so this holds. A leave with no open run is ignored by
            // `close`.
            bool all = true;
            for (int b = 0; b < blocks; ++b)
                all = all && written.count(b);
            close(all ? DownloadRun::completed : DownloadRun::cut_short, e.ms);
            break;
        }
        // Reads and their errors neither open nor close a run.
        default:
            break;
        }
    }
    return runs;
}

// Coverage is tracked byte by byte. Reads below the flash base, and bytes past `image_bytes`, are
// ignored. For example, reads of 2048 bytes at 0x08000000 and 0x08000800 cover a 4096-byte image.
// A zero or negative size gives an empty vector, which counts as covered.
bool reads_cover_image(QList<EmulatorEvent> const& events, int image_bytes)
{
    std::vector<bool> covered(size_t(std::max(0, image_bytes)), false);
    for (EmulatorEvent const& e : events) {
        if (e.kind != EmulatorEvent::read || e.address < flash_base)
            continue;
        const std::int64_t from = std::int64_t(e.address) - flash_base;
        for (std::int64_t i = from; i < from + e.length && i < image_bytes; ++i)
            covered[size_t(i)] = true;
    }
    for (bool c : covered)
        if (!c)
            return false;
    return true;
}

} // namespace Chaos
