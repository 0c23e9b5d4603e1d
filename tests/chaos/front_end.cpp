// Choosing the driver of a front end.
#include "front_end.h"

#include "cli_front.h"
#include "gui_front.h"

namespace Chaos {

// Names match exactly and are case-sensitive. `gui` is always built. `cli` is built only when its
// executable path is set. Any other name gives null with `why` filled.
std::unique_ptr<FrontEnd> make_front(QString const& name, FrontPrograms const& programs, QString* why)
{
    if (name == QLatin1String("gui"))
        return std::make_unique<GuiFront>(programs);
    if (name == QLatin1String("cli")) {
        if (programs.cli.isEmpty()) {
            *why = QStringLiteral("--front cli drives the command line vantrel-upgrade-cli, which is not built in "
                                  "this tree; only --front gui can run");
            return nullptr;
        }
        return std::make_unique<CliFront>(programs);
    }
    *why = QStringLiteral("unknown front end %1 (gui or cli)").arg(name);
    return nullptr;
}

} // namespace Chaos
