// Taking over the previous version's settings: the question asked once per user, the files
// copied and converted from a previous version's style folder, the program options and
// quick-button colours carried over, and the symbol manager told to reload.

#include "tests/ui/autosave_support.h"
#include "tests/ui/setfiles_env_support.h"
#include "tests/support/test_env.h"

#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/env.h"
#include "db/core/str_field.h"
#include "platform/dialogs.h"
#include "platform/ini.h"
#include "platform/msgbus.h"
#include "platform/registry.h"
#include "ui/settings/app_profile.h"
#include "ui/settings/old_ver_setting.h"
#include "ui/settings/profile_customize.h"
#include "ui/settings/profile_env.h"
#include "ui/settings/profile_init.h"
#include "ui/settings/profile_small.h"
#include "ui/settings/stack_txt.h"
#include "ui/settings/ui_paths.h"
#include "ui/sheets/usr_set_cnv_dialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <functional>

namespace {

using tvtest::readBytes;
using tvtest::readIni;
using tvtest::writeBytes;

// The take-over answer is stored under this key as UsrSettingCnv. The tests read it here and set
// it back to 0 to make the question come up again.
const QString kVersion = QStringLiteral("Software\\Vorne\\TvaneLT\\2013");
// A previous version counts as present only once this key exists with a StylePath; setOldGeneral()
// creates it, and a test that leaves it out sees no question.
const QString kOldGeneral = QStringLiteral("Software\\Vorne\\TvaneLT\\2012\\General");

// Gives nullopt when the version key cannot be opened, so a comparison with DWORD(0) or DWORD(1)
// fails on a value that was never written instead of taking it for 0.
std::optional<DWORD> usrSettingCnv() {
    plat::RegKey k;
    if (!k.open(plat::RegRoot::CurrentUser, kVersion)) return std::nullopt;
    return k.queryDword(QStringLiteral("UsrSettingCnv"));
}

// Answers the take-over dialog: records its mode, ticks the check box when asked and presses
// the button.
class TakeOverAnswer {
public:
    // The handler captures this and stays installed for the object's whole life, so the object
    // must stay where it was built until the destructor puts the previous handler back.
    TakeOverAnswer(int button, bool tick) {
        m_previous = plat::setModalDialogHandler([this, button, tick](const plat::ModalDialogRequest& r) {
            auto* d = dynamic_cast<CDlgUsrSetCnv*>(r.dialog);
            EXPECT_EQ(r.templateId, CDlgUsrSetCnv::IDD);
            // Another dialog has already failed the template check above; cancelling lets the code
            // under test carry on without touching a null pointer.
            if (!d) return int(IDCANCEL);
            modes.push_back(d->m_nMode);
            opened.push_back(d->m_bOpened);
            // Runs before the tick and the button, so a test sees the dialog as the user first
            // meets it, with the check box still untouched.
            if (onShown) onShown(*d);
            if (tick) {
                auto* box = qobject_cast<QCheckBox*>(d->GetDlgItem(CDlgUsrSetCnv::IDC_NOSHOW));
                EXPECT_NE(box, nullptr);
                if (box) box->setChecked(true);
            }
            // The returned id stands for the pressed button: IDOK accepts the take-over and
            // IDCANCEL declines it.
            return button;
        });
    }
    // Restoring the previous handler lets a test use several of these objects one after another,
    // each recording only its own dialogs.
    ~TakeOverAnswer() { plat::setModalDialogHandler(std::move(m_previous)); }
    std::vector<int> modes, opened;
    std::function<void(CDlgUsrSetCnv&)> onShown;

private:
    plat::ModalDialogHandler m_previous;
};

// Records what reaches the main frame through the bus.
class BusRecorder {
public:
    BusRecorder() {
        // Replaces the main frame's handler, keeps only the message numbers in order of arrival,
        // and answers 0 to each.
        m_previous = plat::setMainFrameHandler([this](const plat::BusMessage& m) {
            messages.push_back(m.message);
            return LRESULT(0);
        });
    }
    ~BusRecorder() { plat::setMainFrameHandler(std::move(m_previous)); }
    std::vector<UINT> messages;

private:
    plat::BusHandler m_previous;
};

// Prepares both style folders and the base that the take-over is called with. No previous version
// is registered yet: a test that wants one calls setOldGeneral() itself.
class OldVerTest : public tvtest::SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        ASSERT_EQ(Zilui_Init(), 1);
        newStyle = Zilui_GetStylePath();
        // Both folder names are used with a closing slash, because the tests form file paths by
        // plain concatenation.
        oldStyle = home() + QStringLiteral("/old/Style/");
        ASSERT_TRUE(QDir().mkpath(oldStyle));
        base = std::make_unique<CZlBase>();
    }
    void TearDown() override {
        // The work memo history lives in a global list that outlasts a test. Without clearing it,
        // the strings taken over by one test would still be there in the next.
        muClearStackTxt();
        SettingsTest::TearDown();
    }
    void setOldGeneral() {
        plat::RegKey k;
        ASSERT_TRUE(k.create(plat::RegRoot::CurrentUser, kOldGeneral));
        // The path is stored without its closing slash, as in .../old/Style, so the take-over has
        // to cope with that form when it builds file names.
        ASSERT_TRUE(k.setString(QStringLiteral("StylePath"), oldStyle.chopped(1)));
    }
    QString path(const QString& folder, const QString& name) const { return folder + name; }

    QString newStyle, oldStyle;
    std::unique_ptr<CZlBase> base;
};

