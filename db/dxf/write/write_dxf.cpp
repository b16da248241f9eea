#include "db/core/ent_grp.h"

#include "platform/msgbox.h"

int CZlEntGrp::ckWriteDXF(const QString& path, const QString& paramPath) {
    // The DXF/DWG record writer is not built yet: nothing is written.
    (void)paramPath;
    plat::messageBox(QStringLiteral("%1\nDXF/DWG 形式の書き出しはまだできません。").arg(path), MB_OK | MB_ICONEXCLAMATION);
    return 0;
}
