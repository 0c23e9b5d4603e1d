<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>Cli</name>
    <message>
        <source>No device with serial %1 is connected.</source>
        <translation>Kein Gerät mit der Seriennummer %1 ist angeschlossen.</translation>
    </message>
    <message>
        <source>No DFU device is connected. Disconnect the device&apos;s power cable, press its &quot;Settings&quot; button while connecting the power cable again, and connect the USB cable.</source>
        <translation>Kein DFU-Gerät ist angeschlossen. Ziehen Sie das Netzkabel des Geräts ab, stecken Sie es mit gedrückter „Settings“-Taste wieder ein und schließen Sie das USB-Kabel an.</translation>
    </message>
    <message>
        <source>(without serial)</source>
        <translation>(ohne Seriennummer)</translation>
    </message>
    <message>
        <source>%1 DFU devices are connected (%2): name one with --serial, or use --all. Nothing was written.</source>
        <translation>%1 DFU-Geräte sind angeschlossen (%2): Nennen Sie eines mit --serial oder verwenden Sie --all. Es wurde nichts geschrieben.</translation>
    </message>
    <message>
        <source>dfu-util could not list the devices (--verbose shows why).</source>
        <translation>dfu-util konnte die Geräte nicht auflisten (--verbose zeigt, warum).</translation>
    </message>
    <message>
        <source>No DFU device is connected.</source>
        <translation>Kein DFU-Gerät ist angeschlossen.</translation>
    </message>
    <message>
        <source>No device came within %1 s.</source>
        <translation>Innerhalb von %1 s kam kein Gerät.</translation>
    </message>
    <message>
        <source>Watching for devices; each one plugged in is upgraded. Stop with Ctrl-C.</source>
        <translation>Warte auf Geräte; jedes angeschlossene wird aktualisiert. Beenden mit Strg-C.</translation>
    </message>
    <message>
        <source>Use the simulated dfu-util instead of devices.</source>
        <translation>Das simulierte dfu-util statt echter Geräte verwenden.</translation>
    </message>
    <message>
        <source>Print one JSON object per device on standard output.</source>
        <translation>Ein JSON-Objekt je Gerät auf die Standardausgabe schreiben.</translation>
    </message>
    <message>
        <source>upgrade, verify: the device with this serial number.</source>
        <translation>upgrade, verify: das Gerät mit dieser Seriennummer.</translation>
    </message>
    <message>
        <source>SERIAL</source>
        <translation>SERIENNR</translation>
    </message>
    <message>
        <source>upgrade, verify: every listed device, one after another.</source>
        <translation>upgrade, verify: jedes gelistete Gerät, eines nach dem anderen.</translation>
    </message>
    <message>
        <source>How long a device is waited for: to come back after the write, or with --wait to be connected (default %1).</source>
        <translation>Wie lange auf ein Gerät gewartet wird: auf seine Rückkehr nach dem Schreiben, oder mit --wait auf seinen Anschluss (Standard %1).</translation>
    </message>
    <message>
        <source>SECONDS</source>
        <translation>SEKUNDEN</translation>
    </message>
    <message>
        <source>upgrade, verify: wait up to --timeout for a device when none is connected.</source>
        <translation>upgrade, verify: bis zu --timeout auf ein Gerät warten, wenn keines angeschlossen ist.</translation>
    </message>
    <message>
        <source>watch: append one JSON line per device to FILE as each one ends.</source>
        <translation>watch: eine JSON-Zeile je Gerät an DATEI anhängen, sobald es fertig ist.</translation>
    </message>
    <message>
        <source>FILE</source>
        <translation>DATEI</translation>
    </message>
    <message>
        <source>Also print the tool&apos;s log on standard error.</source>
        <translation>Auch das Protokoll des Programms auf die Standardfehlerausgabe schreiben.</translation>
    </message>
    <message>
        <source>list, upgrade, verify or watch.</source>
        <translation>list, upgrade, verify oder watch.</translation>
    </message>
    <message>
        <source>no command given (list, upgrade, verify or watch)</source>
        <translation>kein Befehl angegeben (list, upgrade, verify oder watch)</translation>
    </message>
    <message>
        <source>one command at a time, not &apos;%1&apos;</source>
        <translation>nur ein Befehl auf einmal, nicht „%1“</translation>
    </message>
    <message>
        <source>unknown command &apos;%1&apos; (list, upgrade, verify or watch)</source>
        <translation>unbekannter Befehl „%1“ (list, upgrade, verify oder watch)</translation>
    </message>
    <message>
        <source>--language takes de, en, es or fr, not &apos;%1&apos;</source>
        <translation>--language erwartet de, en, es oder fr, nicht „%1“</translation>
    </message>
    <message>
        <source>--serial needs a serial number</source>
        <translation>--serial braucht eine Seriennummer</translation>
    </message>
    <message>
        <source>--serial and --all exclude each other</source>
        <translation>--serial und --all schließen einander aus</translation>
    </message>
    <message>
        <source>--serial, --all and --wait go with upgrade and verify</source>
        <translation>--serial, --all und --wait gehören zu upgrade und verify</translation>
    </message>
    <message>
        <source>--report goes with watch</source>
        <translation>--report gehört zu watch</translation>
    </message>
    <message>
        <source>--report needs a file name</source>
        <translation>--report braucht einen Dateinamen</translation>
    </message>
    <message>
        <source>Upgrades Vantrel devices in their DFU bootloader (USB 0483:df11) with the firmware it
carries, for service benches and scripts; it needs no display.

