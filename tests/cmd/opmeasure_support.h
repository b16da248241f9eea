#pragma once
// The measuring commands' test fixture: commands started through the main frame with the
// command input bar bound to the current one, exact clicks, an empty text history, and helpers
// for closed polygons and the drawing's undo state.

#include "opint_support.h"

#include "cmd/ops/measure/op_cal.h"
#include "cmd/ops/measure/op_calc_comp.h"
#include "db/core/base.h"
#include "db/core/env.h"
#include "db/core/str_util.h"
#include "db/draw/kui.h"
#include "ui/settings/stack_txt.h"

#include <QAbstractButton>

#include <vector>

namespace measuretest {

class MeasureTest : public opint::IntTest {
protected:
    void SetUp() override {
        IntTest::SetUp();
        if (HasFatalFailure()) return;
        m_decS = CKUi::sm_nDecS;
        m_decA = CKUi::sm_nDecA;
        muClearStackTxt();
    }
    void TearDown() override {
        CKUi::sm_nDecS = m_decS;
        CKUi::sm_nDecA = m_decA;
        muClearStackTxt();
        IntTest::TearDown();
    }
    // The test's bar lets go of the current command before another one starts (the sheet's
    // own bar follows the document by itself).
    void dropBar() {
        if (bar) {
            bar->m_pOperate = nullptr;
            delete bar.data();
        }
        commandBar() = nullptr;
    }
    void runCommand(UINT id) {
        dropBar();
        command(id);
    }
    template <class Op>
    Op* startCmd(UINT id) {
        dropBar();
        return IntTest::startCmd<Op>(id);
    }
    void addPolygon(const std::vector<tagDVT2D>& pts) {
        for (size_t i = 0; i < pts.size(); ++i) addLine(pts[i], pts[(i + 1) % pts.size()]);
    }
    QString barText(int id) const {
        QWidget* w = ctrl(id);
        return w ? ckbar::text(w) : QString();
    }
    bool barEnabled(int id) const {
        QWidget* w = ctrl(id);
        return w && w->isEnabled();
    }
    // The bar's update pass (the idle update of its controls).
    void updateBar() {
        if (bar) tvui::SendMessage(bar, WM_IDLEUPDATECMDUI, 1, 0);
        spin(0);
    }
    int stackSize() const { return int(theStackTxt().size()); }
    QString stackTop() const { return theStackTxt().isEmpty() ? QString() : theStackTxt().front(); }
    CZlEnv* env() const { return base()->ckGetCZlEnv(); }

private:
    int m_decS = 0, m_decA = 0;
};

} // namespace measuretest
