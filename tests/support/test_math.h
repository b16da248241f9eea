#pragma once
// Constants the geometry and property tests share.

#include <numbers>

namespace tvtest {

inline constexpr double kPi = std::numbers::pi;
// The sizes property tests run at: a micrometre to ten kilometres (in millimetres).
inline constexpr double kScales[] = {1e-3, 1.0, 1e3, 1e7};

} // namespace tvtest
