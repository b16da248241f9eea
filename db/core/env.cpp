/*
 * Keeps one drawing's settings, packs many of them into a flag word, and moves them to and from
 * drawing files. Some values are derived: the snap factor, the display pen widths and the length
 * unit size follow from other fields and must be recomputed when those change. ckWrite and ckRead
 * are mirror images, one sub-section at a time, so field order and widths must agree in both.
 * ckRead finishes by recomputing display widths for the current screen, while ckReadOldV converts
 * a fixed older record through the ordinary setters. The process-wide start and the scale text
 * helpers stand apart from the class state.
 */
#include "db/core/env.h"

#include "db/core/head.h"
#include "db/core/head_io.h"
#include "db/core/str_field.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/geom/mvar.h"
#include "db/text/font_global.h"

#include <QGuiApplication>
#include <QScreen>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

namespace {

// Length units in code order: flag bits value and size in mm.
struct UnitLen {
    // The stored pattern differs from the code: codes 2-7 store code - 1 and code 1 stores 7, so
    // code 4 (25.4 mm) is kept as 3.
    DWORD bits;
    double size;
};
constexpr UnitLen kUnits[8] = {{0, 1.0},    {7, 10.0},  {1, 1000.0}, {2, 1000000.0},
                               {3, 25.4},   {4, 304.8}, {5, 914.4},  {6, 1609340.0}};

// Pixels per millimetre of a screen when none can be asked (96 dots per inch).
constexpr double kFallbackPixPerMm = 96.0 / 25.4;

// x rounded half up; values beyond the int range (and NaN, as 0) are held at its ends, as
// pen widths read from a file may be anything.
int roundHalfUp(double x) {
    // Only NaN differs from itself. It must leave here, as converting it to int would be
    // undefined.
    if (!(x == x)) return 0;
    const double r = std::floor(x + 0.5);
    // The ends are tested on the double, before the cast, because casting a value outside the int
    // range is undefined.
    if (r >= 2147483647.0) return 2147483647;
    if (r <= -2147483648.0) return -2147483647 - 1;
    return int(r);
}

// The "%f" text of v with its trailing zeros removed. A point left bare stays: a value that
// only rounds to a whole number reads "2." and so is not taken for the standard scale "2".
std::string trimmedFixed(double v) {
    // The largest double takes 309 digits before the point, so with sign, point, six decimals and
    // terminator the text still fits.
    char buf[400];
    std::snprintf(buf, sizeof buf, "%f", v);
    std::string s(buf);
    // Zeros are stripped only behind a decimal point, so the zeros of a whole number's own digits
    // could never be lost.
    if (s.find('.') != std::string::npos)
        while (!s.empty() && s.back() == '0') s.pop_back();
    return s;
}

QString g_moduleFolder;

// Keeps NaN and infinity out of written files; def is the matching field of newEnvValues.
double finiteOr(double v, double def) { return std::isfinite(v) ? v : def; }

} // namespace

// The values of a new environment (the defaults of values a file gives as NaN or infinity).
static const CZlEnv& newEnvValues() {
    // Built on the first call, so it does not depend on the order in which static objects of other
    // sources are constructed.
    static const CZlEnv values;
    return values;
}

// Entry i of this array and of sm_dPScale describe the same kind i, so the two must be changed
// together. The position is also what the flag word stores: kind 3 is "1/10" with value 10.
const char* const CZlEnv::sm_pszPScales[6] = {"1/1", "1/2", "1/5", "1/10", "1/50", "1/100"};
const double CZlEnv::sm_dPScale[6] = {1.0, 2.0, 5.0, 10.0, 50.0, 100.0};

// The initialisers in the class supply the remaining fields; only the angles and the per-pen
// arrays are filled here.
CZlEnv::CZlEnv()
    : m_dIGridAngle(std::numbers::pi / 6), m_dArcDivAng(std::numbers::pi / 180),
      m_dIdxAdAngle(std::numbers::pi / 4) {
    // Pens 1-6 take colour indexes 2-7, pen 7 takes 1 and pen 8 takes 8.
    static constexpr int kPenColors[8] = {2, 3, 4, 5, 6, 7, 1, 8};
    for (int i = 0; i < 8; ++i) {
        m_mcPenColors[i].setIndex(kPenColors[i]);
        m_dPlotPenWd[i] = 0.3;
        m_wDispPenWd[i] = 1;
    }
    _ckOnNewEnvSnap();
}

// Default construction comes first because the assignment leaves some fields alone, and these then
// hold their defaults. The copy of an environment in inches therefore has the inch bits but a unit
// size of 1.0 until kGetUnitLenth is called.
CZlEnv::CZlEnv(const CZlEnv& o) : CZlEnv() { *this = o; }

CZlEnv& CZlEnv::operator=(const CZlEnv& o) {
    if (this == &o) return *this;
    copyFields(o);
    m_aLStyles = o.m_aLStyles;
    return *this;
}

