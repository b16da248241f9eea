// The flat combo family on a small host bar: the scale combo's user slot and range message, the
// unit lists, the font combo speaking font-table indexes and refusing unknown names, the layer
// combo's drop list (visibility and display clicks, locked layers, the fixed current layer),
// line styles, line types (a second table replaces the first) and the colour combo's lists and
// picker. Typing and clicks are real input; each combo is kept open and closed as a PNG.

#include "db/core/env.h"
#include "db/core/pic_info.h"
#include "db/text/font_table.h"
#include "db/text/font_global.h"
#include "platform/key_state.h"
#include "tests/support/test_env.h"
#include "tests/ui/kit_combo_support.h"
#include "tests/ui/kit_flat_support.h"
#include "ui/dialogs/sel_color_dialog.h"
#include "ui/kit/color_combo.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/ctrl_msg.h"
#include "ui/kit/line_sample.h"
#include "ui/kit/or_combo_family.h"
#include "ui/kit/qn_message_box.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/ui_paths.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QStyle>
#include <QTest>
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

namespace {

using namespace tvtest;

// A host bar whose notifications are offered to the control first (reflection); what the
// control does not take is recorded.
class FamilyBar : public HostBar {
public:
    // Returning TRUE ends the handling here, so a code the combo consumes itself never reaches
    // HostBar and does not show up in notes(). The tests therefore count only what an owner would
    // really be told.
    BOOL OnCommand(UINT id, UINT code, QWidget* control) override {
        if (CKWnd* c = CKWnd::FromWidget(control); c && c->OnChildNotify(code)) return TRUE;
        return HostBar::OnCommand(id, code, control);
    }
    // The request is only noted in passing. It still goes on to HostBar, so the bar's normal
    // handling of the message is unchanged.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_NEXTDLGCTL) nextCtl.push_back(int(wParam));
        return HostBar::WindowProc(message, wParam, lParam);
    }
    std::vector<int> nextCtl; // WM_NEXTDLGCTL requests: 0 next, 1 previous
};

// The second call delivers events that were posted while the first was running, so a list that
// opens or closes through a posted event has settled before the caller checks it.
void famPump() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
}

QStringList famTexts(CKComboCtrl* c) {
    QStringList t;
    for (int i = 0; i < c->GetCount(); ++i) t << c->GetLBText(i);
    return t;
}

// The item data identifies an entry independently of its text, which is what the line type and
// colour lists are compared by.
std::vector<quintptr> famData(CKComboCtrl* c) {
    std::vector<quintptr> d;
    for (int i = 0; i < c->GetCount(); ++i) d.push_back(c->GetItemData(i));
    return d;
}

// Qt does not carry out deferred deletes in a plain processEvents call, so they are dispatched
// here by their type. Without that, closed messages could live on into the next check of the timed
// messages.
void famCloseTimed() {
    for (CqnMessageBox* b : qnedit_test::timedMessages()) b->DestroyWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QStringList famTimedTexts() {
    QStringList t;
    for (CqnMessageBox* b : qnedit_test::timedMessages()) t << b->text();
    return t;
}

// Shared fixture: a visible, active bar that owns the notification record, with helpers to create
// a combo on it, type into it and photograph it. The font, layer and colour fixtures extend its
// SetUp and TearDown and must call them.
class ComboFamily : public ::testing::Test {
protected:
    // Static state (settings, used colours, key state, mouse position) is reset before the bar is
    // shown, so no test depends on the one before it. The bar must be the active window because Qt
    // gives keyboard focus only inside an active window; if that fails, the ASSERT keeps the test
    // body from running.
    void SetUp() override {
        ziluiResetForTests();
        CkColorComboBox::_ResetUsedColor();
        cursorAway();
        plat::clearKeyState();
        bar.resize(460, 160);
        bar.show();
        QApplication::setActiveWindow(&bar);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&bar));
    }
    // An open drop list is a popup that grabs the mouse, so every popup is closed before the timed
    // messages go. Otherwise a test that ends with its list open would disturb the next one.
    void TearDown() override {
        while (QWidget* p = QApplication::activePopupWidget()) p->close();
        famCloseTimed();
    }
    // Creates a combo as a visible child of the bar, adding the child, tab stop and scroll bar
    // bits to the caller's style. The tests do not delete the returned pointer, except the colour
    // test that needs the destructor to run. A failed Create is reported but the pointer is still
    // returned.
    template <class C>
    C* make(DWORD style, UINT id, CRect r = CRect(10, 10, 150, 32)) {
        auto* c = new C;
        EXPECT_TRUE(c->Create(style | WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL, r, &bar, id));
        return c;
    }
    // The record is never cleared during a test, so the result is a running total. Callers compare
    // it with an earlier count or expect the sum so far.
    int notes(UINT code, QWidget* control) const {
        int n = 0;
        for (const HostBar::Note& note : bar.seen)
            if (note.code == code && note.control == control) ++n;
        return n;
    }
    // The combo closed and with its list open, kept as PNG artefacts; returns the open list.
    QImage keepOpenAndClosed(CKComboCtrl* c, const QString& name) {
        // Pending events are handled before each picture so that the combo is drawn in its final
        // state. The list is always closed again on return, and the returned image is null if the
        // list did not open.
        famPump();
        combotest::keepPicture(c, name + "_closed.png");
        c->ShowDropDown(TRUE);
        famPump();
        QImage open;
        if (c->GetDroppedState()) open = combotest::keepPicture(c->view()->window(), name + "_open.png");
        c->ShowDropDown(FALSE);
        famPump();
        return open;
    }
    // The old text is removed with a key press and not with setText, so the edit sees only user
    // input and its modified flag is set as in real use. An empty text works too: the edit is
    // cleared and Enter is pressed on nothing.
    static void typeAndEnter(CorComboBox* c, const QString& text) {
        QLineEdit* edit = c->lineEdit();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        famPump();
    }
    // Declared before the bar and therefore destroyed after it, so message boxes can still be
    // recorded while the bar and its combos go away.
    MessageBoxRecorder boxes;
    FamilyBar bar;
};

