// The password gate before a drawing is opened and its prompt.

#include "tests/cmd/docopen_support.h"

#include "ui/files/pwd_check.h"
#include "ui/kit/ctrl_id.h"

#include <QLineEdit>
#include <QRandomGenerator>
#include <QTest>

namespace {

using docopen::DocOpenTest;
using docopen::ModalAnswer;

// The result is null when the control found is not a QLineEdit, so each caller checks it before
// use.
QLineEdit* entryOf(const plat::ModalDialogRequest& r) {
    return qobject_cast<QLineEdit*>(tvui::GetDlgItem(qobject_cast<QWidget*>(r.dialog), CDlgFilePwdCheck::IDC_PASSWORD));
}

// Types the text into the prompt's entry and presses the button.
ModalAnswer typing(const QString& text, int button = IDOK) {
    // The lambda copies the text and the button because it runs only when the prompt is shown,
    // after this function has returned. ModalAnswer can be neither copied nor moved and its
    // handler holds its own address, so it must be returned directly as a temporary, which is then
    // built in the caller's variable.
    return ModalAnswer([text, button](const plat::ModalDialogRequest& r) {
        EXPECT_EQ(r.templateId, CDlgFilePwdCheck::IDD);
        QLineEdit* entry = entryOf(r);
        EXPECT_NE(entry, nullptr);
        // An ASSERT macro cannot be used in a lambda that returns a value, so the failure is
        // recorded above and the prompt is cancelled here.
        if (!entry) return int(IDCANCEL);
        entry->clear();
        QTest::keyClicks(entry, text);
        return button;
    });
}

TEST_F(DocOpenTest, GateAsksOnlyForDrawingsWithAPassword) {
    const QString plain = file(QStringLiteral("plain.tvg"));
    const QString locked = file(QStringLiteral("locked.tvg"));
    const QString symbol = file(QStringLiteral("locked.syd"));
    const QString dxf = file(QStringLiteral("x.dxf"));
    const QString damaged = file(QStringLiteral("damaged.tvg"));
    ASSERT_TRUE(docopen::writeDrawing(plain, {}));
    ASSERT_TRUE(docopen::writeDrawing(locked, {{{0, 0}, {1, 1}}}, QStringLiteral("ABC")));
    ASSERT_TRUE(docopen::writeDrawing(symbol, {}, QStringLiteral("ABC")));
    ASSERT_TRUE(docopen::writeBytes(dxf, "0\nEOF\n"));
    // Sixty-four equal bytes are enough to exist as a file but give no readable attributes, unlike
    // the missing file, which passes the gate.
    ASSERT_TRUE(docopen::writeBytes(damaged, QByteArray(64, '\x07')));
    // The result is 1 when opening may go on and 0 when it is refused; prompts counts the modal
    // dialogs, and boxes lists the message ids in the order shown.
    struct Case {
        QString path;
        QString typed;
        int button;
        int result;
        int prompts;
        std::vector<UINT> boxes;
    } cases[] = {
        {plain, {}, IDOK, 1, 0, {}},
        {dxf, {}, IDOK, 1, 0, {}},
        {file(QStringLiteral("missing.tvg")), {}, IDOK, 1, 0, {}},
        // Attributes that cannot be read refuse the file without a word.
        {damaged, {}, IDOK, 0, 0, {}},
        {locked, QStringLiteral("ABC"), IDOK, 1, 1, {}},
        {symbol, QStringLiteral("ABC"), IDOK, 1, 1, {}},
        // Letter case counts; a wrong password is told and the prompt stays until cancelled.
        {locked, QStringLiteral("abc"), IDOK, 0, 1, {2111}},
        {locked, QStringLiteral("ABCD"), IDOK, 0, 1, {2111}},
        {locked, QString(), IDOK, 0, 1, {2111}},
        {locked, QStringLiteral("ABC"), IDCANCEL, 0, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.path + QLatin1Char(' ') + c.typed).toStdString());
        // The recorder collects over the whole test, so each case looks only at the requests from
        // this index on.
        const size_t before = m_boxes.requests().size();
        // A new answer for each case starts its count at 0, and its destructor puts the previous
        // handler back before the next case.
        ModalAnswer prompt = typing(c.typed, c.button);
        EXPECT_EQ(Zilui_CheckPassword(c.path), c.result);
        EXPECT_EQ(prompt.shown, c.prompts);
        std::vector<UINT> shown;
        for (size_t i = before; i < m_boxes.requests().size(); ++i) shown.push_back(m_boxes.requests()[i].messageId);
        EXPECT_EQ(shown, c.boxes);
    }
}

