// The classic tool bar manager and its bars through the mouse: commands, hot tracking, the bar
// menu, customise mode (moving buttons off and between bars, copies, new bars, resizing), ids of
// new bars, the saved buttons and the saved places.

#include "platform/dialogs.h"
#include "platform/ini.h"
#include "tests/ui/frame_classic_support.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>

using namespace tvtest;

namespace {

class ClassicManagerTest : public ClassicTest {
protected:
    // Answers the name dialog of a new bar with a name (empty: Cancel).
    void answerName(const QString& name) {
        plat::setModalDialogHandler([this, name](const plat::ModalDialogRequest& r) {
            ++nameAsked;
            EXPECT_EQ(r.templateId, IDD_INPUT_TBAR_NAME);
            if (name.isEmpty()) return IDCANCEL;
            for (QLineEdit* e : static_cast<QWidget*>(r.dialog)->findChildren<QLineEdit*>()) e->setText(name);
            return IDOK;
        });
    }
    void TearDown() override {
        plat::setModalDialogHandler({});
        manager->SetCustomizing(FALSE);
        ClassicTest::TearDown();
    }
    // A point of the central area, in the bar's coordinates.
    QPoint emptySpace(CqnToolBar* bar) const {
        return bar->mapFromGlobal(frame->centralWidget()->mapToGlobal(QPoint(200, 120)));
    }
    int nameAsked = 0;
};

TEST_F(ClassicManagerTest, ClicksSendCommandsAndTheHotButtonFollowsTheMouse) {
    std::vector<CqnToolbarBtnInfo> table = {{1011, 0}, {0, 0}, {1014, 0}, {1015, 0}};
    CqnToolBar* bar = addBar(2, table);
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    QTest::mouseClick(bar, Qt::LeftButton, {}, centre(bar, 2));
    EXPECT_EQ(owner->commands, (std::vector<UINT>{1014}));
    // Released off the pressed button: no command.
    QTest::mousePress(bar, Qt::LeftButton, {}, centre(bar, 2));
    EXPECT_TRUE(bar->GetButtonState(2) & TBSTATE_PRESSED);
    QTest::mouseMove(bar, centre(bar, 3));
    EXPECT_FALSE(bar->GetButtonState(2) & TBSTATE_PRESSED);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, centre(bar, 3));
    EXPECT_EQ(owner->commands.size(), 1u);
    // Hot: not on separators or disabled buttons, never in customise mode.
    struct Case {
        const char* what;
        int index;
        int hot;
    };
    bar->SetButtonState(3, 0);
    const Case cases[] = {{"button", 0, 0}, {"separator", 1, -1}, {"button", 2, 2}, {"disabled", 3, -1}};
    for (const Case& c : cases) {
        mouseTo(bar, centre(bar, c.index));
        EXPECT_EQ(bar->GetHotItem(), c.hot) << c.what;
    }
    manager->SetCustomizing(TRUE);
    mouseTo(bar, centre(bar, 0));
    EXPECT_EQ(bar->GetHotItem(), -1);
    // The update road: in customise mode every button is enabled and nothing pressed.
    bar->OnUpdateCmdUI(owner.get());
    EXPECT_TRUE(bar->GetButtonState(3) & TBSTATE_ENABLED);
    manager->SetCustomizing(FALSE);
    // Outside it, a command without a handler is disabled; the owner here has none.
    class Updater : public QWidget, public CKWnd {
    public:
        Updater() : CKWnd(this) {}
        BOOL OnCmdMsg(UINT id, int code, CCmdUI* ui) override {
            if (code == CN_UPDATE_COMMAND_UI && ui && id == 1014) {
                ui->Enable(TRUE);
                ui->SetCheck(1);
                return TRUE;
            }
            return FALSE;
        }
    } updater;
    bar->OnUpdateCmdUI(&updater);
    EXPECT_EQ(bar->GetButtonState(2) & (TBSTATE_ENABLED | TBSTATE_CHECKED), TBSTATE_ENABLED | TBSTATE_CHECKED);
    EXPECT_FALSE(bar->GetButtonState(0) & TBSTATE_ENABLED);
}

