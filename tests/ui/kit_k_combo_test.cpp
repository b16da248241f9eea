// The font, layer, scale, mode and on/off combos and the plain combo with a readable edit:
// what the user types is checked through real keys.

#include "db/text/font_global.h"
#include "db/text/font_table.h"
#include "res/zil_res.h"
#include "tests/ui/kit_combo_support.h"
#include "tests/ui/kit_dialog_support.h"
#include "ui/kit/k_combos.h"
#include "ui/kit/win_msg.h"

#include <QKeyEvent>
#include <QLineEdit>

#include <vector>

namespace {

using namespace Qt::Literals::StringLiterals;
using combotest::ComboTest;
using combotest::keepPicture;

constexpr int kKCombo = 540, kBefore = 541, kAfter = 542;

// ---- Font combo

// The global font table: the third font sorts first.
class FontComboTest : public ComboTest {
protected:
    void SetUp() override {
        ComboTest::SetUp();
        _kGlobalResetFont();
        for (const auto& [name, kind] : {std::pair{u"tvstroke"_s, 0}, {u"Times"_s, 1}, {u"Arial"_s, 1},
                                         {u"Courier"_s, 1}, {u"Arial Narrow"_s, 1}})
            kGlobalGetFont()->ckAddFont(name, BYTE(kind));
        CZlFont::sm_cnStroke = 1;
    }
    void TearDown() override {
        ComboTest::TearDown();
        _kGlobalResetFont();
    }
    // A dialog with an edit, the font combo and another edit, shown and active.
    template <class C = CkFontComboBox>
    C* makeDialog() {
        dialog = std::make_unique<kittest::TestDialog>();
        C* combo = nullptr;
        dialog->build = [&](kittest::TestDialog* d) {
            kittest::addCtrl<QLineEdit>(d, kBefore);
            combo = kittest::addCtrl<C>(d, kKCombo);
            kittest::addCtrl<QLineEdit>(d, kAfter);
        };
        dialog->make();
        combo->Initialize();
        return combo;
    }
    int postedCommands() const { return tvui::PostedMessageCount(dialog.get(), WM_COMMAND); }
    QWidget* item(int id) const { return tvui::GetDlgItem(dialog.get(), id); }

