// Raster images in SXF: the raster figure "$$RASTER$$<name>.tif" holding the image's outline,
// the image as a TIFF file beside the SXF file, and the placement of the figure.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/core/prop.h"
#include "db/special/img_ent.h"
#include "db/sxf/sxf_area.h"
#include "db/sxf/sxf_binding.h"
#include "db/sxf/sxf_feature.h"
#include "db/sxf/sxf_tables.h"
#include "image/qn_image.h"
#include "outside/sxf/sxf_records.h"
#include "platform/atomic_file.h"
#include "platform/file.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

const QString kRasterPrefix = QStringLiteral("$$RASTER$$");

double paperScaleOfRaster(CZlBase* base) {
    double p = 1.0;
    base->ckGetCZlEnv()->ckGetPScale(&p, nullptr);
    return std::isfinite(p) && p > 0.0 ? p : 1.0;
}

// The figure name in its coded form, cut to the field.
void setRasterName(char* field, size_t size, const QString& fileName) {
    // The cut leaves one byte free and no terminator is copied, so the field ends properly only
    // because the callers pass a zeroed record.
    const QByteArray coded = sxffeat::codedCut(kRasterPrefix + fileName, int(size) - 1);
    std::memcpy(field, coded.constData(), size_t(coded.size()));
}

} // namespace

