// The tolerance style dialog driven by control id: terminator kinds between record and list,
// OK with nothing to apply, the text switch and the comment font block, the width shown as the
// height for system fonts, typed layers, the tolerance file loaded into the dialog's copy only,
// and a picture of the dialog.

#include "propgt_support.h"
#include "propsheet_stydlg_support.h"

#include "db/core/env.h"
#include "db/draw/kui.h"
#include "res/zil_res.h"
#include "tests/support/test_env.h"
#include "ui/dialogs/sty_gt_dialog.h"
#include "ui/kit/k_combos.h"
#include "ui/kit/notify.h"
#include "ui/kit/qn_message_box.h"

#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

using namespace stytest;
using namespace gttest;

namespace {

using D = CDlgStyGt;

// Fixture that runs the dialog on a record and map built by the test, without a property sheet.
// The two CKUi settings are static and would carry over into later tests, so they are saved, set
// to 3 and put back; the font width setting of the environment is restored as well because one
// test changes it.
class GtStyDialog : public StyDlgFixture {
protected:
    void SetUp() override {
        StyDlgFixture::SetUp();
        m_decL = CKUi::sm_nDecL;
        m_decA = CKUi::sm_nDecA;
        CKUi::sm_nDecL = 3;
        CKUi::sm_nDecA = 3;
        m_winWidth = base()->ckGetCZlEnv()->kGetEnvWinFontWd();
    }
    void TearDown() override {
        closeMessages();
        base()->ckGetCZlEnv()->kSetEnvWinFontWd(m_winWidth);
        CKUi::sm_nDecL = m_decL;
        CKUi::sm_nDecA = m_decA;
        StyDlgFixture::TearDown();
    }
    // The dialog gets plain pointers to r, so r has to outlive it; the tests declare the record
    // before the dialog for that reason.
    void point(D& d, GtRecs& r) {
        d.m_pZlBase = base();
        d.m_pGtAttr = &r.attr;
        d.m_pGtMap = &r.map;
        d.m_nMode = 1;
    }
    static std::vector<CqnMessageBox*> messages() {
        std::vector<CqnMessageBox*> found;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* m = dynamic_cast<CqnMessageBox*>(w); m && m->isVisible()) found.push_back(m);
        return found;
    }
    static void closeMessages() {
        for (CqnMessageBox* m : messages()) m->close();
        spin(0);
    }
    static void click(QWidget* d, int id) {
        auto* b = qobject_cast<QAbstractButton*>(item(d, id));
        ASSERT_NE(b, nullptr) << id;
        // A radio button takes clicks on its mark and text only.
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
        spin(0);
    }
    // Types into the layer combo's edit (an empty text deleted), then the focus leaves it.
    static void typeLayerAndLeave(QWidget* d, const QString& text) {
        // The layer is checked when the focus leaves the combo, so the move to the frame height
        // edit at the end is what triggers the check. An empty text needs the Delete key, since
        // keyClicks with no characters would leave the old layer in place.
        auto* c = combo(d, D::IDC_LAYER);
        ASSERT_NE(c, nullptr);
        ASSERT_NE(c->lineEdit(), nullptr);
        c->setFocus();
        spin(0);
        c->lineEdit()->selectAll();
        if (text.isEmpty()) QTest::keyClick(c->lineEdit(), Qt::Key_Delete);
        else QTest::keyClicks(c->lineEdit(), text);
        spin(0);
        edit(d, D::IDC_FRAME_HEIGHT)->setFocus();
        spin(0);
    }
    // The parts are copied one after another with the map last, so a byte that merely gains bit 0
    // counts as a change even where the value written equals the old one.
    static std::vector<unsigned char> snapshot(const GtRecs& r) {
        std::vector<unsigned char> all = bytesOf(r.attr.m_attr);
        for (const auto& part : {bytesOf(r.attr.m_bttr.m_l), bytesOf(r.attr.m_bttr.m_k), bytesOf(r.attr.m_bttr.m_h),
                                 bytesOf(r.attr.m_bttr.m_c), bytesOf(r.attr.m_font1), bytesOf(r.attr.m_font2),
                                 bytesOf(r.map)})
            all.insert(all.end(), part.begin(), part.end());
        return all;
    }
    QTemporaryDir m_dir;
    int m_decL = 3, m_decA = 3, m_winWidth = 0;
};

