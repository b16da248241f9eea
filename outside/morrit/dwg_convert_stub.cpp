// Stand-in until the DWG converter exists: every conversion fails.
#include "outside/morrit/dwg_convert.h"

namespace morrit {

std::optional<QString> convertDwg(const QString&, const QString&)
{
    return std::nullopt;
}

} // namespace morrit
