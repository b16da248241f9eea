#include "ui/dialogs/op_msr_dialog.h"

#include "platform/dialogs.h"

#include <QMetaObject>

#include <cmath>

CDlgOpMsr::~CDlgOpMsr() { ckClose(); }

BOOL CDlgOpMsr::ckCreateFrame(QWidget* mainFrame) {
    (void)mainFrame;
    // The window itself is not built: only a handler standing in for the user can choose.
    m_bFrame = plat::hasModalDialogHandler() ? 1 : 0;
    return m_bFrame;
}

void CDlgOpMsr::ckShow(BOOL show) { m_bShown = (m_bFrame && show) ? 1 : 0; }

void CDlgOpMsr::ckClose() {
    m_bFrame = 0;
    m_bShown = 0;
    m_pClient = nullptr;
}

void CDlgOpMsr::ckSetFieldCount(int n, int mode) {
    m_nFields = n < 0 ? 0 : (n > kMaxValues ? kMaxValues : n);
    m_nMode = (mode >= 0 && mode <= 3) ? mode : 0;
}

void CDlgOpMsr::ckSetLabels(const QString* title, const QString& caption, int n, const QString* labels) {
    if (title) m_strTitle = *title;
    m_strCaption = caption;
    for (int i = 0; i < kMaxValues; ++i)
        m_aLabel[size_t(i)] = (labels && i < n) ? labels[i] : QString();
}

void CDlgOpMsr::ckSetValues(int n, const double* values) {
    for (int i = 0; i < kMaxValues; ++i)
        m_adValue[size_t(i)] = (values && i < n && std::isfinite(values[i])) ? values[i] : 0.0;
    if (!m_bFrame || m_bOfferPending) return;
    m_bOfferPending = 1;
    QMetaObject::invokeMethod(this, [this] { ckOffer(); }, Qt::QueuedConnection);
}

void CDlgOpMsr::ckSetMode(int index, int flag) {
    if (index < 0 || index >= kMaxValues) return;
    if (flag)
        m_nSelected = index;
    else if (m_nSelected == index)
        m_nSelected = -1;
}

void CDlgOpMsr::ckShowStored() {}

QString CDlgOpMsr::ckGetTitle() const {
    return (m_nMode == 1 || m_nMode == 2) ? QStringLiteral("注記用") + m_strTitle : m_strTitle;
}

double CDlgOpMsr::ckGetValue(int i) const {
    double v = m_adValue[size_t(clampIndex(i))];
    if (m_pClient && m_pClient->ckIsAngleValues()) {
        v = std::fmod(v, 360.0);
        if (v < 0.0) v += 360.0;
        if (v >= 360.0) v = 0.0;
    }
    return v;
}

void CDlgOpMsr::ckOffer() {
    m_bOfferPending = 0;
    if (!m_bFrame || !m_pClient) return;
    plat::ModalDialogRequest request;
    request.dialog = this;
    request.templateId = kTemplateId;
    m_nLastAnswer = plat::answerModalDialog(request).value_or(IDCANCEL);
    if (m_nLastAnswer != IDOK || m_nSelected < 0 || m_nSelected >= m_nFields) return;
    m_pClient->ckSetMeasureResult(1, ckGetValue(m_nSelected), QString());
}
