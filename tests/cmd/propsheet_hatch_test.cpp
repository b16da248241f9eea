// The hatch pattern dialog: eight previews at a time and their scrolling, the pattern list, the
// parameters each pattern shows, the editable twins of default mode stored on OK only, modify
// mode's entity values and flags, and the Enter-key message given back when it closes.

#include "propsheet_support.h"

#include "db/core/base.h"
#include "db/core/def.h"
#include "db/draw/kui.h"
#include "platform/dialogs.h"
#include "tests/support/test_env.h"
#include "ui/dialogs/hatch_ptn_dialog.h"
#include "ui/kit/qn_combo.h"
#include "ui/kit/qn_edit.h"

#include <QLabel>
#include <QScrollBar>
#include <QTest>

#include <cstring>
#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

// One degree in radians. The pattern records hold angles in radians while the dialog's fields show
// degrees, so 30 in a field is 30 * kHatchDeg, about 0.5236, in the record.
constexpr double kHatchDeg = 0.017453292519943295;

// The process-wide pattern records and the current pattern, as bytes, put back at the end.
struct HatchStatics {
    // The member initialisers take the copy, so constructing a HatchStatics is the snapshot, and a
    // temporary one stands for the state at that moment. A further record needs its line here, in
    // restore and in sameAs.
    ZlDefFillSingle sgl = CZlDef::sm_zlFillSgl;
    ZlDefFillCross crs = CZlDef::sm_zlFillCrs;
    ZlDefFillDouble dbl = CZlDef::sm_zlFilldbl;
    ZlDefFillTriple trpl = CZlDef::sm_zlFillTrpl;
    ZlDefFillEarth erh = CZlDef::sm_zlFillerh;
    ZlDefFillCylinder cldr = CZlDef::sm_zlFillcldr;
    ZlDefFillStkBrick sbrk = CZlDef::sm_zlFillsBrk;
    ZlDefFillRunBrick rbrk = CZlDef::sm_zlFillrBrk;
    int index = CZlDef::sm_iHatPatrnIndex;
    void restore() const {
        CZlDef::sm_zlFillSgl = sgl;
        CZlDef::sm_zlFillCrs = crs;
        CZlDef::sm_zlFilldbl = dbl;
        CZlDef::sm_zlFillTrpl = trpl;
        CZlDef::sm_zlFillerh = erh;
        CZlDef::sm_zlFillcldr = cldr;
        CZlDef::sm_zlFillsBrk = sbrk;
        CZlDef::sm_zlFillrBrk = rbrk;
        CZlDef::sm_iHatPatrnIndex = index;
    }
    bool sameAs(const HatchStatics& o) const {
        // Bytes are compared, not rounded values, so a change in the last bit of a double counts.
        // An angle written back from its three-decimal text would be noticed.
        auto eq = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
        return eq(sgl, o.sgl) && eq(crs, o.crs) && eq(dbl, o.dbl) && eq(trpl, o.trpl) && eq(erh, o.erh) &&
               eq(cldr, o.cldr) && eq(sbrk, o.sbrk) && eq(rbrk, o.rbrk) && index == o.index;
    }
};

