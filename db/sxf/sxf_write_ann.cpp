/*
 * Turns annotation geometry into SXF records: builders fill extension-line, arrow and text blocks
 * for a caller to place in its own feature, and writers send plain lines, polylines, circles, arcs
 * and texts. Every writer ends in putFeature, whose result passes back up, so compound marks and
 * shapes stop at the first failed write. Points come in as drawing coordinates and have the origin
 * subtracted once, when a record is filled. The drawing's SXF tables supply the codes, and its
 * paper scale turns paper sizes into drawing units. The two stub functions at the end are pure
 * geometry and write nothing.
 */
#include "db/sxf/sxf_write_ann.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/env.h"
#include "db/core/str_util.h"
#include "db/geom/line_cross.h"
#include "db/geom/projection.h"
#include "db/geom/reg2d.h"
#include "db/geom/sub_grp.h"
#include "db/geom/sub_marks.h"
#include "db/geom/sub_pieces.h"
#include "db/geom/vec_angle.h"
#include "db/sxf/sxf_binding.h"
#include "db/sxf/sxf_feature.h"
#include "db/text/dim.h"
#include "db/text/font.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr double kRadToDegAnn = 57.29577951308232;

// Components below 1e-6 in magnitude become 0.
tagDVT2D flushSmallAnn(tagDVT2D u) {
    // Makes an almost axis-parallel direction exactly parallel: (1e-7, 1) becomes (0, 1). The
    // vector is not normalised again, as the change in its length is negligible.
    if (std::fabs(u.x) < 1e-6) u.x = 0.0;
    if (std::fabs(u.y) < 1e-6) u.y = 0.0;
    return u;
}

double distAnn(const tagDVT2D& a, const tagDVT2D& b) { return std::hypot(a.x - b.x, a.y - b.y); }

} // namespace

