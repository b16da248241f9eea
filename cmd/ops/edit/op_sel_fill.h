#pragma once
// The select-and-modify command of fills (kind 49): the fills' pattern type, pass point and
// pattern parameters on the fill page and the option bar, the hatch pattern dialog, and a
// pass point picked in the drawing for the bar or for the page.

#include "cmd/ops/core/op_select.h"
#include "cmd/pages/prop_pg_fill.h"

#include <memory>

class CKOpSelFill : public CKOpSelect, public CKSelFillEdit {
public:
    const char* ckClassName() const override { return "CKOpSelFill"; }
    int ckGetSelKind() override { return 49; }
    UINT ckGetModeNameID() override { return 10015; }
    int ckGetSheetTitleID() override { return 10556; }
    int ckGetPropSheetID(int* count, const int** pageIds, int* show) override;
    // No pick running, then the framework's initialisation.
    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    const CKRBarItemDef* ckGetRBarDef() override;
    void ckDoRBarExchange(CKRBarExchange* ex) override;
    void ckBuildMsgMap(CKOpMsgMap& map) override;
    void ckSetCmdValue(int index, double value, int mode) override;
    void ckUpdateCmdUI(int index, CCmdUI* cmdUI) override;
    UINT ckGetStepMessageID() override;
    // Style group 10 with the common attribute.
    BOOL ckGetStyleBarAttr(int* kind, MCOLOR* colour, int* pen, int* ltype, int* layer, int* group) override {
        return ckStyleBarOfCommon(10, 0, kind, colour, pen, ltype, layer, group);
    }
    // While a pass point is picked the click takes it; otherwise the selection's handling.
    BOOL ckOnLButtonDown(UINT flags, int x, int y, CZilView* view) override;
    BOOL ckOnLButtonUp(UINT flags, int x, int y, CZilView* view) override;
    // During a pick: the snapped pointer, the point cursors and snapping (flags 513).
    BOOL ckOnMouseMove(UINT flags, int x, int y, CZilView* view) override;
    int ckGetCursorID() override;
    // The point input's cursors in a pick; the selection's otherwise.
    void ckSetCursor(int cursorId) override {
        if (m_nPickMode != 0)
            CKOperate::ckSetCursor(cursorId);
        else
            CKOpSelect::ckSetCursor(cursorId);
    }
    BOOL ckIsPmodeEnabled() override;
    unsigned ckGetPmodeFlags() override;
    int ckBackStep(int n) override;

    // ---- the fill page's side ----
    _CZlFillExAttr* ckGetSelAttr(int force) override;
    _CZlFillExMap* ckGetSelMap() override;
    void ckSetPassPoint(const tagDVT2D& point) override;
    // Non-zero starts a pick (step count 1); 0 stops it.
    void ckSetPickMode(int on) override;
    int ckGetPickPoint(tagDVT2D* point) override;
    // The flagged fields to the selected fills as one undo step; modified mark, and with a
    // non-zero arg the selection repainted.
    BOOL ckApplyEdit(int arg) override;
    BOOL ckApplySelAttr(int arg) override { return ckApplyEdit(arg); }

    // A picked point (a click in the view runs this): for the bar every selected fill takes
    // it at once; for the page it is handed over.
    void ckOnPickPoint(const tagDVT2D& point);
    // The hatch pattern dialog over the cached fields; TRUE when OK changed a field.
    BOOL OnBarPattern();
    // The dialog's parameter i (the order the pattern describes its parameters in): where it is
    // stored in the record, and how an angle is shown.
    static int ckDialogParamIndex(int i, int type);
    static double ckShownAngle(double radians);
    // The pick is running (0 none).
    int ckGetPickMode() const { return m_nPickMode; }
    int ckIsPickForBar() const { return m_bPickForBar; }

private:
    CKSelFillCache& cache();
    void OnBarPick();
    std::unique_ptr<CKSelFillCache> m_cache;
    CZlEntGrp* m_pCacheGroup = nullptr;
    int m_nPickMode = 0;
    int m_bPickForBar = 0;
    int m_bPicked = 0;
    tagDVT2D m_vtPicked{0.0, 0.0};
};
