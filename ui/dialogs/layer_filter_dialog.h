#pragma once
// CDlgLayerFilter: the layer dialog ("レイヤ設定", template 26063). It works on a copy of the
// drawing's 255 layers plus one row for markup entities: shown, readable-only and display-only
// locks, confirmation colours and comments, the active layer and the active-only switch, four
// display switches and two lock colours of the environment. Two views: the comment list and
// the image list (eight layer thumbnails, CBtnLayerView). Comments go to and come from a text
// file, colours and switches to and from a layer-colour file. The table and the environment are
// written back on OK only.
//
// CDlgLayerRange (template 26078) asks for a layer range text; all instances share one
// remembered text.

#include "db/core/pic_info.h"
#include "db/draw/mcolor.h"
#include "platform/win_types.h"
#include "ui/kit/qn_dialog.h"

#include <QImage>
#include <QPushButton>

#include <array>
#include <memory>
#include <vector>

class CZlBase;
class CkColorComboBox;
class CkEditListCtrlJ;
class CqnEdit;
class CDlgLayerFilter;
class QScrollBar;

// A layer thumbnail: the row's picture (cached by the dialog) in a raised or, for the active
// layer, sunken edge.
class CBtnLayerView : public QPushButton, public CKWnd {
public:
    explicit CBtnLayerView(CDlgLayerFilter* owner, QWidget* parent = nullptr);
    // 0-based row shown (-1 none; the markup row is the last one).
    int m_nLayer = -1;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    CDlgLayerFilter* m_pOwner;
};

class CDlgLayerFilter : public CqnDialog {
public:
    static constexpr UINT IDD = 26063;
    static constexpr int IDC_ACTIVE = 26823, IDC_ACTIVE_ONLY = 7111, IDC_VIEW_CMT = 26960,
                         IDC_VIEW_IMG = 26961, IDC_LIST = 26944, IDC_SHOW0 = 26750, IDC_SCROLL = 26970,
                         IDC_CMT_LABEL = 26981, IDC_COMMENT = 26822, IDC_FRAME = 26980, IDC_BACK_SW = 27301,
                         IDC_BACK_COLOR = 27304, IDC_ONLY_SW = 27303, IDC_ONLY_COLOR = 27305,
                         IDC_CONF_SW = 27302, IDC_MARKUP_SW = 27306, IDC_SHOW_ALL = 26507,
                         IDC_HIDE_ALL = 26506, IDC_INVERT = 26517, IDC_SHOW_RANGE = 26511,
                         IDC_HIDE_RANGE = 26512, IDC_CMT_WRITE = 26513, IDC_CMT_READ = 26514,
                         IDC_COL_WRITE = 26515, IDC_COL_READ = 26516;
    // Thumbnails in slot order: upper row, then lower row.
    static constexpr int kImageIds[8] = {26501, 26503, 26504, 26505, 26502, 26508, 26509, 26510};
    static constexpr int kMaxComment = 40;
    // List notification message.
    static constexpr UINT kNotifyMsg = 1124;

    explicit CDlgLayerFilter(QWidget* parent = nullptr);
    ~CDlgLayerFilter() override;

    // ---- The caller's members
    int m_nIDHelp = 0;
    CZlBase* m_pDrawing = nullptr;
    CZlLayer* m_pLayers = nullptr;
    int m_nLayerCount = 0;
    int m_nActiveLayer = 1;
    int m_nView = 0;
    int m_bActiveOnly = 0;
    int m_bChanged = 0;

    // ---- The dialog's state
    QString m_strComment;
    int m_abShow[8] = {};
    int m_bBackColor = 0, m_bOnlyColor = 0, m_bConfColor = 0, m_bHideMarkup = 0;
    MCOLOR m_clrBack, m_clrOnly;
    std::vector<CZlLayer> m_pWork;
    // Thumbnail cache by row (null image until drawn).
    std::vector<QImage> m_apImage;
    int m_nTopRow = 0;
    int m_nTopMax = 0;
    int m_nPageRows = 8;

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint pt) override;

    void OnRdLfltCmd();
    void OnRdLfltImg();
    void OnBnCmtWr();
    void OnBnCmtRd();
    void OnBnColWr();
    void OnBnColRd();
    void OnBnBackShow();
    void OnKillfocusEdLfltLayerno();
    void OnKillfocusEdLfltCmnt();
    // Scroll codes of a vertical scroll bar (SB_LINEUP ... SB_BOTTOM) and the thumb position.
    void OnVScroll(UINT code, int pos);

    // List rows -> working table, working table -> list (full 0, partial 1).
    void GetListDetail();
    void SetListDetail(int partial);
    void DoScroll(int first, int force);
    void ChangeDisplayLayer(int row, int col, int state);
    void ChangeActiveLayer(int row);
    // Rows a..b (-1: first / last row; -2, -2: refresh only) shown or hidden.
    void SetCheck(int show, int a, int b, int refresh);
    // Each item of a range text, then one refresh.
    void SetCheck(int show, const QString& range);
    void SetCheckReverse();

    // The thumbnail of a row: cached, or drawn now and cached (thumbnails are never redrawn
    // while the dialog lives). A null image without a drawing.
    QImage LayerImage(int row, const QSize& size);

    // Comment file text: "%d,%s\r\n" per layer 1-255.
    static QString CommentFileText(const CZlLayer* layers);
    // Applies a comment file text to layers 1-255: "n,comment" lines (comment cut to 40
    // characters); lines without a comma or with n outside 1-255 are skipped. Lines end with
    // CR LF or LF; a last line without an end counts. The number of comments set.
    static int ApplyCommentText(const QString& text, CZlLayer* layers);

    // The markup row (0-based), the layer count including it.
    int MarkupRow() const { return m_nLayerCount - 1; }
    bool ListShown() const;

protected:
    void BuildTemplate() override;

private:
    void ShowImageControls(bool show);
    void CommentListSetup();
    // Show box k -> working table for the rows of the current page.
    void TakeShowBoxes();
    void RedrawRow(int row);
    void EnableColourCombos();

    CkEditListCtrlJ* m_lstLayers = nullptr;
    CqnEdit* m_edActive = nullptr;
    CqnEdit* m_edComment = nullptr;
    CBtnLayerView* m_abtnImage[8] = {};
    QScrollBar* m_sbImages = nullptr;
    CkColorComboBox* m_cbBackColor = nullptr;
    CkColorComboBox* m_cbOnlyColor = nullptr;
    int m_nShownView = -1;
};

class CDlgLayerRange : public CqnDialog {
public:
    static constexpr UINT IDD = 26078;
    static constexpr int IDC_RANGE = 26863, kMaxRange = 38;

    explicit CDlgLayerRange(QWidget* parent = nullptr);

    int m_nIDHelp = IDD;
    QString m_strRange;
    const char16_t* m_pszTitle = nullptr;

    // The range text every instance starts from ("1-255" at start).
    static QString& RememberedRange();

    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    void BuildTemplate() override;
};
