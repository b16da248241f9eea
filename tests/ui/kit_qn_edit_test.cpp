// The validated edit in a window of ours (offscreen): range checks with the org value coming
// back and the range message, the text kind, the key filter, the state colours, undefined and
// locked edits, Enter and Tab, the messages to the dialog, and taking a template's place.

#include "platform/numfmt.h"
#include "tests/ui/kit_qn_edit_support.h"
#include "ui/settings/ui_file_ops.h"

#include <QGroupBox>
#include <QPointer>

#include <algorithm>

#include <cmath>

using namespace qnedit_test;

namespace {

// Two kinds of edit share the range 1 to 10 and a fixed org value of 5. Leaving the edit runs the
// check, so each part types a text, moves the focus to the other edit and reads the text, the
// colours, the error mark and the message.
TEST_F(QnEditTest, AnOutOfRangeEntryRestoresTheOrgValueWithTheRangeMessage) {
    auto* edit = host->add(1001);
    auto* page = host->add<CqnEditP>(1002);
    // The casts give the braced list one element type. The range comes before the org value,
    // because a changed range drops the org value and the org value is checked against the range.
    for (CqnEdit* e : {static_cast<CqnEdit*>(edit), static_cast<CqnEdit*>(page)}) {
        e->SetRange(QNEDIT_KIND_INT, 1, 10);
        e->SetOrgValue(5);
        e->SetWindowText(QStringLiteral("5"));
    }
    // The checks hang on focus changes, which Qt delivers only in an active window, so the host
    // must be active before the first setFocus.
    showActive();

    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("12"));
    // The mark is set while typing, before the focus leaves: "1" replaces the selected 5 and is
    // valid, then "12" exceeds 10. QNEDIT_ERRNO is static, so it names one edit among those of the
    // program.
    EXPECT_EQ(CqnEdit::QNEDIT_ERRNO, edit) << "typing an invalid value marks the edit";
    EXPECT_EQ(IsQnControlInputError(), 1);
    EXPECT_EQ(base(edit), QColor(128, 0, 0));
    // Losing the focus runs the reporting check: the org value is written back, the edit counts as
    // modified, the mark ends and the recorder answers the message box.
    other->setFocus();
    EXPECT_EQ(edit->text(), QStringLiteral("5"));
    EXPECT_TRUE(edit->GetModify());
    EXPECT_EQ(base(edit), QColor(0, 128, 0)) << "modified: green";
    EXPECT_EQ(edit->palette().color(QPalette::Text), QColor(255, 127, 255));
    EXPECT_EQ(CqnEdit::QNEDIT_ERRNO, nullptr);
    EXPECT_EQ(IsQnControlInputError(), 0);
    // The text before the colon is the window title that Host sets in its constructor.
    EXPECT_EQ(boxTexts(), QList<QString>{QStringLiteral("寸法: \n\n数値の入力範囲は 1 から 10 まで。")});
    EXPECT_EQ(QApplication::focusWidget(), other) << "the focus stays where it went";

    // The page edit shows the same message in the timed window, beside no frame.
    typeAndLeave(page, QStringLiteral("0"));
    EXPECT_EQ(page->text(), QStringLiteral("5"));
    // The single request is still the one of the first edit. CqnEditP puts its message in a
    // CqnMessageBox, which the recorder does not see, so that window is looked up among the
    // top-level widgets.
    EXPECT_EQ(boxes.requests().size(), 1u) << "no message box for the page edit";
    const auto timed = timedMessages();
    ASSERT_EQ(timed.size(), 1);
    EXPECT_EQ(timed[0]->text(), QStringLiteral("寸法: \n数値の入力範囲は 1 から 10 まで。"));
    EXPECT_EQ(QApplication::focusWidget(), other);
    timed[0]->grab().save(tvtest::artifactPath(QStringLiteral("kit_qn_edit_page_message.png")));

    // A valid entry becomes the org value on leaving (the org value was not fixed).
    auto* loose = host->add(1003);
    loose->SetRange(QNEDIT_KIND_INT, 1, 10);
    // Qt shows a widget added to a visible parent's layout later, from the event loop. The direct
    // show makes it able to take the focus at once.
    loose->show();
    // The two readings differ here: the check evaluates the formula to 8, inside 1 to 10, while
    // the org value is read by atof rules, which stop at the "*" and give 2.
    typeAndLeave(loose, QStringLiteral("2*4"));
    EXPECT_EQ(loose->GetOrgValue(), 2) << "the text's value as C atof reads it";
    typeAndLeave(loose, QStringLiteral("3"));
    EXPECT_EQ(loose->GetOrgValue(), 3);
    EXPECT_EQ(edit->GetOrgValue(), 5) << "a fixed org value stays";
}

