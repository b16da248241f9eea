// The text modify page over real texts: the undefined string of differing texts, Apply as one
// undoable step, no empty string ever applied, the length limit of a pasted string, the text
// entry dialog, and the placement modes that hand a typed point to the command.

#include "propsheet_support.h"

#include "cmd/pages/prop_pg_text.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/text/atext.h"
#include "platform/dialogs.h"
#include "tests/db/text_entity_support.h"
#include "tests/support/test_env.h"
#include "ui/dialogs/tx_lead_dialog.h"
#include "ui/kit/qn_edit.h"
#include "ui/kit/qn_edit_ml.h"
#include "ui/kit/qn_message_box.h"
#include "ui/settings/stack_txt.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <QTest>

using namespace sheettest;

namespace {

// The text modify command: page list selection, text page; it records the typed points.
class TextOp : public PageOp, public CKSelTextCache {
public:
    // The selection has to outlive the change of command, because the tests select their texts
    // before open() starts this one.
    explicit TextOp(CZlEntGrp* group) : PageOp(10401, {10021}, 0), CKSelTextCache(group) { m_keepSel = TRUE; }
    int ckGetSelKind() override { return 10; }
    // The point is just stored, in order of arrival, so a test can check how many points were
    // handed over as well as their coordinates.
    int ckInputCoord(double a, double b) override {
        typed.push_back({a, b});
        return 1;
    }
    std::vector<tagDVT2D> typed;
};

class TextPage : public SheetTest {
protected:
    void SetUp() override {
        SheetTest::SetUp();
        // Apply puts the new string at the front of this shared list, so the list is saved here
        // and put back in TearDown().
        m_savedStack = theStackTxt();
    }
    void TearDown() override {
        theStackTxt() = m_savedStack;
        SheetTest::TearDown();
    }
    // Each call adds its text as a step of its own and adds it to the selection, so two calls
    // leave two texts selected. That alone changes the page: the mode combo is then disabled.
    CZlAText* text(const QString& s, const tagDVT2D& at = {0.0, 0.0}) {
        auto* e = new CZlAText(_CZlEntAttr(), at, texttest::strokeFont(3.5, 3.5), s);
        base()->ckOnCmdBegin(1, 0, nullptr);
        group()->ckInc(e, 1, 0, nullptr);
        base()->ckOnCmdEnd(1, nullptr);
        e->_ckSelOn();
        group()->_ckIncSelCnAr(e, group()->ckGetEntCn() - 1);
        return e;
    }
    CKPropPgTvText* open() {
        m_op = begin(new TextOp(group()));
        sheetFrame()->ckShow(8);
        sheetFrame()->activateWindow();
        // The tests type into edits and ask for QApplication::focusWidget(), which needs an active
        // window.
        QApplication::setActiveWindow(sheetFrame());
        spin(0);
        return dynamic_cast<CKPropPgTvText*>(sheet()->GetActivePage());
    }
    static CqnEditML* edit(CKPropPage* page) {
        return dynamic_cast<CqnEditML*>(tvui::GetDlgItem(page, CKPropPgTvText::IDC_TEXT));
    }
    static QWidget* item(CKPropPage* page, int id) { return tvui::GetDlgItem(page, id); }
    // A click into the text edit, everything selected and the text typed over it.
    static void typeText(CKPropPage* page, const QString& s) {
        CqnEditML* e = edit(page);
        // The edit is a scroll area, so mouse events belong to its viewport while keys go to the
        // edit itself.
        QTest::mouseClick(e->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        e->selectAll();
        // keyClicks() with an empty string sends nothing and would leave the selected text in
        // place, so clearing takes a Delete.
        if (s.isEmpty())
            QTest::keyClick(e, Qt::Key_Delete);
        else
            QTest::keyClicks(e, s);
        spin(0);
    }
    void pressApply() {
        QWidget* apply = sheet()->GetApplyButton();
        ASSERT_NE(apply, nullptr);
        ASSERT_TRUE(apply->isEnabled());
        QTest::mouseClick(apply, Qt::LeftButton);
        spin(0);
    }
    // The timed message windows shown so far.
    static QList<CqnMessageBox*> messageWindows() {
        // Hidden windows are left out, so a message put away earlier does not count again.
        QList<CqnMessageBox*> out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* m = dynamic_cast<CqnMessageBox*>(w); m && m->isVisible()) out.append(m);
        return out;
    }
    TextOp* m_op = nullptr;
    QStringList m_savedStack;
};

TEST_F(TextPage, DifferingStringsUndefinedUntilTyped) {
    CZlAText* a = text(QStringLiteral("abc"));
    CZlAText* b = text(QStringLiteral("xyz"), {10.0, 0.0});
    CKPropPgTvText* page = open();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(edit(page)->IsUnDefState());
    EXPECT_FALSE(item(page, CKPropPgTvText::IDC_MODE)->isEnabled());
    EXPECT_EQ(dynamic_cast<QComboBox*>(item(page, CKPropPgTvText::IDC_MODE))->currentIndex(), 0);
    EXPECT_FALSE(sheet()->GetApplyButton()->isEnabled());
    EXPECT_TRUE(sheetFrame()->grab().toImage().save(tvtest::artifactPath(QStringLiteral("propsheet_text_undefined.png"))));

    // An Apply without typing changes nothing and records no step.
    const bool undoBefore = base()->ckIsUndoAble();
    EXPECT_TRUE(page->OnApply());
    // Setting the flag by hand takes ckApplyPage() past a test for changes while the string is
    // still undefined. It has to report success and yet write nothing to either text.
    page->m_bChanged = TRUE;
    EXPECT_TRUE(page->ckApplyPage(0));
    // Cleared again, so that the check after typing sees the flag set by the edit and not by this
    // test.
    page->m_bChanged = FALSE;
    EXPECT_EQ(*a->cvGetStr(), QStringLiteral("abc"));
    EXPECT_EQ(*b->cvGetStr(), QStringLiteral("xyz"));
    EXPECT_EQ(bool(base()->ckIsUndoAble()), undoBefore);

    typeText(page, QStringLiteral("new"));
    EXPECT_FALSE(edit(page)->IsUnDefState());
    EXPECT_TRUE(page->m_bChanged);
    pressApply();
    EXPECT_EQ(*a->cvGetStr(), QStringLiteral("new"));
    EXPECT_EQ(*b->cvGetStr(), QStringLiteral("new"));
    EXPECT_EQ(theStackTxt().front(), QStringLiteral("new"));
    // One step.
    doc->ckOnEditUndo(nullptr);
    EXPECT_EQ(*a->cvGetStr(), QStringLiteral("abc"));
    EXPECT_EQ(*b->cvGetStr(), QStringLiteral("xyz"));
}

TEST_F(TextPage, SameStringsShownAndEmptyNeverApplied) {
    // The texts differ in position alone, which must not make the string undefined.
    CZlAText* a = text(QStringLiteral("same"), {12.5, -3.25});
    CZlAText* b = text(QStringLiteral("same"));
    CKPropPgTvText* page = open();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(edit(page)->IsUnDefState());
    EXPECT_EQ(edit(page)->GetWindowText(), QStringLiteral("same"));
    typeText(page, QString());
    EXPECT_TRUE(page->m_bChanged);
    // An empty string is refused with FALSE, unlike an undefined one, for which the same call
    // returns TRUE and skips the write.
    EXPECT_FALSE(page->ckApplyPage(0));
    EXPECT_EQ(*a->cvGetStr(), QStringLiteral("same"));
    EXPECT_EQ(*b->cvGetStr(), QStringLiteral("same"));
}

// A pasted string over 65,526 units is cut there on leaving the edit (message 2165 in the timed
// message window), never leaving a lone surrogate, and applied so.
TEST_F(TextPage, PastedLongStringCutOnLeaving) {
    // One character outside the basic plane, stored as two UTF-16 units that must stay together.
    const QString pair = QString(QChar(char16_t(0xD83D))) + QChar(char16_t(0xDE00));
    struct Row {
        QString pasted;
        QString expect;
    } rows[] = {
        {QString(70000, u'a'), QString(65526, u'a')},
        {QString(65525, u'k') + pair + QStringLiteral("zz"), QString(65525, u'k')},
        {QString(65524, u'k') + pair + QStringLiteral("zz"), QString(65524, u'k') + pair},
    };
    // In the second row the pair takes units 65526 and 65527, so a cut at the limit would split it
    // and the result stops at 65525. In the third row the pair ends exactly at 65526 and stays
    // whole.
    for (const Row& r : rows) {
        // The text of the row before must leave the selection: with two texts the mode combo is
        // disabled and could not take the focus below.
        doc->ckClearSel(0, 2, 0);
        CZlAText* t = text(QStringLiteral("short"));
        CKPropPgTvText* page = open();
        ASSERT_NE(page, nullptr);
        // A message from the row before may still be on screen and would spoil the count of one.
        for (CqnMessageBox* m : messageWindows()) m->hide();
        QApplication::clipboard()->setText(r.pasted);
        CqnEditML* e = edit(page);
        QTest::mouseClick(e->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        e->selectAll();
        QTest::keySequence(e, QKeySequence::Paste);
        spin(0);
        // The paste itself goes in whole, 70000 units in the first row; the limit acts when the
        // focus leaves.
        EXPECT_EQ(e->GetWindowTextLength(), r.pasted.size());
        item(page, CKPropPgTvText::IDC_MODE)->setFocus();
        spin(0);
        EXPECT_EQ(e->GetWindowText(), r.expect);
        // The focus was sent to the mode combo, but after the cut it is back in the edit, where
        // the shortened string can be seen.
        EXPECT_EQ(QApplication::focusWidget(), e);
        const QList<CqnMessageBox*> shown = messageWindows();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown.front()->text().contains(QStringLiteral("65526"))) << shown.front()->text().toStdString();
        pressApply();
        EXPECT_EQ(*t->cvGetStr(), r.expect);
    }
}

TEST_F(TextPage, TextEntryDialogReplacesContent) {
    // OK with "A\r\nB" replaces the string, Cancel drops "zzz", and OK with nothing typed counts
    // as no change, so the old string stays and Apply remains disabled.
    struct Row {
        int button;
        QString typed;
        bool replaced;
    } rows[] = {{IDOK, QStringLiteral("A\r\nB"), true}, {IDCANCEL, QStringLiteral("zzz"), false}, {IDOK, QString(), false}};
    for (const Row& r : rows) {
        doc->ckClearSel(0, 2, 0);
        CZlAText* t = text(QStringLiteral("old"));
        CKPropPgTvText* page = open();
        ASSERT_NE(page, nullptr);
        // Stays 0 if no dialog is opened, which makes the comparison with the template id fail.
        UINT seen = 0;
        QString shown;
        plat::ModalDialogHandler previous = plat::setModalDialogHandler([&](const plat::ModalDialogRequest& q) {
            seen = q.templateId;
            auto* e = dynamic_cast<CqnEditML*>(tvui::GetDlgItem(static_cast<QWidget*>(q.dialog), CDlgTxLead::IDC_EDIT_STR));
            if (e) {
                // Read before it is overwritten, to prove that the dialog opened with the page's
                // string.
                shown = e->GetWindowText();
                e->SetWindowText(r.typed);
            }
            return r.button;
        });
        QTest::mouseClick(static_cast<QPushButton*>(item(page, CKPropPgTvText::IDC_TEXT_EDIT)), Qt::LeftButton);
        spin(0);
        // The handler refers to locals of this pass, so it is replaced before they go.
        plat::setModalDialogHandler(std::move(previous));
        EXPECT_EQ(seen, CDlgTxLead::IDD);
        EXPECT_EQ(shown, QStringLiteral("old"));
        EXPECT_EQ(edit(page)->GetWindowText(), r.replaced ? r.typed : QStringLiteral("old"));
        EXPECT_EQ(bool(page->m_bChanged), r.replaced);
        EXPECT_EQ(sheet()->GetApplyButton()->isEnabled(), r.replaced);
        if (r.replaced) {
            pressApply();
            // The line break is stored as the same CR LF pair that was typed.
            EXPECT_EQ(*t->cvGetStr(), QStringLiteral("A\r\nB"));
        }
    }
}

// Mode "中央揃え": the point edits take over from the string; x, Enter, y, Enter hands the
// typed point to the command.
TEST_F(TextPage, CentredModeHandsTypedPointToCommand) {
    // Just one text, since the mode can be chosen only while a single text is selected.
    text(QStringLiteral("one"), {10.0, 20.0});
    CKPropPgTvText* page = open();
    ASSERT_NE(page, nullptr);
    auto* mode = dynamic_cast<QComboBox*>(item(page, CKPropPgTvText::IDC_MODE));
    ASSERT_TRUE(mode->isEnabled());
    EXPECT_FALSE(item(page, CKPropPgTvText::IDC_POS_X)->isEnabled());
    // Chosen from the drop list with the mouse.
    mode->showPopup();
    spin(0);
    QAbstractItemView* list = mode->view();
    // The row in the list is also the mode number: entry 5 gives ckGetEditMode() 5.
    const QPoint at = list->visualRect(list->model()->index(5, 0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    spin(0);
    EXPECT_EQ(m_op->ckGetEditMode(), 5);
    EXPECT_EQ(mode->currentText(), QStringLiteral(u"中央揃え"));
    for (int id : {CKPropPgTvText::IDC_POS_X, CKPropPgTvText::IDC_POS_Y}) EXPECT_TRUE(item(page, id)->isEnabled());
    for (int id : {CKPropPgTvText::IDC_TEXT, CKPropPgTvText::IDC_TEXT_EDIT}) EXPECT_FALSE(item(page, id)->isEnabled());

    EXPECT_TRUE(sheetFrame()->grab().toImage().save(tvtest::artifactPath(QStringLiteral("propsheet_text_page.png"))));

    auto* x = dynamic_cast<CqnEdit*>(item(page, CKPropPgTvText::IDC_POS_X));
    auto* y = dynamic_cast<CqnEdit*>(item(page, CKPropPgTvText::IDC_POS_Y));
    x->setFocus();
    x->selectAll();
    QTest::keyClicks(x, QStringLiteral("30"));
    QTest::keyClick(x, Qt::Key_Return);
    spin(0);
    EXPECT_EQ(QApplication::focusWidget(), y);
    // Enter in x just moves on to y; a point handed over here would have no typed y yet.
    EXPECT_TRUE(m_op->typed.empty());
    y->selectAll();
    QTest::keyClicks(y, QStringLiteral("40.5"));
    QTest::keyClick(y, Qt::Key_Return);
    spin(0);
    ASSERT_EQ(m_op->typed.size(), 1u);
    // 30 and 40.5 are exact in binary, so the comparison needs no tolerance.
    EXPECT_EQ(m_op->typed[0].x, 30.0);
    EXPECT_EQ(m_op->typed[0].y, 40.5);
}

TEST_F(TextPage, SeveralTextsForceStringMode) {
    text(QStringLiteral("p"));
    CKPropPgTvText* page = open();
    ASSERT_NE(page, nullptr);
    m_op->ckSetEditMode(3);
    EXPECT_EQ(m_op->ckGetEditMode(), 3);
    text(QStringLiteral("q"));
    // Adding the second text does not reset the mode by itself in this test; reading the selection
    // again finds two texts and drops mode 3 to 0.
    m_op->ckGetSelTextEnt(FALSE);
    EXPECT_EQ(m_op->ckGetEditMode(), 0);
    // With two texts a request for another mode is refused, not kept for later.
    m_op->ckSetEditMode(4);
    EXPECT_EQ(m_op->ckGetEditMode(), 0);
    // The page is refreshed by hand, so that its controls follow the selection made behind its
    // back.
    page->ckUpdatePage(0);
    EXPECT_FALSE(item(page, CKPropPgTvText::IDC_MODE)->isEnabled());
    EXPECT_TRUE(edit(page)->isEnabled());
}

} // namespace
