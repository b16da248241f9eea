// The conversion hand-off of the main frame: which files need conversion, the working files
// of the autosave manager reused while newer than their source, and the failure report.

#include "frameuser_support.h"

#include "db/geom/mvar.h"
#include "ui/settings/autosave_man.h"
#include "ui/settings/profile_customize.h"
#include "ui/settings/ui_paths.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace {

using tvtest::ConverterOnBus;
using tvtest::refFileL;
using tvtest::writeBytes;

// Keeps the source drawings in a folder of their own, apart from the working copies, so that
// counting the copies never meets a source.
class ConvertTest : public tvtest::AppShellTest {
protected:
    void SetUp() override {
        AppShellTest::SetUp();
        // A static flag that outlives the test: a failed conversion leaves it at 1, so it is
        // cleared on both sides.
        _CKMVar::sm_bDxfInterrupt = 0;
        m_dir = m_home.path() + QStringLiteral("/drawings/");
        ASSERT_TRUE(QDir().mkpath(m_dir));
    }
    void TearDown() override {
        _CKMVar::sm_bDxfInterrupt = 0;
        AppShellTest::TearDown();
    }
    // The same bytes serve for every extension, native files included, since these tests depend on
    // the name, the existence and the time of a file and not on its content.
    QString make(const QString& name, const QByteArray& bytes = QByteArrayLiteral("0\nSECTION\n")) {
        const QString path = m_dir + name;
        EXPECT_TRUE(tvtest::writeBytes(path, bytes));
        return path;
    }
    // Looks at the folder itself and not at the manager's list, so a copy that was left behind
    // unlisted is counted too.
    static int workingFiles() {
        const QString folder = Zilui_GetAutoSvPath();
        return int(QDir(folder).entryList({QStringLiteral("AS*.SVW")}, QDir::Files).size());
    }
    static void setMTime(const QString& path, const QDateTime& t) {
        // The time can only be set on an open file, and ReadWrite opens it without emptying it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(t, QFileDevice::FileModificationTime));
    }
    QString m_dir;
};

TEST_F(ConvertTest, WhichFilesNeedConversion) {
    struct Case {
        const char* path;
        int pi3OldSpec;
        LRESULT expected;
    };
    // The last extension decides, in upper or lower case: "plan.dxf.tvg" is native. A name that is
    // nothing but ".dwg" does not count as a drawing to convert, and .pi3 counts only while
    // PI3OldSpec is 1.
    const Case cases[] = {
        {"/x/PLAN.DWG", 0, 1}, {"/x/plan.dxf", 0, 1}, {"/x/plan.Dxf", 0, 1}, {"/x/old.pi3", 0, 0},
        {"/x/old.PI3", 1, 1},  {"/x/plan", 0, 0},     {"/x/plan.tvg", 1, 0}, {".dwg", 0, 0},
        {"a.dwg", 0, 1},       {"/x/plan.dxf.tvg", 0, 0},
    };
    for (const Case& c : cases) {
        // Written before each question, so no case inherits the setting of the one before; the
        // .pi3 pair shows that a change takes effect at once.
        CkProfileCustomize().WriteInt(u"ZilSys", u"PI3OldSpec", c.pi3OldSpec);
        const QString path = QString::fromUtf8(c.path);
        EXPECT_EQ(CMainFrame::DoIsNeedCvt(path), c.expected) << c.path << " " << c.pi3OldSpec;
    }
}

TEST_F(ConvertTest, NativeAndMissingFilesAreNotConverted) {
    ConverterOnBus bus;
    const QString native = make(QStringLiteral("plan.tvg"));
    // A native name comes back unchanged, while a missing source or an empty name gives an empty
    // answer. None of them reaches the converter.
    EXPECT_EQ(refFileL(native), native);
    EXPECT_EQ(refFileL(m_dir + QStringLiteral("gone.dxf")), QString());
    EXPECT_EQ(refFileL(QString()), QString());
    EXPECT_TRUE(bus.calls.empty());
    EXPECT_EQ(workingFiles(), 0);
}

TEST_F(ConvertTest, WorkingFileIsReusedUntilTheSourceIsNewer) {
    ConverterOnBus bus;
    const QString dxf = make(QStringLiteral("site.dxf"));
    const QDateTime past = QDateTime::currentDateTime().addSecs(-3600);
    // An hour back, so the copy made now is newer whatever the resolution of file times.
    setMTime(dxf, past);

    const QString first = refFileL(dxf);
    ASSERT_FALSE(first.isEmpty());
    EXPECT_NE(first, dxf);
    EXPECT_TRUE(first.startsWith(Zilui_GetAutoSvPath()));
    EXPECT_EQ(bus.calls, std::vector<UINT>{zilmsg::GetCvtToPiw::kMessage});
    // The same name without a second message: the copy is newer than its source.
    EXPECT_EQ(refFileL(dxf), first);
    EXPECT_EQ(bus.calls.size(), 1u);

    // The drawing changes after its conversion: it is converted again, the old copy goes, and
    // the new copy is reused in turn.
    setMTime(dxf, QDateTime::currentDateTime().addSecs(3600));
    const QString second = refFileL(dxf);
    ASSERT_FALSE(second.isEmpty());
    EXPECT_EQ(bus.calls.size(), 2u);
    // The new copy may take the old name again, so the old file only has to be gone when the names
    // differ.
    EXPECT_FALSE(QFileInfo::exists(first) && first != second);
    // With its time an hour ahead, the source would stay newer than any copy made now. Turned
    // back, it lets the second copy be reused.
    setMTime(dxf, past);
    EXPECT_EQ(refFileL(dxf), second);
    EXPECT_EQ(bus.calls.size(), 2u);
    EXPECT_EQ(workingFiles(), 1);
    EXPECT_EQ(_CKMVar::sm_bDxfInterrupt.load(), 0);
}

