// Construction-line stretch (1084): single picks change at once, multiple mode collects by
// clicks and fence lines and changes them with "実行" as one undo step.

#include "opint_support.h"

#include "cmd/ops/draw/op_in_cline.h"
#include "db/core/base.h"


namespace {

class StretchTest : public opint::IntTest {
protected:
    // A construction line as one undoable step; its index.
    int addCLine(const tagDVT2D& a, const tagDVT2D& b) {
        CZlLine attr;
        attr.ckLoadDefAttr(base(), 1);
        group()->ckCmdIncCLine(new CZlLine(attr, a, b), 0, 0);
        return entityCount() - 1;
    }
    CKOpInCLineScale* startStretch() { return startCmd<CKOpInCLineScale>(1084); }
    void expectLine(int i, tagDVT2D a, tagDVT2D b) {
        ASSERT_NE(lineAt(i), nullptr);
        EXPECT_NEAR(lineAt(i)->vs().x, a.x, 1e-9);
        EXPECT_NEAR(lineAt(i)->vs().y, a.y, 1e-9);
        EXPECT_NEAR(lineAt(i)->ve().x, b.x, 1e-9);
        EXPECT_NEAR(lineAt(i)->ve().y, b.y, 1e-9);
    }
};

TEST_F(StretchTest, SingleModeScalesAboutTheMidpoint) {
    struct Case {
        const char* factor;
        tagDVT2D a, b;
    } cases[] = {{"2", {-5, 0}, {15, 0}}, {"0.5", {2.5, 0}, {7.5, 0}}, {"-1", {10, 0}, {0, 0}}};
    double y = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factor);
        y += 10;
        const int i = addCLine({0, y}, {10, y});
        auto* op = startStretch();
        ASSERT_NE(op, nullptr);
        ASSERT_TRUE(typeBar(140, c.factor));
        clickAt({5, y});
        expectLine(i, {c.a.x, y}, {c.b.x, y});
        undo();
        expectLine(i, {0, y}, {10, y});
        clickAt({5, y}, Qt::RightButton);
        spin(20);
    }
    // A plain line is not picked.
    const int plain = addLine({0, 20}, {10, 20});
    ASSERT_NE(startStretch(), nullptr);
    clickAt({5, 20});
    expectLine(plain, {0, 20}, {10, 20});
}

TEST_F(StretchTest, MultipleModeFenceAndExecute) {
    const int a = addCLine({0, 0}, {0, 40});
    const int b = addCLine({20, 0}, {20, 40});
    const int c = addCLine({40, 0}, {40, 40});
    addCLine({60, 0}, {60, 40});
    auto* op = startStretch();
    ASSERT_NE(op, nullptr);
    ASSERT_TRUE(pickBar(42, 1));
    ASSERT_EQ(op->m_nSelMode, 1);
    QWidget* exec = ctrl(23);
    ASSERT_NE(exec, nullptr);
    spin(30);
    EXPECT_FALSE(op->ckCanExecute());
    // One by a click, two by a fence across them.
    clickAt({0, 30});
    EXPECT_EQ(op->m_aSelIdx, (std::vector<int>{a}));
    clickAt({10, 20});
    EXPECT_EQ(op->ckGetPoint(), 1);
    clickAt({50, 20});
    EXPECT_EQ(op->ckGetPoint(), 0);
    EXPECT_EQ(op->m_aSelIdx, (std::vector<int>{a, b, c}));
    EXPECT_EQ(group()->ckGetSelCn(), 3);
    ASSERT_TRUE(op->ckCanExecute());
    ASSERT_TRUE(typeBar(140, "0.5"));
    tvui::RequestCmdUIUpdate();
    spin(30);
    EXPECT_TRUE(exec->isEnabled());
    QTest::mouseClick(exec, Qt::LeftButton);
    spin(0);
    for (int i : {a, b, c}) EXPECT_NEAR(lineAt(i)->vs().y, 10, 1e-9) << i;
    EXPECT_NEAR(lineAt(3)->vs().y, 0, 1e-9) << "not collected";
    EXPECT_TRUE(op->m_aSelIdx.empty());
    // One undo puts all three back.
    undo();
    for (int i : {a, b, c}) {
        EXPECT_NEAR(lineAt(i)->vs().y, 0, 1e-9) << i;
        EXPECT_NEAR(lineAt(i)->ve().y, 40, 1e-9) << i;
    }
    // A right click with lines collected empties the collection and keeps the command.
    clickAt({0, 30});
    clickAt({20, 30});
    ASSERT_EQ(op->m_aSelIdx.size(), 2u);
    clickAt({30, 30}, Qt::RightButton);
    spin(20);
    ASSERT_EQ(current(), op);
    EXPECT_TRUE(op->m_aSelIdx.empty());
    EXPECT_EQ(group()->ckGetSelCn(), 0);
}

} // namespace
