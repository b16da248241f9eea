// The setting-file dialog, the plain file prompt and the folder chooser, answered through the
// chooser and dialog hooks.
#include "db/core/base.h"
#include "platform/dialogs.h"
#include "tests/ui/settings_test_env.h"
#include "ui/files/conv_front.h"
#include "ui/files/dir_dialog.h"
#include "ui/files/file_chooser_gui.h"
#include "ui/files/sty_file_dialog.h"
#include "ui/frame/ex_app.h"
#include "ui/frame/ex_frame.h"
#include "ui/kit/dir_tree.h"
#include "ui/kit/drv_combo.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QTest>

#include <optional>
#include <utility>
#include <vector>

namespace {

using tvtest::SettingsTest;

// Checks the dialogs that choose files and folders, and the SXF conversion, by replacing the
// platform hooks and acting from inside the blocking DoModal call. A ChooserScript answers file
// requests, DirDialogTest::run hands the open folder dialog to a script, and one test lets Qt's
// real file dialog come up and works it from a timer. The replaced file, modal and drive hooks are
// put back afterwards so that later tests start from the earlier state. The filter text holds
// three types, which PreselectIndex and IsFileNameOK count from 1, while the chooser's requests
// count them from 0.
const QString kFilter = QStringLiteral("線種ﾌｧｲﾙ (*.st13)|*.st13|環境ﾌｧｲﾙ (*.en13)|*.en13|全て (*.*)|*.*|");

// The part after the last dot is compared without regard to case, so "x.y.en13" gives 2. Names
// without a usable extension fall back to 1, and so does ".en13", where the dot starts the name.
// An unlisted extension such as "tvg" also gives 1, not the "*.*" type.
TEST(StyFileDialog, PreselectionByTheFileNamesExtension) {
    const struct {
        const char* name;
        int index;
    } rows[] = {
        {"TvaneLT.En13", 2}, {"TvaneLT.st13", 1}, {"a.EN13", 2}, {"noext", 1}, {".en13", 1},
        {"a.tvg", 1},        {"a.", 1},           {"x.y.en13", 2},
    };
    for (const auto& r : rows)
        EXPECT_EQ(CKStyFileDialog::PreselectIndex(kFilter, QString::fromUtf8(r.name)), r.index) << r.name;
}

// Answers file requests from a list, recording each request; nothing left: cancelled.
class ChooserScript {
public:
    // The handler captures this object, so the script must stay where it is and outlive the
    // dialogs it answers.
    explicit ChooserScript(std::vector<std::optional<plat::FileChooseAnswer>> answers) : m_answers(std::move(answers)) {
        m_previous = plat::setFileChooseHandler([this](const plat::FileChooseRequest& r) {
            requests.push_back(r);
            if (m_next >= m_answers.size()) return std::optional<plat::FileChooseAnswer>();
            // A nullopt entry cancels one request and is used up like any other answer.
            return m_answers[m_next++];
        });
    }
    // Scripts may be nested: locals are destroyed in reverse order, so each one puts back the
    // handler it found.
    ~ChooserScript() { plat::setFileChooseHandler(std::move(m_previous)); }
    std::vector<plat::FileChooseRequest> requests;

private:
    std::vector<std::optional<plat::FileChooseAnswer>> m_answers;
    size_t m_next = 0;
    plat::FileChooseHandler m_previous;
};

// The filter counts from 0, as in the request: 1 is the "*.en13" type of kFilter.
plat::FileChooseAnswer pick(const char* file, int filter) { return {{QString::fromUtf8(file)}, filter}; }

// Qt's dialog behind the chooser: a name of another extension than the selected type's is
// refused with message 2110 and the dialog stays; a fitting one closes it.
// Puts a name into the file dialog's name box: selectFile leaves the box as it is while the
// box has the focus.
void chooseName(QFileDialog* dialog, const QString& name) {
    dialog->selectFile(name);
    // This is the object name of the line edit in Qt's own widget dialog. If it isn't found, only
    // selectFile has acted.
    if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) edit->setText(name);
}

