/*
 * Edits tables of parameter-point items, whose live entries are the first m_cn of m_block, and
 * arrays that tie such tables to entity numbers. Merging runs from the array level through
 * ckExAppend to ckExAppendItem, which looks each item up with ckSeek and then adds, keeps or
 * deletes it. The static counting helpers stop at the first larger m_wFlag, so they need items in
 * the ascending order that the sort produces.
 */
#include "db/core/ppp_tbl.h"

#include <algorithm>

// ---------------------------------------------------------------- items

void _CZlPpp::s_ckSort_wnSubEntInc(int n, _CZlPpp* items) {
    if (n < 2 || !items) return;
    // The sort is not stable: items with equal flags may change their relative order.
    std::sort(items, items + n, [](const _CZlPpp& a, const _CZlPpp& b) { return a.m_wFlag < b.m_wFlag; });
}

// For sorted flags 0, 0, 2, 5 and sub = 2 the result is 3, which is also the index of the first
// later item.
int _CZlPpp::s_ckGetSubPppCn(int n, const _CZlPpp* items, int sub) {
    int k = 0;
    while (k < n && int(items[k].m_wFlag) <= sub)
        ++k;
    return k;
}

// Feeding next back as sub walks the runs, starting from 0xFFFF: flags 0, 0, 2 give a run of 2,
// then a run of 1, then 0 with next untouched.
int _CZlPpp::s_ckGetNextSubPpp(int n, const _CZlPpp* items, int sub, int* next) {
    int i = 0;
    if (sub != 0xFFFF)
        while (i < n && int(items[i].m_wFlag) <= sub)
            ++i;
    if (i >= n) return 0;
    const int w = items[i].m_wFlag;
    if (next) *next = w;
    int k = 0;
    while (i + k < n && items[i + k].m_wFlag == w)
        ++k;
    return k;
}

// ---------------------------------------------------------------- table

int CZlPppTbl::ckSet(int i, const _CZlPpp& item) {
    if (i < 0 || i >= m_cn) return 0;
    m_block[size_t(i)] = item;
    return 1;
}

int CZlPppTbl::ckIns(int i, const _CZlPpp& item) {
    // Copied first, because item may refer to an entry of this table that growing or shifting
    // would disturb.
    const _CZlPpp v = item;
    USHORT old = 0;
    if (!ckMemInc(1, &old)) return 0;
    if (i < 0 || i > old) i = old;
    // The ranges overlap, so the move goes from the back: with i = 1 and old = 3, entries 1 and 2
    // go to 2 and 3. An index out of range was turned into an append above.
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
    // Null here means an empty table, not a failure.
    if (m_cn == 0) return nullptr;
    return std::make_unique<CZlPppTbl>(*this);
}

int CZlPppTbl::_ckDup(CZlPppTbl& other) const {
    if (&other != this) other = *this;
    return 1;
}

int CZlPppTbl::ckGetParamCn(DWORD id) const {
    int n = 0;
    for (int i = 0; i < m_cn; ++i)
        n += m_block[size_t(i)].m_dwParamID == id ? 1 : 0;
    return n;
}

// A result of 0 means either no match or that out could not be sized.
int CZlPppTbl::ckGetParamPnts(DWORD id, CZlPppTbl& out) const {
    const int n = ckGetParamCn(id);
    if (!out.ckSetCn(n, 0)) return 0;
    int k = 0;
    for (int i = 0; i < m_cn; ++i)
        if (m_block[size_t(i)].m_dwParamID == id) *out.ckGetItemI(k++) = m_block[size_t(i)];
    return k;
}

int CZlPppTbl::ckRemoveParamPnts(DWORD id) {
    const auto end = std::remove_if(m_block.begin(), m_block.begin() + m_cn,
                                    [id](const _CZlPpp& p) { return p.m_dwParamID == id; });
    m_cn = USHORT(end - m_block.begin());
    // The result is the number of items left, not the number removed.
    return m_cn;
}

void CZlPppTbl::ckExSetParamID(DWORD id) {
    for (int i = 0; i < m_cn; ++i)
        m_block[size_t(i)].m_dwParamID = id;
}

void CZlPppTbl::ckShiftParamID(int delta) {
    // A negative delta works through unsigned wraparound: 10 with delta -1 becomes 9.
    for (int i = 0; i < m_cn; ++i)
        m_block[size_t(i)].m_dwParamID += DWORD(delta);
}

