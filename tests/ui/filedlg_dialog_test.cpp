// The drawing-file dialog driven as a person does: names typed into its file box, its file
// types chosen with the keyboard, its buttons clicked; the checks of a confirmation, the
// attributes shown, the data-folder buttons and the details and password dialogs.

#include "tests/ui/filedlg_support.h"

#include "db/core/base.h"
#include "db/core/num_util.h"
#include "db/file/native/file_att.h"
#include "res/zil_res.h"
#include "ui/files/file_detail.h"
#include "ui/files/file_dialog.h"
#include "ui/files/file_dialog_core.h"
#include "ui/files/pict_attr_dialog.h"
#include "ui/files/pwd_check.h"
#include "platform/file_lock.h"
#include "platform/registry.h"
#include "ui/kit/drv_combo.h"
#include "ui/settings/conv_settings.h"
#include "ui/settings/profile_work_memo.h"
#include "ui/settings/ui_paths.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>

namespace {

using fdtest::Boxes;
using fdtest::Dialogs;

// The tests share one pattern. Handlers are registered in Dialogs by dialog class, DoModal opens
// the dialog and its handler drives it, and the value the handler returns is the button that
// closes it. Results are copied into locals declared before the handler, because the controls are
// only read while the dialog is open. Boxes collects the ids and texts of the message boxes, so an
// exact comparison of ids also proves that no other message appeared.
class FileDialogTest : public fdtest::FileDialogFixture {
public:
    // Public way to the fixture's setText, so that the picture-attribute test further down can
    // fill a char16_t field from inside its own callback.
    static void setTextFor(char16_t* field, const QString& text) { setText(field, text); }
};

QString label(CKFileDialogCore& core, int id) {
    auto* l = qobject_cast<QLabel*>(core.GetDlgItem(id));
    return l ? l->text() : QStringLiteral("<none>");
}

// A date is one integer, year * 10000 + month * 100 + day. The year may be two digits or counted
// from 1900, so 13 and 113 both give 2013. Two-digit years turn at 50: 49 is 2049 and 50 is 1950.
// Month and day are padded with a space to two places, and 0, meaning no date, gives an empty
// text.
TEST_F(FileDialogTest, DatesShowFourDigitYearsWithTheTwoDigitRule) {
    const std::pair<int, const char*> cases[] = {
        {13 * 10000 + 5 * 100 + 1, "2013/ 5/ 1"}, {113 * 10000 + 5 * 100 + 1, "2013/ 5/ 1"},
        {99 * 10000 + 12 * 100 + 31, "1999/12/31"}, {49 * 10000 + 101, "2049/ 1/ 1"},
        {50 * 10000 + 101, "1950/ 1/ 1"},           {0, ""}};
    for (const auto& [value, text] : cases) EXPECT_EQ(CKFileDialog::ckFormatDate(value), QString::fromLatin1(text)) << value;
}

// The extension of the old type is dropped, without regard to case, and the first extension of the
// new pattern is added: "plan.TVG" with "*.sfc;*.p21" becomes "plan.sfc". An extension that is not
// the old type's counts as part of the name, so "plan.b" becomes "plan.b.dxf". The pattern "*.*"
// has no extension to give and leaves the name as typed.
TEST_F(FileDialogTest, TypeRenameKeepsOnlyAForeignExtension) {
    struct Case {
        const char* typed;
        const char* oldPattern;
        const char* newPattern;
        const char* expected;
    };
    const Case cases[] = {{"plan.b", "*.tvg", "*.dxf", "plan.b.dxf"},
                          {"plan.tvg", "*.tvg", "*.dxf", "plan.dxf"},
                          {"plan", "*.tvg", "*.dwg", "plan.dwg"},
                          {"/d/x/plan.TVG", "*.tvg", "*.sfc;*.p21", "/d/x/plan.sfc"},
                          {"plan.dxf", "*.tvg", "*.*", "plan.dxf"}};
    for (const Case& c : cases)
        EXPECT_EQ(CKFileDialog::ckTypeRename(QString::fromLatin1(c.typed), QString::fromLatin1(c.oldPattern),
                                             QString::fromLatin1(c.newPattern)),
                  QString::fromLatin1(c.expected))
            << c.typed;
    // The result is cut to 780 characters. Here 800 letters and ".dxf" would make 804, so the
    // limit applies to the whole result and the new extension is lost with the rest.
    EXPECT_EQ(CKFileDialog::ckTypeRename(QString(800, QLatin1Char('a')), "*.tvg", "*.dxf").size(), 780);
}

// The first confirmation is made inside the handler with Enter, so the test can look at the dialog
// after the refusal. The second comes from the returned IDOK and ends it. A single 2110 in the ids
// shows that the good drawing raised no message.
TEST_F(FileDialogTest, ATextFileInADrawingDialogIsRefusedAndTheDialogStays) {
    const QString text = put(QStringLiteral("note.txt"), QByteArray("hello"));
    const QString good = putDrawing(QStringLiteral("good.tvg"));
    Boxes boxes;
    Dialogs dialogs;
    bool stayed = false;
    dialogs.on<CKFileDialogCore>([&](CKFileDialogCore& core) {
        typeName(core, QStringLiteral("note.txt"));
        pressEnter(core);
        stayed = core.isVisible();
        keepPicture(core, QStringLiteral("filedlg_refused_text.png"));
        typeName(core, QStringLiteral("good.tvg"));
        return int(IDOK);
    });
    // The first argument is 1 for opening and 0 in the tests that save. The path type must match
    // the remembered key: type 0 goes with DataPath here, type 1 with DataPathSave in the save
    // tests. Both have to be set before DoModal, which returns only when the dialog has closed.
    CKFileDialog dlg(1, u"*.tvg", QString(), 0x1000 | 0x4 | 0x2, _ZilGetFileType(2));
    dlg.SetPathType(0);
    rememberFolder(u"DataPath");
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(boxes.ids, std::vector<UINT>{2110});
    // The check of ids does not stop the test when it fails, and front() on an empty vector is
    // undefined, hence the guard.
    if (!boxes.texts.empty()) EXPECT_TRUE(boxes.texts.front().contains(text));
    EXPECT_EQ(dlg.GetPathName(), good);
}

// Changing the type must rewrite the name box at once, not only when the dialog is confirmed. The
// text is therefore caught right after the key press and compared separately from the path that
// DoModal leaves behind.
TEST_F(FileDialogTest, SaveTypeChangeRewritesTheTypedName) {
    for (const auto& [typed, expected] : {std::pair{"plan.b", "plan.b.dxf"}, std::pair{"plan.tvg", "plan.dxf"}}) {
        SCOPED_TRACE(typed);
        Boxes boxes;
        Dialogs dialogs;
        QString shown;
        dialogs.on<CKFileDialogCore>([&](CKFileDialogCore& core) {
            typeName(core, QString::fromLatin1(typed));
            // The second type (DXF) chosen with the keyboard.
            auto* types = core.ckFrame()->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            EXPECT_TRUE(types);
            // ASSERT_TRUE cannot be used here, since it returns void and the lambda returns int.
            // Cancelling instead closes the dialog and lets the ASSERT_EQ on DoModal report the
            // failure.
            if (!types) return int(IDCANCEL);
            types->setFocus();
            QTest::keyClick(types, Qt::Key_Down);
            shown = nameBox(core)->text();
            // The DXF type swaps the buttons: the parameter button appears and the details button
            // goes. isHidden() asks about the widget's own state, whereas isVisible() would also
            // depend on its parents being shown.
            EXPECT_FALSE(core.GetDlgItem(CKFileDialogCore::IDC_DXFPARAM)->isHidden());
            EXPECT_TRUE(core.GetDlgItem(CKFileDialogCore::IDC_DETAIL)->isHidden());
            return int(IDOK);
        });
        CKFileDialog dlg(0, u"*.tvg", QString(), 0x4, _ZilGetFileType(2));
        dlg.SetPathType(1);
        rememberFolder(u"DataPathSave");
        ASSERT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(shown, QString::fromLatin1(expected));
        EXPECT_EQ(dlg.GetPathName(), m_dir.filePath(QString::fromLatin1(expected)));
        // The filter index counts from 1, so the second entry is 2 although the combo box holds it
        // at index 1.
        EXPECT_EQ(dlg.GetFilterIndex(), 2);
    }
}

// The project name must be half-width and the comment full-width. "half" as a comment is refused
// with 2151 and "ＡＢＣ" as a project with 2149, while "ABC" with a full-width comment is saved. A
// message of 0 in a case means that the save is expected to succeed.
TEST_F(FileDialogTest, OldFormatSaveFollowsThatFormatsCharacterRules) {
    // The old-format picture type is the third of this filter.
    struct Case {
        const char16_t* project;
        const char16_t* comment;
        UINT message;
    };
    const Case cases[] = {{u"ABC", u"全角コメント", 0}, {u"ABC", u"half", 2151}, {u"ＡＢＣ", u"全角", 2149}};
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.comment).toStdString());
        // A fresh base for each case keeps the texts of the last one out. The dialog gets it
        // through SetDbBase, and the project and comment checked on confirming are the ones stored
        // in it.
        CZlBase base(1);
        setText(base.theZlFileAtt().m_szProject, QString::fromUtf16(c.project));
        setText(base.theZlFileAtt().m_szComment, QString::fromUtf16(c.comment));
        Boxes boxes;
        Dialogs dialogs;
        bool ovfShown = false;
        dialogs.on<CKFileDialogCore>([&](CKFileDialogCore& core) {
            auto* types = core.ckFrame()->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            types->setFocus();
            // Two key presses move from index 0 to index 2. The type has to be chosen before the
            // name is typed, so that "old", which has no extension, is completed for the chosen
            // type and ends as "old.pi3".
            QTest::keyClick(types, Qt::Key_Down);
            QTest::keyClick(types, Qt::Key_Down);
            ovfShown = !core.GetDlgItem(CKFileDialogCore::IDC_OVFSTATUS)->isHidden();
            typeName(core, QStringLiteral("old"));
            return int(IDOK);
        });
        CKFileDialog dlg(0, u"*.tvg", QString(), 0x4, _ZilGetFileType(34001));
        dlg.SetDbBase(&base);
        dlg.SetPathType(1);
        rememberFolder(u"DataPathSave");
        const int result = dlg.DoModal();
        EXPECT_TRUE(ovfShown);
        if (c.message) {
            // The handler answers IDOK in every case. When the confirmation is refused the dialog
            // does not close with IDOK, and the run ends as IDCANCEL, with exactly one message.
            EXPECT_EQ(result, IDCANCEL);
            EXPECT_EQ(boxes.ids, std::vector<UINT>{c.message});
        } else {
            EXPECT_EQ(result, IDOK);
            EXPECT_TRUE(boxes.ids.empty());
            EXPECT_EQ(dlg.GetPathName(), m_dir.filePath(QStringLiteral("old.pi3")));
        }
    }
}