// Five stored kinds share four entries. Kinds 2 and 3 both show as 丸 and are written as 3, so a
// record with 2 comes back as 3 though the user touched nothing; the other kinds come back as they
// were.
TEST_F(GtStyDialog, TerminatorKindsShowAndStoreThroughTheirEntries) {
    struct Row {
        BYTE stored;
        const char16_t* shown;
        BYTE written;
    } rows[] = {{0, u"なし", 0}, {1, u"矢", 1}, {2, u"丸", 3}, {3, u"丸", 3}, {4, u"塗りつぶし", 4}};
    for (const Row& r : rows) {
        SCOPED_TRACE(int(r.stored));
        GtRecs recs;
        recs.attr.m_bttr.m_l.m_byTolKind = r.stored;
        D d;
        point(d, recs);
        EXPECT_EQ(run<D>(d, [&](D& w) {
                      EXPECT_EQ(combo(&w, D::IDC_TERM_KIND)->currentText(), QString::fromUtf16(r.shown));
                      return IDOK;
                  }),
                  IDOK);
        EXPECT_EQ(recs.attr.m_bttr.m_l.m_byTolKind, r.written);
        // Byte 11 belongs to the terminator kind. OK marks it even without a pick, because a
        // defined value is written along.
        EXPECT_EQ(recs.byte(11) & 0x01, 0x01);
    }
    // A kind the user picks is stored by its entry.
    GtRecs recs;
    D d;
    point(d, recs);
    run<D>(d, [&](D& w) {
        // Entry 3 is not kind 3: the fourth entry, 塗りつぶし, stands for kind 4.
        pick(&w, D::IDC_TERM_KIND, 3);
        return IDOK;
    });
    EXPECT_EQ(recs.attr.m_bttr.m_l.m_byTolKind, 4);
}

// When no value is both defined and applicable, OK must end as IDCANCEL and leave the record and
// map byte for byte as they were. A single undefined value, by contrast, is skipped while the rest
// are written and the result is IDOK.
TEST_F(GtStyDialog, NothingToApplyEndsAsCancelledAndLeavesTheRecords) {
    // Every value varies (undefined) or does not apply: OK has nothing to write.
    for (BYTE fill : {BYTE(0x80), BYTE(0x40), BYTE(0xC0)}) {
        SCOPED_TRACE(int(fill));
        GtRecs recs;
        recs.setAll(fill);
        const auto before = snapshot(recs);
        D d;
        point(d, recs);
        EXPECT_EQ(run<D>(d, [&](D& w) {
                      EXPECT_TRUE(edit(&w, D::IDC_FRAME_HEIGHT)->IsUnDefState() || !item(&w, D::IDC_FRAME_HEIGHT)->isEnabled());
                      return IDOK;
                  }),
                  IDCANCEL);
        EXPECT_EQ(snapshot(recs), before);
    }
    // One undefined value left alone: its byte stays without bit 0, the others get it.
    GtRecs recs;
    recs.byte(16) = 0x80;
    recs.attr.m_bttr.m_k.m_mcColor = MCOLOR(12);
    D d;
    point(d, recs);
    EXPECT_EQ(run<D>(d, [](D&) { return IDOK; }), IDOK);
    // Byte 16 belongs to the frame colour. It must be exactly 0x80: a value of 0x81 would make the
    // caller write one colour over differing ones.
    EXPECT_EQ(recs.byte(16), 0x80);
    EXPECT_EQ(recs.attr.m_bttr.m_k.m_mcColor, MCOLOR(12));
    for (int i : {17, 18, 19, 11, 14, 12, 15, 13, 0, 3, 8}) EXPECT_EQ(recs.byte(i) & 0x01, 0x01) << i;
}

