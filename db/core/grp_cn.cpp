/*
 * Counts the entities of a group or selection by kind and classifies a selection from those
 * counts. A compile-time table turns a type code into a counter position, which kInc, kDec and
 * kGetCn use, while the sums read the counters directly. CKSelCnAr keeps a list of entity indexes
 * beside such a counter block. Its list and counters must change together, because
 * ckDetectOpSelEnt compares counter sums with the list length.
 */
#include "db/core/grp_cn.h"

#include <algorithm>
#include <array>

namespace {

// Counter position of each type code below 100; -1 where there is none.
constexpr std::array<signed char, 100> makeSlotTable() {
    std::array<signed char, 100> t{};
    // Zero is the position of LINE, so without this fill each unlisted code, such as 8, would
    // count as a line.
    for (auto& v : t) v = -1;
    using S = CZlGrpCn;
    t[1] = S::LINE;
    t[2] = S::POINT;
    t[3] = S::CIRC;
    t[4] = S::ARC;
    t[5] = S::OVAL;
    t[6] = S::EARC;
    t[7] = S::HOLE;
    t[9] = S::SPLINE;
    t[58] = S::NURBS;
    t[10] = S::ATEXT;
    t[11] = S::SYTEXT;
    // Codes 11 and 54 share one counter, as do 25 with 49 and 45 with 53, so the counts cannot
    // tell such a pair apart.
    t[54] = S::SYTEXT;
    t[12] = S::DIML;
    t[13] = S::DIMA;
    t[14] = S::DIMO;
    t[15] = S::DIMR;
    t[16] = S::DIMB;
    t[17] = S::DIMD;
    t[18] = S::DIMC;
    t[19] = S::DIMK;
    t[20] = S::DIMS;
    t[71] = S::DIMZ;
    t[21] = S::LLIN;
    t[22] = S::LTEXT;
    t[23] = S::BALN;
    t[24] = S::MARKER;
    t[56] = S::BALN2;
    t[57] = S::MARKER2;
    t[25] = S::FILL;
    t[49] = S::FILL;
    t[26] = S::PAINT;
    t[27] = S::SYMB;
    t[28] = S::RSYM;
    t[29] = S::RPICT;
    t[30] = S::SHEET;
    t[44] = S::PARAML;
    t[45] = S::PARAMR;
    t[53] = S::PARAMR;
    t[70] = S::PARAMA;
    t[46] = S::PLIST;
    t[48] = S::OLE;
    t[99] = S::BLOCK;
    t[60] = S::TOLER;
    t[61] = S::TOLLN;
    t[62] = S::DATUM;
    t[55] = S::IMGOBJ;
    return t;
}

constexpr std::array<signed char, 100> kSlotTable = makeSlotTable();

} // namespace

int CZlGrpCn::s_slotOf(int type) {
    // The range test must precede the table access, since codes below 0 or above 99 would index
    // outside it.
    if (type < 0 || type >= int(kSlotTable.size())) return -1;
    return kSlotTable[size_t(type)];
}

int CZlGrpCn::kInc(int type) {
    const int s = s_slotOf(type);
    return s < 0 ? 0 : ++m_cn[s];
}

int CZlGrpCn::kDec(int type) {
    const int s = s_slotOf(type);
    return s < 0 ? 0 : --m_cn[s];
}

int CZlGrpCn::kGetCn(int type) const {
    const int s = s_slotOf(type);
    return s < 0 ? 0 : m_cn[s];
}

void CZlGrpCn::ckEmpty() { std::fill(std::begin(m_cn), std::end(m_cn), 0); }

int CZlGrpCn::kGetReBlockCn() const {
    return m_cn[SYMB] + m_cn[RSYM] + m_cn[RPICT] + m_cn[PARAML] + m_cn[PARAMR] + m_cn[PARAMA];
}

int CZlGrpCn::kGetExFontCn() const {
    int n = m_cn[ATEXT] + m_cn[SYTEXT] + kGetDimCn();
    n += m_cn[LTEXT] + m_cn[BALN] + m_cn[MARKER] + m_cn[BALN2] + m_cn[MARKER2];
    return n + m_cn[TOLER] + m_cn[DATUM];
}

int CZlGrpCn::kGetDimCn() const {
    int n = 0;
    // Relies on the ten dimension positions standing together in Slot, from DIML to DIMZ.
    for (int s = DIML; s <= DIMZ; ++s) n += m_cn[s];
    return n;
}