Commands:
  list      every DFU device with its serial, product, firmware revision and verdict
            (upgrade, current, refused or unusable)
  upgrade   write the carried firmware to the one device connected (or --serial SERIAL, or
            --all), wait for it to come back, read it back and compare it byte for byte;
            a device that runs the carried revision is verified, not written
  verify    read back and compare without writing
  watch     wait for devices and upgrade each one plugged in, until Ctrl-C, SIGTERM or
            SIGHUP (a write under way is finished first)

Only devices whose identity names the carried firmware&apos;s product are written. With
several devices connected, upgrade and verify touch none unless --serial or --all
says which; every device command names its device by serial.</source>
        <translation>Aktualisiert Vantrel-Geräte in ihrem DFU-Bootloader (USB 0483:df11) mit der
mitgelieferten Firmware, für Servicearbeitsplätze und Skripte; braucht keinen
Bildschirm.

Befehle:
  list      jedes DFU-Gerät mit Seriennummer, Produkt, Firmware-Version und
            Einstufung (upgrade, current, refused oder unusable)
  upgrade   schreibt die mitgelieferte Firmware auf das eine angeschlossene
            Gerät (oder --serial SERIENNR, oder --all), wartet auf seine
            Rückkehr, liest sie zurück und vergleicht Byte für Byte; ein Gerät
            mit der mitgelieferten Version wird geprüft, nicht beschrieben
  verify    zurücklesen und vergleichen, ohne zu schreiben
  watch     wartet auf Geräte und aktualisiert jedes angeschlossene, bis
            Strg-C, SIGTERM oder SIGHUP (ein laufendes Schreiben wird erst
            beendet)

Beschrieben werden nur Geräte, deren Kennung das Produkt der mitgelieferten
Firmware nennt. Sind mehrere Geräte angeschlossen, berühren upgrade und verify
keines, solange --serial oder --all nicht sagt, welches; jeder Gerätebefehl
nennt sein Gerät mit der Seriennummer.</translation>
    </message>
    <message>
        <source>Usage: vantrel-upgrade-cli [options] COMMAND</source>
        <translation>Aufruf: vantrel-upgrade-cli [Optionen] BEFEHL</translation>
    </message>
    <message>
        <source>Exit status:
  0    every device ended verified (upgraded or current); list: devices were listed
  1    usage error
  2    no device: none connected, none with that serial, several without --serial or
       --all, none came within --timeout, or one was gone before its turn (gone)
  3    a device was refused (another product, blank identity, unknown product) or
       cannot be used (no permission, busy, unreadable)
  4    the write failed, or was ended (it fell silent, or a third Ctrl-C)
  5    the read-back differs from the firmware
  6    written, but the device did not come back to be verified
  7    the tool cannot work: a start-up failure, or another instance (window or
       command line) already runs for this user
  130  interrupted (SIGINT, SIGTERM, SIGHUP) before a write began
With --all, and for watch, the highest status of its devices.

Stopping:
  Ctrl-C, SIGTERM or SIGHUP stop the tool; a write under way is finished first
  (the device then ends not-back or write-failed). A third Ctrl-C within 5 s
  ends the write at once: the device then has no working firmware until an
  upgrade succeeds (write-failed, status 4). A write during which dfu-util
  prints nothing for 60 s is ended as well (VANTREL_DOWNLOAD_SILENCE_LIMIT_MS).
</source>
        <translation>Exit-Status:
  0    jedes Gerät endete geprüft (aktualisiert oder aktuell); list: Geräte
       wurden gelistet
  1    Aufruffehler
  2    kein Gerät: keines angeschlossen, keines mit dieser Seriennummer,
       mehrere ohne --serial oder --all, keines kam innerhalb von --timeout,
       oder eines war fort, bevor es an der Reihe war (gone)
  3    ein Gerät wurde abgelehnt (anderes Produkt, leere Kennung, unbekanntes
       Produkt) oder ist nicht verwendbar (keine Berechtigung, belegt, nicht
       lesbar)
  4    das Schreiben schlug fehl oder wurde beendet (es verstummte, oder ein
       drittes Strg-C)
  5    das Zurückgelesene weicht von der Firmware ab
  6    geschrieben, aber das Gerät kam zur Prüfung nicht zurück
  7    das Programm kann nicht arbeiten: ein Fehler beim Start, oder eine
       andere Instanz (Fenster oder Kommandozeile) läuft bereits für diesen
       Benutzer
  130  unterbrochen (SIGINT, SIGTERM, SIGHUP), bevor ein Schreiben begann
Mit --all und für watch der höchste Status seiner Geräte.

Anhalten:
  Strg-C, SIGTERM oder SIGHUP halten das Programm an; ein laufendes Schreiben
  wird erst beendet (das Gerät endet dann not-back oder write-failed). Ein
  drittes Strg-C innerhalb von 5 s beendet das Schreiben sofort: Das Gerät hat
  dann keine funktionierende Firmware, bis eine Aktualisierung gelingt
  (write-failed, Status 4). Ein Schreiben, bei dem dfu-util 60 s lang nichts
  ausgibt, wird ebenfalls beendet (VANTREL_DOWNLOAD_SILENCE_LIMIT_MS).
