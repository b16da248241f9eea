#pragma once
// The measuring commands: the angle between two directions (1341, 1342), the distance of two
// points (1346), the length of selected entities and traces (1343), the area, centroid and
// second moments of selected loops (1344) and the coordinates of points (1345). They change
// nothing in the drawing: results go to the option bar, optionally in full-width characters,
// and on request to the text-entry history with a label.

#include "cmd/ops/core/op_select.h"
#include "db/core/arc.h"

#include <QPointer>
#include <QString>

#include <vector>

class CDlgCalV;
class CZlEntGrp;

// Helpers shared by the measuring commands.
namespace calmeasure {
// "計算", the command name of every measuring command and of the calculator.
constexpr UINT kCmdNameId = 10026;
// The measuring popup menu.
constexpr UINT kPopupMenuId = 451;
// A value rounded to the scale decimals and written with its precision format.
QString valueText(double value);
// The text converted to full width when the switch is on.
QString shown(const QString& text, BOOL fullWidth);
// The result into the option bar: through the property sheet (refreshed, posted with post)
// when the command has a live one, else written straight.
void showResult(CKOperate* op, int post);
// Puts label + value at the front of the text-entry history; nothing for an empty value.
// 1 when added.
int pushStack(const QString& label, const QString& value);

// One output unit of the area command: its name and its size in millimetres.
struct AreaUnit {
    const char16_t* name;
    double size;
};
inline constexpr int kAreaUnitCount = 8;
extern const AreaUnit kAreaUnits[kAreaUnitCount];
// The first unit within 1e-6 of the size, else 0 ("mm").
int areaUnitOf(double sizeMm);
} // namespace calmeasure

class CKOpCalAngle : public CKOperate {
public:
    CKOpCalAngle();
    const char* ckClassName() const override { return "CKOpCalAngle"; }
    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    int ckOnStep() override;
    UINT ckGetCmdNameID() override { return calmeasure::kCmdNameId; }
    UINT ckGetModeNameID() override { return 10260; }
    UINT ckGetPopupMenuID() override { return calmeasure::kPopupMenuId; }
    UINT ckGetStepMessageID() override;
    BOOL ckIsRubberDone(int arg) override;
    BOOL ckIsDbUndoFree() override { return ckIsUndoEnabled(); }
    void ckOnMovePoint(UINT flags) override;
    void ckOnDrawOpe(CKDC& dc) override;
    BOOL ckGetOpeReg2D(CKDReg2D& region) override;
    int ckOnCmdParam(CKCmdPack* pack) override;
    void ckSetCmdValue(int index, double value, int mode) override;
    void ckUpdateCmdUI(int index, CCmdUI* cmdUI) override;
    const CKRBarItemDef* ckGetRBarDef() override;
    void ckDoRBarExchange(CKRBarExchange* exchange) override;
    // The work arc with its ends in the directions of entries 1 and 2 once two points are
    // fixed; null otherwise or when the ends cannot be set.
    virtual CZlArc* ckGetWorkArc();

    // The shown angle: degrees, or degrees:minutes:seconds with the drawing's angle unit 1;
    // empty without a result.
    QString ckAngleText();
    void ckSetAngleMode(int mode);
    void ckToggleFullWidth();
    int ckAddStack();

    int m_nAngleMode = 0;
    BOOL m_bFullWidth = 0;
    double m_dAngle = 0.0;
    BOOL m_bHasResult = 0;
    CZlArc m_arcWork;

protected:
    void ckBuildMsgMap(CKOpMsgMap& map) override;
};

