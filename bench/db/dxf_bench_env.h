#pragma once
// The home folder of a DXF benchmark: HOME and the settings folder inside dir, with a style
// folder registered there.

#include "platform/registry.h"
#include "res/zil_res.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdlib>

inline void dxfBenchHome(const QString& dir) {
    const QByteArray home = QFile::encodeName(dir);
    setenv("HOME", home.constData(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/config").constData(), 1);
    QDir(dir).mkpath(QStringLiteral("Style"));
    plat::RegKey key;
    key.create(plat::RegRoot::CurrentUser, _ZilGetStyleRegPath());
    key.setString(QStringLiteral("StylePath"), dir + QStringLiteral("/Style"));
}
