// Entity attribute changes: the query with its difference map, the collector, the action and
// the undoable edit with its record; undo gives back every old attribute (the listed
// entities deselected), redo applies the checked ones again, at sizes from 1e-3 to 1e7.

#include "tests/db/attrchg_support.h"

#include "db/core/circ.h"
#include "db/core/ent_attr_map.h"
#include "db/core/hole.h"
#include "db/core/pic_info.h"
#include "db/core/point.h"
#include "db/edit/undo/cmd_attr.h"
#include "db/edit/undo/cmd_tree.h"
#include "db/geom/mvar.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using M = _CZlEntAttrMAP;
using tvtest::diff;
using tvtest::DrawingShot;
using tvtest::listOf;
using tvtest::copyShot;
using tvtest::entAttrMap;

// The attributes the table's edits apply.
_CZlEntAttr newAttr() {
    _CZlEntAttr a;
    a.m_wFlag = _CZlEntAttr::CLINE | _CZlEntAttr::BLANKED | _CZlEntAttr::SELBACKUP;
    a.m_mcColor1.setIndex(7);
    a.m_mcColor2.setIndex(6);
    a.m_byColorC = 19;
    a.m_byLType = 3;
    a.m_byPen1 = 5;
    a.m_byPen2 = 4;
    a.m_wGroup = 0x3FF;
    a.m_wLayer = 200;
    return a;
}

// What the drawing looks like when the listed entities are deselected.
DrawingShot deselected(DrawingShot d, const std::vector<int>& list) {
    for (int i : list) {
        d.ents[size_t(i)].flag &= WORD(~_CZlEntAttr::SELECTED);
        std::erase(d.selection, UINT(i));
    }
    return d;
}

struct Case {
    const char* name;
    M map;
};

const std::vector<Case>& cases() {
    static const std::vector<Case> table = {
        {"colour", entAttrMap({M::COLOR1})},
        {"second colour and pen", entAttrMap({M::COLOR2, M::PEN2})},
        {"line type and pen", entAttrMap({M::LTYPE, M::PEN1})},
        {"construction line and its colour", entAttrMap({M::CLINE, M::COLORC})},
        {"groups", entAttrMap({M::GROUP})},
        {"layer", entAttrMap({M::LAYER})},
        {"everything", entAttrMap({M::CLINE, M::COLOR1, M::COLOR2, M::COLORC, M::LTYPE, M::PEN1, M::PEN2, M::GROUP,
                              M::LAYER, M::SELBACKUP, M::BLANKED})},
    };
    return table;
}

TEST(AttrChg, UndoRestoresAndRedoReappliesOnListAndSelection) {
    for (double s : {1e-3, 1.0, 1e4, 1e7}) {
        for (const Case& c : cases()) {
            for (bool useList : {true, false}) {
                SCOPED_TRACE(std::string(c.name) + (useList ? " on a list" : " on the selection") + " at " +
                             std::to_string(s));
                CZlBase db;
                tvtest::fillTransformDrawing(db, s);
                CZlEntGrp& g = *db.thisEntGrpRoot();
                const CKIntAr list = listOf({0, 1, 2, 4, 6, 7, 9});
                const DrawingShot before = copyShot(g);
                CKIntAr collected;
                if (g.ckGetSelEntIA_ChxCZlEntAttr(collected, newAttr(), c.map, useList ? &list : nullptr) == 0) {
                    // No selected kind has these attributes.
                    EXPECT_EQ(g.ckCmdChxEntAttr(newAttr(), c.map, 0, useList ? &list : nullptr), 0);
                    EXPECT_FALSE(useList);
                    continue;
                }
                const std::vector<int> recorded(collected.ckGetData(), collected.ckGetData() + collected.ckGetCn());
                for (int i : recorded) {
                    const bool listed = useList ? list.kIsThere(i) : g.ckGetEntAt(i)->ckIsSelected() != 0;
                    EXPECT_TRUE(listed) << "collected " << i;
                }
                ASSERT_EQ(g.ckCmdChxEntAttr(newAttr(), c.map, 0, useList ? &list : nullptr), 1);
                ASSERT_EQ(db.ckGetCmdCn(), 1);
                EXPECT_EQ(db.thisCmdTree()->ckGetWriteOffset(), 41 + 30 * int64_t(recorded.size()));
                for (int i : recorded) {
                    CZlEnt* e = g.ckGetEntAt(i);
                    M kind;
                    kind.ckInitEnt(e->ckType(), 1);
                    _kOrMap(M::SIZE, kind.m_by, c.map.m_by);
                    EXPECT_TRUE(e->ckIsSame_CZlEntAttr(newAttr(), kind)) << "entity " << i;
                }
                const DrawingShot after = copyShot(g);
                // Entities left out of the record are left alone.
                for (size_t i = 0; i < before.ents.size(); ++i) {
                    if (!collected.kIsThere(int(i))) {
                        EXPECT_EQ(before.ents[i].flag, after.ents[i].flag) << i;
                    }
                }
                EXPECT_NE(diff(before, after, 0.0), "");
                const DrawingShot undone = deselected(before, recorded);
                for (int round = 0; round < 2; ++round) {
                    USHORT type = 0;
                    ASSERT_TRUE(db.ckOnEditUndo(type));
                    EXPECT_EQ(type, CKCmdEntAttrX::kType);
                    EXPECT_EQ(diff(undone, copyShot(g), 0.0), "");
                    EXPECT_EQ(tvtest::consistencyFault(&g), "");
                    ASSERT_TRUE(db.ckOnEditRedo(type));
                    // Redo finds the entities deselected by the undo.
                    EXPECT_EQ(diff(deselected(after, recorded), copyShot(g), 0.0), "");
                    EXPECT_EQ(tvtest::consistencyFault(&g), "");
                }
            }
        }
    }
}

