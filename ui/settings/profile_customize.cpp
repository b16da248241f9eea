/*
 * Turns settings into section and key pairs of an ini profile and back again, one small reader and
 * writer per setting or group. Most pairs go through the inherited ReadInt, ReadText and ReadFloat
 * and their writers, on the file given to the constructor, "ZilCustm.ini" by default. The
 * ZilEnviron group at the end takes another path: free helper functions work on an ini file the
 * caller names, or on the current application profile. No value is kept in the object by this
 * code, so calls need no particular order. A reader and its writer are tied solely by using the
 * same section and key, and defaults live in the readers.
 */
#include "ui/settings/profile_customize.h"

#include "platform/ini.h"
#include "res/zil_res.h"
#include "ui/settings/app_profile.h"
#include "ui/settings/profile_scan.h"
#include "ui/settings/ui_path_state.h"
#include "ui/settings/ui_paths.h"
#include "ui/settings/wide_conv.h"

#include <algorithm>
#include <climits>

namespace {

// These section names are part of the saved file format. Changing one leaves existing settings
// under the old name, and the readers then return their defaults.
constexpr char16_t kZilSys[] = u"ZilSys";
constexpr char16_t kZilFonts[] = u"ZilFonts";
constexpr char16_t kSysPmode[] = u"SysPmode";
constexpr char16_t kCmdOption[] = u"CmdOption";
constexpr char16_t kZilCmd[] = u"ZilCmd";
constexpr char16_t kRPicFolder[] = u"RPicFolder";
constexpr char16_t kNaviOption[] = u"NaviOption";
constexpr char16_t kSymbMan[] = u"SymbMan";
constexpr char16_t kQButton[] = u"QButton";
constexpr char16_t kZilEnviron[] = u"ZilEnviron";

// Fallback face names in the Japanese spelling Windows uses for MS PGothic and MS Gothic. The
// letters are full-width characters and must stay so, because fonts are looked up by this exact
// text.
constexpr char16_t kPGothic[] = u"ＭＳ Ｐゴシック";
constexpr char16_t kGothic[] = u"ＭＳ ゴシック";

// Key name followed by n in decimal.
QString numbered(QStringView key, int n) {
    // numbered(u"SysDataDir", 2) gives "SysDataDir2". There is no padding and no range check, so
    // callers that need limits on n test it themselves, as the QButton methods do.
    return key.toString() + QString::number(n);
}

// Scans "%d,%d,%d" as swscanf does; numbers not reached stay 0. Returns how many were read.
int scanThreeInts(QStringView text, int out[3]) {
    // The zeros are set first because a short text ends the scan early: "12" must leave the second
    // and third numbers defined for readFont, which ignores the returned count.
    out[0] = out[1] = out[2] = 0;
    return tvui::scanInts(text, u',', out, 3);
}

// Looks for a path in three places and takes the first that is not empty: the named ini file if
// one is given, the current application profile, then the style folder plus defaultName. A named
// file that lacks the key therefore does not end the search. The result is empty when there is no
// style path either, and whether the resulting file exists is not checked.
QString readEnvironFile(QStringView file, const char16_t* key, const char16_t* defaultName) {
    if (!file.isEmpty()) {
        const auto v = plat::iniReadString(CkProfile::PlaceFileName(file), QString::fromUtf16(kZilEnviron),
                                           QString::fromUtf16(key));
        // A missing key and an empty value are treated alike, both falling through to the profile.
        // A longer value is cut to 1023 characters, a limit that applies to this source alone.
        if (v && !v->isEmpty()) return v->left(1023);
    }
    const QString fromProfile = CkAppProfile::current()->GetProfileString(kZilEnviron, key, u"");
    if (!fromProfile.isEmpty()) return fromProfile;
    const QString style = _ZilGetStylePathFromReg();
    if (style.isEmpty()) return QString();
    return tvui::withSeparator(style) + QString::fromUtf16(defaultName);
}

// Writes to exactly one place: the named file if given, else the current application profile.
// Storing an empty value acts as a reset for readEnvironFile, which skips empty texts and goes on
// to its next source.
void writeEnvironValue(QStringView file, const char16_t* key, const QString& value) {
    if (!file.isEmpty()) {
        plat::iniWriteString(CkProfile::PlaceFileName(file), QString::fromUtf16(kZilEnviron), QString::fromUtf16(key),
                             value);
        return;
    }
    CkAppProfile::current()->WriteProfileString(kZilEnviron, key, value);
}

// Unlike readEnvironFile, a named file is the sole source here: if it lacks the key the result is
// 6, even when the application profile holds another number. The range is enforced on writing, not
// here, so a number edited into the file by hand comes back as it stands.
int readPrecision(QStringView file, const char16_t* key) {
    QString text;
    if (!file.isEmpty()) {
        text = plat::iniReadString(CkProfile::PlaceFileName(file), QString::fromUtf16(kZilEnviron),
                                   QString::fromUtf16(key), QStringLiteral("6"))
                   .left(255);
    } else {
        text = CkAppProfile::current()->GetProfileString(kZilEnviron, key, u"6");
    }
    return tvui::wtoi(text);
}

void writePrecision(QStringView file, const char16_t* key, int value) {
    // Values outside 0 to 14 are replaced by the default 6, not moved to the nearest limit: 15 and
    // -1 both store 6, while 14 is kept.
    if (value < 0 || value > 14) value = 6;
    writeEnvironValue(file, key, QString::number(value));
}

} // namespace

