#pragma once
// The automation outline: a composite curve of copied entities, with its area and lengths.

#include "platform/pdispatch.h"

class CxSubEntGrp : public plat::PDispatch {
public:
    static const plat::PClassInfo s_info;

    CxSubEntGrp();
    const plat::PClassInfo& ckClassInfo() const override { return s_info; }
};
