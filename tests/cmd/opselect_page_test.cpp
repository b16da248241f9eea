// The selection page of the property sheet in the select command on the fixture's view: the
// mode combo against the document's settings, the selection buttons, the end buttons of the
// multi-point mode, the filter switch and filter button, and the command values that click the
// page's filter buttons.

#include "opselect_support.h"

#include "cmd/ops/core/cmd_pack.h"
#include "cmd/pages/prop_pg_select.h"
#include "cmd/pages/prop_sheet.h"
#include "cmd/pages/sheet_frame.h"
#include "db/core/filter_state.h"
#include "db/select/filter.h"
#include "tests/support/test_env.h"
#include "ui/dialogs/filter_sheet.h"
#include "ui/kit/ctrl_id.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>

namespace {

// A symbol registration command: a selecting command that shows the selection page.
class SymbRegSelOp : public CKOpExSelK {
public:
    BOOL ckIsSymbolSelMode() override { return (m_pDoc && m_pDoc->m_nSelKind == 3) ? 1 : 0; }
    int ckGetPropSheetID(int* count, const int** pageIds, int* show) override {
        static const int kPages[] = {10031};
        if (count) *count = 1;
        if (pageIds) *pageIds = kPages;
        if (show) *show = 0;
        return 10405;
    }
};

class SelectPageTest : public seltest::SelectTest {
protected:
    void SetUp() override {
        SelectTest::SetUp();
        if (HasFatalFailure()) return;
        CkPropertySheet::sm_PinOn = 0;
        base()->theFilterSel().ckInitSel();
        base()->theFilterSelB().ckInitSel();
    }
    void TearDown() override {
        CkPropertySheet::sm_PinOn = 0;
        SelectTest::TearDown();
    }
    // The select command with its sheet; the selection page.
    CKPropPgSelect* openPage() {
        startSelect();
        doc->ckChangePropSheet(1, 0);
        // The sheet as a person sees it.
        if (CKSheetFrame* f = doc->ckGetSheetFrame()) f->ckShow(8);
        spin(0);
        return page();
    }
    CKPropSheet* sheet() const {
        CKSheetFrame* f = doc ? doc->ckGetSheetFrame() : nullptr;
        return f ? f->ckGetPropSheet() : nullptr;
    }
    CKPropPgSelect* page() const {
        CKPropSheet* s = sheet();
        if (!s) return nullptr;
        for (int i = 0; i < s->GetPageCount(); ++i)
            if (auto* p = dynamic_cast<CKPropPgSelect*>(s->GetPage(i))) return p;
        return nullptr;
    }
    template <class W>
    W* item(int id) const {
        return page() ? dynamic_cast<W*>(page()->GetDlgItem(id)) : nullptr;
    }
    QPushButton* button(int id) const { return item<QPushButton>(id); }
    QComboBox* modeCombo() const { return item<QComboBox>(CKPropPgSelect::IDC_MODE); }
    void click(int id) {
        QWidget* w = page()->GetDlgItem(id);
        ASSERT_NE(w, nullptr) << id;
        ASSERT_TRUE(w->isEnabled()) << id;
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(6, w->height() / 2));
        spin(0);
    }
    // The open list of the combo clicked at the entry, as a person chooses it.
    void choose(QComboBox* combo, int index) {
        combo->showPopup();
        QAbstractItemView* v = combo->view();
        QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::NoModifier,
                          v->visualRect(combo->model()->index(index, 0)).center());
        spin(0);
    }
    bool filterSwitch() const {
        auto* c = item<QCheckBox>(CKPropPgSelect::IDC_FILTER_ON);
        return c && c->isChecked();
    }
    // The saved filter lets lines only through.
    void savedFilterLinesOnly() {
        _CZlFilterECPLLG& saved = base()->theFilterSelB();
        std::fill(std::begin(saved.m_byKind), std::end(saved.m_byKind), BYTE(0));
        saved.m_byKind[_CZlFilterECPLLG::s_ckKindIndex(1)] = 1;
    }
};

