// The line-style dialog on an environment of its own: names edited in place with the cut,
// reserved, duplicate and "," checks, add and delete limits, the duplicate-attribute note,
// OK and Cancel, and the line-style file saved and loaded through the file chooser hook.

#include "seldlg_support.h"

#include "db/core/env.h"
#include "platform/dialogs.h"
#include "platform/msgbox.h"
#include "tests/support/test_env.h"
#include "ui/dialogs/set_lstyle_dialog.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/ddx.h"
#include "ui/kit/edit_list.h"

#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

using Dlg = CPdlgSetLStyle;

// Builds one style from plain ints. Pen, line type and layer are narrowed to BYTE, so arguments
// have to stay within 0 to 255; the largest layer passed in these tests is 19 * 12 = 228.
CZlEnvLStyle lstyle(const QString& name, int colour, int pen, int ltype, int layer) {
    CZlEnvLStyle s;
    s.m_strName = name;
    s.m_mcColor = MCOLOR(colour);
    s.m_byPen = BYTE(pen);
    s.m_byLType = BYTE(ltype);
    s.m_byLayer = BYTE(layer);
    return s;
}

// n styles "S0" … with distinct attributes.
void fillLStyles(CZlEnv& env, int n) {
    // A reference to the environment's own array, so clearing and filling it changes env directly.
    CZlEnvLStyleAr& a = env.kGetLStyleArray();
    a.clear();
    // Pen repeats after 8 rows and line type after 16, but colour and layer keep growing, so no
    // two rows share all four attributes. Row 0 gets colour 1, pen 1, line type 1, layer 0; row 8
    // has pen 1 again but colour 9 and layer 8.
    for (int i = 0; i < n; ++i) a.push_back(lstyle(QStringLiteral("S%1").arg(i), 1 + i, 1 + i % 8, 1 + i % 16, i));
}

QStringList lstyleNames(const CZlEnvLStyleAr& a) {
    QStringList out;
    for (const CZlEnvLStyle& s : a) out << s.m_strName;
    return out;
}

// Reads the names shown in column 0 of the control, while lstyleNames reads the data array. Tests
// compare both, so a change that updates one and not the other is caught.
QStringList listNames(Dlg& d) {
    QStringList out;
    for (int i = 0; i < d.GetList()->GetItemCount(); ++i) out << d.GetList()->GetItemText(i, 0);
    return out;
}

bool sameLStyles(const CZlEnvLStyleAr& a, const CZlEnvLStyleAr& b) {
    // The size check comes first because the loop indexes b with a's range.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].m_strName != b[i].m_strName || !(a[i].m_mcColor == b[i].m_mcColor) || a[i].m_byPen != b[i].m_byPen ||
            a[i].m_byLType != b[i].m_byLType || a[i].m_byLayer != b[i].m_byLayer)
            return false;
    return true;
}