// A table of texts is checked without reporting, so a failed case leaves neither a changed text
// nor a message. The later parts reuse the same edit for the range texts, the skipped checks and a
// check against a range passed in.
TEST_F(QnEditTest, RangesInTheKindsOwnType) {
    struct Case {
        const char* what;
        int kind;
        double min, max, factor;
        DWORD attr;
        const char* text;
        bool valid;
    };
    // The value is converted to the type of the kind before it is compared. As a byte, 300 becomes
    // 300 - 256 = 44, which lies in 0 to 200; as an int, 10.9 becomes 10; as an unsigned long, -1
    // becomes 4294967295, above 4000000000.
    const Case cases[] = {
        {"inside", QNEDIT_KIND_INT, 1, 10, 1, 0, "10", true},
        {"formula", QNEDIT_KIND_INT, 1, 10, 1, 0, "2*3+1", true},
        {"int truncation", QNEDIT_KIND_INT, 1, 10, 1, 0, "10.9", true},
        {"above", QNEDIT_KIND_INT, 1, 10, 1, 0, "11", false},
        {"empty", QNEDIT_KIND_INT, 1, 10, 1, 0, "", false},
        {"not a number", QNEDIT_KIND_INT, 1, 10, 1, 0, "abc", false},
        {"max < min: anything", QNEDIT_KIND_INT, 10, 1, 1, 0, "99999", true},
        {"max < min: even no number", QNEDIT_KIND_INT, 10, 1, 1, 0, "abc", true},
        {"max = min: that value", QNEDIT_KIND_INT, 4, 4, 1, 0, "4", true},
        {"max = min: nothing else", QNEDIT_KIND_INT, 4, 4, 1, 0, "5", false},
        {"no kind: no check", QNEDIT_KIND_NONE, 1, 10, 1, 0, "abc", true},
        {"byte: 300 is 44 in 8 bits", QNEDIT_KIND_BYTE, 0, 200, 1, 0, "300", true},
        {"byte: 200", QNEDIT_KIND_BYTE, 0, 100, 1, 0, "200", false},
        {"word: 65536 is 0", QNEDIT_KIND_WORD, 0, 10, 1, 0, "65536", true},
        {"long: 32-bit", QNEDIT_KIND_LONG, 0, 2147483647, 1, 0, "2147483648", false},
        {"unsigned long beyond int", QNEDIT_KIND_ULONG, 0, 4000000000.0, 1, 0, "3000000000", true},
        {"unsigned long: -1 is 4294967295", QNEDIT_KIND_ULONG, 0, 4000000000.0, 1, 0, "-1", false},
        {"double", QNEDIT_KIND_DOUBLE, 0, 1, 1, 0, "1e-1", true},
        {"double above", QNEDIT_KIND_DOUBLE, 0, 1, 1, 0, "1.0000001", false},
        {"factor 25.4 narrows 254 below 10", QNEDIT_KIND_DOUBLE, 0, 254, 25.4, 0, "10", false},
        {"factor 25.4: 9.99999", QNEDIT_KIND_DOUBLE, 0, 254, 25.4, 0, "9.99999", true},
        {"factor 2", QNEDIT_KIND_DOUBLE, 0, 20, 2, 0, "10", true},
        {"star dropped", QNEDIT_KIND_INT, 1, 10, 1, QNEDIT_STAR, "*5", true},
        {"star kept", QNEDIT_KIND_INT, 1, 10, 1, 0, "*5", false},
    };
    auto* edit = host->add(1001);
    showActive();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The star bit of the case before is cleared first. Without that, "star kept" would
        // inherit the bit from "star dropped" and "*5" would pass.
        edit->SetAttr((edit->GetAttr() & ~QNEDIT_STAR) | c.attr);
        // The factor divides the limits: 20 / 2 gives 10, and "10" passes. With 25.4 the maximum
        // also ends slightly below the quotient, so "10" fails there.
        edit->SetRange(c.kind, c.min, c.max, c.factor);
        edit->SetWindowText(QString::fromUtf8(c.text));
        // An argument of 0 asks for the verdict alone; 1, used in other tests, also restores and
        // reports.
        EXPECT_EQ(edit->VerifyValue(0), c.valid ? TRUE : FALSE);
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.text)) << "no report: the text stays";
    }
    EXPECT_TRUE(boxes.requests().empty());

    // The narrowed maximum and the range texts.
    edit->SetRange(QNEDIT_KIND_DOUBLE, 0, 254, 25.4);
    // 254 / 25.4 is 10, and the stored maximum is 0.00001 less. The tolerance covers the rounding
    // of the division.
    EXPECT_NEAR(edit->GetMaxValue(), 9.99999, 1e-12);
    QString lo, hi;
    edit->GetValueRange(lo, hi);
    EXPECT_EQ(lo, QStringLiteral("0"));
    EXPECT_EQ(hi, QStringLiteral("9.99999"));
    edit->SetRange(QNEDIT_KIND_BYTE, -1, 300);
    edit->GetValueRange(lo, hi);
    // The limits are converted like the values: in 8 bits -1 is 255 and 300 is 44, so the minimum
    // text can be the larger one.
    EXPECT_EQ(lo + u' ' + hi, QStringLiteral("255 44"));
    edit->SetRange(QNEDIT_KIND_ULONG, 0, 4294967295.0);
    edit->GetValueRange(lo, hi);
    EXPECT_EQ(hi, QStringLiteral("4294967295"));
    // A "%.9g" text that reads back outside the range is moved inside.
    edit->SetRange(QNEDIT_KIND_DOUBLE, 0.1234567891, 2.0 / 3.0);
    edit->GetValueRange(lo, hi);
    EXPECT_EQ(lo, QStringLiteral("0.123456789"));
    EXPECT_EQ(hi, QStringLiteral("0.666666666")) << "0.666666667 is above 2/3";
    edit->SetRange(QNEDIT_KIND_DOUBLE, 0.12345678951, 1.0 / 3.0);
    edit->GetValueRange(lo, hi);
    // Nine digits of 0.12345678951 round up to 0.123456790, and "%g" drops the last zero. That is
    // already above the minimum, just as 0.333333333 is already below 1/3, so neither text needs
    // moving.
    EXPECT_EQ(lo, QStringLiteral("0.12345679"));
    EXPECT_EQ(hi, QStringLiteral("0.333333333"));

    // Hidden or disabled edits are valid without a check.
    edit->SetRange(QNEDIT_KIND_INT, 1, 10);
    edit->SetWindowText(QStringLiteral("11"));
    edit->setEnabled(false);
    EXPECT_TRUE(edit->VerifyValue(0));
    edit->setEnabled(true);
    edit->hide();
    EXPECT_TRUE(edit->VerifyValue(0));
    edit->show();

    // Against a given range; the edit's own range is kept, and success ends the invalid mark.
    edit->end(false);
    // The cursor stands at the end of "11", so this makes 110, which is above the edit's own
    // maximum of 10 and sets the mark.
    QTest::keyClicks(edit, QStringLiteral("0"));
    EXPECT_EQ(CqnEdit::QNEDIT_ERRNO, edit);
    // 110 lies in 100 to 200, so the passed limits decide here. The check without limits below
    // fails on the same text, as 10 is still the edit's maximum.
    EXPECT_TRUE(edit->VerifyValue(100, 200, 0));
    EXPECT_EQ(CqnEdit::QNEDIT_ERRNO, nullptr);
    EXPECT_EQ(edit->GetMaxValue(), 10);
    EXPECT_FALSE(edit->VerifyValue(0));
}

