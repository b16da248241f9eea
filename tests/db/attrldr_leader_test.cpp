// Leader attributes: the record and its map, the group's query, collector, action and
// undoable change with its undo record (53), on every leader-bearing kind.

#include "tests/db/attrldr_support.h"

#include "db/core/def.h"
#include "db/edit/undo/cmd_leader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

using namespace tvtest;
using M = _CZlPointerMap;


_CZlPointerMap mapOf(std::initializer_list<int> checked) {
    _CZlPointerMap m;
    for (int i : checked)
        m.m_by[i] = ZLMAP_CHECKED;
    return m;
}


int64_t scratchLength(CZlBase& db) { return int64_t(db.thisCmdTree()->thisFile()->GetLength()); }

TEST(LeaderAttr, MapOfEachKind) {
    struct Row {
        int type;
        BYTE by[6];
    };
    const Row rows[] = {
        {21, {0, 0, NA, NA, NA, NA}}, {22, {0, 0, NA, NA, NA, NA}}, {23, {0, 0, 0, 0, 0, 0}},
        {56, {0, 0, 0, 0, 0, 0}},     {24, {NA, NA, 0, 0, 0, 0}},   {57, {NA, NA, 0, 0, 0, 0}},
        {60, {0, 0, NA, NA, NA, NA}}, {61, {0, 0, NA, NA, NA, NA}}, {62, {0, NA, NA, NA, NA, NA}},
        {1, {NA, NA, NA, NA, NA, NA}}, {10, {NA, NA, NA, NA, NA, NA}},
    };
    for (const Row& r : rows) {
        _CZlPointerMap m;
        m.ckInitEnt(r.type, 1);
        EXPECT_EQ(0, std::memcmp(m.m_by, r.by, 6)) << "type " << r.type;
        m.ckInitEnt(r.type, 2);
        for (int i = 0; i < M::SIZE; ++i)
            EXPECT_EQ(m.m_by[i], r.by[i] == NA ? NA : V) << "type " << r.type << " byte " << i;
    }
    _CZlPointerMap m;
    m.ckInitEnt(24, 1);
    m.m_by[M::TERM_SIZE] |= ZLMAP_CHECKED;
    EXPECT_EQ(m.ckIsAnyChecked(), 0) << "a checked byte that does not apply";
    m.m_by[M::KIND3] |= ZLMAP_CHECKED;
    EXPECT_EQ(m.ckIsAnyChecked(), 1);
}

TEST(LeaderAttr, RecordImageHasTheFixedLayout) {
    const _CZlPointrerAttr a = ptrAttr(2.5, 3, -1e7, 1e-3, 7, 1);
    BYTE b[40];
    std::memset(b, 0xAA, sizeof b);
    a.ckToBytes(b);
    double d;
    std::memcpy(&d, b + 0, 8);
    EXPECT_EQ(d, 2.5);
    EXPECT_EQ(b[8], 3);
    std::memcpy(&d, b + 16, 8);
    EXPECT_EQ(d, -1e7);
    std::memcpy(&d, b + 24, 8);
    EXPECT_EQ(d, 1e-3);
    EXPECT_EQ(b[32], 7);
    EXPECT_EQ(b[33], 1);
    for (int i : {9, 10, 15, 34, 39})
        EXPECT_EQ(b[i], 0) << "padding " << i;
    _CZlPointrerAttr back;
    back.ckFromBytes(b);
    EXPECT_TRUE(samePtr(a, back));
}

