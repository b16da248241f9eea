// Painting of the view in two layers, scrolling the picture and drawing straight into the
// window.

#include "cmd/app/view.h"

#include "cmd/app/doc.h"
#include "cmd/ops/core/operate.h"
#include "db/core/ent_grp.h"
#include "db/draw/dc.h"
#include "db/draw/kdc.h"
#include "db/draw/painter_dc.h"
#include "db/draw/sel_prints.h"

#include <QApplication>
#include <QBackingStore>
#include <QMoveEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace {

QColor qColorOf(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

QRect qRectOf(const CRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

// ---- what the window's backing store holds ----

// Counts the changes of widgets (shown, hidden, moved, resized, restacked, moved to another
// parent) that met a view: such a widget may have been painted over the view or uncovered it.
quint64 s_layoutStamp = 0;

std::vector<const QWidget*>& liveViews() {
    static std::vector<const QWidget*> views;
    return views;
}

QRect placeInWindow(const QWidget* w) { return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size()); }

class LayoutWatch : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override {
        switch (e->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::ZOrderChange:
        case QEvent::ParentChange:
        case QEvent::ParentAboutToChange:
            break;
        default:
            return false;
        }
        if (!o->isWidgetType()) return false;
        const auto* w = static_cast<const QWidget*>(o);
        // A window of its own has a backing store of its own: it counts when a view is in it
        // (shown again, its store may have been dropped meanwhile).
        if (w->isWindow()) {
            if (e->type() != QEvent::Move && liveViewIn(w)) ++s_layoutStamp;
            return false;
        }
        const QWidget* window = w->window();
        QRect r = placeInWindow(w);
        if (e->type() == QEvent::Move) {
            const auto* m = static_cast<const QMoveEvent*>(e);
            r |= r.translated(m->oldPos() - m->pos());
        } else if (e->type() == QEvent::Resize) {
            r |= QRect(r.topLeft(), static_cast<const QResizeEvent*>(e)->oldSize());
        }
        for (const QWidget* v : liveViews())
            if (v == w || (v->window() == window && placeInWindow(v).intersects(r))) {
                ++s_layoutStamp;
                break;
            }
        return false;
    }

private:
    static bool liveViewIn(const QWidget* window) {
        for (const QWidget* v : liveViews())
            if (v->window() == window) return true;
        return false;
    }
};

// The serial of the image a painter paints into when it is the window's backing store, else -1.
qint64 storeSerial(QPainter& p, QWidget* w) {
    QBackingStore* store = w->backingStore();
    QPaintEngine* engine = p.paintEngine();
    QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
    if (!store || !device || device != store->paintDevice() || device->devType() != QInternal::Image) return -1;
    return static_cast<const QImage*>(device)->cacheKey() >> 32;
}

// Half the side of the guide's square and of the square restored around a moved current point.
constexpr int kGuideHalf = 104;
constexpr int kCurrHalf = 8;

// A device context on an image that tells, before each primitive, where it may set pixels:
// a segment's or a box's neighbourhood of the pen's reach, or anywhere (text).
class CFootprintImageDC : public CImageDC {
public:
    using CImageDC::CImageDC;

protected:
    // The segment a-b, or the box with both corners inclusive, widened by m.
    virtual void footSegment(LONG ax, LONG ay, LONG bx, LONG by, int m) = 0;
    virtual void footBox(LONG l, LONG t, LONG r, LONG b, int m) = 0;
    virtual void footAnywhere() = 0;

    void doLine(const CPoint& a, const CPoint& b) override {
        footSegment(a.x, a.y, b.x, b.y, reach());
        CImageDC::doLine(a, b);
    }
    void doPolyline(const POINT* pts, int n) override {
        for (int i = 1; i < n; ++i) footSegment(pts[i - 1].x, pts[i - 1].y, pts[i].x, pts[i].y, reach());
        if (n == 1) footBox(pts[0].x, pts[0].y, pts[0].x, pts[0].y, reach());
        CImageDC::doPolyline(pts, n);
    }
    void doPolyPolygon(const POINT* pts, const INT* counts, int nPolys) override {
        int total = 0;
        for (int i = 0; i < nPolys; ++i) total += std::max(0, counts[i]);
        if (pts && total > 0) {
            LONG l = pts[0].x, t = pts[0].y, r = l, b = t;
            for (int i = 1; i < total; ++i) {
                l = std::min(l, pts[i].x);
                r = std::max(r, pts[i].x);
                t = std::min(t, pts[i].y);
                b = std::max(b, pts[i].y);
            }
            footBox(l, t, r, b, reach());
        }
        CImageDC::doPolyPolygon(pts, counts, nPolys);
    }
    void doEllipse(const CRect& box) override {
        footBox(box.left, box.top, box.right, box.bottom, reach());
        CImageDC::doEllipse(box);
    }
    void doRectangle(const CRect& box) override {
        footBox(box.left, box.top, box.right, box.bottom, reach());
        CImageDC::doRectangle(box);
    }
    void doArc(const CRect& box, const CPoint& start, const CPoint& end) override {
        footBox(box.left, box.top, box.right, box.bottom, reach());
        CImageDC::doArc(box, start, end);
    }
    void doText(const CPoint& at, const QString& text, int escapement) override {
        footAnywhere();
        CImageDC::doText(at, text, escapement);
    }

