#pragma once
// Whether the DWG converter can run here: Node.js on the PATH and the converter installed in
// the build's data folder with its npm package. Tests that convert DWG files skip without it.

#include "tests/support/test_env.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QString>

namespace tvtest {

inline QString dwgConverterScript() {
    return builtDataDir() + QStringLiteral("/dwgconv/dwgconv.mjs");
}

inline bool dwgConverterReady() {
    return !QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty() && QFileInfo::exists(dwgConverterScript()) &&
           QFileInfo::exists(builtDataDir() + QStringLiteral("/dwgconv/node_modules/@mlightcad/libredwg-web/package.json"));
}

} // namespace tvtest