TEST_F(OldVerTest, NoPreviousVersionIsRecordedWithoutAsking) {
    TakeOverAnswer answer(IDOK, false);
    // With nothing to take over the result is 0, yet UsrSettingCnv becomes 1, so the matter counts
    // as settled from then on.
    EXPECT_EQ(Zilui_CheckOldVerSetting(base.get()), 0);
    EXPECT_TRUE(answer.modes.empty());
    EXPECT_EQ(usrSettingCnv(), DWORD(1));
}

TEST_F(OldVerTest, AskedOnceUnlessDeclinedWithoutTheTick) {
    setOldGeneral();
    struct Step {
        int button;
        bool tick;
        int result;
        std::vector<int> modes; // empty: not asked
        DWORD stored;
    };
    // The steps depend on their order, since each starts from the value the one before left. No
    // value gives mode 1 and a plain refusal stores 0; 0 gives mode 2; the refusal with the tick
    // stores 1; and at 1 even a waiting IDOK is never used.
    const Step steps[] = {
        {IDCANCEL, false, 0, {1}, 0}, // first start, declined: ask again
        {IDCANCEL, false, 0, {2}, 0},
        {IDCANCEL, true, 0, {2}, 1}, // declined for good
        {IDOK, false, 0, {}, 1},
    };
    for (const Step& s : steps) {
        TakeOverAnswer answer(s.button, s.tick);
        tvtest::MessageBoxRecorder boxes;
        EXPECT_EQ(Zilui_CheckOldVerSetting(base.get()), s.result);
        EXPECT_EQ(answer.modes, s.modes);
        EXPECT_EQ(usrSettingCnv(), s.stored);
        // The restart message belongs to an accepted take-over only, so no refusal may show a box.
        EXPECT_TRUE(boxes.requests().empty());
    }
    // Taken over: the next start asks nothing.
    plat::RegKey k;
    ASSERT_TRUE(k.open(plat::RegRoot::CurrentUser, kVersion));
    // Puts back the state after a refusal without the tick. The next call therefore asks in mode
    // 2, not mode 1, and this time the answer is yes.
    ASSERT_TRUE(k.setDword(QStringLiteral("UsrSettingCnv"), 0));
    {
        TakeOverAnswer answer(IDOK, false);
        tvtest::MessageBoxRecorder boxes;
        EXPECT_EQ(Zilui_CheckOldVerSetting(base.get()), 1);
        EXPECT_EQ(answer.modes, std::vector<int>{2});
        // Must stop the test on failure, because the next line indexes the first request.
        ASSERT_EQ(boxes.requests().size(), 1u);
        EXPECT_EQ(boxes.requests()[0].text, QStringLiteral("自動変換した前のバージョンの設定は再起動後に有効になります。"));
    }
    TakeOverAnswer again(IDOK, false);
    // Accepting stored 1 without any tick, so this call returns 0 and opens no dialog.
    EXPECT_EQ(Zilui_CheckOldVerSetting(base.get()), 0);
    EXPECT_TRUE(again.modes.empty());
}

