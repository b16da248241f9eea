#include "ui/files/file_dialog.h"

#include <QFileInfo>

namespace {
CKFileDialog::TestAnswer& testAnswer() {
    static CKFileDialog::TestAnswer answer;
    return answer;
}
} // namespace

CKFileDialog::CKFileDialog(int open, QStringView defaultExt, QStringView fileName, unsigned long flags,
                           QStringView filter, QWidget* parent)
    : m_bOpen(open), m_strDefExt(defaultExt.toString()), m_strInitial(fileName.toString()), m_dwFlags(flags),
      m_strFilter(filter.toString()), m_pParent(parent) {}

int CKFileDialog::DoModal() {
    m_strPath.clear();
    if (const TestAnswer& answer = testAnswer()) return answer(*this);
    // The drawing-file dialog is not built yet: nothing is chosen.
    (void)m_dwFlags;
    (void)m_pParent;
    (void)m_bMulti;
    return IDCANCEL;
}

QString CKFileDialog::GetFileExt() const {
    return m_strPath.isEmpty() ? QString() : QFileInfo(m_strPath).suffix();
}

QStringList CKFileDialog::GetMultiFile() const {
    return m_strPath.isEmpty() ? QStringList() : QStringList{m_strPath};
}

void CKFileDialog::ckSetTestAnswer(TestAnswer answer) { testAnswer() = std::move(answer); }

void CKFileDialog::ckChoose(const QString& path, int filterIndex) {
    m_strPath = path;
    m_nFilterIndex = filterIndex;
}
