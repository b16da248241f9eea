#pragma once
// The measure-reference command (1567 length, 1568 angle): on top of the command whose value
// box asked for a measured value, it takes lengths and angles from the drawing (a picked
// entity's sizes, the distance of two points or two entities, the angle of two or three
// points, a line's direction or a tangent) into the measurement window; the value chosen
// there goes back into the asking command's box.

#include "cmd/ops/core/op_interupt.h"
#include "ui/dialogs/op_msr_dialog.h"

#include <memory>

class CZlEnt;

class CKOpIntMsr : public CKOpInterupt, public CDlgOpMsrClient {
public:
    explicit CKOpIntMsr(int angle);
    // Closes the measurement window.
    ~CKOpIntMsr() override;

    const char* ckClassName() const override { return "CKOpIntMsr"; }
    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    // Makes the window on first use, disables the asking command's bar but its measuring
    // buttons, and starts a new measurement.
    BOOL ckRestart(int flag) override;
    int ckOnStep() override;
    UINT ckGetStepMessageID() override;
    int ckGetInterruptType() const override { return 3; }
    void ckOnActivate(BOOL ownDoc) override;
    void ckOnMovePoint(UINT flags) override;
    tagDVT2D* ckGetStepBasePointPtr() override { return nullptr; }
    void ckOnDrawCapture(CKDC& dc) override { (void)dc; }
    void ckOnDrawOpe(CKDC& dc) override;
    BOOL ckGetOpeReg2D(CKDReg2D& region) override;
    unsigned ckGetPmodeFlags() override;
    BOOL ckIsNaviFree() override;
    void ckClearNaviState() override;
    // The asking command's bar; without one the own bar with the kind box 41.
    const CKRBarItemDef* ckGetRBarDef() override;
    void ckDoRBarExchange(CKRBarExchange* ex) override { (void)ex; }
    // Enables the asking command's bar again, then returns to it.
    void ckEndInterupt() override;

    // The window's choice: hands the value to the asking command and ends.
    void ckSetMeasureResult(int ready, double value, const QString& text) override;
    BOOL ckIsAngleValues() const override { return m_bAngle ? 1 : 0; }
    // A length request of kind 3.
    BOOL ckIsAngleRequest() const override;
    double ckGetMsrUnitScale() const override { return ckGetUnitScale(); }
    double ckGetMsrDrawScale() const override;
    int ckGetMsrAngleUnit() const override;
    QString ckGetMsrPScaleText() const override;

    CDlgOpMsr* ckGetMsrDialog() const { return m_pDlg.get(); }
    int ckGetCategory() const { return m_nCategory; }
    // The kind in force: the length or the angle kind of the request.
    int ckKind() const;

    // ---- values (also used by the tests) ----
    // Distance between two of line, circle or arc (not two lines); FALSE when none. halfLen
    // is the half-length of the cross lines.
    static BOOL ckCalEntDistance(CZlEnt* a, CZlEnt* b, double halfLen, double* out);

protected:
    void ckBuildMsgMap(CKOpMsgMap& map) override;

private:
    CZlEnt* ckPickAt(const tagDVT2D& p, int* index, bool any);
    bool ckAccepts(int type) const;
    void ckFillLength(CZlEnt* ent);
    void ckFillAngle(CZlEnt* ent);
    void ckShowValues(const QString& caption, int n, const QString* labels, const double* values, int mode);
    // The window's title, caption and labels for the state.
    void ckSetMenu();
    void ckPickEntity(bool angles);
    void ckTwoPoints();
    void ckThreePoints();
    void ckEntityPair();
    // The first entity of a distance of two entities while the second is awaited.
    CZlEnt* ckFirstOfPair() const;
    void ckTangent();
    void OnKindBox();
    void ckSetBarEnabled(bool onlyMeasure);

    int m_bAngle = 0;
    std::unique_ptr<CDlgOpMsr> m_pDlg;
    int m_nCategory = -1;
    int m_nPickIndex = -1;
    int m_nRepeat = 0;
    int m_nSecondType = 0;
    int m_nSecondIndex = -1;
    // The own kind box has set the kind (no asking command).
    BOOL m_bOwnKind = 0;
    // Tangent mode: the last pick point, the navigation line.
    tagDVT2D m_vtTanPick{0.0, 0.0};
    BOOL m_bNaviLine = 0;
    tagDVT2D m_aNaviLine[2]{};
    std::shared_ptr<bool> m_pAlive = std::make_shared<bool>(true);
};
