#include "db/text/font.h"

#include "db/core/base.h"
#include "db/text/font_table.h"
#include "db/text/map_merge.h"
#include "platform/file.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

constexpr double kPiFont = std::numbers::pi;

bool nearReal(double a, double b) {
    const double d = a - b;
    return d > -1e-6 && d < 1e-6;
}

// Turns (x, y) by the angle whose sine and cosine are given.
void turnFont(tagDVT2D& v, double s, double c) {
    const double x = v.x * c - v.y * s;
    const double y = v.x * s + v.y * c;
    v = {x, y};
}

// Field offsets of the image.
constexpr int kOffOldFont = 72;
constexpr int kOffClipRatio = 76;
constexpr int kOffFont = 84;

} // namespace

// ---------------------------------------------------------------- record

_CZlFont::_CZlFont() = default;

bool _CZlFont::operator==(const _CZlFont& o) const {
    BYTE a[kImageSize];
    BYTE b[kImageSize];
    coToImage(a);
    o.coToImage(b);
    return std::memcmp(a, b, kImageSize) == 0;
}

void _CZlFont::ckInitFontRef() {
    m_vtDir = {1.0, 0.0};
    m_iFont = 1;
    m_byPlace = 3;
    m_byFlags = 0;
    m_byUnderline = 0;
    m_dHeight = 12.0;
    m_dWidth = 12.0;
    m_dLinePitch = 2.0;
    m_dCharPitch = 1.0;
    m_dSlant = kPiFont / 2;
    m_dRefOffY = 6.0;
    m_dRefOffX = 0.0;
}

void _CZlFont::ckScaleFont(double f) {
    ckScaleFont(f, f);
}

void _CZlFont::ckScaleFont(double fx, double fy) {
    m_dHeight *= fy;
    m_dLinePitch *= fy;
    m_dRefOffY *= fy;
    m_dWidth *= fx;
    m_dCharPitch *= fx;
    m_dRefOffX *= fx;
}

void _CZlFont::ckAntScale_CZlFont(double f) {
    m_dHeight *= f;
    m_dWidth *= f;
    m_dCharPitch *= f;
    m_dLinePitch *= f;
}

void _CZlFont::ckResizeFont(CZlBase* base, double oldWidth, double oldHeight, double newWidth,
                            double newHeight) {
    double fx = oldWidth > 0 ? newWidth / oldWidth : 1.0;
    double fy = oldHeight > 0 ? newHeight / oldHeight : 1.0;
    const bool ownWidth = base && base->ckGetCZlEnv()->kGetEnvWinFontWd();
    if (ckIsStrokeFont(base) || ownWidth) {
        fx = std::min(fx, 1.0);
        fy = std::min(fy, 1.0);
    } else if (fy > fx) {
        fy = fx;
    }
    ckScaleFont(fx, fy);
}

void _CZlFont::ckRotateFont(double sin, double cos) {
    turnFont(m_vtDir, sin, cos);
}

void _CZlFont::_ckMirror() {
    m_vtDir.x = -m_vtDir.x;
}

void _CZlFont::ckSetFontDirOnLn(const tagDVT2D& dir) {
    const double t = std::fabs(dir.x) >= 1e-6 ? dir.x : dir.y;
    m_vtDir.x = std::fabs(dir.x);
    m_vtDir.y = t >= 0 ? dir.y : -dir.y;
}

namespace {

// Keeps a text angle readable: into (-pi/2, pi/2].
double readableAngle(double e) {
    while (e < 0)
        e += 2 * kPiFont;
    while (e > 2 * kPiFont - 1e-12)
        e -= 2 * kPiFont;
    if (e > 3 * kPiFont / 2) e -= 2 * kPiFont;
    if (e > kPiFont / 2) e -= kPiFont;
    return e;
}

} // namespace

void _CZlFont::ckRotateDimFont(double sin, double cos) {
    const double r = _kGetAngleOfSinCos(sin, cos);
    const double d = _kGetFontDirAngle(this);
    const double t = readableAngle(d + r) - d;
    turnFont(m_vtDir, std::sin(t), std::cos(t));
}

