// The menu settings sheet reached from the real menu bar (2037): its pages and buttons in
// Japanese, the bars in customise mode while it is open, Cancel putting the bar layout back
// (the close box not), the popup-menu page (directions, empty groups, title colour, display
// settings handed to the program), the key page (visible keys per modifier set, capture,
// registration working in the main window after OK), and "全保存..." / "全読込..." of one
// menu settings file.

#include "tests/app/input_support.h"

#include "cmd/app/app.h"
#include "cmd/app/cmd_ids.h"
#include "cmd/app/menu_keys.h"
#include "db/geom/mvar.h"
#include "platform/dialogs.h"
#include "ui/frame/ex_bars.h"
#include "ui/frame/ex_frame.h"
#include "ui/frame/ex_toolbar.h"
#include "ui/frame/ex_toolbar_pages.h"
#include "ui/frame/menu_manager.h"
#include "ui/kit/ctrl_id.h"
#include "ui/sheets/dlg_customize.h"
#include "ui/sheets/pag_keys_customize.h"
#include "ui/sheets/customize_tree.h"
#include "ui/sheets/pag_menu_customize.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <tuple>

namespace {

using tvtest::InputTest;
using K = CPagKeysCustomize;
using M = CPagMenuCustomize;

void click(QWidget* window, int id) {
    auto* b = qobject_cast<QAbstractButton*>(tvui::GetDlgItem(window, id));
    ASSERT_NE(b, nullptr) << id;
    ASSERT_TRUE(b->isEnabled()) << id;
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
}

template <class W>
W* item(QWidget* window, int id) {
    return dynamic_cast<W*>(tvui::GetDlgItem(window, id));
}

QTreeWidgetItem* findId(QTreeWidget* tree, int id) {
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->data(0, tvui::kMenuIdRole).toInt() == id) return *it;
    return nullptr;
}

// A file's text: UTF-16 with its byte-order mark.
QString fileText(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = f.readAll();
    if (bytes.size() < 2) return {};
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
}

// Drags one item of a tree onto another with the mouse, Ctrl held at the drop for a copy. The
// drag runs an event loop of its own once the mouse has moved far enough; the rest of the
// gesture is sent from inside that loop.
void dragItem(QTreeWidget* tree, QTreeWidgetItem* from, QTreeWidgetItem* onto, Qt::KeyboardModifiers keys) {
    QWidget* vp = tree->viewport();
    tree->scrollToItem(onto);
    tree->scrollToItem(from);
    ASSERT_TRUE(vp->rect().contains(tree->visualItemRect(onto).center()));
    const QPoint start = tree->visualItemRect(from).center();
    const QPoint end = tree->visualItemRect(onto).center();
    QTest::mousePress(vp, Qt::LeftButton, keys, start);
    QTest::mouseMove(vp, start + QPoint(2, 0)); // the view is dragging from now on
    bool dropped = false;
    QTimer::singleShot(0, vp, [&] {
        QTest::mouseMove(vp, end + QPoint(0, 1));
        QTest::mouseMove(vp, end);
        QTest::mouseRelease(vp, Qt::LeftButton, keys, end);
        dropped = true;
    });
    QTest::mouseMove(vp, start + QPoint(QApplication::startDragDistance() + 8, 0));
    QTRY_VERIFY_WITH_TIMEOUT(dropped, 3000);
}

class MenuSheetTest : public InputTest {
protected:
    // Runs 2037 from the menu bar; the sheet is driven by drive, whose answer is the button.
    void runSheet(const std::function<int(CDlgCustomize*)>& drive) {
        shown = 0;
        plat::setModalDialogHandler([&](const plat::ModalDialogRequest& r) -> int {
            auto* sheet = dynamic_cast<CDlgCustomize*>(r.dialog);
            if (!sheet) return int(IDCANCEL);
            ++shown;
            return drive(sheet);
        });
        ASSERT_TRUE(clickMenu(ID_SET_OPTION));
        spin(50);
        EXPECT_EQ(shown, 1);
        EXPECT_FALSE(tvui::IsCustomizeMode());
    }
    size_t boxCount(const QString& text) const {
        size_t n = 0;
        for (const plat::MessageBoxRequest& r : m_boxes.requests())
            if (r.text == text) ++n;
        return n;
    }
    size_t boxCount(UINT messageId) const {
        size_t n = 0;
        for (const plat::MessageBoxRequest& r : m_boxes.requests())
            if (r.messageId == messageId) ++n;
        return n;
    }
    int shown = 0;
};

