// The parts-list style dialog driven by control id (what it shows, what OK writes, and that a
// dialog ended without OK leaves the caller's parts list, attribute record and both maps as
// they were) and the parts-list page over a command that remakes its work copy of the
// selection whenever the selection changed.

#include "propsheet_stydlg_support.h"
#include "propsheet_support.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/pages/prop_pg_plst.h"
#include "cmd/pages/prop_pg_style.h"
#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/env.h"
#include "db/core/ent_grp.h"
#include "db/draw/kui.h"
#include "db/special/plist.h"
#include "tests/support/test_env.h"
#include "ui/dialogs/plst_dialog.h"
#include "ui/kit/check_list.h"
#include "ui/kit/qn_message_box.h"
#include "ui/settings/profile_init.h"

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include <cmath>
#include <numbers>

using namespace stytest;
using namespace Qt::Literals::StringLiterals;

namespace {

// A table of three columns with the records and maps a caller hands the dialog.
struct PlstRecs {
    // The dialog gets the addresses of these members through point(), so a PlstRecs has to outlive
    // its dialog. The tests declare it first for that reason.
    CZlPlist plist;
    _CZlEntAttr attr;
    _CZlEntAttrMAP amap;
    CZlPlistMap pmap;

    explicit PlstRecs(CZlBase* base) {
        plist.ckLoadDef(base, -1);
        // The widths all differ, so the text of the width field tells which column is current. The
        // third value is the index of the parts alignment: column 1 shows 2.
        plist.ckSetCols({{10.0, 0, 0}, {20.0, 1, 2}, {30.0, 2, 3}});
        plist.m_dTitleH = 7.0;
        plist.m_dPitch = 8.0;
        plist.m_byPlace = 2;
        // Rule and bound stay off and frame is on, which gives the item list both checked and
        // unchecked rows to show.
        plist.m_byDisp = tagZlPLIST::DISP_TITLE | tagZlPLIST::DISP_VALUE | tagZlPLIST::DISP_FRAME;
        for (_CZlFont* f : {&plist.m_fontTitle, &plist.m_fontValue}) {
            f->m_vtDir = {1.0, 0.0};
            f->m_iFont = 0;
            f->m_dHeight = 3.5;
            f->m_dWidth = 3.5;
        }
        attr.m_mcColor1 = MCOLOR(3);
        attr.m_mcColor2 = MCOLOR(4);
        attr.m_byPen1 = 2;
        attr.m_byPen2 = 3;
        attr.m_byLType = 1;
        attr.m_byColorC = 18;
        attr.m_wLayer = 5;
        amap.ckInit2(0);
        pmap.ckInit(1);
    }
    void point(CPdlgTvPlst& d, CZlBase* base) {
        d.m_pZlBase = base;
        d.m_pPlist = &plist;
        d.m_pAttr = &attr;
        d.m_pAttrMap = &amap;
        d.m_pPlistMap = &pmap;
    }
    // The byte copy of the table covers only its tagZlPLIST part, so the columns and both fonts
    // are kept as values of their own. Without them a changed column width could pass unnoticed.
    struct Snap {
        std::vector<unsigned char> table, attr, amap, pmap;
        std::vector<tagZlPLISTCOL> cols;
        _CZlFont title, value;
        bool operator==(const Snap&) const = default;
    };
    Snap snapshot() const {
        return {bytesOf(static_cast<const tagZlPLIST&>(plist)), bytesOf(attr), bytesOf(amap), bytesOf(pmap), plist.m_cols,
                plist.m_fontTitle, plist.m_fontValue};
    }
};

class PlstDialog : public StyDlgFixture {
protected:
    // The decimals are static and shared by the whole process. They are set to 3 here because the
    // expected texts, such as 359.999, depend on them, and TearDown puts the old values back.
    void SetUp() override {
        StyDlgFixture::SetUp();
        m_decL = CKUi::sm_nDecL;
        m_decA = CKUi::sm_nDecA;
        CKUi::sm_nDecL = 3;
        CKUi::sm_nDecA = 3;
    }
    void TearDown() override {
        CKUi::sm_nDecL = m_decL;
        CKUi::sm_nDecA = m_decA;
        StyDlgFixture::TearDown();
    }
    static CCheckListBox* items(QWidget* d) { return dynamic_cast<CCheckListBox*>(item(d, CPdlgTvPlst::IDC_ITEMS)); }
    // Clicks the row of the item list, as a person chooses an item.
    static void chooseItem(QWidget* d, int row) {
        // The ASSERT below leaves only this helper, not the test that called it.
        CCheckListBox* list = items(d);
        ASSERT_NE(list, nullptr);
        QRect r = list->visualItemRect(list->item(row));
        // visualItemRect() is in viewport coordinates, so the click goes to the viewport. It lands
        // 4 pixels inside the right edge to select the row without touching the check box at its
        // left.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(r.right() - 4, r.center().y()));
        spin(0);
    }
    static QString text(QWidget* d, int id) { return edit(d, id)->text(); }
    // A parts-list style file whose values all differ from the records'.
    QString plstStyleFile() {
        // Works on a copy of the base's defaults, so writing the style file leaves the base itself
        // as it was. The file lies in the fixture's temporary directory and goes with it.
        CZlDef def(*base()->thisDef());
        ZlDefPList& p = *def.ckGetDefPList();
        p.display() = 0x1F;
        p.titleBottom() = 1;
        p.placement() = 9;
        p.ruleColour() = MCOLOR(6);
        p.valuePen() = 7;
        p.m_font[0].m_dVal[0] = 6.5;
        const QString path = QDir(m_dir.path()).filePath(u"plst.Pl13"_s);
        CkProfileInitValue writer(base());
        EXPECT_TRUE(writer.WriteData(&def, path, 3));
        return path;
    }
    QTemporaryDir m_dir;
    int m_decL = 3, m_decA = 3;
};

TEST_F(PlstDialog, CancelAfterColumnAndItemSwitchesAndAStyleLoadLeavesEveryRecord) {
    // The same edits run once for each way out, so any difference in the caller's records comes
    // from the button alone.
    for (const int button : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(button);
        PlstRecs recs(base());
        const PlstRecs::Snap before = recs.snapshot();
        CPdlgTvPlst d;
        recs.point(d, base());
        StyChosenFile file(plstStyleFile());
        const int result = run<CPdlgTvPlst>(d, [&](CPdlgTvPlst& w) {
            EXPECT_EQ(text(&w, CPdlgTvPlst::IDC_COLWIDTH), u"10"_s);
            // Changing the column reloads the fields from the column chosen: the width goes from
            // 10 to 20, and the parts alignment follows.
            pick(&w, CPdlgTvPlst::IDC_COLNO, 1);
            EXPECT_EQ(text(&w, CPdlgTvPlst::IDC_COLWIDTH), u"20"_s);
            EXPECT_EQ(combo(&w, CPdlgTvPlst::IDC_PARTSALIGN)->currentIndex(), 2);
            type(&w, CPdlgTvPlst::IDC_COLWIDTH, u"25"_s);
            // Leaving column 1 is what stores the typed 25 in the dialog's copy; the field then
            // shows the 30 of column 2.
            pick(&w, CPdlgTvPlst::IDC_COLNO, 2);
            EXPECT_EQ(text(&w, CPdlgTvPlst::IDC_COLWIDTH), u"30"_s);
            chooseItem(&w, CPdlgTvPlst::ITEM_TITLE);
            EXPECT_EQ(w.m_nCurItem, int(CPdlgTvPlst::ITEM_TITLE));
            // Title and parts have separate height fields, and only the one of the chosen item is
            // visible.
            EXPECT_TRUE(item(&w, CPdlgTvPlst::IDC_THEIGHT)->isVisible());
            EXPECT_FALSE(item(&w, CPdlgTvPlst::IDC_PHEIGHT)->isVisible());
            type(&w, CPdlgTvPlst::IDC_THEIGHT, u"9"_s);
            chooseItem(&w, CPdlgTvPlst::ITEM_RULE);
            command(&w, CPdlgStyBase::ID_STYLE_LOAD);
            // The dialog's copy took it all.
            const CZlPlist* work = w.ckWorkPlist();
            // The style load does not touch the columns, so the 25 typed before it is still there
            // beside the loaded colour and pen.
            EXPECT_EQ(work->ckGetCol(1)->m_dWidth, 25.0);
            EXPECT_EQ(combo(&w, CPdlgTvPlst::IDC_TITLEPLACE)->currentIndex(), 1);
            EXPECT_EQ(work->m_mcRule, MCOLOR(6));
            EXPECT_EQ(work->m_byValPen, 7);
            // The caller's records did not.
            EXPECT_TRUE(recs.snapshot() == before);
            // The value returned here becomes the result of the dialog run.
            return button;
        });
        EXPECT_EQ(result, button);
        if (button == IDCANCEL) {
            EXPECT_TRUE(recs.snapshot() == before);
            continue;
        }
        EXPECT_EQ(recs.plist.ckGetCol(1)->m_dWidth, 25.0);
        EXPECT_EQ(recs.plist.ckGetCol(0)->m_dWidth, 10.0);
        // Bit 0x01 in the map marks the columns as written by OK. It is set although only column 1
        // was changed.
        EXPECT_EQ(recs.pmap.m_byCol & 0x01, 0x01);
        EXPECT_EQ(recs.plist.m_mcRule, MCOLOR(6));
        EXPECT_EQ(recs.plist.m_byTitleBottom, 1);
        EXPECT_EQ(recs.plist.m_byValPen, 7);
        // The loaded display bits replace the three set in PlstRecs; they are not added to them.
        EXPECT_EQ(recs.plist.m_byDisp, 0x1F);
        // The layer is not among the values that the style sets, so it keeps the caller's 5.
        EXPECT_EQ(recs.attr.m_wLayer, 5);
    }
}

TEST_F(PlstDialog, ThirdStateItemIsLeftUntouchedByOk) {
    PlstRecs recs(base());
    // The map holds one byte for each display item, counted from DISP0. 0x80 in such a byte makes
    // the item's check box start in the third state, which GetCheck() reports as 2.
    const int ruleByte = CZlPlistMap::DISP0 + 3, frameByte = CZlPlistMap::DISP0 + 2;
    recs.pmap.m_by[ruleByte] = 0x80;
    // The complement is an int after promotion, hence the cast back to BYTE. With the bit known to
    // be 0, a write by OK would show.
    recs.plist.m_byDisp &= BYTE(~tagZlPLIST::DISP_RULE);
    CPdlgTvPlst d;
    recs.point(d, base());
    run<CPdlgTvPlst>(d, [&](CPdlgTvPlst& w) {
        EXPECT_EQ(items(&w)->GetCheck(CPdlgTvPlst::ITEM_RULE), 2);
        EXPECT_EQ(items(&w)->GetCheck(CPdlgTvPlst::ITEM_FRAME), 1);
        EXPECT_EQ(items(&w)->GetCheck(CPdlgTvPlst::ITEM_BOUND), 0);
        const QImage shot = w.grab().toImage();
        EXPECT_TRUE(shot.save(tvtest::artifactPath(u"plst_style_dialog.png"_s)));
        return IDOK;
    });
    EXPECT_EQ(recs.plist.m_byDisp & tagZlPLIST::DISP_RULE, 0);
    EXPECT_EQ(recs.pmap.m_by[ruleByte], 0x80) << "the third state writes nothing";
    // The frame has a defined state, so OK marks it with 0x01 even though nobody clicked it. The
    // rule's byte stays at exactly 0x80.
    EXPECT_EQ(recs.pmap.m_by[frameByte] & 0x01, 0x01);
    EXPECT_EQ(recs.plist.m_byDisp & tagZlPLIST::DISP_FRAME, tagZlPLIST::DISP_FRAME);
}

TEST_F(PlstDialog, ResetRestoresEveryColumn) {
    PlstRecs recs(base());
    const std::vector<tagZlPLISTCOL> cols = recs.plist.m_cols;
    CPdlgTvPlst d;
    recs.point(d, base());
    run<CPdlgTvPlst>(d, [&](CPdlgTvPlst& w) {
        // Each column is edited and then left, because the change of column stores the fields. The
        // last pick returns to column 0 and stores the 33 of column 2.
        type(&w, CPdlgTvPlst::IDC_COLWIDTH, u"11"_s);
        pick(&w, CPdlgTvPlst::IDC_TITLEALIGN, 3);
        pick(&w, CPdlgTvPlst::IDC_COLNO, 1);
        type(&w, CPdlgTvPlst::IDC_COLWIDTH, u"22"_s);
        pick(&w, CPdlgTvPlst::IDC_COLNO, 2);
        type(&w, CPdlgTvPlst::IDC_COLWIDTH, u"33"_s);
        pick(&w, CPdlgTvPlst::IDC_COLNO, 0);
        // Proves that an edit of a column not shown reached the dialog's copy; otherwise the reset
        // would have nothing to undo there.
        EXPECT_EQ(w.ckWorkPlist()->ckGetCol(1)->m_dWidth, 22.0);
        command(&w, CPdlgStyBase::ID_STYLE_RESET);
        EXPECT_EQ(w.ckWorkPlist()->m_cols, cols);
        // Reset also refills the fields of the current column, so the OK that follows does not
        // write the typed 11 back.
        EXPECT_EQ(text(&w, CPdlgTvPlst::IDC_COLWIDTH), u"10"_s);
        EXPECT_EQ(combo(&w, CPdlgTvPlst::IDC_TITLEALIGN)->currentIndex(), 0);
        return IDOK;
    });
    EXPECT_EQ(recs.plist.m_cols, cols);
}

TEST_F(PlstDialog, RotationShownWithinATurnAndKeptWhenUntouched) {
    struct Row {
        double deg;
        const char16_t* shown;
    } rows[] = {{-90.0, u"270"}, {0.0, u"0"}, {45.0, u"45"}, {-0.0005, u"359.999"}, {179.9996, u"180"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.deg);
        PlstRecs recs(base());
        const double rad = r.deg * std::numbers::pi / 180.0;
        recs.plist.m_fontTitle.m_vtDir = {std::cos(rad), std::sin(rad)};
        // Kept for an exact comparison. The cosine of -90 degrees is not quite 0 in a double, and
        // a direction rebuilt from the shown text would differ from this one.
        const tagDVT2D dir = recs.plist.m_fontTitle.m_vtDir;
        CPdlgTvPlst d;
        recs.point(d, base());
        run<CPdlgTvPlst>(d, [&](CPdlgTvPlst& w) {
            EXPECT_EQ(text(&w, CPdlgTvPlst::IDC_ROTATE), QString::fromUtf16(r.shown));
            return IDOK;
        });
        // An untouched field must not be read back: 359.999 stands for a slightly different angle
        // than the -0.0005 that was stored.
        EXPECT_EQ(recs.plist.m_fontTitle.m_vtDir.x, dir.x);
        EXPECT_EQ(recs.plist.m_fontTitle.m_vtDir.y, dir.y);
        EXPECT_EQ(recs.plist.m_fontValue.m_vtDir.x, dir.x) << "the parts font takes the title's direction";
    }
}

TEST_F(PlstDialog, ColumnControlsFollowTheLockAndTheColumns) {
    struct Row {
        // The lock takes away only the width field. A table without columns, or 0x40 in the column
        // byte of the map, disables the column number and the title alignment as well.
        int lock;
        bool noCols, colByteNA;
        bool colNo, width;
    } rows[] = {{0, false, false, true, true}, {1, false, false, true, false}, {0, true, false, false, false},
                {0, false, true, false, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.lock << r.noCols << r.colByteNA);
        PlstRecs recs(base());
        if (r.noCols) recs.plist.ckSetCols({});
        if (r.colByteNA) recs.pmap.m_byCol = 0x40;
        // Taken after the row's own changes, so that those do not count as something the dialog
        // wrote.
        const PlstRecs::Snap before = recs.snapshot();
        CPdlgTvPlst d;
        recs.point(d, base());
        d.m_bLockColWidth = r.lock;
        run<CPdlgTvPlst>(d, [&](CPdlgTvPlst& w) {
            EXPECT_EQ(item(&w, CPdlgTvPlst::IDC_COLNO)->isEnabled(), r.colNo);
            EXPECT_EQ(item(&w, CPdlgTvPlst::IDC_TITLEALIGN)->isEnabled(), r.colNo);
            EXPECT_EQ(item(&w, CPdlgTvPlst::IDC_COLWIDTH)->isEnabled(), r.width);
            return IDOK;
        });
        if (!r.colNo) {
            EXPECT_EQ(recs.plist.m_cols, before.cols);
            EXPECT_EQ(recs.pmap.m_byCol & 0x01, 0) << "nothing written for the columns";
        }
    }
}

TEST_F(PlstDialog, StrokeAndSystemFontRule) {
    // The width switch belongs to the environment that the base refers to, so the old value is
    // saved here and put back after both passes.
    CZlEnv* env = base()->ckGetCZlEnv();
    const BYTE widthSwitch = env->m_byWinFontW;
    for (const int winWidth : {0, 1}) {
        SCOPED_TRACE(winWidth);
        env->m_byWinFontW = BYTE(winWidth);
        PlstRecs recs(base());
        CPdlgTvPlst d;
        recs.point(d, base());
        run<CPdlgTvPlst>(d, [&](CPdlgTvPlst& w) {
            // Lines have no text settings.
            EXPECT_FALSE(item(&w, CPdlgTvPlst::IDC_IFONT)->isEnabled());
            EXPECT_TRUE(item(&w, CPdlgTvPlst::IDC_ILTYPE)->isEnabled());
            chooseItem(&w, CPdlgTvPlst::ITEM_PARTS);
            EXPECT_FALSE(item(&w, CPdlgTvPlst::IDC_ILTYPE)->isEnabled());
            EXPECT_TRUE(item(&w, CPdlgTvPlst::IDC_PHEIGHT)->isVisible());
            // The stroke font.
            EXPECT_FALSE(item(&w, CPdlgTvPlst::IDC_IBOLD)->isEnabled());
            EXPECT_FALSE(item(&w, CPdlgTvPlst::IDC_IITALIC)->isEnabled());
            EXPECT_TRUE(item(&w, CPdlgTvPlst::IDC_PSLANT)->isEnabled());
            EXPECT_TRUE(item(&w, CPdlgTvPlst::IDC_PCHARSP)->isEnabled());
            EXPECT_TRUE(item(&w, CPdlgTvPlst::IDC_PWIDTH)->isEnabled());
            // With no second font to pick, the rules for system fonts cannot be checked, and the
            // run ends here.
            if (combo(&w, CPdlgTvPlst::IDC_IFONT)->count() < 2) return IDCANCEL;
            pick(&w, CPdlgTvPlst::IDC_IFONT, 1);
            EXPECT_NE(tvui::ComboBoxGetCurSel(item(&w, CPdlgTvPlst::IDC_IFONT)), 0);
            EXPECT_TRUE(item(&w, CPdlgTvPlst::IDC_IBOLD)->isEnabled());
            EXPECT_TRUE(item(&w, CPdlgTvPlst::IDC_IITALIC)->isEnabled());
            EXPECT_FALSE(item(&w, CPdlgTvPlst::IDC_PSLANT)->isEnabled());
            EXPECT_FALSE(item(&w, CPdlgTvPlst::IDC_PCHARSP)->isEnabled());
            // The width of a system font can be set only while the environment's switch is on,
            // whereas the stroke font above allows it in both passes.
            EXPECT_EQ(item(&w, CPdlgTvPlst::IDC_PWIDTH)->isEnabled(), winWidth != 0);
            EXPECT_TRUE(item(&w, CPdlgTvPlst::IDC_PHEIGHT)->isEnabled());
            EXPECT_TRUE(item(&w, CPdlgTvPlst::IDC_PLINESP)->isEnabled());
            return IDCANCEL;
        });
    }
    env->m_byWinFontW = widthSwitch;
}

TEST_F(PlstDialog, WithoutEveryRecordNothingIsWritten) {
    PlstRecs recs(base());
    const PlstRecs::Snap before = recs.snapshot();
    CPdlgTvPlst d;
    recs.point(d, base());
    // Done after point(), which sets all the pointers. One missing record is enough to stop every
    // write, yet the dialog still ends with IDOK.
    d.m_pPlistMap = nullptr;
    EXPECT_EQ(run<CPdlgTvPlst>(d, [&](CPdlgTvPlst&) { return IDOK; }), IDOK);
    EXPECT_TRUE(recs.snapshot() == before);
}

// ---- the page ----

using namespace sheettest;

// The parts-list modify command: the select command's id, the selection's work copy remade
// whenever the selection changed.
class PlstOp : public PageOp, public CKSelPlstCache {
public:
    explicit PlstOp(CZlEntGrp* group) : PageOp(10500, {10010}, 0), CKSelPlstCache(group) { m_keepSel = TRUE; }
    _CZlEntAttr* ckGetEntAttr(int refresh) override { return ckGetPlstAttr(refresh); }
    // Counts the calls and passes them on. The qualified name is needed, because a plain call
    // would come back to this override.
    BOOL ckApplyEdit(int arg) override {
        ++applied;
        return CKSelPlstCache::ckApplyEdit(arg);
    }
    int applied = 0;
};

class PlstPage : public SheetTest {
protected:
    // Adds a parts list that is already selected. Tests call it before open(), so that the
    // operation finds a selection when it starts.
    CZlPlist* plist(double titleH, int layer) {
        auto* p = new CZlPlist;
        p->ckLoadDef(base(), -1);
        p->ckSetCols({{10.0, 0, 0}, {20.0, 1, 1}});
        p->m_dTitleH = titleH;
        p->m_dPitch = 8.0;
        p->m_wLayer = WORD(layer);
        p->m_fontTitle.m_vtDir = p->m_fontValue.m_vtDir = {1.0, 0.0};
        return addSelected(p);
    }
    // Answers null when the active page is of another type, so callers check the result before
    // using it.
    CKPropPgTvPlst* open() {
        m_op = begin(new PlstOp(group()), ID_SELECT);
        sheetFrame()->ckShow(8);
        spin(0);
        return dynamic_cast<CKPropPgTvPlst*>(sheet()->GetActivePage());
    }
    void clickDetail(CKPropPgTvPlst* page) {
        auto* b = qobject_cast<QPushButton*>(tvui::GetDlgItem(page, CKPropPgTvPlst::IDC_DETAIL));
        ASSERT_NE(b, nullptr);
        QTest::mouseClick(b, Qt::LeftButton);
        spin(0);
    }
    // The next details run answered by body.
    void answerDetail(std::function<int(CPdlgTvPlst&)> body) {
        // Has to be set before the details button is clicked, because the click does not return
        // until the dialog has been answered. Any dialog of another type is cancelled.
        m_prev = plat::setModalDialogHandler([body = std::move(body)](const plat::ModalDialogRequest& r) {
            auto* d = dynamic_cast<CPdlgTvPlst*>(r.dialog);
            if (!d) return IDCANCEL;
            spin(0);
            return body(*d);
        });
    }
    void TearDown() override {
        plat::setModalDialogHandler(std::move(m_prev));
        SheetTest::TearDown();
    }
    static QString editText(QWidget* d, int id) { return static_cast<CqnEdit*>(tvui::GetDlgItem(d, id))->text(); }
    static void typeIn(QWidget* d, int id, const QString& text) {
        auto* e = dynamic_cast<CqnEdit*>(tvui::GetDlgItem(d, id));
        ASSERT_NE(e, nullptr);
        // The focus events run before selectAll(), so they cannot undo the selection. The typed
        // keys then replace the whole text.
        e->setFocus();
        spin(0);
        e->selectAll();
        QTest::keyClicks(e, text);
        spin(0);
    }
    PlstOp* m_op = nullptr;
    plat::ModalDialogHandler m_prev;
};

TEST_F(PlstPage, DetailsAfterASelectionChangeAndRestoreReadOnlyLiveCopies) {
    CZlPlist* a = plist(7.0, 3);
    auto* page = open();
    ASSERT_NE(page, nullptr);
    // The entity counts layers from 1 and the page from 0, so layer 3 is index 2.
    EXPECT_EQ(page->m_nLayer, 2);

    // First run: OK with a changed title height.
    answerDetail([](CPdlgTvPlst& w) {
        EXPECT_EQ(editText(&w, CPdlgTvPlst::IDC_TITLEH), u"7"_s);
        typeIn(&w, CPdlgTvPlst::IDC_TITLEH, u"9"_s);
        return IDOK;
    });
    clickDetail(page);
    EXPECT_TRUE(page->m_bDetailChanged);
    EXPECT_EQ(a->m_dTitleH, 7.0) << "the entities change only with Apply";

    // Another parts list is selected; the command remakes its work copy as it re-reads.
    doc->ckClearSel(0, 2, 0);
    plist(12.0, 4);
    // Asking for the work copy after the selection changed makes the command build a new one. The
    // page must not go on using the old copy, and its update drops the changed mark with it.
    ASSERT_NE(m_op->ckGetSelPlist(FALSE, 0), nullptr);
    page->ckUpdatePage(0);
    EXPECT_FALSE(page->m_bDetailChanged);
    EXPECT_EQ(page->m_nLayer, 3);

    // The second run starts from the new selection.
    answerDetail([](CPdlgTvPlst& w) {
        EXPECT_EQ(editText(&w, CPdlgTvPlst::IDC_TITLEH), u"12"_s);
        typeIn(&w, CPdlgTvPlst::IDC_TITLEH, u"13"_s);
        return IDOK;
    });
    clickDetail(page);
    EXPECT_TRUE(page->m_bDetailChanged);
    // A second run after an OK goes on from it.
    answerDetail([](CPdlgTvPlst& w) {
        // The page goes on from its own edited details: 13 is shown although the selected entity
        // still holds 12.
        EXPECT_EQ(editText(&w, CPdlgTvPlst::IDC_TITLEH), u"13"_s);
        return IDCANCEL;
    });
    clickDetail(page);

    // Restore reads the selection into a fresh copy.
    tvui::SendMessage(page, WM_COMMAND, WPARAM(CKPropPgTvPlst::ID_STYLE_REVERT), 0);
    spin(0);
    EXPECT_FALSE(page->m_bDetailChanged);
    EXPECT_EQ(page->m_nLayer, 3);
    // Fetched only after the restore, since the copy read earlier is replaced by it. The 13 is
    // gone and the entity's 12 is back.
    const CZlPlist* fresh = m_op->ckGetSelPlist(FALSE, 0);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->m_dTitleH, 12.0);
    answerDetail([](CPdlgTvPlst& w) {
        EXPECT_EQ(editText(&w, CPdlgTvPlst::IDC_TITLEH), u"12"_s);
        return IDCANCEL;
    });
    clickDetail(page);
}

