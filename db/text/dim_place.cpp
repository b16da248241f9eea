// Dimension text placement: text box, text direction, leader end point, offsets after a box
// change, outside terminals, terminal-mark extents and the measuring helpers.

#include "db/text/dim.h"
#include "db/text/dim_text_scope.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/str_util.h"
#include "db/geom/mvar.h"
#include "db/geom/projection.h"
#include "db/geom/reg2d.h"
#include "db/text/dim_env.h"
#include "db/text/dim_geo.h"
#include "db/text/dima.h"
#include "db/text/diml.h"
#include "db/text/dims.h"
#include "db/text/text_measure.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

using namespace dimgeo;

namespace {

// Decides where the text of a dimension goes and how much room it takes. The display text is
// worked out first, the font and text volume turn it into a box, and that box tells whether the
// terminals must go outside. Leader placement works on the same font, whose direction and
// reference offset it reads and may rewrite. Point indexes depend on the kind returned by
// _ckLinKind, so each choice of points is guarded by a list of kinds. Font offsets are in unscaled
// units and are multiplied by the plot scale to reach drawing distances.
bool placeIn(int k, std::initializer_list<int> l) {
    return std::find(l.begin(), l.end(), k) != l.end();
}

CZlBase* placeBase(CZlEntGrp* grp) {
    return grp ? grp->thisDbBase() : nullptr;
}

} // namespace

// ---------------------------------------------------------------- measuring helpers

double _kDimLnCalMeasureDist(int mode, const tagDVT2D& p1, const tagDVT2D& p2, const tagDVT2D& dir) {
    // Modes 0 and 1 measure along the axes, 2 along dir, which must have unit length, and 3
    // straight. From (0,0) to (3,4) they give 3, 4, 5 for dir (0.6,0.8), and 5.
    const double dx = p2.x - p1.x, dy = p2.y - p1.y;
    switch (mode) {
    case 0:
        return std::fabs(dx);
    case 1:
        return std::fabs(dy);
    case 2:
        return std::fabs(dx * dir.x + dy * dir.y);
    case 3:
        return std::hypot(dx, dy);
    default:
        return 0.0;
    }
}

// Mode 2 gives the direction from p1 to p2 itself, or (1,0) for coinciding points. A zero
// difference in modes 0 and 1 yields the negative axis. Other modes leave out untouched.
void _kDimLnCalMeasureDir(int mode, const tagDVT2D& p1, const tagDVT2D& p2, tagDVT2D* out) {
    const double dx = p2.x - p1.x, dy = p2.y - p1.y;
    switch (mode) {
    case 0:
        *out = {dx > 0 ? 1.0 : -1.0, 0.0};
        break;
    case 1:
        *out = {0.0, dy > 0 ? 1.0 : -1.0};
        break;
    case 2: {
        const double l = std::hypot(dx, dy);
        *out = l < 1e-20 ? tagDVT2D{1.0, 0.0} : tagDVT2D{dx / l, dy / l};
        break;
    }
    default:
        break;
    }
}

void _kDimLnCalVtNt01(int mode, const tagDVT2D& p1, const tagDVT2D& p2, const tagDVT2D& base, tagDVT2D* out1,
                      tagDVT2D* out2, const tagDVT2D& dir) {
    // dir counts just for modes outside 0 to 2; those three replace it by the direction measured
    // from the points.
    tagDVT2D u = dir;
    if (mode >= 0 && mode <= 2) _kDimLnCalMeasureDir(mode, p1, p2, &u);
    _kProjVtT_PD_Get(&base, &u, &p1, out1, nullptr);
    _kProjVtT_PD_Get(&base, &u, &p2, out2, nullptr);
}

// ---------------------------------------------------------------- point choices by kind

