/*
 * Holds the behaviour shared by dimension entities: copying, loading and saving defaults,
 * attribute exchange, tracking the automatic value inside the text, mirroring, picking and a
 * single grip. The lasting state is the attribute block, the text with its font and the scale
 * string; the figure, region and text boxes are derived from it. Attribute changes end in
 * coInvalidate, which drops the figure and clears the validity word. ckGripVt then recalculates an
 * invalid entity before using its region, while the picking methods work on the figure as it
 * stands.
 */
#include "db/text/dim.h"

#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/draw/draw_attr.h"
#include "db/core/sub_ent.h"
#include "db/geom/scan_crs.h"
#include "db/geom/line_cross.h"
#include "db/geom/mvar.h"
#include "db/select/pick_state.h"
#include "db/text/text_string.h"

#include <algorithm>
#include <cmath>
#include "db/core/ppp_tbl.h"
#include "db/geom/sub_grp.h"

CZlDim::CZlDim() {
    m_strAttr.m_font.m_vtDir = {1.0, 0.0};
}

// Members are copied by hand, so a new field has to be added here and in operator= as well, or
// copies silently keep its default.
CZlDim::CZlDim(const CZlDim& o)
    : TZlPendingOldRecords<CZlEnt>(o), m_dimAttr(o.m_dimAttr), m_strAttr(o.m_strAttr), m_reg(o.m_reg),
      m_iValPostTop(o.m_iValPostTop), m_iValPostLast(o.m_iValPostLast) {
    std::copy(std::begin(o.m_textBox), std::end(o.m_textBox), m_textBox);
    std::copy(std::begin(o.m_szScale), std::end(o.m_szScale), m_szScale);
}

CZlDim& CZlDim::operator=(const CZlDim& o) {
    if (this == &o) return *this;
    TZlPendingOldRecords<CZlEnt>::operator=(o);
    m_dimAttr = o.m_dimAttr;
    m_strAttr = o.m_strAttr;
    m_reg = o.m_reg;
    std::copy(std::begin(o.m_textBox), std::end(o.m_textBox), m_textBox);
    std::copy(std::begin(o.m_szScale), std::end(o.m_szScale), m_szScale);
    m_iValPostTop = o.m_iValPostTop;
    m_iValPostLast = o.m_iValPostLast;
    return *this;
}

CZlDim::~CZlDim() = default;
int CZlDim::ckType() { return 0; }


void CZlDim::ckDrawTermMark(CKDC* dc, int kind, const tagDVT2D& tip, const tagDVT2D& dir, double size) {
    zldraw::ckDrawTermMark(dc, kind, tip, dir, size);
}

