#pragma once
// Shared set-up of the select-and-modify tests: entities added to the drawing, the select
// command started on the fixture's view, selections made by clicks and windows in the view,
// and the member the document then runs.

#include "opselect_support.h"

#include "db/core/arc.h"
#include "db/core/circ.h"

#include <cmath>
#include <functional>

namespace selmodtest {

constexpr double kPi = 3.141592653589793;

class SelModTest : public seltest::SelectTest {
protected:
    void SetUp() override {
        SelectTest::SetUp();
        if (HasFatalFailure()) return;
        m_page = CKOpSelK::s_nBarPage;
        CKOpSelK::s_nBarPage = 1;
    }
    void TearDown() override {
        CKOpSelK::s_nBarPage = m_page;
        SelectTest::TearDown();
    }
    // Adds an entity without undo; its index.
    int add(CZlEnt* e) {
        group()->ckInc(e, 1, 0, nullptr);
        return entityCount() - 1;
    }
    int addCircle(const tagDVT2D& c, double r) { return add(new CZlCirc(c, r)); }
    // Counter-clockwise from a0 to a1 (radians).
    int addArc(const tagDVT2D& c, double r, double a0, double a1) {
        auto* a = new CZlArc;
        a->vc() = c;
        a->r = r;
        a->vs() = {c.x + r * std::cos(a0), c.y + r * std::sin(a0)};
        a->ve() = {c.x + r * std::cos(a1), c.y + r * std::sin(a1)};
        a->dir = 1;
        return add(a);
    }
    // The select command, then a window from a to b drawn in the view; the member made.
    CKOperate* selectWindow(const tagDVT2D& a, const tagDVT2D& b) {
        if (!sel()) startSelect();
        dragTo(a, b, 6);
        spin(20);
        return current();
    }
    CKOperate* clickSelect(const tagDVT2D& p, Qt::KeyboardModifiers m = {}) {
        if (!sel()) startSelect();
        clickAt(p, Qt::LeftButton, m);
        spin(20);
        return current();
    }
    bool modified() const { return doc->IsModified() != 0; }
    // Every entity selected by the database, then the member of the selection made.
    CKOperate* selectEverything() {
        if (!sel()) startSelect();
        selectAll();
        doc->OnChxSelOperate();
        spin(20);
        return current();
    }
    // Nothing selected and the plain select command running.
    void resetSelection() {
        if (!sel()) startSelect();
        doc->ckClearSel(0, 2, 0);
        doc->OnChxSelOperate();
        spin(20);
    }

private:
    int m_page = 0;
};

} // namespace selmodtest
