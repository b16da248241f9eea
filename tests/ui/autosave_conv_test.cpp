// The converter's registry settings, the parameter-file choice with its dialog and override,
// and the conversion log.

#include "tests/ui/autosave_support.h"

#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "ui/files/dxf_param_dialog.h"
#include "ui/settings/conv_settings.h"
#include "ui/settings/ui_paths.h"

#include <QDir>
#include <QFileInfo>

namespace {

using tvtest::SettingsTest;

// Ends with a backslash, so that key names can be appended directly.
const QString kRoot = QStringLiteral("Software\\Vorne\\TvConv\\2013LT\\");
const QString kDxf = kRoot + QStringLiteral("DXF");

// A missing key or value gives nullopt, which the tests tell apart from a stored empty text.
std::optional<QString> regString(const QString& key, const QString& name) {
    plat::RegKey k;
    if (!k.open(plat::RegRoot::CurrentUser, key)) return std::nullopt;
    return k.queryString(name);
}

// A failed ASSERT leaves only this helper; the calling test goes on with its next line.
void setRegString(const QString& key, const QString& name, const QString& value) {
    plat::RegKey k;
    ASSERT_TRUE(k.create(plat::RegRoot::CurrentUser, key));
    ASSERT_TRUE(k.setString(name, value));
}

// Answers the parameter dialogs: records the file each started with and its kind, sets the
// pick and presses the button (unsaved changes are not saved: the file chooser cancels).
class ParamDialogAnswer {
public:
    // The handler keeps a pointer to this object, so the object has to stay in place for as long
    // as the handler is installed.
    ParamDialogAnswer(int button, QString pick) : m_button(button), m_pick(std::move(pick)) {
        m_previous = plat::setModalDialogHandler([this](const plat::ModalDialogRequest& r) {
            // A dialog that is not one of the parameter dialogs is cancelled and leaves no record.
            auto* d = dynamic_cast<CDlgDxfParamBase*>(r.dialog);
            if (!d) return int(IDCANCEL);
            started.push_back(d->m_strPrmFile);
            // True for the input dialog, false for the other direction.
            input.push_back(dynamic_cast<CDlgDxfInParam*>(d) != nullptr);
            // The file the user ends with: the parameter set's file, as a load or save leaves it.
            if (!m_pick.isNull()) d->m_prms.m_strParamFile = m_pick;
            return m_button;
        });
    }
    // Puts back the handler found at construction. Two answerers in one scope unwind correctly
    // because they are destroyed in reverse order.
    ~ParamDialogAnswer() { plat::setModalDialogHandler(std::move(m_previous)); }
    std::vector<QString> started;
    std::vector<bool> input;

private:
    int m_button;
    QString m_pick;
    plat::ModalDialogHandler m_previous;
};

class ConvTest : public SettingsTest {
protected:
    void SetUp() override {
        // The override file and the log clock outlive a single test, so both are cleared here and
        // again in TearDown; a leftover would change what the next test sees.
        SettingsTest::SetUp();
        Zilui_SetConvTempFile(QString());
        tvui::setConvLogClockForTests({});
    }
    void TearDown() override {
        Zilui_SetConvTempFile(QString());
        tvui::setConvLogClockForTests({});
        SettingsTest::TearDown();
    }
    QString style() { return Zilui_GetStylePath(); }
    QString defaultParam() { return style() + QString::fromUtf16(kDefaultDxfParamFile); }
};

TEST_F(ConvTest, MissingKeysAreCreatedWithTheirDefaults) {
    // The start-up writes them; remove them again to see the first look-up do it.
    ASSERT_EQ(Zilui_Init(), 1);
    EXPECT_EQ(regString(kDxf, QStringLiteral("DefPrmFileName")), defaultParam());
    // Removes the parent of kRoot, so every converter key is gone before the look-up.
    ASSERT_TRUE(plat::regDeleteTree(plat::RegRoot::CurrentUser, QStringLiteral("Software\\Vorne\\TvConv")));

    // This look-up does two things: it returns the default file and writes the whole set of values
    // checked below.
    EXPECT_EQ(Zilui_GetDxfParamPath(), defaultParam());
    const QString s = style();
    const QString sys = kRoot + QStringLiteral("System Generation");
    // ConfPath is stored without the closing slash of the style folder, hence chopped(1); the file
    // entries append their names to the folder as it is.
    const std::vector<std::tuple<QString, QString, QString>> values = {
        {kRoot + QStringLiteral("General"), QStringLiteral("ConfPath"), s.chopped(1)},
        {kDxf, QStringLiteral("DefPrmFileName"), defaultParam()},
        {kDxf, QStringLiteral("UserPrmFileName"), defaultParam()},
        {sys, QStringLiteral("ColFileName"), s + QStringLiteral("TVCONV.COL")},
        {sys, QStringLiteral("DefFileName"), s + QStringLiteral("TVCONV.DEF")},
        {sys, QStringLiteral("EnvFileName"), s + QStringLiteral("TVCONV.ENV")},
        {sys, QStringLiteral("FntFileName"), s + QStringLiteral("TVCONV.FNT")},
        {sys, QStringLiteral("LinFileName"), s + QStringLiteral("TVCONV.LIN")},
        {sys, QStringLiteral("PftFileName"), s + QStringLiteral("TVCONV.PFT")},
        {sys, QStringLiteral("CommandName"), QStringLiteral("1")},
    };
    for (const auto& [key, name, value] : values)
        EXPECT_EQ(regString(key, name), value) << name.toStdString();
    EXPECT_TRUE(defaultParam().endsWith(QStringLiteral("/A2K標準_Fit；Dxf⇒Tvnﾍﾟﾝ1.pry")));
}

TEST_F(ConvTest, ExistingKeysAreLeftAlone) {
    // Setting one value creates the DXF key. Defaults are filled in by key and not by value:
    // UserPrmFileName stays missing in the existing DXF key, while the absent General key is still
    // written.
    setRegString(kDxf, QStringLiteral("DefPrmFileName"), QStringLiteral("/p/def.pry"));
    Zilui_WriteConvRegDefaults();
    EXPECT_EQ(regString(kDxf, QStringLiteral("UserPrmFileName")), std::nullopt);
    EXPECT_EQ(regString(kRoot + QStringLiteral("General"), QStringLiteral("ConfPath")), style().chopped(1));
    // No user file: the stored default, as it is.
    EXPECT_EQ(Zilui_GetDxfParamPath(), QStringLiteral("/p/def.pry"));
    // With neither file name stored but the key still there, the look-up falls back to the
    // built-in default path.
    plat::RegKey k;
    ASSERT_TRUE(k.open(plat::RegRoot::CurrentUser, kDxf));
    ASSERT_TRUE(k.deleteValue(QStringLiteral("DefPrmFileName")));
    EXPECT_EQ(Zilui_GetDxfParamPath(), defaultParam());
}

TEST_F(ConvTest, StoredParameterFileIsUsedWhileItExists) {
    const QString mine = home() + QStringLiteral("/prm/mine.pry");
    ASSERT_TRUE(tvtest::writeBytes(mine, "p"));
    // The spelling differs from the "UserPrmFileName" read back below; both reach the same value,
    // since value names match without regard to case.
    setRegString(kDxf, QStringLiteral("UserPrmFilename"), mine);
    EXPECT_EQ(Zilui_GetDxfParamPath(), mine);
    // Once the file is gone the default is returned, but the stored name is left as it was, so the
    // user's choice counts again if the file comes back.
    ASSERT_TRUE(QFile::remove(mine));
    EXPECT_EQ(Zilui_GetDxfParamPath(), defaultParam());
    EXPECT_EQ(regString(kDxf, QStringLiteral("UserPrmFileName")), mine);
}

TEST_F(ConvTest, DialogPickIsStoredAndReturned) {
    const QString pick = home() + QStringLiteral("/prm/pick.pry");
    // Direction 1 opens the input dialog and 0 the other one; both store their pick under the same
    // value name.
    for (int direction : {1, 0}) {
        SCOPED_TRACE(direction);
        // Names a file that does not exist, so the dialog has to start from the default file.
        setRegString(kDxf, QStringLiteral("UserPrmFilename"), QStringLiteral("/gone.pry"));
        ParamDialogAnswer answer(IDOK, pick);
        EXPECT_EQ(Zilui_DlgDxfParam(nullptr, direction), pick);
        ASSERT_EQ(answer.started.size(), 1u);
        EXPECT_EQ(answer.started[0], defaultParam());
        EXPECT_EQ(answer.input[0], direction != 0);
        EXPECT_EQ(regString(kDxf, QStringLiteral("UserPrmFileName")), pick);
    }
    // Cancel: the file the dialog started with, nothing stored.
    setRegString(kDxf, QStringLiteral("UserPrmFilename"), QStringLiteral("/gone.pry"));
    // The handler still puts /other.pry into the parameter set, so this shows that the button
    // decides and not the state of the dialog.
    ParamDialogAnswer cancel(IDCANCEL, QStringLiteral("/other.pry"));
    EXPECT_EQ(Zilui_DlgDxfParam(nullptr, 1), defaultParam());
    EXPECT_EQ(regString(kDxf, QStringLiteral("UserPrmFileName")), QStringLiteral("/gone.pry"));
    // Confirmed without a file: nothing stored.
    ParamDialogAnswer empty(IDOK, QStringLiteral(""));
    // The pick is empty but not null, so the handler does set it. The comparison with QString()
    // holds because Qt treats null and empty strings as equal.
    EXPECT_EQ(Zilui_DlgDxfParam(nullptr, 1), QString());
    EXPECT_EQ(regString(kDxf, QStringLiteral("UserPrmFileName")), QStringLiteral("/gone.pry"));
}

TEST_F(ConvTest, DialogStartsFromTheOverrideAndClearsIt) {
    const QString pick = home() + QStringLiteral("/prm/pick.pry");
    // The file has to exist, or the last look-up of this test would fall back to the default
    // instead of returning the pick.
    ASSERT_TRUE(tvtest::writeBytes(pick, "p"));
    // No such file exists: the override is returned without the check that a stored user file has
    // to pass.
    Zilui_SetConvTempFile(QStringLiteral("/forced.pry"));
    EXPECT_EQ(Zilui_GetConvTempFile(), QStringLiteral("/forced.pry"));
    EXPECT_EQ(Zilui_GetDxfParamPath(), QStringLiteral("/forced.pry"));
    {
        // Opening the dialog clears the one-shot file; the pick is the file to use.
        ParamDialogAnswer answer(IDOK, pick);
        EXPECT_EQ(Zilui_DlgDxfParam(nullptr, 0), pick);
        ASSERT_EQ(answer.started.size(), 1u);
        EXPECT_EQ(answer.started[0], QStringLiteral("/forced.pry"));
        EXPECT_EQ(Zilui_GetConvTempFile(), QString());
    }
    EXPECT_EQ(regString(kDxf, QStringLiteral("UserPrmFileName")), pick);
    Zilui_SetConvTempFile(QString());
    EXPECT_EQ(Zilui_GetDxfParamPath(), pick);
}

TEST_F(ConvTest, UnusableRegistryGivesABlank) {
    ASSERT_FALSE(style().isEmpty());
    // A registry file that is no regular file is never replaced: no key can be made.
    const QString reg = plat::userConfigDir() + QStringLiteral("/registry-hkcu.json");
    // A folder takes the place of the registry file. The reset below drops the state held in
    // memory, so that the next access meets the folder.
    QFile::remove(reg);
    ASSERT_TRUE(QDir().mkpath(reg));
    plat::regResetForTests();
    tvtest::MessageBoxRecorder boxes;
    ParamDialogAnswer answer(IDOK, QStringLiteral("/x.pry"));
    // The result is one space and not an empty string, so a caller testing isEmpty() would take it
    // for a path. This look-up stays silent; only the dialog call below shows a message.
    EXPECT_EQ(Zilui_GetDxfParamPath(), QStringLiteral(" "));
    EXPECT_TRUE(boxes.requests().empty());
    EXPECT_EQ(Zilui_DlgDxfParam(nullptr, 1), QStringLiteral(" "));
    EXPECT_TRUE(answer.started.empty());
    ASSERT_EQ(boxes.requests().size(), 1u);
    EXPECT_EQ(boxes.requests()[0].text,
              QStringLiteral("T-Vane LTは正しくインストールされていません。\nT-Vane LTのｾｯﾄｱｯﾌﾟを実行してください。"));
    EXPECT_EQ(boxes.requests()[0].caption, QStringLiteral("T-Vane LT 2013"));
    // The type also carries the button bits, so only the icon part is compared.
    EXPECT_EQ(boxes.requests()[0].type & MB_ICONMASK, MB_ICONERROR);
    // The folder goes and the state is dropped again, so that the tear-down works with a usable
    // registry.
    QDir(reg).removeRecursively();
    plat::regResetForTests();
}

TEST_F(ConvTest, LogTextsAreExact) {
    ASSERT_EQ(Zilui_Init(), 1);
    const QString log = style() + QStringLiteral("Convert.Log");
    // Single-digit values show the padding: 1 May, 9:08:07 is written as 2013.05.01 09:08:07.
    tvui::setConvLogClockForTests([] { return QDateTime(QDate(2013, 5, 1), QTime(9, 8, 7)); });
    const QString dashes(80, QLatin1Char('-'));
    struct Case {
        int code;
        const char* path;
        QString text;
    };
    // Codes 0 to 2 are start, success and failure of an input, 100 to 102 the same for an output,
    // and 999 closes either. Any other code has to write nothing.
    const std::vector<Case> cases = {
        {0, "/d/a.dxf", dashes + QStringLiteral("\nDXF入力　開始日時　2013.05.01 09:08:07\n\n")},
        {1, "/d/a.dxf", QStringLiteral("/d/a.dxf 読み込みは正常終了しました。\n")},
        {2, "/d/b.dxf", QStringLiteral("/d/b.dxf 読み込みに失敗しました。\n")},
        {999, "", QStringLiteral("\n終了日時　2013.05.01 09:08:07\n\n")},
        {100, "/d/c.dwg", dashes + QStringLiteral("\nDWG出力　開始日時　2013.05.01 09:08:07\n\n")},
        {101, "/d/c.dwg", QStringLiteral("/d/c.dwg 書き出しは正常終了しました。\n")},
        {102, "/d/e.dwg", QStringLiteral("/d/e.dwg 書き出しに失敗しました。\n")},
        {3, "/d/a.dxf", QString()},
        {-1, "/d/a.dxf", QString()},
        {103, "/d/a.dxf", QString()},
        {1000, "/d/a.dxf", QString()},
        {1099, "/d/a.dxf", QString()},
    };
    QByteArray expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        Zilui_OutputDxfCnvLog(c.code, QString::fromUtf8(c.path));
        // The log is appended to, so the expected bytes grow with each case; for an unknown code
        // the comparison proves that the file did not change.
        expected += c.text.toUtf8();
        EXPECT_EQ(tvtest::readBytes(log), expected);
    }
    // A time that cannot be told.
    tvui::setConvLogClockForTests([] { return QDateTime(); });
    // An invalid date gives 0 for year, month and day, and an invalid time gives -1 for each part,
    // which leads to the odd text expected below.
    Zilui_OutputDxfCnvLog(999, QString());
    EXPECT_TRUE(tvtest::readBytes(log).endsWith(QStringLiteral("\n終了日時　0.00.00 -1:-1:-1\n\n").toUtf8()));
}