// Frame and comment text share one set of controls, and the radio buttons choose which font these
// show. A height typed for the comment must therefore be stored when the user switches back to the
// frame, before the controls are refilled, or it would be lost or land in the wrong font.
TEST_F(GtStyDialog, CommentHeightChangedBeforeSwitchingBackMarksItsByte) {
    GtRecs recs;
    // Both text blocks vary: nothing of them is written unless the user sets it.
    for (int i = D::kFrameFontBlock; i < D::kCommentFontBlock + _CZlFontMap::SIZE; ++i) recs.byte(i) = 0x80;
    D d;
    point(d, recs);
    EXPECT_EQ(run<D>(d, [&](D& w) {
                  EXPECT_EQ(w.ckGetTextChoice(), 0);
                  click(&w, D::IDC_TEXT_COMMENT);
                  EXPECT_EQ(w.ckGetTextChoice(), 1);
                  EXPECT_TRUE(edit(&w, D::IDC_GT_HEIGHT)->IsUnDefState());
                  type(&w, D::IDC_GT_HEIGHT, QStringLiteral("5"));
                  click(&w, D::IDC_TEXT_FRAME);
                  EXPECT_EQ(w.ckGetTextChoice(), 0);
                  return IDOK;
              }),
              IDOK);
    // The undefined bit stays and bit 0 is added, so 0x80 becomes 0x81; the comment height itself
    // goes from 2.5 to 5.
    EXPECT_EQ(recs.byte(D::kCommentFontBlock + _CZlFontMap::HEIGHT), 0x81);
    EXPECT_DOUBLE_EQ(recs.attr.m_font2.m_dHeight, 5.0);
    // Nothing else of either block was set.
    for (int i = D::kFrameFontBlock; i < D::kCommentFontBlock + _CZlFontMap::SIZE; ++i) {
        if (i == D::kCommentFontBlock + _CZlFontMap::HEIGHT) continue;
        EXPECT_EQ(recs.byte(i), 0x80) << i;
    }
    // The frame font keeps its own 3.5, which shows that the typed 5 did not reach it.
    EXPECT_DOUBLE_EQ(recs.attr.m_font1.m_dHeight, 3.5);
}