// Undo puts back the whole old record: attributes the map left alone, changed since by hand,
// return too, and so do the blanked and backup bits.
TEST(AttrChg, UndoRestoresUncheckedAttributesAndFlags) {
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    auto* l = tvtest::line(0, 0, 1, 1);
    l->m_wFlag = _CZlEntAttr::BLANKED | _CZlEntAttr::SELBACKUP | _CZlEntAttr::MARKUP;
    l->m_mcColor1.setIndex(2);
    l->m_byPen1 = 3;
    g.ckInc(l, 1, 0, nullptr);
    const WORD flag = l->m_wFlag;
    const CKIntAr list = listOf({0});
    ASSERT_EQ(g.ckCmdChxEntAttr(newAttr(), entAttrMap({M::COLOR1}), 0, &list), 1);
    EXPECT_EQ(l->m_mcColor1.m_wIndex, 7);
    EXPECT_EQ(l->m_byPen1, 3) << "unchecked";
    l->m_byPen1 = 8;
    USHORT type = 0;
    ASSERT_TRUE(db.ckOnEditUndo(type));
    EXPECT_EQ(l->m_mcColor1.m_wIndex, 2);
    EXPECT_EQ(l->m_byPen1, 3);
    EXPECT_EQ(l->m_wFlag, flag);
}

// The query: one entity gives its record and its kind's map; several give the first one's
// values and mark what varies, whichever kind comes first.
TEST(AttrChg, QueryMarksVaryingAndNotApplicable) {
    for (bool pointFirst : {false, true}) {
        SCOPED_TRACE(pointFirst ? "point first" : "line first");
        CZlBase db;
        CZlEntGrp& g = *db.thisEntGrpRoot();
        auto* l = tvtest::line(0, 0, 1, 1);
        l->m_byPen1 = 4;
        l->m_mcColor1.setIndex(3);
        l->m_wLayer = 9;
        auto* p = new CZlPoint({2, 2}, 1);
        p->m_mcColor1.setIndex(3);
        p->m_wLayer = 9;
        g.ckInc(pointFirst ? static_cast<CZlEnt*>(p) : l, 1, 0, nullptr);
        g.ckInc(pointFirst ? static_cast<CZlEnt*>(l) : p, 1, 0, nullptr);
        _CZlEntAttr a;
        M m;
        EXPECT_EQ(g.ckGetSelEntAttr(&a, &m), 0);
        g.ckIncSel(0);
        ASSERT_EQ(g.ckGetSelEntAttr(&a, &m), 1);
        M kind;
        kind.ckInitEnt(g.ckGetEntAt(0)->ckType(), 1);
        EXPECT_EQ(std::vector<BYTE>(m.m_by, m.m_by + M::SIZE), std::vector<BYTE>(kind.m_by, kind.m_by + M::SIZE));
        g.ckIncSel(1);
        ASSERT_EQ(g.ckGetSelEntAttr(&a, &m), 2);
        EXPECT_EQ(m.m_by[M::PEN1] & (ZLMAP_VARIES | ZLMAP_NA), ZLMAP_VARIES);
        EXPECT_EQ(a.m_byPen1, 4) << "the line's pen";
        EXPECT_EQ(m.m_by[M::COLOR2], ZLMAP_NA);
        EXPECT_EQ(m.m_by[M::COLOR1], 0);
        EXPECT_EQ(a.m_mcColor1.m_wIndex, 3);
        EXPECT_EQ(m.m_by[M::LAYER], 0);
        EXPECT_EQ(a.m_wLayer, 9);
        EXPECT_EQ(m.m_by[M::LTYPE] & ZLMAP_VARIES, ZLMAP_VARIES);
    }
}