// A field added to the class must be added here by hand, or copies silently keep their old value
// for it. The line styles are left to operator=.
void CZlEnv::copyFields(const CZlEnv& o) {
    m_dwFlag = o.m_dwFlag;
    std::copy(std::begin(o.m_mcPenColors), std::end(o.m_mcPenColors), m_mcPenColors);
    m_dPScale = o.m_dPScale;
    std::memcpy(m_szPScale, o.m_szPScale, sizeof m_szPScale);
    m_dGridX = o.m_dGridX;
    m_dGridY = o.m_dGridY;
    m_nGridMrkX = o.m_nGridMrkX;
    m_nGridMrkY = o.m_nGridMrkY;
    m_dIGridAngle = o.m_dIGridAngle;
    m_dIGridPitch = o.m_dIGridPitch;
    m_nIGridMrk = o.m_nIGridMrk;
    m_byA = o.m_byA;
    m_byCLine = o.m_byCLine;
    m_dArcDivAng = o.m_dArcDivAng;
    std::memcpy(m_byTxtOptCopy, o.m_byTxtOptCopy, sizeof m_byTxtOptCopy);
    m_dIdxStAngle = o.m_dIdxStAngle;
    m_dIdxAdAngle = o.m_dIdxAdAngle;
    m_nB = o.m_nB;
    m_byC = o.m_byC;
    m_dPanMove = o.m_dPanMove;
    m_dPanZoom = o.m_dPanZoom;
    m_byPlotPenSw = o.m_byPlotPenSw;
    std::copy(std::begin(o.m_dPlotPenWd), std::end(o.m_dPlotPenWd), m_dPlotPenWd);
    m_dwFlagEx = o.m_dwFlagEx;
    m_byD = o.m_byD;
    m_dDimTxtOff = o.m_dDimTxtOff;
    m_byDispPenSw = o.m_byDispPenSw;
    std::copy(std::begin(o.m_wDispPenWd), std::end(o.m_wDispPenWd), m_wDispPenWd);
    m_dwCvFlag = o.m_dwCvFlag;
    m_dwSnapSw = o.m_dwSnapSw;
    m_iSnapDigits = o.m_iSnapDigits;
    m_dGridOrgX = o.m_dGridOrgX;
    m_dGridOrgY = o.m_dGridOrgY;
    m_dwPrnFlag = o.m_dwPrnFlag;
    m_vtPrnOrg = o.m_vtPrnOrg;
    m_vtSheetSize = o.m_vtSheetSize;
    m_regSheetMargin = o.m_regSheetMargin;
    // Travels with the snap switch and digits copied above, so the copy needs no call of
    // _ckOnNewEnvSnap.
    m_dSnapFactor = o.m_dSnapFactor;
    m_dPrnScale = o.m_dPrnScale;
    m_vtPrnShift = o.m_vtPrnShift;
    m_dwPrnE = o.m_dwPrnE;
    m_dwPrnF = o.m_dwPrnF;
    m_dPrnAngle = o.m_dPrnAngle;
    m_dwPrnBaseType = o.m_dwPrnBaseType;
    m_dwDPenFit = o.m_dwDPenFit;
    m_byZOmit = o.m_byZOmit;
    m_byCDiff = o.m_byCDiff;
    m_byDecUp = o.m_byDecUp;
    m_byPoinTx = o.m_byPoinTx;
    m_iDecL = o.m_iDecL;
    m_iDecA = o.m_iDecA;
    m_iDecC = o.m_iDecC;
    m_byBackSSw = o.m_byBackSSw;
    m_byOnlySSw = o.m_byOnlySSw;
    m_mcColBack = o.m_mcColBack;
    m_mcColOnly = o.m_mcColOnly;
    m_byWinFontW = o.m_byWinFontW;
    m_byConfCSw = o.m_byConfCSw;
    m_byMarkupSw = o.m_byMarkupSw;
}

// ---- paper scale ----

int CZlEnv::ckGetPScale(double* value, char* text) const {
    if (value) *value = m_dPScale;
    if (text) {
        std::memcpy(text, m_szPScale, sizeof m_szPScale);
        text[sizeof m_szPScale - 1] = 0;
    }
    return int((m_dwFlag & F_PSCALE) >> 1);
}

// For kinds 0-5 the given value and text are replaced by the standard ones, so (-1, 50.0, "1/50")
// finds kind 4 and stores 4 << 1 = 8 in the flag word. A negative kind with a null or unknown text
// becomes 6. With kind 6 the value is stored unchecked, and a null text leaves the old text in
// place.
int CZlEnv::ckSetPScale(int kind, double value, const char* text) {
    const int old = ckGetPScale(nullptr, nullptr);
    if (kind < 0) {
        kind = 6;
        for (int i = 0; text && i < 6; ++i)
            if (std::strcmp(text, sm_pszPScales[i]) == 0) kind = i;
    }
    // The three flag bits could hold 7, but the kinds end at 6.
    if (kind > 6) kind = 6;
    if (kind == 6) {
        m_dPScale = value;
        if (text) {
            // At most 11 characters and the terminator, whatever the caller passes.
            std::strncpy(m_szPScale, text, sizeof m_szPScale - 1);
            // strncpy writes no terminator when the source fills all 11 places.
            m_szPScale[sizeof m_szPScale - 1] = 0;
        }
    } else {
        m_dPScale = sm_dPScale[kind];
        std::strcpy(m_szPScale, sm_pszPScales[kind]);
    }
    m_dwFlag = (m_dwFlag & ~DWORD(F_PSCALE)) | (DWORD(kind) << 1);
    return old;
}

// The value is N of 1/N: 50 gives "1/50", 2.5 gives "1/2.5" and 0.5 gives "2/1". The text then
// goes through ckSetPScale, which recognises a standard scale by its text and not by the value.
int CZlEnv::ckSetPScaleEx(double value) {
    // A scale must be a positive number; anything else leaves the scale as it is.
    if (!(value > 0) || !std::isfinite(value)) return ckGetPScale(nullptr, nullptr);
    std::string text;
    // The bound keeps the later cast to int defined. Truncation makes the test one-sided:
    // 2.0000001 counts as whole and ends as exactly the standard 2, whereas 49.9999999 does not
    // and reads "1/50.", kind 6.
    auto isWhole = [](double v) { return v < 2147483648.0 && std::fabs(v - std::trunc(v)) < 1e-6; };
    if (value >= 1) {
        text = isWhole(value) ? "1/" + std::to_string(int(value)) : "1/" + trimmedFixed(value);
    } else {
        const double r = 1.0 / value;
        text = (std::isfinite(r) && isWhole(r)) ? std::to_string(int(r)) + "/1" : trimmedFixed(r) + "/1";
    }
    if (text.size() < 11) {
        ckSetPScale(-1, value, text.c_str());
        return ckGetPScale(nullptr, nullptr);
    }
    m_dPScale = value;
    int kind = 6;
    for (int i = 0; i < 6; ++i)
        if (value == sm_dPScale[i]) kind = i;
    if (kind < 6) std::strcpy(m_szPScale, sm_pszPScales[kind]);
    m_dwFlag = (m_dwFlag & ~DWORD(F_PSCALE)) | (DWORD(kind) << 1);
    return kind;
}

