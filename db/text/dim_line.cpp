// Dimension lines of the linear family: span points, extension lines and text point, text
// angle, terminal side and the value text's reference offset.

#include "db/text/dim.h"

#include "db/core/base.h"
#include "db/geom/mvar.h"
#include "db/text/dim_env.h"
#include "db/text/dim_geo.h"
#include "db/text/diml.h"
#include "db/text/dims.h"

#include <algorithm>
#include <cmath>

using namespace dimgeo;

namespace {

// Kinds with one extension line: ckCalDimLnVts keeps its start in p[5] and its end in p[6], where
// the full kinds use p[6] to p[9].
bool lnHalf(int kind) {
    return kind == 5 || kind == 18;
}
// Kinds whose text belongs to the second line end p[5] instead of the middle of the line.
bool lnRun(int kind) {
    return kind == 3 || kind == 4;
}
// Kinds with two line ends, p[4] and p[5]. The run kinds 3 and 4 are among them, so lnRun has to
// be tested as well where they differ.
bool lnFull(int kind) {
    return (kind >= 0 && kind <= 4) || kind == 6;
}

// The lengths of the pipeline, drawing units: gap, overshoot, span, mark lengths.
struct DimLnLens {
    double g = 0.0, c = 0.0, b = 0.0, t0 = 0.0, t1 = 0.0;
};
// Types other than 12 and 20 get zeros, which ckCalDimLnVts treats as no gap, no overshoot and no
// span. The type test is what makes the casts valid.
DimLnLens lnLens(CZlDim& d, double s) {
    DimLnLens l;
    if (d.ckType() == 12) {
        const _CZlDiml& r = static_cast<CZlDiml&>(d).m_diml;
        l = {r.dimDistance * s, r.overshoot * s, r.span * s, r.termLengthStart, r.termLengthEnd};
    }
    if (d.ckType() == 20) {
        const _CZlDims& r = static_cast<CZlDims&>(d).m_dims;
        l = {r.dimDistance * s, r.overshoot * s, r.span * s, r.termLength, r.termLength};
    }
    return l;
}

} // namespace

// Extent along the line of a terminal mark of length t.
double CZlDim::s_ckTermExtent(int kind, double t) {
    switch (kind) {
    case 1:
        return t * _CKMVar::sm_cos10;
    case 2:
        return t * _CKMVar::sm_sin45;
    case 3:
    case 4:
        return t / 6;
    default:
        return 0.0;
    }
}

// Cohen-Sutherland clipping: an end outside the box is moved to a box edge until both ends are
// inside or both lie beyond the same edge. With a box of -1 to 1, the segment (-4, 0) to (4, 0) is
// cut first to (-1, 0), then to (1, 0). c0 and c1 are written on success only.
bool CZlDim::s_ckClipSegBox(tagDVT2D a, tagDVT2D b, double xmin, double ymin, double xmax, double ymax, tagDVT2D* c0,
                            tagDVT2D* c1) {
    auto code = [&](const tagDVT2D& p) {
        int c = 0;
        if (p.x < xmin) c |= 1;
        else if (p.x > xmax) c |= 2;
        if (p.y < ymin) c |= 4;
        else if (p.y > ymax) c |= 8;
        return c;
    };
    int ca = code(a), cb = code(b);
    for (int guard = 0; guard < 8; ++guard) {
        if (!(ca | cb)) {
            *c0 = a;
            *c1 = b;
            return true;
        }
        if (ca & cb) return false;
        const int co = ca ? ca : cb;
        tagDVT2D p;
        // The two ends share no outside bit here, so they lie on different sides of the edge being
        // cut and the divisor is not zero.
        if (co & 8) p = {a.x + (b.x - a.x) * (ymax - a.y) / (b.y - a.y), ymax};
        else if (co & 4) p = {a.x + (b.x - a.x) * (ymin - a.y) / (b.y - a.y), ymin};
        else if (co & 2) p = {xmax, a.y + (b.y - a.y) * (xmax - a.x) / (b.x - a.x)};
        else p = {xmin, a.y + (b.y - a.y) * (xmin - a.x) / (b.x - a.x)};
        // co equals ca only when a was the outside end; with ca 0, co is the nonzero cb.
        if (co == ca) {
            a = p;
            ca = code(a);
        } else {
            b = p;
            cb = code(b);
        }
    }
    // Rounding can leave a cut point just outside, so the rounds are limited and running out of
    // them counts as a miss.
    return false;
}

