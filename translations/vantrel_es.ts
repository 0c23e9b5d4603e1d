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
        <source>The firmware download reported an error. Waiting for the device to restart so that it can be checked — do not disconnect it.</source>
        <translation>La escritura del firmware notificó un error. Esperando a que el dispositivo se reinicie para comprobarlo; no lo desconecte.</translation>
    </message>
    <message>
        <source>(%1 s)</source>
        <translation>(%1 s)</translation>
    </message>
</context>
</TS>
