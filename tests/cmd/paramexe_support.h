#pragma once
// The parametric execution commands on the fixture's drawing window: parametric lengths on
// lines of the drawing (each parameter moves the end of its own line), commands started through
// the main frame's command road, and what the records and the undo history say.

#include "opmove_support.h"
#include "tests/db/param_support.h"

#include "cmd/ops/param/op_param_exe.h"
#include "db/core/line.h"
#include "db/core/ppp_tbl.h"
#include "db/special/paraml.h"

#include <QString>

#include <cmath>
#include <vector>

namespace paramexetest {

class ParamExeTest : public movetest::MoveTest {
protected:
    void SetUp() override {
        MoveTest::SetUp();
        if (HasFatalFailure()) return;
        setScale(4.0);
        answerBoxes(IDOK);
    }

    // An empty drawing with its counters.
    void clearDrawing() {
        group()->ckEmpty();
        group()->ckReBuildGrpCnAr(1);
    }
    // A line from (0, y) to (10 * s, y) and a length parameter over it named name (number n)
    // whose influence point is the line's end; bound only when asked.
    CZlParaml* addParam(double y, const QString& name, int n, double s = 1.0, bool bound = true) {
        auto* line = new CZlLine(_CZlEntAttr(), {0, y}, {10 * s, y});
        group()->ckInc(line, 1, 0, nullptr);
        CZlParaml* p = paramtest::makeLength({0, y}, {10 * s, y}, 2 * s, name, n);
        group()->ckInc(p, 1, 0, nullptr);
        if (bound) {
            CZlPppTbl t;
            t.ckExInc({WORD(0), WORD(608), p->ckGetID()});
            line->ckIncParamPnts(t);
        }
        return p;
    }
    // The x of the end of the i-th line of the drawing (NaN without one).
    double endX(int i) const {
        for (int k = 0, n = 0; k < entityCount(); ++k)
            if (auto* l = dynamic_cast<CZlLine*>(entity(k)))
                if (n++ == i) return l->ve().x;
        return std::nan("");
    }
    int paramCount() const { return base()->ckGetParamCn(); }
    int undoSteps() const { return base()->ckGetCmdCn(); }
    // The texts of the records in order.
    static std::vector<QString> names(const CKOpParamExe& op) {
        std::vector<QString> out;
        for (const _CKParamExe& r : op.m_params) out.push_back(r.ckGetName());
        return out;
    }
    CKOpParamExe* startExe() { return run<CKOpParamExe>(CKOpParamExe::kCmdExe, false); }
};

} // namespace paramexetest
