// Value texts and symbols of the dimension input commands.

#include "cmd/ops/dim/op_dim.h"

#include "db/core/base.h"
#include "db/text/dim.h"

BOOL CKOpDim::ckGetSymbolValueText(QString& out) {
    out.clear();
    return 0;
}

const QString* CKOpDim::ckGetValueText(int which) {
    (void)which;
    return nullptr;
}

void CKOpDim::ckGetAutoValueText(QString& out, int which) {
    (void)which;
    out.clear();
}

double CKOpDim::ckGetAutoValue(int which) {
    (void)which;
    return 0.0;
}

void CKOpDim::ckSetValueText(const QString* text) { (void)text; }

// The user's value text (none: the automatic text) into the work dimension.
void CKOpDim::ckApplyValueText() {
    if (!m_pWorkDim || !m_pBase) return;
    m_pWorkDim->ckOpInDimValueStr(ckThisEntGrp(), &m_dimExAttr, m_pValueText.get());
    m_pWorkDim->ckClearValPost(0);
}

void CKOpDim::ckShowMeasuredValue() {}

int CKOpDim::ckSymbolCode() { return 0; }

int CKOpDim::ckSymbolCodeOf(int kind, int index) {
    (void)kind;
    (void)index;
    return 0;
}

BOOL CKOpDim::ckMakeSymbolText(QString& out) {
    out.clear();
    return 0;
}

QString CKOpDim::ckStripValueText(const QString& text) { return text; }

void CKOpDim::ckLoadUserSymbols() {}

int CKOpDim::ckGetFirstUserSymbol() { return -1; }

void CKOpDim::OnBarValueEdit() {}

void CKOpDim::OnBarDimStyle() {}

void CKOpDim::OnBarStyleRead() {}
