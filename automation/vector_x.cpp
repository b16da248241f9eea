/*
 * Publishes two doubles as readable and writable properties through accessors made from member
 * pointers, and holds one application lock from construction to destruction.
 */
#include "automation/vector_x.h"

using plat::PArgs;
using plat::PDispatch;
using plat::PHResult;
using plat::PKind;
using plat::PVariant;

namespace {

// The member is a template argument, so each property gets its own function without needing to
// carry data.
template <double Vector::*F>
PHResult vxGet(PDispatch& self, PArgs, PVariant& result) {
    result = PVariant::fromDouble(static_cast<Vector&>(self).*F);
    return plat::P_S_OK;
}

template <double Vector::*F>
PHResult vxPut(PDispatch& self, const PVariant& value) {
    static_cast<Vector&>(self).*F = value.r8;
    return plat::P_S_OK;
}

const plat::PMember kVxMembers[] = {
    plat::pGetPut("x", PKind::Double, vxGet<&Vector::m_x>, vxPut<&Vector::m_x>),
    plat::pGetPut("y", PKind::Double, vxGet<&Vector::m_y>, vxPut<&Vector::m_y>),
};

} // namespace

const plat::PClassInfo Vector::s_info{"Vector", nullptr, kVxMembers};

Vector::Vector() { plat::pLockApp(); }

Vector::~Vector() { plat::pUnlockApp(); }
