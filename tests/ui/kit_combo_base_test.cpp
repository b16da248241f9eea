// The combo box base (undefined, check and lock states, state colours, the edit), the CB_
// messages of the kit's combos, and the drive list.

#include "tests/ui/kit_combo_support.h"
#include "ui/kit/drv_combo.h"
#include "ui/kit/qn_combo.h"
#include "ui/kit/win_msg.h"

#include <QComboBox>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

using namespace Qt::Literals::StringLiterals;
using combotest::ComboTest;
using combotest::keepPicture;

constexpr int kCombo = 510;

// A combo of the kit filled with entries.
template <class C = CqnComboBox>
C* addCombo(qnedit_test::Host* host, bool editable, const QStringList& entries = {u"Alpha"_s, u"Beta"_s, u"Gamma"_s}) {
    C* c = host->add<C>(kCombo);
    c->ModifyStyle(CBS_TYPEMASK, editable ? CBS_DROPDOWN : CBS_DROPDOWNLIST);
    for (const QString& e : entries)
        c->AddString(e);
    return c;
}

// ---- Undefined, check and lock

TEST_F(ComboTest, ALeftClickOnAnUndefinedComboEndsTheStateOnceAndDoesNotOpenTheList) {
    for (const bool editable : {false, true}) {
        SCOPED_TRACE(editable ? "drop-down" : "drop-down list");
        // A new host for each pass starts with no recorded messages, so the counts below belong to
        // one kind of combo.
        host = std::make_unique<qnedit_test::Host>();
        CqnComboBox* c = addCombo(host.get(), editable);
        showActive();
        c->SetUndefState(TRUE);
        ASSERT_TRUE(c->IsUnDefState());
        // A click on the edit of a drop-down combo reaches the combo too.
        QWidget* target = editable ? static_cast<QWidget*>(c->lineEdit()) : c;
        // The point is near the left end, in the text area. For a drop-down combo that is the
        // edit, a separate widget whose clicks have to be passed on to the combo.
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, QPoint(8, target->height() / 2));
        EXPECT_FALSE(c->IsUnDefState());
        EXPECT_FALSE(c->GetDroppedState()) << "the click only ends the undefined state";
        const auto sent = host->received(KWM_COMB_CHXUNDEF);
        // Ending the state tells the parent once, with the combo's id in wParam.
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(std::get<1>(sent[0]), WPARAM(kCombo));
        if (editable) {
            EXPECT_FALSE(c->GetEdit()->IsUnDefState()) << "the edit leaves the state with the combo";
        }
        // The next click is an ordinary one.
        QTest::mouseClick(c, Qt::LeftButton, Qt::NoModifier, QPoint(c->width() - 6, c->height() / 2));
        // This click lands 6 pixels from the right edge, on the arrow. The list opens now, and the
        // count checked below stays at 1 because there was no undefined state left to end.
        EXPECT_TRUE(c->GetDroppedState());
        c->hidePopup();
        EXPECT_EQ(host->received(KWM_COMB_CHXUNDEF).size(), 1u);
    }
}

TEST_F(ComboTest, UndefinedIsRefusedWhileTheUserHasModifiedTheEdit) {
    CqnComboBox* c = addCombo(host.get(), true);
    showActive();
    c->setFocus();
    // Typing sets the modify flag, and that flag is what makes SetUndefState refuse. Going
    // undefined would otherwise hide what the user has just entered.
    QTest::keyClicks(c, "x");
    ASSERT_TRUE(c->GetModify());
    c->SetUndefState(TRUE);
    EXPECT_FALSE(c->IsUnDefState());
    // The refusal leaves the permission bit clear as well, so a later right click cannot make the
    // combo undefined either.
    EXPECT_FALSE(c->GetStateWord() & QNCOMB_UNDEFOK);
    // Clearing the modify flag is enough to lift the refusal. The typed text may stay.
    c->SetModify(FALSE);
    c->SetUndefState(TRUE);
    EXPECT_TRUE(c->IsUnDefState());
}