// All three remembered keys point to a folder that does not exist, so whichever one a path type
// reads, the documents folder must be the answer. That folder is then stored under DataPath even
// for types 4 and 5.
TEST_F(FileDialogTest, AGoneLastFolderOpensTheDocumentsFolderWrittenAsDataPath) {
    for (int type : {0, 4, 5}) {
        SCOPED_TRACE(type);
        CkProfileWorkMemo memo;
        memo.WriteText(u"LastPath", u"DataPath", m_dir.filePath(QStringLiteral("gone/")));
        memo.WriteText(u"LastPath", u"SymPath", m_dir.filePath(QStringLiteral("gone/")));
        memo.WriteText(u"LastPath", u"SymPathSave", m_dir.filePath(QStringLiteral("gone/")));
        const QString cwd = QDir::currentPath();
        CKFileDialog dlg(1, u"*.tvg", QString(), 0, _ZilGetFileType(0));
        dlg.SetPathType(type);
        const QString folder = dlg.ckInitialFolder();
        const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // cleanPath removes a trailing slash from both sides, so only the folders are compared and
        // not the way they are written.
        EXPECT_EQ(QDir::cleanPath(folder), QDir::cleanPath(docs));
        // Read through a new memo object, so the value must really have been stored and not just
        // be held by the dialog.
        EXPECT_EQ(QDir::cleanPath(CkProfileWorkMemo().ReadText(u"LastPath", u"DataPath")), QDir::cleanPath(docs));
        // Finding the start folder must not move the working folder, which belongs to the whole
        // process.
        EXPECT_EQ(QDir::currentPath(), cwd);
    }
}

