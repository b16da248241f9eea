// Zoom and scroll of the view: the transform of its surface (device = origin + scale x
// drawing, y scale negative), the centre point kept for the scroll bars, the previous view,
// the zoom steps and their limits, scroll codes, panning, edge scroll, centring and the
// window information saved with the drawing.

#include "cmd/app/view.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/app/doc.h"
#include "cmd/ops/core/operate.h"
#include "db/core/base.h"
#include "db/core/pic_info.h"
#include "db/draw/kdc.h"
#include "platform/msgbox.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

namespace {

// Range of both scroll bars.
constexpr int kScrollMin = -32000;
constexpr int kScrollMax = 32000;
// Line step of the bars' messages.
constexpr int kLineStep = 16;
// Margin of zoom all around the extent, pixels.
constexpr int kZoomAllMargin = 32;
// Zoom limits, pixels per millimetre.
constexpr double kZoomInLimit = 32767.0;
constexpr double kZoomOutLimit = 1e-240;
// Distance from the client edge that starts an edge scroll.
constexpr int kEdgeScroll = 4;
// The smallest saved client size that sizes the first frame.
constexpr DWORD kMinSavedClient = 64;
// The largest client size taken from a file.
constexpr DWORD kMaxSavedClient = 32000;

// Hint kinds.
constexpr LPARAM kHintAllViewZoom = 0, kHintRegion = 1;

bool isFinite(double v) { return std::isfinite(v); }

// An extent with both sides in order and finite values.
bool usableExtent(const CKDReg2D& r) {
    // Equal sides pass, so a single point or a straight line is a usable extent. Code dividing by
    // a side has to deal with zero itself.
    return isFinite(r.vmin.x) && isFinite(r.vmin.y) && isFinite(r.vmax.x) && isFinite(r.vmax.y) &&
           r.vmin.x <= r.vmax.x && r.vmin.y <= r.vmax.y;
}

// Scroll position of centre coordinate c against [lo, hi] (widened to hold c).
int scrollPosOf(double c, double lo, double hi, bool vertical) {
    // Maps the extent's middle to 0 and its ends to the ends of the bar. For c = 75 on 0 to 100 it
    // gives 25 x 64000 / 100 = 16000, or -16000 on the vertical bar, which counts downwards while
    // y grows upwards. For c = 150 the range widens to 0 to 150 and the thumb reaches 32000.
    if (!isFinite(c) || !isFinite(lo) || !isFinite(hi)) return 0;
    lo = std::min(lo, c);
    hi = std::max(hi, c);
    if (!(hi > lo)) return 0;
    // Halved before adding, so two very large ends cannot overflow the sum.
    const double mid = lo / 2 + hi / 2;
    const double d = vertical ? mid - c : c - mid;
    const double pos = d * double(kScrollMax - kScrollMin) / (hi - lo);
    if (!isFinite(pos)) return 0;
    return int(std::trunc(std::clamp(pos, double(kScrollMin), double(kScrollMax))));
}

void setBarPos(QScrollBar* bar, int pos) {
    if (!bar) return;
    // Signals are blocked so that a position set by the program does not come back as a user's
    // scroll. Value and slider position are both set because they can differ while tracking is
    // off.
    const QSignalBlocker block(bar);
    bar->setValue(pos);
    bar->setSliderPosition(pos);
}

// Scroll-bar actions as scroll codes (thumb tracking for the moves while dragging).
UINT codeOfAction(int action) {
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: return SB_LINEUP;
    case QAbstractSlider::SliderSingleStepAdd: return SB_LINEDOWN;
    case QAbstractSlider::SliderPageStepSub: return SB_PAGEUP;
    case QAbstractSlider::SliderPageStepAdd: return SB_PAGEDOWN;
    case QAbstractSlider::SliderToMinimum: return SB_TOP;
    case QAbstractSlider::SliderToMaximum: return SB_BOTTOM;
    default: return SB_THUMBTRACK;
    }
}

// The wheel over a scroll bar reaches the view, which hands it to the main frame.
class BarWheelFilter : public QObject {
public:
    explicit BarWheelFilter(QWidget* view) : QObject(view), m_view(view) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Wheel) {
            QCoreApplication::sendEvent(m_view, event);
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* m_view;
};

void showZoomLimit(const char16_t* text) {
    plat::messageBox(plat::MessageBoxRequest{QString::fromUtf16(text), QString(), MB_OK | MB_ICONINFORMATION, 0});
}


} // namespace

// ---- scroll bars and commands ----