TEST_F(ComboTest, ARightClickTogglesTheCheckOfACheckableComboAndReportsCodeZero) {
    for (const bool editable : {false, true}) {
        SCOPED_TRACE(editable ? "drop-down" : "drop-down list");
        host = std::make_unique<qnedit_test::Host>();
        CqnComboBox* c = addCombo(host.get(), editable);
        showActive();
        // A right click toggles the check only after this call has made the combo checkable.
        c->SetCheckedState(TRUE);
        QWidget* target = editable ? static_cast<QWidget*>(c->lineEdit()) : c;
        QTest::mouseClick(target, Qt::RightButton, Qt::NoModifier, QPoint(8, target->height() / 2));
        EXPECT_EQ(tvui::SendMessage(c, BM_GETCHECK), 1);
        const auto commands = host->received(WM_COMMAND);
        ASSERT_EQ(commands.size(), 1u);
        // The command carries the id in the low word and 0 in the high word, where selection
        // changes carry a CBN_ code. A parent can tell the two apart by that.
        EXPECT_EQ(std::get<1>(commands[0]), WPARAM(MAKELONG(kCombo, 0)));
        // The cast fixes which pointer is compared: the address of the QWidget part, which may
        // differ from that of the combo object.
        EXPECT_EQ(std::get<2>(commands[0]), LPARAM(static_cast<QWidget*>(c)));
        QTest::mouseClick(target, Qt::RightButton, Qt::NoModifier, QPoint(8, target->height() / 2));
        EXPECT_EQ(tvui::SendMessage(c, BM_GETCHECK), 0);
        EXPECT_EQ(host->received(WM_COMMAND).size(), 2u);
        EXPECT_EQ(menus, 0) << "no context menu";
        // A left click unchecks.
        tvui::SendMessage(c, BM_SETCHECK, 1);
        // The click is on the arrow, so besides unchecking it may open the list. That is why
        // hidePopup follows before the state is read.
        QTest::mouseClick(c, Qt::LeftButton, Qt::NoModifier, QPoint(c->width() - 6, c->height() / 2));
        c->hidePopup();
        EXPECT_EQ(tvui::SendMessage(c, BM_GETCHECK), 0);
    }
}

TEST_F(ComboTest, ARightClickMakesTheComboUndefinedAgainWhereThatIsAllowed) {
    CqnComboBox* c = addCombo(host.get(), false);
    showActive();
    QTest::mouseClick(c, Qt::RightButton);
    EXPECT_FALSE(c->IsUnDefState()) << "undefined was never allowed";
    // This call does two things: it makes the combo undefined now and allows the state from then
    // on. The left click below ends only the state, so the right click after it can bring the
    // state back.
    c->SetUndefState(TRUE);
    QTest::mouseClick(c, Qt::LeftButton);
    ASSERT_FALSE(c->IsUnDefState());
    QTest::mouseClick(c, Qt::RightButton);
    EXPECT_TRUE(c->IsUnDefState());
    // Unlike the toggling of a check, going undefined by a right click sends the parent no
    // command.
    EXPECT_TRUE(host->received(WM_COMMAND).empty());
    // SetUndefState(FALSE) forbids it, unless asked to keep it allowed.
    c->SetUndefState(FALSE, TRUE);
    QTest::mouseClick(c, Qt::RightButton);
    EXPECT_TRUE(c->IsUnDefState());
    // Without the second argument the permission goes too, and the right click that follows has no
    // effect.
    c->SetUndefState(FALSE);
    QTest::mouseClick(c, Qt::RightButton);
    EXPECT_FALSE(c->IsUnDefState());
}

TEST_F(ComboTest, BmSetCheckOnlyChecksACheckableCombo) {
    CqnComboBox* c = addCombo(host.get(), false);
    // The answer says whether the combo accepts a check and not what the check is now: 0 for a
    // combo that is not checkable, and 1 further down even where the value 2 unchecks it.
    EXPECT_EQ(tvui::SendMessage(c, BM_SETCHECK, 1), 0);
    EXPECT_EQ(tvui::SendMessage(c, BM_GETCHECK), 0);
    c->SetCheckedState(TRUE);
    EXPECT_EQ(tvui::SendMessage(c, BM_SETCHECK, 1), 1);
    EXPECT_TRUE(c->IsCheckedState());
    EXPECT_EQ(tvui::SendMessage(c, BM_SETCHECK, 2), 1) << "anything but 1 unchecks";
    EXPECT_FALSE(c->IsCheckedState());
    tvui::SendMessage(c, BM_SETCHECK, 1);
    // Taking the permission away also removes a check that is set, so no combo is left checked
    // without being checkable.
    c->SetCheckedState(FALSE);
    EXPECT_EQ(c->GetStateWord() & (QNCOMB_CHECKED | QNCOMB_CHECKABLE), 0);
}

