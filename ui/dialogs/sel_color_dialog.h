#pragma once
// CDlgSelColor: the colour picker (template 26156, "色選択"). It offers the 263 palette colours:
// the 8 system colours (positions 0-7), 247 fixed colours (8-254) and 8 user colours (255-262);
// a colour's MCOLOR index is its position plus 1. Three owner-drawn buttons (CBtnColorPal)
// show the large palette, the system strip and the user strip. Moving over a cell shows its
// number and RGB value in the status line, a click makes it current, a double click or Enter
// on a typed number or colour name confirms it.
//
// The colour controls construct it with no parent, SetMColor with the colour shown first,
// DoModal (IDOK when a colour was confirmed) and GetMColor.

#include "db/draw/mcolor.h"
#include "platform/geometry.h"
#include "ui/kit/ctrl_msg.h"
#include "ui/kit/kit_wnd.h"
#include "ui/kit/qn_dialog.h"

#include <QPushButton>

class CqnEdit;
class CDlgSelColor;

// The palette colour of a position 0-262 (the black-screen palette when the screen foreground
// is not black); 0 for any other position.
COLORREF _kPaletteColorAt(int position);

// One palette button: kind 0 the large palette (10 rows of 24 columns with a 12-pixel gap
// after the fifth row, and an extra column of seven cells 8 pixels to the right), kind 1 the
// system strip, kind 2 the user strip (8 cells each).
class CBtnColorPal : public QPushButton, public CKWnd {
public:
    CBtnColorPal(int kind, QWidget* parent = nullptr);

    // Cell size from the client size; the large palette is then resized to its raster
    // (25 cell widths + 8 by 10 cell heights + 12, position kept).
    void CalcCellSize();
    // The position under the client point, -1 for none (gaps, outside).
    int HitTest(const QPoint& pt) const;
    // The cell of a position in this button; false when it has none.
    bool CellRect(int position, QRect& cell) const;
    // Frames the position's cell (a position of another button, or -1, removes the frame).
    void DrawCurFrame(int position);

    int kind() const { return m_nKind; }
    int cellWidth() const { return m_nCellW; }
    int cellHeight() const { return m_nCellH; }
    int highlighted() const { return m_nHilite; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    CDlgSelColor* owner() const;
    int m_nKind;
    int m_nCellW = 0;
    int m_nCellH = 0;
    int m_nHilite = -1;
};

class CDlgSelColor : public CqnDialogAw {
public:
    static constexpr UINT IDD = 26156;
    static constexpr int IDC_EDIT = 27157, IDC_PALETTE = 27163, IDC_SYSTEM = 27300, IDC_USER = 27302,
                         IDC_STATUS = 27306, IDC_LABEL_COLOR = 27309, IDC_LABEL_USER = 27307,
                         IDC_LABEL_SYSTEM = 27308;
    static constexpr int kPositions = 263;

    explicit CDlgSelColor(QWidget* parent = nullptr);
    ~CDlgSelColor() override;

    // The colour's palette index becomes the current position; an index outside 1-263 leaves
    // no current position (no cell framed).
    void SetMColor(const MCOLOR& colour);
    // The current position's index with no direct colour (index 0 without a current position).
    MCOLOR GetMColor() const;

    // Shows a position in the status line; with select it becomes current: framed in its
    // button, the frames of the others removed, its number in the edit. Positions outside
    // 0-262 are ignored.
    void SetCurColor(int position, BOOL select, int = 0, int = 0);
    // The typed text as an index 1-263 (names, "Y1"-"Y8", a leading number), 0 when refused.
    int ParseColorText(const QString& text) const;

    BOOL OnInitDialog() override;
    // Enter in the number entry: the typed colour is chosen and the dialog ends.
    void DoEditEntkey(UINT id) override;

    int m_nCurIndex = 0;

protected:
    void BuildTemplate() override;

private:
    CqnEdit* m_edit = nullptr;
    CBtnColorPal* m_pPal[3] = {};
    CqnEntKeyMsgScope m_entKey{KWM_EDIT_ENTKEY};
};