void CZlDim::s_ckGetDimVtIts(int kind, const tagDVT2D* p, tagDVT2D* first, tagDVT2D* second) {
    // Kinds on none of these lists leave first and second as they were, so a caller has to preset
    // them or know the kind.
    if (placeIn(kind, {0, 1, 2, 5, 6, 7, 18})) {
        *first = p[2];
        *second = p[3];
    } else if (kind == 3 || kind == 4) {
        *first = p[11];
        *second = p[3];
    } else if (placeIn(kind, {10, 11, 12, 13, 16, 19, 20, 22, 23})) {
        *first = p[0];
        *second = p[1];
    }
}

void CZlDim::ckGetDimVtIts(tagDVT2D* first, tagDVT2D* second) {
    int n = 0;
    const tagDVT2D* p = ckGetPaFeatureVts(&n, nullptr, nullptr);
    if (p) s_ckGetDimVtIts(_ckLinKind(), p, first, second);
}

// Gives the two points whose direction the text follows; 0 means the kind has none, and from and
// to are not written.
int CZlDim::s_ckGetTextDirVts(int kind, const tagDVT2D* p, tagDVT2D* from, tagDVT2D* to) {
    int a = -1, b = -1;
    if ((kind >= 0 && kind <= 6) || kind == 18) a = 2, b = 3;
    else if (placeIn(kind, {8, 9, 15})) a = 3, b = 4;
    else if (placeIn(kind, {10, 11, 12, 13, 16, 19, 20, 22, 23})) a = 1, b = 0;
    else if (kind == 14 || kind == 21) a = 3, b = 2;
    else if (kind >= 24 && kind <= 26) a = 1, b = 2;
    else return 0;
    *from = p[a];
    *to = p[b];
    return 1;
}

int CZlDim::ckSetTextDir(CZlBase* base, const tagDVT2D* p) {
    const int lm = m_dimAttr.m_byLeaderMode;
    if (lm >= 6) return 0;
    // Modes 2 and 3 keep the text direction already in the font and count as done.
    if (lm == 2 || lm == 3) return 1;
    tagDVT2D a, b;
    if (!s_ckGetTextDirVts(_ckLinKind(), p, &a, &b)) return 0;
    if (lm == 4 || lm == 5) {
        // Along the line whatever the standard mode says.
        const int old = dimenv::setModeStd(base, 0);
        const int r = ckCalDimTextAngle(base, a, b, nullptr);
        // The mode is shared through the base, so it must be put back before returning; the return
        // for unsuitable kinds lies above the switch.
        dimenv::setModeStd(base, old);
        return r;
    }
    return ckCalDimTextAngle(base, a, b, nullptr);
}

// ---------------------------------------------------------------- text and its box

namespace {

// The dimension of the innermost text scope and the texts worked out within it.
struct DisplayTextMemo {
    // The stored texts belong to this dimension alone, so whoever changes dim must clear texts as
    // well.
    const CZlDim* dim = nullptr;
    struct Entry {
        const CZlEntGrp* grp = nullptr;
        int selector = 0;
        QString text;
    };
    std::vector<Entry> texts;
};
// One memo per thread, so scopes on different threads do not see each other's dimension.
thread_local DisplayTextMemo g_textMemo;

} // namespace

// The outer dimension is remembered before it is replaced. Scopes must end in reverse order of
// their start, or the wrong dimension would be restored.
CZlDimTextScope::CZlDimTextScope(const CZlDim* dim) : m_outer(g_textMemo.dim) {
    g_textMemo.dim = dim;
    g_textMemo.texts.clear();
}

CZlDimTextScope::~CZlDimTextScope() {
    g_textMemo.dim = m_outer;
    // The outer scope starts again with no texts, since the inner one cleared them; they are
    // worked out anew on demand.
    g_textMemo.texts.clear();
}

QString CZlDim::ckDimDisplayText(CZlEntGrp* grp, int selector) {
    // The memo answers for the scoped dimension alone. A change to its value inside the scope does
    // not show in a text already stored.
    const bool scoped = g_textMemo.dim == this;
    if (scoped) {
        for (const DisplayTextMemo::Entry& e : g_textMemo.texts)
            if (e.grp == grp && e.selector == selector) return e.text;
    }
    QString s;
    // Kind 24 has two value texts, picked by selector; the other kinds ignore selector, though it
    // still separates their entries in the memo.
    if (_ckLinKind() == 24) {
        const QString* t = ckValueText(selector ? 1 : 0);
        if (t) s = *t;
    } else {
        ckCalDimnValueStr(grp, &s, 0);
    }
    if (scoped) g_textMemo.texts.push_back({grp, selector, s});
    return s;
}

