// The workspace under other section names and its ini form.

#include "tests/ui/frame_toolbar_support.h"

#include "platform/registry.h"
#include "ui/frame/app_look.h"
#include "ui/frame/ex_workspace.h"
#include "ui/settings/app_profile.h"
#include "ui/settings/profile.h"

#include <QFile>

using namespace tvtest;

namespace {

// Lets a test hand the frame its bar manager from outside. The pointer is borrowed: it stays null
// until build() sets it, and the manager itself is a local of the test body.
class WorkspaceFrame : public FakeFrame {
public:
    CkExToolBarManager* GetToolbarManager() override { return manager; }
    CkExToolBarManager* manager = nullptr;
};

class WorkspaceTest : public FrameTest {
protected:
    // build() registers a frame that is a local of the test body, so it is already gone here.
    // Clearing the main window first keeps the base TearDown from meeting a dangling pointer.
    void TearDown() override {
        tvui::setMainWindow(nullptr);
        FrameTest::TearDown();
    }
    // A frame with bars 1 and 5 and group bar 101, as the application makes them.
    void build(WorkspaceFrame& f, CkExToolBarManager& m) {
        f.LoadFrame();
        f.resize(900, 500);
        // The frame must know its manager before any bar is added, because GetToolbarManager()
        // returns null until then.
        f.manager = &m;
        tvui::setMainWindow(&f);
        m.m_uiDefGroupCmd = 3000;
        m.InitToolBarMgr(&f, &f, int(testImages().size()), testImages().data(), nullptr, nullptr, 0, 0xC0C0C0,
                         kNormalStrips, QSize(23, 22), QSize(16, 16), kLargeStrips, QSize(34, 34), QSize(24, 24));
        // Group bar 101 goes in through AddToolBarP, the ordinary bars through AddToolBar.
        // RealizeToolbars follows once all three are known.
        m.AddToolBarP(101, QStringLiteral(u"直線"), int(lines.size()), lines.data());
        m.AddToolBar(1, QStringLiteral("std"), int(table.size()), table.data(), 0x10402834, CBRS_ALIGN_ANY, 0);
        m.AddToolBar(5, QStringLiteral("view"), int(view.size()), view.data(), 0x10402834, CBRS_ALIGN_ANY, 1);
        m.RealizeToolbars();
        f.show();
        // Runs the pending show and layout events, so that a test starts from a settled window.
        QApplication::processEvents();
    }
    // Gives the same path at each call, so one step of a test can read back what an earlier step
    // wrote.
    QString iniPath() const { return m_home.path() + QStringLiteral("/menus.Ms13"); }

    std::vector<CqnToolbarBtnInfo> lines = {{1091, 0}, {1092, 0}};
    // Bar 1 starts with three buttons. The tests rely on that number to tell a changed bar from a
    // restored one.
    std::vector<CqnToolbarBtnInfo> table = {{1011, 0}, {1014, 0}, {1015, 0}};
    std::vector<CqnToolbarBtnInfo> view = {{1401, 0}, {1016, 0}};
};

// Key path of the tree that the ini test exports. It lies in a section of its own, apart from the
// bar state.
QString valuesPath() { return CkAppProfile::current()->sectionPath(u"TreeTest"); }

} // namespace

