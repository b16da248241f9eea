// Extended fill attributes of the entity group: the query, the collector, the action, the
// dialog's pattern-type pick and the undoable edit with its record (54), against stand-in
// fills at sizes from 1e-3 to 1e7, and real fills, whose data is not built, refused.

#include "tests/db/attrfill_support.h"

#include "db/core/def.h"
#include "db/edit/undo/cmd_fill.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using FM = _CZlFillExMap;
using tvtest::listOf;
using tvtest::standInDiff;
using tvtest::standInShot;
using tvtest::StandInShot;
using tvtest::TestFill;

TestFill* fillAt(CZlEntGrp& g, int i) { return dynamic_cast<TestFill*>(g.ckGetEntAt(i)); }

FM mapOf(std::initializer_list<int> on) {
    FM m;
    for (int i : on)
        m.m_by[i] = 0x01;
    return m;
}

// Brick attributes at size s with every byte of the bricks checked.
_CZlFillExAttr brick(double s) {
    _CZlFillExAttr a;
    a.m_nType = 12;
    a.m_vtPass = {0.25 * s, -0.5 * s};
    for (int i = 0; i < 5; ++i)
        a.m_dVal[i] = (i + 1) * s;
    a.m_nValCn = 5;
    return a;
}

const std::vector<double> kFillScales = {1e-3, 1.0, 1e3, 1e7};

TEST(FillQuery, FirstFillWithTheMergedMapOfTheSelection) {
    CZlBase db;
    tvtest::fillStandInDrawing(db, 1.0);
    CZlEntGrp& g = *db.thisEntGrpRoot();
    _CZlFillExAttr a;
    FM m;
    // Selected fills 2 (cross hatch) and 1 (single hatch), in that order.
    ASSERT_EQ(g.ckGetSelFillExAttr(&a, &m), 2);
    EXPECT_EQ(a.m_nType, 2);
    EXPECT_EQ(a.m_nValCn, 4);
    EXPECT_EQ(m.m_by[FM::TYPE], 0x80);
    EXPECT_EQ(m.m_by[FM::PASS], 0x80);
    EXPECT_EQ(m.m_by[FM::VAL0], 0x80);     // 0 and 0.3
    EXPECT_EQ(m.m_by[FM::VAL0 + 1], 0x80); // 1.5 and 2
    EXPECT_EQ(m.m_by[FM::VAL0 + 2], 0x80); // the single hatch has no third value
    // Two fills of one type that agree within 1e-6: nothing varies.
    fillAt(g, 1)->type = 2;
    fillAt(g, 1)->pass = {-0.4 + 0.5e-6, 0.7};
    fillAt(g, 1)->pat = {0.0, 1.5, 3.0, 4.0 + 0.5e-6};
    ASSERT_EQ(g.ckGetSelFillExAttr(&a, &m), 2);
    EXPECT_EQ(std::vector<BYTE>(m.m_by, m.m_by + FM::SIZE), std::vector<BYTE>({0, 0, 0, 0, 0, 0, 0x40}));
    // A sand fill first: its pass point is not applicable and takes the hatch's.
    tvtest::deselectAll(g);
    tvtest::selectAt(g, {4, 1});
    ASSERT_EQ(g.ckGetSelFillExAttr(&a, &m), 2);
    EXPECT_EQ(m.m_by[FM::PASS], 0x80);
    EXPECT_EQ(a.m_vtPass.x, -0.4 + 0.5e-6);
    // No fill selected reports nothing; a real fill of no type reports type 0.
    tvtest::deselectAll(g);
    tvtest::selectAt(g, {0, 3});
    EXPECT_EQ(g.ckGetSelFillExAttr(&a, &m), 0);
    auto* real = new CZlFill();
    const int at = g.ckInc(real, 1, 0, nullptr);
    tvtest::selectAt(g, {at});
    EXPECT_EQ(g.ckGetSelFillExAttr(&a, &m), 1);
    EXPECT_EQ(a.m_nType, 0);
}

