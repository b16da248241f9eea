// The toolbar manager: ids of user bars, look-ups, removal of unused popup bars, outside
// commands' pictures and names, group faces and the change message.

#include "tests/ui/frame_toolbar_support.h"

#include "platform/dialogs.h"
#include "ui/frame/cmd_actions.h"
#include "ui/settings/profile_small.h"
#include "ui/settings/ui_paths.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QPainter>

using namespace tvtest;

namespace {

class ToolbarManagerTest : public ToolbarTest {
protected:
    // Writes outside command n of the profile.
    void setOutsideCommand(int n, const QString& name, const QString& line, int iconUse) {
        // The folder for the profile has to exist before WriteData is called, and a fresh
        // temporary home need not have it.
        ASSERT_TRUE(QDir().mkpath(Zilui_GetStylePath()));
        CkProfileOutsideCmd profile;
        // The stored profile is read first because WriteData writes the whole object. Without this
        // step a second call would lose the command set by the first.
        profile.ReadData();
        profile.SetCmdName(n, name);
        profile.SetCmdLine(n, line);
        profile.SetIconUse(n, iconUse);
        ASSERT_EQ(profile.WriteData(), 1);
    }
};

} // namespace

TEST_F(ToolbarManagerTest, UserBarIdsAndRanges) {
    // The argument picks the range: ordinary user bars start at 20 and user popup bars at 120.
    EXPECT_EQ(manager->GetNewToolbarID(FALSE), 20u);
    EXPECT_EQ(manager->GetNewToolbarID(TRUE), 120u);
    // A user bar the frame made without the manager does not take its id.
    CkExMFCToolBar stray;
    ASSERT_TRUE(stray.Create(frame.get(), 0, 20));
    manager->RemoveTBarFromArray(&stray);
    EXPECT_EQ(manager->GetNewToolbarID(FALSE), 20u);

    // Each new bar takes the lowest free id, so the name and the id agree: "u30" has id 30. The
    // look-ups further down rely on this.
    for (UINT id = 20; id <= 97; ++id) ASSERT_TRUE(manager->CreateNewToolBar(QStringLiteral("u%1").arg(id), FALSE));
    EXPECT_EQ(manager->GetNewToolbarID(FALSE), 98u);
    ASSERT_TRUE(manager->CreateNewToolBar(QStringLiteral("u98"), FALSE));
    EXPECT_EQ(manager->GetNewToolbarID(FALSE), 0u) << "99 is never handed out";
    EXPECT_FALSE(manager->CreateNewToolBar(QStringLiteral("more"), FALSE));
    {
        // No name: the name dialog asks; Cancel gives no bar.
        int asked = 0;
        // The dialog handler is global, so the previous one is put back right after the call.
        // Popup ids are still free at this point, so the refusal comes from the cancelled name and
        // not from a full range.
        const plat::ModalDialogHandler previous = plat::setModalDialogHandler([&](const plat::ModalDialogRequest&) {
            ++asked;
            return IDCANCEL;
        });
        EXPECT_FALSE(manager->CreateNewToolBar(QString(), TRUE)) << "no name, no bar";
        plat::setModalDialogHandler(previous);
        EXPECT_EQ(asked, 1);
    }

    // IsUserToolBar by id.
    struct Case {
        UINT id;
        BOOL user;
    };
    // The cases sit on both sides of each border: 20 to 99 and 120 to 199 count as user bars. 99
    // belongs to the range although no new bar receives it.
    for (const Case c : {Case{19, FALSE}, Case{20, TRUE}, Case{99, TRUE}, Case{100, FALSE}, Case{119, FALSE}, Case{120, TRUE},
                         Case{199, TRUE}, Case{200, FALSE}}) {
        CkExMFCToolBar bar;
        bar.Create(frame.get(), 0, c.id);
        EXPECT_EQ(CkExToolBarManager::IsUserToolBar(&bar), c.user) << c.id;
    }
    EXPECT_FALSE(CkExToolBarManager::IsUserToolBar(nullptr));

    // Look-ups and removal.
    CkExMFCToolBar* u30 = manager->GetToolBar_Id(30);
    ASSERT_TRUE(u30);
    EXPECT_EQ(manager->GetToolBar_name(QStringLiteral("u30")), u30);
    EXPECT_EQ(manager->GetToolBar_idx(manager->GetToolbarIndex(u30)), u30);
    // The count is one past the last index and gives null, not the last bar.
    EXPECT_EQ(manager->GetToolBar_idx(manager->GetToolbarCount()), nullptr);
    EXPECT_EQ(CkExToolBarManager::GetToolbarManager(u30), manager.get());
    // The stray bar was taken out of the manager's array above, so no manager is found for it,
    // although it has a valid id and the same frame.
    EXPECT_EQ(CkExToolBarManager::GetToolbarManager(&stray), nullptr);
    EXPECT_EQ(CkExToolBarManager::GetToolbarManager(), manager.get());
    EXPECT_TRUE(manager->RemoveBar(30u, TRUE));
    EXPECT_EQ(manager->GetToolBar_Id(30), nullptr);
    // Removing a bar frees its id. With 20 to 98 otherwise taken, 30 is the lowest free one and is
    // handed out again.
    EXPECT_EQ(manager->GetNewToolbarID(FALSE), 30u);
    EXPECT_FALSE(manager->RemoveBar(30u, TRUE));
}

