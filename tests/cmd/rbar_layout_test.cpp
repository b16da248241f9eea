// The command input bar's layout from its tables, rebuilding, the placeholder button's
// identity, tool tips, routing to the command with the low 12 bits and the idle update.

#include "rbar_support.h"

#include "cmd/app/cmd_table.h"
#include "tests/support/test_env.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace rbartest {

namespace {

// unit 8: a width of 4 quarter units is 8 pixels.
const CKRBarItemDef kMain[] = {{7, 20, 0, 0, rbText(u"A"), nullptr},       // 2 .. 42
                               {RBC_SPACER, 5, 0, 0, {}, nullptr},          // 44 + 5
                               {RBC_LABEL, 0, 0, 0, rbText(u"長さ"), nullptr}, // 49 .. text + 1
                               {8, 10, 0, 0, rbText(u"B"), nullptr},        // right after the label
                               {RBC_SKIP, 40, 0, 0, {}, nullptr},
                               {112, 8, 0, 0, {}, nullptr},                 // no control: 4 pixels
                               {9, 8, 0, 0, rbText(u"C"), nullptr},
                               {0, 0, 0, 0, {}, nullptr}};
const CKRBarItemDef kSel[] = {{24, 8, 0, 0, rbText(u"S"), nullptr}, {0, 0, 0, 0, {}, nullptr}};
const CKRBarItemDef kTiny[] = {{RBC_SPACER, 3, 0, 0, {}, nullptr}, {112, 0, 0, 0, {}, nullptr}, {0, 0, 0, 0, {}, nullptr}};
const CKRBarItemDef kTips[] = {{148, 20, RBF_LOCK1, 0, {}, nullptr},
                               {149, 20, 0, 0, {}, u"自分のヒント"},
                               {7, 8, 0, 0, rbText(u"A"), nullptr},
                               {0, 0, 0, 0, {}, nullptr}};
const CKRBarItemDef kSelTip[] = {{7, 8, 0, 0, rbText(u"S"), u"選択側"}, {0, 0, 0, 0, {}, nullptr}};

} // namespace

// A main table alone starts at 2 without a separator; spacers count pixels, a label is followed
// without the gap and a width-0 label is its text plus one pixel; a code without a control
// leaves 4 pixels; skipped entries take nothing.
TEST_F(BarTest, MainTableLaysOutFromTwoInPixelsAndQuarterUnits) {
    makeBar();
    bar->ckSetItemDef(nullptr, kMain, FALSE);
    QWidget* a = ctrl(7);
    QWidget* b = ctrl(8);
    QWidget* c = ctrl(9);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->x(), 2);
    EXPECT_EQ(a->width(), 40);
    const int textWidth = QFontMetrics(bar->font()).horizontalAdvance(QStringLiteral(u"長さ"));
    ASSERT_EQ(bar->ckGetItemX().size(), 4u); // A, label, B, C and no separator
    EXPECT_EQ(bar->ckGetItemX()[1], 49);
    EXPECT_EQ(b->x(), 49 + textWidth + 1);
    EXPECT_EQ(c->x(), b->x() + 20 + 2 + 4);
    EXPECT_EQ(bar->ckGetWidth(), c->x() + 16 + 2 + 2);
    EXPECT_EQ(bar->width(), bar->ckGetWidth());
    EXPECT_EQ(bar->ckGetItems().size(), 4u);
}

// With a selection table the separator of 2 units stands between the two tables.
TEST_F(BarTest, SelectionTableComesFirstWithATwoUnitSeparator) {
    makeBar();
    bar->ckSetItemDef(kSel, kMain, FALSE);
    QWidget* s = ctrl(24);
    QWidget* a = ctrl(7);
    ASSERT_TRUE(s && a);
    EXPECT_EQ(s->x(), 2);
    EXPECT_EQ(bar->ckGetItemX()[1], 2 + 16 + 2); // the separator
    EXPECT_EQ(a->x(), 2 + 16 + 2 + 16);
    EXPECT_EQ(bar->ckGetItems().size(), 6u);
}

// A strip that ends at x <= 9 gives 100 pixels; a null main table empties the bar.
TEST_F(BarTest, NarrowStripIsHundredWideAndNullEmpties) {
    makeBar();
    bar->ckSetItemDef(nullptr, kTiny, FALSE);
    EXPECT_TRUE(bar->ckGetItems().empty());
    EXPECT_EQ(bar->ckGetWidth(), 100);
    bar->ckSetItemDef(nullptr, kMain, FALSE);
    EXPECT_GT(bar->ckGetWidth(), 100);
    bar->ckSetItemDef(kSel, nullptr, FALSE);
    EXPECT_TRUE(bar->ckGetItems().empty());
    EXPECT_EQ(bar->ckGetWidth(), 100);
    EXPECT_EQ(bar->ckGetMainDef(), nullptr);
    EXPECT_EQ(bar->ckGetSelDef(), nullptr);
}