// ---- Scale and units

TEST_F(ComboFamily, ScaleTakesATypedScaleIntoTheUserSlotAndRefusesOutOfRange) {
    auto* c = make<CorCmbScale>(CBS_DROPDOWN, 4237);
    // The seventh entry, index 6, is the user slot. It starts as a second "1/1", yet the selection
    // is the fixed entry at index 0.
    const QStringList initial = {"1/1", "1/2", "1/5", "1/10", "1/50", "1/100", "1/1"};
    EXPECT_EQ(famTexts(c), initial);
    EXPECT_EQ(c->GetCurSel(), 0);
    EXPECT_EQ(c->GetAccepted(), "1/1");
    c->lineEdit()->setFocus();
    famPump();

    // The steps run on one combo and build on each other. "200" gets "/1" appended and goes into
    // slot 6; "0" is then refused and the edit returns to "200/1". "1/10" equals a fixed entry, so
    // index 3 is selected and the slot keeps "200/1". Typing "200/1" again finds the slot itself.
    struct Step {
        const char* typed;
        const char* shown;  // the edit's text afterwards
        const char* slot;   // the user slot afterwards
        int selection;
        bool refused;
    } steps[] = {
        {"200", "200/1", "200/1", 6, false},
        {"0", "200/1", "200/1", 6, true},
        {"100000", "200/1", "200/1", 6, true},
        {"1/10", "1/10", "200/1", 3, false},
        {"", "1/10", "200/1", 3, true},
        {"abc", "1/10", "200/1", 3, true},
        {"200/1", "200/1", "200/1", 6, false},
        {"S3", "S3/1", "S3/1", 6, false},
        {"1/20", "1/20", "1/20", 6, false},
        {"1/2", "1/2", "1/20", 1, false},
    };
    // A new scale overwrites the slot instead of adding an entry, so the count stays 7 in each
    // step. Requests and notifications accumulate, hence the two counts taken before typing.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.typed);
        const size_t before = boxes.requests().size();
        const int told = notes(ORN_CHANGED, c);
        typeAndEnter(c, s.typed);
        EXPECT_EQ(c->lineEdit()->text(), s.shown);
        EXPECT_EQ(c->GetLBText(6), s.slot);
        EXPECT_EQ(c->GetCount(), 7);
        EXPECT_EQ(c->GetCurSel(), s.selection);
        EXPECT_EQ(c->GetAccepted(), s.shown);
        EXPECT_FALSE(c->lineEdit()->isModified()) << "the text is taken";
        // An ASSERT, because the lines below read the last request and back() on an empty list is
        // undefined.
        ASSERT_EQ(boxes.requests().size(), before + (s.refused ? 1 : 0));
        if (s.refused) {
            EXPECT_EQ(boxes.requests().back().messageId, 2133u);
            EXPECT_EQ(boxes.requests().back().text, "数値の入力範囲は 1/100000＜ｎ＜100000 です。");
        }
        // Enter always tells the owner (notification 1).
        EXPECT_EQ(notes(ORN_CHANGED, c), told + 1);
    }
    keepOpenAndClosed(c, "flat_combo_family_scale");
}