int CZlPppTbl::ckAppendOther(const CZlPppTbl& other) {
    const CZlPppTbl src(other); // other may be this table
    const int n = src.ckGetCn();
    USHORT old = 0;
    if (!ckMemInc(n, &old)) return 0;
    for (int i = 0; i < n; ++i)
        m_block[size_t(old + i)] = *src.ckGetItemI(i);
    return m_cn;
}

int CZlPppTbl::ckSeek(const _CZlPpp& item) const {
    for (int i = 0; i < m_cn; ++i)
        if (m_block[size_t(i)].ckIsSamePnt(item)) return i;
    return -1;
}

int CZlPppTbl::ckExInc(const _CZlPpp& item) {
    const _CZlPpp v = item;
    USHORT old = 0;
    if (!ckMemInc(1, &old)) return 0;
    m_block[size_t(old)] = v;
    return 1;
}

int CZlPppTbl::ckExAppendItem(int remove, const _CZlPpp& item, int, int toggle) {
    const int at = ckSeek(item);
    if (at >= 0) {
        // toggle outranks remove: a present item is deleted by either flag, and an absent one is
        // added unless remove is set alone.
        if (remove || toggle) ckDel(at);
        return 1;
    }
    if (remove && !toggle) return 1;
    return ckExInc(item);
}

int CZlPppTbl::ckExAppend(int remove, const CZlPppTbl& other, int unused, int toggle) {
    // The copy keeps the loop steady when other is this table and items are being deleted from it.
    const CZlPppTbl src(other);
    for (int i = 0; i < src.ckGetCn(); ++i)
        if (!ckExAppendItem(remove, *src.ckGetItemI(i), unused, toggle)) return 0;
    return m_cn;
}

// ---------------------------------------------------------------- arrays of entries

int CZlExPppTbl::s_ckInc(Ar& ar, int ent, const CZlPppTbl& tbl) {
    auto e = std::unique_ptr<CZlExPppTbl>(new (std::nothrow) CZlExPppTbl());
    if (!e) return 0;
    e->m_iEnt = ent;
    // No search for an existing entry is made here; with duplicates, s_ckFind returns the first.
    e->m_tbl = tbl;
    ar.push_back(std::move(e));
    return 1;
}

CZlExPppTbl* CZlExPppTbl::s_ckFind(const Ar& ar, int ent) {
    for (const auto& e : ar)
        if (e && e->m_iEnt == ent) return e.get();
    return nullptr;
}

int CZlExPppTbl::s_ckExInc(int remove, Ar& ar, int unused, int toggle, int ent, const CZlPppTbl& tbl) {
    for (size_t i = 0; i < ar.size(); ++i) {
        CZlExPppTbl* e = ar[i].get();
        if (!e || e->m_iEnt != ent) continue;
        // Counts are compared because the result of ckExAppend is 0 both on failure and for an
        // emptied table.
        const int before = e->m_tbl.ckGetCn();
        e->m_tbl.ckExAppend(remove, tbl, unused, toggle);
        const int after = e->m_tbl.ckGetCn();
        if (after == 0) ar.erase(ar.begin() + std::ptrdiff_t(i));
        return after != before ? 1 : 0;
    }
    if (remove && !toggle) return 1;
    return s_ckInc(ar, ent, tbl);
}

void CZlExPppTbl::s_ckExSetParamID(Ar& ar, DWORD id) {
    for (auto& e : ar)
        if (e) e->m_tbl.ckExSetParamID(id);
}

int CZlExPppTbl::s_ckGetEntAr(const Ar& ar, std::vector<int>& out) {
    out.clear();
    out.reserve(ar.size() + 1);
    for (const auto& e : ar)
        if (e) out.push_back(e->m_iEnt);
    return int(out.size());
}

int CZlExPppTbl::s_ckCopyPtrAr(Ar& dest, const Ar& src) {
    // Emptying dest would destroy the source if both were the same array.
    if (&dest == &src) return 1;
    s_ckEmptyPtrAr(dest);
    for (const auto& e : src)
        if (e) s_ckInc(dest, e->m_iEnt, e->m_tbl);
    return 1;
}

void CZlExPppTbl::s_ckEmptyPtrAr(Ar& ar) {
    // Swapping with a temporary also releases the array's own storage, which clear could keep.
    Ar().swap(ar);
}
