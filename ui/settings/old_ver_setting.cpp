#include "ui/settings/old_ver_setting.h"

#include "db/core/def.h"
#include "db/core/env.h"
#include "db/core/str_field.h"
#include "platform/msgbox.h"
#include "platform/msgbus.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "ui/frame/frame_msgs.h"
#include "ui/settings/app_profile.h"
#include "ui/settings/profile_customize.h"
#include "ui/settings/profile_env.h"
#include "ui/settings/profile_init.h"
#include "ui/settings/profile_layer.h"
#include "ui/settings/profile_small.h"
#include "ui/settings/profile_work_memo.h"
#include "ui/settings/stack_txt.h"
#include "ui/settings/ui_file_ops.h"
#include "ui/settings/ui_path_state.h"
#include "ui/settings/ui_paths.h"
#include "ui/sheets/usr_set_cnv_dialog.h"

#include <QDir>
#include <QFileInfo>

namespace tvui {

const char16_t kVersionKey[] = u"Software\\Vorne\\TvaneLT\\2013";
const char16_t kOldGeneralKey[] = u"Software\\Vorne\\TvaneLT\\2012\\General";
const char16_t kOldAppRegistry[] = u"Vorne\\TvaneLT\\2012";
const char16_t kInstallGeneralKey[] = u"SOFTWARE\\Vorne\\TvaneLT\\2013\\General";

} // namespace tvui

