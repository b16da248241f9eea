// The tolerance style page and the datum page over real datum symbols and tolerance frames,
// through a select command that answers the pages as the tolerance modify command will: page
// lists and captions, undefined layers left alone by Apply, typed layers, the tolerance file's
// map bytes, the style dialog's fonts, revert, and the datum letter dialog from the page.

#include "db/core/ent_grp.h"
#include "propgt_support.h"
#include "propsheet_stydlg_support.h"
#include "propsheet_support.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/pages/prop_pg_gt.h"
#include "res/zil_res.h"
#include "ui/dialogs/ed_datum_dialog.h"
#include "ui/dialogs/sty_gt_dialog.h"
#include "ui/kit/or_combo_family.h"
#include "ui/kit/qn_message_box.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <set>

using namespace sheettest;
using namespace gttest;

namespace {

// The tolerance modify command's side: the cache over the drawing's selection, applies counted.
class GtOp : public PageOp, public CKSelGtCache {
public:
    GtOp(CZlEntGrp* group, std::vector<int> kinds) : PageOp(10470, std::move(kinds), 0), CKSelGtCache(group) {
        m_keepSel = TRUE;
    }
    // The count goes up before the cache is asked, so an apply that changes nothing still counts,
    // while the modified flag is raised only on a reported change. lastArg ends as 0 after an
    // apply from the tolerance page and as 2 after one from the datum page.
    BOOL ckApplyEdit(int arg) override {
        ++applies;
        lastArg = arg;
        const BOOL changed = CKSelGtCache::ckApplyEdit(arg);
        if (changed) ckSetModifiedFlag(TRUE);
        return changed;
    }
    // Counted for the fixture: the sheet's Apply may end the command (and delete it).
    static inline int applies = 0;
    static inline int lastArg = -1;
};

// Answers the modal dialogs of class D opened while it lives with body.
template <class D>
class ModalAnswer {
public:
    // The handler captures this, so the object has to stay in scope while the page opens its
    // dialog; the destructor puts the earlier handler back.
    explicit ModalAnswer(std::function<int(D&)> body) : m_body(std::move(body)) {
        m_previous = plat::setModalDialogHandler([this](const plat::ModalDialogRequest& r) {
            auto* d = dynamic_cast<D*>(r.dialog);
            // A dialog of another class is cancelled and not counted, so runs being 1 also tells
            // that a D was opened.
            if (!d) return IDCANCEL;
            ++runs;
            QApplication::processEvents();
            return m_body(*d);
        });
    }
    ~ModalAnswer() { plat::setModalDialogHandler(std::move(m_previous)); }
    int runs = 0;

private:
    std::function<int(D&)> m_body;
    plat::ModalDialogHandler m_previous;
};

// Fixture for tests that open the property sheet on real entities. A test selects its entities,
// then calls open, which builds a GtOp over the group and returns the page. It then drives
// controls by id and compares the record, the map, the entities and the static apply counters.
class GtPage : public SheetTest {
protected:
    void SetUp() override {
        SheetTest::SetUp();
        GtOp::applies = 0;
        GtOp::lastArg = -1;
    }
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* m = dynamic_cast<CqnMessageBox*>(w)) m->close();
        SheetTest::TearDown();
    }
    // index is a position in kinds, not a page id: with {10031, 10029, 10030} index 1 activates
    // page 10029. The cast gives null when the active page is not a P, so callers check the
    // result.
    template <class P>
    P* open(std::vector<int> kinds, int index) {
        m_op = begin(new GtOp(group(), std::move(kinds)), ID_SELECT);
        sheetFrame()->ckShow(8);
        spin(0);
        sheet()->SetActivePage(index);
        spin(0);
        return dynamic_cast<P*>(sheet()->GetActivePage());
    }
    static QComboBox* combo(QWidget* page, int id) { return qobject_cast<QComboBox*>(tvui::GetDlgItem(page, id)); }
    static void click(QWidget* w, int id) {
        auto* b = qobject_cast<QAbstractButton*>(tvui::GetDlgItem(w, id));
        ASSERT_NE(b, nullptr) << id;
        QTest::mouseClick(b, Qt::LeftButton);
        spin(0);
    }
    // Text typed into the layer combo's edit, then Enter.
    static void typeLayer(QWidget* page, const QString& text) {
        QComboBox* c = combo(page, CKPropPgTvGt::IDC_LAYER);
        ASSERT_NE(c, nullptr);
        c->setFocus();
        c->lineEdit()->selectAll();
        QTest::keyClicks(c->lineEdit(), text);
        QTest::keyClick(c->lineEdit(), Qt::Key_Return);
        spin(0);
    }
    // The layer warning does not block typeLayer, so a test finds the box here afterwards and
    // closes it before counting again.
    static std::vector<CqnMessageBox*> messages() {
        std::vector<CqnMessageBox*> found;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* m = dynamic_cast<CqnMessageBox*>(w); m && m->isVisible()) found.push_back(m);
        return found;
    }
    // The map is read as a plain byte array. In a value's byte, bit 0 marks it to be written by an
    // apply, 0x80 says that it varies within the selection and 0x40 that it does not apply.
    static BYTE mapByte(const _CMmGtAttr& m, int i) { return reinterpret_cast<const BYTE*>(&m)[i]; }
    // Not to be used after pressApply, which may delete the command; from then on the tests read
    // the static counters and the entities.
    GtOp* m_op = nullptr;
    QTemporaryDir m_dir;
};

