// The program's option pages in the options sheet, driven by control id through the modal
// hook: values taken over on OK, a setting file written without touching the running
// program, folder and file checks, the outside-command lines and the font list.

#include "db/geom/mvar.h"
#include "platform/dialogs.h"
#include "platform/ini.h"
#include "platform/msgbox.h"
#include "tests/support/test_env.h"
#include "tests/ui/settings_test_env.h"
#include "tests/ui/setsheet_support.h"
#include "ui/files/dir_dialog.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/edit_list.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/app_profile.h"
#include "ui/settings/profile_customize.h"
#include "ui/settings/profile_small.h"
#include "ui/settings/ui_paths.h"
#include "ui/sheets/dlg_set_option.h"
#include "ui/sheets/pag_cmd_op.h"
#include "ui/sheets/pag_font.h"
#include "ui/sheets/pag_outcm.h"
#include "ui/sheets/pag_ref_path.h"
#include "ui/sheets/pag_sys_customize.h"
#include "ui/sheets/pag_sys_file.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>

#include <functional>

namespace optpages {

using setsheettest::click;
using setsheettest::typeInto;

// A drop list moved to an entry with the arrow keys, as a person does.
void choose(QWidget* page, int id, int index) {
    auto* c = qobject_cast<QComboBox*>(tvui::GetDlgItem(page, id));
    ASSERT_NE(c, nullptr) << id;
    c->setFocus();
    while (c->currentIndex() < index) QTest::keyClick(c, Qt::Key_Down);
    while (c->currentIndex() > index) QTest::keyClick(c, Qt::Key_Up);
    ASSERT_EQ(c->currentIndex(), index);
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
}

bool enabled(QWidget* page, int id) {
    QWidget* w = tvui::GetDlgItem(page, id);
    return w && w->isEnabled();
}

QString iniText(const QString& file, const char* section, const char* key) {
    return plat::iniReadString(file, QString::fromLatin1(section), QString::fromLatin1(key), QStringLiteral("(none)"));
}

class OptionPages : public tvtest::SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        ASSERT_EQ(Zilui_Init(), 1);
        custm = Zilui_GetStylePath() + QStringLiteral("ZilCustm.ini");
        saved = {_CKMVar::sm_uRPicSrchFlags, _CKMVar::sm_bPmodeRegSw, _CKMVar::sm_bBlockSelMode, _CKMVar::sm_nWheelExec,
                 _CKMVar::sm_bEnDynamicDrag, _CKMVar::sm_cnListBackup, _CKMVar::sm_nSaveasDir};
    }
    void TearDown() override {
        _CKMVar::sm_uRPicSrchFlags = saved.flags;
        _CKMVar::sm_bPmodeRegSw = saved.pmode;
        _CKMVar::sm_bBlockSelMode = saved.block;
        _CKMVar::sm_nWheelExec = saved.wheel;
        _CKMVar::sm_bEnDynamicDrag = saved.drag;
        _CKMVar::sm_cnListBackup = saved.list;
        _CKMVar::sm_nSaveasDir = saved.saveas;
        plat::setFileChooseHandler({});
        plat::setFolderBrowseHandler({});
        SettingsTest::TearDown();
    }
    // The sheet with the program's pages, each made once; act answers the button to press.
    int run(const std::function<int(CDlgSetOption&)>& act, BOOL cmdPages = 1) {
        CDlgSetOption sheet(cmdPages, QStringLiteral(u"カスタマイズ"), nullptr, 0);
        sheet.ckAddOptionPages();
        int rc = 0;
        auto old = plat::setModalDialogHandler([&](const plat::ModalDialogRequest& r) -> int {
            if (auto* s = dynamic_cast<CDlgSetOption*>(r.dialog)) return act(*s);
            return int(IDCANCEL);
        });
        rc = sheet.DoModal();
        plat::setModalDialogHandler(std::move(old));
        fonts = sheet.ckFontsChanged();
        autosave = sheet.ckAutoSaveChanged();
        return rc;
    }
    static void show(CDlgSetOption& s, QWidget* page) {
        for (int i = 0; i < s.GetPageCount(); ++i)
            if (s.GetPage(i) == page) s.SetActivePage(i);
        QCoreApplication::processEvents();
    }

    struct Saved {
        unsigned flags;
        int pmode, block, wheel, drag, list, saveas;
    } saved{};
    QString custm;
    int fonts = 0, autosave = 0;
};