TEST_F(ComboFamily, ScaleRangeIsOpenAtBothEndsAcrossMagnitudes) {
    // The limits themselves are refused: 0.00001 and 1/100000 are the lower one, 100000.0 the
    // upper. The typed text is evaluated first, so 1000/0.02 gives 50000 and passes, while
    // 1000/0.01 gives exactly 100000 and fails. A negative value lies below the lower limit.
    auto* c = make<CorCmbScale>(CBS_DROPDOWN, 4237);
    struct Case {
        const char* text;
        bool accepted;
    } cases[] = {
        {"0.00001", false}, {"0.0000100001", true}, {"0.001", true},   {"1/99999", true},
        {"1/100000", false}, {"1/100001", false},   {"99999.99", true}, {"100000.0", false},
        {"1e7", false},      {"10000000", false},   {"-5", false},      {"3*4", true},
        {"1000/0.02", true}, {"1000/0.01", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        const size_t before = boxes.requests().size();
        // SelectString takes the same route as typing, including the message box, and returns a
        // negative index on refusal.
        const int r = c->SelectString(QString::fromLatin1(k.text));
        EXPECT_EQ(boxes.requests().size(), before + (k.accepted ? 0 : 1));
        EXPECT_EQ(r >= 0, k.accepted);
        if (k.accepted) {
            // The text is stored as written and not as its value: "3*4" becomes "3*4/1", while
            // "1/99999" already has a slash and is left alone.
            const QString expect = QString::fromLatin1(k.text).contains('/') ? QString::fromLatin1(k.text)
                                                                             : QString::fromLatin1(k.text) + "/1";
            EXPECT_EQ(c->GetLBText(r), expect);
            EXPECT_EQ(c->GetAccepted(), expect);
        }
        // No accepted text here equals a fixed entry, so each one replaces the user slot and the
        // list does not grow.
        EXPECT_EQ(c->GetCount(), 7);
    }
}

TEST_F(ComboFamily, UnitListsStartAtTheirFirstUnit) {
    auto* l = make<CorCmbUnitL>(CBS_DROPDOWNLIST, 4238, CRect(10, 10, 90, 32));
    auto* a = make<CorCmbUnitA>(CBS_DROPDOWNLIST, 4239, CRect(100, 10, 180, 32));
    EXPECT_EQ(famTexts(l), QStringList({"mm", "cm", "m", "km", "inch", "feet", "yard", "mile"}));
    EXPECT_EQ(famTexts(a), QStringList({"DEG", "DMS"}));
    EXPECT_EQ(l->GetCurSel(), 0);
    EXPECT_EQ(a->GetCurSel(), 0);
    // The caller's style is kept apart from the owner-drawn bits of the flat combo.
    EXPECT_EQ(l->GetStyle() & CBS_TYPEMASK, CBS_DROPDOWNLIST);
    // Row 3 is "km"; it is chosen with a mouse click to show that the list also works through its
    // view and not only through SetCurSel.
    combotest::clickListEntry(l, 3);
    famPump();
    EXPECT_EQ(l->GetCurSel(), 3);
    keepOpenAndClosed(l, "flat_combo_family_unit_length");
    keepOpenAndClosed(a, "flat_combo_family_unit_angle");
}

// ---- Font

class FontFamily : public ComboFamily {
protected:
    // The fonts are added in an order that differs from the alphabet. Table index and sorted list
    // position are thus different for every font, and a mix-up of the two cannot pass unnoticed.
    void SetUp() override {
        ComboFamily::SetUp();
        _kGlobalResetFont();
        for (const char* name : {"tvstroke", "Times", "Arial", "Courier", "Arial Narrow"})
            kGlobalGetFont()->ckAddFont(QString::fromLatin1(name), BYTE(QByteArray(name) == "tvstroke" ? 0 : 1));
        CZlFont::sm_cnStroke = 1;
    }
    // The font table is global, so it is emptied for the tests that follow. The bar and its combos
    // still exist at this point, as the fixture's members are destroyed only after TearDown.
    void TearDown() override {
        ComboFamily::TearDown();
        _kGlobalResetFont();
    }
};

TEST_F(FontFamily, SpeaksFontTableIndexesAndRefusesUnknownNames) {
    // The caller asks for a plain drop-down list, but the font combo replaces the type with
    // CBS_DROPDOWN, which gives it an edit part, and adds sorting and variable-height owner
    // drawing.
    auto* c = make<CorCmbFont>(CBS_DROPDOWNLIST, 144);
    EXPECT_EQ(c->GetStyle() & (CBS_TYPEMASK | CBS_SORT | CBS_OWNERDRAWVARIABLE | CBS_HASSTRINGS),
              CBS_DROPDOWN | CBS_SORT | CBS_OWNERDRAWVARIABLE | CBS_HASSTRINGS);
    EXPECT_EQ(famTexts(c), QStringList({"Arial", "Arial Narrow", "Courier", "Times", "tvstroke"}));
    EXPECT_FALSE(c->IsModifyColorEnabled());
    EXPECT_TRUE(c->IsDoTabEnabled());
    EXPECT_GT(c->GetDroppedWidth(), QFontMetrics(bar.font()).horizontalAdvance("Arial Narrow"));

    // Table index in, table index out; the list position stays inside.
    const struct {
        // "tvstroke" was added first and has table index 0, but sorts last at position 4. "Arial
        // Narrow" was added last, index 4, and stands at position 1.
        int index, position;
    } table[] = {{0, 4}, {1, 3}, {2, 0}, {3, 2}, {4, 1}};
    for (const auto& t : table) {
        SCOPED_TRACE(t.index);
        // The message takes a table index but returns the list position, whereas GetCurSel
        // translates back to the table index. Code that uses both must not compare the two
        // results.
        EXPECT_EQ(tvui::SendMessage(c, CB_SETCURSEL, WPARAM(t.index)), t.position);
        EXPECT_EQ(c->GetCurSel(), t.index);
        EXPECT_EQ(c->lineEdit()->text(), kGlobalGetFontName(t.index));
    }
    // Five fonts give the indexes 0 to 4, so 5 is refused. The previous selection is dropped as
    // well and does not stay in place.
    EXPECT_EQ(tvui::SendMessage(c, CB_SETCURSEL, WPARAM(5)), CB_ERR);
    EXPECT_EQ(tvui::SendMessage(c, CB_GETCURSEL), CB_ERR);

    // Typed names, through the edit part.
    c->SetCurSel(3);
    c->lineEdit()->setFocus();
    famPump();
    // Unlike GetCurSel, GetRememberedSel is a list position: table index 3 is "Courier", which
    // stands at position 2.
    EXPECT_EQ(c->GetRememberedSel(), 2) << "the list position remembered at the focus";
    // The search ignores case and takes the first match in list order, so "ari" finds "Arial"
    // (table index 2) and not "Arial Narrow" behind it.
    typeAndEnter(c, "ari");
    EXPECT_EQ(c->GetCurSel(), 2) << "the first name starting with the text";
    EXPECT_EQ(c->lineEdit()->text(), "Arial");
    EXPECT_EQ(notes(ORN_CHANGED, c), 1);
    EXPECT_TRUE(famTimedTexts().isEmpty());

    c->SetCurSel(1);
    // Leaving and re-entering the edit makes the combo remember "Times", the font just set. This
    // is the one that has to come back after the unknown name.
    c->lineEdit()->clearFocus();
    c->lineEdit()->setFocus();
    famPump();
    typeAndEnter(c, "Zzz");
    EXPECT_EQ(famTimedTexts(), QStringList{QString::fromUtf16(CorCmbFont::sm_szBadName)});
    EXPECT_EQ(c->GetCurSel(), 1) << "the remembered font comes back";
    EXPECT_EQ(c->lineEdit()->text(), "Times");
    EXPECT_EQ(notes(ORN_CHANGED, c), 1) << "nothing changed, nothing told";
    famCloseTimed();

    // The page check: a listed name typed exactly passes, another is refused without a message.
    c->lineEdit()->selectAll();
    QTest::keyClicks(c->lineEdit(), "Courier");
    EXPECT_EQ(tvui::SendMessage(c, CB_GETCURSEL), CB_ERR) << "typing leaves the list";
    // Until the check runs, the typed text is not tied to an entry. The check finds "Courier",
    // returns 0 and selects table index 3.
    EXPECT_EQ(tvui::SendMessage(c, KWM_CHECKVAL, 0), 0);
    EXPECT_EQ(c->GetCurSel(), 3);

    // Tab and Shift+Tab in the edit part ask the bar for the next and the previous control.
    QTest::keyClick(c->lineEdit(), Qt::Key_Tab);
    QTest::keyClick(c->lineEdit(), Qt::Key_Backtab, Qt::ShiftModifier);
    famPump();
    EXPECT_EQ(bar.nextCtl, (std::vector<int>{0, 1}));
    // Typing leaves the undefined state.
    c->SetUndef(TRUE);
    QTest::keyClicks(c->lineEdit(), "s");
    EXPECT_FALSE(c->GetUndef());
    keepOpenAndClosed(c, "flat_combo_family_font");
}

// ---- Layers

class LayerFamily : public ComboFamily {
protected:
    // Layers with an odd index count as used and those with an even index as empty, which the
    // marker test relies on. Each layer gets its own colour number, i + 1.
    void SetUp() override {
        ComboFamily::SetUp();
        for (int i = 0; i < kLayers; ++i) {
            layers[size_t(i)].m_dwColor = DWORD(i + 1);
            layers[size_t(i)].m_byUsed = i % 2;
        }
        const char16_t* names[] = {u"基準線", u"外形", u"寸法", u"文字", u"ロック"};
        for (int i = 0; i < kLayers; ++i) {
            const char16_t* n = names[i];
            // Only the characters are copied, without a terminator, so the end of the name depends
            // on the buffer already holding zeros behind them.
            for (int k = 0; n[k]; ++k) layers[size_t(i)].m_szName[k] = n[k];
        }
        // The lock and the background display are the same flag. Row 4 is therefore refused as
        // current layer and is also drawn with the background marker.
        layers[4].setBackShow(1); // locked
    }
    // The layer table must be set before a layer can be selected. The combo works directly on the
    // fixture's array, so a click in the list shows up in layers[]. A nonzero fixed value keeps
    // the current layer when another one is chosen.
    CorCmbLayer* open(int current, int fixed) {
        auto* c = make<CorCmbLayer>(CBS_DROPDOWNLIST, 135, CRect(10, 10, 120, 32));
        c->SetLayerInf(kLayers, layers.data(), current, fixed);
        c->SetCurSel(current);
        c->ShowDropDown(TRUE);
        famPump();
        EXPECT_TRUE(c->GetDroppedState());
        return c;
    }
    // The x value decides which part of a row is hit: 5 and 12 fall in the visibility column, 13
    // to 38 in the display column and 60 on the name. The height is taken from the row itself, so
    // it does not depend on the font.
    static QPoint at(CorCmbLayer* c, int row, int x) {
        const QRect r = c->view()->visualRect(c->model()->index(row, 0));
        return QPoint(x, r.center().y());
    }
    static void click(CorCmbLayer* c, int row, int x) {
        QTest::mouseClick(c->view()->viewport(), Qt::LeftButton, Qt::NoModifier, at(c, row, x));
        famPump();
    }
    static constexpr int kLayers = 5;
    std::array<CZlLayer, kLayers> layers{};
};

TEST_F(LayerFamily, DropWidthFitsTheWidestNameWhenAskedOrOpened) {
    // Measured late (asked for, or the list opened), from the names at that time.
    auto* asked = make<CorCmbLayer>(CBS_DROPDOWNLIST, 136, CRect(10, 40, 60, 62));
    asked->SetLayerInf(kLayers, layers.data(), 0, 0);
    const QFontMetrics fm(bar.font());
    const int name = fm.horizontalAdvance(QStringLiteral("L3:  寸法"));
    EXPECT_GT(asked->GetDroppedWidth(), name + 63);
    const std::u16string longName(40, u'長');
    std::copy(longName.begin(), longName.end(), layers[2].m_szName);
    // The table is handed over again after the name was changed, so that the combo measures the
    // new text.
    asked->SetLayerInf(kLayers, layers.data(), 0, 0);
    EXPECT_GT(asked->GetDroppedWidth(), fm.horizontalAdvance(QString::fromStdU16String(longName)));
    // GetDroppedWidth is not called on this second combo; opening the list alone must lead to the
    // measuring, and the result is read from the view's minimum width.
    CorCmbLayer* opened = open(1, 0);
    EXPECT_GT(opened->view()->minimumWidth(), fm.horizontalAdvance(QString::fromStdU16String(longName)));
}

TEST_F(LayerFamily, ListClicksChangeVisibilityAndDisplayExceptOnTheCurrentLayer) {
    CorCmbLayer* c = open(1, 0);
    EXPECT_EQ(famTexts(c), QStringList({"L1", "L2", "L3", "L4", "L5"}));
    ASSERT_NE(c->GetLayerList(), nullptr) << "made when the list was first drawn";
    const QImage list = keepOpenAndClosed(c, "flat_combo_family_layer");
    // keepOpenAndClosed leaves the list closed, so it has to be opened again before the rows can
    // be clicked.
    c->ShowDropDown(TRUE);
    famPump();

    // The clicks act on one open list, so each status follows from the one before: row 2 is hidden
    // and shown again, row 3 goes through background and show only back to normal. The x values 12
    // and 13 lie on either side of the column border.
    struct Click {
        int row, x;
        BYTE status; // the row's status afterwards
    } clicks[] = {
        {1, 5, 0},                                       // current layer: visibility stays
        {1, 20, 0},                                      // current layer: display stays
        {2, 5, CZlLayer::ST_HIDDEN},                     // hidden
        {2, 12, 0},                                      // x 12 is still the visibility column
        {3, 13, CZlLayer::ST_BACK},                      // normal -> background
        {3, 38, CZlLayer::ST_ONLY},                      // background -> show only
        {3, 25, 0},                                      // show only -> normal
    };
    for (const Click& k : clicks) {
        SCOPED_TRACE(testing::Message() << k.row << "," << k.x);
        click(c, k.row, k.x);
        EXPECT_EQ(layers[size_t(k.row)].m_byStatus, k.status);
        EXPECT_TRUE(c->GetDroppedState()) << "the list stays open";
    }
    // Rows 2 and 3 are back at status 0, yet the list counts as changed. The flag says that
    // something was clicked, not that the result differs. The owner hears nothing until the list
    // closes.
    EXPECT_TRUE(c->IsListChanged());
    EXPECT_EQ(c->GetCurLayer(), 1);
    EXPECT_EQ(notes(ORN_CHANGED, c), 0);
    // Closing after changes re-selects the selected index and tells the owner once.
    c->ShowDropDown(FALSE);
    famPump();
    EXPECT_FALSE(c->IsListChanged());
    EXPECT_EQ(c->GetCurSel(), 1);
    EXPECT_EQ(notes(ORN_CHANGED, c), 1);
    EXPECT_FALSE(list.isNull());
}

TEST_F(LayerFamily, ALockedLayerIsRefusedAndTheListStaysOpen) {
    CorCmbLayer* c = open(0, 0);
    click(c, 4, 60);
    EXPECT_EQ(famTimedTexts(), QStringList{"レイヤエラー：\nロックされたレイヤは、アクティブレイヤに選べません"});
    EXPECT_TRUE(c->GetDroppedState());
    // The refused click changed no layer but still sets the changed flag; the flag is cleared only
    // by the successful choice below.
    EXPECT_TRUE(c->IsListChanged());
    EXPECT_EQ(c->GetCurLayer(), 0);
    combotest::keepPicture(c->view()->window(), "flat_combo_family_layer_locked_open.png");
    // Another layer's name: chosen, the list closes, the current layer follows.
    click(c, 2, 60);
    EXPECT_FALSE(c->GetDroppedState());
    EXPECT_EQ(c->GetCurSel(), 2);
    EXPECT_EQ(c->GetSelIndex(), 2);
    EXPECT_EQ(c->GetCurLayer(), 2);
    EXPECT_FALSE(c->IsListChanged());
    // The current layer's name without the fixed-current switch: nothing happens.
    c->ShowDropDown(TRUE);
    famPump();
    click(c, 2, 60);
    EXPECT_TRUE(c->GetDroppedState());
    EXPECT_EQ(c->GetCurLayer(), 2);
}

TEST_F(LayerFamily, TheFixedCurrentSwitchKeepsTheCurrentLayer) {
    CorCmbLayer* c = open(1, 1);
    EXPECT_EQ(c->GetCurLayer(), 1);
    // Selection and current layer part here: the chosen row 3 is reported by GetCurSel and
    // GetSelIndex, while GetCurLayer stays at 1.
    click(c, 3, 60);
    EXPECT_FALSE(c->GetDroppedState());
    EXPECT_EQ(c->GetCurSel(), 3);
    EXPECT_EQ(c->GetSelIndex(), 3);
    EXPECT_EQ(c->GetCurLayer(), 1);
    // With the switch the current layer's own row can be chosen.
    c->ShowDropDown(TRUE);
    famPump();
    click(c, 1, 60);
    EXPECT_FALSE(c->GetDroppedState());
    EXPECT_EQ(c->GetSelIndex(), 1);
    // BM_SETCHECK sets the current layer below 255 only.
    tvui::SendMessage(c, BM_SETCHECK, 4);
    EXPECT_EQ(c->GetCurLayer(), 4);
    tvui::SendMessage(c, BM_SETCHECK, 255);
    EXPECT_EQ(c->GetCurLayer(), 4);
}

TEST_F(LayerFamily, TheListShowsStatesMarkersAndTheCurrentLayerInRed) {
    layers[2].m_byStatus = CZlLayer::ST_HIDDEN;
    layers[3].setOnlyShow(1);
    CorCmbLayer* c = open(1, 0);
    const QImage img = combotest::keepPicture(c->view()->window(), "flat_combo_family_layer_states_open.png", 1);
    QAbstractItemView* v = c->view();
    // The picture shows the whole list window while the row rectangles are relative to the
    // viewport, so they are shifted by the viewport's place in the window.
    const QPoint origin = v->viewport()->mapTo(v->window(), QPoint(0, 0));
    // Looks for at least one matching pixel in a row, with x0 included and x1 excluded, both
    // counted from the row's left edge. A generous x1 such as 400 is cut at the row's right edge
    // if the row is narrower.
    auto rowHas = [&](int row, int x0, int x1, auto pred) {
        const QRect r = v->visualRect(c->model()->index(row, 0)).translated(origin);
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left() + x0; x < std::min(r.right(), r.left() + x1); ++x)
                if (pred(QColor(img.pixel(x, y)))) return true;
        return false;
    };
    const QFontMetrics fm(c->font());
    // The positions are computed from the combo's own font, so the checks hold with other fonts.
    // The label is searched only behind the marker and some further characters.
    const int markerLeft = c->kTextLeft + 2, markerRight = markerLeft + fm.horizontalAdvance("空 ");
    const int labelLeft = markerRight + fm.horizontalAdvance("XXXX");
    // The colour tests allow a wide tolerance because smoothed text has few pixels in the pure
    // colour.
    auto red = [](const QColor& q) { return q.red() > 200 && q.green() < 60 && q.blue() < 60; };
    auto marker = [](const QColor& q) { return q.blue() > 200 && q.red() < 60 && q.green() < 60; };
    auto dark = [](const QColor& q) { return q.red() < 60 && q.green() < 60 && q.blue() < 60; };
    EXPECT_TRUE(rowHas(1, labelLeft, 400, red)) << "the current layer's label";
    EXPECT_FALSE(rowHas(0, labelLeft, 400, red));
    // Empty layers (even rows here) carry the blue marker.
    EXPECT_TRUE(rowHas(0, markerLeft, markerRight, marker));
    EXPECT_FALSE(rowHas(3, markerLeft, markerRight, marker));
    // Display columns: row 0 normal, row 3 show-only (both markers), row 4 background (one).
    EXPECT_FALSE(rowHas(0, 13, 39, dark));
    EXPECT_TRUE(rowHas(3, 13, 26, dark));
    EXPECT_TRUE(rowHas(3, 26, 39, dark));
    EXPECT_TRUE(rowHas(4, 13, 26, dark));
    EXPECT_FALSE(rowHas(4, 26, 39, dark));
}