CkProfileCustomize::CkProfileCustomize() : CkProfile(nullptr, u"ZilCustm.ini") {}

CkProfileCustomize::CkProfileCustomize(CkAppProfile* app, QStringView fileName) : CkProfile(app, fileName) {}

CkProfileCustomize::~CkProfileCustomize() = default;

// The cast hands callers a signed number, so a default such as the -1 of QBtnColor comes back as
// -1 even after passing through an unsigned type.
int CkProfileCustomize::readIntKey(QStringView section, QStringView key, int defaultValue) {
    return int(ReadInt(section, key, defaultValue));
}

// ---------------------------------------------------------------- ZilSys

void CkProfileCustomize::ReadSysBgColor(int& color) { color = readIntKey(kZilSys, u"SysBgColor", 0); }
void CkProfileCustomize::WriteSysBgColor(int color) { WriteInt(kZilSys, u"SysBgColor", color); }

// The interval and the switch are independent keys, so the minutes are kept while the switch is 0.
// With nothing stored the result is 15 minutes, switched off.
void CkProfileCustomize::ReadSysAutoSvTime(UINT& minutes, int& on) {
    minutes = ReadInt(kZilSys, u"SysAutoSvTime", 15);
    on = readIntKey(kZilSys, u"SysAutoSvOn", 0);
}
void CkProfileCustomize::WriteSysAutoSvTime(UINT minutes, int on) {
    WriteInt(kZilSys, u"SysAutoSvTime", int(minutes));
    WriteInt(kZilSys, u"SysAutoSvOn", on);
}

QString CkProfileCustomize::ReadSysAutoSvDir() { return ReadText(kZilSys, u"SysAutoSvDir", u""); }
void CkProfileCustomize::WriteSysAutoSvDir(QStringView folder) { WriteText(kZilSys, u"SysAutoSvDir", folder); }

// The folder, its name and its image are three separate keys joined by the number alone: n = 3
// uses SysDataDir3, SysDataDirName3 and SysDataDirImage3. Anything that renumbers or removes an
// entry has to handle all three.
QString CkProfileCustomize::ReadSysDataDir(int n) { return ReadText(kZilSys, numbered(u"SysDataDir", n), u""); }
void CkProfileCustomize::WriteSysDataDir(QStringView folder, int n) {
    WriteText(kZilSys, numbered(u"SysDataDir", n), folder);
}
QString CkProfileCustomize::ReadSysDataDirName(int n) {
    return ReadText(kZilSys, numbered(u"SysDataDirName", n), u"");
}
void CkProfileCustomize::WriteSysDataDirName(QStringView name, int n) {
    WriteText(kZilSys, numbered(u"SysDataDirName", n), name);
}
QString CkProfileCustomize::ReadSysDataDirImg(int n) {
    return ReadText(kZilSys, numbered(u"SysDataDirImage", n), u"");
}
void CkProfileCustomize::WriteSysDataDirImg(QStringView image, int n) {
    WriteText(kZilSys, numbered(u"SysDataDirImage", n), image);
}