namespace sxfann {

double sheetScale(CZlEntGrp& grp) {
    double s = 1.0;
    if (CZlBase* base = grp.thisDbBase())
        if (const CZlEnv* env = base->ckGetCZlEnv()) env->ckGetPScale(&s, nullptr);
    // The finite test also turns away an infinite scale, which would pass the comparison with 0
    // and spread into every size multiplied by it.
    return std::isfinite(s) && s > 0.0 ? s : 1.0;
}

Head headOf(CZlEntGrp& grp, CZlEnt& ent) {
    CZlBase* base = grp.thisDbBase();
    Head h;
    // Layer and pen numbers count from 1 and the tables from 0, so layer 3 reads entry 2. A number
    // of 0 would ask for entry -1.
    h.layer = base->m_aSXFLayerCv.ckGetInt(int(ent.m_wLayer) - 1);
    h.colour = grp._ckGetSXFColorCode(ent.m_mcColor1);
    h.ltype = base->m_aSXFLTypeCv.ckGetInt(0);
    h.width = base->m_aSXFWidthCv.ckGetInt(int(ent.m_byPen1) - 1);
    return h;
}

Head headOwnLTypeOf(CZlEntGrp& grp, CZlEnt& ent) {
    Head h = headOf(grp, ent);
    h.ltype = grp.thisDbBase()->m_aSXFLTypeCv.ckGetInt(int(ent.m_byLType) - 1);
    return h;
}

// ext must point to two points. The base point fills ho0, and the two ends follow in the order
// given, so the caller decides which end comes first.
sxf::ExtLine extLine(const tagDVT2D& base, const tagDVT2D* ext, const tagDVT2D& origin) {
    sxf::ExtLine e{};
    e.flg = 1;
    e.ho0_x = base.x - origin.x;
    e.ho0_y = base.y - origin.y;
    e.ho1_x = ext[0].x - origin.x;
    e.ho1_y = ext[0].y - origin.y;
    e.ho2_x = ext[1].x - origin.x;
    e.ho2_y = ext[1].y - origin.y;
    return e;
}

int arrowCode(int kind) {
    static const int kCodes[5] = {9, 9, 10, 4, 7};
    // Both bounds are tested because the kind is used directly as an index; a negative kind gets 7
    // as well.
    return kind >= 0 && kind < 5 ? kCodes[kind] : 7;
}

// With z = 3 and s = 50, kind 1 gives 150 / 7.5 = 20 and any other kind gives 150 / 2.5 = 60.
double arrowSize(int kind, double z, double s) { return z * s / (kind == 1 ? 7.5 : 2.5); }

namespace {
bool hasMark(int kind) { return kind >= 1 && kind <= 4; }
} // namespace

sxf::Arrow dimArrow(int kind, double z, double s, bool inside, const tagDVT2D& tip, const tagDVT2D& origin) {
    sxf::Arrow a{};
    a.code2 = inside ? 1 : 2;
    a.x = tip.x - origin.x;
    a.y = tip.y - origin.y;
    // The test must come before the table is used: arrowCode would give kind 0 the code 9, and
    // arrowSize would give it a visible size.
    if (hasMark(kind)) {
        a.code1 = arrowCode(kind);
        a.r = arrowSize(kind, z, s);
    } else {
        a.code1 = 7;
        a.r = 1e-6;
    }
    return a;
}

sxf::Arrow tableArrow(int kind, double z, double s, bool inside, const tagDVT2D& tip, const tagDVT2D& origin) {
    sxf::Arrow a{};
    a.code1 = arrowCode(kind);
    // Kind 0 is decided first, so its code is 0 whatever inside says; the size below is still
    // computed for it as for the other kinds.
    a.code2 = kind == 0 ? 0 : inside ? 1 : 2;
    a.x = tip.x - origin.x;
    a.y = tip.y - origin.y;
    a.r = arrowSize(kind, z, s);
    return a;
}

LabelArrow labelArrow(int kind, double z, double s) {
    LabelArrow a;
    // For a kind without a mark the defaults of LabelArrow stand, so changing them changes what
    // such labels write.
    if (hasMark(kind)) {
        a.code = arrowCode(kind);
        a.size = arrowSize(kind, z, s);
    }
    return a;
}

double slantDegrees(double slant) {
    // An upright pi/2 gives 0, and a slant of 75 degrees (about 1.309 radians) gives 15. Slants
    // beyond pi/2 come out negative and are written as 0, as is rounding noise around upright.
    const double v = 90.0 - slant * kRadToDegAnn;
    return v < 1e-6 ? 0.0 : v;
}

QString oneLine(const QString& text) {
    QString clean;
    muStrClearCntlCode(text, clean);
    // The field holds one line: the breaks of a text of several lines go too.
    clean.remove(QChar(u'\r'));
    // Breaks are removed, not replaced by a space, so the words on either side of one run
    // together.
    clean.remove(QChar(0xE084));
    return clean;
}

QByteArray codedText(const QString& text) {
    // The field holds 256 bytes and the terminator: a longer text is cut between characters.
    return sxffeat::codedCut(oneLine(text), sxf::kTextBytes - 1);
}

sxf::DimText textBlock(CZlEntGrp& grp, const QString& text, const _CZlFont& font, const tagDVT2D& at,
                       const tagDVT2D& origin) {
    CZlBase* base = grp.thisDbBase();
    const double s = sheetScale(grp);
    sxf::DimText t{};
    t.flg = 1;
    // A negative font number falls back to the first table entry instead of failing the lookup.
    t.font = base->m_aSXFFontCv.ckGetInt(std::max(0, int(font.m_iFont)));
    const QString clean = oneLine(text);
    const QByteArray coded = sxffeat::codedCut(clean, sxf::kTextBytes - 1);
    // No terminator is copied: the record starts zeroed and the cut leaves at least one byte free,
    // so a zero always follows the text.
    std::memcpy(t.str, coded.constData(), size_t(coded.size()));
    _CZlFont f = font;
    CKDReg2D box(0.0, 0.0, 0.0, 0.0);
    // The measuring call takes a modifiable font, hence the copy. It measures the whole line, not
    // the cut bytes; an empty text skips it and keeps height and width 0.
    if (!clean.isEmpty()) base->ckCalAngle0_TextBox(reinterpret_cast<const char16_t*>(clean.utf16()), &f, &box);
    t.text_x = at.x - origin.x;
    t.text_y = at.y - origin.y;
    t.height = box.vmax.y - box.vmin.y;
    t.width = box.vmax.x - box.vmin.x;
    t.spc = font.m_dCharPitch * s;
    t.angle = sxffeat::degrees(std::atan2(font.m_vtDir.y, font.m_vtDir.x));
    t.slant = slantDegrees(font.m_dSlant);
    t.b_pnt = sxffeat::placeToSxf(font.m_byPlace);
    t.direct = 1;
    return t;
}

QString dimValueText(CZlEntGrp& grp, CZlDim& dim) {
    QString value;
    dim.ckCalDimnValueStr(&grp, &value, 0);
    return oneLine(value);
}

sxf::DimText dimTextBlock(CZlEntGrp& grp, CZlDim& dim, const tagDVT2D& origin) {
    const double s = sheetScale(grp);
    const _CZlFont& f = dim.m_strAttr.m_font;
    const tagDVT2D* v = dim.ckGetVtVal();
    const tagDVT2D base = v ? *v : tagDVT2D{0.0, 0.0};
    // The font's offsets are scaled like other paper sizes: an offset of 2 at scale 50 moves the
    // text by 100. Without a value point they count from (0, 0).
    const tagDVT2D at{base.x + f.m_dRefOffX * s, base.y + f.m_dRefOffY * s};
    return textBlock(grp, dimValueText(grp, dim), f, at, origin);
}

double dimTextWidth(CZlEntGrp& grp, CZlDim& dim) {
    const QString clean = dimValueText(grp, dim);
    if (clean.isEmpty()) return 0.0;
    _CZlFont f = dim.m_strAttr.m_font;
    CKDReg2D box(0.0, 0.0, 0.0, 0.0);
    grp.thisDbBase()->ckCalAngle0_TextBox(reinterpret_cast<const char16_t*>(clean.utf16()), &f, &box);
    return box.vmax.x - box.vmin.x;
}

// The record travels as an untyped pointer, so the compiler cannot check that its type belongs to
// the feature name; keep the two matched in every caller.
int putFeature(const char* name, const void* record) {
    if (SXF_WriteNextFeature(QString::fromLatin1(name), record) >= 0) return 1;
    return sxffeat::writeFailure();
}

int writeSegment(const Head& h, const tagDVT2D& a, const tagDVT2D& b, const tagDVT2D& origin) {
    sxf::LineRec r{};
    putHead(r, h);
    r.start_x = a.x - origin.x;
    r.start_y = a.y - origin.y;
    r.end_x = b.x - origin.x;
    r.end_y = b.y - origin.y;
    return putFeature("LINE", &r);
}

int writePolyline(const Head& h, const tagDVT2D* pts, int n, const tagDVT2D& origin) {
    sxf::PolylineRec r{};
    putHead(r, h);
    // The count must agree with the number of coordinates pushed into x and y below.
    r.number = n;
    for (int i = 0; i < n; ++i) {
        r.x.push_back(pts[i].x - origin.x);
        r.y.push_back(pts[i].y - origin.y);
    }
    return putFeature("POLYLINE", &r);
}

int writeCircle(const Head& h, const tagDVT2D& c, double radius, const tagDVT2D& origin) {
    sxf::CircleRec r{};
    putHead(r, h);
    r.center_x = c.x - origin.x;
    r.center_y = c.y - origin.y;
    r.radius = radius;
    return putFeature("CIRCLE", &r);
}

int writeArc(const Head& h, const tagDVT2D& c, double radius, int dir, double startDeg, double endDeg,
             const tagDVT2D& origin) {
    sxf::ArcRec r{};
    putHead(r, h);
    r.center_x = c.x - origin.x;
    r.center_y = c.y - origin.y;
    r.radius = radius;
    r.direction = dir;
    r.start_angle = startDeg;
    r.end_angle = endDeg;
    return putFeature("ARC", &r);
}

int writeText(const Head& h, int colour, const sxf::DimText& t) {
    sxf::TextRec r{};
    r.layer = h.layer;
    r.color = colour;
    r.font = t.font;
    std::memcpy(r.str, t.str, sizeof r.str);
    // The copy takes the full length of the field, so the last byte is forced to 0 to end the
    // string in any case. Line type and width of the head have no use here.
    r.str[sizeof r.str - 1] = 0;
    r.text_x = t.text_x;
    r.text_y = t.text_y;
    r.height = t.height;
    r.width = t.width;
    r.spc = t.spc;
    r.angle = t.angle;
    r.slant = t.slant;
    r.b_pnt = t.b_pnt;
    r.direct = t.direct;
    return putFeature("TEXT", &r);
}

int writeTextLeader(const Head& h, const tagDVT2D& start, const tagDVT2D& knee, const tagDVT2D& dir, double width,
                    const tagDVT2D& origin) {
    const double phi = _kGetAngleLine2P(tagDVT2D{0.0, 0.0}, dir);
    // Only the angle of dir counts, not its length: a knee at (10, 5), a dir of (2, 0) and a width
    // of 8 end the leader at (18, 5).
    const tagDVT2D pts[3] = {start, knee, {knee.x + width * std::cos(phi), knee.y + width * std::sin(phi)}};
    return writePolyline(h, pts, 3, origin);
}

int writeTermMark(const Head& h, int kind, const tagDVT2D& tip, const tagDVT2D& from, double size,
                  const tagDVT2D& origin) {
    // The created mark belongs to this function and is freed on every return. No mark means
    // nothing to draw, which counts as success.
    std::unique_ptr<CKZlSubTerm> mark(CKZlSubTerm::_ckCreate(kind, tip, from, size));
    if (!mark) return 1;
    const _CKZlTerm& t = mark->m_term;
    switch (t.m_nKind) {
    case 1: {
        // Point 0 is the tip, so it goes in the middle to draw both wings in one stroke.
        const tagDVT2D pts[3] = {t.m_vt[1], t.m_vt[0], t.m_vt[2]};
        return writePolyline(h, pts, 3, origin);
    }
    case 2: return writeSegment(h, t.m_vt[0], t.m_vt[1], origin);
    case 3: return writeCircle(h, t.m_vt[0], t.radius(), origin);
    case 4:
        return writeCircle(h, t.m_vt[0], t.radius() / 2.0, origin) && writeCircle(h, t.m_vt[0], t.radius(), origin);
    default: return 1;
    }
}

int writeShapePieces(const Head& h, CZlSubGrp& shape, const tagDVT2D& origin) {
    // Counted before the chaining, because a closing line added by it raises the count. The
    // smaller of both counts bounds the loop, in case fewer pieces remain.
    const int own = shape.ckGetCn();
    shape.snLoopCheck(1);
    // The chaining reorders the shape's pieces and appends any closing line after them.
    for (int i = 0; i < std::min(own, shape.ckGetCn()); ++i) {
        CZlSubEnt* piece = shape.ckGetObj(i);
        if (!piece) continue;
        int ok = 1;
        switch (piece->ckType()) {
        case 260: {
            const auto* arc = static_cast<const CZlSubArc*>(piece);
            // The angles are fixed, so an arc piece must be a half circle on a vertical diameter;
            // the flag only picks the side. Centre (0, 0) with start (0, 5) gives 1, clockwise
            // from 90 to 270 degrees, the right half; a start at (0, -5) gives 0, the left half.
            const int dir = arc->vt[0].y <= arc->vt[1].y ? 1 : 0;
            ok = writeArc(h, arc->vt[0], arc->r, dir, 90.0, 270.0, origin);
            break;
        }
        case 259: {
            const auto* circ = static_cast<const CZlSubCirc*>(piece);
            ok = writeCircle(h, circ->vc, circ->r, origin);
            break;
        }
        default: {
            // The first call only asks for the number of points, to size the buffer for the
            // second. A piece with fewer than two points is skipped without failing the shape.
            const int n = piece->ckGetFeatureVts(nullptr);
            if (n < 2) break;
            std::vector<tagDVT2D> pts(static_cast<size_t>(n));
            piece->ckGetFeatureVts(pts.data());
            ok = writeSegment(h, pts[0], pts[1], origin);
            break;
        }
        }
        if (!ok) return 0;
    }
    return 1;
}

} // namespace sxfann