#include "db/core/ppp_tbl.h"
// The option bits must agree with the pointers: OPT_PPP goes together with the table dropped here,
// and OPT_PROP survives only while m_pProp is set. The figure is dropped too, so the duplicate has
// to build its own.
void CZlDim::_ckDupDimFinish() { m_pPppTbl.reset(); m_byOpt &= BYTE(~CZlEnt::OPT_PPP); if (!m_pProp) m_byOpt &= BYTE(~CZlEnt::OPT_PROP); m_pDrawFig.reset(); }
// Call this after any change that affects the drawn result. Both steps belong together: the figure
// would be stale, and the cleared validity word is what asks for a new calculation.
void CZlDim::coInvalidate() { m_pDrawFig.reset(); m_dwValid = 0; }
void CZlDim::ckOnChxBlkScale(double) { coInvalidate(); }
UINT CZlDim::coKind() { return 3; }
int CZlDim::coIsOrderAble() { return 0; }
int CZlDim::cvIsAnnScalable() { return 1; }
// The count is 2 even with a null out, so a caller can ask for the number first; a non-null out
// needs room for two colours.
int CZlDim::coGetColors(MCOLOR* out) { if (out) { out[0] = m_mcColor1; out[1] = m_mcColor2; } return 2; }
// Only text 0 exists at this level; any other index gives null, which callers must test for.
_CZlFont* CZlDim::ckVGet_CZlFont(int which) { return which == 0 ? &m_strAttr.m_font : nullptr; }
const QString* CZlDim::cvGetStr() { return &m_strAttr.m_str; }
int CZlDim::ckIsDimEnt() { return 1; }
// From here to ckGetDimSpan the operations mostly have neutral answers: nothing is changed, and
// the results are 0, 0.0 or null.
void CZlDim::ckLoadDef(CZlBase*, int) {}
void CZlDim::ckSaveDef(CZlBase*, int) {}
int CZlDim::ckChxEntPnt(CZlEntGrp*, tagDVT2D*, int, tagDVT2D*) { return 0; }
void CZlDim::ckMakeDimText(CZlEntGrp*) {}
tagDVT2D* CZlDim::ckGetVtVal() { return nullptr; }
CZlSubGrp* CZlDim::ckCalcDrawFig(CZlEntGrp*) { return nullptr; }
double CZlDim::ckGetDimBreak() { return 0.0; }
void CZlDim::ckSetDimBreak(double, int) {}
void CZlDim::ckDecDimLay(int, double) {}
CZlDim* CZlDim::ckInsertLayDim(CZlEntGrp*, tagDVT2D*, int, CKDReg2D*) { return nullptr; }
CZlDim* CZlDim::ckSplitDim(CZlEntGrp*, tagDVT2D*, int, CKDReg2D*, int, int) { return nullptr; }
void CZlDim::ckCalDimlSpan() {}
int CZlDim::ckMoveDimLine(CZlEntGrp*, tagDVT2D*, int) { return 0; }
void CZlDim::_ckReCalcRDHLine(CZlEntGrp*, int) {}
double CZlDim::ckGetDimSpan() { return 0.0; }
int CZlDim::ckGetValPostTop(int) { return m_iValPostTop; }
int CZlDim::ckGetValPostLast(int) { return m_iValPostLast; }
void CZlDim::ckSetValPost(int top, int last, int) { m_iValPostTop = top; m_iValPostLast = last; }
// -1 means that no position is known; ckIsValidValPost relies on this value.
void CZlDim::ckClearValPost(int) { m_iValPostTop = m_iValPostLast = -1; }
// A dimension with a second text has to answer index 1 itself; the loops over kind 25 in this
// class skip a null result.
QString* CZlDim::ckValueText(int which) { return which == 0 ? &m_strAttr.m_str : nullptr; }


// The recalculation is bracketed by the base's begin and end calls, which must stay paired.
// Without a group or base the region is still calculated, just without the bracket.
void CZlDim::ckUpdateEnt(CKDReg2D* reg, CZlEntGrp* grp) {
    CZlBase* base = grp ? grp->thisDbBase() : nullptr;
    if (base) base->ckUpdateEntBegin();
    ckCalReg2D(reg, grp);
    if (base) base->ckUpdateEntEnd();
}

// All three conditions are needed: some text, a valid clip setting in the text attribute and
// clipping switched on in the font.
int CZlDim::ckIsClipText() {
    return !m_strAttr.m_str.isEmpty() && m_strAttr.IsValidClipText() && m_strAttr.m_font.ckIsClipText() ? 1 : 0;
}

// ---- defaults ----

void CZlDim::ckLoadDefAttr(CZlBase* base, USHORT) {
    if (!base) return;
    const CZlDef& def = *base->thisDef();
    // The default's mode field is reduced to a single flag: the value 2 gives 1, anything else
    // gives 0.
    m_wFlag = (def.m_wFlag & CZlDef::F_RCMODE) == 2 ? 1 : 0;
    m_wGroup = 0;
    m_mcColor1 = def.m_dim.m_mcColor;
    m_byPen1 = def.m_dim.m_byPen;
    m_mcColor2 = def.m_dimTx.m_mcColor;
    m_byPen2 = def.m_dimTx.m_byPen;
    m_byColorC = def.m_cline.m_byColorC;
    m_wLayer = WORD(base->ckGetCurLayer());
}

