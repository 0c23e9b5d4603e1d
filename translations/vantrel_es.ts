<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es">
<context>
    <name>CommandLine</name>
    <message>
        <source>Use simulated device interaction.</source>
        <translation>Usar un dispositivo simulado en lugar del real.</translation>
    </message>
    <message>
        <source>Disable use of simulated device interaction.</source>
        <translation>No usar un dispositivo simulado.</translation>
    </message>
    <message>
        <source>Enable use of log window (open it with Ctrl-l)</source>
        <translation>Usar la ventana de registro (se abre con Ctrl+L)</translation>
    </message>
    <message>
        <source>Speak this language: de, en, es or fr (default: the system&apos;s).</source>
        <translation>Idioma de la interfaz: de, en, es o fr (por defecto, el del sistema).</translation>
    </message>
    <message>
        <source>code</source>
        <translation>código</translation>
    </message>
</context>
<context>
    <name>Language</name>
    <message>
        <source>Displays help on commandline options.</source>
        <translation>Muestra la ayuda sobre las opciones de la línea de comandos.</translation>
    </message>
</context>
<context>
    <name>Layout</name>
    <message>
        <source>Firmware upgrade</source>
        <translation>Actualización de firmware</translation>
    </message>
    <message>
        <source>Firmware version:</source>
        <translation>Versión:</translation>
    </message>
    <message>
        <source>Follow the steps below
to upgrade your product.</source>
        <translation>Siga estos pasos
para actualizar su producto.</translation>
    </message>
    <message>
        <source>1. Disconnect power cable</source>
        <translation>1. Desconecte la alimentación</translation>
    </message>
    <message>
        <source>2. Press &quot;Settings&quot; while
    connecting power cable</source>
        <translation>2. Mantenga pulsado «Settings»
    al conectar la alimentación</translation>
    </message>
    <message>
        <source>3. Connect USB cable</source>
        <translation>3. Conecte el cable USB</translation>
    </message>
    <message>
        <source>4. Click here to start upgrade</source>
        <translation>4. Haga clic aquí para actualizar</translation>
    </message>
    <message>
        <source>The USB cable must have a &apos;Micro B&apos; plug and a &apos;Type A&apos; plug.</source>
        <translation>El cable USB debe tener un conector «Micro B» y otro «Tipo A».</translation>
    </message>
    <message>
        <source>Simulator mode</source>
        <translation>Modo simulador</translation>
    </message>
    <message>
        <source>Debug mode</source>
        <translation>Modo de depuración</translation>
    </message>
</context>
<context>
    <name>LogWindowDialog</name>
    <message>
        <source>clear</source>
        <translation>Borrar</translation>
    </message>
    <message>
        <source>save output</source>
        <translation>Guardar</translation>
    </message>
    <message>
        <source>hide log</source>
        <translation>Ocultar</translation>
    </message>
    <message>
        <source>%1/logfile-%2.txt</source>
        <translation>%1/logfile-%2.txt</translation>
    </message>
    <message>
        <source>Save Log Output</source>
        <translation>Guardar el registro</translation>
    </message>
    <message>
        <source>Text Files (*.txt);;All Files (*)</source>
        <translation>Archivos de texto (*.txt);;Todos los archivos (*)</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>&lt;nobr&gt;File &apos;%1&apos;&lt;br/&gt;cannot be opened for writing.&lt;br/&gt;&lt;br/&gt;The log output could &lt;b&gt;not&lt;/b&gt; be saved!&lt;/nobr&gt;</source>
        <translation>&lt;nobr&gt;El archivo «%1»&lt;br/&gt;no se puede abrir para escribir.&lt;br/&gt;&lt;br/&gt;¡El registro &lt;b&gt;no&lt;/b&gt; se ha guardado!&lt;/nobr&gt;</translation>
    </message>
    <message>
        <source>Log</source>
        <translation>Registro</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Status: %1</source>
        <translation>Estado: %1</translation>
    </message>
    <message>
        <source>Notice: %1</source>
        <translation>Aviso: %1</translation>
    </message>
</context>
<context>
    <name>ProgressBar</name>
    <message>
        <source>Upgrade progress</source>
        <translation>Progreso de la actualización</translation>
    </message>
</context>
<context>
    <name>Words</name>
    <message>
        <source>Vantrel Firmware Upgrade Tool</source>
        <translation>Vantrel – Actualización de firmware</translation>
    </message>
    <message>
        <source>Connected to %1 (firmware %2).</source>
        <translation>Conectado a %1 (firmware %2).</translation>
    </message>
    <message>
        <source>Connected to %1 (firmware version unknown).</source>
        <translation>Conectado a %1 (versión de firmware desconocida).</translation>
    </message>
    <message>
        <source>Connected to %1 (firmware %2).
This installs an older version: %3.</source>
        <translation>Conectado a %1 (firmware %2).
