/*
 * Applies mirror, scale, rotation and move, in that order, about one shared base point. The init
 * methods store parameters and requested parts; for move, scale and rotation, ckEvaluate then
 * clears the active bit of a part that changes nothing within tolerance. The applying methods
 * choose their steps from the active word alone, so parameters changed directly need a new
 * ckEvaluate. Parameters of parts not requested may keep old values, which the cleared bits leave
 * unused.
 */
#include "db/geom/trans.h"

#include "db/geom/mvar.h"
#include "db/geom/reg2d.h"

#include <cmath>
#include <numbers>

namespace {

// Both offsets are taken before p is written, since the new y still needs the old x.
void rotateAboutTrans(tagDVT2D& p, const tagDVT2D& c, double sin, double cos) {
    const double dx = p.x - c.x;
    const double dy = p.y - c.y;
    p.x = c.x + dx * cos - dy * sin;
    p.y = c.y + dx * sin + dy * cos;
}

// Mirror about the line through c with direction (cos, sin): turn by minus the angle,
// mirror about the horizontal line through c, turn back.
void mirrorAbout(tagDVT2D& p, const tagDVT2D& c, double sin, double cos) {
    // With c at the origin and an axis at 45 degrees, (1, 0) turns to (0.71, -0.71), flips to
    // (0.71, 0.71) and turns back to (0, 1).
    rotateAboutTrans(p, c, -sin, cos);
    p.y = 2 * c.y - p.y;
    rotateAboutTrans(p, c, sin, cos);
}

} // namespace

void CKTrans::ckInitAsNon() {
    m_wKinds = m_wActive = 0;
    m_vtBase = {0, 0};
    m_vtMove = {0, 0};
    m_vtRot = {1, 0};
    m_vtMirr = {1, 0};
    m_dScale = 1;
}

void CKTrans::ckInitAsMove(double dx, double dy) {
    m_wKinds = m_wActive = MOVE;
    m_vtMove = {dx, dy};
    ckEvaluate(_CKMVar::sm_dLenTolr);
}

void CKTrans::ckInitAsRotate(const tagDVT2D& base, double sin, double cos) {
    m_wKinds = m_wActive = ROTATE;
    m_vtBase = base;
    m_vtRot = {cos, sin};
    ckEvaluate(_CKMVar::sm_dLenTolr);
}

void CKTrans::ckInitAsScale(const tagDVT2D& base, double f) {
    m_wKinds = m_wActive = SCALE;
    m_vtBase = base;
    m_dScale = f;
    ckEvaluate(_CKMVar::sm_dLenTolr);
}

void CKTrans::ckInitAsMirror(const tagDVT2D& base, double sin, double cos) {
    m_wKinds = MIRROR;
    m_vtBase = base;
    m_vtMirr = {cos, sin};
    m_wActive = MIRROR;
    // A vertical line (cos near 0) changes only x, a horizontal one only y. The axis bit goes into
    // the active word alone and lets ckTransVt and ckTransDir negate one coordinate instead of
    // turning twice.
    if (std::fabs(cos) < 1e-6) m_wActive |= MIRROR_X;
    else if (std::fabs(sin) < 1e-6) m_wActive |= MIRROR_Y;
}

void CKTrans::ckInitAsMirror(const tagDVT2D& base, int mirrorY, int mirrorX) {
    WORD w = MIRROR;
    if (mirrorY) w |= MIRROR_Y;
    if (mirrorX) w |= MIRROR_X;
    m_wKinds = m_wActive = w;
    m_vtBase = base;
}

void CKTrans::ckInitAs(WORD kinds, const tagDVT2D& base, const tagDVT2D& move, const tagDVT2D& rotation,
                       const tagDVT2D& axis, double f) {
    // The mirror takes over completely here: move, rotation and f are not stored.
    if (kinds & MIRROR) {
        ckInitAsMirror(base, axis.y, axis.x);
        return;
    }
    m_wKinds = m_wActive = kinds;
    m_vtBase = base;
    m_vtMove = move;
    m_vtRot = rotation;
    m_dScale = f;
    ckEvaluate(_CKMVar::sm_dLenTolr);
}