// The middle page, 10028 for code 60 and 10029 for code 62, is listed only for a single entity:
// code 62 with count 1 gives three pages, with count 3 just 10031 and 10030. Code 0 shares the
// caption of 64.
TEST(GtSheet, PageListsAndCaptionsBySelection) {
    struct Row {
        int code, count;
        std::vector<int> pages;
        const char16_t* caption;
    } rows[] = {
        {60, 1, {10031, 10028, 10030}, u"ﾌﾟﾛﾊﾟﾃｨ - 選択 - 幾何公差"},
        {60, 2, {10031, 10030}, u"ﾌﾟﾛﾊﾟﾃｨ - 選択 - 幾何公差"},
        {62, 1, {10031, 10029, 10030}, u"ﾌﾟﾛﾊﾟﾃｨ - 選択 - データム"},
        {62, 3, {10031, 10030}, u"ﾌﾟﾛﾊﾟﾃｨ - 選択 - データム"},
        {61, 1, {10031, 10030}, u"ﾌﾟﾛﾊﾟﾃｨ - 選択 - 幾何公差"},
        {63, 2, {10031, 10030}, u"ﾌﾟﾛﾊﾟﾃｨ - 選択 - 幾何公差"},
        {64, 3, {10031, 10030}, u"ﾌﾟﾛﾊﾟﾃｨ - 選択 - 幾何特性"},
        {0, 1, {10031, 10030}, u"ﾌﾟﾛﾊﾟﾃｨ - 選択 - 幾何特性"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(_kGtSheetPages(r.code, r.count), r.pages) << r.code << " " << r.count;
        EXPECT_EQ(_kGtSheetCaption(r.code), QString::fromUtf16(r.caption)) << r.code;
    }
}

TEST_F(GtPage, SheetMakesBothPageKinds) {
    addSelected(gtDatum(QStringLiteral("A")));
    auto* page = open<CKPropPgTvDatum>({10031, 10029, 10030}, 1);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(sheet()->GetPageCount(), 3);
    EXPECT_NE(dynamic_cast<CKPropPgTvGt*>(sheet()->GetPage(2)), nullptr);
    EXPECT_TRUE(page->ckIsNeedApplyButton());
}

// The datums lie on layers 3 and 7, so the page has no single layer to show. Applying the chosen
// mode must set CLINE on both and leave their layers at 3 and 7.
TEST_F(GtPage, UndefinedLayerStaysAndOnlyChosenValuesApply) {
    CZlDatum* a = addSelected(gtDatum(QStringLiteral("A"), 3, 0.0));
    CZlDatum* b = addSelected(gtDatum(QStringLiteral("B"), 7, 30.0));
    auto* page = open<CKPropPgTvGt>({10031, 10030}, 1);
    ASSERT_NE(page, nullptr);
    auto* layer = dynamic_cast<CorComboBox*>(tvui::GetDlgItem(page, CKPropPgTvGt::IDC_LAYER));
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(layer->GetUndef());
    // Real elements: the virtual-line colour is not offered.
    EXPECT_FALSE(tvui::GetDlgItem(page, CKPropPgTvGt::IDC_COLORC)->isEnabled());
    chooseEntry(combo(page, CKPropPgTvGt::IDC_MODE), 1);
    EXPECT_TRUE(tvui::GetDlgItem(page, CKPropPgTvGt::IDC_COLORC)->isEnabled());
    EXPECT_EQ(GtOp::applies, 0); // stored, not applied
    chooseEntry(combo(page, CKPropPgTvGt::IDC_MODE), 0);
    EXPECT_FALSE(tvui::GetDlgItem(page, CKPropPgTvGt::IDC_COLORC)->isEnabled());
    chooseEntry(combo(page, CKPropPgTvGt::IDC_MODE), 1);
    EXPECT_TRUE(page->ckApplyPage(0));
    EXPECT_EQ(GtOp::applies, 1);
    EXPECT_EQ(GtOp::lastArg, 0);
    for (CZlDatum* d : {a, b}) EXPECT_TRUE(d->m_wFlag & _CZlEntAttr::CLINE);
    EXPECT_EQ(a->m_wLayer, 3);
    EXPECT_EQ(b->m_wLayer, 7);
}

// A typed layer is checked on Enter but written to the entities on Apply. The combo index is the
// layer minus one: after the refused L300 it is still 2 for layer 3, and l12, accepted in lower
// case, moves it to 11.
TEST_F(GtPage, TypedLayerIsCheckedAndAppliedOnApply) {
    CZlDatum* a = addSelected(gtDatum(QStringLiteral("A"), 3, 0.0));
    CZlDatum* b = addSelected(gtDatum(QStringLiteral("B"), 3, 30.0));
    auto* page = open<CKPropPgTvGt>({10031, 10030}, 1);
    ASSERT_NE(page, nullptr);
    // Adding the datums may already have marked the document; clearing the flag makes the checks
    // below speak for the typing alone.
    doc->SetModifiedFlag(FALSE);
    typeLayer(page, QStringLiteral("L300"));
    const auto shown = messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->text(), _ZilGetMessage(2116));
    shown[0]->close();
    EXPECT_EQ(combo(page, CKPropPgTvGt::IDC_LAYER)->currentIndex(), 2);
    EXPECT_FALSE(doc->IsModified());
    typeLayer(page, QStringLiteral("l12"));
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(combo(page, CKPropPgTvGt::IDC_LAYER)->currentIndex(), 11);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(a->m_wLayer, 3); // on Apply only
    pressApply();
    EXPECT_EQ(GtOp::applies, 1);
    EXPECT_EQ(a->m_wLayer, 12);
    EXPECT_EQ(b->m_wLayer, 12);
}