// ckConfirm is called directly, without showing a dialog. The refused file comes first in the list
// on purpose: its refusal must not stop the names after it from being checked.
TEST_F(FileDialogTest, OnlyTheAcceptedNamesOfAChoiceAreReturned) {
    const QString good = put(QStringLiteral("good.tvg"), QByteArray());
    // Only the path is wanted. A target that does not exist raises no overwrite question, so the
    // one message expected below can only belong to the locked file.
    QFile::remove(good);
    const QString locked = putDrawing(QStringLiteral("locked.tvg"));
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::ReadOwner));
    Boxes boxes;
    CKFileDialog dlg(0, u"*.tvg", QString(), 0x4, _ZilGetFileType(1));
    dlg.SetPathType(1);
    const QStringList accepted = dlg.ckConfirm({locked, good}, 1);
    EXPECT_EQ(accepted, QStringList{good});
    // GetMultiFile must agree with the list returned. If it still held the locked file, a caller
    // reading the dialog afterwards would write to a refused name.
    EXPECT_EQ(dlg.GetMultiFile(), QStringList{good});
    EXPECT_EQ(boxes.ids, std::vector<UINT>{2170});
    // Nothing accepted: nothing chosen.
    CKFileDialog none(0, u"*.tvg", QString(), 0x4, _ZilGetFileType(1));
    EXPECT_TRUE(none.ckConfirm({locked}, 1).isEmpty());
    EXPECT_TRUE(none.GetMultiFile().isEmpty());
    // Write permission is given back because some platforms refuse to delete a read-only file,
    // which would leave it behind when the folder is cleared.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// The scripted answers are used in order. Enter asks the first time and gets IDNO, so the dialog
// stays. The name is typed again, the returned IDOK asks a second time and gets IDYES, which ends
// the dialog. Hence 2163 appears twice.
TEST_F(FileDialogTest, ExistingTargetAsksAndNoKeepsTheDialog) {
    const QString existing = putDrawing(QStringLiteral("there.tvg"));
    Boxes boxes({IDNO, IDYES});
    Dialogs dialogs;
    int pressed = 0;
    dialogs.on<CKFileDialogCore>([&](CKFileDialogCore& core) {
        typeName(core, QStringLiteral("there.tvg"));
        pressEnter(core);
        pressed = core.isVisible() ? 1 : 0;
        typeName(core, QStringLiteral("there.tvg"));
        return int(IDOK);
    });
    CKFileDialog dlg(0, u"*.tvg", QString(), 0x4, _ZilGetFileType(1));
    dlg.SetPathType(1);
    rememberFolder(u"DataPathSave");
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(boxes.ids, (std::vector<UINT>{2163, 2163}));
    EXPECT_EQ(dlg.GetPathName(), existing);
}

// The document's own path is handed to the constructor and the same file is then typed as the
// target. With overwrite protection set this is a plain refusal, 2162, in place of the 2163
// question that could be answered with yes.
TEST_F(FileDialogTest, SavingOverAnOverwriteProtectedDocumentIsRefused) {
    const QString own = putDrawing(QStringLiteral("own.tvg"));
    Boxes boxes;
    Dialogs dialogs;
    bool stayed = false;
    dialogs.on<CKFileDialogCore>([&](CKFileDialogCore& core) {
        typeName(core, QStringLiteral("own.tvg"));
        pressEnter(core);
        stayed = core.isVisible();
        return int(IDCANCEL);
    });
    CKFileDialog dlg(0, u"*.tvg", own, 0x4 | 0x2, _ZilGetFileType(1));
    dlg.SetOverwriteProtect(1);
    dlg.SetPathType(6);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(boxes.ids, std::vector<UINT>{2162});
}