// The common attribute of a large selection equals the merge of every member in turn:
// runs of members of one kind with the same attributes, broken by a change of kind or of a
// single field (the flag bits the merge does not read among them), of kinds to which different
// fields apply, selected all or in part.
TEST(AttrChg, QueryOfRunsEqualsMemberByMemberMerge) {
    // The merge of every selected member, as the query defines it.
    const auto oneByOne = [](CZlBase& db, CZlEntGrp& g, _CZlEntAttr& attr, M& map) {
        CZlEnt* first = g.ckGetEntAt(int(g.theSelCnAr().GetAt(0)));
        map = M();
        map.ckInitEnt(first->ckType(), 1);
        attr.ckLoadDefAttr(&db, 2);
        M take = map;
        _kOrMap(M::SIZE, take.m_by, ZLMAP_CHECKED);
        attr.ckChx_CZlEntAttr(*first, take);
        for (int k = 1; k < g.ckGetSelCn(); ++k) {
            CZlEnt* e = g.ckGetEntAt(int(g.theSelCnAr().GetAt(k)));
            M kind;
            kind.ckInitEnt(e->ckType(), 1);
            map.ckMergeMap(attr, kind, *e);
        }
    };
    for (unsigned seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(seed);
        const auto pick = [&rng](int n) { return int(rng() % unsigned(n)); };
        CZlBase db;
        CZlEntGrp& g = *db.thisEntGrpRoot();
        _CZlEntAttr base = newAttr();
        base.m_wFlag = 0;
        _CZlEntAttr a = base;
        int kind = pick(4);
        // A change is made to the first member's attributes, so that most fields stay common
        // in small drawings; every tenth, large with frequent changes, ends with every field
        // varying.
        const bool large = seed % 10 == 0;
        const int change = large ? 2 : 5, count = large ? 300 : 3 + pick(30);
        for (int i = 0; i < count; ++i) {
            if (pick(change) == 0) {
                if (!large) a = base;
                switch (pick(11)) {
                case 0: a.m_wFlag ^= _CZlEntAttr::CLINE; break;
                case 1: a.m_mcColor1.setIndex(1 + pick(3)); break;
                case 2: a.m_mcColor2.setIndex(1 + pick(3)); break;
                case 3: a.m_byColorC = BYTE(17 + pick(2)); break;
                case 4: a.m_byLType = BYTE(1 + pick(3)); break;
                case 5: a.m_byPen1 = BYTE(1 + pick(3)); break;
                case 6: a.m_byPen2 = BYTE(1 + pick(3)); break;
                case 7: a.m_wGroup = WORD(1u << pick(3)); break;
                case 8: a.m_wLayer = WORD(1 + pick(2)); break;
                case 9: a.m_wFlag ^= _CZlEntAttr::SELBACKUP; break;
                default: kind = pick(4); break;
                }
            }
            CZlEnt* e = nullptr;
            const tagDVT2D at{double(i), double(i % 7)};
            if (kind == 0) e = tvtest::line(at.x, at.y, at.x + 1, at.y + 2);
            else if (kind == 1) e = new CZlPoint(at, 3);
            else if (kind == 2) e = new CZlCirc(at, 0.5);
            else {
                auto* h = new CZlHole(); // every field applies
                h->vc = at;
                h->r = 0.5;
                e = h;
            }
            static_cast<_CZlEntAttr&>(*e) = a;
            g.ckInc(e, 1, 0, nullptr);
        }
        for (bool all : {true, false}) {
            SCOPED_TRACE(all ? "all selected" : "some selected");
            g.ckSelectAll(0, 0, 0, 0, 0, 1);
            if (all) {
                g.ckSelectAll(1, 0, 0, 0, 0, 1);
            } else {
                for (int i = 0; i < g.ckGetEntCn(); ++i)
                    if (pick(3) != 0) g.ckIncSel(i);
            }
            if (g.ckGetSelCn() < 2) continue;
            _CZlEntAttr got, want;
            M gotMap, wantMap;
            ASSERT_EQ(g.ckGetSelEntAttr(&got, &gotMap), g.ckGetSelCn());
            oneByOne(db, g, want, wantMap);
            EXPECT_EQ(std::vector<BYTE>(gotMap.m_by, gotMap.m_by + M::SIZE),
                      std::vector<BYTE>(wantMap.m_by, wantMap.m_by + M::SIZE));
            M every;
            _kOrMap(M::SIZE, every.m_by, ZLMAP_CHECKED);
            EXPECT_TRUE(got.ckIsSame_CZlEntAttr(want, every));
        }
    }
}

