/*
 * Handles a mark made of a string inside a closed outline, with a leader running to it from a tip
 * point. One builder turns the outline's kind, sizes and direction into line, arc and circle
 * pieces, and drawing, clipping and crossing tests start from those pieces. Sizes are stored as
 * paper sizes, so the plot scale is applied whenever geometry is made. The region and text box are
 * cached: the transforms mark them stale or recompute them, and drawing and picking then read the
 * cached values. Separate helpers split a two-row string and place its halves above and below a
 * point.
 */
#include "db/text/baln.h"

#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/core/line.h"
#include "db/core/prim_frame.h"
#include "db/core/sub_ent.h"
#include "db/draw/draw_attr.h"
#include "db/draw/kdc.h"
#include "db/geom/curve_cross.h"
#include "db/geom/line_cross.h"
#include "db/geom/mvar.h"
#include "db/geom/point_transform.h"
#include "db/geom/sub_grp.h"
#include "db/geom/vt2d.h"
#include "db/select/pick_state.h"
#include "db/text/atext.h"
#include "db/text/dim.h"
#include "db/text/ptr_attr.h"
#include "db/text/text_measure.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kSin60 = 0.8660254037844386;
constexpr double kCos60 = 0.5;
constexpr double kTan60 = 1.7320508075688772;

// The pointer refers to the string's own null-terminated buffer, so it is good only while s lives
// unchanged. Callers pass size() + 1 as the length to count the terminator.
const char16_t* chBaln(const QString& s) {
    return reinterpret_cast<const char16_t*>(s.utf16());
}

// Compares x and y separately, so points up to 1e-6 apart in both directions count as equal.
bool samePointBaln(const tagDVT2D& a, const tagDVT2D& b) {
    return std::fabs(a.x - b.x) < 1e-6 && std::fabs(a.y - b.y) < 1e-6;
}

double distBaln(const tagDVT2D& a, const tagDVT2D& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Slots of an upright outline being filled.
struct Filler {
    // With a null sub the pieces are only counted: n advances exactly as in a real build, which
    // keeps the count and the filled slots in step.
    CZlSubGrp* sub;
    tagDVT2D m;
    int n = 0;
    void line(double x1, double y1, double x2, double y2) {
        if (sub) sub->ckStackLine(USHORT(n), {m.x + x1, m.y + y1}, {m.x + x2, m.y + y2}, 0);
        ++n;
    }
    // Counter-clockwise from start to end about (cx, cy).
    void arc(double cx, double cy, double r, double sx, double sy, double ex, double ey) {
        if (sub)
            sub->ckStackArc(USHORT(n), {m.x + cx, m.y + cy}, {m.x + sx, m.y + sy}, {m.x + ex, m.y + ey}, r, 0);
        ++n;
    }
    void circle(double r) {
        if (sub) sub->ckStackCircle(USHORT(n), m, r, 0);
        ++n;
    }
};

} // namespace

// ---------------------------------------------------------------- outline

int CZlMarkShape::isCompatible() const {
    // Only kind 0 with equal sizes is a plain circle. The unscaled sizes are compared, so the
    // answer does not change with the plot scale.
    return kind == 0 && std::fabs(size - size2) <= 1e-6 ? 1 : 0;
}

// Kinds 0 to 5 are slots with two ends and straight edges, except for the kind 0 case that has
// collapsed into a circle.
int CZlMarkShape::isSlotType() const {
    if (kind > 5 || kind < 0) return 0;
    return isCompatible() ? 0 : 1;
}

// A dry run of build. Scale 1.0 serves for every scale because the choice of pieces depends on the
// kind and the unscaled sizes alone.
int CZlMarkShape::count(bool divider) const {
    return build(nullptr, 1.0, divider);
}