</translation>
    </message>
    <message>
        <source>writing</source>
        <translation>Schreiben</translation>
    </message>
    <message>
        <source>reading back</source>
        <translation>Zurücklesen</translation>
    </message>
    <message>
        <source>waiting</source>
        <translation>Warten</translation>
    </message>
    <message>
        <source>(device without serial)</source>
        <translation>(Gerät ohne Seriennummer)</translation>
    </message>
    <message>
        <source>refused: another product</source>
        <translation>abgelehnt: ein anderes Produkt</translation>
    </message>
    <message>
        <source>refused: no product identity (blank OTP area)</source>
        <translation>abgelehnt: keine Produktkennung (leerer OTP-Bereich)</translation>
    </message>
    <message>
        <source>refused: unknown product</source>
        <translation>abgelehnt: unbekanntes Produkt</translation>
    </message>
    <message>
        <source>cannot be used: no permission to open it (install the udev rule 70-vantrel-dfu.rules, then reconnect it)</source>
        <translation>nicht verwendbar: keine Berechtigung zum Öffnen (installieren Sie die udev-Regel 70-vantrel-dfu.rules und schließen Sie es neu an)</translation>
    </message>
    <message>
        <source>cannot be used: another program holds it</source>
        <translation>nicht verwendbar: ein anderes Programm belegt es</translation>
    </message>
    <message>
        <source>cannot be used: it could not be read</source>
        <translation>nicht verwendbar: es konnte nicht gelesen werden</translation>
    </message>
    <message>
        <source>upgrade offered</source>
        <translation>Aktualisierung möglich</translation>
    </message>
    <message>
        <source>runs the carried firmware</source>
        <translation>hat die mitgelieferte Firmware</translation>
    </message>
    <message>
        <source>unknown product</source>
        <translation>unbekanntes Produkt</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>unbekannt</translation>
    </message>
    <message>
        <source>%1  %2, firmware %3: %4</source>
        <translation>%1  %2, Firmware %3: %4</translation>
    </message>
    <message>
        <source>%1: %2 (%3 s)</source>
        <translation>%1: %2 (%3 s)</translation>
    </message>
    <message>
        <source>upgraded from %1 to %2, read back and verified</source>
        <translation>von %1 auf %2 aktualisiert, zurückgelesen und geprüft</translation>
    </message>
    <message>
        <source>an unknown revision</source>
        <translation>einer unbekannten Version</translation>
    </message>
    <message>
        <source>already runs %1; read back and verified, nothing written</source>
        <translation>hat bereits %1; zurückgelesen und geprüft, nichts geschrieben</translation>
    </message>
    <message>
        <source>the write was ended on request: the device has no working firmware now, but stays in its bootloader; upgrade it again</source>
        <translation>das Schreiben wurde auf Wunsch beendet: Das Gerät hat jetzt keine funktionierende Firmware, bleibt aber im Bootloader; aktualisieren Sie es erneut</translation>
    </message>
    <message>
        <source>the write was ended: dfu-util printed nothing for too long; the device has no working firmware now, but stays in its bootloader; keep it connected and upgrade it again</source>
        <translation>das Schreiben wurde beendet: dfu-util hat zu lange nichts ausgegeben; das Gerät hat jetzt keine funktionierende Firmware, bleibt aber im Bootloader; lassen Sie es angeschlossen und aktualisieren Sie es erneut</translation>
    </message>
    <message>
        <source>the write failed (dfu-util exit status %1): the device has no working firmware now, but stays in its bootloader; keep it connected and upgrade it again</source>
        <translation>das Schreiben ist fehlgeschlagen (Exit-Status von dfu-util %1): Das Gerät hat jetzt keine funktionierende Firmware, bleibt aber im Bootloader; lassen Sie es angeschlossen und aktualisieren Sie es erneut</translation>
    </message>
    <message>
        <source>the read-back failed: the firmware in the device is not verified</source>
        <translation>das Zurücklesen ist fehlgeschlagen: Die Firmware im Gerät ist nicht geprüft</translation>
    </message>
    <message>
        <source>written, but the read-back differs from the firmware; upgrade it again</source>
        <translation>geschrieben, aber das Zurückgelesene weicht von der Firmware ab; aktualisieren Sie es erneut</translation>
    </message>
    <message>
        <source>the read-back differs from the carried firmware</source>
        <translation>das Zurückgelesene weicht von der mitgelieferten Firmware ab</translation>
    </message>
    <message>
        <source>written, not verified: interrupted before the read-back</source>
        <translation>geschrieben, nicht geprüft: vor dem Zurücklesen unterbrochen</translation>
    </message>
    <message>
        <source>written, not verified: the device did not come back in its bootloader in time</source>
        <translation>geschrieben, nicht geprüft: Das Gerät kam nicht rechtzeitig in den Bootloader zurück</translation>
    </message>
    <message>
        <source>%1: writing the firmware; do not disconnect the device</source>
        <translation>%1: Firmware wird geschrieben; trennen Sie das Gerät nicht</translation>
    </message>
    <message>
        <source>%1: firmware written. Waiting up to %2 s for the device to come back in its bootloader; if it does not by itself, disconnect its power cable, press its &quot;Settings&quot; button while connecting the power cable again, and keep the USB cable connected</source>
        <translation>%1: Firmware geschrieben. Warte bis zu %2 s, bis das Gerät in seinen Bootloader zurückkehrt; tut es das nicht von selbst, ziehen Sie sein Netzkabel ab, stecken Sie es mit gedrückter „Settings“-Taste wieder ein und lassen Sie das USB-Kabel angeschlossen</translation>
    </message>
    <message>
        <source>%1: reading back and comparing</source>
        <translation>%1: Zurücklesen und Vergleichen</translation>
    </message>
    <message>
        <source>%1: %2 %3%</source>
        <translation>%1: %2 %3%</translation>
    </message>
    <message>
        <source>the upgrade tool is already running (process %1, its window or its command line); only one may work the devices at a time</source>
        <translation>das Aktualisierungsprogramm läuft bereits (Prozess %1, sein Fenster oder seine Kommandozeile); nur eines darf zugleich mit den Geräten arbeiten</translation>
    </message>
    <message>
        <source>it cannot create its working directory in %1 (%2)</source>
        <translation>es kann sein Arbeitsverzeichnis in %1 nicht anlegen (%2)</translation>
    </message>
    <message>
        <source>it cannot unpack its files into %1</source>
        <translation>es kann seine Dateien nicht nach %1 entpacken</translation>
    </message>
    <message>
        <source>the simulated dfu-util does not run</source>
        <translation>das simulierte dfu-util läuft nicht</translation>
    </message>
    <message>
        <source>its temporary folder %1 does not allow running programs (noexec); start it with TMPDIR set to a folder that does, e.g. TMPDIR=$HOME/.cache vantrel-upgrade-cli</source>
        <translation>sein temporärer Ordner %1 verbietet das Ausführen von Programmen (noexec); starten Sie es mit einem TMPDIR, der es erlaubt, z. B. TMPDIR=$HOME/.cache vantrel-upgrade-cli</translation>
    </message>
    <message>
        <source>the dfu-util it carries does not run on this computer</source>
        <translation>das mitgelieferte dfu-util läuft auf diesem Computer nicht</translation>
    </message>
    <message>
        <source>the firmware it carries has no valid info block</source>
        <translation>die mitgelieferte Firmware hat keinen gültigen Infoblock</translation>
    </message>
    <message>
        <source>Run &apos;vantrel-upgrade-cli --help&apos; for the commands and options.</source>
        <translation>„vantrel-upgrade-cli --help“ zeigt die Befehle und Optionen.</translation>
    </message>
    <message>
        <source>vantrel-upgrade-cli cannot work: %1.</source>
        <translation>vantrel-upgrade-cli kann nicht arbeiten: %1.</translation>
    </message>
    <message>
        <source>vantrel-upgrade-cli cannot work: it cannot write the report %1 (%2).</source>
        <translation>vantrel-upgrade-cli kann nicht arbeiten: Es kann den Bericht %1 nicht schreiben (%2).</translation>
    </message>
    <message>
        <source>Interrupted: the write under way is finished first; do not disconnect the device.</source>
        <translation>Unterbrochen: Das laufende Schreiben wird erst beendet; trennen Sie das Gerät nicht.</translation>
    </message>
    <message>
        <source>Interrupted.</source>
        <translation>Unterbrochen.</translation>
    </message>
    <message>
        <source>The write is still under way. A third Ctrl-C within 5 s ends it now; the device will then not start normally until an upgrade succeeds.</source>
        <translation>Das Schreiben läuft noch. Ein drittes Strg-C innerhalb von 5 s beendet es sofort; das Gerät startet dann erst wieder normal, wenn eine Aktualisierung gelingt.</translation>
    </message>
    <message>
        <source>vantrel-upgrade-cli: third interrupt within 5 s: ending the firmware download now; the device will not start normally until an upgrade succeeds.</source>
        <translation>vantrel-upgrade-cli: drittes Unterbrechen innerhalb von 5 s: Das Schreiben der Firmware wird jetzt beendet; das Gerät startet erst wieder normal, wenn eine Aktualisierung gelingt.</translation>
    </message>
    <message>
        <source>command</source>
        <translation>Befehl</translation>
    </message>
    <message>
        <source>it was no longer connected when its turn came; nothing was written</source>
        <translation>es war nicht mehr angeschlossen, als es an der Reihe war; nichts wurde geschrieben</translation>
    </message>
    <message>
        <source>--timeout takes a number of seconds from %1 to %2 (a day), not &apos;%3&apos;</source>
        <translation>--timeout erwartet eine Sekundenzahl von %1 bis %2 (ein Tag), nicht „%3“</translation>
    </message>
    <message>
        <source>--serial takes a serial number of at most %1 printable characters</source>
        <translation>--serial erwartet eine Seriennummer aus höchstens %1 druckbaren Zeichen</translation>
    </message>
    <message>
        <source>the upgrade tool is already running in another process (its window or its command line); only one may work the devices at a time</source>
        <translation>das Aktualisierungsprogramm läuft bereits in einem anderen Prozess (sein Fenster oder seine Kommandozeile); nur eines darf zugleich mit den Geräten arbeiten</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Use simulated device interaction.</source>
        <translation>Ein simuliertes Gerät statt des echten verwenden.</translation>
    </message>
    <message>
        <source>Disable use of simulated device interaction.</source>
        <translation>Kein simuliertes Gerät verwenden.</translation>
    </message>
    <message>
        <source>Upgrades the firmware of Vantrel devices in their DFU bootloader, in a window.