void CZilView::ckCreateScrollBars() {
    // The horizontal bar stands for both, so a repeated call creates nothing. The bars and the
    // filter are children of the view and go with it.
    if (m_pHScroll) return;
    auto* filter = new BarWheelFilter(this);
    const auto make = [this, filter](Qt::Orientation orientation) {
        auto* bar = new QScrollBar(orientation, this);
        bar->setRange(kScrollMin, kScrollMax);
        bar->setSingleStep(kLineStep);
        // This is the bar's own step, 6400 positions. How far a page really moves the drawing is
        // worked out in kOnScroll from the client size.
        bar->setPageStep((kScrollMax - kScrollMin) / 10);
        bar->setValue(0);
        bar->setFocusPolicy(Qt::NoFocus);
        // The thumb scrolls the view when it is let go.
        bar->setTracking(false);
        bar->installEventFilter(filter);
        return bar;
    };
    m_pHScroll = make(Qt::Horizontal);
    m_pVScroll = make(Qt::Vertical);
    const auto route = [this](QScrollBar* bar, bool vertical) {
        // The thumb shows where the view scrolled to, not where the bar's own step would put
        // it (it stays when nothing scrolled).
        QObject::connect(bar, &QAbstractSlider::actionTriggered, this, [this, bar, vertical](int action) {
            const UINT code = codeOfAction(action);
            if (code == SB_THUMBTRACK) return;
            if (vertical) OnVScroll(code);
            else OnHScroll(code);
            // Qt reports the action before it applies the slider position. Putting the position
            // back to the value, which kOnScroll may have set, makes Qt keep that and drop its own
            // step.
            bar->setSliderPosition(bar->value());
        });
        QObject::connect(bar, &QAbstractSlider::sliderReleased, this, [this, bar, vertical] {
            if (vertical) {
                // The handler reads the slider position as the target, so it has to run before the
                // position is reset below. The end code that follows is ignored by kOnScroll.
                OnVScroll(SB_THUMBPOSITION);
                OnVScroll(SB_ENDSCROLL);
            } else {
                OnHScroll(SB_THUMBPOSITION);
                OnHScroll(SB_ENDSCROLL);
            }
            const QSignalBlocker block(bar);
            bar->setSliderPosition(bar->value());
        });
    };
    route(m_pHScroll, false);
    route(m_pVScroll, true);
    m_pHScroll->show();
    m_pVScroll->show();
    ckLayoutScrollBars();
}

void CZilView::ckLayoutScrollBars() {
    if (!m_pHScroll || !m_pVScroll) return;
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // The bars lie inside the view along its bottom and right edges and leave the corner between
    // them free. A view of 800 x 600 with bars 16 wide gets a horizontal bar at y 584, 784 long.
    // Smaller views stop at zero length.
    const int w = std::max(width() - extent, 0);
    const int h = std::max(height() - extent, 0);
    m_pHScroll->setGeometry(0, h, w, extent);
    m_pVScroll->setGeometry(w, 0, extent, h);
}

void CZilView::ckAddZoomCommands(CKCmdMap& map) {
    map.OnCommand(ID_ZOOM_ALL, [this] { OnZoomAll(); })
        .OnCommand(ID_ZOOM_ALL_CLINE, [this] { OnZoomCline(); })
        .OnUpdate(ID_ZOOM_ALL_CLINE, [this](CCmdUI* cmdUI) { OnUpdateZoomCline(cmdUI); })
        .OnCommand(ID_ZOOM_IN, [this] { OnZoomIn(); })
        .OnCommand(ID_ZOOM_OUT, [this] { OnZoomOut(); })
        .OnCommand(ID_VIEW_LAST, [this] { OnViewPrev(); })
        .OnUpdate(ID_VIEW_LAST, [this](CCmdUI* cmdUI) { OnUpdateViewPrev(cmdUI); })
        .OnCommand(ID_SCROLL_TO_CURSOR_SENT, [this] { OnCenterScroll(); })
        .OnCommand(ID_SCROLL_DOWN, [this] { OnScrollDown(); })
        .OnCommand(ID_SCROLL_UP, [this] { OnScrollUp(); })
        .OnCommand(ID_SCROLL_LEFT, [this] { OnScrollLeft(); })
        .OnCommand(ID_SCROLL_RIGHT, [this] { OnScrollRight(); });
}

void CZilView::OnInitialUpdate() {
    // The bars have to exist before kZoomFirst, which adds their thickness to the frame size.
    ckCreateScrollBars();
    for (QScrollBar* bar : {m_pHScroll, m_pVScroll}) {
        bar->setEnabled(true);
        bar->setRange(kScrollMin, kScrollMax);
    }
    kZoomFirst();
}

// ---- the extent the scroll positions are measured against ----

