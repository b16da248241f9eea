// Converters of the SXF dimension, label and balloon features into the drawing's dimension,
// leader and balloon entities.

#include "db/core/base.h"
#include "db/core/circ.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/core/line.h"
#include "db/core/num_util.h"
#include "db/core/str_util.h"
#include "db/sxf/sxf_feature.h"
#include "db/sxf/sxf_tables.h"
#include "db/text/atext.h"
#include "db/text/baln.h"
#include "db/text/dima.h"
#include "db/text/dimd.h"
#include "db/text/diml.h"
#include "db/text/dimr.h"
#include "db/text/llin.h"
#include "db/text/ltext.h"
#include "outside/sxf/sxf_records.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <numbers>

namespace {

constexpr double kRdPi = std::numbers::pi;
constexpr double kRdDeg = kRdPi / 180.0;

using RdEntPtr = std::unique_ptr<CZlEnt, CKObjZilDel>;

// Terminal kinds of the SXF arrow kind codes 0 to 11.
constexpr int kRdArrowKinds[12] = {0, 1, 1, 3, 3, 1, 1, 4, 2, 1, 2, 1};

tagDVT2D rdSub(const tagDVT2D& a, const tagDVT2D& b) { return {a.x - b.x, a.y - b.y}; }
tagDVT2D rdMid(const tagDVT2D& a, const tagDVT2D& b) { return {0.5 * (a.x + b.x), 0.5 * (a.y + b.y)}; }
double rdDist(const tagDVT2D& a, const tagDVT2D& b) { return std::hypot(a.x - b.x, a.y - b.y); }
double rdAng(const tagDVT2D& v) { return std::atan2(v.y, v.x); }
bool rdSame(const tagDVT2D& a, const tagDVT2D& b, double tol = 1e-6) {
    return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol;
}

int rdFail(const char* feature) {
    CZlBase::ckSXFErrMsg(1, QString::fromLatin1(feature), -1, QString());
    return 0;
}

bool rdFinite(std::initializer_list<double> values) {
    for (const double v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

bool rdTextFinite(const sxf::DimText& t) {
    return rdFinite({t.text_x, t.text_y, t.height, t.width, t.spc, t.angle, t.slant});
}
bool rdArrowFinite(const sxf::Arrow& a) { return rdFinite({a.x, a.y, a.r}); }
bool rdExtFinite(const sxf::ExtLine& e) { return rdFinite({e.ho0_x, e.ho0_y, e.ho1_x, e.ho1_y, e.ho2_x, e.ho2_y}); }

// The vertices of a label or balloon: false when the count is negative, an array is shorter
// than it, or a coordinate is not finite.
bool rdVertices(int n, const std::vector<double>& x, const std::vector<double>& y, std::vector<tagDVT2D>& out) {
    if (n < 0 || n > int(x.size()) || n > int(y.size())) return false;
    out.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        out[size_t(i)] = {x[size_t(i)], y[size_t(i)]};
        if (!rdFinite({out[size_t(i)].x, out[size_t(i)].y})) return false;
    }
    return true;
}

// The terminal kind of an arrow kind code; false after the box for a code outside the table.
bool rdArrowKind(int code, const char* feature, int& kind) {
    if (code < 0 || code > 11) return rdFail(feature) != 0;
    kind = kRdArrowKinds[code];
    return true;
}

double rdPaperScale(CZlBase* base) {
    double s = 1.0;
    if (const CZlEnv* env = base->ckGetCZlEnv()) env->ckGetPScale(&s, nullptr);
    return std::isfinite(s) && s > 0.0 ? s : 1.0;
}

// Terminal length (paper millimetres) of an arrow size (drawing units): 7.5 times for kind 1,
// else 2.5 times, over the paper scale, to the nearest 1e-6.
double rdTermLen(double size, int kind, double scale) {
    return _kRoundDouble(size * (kind == 1 ? 7.5 : 2.5) / scale, 1000000);
}

// The length by which the dimension line's end runs past the arrow point, away from the
// centre on the ray through the arrow point (0 on the arrow point); -1 when the end stops
// short of the arrow point or leaves the ray.
double rdRunPast(const tagDVT2D& centre, const tagDVT2D& arrow, const tagDVT2D& end) {
    const tagDVT2D u = rdSub(arrow, centre), v = rdSub(end, arrow);
    const double r = std::hypot(u.x, u.y), d = std::hypot(v.x, v.y);
    if (d < 1e-6) return 0.0;
    if (r <= 0.0) return d;
    const double along = (u.x * v.x + u.y * v.y) / r;
    const double across = std::fabs(u.x * v.y - u.y * v.x) / r;
    return along > 0.0 && across <= 1e-6 * std::max(1.0, d) ? d : -1.0;
}

// Codes of the attribute header.
struct RdHeader {
    int layer = 1;
    int colour = 1;
    int ltype = 1;
    int width = 1;
};

// The header's table values: false after the box when a code lies outside its table.
struct RdAttr {
    WORD layer = 1;
    int colour = 1;
    BYTE ltype = 1;
    BYTE pen = 8;
};
bool rdLookupAttr(CZlBase* base, const RdHeader& h, const char* feature, RdAttr& out) {
    const QString name = QString::fromLatin1(feature);
    int colour = 1, ltype = 1, pen = 8;
    if (!sxftab::lookup(base->m_aSXFColorCv, h.colour, name, colour)) return false;
    if (!sxftab::lookup(base->m_aSXFLTypeCv, h.ltype, name, ltype)) return false;
    if (!sxftab::lookup(base->m_aSXFWidthCv, h.width, name, pen)) return false;
    out.layer = WORD(h.layer >= 1 && h.layer <= 255 ? h.layer : 1);
    out.colour = colour >= 1 && colour <= MCOLOR::kMaxIndex ? colour : 1;
    out.ltype = BYTE(ltype >= 1 && ltype <= 16 ? ltype : 1);
    out.pen = BYTE(pen >= 1 && pen <= 8 ? pen : 8);
    return true;
}

template <class Rec>
RdHeader rdHeaderOf(const Rec& r) {
    return RdHeader{r.layer, r.color, r.type, r.line_width};
}

// A new entity of the type with the drawing's defaults and the attributes (the text colour
// and pen the same); null after the box when it cannot be made.
RdEntPtr rdNewEnt(CZlEntGrp& grp, int type, const RdAttr& a, const char* feature) {
    CZlBase* base = grp.thisDbBase();
    RdEntPtr e(CZlEnt::ckCreate(type, &grp));
    if (!e) {
        CZlBase::ckSXFErrMsg(1, QString::fromLatin1(feature), sxf::ErrMemory, QString());
        return nullptr;
    }
    e->ckLoadDef(base, -1);
    e->ckLoadDefAttr(base, 0xFFFF);
    e->m_wLayer = a.layer;
    e->m_mcColor1.setIndex(a.colour);
    e->m_mcColor2.setIndex(a.colour);
    e->m_byLType = a.ltype;
    e->m_byPen1 = a.pen;
    e->m_byPen2 = a.pen;
    return e;
}

void rdAdd(CZlEntGrp& grp, RdEntPtr e) {
    e->ckCalReg2D(nullptr, &grp);
    grp.ckInc(e.get(), 0, 0, nullptr);
    (void)e.release(); // the group owns it now
}

// How the character width of a text follows from the record.
enum class RdWidth {
    PerByte,    // width over half the byte count (height and width swapped when vertical)
    AsHeight,   // both the record's height (both its width when vertical)
};

// The font and string of a text block: the font table's value, localised; sizes by the rule;
// the direction from the angle (90 degrees less for vertical text); gap, pitch 1 and slant
// as for plain texts; the placement fixed (place > 0) or from the placement tables.
bool rdTextFont(CZlBase* base, const sxf::DimText& t, const char* feature, RdWidth rule, int place,
                _CZlFont& f, QString& str) {
    int font = 0;
    if (!sxftab::lookup(base->m_aSXFFontCv, t.font, QString::fromLatin1(feature), font)) return false;
    // The field holds at most 256 bytes and its terminator.
    const QByteArray coded = sxffeat::codedField(t.str, sizeof t.str, sxf::kTextBytes - 1);
    const int n = int(coded.size());
    f.m_iFont = font >= 0 ? font : 0;
    f.ckLocalizeFont(base);
    str.clear();
    muStrTv2U(coded.constData(), str, 1);
    const bool vertical = t.direct == 2;
    if (rule == RdWidth::AsHeight) {
        f.m_dHeight = f.m_dWidth = vertical ? t.width : t.height;
    } else {
        const double h = vertical ? t.width : t.height, w = vertical ? t.height : t.width;
        f.m_dHeight = h;
        f.m_dWidth = n > 0 ? w / (0.5 * n) : h;
    }
    f.m_byPlace = BYTE(place > 0 ? place : sxffeat::placeFromSxf(t.b_pnt, vertical));
    const double a = sxffeat::tameAngle((vertical ? t.angle - 90.0 : t.angle) * kRdDeg);
    f.m_vtDir = {std::cos(a), std::sin(a)};
    f.m_dLinePitch = 1.0;
    f.m_dCharPitch = t.spc;
    if (f.m_iFont != 0) {
        f.m_dSlant = kRdPi / 2.0;
        if (t.slant != 0.0)
            f._ckSetItalicTextOn();
        else
            f._ckSetItalicTextOff();
    } else {
        f.m_dSlant = (90.0 - std::clamp(t.slant, -45.0, 45.0)) * kRdDeg;
    }
    return true;
}

// The shared start of the four dimension converters: the entity with its defaults, default
// text font and the extended attributes of its kind.
template <class D>
std::unique_ptr<D, CKObjZilDel> rdNewDim(CZlEntGrp& grp, int type, int kind, const RdAttr& a, const char* feature,
                                         CZlDimExAttr& ex) {
    RdEntPtr e = rdNewEnt(grp, type, a, feature);
    auto* d = dynamic_cast<D*>(e.get());
    if (!d) return nullptr;
    (void)e.release();
    std::unique_ptr<D, CKObjZilDel> dim(d);
    CZlBase* base = grp.thisDbBase();
    dim->ckLoadDefText(base);
    ex.ckLoadDef(kind, base);
    return dim;
}

// The value text of a dimension, or no text (the default font kept, the string empty). The
// record's sizes are drawing units, the font's paper millimetres.
bool rdDimText(CZlBase* base, const sxf::DimText& t, const char* feature, int place, CZlDim& d) {
    if (!t.flg) {
        d.m_strAttr.m_str.clear();
        return true;
    }
    _CZlFont& f = d.m_strAttr.m_font;
    if (!rdTextFont(base, t, feature, RdWidth::PerByte, place, f, d.m_strAttr.m_str)) return false;
    const double s = rdPaperScale(base);
    f.m_dHeight /= s;
    f.m_dWidth /= s;
    f.m_dCharPitch /= s;
    return true;
}

// Adds the moved-text offset (divided by div) and rebuilds; true when the text moved. The
// leader mode becomes 1 unless the text hangs on a leader along the arc (4, 5).
bool rdMoveText(CZlEntGrp& grp, CZlDim& d, const tagDVT2D& want, const tagDVT2D& at, double div) {
    const tagDVT2D diff = rdSub(want, at);
    if (std::fabs(diff.x) <= 1e-6 && std::fabs(diff.y) <= 1e-6) return false;
    _CZlFont& f = d.m_strAttr.m_font;
    f.m_dRefOffX += diff.x / div;
    f.m_dRefOffY += diff.y / div;
    if (d.m_dimAttr.m_byLeaderMode != 4 && d.m_dimAttr.m_byLeaderMode != 5) d.m_dimAttr.m_byLeaderMode = 1;
    d.ckChxEntPnt(&grp, nullptr, 1, nullptr);
    return true;
}

// The angle of the line through a and b against the direction dir, in (-pi/2, pi/2].
double rdLineAngle(const tagDVT2D& a, const tagDVT2D& b, const tagDVT2D& dir) {
    double r = rdAng(rdSub(b, a)) - rdAng(dir);
    while (r > kRdPi / 2.0 + 1e-12) r -= kRdPi;
    while (r <= -kRdPi / 2.0 + 1e-12) r += kRdPi;
    return r;
}

// Where the segment a-b crosses the arc of radius rad about c running counter-clockwise from
// angle t0 to t1; of two crossings the one nearer near. False when it does not cross it.
bool rdArcCrossing(const tagDVT2D& a, const tagDVT2D& b, const tagDVT2D& c, double rad, double t0, double t1,
                   const tagDVT2D& near, tagDVT2D& out) {
    const tagDVT2D d = rdSub(b, a), f = rdSub(a, c);
    const double qa = d.x * d.x + d.y * d.y;
    if (!(qa > 1e-20) || !(rad > 0.0)) return false;
    const double qb = 2.0 * (f.x * d.x + f.y * d.y);
    const double qc = f.x * f.x + f.y * f.y - rad * rad;
    const double disc = qb * qb - 4.0 * qa * qc;
    if (disc < 0.0) return false;
    const double root = std::sqrt(disc);
    const double span = std::fmod(std::fmod(t1 - t0, 2.0 * kRdPi) + 2.0 * kRdPi, 2.0 * kRdPi);
    bool found = false;
    for (const double t : {(-qb - root) / (2.0 * qa), (-qb + root) / (2.0 * qa)}) {
        if (!(t >= -1e-9 && t <= 1.0 + 1e-9)) continue;
        const tagDVT2D x{a.x + t * d.x, a.y + t * d.y};
        const double at = std::fmod(std::fmod(rdAng(rdSub(x, c)) - t0, 2.0 * kRdPi) + 2.0 * kRdPi, 2.0 * kRdPi);
        if (at > span + 1e-9 && at < 2.0 * kRdPi - 1e-9) continue;
        if (!found || rdDist(x, near) < rdDist(out, near)) out = x;
        found = true;
    }
    return found;
}

// The leader-line entity through the first (at most five) vertices and the lines beyond
// them; nothing for fewer than two vertices.
bool rdLeaderLines(CZlEntGrp& grp, const RdAttr& a, const std::vector<tagDVT2D>& v, int termKind, double termLen,
                   const char* feature) {
    if (v.size() < 2) return true;
    RdEntPtr e = rdNewEnt(grp, 21, a, feature);
    auto* l = dynamic_cast<CZlLlin*>(e.get());
    if (!l) return false;
    l->m_pts.assign(v.begin(), v.begin() + std::min<ptrdiff_t>(5, ptrdiff_t(v.size())));
    l->m_byTermKind = BYTE(termKind);
    l->m_dTermSize = termLen;
    rdAdd(grp, std::move(e));
    for (size_t i = 4; i + 1 < v.size(); ++i) {
        RdEntPtr s = rdNewEnt(grp, 1, a, feature);
        auto* line = dynamic_cast<CZlLine*>(s.get());
        if (!line) return false;
        line->vt[0] = v[i];
        line->vt[1] = v[i + 1];
        rdAdd(grp, std::move(s));
    }
    return true;
}

// A text entity of a label or balloon at the record's text point.
bool rdPlainText(CZlEntGrp& grp, const RdAttr& a, const sxf::DimText& t, RdWidth rule, const char* feature) {
    CZlBase* base = grp.thisDbBase();
    RdEntPtr e = rdNewEnt(grp, 10, a, feature);
    auto* text = dynamic_cast<CZlAText*>(e.get());
    if (!text) return false;
    if (!rdTextFont(base, t, feature, rule, 0, text->m_font, text->m_str)) return false;
    text->m_vtRef = {t.text_x, t.text_y};
    rdAdd(grp, std::move(e));
    return true;
}

// Attributes, terminal kind and length of a label or balloon; false after the box.
struct RdPointer {
    RdAttr attr;
    int kind = 0;
    double termLen = 0.0;
};
template <class Rec>
bool rdPointerOf(CZlBase* base, const Rec& r, const char* feature, RdPointer& out) {
    if (!rdLookupAttr(base, rdHeaderOf(r), feature, out.attr) || !rdArrowKind(r.arr_code, feature, out.kind))
        return false;
    out.termLen = rdTermLen(r.arr_r, out.kind, rdPaperScale(base));
    return true;
}

// The text's font code lies in the font table (checked before any entity of a feature is
// added); false after the box.
bool rdFontKnown(CZlBase* base, const sxf::DimText& t, const char* feature) {
    int font = 0;
    return !t.flg || sxftab::lookup(base->m_aSXFFontCv, t.font, QString::fromLatin1(feature), font);
}

// The centre of a circle of the radius touching b beyond a (along +X when they coincide).
tagDVT2D rdCentreBeyond(const tagDVT2D& a, const tagDVT2D& b, double radius) {
    const double d = rdDist(a, b);
    const tagDVT2D u = d > 0.0 ? tagDVT2D{(b.x - a.x) / d, (b.y - a.y) / d} : tagDVT2D{1.0, 0.0};
    return {a.x + u.x * (d + radius), a.y + u.y * (d + radius)};
}

} // namespace

int CZlEntGrp::_ckConvLinearDim(void* record) {
    static const char* const kName = "LINEAR_DIMENSION";
    const auto& r = *static_cast<const sxf::LinearDimRec*>(record);
    if (!rdFinite({r.sun_x1, r.sun_y1, r.sun_x2, r.sun_y2}) || !rdExtFinite(r.ext1) || !rdExtFinite(r.ext2) ||
        !rdArrowFinite(r.arr1) || !rdArrowFinite(r.arr2) || !rdTextFinite(r.text))
        return rdFail(kName);
    CZlBase* base = thisDbBase();
    const double s = rdPaperScale(base);
    RdAttr attr;
    if (!rdLookupAttr(base, rdHeaderOf(r), kName, attr)) return 0;

    const tagDVT2D a1{r.arr1.x, r.arr1.y}, a2{r.arr2.x, r.arr2.y};
    const tagDVT2D e1s{r.ext1.ho1_x, r.ext1.ho1_y}, e1e{r.ext1.ho2_x, r.ext1.ho2_y};
    const tagDVT2D e2s{r.ext2.ho1_x, r.ext2.ho1_y}, e2e{r.ext2.ho2_x, r.ext2.ho2_y};
    const bool drawn1 = r.ext1.flg && rdDist(e1s, e1e) > 1e-5;
    const bool drawn2 = r.ext2.flg && rdDist(e2s, e2e) > 1e-5;

    // Slant of the extension lines against the normal of the dimension line.
    double g = 0.0;
    const tagDVT2D along = rdSub(a2, a1);
    if (drawn1 || drawn2) {
        const tagDVT2D& tip = drawn1 ? a1 : a2;
        const tagDVT2D& st = drawn1 ? e1s : e2s;
        const tagDVT2D& en = drawn1 ? e1e : e2e;
        const tagDVT2D far = rdSame(st, tip) ? en : st;
        if (!rdSame(far, tip, 0.0) && std::hypot(along.x, along.y) > 0.0) {
            // Positive when the extension lines turn clockwise from the normal.
            g = rdLineAngle(tip, far, along) - kRdPi / 2.0;
            if (g <= -kRdPi / 2.0) g += kRdPi;
        }
    }
    const int kind = std::fabs(g) > 1e-6 ? 6 : 0;

    // Terminals.
    int k1 = 0, k2 = 0;
    if (r.arr1.r > 1e-5 && r.arr1.code2 != 0 && !rdArrowKind(r.arr1.code1, kName, k1)) return 0;
    if (r.arr2.r > 1e-5 && r.arr2.code2 != 0 && !rdArrowKind(r.arr2.code1, kName, k2)) return 0;
    const int decide = k1 ? k1 : k2 ? k2 : 1;
    double termLen = rdTermLen(std::max(r.arr1.r, r.arr2.r), decide, s);
    bool inside = false;
    if (r.arr1.code2 == 1) inside = true;
    else if (r.arr1.code2 == 0 && r.arr2.code2 == 1) inside = true;
    if (r.arr1.code2 == 0 && r.arr2.code2 == 0) {
        inside = true;
        termLen = 4.0;
    }

    CZlDimExAttr ex;
    auto dim = rdNewDim<CZlDiml>(*this, 12, kind, attr, kName, ex);
    if (!dim) return 0;
    if (!rdDimText(base, r.text, kName, 4, *dim)) return 0;
    const QString text = dim->m_strAttr.m_str;
    ex.m_byKind = BYTE(kind);
    ex.m_dSlantAngle = g;
    ex.m_dSpacing = 0.0;
    ex.m_byTermStart = BYTE(k1);
    ex.m_byTermEnd = BYTE(k2);
    ex.m_dTermLength = termLen;
    ex.m_byTermInside = inside ? 1 : 0;
    ex.m_byExtLineStart = drawn1 ? 1 : 0;
    ex.m_byExtLineEnd = drawn2 ? 1 : 0;
    dim->ckPutCZlDimExAttr(&ex);
    dim->m_dimAttr.ckSetDimA_textFlag(1);
    dim->m_strAttr.m_str = text;

    tagDVT2D* p = dim->m_diml.pts;
    p[0] = {r.ext1.ho0_x, r.ext1.ho0_y};
    p[1] = {r.ext2.ho0_x, r.ext2.ho0_y};
    p[2] = p[4] = a1;
    p[3] = p[5] = a2;
    p[6] = e1s;
    p[7] = e2s;
    p[8] = e1e;
    p[9] = e2e;
    p[10] = p[12] = rdMid(a1, a2);
    // Overruns are kept in paper millimetres.
    dim->m_diml.shaftLength = rdDist(a1, {r.sun_x1, r.sun_y1}) / s;
    dim->m_diml.shaftLength2 = rdDist(a2, {r.sun_x2, r.sun_y2}) / s;
    dim->_ckRePutCZlDimAttr(1, 0, 0);
    dim->ckChxEntPnt(this, nullptr, 1, nullptr);
    if (r.text.flg) rdMoveText(*this, *dim, {r.text.text_x, r.text.text_y}, rdMid(a1, a2), s);
    rdAdd(*this, RdEntPtr(dim.release()));
    return 1;
}

int CZlEntGrp::_ckConvAngularDim(void* record) {
    static const char* const kName = "ANGULAR_DIMENSION";
    const auto& r = *static_cast<const sxf::AngularDimRec*>(record);
    if (!rdFinite({r.center_x, r.center_y, r.radius, r.angle0, r.angle1}) || !rdExtFinite(r.ext1) ||
        !rdExtFinite(r.ext2) || !rdArrowFinite(r.arr1) || !rdArrowFinite(r.arr2) || !rdTextFinite(r.text))
        return rdFail(kName);
    CZlBase* base = thisDbBase();
    const double s = rdPaperScale(base);
    RdAttr attr;
    if (!rdLookupAttr(base, rdHeaderOf(r), kName, attr)) return 0;

    const tagDVT2D c{r.center_x, r.center_y};
    const double t0 = sxffeat::tameAngle(r.angle0 * kRdDeg), t1 = sxffeat::tameAngle(r.angle1 * kRdDeg);
    const tagDVT2D s0{c.x + r.radius * std::cos(t0), c.y + r.radius * std::sin(t0)};
    const tagDVT2D s1{c.x + r.radius * std::cos(t1), c.y + r.radius * std::sin(t1)};

    int k1 = 0, k2 = 0;
    if (r.arr1.code2 != 0 && !rdArrowKind(r.arr1.code1, kName, k1)) return 0;
    if (r.arr2.code2 != 0 && !rdArrowKind(r.arr2.code1, kName, k2)) return 0;
    const double termLen = rdTermLen(std::max(r.arr1.r, r.arr2.r), k1, s);

    CZlDimExAttr ex;
    auto dim = rdNewDim<CZlDima>(*this, 13, 8, attr, kName, ex);
    if (!dim) return 0;
    if (!rdDimText(base, r.text, kName, 4, *dim)) return 0;
    const QString text = dim->m_strAttr.m_str;
    ex.m_byKind = 8;
    ex.m_byTermStart = BYTE(k1);
    ex.m_byTermEnd = BYTE(k2);
    ex.m_dTermLength = termLen;
    ex.m_byTermInside = r.arr1.code2 == 1 ? 1 : 0;
    ex.m_byExtLineStart = r.ext1.flg ? 1 : 0;
    ex.m_byExtLineEnd = r.ext2.flg ? 1 : 0;
    if (r.text.flg) ex.m_byFixedText = 1;
    dim->ckPutCZlDimExAttr(&ex);
    dim->m_dimAttr.ckSetDimA_textFlag(1);
    dim->m_strAttr.m_str = text;

    // The extension beyond an arrow: the arc between the arrow point and the arc's end at the
    // arrow's distance from the centre.
    const auto beyond = [&](const sxf::Arrow& a, double end) {
        const tagDVT2D at{a.x, a.y};
        const tagDVT2D e{c.x + r.radius * std::cos(end), c.y + r.radius * std::sin(end)};
        if (rdSame(at, e)) return 0.0;
        double d = std::fabs(std::remainder(rdAng(rdSub(at, c)) - end, 2.0 * kRdPi)) * rdDist(at, c);
        return d < 1e-6 ? 0.0 : d;
    };
    const tagDVT2D e1s{r.ext1.ho1_x, r.ext1.ho1_y}, e1e{r.ext1.ho2_x, r.ext1.ho2_y};
    const tagDVT2D e2s{r.ext2.ho1_x, r.ext2.ho1_y}, e2e{r.ext2.ho2_x, r.ext2.ho2_y};
    tagDVT2D* p = dim->m_dima.pts;
    p[0] = c;
    p[1] = r.ext1.flg && !rdSame(e1s, c) ? e1s : s0;
    p[2] = r.ext2.flg && !rdSame(e2s, c) ? e2s : s1;
    p[3] = s0;
    p[4] = s1;
    p[5] = e1s;
    p[6] = e2s;
    p[7] = e1e;
    p[8] = e2e;
    const double tm = 0.5 * (t0 + t1);
    const tagDVT2D at{c.x + r.radius * std::cos(tm), c.y + r.radius * std::sin(tm)};
    p[9] = p[10] = at;
    // An extension line that crosses the dimension arc away from the arc's end: the arc ends
    // at the crossing and runs on to its old end as a leader along the arc (leader mode 5 at
    // the start, 4 at the end), whose arc length the leader keeps.
    tagDVT2D cross;
    if (r.ext1.flg && rdArcCrossing(e1s, e1e, c, r.radius, t0, t1, s0, cross) && rdDist(cross, s0) > 0.001) {
        p[3] = cross;
        p[10] = s0;
        dim->m_dima.leaderDir = {-r.radius * std::remainder(rdAng(rdSub(s0, c)) - rdAng(rdSub(cross, c)), 2.0 * kRdPi),
                                 0.0};
        dim->m_dimAttr.m_byLeaderMode = 5;
    }
    if (r.ext2.flg && rdArcCrossing(e2s, e2e, c, r.radius, t0, t1, s1, cross) && rdDist(cross, s1) > 0.001) {
        p[4] = cross;
        if (dim->m_dimAttr.m_byLeaderMode == 0) {
            p[10] = s1;
            dim->m_dima.leaderDir = {
                r.radius * std::remainder(rdAng(rdSub(s1, c)) - rdAng(rdSub(cross, c)), 2.0 * kRdPi), 0.0};
            dim->m_dimAttr.m_byLeaderMode = 4;
        }
    }
    dim->m_dima.shaftLength = beyond(r.arr1, t0);
    dim->m_dima.shaftLength2 = beyond(r.arr2, t1);
    dim->ckChxEntPnt(this, nullptr, 1, nullptr);
    if (r.text.flg) rdMoveText(*this, *dim, {r.text.text_x, r.text.text_y}, at, s);
    rdAdd(*this, RdEntPtr(dim.release()));
    return 1;
}

int CZlEntGrp::_ckConvRadiusDim(void* record) {
    static const char* const kName = "RADIUS_DIMENSION";
    const auto& r = *static_cast<const sxf::RadiusDimRec*>(record);
    if (!rdFinite({r.sun_x1, r.sun_y1, r.sun_x2, r.sun_y2}) || !rdArrowFinite(r.arr) || !rdTextFinite(r.text))
        return rdFail(kName);
    CZlBase* base = thisDbBase();
    const double s = rdPaperScale(base);
    RdAttr attr;
    if (!rdLookupAttr(base, rdHeaderOf(r), kName, attr)) return 0;

    const tagDVT2D c{r.sun_x1, r.sun_y1}, tip{r.arr.x, r.arr.y}, end{r.sun_x2, r.sun_y2};
    const tagDVT2D want{r.text.text_x, r.text.text_y};
    int k = 0;
    if (r.arr.code2 != 0 && !rdArrowKind(r.arr.code1, kName, k)) return 0;
    const int kind = r.arr.code2 == 1 ? 11 : 10;

    CZlDimExAttr ex;
    auto dim = rdNewDim<CZlDimr>(*this, 15, kind, attr, kName, ex);
    if (!dim) return 0;
    if (!rdDimText(base, r.text, kName, 0, *dim)) return 0;
    const QString text = dim->m_strAttr.m_str;
    ex.m_byKind = BYTE(kind);
    ex.m_byTermStart = ex.m_byTermEnd = BYTE(k);
    ex.m_dTermLength = rdTermLen(r.arr.r, k, s);
    // The terminal's side as written (1 inside, 2 outside); without a code the default stays.
    if (r.arr.code2 == 1 || r.arr.code2 == 2) ex.m_byTermInside = r.arr.code2 == 1 ? 1 : 0;
    dim->ckPutCZlDimExAttr(&ex);
    dim->m_dimAttr.ckSetDimA_textFlag(1);
    dim->m_dimAttr.ckSetDimA_sw1(0);
    dim->m_strAttr.m_str = text;

    const double dir = rdAng(rdSub(tip, c));
    const bool onRay = rdDist(want, c) > 0.0 && std::fabs(std::remainder(rdAng(rdSub(want, c)) - dir, 2.0 * kRdPi)) <= 1e-6;
    const tagDVT2D at = onRay ? want : rdMid(c, tip);
    tagDVT2D* p = dim->m_dimr.pts;
    p[0] = c;
    p[1] = tip;
    p[2] = at;
    p[3] = at;
    // An end short of the arrow point (a line to a text inside the arc) runs past nothing.
    const double beyond = rdRunPast(c, tip, end);
    dim->m_dimr.shaftLength = beyond < 1e-6 ? 0.0 : beyond / s;
    dim->m_dimr.auxPt = tip; // no auxiliary arc
    dim->ckChxEntPnt(this, nullptr, 1, nullptr);
    if (r.text.flg) {
        _CZlFont& f = dim->m_strAttr.m_font;
        const std::u16string u = text.toStdU16String();
        const tagDVT2D moved = ckCalChxTextRefVt(c, dir, u.c_str(), &f, f.m_byPlace, 4);
        const tagDVT2D shift = rdSub(moved, c);
        rdMoveText(*this, *dim, {want.x + shift.x, want.y + shift.y}, at, s);
    }
    rdAdd(*this, RdEntPtr(dim.release()));
    return 1;
}

int CZlEntGrp::_ckConvDiameterDim(void* record) {
    static const char* const kName = "DIAMETER_DIMENSION";
    const auto& r = *static_cast<const sxf::DiameterDimRec*>(record);
    if (!rdFinite({r.sun_x1, r.sun_y1, r.sun_x2, r.sun_y2}) || !rdArrowFinite(r.arr1) || !rdArrowFinite(r.arr2) ||
        !rdTextFinite(r.text))
        return rdFail(kName);
    CZlBase* base = thisDbBase();
    const double s = rdPaperScale(base);
    RdAttr attr;
    if (!rdLookupAttr(base, rdHeaderOf(r), kName, attr)) return 0;

    const tagDVT2D a1{r.arr1.x, r.arr1.y}, a2{r.arr2.x, r.arr2.y};
    const tagDVT2D ls{r.sun_x1, r.sun_y1}, le{r.sun_x2, r.sun_y2};
    const tagDVT2D want{r.text.text_x, r.text.text_y};
    const tagDVT2D c = rdMid(a1, a2);
    // The text belongs to the end of the line whose ray from the centre it lies on; only when it
    // lies on neither (or both) the nearer end decides. (A circle far smaller than its overrun
    // has its text nearer the far end.)
    auto onRayOf = [&](const tagDVT2D& end) {
        return rdDist(want, c) > 0.0 && rdDist(end, c) > 0.0 &&
               std::fabs(std::remainder(rdAng(rdSub(want, c)) - rdAng(rdSub(end, c)), 2.0 * kRdPi)) <= 1e-6;
    };
    const bool onStart = onRayOf(ls), onEnd = onRayOf(le);
    const bool nearStart = onStart != onEnd ? onStart : rdDist(want, ls) < rdDist(want, le);
    const tagDVT2D first = nearStart ? a2 : a1;
    const double dir = rdAng(rdSub(nearStart ? ls : le, c));
    tagDVT2D at;
    if (rdDist(want, c) > 0.0 && std::fabs(std::remainder(rdAng(rdSub(want, c)) - dir, 2.0 * kRdPi)) <= 1e-6) {
        at = want;
    } else if (rdDist(ls, le) > 0.0) {
        const tagDVT2D d = rdSub(le, ls);
        const double t = ((want.x - ls.x) * d.x + (want.y - ls.y) * d.y) / (d.x * d.x + d.y * d.y);
        at = {ls.x + t * d.x, ls.y + t * d.y};
    } else {
        at = rdMid(c, first);
    }

    int k1 = 0, k2 = 0;
    if (r.arr1.code2 != 0 && !rdArrowKind(r.arr1.code1, kName, k1)) return 0;
    if (r.arr2.code2 != 0 && !rdArrowKind(r.arr2.code1, kName, k2)) return 0;
    const bool inside = r.arr1.code2 == 1 || (r.arr1.code2 == 0 && r.arr2.code2 == 1);

    CZlDimExAttr ex;
    auto dim = rdNewDim<CZlDimd>(*this, 17, 13, attr, kName, ex);
    if (!dim) return 0;
    if (!rdDimText(base, r.text, kName, 0, *dim)) return 0;
    const QString text = dim->m_strAttr.m_str;
    ex.m_byKind = 13;
    ex.m_byTermStart = BYTE(k1);
    ex.m_byTermEnd = BYTE(k2);
    ex.m_dTermLength = rdTermLen(std::max(r.arr1.r, r.arr2.r), k1, s);
    ex.m_byTermInside = inside ? 1 : 0;
    dim->ckPutCZlDimExAttr(&ex);
    dim->m_dimAttr.ckSetDimA_textFlag(1);
    dim->m_dimAttr.ckSetDimA_sw1(0);
    dim->m_strAttr.m_str = text;

    tagDVT2D* p = dim->m_dimd.pts;
    p[0] = c;
    p[1] = first;
    p[2] = at;
    p[3] = at;
    // The overrun of the end nearer the centre; when that end was taken toward the text (off
    // the line through the arrows, or short of its arrow), the other end's.
    const bool endFar = rdDist(le, c) > rdDist(ls, c);
    double beyond = endFar ? rdRunPast(c, a1, ls) : rdRunPast(c, a2, le);
    if (beyond < 0.0) beyond = std::max(0.0, endFar ? rdRunPast(c, a2, le) : rdRunPast(c, a1, ls));
    dim->m_dimd.shaftLength = beyond < 1e-6 ? 0.0 : beyond / s;
    // The file has no auxiliary arcs: both reach their marks and are switched off.
    dim->m_dimd.auxPt[0] = first;
    dim->m_dimd.auxPt[1] = {2.0 * c.x - first.x, 2.0 * c.y - first.y};
    dim->m_dimAttr.ckSetDimA_sw2(0);
    dim->ckChxEntPnt(this, nullptr, 1, nullptr);
    if (r.text.flg) rdMoveText(*this, *dim, want, at, s);
    rdAdd(*this, RdEntPtr(dim.release()));
    return 1;
}

int CZlEntGrp::_ckConvLabelText(void* record) {
    static const char* const kName = "LABEL";
    const auto& r = *static_cast<const sxf::LabelRec*>(record);
    std::vector<tagDVT2D> v;
    if (!r.text.flg || !rdVertices(r.vertex_number, r.vertex_x, r.vertex_y, v) || (v.size() != 2 && v.size() != 3))
        return 0;
    if (v.size() == 2) v.push_back({v[1].x + (v[1].x > v[0].x ? 1.0 : -1.0), v[1].y});
    if (rdSame(v[1], v[2])) return 0;
    CZlBase* base = thisDbBase();
    RdPointer ptr;
    if (!rdPointerOf(base, r, kName, ptr)) return -1;
    RdEntPtr e = rdNewEnt(*this, 22, ptr.attr, kName);
    auto* lt = dynamic_cast<CZlLtext*>(e.get());
    if (!lt) return -1;
    const bool leftOf = std::fabs(v[1].x - v[2].x) <= 1e-6 ? v[1].y <= v[2].y : v[1].x < v[2].x;
    if (!rdTextFont(base, r.text, kName, RdWidth::AsHeight, leftOf ? 1 : 7, lt->m_font, lt->m_str)) return -1;
    lt->m_vtTip = v[0];
    lt->m_vtKnee = v[1];
    lt->m_vtEnd = v[2];
    lt->m_byTermKind = BYTE(ptr.kind);
    lt->m_dTermSize = ptr.termLen;
    rdAdd(*this, std::move(e));
    return 1;
}

int CZlEntGrp::_ckConvLabel(void* record) {
    static const char* const kName = "LABEL";
    const auto& r = *static_cast<const sxf::LabelRec*>(record);
    std::vector<tagDVT2D> v;
    if (!rdVertices(r.vertex_number, r.vertex_x, r.vertex_y, v) || !rdFinite({r.arr_r}) || !rdTextFinite(r.text))
        return rdFail(kName);
    if (const int made = _ckConvLabelText(record); made != 0) return made > 0 ? 1 : 0;
    RdPointer ptr;
    if (!rdPointerOf(thisDbBase(), r, kName, ptr) || !rdFontKnown(thisDbBase(), r.text, kName)) return 0;
    if (!rdLeaderLines(*this, ptr.attr, v, ptr.kind, ptr.termLen, kName)) return 0;
    // A label of one vertex or none keeps its text.
    if (r.text.flg && !rdPlainText(*this, ptr.attr, r.text, RdWidth::PerByte, kName)) return 0;
    return 1;
}

int CZlEntGrp::_ckConvBaloonParts(void* record) {
    static const char* const kName = "BALLOON";
    const auto& r = *static_cast<const sxf::BalloonRec*>(record);
    std::vector<tagDVT2D> v;
    if (!rdVertices(r.vertex_number, r.vertex_x, r.vertex_y, v)) return rdFail(kName);
    RdPointer ptr;
    if (!rdPointerOf(thisDbBase(), r, kName, ptr) || !rdFontKnown(thisDbBase(), r.text, kName)) return 0;
    // The circle touches the last vertex beyond the second-last one; a balloon of fewer than
    // two vertices has its circle about the text point.
    RdEntPtr ce = rdNewEnt(*this, 3, ptr.attr, kName);
    auto* circ = dynamic_cast<CZlCirc*>(ce.get());
    if (!circ) return 0;
    circ->r = r.radius;
    circ->vc = v.size() >= 2 ? rdCentreBeyond(v[v.size() - 2], v.back(), r.radius)
                             : tagDVT2D{r.text.text_x, r.text.text_y};
    rdAdd(*this, std::move(ce));
    if (!rdLeaderLines(*this, ptr.attr, v, ptr.kind, ptr.termLen, kName)) return 0;
    if (r.text.flg && !rdPlainText(*this, ptr.attr, r.text, RdWidth::AsHeight, kName)) return 0;
    return 1;
}

int CZlEntGrp::_ckConvBaloon(void* record) {
    static const char* const kName = "BALLOON";
    const auto& r = *static_cast<const sxf::BalloonRec*>(record);
    std::vector<tagDVT2D> v;
    if (!rdVertices(r.vertex_number, r.vertex_x, r.vertex_y, v) || !rdFinite({r.radius, r.arr_r}) ||
        !rdTextFinite(r.text) || r.radius < 0.0)
        return rdFail(kName);
    if (v.size() != 2) return _ckConvBaloonParts(record);
    CZlBase* base = thisDbBase();
    RdPointer ptr;
    if (!rdPointerOf(base, r, kName, ptr)) return 0;
    RdEntPtr e = rdNewEnt(*this, 23, ptr.attr, kName);
    auto* b = dynamic_cast<CZlBaln*>(e.get());
    if (!b) return 0;
    if (!rdTextFont(base, r.text, kName, RdWidth::PerByte, 0, b->m_font, b->m_str)) return 0;
    b->m_vtTip = v[0];
    b->m_vtCentre = rdCentreBeyond(v[0], v[1], r.radius);
    b->m_dSize = b->m_dSize2 = 2.0 * r.radius;
    b->m_byTermKind = BYTE(ptr.kind);
    b->m_dTermSize = ptr.termLen;
    rdAdd(*this, std::move(e));
    return 1;
}
