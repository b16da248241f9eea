#pragma once
// Drawings and parameter files for the batch converter's tests.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/dxf/params/conv_prms.h"
#include "db/file/native/file_att.h"
#include "db/special/block.h"
#include "db/text/atext.h"
#include "platform/file.h"
#include "platform/registry.h"
#include "tests/support/native_bytes.h"

#include <QFile>
#include <QString>

#include <functional>

namespace cvtest {

inline bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

inline QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A native drawing built by fill, written at the revision.
inline bool writeDrawing(const QString& path, const std::function<void(CZlBase&)>& fill, int revision = 20) {
    CZlBase db(1);
    fill(db);
    return writeBytes(path, tvtest::nativeBytes(db, revision));
}

// A text and a block of two texts.
inline void textAndBlock(CZlBase& db) {
    CZlEntGrp* g = db.thisEntGrpRoot();
    g->ckInc(new CZlAText(_CZlEntAttr(), {0, 0}, _CZlFont(), QStringLiteral("outer")), 1, 0, nullptr);
    auto* b = new CZlBlock(g);
    b->m_strName = QStringLiteral("B");
    for (const char* t : {"m1", "m2"})
        b->thisGrp()->ckInc(new CZlAText(_CZlEntAttr(), {1, 1}, _CZlFont(), QString::fromLatin1(t)), 1, 0, nullptr);
    b->thisGrp()->ckReBuildGrpCnAr(0);
    g->ckInc(b, 1, 0, nullptr);
}

// The revision a native file was written as (0 when it does not read).
inline int fileRevision(const QString& path) {
    std::string rev;
    if (!_kLoadZlFileAtt(path, nullptr, nullptr, &rev)) return 0;
    return CZlHead::s_ckRevisionStrToNum(rev);
}

// A DXF/DWG parameter file reading in process (anotProp 2) or through the converter, in model
// or paper space.
inline bool writeParams(const QString& path, bool inProcess, bool paper) {
    CZlDxfConvPrms p;
    p.m_in.m_nInAnotPropSw = inProcess ? 2 : 0;
    p.m_in.m_nInDataSpace = paper ? 1 : 0;
    return p.ckSaveParamFile(path) != 0;
}

// The batch converter's folders in the registry key it uses without the viewer.
inline void setFolders(const QString& exec, const QString& style) {
    plat::RegKey k;
    k.create(plat::RegRoot::CurrentUser, QStringLiteral("SOFTWARE\\Vorne\\TvaneLT\\2013\\General"));
    k.setString(QStringLiteral("ExecPath"), exec);
    k.setString(QStringLiteral("StylePath"), style);
}

} // namespace cvtest
