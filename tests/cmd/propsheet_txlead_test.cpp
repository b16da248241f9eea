// The text entry dialogs driven by control id: the code buttons at the caret and the limit,
// the cut of a too long text on leaving the edit, the history and the registered texts, the
// line the two-line dialog writes into, and the drafting-symbol icons drawn from the stroke font.

#include "propsheet_support.h"

#include "db/core/base.h"
#include "db/core/def.h"
#include "platform/dialogs.h"
#include "tests/support/test_env.h"
#include "ui/dialogs/tx_lead_dialog.h"
#include "ui/kit/qn_edit.h"
#include "ui/kit/qn_edit_ml.h"
#include "ui/settings/stack_txt.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace {

// The history behind theStackTxt() is shared by the whole process, so each test starts from a
// cleared list and gives the earlier one back afterwards. The helpers find controls by id and
// drive them with real focus changes and mouse events, because the dialogs react to those and not
// just to values.
class TxLeadDialog : public optest::OpFixture {
protected:
    void SetUp() override {
        OpFixture::SetUp();
        // Copied before the clear: theStackTxt() hands out the list itself, so afterwards there
        // would be nothing left to restore.
        m_savedStack = theStackTxt();
        muClearStackTxt();
    }
    void TearDown() override {
        theStackTxt() = m_savedStack;
        OpFixture::TearDown();
    }
    // Gives null for an id without a control; the symbol test relies on this for the button that
    // is not built.
    static QWidget* item(QWidget* d, int id) { return tvui::GetDlgItem(d, id); }
    // Only for the one-line dialog's edit. The two lines of CDlgTxLead2 are CqnEditJ controls and
    // are cast where they are used.
    static CqnEditML* text(QWidget* d) { return dynamic_cast<CqnEditML*>(item(d, CDlgTxLead::IDC_EDIT_STR)); }
    static void click(QWidget* d, int id) {
        auto* b = dynamic_cast<QPushButton*>(item(d, id));
        // A failed ASSERT returns from this helper only, so the calling test goes on without the
        // click.
        ASSERT_NE(b, nullptr) << id;
        QTest::mouseClick(b, Qt::LeftButton);
        spin(0);
    }
    // Moves the focus out of the edit to the history list.
    static void leave(QWidget* d, int to) {
        // The target can be another control that takes the focus: the two-line tests pass the
        // other line or a code button.
        item(d, to)->setFocus(Qt::TabFocusReason);
        spin(0);
    }
    QStringList m_savedStack;
};

// One character, U+1F600, in two UTF-16 units. The limits count units, so a cut can fall between
// the two.
const QChar kSurrogateHigh(char16_t(0xD83D)), kSurrogateLow(char16_t(0xDE00));

// The selection is the range from selFrom up to but not including selTo, and the inserted code is
// one unit, so the caret ends at selFrom + 1. With "abcdef" and 2 to 4, "cd" gives way to the code
// and the caret stands at 3. In the row with the line break, \r and \n count as two positions,
// which makes "b" the unit at 3.
TEST_F(TxLeadDialog, CodeButtonReplacesSelectionAndCaretEndsBehind) {
    // The expected texts are split into two literals where a letter such as "e" or "a" follows the
    // code, since a hex escape would otherwise take it in as a further digit.
    struct Row {
        const char16_t* start;
        int selFrom, selTo, button;
        const char16_t* expect;
        int caret;
    } rows[] = {
        {u"abcdef", 2, 4, 26910, u"ab\xE082" u"ef", 3},
        {u"abc", 3, 3, 26920, u"abc\xE080", 4},
        {u"abc", 0, 0, 26922, u"\x03C6" u"abc", 1},
        {u"a\r\nbc", 3, 4, 26941, u"a\r\n\xE094" u"c", 4},
        {u"xy", 0, 2, 26938, u"\xE090", 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.button);
        CDlgTxLead dialog;
        dialog.m_strText = QString::fromUtf16(r.start);
        const int result = run<CDlgTxLead>(dialog, [&](CDlgTxLead& d) {
            text(&d)->SetSel(r.selFrom, r.selTo);
            click(&d, r.button);
            EXPECT_EQ(text(&d)->GetWindowText(), QString::fromUtf16(r.expect));
            // Starting at -1 makes a GetSel that writes nothing fail the checks, and equal ends
            // mean that no selection is left.
            int a = -1, b = -1;
            text(&d)->GetSel(a, b);
            EXPECT_EQ(a, r.caret);
            EXPECT_EQ(b, r.caret);
            // The click went to the button, so the dialog has to hand the focus back for typing to
            // go on.
            EXPECT_EQ(QApplication::focusWidget(), text(&d));
            return IDOK;
        });
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(dialog.m_strText, QString::fromUtf16(r.expect));
    }
}

