#pragma once
// The fixture of the selection-edit commands: the drawing window of the command fixture with
// the command input bar in pane 6, commands started through the main frame's command road,
// and a second drawing window on demand.

#include "rbar_support.h"

#include "cmd/app/app.h"
#include "cmd/app/doc.h"
#include "cmd/app/view.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "cmd/ops/edit/op_move.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "db/geom/mvar.h"
#include "ui/frame/ex_frame.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>

namespace movetest {

class MoveTest : public rbartest::CommandBarTest {
protected:
    void SetUp() override {
        CommandBarTest::SetUp();
        if (HasFatalFailure()) return;
        m_drag = _CKMVar::sm_bDragDraw;
        docA = doc;
        viewA = view;
    }
    void TearDown() override {
        _CKMVar::sm_bDragDraw = m_drag;
        CommandBarTest::TearDown();
    }

    // Runs a command through the main frame (every open drawing starts it); the current
    // command of the fixture's drawing gets the bar.
    template <class Op = CKOpMove>
    Op* run(UINT id, bool withBar = true) {
        dropBar();
        tvui::SendMessage(frame, WM_COMMAND, id, 0);
        spin(0);
        auto* op = dynamic_cast<Op*>(current());
        if (op && withBar) {
            showBar(op);
        }
        return op;
    }
    void dropBar() {
        if (!bar) return;
        bar->m_pOperate = nullptr;
        delete bar.data();
    }
    // Lines added and selected in the current drawing; their indexes.
    std::vector<int> addSelectedLines(std::initializer_list<std::pair<tagDVT2D, tagDVT2D>> lines) {
        std::vector<int> out;
        for (const auto& l : lines) out.push_back(addLine(l.first, l.second));
        for (int i : out) group()->ckIncSel(i);
        return out;
    }
    CZlLine* lineAt(int i) const { return dynamic_cast<CZlLine*>(entity(i)); }
    int undoSteps() const { return base() ? base()->ckGetCmdCn() : 0; }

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
    // Makes the drawing window of v active and the fixture's current one.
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

    CZilDoc* docA = nullptr;
    CZilView* viewA = nullptr;
    CZilDoc* docB = nullptr;
    CZilView* viewB = nullptr;

private:
    int m_drag = 0;
};

} // namespace movetest