TEST_F(SelectPageTest, ModeItemsStoreModeAndSingleAndLoadBack) {
    CKPropPgSelect* p = openPage();
    ASSERT_NE(p, nullptr);
    QComboBox* combo = modeCombo();
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 5);
    struct Row {
        int item, mode, single;
    };
    const Row rows[] = {{1, 0, 1}, {2, 1, 0}, {3, 2, 0}, {4, 3, 0}, {0, 0, 0}};
    for (const Row& r : rows) {
        choose(combo, r.item);
        EXPECT_EQ(doc->m_nSelKind, r.mode) << r.item;
        // The single switch belongs to mode 0; the other modes leave it.
        if (r.mode == 0) EXPECT_EQ(doc->m_bSelPickOnly, r.single) << r.item;
    }
    // Loading: mode 0 with the single switch shows "単選択"; mode 1 shows "クロス" whatever the
    // switch says.
    for (const Row& r : rows) {
        doc->m_nSelKind = r.mode;
        doc->m_bSelPickOnly = r.single;
        p->ckUpdatePage(0);
        EXPECT_EQ(combo->currentIndex(), r.item) << r.mode << "/" << r.single;
    }
    doc->m_nSelKind = 1;
    doc->m_bSelPickOnly = 1;
    p->ckUpdatePage(0);
    EXPECT_EQ(combo->currentText(), QStringLiteral(u"クロス"));
    // Only the multi-point mode refreshes the page when the sheet is shown.
    EXPECT_FALSE(p->ckIsUpdateOnShow());
    doc->m_nSelKind = 2;
    EXPECT_TRUE(p->ckIsUpdateOnShow());
    doc->m_nSelKind = 0;
    doc->m_bSelPickOnly = 0;
}

TEST_F(SelectPageTest, SelectAllAndClearFollowTheSelection) {
    CKPropPgSelect* p = openPage();
    ASSERT_NE(p, nullptr);
    // Empty drawing: neither.
    EXPECT_FALSE(button(CKPropPgSelect::IDC_SELALL)->isEnabled());
    EXPECT_FALSE(button(CKPropPgSelect::IDC_SELCLEAR)->isEnabled());
    addLine({0, 0}, {10, 0});
    addLine({0, 5}, {10, 5});
    p->ckUpdatePage(0);
    EXPECT_TRUE(button(CKPropPgSelect::IDC_SELALL)->isEnabled());
    EXPECT_FALSE(button(CKPropPgSelect::IDC_SELCLEAR)->isEnabled());
    click(CKPropPgSelect::IDC_SELALL);
    p = page();
    ASSERT_NE(p, nullptr);
    p->ckUpdatePage(0);
    EXPECT_EQ(group()->ckGetSelCn(), 2);
    EXPECT_FALSE(button(CKPropPgSelect::IDC_SELALL)->isEnabled());
    EXPECT_TRUE(button(CKPropPgSelect::IDC_SELCLEAR)->isEnabled());
    EXPECT_EQ(item<QLineEdit>(CKPropPgSelect::IDC_COUNT)->text(), QStringLiteral("2"));
    QWidget* shown = sheet();
    ASSERT_NE(shown, nullptr);
    const QImage shot = shown->grab().toImage();
    EXPECT_TRUE(shot.save(tvtest::artifactPath(QStringLiteral("select_page.png"))));
    click(CKPropPgSelect::IDC_SELCLEAR);
    p = page();
    ASSERT_NE(p, nullptr);
    p->ckUpdatePage(0);
    EXPECT_EQ(group()->ckGetSelCn(), 0);
    EXPECT_TRUE(button(CKPropPgSelect::IDC_SELALL)->isEnabled());
    EXPECT_FALSE(button(CKPropPgSelect::IDC_SELCLEAR)->isEnabled());
    // Not a command that asks for a selection: no end button.
    EXPECT_TRUE(button(CKPropPgSelect::IDC_END)->isHidden());
}

