// The dimension style page: made by the sheet for kind 10016, its dimension style loads, the
// revert after a whole-style load, and the two dimension dialogs it keeps: the detail dialog and
// the one the command opens through the hidden button 6693 with the sheet message; a spacing
// command typed in either reaches the command once.

#include "propsheet_stydlg_support.h"
#include "propsheet_support.h"

#include "cmd/ops/core/op_select.h"
#include "cmd/pages/prop_pg_style_dim.h"
#include "db/core/base.h"
#include "db/core/def.h"
#include "tests/support/test_env.h"
#include "ui/dialogs/sty_dim_dialog.h"
#include "ui/kit/color_combo.h"
#include "ui/settings/profile_init.h"

#include <QDialog>
#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>

using namespace sheettest;
using namespace stytest;

namespace {

// A dimension modify command over fixed records: the common attribute, the dimension record
// and font, and what the page hands it.
class DimStyleOp : public PageOp, public CKSelStyleEdit {
public:
    // The constructor gives neighbouring fields different values, so a test can tell which field a
    // page control was filled from. Pens 2 and 3, for instance, appear on the page as 1 and 2. The
    // font index is set after ckInitFontRef, so the initialisation cannot overwrite it.
    DimStyleOp() : PageOp(10401, {10016}, 0) {
        m_keepSel = TRUE;
        m_attr.m_mcColor1 = MCOLOR(3);
        m_attr.m_byPen1 = 2;
        m_attr.m_mcColor2 = MCOLOR(4);
        m_attr.m_byPen2 = 3;
        m_attr.m_byColorC = 18;
        m_attr.m_wLayer = 1;
        m_map.m_by[_CZlEntAttrMAP::LTYPE] = 0x40;
        m_font.ckInitFontRef();
        m_font.m_iFont = 0;
        m_dim.m_dDimDistance = 2.0;
        std::strcpy(m_dim.m_szScale, "1/1");
        m_dim.m_dScale = 1.0;
    }
    int ckGetSelKind() override { return 0; }
    // Only a nonzero refresh copies m_map into the shared attribute map. Calls with 0 leave the
    // map alone, so marks a page has put there survive them. The returned pointer refers to the
    // command's own record, so a page writing through it changes m_attr directly.
    _CZlEntAttr* ckGetEntAttr(int refresh) override {
        if (refresh) CKOpSelect::ckSharedAttrMap() = m_map;
        return &m_attr;
    }
    BOOL ckChxSelAttr(int) override {
        ++applied;
        return TRUE;
    }
    _CZlFont* ckGetSelFont(BOOL) override { return &m_font; }
    CZlDimExAttr* ckGetSelDimAttr(BOOL) override { return &m_dim; }
    BOOL ckIsValueEditFlag() override { return m_valueFlag; }
    void ckSetValueEditFlag(BOOL on) override { m_valueFlag = on; }
    // Every value is appended rather than overwritten, so the tests can tell a value handed over
    // once from one handed over twice.
    void ckSetEditValue(double value) override { values.push_back(value); }
    _CZlEntAttr m_attr;
    _CZlEntAttrMAP m_map;
    _CZlFont m_font;
    CZlDimExAttr m_dim;
    BOOL m_valueFlag = FALSE;
    std::vector<double> values;
    int applied = 0;
};

// Holds what the page tests share: a command with known records, temporary style files and a
// replaceable handler for modal dialogs. A test calls open() first, then drives the page by
// control id and reads the results from m_op and the global maps.
class StyDimPage : public SheetTest {
protected:
    void SetUp() override {
        SheetTest::SetUp();
        // Two kinds get stub pages here. For every other kind the maker returns nullptr, and the
        // first test shows that the sheet still builds the real page for 10016.
        CKPropSheet::ckSetPageMaker([](int kind) -> CKPropPage* {
            if (kind == 10031 || kind == 10009) return new StubPage(kind);
            return nullptr;
        });
        // The used colours and the three maps are shared state that outlives a test. They are
        // cleared here, so a changed bit seen later was set by the test itself.
        CkColorComboBox::_ResetUsedColor();
        CKOpSelect::ckSharedAttrMap() = _CZlEntAttrMAP();
        std::memset(ckDimExMap().m_by, 0, sizeof ckDimExMap().m_by);
        ckDimFontMap() = _CZlFontMap();
    }
    // The maps are cleared after the base tear-down, so anything written to them during that step
    // is wiped as well.
    void TearDown() override {
        SheetTest::TearDown();
        CKOpSelect::ckSharedAttrMap() = _CZlEntAttrMAP();
        ckDimExMap() = _CZlDimExMap();
        ckDimFontMap() = _CZlFontMap();
    }
    // Starts a fresh command, shows the sheet and activates the dimension style page. It returns
    // nullptr when there is no such page, so callers assert on the result before using it.
    CKPropPgStyleD* open() {
        auto* op = new DimStyleOp;
        op->m_dim.ckLoadDef(0, base());
        // Distance and spacing are set after ckLoadDef, so the loaded defaults cannot replace the
        // values the tests compare with. Both are in place before the command begins and its page
        // reads them.
        op->m_dim.m_dDimDistance = 2.0;
        op->m_dim.m_dSpacing = 0.0;
        m_op = begin(op);
        sheetFrame()->ckShow(8);
        spin(0);
        CKPropSheet* s = sheet();
        // The page is looked up by type because its index depends on which other pages the sheet
        // holds. The check of s ends the loop at once when there is no sheet.
        for (int i = 0; s && i < s->GetPageCount(); ++i)
            if (auto* p = dynamic_cast<CKPropPgStyleD*>(s->GetPage(i))) {
                s->SetActivePage(i);
                spin(0);
                return p;
            }
        return nullptr;
    }
    // Writes def to a file in the temporary folder and returns its path. The family selects what a
    // load will take from it: these tests use 5 for a dimension style and 0 for a whole one. A
    // failed write is reported as a test failure, but the path is still returned.
    QString styleFile(const CZlDef& def, int family, const QString& name) {
        const QString path = QDir(m_dir.path()).filePath(name);
        CkProfileInitValue writer(base());
        EXPECT_TRUE(writer.WriteData(const_cast<CZlDef*>(&def), path, family));
        return path;
    }
    // Copies the current defaults and changes just the values the load tests look for, leaving the
    // base's own defaults untouched. After a dimension load, m_dVal[1] = 7.25 arrives as the
    // dimension distance, m_byV4 = 3 as m_byTermStart and the text's m_dVal[0] = 3.5 as the font
    // height.
    CZlDef changedDefaults() {
        CZlDef def(*base()->thisDef());
        def.m_dim.m_mcColor = MCOLOR(6);
        def.m_dim.m_byPen = 7;
        def.m_dim.m_dVal[1] = 7.25;
        def.m_dim.m_byV4 = 3;
        def.m_dimTx.m_mcColor = MCOLOR(5);
        def.m_dimTx.m_byPen = 8;
        def.m_dimTx.m_dVal[0] = 3.5;
        def.ckSetDefColorC(21);
        def.ckSetDefRCMode(2);
        return def;
    }
    // Answers the next modal dialogs: body gets each shown, with its template.
    template <class F>
    void answerDialogs(F body) {
        // The handler keeps its own copy of body, but the bodies capture test locals by reference.
        // Those locals therefore have to live until stopAnswering puts the previous handler back.
        // Pending events are run first, so body meets a dialog that has finished opening.
        m_previous = plat::setModalDialogHandler([body](const plat::ModalDialogRequest& r) mutable {
            spin(0);
            return body(qobject_cast<QDialog*>(r.dialog), r.templateId);
        });
    }
    void stopAnswering() { plat::setModalDialogHandler(std::move(m_previous)); }
    // The button id goes in the low word of the message parameter and 7 in the high word. The
    // message is sent rather than posted, so the dialog has been shown and answered by the time
    // this returns.
    LRESULT click6693() { return sendSheet(WPARAM(0x70000 + CKPropPgStyleD::IDC_STYLE_DIALOG), m_op); }
    static void typeIn(QWidget* d, int id, const QString& text) {
        // A missing control fails the test here, but the assertion leaves only this helper and the
        // caller carries on. Selecting all the text first makes the typed keys replace the old
        // content instead of adding to it.
        auto* e = dynamic_cast<CqnEdit*>(tvui::GetDlgItem(d, id));
        ASSERT_NE(e, nullptr);
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, text);
        spin(0);
    }
    DimStyleOp* m_op = nullptr;
    QTemporaryDir m_dir;
    plat::ModalDialogHandler m_previous;
};

