// Writing dimensions: a DIMENSION record with its "*D%d" block, a named block with an INSERT,
// or the parts written loose, by the block switch, the per-kind switches and the version.
#include "db/dxf/read/cnv_dxf.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/core/point.h"
#include "db/draw/kdc.h"
#include "db/dxf/bridge/br_write.h"
#include "db/dxf/records/dxf_records.h"
#include "db/geom/sub_grp.h"
#include "db/text/atext.h"
#include "db/text/dim.h"
#include "db/text/dima.h"
#include "db/text/dimb.h"
#include "db/text/dimc.h"
#include "db/text/dimd.h"
#include "db/text/dimk.h"
#include "db/text/diml.h"
#include "db/text/dimo.h"
#include "db/text/dimr.h"
#include "db/text/dims.h"
#include "db/text/dimz.h"
#include "db/text/font_table.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double kDimRadToDeg = 57.29577951308232;
// Slots of m_anOutBlockSeq. Record blocks and named blocks of dimensions draw on the same slot, so
// "*D4" can be followed by "RAD5"; chamfer, coordinate and arc-length blocks count separately.
constexpr int kDimBlockSeq = 1;
constexpr int kChamferSeq = 2;
constexpr int kCoordSeq = 3;
constexpr int kArcLenSeq = 4;

// Deletes the duplicate a dimension writer works on, on every path.
struct DimDupGuard {
    CZlEnt* ent;
    // Also runs on early returns, so code that holds the guard must not delete the duplicate
    // itself. A null pointer is allowed.
    ~DimDupGuard() {
        if (ent) ent->ckDel();
    }
};

Pos3D_t dimP3(const tagDVT2D& p) {
    return Pos3D_t{p.x, p.y, 0.0};
}
double dimLen(const tagDVT2D& a, const tagDVT2D& b) {
    return std::hypot(b.x - a.x, b.y - a.y);
}
// Points that coincide give (1,0) instead of a division by zero, so callers always get a unit
// vector.
tagDVT2D dimDir(const tagDVT2D& from, const tagDVT2D& to) {
    const double d = dimLen(from, to);
    return d > 0.0 ? tagDVT2D{(to.x - from.x) / d, (to.y - from.y) / d} : tagDVT2D{1.0, 0.0};
}
tagDVT2D dimMid(const tagDVT2D& a, const tagDVT2D& b) {
    return tagDVT2D{(a.x + b.x) / 2, (a.y + b.y) / 2};
}
// Linear record type and rotation from the measured direction d1 and the dimension line's
// direction d2: aligned (1) when they agree and the line is oblique, rotated (0) otherwise.
void dimSetLinearType(CDXFDimensionMember_t& rec, const tagDVT2D& d1, const tagDVT2D& d2) {
    // Two equal directions (0.6,0.8) give 1. Two equal directions (1,0) give 0, since a rotated
    // dimension at 0 degrees says the same. Opposite directions do not agree and also give 0.
    rec.m_nType =
        (std::hypot(d1.x - d2.x, d1.y - d2.y) <= 1e-6 && std::fabs(d2.x) > 1e-6 && std::fabs(d2.y) > 1e-6)
            ? 1
            : 0;
    // The rotation is filled in for both types, in degrees: (0,1) gives 90.
    rec.m_dRotation = std::atan2(d2.y, d2.x) * kDimRadToDeg;
}

// The middle of the extent of the four text-box corners.
tagDVT2D dimBoxMiddle(const tagDVT2D* box) {
    double x0 = box[0].x, x1 = box[0].x, y0 = box[0].y, y1 = box[0].y;
    for (int i = 1; i < 4; ++i) {
        x0 = std::min(x0, box[i].x), x1 = std::max(x1, box[i].x);
        y0 = std::min(y0, box[i].y), y1 = std::max(y1, box[i].y);
    }
    return tagDVT2D{(x0 + x1) / 2, (y0 + y1) / 2};
}

// The block-name prefix and the governing switch of a dimension kind.
const char* dimBlockPrefix(int kind) {
    // Only names depend on this grouping. It differs from that of dimKindSwitch: kinds 12 and 20
    // share a prefix but obey different switches.
    switch (kind) {
    case 1:
        return "CSTD";
    case 2:
        return "DSTD";
    case 3:
    case 4:
        return "CRUN";
    case 5:
    case 17:
    case 18:
        return "DHAF";
    case 6:
        return "SSLT";
    case 7:
        return "ORDD";
    case 8:
    case 9:
        return "P3ANG";
    case 10:
    case 11:
        return "RAD";
    case 12:
    case 20:
        return "RADB";
    case 13:
        return "DIAM";
    case 16:
    case 22:
        return "DIHL";
    case 19:
    case 23:
        return "RAHL";
    default:
        return "SSTD";
    }
}

