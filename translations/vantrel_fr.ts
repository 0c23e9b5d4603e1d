<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>Cli</name>
    <message>
        <source>No device with serial %1 is connected.</source>
        <translation>Aucun appareil avec le numéro de série %1 n&apos;est branché.</translation>
    </message>
    <message>
        <source>No DFU device is connected. Disconnect the device&apos;s power cable, press its &quot;Settings&quot; button while connecting the power cable again, and connect the USB cable.</source>
        <translation>Aucun appareil DFU n&apos;est branché. Débranchez l&apos;alimentation de l&apos;appareil, rebranchez-la en maintenant le bouton « Settings » appuyé, puis branchez le câble USB.</translation>
    </message>
    <message>
        <source>(without serial)</source>
        <translation>(sans numéro de série)</translation>
    </message>
    <message>
        <source>%1 DFU devices are connected (%2): name one with --serial, or use --all. Nothing was written.</source>
        <translation>%1 appareils DFU sont branchés (%2) : désignez-en un avec --serial, ou utilisez --all. Rien n&apos;a été écrit.</translation>
    </message>
    <message>
        <source>dfu-util could not list the devices (--verbose shows why).</source>
        <translation>dfu-util n&apos;a pas pu lister les appareils (--verbose montre pourquoi).</translation>
    </message>
    <message>
        <source>No DFU device is connected.</source>
        <translation>Aucun appareil DFU n&apos;est branché.</translation>
    </message>
    <message>
        <source>No device came within %1 s.</source>
        <translation>Aucun appareil n&apos;est venu en %1 s.</translation>
    </message>
    <message>
        <source>Watching for devices; each one plugged in is upgraded. Stop with Ctrl-C.</source>
        <translation>En attente d&apos;appareils ; chaque appareil branché est mis à jour. Arrêt avec Ctrl-C.</translation>
    </message>
    <message>
        <source>Use the simulated dfu-util instead of devices.</source>
        <translation>Utiliser le dfu-util simulé au lieu des appareils.</translation>
    </message>
    <message>
        <source>Print one JSON object per device on standard output.</source>
        <translation>Écrire un objet JSON par appareil sur la sortie standard.</translation>
    </message>
    <message>
        <source>upgrade, verify: the device with this serial number.</source>
        <translation>upgrade, verify : l&apos;appareil portant ce numéro de série.</translation>
    </message>
    <message>
        <source>SERIAL</source>
        <translation>NUMÉRO</translation>
    </message>
    <message>
        <source>upgrade, verify: every listed device, one after another.</source>
        <translation>upgrade, verify : chaque appareil listé, l&apos;un après l&apos;autre.</translation>
    </message>
    <message>
        <source>How long a device is waited for: to come back after the write, or with --wait to be connected (default %1).</source>
        <translation>Durée d&apos;attente d&apos;un appareil : son retour après l&apos;écriture, ou avec --wait son branchement (par défaut %1).</translation>
    </message>
    <message>
        <source>SECONDS</source>
        <translation>SECONDES</translation>
    </message>
    <message>
        <source>upgrade, verify: wait up to --timeout for a device when none is connected.</source>
        <translation>upgrade, verify : attendre un appareil jusqu&apos;à --timeout si aucun n&apos;est branché.</translation>
    </message>
    <message>
        <source>watch: append one JSON line per device to FILE as each one ends.</source>
        <translation>watch : ajouter une ligne JSON par appareil à FICHIER dès qu&apos;il a fini.</translation>
    </message>
    <message>
        <source>FILE</source>
        <translation>FICHIER</translation>
    </message>
    <message>
        <source>Also print the tool&apos;s log on standard error.</source>
        <translation>Écrire aussi le journal de l&apos;outil sur la sortie d&apos;erreur standard.</translation>
    </message>
    <message>
        <source>list, upgrade, verify or watch.</source>
        <translation>list, upgrade, verify ou watch.</translation>
    </message>
    <message>
        <source>no command given (list, upgrade, verify or watch)</source>
        <translation>aucune commande donnée (list, upgrade, verify ou watch)</translation>
    </message>
    <message>
        <source>one command at a time, not &apos;%1&apos;</source>
        <translation>une seule commande à la fois, pas « %1 »</translation>
    </message>
    <message>
        <source>unknown command &apos;%1&apos; (list, upgrade, verify or watch)</source>
        <translation>commande inconnue « %1 » (list, upgrade, verify ou watch)</translation>
    </message>
    <message>
        <source>--language takes de, en, es or fr, not &apos;%1&apos;</source>
        <translation>--language attend de, en, es ou fr, pas « %1 »</translation>
    </message>
    <message>
        <source>--serial needs a serial number</source>
        <translation>--serial demande un numéro de série</translation>
    </message>
    <message>
        <source>--serial and --all exclude each other</source>
        <translation>--serial et --all s&apos;excluent</translation>
    </message>
    <message>
        <source>--serial, --all and --wait go with upgrade and verify</source>
        <translation>--serial, --all et --wait vont avec upgrade et verify</translation>
    </message>
    <message>
        <source>--report goes with watch</source>
        <translation>--report va avec watch</translation>
    </message>
    <message>
        <source>--report needs a file name</source>
        <translation>--report demande un nom de fichier</translation>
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
        <translation>Met à jour les appareils Vantrel dans leur bootloader DFU (USB 0483:df11) avec
