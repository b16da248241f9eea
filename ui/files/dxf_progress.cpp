/*
 * Shows a moving bar beside a drawing conversion and lets the user stop it. Window and conversion
 * meet in the shared switch sm_bDxfInterrupt, which both entry points clear before anything else;
 * the window looks at it on each timer tick and sets it in OnOK. StartDxfIntDlg leaves a modeless
 * window on the caller's thread, so its ticks come only while that thread handles events.
 * runBesideDxfProgress moves the work to a second thread and keeps this one for the window.
 */
#include "ui/files/dxf_progress.h"

#include "db/geom/mvar.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/ddx.h"
#include "ui/kit/kit_wnd.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>
#include <memory>

namespace {

bool widgetApplication() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

void repaintMainWindow() {
    if (QWidget* main = tvui::mainWindow()) main->repaint();
}

} // namespace

CDlgDxfCnv::CDlgDxfCnv(QWidget* parent) : CqnDialog(IDD, parent) {}

void CDlgDxfCnv::BuildTemplate() {
    setWindowTitle(QStringLiteral("DXFファイル"));
    auto* layout = new QVBoxLayout(this);
    auto* path = new QLabel(this);
    path->setTextFormat(Qt::PlainText);
    path->setMinimumWidth(320);
    tvui::SetDlgCtrlID(path, IDC_PATH);
    layout->addWidget(path);
    m_pProgress = new QProgressBar(this);
    m_pProgress->setTextVisible(false);
    tvui::SetDlgCtrlID(m_pProgress, IDC_PROGRESS);
    layout->addWidget(m_pProgress);
    auto* buttons = new QDialogButtonBox(this);
    auto* stop = buttons->addButton(QStringLiteral("中止"), QDialogButtonBox::AcceptRole);
    stop->setDefault(true);
    tvui::SetDlgCtrlID(stop, IDOK);
    layout->addWidget(buttons);
}

void CDlgDxfCnv::DoDataExchange(CDataExchange* pDX) {
    CqnDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_PATH, m_strPath);
}

QString CDlgDxfCnv::TitleFor(const QString& path, int mode) {
    const QString name = QFileInfo(path).fileName();
    // Only the text after the last dot counts: "plan.v2.dxf" in mode 1 gives "DXFファイル入力中...", and
    // a name without a dot gives a title that starts with "ファイル".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString ext = dot < 0 ? QString() : name.mid(dot + 1).toUpper();
    return ext + QStringLiteral("ファイル") + (mode == 1 ? QStringLiteral("入力中...") : QStringLiteral("出力中..."));
}

BOOL CDlgDxfCnv::OnInitDialog() {
    CqnDialog::OnInitDialog();
    setWindowTitle(TitleFor(m_strPath, m_nMode));
    if (m_pProgress) {
        m_pProgress->setRange(0, kTicks);
        m_pProgress->setValue(m_nTick);
    }
    // Single shot, and started again at the end of each tick, so ticks cannot pile up while the
    // thread is busy.
    if (!m_pTimer) {
        m_pTimer = new QTimer(this);
        m_pTimer->setSingleShot(true);
        connect(m_pTimer, &QTimer::timeout, this, [this] { OnTimer(); });
    }
    m_pTimer->start(kTimerMs);
    return TRUE;
}

void CDlgDxfCnv::OnTimer() {
    if (_CKMVar::sm_bDxfInterrupt.load() == 1) {
        OnOK();
        return;
    }
    if (++m_nTick > kTicks) m_nTick = 0;
    if (m_pProgress) m_pProgress->setValue(m_nTick);
    UpdateData(FALSE);
    update();
    if (m_pTimer) m_pTimer->start(kTimerMs);
}

void CDlgDxfCnv::OnOK() {
    _CKMVar::sm_bDxfInterrupt = 1;
    if (m_pTimer) m_pTimer->stop();
    // The path is cleared after EndDialog, so the object must outlive that call; deleteLater in
    // StartDxfIntDlg leaves the release to the event loop.
    EndDialog(IDOK);
    m_strPath.clear();
}

void CDlgDxfCnv::OnCancel() {}

LRESULT CDlgDxfCnv::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Unlike OnOK this leaves the switch alone, so ending the window this way does not ask the
    // conversion to stop.
    if (message == kMsgEnd) {
        if (m_pTimer) m_pTimer->stop();
        EndDialog(0);
        m_strPath.clear();
        return 1;
    }
    return CqnDialog::WindowProc(message, wParam, lParam);
}

int StartDxfIntDlg(const QString& path, int mode) {
    _CKMVar::sm_bDxfInterrupt = 0;
    if (!widgetApplication()) return 0;
    repaintMainWindow();
    auto* dlg = new CDlgDxfCnv(nullptr);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->m_nMode = mode;
    dlg->m_strPath = path;
    if (!dlg->Create(nullptr)) {
        delete dlg;
        return 0;
    }
    // Ended by its tick: hidden, then released.
    QObject::connect(dlg, &QDialog::finished, dlg, &QObject::deleteLater);
    dlg->show();
    dlg->repaint();
    return 1;
}

namespace tvui {

int runBesideDxfProgress(const QString& path, int mode, const std::function<int()>& work) {
    // Cleared before the thread starts: work that ends at once sets the switch to 1, and clearing
    // it later would lose that and keep the window open.
    _CKMVar::sm_bDxfInterrupt = 0;
    std::atomic<int> result{0};
    // The lambda holds result and work by reference, so this function may not return before the
    // thread has ended; the wait loop at the end sees to that.
    std::unique_ptr<QThread> worker(QThread::create([&result, &work] {
        result = work ? work() : 0;
        // Closes the window (the conversion sets it back after a stop).
        _CKMVar::sm_bDxfInterrupt = 1;
    }));
    if (!widgetApplication()) {
        worker->start();
        worker->wait();
        return result;
    }
    repaintMainWindow();
    worker->start();
    {
        CDlgDxfCnv dlg(nullptr);
        dlg.m_nMode = mode;
        dlg.m_strPath = path;
        dlg.DoModal();
        if (dlg.isVisible()) dlg.EndDialog(IDCANCEL);
    }
    while (!worker->wait(10)) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return result;
}

} // namespace tvui
