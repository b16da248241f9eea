#include "ui/files/file_dialog.h"

#include "platform/dialogs.h"
#include "ui/files/ovf_status_dialog.h"
#include "ui/files/pdf_param_dialog.h"
#include "ui/settings/conv_settings.h"

#include <QFileInfo>
#include <QWidget>

#include <algorithm>

namespace {
CKFileDialog::TestAnswer& testAnswerFileDialog() {
    static CKFileDialog::TestAnswer answer;
    return answer;
}
} // namespace

CKFileDialog::CKFileDialog(int open, QStringView defaultExt, QStringView fileName, unsigned long flags,
                           QStringView filter, QWidget* parent)
    : m_bOpen(open), m_strDefExt(defaultExt.toString()), m_strInitial(fileName.toString()), m_dwFlags(flags),
      m_strFilter(filter.toString()), m_pParent(parent) {}

namespace {

// The pairs of a filter text "description|patterns|...|".
struct FilterPair {
    QString description;
    QStringList patterns;
};

QList<FilterPair> filterPairs(const QString& filter) {
    QList<FilterPair> out;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].trimmed().isEmpty()) break;
        FilterPair pair{parts[i].trimmed(), {}};
        for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts))
            if (!p.trimmed().isEmpty()) pair.patterns << p.trimmed();
        out << pair;
    }
    return out;
}

// The extension of a pattern "*.tvg" ("tvg"); empty for "*.*" and other wild extensions.
QString patternSuffix(const QString& pattern) {
    const qsizetype dot = pattern.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) return QString();
    const QString ext = pattern.mid(dot + 1);
    if (ext.isEmpty() || ext.contains(QLatin1Char('*')) || ext.contains(QLatin1Char('?'))) return QString();
    return ext;
}

} // namespace

QStringList CKFileDialog::ckQtNameFilters(const QString& filter) {
    QStringList out;
    for (const FilterPair& pair : filterPairs(filter))
        out << pair.description + QStringLiteral(" (") + pair.patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    return out;
}

QString CKFileDialog::ckFilterSuffix(const QString& filter, int index) {
    const QList<FilterPair> pairs = filterPairs(filter);
    if (index < 1 || index > pairs.size() || pairs[index - 1].patterns.isEmpty()) return QString();
    return patternSuffix(pairs[index - 1].patterns.first());
}

int CKFileDialog::DoModal() {
    m_strPath.clear();
    m_files.clear();
    if (const TestAnswer& answer = testAnswerFileDialog()) return answer(*this);
    (void)m_dwFlags;
    // Until the drawing-file dialog is built, the platform's file chooser asks.
    const QStringList filters = ckQtNameFilters(m_strFilter);
    plat::FileChooseRequest request;
    request.owner = m_pParent;
    request.open = m_bOpen != 0;
    request.multiple = m_bOpen && m_bMulti;
    request.title = !m_strTitle.isEmpty() ? m_strTitle
                    : m_bOpen            ? QStringLiteral("開く")
                                         : QStringLiteral("名前を付けて保存");
    request.initialPath = m_strInitial;
    request.filters = filters;
    request.filterIndex = std::clamp(m_nFilterIndex, 1, std::max(int(filters.size()), 1)) - 1;
    request.defaultSuffix = ckFilterSuffix(m_strFilter, request.filterIndex + 1);
    if (request.defaultSuffix.isEmpty()) request.defaultSuffix = patternSuffix(m_strDefExt);
    ckAddOptionButtons(request);
    const std::optional<plat::FileChooseAnswer> answer = plat::chooseFiles(request);
    if (!answer) return IDCANCEL;
    const int index = filters.isEmpty() ? 1 : std::clamp(answer->filterIndex, 0, int(filters.size()) - 1) + 1;
    QStringList files;
    for (const QString& f : answer->files) {
        QString path = QFileInfo(f).absoluteFilePath();
        // A saved name without an extension takes the chosen kind's.
        if (!m_bOpen && QFileInfo(path).suffix().isEmpty()) {
            QString suffix = ckFilterSuffix(m_strFilter, index);
            if (suffix.isEmpty()) suffix = patternSuffix(m_strDefExt);
            if (!suffix.isEmpty()) path += QLatin1Char('.') + suffix;
        }
        files << path;
    }
    m_files = files;
    ckChoose(files.first(), index);
    return IDOK;
}

void CKFileDialog::ckAddOptionButtons(plat::FileChooseRequest& request) const {
    bool pdf = false, dxf = false, older = false;
    int drawings = 0;
    for (const FilterPair& pair : filterPairs(m_strFilter))
        for (const QString& pattern : pair.patterns) {
            const QString ext = patternSuffix(pattern).toLower();
            pdf = pdf || ext == QLatin1String("pdf");
            dxf = dxf || ext == QLatin1String("dxf") || ext == QLatin1String("dwg");
            older = older || ext == QLatin1String("piw") || ext == QLatin1String("pi3") || ext == QLatin1String("sy3") ||
                    ext == QLatin1String("syw");
            if (ext == QLatin1String("tvg")) ++drawings;
        }
    // A save offering older revisions of the drawing file.
    older = !m_bOpen && (older || drawings > 1);
    const bool open = m_bOpen != 0;
    const bool symbol = m_nPathType == 5;
    if (dxf)
        request.options.emplace_back(QStringLiteral("DXF/DWG変換設定..."), [open](QObject* chooser) {
            // The settings of this dialog replace a one-shot parameter file.
            Zilui_SetConvTempFile(QString());
            Zilui_DlgDxfParam(qobject_cast<QWidget*>(chooser), open ? 1 : 0);
        });
    if (older)
        request.options.emplace_back(QStringLiteral("旧ﾌｧｲﾙ保管設定..."), [symbol](QObject* chooser) {
            Zilui_DlgOldVStatus(qobject_cast<QWidget*>(chooser), symbol ? 1 : 0);
        });
    if (pdf)
        request.options.emplace_back(QStringLiteral("PDF設定..."), [](QObject* chooser) {
            CDlgFilePdfParam dlg(qobject_cast<QWidget*>(chooser));
            dlg.DoModal();
        });
}

QString CKFileDialog::GetFileExt() const {
    return m_strPath.isEmpty() ? QString() : QFileInfo(m_strPath).suffix();
}

QStringList CKFileDialog::GetMultiFile() const {
    if (m_files.size() > 1) return m_files;
    return m_strPath.isEmpty() ? QStringList() : QStringList{m_strPath};
}

void CKFileDialog::ckSetTestAnswer(TestAnswer answer) { testAnswerFileDialog() = std::move(answer); }

void CKFileDialog::ckChoose(const QString& path, int filterIndex) {
    m_strPath = path;
    m_nFilterIndex = filterIndex;
}
