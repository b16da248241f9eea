#pragma once
// The automation list of integers (entity indexes).

#include "platform/pdispatch.h"

class CXIntAr : public plat::PDispatch {
public:
    static const plat::PClassInfo s_info;

    CXIntAr();
    const plat::PClassInfo& ckClassInfo() const override { return s_info; }
};