    // The box widened by m, kept within the range of a rectangle.
    static QRect widened(LONG l, LONG t, LONG r, LONG b, int m) {
        const LONG limit = 1 << 24;
        return QRect(QPoint(int(std::clamp<LONG>(l - m, -limit, limit)), int(std::clamp<LONG>(t - m, -limit, limit))),
                     QPoint(int(std::clamp<LONG>(r + m, -limit, limit)), int(std::clamp<LONG>(b + m, -limit, limit))));
    }

private:
    int reach() const { return currentPen().width() / 2 + 2; }
};

// A client device context that collects the bounds of what it draws (a text counts with
// its whole device), as a window's bounds accumulation does.
class CBoundsImageDC : public CFootprintImageDC {
public:
    using CFootprintImageDC::CFootprintImageDC;
    const QRect& bounds() const { return m_bounds; }

protected:
    void footSegment(LONG ax, LONG ay, LONG bx, LONG by, int m) override {
        footBox(std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by), m);
    }
    void footBox(LONG l, LONG t, LONG r, LONG b, int m) override { m_bounds |= widened(l, t, r, b, m); }
    void footAnywhere() override { m_bounds = QRect(0, 0, deviceInfo().horzRes, deviceInfo().vertRes); }

private:
    QRect m_bounds;
};

// A device context on the screen image that, while recording, adds to spans every pixel its
// primitives may set inside the clip: a segment's neighbourhood row by row, the box of other
// figures, the whole clip for text. Drawing through its painter cannot be followed (asks).
class CSpanImageDC : public CFootprintImageDC {
public:
    using CFootprintImageDC::CFootprintImageDC;
    void record(zlview::ScreenSpans* spans, const QRect& clip) {
        m_spans = spans;
        m_clip = clip;
        m_asks = painterAsks();
    }
    // Recording, and every drawing since record went through the primitives.
    bool followed() const { return m_spans && painterAsks() == m_asks; }

protected:
    void footSegment(LONG ax, LONG ay, LONG bx, LONG by, int m) override {
        if (m_spans) m_spans->addSegment(ax, ay, bx, by, m, m_clip);
    }
    void footBox(LONG l, LONG t, LONG r, LONG b, int m) override {
        if (m_spans) m_spans->add(widened(l, t, r, b, m) & m_clip);
    }
    void footAnywhere() override {
        if (m_spans) m_spans->add(m_clip);
    }

private:
    zlview::ScreenSpans* m_spans = nullptr;
    QRect m_clip;
    int m_asks = 0;
};

// Copies the picture into the image over the area, only where spans says the image may differ
// from it (both images of one size and format).
void copySpans(QImage& image, const QImage& picture, const QRegion& area, const zlview::ScreenSpans& spans) {
    const int bytes = image.depth() / 8;
    uchar* to = image.bits();
    const uchar* from = picture.constBits();
    const qsizetype toLine = image.bytesPerLine(), fromLine = picture.bytesPerLine();
    for (const QRect& r : area & image.rect()) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            const int x0 = std::max(spans.x0(y), r.left()), x1 = std::min(spans.x1(y), r.right());
            if (x0 > x1) continue;
            std::memcpy(to + y * toLine + qsizetype(x0) * bytes, from + y * fromLine + qsizetype(x0) * bytes,
                        size_t(x1 - x0 + 1) * size_t(bytes));
        }
    }
}

// Copies the parts of the area from the picture into the image (both of one size).
void copyArea(QPainter& p, const QImage& picture, const QRegion& area) {
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.setClipRegion(area);
    p.drawImage(0, 0, picture);
    p.restore();
}