// The pages in their order with their captions, each kept as a picture; Cancel writes nothing.
TEST_F(OptionPages, PagesInOrderAndCancelWritesNothing) {
    QStringList captions;
    const QByteArray before = readAll(custm);
    EXPECT_EQ(run([&](CDlgSetOption& s) {
                  for (int i = 0; i < s.GetPageCount(); ++i) {
                      captions << s.GetPage(i)->GetCaption();
                      s.SetActivePage(i);
                      QCoreApplication::processEvents();
                      EXPECT_TRUE(s.grab().save(tvtest::artifactPath(QStringLiteral("option_page_%1.png").arg(i))));
                  }
                  return int(IDCANCEL);
              }),
              IDCANCEL);
    EXPECT_EQ(captions.join(u' '), QStringLiteral(u"ｼｽﾃﾑ設定 ｼｽﾃﾑﾌｧｲﾙ フォント 外部ｺﾏﾝﾄﾞ コマンド操作性 参照配置"));
    EXPECT_EQ(readAll(custm), before);
    captions.clear();
    run(
        [&](CDlgSetOption& s) {
            for (int i = 0; i < s.GetPageCount(); ++i) captions << s.GetPage(i)->GetCaption();
            return int(IDCANCEL);
        },
        0);
    EXPECT_EQ(captions.size(), 4) << "without the command pages";
}

// Command options: "無効" disables both drag distances and is stored as 0; a history length
// outside 7-30 keeps the sheet open; OK hands every value to the running program.
TEST_F(OptionPages, CommandOptionsTakenOverOnOk) {
    _CKMVar::sm_bEnDynamicDrag = 1;
    tvtest::MessageBoxRecorder boxes;
    EXPECT_EQ(run([&](CDlgSetOption& s) {
                  CPageCmdOpC* p = s.CmdOpPage();
                  show(s, p);
                  EXPECT_TRUE(enabled(p, CPageCmdOpC::IDC_DDRAGLEN));
                  choose(p, CPageCmdOpC::IDC_DDRAG, 1);
                  EXPECT_FALSE(enabled(p, CPageCmdOpC::IDC_DDRAGLEN));
                  EXPECT_FALSE(enabled(p, CPageCmdOpC::IDC_NODEOBJ));
                  choose(p, CPageCmdOpC::IDC_WHEEL, 2);
                  choose(p, CPageCmdOpC::IDC_SAVEAS, 1);
                  typeInto(p, CPageCmdOpC::IDC_LISTCNT, QStringLiteral("10"));
                  click(&s, IDOK);
                  return int(IDCANCEL);
              }),
              IDOK);
    EXPECT_EQ(_CKMVar::sm_bEnDynamicDrag, 0);
    EXPECT_EQ(_CKMVar::sm_nWheelExec, 2);
    EXPECT_EQ(_CKMVar::sm_nSaveasDir, 1);
    EXPECT_EQ(_CKMVar::sm_cnListBackup, 10);
    EXPECT_EQ(iniText(custm, "ZilSys", "EnDDrag"), QStringLiteral("0"));
    EXPECT_EQ(iniText(custm, "ZilSys", "RBListCnt"), QStringLiteral("10"));
    EXPECT_EQ(iniText(custm, "ZilCmd", "SwWheelExe"), QStringLiteral("2"));
    EXPECT_EQ(fonts, 0);
    // A history length outside 7-30 is refused: the running program keeps its value.
    for (const char* bad : {"6", "31"}) {
        const size_t shown = boxes.requests().size();
        run([&](CDlgSetOption& s) {
            show(s, s.CmdOpPage());
            typeInto(s.CmdOpPage(), CPageCmdOpC::IDC_LISTCNT, QString::fromLatin1(bad));
            click(&s, IDOK);
            return int(IDCANCEL);
        });
        EXPECT_EQ(_CKMVar::sm_cnListBackup, 10) << bad;
        EXPECT_EQ(iniText(custm, "ZilSys", "RBListCnt"), QStringLiteral("10")) << bad;
        (void)shown;
    }
}