// Sizes compare within 1e-6 at every scale; a field not checked or not applicable never
// differs.
TEST(LeaderAttr, CompareAndMergeAtEveryScale) {
    for (double s : {1e-3, 1.0, 1e3, 1e7}) {
        SCOPED_TRACE("size " + std::to_string(s));
        const _CZlPointrerAttr a = ptrAttr(s, 1, s, s, 2, 0);
        for (const auto& [delta, same] : {std::pair{0.0, 1}, {5e-7, 1}, {1.5e-6, 0}}) {
            _CZlPointrerAttr b = a;
            b.m_dSize3 = s + delta;
            EXPECT_EQ(a.ckIsSameChecked(b, mapOf({M::SIZE3})), same) << delta;
            EXPECT_EQ(a.ckIsSameChecked(b, mapOf({M::TERM_SIZE})), 1);
            _CZlPointerMap na = mapOf({M::SIZE3});
            na.m_by[M::SIZE3] |= NA;
            EXPECT_EQ(a.ckIsSameChecked(b, na), 1);
        }
        // A balloon merged with a marker and a datum: the terminator kind the marker lacks
        // varies, the shape fields the datum lacks vary, the datum's equal terminator size not.
        _CZlPointrerAttr acc = ptrAttr(s, 1, 2 * s, 3 * s, 4, 1);
        _CZlPointerMap map;
        map.ckInitEnt(23, 1);
        _CZlPointerMap mm;
        mm.ckInitEnt(24, 1);
        EXPECT_EQ(map.ckMergeMap(acc, mm, ptrAttr(99, 9, 2 * s, 3 * s, 4, 1)), 1);
        EXPECT_EQ(map.m_by[M::TERM_SIZE], V);
        EXPECT_EQ(map.m_by[M::TERM_KIND], V);
        EXPECT_EQ(map.m_by[M::SIZE2], 0);
        EXPECT_EQ(map.m_by[M::KIND3], 0);
        // Not applicable so far: the first entity that has the field gives its value.
        _CZlPointrerAttr acc2 = ptrAttr(0, 0, 0, 0, 0, 0);
        _CZlPointerMap map2;
        map2.ckInitEnt(24, 1);
        _CZlPointerMap dm;
        dm.ckInitEnt(62, 1);
        map2.ckMergeMap(acc2, dm, ptrAttr(s, 5, 0, 0, 0, 0));
        EXPECT_EQ(map2.m_by[M::TERM_SIZE], V);
        EXPECT_EQ(acc2.m_dTermSize, s);
        EXPECT_EQ(map2.m_by[M::TERM_KIND], NA);
    }
}

// The query starts from the drawing's defaults, takes the first entity's fields and merges the
// others; an entity of a kind without leader fields makes every field vary.
TEST(LeaderAttr, QueryOfTheSelection) {
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    ZlDefPointer* d = db.thisDef()->ckGetDefPointer();
    d->m_dV3 = 4.5;
    d->m_byV4 = 3;
    d->m_dV5 = 12.0;
    g.ckInc(leaderEnt<CZlMarker>(ptrAttr(1, 1, 7.0, 8.0, 2, 1)), 1, 0, nullptr);
    g.ckInc(leaderEnt<CZlMarker>(ptrAttr(2, 2, 7.0, 8.5, 2, 1)), 1, 0, nullptr);
    g.ckInc(tvtest::line(0, 0, 1, 1), 1, 0, nullptr);
    _CZlPointrerAttr a;
    _CZlPointerMap m;
    EXPECT_EQ(g.ckGetSelCZlPointrerAttr(&a, &m), 0) << "nothing selected";
    g.ckIncSel(0, 1);
    EXPECT_EQ(g.ckGetSelCZlPointrerAttr(&a, nullptr), 0) << "the map must be given";
    EXPECT_EQ(g.ckGetSelCZlPointrerAttr(&a, &m), 2);
    EXPECT_EQ(a.m_dTermSize, 4.5);
    EXPECT_EQ(a.m_byTermKind, 3);
    EXPECT_EQ(a.m_dSize2, 7.0);
    EXPECT_EQ(a.m_dSize3, 8.0);
    const BYTE want[6] = {NA, NA, 0, V, 0, 0};
    EXPECT_EQ(0, std::memcmp(m.m_by, want, 6));
    g.ckIncSel(2);
    EXPECT_EQ(g.ckGetSelCZlPointrerAttr(&a, &m), 3);
    const BYTE withLine[6] = {NA, NA, V, V, V, V};
    EXPECT_EQ(0, std::memcmp(m.m_by, withLine, 6));
    // The shape clip starts from the drawing's default too.
    for (BYTE clip : {BYTE(1), BYTE(0)}) {
        db.thisDef()->ckGetDefPntrEx2()->m_byV2 = clip;
        g.ckExSelectAll(0, 0, 0, 0);
        g.ckIncSel(2);
        _CZlPointrerAttr fromDefaults;
        fromDefaults.m_byKind3 = 7;
        EXPECT_EQ(g.ckGetSelCZlPointrerAttr(&fromDefaults, &m), 1);
        EXPECT_EQ(fromDefaults.m_byKind3, clip);
        EXPECT_EQ(fromDefaults.m_byTermKind, 3);
    }
}

