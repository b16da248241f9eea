// Automatic execution with values from a value file: every parameter executed with its value
// under one parent step, the parametric entities deleted, refused values changing nothing.

#include "tests/db/param_support.h"
#include "tests/db/undo_support.h"

#include "db/core/line.h"
#include "db/special/param_data.h"

#include <gtest/gtest.h>

using namespace paramtest;

namespace {

class ParamAutoExec : public ParamDb {
protected:
    // Line 0 from (0, 0) to (10, 0) whose end belongs to the length parameter L1 (entity 1)
    // measuring it; line 2 apart.
    void SetUp() override {
        ParamDb::SetUp();
        g()->ckInc(new CZlLine({}, {0, 0}, {10, 0}), 1, 0, nullptr);
        g()->ckInc(makeLength({0, 0}, {10, 0}, 3, "L1", 1), 1, 0, nullptr);
        g()->ckInc(new CZlLine({}, {0, 20}, {10, 20}), 1, 0, nullptr);
        for (int i = 0; i < g()->ckGetEntCn(); ++i)
            g()->ckGetEntAt(i)->m_wLayer = 1;
        CZlPppTbl t;
        t.ckExInc({0, 608, g()->ckGetEntAt(1)->ckGetID()});
        g()->ckGetEntAt(0)->ckIncParamPnts(t);
    }
    // Adds the parameter W=L1*2 measuring line 2, whose end belongs to it.
    void addFormula(const QString& name) {
        auto* w = makeLength({0, 20}, {10, 20}, 3, name, 2);
        w->m_wLayer = 1;
        g()->ckInc(w, 1, 0, nullptr);
        CZlPppTbl t;
        t.ckExInc({0, 608, w->ckGetID()});
        g()->ckGetEntAt(2)->ckIncParamPnts(t);
    }
    double endX(int i) { return g()->ckGetEntAt(i)->ckGetPaFeatureVts(nullptr, nullptr, nullptr)[1].x; }
    int paramCount() {
        int n = 0;
        for (int i = 0; i < g()->ckGetEntCn(); ++i) {
            const int t = g()->ckGetEntAt(i)->ckType();
            n += t == 44 || t == 45 || t == 70;
        }
        return n;
    }
    bool undo() {
        USHORT t = 0;
        return db->ckOnEditUndo(t) != 0;
    }
    bool redo() {
        USHORT t = 0;
        return db->ckOnEditRedo(t) != 0;
    }
};

TEST_F(ParamAutoExec, RefusedValuesChangeNothing) {
    const tvtest::GroupState before = tvtest::stateOf(g());
    for (const QStringList& values : {QStringList{}, QStringList{"?"}, QStringList{""}}) {
        EXPECT_EQ(db->cxCmdAutoExecParam(values, 0), 0);
        EXPECT_TRUE(tvtest::stateOf(g()) == before);
    }
    // Formulas are arithmetic over names and numbers: anything else is refused.
    for (const char* f : {"L1=system(\"rm\")", "L1=2%3", "L1=A;B", "L1=A/0"}) {
        static_cast<CZlParamEnt*>(g()->ckGetEntAt(1))->m_strAttr.m_str = QString::fromUtf8(f);
        EXPECT_EQ(db->cxCmdAutoExecParam({"1", "1"}, 0), 0) << f;
        EXPECT_EQ(paramCount(), 1);
    }
}

TEST_F(ParamAutoExec, ExecutesAndDeletesTheParametersInOneUndoableStep) {
    const tvtest::GroupState before = tvtest::stateOf(g());
    QStringList values;
    ASSERT_EQ(_ZlParseParamData(u"15\n", values), 1);
    ASSERT_EQ(db->cxCmdAutoExecParam(values, 0), 1);
    EXPECT_EQ(paramCount(), 0);
    ASSERT_EQ(g()->ckGetEntCn(), 2);
    const tvtest::GroupState after = tvtest::stateOf(g());
    EXPECT_FALSE(g()->ckGetEntAt(0)->m_pPppTbl); // its points went with the parameter
    EXPECT_NEAR(endX(0), 15, 1e-9);
    EXPECT_EQ(endX(1), 10);
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(undo());
        EXPECT_TRUE(tvtest::stateOf(g()) == before) << tvtest::firstDifference(tvtest::stateOf(g()), before);
        ASSERT_TRUE(redo());
        EXPECT_TRUE(tvtest::stateOf(g()) == after) << tvtest::firstDifference(tvtest::stateOf(g()), after);
    }
}

// Values go on with every digit, formulas see earlier results (or 0 with keep-results).
TEST_F(ParamAutoExec, ValuesAndFormulasReachTheGeometry) {
    struct Case {
        const char* file;
        int keep;
        double l1, w;
    } cases[] = {
        {"1234.567\n", 0, 1234.567, 2469.134},
        {"7\n", 0, 7, 14},
        {"0.001\n", 0, 0.001, 0.002},
        {"12345678.9\n", 0, 12345678.9, 24691357.8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        SetUp();
        addFormula("W=L1*2");
        QStringList values;
        ASSERT_EQ(_ZlParseParamData(QString::fromUtf8(c.file), values), 1);
        ASSERT_EQ(db->cxCmdAutoExecParam(values, c.keep), 1);
        EXPECT_EQ(paramCount(), 0);
        EXPECT_NEAR(endX(0), c.l1, 1e-9 * c.l1);
        EXPECT_NEAR(endX(1), c.w, 1e-9 * c.w);
    }
    // With keep-results a formula using another formula's result sees 0 for it.
    SetUp();
    addFormula("W=L1*2");
    auto* v = makeLength({0, 40}, {10, 40}, 3, "V=W+3", 3);
    v->m_wLayer = 1;
    g()->ckInc(v, 1, 0, nullptr);
    g()->ckInc(new CZlLine({}, {0, 40}, {10, 40}), 1, 0, nullptr);
    CZlPppTbl t;
    t.ckExInc({0, 608, v->ckGetID()});
    g()->ckGetEntAt(g()->ckGetEntCn() - 1)->ckIncParamPnts(t);
    ASSERT_EQ(db->cxCmdAutoExecParam({"7"}, 1), 1);
    EXPECT_EQ(paramCount(), 0);
    EXPECT_NEAR(endX(g()->ckGetEntCn() - 1), 3, 1e-9);
}

} // namespace