// ---- Line styles and types

TEST_F(ComboFamily, LineStylesFollowTheEnvironment) {
    // The caller's sort bit is dropped so that the list keeps the order of the environment. With
    // sorting, "A" would not stay between the two Japanese names.
    auto* c = make<CorCmbLinSty>(CBS_DROPDOWNLIST | CBS_SORT, 138);
    EXPECT_EQ(c->GetStyle() & CBS_SORT, 0u);
    CZlEnv env;
    env.m_aLStyles.clear();
    for (const char* n : {"外形線", "A", "中心線"}) {
        CZlEnvLStyle s;
        s.m_strName = QString::fromUtf8(n);
        env.m_aLStyles.push_back(s);
    }
    c->SetLStyleInfo(&env);
    EXPECT_EQ(famTexts(c), QStringList({"外形線", "A", "中心線"}));
    env.m_aLStyles.resize(1);
    // The shortened style list is handed over again, and the call replaces the old entries instead
    // of adding to them. A null environment empties the list.
    c->SetLStyleInfo(&env);
    EXPECT_EQ(famTexts(c), QStringList({"外形線"}));
    c->SetLStyleInfo(nullptr);
    EXPECT_EQ(c->GetCount(), 0);
}

TEST_F(ComboFamily, ASecondLineTypeTableReplacesTheFirst) {
    auto* c = make<CorCmbLinType>(CBS_DROPDOWNLIST, 133);
    EXPECT_EQ(c->GetStyle() & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE | CBS_SORT), CBS_OWNERDRAWFIXED);
    // Without a table the item data is simply the running number, 0 to 15. With a table it is the
    // table's value in the table's order, so position 2 below holds 9.
    c->SetLineTypeTab(16);
    EXPECT_EQ(c->GetCount(), 16);
    EXPECT_EQ(c->GetItemData(15), 15u);
    static const int table[4] = {3, 20, 9, 0};
    c->SetLineTypeTab(4, table);
    EXPECT_EQ(famData(c), (std::vector<quintptr>{3, 20, 9, 0}));
    EXPECT_EQ(c->GetCurSel(), 0);
    int widest = 0;
    // The combo holds four entries at this point, but the expected width still uses the widest of
    // the sixteen names. The width therefore does not change with the table in use.
    for (int i = 0; i < 16; ++i) widest = std::max(widest, QFontMetrics(bar.font()).horizontalAdvance(tvui::LineTypeName(i)));
    EXPECT_EQ(c->GetDroppedWidth(), widest + 106 + c->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, c));
    KComboMeasureItem m;
    c->MeasureItem(m);
    EXPECT_EQ(int(m.itemWidth), widest + 4 + CorCmbLinType::kSampleWidth);

    // The list names each line type; the selection field shows only the sample.
    EXPECT_EQ(combotest::drawnTexts(c, 2), QStringList{"ﾕｰｻﾞｰ定義2"});
    EXPECT_TRUE(combotest::drawnTexts(c, 2, KComboDrawItem::kComboEdit).isEmpty());
    c->SetLineTypeTab(0);
    EXPECT_EQ(c->GetCount(), 0);
    c->SetLineTypeTab(16);
    c->SetCurSel(2);
    const QImage open = keepOpenAndClosed(c, "flat_combo_family_lintype");
    EXPECT_FALSE(open.isNull());
}