// Only the terminator kind of two balloons and a datum: the balloons change, the datum (no
// terminator kind) is neither listed nor changed; undo and redo follow.
TEST(LeaderAttr, TerminatorKindOfBalloonsAndDatum) {
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    g.ckInc(leaderEnt<CZlBaln>(ptrAttr(2, 1, 5, 5, 1, 0)), 1, 0, nullptr);
    g.ckInc(leaderEnt<CZlDatum>(ptrAttr(2, 1, 5, 5, 1, 0)), 1, 0, nullptr);
    g.ckInc(leaderEnt<CZlBaln2>(ptrAttr(3, 4, 6, 6, 2, 1)), 1, 0, nullptr);
    g.ckIncSel(0, 2);
    const _CZlPointrerAttr want = ptrAttr(9, 3, 9, 9, 9, 9);
    const _CZlPointerMap map = mapOf({M::TERM_KIND});
    CKIntAr out;
    ASSERT_EQ(g.ckGetSelEntIA_ChxCZlPointrerAttr(out, want, map), 2);
    EXPECT_EQ(out.ckGetAt(0), 0);
    EXPECT_EQ(out.ckGetAt(1), 2);
    const int64_t before = scratchLength(db);
    ASSERT_EQ(g.ckCmdChxCZlPointrerAttr(nullptr, want, map, 1, 0), 1);
    EXPECT_EQ(scratchLength(db) - before, 50 + 44 * 2) << "record of two entities";
    EXPECT_EQ(knotsOf(db), (std::vector<std::pair<int, int>>{{53, 0}}));
    EXPECT_TRUE(samePtr(ptrOf(g, 0), ptrAttr(2, 3, 5, 5, 1, 0)));
    EXPECT_TRUE(samePtr(ptrOf(g, 1), ptrAttr(2, 0, 0, 0, 0, 0))) << "a datum holds the terminator size only";
    EXPECT_TRUE(samePtr(ptrOf(g, 2), ptrAttr(3, 3, 6, 6, 2, 1)));
    USHORT type = 0;
    ASSERT_TRUE(db.ckOnEditUndo(type));
    EXPECT_TRUE(samePtr(ptrOf(g, 0), ptrAttr(2, 1, 5, 5, 1, 0)));
    EXPECT_TRUE(samePtr(ptrOf(g, 2), ptrAttr(3, 4, 6, 6, 2, 1)));
    ASSERT_TRUE(db.ckOnEditRedo(type));
    EXPECT_EQ(ptrOf(g, 0).m_byTermKind, 3);
    EXPECT_EQ(ptrOf(g, 2).m_byTermKind, 3);
    EXPECT_EQ(ptrOf(g, 1).m_dTermSize, 2);
    EXPECT_EQ(g.ckCmdChxCZlPointrerAttr(nullptr, want, map, 1, 0), 0) << "nothing differs any more";
}

// Terminator kind 2 is never written into a tolerance frame or leader; other kinds are, and
// a leader line takes 2.
TEST(LeaderAttr, ToleranceLeaderKeepsItsKindForKind2) {
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    g.ckInc(leaderEnt<CZlTolLn>(ptrAttr(1, 1, 0, 0, 0, 0)), 1, 0, nullptr);
    g.ckInc(leaderEnt<CZlToler>(ptrAttr(1, 1, 0, 0, 0, 0)), 1, 0, nullptr);
    g.ckInc(leaderEnt<CZlLlin>(ptrAttr(1, 1, 0, 0, 0, 0)), 1, 0, nullptr);
    g.ckIncSel(0, 2);
    EXPECT_EQ(g.ckCmdChxCZlPointrerAttr(nullptr, ptrAttr(1, 2, 0, 0, 0, 0), mapOf({M::TERM_KIND}), 1, 0), 1);
    EXPECT_EQ(ptrOf(g, 0).m_byTermKind, 1);
    EXPECT_EQ(ptrOf(g, 1).m_byTermKind, 1);
    EXPECT_EQ(ptrOf(g, 2).m_byTermKind, 2);
    const CKIntAr both = listOf({0, 1});
    EXPECT_EQ(g.ckCmdChxCZlPointrerAttr(nullptr, ptrAttr(1, 2, 0, 0, 0, 0), mapOf({M::TERM_KIND}), 1, 0), 0)
        << "kind 2 alone changes no tolerance entity";
    EXPECT_EQ(g.ckCmdChxCZlPointrerAttr(&both, ptrAttr(7.5, 2, 0, 0, 0, 0), mapOf({M::TERM_SIZE, M::TERM_KIND}), 1, 0),
              1);
    EXPECT_EQ(ptrOf(g, 0).m_dTermSize, 7.5);
    EXPECT_EQ(ptrOf(g, 0).m_byTermKind, 1);
    EXPECT_EQ(g.ckCmdChxCZlPointrerAttr(&both, ptrAttr(7.5, 4, 0, 0, 0, 0), mapOf({M::TERM_KIND}), 1, 0), 1);
    EXPECT_EQ(ptrOf(g, 1).m_byTermKind, 4);
}

