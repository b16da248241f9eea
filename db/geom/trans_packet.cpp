/*
 * Shows a selection under a transform in two ways: ckUpdateTransDb stores transformed copies in an
 * owned work database that czDraw can redraw, while coDrawTrans draws the originals through the
 * transform without storing anything. After the transform changes, ckUpdateTransDb must run again
 * before czDraw shows it.
 */
#include "db/geom/trans_packet.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/draw/draw_db.h"

#include <vector>

CKTransPacket::CKTransPacket() = default;

// Defined here, where CZlBase is a complete type, as unique_ptr needs to delete it.
CKTransPacket::~CKTransPacket() = default;

int CKTransPacket::ckUpdateTransDb(CZlBase* source, CZlBase* home, CZlBase* other, int flags) {
    // The old copy goes first, so without a home czDraw draws nothing.
    m_pWorkBase.reset();
    m_pSrcBase = source;
    m_pHomeBase = home;
    if (!home) return 0;
    m_pWorkBase.reset(home->_czNewWorkBb());
    CZlEntGrp* into = m_pWorkBase->thisEntGrp();
    // other takes precedence over source.
    if (other) return into->czCopyTrans(other, *this, UINT(flags));
    return source ? into->czCopySelTrans(source, *this, UINT(flags)) : 0;
}

int CKTransPacket::coDrawTrans(CKDC* dc, CZlBase* home, CZlBase* source, int flags) {
    CZlBase* from = source ? source : home;
    CZlEntGrp* g = from ? from->thisEntGrp() : nullptr;
    const int n = g ? g->ckGetSelCn() : 0;
    if (!dc || n == 0) return 0;
    // In selection order.
    std::vector<int> list(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) list[size_t(i)] = int(g->theSelCnAr().GetAt(i));
    return g->coDrawTrans(*dc, n, list.data(), *this, UINT(flags));
}

int CKTransPacket::czDraw(CKDC* dc) {
    CZlEntGrp* g = m_pWorkBase ? m_pWorkBase->thisEntGrp() : nullptr;
    if (!dc || !g) return 0;
    return zldraw::ckDrawRoot(g, dc);
}
