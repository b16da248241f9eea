// The kit's dialog base: item functions by id, notification routing with reflection and the
// lock-out of the data exchange, the modal run answered by the test hook (with a picture of
// a sample dialog), help, the dialog's focus walk, Enter in a validated edit, the variable
// font, the mouse wheel and the placement beside an anchor window.

#include "kit_dialog_support.h"

#include "db/draw/gdi.h"
#include "platform/dialogs.h"
#include "tests/support/test_env.h"
#include "ui/kit/ctrl_msg.h"
#include "ui/kit/notify.h"
#include "ui/kit/qn_edit.h"
#include "ui/kit/win_msg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QWheelEvent>
#include <gtest/gtest.h>

using kittest::addCtrl;
using kittest::TestDialog;
using kittest::TestPage;

namespace {

using Command = std::pair<UINT, int>;

// Builds one dialog with a control of each kind and drives the dialog's id-based helpers over it.
// The pointers stay null until make() has run the build function, so nothing may use them before
// that call.
TEST(KitDialogItems, EnableShowSelectAndTheUndefinedEntry) {
    TestDialog dlg;
    QLineEdit *a = nullptr, *b = nullptr, *inGroup = nullptr;
    QCheckBox* check = nullptr;
    QListWidget* list = nullptr;
    QComboBox* combo = nullptr;
    QLabel* label = nullptr;
    QGroupBox* group = nullptr;
    dlg.build = [&](TestDialog* d) {
        a = addCtrl<QLineEdit>(d, 1001);
        check = addCtrl<QCheckBox>(d, 1002);
        b = addCtrl<QLineEdit>(d, 1003);
        list = addCtrl<QListWidget>(d, 1004);
        list->addItems({QStringLiteral("a"), QStringLiteral("b")});
        combo = addCtrl<QComboBox>(d, 1005);
        combo->addItems({QStringLiteral("赤"), QStringLiteral("青")});
        // The label and the frame both carry id 0, so no lookup by id tells them apart. The checks
        // of the "all items" calls further down therefore show that those calls walk the child
        // windows and not a list of ids.
        label = addCtrl<QLabel>(d, 0);
        group = addCtrl<QGroupBox>(d, 0);
        // This edit is a child of the frame and not of the dialog itself, so ShowDlgItem(1006)
        // works only if the lookup by id goes down into nested widgets.
        inGroup = new QLineEdit(group);
        tvui::SetDlgCtrlID(inGroup, 1006);
    };
    dlg.make();

    dlg.EnableDlgItem(1001, FALSE);
    EXPECT_FALSE(a->isEnabled());
    dlg.EnableDlgItem(4242, FALSE); // missing: nothing
    // With a check box id given, its state wins over the last argument: unchecked disables 1003
    // although TRUE is passed, and checked enables it although FALSE is passed. With 0 for the
    // check box id the last argument decides.
    dlg.EnableDlgItemEx(1003, 1002, TRUE);
    EXPECT_FALSE(b->isEnabled()) << "the check box decides, not the flag";
    check->setChecked(true);
    dlg.EnableDlgItemEx(1003, 1002, FALSE);
    EXPECT_TRUE(b->isEnabled());
    dlg.EnableDlgItemEx(1003, 0, FALSE);
    EXPECT_FALSE(b->isEnabled());

    dlg.ShowDlgItem(1006, FALSE);
    // isHidden() looks at the widget's own state, while isVisible() also depends on its ancestors,
    // so these checks hold whether or not the dialog itself is on screen.
    EXPECT_TRUE(inGroup->isHidden());
    dlg.ShowDlgItem(1006, TRUE);
    EXPECT_FALSE(inGroup->isHidden());

    // Every child window, labels and group frames included; enabling takes back single ones.
    dlg.EnableDlgAllItem(FALSE);
    for (QWidget* w : std::initializer_list<QWidget*>{a, check, b, list, combo, label, group, inGroup})
        EXPECT_FALSE(w->isEnabled());
    // Qt keeps a child that was disabled by its own call disabled when its parent is enabled
    // again. The edit in the frame must therefore be reached itself and not just through its
    // frame.
    dlg.EnableDlgAllItem(TRUE);
    for (QWidget* w : std::initializer_list<QWidget*>{a, check, b, list, combo, label, group, inGroup})
        EXPECT_TRUE(w->isEnabled());
    dlg.ShowDlgAllItem(FALSE);
    EXPECT_TRUE(label->isHidden());
    EXPECT_TRUE(inGroup->isHidden());
    dlg.ShowDlgAllItem(TRUE);
    EXPECT_FALSE(label->isHidden());
    EXPECT_FALSE(group->isHidden());

    EXPECT_EQ(dlg.SetDlgListboxCurSel(1004, 1), 1);
    EXPECT_EQ(dlg.GetDlgListboxCurSel(1004), 1);
    EXPECT_EQ(dlg.SetDlgListboxCurSel(1004, 2), -1) << "outside the list: no selection";
    EXPECT_EQ(dlg.GetDlgListboxCurSel(1004), -1);
    EXPECT_EQ(dlg.SetDlgComboboxCurSel(1005, 1), 1);
    EXPECT_EQ(dlg.GetDlgComboboxCurSel(1005), 1);
    for (UINT id : {4242u, 1001u}) { // missing, or not a list
        EXPECT_EQ(dlg.SetDlgListboxCurSel(id, 0), -1);
        EXPECT_EQ(dlg.GetDlgListboxCurSel(id), -1);
        EXPECT_EQ(dlg.SetDlgComboboxCurSel(id, 0), -1);
        EXPECT_EQ(dlg.GetDlgComboboxCurSel(id), -1);
    }

    // The entry goes in at the top, so the indexes of the others move up by one. The result is 1
    // both when the entry is added and when it is there already; 0 means that the id names no
    // combo box.
    EXPECT_EQ(dlg.AddCombUnknow(1005), 1);
    EXPECT_EQ(dlg.AddCombUnknow(1005), 1);
    ASSERT_EQ(combo->count(), 3) << "twice adds one entry";
    EXPECT_EQ(combo->itemText(0), QStringLiteral("未定義"));
    EXPECT_EQ(dlg.DelCombUnknow(1005), 1);
    EXPECT_EQ(combo->count(), 2);
    // The combo is back at two entries here and this one makes three. The next call must leave it
    // at three, because the search compares the beginning of an entry and not its whole text.
    combo->addItem(QStringLiteral("未定義（混在）"));
    dlg.AddCombUnknow(1005);
    EXPECT_EQ(combo->count(), 3) << "an entry starting with the text counts";
    EXPECT_EQ(dlg.AddCombUnknow(4242), 0);
    EXPECT_EQ(dlg.DelCombUnknow(1004), 0);

    dlg.SetEditLimitTextLen(1001, 5);
    EXPECT_EQ(a->maxLength(), 5);
    // A limit of 0 means no practical limit, not an edit that takes no text.
    dlg.SetEditLimitTextLen(1001, 0);
    EXPECT_GT(a->maxLength(), 30000);

    // A page without its window answers as without the controls.
    TestPage page;
    // Since the page is never created, this function does not run and there is no combo 1005. The
    // calls below must cope with a missing window as well as with a missing control.
    page.build = [](TestPage* p) { addCtrl<QComboBox>(p, 1005); };
    EXPECT_FALSE(page.HasWindow());
    EXPECT_EQ(page.GetDlgComboboxCurSel(1005), -1);
    EXPECT_EQ(page.AddCombUnknow(1005), 0);
    EXPECT_EQ(page.IsApplyButtonValid(), 0);
}

// Tab, WM_NEXTDLGCTL and GotoDlgCtrl skip hidden and disabled controls and wrap around.
TEST(KitDialogItems, TheDialogFocusWalk) {
    TestDialog dlg;
    QList<QLineEdit*> e;
    dlg.build = [&](TestDialog* d) {
        for (int id = 1001; id <= 1005; ++id)
            e << addCtrl<QLineEdit>(d, id);
        addCtrl<QLabel>(d, 1006);
        // With e[1] hidden and e[2] disabled, the walk forward is e[0], e[3], e[4] and then, past
        // the label, e[0] again. Backtab from e[0] goes the other way to e[4].
        e[1]->hide();
        e[2]->setEnabled(false);
    };
    dlg.make();
    // Without an active window QApplication::focusWidget() is null, so each check of the focus
    // below depends on this.
    ASSERT_TRUE(kittest::showActive(&dlg));
    EXPECT_EQ(QApplication::focusWidget(), e[0]) << "the first control has the focus after opening";

    QTest::keyClick(e[0], Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), e[3]);
    // With lParam 0, wParam tells the direction, and 0 there stands for the next control. With
    // lParam 1, as at the end of this test, wParam is the window that is to get the focus.
    tvui::SendMessage(&dlg, WM_NEXTDLGCTL, 0, 0);
    EXPECT_EQ(QApplication::focusWidget(), e[4]);
    tvui::SendMessage(&dlg, WM_NEXTDLGCTL, 0, 0);
    EXPECT_EQ(QApplication::focusWidget(), e[0]) << "wrapped past the label";
    QTest::keyClick(e[0], Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), e[4]);

    // The text is there so that the selection can be seen: GotoDlgCtrl selects the content of the
    // edit besides giving it the focus.
    e[3]->setText(QStringLiteral("abc"));
    dlg.GotoDlgCtrl(1004);
    EXPECT_EQ(QApplication::focusWidget(), e[3]);
    EXPECT_EQ(e[3]->selectedText(), QStringLiteral("abc"));
    dlg.GotoDlgCtrl(4242);
    EXPECT_EQ(QApplication::focusWidget(), e[4]) << "a missing id: the next control";
    tvui::SendMessage(&dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(&dlg), 1);
    EXPECT_EQ(QApplication::focusWidget(), e[4]) << "only a control of the dialog takes the focus";
}

