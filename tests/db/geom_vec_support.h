#pragma once
// Point comparisons shared by the vector tests.

#include "tests/db/geom_asserts.h"

namespace vectest {

using namespace geomtest;

} // namespace vectest