// DoModal blocks until the dialog closes, so the timer started before it does the work from within
// the dialog's event loop, and the results are compared after it returns.
TEST(StyFileDialog, QtDialogRefusesAnotherExtensionAndStays) {
    tvtest::ScopedTempHome home;
    for (const char* name : {"Line.St13", "Env.EN13"}) {
        QFile f(home.path() + QLatin1Char('/') + QString::fromLatin1(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    tvtest::MessageBoxRecorder boxes;
    // The handler is emptied and the GUI one installed, so the request reaches a real QFileDialog;
    // the earlier handler is kept for the end of the test.
    const plat::FileChooseHandler previous = plat::setFileChooseHandler({});
    tvui::installFileChooseGuiHandler();
    bool stayed = false, closed = false;
    int preselected = -1;
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QFileDialog* dialog = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) dialog = d;
        if (!dialog) return;
        // Wait until the dialog's model lists the folder: before that a selected name may not
        // resolve and Qt's own "file not found" box would wait for an answer.
        auto* model = dialog->findChild<QFileSystemModel*>();
        // Returning leaves the timer running, so the folder is looked at again 50 ms later.
        if (!model || model->rowCount(model->index(home.path())) < 1) return;
        // Stopped before anything is accepted, because a message box may run its own event loop,
        // in which another tick would start this work a second time.
        poll.stop();
        // Any box of the toolkit's own that waits for an answer is named and closed, so that a
        // failure shows as one instead of a wait.
        auto* boxWatch = new QTimer(dialog);
        QObject::connect(boxWatch, &QTimer::timeout, [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                    ADD_FAILURE() << "unexpected box: " << box->text().toStdString();
                    box->reject();
                }
        });
        // The watcher is a child of the dialog and goes away with it.
        boxWatch->start(100);
        preselected = dialog->selectedNameFilter().startsWith(QStringLiteral("環境")) ? 1 : 0;
        chooseName(dialog, QStringLiteral("Line.St13"));
        // accept is protected in QFileDialog but public in QDialog. The call is virtual, so the
        // file dialog's own version still runs.
        static_cast<QDialog*>(dialog)->accept();
        stayed = dialog->isVisible();
        chooseName(dialog, QStringLiteral("Env.EN13"));
        static_cast<QDialog*>(dialog)->accept();
        closed = !dialog->isVisible();
        // Without this a dialog that refused the fitting name would stay open and DoModal would
        // never return.
        if (!closed) dialog->reject();
    });
    poll.start();
    CKStyFileDialog dlg(1, u"en13", u"TvaneLT.En13", CKStyFileDialog::kOpenFlags, kFilter);
    // The timer waits for the listing of this very folder, so the dialog has to start there.
    dlg.m_ofn.initialDir = home.path();
    const int result = dlg.DoModal();
    // Put back before the checks, since a failing ASSERT leaves the test at once.
    plat::setFileChooseHandler(previous);
    EXPECT_EQ(preselected, 1);
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(closed);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dlg.GetPathName(), home.path() + QStringLiteral("/Env.EN13"));
    ASSERT_EQ(boxes.requests().size(), 1u);
    EXPECT_EQ(boxes.requests()[0].messageId, 2110u);
    EXPECT_TRUE(boxes.requests()[0].text.startsWith(QStringLiteral("Line.St13\n")));
}

TEST(StyFileDialog, HookGetsThePreselectedTypeAndTheExtensionTest) {
    tvtest::MessageBoxRecorder boxes;
    ChooserScript chooser({pick("/s/Env.EN13", 1)});
    CKStyFileDialog dlg(0, u"en13", u"TvaneLT.En13", CKStyFileDialog::kSaveFlags, kFilter);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    ASSERT_EQ(chooser.requests.size(), 1u);
    // "TvaneLT.En13" preselects type 2, which the request carries as 1 because it counts from 0.
    EXPECT_EQ(chooser.requests[0].filterIndex, 1);
    EXPECT_EQ(chooser.requests[0].filters.size(), 3);
    EXPECT_EQ(dlg.GetPathName(), QStringLiteral("/s/Env.EN13"));
    // The extension comes without its dot and keeps the case of the chosen name.
    EXPECT_EQ(dlg.GetFileExt(), QStringLiteral("EN13"));
    CKStyFileDialog plain(0, u"en13", u"noext", CKStyFileDialog::kSaveFlags, kFilter);
    ChooserScript cancel({std::nullopt});
    EXPECT_EQ(plain.DoModal(), IDCANCEL);
    // A name without an extension preselects type 1, which is 0 in the request.
    EXPECT_EQ(cancel.requests[0].filterIndex, 0);
    // The extension test: the selected type's pattern, any case; "*.*" takes any name.
    EXPECT_EQ(CKStyFileDialog::IsFileNameOK(kFilter, 2, QStringLiteral("/a/b.En13")), 1);
    EXPECT_EQ(CKStyFileDialog::IsFileNameOK(kFilter, 3, QStringLiteral("/a/b.xyz")), 1);
    EXPECT_TRUE(boxes.requests().empty());
    // Each refusal shows a box as well as returning 0. The accepted names above left the record
    // empty, so the two refused ones, a wrong extension and none at all, make it 2.
    EXPECT_EQ(CKStyFileDialog::IsFileNameOK(kFilter, 2, QStringLiteral("/a/b.St13")), 0);
    EXPECT_EQ(CKStyFileDialog::IsFileNameOK(kFilter, 1, QStringLiteral("/a/b")), 0);
    EXPECT_EQ(boxes.requests().size(), 2u);
}

