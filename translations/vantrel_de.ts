<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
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
        <source>Enable use of log window (open it with Ctrl-l)</source>
        <translation>Protokollfenster verwenden (mit Strg+L öffnen)</translation>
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
    <name>Language</name>
    <message>
        <source>Displays help on commandline options.</source>
        <translation>Zeigt die Hilfe zu den Befehlszeilenoptionen an.</translation>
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
        <source>Notice: %1</source>
        <translation>Hinweis: %1</translation>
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
        <translation>Ein Gerät ist angeschlossen, aber Sie dürfen es nicht verwenden. Installieren Sie die Regel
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
</context>
</TS>