// A control that takes some of its notifications itself.
class ReflectingLineEdit : public QLineEdit, public CKWnd {
public:
    explicit ReflectingLineEdit(QWidget* parent) : QLineEdit(parent), CKWnd(this) {}
    // TRUE means that the control has taken the notification. For EN_CHANGE this keeps it from the
    // dialog, but EN_SETFOCUS reaches the dialog all the same, as the expected list in the next
    // test shows. Other codes, such as EN_KILLFOCUS, are left to the dialog.
    BOOL OnChildNotify(UINT code) override { return code == EN_CHANGE || code == EN_SETFOCUS; }
};

TEST(KitDialogCommands, ReflectionAndTheExchangeLockout) {
    TestDialog dlg;
    QLineEdit* plain = nullptr;
    ReflectingLineEdit* reflecting = nullptr;
    QPushButton* button = nullptr;
    dlg.build = [&](TestDialog* d) {
        plain = addCtrl<QLineEdit>(d, 1001);
        reflecting = addCtrl<ReflectingLineEdit>(d, 1002);
        button = addCtrl<QPushButton>(d, 1010);
        // The button must not take the focus on the click, or the EN_KILLFOCUS of the first edit
        // would come at the click and not with the later change of focus, and the expected order
        // would break.
        button->setFocusPolicy(Qt::NoFocus);
    };
    // Setting the text raises EN_CHANGE just as typing does. During the exchange that must not
    // reach the command handlers, which would otherwise react to values that are still being
    // loaded.
    dlg.exchange = [&](CDataExchange*) { plain->setText(QStringLiteral("loaded")); };
    dlg.make();
    EXPECT_TRUE(dlg.commands.empty()) << "the load raised EN_CHANGE during the exchange";
    ASSERT_TRUE(kittest::showActive(&dlg));
    // Showing the dialog moves the focus and so can record notifications of its own; the list
    // below is to hold just what the four actions cause.
    dlg.commands.clear();

    QTest::mouseClick(button, Qt::LeftButton);
    reflecting->setFocus();
    QTest::keyClicks(reflecting, QStringLiteral("1"));
    plain->setText(QStringLiteral("typed"));
    // Order matters here: the click comes first, then the edit losing the focus reports before the
    // one gaining it. The typed "1" leaves no entry, because the reflecting edit takes its own
    // EN_CHANGE.
    const std::vector<Command> expected{{1010, BN_CLICKED},
                                        {1001, int(EN_KILLFOCUS)},
                                        {1002, int(EN_SETFOCUS)}, // taken, still routed
                                        {1001, int(EN_CHANGE)}};
    EXPECT_EQ(dlg.commands, expected) << "the reflected EN_CHANGE stays with the control";

    dlg.commands.clear();
    EXPECT_FALSE(dlg.OnCommand(0, EN_CHANGE, plain)) << "id 0 is not routed";
    EXPECT_TRUE(dlg.commands.empty());
    // A null control marks a command that comes from no control, as from a menu; it is routed with
    // the code CN_COMMAND.
    dlg.OnCommand(1201, 0, nullptr);
    EXPECT_EQ(dlg.commands, (std::vector<Command>{{1201, CN_COMMAND}}));
    {
        CKNotifyLockout lock(&dlg);
        // Under the lock the notification is reported as handled but goes to nobody, so the count
        // below stays at the one command recorded for 1201.
        EXPECT_TRUE(dlg.OnCommand(1001, EN_CHANGE, plain));
    }
    EXPECT_EQ(dlg.commands.size(), 1u);
}

