// Writing an entity group as an SXF file: the checks, the open, the attribute tables, the
// definition and figure passes, the sheet with its paper size, and the close.

#include "db/sxf/sxf_write.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/env.h"
#include "db/core/head.h"
#include "db/core/str_util.h"
#include "db/sxf/sxf_binding.h"
#include "db/sxf/sxf_feature.h"
#include "db/sxf/sxf_tables.h"
#include "outside/sxf/sxf_records.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

const char* const kUnsupported = "変換未対応フィーチャです。";

// The pending definition and figure passes: the box, then 0.
int unsupported(const char* what) {
    CZlBase::ckSXFErrMsg(0, QString::fromLatin1(what), -1, QString::fromUtf8(kUnsupported));
    return 0;
}

// The number of entities of a type the write takes: of the selection while only the
// selection is saved.
int countOf(CZlEntGrp& grp, int type) {
    return sxftab::sm_bSaveSelOnly ? grp.theSelCnAr().theCn().kGetCn(type) : grp.theEntCn().kGetCn(type);
}

// Whether the sheet pass writes the entity itself.
bool sheetWrites(CZlEnt* e) {
    if (!e || e->IsMarkuped() || (e->m_wFlag & _CZlEntAttr::CLINE)) return false;
    if (sxftab::sm_bSaveSelOnly && !e->ckIsSelected()) return false;
    const int type = e->ckType();
    if (e->m_bySymb && type != 27) return false;
    switch (type) {
    case 27: case 28: case 29: case 44: case 45: case 70: case 48: case 60: case 61: case 62: case 99:
        return false;
    default:
        return true;
    }
}

// Closes the library's file when the write leaves early and removes what was written.
struct WriteGuard {
    QString path;
    bool open = true;
    ~WriteGuard() {
        if (!open) return;
        sxftab::closeQuietly();
        QFile::remove(path);
    }
};

// The base name of the file being written.
QString g_fileName;

} // namespace

QString sxfwrite::sheetNameFallback() { return g_fileName.isEmpty() ? QStringLiteral("sheet") : g_fileName; }

QString sxfwrite::logonName() {
    std::vector<char> buf(16384);
    passwd pw{};
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_name)
        return QString::fromLocal8Bit(found->pw_name);
    return qEnvironmentVariable("USER");
}

sxfwrite::Paper sxfwrite::paperOf(const CKDReg2D& extent) {
    const double xmin = std::min(extent.vmin.x, 0.0), ymin = std::min(extent.vmin.y, 0.0);
    const double xmax = std::max(extent.vmax.x, 0.0), ymax = std::max(extent.vmax.y, 0.0);
    const double w = xmax - xmin, h = ymax - ymin;
    const double l = std::max(w, h);
    const bool landscape = w >= h;
    static const double kLong[5] = {1189.0, 841.0, 594.0, 420.0, 297.0};
    Paper p;
    int k = 0;
    while (k < 5 && !(kLong[k] < l)) ++k;
    if (k == 0) {
        // The library refuses a free size side below one millimetre.
        p.type = 9;
        p.width = std::max(1, int(w));
        p.height = std::max(1, int(h));
        p.orient = landscape ? 1 : 0;
    } else if (k < 5) {
        p.type = k - 1;
        p.orient = 1;
    } else {
        p.type = 4;
        p.orient = (h > w && l >= 210.0) ? 0 : 1;
    }
    return p;
}