TEST_F(ComboTest, AReadOnlyComboTakesNoClicksOrKeys) {
    CqnComboBox* c = addCombo(host.get(), false);
    showActive();
    c->SetCurSel(0);
    // The flag is read at the time of the click or key, so it can be set and cleared on a visible
    // combo without any further call.
    c->m_bReadOnly = 1;
    QTest::mouseClick(c, Qt::LeftButton);
    EXPECT_FALSE(c->GetDroppedState());
    c->setFocus();
    QTest::keyClick(c, Qt::Key_Down);
    EXPECT_EQ(c->GetCurSel(), 0);
    c->m_bReadOnly = 0;
    QTest::keyClick(c, Qt::Key_Down);
    EXPECT_EQ(c->GetCurSel(), 1);
    // Only the second Down counts. The refused key sends nothing, and neither does SetCurSel at
    // the start, since a change made by the program is not reported.
    EXPECT_EQ(commandCount(kCombo, CBN_SELCHANGE), 1);
}

TEST_F(ComboTest, StateColoursShowUndefinedGreyAndCheckedBlack) {
    CqnComboBox* c = addCombo(host.get(), false);
    c->SetCurSel(1);
    showActive();
    // One pixel in from the corner of the selection field is background and not text, so the pixel
    // shows the state colour alone.
    const QPoint probe = c->SelectionFieldRect().topLeft() + QPoint(1, 1);
    const QColor plain = keepPicture(c, u"kit_combo_state_plain.png"_s).pixelColor(probe);
    c->SetUndefState(TRUE);
    EXPECT_EQ(keepPicture(c, u"kit_combo_state_undefined.png"_s).pixelColor(probe), QColor(128, 128, 128));
    // The undefined state is ended before the check is set, so the next picture shows the check's
    // colour by itself.
    c->SetUndefState(FALSE);
    c->SetCheckedState(TRUE);
    tvui::SendMessage(c, BM_SETCHECK, 1);
    EXPECT_EQ(keepPicture(c, u"kit_combo_state_checked.png"_s).pixelColor(probe), QColor(0, 0, 0));
    c->setEnabled(false);
    EXPECT_EQ(c->grab().toImage().pixelColor(probe) == QColor(0, 0, 0), false) << "a disabled combo has no state colour";
    // If the plain field were black already, the black pixel of the checked state would prove
    // nothing.
    EXPECT_NE(plain, QColor(0, 0, 0));
}

// ---- The edit

TEST_F(ComboTest, TheEditReportsToTheCombosParentAndEnterRunsDoEditEnter) {
    // Counts the calls of the virtual hooks that the edit triggers in its combo. The inherited
    // constructors let the host create it like any other combo.
    struct Recorder : CqnComboBox {
        using CqnComboBox::CqnComboBox;
        int enters = 0, kills = 0, sets = 0;
        void DoEditEnter() override { ++enters; }
        void DoKillFocus() override { ++kills; }
        void DoSetFocus() override { ++sets; }
    };
    auto* c = host->add<Recorder>(kCombo);
    QLineEdit* other = addOther();
    showActive();
    ASSERT_NE(c->GetEdit(), nullptr);
    // The edit is a child of the combo, yet its top parent is the combo's parent. Its messages go
    // there directly.
    EXPECT_EQ(c->GetEdit()->GetTopParent(), host.get());
    c->setFocus();
    EXPECT_EQ(c->sets, 1);
    QTest::keyClicks(c, "ab");
    QTest::keyClick(c, Qt::Key_Return);
    EXPECT_EQ(c->enters, 1);
    const auto enter = host->received(KWM_EDIT_ENTKEY);
    ASSERT_EQ(enter.size(), 1u);
    // The message carries the edit's own fixed id and not kCombo, so a parent with several combos
    // cannot tell them apart by wParam.
    EXPECT_EQ(std::get<1>(enter[0]), WPARAM(CqnComboEdit::kEditId));
    // Not answered, Enter asks the parent for the next control.
    const auto next = host->received(WM_NEXTDLGCTL);
    ASSERT_EQ(next.size(), 1u);
    // A wParam of 0 in WM_NEXTDLGCTL means the next control, and 1 would mean the previous one.
    EXPECT_EQ(std::get<1>(next[0]), 0u);
    EXPECT_EQ(c->kills, 0);
    other->setFocus();
    EXPECT_EQ(c->kills, 1) << "the edit's focus loss reaches the combo";
    // The messages about the focus are counted only after the queue has run, while the hooks
    // DoSetFocus and DoKillFocus have already been called.
    QCoreApplication::processEvents();
    EXPECT_EQ(host->received(KWM_EDIT_FOCUS).size(), 2u) << "gained and lost";
}

