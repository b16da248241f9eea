// Display tests of a drawing: layer states by mode, single-layer display, hidden drawing
// groups, markups, blanked and selected entities, the display filter and the display stack,
// and the answers a run of additions keeps.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/ent_grp_db.h"
#include "group_test_ents.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using tvtest::BoxEnt;

namespace {

constexpr BYTE kHid = CZlLayer::ST_HIDDEN, kBack = CZlLayer::ST_BACK, kLock = CZlLayer::ST_ONLY;

class DispTestDb : public ::testing::Test {
protected:
    CZlLayer& layer(int n) { return *m_db.ckGetCZlPicInfo()->ckGetLayer(n); }
    BoxEnt* add(int layerNo, WORD flags = 0, WORD groups = 0, int colour = 1) {
        auto* e = new BoxEnt(1);
        e->m_wLayer = WORD(layerNo);
        e->m_wFlag = flags;
        e->m_wGroup = groups;
        e->m_mcColor1 = MCOLOR(colour);
        e->m_byPen1 = 1;
        e->m_byLType = 1;
        m_db.thisEntGrpRoot()->ckInc(e, 1, 0, nullptr);
        return e;
    }
    int ex(CZlEnt* e, int mode) { return m_db.ckExIsEnableDispEnt(e, mode); }
    int basic(CZlEnt* e, int mode) { return m_db.ckIsEnableDispEnt(e, mode); }

    CZlBase m_db{1};
};

} // namespace

TEST_F(DispTestDb, LayerStatesByMode) {
    // Status of layer 5 -> expected result of modes 0 (display), 1 (snapping), 2 (selecting),
    // 3 (pens only), 4 (no layer rule) for a plain, a selected and a construction line.
    struct Case {
        BYTE status;
        int plain[5];
        int selected[5];
        int cline[5];
        int basic[3];
    } cases[] = {
        {0, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}, {1, 1, 1}},
        {kHid, {0, 0, 0, 1, 1}, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}, {0, 0, 0}},
        {kBack, {1, 1, 0, 1, 1}, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}, {1, 1, 0}},
        {kLock, {1, 0, 0, 1, 1}, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}, {1, 0, 0}},
        {kBack | kLock, {1, 0, 0, 1, 1}, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}, {1, 0, 0}},
        {kHid | kLock, {0, 0, 0, 1, 1}, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}, {0, 0, 0}},
    };
    BoxEnt* plain = add(5);
    BoxEnt* selected = add(5, _CZlEntAttr::SELECTED);
    BoxEnt* cline = add(5, _CZlEntAttr::CLINE);
    BoxEnt* other = add(6);
    for (const Case& c : cases) {
        layer(5).m_byStatus = c.status;
        m_db.ckSetFilterDisp();
        EXPECT_EQ(m_db.m_bFilterDispOn[1], c.status != 0);
        for (int m = 0; m < 5; ++m) {
            EXPECT_EQ(ex(plain, m), c.plain[m]) << int(c.status) << " mode " << m;
            EXPECT_EQ(ex(selected, m), c.selected[m]) << int(c.status) << " mode " << m;
            EXPECT_EQ(ex(cline, m), c.cline[m]) << int(c.status) << " mode " << m;
            EXPECT_EQ(ex(other, m), 1);
        }
        for (int m = 0; m < 3; ++m) EXPECT_EQ(basic(plain, m), c.basic[m]) << int(c.status) << " mode " << m;
        // The basic test knows no selection or construction-line exception.
        EXPECT_EQ(basic(selected, 0), c.basic[0]);
        EXPECT_EQ(basic(cline, 0), c.basic[0]);
        // Mode below 0 is the filter mode.
        m_db.ckSetFilterMode(2);
        EXPECT_EQ(ex(plain, -1), c.plain[2]);
        EXPECT_EQ(basic(plain, -1), c.basic[2]);
        m_db.ckSetFilterMode(0);
        EXPECT_EQ(ex(plain, -1), c.plain[0]);
        // The group forwards give the same answers.
        EXPECT_EQ(m_db.thisEntGrpRoot()->ckExIsEnableDispEnt(plain, 1), c.plain[1]);
        EXPECT_EQ(m_db.thisEntGrpRoot()->ckIsEnableDispEnt(plain, 1), c.basic[1]);
    }
    // Layer 0 is read as layer 1 and repaired while a layer restricts.
    BoxEnt* zero = add(0);
    layer(1).m_byStatus = kHid;
    EXPECT_EQ(ex(zero, 0), 0);
    EXPECT_EQ(zero->m_wLayer, 1);
}

