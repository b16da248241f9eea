// Menus through real input: every item of the built-in menus, the right-click menus and a user
// menu file reaches the command road; items clicked on the real menu bar run their commands;
// the drawing menu shows only the commands that can start; unchecked items show no box; a
// popup menu's choice runs once; open and save-as ask the file chooser.

#include "input_support.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/app/cmd_table.h"
#include "cmd/app/doc.h"
#include "cmd/app/menu_keys.h"
#include "cmd/app/menu_keys_res.h"
#include "cmd/ops/core/operate.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "app/program_res.h"
#include "ui/frame/cmd_actions.h"
#include "ui/frame/symbol_manager.h"
#include "ui/kit/kit_modal.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

using tvtest::InputTest;

// Every command action of a menu and its submenus.
void collect(QMenu* menu, std::vector<QAction*>& out) {
    if (!menu) return;
    for (QAction* a : menu->actions()) {
        if (a->menu()) collect(a->menu(), out);
        else if (!a->isSeparator() && tvui::GetDlgCtrlID(a) > 0) out.push_back(a);
    }
}

#ifdef TVAN_SAMPLE_DRAWING
const QString kSample = QStringLiteral(TVAN_SAMPLE_DRAWING);
#endif

TEST_F(InputTest, EveryMenuItemReachesTheCommandRoad) {
    // The items of the built-in menus, the right-click menus and a user menu read from a file.
    std::vector<std::pair<QString, std::vector<QAction*>>> menus;
    const auto add = [&](const QString& name, QMenu* menu) {
        ASSERT_NE(menu, nullptr) << name.toStdString();
        std::vector<QAction*> actions;
        collect(menu, actions);
        EXPECT_FALSE(actions.empty()) << name.toStdString();
        menus.emplace_back(name, actions);
    };
    std::vector<std::unique_ptr<QMenu>> loaded;
    for (UINT id : {IDR_ZIL_MAINFRAME, IDR_ZIL_DOC_SOLID, IDR_ZIL_SRVR_INPLACE, IDR_ZIL_SRVR_EMBEDDED,
                    IDR_ZIL_CNTR_INPLACE, IDR_ZIL_DOC}) {
        loaded.emplace_back(ckLoadMenu(id, FALSE));
        add(QStringLiteral("menu %1").arg(id), loaded.back().get());
    }
    add(QStringLiteral("menu bar"), frame()->ckGetMainMenu());
    for (UINT key : CZilMenuKeys::kMenuKeys) add(QStringLiteral("right %1").arg(key), frame()->ckGetMenu(int(key)));

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("menuk.ini"));
    CkProfileMenuKey* settings = m_app->ckGetMenuKeyProfile();
    settings->SetMenu(530, QStringLiteral("私の表示"), RGB(10, 20, 30), {1401, 1403, CkProfileMenuKey::kSeparator, 2014, 57664});
    ASSERT_EQ(settings->Write(file), 1);
    CqnMenuManager& manager = frame()->ckGetMenuKeys()->ckGetMenuManager();
    ASSERT_EQ(manager.RestoreMenu(file), 1);
    add(QStringLiteral("user 530"), manager.GetMenu(530));
    ASSERT_EQ(menus.back().second.size(), 4u);

    tvui::CKCmdActions* registry = tvui::CKCmdActions::instance();
    frame()->swallow = true;
    int items = 0;
    for (const auto& [name, actions] : menus) {
        for (QAction* a : actions) {
            const UINT id = UINT(tvui::GetDlgCtrlID(a));
            EXPECT_EQ(registry->Find(id), a) << name.toStdString() << ": one action per command " << id;
            frame()->commands.clear();
            a->setEnabled(true);
            a->trigger();
            EXPECT_EQ(frame()->commands, std::vector<UINT>{id}) << name.toStdString() << " " << id;
            ++items;
        }
    }
    EXPECT_GT(items, 600);
    frame()->swallow = false;
    // The one action shows its key wherever it is, whichever key manager named it.
    EXPECT_EQ(registry->Find(ID_ZOOM_ALL)->text(), QStringLiteral("全表示\tCtrl+W"));
    EXPECT_EQ(registry->Find(ID_FILE_NEW)->text(), QStringLiteral("新規作成\tCtrl+N"));
}

