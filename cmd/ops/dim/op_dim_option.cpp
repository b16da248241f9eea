// Option bars, remembered values, value numbers and the option string of the dimension
// input commands.

#include "cmd/ops/dim/op_dim.h"

#include "cmd/ops/core/op_msg_map.h"

int CKOpDim::ckLoadCmdParam(int direction, int refresh) { return CKOperate::ckLoadCmdParam(direction, refresh); }

BOOL CKOpDim::ckGetOptionString(QString& text) {
    text.clear();
    return 0;
}

void CKOpDim::ckSetOptionString(const QString& text, int keepEnv, int refresh) {
    (void)text;
    (void)keepEnv;
    (void)refresh;
}

int CKOpDim::ckOnCmdParam(CKCmdPack* pack) {
    (void)pack;
    return 0;
}

void CKOpDim::ckSetCmdValue(int index, double value, int mode) {
    (void)index;
    (void)value;
    (void)mode;
}

void CKOpDim::ckUpdateCmdUI(int index, CCmdUI* cmdUI) {
    (void)index;
    (void)cmdUI;
}

const CKRBarItemDef* CKOpDim::ckGetRBarDef() { return nullptr; }

void CKOpDim::ckDoRBarExchange(CKRBarExchange* exchange) { CKOperate::ckDoRBarExchange(exchange); }

void CKOpDim::ckExLevelMode() {}

void CKOpDim::ckBuildMsgMap(CKOpMsgMap& map) { CKOperate::ckBuildMsgMap(map); }

void CKOpDim::OnBarSymbol() {}
void CKOpDim::OnBarDimColor() {}
void CKOpDim::OnBarDimPen() {}
void CKOpDim::OnBarDirection() {}
void CKOpDim::OnBarValueShift() {}
void CKOpDim::OnBarZeroDim() {}
void CKOpDim::OnBarChainMode() {}
void CKOpDim::OnBarSpacingText() {}
void CKOpDim::OnBarSpacingCheck() {}
void CKOpDim::OnBarSlantText() {}
void CKOpDim::OnBarSlantCheck() {}
void CKOpDim::OnBarShape() {}
void CKOpDim::OnBarLineRange() {}
void CKOpDim::OnBarMeasureTarget() {}
void CKOpDim::OnBarMeasureObj() {}
void CKOpDim::OnBarExtension() {}
void CKOpDim::OnBarValuePos() {}
void CKOpDim::OnBarMultiLevel() {}
void CKOpDim::OnBarLevel() {}
void CKOpDim::OnUpdateBarDirection(CCmdUI* cmdUI) { (void)cmdUI; }
void CKOpDim::OnUpdateBarValueEdit(CCmdUI* cmdUI) { (void)cmdUI; }
void CKOpDim::OnUpdateBarSlant(CCmdUI* cmdUI) { (void)cmdUI; }
void CKOpDim::OnUpdateBarValuePos(CCmdUI* cmdUI) { (void)cmdUI; }
void CKOpDim::OnUpdateBarLevel(CCmdUI* cmdUI) { (void)cmdUI; }
void CKOpDim::OnUpdateBarLineRange(CCmdUI* cmdUI) { (void)cmdUI; }
void CKOpDim::OnUpdateBarExtension(CCmdUI* cmdUI) { (void)cmdUI; }
