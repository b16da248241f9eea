#pragma once
// Shared set-up of the tests of the requests, the reference point before a save and the print
// sheet: a second drawing window on demand, a printer source the tests choose (none, or A4 at
// 600 dpi with known margins) and actions run while a nested wait is open.

#include "opint_support.h"

#include "cmd/app/app.h"
#include "cmd/app/printer_query.h"
#include "db/core/printer_caps.h"
#include "platform/dialogs.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/frame_ids.h"

#include <QAction>
#include <QMenu>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPageLayout>
#include <QPageSize>
#include <QTimer>

#include <functional>
#include <optional>

namespace opauto {

// An A4 printer at 600 dpi, upright, margins left 5, top 6, right 7, bottom 8 mm.
inline tvprint::PrinterFacts a4Printer() {
    tvprint::PrinterFacts f;
    f.layout = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(5, 6, 7, 8),
                           QPageLayout::Millimeter);
    f.dpiX = f.dpiY = 600;
    f.papers = {{9, 2100, 2970}};
    return f;
}

class AutoTest : public opint::IntTest {
protected:
    void SetUp() override {
        m_prevSource = tvprint::setPrinterSource([this] { return printer; });
        m_prevQuery = kSetPrinterQuery(&tvprint::zilPrinterQuery);
        tvprint::setSelectedPaper(0, 0);
        IntTest::SetUp();
        if (HasFatalFailure()) return;
        docA = doc;
        viewA = view;
    }
    void TearDown() override {
        IntTest::TearDown();
        tvprint::setSelectedPaper(0, 0);
        kSetPrinterQuery(m_prevQuery);
        tvprint::setPrinterSource(std::move(m_prevSource));
    }
    // Runs action once the nested wait that the next call opens is running.
    static void whileWaiting(std::function<void()> action) { QTimer::singleShot(0, std::move(action)); }

    // A second drawing window; the fixture's doc and view follow the window made active.
    void openSecond() {
        m_app->OnFileNew();
        spin(30);
        CkExMDIChildWnd* child = frame->MDIGetActive();
        ASSERT_NE(child, nullptr);
        if (auto* sub = dynamic_cast<QMdiSubWindow*>(child)) sub->showMaximized();
        spin(30);
        viewB = dynamic_cast<CZilView*>(child->GetActiveViewWidget());
        ASSERT_NE(viewB, nullptr);
        docB = viewB->GetDocument();
        ASSERT_NE(docB, docA);
        useWindow(viewB);
        setScale(2.0);
    }
    void useWindow(CZilView* v) {
        for (QWidget* w = v; w; w = w->parentWidget())
            if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) {
                sub->mdiArea()->setActiveSubWindow(sub);
                sub->showMaximized();
                break;
            }
        spin(30);
        view = v;
        doc = v->GetDocument();
        view->setFocus();
        spin(0);
    }

    // Chooses entry k of the drop-down menu of the bar's bitmap list button with the id.
    bool pickFromList(int id, int k) {
        QWidget* w = ctrl(id);
        if (!w) return false;
        int shown = 0;
        const plat::PopupMenuHandler old = plat::setPopupMenuHandler([&](const plat::PopupMenuRequest& r) -> UINT {
            ++shown;
            int n = 0;
            for (QAction* a : static_cast<QMenu*>(r.menu)->actions()) {
                if (a->isSeparator()) continue;
                if (n++ == k) return UINT(tvui::GetDlgCtrlID(a));
            }
            return 0;
        });
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() - 3, w->height() / 2));
        spin(0);
        plat::setPopupMenuHandler(old);
        return shown == 1;
    }

    std::optional<tvprint::PrinterFacts> printer = a4Printer();
    CZilDoc* docA = nullptr;
    CZilView* viewA = nullptr;
    CZilDoc* docB = nullptr;
    CZilView* viewB = nullptr;

private:
    tvprint::PrinterSource m_prevSource;
    KPrinterQueryProc m_prevQuery = nullptr;
};

} // namespace opauto