// The argument is both input and output: its value on entry is the default when the key is
// missing. Callers must set it before the call.
void CkProfileCustomize::ReadCopyProp(int& value) { value = readIntKey(kZilSys, u"CopyProperty", value); }
void CkProfileCustomize::WriteCopyProp(int value) { WriteInt(kZilSys, u"CopyProperty", value); }
int CkProfileCustomize::ReadOpenOmit() { return readIntKey(kZilSys, u"OpenOmit", 0); }
void CkProfileCustomize::WriteOpenOmit(int value) { WriteInt(kZilSys, u"OpenOmit", value); }
int CkProfileCustomize::ReadCnvLog() { return readIntKey(kZilSys, u"ConvertLog", 0); }
void CkProfileCustomize::WriteCnvLog(int value) { WriteInt(kZilSys, u"ConvertLog", value); }
int CkProfileCustomize::ReadRBListCnt() { return readIntKey(kZilSys, u"RBListCnt", 7); }
void CkProfileCustomize::WriteRBListCnt(int value) { WriteInt(kZilSys, u"RBListCnt", value); }
int CkProfileCustomize::ReadNodeObjNum() { return readIntKey(kZilSys, u"NodeObjNum", 5); }
void CkProfileCustomize::WriteNodeObjNum(int value) { WriteInt(kZilSys, u"NodeObjNum", value); }
int CkProfileCustomize::ReadCmdParam() { return readIntKey(kZilSys, u"SysCmdParam", 1); }
void CkProfileCustomize::WriteCmdParam(int value) { WriteInt(kZilSys, u"SysCmdParam", value); }
// The result is fixed at 0 and the file is not consulted, so a value stored under SysDragMenu does
// not alter it.
int CkProfileCustomize::ReadDragMenu() { return 0; }
void CkProfileCustomize::WriteDragMenu(int value) { WriteInt(kZilSys, u"SysDragMenu", value); }
int CkProfileCustomize::ReadPI3OldSpec() { return readIntKey(kZilSys, u"PI3OldSpec", 0); }
// Fixed at 0 in the same way as ReadDragMenu, whatever is stored under SysPopMenuDir.
int CkProfileCustomize::ReadSysPopMenuDir() { return 0; }
void CkProfileCustomize::WriteSysPopMenuDir(int value) { WriteInt(kZilSys, u"SysPopMenuDir", value); }
int CkProfileCustomize::ReadSysPopMenuActiveLen() { return readIntKey(kZilSys, u"SysPopMenuActiveLen", 16); }
void CkProfileCustomize::WriteSysPopMenuActiveLen(int value) { WriteInt(kZilSys, u"SysPopMenuActiveLen", value); }
int CkProfileCustomize::ReadSysPopMenuGuide() { return readIntKey(kZilSys, u"SysPopMenuGuide", 0); }
void CkProfileCustomize::WriteSysPopMenuGuide(int value) { WriteInt(kZilSys, u"SysPopMenuGuide", value); }
int CkProfileCustomize::ReadSysPopMenuNameDisp() { return readIntKey(kZilSys, u"SysPopMenuNameDisp", 0); }
void CkProfileCustomize::WriteSysPopMenuNameDisp(int value) { WriteInt(kZilSys, u"SysPopMenuNameDisp", value); }
double CkProfileCustomize::ReadSysPopMenuActiveAng() { return ReadFloat(kZilSys, u"SysPopMenuActiveAng", 45.0); }
void CkProfileCustomize::WriteSysPopMenuActiveAng(double value) {
    WriteFloat(kZilSys, u"SysPopMenuActiveAng", value);
}
QString CkProfileCustomize::ReadSysRasterEditor() { return ReadText(kZilSys, u"RasterEditor", u""); }
// A null view is replaced by an empty, non-null one, so WriteText receives an empty text when the
// caller clears the editor.
void CkProfileCustomize::WriteSysRasterEditor(QStringView command) {
    // Stored as written: whoever runs it splits it into arguments, never through a shell.
    WriteText(kZilSys, u"RasterEditor", command.isEmpty() ? QStringView(u"") : command);
}
int CkProfileCustomize::ReadSysPrnSheetMsg() { return readIntKey(kZilSys, u"PrnSheetMsg", 1); }
void CkProfileCustomize::WriteSysPrnSheetMsg(int value) { WriteInt(kZilSys, u"PrnSheetMsg", value); }
int CkProfileCustomize::ReadSwCLineDrag() { return readIntKey(kZilSys, u"SwCLnDrag", 0); }
void CkProfileCustomize::WriteSwCLineDrag(int value) { WriteInt(kZilSys, u"SwCLnDrag", value); }
int CkProfileCustomize::ReadDimJudgeLen() { return readIntKey(kZilSys, u"DimJudgeLen", 10); }
void CkProfileCustomize::WriteDimJudgeLen(int value) { WriteInt(kZilSys, u"DimJudgeLen", value); }
int CkProfileCustomize::ReadParamSelMode() { return readIntKey(kZilSys, u"ParamSelMode", 1); }
void CkProfileCustomize::WriteParamSelMode(int value) { WriteInt(kZilSys, u"ParamSelMode", value); }
int CkProfileCustomize::ReadEnDynamicDrag() { return readIntKey(kZilSys, u"EnDDrag", 1); }
void CkProfileCustomize::WriteEnDynamicDrag(int value) { WriteInt(kZilSys, u"EnDDrag", value); }
int CkProfileCustomize::ReadDDragJudgeLen() { return readIntKey(kZilSys, u"DDragJudgeLen", 10); }
void CkProfileCustomize::WriteDDragJudgeLen(int value) { WriteInt(kZilSys, u"DDragJudgeLen", value); }
int CkProfileCustomize::ReadModeSelRestore() { return readIntKey(kZilSys, u"ModeSelRestore", 0); }
void CkProfileCustomize::WriteModeSelRestore(int value) { WriteInt(kZilSys, u"ModeSelRestore", value); }
int CkProfileCustomize::ReadSymbolManEnable() { return readIntKey(kZilSys, u"UseSymbolMan", 0); }
void CkProfileCustomize::WriteSymbolManEnable(int value) { WriteInt(kZilSys, u"UseSymbolMan", value); }
int CkProfileCustomize::ReadSysBlockSelMode() { return readIntKey(kZilSys, u"BlockSelMode", 0); }
void CkProfileCustomize::WriteSysBlockSelMode(int value) { WriteInt(kZilSys, u"BlockSelMode", value); }

// ---------------------------------------------------------------- ZilFonts

