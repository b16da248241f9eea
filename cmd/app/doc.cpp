#include "cmd/app/doc.h"

#include "db/core/view_base.h"
#include "res/zil_res.h"

#include <QFileInfo>
#include <QWidget>

CZilDoc::CZilDoc() = default;

CZilDoc::~CZilDoc() = default;

BOOL CZilDoc::OnNewDocument() { return CZilDocBase::OnNewDocument(); }

BOOL CZilDoc::OnOpenDocument(const QString& path) {
    if (!QFileInfo(path).isFile()) {
        _ZilMessageBoxEx(3034, MB_OK | MB_ICONEXCLAMATION, qUtf16Printable(path));
        return FALSE;
    }
    // Reading drawings comes with the documents' files.
    return FALSE;
}

void CZilDoc::SetTitle(const QString& title) {
    m_strTitle = title;
    updateWindowTitles();
}

void CZilDoc::SetPathName(const QString& path) {
    m_strPathName = path;
    SetTitle(QFileInfo(path).fileName());
}

void CZilDoc::SetModifiedFlag(BOOL modified) {
    CZilDocBase::SetModifiedFlag(modified);
    ckShowModifiedMark(modified);
}

void CZilDoc::ckShowModifiedMark(BOOL on) {
    m_bMarkShown = on ? TRUE : FALSE;
    updateWindowTitles();
}

QString CZilDoc::ckGetWindowTitle() const {
    return m_bMarkShown ? m_strTitle + QStringLiteral(" *") : m_strTitle;
}

void CZilDoc::updateWindowTitles() {
    for (CZilViewBase* view : ckGetViews()) {
        if (auto* w = dynamic_cast<QWidget*>(view)) {
            if (QWidget* frame = w->parentWidget()) frame->setWindowTitle(ckGetWindowTitle());
        }
    }
}