TEST_F(OldVerTest, TheQuestionByMode) {
    setOldGeneral();
    const QString p = QStringLiteral("T-Vane LT 2013");
    const QString first = p + QStringLiteral("をインストールした後、このログイン名では、最初の起動です。\n\n"
                                             "以前のバージョンのユーザー設定情報が見つかりましたので、") +
                          p + QStringLiteral("用に自動変換しますか？");
    // The mode 2 text. It differs from the first one in saying that the conversion was put off,
    // and it ends with the warning about losing settings already made.
    const QString later = p + QStringLiteral("をインストールした後、このログイン名での起動時に以前のバージョンの"
                                             "ユーザー設定情報が 見つかりましたが、まだ") +
                          p + QStringLiteral("用に自動変換していません。\n\n") + p +
                          QStringLiteral("用に自動変換しますか？\n自動変換すると、") + p +
                          QStringLiteral("ですでに行った設定は、失われます。");
    // The first start asks mode 1, the next one mode 2 with the warning that this version's
    // settings are lost.
    for (const auto& [mode, text] : {std::pair{1, first}, std::pair{2, later}}) {
        TakeOverAnswer answer(IDCANCEL, false);
        // The loop's names are structured bindings, which a lambda cannot portably capture by
        // reference before C++20, so they are copied into captures of their own.
        answer.onShown = [&, mode = mode, text = text](CDlgUsrSetCnv& d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("TvaneLT"));
            // The member holds the text with \r\n line ends, while the edit control gives it back
            // with \n; each is compared in its own form.
            EXPECT_EQ(d.m_strText, QString(text).replace(QStringLiteral("\n"), QStringLiteral("\r\n")));
            auto* edit = qobject_cast<QPlainTextEdit*>(d.GetDlgItem(CDlgUsrSetCnv::IDC_TEXT));
            // Inside the lambda a failed ASSERT leaves only the lambda, not the test; the dialog
            // is still answered and the checks after the call still run.
            ASSERT_NE(edit, nullptr);
            EXPECT_TRUE(edit->isReadOnly());
            EXPECT_EQ(edit->toPlainText(), text);
            auto* box = qobject_cast<QCheckBox*>(d.GetDlgItem(CDlgUsrSetCnv::IDC_NOSHOW));
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->text(), QStringLiteral("次回の起動から、このダイアログを表示しない"));
            // The note is looked for by its text among all labels of the dialog, so its position
            // and id do not matter.
            bool note = false;
            for (QLabel* l : d.findChildren<QLabel*>()) note |= l->text() == QStringLiteral("（このログイン名では自動変換しない）");
            EXPECT_TRUE(note);
            auto* yes = qobject_cast<QPushButton*>(d.GetDlgItem(IDOK));
            auto* no = qobject_cast<QPushButton*>(d.GetDlgItem(IDCANCEL));
            ASSERT_TRUE(yes && no);
            EXPECT_EQ(yes->text(), QStringLiteral("はい(&Y)"));
            EXPECT_EQ(no->text(), QStringLiteral("いいえ(&N)"));
            EXPECT_TRUE(yes->isDefault());
            // Fits the dialog to its contents before it is rendered into the picture, which is
            // named after the mode so that both are kept.
            d.adjustSize();
            EXPECT_TRUE(d.grab().save(tvtest::artifactPath(QStringLiteral("usr_set_cnv_mode%1.png").arg(mode))));
        };
        // Refusing without the tick stores 0, and that is what brings the second pass to mode 2.
        EXPECT_EQ(Zilui_CheckOldVerSetting(base.get()), 0);
        EXPECT_EQ(answer.modes, std::vector<int>{mode});
    }
}

