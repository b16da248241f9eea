#pragma once
// A figure under a symbol for the symbol edit tests, and queries of member runs.

#include "tests/db/copy_support.h"

#include "db/core/circ.h"
#include "db/core/ent_attr.h"
#include "db/core/line.h"
#include "db/edit/undo/cmd_tree.h"
#include "db/geom/sub_grp.h"
#include "db/special/symb.h"
#include "platform/file.h"

#include <vector>

namespace tvtest {

inline constexpr double kSymbScales[] = {1e-3, 1.0, 1e3, 1e7};

// The figure: 0..6 horizontal lines y = k s (k = -3..3) from x = -10 s to 10 s | 7 symbol at
// centre with a square border of half side 1.4 s | 8 member circle of radius 0.5 s at centre
// (popped in under mode 5) | 9 vertical line at x = 8 s.
inline constexpr int kFigSymb = 7;
inline constexpr int kFigCount = 10;

inline CZlSymb* squareSymbol(const tagDVT2D& c, double half, BYTE mode) {
    auto* sy = new CZlSymb();
    sy->m_vtIns = c;
    sy->m_bySymb = mode;
    const CKDReg2D box(c.x - half, c.y - half, c.x + half, c.y + half);
    CZlSubGrp rect(box);
    sy->m_border.theSubGrp().coAppendMv(rect);
    sy->m_border.m_reg = box;
    return sy;
}

inline void fillSymbFigure(CZlEntGrp& g, double s, const tagDVT2D& centre, BYTE mode) {
    for (int k = -3; k <= 3; ++k) {
        auto* l = new CZlLine(_CZlEntAttr(), {-10.0 * s, k * s}, {10.0 * s, k * s});
        l->m_wLayer = WORD(4 + k);
        g.ckInc(l, 1, 0, nullptr);
    }
    g.ckInc(squareSymbol({centre.x * s, centre.y * s}, 1.4 * s, mode), 1, 0, nullptr);
    auto* m = new CZlCirc({centre.x * s, centre.y * s}, 0.5 * s);
    m->m_bySymb = 1;
    if (mode == 5) m->m_wFlag |= _CZlEntAttr::POPIN;
    g.ckInc(m, 1, 0, nullptr);
    g.ckInc(new CZlLine(_CZlEntAttr(), {8.0 * s, -5.0 * s}, {8.0 * s, 5.0 * s}), 1, 0, nullptr);
}

// The first symbol of the group (index into index when given).
inline CZlSymb* symbAt(CZlEntGrp& g, int* index = nullptr) {
    for (int i = 0; i < g.ckGetEntCn(); ++i)
        if (auto* s = dynamic_cast<CZlSymb*>(g.ckGetEntAt(i))) {
            if (index) *index = i;
            return s;
        }
    return nullptr;
}

// Selects the first selected symbol (the first symbol when none is) with its whole run.
inline void selectSymbolRun(CZlEntGrp& g) {
    int at = -1;
    for (int i = 0; i < g.ckGetEntCn() && at < 0; ++i)
        if (g.ckGetEntAt(i)->ckType() == 27 && g.ckGetEntAt(i)->ckIsSelected()) at = i;
    if (at < 0) symbAt(g, &at);
    if (at < 0) return;
    g.ckGetEntAt(at)->_ckSelOn();
    const int n = CZlEntGrp::s_ckGetSymbMemberOneCn(at + 1, g.ckGetEntCn(), g.ckGetEntData());
    for (int i = at + 1; i <= at + n; ++i) g.ckGetEntAt(i)->_ckSelOn();
    g.ckReBuildGrpCnAr(1);
    // A selected symbol's extent takes its border.
    g.ckGetEntAt(at)->ckCalReg2D(nullptr, &g);
    g.ckReGetReg2D(nullptr, 0);
}

struct SymbRunInfo {
    int members = 0;
    int popped = 0;
};

// The run of the first symbol.
inline SymbRunInfo runOf(CZlEntGrp& g) {
    SymbRunInfo r;
    int at = -1;
    if (!symbAt(g, &at)) return r;
    r.members = CZlEntGrp::s_ckGetSymbMemberOneCn(at + 1, g.ckGetEntCn(), g.ckGetEntData());
    for (int i = at + 1; i <= at + r.members; ++i)
        if (g.ckGetEntAt(i)->m_wFlag & _CZlEntAttr::POPIN) ++r.popped;
    return r;
}

// Entities carrying the pop-in bit.
inline int hiddenCount(CZlEntGrp& g) {
    int n = 0;
    for (int i = 0; i < g.ckGetEntCn(); ++i)
        if (g.ckGetEntAt(i)->m_wFlag & _CZlEntAttr::POPIN) ++n;
    return n;
}

// The type codes of the recorded knots, oldest first.
inline std::vector<int> knotTypes(CZlBase& db) {
    std::vector<int> out;
    for (int i = 0; i < db.ckGetCmdCn(); ++i) out.push_back(db.thisCmdTree()->ckGetKnot(i).ckGetType());
    return out;
}

// The shot the symbol tests compare: identifiers cleared (pieces and copies are new entities
// with every replay), selection as a set.
inline DrawingShot symbShot(CZlEntGrp& g) { return copyShot(g, 0); }

// The same without the selection: a redone add brings its entities back unselected.
inline DrawingShot symbShotUnselected(CZlEntGrp& g) {
    DrawingShot d = symbShot(g);
    for (EntShot& e : d.ents) e.flag &= WORD(~_CZlEntAttr::SELECTED);
    d.selection.clear();
    return d;
}

// Whether symbol entities can be written as undo records in this tree.
inline bool symbolRecordsWritten() {
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    g.ckInc(squareSymbol({0.0, 0.0}, 1.0, 1), 1, 0, nullptr);
    plat::CMemFile f;
    const int one = 0;
    try {
        return g.ckWriteZilEnts(&f, 1, &one, 1) != 0;
    } catch (const plat::CException&) {
        return false;
    }
}

} // namespace tvtest
