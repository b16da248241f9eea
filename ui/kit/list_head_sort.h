#pragma once
// Sorting a report list by a click on its header, and the S-value format of measured and
// entered values.
//
// CButtonHead watches a list's header row: a left-button release there (after the list's own
// handling) names the column under the click, found by adding the column widths from the first
// column's left edge (so a list scrolled sideways counts) until they pass the click. Rows sort by the texts of a column: texts of digits, signs
// and points only are numbers and sort by value before every other text; other texts compare
// code unit by code unit.

#include <QObject>
#include <QString>

#include <functional>

class CListCtrl;

// 1 when text is not empty and holds only digits, "+", "-" and ".".
bool _kIsNumberText(const QString& text);
// Below zero, zero or above zero as a sorts before, with or after b (a total order).
int kCompareCellTexts(const QString& a, const QString& b);
// Reorders the rows of the list by the texts of column col (stable; descending when not
// ascending); every cell and the row data move with their rows; no row stays selected.
void kSortListRows(CListCtrl& list, int col, bool ascending);

// value rounded to the S-decimal count (CKUi::sm_nDecS).
double _kRoundS(double value);
// The S-value text: "%g" when that text has no "." or exactly the S-decimal count of digits
// after it; else "%.Nf" with N the position of the "." plus the S-decimal count.
QString kFormatSValue(double value);

class CButtonHead : public QObject {
public:
    // Watches the list's header; onClick gets the column clicked (never -1).
    CButtonHead(CListCtrl* list, std::function<void(int)> onClick);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CListCtrl* m_pList;
    std::function<void(int)> m_onClick;
    bool m_bInside = false;
};