namespace {

// The drawing extent, or with an empty drawing the client area in millimetres; 1 when it is
// the drawing's.
int scrollExtent(CZilView& view, CKDReg2D& out) {
    // out is filled in both cases; the result merely tells which source was used. OnViewPrev moves
    // the thumbs only for the drawing's own extent, while the scrolling code accepts either.
    CZilDoc* doc = view.GetDocument();
    if (doc && doc->coGetReg2D(&out, 1, 0, 0) && usableExtent(out)) return 1;
    view.kDCtoMM(view.ckGetClientRect(), out);
    return 0;
}

// Both thumbs from the centre point against the extent.
void setBarsFrom(CZilView& view, const tagDVT2D& centre, const CKDReg2D& ext) {
    setBarPos(view.m_pHScroll, scrollPosOf(centre.x, ext.vmin.x, ext.vmax.x, false));
    setBarPos(view.m_pVScroll, scrollPosOf(centre.y, ext.vmin.y, ext.vmax.y, true));
}

// Redraws every view of the document with the client area of view in millimetres, the
// extents of size-dependent entities taken at the largest view's scale.
void redrawAllViews(CZilView& view) {
    CZilDoc* doc = view.GetDocument();
    if (!doc) {
        view.ckRedraw();
        return;
    }
    CKDReg2D reg;
    view.kDCtoMM(view.ckGetClientRect(), reg);
    // The begin and end calls form a pair around the update, and the value from the first has to
    // be passed to the second. The region is local, which is enough because the update uses it
    // within the call.
    const int registered = CKDC::s_ckBeginGetReg2DAllViews(static_cast<CZilDocBase*>(doc), 0);
    doc->UpdateAllViews(nullptr, kHintRegion, &reg);
    CKDC::s_ckEndGetReg2DAllViews(registered);
}

} // namespace

// ---- zoom ----

void CZilView::ckSetZoomPoint(CPoint screenPoint, int use) {
    // Takes screen coordinates. The point serves a single zoom step, which clears the flag when it
    // picks the point up.
    m_ptZoom = screenPoint;
    m_bZoomPoint = use;
}

// Changes the scale by factor and places mmPoint under devPoint. If that point is already there it
// stays put, as in the zoom steps; kZoomRect passes the rectangle's centre and the client's
// middle, so the rectangle moves to the middle. Returns 0 with the view unchanged when the values
// or the limits forbid the zoom.
int CZilView::_ckChxZoom(CPoint devPoint, const tagDVT2D& mmPoint, double factor, int updateBars,
                         const CKDReg2D* extent, int savePrev) {
    CKDC& dc = theKDC();
    if (std::isnan(factor) || !isFinite(mmPoint.x) || !isFinite(mmPoint.y)) return 0;
    const double scale = factor * dc.m_dScaleX;
    // Each direction is checked against its own limit, so a view beyond one limit can still be
    // zoomed back the other way. A zero or negative factor fails the lower limit.
    if (factor > 1) {
        if (scale >= kZoomInLimit) {
            showZoomLimit(u"これ以上は拡大できません。");
            return 0;
        }
    } else if (scale <= kZoomOutLimit) {
        showZoomLimit(u"これ以上は縮小できません。");
        return 0;
    }
    // Saved only after the checks, so a refused zoom does not overwrite the previous view.
    if (savePrev) ckBackupView();
    dc.m_dScaleX *= factor;
    dc.m_dScaleY *= factor;
    // Solves device = origin + scale x drawing for the origin. With scale 2 and origin 100,
    // drawing x = 50 is at 200; after factor 2 the origin is 200 - 4 x 50 = 0 and the point is
    // still at 200. The negative y scale needs no special case.
    dc.m_dOrgX = devPoint.x - dc.m_dScaleX * mmPoint.x;
    dc.m_dOrgY = devPoint.y - dc.m_dScaleY * mmPoint.y;
    // Without this flag, or without an extent, the kept centre and the thumbs stay as they are.
    // The zoom steps pass 0.
    if (updateBars) {
        CKDReg2D own;
        CZilDoc* doc = GetDocument();
        if (!extent && doc && doc->coGetReg2D(&own, 1, 0, 0) && usableExtent(own)) extent = &own;
        if (extent) {
            m_vtCenter = mmPoint;
            setBarsFrom(*this, m_vtCenter, *extent);
        }
    }
    czInvalidDBDraw();
    ckInvalidateRect(nullptr, 0);
    // Called here, so callers of this method need not do it. kZoomAll leaves it to its own
    // callers.
    kOnZoomChx();
    return 1;
}

// Fits the extent into the client and centres it. The previous view is saved before anything
// changes, and both thumbs go to the middle because the extent's centre becomes the view's centre.
void CZilView::kZoomAll(int clinesOnly) {
    CKDC& dc = theKDC();
    ckBackupView();
    setBarPos(m_pHScroll, 0);
    setBarPos(m_pVScroll, 0);
    const CRect client = ckGetClientRect();
    const CPoint mid = client.CenterPoint();
    CZilDoc* doc = GetDocument();
    CKDReg2D ext;
    tagDVT2D centre{0.0, 0.0};
    double scale = 1.0;
    if (doc && doc->coGetReg2D(&ext, 1, clinesOnly, 0) && usableExtent(ext)) {
        ext.kGetCenterVt(&centre);
        // Only the axes with a size limit the scale; none, or a client within the margin,
        // keeps the scale the view has.
        const double room[2] = {double(std::max(client.Width() - kZoomAllMargin, 0)),
                                double(std::max(client.Height() - kZoomAllMargin, 0))};
        const double size[2] = {ext.dx(), ext.dy()};
        double fit = HUGE_VAL;
        // The tighter axis wins. A client of 832 x 632 leaves 800 x 600; an extent of 400 x 100
        // gives min(2, 6) = 2. The 32 pixels are shared by the two sides, so 16 stay free at the
        // left and at the right.
        for (int i = 0; i < 2; ++i)
            if (size[i] > 0) fit = std::min(fit, room[i] / size[i]);
        if (isFinite(fit) && fit > 0) scale = fit;
        else if (dc.kIsInitialized() && isFinite(dc.m_dScaleX) && dc.m_dScaleX > 0) scale = dc.m_dScaleX;
    }
    const double ox = mid.x - scale * centre.x;
    const double oy = mid.y + scale * centre.y;
    // Very large coordinates can push the origin out of range; the transform and the centre then
    // stay as they were.
    if (isFinite(ox) && isFinite(oy)) {
        dc.kInit(ox, oy, scale, -scale);
        m_vtCenter = centre;
    }
    _ckSetNotUpdate(0);
    redrawAllViews(*this);
}

