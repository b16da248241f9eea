/*
 * Implements the text entity: a string set in a font record at one reference point, with its
 * region and four-corner box kept as derived data. ckCalReg2D has the drawing measure both and
 * then marks them valid, while moving, scaling, turning and positioning change the point or font
 * and invalidate them. Picking, drawing and clip boxes read the stored box as it stands, so it
 * must be recalculated after a change. The rest exchanges the font with the drawing's defaults and
 * fits text to a line or rectangle, whole or split into one entity per line.
 */
#include "db/text/atext.h"

#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/core/prim_frame.h"
#include "db/draw/kdc.h"
#include "db/edit/undo/cmd_text_file.h"
#include "db/geom/line_cross.h"
#include "db/geom/point_transform.h"
#include "db/geom/projection.h"
#include "db/geom/scan_crs.h"
#include "db/geom/vec_angle.h"
#include "db/select/pick_state.h"
#include "db/text/text_measure.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

const char16_t* chars(const QString& s) {
    return reinterpret_cast<const char16_t*>(s.utf16());
}

bool samePointAtext(const tagDVT2D& a, const tagDVT2D& b) {
    return std::fabs(a.x - b.x) < 1e-6 && std::fabs(a.y - b.y) < 1e-6;
}

double plotScaleAtext(CZlBase* base) {
    double s = 1.0;
    if (base) base->ckGetCZlEnv()->ckGetPScale(&s, nullptr);
    return s;
}

// The measure of one text on a record already mapped and scaled.
struct Volume {
    tyTEXTVOL vol;
    int count = 0;
};
Volume measure(CZlBase* base, const QString& s, _CZlFont* font, int numeric) {
    Volume v;
    v.count = base->_ckGetTextVolume(int(s.size()) + 1, chars(s), font, &v.vol, numeric, 1);
    return v;
}

} // namespace

// Moves each corner by m along the directions of its two edges. The results go to out first
// because the neighbours' old positions are still needed.
void _kGrowTextBox(tagDVT2D* box4, double m) {
    tagDVT2D out[4];
    for (int i = 0; i < 4; ++i) {
        const tagDVT2D& c = box4[i];
        tagDVT2D a, b;
        _kGet2dDirOf2P(&c, &box4[(i + 1) % 4], &a);
        _kGet2dDirOf2P(&c, &box4[(i + 3) % 4], &b);
        out[i] = {c.x + m * (a.x + b.x), c.y + m * (a.y + b.y)};
    }
    std::copy(out, out + 4, box4);
}

// ---------------------------------------------------------------- construction

CZlAText::CZlAText() = default;

CZlAText::CZlAText(const _CZlEntAttr& attr, const tagDVT2D& point, const _CZlFont& font, const QString& text) {
    static_cast<_CZlEntAttr&>(*this) = attr;
    m_font = font;
    m_str = text;
    m_vtRef = point;
}

CZlAText::CZlAText(const CZlAText& o) = default;
CZlAText& CZlAText::operator=(const CZlAText& o) = default;
CZlAText::~CZlAText() = default;

int CZlAText::ckType() {
    return 10;
}

CKObjZil* CZlAText::ckDup(CZlEntGrp*) {
    return zlDupPrimEnt(*this);
}

CZlBase* CZlAText::layoutBase(CZlEntGrp* grp) {
    CZlBase* base = grp ? grp->thisDbBase() : nullptr;
    return base ? base : _kGetSelectCZlBase();
}

// Distance between the text box and the clip box: ratio 1.2, height 5 and scale 2 give 2. A ratio
// below 1 gives a negative margin.
double CZlAText::clipMargin(CZlBase* base) const {
    if (m_font.m_dClipRatio == 1.0) return 0.0;
    // Of the record as it is measured and drawn.
    _CZlFont f = m_font;
    f.ckLimitFont();
    return (f.m_dClipRatio - 1.0) * f.m_dHeight * plotScaleAtext(base);
}

// ---------------------------------------------------------------- region

