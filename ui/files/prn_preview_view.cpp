/*
 * Shows the divided print on screen and draws the same sheets on a printer. Toolbar, drag and
 * dialog actions change m_layout and normally go through ckRelayout, which recalculates the
 * millimetre layout and then the pixel rectangles in m_sheets. paintEvent draws from both and
 * leaves behind m_frame, the area in which a drag can start. m_sheets and m_layout.m_pages share
 * one index, row by row from the top left. Printing works from a finished layout without the
 * widget's state: ckPrintPagesOn draws the pages, and CPrnPvwPrintStatus supplies the test that
 * lets the user stop it.
 */
#include "ui/files/prn_preview_view.h"

#include "db/draw/kui.h"
#include "res/zil_res.h"
#include "ui/files/prn_opt_dialog.h"
#include "ui/settings/profile_work_memo.h"
#include "ui/frame/ex_app.h"
#include "ui/frame/ex_frame.h"
#include "ui/frame/frame_msgs.h"
#include "ui/kit/ctrl_id.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Pixels left free around the sheets and between them.
constexpr int kMargin = 8;

} // namespace

// Builds the toolbar and ties its entries to the layout methods. The m_print, m_close and
// m_settings callbacks are looked up at the click, so they can be set after construction, and an
// unset one makes its button do nothing.
CkPrnPreviewView::CkPrnPreviewView(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pBar = new QToolBar(this);
    const auto add = [this](int id, const QString& text, std::function<void()> run) {
        QAction* a = m_pBar->addAction(text);
        tvui::SetDlgCtrlID(a, id);
        QObject::connect(a, &QAction::triggered, this, [run] { run(); });
        return a;
    };
    add(ID_PREVIEW_PRINT, QStringLiteral("印刷(&P)..."), [this] {
        if (m_print) m_print();
    });
    add(ID_PREVIEW_CLOSE, QStringLiteral("閉じる(&C)"), [this] {
        if (m_close) m_close();
    });
    m_pBar->addSeparator();
    m_pNext = add(ID_NEXT, QStringLiteral("次ページ(&N)"), [this] { ckNextPage(1); });
    m_pPrev = add(ID_PREV, QStringLiteral("前ページ(&V)"), [this] { ckNextPage(-1); });
    m_pNumPage = add(ID_NUMPAGE, QStringLiteral("1 ページ(&O)"), [this] { ckSetZoomed(!m_bZoomed); });
    add(ID_AUTODIV, QStringLiteral("自動分割"), [this] { ckRelayout(1, 1); });
    add(ID_DIVSET, QStringLiteral("設定(&S)"), [this] {
        if (m_settings) m_settings();
    });
    m_pBar->addSeparator();
    auto* label = new QLabel(QStringLiteral("図形倍率(&B):"), m_pBar);
    m_pBar->addWidget(label);
    m_pScale = new QComboBox(m_pBar);
    m_pScale->setEditable(true);
    m_pScale->addItems({QStringLiteral("25%"), QStringLiteral("50%"), QStringLiteral("100%"), QStringLiteral("200%"),
                        QStringLiteral("400%")});
    m_pScale->setCurrentIndex(2);
    m_pScale->setMinimumWidth(110);
    tvui::SetDlgCtrlID(m_pScale, ID_SCALE);
    label->setBuddy(m_pScale);
    m_pBar->addWidget(m_pScale);
    // activated reports a choice by the user, not setCurrentIndex, so ckShowScale can select an
    // item without entering the scale again.
    QObject::connect(m_pScale, &QComboBox::activated, this, [this](int index) { ckEnterScale(m_pScale->itemText(index)); });
    QObject::connect(m_pScale->lineEdit(), &QLineEdit::returnPressed, this,
                     [this] { ckEnterScale(m_pScale->lineEdit()->text()); });
    m_pBar->addSeparator();
    add(ID_CENTER, QStringLiteral("中央配置(&M)"), [this] { ckRelayout(2, 1); });
    layout->addWidget(m_pBar);
    // Keeps the bar at the top; the space below has no child widget and is painted by paintEvent.
    layout->addStretch(1);
    // Without tracking, move events come only while a button is down, and the coordinates and
    // cursor would not follow the pointer.
    setMouseTracking(true);
    setMinimumSize(480, 360);
    ckShowPageState();
}