    std::unique_ptr<kittest::TestDialog> dialog;
};

TEST_F(FontComboTest, ASortedListSpeaksFontTableIndexes) {
    auto* c = new CkFontComboBox;
    ASSERT_TRUE(c->Create(CBS_DROPDOWNLIST | WS_TABSTOP | WS_VISIBLE, CRect(0, 0, 200, 24), host.get(), kKCombo));
    EXPECT_TRUE(c->isEditable()) << "a drop-down list template becomes a drop-down combo";
    EXPECT_TRUE(c->GetStyle() & CBS_SORT);
    EXPECT_TRUE(c->IsDoTabEnabled());
    QStringList order;
    for (int i = 0; i < c->GetCount(); ++i)
        order << c->GetLBText(i);
    EXPECT_EQ(order, (QStringList{u"Arial"_s, u"Arial Narrow"_s, u"Courier"_s, u"Times"_s, u"tvstroke"_s}));
    for (int index = 0; index < 5; ++index) {
        SCOPED_TRACE(index);
        const LRESULT position = tvui::SendMessage(c, CB_SETCURSEL, WPARAM(index));
        EXPECT_EQ(c->GetLBText(int(position)), kGlobalGetFontName(index));
        EXPECT_EQ(tvui::SendMessage(c, CB_GETCURSEL), index);
        EXPECT_EQ(c->currentText(), kGlobalGetFontName(index));
    }
    EXPECT_EQ(c->SetCurSel(2), 0) << "the third font stands first";
    EXPECT_EQ(c->SetCurSel(7), CB_ERR);
    EXPECT_EQ(c->GetCurSel(), CB_ERR);
    // The guard lets the class speak in positions; without the sort style there is no translation.
    c->SetCurSel(3);
    CkFontComboBox::sm_bTranslateGuard = true;
    EXPECT_EQ(c->GetCurSel(), 2);
    CkFontComboBox::sm_bTranslateGuard = false;
    c->ModifyStyle(CBS_SORT, 0);
    EXPECT_EQ(c->GetCurSel(), 2);
    c->ModifyStyle(0, CBS_SORT);
    // A dialog's index exchange goes through the translation.
    kittest::TestDialog d;
    int index = 4;
    CkFontComboBox* inDialog = nullptr;
    d.build = [&](kittest::TestDialog* w) { inDialog = kittest::addCtrl<CkFontComboBox>(w, kKCombo); };
    d.exchange = [&](CDataExchange* pDX) { d.DDX_CBIndex(pDX, kKCombo, index); };
    d.make();
    inDialog->Initialize();
    d.UpdateData(FALSE);
    EXPECT_EQ(inDialog->currentText(), u"Arial Narrow"_s);
    inDialog->SetCurSel(1);
    d.UpdateData(TRUE);
    EXPECT_EQ(index, 1);
}

TEST_F(FontComboTest, EnterAfterTheBeginningOfANameSelectsTheFirstMatchAndPostsTheChange) {
    CkFontComboBox* c = makeDialog();
    c->SetCurSel(1); // Times
    ASSERT_TRUE(kittest::showActive(dialog.get()));
    c->setFocus();
    EXPECT_EQ(c->GetRememberedSel(), 3);
    c->lineEdit()->selectAll();
    QTest::keyClicks(c, "cou");
    QTest::keyClick(c, Qt::Key_Return);
    EXPECT_EQ(c->GetCurSel(), 3);
    EXPECT_EQ(c->lineEdit()->text(), u"Courier"_s);
    EXPECT_EQ(postedCommands(), 1);
    EXPECT_TRUE(boxes.requests().empty());
    EXPECT_TRUE(c->hasFocus()) << "the dialog took Enter";
    QCoreApplication::processEvents();
    EXPECT_EQ(std::count(dialog->commands.begin(), dialog->commands.end(), std::pair<UINT, int>(kKCombo, CBN_SELCHANGE)),
              1);
    // The remembered font itself is no change.
    c->lineEdit()->selectAll();
    QTest::keyClicks(c, "Times");
    QTest::keyClick(c, Qt::Key_Return);
    EXPECT_EQ(c->GetCurSel(), 1);
    EXPECT_EQ(postedCommands(), 0);
    keepPicture(c, u"kit_font_combo.png"_s);
}

TEST_F(FontComboTest, AnUnknownNameIsRefusedAndTheRememberedFontComesBack) {
    CkFontComboBox* c = makeDialog();
    c->SetCurSel(2); // Arial
    ASSERT_TRUE(kittest::showActive(dialog.get()));
    c->setFocus();
    struct Case {
        const char* typed;
        LRESULT answer;
        QString shown;
    };
    const Case cases[] = {
        {"Zzz", 1, u"Arial"_s},
        {"times", 1, u"Arial"_s}, // names are exact, letter case included
        {"Ari", 1, u"Arial"_s},   // a beginning is not a name
        {"Courier", 0, u"Courier"_s},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.typed);
        boxes.setAnswer(IDOK);
        c->lineEdit()->selectAll();
        QTest::keyClicks(c, k.typed);
        EXPECT_EQ(c->GetCurSel(), CB_ERR) << "typing leaves no entry selected";
        const size_t before = boxes.requests().size();
        EXPECT_EQ(tvui::SendMessage(c, KWM_CHECKVAL, 1), k.answer);
        EXPECT_EQ(c->lineEdit()->text(), k.shown);
        ASSERT_EQ(boxes.requests().size(), before + size_t(k.answer));
        if (k.answer) {
            EXPECT_EQ(boxes.requests().back().text, QString::fromUtf16(CkFontComboBox::sm_szBadName));
        }
        c->SetCurSel(2);
    }
    // Leaving with an unknown name reports once.
    c->lineEdit()->selectAll();
    QTest::keyClicks(c, "Zzz");
    const size_t before = boxes.requests().size();
    item(kAfter)->setFocus();
    EXPECT_EQ(boxes.requests().size(), before + 1);
    EXPECT_EQ(c->lineEdit()->text(), u"Arial"_s);
    // Without a remembered font the first of the table comes back.
    auto* fresh = host->add<CkFontComboBox>(kKCombo);
    fresh->Initialize();
    fresh->SetCombEditText(u"nothing"_s);
    EXPECT_EQ(fresh->OnCheckVal(0), 1);
    EXPECT_EQ(fresh->GetCurSel(), 0);
    EXPECT_EQ(fresh->lineEdit()->text(), u"tvstroke"_s);
    EXPECT_EQ(boxes.requests().size(), before + 1) << "no report without show";
}

TEST_F(FontComboTest, TypingEndsTheUndefinedState) {
    CkFontComboBox* c = makeDialog();
    c->SetCurSel(0);
    c->SetUndefState(TRUE);
    ASSERT_TRUE(kittest::showActive(dialog.get()));
    c->setFocus();
    c->lineEdit()->end(false);
    QTest::keyClick(c, Qt::Key_A);
    EXPECT_FALSE(c->IsUnDefState());
}

