#pragma once
// Helpers of the attribute and value change tests.

#include "tests/db/copy_support.h"

#include "db/edit/undo/cmd_tree.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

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

} // namespace tvtest