// The same tables again rebuild nothing; force or another table rebuilds, clearing the old
// items through the command's hook first.
TEST_F(BarTest, SameTablesRebuildNothing) {
    BarOp op;
    makeBar(&op);
    bar->ckSetItemDef(nullptr, kMain, FALSE);
    const int layouts = bar->ckLayoutCount();
    QPointer<QWidget> first = ctrl(7);
    bar->ckSetItemDef(nullptr, kMain, FALSE);
    EXPECT_EQ(bar->ckLayoutCount(), layouts);
    EXPECT_EQ(ctrl(7), first.data());
    EXPECT_EQ(op.reserved173, 0);
    bar->ckSetItemDef(nullptr, kMain, TRUE);
    EXPECT_EQ(bar->ckLayoutCount(), layouts + 1);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(op.reserved173, 1);
    bar->ckSetItemDef(kSel, kMain, FALSE);
    EXPECT_EQ(bar->ckLayoutCount(), layouts + 2);
    EXPECT_GE(op.reserved172, 3);
}

// The default strip makes five controls.
TEST_F(BarTest, DefaultStripMakesFiveControls) {
    makeBar();
    bar->ckSetItemDef(nullptr, g_ckDefaultRBarDef, FALSE);
    EXPECT_EQ(bar->ckGetItems().size(), 5u);
    for (int id : {91, 99, 98, 97, 135}) EXPECT_NE(ctrl(id), nullptr) << id;
    QImage image = bar->grab().toImage();
    image.save(tvtest::artifactPath(QStringLiteral("rbar_default_strip.png")));
}

// Tips: the record's own text, else the default of its code (with the right-button note for
// 0x0020); the selection table is searched first.
TEST_F(BarTest, ToolTipsComeFromTheRecordsOrTheirCodes) {
    makeBar();
    bar->ckSetItemDef(kSelTip, kTips, FALSE);
    EXPECT_EQ(bar->ckGetTipText(148), QStringLiteral(u"長さ入力: 右ボタンで確定"));
    EXPECT_EQ(bar->ckGetTipText(149), QStringLiteral(u"自分のヒント"));
    EXPECT_EQ(bar->ckGetTipText(7), QStringLiteral(u"選択側"));
    EXPECT_EQ(bar->ckGetTipText(4096 + 148), bar->ckGetTipText(148));
    EXPECT_EQ(ctrl(148)->toolTip(), QStringLiteral(u"長さ入力: 右ボタンで確定"));
    const struct {
        UINT code;
        UINT flags;
        const char16_t* tip;
    } cases[] = {{148, 0, u"長さ入力"},
                 {140, RBF_LOCK1, u"スケール入力: 右ボタンで確定"},
                 {141, RBF_LOCK1, u"スケール入力"},
                 {156, RBF_LOCK1, u"座標入力: 文字クリックで入力方式切替え"},
                 {177, RBF_LOCK1, u"角度入力: 右ボタンで確定"},
                 {101, 0, u"レイヤ"},
                 {7, RBF_LOCK1, u""}};
    for (const auto& c : cases)
        EXPECT_EQ(_ckGetItemTipText(c.code, c.flags), QString::fromUtf16(c.tip)) << c.code;
}

// The placeholder button takes a small identity per table, from a range no command uses, and
// the frame's idle update leaves the bar enabled.
TEST_F(BarTest, PlaceholderTakesASmallIdentityPerTable) {
    makeBar();
    bar->ckSetItemDef(nullptr, kMain, FALSE);
    const UINT idMain = CorRubberBar::ckDefIdentity(kMain);
    const UINT idTips = CorRubberBar::ckDefIdentity(kTips);
    EXPECT_EQ(idMain, CorRubberBar::ckDefIdentity(kMain));
    EXPECT_NE(idMain, idTips);
    for (UINT id : {idMain, idTips}) {
        EXPECT_GE(id, CorRubberBar::kDefIdFirst);
        EXPECT_LE(id, CorRubberBar::kDefIdLast);
        EXPECT_EQ(ckFindCmdRow(id), nullptr);
    }
    CMFCToolBarButton* button = pane6->GetButton(0);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->m_nID, idMain);
    EXPECT_EQ(UINT(tvui::GetDlgCtrlID(bar)), idMain);
    bar->ckSetItemDef(nullptr, kTips, FALSE);
    EXPECT_EQ(button->m_nID, idTips);
    frame->OnIdleUpdateCmdUI();
    EXPECT_TRUE(bar->isEnabled());
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(ctrl(7)->isEnabled());
}

// Notifications reach the command with the low 12 bits while it is bound and the bar visible;
// the idle update asks the command about every control.
TEST_F(BarTest, RoutesToTheCommandWithTheLowTwelveBits) {
    BarOp op;
    op.disabled = {8};
    makeBar(&op);
    bar->ckSetItemDef(nullptr, kMain, FALSE);
    QTest::mouseClick(ctrl(7), Qt::LeftButton);
    spin(10);
    EXPECT_TRUE(op.got(7, 0));
    bar->OnCommand(4096 + 9, 5, nullptr);
    EXPECT_TRUE(op.got(9, 5));
    tvui::SendMessage(bar, WM_IDLEUPDATECMDUI, 1, 0);
    EXPECT_FALSE(ctrl(8)->isEnabled());
    EXPECT_TRUE(ctrl(7)->isEnabled());
    // Unbound, nothing reaches it.
    op.received.clear();
    bar->m_pOperate = nullptr;
    bar->OnCommand(7, 0, nullptr);
    EXPECT_TRUE(op.received.empty());
    // Hidden, neither.
    bar->m_pOperate = &op;
    bar->ckShowInPane(0);
    bar->OnCommand(7, 0, nullptr);
    EXPECT_TRUE(op.received.empty());
}

} // namespace rbartest