TEST_F(ComboTest, LimitLengthCapsTheEditAndTheSelectionIsRememberedWhenTheFocusLeaves) {
    CqnComboBox* c = addCombo(host.get(), true, {});
    QLineEdit* other = addOther();
    int start = 0, end = 0;
    c->GetCombEditPos(start, end);
    EXPECT_EQ(std::make_pair(start, end), std::make_pair(-1, -1)) << "nothing remembered yet";
    showActive();
    c->LimitLength(4);
    c->setFocus();
    QTest::keyClicks(c, "ABCDEFG");
    QString text;
    c->GetCombEditText(text);
    EXPECT_EQ(text, u"ABCD"_s);
    // Qt takes a start and a length, while GetCombEditPos gives a start and an end: 1 and 2
    // characters become 1 and 3.
    c->lineEdit()->setSelection(1, 2);
    c->GetCombEditPos(start, end);
    EXPECT_EQ(std::make_pair(start, end), std::make_pair(1, 3)) << "the focused edit's selection";
    // The position has to be stored when the focus leaves, so that a caller such as a button can
    // still insert text at the place the user had selected.
    other->setFocus();
    c->GetCombEditPos(start, end);
    EXPECT_EQ(std::make_pair(start, end), std::make_pair(1, 3)) << "remembered at the focus loss";
    // A list combo has no edit.
    CqnComboBox* list = addCombo(host.get(), false);
    // Both variables still hold 1 and 3 from above, and text holds ABCD. A combo without an edit
    // has to overwrite them, so that callers do not go on with old values.
    list->GetCombEditPos(start, end);
    EXPECT_EQ(std::make_pair(start, end), std::make_pair(-1, -1));
    list->GetCombEditText(text);
    EXPECT_TRUE(text.isEmpty());
    EXPECT_EQ(list->GetModify(), FALSE);
}

