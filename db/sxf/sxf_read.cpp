// Reading an SXF file into an entity group: the pre-scan of composite figures, the order of
// the tables, curves, figures and sheet, and the dispatch of sheet features.

#include "db/sxf/sxf_read.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/core/str_util.h"
#include "db/sxf/sxf_binding.h"
#include "db/sxf/sxf_tables.h"
#include "outside/sxf/sxf_records.h"
#include "platform/msgbox.h"

#include <QDir>
#include <QFileInfo>

#include <cstring>
#include <new>
#include <stdexcept>

QString CZlBase::sm_csOrgSXF_Path;
QString CZlBase::sm_csSXF_Path;

namespace {

const QString kRaster = QStringLiteral("$$RASTER$$");
const char* const kNotConverted = "変換未対応フィーチャです。";

int openForReading(const QString& path) {
    const QString e;
    return SXF_Open(path, 0, 1e-6, 1e-6, 0.0, 2, 1, &e, &e, &e, &e);
}

// Reads the features of the current assembly to its end, handing each to fn with its name as
// the library gave it (false stops with 0: fn has reported). An assembly without features
// ends at once. 1, or 0 after a box.
template <class Fn>
int eachFeature(Fn fn) {
    char name[kSxfNameBuf + 1];
    for (int end = 0, first = 1; !end; first = 0) {
        void* rec = nullptr;
        name[0] = 0;
        if (SXF_ReadNextFeatureCoded(name, &rec, &end) < 0) {
            if (first && sxftab::endedWith(sxf::ErrNoFeature)) return 1;
            if (first) return 0;
            return sxftab::libraryFailure(1);
        }
        const bool ok = fn(static_cast<const char*>(name), rec);
        SXF_DeleteFeatureCoded(name, &rec);
        if (!ok) return 0;
    }
    return 1;
}

bool isPlacement(const char* name) { return qstricmp(name, "SFIG_LOCATE") == 0; }

// Closes the library's file when it leaves, unless released.
struct CloseGuard {
    bool open = true;
    ~CloseGuard() {
        if (open) sxftab::closeQuietly();
    }
};

double largerScale(const sxf::SfigLocateRec& r) { return r.ratio_x > r.ratio_y ? r.ratio_x : r.ratio_y; }

} // namespace

bool sxfread::isRasterName(const QString& name) { return name.startsWith(kRaster); }

int CZlEntGrp::_ckSkipReadAssembly(int type) {
    for (int end = 0; !end;) {
        void* rec = nullptr;
        if (SXF_ReadAssemblyName(type, &rec, &end) < 0) return sxftab::endedWith(sxf::ErrNoAssemblyLeft) ? 1 : 0;
        SXF_DeleteAssembly(type, &rec);
        if (!eachFeature([](const char*, void*) { return true; })) return 0;
    }
    return 1;
}

