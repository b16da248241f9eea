#include "ui/settings/ui_paths.h"

#include "platform/paths.h"
#include "res/zil_res.h"
#include "ui/settings/profile_customize.h"
#include "ui/settings/ui_path_state.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace tvui {

UiPathState& uiPathState() {
    static UiPathState state;
    return state;
}

QString withSeparator(const QString& folder) {
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

QString withoutSeparator(const QString& folder) {
    QString f = folder;
    while (f.size() > 1 && f.endsWith(QLatin1Char('/')))
        f.chop(1);
    return f;
}

} // namespace tvui

using tvui::uiPathState;

namespace {

// Starts the library when it has not started yet.
void ensureStarted() {
    if (!uiPathState().started) Zilui_Init();
}

// The folder of the running executable.
QString executableFolder() {
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    const QString target = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    return target.isEmpty() ? QString() : QFileInfo(target).absolutePath();
}

} // namespace

QString Zilui_GetRootPath() {
    auto& s = uiPathState();
    if (s.rootFolder.isEmpty()) {
        const QString exe = executableFolder();
        if (!exe.isEmpty()) s.programFolder = tvui::withSeparator(exe);
        const QString install = plat::installDataDir();
        if (!install.isEmpty()) s.rootFolder = tvui::withSeparator(install);
    }
    return s.rootFolder;
}

QString Zilui_GetBinPath() {
    ensureStarted();
    return uiPathState().programFolder;
}

QString Zilui_GetStylePath() {
    ensureStarted();
    auto& s = uiPathState();
    if (s.styleFolder.isEmpty()) {
        // Still starting up: the folder the registry names.
        const QString fromRegistry = _ZilGetStylePathFromReg();
        return fromRegistry.isEmpty() ? QString() : tvui::withSeparator(fromRegistry);
    }
    return s.styleFolder;
}

QString Zilui_GetProgramPath() {
    const QString style = tvui::withoutSeparator(Zilui_GetStylePath());
    const qsizetype cut = style.lastIndexOf(QLatin1Char('/'));
    if (cut < 0) return uiPathState().programFolder;
    return style.left(cut + 1) + QStringLiteral("Program/");
}

QString Zilui_GetHelpFileName() {
    return Zilui_GetRootPath() + QStringLiteral("Help/TvaneSP.Chm");
}

QString Zilui_GetAutoSvPath() {
    const auto& s = uiPathState();
    // Before the start-up there is no folder: never hand out a path at the file-system root.
    if (s.autoSaveFolder.isEmpty()) return QString();
    return tvui::withSeparator(s.autoSaveFolder) + s.autoSaveSubFolder + QLatin1Char('/');
}

QString Zilui_GetAutoSvSubPath() {
    return uiPathState().autoSaveSubFolder;
}

void Zilui_SetAutoSvSubPath(const QString& subFolder) {
    if (!subFolder.isEmpty()) uiPathState().autoSaveSubFolder = subFolder;
}

QString Zilui_GetEnvFile() {
    ensureStarted();
    return uiPathState().envFile;
}
QString Zilui_GetDefFile() {
    ensureStarted();
    return uiPathState().defFile;
}
QString Zilui_GetLinStyFile() {
    ensureStarted();
    return uiPathState().linStyFile;
}
QString Zilui_GetLayerFile() {
    ensureStarted();
    return uiPathState().layerFile;
}
void Zilui_SetEnvFile(const QString& name) { uiPathState().envFile = name; }
void Zilui_SetDefFile(const QString& name) { uiPathState().defFile = name; }
void Zilui_SetLinStyFile(const QString& name) { uiPathState().linStyFile = name; }
void Zilui_SetLayerFile(const QString& name) { uiPathState().layerFile = name; }

QString Zilui_GetEnvFileCurr() { return uiPathState().envFileCurr; }
QString Zilui_GetDefFileCurr() { return uiPathState().defFileCurr; }
QString Zilui_GetLinStyFileCurr() { return uiPathState().linStyFileCurr; }
QString Zilui_GetLayerFileCurr() { return uiPathState().layerFileCurr; }
QString Zilui_GetAttrFileCurr() { return uiPathState().attrFileCurr; }
void Zilui_SetEnvFileCurr(const QString& name) { uiPathState().envFileCurr = name; }
void Zilui_SetDefFileCurr(const QString& name) { uiPathState().defFileCurr = name; }
void Zilui_SetLinStyFileCurr(const QString& name) { uiPathState().linStyFileCurr = name; }
void Zilui_SetLayerFileCurr(const QString& name) { uiPathState().layerFileCurr = name; }
void Zilui_SetAttrFileCurr(const QString& name) { uiPathState().attrFileCurr = name; }

QString Zilui_GetDataPath(int n) {
    ensureStarted();
    QString folder = CkProfileCustomize().ReadSysDataDir(n);
    if (folder.isEmpty()) {
        if (n != 1) return Zilui_GetDataPath(1);
        const QString root = Zilui_GetRootPath();
        const QString sample = plat::resolveCaseInsensitive(root + QStringLiteral("Sample"));
        folder = QFileInfo(sample).isDir() ? sample : root;
    }
    return tvui::withSeparator(folder);
}

void Zilui_GetDataPath(int n, QString& folder, QString& name, QString& image) {
    folder = Zilui_GetDataPath(n);
    CkProfileCustomize profile;
    name = profile.ReadSysDataDirName(n);
    if (name.isEmpty()) name = QStringLiteral("ﾌｫﾙﾀﾞ%1").arg(n);
    image = profile.ReadSysDataDirImg(n);
}

void Zilui_SetDataPath(int n, const QString& folder, const QString& name, const QString& image) {
    CkProfileCustomize profile;
    profile.WriteSysDataDir(folder.isNull() ? QStringView(u"") : QStringView(folder), n);
    profile.WriteSysDataDirName(name.isNull() ? QStringView(u"") : QStringView(name), n);
    profile.WriteSysDataDirImg(image.isNull() ? QStringView(u"") : QStringView(image), n);
}

int Zilui_GetOpenOmit() { return CkProfileCustomize().ReadOpenOmit(); }
void Zilui_SetOpenOmit(int value) { CkProfileCustomize().WriteOpenOmit(value); }
int Zilui_GetCnvLog() { return CkProfileCustomize().ReadCnvLog(); }
void Zilui_SetCnvLog(int value) { CkProfileCustomize().WriteCnvLog(value); }

void ziluiResetForTests() {
    uiPathState() = tvui::UiPathState{};
}