// Replaces the message box and file chooser hooks for the length of one test. Both lambdas capture
// this, so the earlier handlers have to be back in place before the fixture is destroyed. The
// recorded texts pile up over all dialog runs of a test; a test that counts them per run clears
// them itself.
class LStyleDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_oldBox = plat::setMessageBoxHandler([this](const plat::MessageBoxRequest& r) {
            messages << r.text;
            return int(IDOK);
        });
        m_oldChooser = plat::setFileChooseHandler([this](const plat::FileChooseRequest& r) -> std::optional<plat::FileChooseAnswer> {
            titles << r.title;
            // The path is read at the moment the chooser is asked for, so a test can change it
            // between two clicks in one open dialog. An empty path gives no answer instead of an
            // answer holding an empty name.
            if (chosen.isEmpty()) return std::nullopt;
            return plat::FileChooseAnswer{{chosen}, 0};
        });
    }
    void TearDown() override {
        plat::setMessageBoxHandler(std::move(m_oldBox));
        plat::setFileChooseHandler(std::move(m_oldChooser));
    }

    // Each call makes a new dialog and binds it to env before it is shown. The value returned by
    // inside is the command the dialog is to end with, so env afterwards shows what OK or Cancel
    // left there.
    int run(CZlEnv& env, const std::function<int(Dlg&)>& inside) {
        Dlg dialog;
        dialog.m_pZlEnv = &env;
        return seldlgtest::runDialog<Dlg>(dialog, inside);
    }

    // Returns void because the ASSERT macros need it. A failed ASSERT leaves this helper but not
    // the calling test.
    static void click(Dlg& d, int id) {
        auto* b = qobject_cast<QPushButton*>(d.GetDlgItem(id));
        ASSERT_NE(b, nullptr) << id;
        // Qt drops clicks on a disabled button without a word, so this is checked before clicking.
        ASSERT_TRUE(b->isEnabled()) << id;
        QTest::mouseClick(b, Qt::LeftButton);
        QApplication::processEvents();
    }

    // A click on the row, then its name typed into the in-place editor; the editor closes the
    // way OK closes it.
    static void rename(Dlg& d, int row, const QString& text) {
        CkEditListCtrl* list = d.GetList();
        CRect cell;
        ASSERT_TRUE(list->GetSubItemRect(row, 0, &cell));
        const QPoint at((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
        QTest::mouseClick(list, Qt::LeftButton, Qt::NoModifier, at);
        QApplication::processEvents();
        ASSERT_EQ(list->GetSelectedRow(), row);
        // The click may already have opened the editor on this row; EditItem is called just when
        // it has not.
        if (list->GetEditRow() != row) ASSERT_TRUE(list->EditItem(row, 0));
        typeInEditor(d, text);
    }

    static void typeInEditor(Dlg& d, const QString& text) {
        CItemEdit* edit = d.GetList()->GetEdit();
        ASSERT_NE(edit, nullptr);
        // With the old name selected, the committed text replaces it. For an empty text there is
        // nothing to commit, so Delete removes the selection instead.
        edit->selectAll();
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Delete);
        else {
            // What the input method commits, as typing Japanese names does.
            QInputMethodEvent commit;
            commit.setCommitString(text);
            QApplication::sendEvent(edit, &commit);
        }
        // Called for its effect, not its result: it ends the edit, and the tests read the outcome
        // of the name checks straight after it.
        d.GetList()->GetModify();
        QApplication::processEvents();
    }

    static bool enabled(Dlg& d, int id) {
        // An id with no control counts as disabled, which keeps isEnabled off a null pointer.
        QWidget* w = d.GetDlgItem(id);
        return w && w->isEnabled();
    }

    QStringList messages, titles;
    QString chosen;

private:
    plat::MessageBoxHandler m_oldBox;
    plat::FileChooseHandler m_oldChooser;
};