void CkProfileCustomize::readFont(QStringView nameKey, QStringView parmKey, LOGFONTW& font, const char16_t* face,
                                  LONG height) {
    // Everything is zeroed first, because the file holds just the face, height, weight and italic
    // flag. Width, angles, underline and the rest must not keep what the caller's structure held
    // before.
    font = LOGFONTW{};
    font.lfHeight = height;
    // Has to be set explicitly: the zero left by the line above means ANSI_CHARSET, which does not
    // suit the Japanese fallback faces.
    font.lfCharSet = DEFAULT_CHARSET;
    QString faceName = QString::fromUtf16(face);
    // An empty or missing name leaves the fallback face in place, independently of whether the
    // size parameters below are stored.
    const QString stored = ReadText(kZilFonts, nameKey, u"");
    if (!stored.isEmpty()) faceName = stored;
    // LF_FACESIZE counts the terminating null, so at most 31 characters are copied and the null
    // always fits at index n. A longer stored name is cut.
    const qsizetype n = std::min<qsizetype>(faceName.size(), LF_FACESIZE - 1);
    std::copy_n(reinterpret_cast<const char16_t*>(faceName.utf16()), n, font.lfFaceName);
    font.lfFaceName[n] = 0;

    const QString parm = ReadText(kZilFonts, parmKey, u"");
    // Without parameters the font keeps the fallback height, weight 0 (the system's choice) and no
    // italics.
    if (parm.isEmpty()) return;
    int values[3];
    scanThreeInts(parm, values);
    // The height decides whether the parameters count at all. "-12,700,1" gives height -12, weight
    // 700 and italic; "12" gives height 12 and leaves weight and italic at 0; "0,700,1" is ignored
    // as a whole. A font written with height 0 therefore loses its weight and italic flag on the
    // next read.
    if (values[0] != 0) {
        font.lfHeight = values[0];
        if (values[1] != 0) font.lfWeight = values[1];
        font.lfItalic = BYTE(values[2]);
    }
}

void CkProfileCustomize::writeFont(QStringView nameKey, QStringView parmKey, const LOGFONTW& font) {
    // The length is bounded by the array as well as by the null, so a face name that fills all
    // LF_FACESIZE characters without a terminator is not read past its end.
    qsizetype n = 0;
    while (n < LF_FACESIZE && font.lfFaceName[n])
        ++n;
    WriteText(kZilFonts, nameKey, QString::fromUtf16(font.lfFaceName, n));
    // The order height, weight, italic must match the indexes readFont uses. A bold italic font of
    // height -12 is stored as "-12,700,1".
    WriteText(kZilFonts, parmKey,
              QStringLiteral("%1,%2,%3").arg(font.lfHeight).arg(font.lfWeight).arg(int(font.lfItalic)));
}

void CkProfileCustomize::ReadPropFont(LOGFONTW& font) { readFont(u"PropFontName", u"PropFontParm", font, kPGothic, 9); }
void CkProfileCustomize::WritePropFont(const LOGFONTW& font) { writeFont(u"PropFontName", u"PropFontParm", font); }
// Falls back to the fixed-pitch MS Gothic at height 10, where the other three fonts of this
// section use the proportional face.
void CkProfileCustomize::ReadComBarFont(LOGFONTW& font) {
    readFont(u"ComBarFontName", u"ComBarFontParm", font, kGothic, 10);
}
void CkProfileCustomize::WriteComBarFont(const LOGFONTW& font) {
    writeFont(u"ComBarFontName", u"ComBarFontParm", font);
}
void CkProfileCustomize::ReadMenuFont(LOGFONTW& font) { readFont(u"MenuFontName", u"MenuFontParm", font, kPGothic, 9); }
void CkProfileCustomize::WriteMenuFont(const LOGFONTW& font) { writeFont(u"MenuFontName", u"MenuFontParm", font); }
void CkProfileCustomize::ReadDragMenuFont(LOGFONTW& font) {
    readFont(u"DragMenuFontName", u"DragMenuFontParm", font, kPGothic, 11);
}
void CkProfileCustomize::WriteDragMenuFont(const LOGFONTW& font) {
    writeFont(u"DragMenuFontName", u"DragMenuFontParm", font);
}

// A stored path is returned unchanged, without looking for the file. An empty result tells the
// caller that neither a setting nor a style folder is available.
QString CkProfileCustomize::GetV40FontFile() {
    const QString file = ReadText(kZilFonts, u"V4FontFile", u"");
    if (!file.isEmpty()) return file;
    const QString style = Zilui_GetStylePath();
    // The name is appended without adding a separator, so this relies on Zilui_GetStylePath ending
    // its path with one. readEnvironFile gets its folder from another function and adds the
    // separator itself.
    return style.isEmpty() ? QString() : style + QStringLiteral("DudavUda.fnt"); // never a relative name
}
void CkProfileCustomize::WriteV40FontFile(QStringView file) { WriteText(kZilFonts, u"V4FontFile", file); }

// ---------------------------------------------------------------- SysPmode

