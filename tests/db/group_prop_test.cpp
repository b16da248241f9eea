// Properties of the selected entities of a group and the property pairs of a whole group.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/prop.h"
#include "group_test_ents.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using tvtest::box;

namespace {

using Pairs = std::vector<std::pair<const char16_t*, const char16_t*>>;

std::unique_ptr<CZlProp> props(const Pairs& pairs) {
    auto p = std::make_unique<CZlProp>();
    for (const auto& [name, value] : pairs) {
        ZlPropItem item{};
        std::char_traits<char16_t>::copy(item.m_szName, name, std::char_traits<char16_t>::length(name));
        std::char_traits<char16_t>::copy(item.m_szValue, value, std::char_traits<char16_t>::length(value));
        EXPECT_EQ(p->ckExInc(item, 0), 1);
    }
    return p;
}

QString nameAt(const CZlProp& p, int i) { return QString::fromUtf16(p.ckGetItemI(i)->m_szName); }

// A drawing whose root holds four entities; each test gives them properties and selects some.
class SelPropTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 4; ++i) grp().ckInc(box(1, i, 0, i + 1, 1), 1, 0, nullptr);
    }
    CZlEntGrp& grp() { return *m_db.thisEntGrpRoot(); }
    CZlEnt* ent(int i) { return grp().ckGetEntAt(i); }
    void give(int i, const Pairs& pairs) {
        ent(i)->m_pProp = props(pairs);
        ent(i)->m_byOpt |= CZlEnt::OPT_PROP;
    }
    // Selects exactly the listed entities, in that order.
    void select(std::initializer_list<int> which) {
        for (int i = 0; i < grp().ckGetEntCn(); ++i) ent(i)->_ckSelOff();
        grp().ckReBuildGrpCnAr(1);
        for (int i : which) {
            ent(i)->_ckSelOn();
            grp()._ckIncSelCnAr(ent(i), i);
        }
    }
    // Marks the property selection valid, as a built property list would be.
    void validateFilter() {
        m_db.m_bFilterSelValid = 1;
        m_db.m_pBaseFilter = &m_db;
    }

    CZlBase m_db{1};
};

} // namespace

TEST_F(SelPropTest, GetSelPropAnswersByTheSelectedLists) {
    give(0, {{u"A", u"1"}, {u"B", u"2"}});
    give(1, {{u"A", u"1"}, {u"B", u"2"}});
    give(2, {{u"A", u"1"}, {u"B", u"3"}});
    give(3, {{u"B", u"2"}, {u"A", u"1"}});
    // Entities 4 and 5 have no properties.
    grp().ckInc(box(1, 0, 0, 1, 1), 1, 0, nullptr);
    grp().ckInc(box(1, 0, 0, 1, 1), 1, 0, nullptr);
    struct Case {
        std::initializer_list<int> sel;
        int result;
        int copied; // items copied into out
    } cases[] = {
        {{}, 0, 0},
        {{4}, 0, 0},        // one, without
        {{0}, 1, 2},        // one, with
        {{4, 5}, 1, 0},     // several, none has any
        {{0, 1}, 1, 2},     // the same list
        {{0, 2}, 2, 2},     // a value differs
        {{0, 3}, 2, 2},     // the same pairs in another order
        {{0, 4}, 2, 2},     // absent where the first has them
        {{4, 0}, 2, 0},     // present where the first has none
        {{0, 1, 2, 4}, 2, 2},
    };
    for (const Case& c : cases) {
        select(c.sel);
        CZlProp out;
        out.ckExInc(ZlPropItem{u"stale", u"x"}, 0);
        EXPECT_EQ(grp().ckGetSelProp(out), c.result) << testing::PrintToString(std::vector<int>(c.sel));
        ASSERT_EQ(out.ckGetCn(), c.copied) << testing::PrintToString(std::vector<int>(c.sel));
        if (c.copied) {
            EXPECT_EQ(nameAt(out, 0), QStringLiteral("A"));
        }
    }
}

