// Folder (70) and scale and angle (71) changes of references: the group's query, collectors,
// actions and undoable edits, their records, undo and redo, and scratch-file failures.

#include "tests/db/attrref_support.h"

#include "db/edit/undo/cmd_ref.h"
#include "db/edit/undo/cmd_tree.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QString>

#include <functional>
#include <random>
#include <string>

namespace {

using tvtest::kOff;
using tvtest::kOn;
using tvtest::S;
using tvtest::listOf;
using tvtest::refDiff;
using tvtest::refShot;
using tvtest::RefDrawingShot;
using tvtest::StandInRef;

// 0 stand-in "D:/Work/a.tvg" scale 1 angle 0 | 1 line | 2 stand-in "d:/work/b.tvg" scale 2
// angle 0.5 | 3 stand-in "c.tvg" (no folder) scale 1 angle 0 | 4 picture reference that cannot be transformed
// "D:/Work/d.tvg" | 5 line. All but the lines' second one are selected, at size s.
void fillRefDrawing(CZlBase& db, double s) {
    CZlEntGrp& g = *db.thisEntGrpRoot();
    g.ckInc(tvtest::standIn(g, S("D:/Work/a.tvg"), {0, 0}, 1.0, 0.0, s), 1, 0, nullptr);
    g.ckInc(tvtest::line(-s, -s, s, 2 * s), 1, 0, nullptr);
    g.ckInc(tvtest::standIn(g, S("d:/work/b.tvg"), {3 * s, 0}, 2.0, 0.5, s), 1, 0, nullptr);
    g.ckInc(tvtest::standIn(g, S("c.tvg"), {0, 3 * s}, 1.0, 0.0, 2 * s), 1, 0, nullptr);
    g.ckInc(tvtest::placeRef(new tvtest::FixedRef(&g), S("D:/Work/d.tvg"), {-3 * s, 0}, 1.0, 0.0, s, s), 1, 0, nullptr);
    g.ckInc(tvtest::line(0, 0, -s, 3 * s), 1, 0, nullptr);
    for (int i : {0, 1, 2, 3, 4}) g.ckIncSel(i);
}

// The reference drawing at size 1 with its message boxes answered.
class RefDrawingTest : public ::testing::Test {
protected:
    RefDrawingTest() { fillRefDrawing(db, 1.0); }
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    tvtest::MessageBoxRecorder boxes;
};
using RefDirRecordDrawing = RefDrawingTest;
using RefExRecordDrawing = RefDrawingTest;
using RefRowsDrawing = RefDrawingTest;

StandInRef* standInAt(CZlEntGrp& g, int i) { return static_cast<StandInRef*>(g.ckGetEntAt(i)); }
QString pathAt(CZlEntGrp& g, int i) { return CZlRefEnt::s_ckCast(g.ckGetEntAt(i))->coGetStoredPath(); }

void emptySel(CZlEntGrp& g) { g.ckDecSel(g.ckGetSelCn()); }

std::vector<int> entries(const CKIntAr& a) { return std::vector<int>(a.ckGetData(), a.ckGetData() + a.ckGetCn()); }

// ---- query and collectors ----

TEST_F(RefRowsDrawing, QueryMarksVaryingValues) {
    QString folder;
    double scale = 0, angle = 0;
    BYTE fb = kOn, sb = kOn, ab = kOn;
    // The folders differ by case only, which this query tells apart.
    EXPECT_EQ(g.ckGetSelChxCZlRef(&folder, &scale, &angle, &fb, &sb, &ab), 5);
    EXPECT_EQ(folder, S("D:/Work"));
    EXPECT_EQ(scale, 1.0);
    EXPECT_EQ(angle, 0.0);
    EXPECT_EQ(fb, kOn | ZLMAP_VARIES);
    EXPECT_EQ(sb, kOn | ZLMAP_VARIES);
    EXPECT_EQ(ab, kOn | ZLMAP_VARIES);

    // Two references alike within 1e-6.
    emptySel(g);
    standInAt(g, 2)->m_dScale = 1.0 + 5e-7;
    standInAt(g, 2)->m_dAngle = 5e-7;
    standInAt(g, 2)->coSetPathRef(S("D:/Work/b.tvg"));
    g.ckIncSel(2);
    g.ckIncSel(1);
    g.ckIncSel(0);
    fb = sb = ab = 0;
    EXPECT_EQ(g.ckGetSelChxCZlRef(&folder, &scale, &angle, &fb, &sb, &ab), 3);
    EXPECT_EQ(scale, 1.0 + 5e-7);
    EXPECT_EQ(fb | sb | ab, 0);

    emptySel(g);
    EXPECT_EQ(g.ckGetSelChxCZlRef(&folder, &scale, &angle, &fb, &sb, &ab), 0);
}

TEST_F(RefRowsDrawing, CollectorsListDifferingReferences) {
    CKIntAr out;
    struct DirRow {
        const char* folder;
        std::vector<int> listed;
    };
    // A reference without folder is always listed; folders compare without regard to case.
    const DirRow dirs[] = {
        {"d:/WORK", {3}},
        {"D:/Work/", {0, 2, 3, 4}},
        {"", {0, 2, 3, 4}},
        {"E:/x", {0, 2, 3, 4}},
    };
    for (const DirRow& r : dirs) {
        SCOPED_TRACE(r.folder);
        EXPECT_EQ(g.ckGetSelEntIA_ChxCZlRefDir(out, S(r.folder)), int(r.listed.size()));
        EXPECT_EQ(entries(out), r.listed);
    }
    struct ExRow {
        double scale, angle;
        BYTE sb, ab;
        std::vector<int> listed;
    };
    // Reference 4, which cannot be transformed, is never listed.
    const ExRow exs[] = {
        {2.0000001, 0, kOn, kOff, {0, 3}},
        {1.0000001, 0, kOn, kOff, {2}},
        {3, 0, kOn, kOff, {0, 2, 3}},
        {3, 0, kOff, kOff, {}},
        {1, 0.5 + 1e-7, kOff, kOn, {0, 3}},
        {1, 0.5 - 2 * M_PI, kOff, kOn, {0, 3}},
        {1, 0, kOn, kOn, {2}},
    };
    for (const ExRow& r : exs) {
        SCOPED_TRACE(testing::Message() << r.scale << " " << r.angle);
        EXPECT_EQ(g.ckGetSelEntIA_ChxCZlRefEx(out, r.scale, r.angle, r.sb, r.ab), int(r.listed.size()));
        EXPECT_EQ(entries(out), r.listed);
    }
}

// ---- scale and angle (71) ----

TEST_F(RefExRecordDrawing, ScaleOneToTwoUndoesByHalf) {
    const RefDrawingShot before = refShot(g);
    const int64_t start = db.thisCmdTree()->ckGetWriteOffset();
    CKDReg2D region;
    ASSERT_EQ(g.ckCmdChxCZlRefEx(listOf({0, 2, 3}), 2.0, 0.0, kOn, kOff, &region, 0), 1);
    // Reference 2 already had scale 2: only 0 and 3 were recorded (22 + 20n bytes).
    EXPECT_EQ(db.thisCmdTree()->ckGetWriteOffset() - start, 22 + 20 * 2);
    EXPECT_EQ(db.ckGetCmdCn(), 1);
    EXPECT_EQ(standInAt(g, 0)->m_dScale, 2.0);
    EXPECT_EQ(standInAt(g, 2)->scaled, 0);
    EXPECT_EQ(standInAt(g, 3)->m_vtFrame[2].x, 4.0);
    // The region the action returns holds the new frames.
    EXPECT_EQ(region.vmax.x, 4.0);
    EXPECT_EQ(region.vmax.y, 5.0);
    const RefDrawingShot after = refShot(g);

    USHORT type = 0;
    ASSERT_TRUE(db.ckOnEditUndo(type));
    EXPECT_EQ(type, CKCmdRefExX::kType);
    EXPECT_EQ(standInAt(g, 0)->lastFactor, 0.5);
    EXPECT_EQ(standInAt(g, 3)->lastFactor, 0.5);
    EXPECT_EQ(standInAt(g, 0)->rotated, 0);
    EXPECT_EQ(refDiff(before, refShot(g), 0.0), "");
    CKDReg2D repaint;
    ASSERT_EQ(db.ckGetUndoRedoReg(repaint), 1);
    EXPECT_EQ(repaint.vmax.y, 5.0); // before and after together

    ASSERT_TRUE(db.ckOnEditRedo(type));
    EXPECT_EQ(refDiff(after, refShot(g), 0.0), "");
    ASSERT_TRUE(db.ckOnEditUndo(type));
    EXPECT_EQ(refDiff(before, refShot(g), 0.0), "");
}

TEST_F(RefExRecordDrawing, ScaleTwoToThreeAboutInsertionPointAndAngleOnlyRestoresAngle) {
    StandInRef* ref = standInAt(g, 2);
    const RefDrawingShot before = refShot(g);
    ASSERT_EQ(g.ckCmdChxCZlRefEx(listOf({2}), 3.0, 0.0, kOn, kOff, nullptr, 0), 1);
    EXPECT_DOUBLE_EQ(ref->lastFactor, 1.5);
    EXPECT_EQ(ref->m_vtIns.x, 3.0);
    EXPECT_EQ(ref->m_vtIns.y, 0.0);
    EXPECT_DOUBLE_EQ(ref->m_vtFrame[2].x, 3.0 + 1.5);
    // No change within 1e-6: nothing is recorded.
    EXPECT_EQ(g.ckCmdChxCZlRefEx(listOf({2}), 3.0000001, 0.5, kOn, kOn, nullptr, 0), 0);
    EXPECT_EQ(db.ckGetCmdCn(), 1);

    // An angle-only change undoes the angle alone, even where the scale moved since.
    ASSERT_EQ(g.ckCmdChxCZlRefEx(listOf({2}), 9.0, 1.25, kOff, kOn, nullptr, 0), 1);
    EXPECT_NEAR(ref->m_dAngle, 1.25, 1e-15);
    ref->m_dScale = 5.0; // not recorded: must survive the undo
    USHORT type = 0;
    ASSERT_TRUE(db.ckOnEditUndo(type));
    EXPECT_NEAR(ref->m_dAngle, 0.5, 1e-15);
    EXPECT_EQ(ref->m_dScale, 5.0);
    ref->m_dScale = 3.0;
    ASSERT_TRUE(db.ckOnEditUndo(type));
    EXPECT_EQ(refDiff(before, refShot(g), 1e-12), "");
}

// Bad caller lists fail both edits and their actions whole; references that cannot be
// transformed fail the scale and angle change (their folder can change).
TEST(RefRows, BadListsChangeAndRecordNothing) {
    struct Row {
        const char* what;
        std::vector<int> list;
        bool folderRefused;
    };
    const Row rows[] = {
        {"out of range", {0, 6}, true}, {"negative", {-1}, true},           {"a line", {0, 1}, true},
        {"empty", {}, true},            {"unbuilt reference", {0, 4}, false}, {"unbuilt alone", {4}, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        CZlBase db;
        fillRefDrawing(db, 1.0);
        CZlEntGrp& g = *db.thisEntGrpRoot();
        tvtest::MessageBoxRecorder boxes;
        const RefDrawingShot before = refShot(g);
        CKIntAr l;
        for (int i : r.list) l.kInc(i);
        CKDReg2D region;
        EXPECT_EQ(g.ckCmdChxCZlRefEx(l, 4.0, 1.0, kOn, kOn, &region, 0), 0);
        EXPECT_EQ(g.ckChxCZlRefEx(l.ckGetCn(), l.ckGetData(), 4.0, 1.0, kOn, kOn, &region), 0);
        if (r.folderRefused) {
            EXPECT_EQ(g.ckCmdChxCZlRefDir(l, S("X"), nullptr, 0), 0);
            EXPECT_EQ(g.ckChxCZlRefDir(l, S("X"), nullptr), 0);
            EXPECT_TRUE(boxes.requests().empty());
        }
        EXPECT_EQ(db.ckGetCmdCn(), 0);
        EXPECT_EQ(refDiff(before, refShot(g), 0.0), "");
    }
}

// Unusable values, or a reference whose own scale is unusable, fail the change whole.
TEST_F(RefExRecordDrawing, UnusableValuesChangeAndRecordNothing) {
    standInAt(g, 3)->m_dScale = 0.0;
    const RefDrawingShot before = refShot(g);
    EXPECT_EQ(g.ckCmdChxCZlRefEx(listOf({0, 3}), 4.0, 0.0, kOn, kOff, nullptr, 0), 0);
    EXPECT_EQ(g.ckCmdChxCZlRefEx(listOf({0, 2}), -4.0, 0.0, kOn, kOff, nullptr, 0), 0);
    EXPECT_EQ(g.ckCmdChxCZlRefEx(listOf({0, 2}), 4.0, NAN, kOn, kOn, nullptr, 0), 0);
    EXPECT_EQ(db.ckGetCmdCn(), 0);
    EXPECT_EQ(refDiff(before, refShot(g), 0.0), "");
}

// ---- folder (70) ----

TEST_F(RefDirRecordDrawing, UndoAndRedoPerReference) {
    const RefDrawingShot before = refShot(g);
    CKIntAr listed;
    ASSERT_EQ(g.ckGetSelEntIA_ChxCZlRefDir(listed, S("E:/New/")), 4);
    CKDReg2D region;
    region.kPreReg();
    const int64_t start = db.thisCmdTree()->ckGetWriteOffset();
    ASSERT_EQ(g.ckCmdChxCZlRefDir(listed, S("E:/New/"), &region, 0), 1);
    // n, indexes, then each folder as a length and UTF-16 units.
    EXPECT_EQ(db.thisCmdTree()->ckGetWriteOffset() - start, 4 + 4 * 4 + 4 * 4 + 2 * (8 + 8 + 0 + 8));
    for (int i : {0, 2, 3, 4}) EXPECT_EQ(pathAt(g, i).left(7), S("E:/New/"));
    EXPECT_EQ(pathAt(g, 3), S("E:/New/c.tvg"));
    // The head reader is not built: every reference says so once and keeps its frame.
    EXPECT_EQ(boxes.requests().size(), 4u);
    for (const auto& r : boxes.requests()) EXPECT_EQ(r.messageId, 1002u);
    const RefDrawingShot after = refShot(g);
    EXPECT_EQ(refDiff(before, after, 0.0).find("length"), std::string::npos);

    USHORT type = 0;
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(db.ckOnEditUndo(type));
        EXPECT_EQ(type, CKCmdRefDirX::kType);
        EXPECT_EQ(refDiff(before, refShot(g), 0.0), "");
        EXPECT_EQ(pathAt(g, 3), S("c.tvg"));
        ASSERT_TRUE(db.ckOnEditRedo(type));
        EXPECT_EQ(refDiff(after, refShot(g), 0.0), "");
    }
    // Nothing differs any more: nothing is recorded.
    EXPECT_EQ(g.ckCmdChxCZlRefDir(listed, S("e:/new"), nullptr, 0), 0);
    EXPECT_EQ(db.ckGetCmdCn(), 1);
}

// A step whose references end in different folders redoes each one's own folder (a redo
// that gave every reference the first one's folder would move b.tvg to "P").
TEST_F(RefDirRecordDrawing, RedoGivesEachReferenceItsOwnFolder) {
    CKIntAr list = listOf({0, 2, 4});
    CKCmdRefDirParam data{&list};
    ASSERT_EQ(tvtest::callerStep(g, CKCmdRefDirX::kType, &data, [&] {
                  return g.ckChxCZlRefDir(listOf({0}), S("P"), nullptr) &&
                         g.ckChxCZlRefDir(listOf({2}), S("Q\\"), nullptr) &&
                         g.ckChxCZlRefDir(listOf({4}), S(""), nullptr);
              }),
              1);
    const std::vector<QString> made = {S("P/a.tvg"), S("Q\\b.tvg"), S("d.tvg")};
    USHORT type = 0;
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(db.ckOnEditUndo(type));
        EXPECT_EQ(pathAt(g, 0), S("D:/Work/a.tvg"));
        EXPECT_EQ(pathAt(g, 2), S("d:/work/b.tvg"));
        EXPECT_EQ(pathAt(g, 4), S("D:/Work/d.tvg"));
        ASSERT_TRUE(db.ckOnEditRedo(type));
        EXPECT_EQ(pathAt(g, 0), made[0]);
        EXPECT_EQ(pathAt(g, 2), made[1]);
        EXPECT_EQ(pathAt(g, 4), made[2]);
    }
}