// A restored text must read back as the same double, since an org value that is not fixed is taken
// from the text again. A lost digit would otherwise become the new org value. The comparisons are
// therefore exact, without a tolerance.
TEST_F(QnEditTest, OrgValuesComeBackExactly) {
    auto* edit = host->add(1001);
    showActive();
    edit->SetRange(QNEDIT_KIND_DOUBLE, -1e9, 1e9);
    // From a set text (not fixed): the restored text is read back as the org value again.
    edit->SetWindowText(QStringLiteral("1234.5678"));
    // 2e9 is above the maximum of 1e9, so leaving the edit brings back the value taken from the
    // set text.
    typeAndLeave(edit, QStringLiteral("2e9"));
    EXPECT_EQ(edit->text(), QStringLiteral("1234.5678"));
    EXPECT_EQ(edit->GetValueDouble(), 1234.5678);
    EXPECT_EQ(edit->GetOrgValue(), 1234.5678);
    // The second round starts from the restored text. Had it been shortened to 1234.57, the org
    // value would now be 1234.57 too.
    typeAndLeave(edit, QStringLiteral("2e9"));
    EXPECT_EQ(edit->text(), QStringLiteral("1234.5678")) << "twice: nothing drifts";

    // Values at every scale: the restored text reads back as the org value, in at least 6 digits.
    edit->ModifyAttr(QNEDIT_SILENT, 0);
    for (double scale : {1e-3, 1e-1, 1.0, 1e3, 1e5, 1e7}) {
        // The factors mix short, endless, long and negative fractions. The largest product is
        // about 7e7, so each org value stays inside the range and is not replaced by the minimum.
        for (double f : {1.0, 1.0 / 3.0, 0.1234567891234, 7.000001, -2.5}) {
            const double org = scale * f;
            // SetOrgValue also fixes the value, so the invalid text set next cannot take its
            // place.
            edit->SetOrgValue(org);
            edit->SetWindowText(QStringLiteral("2e9"));
            // The result tells about the text as it was found: it is FALSE even though the text
            // has been repaired on return.
            EXPECT_FALSE(edit->VerifyValue(1));
            bool ok = false;
            EXPECT_EQ(plat::parseDouble(edit->text(), &ok), org) << edit->text().toStdString();
            EXPECT_TRUE(ok);
            EXPECT_EQ(edit->GetValueDouble(), org);
        }
    }
    edit->SetOrgValue(5);
    edit->SetWindowText(QStringLiteral("2e9"));
    edit->VerifyValue(1);
    EXPECT_EQ(edit->text(), QStringLiteral("5")) << "short values keep the short text";

    // The integer kinds write the org value in their own type.
    struct Case {
        int kind;
        double min, max, org;
        const char* text;
    };
    // Fractions are cut toward zero, not rounded: 200.7 gives "200" and -7.9 gives "-7". The
    // unsigned long case needs all 32 bits, which a signed conversion could not hold.
    const Case cases[] = {{QNEDIT_KIND_BYTE, 0, 255, 200.7, "200"},
                          {QNEDIT_KIND_WORD, 0, 65535, 65535, "65535"},
                          {QNEDIT_KIND_INT, -10, 10, -7.9, "-7"},
                          {QNEDIT_KIND_LONG, -10, 10, -3, "-3"},
                          {QNEDIT_KIND_ULONG, 0, 4294967295.0, 4294967295.0, "4294967295"}};
    for (const Case& c : cases) {
        edit->SetRange(c.kind, c.min, c.max);
        edit->SetOrgValue(c.org);
        // "x" is no number and fails as such. Taken as 0 it would be inside these ranges and
        // nothing would be restored.
        edit->SetWindowText(QStringLiteral("x"));
        edit->VerifyValue(1);
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.text)) << c.kind;
    }
}

// The org value can come from a number, from a text passed along with it, or from the edit's own
// text. The steps build on the attribute bits and the range left by the steps before, so their
// order matters.
TEST_F(QnEditTest, OrgValueRules) {
    auto* edit = host->add(1001);
    edit->SetRange(QNEDIT_KIND_INT, 1, 10);
    // A passed text wins over the number 0. Reading skips the leading blank and stops at "a",
    // which gives 7.5; the fraction is kept although the kind is an integer.
    edit->SetOrgValue(0, QStringLiteral(" 7.5abc"));
    EXPECT_EQ(edit->GetOrgValue(), 7.5) << "a text is read as C atof reads it";
    EXPECT_TRUE(edit->GetAttr() & QNEDIT_ORGSET);
    EXPECT_TRUE(edit->GetAttr() & QNEDIT_ORGFIXED);
    // 12 is above 10, yet it falls back to the minimum 1 and is not cut to the nearer limit.
    edit->SetOrgValue(12);
    EXPECT_EQ(edit->GetOrgValue(), 1) << "outside the range: the minimum";
    edit->SetOrgValue(0, QStringLiteral("1e1x"));
    EXPECT_EQ(edit->GetOrgValue(), 10);
    edit->SetRange(QNEDIT_KIND_INT, 1, 10);
    EXPECT_TRUE(edit->GetAttr() & QNEDIT_ORGSET) << "the same range keeps the org value";
    edit->SetRange(QNEDIT_KIND_INT, 1, 11);
    EXPECT_FALSE(edit->GetAttr() & QNEDIT_ORGSET) << "a new range drops it";
    edit->SetRange(QNEDIT_KIND_INT, 10, 1);
    edit->SetOrgValue(99);
    EXPECT_EQ(edit->GetOrgValue(), 99) << "no range: kept";

    // A set text becomes the org value unless it is fixed; WM_SETTEXT with null leaves it.
    edit->SetAttr(edit->GetAttr() & ~(QNEDIT_ORGSET | QNEDIT_ORGFIXED));
    // The fixed bit left by SetOrgValue(99) has just been cleared; with it the value would stay
    // 99. The range is still 10 to 1, so no limit interferes.
    edit->SetWindowText(QStringLiteral("3"));
    EXPECT_EQ(edit->GetOrgValue(), 3);
    tvui::SendMessage(edit, WM_SETTEXT, 0, 0);
    EXPECT_EQ(edit->text(), QString());
    EXPECT_EQ(edit->GetOrgValue(), 3);
    const std::u16string four = u"4";
    // The text travels as a pointer to UTF-16 in lParam, so the string must live until the call
    // returns.
    EXPECT_EQ(tvui::SendMessage(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(four.c_str())), TRUE);
    EXPECT_EQ(edit->GetOrgValue(), 4);
    // This sets the fixed bit again, which is why the text "8" set next leaves 6 in place.
    edit->SetOrgValue(6);
    edit->SetWindowText(QStringLiteral("8"));
    EXPECT_EQ(edit->GetOrgValue(), 6);
    char16_t buffer[4] = {};
    EXPECT_EQ(tvui::SendMessage(edit, WM_GETTEXTLENGTH), 1);
    edit->SetWindowText(QStringLiteral("12345"));
    // The size of 4 includes the closing zero, so three characters of "12345" are copied and 3 is
    // returned.
    EXPECT_EQ(tvui::SendMessage(edit, WM_GETTEXT, 4, reinterpret_cast<LPARAM>(buffer)), 3);
    EXPECT_EQ(std::u16string(buffer), u"123");
}