Se instalará una versión anterior: %3.</translation>
    </message>
    <message>
        <source>Connected to a device without a product identity (its OTP area is blank).</source>
        <translation>Conectado a un dispositivo sin identidad de producto (su zona OTP está vacía).</translation>
    </message>
    <message>
        <source>A device is connected, but you have no permission to use it. Install the rule
/usr/lib/udev/rules.d/70-vantrel-dfu.rules (in the package), then reconnect it.</source>
        <translation>Hay un dispositivo conectado, pero no tiene permiso para usarlo. Instale la regla
/usr/lib/udev/rules.d/70-vantrel-dfu.rules (en el paquete) y vuelva a conectarlo.</translation>
    </message>
    <message>
        <source>A device is connected, but another program is using it.
Close that program (e.g. another dfu-util or upgrade tool).</source>
        <translation>Hay un dispositivo conectado, pero otro programa lo está usando.
Cierre ese programa (p. ej., otro dfu-util u otra herramienta de actualización).</translation>
    </message>
    <message>
        <source>More than one DFU device is connected.
Disconnect all but the one to upgrade.</source>
        <translation>Hay más de un dispositivo DFU conectado.
Desconecte todos menos el que va a actualizar.</translation>
    </message>
    <message>
        <source>Writing firmware %1 to %2. Do not disconnect the device.</source>
        <translation>Escribiendo el firmware %1 en %2. No desconecte el dispositivo.</translation>
    </message>
    <message>
        <source>Finishing the firmware download. The tool will close when it is done; do not disconnect the device.</source>
        <translation>Terminando de escribir el firmware. La herramienta se cerrará al acabar; no desconecte el dispositivo.</translation>
    </message>
    <message>
        <source>The device has not restarted for verification within %1 s. Disconnect its power cable, then press &quot;Settings&quot; while connecting it again.</source>
        <translation>El dispositivo no ha vuelto para la verificación tras %1 s. Desconecte la alimentación y vuelva a conectarla manteniendo pulsado «Settings».</translation>
    </message>
    <message>
        <source>Firmware written. Reading it back from %1 to verify it — do not disconnect it.</source>
        <translation>Firmware escrito. Leyéndolo desde %1 para verificarlo; no desconecte el dispositivo.</translation>
    </message>
    <message>
        <source>%1 already runs firmware %2. Reading it back to verify it — do not disconnect it.</source>
        <translation>%1 ya tiene el firmware %2. Leyéndolo para verificarlo; no desconecte el dispositivo.</translation>
    </message>
    <message>
        <source>%1 upgraded to firmware %2 and verified.</source>
        <translation>%1 actualizado al firmware %2 y verificado.</translation>
    </message>
    <message>
        <source>%1 already runs firmware %2, verified by reading it back. Nothing was written.</source>
        <translation>%1 ya tiene el firmware %2, verificado por relectura. No se ha escrito nada.</translation>
    </message>
    <message>
        <source>FW differs: the firmware read back from %1 does not match the image.
Click the button to write it again.</source>
        <translation>El firmware no coincide: el leído desde %1 no es igual a la imagen.
Haga clic en el botón para escribirlo de nuevo.</translation>
    </message>
    <message>
        <source>4. Click here to write again</source>
        <translation>4. Haga clic aquí para reescribir</translation>
    </message>
    <message>
        <source>Upgrading firmware</source>
        <translation>Actualizando el firmware</translation>
    </message>
    <message>
        <source>Uploading &amp; verifying</source>
        <translation>Leyendo y verificando</translation>
    </message>
    <message>
        <source>Done. Disconnect USB cable.</source>
        <translation>Listo. Desconecte el cable USB.</translation>
    </message>
    <message>
        <source>Up to date. Disconnect USB cable.</source>
        <translation>Al día. Desconecte el cable USB.</translation>
    </message>
    <message>
        <source>The tool cannot work: it cannot create its working directory in %1 (%2).</source>
        <translation>La herramienta no puede funcionar: no puede crear su carpeta de trabajo en %1 (%2).</translation>
    </message>
    <message>
        <source>The tool cannot work: it cannot unpack its files into %1.</source>
        <translation>La herramienta no puede funcionar: no puede extraer sus archivos en %1.</translation>
    </message>
    <message>
        <source>The tool cannot work: the simulated dfu-util does not run.</source>
        <translation>La herramienta no puede funcionar: el dfu-util simulado no se ejecuta.</translation>
    </message>
    <message>
        <source>The tool cannot work: the dfu-util it carries does not run on this computer.</source>
        <translation>La herramienta no puede funcionar: el dfu-util que incluye no se ejecuta en este equipo.</translation>
    </message>
    <message>
        <source>This run does not collect its log. To see it here, and to save it for support, start the tool with the option -l (--use-log-window), for example:

    %1 -l</source>
        <translation>Esta ejecución no recoge su registro. Para verlo aquí y guardarlo para el soporte técnico, inicie la herramienta con la opción -l (--use-log-window), por ejemplo:

    %1 -l</translation>
    </message>
    <message>
        <source>Connected to a device of a product this tool does not know. Check that it is the device to upgrade.</source>
        <translation>Conectado a un dispositivo de un producto que esta herramienta no conoce. Compruebe que es el dispositivo que debe actualizar.</translation>
    </message>
    <message>
        <source>No upgrade: this firmware is for %1 only.</source>
        <translation>Sin actualización: este firmware es solo para %1.</translation>
    </message>
    <message>
        <source>No upgrade: please send this device to Vantrel service.</source>
        <translation>Sin actualización: envíe este dispositivo al servicio técnico de Vantrel.</translation>
    </message>
    <message>
        <source>Firmware written. Waiting for the device to restart for verification — do not disconnect it.</source>
        <translation>Firmware escrito. Esperando a que el dispositivo se reinicie para verificarlo; no lo desconecte.</translation>
    </message>
    <message>
        <source>(%1 s)</source>
        <translation>(%1 s)</translation>
    </message>
    <message>
        <source>A device is connected but could not be read; trying again…
