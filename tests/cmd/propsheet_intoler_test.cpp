// The tolerance entry dialog driven by control id: rows edited on a copy (Cancel leaves the
// caller's record byte for byte), row deletion, the unchanged OK, the remembered symbol, the two
// values, the all-around switch, the datum chain, the comment cut, and its pictures.

#include "propsheet_support.h"

#include "db/special/toler_data.h"
#include "platform/dialogs.h"
#include "platform/file.h"
#include "tests/support/test_env.h"
#include "ui/dialogs/in_toler_dialog.h"
#include "ui/dialogs/tx_lead_dialog.h"
#include "ui/kit/kit_res.h"
#include "ui/kit/or_btn_family.h"
#include "ui/kit/qn_edit_ml.h"
#include "ui/kit/toler_bitmaps.h"
#include "ui/settings/stack_txt.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include <vector>

using namespace sheettest;
using namespace Qt::Literals::StringLiterals;

namespace {

// A frame of rows: row i has symbol code symbols[i], value "0.0<i+1>" and datum "A" (row 0 also
// a common datum "B" with modifier Ｍ), comments "up" and "down".
_CTvTolerD tolerFrame(const std::vector<int>& symbols) {
    // Row 0 is the frame itself; further rows are allocated and handed to it with _coAdd. For {7,
    // 8} the frame holds code 7 with 0.01, and one added row holds 8 with 0.02. An empty list
    // still gives a frame with its two comments, but with no values set in row 0.
    _CTvTolerD t;
    t.m_strCmt1 = u"up"_s;
    t.m_strCmt2 = u"down"_s;
    for (size_t i = 0; i < symbols.size(); ++i) {
        _CMbTolerD* row = &t;
        if (i > 0) {
            row = new _CMbTolerD;
            t._coAdd(row);
        }
        // The code is narrowed to a byte, so callers must stay within 0 to 255; 0 stands for a row
        // without a symbol.
        row->m_bySymCode = BYTE(symbols[i]);
        row->m_strVal = u"0.0%1"_s.arg(i + 1);
        _CMrDatum d;
        d.ckSetDatum(u"A"_s, 0, i == 0 ? u"B"_s : QString(), 1);
        row->m_dtm.Add(d);
    }
    return t;
}

std::vector<BYTE> recordBytes(const _CTvTolerD& t) {
    // Writing to memory makes the comparison cover whatever ckWrite stores, not just the fields a
    // test names.
    plat::CMemFile f;
    t.ckWrite(&f, 20);
    return f.takeData();
}

class InTolerDialog : public SheetTest {
protected:
    void SetUp() override {
        SheetTest::SetUp();
        // The remembered symbol is static and outlives a dialog. Setting it to 6 before each test
        // makes the result independent of the tests that ran earlier.
        CDlgInToler::sm_nLastSymbol = 6;
        // An OK can add comments to the shared text history, so its contents are copied here and
        // put back in TearDown.
        m_savedStack = theStackTxt();
    }
    void TearDown() override {
        // Clears a menu handler that a test may have left set, before the shared state goes back
        // and the base class tears down.
        plat::setPopupMenuHandler(nullptr);
        theStackTxt() = m_savedStack;
        SheetTest::TearDown();
    }
    QStringList m_savedStack;
    static QWidget* item(QWidget* d, int id) { return tvui::GetDlgItem(d, id); }
    static CorBtnBmpList* bmp(QWidget* d, int id) { return dynamic_cast<CorBtnBmpList*>(item(d, id)); }
    static QLineEdit* edit(QWidget* d, int id) { return qobject_cast<QLineEdit*>(item(d, id)); }
    static QComboBox* combo(QWidget* d, int id) { return qobject_cast<QComboBox*>(item(d, id)); }
    static void click(QWidget* d, int id) {
        QWidget* w = item(d, id);
        // An ASSERT in a helper leaves the helper only; the calling test goes on and reports its
        // own failures after this one.
        ASSERT_NE(w, nullptr) << id;
        // A check box must be hit at its left edge, on the box itself, while other widgets take
        // the click in their middle.
        if (auto* check = qobject_cast<QCheckBox*>(w))
            QTest::mouseClick(check, Qt::LeftButton, Qt::NoModifier, QPoint(6, check->height() / 2));
        else
            QTest::mouseClick(w, Qt::LeftButton);
        spin(0);
    }
    // Entry index of a picture list chosen from its menu after a click on the button.
    static void pick(QWidget* d, int id, int index) {
        CorBtnBmpList* b = bmp(d, id);
        ASSERT_NE(b, nullptr) << id;
        // The menu's commands start at 50, so entry 2 is answered with 52. The handler is set for
        // this one click and removed right after it.
        plat::setPopupMenuHandler([index](const plat::PopupMenuRequest&) { return UINT(50 + index); });
        QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(b->width() / 2, b->height() / 2));
        plat::setPopupMenuHandler(nullptr);
        // Fires the button's menu lock timer by hand instead of waiting for it, so that the next
        // click does not depend on elapsed time.
        b->FireTimer(OR2_TIMER_MENULOCK);
        spin(0);
        EXPECT_EQ(b->GetCurSel(), index) << id;
    }
    static void type(QWidget* d, int id, const QString& text) {
        QWidget* w = item(d, id);
        QLineEdit* e = edit(d, id);
        // For a combo box edit() gave null, as the control is no line edit; the keys go to the
        // line edit inside it. A combo that cannot be edited has none and stops at the assertion.
        if (auto* c = qobject_cast<QComboBox*>(w)) e = c->lineEdit();
        ASSERT_NE(e, nullptr) << id;
        e->setFocus();
        e->selectAll();
        // An empty string would send no key at all, so the selected text is removed with Delete
        // instead.
        if (text.isEmpty())
            QTest::keyClick(e, Qt::Key_Delete);
        else
            QTest::keyClicks(e, text);
        spin(0);
    }
    static void chooseRow(QWidget* d, int row) { chooseEntry(combo(d, CDlgInToler::IDC_ROW), row); }
    // A control that does not exist counts as not enabled.
    static bool enabled(QWidget* d, int id) { return item(d, id) && item(d, id)->isEnabled(); }
    // The dialog in mode 2 over data, compared with org.
    int runOn(_CTvTolerD& data, const _CTvTolerD* org, const std::function<int(CDlgInToler&)>& body) {
        // The dialog holds plain pointers to data and org, so both must outlive the run. On OK the
        // edited copy is written back to data. org may be null when a test has nothing to compare
        // with. The body works on the open dialog, and the button it returns ends it.
        CDlgInToler dialog;
        dialog.m_pZlBase = base();
        dialog.m_pTolerD = &data;
        dialog.m_pTolerOrg = org;
        dialog.m_nMode = 2;
        return run<CDlgInToler>(dialog, body);
    }
};

