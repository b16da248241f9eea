/*
 * Runs the open and save prompts for setting files on the platform's file chooser. DoModal turns
 * the "text|pattern|" string into Qt name filters, picks the one to show first and keeps
 * IsFileNameOK installed as the accept check while the chooser runs; the chosen path then stays in
 * the object for the getters. Filter numbers are 1-based in the class and 0-based in the chooser
 * request, and DoModal converts both ways. The free prompt functions share the filter and start
 * path helpers but install no check and preselect no filter.
 */
#include "ui/files/sty_file_dialog.h"

#include "platform/dialogs.h"
#include "res/zil_res.h"
#include "ui/files/file_chooser_gui.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QWidget>

namespace {

// The patterns of "text|pattern|text|pattern|" pairs, in order.
QStringList patternsOf(const QString& filter) {
    QStringList out;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // A closing "|" leaves an empty last part: "A|*.a|" splits into three, and the test on i + 1
    // stops before that part is taken for a pair.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty() && parts[i + 1].isEmpty()) continue;
        out << parts[i + 1];
    }
    return out;
}

// The pairs as Qt name filters ("text (pattern)"), ";" between patterns becoming blanks.
QStringList qtFilters(const QString& filter) {
    QStringList out;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        // Must skip the same pairs as patternsOf; otherwise a filter's position in the chooser
        // would no longer be the position of its pattern in IsFileNameOK.
        if (parts[i].isEmpty() && parts[i + 1].isEmpty()) continue;
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        out << QStringLiteral("%1 (%2)").arg(parts[i], patterns);
    }
    return out;
}

// Joins folder and file name into the chooser's start path. QDir::filePath returns an absolute
// file as it is, so a full path in file overrides dir.
QString startPath(const QString& dir, const QString& file) {
    if (file.isEmpty()) return dir;
    return dir.isEmpty() ? file : QDir(dir).filePath(file);
}

} // namespace

CKStyFileDialog::CKStyFileDialog(int open, QStringView defaultExt, QStringView fileName, unsigned long flags,
                                 QStringView filter, QWidget* parent)
    : m_bOpen(open), m_strDefExt(defaultExt.toString()), m_dwFlags(flags), m_strFilter(filter.toString()),
      m_pParent(parent) {
    m_ofn.file = fileName.toString();
}

int CKStyFileDialog::PreselectIndex(const QString& filter, const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // A dot in first place does not start an extension here, so ".sty" selects filter 1 just as
    // "sty" does.
    if (dot < 1) return 1;
    const QString ext = fileName.mid(dot + 1).toLower();
    if (ext.isEmpty()) return 1;
    const QStringList patterns = patternsOf(filter);
    // With "A|*.sty|B|*.lay|" and "plan.lay", "lay" is found at position 2 of the second pattern,
    // which gives 2.
    for (qsizetype i = 0; i < patterns.size(); ++i)
        if (patterns[i].toLower().indexOf(ext, 1) > 0) return int(i) + 1;
    return 1;
}

int CKStyFileDialog::IsFileNameOK(const QString& filter, int index, const QString& file) {
    const QString name = QFileInfo(file).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // The dot stays in the extension, unlike in PreselectIndex: ".ay" is not found in "*.lay",
    // though "ay" would be.
    const QString ext = dot < 0 ? QString() : name.mid(dot).toLower();
    // value() gives an empty pattern for an index outside the list, so such an index ends in the
    // refusal below.
    const QString pattern = patternsOf(filter).value(index - 1).toLower();
    if (!ext.isEmpty() && pattern.indexOf(ext, 1) > 0) return 1;
    // The type of all files takes every name.
    for (const QString& p : pattern.split(QRegularExpression(QStringLiteral("[; ]")), Qt::SkipEmptyParts))
        if (p == QLatin1String("*.*") || p == QLatin1String("*")) return 1;
    _ZilMessageBoxEx(2110, MB_OK | MB_ICONEXCLAMATION, qUtf16Printable(name));
    return 0;
}

int CKStyFileDialog::DoModal() {
    // Cleared first, so that after a cancelled second run the getters do not return the file of
    // the run before.
    m_strPath.clear();
    plat::FileChooseRequest request;
    request.owner = m_pParent;
    request.open = m_bOpen != 0;
    request.title = m_ofn.title;
    request.initialPath = startPath(m_ofn.initialDir, m_ofn.file);
    request.filters = qtFilters(m_strFilter);
    request.filterIndex = PreselectIndex(m_strFilter, QFileInfo(m_ofn.file).fileName()) - 1;
    request.defaultSuffix = m_strDefExt;
    (void)m_dwFlags;
    const QString filter = m_strFilter;
    // Qt's dialog runs the check when the user confirms and stays open on a refusal.
    const tvui::ScopedFileAcceptCheck check(
        [filter](const QString& file, int index) { return IsFileNameOK(filter, index + 1, file) != 0; });
    const std::optional<plat::FileChooseAnswer> answer = plat::chooseFiles(request);
    if (!answer || answer->files.isEmpty() || answer->files.front().isEmpty()) return IDCANCEL;
    m_strPath = answer->files.front();
    return IDOK;
}

QString CKStyFileDialog::GetFileExt() const {
    return m_strPath.isEmpty() ? QString() : QFileInfo(m_strPath).suffix();
}

int Zilui_DoPromptFileName(QString& path, int open, const QString& title, const QString& initialDir,
                           const QString& defaultExt, unsigned long flags, const QString& filter, QWidget* parent) {
    (void)flags;
    plat::FileChooseRequest request;
    request.owner = parent;
    request.open = open != 0;
    request.title = title;
    request.initialPath = startPath(initialDir, path);
    request.filters = qtFilters(filter);
    // The suffix goes to the chooser without its dot, so ".sty" and "sty" give the same request.
    request.defaultSuffix = defaultExt.startsWith(QLatin1Char('.')) ? defaultExt.mid(1) : defaultExt;
    const std::optional<plat::FileChooseAnswer> answer = plat::chooseFiles(request);
    if (!answer || answer->files.isEmpty() || answer->files.front().isEmpty()) return 0;
    // The caller's path is written only after the checks above, which is what keeps it unchanged
    // on Cancel.
    path = QFileInfo(answer->files.front()).absoluteFilePath();
    return 1;
}

int Zilui_DoPromptFileName(QString& path, int open, unsigned int titleId, const QString& initialDir,
                           const QString& defaultExt, unsigned long flags, const QString& filter, QWidget* parent) {
    const QString title = titleId ? _ZilGetMessage(titleId) : QString();
    return Zilui_DoPromptFileName(path, open, title, initialDir, defaultExt, flags, filter, parent);
}
