// The conversion front end with a stand-in converter that records its arguments and exits
// with a chosen code, and the in-process DXF road.
#include "db/core/base.h"
#include "db/core/dummy_doc.h"
#include "db/core/ent_grp.h"
#include "db/core/temp_folder.h"
#include "db/file/native/file_att.h"
#include "db/dxf/params/conv_prms.h"
#include "db/geom/mvar.h"
#include "platform/codepage.h"
#include "platform/dialogs.h"
#include "tests/ui/settings_test_env.h"
#include "ui/files/conv_front.h"
#include "ui/files/dxf_log.h"
#include "ui/files/dxf_progress.h"
#include "ui/kit/kit_wnd.h"
#include "ui/settings/conv_settings.h"
#include "ui/settings/profile_customize.h"
#include "ui/settings/ui_paths.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTest>

namespace {

using tvtest::SettingsTest;

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void putBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray smallDxf() {
    QString text;
    int i = 0;
    for (const char* p : {"0", "SECTION", "2", "HEADER", "9", "$ACADVER", "1", "AC1015", "0", "ENDSEC", "0", "SECTION",
                          "2", "ENTITIES", "0", "LINE", "8", "0", "10", "-5", "20", "2", "11", "40", "21", "30", "0",
                          "ENDSEC", "0", "EOF"}) {
        const QString s = QString::fromLatin1(p);
        text += (i++ % 2 == 0 ? s.rightJustified(3, QLatin1Char(' ')) : s) + QStringLiteral("\r\n");
    }
    return plat::fromUnicode(text);
}

// Progress windows still on screen.
int openProgressWindows() {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (dynamic_cast<CDlgDxfCnv*>(w) && w->isVisible()) ++n;
    return n;
}

class ConvFront : public SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        _CKMVar::sm_bDxfInterrupt = 0;
        m_dir = home() + QStringLiteral("/fake");
        ASSERT_TRUE(QDir().mkpath(m_dir));
        // Records its arguments (one a line) per mode, sleeps when asked, says what it was given
        // to say on its error output, writes its output (argument 2) on code 1 and exits with
        // the code set for the mode.
        const QString script = m_dir + QStringLiteral("/conv.sh");
        putBytes(script, QStringLiteral("#!/bin/sh\n"
                                        "d='%1'\n"
                                        ": > \"$d/argv.$4\"\n"
                                        "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$d/argv.$4\"; done\n"
                                        "[ -f \"$d/sleep\" ] && sleep \"$(cat \"$d/sleep\")\"\n"
                                        "[ -f \"$d/err.$4\" ] && cat \"$d/err.$4\" >&2\n"
                                        "code=1; [ -f \"$d/code.$4\" ] && code=$(cat \"$d/code.$4\")\n"
                                        "[ \"$code\" = 1 ] && printf 'OUT-%s' \"$4\" > \"$2\"\n"
                                        "exit \"$code\"\n")
                                 .arg(m_dir)
                                 .toUtf8());
        ASSERT_TRUE(QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ExeOwner));
        tvui::setConverterProgramForTests(script);
        m_param = writeParam(QStringLiteral("conv.pry"), 0); // "HEADER": the converter reads
        // The private temporary folder of an earlier test went with its home.
        ASSERT_TRUE(QDir().mkpath(tempFolder()));
    }
    void TearDown() override {
        tvui::setConverterProgramForTests(QString());
        Zilui_SetConvTempFile(QString());
        _CKMVar::sm_bDxfInterrupt = 0;
        _CKMVar::sm_bDxfLoadForceReViPS = 0;
        SettingsTest::TearDown();
    }
    QString writeParam(const QString& name, int anotProp) {
        CZlDxfConvPrms prms;
        prms.m_in.m_nInAnotPropSw = anotProp;
        const QString p = home() + QLatin1Char('/') + name;
        EXPECT_EQ(prms.ckSaveParamFile(p), 1);
        return p;
    }
    // The one-shot parameter file of the next conversion: a copy of the parameters.
    QString useParam(const QString& from) {
        const QString oneShot = home() + QStringLiteral("/oneshot.pry");
        QFile::remove(oneShot);
        EXPECT_TRUE(QFile::copy(from, oneShot));
        Zilui_SetConvTempFile(oneShot);
        return oneShot;
    }
    void setCode(const char* mode, int code) { putBytes(m_dir + QStringLiteral("/code.") + mode, QByteArray::number(code)); }
    QStringList argv(const char* mode) {
        QFile f(m_dir + QStringLiteral("/argv.") + mode);
        if (!f.open(QIODevice::ReadOnly)) return {};
        QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        if (!lines.isEmpty() && lines.back().isEmpty()) lines.pop_back();
        return lines;
    }
    QString file(const QString& rel, const QByteArray& bytes) {
        const QString p = home() + QLatin1Char('/') + rel;
        putBytes(p, bytes);
        return p;
    }
    QString tempFolder() { return QFileInfo(_oMakeFullTempName(QStringLiteral("x"))).absolutePath(); }

    QString m_dir, m_param;
    tvtest::MessageBoxRecorder m_boxes;
};

