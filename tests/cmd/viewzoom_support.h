#pragma once
// Shared set-up of the zoom and scroll tests: a document with one view whose client area
// (the scroll bars left out) has a chosen size, message boxes recorded, entity makers and
// transform checks.

#include "cmd/app/doc.h"
#include "cmd/app/view.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "db/core/point.h"
#include "db/draw/kdc.h"
#include "tests/support/test_env.h"

#include <QScrollBar>
#include <QStyle>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace zoomtest {

class ZoomFixture : public ::testing::Test {
protected:
    ZoomFixture() {
        view = std::make_unique<CZilView>();
        doc.AddView(view.get());
        setClient(800, 600);
    }
    ~ZoomFixture() override {
        if (view) doc.RemoveView(view.get());
    }

    // Sizes the view so that its client area is w x h.
    void setClient(int w, int h) {
        const int bar = view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view.get());
        view->resize(w + bar, h + bar);
        view->ckLayoutScrollBars();
        const CRect c = view->ckGetClientRect();
        ASSERT_EQ(c.Width(), w);
        ASSERT_EQ(c.Height(), h);
    }

    CZlBase* base() { return doc.thisDbBase(); }
    CKDC& dc() { return view->theKDC(); }
    // Attributes of the test entities: layer 1, pen 1; a construction line with cline.
    static _CZlEntAttr attr(bool cline = false) {
        _CZlEntAttr a;
        a.m_wLayer = 1;
        a.m_byPen1 = a.m_byPen2 = 1;
        if (cline) a.m_wFlag |= _CZlEntAttr::CLINE;
        return a;
    }
    void addLine(tagDVT2D a, tagDVT2D b, bool cline = false) {
        doc.thisEntGrpRoot()->ckInc(new CZlLine(attr(cline), a, b), 1, 0, nullptr);
    }
    void clearDrawing() {
        CZlEntGrp* g = doc.thisEntGrpRoot();
        g->ckDec(g->ckGetEntCn(), nullptr);
    }
    void addPoint(tagDVT2D p) {
        auto* e = new CZlPoint(p, 0);
        static_cast<_CZlEntAttr&>(*e) = attr();
        doc.thisEntGrpRoot()->ckInc(e, 1, 0, nullptr);
    }
    // Sets the transform: scale s pixels per millimetre, origin (ox, oy).
    void setTransform(double s, double ox, double oy) { dc().kInit(ox, oy, s, -s); }
    // The device point of a drawing point, unrounded.
    tagDVT2D toDevice(tagDVT2D p) {
        tagDVT2D d;
        view->kMMtoDC(p, d);
        return d;
    }
    tagDVT2D toDrawing(tagDVT2D d) {
        tagDVT2D p;
        view->kDCtoMM(d, p);
        return p;
    }
    bool transformFinite() {
        const CKDC& k = dc();
        return std::isfinite(k.m_dScaleX) && std::isfinite(k.m_dScaleY) && std::isfinite(k.m_dOrgX) &&
               std::isfinite(k.m_dOrgY) && k.m_dScaleX > 0 && k.m_dScaleY < 0 && k.kIsInitialized();
    }
    BOOL runCommand(UINT id) { return view->OnCmdMsg(id, CN_COMMAND, nullptr); }
    // The enabled state an update handler gives a command (-1: no handler took it).
    int updateState(UINT id) {
        CCmdUI ui(nullptr, id);
        if (!view->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui) || !ui.m_bEnableChanged) return -1;
        return ui.m_bEnabled ? 1 : 0;
    }

    tvtest::MessageBoxRecorder boxes;
    CZilDoc doc;
    std::unique_ptr<CZilView> view;
};

} // namespace zoomtest