// Undo gives back only the fields the map checked: a field changed after the edit outside it
// keeps its value. Redo applies the checked fields again; every scale and near-equal sizes.
TEST(LeaderAttr, UndoRestoresOnlyCheckedFields) {
    for (double s : {1e-3, 1.0, 1e4, 1e7}) {
        SCOPED_TRACE("size " + std::to_string(s));
        CZlBase db;
        CZlEntGrp& g = *db.thisEntGrpRoot();
        const _CZlPointrerAttr a0 = ptrAttr(s, 1, 2 * s, 3 * s, 4, 0);
        const _CZlPointrerAttr a1 = ptrAttr(s + 2e-6 * s, 2, 0.5 * s, s, 5, 1);
        g.ckInc(leaderEnt<CZlBaln>(a0), 1, 0, nullptr);
        g.ckInc(leaderEnt<CZlMarker>(a1), 1, 0, nullptr);
        g.ckInc(leaderEnt<CZlBaln>(ptrAttr(s * (1 + 1e-7), 3, 2 * s, 3 * s, 6, 1)), 1, 0, nullptr);
        const _CZlPointrerAttr want = ptrAttr(s * (1 + 4e-7), 3, 2 * s, 0.25 * s, 6, 1);
        const _CZlPointerMap map = mapOf({M::TERM_SIZE, M::SIZE3});
        const CKIntAr all = listOf({0, 1, 2});
        CKIntAr sel;
        g.ckIncSel(0, 2);
        ASSERT_EQ(g.ckGetSelEntIA_ChxCZlPointrerAttr(sel, want, map), 3);
        ASSERT_EQ(g.ckCmdChxCZlPointrerAttr(&all, want, map, 1, 0), 1);
        EXPECT_EQ(ptrOf(g, 0).m_dTermSize, want.m_dTermSize);
        EXPECT_EQ(ptrOf(g, 0).m_dSize3, 0.25 * s);
        EXPECT_EQ(ptrOf(g, 1).m_dTermSize, 0.0) << "markers have no terminator";
        EXPECT_EQ(ptrOf(g, 1).m_dSize3, 0.25 * s);
        setPtr(g, 0, ptrAttr(0, 0, 0, 0, 9, 0), mapOf({M::KIND2}));
        setPtr(g, 1, ptrAttr(0, 0, 7 * s, 0, 0, 0), mapOf({M::SIZE2}));
        USHORT type = 0;
        ASSERT_TRUE(db.ckOnEditUndo(type));
        _CZlPointrerAttr e0 = a0;
        e0.m_byKind2 = 9;
        _CZlPointrerAttr e1 = a1;
        e1.m_dSize2 = 7 * s;
        e1.m_dTermSize = 0;
        e1.m_byTermKind = 0;
        EXPECT_TRUE(samePtr(ptrOf(g, 0), e0));
        EXPECT_TRUE(samePtr(ptrOf(g, 1), e1));
        ASSERT_TRUE(db.ckOnEditRedo(type));
        EXPECT_EQ(ptrOf(g, 2).m_dSize3, 0.25 * s);
        EXPECT_EQ(ptrOf(g, 1).m_dSize2, 7 * s);
        EXPECT_EQ(ptrOf(g, 1).m_dSize3, 0.25 * s);
        EXPECT_EQ(consistencyFault(&g), "");
    }
}