// Loading the tolerance file must bring its values into the selection's record and set bit 0 on
// the expected bytes and no others. Revert must then restore the map bit for bit.
TEST_F(GtPage, ToleranceFileMarksExactlyItsBytes) {
    addSelected(gtDatum(QStringLiteral("A"), 3, 0.0));
    addSelected(gtFrame({"A"}, 3));
    auto* page = open<CKPropPgTvGt>({10031, 10030}, 1);
    ASSERT_NE(page, nullptr);
    _CMaGtAttr* rec = m_op->ckGetSelAttr(FALSE);
    ASSERT_NE(rec, nullptr);
    // Taken as a copy, because the load changes the cache's map in place; the revert is measured
    // against this copy.
    const _CMmGtAttr before = *m_op->ckGetSelMap();
    const _CZlFont frameFont = rec->m_font1;
    const double termSize = rec->m_bttr.m_l.m_dTolSize;
    const CZlDef def = gtTolerDefaults(*base()->thisDef());
    stytest::StyChosenFile chooser(gtStyleFile(base(), def, m_dir.path(), CDlgStyGt::kTolerFamily));
    page->OnCommand(CKPropPgStyleMenu::ID_STYLE_LOADALL, 0, nullptr);
    spin(0);
    ASSERT_EQ(chooser.requests.size(), 1u);
    // These bytes come with the file. Bytes 0, 3 and 8 join them only if neither 0x80 nor 0x40 was
    // set before the load: a byte of 0x00 is added, one of 0x40 is not.
    std::set<int> expected = {11, 12, 13, 15, 16, 17, 18, 19, 24, 25, 51, 53, 54};
    // The page's own combos that are defined and apply are stored with it.
    for (int i : {0, 3, 8})
        if (!(mapByte(before, i) & 0xC0)) expected.insert(i);
    const _CMmGtAttr& after = *m_op->ckGetSelMap();
    for (int i = 0; i < 60; ++i) EXPECT_EQ((mapByte(after, i) & 0x01) != 0, expected.count(i) == 1) << i;
    // gtTolerDefaults sets frame height 11.0, terminator kind 3 and comment pen 8, and these must
    // arrive in the record. The terminator size and the frame font must not move, so they are
    // compared with the values noted before the load.
    EXPECT_DOUBLE_EQ(rec->m_bttr.m_k.m_dVal1, 11.0);
    EXPECT_EQ(rec->m_bttr.m_l.m_byTolKind, 3);
    EXPECT_EQ(rec->m_bttr.m_c.m_byPen, 8);
    EXPECT_TRUE(rec->m_font2.ckIsBoldText());
    EXPECT_TRUE(rec->m_font2.ckIsItalicText());
    EXPECT_EQ(rec->m_bttr.m_l.m_dTolSize, termSize);
    EXPECT_EQ(rec->m_font1, frameFont);
    EXPECT_TRUE(page->m_bChanged);

    // "元に戻す": the record and map of the selection as the page took them.
    page->OnCommand(CKPropPgStyleMenu::ID_STYLE_REVERT, 0, nullptr);
    spin(0);
    EXPECT_EQ(std::memcmp(m_op->ckGetSelMap(), &before, sizeof before), 0);
    EXPECT_EQ(rec->m_bttr.m_l.m_byTolKind, 1);
}