TEST_F(StyDimPage, MadeForItsKindWithTheHiddenButton) {
    // This page is made without a sheet or a command, so the test owns it and the unique_ptr
    // deletes it.
    std::unique_ptr<CKPropPage> made(CKPropSheet::ckNewPage(10016));
    EXPECT_NE(dynamic_cast<CKPropPgStyleD*>(made.get()), nullptr);
    EXPECT_TRUE(CKPropSheet::ckHasPage(10016));
    CKPropPgStyleD* page = open();
    ASSERT_NE(page, nullptr);
    auto* hidden = qobject_cast<QPushButton*>(tvui::GetDlgItem(page, CKPropPgStyleD::IDC_STYLE_DIALOG));
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(hidden->isVisible());
    EXPECT_NE(tvui::GetDlgItem(page, CKPropPgStyleD::IDC_DETAIL), nullptr);
    EXPECT_EQ(tvui::GetDlgItem(page, CKPropPgStyleB::IDC_LTYPE), nullptr);
    ASSERT_NE(page->ckGetStyDim(), nullptr);
    ASSERT_NE(page->ckGetStyDim2(), nullptr);
    const QImage shot = sheetFrame()->grab().toImage();
    EXPECT_TRUE(shot.save(tvtest::artifactPath(QStringLiteral("stydlg_dim_page.png"))));
}