TEST_F(ConvertTest, AppendedFilesAreListedAsKind3) {
    ConverterOnBus bus;
    const QString dxf = make(QStringLiteral("part.dxf"));
    setMTime(dxf, QDateTime::currentDateTime().addSecs(-3600));
    // With 1 as the second argument the copy is listed under kind 3, and not under kind 1 as well.
    const QString work = refFileL(dxf, 1);
    ASSERT_FALSE(work.isEmpty());
    CqnAutoSaveMan man;
    EXPECT_EQ(man.GetKindCount(3), 1);
    EXPECT_EQ(man.GetKindCount(1), 0);
}

TEST_F(ConvertTest, FailedConversionEmptiesTheAnswerAndNamesTheKind) {
    struct Case {
        const char* name;
        const char* word;
        UINT converter; // 0: no handler reached
    };
    // The extension chooses both the converter and the word in the message, so a failed .dwg is
    // reported as DXF and a failed .P21 as SXF.
    const Case cases[] = {
        {"bad.dxf", "DXF", zilmsg::GetCvtToPiw::kMessage},
        {"bad.dwg", "DXF", zilmsg::GetCvtToPiw::kMessage},
        {"bad.sfc", "SXF", zilmsg::GetCvSXF2Piw::kMessage},
        {"bad.P21", "SXF", zilmsg::GetCvSXF2Piw::kMessage},
        // The other product's files go to 2016, which nobody answers.
        {"other.dwx", "Quorin", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new bus and a new recorder for each case, so the calls and boxes of earlier cases are
        // not counted again.
        ConverterOnBus bus;
        bus.fail = true;
        tvtest::MessageBoxRecorder boxes;
        // The case before left this at 1, which would hide a failure that does not set it.
        _CKMVar::sm_bDxfInterrupt = 0;
        const QString source = make(QString::fromUtf8(c.name));
        EXPECT_EQ(refFileL(source), QString());
        EXPECT_EQ(_CKMVar::sm_bDxfInterrupt.load(), 1);
        // With converter 0 nothing is called, yet the user gets the same report and the flag is
        // set just the same.
        EXPECT_EQ(bus.calls, c.converter ? std::vector<UINT>{c.converter} : std::vector<UINT>{});
        // Has to stop the test when it fails, because front() on an empty list is undefined.
        ASSERT_EQ(boxes.requests().size(), 1u);
        const plat::MessageBoxRequest& box = boxes.requests().front();
        EXPECT_TRUE(box.text.startsWith(QString::fromUtf8(c.word) + QString::fromUtf8("ファイルの変換に失敗しました。\n")))
            << box.text.toStdString();
        EXPECT_TRUE(box.text.endsWith(QString::fromUtf8("再起動してから再実行してください。")));
        // The type also carries the button bits, so only the icon part is compared.
        EXPECT_EQ(box.type & MB_ICONMASK, UINT(MB_ICONERROR));
        // A half-made copy left here could be taken for a good one at the next opening.
        EXPECT_EQ(workingFiles(), 0);
    }
}

TEST_F(ConvertTest, SaveTargetsGetAWorkingNameWithoutConversion) {
    ConverterOnBus bus;
    // Neither file is created: a save target need not exist yet, whereas a missing file to be read
    // gives an empty answer.
    const QString tvg = m_dir + QStringLiteral("out.tvg");
    const QString dxf = m_dir + QStringLiteral("out.dxf");
    // The answer starts as "x" to show that it is overwritten, even by an empty name.
    zilmsg::GetRefFnameS msg{tvg, QStringLiteral("x")};
    EXPECT_EQ(CMainFrame::DoGetRefFnameS(msg, 0), 1);
    EXPECT_EQ(msg.answer, tvg);
    msg = {QString(), QStringLiteral("x")};
    EXPECT_EQ(CMainFrame::DoGetRefFnameS(msg, 0), 1);
    EXPECT_EQ(msg.answer, QString());

    msg = {dxf, QString()};
    EXPECT_EQ(CMainFrame::DoGetRefFnameS(msg, 0), 1);
    const QString answer = msg.answer;
    ASSERT_FALSE(answer.isEmpty());
    EXPECT_TRUE(answer.startsWith(Zilui_GetAutoSvPath()));
    // Listed once written under kind 2, the same name is given again, newer or not.
    CqnAutoSaveMan().BackupFileName(dxf, answer, 2);
    // Starts with an empty answer, so the equal name can only come from the list.
    zilmsg::GetRefFnameS again{dxf, QString()};
    CMainFrame::DoGetRefFnameS(again, 0);
    EXPECT_EQ(again.answer, answer);
    // Asking for a save name converts nothing, even for a .dxf target.
    EXPECT_TRUE(bus.calls.empty());
}

} // namespace