// Sizes the drawing window from the saved client size when that is possible, then fits the drawing
// in any case. The saved centre and scale are not used here.
void CZilView::kZoomFirst() {
    CZilDoc* doc = GetDocument();
    CZlBase* base = doc ? doc->thisDbBase() : nullptr;
    QMdiSubWindow* frame = nullptr;
    // Climbs from the view to the nearest MDI window around it; without one there is no frame to
    // size.
    for (QWidget* w = parentWidget(); w && !frame; w = w->parentWidget()) frame = qobject_cast<QMdiSubWindow*>(w);
    QMdiArea* area = frame ? frame->mdiArea() : nullptr;
    ZlWindow info;
    // The frame is sized only for the document's sole view in a window in its normal state, with a
    // saved size that is large enough. Setting the geometry resizes the view, and kSetScrollOnSize
    // can call this method, so nothing is sized while m_bInResize is set.
    if (!m_bInResize && doc && base && frame && area && frame->widget() == this &&
        doc->ckGetViewCount() == 1 && !frame->isMaximized() && !frame->isMinimized() &&
        base->ckGetCZlPicInfo()->ckGetZlWndInfo(&info) && info.m_wZero == 0 && info.m_dwWidth >= kMinSavedClient &&
        info.m_dwHeight >= kMinSavedClient) {
        // The saved client plus the scroll bars, plus the drawing window's caption and borders
        // (its contents margins).
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        const int barW = m_pVScroll ? bar : 0;
        const int barH = m_pHScroll ? bar : 0;
        const QMargins m = frame->contentsMargins();
        const QSize around(m.left() + m.right(), m.top() + m.bottom());
        const QSize room = area->viewport()->size();
        // The saved sizes are capped before the conversion to int, so the sums cannot overflow. A
        // saved width of 800 with a bar of 16 and margins of 4 on both sides asks for 824.
        QSize want(int(std::min(info.m_dwWidth, kMaxSavedClient)) + barW + std::max(around.width(), 0),
                   int(std::min(info.m_dwHeight, kMaxSavedClient)) + barH + std::max(around.height(), 0));
        // Inside the drawing area: no larger than it, moved back only as far as needed.
        want = want.boundedTo(room);
        QPoint at = frame->pos();
        // With 1000 pixels of room, a width of 824 and the window at 300, it moves back to 176; a
        // window that already fits stays where it is.
        at.setX(std::max(0, std::min(at.x(), room.width() - want.width())));
        at.setY(std::max(0, std::min(at.y(), room.height() - want.height())));
        frame->setGeometry(QRect(at, want));
        doc->m_bViewSizedByDoc = 1;
    }
    // Runs after the frame has its size, so the fit uses the new client area.
    kZoomAll(0);
}

// Zooms so that the rectangle fills the client, or by the inverse factor for zooming out. The
// corners may come in any order, and a rectangle without width or height is refused. For 200 x 100
// in a client of 800 x 600 the factor is min(4, 6) = 4, or 1/4 when zooming out.
int CZilView::kZoomRect(int x1, int y1, int x2, int y2, UINT cmdId, int savePrev) {
    const double w = std::abs(double(x2) - x1);
    const double h = std::abs(double(y2) - y1);
    if (w == 0 || h == 0) return 0;
    const CRect client = ckGetClientRect();
    const double r = std::min(client.Width() / w, client.Height() / h);
    const CPoint mid = client.CenterPoint();
    tagDVT2D centre;
    // The centre is converted with the old scale, so this has to come before the zoom.
    kDCtoMM(tagDVT2D{(double(x1) + x2) / 2, (double(y1) + y2) / 2}, centre);
    CKDReg2D ext;
    scrollExtent(*this, ext);
    return _ckChxZoom(mid, centre, cmdId == ID_ZOOM_RECT_OUT ? 1 / r : r, 1, &ext, savePrev);
}

