#include "cmd/ops/edit/op_move.h"

#include "cmd/app/cmd_table.h"
#include "cmd/app/doc.h"
#include "cmd/ops/core/op_msg_map.h"

// ---- the selection-edit base ----

void CKOpSeledEdit::ckOnEditUndo() {
    CKOperate::ckOnEditUndo();
}

void CKOpSeledEdit::ckOnEditRedo() {
    CKOperate::ckOnEditRedo();
}

// ---- the move command ----

CKOpMove::CKOpMove(int copy, int symbol) : m_bCopy(copy ? 1 : 0), m_bSymbol(symbol ? 1 : 0) {
    ckSetOverlayMode(1);
    m_regFrame.kPreReg();
}

CKOpMove::~CKOpMove() = default;

BOOL CKOpMove::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                            unsigned autoFlags) {
    return CKOpSeledEdit::ckInitialize(doc, srcDoc, base, cmdId, pointMax, autoFlags);
}
int CKOpMove::ckOnStep() { return CKOpSeledEdit::ckOnStep(); }
int CKOpMove::ckBackStep(int n) { return CKOpSeledEdit::ckBackStep(n); }
UINT CKOpMove::ckGetCmdNameID() { return m_bCopy ? 10085 : 10086; }
UINT CKOpMove::ckGetModeNameID() { return 10122; }
UINT CKOpMove::ckGetPopupMenuID() { return 471; }
int CKOpMove::ckGetCursorID() { return CKOpSeledEdit::ckGetCursorID(); }
BOOL CKOpMove::ckDrawOpe(CKDC& dc, int arg) { return CKOpSeledEdit::ckDrawOpe(dc, arg); }
BOOL CKOpMove::ckIsPmodeEnabled() { return 1; }
BOOL CKOpMove::ckHasPoint() { return CKOpSeledEdit::ckHasPoint(); }
UINT CKOpMove::ckGetStepMessageID() { return 10701; }
void CKOpMove::ckOnMovePoint(UINT flags) { CKOpSeledEdit::ckOnMovePoint(flags); }
BOOL CKOpMove::ckIsDragDraw() { return 0; }
void CKOpMove::ckOnDrawCapture(CKDC& dc) { CKOpSeledEdit::ckOnDrawCapture(dc); }
void CKOpMove::ckOnDrawOpe(CKDC& dc) { CKOpSeledEdit::ckOnDrawOpe(dc); }
BOOL CKOpMove::ckGetOpeReg2D(CKDReg2D& region) { return CKOpSeledEdit::ckGetOpeReg2D(region); }
int CKOpMove::ckGetSourceState() { return 0; }
void CKOpMove::ckChxAllOpeDocSrc(CZilDoc* doc) { CKOpSeledEdit::ckChxAllOpeDocSrc(doc); }
int CKOpMove::ckOnCmdParam(CKCmdPack* pack) { return CKOpSeledEdit::ckOnCmdParam(pack); }
void CKOpMove::ckSetCmdValue(int index, double value, int mode) { CKOpSeledEdit::ckSetCmdValue(index, value, mode); }
void CKOpMove::ckUpdateCmdUI(int index, CCmdUI* cmdUI) { CKOpSeledEdit::ckUpdateCmdUI(index, cmdUI); }
const CKRBarItemDef* CKOpMove::ckGetRBarDef() { return nullptr; }
void CKOpMove::ckDoRBarExchange(CKRBarExchange* ex) { CKOpSeledEdit::ckDoRBarExchange(ex); }
void CKOpMove::ckOnSelChanged() {}
BOOL CKOpMove::ckDrawMoveFrame(CKDC&) { return 0; }
BOOL CKOpMove::ckDrawMoveFrameSrc(CKDC&) { return 0; }
int CKOpMove::ckStepMove() { return m_nPoint; }
int CKOpMove::ckStepMoveSrc() { return m_nPoint; }
int CKOpMove::ckBackStepMove(int n) { return CKOpSeledEdit::ckBackStep(n); }
int CKOpMove::ckBackStepMoveSrc(int n) { return CKOpSeledEdit::ckBackStep(n); }
void CKOpMove::ckResetMove() {}
BOOL CKOpMove::ckGetDragTrans(CKTrans&) { return 0; }
CKOpMove* CKOpMove::ckGetSourceMove() { return nullptr; }
void CKOpMove::ckApplyFix(tagDVT2D& point) const {
    if (m_bFixX) point.x = m_dFixX;
    if (m_bFixY) point.y = m_dFixY;
}
BOOL CKOpMove::ckCalcFrameReg() { return 0; }
void CKOpMove::ckGetFrameCorners(tagDVT2D corners[4]) {
    for (int i = 0; i < 4; ++i) corners[i] = tagDVT2D{0.0, 0.0};
}
double CKOpMove::ckGetRotAngle() const { return m_nRotCount * m_dRotStep * 0.017453292519943295; }
void CKOpMove::ckCopyFromSource(BOOL) {}
void CKOpMove::ckRedrawMoveOpe() {}
BOOL CKOpMove::ckSourceHasBase() { return 0; }
void CKOpMove::OnBarCopyMode() {}
void CKOpMove::OnBarScale() {}
void CKOpMove::OnUpdateBarScale(CCmdUI*) {}
void CKOpMove::OnBarCoordMode(UINT) {}
void CKOpMove::OnUpdateBarCoordMode(CCmdUI*) {}
void CKOpMove::OnBarFixX() {}
void CKOpMove::OnBarFixXCmd() {}
void CKOpMove::OnBarFixY() {}
void CKOpMove::OnBarFixYCmd() {}
void CKOpMove::OnBarRotStep() {}
void CKOpMove::OnBarRotCheck() {}
void CKOpMove::OnBarMirror() {}
void CKOpMove::OnUpdateBarMirror(CCmdUI*) {}
void CKOpMove::ckBuildMsgMap(CKOpMsgMap& map) { CKOpSeledEdit::ckBuildMsgMap(map); }
void CKOpMove::ckOnBarFix(int, BOOL) {}