// Writes back less than ckLoadDefAttr reads: the flag word, group and m_byColorC stay out of the
// defaults. The current layer of the base changes as a side effect.
void CZlDim::ckSaveDefAttr(CZlBase* base) {
    if (!base) return;
    CZlDef& def = *base->thisDef();
    def.m_dim.m_mcColor = m_mcColor1;
    def.m_dim.m_byPen = m_byPen1;
    def.m_dimTx.m_mcColor = m_mcColor2;
    def.m_dimTx.m_byPen = m_byPen2;
    base->ckSetCurLayer(m_wLayer);
}

void CZlDim::ckLoadDefText(CZlBase* base) {
    if (!base) return;
    _kDimFontFromDef(*base->thisDef(), m_strAttr.m_font);
}

// The order of the five values in m_dVal is fixed by their index here, so it has to stay in step
// with the code that reads the defaults into a font.
void CZlDim::ckSaveDefText(CZlBase* base) {
    if (!base) return;
    ZlDefDimTx& t = base->thisDef()->m_dimTx;
    const _CZlFont& f = m_strAttr.m_font;
    t.m_dVal[0] = f.m_dHeight;
    t.m_dVal[1] = f.m_dWidth;
    t.m_dVal[2] = f.m_dCharPitch;
    t.m_dVal[3] = f.m_dLinePitch;
    t.m_dVal[4] = f.m_dSlant;
    t.m_dwV = DWORD(f.m_iFont);
    // The switches are stored one higher than their state, so for clipping 1 is off and 2 is on.
    // Clipping is asked through ckIsClipText, so it counts as on only when this entity has a text.
    t.m_byE[0] = BYTE(f.ckIsBoldText() + 1);
    t.m_byE[1] = BYTE(f.ckIsItalicText() + 1);
    t.m_byE[2] = BYTE(ckIsClipText() + 1);
}

// ---- attribute exchange ----

void CZlDim::ckGetCZlDimExAttr(CZlBase* base, CZlDimExAttr* attr) {
    if (!attr) return;
    if (base) {
        const tagTvDefDIM& d = base->thisDef()->m_dim;
        attr->m_dSpacing = d.m_dVal[0];
        attr->m_dDimDistance = d.m_dVal[1];
        attr->m_dOvershoot = d.m_dVal[2];
        attr->m_dShaftLength = d.m_dVal[3];
        attr->m_dShiftLineLength = d.m_dVal[4];
        attr->m_dSlantAngle = d.m_dVal[5];
        attr->m_dTermLength = d.m_dV3;
        attr->m_dLeaderTermLength = d.m_dV7;
        attr->m_byMouldDigits = d.m_byV2;
    }
    // These three have no source at this level and are reported as zero rather than left unset.
    attr->m_dSpacingDelta = attr->m_dShiftLineHeight = attr->m_dBreakValue = 0.0;
    const CZlDimAttr& a = m_dimAttr;
    attr->m_byZeroOmit = BYTE(a.kmDimA_zomit());
    attr->m_byExtLineStart = BYTE(a.kmDimA_sw1());
    attr->m_byExtLineEnd = BYTE(a.kmDimA_sw2());
    attr->m_byTermInside = BYTE(a.kmDimA_dir());
    attr->m_byArcLenType = BYTE(a.kmDimA_atype());
    attr->m_byBreakOn = BYTE(a.kmDimA_bflag());
    attr->m_byFixedText = BYTE(a.kmDimA_textFlag());
    attr->m_byKind = a.m_byKind;
    attr->m_byDecimals = a.m_byDecimals;
    attr->m_byTierNo = a.m_byTierNo;
    attr->m_byLeaderMode = a.m_byLeaderMode;
    attr->m_byTermStart = a.m_byTermStart;
    attr->m_byTermEnd = a.m_byTermEnd;
    attr->m_byLeaderTerm = a.m_byLeaderTerm;
    attr->m_byChain = a.m_byChain;
    attr->m_byGroupMark = a.m_byGroupMark;
    attr->m_dScale = ckGetDimScale();
    std::copy(std::begin(m_szScale), std::end(m_szScale), attr->m_szScale);
    attr->m_byMultiLine = BYTE(a.kmDimAEx_IsMLAnnotate());
}