// RC mode 2 in the defaults corresponds to entry 1 of the mode combo and to the CLINE flag in the
// record. Revert has to undo the record, the combo and the map together.
TEST_F(GtPage, StyleLoadOfVirtualModeAndRevert) {
    addSelected(gtDatum(QStringLiteral("A"), 3, 0.0));
    auto* page = open<CKPropPgTvGt>({10031, 10029, 10030}, 2);
    ASSERT_NE(page, nullptr);
    CZlDef def(*base()->thisDef());
    def.ckSetDefRCMode(2);
    def.ckSetDefColorC(21);
    stytest::StyChosenFile chooser(gtStyleFile(base(), def, m_dir.path(), 0));
    page->OnCommand(CKPropPgStyleMenu::ID_STYLE_LOAD, 0, nullptr);
    spin(0);
    EXPECT_EQ(combo(page, CKPropPgTvGt::IDC_MODE)->currentIndex(), 1);
    EXPECT_TRUE(tvui::GetDlgItem(page, CKPropPgTvGt::IDC_COLORC)->isEnabled());
    _CMaGtAttr* rec = m_op->ckGetSelAttr(FALSE);
    EXPECT_TRUE(rec->m_attr.m_wFlag & _CZlEntAttr::CLINE);
    EXPECT_EQ(rec->m_attr.m_byColorC, 21);
    page->OnCommand(CKPropPgStyleMenu::ID_STYLE_REVERT, 0, nullptr);
    spin(0);
    EXPECT_EQ(combo(page, CKPropPgTvGt::IDC_MODE)->currentIndex(), 0);
    EXPECT_FALSE(rec->m_attr.m_wFlag & _CZlEntAttr::CLINE);
    // No byte may keep its check, or a later Apply would write values that were just reverted.
    EXPECT_FALSE(m_op->ckGetSelMap()->ckIsAnyChecked());
}

