#pragma once
// The automation object of a set of entity attributes, each set or unset.

#include "platform/pdispatch.h"

class CxEntAttr : public plat::PDispatch {
public:
    static const plat::PClassInfo s_info;

    CxEntAttr();
    const plat::PClassInfo& ckClassInfo() const override { return s_info; }
};
