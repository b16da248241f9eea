#pragma once
// Value conventions of the facade's members: the two colour numberings, layer rules, degrees and
// the dialog-decimal rounding of values read back. Not for other libraries.

#include "db/core/pic_info.h"
#include "db/draw/kui.h"
#include "db/draw/mcolor.h"
#include "db/geom/dvt2d.h"
#include "platform/pdispatch.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <vector>

namespace bx {

inline constexpr double kRadPerDeg = 0.017453292519943295;
inline constexpr double kDegPerRad = 57.29577951308232;

// The older numbering (1-263) to a palette index; 0 for a value outside it.
inline int bxColorIn(int c) { return c >= 1 && c <= 263 ? MCOLOR::iniInIndex(c) : 0; }
// The extended numbering (1-279) to a palette index; 0 for a value outside it.
inline int bxColorExIn(int c) {
    if (c < 1 || c > 279) return 0;
    if (c <= 8) return c;
    if (c <= 16) return c + 247;
    return c - 16;
}
// A stored colour in the older numbering: the basic colour set, 1 for anything above 16.
inline int bxColorOut(const MCOLOR& c) {
    const int v = c.Index(1);
    return v >= 1 && v <= 16 ? v : 1;
}
// A stored colour in the extended numbering.
inline int bxColorExOut(const MCOLOR& c) {
    const int i = c.Index(0);
    if (i >= 1 && i <= 8) return i;
    if (i >= 9 && i <= 255) return i + 16;
    if (i >= 256 && i <= 263) return i - 247;
    return 1;
}

// The layer takes no edits: hidden from edits or locked.
inline bool bxLayerClosed(const CZlLayer& l) { return l.isLocked(); }

// A value read back for a dialog: rounded to the dialog decimals when they are on.
inline double bxDlgRound(double v) {
    if (!CKUi::sm_bDlgDecimal) return v;
    return QString::asprintf(QString::asprintf("%%.%df", CKUi::sm_cnDlgDecimal).toLatin1().constData(), v).toDouble();
}
// An angle stored in radians, read back in degrees.
inline double bxDegOut(double rad) { return bxDlgRound(rad * kDegPerRad); }

// The first point of a point argument; false when it is none or not finite (a drawing keeps
// finite coordinates only: its files could not be read back otherwise).
inline bool bxPoint(const plat::PVariant& v, tagDVT2D& out) {
    const double* p = plat::pPointArg(v, 2);
    if (!p || !std::isfinite(p[0]) || !std::isfinite(p[1])) return false;
    out = {p[0], p[1]};
    return true;
}
// The first n points (x, y pairs) of a point argument, all finite.
inline bool bxPoints(const plat::PVariant& v, int n, std::vector<tagDVT2D>& out) {
    const double* p = n > 0 ? plat::pPointArg(v, size_t(n) * 2) : nullptr;
    if (!p) return false;
    out.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        if (!std::isfinite(p[2 * i]) || !std::isfinite(p[2 * i + 1])) return false;
        out[size_t(i)] = {p[2 * i], p[2 * i + 1]};
    }
    return true;
}
// The first n numbers of an array argument, all finite.
inline bool bxNumbers(const plat::PVariant& v, int n, std::vector<double>& out) {
    const double* d = n > 0 ? plat::pPointArg(v, size_t(n)) : nullptr;
    if (!d) return false;
    out.assign(d, d + n);
    return std::all_of(out.begin(), out.end(), [](double x) { return std::isfinite(x); });
}

} // namespace bx