void CkProfileCustomize::ReadSysAutoPmodeOpt(int& free, int& onEntity) {
    free = readIntKey(kSysPmode, u"PmodeOptFree", 1);
    onEntity = readIntKey(kSysPmode, u"PmodeOptOnEnt", 0);
}
void CkProfileCustomize::WriteSysAutoPmodeOpt(int free, int onEntity) {
    WriteInt(kSysPmode, u"PmodeOptFree", free);
    WriteInt(kSysPmode, u"PmodeOptOnEnt", onEntity);
}
void CkProfileCustomize::ReadSysAutoPmodeOldDual(int& classic, int& dual) {
    // Must come before the next line, whose default depends on it.
    classic = readIntKey(kSysPmode, u"PmodeClassic", 0);
    // With neither key stored the result is classic 0, dual 1; with only PmodeClassic stored as 1,
    // dual becomes 0. A stored PmodeDual wins over this rule, so the two values are not guaranteed
    // to be opposites.
    dual = readIntKey(kSysPmode, u"PmodeDual", classic == 0 ? 1 : 0);
}
// Both values are stored as given; nothing here makes them exclude each other.
void CkProfileCustomize::WriteSysAutoPmodeOldDual(int classic, int dual) {
    WriteInt(kSysPmode, u"PmodeClassic", classic);
    WriteInt(kSysPmode, u"PmodeDual", dual);
}
void CkProfileCustomize::ReadSysPmodeReg(int& regSwitch, int& regSize) {
    regSwitch = readIntKey(kSysPmode, u"PmodeRegSwitch", 1);
    regSize = readIntKey(kSysPmode, u"PmodeRegSize", 1);
}
void CkProfileCustomize::WriteSysPmodeReg(int regSwitch, int regSize) {
    WriteInt(kSysPmode, u"PmodeRegSwitch", regSwitch);
    WriteInt(kSysPmode, u"PmodeRegSize", regSize);
}
void CkProfileCustomize::ReadSysAutoPmodeOptEx(int& cross, int& exist, int& middle) {
    cross = readIntKey(kSysPmode, u"PmodeOptExCross", 1);
    exist = readIntKey(kSysPmode, u"PmodeOptExExist", 1);
    middle = readIntKey(kSysPmode, u"PmodeOptExMiddle", 1);
}
void CkProfileCustomize::WriteSysAutoPmodeOptEx(int cross, int exist, int middle) {
    WriteInt(kSysPmode, u"PmodeOptExCross", cross);
    WriteInt(kSysPmode, u"PmodeOptExExist", exist);
    WriteInt(kSysPmode, u"PmodeOptExMiddle", middle);
}

// ---------------------------------------------------------------- KeySw, DxfOut, CmdOption, ZilCmd

void CkProfileCustomize::ReadKeySw(int& noPanning) { noPanning = readIntKey(u"KeySw", u"NoPaning", 0); }
// The key must be spelled NoPaning in both methods, otherwise values already saved are no longer
// found.
void CkProfileCustomize::WriteKeySw(int noPanning) { WriteInt(u"KeySw", u"NoPaning", noPanning); }
int CkProfileCustomize::ReadDxfReLoad() { return readIntKey(u"DxfOut", u"DxfReLoad", 0); }
void CkProfileCustomize::WriteDxfReLoad(int value) { WriteInt(u"DxfOut", u"DxfReLoad", value); }
// Both arguments supply their own defaults, so they must hold sensible values on entry; a missing
// key leaves its argument as it was.
void CkProfileCustomize::ReadTolrLnMax(int& lkMax, int& lnMax) {
    lkMax = readIntKey(kCmdOption, u"TolrLkMax", lkMax);
    lnMax = readIntKey(kCmdOption, u"TolrLnMax", lnMax);
}
void CkProfileCustomize::WriteTolrLnMax(int lkMax, int lnMax) {
    WriteInt(kCmdOption, u"TolrLkMax", lkMax);
    WriteInt(kCmdOption, u"TolrLnMax", lnMax);
}
// Works like ReadTolrLnMax: the caller's values are the defaults, each key on its own.
void CkProfileCustomize::ReadTxSwSize(int& sw, int& size) {
    sw = readIntKey(kCmdOption, u"TxSw", sw);
    size = readIntKey(kCmdOption, u"TxSize", size);
}
void CkProfileCustomize::WriteTxSwSize(int sw, int size) {
    WriteInt(kCmdOption, u"TxSw", sw);
    WriteInt(kCmdOption, u"TxSize", size);
}
// Several keys of this section differ from their method names, such as SwPntOpt here, SwWheelExe
// and PrmChrSz. Search saved files by the key.
int CkProfileCustomize::ReadSwChxPntEnt() { return readIntKey(kZilCmd, u"SwPntOpt", 0); }
void CkProfileCustomize::WriteSwChxPntEnt(int value) { WriteInt(kZilCmd, u"SwPntOpt", value); }
int CkProfileCustomize::ReadMSelDpMode() { return readIntKey(kZilCmd, u"MSelDpMode", 0); }
void CkProfileCustomize::WriteMSelDpMode(int value) { WriteInt(kZilCmd, u"MSelDpMode", value); }
int CkProfileCustomize::ReadSaveasDir() { return readIntKey(kZilCmd, u"SaveasDir", 0); }
void CkProfileCustomize::WriteSaveasDir(int value) { WriteInt(kZilCmd, u"SaveasDir", value); }
int CkProfileCustomize::ReadSwWheelExec() { return readIntKey(kZilCmd, u"SwWheelExe", 0); }
void CkProfileCustomize::WriteSwWheelExec(int value) { WriteInt(kZilCmd, u"SwWheelExe", value); }
int CkProfileCustomize::ReadPrmCharSize() { return readIntKey(kZilCmd, u"PrmChrSz", 0); }
void CkProfileCustomize::WritePrmCharSize(int value) { WriteInt(kZilCmd, u"PrmChrSz", value); }
// Defaults to 1, where the other settings of this section default to 0.
int CkProfileCustomize::ReadSelFiltSysHold() { return readIntKey(kZilCmd, u"SelFilSysHold", 1); }
void CkProfileCustomize::WriteSelFiltSysHold(int value) { WriteInt(kZilCmd, u"SelFilSysHold", value); }