class CKOpCalDistance : public CKOperate {
public:
    CKOpCalDistance();
    const char* ckClassName() const override { return "CKOpCalDistance"; }
    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    int ckOnStep() override;
    UINT ckGetCmdNameID() override { return calmeasure::kCmdNameId; }
    UINT ckGetModeNameID() override { return 10284; }
    UINT ckGetPopupMenuID() override { return calmeasure::kPopupMenuId; }
    UINT ckGetStepMessageID() override { return m_nPoint == 0 ? 10708 : 10709; }
    void ckOnMovePoint(UINT flags) override;
    void ckOnDrawOpe(CKDC& dc) override;
    BOOL ckGetOpeReg2D(CKDReg2D& region) override;
    int ckOnCmdParam(CKCmdPack* pack) override;
    void ckSetCmdValue(int index, double value, int mode) override;
    void ckUpdateCmdUI(int index, CCmdUI* cmdUI) override;
    const CKRBarItemDef* ckGetRBarDef() override;
    void ckDoRBarExchange(CKRBarExchange* exchange) override;

    // The texts of the last result (empty without one).
    QString ckDistText();
    QString ckDistXYText();
    void ckSetDirection(int direction);
    void ckToggleFullWidth();
    // 0 the distance, 1 the components.
    int ckAddStack(int which);

    double m_dDist = 0.0;
    double m_dDistX = 0.0;
    double m_dDistY = 0.0;
    int m_nDirection = 2;
    BOOL m_bFullWidth = 0;
    QString m_strDist;
    QString m_strDistXY;

protected:
    void ckBuildMsgMap(CKOpMsgMap& map) override;
};

class CKOpCalPoint : public CKOperate {
public:
    // Points kept before the list starts again.
    static constexpr int kMaxPoints = 100;

    CKOpCalPoint();
    const char* ckClassName() const override { return "CKOpCalPoint"; }
    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    int ckOnStep() override;
    UINT ckGetCmdNameID() override { return calmeasure::kCmdNameId; }
    UINT ckGetModeNameID() override { return 10263; }
    UINT ckGetPopupMenuID() override { return calmeasure::kPopupMenuId; }
    UINT ckGetStepMessageID() override { return 10770; }
    BOOL ckIsDbUndoFree() override { return 1; }
    void ckOnDrawOpe(CKDC& dc) override;
    BOOL ckGetOpeReg2D(CKDReg2D& region) override;
    int ckOnCmdParam(CKCmdPack* pack) override;
    void ckSetCmdValue(int index, double value, int mode) override;
    void ckUpdateCmdUI(int index, CCmdUI* cmdUI) override;
    const CKRBarItemDef* ckGetRBarDef() override;
    void ckDoRBarExchange(CKRBarExchange* exchange) override;

    // X (0) or Y (1) of the last point as shown; empty while there is none.
    QString ckCoordText(int axis);
    void ckSetShowMode(int mode);
    void ckToggleFullWidth();
    int ckAddStack();

    std::vector<tagDVT2D> m_vtsPoints;
    int m_nShowMode = 0;
    BOOL m_bHasResult = 0;
    BOOL m_bFullWidth = 0;

protected:
    void ckBuildMsgMap(CKOpMsgMap& map) override;

private:
    // The points the overlay shows.
    std::vector<tagDVT2D> shownPoints() const;
};

// What the length and area commands share: the method and filter combos go to the command,
// the full-width switch and the stack button.
class CKOpCalSel : public CKOpExSelK {
public:
    CKOpCalSel();
    UINT ckGetCmdNameID() override { return calmeasure::kCmdNameId; }
    UINT ckGetPopupMenuID() override { return calmeasure::kPopupMenuId; }
    UINT ckGetEndMenuID() override { return 0; }
    BOOL ckIsDbUndoFree() override { return ckIsUndoEnabled(); }
    BOOL ckIsLoopNav() override { return 1; }
    int ckGetRealVirtualFilter() override { return m_nRealVirtual; }
    int ckGetUndoStepLimit() override { return 0; }
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;

    // The measured values again from the selection, then the result box.
    virtual void ckRecalc() = 0;
    // The methods of combo 178.
    virtual int ckSelModeCount() const = 0;
    void ckSetSelMode(int mode);
    void ckSetRealVirtual(int index);
    void ckToggleFullWidth();