On a service bench without a display, use vantrel-upgrade-cli.</source>
        <translation>Aktualisiert die Firmware von Vantrel-Geräten in ihrem DFU-Bootloader, in einem
Fenster. Auf einem Servicearbeitsplatz ohne Bildschirm: vantrel-upgrade-cli.</translation>
    </message>
    <message>
        <source>Enable use of log window (open it with Ctrl+L)</source>
        <translation>Protokollfenster verwenden (mit Strg+L öffnen)</translation>
    </message>
    <message>
        <source>--language takes de, en, es or fr, not &apos;%1&apos;</source>
        <translation>--language erwartet de, en, es oder fr, nicht „%1“</translation>
    </message>
</context>
<context>
    <name>Language</name>
    <message>
        <source>Displays help on commandline options.</source>
        <translation>Zeigt die Hilfe zu den Befehlszeilenoptionen an.</translation>
    </message>
    <message>
        <source>Displays version information.</source>
        <translation>Zeigt Versionsinformationen an.</translation>
    </message>
    <message>
        <source>Speak this language: de, en, es or fr (default: the system&apos;s).</source>
        <translation>Sprache der Oberfläche: de, en, es oder fr (Standard: die des Systems).</translation>
    </message>
    <message>
        <source>code</source>
        <translation>Code</translation>
    </message>
