// The undoable copies and the combined transforms with their records: undo gives back the
// drawing before the edit exactly, redo the drawing after it (the copies with new
// identifiers), at sizes from 1e-3 to 1e7; the records have their layouts in the scratch
// file and report the regions they changed; scratch-file failures leave the drawing as it
// was and forget the history; edits that must not run record nothing.

#include "tests/db/copy_support.h"
#include "tests/support/test_math.h"

#include "db/core/pic_info.h"
#include "db/edit/undo/cmd_copy.h"
#include "db/edit/undo/cmd_io.h"
#include "db/edit/undo/cmd_tree.h"
#include "db/geom/mvar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

using tvtest::copyShot;
using tvtest::diff;
using tvtest::DrawingShot;
using tvtest::listOf;

using tvtest::kPi;

// One temporary home for the program (its copy tests share the undo scratch folder).

// One undoable copy at drawing size s on a list (null: the selection); bytes is the length
// of its record for n listed entities.
struct Edit {
    const char* name;
    USHORT type;
    int sets; // sets of copies made
    int (*bytes)(int n);
    std::function<int(CZlEntGrp&, const CKIntAr*, double)> run;
};

const std::vector<Edit>& edits() {
    static const std::vector<Edit> table = {
        {"moved copy", 11, 1, [](int n) { return 16 + 8 + 4 * n; },
         [](CZlEntGrp& g, const CKIntAr* l, double s) {
             return g.ckCmdCopyMov({3 * s, -2 * s}, 0, l);
         }},
        {"turned and moved copy", 12, 1, [](int n) { return 48 + 8 + 4 * n; },
         [](CZlEntGrp& g, const CKIntAr* l, double s) {
             const tagDVT2D move{100 * s, -40 * s};
             return g.ckCmdCopyRot({s, s}, std::sin(kPi / 6), std::cos(kPi / 6), 0, &move, l);
         }},
        {"mirrored copy", 13, 1, [](int n) { return 32 + 8 + 4 * n; },
         [](CZlEntGrp& g, const CKIntAr* l, double s) {
             const tagDVT2D axis[2] = {{0, 0}, {s, 2 * s}};
             return g.ckCmdCopyMirror(axis, 0, l);
         }},
        {"mirrored copy on equal points", 13, 0, [](int n) { return 32 + 8 + 4 * n; },
         [](CZlEntGrp& g, const CKIntAr* l, double s) {
             const tagDVT2D axis[2] = {{s, s}, {s, s}};
             return g.ckCmdCopyMirror(axis, 0, l);
         }},
        {"row of three", 14, 3, [](int n) { return 20 + 8 + 4 * n; },
         [](CZlEntGrp& g, const CKIntAr* l, double s) {
             return g.ckCmdCopyMovArray(3, {1.5 * s, 0.5 * s}, 0, l);
         }},
        {"row at zero pitch", 14, 2, [](int n) { return 20 + 8 + 4 * n; },
         [](CZlEntGrp& g, const CKIntAr* l, double) {
             return g.ckCmdCopyMovArray(2, {0, 0}, 0, l);
         }},
        {"ring of five", 15, 5, [](int n) { return 28 + 8 + 4 * n; },
         [](CZlEntGrp& g, const CKIntAr* l, double s) {
             return g.ckCmdCopyRotArray(5, {-s, s}, 2 * kPi / 5, 0, l);
         }},
        {"grid 3 x 2", 16, 5, [](int n) { return 24 + 8 + 4 * n; },
         [](CZlEntGrp& g, const CKIntAr* l, double s) {
             return g.ckCmdCopyArrayRect(3, 2, {4 * s, 3 * s}, 0, l);
         }},
        {"grid 1 x 2 at zero pitch", 16, 1, [](int n) { return 24 + 8 + 4 * n; },
         [](CZlEntGrp& g, const CKIntAr* l, double) {
             return g.ckCmdCopyArrayRect(1, 2, {0, 0}, 0, l);
         }},
        {"scaled copy", 17, 1, [](int n) { return 24 + 8 + 4 * n; },
         [](CZlEntGrp& g, const CKIntAr* l, double s) {
             return g.ckCmdCopyScale({0.1 * s, 0.3 * s}, 0.37, 0, l);
         }},
        {"layer copy up 3", 18, 1, [](int n) { return 8 + 8 + 4 * n; },
         [](CZlEntGrp& g, const CKIntAr* l, double) { return g.ckCmdCopyLayer(3, 1, 1, 0, l); }},
        {"layer copy to 250", 18, 1, [](int n) { return 8 + 8 + 4 * n; },
         [](CZlEntGrp& g, const CKIntAr* l, double) { return g.ckCmdCopyLayer(250, 0, 0, 0, l); }},
        {"magnified copy", 19, 1, [](int n) { return 44 + 4 * n; },
         [](CZlEntGrp& g, const CKIntAr* l, double s) {
             return g.ckCmdCopyMagnify({s, -s}, {2 * s, 0}, 3.0, 0, l);
         }},
        {"transformed copy", 20, 1, [](int n) { return 60 + 4 * n; },
         [](CZlEntGrp& g, const CKIntAr* l, double s) {
             return g.ckCmdCopyTrans({s, 2 * s}, {-5 * s, 7 * s}, 2.0, kPi / 2, 1, 1, 0, l);
         }},
    };
    return table;
}