TEST_F(LStyleDialogTest, NameEditsAreCheckedAndFallBack) {
    // 2 + 26 + 2 = 30 characters, six over the limit of 24; the cut leaves the two kanji and the
    // letters A to V.
    const QString thirty = QStringLiteral(u"線分ABCDEFGHIJKLMNOPQRSTUVWXYZ12");
    struct Case {
        int styles, row;
        QString typed;
        QString message; // part of the one message expected; empty: none
        QStringList names;
    };
    // A reserved name is accepted on its own row: 寸法線 on row 0, 寸法数値 on row 1, and refused on the
    // other rows tried here. A refused name gives the old one back, a long one is kept in cut
    // form, and an emptied one removes its row without a message unless it is the last style.
    const Case cases[] = {
        {3, 2, QStringLiteral(u"寸法線"), QStringLiteral(u"システム予約名"), {"S0", "S1", "S2"}},
        {3, 0, QStringLiteral(u"寸法線"), QString(), {QStringLiteral(u"寸法線"), "S1", "S2"}},
        {3, 1, QStringLiteral(u"寸法線"), QStringLiteral(u"システム予約名"), {"S0", "S1", "S2"}},
        {3, 2, QStringLiteral(u"寸法数値"), QStringLiteral(u"システム予約名"), {"S0", "S1", "S2"}},
        {3, 1, QStringLiteral(u"寸法数値"), QString(), {"S0", QStringLiteral(u"寸法数値"), "S2"}},
        {3, 2, QStringLiteral("S0"), QStringLiteral(u"既に使われています"), {"S0", "S1", "S2"}},
        {3, 1, thirty, QStringLiteral(u"24文字に切りつめます"), {"S0", thirty.left(24), "S2"}},
        {3, 1, QStringLiteral("a,b"), QStringLiteral(u"「,」"), {"S0", "S1", "S2"}},
        {3, 0, QString(), QString(), {"S1", "S2"}},
        // The only style keeps its name.
        {1, 0, QString(), QString(), {"S0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString() + " at row " + std::to_string(c.row));
        CZlEnv env;
        fillLStyles(env, c.styles);
        messages.clear();
        const int result = run(env, [&](Dlg& d) {
            rename(d, c.row, c.typed);
            EXPECT_EQ(listNames(d), c.names);
            EXPECT_EQ(lstyleNames(d.GetWorkStyles()), c.names);
            // A row has to stay selected even when the edit removed the row it was made on.
            EXPECT_GE(d.GetList()->GetSelectedRow(), 0);
            return int(IDOK);
        });
        EXPECT_EQ(result, IDOK);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
        } else {
            // Fatal on purpose, since the next line reads element 0.
            ASSERT_EQ(messages.size(), 1);
            EXPECT_TRUE(messages[0].contains(c.message)) << messages[0].toStdString();
        }
    }
}

TEST_F(LStyleDialogTest, AddAndDeleteKeepBetweenOneAndTwentyStyles) {
    CZlEnv env;
    // One below the limit of twenty, so a single successful add reaches it.
    fillLStyles(env, 19);
    const CZlEnvLStyleAr before = env.kGetLStyleArray();
    run(env, [&](Dlg& d) {
        EXPECT_TRUE(enabled(d, Dlg::IDC_BTN_ADD));
        // The existing rows are 0 to 18, so the new one is row 19.
        click(d, Dlg::IDC_BTN_ADD);
        // The new row's editor is open; a name already used removes the row again.
        EXPECT_EQ(d.GetList()->GetEditRow(), 19);
        typeInEditor(d, QStringLiteral("S3"));
        EXPECT_EQ(d.GetList()->GetItemCount(), 19);
        EXPECT_EQ(d.GetWorkStyles().size(), 19u);
        click(d, Dlg::IDC_BTN_ADD);
        typeInEditor(d, QStringLiteral(u"新規"));
        EXPECT_EQ(d.GetWorkStyles().size(), 20u);
        EXPECT_FALSE(enabled(d, Dlg::IDC_BTN_ADD));
        return int(IDCANCEL);
    });
    // Cancel discards the working styles, including the twentieth one just accepted.
    EXPECT_TRUE(sameLStyles(env.kGetLStyleArray(), before));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral(u"既に使われています")));

    fillLStyles(env, 2);
    messages.clear();
    run(env, [&](Dlg& d) {
        // No row was clicked before this, so the removal of S0 shows that the first row is
        // selected at opening.
        click(d, Dlg::IDC_BTN_DEL);
        EXPECT_EQ(listNames(d), QStringList{"S1"});
        EXPECT_EQ(d.GetList()->GetSelectedRow(), 0);
        // The button is still enabled with one style left; the refusal comes as a message, not as
        // a disabled button.
        click(d, Dlg::IDC_BTN_DEL);
        EXPECT_EQ(listNames(d), QStringList{"S1"});
        return int(IDOK);
    });
    EXPECT_EQ(lstyleNames(env.kGetLStyleArray()), QStringList{"S1"});
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], QStringLiteral(u"線分スタイルを全て削除することはできません。"));
}

TEST_F(LStyleDialogTest, OkWritesOnlyChangesAndDropsUnnamedRows) {
    CZlEnv env;
    fillLStyles(env, 3);
    const CZlEnvLStyleAr before = env.kGetLStyleArray();
    // An added row left unnamed is dropped at OK with its message.
    EXPECT_EQ(run(env, [&](Dlg& d) {
                  click(d, Dlg::IDC_BTN_ADD);
                  return int(IDOK);
              }),
              IDOK);
    EXPECT_TRUE(sameLStyles(env.kGetLStyleArray(), before));
    EXPECT_EQ(messages, QStringList{QStringLiteral(u"線分スタイル名が未入力のものは削除しました。")});

    // A pen picked for the selected style reaches the environment on OK, not on Cancel.
    for (int answer : {int(IDCANCEL), int(IDOK)}) {
        run(env, [&](Dlg& d) {
            // The lambda returns int, so ASSERT cannot be used here; an EXPECT with an early
            // return does its work.
            auto* pen = qobject_cast<QComboBox*>(d.GetDlgItem(Dlg::IDC_PEN));
            EXPECT_NE(pen, nullptr);
            if (!pen) return answer;
            // Holds in both passes because Cancel runs first and leaves pen 1 in env. With OK
            // first, the second pass would open at index 1.
            EXPECT_EQ(pen->currentIndex(), 0);
            pen->setFocus();
            // Down moves the index from 0 to 1, and the pen is the index plus one, so 2. The
            // working styles change at once, before any OK.
            QTest::keyClick(pen, Qt::Key_Down);
            QApplication::processEvents();
            EXPECT_EQ(d.GetWorkStyles()[0].m_byPen, 2);
            return answer;
        });
        EXPECT_EQ(env.kGetLStyleArray()[0].m_byPen, answer == IDOK ? 2 : 1);
    }
}