// Selects the current magnification in the box, adding an item if its text is not listed yet.
// Items hold the rounded text, so picking one again can set a slightly different value: 1.234 is
// listed as 123%, which reads back as 1.23.
void CkPrnPreviewView::ckShowScale() {
    const QString text = CkPrnLayout::ScaleText(m_layout.m_dScale);
    int index = m_pScale->findText(text);
    if (index < 0) {
        m_pScale->addItem(text);
        index = m_pScale->count() - 1;
    }
    m_pScale->setCurrentIndex(index);
    m_pScale->setEditText(text);
}

// Applies a typed or picked magnification. Blank text is ignored; an unusable entry gets the
// message and the box returns to the value in force.
void CkPrnPreviewView::ckEnterScale(const QString& text) {
    if (text.trimmed().isEmpty()) return;
    const double s = CkPrnLayout::ParseScale(text);
    if (!(s > 0.0)) {
        _ZilMessageBox(2131, MB_OK | MB_ICONEXCLAMATION);
        ckShowScale();
        return;
    }
    m_layout.ckChangeScale(s);
    // A new magnification starts again from one sheet. Kind 2 keeps it, whereas kind 0 would
    // replace it with a fitted one.
    m_layout.m_nCols = m_layout.m_nRows = 1;
    ckRelayout(2, 0);
}

// The common path after a change to the layout, and its order matters: RecalcLayout may alter the
// grid, so the page number is clamped to the new count before ckComputeSheets uses it to place the
// zoomed sheet.
void CkPrnPreviewView::ckRelayout(int kind, int centre) {
    m_layout.RecalcLayout(kind, centre);
    const int pages = std::max(1, m_layout.m_nCols * m_layout.m_nRows);
    m_nCurPage = std::clamp(m_nCurPage, 1, pages);
    ckShowScale();
    ckComputeSheets();
    ckShowPageState();
    update();
}

void CkPrnPreviewView::ckChangeGrid(int cols, int rows) {
    cols = std::clamp(cols, 1, CkPrnLayout::kMaxDivide);
    rows = std::clamp(rows, 1, CkPrnLayout::kMaxDivide);
    // This branch does not recalculate the layout, so a caller that has also changed the offset or
    // glue must use ckRelayout instead, as ckRunSettings does.
    if (cols == m_layout.m_nCols && rows == m_layout.m_nRows) {
        // The same grid: one sheet is shown large, a divided grid shows all its sheets.
        m_bZoomed = cols * rows == 1;
        m_nCurPage = 1;
        ckComputeSheets();
        ckShowPageState();
        update();
        return;
    }
    m_layout.m_nCols = cols;
    m_layout.m_nRows = rows;
    m_bZoomed = false;
    m_nCurPage = 1;
    ckRelayout(2, 0);
}

QString CkPrnPreviewView::ckPageText() const {
    const int pages = m_layout.m_nCols * m_layout.m_nRows;
    if (m_bZoomed) return QStringLiteral("ﾍﾟｰｼﾞ %1/%2").arg(m_nCurPage).arg(pages);
    return QStringLiteral("%1 ﾍﾟｰｼﾞ").arg(pages);
}

void CkPrnPreviewView::ckSetZoomed(bool zoomed) {
    m_bZoomed = zoomed;
    // The page is reset here, so zooming in again starts at the first sheet.
    if (!zoomed) m_nCurPage = 1;
    ckComputeSheets();
    ckShowPageState();
    update();
}

// Moves by step and stops at the first and last sheet without wrapping; 1 on the last page does
// nothing. In the view of the whole grid there is no current page to move.
void CkPrnPreviewView::ckNextPage(int step) {
    const int pages = std::max(1, m_layout.m_nCols * m_layout.m_nRows);
    if (!m_bZoomed) return;
    const int page = std::clamp(m_nCurPage + step, 1, pages);
    if (page == m_nCurPage) return;
    m_nCurPage = page;
    ckComputeSheets();
    ckShowPageState();
    update();
}