// Kinds without a case of their own, such as 1 and 2, follow the standard switch.
int dimKindSwitch(const _CZlDxfOutPrmStrs& o, int kind) {
    switch (kind) {
    case 3:
    case 4:
        return o.m_nOutCrunDimSw;
    case 5:
    case 17:
    case 18:
        return o.m_nOutDhafDimSw;
    case 6:
        return o.m_nOutSsltDimSw;
    case 7:
        return o.m_nOutOrddDimSw;
    case 8:
    case 9:
        return o.m_nOutAngDimSw;
    case 10:
    case 11:
    case 19:
    case 23:
        return o.m_nOutRadDimSw;
    case 12:
        return o.m_nOutRad3DimSw;
    case 13:
    case 16:
    case 22:
        return o.m_nOutDiam3DimSw;
    case 20:
        return o.m_nOutDiamDimSw;
    default:
        return o.m_nOutStdDimSw;
    }
}

// What a record-capable class gives the common frame.
struct DimRecordPlan {
    int bridge = 0;          // 0 linear, 1 radial, 2 angular
    int forceBlock = 0;      // written as a block whatever the switches say
    int recordToBlock = 0;   // the record form becomes a block (flags 0)
    tagDVT2D base{0.0, 0.0}; // block base point and INSERT point
    // Written as POINT entities after the parts, except in PDF mode.
    std::vector<tagDVT2D> points;
    // Filled in whatever form is chosen later, but written only for the record form.
    CDXFDimensionMember_t rec;
    tagDVT2D textStd{0.0, 0.0}; // text position at the standard place
    // Used in place of textStd when the leader mode is not 0.
    tagDVT2D textPlaced{0.0, 0.0};
    bool skip = false; // nothing is written (result 1)
};

} // namespace

// Returns 0 for a DIMENSION record with its "*D" block, 1 for a named block with an INSERT, 2 for
// loose parts. The name is filled in and a number used up only for 0 and 1; for 2 the name stays
// empty.
int CCnvDXF::_coCDxfGetDxfOutDimMode(CZlDim* dim, QString& name, int forceBlock) {
    name.clear();
    if (!dim) return 2;
    const _CZlDxfOutPrmStrs& o = m_prms.m_out;
    // A forced block acts like switch 1, so it wins even over switch 0, which otherwise means
    // loose.
    const int sw = forceBlock ? 1 : o.m_nOutBlockSw;
    const int kind = dim->m_dimAttr.ckGetDimKind();
    const bool gx3 = o.m_nOutDataType == 0;
    int form = 0;
    switch (sw) {
    case 0:
        return 2;
    case 1:
        form = 1;
        break;
    case 2:
        // With output data type 0, kind 6 has no record form and becomes a named block.
        form = kind == 6 && gx3 ? 1 : 0;
        break;
    default: {
        // Here the kind's own switch decides: 2 is loose, 1 a named block, other values a record.
        // Kind 13 with its switch at 1 gets "DIAM" and the number; at 0 it gets "*D" and the
        // number.
        const int k = dimKindSwitch(o, kind);
        if (k == 2) return 2;
        form = k == 1 || (kind == 6 && gx3) ? 1 : 0;
        break;
    }
    }
    const QString prefix = form == 1 ? QString::fromLatin1(dimBlockPrefix(kind)) : QStringLiteral("*D");
    name = prefix + QString::number(m_anOutBlockSeq[kDimBlockSeq]++);
    return form;
}

// Without a dimension or an entity group the text is empty. The second parameter is not used.
QString CCnvDXF::_coCDxfGetDimensionText(CZlDim* dim, int) {
    QString out;
    if (dim && m_pEntGrp) dim->ckCalDimnValueStr(m_pEntGrp, &out, 0);
    return out;
}