// Moves the part of the image inside r by (dx, dy), clipped to r.
void scrollImage(QImage& image, const QRect& r, int dx, int dy) {
    if (image.isNull() || r.isEmpty()) return;
    const QImage part = image.copy(r);
    QPainter p(&image);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.setClipRect(r);
    p.drawImage(r.topLeft() + QPoint(dx, dy), part);
}

} // namespace

// ---- the screen image ----

bool CZilView::s_fullRestore = false;
long CZilView::s_partShows = 0;

void CZilView::ckTrackLive(CZilView* view, bool live) {
    // (gone with the application that owned it: a later one gets its own)
    static QPointer<LayoutWatch> watch;
    auto& views = liveViews();
    if (live) {
        if (!watch && qApp) {
            watch = new LayoutWatch(qApp);
            qApp->installEventFilter(watch);
        }
        views.push_back(view);
    } else {
        views.erase(std::remove(views.begin(), views.end(), view), views.end());
    }
}

bool CZilView::ckIsOverlaid() const {
    const QRect client = qRectOf(ckGetClientRect());
    for (const QObject* o : children()) {
        if (!o->isWidgetType()) continue;
        const auto* c = static_cast<const QWidget*>(o);
        if (!c->isWindow() && c->isVisible() && c->geometry().intersects(client)) return true;
    }
    // Siblings stacked above the view or one of its parents.
    for (const QWidget* w = this; w && !w->isWindow(); w = w->parentWidget()) {
        const QWidget* parent = w->parentWidget();
        if (!parent) break;
        const QRect place = w->geometry();
        bool above = false;
        for (const QObject* o : parent->children()) {
            if (o == w) {
                above = true;
                continue;
            }
            if (!above || !o->isWidgetType()) continue;
            const auto* s = static_cast<const QWidget*>(o);
            if (!s->isWindow() && s->isVisible() && s->geometry().intersects(place)) return true;
        }
    }
    return false;
}

long CZilView::s_spanRestores = 0;
long CZilView::s_fullRestores = 0;

void CZilView::ensureScreenImage() {
    const CRect client = ckGetClientRect();
    const QSize size(std::max<int>(client.Width(), 1), std::max<int>(client.Height(), 1));
    if (m_imgScreen.size() == size) return;
    QImage image(size, QImage::Format_RGB32);
    image.fill(qColorOf(CKUi::sm_rgbBkg));
    if (!m_imgScreen.isNull()) {
        QPainter p(&image);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, m_imgScreen);
    }
    m_imgScreen = image;
}

void CZilView::showScreen(const QRegion& area) {
    m_rgnLastShown = area;
    if (!area.isEmpty() && !isVisible()) m_rgnStoreStale += area;
    if (area.isEmpty() || !isVisible()) return;
    m_bBlitOnly = 1;
    repaint(area);
    m_bBlitOnly = 0;
}

std::unique_ptr<CImageDC> CZilView::beginClientDC() {
    ensureScreenImage();
    auto dc = std::make_unique<CBoundsImageDC>(&m_imgScreen);
    const CRect client = ckGetClientRect();
    OnPrepareDC(dc.get());
    dc->painter().setClipRect(qRectOf(client));
    setUpClientSurface(dc.get());
    return dc;
}

void CZilView::setUpClientSurface(CDC* dc) {
    const CRect client = ckGetClientRect();
    CKDC& k = theKDC();
    k.ckSetDCType(0);
    k.kOnViewDraw(this, dc, client, client);
}

void CZilView::drawOnClient(const std::function<void(CDC* dc)>& draw, const QRegion* area, const QRect* painterArea) {
    QRegion shown;
    const bool known = screenOffCurrent();
    QRect changed;
    bool followed = false;
    {
        auto dc = beginClientDC();
        auto* bounded = static_cast<CBoundsImageDC*>(dc.get());
        const int asks = bounded->painterAsks();
        draw(dc.get());
        dc->SelectObject(CDC::stockPen(NULL_PEN));
        theKDC().m_pcDC = theKDC().m_pcWndDC = nullptr;
        // Without a given area, what the drawing changed.
        changed = bounded->bounds() & m_imgScreen.rect();
        followed = bounded->painterAsks() == asks || painterArea;
        if (painterArea) changed |= *painterArea & m_imgScreen.rect();
        shown = area ? *area : QRegion(changed);
    }
    // The drawing changed the screen inside its bounds, unless it went round the primitives.
    if (known && followed) {
        m_screenOff.add(changed);
        m_screenKey = m_imgScreen.cacheKey();
    } else {
        m_bScreenOffKnown = false;
    }
    showScreen(shown);
}

