#pragma once
// Set-up of the preset and picker tests: a drawing whose selection filter is put back to
// neutral (hold on) after each test, and a user filter to start from.

#include "select_support.h"

#include "db/core/filter_state.h"
#include "db/select/filter.h"

namespace seltest {

class FilterDb : public SelDb {
protected:
    void TearDown() override {
        _CTvFilter::ckSetSelFilterSysHold(1);
        base.ckInvalidFilterSel();
        base.ckSetFilterSel();
        SelDb::TearDown();
    }
    // A user filter restricting kinds (lines and splines), colour 5 and the entity-value word.
    void userFilter() {
        _CZlFilterECPLLG& f = base.theFilterSel();
        f.ckInit(0);
        f.m_byKind[_CZlFilterECPLLG::K_LINE] = 1;
        f.m_byKind[_CZlFilterECPLLG::K_SPLINE] = 1;
        f.m_byColor[4] = 1;
        base.ckSetFilterSel();
        base.theFilterSelEV().setEV_ON(1);
    }
};

} // namespace seltest
