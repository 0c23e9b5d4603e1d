// Rewrites a dfu-util command table so that every command runs the simulator script.
#include "simulator/simulator.h"

#include "dfu/dfu_util_link.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>

#include <utility>
#include <vector>

namespace simulator {

const QString script_name = QStringLiteral("dfu-util_simulator.sh");

namespace {

// The installed folder, found from the program's own folder so that an install moved
// elsewhere (an unpacked package) still finds its script; empty when the program does
// not run from an install that holds the script.
QString installed_directory()
{
    if (!QCoreApplication::instance())
        return QString();
    const QString folder = QDir::cleanPath(QCoreApplication::applicationDirPath() + QLatin1Char('/')
                                           + QStringLiteral(VANTREL_SIMULATOR_DIR_FROM_BINDIR));
    return QFileInfo(folder + QLatin1Char('/') + script_name).isFile() ? folder : QString();
}

} // namespace

QString directory()
{
    const QString from_environment = qEnvironmentVariable("VANTREL_SIMULATOR_DIR");
    if (!from_environment.isEmpty())
        return from_environment;
    static const QString installed = installed_directory();
    if (!installed.isEmpty())
        return installed;
    static const QString build_folder = QStringLiteral(VANTREL_SIMULATOR_BUILD_DIR);
    return build_folder;
}

QString dfu_util_path(QString name)
{
    return directory() + QLatin1Char('/') + name;
}

void redirect_to_simulator(std::map<DFU::CmdID, DFU::Command>& table, Setup setup)
{
    static const std::vector<std::pair<DFU::CmdID, QString>> names = {
        {DFU::list, QStringLiteral("list")},
        {DFU::version, QStringLiteral("version")},
        {DFU::upload_OTP, QStringLiteral("upload_OTP")},
        {DFU::upload_FW_info, QStringLiteral("upload_FW")},
        {DFU::upload_FW, QStringLiteral("upload_FW")},
        {DFU::download_FW, QStringLiteral("download_FW")},
        {DFU::setup_prepared_config, QStringLiteral("setup_prepared_config")},
    };
    for (auto const& entry : names) {
        DFU::Command& row = table.at(entry.first);
        row.program = dfu_util_path(script_name);
        QStringList args{QStringLiteral("--dfu-util-command"), entry.second};
        if (setup & fast_progress)
            args << QStringLiteral("--fast-progress");
        row.args = args + row.args;
    }
}

std::unique_ptr<DFU::DfuUtilLink> make_link(Setup setup, QString const& work_dir)
{
    auto link = std::make_unique<DFU::DfuUtilLink>(QString(), work_dir);
    redirect_to_simulator(link->commands(), setup);
    return link;
}

int sim_setup_prepared_config(QString config)
{
    // A link of its own: the configuration is the script's, whatever table others run.
    // It reads nothing into a working directory.
    const DFU::CommandResult result = make_link(normal, QString())->run_command(DFU::setup_prepared_config, {config});
    if (result.exit_code != 0)
        qInfo() << "Failed to setup simulation config " << config << "with code" << result.exit_code;
    return result.exit_code;
}

} // namespace simulator