TEST_F(PlstPage, ApplyChangesTheSelectionInOneStepAndAnswersOne) {
    CZlPlist* a = plist(7.0, 3);
    CZlPlist* b = plist(7.0, 6);
    auto* page = open();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(ckIsCtrlUndef(tvui::GetDlgItem(page, CKPropPgTvPlst::IDC_LAYER))) << "the layers differ";
    EXPECT_FALSE(tvui::GetDlgItem(page, CKPropPgTvPlst::IDC_VCOLOR)->isEnabled());
    answerDetail([](CPdlgTvPlst& w) {
        typeIn(&w, CPdlgTvPlst::IDC_TITLEH, u"9.5"_s);
        return IDOK;
    });
    clickDetail(page);
    EXPECT_TRUE(sheet()->GetApplyButton()->isEnabled());
    EXPECT_EQ(page->ckApplyPage(0), TRUE);
    // Both entities are changed by a single call to the operation, not by one call for each.
    EXPECT_EQ(m_op->applied, 1);
    EXPECT_EQ(a->m_dTitleH, 9.5);
    EXPECT_EQ(b->m_dTitleH, 9.5);
    EXPECT_EQ(a->m_wLayer, 3) << "an undefined layer is not written";
    EXPECT_EQ(b->m_wLayer, 6);
    USHORT type = 0;
    // One undo brings both titles back to 7, which shows that the change of the two entities was
    // recorded as a single step.
    base()->ckOnEditUndo(type);
    EXPECT_EQ(a->m_dTitleH, 7.0);
    EXPECT_EQ(b->m_dTitleH, 7.0);
}

