#pragma once
// Short makers of the argument kinds the automation tests pass.

#include "platform/pdispatch.h"

#include <QString>

namespace dxtest {

inline plat::PVariant S(int v) { return plat::PVariant::fromShort(int16_t(v)); }
inline plat::PVariant L(int v) { return plat::PVariant::fromLong(v); }
inline plat::PVariant D(double v) { return plat::PVariant::fromDouble(v); }
inline plat::PVariant T(const QString& v) { return plat::PVariant::fromString(v); }
inline plat::PVariant T(const char16_t* s) { return plat::PVariant::fromString(QString::fromUtf16(s)); }

} // namespace dxtest
