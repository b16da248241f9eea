// The tolerance member: its pages and bars by what is selected, the pen every frame already
// has recording nothing, a new pen as one step, the datum dialog's letter and a cancelled style
// dialog leaving the fonts alone.

#include "selmod_support.h"

#include "cmd/ops/edit/op_sel_gt.h"
#include "propgt_support.h"
#include "ui/dialogs/ed_datum_dialog.h"
#include "ui/dialogs/sty_gt_dialog.h"

using gttest::gtDatum;
using gttest::gtFrame;
using selmodtest::SelModTest;

namespace {

class GtTest : public SelModTest {
protected:
    CZlEnt* put(CZlEnt* e) {
        add(e);
        e->ckCalReg2D(nullptr, group());
        return e;
    }
};

} // namespace

TEST_F(GtTest, PagesAndBarsBySelection) {
    put(gtFrame({"A"}, 1, 40.0));
    auto* op = dynamic_cast<CKOpSelGtEnt*>(selectEverything());
    ASSERT_NE(op, nullptr) << (current() ? current()->ckClassName() : "none");
    int count = 0;
    const int* pages = nullptr;
    EXPECT_EQ(op->ckGetPropSheetID(&count, &pages, nullptr), 10632);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(pages[1], 10028);
    showBar();
    EXPECT_NE(barCtrl(52), nullptr);
    EXPECT_NE(barCtrl(53), nullptr);
    EXPECT_NE(op->ckGetWorkToler(), nullptr);
    // A frame and a datum: kind 64, title 10631, selection and characteristic pages only.
    put(gtDatum(QStringLiteral("B"), 1, 60.0));
    op = dynamic_cast<CKOpSelGtEnt*>(selectEverything());
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->ckGetPropSheetID(&count, &pages, nullptr), 10631);
    EXPECT_EQ(count, 2);
    showBar();
    EXPECT_EQ(barCtrl(52), nullptr);
    EXPECT_NE(barCtrl(53), nullptr);
}

// Two frames with pen 1: choosing pen 1 records nothing; pen 3 goes to both in one step.
TEST_F(GtTest, SamePenRecordsNothingNewPenOneStep) {
    auto* a = dynamic_cast<CZlToler*>(put(gtFrame({"A"}, 1, 40.0)));
    auto* b = dynamic_cast<CZlToler*>(put(gtFrame({"B"}, 1, 80.0)));
    auto* op = dynamic_cast<CKOpSelGtEnt*>(selectEverything());
    ASSERT_NE(op, nullptr);
    showBar(true);
    ASSERT_NE(barCtrl(108), nullptr);
    int steps = undoSteps();
    doc->SetModifiedFlag(0);
    QWidget* pens = barCtrl(108);
    tvui::SendMessage(pens, CB_SETCURSEL, 0, 0);
    op->OnCmdMsg(108, 1, nullptr);
    spin(0);
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_FALSE(modified());
    tvui::SendMessage(pens, CB_SETCURSEL, 2, 0);
    op->OnCmdMsg(108, 1, nullptr);
    spin(0);
    EXPECT_EQ(a->m_byPen1, 3);
    EXPECT_EQ(b->m_byPen1, 3);
    undoEdit();
    EXPECT_EQ(a->m_byPen1, 1);
    EXPECT_EQ(b->m_byPen1, 1);
}

// The datum dialog's letter is written to the datum; a cancelled style dialog leaves the
// cached fonts with their drawing indexes.
TEST_F(GtTest, DatumLetterAndCancelledStyle) {
    auto* d = dynamic_cast<CZlDatum*>(put(gtDatum(QStringLiteral("A"), 1, 0.0)));
    auto* op = dynamic_cast<CKOpSelGtEnt*>(selectEverything());
    ASSERT_NE(op, nullptr);
    QString shown;
    plat::ModalDialogHandler previous = plat::setModalDialogHandler([&](const plat::ModalDialogRequest& r) {
        if (auto* dlg = dynamic_cast<CDlgEdDatum*>(r.dialog)) {
            shown = *dlg->m_pstrDatum;
            auto* c = qobject_cast<QComboBox*>(tvui::GetDlgItem(dlg, CDlgEdDatum::IDC_CMB_DTM));
            if (!c) return int(IDCANCEL);
            if (c->isEditable())
                c->setEditText(QStringLiteral("C"));
            else
                c->setCurrentIndex(c->findText(QStringLiteral("C")));
            return int(IDOK);
        }
        return int(IDCANCEL);
    });
    op->ckSetCmdValue(102, 0, 0);
    EXPECT_EQ(shown, QStringLiteral("A"));
    QString letter;
    d->thisDatumD()->coGetDatumStr(letter);
    EXPECT_EQ(letter, QStringLiteral("C"));
    _CMaGtAttr* a = op->ckGetSelAttr(1);
    ASSERT_NE(a, nullptr);
    const int f1 = a->m_font1.m_iFont, f2 = a->m_font2.m_iFont;
    const int steps = undoSteps();
    op->ckSetCmdValue(103, 0, 0);
    plat::setModalDialogHandler(std::move(previous));
    EXPECT_EQ(op->ckGetSelAttr(0)->m_font1.m_iFont, f1);
    EXPECT_EQ(op->ckGetSelAttr(0)->m_font2.m_iFont, f2);
    EXPECT_EQ(undoSteps(), steps);
}
