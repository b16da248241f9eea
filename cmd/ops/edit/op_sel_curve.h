#pragma once
// The select-and-modify commands of circles (kind 3), arcs (4), ellipses (5) and holes (7):
// each keeps the curve cache of its kind, shows it on its page and option bar and writes an
// edited value to the selection as one undoable step.

#include "cmd/ops/core/op_select.h"
#include "cmd/pages/sel_curve_cache.h"
#include "db/core/arc.h"
#include "db/core/circ.h"

#include <memory>


// The answer of a member's property sheet: pages is stored with one kind more at its end,
// which is never shown.
int ckSelMemberSheet(const int* pages, int stored, int title, int* count, const int** pageIds, int* show);

// The common part: the cache over the command's group, the apply with its repaint.
class CKOpSelCurve : public CKOpSelect, public CKSelCurveCache {
public:
    explicit CKOpSelCurve(int kind) : CKSelCurveCache(nullptr, kind), m_nKind(kind) {}
    int ckGetSelKind() override { return m_nKind; }
    // The framework's initialisation (not the selection base's).
    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    BOOL ckIsSelChanged(BOOL force) override { return CKSelCurveCache::ckIsSelChanged(force); }
    double* ckGetSelCircR(BOOL force) override { return CKSelCurveCache::ckGetSelCircR(force); }
    double* ckGetSelOval2RA(BOOL force) override { return CKSelCurveCache::ckGetSelOval2RA(force); }
    // The flagged values to the selected entities that differ, as one undo step; the document
    // marked modified and the region before and after repainted. FALSE when nothing changed.
    BOOL ckApplyEdit(int arg) override;
    BOOL ckApplySelAttr(int arg) override { return ckApplyEdit(arg); }
    void ckDoRBarExchange(CKRBarExchange* ex) override;
    // Style group 2 (circles and arcs), 3 (ellipses) or 5 (holes) with the common attribute.
    BOOL ckGetStyleBarAttr(int* kind, MCOLOR* colour, int* pen, int* ltype, int* layer, int* group) override {
        const int code = m_nKind == 5 ? 3 : (m_nKind == 7 ? 5 : 2);
        return ckStyleBarOfCommon(code, 0, kind, colour, pen, ltype, layer, group);
    }

    // ---- the concentric circle sub-mode (circle and arc commands) ----
    // Sub-mode 1 on the single selected circle or arc: each click (or typed radius) adds a
    // circle of that centre as one undo step; the back step returns to sub-mode 0.
    void OnBarConcCircle();
    // Adds the concentric circle of the radius; FALSE for a radius of 1e-6 or less.
    BOOL ckAddConcCircle(double radius);
    // Sub-mode 2: three clicks (radius, start, end, counter-clockwise) add a concentric arc as
    // one undo step; a zero-length or full-circle arc is not added and the click is ignored.
    void OnBarConcArc();
    // The click of the arc sub-mode's current step; TRUE when it was taken.
    BOOL ckOnConcArcPoint(const tagDVT2D& p);
    int ckGetArcStep() const { return m_nArcStep; }
    // A value typed in the bar during sub-mode 2 (164 radius, 174 start angle, 175 end or
    // central angle, 167 arc length), taken as the point of its step; TRUE when it was.
    BOOL ckOnConcArcValue(int id);

