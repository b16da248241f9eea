#include "db/core/filter_state.h"

#include <cstring>

void _CZlFilterECPLLG::ckInit(int all) {
    const BYTE fill = all ? 1 : 0;
    const int32_t word = all ? 0x01010101 : 0;
    m_iKindOn = m_iColorOn = m_iPenOn = m_iLTypeOn = word;
    std::memset(m_byKind, fill, sizeof m_byKind);
    m_byCLine = m_byRes1 = m_byMarkup = m_byBlanked = fill;
    m_byLayerOn = m_byGroupOn = m_bySymbSub = m_byRes2 = fill;
    std::memset(m_byLayer, fill, sizeof m_byLayer);
    m_wGroup = all ? 0x0101 : 0;
    std::memset(m_byColor, fill, sizeof m_byColor);
    std::memset(m_byPen, fill, sizeof m_byPen);
    std::memset(m_byLType, fill, sizeof m_byLType);
    m_byRes3 = fill;
    if (all) {
        m_byLayerOn = m_byGroupOn = m_bySymbSub = 0;
        m_wGroup = 0;
    } else {
        m_bySymbSub = 1;
        m_wGroup = 1;
    }
    // The kinds summary keeps the fill value until the next recompute.
    m_iColorOn = m_iPenOn = m_iLTypeOn = 0;
    m_byRes2 = m_byMarkup = m_byBlanked = 0;
}

void _CZlFilterECPLLG::ckCheckDispAllOFF() { m_iKindOn = m_iColorOn = m_iPenOn = m_iLTypeOn = -1; }

void _CZlFilterProp::ckEmpty() {
    m_keys.clear();
    m_values.clear();
    m_checked.clear();
}