TEST_F(OldVerTest, TakesTheSettingsOver) {
    setOldGeneral();
    {
        plat::RegKey install;
        // Registers where this version's programs are; the bundled outside commands are expected
        // to point into this folder afterwards.
        ASSERT_TRUE(install.create(plat::RegRoot::LocalMachine, QStringLiteral("SOFTWARE\\Vorne\\TvaneLT\\2013\\General")));
        ASSERT_TRUE(install.setString(QStringLiteral("ExecPath"), QStringLiteral("/opt/tvane/Program")));
    }
    // The previous version's application profile names its initial-value file.
    CkAppProfile oldApp(QStringLiteral("Vorne\\TvaneLT\\2012"));
    // Because the old profile names Mine.De4, the converted file must be called Mine.De13 and not
    // carry the default TvaneLT name.
    oldApp.WriteProfileString(u"ZilEnviron", u"DefValFile", QString(oldStyle + QStringLiteral("Mine.De4")));

    // Files copied as they are, found without regard to case.
    ASSERT_TRUE(writeBytes(oldStyle + QStringLiteral("TvColr.ini"), "colours"));
    // Same name in another case, already present in the new folder. The copy must replace the
    // contents of this file, not put a TvColr.ini beside it, which a case-sensitive file system
    // would allow.
    ASSERT_TRUE(writeBytes(newStyle + QStringLiteral("tvcolr.INI"), "shipped"));
    ASSERT_TRUE(writeBytes(oldStyle + QStringLiteral("zilmenuk.INI"), "menus"));
    // The numbered strings of this section are expected to become the text history, in number
    // order: abc, then def.
    ASSERT_TRUE(writeBytes(oldStyle + QStringLiteral("ZilWork.ini"),
                           tvtest::utf16File(QStringLiteral("[文字入力]\r\n文字列1=abc\r\n文字列2=def\r\n"))));
    // Copied renaming, never over a file the user has.
    ASSERT_TRUE(writeBytes(oldStyle + QStringLiteral("b.De4"), "b"));
    ASSERT_TRUE(writeBytes(oldStyle + QStringLiteral("c.DE4"), "old c"));
    // The one target that exists beforehand. It must still read "new c" after the take-over,
    // whereas b.De4 has no rival and becomes b.De13.
    ASSERT_TRUE(writeBytes(newStyle + QStringLiteral("c.De13"), "new c"));
    ASSERT_TRUE(writeBytes(oldStyle + QStringLiteral("s.Cs4"), "s"));
    ASSERT_TRUE(writeBytes(oldStyle + QStringLiteral("t.Tr4"), "t"));
    ASSERT_TRUE(writeBytes(oldStyle + QStringLiteral("u.LC4"), "u"));
    // This extension carries no version number, so the file is expected under its old name.
    ASSERT_TRUE(writeBytes(oldStyle + QStringLiteral("p.pry"), "p"));
    // Converted setting files, written by this version's writers from their defaults.
    {
        CZlDef def;
        CkProfileInitValue init(base.get());
        ASSERT_EQ(init.WriteData(&def, QString(oldStyle + QStringLiteral("Mine.De4")), 0), 1);
        auto env = std::make_unique<CZlEnv>();
        CkProfileEnvValue envFile;
        ASSERT_EQ(envFile.WriteData(env.get(), QString(oldStyle + QStringLiteral("TvaneLT.En4"))), 1);
        CkProfileEnvValue::AddBuiltInLStyles(env.get());
        // Dropping one style makes the old list differ from the built-in set, so a file filled
        // merely with the built-in styles would not match it.
        env->kGetLStyleArray().pop_back();
        ASSERT_EQ(envFile.WriteEnvLStyle(env.get(), QString(oldStyle + QStringLiteral("TvaneLT.St4"))), 1);
    }
    // Outside commands: the bundled programs move to this installation.
    {
        CkProfileOutsideCmd cmd;
        // No ZilOutCm.ini has been written to the old folder at this point; the read must still
        // return 1 before the lines are set and saved there.
        ASSERT_EQ(cmd.ReadData(QString(oldStyle + QStringLiteral("ZilOutCm.ini"))), 1);
        // Five cases: a Windows path and an upper-case name, both recognised as bundled; an
        // unknown program, left alone; a bundled one with a Japanese name; and a bundled one
        // followed by an argument, which is also left alone.
        cmd.SetCmdLine(1, QStringLiteral("\"C:\\Old\\Bin\\dedoz.exe\""));
        cmd.SetCmdLine(2, QStringLiteral("\"/old/bin/DEDOZ.EXE\""));
        cmd.SetCmdLine(3, QStringLiteral("\"/old/bin/other.exe\""));
        cmd.SetCmdLine(4, QStringLiteral("\"/old/bin/サインカーブ.exe\""));
        cmd.SetCmdLine(5, QStringLiteral("\"/old/bin/dedoz.exe\" -x"));
        ASSERT_EQ(cmd.WriteData(QString(oldStyle + QStringLiteral("ZilOutCm.ini"))), 1);
    }
    // Program options and quick-button colours of the previous version.
    {
        // Naming the file explicitly sends these writes to the old folder; the objects built
        // without arguments further down read this version's settings.
        CkProfileCustomize old(nullptr, QString(oldStyle + QStringLiteral("ZilCustm.ini")));
        old.WriteSysBgColor(7);
        old.WriteRBListCnt(3);
        old.WriteSysDataDir(u"/data/five", 5);
        old.WriteQBtnCustInfo(8, QStringLiteral("X"), QStringLiteral("機能"), 4, 3010);
        old.WriteSysPopMenuActiveAng(30.0);
        old.WriteTolrLnMax(11, 12);
        old.WriteModeSelRestore(1);
        old.WriteSymModes(1, 1, 0, 1, 1);
        CkProfileQBColor colours(nullptr, QString(oldStyle + QStringLiteral("QBColr.ini")));
        for (int n = 1; n <= CkProfileQBColor::kButtons; ++n) {
            // Each button gets its own values, for instance RGB(2, 4, 6) for face and RGB(102, 0,
            // 2) for push on button 2, so colours moved to a wrong button or swapped between face
            // and push would show.
            colours.WriteQBtnFaceColor(n, RGB(n, 2 * n, 3 * n));
            colours.WriteQBtnPushColor(n, RGB(100 + n, 0, n));
        }
    }
    // Read just before the take-over, after all the writes above, so the copy is compared with
    // what the old file holds at that moment.
    const QByteArray oldMenuBytes = readBytes(oldStyle + QStringLiteral("zilmenuk.INI"));
    // The take-over also has to read the old version's profile; the current one must be the same
    // object before and after.
    CkAppProfile* before = CkAppProfile::current();

    // Has to be in place before the call, or a message sent during the take-over would go
    // unrecorded.
    BusRecorder bus;
    TakeOverAnswer answer(IDOK, false);
    tvtest::MessageBoxRecorder boxes;
    ASSERT_EQ(Zilui_CheckOldVerSetting(base.get()), 1);
    // Delivers whatever is still queued, so the list of bus messages is complete when it is
    // compared.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(answer.modes, std::vector<int>{1});
    EXPECT_EQ(answer.opened, std::vector<int>{1});
    EXPECT_EQ(usrSettingCnv(), DWORD(1));
    // Exactly one message is accepted: a missing one, a repeated one or an additional one of
    // another kind fails.
    EXPECT_EQ(bus.messages, std::vector<UINT>{3096});
    EXPECT_EQ(CkAppProfile::current(), before);

    // Copies.
    EXPECT_EQ(readBytes(newStyle + QStringLiteral("tvcolr.INI")), QByteArray("colours"));
    EXPECT_FALSE(QFileInfo::exists(newStyle + QStringLiteral("TvColr.ini")));
    EXPECT_EQ(readBytes(newStyle + QStringLiteral("zilmenuk.INI")), oldMenuBytes);
    const std::vector<std::pair<const char*, QByteArray>> renamed = {
        {"b.De13", "b"}, {"c.De13", "new c"}, {"s.Cs13", "s"}, {"t.Tr13", "t"}, {"u.LC13", "u"}, {"p.pry", "p"}};
    for (const auto& [name, bytes] : renamed)
        EXPECT_EQ(readBytes(newStyle + QString::fromUtf8(name)), bytes) << name;

    // The history of the old work memo.
    EXPECT_EQ(theStackTxt(), QStringList({"abc", "def"}));
    QStringList saved;
    EXPECT_EQ(muLoadStrArray(newStyle + QStringLiteral("StackTxt.ini"), saved), 1);
    EXPECT_EQ(saved, QStringList({"abc", "def"}));

    // Converted files, recorded as this version's setting files.
    EXPECT_EQ(readIni(newStyle + QStringLiteral("Mine.De13")), readIni(oldStyle + QStringLiteral("Mine.De4")));
    EXPECT_EQ(readIni(newStyle + QStringLiteral("TvaneLT.En13")), readIni(oldStyle + QStringLiteral("TvaneLT.En4")));
    EXPECT_EQ(readIni(newStyle + QStringLiteral("TvaneLT.St13")), readIni(oldStyle + QStringLiteral("TvaneLT.St4")));
    // Two empty results would also be equal, so this makes sure that the comparison above had real
    // content.
    EXPECT_FALSE(readIni(newStyle + QStringLiteral("Mine.De13")).isEmpty());
    EXPECT_EQ(CkProfileCustomize::ReadSysDefFile(), newStyle + QStringLiteral("Mine.De13"));
    EXPECT_EQ(CkProfileCustomize::ReadSysEnvFile(), newStyle + QStringLiteral("TvaneLT.En13"));
    EXPECT_EQ(CkProfileCustomize::ReadLinStyFile(), newStyle + QStringLiteral("TvaneLT.St13"));
    // The layer file name is recorded too, although the old folder holds no layer file called
    // TvaneLT.
    EXPECT_EQ(CkProfileCustomize::ReadLayerFile(), newStyle + QStringLiteral("TvaneLT.Lc13"));
    // The old profile was only read.
    EXPECT_EQ(oldApp.GetProfileString(u"ZilEnviron", u"DefValFile"), oldStyle + QStringLiteral("Mine.De4"));

    // Outside commands.
    CkProfileOutsideCmd cmd;
    ASSERT_EQ(cmd.ReadData(), 1);
    // Lines moved to this installation are listed without quotes and keep the spelling of the file
    // name, as DEDOZ.EXE does; the two untouched lines keep their quotes and old folder.
    const QStringList expected = {"/opt/tvane/Program/dedoz.exe", "/opt/tvane/Program/DEDOZ.EXE",
                                  "\"/old/bin/other.exe\"", "/opt/tvane/Program/サインカーブ.exe",
                                  "\"/old/bin/dedoz.exe\" -x"};
    for (int n = 1; n <= 5; ++n) {
        QString line;
        cmd.GetCmdLine(n, line);
        // A line without quotes reads back enclosed in them.
        QString want = expected[n - 1];
        // Only the moved lines get quotes added here. The line ending in -x already contains some
        // and is compared as it stands.
        if (!want.contains(QLatin1Char('"'))) want = QLatin1Char('"') + want + QLatin1Char('"');
        EXPECT_EQ(line, want) << n;
    }

    // Program options.
    CkProfileCustomize now;
    // Starts at a value other than the expected 7, so a read that leaves the variable alone is
    // noticed.
    int bg = 0;
    now.ReadSysBgColor(bg);
    EXPECT_EQ(bg, 7);
    EXPECT_EQ(now.ReadRBListCnt(), 3);
    EXPECT_EQ(now.ReadSysDataDir(5), QStringLiteral("/data/five"));
    EXPECT_DOUBLE_EQ(now.ReadSysPopMenuActiveAng(), 30.0);
    EXPECT_EQ(now.ReadModeSelRestore(), 1);
    int lk = 0, ln = 0;
    now.ReadTolrLnMax(lk, ln);
    EXPECT_EQ(std::pair(lk, ln), std::pair(11, 12));
    QString name, exec;
    int colour = 0;
    UINT id = 0;
    now.ReadQBtnCustInfo(8, name, exec, colour, id);
    EXPECT_EQ(name, QStringLiteral("X"));
    EXPECT_EQ(exec, QStringLiteral("機能"));
    EXPECT_EQ(colour, 4);
    EXPECT_EQ(id, 3010u);
    int m[5] = {};
    now.ReadSymModes(m[0], m[1], m[2], m[3], m[4]);
    EXPECT_EQ(std::vector<int>(m, m + 5), std::vector<int>({1, 1, 0, 1, 1}));

    // Every quick button's colours.
    CkProfileQBColor colours;
    for (int n = 1; n <= CkProfileQBColor::kButtons; ++n) {
        COLORREF face = 0, push = 0;
        colours.ReadQBtnFaceColor(n, face);
        colours.ReadQBtnPushColor(n, push);
        EXPECT_EQ(face, RGB(n, 2 * n, 3 * n)) << n;
        EXPECT_EQ(push, RGB(100 + n, 0, n)) << n;
    }
}

