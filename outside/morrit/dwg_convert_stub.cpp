// Stand-in until the DWG converter exists: every conversion fails.
#include "outside/morrit/dwg_convert.h"

namespace morrit {

std::optional<QString> convertDwg(const QString&, const QString&, QString* message)
{
    if (message) *message = QStringLiteral("this build has no DWG converter");
    return std::nullopt;
}

} // namespace morrit