TEST_F(InTolerDialog, CancelAfterRowSwitchesAndDeletionLeavesTheRecord) {
    // Both ways of ending the dialog are tried with and without a deletion, because the edits
    // before the button are the same and only the button may decide whether they reach the caller.
    struct Row {
        bool deleteLast;
        int button;
    } rows[] = {{false, IDCANCEL}, {true, IDCANCEL}, {false, IDOK}, {true, IDOK}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.deleteLast << " " << r.button);
        _CTvTolerD data = tolerFrame({7, 8, 9});
        const _CTvTolerD org = data;
        // Taken before the dialog opens, as the reference for the two Cancel rows.
        const std::vector<BYTE> before = recordBytes(data);
        const int result = runOn(data, &org, [&](CDlgInToler& d) {
            EXPECT_EQ(d.windowTitle(), u"幾何公差編集"_s);
            EXPECT_EQ(combo(&d, CDlgInToler::IDC_ROW)->count(), 3);
            EXPECT_TRUE(enabled(&d, CDlgInToler::IDC_DELETE_ROW));
            chooseRow(&d, 1);
            EXPECT_EQ(edit(&d, CDlgInToler::IDC_VALUE)->text(), u"0.02"_s);
            type(&d, CDlgInToler::IDC_VALUE, u"0.5"_s);
            // Leaving row 1 is what moves its typed 0.5 into the dialog's copy, which EditedData()
            // shows while the dialog is still open.
            chooseRow(&d, 2);
            EXPECT_EQ(d.EditedData().rowMbTolerD(1)->m_strVal, u"0.5"_s);
            if (r.deleteLast) {
                // Row 2 is the current one and goes. The dialog then shows row 0 and not the
                // neighbour, hence the value 0.01.
                click(&d, CDlgInToler::IDC_DELETE_ROW);
                EXPECT_EQ(d.CurrentRow(), 0);
                EXPECT_EQ(combo(&d, CDlgInToler::IDC_ROW)->count(), 2);
                EXPECT_EQ(edit(&d, CDlgInToler::IDC_VALUE)->text(), u"0.01"_s);
            }
            return r.button;
        });
        EXPECT_EQ(result, r.button);
        if (r.button == IDCANCEL) {
            EXPECT_EQ(recordBytes(data), before) << "the caller's record is untouched";
            continue;
        }
        // After OK the three rows are down to two if the last was deleted. Row 1 has 0.5 in both
        // cases and row 0 keeps 0.01, so the row switches mixed nothing up.
        ASSERT_EQ(data.coGetRowCn(), r.deleteLast ? 2 : 3);
        EXPECT_EQ(data.rowMbTolerD(1)->m_strVal, u"0.5"_s);
        EXPECT_EQ(data.rowMbTolerD(0)->m_strVal, u"0.01"_s);
    }
}

