// The tool bar pages of the customisation sheet, driven by keys, clicks and a drag on a small
// host frame: the category tree, dragging a command onto a bar, the bar list's checks, new,
// rename, delete and reset, the look, the button size and the tips, and the name dialog.

#include "frame_toolbar_support.h"

#include "platform/dialogs.h"
#include "ui/frame/app_look.h"
#include "ui/frame/ex_toolbar_pages.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/kit_res.h"
#include "ui/sheets/dlg_customize.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QDrag>
#include <QTreeWidget>

namespace tvtest {

// What the platform's drag loop does when the cursor is released at a screen point: the
// window there gets the drag's enter, move and drop at the first widget under the point that
// accepts drops. The drop action, or IgnoreAction when nothing took it.
inline Qt::DropAction runDropAt(QDrag* drag, const QPoint& globalPos) {
    QWidget* target = QApplication::widgetAt(globalPos);
    while (target && !target->acceptDrops()) target = target->isWindow() ? nullptr : target->parentWidget();
    if (!target) return Qt::IgnoreAction;
    const QPointF pos = target->mapFromGlobal(QPointF(globalPos));
    const Qt::DropActions actions = Qt::CopyAction;
    QDragEnterEvent enter(pos.toPoint(), actions, drag->mimeData(), Qt::LeftButton, {});
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) return Qt::IgnoreAction;
    QDragMoveEvent move(pos.toPoint(), actions, drag->mimeData(), Qt::LeftButton, {});
    QApplication::sendEvent(target, &move);
    if (!move.isAccepted()) return Qt::IgnoreAction;
    QDropEvent drop(pos, actions, drag->mimeData(), Qt::NoButton, {});
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

} // namespace tvtest

namespace {

using tvtest::keepPicture;
using tvtest::MessageBoxRecorder;

// Answers the modal dialogs of a test with a function, and puts the previous handler back.
class PagesModalAnswer {
public:
    explicit PagesModalAnswer(plat::ModalDialogHandler h) : m_previous(plat::setModalDialogHandler(std::move(h))) {}
    ~PagesModalAnswer() { plat::setModalDialogHandler(m_previous); }

private:
    plat::ModalDialogHandler m_previous;
};

class ToolbarPagesTest : public tvtest::ToolbarTest {
protected:
    void SetUp() override {
        ToolbarTest::SetUp();
        group101 = addGroup(101, lines, QStringLiteral(u"直線"));
        addGroup(102, arcs, QStringLiteral(u"円弧"));
        standard = addBar(1, standardTable);
        standard->SetPermament(TRUE);
        draw = addBar(5, drawTable, 1);
        sheet = std::make_unique<CDlgCustomize>(TRUE, TRUE, QStringLiteral(u"メニュー設定"), frame.get());
        sheet->AddTBarCustInfo(QStringLiteral(u"ファイル"), standardTable.data(), int(standardTable.size()), 0, FALSE);
        sheet->AddTBarCustInfo(QStringLiteral(u"作図"), drawTable.data(), int(drawTable.size()), 0, FALSE);
        sheet->AddTBarCustInfo(QStringLiteral(u"直線"), lines.data(), int(lines.size()), 101, TRUE);
        ASSERT_TRUE(sheet->Create(frame.get()));
        // Below the frame's bars: drops find the window under the cursor.
        sheet->move(frame->geometry().left() + 100, frame->geometry().top() + 150);
        sheet->show();
        QApplication::processEvents();
    }
    void TearDown() override {
        sheet.reset();
        ToolbarTest::TearDown();
    }
    CkExToolBarsListPPage* showList() {
        sheet->SetActivePage(1);
        QApplication::processEvents();
        return sheet->ToolbarsPage();
    }
    int rowOf(const CkExMFCToolBar* bar) const {
        CMFCToolBarsListCheckBox* list = sheet->ToolbarsPage()->List();
        for (int i = 0; i < list->count(); ++i)
            if (list->Bar(i) == bar) return i;
        return -1;
    }
    // Selects a row of the bar list by a click and toggles its check with Space.
    void clickRow(int row) {
        CMFCToolBarsListCheckBox* list = sheet->ToolbarsPage()->List();
        const QRect r = list->visualItemRect(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(r.right() - 4, r.center().y()));
    }
    void toggleRow(int row) {
        clickRow(row);
        QTest::keyClick(sheet->ToolbarsPage()->List(), Qt::Key_Space);
    }
    // Moves a combo box of the page to a row with the arrow keys.
    static void keyToRow(QComboBox* box, int row) {
        box->setFocus();
        while (box->currentIndex() < row) QTest::keyClick(box, Qt::Key_Down);
        while (box->currentIndex() > row) QTest::keyClick(box, Qt::Key_Up);
    }
    template <class W>
    W* item(QWidget* page, int id) const {
        return dynamic_cast<W*>(tvui::GetDlgItem(page, id));
    }