// Takes over the whole set without a map, unlike ckChxCZlDimExAttr. The lengths and spacings, the
// break switch and the fixed-text switch in attr are not applied.
void CZlDim::ckPutCZlDimExAttr(const CZlDimExAttr* attr) {
    if (!attr) return;
    CZlDimAttr& a = m_dimAttr;
    a.ckSetDimA_zomit(attr->m_byZeroOmit);
    a.ckSetDimA_sw1(attr->m_byExtLineStart);
    a.ckSetDimA_sw2(attr->m_byExtLineEnd);
    a.ckSetDimA_SideDir(attr->m_byTermInside);
    a.ckSetDimA_atype(attr->m_byArcLenType);
    a.m_byKind = attr->m_byKind;
    a.m_byDecimals = attr->m_byDecimals;
    a.m_byTermStart = attr->m_byTermStart;
    a.m_byTermEnd = attr->m_byTermEnd;
    a.m_byLeaderTerm = attr->m_byLeaderTerm;
    a.m_byGroupMark = attr->m_byGroupMark;
    // Tier, leader mode and chain are reset to their starting values whatever attr carries, so
    // passing back the result of ckGetCZlDimExAttr does not restore them.
    a.m_byTierNo = 1;
    a.m_byLeaderMode = 0;
    a.m_byChain = 0;
    std::copy(std::begin(attr->m_szScale), std::end(attr->m_szScale), m_szScale);
    // The last byte is forced to zero so that the scale text is terminated even when the incoming
    // array is full.
    m_szScale[kScaleTextBytes - 1] = 0;
    a.ckSetDimAEx_MLAnnotate(attr->m_byMultiLine);
    coInvalidate();
}

// Answers 1 when every attribute switched on in the map agrees; a null argument also counts as
// agreement. Byte 27, the fixed-text switch, is not compared.
int CZlDim::ckIsSameCZlDimExAttr(const CZlDimExAttr* attr, const _CZlDimExMap* map) {
    if (!attr || !map) return 1;
    const CZlDimAttr& a = m_dimAttr;
    // The byte numbers must match those tested in ckChxCZlDimExAttr. Incoming switches are
    // normalised before comparing: for byte 24 any non-zero value counts as 1, but for bytes 22
    // and 19 only the value 1 counts as set. The row for byte 30 compares against the flag's bit
    // value, not against 1.
    const struct {
        int byte;
        int mine;
        int theirs;
    } rows[] = {
        {24, a.kmDimA_zomit(), attr->m_byZeroOmit != 0},
        {20, a.kmDimA_sw1(), attr->m_byExtLineStart != 0},
        {21, a.kmDimA_sw2(), attr->m_byExtLineEnd != 0},
        {22, a.kmDimA_dir(), attr->m_byTermInside == 1},
        {19, a.kmDimA_atype(), attr->m_byArcLenType == 1},
        {23, a.m_byDecimals, attr->m_byDecimals},
        {13, a.m_byTermStart, attr->m_byTermStart},
        {14, a.m_byTermEnd, attr->m_byTermEnd},
        {17, a.m_byLeaderTerm, attr->m_byLeaderTerm},
        {25, a.m_byGroupMark, attr->m_byGroupMark},
        {30, a.kmDimAEx_IsMLAnnotate(), attr->m_byMultiLine ? int(CZlDimAttr::FX_MLA) : 0},
    };
    for (const auto& r : rows)
        if (map->ckIsOn(r.byte) && r.mine != r.theirs) return 0;
    return 1;
}