#ifdef TVAN_SAMPLE_DRAWING
TEST_F(InputTest, MenuBarItemsRunTheirCommands) {
    ASSERT_NE(openSample(), nullptr);
    CZilDoc* doc = activeDoc();
    ASSERT_NE(doc, nullptr);
    CZlEntGrp* grp = doc->thisEntGrp();
    const int entities = grp->ckGetEntCn();
    ASSERT_GT(entities, 10);
    const double whole = viewScale();
    const double ratio = doc->thisDbBase()->m_env.m_dPanZoom;
    ASSERT_GT(ratio, 1.0);

    struct Step {
        UINT id;
        const char* what;
        std::function<void()> before;
        std::function<bool()> effect;
    };
    const Step steps[] = {
        {ID_ZOOM_IN, "zoom in", {}, [&] { return std::abs(viewScale() - whole * ratio) < 1e-9 * whole; }},
        {ID_ZOOM_ALL, "zoom all", {}, [&] { return std::abs(viewScale() - whole) < 1e-9 * whole; }},
        {ID_SELECT_ALL, "select all", {}, [&] { return grp->ckGetSelCn() == entities; }},
        {ID_EDIT_UNDO, "undo",
         [&] {
             key(Qt::Key_Delete);
             ASSERT_EQ(doc->thisEntGrp()->ckGetEntCn(), 0);
         },
         [&] { return doc->thisEntGrp()->ckGetEntCn() == entities; }},
        {ID_APP_ABOUT, "about box", [&] { dialogs.clear(); },
         [&] { return dialogs == std::vector<UINT>{IDD_ZIL_ABOUT}; }},
        {ID_APP_EXIT, "exit", {}, [&] { return frame()->IsDestroyed() && !frame()->isVisible(); }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.before) s.before();
        ASSERT_NE(frame()->menuBar(), nullptr);
        ASSERT_TRUE(clickMenu(s.id)) << s.id;
        EXPECT_TRUE(s.effect());
        ASSERT_FALSE(frame()->commands.empty());
        EXPECT_EQ(frame()->commands.back(), s.id);
    }
    // Exit asked about the changed drawing first (answered No: not saved).
    EXPECT_FALSE(m_boxes.requests().empty());
}
#endif

// A stand-in of the line command's operation.
class StandInLine : public CKOperate {};

TEST_F(InputTest, DrawingMenuEnablesOnlyCommandsThatCanStart) {
    const CKOpMaker previous = ckRegisterOpMaker("CKOpInLine", {});
    std::vector<QMenu*> path;
    ASSERT_NE(findItem(ID_LINE_CONTINUE, &path), nullptr);
    QMenu* drawing = path.front();
    ASSERT_EQ(drawing->title(), QStringLiteral("作図"));
    const auto check = [&](bool lineEnabled) {
        // The menu and its submenus as they show.
        ASSERT_NE(openMenuTo(ID_LINE_CONTINUE), nullptr);
        // Submenus that are not open are updated as they would be when they open.
        for (QAction* a : drawing->actions())
            if (a->menu() && !a->menu()->isVisible()) frame()->UpdateMenuCmdUI(a->menu());
        std::vector<QAction*> actions;
        collect(drawing, actions);
        for (QAction* a : actions) {
            const UINT id = UINT(tvui::GetDlgCtrlID(a));
            const CKCmdRow* row = ckFindCmdRow(id);
            ASSERT_NE(row, nullptr) << id;
            if (row->action != CKCmdAction::Handler && !ckHasOpMaker(row->className)) {
                EXPECT_FALSE(a->isEnabled()) << id << " " << row->className;
            }
        }
        QAction* line = findItem(ID_LINE_CONTINUE);
        EXPECT_EQ(line->isEnabled(), lineEnabled);
        closeMenus();
    };
    check(false);
    // Once the line command's maker is registered its items show enabled and the click starts it.
    ckRegisterOpMaker("CKOpInLine", [](const std::vector<int>&) -> CKOperate* { return new StandInLine; });
    check(true);
    ASSERT_TRUE(clickMenu(ID_LINE_CONTINUE));
    EXPECT_NE(dynamic_cast<StandInLine*>(activeDoc()->ckGetOperate()), nullptr);
    ckRegisterOpMaker("CKOpInLine", previous);
    // The stand-in goes with the document.
    activeDoc()->OnToolDefault(activeDoc());
}

TEST_F(InputTest, SymbolManagerNamesCommandsAfterStartUp) {
    ASSERT_NE(CkExSymbolManager::_GetZilCmdName, nullptr);
    ASSERT_NE(CkExSymbolManager::_GetZilCmdID, nullptr);
    const QString name = CkExSymbolManager::_GetZilCmdName(1001);
    EXPECT_FALSE(name.isEmpty());
    EXPECT_EQ(CkExSymbolManager::_GetZilCmdID(name), 1001);
}

TEST_F(InputTest, UncheckedItemsShowNoCheckBox) {
    // Paste and properties are updated with the check mark off.
    for (UINT id : {1015u, 1016u}) {
        QAction* a = openMenuTo(id);
        ASSERT_NE(a, nullptr) << id;
        EXPECT_FALSE(a->isChecked()) << id;
        EXPECT_FALSE(a->isCheckable()) << id << ": an empty check box would show";
        closeMenus();
    }
}

