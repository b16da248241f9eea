// The layer and drawing-group tests of the picture information.

#include "db/core/pic_info.h"

// Any nonzero status counts here, not just ST_HIDDEN; one-layer display answers 1 without a scan.
int CZlPicInfo::ckGetAllLayerDispFlag() const {
    if (m_bOneLayerDisp) return 1;
    for (const CZlLayer& l : m_layers)
        if (l.m_byStatus) return 1;
    return 0;
}

int CZlPicInfo::ckGetAllGrpDispFlag() const {
    for (const CTvGroup& g : m_groups)
        if (g.m_dwDisp == 0) return 1;
    return 0;
}

// An index out of range answers 1, not the 0 that ckGetAllGrpDispFlag looks for.
int CZlPicInfo::ckGetTvGroupDispState(int i) const {
    return (i >= 0 && i < kGroupCn) ? int(m_groups[i].m_dwDisp) : 1;
}

int CZlPicInfo::coIsAbleLayer(int index, int mode) const {
    // m_byCurLayer counts from 1, index from 0: at 3 only index 2 passes, whatever the mode.
    if (m_bOneLayerDisp) return index == m_byCurLayer - 1 ? 1 : 0;
    // No layer record: nothing hides it.
    if (index < 0 || index >= kLayerCn) return 1;
    const CZlLayer& l = m_layers[index];
    switch (mode) {
    case 1: return l.isAbleSnap();
    case 2: return l.isAbleSel();
    default: return (l.m_byStatus & CZlLayer::ST_HIDDEN) ? 0 : 1;
    }
}