TEST_F(ConvTest, LogWithoutItsFolderWritesNothing) {
    ASSERT_EQ(Zilui_Init(), 1);
    const QString missing = home() + QStringLiteral("/nowhere");
    // The log folder follows this value when a line is written, so changing it after the start-up
    // is enough to redirect the log.
    setRegString(QStringLiteral("Software\\Vorne\\TvaneLT\\2013\\General"), QStringLiteral("StylePath"), missing);
    tvtest::MessageBoxRecorder boxes;
    Zilui_OutputDxfCnvLog(0, QStringLiteral("/d/a.dxf"));
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_TRUE(boxes.requests().empty());
    // No "StylePath" at all: nothing either (not the current folder).
    plat::RegKey k;
    ASSERT_TRUE(k.open(plat::RegRoot::CurrentUser, QStringLiteral("Software\\Vorne\\TvaneLT\\2013\\General")));
    ASSERT_TRUE(k.deleteValue(QStringLiteral("StylePath")));
    Zilui_OutputDxfCnvLog(0, QStringLiteral("/d/a.dxf"));
    // A relative name, so it looks in the working folder, where an empty folder name joined with
    // the file name would have put the log.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("Convert.Log")));
    EXPECT_FALSE(QFileInfo::exists(style() + QStringLiteral("Convert.Log")));
}

} // namespace