// ---- Colour

class ColorFamily : public ComboFamily {
protected:
    void SetUp() override {
        ComboFamily::SetUp();
        // The start list, whatever an earlier test kept in the colour profile.
        static constexpr int kStart[8] = {9, 249, 250, 251, 252, 253, 254, 255};
        // The used colours are static and shared by all colour combos. They are written after the
        // base SetUp, whose reset would otherwise overwrite them.
        for (int j = 0; j < 8; ++j) CkColorComboBox::sm_dwUsedColor[j] = MCOLOR(kStart[j]);
        CkColorComboBox::sm_nUsedColor = 8;
    }
    CorCmbColor* makeColor() {
        auto* c = make<CorCmbColor>(CBS_DROPDOWNLIST, 129);
        c->SetColorInf(0);
        return c;
    }
    // Builds the expected item data: palette positions, then 403 to 410 for the eight used
    // colours, 402 for a current colour found nowhere else, and 401 for the picker. With 16
    // colours the used ones stand at 16 to 23, and item 402, when present, at 24 before the
    // picker.
    static std::vector<quintptr> palette(int colours, bool current) {
        std::vector<quintptr> d;
        for (int i = 0; i < colours; ++i) d.push_back(quintptr(i));
        for (int j = 0; j < 8; ++j) d.push_back(quintptr(403 + j));
        if (current) d.push_back(402);
        d.push_back(401);
        return d;
    }
};

