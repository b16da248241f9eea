#pragma once
// The progress window of a DXF/DWG conversion and the runner that keeps it open beside the
// work. The stop switch is the database library's _CKMVar::sm_bDxfInterrupt: the window's
// "中止" sets it, the reader polls it, and a conversion that ends sets it to close the window.

#include "ui/kit/qn_dialog.h"
#include "ui/kit/win_msg.h"

#include <QString>

#include <functional>

class QProgressBar;
class QTimer;

class CDlgDxfCnv : public CqnDialog {
public:
    static constexpr UINT IDD = 27424;
    static constexpr int IDC_PATH = 27321;
    static constexpr int IDC_PROGRESS = 27425;
    static constexpr int kTimerMs = 100;
    static constexpr int kTicks = 60;
    static constexpr UINT kMsgEnd = WM_USER + 2060;

    explicit CDlgDxfCnv(QWidget* parent = nullptr);

    // 1 reading (input), 0 writing (output).
    int m_nMode = 1;
    QString m_strPath;
    QProgressBar* m_pProgress = nullptr;
    int m_nTick = 0;

    // The title (extension in upper case, "ファイル", then "入力中..." or "出力中..."), the timer
    // and the bar's range.
    BOOL OnInitDialog() override;
    // "中止", and the tick that finds the switch set: sets the switch and ends with IDOK.
    void OnOK() override;
    // Closing the window stops nothing: the conversion goes on to its end.
    void OnCancel() override;
    // One tick: closes the window when the switch is set, else advances the bar (1..60, 0, 1, ...).
    void OnTimer();
    // WM_USER + 2060 ends the dialog with 0 (1 answered).
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The title for a path and mode.
    static QString TitleFor(const QString& path, int mode);

protected:
    void BuildTemplate() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    QTimer* m_pTimer = nullptr;
};

// Shows the progress window for the file (mode 1 reading, 0 writing) beside a read or write
// that runs on the caller's thread: clears the stop switch, repaints the main window and
// shows the window without waiting; it closes itself on the first tick that finds the switch
// set. 1 (0 without a widget application: nothing is shown).
int StartDxfIntDlg(const QString& path, int mode);

namespace tvui {

// Runs work on a worker thread while the progress window runs modally on this thread, and
// returns work's result. The stop switch is cleared first and set when work ends, so the
// window is closed on every path; a "中止" sets it while work runs, and work is expected to
// poll it. Events are pumped until work has ended (message boxes it shows reach this thread).
// Without a widget application work runs without a window.
int runBesideDxfProgress(const QString& path, int mode, const std::function<int()>& work);

} // namespace tvui
