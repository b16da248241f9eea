// Tool bars made from tables: button kinds, the separator rule, the buttons behind the
// customise button, pictures, state version and keys.

#include "tests/ui/frame_toolbar_support.h"

#include "platform/dialogs.h"
#include "platform/registry.h"
#include "ui/frame/cmd_actions.h"
#include "ui/kit/ctrl_id.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

using namespace tvtest;

namespace {

class ToolbarButtonsTest : public ToolbarTest {};

// Null when the button is of another kind, which the kind checks below rely on.
template <class T> T* as(CMFCToolBarButton* b) { return dynamic_cast<T*>(b); }

} // namespace

// Runs one table entry of each sort through NewButton and compares the class and command id of the
// result. The groups have to exist before the loop, because a group entry whose bar is not found
// comes out as a separator.
TEST_F(ToolbarButtonsTest, NewButtonMakesEachKindFromItsEntry) {
    std::vector<CqnToolbarBtnInfo> group = {{1091, 0}, {1092, 0}};
    addGroup(101, group, QStringLiteral(u"直線"));
    std::vector<CqnToolbarBtnInfo> none;
    manager->CreateNewToolBar(QStringLiteral("empty"), TRUE);
    // Counts on CreateNewToolBar giving the first popup bar the id 120. With any other id the last
    // case would end like the one for 117, as a separator.
    const UINT emptyGroup = 120;
    struct Case {
        CqnToolbarBtnInfo entry;
        const char* kind;
        // The command id expected on the finished button. It can differ from the entry's: 1092
        // with group 101 becomes 1091, and an empty group shows the manager's default group
        // command 3000.
        UINT face;
    };
    const Case cases[] = {
        {{0, 0}, "separator", 0},
        {{4999, 0}, "separator", 0}, // a command without picture
        {{1011, 0}, "command", 1011},
        {{4001, tbattr::kCombo}, "combo", 4001},
        {{4002, tbattr::kCombo | tbattr::kDropList}, "combo", 4002},
        {{4003, tbattr::kEdit}, "edit", 4003},
        {{4004, tbattr::kLabel}, "label", 4004},
        {{1176, tbattr::kControl}, "control", 1176},
        {{1091, groupAttr(117)}, "separator", 0}, // no such group bar
        {{1092, groupAttr(101)}, "group", 1091},  // shows the group's first command
        {{1092, groupAttr(emptyGroup)}, "group", 3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry.nID);
        std::unique_ptr<CMFCToolBarButton> b = CkExMFCToolBar::NewButton(manager.get(), c.entry, FALSE, FALSE);
        ASSERT_TRUE(b);
        // Separator is asked first, since entries of several sorts can end as one. A button that
        // fits none of the casts counts as a plain command.
        const std::string kind = b->IsSeparator()                            ? "separator"
                                 : as<CToolBarPopupGroupButton>(b.get())    ? "group"
                                 : as<CMFCToolBarComboBoxButton>(b.get())   ? "combo"
                                 : as<CMFCToolBarEditBoxButton>(b.get())    ? "edit"
                                 : as<CToolBarLabelButton>(b.get())         ? "label"
                                 : as<CToolBarCtrlButton>(b.get())          ? "control"
                                                                            : "command";
        EXPECT_EQ(kind, c.kind);
        if (!b->IsSeparator()) {
            EXPECT_EQ(b->m_nID, c.face);
        }
    }
    // Widths from the combo table, else its -1 row; drop-down list style from bit 8.
    auto combo = CkExMFCToolBar::NewButton(manager.get(), {4001, tbattr::kCombo}, FALSE, FALSE);
    EXPECT_EQ(as<CMFCToolBarComboBoxButton>(combo.get())->m_iWidth, 120);
    auto other = CkExMFCToolBar::NewButton(manager.get(), {4002, tbattr::kCombo | tbattr::kDropList}, FALSE, FALSE);
    EXPECT_EQ(as<CMFCToolBarComboBoxButton>(other.get())->m_iWidth, 46);
    // The whole masked value is compared, because the drop-down list style contains the bits of
    // the plain drop-down style; a test for non-zero would accept both.
    EXPECT_EQ(as<CMFCToolBarComboBoxButton>(other.get())->m_dwStyle & kCbsDropDownList, kCbsDropDownList);
    EXPECT_EQ(as<CMFCToolBarComboBoxButton>(combo.get())->m_dwStyle & kCbsDropDownList, kCbsDropDown);
    auto label = CkExMFCToolBar::NewButton(manager.get(), {4004, tbattr::kLabel}, FALSE, FALSE);
    EXPECT_EQ(label->m_strText, QStringLiteral("----"));
    // -1 stands for no picture.
    EXPECT_EQ(label->m_iImage, -1);
    EXPECT_FALSE(CkExMFCToolBar::NewButton(nullptr, {1011, 0}, FALSE, FALSE)) << "no manager";
}