TEST_F(ColorFamily, PaletteAndTableListsAndTheCurrentColoursItem) {
    auto* c = make<CorCmbColor>(CBS_DROPDOWN | CBS_SORT, 129);
    EXPECT_EQ(c->GetStyle() & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE | CBS_SORT | CBS_HASSTRINGS),
              CBS_OWNERDRAWFIXED);
    EXPECT_EQ(c->GetCount(), 0) << "filled by SetColorInf";
    c->SetColorInf(1);
    EXPECT_EQ(famData(c), palette(8, false));
    EXPECT_EQ(c->GetColorNum(), 8);
    c->SetColorInf(0);
    EXPECT_EQ(famData(c), palette(16, false));
    EXPECT_EQ(c->GetCurSel(), 0);
    EXPECT_TRUE(CkColorComboBox::IsUndefColor(c->GetMColor()));

    // A palette colour stands one position below its number, so 3 is at 2. Colour 250 is the third
    // used colour and is found at 16 + 2 = 18.
    c->SetMColor(MCOLOR(3));
    EXPECT_EQ(c->GetCurSel(), 2);
    c->SetMColor(MCOLOR(257));
    EXPECT_EQ(c->GetCurSel(), 9);
    c->SetMColor(MCOLOR(250)); // the third used colour
    EXPECT_EQ(c->GetCurSel(), 18);
    EXPECT_EQ(c->GetMColor(18), MCOLOR(250));
    // A colour in no list: item 402 before the picker, selected, until a listed one comes back.
    c->SetMColor(MCOLOR(100));
    EXPECT_EQ(famData(c), palette(16, true));
    EXPECT_EQ(c->GetCurSel(), 24);
    EXPECT_EQ(c->GetMColor(24), MCOLOR(100));
    // With wParam 0 the message reads the current colour and with 1 it sets it, both in the form
    // given by iniOut.
    EXPECT_EQ(tvui::SendMessage(c, KWM_OCTRLMCOLOR, 0), LRESULT(MCOLOR(100).iniOut()));
    tvui::SendMessage(c, KWM_OCTRLMCOLOR, 1, LPARAM(MCOLOR(5).iniOut()));
    EXPECT_EQ(c->GetMColor(), MCOLOR(5));
    EXPECT_EQ(famData(c), palette(16, false));
    EXPECT_EQ(c->GetCurSel(), 4);
    c->SetMColor(CkColorComboBox::UndefColor());
    EXPECT_EQ(c->GetCurSel(), -1);

    // Table mode: the caller's colours; a colour matches by its RGB value.
    static const COLORREF table[3] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(1, 2, 3)};
    // When a table is passed, the first argument is the number of its entries; without one, 0 and
    // 1 choose between the 16 and 8 colour palettes.
    c->SetColorInf(3, table);
    EXPECT_EQ(famData(c), (std::vector<quintptr>{0, 1, 2}));
    MCOLOR direct;
    direct.setRgb(RGB(1, 2, 3), 0, 1);
    c->SetMColor(direct);
    EXPECT_EQ(c->GetCurSel(), 2);
    EXPECT_EQ(c->GetMColor(2).Rgb(0), RGB(1, 2, 3));
    direct.setRgb(RGB(9, 9, 9), 0, 1);
    c->SetMColor(direct);
    EXPECT_EQ(c->GetCurSel(), -1);
    // Position 3 is just behind the three entries and yields the undefined colour, not an error.
    EXPECT_TRUE(CkColorComboBox::IsUndefColor(c->GetMColor(3)));
}