int CZilView::cxZoomRect(const tagDVT2D& p1, const tagDVT2D& p2, int zoomOut) {
    // The corners become whole pixels first, so a rectangle that shrinks to zero pixels on either
    // axis makes no zoom.
    CPoint a, b;
    kMMtoIDC(p1, a);
    kMMtoIDC(p2, b);
    return kZoomRect(a.x, a.y, b.x, b.y, zoomOut ? ID_ZOOM_RECT_OUT : ID_ZOOM_RECT_IN, 1);
}

void CZilView::kOnZoomChx() {
    // In-place OLE items do not exist in this program yet.
    ckRefreshZoomOp();
    if (ckIsTextEditOpen()) ckActiveTextEdit(nullptr, nullptr, -1.0);
    theKDC().kOnZoomChx();
}

namespace {

// Zoom in or out by the drawing's zoom ratio at the zoom point or the client centre.
void zoomStep(CZilView& view, CPoint zoomPoint, int& usePoint, bool in) {
    const CRect client = view.ckGetClientRect();
    CPoint at = client.CenterPoint();
    if (usePoint) {
        const QPoint p = view.mapFromGlobal(QPoint(zoomPoint.x, zoomPoint.y));
        at = CPoint(p.x(), p.y());
        usePoint = 0;
    }
    CZilDoc* doc = view.GetDocument();
    CZlBase* base = doc ? doc->thisDbBase() : nullptr;
    if (!base) return;
    const double ratio = base->m_env.m_dPanZoom;
    doc->czEmptyNavi(1);
    tagDVT2D m;
    view.kDCtoMM(at, m);
    // The drawing point under the chosen pixel is passed together with that pixel, so it stays in
    // place. With a ratio of 2 zooming in doubles the scale and zooming out halves it, and one
    // step undoes the other.
    view._ckChxZoom(at, m, in ? ratio : 1 / ratio, 0, nullptr, 1);
}

} // namespace

void CZilView::OnZoomIn() { zoomStep(*this, m_ptZoom, m_bZoomPoint, true); }

void CZilView::OnZoomOut() { zoomStep(*this, m_ptZoom, m_bZoomPoint, false); }

void CZilView::OnZoomAll() {
    if (CZilDoc* doc = GetDocument()) doc->czEmptyNavi(1);
    kZoomAll(0);
    kOnZoomChx();
}

void CZilView::OnZoomCline() {
    if (CZilDoc* doc = GetDocument()) doc->czEmptyNavi(1);
    kZoomAll(1);
    kOnZoomChx();
}

void CZilView::OnUpdateZoomCline(CCmdUI* cmdUI) {
    CZilDoc* doc = GetDocument();
    CZlBase* base = doc ? doc->thisDbBase() : nullptr;
    if (cmdUI) cmdUI->Enable(base && base->ckGetCLineCn() > 0);
}

// ---- previous view ----

void CZilView::ckBackupView() {
    const CKDC& dc = theKDC();
    if (!dc.kIsInitialized()) {
        m_bPrevView = 0;
        return;
    }
    m_dPrevSx = dc.m_dScaleX;
    m_dPrevSy = dc.m_dScaleY;
    m_dPrevOx = dc.m_dOrgX;
    m_dPrevOy = dc.m_dOrgY;
    m_vtPrevCenter = m_vtCenter;
    m_bPrevView = 1;
}

void CZilView::kCopyViewInfo(CZilView* other) {
    if (!other || other == this) return;
    ckBackupView();
    const CKDC& from = other->theKDC();
    CKDC& dc = theKDC();
    dc.m_dScaleX = from.m_dScaleX;
    dc.m_dScaleY = from.m_dScaleY;
    dc.m_dOrgX = from.m_dOrgX;
    dc.m_dOrgY = from.m_dOrgY;
    // Only the lowest flag bit comes from the other surface; this surface keeps its remaining
    // bits. Nothing is redrawn here and the thumbs do not move.
    dc.m_uFlags = (dc.m_uFlags & ~1u) | (from.m_uFlags & 1u);
    m_vtCenter = other->m_vtCenter;
}

void CZilView::OnViewPrev() {
    if (!m_bPrevView) return;
    CKDC& dc = theKDC();
    // Swapped instead of copied, so the view just left becomes the previous one and a second call
    // returns to it.
    std::swap(dc.m_dScaleX, m_dPrevSx);
    std::swap(dc.m_dScaleY, m_dPrevSy);
    std::swap(dc.m_dOrgX, m_dPrevOx);
    std::swap(dc.m_dOrgY, m_dPrevOy);
    std::swap(m_vtCenter, m_vtPrevCenter);
    CKDReg2D ext;
    if (scrollExtent(*this, ext)) setBarsFrom(*this, m_vtCenter, ext);
    redrawAllViews(*this);
    kOnZoomChx();
}

void CZilView::OnUpdateViewPrev(CCmdUI* cmdUI) {
    if (cmdUI) cmdUI->Enable(m_bPrevView);
}

// ---- scrolling ----

