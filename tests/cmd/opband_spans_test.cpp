// Paints that copy the picture back only where the window content differs from it show the
// same pixels as paints that copy their whole area.

#include "tests/cmd/opband_support.h"

#include "db/draw/painter_dc.h"

#include <QScreen>
#include <QTest>
#include <QWidget>

#include <cmath>
#include <functional>
#include <memory>

using namespace opbandtest;

namespace {

// Leaves every paint copying its whole area while it lives.
struct FullRestore {
    explicit FullRestore(bool on) { CZilView::s_fullRestore = on; }
    ~FullRestore() { CZilView::s_fullRestore = false; }
};

} // namespace

class OpBandSpans : public OpBand {
protected:
    // A run of random steps from a fresh drawing: the command's figure moved as a pointer move
    // moves it (the old and the new figure's regions repainted together), now and then
    // captured and released, the current point moved, a part of the window or all of it
    // repainted. The window content after each step; after each step also runs after (step
    // number, random numbers), when given.
    std::vector<QImage> run(double s, unsigned seed, int penWidth,
                            const std::function<void(int, std::mt19937&)>& after = {}) {
        std::vector<QImage> shots;
        CZlBase* base = doc->ckGetDBase();
        doc->thisEntGrp()->ckEmpty();
        base->ckSetCurrentVt({0, 0});
        fillDrawing(40, s, seed);
        CKDC::sm_ckUI.m_pcPenOpe = std::make_unique<CPen>(PS_SOLID, penWidth, COLORREF(0x0000FF));
        op->ckSetOverlayMode(1);
        op->overlay = true;
        std::mt19937 g(seed);
        std::uniform_real_distribution<double> at(-60, 460);
        std::uniform_int_distribution<int> pick(0, 19);
        op->a = {at(g) * s, at(g) * s};
        op->b = op->a;
        op->ckUpdateOpeDraw(nullptr);
        settle();
        bool captured = false;
        for (int i = 0; i < 60; ++i) {
            const int what = pick(g);
            if (what < 13) {
                _CZlHintRegs regs;
                op->ckAddOpeRegs(regs, 0);
                // Now and then a figure of no length, along an axis, or far beyond the window.
                if (what == 0) op->b = op->a;
                else if (what == 1) op->b = {op->a.x, at(g) * s};
                else if (what == 2) op->b = {3e6 * s, -2e6 * s};
                else op->b = {at(g) * s, at(g) * s};
                op->ckAddOpeRegs(regs, 0);
                op->ckUpdateOpeDraw(&regs);
            } else if (what < 15) {
                if (captured) op->ckClearCapture(nullptr);
                else op->ckDrawCapture(nullptr);
                captured = !captured;
            } else if (what < 17) {
                doc->ckChangeVtCurr({at(g) * s, at(g) * s});
            } else if (what < 19) {
                const CRect part(int(at(g)), int(at(g)), int(at(g)) + 80, int(at(g)) + 60);
                repaint(&part);
            } else {
                view->ckRedraw();
            }
            settle();
            shots.push_back(screen());
            if (after) after(i, g);
        }
        if (captured) op->ckClearCapture(nullptr);
        op->ckEraseRubber();
        settle();
        shots.push_back(screen());
        CKDC::sm_ckUI.kInit(0);
        return shots;
    }
};

TEST_F(OpBandSpans, PaintsShowWhatWholeCopiesShow) {
    for (const double s : {1e-3, 1.0, 1e7}) {
        for (const int pen : {0, 9}) {
            SCOPED_TRACE(testing::Message() << "scale " << s << " pen " << pen);
            const unsigned seed = unsigned(31 + pen + std::lround(std::log10(s)) * 3 + 10);
            std::vector<QImage> whole;
            {
                FullRestore full(true);
                whole = run(s, seed, pen);
            }
            const long spansBefore = CZilView::s_spanRestores;
            const std::vector<QImage> spans = run(s, seed, pen);
            // The runs took the short way often.
            EXPECT_GT(CZilView::s_spanRestores - spansBefore, 20);
            ASSERT_EQ(spans.size(), whole.size());
            for (size_t i = 0; i < spans.size(); ++i) {
                const QRect differs = diffRect(spans[i], whole[i]);
                ASSERT_TRUE(differs.isEmpty()) << "step " << i << ": differs over " << differs.width() << " x "
                                               << differs.height() << " at " << differs.x() << ", " << differs.y();
            }
            if (s == 1.0 && pen == 9) keepImage(spans[spans.size() / 2], "opband_spans_wide_pen.png");
        }
    }
}