// ---- units ----

int CZlEnv::kGetUnitLenth() {
    const DWORD bits = (m_dwFlag & F_UNITLEN) >> 10;
    for (int code = 0; code < 8; ++code) {
        if (kUnits[code].bits == bits) {
            m_dUnitLen = kUnits[code].size;
            return code;
        }
    }
    // The table holds all eight patterns of the three bits, so the loop above finds a match; this
    // only closes the function.
    m_dUnitLen = 1.0;
    return 0;
}

// Changes the bits and the size together. Code 4 stores pattern 3, giving 3 << 10 = 0xC00, and a
// size of 25.4.
void CZlEnv::kSetUnitLenth(int code) {
    if (code < 1 || code > 7) code = 0;
    m_dwFlag = (m_dwFlag & ~DWORD(F_UNITLEN)) | (kUnits[code].bits << 10);
    m_dUnitLen = kUnits[code].size;
}

// The search skips code 0, which is the answer when nothing matches; NaN fails each comparison and
// so also gives millimetres.
void CZlEnv::kSetUnitLenth(double size) {
    int code = 0;
    for (int i = 1; i < 8; ++i)
        if (std::fabs(kUnits[i].size - size) < 1e-8) code = i;
    kSetUnitLenth(code);
}

// ---- modes ----

int CZlEnv::kGetEnvDimMode_ordd() const {
    if (!bit(F_DIMORDD)) return 0;
    return bit(F_DIMORDD2) ? 2 : 1;
}

// Both bits are written on each call, so going from mode 2 to 1 leaves no stale second bit. Values
// other than 1 and 2 clear both.
void CZlEnv::kSetEnvDimMode_ordd(int v) {
    setBit(F_DIMORDD, v == 1 || v == 2);
    setBit(F_DIMORDD2, v == 2);
}

int CZlEnv::kSetEnvArcDivide(int on) {
    const int old = kIsEnvArcDivide();
    setBit(F_ARCDIV, on != 0);
    return old != kIsEnvArcDivide() ? 1 : 0;
}

// Each mode has a bit of its own rather than a number: bit 24 for 0, 25 for 1 and 26 for 2. If a
// file has several set, the highest wins; with none set the mode reads 0.
int CZlEnv::kGetEnvTextMode() const {
    if (m_dwFlag & 0x4000000) return 2;
    return (m_dwFlag & 0x2000000) ? 1 : 0;
}

// The three bits are cleared first so that exactly one remains; an unknown mode is stored as 0.
void CZlEnv::kSetEnvTextMode(int mode) {
    const DWORD bits = mode == 2 ? 0x4000000 : mode == 1 ? 0x2000000 : 0x1000000;
    m_dwFlag = (m_dwFlag & ~DWORD(F_TEXTMODE)) | bits;
}

// ---- pen widths ----

int CZlEnv::ckIsPenWidthChxed(const CZlEnv& other) const {
    // A byte comparison without tolerance: the smallest change of a width counts, and so does 0.0
    // against -0.0.
    if (std::memcmp(m_dPlotPenWd, other.m_dPlotPenWd, sizeof m_dPlotPenWd) != 0) return 1;
    return m_dwDPenFit != other.m_dwDPenFit ? 1 : 0;
}

void CZlEnv::ckOnPenWidthChxed() {
    double pixPerMm = kFallbackPixPerMm;
    // The library may run with no application object or a non-GUI one. The cast then gives null
    // and the fallback density is used, since a primary screen exists only under a
    // QGuiApplication.
    const QScreen* screen = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                                ? QGuiApplication::primaryScreen()
                                : nullptr;
    // A screen may report no physical size, which would mean dividing by zero. A screen 1920
    // pixels and 480 mm wide gives 4 pixels per mm.
    if (screen && screen->physicalSize().width() > 0)
        pixPerMm = screen->geometry().width() / screen->physicalSize().width();
    _ckOnPenWidthChxed(pixPerMm);
}

// Results lie between 1 and 8 pixels in every branch. With the fit switch on, widths are multiples
// of the thinnest pen: 0.1 and 0.3 mm give 1 and 3, whatever the density. Otherwise the density
// decides, and when the widest pen rounds below 2 pixels all pens get 1.
void CZlEnv::_ckOnPenWidthChxed(double pixPerMm) {
    double mn = _CKMVar::sm_dMAX, mx = _CKMVar::sm_dMIN;
    double thinnest = _CKMVar::sm_dMAX; // thinnest pen wider than 0
    for (double w : m_dPlotPenWd) {
        mn = std::min(mn, w);
        mx = std::max(mx, w);
        if (w > 0) thinnest = std::min(thinnest, w);
    }
    const int maxPixels = roundHalfUp(mx * pixPerMm);
    if (m_dwDPenFit) {
        // Relative to the thinnest pen; a 0 mm pen counts against the thinnest real one.
        const double base = mn > 0 ? mn : thinnest;
        for (int i = 0; i < 8; ++i) {
            // When no pen is wider than 0 the base is still sm_dMAX, and every pen is shown 1
            // pixel wide.
            const int w = base < _CKMVar::sm_dMAX ? roundHalfUp(m_dPlotPenWd[i] / base) : 1;
            m_wDispPenWd[i] = WORD(std::clamp(w, 1, 8));
        }
    } else if (maxPixels >= 2) {
        // Up to 8 pixels the true widths are kept; beyond that all pens shrink in proportion. At 4
        // pixels per mm a widest pen of 5 mm is 20 pixels, so g is 0.4 and a 2 mm pen gets 3.2,
        // rounded to 3.
        const double g = maxPixels <= 8 ? 1.0 : 8.0 / maxPixels;
        for (int i = 0; i < 8; ++i)
            m_wDispPenWd[i] = WORD(std::clamp(roundHalfUp(pixPerMm * g * m_dPlotPenWd[i]), 1, 8));
    } else {
        for (WORD& w : m_wDispPenWd) w = 1;
    }
}