TEST(PromptFileName, OkGivesThePathCancelKeepsIt) {
    {
        // The block ends this script before the cancelling one below is installed.
        ChooserScript chooser({pick("/d/out.tvg", 0)});
        QString path = QStringLiteral("start.tvg");
        EXPECT_EQ(Zilui_DoPromptFileName(path, 0, QStringLiteral("保存"), QStringLiteral("/d"), QStringLiteral("tvg"),
                                         0, QStringLiteral("図面 (*.tvg)|*.tvg|")),
                  1);
        EXPECT_EQ(path, QStringLiteral("/d/out.tvg"));
        ASSERT_EQ(chooser.requests.size(), 1u);
        // The start name is joined to the given folder: "/d" and "start.tvg" become
        // "/d/start.tvg".
        EXPECT_EQ(chooser.requests[0].initialPath, QStringLiteral("/d/start.tvg"));
        EXPECT_EQ(chooser.requests[0].title, QStringLiteral("保存"));
        EXPECT_FALSE(chooser.requests[0].open);
    }
    ChooserScript cancel({std::nullopt});
    QString path = QStringLiteral("keep.tvg");
    // Here the title is given as a number instead of a text; 0 leaves the request's title empty. A
    // cancelled prompt returns 0 and must not touch the path.
    EXPECT_EQ(Zilui_DoPromptFileName(path, 1, 0u, QString(), QString(), 0, QString()), 0);
    EXPECT_EQ(path, QStringLiteral("keep.tvg"));
    EXPECT_TRUE(cancel.requests[0].title.isEmpty());
}

// Gives the tests a small tree, "a/b" and "c" under the home folder, with "c" as the current
// folder. The drive list is made up: 0 is "/", 1 is the home folder and 2 is a removable volume
// whose root does not exist. The tests rely on these positions.
class DirDialogTest : public SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        ASSERT_TRUE(QDir().mkpath(home() + QStringLiteral("/a/b")));
        ASSERT_TRUE(QDir().mkpath(home() + QStringLiteral("/c")));
        m_saved = QDir::currentPath();
        QDir::setCurrent(home() + QStringLiteral("/c"));
        const QString root = home();
        // The root is captured by value because the source is still called after SetUp has
        // returned.
        m_previousSource = tvui::setDriveSource(
            {[root] {
                 return std::vector<KDriveVolume>{{QStringLiteral("/"), QStringLiteral("SYSTEM"), QNDRV_FIXED},
                                                  {root, QStringLiteral("HOME"), QNDRV_FIXED},
                                                  {QStringLiteral("/no/such/medium"), QString(), QNDRV_REMOVABLE}};
             },
             [](const QString&) { return true; }});
    }
    // Undoes SetUp in reverse: the drive source and the current folder go back before the base
    // class ends its own set-up.
    void TearDown() override {
        tvui::setDriveSource(std::move(m_previousSource));
        QDir::setCurrent(m_saved);
        SettingsTest::TearDown();
    }
    // Runs the dialog with the script given the open dialog; the script's answer is pressed.
    int run(CkDirDialog& dlg, const std::function<int(CkDirDialog&)>& script) {
        const auto previous = plat::setModalDialogHandler([&](const plat::ModalDialogRequest& r) {
            auto* d = dynamic_cast<CkDirDialog*>(r.dialog);
            EXPECT_EQ(r.templateId, UINT(CkDirDialog::IDD));
            return d ? script(*d) : int(IDCANCEL);
        });
        const int result = dlg.DoModal();
        plat::setModalDialogHandler(previous);
        return result;
    }
    QString m_saved;
    KDriveSource m_previousSource;
    tvtest::MessageBoxRecorder m_boxes;
};