// Fills slots 0 to n - 1 of sub, which must already have room for count() pieces with the same
// divider setting, and returns n. Everything is laid out upright about the centre and turned at
// the end. The half height is a and the half width b: size 10 and size2 30 at scale 1 give a = 5
// and b = 15, so a round-ended slot has arcs of radius 5 centred at x = -10 and x = 10, reaching x
// = -15 and x = 15.
int CZlMarkShape::build(CZlSubGrp* sub, double scale, bool divider) const {
    const double a = size * scale / 2, b = size2 * scale / 2;
    const double R = 4.0 * a / 3.0;
    Filler f{sub, centre};
    if (isCompatible()) {
        f.circle(a);
    } else if (kind == 6) {
        f.line(-b, -a, b, -a);
        f.line(b, -a, b, a);
        f.line(b, a, -b, a);
        f.line(-b, a, -b, -a);
    } else if (kind == 7) {
        // R is the distance from the centre to a corner of an equilateral triangle whose height is
        // the full size. With a = 3, R = 4: the apex lies at y = 4, the base at y = -2, and the
        // height is 6.
        f.line(0, R, R * kSin60, -R * kCos60);
        f.line(R * kSin60, -R * kCos60, -R * kSin60, -R * kCos60);
        f.line(-R * kSin60, -R * kCos60, 0, R);
    } else if (kind >= 0 && kind <= 5) {
        const bool pointed = kind >= 3;
        // Kinds 3 to 5 repeat the end layouts of 0 to 2 with pointed instead of round ends. Code 0
        // shapes both ends, 1 only the left and 2 only the right; an end that is not shaped is a
        // straight upright edge.
        const int code = pointed ? kind - 3 : kind;
        const double xl = -(b - a), xr = b - a;
        double left = xl, right = xr;
        // Left end.
        if (code == 0 || code == 1) {
            if (pointed) {
                // The point is blunt: a short upright edge of length a / 4 closes it at x = -b.
                // With a = 8 that edge runs from y = 1 to y = -1.
                f.line(xl, a, -b, a / 8);
                f.line(-b, a / 8, -b, -a / 8);
                f.line(-b, -a / 8, xl, -a);
            } else {
                f.arc(xl, 0, a, xl, a, xl, -a);
            }
        } else {
            f.line(-b, -a, -b, a);
            // A flat end lies at the full half width, so the long edges must reach -b here rather
            // than stop at xl, where a shaped end begins.
            left = -b;
        }
        // Right end.
        if (code == 0 || code == 2) {
            if (pointed) {
                f.line(xr, a, b, a / 8);
                f.line(b, a / 8, b, -a / 8);
                f.line(b, -a / 8, xr, -a);
            } else {
                f.arc(xr, 0, a, xr, -a, xr, a);
            }
        } else {
            f.line(b, -a, b, a);
            right = b;
        }
        // With equal sizes a kind 3 outline has xl = xr = 0, so the two long edges would have no
        // length. They are left out, and the count drops from 8 pieces to 6.
        if (!(kind == 3 && std::fabs(size - size2) < 1e-6)) {
            f.line(left, -a, right, -a);
            f.line(left, a, right, a);
        }
    }
    if (twoRow && divider) {
        if (kind == 7 && !isCompatible()) {
            // Shortens the divider to the triangle's width at the centre's height. The base lies
            // 2a / 3 below the centre and the sides lean in at 60 degrees, so each end moves in by
            // d. With a = 3 the base's half width 3.464 less d = 1.155 leaves 2.309.
            const double d = (2.0 * a / 3.0) / kTan60;
            f.line(R * kSin60 - d, 0, -R * kSin60 + d, 0);
        } else {
            f.line(-b, 0, b, 0);
        }
    }
    if (sub && f.n > 0) {
        // The direction need not be a unit vector, since it is divided by its length to give sine
        // and cosine; (0, 2) gives sine 1 and cosine 0. A zero direction leaves the outline
        // upright.
        const double len = std::hypot(dir.x, dir.y);
        if (len > 0.0) {
            // Turn only the pieces just built.
            CZlSubGrp turned;
            turned.ckInit(f.n);
            for (int i = 0; i < f.n; ++i) {
                turned.ckSet(USHORT(i), sub->ckGetObj(i));
                // Emptying the slot after the transfer keeps each piece in one group only. The
                // loop after the rotation does the same in reverse, so turned holds none of the
                // pieces when it goes out of scope.
                sub->ckSet(USHORT(i), nullptr);
            }
            turned.ckRotate(&centre, dir.y / len, dir.x / len);
            for (int i = 0; i < f.n; ++i) {
                sub->ckSet(USHORT(i), turned.ckGetObj(i));
                turned.ckSet(USHORT(i), nullptr);
            }
        }
    }
    return f.n;
}