TEST_F(InTolerDialog, DeletingDownToOneRowDisablesTheButton) {
    _CTvTolerD data = tolerFrame({7, 8});
    runOn(data, nullptr, [&](CDlgInToler& d) {
        chooseRow(&d, 1);
        // Of two rows the second goes, leaving the frame's own row, which cannot be deleted; the
        // button is therefore disabled at a count of 1.
        click(&d, CDlgInToler::IDC_DELETE_ROW);
        EXPECT_EQ(d.EditedData().coGetRowCn(), 1);
        EXPECT_FALSE(enabled(&d, CDlgInToler::IDC_DELETE_ROW));
        EXPECT_EQ(edit(&d, CDlgInToler::IDC_VALUE)->text(), u"0.01"_s);
        return IDOK;
    });
    EXPECT_EQ(data.coGetRowCn(), 1);
}

TEST_F(InTolerDialog, UnchangedOkEndsCancelledAndAChangeEndsOk) {
    _CTvTolerD data = tolerFrame({3});
    const _CTvTolerD org = data;
    // The body asks for OK, but the data equals org, so the caller gets IDCANCEL and need not make
    // an undo step for nothing.
    EXPECT_EQ(runOn(data, &org, [](CDlgInToler&) { return IDOK; }), IDCANCEL);
    EXPECT_TRUE(data._ckIsSameD(org));
    // A change back to the drawing's data is unchanged too.
    EXPECT_EQ(runOn(data, &org, [&](CDlgInToler& d) {
        // Typing 9 and then 0.01 again ends as unchanged: the decision compares the data at OK and
        // does not remember that keys were pressed.
        type(&d, CDlgInToler::IDC_VALUE, u"9"_s);
        type(&d, CDlgInToler::IDC_VALUE, u"0.01"_s);
        return IDOK;
    }),
              IDCANCEL);
    // Emptied first, so that the list compared at the end holds just what this OK adds: the lower
    // comment at index 0, the upper one at index 1.
    muClearStackTxt();
    EXPECT_EQ(runOn(data, &org, [&](CDlgInToler& d) {
        type(&d, CDlgInToler::IDC_VALUE, u"0.2"_s);
        return IDOK;
    }),
              IDOK);
    EXPECT_EQ(data.m_strVal, u"0.2"_s);
    EXPECT_EQ(theStackTxt(), QStringList({u"down"_s, u"up"_s})) << "both comments go to the text history";
}