int CZlEntGrp::_ckAnzSXFSFig(const QString& path) {
    auto& map = thisDbBase()->m_mapSXFSFig;
    auto entry = [&map](const QString& name, int type) {
        auto& p = map[name];
        if (!p) {
            p = std::make_unique<SXFSFigInfo>();
            p->type = type;
        }
        return p.get();
    };
    {
        if (openForReading(path) < 0) return sxftab::libraryFailure(1);
        CloseGuard file;
        if (!_ckSkipReadAssembly(kSxfAsmCurve) || !_ckSkipReadAssembly(kSxfAsmFigure)) return 0;
        void* rec = nullptr;
        int end = 0;
        if (SXF_ReadAssemblyName(kSxfAsmSheet, &rec, &end) < 0) return sxftab::libraryFailure(1);
        SXF_DeleteAssembly(kSxfAsmSheet, &rec);
        if (!end) {
            // One sheet is read; a file of several is not converted rather than read in part.
            CZlBase::ckSXFErrMsg(1, QStringLiteral("DRAWING_SHEET"), -1, QString::fromUtf8(kNotConverted));
            return 0;
        }
        const int ok = eachFeature([&](const char* name, void* r) {
            if (!isPlacement(name)) return true;
            const auto& loc = *static_cast<const sxf::SfigLocateRec*>(r);
            const QString fig = sxftab::fromField(loc.name, sizeof loc.name);
            if (sxfread::isRasterName(fig)) return true;
            auto info = std::make_unique<SXFSFigInfo>();
            info->scale = largerScale(loc);
            info->x = loc.x;
            info->y = loc.y;
            map[fig] = std::move(info);
            return true;
        });
        if (!ok) return 0;
    }
    if (openForReading(path) < 0) return sxftab::libraryFailure(1);
    CloseGuard file;
    if (!_ckSkipReadAssembly(kSxfAsmCurve)) return 0;
    for (int end = 0; !end;) {
        void* rec = nullptr;
        if (SXF_ReadAssemblyName(kSxfAsmFigure, &rec, &end) < 0) {
            if (!sxftab::endedWith(sxf::ErrNoAssemblyLeft)) return 0;
            break;
        }
        const auto* head = static_cast<const sxf::FigureRec*>(rec);
        const QString name = sxftab::fromField(head->name, sizeof head->name);
        const int flag = head->flag;
        SXF_DeleteAssembly(kSxfAsmFigure, &rec);
        if (sxfread::isRasterName(name)) {
            // Its features are passed over by the next header read.
            continue;
        }
        if (flag < 1 || flag > 4) {
            CZlBase::ckSXFErrMsg(1, QString(), -1,
                                 QString::fromUtf8("複合図形フラグ %1 は変換対象ではありません。").arg(flag));
            return 0;
        }
        SXFSFigInfo* outer = entry(name, flag);
        outer->type = flag;
        const double outerScale = outer->scale;
        const int ok = eachFeature([&](const char* fname, void* r) {
            if (!isPlacement(fname)) return true;
            const auto& loc = *static_cast<const sxf::SfigLocateRec*>(r);
            const QString fig = sxftab::fromField(loc.name, sizeof loc.name);
            if (sxfread::isRasterName(fig)) return true;
            // A figure placed before its own definition was read gets its entry now.
            SXFSFigInfo* inner = entry(fig, 0);
            inner->scale = inner->type == 3 ? outerScale : largerScale(loc);
            inner->x = loc.x;
            inner->y = loc.y;
            inner->parent = outer;
            return true;
        });
        if (!ok) return 0;
    }
    // The sheet was read by the first pass; closing the file passes it over.
    return 1;
}

namespace {

// The read of ckReadSXF, which turns what this throws into the box.
int readWhole(CZlEntGrp& grp, const QString& path) {
    CZlBase* base = grp.thisDbBase();
    // Resolved before the current folder changes, so that a relative path names the same file.
    const QFileInfo fi(path);
    const QString full = fi.absoluteFilePath();
    CZlBase::sm_csOrgSXF_Path = fi.absolutePath() + u'/';
    base->m_iRevFile = CZlHead::kCurRevision;
    base->m_iRevTarget = CZlHead::kCurRevision;
    base->ckGetCZlEnv()->kSetEnvWinFontWd(1);
    sxftab::FolderGuard folder;
    QDir::setCurrent(CZlBase::sm_csOrgSXF_Path);
    // The library keeps the records of the file for the passes below; they go when the read ends.
    struct ForgetFile {
        ~ForgetFile() { sxftab::closeQuietly(); }
    } forget;
    if (!grp._ckAnzSXFSFig(full)) return 0;
    if (!base->m_mapSXFSFig.empty()) {
        CZlBase::sm_csSXF_Path = full + QStringLiteral(".Files/");
        if (!QDir().mkdir(CZlBase::sm_csSXF_Path)) {
            const QString q = QString::fromUtf8("指定されたファイル(%1)の関連フォルダが既に存在します。\n"
                                                "上書きしてもよろしいですか？")
                                  .arg(fi.fileName());
            if (plat::messageBox(q, MB_YESNO | MB_ICONWARNING) != IDYES) return 0;
        }
    }
    if (openForReading(full) < 0) return sxftab::libraryFailure(1);
    CloseGuard file;
    if (!grp._ckReadSXFLayer() || !grp._ckReadSXFColor() || !grp._ckReadSXFLineType() ||
        !grp._ckReadSXFLineWidth() || !grp._ckReadSXFStrFont() || !grp._ckReadSXFCurveOrg() ||
        !grp._ckReadSXFSfigOrg() || !grp._ckReadSXFSht_Feature())
        return 0;
    file.open = false;
    if (SXF_Close() < 0) return sxftab::libraryFailure(1);
    base->ckGetCZlEnv()->kSetEnvRefDisp(1);
    return 1;
}

} // namespace

