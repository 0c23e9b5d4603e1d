// What the emulated bootloader's own log says happened to the device, and what follows from it.
#pragma once

#include <QList>
#include <QString>

#include <cstdint>

namespace Chaos {

struct EmulatorEvent {
    enum Kind {
        attach,          // serial: the device that came
        detach,
        swap,            // another device takes the place of the one attached
        erase,           // address, length
        mass_erase,
        write,           // address, length
        write_error,     // address, length
        read,            // address, length
        read_error,      // address
        read_corrupted,  // address
        leave,           // the device left DFU mode after a download
        vanish_download, // address: it disappeared during a download
        vanish_leave,    // it disappeared instead of answering the leave
        other,
    };
    Kind kind = other;
    std::uint32_t address = 0;
    int length = 0;
    QString serial;
    // When the soak saw the line, in ms of its own clock.
    qint64 ms = 0;

    bool changes_the_device() const;
};

EmulatorEvent parse_emulator_line(QString const& line);

// One dfu-util download as the device saw it: from its first erase or write to its end.
struct DownloadRun {
    enum End {
        completed,   // every block of the image written, then leave (or the vanishing at leave)
        write_error, // the device refused a block
        vanished,    // the device disappeared during the download
        swapped_out, // the user put another device in its place during the download
        cut_short,   // it stopped with no reason on the device's side
        running,     // no end yet
    };
    QString serial;
    qint64 start_ms = 0;
    qint64 end_ms = -1;
    End end = running;
    int blocks_written = 0;
};

QString run_end_text(DownloadRun::End end);

// The downloads in `events`, in order. A download ends at its leave or its failure; a
// new one starts when the host erases or writes at or below what it already wrote; a
// download still open when another device is swapped in was swapped out, one still open
// when the device goes otherwise, or when another starts, was cut short.
QList<DownloadRun> download_runs(QList<EmulatorEvent> const& events, int image_bytes);

// True when the reads of flash among `events` cover [0, image_bytes).
bool reads_cover_image(QList<EmulatorEvent> const& events, int image_bytes);

} // namespace Chaos