</context>
<context>
    <name>Layout</name>
    <message>
        <source>Firmware upgrade</source>
        <translation>Firmware-Aktualisierung</translation>
    </message>
    <message>
        <source>Firmware version:</source>
        <translation>Firmware-Version:</translation>
    </message>
    <message>
        <source>Follow the steps below
to upgrade your product.</source>
        <translation>Folgen Sie den Schritten unten,
um Ihr Produkt zu aktualisieren.</translation>
    </message>
    <message>
        <source>1. Disconnect power cable</source>
        <translation>1. Netzkabel abziehen</translation>
    </message>
    <message>
        <source>2. Press &quot;Settings&quot; while
    connecting power cable</source>
        <translation>2. „Settings“ gedrückt halten
    und Netzkabel einstecken</translation>
    </message>
    <message>
        <source>3. Connect USB cable</source>
        <translation>3. USB-Kabel verbinden</translation>
    </message>
    <message>
        <source>4. Click here to start upgrade</source>
        <translation>4. Hier klicken zum Aktualisieren</translation>
    </message>
    <message>
        <source>The USB cable must have a &apos;Micro B&apos; plug and a &apos;Type A&apos; plug.</source>
        <translation>Das USB-Kabel braucht einen Micro-B- und einen Typ-A-Stecker.</translation>
    </message>
    <message>
        <source>Simulator mode</source>
        <translation>Simulatormodus</translation>
    </message>
    <message>
        <source>Debug mode</source>
        <translation>Fehlersuchmodus</translation>
    </message>
</context>
<context>
    <name>LogWindowDialog</name>
    <message>
        <source>clear</source>
        <translation>Leeren</translation>
    </message>
    <message>
        <source>save output</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>hide log</source>
        <translation>Ausblenden</translation>
    </message>
    <message>
        <source>%1/logfile-%2.txt</source>
        <translation>%1/logfile-%2.txt</translation>
    </message>
    <message>
        <source>Save Log Output</source>
        <translation>Protokoll speichern</translation>
    </message>
    <message>
        <source>Text Files (*.txt);;All Files (*)</source>
        <translation>Textdateien (*.txt);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>&lt;nobr&gt;File &apos;%1&apos;&lt;br/&gt;cannot be opened for writing.&lt;br/&gt;&lt;br/&gt;The log output could &lt;b&gt;not&lt;/b&gt; be saved!&lt;/nobr&gt;</source>
        <translation>&lt;nobr&gt;Die Datei „%1“&lt;br/&gt;kann nicht zum Schreiben geöffnet werden.&lt;br/&gt;&lt;br/&gt;Das Protokoll wurde &lt;b&gt;nicht&lt;/b&gt; gespeichert!&lt;/nobr&gt;</translation>
    </message>
    <message>
        <source>Log</source>
        <translation>Protokoll</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Status: %1</source>
        <translation>Status: %1</translation>
    </message>
    <message>
        <source>Error: %1</source>
        <translation>Fehler: %1</translation>
    </message>
</context>
<context>
    <name>ProgressBar</name>
    <message>
        <source>Upgrade progress</source>
        <translation>Fortschritt der Aktualisierung</translation>
    </message>
</context>
<context>
    <name>TerminationSignals</name>
    <message>
        <source>start-up is not done yet; the program ends when it is (a second signal ends it now)</source>
        <translation>der Start ist noch nicht abgeschlossen; das Programm endet, sobald er es ist (ein zweites Signal beendet es sofort)</translation>
    </message>
    <message>
        <source>a second signal before start-up was done: ending now</source>
        <translation>ein zweites Signal vor Abschluss des Starts: Ende jetzt</translation>
    </message>
</context>
<context>
    <name>Words</name>
    <message>
        <source>Vantrel Firmware Upgrade Tool</source>
        <translation>Vantrel – Firmware-Aktualisierung</translation>
    </message>
    <message>
        <source>Connected to %1 (firmware %2).</source>
        <translation>Verbunden mit %1 (Firmware %2).</translation>
    </message>
    <message>
        <source>Connected to %1 (firmware version unknown).</source>
        <translation>Verbunden mit %1 (Firmware-Version unbekannt).</translation>
    </message>
    <message>
        <source>Connected to %1 (firmware %2).
This installs an older version: %3.</source>
        <translation>Verbunden mit %1 (Firmware %2).
Damit wird eine ältere Version installiert: %3.</translation>
    </message>
    <message>
        <source>Connected to a device without a product identity (its OTP area is blank).</source>
        <translation>Verbunden mit einem Gerät ohne Produktkennung (sein OTP-Bereich ist leer).</translation>
    </message>
    <message>
        <source>A device is connected, but you have no permission to use it. Install the rule