int CZlGrpCn::kGetExLlinCn() const {
    return m_cn[LLIN] + m_cn[LTEXT] + m_cn[BALN] + m_cn[MARKER] + m_cn[BALN2] + m_cn[MARKER2] +
           kGetTolDatCn();
}

int CZlGrpCn::kGetKindTotal() const {
    // IMGOBJ stands among the state counters, outside the LINE to DATUM run, so it is added
    // separately.
    int n = m_cn[IMGOBJ];
    for (int s = LINE; s <= DATUM; ++s) n += m_cn[s];
    return n;
}

bool CZlGrpCn::operator==(const CZlGrpCn& o) const { return std::equal(std::begin(m_cn), std::end(m_cn), o.m_cn); }

// --- CKSelCnAr ---

int CKSelCnAr::coGetMinMax(int& mn, int& mx) const {
    // With an empty list mn and mx stay unchanged, so callers must test the result before using
    // them.
    if (GetSize() == 0) return 0;
    mn = int(GetAt(0));
    mx = mn;
    for (int i = 1; i < GetSize(); ++i) {
        const int v = int(GetAt(i));
        mn = std::min(mn, v);
        mx = std::max(mx, v);
    }
    return 1;
}

void CKSelCnAr::kIncCnAr(int type, int index) {
    m_cn.kInc(type);
    Add(UINT(index));
}

void CKSelCnAr::kDecCnAr(int type, int position) {
    // The type must be the one passed to kIncCnAr for this entry; position is a place in the list,
    // as ckFind returns it, not an entity index.
    m_cn.kDec(type);
    RemoveAt(position);
}

int CKSelCnAr::ckFind(int index) const {
    for (int i = 0; i < GetSize(); ++i)
        if (int(GetAt(i)) == index) return i;
    return -1;
}

void CKSelCnAr::ckEmptySel() {
    SetSize(0);
    m_cn.ckEmpty();
}

int CKSelCnAr::ckDetectOpSelEnt() const {
    using S = CZlGrpCn;
    const int n = GetSize();
    const CZlGrpCn& c = m_cn;
    auto all = [&](int v) { return v == n; };
    auto k = [&](int slot) { return c.kGetSlot(slot); };
    // With an empty selection every zero counter would equal n, and the first test would report
    // lines.
    if (n == 0) return 0;
    if (all(k(S::LINE))) return 1;
    if (all(k(S::POINT))) return 2;
    // Arcs alone must be tested before the sum with circles: three arcs give 4, but two arcs and a
    // circle give 3.
    if (all(k(S::ARC))) return 4;
    if (all(k(S::CIRC) + k(S::ARC))) return 3;
    if (all(k(S::OVAL) + k(S::EARC))) return 5;
    if (all(k(S::HOLE))) return 7;
    if (all(k(S::SPLINE))) return 9;
    if (all(k(S::NURBS))) return 58;
    if (all(k(S::ATEXT))) return 10;
    if (all(k(S::SYTEXT))) return 54;
    if (all(c.kGetDimCn())) return 102;
    if (all(k(S::TOLER))) return 60;
    if (all(k(S::TOLLN))) return 61;
    if (all(k(S::DATUM))) return 62;
    if (all(k(S::TOLER) + k(S::TOLLN))) return 63;
    if (all(c.kGetTolDatCn())) return 64;
    if (all(k(S::LLIN))) return 21;
    if (all(k(S::LTEXT))) return 22;
    if (all(k(S::BALN))) return 23;
    if (all(k(S::MARKER))) return 24;
    if (all(k(S::BALN2))) return 56;
    if (all(k(S::MARKER2))) return 57;
    if (all(k(S::BALN2) + k(S::MARKER2))) return 105;
    // Reached only when no narrower leader test matched: two BALN and one MARKER make n 3, fail
    // each single test and return 103.
    if (all(c.kGetExLlinCn())) return 103;
    if (all(k(S::FILL))) return 49;
    if (all(k(S::PAINT))) return 26;
    if (all(k(S::SYMB))) return 27;
    if (all(k(S::RSYM))) return 28;
    if (all(k(S::RPICT))) return 29;
    if (all(c.kGetParamCn())) return 44;
    if (all(k(S::PLIST))) return 46;
    if (all(k(S::OLE))) return 48;
    if (all(c.kGetExFontCn())) return 101;
    if (all(k(S::IMGOBJ))) return 55;
    if (all(k(S::BLOCK))) return 99;
    return 0;
}