TEST_F(DispTestDb, SingleLayerDisplayHidesEveryOtherLayerInEveryMode) {
    BoxEnt* cur = add(3);
    BoxEnt* other = add(4);
    BoxEnt* cline = add(4, _CZlEntAttr::CLINE);
    BoxEnt* sel = add(4, _CZlEntAttr::SELECTED);
    CZlPicInfo* pic = m_db.ckGetCZlPicInfo();
    pic->ckSetCurLayer(3);
    pic->m_bOneLayerDisp = 1;
    EXPECT_EQ(pic->ckGetAllLayerDispFlag(), 1);
    for (int m : {0, 1, 2}) {
        EXPECT_EQ(pic->coIsAbleLayer(2, m), 1);
        EXPECT_EQ(pic->coIsAbleLayer(3, m), 0) << m;
        EXPECT_EQ(ex(cur, m), 1);
        EXPECT_EQ(ex(other, m), 0) << m;
        EXPECT_EQ(basic(other, m), 0) << m;
    }
    EXPECT_EQ(ex(cline, 1), 1); // construction lines skip the layer rule
    EXPECT_EQ(ex(sel, 1), 1);
    EXPECT_EQ(ex(other, 4), 1);
    // Even the shown layer's own hidden bit does not matter.
    layer(3).m_byStatus = kHid | kLock;
    EXPECT_EQ(ex(cur, 1), 1);
    pic->m_bOneLayerDisp = 0;
    EXPECT_EQ(ex(cur, 1), 0);
    EXPECT_EQ(ex(other, 1), 1);
}

TEST_F(DispTestDb, HiddenGroupsMarkupsAndBlanked) {
    BoxEnt* g3 = add(1, 0, 0x4);      // group 3
    BoxEnt* g13 = add(1, 0, 0x5);     // groups 1 and 3
    BoxEnt* none = add(1, 0, 0);
    BoxEnt* selG3 = add(1, _CZlEntAttr::SELECTED, 0x4);
    CZlPicInfo* pic = m_db.ckGetCZlPicInfo();
    pic->m_groups[2].m_dwDisp = 0;
    m_db.ckSetFilterDisp();
    EXPECT_EQ(m_db.m_bFilterDispOn[2], 1);
    EXPECT_EQ(pic->ckGetTvGroupDispState(2), 0);
    EXPECT_EQ(pic->ckGetTvGroupDispState(-1), 1);
    for (int m : {0, 1, 2, 4}) {
        EXPECT_EQ(ex(g3, m), 0) << m;
        EXPECT_EQ(ex(g13, m), 0) << m;
        EXPECT_EQ(ex(none, m), 1) << m;
        EXPECT_EQ(ex(selG3, m), 1) << m;
    }
    // Pens only with the display filter on: the filter decides, not the groups.
    EXPECT_EQ(m_db.m_bFilterDispOn[0], 1);
    EXPECT_EQ(ex(g3, 3), 1);
    m_db.m_bFilterDispOn[0] = 0;
    EXPECT_EQ(ex(g3, 3), 0);
    EXPECT_EQ(ex(selG3, 3), 0);
    EXPECT_EQ(ex(none, 3), 1);
    EXPECT_EQ(basic(g13, 0), 0);
    EXPECT_EQ(basic(none, 0), 1);
    pic->m_groups[2].m_dwDisp = 1;
    EXPECT_EQ(ex(g13, 0), 1);

    // Markups follow the environment's switch alone, whatever their layer.
    BoxEnt* markup = add(7, _CZlEntAttr::MARKUP);
    layer(7).m_byStatus = kHid;
    EXPECT_EQ(ex(markup, 0), 1);
    m_db.ckGetCZlEnv()->m_byMarkupSw = 1;
    EXPECT_EQ(ex(markup, 0), 0);
    EXPECT_EQ(ex(markup, 4), 0);
    // Blanked entities follow the root group's blanked switch alone.
    BoxEnt* blanked = add(1, _CZlEntAttr::BLANKED | _CZlEntAttr::SELECTED);
    EXPECT_EQ(ex(blanked, 0), 0);
    m_db.thisEntGrpRoot()->coSetShowBlanked(1);
    EXPECT_EQ(ex(blanked, 0), 1);
    EXPECT_EQ(m_db.thisEntGrpRoot()->ckExIsEnableDispEnt(blanked, 0), 1);
    layer(1).m_byStatus = kHid;
    EXPECT_EQ(ex(blanked, 0), 1);
}