// Follows one bar through filling, refused calls, a removal and the restore from its table.
TEST_F(ToolbarButtonsTest, SetButtonsKeepsTheTableAndRefusesNothing) {
    std::vector<CqnToolbarBtnInfo> table = {{1011, 0}, {0, 0}, {1014, 0}, {4001, tbattr::kCombo}};
    CkExMFCToolBar* bar = addBar(1, table);
    ASSERT_TRUE(bar);
    ASSERT_EQ(bar->GetCount(), 4);
    EXPECT_EQ(bar->GetButton(3)->m_dwdItemData, DWORD(tbattr::kCombo)) << "attribute word as item data";
    // A zero count or a null table is refused without touching the buttons already there, so the
    // four stay.
    EXPECT_FALSE(bar->SetButtons(0, table.data()));
    EXPECT_FALSE(bar->SetButtons(3, nullptr));
    EXPECT_EQ(bar->GetCount(), 4);
    EXPECT_EQ(bar->GetButton(0)->m_nID, 1011u);
    // A command button shows the command's one action, so menus and bars share its state.
    EXPECT_EQ(bar->GetButton(0)->Action(), tvui::CmdAction(1011));
    EXPECT_TRUE(bar->CanBeRestored());
    // Makes the bar differ from its table, so that the restore has something to bring back: four
    // buttons, then three, then four again.
    bar->RemoveButton(0);
    EXPECT_EQ(bar->GetCount(), 3);
    EXPECT_TRUE(bar->RestoreOriginalstate());
    EXPECT_EQ(bar->GetCount(), 4);
    EXPECT_EQ(bar->GetButton(0)->m_nID, 1011u);
}

TEST_F(ToolbarButtonsTest, ControlWindowOfTheApplicationTakesItsButtonsPlace) {
    // The application makes the control window when told of the button (the change message).
    struct Owner : public FakeFrame {
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
            // lParam carries the command id and wParam the bar's id, by which GetPane finds the
            // bar on this frame.
            if (message == zilmsg::TbarChg::kMessage && lParam == 1176)
                if (auto* bar = dynamic_cast<CkExMFCToolBar*>(CkExMDIFrameWnd::GetPane(this, UINT(wParam)))) {
                    auto* w = new QLabel(QStringLiteral("command input"), bar);
                    // The control id ties the window to its button; the slot is later expected to
                    // hold this very window.
                    tvui::SetDlgCtrlID(w, 1176);
                    w->setFixedSize(220, 20);
                    // Only remembered for the checks; the bar is the label's parent and deletes
                    // it.
                    made = w;
                }
            return FakeFrame::WindowProc(message, wParam, lParam);
        }
        QLabel* made = nullptr;
    };
    Owner owner;
    owner.show();
    // The same arguments as in SetUp except the second, which now names the owner in place of the
    // fixture's frame.
    manager->InitToolBarMgr(frame.get(), &owner, int(testImages().size()), testImages().data(), nullptr, combos,
                            zilmsg::TbarChg::kMessage, 0xC0C0C0, kNormalStrips, QSize(23, 22), QSize(16, 16),
                            kLargeStrips, QSize(34, 34), QSize(24, 24));
    // The owner finds bars by id on the frame.
    std::vector<CqnToolbarBtnInfo> table = {{1176, tbattr::kControl}};
    // Made by hand, because addBar would put the bar on the fixture's frame and not on the owner.
    auto* bar = new CkExMFCToolBar(TRUE);
    bar->SetToolbarManager(manager.get());
    ASSERT_TRUE(bar->Create(&owner, 0x10402834, 6, 0, nullptr));
    owner.addToolBar(bar);
    manager->AddToolBar(bar);
    // Comes after the bar is on the owner and known to the manager: the change message goes out
    // while the buttons are made, and the owner must already find the bar by its id.
    bar->SetButtons(1, table.data());
    ASSERT_TRUE(owner.made);
    auto* slot = as<CToolBarCtrlButton>(bar->GetButton(0));
    ASSERT_TRUE(slot);
    EXPECT_EQ(slot->GetHwnd(), owner.made);
    QApplication::processEvents();
    EXPECT_TRUE(owner.made->isVisible());
    // 220 is the fixed width given to the label in WindowProc.
    EXPECT_GE(slot->Rect().width(), 220) << "the button is as wide as its control";
}