TEST_F(StyDimPage, ValueTypedInTheStyleDialogReachesTheCommandOnce) {
    CKPropPgStyleD* page = open();
    ASSERT_NE(page, nullptr);
    std::vector<UINT> templates;
    answerDialogs([&](QDialog* d, UINT templateId) {
        templates.push_back(templateId);
        // The leading letter marks the number as a value for the command, not as a new spacing.
        // "a12" therefore reaches the command as 12.0, while the record's spacing stays 0.
        typeIn(d, CPdlgStyDim::IDC_SPACE, QStringLiteral("a12"));
        return IDOK;
    });
    EXPECT_EQ(click6693(), 1);
    stopAnswering();
    ASSERT_EQ(templates, std::vector<UINT>{CPdlgStyDim2::IDD});
    // The value is already there when the sheet message returns, before any apply. In this dialog
    // the edit flag also stays off, unlike on the detail dialog's path.
    ASSERT_EQ(m_op->values, std::vector<double>{12.0});
    EXPECT_FALSE(m_op->m_valueFlag);
    EXPECT_EQ(page->ckGetStyDim2()->m_bSpaceCmd, 0);
    // Applying again hands nothing more.
    page->ckApplyPage(0);
    page->ckApplyPage(0);
    EXPECT_EQ(m_op->values.size(), 1u);
    // The spacing itself was not changed.
    EXPECT_EQ(m_op->m_dim.m_dSpacing, 0.0);
}

TEST_F(StyDimPage, DetailDialogValueHandedOnApply) {
    CKPropPgStyleD* page = open();
    ASSERT_NE(page, nullptr);
    std::vector<UINT> templates;
    answerDialogs([&](QDialog* d, UINT templateId) {
        templates.push_back(templateId);
        // An upper-case letter works like the lower-case one. The distance typed next is an
        // ordinary value, so one OK covers both routes.
        typeIn(d, CPdlgStyDim::IDC_SPACE, QStringLiteral("A7.5"));
        typeIn(d, CPdlgStyDim::IDC_DIMDIST, QStringLiteral("4"));
        return IDOK;
    });
    QTest::mouseClick(qobject_cast<QPushButton*>(tvui::GetDlgItem(page, CKPropPgStyleD::IDC_DETAIL)), Qt::LeftButton);
    spin(0);
    stopAnswering();
    ASSERT_EQ(templates, std::vector<UINT>{CPdlgStyDim::IDD});
    // OK writes the distance into the record at once and sets bit 0 of its map byte. The typed 7.5
    // is held back until the page is applied, which is why values is still empty here.
    EXPECT_EQ(m_op->m_dim.m_dDimDistance, 4.0);
    EXPECT_EQ(ckDimExMap().m_by[0] & 1, 1);
    EXPECT_TRUE(m_op->values.empty());
    page->ckApplyPage(0);
    ASSERT_EQ(m_op->values, std::vector<double>{7.5});
    EXPECT_TRUE(m_op->m_valueFlag);
    // The first apply used up the pending value, so a second one must not send it again.
    page->ckApplyPage(0);
    EXPECT_EQ(m_op->values.size(), 1u);
}

