// Kinds without a DXF writer yet (sheets, parametric entities, embedded objects). See
// docs/PENDING.md.
#include "db/dxf/write/write_pending.h"

#include "db/dxf/read/cnv_dxf.h"

#include "db/core/ent_grp.h"
#include "db/core/entity.h"

#include <map>

namespace {

// Per thread: writes on other threads keep their own account.
thread_local std::map<int, int> t_unwrittenKinds;
thread_local int t_writeOsError = 0;

} // namespace

int CCnvDXF::_coCDxfCZlPendingKind2DXF(CZlEnt* ent, const QString*) {
    // A kind without a writer: the entity
    // is counted and the write goes on, so that every kind that stops it is known; the write
    // fails at its end.
    if (ent) ++t_unwrittenKinds[ent->ckType()];
    return 1;
}

void kDxfResetWriteAccount() {
    t_unwrittenKinds.clear();
    t_writeOsError = 0;
}

void kDxfSetWriteOsError(int err) { t_writeOsError = err; }

std::vector<std::pair<int, int>> kDxfUnwrittenKinds() {
    return {t_unwrittenKinds.begin(), t_unwrittenKinds.end()};
}

int kDxfWriteOsError() { return t_writeOsError; }
