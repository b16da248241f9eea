// Reading composite curves of an SXF file into the curve map, and the area features (paints
// and the three kinds of hatching) whose boundaries are built from them.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/core/fill.h"
#include "db/core/paint.h"
#include "db/core/pic_info.h"
#include "db/core/str_util.h"
#include "db/core/sub_nurbs.h"
#include "db/geom/sub_grp.h"
#include "db/geom/sub_pieces.h"
#include "db/sxf/sxf_area.h"
#include "db/sxf/sxf_binding.h"
#include "db/sxf/sxf_feature.h"
#include "db/sxf/sxf_tables.h"
#include "outside/sxf/sxf_records.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

// Turns the composite curves of an SXF file, and the paints and hatches bounded by them, into
// drawing entities. The curve reader has to run first: it stores each curve under its code in the
// base's m_mapSXFCurve, and the area converters look their outline and holes up there. A converter
// makes a new entity, sets its colour and any pattern, copies the boundary pieces in and hands the
// entity to the group. The layer for visible outlines is chosen once per reading and kept in
// m_nSXFOutlineLayer. The converters return 1 when the entity was added and 0 when the feature was
// given up.
SXFCurveInfo::SXFCurveInfo() = default;
SXFCurveInfo::~SXFCurveInfo() = default;

namespace {

constexpr double kPiSxfArea = 3.141592653589793;
constexpr double kDegSxfArea = kPiSxfArea / 180.0;

using AreaEntPtr = std::unique_ptr<CZlEnt, CKObjZilDel>;

// The result is 0 in every case, so a caller can show the box and fail in one return statement,
// whether it returns int or bool.
int areaBox(const char* text1, const QString& text2) {
    CZlBase::ckSXFErrMsg(1, QString::fromLatin1(text1), -1, text2);
    return 0;
}

// t is the parameter of the ellipse, not the polar angle of the point, and both t and rot are in
// radians. With a = 2, b = 1, rot = pi/2 and t = 0 the point is (c.x, c.y + 2).
tagDVT2D onEllipseSxfArea(const tagDVT2D& c, double a, double b, double rot, double t) {
    const double x = a * std::cos(t), y = b * std::sin(t);
    return {c.x + x * std::cos(rot) - y * std::sin(rot), c.y + x * std::sin(rot) + y * std::cos(rot)};
}

// Takes ownership of piece: the curve holds it on success and it is deleted here when the curve
// refuses it. Null means a failed allocation and throws, so callers can pass the result of a
// nothrow new or a copy unchecked.
bool appendPiece(CZlSubGrp& curve, CZlSubEnt* piece) {
    if (!piece) throw std::bad_alloc();
    if (!curve.ckSetEx(USHORT(curve.ckGetCn()), piece)) {
        delete piece;
        return false;
    }
    return true;
}

// One or more pieces of a curve feature; false after the box.
bool appendFeature(CZlSubGrp& curve, const QString& name, const void* rec) {
    if (name == QLatin1String("POLYLINE")) {
        const auto& r = *static_cast<const sxf::PolylineRec*>(rec);
        // The count comes from the file and both arrays must cover it before they are indexed. A
        // count below 2 passes and adds no piece.
        if (r.number > int(r.x.size()) || r.number > int(r.y.size())) return areaBox("POLYLINE", QString());
        // Each pair of neighbouring points becomes a line, so 4 points give 3 pieces.
        for (int i = 0; i + 1 < r.number; ++i) {
            const tagDVT2D a{r.x[size_t(i)], r.y[size_t(i)]}, b{r.x[size_t(i) + 1], r.y[size_t(i) + 1]};
            if (!appendPiece(curve, new (std::nothrow) CZlSubLine(a, b))) return areaBox("POLYLINE", QString());
        }
        return true;
    }
    if (name == QLatin1String("ARC")) {
        const auto& r = *static_cast<const sxf::ArcRec*>(rec);
        const double s = sxffeat::tameAngle(r.start_angle * kDegSxfArea);
        const double t = sxffeat::tameAngle(r.end_angle * kDegSxfArea);
        const tagDVT2D c{r.center_x, r.center_y};
        const tagDVT2D a{c.x + r.radius * std::cos(s), c.y + r.radius * std::sin(s)};
        const tagDVT2D b{c.x + r.radius * std::cos(t), c.y + r.radius * std::sin(t)};
        // The record's direction 0 becomes 1 in the piece and any other value becomes 0; the
        // elliptical arc below follows the same rule.
        if (!appendPiece(curve, new (std::nothrow) CZlSubArc(c, a, b, r.radius, r.direction == 0 ? 1 : 0)))
            return areaBox("ARC", QString());
        return true;
    }
    if (name == QLatin1String("ELLIPSE_ARC")) {
        const auto& r = *static_cast<const sxf::EllipseArcRec*>(rec);
        double s = sxffeat::tameAngle(r.start_angle * kDegSxfArea);
        double t = sxffeat::tameAngle(r.end_angle * kDegSxfArea);
        while (s < -1e-6) s += 2.0 * kPiSxfArea;
        // The end angle must not fall before the start. An end near 0 is taken as a full turn, so
        // 0 to 0 gives a whole ellipse instead of an empty sweep, and s = 3pi/2 with t = pi/2 is
        // carried on to t = 5pi/2.
        if (std::fabs(s) < 1e-6) s = 0.0;
        if (std::fabs(t) < 1e-6) t = 2.0 * kPiSxfArea;
        while (s > t) t += 2.0 * kPiSxfArea;
        const tagDVT2D c{r.center_x, r.center_y};
        const double rot = r.rotation_angle * kDegSxfArea;
        const tagDVT2D a = onEllipseSxfArea(c, r.radius_x, r.radius_y, rot, s);
        const tagDVT2D b = onEllipseSxfArea(c, r.radius_x, r.radius_y, rot, t);
        const int dir = r.direction == 0 ? 1 : 0;
        CZlSubEnt* piece = nullptr;
        // Equal radii make a plain circular arc. The rotation is not lost, because the end points
        // a and b were already turned by rot.
        if (std::fabs(r.radius_x - r.radius_y) < 1e-10) {
            piece = new (std::nothrow) CZlSubArc(c, a, b, r.radius_x, dir);
        } else {
            tagZlEARC e{};
            e.vt[0] = c;
            e.vt[1] = a;
            e.vt[2] = b;
            e.a = r.radius_x;
            e.b = r.radius_y;
            e.angle = rot;
            e.dir = dir;
            piece = new (std::nothrow) CZlSubEarc(e);
        }
        if (!appendPiece(curve, piece)) return areaBox("ELLIPSE_ARC", QString());
        return true;
    }
    if (name == QLatin1String("SPLINE")) {
        const auto& r = *static_cast<const sxf::SplineRec*>(rec);
        // Held here until splineCurve has accepted the record, so a refusal frees the piece;
        // splineCurve has shown its own box by then. After release, appendPiece is responsible for
        // it.
        auto piece = std::make_unique<CZlSubNurbs>();
        if (!sxfarea::splineCurve(r, piece->m_nurbs)) return false;
        if (!appendPiece(curve, piece.release())) return areaBox("SPLINE", QString());
        return true;
    }
    // Reached by a feature that is none of the four curve kinds above; one such feature fails the
    // whole curve.
    return areaBox(name.toLatin1().constData(), QString::fromUtf8("複合曲線定義対象外フィーチャです。"));
}

// Reads the features of the current curve to their end into curve; false after the box.
bool readCurveFeatures(CZlSubGrp& curve) {
    char name[kSxfNameBuf + 1];
    // first tells a curve without features from a reading that breaks off midway; end is set by
    // the library along with the last feature.
    for (int end = 0, first = 1; !end; first = 0) {
        void* rec = nullptr;
        name[0] = 0;
        if (SXF_ReadNextFeatureCoded(name, &rec, &end) < 0) {
            // No feature on the very first read is an empty curve and succeeds without pieces.
            // Once a feature has been read, any negative code is a failure.
            if (first && sxftab::endedWith(sxf::ErrNoFeature)) return true;
            if (first) return false;
            return sxftab::libraryFailure(1) != 0;
        }
        struct Release {
            const char* n;
            void** r;
            // Runs at the end of each pass and on the early return below, so the record is freed
            // after its values have been copied into pieces. It keeps a pointer to name, which
            // therefore has to stay unchanged until then.
            ~Release() { SXF_DeleteFeatureCoded(n, r); }
        } release{name, &rec};
        if (!appendFeature(curve, SXF_FeatureName(name), rec)) return false;
    }
    return true;
}

// The curve map entry of a code, null after the box (text1 the feature's name).
SXFCurveInfo* sxfCurveOf(CZlBase* base, int code, const char* feature) {
    const auto it = base->m_mapSXFCurve.find(sxfCurveKey(code));
    // An unknown code, an entry of another type and an entry without a curve are treated alike.
    // The pointer returned stays owned by the map.
    auto* info = it == base->m_mapSXFCurve.end() ? nullptr : dynamic_cast<SXFCurveInfo*>(it->second.get());
    if (!info || !info->curve) {
        areaBox(feature, QString::fromUtf8("複合曲線定義がありません。"));
        return nullptr;
    }
    return info;
}

// The outline and holes of an area feature: the visible curves drawn, copies of every piece
// appended to the entity's boundary. False after the box.
bool buildBoundary(CZlEntGrp& grp, _CTvLoop& loop, int outId, int holeCn, const std::vector<int>& holes,
                   const char* feature) {
    CZlBase* base = grp.thisDbBase();
    // Checked before anything is drawn or copied, since the count comes from the file and indexes
    // holes below.
    if (holeCn < 0 || holeCn > int(holes.size())) return areaBox(feature, QString());
    CZlSubGrp& target = loop.theSubGrp();
    // Pass -1 is the outline and the passes from 0 are the holes, so with 2 holes k runs -1, 0, 1.
    // The pieces of all loops follow one another in the same target.
    for (int k = -1; k < holeCn; ++k) {
        SXFCurveInfo* info = sxfCurveOf(base, k < 0 ? outId : holes[size_t(k)], feature);
        if (!info) return false;
        if (info->flag != 0) grp._ckConvSubGrp2Ent(info);
        for (int i = 0; i < info->curve->ckGetCn(); ++i) {
            CZlSubEnt* piece = info->curve->ckGetObj(i);
            if (!piece) continue;
            // The map keeps its own pieces because another area may name the same curve, so the
            // boundary gets a copy.
            if (!appendPiece(target, static_cast<CZlSubEnt*>(piece->ckDup(nullptr))))
                return areaBox(feature, QString());
        }
    }
    return true;
}

// A new area entity (26 paint, 49 fill) with its defaults on the layer.
AreaEntPtr newArea(CZlEntGrp& grp, int type, int layer) {
    CZlBase* base = grp.thisDbBase();
    AreaEntPtr e(CZlEnt::ckCreate(type, &grp));
    if (!e) throw std::bad_alloc();
    e->ckLoadDef(base, -1);
    e->ckLoadDefAttr(base, 0xFFFF);
    // A layer outside 1 to 255 becomes layer 1, as 0 or 300 would. It is set after the defaults
    // are loaded, which could otherwise overwrite it.
    e->m_wLayer = WORD(layer >= 1 && layer <= 255 ? layer : 1);
    return e;
}

void setAreaColour(CZlEntGrp& grp, CZlEnt& e, int code) {
    // The file's colour code goes through the table filled for this drawing; a result that is no
    // valid index becomes colour 1.
    const int colour = grp.thisDbBase()->m_aSXFColorCv.ckGetInt(code);
    e.m_mcColor1.setIndex(colour >= 1 && colour <= MCOLOR::kMaxIndex ? colour : 1);
}

// The pointer lets go only after the group has taken the entity: an exception before that still
// frees it, and keeping it longer would delete an entity the group owns.
int addArea(CZlEntGrp& grp, AreaEntPtr e) {
    e->ckCalReg2D(nullptr, &grp);
    grp.ckInc(e.get(), 0, 0, nullptr);
    (void)e.release();
    return 1;
}

// Follows the hatch count or style name in the box, so a count of 0 reads 0は変換対象パターンではありません。
const QString kNotPattern = QString::fromUtf8("は変換対象パターンではありません。");

} // namespace