// Saving the sheet into a setting file writes the pages' values there and leaves the running
// program's search flags, point mode, block selection and command options alone.
TEST_F(OptionPages, SaveToFileLeavesTheRunningProgram) {
    _CKMVar::sm_uRPicSrchFlags = 0;
    _CKMVar::sm_bPmodeRegSw = 1;
    _CKMVar::sm_bBlockSelMode = 0;
    _CKMVar::sm_nWheelExec = 0;
    const QString file = home() + QStringLiteral("/mine.Cs13");
    const QString cwd = QDir::currentPath();
    const QByteArray before = readAll(custm);
    tvtest::MessageBoxRecorder boxes;
    run([&](CDlgSetOption& s) {
        show(s, s.RefPathPage());
        click(s.RefPathPage(), CPageRefPathC::IDC_SAME);
        click(s.RefPathPage(), CPageRefPathC::IDC_BELOW);
        show(s, s.SysPage());
        click(s.SysPage(), CPagSysCustomize::IDC_PMODESW);
        click(s.SysPage(), CPagSysCustomize::IDC_BLOCKSEL);
        show(s, s.CmdOpPage());
        choose(s.CmdOpPage(), CPageCmdOpC::IDC_WHEEL, 1);
        EXPECT_TRUE(s.ckSaveFile(file));
        return int(IDCANCEL);
    });
    for (const auto& b : boxes.requests()) ADD_FAILURE() << b.text.toStdString();
    EXPECT_EQ(_CKMVar::sm_uRPicSrchFlags, 0u);
    EXPECT_EQ(_CKMVar::sm_bPmodeRegSw, 1);
    EXPECT_EQ(_CKMVar::sm_bBlockSelMode, 0);
    EXPECT_EQ(_CKMVar::sm_nWheelExec, 0);
    EXPECT_EQ(QDir::currentPath(), cwd);
    // The flags with 0xF00 added.
    EXPECT_EQ(iniText(file, "RPicFolder", "RPicSrchFlags").toUInt() & 0xFFFu, 0xF06u) << iniText(file, "RPicFolder", "RPicSrchFlags").toStdString();
    EXPECT_EQ(iniText(file, "SysPmode", "PmodeRegSwitch"), QStringLiteral("0"));
    EXPECT_EQ(iniText(file, "ZilSys", "BlockSelMode"), QStringLiteral("1"));
    EXPECT_EQ(iniText(file, "ZilCmd", "SwWheelExe"), QStringLiteral("1"));
    EXPECT_EQ(readAll(custm), before) << "the options file is not touched";
    // Loaded back into a new sheet: the pages show the file's values, the program keeps its own.
    run([&](CDlgSetOption& s) {
        s.ckLoadFile(file);
        auto* wheel = qobject_cast<QComboBox*>(tvui::GetDlgItem(s.CmdOpPage(), CPageCmdOpC::IDC_WHEEL));
        EXPECT_EQ(wheel ? wheel->currentIndex() : -1, 1);
        auto* same = qobject_cast<QCheckBox*>(tvui::GetDlgItem(s.RefPathPage(), CPageRefPathC::IDC_SAME));
        EXPECT_TRUE(same && same->isChecked());
        return int(IDCANCEL);
    });
    EXPECT_EQ(_CKMVar::sm_uRPicSrchFlags, 0u);
}