    std::vector<CqnToolbarBtnInfo> lines = {{1091, 0}, {1092, 0}, {1096, 0}};
    std::vector<CqnToolbarBtnInfo> arcs = {{1097, 0}, {1098, 0}};
    std::vector<CqnToolbarBtnInfo> standardTable = {{57600, 0}, {57601, 0}, {0, 0}, {1011, 0}};
    // The draw bar: commands, a group button of 101 and one of a group without category (102
    // has a bar but its category was never added).
    std::vector<CqnToolbarBtnInfo> drawTable = {{1014, 0}, {1015, 0}, {1091, groupAttr(101)}, {1097, groupAttr(102)}};
    CkExMFCGroupToolBar* group101 = nullptr;
    CkExMFCToolBar* standard = nullptr;
    CkExMFCToolBar* draw = nullptr;
    std::unique_ptr<CDlgCustomize> sheet;
};

TEST_F(ToolbarPagesTest, CategoryTreeListsCommandsAndGroupsAndDescribesTheChoice) {
    CkExToolBarsCommandsPPage* page = sheet->CommandsPage();
    auto* tree = item<QTreeWidget>(page, CkExToolBarsCommandsPPage::kTreeId);
    auto* list = item<CMFCToolBarsCommandsListBox>(page, CkExToolBarsCommandsPPage::kListId);
    ASSERT_TRUE(tree && list);
    // Popup categories are no roots; only the group with a category gets a child.
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral(u"ファイル"));
    EXPECT_EQ(tree->topLevelItem(0)->childCount(), 0);
    QTreeWidgetItem* drawRoot = tree->topLevelItem(1);
    ASSERT_EQ(drawRoot->childCount(), 1);
    EXPECT_EQ(drawRoot->child(0)->text(0), QStringLiteral(u"直線 ｸﾞﾙｰﾌﾟ"));
    // The first category is chosen when the page opens: its commands without the separator.
    EXPECT_EQ(list->count(), 3);
    const QString initial = item<QLabel>(page, CkExToolBarsCommandsPPage::kDescId)->text();
    EXPECT_TRUE(initial.startsWith(QStringLiteral(u"分類を選択し")));

    // Clicking the group's item lists the group's commands.
    tree->expandAll();
    QApplication::processEvents();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(drawRoot->child(0)).center());
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->Button(0)->m_nID, 1091u);
    // Clicking a command shows its description; no command: the initial text again.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    ASSERT_EQ(page->SelectedButton(), list->Button(1));
    QString expected;
    tvui::LoadResString(1092, expected);
    EXPECT_EQ(page->Description(), expected.section(u'\n', 0, 0));
    page->OnChangeSelButton(nullptr);
    EXPECT_EQ(item<QLabel>(page, CkExToolBarsCommandsPPage::kDescId)->text(), initial);
    keepPicture(sheet.get(), QStringLiteral("toolbar_commands_page.png"));
}

