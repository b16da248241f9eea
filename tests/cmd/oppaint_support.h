#pragma once
// The paint, hatching and projection commands' test fixture: the curve commands' fixture (a
// command from its table row with its bar in pane 6, exact clicks, the drawing's undo) with
// helpers that draw closed polygons and read the entities made.

#include "opcurve_support.h"

#include "cmd/ops/draw/op_in_paint.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/fill.h"
#include "db/core/paint.h"
#include "db/geom/mvar.h"
#include "ui/kit/or_button.h"

#include <vector>

namespace painttest {

class PaintTest : public curvetest::CurveTest {
protected:
    void SetUp() override {
        CurveTest::SetUp();
        if (HasFatalFailure()) return;
        m_alsoInLoop = _CKMVar::sm_bAlsoInLoop;
        m_pattern = CZlDef::sm_iHatPatrnIndex;
        _CKMVar::sm_bAlsoInLoop = 0;
    }
    void TearDown() override {
        _CKMVar::sm_bAlsoInLoop = m_alsoInLoop;
        CZlDef::sm_iHatPatrnIndex = m_pattern;
        CurveTest::TearDown();
    }
    // The closed polygon through the points as lines.
    void addPolygon(const std::vector<tagDVT2D>& pts) {
        for (size_t i = 0; i < pts.size(); ++i) addLine(pts[i], pts[(i + 1) % pts.size()]);
    }
    // The axis-aligned square with corner (x, y) and side s.
    void addSquare(double x, double y, double s) { addPolygon({{x, y}, {x + s, y}, {x + s, y + s}, {x, y + s}}); }
    CZlPaint* paintAt(int index) const { return dynamic_cast<CZlPaint*>(entity(index)); }
    CZlFill* fillAt(int index) const { return dynamic_cast<CZlFill*>(entity(index)); }
    int loopCount() const { return group()->ckExGetSelCnLoop(); }
    // Picks entry index of the bar's combo with the id.
    bool pickBar(int id, int index) {
        auto* combo = qobject_cast<QComboBox*>(ctrl(id));
        if (!combo || index < 0 || index >= combo->count()) return false;
        combo->setCurrentIndex(index);
        // As the user's choice: the notification goes to the command.
        Q_EMIT combo->activated(index);
        spin(0);
        return true;
    }
    // The caption of the bar's push button with the id.
    QString buttonText(int id) const {
        auto* b = dynamic_cast<CorButton*>(ctrl(id));
        return b ? b->GetWindowText() : QString();
    }
    bool undoable() const { return base()->ckIsUndoAble() != 0; }

private:
    int m_alsoInLoop = 0;
    int m_pattern = 0;
};

} // namespace painttest
