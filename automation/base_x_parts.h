#pragma once
// Shared by the facade's member files: each file gives one array of members, and base_x.cpp
// assembles them into the dispatch table in the interface's order. Not for other libraries.

#include "automation/base_x.h"
#include "platform/pdispatch.h"

#include <QString>
#include <span>

class CZlBase;
class CZlEntGrp;

// The member arrays of each file.
std::span<const plat::PMember> bxCoreMembers();     // base_x.cpp: attributes, count, factories
std::span<const plat::PMember> bxDefaultsMembers(); // base_x_defaults.cpp: defaults, layers, styles
std::span<const plat::PMember> bxBmpMembers();      // base_x_bmp.cpp: bitmap files
std::span<const plat::PMember> bxPutMembers();      // base_x_put.cpp: entity creators
std::span<const plat::PMember> bxDimMembers();      // base_x_dim.cpp: dimension creators
std::span<const plat::PMember> bxCmdMembers();      // base_x_cmd.cpp: edit commands
std::span<const plat::PMember> bxSelMembers();      // base_x_sel.cpp: selection, search, measurement
std::span<const plat::PMember> bxFileMembers();     // base_x_file.cpp: drawing files, drawing information

namespace bx {

// Parameter kinds of the tables.
using namespace plat::pk;

inline CTvBaseX& self(plat::PDispatch& d) { return static_cast<CTvBaseX&>(d); }

inline plat::PHResult ret(plat::PVariant& r, plat::PVariant v) {
    r = std::move(v);
    return plat::P_S_OK;
}
inline plat::PHResult retShort(plat::PVariant& r, int v) { return ret(r, plat::PVariant::fromShort(int16_t(v))); }
inline plat::PHResult retLong(plat::PVariant& r, int v) { return ret(r, plat::PVariant::fromLong(int32_t(v))); }
inline plat::PHResult retBool(plat::PVariant& r, bool v) { return ret(r, plat::PVariant::fromBool(v)); }
inline plat::PHResult retDouble(plat::PVariant& r, double v) { return ret(r, plat::PVariant::fromDouble(v)); }
inline plat::PHResult retString(plat::PVariant& r, const QString& v) { return ret(r, plat::PVariant::fromString(v)); }

// Members not built yet: they answer their failure value (a member without a result raises an
// automation error, its only way to report failure).
inline plat::PHResult failShort(plat::PDispatch&, plat::PArgs, plat::PVariant& r) { return retShort(r, 0); }
inline plat::PHResult failBool(plat::PDispatch&, plat::PArgs, plat::PVariant& r) { return retBool(r, false); }
inline plat::PHResult failLong(plat::PDispatch&, plat::PArgs, plat::PVariant& r) { return retLong(r, -1); }
inline plat::PHResult failLongZero(plat::PDispatch&, plat::PArgs, plat::PVariant& r) { return retLong(r, 0); }
inline plat::PHResult failDouble(plat::PDispatch&, plat::PArgs, plat::PVariant& r) { return retDouble(r, 0.0); }
inline plat::PHResult failString(plat::PDispatch&, plat::PArgs, plat::PVariant& r) { return retString(r, QString()); }
inline plat::PHResult failObject(plat::PDispatch&, plat::PArgs, plat::PVariant& r) {
    return ret(r, plat::PVariant::fromObject(plat::PDispRef()));
}
inline plat::PHResult failVoid(plat::PDispatch&, plat::PArgs, plat::PVariant&) { return plat::P_E_FAIL; }

} // namespace bx
