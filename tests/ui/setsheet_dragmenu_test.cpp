// The direct-command page on a test host sheet: registering commands into the drag menu's arms
// from the command tree, removing and moving them, clearing every arm, and apply.

#include "tests/support/test_env.h"
#include "tests/ui/setsheet_support.h"
#include "ui/frame/drag_menu.h"
#include "ui/frame/menu_manager.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/prop_sheet.h"
#include "ui/settings/profile_drag_menu.h"
#include "ui/sheets/customize_tree.h"
#include "ui/sheets/pag_drag_menu.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QListWidget>
#include <QTest>
#include <QTreeWidget>

#include <vector>

namespace dragmenupage {

using setsheettest::click;
using P = CPagDragMenuCustomize;

// Works the direct-command page with mouse clicks and key presses and checks the command list, the
// buttons and the profile behind them. SetUp puts command 1101 into the top arm of the profile,
// initialises the menu from that profile, and gives the page its items and the menu before the
// sheet is created. The tests then choose an arm with direction and a command with pick, press
// buttons by id, and read the profile through GetCmdId; edits stay in the page until OnApply hands
// them over.
const CqnMenuCmdInfo kNames[] = {{1101, u"線"}, {1102, u"円"}, {1103, u"弧"}};
constexpr UINT kEmpty = CkProfileDragMenu::kEmpty;

class DragMenuPage : public ::testing::Test {
protected:
    void SetUp() override {
        host.resize(200, 200);
        // Commands 1101 to 1112, two more than the ten places of an arm, so a full arm can still
        // be offered a new command.
        for (int i = 0; i < 12; ++i) items.emplace_back(1101 + i, QStringLiteral("cmd%1").arg(1101 + i));
        // The page receives a bare pointer without a count, so a default item closes the list.
        items.emplace_back();
        const QList<UINT> top{1101, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty};
        const QList<UINT> empty(10, kEmpty);
        profile.SetCmdId(CkProfileDragMenu::kArmTop, &top);
        // Codes -6 to -8 are the other three arms; they start with ten empty places each.
        for (int code = -6; code >= -8; --code) profile.SetCmdId(code, &empty);
        ASSERT_TRUE(menu.DragMenuInit(&host, kNames, int(std::size(kNames)), nullptr, 0, 0, 0, &profile, nullptr));
        page.Initial(items.data(), nullptr, nullptr);
        page.Initial(&menu);
        sheet = std::make_unique<CkPropertySheetVarFont>(QStringLiteral("host"));
        sheet->AddPage(&page);
        ASSERT_TRUE(sheet->Create(nullptr));
        QCoreApplication::processEvents();
        tree = qobject_cast<QTreeWidget*>(tvui::GetDlgItem(&page, P::IDC_TREE));
        list = qobject_cast<QListWidget*>(tvui::GetDlgItem(&page, P::IDC_LIST));
        ASSERT_TRUE(tree && list);
    }
    // The sheet was given the address of page, a member of the fixture, so it is destroyed while
    // page still exists.
    void TearDown() override { sheet.reset(); }
    void pick(UINT id) {
        QTreeWidgetItem* found = nullptr;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            if (tvui::MenuTreeId(tree->topLevelItem(i)) == int(id)) found = tree->topLevelItem(i);
        ASSERT_NE(found, nullptr) << id;
        // The click below needs a point inside the viewport, so the row is scrolled into view
        // first.
        tree->scrollToItem(found);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(found).center());
        ASSERT_EQ(tree->currentItem(), found);
    }
    bool enabled(int id) { return tvui::GetDlgItem(&page, id)->isEnabled(); }
    QString remain() { return tvui::GetCtrlText(tvui::GetDlgItem(&page, P::IDC_REMAIN)); }
    // Steps with the arrow keys, as a user would. index must be an existing entry, because the
    // loops end on reaching it.
    void direction(int index) {
        auto* c = qobject_cast<QComboBox*>(tvui::GetDlgItem(&page, P::IDC_DIRECTION));
        c->setFocus();
        while (c->currentIndex() < index) QTest::keyClick(c, Qt::Key_Down);
        while (c->currentIndex() > index) QTest::keyClick(c, Qt::Key_Up);
    }

    QWidget host;
    std::vector<CqnMenuItem> items;
    CkProfileDragMenu profile;
    CqnDragMenu menu;
    P page;
    std::unique_ptr<CkPropertySheetVarFont> sheet;
    QTreeWidget* tree = nullptr;
    QListWidget* list = nullptr;
};

