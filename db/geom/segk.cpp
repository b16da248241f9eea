/*
 * Fills and shifts records that describe a piece of an entity. Each end byte tells whether the
 * stored point and parameter count, so a value without its bit is a leftover to ignore. A record
 * is filled in one go by Set or ckCreateEx, or in two steps by ckInitHead and then ckInitTail.
 */
#include "db/geom/segk.h"

#include "db/core/ent_grp.h"

CZlEnt* _CkENT::thisEnt() const {
    if (idx < 0 || !grp) return nullptr;
    return grp->ckGetEntAt(idx);
}

namespace {

BYTE withBit(BYTE bits, BYTE bit, bool on) {
    return BYTE(on ? (bits | bit) : (bits & ~bit));
}

} // namespace

void _CZlSegk::Set(BYTE attr, BYTE cut0, const tagDVT2D* p0, BYTE cut1, const tagDVT2D* p1) {
    m_byAttr = attr;
    m_byClose = 0;
    // Other bits of cut0 pass through: 0x01 with a point gives 0x11, and 0x11 without one gives
    // 0x01. The entity reference is left alone.
    m_byAttr0 = withBit(cut0, E_VT, p0 != nullptr);
    m_byAttr1 = withBit(cut1, E_VT, p1 != nullptr);
    if (p0) m_vt0 = *p0;
    if (p1) m_vt1 = *p1;
}

void _CZlSegk::Set(BYTE attr, BYTE cut0, const double* t0, BYTE cut1, const double* t1) {
    m_byAttr = attr;
    m_byClose = 0;
    m_byAttr0 = withBit(cut0, E_T, t0 != nullptr);
    m_byAttr1 = withBit(cut1, E_T, t1 != nullptr);
    if (t0) m_t0 = *t0;
    if (t1) m_t1 = *t1;
}

void _CZlSegk::SetVt0(const tagDVT2D* p) {
    if (!p) return;
    m_vt0 = *p;
    m_byAttr0 |= E_VT;
}

void _CZlSegk::SetVt1(const tagDVT2D* p) {
    if (!p) return;
    m_vt1 = *p;
    m_byAttr1 |= E_VT;
}

void _CZlSegk::SetT0(const double* t) {
    if (!t) return;
    m_t0 = *t;
    m_byAttr0 |= E_T;
}

void _CZlSegk::SetT1(const double* t) {
    if (!t) return;
    m_t1 = *t;
    m_byAttr1 |= E_T;
}

// Old points and parameters stay stored, but with both end bytes 0 they no longer count.
void _CZlSegk::ckInitClosed(const _CkENT& ref) {
    m_byAttr = 0;
    m_byClose = C_CLOSE;
    m_byAttr0 = 0;
    m_byAttr1 = 0;
    m_ent = ref;
}

// The end byte and end point keep their former values until ckInitTail, so a reused record is
// complete only after both calls.
void _CZlSegk::ckInitHead(BYTE attr, BYTE startBits, const tagDVT2D* pt, const _CkENT& ref) {
    m_byAttr = attr;
    m_byClose = 0;
    m_byAttr0 = withBit(startBits, E_VT, pt != nullptr);
    if (pt) m_vt0 = *pt;
    m_ent = ref;
}

void _CZlSegk::ckInitTail(BYTE endBits, const tagDVT2D* pt) {
    m_byAttr1 = withBit(endBits, E_VT, pt != nullptr);
    if (pt) m_vt1 = *pt;
}

// pts, when given, must hold two points, start then end.
void _CZlSegk::ckCreateEx(const _CkENT& ref, BYTE closed, const tagDVT2D* pts) {
    m_byClose = closed;
    m_byAttr = 0;
    m_byAttr0 = 0;
    m_byAttr1 = 0;
    m_ent = ref;
    if (pts) {
        m_vt0 = pts[0];
        m_vt1 = pts[1];
        m_byAttr0 |= E_VT;
        m_byAttr1 |= E_VT;
    }
}

void _CZlSegk::ckMove(double dx, double dy) {
    if (m_byAttr0 & E_VT) {
        m_vt0.x += dx;
        m_vt0.y += dy;
    }
    if (m_byAttr1 & E_VT) {
        m_vt1.x += dx;
        m_vt1.y += dy;
    }
}