// ---- snap rounding ----

void CZlEnv::_ckOnNewEnvSnap() { m_dSnapFactor = m_dwSnapSw ? std::pow(10.0, m_iSnapDigits) : 1000.0; }

namespace {
// x * f rounded half away from zero to a whole number, kept as a double so that no value
// overflows an integer.
double snapUnits(double x, double f) {
    const double p = x * f;
    // The half is added away from zero, so x and -x round to mirrored results.
    return std::trunc(p >= 0 ? p + 0.5 : p - 0.5);
}
} // namespace

// With 2 digits the factor is 100, so 1.234 becomes 123 units and returns as 1.23. The factor is
// cached: after changing m_dwSnapSw or m_iSnapDigits, call _ckOnNewEnvSnap, or the old factor
// stays in use.
double CZlEnv::_ckSnapRound(double x) const {
    if (!m_dwSnapSw) return x;
    return snapUnits(x, m_dSnapFactor) / m_dSnapFactor;
}

// The input is taken by value, so in and out may name the same point.
void CZlEnv::_ckSnapRound(tagDVT2D in, tagDVT2D& out) const {
    out.x = _ckSnapRound(in.x);
    out.y = _ckSnapRound(in.y);
}

// Compares whole snap units rather than a distance. With factor 100, 1.226 and 1.234 are equal
// (both 123), while 1.234 and 1.236 are not (123 and 124), though they lie closer. With the switch
// off only exact equality counts.
int CZlEnv::_ckIsSnapRoundEqu(double a, double b) const {
    if (!m_dwSnapSw) return a == b ? 1 : 0;
    return snapUnits(a, m_dSnapFactor) == snapUnits(b, m_dSnapFactor) ? 1 : 0;
}

int CZlEnv::_ckIsSnapRoundEqu(tagDVT2D a, tagDVT2D b) const {
    return _ckIsSnapRoundEqu(a.x, b.x) && _ckIsSnapRoundEqu(a.y, b.y) ? 1 : 0;
}

// ---- line styles ----

CZlEnvLStyle* CZlEnv::kGetLStyle(int i) {
    if (i < 0 || i >= kGetLStyleNum()) return nullptr;
    return &m_aLStyles[std::size_t(i)];
}

// Later styles move down by one, so indexes and pointers held for them no longer fit. An index out
// of range is ignored.
void CZlEnv::kRemoveLStyle(int i) {
    if (i < 0 || i >= kGetLStyleNum()) return;
    m_aLStyles.erase(m_aLStyles.begin() + i);
}

// An argument of 0 or less, or a colour whose index is not above 0, leaves that attribute out of
// the comparison.
int CZlEnv::kGetLStyleIndex(const MCOLOR& colour, int pen, int ltype, int layer) const {
    for (int i = 0; i < kGetLStyleNum(); ++i) {
        const CZlEnvLStyle& s = m_aLStyles[std::size_t(i)];
        if (colour.m_wIndex > 0 && !(s.m_mcColor == colour)) continue;
        if (pen > 0 && s.m_byPen != pen) continue;
        if (ltype > 0 && s.m_byLType != ltype) continue;
        // The wildcard works from both sides: no layer asked, or a style with layer 0. Since the
        // first match wins, a layer 0 style placed early hides a later one made for the exact
        // layer.
        if (layer > 0 && s.m_byLayer != 0 && s.m_byLayer != layer) continue;
        return i;
    }
    return -1;
}

// ---- library start ----

int kZilLoadEnv(const char16_t* fontFolder, int uiMode) {
    Dl_info info{};
    // Asks the loader which file contains this very function, which gives the library's own path
    // even when it is not the main program's. On failure the recorded folder stays unchanged.
    if (dladdr(reinterpret_cast<const void*>(&kZilLoadEnv), &info) && info.dli_fname) {
        QString path = QString::fromLocal8Bit(info.dli_fname);
        // Without any separator both searches give -1, so the cut is at 0 and the folder becomes
        // empty. Otherwise cut + 1 keeps the separator itself.
        const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u':'));
        path.truncate(cut + 1);
        g_moduleFolder = path.left(1024);
    }
    _CKMVar::_ckInitConsts();
    CKDC::sm_ckUI.kInit(uiMode);
    return kGlobalInitFont(fontFolder) ? 1 : 0;
}

const QString& kGetZilModuleFolder() { return g_moduleFolder; }

// ---- drawing files ----

namespace {

using namespace zlhead;

// Bytes of one line style: a fixed name of 24 characters, a 6-byte colour, three bytes.
constexpr int kLStyleName = 24;
// From revision 20 each name character takes two bytes: 48 + 6 + 3 = 57 bytes per style, against
// 33 before.
int lstyleSize(int revision) { return (revision >= 20 ? 2 * kLStyleName : kLStyleName) + 6 + 3; }

// Loads an optional sub-section: true with in reading it when present; false when absent.
// A sub-section that cannot be read whole makes ok false.
bool optional(plat::CFile* file, const CZlHead* head, WORD id, plat::CMemFile& mem, bool& ok) {
    // Absence and damage both return false, so a caller must look at ok to tell them apart. ok is
    // never set back to true here.
    const int r = head->ckLoadSec(file, id, mem);
    if (r < 0) ok = false;
    return r > 0;
}

} // namespace

