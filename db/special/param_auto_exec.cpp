// Automatic execution of every parameter of a drawing with values from a value file.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/int_array.h"
#include "db/core/ppp_tbl.h"
#include "db/geom/reg2d.h"
#include "db/special/param_data.h"
#include "db/special/param_ent.h"
#include "db/special/param_order.h"

#include <algorithm>
#include <vector>

namespace {

constexpr USHORT kAutoExecParent = 76;

} // namespace

int CZlBase::cxCmdAutoExecParam(const QStringList& values, int keepResults) {
    CZlEntGrp* grp = thisEntGrp();
    if (!grp) return 0;
    CKParamExeAr records;
    grp->ckGetCKParamExeAr(records);
    if (!_ZlPreSetParamData(records, values, keepResults)) return 0;
    if (!grp->ckCmdParent(kAutoExecParent)) return 0;
    grp->ckClearFailArray();
    std::vector<int> params;
    CZlExPppTblAr points;
    for (_CKParamExe& r : records) {
        params.push_back(r.m_iEnt);
        if (!grp->ckGetParamPnts(DWORD(r.m_iID), points)) continue;
        // Earlier parameters may have moved this one: execute from its present measure.
        if (auto* ent = dynamic_cast<CZlParamEnt*>(grp->ckGetEntAt(r.m_iEnt))) {
            const double wanted = r.m_dNewVal;
            r.ckSet(r.m_iEnt, ent);
            r.m_dNewVal = wanted;
        }
        grp->ckCmdExecuteParam(r, points, 1, 1, 1);
        grp->ckEmptyParamPntsAr(points);
    }
    // Entities that could not follow stay as they were; only the parameters go.
    grp->ckClearFailArray();
    std::sort(params.begin(), params.end());
    params.erase(std::unique(params.begin(), params.end()), params.end());
    if (!params.empty()) {
        CKIntAr list;
        for (int i : params)
            list.kInc(i);
        CKDReg2D changed;
        changed.kPreReg();
        grp->ckCmdDel(&list, 0, &changed, 1);
    }
    return 1;
}
