#pragma once
// The values of the selected curves that the curve modify pages show and change: a cache per
// page with one flag byte per value (0x01 to apply, 0x40 not editable, 0x80 the selected
// entities differ by 1e-6 or more), refreshed from the database only when the selection
// changed or a refresh is forced, and applied back to the selection as one undoable step.
// The select-and-modify commands of circles, arcs, ellipses and holes provide it.

#include "platform/win_types.h"

class CZlEnt;
class CZlEntGrp;

// The circle radius byte and the three ellipse bytes are shared by every command that offers
// the circle or ellipse page.
extern BYTE g_byCircR;
extern BYTE g_byOval2RA[3];

// The selection a modify page's cache was filled from: its count and first selected entity.
class CKSelSnapshot {
public:
    // 0 with nothing selected; 1 (remembering the count and the first selected entity) when
    // forced or when either differs from the remembered ones.
    int ckIsSelChanged(CZlEntGrp* group, int force);

private:
    int m_nSelCount = -1;
    const CZlEnt* m_pFirstSel = nullptr;
};

// What the curve pages need of their command. A getter answers null when the command keeps no
// such values.
class CKSelCurveEdit {
public:
    virtual ~CKSelCurveEdit() = default;
    // Circle and arc radius (drawing units); flag g_byCircR.
    virtual double* ckGetSelCircR(int force);
    // Ellipse radius 1, radius 2 (drawing units), rotation angle (radians); flags g_byOval2RA.
    virtual double* ckGetSelOval2RA(int force);
    // Arc radius, start, end and opening angle, length; flags ckGetArcFlags (one per value).
    virtual double* ckGetSelArcAttr(int force);
    virtual BYTE* ckGetArcFlags() { return nullptr; }
    // Hole radius, angle (radians), overhang; flags ckGetHoleFlags (one per value).
    virtual double* ckGetSelHoleAttr(int force);
    virtual BYTE* ckGetHoleFlags() { return nullptr; }
    // Applies the cached values (only the flagged ones where the change takes flags) to the
    // selected entities that differ, as one undoable step; FALSE when nothing changed.
    virtual BOOL ckApplyEdit(int arg);
};

// The caches over an entity group. kind: 3 circles, 4 arcs, 5 ellipses, 7 holes (the
// selection kinds of the modify commands).
class CKSelCurveCache : public CKSelCurveEdit {
public:
    CKSelCurveCache(CZlEntGrp* group, int kind) : m_pGroup(group), m_nKind(kind) {}

    double* ckGetSelCircR(int force) override;
    double* ckGetSelOval2RA(int force) override;
    double* ckGetSelArcAttr(int force) override;
    BYTE* ckGetArcFlags() override { return m_byArc; }
    double* ckGetSelHoleAttr(int force) override;
    BYTE* ckGetHoleFlags() override { return m_byHole; }
    BOOL ckApplyEdit(int arg) override;

    // 0 with nothing selected; 1 (remembering the count and the first selected entity) when
    // forced or when either differs from the remembered ones.
    virtual int ckIsSelChanged(int force);
    // The number of refills so far (tests).
    int ckRefillCount() const { return m_nRefills; }

protected:
    // The group the values come from: the one given, or the command's current group.
    virtual CZlEntGrp* ckCacheGroup() { return m_pGroup; }

private:
    CZlEntGrp* m_pGroup;
    int m_nKind;
    CKSelSnapshot m_sel;
    double m_dCircR = 0.0;
    double m_dOval[3] = {0, 0, 0};
    double m_dArc[5] = {0, 0, 0, 0, 0};
    BYTE m_byArc[5] = {0, 0, 0, 0, 0};
    double m_dHole[3] = {0, 0, 0};
    BYTE m_byHole[3] = {0, 0, 0};
    int m_nRefills = 0;
};