// ---------------------------------------------------------------- RPicFolder

void CkProfileCustomize::ReadRPicFolder(UINT& flags, QString& path0, QString& path1, QString& path2, int& embedRef) {
    // The flags and embedRef keep the caller's value when their key is missing, but the three
    // paths are replaced by empty texts. The casts between UINT and int keep the bit pattern.
    flags = ReadInt(kRPicFolder, u"RPicSrchFlags", int(flags));
    path0 = ReadText(kRPicFolder, u"RPicSrchPath0", u"");
    path1 = ReadText(kRPicFolder, u"RPicSrchPath1", u"");
    path2 = ReadText(kRPicFolder, u"RPicSrchPath2", u"");
    embedRef = readIntKey(kRPicFolder, u"RPicEmbedRef", embedRef);
}
void CkProfileCustomize::WriteRPicFolder(UINT flags, const QString& path0, const QString& path1, const QString& path2,
                                         int embedRef) {
    // Bits 8 to 11 are set in whatever is stored: flags 0x003 goes into the file as 0xF03.
    // ReadRPicFolder does not strip them, so a value read back can differ from the one written.
    WriteInt(kRPicFolder, u"RPicSrchFlags", int(flags | 0xF00));
    WriteText(kRPicFolder, u"RPicSrchPath0", path0);
    WriteText(kRPicFolder, u"RPicSrchPath1", path1);
    WriteText(kRPicFolder, u"RPicSrchPath2", path2);
    WriteInt(kRPicFolder, u"RPicEmbedRef", embedRef);
}

// ---------------------------------------------------------------- NaviOption

void CkProfileCustomize::ReadNaviSnap(int& valid, int& crossPoint, int& equalXY, int& horzVert, int& angle,
                                      double& pitch) {
    // Set to 0 regardless of the NaviValid key that WriteNaviSnap stores. The remaining arguments
    // are in and out, with the caller's values as defaults.
    valid = 0;
    crossPoint = readIntKey(kNaviOption, u"SnapCrossPt", crossPoint);
    equalXY = readIntKey(kNaviOption, u"SnapEqXY", equalXY);
    horzVert = readIntKey(kNaviOption, u"SnapHV", horzVert);
    angle = readIntKey(kNaviOption, u"SnapAng", angle);
    pitch = ReadFloat(kNaviOption, u"SnapAngPitch", pitch);
    // The test is written as a negation so that NaN, for which both comparisons are false, is
    // replaced too. 0 and 120 become 30, while 90 stays. It also covers the caller's own default:
    // a pitch of 0 on entry with no stored key comes back as 30.
    if (!(pitch >= 0.000001 && pitch <= 90.0)) pitch = 30.0;
}
void CkProfileCustomize::WriteNaviSnap(int valid, int crossPoint, int equalXY, int horzVert, int angle, double pitch) {
    // Everything is stored as given, the pitch included; its range is enforced when it is read.
    WriteInt(kNaviOption, u"NaviValid", valid);
    WriteInt(kNaviOption, u"SnapCrossPt", crossPoint);
    WriteInt(kNaviOption, u"SnapEqXY", equalXY);
    WriteInt(kNaviOption, u"SnapHV", horzVert);
    WriteInt(kNaviOption, u"SnapAng", angle);
    WriteFloat(kNaviOption, u"SnapAngPitch", pitch);
}
void CkProfileCustomize::ReadNaviDisp(int& dispEntity, int& dispAux, DWORD& opeColor, DWORD& entColor) {
    dispEntity = readIntKey(kNaviOption, u"DispNavEnt", dispEntity);
    dispAux = readIntKey(kNaviOption, u"DispNavAux", dispAux);
    // The colours pass through int with their bits intact: 0xFFFFFFFF goes in as -1 and returns as
    // 0xFFFFFFFF. The caller's colours serve as defaults, as do the two display switches above.
    opeColor = ReadInt(kNaviOption, u"NaviOpeColor", int(opeColor));
    entColor = ReadInt(kNaviOption, u"NaviEntColor", int(entColor));
}
void CkProfileCustomize::WriteNaviDisp(int dispEntity, int dispAux, DWORD opeColor, DWORD entColor) {
    WriteInt(kNaviOption, u"DispNavEnt", dispEntity);
    WriteInt(kNaviOption, u"DispNavAux", dispAux);
    WriteInt(kNaviOption, u"NaviOpeColor", int(opeColor));
    WriteInt(kNaviOption, u"NaviEntColor", int(entColor));
}
void CkProfileCustomize::ReadDragDisp(int& value) { value = readIntKey(kNaviOption, u"DragDraw", value); }
void CkProfileCustomize::WriteDragDisp(int value) { WriteInt(kNaviOption, u"DragDraw", value); }
void CkProfileCustomize::ReadNaviLimit(int& limit, int& count) {
    // The limit is 0 on every read, whatever NaviLimit holds. Only the count comes from the file,
    // and the caller's values are not used as defaults.
    limit = 0;
    count = readIntKey(kNaviOption, u"NaviLimitCnt", 5);
}
void CkProfileCustomize::WriteNaviLimit(int limit, int count) {
    WriteInt(kNaviOption, u"NaviLimit", limit);
    WriteInt(kNaviOption, u"NaviLimitCnt", count);
}
int CkProfileCustomize::ReadBackUpSw() { return readIntKey(kNaviOption, u"BackUpSw", 1); }
void CkProfileCustomize::WriteBackUpSw(int value) { WriteInt(kNaviOption, u"BackUpSw", value); }