void _CZlFont::ckMirrorDimFont(double sin, double cos) {
    const double r = _kGetAngleOfSinCos(sin, cos);
    const double d = _kGetFontDirAngle(this);
    const double t = readableAngle(2 * r - (d + kPiFont)) - d;
    turnFont(m_vtDir, std::sin(t), std::cos(t));
}

int _CZlFont::ckIsStrokeFont(CZlBase* base) const {
    const CZlFont* list = _kGetZlBaseFont(base);
    return list ? list->ckIsStrokeFont(m_iFont) : 1;
}

QString _CZlFont::ohGetFontName(CZlBase* base) const {
    const CZlFont* list = _kGetZlBaseFont(base);
    return list ? list->ckGetFontName(m_iFont) : QString();
}

int _CZlFont::ckGlobalizeFont(CZlBase* base) {
    const int old = m_iFont;
    if (old != 0) m_iFont = _ZlFont_L2G(base, old);
    return old;
}

int _CZlFont::ckLocalizeFont(CZlBase* base) {
    const int old = m_iFont;
    if (old != 0) m_iFont = _ZlFont_G2L(base, old);
    return old;
}

int _CZlFont::ckIsSame_CZlFont(const _CZlFont* o, const _CZlFontMap* map) const {
    using M = _CZlFontMap;
    if (map->ckIsOn(M::DIR) &&
        !nearReal(std::atan2(m_vtDir.y, m_vtDir.x), std::atan2(o->m_vtDir.y, o->m_vtDir.x)))
        return 0;
    const std::pair<int, double _CZlFont::*> reals[] = {
        {M::HEIGHT, &_CZlFont::m_dHeight},       {M::WIDTH, &_CZlFont::m_dWidth},
        {M::LINEPITCH, &_CZlFont::m_dLinePitch}, {M::CHARPITCH, &_CZlFont::m_dCharPitch},
        {M::SLANT, &_CZlFont::m_dSlant},         {M::REFOFFY, &_CZlFont::m_dRefOffY},
        {M::REFOFFX, &_CZlFont::m_dRefOffX}};
    for (const auto& [b, f] : reals)
        if (map->ckIsOn(b) && !nearReal(this->*f, o->*f)) return 0;
    if (map->ckIsOn(M::FONT) && m_iFont != o->m_iFont) return 0;
    if (map->ckIsOn(M::PLACE) && m_byPlace != o->m_byPlace) return 0;
    if (map->ckIsOn(M::UNDERLINE) && m_byUnderline != o->m_byUnderline) return 0;
    const std::pair<int, BYTE> bits[] = {{M::BOLD, FL_BOLD},
                                         {M::ITALIC, FL_ITALIC},
                                         {M::CLIP, FL_CLIP},
                                         {M::REFLINE, FL_REFLINE},
                                         {M::MIRROR, FL_MIRROR}};
    for (const auto& [b, mask] : bits)
        if (map->ckIsOn(b) && (m_byFlags & mask) != (o->m_byFlags & mask)) return 0;
    if (map->ckIsOn(M::CLIPRATIO) && m_dClipRatio != o->m_dClipRatio) return 0;
    return 1;
}

void _CZlFont::ckChx_CZlFont(const _CZlFont* src, const _CZlFontMap* map) {
    using M = _CZlFontMap;
    if (map->ckIsOn(M::DIR)) m_vtDir = src->m_vtDir;
    if (map->ckIsOn(M::HEIGHT)) m_dHeight = src->m_dHeight;
    if (map->ckIsOn(M::WIDTH)) m_dWidth = src->m_dWidth;
    if (map->ckIsOn(M::LINEPITCH)) m_dLinePitch = src->m_dLinePitch;
    if (map->ckIsOn(M::CHARPITCH)) m_dCharPitch = src->m_dCharPitch;
    if (map->ckIsOn(M::SLANT)) m_dSlant = src->m_dSlant;
    if (map->ckIsOn(M::REFOFFY)) m_dRefOffY = src->m_dRefOffY;
    if (map->ckIsOn(M::REFOFFX)) m_dRefOffX = src->m_dRefOffX;
    if (map->ckIsOn(M::FONT)) m_iFont = src->m_iFont;
    if (map->ckIsOn(M::PLACE)) m_byPlace = src->m_byPlace;
    if (map->ckIsOn(M::UNDERLINE)) m_byUnderline = src->m_byUnderline;
    if (map->ckIsOn(M::CLIPRATIO)) m_dClipRatio = src->m_dClipRatio;
    const std::pair<int, BYTE> bits[] = {{M::BOLD, FL_BOLD},
                                         {M::ITALIC, FL_ITALIC},
                                         {M::CLIP, FL_CLIP},
                                         {M::REFLINE, FL_REFLINE},
                                         {M::MIRROR, FL_MIRROR}};
    for (const auto& [b, mask] : bits)
        if (map->ckIsOn(b)) m_byFlags = BYTE((m_byFlags & ~mask) | (src->m_byFlags & mask));
}