TEST_F(FontComboTest, TabAndShiftTabLeaveTheComboBothWays) {
    CkFontComboBox* c = makeDialog();
    c->SetCurSel(2);
    ASSERT_TRUE(kittest::showActive(dialog.get()));
    c->setFocus();
    QTest::keyClick(c, Qt::Key_Tab);
    EXPECT_TRUE(c->hasFocus()) << "the combo posts the move";
    QCoreApplication::processEvents();
    EXPECT_TRUE(item(kAfter)->hasFocus());
    c->setFocus();
    QTest::keyClick(c, Qt::Key_Backtab, Qt::ShiftModifier);
    QCoreApplication::processEvents();
    EXPECT_TRUE(item(kBefore)->hasFocus()) << "Shift+Tab goes to the previous control";
    EXPECT_TRUE(boxes.requests().empty());
    // Without the tab-stop style the combo keeps the key to itself.
    c->ModifyStyle(WS_TABSTOP, 0);
    c->setFocus();
    QTest::keyClick(c, Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_TRUE(c->hasFocus());
}

TEST_F(FontComboTest, ALockCanBeUndone) {
    CkFontComboBox* c = makeDialog();
    c->SetCurSel(2);
    ASSERT_TRUE(kittest::showActive(dialog.get()));
    c->setFocus();
    c->SetLock(TRUE);
    EXPECT_TRUE(c->lineEdit()->isReadOnly());
    c->lineEdit()->end(false);
    QTest::keyClicks(c, "x");
    EXPECT_EQ(c->lineEdit()->text(), u"Arial"_s);
    c->SetLock(FALSE);
    EXPECT_FALSE(c->lineEdit()->isReadOnly());
    c->lineEdit()->end(false);
    QTest::keyClicks(c, "x");
    EXPECT_EQ(c->lineEdit()->text(), u"Arialx"_s);
}

TEST_F(FontComboTest, ThePageVariantReportsInTheTimedMessageWindow) {
    auto* c = makeDialog<CkFontComboBoxP>();
    EXPECT_NE(qobject_cast<CkFontComboBox*>(c), nullptr);
    c->SetCurSel(-1);
    c->SetCombEditText(u"Zzz"_s);
    EXPECT_EQ(c->OnCheckVal(1), 1);
    EXPECT_EQ(c->lineEdit()->text(), u"tvstroke"_s) << "nothing remembered: the table's first font";
    EXPECT_TRUE(boxes.requests().empty());
    const QList<CqnMessageBox*> shown = qnedit_test::timedMessages();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0]->text(), QString::fromUtf16(CkFontComboBox::sm_szBadName));
}

// ---- Layer combo

class LayerComboTest : public ComboTest {
protected:
    void SetUp() override {
        ComboTest::SetUp();
        layer = host->add<CkLayoutComboBox>(kKCombo);
        layer->Initialize();
        other = addOther();
        layer->SetCurSel(4); // L5
        host->installEventFilter(&keys);
        showActive();
        layer->setFocus();
    }
    void type(const char* text) {
        layer->lineEdit()->selectAll();
        QTest::keyClicks(layer, text);
    }
    // Counts the F2 presses that reach the host.
    struct KeyCounter : QObject {
        int f2 = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F2) ++f2;
            return false;
        }
    } keys;
    CkLayoutComboBox* layer = nullptr;
    QLineEdit* other = nullptr;
};

TEST_F(LayerComboTest, ANumberAndEnterSelectThatLayer) {
    ASSERT_EQ(layer->GetCount(), 255);
    EXPECT_EQ(layer->GetLBText(254), u"L255"_s);
    EXPECT_EQ(layer->GetRememberedText(), u"L5"_s);
    for (const auto& [typed, position] : {std::pair{"12", 11}, {"255", 254}, {"1", 0}, {"99", 98}}) {
        SCOPED_TRACE(typed);
        type(typed);
        QTest::keyClick(layer, Qt::Key_Return);
        EXPECT_EQ(layer->GetCurSel(), position);
        EXPECT_EQ(layer->lineEdit()->text(), layer->GetLBText(position).left(1) + QString::fromLatin1(typed));
        EXPECT_TRUE(layer->IsValueSet());
    }
    EXPECT_TRUE(boxes.requests().empty());
    keepPicture(layer, u"kit_layer_combo.png"_s);
}