TEST_F(ToolbarManagerTest, UnusedAndDuplicatePopupBarsAreRemoved) {
    std::vector<CqnToolbarBtnInfo> lines = {{1091, 0}, {1092, 0}};
    manager->AddToolBarP(120, QStringLiteral("user lines"), 2, lines.data());
    manager->AddToolBarP(121, QStringLiteral("unused"), 2, lines.data());
    auto* first = manager->GetToolBar_Id(120);
    // The same id again, as a workspace load can leave it.
    manager->AddToolBarP(120, QStringLiteral("user lines again"), 2, lines.data());
    // The top byte of the attributes names the popup bar that the group button opens: 120 << 24 is
    // 0x78000000, joined with the group bit. This button is the only thing that keeps bar 120 in
    // use.
    std::vector<CqnToolbarBtnInfo> table = {{1091, tbattr::kGroup | (120u << 24)}};
    CkExMFCToolBar* bar = addBar(20, table);
    ASSERT_TRUE(bar);
    ASSERT_NE(manager->GetToolBar_Id(120), nullptr);
    // Two bars must go: 121, which no button opens, and the earlier of the two with id 120.
    const int before = manager->GetToolbarCount();
    manager->RemoveAllNotUsedPopupBar();
    EXPECT_EQ(manager->GetToolbarCount(), before - 2);
    EXPECT_EQ(manager->GetToolBar_Id(121), nullptr) << "no group button opens it";
    CkExMFCToolBar* kept = manager->GetToolBar_Id(120);
    ASSERT_TRUE(kept);
    // The old pointer is only compared, never followed, since its bar has been removed. Both bars
    // existed at the same time, so their addresses differ.
    EXPECT_NE(kept, first) << "of two with one id the earlier goes";
    EXPECT_EQ(kept->windowTitle(), QStringLiteral("user lines again"));
}