int CZilView::kOnScroll(int bar, UINT code, int pos, int low, int high, int line) {
    // These codes leave before the backup, so dragging the thumb does not overwrite the previous
    // view.
    if (m_bMenuGuideDrawn || code == SB_THUMBTRACK || code == SB_ENDSCROLL) return 0;
    ckBackupView();
    const bool vertical = bar == SB_VERT;
    CKDReg2D ext;
    scrollExtent(*this, ext);
    const double lo = vertical ? ext.vmin.y : ext.vmin.x;
    const double hi = vertical ? ext.vmax.y : ext.vmax.x;
    const int size = high - low;
    const double mid = (double(low) + high) / 2;
    QScrollBar* sb = vertical ? m_pVScroll : m_pHScroll;
    const int rmin = sb ? sb->minimum() : kScrollMin;
    const int rmax = sb ? sb->maximum() : kScrollMax;
    CZilDoc* doc = GetDocument();
    CZlBase* base = doc ? doc->thisDbBase() : nullptr;
    const double page = base ? base->m_env.m_dPanMove * size : 0.0;
    // A page is a share of the client: 0.5 of 800 pixels is 400. The clamp keeps the conversion to
    // int and the later change of sign within range.
    const int pageStep = isFinite(page) ? int(std::clamp(page, -double(INT_MAX / 2), double(INT_MAX / 2))) : 0;
    CKDC& dc = theKDC();
    // References into the surface and the kept centre, so the assignments below take effect at
    // once for the chosen axis.
    double& origin = vertical ? dc.m_dOrgY : dc.m_dOrgX;
    const double scale = vertical ? dc.m_dScaleY : dc.m_dScaleX;
    double& centre = vertical ? m_vtCenter.y : m_vtCenter.x;
    int amount = 0;
    int thumb = 0;
    switch (code) {
    case SB_LINEUP:
    case SB_LINEDOWN:
    case SB_PAGEUP:
    case SB_PAGEDOWN:
        amount = code == SB_LINEUP ? -line : code == SB_LINEDOWN ? line : code == SB_PAGEUP ? -pageStep : pageStep;
        origin -= amount;
        // Holds for both axes because the y scale is negative. With origin 600, scale -2 and
        // middle 300 the centre is 150; a line down of 16 gives origin 584 and centre 142, lower
        // in the drawing.
        centre = (mid - origin) / scale;
        thumb = scrollPosOf(centre, lo, hi, vertical);
        break;
    case SB_THUMBPOSITION:
    case SB_TOP:
    case SB_BOTTOM: {
        const int target = code == SB_THUMBPOSITION ? pos : code == SB_TOP ? rmin : rmax;
        const int current = scrollPosOf(centre, lo, hi, vertical);
        // The full travel of the bar corresponds to one client size, not to the drawing's extent.
        // From 0 to 16000 with a client of 800 that is 16000 x 800 / 64000 = 200 pixels. The thumb
        // stays at the target, without being worked out again from the centre.
        amount = rmax > rmin ? int(std::trunc(double(target - current) * size / double(rmax - rmin))) : 0;
        origin -= amount;
        centre = (mid - origin) / scale;
        thumb = target;
        break;
    }
    default:
        return 0;
    }
    setBarPos(sb, thumb);
    return amount;
}

void CZilView::kDoHScroll(int pixels, const CRect& client) {
    // The picture moves against the scroll direction, hence the minus sign. An open text editor is
    // then brought to its new place.
    ScrollWindow(-pixels, 0, nullptr, &client);
    if (ckIsTextEditOpen()) ckActiveTextEdit(nullptr, nullptr, -1.0);
}

void CZilView::kDoVScroll(int pixels, const CRect& client) {
    ScrollWindow(0, -pixels, nullptr, &client);
    if (ckIsTextEditOpen()) ckActiveTextEdit(nullptr, nullptr, -1.0);
}

void CZilView::OnHScroll(UINT code) {
    if (m_bDragScroll) return;
    const CRect client = ckGetClientRect();
    // The slider position is read, not the value: with tracking off the value still holds the old
    // position when the thumb is let go.
    const int pos = m_pHScroll ? m_pHScroll->sliderPosition() : 0;
    if (const int amount = kOnScroll(SB_HORZ, code, pos, client.left, client.right, kLineStep))
        kDoHScroll(amount, client);
}

void CZilView::OnVScroll(UINT code) {
    const CRect client = ckGetClientRect();
    const int pos = m_pVScroll ? m_pVScroll->sliderPosition() : 0;
    if (const int amount = kOnScroll(SB_VERT, code, pos, client.top, client.bottom, kLineStep))
        kDoVScroll(amount, client);
}

namespace {

// The position is passed as 0 because the page codes do not use it.
void pageScroll(CZilView& view, int bar, UINT code) {
    const CRect client = view.ckGetClientRect();
    if (bar == SB_VERT) {
        if (const int amount = view.kOnScroll(SB_VERT, code, 0, client.top, client.bottom, kLineStep))
            view.kDoVScroll(amount, client);
    } else if (const int amount = view.kOnScroll(SB_HORZ, code, 0, client.left, client.right, kLineStep)) {
        view.kDoHScroll(amount, client);
    }
}

} // namespace