/usr/lib/udev/rules.d/70-vantrel-dfu.rules (in the package), then reconnect it.</source>
        <translation>Ein Gerät ist angeschlossen, aber ohne Zugriffsrecht. Installieren Sie die Regel
/usr/lib/udev/rules.d/70-vantrel-dfu.rules (im Paket) und schließen Sie es neu an.</translation>
    </message>
    <message>
        <source>A device is connected, but another program is using it.
Close that program (e.g. another dfu-util or upgrade tool).</source>
        <translation>Ein Gerät ist angeschlossen, aber ein anderes Programm verwendet es.
Schließen Sie dieses Programm (z. B. ein anderes dfu-util oder Aktualisierungsprogramm).</translation>
    </message>
    <message>
        <source>More than one DFU device is connected.
Disconnect all but the one to upgrade.</source>
        <translation>Mehr als ein DFU-Gerät ist angeschlossen.
Trennen Sie alle außer dem, das aktualisiert werden soll.</translation>
    </message>
    <message>
        <source>Writing firmware %1 to %2. Do not disconnect the device.</source>
        <translation>Firmware %1 wird auf %2 geschrieben. Trennen Sie das Gerät nicht.</translation>
    </message>
    <message>
        <source>Finishing the firmware download. The tool will close when it is done; do not disconnect the device.</source>
        <translation>Die Firmware wird noch fertig geschrieben. Danach schließt sich das Programm; trennen Sie das Gerät nicht.</translation>
    </message>
    <message>
        <source>The device has not restarted for verification within %1 s. Disconnect its power cable, then press &quot;Settings&quot; while connecting it again.</source>
        <translation>Das Gerät ist nach %1 s nicht zur Prüfung zurückgekehrt. Ziehen Sie das Netzkabel ab und stecken Sie es mit gedrückter „Settings“-Taste wieder ein.</translation>
    </message>
    <message>
        <source>Firmware written. Reading it back from %1 to verify it — do not disconnect it.</source>
        <translation>Firmware geschrieben. Sie wird zur Prüfung aus %1 zurückgelesen – trennen Sie das Gerät nicht.</translation>
    </message>
    <message>
        <source>%1 already runs firmware %2. Reading it back to verify it — do not disconnect it.</source>
        <translation>%1 hat bereits Firmware %2. Sie wird zur Prüfung zurückgelesen – trennen Sie das Gerät nicht.</translation>
    </message>
    <message>
        <source>%1 upgraded to firmware %2 and verified.</source>
        <translation>%1 wurde auf Firmware %2 aktualisiert und geprüft.</translation>
    </message>
    <message>
        <source>%1 already runs firmware %2, verified by reading it back. Nothing was written.</source>
        <translation>%1 hat bereits Firmware %2, durch Zurücklesen geprüft. Es wurde nichts geschrieben.</translation>
    </message>
    <message>
        <source>FW differs: the firmware read back from %1 does not match the image.
Click the button to write it again.</source>
        <translation>Firmware weicht ab: Die aus %1 zurückgelesene Firmware stimmt nicht mit dem Abbild überein.
Klicken Sie auf die Schaltfläche, um sie erneut zu schreiben.</translation>
    </message>
    <message>
        <source>4. Click here to write again</source>
        <translation>4. Hier klicken: erneut schreiben</translation>
    </message>
    <message>
        <source>Upgrading firmware</source>
        <translation>Firmware wird aktualisiert</translation>
    </message>
    <message>
        <source>Uploading &amp; verifying</source>
        <translation>Zurücklesen und prüfen</translation>
    </message>
    <message>
        <source>Done. Disconnect USB cable.</source>
        <translation>Fertig. USB-Kabel abziehen.</translation>
    </message>
    <message>
        <source>Up to date. Disconnect USB cable.</source>
        <translation>Aktuell. USB-Kabel abziehen.</translation>
    </message>
    <message>
        <source>The tool cannot work: it cannot create its working directory in %1 (%2).</source>
        <translation>Das Programm kann nicht arbeiten: Es kann sein Arbeitsverzeichnis in %1 nicht anlegen (%2).</translation>
    </message>
    <message>
        <source>The tool cannot work: it cannot unpack its files into %1.</source>
        <translation>Das Programm kann nicht arbeiten: Es kann seine Dateien nicht nach %1 entpacken.</translation>
    </message>
    <message>
        <source>The tool cannot work: the simulated dfu-util does not run.</source>
        <translation>Das Programm kann nicht arbeiten: Das simulierte dfu-util läuft nicht.</translation>
    </message>
    <message>
        <source>The tool cannot work: the dfu-util it carries does not run on this computer.</source>
        <translation>Das Programm kann nicht arbeiten: Das mitgelieferte dfu-util läuft auf diesem Computer nicht.</translation>
    </message>
    <message>
        <source>This run does not collect its log. To see it here, and to save it for support, start the tool with the option -l (--use-log-window), for example:

    %1 -l</source>
        <translation>Dieser Lauf sammelt sein Protokoll nicht. Um es hier zu sehen und für den Support zu speichern, starten Sie das Programm mit der Option -l (--use-log-window), zum Beispiel:

    %1 -l</translation>
    </message>
    <message>
        <source>Connected to a device of a product this tool does not know. Check that it is the device to upgrade.</source>
        <translation>Verbunden mit einem Gerät, dessen Produkt dieses Programm nicht kennt. Prüfen Sie, ob es das zu aktualisierende Gerät ist.</translation>
    </message>
    <message>
        <source>No upgrade: this firmware is for %1 only.</source>
        <translation>Keine Aktualisierung: Diese Firmware ist nur für %1 bestimmt.</translation>
    </message>
    <message>
        <source>No upgrade: please send this device to Vantrel service.</source>
        <translation>Keine Aktualisierung: Bitte senden Sie das Gerät an den Vantrel-Service.</translation>
    </message>
    <message>
        <source>Firmware written. Waiting for the device to restart for verification — do not disconnect it.</source>
        <translation>Firmware geschrieben. Warten auf den Neustart des Geräts zur Prüfung – trennen Sie es nicht.</translation>
    </message>
    <message>
        <source>(%1 s)</source>
        <translation>(%1 s)</translation>
    </message>
    <message>
        <source>A device is connected but could not be read; trying again…
