/*
 * Declares the page classes of a settings sheet, all built on CKPagSetBase. Every page overrides
 * the same steps: BuildTemplate to make its controls, OnInitDialog to prepare them,
 * ckShowWorkValues to show the current settings and DoDataExchange to move values between controls
 * and data. Private fields hold what a page exchanges with its controls. The general page also
 * watches events and leaving the page, and the pen and grid pages handle control commands
 * themselves through OnCmdMsg.
 */
#pragma once
// The seven pages of the environment sheet over CDlgSetEnvValue::sm_cZlWrk: general (text
// spacing and mode, plot scale, construction-line style, system-font width, panning), display
// switches, pens, grid, dimensioning modes, units and precisions, text ratios.

#include "ui/sheets/pag_set_base.h"

#include <QString>

class QObject;
class QEvent;

class CPagSetEnv_Comm : public CKPagSetBase {
public:
    // These ids identify controls within their page and have to agree with whatever else looks the
    // controls up by number.
    enum : int { IDC_TXTDH = 26813, IDC_TXTMODE = 26674, IDC_PSCALE = 26673, IDC_CLINE = 26672,
                 IDC_WINFONTW = 26675, IDC_PANMOVE = 26814, IDC_PANZOOM = 26815 };
    CPagSetEnv_Comm();
    void ckShowWorkValues() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    // By the property-page convention, returning FALSE keeps this page active and TRUE lets the
    // user leave it.
    BOOL OnKillActive() override;
    // Validates the plot scale text (message 2133 when out of range, the last valid text back
    // and the focus in the box); true when it is valid and stored.
    bool ckCheckPScale(bool showMessage);
    // Returns a reference to the member itself, so the caller sees later changes and must not keep
    // it longer than the page lives.
    const QString& lastValidScale() const { return m_strLastScale; }

protected:
    void BuildTemplate() override;
    // Qt passes in events of objects this page was installed on as a filter; returning true
    // withholds the event from the watched object.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    double m_dTxtDH = 0.0, m_dPanMove = 0.2, m_dPanZoom = 1.5;
    int m_nTxtMode = 0, m_nCLine = 0, m_nWinFontW = 0;
    QString m_strLastScale;
    bool m_bChecking = false;
};

class CPagSetEnv_Disp : public CKPagSetBase {
public:
    CPagSetEnv_Disp();
    void ckShowWorkValues() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

protected:
    void BuildTemplate() override;

private:
    int m_sw[11] = {};
};

class CPagSetEnv_Pen : public CKPagSetBase {
public:
    enum : int { IDC_COLOR1 = 26656, IDC_WIDTH1 = 26851, IDC_PENON = 26748, IDC_DISPPEN = 26746, IDC_DPENFIT = 26747 };
    CPagSetEnv_Pen();
    void ckShowWorkValues() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    // Called both for real commands and, with cmdUI set, for state queries; TRUE means the message
    // was handled here.
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;

protected:
    void BuildTemplate() override;

private:
    void showFit();
    double m_dWidth[8] = {};
    int m_bPenOn = 0, m_bDispPen = 0, m_bFit = 0;
};

class CPagSetEnv_Grid : public CKPagSetBase {
public:
    enum : int { IDC_TYPE = 26679, IDC_IX = 26800, IDC_IY = 26806, IDC_MRKX = 26799, IDC_MRKY = 26805,
                 IDC_IANGLE = 26804, IDC_IIX = 26803, IDC_IMRK = 26802, IDC_ORGX = 26811, IDC_ORGY = 26812,
                 IDC_SW = 27222 };
    CPagSetEnv_Grid();
    void ckShowWorkValues() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;

protected:
    void BuildTemplate() override;

private:
    void enableByType();
    int m_nType = 0, m_nSw = 0;
    // The starting values give the page a defined state until real settings are loaded.
    double m_dIX = 10, m_dIY = 10, m_dIAngleDeg = 30, m_dIIX = 10, m_dOrgX = 0, m_dOrgY = 0;
    short m_nMrkX = 5, m_nMrkY = 5, m_nIMrk = 5;
};

class CPagSetEnv_Dim : public CKPagSetBase {
public:
    CPagSetEnv_Dim();
    void ckShowWorkValues() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

protected:
    void BuildTemplate() override;

private:
    int m_nStd = 0, m_nStep = 0, m_nOrdd = 0, m_bBase = 0, m_bUnit = 0;
};

class CPagSetEnv_Unit : public CKPagSetBase {
public:
    CPagSetEnv_Unit();
    void ckShowWorkValues() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

protected:
    void BuildTemplate() override;

private:
    int m_nAngle = 0, m_nLength = 0, m_nDecA = 3, m_nDecL = 3, m_nDecC = 6;
};

class CPagSetEnv_TxRate : public CKPagSetBase {
public:
    CPagSetEnv_TxRate();
    void ckShowWorkValues() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

protected:
    void BuildTemplate() override;

private:
    // A BYTE holds 0 to 255, so a wider value would be cut off when stored here.
    BYTE m_byZOmit = 100, m_byCDiff = 50;
    int m_nDecUp = 0, m_nPoinTx = 0;
};