TEST_F(ToolbarManagerTest, OutsideCommandsGetTheirProgramsIconAndName) {
    // A desktop icon theme with one program's icon.
    const QString themes = m_home.path() + QStringLiteral("/icons");
    ASSERT_TRUE(QDir().mkpath(themes + QStringLiteral("/tvtest/16x16/apps")));
    QFile index(themes + QStringLiteral("/tvtest/index.theme"));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    // The index must list the directory 16x16/apps, or the icon theme look-up will not search it
    // for prog.png.
    index.write("[Icon Theme]\nName=tvtest\nDirectories=16x16/apps\n\n[16x16/apps]\nSize=16\nType=Fixed\n");
    // Closing flushes the index to disk before the theme is selected and read.
    index.close();
    QImage green(16, 16, QImage::Format_ARGB32);
    green.fill(Qt::green);
    ASSERT_TRUE(green.save(themes + QStringLiteral("/tvtest/16x16/apps/prog.png")));
    // The search paths and the theme name belong to the whole application. They are saved here and
    // put back after the image checks, so later tests see the desktop's own theme.
    const QStringList oldPaths = QIcon::themeSearchPaths();
    const QString oldTheme = QIcon::themeName();
    QIcon::setThemeSearchPaths({themes});
    QIcon::setThemeName(QStringLiteral("tvtest"));

    struct Case {
        int n;
        QString line;
        int iconUse;
        bool icon;
    };
    // The program name is taken from the command line. The first row has quotes, a blank inside
    // the path and an argument, and must still lead to "prog". The last row has icon use on, but
    // the theme has no icon of that name.
    const Case cases[] = {
        {1, QStringLiteral("\"/opt/x y/prog\" -a"), 1, true},
        {2, QStringLiteral("/usr/bin/prog"), 1, true},
        {3, QStringLiteral("\"/usr/bin/prog\""), 0, false}, // icon use off
        {4, QStringLiteral("/usr/bin/unknown-program"), 1, false},
    };
    for (const Case& c : cases) setOutsideCommand(c.n, QStringLiteral("tool%1").arg(c.n), c.line, c.iconUse);
    setOutsideCommand(5, QStringLiteral("five"), QStringLiteral("/bin/true"), 0);
    std::vector<int> own;
    // Outside command n has the command id 2900 + n, so row 1 is 2901. The picture indexes are
    // noted before the manager prepares the images, to tell a replaced picture from an untouched
    // one.
    for (const Case& c : cases) own.push_back(CkExMFCToolBar::CommandImage(int(2900 + c.n)));
    manager->PrepareOutCmdImages();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.n);
        const int now = CkExMFCToolBar::CommandImage(int(2900 + c.n));
        // A negative index means the command had no picture to begin with. Preparing the images
        // must not give it one, so the remaining checks do not apply.
        if (own[i] < 0) {
            EXPECT_EQ(now, -1) << "no picture, nothing to replace";
            continue;
        }
        // The theme icon is plain green, so one pixel from the middle is enough to recognise it.
        if (c.icon) EXPECT_EQ(CkExMFCToolBar::GetCmdIcon(2900 + c.n, FALSE).pixel(8, 8), QColor(Qt::green).rgba());
        else EXPECT_EQ(now, own[i]);
    }
    QIcon::setThemeSearchPaths(oldPaths);
    QIcon::setThemeName(oldTheme);

    // Names: 2905 from the profile, 2915 none.
    CMFCToolBarButton b2905(2905, 0), b2915(2915, 0), b1011(1011, 0);
    QString text;
    EXPECT_TRUE(manager->PrepareOutCmdMessage(&b2905, text));
    EXPECT_EQ(text, QStringLiteral("five"));
    EXPECT_FALSE(manager->PrepareOutCmdMessage(&b2915, text));
    EXPECT_FALSE(manager->PrepareOutCmdMessage(&b1011, text));
}