// Both revisions must show the same five texts, so the attributes are read alike from either kind
// of file. The creation year is stored as 13 and the update year as 113 to bring both year forms
// through a real file. Each shows as 2013.
TEST_F(FileDialogTest, TheSelectedDrawingShowsItsAttributesAndPreview) {
    for (int revision : {20, 2}) {
        SCOPED_TRACE(revision);
        const QString path = putDrawing(QStringLiteral("attr%1.tvg").arg(revision), revision, [](CZlBase& b) {
            setText(b.theZlFileAtt().m_szProject, QStringLiteral("PRJ"));
            setText(b.theZlFileAtt().m_szName, QStringLiteral("NAME"));
            setText(b.theZlFileAtt().m_szComment, QStringLiteral("CMT"));
            b.theZlFileAtt().m_iCreated = 13 * 10000 + 5 * 100 + 1;
            b.theZlFileAtt().m_iUpdated = 113 * 10000 + 6 * 100 + 2;
        });
        Dialogs dialogs;
        QStringList seen;
        dialogs.on<CKFileDialogCore>([&](CKFileDialogCore& core) {
            core.ckFrame()->selectFile(path);
            QApplication::processEvents();
            // Called directly after the events have been processed, so the labels are filled for
            // this path without relying on when the selection signal arrives.
            core.ckShowSelection(path);
            for (int id : {CKFileDialogCore::IDC_PROJECT, CKFileDialogCore::IDC_NAME, CKFileDialogCore::IDC_COMMENT,
                           CKFileDialogCore::IDC_CREATED, CKFileDialogCore::IDC_UPDATED})
                seen << label(core, id);
            // Only some text is required here, because the two passes save different revisions.
            EXPECT_FALSE(label(core, CKFileDialogCore::IDC_REVISION).isEmpty());
            if (revision == 20) keepPicture(core, QStringLiteral("filedlg_open_attributes.png"));
            return int(IDCANCEL);
        });
        CKFileDialog dlg(1, u"*.tvg", QString(), 0x1000 | 0x4 | 0x2, _ZilGetFileType(0));
        dlg.SetPathType(0);
        rememberFolder(u"DataPath");
        dlg.DoModal();
        EXPECT_EQ(seen, (QStringList{QStringLiteral("PRJ"), QStringLiteral("NAME"), QStringLiteral("CMT"),
                                     QStringLiteral("2013/ 5/ 1"), QStringLiteral("2013/ 6/ 2")}));
    }
}

// A new base has no dates of its own, so the save dialog shows the current day for both creation
// and update. The labels are read without touching any control, which makes this the state the
// dialog opens in.
TEST_F(FileDialogTest, ASaveDialogForANewDrawingShowsTodayInBothDates) {
    CZlBase base(1);
    Dialogs dialogs;
    QString created, updated;
    dialogs.on<CKFileDialogCore>([&](CKFileDialogCore& core) {
        created = label(core, CKFileDialogCore::IDC_CREATED);
        updated = label(core, CKFileDialogCore::IDC_UPDATED);
        keepPicture(core, QStringLiteral("filedlg_save_new.png"));
        return int(IDCANCEL);
    });
    CKFileDialog dlg(0, u"*.tvg", QString(), 0x4 | 0x2, _ZilGetFileType(1));
    dlg.SetDbBase(&base);
    dlg.SetPathType(1);
    rememberFolder(u"DataPathSave");
    dlg.DoModal();
    const QString today = CKFileDialog::ckFormatDate(kGetCurrentDate());
    // Without this check an empty result from ckFormatDate would match two empty labels, and the
    // test would pass with no date shown.
    EXPECT_FALSE(today.isEmpty());
    EXPECT_EQ(created, today);
    EXPECT_EQ(updated, today);
}

// Folder 1 is created and folder 2 is only configured. Clicking 1 moves the list there. Clicking 2
// warns with 2119 and leaves the list in folder 1, so after2 equals after1.
TEST_F(FileDialogTest, AMissingDataFolderButtonWarnsAndLeavesTheWorkingFolder) {
    QDir(m_dir.path()).mkdir(QStringLiteral("one"));
    Zilui_SetDataPath(1, m_dir.filePath(QStringLiteral("one/")), QStringLiteral("ONE"), QString());
    Zilui_SetDataPath(2, m_dir.filePath(QStringLiteral("missing/")), QStringLiteral("TWO"), QString());
    const QString cwd = QDir::currentPath();
    Boxes boxes;
    Dialogs dialogs;
    QString after1, after2;
    dialogs.on<CKFileDialogCore>([&](CKFileDialogCore& core) {
        QTest::mouseClick(core.GetDlgItem(CKFileDialogCore::IDC_DIR1), Qt::LeftButton);
        after1 = core.ckFrame()->directory().absolutePath();
        // The ids of the folder buttons follow one another, as do those of their name labels, so
        // adding 1 reaches the second of each.
        QTest::mouseClick(core.GetDlgItem(CKFileDialogCore::IDC_DIR1 + 1), Qt::LeftButton);
        after2 = core.ckFrame()->directory().absolutePath();
        EXPECT_EQ(label(core, CKFileDialogCore::IDC_DIRNAME1 + 1), QStringLiteral("TWO"));
        return int(IDCANCEL);
    });
    CKFileDialog dlg(1, u"*.tvg", QString(), 0x1000 | 0x4 | 0x2, _ZilGetFileType(0));
    dlg.DoModal();
    EXPECT_EQ(after1, QDir(m_dir.filePath(QStringLiteral("one"))).absolutePath());
    EXPECT_EQ(after2, after1);
    // This one must stop the test on failure, since the next line reads front(). The text has to
    // name the setting by its number so that the user knows which folder to correct.
    ASSERT_EQ(boxes.ids, std::vector<UINT>{2119});
    EXPECT_TRUE(boxes.texts.front().contains(QStringLiteral(u"ﾌｫﾙﾀﾞ設定2")));
    EXPECT_EQ(QDir::currentPath(), cwd);
}