// A code button works only while the text is at least two units short of the limit: at limit 254 a
// text of 252 grows to 253, while one of 253 stays as it is. The refusal is silent, so no message
// box may appear.
TEST_F(TxLeadDialog, NothingInsertedAtLimitMinusOne) {
    struct Row {
        int limit, length;
        bool inserted;
    } rows[] = {{254, 253, false}, {254, 252, true}, {10, 9, false}, {10, 8, true}, {65526, 65525, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.length);
        CDlgTxLead dialog;
        dialog.m_nMaxLength = r.limit;
        dialog.m_strText = QString(r.length, u'a');
        run<CDlgTxLead>(dialog, [&](CDlgTxLead& d) {
            // With the caret at the start, the inserted degree sign is the first character, which
            // the filler of "a" cannot imitate.
            text(&d)->SetSel(0, 0);
            click(&d, 26925);
            return IDOK;
        });
        EXPECT_EQ(int(dialog.m_strText.size()), r.length + (r.inserted ? 1 : 0));
        EXPECT_EQ(dialog.m_strText.startsWith(QChar(u'\x00B0')), r.inserted);
        EXPECT_TRUE(boxes().empty());
    }
    // The two-line dialog: 254 units per line.
    CDlgTxLead2 two;
    two.m_strText1 = QString(253, u'a');
    two.m_strText2 = QString(252, u'b');
    run<CDlgTxLead2>(two, [&](CDlgTxLead2& d) {
        // The dialog opens with the first line as the target, so this click meets 253 units and is
        // refused. Passing through the second line to a button then makes that line the target,
        // and its 252 units leave room for one code.
        click(&d, 26910);
        leave(&d, CDlgTxLead2::IDC_EDIT_STR2);
        leave(&d, 26911);
        click(&d, 26911);
        return IDOK;
    });
    EXPECT_EQ(two.m_strText1.size(), 253);
    EXPECT_EQ(two.m_strText2, QString(252, u'b') + QChar(u'\xE083'));
}

// Leaving an edit with a text over the limit cuts it there with message 2165, never between the
// two units of a surrogate pair.
TEST_F(TxLeadDialog, LeavingCutsTooLongTextWithoutSplittingPairs) {
    // 257 units, with the pair at positions 253 and 254. A plain cut at 254 would keep the high
    // half alone, so the expected text stops at 253.
    const QString pairAtEnd = QString(253, u'a') + kSurrogateHigh + kSurrogateLow + QStringLiteral("zz");
    // In the third row the pair ends exactly at 254 and stays whole, with only the "z" cut. The
    // last row is a single unit too long, 65527 against 65526, but loses two because the limit
    // falls inside the pair.
    struct Row {
        int limit;
        QString typed;
        QString expect;
    } rows[] = {
        {254, QString(300, u'x'), QString(300, u'x').left(254)},
        {254, pairAtEnd, QString(253, u'a')},
        {254, QString(252, u'a') + kSurrogateHigh + kSurrogateLow + QStringLiteral("z"),
         QString(252, u'a') + kSurrogateHigh + kSurrogateLow},
        {65526, QString(65525, u'k') + kSurrogateHigh + kSurrogateLow, QString(65525, u'k')},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.limit);
        answerBoxes(IDOK);
        // The boxes add up over the rows, so the count is taken anew for each. One more at the end
        // means that leaving the edit reported the cut and OK did not report it again.
        const size_t before = boxes().size();
        CDlgTxLead dialog;
        dialog.m_nMaxLength = r.limit;
        run<CDlgTxLead>(dialog, [&](CDlgTxLead& d) {
            // The edit must hold the focus first, or moving to the list would not count as leaving
            // it.
            text(&d)->setFocus();
            text(&d)->SetWindowText(r.typed);
            leave(&d, CDlgTxLead::IDC_LIST_STACK);
            EXPECT_EQ(text(&d)->GetWindowText(), r.expect);
            // After the message the focus is back in the edit, not on the list it was sent to, so
            // the user sees what was cut.
            EXPECT_EQ(QApplication::focusWidget(), text(&d));
            return IDOK;
        });
        EXPECT_EQ(dialog.m_strText, r.expect);
        ASSERT_EQ(boxes().size(), before + 1);
        EXPECT_EQ(boxes().back().messageId, 2165u);
        EXPECT_TRUE(boxes().back().text.contains(QString::number(r.limit))) << boxes().back().text.toStdString();
    }
    // Each line of the two-line dialog: 300 typed units become 254.
    const size_t before = boxes().size();
    CDlgTxLead2 two;
    run<CDlgTxLead2>(two, [&](CDlgTxLead2& d) {
        auto* lower = dynamic_cast<CqnEditJ*>(item(&d, CDlgTxLead2::IDC_EDIT_STR2));
        lower->setFocus();
        QTest::keyClicks(lower, QString(300, u'q'));
        leave(&d, CDlgTxLead2::IDC_EDIT_STR1);
        EXPECT_EQ(lower->text().size(), 254);
        // The lower line was left last, so the code buttons now write there, although the focus
        // was sent to the upper line.
        EXPECT_EQ(d.m_bInsertToStr1, 0);
        return IDOK;
    });
    EXPECT_EQ(two.m_strText2, QString(254, u'q'));
    ASSERT_EQ(boxes().size(), before + 1);
    EXPECT_EQ(boxes().back().messageId, 2165u);
}