// ---------------------------------------------------------------- SymbMan

void CkProfileCustomize::ReadSymbMasterFN(QString& folder, QString& name) {
    // Folder and name fall back separately, so a stored folder without a name yields the default
    // file name inside that folder.
    folder = ReadText(kSymbMan, u"SymbMan_MstDir", u"");
    name = ReadText(kSymbMan, u"SymbMan_MstFName", u"");
    if (folder.isEmpty()) {
        // The folder "data" beside the style folder.
        QString style = Zilui_GetStylePath();
        // Drops the closing separator so that the search below finds the slash before the last
        // folder. "C:/App/Style/" becomes "C:/App/Style", is cut to "C:/App/" and ends as
        // "C:/App/data/". Without this step the result would be "C:/App/Style/data/".
        style.chop(1);
        const qsizetype cut = style.lastIndexOf(QLatin1Char('/'));
        // With no style folder the text is empty, no slash is found and the folder stays empty. An
        // empty path is left untouched by the chop above.
        folder = cut < 0 ? style : style.left(cut + 1) + QStringLiteral("data/");
    }
    if (name.isEmpty()) name = QStringLiteral("ZizerevArudaz.csv");
}
void CkProfileCustomize::WriteSymbMasterFN(QStringView folder, QStringView name) {
    // A null view means "leave this key alone", so either part can be changed by itself. An empty
    // but non-null view is written, and ReadSymbMasterFN answers an empty value with its default.
    if (!folder.isNull()) WriteText(kSymbMan, u"SymbMan_MstDir", folder);
    if (!name.isNull()) WriteText(kSymbMan, u"SymbMan_MstFName", name);
}
void CkProfileCustomize::ReadSymbManTNSize(int& cx, int& cy) {
    // Neither size is checked, so zero or negative numbers in the file reach the caller.
    cx = readIntKey(kSymbMan, u"SymGrp_IconCX", 240);
    cy = readIntKey(kSymbMan, u"SymGrp_IconCY", 200);
}
void CkProfileCustomize::WriteSymbManTNSize(int cx, int cy) {
    WriteInt(kSymbMan, u"SymGrp_IconCX", cx);
    WriteInt(kSymbMan, u"SymGrp_IconCY", cy);
}
void CkProfileCustomize::ReadSymParam(double& scale, double& angle) {
    // The defaults, scale 1 and angle 0, change nothing. A stored scale of 0 is passed on as it
    // is.
    scale = ReadFloat(kSymbMan, u"SymGrp_Scale", 1.0);
    angle = ReadFloat(kSymbMan, u"SymGrp_Angle", 0.0);
}
void CkProfileCustomize::WriteSymParam(double scale, double angle) {
    WriteFloat(kSymbMan, u"SymGrp_Scale", scale);
    WriteFloat(kSymbMan, u"SymGrp_Angle", angle);
}
void CkProfileCustomize::ReadSymModes(int& mode, int& layerCompare, int& cont, int& noRepeat, int& separateAll) {
    // These arguments are output alone: a missing key gives 0, not the caller's earlier value as
    // in the NaviOption readers.
    mode = readIntKey(kSymbMan, u"SymGrp_Mode", 0);
    layerCompare = readIntKey(kSymbMan, u"SymGrp_LayCmpr", 0);
    cont = readIntKey(kSymbMan, u"SymGrp_Cont", 0);
    noRepeat = readIntKey(kSymbMan, u"SymGrp_NoRepeat", 0);
    separateAll = readIntKey(kSymbMan, u"SymGrp_SeptAll", 0);
}
void CkProfileCustomize::WriteSymModes(int mode, int layerCompare, int cont, int noRepeat, int separateAll) {
    WriteInt(kSymbMan, u"SymGrp_Mode", mode);
    WriteInt(kSymbMan, u"SymGrp_LayCmpr", layerCompare);
    WriteInt(kSymbMan, u"SymGrp_Cont", cont);
    WriteInt(kSymbMan, u"SymGrp_NoRepeat", noRepeat);
    WriteInt(kSymbMan, u"SymGrp_SeptAll", separateAll);
}

