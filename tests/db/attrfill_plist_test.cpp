// Parts lists: the frame-line line type in the entity-attribute query, change and undo (48),
// and the parts-list query, collector, action and record (63) against stand-in parts lists
// at sizes from 1e-3 to 1e7, with the real parts list, whose table is not built, refused.

#include "tests/db/attrfill_support.h"

#include "db/core/ent_attr_map.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using EM = _CZlEntAttrMAP;
using PM = CZlPlistMap;
using tvtest::listOf;
using tvtest::standInDiff;
using tvtest::standInShot;
using tvtest::StandInShot;

EM entMapOf(std::initializer_list<int> on) {
    EM m;
    for (int i : on)
        m.m_by[i] = ZLMAP_CHECKED;
    return m;
}

PM plMapOf(std::initializer_list<int> on, bool text = false) {
    PM m;
    m.ckInit(1);
    for (int i : on)
        m.at(i) = 0x01;
    if (text) m.m_byText = 0x01;
    return m;
}

// A line (line type 2) and two real parts lists (line type 0, frame lines 3 and 4).
void fillRealPlists(CZlBase& db) {
    CZlEntGrp& g = *db.thisEntGrpRoot();
    auto* line = new CZlLine(_CZlEntAttr(), {0, 0}, {1, 1});
    tvtest::setAttr(line, 2);
    g.ckInc(line, 1, 0, nullptr);
    for (int k : {3, 4}) {
        auto* pl = new CZlPlist();
        tvtest::setAttr(pl, k);
        pl->m_byLType = 0;
        pl->m_byFrameLType = BYTE(k);
        g.ckInc(pl, 1, 0, nullptr);
    }
}

CZlPlist* plistAt(CZlEntGrp& g, int i) { return CZlPlist::s_ckAsPlist(g.ckGetEntAt(i)); }

TEST(PlistEntAttr, QueryShowsTheFrameLineTypeAndLeavesTheEntity) {
    CZlBase db;
    fillRealPlists(db);
    CZlEntGrp& g = *db.thisEntGrpRoot();
    _CZlEntAttr a;
    EM m;
    tvtest::selectAt(g, {1});
    ASSERT_EQ(g.ckGetSelEntAttr(&a, &m), 1);
    EXPECT_EQ(a.m_byLType, 3);
    // Line (2) and a parts list (frame 3): the line type varies; a frame equal to the
    // line's does not.
    for (bool equalFrame : {false, true}) {
        SCOPED_TRACE(equalFrame);
        plistAt(g, 2)->m_byFrameLType = equalFrame ? 2 : 4;
        tvtest::deselectAll(g);
        tvtest::selectAt(g, {2, 0});
        ASSERT_EQ(g.ckGetSelEntAttr(&a, &m), 2);
        EXPECT_EQ(a.m_byLType, plistAt(g, 2)->m_byFrameLType);
        EXPECT_EQ(m.m_by[EM::LTYPE], equalFrame ? 0 : ZLMAP_VARIES);
        EXPECT_EQ(plistAt(g, 2)->m_byLType, 0);
    }
}

struct LtCase {
    const char* name;
    BYTE attrLt, frameLt; // of the parts list before
    EM map;
    BYTE newLt;
    BYTE wantAttr, wantFrame; // after the change
};

// Entity-attribute changes of a parts list: a changed line type goes to the frame lines too,
// other changes leave them; the collector sees the frame's line type; undo gives back both
// line types exactly and redo repeats.
TEST(PlistEntAttr, LineTypeReachesTheFrameAndUndoRestoresBoth) {
    const std::vector<LtCase> cases = {
        {"line type", 0, 3, entMapOf({EM::LTYPE}), 5, 5, 5},
        {"line type equal to the texts'", 5, 3, entMapOf({EM::LTYPE}), 5, 5, 5},
        {"colour only", 0, 3, entMapOf({EM::COLOR1}), 5, 0, 3},
        {"line type and layer", 2, 6, entMapOf({EM::LTYPE, EM::LAYER}), 1, 1, 1},
    };
    for (const LtCase& c : cases) {
        SCOPED_TRACE(c.name);
        CZlBase db;
        fillRealPlists(db);
        CZlEntGrp& g = *db.thisEntGrpRoot();
        CZlPlist* pl = plistAt(g, 1);
        pl->m_byLType = c.attrLt;
        pl->m_byFrameLType = c.frameLt;
        tvtest::selectAt(g, {1, 0, 2});
        _CZlEntAttr na;
        na.m_byLType = c.newLt;
        na.m_mcColor1.setIndex(7);
        na.m_wLayer = 200;
        const StandInShot before = standInShot(g);
        ASSERT_EQ(g.ckCmdChxEntAttr(na, c.map, 0, nullptr), 1);
        EXPECT_EQ(pl->m_byLType, c.wantAttr);
        EXPECT_EQ(pl->m_byFrameLType, c.wantFrame);
        // Two parts lists listed: one frame byte each after the old records.
        EXPECT_EQ(db.thisCmdTree()->ckGetWriteOffset(), 41 + 30 * 3 + 2);
        const StandInShot after = standInShot(g);
        USHORT type = 0;
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(db.ckOnEditUndo(type));
            EXPECT_EQ(pl->m_byLType, c.attrLt);
            EXPECT_EQ(pl->m_byFrameLType, c.frameLt);
            EXPECT_EQ(tvtest::valuesOf(g), before.values);
            ASSERT_TRUE(db.ckOnEditRedo(type));
            EXPECT_EQ(tvtest::valuesOf(g), after.values);
            EXPECT_EQ(tvtest::consistencyFault(&g), "");
        }
    }
}

