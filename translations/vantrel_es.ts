<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es">
<context>
    <name>Cli</name>
    <message>
        <source>No device with serial %1 is connected.</source>
        <translation>No hay ningún dispositivo conectado con el número de serie %1.</translation>
    </message>
    <message>
        <source>No DFU device is connected. Disconnect the device&apos;s power cable, press its &quot;Settings&quot; button while connecting the power cable again, and connect the USB cable.</source>
        <translation>No hay ningún dispositivo DFU conectado. Desconecte la alimentación del dispositivo, vuelva a conectarla manteniendo pulsado el botón «Settings» y conecte el cable USB.</translation>
    </message>
    <message>
        <source>(without serial)</source>
        <translation>(sin número de serie)</translation>
    </message>
    <message>
        <source>%1 DFU devices are connected (%2): name one with --serial, or use --all. Nothing was written.</source>
        <translation>Hay %1 dispositivos DFU conectados (%2): indique uno con --serial o use --all. No se ha escrito nada.</translation>
    </message>
    <message>
        <source>dfu-util could not list the devices (--verbose shows why).</source>
        <translation>dfu-util no pudo listar los dispositivos (--verbose muestra por qué).</translation>
    </message>
    <message>
        <source>No DFU device is connected.</source>
        <translation>No hay ningún dispositivo DFU conectado.</translation>
    </message>
    <message>
        <source>No device came within %1 s.</source>
        <translation>No llegó ningún dispositivo en %1 s.</translation>
    </message>
    <message>
        <source>Watching for devices; each one plugged in is upgraded. Stop with Ctrl-C.</source>
        <translation>Esperando dispositivos; cada uno que se conecte se actualiza. Detener con Ctrl-C.</translation>
    </message>
    <message>
        <source>Use the simulated dfu-util instead of devices.</source>
        <translation>Usar el dfu-util simulado en lugar de dispositivos.</translation>
    </message>
    <message>
        <source>Print one JSON object per device on standard output.</source>
        <translation>Escribir un objeto JSON por dispositivo en la salida estándar.</translation>
    </message>
    <message>
        <source>upgrade, verify: the device with this serial number.</source>
        <translation>upgrade, verify: el dispositivo con este número de serie.</translation>
    </message>
    <message>
        <source>SERIAL</source>
        <translation>SERIE</translation>
    </message>
    <message>
        <source>upgrade, verify: every listed device, one after another.</source>
        <translation>upgrade, verify: cada dispositivo listado, uno tras otro.</translation>
    </message>
    <message>
        <source>How long a device is waited for: to come back after the write, or with --wait to be connected (default %1).</source>
        <translation>Cuánto se espera a un dispositivo: a que vuelva tras la escritura, o con --wait a que se conecte (por defecto %1).</translation>
    </message>
    <message>
        <source>SECONDS</source>
        <translation>SEGUNDOS</translation>
    </message>
    <message>
        <source>upgrade, verify: wait up to --timeout for a device when none is connected.</source>
        <translation>upgrade, verify: esperar hasta --timeout a un dispositivo si no hay ninguno conectado.</translation>
    </message>
    <message>
        <source>watch: append one JSON line per device to FILE as each one ends.</source>
        <translation>watch: añadir una línea JSON por dispositivo a ARCHIVO en cuanto termina.</translation>
    </message>
    <message>
        <source>FILE</source>
        <translation>ARCHIVO</translation>
    </message>
    <message>
        <source>Also print the tool&apos;s log on standard error.</source>
        <translation>Escribir también el registro de la herramienta en la salida de error estándar.</translation>
    </message>
    <message>
        <source>list, upgrade, verify or watch.</source>
        <translation>list, upgrade, verify o watch.</translation>
    </message>
    <message>
        <source>no command given (list, upgrade, verify or watch)</source>
        <translation>no se ha indicado ningún comando (list, upgrade, verify o watch)</translation>
    </message>
    <message>
        <source>one command at a time, not &apos;%1&apos;</source>
        <translation>un solo comando cada vez, no «%1»</translation>
    </message>
    <message>
        <source>unknown command &apos;%1&apos; (list, upgrade, verify or watch)</source>
        <translation>comando desconocido «%1» (list, upgrade, verify o watch)</translation>
    </message>
    <message>
        <source>--language takes de, en, es or fr, not &apos;%1&apos;</source>
        <translation>--language admite de, en, es o fr, no «%1»</translation>
    </message>
    <message>
        <source>--serial needs a serial number</source>
        <translation>--serial necesita un número de serie</translation>
    </message>
    <message>
        <source>--serial and --all exclude each other</source>
        <translation>--serial y --all se excluyen</translation>
    </message>
    <message>
        <source>--serial, --all and --wait go with upgrade and verify</source>
        <translation>--serial, --all y --wait van con upgrade y verify</translation>
    </message>
    <message>
        <source>--report goes with watch</source>
        <translation>--report va con watch</translation>
    </message>
    <message>
        <source>--report needs a file name</source>
        <translation>--report necesita un nombre de archivo</translation>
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
        <translation>Actualiza los dispositivos Vantrel en su bootloader DFU (USB 0483:df11) con el