TEST_F(ToolbarPagesTest, DraggingACommandOntoABarAddsItsButton) {
    CkExToolBarsCommandsPPage* page = sheet->CommandsPage();
    auto* list = item<CMFCToolBarsCommandsListBox>(page, CkExToolBarsCommandsPPage::kListId);
    ASSERT_EQ(list->Button(2)->m_nID, 1011u);
    const int before = draw->GetCount();
    // The mouse drags the command off the list; the offscreen platform has no drag loop, so
    // the runner plays it: the cursor moves onto the bar's first button and is released.
    const QPoint onBar = draw->mapToGlobal(draw->GetButton(0)->Rect().center() - QPoint(4, 0));
    Qt::DropAction result = Qt::IgnoreAction;
    const tvui::CommandDragRunner previous = tvui::SetCommandDragRunner([&](QDrag* drag) {
        result = tvtest::runDropAt(drag, onBar);
        return result;
    });
    const QPoint start = list->visualItemRect(list->item(2)).center();
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, start);
    for (int i = 1; i <= 4; ++i) QTest::mouseMove(list->viewport(), start + QPoint(0, i * QApplication::startDragDistance()));
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, start);
    tvui::SetCommandDragRunner(previous);
    EXPECT_EQ(result, Qt::CopyAction);
    ASSERT_EQ(draw->GetCount(), before + 1);
    // Dropped before the first button, with its command's action.
    EXPECT_EQ(draw->GetButton(0)->m_nID, 1011u);
    EXPECT_EQ(tvui::GetDlgCtrlID(draw->GetButton(0)->Action()), 1011);
    // A command dropped on no bar changes nothing.
    const QPoint offBars = frame->mapToGlobal(QPoint(frame->width() / 2, frame->height() - 20));
    tvui::SetCommandDragRunner([&](QDrag* drag) { return result = tvtest::runDropAt(drag, offBars); });
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, start);
    for (int i = 1; i <= 4; ++i) QTest::mouseMove(list->viewport(), start + QPoint(0, i * QApplication::startDragDistance()));
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, start);
    tvui::SetCommandDragRunner(previous);
    EXPECT_EQ(result, Qt::IgnoreAction);
    EXPECT_EQ(draw->GetCount(), before + 1);
    QTest::qWait(50);
    keepPicture(frame.get(), QStringLiteral("toolbar_after_drop.png"));
}

TEST_F(ToolbarPagesTest, DroppedEntriesFollowTheBarRules) {
    struct Case {
        UINT id;
        DWORD attr;
        bool onGroupBar;
        bool added;
    } cases[] = {
        {1011, 0, false, true},                 // a command with a picture
        {4711, 0, false, false},                // no picture: no button
        {1091, groupAttr(101), false, true},    // group button of an existing group
        {1091, groupAttr(101), true, false},    // a group button never goes onto a group bar
        {1092, 0, true, true},                  // a command onto a group bar
        {3000, tbattr::kGroup, false, true},    // a new group button makes its group bar
    };
    for (const Case& c : cases) {
        CkExMFCToolBar* target = c.onGroupBar ? static_cast<CkExMFCToolBar*>(group101) : draw;
        const int before = target->GetCount();
        EXPECT_EQ(target->DropCommand(c.id, c.attr, 0) != FALSE, c.added) << c.id;
        EXPECT_EQ(target->GetCount(), before + (c.added ? 1 : 0)) << c.id;
    }
    // The new group button got a user popup bar.
    auto* fresh = dynamic_cast<CToolBarPopupGroupButton*>(draw->GetButton(0));
    ASSERT_TRUE(fresh);
    EXPECT_TRUE(CkExToolBarManager::IsUserToolBar(fresh->GetDropDownToolBar(FALSE)));
}

TEST_F(ToolbarPagesTest, ChecksShowAndHideBarsButAnUnclosableBarStaysChecked) {
    CkExToolBarsListPPage* page = showList();
    const int stdRow = rowOf(standard), drawRow = rowOf(draw);
    ASSERT_GE(stdRow, 0);
    ASSERT_GE(drawRow, 0);
    // Group bars are not in the tool bar list.
    EXPECT_LT(rowOf(group101), 0);
    const int beeps = tvui::ToolbarPageBeeps();
    toggleRow(stdRow);
    EXPECT_TRUE(page->List()->GetCheck(stdRow));
    EXPECT_EQ(tvui::ToolbarPageBeeps(), beeps + 1);
    EXPECT_TRUE(standard->isVisible());
    toggleRow(drawRow);
    EXPECT_FALSE(page->List()->GetCheck(drawRow));
    EXPECT_FALSE(draw->isVisible());
    // A double click toggles it back.
    const QRect r = page->List()->visualItemRect(page->List()->item(drawRow));
    QTest::mouseDClick(page->List()->viewport(), Qt::LeftButton, {}, QPoint(r.right() - 4, r.center().y()));
    EXPECT_TRUE(draw->isVisible());
    EXPECT_EQ(tvui::ToolbarPageBeeps(), beeps + 1);
    keepPicture(sheet.get(), QStringLiteral("toolbar_list_page.png"));
}