// With inside set, e0 and e1 bound the gap cut into the line for a text of size w by h about mm;
// both equal to mm means no gap. Without it they are the line ends pushed outward by o: (0, 0) and
// (10, 0) with o 2 give (-2, 0) and (12, 0).
void CZlDim::s_ckDimLineGap(int m, bool inside, const tagDVT2D& ea, const tagDVT2D& eb, const tagDVT2D& mm,
                            double w, double h, double s, double o, tagDVT2D* e0, tagDVT2D* e1) {
    *e0 = *e1 = mm;
    if (inside) {
        const double L = dist(ea, eb);
        const double B = w + 3 * s;
        const bool horizontal = std::fabs(eb.y - ea.y) < kDimTol;
        if (m == 0 || (m == 3 && horizontal)) return;
        if (m == 1) {
            if (w < kDimTol) return;
            // With mm in the middle, B / L of each half leaves a gap of B in all: w 17 and s 1
            // give B 20, so a line of 100 is broken 10 to either side. A line no longer than B is
            // swallowed whole.
            if (L > B) {
                *e0 = add(mm, mul(sub(ea, mm), B / L));
                *e1 = add(mm, mul(sub(eb, mm), B / L));
            } else {
                *e0 = ea;
                *e1 = eb;
            }
            return;
        }
        if (m == 2 || m == 3) {
            if (w < kDimTol || h < kDimTol) return;
            tagDVT2D c0, c1;
            // The gap is the part of the line covered by the text box. A line that misses the box
            // stays unbroken, and a remainder shorter than 1 at an end is dropped by running the
            // gap to that end.
            if (!s_ckClipSegBox(ea, eb, mm.x - w / 2, mm.y - h / 2, mm.x + w / 2, mm.y + h / 2, &c0, &c1)) return;
            *e0 = dist(c0, ea) >= 1.0 ? dimTowards(c0, ea, 2.0) : ea;
            *e1 = dist(c1, eb) >= 1.0 ? dimTowards(c1, eb, 2.0) : eb;
        }
        return;
    }
    *e0 = add(ea, mul(dimUnit(sub(ea, eb)), o));
    *e1 = add(eb, mul(dimUnit(sub(eb, ea)), o));
}

// This form leaves b, sn and cs as passed, so the span keeps its stored sign.
void CZlDim::ckCalDimlSpan(int, int, tagDVT2D*, const tagDVT2D*, double*, double*, double*, const double*) {}

// Places the dimension line by shifting the base points p[2] and p[3] by the scaled span. It has
// to run before ckCalDimLnVts, which builds the extension lines on p[4] and p[5]. Base points (0,
// 0) and (10, 0), span 5 and scale 2 give (0, 10) and (10, 10) when the sign stays positive.
void CZlDim::ckCalDimlSpanPoint(CZlBase* base, int kind, tagDVT2D* p, const tagDVT2D& r, double span,
                                const double* prev) {
    double b = span * dimenv::plotScale(base);
    if (lnFull(kind)) {
        p[4] = p[2];
        p[5] = p[3];
    } else if (lnHalf(kind)) {
        p[4] = p[3];
    } else {
        return;
    }
    // With no span the line stays on the base points copied above.
    if (std::fabs(b) < kDimTol) return;
    // Mode 0 is a vertical base line shifted in x, 1 a horizontal one shifted in y, 2 an oblique
    // one shifted along (-sn, cs).
    int mode = std::fabs(p[3].x - p[2].x) < kDimTol ? 0 : std::fabs(p[3].y - p[2].y) < kDimTol ? 1 : 2;
    double sn = 0.0, cs = 1.0;
    ckCalDimlSpan(kind, mode, p, &r, &b, &sn, &cs, prev);
    tagDVT2D mv{0.0, 0.0};
    if (mode == 0) mv.x = b;
    else if (mode == 1) mv.y = b;
    else mv = {-b * sn, b * cs};
    p[4] = add(p[4], mv);
    // The half kinds have no second line end; their p[5] is the start of the extension line.
    if (!lnHalf(kind)) p[5] = add(p[5], mv);
}