firmware que incluye, para bancos de servicio y scripts; no necesita pantalla.

Comandos:
  list      cada dispositivo DFU con su número de serie, producto, versión de
            firmware y veredicto (upgrade, current, refused o unusable)
  upgrade   escribe el firmware incluido en el único dispositivo conectado (o
            --serial SERIE, o --all), espera a que vuelva, lo relee y lo
            compara byte a byte; un dispositivo que ya tiene la versión
            incluida se verifica, no se escribe
  verify    relee y compara sin escribir
  watch     espera dispositivos y actualiza cada uno que se conecte, hasta
            Ctrl-C, SIGTERM o SIGHUP (una escritura en curso se termina antes)

Solo se escriben los dispositivos cuya identidad nombra el producto del
firmware incluido. Con varios dispositivos conectados, upgrade y verify no
tocan ninguno salvo que --serial o --all diga cuál; cada comando de
dispositivo nombra su dispositivo por su número de serie.</translation>
    </message>
    <message>
        <source>Usage: vantrel-upgrade-cli [options] COMMAND</source>
        <translation>Uso: vantrel-upgrade-cli [opciones] COMANDO</translation>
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
        <translation>Estado de salida:
  0    todos los dispositivos terminaron verificados (actualizados o al día);
       list: se listaron dispositivos
  1    error de uso
  2    ningún dispositivo: ninguno conectado, ninguno con ese número de serie,
       varios sin --serial ni --all, ninguno llegó dentro de --timeout, o uno
       ya no estaba cuando llegó su turno (gone)
  3    un dispositivo fue rechazado (otro producto, identidad vacía, producto
       desconocido) o no se puede usar (sin permiso, ocupado, ilegible)
  4    la escritura falló o se terminó (quedó en silencio, o un tercer Ctrl-C)
  5    la relectura difiere del firmware
  6    escrito, pero el dispositivo no volvió para ser verificado
  7    la herramienta no puede funcionar: un fallo al iniciar, u otra instancia
       (ventana o línea de órdenes) ya se ejecuta para este usuario
  130  interrumpido (SIGINT, SIGTERM, SIGHUP) antes de empezar una escritura
Con --all, y para watch, el estado más alto de sus dispositivos.

Detener:
  Ctrl-C, SIGTERM o SIGHUP detienen la herramienta; una escritura en curso se
  termina antes (el dispositivo acaba entonces not-back o write-failed). Un
  tercer Ctrl-C en 5 s termina la escritura de inmediato: el dispositivo queda
  sin firmware que funcione hasta que una actualización tenga éxito
  (write-failed, estado 4). Una escritura durante la cual dfu-util no muestra
  nada durante 60 s también se termina (VANTREL_DOWNLOAD_SILENCE_LIMIT_MS).