bool CZilView::screenOffCurrent() const {
    const CKDC& k = theKDC();
    return m_bScreenOffKnown && k.m_pcBitmap && m_imgScreen.cacheKey() == m_screenKey &&
           k.m_pcBitmap->image().cacheKey() == m_pictureKey && m_screenOff.width() == m_imgScreen.width() &&
           m_screenOff.height() == m_imgScreen.height();
}

int CZilView::ckDrawOnClientDC(const std::function<void(CKDC& dc)>& draw) {
    if (ckGetClientRect().IsRectEmpty()) return 0;
    drawOnClient([&](CDC*) { draw(theKDC()); });
    return 1;
}

// ---- paint ----

void CZilView::paintEvent(QPaintEvent* event) {
    if (m_bPaintSuspended) return;
    const CRect client = ckGetClientRect();
    const QRegion asked = event->region() & qRectOf(client);
    QRegion area = asked;
    const bool sized = m_imgScreen.size() == QSize(client.Width(), client.Height());
    // A paint that only shows what direct drawing put on the window composes no more than
    // what is still invalid.
    if (m_bBlitOnly && sized) area &= m_rgnInvalid;
    m_bPaintChangesKnown = false;
    if (!area.isEmpty()) OnDraw(area);
    QRegion copy = asked;
    QPainter p(this);
    // Into the window's backing store only the rows the paint changed go, where the store holds
    // the screen image already: the same store, the view in the same place, no widget over it
    // or changed near it since, nothing else painted under it (the view is opaque).
    const qint64 serial = storeSerial(p, this);
    if (serial >= 0) {
        const QRect place = placeInWindow(this);
        if (serial != m_storeSerial || place != m_storePlace) m_rgnStoreStale = qRectOf(client);
        const bool part = m_bPaintChangesKnown && sized && m_storeLayout == s_layoutStamp &&
                          !window()->testAttribute(Qt::WA_TranslucentBackground) && !ckIsOverlaid();
        if (part) {
            copy = (asked - area) + (m_rgnPaintChanged & area) + (m_rgnStoreStale & asked);
            ++s_partShows;
        }
        m_rgnStoreStale -= asked;
        m_storeSerial = serial;
        m_storePlace = place;
        m_storeLayout = s_layoutStamp;
    } else if (!area.isEmpty()) {
        // Painted elsewhere (a grab): the store does not show what changed.
        m_rgnStoreStale += area;
    }
    for (const QRect& r : copy) p.drawImage(r.topLeft(), m_imgScreen, r);
    // The corner between the scroll bars.
    for (const QRect& r : event->region() - qRectOf(client)) p.fillRect(r, palette().window());
}