// A chosen reference folder gets a trailing separator; the folder already shown changes nothing.
TEST_F(OptionPages, ReferenceFolderChosen) {
    const QString folder = home() + QStringLiteral("/pictures");
    ASSERT_TRUE(QDir().mkpath(folder));
    run([&](CDlgSetOption& s) {
        CPageRefPathC* p = s.RefPathPage();
        show(s, p);
        QWidget* edit = tvui::GetDlgItem(p, CPageRefPathC::IDC_PATH1);
        // The chooser dialog answers through its own modal hook: confirm whatever it shows.
        auto inner = plat::setModalDialogHandler([&](const plat::ModalDialogRequest& r) -> int {
            if (auto* d = dynamic_cast<CkDirDialog*>(r.dialog)) {
                EXPECT_EQ(d->SetPath(folder), 1);
                return int(IDOK);
            }
            return int(IDCANCEL);
        });
        click(p, CPageRefPathC::IDC_BROWSE1);
        plat::setModalDialogHandler(std::move(inner));
        EXPECT_EQ(tvui::GetCtrlText(edit), folder + QLatin1Char('/'));
        return int(IDCANCEL);
    });
}

// The auto-save folder: a missing one gives 2106 and keeps the last accepted folder; leaving
// the edit for Cancel checks nothing; the working directory never changes.
TEST_F(OptionPages, AutoSaveFolderChecked) {
    const QString good = home() + QStringLiteral("/autosave/");
    ASSERT_TRUE(QDir().mkpath(good));
    {
        CkProfileCustomize c;
        c.WriteSysAutoSvTime(15, 1);
        c.WriteSysAutoSvDir(good);
    }
    const QString cwd = QDir::currentPath();
    tvtest::MessageBoxRecorder boxes;
    run([&](CDlgSetOption& s) {
        CPagSysCustomize* p = s.SysPage();
        show(s, p);
        QWidget* edit = tvui::GetDlgItem(p, CPagSysCustomize::IDC_AUTOSVDIR);
        EXPECT_EQ(tvui::GetCtrlText(edit), good);
        typeInto(p, CPagSysCustomize::IDC_AUTOSVDIR, home() + QStringLiteral("/gone"));
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(boxes.requests().size(), 1u);
        EXPECT_EQ(tvui::GetCtrlText(edit), good);
        EXPECT_EQ(p->ValueCheck(), 1);
        // A bad folder again, then the focus straight to Cancel: no second message.
        typeInto(p, CPagSysCustomize::IDC_AUTOSVDIR, home() + QStringLiteral("/gone2"));
        if (QWidget* cancel = tvui::GetDlgItem(&s, IDCANCEL)) cancel->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
        EXPECT_EQ(boxes.requests().size(), 1u);
        return int(IDCANCEL);
    });
    ASSERT_FALSE(boxes.requests().empty());
    EXPECT_TRUE(boxes.requests()[0].text.endsWith(QStringLiteral(u"指定ディレクトリが存在しません。")));
    EXPECT_EQ(QDir::currentPath(), cwd);
    // Only the interval changed: interval and folder are written on OK.
    run([&](CDlgSetOption& s) {
        show(s, s.SysPage());
        choose(s.SysPage(), CPagSysCustomize::IDC_AUTOSVTIME, 4);
        click(&s, IDOK);
        return int(IDCANCEL);
    });
    EXPECT_EQ(autosave, 1);
    EXPECT_EQ(iniText(custm, "ZilSys", "SysAutoSvTime"), QStringLiteral("45"));
    EXPECT_EQ(iniText(custm, "ZilSys", "SysAutoSvDir"), good);
}