</translation>
    </message>
    <message>
        <source>writing</source>
        <translation>escritura</translation>
    </message>
    <message>
        <source>reading back</source>
        <translation>relectura</translation>
    </message>
    <message>
        <source>waiting</source>
        <translation>espera</translation>
    </message>
    <message>
        <source>(device without serial)</source>
        <translation>(dispositivo sin número de serie)</translation>
    </message>
    <message>
        <source>refused: another product</source>
        <translation>rechazado: otro producto</translation>
    </message>
    <message>
        <source>refused: no product identity (blank OTP area)</source>
        <translation>rechazado: sin identidad de producto (zona OTP vacía)</translation>
    </message>
    <message>
        <source>refused: unknown product</source>
        <translation>rechazado: producto desconocido</translation>
    </message>
    <message>
        <source>cannot be used: no permission to open it (install the udev rule 70-vantrel-dfu.rules, then reconnect it)</source>
        <translation>no utilizable: sin permiso para abrirlo (instale la regla udev 70-vantrel-dfu.rules y vuelva a conectarlo)</translation>
    </message>
    <message>
        <source>cannot be used: another program holds it</source>
        <translation>no utilizable: otro programa lo ocupa</translation>
    </message>
    <message>
        <source>cannot be used: it could not be read</source>
        <translation>no utilizable: no se pudo leer</translation>
    </message>
    <message>
        <source>upgrade offered</source>
        <translation>actualización disponible</translation>
    </message>
    <message>
        <source>runs the carried firmware</source>
        <translation>tiene el firmware incluido</translation>
    </message>
    <message>
        <source>unknown product</source>
        <translation>producto desconocido</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>desconocido</translation>
    </message>
    <message>
        <source>%1  %2, firmware %3: %4</source>
        <translation>%1  %2, firmware %3: %4</translation>
    </message>
    <message>
        <source>%1: %2 (%3 s)</source>
        <translation>%1: %2 (%3 s)</translation>
    </message>
    <message>
        <source>upgraded from %1 to %2, read back and verified</source>
        <translation>actualizado de %1 a %2, releído y verificado</translation>
    </message>
    <message>
        <source>an unknown revision</source>
        <translation>una versión desconocida</translation>
    </message>
    <message>
        <source>already runs %1; read back and verified, nothing written</source>
        <translation>ya tiene %1; releído y verificado, no se ha escrito nada</translation>
    </message>
    <message>
        <source>the write was ended on request: the device has no working firmware now, but stays in its bootloader; upgrade it again</source>
        <translation>la escritura se terminó a petición: el dispositivo no tiene ahora firmware que funcione, pero permanece en su bootloader; actualícelo de nuevo</translation>
    </message>
    <message>
        <source>the write was ended: dfu-util printed nothing for too long; the device has no working firmware now, but stays in its bootloader; keep it connected and upgrade it again</source>
        <translation>la escritura se terminó: dfu-util no mostró nada durante demasiado tiempo; el dispositivo no tiene ahora firmware que funcione, pero permanece en su bootloader; déjelo conectado y actualícelo de nuevo</translation>
    </message>
    <message>
        <source>the write failed (dfu-util exit status %1): the device has no working firmware now, but stays in its bootloader; keep it connected and upgrade it again</source>
        <translation>la escritura falló (estado de salida de dfu-util %1): el dispositivo no tiene ahora firmware que funcione, pero permanece en su bootloader; déjelo conectado y actualícelo de nuevo</translation>
    </message>
    <message>
        <source>the read-back failed: the firmware in the device is not verified</source>
        <translation>la relectura falló: el firmware del dispositivo no está verificado</translation>
    </message>
    <message>
        <source>written, but the read-back differs from the firmware; upgrade it again</source>
        <translation>escrito, pero la relectura difiere del firmware; actualícelo de nuevo</translation>
    </message>
    <message>
        <source>the read-back differs from the carried firmware</source>
        <translation>la relectura difiere del firmware incluido</translation>
    </message>
    <message>
        <source>written, not verified: interrupted before the read-back</source>
        <translation>escrito, no verificado: interrumpido antes de la relectura</translation>
    </message>
    <message>
        <source>written, not verified: the device did not come back in its bootloader in time</source>
        <translation>escrito, no verificado: el dispositivo no volvió a tiempo a su bootloader</translation>
    </message>
    <message>
        <source>%1: writing the firmware; do not disconnect the device</source>
        <translation>%1: escribiendo el firmware; no desconecte el dispositivo</translation>
    </message>
    <message>
        <source>%1: firmware written. Waiting up to %2 s for the device to come back in its bootloader; if it does not by itself, disconnect its power cable, press its &quot;Settings&quot; button while connecting the power cable again, and keep the USB cable connected</source>
        <translation>%1: firmware escrito. Esperando hasta %2 s a que el dispositivo vuelva a su bootloader; si no lo hace por sí solo, desconecte la alimentación, vuelva a conectarla manteniendo pulsado el botón «Settings» y deje el cable USB conectado</translation>
    </message>
    <message>
        <source>%1: reading back and comparing</source>
        <translation>%1: releyendo y comparando</translation>
    </message>
    <message>
        <source>%1: %2 %3%</source>
        <translation>%1: %2 %3%</translation>
    </message>
    <message>
        <source>the upgrade tool is already running (process %1, its window or its command line); only one may work the devices at a time</source>
        <translation>la herramienta de actualización ya se está ejecutando (proceso %1, su ventana o su línea de órdenes); solo una puede trabajar con los dispositivos a la vez</translation>
    </message>
    <message>
        <source>it cannot create its working directory in %1 (%2)</source>
        <translation>no puede crear su carpeta de trabajo en %1 (%2)</translation>
    </message>
    <message>
        <source>it cannot unpack its files into %1</source>
        <translation>no puede extraer sus archivos en %1</translation>
    </message>
    <message>
        <source>the simulated dfu-util does not run</source>
        <translation>el dfu-util simulado no se ejecuta</translation>
    </message>
    <message>
        <source>its temporary folder %1 does not allow running programs (noexec); start it with TMPDIR set to a folder that does, e.g. TMPDIR=$HOME/.cache vantrel-upgrade-cli</source>
        <translation>su carpeta temporal %1 no permite ejecutar programas (noexec); inicie el programa con TMPDIR en una carpeta que lo permita, p. ej. TMPDIR=$HOME/.cache vantrel-upgrade-cli</translation>
    </message>
    <message>
        <source>the dfu-util it carries does not run on this computer</source>
        <translation>el dfu-util que incluye no se ejecuta en este equipo</translation>
    </message>
    <message>
        <source>the firmware it carries has no valid info block</source>
        <translation>el firmware que incluye no tiene un bloque de información válido</translation>
    </message>
    <message>
        <source>Run &apos;vantrel-upgrade-cli --help&apos; for the commands and options.</source>
        <translation>Ejecute «vantrel-upgrade-cli --help» para ver los comandos y las opciones.</translation>
    </message>
    <message>
        <source>vantrel-upgrade-cli cannot work: %1.</source>
        <translation>vantrel-upgrade-cli no puede funcionar: %1.</translation>
    </message>
    <message>
        <source>vantrel-upgrade-cli cannot work: it cannot write the report %1 (%2).</source>
        <translation>vantrel-upgrade-cli no puede funcionar: no puede escribir el informe %1 (%2).</translation>
    </message>
    <message>
        <source>Interrupted: the write under way is finished first; do not disconnect the device.</source>
        <translation>Interrumpido: primero se termina la escritura en curso; no desconecte el dispositivo.</translation>
    </message>
    <message>
        <source>Interrupted.</source>
        <translation>Interrumpido.</translation>
    </message>
    <message>
        <source>The write is still under way. A third Ctrl-C within 5 s ends it now; the device will then not start normally until an upgrade succeeds.</source>
        <translation>La escritura sigue en curso. Un tercer Ctrl-C en 5 s la termina ya; el dispositivo no arrancará entonces con normalidad hasta que una actualización tenga éxito.</translation>
    </message>
    <message>
        <source>vantrel-upgrade-cli: third interrupt within 5 s: ending the firmware download now; the device will not start normally until an upgrade succeeds.</source>
        <translation>vantrel-upgrade-cli: tercera interrupción en 5 s: se termina ya la escritura del firmware; el dispositivo no arrancará con normalidad hasta que una actualización tenga éxito.</translation>
    </message>
    <message>
        <source>command</source>
        <translation>comando</translation>
    </message>
    <message>
        <source>it was no longer connected when its turn came; nothing was written</source>
        <translation>ya no estaba conectado cuando llegó su turno; no se ha escrito nada</translation>
    </message>
    <message>
        <source>--timeout takes a number of seconds from %1 to %2 (a day), not &apos;%3&apos;</source>
        <translation>--timeout admite un número de segundos de %1 a %2 (un día), no «%3»</translation>
    </message>
    <message>
        <source>--serial takes a serial number of at most %1 printable characters</source>
        <translation>--serial admite un número de serie de %1 caracteres imprimibles como máximo</translation>
    </message>
    <message>
        <source>the upgrade tool is already running in another process (its window or its command line); only one may work the devices at a time</source>
        <translation>la herramienta de actualización ya se está ejecutando en otro proceso (su ventana o su línea de órdenes); solo una puede trabajar con los dispositivos a la vez</translation>
    </message>