// A line break has three forms on this path: one kInTextLineBreak character in the history, "\n"
// in the edit's plain text and "\r\n" in the text handed to the caller. OK turns it back into the
// history form, so the entry is recognised and moves from second place to the front instead of
// being added again.
TEST_F(TxLeadDialog, HistoryEntryTakenAndStoredBack) {
    const QString twoLines = QStringLiteral("A") + QChar(kInTextLineBreak) + QStringLiteral("B");
    theStackTxt() = {QStringLiteral("new"), twoLines, QStringLiteral("old")};
    CDlgTxLead dialog;
    dialog.m_bStackText = 1;
    const int result = run<CDlgTxLead>(dialog, [&](CDlgTxLead& d) {
        auto* list = dynamic_cast<QListWidget*>(item(&d, CDlgTxLead::IDC_LIST_STACK));
        EXPECT_EQ(list->count(), 3);
        EXPECT_EQ(list->currentRow(), -1);
        const QRect row = list->visualItemRect(list->item(1));
        // Item views take mouse events on their viewport, and visualItemRect gives viewport
        // coordinates, so the click is sent there.
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row.center());
        spin(0);
        EXPECT_EQ(text(&d)->toPlainText(), QStringLiteral("A\nB"));
        EXPECT_EQ(QApplication::focusWidget(), text(&d));
        return IDOK;
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dialog.m_strText, QStringLiteral("A\r\nB"));
    EXPECT_EQ(theStackTxt(), (QStringList{twoLines, QStringLiteral("new"), QStringLiteral("old")}));
}

TEST_F(TxLeadDialog, EnterInHistoryTakesEntryWithoutClosing) {
    theStackTxt() = {QStringLiteral("first"), QStringLiteral("second")};
    CDlgTxLead dialog;
    // Noted inside the body, since the dialog is closed by the time run returns.
    bool stillOpen = false;
    run<CDlgTxLead>(dialog, [&](CDlgTxLead& d) {
        auto* list = dynamic_cast<QListWidget*>(item(&d, CDlgTxLead::IDC_LIST_STACK));
        list->setFocus();
        list->setCurrentRow(1);
        QTest::keyClick(list, Qt::Key_Return);
        spin(0);
        // A result of 0 is also what a rejected dialog has, so the visibility check is needed to
        // show that Return did not close it.
        stillOpen = d.isVisible() && d.result() == 0;
        EXPECT_EQ(text(&d)->GetWindowText(), QStringLiteral("second"));
        return IDCANCEL;
    });
    EXPECT_TRUE(stillOpen);
    // Cancel keeps the caller's text and the history.
    EXPECT_TRUE(dialog.m_strText.isEmpty());
    // Two entries as before: taking one into the edit does not by itself change the history.
    EXPECT_EQ(theStackTxt().size(), 2);
}

// The rows build on each other, as the list is not reset between them. "t5" is already present and
// moves to the front, so "t19" stays last. "fresh" is new and pushes "t19" out, leaving "t18"
// last. The text of 254 units is not stored, so both ends stay as the row before left them.
TEST_F(TxLeadDialog, HistoryKeepsTwentyNewestWithoutDuplicates) {
    // Filled from the newest, "t0", to the oldest, "t19", since the front of the list is the
    // latest entry.
    for (int i = 0; i < 20; ++i) theStackTxt().append(QStringLiteral("t%1").arg(i));
    struct Row {
        QString typed;
        QString front, back;
        bool stored;
    } rows[] = {
        {QStringLiteral("t5"), QStringLiteral("t5"), QStringLiteral("t19"), true},
        {QStringLiteral("fresh"), QStringLiteral("fresh"), QStringLiteral("t18"), true},
        {QString(254, u'L'), QStringLiteral("fresh"), QStringLiteral("t18"), false},
    };
    for (const Row& r : rows) {
        CDlgTxLead dialog;
        dialog.m_bStackText = 1;
        dialog.m_strText = r.typed;
        EXPECT_EQ(run<CDlgTxLead>(dialog, [](CDlgTxLead&) { return IDOK; }), IDOK);
        EXPECT_EQ(theStackTxt().size(), 20);
        EXPECT_EQ(theStackTxt().front(), r.front);
        EXPECT_EQ(theStackTxt().back(), r.back);
        EXPECT_EQ(theStackTxt().count(r.typed), r.stored ? 1 : 0);
    }
}

