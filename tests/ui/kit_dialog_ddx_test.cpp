// Data exchange of the kit's dialog bases: numeric fields that take formulas, the private load
// modes with validated edits, the fixed decimals of lengths, angles and scales, colours
// through the colour message, and the standard controls.

#include "kit_dialog_support.h"

#include "db/core/num_util.h"
#include "db/draw/mcolor.h"
#include "platform/numfmt.h"
#include "tests/support/test_env.h"
#include "ui/kit/ctrl_msg.h"
#include "ui/kit/qn_edit.h"
#include "ui/kit/win_msg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QScrollBar>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

using kittest::addCtrl;
using kittest::TestDialog;

namespace {

// Each id links the two callbacks of a test: the build callback creates a control under it, and
// the exchange callback names it again to move data between that control and a variable.
// UpdateData runs the exchange callback, saving for TRUE and loading for FALSE, -1 and -2.
constexpr int kEdit = 1001, kQnEdit = 1002, kOther = 1003;

// A dialog with a plain edit, a validated edit and one more edit.
class DdxTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must be assigned before make(), because the control pointers the tests use are filled in
        // by this callback.
        m_dlg.build = [this](TestDialog* d) {
            m_edit = addCtrl<QLineEdit>(d, kEdit);
            m_qn = addCtrl<CqnEdit>(d, kQnEdit);
            m_other = addCtrl<QLineEdit>(d, kOther);
        };
        m_dlg.make();
    }
    // The pointer is static and outlives the fixture's dialog, so it is cleared to keep one test's
    // state out of the next.
    void TearDown() override { CqnEdit::QNEDIT_ERRNO = nullptr; }

    // Saves the text of the plain edit into a variable of type T; FALSE when it fails.
    template <class T>
    BOOL save(const QString& text, T& value) {
        m_edit->setText(text);
        // The callback refers to the caller's variable and stays installed after the return.
        // Install a new exchange before calling UpdateData directly, or make sure that variable
        // still exists.
        m_dlg.exchange = [&](CDataExchange* pDX) { m_dlg.DDX_Text(pDX, kEdit, value); };
        return m_dlg.UpdateData(TRUE);
    }
    // The argument's type picks the DDX_Text overload, which is why callers write short(-3) or
    // BYTE(255). The value is a copy that lives only for this call, so the installed callback must
    // not run again afterwards.
    template <class T>
    QString load(T value, int mode = FALSE) {
        m_dlg.exchange = [&](CDataExchange* pDX) { m_dlg.DDX_Text(pDX, kEdit, value); };
        m_dlg.UpdateData(mode);
        return m_edit->text();
    }

    // Failed saves raise their boxes here: a real box would wait for a person once an earlier
    // test of the program has installed the windowed handler.
    tvtest::MessageBoxRecorder m_boxes;
    // Declared after the recorder and therefore destroyed before it, so the recorder is still
    // there while the dialog goes away.
    TestDialog m_dlg;
    QLineEdit* m_edit = nullptr;
    CqnEdit* m_qn = nullptr;
    QLineEdit* m_other = nullptr;
};

