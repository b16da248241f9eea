// The facade's entity creators.
// Not built yet: each member answers its failure value.

#include "automation/base_x_parts.h"

using namespace bx;
using plat::PArgs;
using plat::PDispatch;
using plat::PHResult;
using plat::PKind;
using plat::PVariant;
using plat::pMethod;

std::span<const plat::PMember> bxPutMembers() {
    static constexpr plat::PMember kMembers[] = {
        pMethod("putLine", PKind::Long, {kD, kD, kD, kD}, bx::failLong),
        pMethod("putCircle", PKind::Long, {kD, kD, kD}, bx::failLong),
        pMethod("putArc", PKind::Long, {kD, kD, kD, kD, kD, kD, kD, kB}, bx::failLong),
        pMethod("putClin", PKind::Long, {kV, kD}, bx::failLong),
        pMethod("putBaln", PKind::Long, {kV, kV, kD, kT}, bx::failLong),
        pMethod("putHole", PKind::Long, {kV, kD, kD}, bx::failLong),
        pMethod("putEarc", PKind::Long, {kV, kV, kV, kD, kD, kD, kB}, bx::failLong),
        pMethod("putOval", PKind::Long, {kV, kD, kD, kD}, bx::failLong),
        pMethod("putLlin", PKind::Long, {kV, kS}, bx::failLong),
        pMethod("putLtex", PKind::Long, {kV, kV, kV, kT}, bx::failLong),
        pMethod("putMakr", PKind::Long, {kV, kD, kT}, bx::failLong),
        pMethod("putPoint", PKind::Long, {kV, kS}, bx::failLong),
        pMethod("putSpln", PKind::Long, {kS, kV, kS}, bx::failLong),
        pMethod("putSytx", PKind::Long, {kV, kS}, bx::failLong),
        pMethod("putText", PKind::Long, {kV, kT}, bx::failLong),
        pMethod("putValue", PKind::Long, {kV, kD, kS}, bx::failLong),
        pMethod("putFill", PKind::Long, {kS, kS, kV, kO}, bx::failLong),
        pMethod("putPaint", PKind::Long, {kO}, bx::failLong),
        pMethod("putOffset", PKind::Long, {kO, kB, kS, kV}, bx::failLong),
        pMethod("putImage", PKind::Long, {kT, kV, kD, kD}, bx::failLong),
        pMethod("putBalnEx", PKind::Long, {kV, kV, kS, kD, kD, kT}, bx::failLong),
        pMethod("putMakrEx", PKind::Long, {kV, kS, kD, kD, kT}, bx::failLong),
        pMethod("putBaln2Ex", PKind::Long, {kV, kV, kS, kD, kD, kT, kT}, bx::failLong),
        pMethod("putMakr2Ex", PKind::Long, {kV, kS, kD, kD, kT, kT}, bx::failLong),
        pMethod("putBlock", PKind::Long, {kT, kV, kS, kS}, bx::failLong),
        pMethod("putNurbs", PKind::Long, {kS, kS, kS, kV, kS, kV, kV, kS, kV, kV, kV, kD, kD, kD}, bx::failLong),
        pMethod("GetBlockPos", PKind::Bool, {kL, kV}, bx::failBool),
    };
    return kMembers;
}