TEST_F(ComboTest, TabGoesToDoEditTabOnlyWhileTheComboHandlesIt) {
    struct Recorder : CqnComboBox {
        using CqnComboBox::CqnComboBox;
        std::vector<std::pair<UINT, bool>> tabs;
        // Takes down the message and the shift state of each key, so that the order of presses and
        // releases can be compared afterwards.
        void DoEditTab(KKeyMsg* msg) override { tabs.push_back({msg->message, msg->shift}); }
    };
    auto* c = host->add<Recorder>(kCombo);
    QLineEdit* other = addOther();
    showActive();
    c->setFocus();
    // Handling Tab is off by default. The key then follows the normal focus order and the hook is
    // not called.
    QTest::keyClick(c, Qt::Key_Tab);
    EXPECT_TRUE(other->hasFocus()) << "Tab walks on";
    EXPECT_TRUE(c->tabs.empty());
    c->EnableDoTab(TRUE);
    c->setFocus();
    QTest::keyClick(c, Qt::Key_Tab);
    // Qt reports Shift+Tab as a key of its own, Key_Backtab. The hook has to see it as the same
    // key with shift set.
    QTest::keyClick(c, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(c->hasFocus()) << "the key is swallowed";
    // A key click is a press and a release and both reach the hook, so two clicks give four
    // entries. An override that should act once per key has to look at the message.
    const std::vector<std::pair<UINT, bool>> expected{
        {WM_KEYDOWN, false}, {WM_KEYUP, false}, {WM_KEYDOWN, true}, {WM_KEYUP, true}};
    EXPECT_EQ(c->tabs, expected);
}

TEST_F(ComboTest, EditEnableColoursTheEditOnlyWhileUndefined) {
    CqnComboBox* c = addCombo(host.get(), true);
    // The call alone changes no colour. It prepares the edit to follow the undefined state, so the
    // colour bit comes and goes with SetUndefState below.
    c->EditEnable();
    EXPECT_FALSE(c->GetEdit()->GetAttr() & QNEDIT_COLOR);
    c->SetUndefState(TRUE);
    EXPECT_TRUE(c->GetEdit()->GetAttr() & QNEDIT_COLOR);
    EXPECT_EQ(qnedit_test::base(c->GetEdit()), QColor(128, 128, 128));
    c->SetUndefState(FALSE);
    EXPECT_FALSE(c->GetEdit()->GetAttr() & QNEDIT_COLOR);
}

TEST_F(ComboTest, AToolbarComboKeepsAPlainEdit) {
    CqnComboBox* c = addCombo(host.get(), true);
    ASSERT_NE(c->GetEdit(), nullptr);
    c->SetCombEditText(u"keep"_s);
    // Replaces the combo's own edit with a plain QLineEdit and carries the text over. GetEdit
    // answers null from here on, so callers have to go through lineEdit.
    c->SetToolbarCombo();
    EXPECT_EQ(c->GetEdit(), nullptr);
    ASSERT_NE(c->lineEdit(), nullptr);
    EXPECT_EQ(c->lineEdit()->text(), u"keep"_s);
    // Subclassing normally provides the special edit. For a toolbar combo it must not bring it
    // back.
    c->PreSubclassWindow();
    EXPECT_EQ(c->GetEdit(), nullptr);
}

TEST_F(ComboTest, AComboTakesThePlaceOfATemplatePlaceholder) {
    // The placeholder has entries, item data, a selection and an id of its own, so each of them
    // can be checked after the exchange.
    auto* holder = new QComboBox(host.get());
    host->layout()->addWidget(holder);
    holder->setEditable(true);
    holder->addItem(u"one"_s, 11);
    holder->addItem(u"two"_s, 22);
    holder->setCurrentIndex(1);
    tvui::SetDlgCtrlID(holder, kCombo);
    QLineEdit* after = addOther();
    auto* c = new CqnComboBox;
    // The new combo has no parent until this call, which puts it into the host under the same id
    // and takes over the placeholder's entries and selection.
    ASSERT_TRUE(c->SubclassDlgItem(kCombo, host.get()));
    EXPECT_EQ(tvui::GetDlgItem(host.get(), kCombo), c);
    // The tab order follows the control order, so the combo has to stand before the control that
    // was added after the placeholder and not at the end.
    EXPECT_EQ(tvui::GetDlgItems(host.get()).indexOf(c), 0) << "the placeholder's place in the control order";
    EXPECT_EQ(tvui::GetDlgItems(host.get()).indexOf(after), 1);
    EXPECT_EQ(c->GetCount(), 2);
    EXPECT_EQ(c->GetItemData(1), 22u);
    EXPECT_EQ(c->GetCurSel(), 1);
    EXPECT_NE(c->GetEdit(), nullptr);
    EXPECT_EQ(c->GetStateWord(), QNCOMB_COLOR);
    EXPECT_FALSE(c->SubclassDlgItem(9999, host.get()));
    // The combo's notifications are wired under its id.
    showActive();
    c->setFocus();
    // Entry 1 was taken over as the selection, so Up moves to 0 and is a real change to report.
    QTest::keyClick(c, Qt::Key_Up);
    EXPECT_EQ(commandCount(kCombo, CBN_SELCHANGE), 1);
}

// ---- The CB_ messages

TEST_F(ComboTest, FindStringSearchesAfterTheStartAndWrapsRound) {
    CqnComboBox* c = addCombo(host.get(), false, {u"apple"_s, u"Banana"_s, u"apricot"_s});
    struct Case {
        int start;
        const char16_t* text;
        bool exact;
        int found;
    };
    // The search begins behind start and comes back to start itself last. From 1, "banana" is
    // compared with entries 2 and 0 before entry 1 matches. An empty text matches whatever comes
    // next, so 0 gives 1. Case is ignored, and only the exact form needs the whole text, which is
    // why "Ban" fails there.
    const Case cases[] = {
        {-1, u"AP", false, 0}, {0, u"ap", false, 2}, {2, u"ap", false, 0}, {1, u"banana", false, 1},
        {-1, u"", false, 0},   {0, u"", false, 1},   {-1, u"BANANA", true, 1}, {-1, u"Ban", true, CB_ERR},
        {-1, u"cherry", false, CB_ERR}, {7, u"apr", false, 2},
    };
    for (const Case& k : cases) {
        const UINT message = k.exact ? CB_FINDSTRINGEXACT : CB_FINDSTRING;
        // The start of -1 goes through the unsigned WPARAM, and the combo has to read it back as a
        // signed number to begin at entry 0.
        EXPECT_EQ(tvui::SendMessage(c, message, WPARAM(k.start), LPARAM(k.text)), k.found)
            << QString::fromUtf16(k.text).toStdString() << " from " << k.start;
    }
    c->SetCurSel(1);
    EXPECT_EQ(c->SelectString(-1, u"cher"_s), CB_ERR);
    EXPECT_EQ(c->GetCurSel(), 1) << "an unknown text leaves the selection";
    EXPECT_EQ(c->SelectString(-1, u"apr"_s), 2);
    EXPECT_EQ(c->GetCurSel(), 2);
}

TEST_F(ComboTest, StringsAddedToAnEmptyOrSortedComboKeepWindowsOrderAndSelection) {
    CqnComboBox* c = addCombo(host.get(), true, {});
    // Sorting is applied as each string is added, so the style has to be set before the first
    // CB_ADDSTRING.
    c->ModifyStyle(0, CBS_SORT);
    c->SetCombEditText(u"typed"_s);
    for (const char16_t* s : {u"b", u"A", u"c", u"B2", u"a0"})
        tvui::SendMessage(c, CB_ADDSTRING, 0, LPARAM(s));
    QStringList order;
    for (int i = 0; i < c->GetCount(); ++i)
        order << c->GetLBText(i);
    // The order ignores case: a0 comes before b and B2 before c. An order by character code would
    // put B2 ahead of a0.
    EXPECT_EQ(order, (QStringList{u"A"_s, u"a0"_s, u"b"_s, u"B2"_s, u"c"_s}));
    EXPECT_EQ(c->GetCurSel(), CB_ERR) << "adding selects nothing";
    EXPECT_EQ(c->lineEdit()->text(), u"typed"_s);
    EXPECT_EQ(c->InsertString(1, u"zz"_s), 1) << "inserting ignores the sort";
    EXPECT_EQ(c->GetLBText(1), u"zz"_s);
    char16_t buffer[8] = {};
    // After the insertion the list is A, zz, a0, b, B2, c, so position 4 is B2. The answer is the
    // length without the terminating null, which the buffer has to have room for as well.
    EXPECT_EQ(tvui::SendMessage(c, CB_GETLBTEXT, 4, LPARAM(buffer)), 2);
    EXPECT_EQ(QString::fromUtf16(buffer), u"B2"_s);
    EXPECT_EQ(tvui::SendMessage(c, CB_GETLBTEXTLEN, 9), CB_ERR);
    EXPECT_EQ(tvui::SendMessage(c, CB_SETITEMDATA, 2, 77), TRUE);
    EXPECT_EQ(c->GetItemData(2), 77u);
    EXPECT_EQ(tvui::SendMessage(c, CB_GETITEMDATA, 40), CB_ERR);
}

TEST_F(ComboTest, DeletingTheSelectedEntryLeavesNoSelectionAndTheEditText) {
    CqnComboBox* c = addCombo(host.get(), true);
    c->SetCurSel(1);
    // The answer is the number of entries left. Beta was the selected entry, so the selection goes
    // with it, but the edit keeps its text.
    EXPECT_EQ(c->DeleteString(1), 2);
    EXPECT_EQ(c->GetCurSel(), CB_ERR);
    EXPECT_EQ(c->lineEdit()->text(), u"Beta"_s);
    // Alpha and Gamma are left and this selects Gamma. Deleting Alpha then moves Gamma, and the
    // selection with it, from 1 to 0.
    c->SetCurSel(1);
    EXPECT_EQ(c->DeleteString(0), 1);
    EXPECT_EQ(c->GetCurSel(), 0) << "the selection moves with its entry";
    EXPECT_EQ(c->DeleteString(5), CB_ERR);
    // A position outside the list is answered with CB_ERR, but the call still has an effect: it
    // clears both the selection and the edit. DeleteString with a bad position changes nothing.
    EXPECT_EQ(c->SetCurSel(5), CB_ERR);
    EXPECT_EQ(c->GetCurSel(), CB_ERR);
    EXPECT_TRUE(c->lineEdit()->text().isEmpty()) << "no selection clears the edit";
}

TEST_F(ComboTest, TypingDropsTheListSelectionButKeepsTheText) {
    CqnComboBox* c = addCombo(host.get(), true);
    showActive();
    c->SetCurSel(1);
    c->setFocus();
    // Without this the x could go to another place or replace selected text, and the result would
    // not be "Betax".
    c->lineEdit()->end(false);
    QTest::keyClicks(c, "x");
    EXPECT_EQ(c->GetCurSel(), CB_ERR);
    EXPECT_EQ(c->lineEdit()->text(), u"Betax"_s);
    EXPECT_TRUE(c->GetModify()) << "the user's change stays a change";
    EXPECT_EQ(commandCount(kCombo, CBN_EDITCHANGE), 1);
    // An editable QComboBox normally adds the typed text to its list on Enter. The kit's combo
    // must not do that, so the count stays at 3.
    QTest::keyClick(c, Qt::Key_Return);
    EXPECT_EQ(c->GetCount(), 3) << "Enter neither inserts nor chooses";
    EXPECT_EQ(c->GetCurSel(), CB_ERR);
}

TEST_F(ComboTest, ItemHeightsSizeTheSelectionFieldAndTheEntries) {
    CqnComboBox* c = addCombo(host.get(), false);
    const int field = c->GetItemHeight(-1);
    EXPECT_GT(field, 0);
    const int height = c->sizeHint().height();
    // Index -1 means the selection field and 0 or more an entry. The frame around the field stays
    // the same, so 10 more pixels in the field make the whole combo 10 higher.
    EXPECT_EQ(c->SetItemHeight(-1, field + 10), 0);
    EXPECT_EQ(c->sizeHint().height(), height + 10);
    EXPECT_EQ(c->SetItemHeight(0, 30), 0);
    EXPECT_EQ(c->GetItemHeight(0), 30);
    // A height of 0 is refused with CB_ERR, while success is answered with 0.
    EXPECT_EQ(c->SetItemHeight(0, 0), CB_ERR);
    EXPECT_EQ(c->SetDroppedWidth(300), 300);
    EXPECT_EQ(c->GetDroppedWidth(), 300);
}

// ---- The drive list

class DriveTest : public ComboTest {
protected:
    void SetUp() override {
        ComboTest::SetUp();
        // One flag for each volume in the order of the list below. Index 2, the CD, starts as not
        // ready.
        ready = {true, true, false, true, true};
        previous = tvui::setDriveSource({[] {
                                             return std::vector<KDriveVolume>{
                                                 {u"/srv/odd"_s, u"ODD"_s, QNDRV_OTHER},
                                                 {u"/"_s, u"SYSTEM"_s, QNDRV_FIXED},
                                                 {u"/media/cd"_s, u"DISC"_s, QNDRV_CDROM},
                                                 {u"/media/stick"_s, u"STICK"_s, QNDRV_REMOVABLE},
                                                 {u"/run/ram"_s, u"RAM"_s, QNDRV_RAMDISK},
                                             };
                                         },
                                         [this](const QString& root) {
                                             // The roots stand in the same order as the volumes,
                                             // so the index found here also selects the flag. An
                                             // unknown root counts as not ready.
                                             static const QStringList roots{u"/srv/odd"_s, u"/"_s, u"/media/cd"_s,
                                                                           u"/media/stick"_s, u"/run/ram"_s};
                                             const qsizetype i = roots.indexOf(root);
                                             return i >= 0 && ready[size_t(i)];
                                         }});
        drive = host->add<CqnDrvComboBox>(kCombo);
        // Init reads the volumes, so the source has to be in place and the combo in the host
        // before this call.
        drive->Init();
    }
    void TearDown() override {
        // The source holds a lambda that captures this fixture. It has to be replaced before the
        // fixture is destroyed, or a later call would use a dangling pointer.
        tvui::setDriveSource(std::move(previous));
        ComboTest::TearDown();
    }
    std::vector<bool> ready;
    KDriveSource previous;
    CqnDrvComboBox* drive = nullptr;
};

TEST_F(DriveTest, TheVolumesBecomeTheDrivesWithTheirNumberTypeAndLabel) {
    ASSERT_EQ(drive->GetCount(), 5);
    // Only the fixed disk and the RAM disk show their label. The other texts end with the blank
    // that separates root and label.
    const QStringList texts{u"/srv/odd "_s, u"/ SYSTEM"_s, u"/media/cd "_s, u"/media/stick "_s, u"/run/ram RAM"_s};
    // The low byte is the number of the drive and the high byte its type: 0x201 is drive 1 of type
    // 2, and 0x504 is drive 4 of type 5.
    const quintptr words[] = {0x000, 0x201, 0x402, 0x103, 0x504};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(drive->GetLBText(i), texts[i]);
        EXPECT_EQ(drive->GetItemData(i), words[i]);
    }
    EXPECT_EQ(drive->GetCurrentDrv(), -1);
    auto* loose = new CqnDrvComboBox;
    loose->Init();
    EXPECT_EQ(loose->GetCount(), 0) << "no window, no list";
    EXPECT_EQ(loose->GetCurrentDrv(), -1);
    // No host owns this combo, so the test has to delete it itself.
    delete loose;
}

