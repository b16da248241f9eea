// The leader member: the one-line text dialog's 300 characters stored as 254, the two-row
// dialog, the marker page's row edit replacing only the rows that were edited, the pointer
// style dialog and the multi-line switch of leader texts.

#include "selmod_support.h"

#include "cmd/ops/edit/op_sel_llin.h"
#include "db/draw/kui.h"
#include "db/text/baln.h"
#include "db/text/llin.h"
#include "db/text/ltext.h"
#include "tests/db/leader_kinds_support.h"
#include "ui/dialogs/sty_mark_dialog.h"
#include "ui/dialogs/tx_lead_dialog.h"
#include "ui/kit/qn_edit_ml.h"

using selmodtest::SelModTest;

namespace {

const QChar kLlinBr(0xE084);

class LlinTest : public SelModTest {
protected:
    CZlEnt* addKind(int type, int i, const QString& text) {
        tvtest::LeaderEntPtr e = tvtest::leaderRecordSample(type, i);
        if (!text.isNull()) *const_cast<QString*>(e->cvGetStr()) = text;
        CZlEnt* raw = e.release();
        add(raw);
        raw->ckCalReg2D(nullptr, group());
        return raw;
    }
};

} // namespace

// A balloon: 300 characters typed in the one-line dialog are stored as their first 254; an
// empty answer changes nothing; the sheet shows the marker page under the balloon's title.
TEST_F(LlinTest, BalloonTextCutTo254AndEmptyRefused) {
    CZlEnt* b = addKind(23, 0, QStringLiteral("12"));
    auto* op = dynamic_cast<CKOpSelExLlin*>(selectEverything());
    ASSERT_NE(op, nullptr) << (current() ? current()->ckClassName() : "none");
    int count = 0;
    const int* pages = nullptr;
    EXPECT_EQ(op->ckGetPropSheetID(&count, &pages, nullptr), 10469);
    ASSERT_EQ(count, 4);
    EXPECT_EQ(pages[1], 10022);
    QString answer;
    plat::ModalDialogHandler previous = plat::setModalDialogHandler([&](const plat::ModalDialogRequest& r) {
        auto* d = dynamic_cast<CDlgTxLead*>(r.dialog);
        if (!d) return int(IDCANCEL);
        d->m_nMaxLength = 1000;
        if (auto* e = dynamic_cast<CqnEditML*>(tvui::GetDlgItem(d, CDlgTxLead::IDC_EDIT_STR))) e->SetWindowText(answer);
        return int(IDOK);
    });
    const int steps = undoSteps();
    op->ckSetCmdValue(101, 0, 0);
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_EQ(*b->cvGetStr(), QStringLiteral("12"));
    answer = QString(300, QLatin1Char('x'));
    op->ckSetCmdValue(101, 0, 0);
    plat::setModalDialogHandler(std::move(previous));
    EXPECT_LE(b->cvGetStr()->size(), 254);
    EXPECT_TRUE(b->cvGetStr()->startsWith(QStringLiteral("xxxx")));
    undoEdit();
    EXPECT_EQ(*b->cvGetStr(), QStringLiteral("12"));
}

