#include "db/core/pic_info.h"

void CZlLayer::setBackShow(int on) {
    if (on) m_byStatus = BYTE((m_byStatus & ~ST_ONLY) | ST_BACK);
    else m_byStatus &= BYTE(~ST_BACK);
}

void CZlLayer::setOnlyShow(int on) {
    if (on) m_byStatus = BYTE((m_byStatus & ~ST_BACK) | ST_ONLY);
    else m_byStatus &= BYTE(~ST_ONLY);
}

CZlPicInfo::CZlPicInfo() {
    // Layers 1-8 take colours 1-8, 9-16 the extended colours 256-263, the rest 9-247.
    for (int i = 0; i < kLayerCn; ++i) {
        const int n = i + 1;
        m_layers[i].m_dwColor = DWORD(n <= 8 ? n : n <= 16 ? n + 247 : n - 8);
    }
}

CZlLayer* CZlPicInfo::ckGetLayer(int n) { return (n >= 1 && n <= kLayerCn) ? &m_layers[n - 1] : nullptr; }

void CZlPicInfo::ckSetLayerDisp(int index, int shown) {
    if (index < 0 || index >= kLayerCn) return;
    BYTE& st = m_layers[index].m_byStatus;
    st = shown ? BYTE(st & ~CZlLayer::ST_HIDDEN) : BYTE(st | CZlLayer::ST_HIDDEN);
}

void CZlPicInfo::ckSetCurLayer(int layer) {
    if (layer >= 1 && layer <= kLayerCn) m_byCurLayer = BYTE(layer);
}

CTvGroup* CZlPicInfo::ckGetTvGroup(int i) { return (i >= 0 && i < kGroupCn) ? &m_groups[i] : nullptr; }

int CZlPicInfo::ckIsTheTvGroupUsed(int i) const { return (i >= 0 && i < kGroupCn && m_byGroupUsed[i]) ? 1 : 0; }

char16_t* CZlPicInfo::ckGetTvGroupComment(int i) { return (i >= 0 && i < kGroupCn) ? m_szGroupComment[i] : nullptr; }