// Two dialogs are nested. Confirming the file dialog opens the password dialog, whose own handler
// types the password, and only after that does the outer DoModal return. Both handlers must be
// registered before DoModal for this to work.
TEST_F(FileDialogTest, ProtectedDrawingAsksItsPasswordBeforeOpening) {
    const QString path = putDrawing(QStringLiteral("secret.tvg"), 20, [](CZlBase& b) {
        b.theZlFileAtt().ckSetPassword(QStringLiteral("Pass1"));
    });
    Boxes boxes;
    Dialogs dialogs;
    dialogs.on<CKFileDialogCore>([&](CKFileDialogCore& core) {
        typeName(core, QStringLiteral("secret.tvg"));
        return int(IDOK);
    });
    dialogs.on<CDlgFilePwdCheck>([](CDlgFilePwdCheck& d) {
        QTest::keyClicks(d.GetDlgItem(CDlgFilePwdCheck::IDC_PASSWORD), QStringLiteral("Pass1"));
        return int(IDOK);
    });
    CKFileDialog dlg(1, u"*.tvg", QString(), 0x1000 | 0x4 | 0x2, _ZilGetFileType(0));
    dlg.SetPathType(0);
    rememberFolder(u"DataPath");
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.GetPathName(), path);
    EXPECT_TRUE(boxes.ids.empty());
}

// ---- Details and passwords

TEST_F(FileDialogTest, APasswordCannotBeTypedPastTwentyAndOpensAfterwards) {
    const QString typed = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123");
    ASSERT_EQ(typed.size(), 30);
    Dialogs dialogs;
    dialogs.on<CDlgFilePassWd>([&](CDlgFilePassWd& d) {
        QTest::keyClicks(d.GetDlgItem(CDlgFilePassWd::IDC_PASSWORD), typed);
        QTest::keyClicks(d.GetDlgItem(CDlgFilePassWd::IDC_CONFIRM), typed);
        return int(IDOK);
    });
    CDlgFilePassWd dlg;
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_strPassword, typed.left(20));
    // Saved with that password, the drawing opens with what was typed (as far as it went).
    const QString path = putDrawing(QStringLiteral("pw.tvg"), 20, [&](CZlBase& b) {
        b.theZlFileAtt().ckSetPassword(dlg.m_strPassword);
    });
    CZlFileAtt att;
    ASSERT_TRUE(_kLoadZlFileAtt(path, &att, nullptr, nullptr));
    EXPECT_TRUE(att.ckIsPassword(typed.left(20)));
    // One character fewer must fail. This shows that all 20 characters count and that the stored
    // password was not cut shorter still.
    EXPECT_FALSE(att.ckIsPassword(typed.left(19)));
}

// The two entries differ only in the case of the last letter, so the comparison must be exact. OK
// is clicked inside the handler to see that the dialog stays open after 2112. The returned
// IDCANCEL then closes it.
TEST_F(FileDialogTest, DifferentPasswordEntriesKeepTheDialog) {
    Boxes boxes;
    Dialogs dialogs;
    bool stayed = false;
    dialogs.on<CDlgFilePassWd>([&](CDlgFilePassWd& d) {
        QTest::keyClicks(d.GetDlgItem(CDlgFilePassWd::IDC_PASSWORD), QStringLiteral("abc"));
        QTest::keyClicks(d.GetDlgItem(CDlgFilePassWd::IDC_CONFIRM), QStringLiteral("abC"));
        QTest::mouseClick(d.GetDlgItem(IDOK), Qt::LeftButton);
        stayed = d.isVisible();
        return int(IDCANCEL);
    });
    CDlgFilePassWd dlg;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(boxes.ids, std::vector<UINT>{2112});
}

// The details are changed from within the save dialog while the password is left alone. Writing
// the attributes back must carry the stored digest through unchanged, or the drawing would no
// longer open with "keep".
TEST_F(FileDialogTest, DetailsConfirmedWithoutThePasswordKeepTheStoredDigest) {
    CZlBase base(1);
    base.theZlFileAtt().ckSetPassword(QStringLiteral("keep"));
    // A copy by value, taken before the dialog can change the base, to compare the digest with
    // afterwards.
    const CZlFileAtt before = base.theZlFileAtt();
    Dialogs dialogs;
    bool detailShown = false;
    dialogs.on<CKFileDialogCore>([&](CKFileDialogCore& core) {
        // This click returns only when the details dialog has closed, so the name is typed after
        // its handler has done its work.
        QTest::mouseClick(core.GetDlgItem(CKFileDialogCore::IDC_DETAIL), Qt::LeftButton);
        typeName(core, QStringLiteral("kept"));
        return int(IDOK);
    });
    dialogs.on<CDlgFileDetail>([&](CDlgFileDetail& d) {
        detailShown = true;
        EXPECT_EQ(d.windowTitle(), QStringLiteral("ﾌｧｲﾙ詳細情報"));
        keepPicture(d, QStringLiteral("filedlg_detail.png"));
        auto* project = qobject_cast<QLineEdit*>(d.GetDlgItem(CDlgFileDetail::IDC_PROJECT));
        // Selecting everything first makes the typed text replace the old one instead of being
        // added to it.
        project->selectAll();
        QTest::keyClicks(project, QStringLiteral("P2"));
        // Today's dates of the new drawing are valid.
        return int(IDOK);
    });
    CKFileDialog dlg(0, u"*.tvg", QString(), 0x4, _ZilGetFileType(1));
    dlg.SetDbBase(&base);
    dlg.SetPathType(1);
    rememberFolder(u"DataPathSave");
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(detailShown);
    EXPECT_EQ(QString::fromUtf16(base.theZlFileAtt().m_szProject), QStringLiteral("P2"));
    // The bytes are compared as well as the password. A digest made anew could still accept
    // "keep", and equal bytes show that it was not touched.
    EXPECT_EQ(0, memcmp(before.m_szPassword, base.theZlFileAtt().m_szPassword, sizeof before.m_szPassword));
    EXPECT_TRUE(base.theZlFileAtt().ckIsPassword(QStringLiteral("keep")));
}