void CZlAText::ckCalReg2D(CKDReg2D* reg, CZlEntGrp* grp) {
    CZlBase* base = layoutBase(grp);
    if (base) {
        base->ckCalReg2D_AText(&m_vtRef, int(m_str.size()) + 1, chars(m_str), &m_font, &m_reg, m_vtBox, 0, 1);
    } else {
        // Without a drawing there is no font list to measure in.
        m_reg = CKDReg2D(m_vtRef);
        std::fill(m_vtBox, m_vtBox + 4, m_vtRef);
    }
    // Only the region takes in the clip margin; m_vtBox stays the bare text box, since picking and
    // the clip box start from it. A ratio below 1 cannot enlarge the region and is passed over.
    if (IsValidClipText() && m_font.m_dClipRatio > 1.0) {
        tagDVT2D grown[4];
        std::copy(m_vtBox, m_vtBox + 4, grown);
        _kGrowTextBox(grown, clipMargin(base));
        m_reg.kExpand(4, grown);
    }
    if (reg) *reg = m_reg;
    _coValidate();
}

int CZlAText::ckGetReg2D(CKDReg2D* reg) {
    if (reg) *reg = m_reg;
    return 1;
}

int CZlAText::ckGetFeatureVts(tagDVT2D* out) {
    if (out) *out = m_vtRef;
    return 1;
}

int CZlAText::czGetCtrlVt(CKVt2DMNAr& out) {
    out.SetSize(0);
    out.Add({m_vtRef.x, m_vtRef.y, 2, 0});
    return out.GetSize();
}

int CZlAText::czSetCtrlVt(CZlEntGrp&, tagDVT2D& pt, int index, DWORD) {
    if (index != 0) return 0;
    ckMove(pt.x - m_vtRef.x, pt.y - m_vtRef.y);
    return 1;
}

tagDVT2D* CZlAText::ckGetPaFeatureVts(int* n, BYTE** kinds, int* flag) {
    if (n) *n = 1;
    if (kinds) *kinds = nullptr;
    if (flag) *flag = 0;
    return &m_vtRef;
}

// ---------------------------------------------------------------- transforms

void CZlAText::ckMove(double dx, double dy) {
    m_vtRef.x += dx;
    m_vtRef.y += dy;
    coInvalidate();
}

// Moves only the reference point; the font keeps its size.
void CZlAText::ckScale(const tagDVT2D* base, double f, CZlEntGrp*) {
    const tagDVT2D b = *base; // base may be the reference point itself
    m_vtRef = {b.x + f * (m_vtRef.x - b.x), b.y + f * (m_vtRef.y - b.y)};
    coInvalidate();
}

// Note the order sin, cos. The font is turned with the point, or the text would keep its old
// direction at the new place.
void CZlAText::ckRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp*) {
    const tagDVT2D b = *base;
    _kRotateVt2Ds(1, &m_vtRef, &b, sin, cos);
    m_font.ckRotateFont(sin, cos);
    coInvalidate();
}

// Reflects in the horizontal line y = a: with a = 10, y = 3 becomes 17.
void CZlAText::_ckMirror(double a) {
    m_vtRef.y = 2.0 * a - m_vtRef.y;
    m_font._ckMirror();
    coInvalidate();
}

// ---------------------------------------------------------------- picking

int CZlAText::ckSelect(const tagDVT2D* pt, int* part, double* dist) {
    if (!m_reg.kIsInSide(*pt, _kGetSelectTolr())) return 0;
    return _kSelectBox(pt, m_vtBox, part, dist);
}

int CZlAText::ckSelectCross(const tagDVT2D* line) {
    tagDVT2D x[1];
    return _kGetCrossVtP2LnPoly(x, line, 4, m_vtBox, 1, 1) > 0 ? 1 : 0;
}

// ---------------------------------------------------------------- drawing

int CZlAText::ckDraw(CKDC* dc) {
    if (!dc || m_str.isEmpty()) return 1;
    dc->kDrawText(&m_vtRef, m_vtBox, int(m_str.size()) + 1, chars(m_str), &m_font, 0, 1, 0, 1, nullptr);
    return 1;
}

int CZlAText::ckPrint(CKDC* dc) {
    if (!dc) return 1;
    // Clipping is switched off for this one text; the old setting must go back for what the device
    // draws next.
    const int old = dc->ckSetTextClip(0);
    ckDraw(dc);
    dc->ckSetTextClip(old);
    return 1;
}

