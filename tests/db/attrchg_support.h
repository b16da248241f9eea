#pragma once
// Helpers of the attribute and value change tests.

#include "tests/db/copy_support.h"

#include "db/core/ent_attr_map.h"
#include "db/core/line.h"
#include "db/edit/undo/cmd_tree.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

namespace tvtest {

// An attribute map with nothing checked but the given bytes.
inline _CZlEntAttrMAP entAttrMap(std::initializer_list<int> bytes) {
    _CZlEntAttrMAP m;
    for (int b : bytes) m.m_by[b] = ZLMAP_CHECKED;
    return m;
}

// The entity at i as a line (null when it is none).
inline CZlLine* lineAt(CZlEntGrp& g, int i) { return dynamic_cast<CZlLine*>(g.ckGetEntAt(i)); }

// On the drawing fill makes, with a scratch file in memory, edit records one step; then the
// file fails its reads during the undo (atRedo: during the redo after an undo). The replay
// must fail, forget the history and leave the drawing as it was before it: differ(before,
// after) of two shots is empty.
// Gives db a scratch file in memory that can be made to fail, records edit there and, with
// atRedo, undoes it so that the next replay is its redo (what the undo read ahead is dropped,
// so that the redo reads the file again). The file, or null when the edit or undo failed.
inline FailingFile* recordOnFailingFile(CZlBase& db, const std::function<int(CZlEntGrp&)>& edit, bool atRedo) {
    auto file = std::make_unique<FailingFile>();
    FailingFile* raw = file.get();
    db.thisCmdTree()->_ckSetFileForTests(std::move(file));
    if (edit(*db.thisEntGrpRoot()) != 1) return nullptr;
    USHORT type = 0;
    if (atRedo) {
        if (!db.ckOnEditUndo(type)) return nullptr;
        plat::CFile* f = db.thisCmdTree()->thisFile();
        f->SetLength(f->GetLength());
    }
    return raw;
}

template <class Shot, class Differ>
void expectFailedReplayKeeps(const std::function<void(CZlBase&)>& fill, const std::function<int(CZlEntGrp&)>& edit,
                             bool atRedo, Shot shot, Differ differ) {
    SCOPED_TRACE(atRedo ? "at redo" : "at undo");
    CZlBase db;
    fill(db);
    FailingFile* raw = recordOnFailingFile(db, edit, atRedo);
    ASSERT_NE(raw, nullptr);
    CZlEntGrp& g = *db.thisEntGrpRoot();
    USHORT type = 0;
    const auto before = shot(g);
    raw->failReads = true;
    EXPECT_EQ(atRedo ? db.ckOnEditRedo(type) : db.ckOnEditUndo(type), 0);
    EXPECT_EQ(db.ckGetCmdCn(), 0);
    EXPECT_EQ(db.thisCmdTree()->ckGetRedoCn(), 0);
    EXPECT_EQ(differ(before, shot(g)), "");
    EXPECT_EQ(consistencyFault(&g), "");
}

// The same on the transform drawing.
inline void expectFailedReplayKeepsDrawing(const std::function<int(CZlEntGrp&)>& edit, bool atRedo) {
    expectFailedReplayKeeps([](CZlBase& db) { fillTransformDrawing(db, 1.0); }, edit, atRedo,
                            [](CZlEntGrp& g) { return copyShot(g); },
                            [](const DrawingShot& a, const DrawingShot& b) { return diff(a, b, 0.0); });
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
// fill makes) returns 0 and leaves the drawing as it was: differ(before, after) of two shots
// is empty.
template <class Shot, class Differ>
void expectFailedWritesKeep(const std::function<void(CZlBase&)>& fill, const std::function<int(CZlEntGrp&)>& edit,
                            std::initializer_list<int64_t> budgets, Shot shot, Differ differ) {
    for (int64_t budget : budgets) {
        SCOPED_TRACE("write budget " + std::to_string(budget));
        CZlBase db;
        fill(db);
        auto file = std::make_unique<FailingFile>();
        file->writeBudget = budget;
        db.thisCmdTree()->_ckSetFileForTests(std::move(file));
        CZlEntGrp& g = *db.thisEntGrpRoot();
        const auto before = shot(g);
        EXPECT_EQ(edit(g), 0);
        EXPECT_EQ(differ(before, shot(g)), "");
        EXPECT_EQ(db.ckGetCmdCn(), 0);
    }
}

inline void expectFailedWritesChangeNothing(const std::function<void(CZlBase&)>& fill,
                                            const std::function<int(CZlEntGrp&)>& edit,
                                            std::initializer_list<int64_t> budgets) {
    expectFailedWritesKeep(fill, edit, budgets, [](CZlEntGrp& g) { return copyShot(g); },
                           [](const DrawingShot& a, const DrawingShot& b) { return diff(a, b, 0.0); });
}

} // namespace tvtest