void CZilView::OnDraw(const QRegion& paintArea) {
    if (m_bPaintSuspended) return;
    CKDC& k = theKDC();
    k.ckSetDCType(0);
    const CRect client = ckGetClientRect();
    QRegion area = paintArea;
    if (m_bMenuGuide)
        area += QRect(m_ptMenuGuide.x - kGuideHalf, m_ptMenuGuide.y - kGuideHalf, 2 * kGuideHalf, 2 * kGuideHalf);
    area &= qRectOf(client);
    if (area.isEmpty()) return;

    const bool hadPicture = k.m_pcBitmap != nullptr;
    ensureScreenImage();
    // Where the screen may differ from the picture is known while neither changed since the
    // last paint brought it up to date.
    const CBitmap* const bitmapBefore = k.m_pcBitmap.get();
    const bool offKnown = screenOffCurrent();
    const QRect bounds = area.boundingRect();
    // track: the paint brings m_screenOff up to date (it held before, or the paint covers the
    // whole screen); what the paint draws over the picture is recorded into it.
    bool track = false, followed = false, changesKnown = false;
    {
        CSpanImageDC screen(&m_imgScreen);
        OnPrepareDC(&screen);
        k.kOnViewDraw(this, &screen, client, CRect(bounds.left(), bounds.top(), bounds.right() + 1, bounds.bottom() + 1));

        const int keep = _ckIsNotUpdateDbDraw();
        const int picture = ckOnDrawDB(keep);
        QPainter& sp = screen.painter();
        // The picture rendered anew in the paint's box (the screen shows the old one there).
        const bool rendered =
            picture && (k.m_pcBitmap.get() != bitmapBefore || k.m_pcBitmap->image().cacheKey() != m_pictureKey);
        const auto restore = [&] {
            const QImage& image = k.m_pcBitmap->image();
            const bool spans = offKnown && !rendered && !s_fullRestore && image.size() == m_imgScreen.size() &&
                               image.format() == m_imgScreen.format() && m_imgScreen.depth() == 32;
            if (spans) {
                m_screenOff.save(bounds.top(), bounds.bottom(), m_paintOffBefore);
                changesKnown = true;
                copySpans(m_imgScreen, image, area, m_screenOff);
                ++s_spanRestores;
            } else {
                copyArea(sp, image, area);
                ++s_fullRestores;
            }
            if (offKnown) {
                track = true;
            } else if ((QRegion(m_imgScreen.rect()) - area).isEmpty()) {
                m_screenOff.reset(m_imgScreen.width(), m_imgScreen.height());
                track = true;
            }
            if (!track) return;
            // A render may have changed the picture anywhere in the paint's box.
            if (rendered) m_screenOff.add(bounds);
            m_screenOff.subtract(area);
            screen.record(&m_screenOff, bounds);
        };
        if (!picture) {
            sp.setClipRegion(area);
            ckOnDrawOpe(&screen, area);
        } else if (!_ckIsNotUpdateOpeDraw()) {
            sp.setClipRegion(area);
            restore();
            ckOnDrawOpe(&screen, area);
        } else {
            sp.setClipRegion(area);
            restore();
            // An exclusive-or band belongs to the window, not to the overlay: it is put back.
            CZilDoc* doc = GetDocument();
            CKOperate* op = doc ? doc->ckGetOperate() : nullptr;
            if (op && !op->ckIsOverlayMode()) ckOnDrawOpe(&screen, area);
        }

        // The guide is painted straight through the painter.
        const bool guide = m_bMenuGuide != 0;
        if (m_bMenuGuide) {
            sp.save();
            ckDrawMenuGuide(sp);
            sp.restore();
        }
        if (CZilDoc* doc = GetDocument()) {
            k.m_pcDC = &screen;
            // A captured figure is drawn again over what the paint put back.
            CKOperate* op = doc->ckGetOperate();
            if (op && op->ckGetView() == this && (op->ckGetState() & OPST_CAPTURED)) op->ckOnDrawCapture(k);
            doc->ckDrawVtCurr(&k);
        }
        k.m_pcDC = k.m_pcWndDC = nullptr;
        followed = screen.followed() && !guide;
    }
    // Drawing that bypassed the primitives may have reached past the area.
    m_bScreenOffKnown = track && followed && k.m_pcBitmap;
    m_bPaintChangesKnown = changesKnown && m_bScreenOffKnown;
    if (m_bPaintChangesKnown) m_rgnPaintChanged = m_screenOff.strips(m_paintOffBefore, 12);
    if (m_bScreenOffKnown) {
        m_screenKey = m_imgScreen.cacheKey();
        m_pictureKey = k.m_pcBitmap->image().cacheKey();
    }

    m_rgnInvalid -= area;
    m_iNotUpdate = 0;
    m_bDelayedOffToDC = 0;
    m_bInvalidDB = 0;
    // The first paint of a view paints once more from the picture it has now.
    if (!hadPicture && k.m_pcBitmap) {
        m_iNotUpdate = 0;
        ckInvalidateRect(nullptr, 0);
    }
}