// Builds the outline without the divider, which is not part of the closed boundary, and has its
// chains counted for inside tests. On failure it returns 0 with counts empty.
int CZlMarkShape::buildLoop(CZlSubGrp& sub, double scale, std::vector<int32_t>& counts) const {
    const int n = count(false);
    counts.clear();
    if (n == 0 || !sub.ckInit(n)) return 0;
    build(&sub, scale, false);
    sub.snLoopCheck(1);
    if (sub.ckCheckChain(&counts) <= 0) {
        counts.clear();
        return 0;
    }
    return 1;
}

// The return value tells the caller how to read out. A circle with flag 0 gives 2, with the centre
// in out[0] and the radius in both coordinates of out[1]; otherwise the result is the number of
// polygon points. A null out yields just the count, so the caller can size its buffer first.
int CZlMarkShape::clipArea(CKDC* dc, double scale, tagDVT2D* out, int flag) const {
    if (isCompatible() && flag == 0) {
        if (out) {
            const double r = size * scale / 2;
            out[0] = centre;
            out[1] = {r, r};
        }
        return 2;
    }
    const int n = count(false);
    CZlSubGrp sub;
    if (n == 0 || !sub.ckInit(n)) return 0;
    build(&sub, scale, false);
    sub.snLoopCheck(1);
    std::vector<CZlSubEnt*> pieces;
    for (int i = 0; i < sub.ckGetCn(); ++i)
        if (CZlSubEnt* p = sub.ckGetObj(i)) pieces.push_back(p);
    // First pass without a buffer, to learn the number of points; the second call below fills out.
    const int total = CZlSubGrp::_ckGetPolygon(dc, int(pieces.size()), pieces.data(), nullptr);
    if (out && total > 0) {
        CZlSubGrp::_ckGetPolygon(dc, int(pieces.size()), pieces.data(), out);
        if (dc)
            for (int i = 0; i < total; ++i) dc->kDCtoMM(out[i], out[i]);
    }
    return total;
}

// Follows the segment from s to s + d and returns bit 1 when the start is outside the outline and
// bit 2 when the end is. Each outside end fills its own half of out4 with the end and its
// crossing; the other half is not written. For a circle of size 10 about (0, 0) at scale 1, s =
// (-20, 0) and d = (20, 0) return 1 with out4[1] = (-5, 0), while d = (40, 0) returns 3. No
// crossing, or both ends inside, gives 0.
int CZlMarkShape::crossVt(double scale, const tagDVT2D& s, const tagDVT2D& d, tagDVT2D* out4) const {
    CZlSubGrp sub;
    std::vector<int32_t> counts;
    if (!buildLoop(sub, scale, counts)) return 0;
    const tagDVT2D e{s.x + d.x, s.y + d.y};
    const int nc = int(counts.size());
    const bool sIn = sub._ckIsInSide(s, nc, counts.data(), 1.0) != 0;
    const bool eIn = sub._ckIsInSide(e, nc, counts.data(), 1.0) != 0;
    if (sIn && eIn) return 0;
    CZlLine seg(_CZlEntAttr{}, s, e);
    CKVt2Ds xs;
    sub.ckCalCrossVtAr(&seg, xs, 0, 0);
    const int n = xs.ckGetCn();
    if (n == 0) return 0;
    // The crossing nearer to p among the first two (the second when equally far).
    const auto nearer = [&](const tagDVT2D& p) {
        if (n == 1) return xs[0];
        return distBaln(p, xs[0]) < distBaln(p, xs[1]) ? xs[0] : xs[1];
    };
    int res = 0;
    if (!sIn) {
        if (out4) {
            out4[0] = s;
            out4[1] = nearer(s);
        }
        res |= 1;
    }
    if (!eIn) {
        if (out4) {
            out4[2] = e;
            out4[3] = nearer(e);
        }
        res += 2;
    }
    return res;
}