// The byte count must agree with _coGetPenColorSize, which ckRead uses to skip the colours when it
// wants only the scale.
void CZlEnv::_coWritePenColor(plat::CFile* file, int revision) const {
    if (revision >= 14) {
        for (const MCOLOR& c : m_mcPenColors) ohWriteColor(file, c, revision);
        return;
    }
    BYTE codes[8];
    zlColor2Indexs(8, m_mcPenColors, codes);
    file->Write(codes, 8);
}

int CZlEnv::_coReadPenColor(plat::CFile* file, int revision) {
    CZlHeadIn in(file);
    if (revision >= 14) {
        // Read into a local array first, so a short file leaves the pen colours as they were.
        MCOLOR c[8];
        for (MCOLOR& x : c) in.colour(x, revision);
        if (!in.ok()) return 0;
        std::copy(std::begin(c), std::end(c), m_mcPenColors);
        return 1;
    }
    BYTE codes[8];
    in.raw(codes, 8);
    if (!in.ok()) return 0;
    zlIndex2Colors(8, codes, m_mcPenColors);
    return 1;
}

// One CZlHeadOut is filled and handed to writeSec for each sub-section in turn. Any change of
// order or width here needs the same change in ckRead.
void CZlEnv::ckWrite(plat::CFile* file, int revision) {
    // Nothing the reader would refuse: a value that is not finite is written as the new
    // environment's.
    const CZlEnv& D = newEnvValues();
    // The third copy is not written with the other two; in files the round-up option travels as
    // FX_DECUP in the extension flags.
    m_byTxtOptCopy[0] = m_byZOmit;
    m_byTxtOptCopy[1] = m_byCDiff;
    m_byTxtOptCopy[2] = m_byDecUp;
    CZlHeadOut o;
    o.u32(m_dwFlag);
    _coWritePenColor(o.file(), revision);
    o.f64(finiteOr(m_dPScale, D.m_dPScale));
    // The length excludes the terminator and is at most 11, the limit above which ckRead rejects
    // the file.
    const WORD n = WORD(qstrnlen(m_szPScale, kPScaleTextMax));
    o.u16(n);
    o.raw(m_szPScale, n);
    // The 50-byte run.
    o.f64(finiteOr(m_dGridX, D.m_dGridX));
    o.f64(finiteOr(m_dGridY, D.m_dGridY));
    o.i16(m_nGridMrkX);
    o.i16(m_nGridMrkY);
    o.f64(finiteOr(m_dIGridAngle, D.m_dIGridAngle));
    o.f64(finiteOr(m_dIGridPitch, D.m_dIGridPitch));
    o.i16(m_nIGridMrk);
    o.u8(m_byA);
    o.u8(m_byCLine);
    o.f64(finiteOr(m_dArcDivAng, D.m_dArcDivAng));
    o.u8(m_byTxtOptCopy[0]);
    o.u8(m_byTxtOptCopy[1]);
    // The 35-byte run.
    o.f64(finiteOr(m_dIdxStAngle, D.m_dIdxStAngle));
    o.f64(finiteOr(m_dIdxAdAngle, D.m_dIdxAdAngle));
    o.i16(m_nB);
    o.u8(m_byC);
    o.f64(finiteOr(m_dPanMove, D.m_dPanMove));
    o.f64(finiteOr(m_dPanZoom, D.m_dPanZoom));
    o.writeSec(file, SEC_ENV);

    o.u8(m_byPlotPenSw);
    for (int k = 0; k < 8; ++k) o.f64(finiteOr(m_dPlotPenWd[k], D.m_dPlotPenWd[k]));
    o.writeSec(file, SEC_PENPLOT);

    // These bits must be brought up to date before the flag word goes out, as the reader takes
    // m_byDecUp and m_byD from them.
    setBitEx(FX_DECUP, m_byDecUp != 0);
    setBitEx(FX_BYTED, m_byD != 0);
    o.u32(m_dwFlagEx);
    o.f64(finiteOr(m_dDimTxtOff, D.m_dDimTxtOff));
    o.u8(m_byDispPenSw);
    for (WORD w : m_wDispPenWd) o.u16(w);
    o.writeSec(file, SEC_ENVEX);

    o.u32(m_dwCvFlag);
    o.writeSec(file, SEC_CVFLAG);
    o.f64(finiteOr(m_dPrnScale, D.m_dPrnScale));
    o.writeSec(file, SEC_PRNSCALE);
    o.f64(finiteOr(m_vtPrnShift.x, D.m_vtPrnShift.x));
    o.f64(finiteOr(m_vtPrnShift.y, D.m_vtPrnShift.y));
    o.writeSec(file, SEC_PRNSHIFT);
    o.u32(m_dwPrnE);
    o.writeSec(file, SEC_PRNE);
    o.u32(m_dwPrnF);
    o.writeSec(file, SEC_PRNF);
    o.f64(finiteOr(m_dPrnAngle, D.m_dPrnAngle));
    o.writeSec(file, SEC_PRNANGLE);
    o.u32(m_dwPrnBaseType);
    o.writeSec(file, SEC_PRNBASE);
    o.u32(m_dwDPenFit);
    o.writeSec(file, SEC_DPENFIT);
    o.f64(finiteOr(m_vtSheetSize.x, D.m_vtSheetSize.x));
    o.f64(finiteOr(m_vtSheetSize.y, D.m_vtSheetSize.y));
    o.f64(finiteOr(m_regSheetMargin.vmin.x, D.m_regSheetMargin.vmin.x));
    o.f64(finiteOr(m_regSheetMargin.vmin.y, D.m_regSheetMargin.vmin.y));
    o.f64(finiteOr(m_regSheetMargin.vmax.x, D.m_regSheetMargin.vmax.x));
    o.f64(finiteOr(m_regSheetMargin.vmax.y, D.m_regSheetMargin.vmax.y));
    o.writeSec(file, SEC_SHEET);

    // The count is stored in 16 bits, so styles beyond 65535 are left out instead of wrapping the
    // count.
    const int cn = std::min(kGetLStyleNum(), 0xFFFF);
    o.u16(WORD(cn));
    for (int i = 0; i < cn; ++i) {
        const CZlEnvLStyle& s = m_aLStyles[size_t(i)];
        char16_t name[kLStyleName + 1];
        putUnits(name, kLStyleName + 1, s.m_strName);
        _muWriteStrFix(o.file(), name, kLStyleName, revision);
        // The colour keeps the revision 20 form at any file revision, and ckRead expects it so;
        // only the name varies with the revision.
        o.colour(s.m_mcColor, 20);
        o.u8(s.m_byPen);
        o.u8(s.m_byLType);
        o.u8(s.m_byLayer);
    }
    o.writeSec(file, SEC_LSTYLE);

    o.u8(m_byWinFontW);
    o.writeSec(file, SEC_WINFONT);
}