TEST_F(ClassicManagerTest, TheBarMenuListsTheBarsAndShowsOrHidesThem) {
    std::vector<CqnToolbarBtnInfo> a = {{1011, 0}}, b = {{1014, 0}}, c = {{1015, 0}};
    CqnToolBar* first = addBar(2, a);
    addBar(3, b, qntb::kExDockMask | qntb::kExNoClose);
    CqnToolBar* third = addBar(4, c);
    ASSERT_NE(third, nullptr);
    std::vector<std::pair<QString, int>> seen;
    std::vector<bool> checked;
    UINT answer = qntb::kMenuBarFirst + 2;
    const auto previous = plat::setPopupMenuHandler([&](const plat::PopupMenuRequest& r) {
        for (QAction* act : static_cast<QMenu*>(r.menu)->actions()) {
            seen.emplace_back(act->text(), tvui::GetDlgCtrlID(act));
            checked.push_back(act->isChecked());
        }
        return answer;
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, centre(first, 0), first->mapToGlobal(centre(first, 0)));
    QApplication::sendEvent(first, &event);
    // The bars in their order at the top (the one that cannot be closed left out), each checked.
    EXPECT_EQ(seen, (std::vector<std::pair<QString, int>>{{QStringLiteral("Bar2"), 1000}, {QStringLiteral("Bar4"), 1002}}));
    EXPECT_EQ(checked, (std::vector<bool>{true, true}));
    EXPECT_FALSE(third->isVisible()) << "the third bar was chosen and hidden";
    seen.clear();
    checked.clear();
    QApplication::sendEvent(first, &event);
    EXPECT_EQ(checked, (std::vector<bool>{true, false}));
    EXPECT_TRUE(third->isVisible());
    plat::setPopupMenuHandler(previous);
}

TEST_F(ClassicManagerTest, DraggingTheLastButtonOffDeletesAUserBarButNotAnApplicationBar) {
    manager->SetCustomizing(TRUE);
    std::vector<CqnToolbarBtnInfo> app = {{1011, 0}};
    CqnToolBar* own = addBar(5, app);
    ASSERT_NE(own, nullptr);
    drag(own, 0, emptySpace(own));
    EXPECT_EQ(own->GetButtonCount(), 0);
    settle();
    EXPECT_EQ(manager->GetToolBar_Id(5), own) << "the application's bar stays, empty";
    // A one-row height when empty.
    EXPECT_GE(own->sizeHint().height(), own->ButtonSize().height());
    // A user bar made from a button: the name dialog, then the button dragged off again.
    answerName(QStringLiteral("Mine"));
    std::vector<CqnToolbarBtnInfo> more = {{1014, 0}, {1015, 0}};
    CqnToolBar* src = addBar(6, more);
    drag(src, 0, emptySpace(src), Qt::ControlModifier);
    EXPECT_EQ(nameAsked, 1);
    CqnToolBar* user = manager->GetToolBar_name(QStringLiteral("Mine"));
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->GetBarID(), 20u);
    EXPECT_EQ(ids(user), (std::vector<int>{1014}));
    EXPECT_EQ(ids(src), (std::vector<int>{1014, 1015})) << "a copy keeps the original";
    EXPECT_EQ(user->GetDockSide(), qntb::DockSide::Floating);
    EXPECT_TRUE(user->window()->isVisible());
    QPointer<CqnToolBar> gone = user;
    drag(user, 0, user->mapFromGlobal(frame->centralWidget()->mapToGlobal(QPoint(100, 150))));
    settle();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(manager->GetToolBar_name(QStringLiteral("Mine")), nullptr);
    EXPECT_TRUE(gone.isNull());
}