int CZilView::ckOnDrawDB(int keep) {
    CKDC& k = theKDC();
    const bool fresh = !k.m_pcBitmap || k.m_rcBitmap != k.m_rcClient;
    CBitmap* bmp = k.ckCreateBitmapOffDevice();
    if (!bmp) return 0;
    // The picture is current where it was rendered and not invalidated since (a request that
    // keeps the picture leaves it so): a render covers the rest of the update rectangle only.
    // (A forced render invalidated the whole client area already.)
    (void)keep;
    if (fresh || m_bInvalidDB) m_rgnPicture = QRegion();
    const QRect need = qRectOf(k.m_rcUpdate) & qRectOf(k.m_rcClient);
    const QRegion stale = QRegion(need) - m_rgnPicture;
    if (stale.isEmpty()) return 1;
    // Pixels on the edge of a clip may come out unlike a whole render's: the render reaches one
    // pixel past what it makes current, and the current pixels it passes over are put back.
    const QRect inner = stale.boundingRect();
    const QRect render = inner.adjusted(-1, -1, 1, 1) & qRectOf(k.m_rcClient);
    const QRegion keptRing = (QRegion(render) - inner) & m_rgnPicture;
    QImage& image = bmp->image();
    // Only the ring's own strips are kept (a copy of the whole render area costs as much as a
    // large part of the render).
    std::vector<std::pair<QRect, QImage>> ring;
    for (const QRect& r : keptRing) ring.emplace_back(r, image.copy(r));
    {
        QPainter p(&image);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(render, qColorOf(CKUi::sm_rgbBkg));
    }
    // The surface's update area narrowed to the render for its duration.
    const CRect oldRect = k.m_rcUpdate;
    const CKDReg2D oldReg = k.m_regUpdate;
    if (render != need) {
        k.m_rcUpdate = CRect(render.left(), render.top(), render.right() + 1, render.bottom() + 1);
        k.kDCtoMM(k.m_rcUpdate, k.m_regUpdate);
    }
    {
        CImageDC mem(&image);
        OnPrepareDC(&mem);
        mem.painter().setClipRect(render);
        // The members' pixels are recorded for showing a grown selection without a render.
        zldraw::SelPrints& prints = k.ckSelPrints();
        prints.beginRender(image.width(), image.height(), inner, inner.contains(image.rect()));
        mem.setSelPrints(&prints);
        k.m_pcSelRec = &prints;
        ckRenderDB(&mem);
        k.m_pcSelRec = nullptr;
        mem.setSelPrints(nullptr);
        prints.endRender();
    }
    k.m_rcUpdate = oldRect;
    k.m_regUpdate = oldReg;
    if (!ring.empty()) {
        QPainter p(&image);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        for (const auto& [r, part] : ring) p.drawImage(r.topLeft(), part);
    }
    m_rgnPicture += inner;
    return 1;
}

void CZilView::ckRenderDB(CDC* mem) {
    CZilDoc* doc = GetDocument();
    if (!doc) return;
    CKDC& k = theKDC();
    CDC* const old = k.m_pcDC;
    k.m_pcDC = mem;
    k.kBeginDraw();
    doc->ckOnDrawDB(&k);
    k.kEndDraw();
    k.m_pcDC = old;
}

void CZilView::ckOnDrawOpe(CDC* dc, const QRegion& area) {
    (void)area;
    CZilDoc* doc = GetDocument();
    if (!doc) return;
    CKDC& k = theKDC();
    CDC* const old = k.m_pcDC;
    k.m_pcDC = dc;
    doc->ckOnDrawOpe(&k, this);
    k.m_pcDC = old;
}

// ---- scrolling the picture ----

void CZilView::ScrollWindow(int dx, int dy, const CRect* scroll, const CRect* clip) {
    CKDC& k = theKDC();
    const CRect client = ckGetClientRect();
    QRect r = scroll ? qRectOf(*scroll) & qRectOf(client) : qRectOf(client);
    if (clip) r &= qRectOf(*clip);
    if (k.m_pcBitmap && (dx || dy) && (isVisible() || scroll)) {
        scrollImage(k.m_pcBitmap->image(), r, dx, dy);
        k.ckSelPrints().invalidate();
    }
    m_bInvalidDB = 1;
    m_iNotUpdate = 0;
    m_bDelayedOffToDC = 0;
    if (!dx && !dy) return;
    // The window: its content and what waits to be painted move along; the uncovered strips
    // are painted.
    scrollImage(m_imgScreen, r, dx, dy);
    // Whether the window's store scrolls along is the window system's affair.
    m_rgnStoreStale += r;
    const QRegion moved = (m_rgnInvalid & r).translated(dx, dy) & r;
    m_rgnInvalid = (m_rgnInvalid - r) + moved + (QRegion(r) - r.translated(dx, dy));
    if (isVisible()) QWidget::scroll(dx, dy, r);
}

// ---- the current point ----