le micrologiciel qu&apos;il contient, pour les bancs de service et les scripts ;
n&apos;a besoin d&apos;aucun écran.

Commandes :
  list      chaque appareil DFU avec son numéro de série, son produit, la
            version de son micrologiciel et un verdict (upgrade, current,
            refused ou unusable)
  upgrade   écrit le micrologiciel fourni sur l&apos;unique appareil branché (ou
            --serial NUMÉRO, ou --all), attend son retour, le relit et le
            compare octet par octet ; un appareil qui a déjà la version fournie
            est vérifié, pas écrit
  verify    relit et compare sans écrire
  watch     attend des appareils et met à jour chacun qu&apos;on branche, jusqu&apos;à
            Ctrl-C, SIGTERM ou SIGHUP (une écriture en cours est d&apos;abord
            terminée)

Seuls les appareils dont l&apos;identité nomme le produit du micrologiciel fourni
sont écrits. Avec plusieurs appareils branchés, upgrade et verify n&apos;en touchent
aucun sauf si --serial ou --all dit lequel ; chaque commande d&apos;appareil désigne
son appareil par son numéro de série.</translation>
    </message>
    <message>
        <source>Usage: vantrel-upgrade-cli [options] COMMAND</source>
        <translation>Usage : vantrel-upgrade-cli [options] COMMANDE</translation>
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
        <translation>Code de sortie :
  0    chaque appareil a fini vérifié (mis à jour ou déjà à jour) ; list : des
       appareils ont été listés
  1    erreur d&apos;utilisation
  2    aucun appareil : aucun branché, aucun avec ce numéro de série, plusieurs
       sans --serial ni --all, aucun n&apos;est venu dans le délai --timeout, ou
       l&apos;un d&apos;eux était parti avant son tour (gone)
  3    un appareil a été refusé (autre produit, identité vierge, produit
       inconnu) ou est inutilisable (pas de permission, occupé, illisible)
  4    l&apos;écriture a échoué ou a été arrêtée (silence, ou troisième Ctrl-C)
  5    la relecture diffère du micrologiciel
  6    écrit, mais l&apos;appareil n&apos;est pas revenu pour être vérifié
  7    l&apos;outil ne peut pas fonctionner : échec au démarrage, ou une autre
       instance (fenêtre ou ligne de commande) tourne déjà pour cet utilisateur
  130  interrompu (SIGINT, SIGTERM, SIGHUP) avant le début d&apos;une écriture
Avec --all, et pour watch, le plus haut code de ses appareils.

Arrêt :
  Ctrl-C, SIGTERM ou SIGHUP arrêtent l&apos;outil ; une écriture en cours est
  d&apos;abord terminée (l&apos;appareil finit alors not-back ou write-failed). Un
  troisième Ctrl-C dans les 5 s arrête l&apos;écriture aussitôt : l&apos;appareil n&apos;a
  alors plus de micrologiciel fonctionnel jusqu&apos;à une mise à jour réussie
  (write-failed, code 4). Une écriture pendant laquelle dfu-util n&apos;affiche
  rien pendant 60 s est aussi arrêtée (VANTREL_DOWNLOAD_SILENCE_LIMIT_MS).