TEST(PlistEntAttr, ScratchFileFailuresResetTheHistoryAndKeepTheFrames) {
    auto edit = [](CZlEntGrp& g) {
        _CZlEntAttr na;
        na.m_byLType = 6;
        return g.ckCmdChxEntAttr(na, entMapOf({EM::LTYPE}), 0, nullptr);
    };
    tvtest::expectFailedReadsKeepDrawing(edit, false, 1.0);
    tvtest::expectFailedReadsKeepDrawing(edit, true, 1.0);
}

// The template of the drawing's parts-list changes at size s.
CZlPlist templateAt(double s) {
    CZlPlist t = tvtest::plistOf(9.0, QStringLiteral("a template text much longer than the tables' texts"), {0, 0}, s);
    t.m_byLType = 4;
    t.m_byFrameLType = 2;
    t.m_mcColor1.setIndex(6);
    t.m_fontTitle.m_dHeight = 4.5;
    return t;
}

TEST(PlistQuery, FirstTableAndTheMergedMap) {
    CZlBase db;
    tvtest::fillStandInDrawing(db, 1.0);
    CZlEntGrp& g = *db.thisEntGrpRoot();
    CZlPlist rec = tvtest::plistOf(0.0, QString(), {0, 0}, 1);
    PM m;
    // Selected parts lists 3 (title 5, frame 4) and 5 (title 7, frame 1).
    ASSERT_EQ(g.ckGetSelEntPList(&rec, &m), 2);
    EXPECT_EQ(rec.m_dTitleH, 5.0);
    EXPECT_EQ(rec.m_str, QStringLiteral("No\tName\r\n1\tBolt"));
    EXPECT_EQ(rec.m_wLayer, g.ckGetEntAt(3)->m_wLayer);
    EXPECT_EQ(m.m_by[PM::TITLEH], 0x80);
    EXPECT_EQ(m.m_by[PM::FRAMELTYPE], 0x80);
    EXPECT_EQ(m.m_mapTitle.m_by[_CZlFontMap::HEIGHT], 0);
    EXPECT_EQ(m.ckIsColDisable(), 1);
    // One parts list: nothing varies.
    tvtest::deselectAll(g);
    tvtest::selectAt(g, {7});
    ASSERT_EQ(g.ckGetSelEntPList(&rec, &m), 1);
    EXPECT_EQ(m.m_by[PM::TITLEH], 0);
    EXPECT_EQ(m.ckIsColDisable(), 0);
    // None selected; a table of its own columns makes the column byte vary with another.
    tvtest::deselectAll(g);
    EXPECT_EQ(g.ckGetSelEntPList(&rec, &m), 0);
    tvtest::selectAt(g, {3, g.ckInc(new CZlPlist(), 1, 0, nullptr)});
    ASSERT_EQ(g.ckGetSelEntPList(&rec, &m), 2);
    EXPECT_EQ(rec.ckGetColCn(), 1);
    EXPECT_EQ(m.m_by[PM::COLS], 0x80);
    EXPECT_EQ(m.m_by[PM::ROWS], 0x80);
    EXPECT_EQ(m.ckIsColDisable(), 1);
}