class CopyUndo : public ::testing::Test {
protected:
    void TearDown() override { _CKMVar::sm_nMode_SelRestore = 0; }
};

// Undo removes exactly the copies, redo makes them again; on a list and on the selection.
TEST_F(CopyUndo, UndoRemovesTheCopiesAndRedoMakesThemAgain) {
    for (double s : {1e-3, 1.0, 1e4, 1e7}) {
        for (const Edit& e : edits()) {
            for (bool useList : {true, false}) {
                SCOPED_TRACE(std::string(e.name) + (useList ? " on a list" : " on the selection") +
                             " at size " + std::to_string(s));
                CZlBase db;
                tvtest::fillTransformDrawing(db, s);
                CZlEntGrp& g = *db.thisEntGrpRoot();
                const CKIntAr list = listOf({0, 2, 4, 6, 7, 8, 9});
                const int n = useList ? list.ckGetCn() : g.ckGetSelCn();
                const int n0 = g.ckGetEntCn();
                const DrawingShot before = copyShot(g);
                ASSERT_EQ(e.run(g, useList ? &list : nullptr, s), 1);
                ASSERT_EQ(db.ckGetCmdCn(), 1);
                EXPECT_EQ(db.thisCmdTree()->ckGetWriteOffset(), e.bytes(n)) << "record length";
                ASSERT_EQ(g.ckGetEntCn(), n0 + e.sets * n);
                const DrawingShot after = copyShot(g, size_t(n0));
                for (int round = 0; round < 2; ++round) {
                    USHORT type = 0;
                    ASSERT_TRUE(db.ckOnEditUndo(type));
                    EXPECT_EQ(type, e.type);
                    EXPECT_EQ(diff(before, copyShot(g), 0.0), "");
                    ASSERT_TRUE(db.ckOnEditRedo(type));
                    EXPECT_EQ(type, e.type);
                    EXPECT_EQ(diff(after, copyShot(g, size_t(n0)), 0.0), "");
                    EXPECT_EQ(tvtest::consistencyFault(&g), "");
                }
            }
        }
    }
}

// Several copies in a row undo newest first, each back to the drawing before it.
TEST_F(CopyUndo, ChainedCopiesUndoInReverseOrder) {
    CZlBase db;
    tvtest::fillTransformDrawing(db, 10.0);
    CZlEntGrp& g = *db.thisEntGrpRoot();
    std::vector<DrawingShot> shots{copyShot(g)};
    const CKIntAr list = listOf({0, 1, 8, 9});
    for (const Edit& e : edits()) {
        if (!e.sets) continue;
        ASSERT_EQ(e.run(g, &list, 10.0), 1) << e.name;
        shots.push_back(copyShot(g));
    }
    for (size_t k = shots.size() - 1; k > 0; --k) {
        USHORT type = 0;
        ASSERT_TRUE(db.ckOnEditUndo(type));
        EXPECT_EQ(diff(shots[k - 1], copyShot(g), 0.0), "") << "step " << k;
    }
}

