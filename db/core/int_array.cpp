#include "db/core/int_array.h"

#include <algorithm>
#include <new>
#include <unordered_set>

CKIntAr::CKIntAr(int n) { ckAlloc(n); }

CKIntAr::CKIntAr(const CKIntAr& o) : m_cn(0), m_cnMax(0) { *this = o; }

CKIntAr& CKIntAr::operator=(const CKIntAr& o) {
    if (this == &o) return *this;
    std::unique_ptr<int[]> buf;
    if (o.m_pBuf && o.m_cnMax > 0) {
        buf.reset(new int[size_t(o.m_cnMax)]);
        std::copy(o.m_pBuf.get(), o.m_pBuf.get() + o.m_cn, buf.get());
    }
    m_pBuf = std::move(buf);
    m_cn = m_pBuf ? o.m_cn : 0;
    m_cnMax = m_pBuf ? o.m_cnMax : 0;
    return *this;
}

CKIntAr::CKIntAr(CKIntAr&& o) noexcept : m_cn(o.m_cn), m_pBuf(std::move(o.m_pBuf)), m_cnMax(o.m_cnMax) {
    o.m_cn = 0;
    o.m_cnMax = 0;
}

CKIntAr& CKIntAr::operator=(CKIntAr&& o) noexcept {
    if (this == &o) return *this;
    m_pBuf = std::move(o.m_pBuf);
    m_cn = o.m_cn;
    m_cnMax = o.m_cnMax;
    o.m_cn = 0;
    o.m_cnMax = 0;
    return *this;
}

int CKIntAr::ckAlloc(int n) {
    if (n == 0) {
        ckEmpty();
        return 1;
    }
    if (n < 0) return 0;
    int* p = new (std::nothrow) int[size_t(n)];
    if (!p) return 0;
    m_pBuf.reset(p);
    m_cnMax = n;
    // The count is left as it is; keep it inside the new buffer.
    if (m_cn > n) m_cn = n;
    return 1;
}

bool CKIntAr::realloc(int cap) {
    int* p = new (std::nothrow) int[size_t(cap)];
    if (!p) return false;
    if (m_pBuf) std::copy(m_pBuf.get(), m_pBuf.get() + std::min(m_cn, cap), p);
    m_pBuf.reset(p);
    m_cnMax = cap;
    return true;
}

void CKIntAr::kInc(int v) {
    if (!m_pBuf || m_cn + 1 >= m_cnMax) {
        // Like the framework's allocation, running out of memory is not survivable here. A
        // large array grows by half its size, so that filling it costs no more than linear.
        const int cap = m_pBuf ? m_cnMax : 0;
        if (!realloc(cap + std::max(kGrowStep, cap / 2))) throw std::bad_alloc();
    }
    m_pBuf[size_t(m_cn++)] = v;
}

void CKIntAr::kInc(const CKIntAr& other, int unique) {
    const CKIntAr src = (&other == this) ? CKIntAr(other) : CKIntAr();
    const CKIntAr& from = (&other == this) ? src : other;
    if (!unique) {
        for (int i = 0; i < from.m_cn; ++i) kInc(from.m_pBuf[size_t(i)]);
        return;
    }
    std::unordered_set<int> seen;
    seen.reserve(size_t(m_cn + from.m_cn));
    for (int i = 0; i < m_cn; ++i) seen.insert(m_pBuf[size_t(i)]);
    for (int i = 0; i < from.m_cn; ++i) {
        const int v = from.m_pBuf[size_t(i)];
        if (seen.insert(v).second) kInc(v);
    }
}

void CKIntAr::kCopy(int n, const int* src) {
    if (n < 0) n = 0;
    if (n > m_cnMax && !realloc(n)) throw std::bad_alloc();
    for (int i = 0; i < n; ++i) m_pBuf[size_t(i)] = src ? src[i] : i;
    m_cn = n;
}

bool CKIntAr::kIsThere(int v) const {
    if (!m_pBuf) return false;
    return std::find(m_pBuf.get(), m_pBuf.get() + m_cn, v) != m_pBuf.get() + m_cn;
}

void CKIntAr::ckSortINC() {
    if (m_pBuf && m_cn > 1) std::sort(m_pBuf.get(), m_pBuf.get() + m_cn);
}

void CKIntAr::ckMakeArrayMinMax(int start, int end) {
    const uint32_t span = uint32_t(end) - uint32_t(start);
    if (span > 0x7FFFFFFEu) return;
    const int n = int(span) + 1;
    int* p = new (std::nothrow) int[size_t(n)];
    if (!p) return;
    for (int i = 0; i < n; ++i) p[i] = start + i;
    m_pBuf.reset(p);
    m_cn = n;
    m_cnMax = n;
}

void CKIntAr::ckEmpty() {
    m_pBuf.reset();
    m_cn = 0;
    m_cnMax = 0;
}

void CKIntAr::ckSetCn(int n) {
    if (n < 0 || n > m_cnMax) tvdb::arrayIndexFault(n, m_cnMax + 1);
    m_cn = n;
}

// --- CKUIntArray ---

void CKUIntArray::SortINC() {
    if (m_nSize > 1)
        std::sort(m_buf.begin(), m_buf.begin() + m_nSize,
                  [](UINT a, UINT b) { return int32_t(a) < int32_t(b); });
}

int CKUIntArray::MakeArrayMinMax(int start, int end) {
    const uint32_t span = uint32_t(end) - uint32_t(start);
    if (span > 0x7FFFFFFEu) return 0;
    const int n = int(span) + 1;
    SetSize(n);
    for (int i = 0; i < n; ++i) m_buf[size_t(i)] = UINT(start + i);
    return n;
}

void CKUIntArray::coMake(const CKIntAr& src) {
    const int n = src.ckGetCn();
    SetSize(n);
    const int* p = src.ckGetData();
    for (int i = 0; i < n; ++i) m_buf[size_t(i)] = UINT(p[i]);
}

int CKUIntArray::GetSortAr(CKIntAr& out) const {
    if (m_nSize == 0) return 0;
    CKIntAr tmp(m_nSize);
    if (!tmp.ckGetData()) throw std::bad_alloc();
    std::vector<int> v(m_buf.begin(), m_buf.begin() + m_nSize);
    tmp.kCopy(m_nSize, v.data());
    tmp.ckSortINC();
    out = std::move(tmp);
    return 1;
}

bool CKUIntArray::operator==(const CKUIntArray& o) const {
    if (m_nSize != o.m_nSize) return false;
    return std::equal(m_buf.begin(), m_buf.begin() + m_nSize, o.m_buf.begin());
}

void CKUIntArray::SetMaxSize(int n, int grow) {
    if (n < 0) n = 0;
    const int prev = m_nSize;
    SetSize(n, grow);
    if (prev < n) m_nSize = prev;
}