class HatchDialog : public sheettest::SheetTest {
protected:
    void SetUp() override {
        SheetTest::SetUp();
        // The snapshot m_saved was already taken when the fixture was constructed, before SetUp,
        // so the index set to 0 below does not get into it.
        m_decA = CKUi::sm_nDecA;
        m_decL = CKUi::sm_nDecL;
        // Three decimals for angles and lengths; the expected texts and values below are rounded
        // to thousandths to match.
        CKUi::sm_nDecA = 3;
        CKUi::sm_nDecL = 3;
        CZlDef::sm_iHatPatrnIndex = 0;
    }
    void TearDown() override {
        // The records are put back here and not at the end of a test, so a failed ASSERT that
        // leaves a test early does not pass changed patterns on to the next.
        m_saved.restore();
        CKUi::sm_nDecA = m_decA;
        CKUi::sm_nDecL = m_decL;
        SheetTest::TearDown();
    }
    // Runs the dialog; inside sees it open and answers the button to press (0: none).
    int run(CPdlgHatchPtn& d, const std::function<int(CPdlgHatchPtn&)>& inside) {
        // The handler stands in for a person at the open dialog: it is called during DoModal, and
        // the button it returns ends the dialog. It captures by reference, which holds because
        // DoModal returns before run does. The former handler is put back afterwards.
        const plat::ModalDialogHandler previous = plat::setModalDialogHandler([&](const plat::ModalDialogRequest& r) {
            EXPECT_EQ(r.templateId, CPdlgHatchPtn::IDD);
            return inside(d);
        });
        const int result = d.DoModal();
        plat::setModalDialogHandler(previous);
        return result;
    }
    // The ids of the edits run on from IDC_EDIT0, so i is the parameter's place. The cast gives
    // null for a missing control or one of another class.
    static CqnEdit* edit(CPdlgHatchPtn& d, int i) { return dynamic_cast<CqnEdit*>(d.GetDlgItem(CPdlgHatchPtn::IDC_EDIT0 + i)); }
    static CqnComboBox* combo(CPdlgHatchPtn& d) { return dynamic_cast<CqnComboBox*>(d.GetDlgItem(CPdlgHatchPtn::IDC_COMBO)); }
    static QScrollBar* bar(CPdlgHatchPtn& d) { return dynamic_cast<QScrollBar*>(d.GetDlgItem(CPdlgHatchPtn::IDC_SCROLL)); }
    static CBtnHatchView* view(CPdlgHatchPtn& d, int i) {
        // The previews are looked up through a table of ids, so i must stay within 0 to 7.
        return dynamic_cast<CBtnHatchView*>(d.GetDlgItem(CPdlgHatchPtn::kViewIds[i]));
    }
    // The labels of the shown parameters, in edit order.
    static QStringList shownLabels(CPdlgHatchPtn& d) {
        QStringList labels;
        for (int i = 0; i < 6; ++i) {
            auto* l = dynamic_cast<QLabel*>(d.GetDlgItem(CPdlgHatchPtn::IDC_LABEL0 + i));
            // isHidden asks for the label's own state; isVisible would also depend on the dialog
            // being on the screen.
            if (l && !l->isHidden()) labels << l->text();
        }
        return labels;
    }
    static void type(CqnEdit* e, const QString& text) {
        e->setFocus();
        // Selecting the old text first makes the keys replace it. Real key events are sent, so the
        // edit handles them as typing and not as a text set by the program.
        e->selectAll();
        QTest::keyClicks(e, text);
    }
    HatchStatics m_saved;
    int m_decA = 3, m_decL = 3;
};