// A window of ours standing for the main frame: records the commands it gets.
class MainFrame : public QWidget, public CKWnd {
public:
    MainFrame() : CKWnd(this) {}
    BOOL OnCmdMsg(UINT id, int code, CCmdUI*) override {
        // TRUE tells the sender that the command was handled here.
        got.push_back({id, code});
        return TRUE;
    }
    std::vector<Command> got;
};

// A sample dialog in the spirit of the system's: lengths, a count, a choice and a check box.
class SampleDialog : public TestDialog {
public:
    double length = 25.4;
    int count = 3, kind = 0, keep = 1;

    SampleDialog() {
        build = [](TestDialog* d) {
            auto* grid = new QGridLayout(d);
            const auto row = [&](int r, const QString& text, QWidget* w, int id) {
                auto* label = new QLabel(text, d);
                label->setBuddy(w);
                grid->addWidget(label, r, 0);
                grid->addWidget(w, r, 1);
                tvui::SetDlgCtrlID(w, id);
            };
            auto* len = new CqnEdit(d);
            len->SetRange(QNEDIT_KIND_DOUBLE, 0, 1000);
            row(0, QStringLiteral("長さ(&L):"), len, 1001);
            auto* cnt = new CqnEdit(d);
            // The lower bound of 1 and the need for a number matter to the modal test, which makes
            // the exchange fail by leaving this field empty.
            cnt->SetRange(QNEDIT_KIND_INT, 1, 100);
            row(1, QStringLiteral("個数(&N):"), cnt, 1002);
            auto* combo = new QComboBox(d);
            combo->addItems({QStringLiteral("実線"), QStringLiteral("点線")});
            row(2, QStringLiteral("線種(&T):"), combo, 1003);
            auto* check = new QCheckBox(QStringLiteral("元の図形を残す(&K)"), d);
            grid->addWidget(check, 3, 0, 1, 2);
            tvui::SetDlgCtrlID(check, 1004);
            const char16_t* captions[] = {u"OK", u"ｷｬﾝｾﾙ", u"ﾍﾙﾌﾟ"};
            const int ids[] = {IDOK, IDCANCEL, IDHELP};
            for (int i = 0; i < 3; ++i) {
                auto* b = new QPushButton(QString::fromUtf16(captions[i]), d);
                grid->addWidget(b, 4 + i, 1);
                tvui::SetDlgCtrlID(b, ids[i]);
            }
            d->setWindowTitle(QStringLiteral("複写"));
        };
        // One function serves both directions: it fills the controls when the dialog opens and
        // reads them back on OK. The ids must match those given in the build function.
        exchange = [this](CDataExchange* pDX) {
            DDX_TextL(pDX, 1001, length);
            DDX_Text(pDX, 1002, count);
            DDX_CBIndex(pDX, 1003, kind);
            DDX_Check(pDX, 1004, keep);
        };
    }
    BOOL OnInitDialog() override {
        // The base call comes first because it loads the values. With kind 0 it selects the first
        // line type; the entry then added on top moves that selection to index 1, and this is what
        // OK reads back. In the other order index 0 would select the undefined entry.
        CqnDialog::OnInitDialog();
        AddCombUnknow(1003);
        return TRUE;
    }
};