</translation>
    </message>
    <message>
        <source>writing</source>
        <translation>écriture</translation>
    </message>
    <message>
        <source>reading back</source>
        <translation>relecture</translation>
    </message>
    <message>
        <source>waiting</source>
        <translation>attente</translation>
    </message>
    <message>
        <source>(device without serial)</source>
        <translation>(appareil sans numéro de série)</translation>
    </message>
    <message>
        <source>refused: another product</source>
        <translation>refusé : un autre produit</translation>
    </message>
    <message>
        <source>refused: no product identity (blank OTP area)</source>
        <translation>refusé : aucune identité de produit (zone OTP vierge)</translation>
    </message>
    <message>
        <source>refused: unknown product</source>
        <translation>refusé : produit inconnu</translation>
    </message>
    <message>
        <source>cannot be used: no permission to open it (install the udev rule 70-vantrel-dfu.rules, then reconnect it)</source>
        <translation>inutilisable : pas la permission de l&apos;ouvrir (installez la règle udev 70-vantrel-dfu.rules, puis rebranchez-le)</translation>
    </message>
    <message>
        <source>cannot be used: another program holds it</source>
        <translation>inutilisable : un autre programme l&apos;occupe</translation>
    </message>
    <message>
        <source>cannot be used: it could not be read</source>
        <translation>inutilisable : il n&apos;a pas pu être lu</translation>
    </message>
    <message>
        <source>upgrade offered</source>
        <translation>mise à jour proposée</translation>
    </message>
    <message>
        <source>runs the carried firmware</source>
        <translation>a le micrologiciel fourni</translation>
    </message>
    <message>
        <source>unknown product</source>
        <translation>produit inconnu</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>inconnu</translation>
    </message>
    <message>
        <source>%1  %2, firmware %3: %4</source>
        <translation>%1  %2, micrologiciel %3 : %4</translation>
    </message>
    <message>
        <source>%1: %2 (%3 s)</source>
        <translation>%1 : %2 (%3 s)</translation>
    </message>
    <message>
        <source>upgraded from %1 to %2, read back and verified</source>
        <translation>mis à jour (%1 → %2), relu et vérifié</translation>
    </message>
    <message>
        <source>an unknown revision</source>
        <translation>version inconnue</translation>
    </message>
    <message>
        <source>already runs %1; read back and verified, nothing written</source>
        <translation>a déjà %1 ; relu et vérifié, rien écrit</translation>
    </message>
    <message>
        <source>the write was ended on request: the device has no working firmware now, but stays in its bootloader; upgrade it again</source>
        <translation>l&apos;écriture a été arrêtée sur demande : l&apos;appareil n&apos;a plus de micrologiciel fonctionnel, mais reste dans son bootloader ; mettez-le à jour à nouveau</translation>
    </message>
    <message>
        <source>the write was ended: dfu-util printed nothing for too long; the device has no working firmware now, but stays in its bootloader; keep it connected and upgrade it again</source>
        <translation>l&apos;écriture a été arrêtée : dfu-util n&apos;a rien affiché pendant trop longtemps ; l&apos;appareil n&apos;a plus de micrologiciel fonctionnel, mais reste dans son bootloader ; laissez-le branché et mettez-le à jour à nouveau</translation>
    </message>
    <message>
        <source>the write failed (dfu-util exit status %1): the device has no working firmware now, but stays in its bootloader; keep it connected and upgrade it again</source>
        <translation>l&apos;écriture a échoué (code de sortie de dfu-util %1) : l&apos;appareil n&apos;a plus de micrologiciel fonctionnel, mais reste dans son bootloader ; laissez-le branché et mettez-le à jour à nouveau</translation>
    </message>
    <message>
        <source>the read-back failed: the firmware in the device is not verified</source>
        <translation>la relecture a échoué : le micrologiciel de l&apos;appareil n&apos;est pas vérifié</translation>
    </message>
    <message>
        <source>written, but the read-back differs from the firmware; upgrade it again</source>
        <translation>écrit, mais la relecture diffère du micrologiciel ; mettez-le à jour à nouveau</translation>
    </message>
    <message>
        <source>the read-back differs from the carried firmware</source>
        <translation>la relecture diffère du micrologiciel fourni</translation>
    </message>
    <message>
        <source>written, not verified: interrupted before the read-back</source>
        <translation>écrit, non vérifié : interrompu avant la relecture</translation>
    </message>
    <message>
        <source>written, not verified: the device did not come back in its bootloader in time</source>
        <translation>écrit, non vérifié : l&apos;appareil n&apos;est pas revenu à temps dans son bootloader</translation>
    </message>
    <message>
        <source>%1: writing the firmware; do not disconnect the device</source>
        <translation>%1 : écriture du micrologiciel ; ne débranchez pas l&apos;appareil</translation>
    </message>
    <message>
        <source>%1: firmware written. Waiting up to %2 s for the device to come back in its bootloader; if it does not by itself, disconnect its power cable, press its &quot;Settings&quot; button while connecting the power cable again, and keep the USB cable connected</source>
        <translation>%1 : micrologiciel écrit. Attente jusqu&apos;à %2 s du retour de l&apos;appareil dans son bootloader ; s&apos;il ne revient pas de lui-même, débranchez son alimentation, rebranchez-la en maintenant le bouton « Settings » appuyé, et laissez le câble USB branché</translation>
    </message>
    <message>
        <source>%1: reading back and comparing</source>
        <translation>%1 : relecture et comparaison</translation>
    </message>
    <message>
        <source>%1: %2 %3%</source>
        <translation>%1 : %2 %3 %</translation>
    </message>
    <message>
        <source>the upgrade tool is already running (process %1, its window or its command line); only one may work the devices at a time</source>
        <translation>l&apos;outil de mise à jour est déjà lancé (processus %1, sa fenêtre ou sa ligne de commande) ; un seul peut travailler sur les appareils à la fois</translation>
    </message>
    <message>
        <source>it cannot create its working directory in %1 (%2)</source>
        <translation>il ne peut pas créer son dossier de travail dans %1 (%2)</translation>
    </message>
    <message>
        <source>it cannot unpack its files into %1</source>
        <translation>il ne peut pas extraire ses fichiers dans %1</translation>
    </message>
    <message>
        <source>the simulated dfu-util does not run</source>
        <translation>le dfu-util simulé ne s&apos;exécute pas</translation>
    </message>
    <message>
        <source>its temporary folder %1 does not allow running programs (noexec); start it with TMPDIR set to a folder that does, e.g. TMPDIR=$HOME/.cache vantrel-upgrade-cli</source>
        <translation>son dossier temporaire %1 n&apos;autorise pas l&apos;exécution de programmes (noexec) ; lancez-le avec TMPDIR vers un dossier qui l&apos;autorise, p. ex. TMPDIR=$HOME/.cache vantrel-upgrade-cli</translation>
    </message>
    <message>
        <source>the dfu-util it carries does not run on this computer</source>
        <translation>le dfu-util qu&apos;il contient ne s&apos;exécute pas sur cet ordinateur</translation>
    </message>
    <message>
        <source>the firmware it carries has no valid info block</source>
        <translation>le micrologiciel qu&apos;il contient n&apos;a pas de bloc d&apos;information valide</translation>
    </message>
    <message>
        <source>Run &apos;vantrel-upgrade-cli --help&apos; for the commands and options.</source>
        <translation>Lancez « vantrel-upgrade-cli --help » pour les commandes et les options.</translation>
    </message>
    <message>
        <source>vantrel-upgrade-cli cannot work: %1.</source>
        <translation>vantrel-upgrade-cli ne peut pas fonctionner : %1.</translation>
    </message>
    <message>
        <source>vantrel-upgrade-cli cannot work: it cannot write the report %1 (%2).</source>
        <translation>vantrel-upgrade-cli ne peut pas fonctionner : il ne peut pas écrire le rapport %1 (%2).</translation>
    </message>
    <message>
        <source>Interrupted: the write under way is finished first; do not disconnect the device.</source>
        <translation>Interrompu : l&apos;écriture en cours est d&apos;abord terminée ; ne débranchez pas l&apos;appareil.</translation>
    </message>
    <message>
        <source>Interrupted.</source>
        <translation>Interrompu.</translation>
    </message>
    <message>
        <source>The write is still under way. A third Ctrl-C within 5 s ends it now; the device will then not start normally until an upgrade succeeds.</source>
        <translation>L&apos;écriture est toujours en cours. Un troisième Ctrl-C dans les 5 s l&apos;arrête aussitôt ; l&apos;appareil ne démarrera alors pas normalement avant une mise à jour réussie.</translation>
    </message>
    <message>
        <source>vantrel-upgrade-cli: third interrupt within 5 s: ending the firmware download now; the device will not start normally until an upgrade succeeds.</source>
        <translation>vantrel-upgrade-cli : troisième interruption en 5 s : arrêt immédiat de l&apos;écriture du micrologiciel ; l&apos;appareil ne démarrera pas normalement avant une mise à jour réussie.</translation>
    </message>
    <message>
        <source>command</source>
        <translation>commande</translation>
    </message>
    <message>
        <source>it was no longer connected when its turn came; nothing was written</source>
        <translation>il n&apos;était plus branché quand son tour est venu ; rien n&apos;a été écrit</translation>
    </message>
    <message>
        <source>--timeout takes a number of seconds from %1 to %2 (a day), not &apos;%3&apos;</source>
        <translation>--timeout attend un nombre de secondes de %1 à %2 (un jour), pas « %3 »</translation>
    </message>
    <message>
        <source>--serial takes a serial number of at most %1 printable characters</source>
        <translation>--serial attend un numéro de série d&apos;au plus %1 caractères imprimables</translation>
    </message>
    <message>
        <source>the upgrade tool is already running in another process (its window or its command line); only one may work the devices at a time</source>
        <translation>l&apos;outil de mise à jour est déjà lancé dans un autre processus (sa fenêtre ou sa ligne de commande) ; un seul peut travailler sur les appareils à la fois</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Use simulated device interaction.</source>
        <translation>Utiliser un appareil simulé au lieu du vrai.</translation>
    </message>
    <message>
        <source>Disable use of simulated device interaction.</source>
        <translation>Ne pas utiliser d&apos;appareil simulé.</translation>
    </message>
    <message>
        <source>Upgrades the firmware of Vantrel devices in their DFU bootloader, in a window.