TEST_F(WorkspaceTest, CurrentSectionIsNeverOverwritten) {
    FakeApp app;
    WorkspaceFrame f;
    CkExToolBarManager m;
    build(f, m);
    // Saving under the name of the section in use is refused. The name is compared without regard
    // to case, and an empty name is refused as well.
    EXPECT_FALSE(app.SaveToolbarState(QStringLiteral("Workspace")));
    EXPECT_FALSE(app.SaveToolbarState(QStringLiteral("workspace")));
    EXPECT_FALSE(app.SaveToolbarState(QString()));
    EXPECT_FALSE(app.LoadToolbarState(QStringLiteral("Workspace")));
    plat::RegKey key;
    // The section key must not even exist, which shows that the refused calls stopped before
    // creating anything.
    EXPECT_FALSE(key.open(plat::RegRoot::CurrentUser, app.GetRegSectionPath())) << "nothing written";
    EXPECT_EQ(app.GetRegistryBase(), QStringLiteral("Workspace"));

    // Backup, change, put back.
    ASSERT_TRUE(app.SaveToolbarState(QStringLiteral("Workspace_Backup")));
    // Saving under another name must leave the current section name alone, otherwise later profile
    // access would land in the backup.
    EXPECT_EQ(app.GetRegistryBase(), QStringLiteral("Workspace"));
    // Takes bar 1 from three buttons to two, so the three found after loading can come from
    // nowhere but the backup.
    m.GetToolBar_Id(1)->RemoveButton(0);
    ASSERT_TRUE(app.LoadToolbarState(QStringLiteral("Workspace_Backup")));
    EXPECT_EQ(m.GetToolBar_Id(1)->GetCount(), 3);
    app.RemoveToolbarState(QStringLiteral("Workspace_Backup"));
    // Opening fails because removal deletes the whole section, not just the values in it.
    EXPECT_FALSE(key.open(plat::RegRoot::CurrentUser, app.GetToolbarStateSectionPath(QStringLiteral("Workspace_Backup"))));
}

TEST_F(WorkspaceTest, ExportThenImportReproducesTheWorkspace) {
    FakeApp app;
    {
        // The first frame and its manager live in this block alone. They are destroyed before the
        // import, so no live bar can carry the state over.
        WorkspaceFrame f;
        CkExToolBarManager m;
        build(f, m);
        // Bars, docking, a user bar, a user popup bar with its group button, and the look.
        m.GetToolBar_Id(1)->RemoveButton(1);
        // Bar 5 is already in the frame. Adding it again moves it to the bottom area, which the
        // import has to reproduce.
        f.addToolBar(Qt::BottomToolBarArea, m.GetToolBar_Id(5));
        CkExMFCToolBar* user = m.CreateNewToolBar(QStringLiteral("mine"), FALSE);
        ASSERT_TRUE(user);
        user->InsertButton(std::make_unique<CMFCToolBarButton>(1097, CkExMFCToolBar::CommandImage(1097)));
        // TRUE asks for a popup bar, FALSE above for an ordinary one. The checks after the import
        // find them under the numbers 120 and 20.
        CkExMFCToolBar* popup = m.CreateNewToolBar(QStringLiteral("my group"), TRUE);
        ASSERT_TRUE(popup);
        popup->InsertButton(std::make_unique<CMFCToolBarButton>(1098, CkExMFCToolBar::CommandImage(1098)));
        auto g = std::make_unique<CToolBarPopupGroupButton>(1098, QString(), dynamic_cast<CkExMFCGroupToolBar*>(popup), &m);
        // The item data carries the group flag and, in its top byte, the number of the bar to
        // open. For bar 120 that byte is 0x78, giving 0x78000000 plus the flag. A bar number above
        // 255 would not fit.
        g->m_dwdItemData = tbattr::kGroup | (popup->GetBarID() << 24);
        user->InsertButton(std::move(g));
        f.ChangeAppLook(6, FALSE);
        ASSERT_TRUE(app.SaveToolbarStateToIniFile(iniPath()));
        plat::RegKey temp;
        // The export goes through a temporary section under this name, which must be deleted again
        // once the file is written.
        EXPECT_FALSE(temp.open(plat::RegRoot::CurrentUser, app.GetToolbarStateSectionPath(QStringLiteral("Workspace_Temp"))))
            << "the temporary section goes";
        // Look 6 is in the file by now. Switching to 2 afterwards means that the 6 seen after the
        // import was read from the file and is not simply the last look set.
        f.ChangeAppLook(2, FALSE);
    }
    CkProfile ini(nullptr, iniPath());
    // The default of 0 stands for a missing entry, so a count above 0 proves that the root section
    // was written with subkeys.
    EXPECT_GT(ini.ReadInt(u"ToolBarState", u"SubKeyNum", 0), 0u);
    EXPECT_FALSE(ini.ReadText(u"ToolBarState-SK0", u"KeyName").isEmpty());

    WorkspaceFrame f;
    CkExToolBarManager m;
    build(f, m);
    // Precondition for the check below: a new frame has all three buttons, so two after the import
    // means that the removal was restored.
    ASSERT_EQ(m.GetToolBar_Id(1)->GetCount(), 3);
    ASSERT_TRUE(app.LoadToolbarStateFromIniFile(iniPath()));
    QApplication::processEvents();
    EXPECT_EQ(m.GetToolBar_Id(1)->GetCount(), 2);
    EXPECT_EQ(f.toolBarArea(m.GetToolBar_Id(5)), Qt::BottomToolBarArea);
    CkExMFCToolBar* user = m.GetToolBar_Id(20);
    ASSERT_TRUE(user) << "the user bar came back";
    EXPECT_EQ(user->windowTitle(), QStringLiteral("mine"));
    ASSERT_EQ(user->GetCount(), 2);
    // The cast checks the class of the restored button. A plain button with the same command would
    // have lost its link to the popup bar.
    auto* g = dynamic_cast<CToolBarPopupGroupButton*>(user->GetButton(1));
    ASSERT_TRUE(g);
    EXPECT_EQ(g->GetGroupId(), 120u);
    CkExMFCToolBar* popup = m.GetToolBar_Id(120);
    ASSERT_TRUE(popup) << "the user popup bar came back";
    EXPECT_EQ(popup->GetButton(0)->m_nID, 1098u);
    EXPECT_EQ(f.m_nAppLook, 6) << "the look came back";
    keepPicture(&f, QStringLiteral("workspace_imported.png"));
}