TEST_F(ColorFamily, ChoosingItemsAndThePickerThroughTheList) {
    CorCmbColor* c = makeColor();
    c->SetMColor(MCOLOR(4));
    combotest::clickListEntry(c, 6);
    famPump();
    EXPECT_EQ(c->GetMColor(), MCOLOR(7)) << "the chosen item's colour becomes current";
    EXPECT_EQ(notes(CBN_SELCHANGE, c), 1);

    // A copy by value, since the static list is compared with it after the cancelled picker.
    const std::vector<MCOLOR> before(CkColorComboBox::sm_dwUsedColor, CkColorComboBox::sm_dwUsedColor + 8);
    {
        // The picker must open with the current colour 7. It is then set to 77 and cancelled,
        // which shows that nothing of its state is taken over without IDOK. The enclosing block
        // ends this answer before the accepting one is set up.
        combotest::ModalAnswer cancel([](const plat::ModalDialogRequest& r) {
            if (auto* picker = dynamic_cast<CDlgSelColor*>(r.dialog)) {
                EXPECT_EQ(picker->GetMColor(), MCOLOR(7));
                picker->SetMColor(MCOLOR(77));
            }
            return IDCANCEL;
        });
        combotest::clickListEntry(c, c->GetCount() - 1);
        famPump();
        EXPECT_EQ(cancel.requests, std::vector<UINT>{CDlgSelColor::IDD});
    }
    EXPECT_EQ(c->GetMColor(), MCOLOR(7));
    // The click had moved the selection to the picker entry; after the cancel it is back on
    // position 6, the entry of colour 7.
    EXPECT_EQ(c->GetCurSel(), 6);
    EXPECT_EQ(notes(CBN_SELCHANGE, c), 1) << "a cancelled picker tells nothing";
    EXPECT_EQ(std::vector<MCOLOR>(CkColorComboBox::sm_dwUsedColor, CkColorComboBox::sm_dwUsedColor + 8), before);

    // The picker answers palette indexes (a direct colour comes back as its index).
    MCOLOR direct;
    direct.setRgb(RGB(12, 34, 56), 0, 1);
    const MCOLOR chosen(direct.Index(0));
    combotest::ModalAnswer ok([&](const plat::ModalDialogRequest& r) {
        if (auto* picker = dynamic_cast<CDlgSelColor*>(r.dialog)) picker->SetMColor(chosen);
        return IDOK;
    });
    combotest::clickListEntry(c, c->GetCount() - 1);
    famPump();
    EXPECT_EQ(c->GetMColor(), chosen);
    EXPECT_EQ(notes(CBN_SELCHANGE, c), 2);
    EXPECT_EQ(CkColorComboBox::_GetUsedColor(7), chosen) << "the oldest used colour drops out";
    // The new colour is added at the end of the eight used ones, so it is selected at 16 + 7 = 23.
    // As it is now a listed colour, no item 402 appears.
    EXPECT_EQ(c->GetCurSel(), 16 + 7);
    EXPECT_EQ(famData(c), palette(16, false));
    EXPECT_EQ(c->GetMColor(16 + 7), chosen);
    keepOpenAndClosed(c, "flat_combo_family_color");
    // The destructor keeps the list for the next start.
    delete c;
    // The reset reads the stored list back and does not restore a fixed one, so the chosen colour
    // is still in the last place after the combo is gone.
    CkColorComboBox::_ResetUsedColor();
    EXPECT_EQ(CkColorComboBox::_GetUsedColor(7), chosen);
}