// Fields are assigned as they are read, so after a 0 in whole-environment mode the object can be a
// mixture of old and new values. Read into a spare environment if the old one must survive.
int CZlEnv::ckRead(plat::CFile* file, CZlHead* head, int mode) {
    if (!head) return 0;
    // A value that is not finite takes the new environment's.
    const CZlEnv& D = newEnvValues();
    const int rev = head->m_iRevFile;
    plat::CMemFile sec;
    const int r4 = head->ckLoadSec(file, SEC_ENV, sec);
    if (r4 < 0) return 0;
    // A head without this sub-section counts as success and leaves every field unchanged.
    if (r4 == 0) return 1;
    CZlHeadIn in(&sec);

    if (!(mode & 1)) {
        // Only the paper scale value and the dimension text offset.
        in.skip(4 + uint64_t(_coGetPenColorSize(rev)));
        const double scale = in.f64Or(D.m_dPScale);
        plat::CMemFile s9;
        // Here a missing SEC_ENVEX is a failure, unlike in the whole read below. Both values are
        // held back until both have arrived, so this mode changes either both fields or neither.
        if (!in.ok() || head->ckLoadSec(file, SEC_ENVEX, s9) <= 0) return 0;
        CZlHeadIn in9(&s9);
        in9.skip(4);
        const double offset = in9.f64Or(D.m_dDimTxtOff);
        if (!in9.ok()) return 0;
        m_dPScale = scale;
        m_dDimTxtOff = offset;
        return 1;
    }

    m_dwFlag = in.u32();
    // The colours are read from sec by a second reader, after which in carries on; this relies on
    // both sharing the position of sec.
    if (!in.ok() || !_coReadPenColor(&sec, rev)) return 0;
    const double scale = in.f64Or(D.m_dPScale);
    const WORD n = in.u16();
    // The length comes from the file and must be checked before it is used to fill the fixed
    // buffer, whose zeroed extra character ends the text.
    if (!in.ok() || n > kPScaleTextMax) return 0;
    char text[kPScaleTextMax + 1] = {};
    in.raw(text, n);
    if (!in.ok()) return 0;
    // A stored kind 0-5 takes its standard text and value; 6 (and the unused 7) keeps them.
    ckSetPScale(int((m_dwFlag & F_PSCALE) >> 1), scale, text);

    m_dGridX = in.f64Or(D.m_dGridX);
    m_dGridY = in.f64Or(D.m_dGridY);
    m_nGridMrkX = in.i16();
    m_nGridMrkY = in.i16();
    m_dIGridAngle = in.f64Or(D.m_dIGridAngle);
    m_dIGridPitch = in.f64Or(D.m_dIGridPitch);
    m_nIGridMrk = in.i16();
    m_byA = in.u8();
    m_byCLine = in.u8();
    m_dArcDivAng = in.f64Or(D.m_dArcDivAng);
    m_byTxtOptCopy[0] = in.u8();
    m_byTxtOptCopy[1] = in.u8();
    if (!in.ok()) return 0;
    m_byZOmit = m_byTxtOptCopy[0];
    m_byCDiff = m_byTxtOptCopy[1];
    // This third copy was not read just now: it is the value already in memory, standing until the
    // FX_DECUP bit of SEC_ENVEX replaces it.
    m_byDecUp = m_byTxtOptCopy[2];
    m_byPoinTx = 0;

    m_dIdxStAngle = in.f64Or(D.m_dIdxStAngle);
    m_dIdxAdAngle = in.f64Or(D.m_dIdxAdAngle);
    m_nB = in.i16();
    m_byC = in.u8();
    m_dPanMove = in.f64Or(D.m_dPanMove);
    m_dPanZoom = in.f64Or(D.m_dPanZoom);
    if (!in.ok()) return 0;

    bool ok = true;
    plat::CMemFile s;
    if (optional(file, head, SEC_PENPLOT, s, ok)) {
        CZlHeadIn i8(&s);
        m_byPlotPenSw = i8.u8();
        for (int k = 0; k < 8; ++k) m_dPlotPenWd[k] = i8.f64Or(D.m_dPlotPenWd[k]);
        ok = i8.ok();
    }
    if (!ok) return 0;
    if (optional(file, head, SEC_ENVEX, s, ok)) {
        CZlHeadIn i9(&s);
        m_dwFlagEx = i9.u32();
        m_dDimTxtOff = i9.f64Or(D.m_dDimTxtOff);
        m_byDispPenSw = i9.u8();
        for (WORD& w : m_wDispPenWd) w = i9.u16();
        if (!i9.ok()) return 0;
        m_byDecUp = (m_dwFlagEx & FX_DECUP) ? 1 : 0;
        m_byD = (m_dwFlagEx & FX_BYTED) ? 1 : 0;
    } else {
        if (!ok) return 0;
        m_dwFlagEx = 0;
    }

    // Sub-sections 11 to 20: each read when present, else its default.
    auto section = [&](WORD id, auto&& read, auto&& absent) {
        // After the first failure the remaining calls do nothing, so a single test of ok after the
        // run is enough.
        if (!ok) return;
        if (optional(file, head, id, s, ok)) {
            CZlHeadIn is(&s);
            read(is);
            ok = is.ok();
        } else if (ok) {
            absent();
        }
    };
    section(SEC_CVFLAG, [&](CZlHeadIn& i) { m_dwCvFlag = i.u32(); }, [&] { m_dwCvFlag = 0; });
    section(SEC_PRNSCALE, [&](CZlHeadIn& i) { m_dPrnScale = i.f64Or(D.m_dPrnScale); }, [&] { m_dPrnScale = 1.0; });
    section(
        SEC_PRNSHIFT,
        [&](CZlHeadIn& i) {
            m_vtPrnShift.x = i.f64Or(D.m_vtPrnShift.x);
            m_vtPrnShift.y = i.f64Or(D.m_vtPrnShift.y);
        },
        [&] { m_vtPrnShift = {0.0, 0.0}; });
    section(SEC_PRNE, [&](CZlHeadIn& i) { m_dwPrnE = i.u32(); }, [&] { m_dwPrnE = 1; });
    section(SEC_PRNF, [&](CZlHeadIn& i) { m_dwPrnF = i.u32(); }, [&] { m_dwPrnF = 1; });
    section(SEC_PRNANGLE, [&](CZlHeadIn& i) { m_dPrnAngle = i.f64Or(D.m_dPrnAngle); }, [&] { m_dPrnAngle = 0.0; });
    section(SEC_PRNBASE, [&](CZlHeadIn& i) { m_dwPrnBaseType = i.u32(); }, [&] { m_dwPrnBaseType = 0; });
    section(SEC_DPENFIT, [&](CZlHeadIn& i) { m_dwDPenFit = i.u32(); }, [&] { m_dwDPenFit = 0; });
    // An absent sub-section gives a sheet of 0 by 0, whereas a stored number that is not finite
    // takes the new environment's 297 or 210.
    section(
        SEC_SHEET,
        [&](CZlHeadIn& i) {
            m_vtSheetSize.x = i.f64Or(D.m_vtSheetSize.x);
            m_vtSheetSize.y = i.f64Or(D.m_vtSheetSize.y);
            m_regSheetMargin.vmin.x = i.f64Or(D.m_regSheetMargin.vmin.x);
            m_regSheetMargin.vmin.y = i.f64Or(D.m_regSheetMargin.vmin.y);
            m_regSheetMargin.vmax.x = i.f64Or(D.m_regSheetMargin.vmax.x);
            m_regSheetMargin.vmax.y = i.f64Or(D.m_regSheetMargin.vmax.y);
        },
        [&] {
            m_vtSheetSize = {0.0, 0.0};
            m_regSheetMargin = {{0.0, 0.0}, {0.0, 0.0}};
        });
    if (!ok) return 0;

    if ((mode & 2) && optional(file, head, SEC_LSTYLE, s, ok)) {
        CZlHeadIn il(&s);
        const WORD cn = il.u16();
        // Every style must be there before any is kept.
        if (!il.ok() || uint64_t(cn) * uint64_t(lstyleSize(rev)) > il.left()) return 0;
        // A stored count of 0 leaves the present styles in place; only a non-empty list replaces
        // them.
        if (cn > 0) {
            m_aLStyles.clear();
            m_aLStyles.reserve(cn);
            for (int i = 0; i < cn; ++i) {
                CZlEnvLStyle st;
                char16_t name[kLStyleName + 1] = {};
                if (!_muReadStrFix(&s, name, kLStyleName, rev)) return 0;
                st.m_strName = unitsText(name, kLStyleName + 1);
                il.colour(st.m_mcColor, 20);
                st.m_byPen = il.u8();
                st.m_byLType = il.u8();
                st.m_byLayer = il.u8();
                if (!il.ok()) return 0;
                m_aLStyles.push_back(st);
            }
        }
    }
    if (!ok) return 0;

    section(SEC_WINFONT, [&](CZlHeadIn& i) { m_byWinFontW = i.u8(); }, [&] { m_byWinFontW = 0; });
    if (!ok) return 0;

    // Must follow the plot widths and the fit switch, from which it recomputes the display widths.
    // The stored pixel widths are thereby replaced, as they may come from a screen of another
    // density.
    ckOnPenWidthChxed();
    return 1;
}