TEST_F(DdxTest, NumbersAreFormulasTruncatedTowardZero) {
    struct Case {
        const char* text;
        bool ok;
        int value;
    };
    const Case cases[] = {
        {"12.9", true, 12}, {"-12.9", true, -12}, {"2*3+1", true, 7}, {"(1+2)*3", true, 9},
        {"30 30", true, 30}, // degrees and minutes: 30.5
        {"", false, 0},      {"abc", false, 0},  {"1/0", false, 0},    {"   ", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // No case evaluates to -999, so finding it afterwards proves that the failed save wrote
        // nothing.
        int value = -999;
        EXPECT_EQ(save(QString::fromUtf8(c.text), value), c.ok ? TRUE : FALSE);
        EXPECT_EQ(value, c.ok ? c.value : -999) << "a failed exchange leaves the variable";
    }

    // Only the first 49 of these 50 characters are evaluated.
    double value = 0;
    // 2 + 47 + 1 characters make 50. Dropping the last one removes the plus sign and leaves a
    // complete product.
    EXPECT_TRUE(save(QStringLiteral("0*") + QString(47, QLatin1Char('1')) + QStringLiteral("+"), value))
        << "the trailing operator is cut off";
    // 2 + 46 + 2 characters make 50 again, but now the cut removes the final 1 and leaves the plus
    // sign without an operand.
    EXPECT_FALSE(save(QStringLiteral("0*") + QString(46, QLatin1Char('1')) + QStringLiteral("+1"), value))
        << "the cut text ends in an operator";
}

TEST_F(DdxTest, EveryNumericType) {
    UINT u = 0;
    // The number is above the largest int, 2147483647, so this fails if unsigned fields are
    // converted by way of int.
    EXPECT_TRUE(save(QStringLiteral("4000000000.7"), u));
    EXPECT_EQ(u, 4000000000u);
    EXPECT_TRUE(save(QStringLiteral("-1"), u));
    EXPECT_EQ(u, 0xFFFFFFFFu) << "the low bits, as a cast keeps them";
    short s = 0;
    EXPECT_TRUE(save(QStringLiteral("-7.9"), s));
    EXPECT_EQ(s, -7);
    EXPECT_TRUE(save(QStringLiteral("70000"), s));
    EXPECT_EQ(s, short(70000 - 65536));
    BYTE b = 0;
    EXPECT_TRUE(save(QStringLiteral("300"), b));
    // 300 - 256 = 44: a byte wraps like the other integer types instead of stopping at 255.
    EXPECT_EQ(b, 44);
    float f = 0;
    EXPECT_TRUE(save(QStringLiteral("1/4"), f));
    EXPECT_EQ(f, 0.25f);
    // Floating point differs from the integers here: a value beyond the range of float is held at
    // the largest float, not wrapped or turned into infinity.
    EXPECT_TRUE(save(QStringLiteral("1e300"), f));
    EXPECT_EQ(f, std::numeric_limits<float>::max()) << "no undefined conversion";
    double d = 0;
    EXPECT_TRUE(save(QStringLiteral("1/50"), d));
    // The division is done in real numbers; an integer division would give 0.
    EXPECT_DOUBLE_EQ(d, 0.02);
    int i = 0;
    // Only success is checked, since 1e30 exceeds even a 64-bit integer.
    EXPECT_TRUE(save(QStringLiteral("1e30"), i)) << "huge values keep their low bits, no crash";

    // Loads: the framework's formats.
    EXPECT_EQ(load(-5), QStringLiteral("-5"));
    EXPECT_EQ(load(4000000000u), QStringLiteral("4000000000"));
    EXPECT_EQ(load(short(-3)), QStringLiteral("-3"));
    EXPECT_EQ(load(BYTE(255)), QStringLiteral("255"));
    // The float needs a shorter format than the double below: 0.1f widened to 15 significant
    // digits would show as 0.100000001490116.
    EXPECT_EQ(load(0.1f), QStringLiteral("0.1"));
    EXPECT_EQ(load(1.0 / 3), QStringLiteral("0.333333333333333"));
    // The exponent has three digits, as in the older Windows C runtime; standard printf formatting
    // would give 1e+20.
    EXPECT_EQ(load(1e20), QStringLiteral("1e+020"));
    // Both modes are nonzero like TRUE, so the direction of an exchange cannot be decided by a
    // plain truth test.
    for (int mode : {-1, -2})
        EXPECT_EQ(load(42, mode), QStringLiteral("42")) << "private modes load";
}

TEST_F(DdxTest, AFailedSaveBringsTheFocusBack) {
    // Qt reports a focus widget only while a window of the program is active, so the dialog has to
    // be shown first.
    ASSERT_TRUE(kittest::showActive(&m_dlg));
    // The focus starts on another control, so that finding it on the edit later can only be the
    // work of the failed save.
    m_other->setFocus();
    int value = 5;
    EXPECT_FALSE(save(QString(), value));
    EXPECT_EQ(QApplication::focusWidget(), m_edit);
    EXPECT_EQ(value, 5);

    // An invalid validated edit fails before its text is read.
    m_qn->SetRange(QNEDIT_KIND_INT, 1, 10);
    // 12 is a readable number but lies outside 1 to 10, so the failure comes from the range check
    // and not from parsing.
    m_qn->setText(QStringLiteral("12"));
    m_other->setFocus();
    m_dlg.exchange = [&](CDataExchange* pDX) { m_dlg.DDX_Text(pDX, kQnEdit, value); };
    EXPECT_FALSE(m_dlg.UpdateData(TRUE));
    EXPECT_EQ(value, 5);
    EXPECT_EQ(QApplication::focusWidget(), m_qn);
    // The whole entry is selected, so the next key typed replaces it.
    EXPECT_EQ(m_qn->selectedText(), QStringLiteral("12"));
}

TEST_F(DdxTest, PrivateModesWithAValidatedEdit) {
    kittest::ScopedDecimals decimals(3, 3, 3);
    int n = 7;
    QString text = QStringLiteral("loaded");
    double length = 2.5;

    ASSERT_TRUE(kittest::showActive(&m_dlg)); // hidden edits are never invalid
    // Mode -1: the variable becomes the org value that an invalid entry falls back to.
    m_qn->SetRange(QNEDIT_KIND_INT, 1, 10);
    m_dlg.exchange = [&](CDataExchange* pDX) { m_dlg.DDX_Text(pDX, kQnEdit, n); };
    ASSERT_TRUE(m_dlg.UpdateData(-1));
    EXPECT_EQ(m_qn->GetOrgValue(), 7.0);
    EXPECT_EQ(m_qn->text(), QStringLiteral("7"));
    m_qn->setText(QStringLiteral("12"));
    m_qn->SetAttr(m_qn->GetAttr() | QNEDIT_SILENT);
    // The call still reports failure although it has already put the 7 back in place of the 12.
    EXPECT_FALSE(m_qn->VerifyValue(1));
    EXPECT_EQ(m_qn->text(), QStringLiteral("7"));

    // Mode -2 leaves what the user typed for numbers and texts, but not for lengths.
    m_qn->SetRange(QNEDIT_KIND_NONE, 0, 0);
    m_qn->setFocus();
    // Without the selection the typed digits would join the 7 already there. Real key events are
    // needed because QLineEdit marks typed text as modified, while setText clears that mark.
    m_qn->selectAll();
    QTest::keyClicks(m_qn, QStringLiteral("99"));
    ASSERT_TRUE(m_qn->GetModify());
    const auto exchangeAs = [&](int kind) {
        // The kind is captured by value because the parameter is gone by the time UpdateData runs
        // the callback; the variables it exchanges belong to the test and live long enough.
        m_dlg.exchange = [&, kind](CDataExchange* pDX) {
            if (kind == 0) m_dlg.DDX_Text(pDX, kQnEdit, n);
            if (kind == 1) m_dlg.DDX_Text(pDX, kQnEdit, text);
            if (kind == 2) m_dlg.DDX_TextL(pDX, kQnEdit, length);
        };
    };
    exchangeAs(0);
    m_dlg.UpdateData(-2);
    EXPECT_EQ(m_qn->text(), QStringLiteral("99"));
    exchangeAs(1);
    m_dlg.UpdateData(-2);
    EXPECT_EQ(m_qn->text(), QStringLiteral("99"));
    // This load overwrites the typed 99 and also clears the modified state, which the next step
    // depends on.
    exchangeAs(2);
    m_dlg.UpdateData(-2);
    EXPECT_EQ(m_qn->text(), QStringLiteral("2.5"));
    EXPECT_FALSE(m_qn->GetModify());
    // Unmodified now: -2 loads.
    exchangeAs(1);
    // The same exchange left 99 alone while the edit was modified, so the order of these steps
    // matters.
    m_dlg.UpdateData(-2);
    EXPECT_EQ(m_qn->text(), QStringLiteral("loaded"));
}

TEST_F(DdxTest, LengthAngleAndScaleDecimals) {
    // The arguments are the decimals of lengths, angles and scales, in that order. Three different
    // counts show which setting each function uses: 1.23456 saves as 1.235 and 2/3 as 0.67.
    kittest::ScopedDecimals decimals(3, 12, 2);
    double v = 0;
    // Taking a member pointer lets the three functions share one check. Each call overwrites v,
    // and the rounded result is returned.
    const auto saveAs = [&](void (CqnDlgBase::*ddx)(CDataExchange*, int, double&), const char* text) {
        m_edit->setText(QString::fromUtf8(text));
        m_dlg.exchange = [&](CDataExchange* pDX) { (m_dlg.*ddx)(pDX, kEdit, v); };
        EXPECT_TRUE(m_dlg.UpdateData(TRUE)) << text;
        return v;
    };
    EXPECT_DOUBLE_EQ(saveAs(&CqnDlgBase::DDX_TextL, "1.23456"), 1.235);
    EXPECT_DOUBLE_EQ(saveAs(&CqnDlgBase::DDX_TextA, "1.1234567891234"), 1.123456789) << "12 decimals round to 9";
    EXPECT_DOUBLE_EQ(saveAs(&CqnDlgBase::DDX_TextC, "2/3"), 0.67);

    const auto loadAs = [&](void (CqnDlgBase::*ddx)(CDataExchange*, int, double&), double value) {
        m_dlg.exchange = [&](CDataExchange* pDX) { (m_dlg.*ddx)(pDX, kEdit, value); };
        m_dlg.UpdateData(FALSE);
        return m_edit->text();
    };
    EXPECT_EQ(loadAs(&CqnDlgBase::DDX_TextL, 1.23456), QStringLiteral("1.235"));
    EXPECT_EQ(loadAs(&CqnDlgBase::DDX_TextA, 1.1234567891234), QStringLiteral("1.123456789"));
    EXPECT_EQ(loadAs(&CqnDlgBase::DDX_TextC, 1234.5678), QStringLiteral("1234.57"));
    // The value rounds to a negative zero, which must not appear as "-0".
    EXPECT_EQ(loadAs(&CqnDlgBase::DDX_TextL, -0.0004), QStringLiteral("0"));

    // DDX_TextV moves nothing on a save: the variable keeps 4.5 and the edit keeps its 9.
    double untouched = 4.5;
    m_dlg.exchange = [&](CDataExchange* pDX) { m_dlg.DDX_TextV(pDX, kEdit, untouched); };
    m_edit->setText(QStringLiteral("9"));
    EXPECT_TRUE(m_dlg.UpdateData(TRUE));
    EXPECT_EQ(untouched, 4.5);
    EXPECT_EQ(m_edit->text(), QStringLiteral("9"));
}

// A length of more than seven integer digits used to load as "1.235e+07", so that OK on an
// untouched dialog saved 12350000.
TEST_F(DdxTest, LargeLengthsSaveBackUnchanged) {
    kittest::ScopedDecimals decimals(3, 3, 3);
    // 99999999.9996 rounds up to 100000000 and gains a digit, and 1e20 is too large for a 64-bit
    // integer, so the text cannot be built through one.
    for (double value : {12345678.9, -12345678.9, 123456789012.5, 99999999.9996, 1e20}) {
        SCOPED_TRACE(value);
        double v = value;
        m_dlg.exchange = [&](CDataExchange* pDX) { m_dlg.DDX_TextL(pDX, kEdit, v); };
        m_dlg.UpdateData(FALSE);
        EXPECT_FALSE(m_edit->text().contains(QLatin1Char('e'))) << m_edit->text().toStdString();
        EXPECT_TRUE(m_dlg.UpdateData(TRUE));
        // The comparison is exact: the loaded text has to carry enough digits to give back the
        // very same double.
        EXPECT_EQ(v, kiRound(value, 3));
    }
    double v = 12345678.9;
    m_dlg.exchange = [&](CDataExchange* pDX) { m_dlg.DDX_TextL(pDX, kEdit, v); };
    m_dlg.UpdateData(FALSE);
    // Three decimals are the limit, not a fixed width, so no zeros are added after the 9.
    EXPECT_EQ(m_edit->text(), QStringLiteral("12345678.9"));
}

// The text of a rounded value reads back as the value at every scale and decimal count, with
// every integer digit written out.
TEST(DdxRoundText, ReadsBackAtEveryScale) {
    struct Case {
        double value;
        int decimals;
        const char* text;
    };
    const Case cases[] = {
        {1.5, 3, "1.5"},           {12345678.9, 3, "12345678.9"},      {0.1, 12, "0.1"},
        {1234567890.1, 9, "1234567890.1"}, {1e20, 3, "100000000000000000000"}, {-1.0, 0, "-1"},
        {0.00001, 9, "1e-005"}, // below 1: the "%g" form as written for small values
    };
    for (const Case& c : cases)
        EXPECT_EQ(CqnDlgBase::RoundValText(c.value, c.decimals), QString::fromUtf8(c.text)) << c.value;

    // The fixed seed repeats the same sequence, so a failure can be reproduced.
    std::mt19937 rng(20);
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    for (int exponent = -3; exponent <= 12; ++exponent) {
        for (int k = 0; k < 40; ++k) {
            // Decimals run through 0 to 9 four times per exponent. The sign follows k as well, so
            // even counts go with positive numbers and odd counts with negative ones.
            const int decimals = k % 10;
            // Rounding comes first because the text holds only that many decimals. Small numbers
            // may become zero here, for example 0.005 with 0 decimals, and must read back too.
            const double x = kiRound((k % 2 ? -1 : 1) * mantissa(rng) * std::pow(10.0, exponent), decimals);
            const QString text = CqnDlgBase::RoundValText(x, decimals);
            bool ok = false;
            EXPECT_EQ(plat::parseDouble(text, &ok), x) << text.toStdString();
            EXPECT_TRUE(ok);
            // Below 1 the exponent form is allowed, as with 1e-005 above.
            if (std::fabs(x) >= 1) {
                EXPECT_FALSE(text.contains(QLatin1Char('e'))) << text.toStdString();
            }
        }
    }
}

// A colour control answering the colour message.
class Swatch : public QWidget, public CKWnd {
public:
    explicit Swatch(QWidget* parent) : QWidget(parent), CKWnd(this) {}
    // A wParam of 1 stores the colour in lParam; any other value only asks. Both answer with the
    // packed colour, so one message serves loading and saving. Other messages go on to the base
    // class.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message != KWM_OCTRLMCOLOR) return CKWnd::WindowProc(message, wParam, lParam);
        if (wParam == 1) packed = DWORD(lParam);
        return LRESULT(packed);
    }
    DWORD packed = 0;
};

