#pragma once
// Parameter packets of the arc-radius-and-angle record (60) and the oval- and hole-radii records
// (61, 62): the values, one switch per value (apply it or not) and the index list of the
// entities. A copy shares the list with the original; the list lives while any holder does.

#include "db/core/int_array.h"

#include <memory>

template <int N>
class CKParamValuesX {
public:
    // No list.
    CKParamValuesX() = default;
    // A list with room for n indexes.
    explicit CKParamValuesX(int n) : m_pList(std::make_shared<CKIntAr>(n)) {}

    double m_dV[N] = {};
    BYTE m_bySw[N] = {};
    std::shared_ptr<CKIntAr> m_pList;
};

// Radius, start angle, end angle, opening angle, length.
using CKParamArcR2AX = CKParamValuesX<5>;
// First radius, second radius, angle.
using CKParamOval2RAX = CKParamValuesX<3>;
// Radius, centre-line angle, centre-line extension.
using CKParamHoleRAX = CKParamOval2RAX;