// Writes the drawn figure first, then the value text, into block. The font and the calculated
// region of dim are altered on the way, so callers pass their duplicate and never the stored
// dimension. termGeometry is handed on to the writer of the figure.
int CCnvDXF::_coCDxfWriteDimParts(const QString* block, CZlDim* dim, int termGeometry) {
    if (!dim || !m_pEntGrp) return 0;
    CZlBase* base = m_pEntGrp->thisDbBase();
    CZlEnv* env = base ? base->ckGetCZlEnv() : nullptr;
    const bool pdf = kIsDxfPdfMode() != 0;
    _CZlFont& font = dim->m_strAttr.m_font;
    const _CZlFont savedFont = font;
    const bool stroke = font.ckIsStrokeFont(base) != 0;
    // The font-width setting belongs to the shared environment, so it is changed only for the
    // figure. Nothing may return between here and the line that puts it back.
    const int savedWd = env ? env->kGetEnvWinFontWd() : 0;
    if (env && (!stroke || m_nPdfStroke2Poly == 0)) env->kSetEnvWinFontWd(1);
    // Ordinate and half dimensions and texts placed on a leader get the figure of the narrower
    // face the receiving side draws.
    const int type = dim->ckType();
    if (base && (type == 14 || type == 20 || dim->m_dimAttr.m_byLeaderMode >= 2)) {
        // In PDF mode a stroke font that is not turned into polygons is exchanged for the face
        // m_strPdfStrokeFace, and from then on is treated like a Windows font.
        const bool replaced = pdf && m_nPdfStroke2Poly == 0 && stroke;
        if (replaced) {
            const int id = base->theZlFont().ckGetFontID(m_strPdfStrokeFace, 1, 1);
            font.m_iFont = id;
            font.m_byOldFont = BYTE(id);
            font.m_dWidth = font.m_dHeight;
        }
        if (!stroke || replaced) {
            const CZlFont& table = base->theZlFont();
            const int n = table.ckGetAllFontCn();
            // A font index outside the table falls back to entry 0.
            const QString face = table.ckGetFontName(font.m_iFont >= 0 && font.m_iFont < n ? font.m_iFont : 0);
            const bool meiryo = face == u"メイリオ";
            if (meiryo && env) env->kSetEnvWinFontWd(0);
            // The region is calculated again at once, because the text has just been given a new
            // width.
            if (pdf && savedWd != 0 && font.m_dWidth != font.m_dHeight) {
                font.m_dWidth = font.m_dHeight;
                dim->ckCalReg2D(nullptr, m_pEntGrp);
            }
            // Height goes first because the width may be taken from it. Height and width 5 both
            // become 4.48; with a saved width setting of 0 the width is set to the new height,
            // also 4.48. Meiryo keeps its height.
            if (!meiryo) font.m_dHeight *= 0.896;
            if (!stroke) font.m_dWidth = savedWd != 0 ? font.m_dWidth * 0.896 : font.m_dHeight;
            font.m_dCharPitch = 0.0;
        }
    }
    // The figure is fitted to the text, so it has to be calculated again after the font changes
    // and before it is written.
    dim->ckCalReg2D(nullptr, m_pEntGrp);
    int ok = 1;
    bool drawFig = true;
    if (pdf) {
        CKDC dc;
        dc.kInit(0.0, 0.0, 1.0, 1.0);
        dc.coSetDbBase(base);
        dc.coSetEntGrp(m_pEntGrp);
        drawFig = dim->ckIsDrawFig(&dc) != 0;
    }
    // A dimension without a figure, or one hidden in PDF mode, leaves ok at 1 and goes on to its
    // text.
    if (drawFig && dim->m_pDrawFig)
        ok = _coCDxfCZlSubGrp2DXF(dim, dim->m_pDrawFig.get(), block, 0, termGeometry);
    // Put back before the result is tested, so that a failed figure does not leave the changed
    // setting behind.
    if (env) env->kSetEnvWinFontWd(savedWd);
    if (!ok) return 0;
    // The origin of coordinate dimensions: its two texts beside the axes, in the second colour.
    if (auto* z = dynamic_cast<CZlDimz*>(dim); z && dim->m_dimAttr.ckGetDimKind() == 24) {
        // The figure is already written by now; a hidden origin only goes without its two texts.
        if (z->ckIsHiddenOrigin()) return 1;
        tagDVT2D t1{0.0, 0.0}, t2{0.0, 0.0};
        z->ckGetDimzOrgTextVt(base, &t1, &t2, nullptr);
        _CZlEntAttr attr = *dim;
        // The text writer is given one attribute set, so the second colour is moved into the place
        // of the first.
        attr.m_mcColor1 = attr.m_mcColor2;
        _CZlFont f = font;
        const struct {
            const QString& text;
            const tagDVT2D& at;
            BYTE place;
        } texts[] = {{z->m_strAttr.m_str, t1, 2}, {z->m_yText, t2, 4}};
        for (const auto& t : texts) {
            // Either of the two texts may be empty without holding back the other.
            if (t.text.isEmpty()) continue;
            f.m_byPlace = t.place;
            CZlAText text(attr, t.at, f, t.text);
            if (!_coCDxfCZlAText2DXF(&text, block, 1)) return 0;
        }
        // Leaves before the common value text, since the two axis texts take its place.
        return 1;
    }
    // The value text keeps the dimension's own font.
    font = savedFont;
    return _coCDxfEntText2DXF(dim, block, 0, 0) ? 1 : 0;
}