// A bad caller list (index outside, an entity without leader fields) fails the edit: nothing
// changes and nothing is recorded. Every leader-bearing kind takes the fields it holds.
TEST(LeaderAttr, BadListsChangeNothingEveryKindTakesItsFields) {
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    g.ckInc(leaderEnt<CZlBaln>(ptrAttr(1, 1, 1, 1, 1, 1)), 1, 0, nullptr);
    g.ckInc(tvtest::line(0, 0, 1, 1), 1, 0, nullptr);
    g.ckInc(new CZlBaln(), 1, 0, nullptr);
    g.ckInc(new CZlLlin(), 1, 0, nullptr);
    g.ckInc(new CZlLtext(), 1, 0, nullptr);
    g.ckInc(new CZlMarker2(), 1, 0, nullptr);
    g.ckInc(new CZlToler(), 1, 0, nullptr);
    g.ckInc(new CZlTolLn(), 1, 0, nullptr);
    g.ckInc(new CZlDatum(), 1, 0, nullptr);
    const _CZlPointrerAttr want = ptrAttr(5, 3, 5, 5, 5, 0);
    const _CZlPointerMap map = mapOf({M::TERM_SIZE, M::TERM_KIND, M::SIZE2, M::SIZE3, M::KIND2, M::KIND3});
    for (const CKIntAr& bad : {listOf({0, 9}), listOf({-1}), listOf({0, 1}), listOf({6, 1}), CKIntAr()}) {
        SCOPED_TRACE("list of " + std::to_string(bad.ckGetCn()));
        EXPECT_EQ(g.ckCmdChxCZlPointrerAttr(&bad, want, map, 1, 0), 0);
        EXPECT_EQ(g.ckChxCZlPointrerAttr(bad.ckGetCn(), bad.ckGetData(), want, map, 1), 0);
        EXPECT_TRUE(samePtr(ptrOf(g, 0), ptrAttr(1, 1, 1, 1, 1, 1)));
        EXPECT_EQ(db.ckGetCmdCn(), 0);
    }
    // The tolerancing kinds in the selection: terminator size and kind apply, shape fields not.
    g.ckIncSel(6, 8);
    _CZlPointrerAttr a;
    _CZlPointerMap m;
    EXPECT_EQ(g.ckGetSelCZlPointrerAttr(&a, &m), 3);
    EXPECT_FALSE(m.m_by[M::TERM_SIZE] & NA);
    EXPECT_FALSE(m.m_by[M::TERM_KIND] & NA);
    for (int i : {M::SIZE2, M::SIZE3, M::KIND2, M::KIND3})
        EXPECT_EQ(m.m_by[i], NA) << i;
    CKIntAr out;
    EXPECT_EQ(g.ckGetSelEntIA_ChxCZlPointrerAttr(out, want, map), 3);
    for (int i = 6; i <= 8; ++i)
        g.ckDecSel(i);
    EXPECT_EQ(g.ckCmdChxCZlPointrerAttr(nullptr, want, map, 1, 0), 0) << "nothing selected";
    // Every kind takes the fields it holds, in one recorded step, and gives them back.
    const CKIntAr built = listOf({2, 3, 4, 5, 6, 7, 8});
    std::vector<_CZlPointrerAttr> before;
    for (int i = 2; i <= 8; ++i)
        before.push_back(ptrOf(g, i));
    EXPECT_EQ(g.ckCmdChxCZlPointrerAttr(&built, want, map, 1, 0), 1);
    EXPECT_EQ(db.ckGetCmdCn(), 1);
    EXPECT_TRUE(samePtr(ptrOf(g, 2), want));
    for (int i : {3, 4, 6, 7}) {
        SCOPED_TRACE("entity " + std::to_string(i));
        EXPECT_EQ(ptrOf(g, i).m_dTermSize, 5);
        EXPECT_EQ(ptrOf(g, i).m_byTermKind, 3);
        EXPECT_EQ(ptrOf(g, i).m_dSize2, 0) << "held by balloons and markers only";
    }
    const _CZlPointrerAttr mk = ptrOf(g, 5);
    EXPECT_EQ(std::tuple(mk.m_dTermSize, mk.m_dSize2, mk.m_dSize3, mk.m_byKind2, mk.m_byKind3),
              std::tuple(0.0, 5.0, 5.0, BYTE(5), BYTE(0)));
    EXPECT_TRUE(samePtr(ptrOf(g, 8), ptrAttr(5, 0, 0, 0, 0, 0)));
    EXPECT_EQ(dynamic_cast<CZlDatum&>(*g.ckGetEntAt(8)).m_byTermKind, before[6].m_byTermKind);
    USHORT type = 0;
    ASSERT_TRUE(db.ckOnEditUndo(type));
    for (int i = 2; i <= 8; ++i)
        EXPECT_TRUE(samePtr(ptrOf(g, i), before[size_t(i - 2)])) << i;
    ASSERT_TRUE(db.ckOnEditRedo(type));
    EXPECT_EQ(ptrOf(g, 8).m_dTermSize, 5);
    EXPECT_EQ(consistencyFault(&g), "");
}