TEST_F(OldVerTest, CurrentSettingNameReadsTheOldDefaultFile) {
    setOldGeneral();
    CkAppProfile oldApp(QStringLiteral("Vorne\\TvaneLT\\2012"));
    // The old profile names a file outside the old style folder that already has this version's
    // extension, so there is no old file of that name to convert; TvaneLT.De4 has to serve
    // instead.
    oldApp.WriteProfileString(u"ZilEnviron", u"DefValFile", u"/somewhere/Named.De13");
    {
        CZlDef def;
        CkProfileInitValue init(base.get());
        ASSERT_EQ(init.WriteData(&def, QString(oldStyle + QStringLiteral("TvaneLT.De4")), 0), 1);
    }
    // Removes any file already there, so the comparison below can only succeed with one made by
    // the take-over.
    QFile::remove(newStyle + QStringLiteral("TvaneLT.De13"));
    // Taken after the test's own file was written and before the call. QDir sorts the names by
    // default, so the two lists can be compared directly.
    const QStringList oldFiles = QDir(oldStyle).entryList(QDir::Files);
    TakeOverAnswer answer(IDOK, false);
    tvtest::MessageBoxRecorder boxes;
    ASSERT_EQ(Zilui_CheckOldVerSetting(base.get()), 1);
    EXPECT_EQ(readIni(newStyle + QStringLiteral("TvaneLT.De13")), readIni(oldStyle + QStringLiteral("TvaneLT.De4")));
    // The name from the old profile must not be used for the result either: no Named.De13 appears,
    // and the recorded file is TvaneLT.De13.
    EXPECT_FALSE(QFileInfo::exists(newStyle + QStringLiteral("Named.De13")));
    EXPECT_EQ(CkProfileCustomize::ReadSysDefFile(), newStyle + QStringLiteral("TvaneLT.De13"));
    // Nothing was made in the previous version's folder.
    EXPECT_EQ(QDir(oldStyle).entryList(QDir::Files), oldFiles);
}

} // namespace