// Applies only the attributes whose map byte is on, so several entities can share one change and
// keep their other settings. Returns 0 only for a null argument, otherwise 1 even if no byte was
// on.
int CZlDim::ckChxCZlDimExAttr(CZlEntGrp* grp, const CZlDimExAttr* attr, const _CZlDimExMap* map) {
    if (!attr || !map) return 0;
    CZlDimAttr& a = m_dimAttr;
    if (map->ckIsOn(24)) a.ckSetDimA_zomit(attr->m_byZeroOmit);
    if (map->ckIsOn(20)) a.ckSetDimA_sw1(attr->m_byExtLineStart);
    if (map->ckIsOn(21)) a.ckSetDimA_sw2(attr->m_byExtLineEnd);
    if (map->ckIsOn(22)) a.ckSetDimA_SideDir(attr->m_byTermInside);
    if (map->ckIsOn(19)) a.ckSetDimA_atype(attr->m_byArcLenType);
    if (map->ckIsOn(23)) a.m_byDecimals = attr->m_byDecimals;
    if (map->ckIsOn(13)) a.m_byTermStart = attr->m_byTermStart;
    if (map->ckIsOn(14)) a.m_byTermEnd = attr->m_byTermEnd;
    if (map->ckIsOn(17)) a.m_byLeaderTerm = attr->m_byLeaderTerm;
    if (map->ckIsOn(25)) a.m_byGroupMark = attr->m_byGroupMark;
    if (map->ckIsOn(30)) a.ckSetDimAEx_MLAnnotate(attr->m_byMultiLine);
    if (map->ckIsOn(27)) {
        if (attr->m_byFixedText) {
            // The text becomes the automatic value, fixed from now on.
            a.ckSetDimA_textFlag(0);
            // Kind 25 has two texts, the others one. Each string is emptied before its value is
            // calculated, and the result is gathered in a local string, so the entity's text is
            // not written to while the calculation runs.
            for (int which = 0; which < (a.m_byKind == 25 ? 2 : 1); ++which) {
                QString* t = ckValueText(which);
                if (!t) continue;
                t->clear();
                QString text;
                ckCalDimnValueStr(grp, &text, which);
                *t = text;
            }
            // Set last, so that the flag stays 0 while the values are being calculated.
            a.ckSetDimA_textFlag(1);
        } else if (a.kmDimA_textFlag() && ckIsSameAutoValueStr(grp, m_strAttr.m_str, nullptr, nullptr, nullptr, 0)) {
            // The text is released to follow the value again only if it still matches the
            // automatic value; an edited text stays fixed.
            a.ckSetDimA_textFlag(0);
        }
    }
    coInvalidate();
    return 1;
}

// ---- value positions ----

int CZlDim::ckIsValidValPost(int which) {
    const QString* t = ckValueText(which);
    const int len = t ? int(t->size()) : 0;
    const int top = ckGetValPostTop(which), last = ckGetValPostLast(which);
    if ((top >= 0 && top >= len) || (last >= 0 && last >= len)) {
        ckClearValPost(which);
        return 0;
    }
    return top != -1 && last != -1 ? 1 : 0;
}

// Finds again where the automatic value sits inside the text. A fixed text keeps its positions;
// otherwise they are cleared first, so a text that no longer contains the value ends with -1 for
// both.
void CZlDim::ckReSetValPost(CZlEntGrp* grp, int which) {
    if (m_dimAttr.kmDimA_textFlag()) return;
    ckClearValPost(which);
    const QString* t = ckValueText(which);
    if (!t) return;
    int start = 0, end = 0, mark = 0;
    if (ckIsSameAutoValueStr(grp, *t, &start, &end, &mark, which))
        ckSetValPost(start, int(t->size()) - end - 1, which);
}

// ---- multi-line texts, offsets and mirrors ----

int CZlDim::ckIsMLAExec(CZlEntGrp* grp) {
    QString text = m_strAttr.m_str;
    // For kind 25 a text in either string is enough, so the two are joined before the test for
    // emptiness.
    if (m_dimAttr.m_byKind == 25)
        if (const QString* y = ckValueText(1)) text += *y;
    if (text.isEmpty() || !m_dimAttr.kmDimAEx_IsMLAnnotate()) return 0;
    CZlBase* base = grp ? grp->thisDbBase() : nullptr;
    if (!base) return 1;
    CZlEnv* env = base->ckGetCZlEnv();
    const int type = ckType();
    // Tested before the type, so a running dimension follows the srun mode even when its type is
    // one of those listed below.
    if (m_dimAttr.kmIsRunDim()) return env->kGetEnvDimMode_srun() == 0 ? 1 : 0;
    if (type == 12 || type == 13 || type == 19) return env->kGetEnvDimMode_sstd() == 0 ? 1 : 0;
    if (type == 14) return env->kGetEnvDimMode_ordd() == 0 ? 1 : 0;
    return 1;
}

