// The program options profile: every default without a file and with the shipped file,
// corrections of out-of-range values, fonts, quick buttons and the "ZilEnviron" accessors.

#include "tests/ui/settings_test_env.h"

#include "platform/ini.h"
#include "platform/registry.h"
#include "ui/settings/app_profile.h"
#include "ui/settings/profile_customize.h"

#include <functional>

namespace {

using tvtest::SettingsTest;

struct IntOption {
    const char* name;
    int defaultValue;
    std::function<int(CkProfileCustomize&)> read;
    std::function<void(CkProfileCustomize&, int)> write;
};

// Every option read and written as one int with a fixed default.
std::vector<IntOption> intOptions() {
    using P = CkProfileCustomize;
    auto ref = [](void (P::*r)(int&)) {
        return [r](P& p) {
            int v = -77;
            (p.*r)(v);
            return v;
        };
    };
    return {
        {"SysBgColor", 0, ref(&P::ReadSysBgColor), &P::WriteSysBgColor},
        {"OpenOmit", 0, &P::ReadOpenOmit, &P::WriteOpenOmit},
        {"ConvertLog", 0, &P::ReadCnvLog, &P::WriteCnvLog},
        {"RBListCnt", 7, &P::ReadRBListCnt, &P::WriteRBListCnt},
        {"NodeObjNum", 5, &P::ReadNodeObjNum, &P::WriteNodeObjNum},
        {"SysCmdParam", 1, &P::ReadCmdParam, &P::WriteCmdParam},
        {"PI3OldSpec", 0, &P::ReadPI3OldSpec, [](P& p, int v) { p.WriteInt(u"ZilSys", u"PI3OldSpec", v); }},
        {"SysPopMenuActiveLen", 16, &P::ReadSysPopMenuActiveLen, &P::WriteSysPopMenuActiveLen},
        {"SysPopMenuGuide", 0, &P::ReadSysPopMenuGuide, &P::WriteSysPopMenuGuide},
        {"SysPopMenuNameDisp", 0, &P::ReadSysPopMenuNameDisp, &P::WriteSysPopMenuNameDisp},
        {"PrnSheetMsg", 1, &P::ReadSysPrnSheetMsg, &P::WriteSysPrnSheetMsg},
        {"SwCLnDrag", 0, &P::ReadSwCLineDrag, &P::WriteSwCLineDrag},
        {"DimJudgeLen", 10, &P::ReadDimJudgeLen, &P::WriteDimJudgeLen},
        {"ParamSelMode", 1, &P::ReadParamSelMode, &P::WriteParamSelMode},
        {"EnDDrag", 1, &P::ReadEnDynamicDrag, &P::WriteEnDynamicDrag},
        {"DDragJudgeLen", 10, &P::ReadDDragJudgeLen, &P::WriteDDragJudgeLen},
        {"ModeSelRestore", 0, &P::ReadModeSelRestore, &P::WriteModeSelRestore},
        {"UseSymbolMan", 0, &P::ReadSymbolManEnable, &P::WriteSymbolManEnable},
        {"BlockSelMode", 0, &P::ReadSysBlockSelMode, &P::WriteSysBlockSelMode},
        {"NoPaning", 0, ref(&P::ReadKeySw), &P::WriteKeySw},
        {"DxfReLoad", 0, &P::ReadDxfReLoad, &P::WriteDxfReLoad},
        {"SwPntOpt", 0, &P::ReadSwChxPntEnt, &P::WriteSwChxPntEnt},
        {"MSelDpMode", 0, &P::ReadMSelDpMode, &P::WriteMSelDpMode},
        {"SaveasDir", 0, &P::ReadSaveasDir, &P::WriteSaveasDir},
        {"SwWheelExe", 0, &P::ReadSwWheelExec, &P::WriteSwWheelExec},
        {"PrmChrSz", 0, &P::ReadPrmCharSize, &P::WritePrmCharSize},
        {"SelFilSysHold", 1, &P::ReadSelFiltSysHold, &P::WriteSelFiltSysHold},
        {"BackUpSw", 1, &P::ReadBackUpSw, &P::WriteBackUpSw},
        // Read as 0 whatever is stored.
        {"SysDragMenu", 0, &P::ReadDragMenu, &P::WriteDragMenu},
        {"SysPopMenuDir", 0, &P::ReadSysPopMenuDir, &P::WriteSysPopMenuDir},
    };
}

QString faceOf(const LOGFONTW& f) {
    return QString::fromUtf16(f.lfFaceName);
}

// Checks every option that has a fixed default.
void expectDefaults(CkProfileCustomize& p) {
    for (const IntOption& o : intOptions()) {
        SCOPED_TRACE(o.name);
        EXPECT_EQ(o.read(p), o.defaultValue);
    }
    UINT minutes = 0;
    int on = 9;
    p.ReadSysAutoSvTime(minutes, on);
    EXPECT_EQ(minutes, 15u);
    EXPECT_EQ(on, 0);
    EXPECT_EQ(p.ReadSysAutoSvDir(), QString());
    EXPECT_EQ(p.ReadSysDataDir(1), QString());
    EXPECT_EQ(p.ReadSysDataDirName(2), QString());
    EXPECT_EQ(p.ReadSysDataDirImg(3), QString());
    EXPECT_DOUBLE_EQ(p.ReadSysPopMenuActiveAng(), 45.0);
    EXPECT_EQ(p.ReadSysRasterEditor(), QString());

    struct Font {
        void (CkProfileCustomize::*read)(LOGFONTW&);
        const char16_t* face;
        LONG height;
    };
    const Font fonts[] = {{&CkProfileCustomize::ReadPropFont, u"ＭＳ Ｐゴシック", 9},
                          {&CkProfileCustomize::ReadComBarFont, u"ＭＳ ゴシック", 10},
                          {&CkProfileCustomize::ReadMenuFont, u"ＭＳ Ｐゴシック", 9},
                          {&CkProfileCustomize::ReadDragMenuFont, u"ＭＳ Ｐゴシック", 11}};
    for (const Font& f : fonts) {
        LOGFONTW lf;
        lf.lfWeight = 123;
        (p.*f.read)(lf);
        EXPECT_EQ(faceOf(lf), QString::fromUtf16(f.face));
        EXPECT_EQ(lf.lfHeight, f.height);
        EXPECT_EQ(lf.lfWeight, 0);
        EXPECT_EQ(lf.lfItalic, 0);
        EXPECT_EQ(lf.lfCharSet, DEFAULT_CHARSET);
    }
    EXPECT_EQ(p.GetV40FontFile(), Zilui_GetStylePath() + QStringLiteral("DudavUda.fnt"));

    int a = 9, b = 9, c = 9, d = 9, e = 9;
    p.ReadSysAutoPmodeOpt(a, b);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    p.ReadSysAutoPmodeOldDual(a, b);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    p.ReadSysPmodeReg(a, b);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    p.ReadSysAutoPmodeOptEx(a, b, c);
    EXPECT_EQ(a + b + c, 3);

    int limit = 9, count = 0;
    p.ReadNaviLimit(limit, count);
    EXPECT_EQ(limit, 0);
    EXPECT_EQ(count, 5);

    QString folder, name;
    p.ReadSymbMasterFN(folder, name);
    QString style = Zilui_GetStylePath();
    style.chop(1);
    EXPECT_EQ(folder, style.left(style.lastIndexOf(QLatin1Char('/')) + 1) + QStringLiteral("data/"));
    EXPECT_EQ(name, QStringLiteral("ZizerevArudaz.csv"));
    p.ReadSymbManTNSize(a, b);
    EXPECT_EQ(a, 240);
    EXPECT_EQ(b, 200);
    double scale = 9, angle = 9;
    p.ReadSymParam(scale, angle);
    EXPECT_DOUBLE_EQ(scale, 1.0);
    EXPECT_DOUBLE_EQ(angle, 0.0);
    p.ReadSymModes(a, b, c, d, e);
    EXPECT_EQ(a + b + c + d + e, 0);

    const char16_t letters[] = u"QPVNRSTU";
    for (int n = 1; n <= 8; ++n) {
        QString btn, cmd = QStringLiteral("x");
        int color = 0;
        UINT id = 0;
        p.ReadQBtnCustInfo(n, btn, cmd, color, id);
        EXPECT_EQ(btn, QString(QChar(letters[n - 1])));
        EXPECT_EQ(cmd, QString());
        EXPECT_EQ(color, -1);
        EXPECT_EQ(id, UINT(-1));
    }

    // Options whose default is the caller's value.
    int copy = 33;
    p.ReadCopyProp(copy);
    EXPECT_EQ(copy, 33);
    int lk = 4, ln = 6;
    p.ReadTolrLnMax(lk, ln);
    EXPECT_EQ(lk * 10 + ln, 46);
    int sw = 1, size = 8;
    p.ReadTxSwSize(sw, size);
    EXPECT_EQ(sw * 10 + size, 18);
    UINT flags = 5;
    QString p0 = QStringLiteral("x"), p1 = QStringLiteral("x"), p2 = QStringLiteral("x");
    int embed = 2;
    p.ReadRPicFolder(flags, p0, p1, p2, embed);
    EXPECT_EQ(flags, 5u);
    EXPECT_TRUE(p0.isEmpty() && p1.isEmpty() && p2.isEmpty());
    EXPECT_EQ(embed, 2);
    int valid = 1, cross = 1, eq = 0, hv = 1, ang = 0;
    double pitch = 15;
    p.ReadNaviSnap(valid, cross, eq, hv, ang, pitch);
    EXPECT_EQ(valid, 0);
    EXPECT_EQ(cross * 1000 + eq * 100 + hv * 10 + ang, 1010);
    EXPECT_DOUBLE_EQ(pitch, 15.0);
    int dispEnt = 1, dispAux = 0;
    DWORD ope = 0x123456, ent = 0xFF;
    p.ReadNaviDisp(dispEnt, dispAux, ope, ent);
    EXPECT_EQ(dispEnt * 10 + dispAux, 10);
    EXPECT_EQ(ope, 0x123456u);
    EXPECT_EQ(ent, 0xFFu);
    int drag = 3;
    p.ReadDragDisp(drag);
    EXPECT_EQ(drag, 3);
}

class CustomizeTest : public SettingsTest {};

TEST_F(CustomizeTest, DefaultsWithoutAFile) {
    const QString missing = home() + QStringLiteral("/nowhere/ZilCustm.ini");
    CkProfileCustomize p(nullptr, missing);
    expectDefaults(p);
    EXPECT_FALSE(QFile::exists(missing));
}

TEST_F(CustomizeTest, ShippedFileHoldsTheDefaults) {
    const QString shipped = tvtest::builtDataDir() + QStringLiteral("/style/ZilCustm.ini");
    ASSERT_TRUE(QFile::exists(shipped));
    EXPECT_TRUE(tvtest::readBytes(shipped).startsWith("\xFF\xFE"));
    const QString copy = home() + QStringLiteral("/ZilCustm.ini");
    ASSERT_TRUE(QFile::copy(shipped, copy));
    CkProfileCustomize p(nullptr, copy);
    expectDefaults(p);
    EXPECT_EQ(tvtest::readBytes(copy), tvtest::readBytes(shipped)); // reading changes nothing
}

TEST_F(CustomizeTest, WrittenOptionsReadBack) {
    CkProfileCustomize p(nullptr, home() + QStringLiteral("/opts.ini"));
    for (const IntOption& o : intOptions()) {
        SCOPED_TRACE(o.name);
        o.write(p, 3);
        const bool ignoresFile = o.name == std::string("SysDragMenu") || o.name == std::string("SysPopMenuDir");
        EXPECT_EQ(o.read(p), ignoresFile ? 0 : 3);
    }
    EXPECT_EQ(p.ReadText(u"ZilSys", u"SysDragMenu"), QStringLiteral("3"));
    p.WriteSysAutoSvTime(30, 1);
    UINT minutes = 0;
    int on = 0;
    p.ReadSysAutoSvTime(minutes, on);
    EXPECT_EQ(minutes, 30u);
    EXPECT_EQ(on, 1);
    p.WriteSysDataDir(u"/data/a", 2);
    EXPECT_EQ(p.ReadText(u"ZilSys", u"SysDataDir2"), QStringLiteral("/data/a"));
    p.WriteSysPopMenuActiveAng(22.5);
    EXPECT_EQ(p.ReadText(u"ZilSys", u"SysPopMenuActiveAng"), QStringLiteral("22.5"));
    // An outside command is stored exactly as written (never interpreted here).
    const QString command = QStringLiteral("\"/opt/my editor/edit\" --open \"%1\"; rm -rf x");
    p.WriteSysRasterEditor(command);
    EXPECT_EQ(p.ReadSysRasterEditor(), command);
    p.WriteSysRasterEditor({});
    EXPECT_EQ(p.ReadText(u"ZilSys", u"RasterEditor", u"absent"), QString());

    p.WriteRPicFolder(1, QStringLiteral("/a"), QStringLiteral("/b"), QString(), 1);
    EXPECT_EQ(p.ReadText(u"RPicFolder", u"RPicSrchFlags"), QStringLiteral("3841"));
    UINT flags = 0;
    QString p0, p1, p2;
    int embed = 0;
    p.ReadRPicFolder(flags, p0, p1, p2, embed);
    EXPECT_EQ(flags, 3841u);
    EXPECT_EQ(p0 + p1 + p2, QStringLiteral("/a/b"));
    EXPECT_EQ(embed, 1);

    p.WriteSysAutoPmodeOldDual(1, 0);
    p.RemoveEntry(u"SysPmode", u"PmodeDual");
    int classic = 0, dual = 9;
    p.ReadSysAutoPmodeOldDual(classic, dual);
    EXPECT_EQ(classic, 1);
    EXPECT_EQ(dual, 0); // the dual default follows the classic switch

    p.WriteSymbMasterFN(u"/sym/", {});
    p.WriteSymbMasterFN({}, u"list.csv");
    QString folder, name;
    p.ReadSymbMasterFN(folder, name);
    EXPECT_EQ(folder, QStringLiteral("/sym/"));
    EXPECT_EQ(name, QStringLiteral("list.csv"));

    p.WriteNaviDisp(1, 1, 0xFF8000, 0x00FF00);
    DWORD ope = 0, ent = 0;
    int de = 0, da = 0;
    p.ReadNaviDisp(de, da, ope, ent);
    EXPECT_EQ(ope, 0xFF8000u);
    EXPECT_EQ(ent, 0x00FF00u);
    p.WriteNaviLimit(1, 9);
    int limit = 5, count = 0;
    p.ReadNaviLimit(limit, count);
    EXPECT_EQ(limit, 0); // never read from the file
    EXPECT_EQ(count, 9);
}

TEST_F(CustomizeTest, SnapPitchOutsideItsRangeBecomes30) {
    CkProfileCustomize p(nullptr, home() + QStringLiteral("/navi.ini"));
    struct Case {
        const char16_t* stored;
        double read;
    };
    const Case cases[] = {{u"0", 30}, {u"120", 30}, {u"-5", 30}, {u"abc", 30}, {u"90", 90},
                          {u"0.000001", 0.000001}, {u"45.5", 45.5}, {u"90.0001", 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.stored).toStdString());
        p.WriteText(u"NaviOption", u"SnapAngPitch", c.stored);
        int valid = 1, a = 0, b = 0, h = 0, g = 0;
        double pitch = 7;
        p.ReadNaviSnap(valid, a, b, h, g, pitch);
        EXPECT_DOUBLE_EQ(pitch, c.read);
    }
    // A caller's pitch out of range is corrected as well when nothing is stored.
    p.RemoveEntry(u"NaviOption", u"SnapAngPitch");
    int valid = 0, a = 0, b = 0, h = 0, g = 0;
    double pitch = 0;
    p.ReadNaviSnap(valid, a, b, h, g, pitch);
    EXPECT_DOUBLE_EQ(pitch, 30.0);
    p.WriteNaviSnap(1, 1, 0, 1, 0, 12.5);
    EXPECT_EQ(p.ReadText(u"NaviOption", u"NaviValid"), QStringLiteral("1"));
    EXPECT_EQ(p.ReadText(u"NaviOption", u"SnapAngPitch"), QStringLiteral("12.5"));
}