// Returns the text length plus one for the terminator, so "25" gives 3; vol stays zeroed for an
// empty text or a missing base. The font is limited but not scaled here, unlike in
// ckCalDimTextBox.
int CZlDim::ckGetDimTextVol(CZlEntGrp* grp, tyTEXTVOL* vol, int slant) {
    const QString s = ckDimDisplayText(grp, 0);
    CZlBase* base = placeBase(grp);
    *vol = tyTEXTVOL{};
    if (base && !s.isEmpty()) {
        _CZlFont f = m_strAttr.m_font;
        f.ckLimitFont();
        base->ckGetTextVolume(int(s.size()) + 1, dimenv::chars(s), &f, vol, 1, slant);
    }
    return int(s.size()) + 1;
}

void CZlDim::ckCalDimTextBox(CZlEntGrp* grp, const tagDVT2D* anchor, int selector, tagDVT2D* box) {
    tagDVT2D* out = box ? box : m_textBox;
    CZlBase* base = placeBase(grp);
    const QString s = ckDimDisplayText(grp, selector);
    if (!base || !anchor) {
        // Without a base nothing can be measured, so the box shrinks to the anchor; without an
        // anchor the old box stays.
        if (anchor) std::fill(out, out + 4, *anchor);
        return;
    }
    _CZlFont f = m_strAttr.m_font;
    f.ckLimitFont();
    base->ckScaleFont(&f);
    double tanSlant = 0.0;
    const int slant = (_kGetATextTanSlan(f.m_dSlant, &tanSlant) && f.ckIsStrokeFont(base)) ? 1 : 0;
    tyTEXTVOL vol;
    base->_ckGetTextVolume(int(s.size()) + 1, dimenv::chars(s), &f, &vol, 1, slant);
    if (ckIsMLAExec(grp)) {
        // The box of the lines as they are drawn.
        std::vector<QString> lines;
        std::vector<_CZlFont> fonts;
        // The unscaled font is passed on purpose: each line's font is limited and scaled in the
        // loop, and passing f would scale it twice.
        _ckMLALineFonts(base, s, m_strAttr.m_font, lines, fonts);
        const tagDVT2D d = f.m_vtDir, n{-d.y, d.x};
        double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
        for (size_t i = 0; i < lines.size(); ++i) {
            _CZlFont lf = fonts[i];
            lf.ckLimitFont();
            base->ckScaleFont(&lf);
            tyTEXTVOL lv;
            base->_ckGetTextVolume(int(lines[i].size()) + 1, dimenv::chars(lines[i]), &lf, &lv, 1, slant);
            const tagDVT2D at = add(*anchor, {lf.m_dRefOffX, lf.m_dRefOffY});
            tagDVT2D c[4];
            _kGetATextBox(c, &at, lf.m_dHeight, d.x, d.y, &lv, lf.m_byPlace, tanSlant, slant);
            for (int k = 0; k < 4; ++k) {
                const tagDVT2D v = sub(c[k], *anchor);
                const double u = dot(v, d), w = dot(v, n);
                // The first corner starts the extents; starting from zero would pull the anchor
                // into the box.
                if (i == 0 && k == 0) x0 = x1 = u, y0 = y1 = w;
                x0 = std::min(x0, u), x1 = std::max(x1, u), y0 = std::min(y0, w), y1 = std::max(y1, w);
            }
        }
        // Turns extents measured along d and its normal back into corners, which relies on d
        // having unit length. The order is counterclockwise from the lower left as seen along the
        // text.
        auto corner = [&](double u, double w) { return add(*anchor, add(mul(d, u), mul(n, w))); };
        out[0] = corner(x0, y0);
        out[1] = corner(x1, y0);
        out[2] = corner(x1, y1);
        out[3] = corner(x0, y1);
        return;
    }
    const tagDVT2D at = add(*anchor, {f.m_dRefOffX, f.m_dRefOffY});
    _kGetATextBox(out, &at, f.m_dHeight, f.m_vtDir.x, f.m_vtDir.y, &vol, f.m_byPlace, tanSlant, slant);
}

