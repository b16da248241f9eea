#include "db/core/prop.h"

int CZlProp::ckExInc(const ZlPropItem& item, int capacity) {
    const ZlPropItem v = item;
    // The caller's capacity is trusted only as far as the block really reaches.
    if (m_cn < capacity && m_cn < int(m_block.size())) {
        m_block[m_cn] = v;
        ++m_cn;
        return 1;
    }
    USHORT old = 0;
    if (!ckMemInc(1, &old)) return 0;
    m_block[old] = v;
    return 1;
}

std::unique_ptr<CZlProp> CZlProp::ckDup() const {
    if (m_cn == 0) return nullptr;
    return std::make_unique<CZlProp>(*this);
}
