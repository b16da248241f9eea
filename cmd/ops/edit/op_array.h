#pragma once
// The array commands on the selection: a rectangular grid or a row at an angle (CKOpMovArray:
// 1040 and 1204 copy, 1565 and 1566 move, the symbol forms 1204 and 1566) and a rotational
// array about a clicked centre (CKOpRArray: 1041). Counts and distances come from the option
// bar; the preview draws the selected entities at every position; one click (or the bar's
// execute button) makes the array as one undoable edit. In move mode the selection goes to the
// last position of the pattern instead.

#include "cmd/ops/edit/op_move.h"

#include <cstdint>
#include <vector>

// A rectangular or linear array pattern and the positions it makes.
struct CKArrayPattern {
    int kind = 0;          // 0 rectangular, 1 linear at an angle
    int columns = 1, rows = 1;
    double pitchX = 10.0, pitchY = 10.0;
    int count = 1;         // linear
    double pitch = 10.0;   // linear
    double angle = 45.0;   // linear, degrees

    // The sets of copies a copy makes (positions other than the starting one).
    int64_t ckCopySets() const;
    // The step of the linear row.
    tagDVT2D ckLinearStep() const;
    // The offset of the last position (the move of the move mode).
    tagDVT2D ckLastOffset() const;
    // The offsets of the positions other than the starting one, in the order the preview
    // draws them: copy: row by row, column by column (linear: one step further each); move:
    // the last position only. Call only for a pattern whose copies fit.
    std::vector<tagDVT2D> ckOffsets(int copy) const;
};

class CKOpMovArray : public CKOpMove {
public:
    CKOpMovArray(int copy, int symbol);
    const char* ckClassName() const override { return "CKOpMovArray"; }

    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    int ckOnStep() override;
    UINT ckGetCmdNameID() override;
    UINT ckGetModeNameID() override;
    UINT ckGetPopupMenuID() override;
    BOOL ckDrawOpe(CKDC& dc, int arg) override;
    UINT ckGetStepMessageID() override { return m_pattern.kind ? 10865 : 10864; }
    BOOL ckIsSymbolMode() override { return (m_nCmdID == 1204 || m_nCmdID == 1566) ? 1 : 0; }
    void ckOnMovePoint(UINT flags) override;
    BOOL ckIsDragDraw() override { return 0; }
    void ckOnDrawOpe(CKDC& dc) override;
    BOOL ckGetOpeReg2D(CKDReg2D& region) override;
    unsigned ckGetPmodeFlags() override { return 0; }
    int ckOnCmdParam(CKCmdPack* pack) override;
    void ckSetCmdValue(int index, double value, int mode) override;
    void ckUpdateCmdUI(int index, CCmdUI* cmdUI) override;
    const CKRBarItemDef* ckGetRBarDef() override;
    void ckDoRBarExchange(CKRBarExchange* ex) override;

    // The pattern fits what one edit may add for the current selection (always in move mode).
    BOOL ckPatternFits(const CKArrayPattern& pattern) const;
    // Makes the array (copy) or moves the selection to the pattern's last position.
    int ckExecute();

    void OnBarCopyToggle();
    void OnBarCount(int which);
    void OnBarPitch(int which);
    void OnBarAngle();
    void OnBarKind();

    // ---- data ----
    CKArrayPattern m_pattern;
    // Kept from construction; nothing else uses it.
    CKDReg2D m_regUnused;
    int m_bExecuted = 0;
    tagDVT2D m_vtExecuted{0.0, 0.0};

protected:
    void ckBuildMsgMap(CKOpMsgMap& map) override;
};

class CKOpRArray : public CKOpMove {
public:
    explicit CKOpRArray(int copy);
    const char* ckClassName() const override { return "CKOpRArray"; }

    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    int ckOnStep() override;
    UINT ckGetModeNameID() override { return 10134; }
    UINT ckGetPopupMenuID() override { return 472; }
    BOOL ckDrawOpe(CKDC& dc, int arg) override;
    UINT ckGetStepMessageID() override { return 10867; }
    void ckOnMovePoint(UINT flags) override;
    BOOL ckIsDragDraw() override { return 0; }
    void ckOnDrawOpe(CKDC& dc) override;
    BOOL ckGetOpeReg2D(CKDReg2D& region) override;
    int ckOnCmdParam(CKCmdPack* pack) override;
    const CKRBarItemDef* ckGetRBarDef() override;
    void ckDoRBarExchange(CKRBarExchange* ex) override;

    // The count fits what one edit may add for the current selection (always in move mode).
    BOOL ckCountFits(int count) const;

    void OnBarCopyToggle();
    void OnBarCount();
    void OnBarAngle();

    // ---- data ----
    double m_dStepAngle = 45.0; // degrees
    int m_nCount = 1;           // positions, the selection's own included
    int m_bExecuted = 0;
    tagDVT2D m_vtExecuted{0.0, 0.0};

protected:
    void ckBuildMsgMap(CKOpMsgMap& map) override;
};