TEST(FillCollector, ListsTheSelectedFillsThatDiffer) {
    CZlBase db;
    tvtest::fillStandInDrawing(db, 1.0);
    CZlEntGrp& g = *db.thisEntGrpRoot();
    auto* real = new CZlFill();
    tvtest::selectAt(g, {g.ckInc(real, 1, 0, nullptr), 4});
    CKIntAr out;
    _CZlFillExAttr a;
    ASSERT_TRUE(fillAt(g, 2)->ckGetCZlFillExAttr(&a));
    // Selection order 2, 3, 5, 1, 8, 4: fills 2, 1, the real one (type 0) and the sand.
    EXPECT_EQ(g.ckGetSelEntIA_ChxFillExAttr(out, a, mapOf({FM::TYPE})), 3);
    EXPECT_EQ(out.ckGetAt(0), 1);
    EXPECT_EQ(out.ckGetAt(1), 8);
    EXPECT_EQ(out.ckGetAt(2), 4);
    EXPECT_EQ(g.ckGetSelEntIA_ChxFillExAttr(out, a, mapOf({FM::VAL0 + 3})), 0);
    a.m_dVal[3] += 1e-5;
    EXPECT_EQ(g.ckGetSelEntIA_ChxFillExAttr(out, a, mapOf({FM::VAL0 + 3})), 1);
    EXPECT_EQ(out.ckGetAt(0), 2);
}

TEST(FillPatternPick, TypeValuesAndPassPointByte) {
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    struct Row {
        int from, to;
        BYTE passBefore, passAfter;
    };
    const Row rows[] = {{1, 4, 0x00, 0x40}, {4, 1, 0x40, 0x01}, {1, 2, 0x80, 0x80}, {4, 9, 0x40, 0x40}, {9, 12, 0x40, 0x01}};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.from) + " to " + std::to_string(r.to));
        _CZlFillExAttr a;
        a.m_nType = r.from;
        a.m_nValCn = 2;
        FM m;
        _kSetMap(FM::SIZE, m.m_by, 0x80);
        m.m_by[FM::PASS] = r.passBefore;
        ASSERT_EQ(g.ckGetSelFillExAttr_OnPatternTpChx(r.to, &a, &m), 1);
        EXPECT_EQ(a.m_nType, r.to);
        EXPECT_EQ(m.m_by[FM::TYPE], 0x01);
        EXPECT_EQ(m.m_by[FM::PASS], r.passAfter);
        double want[5] = {};
        const int n = db.thisDef()->ckGetFillPatData_ByPatType(r.to, 1, 0, want);
        EXPECT_EQ(n, CZlFill::_ckGetPatternSize(r.to) / 8);
        EXPECT_EQ(a.m_nValCn, n);
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(a.m_dVal[i], want[i]);
            EXPECT_EQ(m.m_by[FM::VAL0 + i], 0x01);
        }
        for (int i = n; i < 5; ++i)
            EXPECT_EQ(m.m_by[FM::VAL0 + i], 0x80);
    }
    CZlEntGrp loose;
    _CZlFillExAttr a;
    FM m;
    EXPECT_EQ(loose.ckGetSelFillExAttr_OnPatternTpChx(1, &a, &m), 0);
    EXPECT_EQ(a.m_nType, 0);
}

// The record's length: attributes, map, list, and each fill's undo form.
int64_t recordLength(CZlEntGrp& g, const std::vector<int>& list) {
    int64_t n = 72 + 7 + 4 + 4 * int64_t(list.size());
    for (int i : list)
        n += 24 + 8 * int64_t(fillAt(g, i)->pat.size());
    return n;
}

