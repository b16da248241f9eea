// The dimension value dialogs driven by control id: the tolerance part, the automatic value at
// OK, the old-text symbols, Cancel that writes nothing, the preview that leaves the drawing's
// environment as it found it, and the coordinate dialog's target edit and length cut.

#include "propsheet_support.h"

#include "db/core/base.h"
#include "db/core/env.h"
#include "db/core/str_util.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/draw/record_dc.h"
#include "db/text/dim.h"
#include "db/text/dim_attr.h"
#include "db/text/font_global.h"
#include "db/text/font_table.h"
#include "platform/dialogs.h"
#include "tests/db/dim_kinds_support.h"
#include "tests/db/dimedit_support.h"
#include "tests/support/test_env.h"
#include "ui/dialogs/dim_value_dialog.h"
#include "ui/kit/qn_combo.h"
#include "ui/kit/qn_edit.h"
#include "ui/settings/stack_txt.h"

#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <cstring>
#include <functional>
#include <random>
#include <stdexcept>

namespace {

// Fixture with one dimension of length 25 and the attribute and map records that the dialogs edit.
// A test prepares a dialog and passes run() a callback, which works on the open dialog and whose
// return value closes it. Results are read from the dialog's members after that.
class DimValueDialog : public optest::OpFixture {
protected:
    void SetUp() override {
        OpFixture::SetUp();
        // The text history is global. It is saved and emptied here, so that a test sees only its
        // own entries, and put back in TearDown().
        m_savedStack = theStackTxt();
        muClearStackTxt();
        m_dim = dimedittest::addDiml(*group(), 25.0, QString());
        m_dim->m_strAttr.m_str = m_dim->ckGetDimnAutoValueStr(group(), 0);
        m_attr.m_dBreakValue = 3.0;
        std::strcpy(m_attr.m_szScale, "1/2");
        m_map.ckInit_CZlDim(0, 1);
        // These three bytes start at 0, so a bit 1 found in one of them later was set by an OK.
        for (int i : {CDlgDimValue::kMapBreak, CDlgDimValue::kMapScale, CDlgDimValue::kMapAsText}) m_map.m_by[i] = 0;
    }
    void TearDown() override {
        theStackTxt() = m_savedStack;
        OpFixture::TearDown();
    }
    CZlDim* copyOfDim() const { return dynamic_cast<CZlDim*>(m_dim->ckDup(group())); }
    // The dialog gets pointers to the fixture's own records. An OK therefore writes straight into
    // m_attr and m_map, and the next dialog of the same test starts from what the previous one
    // left. The dimension, in contrast, is a fresh copy each time.
    void prepare(CDlgDimValue& d) {
        d.m_pDimExAttr = &m_attr;
        d.m_pDimExMap = &m_map;
        d.m_pZlBase = base();
        d.m_pDimCopy = copyOfDim();
        d.m_strAutoValue = m_dim->ckGetDimnAutoValueStr(group(), 0);
    }
    static QWidget* item(QWidget* d, int id) { return tvui::GetDlgItem(d, id); }
    static CqnEdit* edit(QWidget* d, int id) { return dynamic_cast<CqnEdit*>(item(d, id)); }
    static void click(QWidget* d, int id) {
        auto* b = dynamic_cast<QPushButton*>(item(d, id));
        ASSERT_NE(b, nullptr) << id;
        QTest::mouseClick(b, Qt::LeftButton);
        spin(0);
    }
    // Types the text over the edit's content.
    static void typeInto(QWidget* d, int id, const QString& text) {
        CqnEdit* e = edit(d, id);
        ASSERT_NE(e, nullptr) << id;
        e->setFocus(Qt::OtherFocusReason);
        e->selectAll();
        // Deleting first makes an empty text work too: without it, typing nothing would leave the
        // old text in place. The new text is not confirmed here.
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, text);
        spin(0);
    }
    // A right click marks a tolerance edit.
    static void mark(QWidget* d, int id) {
        QTest::mouseClick(edit(d, id), Qt::RightButton, {}, QPoint(4, 4));
        spin(0);
    }
    // Hex text of the environment's memory from m_dwFlag up to, but not including, m_byTxPtrFig.
    // It relies on the order in which the members are declared, and a change in a member after
    // that range goes unnoticed.
    static QString envBytes(const CZlEnv& env) {
        const char* from = reinterpret_cast<const char*>(&env.m_dwFlag);
        const char* to = reinterpret_cast<const char*>(&env.m_byTxPtrFig);
        return QString::fromLatin1(QByteArray(from, int(to - from)).toHex());
    }
    CZlDim* m_dim = nullptr;
    CZlDimExAttr m_attr;
    _CZlDimExMap m_map;
    QStringList m_savedStack;
};

// Codes that set the two deviations above each other: kUp opens the upper one, kOver and kDown
// together lead to the lower one, and kNormal ends the part.
const QChar kUp(0xE082), kDown(0xE083), kOver(0xE085), kNormal(0xE086);

