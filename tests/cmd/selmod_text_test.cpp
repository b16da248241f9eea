// The text member: the mode list by selection count, placing a text between two points as one
// undo step, the refused placement's message, and the string dialog's text written to every
// selected text.

#include "selmod_support.h"

#include "cmd/ops/edit/op_sel_text.h"
#include "db/text/atext.h"
#include "tests/db/text_entity_support.h"
#include "ui/dialogs/tx_lead_dialog.h"
#include "ui/kit/qn_edit_ml.h"

using selmodtest::SelModTest;

namespace {

class SelModTextTest : public SelModTest {
protected:
    CZlAText* addText(const tagDVT2D& at, const QString& s) {
        auto* t = new CZlAText(_CZlEntAttr(), at, texttest::strokeFont(3.5, 3.5), s);
        add(t);
        t->ckCalReg2D(nullptr, group());
        return t;
    }
};

} // namespace

// Two texts: the bar's list holds only "文字修正", placement options are disabled and refused;
// the string dialog's text goes to both, an empty answer changes nothing.
TEST_F(SelModTextTest, TwoTextsOfferOnlyTheStringEdit) {
    CZlAText* a = addText({0, 0}, QStringLiteral("AB"));
    CZlAText* b = addText({0, 20}, QStringLiteral("CD"));
    auto* op = dynamic_cast<CKOpSelText*>(selectEverything());
    ASSERT_NE(op, nullptr) << (current() ? current()->ckClassName() : "none");
    int count = 0;
    const int* pages = nullptr;
    EXPECT_EQ(op->ckGetPropSheetID(&count, &pages, nullptr), 10486);
    ASSERT_EQ(count, 4);
    EXPECT_EQ(pages[1], 10021);
    EXPECT_NE(op->ckGetSelFont(1), nullptr) << "the style pages find the font";
    showBar();
    auto* list = qobject_cast<QComboBox*>(barCtrl(41));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count(), 1);
    EXPECT_EQ(list->itemText(0), QStringLiteral("文字修正"));
    for (int option = 111; option <= 115; ++option) {
        QAction probe;
        CCmdUI ui(&probe, UINT(option));
        op->ckUpdateCmdUI(option, &ui);
        EXPECT_FALSE(ui.m_bEnabled) << option;
        op->ckSetCmdValue(option, 0, 0);
        EXPECT_EQ(op->ckGetEditMode(), 0) << option;
    }
    QString answer = QString();
    plat::ModalDialogHandler previous = plat::setModalDialogHandler([&](const plat::ModalDialogRequest& r) {
        auto* d = dynamic_cast<CDlgTxLead*>(r.dialog);
        if (!d) return int(IDCANCEL);
        d->m_strText = answer;
        if (auto* e = dynamic_cast<CqnEditML*>(tvui::GetDlgItem(d, CDlgTxLead::IDC_EDIT_STR))) e->SetWindowText(answer);
        return int(IDOK);
    });
    const int steps = undoSteps();
    op->ckSetCmdValue(101, 0, 0);
    EXPECT_EQ(undoSteps(), steps) << "an empty string changes nothing";
    EXPECT_EQ(a->m_str, QStringLiteral("AB"));
    answer = QStringLiteral("新しい");
    op->ckSetCmdValue(101, 0, 0);
    plat::setModalDialogHandler(std::move(previous));
    EXPECT_EQ(a->m_str, answer);
    EXPECT_EQ(b->m_str, answer);
    EXPECT_EQ(op->ckIsSameStr(), 1);
    undoEdit();
    EXPECT_EQ(a->m_str, QStringLiteral("AB"));
    EXPECT_EQ(b->m_str, QStringLiteral("CD"));
}

// One text, mode "均等割付": two clicks place it between them (reference point and spacing in
// one undo step); two clicks on one point are refused with 3046 and change nothing.
TEST_F(SelModTextTest, TwoPointPlacementOneStepAndRefusal) {
    CZlAText* t = addText({0, 0}, QStringLiteral("ABC"));
    setScale(4.0);
    auto* op = dynamic_cast<CKOpSelText*>(selectEverything());
    ASSERT_NE(op, nullptr);
    showBar();
    EXPECT_EQ(qobject_cast<QComboBox*>(barCtrl(41))->count(), 6);
    op->ckSetCmdValue(112, 0, 0);
    ASSERT_EQ(op->ckGetEditMode(), 2);
    EXPECT_EQ(op->ckGetStepMessageID(), 10708u);
    const tagDVT2D before = t->m_vtRef;
    const _CZlFont fontBefore = t->m_font;
    // A refused placement first: both points the same.
    answerBoxes(IDOK);
    const int steps = undoSteps();
    clickAt({10, 10});
    EXPECT_EQ(op->ckGetStepMessageID(), 10709u);
    clickAt({10, 10});
    ASSERT_FALSE(boxes().empty());
    EXPECT_EQ(boxes().back().text, QStringLiteral("ゾーン内に配置できません。"));
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_NEAR(t->m_vtRef.x, before.x, 1e-12);
    // A valid zone.
    clickAt({10, 10});
    clickAt({40, 16});
    EXPECT_GT(undoSteps(), steps);
    EXPECT_GT(std::hypot(t->m_vtRef.x - before.x, t->m_vtRef.y - before.y), 1.0);
    EXPECT_EQ(op->ckGetEditMode(), 2) << "the command stays in the mode";
    EXPECT_EQ(op->ckGetPoint(), 1);
    undoEdit();
    EXPECT_NEAR(t->m_vtRef.x, before.x, 1e-9);
    EXPECT_NEAR(t->m_vtRef.y, before.y, 1e-9);
    EXPECT_DOUBLE_EQ(t->m_font.m_dCharPitch, fontBefore.m_dCharPitch) << "spacing undone with the move";
}

// A double click on the selected text opens the in-place edit with its string; the typed text
// goes to the text when a click elsewhere closes the edit; an emptied edit changes nothing.
TEST_F(SelModTextTest, DoubleClickEditsInPlace) {
    CZlAText* t = addText({0, 0}, QStringLiteral("AB"));
    setScale(20.0);
    const tagDVT2D inside{(t->m_vtBox[0].x + t->m_vtBox[2].x) / 2, (t->m_vtBox[0].y + t->m_vtBox[2].y) / 2};
    auto* op = dynamic_cast<CKOpSelText*>(clickSelect(inside));
    ASSERT_NE(op, nullptr) << (current() ? current()->ckClassName() : "none");
    doubleClickAt(inside);
    spin(20);
    ASSERT_TRUE(op->ckIsTextEditShown(view));
    QString shown;
    op->ckGetTextEditText(shown, view);
    EXPECT_EQ(shown, QStringLiteral("AB"));
    op->ckShowTextEdit(nullptr, view);
    QWidget* edit = QApplication::focusWidget();
    ASSERT_NE(edit, nullptr);
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClicks(edit, QStringLiteral("C"));
    spin(0);
    keepWindowPng("selmod_text_inplace.png");
    clickAt({inside.x + 12, inside.y + 12});
    spin(20);
    EXPECT_EQ(t->m_str, QStringLiteral("ABC"));
    undoEdit();
    EXPECT_EQ(t->m_str, QStringLiteral("AB"));
}