int CZlAText::ckVGetClipTextBox(CKDC* dc, tagDVT2D* out) {
    if (!out) return 1;
    CZlBase* base = dc && dc->thisDbBase() ? dc->thisDbBase() : _kGetSelectCZlBase();
    if (dc)
        dc->_ckGetClipBox(m_vtBox, out, m_font.m_vtDir, m_font.m_dHeight * plotScaleAtext(base));
    else
        std::copy(m_vtBox, m_vtBox + 4, out);
    // Unlike in ckCalReg2D, a ratio below 1 counts here too and gives a negative margin.
    if (m_font.m_dClipRatio != 1.0) _kGrowTextBox(out, clipMargin(base));
    return 1;
}

// ---------------------------------------------------------------- traits

UINT CZlAText::coKind() {
    return 2;
}
int CZlAText::coIsOrderAble() {
    return 0;
}
int CZlAText::cvIsAnnScalable() {
    return 1;
}
void CZlAText::cvAnnScale(CZlEntGrp*, double scale) {
    m_font.ckAntScale_CZlFont(scale);
    coInvalidate();
}
_CZlFont* CZlAText::ckVGet_CZlFont(int which) {
    return which == 0 ? &m_font : nullptr;
}
const QString* CZlAText::cvGetStr() {
    return &m_str;
}
int CZlAText::ckIsClipText() {
    return IsValidClipText();
}
tagDVT2D* CZlAText::ckGetMovKnots(int* count) {
    if (count) *count = 1;
    return &m_vtRef;
}
int CZlAText::ckChxKnotVt(int, tagDVT2D* pt, CZlEntGrp* grp) {
    // A shift within 1e-6 on both axes counts as no change and returns 0; otherwise the region is
    // recalculated at once instead of being left invalid.
    if (!pt || samePointAtext(*pt, m_vtRef)) return 0;
    m_vtRef = *pt;
    ckCalReg2D(nullptr, grp);
    return 1;
}
int CZlAText::ckGetDrawExVts(tagDVT2D* out, int* count, BYTE) {
    if (out) *out = m_vtRef;
    if (count) *count = 1;
    return 1;
}

// ---------------------------------------------------------------- defaults

void CZlAText::ckLoadDefAttr(CZlBase* base, USHORT mode) {
    _CZlEntAttr::ckLoadDefAttr(base, mode);
    m_byLType = 0;
}

void CZlAText::ckLoadDef(CZlBase* base, int part) {
    if (part == -1 || part == 0) ckLoadDefAttr(base, 0xFFFF);
    if (part == -1 || part == 1) loadFontDef(base, false);
}

void CZlAText::ckSaveDef(CZlBase* base, int part) {
    if (part == -1 || part == 0) ckSaveDefAttr(base);
    if (part == -1 || part == 1) saveFontDef(base, false);
}

// Copies the drawing's text defaults into m_font, from the symbol text record when second is set.
// The slot order differs between the two records and has to match saveFontDef.
void CZlAText::loadFontDef(CZlBase* base, bool second) {
    CZlDef* def = base ? base->thisDef() : nullptr;
    if (!def) return;
    _CZlFont& f = m_font;
    f.m_dRefOffX = f.m_dRefOffY = 0.0;
    if (second) {
        const ZlDefSymTx* d = def->ckGetDefSymTx();
        f.m_vtDir = {std::cos(d->m_dVal[3]), std::sin(d->m_dVal[3])};
        f.m_dHeight = d->m_dVal[0];
        f.m_dWidth = d->m_dVal[1];
        f.m_dSlant = d->m_dVal[2];
        f.m_dCharPitch = f.m_dLinePitch = 0.0;
        f.m_byPlace = d->m_byKind;
        f.m_iFont = int32_t(d->m_dwV);
        if (d->m_byE) f._ckSetClipTextOn();
        else f._ckSetClipTextOff();
        f._ckSetBoldTextOff();
        f._ckSetItalicTextOff();
        return;
    }
    const ZlDefText* d = def->ckGetDefText();
    const ZlDefTextEx* e = def->ckGetDefTextEx();
    f.m_vtDir = {std::cos(d->m_dVal[5]), std::sin(d->m_dVal[5])};
    f.m_dHeight = d->m_dVal[0];
    f.m_dWidth = d->m_dVal[1];
    f.m_dCharPitch = d->m_dVal[2];
    f.m_dLinePitch = d->m_dVal[3];
    f.m_dSlant = d->m_dVal[4];
    f.m_byPlace = d->m_byKind;
    f.m_iFont = int32_t(d->m_dwV);
    f.m_dClipRatio = e->m_dV;
    f._ckSetRefPerLine(e->m_byRest[0]);
    f._ckSetMirror(e->m_byRest[1]);
    // These switches are stored as 1 for off and 2 for on, as saveFontDef writes them by adding 1;
    // a value other than 2 clears the bit. The symbol record holds its clip switch without that
    // offset.
    const std::pair<BYTE, BYTE> sw[] = {{d->m_byE[0], _CZlFont::FL_BOLD},
                                        {d->m_byE[1], _CZlFont::FL_ITALIC},
                                        {d->m_byE[2], _CZlFont::FL_CLIP}};
    for (const auto& [v, bit] : sw)
        f.m_byFlags = v == 2 ? BYTE(f.m_byFlags | bit) : BYTE(f.m_byFlags & ~bit);
}

