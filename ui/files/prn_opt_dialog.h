#pragma once
// "出力設定": how the print preview places, divides and prints the drawing (paper offset,
// sheet grid, glue width and lines, pen and colour options, print to file), with the
// printer, paper and orientation shown, the printer setup, and the registration of the
// current printer as the program's default printer.

#include "ui/kit/qn_dialog.h"

#include <QString>

// The name of a paper code (1-120); unknown codes give "幅%dmm × 高さ%dmm" of the size given.
QString Zilui_PaperName(int code, int widthMM, int heightMM);

class CDlgSetPrnOpt : public CqnDialog {
public:
    static constexpr UINT IDD = 26011;
    static constexpr int IDC_OFFX = 26734, IDC_OFFY = 26735, IDC_SIZE = 26737, IDC_NODIV = 26730, IDC_DIV = 26738,
                         IDC_COLS = 26731, IDC_ROWS = 26739, IDC_GLUE = 26844, IDC_GLUELINE = 26747,
                         IDC_TOFILE = 26743, IDC_PENNO = 26740, IDC_PENWIDTH = 26742, IDC_BLACKWHITE = 26741,
                         IDC_GRAY = 26749, IDC_RASTER = 26748, IDC_PRINTER = 26744, IDC_PAPER = 26745,
                         IDC_ORIENT = 26746, IDC_AUTODIV = 58128, IDC_SETUP = 10, IDC_REGISTER = 27163;

    explicit CDlgSetPrnOpt(QWidget* parent = nullptr);

    double m_dOffX = 0.0, m_dOffY = 0.0;
    double m_dRegW = 10.0, m_dRegH = 10.0;
    int m_nDivided = 0;
    int m_nCols = 1, m_nRows = 1;
    double m_dGlue = 0.0, m_dMinGlue = 0.0;
    int m_nAutoCols = 1, m_nAutoRows = 1;
    int m_bGlueLine = 0;
    int m_bToFile = 0;
    int m_bPenNo = 0, m_bPenWidth = 0, m_bBlackWhite = 0, m_bGray = 0, m_bRaster = 1;
    // The printer: name, paper code, orientation (2 landscape) and physical size in mm (0:
    // unknown); without a printer the setup button is disabled and registration refused.
    int m_bHasPrinter = 0;
    QString m_strPrinter;
    int m_nPaperCode = 0, m_nOrient = 1, m_nPaperWmm = 0, m_nPaperHmm = 0;
    int m_bPrinterChanged = 0;

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;

protected:
    void BuildTemplate() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void ckPenRules(int changed);
    void ckShowPrinter();
    void OnPrinterSetup();
    void OnRegister();

    int m_bToFileAtOpen = 0;
};