// The combined transform (scale 2, a quarter turn, a move, both mirrors) undoes to the old
// geometry and redoes the same transform; move and magnify (opened directly by the move
// operations) likewise. Both records' lengths follow their layouts.
// Bytes the combined transforms keep after their list: per listed entity a byte, and for a
// kind whose record is written its blanked byte, type code and record.
int64_t entityImageBytes(CZlEntGrp& g, const CKIntAr& list) {
    int64_t n = 0;
    for (int k = 0; k < list.ckGetCn(); ++k) {
        plat::CMemFile f;
        ++n;
        try {
            zlundo::writeEntImage(&f, g.ckGetEntAt(list.ckGetAt(k)));
            n += int64_t(f.GetLength());
        } catch (const plat::CFileException&) {
        }
    }
    return n;
}

TEST_F(CopyUndo, CombinedTransformsUndoExactly) {
    for (double s : {1e-3, 1.0, 1e7}) {
        for (int kind : {9, 10}) {
            for (int mirrors = 0; mirrors < 4; ++mirrors) {
                if (kind == 9 && mirrors) continue;
                SCOPED_TRACE("record " + std::to_string(kind) + " mirrors " + std::to_string(mirrors) +
                             " size " + std::to_string(s));
                const double tol = 1e-9 * s;
                CZlBase db;
                tvtest::fillTransformDrawing(db, s);
                CZlEntGrp& g = *db.thisEntGrpRoot();
                const CKIntAr list = listOf({0, 1, 3, 4, 6, 7, 8, 9});
                const DrawingShot before = copyShot(g);
                if (kind == 10) {
                    ASSERT_EQ(g.ckCmdMoveTrans({s, 2 * s}, {-5 * s, 7 * s}, 2.0, kPi / 2, mirrors & 1,
                                               mirrors >> 1, 0, &list),
                              1);
                    EXPECT_EQ(db.thisCmdTree()->ckGetWriteOffset(), 60 + 4 * 8 + entityImageBytes(g, list));
                } else {
                    CKCmdMagnifyParam p{{s, -3 * s}, {2 * s, s}, 0.4, &list};
                    ASSERT_EQ(db.ckOnCmdBegin(9, 0, &p), 1);
                    g.ckMove(list.ckGetCn(), list.ckGetData(), p.move.x, p.move.y);
                    g.ckScale(list.ckGetCn(), list.ckGetData(), &p.base, p.factor);
                    db.ckOnCmdEnd(1, nullptr);
                    EXPECT_EQ(db.thisCmdTree()->ckGetWriteOffset(), 44 + 4 * 8 + entityImageBytes(g, list));
                }
                const DrawingShot after = copyShot(g);
                EXPECT_NE(diff(before, after, tol), "");
                for (int round = 0; round < 2; ++round) {
                    USHORT type = 0;
                    ASSERT_TRUE(db.ckOnEditUndo(type));
                    EXPECT_EQ(type, kind);
                    EXPECT_EQ(diff(before, copyShot(g), tol), "");
                    ASSERT_TRUE(db.ckOnEditRedo(type));
                    EXPECT_EQ(diff(after, copyShot(g), tol), "");
                }
            }
        }
    }
}

// A turn or move below the length tolerance is left out by the transform; its undo leaves
// it out too instead of turning back what was never turned.
TEST_F(CopyUndo, VoidPartsOfATransformStayOutOfItsUndo) {
    for (double s : {1e-3, 1e7}) {
        CZlBase db;
        tvtest::fillTransformDrawing(db, s);
        CZlEntGrp& g = *db.thisEntGrpRoot();
        const CKIntAr list = listOf({0, 3, 4});
        const DrawingShot before = copyShot(g);
        ASSERT_EQ(g.ckCmdMoveTrans({3 * s, 3 * s}, {4e-7, -3e-7}, 1.5, 5e-7, 1, 0, 0, &list), 1);
        USHORT type = 0;
        ASSERT_TRUE(db.ckOnEditUndo(type));
        EXPECT_EQ(diff(before, copyShot(g), 1e-12 * s), "") << "size " << s;
    }
}