// Only entities that would change are listed and recorded; bad lists and empty changes
// record nothing and change nothing.
TEST(AttrChg, CollectorAndRefusals) {
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    for (int i = 0; i < 4; ++i) {
        auto* l = tvtest::line(i, 0, i, 1);
        l->m_mcColor1.setIndex(i % 2 ? 7 : 1);
        g.ckInc(l, 1, 0, nullptr);
    }
    const CKIntAr all = listOf({0, 1, 2, 3});
    CKIntAr out;
    EXPECT_EQ(g.ckGetSelEntIA_ChxCZlEntAttr(out, newAttr(), entAttrMap({M::COLOR1}), &all), 2);
    EXPECT_EQ(out.ckGetAt(0), 0);
    EXPECT_EQ(out.ckGetAt(1), 2);
    const DrawingShot before = copyShot(g);
    const CKIntAr bad = listOf({0, 4});
    const CKIntAr negative = listOf({-1});
    const CKIntAr odd = listOf({1, 3});
    EXPECT_EQ(g.ckGetSelEntIA_ChxCZlEntAttr(out, newAttr(), entAttrMap({M::COLOR1}), &bad), 0);
    EXPECT_EQ(g.ckChxCZlEntAttr(bad.ckGetCn(), bad.ckGetData(), newAttr(), entAttrMap({M::COLOR1})), 0);
    EXPECT_EQ(g.ckCmdChxEntAttr(newAttr(), entAttrMap({M::COLOR1}), 0, &bad), 0);
    EXPECT_EQ(g.ckCmdChxEntAttr(newAttr(), entAttrMap({M::COLOR1}), 0, &negative), 0);
    EXPECT_EQ(g.ckCmdChxEntAttr(newAttr(), entAttrMap({M::COLOR1}), 0, &odd), 0) << "nothing differs";
    EXPECT_EQ(g.ckCmdChxEntAttr(newAttr(), entAttrMap({}), 0, &all), 0) << "nothing checked";
    M naOnly = entAttrMap({M::COLOR1});
    naOnly.m_by[M::COLOR1] |= ZLMAP_NA;
    EXPECT_EQ(g.ckCmdChxEntAttr(newAttr(), naOnly, 0, &all), 0) << "checked but not applicable";
    EXPECT_EQ(g.ckCmdChxEntAttr(newAttr(), entAttrMap({M::COLOR1}), 0, nullptr), 0) << "empty selection";
    const CKIntAr empty;
    EXPECT_EQ(g.ckCmdChxEntAttr(newAttr(), entAttrMap({M::COLOR1}), 0, &empty), 0);
    EXPECT_EQ(db.ckGetCmdCn(), 0);
    EXPECT_EQ(diff(before, copyShot(g), 0.0), "");
    // The record refuses an empty list on its own.
    CKCmdEntAttrX rec(db.thisCmdTree());
    const _CZlEntAttr a = newAttr();
    const M m = entAttrMap({M::COLOR1});
    CKCmdEntAttrParam p{&a, &m, &empty};
    EXPECT_EQ(rec.ckOnOpeBegin(&p), 0);
}

// A target layer that is hidden is shown after the change; one the entities already share is
// left alone.
TEST(AttrChg, HiddenTargetLayerIsShown) {
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    g.ckInc(tvtest::line(0, 0, 1, 1), 1, 0, nullptr);
    g.ckInc(tvtest::line(0, 1, 1, 2), 1, 0, nullptr);
    CZlPicInfo& pic = *db.ckGetCZlPicInfo();
    pic.ckSetLayerDisp(199, 0);
    pic.ckSetLayerDisp(0, 0);
    const CKIntAr list = listOf({0, 1});
    _CZlEntAttr a = newAttr();
    a.m_wLayer = 1;
    EXPECT_EQ(g.ckCmdChxEntAttr(a, entAttrMap({M::LAYER}), 0, &list), 0);
    EXPECT_TRUE(pic.ckGetLayer(1)->m_byStatus & CZlLayer::ST_HIDDEN) << "no change, layer stays hidden";
    ASSERT_EQ(g.ckCmdChxEntAttr(newAttr(), entAttrMap({M::LAYER}), 0, &list), 1);
    EXPECT_FALSE(pic.ckGetLayer(200)->m_byStatus & CZlLayer::ST_HIDDEN);
    EXPECT_EQ(g.ckIsSameLayer(200), 1);
    EXPECT_TRUE(pic.ckGetLayer(1)->m_byStatus & CZlLayer::ST_HIDDEN);
}