void zlDrawMarkShape(CKDC* dc, const CZlMarkShape& shape, double scale) {
    const int n = shape.count();
    CZlSubGrp sub;
    if (n == 0 || !sub.ckInit(n)) return;
    shape.build(&sub, scale);
    sub.ckDraw(dc);
}

namespace {

// Each non-empty row of a two-row text with its font (placement 4 above, 6 below), its point
// and its box: the first line raised by half the line pitch, the rest lowered by as much.
template <class Row>
void forTwoRowsBaln(CKDC* dc, const _CZlFont& font, const QString& text, const tagDVT2D& pt, Row row) {
    // Only the first U+E084 splits the text, and it belongs to neither row. Without one the whole
    // text is the upper row and the lower row is empty.
    const int brk = int(text.indexOf(QChar(0xE084)));
    const QString rows[2] = {brk < 0 ? text : text.left(brk), brk < 0 ? QString() : text.mid(brk + 1)};
    CZlBase* base = dc->thisDbBase();
    double scale = 1.0;
    if (base) base->ckGetCZlEnv()->ckGetPScale(&scale, nullptr);
    // The pitch is a paper size, so it is scaled before the rows are placed. A pitch of 5 at plot
    // scale 2 puts the rows 5 above and 5 below pt. A surface without a drawing uses scale 1.
    const double p = font.m_dLinePitch * scale;
    const tagDVT2D at[2] = {{pt.x, pt.y + p / 2}, {pt.x, pt.y - p / 2}};
    const BYTE place[2] = {4, 6};
    for (int r = 0; r < 2; ++r) {
        if (rows[r].isEmpty()) continue;
        // A copy, so that the row's placement code does not alter the caller's font.
        _CZlFont f = font;
        f.m_byPlace = place[r];
        const int len = int(rows[r].size()) + 1;
        tyTEXTVOL vol;
        dc->kGetTextVolume(len, chBaln(rows[r]), &f, &vol, 0, 1, 0);
        tagDVT2D box[4];
        _kGetTextBox(box, &at[r], f.m_vtDir.x, f.m_vtDir.y, &vol, f.m_byPlace);
        row(r, rows[r], f, at[r], box);
    }
}

} // namespace

void zlDrawTwoRowText(CZlEnt* ent, CKDC* dc, const _CZlFont& font, const QString& text, const tagDVT2D& pt,
                      bool testAttr) {
    CZlBase* base = dc->thisDbBase();
    forTwoRowsBaln(dc, font, text, pt, [&](int, const QString& s, _CZlFont& f, const tagDVT2D& at, tagDVT2D* box) {
        // The attribute test is made anew for each row. Without testAttr ent is never touched.
        if (!testAttr || ent->ckDrawAttrA(dc, base, 2))
            dc->kDrawText(&at, box, int(s.size()) + 1, chBaln(s), &f, 0, 1, 0, 1, nullptr);
    });
}

// Bit 0 of the result stands for the upper row and bit 1 for the lower, so 3 means both boxes are
// filled. The box of an empty row is left as the caller passed it.
int zlGetTwoRowTextBoxes(CKDC* dc, const _CZlFont& font, const QString& text, const tagDVT2D& pt,
                         tagDVT2D boxes[2][4]) {
    int got = 0;
    forTwoRowsBaln(dc, font, text, pt, [&](int r, const QString&, _CZlFont&, const tagDVT2D&, tagDVT2D* box) {
        for (int k = 0; k < 4; ++k) boxes[r][k] = box[k];
        got |= 1 << r;
    });
    return got;
}

// ---------------------------------------------------------------- construction

CZlBaln::CZlBaln() = default;
CZlBaln::CZlBaln(const CZlBaln&) = default;
CZlBaln& CZlBaln::operator=(const CZlBaln&) = default;
CZlBaln::~CZlBaln() = default;