TEST_F(InTolerDialog, RowWithoutSymbolShowsTheSymbolOfTheLastOk) {
    // Both rows have code 0, so the picture list falls back on the remembered entry, which SetUp
    // has set to 6.
    _CTvTolerD data = tolerFrame({0, 0});
    runOn(data, nullptr, [&](CDlgInToler& d) {
        EXPECT_EQ(bmp(&d, CDlgInToler::IDC_SYMBOL)->GetCurSel(), 6) << "parallelism before any OK";
        // List entries count from 0 and stored codes from 1, because 0 is taken by "no symbol".
        // Entry 2 is thus stored as code 3, while the remembered value stays the entry, 2.
        pick(&d, CDlgInToler::IDC_SYMBOL, 2);
        return IDOK;
    });
    EXPECT_EQ(CDlgInToler::sm_nLastSymbol, 2);
    EXPECT_EQ(data.m_bySymCode, 3);
    EXPECT_EQ(data.rowMbTolerD(1)->m_bySymCode, 0) << "the row not shown keeps its code";
    runOn(data, nullptr, [&](CDlgInToler& d) {
        // Row 1 still has code 0 and so shows the entry remembered by the OK of the first run, not
        // the 6 from SetUp.
        chooseRow(&d, 1);
        EXPECT_EQ(bmp(&d, CDlgInToler::IDC_SYMBOL)->GetCurSel(), 2);
        return IDCANCEL;
    });
    EXPECT_EQ(CDlgInToler::sm_nLastSymbol, 2) << "Cancel does not remember";
}

TEST_F(InTolerDialog, TwoValuesCopyTheValueAndOkWaitsForBoth) {
    _CTvTolerD data = tolerFrame({7});
    runOn(data, nullptr, [&](CDlgInToler& d) {
        EXPECT_TRUE(edit(&d, CDlgInToler::IDC_VALUE)->isVisible());
        EXPECT_FALSE(edit(&d, CDlgInToler::IDC_VALUE1)->isVisible());
        // Switching to two values hides the single edit and its group and carries 0.01 into the
        // first of the pair. The second starts empty, and that blocks OK until something is typed
        // there.
        click(&d, CDlgInToler::IDC_TWO_VALUES);
        EXPECT_FALSE(edit(&d, CDlgInToler::IDC_VALUE)->isVisible());
        EXPECT_TRUE(item(&d, CDlgInToler::IDC_GROUP_VALUES)->isVisible());
        EXPECT_FALSE(item(&d, CDlgInToler::IDC_GROUP_VALUE)->isVisible());
        EXPECT_EQ(edit(&d, CDlgInToler::IDC_VALUE1)->text(), u"0.01"_s);
        EXPECT_EQ(edit(&d, CDlgInToler::IDC_VALUE2)->text(), QString());
        EXPECT_FALSE(enabled(&d, IDOK)) << "the second value is missing";
        type(&d, CDlgInToler::IDC_VALUE2, u"0.03"_s);
        EXPECT_TRUE(enabled(&d, IDOK));
        type(&d, CDlgInToler::IDC_VALUE1, u"0.07"_s);
        // Switching back carries the first value, now 0.07, into the single edit, so text typed in
        // either mode is not lost.
        click(&d, CDlgInToler::IDC_TWO_VALUES);
        EXPECT_EQ(edit(&d, CDlgInToler::IDC_VALUE)->text(), u"0.07"_s);
        // On again: 0.07 returns to the first edit and the second is typed anew, which gives the
        // stored pair 0.07 and 0.04.
        click(&d, CDlgInToler::IDC_TWO_VALUES);
        type(&d, CDlgInToler::IDC_VALUE2, u"0.04"_s);
        return IDOK;
    });
    EXPECT_TRUE(data.coIsDblVal());
    EXPECT_EQ(data.m_strVal, u"0.07"_s);
    EXPECT_EQ(data.m_strVal2, u"0.04"_s);
}