// Undo and redo give back every path exactly: backslash folders, the root, no folder.
TEST(RefDirRecord, UndoAndRedoKeepPathsExactly) {
    const char* rows[] = {"d:\\work\\b.tvg", "/b.tvg", "b.tvg", "x/y\\b.tvg", "dir/"};
    for (const char* path : rows)
        for (const char* folder : {"N", "M\\", ""}) {
            SCOPED_TRACE(std::string(path) + " -> " + folder);
            CZlBase db;
            fillRefDrawing(db, 1.0);
            CZlEntGrp& g = *db.thisEntGrpRoot();
            tvtest::MessageBoxRecorder boxes;
            CZlRefEnt::s_ckCast(g.ckGetEntAt(2))->coSetPathRef(S(path));
            if (!g.ckCmdChxCZlRefDir(listOf({2}), S(folder), nullptr, 0)) {
                // Only a path already in that folder is left alone.
                EXPECT_TRUE(CZlRefEnt::s_ckCast(g.ckGetEntAt(2))->ckIsSameDirectory(S(folder)));
                continue;
            }
            const QString made = pathAt(g, 2);
            USHORT type = 0;
            ASSERT_TRUE(db.ckOnEditUndo(type));
            EXPECT_EQ(pathAt(g, 2), S(path));
            ASSERT_TRUE(db.ckOnEditRedo(type));
            EXPECT_EQ(pathAt(g, 2), made);
        }
}

