#include "db/geom/trans_packet.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"

CKTransPacket::CKTransPacket() = default;

CKTransPacket::~CKTransPacket() = default;

int CKTransPacket::ckUpdateTransDb(CZlBase* source, CZlBase* home, CZlBase* other, int flags) {
    m_pWorkBase.reset();
    m_pSrcBase = source;
    m_pHomeBase = home;
    if (!home) return 0;
    m_pWorkBase.reset(home->_czNewWorkBb());
    CZlEntGrp* into = m_pWorkBase->thisEntGrp();
    if (other) return into->czCopyTrans(other, *this, UINT(flags));
    return source ? into->czCopySelTrans(source, *this, UINT(flags)) : 0;
}

int CKTransPacket::coDrawTrans(CKDC* dc, CZlBase* home, CZlBase* source, int flags) {
    (void)dc;
    (void)home;
    (void)source;
    (void)flags;
    return 0;
}