void CkPrnPreviewView::ckShowPageState() {
    const int pages = std::max(1, m_layout.m_nCols * m_layout.m_nRows);
    if (m_pNumPage) {
        m_pNumPage->setEnabled(pages > 1);
        // The text names the view a click will switch to, not the one on show.
        m_pNumPage->setText(m_bZoomed ? QStringLiteral("全ページ(&A)") : QStringLiteral("1 ページ(&O)"));
    }
    if (m_pNext) m_pNext->setEnabled(m_bZoomed && m_nCurPage < pages);
    if (m_pPrev) m_pPrev->setEnabled(m_bZoomed && m_nCurPage > 1);
    const QString text = ckPageText();
    // Without a status callback the text goes out as a frame message.
    if (m_status) m_status(text);
    else zilmsg::send(zilmsg::DispMsg{0, text});
}

// Converts a widget point to millimetres from the bottom left corner of the sheet under it, with y
// upwards. At 2 pixels per mm, a point 100 pixels from the left and 94 above the bottom gives (50,
// 47). Off the sheets it returns false with paper at (0, 0).
bool CkPrnPreviewView::ckScreenToPaper(QPoint at, QPointF& paper) const {
    paper = QPointF(0.0, 0.0);
    const CPrnPaperMetrics& p = m_layout.m_paper;
    if (!p.valid()) return false;
    for (const QRect& r : m_sheets) {
        if (r.isEmpty() || !r.contains(at)) continue;
        paper = QPointF(double(at.x() - r.left()) / r.width() * p.paperW,
                        double(r.top() + r.height() - at.y()) / r.height() * p.paperH);
        return true;
    }
    return false;
}

QRect CkPrnPreviewView::ckArea() const {
    // QRect's bottom() is the last row inside the rectangle, so the free area starts one below it.
    const int top = m_pBar ? m_pBar->geometry().bottom() + 1 : 0;
    return QRect(0, top, width(), std::max(0, height() - top));
}

QRect CkPrnPreviewView::ckSheetRect(int index) const {
    return index >= 0 && index < int(m_sheets.size()) ? m_sheets[size_t(index)] : QRect();
}

// Places the sheets in pixels and sets m_dPixPerMM, the scale shared by painting and dragging. It
// must run again whenever the window, paper, grid, zoom or page changes. Without a valid paper the
// list stays empty and no sheet is drawn.
void CkPrnPreviewView::ckComputeSheets() {
    m_sheets.clear();
    const CPrnPaperMetrics& p = m_layout.m_paper;
    if (!p.valid()) return;
    const QRect area = ckArea();
    const int cols = m_layout.m_nCols, rows = m_layout.m_nRows;
    if (m_bZoomed) {
        // One sheet, as large as the window holds it; the others are not shown.
        m_dPixPerMM = std::max(1e-3, std::min(double(area.width() - 2 * kMargin) / p.paperW,
                                              double(area.height() - 2 * kMargin) / p.paperH));
        const int w = std::max(1, int(p.paperW * m_dPixPerMM)), h = std::max(1, int(p.paperH * m_dPixPerMM));
        // The other sheets keep an empty rectangle, so the index still matches m_pages; paintEvent
        // and ckScreenToPaper skip empty ones.
        m_sheets.assign(size_t(std::max(1, cols * rows)), QRect());
        m_sheets[size_t(std::clamp(m_nCurPage, 1, int(m_sheets.size())) - 1)] =
            QRect(area.left() + (area.width() - w) / 2, area.top() + (area.height() - h) / 2, w, h);
        return;
    }
    // There is one more margin than there are columns: 1000 pixels and 2 columns leave (1000 - 24)
    // / 2 = 488 for each sheet. In a tiny window this can go negative, and the lower bound on
    // m_dPixPerMM then keeps the scale positive.
    const double dispW = double(area.width() - cols * kMargin - kMargin) / cols;
    const double dispH = double(area.height() - rows * kMargin - kMargin) / rows;
    m_dPixPerMM = std::max(1e-3, std::min(dispW / p.paperW, dispH / p.paperH));
    const int w = std::max(1, int(p.paperW * m_dPixPerMM)), h = std::max(1, int(p.paperH * m_dPixPerMM));
    const int gridW = cols * (w + kMargin) - kMargin, gridH = rows * (h + kMargin) - kMargin;
    const int x0 = area.left() + (area.width() - gridW) / 2, y0 = area.top() + (area.height() - gridH) / 2;
    // The same row by row order as RecalcLayout's pages.
    for (int i = 0; i < cols * rows; ++i)
        m_sheets.emplace_back(x0 + (i % cols) * (w + kMargin), y0 + (i / cols) * (h + kMargin), w, h);
}