// Derives the extension lines and text points from the origins p[0] and p[1], the base points p[2]
// and p[3] and the line ends p[4] and p[5], which must be set beforehand. p[9], p[10] and p[12]
// are also read as they came in, so the array must hold the earlier state on re-calculation.
void CZlDim::ckCalDimLnVts(CZlBase* base, tagDVT2D* p) {
    const int kind = _ckLinKind();
    const DimLnLens l = lnLens(*this, dimenv::plotScale(base));
    const double g = l.g, c = l.c;
    // Seeds the normal of the run kinds with the span direction, in case the second extension has
    // no length and the loop leaves p[9] alone.
    if (std::fabs(l.b) > kDimTol && !lnHalf(kind)) p[9] = p[5];
    const int lm = m_dimAttr.m_byLeaderMode;
    // Kept before p[10] is overwritten: a text placed by hand moves by the difference.
    const tagDVT2D old10 = p[10];

    if (lnHalf(kind)) {
        const double d = dist(p[4], p[1]);
        // The extension starts g away from its origin. When the line is nearer than g, the start
        // falls on the line end and just the overshoot remains.
        p[5] = (d < kDimTol || g < kDimTol) ? p[1] : d < g ? p[4] : dimTowards(p[1], p[4], g);
        if (c < kDimTol) {
            p[6] = p[4];
        } else if (d > kDimTol) {
            // Lengthens the extension by c past the line: with d 10 and c 2, a fifth of its vector
            // is added.
            p[6] = add(p[4], mul(sub(p[4], p[1]), c / d));
        } else {
            const tagDVT2D v = sub(p[3], p[2]);
            if (len(v) >= kDimTol) p[6] = add(p[4], mul(dimUnit(upNormal(v)), c));
        }
        // The far end of the half line is p[2] shifted just as p[4] was from p[3].
        p[8] = add(p[2], sub(p[4], p[3]));
        return;
    }

    bool zero[2] = {false, false};
    for (int i = 0; i < 2; ++i) {
        const double d = dist(p[4 + i], p[i]);
        p[6 + i] = (d < kDimTol || g < kDimTol) ? p[i] : d < g ? p[4 + i] : dimTowards(p[i], p[4 + i], g);
        if (c < kDimTol) p[8 + i] = p[4 + i];
        else if (d > kDimTol) p[8 + i] = add(p[4 + i], mul(sub(p[4 + i], p[i]), c / d));
        else zero[i] = true;
    }
    const bool run = lnRun(kind);
    // Brings a vector of length L to the overshoot c: (0, 10) with L 10 and c 2 becomes (0, 2).
    auto scaled = [c](tagDVT2D n, double L) { return L > kDimTol ? mul(n, c / L) : n; };
    // The normal of a run dimension: from the second extension as it was.
    auto runNormal = [&](bool bothZero, tagDVT2D* n, double* L) {
        const tagDVT2D f = foot(p[9], p[2], p[3]);
        *n = sub(p[9], f);
        *L = len(*n);
        if (bothZero) {
            if (*L <= kDimTol) {
                *n = upNormal(sub(p[3], p[2]));
                *L = dist(p[3], p[2]);
            }
        } else if (*L < kDimTol || std::fabs(c) < kDimTol) {
            *n = upNormal(sub(p[5], p[4]));
            *L = dist(p[5], p[4]);
        }
    };
    if (zero[0] != zero[1]) {
        // One extension on the line: its own normal (run kinds) or the other one's copy.
        const int i = zero[0] ? 0 : 1, j = 1 - i;
        if (run) {
            tagDVT2D n;
            double L;
            runNormal(false, &n, &L);
            p[6 + i] = p[4 + i];
            p[8 + i] = add(p[4 + i], scaled(n, L));
        } else {
            // Copying the other overshoot keeps both extension lines parallel.
            p[8 + i] = add(p[4 + i], sub(p[8 + j], p[4 + j]));
        }
    } else if (zero[0] && zero[1]) {
        tagDVT2D n;
        double L;
        if (run) {
            runNormal(true, &n, &L);
        } else {
            n = upNormal(sub(p[3], p[2]));
            L = dist(p[3], p[2]);
        }
        n = scaled(n, L);
        p[8] = add(p[4], n);
        p[9] = add(p[5], n);
    }
    p[10] = run ? p[5] : mid(p[4], p[5]);
    // Below leader mode 2 the text point follows the line. From 2 on it keeps its distance: p[10]
    // going from (5, 10) to (5, 20) takes p[12] from (8, 12) to (8, 22).
    if (lm < 2) p[12] = p[10];
    else p[12] = add(p[12], sub(p[10], old10));
    if (kind == 0 || kind == 1 || kind == 6) p[11] = p[10];
    // Comes last because the run kinds drop a kept text position whatever the leader mode.
    if (run) p[12] = p[10];
}