void CZilView::OnScrollDown() { pageScroll(*this, SB_VERT, SB_PAGEDOWN); }

void CZilView::OnScrollUp() { pageScroll(*this, SB_VERT, SB_PAGEUP); }

void CZilView::OnScrollLeft() { pageScroll(*this, SB_HORZ, SB_PAGELEFT); }

void CZilView::OnScrollRight() { pageScroll(*this, SB_HORZ, SB_PAGERIGHT); }

// The first call with the button down only records the start; later calls scroll by the distance
// since the last one. A call with the button up ends the drag. A move of 12 to the right gives a
// line left of 12, so the amount is -12 and the origin rises by 12.
int CZilView::kDoDragScroll(int middleDown, int x, int y) {
    if (!middleDown) {
        m_bDragScroll = 0;
        return 0;
    }
    if (!m_bDragScroll) {
        m_bDragScroll = 1;
        m_iDragX = x;
        m_iDragY = y;
        return 0;
    }
    const CRect client = ckGetClientRect();
    const int dx = x - m_iDragX;
    const int dy = y - m_iDragY;
    // Line up (left) by the distance when the mouse moved right, so the drawing follows it.
    if (dx != 0)
        if (const int amount = kOnScroll(SB_HORZ, dx < 0 ? SB_LINERIGHT : SB_LINELEFT, 0, client.left, client.right,
                                         std::abs(dx)))
            kDoHScroll(amount, client);
    if (dy != 0)
        if (const int amount =
                kOnScroll(SB_VERT, dy < 0 ? SB_LINEDOWN : SB_LINEUP, 0, client.top, client.bottom, std::abs(dy)))
            kDoVScroll(amount, client);
    // Updated even when nothing scrolled, so the next distance counts from the current mouse
    // position.
    m_iDragX = x;
    m_iDragY = y;
    return 1;
}

int CZilView::MouseMove_Scroll(CPoint point) {
    const CRect client = ckGetClientRect();
    int amount = 0;
    CPoint to = point;
    // In a corner the horizontal edge wins, so one call scrolls along one axis only.
    if (point.x - client.left <= kEdgeScroll || client.right - point.x <= kEdgeScroll) {
        const UINT code = point.x - client.left <= kEdgeScroll ? SB_PAGELEFT : SB_PAGERIGHT;
        amount = kOnScroll(SB_HORZ, code, 0, client.left, client.right, kLineStep);
        if (amount) kDoHScroll(amount, client);
        // The cursor moves back by the scrolled distance: at 798 with a page of 400 to the right
        // it goes to 398.
        to.x -= amount;
    } else if (point.y - client.top <= kEdgeScroll || client.bottom - point.y <= kEdgeScroll) {
        const UINT code = point.y - client.top <= kEdgeScroll ? SB_PAGEUP : SB_PAGEDOWN;
        amount = kOnScroll(SB_VERT, code, 0, client.top, client.bottom, kLineStep);
        if (amount) kDoVScroll(amount, client);
        to.y -= amount;
    }
    if (!amount) return 0;
    // The cursor stays over the same drawing point.
    to.x = std::clamp(int(to.x), int(client.left), std::max(int(client.right) - 1, int(client.left)));
    // The upper bound is held at or above the lower one, because std::clamp needs them in order
    // and the client may be empty.
    to.y = std::clamp(int(to.y), int(client.top), std::max(int(client.bottom) - 1, int(client.top)));
    kSetCursorPos(to.x, to.y);
    return 1;
}

int CZilView::ckMouseScroll(CPoint point) { return m_iClipCursor ? MouseMove_Scroll(point) : 0; }

// Shifts the origin so that the given client point comes to the middle, at an unchanged scale.
// With the middle at 400 and x = 100 the origin grows by 300. Nothing is redrawn here; both
// callers do that afterwards.
void CZilView::ckCenteringScroll(int x, int y) {
    ckBackupView();
    const CRect client = ckGetClientRect();
    const CPoint mid = client.CenterPoint();
    CKDC& dc = theKDC();
    dc.m_dOrgX += double(mid.x) - x;
    dc.m_dOrgY += double(mid.y) - y;
    // Read back only after the origin has moved, so the kept centre is the new one.
    kDCtoMM(mid, m_vtCenter);
    CKDReg2D ext;
    scrollExtent(*this, ext);
    setBarsFrom(*this, m_vtCenter, ext);
    kSetCursorPos(mid.x, mid.y);
}

void CZilView::ckCenteringScrl(int x, int y) {
    ckCenteringScroll(x, y);
    if (CZilDoc* doc = GetDocument()) {
        doc->UpdateAllViews(nullptr, kHintAllViewZoom);
        // A running centre-scroll command refreshes.
        CKOperate* op = doc->ckGetOperate();
        if (op && op->ckGetCmdID() == int(ID_VIEW_CENTERINGSCROLL)) op->ckRestart(0);
    } else {
        ckRedraw();
    }
}

