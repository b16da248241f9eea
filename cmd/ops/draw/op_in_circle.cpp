#include "cmd/ops/draw/op_in_circle.h"

int ckLoadStyle(CKOperate* op) {
    (void)op;
    return 0;
}

int kCircleByCentreRadius(double, const tagDVT2D&, CZlCirc&) { return 0; }
int kCircleByCentrePoint(const tagDVT2D&, const tagDVT2D&, CZlCirc&) { return 0; }
int kCircleByDiameter(const tagDVT2D&, const tagDVT2D&, CZlCirc&) { return 0; }
int kCircleByRadius2Points(double, const tagDVT2D&, const tagDVT2D&, CZlCirc&) { return 0; }
int kCircleBy3Points(const tagDVT2D&, const tagDVT2D&, const tagDVT2D&, CZlCirc&) { return 0; }
int kCircleByCentreTangent(const tagDVT2D&, const tagDVT2D&, CZlEnt*, CZlCirc&, tagDVT2D*) { return 0; }
int kCircleByRadius2Tangents(double, const tagDVT2D&, const tagDVT2D&, CZlEnt*, CZlEnt*, CZlCirc&) { return 0; }
int kCircleBy2PointsTangent(const tagDVT2D&, const tagDVT2D&, const tagDVT2D&, CZlEnt*, CZlCirc&) { return 0; }
int kCircleBy2TangentsPoint(const tagDVT2D&, const tagDVT2D&, const tagDVT2D&, CZlEnt*, CZlEnt*, CZlCirc&) {
    return 0;
}
int kCircleByRadiusTangentPoint(double, const tagDVT2D&, const tagDVT2D&, CZlEnt*, CZlCirc&) { return 0; }
int kCircleBy3Tangents(const tagDVT2D&, const tagDVT2D&, const tagDVT2D&, CZlEnt*, CZlEnt*, CZlEnt*, CZlCirc&) {
    return 0;
}
int kSetArcEndsByDir(CZlArc&, const tagDVT2D*) { return 0; }

CKOpInCircle::CKOpInCircle(int kind0, int kind1, int kind2)
    : m_aKind{kind0, kind1, kind2}, m_aKindDef{kind0, kind1, kind2} {
    ckSetOverlayMode(1);
}
CKOpInCircle::~CKOpInCircle() = default;
BOOL CKOpInCircle::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                                unsigned autoFlags) {
    return CKOperate::ckInitialize(doc, srcDoc, base, cmdId, pointMax < 5 ? 5 : pointMax, autoFlags);
}
BOOL CKOpInCircle::ckRestart(int flag) { return CKOperate::ckRestart(flag); }
int CKOpInCircle::ckOnStep() { return CKOperate::ckOnStep(); }
int CKOpInCircle::ckBackStep(int n) { return CKOperate::ckBackStep(n); }
BOOL CKOpInCircle::ckReset(BOOL restart) { return CKOperate::ckReset(restart); }
UINT CKOpInCircle::ckGetEndMenuID() { return ckGetCmdNameID() == 10003 ? 426 : 425; }
_CZlEntAttr* CKOpInCircle::ckGetEntAttr(int) { return &m_circ; }
BOOL CKOpInCircle::ckIsPmodeEnabled() { return 1; }
UINT CKOpInCircle::ckGetStepMessageID() { return 0; }
void CKOpInCircle::ckOnDefChange(int arg) { CKOperate::ckOnDefChange(arg); }
int CKOpInCircle::ckGetUndoMode() { return 0; }
void CKOpInCircle::ckOnMovePoint(UINT flags) { CKOperate::ckOnMovePoint(flags); }
void CKOpInCircle::ckOnInputTermpoint(int) {}
BOOL CKOpInCircle::ckIsEnableTermpoint() { return 0; }
tagDVT2D* CKOpInCircle::ckGetStepBasePointPtr() { return nullptr; }
void CKOpInCircle::ckOnDrawOpe(CKDC&) {}
BOOL CKOpInCircle::ckGetOpeReg2D(CKDReg2D&) { return 0; }
unsigned CKOpInCircle::ckGetPmodeFlags() { return 0x201; }
void CKOpInCircle::ckClearNaviState() {}
int CKOpInCircle::ckOnCmdParam(CKCmdPack*) { return 0; }
void CKOpInCircle::ckSetCmdValue(int index, double value, int mode) { CKOperate::ckSetCmdValue(index, value, mode); }
void CKOpInCircle::ckUpdateCmdUI(int index, CCmdUI* cmdUI) { CKOperate::ckUpdateCmdUI(index, cmdUI); }
const CKRBarItemDef* CKOpInCircle::ckGetRBarDef() { return nullptr; }
void CKOpInCircle::ckDoRBarExchange(CKRBarExchange* ex) { CKOperate::ckDoRBarExchange(ex); }
CZlEnt* CKOpInCircle::ckGetPreviewEnt() { return nullptr; }
int CKOpInCircle::ckGetInputCount() { return 2; }
BOOL CKOpInCircle::ckIsInputDone() { return m_nPoint >= ckGetInputCount() ? 1 : 0; }
void CKOpInCircle::ckOnCircleDone() {}
int CKOpInCircle::ckGetInputKind(int) { return 0; }
BOOL CKOpInCircle::ckIsRadiusLockAllowed() { return 0; }
void CKOpInCircle::ckSetInputKind(int) {}
int CKOpInCircle::ckCalcCircle(const tagDVT2D*, CZlEnt* const*, int) { return 0; }
void CKOpInCircle::ckSetRadiusLock(int, double) {}
void CKOpInCircle::ckOnFinish() {}
void CKOpInCircle::ckLoadStyle() { ::ckLoadStyle(this); }
void CKOpInCircle::OnBarRadiusLock() {}
void CKOpInCircle::OnBarRadius() {}
void CKOpInCircle::OnBarRepeat() {}
void CKOpInCircle::OnBarRadiusMode() {}
void CKOpInCircle::OnBarTangent() {}
void CKOpInCircle::ckBuildMsgMap(CKOpMsgMap& map) { CKOperate::ckBuildMsgMap(map); }
void CKOpInCircle::ckDropTangent(int) {}
CZlEnt* CKOpInCircle::ckTangentAt(const tagDVT2D&) { return nullptr; }
int CKOpInCircle::ckRadiusItem() const { return m_bDiameter ? 166 : 164; }
void CKOpInCircle::ckWriteRadiusLock() {}