TEST_F(DirDialogTest, MissingStartFolderOpensAtTheCurrentOne) {
    // "gone" was never made, so the dialog falls back to the current folder, which SetUp set to
    // "c".
    CkDirDialog dlg(home() + QStringLiteral("/gone"));
    QString shown;
    int drive = -2;
    EXPECT_EQ(run(dlg, [&](CkDirDialog& d) {
                  shown = d.m_pEdit->text();
                  EXPECT_TRUE(d.grab().save(tvtest::artifactPath(QStringLiteral("convfront_dirdialog.png"))));
                  drive = d.m_pDrive->GetCurrentDrv();
                  return int(IDOK);
              }),
              IDOK);
    EXPECT_EQ(shown, home() + QStringLiteral("/c"));
    // Both "/" and the home folder hold "c"; the home root is longer, hence 1.
    EXPECT_EQ(drive, 1); // the volume with the longest root holding it
    EXPECT_EQ(dlg.m_strDir, home() + QStringLiteral("/c"));
    EXPECT_TRUE(m_boxes.requests().empty());
}

TEST_F(DirDialogTest, EnterMovesTheListsAndASecondEnterConfirms) {
    CkDirDialog dlg(home());
    QString listed;
    EXPECT_EQ(run(dlg, [&](CkDirDialog& d) {
                  d.m_pEdit->setFocus();
                  // With everything selected, the typed path replaces the start folder instead of
                  // being added to it.
                  d.m_pEdit->selectAll();
                  QTest::keyClicks(d.m_pEdit, home() + QStringLiteral("/a"));
                  QTest::keyClick(d.m_pEdit, Qt::Key_Return);
                  listed = CqnDirListBox::ItemName(d.m_pList->GetText(d.m_pList->GetCurSel()));
                  // The first Enter took the text over and cleared the modified flag. With the
                  // flag clear, the next Enter confirms the dialog instead of moving the lists
                  // again.
                  EXPECT_FALSE(d.m_pEdit->GetModify());
                  EXPECT_TRUE(d.isVisible());
                  QTest::keyClick(d.m_pEdit, Qt::Key_Return);
                  // Gives the event loop time to finish closing the dialog before its visibility
                  // is checked.
                  QTest::qWait(20);
                  EXPECT_FALSE(d.isVisible());
                  // The dialog has already ended itself with OK, and that result wins: run returns
                  // IDOK although the script answers IDCANCEL.
                  return int(IDCANCEL);
              }),
              IDOK);
    EXPECT_EQ(listed, QStringLiteral("a"));
    EXPECT_EQ(dlg.m_strDir, home() + QStringLiteral("/a"));
}

// Three refusals in a row, each with one box: a typed folder that is missing, a drive whose root
// is missing, and OK with no folder. None of them closes the dialog, so the script has to cancel
// it at the end.
TEST_F(DirDialogTest, EmptyMissingAndUnreadableFoldersAreRefused) {
    CkDirDialog dlg(home() + QStringLiteral("/a"));
    EXPECT_EQ(run(dlg, [&](CkDirDialog& d) {
                  // A typed folder that does not exist: the warning, the lists stay.
                  d.m_pEdit->setFocus();
                  d.m_pEdit->selectAll();
                  QTest::keyClicks(d.m_pEdit, home() + QStringLiteral("/nope"));
                  QTest::keyClick(d.m_pEdit, Qt::Key_Return);
                  // A drive whose root is not there: the warning with the root, the folder kept.
                  d.m_pDrive->SetCuurentDrv(2, TRUE);
                  QTest::qWait(20);
                  // Drive 2 could not be opened, so the selection goes back to 1, the home volume.
                  EXPECT_EQ(d.m_pDrive->GetCurrentDrv(), 1);
                  // OK with an empty folder.
                  d.m_pEdit->clear();
                  d.OnOK();
                  EXPECT_TRUE(d.isVisible());
                  return int(IDCANCEL);
              }),
              IDCANCEL);
    const auto& boxes = m_boxes.requests();
    // The entries are read by position below, so the count must be right first.
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].messageId, 2106u);
    EXPECT_TRUE(boxes[0].text.startsWith(home() + QStringLiteral("/nope\n")));
    EXPECT_EQ(boxes[1].messageId, 2106u);
    EXPECT_TRUE(boxes[1].text.startsWith(QStringLiteral("/no/such/medium\n")));
    EXPECT_EQ(boxes[2].messageId, 2109u);
}