int CZlBaln::ckType() { return 23; }

CKObjZil* CZlBaln::ckDup(CZlEntGrp*) { return zlDupPrimEnt(*this); }

// Scales the paper sizes only; the tip and centre stay where they are.
void CZlBaln::cvAnnScale(CZlEntGrp*, double scale) {
    m_font.ckAntScale_CZlFont(scale);
    m_dTermSize *= scale;
    m_dSize *= scale;
    m_dSize2 *= scale;
    coInvalidate();
}

// Collects the outline parameters afresh on each call, so edits to the fields show at once. The
// direction is the font's, which makes the outline turn with the text. Two-row layout depends on
// the virtual type code 56, which a derived class must return because this one returns 23.
CZlMarkShape CZlBaln::shape() const {
    CZlMarkShape s;
    s.centre = m_vtCentre;
    s.dir = m_font.m_vtDir;
    s.size = m_dSize;
    s.size2 = m_dSize2;
    s.kind = m_byKind;
    s.twoRow = const_cast<CZlBaln*>(this)->ckType() == 56;
    return s;
}

// ---------------------------------------------------------------- geometry

int CZlBaln::ckGetReg2D(CKDReg2D* reg) {
    if (reg) *reg = m_reg;
    return 1;
}

// Starts from a square of side m_dSize about the centre and stretches it to the tip and the
// terminator. With size 10 and plot scale 2 the square reaches 10 to each side.
void CZlBaln::_ckCalReg2D_Line(CKDReg2D* reg, CZlBase* base) {
    const double s = plotScale(base);
    const double a = m_dSize * s / 2;
    *reg = CKDReg2D(m_vtCentre.x - a, m_vtCentre.y - a, m_vtCentre.x + a, m_vtCentre.y + a);
    reg->kExpand(m_vtTip);
    if (m_byTermKind != 0) CZlDim::ckExpandReg2D_TermMark(reg, m_byTermKind, m_vtTip, m_vtCentre, m_dTermSize * s);
}

// Refreshes both cached results, m_reg and m_vtBox, and then marks the entity valid. The text box
// must be set before the outline step, which takes it as input. A null reg is accepted when only
// the caches are wanted.
void CZlBaln::ckCalReg2D(CKDReg2D* reg, CZlEntGrp* grp) {
    CZlBase* base = layoutBase(grp);
    const double s = plotScale(base);
    _ckCalReg2D_Line(&m_reg, base);
    CKDReg2D text;
    if (base && base->ckCalReg2D_AText(&m_vtCentre, int(m_str.size()) + 1, chBaln(m_str), &m_font, &text, m_vtBox, 0,
                                       1)) {
        text.kExpand(s);
        m_reg.kExpand(text);
    } else {
        // With no measured text the box shrinks to the centre, so no corners from an earlier
        // string remain.
        std::fill(m_vtBox, m_vtBox + 4, m_vtCentre);
    }
    // The extent of the outline as built (turned by the reading direction).
    joinOutlineAndMargin(m_reg, shape(), s, m_vtBox, base);
    if (reg) *reg = m_reg;
    _coValidate();
}

void CZlBaln::ckMove(double dx, double dy) {
    m_vtTip.x += dx;
    m_vtTip.y += dy;
    m_vtCentre.x += dx;
    m_vtCentre.y += dy;
    coInvalidate();
}

// Moves the two points and leaves the font, outline and terminator sizes unchanged. The base is
// copied first so that it stays fixed even if it points at one of the points being changed.
void CZlBaln::ckScale(const tagDVT2D* base, double f, CZlEntGrp*) {
    const tagDVT2D b = *base;
    _kScaleVt2D(&m_vtTip, &b, f);
    _kScaleVt2D(&m_vtCentre, &b, f);
    coInvalidate();
}

// The font direction is left alone, so the text and the outline that follows it keep their angle
// while the mark moves round the base. ckPrintRotate turns the font as well.
void CZlBaln::ckRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp*) {
    const tagDVT2D b = *base;
    _kRotateVt2Ds(1, &m_vtTip, &b, sin, cos);
    _kRotateVt2Ds(1, &m_vtCentre, &b, sin, cos);
    coInvalidate();
}

