#include "db/special/ref_ent.h"

#include "db/core/pending.h"
#include "db/core/prop.h"

CZlRefEnt::CZlRefEnt(CZlEntGrp*) {}
CZlRefEnt::~CZlRefEnt() = default;

int CZlRefEnt::s_ckGetLabelStrWithProp(const QString& text, const CZlProp* props, QString& out,
                                       int withProps) {
    out = text;
    if (withProps && props) {
        QString extra;
        if (props->_ckGetDrawCZlProp(extra) && !extra.isEmpty()) out += QStringLiteral("\r\n") + extra;
    }
    return int(out.size());
}

void CZlRefEnt::ckWrite(plat::CFile*) { zlPendingWriteFailure(); }
int CZlRefEnt::ckRead(plat::CFile*) { return 0; }
void CZlRefEnt::ckWriteZil(plat::CFile*, int) { zlPendingWriteFailure(); }
int CZlRefEnt::ckReadZil(plat::CFile*, int) { return 0; }
int CZlRefEnt::ckReadOldV(plat::CFile*, CZlEntGrp*) { return 0; }
void CZlRefEnt::ckWriteOldV(plat::CFile*, CZlEntGrp*) { zlPendingWriteFailure(); }
