/*
 * Builds a popup menu whose items can be plain actions, coloured header lines or a grid of picture
 * cells. AppendIconGrid stores the cell and value lists and puts an IconGrid widget into the menu;
 * the widget reads what it paints back from the menu. A left click goes through NoteClick, which
 * keeps the point, and GetGridValue later turns that point into a value. Painting, CellAt and
 * CellCentre share one geometry, a cell plus one pixel of gap from the same origin, and must be
 * changed together.
 */
#include "ui/frame/menu_ex.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QWidgetAction>

#include <algorithm>

namespace {

constexpr int kGridLeft = 20, kGridTop = 2;

// A header line: the text on a warm background, 2 pixels in from the sides.
class HeaderLine : public QWidget {
public:
    HeaderLine(const QString& text, QWidget* parent) : QWidget(parent), m_text(text) {
        const QFontMetrics fm(font());
        // The text starts 22 pixels in, so the 44 extra pixels leave 22 on either side; a text 100
        // wide gives a widget 144 wide.
        setFixedSize(fm.horizontalAdvance(m_text) + 4 + 2 * kGridLeft, fm.height() + 8);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(255, 223, 127));
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(rect().adjusted(2 + kGridLeft, 1, -2, -1), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   m_text);
    }

private:
    QString m_text;
};

// The icon grid of a menu.
class IconGrid : public QWidget {
public:
    IconGrid(CkExMenuEx* menu, QAction* action) : m_menu(menu), m_action(action) {
        // The fixed size comes from the menu's cell size, columns and rows, so these must be set
        // before the widget is made.
        const QSize c = menu->CellSize();
        setFixedSize((menu->Columns() + 1) * (c.width() + 1) + kGridLeft, menu->Rows() * (c.height() + 1) + 3);
        setMouseTracking(true);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QSize c = m_menu->CellSize();
        const int cols = std::max(m_menu->Columns(), 1);
        // Value gives 0 at the end of the list, which stops the walk; -1 cells are skipped but
        // still take up their place.
        for (int k = 0; m_menu->Value(k) != 0; ++k) {
            const int v = m_menu->Value(k);
            if (v < 0) continue;
            const QRect cell(kGridLeft + (k % cols) * (c.width() + 1), kGridTop + (k / cols) * (c.height() + 1),
                             c.width(), c.height());
            // Current is compared with the cell's value, hover with its index; the current cell
            // keeps its highlight under the cursor.
            if (v == m_menu->Current()) p.fillRect(cell, palette().color(QPalette::Highlight));
            else if (m_menu->CellAt(m_hover) == k) p.fillRect(cell, palette().color(QPalette::Midlight));
            const int pic = m_menu->ValueIndex(v);
            if (m_menu->Images() && pic >= 0 && pic < m_menu->Images()->size())
                p.drawPixmap(cell.topLeft(), m_menu->Images()->at(pic));
        }
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        m_hover = e->position().toPoint();
        update();
    }
    void leaveEvent(QEvent*) override {
        // A point left of the grid's origin makes CellAt give -1, so no cell is painted as
        // hovered.
        m_hover = QPoint(-1, -1);
        update();
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton) return;
        // The point is noted before the action fires, so a slot on triggered can already ask
        // GetGridValue, and before the menu closes, while the widget's screen position still
        // holds.
        m_menu->NoteClick(e->position().toPoint());
        m_action->trigger();
        m_menu->close();
    }

private:
    CkExMenuEx* m_menu;
    QAction* m_action;
    QPoint m_hover{-1, -1};
};

// One picture of the view picker: a small box with the face of the view filled.
QPixmap viewPicture(int v) {
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    if (v <= 0 || v > 9) return pm;
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QColor line(40, 40, 40), face(60, 120, 220);
    // Front square, top and right faces of a box in cabinet view.
    const QPolygon front({QPoint(3, 7), QPoint(13, 7), QPoint(13, 17), QPoint(3, 17)});
    const QPolygon top({QPoint(3, 7), QPoint(7, 3), QPoint(17, 3), QPoint(13, 7)});
    const QPolygon right({QPoint(13, 7), QPoint(17, 3), QPoint(17, 13), QPoint(13, 17)});
    p.setPen(Qt::NoPen);
    p.setBrush(face);
    switch (v) {
    case 1: p.drawPolygon(top); break;                      // plan
    case 2: p.drawPolygon(top), p.drawPolygon(front), p.drawPolygon(right); break; // isometric
    case 3: p.setBrush(face.darker(150)), p.drawPolygon(front); break; // back
    case 4: p.fillRect(QRect(3, 7, 3, 11), face); break;    // left
    case 5: p.drawPolygon(front); break;                     // front
    case 6: p.drawPolygon(right); break;                     // right
    case 7: p.fillRect(QRect(3, 7, 5, 5), face); break;      // A
    case 8: p.fillRect(QRect(8, 12, 5, 5), face); break;     // B
    case 9: p.fillRect(QRect(3, 15, 11, 3), face); break;    // bottom
    default: break;
    }
    // The outline comes last, so that the filled faces do not cover its lines.
    p.setPen(line);
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(front);
    p.drawPolyline(QPolygon({QPoint(3, 7), QPoint(7, 3), QPoint(17, 3), QPoint(17, 13), QPoint(13, 17)}));
    p.drawLine(QPoint(13, 7), QPoint(17, 3));
    return pm;
}

} // namespace