TEST_F(ClassicManagerTest, DroppingOnAnotherBarMovesOnceAndNeverTwice) {
    manager->SetCustomizing(TRUE);
    std::vector<CqnToolbarBtnInfo> a = {{1011, 0}, {1014, 0}, {1015, 0}}, b = {{1091, 0}, {1014, 0}};
    CqnToolBar* left = addBar(2, a);
    CqnToolBar* right = addBar(3, b);
    ASSERT_TRUE(left && right);
    const auto onRight = [&](int index) { return left->mapFromGlobal(right->mapToGlobal(centre(right, index))); };
    // 1014 is on the target already: nothing is added, the source keeps it.
    drag(left, 1, onRight(0));
    EXPECT_EQ(ids(right), (std::vector<int>{1091, 1014}));
    EXPECT_EQ(ids(left), (std::vector<int>{1011, 1014, 1015}));
    // 1015 goes to the hit button's place and leaves the source.
    drag(left, 2, onRight(1));
    EXPECT_EQ(ids(right), (std::vector<int>{1091, 1015, 1014}));
    EXPECT_EQ(ids(left), (std::vector<int>{1011, 1014}));
    EXPECT_EQ(manager->GetCurrentTbar(), right);
    EXPECT_EQ(manager->GetCurrentBtn(), 1);
    // With Ctrl a copy: the source keeps it.
    drag(left, 0, onRight(0), Qt::ControlModifier);
    EXPECT_EQ(ids(right), (std::vector<int>{1011, 1091, 1015, 1014}));
    EXPECT_EQ(ids(left), (std::vector<int>{1011, 1014}));
    // Outside customise mode nothing moves.
    manager->SetCustomizing(FALSE);
    drag(left, 1, onRight(0));
    EXPECT_EQ(ids(left), (std::vector<int>{1011, 1014}));
}

TEST_F(ClassicManagerTest, AControlIsResizedByItsRightEdge) {
    std::vector<CqnToolbarBtnInfo> table = {{1011, 0}, {4001, 0}, {1014, 0}};
    CqnToolBar* bar = addBar(2, table);
    ASSERT_NE(bar, nullptr);
    QWidget* combo = bar->GetCtrlButton(1);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->width(), 120) << "the combo table's width";
    manager->SetCustomizing(TRUE);
    bar->OnUpdateCmdUI(owner.get());
    EXPECT_FALSE(combo->isEnabled()) << "controls are disabled in customise mode";
    // A combo made in customise mode with a width takes the table's width for id -1.
    std::vector<CqnToolbarBtnInfo> again = {{4001, 0}};
    CqnToolBar* other = addBar(3, again);
    ASSERT_NE(other->GetCtrlButton(0), nullptr);
    EXPECT_EQ(other->GetCtrlButton(0)->width(), 46);
    // The control covers its button: the mouse goes to the bar where the control does not.
    CRect r;
    bar->GetItemRect(1, &r);
    const QPoint edge(r.right - 2, r.top + r.Height() / 2);
    QTest::mousePress(bar, Qt::LeftButton, {}, edge);
    EXPECT_EQ(manager->IsTracking(), 2);
    QTest::mouseMove(bar, edge + QPoint(30, 0));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, edge + QPoint(30, 0));
    EXPECT_EQ(combo->width(), 150);
    // Never below 36.
    bar->GetItemRect(1, &r);
    const QPoint edge2(r.right - 2, r.top + r.Height() / 2);
    QTest::mousePress(bar, Qt::LeftButton, {}, edge2);
    QTest::mouseMove(bar, edge2 - QPoint(140, 0));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, edge2 - QPoint(140, 0));
    EXPECT_EQ(combo->width(), qntb::kMinCtrlWidth);
    manager->EndCustomize();
    EXPECT_TRUE(combo->isEnabled());
}