If this goes on, disconnect it and connect it again in bootloader mode.</source>
        <translation>Ein Gerät ist angeschlossen, konnte aber nicht gelesen werden; neuer Versuch…
Wenn das anhält, trennen Sie es und schließen Sie es im Bootloader-Modus wieder an.</translation>
    </message>
    <message>
        <source>The firmware was not written. The device will not start normally until an upgrade succeeds.</source>
        <translation>Die Firmware wurde nicht geschrieben. Das Gerät startet erst wieder normal, wenn eine Aktualisierung gelingt.</translation>
    </message>
    <message>
        <source>It stays in its bootloader: keep it connected, or reconnect it while pressing &quot;Settings&quot;, and click again.</source>
        <translation>Es bleibt im Bootloader: Lassen Sie es angeschlossen oder schließen Sie es mit gedrückter „Settings“-Taste wieder an, und klicken Sie erneut.</translation>
    </message>
    <message>
        <source>It stays in its bootloader. The tool has stopped: close it, start it again and upgrade the device.</source>
        <translation>Es bleibt im Bootloader. Das Programm hat angehalten: Schließen Sie es, starten Sie es neu und aktualisieren Sie das Gerät.</translation>
    </message>
    <message>
        <source>The tool has stopped looking for devices. Close the window to quit.</source>
        <translation>Das Programm sucht nicht mehr nach Geräten. Schließen Sie das Fenster, um es zu beenden.</translation>
    </message>
    <message>
        <source>The tool cannot work: its temporary folder does not allow running programs (noexec).
Start it with TMPDIR set to a folder that does, e.g. TMPDIR=$HOME/.cache %1</source>
        <translation>Das Programm kann nicht arbeiten: Sein temporärer Ordner verbietet das Ausführen (noexec).
Starten Sie es mit einem anderen TMPDIR, z. B. TMPDIR=$HOME/.cache %1</translation>
    </message>
    <message>
        <source>The upgrade tool is already running (process %1): use its window.
This one does not look for devices; close it.</source>
        <translation>Das Aktualisierungsprogramm läuft bereits (Prozess %1): Verwenden Sie dessen Fenster.
Dieses sucht nicht nach Geräten; schließen Sie es.</translation>
    </message>
    <message>
        <source>Abort the firmware download?</source>
        <translation>Das Schreiben der Firmware abbrechen?</translation>
    </message>
    <message>
        <source>The firmware is still being written. If you abort now, the device will not start normally until an upgrade succeeds; it stays in its bootloader, and a later upgrade repairs it.

Abort the download and quit?</source>
        <translation>Die Firmware wird noch geschrieben. Wenn Sie jetzt abbrechen, startet das Gerät erst wieder normal, wenn eine Aktualisierung gelingt; es bleibt im Bootloader, und eine spätere Aktualisierung repariert es.

Schreiben abbrechen und beenden?</translation>
    </message>
    <message>
        <source>&amp;Abort the download</source>
        <translation>Schreiben &amp;abbrechen</translation>
    </message>
    <message>
        <source>&amp;Keep writing</source>
        <translation>&amp;Weiter schreiben</translation>
    </message>
    <message>
        <source>the firmware was not written; the device will not start normally until an upgrade succeeds.</source>
        <translation>die Firmware wurde nicht geschrieben; das Gerät startet erst wieder normal, wenn eine Aktualisierung gelingt.</translation>
    </message>
    <message>
        <source>the firmware download was aborted; the device will not start normally until an upgrade succeeds.</source>
        <translation>das Schreiben der Firmware wurde abgebrochen; das Gerät startet erst wieder normal, wenn eine Aktualisierung gelingt.</translation>
    </message>
    <message>
        <source>third interrupt within 5 s: ending the firmware download now; the device will not start normally until an upgrade succeeds.</source>
        <translation>dritte Unterbrechung innerhalb von 5 s: Das Schreiben der Firmware wird jetzt beendet; das Gerät startet erst wieder normal, wenn eine Aktualisierung gelingt.</translation>
    </message>
    <message>
        <source>the tool is already running (process %1); this one does not look for devices.</source>
        <translation>das Programm läuft bereits (Prozess %1); dieses sucht nicht nach Geräten.</translation>
    </message>
    <message>
        <source>vantrel-upgrade-tool needs a display for its window. On a service bench without one, use vantrel-upgrade-cli.</source>
        <translation>vantrel-upgrade-tool braucht einen Bildschirm für sein Fenster. Auf einem Servicearbeitsplatz ohne Bildschirm verwenden Sie vantrel-upgrade-cli.</translation>
    </message>
    <message>
        <source>The written device (serial %1) has not come back to be verified. Reconnect it: disconnect its power cable, then press &quot;Settings&quot; while connecting it again.</source>
        <translation>Das beschriebene Gerät (Seriennummer %1) ist nicht zur Prüfung zurückgekehrt. Schließen Sie es wieder an: Ziehen Sie das Netzkabel ab und stecken Sie es mit gedrückter „Settings“-Taste wieder ein.</translation>
    </message>
    <message>
        <source>Another device is connected (serial %1): nothing is done to it until the written device is back.</source>
        <translation>Anderes Gerät angeschlossen (Seriennr. %1): Es bleibt unberührt, bis das beschriebene zurück ist.</translation>
    </message>
    <message>
        <source>The tool cannot work: the firmware it carries has no valid info block.</source>
        <translation>Das Programm kann nicht arbeiten: Die mitgelieferte Firmware hat keinen gültigen Infoblock.</translation>
    </message>
    <message>
        <source>the firmware was written to the device with serial %1, but it has not been verified: it did not come back before the tool ended.</source>
        <translation>die Firmware wurde auf das Gerät mit der Seriennummer %1 geschrieben, aber nicht geprüft: Es ist nicht zurückgekehrt, bevor das Programm endete.</translation>
    </message>
    <message>
        <source>Other devices are connected: nothing is done to them until the written device is back.</source>
        <translation>Andere Geräte sind angeschlossen: Mit ihnen geschieht nichts, bis das beschriebene Gerät zurück ist.</translation>
    </message>
    <message>
        <source>Not verified: the written device (serial %1) has not come back.</source>
        <translation>Nicht geprüft: Das beschriebene Gerät (Seriennr. %1) ist nicht zurückgekehrt.</translation>
    </message>
    <message>
        <source>The upgrade tool is already running in another process: use its window.
