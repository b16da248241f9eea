// Saving for the older edition a drawing with blocks: blocks that cannot become symbols again
// go to "<title>.blocks" beside the saved file (never beside the working file), each save has
// its own folder, and a save whose folder cannot be made fails and leaves the old file.

#include "docsave_support.h"

#include "db/core/line.h"
#include "db/special/block.h"
#include "db/text/diml.h"

#include <QDir>

namespace {

using tvtest::DocSaveTest;

void addStoredScaledBlock(CZlEntGrp* root) {
    auto* blk = new CZlBlock(root);
    blk->m_strName = QStringLiteral("B");
    blk->coSetBlkDimFix(1);
    blk->thisGrp()->ckInc(new CZlLine(_CZlEntAttr(), {0, 0}, {3, 4}), 1, 0, nullptr);
    blk->thisGrp()->ckInc(new CZlDiml(), 1, 0, nullptr);
    blk->thisGrp()->ckReBuildGrpCnAr(0);
    root->ckInc(blk, 1, 0, nullptr);
}

TEST_F(DocSaveTest, OlderEditionBlocksGoBesideTheSavedFile) {
    addStoredScaledBlock(A->thisEntGrpRoot());
    A->ckGetDBase()->m_iRevTarget = 10;
    const QString plan = file(QStringLiteral("plan.tvg"));
    ASSERT_TRUE(A->OnSaveDocument(plan));
    EXPECT_EQ(tvtest::fileRevision(plan), 10);
    EXPECT_EQ(tvtest::fileRevision(file(QStringLiteral("plan.blocks/Blk0.piw"))), 10);
    EXPECT_EQ(A->thisEntGrpRoot()->ckGetEntAt(0)->ckType(), 99);
    EXPECT_TRUE(workFiles().isEmpty());

    // The next save's folder is its own: a name taken by a file fails that save, the file
    // before it stays, and nothing goes into the first save's folder.
    QFile taken(file(QStringLiteral("next.blocks")));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.close();
    A->ckGetDBase()->m_iRevTarget = 10;
    boxes.clear();
    EXPECT_FALSE(A->OnSaveDocument(file(QStringLiteral("next.tvg"))));
    EXPECT_FALSE(boxes.empty());
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("next.tvg"))));
    EXPECT_EQ(QDir(file(QStringLiteral("plan.blocks"))).entryList(QDir::Files),
              QStringList{QStringLiteral("Blk0.piw")});
    EXPECT_TRUE(workFiles().isEmpty());
}

} // namespace