// Moves the text by the change in offset along the left-hand normal of the reading direction, (-y,
// x). With direction (1, 0) and an offset going from 1 to 1.5, m_dRefOffY grows by 0.5. The
// direction has to be a unit vector for the distance to be exact. Leader modes outside 2 to 5 are
// left alone.
int CZlDim::ckOnEnvTextOffsetChx(double oldOff, double newOff) {
    const int mode = m_dimAttr.m_byLeaderMode;
    if (mode >= 2 && mode <= 5) {
        const double d = newOff - oldOff;
        _CZlFont& f = m_strAttr.m_font;
        f.m_dRefOffX -= d * f.m_vtDir.y;
        f.m_dRefOffY += d * f.m_vtDir.x;
        coInvalidate();
    }
    return 1;
}

namespace {
// The reflection of v about the axis through the origin with direction (cos, sin).
tagDVT2D mirrorVec(const tagDVT2D& v, double sin, double cos) {
    const double c2 = cos * cos - sin * sin, s2 = 2.0 * sin * cos;
    return {v.x * c2 + v.y * s2, v.x * s2 - v.y * c2};
}
} // namespace

// Reflects the text's reference offset as a vector, without a base point. About the x axis (sin 0,
// cos 1) an offset of (2, 3) becomes (2, -3). The figure is not invalidated here, so that is left
// to the caller.
void CZlDim::_ckMirrorDimFontLfText(double sin, double cos) {
    _CZlFont& f = m_strAttr.m_font;
    const tagDVT2D m = mirrorVec({f.m_dRefOffX, f.m_dRefOffY}, sin, cos);
    f.m_dRefOffX = m.x;
    f.m_dRefOffY = m.y;
}

// Acts only when the mirror reverses the x direction, that is when the axis is steeper than 45
// degrees. About a vertical axis (1, 0) becomes (-1, 0) and the sides are exchanged; about a
// horizontal one nothing changes.
void CZlDim::_ckMirrorDimFontLfFree(double sin, double cos) {
    const tagDVT2D m = mirrorVec({1.0, 0.0}, sin, cos);
    if (m.x >= 0.0) return;
    BYTE& place = m_strAttr.m_font.m_byPlace;
    // Placements 1-3 and 7-9 change places, 8 becoming 2 and 1 becoming 7; the middle group 4-6
    // stays.
    if (place >= 7 && place <= 9) place = BYTE(place - 6);
    else if (place >= 1 && place <= 3) place = BYTE(place + 6);
    m_dimAttr.m_byLeaderMode = m_dimAttr.m_byLeaderMode == 3 ? 2 : 3;
}

// ---- picking ----

int CZlDim::ckSelect(const tagDVT2D* pt, int* part, double* dist) {
    if (!pt || !coIsSelPossible()) return 0;
    const double t = _kGetSelectTolr();
    if (!m_reg.kIsInSide(*pt, t)) return 0;
    const int pieces = m_pDrawFig ? m_pDrawFig->ckGetCn() : 0;
    // An entity without figure pieces can be picked only if it is a coordinate dimension with sw1
    // off, where the text may be all there is.
    if (pieces == 0 && !(m_dimAttr.ckIsDimCoord() && !m_dimAttr.kmDimA_sw1())) return 0;
    double best = _CKMVar::sm_dMAX;
    int bestPart = 0;
    bool hit = false;
    // The text boxes are left out while sm_bSelGt is set, so only figure pieces can then be hit.
    if (!_CSelGt::sm_bSelGt) {
        // An empty text has no box to pick.
        const tagDVT2D* boxes[2] = {m_strAttr.m_str.isEmpty() ? nullptr : m_textBox,
                                    m_dimAttr.m_byKind == 24 ? _ckSecondTextBox() : nullptr};
        // The first box hit wins and reports part 0; its distance becomes the limit that a piece
        // must beat.
        for (const tagDVT2D* box : boxes) {
            int p = 0;
            double d = 0.0;
            if (box && _kSelectBox(pt, box, &p, &d)) {
                best = d;
                bestPart = 0;
                hit = true;
                break;
            }
        }
    }
    for (int i = 0; i < pieces; ++i) {
        CZlSubEnt* piece = m_pDrawFig->ckGetObj(i);
        int p = 0;
        double d = 0.0;
        // The comparison is strict, so at equal distance the text or the earlier piece keeps the
        // pick.
        if (!piece || !piece->ckSelect(pt, &p, &d) || !(d < best)) continue;
        best = d;
        // The part number is the piece's index shifted by its own m_nVal, so reordering the pieces
        // changes what callers receive.
        bestPart = i + piece->m_nVal;
        hit = true;
    }
    // Distances are squared, hence the squared tolerance; the value returned in dist is squared as
    // well.
    if (!hit || best > t * t) return 0;
    if (part) *part = bestPart;
    if (dist) *dist = best;
    return 1;
}