// An empty list opened by a caller records its count alone and replays as nothing.
TEST_F(RefDirRecordDrawing, EmptyListRecordsCountAlone) {
    CKIntAr empty;
    CKCmdRefDirParam data{&empty};
    const int64_t start = db.thisCmdTree()->ckGetWriteOffset();
    ASSERT_EQ(tvtest::callerStep(g, CKCmdRefDirX::kType, &data, [] { return 1; }), 1);
    EXPECT_EQ(db.thisCmdTree()->ckGetWriteOffset() - start, 4);
    const RefDrawingShot before = refShot(g);
    USHORT type = 0;
    ASSERT_TRUE(db.ckOnEditUndo(type));
    ASSERT_TRUE(db.ckOnEditRedo(type));
    EXPECT_EQ(refDiff(before, refShot(g), 0.0), "");
    // The scale and angle record refuses an empty list: the step does not begin.
    const double values[2] = {2.0, 0.0};
    const BYTE check[2] = {kOn, kOn};
    CKCmdRefExParam ex{&empty, values, check};
    EXPECT_EQ(tvtest::callerStep(g, CKCmdRefExX::kType, &ex, [] { return 1; }), 0);
    EXPECT_EQ(db.ckGetCmdCn(), 1);
}

// ---- scratch-file failures ----