TEST_F(DriveTest, AnItemOfTypeZeroAndNumberZeroReadsBackZero) {
    // Drive 0 of type 0 has the item word 0. It has to read back as drive 0, distinct from the -1
    // that stands for no selection.
    EXPECT_EQ(drive->SetCuurentDrv(0, FALSE), 1);
    EXPECT_EQ(drive->GetCurSel(), 0);
    EXPECT_EQ(drive->GetCurrentDrv(), 0);
}

TEST_F(DriveTest, ChoosingAVolumeThatIsNotReadySnapsBackUnseenByTheParent) {
    showActive();
    ASSERT_EQ(drive->SetCuurentDrv(1, FALSE), 1);
    drive->setFocus();
    // Down goes from drive 1 to the CD at 2. The combo asks whether it is ready, finds that it is
    // not and returns to 1 before the parent hears of a change.
    QTest::keyClick(drive, Qt::Key_Down);
    EXPECT_EQ(drive->GetCurrentDrv(), 1) << "the CD without a disc is refused";
    EXPECT_EQ(commandCount(kCombo, CBN_SELCHANGE), 0);
    // The item whose word is 0 is refused as well.
    combotest::clickListEntry(drive, 0);
    // The flag of volume 0 is true, so the refusal comes from its item word and not from
    // readiness. Selecting the same drive with SetCuurentDrv does work.
    EXPECT_EQ(drive->GetCurrentDrv(), 1);
    EXPECT_EQ(commandCount(kCombo, CBN_SELCHANGE), 0);
    // A ready volume goes through.
    combotest::clickListEntry(drive, 3);
    EXPECT_EQ(drive->GetCurrentDrv(), 3);
    EXPECT_EQ(commandCount(kCombo, CBN_SELCHANGE), 1);
    // The disc arrives.
    ready[2] = true;
    // Up goes from 3 to 2. Readiness is asked at each choice and not remembered from Init, so the
    // CD is accepted now.
    QTest::keyClick(drive, Qt::Key_Up);
    EXPECT_EQ(drive->GetCurrentDrv(), 2);
    EXPECT_EQ(commandCount(kCombo, CBN_SELCHANGE), 2);
}

