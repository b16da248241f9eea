#include "ui/sheets/pag_sys_customize.h"

#include "res/zil_res.h"

#include <QFile>
#include <QFileInfo>

int CPagSysCustomize::IsFileNameOK(const QString& path, const QString& ext) {
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        _ZilMessageBoxEx(2101, MB_OK | MB_ICONEXCLAMATION, qUtf16Printable(path));
        return 0;
    }
    file.close();
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 1 || name.mid(dot + 1).compare(ext, Qt::CaseInsensitive) != 0) {
        _ZilMessageBoxEx(2110, MB_OK | MB_ICONEXCLAMATION, qUtf16Printable(path));
        return 0;
    }
    return 1;
}