// Stores the reading direction of the text in the font and returns 1. Coinciding points return 0
// and leave the font and out untouched.
int CZlDim::ckCalDimTextAngle(CZlBase* base, const tagDVT2D& a, const tagDVT2D& b, tagDVT2D* out) {
    const tagDVT2D v = sub(b, a);
    if (std::fabs(v.x) < kDimTol && std::fabs(v.y) < kDimTol) return 0;
    const double ax = std::fabs(v.x);
    // Folds the direction to the right without changing its slope: (-3, 4) becomes (3, -4). A
    // vertical one points up.
    const double e = std::fabs(v.x) >= kDimTol ? (v.x > 0 ? v.y : -v.y) : std::fabs(v.y);
    tagDVT2D r{ax, e};
    const int kind = _ckLinKind();
    if (lnRun(kind)) {
        // Run mode 1 sets the text across the line, again with x not negative: (3, 4) gives (4,
        // -3), and a horizontal line gives text reading upward.
        if (dimenv::modeRun(base) == 1) r = (std::fabs(e) >= kDimTol && e >= 0) ? tagDVT2D{std::fabs(e), -ax}
                                                                              : tagDVT2D{std::fabs(e), ax};
    } else if (kind <= 2 || kind == 5 || kind == 6 || kind == 8 || kind == 9 || kind == 15 || kind == 18) {
        const int m = dimenv::modeStd(base);
        if (m == 2 || m == 3) r = {1.0, 0.0};
    }
    r = dimUnit(r);
    m_strAttr.m_font.m_vtDir = r;
    if (out) *out = r;
    return 1;
}

// Line length needed to hold the terminal marks and the text between the extension lines;
// ckCalDimLnSideDir compares it with the real length.
double CZlDim::_ckCalDimLnSideLen(CZlBase* base, double L, const tagDVT2D& v, double w, double h) {
    const double s = dimenv::plotScale(base);
    double t0 = 0.0;
    if (ckType() == 12) t0 = static_cast<CZlDiml*>(this)->m_diml.termLengthStart * s;
    else if (ckType() == 20) t0 = static_cast<CZlDims*>(this)->m_dims.termLength * s;
    const double m = s_ckTermExtent(m_dimAttr.m_byTermStart, t0) +
                     s_ckTermExtent(lnHalf(_ckLinKind()) ? m_dimAttr.m_byTermStart : m_dimAttr.m_byTermEnd, t0);
    switch (dimenv::modeStd(base)) {
    case 1:
        return m + w + 2 * s;
    case 0:
        return m + w;
    case 3:
        if (std::fabs(v.y) < kDimTol) return m + w;
        [[fallthrough]];
    default:
        // A level text on a sloping line takes up its height and width by their shares of the
        // slope. With s 1, w 20 and h 3, a vertical line needs m + 6 and a horizontal one m + 20.
        // A line of no length counts the marks alone, which avoids dividing by 0.
        return L > 0.0 ? m + 2 * s * h * std::fabs(v.y) / L + w * std::fabs(v.x) / L : m;
    }
}