// For the text kind the limits count characters. The maximum also becomes the line edit's
// maxLength, so a text that is too long is stopped at the key, while one that is too short is
// found on leaving.
TEST_F(QnEditTest, TextKindLengthAndLimit) {
    auto* edit = host->add(1001);
    edit->SetRange(QNEDIT_KIND_TEXT, 3, 8);
    EXPECT_EQ(edit->maxLength(), 8);
    EXPECT_EQ(edit->GetMaxValue(), 8);
    showActive();

    typeAndLeave(edit, QStringLiteral("ab"));
    EXPECT_EQ(edit->text(), QStringLiteral("ab")) << "a short text is reported and kept";
    EXPECT_EQ(boxTexts(), QList<QString>{QStringLiteral("寸法: \n\n入力文字数は 3 から 8 まで。")});

    edit->setFocus();
    edit->end(false);
    // "ab" and seven more characters would make nine. The eighth, "h", still fits; "i" is refused
    // and its message comes at once, without leaving the edit.
    QTest::keyClicks(edit, QStringLiteral("cdefghi"));
    EXPECT_EQ(edit->text(), QStringLiteral("abcdefgh")) << "the ninth character is refused";
    ASSERT_EQ(boxes.requests().size(), 2u);
    EXPECT_EQ(boxTexts()[1], QStringLiteral("寸法: \n\n入力文字数は半角8文字以内にしてください"));
    // The dialog sees the limit too.
    EXPECT_NE(std::find(host->commands.begin(), host->commands.end(), std::pair<UINT, int>(1001, EN_MAXTEXT)),
              host->commands.end());
    other->setFocus();
    EXPECT_EQ(boxes.requests().size(), 2u) << "eight characters are valid";

    // The maximum is the larger integer part of the two, undivided; max = min checks nothing.
    edit->SetRange(QNEDIT_KIND_TEXT, 6.9, 2.5, 2);
    // 6.9 and 2.5 become 6 and 2, and the larger is taken although it was passed as the minimum.
    // The factor of 2 would give 3, but it is not applied to lengths.
    EXPECT_EQ(edit->GetMaxValue(), 6);
    EXPECT_EQ(edit->maxLength(), 6);
    edit->SetRange(QNEDIT_KIND_TEXT, 4, 4);
    // One character is fewer than 4 and would fail if equal limits were checked as they are for
    // numbers.
    edit->SetWindowText(QStringLiteral("a"));
    EXPECT_TRUE(edit->VerifyValue(1));
    edit->SetRange(QNEDIT_KIND_TEXT, 0, 0);
    EXPECT_EQ(edit->maxLength(), 32767) << "no limit";
}

// Each case types one character into an empty edit. A refused character leaves the edit empty and
// beeps once; a taken one appears without a beep.
TEST_F(QnEditTest, KeyFilterByKind) {
    struct Case {
        const char* what;
        bool printer;
        int kind;
        DWORD clear;
        QString typed;
        bool taken;
    };
    const Case cases[] = {
        {"double: e", false, QNEDIT_KIND_DOUBLE, 0, QStringLiteral("e"), true},
        {"double: E", false, QNEDIT_KIND_DOUBLE, 0, QStringLiteral("E"), true},
        {"double: point", false, QNEDIT_KIND_DOUBLE, 0, QStringLiteral("."), true},
        {"int: comma", false, QNEDIT_KIND_INT, 0, QStringLiteral(","), false},
        {"int: operators", false, QNEDIT_KIND_INT, 0, QStringLiteral("("), true},
        {"int: letters for formulas", false, QNEDIT_KIND_INT, 0, QStringLiteral("a"), true},
        {"int: colon of slopes", false, QNEDIT_KIND_INT, 0, QStringLiteral(":"), true},
        {"int: blank of degrees", false, QNEDIT_KIND_INT, 0, QStringLiteral(" "), true},
        {"byte: minus", false, QNEDIT_KIND_BYTE, 0, QStringLiteral("-"), false},
        {"int: full-width digit", false, QNEDIT_KIND_INT, 0, QStringLiteral("１"), false},
        {"int: kana", false, QNEDIT_KIND_INT, 0, QStringLiteral("あ"), false},
        {"no kind: anything", false, QNEDIT_KIND_NONE, 0, QStringLiteral(","), true},
        {"text kind: anything", false, QNEDIT_KIND_TEXT, 0, QStringLiteral(","), true},
        {"no filter", false, QNEDIT_KIND_INT, QNEDIT_FILTER, QStringLiteral(","), true},
        {"printer int: letter", true, QNEDIT_KIND_INT, 0, QStringLiteral("a"), false},
        {"printer int: digit", true, QNEDIT_KIND_INT, 0, QStringLiteral("7"), true},
        {"printer int: minus", true, QNEDIT_KIND_INT, 0, QStringLiteral("-"), true},
        {"printer double: e", true, QNEDIT_KIND_DOUBLE, 0, QStringLiteral("e"), true},
        {"printer byte: blank", true, QNEDIT_KIND_BYTE, 0, QStringLiteral(" "), false},
        {"printer byte: plus", true, QNEDIT_KIND_BYTE, 0, QStringLiteral("+"), false},
    };
    auto* edit = host->add(1001);
    auto* printer = host->add<CqnEditPrn>(1002);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CqnEdit* e = c.printer ? printer : edit;
        // The first argument sets bits and the second clears them. The filter is switched on again
        // in the cases that do not clear it, because the edits are shared and "no filter" has
        // turned it off.
        e->ModifyAttr(c.clear ? DWORD(0) : DWORD(QNEDIT_FILTER), c.clear);
        // A maximum below the minimum switches the range check of the number kinds off, so the
        // filter alone decides.
        e->SetRange(c.kind, 0, -1);
        e->SetWindowText(QString());
        // The counter is static and keeps growing over edits and tests, so only the difference
        // means anything.
        const UINT beeps = CqnEdit::sm_nWarningBeeps;
        typeText(e, c.typed);
        EXPECT_EQ(e->text(), c.taken ? c.typed : QString());
        EXPECT_EQ(CqnEdit::sm_nWarningBeeps - beeps, c.taken ? 0u : 1u);
    }
    // Backspace passes every filter.
    edit->SetRange(QNEDIT_KIND_BYTE, 0, -1);
    edit->SetWindowText(QStringLiteral("12"));
    edit->end(false);
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), QStringLiteral("1"));
}

