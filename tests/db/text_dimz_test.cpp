// Coordinate dimensions: the kind-24 rule of the group's display test.

#include "tests/db/text_dimrad_support.h"

#include "db/text/dimz.h"

#include <gtest/gtest.h>

#include <memory>

namespace dimz_tests {

// Kind 24 is shown only with its second switch on; kinds 25 and 26, and other dimensions of
// kind 24's flags, are shown either way; selection shows a hidden kind 24 no more than others.
class DimzTest : public dimltest::DimlTest {};

TEST_F(DimzTest, CoordinateKind24DisplayRule) {
    struct Case {
        int type; // 71 coordinate, 12 linear
        int kind;
        bool sw2;
        bool shown;
    };
    const Case cases[] = {
        {71, 24, false, false}, {71, 24, true, true},  {71, 25, false, true},
        {71, 26, false, true},  {12, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " kind " + std::to_string(c.kind) + " sw2 " + std::to_string(c.sw2));
        std::unique_ptr<CZlDim> d;
        if (c.type == 71) d = std::make_unique<CZlDimz>();
        else d = std::make_unique<CZlDiml>();
        dimradtest::commonAttrs(*d, c.kind);
        d->m_dimAttr.ckSetDimA_sw2(c.sw2 ? 1 : 0);
        for (int mode : {-1, 0, 2, 3, 4})
            EXPECT_EQ(root()->ckExIsEnableDispEnt(d.get(), mode) != 0, c.shown) << mode;
    }
}

} // namespace dimz_tests