// Two limits of the details dialog are tested on its own, without the file dialog around it.
TEST_F(FileDialogTest, DetailRowsAndDatesAreChecked) {
    // 255 rows: "追加" refuses a 256th.
    {
        Boxes boxes;
        Dialogs dialogs;
        QStringList names, values;
        for (int i = 0; i < 255; ++i) {
            names << QStringLiteral("n%1").arg(i);
            values << QString();
        }
        int rows = 0;
        dialogs.on<CDlgFileDetail>([&](CDlgFileDetail& d) {
            QTest::mouseClick(d.GetDlgItem(CDlgFileDetail::IDC_ADD), Qt::LeftButton);
            rows = d.ckRowCount();
            return int(IDCANCEL);
        });
        CDlgFileDetail dlg;
        dlg.m_bEdit = 1;
        // The dialog works on lists owned by the test through pointers, so they are declared
        // before it and outlive it. Names and values need the same count, one of each for every
        // row.
        dlg.m_pNames = &names;
        dlg.m_pValues = &values;
        dlg.DoModal();
        EXPECT_EQ(rows, 255);
        EXPECT_EQ(boxes.ids, std::vector<UINT>{2141});
    }
    // Dates: month 0 refused in an editable dialog, never checked in a read-only one.
    for (int edit : {1, 0}) {
        Boxes boxes;
        Dialogs dialogs;
        dialogs.on<CDlgFileDetail>([](CDlgFileDetail&) { return int(IDOK); });
        CDlgFileDetail dlg;
        dlg.m_bEdit = edit;
        dlg.m_iCreYear = dlg.m_iUpdYear = 2013;
        dlg.m_iCreDay = dlg.m_iUpdDay = 1;
        dlg.m_iCreMonth = 5;
        // The creation date is complete, 2013/5/1, so the zero month of the update date is the
        // only thing that can be refused.
        dlg.m_iUpdMonth = 0;
        // The handler answers IDOK both times. The editable dialog refuses with 2113 and ends as
        // IDCANCEL, while the read-only one closes with IDOK.
        EXPECT_EQ(dlg.DoModal(), edit ? IDCANCEL : IDOK);
        EXPECT_EQ(boxes.ids, edit ? std::vector<UINT>{2113} : std::vector<UINT>{});
    }
}

} // namespace

// ---- The picture-attribute variant