// Writes one INSERT with the same scale on all three axes and no rotation. The block named must be
// written separately; callers here do that first.
int CCnvDXF::_coCDxfInsert2DXF(const QString& name, const tagDVT2D& at, double scale, const _CZlEntAttr* attr,
                               const QString* block, const QString* lineType) {
    CDXFInsertMember_t rec;
    rec.resetForWrite(name, at.x, at.y);
    _coCDxf_CZlEntAttr2Dxf(attr, &rec, 1);
    // Has to follow the attribute copy, so that a line type given by the caller replaces the one
    // taken from attr.
    if (lineType) rec.m_strLineType = *lineType;
    rec.m_dScaleX = rec.m_dScaleY = rec.m_dScaleZ = scale;
    rec.m_dRotation = 0.0;
    if (!brWriteDxfInsertData(m_hDb, m_hOwner, rec, block)) return 0;
    brAppendRecord(m_hDb, m_hOwner);
    return 1;
}

// Works on a duplicate: the switch by type fills a plan with record points, base point and text
// places; then the output form is chosen, the parts are written, and an INSERT or a DIMENSION
// record closes the job. Loose output ends after the parts.
int CCnvDXF::_coCDxfDimRecord2DXF(CZlDim* src, const QString* block) {
    if (!src || !m_pEntGrp) return 0;
    auto* dim = dynamic_cast<CZlDim*>(static_cast<CZlEnt*>(src->ckDup(m_pEntGrp)));
    if (!dim) return 0;
    DimDupGuard guard{dim};
    // Text box and points are read from the duplicate below, so its calculation has to come first.
    dim->ckCalReg2D(nullptr, m_pEntGrp);
    CZlBase* base = m_pEntGrp->thisDbBase();
    const CZlEnv* env = base ? base->ckGetCZlEnv() : nullptr;
    // Stays 1 when there is no environment to ask.
    double ps = 1.0;
    if (env) env->ckGetPScale(&ps, nullptr);
    const int type = dim->ckType();
    const int kind = dim->m_dimAttr.ckGetDimKind();
    const bool gx3 = m_prms.m_out.m_nOutDataType == 0;
    const int place = dim->m_dimAttr.m_byLeaderMode;
    const tagDVT2D off{dim->m_strAttr.m_font.m_dRefOffX, dim->m_strAttr.m_font.m_dRefOffY};
    const tagDVT2D boxMid = dimBoxMiddle(dim->m_textBox);
    const tagDVT2D cornerMid = dimMid(dim->m_textBox[0], dim->m_textBox[2]);
    int nfp = 0;
    tagDVT2D* fp = dim->ckGetPaFeatureVts(&nfp, nullptr, nullptr);
    // Without feature points the measured value is 0; the angular case below replaces it with its
    // own.
    const double staticValue = fp ? CZlDim::s_ckGetDimnAutoValue(kind, fp, 0) : 0.0;

    DimRecordPlan plan;
    CDXFDimensionMember_t& rec = plan.rec;
    // Defaults for both text places; the cases below change them where the type needs it.
    plan.textStd = boxMid;
    plan.textPlaced = cornerMid;
    rec.m_dMeasure = staticValue;
    // Radius and diameter records: the centre, the point on the curve.
    auto radial = [&](const tagDVT2D& c, const tagDVT2D& q, bool diameter) {
        plan.bridge = 1;
        plan.base = c;
        if (!diameter) {
            // Type 4 is a radius; 32 marks the block as used by this dimension alone.
            rec.m_nType = 4 + 32;
            rec.m_posDef = dimP3(c);
            rec.m_posDef15 = dimP3(q);
            // The direction is turned to point right, or up when vertical, so the text lies on the
            // same side whichever way the radius runs.
            tagDVT2D u = dimDir(q, c);
            if (std::fabs(u.x) < 1e-6)
                u = tagDVT2D{0.0, std::fabs(u.y)};
            else if (u.x < 0.0)
                u = tagDVT2D{-u.x, -u.y};
            // Half the text height plus 1, scaled. Centre (0,0), curve point (10,0), height 3 and
            // scale 1 give k = 2.5 and a text place of (5,2.5), above the middle of the radius.
            const double k = (dim->m_strAttr.m_font.m_dHeight / 2 + 1) * ps;
            const tagDVT2D m = dimMid(c, q);
            plan.textStd = tagDVT2D{m.x - u.y * k, m.y + u.x * k};
            plan.points = {c, q};
        } else {
            rec.m_nType = 3 + 32;
            // The far end of the diameter, mirrored through the centre: centre (0,0) and q (10,0)
            // give (-10,0).
            const tagDVT2D opp{2 * c.x - q.x, 2 * c.y - q.y};
            plan.textStd = cornerMid;
            const tagDVT2D& t = cornerMid;
            // The end nearer the text goes into m_posDef15, the other into m_posDef. With the text
            // at (14,0) and ends (10,0) and (-10,0), m_posDef15 is (10,0).
            const bool qNearer = dimLen(q, t) < dimLen(opp, t);
            rec.m_posDef15 = dimP3(qNearer ? q : opp);
            rec.m_posDef = dimP3(qNearer ? opp : q);
            plan.points = {q, opp};
        }
    };
    switch (type) {
    case 12: {
        auto* d = static_cast<CZlDiml*>(dim);
        const tagDVT2D* p = d->m_diml.pts;
        // Points 0 and 1 give the measured direction, points 4 and 5 that of the dimension line.
        dimSetLinearType(rec, dimDir(p[0], p[1]), dimDir(p[4], p[5]));
        rec.m_posDef = dimP3(p[5]);
        rec.m_posDef13 = dimP3(p[0]);
        rec.m_posDef14 = dimP3(p[1]);
        // The slant is stored in radians and shifted by 90 degrees: 0 becomes 90, and a slant of
        // 30 degrees becomes 120.
        if (kind == 6) rec.m_dAngle = d->m_diml.slantAngle * kDimRadToDeg + 90.0;
        plan.base = p[0];
        plan.points = {p[0], p[1], p[5]};
        // Mode 1 keeps the middle of the text box; 4 and 5 place the text from the two ends of the
        // dimension line, and the rest from point 10. Mode 0 also reaches the last branch, but its
        // result is not used then.
        if (place == 1)
            plan.textPlaced = cornerMid;
        else if (place == 4)
            plan.textPlaced = tagDVT2D{p[5].x + off.x * ps, p[5].y + off.y * ps};
        else if (place == 5)
            plan.textPlaced = tagDVT2D{p[4].x + off.x * ps, p[4].y + off.y * ps};
        else
            plan.textPlaced = tagDVT2D{p[10].x + off.x * ps, p[10].y + off.y * ps};
        break;
    }
    case 20: {
        auto* d = static_cast<CZlDims*>(dim);
        const tagDVT2D* p = d->m_dims.pts;
        dimSetLinearType(rec, dimDir(p[1], p[0]), dimDir(p[3], p[2]));
        rec.m_posDef = dimP3(p[4]);
        // The missing half is added by extending from p[0] by the length of the dimension line.
        // With p[0] (10,0), p[2] (10,5) and p[3] (0,5) the second origin is (20,0).
        rec.m_posDef13 = Pos3D_t{p[0].x - (p[3].x - p[2].x), p[0].y - (p[3].y - p[2].y), 0.0};
        rec.m_posDef14 = dimP3(p[1]);
        plan.base = p[0];
        // The third point mirrors p[1] through p[0]: (0,0) about (10,0) gives (20,0).
        plan.points = {p[4], p[1], tagDVT2D{2 * p[0].x - p[1].x, 2 * p[0].y - p[1].y}};
        break;
    }
    case 13: {
        auto* d = static_cast<CZlDima*>(dim);
        const tagDVT2D* p = d->m_dima.pts;
        const tagDVT2D& v = p[0];
        const tagDVT2D& arc = p[9];
        // A leg without length has no angle. This returns before a block name is taken, writes
        // nothing and counts as success.
        if (dimLen(v, p[3]) < 1e-6 || dimLen(v, p[4]) < 1e-6) return 1;
        plan.bridge = 2;
        plan.recordToBlock = gx3;
        const double r = dimLen(v, p[3]);
        const tagDVT2D u1 = dimDir(v, p[1]), us = dimDir(v, p[3]), u2 = dimDir(v, p[2]);
        rec.m_dMeasure = dim->ckGetDimnAutoValue(0);
        // When the arc starts in the direction of p[1] from the vertex, the three-point type 5
        // fits, with the vertex as its own point. Otherwise type 2 describes the angle by two
        // lines.
        if (std::fabs(u1.x - us.x) < 1e-6 && std::fabs(u1.y - us.y) < 1e-6) {
            rec.m_nType = 5 + 32;
            rec.m_posDef = dimP3(arc);
            rec.m_posDef13 = dimP3(p[1]);
            rec.m_posDef14 = dimP3(p[2]);
            rec.m_posDef15 = dimP3(v);
        } else {
            rec.m_nType = 2 + 32;
            // Each line is given by two points: p[1] and the point at radius r in its direction,
            // then the same for p[2]. Vertex (0,0), r 20 and direction (1,0) give (20,0).
            rec.m_posDef = Pos3D_t{v.x + r * u1.x, v.y + r * u1.y, 0.0};
            rec.m_posDef13 = dimP3(p[2]);
            rec.m_posDef14 = Pos3D_t{v.x + r * u2.x, v.y + r * u2.y, 0.0};
            rec.m_posDef15 = dimP3(p[1]);
            rec.m_posDef16 = dimP3(arc);
        }
        plan.base = v;
        plan.points = {p[1], p[2], v, arc};
        break;
    }
    case 14: {
        auto* d = static_cast<CZlDimo*>(dim);
        const tagDVT2D* p = d->m_dimo.pts;
        tagDVT2D dir;
        // When points 2 and 3 coincide, the direction is taken at right angles to the line from
        // p[1] to p[3]: p[1] (0,0) and p[3] (0,10) give (-1,0).
        if (dimLen(p[2], p[3]) > 0.0) {
            dir = dimDir(p[2], p[3]);
        } else {
            const tagDVT2D u = dimDir(p[1], p[3]);
            dir = tagDVT2D{-u.y, u.x};
        }
        // An ordinate record knows only the X and Y directions, so an oblique one is forced into a
        // named block.
        const bool oblique = std::fabs(dir.x) > 1e-6 && std::fabs(dir.y) > 1e-6;
        plan.forceBlock = oblique;
        plan.recordToBlock = gx3 || oblique;
        // Gives 38 for a vertical direction and 102 otherwise; 64 is the DXF bit for an X
        // ordinate.
        rec.m_nType = std::fabs(dir.x) <= 1e-6 ? 6 + 32 : 6 + 32 + 64;
        rec.m_posDef = dimP3(p[0]);
        rec.m_posDef13 = dimP3(p[1]);
        const tagDVT2D leaderEnd = d->m_legs[3];
        rec.m_posDef14 = dimP3(leaderEnd);
        plan.base = p[0];
        plan.points = {p[0], p[1], leaderEnd};
        // Without a value position the text keeps the middle of its box.
        if (const tagDVT2D* vt = dim->ckGetVtVal()) plan.textPlaced = tagDVT2D{vt->x + off.x, vt->y + off.y};
        break;
    }
    case 15: {
        const tagDVT2D* p = static_cast<CZlDimr*>(dim)->m_dimr.pts;
        radial(p[0], p[1], false);
        break;
    }
    case 17: {
        const tagDVT2D* p = static_cast<CZlDimd*>(dim)->m_dimd.pts;
        radial(p[0], p[1], true);
        break;
    }
    case 16: {
        const tagDVT2D* p = static_cast<CZlDimb*>(dim)->m_dimb.pts;
        // This class holds both sorts: kind 12 is written as a radius, the other kinds as a
        // diameter.
        radial(p[0], p[1], kind != 12);
        break;
    }
    default:
        // A type without a record plan fails before anything is written.
        return 0;
    }

    QString name;
    int form = _coCDxfGetDxfOutDimMode(dim, name, plan.forceBlock);
    int flags = form == 0 ? 1 : 0;
    // A record that may not be used turns into a block with an INSERT. It keeps the "*D" name
    // already given, but loses flag 1, the DXF mark of an anonymous block.
    if (form == 0 && plan.recordToBlock) form = 1, flags = 0;
    const tagDVT2D origin{0.0, 0.0};
    // The block of a record keeps its base at the origin because its parts are in drawing
    // coordinates and the record places it at (0,0,0). The INSERT form uses plan.base for both,
    // with the same effect.
    if (form != 2 && !_coCDxfWriteBlockData(name, form == 1 ? &plan.base : &origin, dim, flags)) return 0;
    const QString* target = form == 2 ? block : &name;
    // The record form passes 0 for termGeometry; block and loose output pass 1.
    if (!_coCDxfWriteDimParts(target, dim, form == 0 ? 0 : 1)) return 0;
    if (!kIsDxfPdfMode()) {
        for (const tagDVT2D& q : plan.points) {
            CZlPoint pt(q, 0);
            // Copies just the attribute part of the dimension, so the point keeps its own
            // position.
            static_cast<_CZlEntAttr&>(pt) = *dim;
            if (!_coCDxfCZlPoint2DXF(&pt, target)) return 0;
        }
    }
    if (form == 2) return 1;
    if (form == 1) return _coCDxfInsert2DXF(name, plan.base, 1.0, dim, block);

    _coCDxf_CZlEntAttr2Dxf(dim, &rec, 1);
    // Pens count from 1 and the width table from 0: pen 3 reads entry 2. Pens outside 1 to 8 keep
    // the line weight set by the attribute copy.
    if (m_prms.m_out.m_nOutLineWidthSw == 1 && dim->m_byPen2 >= 1 && dim->m_byPen2 <= 8)
        rec.m_nLineWeight = m_prms.m_out.m_nOutLineWidth[dim->m_byPen2 - 1];
    rec.m_strBlock = name;
    rec.m_posClone = Pos3D_t{0.0, 0.0, 0.0};
    rec.m_posTextMid = dimP3(place == 0 ? plan.textStd : plan.textPlaced);
    // The DXF bit for text at a user-defined place: a radius type of 36 becomes 164.
    if (place != 0) rec.m_nType |= 128;
    const bool userText = dim->m_dimAttr.kmDimA_textFlag() != 0;
    QString styleText;
    rec.m_strStyle = _coCDxfGetDimStyle(dim, &styleText);
    // Text entered by the user wins. Otherwise radial records take the text that came with the
    // style, if there is any, and the others leave m_strText untouched.
    if (userText) {
        rec.m_strText = _coCDxfGetDimensionText(dim, 0);
    } else if (plan.bridge == 1 && !styleText.isEmpty()) {
        rec.m_strText = _coCDxfText2DxfCode(styleText, QString(), nullptr);
    }
    rec.m_dLeaderLen = 0.0;
    int ok = 0;
    // Diameters go through the radial writer too; the record type tells them apart.
    switch (plan.bridge) {
    case 0:
        ok = brWriteDxfDimlData(m_hDb, m_hOwner, rec, block);
        break;
    case 1:
        ok = brWriteDxfDimrData(m_hDb, m_hOwner, rec, block);
        break;
    default:
        ok = brWriteDxfDimaData(m_hDb, m_hOwner, rec, block);
        break;
    }
    if (!ok) return 0;
    brAppendRecord(m_hDb, m_hOwner);
    return 1;
}