// Changing the selection to bricks records the fills that change and undoes to exactly the
// old types, pass points and pattern blocks; undo and redo repeat at every size.
TEST(FillEdit, UndoRestoresEveryFillAndRedoAppliesAgain) {
    for (double s : kFillScales) {
        SCOPED_TRACE(s);
        CZlBase db;
        tvtest::fillStandInDrawing(db, s);
        CZlEntGrp& g = *db.thisEntGrpRoot();
        tvtest::selectAt(g, {4});
        const StandInShot before = standInShot(g);
        const _CZlFillExAttr a = brick(s);
        const FM all = mapOf({FM::TYPE, FM::PASS, FM::VAL0, FM::VAL0 + 1, FM::VAL0 + 2, FM::VAL0 + 3, FM::VAL0 + 4});
        const int64_t length = recordLength(g, {2, 1, 4});
        ASSERT_EQ(g.ckCmdChxCZlFillExAttr(nullptr, a, all, 0), 1);
        EXPECT_EQ(db.thisCmdTree()->ckGetWriteOffset(), length);
        ASSERT_EQ(db.ckGetCmdCn(), 1);
        EXPECT_EQ(db.thisCmdTree()->ckGetKnot(0).ckGetType(), 54);
        for (int i : {1, 2, 4}) {
            EXPECT_EQ(fillAt(g, i)->type, 12);
            EXPECT_EQ(fillAt(g, i)->pat, std::vector<double>({s, 2 * s, 3 * s, 4 * s, 5 * s}));
            EXPECT_EQ(fillAt(g, i)->pass.y, -0.5 * s);
        }
        const StandInShot after = standInShot(g);
        USHORT type = 0;
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(db.ckOnEditUndo(type));
            EXPECT_EQ(type, 54);
            EXPECT_EQ(standInDiff(before, standInShot(g)), "");
            ASSERT_TRUE(db.ckOnEditRedo(type));
            EXPECT_EQ(standInDiff(after, standInShot(g)), "");
            EXPECT_EQ(tvtest::consistencyFault(&g), "");
        }
        // Nothing changes a second time: no step.
        EXPECT_EQ(g.ckCmdChxCZlFillExAttr(nullptr, a, all, 0), 0);
        EXPECT_EQ(db.ckGetCmdCn(), 1);
    }
}

// A pass-point and value change: values change only where the type stays. The change region
// of the undo is the fills' extent after it, without the rest of the drawing.
TEST(FillEdit, ValueChangeAndTheRegionOfItsUndo) {
    for (double s : kFillScales) {
        SCOPED_TRACE(s);
        CZlBase db;
        tvtest::fillStandInDrawing(db, s);
        CZlEntGrp& g = *db.thisEntGrpRoot();
        _CZlFillExAttr a;
        ASSERT_TRUE(fillAt(g, 2)->ckGetCZlFillExAttr(&a));
        a.m_vtPass = {9.0 * s, -9.0 * s};
        a.m_dVal[1] = 0.75; // the second value of the cross hatch
        const CKIntAr list = listOf({1, 2});
        ASSERT_EQ(g.ckCmdChxCZlFillExAttr(&list, a, mapOf({FM::PASS, FM::VAL0 + 1}), 0), 1);
        EXPECT_EQ(fillAt(g, 1)->type, 1);
        EXPECT_EQ(fillAt(g, 1)->pass.x, 9.0 * s);
        EXPECT_EQ(fillAt(g, 1)->pat, std::vector<double>({0.3, 2.0 * s}));
        EXPECT_EQ(fillAt(g, 2)->pat, std::vector<double>({0.0, 0.75, 3.0 * s, 4.0 * s}));
        USHORT type = 0;
        ASSERT_TRUE(db.ckOnEditUndo(type));
        EXPECT_EQ(fillAt(g, 1)->pass.x, 0.1 * s);
        EXPECT_EQ(fillAt(g, 2)->pat, std::vector<double>({0.0, 1.5, 3.0 * s, 4.0 * s}));
        CKDReg2D want;
        g.ckGetReg2D(2, list.ckGetData(), &want);
        CKDReg2D got;
        ASSERT_EQ(db.ckGetUndoRedoReg(got), 1);
        EXPECT_EQ(got.vmin.x, want.vmin.x);
        EXPECT_EQ(got.vmin.y, want.vmin.y);
        EXPECT_EQ(got.vmax.x, want.vmax.x);
        EXPECT_EQ(got.vmax.y, want.vmax.y);
        EXPECT_LT(got.vmax.x, 50.0 * s); // not the far line
    }
}