// Answers the modal hook for the life of the object.
class DialogModalAnswer {
public:
    // Setting a handler returns the one it replaces, which the destructor puts back, so a test
    // leaves the hook as it found it.
    explicit DialogModalAnswer(plat::ModalDialogHandler h) : m_previous(plat::setModalDialogHandler(std::move(h))) {}
    ~DialogModalAnswer() { plat::setModalDialogHandler(std::move(m_previous)); }

private:
    plat::ModalDialogHandler m_previous;
};

TEST(KitDialogModal, OkRunsTheExchangeAndAFailedOneKeepsTheDialog) {
    kittest::ScopedDecimals decimals(3, 3, 3);
    tvtest::MessageBoxRecorder boxes; // the invalid count's own range message
    SampleDialog dlg;
    std::vector<UINT> templates;
    QString typed = QStringLiteral("2*3+1");
    int answer = IDOK;
    bool grabbed = false;
    // The hook stands in for the modal loop of DoModal. It captures the typed text and the answer
    // by reference, so changing those two variables between the runs scripts the next run.
    DialogModalAnswer hook([&](const plat::ModalDialogRequest& r) {
        templates.push_back(r.templateId);
        auto* d = static_cast<SampleDialog*>(r.dialog);
        // The value is already in the field, which shows that the load runs before the hook is
        // asked.
        EXPECT_EQ(tvui::GetCtrlText(d->GetDlgItem(1001)), QStringLiteral("25.4"));
        if (!grabbed) {
            grabbed = true;
            EXPECT_TRUE(d->grab().save(tvtest::artifactPath(QStringLiteral("kit_dialog_sample.png"))));
        }
        static_cast<QLineEdit*>(d->GetDlgItem(1002))->setText(typed);
        return answer;
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // The edit accepts an expression: 2*3+1 gives 7, which lies within 1 to 100 and replaces the
    // starting 3.
    EXPECT_EQ(dlg.count, 7);
    EXPECT_EQ(dlg.kind, 1) << "the undefined entry came first";
    EXPECT_EQ(templates, std::vector<UINT>{26900});

    typed = QString(); // the exchange fails: OK does not end the dialog
    // The hook answers IDOK, but an empty count fails the exchange and the dialog refuses to
    // close, which the caller sees as IDCANCEL. The OK handler did run, hence two runs in all, and
    // count keeps the 7 of the first run.
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.okRuns, 2);
    EXPECT_EQ(dlg.count, 7);

    // 50 would be a valid count, so the unchanged 7 shows that cancelling does not read the
    // controls back.
    typed = QStringLiteral("50");
    answer = IDCANCEL;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.count, 7);
    EXPECT_EQ(dlg.okRuns, 2);

    CqnDialog none;
    EXPECT_EQ(none.DoModal(), -1) << "no template";
    EXPECT_FALSE(none.Create(nullptr));
    EXPECT_FALSE(none.CreateVarFont(nullptr, nullptr));
}

