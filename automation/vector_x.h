#pragma once
// "TvaneLt.Vector": a pair of coordinates that clients create and hold. The program stays
// running while a Vector lives.

#include "platform/pdispatch.h"

class Vector : public plat::PDispatch {
public:
    static const plat::PClassInfo s_info;

    // Takes the application lock; the destructor gives it back.
    Vector();
    const plat::PClassInfo& ckClassInfo() const override { return s_info; }

    double m_x = 0.0;
    double m_y = 0.0;

protected:
    ~Vector() override;
};