// Lists that cannot be recorded change nothing and leave no step: empty, a bad index, an
// entity that is not a fill, a real fill alone that does not differ. The action refuses the
// same lists; a real fill among stand-ins is left out of the record and unchanged.
TEST(FillEdit, RefusedListsChangeNothing) {
    CZlBase db;
    tvtest::fillStandInDrawing(db, 1.0);
    CZlEntGrp& g = *db.thisEntGrpRoot();
    const _CZlFillExAttr a = brick(1.0);
    auto* same = new CZlFill();
    same->ckSetPattern(a.m_nType, a.m_dVal, a.m_nValCn);
    const int real = g.ckInc(same, 1, 0, nullptr);
    const StandInShot before = standInShot(g);
    const FM m = mapOf({FM::TYPE});
    const std::vector<CKIntAr> lists = {listOf({}), listOf({1, 99}), listOf({-1}), listOf({1, 3}), listOf({0}),
                                        listOf({real})};
    for (const CKIntAr& l : lists) {
        SCOPED_TRACE(l.ckGetCn() ? l.ckGetAt(l.ckGetCn() - 1) : -100);
        EXPECT_EQ(g.ckCmdChxCZlFillExAttr(&l, a, m, 0), 0);
        EXPECT_EQ(g.ckChxFillExAttr(l.ckGetCn(), l.ckGetData(), a, m), 0);
        EXPECT_EQ(db.ckGetCmdCn(), 0);
        EXPECT_EQ(standInDiff(before, standInShot(g)), "");
    }
    const CKIntAr mixed = listOf({real, 1});
    ASSERT_EQ(g.ckCmdChxCZlFillExAttr(&mixed, a, m, 0), 1);
    EXPECT_EQ(db.thisCmdTree()->ckGetWriteOffset(), 72 + 7 + 4 + 4 + 24 + 16);
    EXPECT_EQ(fillAt(g, 1)->type, 12);
    USHORT type = 0;
    ASSERT_TRUE(db.ckOnEditUndo(type));
    EXPECT_EQ(standInDiff(before, standInShot(g)), "");
}

TEST(FillEdit, RecordRefusesAnEmptyOrForeignList) {
    CZlBase db;
    tvtest::fillStandInDrawing(db, 1.0);
    CZlEntGrp& g = *db.thisEntGrpRoot();
    const _CZlFillExAttr a = brick(1.0);
    const FM m = mapOf({FM::TYPE});
    for (const CKIntAr& l : {listOf({}), listOf({0}), listOf({8})}) {
        CKCmdFillExAttrParam data{&a, &m, &l};
        EXPECT_EQ(tvtest::callerStep(g, 54, &data, [] { return 1; }), 0);
        EXPECT_EQ(db.ckGetCmdCn(), 0);
    }
}

TEST(FillEdit, ScratchFileFailuresResetTheHistoryAndKeepTheDrawing) {
    auto edit = [](CZlEntGrp& g) {
        _CZlFillExAttr a = brick(1.0);
        FM all = mapOf({FM::TYPE, FM::PASS, FM::VAL0, FM::VAL0 + 4});
        return g.ckCmdChxCZlFillExAttr(nullptr, a, all, 0);
    };
    tvtest::expectFailedReadsKeepDrawing(edit, false, 1.0);
    tvtest::expectFailedReadsKeepDrawing(edit, true, 1.0);
    tvtest::expectFailedWritesChangeNothing([](CZlBase& db) { tvtest::fillStandInDrawing(db, 1.0); }, edit,
                                            {0, 40, 72, 80, 90, 110, 130});
}

} // namespace