// Font 0, the stroke font, allows width, pitch and slant but not bold or italic; font 1 is the
// reverse, with its width depending on the environment setting. With height 4.0 and width 2.0,
// setting 0 locks the width and stores 4.0, while setting 1 leaves it open and keeps 2.0.
TEST_F(GtStyDialog, FontRuleAndTheWidthOfSystemFonts) {
    struct Row {
        int font;
        int winWidth;
        bool width, pitch, italic;
        double storedWidth;
    } rows[] = {
        {1, 0, false, false, true, 4.0}, // width follows the height
        {1, 1, true, false, true, 2.0},
        {0, 0, true, true, false, 2.0},
        {0, 1, true, true, false, 2.0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.font * 10 + r.winWidth);
        base()->ckGetCZlEnv()->kSetEnvWinFontWd(r.winWidth);
        GtRecs recs;
        recs.attr.m_font1.m_iFont = r.font;
        recs.attr.m_font1.m_dHeight = 4.0;
        recs.attr.m_font1.m_dWidth = 2.0;
        D d;
        point(d, recs);
        EXPECT_EQ(run<D>(d, [&](D& w) {
                      // Font 1 cannot be tested with fewer than two fonts in the list; cancelling
                      // then makes the IDOK check outside report it.
                      if (combo(&w, D::IDC_GT_FONT)->count() < 2) return IDCANCEL;
                      EXPECT_EQ(item(&w, D::IDC_GT_WIDTH)->isEnabled(), r.width);
                      EXPECT_EQ(item(&w, D::IDC_GT_CHARPITCH)->isEnabled(), r.pitch);
                      EXPECT_EQ(item(&w, D::IDC_GT_SLANT)->isEnabled(), r.pitch);
                      EXPECT_EQ(item(&w, D::IDC_GT_ITALIC)->isEnabled(), r.italic);
                      EXPECT_EQ(item(&w, D::IDC_GT_BOLD)->isEnabled(), r.italic);
                      EXPECT_EQ(edit(&w, D::IDC_GT_WIDTH)->text().toDouble(), r.storedWidth);
                      return IDOK;
                  }),
                  IDOK);
        EXPECT_DOUBLE_EQ(recs.attr.m_font1.m_dWidth, r.storedWidth);
        // The width is marked in the first row too, although its control is disabled there,
        // because the width taken from the height still has to be written.
        EXPECT_EQ(recs.byte(D::kFrameFontBlock + _CZlFontMap::WIDTH) & 0x01, 0x01);
        // Controls the rule disabled are not applied.
        EXPECT_EQ((recs.byte(D::kFrameFontBlock + _CZlFontMap::CHARPITCH) & 0x01) != 0, r.pitch);
        EXPECT_EQ((recs.byte(D::kFrameFontBlock + _CZlFontMap::BOLD) & 0x01) != 0, r.italic);
    }
    // Choosing the stroke font in the dialog applies the rule at once.
    base()->ckGetCZlEnv()->kSetEnvWinFontWd(0);
    GtRecs recs;
    recs.attr.m_font1.m_iFont = 1;
    D d;
    point(d, recs);
    run<D>(d, [&](D& w) {
        if (combo(&w, D::IDC_GT_FONT)->count() < 2) return IDCANCEL;
        EXPECT_FALSE(item(&w, D::IDC_GT_CHARPITCH)->isEnabled());
        // Setting a combo's selection from code does not notify the dialog, as with a Win32 combo
        // box, so CBN_SELCHANGE is sent by hand to make it apply the font rule.
        tvui::ComboBoxSetCurSel(item(&w, D::IDC_GT_FONT), 0);
        tvui::SendNotify(item(&w, D::IDC_GT_FONT), CBN_SELCHANGE);
        EXPECT_TRUE(item(&w, D::IDC_GT_CHARPITCH)->isEnabled());
        EXPECT_TRUE(item(&w, D::IDC_GT_WIDTH)->isEnabled());
        EXPECT_FALSE(item(&w, D::IDC_GT_BOLD)->isEnabled());
        return IDCANCEL;
    });
}

// The refused texts cover a number too large, zero, an empty edit and a wrong prefix. After each
// one the combo must still stand at index 4, the entry of layer 5 from GtRecs, and the valid l12
// must then reach the record as layer 12.
TEST_F(GtStyDialog, TypedLayersOutsideTheRangeAreRefused) {
    GtRecs recs;
    D d;
    point(d, recs);
    EXPECT_EQ(run<D>(d, [&](D& w) {
                  for (const char* bad : {"L300", "0", "", "x7"}) {
                      SCOPED_TRACE(bad);
                      typeLayerAndLeave(&w, QString::fromLatin1(bad));
                      const auto shown = messages();
                      // ASSERT cannot be used in a lambda that returns a value, so the emptiness
                      // check below guards the access to shown[0].
                      EXPECT_EQ(shown.size(), 1u);
                      if (!shown.empty()) {
                          EXPECT_EQ(shown[0]->text(), _ZilGetMessage(2116));
                      }
                      // An open box would be counted again for the next text, where exactly one is
                      // expected.
                      closeMessages();
                      // The layer before stays.
                      EXPECT_EQ(combo(&w, D::IDC_LAYER)->currentIndex(), 4);
                  }
                  typeLayerAndLeave(&w, QStringLiteral("l12"));
                  EXPECT_TRUE(messages().empty());
                  EXPECT_EQ(combo(&w, D::IDC_LAYER)->currentIndex(), 11);
                  return IDOK;
              }),
              IDOK);
    EXPECT_EQ(recs.attr.m_attr.m_wLayer, 12);
    EXPECT_EQ(recs.byte(8) & 0x01, 0x01);
}