TEST_F(SelectPageTest, MultiPointEndReadsCrossWithTwoPointsAndEndWithThree) {
    addLine({0, 0}, {10, 0});
    addLine({30, 30}, {40, 30});
    CKPropPgSelect* p = openPage();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(button(CKPropPgSelect::IDC_POLY_END)->isHidden());
    choose(modeCombo(), 3);
    ASSERT_EQ(doc->m_nSelKind, 2);
    p = page();
    clickAt({-5, -5});
    clickAt({5, 10});
    p->ckUpdatePage(0);
    QPushButton* end = button(CKPropPgSelect::IDC_POLY_END);
    EXPECT_FALSE(end->isHidden());
    EXPECT_TRUE(end->isEnabled());
    EXPECT_EQ(end->text(), QStringLiteral(u"ｸﾛｽ選択"));
    clickAt({15, -5});
    p->ckUpdatePage(0);
    EXPECT_EQ(end->text(), QStringLiteral(u"多点終了"));
    click(CKPropPgSelect::IDC_POLY_END);
    // The fence (-5,-5), (5,10), (15,-5) crosses the first line only.
    EXPECT_EQ(group()->ckGetSelCn(), 1);
    doc->m_nSelKind = 0;
}

TEST_F(SelectPageTest, FilterSwitchTurnsItselfOffWithoutAnActivePart) {
    addLine({0, 0}, {10, 0});
    CKPropPgSelect* p = openPage();
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(filterSwitch());
    click(CKPropPgSelect::IDC_FILTER_ON);
    EXPECT_FALSE(filterSwitch());
    EXPECT_EQ(doc->m_bSelFilter, 0);
    EXPECT_EQ(base()->theFilterSel().ckGetFilterSelStatus(), 0);
    // With a saved part the switch stays and the active filter becomes the saved one.
    savedFilterLinesOnly();
    click(CKPropPgSelect::IDC_FILTER_ON);
    EXPECT_TRUE(filterSwitch());
    EXPECT_EQ(doc->m_bSelFilter, 1);
    EXPECT_NE(base()->theFilterSel().ckGetFilterSelStatus(), 0);
    EXPECT_EQ(base()->theFilterSel().m_byKind[_CZlFilterECPLLG::s_ckKindIndex(3)], 0);
    // Off again: the active filter is cleared.
    click(CKPropPgSelect::IDC_FILTER_ON);
    EXPECT_FALSE(filterSwitch());
    EXPECT_EQ(base()->theFilterSel().ckGetFilterSelStatus(), 0);
}

TEST_F(SelectPageTest, ValueZeroClicksTheFilterButtonAndOkTurnsTheFilterOn) {
    addLine({0, 0}, {10, 0});
    ASSERT_NE(openPage(), nullptr);
    int asked = 0;
    CZlBase* drawing = nullptr;
    const plat::ModalDialogHandler old = plat::setModalDialogHandler([&](const plat::ModalDialogRequest& r) {
        auto* d = dynamic_cast<CDlgFilterSheet*>(r.dialog);
        if (!d) return int(IDCANCEL);
        ++asked;
        drawing = CDlgFilterSheet::sm_pcZlBase;
        EXPECT_EQ(d->ckGetTemplateEnt(), nullptr);
        return int(IDOK);
    });
    // The sheet shows the saved filter and OK writes its rows back.
    savedFilterLinesOnly();
    CKCmdPack pack(2, 0, 0);
    sel()->ckExecCmdPack(0, &pack);
    spin(0);
    spin(0);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(drawing, base());
    EXPECT_EQ(doc->m_bSelFilter, 1);
    EXPECT_TRUE(filterSwitch());
    EXPECT_NE(base()->theFilterSel().ckGetFilterSelStatus(), 0);
    // Value 1 clicks the hidden attribute-filter button: nothing opens.
    CKCmdPack attr(2, 1, 0);
    sel()->ckExecCmdPack(0, &attr);
    spin(0);
    EXPECT_EQ(asked, 1);
    // Other packets change nothing and post nothing.
    CKCmdPack other(2, 5, 0);
    EXPECT_EQ(sel()->ckOnCmdParam(&other), 0);
    plat::setModalDialogHandler(old);
}

