#pragma once
// Redraw requests that operations hand to the views (update hints): the kinds the database
// sends, the overlay regions of an operation and the lists of entities to draw into a view's
// off-screen picture.

#include "db/geom/reg2d.h"
#include "platform/geometry.h"
#include "platform/win_types.h"

class CZlEntGrp;

// Kinds of the update hint word (its low 16 bits).
enum : int {
    ZLHINT_ALL = 0,       // redraw the whole view
    ZLHINT_REGION = 1,    // redraw the part showing a CKDReg2D region (null: all)
    ZLHINT_ENTRANGE = 16, // draw the entities of a _CZlHintIdx index range into the picture
    ZLHINT_ENTLIST = 17   // draw the entities of a _CZlHintIdx index list into the picture
};
// Bits of the hint word above the kind: the no-update mode of the next paint (keep the
// database picture, leave the overlay out) and the repaint-now bit.
enum : LPARAM {
    ZLHINT_KEEPDB = 0x10000,
    ZLHINT_NOOPE = 0x20000,
    ZLHINT_SELONLY = 0x40000, // only the selection changed: a view may paint what it gained
    ZLHINT_NOW = 0x10000000
};
// The kind of a hint word.
inline int zlHintKind(LPARAM hint) { return int(hint & 0xFFFF); }

// Overlay update request: a drawing region, a navigation region and a tip rectangle, each
// with its flag bit (0 drawing, 1 navigation, 2 tip).
class _CZlHintRegs {
public:
    enum : DWORD { HR_DRAW = 1, HR_NAVI = 2, HR_TIP = 4 };

    // All flags clear, empty tip rectangle.
    _CZlHintRegs();

    // The first call sets the region and its bit; later calls widen it to hold the new one.
    void ckAddRegDraw(const CKDReg2D& reg);
    void ckAddRegNavi(const CKDReg2D& reg);
    // The same for the tip rectangle (union of rectangles).
    void ckAddRectTip(const CRect& rect);
    // Set or clear a bit without touching its region.
    void ckSetDrawON(int on) { setBit(HR_DRAW, on); }
    void ckSetNaviON(int on) { setBit(HR_NAVI, on); }
    void ckSetTipON(int on) { setBit(HR_TIP, on); }
    int ckIsDrawON() const { return (m_dwFlag & HR_DRAW) ? 1 : 0; }
    int ckIsNaviON() const { return (m_dwFlag & HR_NAVI) ? 1 : 0; }
    int ckIsTipON() const { return (m_dwFlag & HR_TIP) ? 1 : 0; }
    // 1 when any of the three bits is set.
    int ckIsHintValid() const { return (m_dwFlag & (HR_DRAW | HR_NAVI | HR_TIP)) ? 1 : 0; }
    // all = 0: the drawing region into region and 1 when it is set, else 0. Otherwise a set of
    // bits: 1 the drawing region, 2 the navigation region (both joined into region), 4 the tip
    // rectangle (into rect).
    int ckGetHintReg(CKDReg2D& region, CRect& rect, int all) const;

    DWORD m_dwFlag = 0;
    CKDReg2D m_regDraw{0.0, 0.0, 0.0, 0.0};
    CKDReg2D m_regNavi{0.0, 0.0, 0.0, 0.0};
    CRect m_rcTip;

private:
    void setBit(DWORD bit, int on) { m_dwFlag = on ? (m_dwFlag | bit) : (m_dwFlag & ~bit); }
};

// Entity update request: entities of a group to draw into the views' off-screen pictures.
// A list (hint 17) names count indexes of the array (not owned); a range (hint 16) the
// indexes first..last. The flag asks the view to delay copying the picture to the screen.
class _CZlHintIdx {
public:
    // A list of count indexes.
    _CZlHintIdx(CZlEntGrp* grp, int count, int* indexes, int flag)
        : m_pGrp(grp), m_nCn(count), m_pIdx(indexes), m_iFlag(flag) {}
    // The range first..last.
    static _CZlHintIdx ckRange(CZlEntGrp* grp, int first, int last, int flag) {
        _CZlHintIdx h(grp, 0, nullptr, flag);
        h.m_iFirst = first;
        h.m_iLast = last;
        return h;
    }

    CZlEntGrp* m_pGrp;
    int m_nCn;
    int* m_pIdx;
    int m_iFlag;
    int m_iFirst = 0;
    int m_iLast = -1;
};
