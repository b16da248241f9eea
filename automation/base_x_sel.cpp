// The facade's selection, search filters, finding and measurement.
// Not built yet: each member answers its failure value.

#include "automation/base_x_parts.h"

using namespace bx;
using plat::PArgs;
using plat::PDispatch;
using plat::PHResult;
using plat::PKind;
using plat::PVariant;
using plat::pMethod;

namespace {

// An outline member not built yet: no outline, and the flag says so.
PHResult bxFailOutline(PDispatch&, PArgs a, PVariant& r) {
    *a[0].pI2 = 0;
    return bx::ret(r, PVariant::fromObject(plat::PDispRef()));
}

} // namespace

std::span<const plat::PMember> bxSelMembers() {
    static constexpr plat::PMember kMembers[] = {
        pMethod("GetSelCount", PKind::Long, {}, bx::failLongZero),
        pMethod("SelOnEnt", PKind::Bool, {kL}, bx::failBool),
        pMethod("SelOffEnt", PKind::Bool, {kL}, bx::failBool),
        pMethod("SelOnBetween", PKind::Bool, {kL, kL, kB}, bx::failBool),
        pMethod("SelOffBetween", PKind::Bool, {kL, kL}, bx::failBool),
        pMethod("SelOnArray", PKind::Bool, {kO, kB}, bx::failBool),
        pMethod("SelOffArray", PKind::Bool, {kO}, bx::failBool),
        pMethod("SelOnSymbMember", PKind::Bool, {kL}, bx::failBool),
        pMethod("SelOnAll", PKind::Void, {}, bx::failVoid),
        pMethod("SelOffAll", PKind::Void, {}, bx::failVoid),
        pMethod("IsSelectedAt", PKind::Bool, {kL}, bx::failBool),
        pMethod("SetSelConstSw", PKind::Short, {kS}, bx::failShort),
        pMethod("GetSelConstSw", PKind::Short, {}, bx::failShort),
        pMethod("SelColor", PKind::Bool, {kS}, bx::failBool),
        pMethod("SelColorEx", PKind::Bool, {kS}, bx::failBool),
        pMethod("SelEntType", PKind::Bool, {kS}, bx::failBool),
        pMethod("SelEntId", PKind::Bool, {kL}, bx::failBool),
        pMethod("SelGroup", PKind::Bool, {kS}, bx::failBool),
        pMethod("SelLayer", PKind::Bool, {kS}, bx::failBool),
        pMethod("SelLType", PKind::Bool, {kS}, bx::failBool),
        pMethod("SelPen", PKind::Bool, {kS}, bx::failBool),
        pMethod("GetSelRect", PKind::Bool, {kV, kV}, bx::failBool),
        pMethod("GetSelAt", PKind::Long, {kL}, bx::failLong),
        pMethod("SelectAll", PKind::Bool, {kS}, bx::failBool),
        pMethod("DeselectAll", PKind::Bool, {kS}, bx::failBool),
        pMethod("SelectRect", PKind::Bool, {kV, kV, kS}, bx::failBool),
        pMethod("DeselectRect", PKind::Bool, {kV, kV, kS}, bx::failBool),
        pMethod("SelectSingle", PKind::Bool, {kV, kD, kS}, bx::failBool),
        pMethod("SetSFilterColor", PKind::Bool, {kS}, bx::failBool),
        pMethod("SetSFilterColorEx", PKind::Bool, {kS}, bx::failBool),
        pMethod("SetSFilterEntType", PKind::Bool, {kS}, bx::failBool),
        pMethod("SetSFilterGroup", PKind::Bool, {kS}, bx::failBool),
        pMethod("SetSFilterLayer", PKind::Bool, {kS}, bx::failBool),
        pMethod("SetSFilterLType", PKind::Bool, {kS}, bx::failBool),
        pMethod("SetSFilterPen", PKind::Bool, {kS}, bx::failBool),
        pMethod("SetSFilterProp", PKind::Bool, {kT, kT}, bx::failBool),
        pMethod("ClearSFilter", PKind::Void, {}, bx::failVoid),
        pMethod("FindEntAll", PKind::Long, {kO, kO, kS}, bx::failLong),
        pMethod("FindEntArea", PKind::Long, {kO, kO, kS, kV, kV}, bx::failLong),
        pMethod("FindEntPoint", PKind::Long, {kO, kS, kV}, bx::failLongZero),
        pMethod("SDelPropItem", PKind::Short, {kT}, bx::failShort),
        pMethod("SSetPropArray", PKind::Short, {kO}, bx::failShort),
        pMethod("GetPointExist", PKind::Short, {kV, kV}, bx::failShort),
        pMethod("CalSLoopArea", PKind::Short, {kOutD, kV, kV, kV, kV}, bx::failShort),
        pMethod("CalSLength", PKind::Double, {}, bx::failDouble),
        pMethod("GetSubEntGrpFromSelLoop", PKind::Object, {kOutS}, bxFailOutline),
        pMethod("GetSubEntGrpFromSelOutLine", PKind::Object, {kOutS}, bxFailOutline),
    };
    return kMembers;
}