TEST_F(DirDialogTest, ListAndDriveChangesFollowIntoTheFolderText) {
    CkDirDialog dlg(home() + QStringLiteral("/a"));
    EXPECT_EQ(run(dlg, [&](CkDirDialog& d) {
                  // The sub-folder "b" under "a".
                  for (int i = 0; i < d.m_pList->GetCount(); ++i)
                      if (CqnDirListBox::ItemName(d.m_pList->GetText(i)) == QStringLiteral("b")) d.m_pList->setCurrentRow(i);
                  // Making the row current is enough to put the full path of "b" into the edit; no
                  // Enter or double click is needed.
                  EXPECT_EQ(d.m_pEdit->text(), home() + QStringLiteral("/a/b"));
                  // Another drive: its root.
                  d.m_pDrive->SetCuurentDrv(0, TRUE);
                  // The drive change is given 20 ms of event loop before the folder text is read.
                  QTest::qWait(20);
                  EXPECT_EQ(d.m_pEdit->text(), QStringLiteral("/"));
                  return int(IDOK);
              }),
              IDOK);
    // OK returns the folder the drive change left in the edit, not the sub-folder chosen before
    // it.
    EXPECT_EQ(dlg.m_strDir, QStringLiteral("/"));
}

// The help button asks for the dialog's help topic (its template plus 0x20000) and leaves the
// dialog open; without a help identifier it asks for nothing.
TEST_F(DirDialogTest, HelpButtonAsksForTheDialogsTopic) {
    // The test counts on there being no application object and stops here if one exists.
    ASSERT_EQ(AfxGetApp(), nullptr);
    std::vector<std::pair<DWORD, UINT>> topics;
    // The hook refers to the local vector, so it has to be cleared before the test ends.
    tvui::SetHelpTopicHook([&](DWORD data, UINT command) {
        topics.emplace_back(data, command);
        return TRUE;
    });
    const struct {
        UINT helpId;
        std::vector<std::pair<DWORD, UINT>> topics;
    } rows[] = {{CkDirDialog::IDD, {{0x20000 + 26005, tvui::HELP_CONTEXT}}}, {0, {}}};
    // With the template number as help identifier one topic is expected, 131072 + 26005 = 157077;
    // with 0 the list must stay empty.
    for (const auto& r : rows) {
        topics.clear();
        CkDirDialog dlg(home());
        // Set after construction and before DoModal, in place of the identifier the dialog was
        // built with.
        dlg.m_nIDHelp = r.helpId;
        bool open = false;
        EXPECT_EQ(run(dlg, [&](CkDirDialog& d) {
                      auto* help = qobject_cast<QAbstractButton*>(d.GetDlgItem(IDHELP));
                      EXPECT_NE(help, nullptr);
                      if (help) QTest::mouseClick(help, Qt::LeftButton);
                      // Read before the script's answer closes the dialog, so it shows that help
                      // itself left it open.
                      open = d.isVisible();
                      return int(IDCANCEL);
                  }),
                  IDCANCEL);
        EXPECT_TRUE(open);
        EXPECT_EQ(topics, r.topics) << r.helpId;
    }
    tvui::SetHelpTopicHook({});
    EXPECT_TRUE(m_boxes.requests().empty());
}

// The sources hold only a header line and some text, so every conversion fails with 0. The mode is
// a static member that can still be read after the failure: 1 for "sfc" and 0 for "p21", in either
// case of letters. Going from 1 to 0 between the rows shows that it is set anew and not left over.
TEST(ConvSxf, ModeFollowsTheExtensionAndFailuresWriteNothing) {
    tvtest::ScopedTempHome home;
    tvtest::MessageBoxRecorder boxes;
    const struct {
        const char* name;
        int apiMode;
    } rows[] = {{"plan.SFC", 1}, {"plan.sfc", 1}, {"plan.p21", 0}, {"plan.P21", 0}};
    for (const auto& r : rows) {
        const QString src = home.path() + QLatin1Char('/') + QString::fromLatin1(r.name);
        QFile f(src);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("ISO-10303-21;\nnot really\n");
        // Closing writes the buffered text out before the conversion opens the file.
        f.close();
        const QString dst = home.path() + QStringLiteral("/out.tvg");
        EXPECT_EQ(ConvSXF2Piw(src, dst), 0) << r.name;
        EXPECT_EQ(CZlBase::sm_bSXF_APIMode, r.apiMode) << r.name;
        // A failed conversion must not leave a target behind, not even an empty one.
        EXPECT_FALSE(QFileInfo::exists(dst));
    }
    // A source that does not exist fails in the same way, with 0.
    EXPECT_EQ(ConvSXF2Piw(home.path() + QStringLiteral("/missing.sfc"), home.path() + QStringLiteral("/o.tvg")), 0);
}

} // namespace
