// The own-toolbar page on a test host sheet beside a frame with classic bars, driven by the
// mouse: the tree and its sample bar, dragging from the sample onto a real bar, the button
// size, reset to the default buttons, apply, cancel back to the backup, and the backup file.

#include "db/geom/mvar.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "tests/ui/frame_classic_support.h"
#include "tests/ui/setsheet_support.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/prop_sheet.h"
#include "ui/settings/profile_id_info.h"
#include "ui/sheets/dlg_customize.h"
#include "ui/sheets/pag_tbar_customize.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QTreeWidget>

namespace tbarpage {

using namespace tvtest;
using P = CPagTbarCustmize;

class TbarPage : public ClassicTest {
protected:
    void SetUp() override {
        ClassicTest::SetUp();
        idTable.Initial();
        profile.SetIdInfo(&idTable);
        _CKMVar::sm_nTBarBtnSize = 0;
        ASSERT_NE(manager->AddToolBarP(101, QStringLiteral("Lines"), UINT(lines.size()), lines.data()), nullptr);
        draw = addBar(1, drawTable);
        edit = addBar(2, editTable);
        ASSERT_TRUE(draw && edit);
        manager->SaveState(); // the bars as the program keeps them
        // The descriptions: two top-level bars, the group of popup 101, and last the user groups.
        stdInfo.push_back(std::make_unique<CqnToolbarInfo>(0, QStringLiteral(u"作図"), drawTable.data(), int(drawTable.size())));
        stdInfo.push_back(std::make_unique<CqnToolbarInfo>(0, QStringLiteral(u"編集"), editTable.data(), int(editTable.size())));
        stdInfo.push_back(std::make_unique<CqnToolbarInfo>(101, QStringLiteral(u"線"), lines.data(), int(lines.size())));
        stdInfo.push_back(std::make_unique<CqnToolbarInfo>(0, QStringLiteral(u"ユーザー"), nullptr, 0));
        defs.push_back(std::make_unique<CqnToolbarInfo>(1, QString(), drawTable.data(), int(drawTable.size())));
        defs.push_back(std::make_unique<CqnToolbarInfo>(2, QString(), editTable.data(), int(editTable.size())));
        page = std::make_unique<P>();
        page->m_pManager = manager.get();
        for (auto& d : stdInfo) page->m_arrStdInfo.push_back(d.get());
        for (auto& d : defs) page->m_arrDefInfo.push_back(d.get());
    }
    void TearDown() override {
        sheet.reset();
        page.reset();
        _CKMVar::sm_nTBarBtnSize = 0;
        ClassicTest::TearDown();
    }
    void open() {
        sheet = std::make_unique<CkPropertySheetVarFont>(QStringLiteral("host"));
        sheet->AddPage(page.get());
        ASSERT_TRUE(sheet->Create(nullptr));
        sheet->move(800, 50); // beside the frame, so drops find the frame's bars
        sheet->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
        settle();
    }
    QTreeWidget* tree() { return qobject_cast<QTreeWidget*>(tvui::GetDlgItem(page.get(), P::IDC_TREE)); }
    void pick(const QString& text) {
        QTreeWidget* t = tree();
        const auto found = t->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualItemRect(found[0]).center());
        settle();
    }
    // A drag from a button of the sample to a button of a real bar, Ctrl held when copying.
    void dragFromSample(int index, CqnToolBar* target, int at) {
        CqnToolBar* sample = page->GetSampleTbar();
        ASSERT_NE(sample, nullptr);
        drag(sample, index, sample->mapFromGlobal(target->mapToGlobal(centre(target, at))));
    }

    CkProfileIdInfo idTable;
    std::vector<CqnToolbarBtnInfo> lines = {{1092, 0}, {1096, 0}};
    std::vector<CqnToolbarBtnInfo> drawTable = {{1091, 0}, {1092, classicGroup(101)}, {0, 0}, {1097, 0}};
    std::vector<CqnToolbarBtnInfo> editTable = {{1011, 0}, {1014, 0}};
    std::vector<std::unique_ptr<CqnToolbarInfo>> stdInfo, defs;
    CqnToolBar* draw = nullptr;
    CqnToolBar* edit = nullptr;
    std::unique_ptr<P> page;
    std::unique_ptr<CkPropertySheetVarFont> sheet;
};