TEST_F(StyDimPage, CancelledDialogsChangeNothing) {
    CKPropPgStyleD* page = open();
    ASSERT_NE(page, nullptr);
    // Whole records are compared byte by byte, so a change to a field this test does not name is
    // noticed too.
    const auto before = std::vector{bytesOf(m_op->m_dim), bytesOf(m_op->m_font), bytesOf(ckDimExMap()),
                                    bytesOf(ckDimFontMap())};
    answerDialogs([&](QDialog* d, UINT) {
        typeIn(d, CPdlgStyDim::IDC_SPACE, QStringLiteral("a3"));
        typeIn(d, CPdlgStyDim::IDC_DIMDIST, QStringLiteral("9"));
        return IDCANCEL;
    });
    QTest::mouseClick(qobject_cast<QPushButton*>(tvui::GetDlgItem(page, CKPropPgStyleD::IDC_DETAIL)), Qt::LeftButton);
    spin(0);
    click6693();
    stopAnswering();
    // Applying after both cancels shows that neither dialog left a spacing value waiting to be
    // handed over.
    page->ckApplyPage(0);
    EXPECT_TRUE(m_op->values.empty());
    EXPECT_EQ((std::vector{bytesOf(m_op->m_dim), bytesOf(m_op->m_font), bytesOf(ckDimExMap()), bytesOf(ckDimFontMap())}),
              before);
}

TEST_F(StyDimPage, StyleLoadByFamily) {
    const CZlDef def = changedDefaults();
    const QString dimFile = styleFile(def, 5, QStringLiteral("d.Di13"));
    const QString allFile = styleFile(def, 0, QStringLiteral("a.De13"));
    struct Row {
        QString file;
        int pen1, pen2, colourC;
    } rows[] = {{dimFile, 6, 7, 1}, {allFile, 1, 2, 4}};
    // Pens show one less than stored. The dimension file's 7 and 8 give 6 and 7, while the whole
    // file leaves the command's 2 and 3, shown as 1 and 2. Colour C goes the other way: the
    // command's 18 shows as 1 and stays so with the dimension file, while the whole file's 21
    // shows as 4.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.file.toStdString());
        // Each row opens a new command, so what the first file loaded cannot be mistaken for an
        // effect of the second.
        CKPropPgStyleD* page = open();
        ASSERT_NE(page, nullptr);
        StyChosenFile f(r.file);
        tvui::SendMessage(page, WM_COMMAND, WPARAM(CKPropPgStyleB::ID_STYLE_LOAD), 0);
        spin(0);
        EXPECT_EQ(f.requests.size(), 1u);
        EXPECT_EQ(page->m_nPen1, r.pen1);
        EXPECT_EQ(page->m_nPen2, r.pen2);
        EXPECT_EQ(page->m_nColorC, r.colourC);
    }
}

TEST_F(StyDimPage, RevertAfterWholeLoadBringsBackRecordAndFont) {
    const CZlDef def = changedDefaults();
    const QString dimFile = styleFile(def, 5, QStringLiteral("d.Di13"));
    CKPropPgStyleD* page = open();
    ASSERT_NE(page, nullptr);
    // The shared attribute map belongs to the snapshot as well, since the revert has to bring it
    // back along with the records.
    const auto before = std::vector{bytesOf(m_op->m_dim), bytesOf(m_op->m_font), bytesOf(ckDimExMap()),
                                    bytesOf(ckDimFontMap()), bytesOf(CKOpSelect::ckSharedAttrMap())};
    {
        StyChosenFile f(dimFile);
        tvui::SendMessage(page, WM_COMMAND, WPARAM(CKPropPgStyleB::ID_STYLE_LOADALL), 0);
        spin(0);
    }
    EXPECT_EQ(m_op->m_dim.m_dDimDistance, 7.25);
    EXPECT_EQ(m_op->m_dim.m_byTermStart, 3);
    EXPECT_EQ(m_op->m_font.m_dHeight, 3.5);
    EXPECT_EQ(ckDimExMap().m_by[0] & 1, 1);
    EXPECT_EQ(ckDimFontMap().m_by[_CZlFontMap::HEIGHT] & 1, 1);
    // The page is fetched from the sheet again instead of reusing the pointer from before the
    // load, so the test does not depend on the same page object surviving it.
    page = dynamic_cast<CKPropPgStyleD*>(sheet()->GetActivePage());
    ASSERT_NE(page, nullptr);
    tvui::SendMessage(page, WM_COMMAND, WPARAM(CKPropPgStyleB::ID_STYLE_REVERT), 0);
    spin(0);
    EXPECT_EQ((std::vector{bytesOf(m_op->m_dim), bytesOf(m_op->m_font), bytesOf(ckDimExMap()),
                           bytesOf(ckDimFontMap()), bytesOf(CKOpSelect::ckSharedAttrMap())}),
              before);
}

} // namespace