On a service bench without a display, use vantrel-upgrade-cli.</source>
        <translation>Met à jour le micrologiciel des appareils Vantrel dans leur bootloader DFU,
dans une fenêtre. Sur un banc de service sans écran : vantrel-upgrade-cli.</translation>
    </message>
    <message>
        <source>Enable use of log window (open it with Ctrl+L)</source>
        <translation>Utiliser la fenêtre de journal (l&apos;ouvrir avec Ctrl+L)</translation>
    </message>
    <message>
        <source>--language takes de, en, es or fr, not &apos;%1&apos;</source>
        <translation>--language attend de, en, es ou fr, pas « %1 »</translation>
    </message>
</context>
<context>
    <name>Language</name>
    <message>
        <source>Displays help on commandline options.</source>
        <translation>Affiche l&apos;aide sur les options de la ligne de commande.</translation>
    </message>
    <message>
        <source>Displays version information.</source>
        <translation>Affiche les informations de version.</translation>
    </message>
    <message>
        <source>Speak this language: de, en, es or fr (default: the system&apos;s).</source>
        <translation>Langue de l&apos;interface : de, en, es ou fr (celle du système par défaut).</translation>
    </message>
    <message>
        <source>code</source>
        <translation>code</translation>
    </message>
</context>
<context>
    <name>Layout</name>
    <message>
        <source>Firmware upgrade</source>
        <translation>Mise à jour du micrologiciel</translation>
    </message>
    <message>
        <source>Firmware version:</source>
        <translation>Micrologiciel :</translation>
    </message>
    <message>
        <source>Follow the steps below
to upgrade your product.</source>
        <translation>Suivez les étapes ci-dessous