TEST_F(ClassicManagerTest, NewBarIdsNamesAndTheirLimits) {
    // A name in use: message 2129 and no bar.
    std::vector<CqnToolbarBtnInfo> table = {{1011, 0}};
    addBar(2, table);
    MessageBoxRecorder boxes;
    answerName(QStringLiteral("Bar2"));
    EXPECT_EQ(manager->CreateNewToolBar(), nullptr);
    ASSERT_EQ(boxes.requests().size(), 1u);
    EXPECT_TRUE(boxes.requests()[0].text.contains(QStringLiteral(u"既に使われています")));
    // Cancel: none; a name: id 20 with the default name offered.
    answerName(QString());
    EXPECT_EQ(manager->CreateNewToolBar(), nullptr);
    QString offered;
    plat::setModalDialogHandler([&](const plat::ModalDialogRequest& r) {
        for (QLineEdit* e : static_cast<QWidget*>(r.dialog)->findChildren<QLineEdit*>()) offered = e->text();
        return IDOK;
    });
    CqnToolBar* made = manager->CreateNewToolBar();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(offered, QStringLiteral("ZilToolbar20"));
    EXPECT_EQ(made->GetTitle(), QStringLiteral("ZilToolbar20"));
    // Ids 20-99 all taken: no new bar, and never id 100.
    for (UINT id = 21; id <= 99; ++id) {
        std::vector<CqnToolbarBtnInfo> one = {{1011, 0}};
        ASSERT_NE(manager->AddToolBar(id, QStringLiteral("U%1").arg(id), 1, one.data(), 0, 0, 0), nullptr) << id;
    }
    EXPECT_EQ(manager->GetNewToolbarID(), 0u);
    EXPECT_EQ(manager->CreateNewToolBar(), nullptr);
    manager->SetPopState(TRUE);
    EXPECT_EQ(manager->GetNewToolbarID(), 120u);
    manager->SetPopState(FALSE);
}

TEST_F(ClassicManagerTest, UserBarsAndButtonsComeBackFromTheProfile) {
    answerName(QStringLiteral("Kept"));
    CqnToolBar* user = manager->CreateNewToolBar();
    ASSERT_NE(user, nullptr);
    TBBUTTON b;
    b.idCommand = 1016;
    b.fsState = TBSTATE_ENABLED;
    user->InsertButton(0, b, TRUE, TRUE);
    b.idCommand = 4001;
    b.fsStyle = TBSTYLE_SEP;
    b.dwData = tbattr::kCombo;
    b.iBitmap = 90;
    user->InsertButton(1, b, TRUE, TRUE);
    manager->SaveState();
    // A second manager of the same profile makes the user bar again with its buttons.
    QMainWindow other;
    other.setCentralWidget(new QWidget);
    CqnToolBarManager again;
    again.InitToolBarMgr(&other, owner.get(), int(std::size(kClassicImages)), kClassicImages, kClassicDefaults,
                         kClassicCombos, 0, kClassicNormal, nullptr, QSize(24, 22), QSize(16, 16), kClassicLarge,
                         nullptr, QSize(32, 30), QSize(24, 24), &profile, &outside);
    CqnToolBar* back = again.GetToolBar_Id(20);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetTitle(), QStringLiteral("Kept"));
    EXPECT_EQ(ids(back), (std::vector<int>{1016, 4001}));
    ASSERT_NE(back->GetCtrlButton(1), nullptr);
    EXPECT_EQ(back->GetCtrlButton(1)->width(), 90);
}