namespace {

class PictAttrTest : public fdtest::FileDialogFixture {};

// Enter and the details button are both tried in one run. Enter must leave the dialog open, and
// saving in the details dialog must return to it as well, so the only way out is the reject button
// and DoModal gives IDCANCEL.
TEST_F(PictAttrTest, ConfirmingNeverEndsItAndSaveRewritesOnlyTheAttributes) {
    const QString path = putDrawing(QStringLiteral("pict.tvg"), 20, [](CZlBase& b) {
        FileDialogTest::setTextFor(b.theZlFileAtt().m_szProject, QStringLiteral("OLD"));
        b.theZlFileAtt().ckSetPassword(QStringLiteral("pw"));
        b.theZlFileAtt().m_iCreated = 113 * 10000 + 101;
        b.theZlFileAtt().m_iUpdated = 113 * 10000 + 101;
    });
    // This variant remembers its folder under a key of its own, DataPathAttr, and the typed name
    // is looked up there.
    CkProfileWorkMemo().WriteText(u"LastPath", u"DataPathAttr", m_dir.path() + QLatin1Char('/'));
    Boxes boxes;
    Dialogs dialogs;
    bool stayed = false, okHidden = false;
    QString cancelText, project;
    dialogs.on<CKFileDialogCore>([&](CKFileDialogCore& core) {
        typeName(core, QStringLiteral("pict.tvg"));
        pressEnter(core);
        stayed = core.isVisible();
        auto* box = core.ckFrame()->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        // The buttons are found by role because their texts are part of what is tested. The accept
        // button is hidden and the reject button reads "終了" in place of the usual cancel text.
        for (QAbstractButton* b : box->buttons()) {
            if (box->buttonRole(b) == QDialogButtonBox::AcceptRole) okHidden = b->isHidden();
            if (box->buttonRole(b) == QDialogButtonBox::RejectRole) cancelText = b->text();
        }
        QTest::mouseClick(core.GetDlgItem(CKFileDialogCore::IDC_DETAIL), Qt::LeftButton);
        // Read after the details dialog has closed. The label must already show the new project
        // without the file being selected again.
        project = label(core, CKFileDialogCore::IDC_PROJECT);
        keepPicture(core, QStringLiteral("filedlg_pict_attr.png"));
        return int(IDCANCEL);
    });
    dialogs.on<CDlgFilePwdCheck>([](CDlgFilePwdCheck& d) {
        QTest::keyClicks(d.GetDlgItem(CDlgFilePwdCheck::IDC_PASSWORD), QStringLiteral("pw"));
        return int(IDOK);
    });
    dialogs.on<CDlgPictAttrDetail>([](CDlgPictAttrDetail& d) {
        EXPECT_EQ(qobject_cast<QAbstractButton*>(d.GetDlgItem(IDOK))->text(), QStringLiteral("保存"));
        auto* year = qobject_cast<QLineEdit*>(d.GetDlgItem(CDlgFileDetail::IDC_UPD_YEAR));
        EXPECT_FALSE(year->isReadOnly());
        year->selectAll();
        QTest::keyClicks(year, QStringLiteral("2020"));
        auto* project = qobject_cast<QLineEdit*>(d.GetDlgItem(CDlgFileDetail::IDC_PROJECT));
        project->selectAll();
        QTest::keyClicks(project, QStringLiteral("NEW"));
        return int(IDOK);
    });
    CKPictAttrDialog dlg;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(okHidden);
    EXPECT_EQ(cancelText, QStringLiteral("終了"));
    EXPECT_EQ(project, QStringLiteral("NEW"));
    EXPECT_TRUE(boxes.ids.empty());
    // The attributes are loaded again from the file, which proves that they were saved and not
    // merely shown.
    CZlFileAtt att;
    ASSERT_TRUE(_kLoadZlFileAtt(path, &att, nullptr, nullptr));
    EXPECT_EQ(QString::fromUtf16(att.m_szProject), QStringLiteral("NEW"));
    // Only the year was typed. 2020 is stored as 120, counted from 1900, and month and day stay at
    // 1/1. The creation date and the password were not edited and must be as before.
    EXPECT_EQ(att.m_iUpdated, 120 * 10000 + 101);
    EXPECT_EQ(att.m_iCreated, 113 * 10000 + 101);
    EXPECT_TRUE(att.ckIsPassword(QStringLiteral("pw")));
}

// Two causes lead to the same refusal, 2126: a share lock held on one file, and missing write
// permission on the other.
TEST_F(PictAttrTest, AFileHeldOrReadOnlyCannotBeEdited) {
    const QString held = putDrawing(QStringLiteral("held.tvg"));
    const QString readOnly = putDrawing(QStringLiteral("ro.tvg"));
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFileDevice::ReadOwner));
    // Declared outside the loop so that the lock is still held while the dialog runs.
    plat::ShareLock lock;
    ASSERT_TRUE(lock.lock(held));
    CkProfileWorkMemo().WriteText(u"LastPath", u"DataPathAttr", m_dir.path() + QLatin1Char('/'));
    for (const QString& name : {QStringLiteral("held.tvg"), QStringLiteral("ro.tvg")}) {
        SCOPED_TRACE(name.toStdString());
        Boxes boxes;
        Dialogs dialogs;
        dialogs.on<CKFileDialogCore>([&](CKFileDialogCore& core) {
            typeName(core, name);
            pressEnter(core);
            QTest::mouseClick(core.GetDlgItem(CKFileDialogCore::IDC_DETAIL), Qt::LeftButton);
            return int(IDCANCEL);
        });
        CKPictAttrDialog dlg;
        dlg.DoModal();
        // A count of 1 means that only the file dialog opened, so the refusal came before the
        // details dialog and nothing could be typed in vain.
        EXPECT_EQ(dialogs.opened, 1);
        EXPECT_EQ(boxes.ids, std::vector<UINT>{2126});
    }
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace

namespace {

class ParamButtonTest : public fdtest::FileDialogFixture {};

TEST_F(ParamButtonTest, DwxParametersComeOnlyFromTheProgramsFolder) {
    // A library of that name in the working folder is never loaded.
    const QString cwd = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
    // Both spellings are placed, with and without the "lib" prefix, since a library loader may try
    // either one for a plain name.
    put(QStringLiteral("libQuparamDlg.so"), QByteArray("not a library"));
    put(QStringLiteral("QuparamDlg.so"), QByteArray("not a library"));
    Boxes boxes;
    Dialogs dialogs;
    QString caption;
    // Starts as true so that the check below fails if the handler does not run.
    bool logEnabled = true;
    dialogs.on<CKFileDialogCore>([&](CKFileDialogCore& core) {
        QWidget* button = core.GetDlgItem(CKFileDialogCore::IDC_DXFPARAM);
        caption = qobject_cast<QAbstractButton*>(button)->text();
        logEnabled = core.GetDlgItem(CKFileDialogCore::IDC_CNVLOG)->isEnabled();
        QTest::mouseClick(button, Qt::LeftButton);
        return int(IDCANCEL);
    });
    CKFileDialog dlg(1, u"*.dwx", QString(), 0x1000 | 0x4, u"DWG ﾌｧｲﾙ (*.dwg;*.dwx)|*.dwg;*.dwx||");
    dlg.DoModal();
    // The working folder belongs to the whole process and is put back before the checks, so that
    // later tests start from the usual one.
    QDir::setCurrent(cwd);
    // The caption follows the extension given to the constructor, *.dwx, although the filter is
    // named for DWG and lists both.
    EXPECT_EQ(caption, QStringLiteral("DWXﾊﾟﾗﾒｰﾀ(&P)..."));
    EXPECT_FALSE(logEnabled);
    // Only the file dialog opened: no parameter dialog, no message.
    EXPECT_EQ(dialogs.opened, 1);
    EXPECT_TRUE(boxes.ids.empty());
}

} // namespace

