// Grips (control points) of the primitive curves and the spline, and what dragging one does.

#include "db/core/arc.h"
#include "db/core/circ.h"
#include "db/core/earc.h"
#include "db/core/line.h"
#include "db/core/oval.h"
#include "db/core/spline.h"
#include "db/geom/distance.h"
#include "db/geom/projection.h"
#include "db/geom/reg2d.h"
#include "db/geom/scan_crs.h"

#include <cmath>

namespace {

// Radii and lengths below this count as zero, so a drag that would collapse a figure is refused
// with 0 before anything is changed.
constexpr double kGripTolr = 1e-6;

// The number stored with a grip is the index that the matching czSetCtrlVt expects. Grip 0 has
// kind 2 and moves the whole figure; the others have kind 1 and reshape it.
void addGrip(CKVt2DMNAr& out, const tagDVT2D& p, int kind, int number) {
    out.Add({p.x, p.y, kind, number});
}

// Grips of an ellipse (a circle: a = b, angle 0): the centre, then the four axis points
// counter-clockwise from the first axis.
int ellipseGrips(CKVt2DMNAr& out, const tagDVT2D& c, double a, double b, double angle) {
    // Old entries are dropped first, so the returned size counts only this figure's grips.
    out.SetSize(0);
    addGrip(out, c, 2, 0);
    const double cs = std::cos(angle), sn = std::sin(angle);
    // u is the unit vector of the first axis and v is u turned by +90 degrees. With an angle of 90
    // degrees and a = 5, u is (0, 1) and grip 1 lies 5 above the centre. Grips 1 and 3 lie on a, 2
    // and 4 on b, and the oval's setter relies on that odd/even split.
    const tagDVT2D u{cs, sn}, v{-sn, cs};
    addGrip(out, {c.x + a * u.x, c.y + a * u.y}, 1, 1);
    addGrip(out, {c.x + b * v.x, c.y + b * v.y}, 1, 2);
    addGrip(out, {c.x - a * u.x, c.y - a * u.y}, 1, 3);
    addGrip(out, {c.x - b * v.x, c.y - b * v.y}, 1, 4);
    return out.GetSize();
}

// The new radius of dragging an axis grip of a circle or oval to pt; 0 when it is too small.
double axisGripRadius(const tagDVT2D& c, const tagDVT2D& pt) {
    const double d = kDistance2D(&c, &pt);
    return d < kGripTolr ? 0.0 : d;
}

// The point of the arc half way between its ends (for a half circle the apex on its side).
tagDVT2D arcMiddle(const _CZlArc& arc) {
    const tagDVT2D& c = arc.vc();
    // h runs from the centre to the middle of the chord. Stretched to length r it meets the circle
    // half way between the ends: for centre (0, 0), r = 5 and ends (5, 0) and (0, 5), h is (2.5,
    // 2.5) and p is about (3.54, 3.54).
    const tagDVT2D h{(arc.vs().x + arc.ve().x) / 2 - c.x, (arc.vs().y + arc.ve().y) / 2 - c.y};
    const double len = std::hypot(h.x, h.y);
    if (len >= kGripTolr) {
        const tagDVT2D p{c.x + h.x * arc.r / len, c.y + h.y * arc.r / len};
        // An arc longer than a half circle has its middle on the far side of the centre from the
        // chord, so the opposite point is returned when p is not on the arc.
        if (arc.ckIsInSide(&p, kGripTolr)) return p;
        return {c.x - h.x * arc.r / len, c.y - h.y * arc.r / len};
    }
    // Here the ends face each other across the centre, so the chord's middle gives no direction.
    // The two candidates are at right angles to the start instead.
    const tagDVT2D s{arc.vs().x - c.x, arc.vs().y - c.y};
    const tagDVT2D p{c.x - s.y, c.y + s.x}; // start turned by +90 degrees
    if (arc.ckIsInSide(&p, kGripTolr)) return p;
    return {c.x + s.y, c.y - s.x};
}

} // namespace

// ------------------------------------------------------------------ line

int CZlLine::czGetCtrlVt(CKVt2DMNAr& out) {
    out.SetSize(0);
    addGrip(out, {(vs().x + ve().x) / 2, (vs().y + ve().y) / 2}, 2, 0);
    addGrip(out, vs(), 1, 1);
    addGrip(out, ve(), 1, 2);
    return out.GetSize();
}

int CZlLine::czSetCtrlVt(CZlEntGrp&, tagDVT2D& pt, int index, DWORD) {
    if (index == 0) {
        // The shift is measured from the midpoint, so both ends move alike and the line keeps its
        // length and direction.
        ckMove(pt.x - (vs().x + ve().x) / 2, pt.y - (vs().y + ve().y) / 2);
    } else if (index == 1 || index == 2) {
        // Both ends are worked out as copies and tested before either is stored, so a refused drag
        // leaves the line as it was.
        const tagDVT2D s = index == 1 ? pt : vs();
        const tagDVT2D e = index == 2 ? pt : ve();
        if (_kCheckEqual1Px1P(&s, &e, kGripTolr)) return 0;
        vs() = s;
        ve() = e;
    }
    coInvalidate();
    return 1;
}

// ------------------------------------------------------------------ circle and hole

int CZlCirc::czGetCtrlVt(CKVt2DMNAr& out) { return ellipseGrips(out, vc, r, r, 0.0); }