TEST_F(CustomizeTest, Fonts) {
    CkProfileCustomize p(nullptr, home() + QStringLiteral("/fonts.ini"));
    struct Case {
        const char16_t* parm;
        LONG height, weight;
        BYTE italic;
    };
    const Case cases[] = {
        {u"0,700,1", 9, 0, 0},   // weight and italic only with a height
        {u"12,700,1", 12, 700, 1},
        {u"12,0,1", 12, 0, 1},
        {u"-13", -13, 0, 0},
        {u"14,abc", 14, 0, 0},
        {u"x,700,1", 9, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.parm).toStdString());
        p.WriteText(u"ZilFonts", u"PropFontParm", c.parm);
        LOGFONTW lf;
        p.ReadPropFont(lf);
        EXPECT_EQ(lf.lfHeight, c.height);
        EXPECT_EQ(lf.lfWeight, c.weight);
        EXPECT_EQ(lf.lfItalic, c.italic);
    }
    // A face name longer than the field is cut to 31 characters.
    p.WriteText(u"ZilFonts", u"MenuFontName", QString(40, u'F'));
    LOGFONTW lf;
    p.ReadMenuFont(lf);
    EXPECT_EQ(faceOf(lf), QString(31, u'F'));

    LOGFONTW w;
    const QString face = QStringLiteral("IPAGothic");
    std::copy_n(reinterpret_cast<const char16_t*>(face.utf16()), face.size(), w.lfFaceName);
    w.lfHeight = -16;
    w.lfWeight = 700;
    w.lfItalic = 1;
    p.WriteDragMenuFont(w);
    EXPECT_EQ(p.ReadText(u"ZilFonts", u"DragMenuFontName"), face);
    EXPECT_EQ(p.ReadText(u"ZilFonts", u"DragMenuFontParm"), QStringLiteral("-16,700,1"));
    LOGFONTW r;
    p.ReadDragMenuFont(r);
    EXPECT_EQ(faceOf(r), face);
    EXPECT_EQ(r.lfHeight, -16);
    EXPECT_EQ(r.lfWeight, 700);
    EXPECT_EQ(r.lfItalic, 1);
}