TEST_F(MenuSheetTest, SheetFromTheMenuHasItsPagesAndButtonsInJapanese) {
    runSheet([&](CDlgCustomize* sheet) -> int {
        EXPECT_EQ(sheet->windowTitle(), QStringLiteral(u"メニュー設定"));
        EXPECT_TRUE(tvui::IsCustomizeMode());
        EXPECT_EQ(sheet->GetPageCount(), 4);
        EXPECT_EQ(sheet->GetPage(2)->GetCaption(), QStringLiteral(u"ポップアップメニュー"));
        EXPECT_EQ(sheet->GetPage(3)->GetCaption(), QStringLiteral(u"アクセラレータ"));
        const std::pair<UINT, const char16_t*> buttons[] = {
            {CDlgCustomize::IDC_PUT_BACK, u"元に戻す"}, {CDlgCustomize::IDC_ALL_LOAD, u"全読込..."},
            {CDlgCustomize::IDC_ALL_SAVE, u"全保存..."}, {UINT(IDOK), u"OK"}, {UINT(IDCANCEL), u"キャンセル"},
            {UINT(IDHELP), u"ヘルプ"}};
        for (const auto& [id, text] : buttons) EXPECT_EQ(sheet->ButtonText(id), QString::fromUtf16(text)) << id;
        sheet->SetActivePage(2);
        spin(20);
        tvtest::keepPicture(sheet, QStringLiteral("input_menusheet_popup.png"));
        sheet->SetActivePage(3);
        spin(20);
        tvtest::keepPicture(sheet, QStringLiteral("input_menusheet_keys.png"));
        return int(IDCANCEL);
    });
}

// The six buttons of a sheet narrower than seven gaps and six buttons shrink to one width
// with the gaps kept.
TEST_F(MenuSheetTest, NarrowSheetShrinksTheSixButtonsToEqualWidths) {
    CDlgCustomize sheet(FALSE, FALSE, QStringLiteral(u"メニュー設定"), frame());
    ASSERT_TRUE(sheet.Create(frame(), WS_SYSMENU | WS_POPUP | WS_CAPTION));
    sheet.setFixedWidth(300);
    sheet.LayoutButtons();
    std::vector<QRect> rects;
    for (UINT id : {21u, 22u, 23u, UINT(IDOK), UINT(IDCANCEL), UINT(IDHELP)}) {
        QWidget* b = tvui::GetDlgItem(&sheet, int(id));
        ASSERT_NE(b, nullptr) << id;
        rects.push_back(b->geometry());
    }
    ASSERT_EQ(sheet.width(), 300);
    for (size_t i = 0; i < rects.size(); ++i) {
        EXPECT_EQ(rects[i].width(), rects[0].width());
        EXPECT_EQ(rects[i].left(), 6 + int(i) * (rects[0].width() + 6));
    }
    EXPECT_EQ(rects[0].width(), (300 - 7 * 6) / 6);
    EXPECT_LE(rects.back().right(), sheet.width());
    EXPECT_TRUE(tvui::IsCustomizeMode());
}

TEST_F(MenuSheetTest, CancelPutsTheBarLayoutBackAndTheCloseBoxDoesNot) {
    CkExMFCToolBar* bar = nullptr;
    for (CkExMFCToolBar* b : frame()->findChildren<CkExMFCToolBar*>())
        if (b->isVisible()) bar = b;
    ASSERT_NE(bar, nullptr);
    runSheet([&](CDlgCustomize*) -> int {
        CkExMDIFrameWnd::ShowPane(frame(), bar->GetBarID(), 0);
        spin(20);
        EXPECT_FALSE(bar->isVisible());
        return int(IDCANCEL);
    });
    EXPECT_TRUE(bar->isVisible());
    runSheet([&](CDlgCustomize* sheet) -> int {
        CkExMDIFrameWnd::ShowPane(frame(), bar->GetBarID(), 0);
        sheet->close();
        return int(IDOK + 100);
    });
    EXPECT_FALSE(bar->isVisible());
}