int CZlEntGrp::ckReadSXF(const QString& path) {
    try {
        return readWhole(*this, path);
    } catch (const std::invalid_argument&) {
        // A code beyond its table that a converter did not test first.
        CZlBase::ckSXFErrMsg(1, QString(), -1, QString());
        return 0;
    } catch (const std::bad_alloc&) {
        CZlBase::ckSXFErrMsg(1, QString(), sxf::ErrMemory, QString());
        return 0;
    }
}

int CZlEntGrp::_ckReadSXFSht_Feature() {
    void* rec = nullptr;
    int end = 0;
    if (SXF_ReadAssemblyName(kSxfAsmSheet, &rec, &end) < 0) return sxftab::libraryFailure(1);
    SXF_DeleteAssembly(kSxfAsmSheet, &rec);
    return eachFeature(
        [this](const char* name, void* r) { return _ckConvFeatureToEntity(SXF_FeatureName(name), r) != 0; });
}

int CZlEntGrp::_ckConvFeatureToEntity(const QString& name, void* record) {
    using Conv = int (CZlEntGrp::*)(void*);
    static const struct {
        const char* name;
        Conv conv;
    } kDispatch[] = {
        {"POINT_MARKER", &CZlEntGrp::_ckConvPoint},
        {"LINE", &CZlEntGrp::_ckConvLine},
        {"POLYLINE", &CZlEntGrp::_ckConvPolyLine},
        {"CIRCLE", &CZlEntGrp::_ckConvCircle},
        {"ARC", &CZlEntGrp::_ckConvArc},
        {"ELLIPSE", &CZlEntGrp::_ckConvEllipse},
        {"ELLIPSE_ARC", &CZlEntGrp::_ckConvEllipseArc},
        {"TEXT", &CZlEntGrp::_ckConvText},
        {"SPLINE", &CZlEntGrp::_ckConvSpline},
        {"LINEAR_DIMENSION", &CZlEntGrp::_ckConvLinearDim},
        {"ANGULAR_DIMENSION", &CZlEntGrp::_ckConvAngularDim},
        {"RADIUS_DIMENSION", &CZlEntGrp::_ckConvRadiusDim},
        {"DIAMETER_DIMENSION", &CZlEntGrp::_ckConvDiameterDim},
        {"LABEL", &CZlEntGrp::_ckConvLabel},
        {"BALLOON", &CZlEntGrp::_ckConvBaloon},
        {"EXTERNALLY_DEFINED_HATCH", &CZlEntGrp::_ckConvExDefHatch},
        {"FILL_AREA_STYLE_COLOUR", &CZlEntGrp::_ckConvPaint},
        {"FILL_AREA_STYLE_HATCHING", &CZlEntGrp::_ckConvUserHatch},
        {"FILL_AREA_STYLE_TILES", &CZlEntGrp::_ckConvTileHatch},
        {"SFIG_LOCATE", &CZlEntGrp::_ckConvSFig},
        {"EXTERNALLY_DEFINED_SYMBOL", &CZlEntGrp::_ckConvExSymb},
    };
    for (const auto& d : kDispatch)
        if (name == QLatin1String(d.name)) return (this->*d.conv)(record);
    CZlBase::ckSXFErrMsg(1, name, -1, QString::fromUtf8(kNotConverted));
    return 0;
}