TEST_F(CustomizeTest, QuickButtons) {
    CkProfileCustomize p(nullptr, home() + QStringLiteral("/qb.ini"));
    for (int n : {0, 9, -1}) {
        QString name = QStringLiteral("x"), cmd = QStringLiteral("y");
        int color = 0;
        UINT id = 0;
        p.ReadQBtnCustInfo(n, name, cmd, color, id);
        EXPECT_TRUE(name.isEmpty() && cmd.isEmpty());
        EXPECT_EQ(color, -1);
        EXPECT_EQ(id, UINT(-1));
        p.WriteQBtnCustInfo(n, QStringLiteral("N"), QStringLiteral("C"), 1, 2);
    }
    EXPECT_TRUE(plat::iniKeyNames(p.GetProfileName(), QStringLiteral("QButton")).isEmpty());

    p.WriteQBtnCustInfo(3, QStringLiteral("既"), QStringLiteral("既存点表示"), 2, 3002);
    QString name, cmd;
    int color = 0;
    UINT id = 0;
    p.ReadQBtnCustInfo(3, name, cmd, color, id);
    EXPECT_EQ(name, QStringLiteral("既"));
    EXPECT_EQ(cmd, QStringLiteral("既存点表示"));
    EXPECT_EQ(color, 2);
    EXPECT_EQ(id, 3002u);
    // A stored empty name reads as the button's letter.
    p.WriteText(u"QButton", u"QBtnName3", u"");
    p.ReadQBtnCustInfo(3, name, cmd, color, id);
    EXPECT_EQ(name, QStringLiteral("V"));
}