void CZilView::ckChangeVtCurr(const tagDVT2D& newPoint, const tagDVT2D& oldPoint) {
    CKDC& k = theKDC();
    if (!k.m_pcBitmap) return;
    CPoint o;
    CPoint n;
    k.kMMtoIDC(oldPoint, o);
    k.kMMtoIDC(newPoint, n);
    const QRect oldSquare(o.x - kCurrHalf, o.y - kCurrHalf, 2 * kCurrHalf, 2 * kCurrHalf);
    const QRect newSquare(n.x - kCurrHalf, n.y - kCurrHalf, 2 * kCurrHalf, 2 * kCurrHalf);
    const QRegion shown = QRegion(oldSquare) + newSquare;
    CZilDoc* doc = GetDocument();
    CKOperate* op = doc ? doc->ckGetOperate() : nullptr;
    drawOnClient(
        [&](CDC* dc) {
            QPainter& p = static_cast<CImageDC*>(dc)->painter();
            copyArea(p, k.m_pcBitmap->image(), QRegion(oldSquare));
            // What the window shows over the picture comes back in the square, as a paint
            // puts it: the command's figure, the menu guide, the captured figure and the
            // relative origin's mark; the old cross stays off.
            p.setClipRect(oldSquare & qRectOf(ckGetClientRect()));
            if (!_ckIsNotUpdateOpeDraw() || (op && !op->ckIsOverlayMode())) ckOnDrawOpe(dc, QRegion(oldSquare));
            if (m_bMenuGuide) {
                p.save();
                ckDrawMenuGuide(p);
                p.restore();
            }
            if (op && op->ckGetView() == this && (op->ckGetState() & OPST_CAPTURED)) op->ckOnDrawCapture(k);
            if (doc) doc->ckDrawVtMarks(&k, 0);
            p.setClipRect(qRectOf(ckGetClientRect()));
            CPen* pen = CKDC::sm_ckUI.m_pcPenFrg ? CKDC::sm_ckUI.m_pcPenFrg.get() : CDC::stockPen(BLACK_PEN);
            CPen* oldPen = dc->SelectObject(pen);
            const int oldRop = dc->SetROP2(R2_COPYPEN);
            k.kDrawMarkX(newPoint);
            dc->SetROP2(oldRop);
            dc->SelectObject(oldPen);
        },
        &shown, &oldSquare);
}

// ---- direct drawing ----

void CZilView::ckDirectDrawAs(CZlEnt* ent, int mode) {
    CZilDoc* doc = GetDocument();
    if (!ent || !doc) return;
    drawOnClient([&](CDC*) { doc->_ckDirectDrawAs(&theKDC(), ent, mode); });
}

void CZilView::ckDirectDrawAs(int count, const int* list, int mode) {
    CZilDoc* doc = GetDocument();
    if (!doc) return;
    drawOnClient([&](CDC*) { doc->_ckDirectDrawAs(&theKDC(), count, list, mode); });
}

void CZilView::ckDirectDrawAs(int first, int last, int mode) {
    CZilDoc* doc = GetDocument();
    if (!doc) return;
    drawOnClient([&](CDC*) { doc->_ckDirectDrawAs(&theKDC(), first, last, mode); });
}

// ---- entities into the picture ----

// Members drawn into the picture over what it shows: the record of the members' pixels
// follows them when they are the group's last members from first on (new ones), else it is
// forgotten.
zldraw::SelPrints* CZilView::beginDrawOnPicture(CZlEntGrp* grp, int first) {
    CKDC& k = theKDC();
    zldraw::SelPrints& prints = k.ckSelPrints();
    if (grp && first >= 0 && k.m_pcBitmap &&
        prints.beginAppend(*grp, first, k.m_pcBitmap->image().width(), k.m_pcBitmap->image().height()))
        return &prints;
    prints.invalidate();
    return nullptr;
}

int CZilView::ckOnDrawEnts(CZlEntGrp* grp, int first, int last, CKDReg2D* out) {
    const bool tail = grp && first <= last && last >= grp->ckGetEntCn() - 1;
    zldraw::SelPrints* rec = beginDrawOnPicture(tail ? grp : nullptr, first);
    const int drawn = ckDrawEntsIntoPicture(grp, first, last, nullptr, out, rec);
    if (rec) rec->endAppend();
    return drawn;
}

int CZilView::ckOnDrawEnts(CZlEntGrp* grp, int count, const int* list, CKDReg2D* out) {
    if (!list || count <= 0) return 0;
    // The listed indexes, when they are the group's last ones in their order (so drawn in the
    // order a render draws them).
    bool tail = grp && list[count - 1] == grp->ckGetEntCn() - 1;
    for (int i = 1; tail && i < count; ++i) tail = list[i] == list[i - 1] + 1;
    zldraw::SelPrints* rec = beginDrawOnPicture(tail ? grp : nullptr, list[0]);
    const int drawn = ckDrawEntsIntoPicture(grp, count, 0, list, out, rec);
    if (rec) rec->endAppend();
    return drawn;
}