This one does not look for devices; close it.</source>
        <translation>Das Aktualisierungsprogramm läuft bereits in einem anderen Prozess: Verwenden Sie dessen Fenster.
Dieses sucht nicht nach Geräten; schließen Sie es.</translation>
    </message>
    <message>
        <source>it cannot be written</source>
        <translation>sie kann nicht geschrieben werden</translation>
    </message>
    <message>
        <source>it or its folder belongs to another user</source>
        <translation>sie oder ihr Ordner gehört einem anderen Benutzer</translation>
    </message>
    <message>
        <source>it or its folder is a symbolic link</source>
        <translation>sie oder ihr Ordner ist ein symbolischer Link</translation>
    </message>
    <message>
        <source>others may write to its folder</source>
        <translation>andere dürfen in ihren Ordner schreiben</translation>
    </message>
    <message>
        <source>its single-instance lock %1 cannot be trusted (%2)</source>
        <translation>seiner Sperrdatei %1 ist nicht zu trauen (%2)</translation>
    </message>
    <message>
        <source>The tool cannot work: %1.</source>
        <translation>Das Programm kann nicht arbeiten, denn %1.</translation>
    </message>
    <message>
        <source>the tool is already running in another process; this one does not look for devices.</source>
        <translation>das Programm läuft bereits in einem anderen Prozess; dieses sucht nicht nach Geräten.</translation>
    </message>
    <message>
        <source>A device is connected, but only the user at this computer may use it, not over ssh.
Start the tool at the computer, or run vantrel-upgrade-cli as root.</source>
        <translation>Ein Gerät ist angeschlossen, aber nur am Computer selbst nutzbar, nicht über ssh.
Starten Sie das Programm dort oder vantrel-upgrade-cli als root.</translation>
    </message>
    <message>
        <source>A device is connected, but this session has no seat, so the USB rule gives it no access.
Start the tool from the desktop at the computer, or run vantrel-upgrade-cli as root.</source>
        <translation>Ein Gerät ist angeschlossen, aber diese Sitzung hat keinen Seat: Die USB-Regel gibt keinen Zugriff.
Starten Sie das Programm am Desktop des Computers oder vantrel-upgrade-cli als root.</translation>
    </message>
    <message>
        <source>A device is connected, but you have no permission to use it yet; its rule is installed.
Reconnect it. If that does not help, reload the rules: udevadm control --reload</source>
        <translation>Ein Gerät ist angeschlossen, aber noch ohne Zugriff; seine Regel ist installiert.
Schließen Sie es neu an. Hilft das nicht, Regeln neu laden: udevadm control --reload</translation>
    </message>
    <message>
        <source>Looking for the device…</source>
        <translation>Suche nach dem Gerät…</translation>
    </message>
    <message>
        <source>Nothing was started: no device is connected.</source>
        <translation>Nichts wurde gestartet: Kein Gerät ist angeschlossen.</translation>
    </message>
    <message>
        <source>Nothing was started: no upgrade is offered for this device.</source>
        <translation>Nichts wurde gestartet: Für dieses Gerät gibt es keine Aktualisierung.</translation>
    </message>
    <message>
        <source>vantrel-upgrade-tool cannot open its window: Qt&apos;s platform plugin &quot;%1&quot; is not installed.</source>
        <translation>vantrel-upgrade-tool kann sein Fenster nicht öffnen: Das Qt-Plattform-Plugin „%1“ ist nicht installiert.</translation>
    </message>
    <message>
        <source>vantrel-upgrade-tool cannot open its window: Qt&apos;s platform plugin &quot;%1&quot; is not installed (Debian package %2).</source>
        <translation>vantrel-upgrade-tool kann sein Fenster nicht öffnen: Das Qt-Plattform-Plugin „%1“ ist nicht installiert (Debian-Paket %2).</translation>
    </message>
</context>
</TS>
