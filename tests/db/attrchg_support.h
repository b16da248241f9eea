#pragma once
// Helpers of the attribute and value change tests.

#include "tests/db/copy_support.h"

#include "db/edit/undo/cmd_tree.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

namespace tvtest {

// On the transform drawing with a scratch file in memory, edit records one step; then the
// file fails its reads during the undo (atRedo: during the redo after an undo). The replay
// must fail, forget the history and leave the drawing as it was before it.
inline void expectFailedReplayKeepsDrawing(const std::function<int(CZlEntGrp&)>& edit, bool atRedo) {
    SCOPED_TRACE(atRedo ? "at redo" : "at undo");
    CZlBase db;
    fillTransformDrawing(db, 1.0);
    auto file = std::make_unique<FailingFile>();
    FailingFile* raw = file.get();
    db.thisCmdTree()->_ckSetFileForTests(std::move(file));
    CZlEntGrp& g = *db.thisEntGrpRoot();
    ASSERT_EQ(edit(g), 1);
    USHORT type = 0;
    if (atRedo) {
        ASSERT_TRUE(db.ckOnEditUndo(type));
        // Drop what the undo read ahead, so that the redo reads the file again.
        plat::CFile* f = db.thisCmdTree()->thisFile();
        f->SetLength(f->GetLength());
    }
    const DrawingShot before = copyShot(g);
    raw->failReads = true;
    EXPECT_EQ(atRedo ? db.ckOnEditRedo(type) : db.ckOnEditUndo(type), 0);
    EXPECT_EQ(db.ckGetCmdCn(), 0);
    EXPECT_EQ(db.thisCmdTree()->ckGetRedoCn(), 0);
    EXPECT_EQ(diff(before, copyShot(g), 0.0), "");
    EXPECT_EQ(consistencyFault(&g), "");
}

// The step as the modify operations open it around an action: begin code with data, apply,
// end with the action's result.
template <class Apply>
int callerStep(CZlEntGrp& g, USHORT code, void* data, Apply apply) {
    if (!g.ckOnCmdBegin(code, 0, data)) {
        g.ckOnCmdEnd(0, data);
        return 0;
    }
    const int ok = apply();
    g.ckOnCmdEnd(ok, data);
    return ok;
}

// With a scratch file whose writes fail after each budget of bytes, edit (on the drawing that
// fill makes) returns 0 and leaves the drawing as it was.
inline void expectFailedWritesChangeNothing(const std::function<void(CZlBase&)>& fill,
                                            const std::function<int(CZlEntGrp&)>& edit,
                                            std::initializer_list<int64_t> budgets) {
    for (int64_t budget : budgets) {
        SCOPED_TRACE("write budget " + std::to_string(budget));
        CZlBase db;
        fill(db);
        auto file = std::make_unique<FailingFile>();
        file->writeBudget = budget;
        db.thisCmdTree()->_ckSetFileForTests(std::move(file));
        CZlEntGrp& g = *db.thisEntGrpRoot();
        const DrawingShot before = copyShot(g);
        EXPECT_EQ(edit(g), 0);
        EXPECT_EQ(diff(before, copyShot(g), 0.0), "");
        EXPECT_EQ(db.ckGetCmdCn(), 0);
    }
}

} // namespace tvtest