// A command only once per arm (but again in another), a full arm refuses more, and the
// remaining count follows.
TEST_F(DragMenuPage, RegisterUntilFull) {
    EXPECT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral(u"線"));
    // Ten places less the one SetUp filled.
    EXPECT_EQ(remain(), QStringLiteral(u"残り登録可能数 : 9"));
    pick(1101);
    // 1101 is already in this arm, so it cannot be registered again.
    EXPECT_FALSE(enabled(P::IDC_REGISTER));
    for (UINT id = 1102; id <= 1110; ++id) {
        pick(id);
        ASSERT_TRUE(enabled(P::IDC_REGISTER)) << id;
        click(&page, P::IDC_REGISTER);
    }
    EXPECT_EQ(list->count(), 10);
    EXPECT_EQ(remain(), QStringLiteral(u"これ以上登録はできません"));
    // 1111 is not in the arm; the button is off because all ten places are taken.
    pick(1111);
    EXPECT_FALSE(enabled(P::IDC_REGISTER));
    EXPECT_TRUE(sheet->grab().save(tvtest::artifactPath(QStringLiteral("dragmenu_page_full.png"))));

    // Entry 2 is the right arm, as the profile shows after apply.
    direction(2);
    EXPECT_EQ(list->count(), 0);
    pick(1101);
    EXPECT_TRUE(enabled(P::IDC_REGISTER));
    click(&page, P::IDC_REGISTER);
    EXPECT_TRUE(page.GetModify());
    ASSERT_TRUE(page.OnApply());
    QList<UINT> top, right;
    profile.GetCmdId(CkProfileDragMenu::kArmTop, &top);
    profile.GetCmdId(CkProfileDragMenu::kArmRight, &right);
    EXPECT_EQ(top, (QList<UINT>{1101, 1102, 1103, 1104, 1105, 1106, 1107, 1108, 1109, 1110}));
    EXPECT_EQ(right.value(0), 1101u);
    EXPECT_EQ(right.value(1), kEmpty);
}

// Removing the last row selects the new last; removing the only row leaves none; moving
// carries the row; reset empties all four arms, and nothing reaches the settings before apply.
TEST_F(DragMenuPage, RemoveMoveAndReset) {
    pick(1102);
    click(&page, P::IDC_REGISTER);
    pick(1103);
    click(&page, P::IDC_REGISTER);
    ASSERT_EQ(list->count(), 3);
    // A newly registered command becomes the current row; being last, it cannot move down.
    EXPECT_EQ(list->currentRow(), 2);
    EXPECT_FALSE(enabled(P::IDC_DOWN));
    click(&page, P::IDC_UP);
    // The order is now 1101, 1103, 1102.
    EXPECT_EQ(list->item(1)->data(Qt::UserRole).toUInt(), 1103u);
    EXPECT_EQ(list->currentRow(), 1);
    list->setCurrentRow(2);
    click(&page, P::IDC_REMOVE);
    EXPECT_EQ(list->count(), 2);
    EXPECT_EQ(list->currentRow(), 1);

    direction(1);
    pick(1104);
    click(&page, P::IDC_REGISTER);
    click(&page, P::IDC_REMOVE);
    EXPECT_EQ(list->count(), 0);
    EXPECT_EQ(list->currentRow(), -1);
    EXPECT_FALSE(enabled(P::IDC_REMOVE));
    // Gives this arm a command again, so the reset has two filled arms to empty.
    pick(1105);
    click(&page, P::IDC_REGISTER);

    QList<UINT> top;
    profile.GetCmdId(CkProfileDragMenu::kArmTop, &top);
    EXPECT_EQ(top.value(1), kEmpty); // not handed over before apply
    click(&page, P::IDC_RESET);
    EXPECT_EQ(list->count(), 0);
    // The reset clears the page's own copy at once; the profile follows with OnApply below.
    for (int a = 0; a < 4; ++a) EXPECT_EQ(page.arm(a), QList<UINT>(10, kEmpty)) << a;
    ASSERT_TRUE(page.OnApply());
    for (int code = -5; code >= -8; --code) {
        QList<UINT> ids;
        profile.GetCmdId(code, &ids);
        EXPECT_EQ(ids, QList<UINT>(10, kEmpty)) << code;
    }
}

} // namespace dragmenupage