// With neither separator, cut is -1 and the whole path is the name. Only the last extension goes,
// and a leading dot is kept: "C:\img\plan.v2.png" gives "plan.v2", ".tif" stays ".tif".
QString sxfarea::rasterBaseName(const QString& path) {
    const int cut = int(std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\')));
    QString name = path.mid(cut + 1);
    const int dot = int(name.lastIndexOf(u'.'));
    if (dot > 0) name.truncate(dot);
    return name;
}

// Chooses the TIFF name from the image's stored path, or a numbered default when no stem results,
// and books it. Each call takes a new entry, so it must run once per image.
QString CZlImgEnt::ckGetSXF_RasterName(CZlBase* base) {
    QString stem;
    if (m_pProp) {
        const char16_t* original = m_pProp->ckGetValue(u"OriginalPathName");
        const char16_t* raster = m_pProp->ckGetValue(u"$$RASTER$$");
        QString path = original ? QString::fromUtf16(original) : QString();
        if (path.isEmpty() && raster) path = QString::fromUtf16(raster);
        stem = sxfarea::rasterBaseName(path);
        if (stem == QLatin1String(".") || stem == QLatin1String("..")) stem.clear();
    }
    QString name = stem.isEmpty() ? QStringLiteral("T-VaneRaster_%1.tif").arg(base->m_nSXFRasterNo + 1)
                                  : stem + QStringLiteral(".tif");
    // A name taken already would overwrite that image's file.
    if (stem.isEmpty()) stem = name.chopped(4);
    // With "plan.tif" booked, the next image of that stem tries "plan_1.tif", then "plan_2.tif",
    // until one is free.
    for (int k = 1; base->m_mapSXFRasterName.count(name); ++k) name = stem + QStringLiteral("_%1.tif").arg(k);
    // The list position must equal the counter's value before the increment, since ckWriteSXF
    // looks the name up by that number.
    base->m_aSXFRasterName.append(name);
    base->m_mapSXFRasterName[name] = base->m_nSXFRasterNo;
    ++base->m_nSXFRasterNo;
    return name;
}

int CZlImgEnt::ckWriteSXF_RasterGrp(CZlEntGrp* grp, tagDVT2D* origin) {
    const QString name = ckGetSXF_RasterName(grp->thisDbBase());
    sxf::FigureRec head{};
    setRasterName(head.name, sizeof head.name, name);
    head.flag = 3;
    if (SXF_WriteAssemblyName(kSxfAsmFigure, &head) < 0) return sxffeat::writeFailure();
    return ckWriteSXF_ImgData(name, grp, origin);
}

int CZlImgEnt::ckWriteSXF_ImgData(const QString& name, CZlEntGrp* grp, tagDVT2D* origin) {
    CZlBase* base = grp->thisDbBase();
    // The codes the attribute marking gives images: their own line type and pen 1.
    sxffeat::Codes c = sxffeat::codesOf(*grp, *this);
    c.width = base->m_aSXFWidthCv.ckGetInt(0);
    CKDReg2D ext;
    ckGetReg2D(&ext);
    tagDVT2D pts[4] = {{ext.vmin.x, ext.vmin.y}, {ext.vmax.x, ext.vmin.y}, {ext.vmax.x, ext.vmax.y},
                       {ext.vmin.x, ext.vmax.y}};
    const double angle = m_pImage ? m_pImage->GetAngle() : 0.0;
    // The region's sides follow the axes, so a turned image has its corners rebuilt around the
    // region's centre from its half sizes. Half sizes 20 and 10 at 90 degrees put the first corner
    // at (10, -20) from the centre.
    if (angle != 0.0 && m_pImage) {
        const double f = m_dScale * paperScaleOfRaster(base);
        const double hw = 0.5 * m_pImage->GetLogWidthOrg() * f, hh = 0.5 * m_pImage->GetLogHeightOrg() * f;
        const tagDVT2D mid{0.5 * (ext.vmin.x + ext.vmax.x), 0.5 * (ext.vmin.y + ext.vmax.y)};
        const double a = angle * 3.141592653589793 / 180.0, ca = std::cos(a), sa = std::sin(a);
        const double dx[4] = {-hw, hw, hw, -hw}, dy[4] = {-hh, -hh, hh, hh};
        for (int i = 0; i < 4; ++i) pts[i] = {mid.x + dx[i] * ca - dy[i] * sa, mid.y + dx[i] * sa + dy[i] * ca};
    }
    sxf::PolylineRec r{};
    r.layer = c.layer;
    r.color = c.colour;
    r.type = c.ltype;
    r.line_width = c.width;
    r.number = 5;
    // The fifth point repeats the first through i % 4 and closes the outline.
    for (int i = 0; i < 5; ++i) {
        r.x.push_back(pts[i % 4].x - origin->x);
        r.y.push_back(pts[i % 4].y - origin->y);
    }
    if (SXF_WriteNextFeature(QStringLiteral("POLYLINE"), &r) < 0) return sxffeat::writeFailure();
    return ckWriteSXF_Tiff(name, base);
}

int CZlImgEnt::ckWriteSXF_Tiff(const QString& name, CZlBase*) {
    // Plain concatenation, so a folder in sm_csSXF_Path has to end in its separator.
    const QString path = CZlBase::sm_csSXF_Path + name;
    plat::CMemFile mem;
    int saved = 0;
    if (m_pImage && m_pImage->IsValid()) {
        if (IsMonoImage()) {
            CqnImgDIB dib;
            if (dib.AttachFromImgMono(*static_cast<CqnImgMono*>(m_pImage.get()))) saved = dib.SaveTiff(mem, 1);
        } else if (m_pImage->GetAngle() == 0.0) {
            saved = m_pImage->Save(mem, 1);
        } else {
            // The outline already carries the angle, so the pixels are saved turned back to zero,
            // from a duplicate that leaves the entity's own image as it is.
            std::unique_ptr<CqnImage> copy(m_pImage->Dup());
            if (copy) {
                copy->RotateZero();
                saved = copy->Save(mem, 1);
            }
        }
    }
    // The file is put in place whole, or not at all.
    if (saved) {
        const QByteArray bytes(reinterpret_cast<const char*>(mem.data()), qsizetype(mem.GetLength()));
        saved = plat::writeFileAtomic(path, bytes) ? 1 : 0;
    }
    // A missing image, a failed conversion and a failed write all end here and are reported under
    // the target path.
    if (!saved) {
        CZlBase::ckSXFErrMsg(0, path, -1, QString::fromUtf8("Tiff出力中にエラーが発生しました。"));
        return 0;
    }
    return 1;
}

// Places the figure booked for this image. The shared counter is now the read position, so it must
// be back at 0 before the first placement, and the images must come in the order of their naming.
int CZlImgEnt::ckWriteSXF(CZlEntGrp* grp, tagDVT2D*) {
    CZlBase* base = grp->thisDbBase();
    const int n = base->m_nSXFRasterNo++;
    if (n < 0 || n >= base->m_aSXFRasterName.size()) return 0; // no figure was defined for it
    sxf::SfigLocateRec r{};
    r.layer = sxffeat::codesOf(*grp, *this).layer;
    setRasterName(r.name, sizeof r.name, base->m_aSXFRasterName.at(n));
    // The outline is already in drawing coordinates less the origin, so the placement adds no
    // shift, turn or scale.
    r.x = 0.0;
    r.y = 0.0;
    r.rotation_angle = 0.0;
    r.ratio_x = 1.0;
    r.ratio_y = 1.0;
    if (SXF_WriteNextFeature(QStringLiteral("SFIG_LOCATE"), &r) < 0) return sxffeat::writeFailure();
    return 1;
}