// The tree lists the bars with their group; the sample follows the tree; a button dragged from
// the sample onto a real bar is copied there (the sample keeps it); Escape cancels back to the
// backup, which was made in the private temporary folder and goes with the page; customise mode
// is on only while the page is shown.
TEST_F(TbarPage, SampleDragThenCancelPutsTheBackupBack) {
    open();
    QTreeWidget* t = tree();
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->topLevelItemCount(), 2);
    EXPECT_EQ(t->topLevelItem(0)->text(0), QStringLiteral(u"作図"));
    ASSERT_EQ(t->topLevelItem(0)->childCount(), 1);
    EXPECT_EQ(t->topLevelItem(0)->child(0)->text(0), QStringLiteral(u"線 ｸﾞﾙｰﾌﾟ"));
    EXPECT_EQ(t->topLevelItem(1)->text(0), QStringLiteral(u"編集"));
    EXPECT_TRUE(manager->IsCustomizing());

    const QString backup = page->GetBackupFile();
    ASSERT_FALSE(backup.isEmpty());
    EXPECT_EQ(QFileInfo(backup).absolutePath(), QFileInfo(plat::privateTempDir()).absoluteFilePath());
    EXPECT_TRUE(QFileInfo(backup).fileName().startsWith(QStringLiteral("Zil")));
    EXPECT_GT(QFileInfo(backup).size(), 0);

    ASSERT_NE(page->GetSampleTbar(), nullptr);
    EXPECT_EQ(ids(page->GetSampleTbar()), (std::vector<int>{1091, 1092, 0, 1097}));
    pick(QStringLiteral(u"線 ｸﾞﾙｰﾌﾟ"));
    EXPECT_EQ(ids(page->GetSampleTbar()), (std::vector<int>{1092, 1096}));
    EXPECT_EQ(page->GetSampleTbar()->GetBarID(), 101u);

    dragFromSample(1, edit, 1);
    EXPECT_EQ(ids(edit), (std::vector<int>{1011, 1096, 1014}));
    EXPECT_EQ(ids(page->GetSampleTbar()), (std::vector<int>{1092, 1096}));
    auto* guide = qobject_cast<QLabel*>(tvui::GetDlgItem(page.get(), P::IDC_GUIDE));
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ(manager->GetCurrentTbar(), edit);
    keepPicture(sheet.get(), QStringLiteral("tbar_page.png"));
    keepPicture(frame.get(), QStringLiteral("tbar_page_frame.png"));

    QTest::keyClick(sheet.get(), Qt::Key_Escape);
    settle();
    EXPECT_EQ(ids(edit), (std::vector<int>{1011, 1014}));
    EXPECT_FALSE(manager->IsCustomizing());
    EXPECT_EQ(manager->GetCurrentTbar(), nullptr);
    sheet.reset();
    page.reset();
    EXPECT_FALSE(QFileInfo::exists(backup));
}

// Reset gives the standard bars their default buttons and deletes user bars (not popups); the
// size list switches every bar; apply saves the state and sets the process-wide size; cancel
// takes the process-wide size back.
TEST_F(TbarPage, ResetSizeAndApply) {
    std::vector<CqnToolbarBtnInfo> userTable = {{1011, 0}};
    ASSERT_NE(manager->AddToolBar(20, QStringLiteral("Mine"), 1, userTable.data(), qnstyle::kUserBarStyle,
                                  qntb::kExDockMask, 0),
              nullptr);
    draw->DeleteButton(0, FALSE, TRUE, TRUE);
    ASSERT_EQ(ids(draw), (std::vector<int>{1092, 0, 1097}));
    manager->SaveState();
    open();
    setsheettest::click(page.get(), P::IDC_RESET);
    EXPECT_EQ(ids(draw), (std::vector<int>{1091, 1092, 0, 1097}));
    EXPECT_EQ(manager->GetToolBar_Id(20), nullptr);
    EXPECT_NE(manager->GetToolBar_Id(101), nullptr);
    EXPECT_TRUE(manager->IsCustomizing());

    auto* size = qobject_cast<QComboBox*>(tvui::GetDlgItem(page.get(), P::IDC_SIZE));
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->itemText(1), QStringLiteral(u"大"));
    size->setFocus();
    QTest::keyClick(size, Qt::Key_Down);
    settle();
    EXPECT_EQ(manager->GetCurrentSize(), 1);
    EXPECT_EQ(draw->ButtonSize(), QSize(32, 30));
    ASSERT_TRUE(page->OnApply());
    EXPECT_EQ(_CKMVar::sm_nTBarBtnSize, 1);
    EXPECT_EQ(profile.GetButtonSize(), 1);

    _CKMVar::sm_nTBarBtnSize = 0;
    QTest::keyClick(sheet.get(), Qt::Key_Escape);
    settle();
    EXPECT_EQ(manager->GetCurrentSize(), 0);
    EXPECT_EQ(draw->ButtonSize(), QSize(24, 22));
    EXPECT_EQ(ids(draw), (std::vector<int>{1092, 0, 1097})); // the backup's buttons
    EXPECT_FALSE(manager->IsCustomizing());
}