TEST_F(InputTest, PopupMenuChoiceRunsItsCommandOnce) {
    QMenu* menu = frame()->ckGetMenu(500);
    ASSERT_NE(menu, nullptr);
    QAction* zoomAll = nullptr;
    for (QAction* a : menu->actions())
        if (tvui::GetDlgCtrlID(a) == ID_ZOOM_ALL) zoomAll = a;
    ASSERT_NE(zoomAll, nullptr);
    frame()->commands.clear();
    // The person picks the item with the mouse while the menu runs.
    clickWhenShown(zoomAll);
    const UINT chosen = tvui::TrackPopupMenu(menu, frame()->mapToGlobal(QPoint(200, 200)), 0, frame());
    spin();
    EXPECT_EQ(chosen, UINT(TRUE));
    EXPECT_EQ(frame()->commands, std::vector<UINT>{ID_ZOOM_ALL});
    // With the command returned the caller runs it: the menu runs nothing itself.
    frame()->commands.clear();
    clickWhenShown(zoomAll);
    EXPECT_EQ(tvui::TrackPopupMenu(menu, frame()->mapToGlobal(QPoint(200, 200)), TPM_RETURNCMD, frame()), 1401u);
    spin();
    EXPECT_TRUE(frame()->commands.empty());
}

#ifdef TVAN_SAMPLE_DRAWING
TEST_F(InputTest, OpenAndSaveAsAskTheFileChooser) {
    QTemporaryDir dir;
    const QString drawing = dir.filePath(QStringLiteral("plate.tvg"));
    ASSERT_TRUE(QFile::copy(kSample, drawing));

    fileAnswer = plat::FileChooseAnswer{{drawing}, 0};
    ASSERT_TRUE(clickMenu(ID_FILE_OPEN));
    ASSERT_EQ(fileRequests.size(), 1u);
    const plat::FileChooseRequest& open = fileRequests[0];
    EXPECT_TRUE(open.open);
    EXPECT_TRUE(open.multiple);
    ASSERT_EQ(open.filters.size(), 6);
    EXPECT_EQ(open.filters[0], QStringLiteral("T-Vane LT/T-Vane Celest ﾌｧｲﾙ (*.tvg) (*.tvg)"));
    EXPECT_EQ(open.filters[3], QStringLiteral("SXF ﾌｧｲﾙ (*.sfc; *.p21) (*.sfc *.p21)"));
    EXPECT_EQ(open.defaultSuffix, QStringLiteral("tvg"));
    ASSERT_NE(activeDoc(), nullptr);
    EXPECT_EQ(QFileInfo(activeDoc()->GetPathName()), QFileInfo(drawing));

    // Save as first takes the reference point by a click in the drawing, then asks for the
    // name. A new name without an extension gets the chosen kind's extension.
    int clicks = 0;
    QTimer clicker;
    clicker.setInterval(20);
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        CZilDoc* doc = activeDoc();
        CKOperate* op = doc ? doc->ckGetOperate() : nullptr;
        if (!op || op->ckGetCmdID() != 57604) return;
        clicker.stop();
        ++clicks;
        QTest::mouseClick(activeView(), Qt::LeftButton, {}, QPoint(60, 60));
    });
    clicker.start();
    fileAnswer = plat::FileChooseAnswer{{dir.filePath(QStringLiteral("copy"))}, 0};
    ASSERT_TRUE(clickMenu(ID_FILE_SAVE_AS));
    tvtest::spinUntil([&] { return fileRequests.size() >= 2; }, 10000);
    EXPECT_EQ(clicks, 1);
    ASSERT_EQ(fileRequests.size(), 2u);
    const plat::FileChooseRequest& save = fileRequests[1];
    EXPECT_FALSE(save.open);
    EXPECT_FALSE(save.multiple);
    EXPECT_EQ(save.filters.size(), 14);
    EXPECT_EQ(save.defaultSuffix, QStringLiteral("tvg"));
    EXPECT_EQ(QFileInfo(save.initialPath), QFileInfo(drawing));
    const QString copy = dir.filePath(QStringLiteral("copy.tvg"));
    EXPECT_TRUE(QFileInfo(copy).isFile());
    EXPECT_EQ(QFileInfo(activeDoc()->GetPathName()), QFileInfo(copy));

    // A cancelled chooser changes nothing.
    fileAnswer.reset();
    clicker.start();
    ASSERT_TRUE(clickMenu(ID_FILE_SAVE_AS));
    tvtest::spinUntil([&] { return fileRequests.size() >= 3; }, 10000);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(fileRequests.size(), 3u);
    EXPECT_EQ(QFileInfo(activeDoc()->GetPathName()), QFileInfo(copy));
}
#endif

} // namespace
