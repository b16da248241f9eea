#pragma once
// Segment records: the part of an entity between two cut positions that path tracks, clips
// and trims mean, with the entity reference.

#include "db/geom/dvt2d.h"
#include "platform/win_types.h"

#include <cstdint>

class CZlBase;
class CZlEnt;
class CZlEntGrp;

// An entity of a group by its index; index -1 names no entity (a plain straight piece).
struct _CkENT {
    CZlEntGrp* grp = nullptr;
    int32_t idx = -1;

    _CkENT() = default;
    _CkENT(CZlEntGrp* g, int i) : grp(g), idx(i) {}
    // The entity, or null when the index is negative, the group is null or the index is too big.
    CZlEnt* thisEnt() const;
    // Equal group and index, or both without entity.
    bool operator==(const _CkENT& o) const { return (grp == o.grp && idx == o.idx) || (idx == -1 && o.idx == -1); }
};

// The piece of an entity a track means: flag bytes, the two end points and parameters and the
// entity reference.
struct _CZlSegk {
    // Bits of the attribute byte, of the closed byte and of the two end bytes.
    enum : BYTE { A_INVERSE = 0x01, A_POPIN = 0x80, C_CLOSE = 0x01, E_CUT = 0x01, E_VT = 0x10, E_T = 0x20 };

    BYTE m_byAttr = 0;  // bit 0 against the entity's direction, bit 7 pop-in
    BYTE m_byClose = 0; // bit 0 the whole closed entity
    BYTE m_byAttr0 = 0; // start: bit 0 cut, bit 4 point present, bit 5 parameter present
    BYTE m_byAttr1 = 0; // end: the same bits
    tagDVT2D m_vt0{0.0, 0.0};
    tagDVT2D m_vt1{0.0, 0.0};
    double m_t0 = 0.0;
    double m_t1 = 0.0;
    _CkENT m_ent;

    _CZlSegk() = default;
    _CZlSegk(BYTE attr, BYTE cut0, const tagDVT2D* p0, BYTE cut1, const tagDVT2D* p1) { Set(attr, cut0, p0, cut1, p1); }

    // Attribute byte, closed byte and end bytes; each point given sets its bit 4, a missing one clears it.
    void Set(BYTE attr, BYTE cut0, const tagDVT2D* p0, BYTE cut1, const tagDVT2D* p1);
    // The same with parameters and bit 5.
    void Set(BYTE attr, BYTE cut0, const double* t0, BYTE cut1, const double* t1);
    // A given value is stored and its bit set; null changes nothing.
    void SetVt0(const tagDVT2D* p);
    void SetVt1(const tagDVT2D* p);
    void SetT0(const double* t);
    void SetT1(const double* t);
    void ckInitClosed(const _CkENT& ref);
    void ckInitHead(BYTE attr, BYTE startBits, const tagDVT2D* pt, const _CkENT& ref);
    void ckInitTail(BYTE endBits, const tagDVT2D* pt);
    void ckCreateEx(const _CkENT& ref, BYTE closed, const tagDVT2D* pts);
    // Moves the points that are present; parameters stay.
    void ckMove(double dx, double dy);

    bool IsInverse() const { return (m_byAttr & A_INVERSE) != 0; }
    void SetInverse(bool on) { m_byAttr = BYTE(on ? (m_byAttr | A_INVERSE) : (m_byAttr & ~A_INVERSE)); }
    bool IsPopIn() const { return (m_byAttr & A_POPIN) != 0; }
    void SetPopIn(bool on) { m_byAttr = BYTE(on ? (m_byAttr | A_POPIN) : (m_byAttr & ~A_POPIN)); }
    bool IsClose() const { return (m_byClose & C_CLOSE) != 0; }
    void SetClose(bool on) { m_byClose = BYTE(on ? (m_byClose | C_CLOSE) : (m_byClose & ~C_CLOSE)); }
    bool IsCutTm0() const { return (m_byAttr0 & E_CUT) != 0; }
    bool IsCutTm1() const { return (m_byAttr1 & E_CUT) != 0; }
    void SetCutTm0(bool on) { m_byAttr0 = BYTE(on ? (m_byAttr0 | E_CUT) : (m_byAttr0 & ~E_CUT)); }
    void SetCutTm1(bool on) { m_byAttr1 = BYTE(on ? (m_byAttr1 | E_CUT) : (m_byAttr1 & ~E_CUT)); }
    bool HasVt0() const { return (m_byAttr0 & E_VT) != 0; }
    bool HasVt1() const { return (m_byAttr1 & E_VT) != 0; }
    bool HasT0() const { return (m_byAttr0 & E_T) != 0; }
    bool HasT1() const { return (m_byAttr1 & E_T) != 0; }
    bool HasTVt0() const { return (m_byAttr0 & (E_VT | E_T)) != 0; }
    bool HasTVt1() const { return (m_byAttr1 & (E_VT | E_T)) != 0; }
    BYTE& theAttr0() { return m_byAttr0; }
    BYTE& theAttr1() { return m_byAttr1; }
    tagDVT2D& theVt0() { return m_vt0; }
    tagDVT2D& theVt1() { return m_vt1; }
    tagDVT2D& theVti(int i) { return i == 0 ? m_vt0 : m_vt1; }
    double& theT0() { return m_t0; }
    double& theT1() { return m_t1; }
    CZlEntGrp* thisGrp() const { return m_ent.grp; }
};