CkExMenuEx::CkExMenuEx(QWidget* owner) : QMenu(owner), m_pOwner(owner) {}

CkExMenuEx::~CkExMenuEx() = default;

QAction* CkExMenuEx::AppendItem(unsigned flags, int id, const QString& text) {
    QAction* a = nullptr;
    if (flags & kOwnerDraw) {
        m_arrIds.append(id);
        m_arrTexts.append(text);
        auto* wa = new QWidgetAction(this);
        // The action takes ownership of the widget, which is why it gets no parent.
        wa->setDefaultWidget(new HeaderLine(text, nullptr));
        wa->setText(text);
        addAction(wa);
        a = wa;
    } else {
        a = addAction(text);
    }
    a->setData(id);
    a->setObjectName(QString::number(id));
    if (flags & kGrayed) a->setEnabled(false);
    if (flags & kChecked) {
        a->setCheckable(true);
        a->setChecked(true);
    }
    return a;
}

QAction* CkExMenuEx::AppendIconGrid(unsigned flags, int id, const int* cells, const int* values,
                                    const QList<QPixmap>* images, int columns, int current) {
    // There is one set of grid fields, so a second grid in the same menu replaces the data of the
    // first. The lists and pictures are kept as pointers and must outlive the menu's use of them.
    m_nGridId = id;
    m_pCells = cells;
    m_pValues = values;
    m_pImages = images;
    m_nColumns = std::max(columns, 1);
    m_nCurrent = current;
    m_sizeCell = images && !images->isEmpty() ? images->first().size() : QSize(20, 20);
    // A click noted on an earlier grid must not count for this one.
    m_rcGrid = QRect();
    m_bClicked = false;
    auto* wa = new QWidgetAction(this);
    wa->setData(id);
    wa->setObjectName(QString::number(id));
    auto* grid = new IconGrid(this, wa);
    wa->setDefaultWidget(grid);
    if (flags & kGrayed) wa->setEnabled(false);
    m_pGrid = grid;
    addAction(wa);
    return wa;
}

int CkExMenuEx::Rows() const {
    int n = 0;
    while (m_pCells && m_pCells[n] != 0) ++n;
    // Rounds up to whole rows: the picker's 12 cells in 5 columns give (12 + 4) / 5 = 3.
    return (n + m_nColumns - 1) / m_nColumns;
}

// Checks the entries up to the cell one by one, so an index past the closing 0 gives 0 and does
// not read beyond the list.
int CkExMenuEx::Value(int cell) const {
    if (!m_pCells || cell < 0) return 0;
    for (int k = 0; k <= cell; ++k)
        if (m_pCells[k] == 0) return 0;
    return m_pCells[cell];
}

// The position of a value is also the number of its picture; with -1 the cell is painted without
// one.
int CkExMenuEx::ValueIndex(int value) const {
    for (int p = 0; m_pValues && m_pValues[p] != 0; ++p)
        if (m_pValues[p] == value) return p;
    return -1;
}

int CkExMenuEx::CellAt(const QPoint& pt) const {
    if (!m_pCells || pt.x() < kGridLeft || pt.y() < kGridTop) return -1;
    // With 20 by 20 cells and 3 columns, the point (51, 33) gives column 31 / 21 = 1 and row 31 /
    // 21 = 1, so cell 4. The gap pixel right of and below a cell counts as part of it.
    const int col = (pt.x() - kGridLeft) / (m_sizeCell.width() + 1);
    const int row = (pt.y() - kGridTop) / (m_sizeCell.height() + 1);
    if (col >= m_nColumns) return -1;
    const int cell = col + row * m_nColumns;
    return Value(cell) != 0 ? cell : -1;
}

QPoint CkExMenuEx::CellCentre(int cell) const {
    return QPoint(kGridLeft + (cell % m_nColumns) * (m_sizeCell.width() + 1) + m_sizeCell.width() / 2,
                  kGridTop + (cell / m_nColumns) * (m_sizeCell.height() + 1) + m_sizeCell.height() / 2);
}

void CkExMenuEx::NoteClick(const QPoint& gridLocal) {
    m_ptClick = gridLocal;
    m_bClicked = true;
    if (m_pGrid) m_rcGrid = QRect(m_pGrid->mapToGlobal(QPoint(0, 0)), m_pGrid->size());
}

int CkExMenuEx::GetGridValue() const {
    if (!m_bClicked) return -1;
    const int cell = CellAt(m_ptClick);
    return cell < 0 ? -1 : Value(cell);
}

const int* CkExMenuEx::ViewPickerCells() {
    static const int cells[] = {-1, -1, 1, 2, 3, 4, 5, 6, 7, 8, 9, -1, 0};
    return cells;
}

const int* CkExMenuEx::ViewPickerValues() {
    // The 10 fills position 0, where a 0 would end the list at once; with it, view v sits at
    // position v and gets picture v.
    static const int values[] = {10, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0};
    return values;
}

const QList<QPixmap>& CkExMenuEx::ViewPickerImages() {
    // Built on the first call, as pixmaps need a running application object.
    static const QList<QPixmap> images = [] {
        QList<QPixmap> l;
        for (int v = 0; v < 10; ++v) l.append(viewPicture(v));
        return l;
    }();
    return images;
}