TEST_F(ToolbarButtonsTest, SeparatorsShowOnceAndOverflowGoesBehindTheCustomiseButton) {
    // Entry 0 is a separator that starts the row, and entries 2 and 3 are two in a row. The ten
    // commands after and between them are enough to overflow a narrow frame.
    std::vector<CqnToolbarBtnInfo> table = {{0, 0}, {1011, 0}, {0, 0}, {0, 0}, {1014, 0}, {1015, 0}, {1016, 0},
                                            {1091, 0}, {1092, 0}, {1096, 0}, {1097, 0}, {1098, 0}, {1102, 0}};
    CkExMFCToolBar* bar = addBar(1, table);
    ASSERT_TRUE(bar);
    QApplication::processEvents();
    // The first separator keeps its place; of the two in a row one shows.
    EXPECT_TRUE(bar->GetButton(0)->Action()->isVisible());
    EXPECT_TRUE(bar->GetButton(2)->Action()->isVisible());
    EXPECT_FALSE(bar->GetButton(3)->Action()->isVisible());
    EXPECT_GT(bar->GetButton(0)->Rect().width(), 0) << "a separator that starts the row takes space";
    // At the fixture's width of 900 every button fits.
    EXPECT_TRUE(bar->HiddenButtons().empty());
    keepPicture(bar, QStringLiteral("toolbar_normal.png"));

    // A narrow frame: the last buttons go behind the customise button, whose menu ends with
    // the customise command.
    frame->resize(160, 400);
    QApplication::processEvents();
    // Makes sure the bar really shrank; otherwise the overflow checks below would fail for a
    // misleading reason.
    ASSERT_LT(bar->width(), 200);
    const std::vector<CMFCToolBarButton*> hidden = bar->HiddenButtons();
    ASSERT_FALSE(hidden.empty());
    // The overflow takes buttons from the end, so the table's last command, 1102, closes the
    // hidden list.
    EXPECT_EQ(hidden.back()->m_nID, 1102u);
    // This is the object name Qt itself gives to a tool bar's extension button.
    auto* ext = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
    ASSERT_TRUE(ext);
    EXPECT_TRUE(ext->isVisible());
    EXPECT_EQ(ext->toolTip(), QStringLiteral(u"メニュー設定..."));
    std::vector<UINT> offered;
    // Stands in for the popup menu: it notes the command ids offered, leaving out separators, and
    // returns 0 so that no command is chosen.
    plat::setPopupMenuHandler([&](const plat::PopupMenuRequest& r) -> UINT {
        for (QAction* a : qobject_cast<QMenu*>(r.menu)->actions())
            if (!a->isSeparator()) offered.push_back(UINT(tvui::GetDlgCtrlID(a)));
        return 0;
    });
    QTest::mouseClick(ext, Qt::LeftButton);
    // The handler refers to the local list, so it must not outlive this test.
    plat::setPopupMenuHandler({});
    ASSERT_FALSE(offered.empty());
    EXPECT_EQ(offered.back(), 2037u);
    // One entry for each hidden button plus the customise command: five hidden buttons would make
    // six.
    EXPECT_EQ(offered.size(), hidden.size() + 1);
}

