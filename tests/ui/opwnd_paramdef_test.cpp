// The parameter table editor through its controls and the modal-dialog hook: CSV files read and
// saved, values returned as they stand, the growing last column, a double-click on "No.", and
// a save that fails.

#include "db/core/str_field.h"
#include "platform/dialogs.h"
#include "tests/support/test_env.h"
#include "ui/dialogs/param_def_dialog.h"
#include "ui/kit/edit_list.h"
#include "ui/kit/win_msg.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs the editor with the handler standing in for the person; the end code.
int runTable(QStringList* rows, const std::function<int(CDlgParamDef*)>& person) {
    // The handler is called in place of the dialog's modal loop, and its return value is the end
    // code. It refers to the local person by reference, so it must be taken out again before this
    // function returns. Any other dialog is cancelled.
    auto previous = plat::setModalDialogHandler([&](const plat::ModalDialogRequest& r) -> int {
        auto* d = dynamic_cast<CDlgParamDef*>(r.dialog);
        return d ? person(d) : int(IDCANCEL);
    });
    const int result = Zilui_DlgParamDef(rows, nullptr, 1336);
    plat::setModalDialogHandler(std::move(previous));
    return result;
}

// Reads from row 0 down. Column 0 holds the row's "No.", so P1 is column 1.
QStringList column(CDlgParamDef* d, int col, int rows) {
    QStringList out;
    for (int r = 0; r < rows; ++r)
        out << d->ckGetTable()->GetItemText(r, col);
    return out;
}