TEST_F(ColorFamily, ItemsShowSwatchesAndTheirNumbers) {
    CorCmbColor* c = makeColor();
    // The selection field of an empty list shows the current colour.
    c->SetColorInf(0, nullptr);
    ASSERT_EQ(c->GetCount(), 0);
    c->SetMColor(MCOLOR(2));
    const QImage field = c->Render();
    const COLORREF red = MCOLOR(2).Rgb(0);
    EXPECT_EQ(at(field, field.width() / 3, field.height() / 2), red);

    c->SetColorInf(0);
    c->SetMColor(MCOLOR(3));
    // Used colours are drawn with their number, the last entry with the picker's caption, and a
    // palette entry such as position 2 with no text.
    EXPECT_EQ(combotest::drawnTexts(c, 18), QStringList{"色  250"});
    EXPECT_EQ(combotest::drawnTexts(c, 16), QStringList{"色   9"});
    EXPECT_EQ(combotest::drawnTexts(c, c->GetCount() - 1), QStringList{"色選択..."});
    EXPECT_TRUE(combotest::drawnTexts(c, 2).isEmpty());
    c->ShowDropDown(TRUE);
    famPump();
    QAbstractItemView* v = c->view();
    const QImage list = v->viewport()->grab().toImage();
    const QRect used = v->visualRect(c->model()->index(18, 0));
    // The sample point lies half a row height from the left edge, on the row's vertical centre,
    // where the swatch is expected.
    EXPECT_EQ(at(list, used.left() + used.height() / 2, used.center().y()), MCOLOR(250).Rgb(0))
        << "a used colour is drawn in its own colour";
    c->ShowDropDown(FALSE);
}

} // namespace