// A user popup bar with buttons becomes a user description with a group button in the last
// standard description; added again, it is replaced, not doubled.
TEST_F(TbarPage, UserPopupBarsBecomeGroupButtons) {
    std::vector<CqnToolbarBtnInfo> mine = {{1014, 0}, {1011, 0}};
    ASSERT_NE(manager->AddToolBarP(121, QStringLiteral("Mine"), UINT(mine.size()), mine.data()), nullptr);
    open();
    ASSERT_EQ(page->GetUserCount(), 1);
    const CqnToolbarInfo* user = page->GetTbarInf(0, 1);
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->m_nID, 121u);
    EXPECT_EQ(user->m_strName, QStringLiteral("Mine"));
    ASSERT_EQ(user->m_nCount, 2);
    EXPECT_EQ(user->m_pTable[0].nID, 1014u);
    const CqnToolbarInfo* groups = page->GetTbarInf(3, 0);
    ASSERT_EQ(groups->m_nCount, 1);
    EXPECT_EQ(groups->m_pTable[0].nID, 1014u);
    EXPECT_EQ(groups->m_pTable[0].dwAttr, (121u << 24) | 0x40u);
    page->AddUserTbarInf(121, QStringLiteral("Mine"), mine.data() + 1, 1);
    EXPECT_EQ(page->GetUserCount(), 1);
    EXPECT_EQ(groups->m_nCount, 1);
    EXPECT_EQ(groups->m_pTable[0].nID, 1011u);
    EXPECT_EQ(page->GetTbarInf(1, 1), nullptr);
    page.reset();
    sheet.reset();
    EXPECT_EQ(stdInfo.back()->m_nCount, 0);
}

// In the menu settings sheet the page takes part in "全保存..." and "全読込...": the saved file
// holds the bar settings with the bars' places, and loading it puts the buttons and the button
// size back; a loaded file without bar settings leaves the bars as the backup has them.
TEST_F(TbarPage, SavedAndLoadedWithTheMenuSettingsFile) {
    auto custom = std::make_unique<CDlgCustomize>(FALSE, FALSE, QStringLiteral(u"メニュー設定"), nullptr);
    custom->AddPage(page.get());
    ASSERT_TRUE(custom->Create(nullptr));
    custom->move(800, 50);
    custom->show();
    settle();
    ASSERT_TRUE(page->HasWindow());
    const QString file = m_home.path() + QStringLiteral("/bars.Ms13");
    ASSERT_TRUE(custom->ckSaveFile(file));
    EXPECT_EQ(plat::iniReadInt(file, QStringLiteral("ToolBar-Summary"), QStringLiteral("Bars"), -1), 2u);
    EXPECT_EQ(plat::iniReadInt(file, QStringLiteral("ToolBar-Bar1"), QStringLiteral("BarID"), 0), 2u);

    manager->SwitchToolbarSize(1);
    edit->DeleteButton(0, FALSE, TRUE, TRUE);
    ASSERT_EQ(ids(edit), (std::vector<int>{1014}));
    custom->ckLoadFile(file);
    settle();
    EXPECT_EQ(ids(edit), (std::vector<int>{1011, 1014}));
    EXPECT_EQ(manager->GetCurrentSize(), 0);
    EXPECT_EQ(page->GetButtonSize(), 0);
    // A file without bar settings takes nothing away: the bars come back from the backup.
    const QString other = m_home.path() + QStringLiteral("/keys.Ms13");
    ASSERT_TRUE(plat::iniWriteString(other, QStringLiteral("ZilKey"), QStringLiteral("Count"), QStringLiteral("0")));
    edit->DeleteButton(1, FALSE, TRUE, TRUE);
    custom->ckLoadFile(other);
    settle();
    EXPECT_EQ(ids(edit), (std::vector<int>{1011, 1014}));
    custom.reset();
    EXPECT_FALSE(manager->IsCustomizing());
}

} // namespace tbarpage
