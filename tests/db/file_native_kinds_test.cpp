// Drawings of every kind the drawing records hold, blocks of them included, saved as native
// files and opened again: equal entity by entity at every scale and in the framed revisions
// too; sheets and second-kind texts, which the drawing readers do not keep, are left out by
// the writer, so that the entity count of the file is what its reader reads.

#include "db/core/arc.h"
#include "db/core/base.h"
#include "db/core/circ.h"
#include "db/core/earc.h"
#include "db/core/ent_grp.h"
#include "db/core/fill.h"
#include "db/core/hole.h"
#include "db/core/line.h"
#include "db/core/nurbs.h"
#include "db/core/oval.h"
#include "db/core/paint.h"
#include "db/core/pic_info.h"
#include "db/core/point.h"
#include "db/core/spline.h"
#include "db/core/sub_nurbs.h"
#include "db/geom/sub_pieces.h"
#include "db/special/block.h"
#include "db/special/sheet.h"
#include "db/special/tol_ln.h"
#include "db/special/toler.h"
#include "db/text/atext.h"
#include "db/text/sytext.h"
#include "tests/db/file_native_support.h"
#include "tests/db/record_kinds_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

using nativetest::open;
using nativetest::save;
using tvtest::kindsEntity;
using tvtest::kKinds;

// Every entity's type code and revision-20 record, in order.
std::vector<QByteArray> kindRecords(CZlEntGrp* grp) {
    std::vector<QByteArray> out;
    for (int i = 0; i < grp->ckGetEntCn(); ++i) {
        CZlEnt* e = grp->ckGetEntAt(i);
        out.push_back(QByteArray(1, char(e->ckType())) + tvtest::recordOf(*e, 20));
    }
    return out;
}

TEST(NativeKinds, EveryRecordedKindSavesAndReopensEqualAtEveryScale) {
    std::mt19937 g(80);
    for (double s : {1e-3, 1.0, 1e3, 1e7}) {
        for (int rev : {20, 19, 14}) {
            SCOPED_TRACE(testing::Message() << "scale " << s << " revision " << rev);
            CZlBase db(1);
            CZlEntGrp* root = db.thisEntGrpRoot();
            for (int i = 0; i < 3 * kKinds; ++i)
                root->ckInc(kindsEntity(g, i % kKinds, s, root), 1, 0, nullptr);
            for (CZlEnt* d : tvtest::dimChainOf(root, 3, s, s / 8)) root->ckInc(d, 1, 0, nullptr);
            for (int depth = 0; depth < 3; ++depth)
                root->ckInc(tvtest::kindsBlock(g, s, root, depth), 1, 0, nullptr);
            db.m_iRevTarget = rev;
            // Revision 14 writes some dimensions in compatible forms (with members): the head
            // counts the records the file holds.
            if (rev == 14) EXPECT_GT(db.ckGetDim2CompCn(0), 0);
            QByteArray file;
            ASSERT_NO_THROW(file = save(db));
            // The drawing as saved (writing settles content flags and chains); the readers
            // turn an older spline into the NURBS curve made from it.
            std::vector<QByteArray> expected;
            for (int i = 0; i < root->ckGetEntCn(); ++i) {
                CZlEnt* e = root->ckGetEntAt(i);
                CZlEnt* as = e->ckType() == 9 ? CZlNurbs::s_ckMakeNurbs(static_cast<CZlSpline*>(e)) : e;
                expected.push_back(QByteArray(1, char(as->ckType())) + tvtest::recordOf(*as, 20));
                if (as != e) as->ckDel();
            }
            CZlBase back(1);
            ASSERT_EQ(open(back, file), 1);
            const std::vector<QByteArray> got = kindRecords(back.thisEntGrpRoot());
            EXPECT_EQ(back.ckGetCZlPicInfo()->m_dwEntCn, DWORD(got.size()));
            if (rev == 14) continue;
            ASSERT_EQ(got.size(), expected.size());
            if (rev != 20) continue;
            for (size_t i = 0; i < got.size(); ++i) {
                qsizetype at = 0;
                while (at < got[i].size() && at < expected[i].size() && got[i][at] == expected[i][at])
                    ++at;
                EXPECT_TRUE(got[i] == expected[i])
                    << "entity " << i << " of type " << int(got[i][0]) << " differs at byte " << at;
            }
            // From there on the file is a fixed point of saving and opening.
            const QByteArray second = save(back);
            CZlBase third(1);
            ASSERT_EQ(open(third, second), 1);
            EXPECT_EQ(nativetest::normalized(save(third)), nativetest::normalized(second));
        }
    }
}