// Mirrors about the line y = a: with a = 10, y = 4 becomes 16. The font direction is untouched, so
// the text keeps its reading direction.
void CZlBaln::_ckMirror(double a) {
    m_vtTip.y = 2.0 * a - m_vtTip.y;
    m_vtCentre.y = 2.0 * a - m_vtCentre.y;
    coInvalidate();
}

// Turns the font direction along with the points and recomputes the region at once instead of
// leaving it invalid.
void CZlBaln::ckPrintRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp) {
    const tagDVT2D b = *base;
    _kRotateVt2Ds(1, &m_vtTip, &b, sin, cos);
    _kRotateVt2Ds(1, &m_vtCentre, &b, sin, cos);
    m_font.ckRotateFont(sin, cos);
    ckCalReg2D(nullptr, grp);
}

// The caller reads two points starting at m_vtTip, so m_vtCentre must directly follow it in the
// class. The order matches ckChxKnotVt: index 0 is the tip, 1 the centre.
tagDVT2D* CZlBaln::ckGetMovKnots(int* count) {
    if (count) *count = 2;
    return &m_vtTip;
}

int CZlBaln::ckGetFeatureVts(tagDVT2D* out) {
    if (out) {
        out[0] = m_vtTip;
        out[1] = m_vtCentre;
    }
    return 2;
}

int CZlBaln::ckGetDrawExVts(tagDVT2D* out, int* count, BYTE) {
    ckGetFeatureVts(out);
    if (count) *count = 2;
    return 1;
}

// Depends on the same adjacent placement of tip and centre as ckGetMovKnots. The kinds argument is
// not written.
tagDVT2D* CZlBaln::ckGetPaFeatureVts(int* n, BYTE**, int* flag) {
    if (n) *n = 2;
    if (flag) *flag = 0;
    return &m_vtTip;
}

// Returns 1 only after a real change, with the region already recomputed. A null point, an index
// other than 0 or 1, or a move within 1e-6 changes nothing and returns 0.
int CZlBaln::ckChxKnotVt(int i, tagDVT2D* pt, CZlEntGrp* grp) {
    if (!pt || i < 0 || i > 1) return 0;
    tagDVT2D& p = i == 0 ? m_vtTip : m_vtCentre;
    if (samePointBaln(*pt, p)) return 0;
    p = *pt;
    ckCalReg2D(nullptr, grp);
    return 1;
}

// ---------------------------------------------------------------- outline

int CZlBaln::ckIsCompatible() { return shape().isCompatible(); }
int CZlBaln::ckIsSlotType() { return shape().isSlotType(); }
int CZlBaln::ckIsShapeClip() { return m_byClip ? 1 : 0; }

// A null sub is allowed and just returns the number of pieces.
int CZlBaln::_ckGetMarkDrawSub(CZlSubGrp* sub, double scale) {
    return shape().build(sub, scale);
}

int CZlBaln::ckGetShapeClipArea(CKDC* dc, tagDVT2D* out, int flag) {
    return shape().clipArea(dc, plotScale(surfaceBase(dc)), out, flag);
}

int CZlBaln::ckGetShapeCrossVt(double scale, tagDVT2D* start, tagDVT2D* disp, tagDVT2D* out4) {
    if (!start || !disp) return 0;
    return shape().crossVt(scale, *start, *disp, out4);
}

// ---------------------------------------------------------------- drawing

int CZlBaln::ckDraw(CKDC* dc) {
    if (!dc) return 1;
    if (ckIsDrawFig(dc)) ckDrawFig(dc);
    if (ckIsDrawStr(dc)) ckDrawStr(dc);
    return 1;
}