// Each step adds a state on top of those before it, without removing them, to show which colour
// wins. The untouched line edit supplies the uncoloured background.
TEST_F(QnEditTest, StateColoursByPriority) {
    auto* edit = host->add(1001);
    edit->SetRange(QNEDIT_KIND_INT, 1, 10);
    showActive();
    const QColor plain = base(other);
    EXPECT_EQ(base(edit), plain);

    edit->SetModify(TRUE);
    EXPECT_EQ(base(edit), QColor(0, 128, 0));
    QTest::keyClicks(edit, QStringLiteral("99"));
    EXPECT_EQ(base(edit), QColor(128, 0, 0)) << "invalid over modified";
    // The text colour is the background's complement, channel by channel: 255 - 128 = 127 and 255
    // - 0 = 255. For mid grey that would be 127, hardly readable, so white is used there.
    EXPECT_EQ(edit->palette().color(QPalette::Text), QColor(127, 255, 255));
    auto* second = host->add(1002);
    second->SetRange(QNEDIT_KIND_INT, 1, 10);
    second->show();
    QTest::keyClicks(second, QStringLiteral("0"));
    EXPECT_EQ(CqnEdit::QNEDIT_ERRNO, second) << "one edit is marked at a time";
    // This edit still holds 99 but is no longer the marked one. Red follows the mark, not the
    // text, so its modified state shows again.
    EXPECT_EQ(base(edit), QColor(0, 128, 0)) << "the edit marked before recolours";
    // Setting a text also ends the modified state. Without that, SetUndefState below would refuse
    // the edit.
    edit->SetWindowText(QStringLiteral("5"));
    second->SetWindowText(QStringLiteral("5"));

    edit->SetUndefState(TRUE);
    EXPECT_EQ(base(edit), QColor(128, 128, 128)) << "undefined: grey";
    EXPECT_EQ(edit->palette().color(QPalette::Text), QColor(255, 255, 255)) << "white on mid grey";
    edit->SetInputLockState(TRUE);
    // Black needs the lock and the lockable bit together, or else the look bit that is tried
    // further down.
    EXPECT_EQ(base(edit), QColor(128, 128, 128)) << "locked but not lockable: no black";
    edit->ModifyAttr(QNEDIT_LOCKABLE, 0);
    EXPECT_EQ(base(edit), QColor(0, 0, 0)) << "locked lockable: black over undefined";
    edit->ModifyAttr(0, QNEDIT_LOCKABLE);
    edit->ModifyAttr(QNEDIT_LOCKLOOK, 0);
    EXPECT_EQ(base(edit), QColor(0, 0, 0)) << "locked look";

    edit->setEnabled(false);
    EXPECT_EQ(edit->palette().color(QPalette::Disabled, QPalette::Base),
              other->palette().color(QPalette::Disabled, QPalette::Base))
        << "disabled: default colours";
    edit->setEnabled(true);
    edit->ModifyAttr(0, QNEDIT_COLOR);
    // The edit is still locked and undefined here; the cleared colour bit outranks each of those
    // states.
    EXPECT_EQ(base(edit), plain) << "without colouring";

    // One edit in each state, for the eye.
    edit->ModifyAttr(QNEDIT_COLOR, QNEDIT_LOCKLOOK);
    edit->SetInputLockState(FALSE);
    edit->SetUndefState(FALSE);
    edit->SetWindowText(QStringLiteral("5 (plain)"));
    auto* modified = host->add(1011);
    auto* invalid = host->add(1012);
    auto* undefined = host->add(1013);
    auto* locked = host->add(1014);
    for (CqnEdit* e : {modified, invalid, undefined, locked}) {
        e->SetRange(QNEDIT_KIND_INT, 1, 10);
        e->show();
    }
    // The text comes first: set after SetModify, it would end the modified state and the green.
    modified->SetWindowText(QStringLiteral("7"));
    modified->SetModify(TRUE);
    QTest::keyClicks(invalid, QStringLiteral("12"));
    undefined->SetWindowText(QStringLiteral("3"));
    undefined->SetUndefState(TRUE);
    locked->SetWindowText(QStringLiteral("4"));
    locked->ModifyAttr(QNEDIT_LOCKABLE, 0);
    // The lockable bit set just before is needed, because an edit without it does not take
    // BM_SETCHECK.
    tvui::SendMessage(locked, BM_SETCHECK, 1);
    host->resize(260, host->sizeHint().height());
    host->grab().save(tvtest::artifactPath(QStringLiteral("kit_qn_edit_states.png")));
    EXPECT_EQ(base(modified), QColor(0, 128, 0));
    EXPECT_EQ(base(invalid), QColor(128, 0, 0));
    EXPECT_EQ(base(undefined), QColor(128, 128, 128));
    EXPECT_EQ(base(locked), QColor(0, 0, 0));
    invalid->SetWindowText(QStringLiteral("5"));
}

// A right click makes an edit undefined when it is allowed to be and is not modified. Typing and a
// left click both end the state, but they leave different traces, which the steps tell apart.
TEST_F(QnEditTest, RightClickUndefinedAndTypingEndsIt) {
    auto* edit = host->add(1001);
    edit->SetWindowText(QStringLiteral("3"));
    edit->SetAttr(edit->GetAttr() | QNEDIT_UNDEFOK);
    showActive();

    QTest::mouseClick(edit, Qt::RightButton);
    EXPECT_TRUE(edit->IsUnDefState());
    EXPECT_EQ(base(edit), QColor(128, 128, 128));
    EXPECT_EQ(menus, 1) << "the context menu follows";
    host->grab().save(tvtest::artifactPath(QStringLiteral("kit_qn_edit_undefined.png")));

    edit->end(false);
    QTest::keyClicks(edit, QStringLiteral("4"));
    // The text is now "34". No range was set in this test, so typing shows as modified and not as
    // invalid.
    EXPECT_FALSE(edit->IsUnDefState());
    EXPECT_EQ(base(edit), QColor(0, 128, 0));
    QTest::mouseClick(edit, Qt::RightButton);
    EXPECT_FALSE(edit->IsUnDefState()) << "a modified edit does not become undefined";

    // A left click ends the undefined state and tells the dialog.
    edit->SetModify(FALSE);
    edit->SetUndefState(TRUE);
    QTest::mouseClick(edit, Qt::LeftButton);
    EXPECT_FALSE(edit->IsUnDefState());
    // One message in the whole test so far: neither the right clicks nor the typing sent one.
    ASSERT_EQ(host->received(KWM_EDIT_CHECK).size(), 1u);
    EXPECT_EQ(host->received(KWM_EDIT_CHECK)[0], Message(KWM_EDIT_CHECK, 1001, 0));

    // Without the allowance nothing happens; a locked edit shows no menu.
    edit->SetUndefState(FALSE);
    menus = 0;
    // SetUndefState(FALSE) without its second argument has also taken the allowance away, so this
    // click opens the menu and changes no state.
    QTest::mouseClick(edit, Qt::RightButton);
    EXPECT_FALSE(edit->IsUnDefState());
    edit->SetInputLockState(TRUE);
    QTest::mouseClick(edit, Qt::RightButton);
    EXPECT_EQ(menus, 1);

    // SetUndefState refuses a modified edit; keepAllowed keeps bit 7.
    edit->SetInputLockState(FALSE);
    // The allowance is gone at this point. This call and the next one together leave it set.
    edit->SetUndefState(TRUE);
    edit->SetUndefState(FALSE, TRUE);
    EXPECT_TRUE(edit->GetAttr() & QNEDIT_UNDEFOK);
    edit->SetModify(TRUE);
    edit->SetUndefState(TRUE);
    EXPECT_FALSE(edit->IsUnDefState());
}