void CkPrnPreviewView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ckComputeSheets();
}

// Draws the sheets from m_sheets and m_pages and collects the visible windows of the region into
// m_frame. The mouse handlers test against that rectangle, so it reflects the last paint.
void CkPrnPreviewView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(ckArea(), palette().color(QPalette::Dark));
    if (m_sheets.size() != m_layout.m_pages.size()) ckComputeSheets();
    const CPrnPaperMetrics& paper = m_layout.m_paper;
    if (!paper.valid()) return;
    const double k = m_dPixPerMM;
    const int cols = m_layout.m_nCols;
    const double hO = std::max(m_layout.m_dGlue, paper.right), vO = std::max(m_layout.m_dGlue, paper.top);
    QRectF frame;
    for (size_t i = 0; i < m_sheets.size() && i < m_layout.m_pages.size(); ++i) {
        const QRect sheet = m_sheets[i];
        if (sheet.isEmpty()) continue;
        const int c = int(i) % cols, r = int(i) / cols;
        // The paper with its shadow.
        p.fillRect(sheet.translated(3, 3), Qt::black);
        p.fillRect(sheet, Qt::white);
        p.setPen(QPen(palette().color(QPalette::WindowText), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(sheet);
        // Glue strips: right on all but the last column, top below the first row.
        if (m_layout.m_dGlue > 0.0 && m_layout.m_bGlueLine) {
            // Both strips are measured from the paper's edge and so include the unprintable
            // margin, as hO and vO do in the layout.
            if (c < cols - 1)
                p.fillRect(QRectF(sheet.right() - hO * k, sheet.top(), hO * k, sheet.height()),
                           palette().color(QPalette::Button));
            if (r > 0)
                p.fillRect(QRectF(sheet.left(), sheet.top(), sheet.width(), vO * k), palette().color(QPalette::Button));
        }
        // The page's m_dLeft and m_dTop count from this rectangle's corner, not from the paper's.
        const QRectF printable(sheet.left() + paper.left * k, sheet.top() + paper.top * k,
                               (paper.paperW - paper.left - paper.right) * k,
                               (paper.paperH - paper.top - paper.bottom) * k);
        p.setPen(QPen(palette().color(QPalette::Mid), 1));
        p.drawRect(printable);
        const CPageRegion& page = m_layout.m_pages[i];
        // A sheet that the region misses still appears as blank paper.
        if (!(page.m_wFlags & CPageRegion::kShows)) continue;
        const QRectF window(printable.left() + page.m_dLeft * k, printable.top() + page.m_dTop * k,
                            (page.m_dRight - page.m_dLeft) * k, (page.m_dBottom - page.m_dTop) * k);
        // The renderer comes first if both callbacks are set. It works at the screen's resolution,
        // k dots per mm, while the painter below gets printer dots and a painter scaled down to
        // the screen.
        if (m_sheetRenderer) {
            // The share drawn at the screen's scale on an image of the printable area.
            QImage image(std::max(1, int(printable.width())), std::max(1, int(printable.height())),
                         QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            CKPrintUsrInfo info;
            info.m_dLeft = page.m_dLeft;
            info.m_dTop = page.m_dTop;
            info.m_regWindow = CKDReg2D(page.m_dMinX, page.m_dMinY, page.m_dMaxX, page.m_dMaxY);
            info.m_dScale = m_layout.m_dScale;
            info.m_dDotPerMM = k;
            m_sheetRenderer(image, info);
            p.drawImage(printable.topLeft(), image);
        } else if (m_sheetPainter) {
            // Only this sheet's window is drawn, clipped to the sheet.
            p.save();
            // Set before the translation and scaling, because the clip is taken in the painter's
            // current coordinates.
            p.setClipRect(sheet);
            p.translate(printable.topLeft());
            // With 20 dots per mm on paper and 2 pixels per mm on screen the factor is 0.1: 200
            // dots, or 10 mm, cover 20 pixels. The valid() test above rules out a division by
            // zero.
            p.scale(k / paper.dotPerMM, k / paper.dotPerMM);
            CKPrintUsrInfo info;
            info.m_dLeft = page.m_dLeft;
            info.m_dTop = page.m_dTop;
            info.m_regWindow = CKDReg2D(page.m_dMinX, page.m_dMinY, page.m_dMaxX, page.m_dMaxY);
            info.m_dScale = m_layout.m_dScale;
            info.m_dDotPerMM = paper.dotPerMM;
            m_sheetPainter(p, info);
            p.restore();
        }
        // The region's edges on this sheet that are not cut, and its corner handles.
        const WORD f = page.m_wFlags;
        // Each mask joins an edge bit with its cut bit, so equality means the edge lies on this
        // sheet and is not cut: 0x001 passes, 0x011 does not.
        const bool l = (f & 0x011) == 0x001, rt = (f & 0x022) == 0x002, t = (f & 0x044) == 0x004,
                   b = (f & 0x088) == 0x008;
        p.setPen(QPen(palette().color(QPalette::Highlight), 2));
        if (l) p.drawLine(window.topLeft(), window.bottomLeft());
        if (rt) p.drawLine(window.topRight(), window.bottomRight());
        if (t) p.drawLine(window.topLeft(), window.topRight());
        if (b) p.drawLine(window.bottomLeft(), window.bottomRight());
        // Handles are 3 mm on the paper and grow with the zoom.
        const double hs = 3.0 * k;
        const auto handle = [&](QPointF at) { p.fillRect(QRectF(at.x() - hs / 2, at.y() - hs / 2, hs, hs), Qt::darkGray); };
        if (l && t) handle(window.topLeft());
        if (rt && t) handle(window.topRight());
        if (l && b) handle(window.bottomLeft());
        if (rt && b) handle(window.bottomRight());
        // Joins the windows across the drawn sheets, so a drag can start on any visible part of
        // the region.
        frame = frame.isNull() ? window : frame.united(window);
    }
    m_frame = frame.toAlignedRect();
    // The layout stays unchanged during a drag; the dashed frame alone shows the movement until
    // the button is released.
    if (m_bDragging) {
        p.setPen(QPen(Qt::black, 2, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(m_frame.translated(m_dragNow - m_dragStart));
    }
}

// A left press inside the region's frame starts a drag; other presses go to the base class. The
// grab made here is given back in mouseReleaseEvent.
void CkPrnPreviewView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && m_frame.contains(event->position().toPoint())) {
        m_bDragging = true;
        m_dragStart = m_dragNow = event->position().toPoint();
        grabMouse();
        return;
    }
    QWidget::mousePressEvent(event);
}

void CkPrnPreviewView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    QPointF paper;
    ckScreenToPaper(at, paper);
    // Sent on each move, with (0, 0) when the pointer is off the sheets.
    zilmsg::send(zilmsg::DispXY{paper.x(), paper.y()});
    setCursor(m_bDragging || m_frame.contains(at) ? Qt::SizeAllCursor : Qt::ArrowCursor);
    if (!m_bDragging) return;
    // The tracking frame stays within the sheets' area.
    QRect area;
    for (const QRect& r : m_sheets)
        if (!r.isEmpty()) area = area.united(r);
    // The pointer is what gets limited, so the dashed frame can still overhang the sheets by the
    // distance from the grabbed point to its edge.
    m_dragNow = QPoint(std::clamp(at.x(), area.left(), area.right()), std::clamp(at.y(), area.top(), area.bottom()));
    update();
}

// Ends a drag and turns its pixels into a paper offset. A click without movement just repaints,
// which removes the dashed frame.
void CkPrnPreviewView::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_bDragging || event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    m_bDragging = false;
    releaseMouse();
    const QPoint move = m_dragNow - m_dragStart;
    if (move.isNull() || !(m_dPixPerMM > 0.0)) return update();
    // At 2 pixels per mm, 40 right and 30 down give +20 and -15 mm; y is subtracted because the
    // offset counts upwards. Kind 3 then keeps the grid and does not centre, which would undo the
    // drag.
    m_layout.m_dOffX += move.x() / m_dPixPerMM;
    m_layout.m_dOffY -= move.y() / m_dPixPerMM;
    ckRelayout(3, 0);
}