pour mettre à jour votre produit.</translation>
    </message>
    <message>
        <source>1. Disconnect power cable</source>
        <translation>1. Débranchez l&apos;alimentation</translation>
    </message>
    <message>
        <source>2. Press &quot;Settings&quot; while
    connecting power cable</source>
        <translation>2. Maintenez « Settings » appuyé
    en rebranchant l&apos;alimentation</translation>
    </message>
    <message>
        <source>3. Connect USB cable</source>
        <translation>3. Branchez le câble USB</translation>
    </message>
    <message>
        <source>4. Click here to start upgrade</source>
        <translation>4. Cliquez ici pour mettre à jour</translation>
    </message>
    <message>
        <source>The USB cable must have a &apos;Micro B&apos; plug and a &apos;Type A&apos; plug.</source>
        <translation>Le câble USB doit avoir une fiche « Micro B » et une fiche « Type A ».</translation>
    </message>
    <message>
        <source>Simulator mode</source>
        <translation>Mode simulateur</translation>
    </message>
    <message>
        <source>Debug mode</source>
        <translation>Mode débogage</translation>
    </message>
</context>
<context>
    <name>LogWindowDialog</name>
    <message>
        <source>clear</source>
        <translation>Effacer</translation>
    </message>
    <message>
        <source>save output</source>
        <translation>Enregistrer</translation>
    </message>
    <message>
        <source>hide log</source>
        <translation>Masquer</translation>
    </message>
    <message>
        <source>%1/logfile-%2.txt</source>
        <translation>%1/logfile-%2.txt</translation>
    </message>
    <message>
        <source>Save Log Output</source>
        <translation>Enregistrer le journal</translation>
    </message>
    <message>
        <source>Text Files (*.txt);;All Files (*)</source>
        <translation>Fichiers texte (*.txt);;Tous les fichiers (*)</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Erreur</translation>
    </message>
    <message>
        <source>&lt;nobr&gt;File &apos;%1&apos;&lt;br/&gt;cannot be opened for writing.&lt;br/&gt;&lt;br/&gt;The log output could &lt;b&gt;not&lt;/b&gt; be saved!&lt;/nobr&gt;</source>
        <translation>&lt;nobr&gt;Le fichier « %1 »&lt;br/&gt;ne peut pas être ouvert en écriture.&lt;br/&gt;&lt;br/&gt;Le journal n&apos;a &lt;b&gt;pas&lt;/b&gt; été enregistré !&lt;/nobr&gt;</translation>
    </message>
    <message>
        <source>Log</source>
        <translation>Journal</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Status: %1</source>
        <translation>État : %1</translation>
    </message>
    <message>
        <source>Error: %1</source>
        <translation>Erreur : %1</translation>
    </message>
</context>
<context>
    <name>ProgressBar</name>
    <message>
        <source>Upgrade progress</source>
        <translation>Progression de la mise à jour</translation>
    </message>
</context>
<context>
    <name>TerminationSignals</name>
    <message>
        <source>start-up is not done yet; the program ends when it is (a second signal ends it now)</source>
        <translation>le démarrage n&apos;est pas encore terminé ; le programme se terminera ensuite (un second signal l&apos;arrête tout de suite)</translation>
    </message>
    <message>
        <source>a second signal before start-up was done: ending now</source>
        <translation>un second signal avant la fin du démarrage : arrêt immédiat</translation>
    </message>
</context>
<context>
    <name>Words</name>
    <message>
        <source>Vantrel Firmware Upgrade Tool</source>
        <translation>Vantrel – Mise à jour du micrologiciel</translation>
    </message>
    <message>
        <source>Connected to %1 (firmware %2).</source>
        <translation>Connecté à %1 (micrologiciel %2).</translation>
    </message>
    <message>
        <source>Connected to %1 (firmware version unknown).</source>
        <translation>Connecté à %1 (version du micrologiciel inconnue).</translation>
    </message>
    <message>
        <source>Connected to %1 (firmware %2).
This installs an older version: %3.</source>
        <translation>Connecté à %1 (micrologiciel %2).
Cette opération installe une version plus ancienne : %3.</translation>
    </message>
    <message>
        <source>Connected to a device without a product identity (its OTP area is blank).</source>
        <translation>Connecté à un appareil sans identité de produit (sa zone OTP est vierge).</translation>
    </message>
    <message>
        <source>A device is connected, but you have no permission to use it. Install the rule
/usr/lib/udev/rules.d/70-vantrel-dfu.rules (in the package), then reconnect it.</source>
        <translation>Un appareil est branché, mais vous n&apos;avez pas le droit de l&apos;utiliser. Installez la règle
/usr/lib/udev/rules.d/70-vantrel-dfu.rules (dans le paquet), puis rebranchez-le.</translation>
    </message>
    <message>
        <source>A device is connected, but another program is using it.
Close that program (e.g. another dfu-util or upgrade tool).</source>
        <translation>Un appareil est branché, mais un autre programme l&apos;utilise.
Fermez ce programme (p. ex. un autre dfu-util ou outil de mise à jour).</translation>
    </message>
    <message>
        <source>More than one DFU device is connected.
Disconnect all but the one to upgrade.</source>
        <translation>Plusieurs appareils DFU sont branchés.