int CZlBaln::ckDrawFig(CKDC* dc) {
    // The visibility test is repeated here because ckPrintFig calls this method without going
    // through ckDraw.
    if (!dc || !ckIsDrawFig(dc)) return 1;
    const double s = plotScale(surfaceBase(dc));
    const CZlMarkShape sh = shape();
    zlDrawMarkShape(dc, sh, s);
    // The leader from the tip to the first crossing of the outline.
    m_vtLeadEnd = m_vtCentre;
    const double L = distBaln(m_vtTip, m_vtCentre);
    const int n = sh.count(false);
    CZlSubGrp sub;
    if (n > 0 && L > 1e-6 && sub.ckInit(n)) {
        // Built without the divider, which passes through the centre and could otherwise count as
        // a crossing. For a tip at (0, 0), a centre at (30, 0) and a circle of size 10 at scale 1,
        // the leader ends at (25, 0).
        sh.build(&sub, s, false);
        CZlLine seg(_CZlEntAttr{}, m_vtTip, m_vtCentre);
        CKVt2Ds xs;
        if (sub.ckCalCrossVtAr(&seg, xs, 0, 0) > 0 && distBaln(m_vtTip, xs[0]) < L) {
            m_vtLeadEnd = xs[0];
            dc->ckDrawLine(m_vtTip, m_vtLeadEnd, 0);
            dc->ckExportDrawLine(m_vtTip, m_vtLeadEnd);
            zldraw::ckDrawTermMark(dc, m_byTermKind, m_vtTip, m_vtLeadEnd, m_dTermSize * s);
        }
    }
    return 1;
}

int CZlBaln::ckDrawStr(CKDC* dc) {
    if (!dc || !ckIsDrawStr(dc) || m_str.isEmpty()) return 1;
    // Text clipping is switched off for this string only; the former setting must be put back
    // afterwards or it would affect whatever is drawn next. The box passed to kDrawText is the one
    // ckCalReg2D stored.
    const int old = dc->ckSetTextClip(0);
    if (ckDrawAttrA(dc, dc->thisDbBase(), 2))
        dc->kDrawText(&m_vtCentre, m_vtBox, int(m_str.size()) + 1, chBaln(m_str), &m_font, 0, 1, 0, 1, nullptr);
    dc->ckSetTextClip(old);
    return 1;
}

int CZlBaln::ckPrintFig(CKDC* dc) { return ckDrawFig(dc); }
int CZlBaln::ckPrintStr(CKDC* dc) { return ckDrawStr(dc); }

int CZlBaln::ckVGetClipTextBox(CKDC* dc, tagDVT2D* out) { return clipTextBox(dc, m_vtBox, out); }

// ---------------------------------------------------------------- picking

int CZlBaln::ckSelect(const tagDVT2D* pt, int* part, double* dist) {
    CZlBase* base = _kGetSelectCZlBase();
    if (!pt || !base || !coIsSelPossible()) return 0;
    const double t = _kGetSelectTolr();
    if (!m_reg.kIsInSide(*pt, t)) return 0;
    const double s = plotScale(base);
    double best = _CKMVar::sm_dMAX;
    int bestPart = 0;
    const auto take = [&](CZlSubEnt* piece, int code) {
        int p = 0;
        double d = 0.0;
        // The strict comparison lets the earlier candidate win a tie, so the text comes before the
        // leader, the terminator and the outline, in that order.
        if (piece && piece->ckSelect(pt, &p, &d) && d < best) {
            best = d;
            bestPart = code;
        }
    };
    if (!m_str.isEmpty()) {
        int p = 0;
        double d = 0.0;
        if (_kSelectBox(pt, m_vtBox, &p, &d) && d < best) {
            best = d;
            bestPart = 0;
        }
    }
    const double h = m_dSize * s / 2;
    const double L = distBaln(m_vtTip, m_vtCentre);
    CZlSubGrp lead;
    // No leader is tested when the tip is within half the size of the centre; the check also keeps
    // L above zero for the division. With the tip at (0, 0), the centre at (30, 0) and h = 5, the
    // end is (25, 0).
    if (L > h && lead.ckInit(2)) {
        const tagDVT2D end{m_vtCentre.x + (m_vtTip.x - m_vtCentre.x) * h / L,
                           m_vtCentre.y + (m_vtTip.y - m_vtCentre.y) * h / L};
        lead.ckStackLine(0, m_vtTip, end, 0);
        take(lead.ckGetObj(0), 0x04000000);
        if (m_byTermKind && lead.ckStackTermMark(1, m_byTermKind, m_vtTip, end, m_dTermSize * s, 0))
            take(lead.ckGetObj(1), 2);
    }
    const CZlMarkShape sh = shape();
    const int n = sh.count();
    CZlSubGrp sub;
    if (n > 0 && sub.ckInit(n)) {
        sh.build(&sub, s);
        for (int i = 0; i < n; ++i) take(sub.ckGetObj(i), 1);
    }
    // When nothing was hit, best still holds its huge starting value and fails here.
    if (!(best <= t * t)) return 0;
    if (part) *part = bestPart;
    if (dist) *dist = best;
    return 1;
}