TEST_F(DispTestDb, DisplayFilterAndPensOnlyMode) {
    BoxEnt* red = add(1, 0, 0, 2);
    BoxEnt* blue = add(1, 0, 0, 5);
    BoxEnt* selBlue = add(1, _CZlEntAttr::SELECTED, 0, 5);
    red->m_byPen1 = 2;
    _CZlFilterECPLLG& d = m_db.theFilterDisp();
    d.m_byColor[4] = 0; // colour 5 hidden
    d.m_byPen[1] = 0;   // pen 2 hidden
    // The summaries are caches: nothing changes before the recompute.
    EXPECT_EQ(ex(blue, 0), 1);
    m_db.ckSetFilterDisp();
    EXPECT_EQ(m_db.m_bFilterDispOn[0], 1);
    EXPECT_EQ(m_db.ckIsFilterDispOn(), 1);
    EXPECT_EQ(ex(blue, 0), 0);
    EXPECT_EQ(ex(red, 0), 0);
    EXPECT_EQ(ex(selBlue, 0), 1);
    EXPECT_EQ(basic(selBlue, 0), 0);
    // Mode 3 tests pens only: the blue one passes, the red one's pen does not.
    EXPECT_EQ(ex(blue, 3), 1);
    EXPECT_EQ(ex(red, 3), 0);
    EXPECT_EQ(ex(selBlue, 3), 1);
    // The test leaves the record's summaries as they were.
    EXPECT_EQ(d.m_iColorOn, 1);

    // A display stack switches the restrictions off and back.
    layer(1).m_byStatus = kHid;
    m_db.ckSetFilterDisp();
    {
        _COFilterDispStack off(&m_db, 0, 0, 0);
        EXPECT_EQ(m_db.ckIsFilterDispOn(), 0);
        EXPECT_EQ(ex(blue, 0), 1);
        EXPECT_EQ(ex(red, 0), 1);
        {
            _COFilterDispStack layersOnly(&m_db, 0, 1, 0);
            EXPECT_EQ(ex(blue, 0), 0);
        }
        EXPECT_EQ(ex(blue, 0), 1);
    }
    EXPECT_EQ(m_db.m_bFilterDispOn[0], 1);
    EXPECT_EQ(m_db.m_bFilterDispOn[1], 1);
    EXPECT_EQ(ex(blue, 0), 0);
    {
        _COFilterDispStack filterOff(&m_db, 0, 1, 1);
        EXPECT_EQ(ex(blue, 0), 0); // the layer still hides it
        layer(1).m_byStatus = 0;
        EXPECT_EQ(ex(blue, 0), 1);
    }
    _COFilterDispStack none; // remembers nothing
}

