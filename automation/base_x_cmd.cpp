// The facade's edit commands.
// Not built yet: each member answers its failure value.

#include "automation/base_x_parts.h"

using namespace bx;
using plat::PArgs;
using plat::PDispatch;
using plat::PHResult;
using plat::PKind;
using plat::PVariant;
using plat::pMethod;

std::span<const plat::PMember> bxCmdMembers() {
    static constexpr plat::PMember kMembers[] = {
        pMethod("CmdSChxAntScale", PKind::Bool, {kD}, bx::failBool),
        pMethod("CmdChxAntScale", PKind::Bool, {kO, kD}, bx::failBool),
        pMethod("CmdSCopyInLayer", PKind::Bool, {kS}, bx::failBool),
        pMethod("CmdCopyInLayer", PKind::Bool, {kO, kS}, bx::failBool),
        pMethod("CmdSCopyMi2pts", PKind::Bool, {kV, kV}, bx::failBool),
        pMethod("CmdCopyMi2pts", PKind::Bool, {kO, kV, kV}, bx::failBool),
        pMethod("CmdSCopyMiHorz", PKind::Bool, {kV}, bx::failBool),
        pMethod("CmdCopyMiHorz", PKind::Bool, {kO, kV}, bx::failBool),
        pMethod("CmdSCopyMiVert", PKind::Bool, {kV}, bx::failBool),
        pMethod("CmdCopyMiVert", PKind::Bool, {kO, kV}, bx::failBool),
        pMethod("CmdSCopyPaMlti", PKind::Bool, {kV, kV, kS}, bx::failBool),
        pMethod("CmdCopyPaMlti", PKind::Bool, {kO, kV, kV, kS}, bx::failBool),
        pMethod("CmdSCopyRoMagl", PKind::Bool, {kV, kV, kS}, bx::failBool),
        pMethod("CmdCopyRoMagl", PKind::Bool, {kO, kV, kV, kS}, bx::failBool),
        pMethod("CmdSCopyScale", PKind::Bool, {kV, kD}, bx::failBool),
        pMethod("CmdCopyScale", PKind::Bool, {kO, kV, kD}, bx::failBool),
        pMethod("CmdSCopySymbArry", PKind::Bool, {kD, kD, kS, kS}, bx::failBool),
        pMethod("CmdSCopySymbFloat", PKind::Bool, {kV, kV, kV, kV}, bx::failBool),
        pMethod("CmdSCopySymbMagl", PKind::Bool, {kV, kV, kS}, bx::failBool),
        pMethod("CmdSCopySymbMlti", PKind::Bool, {kV, kV, kS}, bx::failBool),
        pMethod("CmdSMoveInLayer", PKind::Bool, {kS}, bx::failBool),
        pMethod("CmdMoveInLayer", PKind::Bool, {kO, kS}, bx::failBool),
        pMethod("CmdSMoveMi2pts", PKind::Bool, {kV, kV}, bx::failBool),
        pMethod("CmdMoveMi2pts", PKind::Bool, {kO, kV, kV}, bx::failBool),
        pMethod("CmdSMoveMiHorz", PKind::Bool, {kV}, bx::failBool),
        pMethod("CmdMoveMiHorz", PKind::Bool, {kO, kV}, bx::failBool),
        pMethod("CmdSMoveMiVert", PKind::Bool, {kV}, bx::failBool),
        pMethod("CmdMoveMiVert", PKind::Bool, {kO, kV}, bx::failBool),
        pMethod("CmdSMovePaMlti", PKind::Bool, {kV, kV}, bx::failBool),
        pMethod("CmdMovePaMlti", PKind::Bool, {kO, kV, kV}, bx::failBool),
        pMethod("CmdSMoveRoCpa", PKind::Bool, {kV, kD}, bx::failBool),
        pMethod("CmdMoveRoCpa", PKind::Bool, {kO, kV, kD}, bx::failBool),
        pMethod("CmdSMoveScale", PKind::Bool, {kV, kD}, bx::failBool),
        pMethod("CmdMoveScale", PKind::Bool, {kO, kV, kD}, bx::failBool),
        pMethod("CmdSMoveSymbFloat", PKind::Bool, {kV, kV, kV, kV}, bx::failBool),
        pMethod("CmdSMoveSymbMagl", PKind::Bool, {kV, kD}, bx::failBool),
        pMethod("CmdSMoveSymbMlti", PKind::Bool, {kV, kV}, bx::failBool),
        pMethod("CmdSDel", PKind::Bool, {}, bx::failBool),
        pMethod("CmdDel", PKind::Bool, {kO}, bx::failBool),
        pMethod("CmdSChxSymbMode", PKind::Bool, {kS}, bx::failBool),
        pMethod("CmdSDelSymb", PKind::Bool, {}, bx::failBool),
        pMethod("CmdDelSymb", PKind::Bool, {kO}, bx::failBool),
        pMethod("CmdSseprSymb", PKind::Bool, {}, bx::failBool),
        pMethod("CmdSChxEntAttr", PKind::Bool, {kO}, bx::failBool),
        pMethod("CmdChxEntAttr", PKind::Bool, {kO, kO}, bx::failBool),
        pMethod("CmdChxEntAttrAt", PKind::Bool, {kL, kO}, bx::failBool),
        pMethod("CmdSDynaSymb", PKind::Bool, {kV, kT, kS}, bx::failBool),
        pMethod("CmdSChxStr", PKind::Bool, {kT}, bx::failBool),
        pMethod("CmdChxStr", PKind::Bool, {kO, kT}, bx::failBool),
        pMethod("CmdFillet1", PKind::Bool, {kD, kV}, bx::failBool),
        pMethod("CmdFillet2", PKind::Bool, {kD, kV, kV}, bx::failBool),
        pMethod("CmdChamfer1", PKind::Bool, {kD, kV}, bx::failBool),
        pMethod("CmdChamfer2", PKind::Bool, {kD, kV, kV}, bx::failBool),
        pMethod("CmdChxDimTxPosAt", PKind::Short, {kL, kS, kS, kV, kS}, bx::failShort),
        pMethod("CmdTrimToEntAtP", PKind::Short, {kV, kV}, bx::failShort),
        pMethod("CmdTrimToEntAtP2", PKind::Short, {kV, kV, kV}, bx::failShort),
        pMethod("CmdTrimToPntAt", PKind::Short, {kL, kV, kV}, bx::failShort),
        pMethod("CmdPartEraseEntAt", PKind::Short, {kL, kV, kV}, bx::failShort),
        pMethod("CmdSChxDimStr", PKind::Bool, {kT}, bx::failBool),
        pMethod("CmdChxDimStr", PKind::Bool, {kO, kT}, bx::failBool),
    };
    return kMembers;
}