Débranchez-les tous sauf celui à mettre à jour.</translation>
    </message>
    <message>
        <source>Writing firmware %1 to %2. Do not disconnect the device.</source>
        <translation>Écriture du micrologiciel %1 sur %2. Ne débranchez pas l&apos;appareil.</translation>
    </message>
    <message>
        <source>Finishing the firmware download. The tool will close when it is done; do not disconnect the device.</source>
        <translation>Fin de l&apos;écriture du micrologiciel. L&apos;outil se fermera ensuite ; ne débranchez pas l&apos;appareil.</translation>
    </message>
    <message>
        <source>The device has not restarted for verification within %1 s. Disconnect its power cable, then press &quot;Settings&quot; while connecting it again.</source>
        <translation>L&apos;appareil n&apos;est pas revenu pour la vérification après %1 s. Débranchez son alimentation, puis rebranchez-la en maintenant « Settings » appuyé.</translation>
    </message>
    <message>
        <source>Firmware written. Reading it back from %1 to verify it — do not disconnect it.</source>
        <translation>Micrologiciel écrit. Relecture depuis %1 pour vérification – ne débranchez pas l&apos;appareil.</translation>
    </message>
    <message>
        <source>%1 already runs firmware %2. Reading it back to verify it — do not disconnect it.</source>
        <translation>%1 dispose déjà du micrologiciel %2. Relecture pour vérification – ne débranchez pas l&apos;appareil.</translation>
    </message>
    <message>
        <source>%1 upgraded to firmware %2 and verified.</source>
        <translation>Micrologiciel de %1 mis à jour en version %2 et vérifié.</translation>
    </message>
    <message>
        <source>%1 already runs firmware %2, verified by reading it back. Nothing was written.</source>
        <translation>%1 dispose déjà du micrologiciel %2, vérifié par relecture. Rien n&apos;a été écrit.</translation>
    </message>
    <message>
        <source>FW differs: the firmware read back from %1 does not match the image.
Click the button to write it again.</source>
        <translation>Micrologiciel différent : celui relu depuis %1 ne correspond pas à l&apos;image.
Cliquez sur le bouton pour l&apos;écrire à nouveau.</translation>
    </message>
    <message>
        <source>4. Click here to write again</source>
        <translation>4. Cliquez ici pour réécrire</translation>
    </message>
    <message>
        <source>Upgrading firmware</source>
        <translation>Mise à jour du micrologiciel</translation>
    </message>
    <message>
        <source>Uploading &amp; verifying</source>
        <translation>Relecture et vérification</translation>
    </message>
    <message>
        <source>Done. Disconnect USB cable.</source>
        <translation>Terminé. Débranchez le câble USB.</translation>
    </message>
    <message>
        <source>Up to date. Disconnect USB cable.</source>
        <translation>À jour. Débranchez le câble USB.</translation>
    </message>
    <message>
        <source>The tool cannot work: it cannot create its working directory in %1 (%2).</source>
        <translation>L&apos;outil ne peut pas fonctionner : il ne peut pas créer son dossier de travail dans %1 (%2).</translation>
    </message>
    <message>
        <source>The tool cannot work: it cannot unpack its files into %1.</source>
        <translation>L&apos;outil ne peut pas fonctionner : il ne peut pas extraire ses fichiers dans %1.</translation>
    </message>
    <message>
        <source>The tool cannot work: the simulated dfu-util does not run.</source>
        <translation>L&apos;outil ne peut pas fonctionner : le dfu-util simulé ne s&apos;exécute pas.</translation>
    </message>
    <message>
        <source>The tool cannot work: the dfu-util it carries does not run on this computer.</source>
        <translation>L&apos;outil ne peut pas fonctionner : le dfu-util qu&apos;il contient ne s&apos;exécute pas sur cet ordinateur.</translation>
    </message>
    <message>
        <source>This run does not collect its log. To see it here, and to save it for support, start the tool with the option -l (--use-log-window), for example:

    %1 -l</source>
        <translation>Cette exécution ne collecte pas son journal. Pour le voir ici et l&apos;enregistrer pour l&apos;assistance, lancez l&apos;outil avec l&apos;option -l (--use-log-window), par exemple :

    %1 -l</translation>
    </message>
    <message>
        <source>Connected to a device of a product this tool does not know. Check that it is the device to upgrade.</source>
        <translation>Connecté à un appareil d&apos;un produit que cet outil ne connaît pas. Vérifiez qu&apos;il s&apos;agit de l&apos;appareil à mettre à jour.</translation>
    </message>
    <message>
        <source>No upgrade: this firmware is for %1 only.</source>
        <translation>Pas de mise à jour : ce micrologiciel est réservé à %1.</translation>
    </message>
    <message>
        <source>No upgrade: please send this device to Vantrel service.</source>
        <translation>Pas de mise à jour : veuillez envoyer cet appareil au service Vantrel.</translation>
    </message>
    <message>
        <source>Firmware written. Waiting for the device to restart for verification — do not disconnect it.</source>
        <translation>Micrologiciel écrit. Attente du redémarrage de l&apos;appareil pour la vérification – ne le débranchez pas.</translation>
    </message>
    <message>
        <source>(%1 s)</source>
        <translation>(%1 s)</translation>
    </message>
    <message>
        <source>A device is connected but could not be read; trying again…
