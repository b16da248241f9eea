#include "ui/files/sty_file_dialog.h"

#include "platform/dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QWidget>

namespace {

// "text|pattern|text|pattern|" pairs as Qt name filters ("text (pattern)"), ";" between
// patterns becoming blanks; index receives the filter whose pattern names ext (or 0).
QStringList styQtFilters(const QString& filter, const QString& ext, int& index) {
    QStringList out;
    index = 0;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty() && parts[i + 1].isEmpty()) continue;
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        if (!ext.isEmpty() && index == 0) {
            for (const QString& p : patterns.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                if (p.compare(QStringLiteral("*.") + ext, Qt::CaseInsensitive) == 0) index = int(out.size());
        }
        out << QStringLiteral("%1 (%2)").arg(parts[i], patterns);
    }
    return out;
}

} // namespace

CKStyFileDialog::CKStyFileDialog(int open, QStringView defaultExt, QStringView fileName, unsigned long flags,
                                 QStringView filter, QWidget* parent)
    : m_bOpen(open), m_strDefExt(defaultExt.toString()), m_dwFlags(flags), m_strFilter(filter.toString()),
      m_pParent(parent) {
    m_ofn.file = fileName.toString();
}

int CKStyFileDialog::DoModal() {
    m_strPath.clear();
    plat::FileChooseRequest request;
    request.owner = m_pParent;
    request.open = m_bOpen != 0;
    request.title = m_ofn.title;
    QString start = m_ofn.initialDir;
    if (!m_ofn.file.isEmpty()) start = start.isEmpty() ? m_ofn.file : QDir(start).filePath(m_ofn.file);
    request.initialPath = start;
    request.filters = styQtFilters(m_strFilter, QFileInfo(m_ofn.file).suffix(), request.filterIndex);
    request.defaultSuffix = m_strDefExt;
    (void)m_dwFlags;
    const std::optional<plat::FileChooseAnswer> answer = plat::chooseFiles(request);
    if (!answer || answer->files.isEmpty() || answer->files.front().isEmpty()) return IDCANCEL;
    m_strPath = answer->files.front();
    return IDOK;
}

QString CKStyFileDialog::GetFileExt() const {
    return m_strPath.isEmpty() ? QString() : QFileInfo(m_strPath).suffix();
}