TEST_F(DriveTest, SetCurrentDriveSelectsOnlyAReadyDriveAndPostsTheChangeWhenAsked) {
    // Drive 2 exists but is not ready, and drive 9 does not exist. Both answer 0, keep the
    // selection empty and post nothing, although a message was asked for.
    EXPECT_EQ(drive->SetCuurentDrv(2, TRUE), 0);
    EXPECT_EQ(drive->SetCuurentDrv(9, TRUE), 0);
    EXPECT_EQ(drive->GetCurSel(), CB_ERR);
    EXPECT_EQ(tvui::PostedMessageCount(host.get(), WM_COMMAND), 0);
    EXPECT_EQ(drive->SetCuurentDrv(4, TRUE), 1);
    // The change is posted and not sent, so the parent receives it only when the events run.
    EXPECT_EQ(tvui::PostedMessageCount(host.get(), WM_COMMAND), 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(commandCount(kCombo, CBN_SELCHANGE), 1);
    EXPECT_EQ(drive->GetCurrentDrv(), 4);
}

TEST_F(DriveTest, TheListShowsEachDriveWithItsPicture) {
    drive->resize(260, drive->sizeHint().height());
    drive->SetCuurentDrv(1, FALSE);
    showActive();
    // The loop below looks at every pixel of the field and the list. Pure blue is the mask colour
    // of the pictures, and a single such pixel means that one was drawn without its transparency.
    const QImage field = keepPicture(drive, u"kit_drive_combo.png"_s);
    EXPECT_GE(drive->GetItemHeight(-1), 17);
    drive->showPopup();
    const QImage list = keepPicture(drive->view(), u"kit_drive_combo_list.png"_s);
    drive->hidePopup();
    // The pictures are drawn without their blue mask.
    for (const QImage* image : {&field, &list})
        for (int y = 0; y < image->height(); ++y)
            for (int x = 0; x < image->width(); ++x)
                ASSERT_NE(image->pixelColor(x, y), QColor(0, 0, 255)) << x << "," << y;
}

TEST(DriveTypes, FileSystemKindsGiveTheDriveTypes) {
    // The kinds are matched without regard to case, as UDF shows. Names that are not known, and
    // the empty name, give QNDRV_OTHER and not an error.
    const std::pair<const char*, int> cases[] = {
        {"iso9660", QNDRV_CDROM}, {"UDF", QNDRV_CDROM},        {"tmpfs", QNDRV_RAMDISK}, {"nfs4", QNDRV_REMOTE},
        {"cifs", QNDRV_REMOTE},   {"fuse.sshfs", QNDRV_REMOTE}, {"vfat", QNDRV_REMOVABLE}, {"exfat", QNDRV_REMOVABLE},
        {"ext4", QNDRV_FIXED},    {"btrfs", QNDRV_FIXED},      {"proc", QNDRV_OTHER},    {"", QNDRV_OTHER},
    };
    for (const auto& [kind, type] : cases)
        EXPECT_EQ(tvui::driveTypeOfFileSystem(kind), type) << kind;
}

TEST(DriveTypes, TheSystemsRootIsAReadyVolume) {
    bool root = false;
    // This test uses the real system and not the invented volumes, so it can rely only on what a
    // Unix machine has for certain: a root at "/".
    for (const KDriveVolume& v : tvui::systemDriveVolumes())
        root = root || v.root == u"/"_s;
    EXPECT_TRUE(root);
    EXPECT_TRUE(tvui::systemDriveReady(u"/"_s));
    EXPECT_FALSE(tvui::systemDriveReady(u"/no/such/volume/here"_s));
}

} // namespace