TEST_F(HatchDialog, EightPreviewsScrollFromZeroToSixteen) {
    CPdlgHatchPtn d;
    d.m_pZlBase = base();
    run(d, [&](CPdlgHatchPtn& dlg) {
        QScrollBar* b = bar(dlg);
        // 24 patterns less the 8 on view leave 16 as the last top.
        EXPECT_EQ(dlg.m_nMaxTop, 16);
        EXPECT_EQ(b->minimum(), 0);
        EXPECT_EQ(b->maximum(), 16);
        struct Step {
            Qt::Key key;
            int top;
        } steps[] = {{Qt::Key_PageDown, 8}, {Qt::Key_PageDown, 16}, {Qt::Key_PageDown, 16}, {Qt::Key_Down, 16},
                     {Qt::Key_Up, 12},      {Qt::Key_PageUp, 4},    {Qt::Key_Up, 0},        {Qt::Key_Up, 0},
                     {Qt::Key_End, 16},     {Qt::Key_Home, 0},      {Qt::Key_PageDown, 8}};
        // The steps run on from each other: a page moves by 8, an arrow by 4, and both stop at 0
        // and 16. From 16, Up gives 12, PageUp 4 and Up 0, where a further Up stays.
        for (const Step& s : steps) {
            QTest::keyClick(b, s.key);
            EXPECT_EQ(dlg.m_nTopPtn, s.top) << s.key;
            EXPECT_EQ(b->value(), s.top);
            // Preview i shows pattern top + i; with the top at 12 the eight buttons hold 12 to 19.
            // The name labels follow the same rule, checked on the third.
            for (int i = 0; i < 8; ++i) EXPECT_EQ(view(dlg, i)->GetIndex(), s.top + i);
            EXPECT_EQ(dynamic_cast<QLabel*>(dlg.GetDlgItem(CPdlgHatchPtn::IDC_NAME0 + 2))->text(),
                      QString::fromUtf16(CZlDef::s_ckGetFillPatName(s.top + 2)));
        }
        // A released thumb goes to a multiple of four; the wheel moves by half a page.
        dlg.OnVScroll(4, 11);
        EXPECT_EQ(dlg.m_nTopPtn, 8);
        // A delta of 120 is one notch of the wheel. Turning back goes from 8 to 12, and two
        // notches forward give 4.
        dlg.OnMouseWheel(0, -120, CPoint());
        EXPECT_EQ(dlg.m_nTopPtn, 12);
        dlg.OnMouseWheel(0, 120, CPoint());
        dlg.OnMouseWheel(0, 120, CPoint());
        EXPECT_EQ(dlg.m_nTopPtn, 4);
        // The current pattern's button is pressed while visible.
        EXPECT_EQ(dlg.m_nCurPtn, 0);
        // The top is 4, so the first button now shows pattern 4 and must not look pressed for the
        // current pattern 0.
        EXPECT_EQ(view(dlg, 0)->GetCheck(), 0);
        QTest::keyClick(b, Qt::Key_Home);
        EXPECT_EQ(view(dlg, 0)->GetCheck(), 1);
        return IDCANCEL;
    });
}

TEST_F(HatchDialog, EachPatternShowsItsParametersAndPresetsAreNotEditable) {
    CPdlgHatchPtn d;
    d.m_pZlBase = base();
    run(d, [&](CPdlgHatchPtn& dlg) {
        EXPECT_EQ(combo(dlg)->GetCount(), 24);
        struct Row {
            int pattern;
            QStringList labels;
            bool enabled;
        } rows[] = {
            {3, {u"角度(&A)："_s, u"間隔(&D)："_s, u"角度２(&B)："_s, u"間隔２(&E)："_s}, false},
            {5, {u"角度(&A)："_s, u"間隔(&D)："_s, u"角度２(&B)："_s, u"間隔２(&E)："_s}, true},
            {10, {}, false}, // 粗い砂
            {16, {}, false}, // 木目
            {19, {}, false}, // 水
            {7, {u"角度(&A)："_s, u"間隔(&D)："_s, u"隙間(&C)："_s}, true},
            {18, {u"角度(&A)："_s, u"間隔(&D)："_s, u"間隔増加率(&R)："_s}, true},
            {21, {u"角度(&A)："_s, u"ブロック高さ(&K)："_s, u"ブロック幅(&W)："_s, u"水平隙間(&I)："_s, u"垂直隙間(&J)："_s}, true},
        };
        // The rows share one dialog, so labels left over from the pattern before would show up in
        // the list. Patterns 3 and 5 have the same labels and differ in whether they can be
        // edited.
        for (const Row& r : rows) {
            SCOPED_TRACE(r.pattern);
            // The preview button of the pattern, as a person clicks it.
            dlg.DoScroll(r.pattern / 8 * 8, bar(dlg), 0);
            QTest::mouseClick(view(dlg, r.pattern % 8), Qt::LeftButton);
            EXPECT_EQ(dlg.m_nCurPtn, r.pattern);
            EXPECT_EQ(combo(dlg)->GetCurSel(), r.pattern);
            EXPECT_EQ(view(dlg, r.pattern % 8)->GetCheck(), 1);
            EXPECT_EQ(shownLabels(dlg), r.labels);
            // A pattern without parameters has no shown edit whose state could be checked.
            if (!r.labels.isEmpty()) { EXPECT_EQ(edit(dlg, 0)->isEnabled(), r.enabled); }
        }
        const QImage shot = dlg.grab().toImage();
        EXPECT_TRUE(shot.save(tvtest::artifactPath(u"hatch_ptn_dialog.png"_s)));
        return IDCANCEL;
    });
}