TEST_F(WorkspaceTest, IniFormKeepsTypesEmptyValuesAndReplacesTheOldTree) {
    {
        // The block closes the keys before the export reads the tree. It holds four values of
        // different kinds and three subkeys, one of them with a child of its own.
        plat::RegKey key;
        ASSERT_TRUE(key.create(plat::RegRoot::CurrentUser, valuesPath()));
        key.setDword(QStringLiteral("Number"), 0x12345678);
        key.setBinary(QStringLiteral("Empty"), QByteArray());
        key.setString(QStringLiteral("Text"), QStringLiteral(u"図面"));
        // The length is given because the data begins with a zero byte, at which a plain C string
        // would end.
        key.setBinary(QStringLiteral("Bytes"), QByteArray("\x00\x01\xff", 3));
        for (const char* name : {"A", "B", "C"}) {
            plat::RegKey child;
            ASSERT_TRUE(child.create(plat::RegRoot::CurrentUser, valuesPath() + u'\\' + QLatin1String(name)));
            child.setDword(QStringLiteral("n"), 1);
        }
        plat::RegKey deep;
        ASSERT_TRUE(deep.create(plat::RegRoot::CurrentUser, valuesPath() + QStringLiteral("\\B\\Deep")));
        deep.setString(QStringLiteral("s"), QString());
    }
    {
        CkProfile ini(nullptr, iniPath());
        ASSERT_TRUE(tvui::WriteRegTreeToIni(valuesPath(), ini, QStringLiteral("ToolBarState")));
        // The default of -1 tells a missing entry from a real count of 0.
        EXPECT_EQ(ini.ReadInt(u"ToolBarState", u"ValueNum", -1), 4u);
        EXPECT_EQ(ini.ReadInt(u"ToolBarState", u"SubKeyNum", -1), 3u);
        EXPECT_EQ(ini.ReadInt(u"ToolBarState", u"VT0", -1), 4u) << "a 32-bit value keeps its type";
        // Section names are built from child positions, while KeyName holds the real name. B is
        // the second child and so SK1; its first child Deep becomes SK1-SK0.
        EXPECT_EQ(ini.ReadText(u"ToolBarState-SK1", u"KeyName"), QStringLiteral("B"));
        EXPECT_EQ(ini.ReadText(u"ToolBarState-SK1-SK0", u"KeyName"), QStringLiteral("Deep"));
    }
    // The import goes to a different section, so everything found there must have come from the
    // file.
    const QString copy = CkAppProfile::current()->sectionPath(u"TreeCopy");
    {
        CkProfile ini(nullptr, iniPath());
        ASSERT_TRUE(tvui::ReadRegTreeFromIni(copy, ini, QStringLiteral("ToolBarState")));
    }
    plat::RegKey back;
    ASSERT_TRUE(back.open(plat::RegRoot::CurrentUser, copy));
    EXPECT_EQ(back.valueNames(), QStringList({"Number", "Empty", "Text", "Bytes"}));
    EXPECT_EQ(back.queryDword(QStringLiteral("Number")), std::optional<DWORD>(0x12345678));
    // The optional tells an empty value from a missing one: a lost value would give no value at
    // all instead of an empty array.
    EXPECT_EQ(back.queryBinary(QStringLiteral("Empty")), std::optional<QByteArray>(QByteArray())) << "an empty value survives";
    EXPECT_EQ(back.queryString(QStringLiteral("Text")), std::optional<QString>(QStringLiteral(u"図面")));
    EXPECT_EQ(back.queryBinary(QStringLiteral("Bytes")), std::optional<QByteArray>(QByteArray("\x00\x01\xff", 3)));
    EXPECT_EQ(back.subKeys(), QStringList({"A", "B", "C"}));
    plat::RegKey deep;
    ASSERT_TRUE(deep.open(plat::RegRoot::CurrentUser, copy + QStringLiteral("\\B\\Deep")));
    EXPECT_EQ(deep.queryString(QStringLiteral("s")), std::optional<QString>(QString()));

    // A second export of a smaller tree leaves nothing of the first.
    plat::RegKey key;
    ASSERT_TRUE(key.open(plat::RegRoot::CurrentUser, valuesPath()));
    // Deleting B takes B\Deep with it. A stays as the sole child and keeps position 0, so sections
    // for positions 1 and 2 would be leftovers.
    key.deleteSubTree(QStringLiteral("B"));
    key.deleteSubTree(QStringLiteral("C"));
    {
        CkProfile ini(nullptr, iniPath());
        ASSERT_TRUE(tvui::WriteRegTreeToIni(valuesPath(), ini, QStringLiteral("ToolBarState")));
    }
    QFile file(iniPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file is UTF-16 and starts with a two-byte order mark, which the + 2 steps over.
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(file.readAll().constData() + 2));
    EXPECT_TRUE(text.contains(QStringLiteral("[ToolBarState-SK0]")));
    EXPECT_FALSE(text.contains(QStringLiteral("[ToolBarState-SK1]")));
    EXPECT_FALSE(text.contains(QStringLiteral("[ToolBarState-SK1-SK0]")));
    EXPECT_FALSE(text.contains(QStringLiteral("[ToolBarState-SK2]")));

    // A file whose value has no data block stops there: what came before it is copied.
    CkProfile broken(nullptr, m_home.path() + QStringLiteral("/broken.ini"));
    // Two values are announced. The first has name, type and data; the second has name and type
    // but no VD1 entry, which is where the import must give up.
    broken.WriteInt(u"T", u"ValueNum", 2);
    broken.WriteInt(u"T", u"ValueMaxSize", 4);
    broken.WriteText(u"T", u"VN0", u"first");
    broken.WriteInt(u"T", u"VT0", 3);
    broken.WriteBinary(u"T", u"VD0", reinterpret_cast<const BYTE*>("abcd"), 4);
    broken.WriteText(u"T", u"VN1", u"second");
    broken.WriteInt(u"T", u"VT1", 3);
    const QString partial = CkAppProfile::current()->sectionPath(u"Partial");
    // A result of false does not mean that the target is untouched. The first value was already
    // written and remains, so a caller has to expect a half-filled tree.
    EXPECT_FALSE(tvui::ReadRegTreeFromIni(partial, broken, QStringLiteral("T")));
    plat::RegKey got;
    ASSERT_TRUE(got.open(plat::RegRoot::CurrentUser, partial));
    EXPECT_EQ(got.valueNames(), QStringList({"first"}));
}