using Edit = std::function<int(CZlEntGrp&)>;

const std::pair<const char*, Edit> kEdits[] = {
    {"folder", [](CZlEntGrp& g) { return g.ckCmdChxCZlRefDir(listOf({0, 2, 3}), S("E:/New"), nullptr, 0); }},
    {"scale and angle",
     [](CZlEntGrp& g) { return g.ckCmdChxCZlRefEx(listOf({0, 2, 3}), 3.0, 1.0, kOn, kOn, nullptr, 0); }},
};

// Reads failing during the undo or the redo: the replay fails, the history is forgotten and
// the drawing stays as it was before the replay.
TEST(RefRecordFailures, FailedReadsKeepDrawing) {
    tvtest::MessageBoxRecorder boxes;
    for (const auto& [what, edit] : kEdits)
        for (bool atRedo : {false, true}) {
            SCOPED_TRACE(what);
            tvtest::expectFailedReplayKeeps([](CZlBase& db) { fillRefDrawing(db, 1.0); }, edit, atRedo,
                                            [](CZlEntGrp& g) { return refShot(g); },
                                            [](const RefDrawingShot& a, const RefDrawingShot& b) {
                                                return refDiff(a, b, 0.0);
                                            });
        }
}

// Writes failing: while recording, the edit fails and changes nothing; while the folder undo
// writes its redo data, the undo fails before any reference moves.
TEST(RefRecordFailures, FailedWritesChangeNothing) {
    tvtest::MessageBoxRecorder boxes;
    for (const auto& [what, edit] : kEdits) {
        SCOPED_TRACE(what);
        tvtest::expectFailedWritesKeep([](CZlBase& db) { fillRefDrawing(db, 1.0); }, edit, {0, 3, 10, 30},
                                       [](CZlEntGrp& g) { return refShot(g); },
                                       [](const RefDrawingShot& a, const RefDrawingShot& b) {
                                           return refDiff(a, b, 0.0);
                                       });
    }
    CZlBase db;
    fillRefDrawing(db, 1.0);
    auto file = std::make_unique<tvtest::FailingFile>();
    tvtest::FailingFile* raw = file.get();
    db.thisCmdTree()->_ckSetFileForTests(std::move(file));
    CZlEntGrp& g = *db.thisEntGrpRoot();
    ASSERT_EQ(kEdits[0].second(g), 1);
    const RefDrawingShot before = refShot(g);
    raw->writeBudget = 6;
    USHORT type = 0;
    EXPECT_EQ(db.ckOnEditUndo(type), 0);
    EXPECT_EQ(db.ckGetCmdCn(), 0);
    EXPECT_EQ(refDiff(before, refShot(g), 0.0), "");
}