TEST_F(DimValueDialog, ToleranceCompositionTable) {
    struct Row {
        const char* name;
        const char* numeral;
        const char* upper;
        const char* lower;
        // The marks decide which numbers take part. With only the numeral marked the result is 5,
        // although both deviations are filled in; with only the lower one marked the upper place
        // stays empty between kUp and kOver.
        bool markN, markU, markL;
        QString expect;
    } rows[] = {
        {"symmetric", "0", "0.1", "-0.1", false, true, true, QStringLiteral(u"±0.1")},
        {"raised and lowered", "0", "0.2", "-0.1", false, true, true,
         kUp + QStringLiteral(u"＋0.2") + kOver + kDown + QStringLiteral(u"－0.1") + kNormal},
        {"zero upper alone", "0", "0", "-0.1", false, true, false, kUp + QStringLiteral(u"　0") + kNormal},
        {"equal deviations", "0", "0.1", "0.1", false, true, true, QStringLiteral(u"＋0.1")},
        {"both zero", "0", "0", "0", false, true, true, QString()},
        {"numeral alone", "5", "0.1", "-0.1", true, false, false, QStringLiteral("5")},
        {"lower alone", "0", "0.1", "-0.25", false, false, true, QString(kUp) + kOver + kDown + QStringLiteral(u"－0.25") + kNormal},
        {"zero lower with minus", "0", "0.3", "-0", false, true, true,
         kUp + QStringLiteral(u"＋0.3") + kOver + kDown + QStringLiteral(u"－0") + kNormal},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CDlgDimValue dialog;
        prepare(dialog);
        // The tolerance part is added behind the text that is already there, so each expected
        // value begins with AB. For two zero deviations nothing is added and AB stays as it is.
        dialog.m_strValue = QStringLiteral("AB");
        QString shown;
        bool buttonOn = false;
        run<CDlgDimValue>(dialog, [&](CDlgDimValue& d) {
            // The button is off until at least one of the three edits is marked.
            EXPECT_FALSE(item(&d, CDlgDimValue::IDC_TOLERANCE)->isEnabled());
            typeInto(&d, CDlgDimValue::IDC_TOL_NUMERAL, QString::fromLatin1(r.numeral));
            typeInto(&d, CDlgDimValue::IDC_TOL_UPPER, QString::fromLatin1(r.upper));
            typeInto(&d, CDlgDimValue::IDC_TOL_LOWER, QString::fromLatin1(r.lower));
            // The marks come after all the typing, because a marked edit is locked against input.
            if (r.markN) mark(&d, CDlgDimValue::IDC_TOL_NUMERAL);
            if (r.markU) mark(&d, CDlgDimValue::IDC_TOL_UPPER);
            if (r.markL) mark(&d, CDlgDimValue::IDC_TOL_LOWER);
            buttonOn = item(&d, CDlgDimValue::IDC_TOLERANCE)->isEnabled();
            click(&d, CDlgDimValue::IDC_TOLERANCE);
            // Read while the dialog is open: it is cancelled next, and a cancelled dialog does not
            // write the edit's text to m_strValue.
            shown = edit(&d, CDlgDimValue::IDC_VALUE)->text();
            return IDCANCEL;
        });
        EXPECT_TRUE(buttonOn);
        EXPECT_EQ(shown, QStringLiteral("AB") + r.expect);
    }
}

