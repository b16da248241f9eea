// The pop-up editor of a validated edit whose text no longer fits: opened over the edit with
// the range, Enter keeps what was typed there and Escape discards it; it stays on the screen.

#include "platform/dialogs.h"
#include "tests/ui/kit_qn_edit_support.h"
#include "ui/kit/qn_edit_ext.h"

#include <QLabel>

#include <functional>

using namespace qnedit_test;

namespace {

// Answers the pop-up editor in place of a person. Each test puts its steps in answer, and the size
// of requests tells how often a dialog was opened.
class QnEditExtTest : public QnEditTest {
protected:
    void SetUp() override {
        QnEditTest::SetUp();
        // The template is recorded before the dialog is looked at, so an unexpected dialog shows
        // up in requests as well. Another kind of dialog, or a test that has set no answer, gets
        // Cancel.
        previousModal = plat::setModalDialogHandler([this](const plat::ModalDialogRequest& r) {
            requests.push_back(r.templateId);
            auto* editor = dynamic_cast<CDlgQnEditExt*>(r.dialog);
            return editor && answer ? answer(editor) : IDCANCEL;
        });
    }
    void TearDown() override {
        // The handler holds this fixture's pointer, so it is replaced before the fixture goes
        // away. The order is the reverse of SetUp.
        plat::setModalDialogHandler(previousModal);
        QnEditTest::TearDown();
    }
    // A double edit that opens the editor, 120 pixels wide.
    CqnEdit* wideEdit() {
        auto* edit = host->add(1001);
        edit->setFixedWidth(120);
        // The upper limit is far above what the tests type: 25 digits are about 1.2e24 and forty
        // ones about 1.1e39. The long texts are therefore valid, and only their width matters.
        edit->SetRange(QNEDIT_KIND_DOUBLE, 0, 1e40);
        edit->SetOrgValue(5);
        // The first argument sets bits and the second clears them, the other way round from MFC's
        // ModifyStyle.
        edit->ModifyAttr(QNEDIT_EXTEND, 0);
        return edit;
    }