// F1 opens the help topic when a help id is set; the application handles it if there is one,
// otherwise the installed hook. Without an id the key goes to the base class.
void CkPrnPreviewView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1 && m_nHelpId) {
        const DWORD topic = 0x20000 + m_nHelpId;
        if (CkExWinApp* app = AfxGetApp()) app->WinHelpInternal(topic, tvui::HELP_CONTEXT);
        else if (const tvui::HelpTopicHook& hook = tvui::GetHelpTopicHook()) hook(topic, tvui::HELP_CONTEXT);
        return;
    }
    QWidget::keyPressEvent(event);
}

// Prints to a Qt paged device and owns the painter for that time. It gives 1 only if all the
// sheets were drawn and the painter also ended without an error.
int CkPrnPreviewView::ckPrintPages(const CkPrnLayout& layout, QPagedPaintDevice& device, const SheetPainter& draw,
                                   int selOnly) {
    if (!layout.m_paper.valid()) return 0;
    QPainter p;
    if (!p.begin(&device)) return 0;
    const int pages = ckPrintPagesOn(layout, p, [&device] { return device.newPage(); }, draw, selOnly);
    // end() stands first so that the painter is ended even when a page has failed.
    return p.end() && pages == kPrinted ? 1 : 0;
}

// Draws the sheets on a painter that the caller has begun and will end, with its origin at the
// printable area's top left corner and dots as units. It gives 0 for an invalid paper or a failed
// newPage, kStopped or kAborted when keepOn says no, and kPrinted at the end.
int CkPrnPreviewView::ckPrintPagesOn(const CkPrnLayout& layout, QPainter& p, const std::function<bool()>& newPage,
                                     const SheetPainter& draw, int selOnly, const std::function<bool()>& keepOn) {
    const CPrnPaperMetrics& paper = layout.m_paper;
    if (!paper.valid()) return 0;
    const int cols = layout.m_nCols, rows = layout.m_nRows;
    const double dpm = paper.dotPerMM;
    const bool cuts = layout.m_bGlueLine && (cols > 1 || rows > 1);
    for (size_t i = 0; i < layout.m_pages.size(); ++i) {
        // The first page is already open when the painter has begun, so a new one is asked for
        // from the second sheet on. Sheets that the region misses still take a page.
        if (i > 0 && !newPage()) return 0;
        const CPageRegion& page = layout.m_pages[i];
        const int c = int(i) % cols, r = int(i) / cols;
        // The save and restore keep the clip and whatever draw changes away from the cut lines and
        // the next page.
        p.save();
        p.setClipRect(QRectF(0, 0, (paper.paperW - paper.left - paper.right) * dpm,
                             (paper.paperH - paper.top - paper.bottom) * dpm));
        if ((page.m_wFlags & CPageRegion::kShows) && draw) {
            CKPrintUsrInfo info;
            info.m_dLeft = page.m_dLeft;
            info.m_dTop = page.m_dTop;
            info.m_regWindow = CKDReg2D(page.m_dMinX, page.m_dMinY, page.m_dMaxX, page.m_dMaxY);
            info.m_dScale = layout.m_dScale;
            info.m_dDotPerMM = dpm;
            info.m_bSelOnly = selOnly;
            draw(p, info);
        }
        p.restore();
        if (cuts) {
            // The cut lines at the glue edges, from the printable area's top-left corner.
            p.save();
            p.setPen(QPen(Qt::black, 1, Qt::DashDotLine));
            // With 210 mm paper, 5 mm margins, 10 mm glue and 20 dots per mm, w is 195 * 20 = 3900
            // and top is 5 * 20 = 100, the same joints that CalcDataRgn uses. h stops one dot
            // short so that the line stays inside the area.
            const double w = (paper.paperW - paper.left - std::max(layout.m_dGlue, paper.right)) * dpm;
            const double h = (paper.paperH - paper.bottom - paper.top) * dpm - 1.0;
            const double top = (std::max(layout.m_dGlue, paper.top) - paper.top) * dpm;
            const double fullH = (paper.paperH - paper.top - paper.bottom) * dpm;
            const double fullW = (paper.paperW - paper.left - paper.right) * dpm;
            // Lines are drawn on sides that meet another sheet, not on the outer border of the
            // grid.
            if (c > 0) p.drawLine(QPointF(0, 0), QPointF(0, fullH));
            if (c < cols - 1) p.drawLine(QPointF(w, 0), QPointF(w, fullH));
            if (r > 0) p.drawLine(QPointF(0, top), QPointF(fullW, top));
            if (r < rows - 1) p.drawLine(QPointF(0, h), QPointF(fullW, h));
            p.restore();
        }
        // Asked before the page ends (the document is then ended with what it has) and after.
        if (keepOn && !keepOn()) return kStopped;
        if (keepOn && !keepOn()) return kAborted;
    }
    return kPrinted;
}