int CZlEntGrp::ckWriteSXF(const QString& path) {
    CZlBase* base = thisDbBase();
    const QFileInfo fi(path);
    CZlBase::sm_csSXF_Path = fi.absolutePath() + u'/';
    g_fileName = fi.completeBaseName();
    CKDReg2D extent(0.0, 0.0, 0.0, 0.0);
    ckGetReg2D(&extent);
    tagDVT2D origin = extent.vmin;
    if (ckGetEntCn() == 0) return 0;
    if (path.size() > 256) {
        CZlBase::ckSXFErrMsg(0, QString(), -1, QString::fromUtf8("ファイルパスが256文字を超えています。"));
        return 0;
    }
    sxftab::sm_bSaveSelOnly = base->m_bSelOnly != 0;
    struct SelOnlyReset {
        ~SelOnlyReset() { sxftab::sm_bSaveSelOnly = false; }
    } selOnly;
    const QString user = sxfwrite::logonName();
    const QString empty;
    QString revision;
    if (const char* r = CZlHead::s_ckRevisionNumToStr(base->m_iRevTarget)) muStrTv2U(r, revision, 1);
    if (SXF_Open(path, 1, 1e-6, 1e-6, 0.0, 2, 1, &user, &empty, &revision, nullptr) < 0)
        return sxftab::libraryFailure(0);
    WriteGuard file{fi.absoluteFilePath()};
    try {
        base->m_aSXFLayerCv.RemoveAll();
        ckReSetLayerStatus();
        _ckEntAttrAnz();
        if (!_ckWriteSXFLayer() || !_ckWriteSXFColor() || !_ckWriteSXFLineType() || !_ckWriteSXFLineWidth() ||
            !_ckWriteSXFStrFont())
            return 0;
        const int fills = countOf(*this, 25) + countOf(*this, 49) + countOf(*this, 26);
        const int frames = countOf(*this, 60) + countOf(*this, 61) + countOf(*this, 62);
        const int links = countOf(*this, 28) + countOf(*this, 29) + countOf(*this, 99);
        const int images = countOf(*this, 55);
        base->m_nSXFCurveNo = 0;
        base->m_nSXFRasterNo = 0;
        base->m_aSXFRasterName.clear();
        base->m_mapSXFRasterName.clear();
        if (frames > 0 && !_ckWriteSXFPaint_ImageSym()) return 0;
        if (links > 0) {
            base->m_nSXFRefDepth = 0;
            if (!_ckWriteSXFPaint_ImageRef()) return 0;
        }
        if (images + fills > 0 && !_ckWriteSXFPaint_Image()) return 0;
        base->m_nSXFRasterNo = 0;
        base->m_nSXFCurveNo = 0;
        base->m_nSXFSymbNo = 0;
        if (frames > 0 && !_ckWriteSXFSymbol(&origin, 1)) return 0;
        if (links > 0) {
            base->m_nSXFRefDepth = 0;
            base->m_nSXFRefNo = 0;
            base->m_mapSXFRefNo.clear();
            if (!_ckWriteSXFRefEnt(&origin)) return 0;
        }
        const int sheet = _ckWriteSXFSht_Entity(&origin);
        if (!sheet) {
            // Nothing was placed: the file is complete and kept, but the write reports 0.
            file.open = false;
            _ckSXFClose();
            return 0;
        }
        file.open = false;
        return _ckSXFClose();
    } catch (const std::invalid_argument&) {
        // An attribute the tables do not hold.
        CZlBase::ckSXFErrMsg(0, QString(), -1, QString());
        return 0;
    }
}

int CZlEntGrp::_ckWriteSXFSht_Entity(tagDVT2D* origin) {
    CZlBase* base = thisDbBase();
    CKDReg2D extent(0.0, 0.0, 0.0, 0.0);
    ckGetReg2D(&extent);
    const sxfwrite::Paper paper = sxfwrite::paperOf(extent);
    sxf::SheetRec sheet{};
    QString name = QString::fromUtf16(base->m_fileAtt.m_szName);
    // The library refuses a sheet without name: a drawing without one is named after its file.
    if (name.isEmpty()) name = sxfwrite::sheetNameFallback();
    const QByteArray coded = sxffeat::codedCut(name, sxf::kTextBytes - 1);
    std::memcpy(sheet.name, coded.constData(), size_t(coded.size()));
    sheet.type = paper.type;
    sheet.orient = paper.orient;
    sheet.x = paper.width;
    sheet.y = paper.height;
    if (SXF_WriteAssemblyName(kSxfAsmSheet, &sheet) < 0) return sxftab::libraryFailure(0);
    int written = 0;
    for (int i = 0; i < ckGetEntCn(); ++i) {
        CZlEnt* e = ckGetEntAt(i);
        if (!sheetWrites(e)) continue;
        if (e->ckWriteSXF(this, origin) == 1) ++written;
    }
    base->m_nSXFSymbNo = 0;
    written += _ckWriteSXFSym_Entity(origin);
    written += _ckWriteSXFRef_Entity(origin);
    return written != 0 ? 1 : 0;
}

int CZlEntGrp::_ckSXFClose() { return sxftab::closeQuietly() >= 0 ? 1 : 0; }

// ---- passes whose features are not converted yet ----

int CZlEntGrp::_ckWriteSXFPaint_ImageSym() { return unsupported("COMPOSITE_CURVE"); }
int CZlEntGrp::_ckWriteSXFPaint_ImageRef() { return unsupported("COMPOSITE_CURVE"); }
int CZlEntGrp::_ckWriteSXFPaint_Image() { return unsupported("COMPOSITE_CURVE"); }
int CZlEntGrp::_ckWriteSXFSymbol(tagDVT2D*, int) { return unsupported("SFIG_ORG"); }
int CZlEntGrp::_ckWriteSXFRefEnt(tagDVT2D*) { return unsupported("SFIG_ORG"); }

// Placements of symbols: none is written yet; a drawing holding a symbol with members is
// told so once.
int CZlEntGrp::_ckWriteSXFSym_Entity(tagDVT2D*) {
    for (int i = 0; i < ckGetEntCn(); ++i) {
        CZlEnt* e = ckGetEntAt(i);
        if (e && e->ckType() == 27 && !e->IsMarkuped() && (!sxftab::sm_bSaveSelOnly || e->ckIsSelected())) {
            unsupported("SFIG_LOCATE");
            return 0;
        }
    }
    return 0;
}

// Placements of references and blocks follow their figure pass, which fails first.
int CZlEntGrp::_ckWriteSXFRef_Entity(tagDVT2D*) { return 0; }