// A lockable edit acts like a check box: BM_GETCHECK and BM_SETCHECK read and set its lock, a
// right click locks it and a left click unlocks it. The dialog hears of a click twice, through a
// command and through KWM_EDIT_CHECK.
TEST_F(QnEditTest, LockableEdits) {
    auto* edit = host->add(1001);
    edit->ModifyAttr(QNEDIT_LOCKABLE, 0);
    edit->SetWindowText(QStringLiteral("3"));
    showActive();
    EXPECT_EQ(tvui::SendMessage(edit, BM_GETCHECK), 0);

    QTest::mouseClick(edit, Qt::RightButton);
    EXPECT_EQ(tvui::SendMessage(edit, BM_GETCHECK), 1);
    EXPECT_TRUE(edit->IsInputLocked());
    EXPECT_EQ(base(edit), QColor(0, 0, 0));
    EXPECT_EQ(menus, 0);
    // The command carries code 0, the value of BN_CLICKED, as a button's click would. The last
    // value of KWM_EDIT_CHECK below is the new lock state, 1 for locked.
    EXPECT_EQ(host->commands.back(), std::make_pair(1001u, 0));
    EXPECT_EQ(host->received(KWM_EDIT_CHECK), std::vector<Message>{Message(KWM_EDIT_CHECK, 1001, 1)});

    edit->end(false);
    QTest::keyClicks(edit, QStringLiteral("45"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), QStringLiteral("3")) << "a locked edit takes no characters";
    // The first right click was used up by locking. This one finds the edit locked already, leaves
    // it so and opens the menu, unlike a locked edit without the lockable bit.
    QTest::mouseClick(edit, Qt::RightButton);
    EXPECT_EQ(menus, 1) << "locked: the context menu";

    host->commands.clear();
    QTest::mouseClick(edit, Qt::LeftButton);
    EXPECT_EQ(tvui::SendMessage(edit, BM_GETCHECK), 0);
    // Codes are counted, not the whole list, since an edit may send other commands during a click.
    EXPECT_EQ(std::count(host->commands.begin(), host->commands.end(), std::make_pair(1001u, 0)), 1);
    QTest::keyClicks(edit, QStringLiteral("4"));
    EXPECT_EQ(edit->text(), QStringLiteral("34"));

    EXPECT_EQ(tvui::SendMessage(edit, BM_SETCHECK, 1), 1);
    EXPECT_TRUE(edit->IsInputLocked());
    // The value 2 unlocks, so it is not treated as a second kind of checked. The result 1 says
    // that the message was taken, not what the state is.
    EXPECT_EQ(tvui::SendMessage(edit, BM_SETCHECK, 2), 1);
    EXPECT_FALSE(edit->IsInputLocked());
    auto* plain = host->add(1002);
    EXPECT_EQ(tvui::SendMessage(plain, BM_SETCHECK, 1), 0) << "only lockable edits take BM_SETCHECK";
    EXPECT_FALSE(plain->IsInputLocked());

    // The printer edit ignores the lock.
    auto* printer = host->add<CqnEditPrn>(1003);
    printer->SetInputLockState(TRUE);
    QTest::keyClicks(printer, QStringLiteral("9"));
    EXPECT_EQ(printer->text(), QStringLiteral("9"));
}