int CZlDim::ckSelectCross(const tagDVT2D* line) {
    if (!line || !coIsSelPossible()) return 0;
    tagDVT2D x[1];
    // The text box is tested first and only if there is a text, because the box of an empty text
    // means nothing.
    if (!m_strAttr.m_str.isEmpty() && _kGetCrossVtP2LnPoly(x, line, 4, m_textBox, 1, 1) > 0) return 1;
    return m_pDrawFig && m_pDrawFig->_ckSelectCross(line, 1) > 0 ? 1 : 0;
}

// No second box at this level; ckSelect skips the null even for kind 24.
const tagDVT2D* CZlDim::_ckSecondTextBox() { return nullptr; }

// ---- grips ----

tagDVT2D CZlDim::ckGripVt() {
    if (!coIsValid()) ckCalReg2D(nullptr, nullptr);
    tagDVT2D c;
    m_reg.kGetCenterVt(&c);
    int n = 0;
    const tagDVT2D* p = ckGetPaFeatureVts(&n, nullptr, nullptr);
    if (!p || n < 2) return c;
    const bool inside = c.x >= std::min(p[0].x, p[1].x) && c.x <= std::max(p[0].x, p[1].x) &&
                        c.y >= std::min(p[0].y, p[1].y) && c.y <= std::max(p[0].y, p[1].y);
    const double len = std::hypot(p[1].x - p[0].x, p[1].y - p[0].y);
    if (!inside || len < 1e-12) return c;
    // When the centre falls within the rectangle spanned by the first two feature points, the grip
    // moves 6 units past the second, along the line joining them. From (0, 0) and (10, 0) the
    // factor is 16 / 10 = 1.6, giving (16, 0). The length test above prevents a division by zero.
    const double f = (len + 6.0) / len;
    return {p[0].x + (p[1].x - p[0].x) * f, p[0].y + (p[1].y - p[0].y) * f};
}

int CZlDim::czGetCtrlVt(CKVt2DMNAr& out) {
    out.SetSize(0);
    const tagDVT2D g = ckGripVt();
    out.Add({g.x, g.y, 2, 0});
    return out.GetSize();
}

// Dragging the grip moves the whole entity by the difference between the new point and the current
// grip, so the grip is worked out before the move. Only index 0 exists.
int CZlDim::czSetCtrlVt(CZlEntGrp&, tagDVT2D& pt, int index, DWORD) {
    if (index != 0) return 0;
    CKVt2DMNAr grips;
    if (czGetCtrlVt(grips) < 1) return 0;
    ckMove(pt.x - grips[0].x, pt.y - grips[0].y);
    coInvalidate();
    return 1;
}

int CZlDim::_coGetSelGtSubVt(DWORD code, const tagDVT2D& pick, int& n, tagDVT2D* pts, tagDVT2D* ends) {
    return m_pDrawFig ? m_pDrawFig->_coGetSelGtSubVt(code, pick, n, pts, ends) : 0;
}