// The record holds the drawing's font numbers, while the style dialog works with global ones. The
// page converts both fonts in place before the dialog opens, so it has to convert them back after
// Cancel as well as after OK.
TEST_F(GtPage, DetailsDialogGetsGlobalFontsAndCancelGivesTheLocalOnesBack) {
    CZlDatum* a = gtDatum(QStringLiteral("A"), 3, 0.0);
    // A drawing font number that is not the global one.
    a->m_font.m_iFont = 3;
    addSelected(a);
    auto* page = open<CKPropPgTvGt>({10031, 10030}, 1);
    ASSERT_NE(page, nullptr);
    _CMaGtAttr* rec = m_op->ckGetSelAttr(FALSE);
    ASSERT_NE(rec, nullptr);
    const _CMaGtAttr local = *rec;
    _CZlFont global1 = local.m_font1, global2 = local.m_font2;
    global1.ckGlobalizeFont(base());
    global2.ckGlobalizeFont(base());
    EXPECT_EQ(local.m_font1.m_iFont, 3);
    // The two numbers must differ, otherwise the checks inside the dialog would pass without any
    // conversion.
    EXPECT_NE(global1.m_iFont, 3);
    {
        ModalAnswer<CDlgStyGt> answer([&](CDlgStyGt& d) {
            EXPECT_EQ(d.m_nMode, 1);
            EXPECT_EQ(d.m_pGtAttr, rec);
            EXPECT_EQ(rec->m_font1.m_iFont, global1.m_iFont);
            EXPECT_EQ(rec->m_font2.m_iFont, global2.m_iFont);
            return IDCANCEL;
        });
        click(page, CKPropPgTvGt::IDC_DETAIL);
        EXPECT_EQ(answer.runs, 1);
    }
    EXPECT_EQ(rec->m_font1.m_iFont, local.m_font1.m_iFont);
    EXPECT_EQ(rec->m_font2.m_iFont, local.m_font2.m_iFont);
    EXPECT_FALSE(page->m_bChanged);

    // OK with a new frame height: the page is changed, Apply gives the datum its box size.
    {
        // The new height of 9 replaces the 7 that gtDatum gave the box, so the applied value can
        // be told apart.
        ModalAnswer<CDlgStyGt> answer([&](CDlgStyGt& d) {
            auto* e = dynamic_cast<CqnEdit*>(tvui::GetDlgItem(&d, CDlgStyGt::IDC_FRAME_HEIGHT));
            e->setFocus();
            e->selectAll();
            QTest::keyClicks(e, QStringLiteral("9"));
            spin(0);
            return IDOK;
        });
        click(page, CKPropPgTvGt::IDC_DETAIL);
    }
    EXPECT_TRUE(page->m_bChanged);
    // The dialog's global number is the drawing's again.
    _CZlFont back = global1;
    // The expected number is worked out with ckLocalizeFont and not fixed at 3, because the way
    // back starts from the global number.
    back.ckLocalizeFont(base());
    EXPECT_EQ(rec->m_font1.m_iFont, back.m_iFont);
    pressApply();
    EXPECT_DOUBLE_EQ(a->m_dBoxSize, 9.0);
}