// Enter first runs the range check. When the text passes, the dialog is asked by KWM_EDIT_ENTKEY,
// and the focus moves on only if it answers 0. When the text fails, the restore and the message
// replace both steps.
TEST_F(QnEditTest, EnterAndTab) {
    auto* edit = host->add(1001);
    edit->SetRange(QNEDIT_KIND_INT, 1, 10);
    edit->SetOrgValue(5);
    showActive();
    edit->setFocus();

    // A valid edit reports Enter; an answer of 0 moves the focus through the dialog.
    edit->SetWindowText(QStringLiteral("7"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(host->received(KWM_EDIT_ENTKEY), std::vector<Message>{Message(KWM_EDIT_ENTKEY, 1001, 0)});
    EXPECT_EQ(host->received(WM_NEXTDLGCTL), std::vector<Message>{Message(WM_NEXTDLGCTL, 0, 0)});
    // Host returns this instead of passing the message on, so the dialog counts as having handled
    // Enter. The keypad's Enter takes the same path as Return.
    host->answers[KWM_EDIT_ENTKEY] = 1;
    QTest::keyClick(edit, Qt::Key_Enter);
    EXPECT_EQ(host->received(KWM_EDIT_ENTKEY).size(), 2u);
    EXPECT_EQ(host->received(WM_NEXTDLGCTL).size(), 1u) << "handled by the dialog";

    // An invalid edit restores and reports instead.
    edit->selectAll();
    // "11" is above 10. The org value was fixed at 5 before "7" was set, so 5 comes back and not
    // 7.
    QTest::keyClicks(edit, QStringLiteral("11"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(edit->text(), QStringLiteral("5"));
    EXPECT_EQ(host->received(KWM_EDIT_ENTKEY).size(), 2u);
    EXPECT_EQ(boxes.requests().size(), 1u);

    // Enter without bit 18 is left to the dialog; the dialog code says what the edit takes.
    EXPECT_EQ(tvui::SendMessage(edit, WM_GETDLGCODE) & (DLGC_WANTMESSAGE | DLGC_WANTTAB), DLGC_WANTMESSAGE);
    edit->ModifyAttr(QNEDIT_TAB, QNEDIT_ENTER);
    EXPECT_EQ(tvui::SendMessage(edit, WM_GETDLGCODE) & (DLGC_WANTMESSAGE | DLGC_WANTTAB), DLGC_WANTTAB);
    // The event is built by hand because its accepted flag is needed afterwards. An ignored key is
    // what lets the dialog act on it.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(edit, &enter);
    EXPECT_FALSE(enter.isAccepted());
    EXPECT_EQ(host->received(KWM_EDIT_ENTKEY).size(), 2u);

    // Tab and Shift+Tab with bit 19.
    host->messages.clear();
    QTest::keyClick(edit, Qt::Key_Tab);
    QTest::keyClick(edit, Qt::Key_Backtab, Qt::ShiftModifier);
    // The first value gives the direction: 0 moves to the next control, 1 to the previous one.
    EXPECT_EQ(host->received(WM_NEXTDLGCTL),
              (std::vector<Message>{Message(WM_NEXTDLGCTL, 0, 0), Message(WM_NEXTDLGCTL, 1, 0)}));
    EXPECT_EQ(QApplication::focusWidget(), edit) << "the dialog moves the focus, not the edit";

    // One line at most: Enter is swallowed before the edit sees it.
    edit->ModifyAttr(QNEDIT_ENTER, 0);
    edit->SetMaxLine(1);
    QTest::keyClick(edit, Qt::Key_Return);
    // The Enter bit is on again and the list was emptied before the Tab keys, so the line limit
    // alone keeps the message away.
    EXPECT_EQ(host->received(KWM_EDIT_ENTKEY).size(), 0u);
}

// The edit talks to its parent through message numbers held in static members. Host records what
// arrives, and its answers decide how much the edit still does by itself.
TEST_F(QnEditTest, MessagesToTheDialog) {
    auto* edit = host->add(1001);
    edit->SetRange(QNEDIT_KIND_INT, 1, 10);
    edit->SetOrgValue(5);
    edit->SetWindowText(QStringLiteral("5"));
    showActive();

    // Focus changes are posted.
    other->setFocus();
    // Showing the window and moving the focus have queued focus messages. They are delivered now
    // and then cleared, so that the next two changes stand alone.
    QCoreApplication::processEvents();
    host->messages.clear();
    edit->setFocus();
    other->setFocus();
    // Nothing has arrived yet: the messages wait for the event loop. When they come, 1 tells that
    // the focus was gained and 0 that it was lost.
    EXPECT_TRUE(host->received(KWM_EDIT_FOCUS).empty());
    QCoreApplication::processEvents();
    EXPECT_EQ(host->received(KWM_EDIT_FOCUS),
              (std::vector<Message>{Message(KWM_EDIT_FOCUS, 1001, 1), Message(KWM_EDIT_FOCUS, 1001, 0)}));

    // The parent restores the org value itself: the text stays and the message shows.
    host->answers[KWM_EDIT_SETORGV] = 1;
    // 0 is below the minimum. Because the parent answers 1, the edit does not write the 5 back,
    // but it still shows its message.
    typeAndLeave(edit, QStringLiteral("0"));
    EXPECT_EQ(edit->text(), QStringLiteral("0"));
    EXPECT_EQ(host->received(KWM_EDIT_SETORGV), std::vector<Message>{Message(KWM_EDIT_SETORGV, 1001, 0)});
    EXPECT_EQ(boxes.requests().size(), 1u);
    host->answers.erase(KWM_EDIT_SETORGV);

    // An error message number taken by the parent: nothing else happens.
    CqnEdit::sm_MsgErrPro = WM_USER + 500;
    // A nonzero answer stops the edit's own handling: no restore and no box. The result stays
    // FALSE, as the text is still invalid.
    host->answers[WM_USER + 500] = 1;
    edit->SetWindowText(QStringLiteral("0"));
    EXPECT_FALSE(edit->VerifyValue(1));
    EXPECT_EQ(edit->text(), QStringLiteral("0"));
    EXPECT_EQ(boxes.requests().size(), 1u);
    EXPECT_EQ(host->received(WM_USER + 500).back(), Message(WM_USER + 500, 1001, 0));
    // With an answer of 0 the edit goes on as usual, restores 5 and shows the second box of this
    // test.
    host->answers[WM_USER + 500] = 0;
    EXPECT_FALSE(edit->VerifyValue(1));
    EXPECT_EQ(edit->text(), QStringLiteral("5"));
    CqnEdit::sm_MsgErrPro = 0;

    // Message numbers at 0 are not sent; a silent edit shows nothing.
    kResetQnCtrlMessages();
    // A number of 0 turns one notice off and leaves the rest of the handling alone: the org value
    // is still restored below. The events are then run and the list cleared, so that older focus
    // messages are not counted.
    CqnEdit::sm_MsgSetOrgV = 0;
    CqnEdit::sm_MsgFocus = 0;
    QCoreApplication::processEvents();
    host->messages.clear();
    edit->ModifyAttr(QNEDIT_SILENT, 0);
    typeAndLeave(edit, QStringLiteral("0"));
    QCoreApplication::processEvents();
    EXPECT_EQ(edit->text(), QStringLiteral("5"));
    EXPECT_TRUE(host->received(KWM_EDIT_SETORGV).empty());
    EXPECT_TRUE(host->received(KWM_EDIT_FOCUS).empty());
    // The two boxes came from earlier steps; the silent edit has restored its text without adding
    // a third.
    EXPECT_EQ(boxes.requests().size(), 2u);
    kResetQnCtrlMessages();
}

// The printer edit differs from the plain one in three ways checked here: it cuts surplus
// decimals, it takes equal limits as no range, and it does not honour the star bit.
TEST_F(QnEditTest, PrinterEditDecimalsAndRanges) {
    auto* edit = host->add<CqnEditPrn>(1001);
    showActive();
    edit->SetRange(QNEDIT_KIND_DOUBLE, 0, 100);
    edit->m_nDecimal = 2;
    edit->SetWindowText(QStringLiteral("1.23456"));
    // The result is TRUE although the text is rewritten and a box is shown, so a caller cannot
    // tell from it that digits were lost.
    EXPECT_TRUE(edit->VerifyValue(1)) << "too many decimals stay valid";
    EXPECT_EQ(edit->text(), QStringLiteral("1.23"));
    EXPECT_TRUE(edit->GetModify());
    EXPECT_EQ(boxTexts(), QList<QString>{QStringLiteral("寸法: \n\n小数点弟2位以下は切り捨てられます。")});
    edit->SetWindowText(QStringLiteral("0.000123456"));
    EXPECT_TRUE(edit->VerifyValue(1));
    EXPECT_EQ(edit->text(), QStringLiteral("0.00"));
    edit->SetWindowText(QStringLiteral("1.5"));
    EXPECT_TRUE(edit->VerifyValue(1));
    // One decimal is within the two allowed, so the text is neither cut nor filled up to "1.50",
    // and no box is added.
    EXPECT_EQ(edit->text(), QStringLiteral("1.5"));
    EXPECT_EQ(boxes.requests().size(), 2u);

    // Ranges count only when max > min; a leading "*" is never dropped.
    edit->SetRange(QNEDIT_KIND_INT, 4, 4);
    edit->SetWindowText(QStringLiteral("9"));
    // 9 passes a range of 4 to 4, where the plain edit would accept nothing but 4.
    EXPECT_TRUE(edit->VerifyValue(0));
    edit->SetRange(QNEDIT_KIND_INT, 1, 10);
    edit->SetAttr(edit->GetAttr() | QNEDIT_STAR);
    edit->SetWindowText(QStringLiteral("*5"));
    EXPECT_FALSE(edit->VerifyValue(0));

    edit->SetRange(QNEDIT_KIND_TEXT, 3, 8);
    edit->SetWindowText(QStringLiteral("ab"));
    EXPECT_FALSE(edit->VerifyValue(1));
    EXPECT_EQ(boxTexts().back(), QStringLiteral("寸法: \n\n最大入力文字数は 3 まで。"));
}

// A line edit from a template is replaced by a validated edit with the same control number. The
// new edit must take over its place in the layout and in the dialog's order, as well as its text,
// length limit and enabled state.
TEST_F(QnEditTest, TakesTheTemplatesPlace) {
    auto* group = new QGroupBox(host.get());
    auto* groupLayout = new QVBoxLayout(group);
    auto* before = new QLineEdit(group);
    auto* holder = new QLineEdit(group);
    auto* after = new QLineEdit(group);
    for (QLineEdit* w : {before, holder, after})
        groupLayout->addWidget(w);
    host->layout()->addWidget(group);
    tvui::SetDlgCtrlID(before, 1001);
    tvui::SetDlgCtrlID(holder, 1002);
    tvui::SetDlgCtrlID(after, 1003);
    holder->setMaxLength(12);
    holder->setText(QStringLiteral("42"));
    holder->setEnabled(false);
    // QPointer turns null when its object is destroyed, so it can show that the placeholder was
    // deleted without touching freed memory.
    QPointer<QLineEdit> gone(holder);

    auto* edit = new CqnEdit;
    edit->SetRange(QNEDIT_KIND_INT, 1, 10);
    edit->SetOrgValue(5);
    // No control has this number. The failed call must leave the edit usable, since the next one
    // puts the same object in place.
    EXPECT_FALSE(edit->SubclassDlgItem(1009, host.get()));
    ASSERT_TRUE(edit->SubclassDlgItem(1002, host.get()));
    EXPECT_FALSE(gone);
    // The order decides where Tab goes, so the edit must stand between its old neighbours and not
    // at the end, where a newly made child would be.
    EXPECT_EQ(tvui::GetDlgItems(host.get()), (QList<QWidget*>{other, before, edit, after}));
    EXPECT_EQ(groupLayout->indexOf(edit), 1);
    EXPECT_EQ(edit->text(), QStringLiteral("42"));
    EXPECT_EQ(edit->maxLength(), 12);
    EXPECT_FALSE(edit->isEnabled());
    // The kind stays; the range, the org value and the bits 4-15 are reset.
    EXPECT_EQ(edit->GetValueKind(), QNEDIT_KIND_INT);
    EXPECT_EQ(edit->GetMinValue(), 0);
    EXPECT_EQ(edit->GetMaxValue(), 0);
    EXPECT_EQ(edit->GetOrgValue(), 0);
    // QNEDIT_ORGFIXED remains in the word while QNEDIT_ORGSET is gone, so the org value reads 0
    // and the text "42" has not replaced it.
    EXPECT_EQ(edit->GetAttr(),
              DWORD(QNEDIT_FILTER | QNEDIT_COLOR | QNEDIT_ENTER | QNEDIT_ORGFIXED | QNEDIT_KIND_INT));

    // Once in place, subclassing again only resets; the pop-up editor's edit keeps its word.
    edit->SetRange(QNEDIT_KIND_INT, 1, 10);
    // The number 1002 now belongs to the edit itself, so it finds itself and there is nothing to
    // replace.
    EXPECT_TRUE(edit->SubclassDlgItem(1002, host.get()));
    EXPECT_EQ(edit->GetMaxValue(), 0);
    edit->SetRange(QNEDIT_KIND_INT, 1, 10);
    edit->SetAttr(edit->GetAttr() | QNEDIT_POPUPEDIT | QNEDIT_UNDEFOK);
    // Called directly, this is the step that would reset the range and the allowance; the popup
    // bit set above makes it leave them.
    edit->PreSubclassWindow();
    EXPECT_EQ(edit->GetMaxValue(), 10);
    EXPECT_TRUE(edit->GetAttr() & QNEDIT_UNDEFOK);
}

// The value getters evaluate the text as a formula and convert it to the asked type, whatever the
// range. The rest covers the attribute word, the input method and the selection.
TEST_F(QnEditTest, ValuesAndVariants) {
    auto* edit = host->add(1001);
    edit->SetWindowText(QStringLiteral("2*3.7"));
    EXPECT_DOUBLE_EQ(edit->GetValueDouble(), 7.4);
    EXPECT_EQ(edit->GetValueLong(), 7);
    edit->SetWindowText(QStringLiteral("300"));
    // 300 keeps its low 8 bits: 300 - 256 = 44.
    EXPECT_EQ(edit->GetValueByte(), 44);
    edit->SetWindowText(QStringLiteral("-2.9"));
    EXPECT_EQ(edit->GetValueLong(), -2);
    edit->SetWindowText(QStringLiteral("*4"));
    EXPECT_EQ(edit->GetValueDouble(), 0);
    edit->SetAttr(edit->GetAttr() | QNEDIT_STAR);
    EXPECT_EQ(edit->GetValueDouble(), 4);
    // Only the first 49 characters count.
    edit->SetWindowText(QString(48, u'0') + QStringLiteral("12"));
    // The text is 48 zeros and "12", 50 characters in all. The 49 that count end with the "1", so
    // the value is 1 and not 12.
    EXPECT_EQ(edit->GetValueDouble(), 1);

    // SetAttr keeps the kind, ModifyAttr touches bits 16-31 only.
    edit->SetRange(QNEDIT_KIND_DOUBLE, 0, 1);
    edit->SetAttr(0xFFFFFFF0);
    // The kind sits in the lowest four bits, 6 for this one, and survives any SetAttr; it changes
    // through SetRange.
    EXPECT_EQ(edit->GetAttr(), 0xFFFFFFF6);
    edit->SetAttr(0);
    edit->ModifyAttr(0xFFFFFFFF, 0);
    // The word was 6 after SetAttr(0). Setting every bit reaches the upper half alone, which gives
    // 0xFFFF0006, and clearing every bit brings 6 back.
    EXPECT_EQ(edit->GetAttr(), 0xFFFF0006);
    edit->ModifyAttr(0, 0xFFFFFFFF);
    EXPECT_EQ(edit->GetAttr(), 0x6u);

    // The Japanese edit enables the input method on focus; the others disable it.
    auto* japanese = host->add<CqnEditJ>(1002);
    EXPECT_TRUE(japanese->GetAttr() & QNEDIT_JAPANESE);
    auto* plain = host->add(1003);
    showActive();
    japanese->setFocus();
    // The query reads what the widget reports to Qt, so no input method has to be installed for
    // the test.
    EXPECT_TRUE(japanese->inputMethodQuery(Qt::ImEnabled).toBool());
    plain->setFocus();
    EXPECT_FALSE(plain->inputMethodQuery(Qt::ImEnabled).toBool());
    plain->SwitchFEP(TRUE);
    EXPECT_TRUE(plain->inputMethodQuery(Qt::ImEnabled).toBool());

    // Select on focus, and after a set text while focused.
    plain->ModifyAttr(QNEDIT_SELFOCUS, 0);
    plain->SetWindowText(QStringLiteral("abc"));
    // The edit already has the focus, so this selection comes from the set text and not from a
    // focus change.
    EXPECT_EQ(plain->selectedText(), QStringLiteral("abc"));
    plain->ClearSelect();
    EXPECT_FALSE(plain->hasSelectedText());
    // Clearing the selection leaves the cursor behind the last of the three characters, where
    // typing goes on.
    EXPECT_EQ(plain->cursorPosition(), 3);
}

} // namespace