bool sxfarea::splineCurve(const sxf::SplineRec& r, _CZlNurbs& nb) {
    const int n = r.number;
    const bool closed = r.open_close == 0;
    if (n > int(r.x.size()) || n > int(r.y.size())) return areaBox("SPLINE", QString()) != 0;
    // Cubic Bezier segments joined at every third point.
    if (n < 4 || n % 3 != 1) return areaBox("SPLINE", QString::fromUtf8("変換未対応フィーチャです。")) != 0;
    // Counts the joints between segments. For n = 7 there are 2 segments: an open curve has 3
    // joints, a closed one 2, because its last point stands for the first again.
    const int m = closed ? n / 3 : n / 3 + 1;
    std::vector<double> knots{0.0};
    const int top = closed ? m : m - 1;
    // Each joint is a triple knot, and the single knots before and after raise both ends to four.
    // For n = 7 this gives 0 0 0 0 1 1 1 2 2 2 2, which is 11 knots, the n + 3 + 1 a cubic needs.
    for (int k = 0; k <= top; ++k) knots.insert(knots.end(), 3, double(k));
    knots.push_back(double(top));
    std::vector<tagDVT2D> pts(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) pts[size_t(i)] = {r.x[size_t(i)], r.y[size_t(i)]};
    if (!nb.ckSetCurve(3, n, pts.data(), nullptr, int(knots.size()), knots.data()))
        return areaBox("SPLINE", QString::fromUtf8("変換未対応フィーチャです。")) != 0;
    nb.m_wFlag = closed ? _CZlNurbs::F_CLOSE : 0;
    nb.m_through.clear();
    // The curve passes through every third control point, here 0, 3, 6 and so on; those between
    // only shape the segments.
    for (int k = 0; k < m; ++k) nb.m_through.push_back(pts[size_t(3 * k)]);
    if (!closed) nb.m_through.back() = pts.back();
    nb.m_nThrough = m;
    return true;
}