TEST_F(ToolbarPagesTest, PopupKindListsGroupsInUseAndRenamesThroughTheNameDialog) {
    // A user popup bar opened by a group button of the draw bar.
    CkExMFCToolBar* user = manager->CreateNewToolBar(QStringLiteral(u"マイ"), TRUE);
    ASSERT_TRUE(user);
    ASSERT_TRUE(draw->DropCommand(1091, groupAttr(user->GetBarID()), -1));
    CkExToolBarsListPPage* page = showList();
    QTest::mouseClick(item<QRadioButton>(page, CkExToolBarsListPPage::kKindPopupsId), Qt::LeftButton);
    // 101 and the user bar are used; 102 is used too (its button is on the draw bar).
    EXPECT_GE(rowOf(group101), 0);
    const int row = rowOf(user);
    ASSERT_GE(row, 0);
    clickRow(row);
    ASSERT_EQ(page->SelectedBar(), user);
    auto* rename = item<QPushButton>(page, CkExToolBarsListPPage::kRenameId);
    ASSERT_TRUE(rename->isEnabled());
    EXPECT_FALSE(item<QPushButton>(page, CkExToolBarsListPPage::kDeleteId)->isEnabled());
    QString title, label, shown;
    UINT templateId = 0;
    PagesModalAnswer answer([&](const plat::ModalDialogRequest& r) {
        auto* dialog = qobject_cast<QWidget*>(r.dialog);
        templateId = r.templateId;
        title = dialog->windowTitle();
        label = qobject_cast<QLabel*>(tvui::GetDlgItem(dialog, CMFCToolBarNameDialog::kLabelId))->text();
        auto* edit = qobject_cast<QLineEdit*>(tvui::GetDlgItem(dialog, CMFCToolBarNameDialog::kNameEditId));
        shown = edit->text();
        keepPicture(dialog, QStringLiteral("toolbar_name_dialog.png"));
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("Lines"));
        return IDOK;
    });
    QTest::mouseClick(rename, Qt::LeftButton);
    EXPECT_EQ(templateId, CMFCToolBarNameDialog::kTemplateId);
    EXPECT_EQ(title, QStringLiteral(u"ポップアップ ボタン名"));
    EXPECT_EQ(label, QStringLiteral(u"ポップアップ ボタン名(&T):"));
    EXPECT_EQ(shown, QStringLiteral(u"マイ"));
    EXPECT_EQ(user->windowTitle(), QStringLiteral("Lines"));
    EXPECT_EQ(page->List()->item(row)->text(), QStringLiteral("Lines"));
    EXPECT_EQ(page->SelectedBar(), user);
}