TEST(PlistCollector, ListsTheSelectedTablesThatDiffer) {
    CZlBase db;
    tvtest::fillStandInDrawing(db, 1.0);
    CZlEntGrp& g = *db.thisEntGrpRoot();
    const int empty = g.ckInc(new CZlPlist(), 1, 0, nullptr);
    tvtest::selectAt(g, {empty, 7});
    CZlPlist t = tvtest::plistOf(7.0, QStringLiteral("No\tName"), {0, 0}, 1);
    CKIntAr out;
    EXPECT_EQ(g.ckGetSelEntIA_ChxPList(out, t, entMapOf({}), plMapOf({PM::TITLEH})), 3);
    EXPECT_EQ(out.ckGetAt(0), 3);
    EXPECT_EQ(out.ckGetAt(1), empty);
    EXPECT_EQ(out.ckGetAt(2), 7);
    EXPECT_EQ(g.ckGetSelEntIA_ChxPList(out, t, entMapOf({}), plMapOf({}, true)), 3);
    EXPECT_EQ(out.ckGetAt(0), 3);
    EXPECT_EQ(out.ckGetAt(2), 7);
    t.m_byFrameLType = plistAt(g, 5)->m_byFrameLType;
    t.m_wLayer = plistAt(g, 3)->m_wLayer;
    // The empty table's frame line type (0) differs too.
    EXPECT_EQ(g.ckGetSelEntIA_ChxPList(out, t, entMapOf({EM::LAYER}), plMapOf({PM::FRAMELTYPE})), 4);
    EXPECT_EQ(g.ckGetSelEntIA_ChxPList(out, t, entMapOf({}), plMapOf({PM::FRAMELTYPE})), 3);
}

// The step of code 63 over the differing selected parts lists: the template's checked fields
// reach every listed table; undo gives back the whole old tables (deselected), reading the
// template of another length only to pass over it; redo repeats; at every size.
TEST(PlistEdit, UndoRestoresEveryTableAndRedoAppliesAgain) {
    for (double s : {1e-3, 1.0, 1e3, 1e7}) {
        SCOPED_TRACE(s);
        CZlBase db;
        tvtest::fillStandInDrawing(db, s);
        CZlEntGrp& g = *db.thisEntGrpRoot();
        tvtest::selectAt(g, {7});
        const CZlPlist t = templateAt(s);
        const EM em = entMapOf({EM::LTYPE, EM::COLOR1});
        const PM pm = plMapOf({PM::TITLEH, PM::FRAMELTYPE, 20 + _CZlFontMap::HEIGHT}, true);
        StandInShot before = standInShot(g);
        CKDReg2D extentBefore;
        const CKIntAr all = listOf({3, 5, 7});
        g.ckGetReg2D(3, all.ckGetData(), &extentBefore);
        ASSERT_EQ(tvtest::plistStep(g, t, em, pm), 1);
        ASSERT_EQ(db.ckGetCmdCn(), 1);
        EXPECT_EQ(db.thisCmdTree()->ckGetKnot(0).ckGetType(), 63);
        for (int i : {3, 5, 7}) {
            const auto* p = CZlPlist::s_ckAsPlist(g.ckGetEntAt(i));
            EXPECT_EQ(p->m_dTitleH, 9.0);
            EXPECT_EQ(p->m_str, t.m_str);
            EXPECT_EQ(p->m_byLType, 4);
            EXPECT_EQ(p->m_byFrameLType, 2);
            EXPECT_EQ(p->m_fontTitle.m_dHeight, 4.5);
            EXPECT_EQ(p->m_fontValue.m_dHeight, 2.5);
            EXPECT_EQ(p->m_mcColor1.m_wIndex, 6);
        }
        CKDReg2D extentAfter;
        g.ckGetReg2D(3, all.ckGetData(), &extentAfter);
        StandInShot after = standInShot(g);
        // Undo leaves the listed tables unselected.
        for (int i : {3, 5, 7}) {
            before.d.ents[size_t(i)].flag &= WORD(~_CZlEntAttr::SELECTED);
            after.d.ents[size_t(i)].flag &= WORD(~_CZlEntAttr::SELECTED);
            std::erase(before.d.selection, UINT(i));
            std::erase(after.d.selection, UINT(i));
        }
        USHORT type = 0;
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(db.ckOnEditUndo(type));
            EXPECT_EQ(type, 63);
            EXPECT_EQ(standInDiff(before, standInShot(g)), "");
            CKDReg2D got;
            ASSERT_EQ(db.ckGetUndoRedoReg(got), 1);
            EXPECT_TRUE(got.kIsInSide(&extentBefore, 0.0));
            EXPECT_TRUE(got.kIsInSide(&extentAfter, 0.0));
            ASSERT_TRUE(db.ckOnEditRedo(type));
            EXPECT_EQ(standInDiff(after, standInShot(g)), "");
            EXPECT_EQ(tvtest::consistencyFault(&g), "");
        }
    }
}