// The record has no directory, so each item must be read or skipped in order even when the mode
// does not want it. Everything goes into locals, and nothing is stored until the closing text has
// been read. The paper scale is set in every mode.
int CZlEnv::ckReadOldV(plat::CFile* file, CZlHead* head, int defaults, int mode, int layer) {
    CZlHeadIn in(file);
    in.skip(1);
    const WORD oldFlag = in.u16();
    BYTE pens[8];
    for (BYTE& p : pens) {
        p = in.u8();
        in.skip(3);
    }
    const BYTE clineCode = in.u8();
    in.skip(8);
    const BYTE scaleKind = in.u8();
    const double scaleValue = in.f64();
    const BYTE unitLen = in.u8();
    const BYTE unitAng = in.u8();
    const BYTE dimStd = in.u8();
    const BYTE stepDim = in.u8();
    const BYTE ordMode = in.u8();
    const double idxStart = in.f64();
    const double idxStep = in.f64();
    const BYTE grid = in.u8();
    const double gridOrgX = in.f64();
    const double gridOrgY = in.f64();
    const double iGridPitch = in.f64();
    const double iGridAngle = in.f64();
    const SHORT iGridMrk = in.i16();
    const double gridX = in.f64();
    const double gridY = in.f64();
    const SHORT gridMrkX = in.i16();
    const SHORT gridMrkY = in.i16();
    const WORD ltype = in.u16();
    const WORD colour = in.u16();
    const WORD pen = in.u16();
    const WORD curLayer = in.u16();
    const WORD rcMode = in.u16();
    in.skip(8);
    const WORD cdiff = in.u16();
    const WORD zomit = in.u16();
    QByteArray text;
    if (!readOldFraction(in, text)) return 0;

    if (mode & 1) {
        for (int i = 0; i < 8; ++i) m_mcPenColors[i].setIndex(MCOLOR::iniInIndex(oldColourCode(pens[i])));
        // Only codes 0-2 are taken over; any other becomes millimetres.
        kSetUnitLenth(unitLen > 2 ? 0 : int(unitLen));
        kSetUnitAngle(unitAng);
        kSetEnvDimMode_sstd(dimStd);
        kSetEnvDimMode_srun(stepDim == 1 ? 1 : 0);
        kSetEnvDimMode_ordd(ordMode);
        // This angle, the step and the inclined grid angle are multiplied by kDeg, as the
        // environment keeps its angles in radians.
        m_dIdxStAngle = idxStart * kDeg;
        m_dIdxAdAngle = idxStep * kDeg;
        // 0 is off and any other value on; 2 also selects grid type 1, while the others leave the
        // type as it was.
        kSetGrid(grid != 0);
        if (grid == 2) kSetGridType(1);
        m_dGridOrgX = gridOrgX;
        m_dGridOrgY = gridOrgY;
        m_dIGridPitch = iGridPitch;
        m_dIGridAngle = iGridAngle * kDeg;
        m_nIGridMrk = iGridMrk;
        m_dGridX = gridX;
        m_dGridY = gridY;
        m_nGridMrkX = gridMrkX;
        m_nGridMrkY = gridMrkY;
        m_byCDiff = BYTE(cdiff);
        m_byZOmit = BYTE(zomit);
    }
    CZlDef* def = head ? head->thisDef() : nullptr;
    if (defaults && def) {
        // Codes 0-1 become 17-18 and 2-5 become 20-23, passing over 19; higher codes are kept.
        def->ckSetDefColorC(BYTE(clineCode <= 1 ? clineCode + 17 : clineCode <= 5 ? clineCode + 18 : clineCode));
        // Indexed by the old line type, so 3 becomes 6; types from 8 up give 0.
        static constexpr BYTE kLTypes[8] = {1, 3, 2, 6, 4, 7, 5, 8};
        def->ckSetDefLType(ltype < 8 ? kLTypes[ltype] : 0);
        MCOLOR c;
        c.setIndexCvt(oldColourCode(colour & 0xF));
        def->ckSetDefColor(c);
        // The record counts pens from 0, the head from 1.
        def->ckSetDefPen(BYTE(pen + 1));
        def->ckSetDefRCMode(rcMode + 1);
    }
    // Layers are shifted from 0-based to 1-based: 254 becomes 255, and anything higher falls back
    // to layer 1.
    if (layer && head) head->m_picInfo.ckSetCurLayer(curLayer > 254 ? 1 : curLayer + 1);

    text.truncate(kPScaleTextMax);
    ckSetPScale(6, scaleValue, text.constData());
    // For kinds 0-5 the standard value and text replace those of the record; a kind above 6 is
    // held at 6.
    ckSetPScale(scaleKind, scaleValue, text.constData());

    if (mode & 1) {
        kSetEnvPopinDisp(oldFlag & 0x4);
        kSetEnvSymbolDisp(oldFlag & 0x8);
        kSetEnvTidrDisp(oldFlag & 0x10);
        kSetEnvRefDisp(oldFlag & 0x80);
        kSetEnvExptDisp(oldFlag & 0x100);
        kSetEnvDimnExptDisp(oldFlag & 0x200);
        // These two switches are not taken from the old flag word and are simply turned on.
        kSetEnvParamDisp(1);
        kSetEnvPrnSheetDisp(1);
    }
    return 1;
}

