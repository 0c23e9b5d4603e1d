<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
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
        <source>Enable use of log window (open it with Ctrl-l)</source>
        <translation>Utiliser la fenêtre de journal (l&apos;ouvrir avec Ctrl+L)</translation>
    </message>
    <message>
        <source>Speak this language: de, en, es or fr (default: the system&apos;s).</source>
        <translation>Langue de l&apos;interface : de, en, es ou fr (par défaut : celle du système).</translation>
    </message>
    <message>
        <source>code</source>
        <translation>code</translation>
    </message>
</context>
<context>
    <name>Language</name>
    <message>
        <source>Displays help on commandline options.</source>
        <translation>Affiche l&apos;aide sur les options de la ligne de commande.</translation>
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
        <source>Notice: %1</source>
        <translation>Avis : %1</translation>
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
</context>
</TS>