// System files: the extension's case is ignored, a missing file gives 2101, another extension
// 2110 (the last accepted path comes back); an empty path removes its key on OK.
TEST_F(OptionPages, SystemFilesChecked) {
    const QString env = home() + QStringLiteral("/mine.EN13");
    const QString wrong = home() + QStringLiteral("/mine.txt");
    for (const QString& f : {env, wrong}) {
        QFile out(f);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    }
    struct Row {
        QString typed;
        int box; // 0 none, else the message's text start
        QString shown;
    };
    tvtest::MessageBoxRecorder boxes;
    QString accepted;
    run([&](CDlgSetOption& s) {
        CPagSysFileCustomize* p = s.SysFilePage();
        show(s, p);
        QWidget* edit = tvui::GetDlgItem(p, CPagSysFileCustomize::IDC_ENV);
        accepted = tvui::GetCtrlText(edit);
        const Row rows[] = {
            {env, 0, env},
            {home() + QStringLiteral("/none.En13"), 2101, env},
            {wrong, 2110, env},
        };
        for (const Row& r : rows) {
            const size_t before = boxes.requests().size();
            typeInto(p, CPagSysFileCustomize::IDC_ENV, r.typed);
            QTest::keyClick(edit, Qt::Key_Return);
            EXPECT_EQ(boxes.requests().size(), before + (r.box ? 1 : 0)) << r.typed.toStdString();
            if (r.box && boxes.requests().size() > before)
                EXPECT_TRUE(boxes.requests().back().text.startsWith(r.typed)) << r.typed.toStdString();
            EXPECT_EQ(tvui::GetCtrlText(edit), r.shown);
        }
        typeInto(p, CPagSysFileCustomize::IDC_LAYER, QString());
        QTest::keyClick(tvui::GetDlgItem(p, CPagSysFileCustomize::IDC_LAYER), Qt::Key_Delete);
        EXPECT_TRUE(tvui::GetCtrlText(tvui::GetDlgItem(p, CPagSysFileCustomize::IDC_LAYER)).isEmpty());
        click(&s, IDOK);
        return int(IDCANCEL);
    });
    EXPECT_EQ(CkProfileCustomize::ReadSysEnvFile(), env);
    CkAppProfile* app = CkAppProfile::current();
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->GetProfileString(u"ZilEnviron", u"LayerFile", u"(none)"), QStringLiteral("(none)"));
}

// Outside command lines: the program in double quotes, never our own executable, a file that
// exists; names of at most 20 characters; "(未登録)" is shown but never stored.
TEST_F(OptionPages, OutsideCommands) {
    const QString tool = home() + QStringLiteral("/tool.exe");
    {
        QFile out(tool);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    }
    const QString own = QCoreApplication::applicationFilePath();
    struct Row {
        QString line;
        int pass;
        QString box; // the start of the message
    };
    const Row rows[] = {
        {QString(), 1, QString()},
        {tool, 0, QStringLiteral(u"フォーマットが違います。")},
        {QLatin1Char('"') + tool + QStringLiteral("\" -x"), 1, QString()},
        {QLatin1Char('"') + own + QLatin1Char('"'), 0, own},
        {QLatin1Char('"') + own.toUpper() + QStringLiteral(".EXE\""), 0, own.toUpper()},
        {QLatin1Char('"') + home() + QStringLiteral("/gone.exe\""), 0, home()},
    };
    for (const Row& r : rows) {
        tvtest::MessageBoxRecorder boxes;
        EXPECT_EQ(CPagOutcmCustomize::ckCheckCmdLine(r.line), r.pass) << r.line.toStdString();
        ASSERT_EQ(boxes.requests().size(), r.pass ? 0u : 1u) << r.line.toStdString();
        if (!r.pass) EXPECT_TRUE(boxes.requests()[0].text.startsWith(r.box)) << boxes.requests()[0].text.toStdString();
    }
    {
        tvtest::MessageBoxRecorder boxes;
        CPagOutcmCustomize::ckCheckCmdLine(QLatin1Char('"') + own + QLatin1Char('"'));
        ASSERT_EQ(boxes.requests().size(), 1u);
        EXPECT_TRUE(boxes.requests()[0].text.contains(QStringLiteral(u"このﾌｧｲﾙは設定できません。")));
    }

    // In the page: a name of 21 characters becomes 20 with 2161; a row without a line is marked.
    tvtest::MessageBoxRecorder boxes;
    const QString ini = Zilui_GetStylePath() + QStringLiteral("ZilOutCm.ini");
    run([&](CDlgSetOption& s) {
        CPagOutcmCustomize* p = s.OutcmPage();
        show(s, p);
        CkEditListCtrlJ* list = p->List();
        EXPECT_TRUE(s.grab().save(tvtest::artifactPath(QStringLiteral("option_outcm.png"))));
        list->SetItemText(0, 2, QString(21, QLatin1Char('n')));
        tvui::SendMessage(p, CPagOutcmCustomize::kNotifyMsg, KELN_CHANGED, 0 * 65536 + 2);
        EXPECT_EQ(list->GetItemText(0, 2), QString(20, QLatin1Char('n')));
        EXPECT_EQ(boxes.requests().size(), 1u);
        list->SetItemText(1, 2, QStringLiteral("Tool"));
        tvui::SendMessage(p, CPagOutcmCustomize::kNotifyMsg, KELN_CHANGED, 1 * 65536 + 2);
        EXPECT_EQ(list->GetItemText(1, 2), QStringLiteral(u"Tool(未登録)"));
        list->SetItemText(1, 3, QLatin1Char('"') + tool + QStringLiteral("\" a;b $(c)"));
        tvui::SendMessage(p, CPagOutcmCustomize::kNotifyMsg, KELN_CHANGED, 1 * 65536 + 3);
        EXPECT_EQ(list->GetItemText(1, 2), QStringLiteral("Tool"));
        // A line refused: the accepted one comes back.
        list->SetItemText(1, 3, tool);
        tvui::SendMessage(p, CPagOutcmCustomize::kNotifyMsg, KELN_CHANGED, 1 * 65536 + 3);
        EXPECT_EQ(list->GetItemText(1, 3), QLatin1Char('"') + tool + QStringLiteral("\" a;b $(c)"));
        EXPECT_TRUE(p->IsRefused());
        click(&s, IDOK);
        return int(IDCANCEL);
    });
    CkProfileOutsideCmd stored;
    ASSERT_EQ(stored.ReadData(), 1);
    QString name, line;
    stored.GetCmdName(2, name, 1);
    stored.GetCmdLine(2, line);
    EXPECT_EQ(name, QStringLiteral("Tool"));
    EXPECT_EQ(line, QLatin1Char('"') + tool + QStringLiteral("\" a;b $(c)"));
    stored.GetCmdName(1, name, 1);
    EXPECT_EQ(name, QString(20, QLatin1Char('n')));
    for (int n = 1; n <= 10; ++n) {
        stored.GetCmdName(n, name, 1);
        EXPECT_FALSE(name.contains(QStringLiteral(u"(未登録)"))) << n;
    }
    // OK without a difference from what is stored writes nothing.
    const QDateTime old(QDate(2001, 2, 3), QTime(4, 5, 6));
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
    }
    run([&](CDlgSetOption& s) {
        click(&s, IDOK);
        return int(IDCANCEL);
    });
    EXPECT_EQ(QFileInfo(ini).lastModified(), old);
}

