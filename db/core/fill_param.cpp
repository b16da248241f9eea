// Parameter execution of fills and paints: the outline's pieces follow the change; pieces
// that collapse leave the outline, which must still close around an area.

#include "db/core/fill.h"
#include "db/core/paint.h"
#include "db/core/ppp_tbl.h"
#include "db/geom/tv_loop.h"
#include "db/special/param_exe.h"

#include <algorithm>

namespace {

// A working copy of an outline whose chains can be analysed again.
class ExeLoop : public _CTvLoop {
public:
    int reChain() {
        m_chainAr.clear();
        m_nChain = 0;
        return ckCheckChain();
    }
};

// Executes the piece items on a copy of loop and puts the copy back; 0 (loop unchanged)
// when the outline no longer closes around an area. Points of other parameters in table
// follow the dropped pieces.
int executeLoop(_CTvLoop& loop, CZlPppTbl* table, _CKParamExeInfo& info, int n, _CZlPpp* items) {
    ExeLoop work;
    if (!loop._ckCopy_CTvLoop(work)) return 0;
    std::vector<int>& removed = zlparam::removedPieces();
    removed.clear();
    work.theSubGrp().ckExecuteParam(info, n, items);
    std::vector<int> gone = removed;
    removed.clear();
    std::sort(gone.begin(), gone.end());
    gone.erase(std::unique(gone.begin(), gone.end()), gone.end());
    if (!gone.empty()) {
        work.coRemoveSubEnts(gone);
        double area = 0.0;
        tagDVT2D centroid{0.0, 0.0}, moments{0.0, 0.0};
        if (!work.reChain() || !work.theSubGrp().ckCalArea(area, centroid, moments, nullptr) || !(area > 1e-6))
            return 0;
        if (table) {
            for (int i = 0; i < table->ckGetCn(); ++i) {
                _CZlPpp* it = table->ckGetItemI(i);
                if (int32_t(it->m_dwParamID) == info.m_iID) continue;
                const int below = int(std::count_if(gone.begin(), gone.end(),
                                                    [&](int g) { return g + 1 <= int(it->m_wFlag); }));
                it->m_wFlag = WORD(it->m_wFlag - below);
            }
        }
    }
    return work._ckCopy_CTvLoop(loop);
}

} // namespace

int CZlFill::ckExecuteParam(_CKParamExeInfo& info, int n, _CZlPpp* items) {
    if (n <= 0 || !items) return 1;
    _CZlPpp::s_ckSort_wnSubEntInc(n, items);
    const int own = _CZlPpp::s_ckGetSubPppCn(n, items, 0);
    tagDVT2D base = m_vtPass;
    if (own > 0) info.ckGetDesVT(base, &base);
    if (own < n && !executeLoop(*this, m_pPppTbl.get(), info, n - own, items + own)) return 0;
    m_vtPass = base;
    coInvalidate();
    ckCalReg2D(nullptr, info.thisEntGrp());
    return 1;
}

int CZlPaint::ckExecuteParam(_CKParamExeInfo& info, int n, _CZlPpp* items) {
    if (n <= 0 || !items) return 1;
    if (!executeLoop(*this, m_pPppTbl.get(), info, n, items)) return 0;
    coInvalidate();
    ckCalReg2D(nullptr, info.thisEntGrp());
    return 1;
}
