#pragma once
// CDlgOpMsr: the floating measurement window of the measure-reference command (dialog 6671 in
// its frame CFrmOpMsr): up to eight measured values, each on a mode button (CCheckButton) with
// its label; the pushed one is the reference value, shown on cyan below, which OK or a
// double-click on a mode button hands back to the command once. The frame's place is kept in
// the application profile ("Settings", "MsrWndPos").
//
// The dialog object lives without a window until its owner deletes it: closing destroys the
// frame and takes the dialog out of it first.

#include "platform/win_types.h"
#include "ui/kit/mini_frame.h"
#include "ui/kit/qn_dialog.h"

#include <QPointer>
#include <QPushButton>
#include <QString>

#include <array>

class QLabel;

// The command the window reports to.
class CDlgOpMsrClient {
public:
    virtual ~CDlgOpMsrClient() = default;
    // The user chose a value (ready 1) or cancelled (ready 0, value 0, text empty).
    virtual void ckSetMeasureResult(int ready, double value, const QString& text) = 0;
    // The values are angles.
    virtual BOOL ckIsAngleValues() const = 0;
    // One value is asked for (the window opens with one row instead of three).
    virtual BOOL ckIsAngleRequest() const { return FALSE; }
    // Drawing units per input unit.
    virtual double ckGetMsrUnitScale() const { return 1.0; }
    // The drawing's scale (reference modes 1 and 3).
    virtual double ckGetMsrDrawScale() const { return 1.0; }
    // 1: angles in degrees, minutes and seconds.
    virtual int ckGetMsrAngleUnit() const { return 0; }
    // The drawing's plot scale text.
    virtual QString ckGetMsrPScaleText() const { return {}; }
};

// A mode button: caption beside a square marker, yellow with a green marker while pushed
// (BM_SETSTATE), else the button face with a red marker. A double-click reports
// BN_DOUBLECLICKED.
class CCheckButton : public QPushButton, public CKWnd {
public:
    explicit CCheckButton(QWidget* parent = nullptr);
    BOOL GetState() const { return m_bState; }
    void SetState(BOOL state);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    BOOL m_bState = 0;
};

// The frame: its close box is the dialog's Cancel.
class CFrmOpMsr : public CKMiniFrameWnd {
public:
    CFrmOpMsr() = default;
    ~CFrmOpMsr() override;

protected:
    void closeEvent(QCloseEvent* e) override;
};

class CDlgOpMsr : public CqnDialog {
public:
    static constexpr UINT kTemplateId = 6671;
    static constexpr int kMaxValues = 8;
    enum : int {
        IDC_GROUP = 6965,
        IDC_BTN0 = 7056,
        IDC_FIELD0 = 6968,
        IDC_SCALE_LABEL = 7121,
        IDC_SCALE = 6976,
        IDC_REF_LABEL = 7122,
        IDC_REF = 6967,
    };

    explicit CDlgOpMsr(QWidget* parent = nullptr);
    ~CDlgOpMsr() override;