TEST_F(TxLeadDialog, ClearHistoryAsksFirst) {
    // Both answers end in IDCANCEL, so after Yes the history is emptied by the button itself and
    // does not wait for OK.
    for (int answer : {IDNO, IDYES}) {
        theStackTxt() = {QStringLiteral("one"), QStringLiteral("two")};
        answerBoxes(answer);
        CDlgTxLead dialog;
        run<CDlgTxLead>(dialog, [&](CDlgTxLead& d) {
            click(&d, CDlgTxLead::IDC_STACK_CLEAR);
            auto* list = dynamic_cast<QListWidget*>(item(&d, CDlgTxLead::IDC_LIST_STACK));
            EXPECT_EQ(list->count(), answer == IDYES ? 0 : 2);
            EXPECT_EQ(QApplication::focusWidget(), text(&d));
            return IDCANCEL;
        });
        ASSERT_FALSE(boxes().empty());
        EXPECT_EQ(boxes().back().messageId, 2166u);
        EXPECT_EQ(theStackTxt().size(), answer == IDYES ? 0 : 2);
    }
}

TEST_F(TxLeadDialog, RegisteredTextsFillComboAndInsert) {
    // Zeroed first, because the copies below write three units without a terminator and the slot
    // left out has to read as empty.
    ZlDefEntTxExW texts{};
    // The empty middle slot does not appear in the combo, so combo index 1 is "DEF" from slot 2:
    // positions in the combo are not slot numbers.
    const char16_t* entries[] = {u"ABC", nullptr, u"DEF"};
    for (int i = 0; i < 3; ++i)
        if (entries[i]) std::copy_n(entries[i], 3, texts.m_szTx[i]);
    base()->thisDef()->ckSetDefEntTxEx(texts);

    // Index -1 means no entry is chosen. The button then replaces the selected "y" with nothing,
    // so "xyz" becomes "xz", with or without a base.
    struct Row {
        bool withBase;
        int comboIndex;
        const char16_t* expect;
    } rows[] = {{true, 0, u"xABCz"}, {true, 1, u"xDEFz"}, {true, -1, u"xz"}, {false, -1, u"xz"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.comboIndex);
        CDlgTxLead dialog;
        dialog.m_strText = QStringLiteral("xyz");
        if (r.withBase) dialog.m_pZlBase = base();
        run<CDlgTxLead>(dialog, [&](CDlgTxLead& d) {
            auto* combo = dynamic_cast<QComboBox*>(item(&d, CDlgTxLead::IDC_REG_COMBO));
            EXPECT_EQ(combo->count(), r.withBase ? 2 : 0);
            if (r.withBase) {
                EXPECT_EQ(combo->itemText(0), QStringLiteral("ABC"));
                EXPECT_EQ(combo->itemText(1), QStringLiteral("DEF"));
            }
            combo->setCurrentIndex(r.comboIndex);
            text(&d)->SetSel(1, 2);
            click(&d, CDlgTxLead::IDC_REG_BUTTON);
            return IDOK;
        });
        EXPECT_EQ(dialog.m_strText, QString::fromUtf16(r.expect));
    }
}