// For dimensions that are never written as a DIMENSION record: only loose parts or a named block
// with an INSERT.
int CCnvDXF::_coCDxfDimBlockOnly2DXF(CZlDim* src, const QString* block) {
    if (!src || !m_pEntGrp) return 0;
    const int type = src->ckType();
    // A coordinate origin without F_SW2 writes nothing and succeeds, before any duplicate is made.
    if (type == 71 && src->m_dimAttr.ckGetDimKind() == 24 && !(src->m_dimAttr.m_byFlags & CZlDimAttr::F_SW2))
        return 1;
    auto* dim = dynamic_cast<CZlDim*>(static_cast<CZlEnt*>(src->ckDup(m_pEntGrp)));
    if (!dim) return 0;
    DimDupGuard guard{dim};
    dim->ckCalReg2D(nullptr, m_pEntGrp);
    const _CZlDxfOutPrmStrs& o = m_prms.m_out;
    const int classSw = type == 18 ? o.m_nOutCutDimSw : type == 19 ? o.m_nOutAlenDimSw : o.m_nOutZadDimSw;
    // A class switch of 1 means loose here, while in dimKindSwitch 1 means a named block and 2
    // loose. It counts only when the block switch is 3.
    const bool exploded = o.m_nOutBlockSw == 0 || (o.m_nOutBlockSw == 3 && classSw == 1);
    tagDVT2D at{0.0, 0.0};
    const char* prefix = "DIMZ";
    int seq = kCoordSeq;
    if (type == 18) {
        at = static_cast<CZlDimc*>(dim)->m_dimc.pts[0];
        prefix = "DIMC";
        seq = kChamferSeq;
    } else if (type == 19) {
        at = static_cast<CZlDima*>(dim)->m_dima.pts[0];
        prefix = "DIMK";
        seq = kArcLenSeq;
    } else {
        // Coordinate dimensions use their second point as base and insertion point.
        at = static_cast<CZlDimz*>(dim)->m_pts[1];
    }
    // Chamfer dimensions pass 0 in either form; the others pass 1 only when written loose.
    const int geometry = type == 18 ? 0 : exploded ? 1 : 0;
    if (exploded) return _coCDxfWriteDimParts(block, dim, geometry);
    const QString name = QString::fromLatin1(prefix) + QString::number(m_anOutBlockSeq[seq]++);
    // Base and INSERT are the same point, so the parts can stay in drawing coordinates.
    if (!_coCDxfWriteBlockData(name, &at, dim, 0)) return 0;
    if (!_coCDxfWriteDimParts(&name, dim, geometry)) return 0;
    return _coCDxfInsert2DXF(name, at, 1.0, dim, block);
}