int CZlCirc::czSetCtrlVt(CZlEntGrp&, tagDVT2D& pt, int index, DWORD) {
    if (index < 0 || index > 4) return 0;
    if (index == 0) {
        if (ckType() == 7) vc = pt; // holes take the centre, circles move
        else ckMove(pt.x - vc.x, pt.y - vc.y);
    } else {
        // The four axis grips act alike: only the distance to the centre counts, not the direction
        // of the drag. Dragging to (3, 4) from centre (0, 0) gives r = 5.
        const double d = axisGripRadius(vc, pt);
        if (d == 0.0) return 0;
        r = d;
    }
    coInvalidate();
    return 1;
}

// ------------------------------------------------------------------ oval

int CZlOval::czGetCtrlVt(CKVt2DMNAr& out) { return ellipseGrips(out, vc, a, b, angle); }

int CZlOval::czSetCtrlVt(CZlEntGrp&, tagDVT2D& pt, int index, DWORD) {
    if (index < 0 || index > 4) return 0;
    if (index == 0) {
        vc = pt;
    } else {
        // Odd grips set a and even ones b. The angle stays, so dragging sideways does not turn the
        // oval.
        const double d = axisGripRadius(vc, pt);
        if (d == 0.0) return 0;
        (index % 2 == 1 ? a : b) = d;
    }
    coInvalidate();
    return 1;
}

// ------------------------------------------------------------------ arc

int CZlArc::czGetCtrlVt(CKVt2DMNAr& out) {
    out.SetSize(0);
    addGrip(out, vc(), 2, 0);
    addGrip(out, vs(), 1, 1);
    addGrip(out, ve(), 1, 2);
    addGrip(out, arcMiddle(*this), 1, 3);
    return out.GetSize();
}

int CZlArc::czSetCtrlVt(CZlEntGrp&, tagDVT2D& pt, int index, DWORD) {
    const tagDVT2D c = vc();
    switch (index) {
    case 0:
        ckMove(pt.x - c.x, pt.y - c.y);
        return 1;
    case 1:
    case 2: {
        const double d = kDistance2D(&c, &pt);
        // A point on the centre has no direction to project along, and the division by d below
        // would blow up.
        if (d < kGripTolr) return 0;
        // The point is pulled along its ray onto the circle, so the radius is kept: with centre
        // (0, 0) and r = 5, a drag to (6, 8) has d = 10 and gives (3, 4).
        const tagDVT2D p{c.x + (pt.x - c.x) * r / d, c.y + (pt.y - c.y) * r / d};
        coInvalidate();
        // Grips 1 and 2 become end numbers 0 (start) and 1 (end).
        return _CZlArc::ckChxTermVt(index - 1, &p);
    }
    case 3:
    case 4: {
        // The distance from the centre becomes the new radius, and the centre stays.
        const double nr = kDistance2D(&c, &pt);
        if (nr < kGripTolr) return 0;
        for (int k = 1; k <= 2; ++k) {
            // Both ends slide along their own rays, which keeps their angles: with centre (0, 0),
            // an end at (3, 4) goes to (6, 8) for nr = 10. They must move together with r, or they
            // would no longer lie on the arc.
            tagDVT2D& e = vt[k];
            const double d = kDistance2D(&c, &e);
            if (d > kGripTolr) e = {c.x + (e.x - c.x) * nr / d, c.y + (e.y - c.y) * nr / d};
        }
        r = nr;
        coInvalidate();
        return 1;
    }
    default:
        return 0;
    }
}

// ------------------------------------------------------------------ elliptic arc

int CZlEarc::czGetCtrlVt(CKVt2DMNAr& out) {
    out.SetSize(0);
    addGrip(out, vc(), 2, 0);
    addGrip(out, vs(), 1, 1);
    addGrip(out, ve(), 1, 2);
    return out.GetSize();
}

int CZlEarc::czSetCtrlVt(CZlEntGrp&, tagDVT2D& pt, int index, DWORD) {
    if (index < 0 || index > 4) return 0;
    if (index == 0) {
        ckMove(pt.x - vc().x, pt.y - vc().y);
        return 1;
    }
    // Indices 3 and 4 are accepted but change nothing.
    if (index >= 3) return 1;
    tagDVT2D p{0, 0};
    // The dragged point is projected onto the full ellipse, so radii and angle stay. Without a
    // projection the arc is left untouched.
    if (!_kGetPrjVt_Elli(&pt, &vc(), a, b, angle, &p)) return 0;
    coInvalidate();
    return _CZlEarc::ckChxTermVt(index - 1, &p);
}

// ------------------------------------------------------------------ spline

int CZlSpline::czGetCtrlVt(CKVt2DMNAr& out) {
    out.SetSize(0);
    CKDReg2D reg;
    reg.kPreReg();
    // The centre grip comes from the region filled here, not from an average of the points.
    coGetReg2D(&reg, nullptr);
    tagDVT2D c{0, 0};
    reg.kGetCenterVt(&c);
    addGrip(out, c, 2, 0);
    for (int i = 0; i < ckGetCn(); ++i) addGrip(out, m_pts[size_t(i)], 1, i + 1);
    return out.GetSize();
}

int CZlSpline::czSetCtrlVt(CZlEntGrp& grp, tagDVT2D& pt, int index, DWORD flags) {
    // Index 0 is the centre and point i has grip i + 1, so an index equal to the count is still
    // valid.
    if (m_pts.empty() || index < 0 || index > ckGetCn()) return 0;
    if (index == 0) return CZlEnt::czSetCtrlVt(grp, pt, 0, flags);
    m_pts[size_t(index - 1)] = pt;
    ckInvalidDda();
    coInvalidate();
    return 1;
}