// Undo of a magnified copy of three deletes exactly the last three entities; redo appends
// three copies moved, then scaled about the base.
TEST_F(CopyUndo, MagnifiedCopyOfThree) {
    for (double s : {1e-3, 1.0, 1e7}) {
        CZlBase db;
        tvtest::fillTransformDrawing(db, s);
        CZlEntGrp& g = *db.thisEntGrpRoot();
        const CKIntAr list = listOf({0, 2, 5});
        const tagDVT2D v{s, -s}, b{2 * s, 0};
        const DrawingShot before = copyShot(g);
        ASSERT_EQ(g.ckCmdCopyMagnify(v, b, 3.0, 0, &list), 1);
        ASSERT_EQ(g.ckGetEntCn(), 13);
        USHORT type = 0;
        ASSERT_TRUE(db.ckOnEditUndo(type));
        EXPECT_EQ(diff(before, copyShot(g), 0.0), "");
        ASSERT_TRUE(db.ckOnEditRedo(type));
        ASSERT_EQ(g.ckGetEntCn(), 13);
        const tagDVT2D p = static_cast<CZlLine*>(g.ckGetEntAt(0))->vt[0];
        const tagDVT2D q = static_cast<CZlLine*>(g.ckGetEntAt(10))->vt[0];
        EXPECT_NEAR(q.x, b.x + 3 * (p.x + v.x - b.x), 1e-12 * s);
        EXPECT_NEAR(q.y, b.y + 3 * (p.y + v.y - b.y), 1e-12 * s);
        EXPECT_EQ(g.ckGetEntAt(12)->ckType(), g.ckGetEntAt(5)->ckType());
    }
}

// The undo of a move reports the entities' old and new places; the undo of a copy only the
// copies it removed.
TEST_F(CopyUndo, ChangeRegions) {
    const double s = 5.0;
    CZlBase db;
    tvtest::fillTransformDrawing(db, s);
    CZlEntGrp& g = *db.thisEntGrpRoot();
    const CKIntAr list = listOf({0, 2});
    CKDReg2D old;
    g.ckGetReg2D(2, list.ckGetData(), &old);
    ASSERT_EQ(g.ckCmdMoveTrans({0, 0}, {100 * s, 0}, 1.0, 0.0, 0, 0, 0, &list), 1);
    CKDReg2D moved;
    g.ckGetReg2D(2, list.ckGetData(), &moved);
    CKDReg2D reg;
    db.ckGetUndoRedoReg(reg);
    USHORT type = 0;
    ASSERT_TRUE(db.ckOnEditUndo(type));
    ASSERT_EQ(db.ckGetUndoRedoReg(reg), 1);
    EXPECT_LE(reg.vmin.x, old.vmin.x);
    EXPECT_GE(reg.vmax.x, moved.vmax.x);

    const int n0 = g.ckGetEntCn();
    ASSERT_EQ(g.ckCmdCopyMov({0, 50 * s}, 0, &list), 1);
    CKDReg2D copies;
    g.ckGetReg2D(n0, g.ckGetEntCn() - 1, &copies);
    db.ckGetUndoRedoReg(reg);
    ASSERT_TRUE(db.ckOnEditUndo(type));
    ASSERT_EQ(db.ckGetUndoRedoReg(reg), 1);
    EXPECT_DOUBLE_EQ(reg.vmin.y, copies.vmin.y) << "the copy undo reports the copies only";
    EXPECT_DOUBLE_EQ(reg.vmax.y, copies.vmax.y);
}

// Entities that cannot be copied are left out; the undo removes only the copies made. The
// magnified and transformed copies, whose undo removes as many entities as they list,
// refuse such a list.
TEST_F(CopyUndo, EntitiesWithoutCopyAreLeftOut) {
    CZlBase db;
    tvtest::fillTransformDrawing(db, 1.0);
    CZlEntGrp& g = *db.thisEntGrpRoot();
    // A line that refuses to be copied, like the kinds whose copies are not built.
    struct NoCopyLine : CZlLine {
        CKObjZil* ckDup(CZlEntGrp*) override { return nullptr; }
    };
    CZlEnt* odd = new NoCopyLine();
    g.ckInc(odd, 1, 0, nullptr);
    const CKIntAr list = listOf({0, 10, 2});
    const DrawingShot before = copyShot(g);
    EXPECT_EQ(g.ckCmdCopyMagnify({1, 1}, {0, 0}, 2.0, 0, &list), 0);
    EXPECT_EQ(g.ckCmdCopyTrans({0, 0}, {1, 1}, 2.0, 0.5, 0, 0, 0, &list), 0);
    EXPECT_EQ(db.ckGetCmdCn(), 0);
    ASSERT_EQ(g.ckCmdCopyMov({1, 1}, 0, &list), 1);
    EXPECT_EQ(g.ckGetEntCn(), 13);
    USHORT type = 0;
    ASSERT_TRUE(db.ckOnEditUndo(type));
    EXPECT_EQ(diff(before, copyShot(g), 0.0), "");
}