TEST_F(CustomizeTest, EnvironFilesAndPrecisions) {
    // The registry names the style folder.
    plat::RegKey key;
    ASSERT_TRUE(key.create(plat::RegRoot::CurrentUser, QStringLiteral("Software\\Vorne\\TvaneLT\\2013\\General")));
    key.setString(QStringLiteral("StylePath"), QStringLiteral("/st"));
    key.close();

    const QString file = home() + QStringLiteral("/env.ini");
    ASSERT_TRUE(tvtest::writeBytes(file, tvtest::utf16File(QStringLiteral("[ZilEnviron]\r\nDefValFile=\r\n"
                                                                          "EnvValFile=/x/a.En13\r\n"))));
    EXPECT_EQ(CkProfileCustomize::ReadSysEnvFile(file), QStringLiteral("/x/a.En13"));
    EXPECT_EQ(CkProfileCustomize::ReadSysDefFile(file), QStringLiteral("/st/TvaneLT.De13"));
    EXPECT_EQ(CkProfileCustomize::ReadLinStyFile(), QStringLiteral("/st/TvaneLT.St13"));
    EXPECT_EQ(CkProfileCustomize::ReadLayerFile(u""), QStringLiteral("/st/TvaneLT.Lc13"));
    CkProfileCustomize::WriteSysDefFile(u"/p/d.De13");
    EXPECT_EQ(CkProfileCustomize::ReadSysDefFile(file), QStringLiteral("/p/d.De13")); // from the profile
    CkProfileCustomize::WriteSysDefFile(u"/f/d.De13", file);
    EXPECT_EQ(CkProfileCustomize::ReadSysDefFile(file), QStringLiteral("/f/d.De13"));
    EXPECT_EQ(CkProfileCustomize::ReadSysDefFile(), QStringLiteral("/p/d.De13"));

    // Without a style folder in the registry the last resort is empty.
    plat::regDeleteTree(plat::RegRoot::CurrentUser, QStringLiteral("Software\\Vorne\\TvaneLT\\2013\\General"));
    EXPECT_EQ(CkProfileCustomize::ReadSysEnvFile(), QString());

    struct Case {
        int written;
        const char* stored;
    };
    const Case cases[] = {{15, "6"}, {-1, "6"}, {0, "0"}, {14, "14"}, {7, "7"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        CkProfileCustomize::WriteLenPrecision(c.written, file);
        EXPECT_EQ(plat::iniReadString(file, QStringLiteral("ZilEnviron"), QStringLiteral("LenPrecision")),
                  QString::fromLatin1(c.stored));
        EXPECT_EQ(CkProfileCustomize::ReadLenPrecision(file), QString::fromLatin1(c.stored).toInt());
    }
    EXPECT_EQ(CkProfileCustomize::ReadAngPrecision(file), 6);
    EXPECT_EQ(CkProfileCustomize::ReadCalcPrecision(), 6);
    CkProfileCustomize::WriteCalcPrecision(99);
    EXPECT_EQ(CkProfileCustomize::ReadCalcPrecision(), 6);
    CkProfileCustomize::WriteCalcPrecision(3);
    EXPECT_EQ(CkProfileCustomize::ReadCalcPrecision(), 3);
    EXPECT_EQ(CkProfileCustomize::ReadCalcPrecision(file), 6); // no fallback from a file to the profile
    // No range check on reading.
    plat::iniWriteString(file, QStringLiteral("ZilEnviron"), QStringLiteral("AngPrecision"), QStringLiteral("20"));
    EXPECT_EQ(CkProfileCustomize::ReadAngPrecision(file), 20);
}

} // namespace