// ---------------------------------------------------------------- file image

int _CZlFont::coImageSize(int revision) {
    return revision < 15 ? 76 : revision < 17 ? 84 : kImageSize;
}

void _CZlFont::coToImage(BYTE* out) const {
    const double d[9] = {m_vtDir.x,    m_vtDir.y, m_dHeight,  m_dWidth,  m_dLinePitch,
                         m_dCharPitch, m_dSlant,  m_dRefOffY, m_dRefOffX};
    for (int i = 0; i < 9; ++i)
        plat::putLEDouble(out + 8 * i, d[i]);
    out[kOffOldFont] = m_byOldFont;
    out[kOffOldFont + 1] = m_byPlace;
    out[kOffOldFont + 2] = m_byFlags;
    out[kOffOldFont + 3] = m_byUnderline;
    plat::putLEDouble(out + kOffClipRatio, m_dClipRatio);
    plat::putLE32(out + kOffFont, uint32_t(m_iFont));
}

void _CZlFont::coFromImage(const BYTE* in, int size) {
    double* d[9] = {&m_vtDir.x,    &m_vtDir.y, &m_dHeight,  &m_dWidth,  &m_dLinePitch,
                    &m_dCharPitch, &m_dSlant,  &m_dRefOffY, &m_dRefOffX};
    for (int i = 0; i < 9; ++i)
        *d[i] = plat::getLEDouble(in + 8 * i);
    m_byOldFont = in[kOffOldFont];
    m_byPlace = in[kOffOldFont + 1];
    m_byFlags = in[kOffOldFont + 2];
    m_byUnderline = in[kOffOldFont + 3];
    if (size >= kOffFont) m_dClipRatio = plat::getLEDouble(in + kOffClipRatio);
    if (size >= kImageSize) m_iFont = int32_t(plat::getLE32(in + kOffFont));
}

void _CZlFont::ckWriteZil(plat::CFile* file, int revision) {
    m_byOldFont = BYTE(m_iFont & 0xFF);
    BYTE image[kImageSize];
    coToImage(image);
    file->Write(image, UINT(coImageSize(revision)));
}

int _CZlFont::ckReadZil(plat::CFile* file, int revision) {
    const int n = coImageSize(revision);
    BYTE image[kImageSize];
    if (int(file->Read(image, UINT(n))) != n) return 0;
    // Sizes and directions that are not finite belong to no drawing: the record fails.
    for (int i = 0; i < 9; ++i)
        if (!std::isfinite(plat::getLEDouble(image + 8 * i))) return 0;
    if (n > kOffClipRatio && !std::isfinite(plat::getLEDouble(image + kOffClipRatio))) return 0;
    coFromImage(image, n);
    if (revision < 15) m_dClipRatio = 1.0;
    // Finite but extreme sizes and directions would give boxes beyond every drawing: the file
    // still opens, the record held within what can be drawn.
    ckLimitFont();
    if (m_byPlace == 0 || m_byPlace > 9) m_byPlace = 1;
    if (revision < 17) m_iFont = m_byOldFont;
    // An index below 0 names no font of any list: the default stroke font.
    if (m_iFont < 0) m_iFont = 0;
    return 1;
}