// Decides whether marks and text fit between the extension lines and records it in flag 0x08,
// leaving the other bits alone. With the automatic switch off the flag is cleared.
int CZlDim::ckCalDimLnSideDir(CZlBase* base, const tagDVT2D* p, double w, double h) {
    int on = 0;
    const int kind = _ckLinKind();
    if (dimenv::autoTermSide(base)) {
        if (kind <= 2 || kind == 6) {
            const tagDVT2D v = sub(p[5], p[4]);
            const double L = len(v);
            on = _ckCalDimLnSideLen(base, L, v, w, h) <= L ? 1 : 0;
        } else if (lnHalf(kind)) {
            const tagDVT2D v = sub(p[3], p[2]);
            const double L = len(v);
            // Half the need is enough for a half line: a need of 30 passes on a length of 20,
            // where a full line would fail.
            on = _ckCalDimLnSideLen(base, L, v, w, h) / 2 <= L ? 1 : 0;
        } else {
            on = 1;
        }
    }
    m_dimAttr.m_byFlags = BYTE(on ? (m_dimAttr.m_byFlags | 0x08) : (m_dimAttr.m_byFlags & ~0x08));
    return on;
}

// Unit direction in which the text is moved off the line. It reads the finished vertices, so
// ckCalDimLnVts must have run.
tagDVT2D CZlDim::_ckCalDimLnTextDirV(CZlBase* base, const tagDVT2D* p, double w) {
    const int kind = _ckLinKind();
    const bool half = lnHalf(kind);
    if (lnRun(kind)) {
        if (dimenv::modeRun(base) == 0) return upNormal(dimUnit(sub(p[5], p[4])));
        // Text across the line follows the extension line; if that has no length, the span, then
        // the overshoot, gives the direction.
        for (const tagDVT2D& v : {sub(p[5], p[1]), sub(p[5], p[3]), sub(p[9], p[5])})
            if (len(v) >= kDimTol) return dimUnit(v);
        const tagDVT2D n = upNormal(sub(p[3], p[2]));
        return len(n) < kDimTol ? tagDVT2D{0.0, 1.0} : dimUnit(n);
    }
    const int m = dimenv::modeStd(base);
    const tagDVT2D d = sub(p[3], p[2]);
    const double L = len(d);
    // The text fits the line, so it leaves along the line's normal, or straight up in the level
    // modes 2 and 3.
    if (L > w) {
        if (m == 2 || m == 3) return {0.0, 1.0};
        const tagDVT2D n = upNormal(d);
        return len(n) < kDimTol ? tagDVT2D{0.0, 1.0} : dimUnit(n);
    }
    tagDVT2D v;
    if (half) {
        // The text is too wide and goes beyond the extension ends, so their direction counts
        // instead of the line's normal.
        v = sub(p[6], p[1]);
    } else if (kind == 6) {
        const tagDVT2D mm = mid(p[8], p[9]);
        v = sub(mm, foot(mm, p[4], p[5]));
    } else {
        v = sub(mid(p[8], p[9]), p[10]);
    }
    if (len(v) >= kDimTol) return dimUnit(v);
    auto normalOr01 = [](const tagDVT2D& dir) {
        const tagDVT2D n = upNormal(dir);
        return len(n) < kDimTol ? tagDVT2D{0.0, 1.0} : dimUnit(n);
    };
    if (half) {
        v = sub(p[8], p[0]);
        return len(v) >= kDimTol ? dimUnit(v) : normalOr01(sub(p[3], p[2]));
    }
    const double e0 = dist(p[8], p[0]), e1 = dist(p[9], p[1]);
    tagDVT2D e[2];
    for (int i = 0; i < 2; ++i)
        e[i] = add(p[8 + i], dimUnit(sub(p[8 + i], p[i])));
    v = sub(mid(e[0], e[1]), p[10]);
    // dimUnit answers (1, 0) for an extension of no length, so two such extensions would wrongly
    // point the text along x; the line's normal replaces them.
    if ((e0 < kDimTol && e1 < kDimTol) || len(v) < kDimTol) return normalOr01(sub(p[5], p[4]));
    return dimUnit(v);
}

