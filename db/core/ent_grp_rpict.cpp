// Whether a drawing about to be written holds a reference picture of that very file.

#include "db/core/ent_grp.h"

#include "db/special/ref_ent.h"
#include "db/special/ref_path.h"

namespace {

// The path without the extension of its file name ("a/b.c.tvg" -> "a/b.c"); a dot in a folder
// name is not an extension.
QString withoutExtension(const QString& path) {
    const qsizetype dot = path.lastIndexOf(u'.');
    return dot > zlrefpath::lastSep(path) ? path.left(dot) : path;
}

} // namespace

int CZlEntGrp::ckChkSameRpict(const QString& path, int ignoreExtension) {
    if (path.isEmpty()) return 1;
    const QString target = ignoreExtension ? withoutExtension(path) : path;
    for (CZlEnt* e : theEntAr()) {
        if (!e || e->ckType() != 29) continue;
        auto* ref = CZlRefEnt::s_ckCast(e);
        if (!ref) continue;
        QString refPath;
        ref->coGetPathRef(thisDbBase(), refPath);
        if (refPath.isEmpty()) continue;
        if (zlrefpath::samePath(ignoreExtension ? withoutExtension(refPath) : refPath, target)) return 0;
    }
    return 1;
}