// The drawing holds datums A and C and a frame referring to B and E. The dialog is opened four
// times: with the same letter, a used letter refused, a used letter accepted, and a plain cancel.
TEST_F(GtPage, DatumLetterThroughTheDialog) {
    CZlDatum* a = addSelected(gtDatum(QStringLiteral("A"), 1, 0.0));
    base()->ckOnCmdBegin(1, 0, nullptr);
    group()->ckInc(gtDatum(QStringLiteral("C"), 1, 40.0), 1, 0, nullptr);
    group()->ckInc(gtFrame({"B", "E"}), 1, 0, nullptr);
    base()->ckOnCmdEnd(1, nullptr);
    auto* page = open<CKPropPgTvDatum>({10031, 10029, 10030}, 1);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(*m_op->ckGetDatumStr(), QStringLiteral("A"));
    auto typeLetter = [](CDlgEdDatum& d, const QString& text) {
        auto* c = qobject_cast<QComboBox*>(tvui::GetDlgItem(&d, CDlgEdDatum::IDC_CMB_DTM));
        c->setFocus();
        c->lineEdit()->selectAll();
        QTest::keyClicks(c->lineEdit(), text);
        spin(0);
    };

    // The same letter (typed in lower case) ends as cancelled; the page is as it was.
    {
        ModalAnswer<CDlgEdDatum> answer([&](CDlgEdDatum& d) {
            auto* c = qobject_cast<QComboBox*>(tvui::GetDlgItem(&d, CDlgEdDatum::IDC_CMB_DTM));
            QStringList offered;
            for (int i = 0; i < c->count(); ++i) offered << c->itemText(i);
            // The list offers letters that the frame refers to but no datum carries: B and E
            // qualify, C has its datum. The order, E before B, is part of the check.
            EXPECT_EQ(offered, (QStringList{QStringLiteral("E"), QStringLiteral("B")}));
            typeLetter(d, QStringLiteral("a"));
            EXPECT_EQ(c->currentText(), QStringLiteral("A"));
            // OK is really clicked here, so the dialog closes itself. The typed a has become A,
            // which equals the present letter, and the result is therefore IDCANCEL.
            click(&d, IDOK);
            EXPECT_FALSE(d.isVisible());
            EXPECT_EQ(d.result(), IDCANCEL);
            return IDCANCEL;
        });
        click(page, CKPropPgTvDatum::IDC_EDIT_DATUM);
        EXPECT_EQ(answer.runs, 1);
    }
    EXPECT_FALSE(page->m_bChanged);
    // An unchanged page reports success without calling the command, so the counter stays at 0.
    EXPECT_TRUE(page->ckApplyPage(0));
    EXPECT_EQ(GtOp::applies, 0);

    // A letter another datum has: No keeps the dialog, Cancel then leaves the page.
    answerBoxes(IDNO);
    {
        ModalAnswer<CDlgEdDatum> answer([&](CDlgEdDatum& d) {
            typeLetter(d, QStringLiteral("c"));
            click(&d, IDOK);
            EXPECT_TRUE(d.isVisible());
            // An empty letter cannot be confirmed.
            typeLetter(d, QString());
            // Typing an empty string sends no key and leaves the old text selected, so it takes
            // this Backspace to empty the edit.
            QTest::keyClick(qobject_cast<QComboBox*>(tvui::GetDlgItem(&d, CDlgEdDatum::IDC_CMB_DTM))->lineEdit(),
                            Qt::Key_Backspace);
            spin(0);
            EXPECT_FALSE(tvui::GetDlgItem(&d, IDOK)->isEnabled());
            return IDCANCEL;
        });
        click(page, CKPropPgTvDatum::IDC_EDIT_DATUM);
    }
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, QStringLiteral(u"使用済みの文字記号です。続行しますか？"));
    // The low four bits of a message box type hold the button set; the mask drops icon and
    // default-button flags.
    EXPECT_EQ(boxes()[0].type & 0x0F, UINT(MB_YESNO));
    EXPECT_FALSE(page->m_bChanged);
    EXPECT_EQ(*m_op->ckGetDatumStr(), QStringLiteral("A"));

    // Yes takes it; the page is changed until Apply gives the datum the letter.
    answerBoxes(IDYES);
    {
        ModalAnswer<CDlgEdDatum> answer([&](CDlgEdDatum& d) {
            typeLetter(d, QStringLiteral("C"));
            return IDOK;
        });
        click(page, CKPropPgTvDatum::IDC_EDIT_DATUM);
    }
    EXPECT_TRUE(page->m_bChanged);
    // Reopened and cancelled: still changed.
    {
        // Cancelling this opening must not take back the letter accepted in the one before, nor
        // the page's changed state.
        ModalAnswer<CDlgEdDatum> answer([&](CDlgEdDatum&) { return IDCANCEL; });
        click(page, CKPropPgTvDatum::IDC_EDIT_DATUM);
    }
    EXPECT_TRUE(page->m_bChanged);
    EXPECT_EQ(a->m_strLabel, QStringLiteral("A"));
    pressApply();
    EXPECT_EQ(GtOp::lastArg, 2);
    EXPECT_EQ(a->m_strLabel, QStringLiteral("C"));
}

} // namespace
