// The ten drawing groups: comments, display states, selecting, assigning and removing.

#include "tests/db/attrchg_support.h"

#include "db/core/pic_info.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace tvtest;

void fillGrp(CZlEntGrp& g, int n) {
    for (int i = 0; i < n; ++i) {
        auto* l = new CZlLine(_CZlEntAttr(), {double(i), 0.0}, {double(i) + 1.0, 1.0});
        l->m_wGroup = WORD(i % 2 ? 0x0004 : 0x0005);
        g.ckInc(l, 1, 0, nullptr);
    }
    g.ckReBuildGrpCnAr(1);
}

TEST(TvGroup, CommentIsCutAndTerminated) {
    CZlBase db;
    CZlPicInfo& pi = *db.ckGetCZlPicInfo();
    for (int len : {0, 1, 39, 40, 41, 45}) {
        SCOPED_TRACE("length " + std::to_string(len));
        // A long comment first, so that a shorter one must end where it ends.
        ASSERT_EQ(pi.ckSetTvGroupComment(3, QString(50, u'z')), 1);
        // This character is a single UTF-16 unit, so len counts stored units and the cut cannot
        // fall inside a surrogate pair.
        const QString text(len, u'\u3042');
        ASSERT_EQ(pi.ckSetTvGroupComment(3, text), 1);
        const char16_t* c = pi.ckGetTvGroupComment(3);
        const int stored = std::min(len, CZlPicInfo::kCommentMax);
        EXPECT_EQ(QString::fromUtf16(c), text.left(stored));
        EXPECT_EQ(c[stored], u'\0');
        // Even a full comment needs its terminator, so the buffer must hold kCommentMax + 1 units.
        EXPECT_EQ(c[CZlPicInfo::kCommentMax], u'\0');
    }
    EXPECT_EQ(QString::fromUtf16(pi.ckGetTvGroupComment(4)), QString()) << "the next group is untouched";
    for (int bad : {-1, 10, 1000}) {
        EXPECT_EQ(pi.ckSetTvGroupComment(bad, QStringLiteral("x")), 0);
        EXPECT_EQ(pi.ckSetTvGroupDispState(bad, 0), 0);
    }
    ASSERT_EQ(pi.ckSetTvGroupDispState(9, 0), 1);
    EXPECT_EQ(pi.ckGetTvGroupDispState(9), 0);
    EXPECT_EQ(pi.ckGetAllGrpDispFlag(), 1);
}

TEST(TvGroup, SelectPutAndRemove) {
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    fillGrp(g, 6);
    // Group 0 is on the even entities.
    ASSERT_EQ(g.ckSelGetTvGroupEnts(0), 1);
    EXPECT_EQ(g.ckGetSelCn(), 3);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(g.ckGetEntAt(i)->ckIsSelected() != 0, i % 2 == 0) << i;
    // A search without a match still drops the earlier selection: the three entities chosen above
    // are no longer selected afterwards.
    EXPECT_EQ(g.ckSelGetTvGroupEnts(5), 0) << "nobody in group 5";
    EXPECT_EQ(g.ckGetSelCn(), 0);
    // Putting the selection into group 2 clears it on everything unselected.
    g.ckGetEntAt(1)->_ckSelOn();
    // The flag was set on the entity itself, not through the group, so the group is rebuilt before
    // it works on the selection.
    g.ckReBuildGrpCnAr(1);
    ASSERT_EQ(g.ckSelPutTvGroupEnts(2), 1);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ((g.ckGetEntAt(i)->m_wGroup & 0x4) != 0, i == 1) << i;
    EXPECT_EQ(db.ckGetCZlPicInfo()->ckIsTheTvGroupUsed(2), 1);
    for (int bad : {-1, 10}) {
        EXPECT_EQ(g.ckSelPutTvGroupEnts(bad), 0);
        EXPECT_EQ(g.ckSelGetTvGroupEnts(bad), 0);
        EXPECT_EQ(g.ckRemoveTvGroup(bad), 0);
    }
    EXPECT_EQ(g.ckGetEntAt(1)->m_wGroup, 0x4) << "refused numbers change nothing";
    g.ckSelectAll(0, 0, 0, 0, 0, 0);
    for (CZlEnt* e : g.theEntAr())
        e->_ckSelOff();
    g.ckReBuildGrpCnAr(1);
    EXPECT_EQ(g.ckSelPutTvGroupEnts(2), 0) << "nothing selected";
    // Removing group 0: bits, used flag and comment go.
    db.ckGetCZlPicInfo()->ckSetTvGroupComment(0, QStringLiteral("front"));
    // Set by hand so that the 0 expected after the removal shows that ckRemoveTvGroup cleared it.
    db.ckGetCZlPicInfo()->m_byGroupUsed[0] = 1;
    ASSERT_EQ(g.ckRemoveTvGroup(0), 1);
    for (CZlEnt* e : g.theEntAr())
        EXPECT_EQ(e->m_wGroup & 1, 0);
    EXPECT_EQ(db.ckGetCZlPicInfo()->ckIsTheTvGroupUsed(0), 0);
    EXPECT_EQ(db.ckGetCZlPicInfo()->ckGetTvGroupComment(0)[0], u'\0');
    EXPECT_EQ(db.ckGetCmdCn(), 0) << "group edits record nothing";
}

} // namespace