    // Third value of the arc bar: 0 end angle, 1 central angle, 2 arc length.
    int m_nThirdKind = 0;
    int ckGetSubMode() const { return m_nSubMode; }
    // 0 radius, 1 diameter.
    int m_nRadiusKind = 0;
    // In a sub-mode the bar's attribute fields edit the entity about to be added: its
    // attribute is answered and nothing selected is changed.
    _CZlEntAttr* ckGetEntAttr(int refresh) override;
    BOOL ckChxSelAttr(int arg) override;
    // In a sub-mode: a copy of the work entity's property items, and with store the edited
    // copy becomes the work entity's (the added entities take them); the selection stays.
    CZlProp* ckGetSelProp(int* valid) override;
    void ckEndSelEdit(BOOL store) override;
    // The entity about to be added: the work circle (sub-mode 1) or arc (2); null in 0.
    CZlEnt* ckGetWorkEnt();
    // In a sub-mode: the point cursors and snapping of the point input.
    int ckGetCursorID() override;
    // The point input's cursors in a sub-mode; the selection's otherwise.
    void ckSetCursor(int cursorId) override {
        if (m_nSubMode != 0)
            CKOperate::ckSetCursor(cursorId);
        else
            CKOpSelect::ckSetCursor(cursorId);
    }
    BOOL ckIsPmodeEnabled() override;
    unsigned ckGetPmodeFlags() override;
    BOOL ckOnLButtonDown(UINT flags, int x, int y, CZilView* view) override;
    BOOL ckOnLButtonUp(UINT flags, int x, int y, CZilView* view) override;
    BOOL ckOnMouseMove(UINT flags, int x, int y, CZilView* view) override;
    int ckBackStep(int n) override;
    UINT ckGetStepMessageID() override;
    // The circle about to be added, in the operation style, while the sub-mode runs.
    void ckOnDrawCapture(CKDC& dc) override;

protected:
    CZlEntGrp* ckCacheGroup() override { return ckThisEntGrp(); }
    // Every selected entity is of the entity type (several types: any of them).
    BOOL ckIsSelAllOf(std::initializer_list<int> types);
    // The member's bar is shown (the entity-bar switch is on and something is selected).
    BOOL ckIsMemberBar();
    // The member's own values into the bar (only towards the controls, the whole selection of
    // its type).
    virtual void ckExchangeValues(CKRBarExchange* ex) { (void)ex; }
    // A value typed in the bar: read control id into value (radians for angles), set flag bit
    // 0, apply, refresh the sheet.
    void ckOnBarValue(int id, double& value, BYTE& flag, int kind);
    // Sub-mode 1 or 2 on the single selected circle or arc.
    void ckEnterSubMode(int mode);
    // The snapped point of a click or move in a sub-mode; FALSE when the click is refused.
    BOOL ckSubModePoint(UINT flags, int x, int y, int setCursor, tagDVT2D& p);
    // The values under the pointer into the bar while a sub-mode runs.
    void ckShowPointerValues();
    // The bar's value controls enabled by the sub-mode and its step (arc: the arc command's
    // rules, else the circle command's).
    void ckMapStepEnabling(CKOpMsgMap& map, bool arc);

    int m_nKind;
    int m_nSubMode = 0;
    // The centre of the sub-mode's base entity and the radius under the pointer.
    tagDVT2D m_vtBase{0.0, 0.0};
    double m_dWorkRadius = 0.0;
    // The arc sub-mode's step (0 radius, 1 start, 2 end), its start and the pointer.
    int m_nArcStep = 0;
    tagDVT2D m_vtArcStart{0.0, 0.0};
    tagDVT2D m_vtPointer{0.0, 0.0};
    // The attributes and property items the added circles take (in sub-mode 2 a construction
    // line shown while the radius is taken).
    std::unique_ptr<CZlCirc> m_pWorkCirc;
    // Sub-mode 2: the attributes and property items the added arcs take.
    std::unique_ptr<CZlArc> m_pWorkArc;
};