// A loaded file fills the dialog's controls and its own copy; the caller's record changes only on
// OK. The same load is therefore ended once with Cancel, where the snapshot must match, and once
// with OK, where the file's frame height 11.0 and margin 2.25 must arrive.
TEST_F(GtStyDialog, ToleranceFileLoadsIntoTheCopyOnly) {
    const CZlDef def = gtTolerDefaults(*base()->thisDef());
    const QString path = gtStyleFile(base(), def, m_dir.path(), CDlgStyGt::kTolerFamily);
    ASSERT_FALSE(path.isEmpty());
    StyChosenFile chooser(path);
    for (int answer : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(answer);
        GtRecs recs;
        const auto before = snapshot(recs);
        D d;
        point(d, recs);
        const int result = run<D>(d, [&](D& w) {
            command(&w, CDlgStyGt::ID_STYLE_LOAD);
            EXPECT_EQ(edit(&w, D::IDC_FRAME_HEIGHT)->text().toDouble(), 11.0);
            EXPECT_EQ(combo(&w, D::IDC_TERM_KIND)->currentText(), QStringLiteral(u"丸"));
            // The Cancel button is clicked for real, so the dialog's own cancel handling runs
            // after the load.
            if (answer == IDCANCEL) click(&w, IDCANCEL);
            return answer;
        });
        EXPECT_EQ(result, answer);
        if (answer == IDCANCEL) {
            EXPECT_EQ(snapshot(recs), before);
            continue;
        }
        EXPECT_DOUBLE_EQ(recs.attr.m_bttr.m_k.m_dVal1, 11.0);
        EXPECT_DOUBLE_EQ(recs.attr.m_bttr.m_k.m_dVal2, 2.25);
        EXPECT_EQ(recs.attr.m_bttr.m_l.m_byTolKind, 3);
        EXPECT_DOUBLE_EQ(recs.attr.m_bttr.m_l.m_dLink, 6.5);
        EXPECT_EQ(recs.attr.m_bttr.m_c.m_byPen, 8);
        // The terminator length is not in a tolerance file.
        EXPECT_DOUBLE_EQ(recs.attr.m_bttr.m_l.m_dTolSize, 3.0);
    }
    EXPECT_FALSE(chooser.requests.empty());
    // Reset after a load: the caller's values again.
    GtRecs recs;
    D d;
    point(d, recs);
    run<D>(d, [&](D& w) {
        // The load raises the frame height from 7 to 11 in the copy. Reset must bring back 7.0
        // from the caller's record, and OK then writes 7.0, not the file's value.
        command(&w, CDlgStyGt::ID_STYLE_LOAD);
        command(&w, CDlgStyGt::ID_STYLE_RESET);
        EXPECT_EQ(edit(&w, D::IDC_FRAME_HEIGHT)->text().toDouble(), 7.0);
        return IDOK;
    });
    EXPECT_DOUBLE_EQ(recs.attr.m_bttr.m_k.m_dVal1, 7.0);
}

// The image is saved for viewing and not compared with a reference; the test fails only if it
// cannot be written or if the two prepared colour controls show the wrong state.
TEST_F(GtStyDialog, PictureOfTheDialog) {
    GtRecs recs;
    recs.byte(16) = 0x80; // the frame colour varies
    recs.byte(3) = 0x40;  // no virtual-line colour
    D d;
    point(d, recs);
    run<D>(d, [&](D& w) {
        w.adjustSize();
        spin(0);
        const QImage shot = w.grab().toImage();
        EXPECT_TRUE(shot.save(tvtest::artifactPath(QStringLiteral("stydlg_gt.png"))));
        EXPECT_FALSE(item(&w, D::IDC_COLORC)->isEnabled());
        EXPECT_TRUE(dynamic_cast<CqnComboBox*>(item(&w, D::IDC_FRAME_COLOR))->IsUnDefState());
        return IDCANCEL;
    });
}

} // namespace
