#pragma once
// Shared helpers of the solving tests: selecting entities, the entities added after a point
// of the group, line lengths, and whether dimensions can be written into undo records yet.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "db/text/diml.h"
#include "platform/file.h"

#include <cmath>
#include <vector>

namespace dimsolvetest {

// Selects the entities at the indexes (the others stay as they are).
inline void select(CZlEntGrp* grp, std::initializer_list<int> indexes) {
    for (int i : indexes) grp->ckGetEntAt(i)->_ckSelOn();
    grp->ckReBuildGrpCnAr(1);
}

// The entities from index first on.
inline std::vector<CZlEnt*> from(CZlEntGrp* grp, int first) {
    std::vector<CZlEnt*> out;
    for (int i = first; i < grp->ckGetEntCn(); ++i) out.push_back(grp->ckGetEntAt(i));
    return out;
}

inline double length(CZlEnt* e) {
    auto* l = static_cast<CZlLine*>(e);
    return std::hypot(l->ve().x - l->vs().x, l->ve().y - l->vs().y);
}

// Whether a dimension's record can be written (the undo records of deleting one need it).
inline bool dimRecordsWritten() {
    try {
        CZlDiml d;
        plat::CMemFile f;
        d.ckSaveZil(&f, 20);
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace dimsolvetest
