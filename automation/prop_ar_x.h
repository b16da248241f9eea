#pragma once
// The automation object of a property list: named items as an entity carries them.

#include "db/core/prop.h"
#include "platform/pdispatch.h"

class CxPropAr : public plat::PDispatch {
public:
    static const plat::PClassInfo s_info;

    CxPropAr();
    const plat::PClassInfo& ckClassInfo() const override { return s_info; }

    CZlProp& thisProp() { return m_prop; }
    const CZlProp& thisProp() const { return m_prop; }

private:
    CZlProp m_prop;
};