// Offset of the text from the line, in drawing units, with the placement code as the result. n
// already carries the plot scale: t 1.5 at scale 2 gives n (0, 2) and the offset (0, 3).
int CZlDim::_ckCalDimLnStdTextRefOffset(CZlBase* base, const tagDVT2D* p, const tagDVT2D& n, double w, double t,
                                        tagDVT2D* out) {
    if (m_dimAttr.m_byLeaderMode != 0) {
        *out = {0.0, 0.0};
        return 4;
    }
    const int m = dimenv::modeStd(base);
    const double L = dist(p[3], p[2]);
    const double dy = p[3].y - p[2].y;
    // The tolerance counts a text exactly as wide as the line as fitting, despite rounding.
    if (w < L || std::fabs(L - w) < 1e-8) {
        if (m == 0 || (m == 3 && std::fabs(dy) < kDimTol)) {
            // The text goes above the line, or to the left of a vertical one, whichever way n
            // points.
            if (std::fabs(n.y) < kDimTol) *out = {-std::fabs(n.x) * t, 0.0};
            else *out = n.y < 0 ? mul(n, -t) : mul(n, t);
            return 4;
        }
        *out = {0.0, 0.0};
        return 5;
    }
    if (m == 2 || (m == 3 && std::fabs(dy) >= kDimTol)) {
        *out = {0.0, 0.0};
        return 5;
    }
    // A text that does not fit is lifted past the overshoot, then by t more.
    const tagDVT2D u = lnHalf(_ckLinKind()) ? sub(p[6], p[4]) : sub(mid(p[8], p[9]), p[10]);
    *out = add(u, mul(n, t));
    if (std::fabs(n.y) >= kDimTol) return n.y > 0 ? 4 : 6;
    return n.x <= 0 ? 4 : 6;
}

// In run mode 0 the text lies along the line just before p[5]; otherwise it stands beyond the
// second extension's end p[9].
int CZlDim::_ckCalDimLnRunTextRefOffset(CZlBase* base, const tagDVT2D* p, const tagDVT2D& n, double a, double t,
                                        double s, tagDVT2D* out) {
    if (dimenv::modeRun(base) == 0) {
        double t1 = 0.0;
        if (ckType() == 12) t1 = static_cast<CZlDiml*>(this)->m_diml.termLengthEnd;
        else if (ckType() == 20) t1 = static_cast<CZlDims*>(this)->m_dims.termLength;
        const int kEnd = m_dimAttr.m_byTermEnd;
        const double l = (kEnd >= 1 && kEnd <= 4) ? s_ckTermExtent(kEnd, t1 * s) : 0.0;
        const double G = dist(p[3], p[2]);
        const double k = l + a / 2;
        // Dividing P4-P5 in the ratio (G - k) : k.
        const tagDVT2D x = G > 0.0 ? add(p[4], mul(sub(p[5], p[4]), (G - k) / G)) : p[5];
        const tagDVT2D u = sub(x, p[5]);
        const int code = ((std::fabs(u.x) >= kDimTol && u.x < 0) || (std::fabs(u.x) < kDimTol && u.y <= 0)) ? 7 : 1;
        *out = add(u, mul(n, t));
        return code;
    }
    *out = add(sub(p[9], p[5]), mul(n, t));
    return ((std::fabs(n.x) >= kDimTol && n.x >= 0) || (std::fabs(n.x) < kDimTol && n.y > 0)) ? 2 : 8;
}