TEST_F(HatchDialog, DefaultModeStoresTheEditableTwinOnOkOnly) {
    for (int button : {int(IDCANCEL), int(IDOK)}) {
        SCOPED_TRACE(button);
        // Both rounds start from the same records. The second snapshot is taken after this, so
        // that the comparisons need no fixed start values.
        m_saved.restore();
        const HatchStatics before;
        CPdlgHatchPtn d;
        d.m_pZlBase = base();
        const int result = run(d, [&](CPdlgHatchPtn& dlg) {
            dlg.SetCurSel(2, 0); // シングル 任意
            type(edit(dlg, 0), u"30"_s);
            type(edit(dlg, 1), u"7"_s);
            dlg.SetCurSel(5, 0); // クロス 任意: the single's values stay in the dialog
            // The record's radians become degrees rounded to three decimals, as the field shows
            // them. This also proves that the fields were refilled for the new pattern.
            EXPECT_EQ(edit(dlg, 2)->text(), QString::number(std::round(CZlDef::sm_zlFillCrs.m_set[0].m_dAngle2 / kHatchDeg * 1000) / 1000));
            dlg.SetCurSel(2, 0);
            EXPECT_EQ(edit(dlg, 0)->text(), u"30"_s);
            // The click itself closes the dialog, so the handler answers 0 for no further button.
            QTest::mouseClick(dlg.GetDlgItem(button), Qt::LeftButton);
            return 0;
        });
        EXPECT_EQ(result, button);
        if (button == IDCANCEL) {
            EXPECT_TRUE(HatchStatics().sameAs(before));
            continue;
        }
        EXPECT_EQ(CZlDef::sm_iHatPatrnIndex, 2);
        // The angle goes through text and a conversion to radians, hence the tolerance; the
        // interval is stored unconverted and must be exact.
        EXPECT_NEAR(CZlDef::sm_zlFillSgl.m_set[0].m_dAngle, 30 * kHatchDeg, 1e-15);
        EXPECT_EQ(CZlDef::sm_zlFillSgl.m_set[0].m_dPitch, 7.0);
        // The other records keep every byte (untouched angles keep their full precision).
        HatchStatics after;
        // The two parts that were meant to change are set back in the copy, so one comparison
        // covers everything else.
        after.sgl = before.sgl;
        after.index = before.index;
        EXPECT_TRUE(after.sameAs(before));
    }
}

