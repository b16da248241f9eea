#include "ui/settings/profile_attr.h"

#include "db/core/str_field.h"
#include "res/zil_res.h"
#include "ui/files/sty_file_dialog.h"
#include "ui/settings/ui_paths.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace {

bool isSeparator(QChar c) {
    return c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

// Steps over the separator at i (a CR LF is one).
qsizetype skipSeparator(const QString& text, qsizetype i) {
    if (text[i] == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) return i + 2;
    return i + 1;
}

// Keeps the current folder of the process across a dialog.
class CurrentFolderKeeper {
public:
    CurrentFolderKeeper() : m_folder(QDir::currentPath()) {}
    ~CurrentFolderKeeper() { QDir::setCurrent(m_folder); }
    CurrentFolderKeeper(const CurrentFolderKeeper&) = delete;
    CurrentFolderKeeper& operator=(const CurrentFolderKeeper&) = delete;

private:
    QString m_folder;
};

// The setting-file dialog on an attribute file, seeded with the attribute file last chosen
// in the settings dialogs: the chosen path, or nothing when cancelled.
std::optional<QString> chooseAttrFile(bool open) {
    const QFileInfo start(Zilui_GetAttrFileCurr());
    const QString filter = open ? QStringLiteral("Celest形式 属性ﾌｧｲﾙ(*.pd13)|*.pd13|V4形式 属性ﾌｧｲﾙ(*.pdf)|*.pdf||")
                                : QStringLiteral("Celest形式 属性ﾌｧｲﾙ(*.pd13)|*.pd13||");
    CKStyFileDialog dlg(open ? 1 : 0, u"pd13", start.fileName(),
                        open ? CKStyFileDialog::kOpenFlags : CKStyFileDialog::kSaveFlags, filter);
    dlg.m_ofn.title = open ? QStringLiteral("属性ファイルの読込") : QStringLiteral("属性ファイルの保存");
    dlg.m_ofn.file = start.fileName();
    dlg.m_ofn.initialDir = start.path();
    if (dlg.DoModal() != IDOK) return std::nullopt;
    return dlg.GetPathName();
}

} // namespace

CkProfileAttr::CkProfileAttr() = default;
CkProfileAttr::~CkProfileAttr() = default;

int CkProfileAttr::FileNameCheck(QStringView file) {
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0) return -1;
    const QStringView ext = file.mid(dot);
    if (ext.compare(u".pd13", Qt::CaseInsensitive) == 0) return 1;
    if (ext.compare(u".pdf", Qt::CaseInsensitive) == 0) return 0;
    return -1;
}

int CkProfileAttr::ReadAttr(QStringList& names, QStringList& values, int maxPairs, QStringView file) {
    if (FileNameCheck(file) < 0) return -1;
    QString text;
    if (!muLoadTxtFile(file.toString(), text) || text.isEmpty()) return -1;
    const qsizetype limit = 2 * qsizetype(std::max(maxPairs, 0));
    qsizetype pos = 0;
    for (qsizetype token = 0;; ++token) {
        if (token == limit) {
            // More than separators after the last pair that fits: the file holds more.
            for (qsizetype i = pos; i < text.size(); ++i)
                if (!isSeparator(text[i])) return 0;
            return 1;
        }
        qsizetype end = pos;
        while (end < text.size() && !isSeparator(text[end]))
            ++end;
        if (end == pos && end >= text.size()) return 1; // the end of the text
        const QString item = text.mid(pos, end - pos);
        const bool isName = token % 2 == 0;
        if (item.size() > (isName ? kMaxNameLength : kMaxValueLength)) return -6;
        (isName ? names : values).append(item);
        pos = end < text.size() ? skipSeparator(text, end) : end;
    }
}

int CkProfileAttr::WriteAttr(const QStringList& names, const QStringList& values, QStringView file) {
    if (FileNameCheck(file) < 0 || names.size() != values.size()) return -2;
    QString text;
    for (qsizetype i = 0; i < names.size(); ++i) {
        text += names[i];
        text += QLatin1Char('\t');
        text += values[i];
        text += QLatin1String("\r\n");
    }
    return muSaveTxtFile(file.toString(), text, 0) ? 1 : -2;
}

// ---------------------------------------------------------------- dialogs

int CqnAttrValue::ReadChosenFile(QStringList& names, QStringList& values, int maxPairs, const QString& path) {
    names.clear();
    values.clear();
    CkProfileAttr profile;
    int result = profile.ReadAttr(names, values, maxPairs, path);
    switch (result) {
    case 0:
        // Take the pairs that fit unless the person cancels.
        result = _ZilMessageBox(2142, MB_OKCANCEL) == IDCANCEL ? 0 : 1;
        break;
    case -6:
        _ZilMessageBox(2145, MB_OK);
        break;
    case -1:
        _ZilMessageBox(2139, MB_OK);
        break;
    default:
        break;
    }
    if (result == 1) return 1;
    names.clear();
    values.clear();
    return 0;
}

int CqnAttrValue::WriteChosenFile(QStringList& names, QStringList& values, const QString& path) {
    CkProfileAttr profile;
    if (profile.WriteAttr(names, values, path) == 1) return 1;
    _ZilMessageBox(2140, MB_OK);
    names.clear();
    values.clear();
    return 0;
}

int CqnAttrValue::ReadData(QStringList& names, QStringList& values, int maxPairs) {
    CurrentFolderKeeper keep;
    const auto path = chooseAttrFile(true);
    if (!path) return 0;
    return ReadChosenFile(names, values, maxPairs, *path);
}

int CqnAttrValue::WriteData(QStringList& names, QStringList& values) {
    CurrentFolderKeeper keep;
    const auto path = chooseAttrFile(false);
    if (!path) return 0;
    return WriteChosenFile(names, values, *path);
}