// ---- scale texts ----

void _ohGetScaleTvane(double value, QString& text) {
    // Written as a negation so that NaN is turned away too, along with zero and negative values.
    if (!(value > 1e-6)) return;
    // Rounds to the nearest whole number, so values just below one count as well: 1 / 0.02 gives
    // "1/50" even if the quotient falls a little short of 50.
    auto isWhole = [](double v) { return v < 2147483648.0 && std::fabs(v - std::round(v)) <= 1e-6; };
    std::string s;
    if (value < 1) {
        const double r = 1.0 / value;
        s = isWhole(r) ? "1/" + std::to_string(int(std::round(r))) : "1/" + trimmedFixed(r);
    } else {
        s = isWhole(value) ? std::to_string(int(std::round(value))) + "/1" : trimmedFixed(value) + "/1";
    }
    text = QString::fromLatin1(s);
}

void _ohGetScaleTvane(double value, char* text, int size) {
    if (!text || size <= 0) return;
    // Starts from the present text, so a value too small to convert writes the same text back. The
    // read is bounded by size, as the buffer may lack a terminator.
    QString t = QString::fromLatin1(text, qstrnlen(text, size_t(size)));
    _ohGetScaleTvane(value, t);
    // A text too long for the buffer is cut: with size 4, "1/50" is stored as "1/5".
    const QByteArray b = t.toLatin1().left(size - 1);
    std::memcpy(text, b.constData(), size_t(b.size()));
    text[b.size()] = 0;
}