// Edits that must not run record nothing and change nothing.
TEST_F(CopyUndo, RefusedEditsRecordNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const CKIntAr empty, outside = listOf({0, 10}), negative = listOf({-1}), good = listOf({0, 1});
    using Run = std::function<int(CZlEntGrp&)>;
    std::vector<std::pair<std::string, Run>> cases;
    for (const CKIntAr* l : {&empty, &outside, &negative}) {
        for (const Edit& e : edits())
            cases.push_back(
                {std::string(e.name) + ", bad list", [&e, l](CZlEntGrp& g) { return e.run(g, l, 1.0); }});
    }
    const CKIntAr* ok = &good;
    cases.push_back({"move by NaN", [ok, nan](CZlEntGrp& g) { return g.ckCmdCopyMov({nan, 0}, 0, ok); }});
    cases.push_back({"turn that scales", [ok](CZlEntGrp& g) {
                         return g.ckCmdCopyRot({0, 0}, 0, 2, 0, nullptr, ok);
                     }});
    cases.push_back({"scale by infinity", [ok, inf](CZlEntGrp& g) {
                         return g.ckCmdCopyScale({0, 0}, inf, 0, ok);
                     }});
    cases.push_back({"row of none", [ok](CZlEntGrp& g) { return g.ckCmdCopyMovArray(0, {1, 0}, 0, ok); }});
    cases.push_back({"row of -2", [ok](CZlEntGrp& g) { return g.ckCmdCopyMovArray(-2, {1, 0}, 0, ok); }});
    cases.push_back({"ring of none", [ok](CZlEntGrp& g) {
                         return g.ckCmdCopyRotArray(0, {0, 0}, 1, 0, ok);
                     }});
    cases.push_back({"ring by NaN", [ok, nan](CZlEntGrp& g) {
                         return g.ckCmdCopyRotArray(3, {0, 0}, nan, 0, ok);
                     }});
    cases.push_back({"grid 1 x 1", [ok](CZlEntGrp& g) { return g.ckCmdCopyArrayRect(1, 1, {1, 1}, 0, ok); }});
    cases.push_back({"grid 0 x 4", [ok](CZlEntGrp& g) { return g.ckCmdCopyArrayRect(0, 4, {1, 1}, 0, ok); }});
    cases.push_back({"grid too large", [ok](CZlEntGrp& g) {
                         return g.ckCmdCopyArrayRect(70000, 70000, {1, 1}, 0, ok);
                     }});
    cases.push_back({"magnified by 0", [ok](CZlEntGrp& g) {
                         return g.ckCmdCopyMagnify({0, 0}, {0, 0}, 0.0, 0, ok);
                     }});
    cases.push_back({"transformed by NaN degrees", [ok, nan](CZlEntGrp& g) {
                         return g.ckCmdCopyTrans({0, 0}, {0, 0}, 1.0, nan, 0, 0, 0, ok);
                     }});
    for (const auto& [name, run] : cases) {
        SCOPED_TRACE(name);
        CZlBase db;
        tvtest::fillTransformDrawing(db, 1.0);
        CZlEntGrp& g = *db.thisEntGrpRoot();
        const DrawingShot before = copyShot(g);
        EXPECT_EQ(run(g), 0);
        EXPECT_EQ(db.ckGetCmdCn(), 0);
        EXPECT_EQ(diff(before, copyShot(g), 0.0), "");
    }
    // Nothing selected and no list.
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    g.ckInc(new CZlLine(_CZlEntAttr(), {0, 0}, {1, 1}), 1, 0, nullptr);
    for (const Edit& e : edits())
        EXPECT_EQ(e.run(g, nullptr, 1.0), 0) << e.name;
    EXPECT_EQ(g.ckGetEntCn(), 1);
}