</context>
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
        <source>Upgrades the firmware of Vantrel devices in their DFU bootloader, in a window.
On a service bench without a display, use vantrel-upgrade-cli.</source>
        <translation>Actualiza el firmware de los dispositivos Vantrel en su bootloader DFU, en una
ventana. En un banco de servicio sin pantalla, use vantrel-upgrade-cli.</translation>
    </message>
    <message>
        <source>Enable use of log window (open it with Ctrl+L)</source>
        <translation>Usar la ventana de registro (se abre con Ctrl+L)</translation>
    </message>
    <message>
        <source>--language takes de, en, es or fr, not &apos;%1&apos;</source>
        <translation>--language admite de, en, es o fr, no «%1»</translation>
    </message>
</context>
<context>
    <name>Language</name>
    <message>
        <source>Displays help on commandline options.</source>
        <translation>Muestra la ayuda sobre las opciones de la línea de comandos.</translation>
    </message>
    <message>
        <source>Displays version information.</source>
        <translation>Muestra la información de la versión.</translation>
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
        <source>Error: %1</source>
        <translation>Error: %1</translation>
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
    <name>TerminationSignals</name>
    <message>
        <source>start-up is not done yet; the program ends when it is (a second signal ends it now)</source>
        <translation>el inicio aún no ha terminado; el programa acabará cuando termine (una segunda señal lo acaba ya)</translation>
    </message>
    <message>
        <source>a second signal before start-up was done: ending now</source>
        <translation>una segunda señal antes de terminar el inicio: se acaba ya</translation>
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
    <message>
        <source>vantrel-upgrade-tool needs a display for its window. On a service bench without one, use vantrel-upgrade-cli.</source>
        <translation>vantrel-upgrade-tool necesita una pantalla para su ventana. En un banco de servicio sin pantalla, use vantrel-upgrade-cli.</translation>
    </message>
    <message>
        <source>The written device (serial %1) has not come back to be verified. Reconnect it: disconnect its power cable, then press &quot;Settings&quot; while connecting it again.</source>
        <translation>El dispositivo escrito (número de serie %1) no ha vuelto para la verificación. Vuelva a conectarlo: desconecte la alimentación y vuelva a conectarla manteniendo pulsado «Settings».</translation>
    </message>
    <message>
        <source>Another device is connected (serial %1): nothing is done to it until the written device is back.</source>
        <translation>Otro dispositivo conectado (n.º de serie %1): no se toca hasta que vuelva el escrito.</translation>
    </message>
    <message>
        <source>The tool cannot work: the firmware it carries has no valid info block.</source>
        <translation>La herramienta no puede funcionar: el firmware que incluye no tiene un bloque de información válido.</translation>
    </message>
    <message>
        <source>the firmware was written to the device with serial %1, but it has not been verified: it did not come back before the tool ended.</source>
        <translation>el firmware se ha escrito en el dispositivo con número de serie %1, pero no se ha verificado: no volvió antes de que terminara la herramienta.</translation>
    </message>
    <message>
        <source>Other devices are connected: nothing is done to them until the written device is back.</source>
        <translation>Hay otros dispositivos conectados: no se les hace nada hasta que vuelva el dispositivo escrito.</translation>
    </message>
    <message>
        <source>Not verified: the written device (serial %1) has not come back.</source>
        <translation>Sin verificar: el dispositivo escrito (n.º de serie %1) no ha vuelto.</translation>
    </message>
    <message>
        <source>The upgrade tool is already running in another process: use its window.