TEST_F(SelPropTest, SetSelPropGivesEachSelectedEntityItsOwnCopy) {
    give(3, {{u"keep", u"me"}});
    validateFilter();
    // Nothing selected: nothing changes, the property selection stays valid.
    select({});
    auto p = props({{u"MAT", u"SS400"}});
    grp().ckSetSelProp(p.get());
    EXPECT_EQ(ent(0)->m_pProp, nullptr);
    EXPECT_EQ(m_db.m_bFilterSelValid, 1);

    select({0, 1});
    grp().ckSetSelProp(p.get());
    EXPECT_EQ(m_db.m_bFilterSelValid, 0);
    for (int i : {0, 1}) {
        ASSERT_NE(ent(i)->m_pProp, nullptr);
        EXPECT_NE(ent(i)->m_pProp.get(), p.get());
        EXPECT_EQ(ent(i)->m_pProp->ckIsSameProp(*p), 1);
        EXPECT_EQ(ent(i)->m_byOpt & CZlEnt::OPT_PROP, CZlEnt::OPT_PROP);
    }
    EXPECT_NE(ent(0)->m_pProp.get(), ent(1)->m_pProp.get());
    EXPECT_EQ(ent(2)->m_pProp, nullptr);
    EXPECT_EQ(nameAt(*ent(3)->m_pProp, 0), QStringLiteral("keep"));

    // A null or empty record takes the properties away.
    CZlProp empty;
    for (const CZlProp* q : {static_cast<const CZlProp*>(nullptr), static_cast<const CZlProp*>(&empty)}) {
        grp().ckSetSelProp(p.get());
        grp().ckSetSelProp(q);
        EXPECT_EQ(ent(0)->m_pProp, nullptr);
        EXPECT_EQ(ent(1)->m_byOpt & CZlEnt::OPT_PROP, 0);
    }
}

TEST_F(SelPropTest, DelSelPropRemovesTheNameFromTheSelection) {
    give(0, {{u"A", u"1"}, {u"B", u"2"}});
    give(1, {{u"A", u"9"}});
    give(2, {{u"A", u"1"}});
    select({0, 1});
    validateFilter();
    // Null, empty and absent names delete nothing and leave the property selection valid.
    EXPECT_EQ(grp().ckDelSelProp(nullptr), 0);
    EXPECT_EQ(grp().ckDelSelProp(u""), 0);
    EXPECT_EQ(grp().ckDelSelProp(u"C"), 0);
    EXPECT_EQ(m_db.m_bFilterSelValid, 1);

    EXPECT_EQ(grp().ckDelSelProp(u"A"), 1);
    EXPECT_EQ(m_db.m_bFilterSelValid, 0);
    ASSERT_NE(ent(0)->m_pProp, nullptr);
    ASSERT_EQ(ent(0)->m_pProp->ckGetCn(), 1);
    EXPECT_EQ(nameAt(*ent(0)->m_pProp, 0), QStringLiteral("B"));
    // The emptied list goes with its record; an unselected entity keeps its item.
    EXPECT_EQ(ent(1)->m_pProp, nullptr);
    EXPECT_EQ(ent(1)->m_byOpt & CZlEnt::OPT_PROP, 0);
    EXPECT_EQ(ent(2)->m_pProp->ckGetCn(), 1);
    EXPECT_EQ(grp().ckDelSelProp(u"A"), 0);
}

TEST_F(SelPropTest, AllPropListMergesEveryEntityOnce) {
    give(0, {{u"A", u"1"}, {u"B", u"2"}});
    give(1, {{u"A", u"1"}});           // the same pair again: added once
    give(2, {{u"A", u"2"}, {u"B", u""}}); // another value, an empty value
    QStringList names{QStringLiteral("old")}, values{QStringLiteral("old")};
    EXPECT_EQ(grp().ckGetAllPropList(names, values), 4);
    EXPECT_EQ(names, (QStringList{"A", "B", "A", "B"}));
    EXPECT_EQ(values, (QStringList{"1", "2", "2", ""}));
    // Without properties anywhere both lists come back empty.
    CZlEntGrp empty;
    EXPECT_EQ(empty.ckGetAllPropList(names, values), 0);
    EXPECT_TRUE(names.isEmpty());
    EXPECT_TRUE(values.isEmpty());
}

// The filter operations reach the drawing; until the filters are built they report failure,
// and without a drawing there is nothing to ask.
TEST_F(SelPropTest, FilterForwardsAnswerForTheDrawing) {
    // Without a drawing the forwards answer nothing; with one, the drawing's answers.
    CZlEntGrp detached;
    CZlProp p;
    EXPECT_EQ(detached.ckGetFilterPropSel(), nullptr);
    detached.ckSetFilterPropSel();
    detached.ckSetFilterDisp();
    EXPECT_EQ(detached.ckIsEnableSelcEnt(ent(0)), 0);
    EXPECT_EQ(detached.ckIsEnableSelcProp(&p), 0);
    EXPECT_EQ(detached.ckIsEnableDispEnt(ent(0), -1), 0);
    EXPECT_EQ(grp().ckGetFilterPropSel(), m_db.ckGetFilterPropSel());
    EXPECT_NE(grp().ckGetFilterPropSel(), nullptr);
    EXPECT_EQ(grp().ckIsEnableSelcEnt(ent(0)), 1);
    EXPECT_EQ(grp().ckIsEnableSelcProp(&p), 0); // nothing checked
    EXPECT_EQ(grp().ckIsEnableDispEnt(ent(0), -1), 1);
    EXPECT_EQ(m_db.ckIsEnableDispEnt(ent(0), 2), 1);
}