TEST_F(PlstPage, TypedLayerTakenOrRefused) {
    // A leading L in either case is optional, and the number must lie within 1 to 255. L12 selects
    // index 11, while L300, 0 and x are refused.
    struct Case {
        const char* text;
        int layer; // 0: refused
    } cases[] = {{"L12", 12}, {"l12", 12}, {"12", 12}, {"L300", 0}, {"0", 0}, {"x", 0}};
    plist(7.0, 2);
    auto* page = open();
    ASSERT_NE(page, nullptr);
    auto* layer = qobject_cast<QComboBox*>(tvui::GetDlgItem(page, CKPropPgTvPlst::IDC_LAYER));
    ASSERT_NE(layer, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        page->ckUpdatePage(0);
        // Each case starts from index 1, so a refused text can be seen to fall back to it.
        page->m_nLayer = 1;
        layer->setCurrentIndex(1);
        QLineEdit* e = layer->lineEdit();
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, QString::fromLatin1(c.text));
        // Return commits the text typed into the combo box; until then it is only text in the line
        // edit.
        QTest::keyClick(e, Qt::Key_Return);
        spin(0);
        bool shown = false;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* box = dynamic_cast<CqnMessageBox*>(top); box && box->isVisible()) {
                shown = true;
                EXPECT_EQ(box->text(), u"数値の入力範囲は 1≦ｎ≦255 です。"_s);
                // Closed here so that the next case does not find this box still visible and take
                // it for its own.
                box->close();
            }
        EXPECT_EQ(shown, c.layer == 0);
        EXPECT_EQ(layer->currentIndex(), c.layer ? c.layer - 1 : 1);
    }
}

} // namespace