int CZilView::ckPaintSelectionGrowth(const CKDReg2D* reg, int widen) {
    CKDC& k = theKDC();
    CZilDoc* doc = GetDocument();
    CZlEntGrp* grp = doc ? doc->thisEntGrp() : nullptr;
    if (!grp || !k.m_pcBitmap || !ckIsPictureCurrent() || !m_rgnInvalid.isEmpty() || m_bForceRedraw) return 0;
    QRect changed;
    const QColor sel = qColorOf(CKUi::sm_rgbExs[0]);
    // The members whose selection changed lie in the region: the pixels it covers.
    QRect area;
    if (reg) {
        CRect r;
        k.kMMtoIDC(*reg, r);
        r.NormalizeRect();
        r.InflateRect(widen, widen);
        area = QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom));
    }
    // The selection may tell exactly which members it selected.
    if (!k.ckSelPrints().paintGrowth(*grp, k.m_pcBitmap->image(), sel.rgba(), changed, reg ? &area : nullptr,
                                     zldraw::SelPrints::GrowthNote::of(*grp)))
        return 0;
    // The window shows the picture again where it changed and over the region asked for,
    // its overlay composed over it.
    m_iNotUpdate = 1;
    if (!changed.isEmpty()) {
        const CRect r(changed.left(), changed.top(), changed.right() + 1, changed.bottom() + 1);
        ckInvalidateRect(&r, 0);
    }
    if (reg) invalidateRegion(reg, widen);
    return 1;
}

bool CZilView::ckIsPictureCurrent() const {
    const CKDC& k = theKDC();
    if (!k.m_pcBitmap || k.m_rcBitmap != k.m_rcClient || m_bInvalidDB || m_bDelayedOffToDC) return false;
    // A paint still waiting (the command's figure moved) composes over the picture as it is
    // then: only where the picture went out of date counts.
    return (QRegion(qRectOf(ckGetClientRect())) - m_rgnPicture).isEmpty();
}

void CZilView::czCopyDbDcToDC(const CRect* rect) {
    CKDC& k = theKDC();
    if (!k.m_pcBitmap) return;
    ensureScreenImage();
    QRect r = qRectOf(ckGetClientRect());
    if (rect) r &= qRectOf(*rect);
    if (r.isEmpty()) return;
    const bool known = screenOffCurrent();
    {
        QPainter p(&m_imgScreen);
        copyArea(p, k.m_pcBitmap->image(), QRegion(r));
    }
    if (known) {
        m_screenOff.subtract(r);
        m_screenKey = m_imgScreen.cacheKey();
    }
    showScreen(QRegion(r));
}

// ---- captured entities and the print sheet ----

void CZilView::czDrawCapture(CKDC* dc) {
    CZilDoc* doc = GetDocument();
    if (!doc) return;
    if (dc) doc->czOnDrawCapture(dc);
    else if (!captureDraws(doc)) withoutClientDC([&] { doc->czOnDrawCapture(&theKDC()); });
    else drawOnClient([&](CDC*) { doc->czOnDrawCapture(&theKDC()); });
}

void CZilView::czDrawCaptureClear(CKDC* dc) {
    CZilDoc* doc = GetDocument();
    if (!doc) return;
    if (dc) doc->czOnDrawCaptureClear(dc);
    else if (!captureDraws(doc)) withoutClientDC([&] { doc->czOnDrawCaptureClear(&theKDC()); });
    else drawOnClient([&](CDC*) { doc->czOnDrawCaptureClear(&theKDC()); });
}

bool CZilView::captureDraws(CZilDoc* doc) {
    CKOperate* op = doc->ckGetOperate();
    return !op || op->ckDrawsCapture();
}

void CZilView::withoutClientDC(const std::function<void()>& step) {
    // The surface as a client device context leaves it, without the context.
    ensureScreenImage();
    setUpClientSurface(nullptr);
    step();
    theKDC().m_pcDC = theKDC().m_pcWndDC = nullptr;
}

void CZilView::ckDrawPaper(const tagDVT2D* corners, const tagDVT2D* corners2, int draw) {
    if (!corners) return;
    CPen pen(PS_SOLID, 0, draw ? COLORREF(0xC0C0C0) : CKUi::sm_rgbBkg);
    drawOnClient([&](CDC*) {
        for (const tagDVT2D* c : {corners, corners2}) {
            if (!c) continue;
            const tagDVT2D pts[5] = {c[0], c[1], c[2], c[3], c[0]};
            theKDC().kDrawOpPolyLine(5, pts, R2_COPYPEN, &pen);
        }
    });
}