// Claims the first layer without a name by naming it. Each call can therefore take another layer,
// which is why callers keep the result in m_nSXFOutlineLayer. When every layer is named, the last
// one is shared and keeps its name.
int CZlEntGrp::_ckFindOutlineLayer() {
    CZlPicInfo* pic = thisDbBase()->ckGetCZlPicInfo();
    static const QString kName = QString::fromUtf8("複合曲線定義輪郭");
    for (int i = 1; i <= CZlPicInfo::kLayerCn; ++i) {
        CZlLayer* layer = pic->ckGetLayer(i);
        if (!layer || layer->m_szName[0] != 0) continue;
        // Clearing the whole array first leaves the shorter name terminated, since copy_n writes
        // no terminator.
        std::fill(std::begin(layer->m_szName), std::end(layer->m_szName), u'\0');
        std::copy_n(reinterpret_cast<const char16_t*>(kName.utf16()), kName.size(), layer->m_szName);
        layer->m_byStatus = 0;
        return i;
    }
    return CZlPicInfo::kLayerCn;
}

int CZlEntGrp::_ckReadSXFCurveOrg() {
    CZlBase* base = thisDbBase();
    // -1 means no layer chosen yet; a number left from an earlier reading must not carry over.
    base->m_nSXFOutlineLayer = -1;
    for (int end = 0; !end;) {
        void* rec = nullptr;
        const int code = SXF_ReadAssemblyName(kSxfAsmCurve, &rec, &end);
        // Running out of curves is the normal end, also for a file that has none, and counts as
        // success.
        if (code < 0) return sxftab::endedWith(sxf::ErrNoAssemblyLeft) ? 1 : 0;
        auto info = std::make_unique<SXFCurveInfo>();
        const auto* head = static_cast<const sxf::CurveRec*>(rec);
        // The header's values are copied now because the record is deleted before the curve's
        // features are read.
        info->color = head->color;
        info->type = head->type;
        info->width = head->line_width;
        info->flag = head->flag;
        if (SXF_DeleteAssembly(kSxfAsmCurve, &rec) < 0) return sxftab::libraryFailure(1);
        // Flag 1 claims the layer at once; for another nonzero flag _ckConvSubGrp2Ent does it when
        // the curve is first drawn.
        if (base->m_nSXFOutlineLayer == -1 && info->flag == 1) base->m_nSXFOutlineLayer = _ckFindOutlineLayer();
        info->curve = std::make_unique<CZlSubGrp>();
        if (!readCurveFeatures(*info->curve)) return 0;
        // Stored only when all its features were read, so a lookup never finds a half-read curve.
        // A repeated code replaces the earlier curve.
        base->m_mapSXFCurve[sxfCurveKey(code)] = std::move(info);
    }
    return 1;
}