int CCnvDXF::_coCDxfCZlDiml2DXF(CZlEnt* ent, const QString* block) {
    // A failed cast passes null on, and the record writer answers it with 0. The short wrappers
    // below rely on this too.
    return _coCDxfDimRecord2DXF(dynamic_cast<CZlDiml*>(ent), block);
}
int CCnvDXF::_coCDxfCZlDima2DXF(CZlEnt* ent, const QString* block) {
    auto* d = dynamic_cast<CZlDima*>(ent);
    // The cast alone would also accept classes derived from CZlDima, so the type check lets only
    // type 13 through to the angular record.
    return d && ent->ckType() == 13 ? _coCDxfDimRecord2DXF(d, block) : 0;
}
int CCnvDXF::_coCDxfCZlDimo2DXF(CZlEnt* ent, const QString* block) {
    return _coCDxfDimRecord2DXF(dynamic_cast<CZlDimo*>(ent), block);
}
int CCnvDXF::_coCDxfCZlDimr2DXF(CZlEnt* ent, const QString* block) {
    return _coCDxfDimRecord2DXF(dynamic_cast<CZlDimr*>(ent), block);
}
int CCnvDXF::_coCDxfCZlDimb2DXF(CZlEnt* ent, const QString* block) {
    return _coCDxfDimRecord2DXF(dynamic_cast<CZlDimb*>(ent), block);
}
int CCnvDXF::_coCDxfCZlDimd2DXF(CZlEnt* ent, const QString* block) {
    return _coCDxfDimRecord2DXF(dynamic_cast<CZlDimd*>(ent), block);
}
int CCnvDXF::_coCDxfCZlDims2DXF(CZlEnt* ent, const QString* block) {
    return _coCDxfDimRecord2DXF(dynamic_cast<CZlDims*>(ent), block);
}
int CCnvDXF::_coCDxfCZlDimc2DXF(CZlEnt* ent, const QString* block) {
    // Chamfer, arc-length and coordinate dimensions go to the writer without a record form, which
    // also returns 0 on null.
    return _coCDxfDimBlockOnly2DXF(dynamic_cast<CZlDimc*>(ent), block);
}
int CCnvDXF::_coCDxfCZlDimk2DXF(CZlEnt* ent, const QString* block) {
    auto* d = dynamic_cast<CZlDimk*>(ent);
    return d ? _coCDxfDimBlockOnly2DXF(d, block) : 0;
}
int CCnvDXF::_coCDxfCZlDimz2DXF(CZlEnt* ent, const QString* block) {
    return _coCDxfDimBlockOnly2DXF(dynamic_cast<CZlDimz*>(ent), block);
}