TEST_F(ToolbarManagerTest, GroupFacesFollowTheLastCommandAndChangesAreReported) {
    std::vector<CqnToolbarBtnInfo> lines = {{1091, 0}, {1092, 0}, {1096, 0}};
    manager->AddToolBarP(101, QStringLiteral(u"直線"), 3, lines.data());
    std::vector<CqnToolbarBtnInfo> table = {{1011, 0}, {1091, tbattr::kGroup | (101u << 24)}};
    CkExMFCToolBar* bar = addBar(2, table);
    ASSERT_TRUE(bar);
    auto* g = dynamic_cast<CToolBarPopupGroupButton*>(bar->GetButton(1));
    ASSERT_TRUE(g);
    // The call looks for a group button whose popup bar holds the command and puts that command on
    // its face. It returns TRUE only when a face changes.
    EXPECT_TRUE(manager->SetDefaultCommandOfGroupButton(1096));
    EXPECT_EQ(g->m_nID, 1096u);
    EXPECT_FALSE(manager->SetDefaultCommandOfGroupButton(1096)) << "nothing changed";
    EXPECT_FALSE(manager->SetDefaultCommandOfGroupButton(1102)) << "in no group";
    EXPECT_FALSE(manager->SetDefaultCommandOfGroupButton(4999)) << "no picture";
    // A reset keeps the chosen face.
    bar->RestoreOriginalstate();
    // The button is fetched again after the reset. The expected face is 1091, the command from the
    // bar's table, not the 1096 chosen above.
    EXPECT_EQ(dynamic_cast<CToolBarPopupGroupButton*>(bar->GetButton(1))->m_nID, 1091u);

    // The change message: sent for each control button, posted for the bar.
    struct Owner : FakeFrame {
        // wParam carries the bar's id and lParam the command of the control, or 0 when the message
        // is about the bar as a whole. The message is recorded and still passed on to the base.
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
            if (message == zilmsg::TbarChg::kMessage) got.push_back({UINT(wParam), UINT(lParam)});
            return FakeFrame::WindowProc(message, wParam, lParam);
        }
        std::vector<std::pair<UINT, UINT>> got;
    } owner;
    // The manager is set up again with owner as the receiver and TbarChg as the change message, so
    // that the messages of the next SetButtons reach the recorder.
    manager->InitToolBarMgr(frame.get(), &owner, int(testImages().size()), testImages().data(), nullptr, combos,
                            zilmsg::TbarChg::kMessage, 0xC0C0C0, kNormalStrips, QSize(23, 22), QSize(16, 16),
                            kLargeStrips, QSize(34, 34), QSize(24, 24));
    std::vector<CqnToolbarBtnInfo> controls = {{4001, tbattr::kCombo}, {1011, 0}, {4003, tbattr::kEdit}};
    bar->SetButtons(3, controls.data());
    using Got = std::vector<std::pair<UINT, UINT>>;
    // The two control messages are already here when SetButtons returns, and the plain button 1011
    // has none. The one for the bar, {2, 0}, comes only after the events are processed.
    EXPECT_EQ(owner.got, (Got{{2, 4001}, {2, 4003}}));
    QApplication::processEvents();
    EXPECT_EQ(owner.got, (Got{{2, 4001}, {2, 4003}, {2, 0}}));
    // Without a bar there is nothing to report, and the call returns 0.
    EXPECT_EQ(manager->NotifyToolbarChange(nullptr, 0, FALSE), 0);
}

namespace {

// A frame that has the test's manager.
class ManagedFrame : public FakeFrame {
public:
    // Through this override code that holds only the frame reaches the test's manager. The pointer
    // does not own it.
    CkExToolBarManager* GetToolbarManager() override { return manager; }
    CkExToolBarManager* manager = nullptr;
};

} // namespace

