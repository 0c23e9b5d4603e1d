// Redirection of the dfu-util command table to the simulator script, and where that script is found.
#include "dfu/command.h"
#include "dfu/dfu_util_link.h"
#include "simulator/simulator.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <map>

// Lets DFU::CmdID be used as a column type in the data functions.
Q_DECLARE_METATYPE(DFU::CmdID)

namespace {

// A stand-in that records the arguments it receives, one per line, and fails a set-up.
const char stand_in[] = R"(#!/bin/sh
printf '%s\n' "$@" > "$(dirname "$0")/arguments.txt"
[ "$2" = setup_prepared_config ] && exit 3
exit 0
)";

// Splits the expected argument line on spaces, dropping empty parts; expected arguments must
// therefore contain no spaces.
QStringList split(QString const& text)
{
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

class TestSimulatorSetup : public QObject {
    Q_OBJECT

private slots:
    void init();
    void rewrite_data();
    void rewrite();
    void simulator_link_data();
    void simulator_link();
    void build_folder_holds_the_script();
    void environment_names_another_folder();
    void stand_in_receives_the_arguments_data();
    void stand_in_receives_the_arguments();
};

void TestSimulatorSetup::init()
{
    // Cleared before each test, so a folder set by one test never reaches the next and the build
    // folder is the default.
    qunsetenv("VANTREL_SIMULATOR_DIR");
}

void TestSimulatorSetup::rewrite_data()
{
    QTest::addColumn<int>("setup");
    QTest::addColumn<int>("calls");
    QTest::newRow("normal") << int(simulator::normal) << 1;
    QTest::newRow("fast progress") << int(simulator::fast_progress) << 1;
    QTest::newRow("normal, called twice") << int(simulator::normal) << 2;
    QTest::newRow("fast progress, called twice") << int(simulator::fast_progress) << 2;
}

void TestSimulatorSetup::rewrite()
{
    QFETCH(int, setup);
    QFETCH(int, calls);
    // The name the script receives for each command; upload_FW_info and upload_FW both map to
    // "upload_FW", as the two differ only in range.
    const std::map<DFU::CmdID, QString> names = {
        {DFU::version, "version"},       {DFU::list, "list"},
        {DFU::upload_OTP, "upload_OTP"}, {DFU::upload_FW_info, "upload_FW"},
        {DFU::upload_FW, "upload_FW"},   {DFU::download_FW, "download_FW"},
        {DFU::setup_prepared_config, "setup_prepared_config"},
    };

    const std::map<DFU::CmdID, DFU::Command> standard = DFU::standard_commands();
    std::map<DFU::CmdID, DFU::Command> table = standard;
    // Redirecting again prefixes the already redirected arguments once more.
    for (int i = 0; i < calls; ++i)
        simulator::redirect_to_simulator(table, simulator::Setup(setup));

    QCOMPARE(table.size(), names.size());
    for (auto const& [id, name] : names) {
        QStringList prefix{QStringLiteral("--dfu-util-command"), name};
        // setup is treated as a bit set; only the fast_progress bit adds the flag.
        if (setup & simulator::fast_progress)
            prefix << QStringLiteral("--fast-progress");
        QStringList expected = standard.at(id).args;
        // The prefix is prepended once per call, e.g. list with normal set-up called twice:
        // "--dfu-util-command list --dfu-util-command list -d 0483 -l".
        for (int i = 0; i < calls; ++i)
            expected = prefix + expected;
        // The program is the script's full path, the same however often the table is redirected.
        QCOMPARE(table[id].program, QStringLiteral(SIMULATOR_BUILD_DIR "/dfu-util_simulator.sh"));
        QCOMPARE(table[id].args, expected);
    }
}

void TestSimulatorSetup::simulator_link_data()
{
    QTest::addColumn<int>("setup");
    QTest::newRow("normal") << int(simulator::normal);
    QTest::newRow("fast progress") << int(simulator::fast_progress);
}

// A simulator link runs the script by its full path, with the redirected table, and reads
// into the folder it was given; making one changes no other link.
void TestSimulatorSetup::simulator_link()
{
    QFETCH(int, setup);
    // Made before the simulator link and checked at the end, to show that make_link leaves other
    // links' tables unchanged.
    DFU::DfuUtilLink other(QStringLiteral("/some/program/folder"), QStringLiteral("/some/work"));
    const auto link = simulator::make_link(simulator::Setup(setup), QStringLiteral("/a/work/folder"));

    std::map<DFU::CmdID, DFU::Command> expected = DFU::standard_commands();
    simulator::redirect_to_simulator(expected, simulator::Setup(setup));
    QCOMPARE(link->commands().size(), expected.size());
    for (auto const& [id, command] : expected) {
        QCOMPARE(link->commands().at(id).program, command.program);
        QCOMPARE(link->commands().at(id).args, command.args);
    }
    // Empty because every command already holds the script's full path.
    QVERIFY(link->program_dir().isEmpty());
    QCOMPARE(link->work_file(QStringLiteral("uploaded_OTP.bin")), QStringLiteral("/a/work/folder/uploaded_OTP.bin"));

    for (auto const& [id, command] : DFU::standard_commands()) {
        QCOMPARE(other.commands().at(id).program, command.program);
        QCOMPARE(other.commands().at(id).args, command.args);
    }
}

void TestSimulatorSetup::build_folder_holds_the_script()
{
    // With the variable unset (see init), the script is looked for in the build folder.
    QCOMPARE(simulator::directory(), QStringLiteral(SIMULATOR_BUILD_DIR));
    const QFileInfo script(simulator::dfu_util_path(QStringLiteral("dfu-util_simulator.sh")));
    QVERIFY2(script.isFile() && script.isExecutable(), qPrintable(script.filePath()));
    // An empty override counts as none.
    qputenv("VANTREL_SIMULATOR_DIR", "");
    QCOMPARE(simulator::directory(), QStringLiteral(SIMULATOR_BUILD_DIR));
}

void TestSimulatorSetup::environment_names_another_folder()
{
    // Only the path is built here; the folder need not exist for these comparisons.
    qputenv("VANTREL_SIMULATOR_DIR", "/some/other/folder");
    QCOMPARE(simulator::dfu_util_path(QStringLiteral("dfu-util_simulator.sh")),
             QStringLiteral("/some/other/folder/dfu-util_simulator.sh"));
    std::map<DFU::CmdID, DFU::Command> table = DFU::standard_commands();
    simulator::redirect_to_simulator(table, simulator::normal);
    QCOMPARE(table[DFU::list].program, QStringLiteral("/some/other/folder/dfu-util_simulator.sh"));
}

void TestSimulatorSetup::stand_in_receives_the_arguments_data()
{
    QTest::addColumn<DFU::CmdID>("command");
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<QString>("received");
    QTest::addColumn<int>("exit_code");

    // Each expected argument line starts with the prefix the redirection adds, followed by the
    // table's arguments and the extra ones, in that order.
    QTest::newRow("version") << DFU::version << QStringList() << "--dfu-util-command version -V" << 0;
    QTest::newRow("list") << DFU::list << QStringList() << "--dfu-util-command list -d 0483 -l" << 0;
    QTest::newRow("upload_OTP") << DFU::upload_OTP << QStringList{"/x/uploaded_OTP.bin"}
                                << "--dfu-util-command upload_OTP -d 0483 -a 2 -s 0x1FFF7800:512 -U "
                                   "/x/uploaded_OTP.bin" << 0;
    QTest::newRow("upload_FW_info") << DFU::upload_FW_info << QStringList{"/x/uploaded_FW_info.bin"}
                                    << "--dfu-util-command upload_FW -d 0483 -a 0 -s 0x08000000:2048 -U "
                                       "/x/uploaded_FW_info.bin" << 0;
    QTest::newRow("upload_FW") << DFU::upload_FW
                               << QStringList{"-s", "0x08000000:49152", "-U", "/x/uploaded_FW.bin"}
                               << "--dfu-util-command upload_FW -d 0483 -a 0 -s 0x08000000:49152 -U "
                                  "/x/uploaded_FW.bin" << 0;
    QTest::newRow("download_FW") << DFU::download_FW << QStringList{"/x/firmware.bin"}
                                 << "--dfu-util-command download_FW -d 0483 -a 0 -s 0x08000000:leave -D "
                                    "/x/firmware.bin" << 0;
    // The stand-in refuses every set-up; the script's exit code comes back.
    QTest::newRow("setup_prepared_config") << DFU::setup_prepared_config << QStringList{"two-devices"}
                                           << "--dfu-util-command setup_prepared_config two-devices" << 3;
}

void TestSimulatorSetup::stand_in_receives_the_arguments()
{
    QFETCH(DFU::CmdID, command);
    QFETCH(QStringList, extra);
    QFETCH(QString, received);
    QFETCH(int, exit_code);

    // Writes the recording script into a temporary folder, makes it executable and points the
    // variable at that folder, so every call reaches it in place of the simulator.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QFile script(folder.filePath(QStringLiteral("dfu-util_simulator.sh")));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write(stand_in);
    script.close();
    // Without the owner's execute bit the script could not be started and no arguments would be
    // recorded.
    QVERIFY(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));
    qputenv("VANTREL_SIMULATOR_DIR", folder.path().toLocal8Bit());

    // A set-up goes through sim_setup_prepared_config with the configuration name; every other
    // command goes through a fresh normal link's run_command.
    if (command == DFU::setup_prepared_config)
        QCOMPARE(simulator::sim_setup_prepared_config(extra.first()), exit_code);
    else
        QCOMPARE(simulator::make_link(simulator::normal, folder.path())->run_command(command, extra).exit_code,
                 exit_code);

    QFile arguments(folder.filePath(QStringLiteral("arguments.txt")));
    QVERIFY(arguments.open(QIODevice::ReadOnly));
    // The script writes one argument per line, so splitting on newlines gives the list to compare
    // with the expected words.
    QCOMPARE(QString::fromUtf8(arguments.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts), split(received));
}

QTEST_GUILESS_MAIN(TestSimulatorSetup)
#include "test_simulator_setup.moc"