TEST_F(DispTestDb, ConstructionLinesUnderAnActiveColourFilter) {
    BoxEnt* cline = add(1, _CZlEntAttr::CLINE, 0, 5);
    BoxEnt* line = add(1, 0, 0, 5);
    // Display: a construction line is shown by its own byte, not by its colour.
    m_db.theFilterDisp().m_byColor[4] = 0;
    m_db.ckSetFilterDisp();
    EXPECT_EQ(ex(cline, 0), 1);
    EXPECT_EQ(ex(line, 0), 0);
    m_db.theFilterDisp().m_byCLine = 0;
    EXPECT_EQ(ex(cline, 0), 0);
    // Selection: while a colour is wanted no construction line can be selected.
    _CTvFilter::ckSetSelFilterSysHold(0);
    _CZlFilterECPLLG& s = m_db.theFilterSel();
    s.m_byColor[4] = 1;
    m_db.ckSetFilterSel();
    EXPECT_EQ(m_db.m_bFilterSelOn, 1);
    EXPECT_EQ(m_db.ckIsEnableSelcEnt(line), 1);
    EXPECT_EQ(m_db.ckIsEnableSelcEnt(cline), 0);
    EXPECT_EQ(m_db.thisEntGrpRoot()->ckIsEnableSelcEnt(line), 1);
    EXPECT_EQ(m_db.ckIsEnableSelcEnt(nullptr), 0);
    s.ckInit(0);
    m_db.ckSetFilterSel();
    EXPECT_EQ(m_db.m_bFilterSelOn, 0);
    EXPECT_EQ(m_db.ckIsEnableSelcEnt(cline), 1);
    _CTvFilter::ckSetSelFilterSysHold(1);
}

TEST_F(DispTestDb, RunAnswersAsTheTestForEachEntity) {
    // Entities that share a layer but differ in groups, flags, kind or colour, met in turns:
    // a run's kept answers must be the test's answer for each.
    struct Case {
        int layer;
        WORD flags;
        WORD groups;
        int colour;
        int type;
    } cases[] = {
        {2, 0, 0, 1, 1},
        {2, 0, 0x4, 1, 1},
        {2, _CZlEntAttr::SELECTED, 0x4, 1, 1},
        {2, 0, 0x4, 1, 3},
        {2, _CZlEntAttr::BLANKED, 0, 1, 1},
        {2, _CZlEntAttr::MARKUP, 0, 1, 1},
        {5, 0, 0, 1, 1},
        {5 + 256, 0, 0, 1, 1},
        {5, _CZlEntAttr::CLINE, 0, 1, 1},
        {5, _CZlEntAttr::SELECTED, 0, 1, 1},
        {2, 0, 0, 5, 1},
        {2, 0, 0x1, 5, 1},
    };
    std::vector<BoxEnt*> ents;
    for (const Case& c : cases) {
        ents.push_back(add(c.layer, c.flags, c.groups, c.colour));
        ents.back()->m_type = c.type;
    }
    layer(5).m_byStatus = kHid;
    m_db.ckGetCZlPicInfo()->m_groups[2].m_dwDisp = 0;
    m_db.ckGetCZlEnv()->m_byMarkupSw = 1;
    CZlEntGrp* root = m_db.thisEntGrpRoot();
    for (const bool filter : {false, true}) {
        m_db.theFilterDisp().m_byColor[4] = filter ? 0 : 1; // colour 5
        m_db.ckSetFilterDisp();
        // Hidden groups alone, without the filter's other rules.
        if (!filter) m_db.m_bFilterDispOn[0] = 0;
        for (const int mode : {0, 1, 3, 4}) {
            m_db.ckSetFilterMode(mode);
            const zlgrp::DispRun run(root);
            const zlgrp::DispTest* test = zlgrp::DispRun::of(root);
            ASSERT_NE(test, nullptr);
            // Forwards, backwards, then forwards again (answers kept from the passes before).
            for (int pass = 0; pass < 3; ++pass) {
                for (size_t k = 0; k < ents.size(); ++k) {
                    BoxEnt* e = ents[pass == 1 ? ents.size() - 1 - k : k];
                    EXPECT_EQ(test->inRun(e), ex(e, -1))
                        << "filter " << filter << " mode " << mode << " layer " << e->m_wLayer << " flags " << e->m_wFlag
                        << " groups " << e->m_wGroup << " type " << e->m_type;
                }
            }
        }
    }
    m_db.ckSetFilterMode(0);
    m_db.theFilterDisp().m_byColor[4] = 1;
    m_db.ckSetFilterDisp();
    // Layer 0 is repaired inside a run as outside it.
    BoxEnt* zero = add(0);
    layer(1).m_byStatus = kHid;
    const zlgrp::DispRun run(root);
    EXPECT_EQ(zlgrp::DispRun::of(root)->inRun(zero), 0);
    EXPECT_EQ(zero->m_wLayer, 1);
}