TEST_F(ToolbarPagesTest, NewRenameDeleteAndResetOfToolBars) {
    CkExToolBarsListPPage* page = showList();
    MessageBoxRecorder boxes(IDYES);
    QString typed = QStringLiteral("My bar");
    QString title, label;
    PagesModalAnswer answer([&](const plat::ModalDialogRequest& r) {
        auto* dialog = qobject_cast<QWidget*>(r.dialog);
        title = dialog->windowTitle();
        label = qobject_cast<QLabel*>(tvui::GetDlgItem(dialog, CMFCToolBarNameDialog::kLabelId))->text();
        auto* edit = qobject_cast<QLineEdit*>(tvui::GetDlgItem(dialog, CMFCToolBarNameDialog::kNameEditId));
        // No name: OK stays off.
        edit->clear();
        EXPECT_FALSE(tvui::GetDlgItem(dialog, IDOK)->isEnabled());
        QTest::keyClicks(edit, typed);
        return IDOK;
    });
    QTest::mouseClick(item<QPushButton>(page, CkExToolBarsListPPage::kNewId), Qt::LeftButton);
    EXPECT_EQ(title, QStringLiteral(u"ツールバー名"));
    EXPECT_EQ(label, QStringLiteral(u"ツールバー名(&T):"));
    CkExMFCToolBar* made = manager->GetToolBar_Id(20);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->windowTitle(), typed);
    EXPECT_TRUE(made->IsCustomizeButton());
    const int row = page->List()->currentRow();
    EXPECT_EQ(page->List()->Bar(row), made);
    EXPECT_TRUE(page->List()->GetCheck(row));
    EXPECT_TRUE(item<QPushButton>(page, CkExToolBarsListPPage::kDeleteId)->isEnabled());
    EXPECT_FALSE(item<QPushButton>(page, CkExToolBarsListPPage::kResetId)->isEnabled());

    // A plain rename keeps the base's caption.
    typed = QStringLiteral("Renamed");
    QTest::mouseClick(item<QPushButton>(page, CkExToolBarsListPPage::kRenameId), Qt::LeftButton);
    EXPECT_EQ(title, QStringLiteral(u"ツールバー名"));
    EXPECT_EQ(made->windowTitle(), typed);

    // Delete asks, then the bar and its item go.
    const int count = page->List()->count();
    QTest::mouseClick(item<QPushButton>(page, CkExToolBarsListPPage::kDeleteId), Qt::LeftButton);
    ASSERT_FALSE(boxes.requests().empty());
    EXPECT_TRUE(boxes.requests().back().text.contains(typed));
    EXPECT_FALSE(manager->GetToolBar_Id(20));
    EXPECT_EQ(page->List()->count(), count - 1);
    EXPECT_EQ(page->List()->currentRow(), 0);

    // Reset rebuilds a changed bar from its table after the question.
    ASSERT_TRUE(draw->RemoveButton(0));
    clickRow(rowOf(draw));
    QTest::mouseClick(item<QPushButton>(page, CkExToolBarsListPPage::kResetId), Qt::LeftButton);
    EXPECT_EQ(boxes.requests().back().text, QStringLiteral(u"ツールバー[Bar5]をリセットしますか？"));
    EXPECT_EQ(draw->GetCount(), int(drawTable.size()));
    EXPECT_EQ(draw->GetButton(0)->m_nID, 1014u);

    // Reset all: user bars go, changed bars come back, unused user popup bars go.
    CkExMFCToolBar* again = frame->OnToolbarCreateNew(QStringLiteral("U"));
    ASSERT_TRUE(again);
    CkExMFCToolBar* unusedPopup = manager->CreateNewToolBar(QStringLiteral("P"), TRUE);
    ASSERT_TRUE(unusedPopup);
    const UINT popupId = unusedPopup->GetBarID();
    ASSERT_TRUE(standard->RemoveButton(0));
    QTest::mouseClick(item<QPushButton>(page, CkExToolBarsListPPage::kResetAllId), Qt::LeftButton);
    EXPECT_FALSE(manager->GetToolBar_Id(20));
    EXPECT_FALSE(manager->GetToolBar_Id(popupId));
    EXPECT_EQ(standard->GetButton(0)->m_nID, 57600u);
    EXPECT_EQ(page->List()->currentRow(), 0);
}

TEST_F(ToolbarPagesTest, ButtonSizeLookAndTipsActAtOnce) {
    CkExToolBarsListPPage* page = showList();
    auto* size = item<QComboBox>(page, CkExToolBarsListPPage::kSizeId);
    ASSERT_EQ(size->currentIndex(), 0);
    keyToRow(size, 1);
    EXPECT_EQ(size->currentText(), QStringLiteral(u"大"));
    EXPECT_TRUE(CkExMFCToolBar::IsLargeIcons());
    EXPECT_EQ(draw->iconSize(), QSize(24, 24));
    keyToRow(size, 0);
    EXPECT_FALSE(CkExMFCToolBar::IsLargeIcons());
    EXPECT_EQ(draw->iconSize(), QSize(16, 16));

    auto* style = item<QComboBox>(page, CkExToolBarsListPPage::kStyleId);
    ASSERT_EQ(style->count(), 10);
    keyToRow(style, 5);
    EXPECT_EQ(style->currentText(), QStringLiteral("Office 2007 look (black)"));
    EXPECT_EQ(frame->m_nAppLook, 6);
    EXPECT_EQ(tvui::CurrentAppLook(), 6);
    // A look without a row leaves the box alone.
    page->SetAppLook(2);
    EXPECT_EQ(style->currentIndex(), 5);
    page->SetAppLook(11);
    EXPECT_EQ(style->currentIndex(), 1);

    auto* tips = item<QCheckBox>(page, CkExToolBarsListPPage::kTipsId);
    ASSERT_TRUE(tips->isChecked());
    // On the box itself (a wide check box takes clicks on its box and text only).
    const QPoint box(8, tips->height() / 2);
    QTest::mouseClick(tips, Qt::LeftButton, {}, box);
    EXPECT_FALSE(CkExMFCToolBar::sm_bShowTooltips);
    QTest::mouseClick(tips, Qt::LeftButton, {}, box);
    EXPECT_TRUE(CkExMFCToolBar::sm_bShowTooltips);
    frame->ChangeAppLook(0, FALSE);
}