// Fifteen menus list eight directions; an empty group blocks the switch with 2153; deleting a
// group with children asks first; a new title colour leaves the direction's mark alone; OK
// hands the display settings to the program.
TEST_F(MenuSheetTest, PopupPageDirectionsGroupsColourAndSettings) {
    const auto previous = plat::setColorChooseHandler([](const plat::ColorChooseRequest&) { return DWORD(0x00FF00); });
    _CKMVar::sm_dAngleOctalJudge = 45.0;
    CqnMenuManager* menus = &frame()->ckGetMenuKeys()->ckGetMenuManager();
    runSheet([&](CDlgCustomize* sheet) -> int {
        sheet->SetActivePage(2);
        spin(20);
        M* page = sheet->MenuPage();
        auto* dirs = item<QComboBox>(page, M::kDirListId);
        QStringList names;
        for (int i = 0; i < dirs->count(); ++i) names << dirs->itemText(i);
        EXPECT_EQ(names.join(u' '), QStringLiteral(u"下 右 左 上 SHIFT+上 SHIFT+下 SHIFT+右 SHIFT+左"));
        // An empty group: the switch is refused with 2153.
        click(page, M::kGroupId);
        dirs->setFocus();
        QTest::keyClick(dirs, Qt::Key_Down);
        EXPECT_EQ(dirs->currentIndex(), 0);
        EXPECT_EQ(boxCount(2153u), 1u);
        // A command into the group, then the group with its child: deleting asks, No keeps it.
        QTreeWidget* tree = page->MenuTree();
        auto* cmds = item<QTreeWidget>(page, M::kCmdTreeId);
        QTreeWidgetItem* group = findId(tree, M::kNewGroupId);
        if (!group) {
            ADD_FAILURE() << "no group";
            return int(IDCANCEL);
        }
        tree->setCurrentItem(group);
        cmds->setCurrentItem(findId(cmds, 2035));
        click(page, M::kAddId);
        EXPECT_EQ(group->childCount(), 1);
        tree->setCurrentItem(group);
        m_boxes.setAnswer(IDCANCEL);
        click(page, M::kDeleteId);
        EXPECT_EQ(boxCount(2120u), 1u);
        EXPECT_NE(findId(tree, M::kNewGroupId), nullptr);
        m_boxes.setAnswer(IDNO);
        // The switch stores the menu with its group.
        QTest::keyClick(dirs, Qt::Key_Down);
        EXPECT_EQ(dirs->currentIndex(), 1);
        EXPECT_EQ(boxCount(2153u), 1u);
        // The colour goes to the manager at once; the direction keeps no mark.
        const UINT second = UINT(dirs->itemData(1).toInt());
        click(page, M::kColorId);
        EXPECT_EQ(menus->GetMenuTitleColor(second), COLORREF(0x00FF00));
        EXPECT_GT(dirs->itemData(1).toInt(), 0);
        auto* len = item<QLineEdit>(page, M::kActiveLenId);
        len->selectAll();
        QTest::keyClicks(len, QStringLiteral("20"));
        auto* ang = item<QLineEdit>(page, M::kAngleId);
        ang->setEnabled(true);
        ang->selectAll();
        QTest::keyClicks(ang, QStringLiteral("60"));
        return int(IDOK);
    });
    plat::setColorChooseHandler(previous);
    CZilApp* app = ckGetZilApp();
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->ckGetPopMenuActiveLen(), 20);
    EXPECT_EQ(_CKMVar::sm_dAngleOctalJudge, 60.0);
    // The first direction's menu starts with the group holding the command.
    const CqnMenuItem* first = menus->GetMenuTab(menus->GetMenuID(0));
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->GetSubItemNum(), 1);
    EXPECT_EQ(first->m_pSub[0].m_nID, 2035);
}