int _kGetSXFStubOnDimLn(const tagDVT2D* dimLn, int index, tagDVT2D* ext, const tagDVT2D* measured) {
    // Kept as a copy, since ext is overwritten at the end while the start is still needed for the
    // projection and the direction.
    const tagDVT2D start = ext[0];
    tagDVT2D x{};
    // An extension line of no length has no direction to cross with.
    const bool crossed = distAnn(ext[0], ext[1]) > 1e-6 && _kGetCrossVtP2LnLn(&x, ext, dimLn, 0);
    if (!crossed && !_kGetPrjVt_Line(&start, &dimLn[0], &dimLn[1], &x, nullptr)) return 0;
    const double d = distAnn(start, x);
    tagDVT2D u;
    if (d > 1e-6) {
        u = flushSmallAnn({(x.x - start.x) / d, (x.y - start.y) / d});
    } else {
        tagDVT2D ab{};
        _kGet2dDirOf2P(&dimLn[0], &dimLn[1], &ab);
        // The start lies on the dimension line, so it gives no direction; the line's own direction
        // turned by 90 degrees is used instead.
        u = {-ab.y, ab.x};
    }
    const tagDVT2D a{x.x + 0.5 * u.x, x.y + 0.5 * u.y};
    const tagDVT2D b{x.x - 0.5 * u.x, x.y - 0.5 * u.y};
    const tagDVT2D& m = measured[index != 0 ? 1 : 0];
    // For a dimension line from (0, 10) to (100, 10), an extension line from (0, 0) to (0, 12) and
    // a measured point (0, 0), the crossing is (0, 10), a is (0, 10.5) and b is (0, 9.5). b is
    // nearer, so the stub runs from (0, 9.5) to (0, 10.5).
    const bool aFirst = distAnn(a, m) < distAnn(b, m);
    ext[0] = aFirst ? a : b;
    ext[1] = aFirst ? b : a;
    return 1;
}

int _kGetSXFStubAtPnt(tagDVT2D* stub, const tagDVT2D& p0, const tagDVT2D& p1) {
    tagDVT2D u{0.0, 0.0};
    const double d = distAnn(p0, p1);
    // The division is done only for distinct points; otherwise u stays zero and both ends fall on
    // p1. From (0, 0) to (10, 0) the stub runs from (9.5, 0) to (10.5, 0).
    if (d > 1e-6) u = flushSmallAnn({(p1.x - p0.x) / d, (p1.y - p0.y) / d});
    const tagDVT2D a{p1.x - 0.5 * u.x, p1.y - 0.5 * u.y};
    const tagDVT2D b{p1.x + 0.5 * u.x, p1.y + 0.5 * u.y};
    const bool bFirst = distAnn(b, p0) < distAnn(a, p0);
    stub[0] = bFirst ? b : a;
    stub[1] = bFirst ? a : b;
    return 1;
}