// The scratch file fails while the record is written (nothing changes, nothing recorded) or
// while it is read back at undo or redo (the replay fails, the history is forgotten, the
// leader fields stay as before the replay).
TEST(LeaderAttr, ScratchFileFailures) {
    auto fill = [](CZlBase& db) {
        CZlEntGrp& g = *db.thisEntGrpRoot();
        g.ckInc(leaderEnt<CZlBaln>(ptrAttr(1, 1, 1, 1, 1, 1)), 1, 0, nullptr);
        g.ckInc(leaderEnt<CZlLlin>(ptrAttr(2, 2, 0, 0, 0, 0)), 1, 0, nullptr);
    };
    const _CZlPointrerAttr want = ptrAttr(5, 3, 5, 5, 5, 0);
    const _CZlPointerMap map = mapOf({M::TERM_SIZE, M::TERM_KIND, M::SIZE2});
    const CKIntAr all = listOf({0, 1});
    expectFailedWritesChangeNothing(
        fill,
        [&](CZlEntGrp& g) {
            const int r = g.ckCmdChxCZlPointrerAttr(&all, want, map, 1, 0);
            EXPECT_TRUE(samePtr(ptrOf(g, 0), ptrAttr(1, 1, 1, 1, 1, 1)));
            EXPECT_TRUE(samePtr(ptrOf(g, 1), ptrAttr(2, 2, 0, 0, 0, 0)));
            return r;
        },
        {0, 39, 45, 53, 60, 100, 137});
    for (bool atRedo : {false, true}) {
        SCOPED_TRACE(atRedo ? "at redo" : "at undo");
        CZlBase db;
        fill(db);
        auto file = std::make_unique<FailingFile>();
        FailingFile* raw = file.get();
        db.thisCmdTree()->_ckSetFileForTests(std::move(file));
        CZlEntGrp& g = *db.thisEntGrpRoot();
        ASSERT_EQ(g.ckCmdChxCZlPointrerAttr(&all, want, map, 1, 0), 1);
        USHORT type = 0;
        if (atRedo) {
            ASSERT_TRUE(db.ckOnEditUndo(type));
            // Drop what the undo read ahead, so that the redo reads the file again.
            plat::CFile* f = db.thisCmdTree()->thisFile();
            f->SetLength(f->GetLength());
        }
        const _CZlPointrerAttr b0 = ptrOf(g, 0);
        const _CZlPointrerAttr b1 = ptrOf(g, 1);
        raw->failReads = true;
        EXPECT_EQ(atRedo ? db.ckOnEditRedo(type) : db.ckOnEditUndo(type), 0);
        EXPECT_EQ(db.ckGetCmdCn(), 0);
        EXPECT_EQ(db.thisCmdTree()->ckGetRedoCn(), 0);
        EXPECT_TRUE(samePtr(ptrOf(g, 0), b0));
        EXPECT_TRUE(samePtr(ptrOf(g, 1), b1));
    }
}