int CZlEntGrp::_ckConvSubGrp2Ent(SXFCurveInfo* curve) {
    CZlBase* base = thisDbBase();
    if (base->m_nSXFOutlineLayer == -1) base->m_nSXFOutlineLayer = _ckFindOutlineLayer();
    // The drawn pieces take colour, line type and pen from the curve's own header, not from the
    // area that uses it.
    const int colour = base->m_aSXFColorCv.ckGetInt(curve->color);
    const int ltype = base->m_aSXFLTypeCv.ckGetInt(curve->type);
    const int pen = base->m_aSXFWidthCv.ckGetInt(curve->width);
    for (int i = 0; i < curve->curve->ckGetCn(); ++i) {
        CZlSubEnt* piece = curve->curve->ckGetObj(i);
        if (!piece) continue;
        AreaEntPtr e(piece->ckCreateCZlEnt());
        if (!e) continue; // a piece without an entity of its own
        e->ckLoadDef(base, -1);
        e->ckLoadDefAttr(base, 0xFFFF);
        e->m_wLayer = WORD(base->m_nSXFOutlineLayer);
        e->m_mcColor1.setIndex(colour >= 1 && colour <= MCOLOR::kMaxIndex ? colour : 1);
        e->m_byLType = BYTE(ltype >= 1 && ltype <= 16 ? ltype : 1);
        // A pen outside 1 to 8 becomes 8, whereas colour and line type fall back to 1.
        e->m_byPen1 = BYTE(pen >= 1 && pen <= 8 ? pen : 8);
        addArea(*this, std::move(e));
    }
    return 1;
}