If this goes on, disconnect it and connect it again in bootloader mode.</source>
        <translation>Hay un dispositivo conectado, pero no se pudo leer; reintentando…
Si continúa, desconéctelo y vuelva a conectarlo en modo bootloader.</translation>
    </message>
    <message>
        <source>The firmware was not written. The device will not start normally until an upgrade succeeds.</source>
        <translation>El firmware no se ha escrito. El dispositivo no arrancará con normalidad hasta que una actualización tenga éxito.</translation>
    </message>
    <message>
        <source>It stays in its bootloader: keep it connected, or reconnect it while pressing &quot;Settings&quot;, and click again.</source>
        <translation>Permanece en su bootloader: déjelo conectado, o vuelva a conectarlo manteniendo pulsado «Settings», y haga clic de nuevo.</translation>
    </message>
    <message>
        <source>It stays in its bootloader. The tool has stopped: close it, start it again and upgrade the device.</source>
        <translation>Permanece en su bootloader. La herramienta se ha detenido: ciérrela, vuelva a iniciarla y actualice el dispositivo.</translation>
    </message>
    <message>
        <source>The tool has stopped looking for devices. Close the window to quit.</source>
        <translation>La herramienta ha dejado de buscar dispositivos. Cierre la ventana para salir.</translation>
    </message>
    <message>
        <source>The tool cannot work: its temporary folder does not allow running programs (noexec).
Start it with TMPDIR set to a folder that does, e.g. TMPDIR=$HOME/.cache %1</source>
        <translation>La herramienta no puede funcionar: su carpeta temporal no permite ejecutar programas (noexec).
Iníciela con TMPDIR en una carpeta que lo permita, p. ej. TMPDIR=$HOME/.cache %1</translation>
    </message>
    <message>
        <source>The upgrade tool is already running (process %1): use its window.
This one does not look for devices; close it.</source>
        <translation>La herramienta de actualización ya se está ejecutando (proceso %1): use su ventana.
Esta no busca dispositivos; ciérrela.</translation>
    </message>
    <message>
        <source>Abort the firmware download?</source>
        <translation>¿Interrumpir la escritura del firmware?</translation>
    </message>
    <message>
        <source>The firmware is still being written. If you abort now, the device will not start normally until an upgrade succeeds; it stays in its bootloader, and a later upgrade repairs it.

Abort the download and quit?</source>
        <translation>El firmware todavía se está escribiendo. Si interrumpe ahora, el dispositivo no arrancará con normalidad hasta que una actualización tenga éxito; permanece en su bootloader y una actualización posterior lo repara.

¿Interrumpir la escritura y salir?</translation>
    </message>
    <message>
        <source>&amp;Abort the download</source>
        <translation>&amp;Interrumpir la escritura</translation>
    </message>
    <message>
        <source>&amp;Keep writing</source>
        <translation>&amp;Seguir escribiendo</translation>
    </message>
    <message>
        <source>the firmware was not written; the device will not start normally until an upgrade succeeds.</source>
        <translation>el firmware no se ha escrito; el dispositivo no arrancará con normalidad hasta que una actualización tenga éxito.</translation>
    </message>
    <message>
        <source>the firmware download was aborted; the device will not start normally until an upgrade succeeds.</source>
        <translation>la escritura del firmware se ha interrumpido; el dispositivo no arrancará con normalidad hasta que una actualización tenga éxito.</translation>
    </message>
    <message>
        <source>third interrupt within 5 s: ending the firmware download now; the device will not start normally until an upgrade succeeds.</source>
        <translation>tercera interrupción en 5 s: la escritura del firmware termina ahora; el dispositivo no arrancará con normalidad hasta que una actualización tenga éxito.</translation>
    </message>
    <message>
        <source>the tool is already running (process %1); this one does not look for devices.</source>
        <translation>la herramienta ya se está ejecutando (proceso %1); esta no busca dispositivos.</translation>
    </message>
</context>
</TS>