// Wraps ckPrintPagesOn in a progress window with a cancel button and passes its result on. The
// window lives on the stack, so it is gone when the print returns; its parent is null if no window
// is active.
int CkPrnPreviewView::ckPrintWithStatus(const CkPrnLayout& layout, QPainter& painter,
                                        const std::function<bool()>& newPage, const SheetPainter& draw, int selOnly,
                                        const QString& document, const QString& printer, const QString& port) {
    QWidget* owner = QApplication::activeWindow();
    CPrnPvwPrintStatus status(owner, document, printer, port);
    status.show();
    // Pending events first, so that the window shows before the first page.
    if (QCoreApplication::instance() && !QCoreApplication::closingDown()) QCoreApplication::processEvents();
    int page = 1;
    status.ckSetPage(page);
    const int result = ckPrintPagesOn(
        layout, painter,
        [&] {
            // The number is raised before the page is requested, so the window names the page
            // about to be drawn.
            status.ckSetPage(++page);
            return newPage();
        },
        draw, selOnly, &CPrnPvwPrintStatus::ckContinue);
    status.hide();
    return result;
}

// Shared by the whole class because ckContinue is passed without an object; two prints at the same
// time would therefore share one cancel.
bool CPrnPvwPrintStatus::sm_bUserAbort = false;