TEST_F(LStyleDialogTest, EqualAttributesAreNotedForEitherStyle) {
    CZlEnv env;
    fillLStyles(env, 3);
    // The same colour, pen, line type and layer that fillLStyles gave S0, so the two styles differ
    // in name alone.
    env.kGetLStyleArray()[2] = lstyle(QStringLiteral("S2"), 1, 1, 1, 0);
    run(env, [&](Dlg& d) {
        auto* note = qobject_cast<QLabel*>(d.GetDlgItem(Dlg::IDC_OVERLAP));
        EXPECT_NE(note, nullptr);
        if (!note) return int(IDCANCEL);
        EXPECT_FALSE(note->isHidden());
        EXPECT_EQ(note->text(), QStringLiteral(u"重複ｽﾀｲﾙ：S2 "));
        // Renaming also selects the row. Row 1 has attributes of its own, so the note goes;
        // selecting row 2 brings it back, now naming S0, the other half of the pair.
        rename(d, 1, QStringLiteral("T1"));
        EXPECT_TRUE(note->isHidden());
        rename(d, 2, QStringLiteral("T2"));
        EXPECT_EQ(note->text(), QStringLiteral(u"重複ｽﾀｲﾙ：S0 "));
        QApplication::processEvents();
        EXPECT_TRUE(d.grab().toImage().save(tvtest::artifactPath(QStringLiteral("lstyle_dialog.png"))));
        return int(IDCANCEL);
    });
}

TEST_F(LStyleDialogTest, FileRoundTripOfTwentyStylesAndAFailedLoadKeepsTheTable) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CZlEnv env;
    CZlEnvLStyleAr& a = env.kGetLStyleArray();
    a.clear();
    // The last row, i = 19, gets colour 229, pen 4, line type 10 and layer 228, all within a byte.
    for (int i = 0; i < 20; ++i)
        a.push_back(lstyle(QStringLiteral(u"線分スタイル%1番").arg(i + 1), 1 + 12 * i, 1 + i % 8, 1 + (i * 3) % 16, i * 12));
    const CZlEnvLStyleAr saved = a;
    chosen = dir.filePath(QStringLiteral("styles.St13"));
    run(env, [&](Dlg& d) {
        // The file is written on the click itself, so ending with Cancel afterwards does not undo
        // it.
        click(d, Dlg::IDC_BTN_SAVE);
        return int(IDCANCEL);
    });
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    EXPECT_TRUE(titles.contains(QStringLiteral(u"線分スタイル設定ファイルの書出")));

    CZlEnv other;
    fillLStyles(other, 1);
    run(other, [&](Dlg& d) {
        // A file the reader refuses leaves the table as it was.
        chosen = dir.filePath(QStringLiteral("styles.txt"));
        // The test saved under styles.St13, not under this name, so the load fails and the single
        // row stays.
        click(d, Dlg::IDC_BTN_LOAD);
        EXPECT_EQ(listNames(d), QStringList{"S0"});
        chosen = dir.filePath(QStringLiteral("styles.St13"));
        click(d, Dlg::IDC_BTN_LOAD);
        EXPECT_EQ(d.GetList()->GetItemCount(), 20);
        // The twenty loaded rows meet the same limit as rows added by hand.
        EXPECT_FALSE(enabled(d, Dlg::IDC_BTN_ADD));
        return int(IDOK);
    });
    // One entry for two loads: the failed one reports, the good one is silent.
    EXPECT_EQ(messages, QStringList{QStringLiteral(u"スタイルファイルの読込みに失敗しました。")});
    EXPECT_TRUE(sameLStyles(other.kGetLStyleArray(), saved)) << lstyleNames(other.kGetLStyleArray()).join(u'|').toStdString();
}

} // namespace