If this goes on, disconnect it and connect it again in bootloader mode.</source>
        <translation>Un appareil est branché mais n&apos;a pas pu être lu ; nouvel essai…
Si cela dure, débranchez-le et rebranchez-le en mode bootloader.</translation>
    </message>
    <message>
        <source>The firmware was not written. The device will not start normally until an upgrade succeeds.</source>
        <translation>Le micrologiciel n&apos;a pas été écrit. L&apos;appareil ne démarrera pas normalement avant une mise à jour réussie.</translation>
    </message>
    <message>
        <source>It stays in its bootloader: keep it connected, or reconnect it while pressing &quot;Settings&quot;, and click again.</source>
        <translation>Il reste dans son bootloader : laissez-le branché, ou rebranchez-le en maintenant « Settings » appuyé, puis cliquez à nouveau.</translation>
    </message>
    <message>
        <source>It stays in its bootloader. The tool has stopped: close it, start it again and upgrade the device.</source>
        <translation>Il reste dans son bootloader. L&apos;outil s&apos;est arrêté : fermez-le, relancez-le et mettez l&apos;appareil à jour.</translation>
    </message>
    <message>
        <source>The tool has stopped looking for devices. Close the window to quit.</source>
        <translation>L&apos;outil ne cherche plus d&apos;appareils. Fermez la fenêtre pour quitter.</translation>
    </message>
    <message>
        <source>The tool cannot work: its temporary folder does not allow running programs (noexec).
Start it with TMPDIR set to a folder that does, e.g. TMPDIR=$HOME/.cache %1</source>
        <translation>L&apos;outil ne peut pas fonctionner : son dossier temporaire n&apos;autorise pas l&apos;exécution de programmes (noexec).
Lancez-le avec TMPDIR vers un dossier qui l&apos;autorise, p. ex. TMPDIR=$HOME/.cache %1</translation>
    </message>
    <message>
        <source>The upgrade tool is already running (process %1): use its window.
This one does not look for devices; close it.</source>
        <translation>L&apos;outil de mise à jour est déjà lancé (processus %1) : utilisez sa fenêtre.
Celui-ci ne cherche pas d&apos;appareils ; fermez-le.</translation>
    </message>
    <message>
        <source>Abort the firmware download?</source>
        <translation>Interrompre l&apos;écriture du micrologiciel ?</translation>
    </message>
    <message>
        <source>The firmware is still being written. If you abort now, the device will not start normally until an upgrade succeeds; it stays in its bootloader, and a later upgrade repairs it.

Abort the download and quit?</source>
        <translation>Le micrologiciel est encore en cours d&apos;écriture. Si vous interrompez maintenant, l&apos;appareil ne démarrera pas normalement avant une mise à jour réussie ; il reste dans son bootloader, et une mise à jour ultérieure le répare.

Interrompre l&apos;écriture et quitter ?</translation>
    </message>
    <message>
        <source>&amp;Abort the download</source>
        <translation>&amp;Interrompre l&apos;écriture</translation>
    </message>
    <message>
        <source>&amp;Keep writing</source>
        <translation>&amp;Continuer l&apos;écriture</translation>
    </message>
    <message>
        <source>the firmware was not written; the device will not start normally until an upgrade succeeds.</source>
        <translation>le micrologiciel n&apos;a pas été écrit ; l&apos;appareil ne démarrera pas normalement avant une mise à jour réussie.</translation>
    </message>
    <message>
        <source>the firmware download was aborted; the device will not start normally until an upgrade succeeds.</source>
        <translation>l&apos;écriture du micrologiciel a été interrompue ; l&apos;appareil ne démarrera pas normalement avant une mise à jour réussie.</translation>
    </message>
    <message>
        <source>third interrupt within 5 s: ending the firmware download now; the device will not start normally until an upgrade succeeds.</source>
        <translation>troisième interruption en 5 s : l&apos;écriture du micrologiciel s&apos;arrête maintenant ; l&apos;appareil ne démarrera pas normalement avant une mise à jour réussie.</translation>
    </message>
    <message>
        <source>the tool is already running (process %1); this one does not look for devices.</source>
        <translation>l&apos;outil est déjà lancé (processus %1) ; celui-ci ne cherche pas d&apos;appareils.</translation>
    </message>
    <message>
        <source>vantrel-upgrade-tool needs a display for its window. On a service bench without one, use vantrel-upgrade-cli.</source>
        <translation>vantrel-upgrade-tool a besoin d&apos;un écran pour sa fenêtre. Sur un banc de service sans écran, utilisez vantrel-upgrade-cli.</translation>
    </message>
    <message>
        <source>The written device (serial %1) has not come back to be verified. Reconnect it: disconnect its power cable, then press &quot;Settings&quot; while connecting it again.</source>
        <translation>L&apos;appareil écrit (numéro de série %1) n&apos;est pas revenu pour la vérification. Rebranchez-le : débranchez son alimentation, puis rebranchez-la en maintenant « Settings » appuyé.</translation>
    </message>
    <message>
        <source>Another device is connected (serial %1): nothing is done to it until the written device is back.</source>
        <translation>Autre appareil branché (n° de série %1) : il reste intact jusqu&apos;au retour de l&apos;appareil écrit.</translation>
    </message>
    <message>
        <source>The tool cannot work: the firmware it carries has no valid info block.</source>
        <translation>L&apos;outil ne peut pas fonctionner : le micrologiciel qu&apos;il contient n&apos;a pas de bloc d&apos;informations valide.</translation>
    </message>
    <message>
        <source>the firmware was written to the device with serial %1, but it has not been verified: it did not come back before the tool ended.</source>
        <translation>le micrologiciel a été écrit sur l&apos;appareil de numéro de série %1, mais n&apos;a pas été vérifié : l&apos;appareil n&apos;est pas revenu avant la fin de l&apos;outil.</translation>
    </message>
    <message>
        <source>Other devices are connected: nothing is done to them until the written device is back.</source>
        <translation>D&apos;autres appareils sont branchés : rien ne leur est fait tant que l&apos;appareil écrit n&apos;est pas revenu.</translation>
    </message>
    <message>
        <source>Not verified: the written device (serial %1) has not come back.</source>
        <translation>Non vérifié : l&apos;appareil écrit (n° de série %1) n&apos;est pas revenu.</translation>
    </message>
    <message>
        <source>The upgrade tool is already running in another process: use its window.