// Circles, or circles and arcs together.
class CKOpSelCirc : public CKOpSelCurve {
public:
    CKOpSelCirc() : CKOpSelCurve(3) {}
    const char* ckClassName() const override { return "CKOpSelCirc"; }
    UINT ckGetModeNameID() override { return 10028; }
    int ckGetSheetTitleID() override { return 10481; }
    int ckGetPropSheetID(int* count, const int** pageIds, int* show) override;
    int ckOnCmdParam(CKCmdPack* pack) override;
    const CKRBarItemDef* ckGetRBarDef() override;
    void ckSetCmdValue(int index, double value, int mode) override;
    void ckUpdateCmdUI(int index, CCmdUI* cmdUI) override;
    void ckBuildMsgMap(CKOpMsgMap& map) override;
    // With the entity-bar switch on: 1 in sub-mode 2, else 0.
    int ckGetSelBarState() override;

protected:
    void ckExchangeValues(CKRBarExchange* ex) override;
    void OnBarRadiusKind();
    void OnBarRadius();
    // Menu 47 (sub-mode 2): the third value's kind; between angles and length the bar changes.
    void OnBarThirdKind();
};

// Arcs only.
class CKOpSelArc : public CKOpSelCurve {
public:
    CKOpSelArc() : CKOpSelCurve(4) {}
    const char* ckClassName() const override { return "CKOpSelArc"; }
    UINT ckGetModeNameID() override { return 10028; }
    int ckGetSheetTitleID() override { return 10627; }
    int ckGetPropSheetID(int* count, const int** pageIds, int* show) override;
    int ckOnCmdParam(CKCmdPack* pack) override;
    const CKRBarItemDef* ckGetRBarDef() override;
    void ckSetCmdValue(int index, double value, int mode) override;
    void ckUpdateCmdUI(int index, CCmdUI* cmdUI) override;
    void ckBuildMsgMap(CKOpMsgMap& map) override;

    // The bar's view of the cache: radius, start, end and central angle (degrees, start and
    // end in 0..360), arc length, and the smallest full circumference of the selected arcs.
    struct BarValues {
        double radius = 0, start = 0, end = 0, central = 0, length = 0, bound = 0;
    };
    BarValues ckGetBarValues(BOOL force);
    // Replaces the single selected arc by its full circle in one undo step (parent 107): all or
    // nothing. A duplicate circle or arc of the same centre and radius asks once first. TRUE
    // when the circle took the arc's place.
    BOOL OnBarArcToCircle();

protected:
    void ckExchangeValues(CKRBarExchange* ex) override;
    // Adds the replacing circle inside the open step (the undo step's child).
    virtual int ckAddReplacement(CZlCirc* circle);
    void OnBarRadiusKind();
    void OnBarThirdKind();
    void OnBarAngle(int id);
};

// Ellipses and elliptic arcs.
class CKOpSelOval : public CKOpSelCurve {
public:
    CKOpSelOval() : CKOpSelCurve(5) {}
    const char* ckClassName() const override { return "CKOpSelOval"; }
    UINT ckGetModeNameID() override { return 10029; }
    int ckGetSheetTitleID() override { return 10482; }
    int ckGetPropSheetID(int* count, const int** pageIds, int* show) override;
    const CKRBarItemDef* ckGetRBarDef() override;
    void ckBuildMsgMap(CKOpMsgMap& map) override;

protected:
    void ckExchangeValues(CKRBarExchange* ex) override;
};

// Hole symbols: radius (shown as a diameter), angle of the centre lines and their overhang.
class CKOpSelHole : public CKOpSelCurve {
public:
    CKOpSelHole() : CKOpSelCurve(7) {}
    const char* ckClassName() const override { return "CKOpSelHole"; }
    UINT ckGetModeNameID() override { return 10030; }
    int ckGetSheetTitleID() override { return 10483; }
    int ckGetPropSheetID(int* count, const int** pageIds, int* show) override;
    const CKRBarItemDef* ckGetRBarDef() override;
    void ckSetCmdValue(int index, double value, int mode) override;
    void ckBuildMsgMap(CKOpMsgMap& map) override;
    // The selected holes become their circles and centre lines in one undo step.
    BOOL OnBarSolveHole();
    // The centre lines' colour (button 103) and pen (108) to the selected holes.
    void OnBarCenterColor();
    void OnBarCenterPen();

protected:
    void ckExchangeValues(CKRBarExchange* ex) override;
};