void CZlDim::_ckMLALineFonts(CZlBase* base, const QString& s, _CZlFont f, std::vector<QString>& lines,
                             std::vector<_CZlFont>& fonts) {
    // hp is the share of the spare width that shifts a line: half by default, none when the text
    // runs along the direction from ckGetHPDir, all of it when it does not.
    double hp = 0.5;
    tagDVT2D hd{0.0, 0.0};
    if (ckGetHPDir(&hd)) hp = same(f.m_vtDir, hd) ? 0.0 : 1.0;
    const double ps = dimenv::plotScale(base);
    lines = dimenv::splitDimLines(s);
    fonts.clear();
    _CZlFont mf = f;
    mf.ckLimitFont();
    if (base) base->ckScaleFont(&mf);
    auto measure = [&](const QString& t) {
        tyTEXTVOL v;
        if (base) base->_ckGetTextVolume(int(t.size()) + 1, dimenv::chars(t), &mf, &v, 1, 0);
        return v;
    };
    const double W = measure(s).m_dWidth;
    const double r0 = std::hypot(f.m_dRefOffX, f.m_dRefOffY);
    const bool code6 = f.m_byPlace == 6;
    const bool noLeader = m_dimAttr.m_byLeaderMode == 0;
    // (b, a) is the step direction across the text: for horizontal text it is (0,-1), downward,
    // and for place code 6 it is (0,1), upward.
    double a = code6 ? f.m_vtDir.x : -f.m_vtDir.x;
    double b = code6 ? -f.m_vtDir.y : f.m_vtDir.y;
    for (size_t i = 0; i < lines.size(); ++i) {
        const tyTEXTVOL v = measure(lines[i]);
        const double h = v.m_dHeight;
        double adv = 0.0;
        if (i == 0) adv = code6 ? h / ps + (noLeader ? 2 * r0 : 0.0) : 0.0;
        else if (code6) adv = i < 2 ? f.m_dLinePitch : h / ps + f.m_dLinePitch;
        else adv = h / ps + f.m_dLinePitch + ((i == 1 && noLeader) ? 2 * r0 : 0.0);
        f.m_dRefOffX += b * adv;
        f.m_dRefOffY += a * adv;
        // The half-pitch shift of this line only.
        const double c = (W - v.m_dWidth) * hp / ps;
        _CZlFont lf = f;
        lf.m_dRefOffX -= c * f.m_vtDir.x;
        lf.m_dRefOffY -= c * f.m_vtDir.y;
        fonts.push_back(lf);
        // With code 6 the first line steps up by itself; the offset is then restored and the
        // direction reversed, so the remaining lines step down from the original place.
        if (i == 0 && code6) {
            f.m_dRefOffX -= b * adv;
            f.m_dRefOffY -= a * adv;
            a = -a;
            b = -b;
        }
    }
}

// Turns the font's direction and offset for the duration of the box calculation and then restores
// the font; m_textBox keeps the turned box. The anchor is used as given.
void CZlDim::ckPrintCalDimTextBox(CZlEntGrp* grp, const tagDVT2D* anchor, double sn, double cs, int) {
    _CZlFont keep = m_strAttr.m_font;
    _CZlFont& f = m_strAttr.m_font;
    f.m_vtDir = dimUnit({f.m_vtDir.x * cs - f.m_vtDir.y * sn, f.m_vtDir.x * sn + f.m_vtDir.y * cs});
    const tagDVT2D r{f.m_dRefOffX * cs - f.m_dRefOffY * sn, f.m_dRefOffX * sn + f.m_dRefOffY * cs};
    f.m_dRefOffX = r.x;
    f.m_dRefOffY = r.y;
    ckCalDimTextBox(grp, anchor, 0, m_textBox);
    m_strAttr.m_font = keep;
}