// Group changes keep the used flags of the drawing groups; backup changes in restore mode 1
// recount the backup selection, also on undo.
TEST(AttrChg, GroupStatusAndBackupRecount) {
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    for (int i = 0; i < 3; ++i)
        g.ckInc(tvtest::line(i, 0, i, 1), 1, 0, nullptr);
    CZlPicInfo& pic = *db.ckGetCZlPicInfo();
    _CZlEntAttr a;
    a.m_wGroup = 0x24;
    const CKIntAr one = listOf({1});
    ASSERT_EQ(g.ckCmdChxEntAttr(a, entAttrMap({M::GROUP}), 0, &one), 1);
    EXPECT_EQ(pic.ckIsTheTvGroupUsed(2), 1);
    EXPECT_EQ(pic.ckIsTheTvGroupUsed(5), 1);
    EXPECT_EQ(pic.ckIsTheTvGroupUsed(0), 0);
    USHORT type = 0;
    ASSERT_TRUE(db.ckOnEditUndo(type));
    EXPECT_EQ(pic.ckIsTheTvGroupUsed(2), 0);

    _CKMVar::sm_nMode_SelRestore = 1;
    a.m_wFlag = _CZlEntAttr::SELBACKUP;
    M m;
    m.ckInitSelBackupBitOnly();
    m.m_by[M::SELBACKUP] = ZLMAP_CHECKED;
    const CKIntAr two = listOf({1, 2});
    ASSERT_EQ(g.ckChxCZlEntAttr(two.ckGetCn(), two.ckGetData(), a, m), 1);
    EXPECT_EQ(g.ckOnUpdateSelRestore(), 1);
    EXPECT_TRUE(g.ckGetEntAt(2)->m_wFlag & _CZlEntAttr::SELBACKUP);
    EXPECT_FALSE(g.ckGetEntAt(0)->m_wFlag & _CZlEntAttr::SELBACKUP);
    _CKMVar::sm_nMode_SelRestore = 0;
}

