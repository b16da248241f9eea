/*
 * Supplies the converter's stored settings and the parameter file to use, and appends reports on
 * conversions to a log. The file is chosen in steps: the override held in memory, then the
 * registry values, then the default in the style folder. The dialog starts from that choice and
 * stores only a confirmed one, and a missing DXF key brings on the writing of the defaults. The
 * log functions stand apart: each reads the style folder from the registry again and silently
 * gives up when it cannot use it.
 */
#include "ui/settings/conv_settings.h"

#include "platform/msgbox.h"
#include "platform/registry.h"
#include "res/zil_res.h"
#include "ui/files/dxf_param_dialog.h"
#include "ui/settings/ui_path_state.h"
#include "ui/settings/ui_paths.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

const QString kConvRoot = QStringLiteral("SOFTWARE\\Vorne\\TvConv\\2013LT\\");

QString generalKeyPath() {
    return kConvRoot + QStringLiteral("General");
}
QString systemKeyPath() {
    return kConvRoot + QStringLiteral("System Generation");
}

// One value for the whole process, shared by the setter and both parameter-file functions; it is
// not stored in the registry.
QString& convTempFile() {
    static QString file;
    return file;
}

std::function<QDateTime()>& logClock() {
    static std::function<QDateTime()> clock;
    return clock;
}

QString defaultParamFile() {
    return Zilui_GetStylePath() + QString::fromUtf16(kDefaultDxfParamFile);
}

// Creates the key with its values when it cannot be opened.
void writeDefaults(const QString& path, const QList<std::pair<QString, QString>>& values) {
    plat::RegKey key;
    // A key that opens is not completed: a single value missing from it stays missing, which is
    // why the readers have fallbacks of their own.
    if (key.open(plat::RegRoot::CurrentUser, path)) return;
    if (!key.create(plat::RegRoot::CurrentUser, path)) return;
    for (const auto& [name, value] : values)
        key.setString(name, value);
}

// Opens the DXF key, writing the defaults and trying once more when it is missing.
bool openDxfKey(plat::RegKey& key) {
    if (key.open(plat::RegRoot::CurrentUser, _ZilGetDxfRegPath())) return true;
    Zilui_WriteConvRegDefaults();
    // Writing the defaults reports no result, so this second attempt is what shows whether the key
    // now exists.
    return key.open(plat::RegRoot::CurrentUser, _ZilGetDxfRegPath());
}

// Month 3 and day 5 are written as "03.05". An invalid time gives "0.00.00 -1:-1:-1", so the log
// line keeps its shape and shows that the time was unknown.
QString timeText(const QDateTime& t) {
    const bool known = t.isValid();
    const QDate d = known ? t.date() : QDate();
    const QTime c = known ? t.time() : QTime();
    return QString::asprintf("%d.%02d.%02d %02d:%02d:%02d", known ? d.year() : 0, known ? d.month() : 0,
                             known ? d.day() : 0, known ? c.hour() : -1, known ? c.minute() : -1,
                             known ? c.second() : -1);
}

} // namespace

namespace tvui {

void setConvLogClockForTests(std::function<QDateTime()> clock) {
    logClock() = std::move(clock);
}

} // namespace tvui

void Zilui_WriteConvRegDefaults() {
    const QString style = Zilui_GetStylePath();
    const QString param = style + QString::fromUtf16(kDefaultDxfParamFile);
    // The defaults reach the registry file in one write.
    plat::RegWriteHold hold;
    writeDefaults(generalKeyPath(), {{QStringLiteral("ConfPath"), tvui::withoutSeparator(style)}});
    // Both values start with the same file, so the user's choice equals the default until the
    // dialog stores another.
    writeDefaults(_ZilGetDxfRegPath(),
                  {{QStringLiteral("DefPrmFileName"), param}, {QStringLiteral("UserPrmFilename"), param}});
    writeDefaults(systemKeyPath(), {{QStringLiteral("ColFileName"), style + QStringLiteral("TVCONV.COL")},
                                    {QStringLiteral("DefFileName"), style + QStringLiteral("TVCONV.DEF")},
                                    {QStringLiteral("EnvFileName"), style + QStringLiteral("TVCONV.ENV")},
                                    {QStringLiteral("FntFileName"), style + QStringLiteral("TVCONV.FNT")},
                                    {QStringLiteral("LinFileName"), style + QStringLiteral("TVCONV.LIN")},
                                    {QStringLiteral("PftFileName"), style + QStringLiteral("TVCONV.PFT")},
                                    {QStringLiteral("CommandName"), QStringLiteral("1")}});
}

void Zilui_SetConvTempFile(const QString& name) {
    convTempFile() = name;
}

QString Zilui_GetConvTempFile() {
    Zilui_GetStylePath();
    return convTempFile();
}

QString Zilui_GetDxfParamPath() {
    // The override wins before the registry is touched and is returned without a check that the
    // file exists.
    if (!convTempFile().isEmpty()) return convTempFile();
    plat::RegKey key;
    // The blank is not an empty string, so a caller testing isEmpty() would take it for a file
    // name.
    if (!openDxfKey(key)) return QStringLiteral(" ");
    // A stored user file that has since disappeared leads straight to the style folder's default.
    // "DefPrmFileName" is consulted only when there is no user value, and its file is not checked
    // for existence.
    if (const auto user = key.queryString(QStringLiteral("UserPrmFileName")))
        return QFileInfo::exists(*user) ? *user : defaultParamFile();
    if (const auto def = key.queryString(QStringLiteral("DefPrmFileName"))) return *def;
    return defaultParamFile();
}

