// The string modify page over real string entities: rows split and joined as the entity
// group's row-wise change reads them, the two-row table of selections, one undo step per
// Apply, nothing applied for an empty string, and the sheet captions by selection code.

#include "propsheet_support.h"

#include "cmd/ops/edit/op_sel_llin.h"

#include "cmd/ops/core/op_select.h"
#include "cmd/pages/prop_pg_mark.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/text/atext.h"
#include "tests/db/text_entity_support.h"
#include "platform/dialogs.h"
#include "tests/support/test_env.h"
#include "ui/dialogs/tx_lead_dialog.h"
#include "ui/kit/qn_edit.h"
#include "ui/kit/qn_edit_ml.h"
#include "ui/kit/qn_message_box.h"
#include "ui/settings/stack_txt.h"

#include <QApplication>
#include <QImage>
#include <QAbstractButton>
#include <QTest>

using namespace sheettest;

namespace {

// The row break inside a string: one character from Unicode's private use area, so typed text does
// not normally contain it.
const QChar kBr(0xE084);

// The string modify command: selection and string page over the document's selection.
class MarkOp : public PageOp, public CKSelStrCache {
public:
    // twoRows chooses between the page with two row edits and the one with a single text edit; the
    // selection underneath is the same.
    MarkOp(CZlEntGrp* group, BOOL twoRows) : PageOp(10401, {10022}, 0), CKSelStrCache(group) {
        m_keepSel = TRUE;
        m_bTwoRows = twoRows;
    }
    int ckGetSelKind() override { return 103; }
};

class MarkPage : public SheetTest {
protected:
    void SetUp() override {
        SheetTest::SetUp();
        // The text history is shared by the whole program, so it is saved here and put back in
        // TearDown.
        m_savedStack = theStackTxt();
    }
    void TearDown() override {
        theStackTxt() = m_savedStack;
        SheetTest::TearDown();
    }
    CZlAText* add(const QString& s, double x = 0.0) {
        auto* e = new CZlAText(_CZlEntAttr(), tagDVT2D{x, 0.0}, texttest::strokeFont(3.5, 3.5), s);
        // Adding the entity between begin and end makes it a command of its own. The single undo
        // after an Apply then takes back the edit and leaves the entity in place.
        base()->ckOnCmdBegin(1, 0, nullptr);
        group()->ckInc(e, 1, 0, nullptr);
        base()->ckOnCmdEnd(1, nullptr);
        e->_ckSelOn();
        // The new entity was added last, so its index is the count less one. This has to come
        // after ckInc, when the count includes it.
        group()->_ckIncSelCnAr(e, group()->ckGetEntCn() - 1);
        return e;
    }
    CKPropPgTvMark* open(BOOL twoRows) {
        m_op = begin(new MarkOp(group(), twoRows));
        sheetFrame()->ckShow(8);
        sheetFrame()->activateWindow();
        // The frame is made the active window so that the edits really gain and lose the focus,
        // which the cut at 254 relies on.
        QApplication::setActiveWindow(sheetFrame());
        spin(0);
        return dynamic_cast<CKPropPgTvMark*>(sheet()->GetActivePage());
    }
    static CqnEdit* row(CKPropPage* page, int id) { return dynamic_cast<CqnEdit*>(tvui::GetDlgItem(page, id)); }
    static CqnEditML* text(CKPropPage* page) {
        return dynamic_cast<CqnEditML*>(tvui::GetDlgItem(page, CKPropPgTvMark::IDC_TEXT));
    }
    // A click into the row edit, its content selected and typed over (empty: deleted).
    static void typeRow(CKPropPage* page, int id, const QString& s) {
        // A null and an empty text do the same here, as both delete the content. The difference
        // between "leave alone" and "type nothing" is made by the caller, which skips the call for
        // a null string.
        CqnEdit* e = row(page, id);
        QTest::mouseClick(e, Qt::LeftButton, {}, QPoint(4, 4));
        e->selectAll();
        if (s.isEmpty())
            QTest::keyClick(e, Qt::Key_Delete);
        else
            QTest::keyClicks(e, s);
        spin(0);
    }
    void pressApply() {
        QWidget* apply = sheet()->GetApplyButton();
        ASSERT_NE(apply, nullptr);
        // A click on a disabled button does nothing, so the state is asserted first; otherwise a
        // refused Apply would show up only later as wrong strings.
        ASSERT_TRUE(apply->isEnabled());
        QTest::mouseClick(apply, Qt::LeftButton);
        spin(0);
    }
    MarkOp* m_op = nullptr;
    QStringList m_savedStack;
};

TEST(StrRows, SplitAndJoinAsTheGroupReadsThem) {
    struct Row {
        QString text, upper, lower;
    } rows[] = {
        {QStringLiteral("A") + kBr + QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("B")},
        {QStringLiteral("A"), QStringLiteral("A"), QString()},
        {QString(kBr) + QStringLiteral("D"), QString(), QStringLiteral("D")},
        {QStringLiteral("A") + kBr + QStringLiteral("B") + kBr + QStringLiteral("C"), QStringLiteral("A"),
         QStringLiteral("B") + kBr + QStringLiteral("C")},
        {QString(), QString(), QString()},
    };
    for (const Row& r : rows) {
        QString up, low;
        // The split is at the first break. A, B and C with two breaks give the upper row A and a
        // lower row of B, break, C, so a third line stays with the lower row.
        _kSplitStrRows(r.text, &up, &low);
        EXPECT_EQ(up, r.upper) << r.text.toStdString();
        EXPECT_EQ(low, r.lower) << r.text.toStdString();
        // Joining must give the text back for up to one break. A text that ends in its break is
        // left out, because an empty lower row is joined without one and the break would be lost.
        if (r.text.count(kBr) <= 1 && !(r.lower.isEmpty() && r.text.contains(kBr))) EXPECT_EQ(_kJoinStrRows(up, low), r.text);
    }
    // An empty upper row keeps its break when the lower row is not empty.
    EXPECT_EQ(_kJoinStrRows(QString(), QStringLiteral("D")), QString(kBr) + QStringLiteral("D"));
    // With no lower row the upper one stands alone, so a one-row string does not gain a break.
    EXPECT_EQ(_kJoinStrRows(QStringLiteral("X"), QString()), QStringLiteral("X"));
}

TEST(StrRows, SheetCaptionsBySelectionCode) {
    struct Row {
        int code;
        const char16_t* caption;
        BOOL twoRows;
    } rows[] = {
        {21, u"ﾌﾟﾛﾊﾟﾃｨ - ﾎﾟｲﾝﾀ - 引き出し線", 0},   {22, u"ﾌﾟﾛﾊﾟﾃｨ - ﾎﾟｲﾝﾀ - 文字引き出し線", 0},
        {23, u"ﾌﾟﾛﾊﾟﾃｨ - ﾎﾟｲﾝﾀ - ﾊﾞﾙｰﾝ", 0},       {24, u"ﾌﾟﾛﾊﾟﾃｨ - ﾎﾟｲﾝﾀ - ﾏｰｶｰ", 0},
        {56, u"ﾌﾟﾛﾊﾟﾃｨ - ﾎﾟｲﾝﾀ - 2段ﾊﾞﾙｰﾝ", 1},    {57, u"ﾌﾟﾛﾊﾟﾃｨ - ﾎﾟｲﾝﾀ - 2段ﾏｰｶｰ", 1},
        {105, u"ﾌﾟﾛﾊﾟﾃｨ - 選択 - 2段ﾎﾟｲﾝﾀ", 1},    {0, u"ﾌﾟﾛﾊﾟﾃｨ - 選択 - ﾎﾟｲﾝﾀ", 0},
        {103, u"ﾌﾟﾛﾊﾟﾃｨ - 選択 - ﾎﾟｲﾝﾀ", 0},
    };
    // One object goes through all the rows. The codes 0 and 103 come after 105, which sets the
    // mark, so they also show that it is cleared again.
    CKOpSelExLlin op;
    EXPECT_EQ(op.m_bTwoRows, 0);
    for (const Row& r : rows) {
        // The mark follows each code, set and cleared.
        EXPECT_EQ(_kSetLlinSelCode(op, r.code), QString::fromUtf16(r.caption)) << r.code;
        EXPECT_EQ(op.m_bTwoRows, r.twoRows) << r.code;
    }
}

// The acceptance table: two-row selections, the row typed, what each entity holds after Apply.
TEST_F(MarkPage, TwoRowTable) {
    // Same upper row, different lower rows: the upper edit is defined with A, the lower one
    // undefined.
    const QString ab = QStringLiteral("A") + kBr + QStringLiteral("B"), ac = QStringLiteral("A") + kBr + QStringLiteral("C");
    // start holds one string per entity and expect the strings after Apply in the same order. The
    // last row types "" as its upper text, which is empty but not null, so the row counts as typed
    // and is cleared.
    struct Row {
        const char* name;
        std::vector<QString> start;
        bool upperUndef, lowerUndef;
        QString upper, lower; // typed; null: untouched
        std::vector<QString> expect;
    } rows[] = {
        {"lower of two", {ab, ac}, false, true, QString(), QStringLiteral("D"),
         {QStringLiteral("A") + kBr + QStringLiteral("D"), QStringLiteral("A") + kBr + QStringLiteral("D")}},
        {"upper of two", {ab, ac}, false, true, QStringLiteral("X"), QString(),
         {QStringLiteral("X") + kBr + QStringLiteral("B"), QStringLiteral("X") + kBr + QStringLiteral("C")}},
        {"one-row balloons", {QStringLiteral("A"), QStringLiteral("B")}, true, false, QStringLiteral("X"), QString(),
         {QStringLiteral("X"), QStringLiteral("X")}},
        {"upper cleared", {QStringLiteral("A")}, false, false, QStringLiteral(""), QStringLiteral("D"),
         {QString(kBr) + QStringLiteral("D")}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        doc->ckClearSel(0, 2, 0);
        std::vector<CZlAText*> ents;
        double x = 0.0;
        // x grows by 20 for each entity, so they stand side by side and not on one spot.
        for (const QString& s : r.start) ents.push_back(add(s, x += 20.0));
        CKPropPgTvMark* page = open(TRUE);
        ASSERT_NE(page, nullptr);
        EXPECT_FALSE(text(page)->isVisible());
        EXPECT_TRUE(row(page, CKPropPgTvMark::IDC_UPPER)->isVisible());
        QString up0, low0;
        // An undefined row still shows the text of the first entity, so the expected texts come
        // from start[0] in every case. For the balloons A and B the upper edit shows A and is
        // undefined.
        _kSplitStrRows(r.start[0], &up0, &low0);
        EXPECT_EQ(row(page, CKPropPgTvMark::IDC_UPPER)->text(), up0);
        EXPECT_EQ(row(page, CKPropPgTvMark::IDC_LOWER)->text(), low0);
        EXPECT_EQ(bool(row(page, CKPropPgTvMark::IDC_UPPER)->IsUnDefState()), r.upperUndef);
        EXPECT_EQ(bool(row(page, CKPropPgTvMark::IDC_LOWER)->IsUnDefState()), r.lowerUndef);
        if (!r.upper.isNull()) typeRow(page, CKPropPgTvMark::IDC_UPPER, r.upper);
        if (!r.lower.isNull()) typeRow(page, CKPropPgTvMark::IDC_LOWER, r.lower);
        // A refresh keeps what was typed.
        page->ckUpdatePage(0);
        if (!r.upper.isNull()) EXPECT_EQ(row(page, CKPropPgTvMark::IDC_UPPER)->text(), r.upper);
        if (!r.lower.isNull()) EXPECT_EQ(row(page, CKPropPgTvMark::IDC_LOWER)->text(), r.lower);
        pressApply();
        // A row not typed keeps what each entity had: with X typed above, the strings with B and C
        // below become X over B and X over C, and the undefined lower row is not levelled to B.
        for (size_t i = 0; i < ents.size(); ++i) EXPECT_EQ(*ents[i]->cvGetStr(), r.expect[i]) << i;
        // One step takes every entity back.
        doc->ckOnEditUndo(nullptr);
        for (size_t i = 0; i < ents.size(); ++i) EXPECT_EQ(*ents[i]->cvGetStr(), r.start[i]) << i;
    }
}

// A page whose window went (taken off its sheet) starts afresh when it comes back on the same
// selection: a row typed before and never applied no longer counts as changed.
TEST_F(MarkPage, PageTakenOffItsSheetForgetsTheTypedRows) {
    const QString ab = QStringLiteral("A") + kBr + QStringLiteral("B"), ac = QStringLiteral("A") + kBr + QStringLiteral("C");
    CZlAText* a = add(ab, 20.0);
    CZlAText* b = add(ac, 40.0);
    CKPropPgTvMark* page = open(TRUE);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->m_nSelCount, 2);
    EXPECT_TRUE(page->m_bInitDone);
    // Typed but not applied: this is the state that must not survive the removal.
    typeRow(page, CKPropPgTvMark::IDC_UPPER, QStringLiteral("X"));
    EXPECT_TRUE(page->m_bUpperChanged);
    // The page object lives on after its removal and is added again below; what goes is its
    // window, and with it the selection count and the finished initialisation.
    sheet()->RemovePage(page);
    spin(0);
    EXPECT_EQ(page->m_nSelCount, 0);
    EXPECT_FALSE(page->m_bInitDone);
    sheet()->AddPage(page);
    sheet()->SetActivePage(page);
    spin(0);
    EXPECT_EQ(page->m_nSelCount, 2);
    EXPECT_TRUE(page->m_bInitDone);
    // The selection is the same as before, so the cleared marks come from the page starting afresh
    // and not from a change of entities.
    EXPECT_FALSE(page->m_bUpperChanged);
    EXPECT_FALSE(page->m_bLowerChanged);
    typeRow(page, CKPropPgTvMark::IDC_LOWER, QStringLiteral("D"));
    pressApply();
    // A over D and not X over D: the X typed before the removal has no effect on this Apply.
    EXPECT_EQ(*a->cvGetStr(), QStringLiteral("A") + kBr + QStringLiteral("D"));
    EXPECT_EQ(*b->cvGetStr(), QStringLiteral("A") + kBr + QStringLiteral("D"));
}

TEST_F(MarkPage, ClearedTextChangesNothing) {
    for (BOOL two : {FALSE, TRUE}) {
        SCOPED_TRACE(two);
        doc->ckClearSel(0, 2, 0);
        CZlAText* a = add(QStringLiteral("A") + kBr + QStringLiteral("B"));
        CKPropPgTvMark* page = open(two);
        ASSERT_NE(page, nullptr);
        // Adding the string may already allow an undo, so the test compares with this state and
        // does not expect a fixed one.
        const bool undoBefore = base()->ckIsUndoAble();
        if (two) {
            typeRow(page, CKPropPgTvMark::IDC_UPPER, QString());
            typeRow(page, CKPropPgTvMark::IDC_LOWER, QString());
        } else {
            // The multi-line edit takes mouse events in its viewport, so the click goes there and
            // not to the edit itself.
            QTest::mouseClick(text(page)->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
            text(page)->selectAll();
            QTest::keyClick(text(page), Qt::Key_Delete);
            spin(0);
        }
        // The page counts as changed and still refuses the Apply with false, leaving the string
        // and the undo state alone. An empty text thus does not wipe the selected strings.
        EXPECT_TRUE(page->m_bChanged);
        EXPECT_FALSE(page->ckApplyPage(0));
        EXPECT_EQ(*a->cvGetStr(), QStringLiteral("A") + kBr + QStringLiteral("B"));
        EXPECT_EQ(bool(base()->ckIsUndoAble()), undoBefore);
    }
}

TEST_F(MarkPage, OneStringUndefinedUntilTypedAndCutAt254) {
    CZlAText* a = add(QStringLiteral("left"));
    CZlAText* b = add(QStringLiteral("right"), 30.0);
    CKPropPgTvMark* page = open(FALSE);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(text(page)->isVisible());
    EXPECT_FALSE(row(page, CKPropPgTvMark::IDC_UPPER)->isVisible());
    EXPECT_TRUE(text(page)->IsUnDefState());
    // While undefined the edit shows the first entity's text, although the second one holds
    // "right".
    EXPECT_EQ(text(page)->GetWindowText(), QStringLiteral("left"));
    EXPECT_TRUE(sheetFrame()->grab().toImage().save(tvtest::artifactPath(QStringLiteral("propsheet_mark_page.png"))));
    // One character made of two UTF-16 units, used to put a pair across the limit.
    const QString pair = QString(QChar(char16_t(0xD83D))) + QChar(char16_t(0xDE00));
    QTest::mouseClick(text(page)->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    spin(0);
    // The click alone ends the undefined state and marks the page as changed, before any key is
    // pressed.
    EXPECT_FALSE(text(page)->IsUnDefState());
    EXPECT_TRUE(page->m_bChanged);
    text(page)->SetSel(0, -1);
    // 253 letters, the pair and "tail" make 259 units. A plain cut at 254 would keep the first
    // half of the pair, so the cut goes back to 253.
    text(page)->ReplaceSel(QString(253, QChar(u'w')) + pair + QStringLiteral("tail"));
    // The text is cut when the edit loses the focus, so the focus goes to the Apply button before
    // the result is read.
    sheet()->GetApplyButton()->setFocus();
    spin(0);
    // The pair would be split at 254: it goes whole.
    EXPECT_EQ(text(page)->GetWindowText(), QString(253, QChar(u'w')));
    pressApply();
    EXPECT_EQ(*a->cvGetStr(), QString(253, QChar(u'w')));
    EXPECT_EQ(*b->cvGetStr(), QString(253, QChar(u'w')));
}

// "文字編集(&E)..." in two-row mode: the two-line dialog gets both rows; each non-empty row it
// returns goes into its edit and counts as typed.
TEST_F(MarkPage, TwoRowTextDialogFillsTheRows) {
    // button is what the handler returns for the dialog, upper and lower what it writes into the
    // edits. In the second case the empty lower text is not taken over, so B stays and U over B
    // results. Cancel needs no expected string.
    struct Row {
        int button;
        const char* upper;
        const char* lower;
        QString expect;
    } rows[] = {
        {IDOK, "U", "L", QStringLiteral("U") + kBr + QStringLiteral("L")},
        {IDOK, "U", "", QStringLiteral("U") + kBr + QStringLiteral("B")},
        {IDCANCEL, "Z", "Z", QString()},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.upper);
        doc->ckClearSel(0, 2, 0);
        CZlAText* a = add(QStringLiteral("A") + kBr + QStringLiteral("B"));
        CKPropPgTvMark* page = open(TRUE);
        ASSERT_NE(page, nullptr);
        QString shown1, shown2;
        plat::ModalDialogHandler previous = plat::setModalDialogHandler([&](const plat::ModalDialogRequest& q) {
            auto* d = static_cast<QWidget*>(q.dialog);
            auto* e1 = dynamic_cast<CqnEdit*>(tvui::GetDlgItem(d, CDlgTxLead2::IDC_EDIT_STR1));
            auto* e2 = dynamic_cast<CqnEdit*>(tvui::GetDlgItem(d, CDlgTxLead2::IDC_EDIT_STR2));
            // The texts are read before they are overwritten, to check that the dialog was given
            // both rows of the entity.
            shown1 = e1->text();
            shown2 = e2->text();
            e1->setText(QString::fromLatin1(r.upper));
            e2->setText(QString::fromLatin1(r.lower));
            return r.button;
        });
        QTest::mouseClick(static_cast<QAbstractButton*>(tvui::GetDlgItem(page, CKPropPgTvMark::IDC_TEXT_EDIT)), Qt::LeftButton);
        spin(0);
        plat::setModalDialogHandler(std::move(previous));
        EXPECT_EQ(shown1, QStringLiteral("A"));
        EXPECT_EQ(shown2, QStringLiteral("B"));
        // Z is written into both edits before the Cancel as well, so an unchanged page shows that
        // the button decides and not the text left in the dialog.
        EXPECT_EQ(bool(page->m_bChanged), r.button == IDOK);
        if (r.button == IDOK) {
            pressApply();
            EXPECT_EQ(*a->cvGetStr(), r.expect);
        }
    }
}

} // namespace