// Two-row balloons "A|B" and "X|B": the lower row edited on the page replaces only the lower
// rows (the upper rows differ); with equal upper rows the whole text is written.
TEST_F(LlinTest, TwoRowEditReplacesOnlyTheEditedRows) {
    struct Case {
        const char* name;
        QString first, second;
        QString expectFirst, expectSecond;
    } cases[] = {
        {"upper rows differ", QStringLiteral("A") + kLlinBr + QStringLiteral("B"), QStringLiteral("X") + kLlinBr + QStringLiteral("B"),
         QStringLiteral("A") + kLlinBr + QStringLiteral("C"), QStringLiteral("X") + kLlinBr + QStringLiteral("C")},
        {"only lower rows differ", QStringLiteral("A") + kLlinBr + QStringLiteral("B"), QStringLiteral("A") + kLlinBr + QStringLiteral("D"),
         QStringLiteral("A") + kLlinBr + QStringLiteral("C"), QStringLiteral("A") + kLlinBr + QStringLiteral("C")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetSelection();
        group()->ckEmpty();
        CZlEnt* a = addKind(56, 0, c.first);
        CZlEnt* b = addKind(56, 1, c.second);
        auto* op = dynamic_cast<CKOpSelExLlin*>(selectEverything());
        ASSERT_NE(op, nullptr);
        op->ckGetPropSheetID(nullptr, nullptr, nullptr);
        EXPECT_TRUE(op->ckIsTwoRows());
        op->ckGetSelStr(0);
        op->ckSetEditStr(QStringLiteral("A") + kLlinBr + QStringLiteral("C"));
        // The page's row edit: 16 + bit 2 (the lower row was edited).
        EXPECT_TRUE(op->ckApplyStrEdit(16 | 2));
        EXPECT_EQ(*a->cvGetStr(), c.expectFirst);
        EXPECT_EQ(*b->cvGetStr(), c.expectSecond);
    }
}

// The pointer style dialog opens over the markers' font and pointer attributes; cancelling it
// records nothing. A leader text's multi-line switch flips every selected leader text in one
// step.
TEST_F(LlinTest, StyleDialogCancelAndMultiLineSwitch) {
    addKind(24, 0, QString());
    addKind(24, 1, QString());
    auto* op = dynamic_cast<CKOpSelExLlin*>(selectEverything());
    ASSERT_NE(op, nullptr);
    ASSERT_NE(op->ckGetSelFont(1), nullptr);
    ASSERT_NE(op->ckGetSelPtrAttr(1), nullptr);
    bool opened = false;
    plat::ModalDialogHandler previous = plat::setModalDialogHandler([&](const plat::ModalDialogRequest& r) {
        auto* d = dynamic_cast<CPdlgStyMark*>(r.dialog);
        if (!d) return int(IDCANCEL);
        opened = d->m_pFont && d->m_pPtrAttr && d->m_pFontMap && d->m_pPtrMap;
        return int(IDCANCEL);
    });
    int steps = undoSteps();
    op->ckSetCmdValue(102, 0, 0);
    plat::setModalDialogHandler(std::move(previous));
    EXPECT_TRUE(opened);
    EXPECT_EQ(undoSteps(), steps) << "cancelled";

    resetSelection();
    group()->ckEmpty();
    auto* t1 = dynamic_cast<CZlLtext*>(addKind(22, 0, QString()));
    auto* t2 = dynamic_cast<CZlLtext*>(addKind(22, 1, QString()));
    ASSERT_TRUE(t1 && t2);
    op = dynamic_cast<CKOpSelExLlin*>(selectEverything());
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->m_nMultiLine, 0) << "the inverse of the first one's switch";
    steps = undoSteps();
    op->OnBarMultiLine();
    EXPECT_EQ(t1->m_byMLA, 0);
    EXPECT_EQ(t2->m_byMLA, 0);
    EXPECT_GT(undoSteps(), steps);
    undoEdit();
    EXPECT_EQ(t1->m_byMLA, 1);
    EXPECT_EQ(t2->m_byMLA, 1);
}

// A double click on the text of the one selected balloon opens the in-place edit with its
// text; the typed text goes in at the next click as one undo step, cut to 254 characters; an
// emptied edit changes nothing.
TEST_F(LlinTest, InPlaceTextOfABalloon) {
    CZlEnt* b = addKind(23, 0, QStringLiteral("12"));
    tagDVT2D box[4];
    ASSERT_TRUE(b->ckVGetClipTextBox(nullptr, box));
    const tagDVT2D at{(box[0].x + box[2].x) / 2, (box[0].y + box[2].y) / 2};
    const tagDVT2D away = toDrawing(QPoint(8, 8));
    const struct {
        QString typed, stored;
    } cases[] = {{QStringLiteral("上下"), QStringLiteral("上下")},
                 {QString(300, QLatin1Char('y')), QString(254, QLatin1Char('y'))},
                 {QString(), QString(254, QLatin1Char('y'))}};
    for (const auto& c : cases) {
        auto* op = dynamic_cast<CKOpSelExLlin*>(clickSelect(at));
        ASSERT_NE(op, nullptr) << (current() ? current()->ckClassName() : "none");
        doubleClickAt(at);
        spin(20);
        ASSERT_TRUE(op->ckIsTextEditShown(view));
        QString shown;
        op->ckGetTextEditText(shown, view);
        EXPECT_EQ(shown, *b->cvGetStr());
        op->ckShowTextEdit(nullptr, view);
        QWidget* edit = QApplication::focusWidget();
        ASSERT_NE(edit, nullptr);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, c.typed, Qt::NoModifier);
        spin(0);
        if (c.typed.size() == 2) keepWindowPng("selmod_llin_inplace.png");
        const int steps = undoSteps();
        clickAt(away);
        spin(20);
        EXPECT_FALSE(op->ckIsTextEditShown(view));
        EXPECT_EQ(*b->cvGetStr(), c.stored) << c.typed.size();
        EXPECT_EQ(undoSteps(), steps + (c.typed.isEmpty() ? 0 : 1)) << c.typed.size();
        resetSelection();
    }
    undoEdit();
    EXPECT_EQ(*b->cvGetStr(), QStringLiteral("上下"));
}

