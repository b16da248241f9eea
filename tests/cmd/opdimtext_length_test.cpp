// Value texts and options on the length dimension commands as the document starts them: a
// chosen symbol reaches the created dimension, value numbers and option strings of each mode.

#include "opdimtext_support.h"
#include "opcurve_support.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/app/doc.h"
#include "cmd/ops/dim/op_dim_ln.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/text/diml.h"
#include "ui/kit/kit_wnd.h"

namespace {

using dimtexttest::box;
using namespace Qt::Literals::StringLiterals;

// An update request that keeps the check state it was given.
class DimCheckUI : public CCmdUI {
public:
    void SetCheck(int check) override { m_nGiven = check; }
    int m_nGiven = -1;
};

class DimTextLength : public curvetest::CurveTest {
protected:
    void SetUp() override {
        CurveTest::SetUp();
        if (HasFatalFailure()) return;
        setScale(20.0);
    }
    void TearDown() override {
        if (base()) base()->ckGetCZlEnv()->kSetEnvAntDosCv(0);
        CurveTest::TearDown();
    }
    CKOpDimLn* startRow(UINT id) { return CurveTest::startRow<CKOpDimLn>(id); }
    CZlDiml* dimlAt(int i) const { return dynamic_cast<CZlDiml*>(entity(i)); }
};

// A symbol chosen by value number decorates the value of the dimension the clicks make, and
// the next dimension of the run is plain again only when the symbol is reset.
TEST_F(DimTextLength, ChosenSymbolReachesTheDimension) {
    struct Case {
        int number;
        bool full;
        QString want;
    } cases[] = {
        {187, false, u"(R10)"_s},
        {187, true, u"（Ｒ１０）"_s},
        {186, false, u"(R)"_s},
        {181, false, box(u"10"_s)},
        {184, false, u"R10"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        CKOpDimLn* op = startRow(1241);
        ASSERT_NE(op, nullptr);
        base()->ckGetCZlEnv()->kSetEnvAntDosCv(c.full ? 1 : 0);
        const int before = entityCount();
        op->ckSetCmdValue(c.number, 0.0, 0);
        clickAt({0, 0});
        clickAt({10, 0});
        clickAt({5, 5});
        ASSERT_EQ(entityCount(), before + 1);
        CZlDiml* d = dimlAt(before);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(*d->ckValueText(0), c.want);
        base()->ckGetCZlEnv()->kSetEnvAntDosCv(0);
    }
}

TEST_F(DimTextLength, DirectionNumbersOfTheLengthCommand) {
    CKOpDimLn* op = startRow(1241);
    ASSERT_NE(op, nullptr);
    op->ckSetCmdValue(111, 0.0, 0);
    EXPECT_EQ(op->m_nDirIndex, 1);
    EXPECT_EQ(op->m_nDirMode, CKOpDim::DIR_HORZ);
    op->ckSetCmdValue(110, 0.0, 0);
    EXPECT_EQ(op->m_nDirIndex, 0);
    EXPECT_EQ(op->m_nDirMode, CKOpDim::DIR_POINTS);
    EXPECT_EQ(op->m_bFixedDir, 0);
    DimCheckUI ui;
    op->ckUpdateCmdUI(110, &ui);
    EXPECT_EQ(ui.m_nGiven, 1);
    DimCheckUI other;
    op->ckUpdateCmdUI(112, &other);
    EXPECT_EQ(other.m_nGiven, 0);
}

TEST_F(DimTextLength, OptionStringOfEachMode) {
    for (UINT id : {1241u, 1245u, 1246u, 1247u}) {
        SCOPED_TRACE(id);
        CKOpDimLn* op = startRow(id);
        ASSERT_NE(op, nullptr);
        _CZlEntAttr* a = op->ckGetEntAttr(0);
        ASSERT_NE(a, nullptr);
        a->m_mcColor1.setIndex(6);
        a->m_byPen1 = 4;
        a->m_wLayer = 9;
        QString text;
        ASSERT_TRUE(op->ckGetOptionString(text));
        EXPECT_GE(text.count(u'_'), 9);
        a->m_mcColor1.setIndex(1);
        a->m_byPen1 = 1;
        a->m_wLayer = 1;
        op->ckSetOptionString(text, 1, 0);
        EXPECT_EQ(a->m_mcColor1.m_wIndex, 6);
        EXPECT_EQ(a->m_byPen1, 4);
        EXPECT_EQ(a->m_wLayer, 9);
        QString again;
        op->ckGetOptionString(again);
        EXPECT_EQ(again, text);
        // The same string with a layer of 300 is ignored whole.
        QStringList f = text.split(u'_');
        f[7] = u"299"_s;
        f[2] = u"3"_s;
        op->ckSetOptionString(f.join(u'_'), 1, 0);
        EXPECT_EQ(a->m_mcColor1.m_wIndex, 6);
        EXPECT_EQ(a->m_wLayer, 9);
    }
}

// A slant angle typed while the oblique command waits at its slant step runs that step: the
// dimension is made with the typed slant.
TEST_F(DimTextLength, TypedSlantRunsTheSlantStep) {
    CKOpDimLn* op = startRow(1247);
    ASSERT_NE(op, nullptr);
    ASSERT_NE(ctrl(174), nullptr);
    clickAt({0, 0});
    clickAt({10, 0});
    clickAt({5, 5});
    ASSERT_EQ(op->ckGetPoint(), 4 + CKOpDim::PS_SLANT);
    ASSERT_EQ(entityCount(), 0);
    ASSERT_TRUE(typeBar(174, u"30"_s));
    EXPECT_EQ(op->m_bSlantLock, 1);
    EXPECT_DOUBLE_EQ(op->m_dSlantAngle, 30.0);
    ASSERT_EQ(entityCount(), 1);
    CZlDiml* d = dimlAt(0);
    ASSERT_NE(d, nullptr);
    EXPECT_NEAR(d->ckGetDimnAutoValue(0), 10.0, 1e-9);
    EXPECT_NEAR(d->m_diml.slantAngle, 30.0 * 0.017453292519943295, 1e-9);
}

} // namespace