void CZlAText::saveFontDef(CZlBase* base, bool second) {
    CZlDef* def = base ? base->thisDef() : nullptr;
    if (!def) return;
    const _CZlFont& f = m_font;
    const double angle = std::atan2(f.m_vtDir.y, f.m_vtDir.x);
    if (second) {
        ZlDefSymTx* d = def->ckGetDefSymTx();
        d->m_dVal[0] = f.m_dHeight;
        d->m_dVal[1] = f.m_dWidth;
        d->m_dVal[2] = f.m_dSlant;
        d->m_dVal[3] = angle;
        d->m_byKind = f.m_byPlace;
        d->m_dwV = DWORD(f.m_iFont);
        d->m_byE = BYTE(IsValidClipText());
        return;
    }
    ZlDefText* d = def->ckGetDefText();
    ZlDefTextEx* e = def->ckGetDefTextEx();
    d->m_dVal[0] = f.m_dHeight;
    d->m_dVal[1] = f.m_dWidth;
    d->m_dVal[2] = f.m_dCharPitch;
    d->m_dVal[3] = f.m_dLinePitch;
    d->m_dVal[4] = f.m_dSlant;
    d->m_dVal[5] = angle;
    d->m_byKind = f.m_byPlace;
    d->m_dwV = DWORD(f.m_iFont);
    e->m_dV = f.m_dClipRatio;
    d->m_byE[2] = BYTE(IsValidClipText() + 1);
    d->m_byE[1] = BYTE(f.ckIsItalicText() + 1);
    d->m_byE[0] = BYTE(f.ckIsBoldText() + 1);
    e->m_byRest[0] = BYTE(f.ckIsRefPerLine());
    e->m_byRest[1] = BYTE(f.ckIsMirror());
}

// ---------------------------------------------------------------- positioning

int CZlAText::ckSetTextPos(CZlBase* base, int mode, tagDVT2D* points) {
    if (!points) return 0;
    // points must hold one point for mode 0, three for mode 1 and two for modes 2 to 5.
    switch (mode) {
    case 0:
        m_vtRef = points[0];
        coInvalidate();
        return 1;
    case 1:
        return _ckSetTextPosOnLine(base, mode, points);
    case 2:
    case 3:
    case 4:
    case 5:
        return _ckSetTextPos2P(base, mode, points);
    default:
        return 0;
    }
}

// points[0] is the pick, points[1] and points[2] give the line. The pick's foot on the line
// becomes the reference point and the line sets the writing direction.
int CZlAText::_ckSetTextPosOnLine(CZlBase*, int, tagDVT2D* points) {
    tagDVT2D foot;
    _kGetPrjVt_Line(&points[0], &points[1], &points[2], &foot, nullptr);
    m_vtRef = foot;
    tagDVT2D d{points[2].x - points[1].x, points[2].y - points[1].y};
    // The text stands on the side of the pick: reversed unless the pick lies strictly left.
    if (_kGet2dDirAroundVt(&points[0], &points[1], &d) != -1) d = {-d.x, -d.y};
    _kGetUnitVt2D(&d, &m_font.m_vtDir);
    coInvalidate();
    return 1;
}

