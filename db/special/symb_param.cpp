// Parameter execution of symbols and file references.

#include "db/core/ppp_tbl.h"
#include "db/special/param_exe.h"
#include "db/special/ref_ent.h"
#include "db/special/symb.h"

#include <memory>

int CZlSymb::ckExecuteParam(_CKParamExeInfo& info, int n, _CZlPpp* items) {
    if (n <= 0 || !items) return 1;
    _CZlPpp::s_ckSort_wnSubEntInc(n, items);
    // The sort puts the items of sub-entity 0, the symbol itself, first. With n = 5 and own = 2,
    // two items move the point and the three from items + 2 go to the outline.
    const int own = _CZlPpp::s_ckGetSubPppCn(n, items, 0);
    tagDVT2D ins = m_vtIns;
    if (own > 0) info.ckGetDesVT(ins, &ins);
    if (own < n) {
        // Pieces that cannot take the change stay as they were.
        std::unique_ptr<CZlSubGrp> work(m_border.theSubGrp().ckDup());
        if (work) {
            zlparam::removedPieces().clear();
            work->ckExecuteParam(info, n - own, items + own);
            zlparam::removedPieces().clear();
            m_border.theSubGrp().ckEmpty();
            work->_ckDup(m_border.theSubGrp());
        }
    }
    m_vtIns = ins;
    coInvalidate();
    ckCalReg2D(nullptr, info.thisEntGrp());
    return 1;
}

// Ignores the items and shifts the whole reference by the movement of its insertion point.
int CZlRefEnt::ckExecuteParam(_CKParamExeInfo& info, int, _CZlPpp*) {
    tagDVT2D to = m_vtIns;
    info.ckGetDesRefVT(m_vtIns, m_vtIns, &to);
    const double dx = to.x - m_vtIns.x, dy = to.y - m_vtIns.y;
    if (dx != 0.0 || dy != 0.0) ckMove(dx, dy);
    return 1;
}