QString Zilui_DlgDxfParam(QWidget* parent, int direction) {
    Zilui_GetStylePath();
    plat::RegKey key;
    // Opened before the dialog, so a key that cannot be made is reported before the user chooses
    // anything; the same handle stores the answer later.
    if (!openDxfKey(key)) {
        plat::MessageBoxRequest box;
        box.text = QStringLiteral("T-Vane LTは正しくインストールされていません。\nT-Vane LTのｾｯﾄｱｯﾌﾟを実行してください。");
        box.caption = _ZilGetAppName();
        box.type = MB_OK | MB_ICONERROR;
        plat::messageBox(box);
        return QStringLiteral(" ");
    }
    const QString current = Zilui_GetDxfParamPath();
    // Starts as the current file so that cancelling returns it unchanged.
    QString result = current;
    int answer = IDCANCEL;
    if (direction) {
        CDlgDxfInParam dialog(parent);
        dialog.m_strPrmFile = current;
        answer = dialog.DoModal();
        if (answer == IDOK) result = dialog.m_strPrmFile;
    } else {
        CDlgDxfOutParam dialog(parent);
        dialog.m_strPrmFile = current;
        answer = dialog.DoModal();
        if (answer == IDOK) result = dialog.m_strPrmFile;
    }
    // Cancelling or confirming an empty name leaves the stored value alone. With an override set,
    // a confirmed file is still stored here, although the override is what the caller gets back.
    if (answer == IDOK && !result.isEmpty()) key.setString(QStringLiteral("UserPrmFilename"), result);
    key.close();
    return convTempFile().isEmpty() ? result : convTempFile();
}

namespace {

// Appends to "Convert.Log" of the folder: only a regular file, in a folder that exists.
void appendConvLog(const QString& folder, const QString& text) {
    const QString logFile = tvui::withSeparator(folder) + QStringLiteral("Convert.Log");
    const QFileInfo fi(logFile);
    if (fi.exists() && (!fi.isFile() || fi.isSymLink())) return;
    QFile file(logFile);
    // Appending creates a missing log but not a missing folder, so the report is dropped here when
    // the folder does not exist.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return;
    file.write(text.toUtf8());
}

} // namespace

extern "C" int Zilui_DlgDxfParamBuf(QWidget* parent, int direction, char16_t* out, int outUnits) {
    if (!out || outUnits < 1) return -1;
    // Cleared before anything else, so that out holds a terminated empty text on each failure
    // after this point.
    out[0] = 0;
    const QString path = Zilui_DlgDxfParam(parent, direction);
    // The final zero needs a unit too: a path of 10 units requires outUnits of at least 11. The
    // dialog has already run and stored its choice by now, so -1 does not mean that the user
    // cancelled.
    if (path.size() + 1 > outUnits) return -1;
    std::copy_n(path.utf16(), path.size(), out);
    out[path.size()] = 0;
    return int(path.size());
}

void Zilui_OutputDxfCnvLog(int code, const QString& path) {
    plat::RegKey general;
    if (!general.open(plat::RegRoot::CurrentUser, _ZilGetStyleRegPath())) return;
    const auto stylePath = general.queryString(QStringLiteral("StylePath"));
    general.close();
    // The value is read into a buffer of 1,024 characters: a longer one is not read.
    if (!stylePath || stylePath->isEmpty() || stylePath->size() >= 1024) return;
    const QString folder = *stylePath;

    // Code 1 is an input success and 101 an output success; both become report 1. The end code 999
    // lies outside the range and is handled on its own below, and a code such as 103 becomes
    // report 3, which writes nothing.
    const bool output = code >= 100 && code <= 998;
    const int report = output ? code - 100 : code;
    const QDateTime now = logClock() ? logClock()() : QDateTime::currentDateTime();
    QString text;
    if (code == 999) {
        text = QStringLiteral("\n終了日時　") + timeText(now) + QStringLiteral("\n\n");
    } else if (report == 0) {
        text = QString(80, QLatin1Char('-')) + QLatin1Char('\n') + QFileInfo(path).suffix().toUpper() +
               (output ? QStringLiteral("出力　") : QStringLiteral("入力　")) + QStringLiteral("開始日時　") +
               timeText(now) + QStringLiteral("\n\n");
    } else if (report == 1) {
        text = path + (output ? QStringLiteral(" 書き出しは正常終了しました。\n") : QStringLiteral(" 読み込みは正常終了しました。\n"));
    } else if (report == 2) {
        text = path + (output ? QStringLiteral(" 書き出しに失敗しました。\n") : QStringLiteral(" 読み込みに失敗しました。\n"));
    } else {
        return;
    }

    appendConvLog(folder, text);
}

void Zilui_OutputDxfCnvLogReason(const QString& path, const QString& reason) {
    plat::RegKey general;
    if (reason.isEmpty() || !general.open(plat::RegRoot::CurrentUser, _ZilGetStyleRegPath())) return;
    const auto stylePath = general.queryString(QStringLiteral("StylePath"));
    // Closed as soon as the value is read; the log is written without holding the key.
    general.close();
    if (!stylePath || stylePath->isEmpty() || stylePath->size() >= 1024) return;
    QString line = reason;
    // Keeps the report on one line: a reason "a\nb" is logged as "a b".
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    appendConvLog(*stylePath, path + QStringLiteral(" 理由: ") + line + QLatin1Char('\n'));
}

void Zilui_OutputDxfCnvLogLine(const QString& line) {
    plat::RegKey general;
    if (!general.open(plat::RegRoot::CurrentUser, _ZilGetStyleRegPath())) return;
    const auto stylePath = general.queryString(QStringLiteral("StylePath"));
    general.close();
    if (!stylePath || stylePath->isEmpty() || stylePath->size() >= 1024) return;
    // The text goes in as it is, so unlike in a reason report, line breaks inside it remain.
    appendConvLog(*stylePath, line + QLatin1Char('\n'));
}