namespace {

class ParamLabelTest : public fdtest::FileDialogFixture {};

// With a temporary parameter file set, the label shows a fixed text instead of the file's name.
// Without one it must show something else. The reject button keeps its ordinary text in both
// cases.
TEST_F(ParamLabelTest, AOneShotParameterSetIsNamedAsSuch) {
    for (const bool oneShot : {true, false}) {
        SCOPED_TRACE(oneShot);
        Zilui_SetConvTempFile(oneShot ? m_dir.filePath(QStringLiteral("once.pry")) : QString());
        Dialogs dialogs;
        // This local hides the label() helper inside the test, so the text is read with a cast of
        // its own.
        QString label, cancel;
        dialogs.on<CKFileDialogCore>([&](CKFileDialogCore& core) {
            label = qobject_cast<QLabel*>(core.GetDlgItem(CKFileDialogCore::IDC_PARAM_FILE))->text();
            auto* box = core.ckFrame()->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
            for (QAbstractButton* b : box->buttons())
                if (box->buttonRole(b) == QDialogButtonBox::RejectRole) cancel = b->text();
            return int(IDCANCEL);
        });
        CKFileDialog dlg(1, u"*.dxf", QString(), 0x1000 | 0x4, u"DXF ﾌｧｲﾙ (*.dxf)|*.dxf||");
        dlg.DoModal();
        // Comparing the match with oneShot covers both passes: the text must be there when it is
        // true and must not be there when it is false.
        EXPECT_EQ(label == QStringLiteral("一時保管 ﾊﾟﾗﾒｰﾀﾌｧｲﾙ"), oneShot) << label.toStdString();
        EXPECT_EQ(cancel, QStringLiteral("キャンセル"));
    }
    // The setting is global and would otherwise change the label in tests that run later.
    Zilui_SetConvTempFile(QString());
}

// The first use on a machine without the converter's keys makes them with the default
// parameter file, which the label names.
TEST_F(ParamLabelTest, FirstUseMakesTheConvertersKeys) {
    // A temporary parameter file left set would be named by the label in place of the default one.
    Zilui_SetConvTempFile(QString());
    plat::regDeleteTree(plat::RegRoot::CurrentUser, QStringLiteral("SOFTWARE\\Vorne\\TvConv"));
    Dialogs dialogs;
    QString label;
    QList<QUrl> places;
    dialogs.on<CKFileDialogCore>([&](CKFileDialogCore& core) {
        label = qobject_cast<QLabel*>(core.GetDlgItem(CKFileDialogCore::IDC_PARAM_FILE))->text();
        places = core.ckFrame()->sidebarUrls();
        return int(IDCANCEL);
    });
    CKFileDialog dlg(1, u"*.dxf", QString(), 0x1000 | 0x4, u"DXF ﾌｧｲﾙ (*.dxf)|*.dxf||");
    dlg.DoModal();
    // The registry holds the full path, style folder and file name together, while the label shows
    // the file name alone.
    const QString param = Zilui_GetStylePath() + QString::fromUtf16(kDefaultDxfParamFile);
    EXPECT_EQ(label, QString::fromUtf16(kDefaultDxfParamFile));
    plat::RegKey dxf, general;
    ASSERT_TRUE(dxf.open(plat::RegRoot::CurrentUser, _ZilGetDxfRegPath()));
    EXPECT_EQ(dxf.queryString(QStringLiteral("DefPrmFileName")).value_or(QString()), param);
    EXPECT_EQ(dxf.queryString(QStringLiteral("UserPrmFilename")).value_or(QString()), param);
    ASSERT_TRUE(general.open(plat::RegRoot::CurrentUser, QStringLiteral("SOFTWARE\\Vorne\\TvConv\\2013LT\\General")));
    EXPECT_TRUE(general.queryString(QStringLiteral("ConfPath")).has_value());
    // The places beside the list are the home folder and the mounted volumes.
    ASSERT_FALSE(places.isEmpty());
    EXPECT_EQ(places.front(), QUrl::fromLocalFile(QDir::homePath()));
    for (const KDriveVolume& v : tvui::driveVolumes()) EXPECT_TRUE(places.contains(QUrl::fromLocalFile(v.root)));

    // What is read: the user's file, else the default entry, else the default file; names of
    // values without regard to case; at most 259 characters.
    struct Case {
        const char* user;
        const char* def;
        QString expected;
    };
    // "/p/" and 300 letters make 303 characters. 259 of them are expected back, the prefix and 256
    // letters.
    const QString longName = QStringLiteral("/p/") + QString(300, QLatin1Char('x'));
    const Case cases[] = {{"/p/mine.pry", "/p/def.pry", QStringLiteral("/p/mine.pry")},
                          {nullptr, "/p/def.pry", QStringLiteral("/p/def.pry")},
                          {nullptr, nullptr, param},
                          {"LONG", nullptr, longName.left(259)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user ? c.user : "-");
        // Both values are removed at the start of each pass, or the user's file of one case would
        // win in the next. The spelling differs from the "UserPrmFilename" read above, so this
        // relies on value names being matched without regard to case.
        dxf.deleteValue(QStringLiteral("UserPrmFileName"));
        dxf.deleteValue(QStringLiteral("DefPrmFileName"));
        if (c.user)
            CKFileDialog::convFileRegSave(dxf, qstrcmp(c.user, "LONG") == 0 ? longName : QString::fromLatin1(c.user));
        if (c.def) dxf.setString(QStringLiteral("DefPrmFileName"), QString::fromLatin1(c.def));
        QString file;
        CKFileDialog::convFileRegRead(dxf, file);
        EXPECT_EQ(file, c.expected);
    }
}

} // namespace