// ---------------------------------------------------------------- text leader

int CZlDim::ckGetDimnLlin(CZlBase* base, const tagDVT2D* p, tagDVT2D* out, int* modeIo, double extra) {
    // Returns 0 for kinds without a leader point, 1 otherwise. On 1, out is not written on some
    // paths, and mode and the font's offset may have changed, so callers must read all three
    // afterwards.
    const int kind = _ckLinKind();
    const double e = dimenv::textOffset(base), s = dimenv::plotScale(base);
    _CZlFont& f = m_strAttr.m_font;
    int& mode = *modeIo;
    int bi = -1, di = -1;
    if (placeIn(kind, {0, 1, 2, 6})) {
        if (mode < 2 || ckType() != 12) return *out = p[10], 1;
        // Point 13 of the linear record is the free leader's direction.
        bi = 10, di = 13;
    } else if (kind == 3 || kind == 4) {
        return *out = p[10], 1;
    } else if (placeIn(kind, {5, 7, 18})) {
        return *out = p[8], 1;
    } else if (placeIn(kind, {8, 9, 15})) {
        if (mode < 2) return *out = p[9], 1;
        if (mode == 4 || mode == 5) {
            // The text sits at the leader point P10, measured from the arc's middle P9.
            if (ckType() != 13 && ckType() != 19) return 1;
            tagDVT2D n{-f.m_vtDir.y, f.m_vtDir.x};
            // Makes the normal point upward, or to the left for vertical text, so the text offset
            // does not depend on which way the direction runs.
            if (f.m_vtDir.x < 0 || (std::fabs(f.m_vtDir.x) < kDimTol && n.x > 0)) n = mul(n, -1.0);
            const tagDVT2D* a = static_cast<CZlDima*>(this)->m_dima.pts;
            f.m_dRefOffX = n.x * e + (a[10].x - a[9].x) / s;
            f.m_dRefOffY = n.y * e + (a[10].y - a[9].y) / s;
            return 1;
        }
        bi = 9, di = 11;
    } else if (placeIn(kind, {10, 11, 12, 13, 20})) {
        if (mode < 2) return *out = p[2], 1;
        bi = 2, di = 4;
    } else if (kind == 14 || kind == 21) {
        if (mode < 2) return *out = p[3], 1;
        bi = 3, di = 5;
    } else if (placeIn(kind, {16, 19, 22, 23, 25, 26})) {
        if (mode < 2 || std::fabs(f.m_dRefOffX) < kDimTol || std::fabs(f.m_dRefOffY - 1) < kDimTol ||
            same(p[2], p[3]))
            return *out = p[2], 1;
        bi = 2, di = 4;
    } else {
        return 0;
    }
    const tagDVT2D B = p[bi];
    // Point 13 of the linear layout, point 4 of the radius family's and point 11 of the angle
    // layout are the record's leader direction, kept after the point array.
    const tagDVT2D* ld = _ckDimbdrLeaderDir();
    // The type test for kinds 0, 1, 2 and 6 above guarantees the linear record this cast needs.
    const tagDVT2D D = di == 13 ? static_cast<CZlDiml*>(this)->m_diml.leaderDir
                       : (ld && (di == 4 || di == 11)) ? *ld
                                                       : p[di];
    const tagDVT2D ref{f.m_dRefOffX, f.m_dRefOffY};
    tagDVT2D P = B;
    if (mode == 2) {
        // Modes 2 and 3 differ in the side: the text offset goes to the right of D in mode 2 and
        // to the left in mode 3.
        P = add(add(B, mul(ref, s)), mul({D.y, -D.x}, s * e));
    } else if (mode == 3) {
        P = add(add(B, mul(ref, s)), mul({-D.y, D.x}, s * e));
    } else if (mode == 4 || mode == 5) {
        const tagDVT2D E = p[mode == 4 ? 5 : 4];
        const tagDVT2D u = dimUnit(sub(E, B));
        // n holds the normal with its components swapped, so (n.y, n.x) is the real one; keep that
        // order in the lines below.
        tagDVT2D n{u.x, -u.y};
        if (u.x < 0 || (std::fabs(u.x) < kDimTol && -u.y > 0)) n = mul(n, -1.0);
        P = sub(add(E, mul(ref, s)), mul({n.y, n.x}, s * e));
        tagDVT2D ft, dir;
        int code = 0;
        if (!s_ckCalLlinParlVt(p[4], p[5], P, &ft, &dir, &code)) {
            P = ft;
        } else {
            // The point lies L along u from B: a distance of 40 with extra 3 and scale 2 gives 46.
            const double L = dist(p[4], B) + extra * s;
            f.m_dRefOffX = ((u.x * L) + n.y) / s;
            f.m_dRefOffY = ((u.y * L) + n.x) / s;
            P = add(B, mul(u, L));
        }
    }
    if (placeIn(kind, {10, 16, 19, 22, 23})) {
        // P lies on the inner side of point 1, towards point 0, so the leader falls back to point
        // 2. With point 0 (0,0), point 1 (5,0) and P (3,1) the product is 10.
        if (dot(sub(P, p[1]), sub(p[0], p[1])) > kDimTol) {
            *out = p[2];
            if (kind == 10) mode = 0;
            else f.m_dRefOffX = 0.0, f.m_dRefOffY = e;
            return 1;
        }
    } else if (kind == 13) {
        const tagDVT2D M = sub(mul(p[0], 2.0), p[1]);
        if (same(M, P) || same(p[1], B)) {
            mode = 0;
            return 1;
        }
        // M is the opposite end of the diameter. A negative product means P sees both ends at more
        // than a right angle and so lies inside the circle: for ends (5,0) and (-5,0) and P (3,1)
        // it is -15.
        if (dot(sub(p[1], P), sub(M, P)) < kDimTol) {
            *out = p[2];
            mode = 0;
            return 1;
        }
    } else if (kind == 14 || kind == 21) {
        // P at or behind point 2, seen towards point 3, gives up the free leader and uses point 3.
        if (dot(sub(P, p[2]), sub(p[3], p[2])) < kDimTol) {
            *out = p[3];
            mode = 0;
            return 1;
        }
    }
    *out = P;
    return 1;
}