TEST_F(HatchDialog, ModifyModeKeepsOrReplacesTheEntityValues) {
    const HatchStatics atStart;
    // The entity's own pattern: values and flags as given; an untouched OK applies nothing.
    {
        CPdlgHatchPtn d;
        d.m_pZlBase = base();
        d.m_bModify = 1;
        d.m_nEntPtn = 5;
        // The entity's angles are given in degrees, unlike those of the records. All fields must
        // be filled before the dialog runs.
        const double values[6] = {45, 2, 135, 3, 0, 0};
        std::copy(values, values + 6, d.m_dEntValue);
        // Bit 0x80 marks a value as undefined, and its edit opens in the undefined state even
        // though a number, here 2, is given.
        d.m_bValFlags[1] = 0x80;
        EXPECT_EQ(run(d, [&](CPdlgHatchPtn& dlg) {
                      EXPECT_EQ(combo(dlg)->GetCurSel(), 5);
                      EXPECT_EQ(edit(dlg, 0)->text(), u"45"_s);
                      EXPECT_TRUE(edit(dlg, 1)->IsUnDefState());
                      EXPECT_EQ(edit(dlg, 2)->text(), u"135"_s);
                      return IDOK;
                  }),
                  IDOK);
        EXPECT_EQ(d.m_nEntPtn, 5);
        EXPECT_EQ(d.m_dEntValue[0], 45.0);
        EXPECT_EQ(d.m_dEntValue[2], 135.0);
        // Bit 0x01 says on return that a value is to be applied. Untouched values keep it clear,
        // while the pattern has it set below.
        EXPECT_EQ(d.m_bValFlags[0] & 0x01, 0);
        EXPECT_EQ(d.m_bValFlags[2] & 0x01, 0);
        EXPECT_EQ(d.m_bPtnFlags & 0x01, 1) << "the pattern was defined";
    }
    // A changed value is flagged.
    {
        CPdlgHatchPtn d;
        d.m_pZlBase = base();
        d.m_bModify = 1;
        d.m_nEntPtn = 2;
        d.m_dEntValue[0] = 10;
        d.m_dEntValue[1] = 5;
        EXPECT_EQ(run(d, [&](CPdlgHatchPtn& dlg) {
                      // Just the interval is typed, so its flag alone may be set and the angle
                      // stays unmarked.
                      type(edit(dlg, 1), u"6"_s);
                      return IDOK;
                  }),
                  IDOK);
        EXPECT_EQ(d.m_dEntValue[1], 6.0);
        EXPECT_EQ(d.m_bValFlags[1] & 0x01, 1);
        EXPECT_EQ(d.m_bValFlags[0] & 0x01, 0);
    }
    // Another pattern chosen: its record's values become the entity's.
    {
        CPdlgHatchPtn d;
        d.m_pZlBase = base();
        d.m_bModify = 1;
        d.m_nEntPtn = 5;
        d.m_dEntValue[0] = 45;
        EXPECT_EQ(run(d, [&](CPdlgHatchPtn& dlg) {
                      // Patterns 5 and 7 are both among the first eight, so preview 7 stands for
                      // pattern 7 without scrolling.
                      QTest::mouseClick(view(dlg, 7), Qt::LeftButton); // ダブル 任意
                      type(edit(dlg, 2), u"4"_s);
                      return IDOK;
                  }),
                  IDOK);
        EXPECT_EQ(d.m_nEntPtn, 7);
        // The 45 given for the entity must give way to the record's angle, converted to degrees
        // and rounded. The interval is taken as it is, and the typed 4 wins over the record's
        // third value.
        EXPECT_EQ(d.m_dEntValue[0], std::round(CZlDef::sm_zlFilldbl.m_dVal[0] / kHatchDeg * 1000) / 1000);
        EXPECT_EQ(d.m_dEntValue[1], CZlDef::sm_zlFilldbl.m_dVal[1]);
        EXPECT_EQ(d.m_dEntValue[2], 4.0);
        EXPECT_TRUE(HatchStatics().sameAs(atStart)) << "modify mode leaves the process-wide records alone";
    }
}

TEST_F(HatchDialog, TheEnterKeyMessageIsOffOnlyWhileTheDialogLives) {
    // The last check proves something only if the message had its normal value before the dialog
    // was made.
    ASSERT_EQ(CqnEdit::sm_MsgEntKey, UINT(KWM_EDIT_ENTKEY));
    {
        // The inner braces destroy the dialog before the last check, because the message is looked
        // at after the object's life and not just after it closes.
        CPdlgHatchPtn d;
        d.m_pZlBase = base();
        run(d, [&](CPdlgHatchPtn&) {
            EXPECT_EQ(CqnEdit::sm_MsgEntKey, 0u);
            return IDCANCEL;
        });
    }
    EXPECT_EQ(CqnEdit::sm_MsgEntKey, UINT(KWM_EDIT_ENTKEY));
}

