// Random sequences of edits, undos and redos on drawings of mixed entities at scales from
// 1e-3 to 1e7: after every undo the drawing equals the copy the test kept before the step,
// after every redo the copy after it (entities, order, identifiers, attributes, properties,
// geometry), and the group's counters, selection and touch list always agree with it. The
// drawings hold the primitives with their degenerate forms and every newer kind with records
// (free curves, older splines, texts, paints and fills over composite curves, tolerance frames
// and their leaders, every dimension class and kind with joined chains, leader lines, leader
// texts, balloons and markers); after undoing and redoing everything the drawing is saved as a native file
// and opened again, equal entity by entity. Other edit families add rows to the table with a
// static tvtest::UndoEditRow.

#include "db/file/records/records.h"
#include "tests/db/record_kinds_support.h"
#include "tests/db/undo_support.h"

#include <gtest/gtest.h>

using namespace tvtest;

namespace {

// The selection of a random part of the group (the edits without a list take it).
void selectSome(CZlEntGrp* grp, std::mt19937& g) {
    for (int i = 0; i < grp->ckGetEntCn(); ++i) {
        CZlEnt* e = grp->ckGetEntAt(i);
        if (g() % 3 == 0) e->_ckSelOn();
        else e->_ckSelOff();
    }
    grp->ckReBuildGrpCnAr(1);
}

// A primitive (now and then degenerate) or, one time in three, an entity of a newer kind
// (dimensions laid out in the drawing's group).
CZlEnt* anyKindEnt(std::mt19937& g, double s, CZlBase& db) {
    if (g() % 3 != 0) return randomEnt(g, s);
    CZlEnt* e = kindsEntity(g, 7 + int(g() % (kKinds - 7)), s, db.thisEntGrp());
    if (g() % 7 == 0) e->m_wFlag |= _CZlEntAttr::MARKUP;
    return e;
}

// Saves the drawing as a native file and opens it as a new drawing: it reads back the records
// of every entity the writers keep, an older spline as the NURBS curve made from it.
void expectSavedAndReopenedEqual(CZlBase& db, const std::string& where) {
    plat::CMemFile f(1 << 20);
    {
        plat::CArchive ar(&f, plat::CArchive::store);
        db.ckWrite(ar);
        ar.Close();
    }
    std::vector<QByteArray> expected;
    CZlEntGrp* grp = db.thisEntGrpRoot();
    for (int i = 0; i < grp->ckGetEntCn(); ++i) {
        CZlEnt* e = grp->ckGetEntAt(i);
        if (zlIsLeftOutOfRecords(e, CZlEntGrp::ZIL_CHUNK)) continue;
        if (e->ckType() != 9) {
            expected.push_back(recordBytes(e));
            continue;
        }
        CZlEnt* curve = CZlNurbs::s_ckMakeNurbs(static_cast<CZlSpline*>(e));
        ASSERT_TRUE(curve) << where;
        expected.push_back(recordBytes(curve));
        curve->ckDel();
    }
    f.SeekToBegin();
    CZlBase back(1);
    {
        plat::CArchive ar(&f, plat::CArchive::load);
        ASSERT_EQ(back.ckRead(ar, 1, 3, 1), 1) << where;
    }
    // The reader numbers the entities it adds afresh: identifiers are left out of the
    // comparison (the 32 bits after the type code, the member mark and the flag word).
    auto withoutId = [](QByteArray r) { return r.replace(4, 4, QByteArray(4, '\0')); };
    const GroupState got = stateOf(back.thisEntGrpRoot());
    ASSERT_EQ(got.records.size(), expected.size()) << where;
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(withoutId(got.records[i]) == withoutId(expected[i]))
            << where << " entity " << i << " of type " << int(expected[i][0]);
}

const std::vector<UndoEditCase> kEdits = {
    {"add one",
     [](CZlBase& db, std::mt19937& g, double s) { return db.thisEntGrp()->ckCmdInc(anyKindEnt(g, s, db), 1, 0) == 1; }},
    {"add several selected",
     [](CZlBase& db, std::mt19937& g, double s) {
         std::vector<CZlEnt*> ents;
         for (int k = int(1 + g() % 4); k > 0; --k) ents.push_back(anyKindEnt(g, s, db));
         // Now and then a joined chain of linear dimensions.
         if (g() % 4 == 0)
             for (CZlEnt* d : dimChainOf(db.thisEntGrp(), int(2 + g() % 3), coordAt(g, s), s / 8)) ents.push_back(d);
         return db.thisEntGrp()->ckCmdInc(ents, 1, 0, int(g() % 2), 0) == 1;
     }},
    {"add construction line",
     [](CZlBase& db, std::mt19937& g, double s) {
         CZlEnt* e = anyKindEnt(g, s, db);
         e->m_wFlag |= _CZlEntAttr::CLINE;
         return db.thisEntGrp()->ckCmdIncCLine(e, 1, 0) == 1;
     }},
    {"delete list",
     [](CZlBase& db, std::mt19937& g, double) {
         CZlEntGrp* grp = db.thisEntGrp();
         CKIntAr list = randomList(g, grp->ckGetEntCn(), int(1 + g() % 6));
         if (list.ckGetCn() == 0) return false;
         return grp->ckCmdDel(&list, 0, nullptr, 0) == 1;
     }},
    {"delete selection",
     [](CZlBase& db, std::mt19937& g, double) {
         CZlEntGrp* grp = db.thisEntGrp();
         selectSome(grp, g);
         if (grp->ckGetSelCn() == 0) return false;
         return grp->ckCmdDel(nullptr, 0, nullptr, 0) == 1;
     }},
    {"split",
     [](CZlBase& db, std::mt19937& g, double s) {
         CZlEntGrp* grp = db.thisEntGrp();
         if (grp->ckGetEntCn() == 0) return false;
         std::vector<CZlEnt*> pieces;
         for (int k = int(1 + g() % 3); k > 0; --k) pieces.push_back(anyKindEnt(g, s, db));
         return grp->ckCmdSplit(int(g() % grp->ckGetEntCn()), int(pieces.size()), pieces.data(), 0) == 1;
     }},
    {"insert",
     [](CZlBase& db, std::mt19937& g, double s) {
         CZlEntGrp* grp = db.thisEntGrp();
         std::vector<CZlEnt*> ents;
         for (int k = int(1 + g() % 3); k > 0; --k) ents.push_back(anyKindEnt(g, s, db));
         int position = grp->ckGetEntCn() > 0 ? int(g() % grp->ckGetEntCn()) : -1;
         if (position >= 0) grp->ckGetEntAt(position)->_ckSelOff();
         grp->ckReBuildGrpCnAr(1);
         const int at = int(g() % (grp->ckGetEntCn() + 1));
         const int r = grp->ckCmdInsert(at, int(ents.size()), ents.data(), 0, nullptr, int(g() % 2),
                                        position >= 0 ? &position : nullptr);
         if (!r) CZlEnt::s_ckEmptyPtrAr(ents);
         return r == 1;
     }},
    {"step of parent and children",
     [](CZlBase& db, std::mt19937& g, double s) {
         CZlEntGrp* grp = db.thisEntGrp();
         if (!grp->ckCmdParent(USHORT(g() % 2 ? 27 : 74))) return false;
         grp->ckCmdInc(anyKindEnt(g, s, db), 1, 1);
         CKIntAr list = randomList(g, grp->ckGetEntCn(), 2);
         grp->ckCmdDel(&list, 0, nullptr, 1);
         return true;
     }},
};

// Runs one random sequence and checks every replay against the kept copies.
void runSequence(uint32_t seed, double scale, int steps) {
    std::mt19937 g(seed);
    CZlBase db(1);
    CZlEntGrp* grp = db.thisEntGrp();
    fillMixed(grp, g, 25, scale);
    for (int k = 7; k < kKinds; ++k) grp->ckInc(kindsEntity(g, k, scale, grp), 1, 0, nullptr);
    for (CZlEnt* d : dimChainOf(grp, 3, coordAt(g, scale), scale / 8)) grp->ckInc(d, 1, 0, nullptr);
    grp->theTouchAr() = {0, 3, 7};
    std::vector<UndoEditCase> edits = kEdits;
    for (const UndoEditCase& row : extraUndoEdits()) edits.push_back(row);

    // The drawing after each step; at is the current one.
    std::vector<GroupState> history{stateOf(grp)};
    size_t at = 0;
    for (int step = 0; step < steps; ++step) {
        const std::string where = "seed " + std::to_string(seed) + " scale " + std::to_string(scale) + " step " +
                                  std::to_string(step);
        const uint32_t pick = g() % 10;
        USHORT type = 0;
        if (pick < 2) {
            ASSERT_EQ(db.ckIsUndoAble(), at > 0 ? 1 : 0) << where;
            if (at == 0) continue;
            ASSERT_EQ(db.ckOnEditUndo(type), 1) << where;
            --at;
            const GroupState now = stateOf(grp);
            ASSERT_EQ(now.records, history[at].records) << where << " undo: " << firstDifference(now, history[at]);
        } else if (pick < 4) {
            ASSERT_EQ(db.ckIsRedoAble(), at + 1 < history.size() ? 1 : 0) << where;
            if (at + 1 >= history.size()) continue;
            ASSERT_EQ(db.ckOnEditRedo(type), 1) << where;
            ++at;
            const GroupState now = stateOf(grp);
            ASSERT_EQ(now.records, history[at].records) << where << " redo: " << firstDifference(now, history[at]);
        } else {
            const UndoEditCase& edit = edits[g() % edits.size()];
            const GroupState before = stateOf(grp);
            const bool recorded = edit.edit(db, g, scale);
            const GroupState after = stateOf(grp);
            if (!recorded) {
                // No step: the drawing is as it was apart from the selection the edit set up.
                ASSERT_EQ(after.records, before.records) << where << " " << edit.name;
                continue;
            }
            history.resize(at + 1);
            history.push_back(after);
            ++at;
            ASSERT_EQ(db.ckIsRedoAble(), 0) << where;
        }
        ASSERT_EQ(consistencyFault(grp), "") << where;
    }
    // Everything can be undone back to the first drawing and redone to the last.
    while (at > 0) {
        USHORT type;
        ASSERT_EQ(db.ckOnEditUndo(type), 1);
        --at;
    }
    ASSERT_EQ(stateOf(grp).records, history[0].records);
    while (at + 1 < history.size()) {
        USHORT type;
        ASSERT_EQ(db.ckOnEditRedo(type), 1);
        ++at;
    }
    ASSERT_EQ(stateOf(grp).records, history.back().records);
    expectSavedAndReopenedEqual(db, "seed " + std::to_string(seed) + " scale " + std::to_string(scale));
}

TEST(UndoProperty, RandomEditsUndosAndRedosAtEveryScale) {
    uint32_t seed = 1;
    for (double scale : {1e-3, 1.0, 1e3, 1e7})
        for (int run = 0; run < 4; ++run) runSequence(seed++, scale, 300);
}

} // namespace