This one does not look for devices; close it.</source>
        <translation>La herramienta de actualización ya se está ejecutando en otro proceso: use su ventana.
Esta no busca dispositivos; ciérrela.</translation>
    </message>
    <message>
        <source>it cannot be written</source>
        <translation>no se puede escribir</translation>
    </message>
    <message>
        <source>it or its folder belongs to another user</source>
        <translation>él o su carpeta pertenece a otro usuario</translation>
    </message>
    <message>
        <source>it or its folder is a symbolic link</source>
        <translation>él o su carpeta es un enlace simbólico</translation>
    </message>
    <message>
        <source>others may write to its folder</source>
        <translation>otros pueden escribir en su carpeta</translation>
    </message>
    <message>
        <source>its single-instance lock %1 cannot be trusted (%2)</source>
        <translation>su bloqueo de instancia única %1 no es de fiar (%2)</translation>
    </message>
    <message>
        <source>The tool cannot work: %1.</source>
        <translation>La herramienta no puede funcionar: %1.</translation>
    </message>
    <message>
        <source>the tool is already running in another process; this one does not look for devices.</source>
        <translation>la herramienta ya se está ejecutando en otro proceso; esta no busca dispositivos.</translation>
    </message>
    <message>
        <source>A device is connected, but only the user at this computer may use it, not over ssh.