// In the popup page's menu tree a command dragged onto a group moves into it, and with Ctrl held
// it is copied there (the original stays); OK hands the menu over as the tree shows it. The
// offscreen platform has no drag and drop: this runs on the virtual X server.
TEST_F(MenuSheetTest, PopupPageDragMovesAndCtrlDragCopies) {
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        GTEST_SKIP() << "no drag and drop on the offscreen platform";
    CqnMenuManager* menus = &frame()->ckGetMenuKeys()->ckGetMenuManager();
    // How often a command stands at the top of a tree and inside its groups.
    struct Where {
        int top = 0, inGroups = 0;
    };
    const auto where = [](QTreeWidget* tree, int id) {
        Where w;
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->data(0, tvui::kMenuIdRole).toInt() == id) ((*it)->parent() ? w.inGroups : w.top) += 1;
        return w;
    };
    Where moved, copied;
    bool driven = false;
    UINT menuId = 0;
    runSheet([&](CDlgCustomize* sheet) -> int {
        sheet->SetActivePage(2);
        spin(20);
        M* page = sheet->MenuPage();
        QTreeWidget* tree = page->MenuTree();
        auto* cmds = item<QTreeWidget>(page, M::kCmdTreeId);
        auto* dirs = item<QComboBox>(page, M::kDirListId);
        menuId = UINT(std::abs(dirs->itemData(dirs->currentIndex()).toInt()));
        // Two commands at the top (each added before the current item) with a new group
        // between them.
        QTreeWidgetItem* a = nullptr;
        QTreeWidgetItem* b = nullptr;
        for (int id : {2035, 2021}) {
            tree->setCurrentItem(tree->topLevelItem(0));
            cmds->setCurrentItem(findId(cmds, id));
            click(page, M::kAddId);
            (id == 2035 ? a : b) = tree->topLevelItem(0);
        }
        if (!a || !b || a->data(0, tvui::kMenuIdRole).toInt() != 2035 || b->data(0, tvui::kMenuIdRole).toInt() != 2021) {
            ADD_FAILURE() << "the commands were not added";
            return int(IDCANCEL);
        }
        tree->setCurrentItem(a);
        click(page, M::kGroupId);
        QTreeWidgetItem* group = findId(tree, M::kNewGroupId);
        if (!group) {
            ADD_FAILURE() << "no group";
            return int(IDCANCEL);
        }
        const Where a0 = where(tree, 2035), b0 = where(tree, 2021);
        dragItem(tree, a, group, {});
        spin(10);
        moved = where(tree, 2035);
        EXPECT_EQ(moved.top, a0.top - 1);
        EXPECT_EQ(moved.inGroups, a0.inGroups + 1);
        group = findId(tree, M::kNewGroupId);
        dragItem(tree, b, group, Qt::ControlModifier);
        spin(10);
        copied = where(tree, 2021);
        EXPECT_EQ(copied.top, b0.top);
        EXPECT_EQ(copied.inGroups, b0.inGroups + 1);
        EXPECT_EQ(findId(tree, M::kNewGroupId)->childCount(), 2);
        driven = true;
        return int(IDOK);
    });
    ASSERT_TRUE(driven);
    // The direction's menu in the manager as the tree left it.
    const CqnMenuItem* list = menus->GetMenuTab(menuId);
    ASSERT_NE(list, nullptr);
    Where m, c;
    for (int i = 0; i < CqnMenuItem::CountOfItems(list); ++i) {
        const CqnMenuItem& it = list[i];
        m.top += it.m_nID == 2035;
        c.top += it.m_nID == 2021;
        for (int j = 0; j < it.GetSubItemNum(); ++j) {
            m.inGroups += it.m_pSub[j].m_nID == 2035;
            c.inGroups += it.m_pSub[j].m_nID == 2021;
        }
    }
    EXPECT_EQ(m.top, moved.top);
    EXPECT_EQ(m.inGroups, moved.inGroups);
    EXPECT_EQ(c.top, copied.top);
    EXPECT_EQ(c.inGroups, copied.inGroups);
}