TEST_F(InTolerDialog, AllAroundOnlyForProfileSymbols) {
    // Code 5 is list entry 4. Together with entry 5 (code 6) it allows the all-around box, while
    // entry 9 (code 10) disables both the box and its group.
    _CTvTolerD data = tolerFrame({5});
    runOn(data, nullptr, [&](CDlgInToler& d) {
        EXPECT_TRUE(enabled(&d, CDlgInToler::IDC_ALLROUND));
        pick(&d, CDlgInToler::IDC_SYMBOL, 5);
        EXPECT_TRUE(enabled(&d, CDlgInToler::IDC_ALLROUND));
        EXPECT_TRUE(enabled(&d, CDlgInToler::IDC_GROUP_ALLROUND));
        pick(&d, CDlgInToler::IDC_SYMBOL, 9);
        EXPECT_FALSE(enabled(&d, CDlgInToler::IDC_ALLROUND));
        EXPECT_FALSE(enabled(&d, CDlgInToler::IDC_GROUP_ALLROUND));
        // Back on entry 4 the box can be clicked again, and the flag is stored together with code
        // 5.
        pick(&d, CDlgInToler::IDC_SYMBOL, 4);
        click(&d, CDlgInToler::IDC_ALLROUND);
        return IDOK;
    });
    EXPECT_EQ(data.m_bySymCode, 5);
    EXPECT_TRUE(data.coIsOutAll());
    // Checked, then another symbol: stored without the flag.
    runOn(data, nullptr, [&](CDlgInToler& d) {
        // The flag stored by the first run comes back as a checked box. Choosing entry 0 then
        // stores code 1, and the flag bit must be gone although the test did not uncheck the box.
        EXPECT_TRUE(qobject_cast<QCheckBox*>(item(&d, CDlgInToler::IDC_ALLROUND))->isChecked());
        pick(&d, CDlgInToler::IDC_SYMBOL, 0);
        return IDOK;
    });
    EXPECT_EQ(data.m_bySymCode, 1);
    EXPECT_EQ(data.m_byFlags & _CMbTolerD::FL_OUTALL, 0);
}

TEST_F(InTolerDialog, DatumChainEnablesInOrderAndModifierOnlyStoresNone) {
    _CTvTolerD data;
    data.m_bySymCode = 7;
    data.m_strVal = u"0.1"_s;
    runOn(data, nullptr, [&](CDlgInToler& d) {
        // The first index is the datum, the second the control: 0 is the letter, 1 its modifier, 2
        // the common letter and 3 the modifier of the common letter.
        const auto& ids = CDlgInToler::kDatumIds;
        for (int id : {ids[0][2], ids[0][3], ids[1][0], ids[1][1], ids[2][0], ids[2][2]}) EXPECT_FALSE(enabled(&d, id)) << id;
        EXPECT_TRUE(enabled(&d, ids[0][0]));
        // One letter opens the common pair of datum 1 and both controls of datum 2. Datum 3 stays
        // closed until datum 2 has a letter too, so the chain fills from the front.
        type(&d, ids[0][0], u"a"_s);
        EXPECT_EQ(combo(&d, ids[0][0])->currentText(), u"A"_s) << "upper case";
        for (int id : {ids[0][2], ids[0][3], ids[1][0], ids[1][1]}) EXPECT_TRUE(enabled(&d, id)) << id;
        EXPECT_FALSE(enabled(&d, ids[2][0]));
        EXPECT_FALSE(enabled(&d, CDlgInToler::IDC_DATUM2_COMMON_LABEL));
        type(&d, ids[1][0], u"b"_s);
        EXPECT_TRUE(enabled(&d, ids[2][0]));
        EXPECT_TRUE(enabled(&d, CDlgInToler::IDC_DATUM2_COMMON_LABEL));
        // Datum 3 can take a letter now, but its common letter waits until that first letter is
        // there.
        EXPECT_FALSE(enabled(&d, ids[2][2]));
        // Emptied again: the chain closes.
        type(&d, ids[0][0], QString());
        EXPECT_FALSE(enabled(&d, ids[1][0]));
        // A modifier alone fills datum 1.
        pick(&d, ids[0][1], 0);
        EXPECT_TRUE(enabled(&d, ids[1][0]));
        return IDOK;
    });
    EXPECT_EQ(data.coGetDtmCn(), 0) << "no letter, no references (datum 2's letter is not reached)";
}