TEST(KitDialogModal, EscapeCancelsAndHelpGoesToTheMainWindow) {
    MainFrame frame;
    tvui::setMainWindow(&frame);
    SampleDialog dlg;
    dlg.make();
    ASSERT_TRUE(kittest::showActive(&dlg));
    QTest::mouseClick(static_cast<QPushButton*>(dlg.GetDlgItem(IDHELP)), Qt::LeftButton);
    // The click on the button with IDHELP arrives at the main window as the command ID_HELP.
    EXPECT_EQ(frame.got, (std::vector<Command>{{ID_HELP, CN_COMMAND}}));
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), IDCANCEL);
    // Escape passes through the command routing as IDCANCEL, so a handler for cancelling sees the
    // key too.
    EXPECT_EQ(dlg.commands.back(), Command(IDCANCEL, CN_COMMAND));
    // The frame is a local object; the global pointer to it has to be cleared before it is
    // destroyed.
    tvui::setMainWindow(nullptr);
}

// Enter in a valid validated edit of a dialog only validates it: the focus stays and the
// default button is not pressed.
TEST(KitDialogModal, EnterInAValidEditStaysThere) {
    TestDialog dlg;
    CqnEdit* edit = nullptr;
    QPushButton* ok = nullptr;
    dlg.build = [&](TestDialog* d) {
        edit = addCtrl<CqnEdit>(d, 1001);
        edit->SetRange(QNEDIT_KIND_INT, 1, 10);
        ok = addCtrl<QPushButton>(d, IDOK);
        // In a plain Qt dialog Enter in an edit presses the default button. This one is here so
        // that a key passed on by the edit would show as a run of the OK handler.
        ok->setDefault(true);
    };
    dlg.make();
    ASSERT_TRUE(kittest::showActive(&dlg));
    edit->setFocus();
    edit->setText(QStringLiteral("5"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(dlg.entered, std::vector<UINT>{1001});
    EXPECT_EQ(dlg.okRuns, 0);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(QApplication::focusWidget(), edit);
}

TEST(KitDialogModal, ConstructorsResetTheControlMessages) {
    // These message numbers are static and so shared by all edits. The test spoils them first, so
    // that the values found afterwards can come only from the constructors.
    CqnEdit::sm_MsgEntKey = 0;
    CqnEdit::sm_MsgErrPro = 7;
    { CqnDialog d; }
    EXPECT_EQ(CqnEdit::sm_MsgEntKey, KWM_EDIT_ENTKEY);
    EXPECT_EQ(CqnEdit::sm_MsgErrPro, 0u);
    CqnEdit::sm_MsgFocus = 0;
    { CqnPropertyPage p(1, 0); }
    EXPECT_EQ(CqnEdit::sm_MsgFocus, KWM_EDIT_FOCUS);
}

// A dialog that turns the Enter-key message off must not take it from the pages opened before it.
TEST(KitDialogModal, EnterKeySwitchEndsWithItsDialog) {
    struct NoEnterDialog : CqnDialog {
        // The base constructor sets the shared message and this member is built after it, so the 0
        // wins while the dialog lives. Members are destroyed before the base, and that is when the
        // earlier message comes back.
        CqnEntKeyMsgScope entKey{0};
    };
    CqnPropertyPage page(1, 0);
    {
        NoEnterDialog d;
        EXPECT_EQ(CqnEdit::sm_MsgEntKey, 0u);
    }
    EXPECT_EQ(CqnEdit::sm_MsgEntKey, KWM_EDIT_ENTKEY);
}

// A dialog whose variable font the test gives.
class FontDialog : public TestDialog {
public:
    CFont varFont;
    CFont* GetVarFont() override { return &varFont; }
};

TEST(KitDialogFont, TheVariableFontInWholePoints) {
    struct Case {
        int pixels;    // 0: point size given
        double points;
        int dpi;
        int expected;
    };
    // Pixels become points as pixels * 72 / dpi, rounded: 16 at 96 dpi gives 12, and 15 gives
    // 11.25 and so 11. A size given in points ignores the dpi and is only rounded, 10.5 going up
    // to 11. A dpi of 0 gives 0 instead of a division by zero.
    const Case cases[] = {{16, 0, 96, 12}, {15, 0, 96, 11}, {0, 9, 96, 9}, {0, 9, 120, 9}, {0, 10.5, 96, 11}, {12, 0, 0, 0}};
    for (const Case& c : cases) {
        QFont f(QStringLiteral("IPAPGothic"));
        if (c.pixels)
            f.setPixelSize(c.pixels);
        else
            f.setPointSizeF(c.points);
        EXPECT_EQ(CqnDialog::VarFontPointSize(f, c.dpi), c.expected) << c.pixels << " " << c.points << " " << c.dpi;
    }

    FontDialog dlg;
    QFont big(QStringLiteral("IPAGothic"));
    big.setPixelSize(19);
    dlg.varFont = CFont(big);
    dlg.build = [](TestDialog* d) { addCtrl<QLineEdit>(d, 1001); };
    ASSERT_TRUE(dlg.CreateVarFont(nullptr, nullptr));
    // The expected size is worked out from the dialog's own dpi, since the same 19 pixels are a
    // different number of points on another screen.
    const int points = CqnDialog::VarFontPointSize(big, dlg.logicalDpiY());
    EXPECT_GT(points, 0);
    EXPECT_EQ(dlg.font().pointSize(), points);
    EXPECT_EQ(dlg.font().family(), big.family());
    // The controls take the size as well, not just the dialog.
    EXPECT_EQ(dlg.GetDlgItem(1001)->font().pointSize(), points);

    // The switch sends the font itself on opening.
    FontDialog sw;
    QFont small(QStringLiteral("IPAGothic"));
    small.setPointSize(7);
    sw.varFont = CFont(small);
    // With this switch set, the ordinary opening applies the variable font, without a call of
    // CreateVarFont.
    sw.m_bApplyVarFont = 1;
    sw.make();
    EXPECT_EQ(sw.font().pointSize(), 7);
}

// The wheel over a dialog does nothing; the overridable sees flags, delta and point.
class WheelDialog : public TestDialog {
public:
    BOOL OnMouseWheel(UINT flags, short delta, CPoint pt) override {
        seen.push_back({flags, delta, pt.x});
        return TestDialog::OnMouseWheel(flags, delta, pt);
    }
    std::vector<std::tuple<UINT, short, LONG>> seen;
};

TEST(KitDialogWheel, TheWheelDoesNothing) {
    WheelDialog dlg;
    dlg.make();
    // The local point (5, 5) and the global point (150, 60) differ on purpose: the handler must
    // get screen coordinates, so 150 is expected. The Control key arrives as the flag 0x0008.
    QWheelEvent e(QPointF(5, 5), QPointF(150, 60), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::ControlModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(&dlg, &e);
    // An accepted event is not passed on by Qt to the parent widget, so a window behind the dialog
    // does not scroll either.
    EXPECT_TRUE(e.isAccepted());
    ASSERT_EQ(dlg.seen.size(), 1u);
    EXPECT_EQ(dlg.seen[0], std::make_tuple(UINT(0x0008), short(-120), LONG(150)));
}

TEST(KitDialogAw, PlacementBesideTheAnchor) {
    const CRect d(0, 0, 1000, 800);
    struct Case {
        const char* what;
        CRect desk, anchor;
        CSize size;
        bool moved;
        CPoint pos;
    };
    // The place above is tried first, at anchor top minus height: 300 - 100 = 200. It may touch
    // the top edge. Failing that, the place below must end short of the bottom edge: 700 + 100 =
    // 800 is refused. Left edges are aligned unless the right side reaches the area's edge; then
    // right edges are, as in 990 - 200 = 790. If that passes the left edge too, nothing is moved.
    const Case cases[] = {
        {"above, left edges aligned", d, {100, 300, 400, 330}, {200, 100}, true, {100, 200}},
        {"touching the top: below", d, {100, 0, 400, 30}, {200, 100}, true, {100, 30}},
        {"just fits above", d, {100, 100, 400, 130}, {200, 100}, true, {100, 0}},
        {"neither above nor below: not moved", d, {100, 50, 400, 750}, {200, 100}, false, {}},
        {"below up to the bottom edge: not moved", d, {100, 50, 400, 700}, {200, 100}, false, {}},
        {"at the right edge: right edges aligned", d, {850, 300, 990, 330}, {200, 100}, true, {790, 200}},
        {"right edges aligned would leave the left: not moved", d, {0, 300, 150, 330}, {1000, 100}, false, {}},
        {"panel above the area: below", {0, 30, 1000, 800}, {100, 40, 400, 70}, {200, 50}, true, {100, 70}},
        {"second screen", {1000, 0, 2000, 800}, {1900, 300, 1990, 330}, {200, 100}, true, {1790, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPoint pos(-1, -1);
        // The position is compared only when the result is TRUE; on FALSE the caller must not rely
        // on it.
        EXPECT_EQ(CqnDialogAw::CalcAlignPos(c.desk, c.anchor, c.size, pos), c.moved ? TRUE : FALSE);
        if (c.moved) {
            EXPECT_EQ(pos, c.pos);
        }
    }

    // On the screen: an anchor at the top edge gets the dialog below it.
    const CRect desk = tvui::desktopRect(nullptr);
    // Without a frame the window's outer rectangle equals the geometry set here, so the expected
    // position can be computed exactly.
    QWidget anchor(nullptr, Qt::FramelessWindowHint);
    anchor.setGeometry(desk.left + 50, desk.top, 300, 40);
    anchor.show();
    CqnDialogAw dlg(26902, nullptr);
    dlg.resize(200, 120);
    // The anchor has to be attached before Create, which is where the dialog is placed.
    dlg.AttachWndTo(&anchor);
    ASSERT_TRUE(dlg.Create(nullptr));
    EXPECT_EQ(tvui::GetWindowRect(&dlg).TopLeft(), CPoint(desk.left + 50, desk.top + 40));

    // A gone anchor: the framework's place.
    CqnDialogAw lost(26902, nullptr);
    lost.resize(200, 120);
    lost.move(desk.left + 7, desk.top + 9);
    {
        // The anchor is destroyed at the end of this block, before the dialog is created. The
        // dialog must notice that and keep the position from move() rather than use a dead widget.
        QWidget gone;
        lost.AttachWndTo(&gone);
    }
    ASSERT_TRUE(lost.Create(nullptr));
    EXPECT_EQ(lost.pos(), QPoint(desk.left + 7, desk.top + 9));
}

} // namespace