TEST(DdxColour, ThroughTheColourMessage) {
    TestDialog dlg;
    Swatch* swatch = nullptr;
    dlg.build = [&](TestDialog* d) { swatch = addCtrl<Swatch>(d, 1101); };
    dlg.make();
    MCOLOR colour;
    colour.setRgb(RGB(10, 20, 30), 0, 1);
    dlg.exchange = [&](CDataExchange* pDX) { dlg.DDX_CBColor(pDX, 1101, colour); };
    dlg.UpdateData(FALSE);
    EXPECT_EQ(swatch->packed, colour.iniOut());

    swatch->packed = 20; // palette index 12 in the packed numbering
    ASSERT_TRUE(dlg.UpdateData(TRUE));
    // The packed number 20 is not itself the index, so the save has to decode it. It also turns
    // the former RGB colour into an index colour.
    EXPECT_EQ(colour.m_wIndex, 12);
    EXPECT_TRUE(colour.isIndexColor());
}

TEST(DdxStandard, ChecksRadiosListsCombosScrollBars) {
    TestDialog dlg;
    QCheckBox* check = nullptr;
    QList<QRadioButton*> radios;
    QListWidget* list = nullptr;
    QComboBox *combo = nullptr, *editable = nullptr;
    QScrollBar* bar = nullptr;
    dlg.build = [&](TestDialog* d) {
        check = addCtrl<QCheckBox>(d, 1201);
        // Needed for the value 2, which stands for the partially checked state.
        check->setTristate(true);
        // The exchange names only the first button, 1202; the variable is the position within the
        // group, so 1 means 1203.
        for (int id : {1202, 1203, 1204})
            radios << addCtrl<QRadioButton>(d, id);
        addCtrl<QCheckBox>(d, 1205); // ends the radio group
        list = addCtrl<QListWidget>(d, 1206);
        list->addItems({QStringLiteral("Alpha"), QStringLiteral("beta"), QStringLiteral("Bet")});
        combo = addCtrl<QComboBox>(d, 1207);
        // The longer entry comes before the exact one on purpose: a prefix search would stop at
        // index 1, while the exact search must reach 2.
        combo->addItems({QStringLiteral("赤"), QStringLiteral("青い"), QStringLiteral("青")});
        editable = addCtrl<QComboBox>(d, 1208);
        editable->setEditable(true);
        editable->addItems({QStringLiteral("One"), QStringLiteral("Two")});
        bar = addCtrl<QScrollBar>(d, 1209);
        bar->setRange(0, 100);
    };
    dlg.make();

    int checkValue = 2, radio = 1, lbIndex = 2, cbIndex = 1, pos = 40;
    QString lbText = QStringLiteral("BE"), cbText = QStringLiteral("青"), edText = QStringLiteral("Three");
    // The order counts where two calls share a control. On loading, the later string call
    // overrides the index: the list goes from row 2 to row 1 and the combo from 1 to 2.
    dlg.exchange = [&](CDataExchange* pDX) {
        dlg.DDX_Check(pDX, 1201, checkValue);
        dlg.DDX_Radio(pDX, 1202, radio);
        dlg.DDX_LBIndex(pDX, 1206, lbIndex);
        dlg.DDX_LBString(pDX, 1206, lbText);
        dlg.DDX_CBIndex(pDX, 1207, cbIndex);
        dlg.DDX_CBStringExact(pDX, 1207, cbText);
        dlg.DDX_CBString(pDX, 1208, edText);
        dlg.DDX_Scroll(pDX, 1209, pos);
    };
    for (int mode : {0, -1, -2}) {
        SCOPED_TRACE(mode);
        ASSERT_TRUE(dlg.UpdateData(mode));
        EXPECT_EQ(check->checkState(), Qt::PartiallyChecked);
        EXPECT_TRUE(radios[1]->isChecked());
        EXPECT_EQ(list->currentRow(), 1) << "the prefix \"BE\" selects beta after the index";
        EXPECT_EQ(combo->currentIndex(), 2) << "the exact entry, not the first prefix";
        // The text is not among the entries, so an editable combo must take it as typed text
        // instead of a selection.
        EXPECT_EQ(editable->currentText(), QStringLiteral("Three"));
        EXPECT_EQ(bar->value(), 40);
    }

    // Saving reads them back; a value out of range loads as unchecked, -1 unchecks every radio.
    radios[2]->setChecked(true);
    list->setCurrentRow(0);
    editable->setCurrentIndex(1);
    ASSERT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_EQ(radio, 2);
    EXPECT_EQ(lbIndex, 0);
    // The search text "BE" is replaced by the full text of the selected row, matching the index
    // read from the same list.
    EXPECT_EQ(lbText, QStringLiteral("Alpha"));
    EXPECT_EQ(edText, QStringLiteral("Two"));
    checkValue = 5;
    // Qt ignores setChecked(false) on the checked button of an auto-exclusive group, so clearing
    // all radios takes more than that call.
    radio = -1;
    ASSERT_TRUE(dlg.UpdateData(FALSE));
    // The load also corrects the variable, so the 5 does not survive in the caller's data.
    EXPECT_EQ(checkValue, 0);
    EXPECT_EQ(check->checkState(), Qt::Unchecked);
    for (QRadioButton* r : radios)
        EXPECT_FALSE(r->isChecked());
    ASSERT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_EQ(radio, -1);
}