// Fits the text into the rectangle between two corners: spread over the width (2), left (3), right
// (4) or centred (5). Direction and line pitch are reset before the size test, so they stay
// changed when that returns 0.
int CZlAText::_ckSetTextPos2P(CZlBase* base, int mode, tagDVT2D* points) {
    const tagDVT2D p0 = points[0], p1 = points[1];
    if (samePointAtext(p0, p1)) return 0;
    m_font.m_vtDir = {1.0, 0.0};
    m_font.m_dLinePitch = 0.0;
    if (mode == 2) m_font.m_dCharPitch = 0.0;
    coInvalidate();
    if (!base) return 0;

    // Measuring needs mapped and scaled values, so it works on a copy; ps later divides the
    // results back to the units of m_font.
    _CZlFont f = m_font;
    if (CZlEntGrp* grp = base->thisEntGrp()) grp->_ckOnIncZlEntWithFont(&f);
    const double ps = base->ckScaleFont(&f);
    const Volume v = measure(base, m_str, &f, 0);
    const double dx = std::fabs(p1.x - p0.x), dy = std::fabs(p1.y - p0.y);
    if (v.vol.m_dWidth > dx || v.vol.m_dHeight > dy) return 0;

    tagDVT2D ref{0.0, (p0.y + p1.y) / 2};
    const double lines = f.m_dHeight > 0.0 ? v.vol.m_dHeight / f.m_dHeight : 0.0;
    f.m_dLinePitch = (dy - v.vol.m_dHeight) / (lines + 1.0);
    const double midX = (p0.x + p1.x) / 2, w = v.vol.m_dWidth;
    BYTE code = 5;
    switch (mode) {
    case 2:
        ref.x = midX;
        // Spare width is shared over the count plus two: 60 wide, text 40 and count 8 give a pitch
        // of 2.
        f.m_dCharPitch = (dx - w) / (v.count + 2);
        break;
    case 3:
        code = 2;
        // For now the text's middle; the correction by w2 further down moves it to the left edge
        // that placement 2 refers to.
        ref.x = std::min(p0.x, p1.x) + w / 2;
        break;
    case 4:
        code = 8;
        ref.x = std::max(p0.x, p1.x) - w / 2;
        break;
    default:
        ref.x = midX;
        break;
    }
    f.m_byPlace = code;

    const Volume v2 = measure(base, m_str, &f, 1);
    double tanSlant = 0.0, shift = 0.0;
    // ref is worked out for the middle of the text, and a slant shifts the point of placement code
    // against that of placement 5.
    if (_kGetATextTanSlan(f.m_dSlant, &tanSlant)) shift = _kGetTextShiftLen(f.m_dHeight, tanSlant, 1.0, code, 5);
    const double w2 = v2.vol.m_dWidth / 2, h2 = v2.vol.m_dHeight / 2;
    if (code <= 3) ref.x -= w2;
    else if (code >= 7) ref.x += w2;
    if (code == 1 || code == 4 || code == 7) ref.y -= h2;
    else if (code == 3 || code == 6 || code == 9) ref.y += h2;
    ref.x += shift;

    m_vtRef = ref;
    m_font.m_byPlace = code;
    if (mode == 2) m_font.m_dCharPitch = f.m_dCharPitch / ps;
    m_font.m_dLinePitch = f.m_dLinePitch / ps;
    return 1;
}

// ---------------------------------------------------------------- text file placement

int CZlAText::_ckGetTextLine(const QString& text, int start, QString& line) {
    const int len = int(text.size());
    start = std::clamp(start, 0, len);
    for (int i = start; i + 1 < len; ++i) {
        // A break is 0x1C followed by n, and the result is the index after it: "ab", break, "cd"
        // gives the line "ab" and 4. A break at the very end returns len, so the caller adds no
        // empty last line.
        if (text[i] == QChar(0x1C) && text[i + 1] == QChar(u'n')) {
            line = text.mid(start, i - start);
            return i + 2;
        }
    }
    line = text.mid(start);
    return len;
}

