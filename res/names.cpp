// The application name and the registry paths of the program.

#include "res/zil_res.h"

#include "platform/msgbox.h"
#include "platform/registry.h"

namespace {

// Message boxes take the application name as their title from the moment the library loads.
struct AppNameSetter {
    AppNameSetter() { plat::setApplicationName(_ZilGetAppName()); }
} s_appNameSetter;

} // namespace

QString _ZilGetAppName() {
    return QStringLiteral("T-Vane LT 2013");
}

QString _ZilGetRegRootPath() {
    return QStringLiteral("Vorne\\TvaneLT\\2013");
}

QString _ZilGetStyleRegPath() {
    return QStringLiteral("Software\\Vorne\\TvaneLT\\2013\\General");
}

QString _ZilGetStylePathFromReg() {
    plat::RegKey key;
    if (!key.open(plat::RegRoot::CurrentUser, _ZilGetStyleRegPath())) return QString();
    return key.queryString(QStringLiteral("StylePath")).value_or(QString());
}

QString _ZilGetDxfRegPath() {
    return QStringLiteral("Software\\Vorne\\TvConv\\2013LT\\DXF");
}