TEST_F(DocOpenTest, WrongPasswordEmptiesTheEntryAndTheNextTryMayOpen) {
    const QString path = file(QStringLiteral("p.tvg"));
    ASSERT_TRUE(docopen::writeDrawing(path, {}, QStringLiteral("Secret")));
    QString shownName;
    ModalAnswer prompt([&](const plat::ModalDialogRequest& r) {
        // The concrete dialog type is needed to call OnOK directly, which makes several tries
        // possible within one showing of the prompt.
        auto* dlg = dynamic_cast<CDlgFilePwdCheck*>(r.dialog);
        QLineEdit* entry = entryOf(r);
        EXPECT_TRUE(dlg && entry);
        if (!dlg || !entry) return int(IDCANCEL);
        shownName = tvui::GetCtrlText(dlg->GetDlgItem(CDlgFilePwdCheck::IDC_FILENAME));
        EXPECT_EQ(entry->echoMode(), QLineEdit::Password);
        // All lower case, all upper case and a trailing space must each fail. Every try adds one
        // box 2111, which gives the three ids expected below.
        for (const char* wrong : {"secret", "SECRET", "Secret "}) {
            entry->setText(QString::fromLatin1(wrong));
            dlg->OnOK();
            EXPECT_TRUE(entry->text().isEmpty());
            EXPECT_TRUE(dlg->isVisible());
        }
        QTest::keyClicks(entry, QStringLiteral("Secret"));
        // The right text is left in the entry and only the button is returned, so this last try is
        // judged by the prompt's normal way out.
        return int(IDOK);
    });
    EXPECT_EQ(Zilui_CheckPassword(path), 1);
    EXPECT_EQ(boxIds(), (std::vector<UINT>{2111, 2111, 2111}));
    EXPECT_EQ(shownName, path);
}

TEST_F(DocOpenTest, EntryTakesAtMostTheTwentyCharactersAPasswordHolds) {
    // Ten small and ten capital letters, exactly the longest password; the typing below sends 25
    // keys.
    const QString twenty = QStringLiteral("abcdefghijKLMNOPQRST");
    const QString path = file(QStringLiteral("p20.tvg"));
    ASSERT_TRUE(docopen::writeDrawing(path, {}, twenty));
    QString entered;
    ModalAnswer prompt([&](const plat::ModalDialogRequest& r) {
        QLineEdit* entry = entryOf(r);
        if (!entry) return int(IDCANCEL);
        QTest::keyClicks(entry, twenty + QStringLiteral("uvwxy"));
        // The text is copied while the dialog is still being answered, since the entry belongs to
        // the dialog and must not be used later.
        entered = entry->text();
        return int(IDOK);
    });
    // The five more keys never reach the entry, so the password typed in full still opens.
    EXPECT_EQ(Zilui_CheckPassword(path), 1);
    EXPECT_EQ(entered, twenty);
    EXPECT_TRUE(m_boxes.requests().empty());
}

TEST_F(DocOpenTest, OnlyTheExactPasswordOpens) {
    // The fixed seed gives the same passwords on each run, so a failing round can be repeated.
    QRandomGenerator rng(26109);
    const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    for (int round = 0; round < 12; ++round) {
        // bounded(20) yields 0 to 19, so the length runs from 1 to 20 and the password is never
        // empty.
        const int length = 1 + int(rng.bounded(20));
        QString password;
        for (int i = 0; i < length; ++i) password += letters.at(int(rng.bounded(letters.size())));
        const QString path = file(QStringLiteral("r%1.tvg").arg(round));
        ASSERT_TRUE(docopen::writeDrawing(path, {}, password));
        // The same text with one letter's case swapped, or one character less.
        QString near = password;
        const int at = int(rng.bounded(length));
        const QChar c = near.at(at);
        // A digit has no case and stays as it is: "a7" changed at index 1 is still "a7", while at
        // index 0 it becomes "A7".
        near[at] = c.isUpper() ? c.toLower() : c.toUpper();
        // When the swap hit a digit, near equals the password and must open, hence the comparison.
        // For a password of length 1 the shortened text is empty and must still be refused.
        for (const auto& [typed, opens] : {std::pair{password, 1}, std::pair{near, near == password ? 1 : 0},
                                           std::pair{password.left(length - 1), 0}}) {
            SCOPED_TRACE((password + QStringLiteral(" / ") + typed).toStdString());
            ModalAnswer prompt = typing(typed);
            EXPECT_EQ(Zilui_CheckPassword(path), opens);
        }
    }
}

} // namespace