int _CZlFont::ckLimitFont() {
    int changed = 0;
    auto hold = [&](double& v, double lo, double hi, double nan) {
        const double c = std::isnan(v) ? nan : std::clamp(v, lo, hi);
        if (c != v) {
            v = c;
            changed = 1;
        }
    };
    for (double* v : {&m_dHeight, &m_dWidth, &m_dLinePitch, &m_dCharPitch, &m_dRefOffY, &m_dRefOffX})
        hold(*v, -kMaxSize, kMaxSize, 0.0);
    if (!std::isfinite(m_dSlant)) {
        m_dSlant = kPiFont / 2;
        changed = 1;
    }
    hold(m_dClipRatio, 0.0, kMaxClipRatio, 1.0);
    // The direction is the cosine and sine of the text angle: a unit vector. Scaled first, so
    // that huge components do not overflow.
    const double x = m_vtDir.x, y = m_vtDir.y;
    // Along an axis the direction is a unit vector as it stands (the test below keeps it).
    if ((std::fabs(x) == 1.0 && y == 0.0) || (x == 0.0 && std::fabs(y) == 1.0)) return changed;
    const double m = std::max(std::fabs(x), std::fabs(y));
    if (!(m > 0) || std::isinf(m) || std::isnan(x) || std::isnan(y)) {
        // Infinite components keep their signs; no length at all is the angle 0.
        const tagDVT2D d = std::isinf(m) && !std::isnan(x) && !std::isnan(y)
                               ? tagDVT2D{std::isinf(x) ? std::copysign(1.0, x) : 0.0,
                                          std::isinf(y) ? std::copysign(1.0, y) : 0.0}
                               : tagDVT2D{1.0, 0.0};
        const double l = std::hypot(d.x, d.y);
        m_vtDir = {d.x / l, d.y / l};
        return 1;
    }
    const double a = x / m, b = y / m, l = std::hypot(a, b);
    if (std::fabs(m * l - 1.0) > 1e-6) {
        m_vtDir = {a / l, b / l};
        changed = 1;
    }
    return changed;
}

// ---------------------------------------------------------------- map

void _CZlFontMap::init(unsigned applicable, int count, BYTE initValue) {
    for (int i = 0; i < SIZE; ++i)
        m_by[i] = (applicable & (1u << i)) ? (count > 1 ? BYTE(0x80) : initValue) : BYTE(0x40);
}

namespace {
constexpr unsigned bits(std::initializer_list<int> l) {
    unsigned m = 0;
    for (int i : l)
        m |= 1u << i;
    return m;
}
using M = _CZlFontMap;
constexpr unsigned kText = bits({M::DIR, M::HEIGHT, M::WIDTH, M::LINEPITCH, M::CHARPITCH, M::SLANT, M::FONT,
                                 M::PLACE, M::BOLD, M::ITALIC, M::CLIP, M::CLIPRATIO, M::REFLINE, M::MIRROR});
constexpr unsigned kDim =
    bits({M::HEIGHT, M::WIDTH, M::LINEPITCH, M::CHARPITCH, M::SLANT, M::FONT, M::BOLD, M::ITALIC, M::CLIP});
constexpr unsigned kPlist =
    bits({M::DIR, M::HEIGHT, M::WIDTH, M::LINEPITCH, M::CHARPITCH, M::SLANT, M::FONT, M::BOLD, M::ITALIC});
constexpr unsigned kPointerFont = bits({M::HEIGHT, M::WIDTH, M::LINEPITCH, M::CHARPITCH, M::SLANT, M::FONT,
                                    M::BOLD, M::ITALIC, M::CLIP, M::CLIPRATIO});
} // namespace

void _CZlFontMap::ckInit_CZlText(int count, BYTE initValue) {
    init(kText, count, initValue);
}
void _CZlFontMap::ckInit_CZlDim(int count, BYTE initValue) {
    init(kDim, count, initValue);
}
void _CZlFontMap::ckInit_CZlPlist(int count) {
    init(kPlist, count, 0);
}
void _CZlFontMap::ckInit_CZlPointer(int count) {
    init(kPointerFont, count, 0);
}
void _CZlFontMap::ckInit_CZlLlin(int count) {
    init(0, count, 0);
}

