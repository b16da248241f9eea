// Kinds no DXF record stands for (sheets, parametric entities, embedded objects, pictures,
// system texts): left out of the file and counted, so that the caller can name them; and the
// account of what stopped a write.
#include "db/dxf/write/write_pending.h"

#include "db/dxf/read/cnv_dxf.h"

#include "db/core/ent_grp.h"
#include "db/core/entity.h"

#include <map>

namespace {

// Per thread: writes on other threads keep their own account.
thread_local std::map<int, int> t_leftOutKinds;
thread_local int t_failedKind = 0;
thread_local int t_writeOsError = 0;

} // namespace

int CCnvDXF::_coCDxfCZlPendingKind2DXF(CZlEnt* ent, const QString*) {
    // Nothing is written for the entity and the write goes on.
    if (ent) ++t_leftOutKinds[ent->ckType()];
    return 1;
}

void kDxfResetWriteAccount() {
    t_leftOutKinds.clear();
    t_failedKind = 0;
    t_writeOsError = 0;
}

void kDxfSetFailedKind(int type) {
    if (t_failedKind == 0) t_failedKind = type;
}

void kDxfSetWriteOsError(int err) { t_writeOsError = err; }

std::vector<std::pair<int, int>> kDxfLeftOutKinds() {
    return {t_leftOutKinds.begin(), t_leftOutKinds.end()};
}

int kDxfFailedKind() { return t_failedKind; }

int kDxfWriteOsError() { return t_writeOsError; }