void CKTrans::ckInitAs(const tagDVT2D& base, const tagDVT2D& move, double sin, double cos, double f, int mirrorY,
                       int mirrorX) {
    // Mirrors given this way are always axis mirrors, so m_vtMirr plays no part and they combine
    // with the other three parts.
    WORD w = MOVE | SCALE | ROTATE;
    if (mirrorY) w |= MIRROR | MIRROR_Y;
    if (mirrorX) w |= MIRROR | MIRROR_X;
    m_wKinds = m_wActive = w;
    m_vtBase = base;
    m_vtMove = move;
    m_vtRot = {cos, sin};
    m_dScale = f;
    ckEvaluate(_CKMVar::sm_dLenTolr);
}

// Works from the requested kinds, so a part switched off earlier comes back once its value matters
// again. Mirror bits are left alone. With tol 0.001, a scale of 1.0005 is dropped and 1.002 stays
// in force.
WORD CKTrans::ckEvaluate(double tol) {
    auto set = [this](WORD bit, bool inForce) {
        if (inForce) m_wActive |= bit;
        else m_wActive &= WORD(~bit);
    };
    if (m_wKinds & MOVE) set(MOVE, !(std::fabs(m_vtMove.x) < tol && std::fabs(m_vtMove.y) < tol));
    if (m_wKinds & SCALE) set(SCALE, !(1 - tol < m_dScale && m_dScale < 1 + tol));
    // The rotation thresholds are fixed, whatever tol is.
    if (m_wKinds & ROTATE) set(ROTATE, !(std::fabs(m_vtRot.y) < 1e-6 && m_vtRot.x > 0.99999));
    return m_wActive;
}

void CKTrans::ckRenewMov(double dx, double dy) {
    m_wKinds |= MOVE;
    m_wActive |= MOVE;
    m_vtMove = {dx, dy};
    ckEvaluate(_CKMVar::sm_dLenTolr);
}

void CKTrans::ckRenewRotate(double sin, double cos) {
    m_wKinds |= ROTATE;
    m_wActive |= ROTATE;
    m_vtRot = {cos, sin};
    ckEvaluate(_CKMVar::sm_dLenTolr);
}

int CKTrans::ckIsOddMirror() const {
    if (!(m_wActive & MIRROR)) return 0;
    // Mirroring in both axes equals a half turn, which keeps the sense of rotation; a single
    // mirror reverses it.
    return ((m_wActive & (MIRROR_X | MIRROR_Y)) == (MIRROR_X | MIRROR_Y)) ? 0 : 1;
}

void CKTrans::ckMaskMove() {
    m_wKinds &= WORD(~MOVE);
    m_wActive &= WORD(~MOVE);
    m_vtMove = {0, 0};
}

void CKTrans::ckMove(tagDVT2D& p) const {
    if (!(m_wActive & MOVE)) return;
    p.x += m_vtMove.x;
    p.y += m_vtMove.y;
}

// The order matters: scaling and rotation work about the unmoved base, so the move has to come
// last. ckReverseTrans relies on this order.
void CKTrans::ckTransVt(tagDVT2D& p) const {
    const tagDVT2D& b = m_vtBase;
    if (m_wActive & MIRROR) {
        if (m_wActive & (MIRROR_X | MIRROR_Y)) {
            if (m_wActive & MIRROR_Y) p.y = 2 * b.y - p.y;
            if (m_wActive & MIRROR_X) p.x = 2 * b.x - p.x;
        } else {
            mirrorAbout(p, b, m_vtMirr.y, m_vtMirr.x);
        }
    }
    if (m_wActive & SCALE) {
        p.x = b.x + m_dScale * (p.x - b.x);
        p.y = b.y + m_dScale * (p.y - b.y);
    }
    if (m_wActive & ROTATE) rotateAboutTrans(p, b, m_vtRot.y, m_vtRot.x);
    if (m_wActive & MOVE) {
        p.x += m_vtMove.x;
        p.y += m_vtMove.y;
    }
}

void CKTrans::ckTransVts(int n, tagDVT2D* pts) const {
    for (int i = 0; i < n; ++i) ckTransVt(pts[i]);
}