TEST_F(ToolbarButtonsTest, PicturesComeFromTheStripsAndOutsideIconsSwap) {
    // Seven strips of 44 make 308, less 3 is 305. The large set must come to the same number,
    // because one picture index serves both sizes.
    EXPECT_EQ(CkExMFCToolBar::ImageCount(FALSE), 7 * 44 - 3);
    EXPECT_EQ(CkExMFCToolBar::ImageCount(TRUE), 305);
    const QImage picture = CkExMFCToolBar::GetCmdIcon(1091, FALSE);
    ASSERT_EQ(picture.size(), QSize(16, 16));
    EXPECT_EQ(CkExMFCToolBar::GetCmdIcon(1091, TRUE).size(), QSize(24, 24));
    EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0) << "the transparent colour became alpha";
    EXPECT_TRUE(CkExMFCToolBar::GetCmdIcon(4999, FALSE).isNull());
    // Every picture of the strips differs from the others somewhere.
    QSet<QByteArray> distinct;
    for (int i = 0; i < 305; ++i) {
        const QImage im = CkExMFCToolBar::Image(i, TRUE);
        // This constructor copies the bytes, so the key stays valid after the image of this round
        // is gone.
        distinct.insert(QByteArray(reinterpret_cast<const char*>(im.constBits()), im.sizeInBytes()));
    }
    EXPECT_GE(distinct.size(), 280) << "1242 and 1243 repeat, the rest are their own pictures";

    // Noted before any swap, to recognise the command's own picture later.
    const int own = CkExMFCToolBar::CommandImage(2905);
    QImage icon(32, 32, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    CkExMFCToolBar::ReplaceImage(manager.get(), 2905, icon, icon);
    const int shown = CkExMFCToolBar::CommandImage(2905);
    EXPECT_NE(shown, own);
    // The negated id asks for the command's own picture even while an outside icon is in its
    // place.
    EXPECT_EQ(CkExMFCToolBar::CommandImage(-2905), own);
    // A pixel from the middle of the small picture; the 32 by 32 icon has been brought to the
    // bar's size.
    EXPECT_EQ(CkExMFCToolBar::GetCmdIcon(2905, FALSE).pixel(8, 8), QColor(Qt::red).rgba());
    const int count = CkExMFCToolBar::ImageCount(FALSE);
    CkExMFCToolBar::ReplaceImage(manager.get(), 2905, icon, icon);
    EXPECT_EQ(CkExMFCToolBar::CommandImage(2905), shown) << "a second icon changes nothing";
    // Repeating the swap must not let the picture set grow.
    EXPECT_EQ(CkExMFCToolBar::ImageCount(FALSE), count);
    CkExMFCToolBar::ReplaceImage(manager.get(), 2905, QImage(), QImage());
    EXPECT_EQ(CkExMFCToolBar::CommandImage(2905), own) << "without an icon its own picture comes back";
    CkExMFCToolBar::ReplaceImage(manager.get(), 4999, icon, icon);
    EXPECT_EQ(CkExMFCToolBar::CommandImage(4999), -1) << "a command without a picture is left alone";
}

// Covers the two things shared by all bars: the icon size and the user pictures, read from a file
// in the test's home folder.
TEST_F(ToolbarButtonsTest, LargeIconsSwitchEveryBarAndUserImagesFileIsMade) {
    std::vector<CqnToolbarBtnInfo> table = {{1011, 0}, {1014, 0}, {1015, 0}, {0, 0}, {1091, 0}};
    CkExMFCToolBar* bar = addBar(1, table);
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->iconSize(), QSize(16, 16));
    const QString file = m_home.path() + QStringLiteral("/UserImagesNrm.bmp");
    ASSERT_TRUE(CkExMFCToolBar::LoadUserBitmapEx(file, 0xC0C0C0));
    EXPECT_EQ(CkExMFCToolBar::UserImageCount(), 1) << "a missing user image file is made with one picture";
    EXPECT_TRUE(QFileInfo(file).isFile());
    // A user strip of three pictures is read back with Qt's BMP codec.
    QImage strip(48, 16, QImage::Format_RGB32);
    strip.fill(Qt::blue);
    ASSERT_TRUE(strip.save(file, "BMP"));
    ASSERT_TRUE(CkExMFCToolBar::LoadUserBitmapEx(file, 0xC0C0C0));
    // The strip is 48 wide and each picture takes 16, which makes three.
    EXPECT_EQ(CkExMFCToolBar::UserImageCount(), 3);
    // A folder under the file's name is refused, not read.
    const QString folder = m_home.path() + QStringLiteral("/dir.bmp");
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_FALSE(CkExMFCToolBar::LoadUserBitmapEx(folder, 0xC0C0C0));
    // A static call that names no bar; the bar made earlier has to follow at once.
    CkExMFCToolBar::SetLargeIconsEx(TRUE);
    EXPECT_EQ(bar->iconSize(), QSize(24, 24));
    QApplication::processEvents();
    keepPicture(bar, QStringLiteral("toolbar_large.png"));
    CkExMFCToolBar::SetLargeIconsEx(FALSE);
    EXPECT_EQ(bar->iconSize(), QSize(16, 16));
}