TEST(DdxStandard, ControlsBindOnce) {
    TestDialog dlg;
    QLineEdit* placeholder = nullptr;
    dlg.build = [&](TestDialog* d) {
        placeholder = addCtrl<QLineEdit>(d, 1301);
        placeholder->setText(QStringLiteral("12"));
        addCtrl<QCheckBox>(d, 1302);
    };
    // Declared after the dialog so that it is destroyed first. It becomes a child control, and a
    // dialog destroyed earlier would delete this stack object.
    CqnEdit edit;
    QCheckBox* check = nullptr;
    QLineEdit* wrongKind = nullptr;
    // Installed before make(), which already runs an exchange: the bindings are checked below
    // without any UpdateData call.
    dlg.exchange = [&](CDataExchange* pDX) {
        dlg.DDX_Control(pDX, 1301, edit);
        dlg.DDX_Control(pDX, 1302, check);
        dlg.DDX_Control(pDX, 1302, wrongKind);
    };
    dlg.make();
    EXPECT_EQ(dlg.GetDlgItem(1301), &edit) << "the edit took the template control's place";
    EXPECT_EQ(edit.text(), QStringLiteral("12"));
    EXPECT_EQ(check, dlg.GetDlgItem(1302));
    // The pointer form looks the control up by id and type. 1302 is a check box, so asking for a
    // line edit yields null.
    EXPECT_EQ(wrongKind, nullptr);

    // A later exchange does not subclass again (that would reset the edit's range).
    edit.SetRange(QNEDIT_KIND_INT, 1, 10);
    ASSERT_TRUE(dlg.UpdateData(FALSE));
    EXPECT_EQ(edit.GetValueKind(), QNEDIT_KIND_INT);
    EXPECT_EQ(edit.GetMaxValue(), 10.0);
}

} // namespace