TEST_F(MenuSheetTest, KeyPageCountsCaptureAndANewKeyWorksAfterOk) {
    runSheet([&](CDlgCustomize* sheet) -> int {
        sheet->SetActivePage(3);
        spin(20);
        K* page = sheet->KeysPage();
        auto* list = item<QTreeWidget>(page, K::kListId);
        auto* shift = item<QCheckBox>(page, K::kShiftId);
        auto* ctrl = item<QCheckBox>(page, K::kCtrlId);
        struct Row {
            bool shift, ctrl;
            int count;
        };
        for (const Row r : {Row{false, false, 23}, Row{true, false, 29}, Row{false, true, 73}, Row{true, true, 73}}) {
            if (shift->isChecked() != r.shift) QTest::mouseClick(shift, Qt::LeftButton, {}, QPoint(4, shift->height() / 2));
            if (ctrl->isChecked() != r.ctrl) QTest::mouseClick(ctrl, Qt::LeftButton, {}, QPoint(4, ctrl->height() / 2));
            EXPECT_EQ(list->topLevelItemCount(), r.count) << r.shift << r.ctrl;
        }
        // Capture: Alt is ignored, so Alt+F11 is F11 and Alt+F5 is refused like F5.
        click(page, K::kCaptureId);
        EXPECT_TRUE(page->IsCapturing());
        QTest::keyClick(list, Qt::Key_F5, Qt::AltModifier);
        EXPECT_FALSE(page->IsCapturing());
        EXPECT_EQ(boxCount(QStringLiteral(u"このキーの組み合わせは許可されていません")), 1u);
        click(page, K::kCaptureId);
        QTest::keyClick(list, Qt::Key_F11, Qt::AltModifier);
        EXPECT_FALSE(page->IsCapturing());
        if (!list->currentItem()) {
            ADD_FAILURE() << "no row";
            return int(IDCANCEL);
        }
        EXPECT_EQ(list->currentItem()->text(0), QStringLiteral("F11"));
        // F11 carries the redraw.
        auto* cmds = item<QTreeWidget>(page, K::kTreeId);
        cmds->setCurrentItem(findId(cmds, int(ID_VIEW_REDRAW)));
        click(page, K::kRegisterId);
        EXPECT_FALSE(list->currentItem()->text(1).isEmpty());
        EXPECT_TRUE(page->GetModify());
        return int(IDOK);
    });
    EXPECT_EQ(boxCount(3033u), 1u);
    frame()->commands.clear();
    activeView()->setFocus();
    key(Qt::Key_F11);
    EXPECT_NE(std::find(frame()->commands.begin(), frame()->commands.end(), UINT(ID_VIEW_REDRAW)),
              frame()->commands.end());
}

// "全保存..." writes the bar layout, menus, keys and display settings of the opened pages into
// one file; a failed write keeps the old file; "全読込..." marks the key page modified.
TEST_F(MenuSheetTest, SaveAllAndLoadAllOfOneMenuSettingsFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("mine.Ms13"));
    fileAnswer = plat::FileChooseAnswer{{path}, 0};
    // Only the commands page opened: the other pages take no part.
    runSheet([&](CDlgCustomize* sheet) -> int {
        click(sheet, CDlgCustomize::IDC_ALL_SAVE);
        return int(IDCANCEL);
    });
    QString text = fileText(path);
    EXPECT_TRUE(text.contains(QStringLiteral("[ToolBarState"))) << text.left(200).toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("[ZilKey]")));
    EXPECT_FALSE(text.contains(QStringLiteral("SysPopMenuActiveLen")));
    // Every page opened.
    runSheet([&](CDlgCustomize* sheet) -> int {
        for (int i = 3; i >= 0; --i) sheet->SetActivePage(i);
        click(sheet, CDlgCustomize::IDC_ALL_SAVE);
        return int(IDCANCEL);
    });
    text = fileText(path);
    for (const char* part : {"[ToolBarState", "[ZilKey]", "[ZilMenu]", "SysPopMenuActiveLen", "NoPaning"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(part))) << part;
    // A save that cannot be written leaves the old file as it was.
    const QByteArray before = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const QByteArray tmp = qgetenv("TMPDIR");
    // Where a read-only folder does not stop this user, no temporary file can be made: the
    // temporary folder is a plain file.
    const QString plain = dir.filePath(QStringLiteral("plain"));
    QFile(plain).open(QIODevice::WriteOnly);
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const bool lockedOut = !QFile(dir.filePath(QStringLiteral("probe"))).open(QIODevice::WriteOnly);
    if (!lockedOut) qputenv("TMPDIR", QFile::encodeName(plain));
    runSheet([&](CDlgCustomize* sheet) -> int {
        sheet->SetActivePage(3);
        click(sheet, CDlgCustomize::IDC_ALL_SAVE);
        return int(IDCANCEL);
    });
    QFile::remove(dir.filePath(QStringLiteral("probe")));
    if (!lockedOut) qputenv("TMPDIR", tmp);
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(boxCount(2105u), 1u);
    QFile after(path);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before);
    // Loading with the key page opened reports the keys changed after OK.
    m_boxes.setAnswer(IDYES);
    runSheet([&](CDlgCustomize* sheet) -> int {
        sheet->SetActivePage(3);
        click(sheet, CDlgCustomize::IDC_ALL_LOAD);
        EXPECT_TRUE(sheet->KeysPage()->GetModify());
        return int(IDOK);
    });
    EXPECT_EQ(boxCount(3033u), 1u);
}

} // namespace

