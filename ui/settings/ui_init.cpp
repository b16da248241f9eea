// The library start-up: per-user folders, registry values, default setting files, quick
// buttons, setting files in use, the autosave folder and the shared UI resources.

#include "ui/settings/ui_paths.h"

#include "platform/ini.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "res/zil_res.h"
#include "ui/settings/conv_settings.h"
#include "ui/settings/folder_browse_gui.h"
#include "ui/settings/message_box_gui.h"
#include "ui/settings/profile_autosave.h"
#include "ui/settings/profile_customize.h"
#include "ui/settings/ui_file_ops.h"
#include "ui/settings/ui_gdi_set.h"
#include "ui/settings/ui_path_state.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

using tvui::uiPathState;
using tvui::withoutSeparator;
using tvui::withSeparator;

namespace {

// Default files copied from the installation's style folder, in this order.
const char16_t* const kDefaultFilePatterns[] = {u"*.pry", u"tv*.*", u"zil*.*", u"QBColr.ini",
                                                 u"BGC?_A2K.TBL", u"TANMATU.TXT", u"FontName.Lst"};

// The default quick buttons: caption, function name, colour, command.
struct QuickButton {
    const char16_t* name;
    const char16_t* exec;
    const char16_t* color;
    const char16_t* command;
};
const QuickButton kQuickButtons[8] = {
    {u"ペ", u"ペン番号確認", u"0", u"3006"},     {u"幅", u"画面ペン幅", u"6", u"3007"},
    {u"既", u"既存点表示", u"2", u"3002"},       {u"シ", u"シンボル基準点表示", u"3", u"3003"},
    {u"補", u"寸法補助記号表示", u"10", u"3008"}, {u"グ", u"常にグリッド表示", u"5", u"3009"},
    {u"全", u"寸法値全角表示", u"7", u"3005"},    {u"参", u"参照図形表示", u"9", u"3001"},
};

// "%s\n指定ディレクトリが存在しません。": a folder the settings need does not exist.
constexpr UINT kNoFolderMessage = 2106;

// The per-user folder of the settings (the user's config folder of the program).
QString userFolder() {
    const QString dir = plat::userConfigDir();
    return dir.isEmpty() ? QString() : withSeparator(dir);
}

// The default autosave folder: working files belong in the user's data folder.
QString defaultAutoSaveFolder() {
    const QString dir = plat::userDataDir();
    return dir.isEmpty() ? QString() : withSeparator(dir);
}

// Makes sure a folder exists (made private to the user when created) and is usable by its
// owner; failures are passed over.
void ensureFolder(const QString& path) {
    if (path.isEmpty()) return;
    const QFileInfo fi(path);
    if (!fi.isDir() && !plat::makePrivateDirs(path)) return;
    const QFile::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    const QFile::Permissions current = QFile::permissions(path);
    if ((current & owner) != owner) QFile::setPermissions(path, current | owner);
}

// Windows wildcard matching of a file name: '*' and '?', without regard to case; a final
// ".*" also matches names without an extension.
bool matchesPattern(const QString& name, QString pattern) {
    if (pattern.endsWith(QLatin1String(".*"))) pattern.chop(2);
    const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(pattern),
                                QRegularExpression::CaseInsensitiveOption);
    return re.match(name).hasMatch();
}

// The name of a file in the folder that matches the name without regard to case, or empty.
QString findIgnoringCaseUiInit(const QStringList& entries, const QString& name) {
    for (const QString& e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0) return e;
    return QString();
}

QStringList filesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// Copies the installation's default files into the style folder, each only when missing.
void copyDefaultFiles(const QString& installStyle, const QString& styleFolder) {
    if (!QFileInfo(installStyle).isDir() || styleFolder.isEmpty()) return;
    const QStringList sources = filesOf(installStyle);
    for (const char16_t* pattern : kDefaultFilePatterns) {
        const QString p = QString::fromUtf16(pattern);
        for (const QString& name : sources) {
            if (!matchesPattern(name, p)) continue;
            if (!findIgnoringCaseUiInit(filesOf(styleFolder), name).isEmpty()) continue;
            tvui::copyFileReplacing(withSeparator(installStyle) + name, styleFolder + name);
        }
    }
}

// Refreshes the stroke font of the style folder from the installation; true when copied.
bool refreshStrokeFont(const QString& root, const QString& styleFolder) {
    const QString fontName = QStringLiteral("DUDAVUDA.TSF");
    QString source;
    for (const QString& folder : {plat::resolveCaseInsensitive(root + QStringLiteral("Style")),
                                  plat::resolveCaseInsensitive(root + QStringLiteral("font"))}) {
        const QString found = findIgnoringCaseUiInit(filesOf(folder), fontName);
        if (!found.isEmpty()) {
            source = withSeparator(folder) + found;
            break;
        }
    }
    if (source.isEmpty() || styleFolder.isEmpty()) return false;
    QString target = findIgnoringCaseUiInit(filesOf(styleFolder), fontName);
    if (target.isEmpty()) target = QFileInfo(source).fileName();
    return tvui::copyFileReplacing(source, styleFolder + target);
}

// Writes a registry text value when the value does not exist.
void setMissing(plat::RegKey& key, const QString& name, const QString& value) {
    if (key.valueType(name) == plat::RegType::None) key.setString(name, value);
}

} // namespace

