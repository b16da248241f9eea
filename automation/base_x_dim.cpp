// The facade's dimension creators.
// Not built yet: each member answers its failure value.

#include "automation/base_x_parts.h"

using namespace bx;
using plat::PArgs;
using plat::PDispatch;
using plat::PHResult;
using plat::PKind;
using plat::PVariant;
using plat::pMethod;

std::span<const plat::PMember> bxDimMembers() {
    static constexpr plat::PMember kMembers[] = {
        pMethod("putDimnAlen", PKind::Long, {kV, kV, kV, kV, kS}, bx::failLong),
        pMethod("putDimnAngl", PKind::Long, {kV, kV, kV, kV}, bx::failLong),
        pMethod("putDimnAnglNext", PKind::Long, {kV}, bx::failLong),
        pMethod("putDimnCrun", PKind::Long, {kV, kV, kV, kV, kS}, bx::failLong),
        pMethod("putDimnCrunNext", PKind::Long, {kV}, bx::failLong),
        pMethod("putDimnCstd", PKind::Long, {kV, kV, kV, kV, kS}, bx::failLong),
        pMethod("putDimnCstdNext", PKind::Long, {kV}, bx::failLong),
        pMethod("putDimnCut", PKind::Long, {kV, kV}, bx::failLong),
        pMethod("putDimnDhaf", PKind::Long, {kV, kV, kV, kV, kS}, bx::failLong),
        pMethod("putDimnDhafNext", PKind::Long, {kV}, bx::failLong),
        pMethod("putDimnDiam", PKind::Long, {kV, kV, kD}, bx::failLong),
        pMethod("putDimnDstd", PKind::Long, {kV, kV, kV, kV, kS}, bx::failLong),
        pMethod("putDimnDstdNext", PKind::Long, {kV}, bx::failLong),
        pMethod("putDimnOrdd", PKind::Long, {kV, kV, kV, kV, kD, kS}, bx::failLong),
        pMethod("putDimnOrddNext", PKind::Long, {kV, kD}, bx::failLong),
        pMethod("putDimnRad", PKind::Long, {kV, kV, kD}, bx::failLong),
        pMethod("putDimnSstd", PKind::Long, {kV, kV, kV, kV, kS}, bx::failLong),
    };
    return kMembers;
}