// ---- random sequences ----

// Random folder, scale and angle edits with undos and redos at every size and near
// degenerate values (zero-size frames, angles a full turn apart, scales within 1e-6); after
// every step the drawing equals the copy the test kept for that point of the history.
TEST(RefRandom, SequencesMatchKeptCopies) {
    std::mt19937 gen(2718);
    const char* folders[] = {"A", "a/", "B\\", "", "D:/Work", "d:/work/"};
    for (double s : {1e-3, 1.0, 1e3, 1e7}) {
        SCOPED_TRACE(testing::Message() << "size " << s);
        CZlBase db;
        fillRefDrawing(db, s);
        CZlEntGrp& g = *db.thisEntGrpRoot();
        standInAt(g, 3)->m_vtFrame[1] = standInAt(g, 3)->m_vtFrame[2] = standInAt(g, 3)->m_vtIns;
        tvtest::MessageBoxRecorder boxes;
        std::vector<RefDrawingShot> history{refShot(g)};
        size_t at = 0;
        const double tol = 1e-9 * s;
        for (int step = 0; step < 120; ++step) {
            SCOPED_TRACE(step);
            const int pick = std::uniform_int_distribution<int>(0, 9)(gen);
            USHORT type = 0;
            if (pick < 3 && at > 0) {
                ASSERT_TRUE(db.ckOnEditUndo(type));
                --at;
            } else if (pick < 5 && at + 1 < history.size()) {
                ASSERT_TRUE(db.ckOnEditRedo(type));
                ++at;
            } else {
                CKIntAr list;
                for (int i : {0, 2, 3})
                    if (gen() % 2) list.kInc(i);
                int ok = 0;
                if (pick % 2) {
                    ok = g.ckCmdChxCZlRefDir(list, S(folders[gen() % 6]), nullptr, 0);
                } else {
                    const double scales[] = {0.5, 1.0, 2.0, 2.0000001, 3.7, 1e-3, 1e3};
                    const double cur = standInAt(g, 0)->m_dAngle;
                    const double angles[] = {0.0, cur + 2 * M_PI, cur + 5e-7, 1.0, -2.5};
                    ok = g.ckCmdChxCZlRefEx(list, scales[gen() % 7], angles[gen() % 5], BYTE(gen() % 2),
                                            BYTE(gen() % 2), nullptr, 0);
                }
                if (ok) {
                    history.resize(at + 1);
                    history.push_back(refShot(g));
                    ++at;
                }
            }
            ASSERT_EQ(refDiff(history[at], refShot(g), tol), "");
        }
    }
}

} // namespace