namespace {

const QString kUsrSettingCnv = QStringLiteral("UsrSettingCnv");

// Program files of the outside commands that come with the installation.
const char16_t* const kBundledPrograms[] = {u"dedoz.exe", u"Vedez.exe", u"円の中心線.exe", u"矩形の中心記入.exe",
                                            u"サインカーブ.exe"};

// The longest program folder the installation's value may hold (a 260-byte buffer).
constexpr int kMaxExecPathChars = 129;

QStringList regularFiles(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// The name of an entry of the folder that equals the name without regard to case, or empty.
QString findIgnoringCase(const QString& folder, const QString& name) {
    for (const QString& e : regularFiles(folder))
        if (e.compare(name, Qt::CaseInsensitive) == 0) return e;
    return QString();
}

bool isRegularFile(const QString& path) {
    const QFileInfo fi(path);
    return fi.isFile();
}

// Copies a file of the old folder (found without regard to case) into the new folder, over
// a file of the same name in any case.
void copyOver(const QString& oldFolder, const QString& newFolder, const QString& name) {
    const QString found = findIgnoringCase(oldFolder, name);
    if (found.isEmpty() || !isRegularFile(oldFolder + found)) return;
    QString target = findIgnoringCase(newFolder, found);
    if (target.isEmpty()) target = found;
    tvui::copyFileReplacing(oldFolder + found, newFolder + target);
}

// Copies every file of the old folder with the extension oldExt to the same name with newExt
// in the new folder, leaving files that exist there (in any case).
void copyRenaming(const QString& oldFolder, const QString& newFolder, const QString& oldExt, const QString& newExt) {
    for (const QString& name : regularFiles(oldFolder)) {
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot < 0 || name.mid(dot).compare(oldExt, Qt::CaseInsensitive) != 0) continue;
        const QString target = name.left(dot) + newExt;
        if (!findIgnoringCase(newFolder, target).isEmpty() || !isRegularFile(oldFolder + name)) continue;
        tvui::copyFileReplacing(oldFolder + name, newFolder + target);
    }
}

// The file name part of a path written with either separator.
QString fileNameOf(const QString& path) {
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

QString withoutExtension(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

bool hasExtension(const QString& path, QStringView ext) {
    const QString name = fileNameOf(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 && QStringView(name).mid(dot).compare(ext, Qt::CaseInsensitive) == 0;
}

// The old and new file of one converted setting file: the old file named by the previous
// version's setting, or the old style folder's default file when that setting already names
// a current file (the previous version had none and the reader gave its default).
struct ConvertedFile {
    QString oldFile, newFile;
};
ConvertedFile convertedFile(const QString& setting, const QString& oldStyle, const QString& newStyle,
                            const QString& newExt, const QString& oldDefault, const QString& newDefault) {
    if (!hasExtension(setting, newExt))
        return {setting, newStyle + withoutExtension(fileNameOf(setting)) + newExt};
    return {oldStyle + oldDefault, newStyle + newDefault};
}

// The application profile of the previous version while the object lives.
class OldAppProfile {
public:
    OldAppProfile() : m_old(QString::fromUtf16(tvui::kOldAppRegistry)) { m_saved = CkAppProfile::setCurrent(&m_old); }
    ~OldAppProfile() { restore(); }
    void restore() {
        if (m_active) CkAppProfile::setCurrent(m_saved);
        m_active = false;
    }

private:
    CkAppProfile m_old;
    CkAppProfile* m_saved = nullptr;
    bool m_active = true;
};

// Rewrites the outside commands of the bundled programs to the installation's program folder.
void relocateOutsideCommands() {
    plat::RegKey install;
    if (!install.open(plat::RegRoot::LocalMachine, QString::fromUtf16(tvui::kInstallGeneralKey))) return;
    const auto exec = install.queryString(QStringLiteral("ExecPath"));
    if (!exec || exec->isEmpty() || exec->size() > kMaxExecPathChars) return;
    CkProfileOutsideCmd commands;
    commands.ReadData();
    for (int n = 1; n <= commands.GetDataCount(); ++n) {
        QString line;
        commands.GetCmdLine(n, line);
        QString program = fileNameOf(line);
        if (program.endsWith(QLatin1Char('"'))) program.chop(1);
        for (const char16_t* bundled : kBundledPrograms) {
            if (program.compare(QStringView(bundled), Qt::CaseInsensitive) != 0) continue;
            commands.SetCmdLine(n, tvui::withSeparator(*exec) + program);
            break;
        }
    }
    commands.WriteData();
}

// The program options, each read from the old file and written to the new one.
void carryOptions(CkProfileCustomize& from, CkProfileCustomize& to) {
    int a = 0, b = 0, c = 0, d = 0, e = 0;
    from.ReadSysAutoPmodeOpt(a, b);
    to.WriteSysAutoPmodeOpt(a, b);
    from.ReadSysAutoPmodeOldDual(a, b);
    to.WriteSysAutoPmodeOldDual(a, b);
    from.ReadSysPmodeReg(a, b);
    to.WriteSysPmodeReg(a, b);
    from.ReadSysAutoPmodeOptEx(a, b, c);
    to.WriteSysAutoPmodeOptEx(a, b, c);
    to.WriteSysPrnSheetMsg(from.ReadSysPrnSheetMsg());
    to.WritePrmCharSize(from.ReadPrmCharSize());
    to.WriteSelFiltSysHold(from.ReadSelFiltSysHold());
    to.WriteSaveasDir(from.ReadSaveasDir());
    to.WriteRBListCnt(from.ReadRBListCnt());

    LOGFONTW font{};
    from.ReadPropFont(font);
    to.WritePropFont(font);
    from.ReadComBarFont(font);
    to.WriteComBarFont(font);
    from.ReadMenuFont(font);
    to.WriteMenuFont(font);
    from.ReadDragMenuFont(font);
    to.WriteDragMenuFont(font);

    from.ReadSysBgColor(a);
    to.WriteSysBgColor(a);
    UINT minutes = 0;
    from.ReadSysAutoSvTime(minutes, a);
    to.WriteSysAutoSvTime(minutes, a);
    for (int n = 1; n <= 5; ++n) {
        to.WriteSysDataDir(from.ReadSysDataDir(n), n);
        to.WriteSysDataDirName(from.ReadSysDataDirName(n), n);
        to.WriteSysDataDirImg(from.ReadSysDataDirImg(n), n);
    }
    from.ReadKeySw(a);
    to.WriteKeySw(a);
    to.WriteDxfReLoad(from.ReadDxfReLoad());
    to.WriteCmdParam(from.ReadCmdParam());
    to.WriteDragMenu(from.ReadDragMenu());
    to.WriteSysPopMenuDir(from.ReadSysPopMenuDir());
    to.WriteSysPopMenuActiveLen(from.ReadSysPopMenuActiveLen());
    to.WriteSysPopMenuGuide(from.ReadSysPopMenuGuide());
    to.WriteSysPopMenuActiveAng(from.ReadSysPopMenuActiveAng());

    // Readers that take the caller's values as defaults start from the new file's.
    double pitch = 0;
    to.ReadNaviSnap(a, b, c, d, e, pitch);
    from.ReadNaviSnap(a, b, c, d, e, pitch);
    to.WriteNaviSnap(a, b, c, d, e, pitch);
    DWORD opeColor = 0, entColor = 0;
    to.ReadNaviDisp(a, b, opeColor, entColor);
    from.ReadNaviDisp(a, b, opeColor, entColor);
    to.WriteNaviDisp(a, b, opeColor, entColor);
    to.ReadDragDisp(a);
    from.ReadDragDisp(a);
    to.WriteDragDisp(a);
    to.ReadCopyProp(a);
    from.ReadCopyProp(a);
    to.WriteCopyProp(a);
    to.WriteOpenOmit(from.ReadOpenOmit());
    to.WriteSysRasterEditor(from.ReadSysRasterEditor());
    from.ReadNaviLimit(a, b);
    to.WriteNaviLimit(a, b);
    for (int n = 1; n <= 8; ++n) {
        QString name, command;
        UINT commandId = 0;
        from.ReadQBtnCustInfo(n, name, command, a, commandId);
        to.WriteQBtnCustInfo(n, name, command, a, commandId);
    }
    to.WriteBackUpSw(from.ReadBackUpSw());
    to.WriteSwCLineDrag(from.ReadSwCLineDrag());
    to.WriteSwChxPntEnt(from.ReadSwChxPntEnt());
    to.WriteSwWheelExec(from.ReadSwWheelExec());
    to.WriteMSelDpMode(from.ReadMSelDpMode());
    to.ReadTolrLnMax(a, b);
    from.ReadTolrLnMax(a, b);
    to.WriteTolrLnMax(a, b);
    to.ReadTxSwSize(a, b);
    from.ReadTxSwSize(a, b);
    to.WriteTxSwSize(a, b);
    UINT flags = 0;
    QString p0, p1, p2;
    to.ReadRPicFolder(flags, p0, p1, p2, a);
    from.ReadRPicFolder(flags, p0, p1, p2, a);
    to.WriteRPicFolder(flags, p0, p1, p2, a);
    to.WriteNodeObjNum(from.ReadNodeObjNum());
    to.WriteDimJudgeLen(from.ReadDimJudgeLen());
    to.WriteEnDynamicDrag(from.ReadEnDynamicDrag());
    to.WriteParamSelMode(from.ReadParamSelMode());
    to.WriteSysPopMenuNameDisp(from.ReadSysPopMenuNameDisp());
    to.WriteSysBlockSelMode(from.ReadSysBlockSelMode());
    to.WriteModeSelRestore(from.ReadModeSelRestore());
}

// The symbol manager's catalogue files and settings.
void carrySymbolManager(CkProfileCustomize& from, CkProfileCustomize& to) {
    QString oldFolder, oldName, newFolder, newName;
    from.ReadSymbMasterFN(oldFolder, oldName);
    to.ReadSymbMasterFN(newFolder, newName);
    const QString source = tvui::withSeparator(oldFolder), target = tvui::withSeparator(newFolder);
    if (QFileInfo(source).isDir() && QFileInfo(target).isDir() &&
        QFileInfo(source).canonicalFilePath() != QFileInfo(target).canonicalFilePath()) {
        for (const QString& name : regularFiles(source)) {
            if (!name.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive) || !isRegularFile(source + name)) continue;
            QString existing = findIgnoringCase(target, name);
            tvui::copyFileReplacing(source + name, target + (existing.isEmpty() ? name : existing));
        }
    }
    if (oldName.compare(newName, Qt::CaseInsensitive) != 0) to.WriteSymbMasterFN(newFolder, oldName);
    int cx = 0, cy = 0;
    from.ReadSymbManTNSize(cx, cy);
    to.WriteSymbManTNSize(cx, cy);
    double scale = 1.0, angle = 0.0;
    from.ReadSymParam(scale, angle);
    to.WriteSymParam(scale, angle);
    int m[5] = {};
    from.ReadSymModes(m[0], m[1], m[2], m[3], m[4]);
    to.WriteSymModes(m[0], m[1], m[2], m[3], m[4]);
    zilmsg::post(zilmsg::LoadSymbMan{});
}

// The face and pressed colours of every quick button.
void carryQuickButtonColours(const QString& oldFile) {
    CkProfileQBColor from(nullptr, oldFile);
    CkProfileQBColor to;
    for (int n = 1; n <= CkProfileQBColor::kButtons; ++n) {
        COLORREF face = CkProfileQBColor::DefaultFaceColor(n), push = CkProfileQBColor::DefaultPushColor(n);
        from.ReadQBtnFaceColor(n, face);
        from.ReadQBtnPushColor(n, push);
        to.WriteQBtnFaceColor(n, face);
        to.WriteQBtnPushColor(n, push);
    }
}

void takeOver(const QString& oldStyle, int copyAll, CZlBase* base) {
    const QString newStyle = Zilui_GetStylePath();
    if (newStyle.isEmpty()) return;

    // 1. Files copied as they are.
    for (const char* name : {"tvcolr.INI", "tvltyp.INI", "dudavuda.fnt", "DUDAVUDA.TSF", "ZILPLIST.INI", "ZilWork.ini"})
        copyOver(oldStyle, newStyle, QString::fromLatin1(name));

    // 2. The text-entry history the old work memo kept.
    {
        QStringList history;
        CkProfileWorkMemo().ReadInTextList(history);
        muSaveStrArray(newStyle + QStringLiteral("StackTxt.ini"), history);
        muLoadStackTxt();
    }

    // 3. Outside commands, the bundled programs pointed at this installation.
    copyOver(oldStyle, newStyle, QStringLiteral("ZilOutCm.ini"));
    relocateOutsideCommands();

    // 4. Program options of both versions (the old ones only when the file is there).
    const QString oldOptionsName = findIgnoringCase(oldStyle, QStringLiteral("ZilCustm.ini"));
    std::unique_ptr<CkProfileCustomize> oldOptions;
    if (!oldOptionsName.isEmpty())
        oldOptions = std::make_unique<CkProfileCustomize>(nullptr, QString(oldStyle + oldOptionsName));
    CkProfileCustomize newOptions;

    // 5. The previous version's application profile.
    OldAppProfile previous;

    // 6. Custom settings.
    if (copyAll) copyRenaming(oldStyle, newStyle, QStringLiteral(".Cs4"), QStringLiteral(".Cs13"));

    // 7. Initial values.
    const ConvertedFile def = convertedFile(CkProfileCustomize::ReadSysDefFile(), oldStyle, newStyle, QStringLiteral(".De13"),
                                            QStringLiteral("TvaneLT.De4"), QStringLiteral("TvaneLT.De13"));
    if (base) {
        CZlDef record;
        CkProfileInitValue initValues(base);
        if (initValues.ReadData(&record, def.oldFile, 0)) initValues.WriteData(&record, def.newFile, 0);
    }
    if (copyAll) {
        for (const char* kind : {"De", "Ho", "Il", "Pl", "Te", "Di", "Dt", "Pt", "Fl", "Pn", "Ol", "Tr"}) {
            const QString k = QLatin1Char('.') + QString::fromLatin1(kind);
            copyRenaming(oldStyle, newStyle, k + QLatin1Char('4'), k + QStringLiteral("13"));
        }
    }

    // 8. Environment values.
    const ConvertedFile env = convertedFile(CkProfileCustomize::ReadSysEnvFile(), oldStyle, newStyle, QStringLiteral(".En13"),
                                            QStringLiteral("TvaneLT.En4"), QStringLiteral("TvaneLT.En13"));
    {
        auto record = std::make_unique<CZlEnv>();
        CkProfileEnvValue envValues;
        if (envValues.ReadData(record.get(), env.oldFile)) envValues.WriteData(record.get(), env.newFile);
    }
    if (copyAll) copyRenaming(oldStyle, newStyle, QStringLiteral(".En4"), QStringLiteral(".En13"));

    // 9. Line styles.
    const ConvertedFile lin = convertedFile(CkProfileCustomize::ReadLinStyFile(), oldStyle, newStyle, QStringLiteral(".St13"),
                                            QStringLiteral("TvaneLT.St4"), QStringLiteral("TvaneLT.St13"));
    {
        auto record = std::make_unique<CZlEnv>();
        CkProfileEnvValue envValues;
        if (envValues.ReadEnvLStyle(record.get(), lin.oldFile)) envValues.WriteEnvLStyle(record.get(), lin.newFile);
    }
    if (copyAll) copyRenaming(oldStyle, newStyle, QStringLiteral(".St4"), QStringLiteral(".St13"));

    // 10. Layer colours: the file is not converted, only named and applied.
    const QString oldLayer = CkProfileCustomize::ReadLayerFile();
    const QString newLayer = hasExtension(oldLayer, u".LC13")
                                 ? newStyle + QStringLiteral("TvaneLT.Lc13")
                                 : newStyle + withoutExtension(fileNameOf(oldLayer)) + QStringLiteral(".LC13");
    if (copyAll) {
        copyRenaming(oldStyle, newStyle, QStringLiteral(".LC4"), QStringLiteral(".LC13"));
        copyRenaming(oldStyle, newStyle, QStringLiteral(".pry"), QStringLiteral(".pry"));
    }
    ckLoadLayerInfo(base, newLayer);

    // 11. Back to this version's profile, with the new setting files.
    previous.restore();
    CkProfileCustomize::WriteSysDefFile(def.newFile);
    CkProfileCustomize::WriteSysEnvFile(env.newFile);
    CkProfileCustomize::WriteLinStyFile(lin.newFile);
    CkProfileCustomize::WriteLayerFile(newLayer);

    // 12, 13. Program options and the symbol manager.
    if (oldOptions) {
        carryOptions(*oldOptions, newOptions);
        carrySymbolManager(*oldOptions, newOptions);
    }

    // 14. Menus and keys.
    copyOver(oldStyle, newStyle, QStringLiteral("ZilMenuK.ini"));

    // 15. Quick-button colours.
    const QString oldColours = findIgnoringCase(oldStyle, QStringLiteral("QBColr.ini"));
    if (!oldColours.isEmpty()) carryQuickButtonColours(oldStyle + oldColours);
}

} // namespace

int Zilui_CheckOldVerSetting(CZlBase* base) {
    Zilui_GetStylePath();
    plat::RegKey version;
    if (!version.open(plat::RegRoot::CurrentUser, QString::fromUtf16(tvui::kVersionKey))) return 0;
    int mode = 1;
    if (version.valueType(kUsrSettingCnv) != plat::RegType::None) {
        if (version.queryDword(kUsrSettingCnv) != DWORD(0)) return 0;
        mode = 2;
    }

    // The previous version's style folder; without one there is nothing to take over.
    QString oldStyle;
    {
        plat::RegKey old;
        if (old.open(plat::RegRoot::CurrentUser, QString::fromUtf16(tvui::kOldGeneralKey)))
            oldStyle = old.queryString(QStringLiteral("StylePath")).value_or(QString());
        if (!old.isOpen()) {
            version.setDword(kUsrSettingCnv, 1);
            return 0;
        }
    }
    if (!oldStyle.isEmpty() && !oldStyle.startsWith(QLatin1Char('/'))) oldStyle = plat::fromWindowsPath(oldStyle);
    if (!oldStyle.isEmpty()) oldStyle = tvui::withSeparator(oldStyle);

    CDlgUsrSetCnv dialog(nullptr);
    dialog.m_nMode = mode;
    if (dialog.DoModal() == IDOK) {
        if (!oldStyle.isEmpty() && QFileInfo(oldStyle).isDir()) takeOver(oldStyle, dialog.m_bOpened, base);
        version.setDword(kUsrSettingCnv, 1);
        plat::messageBox(QStringLiteral("自動変換した前のバージョンの設定は再起動後に有効になります。"), MB_OK);
        return 1;
    }
    version.setDword(kUsrSettingCnv, dialog.m_bNoShow ? 1 : 0);
    return 0;
}
