#include "cmd/ops/bars/op_mu_sel.h"

QString CDlgOpMuSel::ckTitle(int n) { return QStringLiteral("選択候補(%1)").arg(n); }

int CDlgOpMuSel::ckCreateFrame() { return 0; }

void CDlgOpMuSel::ckUpdateFromOpe(CKOperate* op) { m_pOperate = op; }

void CDlgOpMuSel::ckPlaceWindow(const CPoint* at) { (void)at; }

void CDlgOpMuSel::ckShow(BOOL show, BOOL delayed) {
    (void)delayed;
    if (!show) m_pOperate = nullptr;
}