TEST_F(ClassicManagerTest, DockStateOfAnotherVersionIsIgnoredAndFloatingBarsComeBackOnScreen) {
    CqnToolBarManager::SetScreenSource([] { return QRect(0, 0, 1280, 1024); });
    std::vector<CqnToolbarBtnInfo> table = {{1011, 0}, {1014, 0}};
    CqnToolBar* bar = addBar(2, table);
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->GetDockSide(), qntb::DockSide::Top);
    manager->SaveState();
    const QString file = Zilui_GetStylePath() + QStringLiteral("ZilTStat.ini");
    ASSERT_EQ(plat::iniReadInt(file, QStringLiteral("ToolBar"), QStringLiteral("DockedStVer"), 0), 20090201u);
    // Saved as floating far off the screen.
    const QString section = QStringLiteral("ToolBar-Bar0");
    ASSERT_EQ(plat::iniReadInt(file, section, QStringLiteral("BarID"), 0), 2u);
    plat::iniWriteStrings(file, {{section, QStringLiteral("Floating"), QStringLiteral("1")},
                                 {section, QStringLiteral("XPos"), QStringLiteral("5000")},
                                 {section, QStringLiteral("YPos"), QStringLiteral("-300")}});
    // Another version: nothing applied.
    plat::iniWriteString(file, QStringLiteral("ToolBar"), QStringLiteral("DockedStVer"), QStringLiteral("20080101"));
    manager->RealizeToolbars(FALSE);
    EXPECT_EQ(bar->GetDockSide(), qntb::DockSide::Top);
    plat::iniWriteString(file, QStringLiteral("ToolBar"), QStringLiteral("DockedStVer"), QStringLiteral("20090201"));
    manager->RealizeToolbars(FALSE);
    settle();
    ASSERT_EQ(bar->GetDockSide(), qntb::DockSide::Floating);
    const QRect g = bar->window()->frameGeometry();
    EXPECT_LE(g.right(), 1279);
    EXPECT_EQ(g.top(), 0);
    EXPECT_GT(g.left(), 1000);
    // The place is saved again and read back.
    manager->SaveState();
    EXPECT_EQ(plat::iniReadInt(file, section, QStringLiteral("Floating"), 0), 1u);
}

TEST_F(ClassicManagerTest, DynamicLayoutWrapsRowsAndKeepsThemWhenCommitted) {
    std::vector<CqnToolbarBtnInfo> table = {{1011, 0}, {1014, 0}, {1015, 0}, {1016, 0}, {1091, 0}};
    CqnToolBar* bar = addBar(2, table);
    ASSERT_NE(bar, nullptr);
    const int w = bar->ButtonSize().width(), h = bar->ButtonSize().height();
    // Room for two buttons a row: three rows, marks dropped again without a commit.
    const QSize trial = bar->CalcDynamicLayout(2 * w + 6, LM_HORZ);
    EXPECT_EQ(trial.height(), 3 * h + qntb::kBorderTop + qntb::kBorderBottom);
    for (int i = 0; i < bar->GetButtonCount(); ++i) EXPECT_FALSE(bar->GetButtonState(i) & TBSTATE_WRAP);
    bar->CalcDynamicLayout(2 * w + 6, LM_HORZ | LM_COMMIT);
    EXPECT_TRUE(bar->GetButtonState(1) & TBSTATE_WRAP);
    EXPECT_TRUE(bar->GetButtonState(3) & TBSTATE_WRAP);
    // Without a length and docked: the fixed layout.
    const QSize fixed = bar->CalcDynamicLayout(-1, LM_HORZ | LM_HORZDOCK);
    EXPECT_EQ(fixed, bar->CalcFixedLayout(FALSE, TRUE));
    // An always-stretched bar takes the width of where it sits, at most 3000.
    bar->CalcDynamicLayout(10000, LM_HORZ | LM_COMMIT);
    EXPECT_EQ(bar->CalcFixedLayout(TRUE, TRUE).width(), std::min(bar->parentWidget()->width(), qntb::kMaxStretch));
}

} // namespace