int CZlBaln::ckSelectCross(const tagDVT2D* line) {
    CZlBase* base = _kGetSelectCZlBase();
    if (!line || !base || !coIsSelPossible()) return 0;
    tagDVT2D x[2];
    // A hit on the text box settles the matter, so the leader and outline pieces are built only
    // when it is missed.
    if (!m_str.isEmpty() && _kGetCrossVtP2LnPoly(x, line, 4, m_vtBox, 1, 1) > 0) return 1;
    const double s = plotScale(base);
    const double h = m_dSize * s / 2;
    const double L = distBaln(m_vtTip, m_vtCentre);
    CZlSubGrp sub;
    // Three slots are the most that can be used: leader, terminator and a circle of diameter
    // m_dSize for the outline. The slot number advances past the terminator only if it was
    // stacked, so the used slots stay contiguous.
    if (!sub.ckInit(3)) return 0;
    int n = 0;
    if (L > h) {
        const tagDVT2D end{m_vtCentre.x + (m_vtTip.x - m_vtCentre.x) * h / L,
                           m_vtCentre.y + (m_vtTip.y - m_vtCentre.y) * h / L};
        sub.ckStackLine(USHORT(n++), m_vtTip, end, 0);
        if (m_byTermKind && sub.ckStackTermMark(USHORT(n), m_byTermKind, m_vtTip, end, m_dTermSize * s, 0)) ++n;
    }
    if (h > 0.0) sub.ckStackCircle(USHORT(n++), m_vtCentre, h, 0);
    return sub._ckSelectCross(line, 1) > 0 ? 1 : 0;
}

// ---------------------------------------------------------------- defaults and attributes

void CZlBaln::ckLoadDef(CZlBase* base, int part) {
    if (part == -1 || part == 0) ckLoadDefAttr(base, 0xFFFF);
    if (!(part == -1 || part == 1)) return;
    _CZlPointrerAttr attr;
    // The pointer fields are replaced only when the load reports success; otherwise they keep
    // their present values.
    if (zlLoadPointerDef(base, m_font, 5, attr)) setPointerAttr(attr);
}

// The numbering is shifted between the two types: m_dSize goes to m_dSize2 and m_dSize2 to
// m_dSize3. Sizes 10 and 16 here arrive as m_dSize2 = 10 and m_dSize3 = 16. setPointerAttr must
// undo exactly this mapping.
int CZlBaln::ckGetCZlPointrerAttr(_CZlPointrerAttr* attr) {
    if (!attr) return 0;
    attr->m_dTermSize = m_dTermSize;
    attr->m_byTermKind = m_byTermKind;
    attr->m_dSize2 = m_dSize;
    attr->m_dSize3 = m_dSize2;
    attr->m_byKind2 = m_byKind;
    attr->m_byKind3 = m_byClip;
    return 1;
}

// Copies the fields without invalidating, so the stored region and text box stay as they were
// until ckCalReg2D runs.
void CZlBaln::setPointerAttr(const _CZlPointrerAttr& a) {
    m_dTermSize = a.m_dTermSize;
    m_byTermKind = a.m_byTermKind;
    m_dSize = a.m_dSize2;
    m_dSize2 = a.m_dSize3;
    m_byKind = a.m_byKind2;
    m_byClip = a.m_byKind3;
}
