// The records of stack levels (68), alignment (69) and spans (102) on a scratch file that
// fails: a write that fails records nothing and changes nothing; a replay that cannot read
// fails, forgets the history and leaves the drawing as it was.

#include "tests/db/dimchain_support.h"
#include "tests/db/undo_support.h"

#include <functional>
#include <memory>
#include <vector>

namespace dimchain_failure {

using namespace dimchaintest;

// A chain of three linear dimensions, then three ordinate dimensions of one origin.
void fillFailureDrawing(CZlBase& db) {
    CZlEntGrp* g = db.thisEntGrpRoot();
    g->ckInc(makeChainDiml(g, 0, 40, 10, 2, 2, 1, 10), 1, 0, nullptr);
    g->ckInc(makeChainDiml(g, 0, 70, 10, 2, 3, 2, 20), 1, 0, nullptr);
    g->ckInc(makeChainDiml(g, 0, 100, 10, 2, 3, 3, 30), 1, 0, nullptr);
    for (double x : {0.0, 2.0, 10.0}) g->ckInc(makeChainDimo(g, x), 1, 0, nullptr);
}

const std::vector<std::pair<const char*, std::function<int(CZlEntGrp&)>>>& failureEdits() {
    static const std::vector<std::pair<const char*, std::function<int(CZlEntGrp&)>>> edits = {
        {"stack levels", [](CZlEntGrp& g) { return g.ckCmdDecDimLay(1, 10, 1, 2, nullptr, 0, nullptr); }},
        {"alignment",
         [](CZlEntGrp& g) {
             CKIntAr list;
             for (int i : {3, 4, 5}) list.kInc(i);
             return g.ckCmdAlignDimo(4, list, 0, 0);
         }},
        {"span",
         [](CZlEntGrp& g) {
             const int list[2] = {0, 2};
             const double spans[2] = {4, 44};
             return g._ckCmdChxDimSpanEx(2, list, spans, 1, 0);
         }},
    };
    return edits;
}

TEST(DimChainFailure, FailedWritesRecordNothing) {
    _CKMVar::_ckInitConsts();
    for (const auto& [name, edit] : failureEdits())
        for (int64_t budget : {0, 4, 12, 30}) {
            SCOPED_TRACE(testing::Message() << name << " budget " << budget);
            CZlBase db;
            fillFailureDrawing(db);
            auto file = std::make_unique<tvtest::FailingFile>();
            file->writeBudget = budget;
            db.thisCmdTree()->_ckSetFileForTests(std::move(file));
            CZlEntGrp& g = *db.thisEntGrpRoot();
            const std::string before = chainShot(g);
            EXPECT_EQ(edit(g), 0);
            EXPECT_EQ(chainShot(g), before);
            EXPECT_EQ(db.ckGetCmdCn(), 0);
        }
}

TEST(DimChainFailure, ReplaysThatCannotReadKeepTheDrawing) {
    _CKMVar::_ckInitConsts();
    for (const auto& [name, edit] : failureEdits())
        for (bool atRedo : {false, true}) {
            SCOPED_TRACE(testing::Message() << name << (atRedo ? " at redo" : " at undo"));
            CZlBase db;
            fillFailureDrawing(db);
            auto file = std::make_unique<tvtest::FailingFile>();
            tvtest::FailingFile* raw = file.get();
            db.thisCmdTree()->_ckSetFileForTests(std::move(file));
            CZlEntGrp& g = *db.thisEntGrpRoot();
            ASSERT_EQ(edit(g), 1);
            USHORT type = 0;
            if (atRedo) {
                ASSERT_EQ(db.ckOnEditUndo(type), 1);
                // What the undo read ahead is dropped, so that the redo reads the file again.
                plat::CFile* f = db.thisCmdTree()->thisFile();
                f->SetLength(f->GetLength());
            }
            const std::string before = chainShot(g);
            raw->failReads = true;
            EXPECT_EQ(atRedo ? db.ckOnEditRedo(type) : db.ckOnEditUndo(type), 0);
            EXPECT_EQ(db.ckGetCmdCn(), 0);
            EXPECT_EQ(db.thisCmdTree()->ckGetRedoCn(), 0);
            EXPECT_EQ(chainShot(g), before);
            EXPECT_EQ(tvtest::consistencyFault(&g), "");
        }
}

} // namespace dimchain_failure