// The copies mark their copies as the backup selection through record 48, so that one undo
// takes back the copies and the marks.
TEST(AttrChg, CopyBackupMarksAreRecordedWithTheCopy) {
    _CKMVar::sm_nMode_SelRestore = 1;
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    for (int i = 0; i < 3; ++i)
        g.ckInc(tvtest::line(i, 0, i, 1), 1, 0, nullptr);
    g.ckGetEntAt(0)->m_wFlag |= _CZlEntAttr::SELBACKUP;
    const DrawingShot before = copyShot(g);
    const CKIntAr list = listOf({0, 2});
    ASSERT_EQ(g.ckCmdCopyMov({0, 5}, 0, &list), 1);
    ASSERT_EQ(g.ckGetEntCn(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ((g.ckGetEntAt(i)->m_wFlag & _CZlEntAttr::SELBACKUP) != 0, i >= 3) << i;
    EXPECT_EQ(g.ckOnUpdateSelRestore(), 1);
    EXPECT_EQ(db.ckGetCmdCn(), 3) << "clearing the old marks, the copy and the new marks";
    USHORT type = 0;
    ASSERT_TRUE(db.ckOnEditUndo(type));
    EXPECT_EQ(diff(before, copyShot(g), 0.0), "");
    ASSERT_TRUE(db.ckOnEditRedo(type));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ((g.ckGetEntAt(i)->m_wFlag & _CZlEntAttr::SELBACKUP) != 0, i >= 3) << i;
    _CKMVar::sm_nMode_SelRestore = 0;
}

// A scratch file that fails while the record is written refuses the edit; one that fails
// while it is read back forgets the history and leaves the drawing as it was.
TEST(AttrChg, ScratchFileFailures) {
    const CKIntAr list = listOf({1, 3, 8, 9});
    for (int64_t budget : {0, 20, 45, 60}) {
        CZlBase db;
        tvtest::fillTransformDrawing(db, 1.0);
        auto file = std::make_unique<tvtest::FailingFile>();
        file->writeBudget = budget;
        db.thisCmdTree()->_ckSetFileForTests(std::move(file));
        CZlEntGrp& g = *db.thisEntGrpRoot();
        const DrawingShot before = copyShot(g);
        EXPECT_EQ(g.ckCmdChxEntAttr(newAttr(), entAttrMap({M::LAYER, M::COLOR1}), 0, &list), 0) << budget;
        EXPECT_EQ(db.ckGetCmdCn(), 0);
        EXPECT_EQ(diff(before, copyShot(g), 0.0), "");
    }
    for (bool atRedo : {false, true})
        tvtest::expectFailedReplayKeepsDrawing(
            [&](CZlEntGrp& g) { return g.ckCmdChxEntAttr(newAttr(), entAttrMap({M::LAYER, M::COLOR1}), 0, &list); },
            atRedo);
}

// The entity records with every flag word (records never keep the blanked bit).
struct FullState {
    std::vector<QByteArray> records;
    std::vector<WORD> flags;
    bool operator==(const FullState&) const = default;
};

FullState fullState(CZlEntGrp& g) {
    FullState st{tvtest::stateOf(&g).records, {}};
    for (int i = 0; i < g.ckGetEntCn(); ++i)
        st.flags.push_back(WORD(g.ckGetEntAt(i)->m_wFlag & ~_CZlEntAttr::SELECTED));
    return st;
}

_CZlEntAttr randomAttrOf(std::mt19937& rng) {
    _CZlEntAttr a;
    a.m_wFlag = WORD(rng() & (_CZlEntAttr::CLINE | _CZlEntAttr::SELBACKUP | _CZlEntAttr::BLANKED));
    a.m_mcColor1.setIndex(int(1 + rng() % 8));
    a.m_mcColor2.setIndex(int(1 + rng() % 8));
    a.m_byColorC = BYTE(17 + rng() % 8);
    a.m_byLType = BYTE(rng() % 4);
    a.m_byPen1 = BYTE(1 + rng() % 8);
    a.m_byPen2 = BYTE(1 + rng() % 8);
    a.m_wGroup = WORD(rng() % 1024);
    a.m_wLayer = WORD(1 + rng() % 255);
    return a;
}

// Random sequences of attribute changes with undos and redos on mixed drawings (degenerate
// and coincident figures among them) match the states the test keeps, at every size.
TEST(AttrChg, RandomSequencesMatchKeptStates) {
    for (double s : {1e-3, 1.0, 1e3, 1e7}) {
        SCOPED_TRACE("size " + std::to_string(s));
        std::mt19937 rng(unsigned(s * 7 + 11));
        CZlBase db;
        CZlEntGrp& g = *db.thisEntGrpRoot();
        tvtest::fillMixed(&g, rng, 30, s);
        // states[k]: the drawing after k steps.
        std::vector<FullState> states{fullState(g)};
        size_t at = 0;
        for (int step = 0; step < 80; ++step) {
            const unsigned what = rng() % 4;
            USHORT type = 0;
            if (what == 0 && at > 0) {
                ASSERT_TRUE(db.ckOnEditUndo(type));
                --at;
                ASSERT_EQ(states[at], fullState(g)) << "undo at step " << step;
            } else if (what == 1 && at + 1 < states.size()) {
                ASSERT_TRUE(db.ckOnEditRedo(type));
                ++at;
                ASSERT_EQ(states[at], fullState(g)) << "redo at step " << step;
            } else {
                M m = entAttrMap({});
                for (int b = 0; b < M::SIZE; ++b)
                    if (rng() % 3 == 0) m.m_by[b] = ZLMAP_CHECKED;
                const _CZlEntAttr a = randomAttrOf(rng);
                CKIntAr l;
                for (int i = 0; i < g.ckGetEntCn(); ++i)
                    if (rng() % 4 == 0) l.kInc(i);
                if (rng() % 5 == 0) l.kInc(int(rng() % 40));
                if (!g.ckCmdChxEntAttr(a, m, 0, &l)) {
                    ASSERT_EQ(states[at], fullState(g)) << "refused edit changed the drawing";
                    continue;
                }
                states.resize(at + 1);
                states.push_back(fullState(g));
                ++at;
            }
            ASSERT_EQ(tvtest::consistencyFault(&g), "");
        }
    }
}

} // namespace
