// The facade's placing drawing files and the drawing information.
// Not built yet: each member answers its failure value.

#include "automation/base_x_parts.h"

using namespace bx;
using plat::PArgs;
using plat::PDispatch;
using plat::PHResult;
using plat::PKind;
using plat::PVariant;
using plat::pMethod;

std::span<const plat::PMember> bxFileMembers() {
    static constexpr plat::PMember kMembers[] = {
        pMethod("putPic", PKind::Long, {kT, kV, kD, kD, kB}, bx::failLong),
        pMethod("putSymb", PKind::Long, {kT, kV, kD, kD, kS, kB}, bx::failLong),
        pMethod("putRefPic", PKind::Long, {kT, kV, kD, kD}, bx::failLong),
        pMethod("putRefSymb", PKind::Long, {kT, kV, kD, kD}, bx::failLong),
        pMethod("putParamPic", PKind::Long, {kT, kT, kV, kD, kD, kB, kB}, bx::failLong),
        pMethod("putParamSymb", PKind::Long, {kT, kT, kV, kD, kD, kB, kB}, bx::failLong),
        pMethod("GetDrawingName", PKind::String, {}, bx::failString),
        pMethod("SetDrawingName", PKind::Void, {kT}, bx::failVoid),
        pMethod("GetProjectName", PKind::String, {}, bx::failString),
        pMethod("SetProjectName", PKind::Void, {kT}, bx::failVoid),
        pMethod("GetCommentStr", PKind::String, {}, bx::failString),
        pMethod("SetCommentStr", PKind::Void, {kT}, bx::failVoid),
        pMethod("SetFilePropArrayEx", PKind::Short, {kO}, bx::failShort),
        pMethod("GetCreateTime", PKind::String, {}, bx::failString),
        pMethod("GetModifiTime", PKind::String, {}, bx::failString),
    };
    return kMembers;
}