TEST_F(DimValueDialog, DeviationTextNormalisedWhenMarked) {
    // Leading zeros go, a missing zero before the point is added and a sign is kept: +007 becomes
    // +7 and -.25 becomes -0.25. Trailing zeros stay, so 0012.50 becomes 12.50, and a sign alone
    // gets a 0.
    const std::pair<const char*, const char*> rows[] = {
        {"-0.10", "-0.10"}, {"+007", "+7"}, {".5", "0.5"}, {"-.25", "-0.25"}, {"0012.50", "12.50"}, {"+", "+0"}};
    for (const auto& [in, out] : rows) EXPECT_EQ(_kNormalizeDeviationText(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
    CDlgDimValue dialog;
    prepare(dialog);
    QString upper;
    run<CDlgDimValue>(dialog, [&](CDlgDimValue& d) {
        typeInto(&d, CDlgDimValue::IDC_TOL_UPPER, QStringLiteral("+007"));
        // The text is put in order by the marking, not by the typing, and the edit itself then
        // shows the new form.
        mark(&d, CDlgDimValue::IDC_TOL_UPPER);
        upper = edit(&d, CDlgDimValue::IDC_TOL_UPPER)->text();
        return IDCANCEL;
    });
    EXPECT_EQ(upper, QStringLiteral("+7"));
}

TEST_F(DimValueDialog, AutomaticValueKeepsOneTrailingCode) {
    // The typed number spans [2, 3]; the automatic text ends in U+E086, which the typed text
    // repeats after the number.
    const QString autoText = QStringLiteral("25") + kNormal;
    struct Row {
        QString typed;
        // Both indices are inclusive. In ab25 the number occupies 2 to 3, and that span is
        // exchanged for the automatic text with its code. Codes that follow the span in the typed
        // text are absorbed, so one or two of them end as one, and text behind them, such as x, is
        // kept.
        int start, end;
        QString expect;
    } rows[] = {
        {QStringLiteral("ab25") + kNormal + QStringLiteral("x"), 2, 3, QStringLiteral("ab25") + kNormal + QStringLiteral("x")},
        {QStringLiteral("ab25") + kNormal + kNormal, 2, 3, QStringLiteral("ab25") + kNormal},
        {QStringLiteral("25"), 0, 1, QStringLiteral("25") + kNormal},
        {QStringLiteral("ab25cd"), 2, 3, QStringLiteral("ab25") + kNormal + QStringLiteral("cd")},
    };
    for (const Row& r : rows) EXPECT_EQ(_kRegenAutoValueText(r.typed, r.start, r.end, autoText, 2), r.expect) << r.typed.toStdString();
    // Too short an automatic text takes no codes along.
    EXPECT_EQ(_kRegenAutoValueText(QString(kNormal) + kNormal, 0, -1, QString(kNormal), 2), QString(kNormal) + kNormal + kNormal);
}

TEST_F(DimValueDialog, OkTurnsValueAsTextOnForOtherTexts) {
    const QString autoText = m_dim->ckGetDimnAutoValueStr(group(), 0);
    ASSERT_FALSE(autoText.isEmpty());
    struct Row {
        QString typed;
        // The switch depends on whether the automatic value still occurs in the text, not on
        // equality: R in front of it leaves the switch at 0, while abc turns it on.
        int asText;
    } rows[] = {{autoText, 0}, {QStringLiteral("abc"), 1}, {QStringLiteral("R") + autoText, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.typed.toStdString());
        CDlgDimValue dialog;
        prepare(dialog);
        const int result = run<CDlgDimValue>(dialog, [&](CDlgDimValue& d) {
            typeInto(&d, CDlgDimValue::IDC_VALUE, r.typed);
            return IDOK;
        });
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(dialog.m_nValueAsString, r.asText);
        EXPECT_EQ(dialog.m_strValue, r.typed);
        // Bit 1 marks the value as set by the user. The map bit for the switch is expected in each
        // row, also where the switch itself ends as 0.
        EXPECT_EQ(dialog.m_nValueFlags & 1, 1);
        EXPECT_EQ(m_map.m_by[CDlgDimValue::kMapAsText] & 1, 1);
        // OK puts the accepted text at the front of the history.
        EXPECT_EQ(theStackTxt().front(), r.typed);
    }
}

TEST_F(DimValueDialog, SymbolsFollowTheOldTextFlag) {
    struct Row {
        int flag;
        UINT id;
        QString expect;
    } rows[] = {
        {1, CDlgDimValue::IDC_R, QStringLiteral(u"Ｒ")}, {0, CDlgDimValue::IDC_R, QStringLiteral("R")},
        {1, CDlgDimValue::IDC_PAREN_CLOSE, QStringLiteral(u"）")}, {0, CDlgDimValue::IDC_PAREN_OPEN, QStringLiteral("(")},
        {0, CDlgDimValue::IDC_AUTO_BUTTON, QString(QChar(0xE08B))}, {1, 26919, QString(QChar(0xE084))},
    };
    CZlEnv* env = base()->ckGetCZlEnv();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        // Flag 1 selects the full-width form of a symbol and 0 the plain one. It is set before the
        // dialog opens.
        env->kSetEnvAntDosCv(r.flag);
        CDlgDimValue dialog;
        prepare(dialog);
        dialog.m_strValue = QStringLiteral("ab");
        QString shown;
        run<CDlgDimValue>(dialog, [&](CDlgDimValue& d) {
            CqnEdit* e = edit(&d, CDlgDimValue::IDC_VALUE);
            // The cursor stands between a and b, which tells an insertion at the cursor from one
            // at the end of the text.
            e->setCursorPosition(1);
            click(&d, r.id);
            shown = e->text();
            // The cursor has to end up behind the inserted symbol, so that further typing
            // continues there.
            EXPECT_EQ(e->cursorPosition(), 1 + int(r.expect.size()));
            return IDCANCEL;
        });
        EXPECT_EQ(shown, QStringLiteral("a") + r.expect + QStringLiteral("b"));
    }
    env->kSetEnvAntDosCv(0);
    // The coordinate dialog's "＝" the same way.
    for (int flag : {0, 1}) {
        env->kSetEnvAntDosCv(flag);
        CDlgDimzValue dialog;
        dialog.m_pZlBase = base();
        dialog.m_pDimExMap = &m_map;
        QString shown;
        run<CDlgDimzValue>(dialog, [&](CDlgDimzValue& d) {
            click(&d, CDlgDimzValue::IDC_EQUAL);
            // Neither edit was clicked before, so the symbol goes to the X value, the target right
            // after opening.
            shown = edit(&d, CDlgDimzValue::IDC_VALUE_X)->text();
            return IDCANCEL;
        });
        EXPECT_EQ(shown, flag ? QStringLiteral(u"＝") : QStringLiteral("="));
    }
    env->kSetEnvAntDosCv(0);
}

TEST_F(DimValueDialog, CancelWritesNothing) {
    // Starts with a byte other than 0, so the comparison below would also notice a Cancel that
    // clears the byte.
    m_map.m_by[CDlgDimValue::kMapBreak] = 0x80;
    const CZlDimExAttr attrBefore = m_attr;
    const _CZlDimExMap mapBefore = m_map;
    CDlgDimValue dialog;
    prepare(dialog);
    dialog.m_strValue = QStringLiteral("12");
    const int result = run<CDlgDimValue>(dialog, [&](CDlgDimValue& d) {
        typeInto(&d, CDlgDimValue::IDC_VALUE, QStringLiteral("77"));
        typeInto(&d, CDlgDimValue::IDC_BREAK, QStringLiteral("9"));
        typeInto(&d, CDlgDimValue::IDC_SCALE, QStringLiteral("1/4"));
        return IDCANCEL;
    });
    EXPECT_EQ(result, IDCANCEL);
    // Comparing bytes covers the whole record, including what lies behind the end of the scale
    // text.
    EXPECT_EQ(std::memcmp(&attrBefore, &m_attr, sizeof m_attr), 0);
    EXPECT_EQ(std::memcmp(mapBefore.m_by, m_map.m_by, sizeof m_map.m_by), 0);
    EXPECT_EQ(dialog.m_strValue, QStringLiteral("12"));
    // A cancelled text must not enter the history either.
    EXPECT_TRUE(theStackTxt().isEmpty());
}

TEST_F(DimValueDialog, OkWritesBreakAndScaleByTheirMapBytes) {
    CDlgDimValue dialog;
    prepare(dialog);
    run<CDlgDimValue>(dialog, [&](CDlgDimValue& d) {
        // Both map bytes are 0 from SetUp(), so the edits show the stored values: 3.0 without
        // decimals and the scale as its text.
        EXPECT_EQ(edit(&d, CDlgDimValue::IDC_BREAK)->text(), QStringLiteral("3"));
        EXPECT_EQ(edit(&d, CDlgDimValue::IDC_SCALE)->text(), QStringLiteral("1/2"));
        typeInto(&d, CDlgDimValue::IDC_BREAK, QStringLiteral("7.5"));
        typeInto(&d, CDlgDimValue::IDC_SCALE, QStringLiteral("1/5"));
        typeInto(&d, CDlgDimValue::IDC_VALUE, QStringLiteral("x"));
        return IDOK;
    });
    EXPECT_EQ(m_attr.m_dBreakValue, 7.5);
    // The scale is stored as it was typed, 1/5, and not as the number 0.2.
    EXPECT_STREQ(m_attr.m_szScale, "1/5");
    EXPECT_EQ(m_map.m_by[CDlgDimValue::kMapBreak] & 1, 1);
    EXPECT_EQ(m_map.m_by[CDlgDimValue::kMapScale] & 1, 1);
}

TEST_F(DimValueDialog, StyleMenuOnlyWhenAskedAndResetRestoresTolerances) {
    for (int styleMenu : {0, 1}) {
        SCOPED_TRACE(styleMenu);
        int asked = 0;
        // Answers the popup menu in the user's place, with command 25002, and counts how often it
        // was asked. The handler holds a reference to the local counter, so the previous handler
        // has to be back before this round ends.
        plat::PopupMenuHandler previous = plat::setPopupMenuHandler([&](const plat::PopupMenuRequest&) -> UINT {
            ++asked;
            return 25002;
        });
        CDlgDimValue dialog;
        prepare(dialog);
        dialog.m_bStyleMenu = styleMenu;
        QString upper, value;
        run<CDlgDimValue>(dialog, [&](CDlgDimValue& d) {
            typeInto(&d, CDlgDimValue::IDC_VALUE, QStringLiteral("kept"));
            typeInto(&d, CDlgDimValue::IDC_TOL_UPPER, QStringLiteral("0.7"));
            // Clicks on the dialog's own surface near the corner. On a tolerance edit the right
            // button would mark the edit.
            QTest::mouseClick(&d, Qt::RightButton, {}, QPoint(2, 2));
            spin(0);
            upper = edit(&d, CDlgDimValue::IDC_TOL_UPPER)->text();
            value = edit(&d, CDlgDimValue::IDC_VALUE)->text();
            return IDCANCEL;
        });
        plat::setPopupMenuHandler(std::move(previous));
        EXPECT_EQ(asked, styleMenu);
        // The chosen command sets the upper deviation back from 0.7 to 0.1 and leaves the value
        // text alone. With the menu switched off the click changes nothing.
        EXPECT_EQ(upper, styleMenu ? QStringLiteral("0.1") : QStringLiteral("0.7"));
        EXPECT_EQ(value, QStringLiteral("kept"));
    }
}

TEST_F(DimValueDialog, HistoryEntryBecomesTheValue) {
    // The entry contains the line break code U+E084, so the test also shows that taking it over
    // does not split or drop it.
    muStackTxt(QStringLiteral("A") + QChar(0xE084) + QStringLiteral("B"), 1);
    CDlgDimValue dialog;
    prepare(dialog);
    dialog.m_strValue = QStringLiteral("old");
    QString value;
    bool modified = false;
    run<CDlgDimValue>(dialog, [&](CDlgDimValue& d) {
        auto* list = dynamic_cast<QListWidget*>(item(&d, CDlgDimValue::IDC_LIST_STACK));
        EXPECT_EQ(list->count(), 1);
        // No entry is chosen at opening, so the value can change only through the double click.
        EXPECT_EQ(list->currentRow(), -1);
        list->setCurrentRow(0);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
        spin(0);
        value = edit(&d, CDlgDimValue::IDC_VALUE)->text();
        // The edit has to count as modified, just as if the text had been typed.
        modified = edit(&d, CDlgDimValue::IDC_VALUE)->GetModify();
        return IDCANCEL;
    });
    // Line breaks stay codes in the one-line value.
    EXPECT_EQ(value, QStringLiteral("A") + QChar(0xE084) + QStringLiteral("B"));
    EXPECT_TRUE(modified);
}

TEST_F(DimValueDialog, EnterMarksAToleranceEditAndARefusedScaleKeepsItsText) {
    CDlgDimValue dialog;
    prepare(dialog);
    QString upper, scale;
    bool marked = false, buttonOn = false;
    // The two pointers are only compared once the dialog has closed, never followed, because the
    // controls may no longer exist by then.
    QWidget* focusAfter = nullptr;
    QWidget* upperEdit = nullptr;
    tvtest::MessageBoxRecorder boxes;
    run<CDlgDimValue>(dialog, [&](CDlgDimValue& d) {
        typeInto(&d, CDlgDimValue::IDC_TOL_UPPER, QStringLiteral("+007.50"));
        // Enter has the effect of a right click: it puts +007.50 in the form +7.50, locks the edit
        // and turns the tolerance button on. In addition it moves the focus onward.
        QTest::keyClick(edit(&d, CDlgDimValue::IDC_TOL_UPPER), Qt::Key_Return);
        spin(0);
        upper = edit(&d, CDlgDimValue::IDC_TOL_UPPER)->text();
        marked = edit(&d, CDlgDimValue::IDC_TOL_UPPER)->IsInputLocked();
        buttonOn = item(&d, CDlgDimValue::IDC_TOLERANCE)->isEnabled();
        focusAfter = QApplication::focusWidget();
        upperEdit = edit(&d, CDlgDimValue::IDC_TOL_UPPER);
        // Below the scale's range: the edit takes back the scale text, not a number.
        typeInto(&d, CDlgDimValue::IDC_SCALE, QStringLiteral("0.0001"));
        // The scale is checked when its edit loses the focus. The refused 0.0001 is replaced by
        // 1/2 as it was written, not by 0.5.
        edit(&d, CDlgDimValue::IDC_VALUE)->setFocus(Qt::TabFocusReason);
        spin(0);
        scale = edit(&d, CDlgDimValue::IDC_SCALE)->text();
        return IDCANCEL;
    });
    EXPECT_EQ(upper, QStringLiteral("+7.50"));
    EXPECT_TRUE(marked);
    EXPECT_TRUE(buttonOn);
    // The focus went on to the next control.
    EXPECT_NE(focusAfter, nullptr);
    EXPECT_NE(focusAfter, upperEdit);
    EXPECT_EQ(scale, QStringLiteral("1/2"));
}

TEST_F(DimValueDialog, CoordinateOkTurnsTheSwitchOnForOtherTexts) {
    CZlDim* z = tvtest::dimKindAt(group(), 23, 1.0);
    group()->ckInc(z, 1, 0, nullptr);
    // A coordinate dimension has two automatic values, selected by the last argument: 0 for X and
    // 1 for Y.
    const QString autoX = z->ckGetDimnAutoValueStr(group(), 0), autoY = z->ckGetDimnAutoValueStr(group(), 1);
    ASSERT_FALSE(autoX.isEmpty());
    ASSERT_FALSE(autoY.isEmpty());
    struct Row {
        QString x, y;
        // One switch serves both values, so a single text that differs from its automatic value is
        // enough to turn it on for the pair.
        int asText;
    } rows[] = {{autoX, autoY, 0}, {QStringLiteral("abc"), autoY, 1}, {autoX, QStringLiteral("xyz"), 1}};
    for (const Row& r : rows) {
        CDlgDimzValue dialog;
        dialog.m_pZlBase = base();
        dialog.m_pDimExMap = &m_map;
        dialog.m_pDimCopy = dynamic_cast<CZlDim*>(z->ckDup(group()));
        dialog.m_strValueX = r.x;
        dialog.m_strValueY = r.y;
        // Nothing is typed: OK alone has to compare the two texts with the automatic values of the
        // copy.
        EXPECT_EQ(run<CDlgDimzValue>(dialog, [&](CDlgDimzValue&) { return IDOK; }), IDOK);
        EXPECT_EQ(dialog.m_nValueAsString, r.asText) << r.x.toStdString() << " " << r.y.toStdString();
        EXPECT_EQ(dialog.m_strValueX, r.x);
        EXPECT_EQ(dialog.m_strValueY, r.y);
        EXPECT_EQ(dialog.m_byFlagsX & 1, 1);
        EXPECT_EQ(dialog.m_byFlagsY & 1, 1);
    }
}

// Random deviations from 1e-3 to 1e7 and near equal or opposite pairs: the form of the part
// follows the values, and the numbers are the texts' own.
TEST(DimTolerance, FormFollowsTheValuesAtEveryScale) {
    // The fixed seed repeats the same numbers in each run, so a failure can be reproduced.
    std::mt19937 rng(93);
    for (double scale : {1e-3, 1.0, 1e3, 1e7}) {
        // The smallest magnitude is 0.01 times 1e-3, or 1e-5, which stays above the limit of about
        // 1e-6 below which a deviation counts as zero.
        std::uniform_real_distribution<double> mag(0.01 * scale, scale);
        for (int k = 0; k < 200; ++k) {
            const double u = mag(rng);
            const int shape = k % 4; // 0 opposite, 1 equal, 2 both positive, 3 zero upper
            // In shape 2 the lower value stays below the upper one: the two would meet at u =
            // 0.002 * scale, and u starts at 0.01 * scale, where l is 0.006 * scale.
            const double l = shape == 0 ? -u : shape == 1 ? u : shape == 2 ? u / 2 + scale * 1e-3 : -u;
            DimTolerance t;
            // With 17 significant digits the text reads back as exactly the same double, so equal
            // and opposite pairs stay exactly equal and opposite.
            t.upper = shape == 3 ? QStringLiteral("0") : QString::number(u, 'g', 17);
            t.lower = QString::number(l, 'g', 17);
            t.markUpper = t.markLower = true;
            const QString part = _kComposeDimTolerance(t, false);
            SCOPED_TRACE(part.toStdString());
            QString nu = t.upper, nl = t.lower;
            // The sign appears in the part as a full-width character of its own, so it is taken
            // off the expected number. The digits are compared as text, also where a small value
            // was written with an exponent.
            if (nl.startsWith(u'-')) nl = nl.mid(1);
            if (shape == 0) {
                EXPECT_EQ(part, QStringLiteral(u"±") + nu);
            } else if (shape == 1) {
                EXPECT_EQ(part, QStringLiteral(u"＋") + nu);
            } else {
                // A zero upper deviation gets a full-width space in place of a sign, which keeps
                // it in line with the lower one.
                const QString su = shape == 3 ? QStringLiteral(u"　") : QStringLiteral(u"＋");
                const QString sl = l < 0 ? QStringLiteral(u"－") : QStringLiteral(u"＋");
                EXPECT_EQ(part, QString(QChar(0xE082)) + su + nu + QChar(0xE085) + QChar(0xE083) + sl + nl + QChar(0xE086));
            }
        }
    }
    // Just below the zero limit on both sides: nothing.
    DimTolerance tiny;
    tiny.upper = QStringLiteral("9e-7");
    tiny.lower = QStringLiteral("-9e-7");
    tiny.markUpper = tiny.markLower = true;
    EXPECT_TRUE(_kComposeDimTolerance(tiny, false).isEmpty());
    // One deviation above the limit is enough for a text, although the lower one would still count
    // as zero.
    tiny.upper = QStringLiteral("1.1e-6");
    EXPECT_FALSE(_kComposeDimTolerance(tiny, false).isEmpty());
}

// Dimensions from 1e-3 to 1e7 long: the preview fits the text into the area and leaves the
// environment as it was each time.
TEST_F(DimValueDialog, PreviewFitsEveryScale) {
    CZlEnv* env = base()->ckGetCZlEnv();
    const QString before = envBytes(*env);
    for (double len : {1e-3, 1.0, 25.0, 1e4, 1e7}) {
        SCOPED_TRACE(len);
        CZlDiml* d = dimedittest::addDiml(*group(), len, QString(), 2, false, false, 50.0);
        CDlgDimValue dialog;
        prepare(dialog);
        // The copy made by prepare() is given up before a copy of this round's dimension takes its
        // place.
        dialog.m_pDimCopy->ckDel();
        dialog.m_pDimCopy = dynamic_cast<CZlDim*>(d->ckDup(group()));
        dialog.m_strValue = d->ckGetDimnAutoValueStr(group(), 0);
        std::vector<CDrawRecord> records;
        run<CDlgDimValue>(dialog, [&](CDlgDimValue& dd) {
            CRecordDC rec(240, 90);
            EXPECT_TRUE(dd.PreviewButton()->DrawDimText(&rec, QRect(10, 5, 200, 80)));
            // Copied out of the recording, which goes out of scope when the callback returns.
            records = rec.records();
            return IDCANCEL;
        });
        ASSERT_FALSE(records.empty());
        // Starts with the limits crossed over, so the first point sets both of them.
        int xmin = 1 << 30, xmax = -(1 << 30);
        // The well's fill first, then the text.
        ASSERT_EQ(records.front().kind, CDrawRecord::RECTANGLE);
        for (const CDrawRecord& r : std::vector<CDrawRecord>(records.begin() + 1, records.end()))
            for (const CPoint& p : r.pts) {
                // The area runs from 10 to 210 across and from 5 to 85 down. The checks allow 2
                // pixels beyond each side.
                EXPECT_GE(p.x, 8);
                EXPECT_LE(p.x, 212);
                EXPECT_GE(p.y, 3);
                EXPECT_LE(p.y, 87);
                xmin = std::min(xmin, int(p.x));
                xmax = std::max(xmax, int(p.x));
            }
        // The text fills a good part of the width.
        EXPECT_GT(xmax - xmin, 60);
        EXPECT_EQ(envBytes(*env), before);
    }
}

TEST(DimScaleText, EndsAtACharacterBoundaryOfCodePage932) {
    const QString wide(QChar(0x4E9C)); // two bytes in code page 932
    struct Row {
        QString text;
        // At most 254 bytes of text fit. Behind the single byte of a, 126 wide characters bring
        // the length to 253, and one more would need 255, so the text ends one byte short and no
        // character is cut in half.
        int bytes;
        QString back;
    } rows[] = {
        {QStringLiteral("1/2"), 3, QStringLiteral("1/2")},
        {wide.repeated(200), 254, wide.repeated(127)},
        {QStringLiteral("a") + wide.repeated(200), 253, QStringLiteral("a") + wide.repeated(126)},
        {QString(300, QChar(u'1')), 254, QString(254, QChar(u'1'))},
        {QString(), 0, QString()},
    };
    for (const Row& r : rows) {
        char field[CZlDimExAttr::kScaleTextBytes];
        // Filled with x beforehand, so a missing terminating zero shows: the length would then run
        // on into the filling, also for the empty text, which expects 0.
        std::memset(field, 'x', sizeof field);
        _kPutDimScaleText(r.text, field);
        const size_t len = strnlen(field, sizeof field);
        EXPECT_EQ(int(len), r.bytes) << r.text.size();
        EXPECT_EQ(muStrA2U(QByteArrayView(field, qsizetype(len))), r.back) << r.text.size();
    }
}

TEST_F(DimValueDialog, LongValueCutWithoutALoneSurrogate) {
    const QChar high(char16_t(0xD83D)), low(char16_t(0xDE00));
    struct Row {
        QString text;
        // The limit is 254 UTF-16 units. With 253 letters in front, the pair occupies the indices
        // 253 and 254, so a cut at 254 would keep its first half only; the pair is dropped and 253
        // remain. With 252 letters the pair just fits. A text of exactly 254 is left alone.
        int expectLen;
    } rows[] = {
        {QString(300, QChar(u'a')), 254},
        {QString(253, QChar(u'a')) + high + low + QStringLiteral("b"), 253},
        {QString(252, QChar(u'a')) + high + low + QStringLiteral("b"), 254},
        {QString(254, QChar(u'a')), 254},
    };
    for (const Row& r : rows) {
        tvtest::MessageBoxRecorder boxes;
        CDlgDimValue dialog;
        prepare(dialog);
        QString shown;
        run<CDlgDimValue>(dialog, [&](CDlgDimValue& d) {
            CqnEdit* e = edit(&d, CDlgDimValue::IDC_VALUE);
            e->setFocus(Qt::OtherFocusReason);
            // Sets the long text in one go. The cut and its message come when the focus leaves the
            // edit on the next line.
            e->setText(r.text);
            edit(&d, CDlgDimValue::IDC_BREAK)->setFocus(Qt::TabFocusReason);
            spin(0);
            shown = e->text();
            return IDCANCEL;
        });
        EXPECT_EQ(int(shown.size()), r.expectLen);
        EXPECT_EQ(shown, r.text.left(r.expectLen));
        EXPECT_EQ(boxes.requests().size(), r.text.size() > 254 ? 1u : 0u);
    }
}

TEST_F(DimValueDialog, PreviewLeavesTheEnvironmentAsItWas) {
    CZlEnv* env = base()->ckGetCZlEnv();
    // Each of these values differs from the one the preview works with, for example 50 against a
    // scale of 1, so a member that is not put back shows up in the byte comparison.
    env->m_dPScale = 50.0;
    std::strcpy(env->m_szPScale, "1/50");
    env->kSetEnvPenOn(1);
    env->kSetEnvTextMode(2);
    env->m_dDimTxtOff = 1.25;
    env->m_byConfCSw = 1;
    const QString before = envBytes(*env);
    CDlgDimValue dialog;
    prepare(dialog);
    dialog.m_strValue = QStringLiteral("R") + m_dim->ckGetDimnAutoValueStr(group(), 0);
    QImage picture;
    int records = 0;
    run<CDlgDimValue>(dialog, [&](CDlgDimValue& d) {
        CBtnDimValView* view = d.PreviewButton();
        // Painting the dialog makes the preview draw its picture and keep it; the draw count taken
        // next is the base for the checks that follow.
        picture = d.grab().toImage();
        EXPECT_NE(view->CachedImage(), nullptr);
        const int drawn = view->DrawCount();
        EXPECT_GE(drawn, 1);
        EXPECT_EQ(envBytes(*env), before);
        // Further paints take the kept picture.
        d.grab();
        EXPECT_EQ(view->DrawCount(), drawn);
        CRecordDC rec(200, 80);
        // Drawing directly into a recording neither uses the kept picture nor adds to the count,
        // which is why the count below rises by one only.
        EXPECT_TRUE(view->DrawDimText(&rec, QRect(0, 0, 200, 80)));
        records = int(rec.records().size());
        // A click drops the kept picture: the next paint draws afresh.
        click(&d, CDlgDimValue::IDC_PREVIEW);
        d.grab();
        EXPECT_EQ(view->DrawCount(), drawn + 1);
        EXPECT_EQ(envBytes(*env), before);
        return IDCANCEL;
    });
    EXPECT_GT(records, 0);
    EXPECT_EQ(envBytes(*env), before);
    EXPECT_TRUE(picture.save(tvtest::artifactPath(QStringLiteral("dimvalue_dialog.png"))));
    // The guard puts everything back when the drawing ends by an exception.
    try {
        // The guard's destructor runs while the exception leaves the block, before the handler is
        // entered, so the comparison after it already sees the restored environment.
        const CDimPreviewEnvGuard guard(env);
        EXPECT_EQ(env->m_dPScale, 1.0);
        EXPECT_EQ(env->kIsEnvPenOn(), 0);
        EXPECT_EQ(env->kGetEnvTextMode(), 1);
        EXPECT_EQ(env->m_dDimTxtOff, 0.0);
        EXPECT_EQ(env->m_byConfCSw, 0);
        throw std::runtime_error("drawing failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(envBytes(*env), before);
}

// On a dark screen the preview draws black on white with the white screen's pens, and puts
// the dark screen's colours and pens back; the command's font is looked up in the drawing's
// list, which keeps its names.
TEST_F(DimValueDialog, PreviewOnADarkScreenDrawsOnWhiteAndPutsTheScreenBack) {
    // Snapshot of the screen's six colours and two pens. A pen that does not exist is read as
    // colour 1, so losing or gaining a pen counts as a difference as well.
    struct Screen {
        COLORREF c[6];
        COLORREF frgPen, bkgPen;
        bool operator==(const Screen& o) const {
            return std::equal(std::begin(c), std::end(c), std::begin(o.c)) && frgPen == o.frgPen && bkgPen == o.bkgPen;
        }
    };
    const auto screen = [] {
        return Screen{{CKUi::sm_rgbFrg, CKUi::sm_rgbBkg, CKUi::sm_rgbOpe, CKUi::sm_rgbXor, CKUi::sm_rgbNavEnt,
                       CKUi::sm_rgbNavAux},
                      CKDC::sm_ckUI.m_pcPenFrg ? CKDC::sm_ckUI.m_pcPenFrg->color() : COLORREF(1),
                      CKDC::sm_ckUI.m_pcPenBkg ? CKDC::sm_ckUI.m_pcPenBkg->color() : COLORREF(1)};
    };
    const Screen light = screen();
    CZlFont* global = kGlobalGetFont();
    // The font list is global: the count is kept so that the face added next can be cut off again
    // at the end of the test.
    const int globalCn = global->ckGetAllFontCn();
    const int face = global->ckAddFont(QStringLiteral("dimpreviewface"), CZlFont::KIND_TRUETYPE);
    for (COLORREF ope : {COLORREF(0x00FF00), COLORREF(0xFFFFFF)}) {
        SCOPED_TRACE(ope);
        CKUi::sm_rgbOpe = ope;
        // Initialises the dark screen with the chosen colour in place. The assertion on c[1], the
        // background, confirms that it is black.
        CKDC::sm_ckUI.kInit(1);
        const Screen dark = screen();
        ASSERT_EQ(dark.c[1], COLORREF(0));
        CZlEnv* env = base()->ckGetCZlEnv();
        const QString envBefore = envBytes(*env);
        const int localCn = base()->theZlFont().ckGetAllFontCn();
        CDlgDimValue dialog;
        prepare(dialog);
        // The index belongs to the global font list, not to the drawing's. Drawing with it must
        // not add the face to the drawing's list, which the count of that list checks afterwards.
        dialog.m_pDimCopy->m_strAttr.m_font.m_iFont = face;
        dialog.m_strValue = m_dim->ckGetDimnAutoValueStr(group(), 0);
        QImage well, picture;
        std::vector<CDrawRecord> records;
        run<CDlgDimValue>(dialog, [&](CDlgDimValue& d) {
            picture = d.grab().toImage();
            CBtnDimValView* view = d.PreviewButton();
            EXPECT_NE(view->CachedImage(), nullptr);
            // Copied here because the kept picture belongs to the preview button, which goes away
            // with the dialog.
            if (view->CachedImage()) well = *view->CachedImage();
            CRecordDC rec(200, 80);
            EXPECT_TRUE(view->DrawDimText(&rec, QRect(0, 0, 200, 80)));
            records = rec.records();
            return IDCANCEL;
        });
        EXPECT_TRUE(screen() == dark);
        EXPECT_EQ(envBytes(*env), envBefore);
        EXPECT_EQ(base()->theZlFont().ckGetAllFontCn(), localCn);
        // The well is white; the text is drawn in black.
        ASSERT_FALSE(well.isNull());
        int white = 0, black = 0;
        for (int y = 0; y < well.height(); ++y)
            for (int x = 0; x < well.width(); ++x) {
                const QRgb c = well.pixel(x, y);
                // Greys from 100 to 240, such as the smoothed edges of strokes, count as neither,
                // so only clear white and clear black are compared.
                if (qGray(c) > 240) ++white;
                else if (qGray(c) < 100) ++black;
            }
        EXPECT_GT(white, well.width() * well.height() / 2);
        EXPECT_GT(black, 20);
        // The recorded drawing: the white fill first, then the text's strokes in black.
        ASSERT_GT(records.size(), 1u);
        EXPECT_EQ(records.front().kind, CDrawRecord::RECTANGLE);
        EXPECT_EQ(records.front().brush.color(), COLORREF(0xFFFFFF));
        // Starts behind the fill. Text records are left out, since the pen colour says something
        // only about strokes.
        for (size_t i = 1; i < records.size(); ++i)
            if (records[i].kind != CDrawRecord::TEXT) EXPECT_EQ(records[i].pen.color(), COLORREF(0)) << i;
        if (ope == 0x00FF00) {
            EXPECT_TRUE(picture.save(tvtest::artifactPath(QStringLiteral("dimvalue_preview_dark.png"))));
            EXPECT_TRUE(well.save(tvtest::artifactPath(QStringLiteral("dimvalue_preview_dark_well.png"))));
        }
    }
    // Back to the light screen. The two colours are restored between the calls, so that the last
    // initialisation runs with the values found at the start.
    CKDC::sm_ckUI.kInit(0);
    CKUi::sm_rgbOpe = light.c[2];
    CKUi::sm_rgbNavEnt = light.c[4];
    CKDC::sm_ckUI.kInit(0);
    global->ckSetAllFontCn(globalCn);
}

TEST_F(DimValueDialog, CoordinateDialogTargetsAndCuts) {
    CDlgDimzValue dialog;
    dialog.m_pZlBase = base();
    dialog.m_pDimExMap = &m_map;
    dialog.m_strValueX = QStringLiteral("x1");
    dialog.m_strValueY = QStringLiteral("y1");
    QString x, y, yCut;
    tvtest::MessageBoxRecorder boxes;
    run<CDlgDimzValue>(dialog, [&](CDlgDimzValue& d) {
        CqnEdit* ex = edit(&d, CDlgDimzValue::IDC_VALUE_X);
        CqnEdit* ey = edit(&d, CDlgDimzValue::IDC_VALUE_Y);
        ex->setFocus(Qt::OtherFocusReason);
        // With the focus and the cursor inside x1, a symbol that went to the edit in use would
        // change that text. The button for Y has to pick its own edit and add the code behind y1.
        ex->setCursorPosition(1);
        spin(0);
        click(&d, CDlgDimzValue::IDC_AUTO_Y);
        x = ex->text();
        y = ey->text();
        ey->setFocus(Qt::OtherFocusReason);
        ey->setText(QString(300, QChar(u'9')));
        // Leaving the Y edit triggers the cut to 254 characters, with one message, as in the value
        // dialog.
        ex->setFocus(Qt::TabFocusReason);
        spin(0);
        yCut = ey->text();
        return IDCANCEL;
    });
    EXPECT_EQ(x, QStringLiteral("x1"));
    EXPECT_EQ(y, QStringLiteral("y1") + QChar(0xE08B));
    EXPECT_EQ(yCut, QString(254, QChar(u'9')));
    EXPECT_EQ(boxes.requests().size(), 1u);
    // The member still has the text from before the dialog: neither the added code nor the cut
    // text is written on Cancel.
    EXPECT_EQ(dialog.m_strValueY, QStringLiteral("y1"));
}

} // namespace