// Node-edit mode of one leader line: another entity added to the selection keeps the member
// and is shown in the operation colour; with the deselect option a click on the leader line
// leaves it selected (and unflagged); with nothing selected a back step leaves the mode.
TEST_F(LlinTest, NodeEditKeepsTheLeaderLineAndShowsTheOthers) {
    const tagDVT2D pts[] = {{0, 0}, {10, 5}, {20, 5}};
    auto* leader = new CZlLlin(_CZlEntAttr(), 3, pts, 2.5, 3);
    const int li = add(leader);
    leader->ckCalReg2D(nullptr, group());
    const int other = add(new CZlLine(_CZlEntAttr(), {0, -20}, {20, -20}));
    group()->ckGetEntAt(other)->ckCalReg2D(nullptr, group());
    setScale(8.0);
    resetSelection();
    group()->ckIncSel(li);
    doc->OnChxSelOperate();
    spin(20);
    auto* op = dynamic_cast<CKOpSelExLlin*>(current());
    ASSERT_NE(op, nullptr) << (current() ? current()->ckClassName() : "none");
    ASSERT_TRUE(op->ckCanNodeEdit());
    op->ckSetCmdValue(103, 0, 0);
    ASSERT_TRUE(op->ckIsNodeEditMode());
    // The other line joins the selection: the member and its mode stay.
    clickAt({10, -20});
    spin(20);
    ASSERT_EQ(current(), op);
    ASSERT_TRUE(op->ckIsNodeEditMode());
    ASSERT_EQ(group()->ckGetSelCn(), 2);
    spin(20);
    const QImage shown = view->grab().toImage();
    const QColor ope = QColor::fromRgb(GetRValue(CKUi::sm_rgbOpe), GetGValue(CKUi::sm_rgbOpe), GetBValue(CKUi::sm_rgbOpe));
    int opeOnLine = 0;
    for (double x = 2.0; x <= 18.0; x += 1.0) {
        const QPoint at = toView({x, -20});
        for (int dy = -1; dy <= 1; ++dy) opeOnLine += shown.pixelColor(at.x(), at.y() + dy) == ope ? 1 : 0;
    }
    EXPECT_GE(opeOnLine, 12) << "the other selected line is drawn in the operation colour";
    CKDReg2D overlay;
    ASSERT_TRUE(op->ckGetOpeReg2D(overlay));
    EXPECT_LE(overlay.vmin.y, -20.0);
    keepWindowPng("selmod_llin_nodeedit.png");
    // The deselect option: a click on the leader line leaves it selected.
    const BOOL remove = doc->m_bSelRemove;
    doc->m_bSelRemove = 1;
    clickAt({4, 2});
    spin(20);
    EXPECT_TRUE(leader->ckIsSelected()) << "the leader line cannot be deselected while its nodes are edited";
    EXPECT_EQ(leader->m_wFlag & 0x20, 0) << "the pick exclusion ends with the click";
    doc->m_bSelRemove = remove;
    // Nothing selected: the back step leaves node editing.
    group()->ckExSelectAll(0, 0, 0, 0);
    op->ckBackStep(1);
    EXPECT_FALSE(op->ckIsNodeEditMode());
}
