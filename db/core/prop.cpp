#include "db/core/prop.h"

#include <QString>

#include <algorithm>

namespace {
// The text of a fixed-size field up to its first zero (the whole field without one).
template <std::size_t N> QString fixedText(const char16_t (&field)[N]) {
    return QString::fromUtf16(field, int(std::find(field, field + N, u'\0') - field));
}
} // namespace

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

int CZlProp::_ckGetDrawCZlProp(QString& out) const {
    if (m_cn <= 0 || m_block.empty()) return 0;
    const int n = std::min(int(m_cn), int(m_block.size()));
    for (int i = 0; i < n; ++i) {
        const ZlPropItem& it = m_block[size_t(i)];
        if (i > 0) out += QStringLiteral("\r\n");
        out += fixedText(it.m_szName).leftJustified(18, u' ');
        out += QStringLiteral(": ");
        out += fixedText(it.m_szValue);
    }
    return 1;
}