CPrnPvwPrintStatus::CPrnPvwPrintStatus(QWidget* parent, const QString& document, const QString& printer,
                                       const QString& port)
    : QDialog(parent) {
    // Without this reset a cancelled print would stop the next one at its first page.
    sm_bUserAbort = false;
    setWindowTitle(_ZilGetAppName());
    // Shown without blocking the caller, yet the other windows take no input while it is up.
    setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(this);
    const auto line = [&](int id, const QString& text) {
        auto* label = new QLabel(text, this);
        tvui::SetDlgCtrlID(label, id);
        layout->addWidget(label);
        return label;
    };
    line(IDC_DOCUMENT, QStringLiteral("印刷中: %1").arg(document));
    line(IDC_PRINTER, QStringLiteral("プリンタ: %1").arg(printer));
    line(IDC_PORT, QStringLiteral("出力先: %1").arg(port));
    m_pPage = line(IDC_PAGE, QString());
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* cancel = buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    tvui::SetDlgCtrlID(cancel, IDCANCEL);
    QObject::connect(buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });
    layout->addWidget(buttons);
    if (parent) {
        // The size has to be final before the window is centred on its parent.
        adjustSize();
        move(parent->geometry().center() - rect().center());
    }
}

CPrnPvwPrintStatus::~CPrnPvwPrintStatus() = default;

void CPrnPvwPrintStatus::ckSetPage(int page) {
    if (m_pPage) m_pPage->setText(QStringLiteral("ページ %1").arg(page));
}

// Replaces QDialog's closing with a mark that ckContinue reads. Escape and the window's close
// button arrive here too.
void CPrnPvwPrintStatus::reject() {
    // The window stays until the print has stopped.
    sm_bUserAbort = true;
}

bool CPrnPvwPrintStatus::ckContinue() {
    if (!QCoreApplication::instance() || QCoreApplication::closingDown()) return false;
    // Handling events here is what lets a click on the cancel button arrive during printing. The
    // flag is read again afterwards because that click may just have set it.
    if (!sm_bUserAbort) QCoreApplication::processEvents();
    return !sm_bUserAbort;
}

