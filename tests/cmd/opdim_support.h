#pragma once
// Helpers of the length dimension command tests: a point comparison, and a fixture that starts
// a command from its table row, reads the drawing's linear and half dimensions and makes the
// first dimension (0,0)-(10,0) of a run with its line at y 5.

#include "rbar_support.h"

#include "cmd/app/doc.h"
#include "cmd/ops/dim/op_dim_ln.h"
#include "db/core/base.h"
#include "db/core/def.h"
#include "db/text/diml.h"
#include "db/text/dims.h"

#include <cmath>

namespace opdimtest {

inline bool nearPt(const tagDVT2D& p, const tagDVT2D& q, double tol) {
    return std::fabs(p.x - q.x) <= tol && std::fabs(p.y - q.y) <= tol;
}

class DimCommandTest : public rbartest::CommandBarTest {
protected:
    CKOpDimLn* startRow(UINT id) {
        EXPECT_TRUE(doc->ckNewOpCommand(id, doc, 0));
        spin(0);
        return dynamic_cast<CKOpDimLn*>(current());
    }
    CZlDiml* dimlAt(int i) const { return dynamic_cast<CZlDiml*>(entity(i)); }
    CZlDims* dimsAt(int i) const { return dynamic_cast<CZlDims*>(entity(i)); }
    // The length command with joined terminals asked for by the drawing and a joined kind
    // other than the normal one, and its first dimension (0,0)-(0.5,0), too short for its
    // terminators.
    CKOpDimLn* startShortJoinedRun(BYTE* normal, BYTE* joined) {
        base()->thisDef()->ckGetDefDimEx()->m_byRes1[1] = 1;
        CKOpDimLn* op = startRow(1241);
        if (!op) return nullptr;
        *normal = op->m_dimExAttr.m_byTermStart;
        op->m_dimExAttr.m_byNarrowTerm = BYTE(*normal == 3 ? 1 : 3);
        *joined = op->m_dimExAttr.m_byNarrowTerm;
        clickAt({0, 0});
        clickAt({0.5, 0});
        clickAt({0.25, 3});
        return op;
    }
    // Three clicks: the run then waits for its next second point at step 3.
    void firstDimension() {
        clickAt({0, 0});
        clickAt({10, 0});
        clickAt({5, 5});
    }
};

} // namespace opdimtest