void CZlDim::s_ckCalDimnLlinOffset(int kind, double* x, double* y, BYTE* code, const tagDVT2D* oldBox,
                                   const tagDVT2D* newBox, const tagDVT2D&) {
    const int c = kind == 5 ? 0 : 1;
    // Compares the half bottom edge of both boxes; the angle between them is how far the text
    // turned. A box that changed only its size leaves offset and code alone.
    const tagDVT2D vo = sub(oldBox[c], mid(oldBox[0], oldBox[1]));
    const tagDVT2D vn = sub(newBox[c], mid(newBox[0], newBox[1]));
    if (same(vo, vn)) return;
    const double a = std::atan2(cross(vo, vn), dot(vo, vn));
    if (std::fabs(a) < kDimTol) return;
    const double sn = std::sin(a), cs = std::cos(a);
    const tagDVT2D r{*x * cs - *y * sn, *x * sn + *y * cs};
    const tagDVT2D u = dimUnit(r);
    *code = (u.x < 0 || (u.y < 0 && std::fabs(u.x) < kDimTol)) ? 7 : 1;
    *x = r.x;
    *y = r.y;
}

// ---------------------------------------------------------------- terminals

int CZlDim::s_ckIsNeedOutTerm(CZlBase* base, CZlDim* d, double scale, int force) {
    if (!d) return 0;
    if (!force && d->m_dimAttr.m_byLeaderMode != 0) return 0;
    // Length that a terminal of the given mark kind takes up along the line; unknown kinds take
    // none.
    auto allow = [](int kind, double length) {
        switch (kind) {
        case 1:
            return length * _CKMVar::sm_cos10;
        case 2:
            return length * 1.414;
        case 3:
        case 4:
            return length / 6;
        default:
            return 0.0;
        }
    };
    const int kind = d->_ckLinKind();
    double avail = 0.0, allowance = 0.0;
    if (placeIn(kind, {0, 1, 2, 6})) {
        if (d->ckType() != 12) return 0;
        const _CZlDiml& r = static_cast<CZlDiml*>(d)->m_diml;
        avail = dist(r.pts[4], r.pts[5]);
        allowance = 2 * std::max(allow(d->m_dimAttr.m_byTermStart, r.termLengthStart),
                                 allow(d->m_dimAttr.m_byTermEnd, r.termLengthEnd));
    } else if (placeIn(kind, {5, 18})) {
        if (d->ckType() != 20) return 0;
        const _CZlDims& r = static_cast<CZlDims*>(d)->m_dims;
        avail = dist(r.pts[4], r.pts[8]);
        allowance = allow(d->m_dimAttr.m_byTermStart, r.termLength);
    } else if (placeIn(kind, {8, 9, 15})) {
        if (d->ckType() != 13 && d->ckType() != 19) return 0;
        const _CZlDima& r = static_cast<CZlDima*>(d)->m_dima;
        const tagDVT2D* p = r.pts;
        double sweep = ccwAngle(p[0], p[3], p[4]);
        // Coinciding arc ends stand for a full circle, so the sweep is set to 2 pi here.
        if (same(p[3], p[4])) sweep = 2 * std::numbers::pi;
        avail = dist(p[3], p[0]) * sweep;
        allowance = 2 * std::max(allow(d->m_dimAttr.m_byTermStart, r.termLengthStart),
                                 allow(d->m_dimAttr.m_byTermEnd, r.termLengthEnd));
    } else {
        return 0;
    }
    // Reads the stored text box, so ckCalDimTextBox must have filled m_textBox for the current
    // text.
    const double w = dist(d->m_textBox[0], d->m_textBox[1]);
    const double c = dimenv::termClearance(base);
    // With 50 available, clearance 1, allowance 6 and scale 2 the limit is 50-16 = 34: a text 35
    // wide sends the terminals outside, one of 34 does not.
    return w > avail - (2 * c + allowance) * scale ? 1 : 0;
}

