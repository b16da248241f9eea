#include "ui/files/sty_file_dialog.h"

#include <QFileInfo>

CKStyFileDialog::CKStyFileDialog(int open, QStringView defaultExt, QStringView fileName, unsigned long flags,
                                 QStringView filter, QWidget* parent)
    : m_bOpen(open), m_strDefExt(defaultExt.toString()), m_dwFlags(flags), m_strFilter(filter.toString()),
      m_pParent(parent) {
    m_ofn.file = fileName.toString();
}

int CKStyFileDialog::DoModal() {
    // The setting-file dialog is not built yet: nothing is chosen.
    (void)m_bOpen;
    (void)m_dwFlags;
    (void)m_pParent;
    m_strPath.clear();
    return IDCANCEL;
}

QString CKStyFileDialog::GetFileExt() const {
    return m_strPath.isEmpty() ? QString() : QFileInfo(m_strPath).suffix();
}
