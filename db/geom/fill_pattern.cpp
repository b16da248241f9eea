#include "db/geom/fill_pattern.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kPatternPi = std::numbers::pi;
constexpr double kDeg45 = kPatternPi / 4;
constexpr double kDeg135 = 3 * kPatternPi / 4;

bool tiny(double v) { return std::abs(v) < 1e-6; }

} // namespace

void _CKFillPattern::ckInit() {
    m_dAlong = 0;
    m_dOffset = 0;
    m_dAngle = 0;
    m_dDash = 0;
    m_dDashJit = 0;
    m_dGap = 0;
    m_dGapJit = 0;
    m_dMarkR = 1.0;
    m_dYJit = 0;
    m_dPitch = 1.0;
    m_dPitchJit = 0;
    m_dPitchFactor = 1.0;
    m_dDot = 0.1;
    m_dSin = 0;
    m_dCos = 1.0;
    m_nDir = 1;
    m_nMark = 0;
    m_nDashMode = 0;
}

void _CKFillPattern::ckScale(double f) {
    m_dAlong *= f;
    m_dOffset *= f;
    m_dDash *= f;
    m_dDashJit *= f;
    m_dGap *= f;
    m_dGapJit *= f;
    m_dMarkR *= f;
    m_dYJit *= f;
    m_dPitch *= f;
    m_dPitchJit *= f;
    m_dDot *= f;
}

int _CKFillPattern::ckEnumPattern(int& counter, const double* values, double scale, double printAngle) {
    const int k = counter;
    int ok = 0;
    switch (m_nKind) {
    case 1: ok = ckEnumPatSingle(k, values); break;
    case 2: ok = ckEnumPatCross(k, values); break;
    case 3: ok = ckEnumPatDouble(k, values); break;
    case 4: ok = ckEnumPatLightSand(k); break;
    case 5: ok = ckEnumPatDenseSand(k); break;
    case 6: ok = ckEnumPatLightConc(k); break;
    case 7: ok = ckEnumPatDenseConc(k); break;
    case 8: ok = ckEnumPatEarth(k, values); break;
    case 9: ok = ckEnumPatWood(k); break;
    case 10: ok = ckEnumPatCylinder(k, values); break;
    case 11: ok = ckEnumPatWater(k); break;
    case 12: ok = ckEnumPatStackedBrick(k, values); break;
    case 13: ok = ckEnumPatRunningBrick(k, values); break;
    case 14: ok = ckEnumPatTriple(k, values); break;
    default: ok = 0; break;
    }
    if (!ok) return 0;
    ++counter;
    switch (m_nKind) {
    case 4:
    case 5:
    case 6:
    case 7:
    case 9:
    case 11: m_dAngle += printAngle; break;
    default: break;
    }
    m_dSin = std::sin(m_dAngle);
    m_dCos = std::cos(m_dAngle);
    if (scale != 1.0) ckScale(scale);
    if (tiny(m_dDash + m_dGap) && tiny(m_dGap) && tiny(m_dYJit) && m_nMark == 0) m_nDashMode = 0;
    else if (tiny(m_dDashJit) && tiny(m_dGapJit) && tiny(m_dYJit)) m_nDashMode = 1;
    else m_nDashMode = 2;
    return 1;
}

int _CKFillPattern::ckEnumPatSingle(int k, const double* v) {
    if (!v || k != 0) return 0;
    m_dAngle = v[0];
    m_dPitch = v[1];
    return 1;
}

int _CKFillPattern::ckEnumPatCross(int k, const double* v) {
    if (!v || k < 0 || k > 1) return 0;
    m_dAngle = v[k];
    m_dPitch = v[2 + k];
    return 1;
}

// The lines are drawn once per offset: no second copy of the first family.
int _CKFillPattern::ckEnumPatDouble(int k, const double* v) {
    if (!v || k < 0 || k > 1) return 0;
    m_dAngle = v[0];
    m_dPitch = v[1];
    m_dOffset = k == 0 ? 0.0 : std::abs(v[1] - v[2]);
    return 1;
}

int _CKFillPattern::ckEnumPatTriple(int k, const double* v) {
    if (!v || k < 0 || k > 2) return 0;
    m_dAngle = v[0];
    m_dPitch = v[1];
    m_dOffset = k == 0 ? 0.0 : std::abs(v[1] - double(k) * v[2]);
    return 1;
}