TEST_F(InTolerDialog, DatumsAndCommonDatumsStored) {
    _CTvTolerD data = tolerFrame({7});
    runOn(data, nullptr, [&](CDlgInToler& d) {
        const auto& ids = CDlgInToler::kDatumIds;
        EXPECT_EQ(combo(&d, ids[0][0])->currentText(), u"A"_s);
        EXPECT_EQ(combo(&d, ids[0][2])->currentText(), u"B"_s);
        // The helper gave the common datum modifier code 1, shown as entry 0. A datum without a
        // modifier shows kFormNone instead, as the line below checks for A.
        EXPECT_EQ(bmp(&d, ids[0][3])->GetCurSel(), 0);
        EXPECT_EQ(bmp(&d, ids[0][1])->GetCurSel(), CDlgInToler::kFormNone);
        type(&d, ids[1][0], u"c"_s);
        // Entry 4 becomes code 5 in m_byForm: like the symbols, modifiers are stored one above
        // their entry.
        pick(&d, ids[1][1], 4);
        // With B removed, datum 1 keeps its A and loses the common datum as a whole, so
        // thisDatumCom() gives null.
        type(&d, ids[0][2], QString());
        return IDOK;
    });
    ASSERT_EQ(data.coGetDtmCn(), 2);
    EXPECT_EQ(data.m_dtm.GetAt(0).m_str, u"A"_s);
    EXPECT_EQ(data.m_dtm.GetAt(0).thisDatumCom(), nullptr) << "an empty common letter drops the common datum";
    EXPECT_EQ(data.m_dtm.GetAt(1).m_str, u"C"_s);
    EXPECT_EQ(data.m_dtm.GetAt(1).m_byForm, 5);
}

TEST_F(InTolerDialog, LongCommentCutWhenItsEditLosesTheFocus) {
    answerBoxes(IDOK);
    _CTvTolerD data = tolerFrame({7});
    // The list of message boxes can already have entries, so the test counts from here and expects
    // exactly one more.
    const size_t before = boxes().size();
    runOn(data, nullptr, [&](CDlgInToler& d) {
        auto* upper = dynamic_cast<CqnEditML*>(item(&d, CDlgInToler::IDC_CMT1));
        EXPECT_FALSE(upper->GetAttr() & (QNEDIT_ENTER | QNEDIT_COLOR));
        upper->setFocus();
        // 300 characters are set without typing, so the edit takes them all; the limit of 254 is
        // applied when the focus leaves.
        upper->SetWindowText(QString(300, u'c'));
        // Moving the focus sets off the check. The text is cut to its first 254 characters, a
        // message names the limit, and the focus returns to the upper edit so that the user sees
        // what was cut.
        item(&d, CDlgInToler::IDC_CMT2)->setFocus(Qt::TabFocusReason);
        spin(0);
        EXPECT_EQ(upper->GetWindowText(), QString(254, u'c'));
        EXPECT_EQ(QApplication::focusWidget(), upper);
        return IDOK;
    });
    EXPECT_EQ(data.m_strCmt1, QString(254, u'c'));
    EXPECT_EQ(data.m_strCmt2, u"down"_s);
    ASSERT_EQ(boxes().size(), before + 1);
    EXPECT_EQ(boxes().back().messageId, 2165u);
    EXPECT_TRUE(boxes().back().text.contains(u"254"_s));
}

TEST_F(InTolerDialog, TextDialogReplacesACommentButNeverClearsIt) {
    _CTvTolerD data = tolerFrame({7});
    QString typed;
    int textRuns = 0;
    // Both dialogs arrive at this one handler. The call for the tolerance dialog clicks an edit
    // button, which opens the text dialog and enters the handler again, this time in the first
    // branch.
    plat::ModalDialogHandler previous = plat::setModalDialogHandler([&](const plat::ModalDialogRequest& r) {
        if (auto* t = dynamic_cast<CDlgTxLead*>(r.dialog)) {
            ++textRuns;
            EXPECT_EQ(t->m_pZlBase, base());
            dynamic_cast<CqnEditML*>(item(t, CDlgTxLead::IDC_EDIT_STR))->SetWindowText(typed);
            return IDOK;
        }
        auto* d = dynamic_cast<CDlgInToler*>(r.dialog);
        // Cancels a dialog of another type, so that the test fails in its checks and does not
        // hang.
        if (!d) return IDCANCEL;
        // Must be set before the click, as the nested call reads it by reference while the click
        // is still running.
        typed = u"new\r\nline"_s;
        click(d, CDlgInToler::IDC_CMT2_EDIT);
        EXPECT_EQ(dynamic_cast<CqnEditML*>(item(d, CDlgInToler::IDC_CMT2))->GetWindowText(), typed);
        // The text dialog now returns an empty text with OK, and the upper comment must keep "up".
        typed.clear();
        click(d, CDlgInToler::IDC_CMT1_EDIT);
        EXPECT_EQ(dynamic_cast<CqnEditML*>(item(d, CDlgInToler::IDC_CMT1))->GetWindowText(), u"up"_s);
        return IDOK;
    });
    // Built by hand and started with DoModal, so that the handler above receives the tolerance
    // dialog as well as the text dialog.
    CDlgInToler dialog;
    dialog.m_pZlBase = base();
    dialog.m_pTolerD = &data;
    dialog.m_nMode = 2;
    EXPECT_EQ(dialog.DoModal(), IDOK);
    plat::setModalDialogHandler(std::move(previous));
    // Two runs prove that the kept upper comment comes from the empty text and not from a text
    // dialog that failed to open.
    EXPECT_EQ(textRuns, 2);
    EXPECT_EQ(data.m_strCmt1, u"up"_s);
    EXPECT_EQ(data.m_strCmt2, u"new\r\nline"_s);
}