// A scratch file that fails while the record is written stops the edit before it copies; one
// that fails while the record is read back during undo or redo forgets the history and leaves
// the drawing as it was before that undo or redo.
TEST_F(CopyUndo, ScratchFileFailures) {
    auto kinds = edits();
    kinds.push_back({"combined transform", 10, 0, nullptr, [](CZlEntGrp& g, const CKIntAr* l, double) {
                         return g.ckCmdMoveTrans({1, 2}, {3, 4}, 2.0, 1.0, 1, 0, 0, l);
                     }});
    for (const Edit& e : kinds) {
        SCOPED_TRACE(e.name);
        const CKIntAr list = listOf({1, 3, 8, 9});
        for (int64_t budget : {0, 9, 30}) {
            CZlBase db;
            tvtest::fillTransformDrawing(db, 1.0);
            auto file = std::make_unique<tvtest::FailingFile>();
            file->writeBudget = budget;
            db.thisCmdTree()->_ckSetFileForTests(std::move(file));
            CZlEntGrp& g = *db.thisEntGrpRoot();
            const DrawingShot before = copyShot(g);
            EXPECT_EQ(e.run(g, &list, 1.0), 0) << "budget " << budget;
            EXPECT_EQ(db.ckGetCmdCn(), 0);
            EXPECT_EQ(diff(before, copyShot(g), 0.0), "");
        }
        for (bool atRedo : {false, true}) {
            SCOPED_TRACE(atRedo ? "at redo" : "at undo");
            CZlBase db;
            tvtest::fillTransformDrawing(db, 1.0);
            auto file = std::make_unique<tvtest::FailingFile>();
            tvtest::FailingFile* raw = file.get();
            db.thisCmdTree()->_ckSetFileForTests(std::move(file));
            CZlEntGrp& g = *db.thisEntGrpRoot();
            ASSERT_EQ(e.run(g, &list, 1.0), 1);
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
            EXPECT_EQ(tvtest::consistencyFault(&g), "");
        }
    }
}

// In selection-restore mode the backup marks leave the earlier copies and mark the last set
// of copies made (of an array, the last set only), ready to be restored as the selection.
TEST_F(CopyUndo, BackupMarksFollowTheLastCopies) {
    _CKMVar::sm_nMode_SelRestore = 1;
    CZlBase db;
    db.ckSetWorkDB(1);
    CZlEntGrp& g = *db.thisEntGrpRoot();
    for (int i = 0; i < 3; ++i)
        g.ckInc(new CZlLine(_CZlEntAttr(), {double(i), 0}, {double(i), 1}), 1, 0, nullptr);
    const CKIntAr list = listOf({0, 2});
    auto marked = [&] {
        std::vector<int> out;
        for (int i = 0; i < g.ckGetEntCn(); ++i)
            if (g.ckGetEntAt(i)->m_wFlag & _CZlEntAttr::SELBACKUP) out.push_back(i);
        return out;
    };
    ASSERT_EQ(g.ckCmdCopyMov({0, 5}, 0, &list), 1);
    EXPECT_EQ(marked(), (std::vector<int>{3, 4}));
    EXPECT_EQ(g.ckOnUpdateSelRestore(), 1);
    ASSERT_EQ(g.ckCmdCopyMovArray(3, {0, 5}, 0, &list), 1);
    EXPECT_EQ(marked(), (std::vector<int>{9, 10}));
    const tagDVT2D same[2] = {{1, 1}, {1, 1}};
    ASSERT_EQ(g.ckCmdCopyMirror(same, 0, &list), 1);
    EXPECT_EQ(marked(), std::vector<int>{}) << "no copy made: nothing marked";
    EXPECT_EQ(g.ckOnUpdateSelRestore(), 0);
    // With the mode off the marks are left alone.
    _CKMVar::sm_nMode_SelRestore = 0;
    g.ckGetEntAt(0)->m_wFlag |= _CZlEntAttr::SELBACKUP;
    EXPECT_EQ(g.ckCmdClearSelBackupBit(0), 0);
    EXPECT_EQ(g.ckCmdSetSelBackupBit(1, 1, 0), 0);
    EXPECT_EQ(marked(), std::vector<int>{0});
    // Past the end there is nothing to mark.
    _CKMVar::sm_nMode_SelRestore = 1;
    EXPECT_EQ(g.ckCmdSetSelBackupBit(g.ckGetEntCn(), 2, 0), 1);
}

} // namespace