int CZlEntGrp::_ckConvPaint(void* record) {
    const auto& r = *static_cast<const sxf::FillColourRec*>(record);
    AreaEntPtr e = newArea(*this, 26, r.layer);
    setAreaColour(*this, *e, r.color);
    // On failure the unfinished entity is freed by its pointer and never reaches the group.
    if (!buildBoundary(*this, *static_cast<CZlPaint*>(e.get()), r.out_id, r.number, r.in_id, "FILL_AREA_STYLE_COLOR"))
        return 0;
    return addArea(*this, std::move(e));
}

int CZlEntGrp::_ckConvUserHatch(void* record) {
    const auto& r = *static_cast<const sxf::FillHatchRec*>(record);
    const int n = r.hatch_number;
    if (n < 1 || n > sxf::kMaxHatchFamilies)
        return areaBox("FILL_AREA_STYLE_HATCHING", QString::number(n) + kNotPattern);
    AreaEntPtr e = newArea(*this, 49, r.layer);
    auto* fill = static_cast<CZlFill*>(e.get());
    setAreaColour(*this, *e, r.hatch_color[0]);
    const double* a = r.hatch_angle;
    const double* p = r.hatch_spacing;
    // One family gives pattern 1 and two give pattern 2. With more, the first of families 2 and 3
    // whose angle differs from family 1 is crossed with it; if neither differs, the lines are
    // parallel and pattern 14 is used.
    int kind = 2;
    if (n == 1) {
        const double v[2] = {a[0] * kDegSxfArea, p[0]};
        kind = 1;
        fill->ckSetPattern(1, v, 2);
    } else if (n == 2 || std::fabs(a[1] - a[0]) > 1e-6) {
        const double v[4] = {a[0] * kDegSxfArea, a[1] * kDegSxfArea, p[0], p[1]};
        fill->ckSetPattern(2, v, 4);
    } else if (std::fabs(a[2] - a[0]) > 1e-6) {
        // Angles of 30, 30 and 120 degrees with spacings 2, 2 and 5 come here and give pi/6,
        // 2pi/3, 2, 5.
        const double v[4] = {a[0] * kDegSxfArea, a[2] * kDegSxfArea, p[0], p[2]};
        fill->ckSetPattern(2, v, 4);
    } else {
        // With all three parallel one angle is enough, and the spacings of the second and third
        // family are passed on.
        const double v[3] = {a[0] * kDegSxfArea, p[1], p[2]};
        kind = 14;
        fill->ckSetPattern(14, v, 3);
    }
    // The lines start from the first family's start point; pattern 14 keeps the base point it
    // already has.
    if (kind != 14) fill->theBaseVt() = {r.hatch_start_x[0], r.hatch_start_y[0]};
    if (!buildBoundary(*this, *fill, r.out_id, r.number, r.in_id, "FILL_AREA_STYLE_HATCHING")) return 0;
    return addArea(*this, std::move(e));
}