void CKTrans::ckTransDir(tagDVT2D& dir) const {
    if (m_wActive & MIRROR) {
        if (m_wActive & (MIRROR_X | MIRROR_Y)) {
            if (m_wActive & MIRROR_Y) dir.y = -dir.y;
            if (m_wActive & MIRROR_X) dir.x = -dir.x;
        } else {
            // A direction has no position, so it is mirrored and turned about the origin instead
            // of the base.
            mirrorAbout(dir, _CKMVar::sm_zeroDVT2D, m_vtMirr.y, m_vtMirr.x);
        }
    }
    if (m_wActive & ROTATE) rotateAboutTrans(dir, _CKMVar::sm_zeroDVT2D, m_vtRot.y, m_vtRot.x);
}

double CKTrans::ckTransAngle(double a) const {
    tagDVT2D d{std::cos(a), std::sin(a)};
    ckTransDir(d);
    // atan2 yields values from -pi to pi, so a result of -pi/2 becomes 3 pi/2.
    double r = std::atan2(d.y, d.x);
    while (r < 0) r += 2 * std::numbers::pi;
    return r == 0 ? 0.0 : r; // no negative zero
}

// All four corners are needed because a rotation can make any of them the extreme one: a unit
// square turned by 45 degrees gets an extent about 1.41 wide.
void CKTrans::ckTransReg(CKDReg2D& reg) const {
    tagDVT2D c[4];
    reg.kGetVt4(c);
    ckTransVts(4, c);
    CKDReg2D::kGetPolyReg2D(4, c, &reg);
}

void CKTrans::ckTransTxBox(const tagDVT2D& base, const tagDVT2D* corners, tagDVT2D& outBase, tagDVT2D* outCorners,
                           int upright) const {
    // The box's own direction along its baseline; (1, 0) for coinciding corners.
    tagDVT2D d{1, 0};
    const double ux = corners[1].x - corners[0].x;
    const double uy = corners[1].y - corners[0].y;
    const double len = std::hypot(ux, uy);
    if (!(len < 1e-200)) d = {ux / len, uy / len};
    // Corner offsets are expressed along and across the baseline, which keeps the box's size and
    // shape independent of the transform. They are all computed before any output is written.
    tagDVT2D local[4];
    for (int i = 0; i < 4; ++i) {
        const double u = corners[i].x - base.x;
        const double v = corners[i].y - base.y;
        local[i] = {u * d.x + v * d.y, -u * d.y + v * d.x};
    }
    outBase = base;
    ckTransVt(outBase);
    // A mirror only redirects the baseline here; the corners are rebuilt on its left-hand normal,
    // so the text is never reflected.
    ckTransDir(d);
    for (int i = 0; i < 4; ++i)
        outCorners[i] = {outBase.x + local[i].x * d.x - local[i].y * d.y, outBase.y + local[i].x * d.y + local[i].y * d.x};
    // Corners 3 and 2 are reflected through corners 0 and 1, which puts the box on the other side
    // of its baseline. A vertical baseline, with equal x, is not flipped.
    if (upright && outCorners[1].x < outCorners[0].x) {
        outCorners[3] = {2 * outCorners[0].x - outCorners[3].x, 2 * outCorners[0].y - outCorners[3].y};
        outCorners[2] = {2 * outCorners[1].x - outCorners[2].x, 2 * outCorners[1].y - outCorners[2].y};
    }
}

void CKTrans::ckReverseTrans() {
    if (m_wActive & MIRROR) return;
    if (m_wActive & SCALE) m_dScale = 1 / m_dScale;
    if (m_wActive & ROTATE) m_vtRot.y = -m_vtRot.y;
    // The inverse keeps the scale, rotate, move order by shifting the base to where the move took
    // it. With base (0, 0), scale 2 and move (3, 0), (1, 0) goes to (5, 0); the inverse scales by
    // 0.5 about (3, 0) to (4, 0) and moves back to (1, 0).
    if (m_wActive & MOVE) {
        m_vtBase.x += m_vtMove.x;
        m_vtBase.y += m_vtMove.y;
        m_vtMove = {-m_vtMove.x, -m_vtMove.y};
    }
}

void CKTrans::ckGetReverseTrans(CKTrans& out) const {
    out = *this;
    out.ckReverseTrans();
}
