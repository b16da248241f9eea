// The ten drawing groups: comments and display states of the picture information, and
// selecting, assigning and removing a group's entities in the entity group. None of these
// records undo.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/pic_info.h"

#include <algorithm>

namespace {

// Keeps group membership as bits of each entity's m_wGroup, so an entity can be in several groups
// at once. Comment, display state and used flag live in the picture information, and membership
// changes go ahead without it when there is none. Group numbers outside the range are refused
// before anything is touched.
bool groupNoGrp(int group) { return group >= 0 && group < CZlPicInfo::kGroupCn; }

CZlPicInfo* picInfoGrp(CZlEntGrp& g) {
    CZlBase* base = g.thisDbBase();
    return base ? base->ckGetCZlPicInfo() : nullptr;
}

} // namespace

int CZlPicInfo::ckSetTvGroupComment(int i, const QString& text) {
    if (!groupNoGrp(i)) return 0;
    char16_t* field = m_szGroupComment[i];
    // Longer text is cut at kCommentMax, and the fill below ends the field with a zero and wipes
    // what is left of an older comment.
    const int n = std::min<int>(int(text.size()), kCommentMax);
    std::copy_n(reinterpret_cast<const char16_t*>(text.utf16()), n, field);
    std::fill(field + n, field + kCommentMax + 1, u'\0');
    return 1;
}

int CZlPicInfo::ckSetTvGroupDispState(int i, int state) {
    if (!groupNoGrp(i)) return 0;
    m_groups[i].m_dwDisp = DWORD(state);
    return 1;
}

int CZlEntGrp::ckRemoveTvGroup(int group) {
    if (!groupNoGrp(group)) return 0;
    const WORD bit = WORD(1u << group);
    // Only this group's bit is cleared; memberships in other groups stay.
    for (CZlEnt* e : m_entAr)
        e->m_wGroup &= WORD(~bit);
    if (CZlPicInfo* pi = picInfoGrp(*this)) {
        pi->m_byGroupUsed[group] = 0;
        pi->ckSetTvGroupComment(group, QString());
    }
    return 1;
}

int CZlEntGrp::ckSelGetTvGroupEnts(int group) {
    if (!groupNoGrp(group)) return 0;
    const WORD bit = WORD(1u << group);
    for (CZlEnt* e : m_entAr) {
        if (e->m_wGroup & bit)
            e->_ckSelOn();
        else
            e->_ckSelOff();
    }
    // The loop set the marks on the entities only, so the group has to catch up before its
    // selection is counted.
    ckReBuildGrpCnAr(1);
    return ckGetSelCn() > 0 ? 1 : 0;
}

int CZlEntGrp::ckSelPutTvGroupEnts(int group) {
    if (!groupNoGrp(group) || ckGetSelCn() < 1) return 0;
    const WORD bit = WORD(1u << group);
    // The selection becomes the group's entire membership. For group 2 the bit is 4: a selected
    // entity with 0x0001 gets 0x0005, and an unselected one with 0x0005 drops to 0x0001.
    for (CZlEnt* e : m_entAr)
        e->m_wGroup = WORD(e->ckIsSelected() ? (e->m_wGroup | bit) : (e->m_wGroup & ~bit));
    if (CZlPicInfo* pi = picInfoGrp(*this)) pi->m_byGroupUsed[group] = 1;
    return 1;
}