    void ckSetClient(CDlgOpMsrClient* client) { m_pClient = client; }
    CDlgOpMsrClient* ckGetClient() const { return m_pClient; }
    // Creates the frame (hidden) over the parent frame window with the dialog in it, at the
    // stored place; FALSE when it cannot be made.
    BOOL ckCreateFrame(QWidget* mainFrame);
    BOOL ckHasFrame() const { return m_pFrame ? 1 : 0; }
    CFrmOpMsr* ckGetFrame() const { return m_pFrame; }
    // Shows the frame without activating it, first moved back inside the desktop; or hides it.
    void ckShow(BOOL show);
    BOOL ckIsShown() const { return (m_pFrame && m_pFrame->isVisible()) ? 1 : 0; }
    // Saves the place and destroys the frame; nothing without one.
    void ckClose();
    // n rows (0-8) in reference mode 0-3; lays out the controls below the rows.
    void ckSetFieldCount(int n, int mode);
    // Title (null keeps it; modes 1 and 2 put "注記用" in place of its first six characters),
    // group caption and the labels of the first rows (a null label hides its row).
    void ckSetLabels(const QString* title, const QString& caption, int n, const QString* labels);
    void ckSetLabels3(const QString* title, const QString& caption, const QString* l0, const QString* l1,
                      const QString* l2);
    // Stores and shows up to eight values (nothing without a client or a window).
    void ckSetValues(int n, const double* values);
    void ckSetValues3(double v0, double v1, double v2);
    // Angle flags of the first fields (non-zero: degrees; zero: a length in drawing units);
    // a change shows the stored values again.
    void ckSetAngleFlags(int n, const int* flags);
    void ckSetAngleFlags3(int f0, int f1, int f2);
    // Selects field index (0-7) as the reference value; the second argument is not used.
    void ckSetMode(int index, int unused);
    // Shows the first three stored values again (after a unit change).
    void ckShowStored();

    void OnOK() override;
    void OnCancel() override;
    BOOL OnInitDialog() override;
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;

    // ---- what the window holds ----
    int ckGetFieldCount() const { return m_nFields; }
    int ckGetMode() const { return m_nMode; }
    QString ckGetTitle() const;
    const QString& ckGetCaption() const { return m_strCaption; }
    const QString& ckGetLabel(int i) const { return m_aLabel[size_t(clampIndex(i))]; }
    // The stored value; an angle brought into 0-360.
    double ckGetValue(int i) const;
    const QString& ckGetFieldText(int i) const { return m_aText[size_t(clampIndex(i))]; }
    int ckGetSelected() const { return m_nSelected; }
    double ckGetRefValue() const { return m_dRef; }
    const QString& ckGetRefText() const { return m_strRef; }
    // The serial number of the last fill of values shown (0: none yet).
    int ckGetShowCount() const { return m_nShowCount; }

    // An angle brought into 0-360 (360 stays 360).
    static double ckNormalizeAngle(double a);
    // The frame's place from the stored text: "%d,%d" beyond the main window's size (or
    // empty) gives half its width and height.
    static CPoint ckPlaceFromText(const QString& text, const QSize& mainSize);

protected:
    void BuildTemplate() override;

private:
    static int clampIndex(int i) { return i < 0 ? 0 : (i >= kMaxValues ? kMaxValues - 1 : i); }
    QWidget* item(int id) const { return GetDlgItem(id); }
    void ckSavePlace();
    void ckSetControlTop(int id, int top);
    QString ckPScaleText() const;
    // Hands the result back to the client once, after the events in hand.
    void ckHandBack(int ready, double value, const QString& text);

    CDlgOpMsrClient* m_pClient = nullptr;
    std::array<int, kMaxValues> m_anAngle{};
    std::array<double, kMaxValues> m_adValue{};
    double m_dRef = 0.0;
    int m_nSelected = 0;
    int m_nMode = 0;
    std::array<QString, kMaxValues> m_aText{};
    QString m_strRef;
    std::array<CCheckButton*, kMaxValues> m_apBtn{};
    // Tops of 7121, 6976, 7122, 6967 and OK below the top of the eighth mode button.
    std::array<int, 5> m_anOffset{};

    QPointer<CFrmOpMsr> m_pFrame;
    int m_nFields = 0;
    int m_nShowCount = 0;
    QString m_strTitle;
    QString m_strCaption;
    std::array<QString, kMaxValues> m_aLabel{};
};

// x rounded by kiRound to CKUi::sm_nDecL decimals (a negative setting returns x).
double _kRoundLen(double x);
// x rounded by kiRound to min(CKUi::sm_nDecA, 9) decimals.
double _kRoundAng(double x);
// _kRoundS (CKUi::sm_nDecS decimals) is in ui/kit/list_head_sort.h.