namespace {

TEST_F(ClassicManagerTest, GroupButtonsTakeTheCommandLastUsedAndControlsKeepTheirWidths) {
    std::vector<CqnToolbarBtnInfo> lines = {{1014, 0}, {1015, 0}};
    std::vector<CqnToolbarBtnInfo> table = {{1011, 0}, {1014, classicGroup(121)}, {1016, 0}};
    ASSERT_NE(manager->AddToolBarP(121, QStringLiteral("Lines"), 2, lines.data()), nullptr);
    CqnToolBar* bar = addBar(2, table);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(manager->SetCuurFaceOfGroupButton(1015), 0);
    EXPECT_EQ(ids(bar), (std::vector<int>{1011, 1015, 1016}));
    EXPECT_EQ(bar->GetButtonPopId(1), 121u);
    // A command of no popup changes nothing.
    manager->SetCuurFaceOfGroupButton(1016);
    EXPECT_EQ(ids(bar), (std::vector<int>{1011, 1015, 1016}));
    // Edit and label buttons keep their width when the strip is built again.
    TBBUTTON edit;
    edit.idCommand = 4100;
    edit.fsStyle = TBSTYLE_SEP;
    edit.dwData = tbattr::kEdit;
    bar->InsertButton(3, edit, TRUE, TRUE);
    ASSERT_NE(bar->GetCtrlButton(3), nullptr);
    ASSERT_TRUE(bar->SetToolbarBitmap(TRUE, FALSE));
    TBBUTTON got;
    bar->GetButton(3, &got);
    EXPECT_EQ(got.iBitmap, 100);
    EXPECT_EQ(bar->GetCtrlButton(3)->width(), 100);
    EXPECT_EQ(bar->GetCtrlButton(3)->x(), [&] {
        CRect r;
        bar->GetItemRect(3, &r, TRUE);
        return int(r.left);
    }());
}

TEST_F(ClassicManagerTest, CustomiseModeSelectsWithAGuideAndDisablesTheViews) {
    std::vector<CqnToolbarBtnInfo> lines = {{1014, 0}};
    std::vector<CqnToolbarBtnInfo> table = {{1011, 0}, {1014, classicGroup(121)}};
    ASSERT_NE(manager->AddToolBarP(121, QStringLiteral("Lines"), 1, lines.data()), nullptr);
    CqnToolBar* bar = addBar(2, table);
    QLabel guide;
    manager->StartCustomize();
    manager->SetCustomizing(TRUE);
    manager->SetWndGuide(&guide);
    EXPECT_FALSE(frame->centralWidget()->isEnabled());
    QTest::mousePress(bar, Qt::LeftButton, {}, centre(bar, 1));
    EXPECT_EQ(manager->GetCurrentTbar(), bar);
    EXPECT_EQ(manager->GetCurrentBtn(), 1);
    EXPECT_EQ(guide.text(), QStringLiteral(u"Lines ﾎﾟｯﾌﾟｱｯﾌﾟｸﾞﾙｰﾌﾟ"));
    // The drag frame follows the mouse while dragging and goes at the release.
    QTest::mouseMove(bar, centre(bar, 1) + QPoint(0, 40));
    EXPECT_FALSE(manager->DragFrame().isEmpty());
    // With Ctrl held the copy cursor (a picture of ours).
    QTest::mouseMove(bar, centre(bar, 1) + QPoint(0, 44));
    EXPECT_NE(bar->cursor().shape(), Qt::BitmapCursor);
    QMouseEvent copyMove(QEvent::MouseMove, QPointF(centre(bar, 1) + QPoint(0, 46)),
                         QPointF(bar->mapToGlobal(centre(bar, 1) + QPoint(0, 46))), Qt::NoButton, Qt::LeftButton,
                         Qt::ControlModifier);
    QApplication::sendEvent(bar, &copyMove);
    EXPECT_EQ(bar->cursor().shape(), Qt::BitmapCursor);
    EXPECT_FALSE(bar->cursor().pixmap().isNull());
    keepPicture(frame.get(), QStringLiteral("classic_customise_selection.png"));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, centre(bar, 1));
    EXPECT_TRUE(manager->DragFrame().isEmpty());
    manager->EndCustomize();
    EXPECT_TRUE(frame->centralWidget()->isEnabled());
    EXPECT_EQ(manager->GetCurrentTbar(), nullptr);
    EXPECT_TRUE(guide.text().isEmpty());
}

} // namespace
