#pragma once
// Set-up of the preset and picker tests: a drawing whose selection filter is put back to
// neutral (hold on) after each test, and a user filter to start from.

#include "select_support.h"

#include "db/core/filter_state.h"
#include "db/select/filter.h"

#include <cstring>

namespace seltest {

class FilterDb : public SelDb {
protected:
    void TearDown() override {
        _CTvFilter::ckSetSelFilterSysHold(1);
        base.ckInvalidFilterSel();
        base.ckSetFilterSel();
        SelDb::TearDown();
    }
    // The selection filter in force equals a fresh record and the drawing's word is off.
    ::testing::AssertionResult neutral() {
        _CZlFilterECPLLG fresh;
        fresh.ckInit(0);
        const _CZlFilterECPLLG& f = base.theFilterSel();
        if (std::memcmp(&f, &fresh, sizeof f) != 0) return ::testing::AssertionFailure() << "record not neutral";
        if (base.m_bFilterSelOn) return ::testing::AssertionFailure() << "selection word still on";
        if (base.theFilterSelEV().m_iOn) return ::testing::AssertionFailure() << "entity-value filter on";
        return ::testing::AssertionSuccess();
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
