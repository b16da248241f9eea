#pragma once
// The PDF output settings: output area, how stroke fonts become PDF (polylines or a TrueType
// face), layer and line-width handling, monochrome output, fill and hatch greys and the
// document information, kept in section "PDFCVPRM" of "PdfParam.ini".

#include "platform/win_types.h"
#include "ui/kit/qn_dialog.h"
#include "ui/settings/profile_small.h"

#include <QSet>
#include <QString>
#include <QStringList>

class CqnComboBox;
class CkColorComboBox;

// The six greys of the fill and hatch lists (colour 250 + index).
extern const COLORREF kPdfGreys[6];

class CDlgFilePdfParam : public CqnDialog {
public:
    enum : UINT {
        IDD = 27347,
        IDC_AREA = 27324,
        IDC_POLY = 27322,
        IDC_TTF = 27323,
        IDC_FONT = 27315,
        IDC_LAYER = 27325,
        IDC_HIDELAYER = 27332,
        IDC_OFFLAYER = 27326,
        IDC_LWIDTH = 27331,
        IDC_MONO = 27333,
        IDC_PRINTIMAGE = 27334,
        IDC_FILL = 27336,
        IDC_HATCH = 27337,
        IDC_TITLE = 27327,
        IDC_AUTHOR = 27328,
        IDC_SUBJECT = 27329,
        IDC_KEYWORD = 27330,
    };

    explicit CDlgFilePdfParam(QWidget* parent = nullptr);
    ~CDlgFilePdfParam() override;

    // IDOK: every key written; IDCANCEL: nothing written; -1: "FontName.Lst" of the style
    // folder is missing or holds no line (after a box).
    int DoModal() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(UINT id, UINT code, QWidget* control) override;

    // The faces of the list file's lines that are installed, in file order: a face counts as
    // installed when it or the family it resolves to is an installed family.
    static QStringList ckInstalledListFaces(const QString& listText);

    int m_nArea = 0;
    int m_nStroke = 0; // 0: polylines, 1: TrueType
    QString m_strFace;
    int m_bLayer = 1, m_bHideLayer = 1, m_bOffLayer = 1, m_bLWidth = 0, m_bMono = 0;
    int m_nFill = -1, m_nHatch = -1;
    QString m_strTitle, m_strAuthor, m_strSubject, m_strKeyword;

protected:
    void BuildTemplate() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void enableLayers();
    void enableFont();

    QString m_strListText;
    CkProfilePdfParam m_profile;
};