// Computes the text's placement code and offset and stores both in the font. Kinds that are
// neither standard nor run return the code already there and leave the offsets, ox and oy unset.
int CZlDim::ckCalDimLnTextRefOffset(CZlBase* base, const tagDVT2D* p, double w, double* ox, double* oy) {
    const double s = dimenv::plotScale(base);
    const double t = dimenv::textOffset(base);
    const int kind = _ckLinKind();
    // A half line shows half the text width plus one height and pitch as margin: w 20, height 3
    // and pitch 1 at scale 1 give 14.
    if (lnHalf(kind)) w = w / 2 + (m_strAttr.m_font.m_dHeight + m_strAttr.m_font.m_dCharPitch) * s;
    const tagDVT2D n = mul(_ckCalDimLnTextDirV(base, p, w), s);
    tagDVT2D off{0.0, 0.0};
    int code = m_strAttr.m_font.m_byPlace;
    if (kind <= 2 || kind == 5 || kind == 6 || kind == 18) code = _ckCalDimLnStdTextRefOffset(base, p, n, w, t, &off);
    else if (lnRun(kind)) code = _ckCalDimLnRunTextRefOffset(base, p, n, s * m_strAttr.m_font.m_dWidth, t, s, &off);
    else return code;
    m_strAttr.m_font.m_byPlace = BYTE(code);
    // The font keeps paper lengths, so the scale brought in through n and the vertices is divided
    // out.
    m_strAttr.m_font.m_dRefOffX = off.x / s;
    m_strAttr.m_font.m_dRefOffY = off.y / s;
    if (ox) *ox = m_strAttr.m_font.m_dRefOffX;
    if (oy) *oy = m_strAttr.m_font.m_dRefOffY;
    return code;
}

// Sets a free text along d, turned to read rightward or, when vertical, upward. A d pointing left
// or straight down gives code 7 and result 3, otherwise 1 and 2. With a null font just these are
// produced.
int CZlDim::s_ckCalRefOffset_LlinFree(CZlBase* base, const tagDVT2D& d, const tagDVT2D& lp, const tagDVT2D& tp,
                                      _CZlFont* font, BYTE* code) {
    const tagDVT2D u = dimUnit(d);
    const bool back = std::fabs(u.x) >= kDimTol ? u.x < 0 : u.y < 0;
    if (code) *code = back ? 7 : 1;
    tagDVT2D r;
    if (u.x >= kDimTol) r = {std::fabs(u.x), u.y};
    else if (u.x <= -kDimTol) r = {std::fabs(u.x), -u.y};
    else r = {std::fabs(u.x), std::fabs(u.y)};
    const double s = dimenv::plotScale(base), t = dimenv::textOffset(base);
    if (font) {
        font->m_vtDir = r;
        font->m_byPlace = back ? 7 : 1;
        // The way from tp to lp on paper, plus t along the normal of the reading direction: a way
        // of (10, 0) at scale 2 with t 1 and level text gives (5, 1).
        font->m_dRefOffX = (lp.x - tp.x) / s - r.y * t;
        font->m_dRefOffY = (lp.y - tp.y) / s + r.x * t;
    }
    return back ? 3 : 2;
}

// Drops c onto the line a-b and points dir from the foot past the nearer end. Returns 1 when the
// foot lies between a and b. For a (0, 0), b (10, 0) and c (2, 5) the foot is (2, 0), dir (-1, 0),
// the code 5 and the result 1; c (12, 5) gives dir (1, 0), code 4 and 0.
int CZlDim::s_ckCalLlinParlVt(const tagDVT2D& a, const tagDVT2D& b, const tagDVT2D& c, tagDVT2D* f,
                              tagDVT2D* dir, int* code) {
    const tagDVT2D u = dimUnit(sub(b, a));
    const tagDVT2D ft = add(a, mul(u, dot(sub(c, a), u)));
    const tagDVT2D bf = sub(b, ft), fa = sub(ft, a);
    const bool far = dot(bf, bf) > dot(fa, fa);
    if (f) *f = ft;
    if (dir) *dir = far ? mul(u, -1.0) : u;
    if (code) *code = far ? 5 : 4;
    return dot(fa, bf) >= 0 ? 1 : 0;
}

// ---------------------------------------------------------------- the linear dimension's parts

void CZlDiml::s_ckCalDimlBasePoint(tagDVT2D* p, const tagDVT2D& d, const tagDVT2D& b) {
    // p[0] and p[1] are projected onto the line through b along d. Copying the coordinate for
    // upright and level lines makes it exactly equal in p[2] and p[3], which the mode choice in
    // ckCalDimlSpanPoint relies on.
    if (std::fabs(d.x) < kDimTol) {
        p[2] = {b.x, p[0].y};
        p[3] = {b.x, p[1].y};
    } else if (std::fabs(d.y) < kDimTol) {
        p[2] = {p[0].x, b.y};
        p[3] = {p[1].x, b.y};
    } else {
        const tagDVT2D b2 = add(b, d);
        p[2] = foot(p[0], b, b2);
        p[3] = foot(p[1], b, b2);
    }
}