// The undo forms drop the blanked bit, as entity records do; undo gives every listed table
// its blanked bit from before the change, also when the change set it.
TEST(PlistEdit, UndoKeepsTheBlankedBitsThatTheFormsDrop) {
    for (bool blankByte : {false, true}) {
        SCOPED_TRACE(blankByte);
        CZlBase db;
        tvtest::fillStandInDrawing(db, 1.0);
        CZlEntGrp& g = *db.thisEntGrpRoot();
        g.ckGetEntAt(3)->SetBlankedBit();
        g.ckGetEntAt(5)->ClearBlankedBit();
        CZlPlist t = templateAt(1.0);
        if (!blankByte) t.SetBlankedBit();
        const EM em = blankByte ? entMapOf({EM::LTYPE, EM::BLANKED}) : entMapOf({EM::LTYPE});
        const CKIntAr list = listOf({3, 5});
        ASSERT_EQ(tvtest::plistStep(g, t, em, plMapOf({PM::TITLEH}), &list), 1);
        EXPECT_EQ(g.ckGetEntAt(3)->IsBlanked(), blankByte ? 0 : 1);
        EXPECT_EQ(g.ckGetEntAt(5)->IsBlanked(), 0);
        USHORT type = 0;
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(db.ckOnEditUndo(type));
            EXPECT_EQ(g.ckGetEntAt(3)->IsBlanked(), 1);
            EXPECT_EQ(g.ckGetEntAt(5)->IsBlanked(), 0);
            ASSERT_TRUE(db.ckOnEditRedo(type));
            EXPECT_EQ(g.ckGetEntAt(3)->IsBlanked(), blankByte ? 0 : 1);
        }
    }
}

// Lists and templates that cannot be recorded change nothing and leave no step: empty, a bad
// index, an entity that is not a parts list. The action refuses bad lists alike. A table of no
// rows or columns is listed and changed like any other, and undo gives it back.
TEST(PlistEdit, RefusedListsAndTemplatesChangeNothing) {
    CZlBase db;
    tvtest::fillStandInDrawing(db, 1.0);
    CZlEntGrp& g = *db.thisEntGrpRoot();
    const int empty = g.ckInc(new CZlPlist(), 1, 0, nullptr);
    const StandInShot before = standInShot(g);
    const CZlPlist t = templateAt(1.0);
    const EM em = entMapOf({EM::LTYPE});
    const PM pm = plMapOf({PM::TITLEH});
    const std::vector<CKIntAr> lists = {listOf({}), listOf({3, 99}), listOf({-1}), listOf({3, 1})};
    for (const CKIntAr& l : lists) {
        SCOPED_TRACE(l.ckGetCn() ? l.ckGetAt(l.ckGetCn() - 1) : -100);
        EXPECT_EQ(tvtest::plistStep(g, t, em, pm, &l), 0);
        EXPECT_EQ(db.ckGetCmdCn(), 0);
        EXPECT_EQ(standInDiff(before, standInShot(g)), "");
    }
    for (const CKIntAr& l : {listOf({}), listOf({3, 99}), listOf({3, 1})}) {
        EXPECT_EQ(g.ckChxPlist(l.ckGetCn(), l.ckGetData(), t, em, pm), 0);
        EXPECT_EQ(standInDiff(before, standInShot(g)), "");
    }
    // The record itself refuses an empty list or a missing template.
    const CKIntAr none = listOf({});
    const CKIntAr good = listOf({3, 5});
    for (const auto& [list, tpl] : {std::pair{&none, static_cast<const CZlPlist*>(&t)}, std::pair{&good,
                                    static_cast<const CZlPlist*>(nullptr)}}) {
        CKCmdPlistParam data{list, tpl, &em, &pm};
        EXPECT_EQ(tvtest::callerStep(g, CKCmdPlistX::kType, &data, [] { return 1; }), 0);
        EXPECT_EQ(db.ckGetCmdCn(), 0);
    }
    // The empty table takes the template's title height; undo gives the empty table back.
    const CKIntAr withEmpty = listOf({3, empty});
    ASSERT_EQ(tvtest::plistStep(g, t, em, pm, &withEmpty), 1);
    EXPECT_EQ(plistAt(g, empty)->m_dTitleH, 9.0);
    EXPECT_EQ(plistAt(g, empty)->ckGetColCn(), 0);
    USHORT type = 0;
    ASSERT_TRUE(db.ckOnEditUndo(type));
    EXPECT_EQ(type, 63);
    EXPECT_EQ(plistAt(g, empty)->m_dTitleH, 0.0);
    EXPECT_EQ(plistAt(g, 3)->m_dTitleH, 5.0);
}

TEST(PlistEdit, ScratchFileFailuresResetTheHistoryAndKeepTheDrawing) {
    auto edit = [](CZlEntGrp& g) {
        const CZlPlist t = templateAt(1.0);
        return tvtest::plistStep(g, t, entMapOf({EM::LTYPE}), plMapOf({PM::TITLEH, PM::FRAMELTYPE}, true));
    };
    tvtest::expectFailedReadsKeepDrawing(edit, false, 1.0);
    tvtest::expectFailedReadsKeepDrawing(edit, true, 1.0);
    tvtest::expectFailedWritesChangeNothing([](CZlBase& db) { tvtest::fillStandInDrawing(db, 1.0); }, edit,
                                            {0, 26, 60, 200, 250, 300, 330, 400});
}

} // namespace
