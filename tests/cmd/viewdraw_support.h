#pragma once
// Shared set-up of the view drawing tests: a shown view (offscreen) that records its paints,
// its database renders, its overlay draws and what it invalidates; a transform of one pixel
// per millimetre with the drawing origin at the bottom left of the client area.

#include "cmd/app/view.h"
#include "db/core/hints.h"
#include "db/draw/dc.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/geom/mvar.h"

#include <QCoreApplication>
#include <QImage>
#include <QPaintEvent>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace viewdrawtest {

class RecView : public CZilView {
public:
    int renders = 0;
    int overlays = 0;
    std::vector<CRect> renderRects; // the update rectangle of each render
    std::vector<QRegion> paints;
    std::vector<CRect> invalidated;
    // Draws into the picture at each render (after the document), when set.
    std::function<void(QImage&)> pattern;

    void ckInvalidateRect(const CRect* rect, int erase) override {
        invalidated.push_back(rect ? *rect : ckGetClientRect());
        CZilView::ckInvalidateRect(rect, erase);
    }
    void resetCounts() {
        renders = overlays = 0;
        renderRects.clear();
        paints.clear();
        invalidated.clear();
    }
    QRegion painted() const {
        QRegion r;
        for (const QRegion& p : paints) r += p;
        return r;
    }
    QImage picture() const { return theKDC().m_pcBitmap ? theKDC().m_pcBitmap->image() : QImage(); }

protected:
    void ckRenderDB(CDC* mem) override {
        ++renders;
        renderRects.push_back(theKDC().m_rcUpdate);
        CZilView::ckRenderDB(mem);
        if (pattern && theKDC().m_pcBitmap) pattern(theKDC().m_pcBitmap->image());
    }
    void ckOnDrawOpe(CDC* dc, const QRegion& area) override {
        ++overlays;
        CZilView::ckOnDrawOpe(dc, area);
    }
    void paintEvent(QPaintEvent* event) override {
        paints.push_back(event->region());
        CZilView::paintEvent(event);
    }
};

// Lets every posted update run.
inline void settle() {
    for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
}

inline QRect qRect(const CRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

class ViewDraw : public ::testing::Test {
protected:
    void SetUp() override {
        _CKMVar::_ckInitConsts();
        CKUi::_ckResetStatics();
        CKDC::sm_ckUI.kInit(0);
        view = std::make_unique<RecView>();
        view->resize(420, 320);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        client = view->ckGetClientRect();
        // One pixel per millimetre, drawing origin at the client's bottom left.
        view->theKDC().kInit(0, client.bottom, 1, -1);
        settle();
    }
    void TearDown() override {
        view.reset();
        CKUi::_ckResetStatics();
    }
    // Settles, then clears the records.
    void fresh() {
        settle();
        view->resetCounts();
    }
    // The device rectangle of a drawing region, as kMMtoIDC gives it.
    CRect dev(const CKDReg2D& reg) const {
        CRect r;
        view->theKDC().kMMtoIDC(reg, r);
        r.NormalizeRect();
        return r;
    }

    std::unique_ptr<RecView> view;
    CRect client;
};

} // namespace viewdrawtest