TEST_F(SelectPageTest, SwitchesGoToTheDocumentAndOneSelectedEntityGuidesTheFilter) {
    addLine({0, 0}, {10, 0});
    addLine({0, 5}, {10, 5});
    ASSERT_NE(openPage(), nullptr);
    for (int id : {CKPropPgSelect::IDC_REMOVE, CKPropPgSelect::IDC_CROSS, CKPropPgSelect::IDC_INVERT}) click(id);

    EXPECT_EQ(doc->m_bSelRemove, 1);
    EXPECT_EQ(doc->m_bSelCross, 1);
    EXPECT_EQ(doc->m_bSelInvert, 1);
    click(CKPropPgSelect::IDC_REMOVE);
    EXPECT_EQ(doc->m_bSelRemove, 0);
    // The entry chosen as the list reports it.
    QComboBox* rv = item<QComboBox>(CKPropPgSelect::IDC_REALVIRTUAL);
    rv->setCurrentIndex(1);
    emit rv->activated(1);
    spin(0);
    EXPECT_EQ(doc->m_nSelRealVirtual, 1);
    // One line selected: it is the sheet's guide; a cancelled sheet changes nothing.
    group()->ckSelectAll(1, 0, 2, 0, 0, 1);
    CZlEnt* first = entity(0);
    first->_ckSelOff();
    group()->ckReBuildGrpCnAr(1);
    ASSERT_EQ(group()->ckGetSelCn(), 1);
    CZlEnt* guide = nullptr;
    int symbolMode = -1, offsetMode = -1;
    const plat::ModalDialogHandler old = plat::setModalDialogHandler([&](const plat::ModalDialogRequest& r) {
        auto* d = dynamic_cast<CDlgFilterSheet*>(r.dialog);
        if (!d) return int(IDCANCEL);
        guide = d->ckGetTemplateEnt();
        symbolMode = d->ckIsSymbolMode();
        offsetMode = d->ckGetOffsetMode();
        savedFilterLinesOnly();
        return int(IDCANCEL);
    });
    click(CKPropPgSelect::IDC_FILTER);
    plat::setModalDialogHandler(old);
    EXPECT_EQ(guide, entity(1));
    EXPECT_EQ(symbolMode, 0);
    EXPECT_EQ(offsetMode, 0);
    EXPECT_EQ(doc->m_bSelFilter, 0);
    EXPECT_FALSE(filterSwitch());
    EXPECT_EQ(base()->theFilterSel().ckGetFilterSelStatus(), 0);
    doc->m_nSelRealVirtual = 0;
    doc->m_bSelCross = doc->m_bSelInvert = 0;
}

TEST_F(SelectPageTest, SymbolRegistrationOffersNoMultiPointItem) {
    addLine({0, 0}, {10, 0});
    start(new SymbRegSelOp, 1192);
    doc->ckChangePropSheet(1, 0);
    if (CKSheetFrame* f = doc->ckGetSheetFrame()) f->ckShow(8);
    spin(0);
    CKPropPgSelect* p = page();
    ASSERT_NE(p, nullptr);
    QComboBox* combo = modeCombo();
    ASSERT_EQ(combo->count(), 4);
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
    EXPECT_EQ(items, QStringList({QStringLiteral(u"通常"), QStringLiteral(u"単選択"), QStringLiteral(u"クロス"), QStringLiteral(u"シンボル")}));
    choose(combo, 3);
    EXPECT_EQ(doc->m_nSelKind, 3);
    p = page();
    p->ckUpdatePage(0);
    EXPECT_EQ(modeCombo()->currentIndex(), 3);
    // The symbol kind disables the filter switch.
    EXPECT_FALSE(item<QCheckBox>(CKPropPgSelect::IDC_FILTER_ON)->isEnabled());
    choose(modeCombo(), 0);
    EXPECT_EQ(doc->m_nSelKind, 0);
}

} // namespace
