#include "db/core/ppp_tbl.h"

#include <algorithm>

int CZlPppTbl::ckSet(int i, const _CZlPpp& item) {
    if (i < 0 || i >= m_cn) return 0;
    m_block[size_t(i)] = item;
    return 1;
}

int CZlPppTbl::ckIns(int i, const _CZlPpp& item) {
    const _CZlPpp v = item;
    USHORT old = 0;
    if (!ckMemInc(1, &old)) return 0;
    if (i < 0 || i > old) i = old;
    std::move_backward(m_block.begin() + i, m_block.begin() + old, m_block.begin() + old + 1);
    m_block[size_t(i)] = v;
    return 1;
}

int CZlPppTbl::ckDel(int i) {
    if (i < 0 || i >= m_cn) return 0;
    std::move(m_block.begin() + i + 1, m_block.begin() + m_cn, m_block.begin() + i);
    --m_cn;
    return 1;
}

std::unique_ptr<CZlPppTbl> CZlPppTbl::ckDup() const {
    if (m_cn == 0) return nullptr;
    return std::make_unique<CZlPppTbl>(*this);
}

// Collecting the points of one parameter comes with the parameter tables; nothing until then.
int CZlPppTbl::ckGetParamPnts(int, CZlPppTbl&) const { return 0; }