// Saves a changed bar, then loads it back with the right version, a wrong one and none. The button
// count tells the outcomes apart: the table has three, the saved state two.
TEST_F(ToolbarButtonsTest, StateLoadsOnlyWithItsVersion) {
    std::vector<CqnToolbarBtnInfo> table = {{1011, 0}, {1014, 0}, {1015, 0}};
    CkExMFCToolBar* bar = addBar(1, table);
    ASSERT_TRUE(bar);
    // Nothing has been saved yet, so there is no version to match.
    EXPECT_FALSE(CkExMFCToolBar::CheckStateVersion(QString()));
    bar->RemoveButton(1);
    ASSERT_TRUE(bar->SaveState(QString()));
    EXPECT_TRUE(CkExMFCToolBar::CheckStateVersion(QString()));
    // Back to three buttons first, so that the two seen after LoadState can only come from the
    // saved state.
    bar->RestoreOriginalstate();
    ASSERT_EQ(bar->GetCount(), 3);
    ASSERT_TRUE(bar->LoadState(QString()));
    EXPECT_EQ(bar->GetCount(), 2);
    // With 1014 removed before saving, 1015 moves up to index 1.
    EXPECT_EQ(bar->GetButton(1)->m_nID, 1015u);

    // Another version (or none): the saved buttons are not loaded.
    for (const std::optional<DWORD> version : {std::optional<DWORD>(20090201), std::optional<DWORD>()}) {
        plat::RegKey key;
        // Opens the key that holds the version and changes only that value; the saved buttons
        // remain.
        ASSERT_TRUE(key.open(plat::RegRoot::CurrentUser, CkExMFCToolBar::StateVersionKey(QString())));
        if (version) key.setDword(QStringLiteral("Version"), *version);
        else key.deleteValue(QStringLiteral("Version"));
        // Starts each round from the table's three buttons, so a state loaded by mistake would
        // show as two.
        bar->RestoreOriginalstate();
        EXPECT_FALSE(bar->LoadState(QString()));
        EXPECT_EQ(bar->GetCount(), 3) << "the table's buttons stay";
    }
}

TEST_F(ToolbarButtonsTest, EscapeInABarReachesTheFrameAndRightClickShowsNoMenu) {
    std::vector<CqnToolbarBtnInfo> table = {{1011, 0}, {4003, tbattr::kEdit}};
    CkExMFCToolBar* bar = addBar(1, table);
    ASSERT_TRUE(bar);
    QApplication::processEvents();
    auto* edit = as<CMFCToolBarEditBoxButton>(bar->GetButton(1))->GetEditBox();
    ASSERT_TRUE(edit);
    // What the application's key filter sees, and whether the key reached the frame.
    struct Seen : QObject {
        // Installed on the application, the filter sees a key press again for each widget it is
        // passed up to, so it can tell when the frame's turn comes. Returning false lets the event
        // go on undisturbed.
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
                if (o == frame) atFrame = true;
            }
            return false;
        }
        QObject* frame = nullptr;
        bool atFrame = false;
    } seen;
    seen.frame = frame.get();
    qApp->installEventFilter(&seen);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Escape);
    qApp->removeEventFilter(&seen);
    EXPECT_TRUE(seen.atFrame) << "Escape went on from the bar to the frame";

    // Right click on an ordinary button: neither the bar nor the frame shows a menu.
    frame->EnablePaneMenu(frame.get(), TRUE, 2037, QStringLiteral("x"), 0);
    bool menuShown = false;
    // If a menu did open and run its own event loop, the timer would fire inside it, note the menu
    // and close it, so the test cannot hang.
    QTimer::singleShot(0, [&] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            menuShown = true;
            popup->close();
        }
    });
    QWidget* button = bar->GetButton(0)->Widget();
    ASSERT_TRUE(button);
    QContextMenuEvent e(QContextMenuEvent::Mouse, button->rect().center(), button->mapToGlobal(button->rect().center()));
    QApplication::sendEvent(button, &e);
    // Lets the timer fire when no menu ran a loop of its own. It has to happen before the test
    // ends, since the lambda refers to a local variable.
    QApplication::processEvents();
    EXPECT_FALSE(menuShown);
}