// The code buttons go to the line the user left last, also when the focus is on a button.
TEST_F(TxLeadDialog, TwoLineButtonsWriteIntoLineLastLeft) {
    CDlgTxLead2 dialog;
    dialog.m_strText1 = QStringLiteral("up");
    dialog.m_strText2 = QStringLiteral("low");
    const int result = run<CDlgTxLead2>(dialog, [&](CDlgTxLead2& d) {
        auto* upper = dynamic_cast<CqnEditJ*>(item(&d, CDlgTxLead2::IDC_EDIT_STR1));
        auto* lower = dynamic_cast<CqnEditJ*>(item(&d, CDlgTxLead2::IDC_EDIT_STR2));
        EXPECT_EQ(d.m_bInsertToStr1, 1);
        lower->setFocus();
        lower->setCursorPosition(3);
        // The focus goes to the button before the click, so the dialog cannot ask which line has
        // it and must remember the one just left. The caret set there counts too: 3 is the end of
        // "low", and 0 further down is the start of "up".
        item(&d, 26923)->setFocus();
        spin(0);
        click(&d, 26923);
        EXPECT_EQ(lower->text(), QStringLiteral("low±"));
        upper->setFocus();
        upper->setCursorPosition(0);
        item(&d, 26924)->setFocus();
        spin(0);
        click(&d, 26924);
        EXPECT_EQ(upper->text(), QStringLiteral("×up"));
        return IDOK;
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dialog.m_strText1, QStringLiteral("×up"));
    EXPECT_EQ(dialog.m_strText2, QStringLiteral("low±"));
}

// The drafting-symbol buttons show the stroke font's glyphs; the hidden button stays hidden.
TEST_F(TxLeadDialog, SymbolButtonsShowStrokeFontGlyphs) {
    CDlgTxLead dialog;
    dialog.m_strText = QStringLiteral("φ10") + QChar(u'\xE092') + QStringLiteral("20");
    run<CDlgTxLead>(dialog, [&](CDlgTxLead& d) {
        for (const LeadCodeButton& b : _kLeadCodeButtons()) {
            SCOPED_TRACE(b.id);
            auto* button = dynamic_cast<QPushButton*>(item(&d, int(b.id)));
            // This entry is in the button table but has no control, unlike 26917, which exists and
            // is only hidden.
            if (b.id == 26919) {
                EXPECT_EQ(button, nullptr);
                continue;
            }
            if (!button) {
                // An ASSERT cannot stand here, as it returns without a value and the lambda
                // returns an int. Going on also lets the remaining buttons be checked.
                ADD_FAILURE() << "no button";
                continue;
            }
            EXPECT_EQ(button->isVisible(), b.id != 26917);
            if (b.caption) continue;
            const QImage icon = button->icon().pixmap(16, 16).toImage();
            EXPECT_FALSE(icon.isNull());
            // A pixmap can exist and still be fully transparent, so the clearly opaque pixels are
            // counted. The loops use the image's own size, which may differ from the 16 asked for.
            int ink = 0;
            for (int y = 0; y < icon.height(); ++y)
                for (int x = 0; x < icon.width(); ++x) ink += qAlpha(icon.pixel(x, y)) > 128 ? 1 : 0;
            EXPECT_GT(ink, 6);
        }
        EXPECT_TRUE(d.grab().toImage().save(tvtest::artifactPath(QStringLiteral("txlead_dialog.png"))));
        return IDCANCEL;
    });
    CDlgTxLead2 two;
    two.m_strText1 = QStringLiteral("+0.1");
    two.m_strText2 = QStringLiteral("-0.2");
    run<CDlgTxLead2>(two, [&](CDlgTxLead2& d) {
        EXPECT_TRUE(d.grab().toImage().save(tvtest::artifactPath(QStringLiteral("txlead2_dialog.png"))));
        return IDCANCEL;
    });
    // A plain letter is not one of the symbols and gets no icon.
    EXPECT_TRUE(_kLeadGlyphIcon(u'a', 16).isNull());
}

// Checks the cut alone, without a dialog. It falls back one unit when the limit lands inside a
// pair: "ab" and a pair at limit 3 gives "ab", two pairs at limit 3 give the first pair, and a
// lone pair at limit 1 gives an empty text.
TEST(TextCut, NeverLeavesLoneSurrogate) {
    const QString pair = QString(kSurrogateHigh) + kSurrogateLow;
    struct Row {
        QString text;
        int limit;
        QString expect;
    } rows[] = {
        {QStringLiteral("abc"), 5, QStringLiteral("abc")},
        {QStringLiteral("abcdef"), 3, QStringLiteral("abc")},
        {QStringLiteral("ab") + pair, 3, QStringLiteral("ab")},
        {QStringLiteral("ab") + pair, 4, QStringLiteral("ab") + pair},
        {QStringLiteral("ab") + pair + QStringLiteral("c"), 4, QStringLiteral("ab") + pair},
        {pair, 1, QString()},
        {pair + pair, 3, pair},
        {QStringLiteral("x"), 0, QString()},
    };
    for (const Row& r : rows) {
        const QString cut = _kCutTextAtLimit(r.text, r.limit);
        EXPECT_EQ(cut, r.expect) << r.limit;
        EXPECT_LE(cut.size(), r.limit);
        // An empty result has no last character to look at, hence the guard.
        if (!cut.isEmpty()) { EXPECT_FALSE(cut.back().isHighSurrogate()); }
    }
}

} // namespace