Start the tool at the computer, or run vantrel-upgrade-cli as root.</source>
        <translation>Hay un dispositivo conectado, pero solo puede usarlo quien está ante el equipo, no por ssh.
Inicie la herramienta en el equipo, o vantrel-upgrade-cli como root.</translation>
    </message>
    <message>
        <source>A device is connected, but this session has no seat, so the USB rule gives it no access.
Start the tool from the desktop at the computer, or run vantrel-upgrade-cli as root.</source>
        <translation>Hay un dispositivo conectado, pero esta sesión no tiene puesto: la regla USB no le da acceso.
Inicie la herramienta en el escritorio del equipo, o vantrel-upgrade-cli como root.</translation>
    </message>
    <message>
        <source>A device is connected, but you have no permission to use it yet; its rule is installed.
Reconnect it. If that does not help, reload the rules: udevadm control --reload</source>
        <translation>Hay un dispositivo conectado, pero aún no tiene permiso para usarlo; su regla está instalada.
Vuelva a conectarlo. Si no basta, recargue las reglas: udevadm control --reload</translation>
    </message>
    <message>
        <source>Looking for the device…</source>
        <translation>Buscando el dispositivo…</translation>
    </message>
    <message>
        <source>Nothing was started: no device is connected.</source>
        <translation>No se inició nada: no hay ningún dispositivo conectado.</translation>
    </message>
    <message>
        <source>Nothing was started: no upgrade is offered for this device.</source>
        <translation>No se inició nada: no hay actualización disponible para este dispositivo.</translation>
    </message>
    <message>
        <source>vantrel-upgrade-tool cannot open its window: Qt&apos;s platform plugin &quot;%1&quot; is not installed.</source>
        <translation>vantrel-upgrade-tool no puede abrir su ventana: el complemento de plataforma de Qt «%1» no está instalado.</translation>
    </message>
    <message>
        <source>vantrel-upgrade-tool cannot open its window: Qt&apos;s platform plugin &quot;%1&quot; is not installed (Debian package %2).</source>
        <translation>vantrel-upgrade-tool no puede abrir su ventana: el complemento de plataforma de Qt «%1» no está instalado (paquete de Debian %2).</translation>
    </message>
</context>
</TS>
