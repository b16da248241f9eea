#pragma once
// Shared set-up of the selection, undo and property-sheet tests: a main frame holding drawing
// windows, each a document with one view that records the hints it takes (with a copy of the
// region they carry).

#include "cmd/app/doc.h"
#include "cmd/app/main_frame.h"
#include "cmd/app/view.h"
#include "cmd/ops/core/operate.h"
#include "cmd/pages/sheet_frame.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/hints.h"
#include "tests/db/undo_support.h"
#include "tests/support/test_env.h"
#include "ui/frame/ex_frame.h"
#include "ui/kit/kit_wnd.h"

#include <QCoreApplication>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <optional>
#include <vector>

namespace selundotest {

// A drawing view that records every hint before it handles it.
class HintView : public CZilView {
public:
    struct Hint {
        LPARAM hint;
        std::optional<CKDReg2D> region;  // kinds 1 and 4
        std::optional<_CZlHintRegs> regs; // kind 7
        bool nullObject;
    };
    void OnUpdate(CZilViewBase* sender, LPARAM hint, void* object) override {
        Hint h{hint, std::nullopt, std::nullopt, object == nullptr};
        const int kind = zlHintKind(hint);
        if (object && (kind == 1 || kind == 4)) h.region = *static_cast<const CKDReg2D*>(object);
        if (object && kind == 7) h.regs = *static_cast<const _CZlHintRegs*>(object);
        hints.push_back(h);
        CZilView::OnUpdate(sender, hint, object);
    }
    std::vector<Hint> hints;
};

class SelUndoTest : public ::testing::Test {
protected:
    struct Window {
        std::unique_ptr<CZilDoc> doc;
        HintView* view = nullptr;
        CkExMDIChildWnd* child = nullptr;
    };

    void SetUp() override {
        tvui::setMainWindow(&frame);
        frame.resize(900, 700);
        frame.show();
        CkPropertySheet::sm_PinOn = FALSE;
    }
    void TearDown() override {
        for (Window& w : windows) {
            if (w.child && !w.child->IsDestroyed()) w.child->DestroyWindow();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        windows.clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        tvui::setMainWindow(nullptr);
        CkPropertySheet::sm_PinOn = FALSE;
    }

    // A new drawing in a window of its own, made the active one.
    CZilDoc* open() {
        Window w;
        w.doc = std::make_unique<CZilDoc>();
        w.doc->OnNewDocument();
        w.view = new HintView;
        w.doc->AddView(w.view);
        w.child = new CkExMDIChildWnd;
        EXPECT_TRUE(w.child->Create(&frame, w.view));
        w.child->resize(400, 300);
        w.child->show();
        w.child->MDIActivate();
        windows.push_back(std::move(w));
        return windows.back().doc.get();
    }
    HintView* viewOf(const CZilDoc* doc) {
        for (Window& w : windows)
            if (w.doc.get() == doc) return w.view;
        return nullptr;
    }
    void activate(const CZilDoc* doc) {
        for (Window& w : windows)
            if (w.doc.get() == doc) w.child->MDIActivate();
    }
    void clearHints() {
        for (Window& w : windows) w.view->hints.clear();
    }

    // A sheet frame of owner given to doc as a window over the main frame (as the sheet
    // itself would make it).
    CKSheetFrame* giveSheet(CZilDoc* doc, CZilDoc* owner) {
        auto* sheet = new CKSheetFrame(owner);
        sheet->Create(QString(), QStringLiteral("sheet"), 0, CRect(0, 0, 200, 150), &frame, 0);
        doc->m_pSheetFrame = sheet;
        return sheet;
    }

    CMainFrame frame;
    std::vector<Window> windows;
};

// n mixed entities around the origin at the scale, none selected.
inline void fill(CZilDoc* doc, int n, double scale, unsigned seed) {
    std::mt19937 g(seed);
    tvtest::fillMixed(doc->thisEntGrp(), g, n, scale);
}

// Keeps a picture for people to look at (in $TVAN_ARTIFACT_DIR).
inline void keepImage(const QImage& image, const QString& name) {
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(image.save(tvtest::artifactPath(name), "PNG"));
}

// Whether b lies inside a, widened by a relative tolerance.
inline bool holds(const CKDReg2D& a, const CKDReg2D& b) {
    const double tol = 1e-9 * std::max({1.0, std::abs(a.vmin.x), std::abs(a.vmin.y), std::abs(a.vmax.x),
                                        std::abs(a.vmax.y)});
    return b.vmin.x >= a.vmin.x - tol && b.vmin.y >= a.vmin.y - tol && b.vmax.x <= a.vmax.x + tol &&
           b.vmax.y <= a.vmax.y + tol;
}

} // namespace selundotest