void CZilView::OnCenterScroll() {
    ckCenteringScroll(m_ptMouse.x, m_ptMouse.y);
    if (CZilDoc* doc = GetDocument()) doc->UpdateAllViews(nullptr, kHintAllViewZoom);
    else ckRedraw();
}

// A resize keeps origin and scale, so only the middle of the client and the thumbs change. On a
// surface without a transform the first zoom is made instead.
void CZilView::kSetScrollOnSize(int width, int height) {
    if (!theKDC().kIsInitialized()) {
        kZoomFirst();
        return;
    }
    kDCtoMM(CPoint(width / 2, height / 2), m_vtCenter);
    CKDReg2D ext;
    scrollExtent(*this, ext);
    setBarsFrom(*this, m_vtCenter, ext);
}

// ---- centre point and window information ----

void CZilView::_ckGetViewCenterVt(tagDVT2D& out) const { kDCtoMM(ckGetClientRect().CenterPoint(), out); }

void CZilView::_ckGetZlWndInfo(ZlWindow& out) const {
    const CRect client = ckGetClientRect();
    out.m_wLeft = WORD(std::clamp(int(client.left), 0, 0xFFFF));
    out.m_wTop = WORD(std::clamp(int(client.top), 0, 0xFFFF));
    out.m_dwHeight = DWORD(std::max(int(client.Height()), 0));
    out.m_dwWidth = DWORD(std::max(int(client.Width()), 0));
    out.m_wZero = 0;
    tagDVT2D centre;
    // Uses fractions of a pixel, so a width of 801 takes its centre at 400.5 and not at a rounded
    // pixel.
    kDCtoMM(tagDVT2D{client.left + client.Width() / 2.0, client.top + client.Height() / 2.0}, centre);
    out.m_dCx = centre.x;
    out.m_dCy = centre.y;
    // Stored as drawing units per pixel, the inverse of the scale: 4 pixels per unit are saved as
    // 0.25. _ckInitZlWnd turns it back.
    out.m_dUnitPix = 1.0 / theKDC().m_dScaleX;
}

// Records the client area, or for a selection the part of it around the selected entities. The
// scale always comes from the client; the selection replaces only position, size and centre.
void CZilView::_ckUpdateZlWndInfo(CZlBase* base, int selOnly) {
    if (!base) return;
    ZlWindow info;
    _ckGetZlWndInfo(info);
    CKDReg2D sel;
    if (selOnly && base->ckGetSelCn() > 0 && base->ckGetReg2D_Sel(&sel, 1) && usableExtent(sel)) {
        int widest = 0;
        for (WORD w : base->m_env.m_wDispPenWd) widest = std::max(widest, int(w));
        // The margin leaves room for thick lines: ten times the widest pen, at least 50 pixels. A
        // widest pen of 8 gives 80.
        const int margin = 10 * std::max(widest, 5);
        CRect r;
        kMMtoIDC(sel, r);
        r.InflateRect(margin, margin);
        const CRect client = ckGetClientRect();
        // The selection counts only if it lies within the client including its margin; otherwise
        // the client area set above is kept.
        if (r.left >= client.left && r.top >= client.top && r.right <= client.right && r.bottom <= client.bottom) {
            info.m_wLeft = WORD(r.left);
            info.m_wTop = WORD(r.top);
            info.m_dwWidth = DWORD(r.Width());
            info.m_dwHeight = DWORD(r.Height());
            tagDVT2D centre;
            kDCtoMM(tagDVT2D{r.left + r.Width() / 2.0, r.top + r.Height() / 2.0}, centre);
            info.m_dCx = centre.x;
            info.m_dCy = centre.y;
        }
    }
    base->ckGetCZlPicInfo()->m_wnd = info;
}

void CZilView::_ckInitZlWnd(const ZlWindow& info) {
    // Values from a file: a scale that is not finite and positive leaves the view as it is.
    const double scale = 1.0 / info.m_dUnitPix;
    // A zero unit makes the scale infinite, which is caught here together with the other unusable
    // values before anything is changed.
    if (!isFinite(info.m_dUnitPix) || !isFinite(scale) || !(scale > 0) || !isFinite(info.m_dCx) ||
        !isFinite(info.m_dCy))
        return;
    // Puts the saved centre in the middle of the saved window. With left 0, width 800, scale 2 and
    // centre 100 the origin is 400 - 200 = 200.
    const double ox = std::trunc(info.m_wLeft + info.m_dwWidth / 2.0 - scale * info.m_dCx);
    const double oy = std::trunc(info.m_wTop + info.m_dwHeight / 2.0 + scale * info.m_dCy);
    if (!isFinite(ox) || !isFinite(oy)) return;
    theKDC().kInit(ox, oy, scale, -scale);
    // Read back from the new transform, because the origin was cut to whole pixels and the present
    // client may differ from the saved one.
    _ckGetViewCenterVt(m_vtCenter);
}