This one does not look for devices; close it.</source>
        <translation>L&apos;outil de mise à jour est déjà lancé dans un autre processus : utilisez sa fenêtre.
Celui-ci ne cherche pas d&apos;appareils ; fermez-le.</translation>
    </message>
    <message>
        <source>it cannot be written</source>
        <translation>il ne peut pas être écrit</translation>
    </message>
    <message>
        <source>it or its folder belongs to another user</source>
        <translation>lui ou son dossier appartient à un autre utilisateur</translation>
    </message>
    <message>
        <source>it or its folder is a symbolic link</source>
        <translation>lui ou son dossier est un lien symbolique</translation>
    </message>
    <message>
        <source>others may write to its folder</source>
        <translation>d&apos;autres peuvent écrire dans son dossier</translation>
    </message>
    <message>
        <source>its single-instance lock %1 cannot be trusted (%2)</source>
        <translation>son verrou d&apos;instance unique %1 n&apos;est pas fiable (%2)</translation>
    </message>
    <message>
        <source>The tool cannot work: %1.</source>
        <translation>L&apos;outil ne peut pas fonctionner : %1.</translation>
    </message>
    <message>
        <source>the tool is already running in another process; this one does not look for devices.</source>
        <translation>l&apos;outil est déjà lancé dans un autre processus ; celui-ci ne cherche pas d&apos;appareils.</translation>
    </message>
    <message>
        <source>A device is connected, but only the user at this computer may use it, not over ssh.
Start the tool at the computer, or run vantrel-upgrade-cli as root.</source>
        <translation>Un appareil est branché, mais seul l&apos;utilisateur devant l&apos;ordinateur y a accès, pas via ssh.
Lancez l&apos;outil sur l&apos;ordinateur, ou vantrel-upgrade-cli en root.</translation>
    </message>
    <message>
        <source>A device is connected, but this session has no seat, so the USB rule gives it no access.
Start the tool from the desktop at the computer, or run vantrel-upgrade-cli as root.</source>
        <translation>Un appareil est branché, mais cette session n&apos;a pas de siège : la règle USB n&apos;y donne pas accès.
Lancez l&apos;outil depuis le bureau de l&apos;ordinateur, ou vantrel-upgrade-cli en root.</translation>
    </message>
    <message>
        <source>A device is connected, but you have no permission to use it yet; its rule is installed.
Reconnect it. If that does not help, reload the rules: udevadm control --reload</source>
        <translation>Un appareil est branché, mais vous n&apos;y avez pas encore accès ; sa règle est installée.
Rebranchez-le. Sinon, rechargez les règles : udevadm control --reload</translation>
    </message>
    <message>
        <source>Looking for the device…</source>
        <translation>Recherche de l&apos;appareil…</translation>
    </message>
    <message>
        <source>Nothing was started: no device is connected.</source>
        <translation>Rien n&apos;a été lancé : aucun appareil n&apos;est branché.</translation>
    </message>
    <message>
        <source>Nothing was started: no upgrade is offered for this device.</source>
        <translation>Rien n&apos;a été lancé : aucune mise à jour n&apos;est proposée pour cet appareil.</translation>
    </message>
    <message>
        <source>vantrel-upgrade-tool cannot open its window: Qt&apos;s platform plugin &quot;%1&quot; is not installed.</source>
        <translation>vantrel-upgrade-tool ne peut pas ouvrir sa fenêtre : le module de plateforme Qt « %1 » n&apos;est pas installé.</translation>
    </message>
    <message>
        <source>vantrel-upgrade-tool cannot open its window: Qt&apos;s platform plugin &quot;%1&quot; is not installed (Debian package %2).</source>
        <translation>vantrel-upgrade-tool ne peut pas ouvrir sa fenêtre : le module de plateforme Qt « %1 » n&apos;est pas installé (paquet Debian %2).</translation>
    </message>
</context>
</TS>
