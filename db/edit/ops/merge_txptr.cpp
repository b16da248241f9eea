// The number of entity records that writing for an older revision adds for balloons and
// markers, which are written there as symbols with their outline pieces as members.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/text/baln.h"
#include "db/text/marker.h"

namespace {

// The private-use character that such a text draws as a separate piece.
constexpr char16_t kPieceCharTxPtr = 0xE084;

int textPieceTxPtr(CZlEnt* e) {
    const QString* s = e->cvGetStr();
    return s && s->contains(QChar(kPieceCharTxPtr)) ? 1 : 0;
}

} // namespace

int CZlEntGrp::ckGetDTxPnt2SymbCn(int) {
    CZlBase* base = thisDbBase();
    if (!base) return 0;
    const bool selOnly = base->m_bSelOnly != 0;
    const bool newer = base->m_iRevTarget > 8;
    int n = 0;
    for (CZlEnt* e : m_entAr) {
        if (!e || (selOnly && !e->ckIsSelected())) continue;
        const int type = e->ckType();
        if (type == 23 || type == 56) {
            auto* b = dynamic_cast<CZlBaln*>(e);
            if (!b || (newer && (b->ckIsCompatible() || b->ckIsSlotType()))) continue;
            n += b->_ckGetMarkDrawSub(nullptr, 1.0) + 2 + textPieceTxPtr(e);
        } else if (type == 24 || type == 57) {
            auto* m = dynamic_cast<CZlMarker*>(e);
            if (!m || (newer && (m->ckIsCompatible() || m->ckIsSlotType()))) continue;
            n += m->_ckGetMarkDrawSub(nullptr, 1.0) + 1 + textPieceTxPtr(e);
        }
    }
    return n;
}
