// Recent files, close all, shell commands and help topics of the application.

#include "cmd/app/cmd_ids.h"
#include "cmd/app/menu_keys_res.h"
#include "cmd/pages/open_doc_dialog.h"
#include "tests/cmd/appopen_support.h"
#include "ui/kit/ctrl_id.h"
#include "ui/settings/app_profile.h"

#include <QAction>
#include <QMenu>

namespace {

using appopen::AppOpenTest;
using appopen::OpenApp;
using appopen::ModalAnswer;
using appopen::writeDrawing;

int answerOk(const plat::ModalDialogRequest& r) { return dynamic_cast<CDlgOpenDoc*>(r.dialog) ? IDOK : IDCANCEL; }

// The list keeps the newest first, moves an entry opened again to the front, holds at most 8
// and is kept in the profile for the next start.
TEST_F(AppOpenTest, RecentListOrderCapAndProfile) {
    for (int i = 0; i < 10; ++i) m_app->AddToRecentFileList(file(QStringLiteral("f%1.tvg").arg(i)));
    m_app->AddToRecentFileList(file(QStringLiteral("f5.tvg")));
    QStringList expected;
    expected << file(QStringLiteral("f5.tvg"));
    for (int i : {9, 8, 7, 6, 4, 3, 2}) expected << file(QStringLiteral("f%1.tvg").arg(i));
    EXPECT_EQ(m_app->ckGetRecentFiles(), expected);
    // Removal compares exactly and takes the first equal entry.
    EXPECT_EQ(m_app->ckRemoveRecentFile(file(QStringLiteral("F5.tvg"))), 0);
    EXPECT_EQ(m_app->ckRemoveRecentFile(file(QStringLiteral("f5.tvg"))), 1);
    EXPECT_EQ(m_app->ckRemoveRecentFile(file(QStringLiteral("f5.tvg"))), 0);
    expected.removeFirst();
    QStringList stored;
    for (int i = 1; i <= 9; ++i) {
        const QString entry = QStringLiteral("File%1").arg(i);
        const QString path = CkAppProfile::current()->GetProfileString(u"Recent File List", entry);
        if (!path.isEmpty()) stored << path;
    }
    EXPECT_EQ(stored, expected);
}

// A recent file that was deleted shows 3034 and leaves the list; one that exists opens and
// stays; an index past the list does nothing.
TEST_F(AppOpenTest, RecentFileDeletedIsRemoved) {
    const QString kept = file(QStringLiteral("kept.tvg")), gone = file(QStringLiteral("gone.tvg"));
    ASSERT_TRUE(writeDrawing(kept, 2));
    ASSERT_TRUE(writeDrawing(gone, 2));
    m_app->AddToRecentFileList(kept);
    m_app->AddToRecentFileList(gone);
    ASSERT_TRUE(QFile::remove(gone));
    ModalAnswer answer(answerOk);
    EXPECT_TRUE(m_app->OnCmdMsg(ID_FILE_MRU_FILE1, CN_COMMAND, nullptr));
    EXPECT_EQ(boxCount(3034), 1);
    ASSERT_FALSE(m_boxes.requests().empty());
    EXPECT_TRUE(m_boxes.requests().back().text.contains(gone));
    EXPECT_EQ(m_app->ckGetRecentFiles(), QStringList{kept});
    EXPECT_EQ(docCount(), 0);
    EXPECT_TRUE(m_app->OnOpenRecentFile(ID_FILE_MRU_FILE1));
    EXPECT_EQ(docCount(), 1);
    EXPECT_EQ(m_app->ckGetRecentFiles(), QStringList{kept});
    EXPECT_TRUE(m_app->OnOpenRecentFile(ID_FILE_MRU_FILE1 + 5));
    EXPECT_EQ(boxCount(3034), 1);
}

// A recent file that exists but cannot be read stays listed.
TEST_F(AppOpenTest, RecentFileUnreadableStays) {
    const QString bad = file(QStringLiteral("bad.tvg"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a drawing");
    f.close();
    m_app->AddToRecentFileList(bad);
    ModalAnswer answer(answerOk);
    EXPECT_TRUE(m_app->OnOpenRecentFile(ID_FILE_MRU_FILE1));
    EXPECT_EQ(docCount(), 0);
    EXPECT_EQ(m_app->ckGetRecentFiles(), QStringList{bad});
    EXPECT_EQ(boxCount(3034), 0);
}

// The first item fills the list into its menu; every item is greyed while a command is locked.
TEST_F(AppOpenTest, RecentMenuFillsAndGreys) {
    QMenu menu;
    QAction* first = menu.addAction(QStringLiteral("-"));
    tvui::SetCmdAction(first, int(ID_FILE_MRU_FILE1));
    QAction* exit = menu.addAction(QStringLiteral("exit"));
    for (int round = 0; round < 2; ++round) {
        const int n = round == 0 ? 3 : 1;
        while (!m_app->ckGetRecentFiles().isEmpty()) m_app->ckRemoveRecentFile(m_app->ckGetRecentFiles().first());
        for (int i = n - 1; i >= 0; --i) m_app->AddToRecentFileList(file(QStringLiteral("r%1.tvg").arg(i)));
        CCmdUI ui(first, ID_FILE_MRU_FILE1);
        ASSERT_TRUE(m_app->OnCmdMsg(ID_FILE_MRU_FILE1, CN_UPDATE_COMMAND_UI, &ui));
        EXPECT_TRUE(ui.m_bEnabled);
        QStringList shown;
        for (QAction* a : menu.actions())
            if (a->isVisible() && a != exit) shown << a->text();
        ASSERT_EQ(shown.size(), n);
        for (int i = 0; i < n; ++i) EXPECT_TRUE(shown[i].startsWith(QStringLiteral("&%1 ").arg(i + 1))) << i;
        EXPECT_EQ(menu.actions().last(), exit);
        EXPECT_EQ(tvui::GetDlgCtrlID(menu.actions().value(1)), int(ID_FILE_MRU_FILE1) + 1);
    }
    m_app->OnFileNew();
    m_frame->ckGetActiveDocument()->m_bCmdLock = 1;
    for (UINT id : {ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE1 + 15}) {
        CCmdUI ui(nullptr, id);
        ASSERT_TRUE(m_app->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui));
        EXPECT_FALSE(ui.m_bEnabled) << id;
    }
    m_frame->ckGetActiveDocument()->m_bCmdLock = 0;
}

// 2006 closes every drawing when nothing is modified; a modified one whose question is
// cancelled keeps them all.
TEST_F(AppOpenTest, CloseAllAsksBeforeClosing) {
    for (int i = 0; i < 3; ++i) m_app->OnFileNew();
    m_app->ckGetDocument(1)->SetModifiedFlag(TRUE);
    m_boxes.setAnswer(IDCANCEL);
    m_app->OnCmdMsg(ID_FILE_CLOSEALL, CN_COMMAND, nullptr);
    EXPECT_EQ(docCount(), 3);
    m_app->ckGetDocument(1)->SetModifiedFlag(FALSE);
    m_app->OnCmdMsg(ID_FILE_CLOSEALL, CN_COMMAND, nullptr);
    appopen::spin();
    EXPECT_EQ(docCount(), 0);
}

// An application that records the interactive flag each open ran with.
class FlagApp : public OpenApp {
public:
    CZilDoc* OpenDocumentFile(const QString& path) override {
        flags.push_back(ckIsInteractive());
        return OpenApp::OpenDocumentFile(path);
    }
    std::vector<int> flags;
};

// "open" keeps the interactive flag; "print" runs with it 0 and gets it back; other forms fail.
TEST(AppOpenShell, DdeInteractiveFlag) {
    tvtest::ScopedTempHome home;
    FlagApp app;
    EXPECT_EQ(app.ckIsInteractive(), 1);
    app.OnDDECommand(QStringLiteral("[open(\"/nowhere/a.tvg\")]"));
    app.OnDDECommand(QStringLiteral("[ print (\"/nowhere/a.tvg\")]"));
    app.OnDDECommand(QStringLiteral("[printto(\"/nowhere/a.tvg\",\"p\")]"));
    EXPECT_EQ(app.flags, (std::vector<int>{1, 0, 0}));
    EXPECT_EQ(app.ckIsInteractive(), 1);
    EXPECT_FALSE(app.OnDDECommand(QStringLiteral("open(\"a\")")));
    EXPECT_FALSE(app.OnDDECommand(QStringLiteral("[Open(\"a\")]")));
    EXPECT_EQ(app.flags.size(), 3u);
    EXPECT_EQ(app.ckIsInteractive(), 1);
}

TEST(AppOpenShell, HelpTopicMapping) {
    struct Case {
        DWORD data;
        int attr;
        UINT cmd;
        int mode;
        DWORD topic;
    };
    const Case cases[] = {
        {0x12345, 1, 0, 0, 0x107D1},   {0x26591, 1, 0, 0, 0x26591},   {0x26592, 1, 0, 0, 0x26592},
        {0x10B54, 0, 0, 0, 0x2660F},   {0x10BB7, 0, 0, 0, 0x2660F},   {0x10B53, 0, 0, 0, 0x10B53},
        {0x10BB8, 0, 0, 0, 0x10BB8},   {0x21A0C, 0, 1011, 0, 0x10000 + 1011}, {0x2012D, 0, 1335, 0, 0x10000 + 1335},
        {0x2012D, 0, 1335, 2, 0x10000 + 1337}, {0x21A0C, 0, 1335, 1, 0x10000 + 1336}, {0x21A0C, 0, 1336, 2, 0x10000 + 1336},
        {0x21A0C, 0, 0, 0, 0x21A0C},   {0x104A0, 0, 0, 0, 0x1049E},   {0x21770, 0, 0, 0, 0x1E140},
        {0x10B54, 1, 0, 0, 0x107D1},   {0, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CZilApp::ckMapHelpTopic(c.data, c.attr, c.cmd, c.mode), c.topic) << std::hex << c.data << " " << c.cmd;
}

} // namespace