TEST_F(ToolbarPagesTest, GroupBarChecksFollowThePopup) {
    CkExToolBarsListPPage* page = showList();
    EXPECT_EQ(tvui::ToolbarListNotifyTarget(), page);
    QTest::mouseClick(item<QRadioButton>(page, CkExToolBarsListPPage::kKindPopupsId), Qt::LeftButton);
    const int row = rowOf(group101);
    ASSERT_GE(row, 0);
    EXPECT_FALSE(page->List()->GetCheck(row));
    // Checking the group opens it at its button; the group bar's show tells the page.
    toggleRow(row);
    EXPECT_TRUE(group101->isVisible());
    group101->ShowGroupPopup(FALSE, FALSE);
    QApplication::processEvents();
    page->OnNotifyPopbar();
    EXPECT_FALSE(page->List()->GetCheck(row));
    sheet.reset();
    EXPECT_EQ(tvui::ToolbarListNotifyTarget(), nullptr);
}

TEST_F(ToolbarPagesTest, PagesOutsideTheSheetRefuseToStart) {
    QWidget host;
    CkExToolBarsListPPage list;
    CkExToolBarsCommandsPPage commands;
    EXPECT_THROW(list.CreatePage(&host), std::invalid_argument);
    EXPECT_THROW(commands.CreatePage(&host), std::invalid_argument);
}

TEST_F(ToolbarPagesTest, CreateNewToolBarWithoutTitleAsksForIt) {
    int asked = 0;
    int answerButton = IDCANCEL;
    PagesModalAnswer answer([&](const plat::ModalDialogRequest& r) {
        ++asked;
        auto* edit = qobject_cast<QLineEdit*>(tvui::GetDlgItem(qobject_cast<QWidget*>(r.dialog), CMFCToolBarNameDialog::kNameEditId));
        QTest::keyClicks(edit, QStringLiteral("Named"));
        return answerButton;
    });
    EXPECT_EQ(manager->CreateNewToolBar(QString(), FALSE), nullptr);
    answerButton = IDOK;
    CkExMFCToolBar* bar = manager->CreateNewToolBar(QString(), FALSE);
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->windowTitle(), QStringLiteral("Named"));
    EXPECT_EQ(asked, 2);
}

} // namespace

namespace {

// A group button in the command list shows its group's name and the sub-menu arrow.
TEST_F(ToolbarPagesTest, GroupButtonsListWithTheirGroupNameAndAnArrow) {
    CkExToolBarsCommandsPPage* page = sheet->CommandsPage();
    auto* tree = item<QTreeWidget>(page, CkExToolBarsCommandsPPage::kTreeId);
    auto* list = item<CMFCToolBarsCommandsListBox>(page, CkExToolBarsCommandsPPage::kListId);
    ASSERT_TRUE(tree && list);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(tree->topLevelItem(1)).center());
    int groups = 0;
    for (int i = 0; i < list->count(); ++i) {
        const auto* group = dynamic_cast<const CToolBarPopupGroupButton*>(list->Button(i));
        EXPECT_EQ(list->item(i)->data(CMFCToolBarsCommandsListBox::kSubMenuRole).toBool(), group != nullptr) << i;
        if (!group) continue;
        ++groups;
        EXPECT_EQ(list->item(i)->text(), group->GetGroupName()) << i;
    }
    EXPECT_GE(groups, 1);
    keepPicture(sheet.get(), QStringLiteral("toolbar_commands_groups.png"));
}

} // namespace