TEST_F(InTolerDialog, PicturesDrawnForEveryEntry) {
    // Every picture of the lists exists and has ink; 9155 is not one of them.
    for (UINT id = tvui::kTolerBitmapFirst; id <= tvui::kTolerBitmapLast; ++id) {
        const QImage img = tvui::LoadResBitmap(id);
        // 9155 must not load at all. 9150 closes the second and the third list below and is left
        // out of the size and ink checks.
        if (id == 9155 || id == 9150) {
            if (id == 9155) EXPECT_TRUE(img.isNull());
            continue;
        }
        ASSERT_FALSE(img.isNull()) << id;
        EXPECT_EQ(img.size(), QSize(tvui::kTolerBitmapW, tvui::kTolerBitmapH));
        int ink = 0;
        // A pixel darker than middle grey counts as ink. More than four are wanted, so a blank
        // picture or a few stray dots fail.
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) ink += qGray(img.pixel(x, y)) < 128 ? 1 : 0;
        EXPECT_GT(ink, 4) << id;
    }
    // Flatness and straightness differ; the symbols follow the frames' table.
    EXPECT_NE(tvui::LoadResBitmap(9134), tvui::LoadResBitmap(9135));

    // All pictures three times enlarged, one row per list.
    QImage sheet(tvui::kTolerBitmapW * 3 * 14 + 28, tvui::kTolerBitmapH * 3 * 3 + 12, QImage::Format_RGB32);
    // The sheet holds 14 columns and 3 rows. Each cell is a picture at three times its size plus 2
    // pixels across and 4 down, which gives the extra 28 and 12.
    sheet.fill(Qt::lightGray);
    {
        // The painter lives in a block of its own, so that it has finished with the image before
        // the image is saved.
        QPainter p(&sheet);
        const std::vector<std::vector<UINT>> lists = {
            {9134, 9135, 9136, 9137, 9138, 9139, 9140, 9141, 9142, 9143, 9144, 9145, 9146, 9147},
            {9148, 9149, 9150},
            {9151, 9152, 9153, 9154, 9156, 9150}};
        for (size_t r = 0; r < lists.size(); ++r)
            for (size_t c = 0; c < lists[r].size(); ++c)
                p.drawImage(QRect(int(c) * (tvui::kTolerBitmapW * 3 + 2), int(r) * (tvui::kTolerBitmapH * 3 + 4),
                                  tvui::kTolerBitmapW * 3, tvui::kTolerBitmapH * 3),
                            tvui::LoadResBitmap(lists[r][c]));
    }
    EXPECT_TRUE(sheet.save(tvtest::artifactPath(u"intoler_pictures.png"_s)));

    _CTvTolerD data = tolerFrame({7, 5});
    // Set on the record so that the saved picture of the dialog shows these two settings in use.
    data.m_bySyCirc = 1;
    data.m_byForm = 1;
    runOn(data, nullptr, [&](CDlgInToler& d) {
        d.resize(d.sizeHint());
        spin(0);
        EXPECT_TRUE(d.grab().toImage().save(tvtest::artifactPath(u"intoler_dialog.png"_s)));
        return IDCANCEL;
    });
}

} // namespace