// Fills the settings dialog from the layout and the drawing options, runs it and applies the
// result. It gives 1 for OK and 0 for a cancel, but after a printer change a cancel still lays the
// sheets out again.
int CkPrnPreviewView::ckRunSettings(const std::function<bool(CPrnPaperMetrics&)>& rereadPrinter,
                                    const QString& printer, int paperCode, int orient, int toFile) {
    CkPrnLayout& l = m_layout;
    CDlgSetPrnOpt dlg(this);
    CkProfileWorkMemo memo;
    dlg.m_bPenNo = CKUi::sm_bFixPenColor;
    dlg.m_bPenWidth = memo.GetPrtOpt_PenWidth();
    dlg.m_bBlackWhite = CKUi::sm_iBlackWhite;
    dlg.m_bGray = CKUi::sm_bGrayScale;
    dlg.m_bRaster = CKUi::sm_bRasterOut;
    dlg.m_bGlueLine = l.m_bGlueLine;
    // Rounded to two decimals just as OnOK does, so an unchanged glue width passes its check
    // against the minimum.
    dlg.m_dGlue = std::floor((l.m_dGlue + 0.005) * 100.0) / 100.0;
    dlg.m_dMinGlue = std::floor((l.m_dMinGlue + 0.005) * 100.0) / 100.0;
    dlg.m_dRegW = l.m_region.dx();
    dlg.m_dRegH = l.m_region.dy();
    // Cut towards zero at the three decimals the box can show: 12.34567 becomes 12.345 and
    // -12.34567 becomes -12.345.
    dlg.m_dOffX = std::trunc(l.m_dOffX * 1000.0) / 1000.0;
    dlg.m_dOffY = std::trunc(l.m_dOffY * 1000.0) / 1000.0;
    dlg.m_nCols = l.m_nCols;
    dlg.m_nRows = l.m_nRows;
    // Worked out once, with the present glue and magnification; the dialog's automatic division
    // button uses these counts.
    l.GetAutoDivid(dlg.m_nAutoCols, dlg.m_nAutoRows);
    dlg.m_bHasPrinter = l.m_paper.valid() ? 1 : 0;
    dlg.m_strPrinter = printer;
    dlg.m_nPaperCode = paperCode;
    dlg.m_nOrient = orient;
    dlg.m_nPaperWmm = int(l.m_paper.paperW + 0.5);
    dlg.m_nPaperHmm = int(l.m_paper.paperH + 0.5);
    dlg.m_bToFile = toFile;
    const int ok = dlg.DoModal() == IDOK;
    if (dlg.m_bPrinterChanged) {
        // The printer changed: its paper is read again and the grid laid out anew.
        CPrnPaperMetrics paper;
        // Taken before the dialog's values, since ckTakePaper resets the glue and sets the new
        // minimum applied below. If the paper cannot be read the old one stays.
        if (rereadPrinter && rereadPrinter(paper) && paper.valid()) l.ckTakePaper(paper);
        // No requested grid equals -1, so the comparison at the end goes to ckChangeGrid, which
        // then takes its new-grid path and recalculates.
        l.m_nCols = l.m_nRows = -1;
    } else if (!ok) {
        return 0;
    }
    if (ok) {
        l.m_bToFile = dlg.m_bToFile;
        l.m_bGlueLine = dlg.m_bGlueLine;
        // The dialog compared with a rounded minimum, which may lie slightly below the exact one.
        l.m_dGlue = std::max(dlg.m_dGlue, l.m_dMinGlue);
        l.m_dOffX = dlg.m_dOffX;
        l.m_dOffY = dlg.m_dOffY;
        CKUi::sm_bFixPenColor = dlg.m_bPenNo;
        CKUi::sm_iBlackWhite = dlg.m_bBlackWhite;
        CKUi::sm_bGrayScale = dlg.m_bGray;
        CKUi::sm_bRasterOut = dlg.m_bRaster;
        memo.WritePrtOpt_PenCol(dlg.m_bPenNo);
        memo.WritePrtOpt_BlackWhite(dlg.m_bBlackWhite);
        memo.WritePrtOpt_GrayScale(dlg.m_bGray);
        memo.WritePrtOpt_PenWidth(dlg.m_bPenWidth);
        memo.WritePrtOpt_RasterOut(dlg.m_bRaster);
    }
    // After a cancel with a changed printer, the new paper starts with one sheet.
    const int cols = ok ? (dlg.m_nDivided ? dlg.m_nCols : 1) : 1;
    const int rows = ok ? (dlg.m_nDivided ? dlg.m_nRows : 1) : 1;
    // With the same grid ckChangeGrid would skip the recalculation and the new offset or glue
    // would not show, so ckRelayout is called directly; it also keeps the zoom and the page.
    if (l.m_nCols == cols && l.m_nRows == rows) ckRelayout(2, 0);
    else ckChangeGrid(cols, rows);
    return ok;
}