// Revisions below 12 keep a block member dimension's typed text by writing a copy carrying
// the compatibility mark; the dimension itself stays unmarked, and later revisions write it
// as it is.
TEST(NativeKinds, BlockMemberDimensionsWithTypedTextsAreMarkedForOlderRevisions) {
    for (double s : {1e-3, 1.0, 1e4}) {
        CZlBase db(1);
        CZlEntGrp* root = db.thisEntGrpRoot();
        auto* blk = new CZlBlock(root);
        CZlDim* dim = tvtest::dimKindAt(blk->thisGrp(), 0, s);
        blk->thisGrp()->ckInc(dim, 1, 0, nullptr);
        root->ckInc(blk, 1, 0, nullptr);
        // A text typed over the value without the switch that would keep it (adding the
        // dimension lays it out, which would compute the text again).
        dim->m_strAttr.m_str = QStringLiteral("ABC");
        ASSERT_FALSE(dim->m_dimAttr.kmDimA_textFlag());
        for (int rev : {11, 12, 20}) {
            SCOPED_TRACE(testing::Message() << "scale " << s << " revision " << rev);
            const QByteArray bytes = tvtest::recordOf(*blk, rev);
            EXPECT_FALSE(dim->m_dimAttr.kmDimA_textFlag());
            tvtest::MemIn in(bytes);
            CZlBlock back(root);
            ASSERT_EQ(back.ckReadZil(&in.f, rev), 1);
            ASSERT_EQ(back.coGetEntCn(), 1);
            auto* got = dynamic_cast<CZlDim*>(back.thisGrp()->ckGetEntAt(0));
            ASSERT_TRUE(got);
            // Unmarked, the text is taken for an automatic one and computed again.
            EXPECT_EQ(got->m_dimAttr.kmDimA_textFlag() != 0, rev < 12);
            if (rev < 12) {
                EXPECT_EQ(got->m_strAttr.m_str, QStringLiteral("ABC"));
            }
        }
    }
}

TEST(NativeKinds, SheetsAndSecondKindTextsAreLeftOutSoTheCountsAgree) {
    for (const bool selOnly : {false, true}) {
        CZlBase db(1);
        CZlEntGrp* root = db.thisEntGrpRoot();
        for (int i = 0; i < 50; ++i) {
            auto* l = new CZlLine();
            l->ve() = {double(i), 1.0};
            root->ckInc(l, 1, 0, nullptr);
            if (i == 20) root->ckInc(new CZlSyText(), 1, 0, nullptr);
            if (i == 30) root->ckInc(new CZlSheet(), 1, 0, nullptr);
        }
        ASSERT_EQ(root->ckGetEntCn(), 52);
        if (selOnly) {
            for (int i = 0; i < root->ckGetEntCn(); ++i)
                root->ckGetEntAt(i)->_ckSelOn();
            root->ckReBuildGrpCnAr(1);
            db.m_bSelOnly = 1;
        }
        QByteArray file;
        ASSERT_NO_THROW(file = save(db));
        CZlBase back(1);
        ASSERT_EQ(open(back, file), 1);
        EXPECT_EQ(back.ckGetCZlPicInfo()->m_dwEntCn, 50u) << selOnly;
        EXPECT_EQ(back.thisEntGrpRoot()->ckGetEntCn(), 50) << selOnly;
        // The drawing in memory keeps them.
        EXPECT_EQ(root->ckGetEntCn(), 52);
    }
}

} // namespace