// Font and leader fields together: one parent step (73) with the font change and the leader
// change as children; undo takes both back at once.
TEST(LeaderAttr, FontAndLeaderTogether) {
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    for (int i = 0; i < 3; ++i) {
        auto* b = leaderEnt<CZlBaln>(ptrAttr(1, 1, 1, 1, 1, 1));
        b->m_font.ckInitFontRef();
        g.ckInc(b, 1, 0, nullptr);
    }
    dynamic_cast<CZlBaln&>(*g.ckGetEntAt(2)).m_font.m_dHeight = 5.0;
    g.ckIncSel(0, 2);
    _CZlFont font;
    font.ckInitFontRef();
    font.m_dHeight = 5.0;
    _CZlFontMap fontMap;
    fontMap.m_by[_CZlFontMap::HEIGHT] = ZLMAP_CHECKED;
    const _CZlPointerMap map = mapOf({M::KIND3});
    CKDReg2D region;
    // Neither differs.
    EXPECT_EQ(g.ckCmdChxCZlPointrer(font, _CZlFontMap(), ptrAttr(0, 0, 0, 0, 0, 1), map, &region, 0), 0);
    EXPECT_EQ(db.ckGetCmdCn(), 0);
    // Only the leader differs.
    ASSERT_EQ(g.ckCmdChxCZlPointrer(font, _CZlFontMap(), ptrAttr(0, 0, 0, 0, 0, 0), map, &region, 0), 1);
    EXPECT_EQ(knotsOf(db), (std::vector<std::pair<int, int>>{{73, 0}, {53, 1}}));
    // Both: the font of the first two, the leader of all three.
    ASSERT_EQ(g.ckCmdChxCZlPointrer(font, fontMap, ptrAttr(0, 0, 0, 0, 0, 1), map, &region, 0), 1);
    EXPECT_EQ(knotsOf(db), (std::vector<std::pair<int, int>>{{73, 0}, {53, 1}, {73, 0}, {49, 1}, {53, 1}}));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(dynamic_cast<CZlBaln&>(*g.ckGetEntAt(i)).m_font.m_dHeight, 5.0);
        EXPECT_EQ(ptrOf(g, i).m_byKind3, 1);
    }
    USHORT type = 0;
    ASSERT_TRUE(db.ckOnEditUndo(type));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ptrOf(g, i).m_byKind3, 0);
    EXPECT_NE(dynamic_cast<CZlBaln&>(*g.ckGetEntAt(0)).m_font.m_dHeight, 5.0);
    EXPECT_EQ(dynamic_cast<CZlBaln&>(*g.ckGetEntAt(2)).m_font.m_dHeight, 5.0);
    ASSERT_TRUE(db.ckOnEditRedo(type));
    EXPECT_EQ(dynamic_cast<CZlBaln&>(*g.ckGetEntAt(0)).m_font.m_dHeight, 5.0);
    EXPECT_EQ(ptrOf(g, 0).m_byKind3, 1);
}

// A scratch file that takes no byte: the parent step cannot be recorded, so neither part runs
// and the combined change reports failure (it used to go on and report success).
TEST(LeaderAttr, FontAndLeaderFailCleanlyWithoutScratchFile) {
    for (int64_t budget : {0, 60}) {
        SCOPED_TRACE("write budget " + std::to_string(budget));
        CZlBase db;
        auto file = std::make_unique<FailingFile>();
        file->writeBudget = budget;
        db.thisCmdTree()->_ckSetFileForTests(std::move(file));
        CZlEntGrp& g = *db.thisEntGrpRoot();
        auto* b = leaderEnt<CZlBaln>(ptrAttr(1, 1, 1, 1, 1, 1));
        b->m_font.ckInitFontRef();
        g.ckInc(b, 1, 0, nullptr);
        g.ckIncSel(0);
        _CZlFont font;
        font.ckInitFontRef();
        font.m_dHeight = 5.0;
        _CZlFontMap fontMap;
        fontMap.m_by[_CZlFontMap::HEIGHT] = ZLMAP_CHECKED;
        CKDReg2D region;
        EXPECT_EQ(g.ckCmdChxCZlPointrer(font, fontMap, ptrAttr(0, 0, 0, 0, 0, 0), mapOf({M::KIND3}), &region, 0), 0);
        EXPECT_NE(b->m_font.m_dHeight, 5.0);
        EXPECT_EQ(ptrOf(g, 0).m_byKind3, 1);
    }
}

} // namespace