// Lays the text out as one copy of this entity per line and adds the copies to the drawing. This
// entity is the pattern, though kind 1 also moves and turns it.
int CZlAText::ckSetTextFile(const QString& text, CZlBase* base, int kind, tagDVT2D* points, int undoable) {
    if (kind < 0 || kind > 5 || !base || !points) return 0;
    CZlEntGrp* grp = base->thisEntGrp();
    if (!grp) return 0;

    std::vector<QString> lines;
    // The empty test makes empty text yield one empty line, so n is at least 1 below.
    for (int pos = 0; pos < int(text.size()) || lines.empty();) {
        QString line;
        pos = _ckGetTextLine(text, pos, line);
        lines.push_back(line);
    }
    const int n = int(lines.size());
    const int asked = kind;

    // The measuring record: mapped into the drawing and scaled.
    _CZlFont f = m_font;
    grp->_ckOnIncZlEntWithFont(&f);
    const double savedCharPitch = m_font.m_dCharPitch;
    // Spreading the characters is kept to stroke fonts; others are centred instead, while asked
    // keeps the caller's kind for the command.
    if (kind == 2) {
        if (f.ckIsStrokeFont(base)) f.m_dCharPitch = 0.0;
        else kind = 5;
    }
    // From kind 2 on the rectangle decides the gaps, so the font's own line pitch must not enter
    // blockH.
    if (kind >= 2) f.m_dLinePitch = 0.0;
    const double ps = base->ckScaleFont(&f);

    // The block line by line: widest line, heights stacked with the line spacing, the largest
    // weighted count.
    double blockW = 0.0, blockH = 0.0;
    int c = 0;
    for (const QString& line : lines) {
        const Volume v = measure(base, line, &f, 0);
        blockW = std::max(blockW, v.vol.m_dWidth);
        blockH += v.vol.m_dHeight;
        c = std::max(c, v.count);
    }
    blockH += (n - 1) * f.m_dLinePitch;

    std::vector<tagDVT2D> at(static_cast<size_t>(n));
    bool horizontal = false;
    if (kind <= 1) {
        // This sets the reference and direction of this entity, which the step and the copies take
        // over, so it has to come before both.
        if (kind == 1) _ckSetTextPosOnLine(base, 1, points);
        const tagDVT2D origin = kind == 1 ? m_vtRef : points[0];
        tagDVT2D step;
        // One line up across the writing direction. The last line sits at the origin: three lines
        // with height 5 and pitch 2 lie 14, 7 and 0 above it.
        _kRotateDir({0.0, f.m_dHeight + f.m_dLinePitch}, &step, std::atan2(m_font.m_vtDir.y, m_font.m_vtDir.x));
        for (int i = 0; i < n; ++i)
            at[size_t(i)] = {origin.x + (n - 1 - i) * step.x, origin.y + (n - 1 - i) * step.y};
    } else {
        const tagDVT2D p0 = points[0], p1 = points[1];
        const double dx = std::fabs(p1.x - p0.x), dy = std::fabs(p1.y - p0.y);
        if (blockW > dx || dy < blockH) return 0;
        const double v = (dy - blockH) / (n + 1) + f.m_dHeight;
        const double minX = std::min(p0.x, p1.x), maxX = std::max(p0.x, p1.x);
        double x = minX;
        if (kind == 2) {
            const double d = (dx - blockW) / (c + 2);
            x = minX + d;
            // Put into m_font only so that ckDup hands it to the copies; the saved pitch goes back
            // afterwards.
            m_font.m_dCharPitch = d / ps;
        } else if (kind == 4) {
            x = maxX - blockW;
        } else if (kind == 5) {
            x = (p0.x + p1.x) / 2 - blockW / 2;
        }
        const double y0 = std::min(p0.y, p1.y) + n * v - f.m_dHeight;
        for (int i = 0; i < n; ++i)
            at[size_t(i)] = {x, y0 - i * v};
        horizontal = true;
    }

    // All copies exist before the first is added, so when one fails nothing is added and the rest
    // are deleted here.
    std::vector<std::unique_ptr<CZlAText, CKObjZilDel>> copies;
    for (int i = 0; i < n; ++i) {
        std::unique_ptr<CZlAText, CKObjZilDel> copy(static_cast<CZlAText*>(ckDup(grp)));
        if (!copy) break;
        copy->m_str = lines[size_t(i)];
        copy->m_vtRef = at[size_t(i)];
        if (horizontal) copy->m_font.m_vtDir = {1.0, 0.0};
        // The copy still carries the box of the original text.
        copy->coInvalidate();
        copies.push_back(std::move(copy));
    }
    m_font.m_dCharPitch = savedCharPitch;
    if (int(copies.size()) != n) return 0;

    CKCmdTextFileParam param{this, &text, asked, asked == 0 ? 1 : asked == 1 ? 3 : 2, points};
    if (undoable && !grp->ckOnCmdBegin(79, 0, &param)) return 0;
    // release hands each copy to the group; until then a command that does not begin leaves them
    // to be deleted here.
    for (auto& copy : copies)
        grp->ckCmdIncFileText(copy.release(), 1, 0);
    if (undoable) grp->ckOnCmdEnd(1, &param);
    return 1;
}