void _CZlFontMap::ckInitEnt(int type, int count) {
    switch (type) {
    case 10:
    case 11:
    case 54:
        ckInit_CZlText(count, 0);
        break;
    case 12:
    case 13:
    case 14:
    case 15:
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
    case 71:
        ckInit_CZlDim(count, 0);
        break;
    case 22:
    case 23:
    case 24:
    case 56:
    case 57:
    case 60:
    case 62:
        ckInit_CZlPointer(count);
        break;
    case 46:
        ckInit_CZlPlist(count);
        break;
    default:
        ckInit_CZlLlin(count);
        break;
    }
}

int _CZlFontMap::ckIsAnyChecked() const {
    for (int i = 0; i <= UNDERLINE; ++i)
        if (ckIsOn(i)) return 1;
    return 0;
}

int _CZlFontMap::ckMergeMap(_CZlFont* acc, const _CZlFontMap* entMap, const _CZlFont* ent) {
    const BYTE* e = entMap->m_by;
    int r = _ckMergeMapDir(m_by[DIR], acc->m_vtDir, e[DIR], ent->m_vtDir);
    r |= _ckMergeMapReal(m_by[HEIGHT], acc->m_dHeight, e[HEIGHT], ent->m_dHeight);
    r |= _ckMergeMapReal(m_by[WIDTH], acc->m_dWidth, e[WIDTH], ent->m_dWidth);
    r |= _ckMergeMapReal(m_by[LINEPITCH], acc->m_dLinePitch, e[LINEPITCH], ent->m_dLinePitch);
    r |= _ckMergeMapReal(m_by[CHARPITCH], acc->m_dCharPitch, e[CHARPITCH], ent->m_dCharPitch);
    r |= _ckMergeMapReal(m_by[SLANT], acc->m_dSlant, e[SLANT], ent->m_dSlant);
    r |= _ckMergeMapReal(m_by[REFOFFY], acc->m_dRefOffY, e[REFOFFY], ent->m_dRefOffY);
    r |= _ckMergeMapReal(m_by[REFOFFX], acc->m_dRefOffX, e[REFOFFX], ent->m_dRefOffX);
    r |= _ckMergeMapReal(m_by[CLIPRATIO], acc->m_dClipRatio, e[CLIPRATIO], ent->m_dClipRatio);
    r |= _ckMergeMapInt(m_by[FONT], acc->m_iFont, e[FONT], ent->m_iFont);
    r |= _ckMergeMapByte(m_by[PLACE], acc->m_byPlace, e[PLACE], ent->m_byPlace);
    r |= _ckMergeMapByte(m_by[UNDERLINE], acc->m_byUnderline, e[UNDERLINE], ent->m_byUnderline);
    r |= _ckMergeMapBits(m_by[BOLD], acc->m_byFlags, e[BOLD], ent->m_byFlags, _CZlFont::FL_BOLD);
    r |= _ckMergeMapBits(m_by[ITALIC], acc->m_byFlags, e[ITALIC], ent->m_byFlags, _CZlFont::FL_ITALIC);
    r |= _ckMergeMapBits(m_by[CLIP], acc->m_byFlags, e[CLIP], ent->m_byFlags, _CZlFont::FL_CLIP);
    r |= _ckMergeMapBits(m_by[REFLINE], acc->m_byFlags, e[REFLINE], ent->m_byFlags, _CZlFont::FL_REFLINE);
    r |= _ckMergeMapBits(m_by[MIRROR], acc->m_byFlags, e[MIRROR], ent->m_byFlags, _CZlFont::FL_MIRROR);
    return r;
}

// ---------------------------------------------------------------- angles

double _kGetAngleOfSinCos(double s, double c) {
    if (std::fabs(s) < 1e-12) return c > 1e-12 ? 0.0 : kPiFont;
    const double a = std::asin(std::clamp(s, -1.0, 1.0));
    if (s > 0) return c >= 0 ? a : kPiFont - a;
    return c > 0 ? a + 2 * kPiFont : kPiFont - a;
}

double _kGetFontDirAngle(const _CZlFont* font) {
    const double x = font->m_vtDir.x;
    const double y = font->m_vtDir.y;
    if (std::fabs(x) >= 1e-20) {
        const double a = std::atan(y / x);
        if (x >= 0) return y < 0 ? a + 2 * kPiFont : a;
        return a + kPiFont;
    }
    return y >= 0 ? kPiFont / 2 : 3 * kPiFont / 2;
}