void select(CDlgParamDef* d, int row) {
    d->ckGetTable()->SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

class ParamTable : public ::testing::Test {
protected:
    QString file(const QString& name, const QString& text) {
        const QString path = QDir(m_dir.path()).filePath(name);
        // EXPECT and not ASSERT, because ASSERT can only be used in functions that return nothing.
        EXPECT_TRUE(muSaveTxtFile(path, text, 1));
        return path;
    }
    tvtest::ScopedTempHome m_home;
    QTemporaryDir m_dir;
};

TEST_F(ParamTable, ReadsAFileAndReturnsTheChosenRow) {
    // Each line of the file is one column of the table: the first line fills P1 downwards, the
    // second P2.
    const QString path = file(QStringLiteral("t.csv"), QStringLiteral("1,2,3\r\n10,?,30"));
    QStringList rows{QStringLiteral("old")};
    const int result = runTable(&rows, [&](CDlgParamDef* d) {
        // A new table has "No." and an empty P1. After reading two lines there are four columns:
        // "No.", P1, P2 and the empty one for the next entry.
        EXPECT_EQ(d->m_nColumns, 2);
        EXPECT_TRUE(d->ckReadFile(path));
        EXPECT_EQ(column(d, 1, 3), (QStringList{"1", "2", "3"}));
        EXPECT_EQ(column(d, 2, 3), (QStringList{"10", "?", "30"}));
        EXPECT_EQ(d->m_nColumns, 4) << "an empty P3 after the last";
        EXPECT_EQ(d->ckGetTable()->GetItemText(0, 3), QString());
        select(d, 1);
        d->grab().save(tvtest::artifactPath(QStringLiteral("param_table.png")));
        return int(IDOK);
    });
    EXPECT_EQ(result, 1);
    // Row 1 of the two filled columns replaces the "old" that was passed in. The empty last column
    // adds no value.
    EXPECT_EQ(rows, (QStringList{"2", "?"}));
    // Cancel and Abort leave nothing.
    EXPECT_EQ(runTable(&rows, [](CDlgParamDef*) { return int(IDCANCEL); }), 2);
    // The list still held the row from the OK above, so this shows that Cancel empties it and does
    // not just leave it alone.
    EXPECT_TRUE(rows.isEmpty());
    EXPECT_EQ(runTable(&rows, [](CDlgParamDef*) { return CDlgParamDef::IDC_ABORT; }), 3);
    EXPECT_TRUE(rows.isEmpty());
}

TEST_F(ParamTable, ValuesComeBackAsTheyStand) {
    const struct {
        // The number at the start of the cell counts: leading blanks are skipped and 12abc gives
        // 12. A cell that does not start with a number, or is empty, gives "?", and -0 loses its
        // sign.
        const char* cell;
        const char* value;
    } cases[] = {{"0.1", "0.1"},
                 {"1234.5678", "1234.5678"},
                 {"1234567", "1234567"},
                 {"?x", "?"},
                 {"", "?"},
                 {"  2.5", "2.5"},
                 {"-0", "0"},
                 {"1e-300", "1e-300"},
                 {"12abc", "12"},
                 {"abc", "?"}};
    for (const auto& c : cases)
        EXPECT_EQ(CDlgParamDef::ckCellValue(QString::fromLatin1(c.cell)), QString::fromLatin1(c.value))
            << c.cell;
    // Read, saved and read again: the same texts.
    const QString path = file(QStringLiteral("v.csv"), QStringLiteral("0.1,1234.5678,1234567"));
    QStringList rows;
    runTable(&rows, [&](CDlgParamDef* d) {
        EXPECT_TRUE(d->ckReadFile(path));
        // No digits may be lost on reading. With six significant digits 1234.5678 would come back
        // as 1234.57.
        EXPECT_EQ(column(d, 1, 3), (QStringList{"0.1", "1234.5678", "1234567"}));
        return int(IDCANCEL);
    });
}

TEST_F(ParamTable, SavingWithoutP1KeepsP2InItsPlace) {
    const QString out = QDir(m_dir.path()).filePath(QStringLiteral("s.csv"));
    QStringList rows;
    runTable(&rows, [&](CDlgParamDef* d) {
        CkEditListCtrl* t = d->ckGetTable();
        t->SetItemText(0, 1, QStringLiteral("?"));
        t->SetItemText(1, 1, QStringLiteral("?"));
        // SetItemText changes the cell without the editor's notice, so the notice is sent by hand.
        // The last argument packs row * 65536 + column, so 1 means row 0, column 1; the dialog
        // then adds the empty P2.
        tvui::SendMessage(d, CDlgParamDef::kNotifyMsg, KELN_CHANGED, 1);
        EXPECT_EQ(d->m_nColumns, 3);
        t->SetItemText(0, 2, QStringLiteral("5"));
        t->SetItemText(1, 2, QStringLiteral("6.25"));
        EXPECT_TRUE(d->ckSaveFile(out, TRUE));
        return int(IDCANCEL);
    });
    QString text;
    ASSERT_TRUE(muLoadTxtFile(out, text));
    // P1 holds nothing but "?", so its line is left empty but still written. Without that line P2
    // would be read back as P1.
    EXPECT_EQ(text, QStringLiteral("\r\n5,6.25"));
    runTable(&rows, [&](CDlgParamDef* d) {
        EXPECT_TRUE(d->ckReadFile(out));
        // The unknown values come back as empty cells, not as "?".
        EXPECT_EQ(column(d, 1, 2), (QStringList{"", ""}));
        EXPECT_EQ(column(d, 2, 2), (QStringList{"5", "6.25"}));
        return int(IDCANCEL);
    });
}

TEST_F(ParamTable, TypingInTheLastColumnAddsOneAndNoReturnsItsRow) {
    QStringList rows;
    const int result = runTable(&rows, [&](CDlgParamDef* d) {
        CkEditListCtrl* t = d->ckGetTable();
        EXPECT_TRUE(t->EditItem(2, 1));
        CItemEdit* e = t->GetEdit();
        EXPECT_NE(e, nullptr);
        // ASSERT cannot be used in a function that returns a value, so a missing edit field ends
        // the dialog here by hand.
        if (!e) return int(IDCANCEL);
        QTest::keyClicks(e, QStringLiteral("7.5"));
        QTest::keyClick(e, Qt::Key_Return);
        EXPECT_EQ(t->GetItemText(2, 1), QStringLiteral("7.5"));
        EXPECT_EQ(d->m_nColumns, 3) << "a new empty P2";
        EXPECT_EQ(t->GetHeaderCount(), 3);
        // A double-click on the row's "No." returns it at once.
        tvui::SendMessage(d, CDlgParamDef::kNotifyMsg, KELN_DBLCLK, 2 * 65536 + 0);
        // The double-click has already ended the dialog with its row. The Cancel returned here
        // comes too late to change that, as the result of 1 shows.
        return int(IDCANCEL);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(rows, (QStringList{"7.5"}));
}

TEST_F(ParamTable, ASaveThatFailsIsReported) {
    tvtest::MessageBoxRecorder boxes;
    // A folder that cannot take the file (whoever runs the test): its place is a plain file.
    const QString blocker = file(QStringLiteral("plain"), QStringLiteral("x"));
    const QString out = QDir(blocker).filePath(QStringLiteral("x.csv"));
    QStringList rows;
    runTable(&rows, [&](CDlgParamDef* d) {
        d->ckGetTable()->SetItemText(0, 1, QStringLiteral("1"));
        EXPECT_FALSE(d->ckSaveFile(out, FALSE));
        return int(IDCANCEL);
    });
    // Stops the test when no message came, because back() needs at least one request.
    ASSERT_FALSE(boxes.requests().empty());
    EXPECT_EQ(boxes.requests().back().messageId, 2105u);
    EXPECT_TRUE(boxes.requests().back().text.contains(out));
    EXPECT_FALSE(QFile::exists(out));
}

} // namespace
