#pragma once
// Parameter packets of the arc-radius-and-angle and oval-radii records: the values, one
// switch per value (apply it or not) and the index list of the entities. A copy shares the
// list with the original; the list lives while any holder does.

#include "db/core/int_array.h"

#include <memory>

// In a namespace of their own: the attribute edits' packets of the same names (cmd_geom.h) hold
// their list by value, and one library cannot hold two classes of one name.
namespace undopkt {

class CKParamArcR2AX {
public:
    // No list.
    CKParamArcR2AX() = default;
    // A list with room for n indexes.
    explicit CKParamArcR2AX(int n);

    double m_dV[5] = {0, 0, 0, 0, 0};
    BYTE m_bySw[5] = {0, 0, 0, 0, 0};
    std::shared_ptr<CKIntAr> m_pList;
};

class CKParamOval2RAX {
public:
    CKParamOval2RAX() = default;
    explicit CKParamOval2RAX(int n);

    double m_dV[3] = {0, 0, 0};
    BYTE m_bySw[3] = {0, 0, 0};
    std::shared_ptr<CKIntAr> m_pList;
};

} // namespace undopkt
