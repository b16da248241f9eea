// The process-wide hold of the selection filter, and the property selection of a drawing.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/prop.h"
#include "group_test_ents.h"

#include <gtest/gtest.h>

#include <memory>

using tvtest::BoxEnt;

namespace {

class HoldTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override {
        reset();
        _CTvFilter::ckSetSelFilterSysHold(1);
    }
    static void reset() {
        _CTvFilter::sm_ckFilterSel.ckInit(0);
        _CTvFilter::sm_ckFilterSelB.ckInit(0);
        _CTvFilter::sm_ckFilterSelProp.ckEmpty();
        _CTvFilter::sm_ckFilterSelEV.setEV_ON(0);
        _CTvFilter::sm_bFilterSelValid = 0;
        _CTvFilter::sm_pcBaseFilter = nullptr;
    }
    static BoxEnt* withProps(CZlBase& db, std::initializer_list<std::pair<const char16_t*, const char16_t*>> items) {
        auto* e = new BoxEnt(1);
        e->m_wLayer = 1;
        e->m_pProp = std::make_unique<CZlProp>();
        for (const auto& [n, v] : items) e->m_pProp->ckAddItem(n, v);
        e->m_byOpt |= CZlEnt::OPT_PROP;
        db.thisEntGrpRoot()->ckInc(e, 1, 0, nullptr);
        return e;
    }

    CZlBase m_a{1};
    CZlBase m_b{1};
};

} // namespace

TEST_F(HoldTest, HeldDrawingsShareOneSelectionFilter) {
    for (int hold : {1, 0}) {
        _CTvFilter::ckSetSelFilterSysHold(hold);
        reset();
        m_a.m_filterSel.ckInit(0);
        m_b.m_filterSel.ckInit(0);
        auto* line5 = new BoxEnt(1);
        line5->m_mcColor1 = MCOLOR(5);
        line5->m_wLayer = 1;
        m_b.thisEntGrpRoot()->ckInc(line5, 1, 0, nullptr);
        // Drawing a asks for colour 3 only.
        m_a.theFilterSel().m_byColor[2] = 1;
        m_a.ckSetFilterSel();
        m_b.ckSetFilterSel();
        EXPECT_EQ(&m_a.theFilterSel() == &m_b.theFilterSel(), hold == 1);
        EXPECT_EQ(&m_a.theFilterSelB() == &m_b.theFilterSelB(), hold == 1);
        EXPECT_EQ(&m_a.theFilterSelProp() == &m_b.theFilterSelProp(), hold == 1);
        EXPECT_EQ(&m_a.theFilterSelEV() == &m_b.theFilterSelEV(), hold == 1);
        EXPECT_EQ(&m_a.theSR() == &m_b.theSR(), hold == 1);
        EXPECT_EQ(&m_a.theFilterDisp() == &m_b.theFilterDisp(), false); // never shared
        EXPECT_EQ(m_b.m_bFilterSelOn, hold);
        EXPECT_EQ(m_b.ckIsEnableSelcEnt(line5), hold ? 0 : 1);
        EXPECT_EQ(m_b.thisEntGrpRoot()->theFilterSel() == &m_a.theFilterSel(), hold == 1);
        // Clearing through either drawing clears what both use under the hold.
        m_b.theFilterSelEV().setEV_ON(1);
        m_b.ckInvalidFilterSel();
        EXPECT_EQ(m_a.theFilterSel().m_byColor[2], hold ? 0 : 1);
        EXPECT_EQ(m_b.theFilterSelEV().m_iOn, 0);
        EXPECT_EQ(m_b.thisEntGrpRoot()->coGetLocFilterEV(0), &m_b.theFilterSelEV());
        // The symbol-member switch follows the record in force.
        m_a.theFilterSel().m_bySymbSub = 0;
        EXPECT_EQ(m_b.ckIsEnableSelcSymbMember(), hold ? 0 : 1);
        m_a.theFilterSel().m_bySymbSub = 1;
    }
    // Switching the hold changes the record in force at once; nothing is copied.
    _CTvFilter::ckSetSelFilterSysHold(0);
    m_a.theFilterSel().m_byPen[0] = 1;
    _CTvFilter::ckSetSelFilterSysHold(1);
    EXPECT_EQ(m_a.theFilterSel().m_byPen[0], 0);
    EXPECT_EQ(_CTvFilter::ckIsSelFilterSysHold(), 1);
}