TEST_F(LayerComboTest, ANumberOutOfRangeIsRefusedAndF2GoesNoFurther) {
    for (const char* typed : {"300", "0", ""}) {
        SCOPED_TRACE(typed);
        const size_t before = boxes.requests().size();
        type(typed);
        if (!*typed) QTest::keyClick(layer, Qt::Key_Delete);
        QTest::keyClick(layer, Qt::Key_F2);
        ASSERT_EQ(boxes.requests().size(), before + 1);
        EXPECT_EQ(boxes.requests().back().text, _ZilGetMessage(2148));
        EXPECT_EQ(layer->lineEdit()->text(), u"L5"_s) << "the remembered text";
        EXPECT_FALSE(layer->IsValueSet());
        EXPECT_EQ(keys.f2, 0);
    }
    // An accepted layer lets F2 through.
    type("9");
    QTest::keyClick(layer, Qt::Key_F2);
    EXPECT_TRUE(layer->IsValueSet());
    EXPECT_EQ(layer->GetCurSel(), 8);
    EXPECT_EQ(keys.f2, 1);
}

TEST_F(LayerComboTest, OnlyDigitsCanBeTyped) {
    type("a1b2");
    EXPECT_EQ(layer->lineEdit()->text(), u"12"_s);
    QTest::keyClick(layer, Qt::Key_Backspace);
    EXPECT_EQ(layer->lineEdit()->text(), u"1"_s);
    QTest::keyClicks(layer, "2345");
    EXPECT_EQ(layer->lineEdit()->text(), u"1234"_s) << "at most four characters";
}

TEST_F(LayerComboTest, LeavingTheComboChecksTheLayer) {
    type("7");
    other->setFocus();
    EXPECT_EQ(layer->GetCurSel(), 6);
    EXPECT_EQ(layer->lineEdit()->text(), u"L7"_s);
    layer->setFocus();
    type("999");
    other->setFocus();
    EXPECT_EQ(boxes.requests().size(), 1u) << "one report, the message's own focus changes unchecked";
    EXPECT_EQ(layer->lineEdit()->text(), u"L5"_s);
}

// ---- Scale combo

TEST_F(ComboTest, TypedScalesTakeTheFreeSlotOrFallBackToTheCurrentText) {
    struct Case {
        const char* typed;
        int position;    // selected entry, -1 for a refusal
        QString shown;   // the edit's text afterwards
    };
    const Case cases[] = {
        {"1/3", 6, u"S1/3"_s},      {"S1/2", 1, u"S1/2"_s},   {"s1/10", 3, u"S1/10"_s},
        {"2", 6, u"S2/1"_s},        {"S1/1", 0, u"S1/1"_s},   {"99999", 6, u"S99999/1"_s},
        {"(1+1)/100", 6, u"S(1+1)/100"_s},
        {"", -1, u"S1/5"_s},        {"0", -1, u"S1/5"_s},     {"abc", -1, u"S1/5"_s},
        {"1/100000", -1, u"S1/5"_s}, {"100000", -1, u"S1/5"_s}, {"-2", -1, u"S1/5"_s},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.typed);
        host = std::make_unique<qnedit_test::Host>();
        auto* scale = host->add<CkScaleComboBox>(kKCombo);
        scale->Initialize();
        scale->SetCurr(u"S1/5"_s);
        showActive();
        scale->setFocus();
        scale->lineEdit()->selectAll();
        QTest::keyClicks(scale, k.typed);
        if (!*k.typed) QTest::keyClick(scale, Qt::Key_Delete);
        const size_t before = boxes.requests().size();
        QTest::keyClick(scale, Qt::Key_Return);
        EXPECT_EQ(scale->lineEdit()->text(), k.shown);
        EXPECT_EQ(scale->GetCount(), 7);
        if (k.position >= 0) {
            EXPECT_EQ(scale->GetCurSel(), k.position);
            EXPECT_EQ(boxes.requests().size(), before);
        } else {
            ASSERT_EQ(boxes.requests().size(), before + 1);
            EXPECT_EQ(boxes.requests().back().text, _ZilGetMessage(2133));
        }
    }
}

