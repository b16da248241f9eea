#pragma once
// A popup menu with header lines (owner-drawn texts on a warm background) and an icon grid,
// such as the symbol list's projection-view picker: cells of pictures, one of them drawn as
// selected; after the menu closed on the grid, GetGridValue gives the value of the cell that
// was clicked.

#include <QList>
#include <QMenu>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QString>

class CkExMenuEx : public QMenu {
public:
    // Owner-drawn items carry this flag (MF_OWNERDRAW).
    static constexpr unsigned kOwnerDraw = 0x0100;
    static constexpr unsigned kGrayed = 0x0001;
    static constexpr unsigned kChecked = 0x0008;

    explicit CkExMenuEx(QWidget* owner);
    ~CkExMenuEx() override;

    // A plain item, or with kOwnerDraw a header line drawn by the menu. Returns its action.
    QAction* AppendItem(unsigned flags, int id, const QString& text);
    // The grid: cells row by row (a value, or -1 for an empty cell; ends with 0), the values
    // shown by picture p at position p (ends with 0), the pictures, the columns and the
    // value drawn as selected.
    QAction* AppendIconGrid(unsigned flags, int id, const int* cells, const int* values,
                            const QList<QPixmap>* images, int columns, int current);
    // After the menu closed on the grid: the value of the clicked cell; -1 for an empty
    // cell, a point outside the cells or no point noted.
    int GetGridValue() const;

    // The grid's rectangle in screen coordinates once noted, and the cell at a grid-local point.
    QRect GridRect() const { return m_rcGrid; }
    int CellAt(const QPoint& gridLocal) const;
    // The grid's point of a cell's centre (grid-local), for a cell index row by row.
    QPoint CellCentre(int cell) const;
    QWidget* GridWidget() const { return m_pGrid; }
    int GridId() const { return m_nGridId; }

    // Notes where the cursor was when a cell was clicked (the grid calls it).
    void NoteClick(const QPoint& gridLocal);

    // The projection-view picker: its cells and pictures (picture v shows view v).
    static const int* ViewPickerCells();
    static const int* ViewPickerValues();
    static const QList<QPixmap>& ViewPickerImages();

    QSize CellSize() const { return m_sizeCell; }
    int Columns() const { return m_nColumns; }
    int Rows() const;
    int Current() const { return m_nCurrent; }
    int Value(int cell) const;
    const QList<QPixmap>* Images() const { return m_pImages; }
    int ValueIndex(int value) const;

private:
    QWidget* m_pOwner;
    QList<int> m_arrIds;
    QList<QString> m_arrTexts;
    int m_nGridId = 0;
    int m_nColumns = 1;
    const int* m_pValues = nullptr;
    const int* m_pCells = nullptr;
    const QList<QPixmap>* m_pImages = nullptr;
    int m_nCurrent = -1;
    QSize m_sizeCell;
    QRect m_rcGrid;
    QPoint m_ptClick{-1, -1};
    bool m_bClicked = false;
    QWidget* m_pGrid = nullptr;
};