namespace {

// The view's client area as its window's backing store holds it (what the window system is
// given), beside the screen image: the first pixel they differ at outside skip (in the view's
// coordinates), or none.
QRect storeDiffers(CZilView* view, const QRect& skip) {
    const CRect c = view->ckGetClientRect();
    const QPoint at = view->mapTo(view->window(), QPoint(0, 0));
    const QImage store = view->screen()
                             ->grabWindow(view->window()->winId(), at.x(), at.y(), c.Width(), c.Height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    const QImage screen = view->ckGetScreenImage().copy(0, 0, c.Width(), c.Height());
    if (store.size() != screen.size()) return QRect(0, 0, 1, 1);
    QRect r;
    for (int y = 0; y < store.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(store.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
        for (int x = 0; x < store.width(); ++x)
            if ((p[x] & 0xFFFFFF) != (q[x] & 0xFFFFFF) && !skip.contains(x, y)) r |= QRect(x, y, 1, 1);
    }
    return r;
}

} // namespace

// Paints that put on the window only the rows they changed leave it showing the screen image
// after every step, while other widgets (a child of the view, or a sibling stacked above it)
// cover parts of the view, show up and go away, or the figure moves under a pending repaint
// that a grab of the view paints first.
TEST_F(OpBandSpans, TheWindowShowsTheScreenImageAfterEveryPaint) {
    std::uniform_int_distribution<int> at(0, 300), size(5, 120), what(0, 9);
    for (const bool sibling : {false, true}) {
        // With sibling, the view sits in a window of its own with the cover stacked above it.
        std::unique_ptr<QWidget> container;
        if (sibling) {
            container = std::make_unique<QWidget>();
            view->setParent(container.get());
            view->move(30, 20);
            container->resize(view->width() + 60, view->height() + 40);
            container->show();
            view->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(container.get()));
        }
        auto* cover = new QWidget(sibling ? container.get() : static_cast<QWidget*>(view));
        cover->setAutoFillBackground(true);
        QPalette pal = cover->palette();
        pal.setColor(QPalette::Window, Qt::magenta);
        cover->setPalette(pal);
        cover->hide();
        const QPoint offset = sibling ? view->pos() : QPoint();
        for (const double s : {1e-3, 1.0, 1e7}) {
            SCOPED_TRACE(testing::Message() << "scale " << s << (sibling ? ", sibling" : ", child"));
            const long parts = CZilView::s_partShows;
            run(s, unsigned(70 + std::lround(std::log10(s)) + (sibling ? 5 : 0)), 0, [&](int i, std::mt19937& g) {
                switch (what(g)) {
                case 0: // a widget shown over the view, or moved on it
                    cover->setGeometry(QRect(at(g), at(g), size(g), size(g)).translated(offset));
                    cover->show();
                    break;
                case 1:
                    cover->hide();
                    break;
                case 2: // the figure moved, the whole window waiting for its paint, a grab first
                    op->b = {at(g) * s, at(g) * s};
                    view->ckInvalidateRect(nullptr, 0);
                    (void)view->grab();
                    break;
                default:
                    break;
                }
                settle();
                const QRect covered = cover->isVisible() ? cover->geometry().translated(-offset) : QRect();
                const QRect differs = storeDiffers(view, covered);
                ASSERT_TRUE(differs.isEmpty()) << "step " << i << ": differs over " << differs.width() << " x "
                                               << differs.height() << " at " << differs.x() << ", " << differs.y();
            });
            cover->hide();
            // Most paints took the short way.
            EXPECT_GT(CZilView::s_partShows - parts, 20);
        }
        delete cover;
        if (sibling) {
            view->setParent(nullptr);
            view->show();
        }
    }
}

// Where the window content is not known any more (drawn on straight through its painter), the
// next paints copy their whole area again until one covers the window.
TEST_F(OpBandSpans, ContentDrawnRoundTheTrackingIsCopiedOverWhole) {
    fillDrawing(30, 1.0, 5);
    op->ckSetOverlayMode(1);
    op->a = {40, 40};
    op->b = {200, 150};
    op->ckUpdateOpeDraw(nullptr);
    settle();
    const QImage before = screen();
    // A mark drawn onto the window content round the device context's primitives, as a paint
    // of the window puts it back over a stale area.
    view->ckDrawOnClientDC([](CKDC& dc) {
        auto* image = dynamic_cast<CImageDC*>(dc.m_pcDC);
        ASSERT_NE(image, nullptr);
        image->painter().fillRect(QRect(300, 20, 30, 30), Qt::green);
    });
    EXPECT_NE(screen(), before);
    // The figure's area repainted over the mark (the picture current there).
    const long full = CZilView::s_fullRestores;
    CKDReg2D over;
    view->theKDC().kDCtoMM(CRect(290, 10, 340, 60), over);
    _CZlHintRegs regs;
    regs.ckAddRegDraw(over);
    op->ckUpdateOpeDraw(&regs);
    settle();
    EXPECT_GT(CZilView::s_fullRestores, full);
    EXPECT_EQ(screen(), before);
}

namespace {

// A command whose captured figure is nothing.
class PlainCaptureOp : public BandOp {
public:
    void ckOnDrawCapture(CKDC& dc) override {
        ++captures;
        CKOperate::ckOnDrawCapture(dc);
    }
    BOOL ckDrawsCapture() override { return 0; }
};

} // namespace

// A command without a captured figure goes through its capture steps as one with a figure does
// (the state bit set and cleared, the surface left set up for the client area), the window
// content untouched.
TEST_F(OpBandSpans, CaptureStepsWithoutAFigureKeepTheirState) {
    fillDrawing(20, 1.0, 7);
    auto* plain = new PlainCaptureOp;
    ASSERT_TRUE(plain->ckInitialize(doc.get(), doc.get(), doc->ckGetDBase(), 1100, 4, 0));
    delete doc->m_pOperate;
    doc->m_pOperate = op = plain;
    op->m_pView = view;
    op->ckSetOverlayMode(1);
    const QImage before = screen();
    const long keyBefore = view->ckGetScreenImage().cacheKey();
    // The paint box of a partial repaint is what the surface holds until a capture step.
    const CRect part(10, 10, 60, 60);
    repaint(&part);
    op->ckDrawCapture(nullptr);
    EXPECT_EQ(plain->captures, 1);
    EXPECT_TRUE(op->ckGetState() & OPST_CAPTURED);
    const CKDC& k = view->theKDC();
    CRect whole = view->ckGetClientRect();
    whole.InflateRect(1, 1);
    EXPECT_EQ(k.m_rcUpdate, whole);
    EXPECT_EQ(k.thisDC(), nullptr);
    op->ckClearCapture(nullptr);
    EXPECT_EQ(plain->captures, 2);
    EXPECT_FALSE(op->ckGetState() & OPST_CAPTURED);
    settle();
    EXPECT_EQ(screen(), before);
    // No device context was made on the window content for the capture steps.
    EXPECT_NE(view->ckGetScreenImage().cacheKey(), keyBefore); // the repaint drew on it
    const long keyAfter = view->ckGetScreenImage().cacheKey();
    op->ckDrawCapture(nullptr);
    op->ckClearCapture(nullptr);
    EXPECT_EQ(view->ckGetScreenImage().cacheKey(), keyAfter);
}