// ---------------------------------------------------------------- QButton

void CkProfileCustomize::ReadQBtnCustInfo(int n, QString& name, QString& command, int& color, UINT& commandId) {
    // Buttons are numbered from 1 to 8. For other numbers the outputs are still set, to empty
    // texts and -1, so the caller is not left with values from an earlier call.
    if (n < 1 || n > 8) {
        name.clear();
        command.clear();
        color = -1;
        commandId = UINT(-1);
        return;
    }
    // One default letter per button, indexed from 0: button 1 gets Q and button 8 gets U. Widening
    // the range of n needs more letters here, or the index runs past them.
    static constexpr char16_t kLetters[] = u"QPVNRSTU";
    const QString letter{QChar(kLetters[n - 1])};
    name = ReadText(kQButton, numbered(u"QBtnName", n), letter);
    command = ReadText(kQButton, numbered(u"QBtnExec", n), u"");
    color = readIntKey(kQButton, numbered(u"QBtnColor", n), -1);
    // The default -1 becomes the largest UINT, the same "no command" value as in the out-of-range
    // branch above.
    commandId = ReadInt(kQButton, numbered(u"QBtnExecID", n), -1);
    // The default passed to ReadText does not cover a name stored as empty, so it is tested again.
    // A button thus always has a label, and writing an empty name brings its letter back.
    if (name.isEmpty()) name = letter;
}
void CkProfileCustomize::WriteQBtnCustInfo(int n, const QString& name, const QString& command, int color,
                                           UINT commandId) {
    // A number outside 1 to 8 is dropped silently, so no keys are created that ReadQBtnCustInfo
    // would refuse to read.
    if (n < 1 || n > 8) return;
    WriteText(kQButton, numbered(u"QBtnName", n), name);
    WriteText(kQButton, numbered(u"QBtnExec", n), command);
    WriteInt(kQButton, numbered(u"QBtnColor", n), color);
    // The cast stores UINT(-1) as -1, which the reader turns back into the same value.
    WriteInt(kQButton, numbered(u"QBtnExecID", n), int(commandId));
}

// ---------------------------------------------------------------- ZilEnviron

QString CkProfileCustomize::ReadSysEnvFile(QStringView file) {
    // The argument names the ini file to search, not the file being asked for; the path found
    // there is the result. The next three readers differ from this one in key and default name
    // alone.
    return readEnvironFile(file, u"EnvValFile", u"TvaneLT.En13");
}
QString CkProfileCustomize::ReadSysDefFile(QStringView file) {
    return readEnvironFile(file, u"DefValFile", u"TvaneLT.De13");
}
QString CkProfileCustomize::ReadLinStyFile(QStringView file) {
    return readEnvironFile(file, u"LinStyFile", u"TvaneLT.St13");
}
QString CkProfileCustomize::ReadLayerFile(QStringView file) {
    return readEnvironFile(file, u"LayerFile", u"TvaneLT.Lc13");
}
// The value comes first and the ini file second. Both are string views, so swapped arguments
// compile without complaint and write to the wrong place.
void CkProfileCustomize::WriteSysEnvFile(QStringView value, QStringView file) {
    writeEnvironValue(file, u"EnvValFile", value.toString());
}
void CkProfileCustomize::WriteSysDefFile(QStringView value, QStringView file) {
    writeEnvironValue(file, u"DefValFile", value.toString());
}
void CkProfileCustomize::WriteLinStyFile(QStringView value, QStringView file) {
    writeEnvironValue(file, u"LinStyFile", value.toString());
}
void CkProfileCustomize::WriteLayerFile(QStringView value, QStringView file) {
    writeEnvironValue(file, u"LayerFile", value.toString());
}
// The three precisions are independent keys sharing one default. An empty file argument selects
// the current application profile, for reading and writing alike.
int CkProfileCustomize::ReadAngPrecision(QStringView file) { return readPrecision(file, u"AngPrecision"); }
int CkProfileCustomize::ReadLenPrecision(QStringView file) { return readPrecision(file, u"LenPrecision"); }
int CkProfileCustomize::ReadCalcPrecision(QStringView file) { return readPrecision(file, u"CalcPrecision"); }
void CkProfileCustomize::WriteAngPrecision(int value, QStringView file) { writePrecision(file, u"AngPrecision", value); }
void CkProfileCustomize::WriteLenPrecision(int value, QStringView file) { writePrecision(file, u"LenPrecision", value); }
void CkProfileCustomize::WriteCalcPrecision(int value, QStringView file) {
    writePrecision(file, u"CalcPrecision", value);
}