namespace {

// The three families of the sand kinds.
void sand(_CKFillPattern& p, int k, double gap, double gapJit, double pitch, double pitchJit) {
    p.m_dAngle = k == 0 ? kDeg45 : kDeg135;
    p.m_dGap = gap;
    p.m_dGapJit = gapJit;
    p.m_dPitch = pitch;
    p.m_dPitchJit = pitchJit;
}

// The eight families of the concrete kinds: two of dots, six of triangle marks.
void concrete(_CKFillPattern& p, int k, const double dots[4], const double marks[4]) {
    const double* s = k < 2 ? dots : marks;
    p.m_dPitch = s[0];
    p.m_dPitchJit = s[1];
    p.m_dGap = s[2];
    p.m_dGapJit = s[3];
    p.m_dAngle = (k % 2 == 0) ? kDeg45 : kDeg135;
    if (k >= 2) {
        p.m_dMarkR = 1.0;
        p.m_nMark = k / 2;
    }
}

} // namespace

int _CKFillPattern::ckEnumPatLightSand(int k) {
    if (k < 0 || k > 2) return 0;
    sand(*this, k, 9, 9, 3, 3);
    return 1;
}

int _CKFillPattern::ckEnumPatDenseSand(int k) {
    if (k < 0 || k > 2) return 0;
    sand(*this, k, 6, 3, 2, 1);
    return 1;
}

int _CKFillPattern::ckEnumPatLightConc(int k) {
    if (k < 0 || k > 7) return 0;
    static constexpr double dots[4] = {3, 3, 9, 9};
    static constexpr double marks[4] = {30, 30, 90, 90};
    concrete(*this, k, dots, marks);
    return 1;
}

int _CKFillPattern::ckEnumPatDenseConc(int k) {
    if (k < 0 || k > 7) return 0;
    static constexpr double dots[4] = {2, 1, 6, 3};
    static constexpr double marks[4] = {20, 10, 27, 18};
    concrete(*this, k, dots, marks);
    return 1;
}

int _CKFillPattern::ckEnumPatEarth(int k, const double* v) {
    if (!v || k < 0 || k > 15) return 0;
    const double s = v[1];
    const double c = s / 4;
    m_dPitch = 2 * s;
    m_dDash = 3 * c;
    m_dGap = 5 * c;
    m_dAlong = (k >= 4 && k <= 11) ? s : 0.0;
    m_dOffset = (k % 8) * c;
    if (k < 8) {
        m_dAngle = v[0] + kPatternPi;
        m_nDir = -1;
    } else {
        m_dAngle = v[0] + kPatternPi / 2;
    }
    return 1;
}

int _CKFillPattern::ckEnumPatWood(int k) {
    if (k != 0) return 0;
    m_dAngle = 0;
    m_dDash = 10;
    m_dDashJit = 10;
    m_dYJit = 4;
    m_dPitch = 6;
    m_dPitchJit = 4;
    return 1;
}

int _CKFillPattern::ckEnumPatCylinder(int k, const double* v) {
    if (!v || k != 0) return 0;
    m_dAngle = v[0] + kPatternPi;
    m_dPitch = v[1];
    m_dPitchFactor = v[2];
    return 1;
}

int _CKFillPattern::ckEnumPatWater(int k) {
    if (k != 0) return 0;
    m_dAngle = 0;
    m_dDash = 20;
    m_dDashJit = 20;
    m_dYJit = 3;
    m_dPitch = 1.6;
    m_dPitchFactor = 1.4;
    return 1;
}

int _CKFillPattern::ckEnumPatStackedBrick(int k, const double* v) {
    if (!v || k < 0 || k > 3) return 0;
    const double h = v[1], len = v[2], head = v[3], bed = v[4];
    if (k < 2) {
        m_dAngle = v[0] + kPatternPi;
        m_nDir = -1;
        m_dDash = len;
        m_dGap = head;
        m_dAlong = head;
        m_dPitch = bed + h;
        m_dOffset = k == 1 ? h : 0.0;
    } else {
        m_dAngle = v[0] + kPatternPi / 2;
        m_dDash = h;
        m_dGap = bed;
        m_dPitch = head + len;
        m_dOffset = k == 3 ? head : 0.0;
    }
    return 1;
}

int _CKFillPattern::ckEnumPatRunningBrick(int k, const double* v) {
    if (!v || k < 0 || k > 7) return 0;
    const double h = v[1], len = v[2], head = v[3], bed = v[4];
    if (k < 4) {
        m_dAngle = v[0] + kPatternPi;
        m_nDir = -1;
        m_dDash = len;
        m_dGap = head;
        m_dPitch = 2 * (h + bed);
        m_dAlong = k < 2 ? head / 2 : len / 2 + head;
        const double offsets[4] = {0, h, bed + h, bed + 2 * h};
        m_dOffset = offsets[k];
    } else {
        m_dAngle = v[0] + kPatternPi / 2;
        m_nDir = 1;
        m_dDash = h;
        m_dGap = 2 * bed + h;
        m_dPitch = len + head;
        const double offsets[4] = {head / 2, head / 2 + len, len / 2, head + len / 2};
        m_dOffset = offsets[k - 4];
        m_dAlong = k >= 6 ? h + bed : 0.0;
    }
    return 1;
}