    int m_nSelMode = 0;
    int m_nRealVirtual = 1;
    BOOL m_bFullWidth = 0;

protected:
    void ckBuildMsgMap(CKOpMsgMap& map) override;
    // Selection, filter and stack value indexes shared by both commands; FALSE when not one.
    BOOL ckSetSharedValue(int index, double value, int mode);
    BOOL ckUpdateSharedUI(int index, CCmdUI* cmdUI);
    virtual int ckAddStack() = 0;
    virtual BOOL ckHasResult() = 0;
};

class CKOpCalLen : public CKOpCalSel {
public:
    const char* ckClassName() const override { return "CKOpCalLen"; }
    int ckBackStep(int n) override;
    UINT ckGetModeNameID() override { return 10261; }
    UINT ckGetStepMessageID() override;
    BOOL ckOnLButtonDown(UINT flags, int x, int y, CZilView* view) override;
    int ckOnCmdParam(CKCmdPack* pack) override;
    void ckSetCmdValue(int index, double value, int mode) override;
    void ckUpdateCmdUI(int index, CCmdUI* cmdUI) override;
    const CKRBarItemDef* ckGetRBarDef() override;
    void ckDoRBarExchange(CKRBarExchange* exchange) override;
    int ckGetSelMethod() override;
    BOOL ckIsRemoveMode() override { return m_nSelMode == 4 ? 1 : 0; }
    int ckGetFilterPreset() override { return m_nSelMode == 3 ? 7 : 0; }

    void ckRecalc() override;
    int ckSelModeCount() const override { return 5; }
    // The shown length; empty without a free track.
    QString ckLengthText();
    int ckAddStack() override;
    BOOL ckHasResult() override;

    double m_dLength = 0.0;
};

class CKOpCalArea : public CKOpCalSel {
public:
    CKOpCalArea();
    // The all-values window goes first.
    ~CKOpCalArea() override;
    const char* ckClassName() const override { return "CKOpCalArea"; }
    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    int ckBackStep(int n) override;
    UINT ckGetModeNameID() override { return 10262; }
    UINT ckGetStepMessageID() override;
    BOOL ckIsRubberDone(int arg) override;
    BOOL ckIsEnableTermpoint() override;
    BOOL ckOnLButtonDown(UINT flags, int x, int y, CZilView* view) override;
    void ckOnDrawOpe(CKDC& dc) override;
    BOOL ckGetOpeReg2D(CKDReg2D& region) override;
    int ckOnCmdParam(CKCmdPack* pack) override;
    void ckSetCmdValue(int index, double value, int mode) override;
    void ckUpdateCmdUI(int index, CCmdUI* cmdUI) override;
    const CKRBarItemDef* ckGetRBarDef() override;
    void ckDoRBarExchange(CKRBarExchange* exchange) override;
    int ckGetSelMethod() override;
    BOOL ckIsRemoveMode() override { return m_nSelMode == 3 ? 1 : 0; }
    int ckGetFilterPreset() override { return 0; }

    void ckRecalc() override;
    int ckSelModeCount() const override { return 4; }
    // Area, centroid and moments of the loop tracks (withUnit: under the output unit as the
    // drawing's length unit, put back afterwards).
    void ckCalcValues(BOOL withUnit);
    // The factor from drawing units to the output unit.
    double ckOutFactor();
    QString ckAreaText();
    QString ckCentroidText();
    // 0 about the horizontal axis, 1 about the vertical one.
    QString ckMomentText(int axis);
    QString ckAllValuesText();
    void ckSetUnit(int unit);
    // Shows the window, or hides it when visible.
    void ckToggleWindow();
    BOOL ckIsWindowVisible() const;
    int ckAddStack() override;
    BOOL ckHasResult() override { return ckIsEnableTermpoint(); }

    tagDVT2D m_vtCentroid{0.0, 0.0};
    double m_dMomentX = 0.0;
    double m_dMomentY = 0.0;
    double m_dArea = 0.0;
    int m_nUnit = 0;
    QPointer<CDlgCalV> m_pDlgValues;

protected:
    void ckBuildMsgMap(CKOpMsgMap& map) override;

private:
    void ckAfterSelection();
};