int CZlEntGrp::_ckConvTileHatch(void* record) {
    const auto& r = *static_cast<const sxf::FillTilesRec*>(record);
    AreaEntPtr e = newArea(*this, 49, r.layer);
    auto* fill = static_cast<CZlFill*>(e.get());
    setAreaColour(*this, *e, r.color);
    double scale = 1.0;
    thisDbBase()->ckGetCZlEnv()->ckGetPScale(&scale, nullptr);
    // Nothing of the tile itself is read: a 45 degree hatch stands in for it. The spacing of 2 is
    // multiplied by the paper scale, so a scale of 100 gives 200.
    const double v[2] = {kPiSxfArea / 4.0, 2.0 * scale};
    fill->ckSetPattern(1, v, 2);
    if (!buildBoundary(*this, *fill, r.out_id, r.number, r.in_id, "FILL_AREA_STYLE_TILES")) return 0;
    return addArea(*this, std::move(e));
}

int CZlEntGrp::_ckConvExDefHatch(void* record) {
    const auto& r = *static_cast<const sxf::ExHatchRec*>(record);
    static const char kPrefix[] = "sxf_hatch_style_";
    constexpr int kPrefixLen = 16;
    // At most the first 16 characters are taken, so the comparison below tests the prefix alone.
    const QByteArray head = sxffeat::codedField(r.name, sizeof r.name, kPrefixLen);
    QString shown;
    muStrTv2U(head.constData(), shown, 1);
    if (head != QByteArray(kPrefix)) return areaBox("EXTERNALY_DEFINED_HATCH", shown + kNotPattern);
    // Read only after the prefix matched. A name that ends right there gives a zero byte, which
    // the range test below refuses.
    const char digit = r.name[kPrefixLen];
    if (digit < '1' || digit > '8') {
        // A digit outside the styles is no pattern of the converter either.
        const QByteArray named = sxffeat::codedField(r.name, sizeof r.name, kPrefixLen + 1);
        QString text;
        muStrTv2U(named.constData(), text, 1);
        return areaBox("EXTERNALY_DEFINED_HATCH", text + kNotPattern);
    }
    AreaEntPtr e = newArea(*this, 49, r.layer);
    auto* fill = static_cast<CZlFill*>(e.get());
    // Styles 1 to 6 share a pattern in pairs: 45 degree lines, horizontal lines, and lines crossed
    // at 45 and 135 degrees.
    switch (digit) {
    case '1': case '2': {
        const double v[2] = {kPiSxfArea / 4.0, 2.0};
        fill->ckSetPattern(1, v, 2);
        break;
    }
    case '3': case '4': {
        const double v[2] = {0.0, 2.0};
        fill->ckSetPattern(1, v, 2);
        break;
    }
    case '5': case '6': {
        const double v[4] = {kPiSxfArea / 4.0, 3.0 * kPiSxfArea / 4.0, 2.0, 2.0};
        fill->ckSetPattern(2, v, 4);
        break;
    }
    default: {
        // Styles 7 and 8 differ in the first value alone, 0 against -45 degrees.
        const double v[5] = {digit == '7' ? 0.0 : -kPiSxfArea / 4.0, 100.0, 200.0, 1e-6, 1e-6};
        fill->ckSetPattern(13, v, 5);
        break;
    }
    }
    if (!buildBoundary(*this, *fill, r.out_id, r.number, r.in_id, "EXTERNALY_DEFINED_HATCH")) return 0;
    return addArea(*this, std::move(e));
}