// Fonts: vertical faces never listed; switching the kinds without a change writes nothing.
TEST_F(OptionPages, FontsListAndUnchangedKinds) {
    for (const QString& f : CPagFontCustomize::ckFaceNames()) EXPECT_FALSE(f.startsWith(QLatin1Char('@'))) << f.toStdString();
    const QString before = iniText(custm, "ZilFonts", "PropFontParm");
    run([&](CDlgSetOption& s) {
        CPagFontCustomize* p = s.FontPage();
        show(s, p);
        choose(p, CPagFontCustomize::IDC_KIND, 1);
        choose(p, CPagFontCustomize::IDC_KIND, 2);
        choose(p, CPagFontCustomize::IDC_KIND, 0);
        EXPECT_TRUE(s.grab().save(tvtest::artifactPath(QStringLiteral("option_fonts.png"))));
        click(&s, IDOK);
        return int(IDCANCEL);
    });
    EXPECT_EQ(fonts, 0);
    EXPECT_EQ(iniText(custm, "ZilFonts", "PropFontParm"), before);
    // Bold ticked: the font is written and reported as changed.
    run([&](CDlgSetOption& s) {
        show(s, s.FontPage());
        click(s.FontPage(), CPagFontCustomize::IDC_BOLD);
        click(&s, IDOK);
        return int(IDCANCEL);
    });
    EXPECT_EQ(fonts, 1);
    CkProfileCustomize c;
    LOGFONTW f{};
    c.ReadPropFont(f);
    EXPECT_GT(f.lfWeight, 600);
}

} // namespace optpages