TEST(ConvTempName, ExtensionRule) {
    const struct {
        const char* base;
        const char* kind;
        const char* name;
    } rows[] = {
        {"y.tvg", "/t/x.dxf", "y.piw"},
        {"y.tvg", "/t/sym.sy3", "y.syw"},
        {"y.tvg", "/t/SYM.SY3", "y.syw"},
        {"y.tvg", "/t/a.b/sym.sy3", "y.piw"},  // the kind suffix starts in the folder name
        {"y.tvg", "/t/x.tar.sy3", "y.piw"},    // the whole remainder, not the last extension
        {"noext", "/t/x.dxf", "noext"},        // a target without a full stop
        {"y.tvg", "/t/noext", "y.tvg"},        // a source without one
        {"a.b.tvg", "/t/x.dxf", "a.b.piw"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(tvui::convTempName(QString::fromUtf8(r.base), QString::fromUtf8(r.kind)), QString::fromUtf8(r.name))
            << r.base << " " << r.kind;
}

TEST_F(ConvFront, ConverterGetsItsArgumentsAndTheTargetIsWritten) {
    const QString src = file(QStringLiteral("a b/x.dxf"), "0\nEOF\n");
    const QString dst = home() + QStringLiteral("/o/y.tvg");
    ASSERT_TRUE(QDir().mkpath(home() + QStringLiteral("/o")));
    const QString oneShot = useParam(m_param);
    EXPECT_EQ(ConvertToPiw(src, dst), 1);
    const QStringList a = argv("0");
    ASSERT_EQ(a.size(), 5);
    EXPECT_EQ(a[0], src);
    EXPECT_EQ(QFileInfo(a[1]).fileName(), QStringLiteral("y.piw"));
    EXPECT_TRUE(a[1].startsWith(tempFolder() + QLatin1Char('/'))) << a[1].toStdString();
    EXPECT_EQ(a[2], oneShot);
    EXPECT_EQ(a[3], QStringLiteral("0"));
    EXPECT_EQ(a[4] + QLatin1Char('/'), Zilui_GetStylePath());
    EXPECT_EQ(bytesOf(dst), QByteArray("OUT-0"));
    EXPECT_FALSE(QFileInfo::exists(a[1]));
    // The one-shot parameter file served this conversion only.
    EXPECT_FALSE(QFileInfo::exists(oneShot));
    EXPECT_TRUE(Zilui_GetConvTempFile().isEmpty());
    EXPECT_TRUE(m_boxes.requests().empty());
    EXPECT_EQ(openProgressWindows(), 0);
}

// Failed conversions: older native sources say 2102 or 2103, DXF and DWG sources the reading
// error (its message number 0); the temporary file removed, the target untouched.
TEST_F(ConvFront, FailuresByExitCodeAndSourceKind) {
    const struct {
        const char* source;
        int code;
        UINT message;
    } rows[] = {
        {"x.dxf", 3, 0}, {"x.dxf", 7, 0}, {"x.DWG", 7, 0}, {"old.pi3", 3, 2102}, {"old.pi3", 7, 2103},
    };
    for (const auto& r : rows) {
        const QString src = file(QString::fromLatin1(r.source), "data");
        const QString dst = file(QStringLiteral("keep.tvg"), "OLD");
        setCode("0", r.code);
        useParam(m_param);
        tvtest::MessageBoxRecorder boxes;
        EXPECT_EQ(ConvertToPiw(src, dst), 0) << r.source << r.code;
        ASSERT_EQ(boxes.requests().size(), 1u) << r.source << r.code;
        EXPECT_EQ(boxes.requests()[0].messageId, r.message);
        if (r.message == 2103) EXPECT_TRUE(boxes.requests()[0].text.contains(src));
        if (r.message == 0) {
            // Without a word from the converter, its exit code is the reason.
            EXPECT_TRUE(boxes.requests()[0].text.startsWith(QStringLiteral("読み込みエラーが起こりました。")));
            EXPECT_TRUE(boxes.requests()[0].text.contains(QStringLiteral("終了コード %1").arg(r.code)))
                << boxes.requests()[0].text.toStdString();
        }
        EXPECT_EQ(bytesOf(dst), QByteArray("OLD"));
        const QStringList a = argv("0");
        ASSERT_EQ(a.size(), 5);
        EXPECT_FALSE(QFileInfo::exists(a[1]));
        EXPECT_EQ(openProgressWindows(), 0);
    }
}

// A damaged DXF on the converter's road: the reading error box gives the converter's reason,
// and the conversion log keeps it.
TEST_F(ConvFront, DamagedDxfSaysTheConvertersReason) {
    const QString src = file(QStringLiteral("damaged.dxf"), "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\nabc\n");
    const QString dst = home() + QStringLiteral("/damaged.tvg");
    setCode("0", 2);
    putBytes(m_dir + QStringLiteral("/err.0"),
             QStringLiteral("[message 0] 読み込みエラーが起こりました。データを確認して下さい。\n\n"
                            "理由: 8 行目: 値 \"abc\" は数値ではありません\nTvConv: %1: cannot be read\n")
                 .arg(src)
                 .toUtf8());
    Zilui_SetCnvLog(1);
    const QString log = Zilui_GetStylePath() + QStringLiteral("Convert.Log");
    QFile::remove(log);
    useParam(m_param);
    EXPECT_EQ(ConvertToPiw(src, dst), 0);
    ASSERT_EQ(m_boxes.requests().size(), 1u);
    EXPECT_EQ(m_boxes.requests()[0].text,
              QStringLiteral("読み込みエラーが起こりました。データを確認して下さい。\n\n理由: 8 行目: 値 \"abc\" は数値ではありません"));
    EXPECT_EQ(m_boxes.requests()[0].type & MB_ICONMASK, UINT(MB_ICONERROR));
    EXPECT_TRUE(QString::fromUtf8(bytesOf(log)).contains(src + QStringLiteral(" 理由: 8 行目: 値 \"abc\" は数値ではありません\n")))
        << bytesOf(log).toStdString();
    EXPECT_FALSE(QFileInfo::exists(dst));
    Zilui_SetCnvLog(0);
}

TEST_F(ConvFront, AwkwardSourceNameIsOneArgument) {
    const QString src = file(QStringLiteral("図面 \"x\" $(id) 'q'.dxf"), "data");
    const QString dst = home() + QStringLiteral("/out.tvg");
    useParam(m_param);
    EXPECT_EQ(ConvertToPiw(src, dst), 1);
    const QStringList a = argv("0");
    ASSERT_EQ(a.size(), 5);
    EXPECT_EQ(a[0], src);
    EXPECT_EQ(bytesOf(dst), QByteArray("OUT-0"));
}

TEST_F(ConvFront, MissingConverterSays2104AndClosesTheWindow) {
    const QString missing = home() + QStringLiteral("/nowhere/TvConv");
    tvui::setConverterProgramForTests(missing);
    const QString src = file(QStringLiteral("x.dxf"), "data");
    useParam(m_param);
    EXPECT_EQ(ConvertToPiw(src, home() + QStringLiteral("/y.tvg")), 0);
    ASSERT_EQ(m_boxes.requests().size(), 1u);
    EXPECT_EQ(m_boxes.requests()[0].messageId, 2104u);
    EXPECT_TRUE(m_boxes.requests()[0].text.contains(missing));
    EXPECT_EQ(openProgressWindows(), 0);
    EXPECT_FALSE(QFileInfo::exists(home() + QStringLiteral("/y.tvg")));
    // The other direction too.
    const QString native = file(QStringLiteral("plan.tvg"), "NATIVE");
    EXPECT_EQ(ConvertFromPiw(native, home() + QStringLiteral("/plan.dxf")), 0);
    ASSERT_EQ(m_boxes.requests().size(), 2u);
    EXPECT_EQ(m_boxes.requests()[1].messageId, 2104u);
    EXPECT_EQ(bytesOf(native), QByteArray("NATIVE"));
}

TEST_F(ConvFront, BadArgumentsStartNothing) {
    const QString src = file(QStringLiteral("x.dxf"), "data");
    const QString dst = home() + QStringLiteral("/y.tvg");
    const QString rows[][2] = {
        {QString(), dst}, {src, QString()}, {home() + QStringLiteral("/missing.dxf"), dst}, {home(), dst},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(ConvertToPiw(r[0], r[1]), 0);
        EXPECT_EQ(ConvertFromPiw(r[0], r[1]), 0);
    }
    EXPECT_TRUE(argv("0").isEmpty());
    EXPECT_TRUE(argv("1").isEmpty());
    EXPECT_TRUE(m_boxes.requests().empty());
}

// "中止" while the converter runs: it is killed at once, 1 comes back, nothing is left.
TEST_F(ConvFront, StopKillsTheConverter) {
    putBytes(m_dir + QStringLiteral("/sleep"), "20");
    const QString src = file(QStringLiteral("x.dxf"), "data");
    const QString dst = home() + QStringLiteral("/y.tvg");
    useParam(m_param);
    QElapsedTimer pressed;
    int ticksSeen = 0;
    const auto previous = plat::setModalDialogHandler([&](const plat::ModalDialogRequest& r) {
        auto* dlg = dynamic_cast<CDlgDxfCnv*>(r.dialog);
        if (!dlg) return int(IDCANCEL);
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("DXFファイル入力中..."));
        QTest::qWait(450);
        ticksSeen = dlg->m_nTick;
        EXPECT_TRUE(dlg->grab().save(tvtest::artifactPath(QStringLiteral("convfront_progress.png"))));
        pressed.start();
        return int(IDOK);
    });
    QElapsedTimer total;
    total.start();
    EXPECT_EQ(ConvertToPiw(src, dst), 1);
    const qint64 afterPress = pressed.elapsed();
    plat::setModalDialogHandler(previous);
    EXPECT_LT(afterPress, 1000);
    EXPECT_LT(total.elapsed(), 10'000);
    EXPECT_GE(ticksSeen, 2);
    EXPECT_FALSE(QFileInfo::exists(dst));
    const QStringList a = argv("0");
    ASSERT_EQ(a.size(), 5);
    EXPECT_FALSE(QFileInfo::exists(a[1]));
    EXPECT_EQ(_CKMVar::sm_bDxfInterrupt.load(), 0);
    EXPECT_TRUE(m_boxes.requests().empty()); // a DXF: no message
}

// A file named like the converter's work file beside the drawing is never touched, and the
// source is never renamed.
TEST_F(ConvFront, FilesBesideTheDrawingStayAsTheyWere) {
    const QString neighbour = file(QStringLiteral("w/plan.piw"), "NEIGHBOUR");
    const QString native = file(QStringLiteral("w/plan.tvg"), "NATIVE");
    const QString dxf = file(QStringLiteral("w/plan.dxf"), "DXF");
    useParam(m_param);
    EXPECT_EQ(ConvertToPiw(dxf, native), 1);
    EXPECT_EQ(bytesOf(neighbour), QByteArray("NEIGHBOUR"));
    EXPECT_EQ(bytesOf(native), QByteArray("OUT-0")); // the existing target replaced
    putBytes(native, "NATIVE");
    useParam(m_param);
    EXPECT_EQ(ConvertFromPiw(native, dxf), 1);
    EXPECT_EQ(bytesOf(neighbour), QByteArray("NEIGHBOUR"));
    EXPECT_EQ(bytesOf(native), QByteArray("NATIVE"));
    EXPECT_EQ(bytesOf(dxf), QByteArray("OUT-1"));
    const QStringList a = argv("1");
    ASSERT_EQ(a.size(), 5);
    EXPECT_TRUE(a[0].startsWith(tempFolder() + QLatin1Char('/')));
    EXPECT_EQ(QFileInfo(a[0]).fileName(), QStringLiteral("plan.piw"));
    EXPECT_EQ(a[1], dxf);
    EXPECT_EQ(a[3], QStringLiteral("1"));
    EXPECT_FALSE(QFileInfo::exists(a[0]));
}

TEST_F(ConvFront, FailedExportKeepsTheUsersFiles) {
    const QString native = file(QStringLiteral("plan.tvg"), "NATIVE");
    const QString oldDxf = file(QStringLiteral("plan.dxf"), "OLD DXF");
    setCode("1", 7);
    useParam(m_param);
    EXPECT_EQ(ConvertFromPiw(native, oldDxf), 0);
    EXPECT_EQ(bytesOf(oldDxf), QByteArray("OLD DXF"));
    EXPECT_EQ(bytesOf(native), QByteArray("NATIVE"));
    EXPECT_TRUE(m_boxes.requests().empty()); // a DXF target: no message
    // Another kind of target: message 2105.
    EXPECT_EQ(ConvertFromPiw(native, home() + QStringLiteral("/plan.pi3")), 0);
    ASSERT_EQ(m_boxes.requests().size(), 1u);
    EXPECT_EQ(m_boxes.requests()[0].messageId, 2105u);
}

// "DxfReLoad": the drawing is rebuilt from the DXF just written, and a failed rebuild leaves
// it as it was.
TEST_F(ConvFront, ReloadReplacesTheSourceOnlyAfterASuccessfulRebuild) {
    CkProfileCustomize().WriteDxfReLoad(1);
    // The rebuild runs with the registered parameters (the one-shot file is used up by then).
    plat::RegKey key;
    ASSERT_TRUE(key.create(plat::RegRoot::CurrentUser, QStringLiteral("Software\\Vorne\\TvConv\\2013LT\\DXF")));
    ASSERT_TRUE(key.setString(QStringLiteral("UserPrmFileName"), m_param));
    ASSERT_EQ(CkProfileCustomize().ReadDxfReLoad(), 1);
    const QString native = file(QStringLiteral("plan.tvg"), "NATIVE");
    const QString dxf = home() + QStringLiteral("/plan.dxf");
    setCode("0", 7);
    useParam(m_param);
    EXPECT_EQ(ConvertFromPiw(native, dxf), 1);
    EXPECT_EQ(bytesOf(native), QByteArray("NATIVE"));
    EXPECT_EQ(argv("0").value(0), dxf); // the rebuild ran
    setCode("0", 1);
    useParam(m_param);
    EXPECT_EQ(ConvertFromPiw(native, dxf), 1);
    EXPECT_EQ(bytesOf(native), QByteArray("OUT-0"));
}

// "ACAD" parameters read the DXF in process into a native file that reopens with its region.
TEST_F(ConvFront, InProcessRoadWritesANativeFile) {
    const QString acad = writeParam(QStringLiteral("acad.pry"), 2);
    const QString src = file(QStringLiteral("in.dxf"), smallDxf());
    const QString dst = file(QStringLiteral("out.tvg"), "OLD");
    const QString oneShot = useParam(acad);
    EXPECT_EQ(ConvertToPiw(src, dst), 1);
    EXPECT_TRUE(argv("0").isEmpty()); // the converter was not started
    EXPECT_FALSE(QFileInfo::exists(oneShot));
    EXPECT_EQ(openProgressWindows(), 0);
    CZilDummyDoc doc(1);
    ASSERT_EQ(ckReadNativeFileInto(doc.thisDbBase(), dst), 1);
    EXPECT_EQ(doc.thisEntGrpRoot()->ckGetEntCn(), 1);
    CKDReg2D reg;
    ASSERT_EQ(doc.thisDbBase()->theZlRef().ckGetReg2D(&reg), 1);
    EXPECT_GT(reg.vmax.x, reg.vmin.x);
    std::string revision;
    ASSERT_TRUE(_kLoadZlFileAtt(dst, nullptr, nullptr, &revision));
    EXPECT_EQ(CZlHead::s_ckRevisionStrToNum(revision), 20);
    // A file the reader refuses: stopped, 1, nothing written, the flag back at 0.
    const QString bad = file(QStringLiteral("bad.dxf"), "junk");
    const QString dst2 = home() + QStringLiteral("/bad.tvg");
    useParam(acad);
    EXPECT_EQ(ConvertToPiw(bad, dst2), 1);
    EXPECT_FALSE(QFileInfo::exists(dst2));
    EXPECT_EQ(_CKMVar::sm_bDxfInterrupt.load(), 0);
    EXPECT_EQ(openProgressWindows(), 0);
}

// The road: "ACAD" or an empty key in process; the other tokens and unloadable files through
// the converter.
TEST_F(ConvFront, RoadChoiceByTheParameterFile) {
    const QString base = writeParam(QStringLiteral("base.pry"), 2);
    QByteArray text = bytesOf(base);
    const qsizetype at = text.indexOf("$DXFINANOTPROPSW=");
    ASSERT_GE(at, 0);
    const qsizetype end = text.indexOf('\n', at);
    const struct {
        const char* token;
        int inProcess;
    } rows[] = {{"ACAD", 1}, {"", 1}, {"ON", 0}, {"HEADER", 0}, {"OFF", 0}, {"USER", 0}, {"NONSENSE", 0}};
    for (const auto& r : rows) {
        QByteArray t = text;
        QByteArray line = QByteArray("$DXFINANOTPROPSW=") + r.token;
        if (end > at && text[end - 1] == '\r') line += '\r';
        t.replace(at, end - at, line);
        const QString p = file(QStringLiteral("road.pry"), t);
        EXPECT_EQ(ckDxfReadsInProcess(p), r.inProcess) << r.token;
    }
    EXPECT_EQ(ckDxfReadsInProcess(file(QStringLiteral("road.txt"), text)), 0);
    // The loader reads a missing file as an empty one: the defaults, in process.
    EXPECT_EQ(ckDxfReadsInProcess(home() + QStringLiteral("/missing.pry")), 1);
    // Forced by the file-append command: in process whatever the file says; the flag stays
    // for the conversion to clear.
    _CKMVar::sm_bDxfLoadForceReViPS = 1;
    EXPECT_EQ(ckDxfReadsInProcess(m_param), 1);
    EXPECT_EQ(ckDxfReadsInProcess(file(QStringLiteral("road.txt"), text)), 1);
    EXPECT_EQ(ckDxfReadsInProcess(QString()), 1);
    EXPECT_EQ(_CKMVar::sm_bDxfLoadForceReViPS, 1);
}

// The forced flag turns one conversion of a DXF to the in-process road against parameters that
// name the converter, and is cleared by every conversion, whatever its end.
TEST_F(ConvFront, ForcedFlagTakesTheInProcessRoadOnce) {
    const QString src = file(QStringLiteral("in.dxf"), smallDxf());
    const QString dst = home() + QStringLiteral("/out.tvg");
    _CKMVar::sm_bDxfLoadForceReViPS = 1;
    useParam(m_param);
    EXPECT_EQ(ConvertToPiw(src, dst), 1);
    EXPECT_EQ(_CKMVar::sm_bDxfLoadForceReViPS, 0);
    EXPECT_TRUE(argv("0").isEmpty()); // the converter was not started
    CZilDummyDoc doc(1);
    ASSERT_EQ(ckReadNativeFileInto(doc.thisDbBase(), dst), 1);
    EXPECT_EQ(doc.thisEntGrpRoot()->ckGetEntCn(), 1);
    EXPECT_EQ(openProgressWindows(), 0);

    // Cleared, the next conversion goes to the converter again.
    useParam(m_param);
    EXPECT_EQ(ConvertToPiw(src, dst), 1);
    EXPECT_EQ(argv("0").value(0), src);
    EXPECT_EQ(bytesOf(dst), QByteArray("OUT-0"));

    // Refused arguments and a failed in-process read clear it too.
    _CKMVar::sm_bDxfLoadForceReViPS = 1;
    EXPECT_EQ(ConvertToPiw(home() + QStringLiteral("/missing.dxf"), dst), 0);
    EXPECT_EQ(_CKMVar::sm_bDxfLoadForceReViPS, 0);
    _CKMVar::sm_bDxfLoadForceReViPS = 1;
    const QString bad = file(QStringLiteral("bad.dxf"), "junk");
    const QString dst2 = home() + QStringLiteral("/bad.tvg");
    EXPECT_EQ(ConvertToPiw(bad, dst2), 1);
    EXPECT_FALSE(QFileInfo::exists(dst2));
    EXPECT_EQ(argv("0").size(), 5); // still only the one converter run
    EXPECT_EQ(_CKMVar::sm_bDxfLoadForceReViPS, 0);
    EXPECT_EQ(_CKMVar::sm_bDxfInterrupt.load(), 0);
}

TEST_F(ConvFront, ProgressTitlesAndLogViewerTitle) {
    EXPECT_EQ(CDlgDxfCnv::TitleFor(QStringLiteral("/a/b.dxf"), 1), QStringLiteral("DXFファイル入力中..."));
    EXPECT_EQ(CDlgDxfCnv::TitleFor(QStringLiteral("/a.b/c"), 0), QStringLiteral("ファイル出力中..."));
    EXPECT_EQ(CDlgDxfCnv::TitleFor(QStringLiteral("/a/b.Dwg"), 0), QStringLiteral("DWGファイル出力中..."));
    QString title, text;
    const auto previous = plat::setModalDialogHandler([&](const plat::ModalDialogRequest& r) {
        auto* dlg = dynamic_cast<QWidget*>(r.dialog);
        title = dlg->windowTitle();
        EXPECT_TRUE(dlg->grab().save(tvtest::artifactPath(QStringLiteral("convfront_log.png"))));
        if (auto* edit = dlg->findChild<QPlainTextEdit*>()) text = edit->toPlainText();
        return int(IDOK);
    });
    CDlgDxfLog log;
    log.m_strLog = QStringLiteral("line 1\nline 2");
    log.m_dwSizeLow = 1234;
    EXPECT_EQ(log.DoModal(), IDOK);
    plat::setModalDialogHandler(previous);
    EXPECT_EQ(title, QStringLiteral("DXF変換ログ(1234 Byte)"));
    EXPECT_EQ(text, QStringLiteral("line 1\nline 2"));
}

// The window beside a read on the caller's thread closes on the first tick after the flag.
TEST_F(ConvFront, StartedWindowClosesWhenTheFlagIsSet) {
    _CKMVar::sm_bDxfInterrupt = 1;
    EXPECT_EQ(StartDxfIntDlg(QStringLiteral("/a/b.dxf"), 1), 1);
    EXPECT_EQ(_CKMVar::sm_bDxfInterrupt.load(), 0);
    EXPECT_EQ(openProgressWindows(), 1);
    QTest::qWait(350);
    EXPECT_EQ(openProgressWindows(), 1); // still running
    _CKMVar::sm_bDxfInterrupt = 1;
    QTest::qWait(250);
    EXPECT_EQ(openProgressWindows(), 0);
    // The end message closes it at once, whatever the flag says.
    _CKMVar::sm_bDxfInterrupt = 0;
    EXPECT_EQ(StartDxfIntDlg(QStringLiteral("/a/b.dxf"), 0), 1);
    CDlgDxfCnv* open = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = dynamic_cast<CDlgDxfCnv*>(w); d && d->isVisible()) open = d;
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->windowTitle(), QStringLiteral("DXFファイル出力中..."));
    EXPECT_EQ(tvui::SendMessage(open, CDlgDxfCnv::kMsgEnd, 0, 0), 1);
    EXPECT_EQ(openProgressWindows(), 0);
    EXPECT_EQ(_CKMVar::sm_bDxfInterrupt.load(), 0);
}

} // namespace
