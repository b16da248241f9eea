#pragma once
// Shared set-up of the rubber-band and overlay tests: a document with two shown views
// (offscreen) that record the hints they take and the paints they do, and a command whose
// figure (a line, a rectangle and a cross between two points) is drawn with an inverting
// raster operation, as overlay in copy mode, and as captured figure.

#include "cmd/app/doc.h"
#include "cmd/app/view.h"
#include "cmd/ops/core/operate.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/hints.h"
#include "db/draw/dc.h"
#include "db/draw/gdi.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/geom/mvar.h"
#include "tests/db/undo_support.h"
#include "tests/support/test_env.h"

#include <QCoreApplication>
#include <QImage>
#include <QPaintEvent>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <memory>
#include <random>
#include <vector>

// Images in failure messages: their size and where they hold something.
inline void PrintTo(const QImage& image, std::ostream* os) {
    *os << "QImage " << image.width() << "x" << image.height() << " key " << image.cacheKey();
}

namespace opbandtest {

// A view that records the hints it takes and the areas it paints.
class RecView : public CZilView {
public:
    std::vector<LPARAM> hints;
    std::vector<QRegion> paints;
    int invalidations = 0;
    // The views in the order they took hints (shared by several views), when set.
    std::vector<RecView*>* order = nullptr;
    void OnUpdate(CZilViewBase* sender, LPARAM hint, void* object) override {
        hints.push_back(hint);
        if (order) order->push_back(this);
        CZilView::OnUpdate(sender, hint, object);
    }
    void ckInvalidateRect(const CRect* rect, int erase) override {
        ++invalidations;
        CZilView::ckInvalidateRect(rect, erase);
    }
    // The pixels of the paints (overlaps counted again).
    int paintedArea() const {
        int n = 0;
        for (const QRegion& p : paints)
            for (const QRect& r : p) n += r.width() * r.height();
        return n;
    }
    void reset() {
        hints.clear();
        paints.clear();
        invalidations = 0;
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        paints.push_back(event->region());
        CZilView::paintEvent(event);
    }
};

// A command drawing its figure between a and b.
class BandOp : public CKOperate {
public:
    tagDVT2D a{0, 0}, b{0, 0};
    int rop = R2_XORPEN;
    std::vector<int> drawArgs;
    int overlays = 0;
    int captures = 0;
    int drawAsOpSeen = -1;
    int drawAsNaviSeen = -1;
    BOOL dragDraw = 0;
    // The overlay shows the figure in copy mode.
    bool overlay = true;

    BOOL ckDrawOpe(CKDC& dc, int arg) override {
        drawArgs.push_back(arg);
        figure(dc, rop);
        return 1;
    }
    void ckOnDrawOpe(CKDC& dc) override {
        ++overlays;
        drawAsOpSeen = dc.ckIsDrawAsOp();
        drawAsNaviSeen = dc.ckIsDrawAsNavi();
        if (overlay) figure(dc, R2_COPYPEN);
    }
    void ckOnDrawCapture(CKDC& dc) override {
        ++captures;
        figure(dc, rop);
        CKOperate::ckOnDrawCapture(dc);
    }
    BOOL ckGetOpeReg2D(CKDReg2D& region) override {
        region = CKDReg2D(a);
        region.kExpand(b);
        return 1;
    }
    BOOL ckIsDragDraw() override { return dragDraw; }

private:
    void figure(CKDC& dc, int r) {
        CPen* pen = CKDC::sm_ckUI.m_pcPenOpe.get();
        dc.kDrawOpLine(a, b, r, pen);
        dc.kDrawOpRect(a, b, r, pen);
        dc.kDrawOpMarkX(b, r, pen, 0);
    }
};

// Lets every posted update run.
inline void settle() {
    for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
}

// The bounding rectangle of the pixels where two images of one size differ.
inline QRect diffRect(const QImage& x, const QImage& y) {
    QRect r;
    for (int j = 0; j < x.height(); ++j) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(j));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(j));
        for (int i = 0; i < x.width(); ++i)
            if (p[i] != q[i]) r |= QRect(i, j, 1, 1);
    }
    return r;
}

// Keeps a picture for people to look at (in $TVAN_ARTIFACT_DIR).
inline void keepImage(const QImage& image, const QString& name) {
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(image.save(tvtest::artifactPath(name), "PNG"));
}

class OpBand : public ::testing::Test {
protected:
    void SetUp() override {
        _CKMVar::_ckInitConsts();
        CKUi::_ckResetStatics();
        CKDC::sm_ckUI.kInit(0);
        doc = std::make_unique<CZilDoc>();
        doc->OnNewDocument();
        for (auto& v : views) {
            v = new RecView;
            doc->AddView(v);
            v->resize(400, 300);
            v->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(v));
        }
        view = views[0];
        op = new BandOp;
        ASSERT_TRUE(op->ckInitialize(doc.get(), doc.get(), doc->ckGetDBase(), 1100, 4, 0));
        delete doc->m_pOperate;
        doc->m_pOperate = op;
        op->m_pView = view;
        setScale(1.0);
    }
    void TearDown() override {
        delete doc->m_pOperate;
        doc->m_pOperate = nullptr;
        for (auto& v : views) delete v;
        doc.reset();
        CKUi::_ckResetStatics();
    }
    // s drawing units a pixel, the drawing origin 20 pixels in from the bottom left; every view
    // painted afresh.
    void setScale(double s) {
        for (RecView* v : views) {
            const CRect c = v->ckGetClientRect();
            v->theKDC().kInit(20, c.bottom - 20, 1 / s, -1 / s);
            v->ckRedraw();
            v->UpdateWindow();
        }
        settle();
        for (RecView* v : views) v->reset();
    }
    // n random entities within about 300 x 200 pixels at the scale.
    void fillDrawing(int n, double s, unsigned seed) {
        std::mt19937 g(seed);
        tvtest::fillMixed(doc->thisEntGrp(), g, n, 150 * s);
        setScale(s);
    }
    QImage screen() const { return view->ckGetScreenImage().copy(); }
    // Paints the area of the command's view (all for null) at once.
    void repaint(const CRect* area) {
        view->ckInvalidateRect(area, 0);
        view->UpdateWindow();
    }

    std::unique_ptr<CZilDoc> doc;
    RecView* views[2] = {nullptr, nullptr};
    RecView* view = nullptr;
    BandOp* op = nullptr;
};

} // namespace opbandtest