// Slants the extension lines by turning the points of each about its own origin, angle in radians
// and counter-clockwise. At 30 degrees (0, 10) about (0, 0) goes to about (-5, 8.66). The text
// middle p[10] is taken anew since both line ends have moved.
void CZlDiml::s_ckCalSsltPnts(tagDVT2D* p, double angle) {
    const double sn = std::sin(angle), cs = std::cos(angle);
    auto turn = [&](tagDVT2D& q, const tagDVT2D& c) {
        const tagDVT2D v = sub(q, c);
        q = {c.x + v.x * cs - v.y * sn, c.y + v.x * sn + v.y * cs};
    };
    for (int i : {2, 4, 6, 8})
        turn(p[i], p[0]);
    for (int i : {3, 5, 7, 9})
        turn(p[i], p[1]);
    p[10] = mid(p[4], p[5]);
}

// Settles the sign of the span from the side of rp, and gives sine and cosine for an oblique base
// line. With prev, the former span and vertices have a say too.
void CZlDiml::ckCalDimlSpan(int kind, int mode, tagDVT2D* p, const tagDVT2D* rp, double* bp, double* sn,
                            double* cs, const double* prev) {
    double& b = *bp;
    const tagDVT2D r = *rp;
    double tanT = 0.0;
    if (mode == 2) {
        // atan stays within a quarter turn, so cs is positive and a positive span goes upward.
        // Mode 2 ensures the x difference is not zero.
        const double th = std::atan((p[3].y - p[2].y) / (p[3].x - p[2].x));
        *sn = std::sin(th);
        *cs = std::cos(th);
        tanT = std::tan(th);
    }
    auto above = [&](const tagDVT2D& q) {
        if (mode == 0) return q.x >= p[2].x;
        if (mode == 1) return q.y >= p[2].y;
        return q.y >= p[2].y + (q.x - p[2].x) * tanT;
    };
    if (!prev) {
        // Without a former span, the side of r alone decides: right of a vertical base line or
        // above any other is positive.
        if (b != 0.0) b = above(r) ? std::fabs(b) : -std::fabs(b);
        return;
    }
    const double pv = *prev;
    const tagDVT2D f = foot(r, p[2], p[3]);
    tagDVT2D d = dimUnit(sub(r, f), {1.0, 0.0});
    tagDVT2D r2 = r;
    if (kind <= 2 && (m_dimAttr.m_dwEx & 1)) {
        d = mul(d, -1.0);
        r2 = sub(f, d);
    }
    if (mode == 0 || mode == 1) {
        const double dc = mode == 0 ? d.x : d.y;
        const double rc = mode == 0 ? r.x - p[2].x : r.y - p[2].y;
        const double pc = mode == 0 ? p[2].x - p[0].x : p[2].y - p[0].y;
        // Kind 2 follows the direction d. The others turn b when r lies on the side opposite to
        // the former span: rc 3 with pv -5 makes 5 into -5.
        if (kind == 2) {
            if (dc * b < 0) b = -b;
        } else if (pv == 0.0 && b != 0.0 && pc < 0) {
            b = -b;
        } else if (rc * pv < 0) {
            b = -b;
        }
        return;
    }
    if (kind == 2) {
        b = above(r2) ? std::fabs(b) : -std::fabs(b);
    } else if (kind == 3 || kind == 4 || kind == 6) {
        // p[6] and p[8] must still hold the former extension here. If it does not run along (-sn,
        // cs), a positive b is turned unless the former span was negative.
        const tagDVT2D e = sub(p[8], p[6]);
        if (len(e) > 0.0) {
            const tagDVT2D u = dimUnit(e);
            if ((std::fabs(u.x + *sn) > kDimTol || std::fabs(u.y - *cs) > kDimTol) && pv >= -kDimTol && b > 0) b = -b;
        }
    }
}