TEST_F(HoldTest, PropertySelectionListsTheDrawingInUse) {
    withProps(m_a, {{u"MAT", u"SS400"}, {u"NO", u"1"}});
    BoxEnt* bEnt = withProps(m_b, {{u"MAT", u"SUS"}});
    withProps(m_b, {{u"MAT", u"SUS"}}); // the same pair twice is listed once
    for (int hold : {1, 0}) {
        _CTvFilter::ckSetSelFilterSysHold(hold);
        reset();
        m_a.ckInvalidFilterSelProp();
        m_b.ckInvalidFilterSelProp();
        _CZlFilterProp* pa = m_a.ckGetFilterPropSel();
        ASSERT_NE(pa, nullptr);
        EXPECT_EQ(pa->m_keys, (QStringList{"MAT", "NO"}));
        EXPECT_EQ(m_a.ckGetFilterSelValid(), 1);
        EXPECT_EQ(m_a.ckGetBaseFilter(), &m_a);
        pa->ckAddSFilterProp(u"MAT", u"SS400");
        m_a.ckSetFilterPropSel();
        EXPECT_EQ(m_a.m_bFilterPropOn, 1);
        // A second request keeps the checked entries.
        EXPECT_EQ(m_a.ckGetFilterPropSel()->ckGetChkedPropCn(), 1);

        // The other drawing: under the hold the shared list is rebuilt for it.
        m_b.ckSetFilterPropSel();
        EXPECT_EQ(m_b.m_bFilterPropOn, 0);
        _CZlFilterProp* pb = m_b.ckGetFilterPropSel();
        EXPECT_EQ(pb == pa, hold == 1);
        EXPECT_EQ(pb->m_keys, QStringList{"MAT"});
        EXPECT_EQ(pb->m_values, QStringList{"SUS"});
        EXPECT_EQ(pb->ckGetChkedPropCn(), 0);
        EXPECT_EQ(m_b.ckIsEnableSelcProp(bEnt->m_pProp.get()), 0);
        pb->ckAddSFilterProp(u"MAT", nullptr);
        m_b.ckSetFilterPropSel();
        EXPECT_EQ(m_b.m_bFilterPropOn, 1);
        EXPECT_EQ(m_b.ckIsEnableSelcProp(bEnt->m_pProp.get()), 1);
        EXPECT_EQ(m_b.thisEntGrpRoot()->ckIsEnableSelcProp(bEnt->m_pProp.get()), 1);
        EXPECT_EQ(m_b.ckIsEnableSelcProp(nullptr), 0);
        // Back in drawing a: its own list again; held, its checks were lost with the switch.
        m_a.ckSetFilterPropSel();
        EXPECT_EQ(m_a.m_bFilterPropOn, hold ? 0 : 1);
        EXPECT_EQ(m_a.ckGetFilterPropSel()->m_keys, (QStringList{"MAT", "NO"}));
    }
    // Invalidation clears the drawing's own flag and, held, the shared one.
    _CTvFilter::ckSetSelFilterSysHold(1);
    m_a.ckGetFilterPropSel();
    EXPECT_EQ(m_a.m_bFilterSelValid, 1);
    EXPECT_EQ(_CTvFilter::sm_bFilterSelValid, 1);
    m_a.ckInvalidFilterSelProp();
    EXPECT_EQ(m_a.m_bFilterSelValid, 0);
    EXPECT_EQ(_CTvFilter::sm_bFilterSelValid, 0);
    EXPECT_EQ(_CTvFilter::sm_pcBaseFilter, nullptr);
}