TEST_F(ComboTest, AScaleIsCheckedWhenTheFocusLeavesAndOnlyOnceAfterARefusal) {
    auto* scale = host->add<CkScaleComboBox>(kKCombo);
    QLineEdit* other = addOther();
    scale->Initialize();
    EXPECT_EQ(scale->GetCurr(), u"S1/1"_s);
    EXPECT_EQ(scale->IsChanged(), 1);
    showActive();
    scale->setFocus();
    scale->lineEdit()->selectAll();
    QTest::keyClicks(scale, "1/4");
    other->setFocus();
    EXPECT_EQ(scale->GetCurSel(), 6);
    EXPECT_EQ(scale->GetLBText(6), u"S1/4"_s);
    scale->showPopup();
    keepPicture(scale->view(), u"kit_scale_combo_list.png"_s);
    scale->hidePopup();
    scale->setFocus();
    scale->lineEdit()->selectAll();
    QTest::keyClicks(scale, "x");
    QTest::keyClick(scale, Qt::Key_Return);
    ASSERT_EQ(boxes.requests().size(), 1u);
    other->setFocus();
    EXPECT_EQ(boxes.requests().size(), 1u) << "the focus loss after a refusal is not checked";
    scale->setFocus();
    scale->lineEdit()->selectAll();
    QTest::keyClicks(scale, "y");
    other->setFocus();
    EXPECT_EQ(boxes.requests().size(), 2u) << "the check is on again";
    EXPECT_EQ(scale->lineEdit()->text(), u"S1/1"_s);
}

// ---- Mode and on/off combos, class information

TEST_F(ComboTest, ModeAndOnOffCombosOfferTheirTwoEntries) {
    auto* mode = host->add<CkModeComboBox>(kKCombo);
    mode->Initialize();
    mode->Initialize();
    ASSERT_EQ(mode->GetCount(), 2) << "refilled, not doubled";
    EXPECT_EQ(mode->GetLBText(0), u"実要素"_s);
    EXPECT_EQ(mode->GetLBText(1), u"仮想要素"_s);
    EXPECT_FALSE(mode->isEditable());
    auto* onoff = new CkOnoffComboBox;
    ASSERT_TRUE(onoff->Create(CBS_DROPDOWNLIST | WS_VISIBLE, CRect(0, 30, 120, 54), host.get(), kKCombo + 1));
    ASSERT_EQ(onoff->GetCount(), 2);
    EXPECT_EQ(onoff->GetLBText(0), u"オフ"_s);
    EXPECT_EQ(onoff->GetLBText(1), u"オン"_s);
    onoff->Initialize(1, u"無効", u"有効");
    EXPECT_EQ(onoff->GetLBText(0), u"無効"_s);
    EXPECT_EQ(onoff->GetLBText(1), u"有効"_s);
    EXPECT_TRUE(onoff->IsUnDefState());
    onoff->SetCurSel(1);
    mode->SetCurSel(1);
    showActive();
    keepPicture(onoff, u"kit_onoff_combo_undefined.png"_s);
    keepPicture(mode, u"kit_mode_combo.png"_s);
}

TEST_F(ComboTest, TheCombosCarryTheirClassNames) {
    auto* layer = host->add<CkLayoutComboBox>(kKCombo);
    auto* scale = host->add<CkScaleComboBox>(kKCombo + 1);
    auto* font = host->add<CkFontComboBoxP>(kKCombo + 2);
    EXPECT_STREQ(layer->metaObject()->className(), "CkLayoutComboBox");
    EXPECT_STREQ(scale->metaObject()->className(), "CkScaleComboBox");
    EXPECT_TRUE(scale->inherits("CqnComboBox"));
    EXPECT_TRUE(layer->inherits("QComboBox"));
    EXPECT_NE(qobject_cast<CqnComboBox*>(font), nullptr);
    EXPECT_EQ(qobject_cast<CkScaleComboBox*>(static_cast<QWidget*>(layer)), nullptr);
}

// ---- The plain combo

TEST_F(ComboTest, ThePlainCombosEditRemembersItsSelection) {
    auto* c = host->add<CkComboBox>(kKCombo);
    QLineEdit* other = addOther();
    ASSERT_NE(c->GetEdit(), nullptr);
    int start = 0, end = 0;
    c->GetCombEditPos(start, end);
    EXPECT_EQ(std::make_pair(start, end), std::make_pair(-1, -1));
    showActive();
    c->setFocus();
    QTest::keyClicks(c, "abcdef");
    QString text;
    c->GetCombEditText(text);
    EXPECT_EQ(text, u"abcdef"_s);
    c->GetEdit()->setSelection(1, 3);
    other->setFocus();
    c->GetCombEditPos(start, end);
    EXPECT_EQ(std::make_pair(start, end), std::make_pair(1, 4));
    c->SetCombEditText(u"xyz"_s);
    c->GetCombEditText(text);
    EXPECT_EQ(text, u"xyz"_s);
    c->ModifyStyle(CBS_TYPEMASK, CBS_DROPDOWNLIST);
    EXPECT_EQ(c->GetEdit(), nullptr);
    c->GetCombEditPos(start, end);
    EXPECT_EQ(std::make_pair(start, end), std::make_pair(-1, -1));
}

} // namespace