TEST_F(HatchDialog, TheListChoosesAPatternAndEndsTheUndefinedState) {
    CPdlgHatchPtn d;
    d.m_pZlBase = base();
    d.m_bModify = 1;
    d.m_nEntPtn = 0;
    d.m_bPtnFlags = 0x80; // the selection's patterns differ
    d.m_bValFlags[0] = 0x80;
    EXPECT_EQ(run(d, [&](CPdlgHatchPtn& dlg) {
                  EXPECT_TRUE(combo(dlg)->IsUnDefState());
                  EXPECT_TRUE(shownLabels(dlg).isEmpty()) << "no parameters while the pattern is undefined";
                  return IDOK;
              }),
              IDOK);
    // OK on an undefined pattern leaves both the apply bit and the entity's pattern number as they
    // were.
    EXPECT_EQ(d.m_bPtnFlags & 0x01, 0) << "an undefined pattern is not applied";
    EXPECT_EQ(d.m_nEntPtn, 0);

    CPdlgHatchPtn e;
    e.m_pZlBase = base();
    e.m_bModify = 1;
    e.m_nEntPtn = 0;
    e.m_bPtnFlags = 0x80;
    e.m_bValFlags[0] = 0x80;
    EXPECT_EQ(run(e, [&](CPdlgHatchPtn& dlg) {
                  // A click on the undefined list ends the state: the pattern's values show.
                  QTest::mouseClick(combo(dlg), Qt::LeftButton);
                  // The click may have opened the list, which would take the mouse and keys meant
                  // for the controls below.
                  combo(dlg)->hidePopup();
                  EXPECT_FALSE(combo(dlg)->IsUnDefState());
                  EXPECT_EQ(dlg.m_bPtnFlags & 0x80, 0);
                  EXPECT_EQ(dlg.m_bValFlags[0] & 0x80, 0);
                  EXPECT_EQ(shownLabels(dlg).size(), 2);
                  // The list chooses another pattern; its button is pressed only when shown.
                  sheettest::SheetTest::chooseEntry(combo(dlg), 13);
                  EXPECT_EQ(dlg.m_nCurPtn, 13);
                  EXPECT_EQ(shownLabels(dlg), QStringList());
                  // The previews still show patterns 0 to 7, so choosing 13 from the list presses
                  // none of them. After PageDown the top is 8, and 13 is button 5.
                  for (int i = 0; i < 8; ++i) EXPECT_EQ(view(dlg, i)->GetCheck(), 0) << i;
                  QTest::keyClick(bar(dlg), Qt::Key_PageDown);
                  EXPECT_EQ(view(dlg, 5)->GetCheck(), 1);
                  return IDOK;
              }),
              IDOK);
    EXPECT_EQ(e.m_nEntPtn, 13);
    EXPECT_EQ(e.m_bPtnFlags & 0x01, 1);
}

} // namespace

namespace {

// An interval out of its range: the message names the field and gives the range as a person
// writes it; the old value comes back.
TEST_F(HatchDialog, IntervalOutOfRangeNamesTheField) {
    // The recorder is set up before the dialog runs, so the message is caught and can be examined
    // after the dialog has closed.
    tvtest::MessageBoxRecorder boxes(IDOK);
    CPdlgHatchPtn d;
    d.m_pZlBase = base();
    run(d, [&](CPdlgHatchPtn& dlg) -> int {
        dlg.show();
        dlg.SetCurSel(5, 0); // クロス 任意
        EXPECT_EQ(shownLabels(dlg).value(1), u"間隔(&D)："_s);
        CqnEdit* interval = edit(dlg, 1);
        const QString old = interval->text();
        type(interval, QStringLiteral("0"));
        // 0 lies just under the lower limit of 0.000001. The check fails, and the text from before
        // the typing comes back.
        EXPECT_FALSE(interval->VerifyValue(1));
        EXPECT_EQ(interval->text(), old);
        return IDCANCEL;
    });
    // Exactly one message is expected, and the ASSERT also guards the access to the first request
    // below.
    ASSERT_EQ(boxes.requests().size(), 1u);
    const QString text = boxes.requests()[0].text;
    // The field's name appears without the access key and colon of its label, and the limits are
    // written without trailing zeros.
    EXPECT_TRUE(text.contains(u"間隔の入力範囲は 0.000001 から 1e+15 まで。"_s)) << text.toStdString();
}

} // namespace