    std::function<int(CDlgQnEditExt*)> answer;
    std::vector<UINT> requests;
    plat::ModalDialogHandler previousModal;
};

TEST_F(QnEditExtTest, EnterKeepsAndEscapeDiscards) {
    CqnEdit* edit = wideEdit();
    showActive();
    edit->setFocus();
    const QString longText = QStringLiteral("1234567890123456789012345");

    // Typing until the first character scrolls out opens the editor once the key is handled.
    QString seenText, seenLabel;
    DWORD seenAttr = 0;
    // Runs while the main edit's event processing is still waiting for the modal editor, so what
    // it sees is stored in locals and compared after the editor has closed.
    answer = [&](CDlgQnEditExt* editor) {
        CqnEdit* inner = editor->innerEdit();
        EXPECT_EQ(tvui::GetDlgItem(editor, 26721), inner);
        EXPECT_EQ(tvui::GetDlgItem(editor, 26722), editor->label());
        seenText = inner->text();
        seenLabel = editor->label()->text();
        seenAttr = inner->GetAttr();
        EXPECT_EQ(inner->GetOrgValue(), 5);
        QCoreApplication::processEvents(); // the posted caret move
        EXPECT_EQ(inner->cursorPosition(), int(inner->text().size())) << "the caret at the end";
        EXPECT_FALSE(inner->hasSelectedText());
        EXPECT_GT(inner->width(), edit->width());
        editor->grab().save(tvtest::artifactPath(QStringLiteral("kit_qn_edit_popup.png")));
        QTest::keyClicks(inner, QStringLiteral("7"));
        QTest::keyClick(inner, Qt::Key_Return);
        EXPECT_FALSE(editor->isVisible()) << "Enter ends the editor";
        // Presses no button: Enter has already ended the editor, and its result must stand.
        return 0;
    };
    int typed = 0;
    // One key at a time with the events run after each, because the opening is put off until the
    // key is handled. The count goes up before the condition is tested, so typed includes the key
    // that opened the editor.
    for (; typed < longText.size() && requests.empty(); ++typed) {
        QTest::keyClicks(edit, longText.mid(typed, 1));
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(requests, std::vector<UINT>{26015});
    // Only a lower bound, since the width of the digits in the font decides the exact count.
    EXPECT_GT(typed, 8) << "not before the text is too long";
    const QString shown = longText.left(typed);
    EXPECT_EQ(seenText, shown);
    EXPECT_EQ(seenLabel, QStringLiteral("数値の入力範囲: 0 ～ 1e+040"));
    EXPECT_TRUE(seenAttr & QNEDIT_POPUPEDIT);
    EXPECT_TRUE(seenAttr & QNEDIT_SILENT);
    EXPECT_TRUE((seenAttr & (QNEDIT_ORGSET | QNEDIT_ORGFIXED)) == (QNEDIT_ORGSET | QNEDIT_ORGFIXED));
    // QNEDIT_EXTEND must be off in the inner edit, as it is the bit that lets an edit open an
    // editor of its own.
    EXPECT_FALSE(seenAttr & (QNEDIT_ENTER | QNEDIT_TAB | QNEDIT_EXTEND | QNEDIT_UNDEF));
    EXPECT_EQ(seenAttr & QNEDIT_KIND, DWORD(QNEDIT_KIND_DOUBLE));

    // The 7 was typed with the caret at the end, so it follows the digits that were there when the
    // editor opened.
    EXPECT_EQ(edit->text(), shown + u'7');
    EXPECT_TRUE(edit->GetModify());
    EXPECT_EQ(edit->GetOrgValue(), 5) << "the org value is kept";
    EXPECT_EQ(host->focusWidget(), edit);
    QCoreApplication::processEvents();
    EXPECT_EQ(requests.size(), 1u) << "taking the text opens no second editor";

    // Escape: the text stays as it was.
    const QString before = edit->text();
    answer = [](CDlgQnEditExt* editor) {
        QCoreApplication::processEvents();
        QTest::keyClicks(editor->innerEdit(), QStringLiteral("99"));
        QTest::keyClick(editor->innerEdit(), Qt::Key_Escape);
        EXPECT_FALSE(editor->isVisible());
        return 0;
    };
    edit->setFocus();
    // Puts the caret at the end with nothing selected, so the next key adds to the text instead of
    // replacing it. The text is still too long, so that one key opens the editor again.
    edit->end(false);
    QTest::keyClicks(edit, QStringLiteral("1"));
    QCoreApplication::processEvents();
    ASSERT_EQ(requests.size(), 2u);
    // The 1 was typed in the edit itself and stays; the 99 typed in the editor is dropped.
    EXPECT_EQ(edit->text(), before + u'1');

    // An invalid text taken from the editor is checked and restored with the message.
    answer = [](CDlgQnEditExt* editor) {
        // -1 lies below the range's lower limit of 0. The edit refuses it, shows one message and
        // goes back to its org value 5, still marked as modified.
        editor->innerEdit()->SetWindowText(QStringLiteral("-1"));
        return IDOK;
    };
    QTest::keyClicks(edit, QStringLiteral("2"));
    QCoreApplication::processEvents();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(edit->text(), QStringLiteral("5"));
    EXPECT_TRUE(edit->GetModify());
    EXPECT_EQ(boxes.requests().size(), 1u);
    EXPECT_EQ(CqnEdit::QNEDIT_ERRNO, nullptr);
}

TEST_F(QnEditExtTest, OnlyWithTheBitAndForTheUser) {
    CqnEdit* edit = wideEdit();
    showActive();
    const QString longText(40, u'1');
    // A long text set by the program shows its start and opens nothing.
    edit->SetWindowText(longText);
    QCoreApplication::processEvents();
    EXPECT_TRUE(requests.empty());
    EXPECT_EQ(edit->cursorPosition(), 0);

    // Takes the bit away while the text is already too long, so the next key would open the editor
    // if the width alone decided.
    edit->ModifyAttr(0, QNEDIT_EXTEND);
    edit->end(false);
    QTest::keyClicks(edit, QStringLiteral("2"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(requests.empty()) << "without bit 20";

    // The text kind keeps the template's label.
    edit->ModifyAttr(QNEDIT_EXTEND, 0);
    edit->SetRange(QNEDIT_KIND_TEXT, 0, 100);
    // Starts with a text the label does not have, so the check below fails if the answer never
    // runs.
    QString label = QStringLiteral("x");
    answer = [&](CDlgQnEditExt* editor) {
        label = editor->label()->text();
        return IDCANCEL;
    };
    QTest::keyClicks(edit, QStringLiteral("3"));
    QCoreApplication::processEvents();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(label, QString());
}

// KeepInside works on plain numbers and needs no window, so edges and a second screen can be
// tested whatever desktop the test runs on.
TEST(QnEditExtPlacement, KeptInsideTheDesktop) {
    const CRect d(0, 0, 1000, 800);
    struct Case {
        const char* what;
        CRect desk;
        CPoint pos;
        CSize size;
        CPoint expected;
    };
    // A position is moved back by as much as the window sticks out: at the right edge 900 + 300
    // passes 1000, so x becomes 1000 - 300 = 700. The left and top edges win over that: a width of
    // 1200 would give -200, which is raised to 0. On the second screen the limits are 1000 and
    // 2000, so 1900 becomes 1700.
    const Case cases[] = {
        {"inside", d, {100, 100}, {300, 60}, {100, 100}},
        {"right edge", d, {900, 100}, {300, 60}, {700, 100}},
        {"bottom edge", d, {100, 780}, {300, 60}, {100, 740}},
        {"corner", d, {990, 790}, {300, 60}, {700, 740}},
        {"wider than the desktop", d, {100, 100}, {1200, 60}, {0, 100}},
        {"negative", d, {-50, -20}, {300, 60}, {0, 0}},
        {"second screen", {1000, 0, 2000, 800}, {1900, 10}, {300, 60}, {1700, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CPoint p = CDlgQnEditExt::KeepInside(c.desk, c.pos, c.size);
        EXPECT_EQ(p.x, c.expected.x);
        EXPECT_EQ(p.y, c.expected.y);
    }
}

} // namespace