CKOpInArc::CKOpInArc(int kind0, int kind1, int kind2) : CKOpInCircle(kind0, kind1, kind2) {}
CKOpInArc::~CKOpInArc() = default;
BOOL CKOpInArc::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                             unsigned autoFlags) {
    return CKOpInCircle::ckInitialize(doc, srcDoc, base, cmdId, pointMax, autoFlags);
}
int CKOpInArc::ckOnStep() { return CKOpInCircle::ckOnStep(); }
int CKOpInArc::ckBackStep(int n) { return CKOpInCircle::ckBackStep(n); }
BOOL CKOpInArc::ckReset(BOOL restart) { return CKOpInCircle::ckReset(restart); }
_CZlEntAttr* CKOpInArc::ckGetEntAttr(int) { return &m_arc; }
UINT CKOpInArc::ckGetStepMessageID() { return CKOpInCircle::ckGetStepMessageID(); }
void CKOpInArc::ckOnDefChange(int arg) { CKOpInCircle::ckOnDefChange(arg); }
void CKOpInArc::ckOnMovePoint(UINT flags) { CKOpInCircle::ckOnMovePoint(flags); }
tagDVT2D* CKOpInArc::ckGetStepBasePointPtr() { return CKOpInCircle::ckGetStepBasePointPtr(); }
unsigned CKOpInArc::ckGetPmodeFlags() { return CKOpInCircle::ckGetPmodeFlags(); }
void CKOpInArc::ckClearNaviState() { CKOpInCircle::ckClearNaviState(); }
int CKOpInArc::ckOnCmdParam(CKCmdPack* pack) { return CKOpInCircle::ckOnCmdParam(pack); }
void CKOpInArc::ckSetCmdValue(int index, double value, int mode) { CKOpInCircle::ckSetCmdValue(index, value, mode); }
void CKOpInArc::ckUpdateCmdUI(int index, CCmdUI* cmdUI) { CKOpInCircle::ckUpdateCmdUI(index, cmdUI); }
const CKRBarItemDef* CKOpInArc::ckGetRBarDef() { return CKOpInCircle::ckGetRBarDef(); }
void CKOpInArc::ckDoRBarExchange(CKRBarExchange* ex) { CKOpInCircle::ckDoRBarExchange(ex); }
CZlEnt* CKOpInArc::ckGetPreviewEnt() { return CKOpInCircle::ckGetPreviewEnt(); }
void CKOpInArc::ckOnCircleDone() {}
void CKOpInArc::OnBarEndMode() {}
void CKOpInArc::OnBarStartAngle() {}
void CKOpInArc::OnBarEndAngle() {}
void CKOpInArc::OnBarArcLength() {}
void CKOpInArc::ckBuildMsgMap(CKOpMsgMap& map) { CKOpInCircle::ckBuildMsgMap(map); }
void CKOpInArc::ckLeaveArcPhase(CKDReg2D*) {}
void CKOpInArc::ckEnterAngle(double) {}