void CZlDim::ckExpandReg2D_TermMark(CKDReg2D* reg, int kind, const tagDVT2D& tip, const tagDVT2D& toward,
                                    double size) {
    // Coinciding points give the mark no direction, so the region stays as it is.
    if (dist(tip, toward) < kDimTol) return;
    const tagDVT2D u = dimUnit(sub(tip, toward));
    switch (kind) {
    case 1: {
        const double c = _CKMVar::sm_cos10, s = _CKMVar::sm_sin10;
        // Adds the two barb ends, size back from the tip and turned to either side; the tip itself
        // is not added here.
        reg->kExpand({tip.x - size * (u.x * c - u.y * s), tip.y - size * (u.x * s + u.y * c)});
        reg->kExpand({tip.x - size * (u.x * c + u.y * s), tip.y - size * (-u.x * s + u.y * c)});
        break;
    }
    case 2: {
        tagDVT2D f = u;
        // The stroke is the same whichever way the line runs, because the direction is first made
        // to point right or straight up. For direction (1,0) and size 2 it reaches (1.41,1.41) to
        // both sides of the tip.
        if (f.x < 0 || (f.x == 0 && f.y < 0)) f = mul(f, -1.0);
        const double k = _CKMVar::sm_sin45;
        const tagDVT2D w{size * (f.x * k - f.y * k), size * (f.x * k + f.y * k)};
        reg->kExpand(add(tip, w));
        reg->kExpand(sub(tip, w));
        break;
    }
    case 3:
    case 4:
        reg->kExpand({tip.x - size / 6, tip.y - size / 6});
        reg->kExpand({tip.x + size / 6, tip.y + size / 6});
        break;
    default:
        break;
    }
}