int Zilui_Init() {
    auto& s = uiPathState();

    // 0. The GUI answers of the library's modal choosers and message boxes, first, so that
    // what the start-up reports reaches a person.
    tvui::installMessageBoxGuiHandler();
    tvui::installFolderBrowseGuiHandler();

    // 1. The general key; the started flag first, so the getters below do not start again.
    const QString generalPath = _ZilGetStyleRegPath();
    plat::RegKey general;
    general.open(plat::RegRoot::CurrentUser, generalPath);
    s.started = true;

    // 2. The per-user folders.
    const QString user = userFolder();
    ensureFolder(user);
    if (!user.isEmpty()) ensureFolder(user + QStringLiteral("Style"));

    // 3. Installation root and program folder.
    const QString root = Zilui_GetRootPath();
    if (s.programFolder.isEmpty() && !root.isEmpty()) s.programFolder = root + QStringLiteral("Program/");

    // 4. The style folder: the registry's, else the user's "Style". A relative value would
    // mean the current folder: it counts as missing.
    std::optional<QString> stylePath;
    if (general.isOpen()) stylePath = general.queryString(QStringLiteral("StylePath"));
    if (stylePath && QDir::isAbsolutePath(*stylePath))
        s.styleFolder = withSeparator(*stylePath);
    else if (!user.isEmpty())
        s.styleFolder = user + QStringLiteral("Style/");

    // Without a style folder no setting can be kept: say so and fail (the settings never go
    // to the current folder).
    if (!QFileInfo(s.styleFolder).isDir()) {
        const QString wanted = s.styleFolder.isEmpty()
                                   ? withSeparator(plat::userConfigPath()) + QStringLiteral("Style")
                                   : withoutSeparator(s.styleFolder);
        s.styleFolder.clear();
        general.close();
        _ZilMessageBoxEx(kNoFolderMessage, MB_OK | MB_ICONSTOP, qUtf16Printable(wanted));
        return 0;
    }

    // 5. Create the key when the value could not be read.
    if (!stylePath) general.create(plat::RegRoot::CurrentUser, generalPath);

    // 6. The missing path values.
    if (general.isOpen()) {
        plat::RegWriteHold hold; // the values reach the registry file in one write
        setMissing(general, QStringLiteral("StylePath"), withoutSeparator(s.styleFolder));
        setMissing(general, QStringLiteral("ExecPath"), withoutSeparator(s.programFolder));
        setMissing(general, QStringLiteral("RootPath"), root);
        const QString rootValue = general.queryString(QStringLiteral("RootPath")).value_or(root);
        setMissing(general, QStringLiteral("HelpPath"), rootValue + QStringLiteral("Help"));
        setMissing(general, QStringLiteral("SamplePath"), rootValue + QStringLiteral("Sample"));
    }
    general.close();

    // 7. Default setting files the user does not have yet.
    if (!root.isEmpty())
        copyDefaultFiles(plat::resolveCaseInsensitive(root + QStringLiteral("Style")), s.styleFolder);

    // 8. The stroke font, refreshed once; "PLUS" records that it was.
    if (general.open(plat::RegRoot::CurrentUser, generalPath)) {
        if (general.valueType(QStringLiteral("PLUS")) == plat::RegType::None && refreshStrokeFont(root, s.styleFolder))
            general.setDword(QStringLiteral("PLUS"), 1);
        general.close();
    }

    // 9. The default quick buttons when the user has none.
    if (!s.styleFolder.isEmpty()) {
        const QString custom = s.styleFolder + QStringLiteral("ZilCustm.ini");
        const QString section = QStringLiteral("QButton");
        if (plat::iniKeyNames(custom, section).isEmpty()) {
            plat::IniWriteHold hold(custom); // the buttons reach the file in one write
            for (int n = 1; n <= 8; ++n) {
                const QuickButton& b = kQuickButtons[n - 1];
                const QString num = QString::number(n);
                plat::iniWriteString(custom, section, QStringLiteral("QBtnName") + num, QString::fromUtf16(b.name));
                plat::iniWriteString(custom, section, QStringLiteral("QBtnExec") + num, QString::fromUtf16(b.exec));
                plat::iniWriteString(custom, section, QStringLiteral("QBtnColor") + num, QString::fromUtf16(b.color));
                plat::iniWriteString(custom, section, QStringLiteral("QBtnExecID") + num,
                                     QString::fromUtf16(b.command));
            }
        }
    }

    // 10. Setting files in use.
    auto orStyle = [&s](const QString& file) { return file.isEmpty() ? s.styleFolder : file; };
    s.envFile = orStyle(CkProfileCustomize::ReadSysEnvFile());
    s.defFile = orStyle(CkProfileCustomize::ReadSysDefFile());
    s.linStyFile = CkProfileCustomize::ReadLinStyFile();
    s.layerFile = CkProfileCustomize::ReadLayerFile();
    s.envFileCurr = s.envFile;
    s.defFileCurr = s.defFile;
    s.linStyFileCurr = s.linStyFile;
    s.layerFileCurr = s.layerFile;
    s.attrFileCurr = s.styleFolder + QStringLiteral("*.pd13");

    // 11. The converter's registry keys that are missing.
    Zilui_WriteConvRegDefaults();

    // 12. Autosave folder and the current set inside it.
    {
        CkProfileCustomize custom;
        QString folder = custom.ReadSysAutoSvDir();
        if (folder.isEmpty()) {
            folder = defaultAutoSaveFolder();
            if (!folder.isEmpty()) custom.WriteSysAutoSvDir(folder);
        }
        s.autoSaveFolder = folder.isEmpty() ? QString() : withSeparator(folder);
    }
    s.autoSaveSubFolder = CkProfileAutoSave().ReadLastSave();

    // 13. The shared fonts, bitmaps, colours and brushes of the controls.
    _CreateUiGdiSet();

    return 1;
}
