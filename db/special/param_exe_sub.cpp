// Parameter execution of the default entity and of the pieces of composite curves.

#include "db/core/entity.h"
#include "db/core/ppp_tbl.h"
#include "db/core/sub_ent.h"
#include "db/geom/sub_grp.h"
#include "db/special/gt_ent.h"
#include "db/special/param_exe.h"
#include "db/special/toler_data.h"

// CZlSubGrp::ckExecuteParam only appends here, so the list must be emptied before a run whose
// result is to be read.
std::vector<int>& zlparam::removedPieces() {
    static std::vector<int> s_removed;
    return s_removed;
}

// Code 607 + k moves feature point k in place; codes outside the range are ignored. Without
// feature points only the extent is renewed, and the result is still 1.
int CZlEnt::ckExecuteParam(_CKParamExeInfo& info, int n, _CZlPpp* items) {
    int cn = 0;
    tagDVT2D* pts = ckGetPaFeatureVts(&cn, nullptr, nullptr);
    if (pts && cn > 0) {
        for (int i = 0; i < n; ++i) {
            const int k = int(items[i].m_wPntCode) - 607;
            if (k < 0 || k >= cn) continue;
            const tagDVT2D p = pts[k];
            info.ckGetDesRefVT(p, p, &pts[k]);
        }
    }
    ckCalReg2D(nullptr, info.thisEntGrp());
    return 1;
}

// Sorting by piece puts the items of one piece side by side: flags 2, 1, 2 become 1, 2, 2. Piece 0
// then gets one item and piece 1 gets two. The caller's items are reordered.
int CZlSubGrp::ckExecuteParam(_CKParamExeInfo& info, int n, _CZlPpp* items) {
    if (n <= 0 || !items) return 1;
    _CZlPpp::s_ckSort_wnSubEntInc(n, items);
    int i = 0;
    while (i < n) {
        const int sub = items[i].m_wFlag;
        int k = 1;
        while (i + k < n && items[i + k].m_wFlag == sub) ++k;
        // Flags count pieces from 1; 0 or a number past the last piece is skipped.
        CZlSubEnt* piece = (sub >= 1 && sub <= ckGetCn()) ? ckGetObj(sub - 1) : nullptr;
        if (piece && piece->ckExecuteParam(info, k, items + i) == 0) zlparam::removedPieces().push_back(sub - 1);
        i += k;
    }
    return 1;
}

int zlparam::executeTolLeader(CZlEnt& ent, _CTvTolerL& leader, _CKParamExeInfo& info, int n, _CZlPpp* items) {
    if (leader.coHasHLine()) {
        const tagDVT2D b = leader.m_vtHBase;
        info.ckGetDesRefVT(b, b, &leader.m_vtHBase);
    }
    // The qualified call runs the default rule directly and cannot come back into an override of
    // ent.
    ent.CZlEnt::ckExecuteParam(info, n, items);
    return CZlGtEnt::s_ckChkGtLine(leader.m_pts.ckGetCn(), leader.m_pts.ckGetVts());
}