TEST_F(ToolbarManagerTest, WorkspaceKeepsBarsAndUserPopupBars) {
    FakeApp app;
    std::vector<CqnToolbarBtnInfo> lines = {{1091, 0}, {1092, 0}};
    std::vector<CqnToolbarBtnInfo> table = {{1011, 0}, {1014, 0}, {1015, 0}};
    // Both runs start from this same set-up, so whatever differs after LoadState must have come
    // from the stored state. The user popup bar is left out of it on purpose.
    auto build = [&](ManagedFrame& f, CkExToolBarManager& m) {
        f.LoadFrame();
        f.manager = &m;
        tvui::setMainWindow(&f);
        m.m_uiDefGroupCmd = 3000;
        m.InitToolBarMgr(&f, &f, int(testImages().size()), testImages().data(), nullptr, combos, 0, 0xC0C0C0,
                         kNormalStrips, QSize(23, 22), QSize(16, 16), kLargeStrips, QSize(34, 34), QSize(24, 24));
        m.AddToolBarP(101, QStringLiteral(u"直線"), 2, lines.data());
        m.AddToolBar(1, QStringLiteral("std"), 3, table.data(), 0x10402834, CBRS_ALIGN_ANY, 0);
        m.RealizeToolbars();
    };
    {
        // The fixture's manager and then its frame are released first, so that the test works only
        // with the pairs it builds itself.
        manager.reset();
        frame.reset();
        ManagedFrame f;
        CkExToolBarManager m;
        build(f, m);
        // No user popup bar exists yet, so this one gets id 120, the number the second run looks
        // for.
        CkExMFCToolBar* user = m.CreateNewToolBar(QStringLiteral("my group"), TRUE);
        ASSERT_TRUE(user);
        user->InsertButton(std::make_unique<CMFCToolBarButton>(1096, CkExMFCToolBar::CommandImage(1096)));
        CkExMFCToolBar* bar = m.GetToolBar_Id(1);
        // This drops 1014, leaving 1011 and 1015. The group button is then added at the end, which
        // gives the order 1011, 1015, group that is checked after loading.
        bar->RemoveButton(1);
        auto group = std::make_unique<CToolBarPopupGroupButton>(1096, QString(), dynamic_cast<CkExMFCGroupToolBar*>(user), &m);
        // The item data has the same layout as the table attributes: the group bit, and the popup
        // bar's id in the top byte.
        group->m_dwdItemData = tbattr::kGroup | (user->GetBarID() << 24);
        bar->InsertButton(std::move(group));
        EXPECT_TRUE(app.SaveState(QString(), &f));
        // The frame dies at the end of this block, so the global main window must not go on
        // pointing to it.
        tvui::setMainWindow(nullptr);
    }
    ManagedFrame f;
    CkExToolBarManager m;
    build(f, m);
    // The set-up alone does not make bar 120. This proves that the one found after LoadState was
    // created from the stored state.
    ASSERT_EQ(m.GetToolBar_Id(120), nullptr);
    EXPECT_TRUE(app.LoadState(QString(), &f));
    CkExMFCToolBar* user = m.GetToolBar_Id(120);
    ASSERT_TRUE(user) << "the user popup bar came back";
    ASSERT_EQ(user->GetCount(), 1);
    EXPECT_EQ(user->GetButton(0)->m_nID, 1096u);
    CkExMFCToolBar* bar = m.GetToolBar_Id(1);
    ASSERT_EQ(bar->GetCount(), 3);
    // Position 1 holds 1015, not the 1014 of the built-in table, so the user's removal was stored
    // too.
    EXPECT_EQ(bar->GetButton(1)->m_nID, 1015u);
    // The cast checks that the stored button returns as its own class and not as a plain button
    // with the same command.
    auto* g = dynamic_cast<CToolBarPopupGroupButton*>(bar->GetButton(2));
    ASSERT_TRUE(g) << "the group button came back";
    EXPECT_EQ(g->GetGroupId(), 120u);
    EXPECT_EQ(g->m_nID, 1096u);
    // The outside command's name is the tip of its button.
    setOutsideCommand(3, QStringLiteral("third"), QStringLiteral("/bin/true"), 0);
    QString tip;
    // 2903 is outside command 3, so the tip is the name just written to the profile. The ordinary
    // command 1011 gets no text from this call.
    EXPECT_TRUE(f.GetToolbarButtonToolTipText(tvui::CmdAction(2903), tip));
    EXPECT_EQ(tip, QStringLiteral("third"));
    EXPECT_FALSE(f.GetToolbarButtonToolTipText(tvui::CmdAction(1011), tip));
    tvui::setMainWindow(nullptr);
}