namespace {

// Every assignment of the key page, as (flags, key, command).
std::vector<std::tuple<int, int, int>> assignments(const CqnKeyManager& table) {
    std::vector<std::tuple<int, int, int>> out;
    for (int i = 0; i < table.GetSize(); ++i) {
        const CqnKeyItem* item = table.GetItem(i, 0);
        if (item->m_accel.cmd) out.emplace_back(item->m_accel.fVirt, item->m_accel.key, item->m_accel.cmd);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// OK without a change reports nothing; the key table goes through a saved file and comes back
// whole, arrow keys with their names.
TEST_F(MenuSheetTest, KeyTableRoundTripThroughTheMenuSettingsFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("keys.Ms13"));
    fileAnswer = plat::FileChooseAnswer{{path}, 0};
    std::vector<std::tuple<int, int, int>> saved;
    runSheet([&](CDlgCustomize* sheet) -> int {
        sheet->SetActivePage(3);
        return int(IDOK);
    });
    EXPECT_EQ(boxCount(3033u), 0u);
    // F12 gets the redraw on the page, the file is saved and the sheet cancelled.
    runSheet([&](CDlgCustomize* sheet) -> int {
        sheet->SetActivePage(3);
        K* page = sheet->KeysPage();
        auto* list = item<QTreeWidget>(page, K::kListId);
        auto* cmds = item<QTreeWidget>(page, K::kTreeId);
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(0) == QStringLiteral("F12")) list->setCurrentItem(list->topLevelItem(i));
        cmds->setCurrentItem(findId(cmds, int(ID_VIEW_REDRAW)));
        click(page, K::kRegisterId);
        saved = assignments(page->ShownTable());
        const auto work = assignments(page->WorkingTable());
        saved.insert(saved.end(), work.begin(), work.end());
        std::sort(saved.begin(), saved.end());
        saved.erase(std::unique(saved.begin(), saved.end()), saved.end());
        click(sheet, CDlgCustomize::IDC_ALL_SAVE);
        return int(IDCANCEL);
    });
    EXPECT_NE(std::find(saved.begin(), saved.end(), std::make_tuple(int(FVIRTKEY | FNOINVERT), 123, int(ID_VIEW_REDRAW))),
              saved.end());
    // The keys are changed in the program, then the file is loaded back.
    frame()->ckGetMenuKeys()->ckGetKeyManager().GetProfile()->RemoveKeyAll();
    m_boxes.setAnswer(IDYES);
    runSheet([&](CDlgCustomize* sheet) -> int {
        sheet->SetActivePage(3);
        K* page = sheet->KeysPage();
        click(sheet, CDlgCustomize::IDC_ALL_LOAD);
        EXPECT_EQ(assignments(page->WorkingTable()), saved);
        QStringList arrows;
        for (int i = 0; i < page->ShownTable().GetSize(); ++i) {
            const QString name = page->ShownTable().GetItem(i, 0)->m_strName;
            if (name.size() == 1 && QStringLiteral(u"←↑→↓").contains(name)) arrows << name;
        }
        EXPECT_EQ(arrows.join(QString()), QStringLiteral(u"←↑→↓"));
        return int(IDCANCEL);
    });
}

} // namespace
