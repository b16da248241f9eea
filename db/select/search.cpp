// The search-and-replace job: its records, the comparisons, the per-entity test, the entity
// values by value code and their binary forms.

#include "db/select/search_replace.h"

#include "db/core/arc.h"
#include "db/core/circ.h"
#include "db/core/entity.h"
#include "db/core/filter_state.h"
#include "db/core/hole.h"
#include "db/core/num_util.h"
#include "db/core/oval.h"
#include "db/core/earc.h"
#include "db/core/point.h"
#include "db/core/str_field.h"
#include "db/core/str_util.h"
#include "db/edit/ops/attr_chg.h"
#include "db/special/plist.h"
#include "db/text/dim.h"
#include "db/text/font.h"
#include "db/text/ptr_attr.h"
#include "platform/file.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Entity type codes, compared both with ckType() of an entity and with the job's m_iEntType. In
// m_iEntType the value 0 stands for no single type, and the per-entity test then looks at the
// class of each entity instead.
constexpr int kSrTypeLine = 1;
constexpr int kSrTypePoint = 2;
constexpr int kSrTypeCirc = 3;
constexpr int kSrTypeArc = 4;
constexpr int kSrTypeOval = 5;
constexpr int kSrTypeEarc = 6;
constexpr int kSrTypeHole = 7;
constexpr int kSrTypePlist = 46;
constexpr int kSrTypeNurbs = 58;

// Kinds of the value classes of the comparisons and binary forms.
enum class SrSlot { None, Int, Double, Color, Byte, Text };

// Decides which family of slots a value code lives in. The code lists must agree with srInt,
// srDouble, srColor and srByte, because callers dereference the slot pointer on the strength of
// this answer. Codes 26, 27 and -1 give None, so the binary forms transfer nothing for them and
// _coFiltrPreSR_VR reports no change.
SrSlot srSlotOf(int code) {
    switch (code) {
    case 0: case 9: return SrSlot::Int;
    case 1: case 2: case 3: case 4: case 5: case 10: case 11: case 14: case 18: case 19: case 20:
        return SrSlot::Double;
    case 6: case 15: return SrSlot::Color;
    case 7: case 12: case 13: case 16: case 17: case 21: case 22: case 23: case 24: case 25: return SrSlot::Byte;
    case 8: return SrSlot::Text;
    default: return SrSlot::None;
    }
}

// The slots of a holder by code (the text slot serves codes 8, 26 and 27).
int32_t* srInt(_CSRVar& v, int code) { return code == 0 ? &v.m_iPointShape : code == 9 ? &v.m_iFont : nullptr; }

// Returns null for a code that has no double slot. s_SetEntVal depends on that null to skip its
// size check for the other codes.
double* srDouble(_CSRVar& v, int code) {
    switch (code) {
    case 1: return &v.m_dRadius;
    case 2: return &v.m_dRadius1;
    case 3: return &v.m_dRadius2;
    case 4: return &v.m_dHoleDiam;
    case 5: return &v.m_dHoleExt;
    case 10: return &v.m_dFontH;
    case 11: return &v.m_dFontW;
    case 14: return &v.m_dFontScale;
    case 18: return &v.m_dTermSize;
    case 19: return &v.m_dMarkSize;
    case 20: return &v.m_dMarkSize2;
    default: return nullptr;
    }
}

// Codes 6 and 15 keep separate slots here, although s_GetEntVal fills both from the same entity
// field, m_mcColor2.
MCOLOR* srColor(_CSRVar& v, int code) { return code == 6 ? &v.m_mcColor2 : code == 15 ? &v.m_mcColor2b : nullptr; }

BYTE* srByte(_CSRVar& v, int code) {
    switch (code) {
    case 7: return &v.m_byPen2;
    case 12: return &v.m_byFontPlace;
    case 13: return &v.m_byFontClip;
    case 16: return &v.m_byPen2b;
    case 17: return &v.m_byTermKind;
    case 21: return &v.m_byMarkShape;
    case 22: return &v.m_byMarkShape2;
    case 23: return &v.m_byDimByte2;
    case 24: return &v.m_byDimZomit;
    case 25: return &v.m_byDimByte9;
    default: return nullptr;
    }
}

// The same slots of a const holder.
template <class T>
const T* srConst(T* (*slot)(_CSRVar&, int), const _CSRVar& v, int code) {
    // The cast is valid because the slot functions only form an address, and the result goes back
    // to being a pointer to const.
    return slot(const_cast<_CSRVar&>(v), code);
}

// A parts list's own table line type; any other entity's line type.
BYTE srLType(CZlEnt* e) {
    // Other code that reads or compares a line type has to go through here, and s_SetEntStyle
    // makes the same distinction when writing.
    return e->ckType() == kSrTypePlist ? static_cast<CZlPlist*>(e)->m_byFrameLType : e->m_byLType;
}

// Leader kinds: terminators (codes 17, 18) and marks (19-22).
bool srHasTerm(int type) { return type == 21 || type == 22 || type == 23 || type == 56; }
// Types 23 and 56 appear in both lists, so codes 17-22 all apply to them. Types 21 and 22 take
// only codes 17 and 18, and types 24 and 57 only codes 19-22.
bool srHasMark(int type) { return type == 23 || type == 56 || type == 24 || type == 57; }

// The leader-attribute field of codes 17-22 with its map byte.
int srPointerField(int code) {
    // The result serves as an index into _CZlPointerMap::m_by, so a caller must have limited the
    // code to 17-22 first; -1 is no index.
    switch (code) {
    case 17: return _CZlPointerMap::TERM_KIND;
    case 18: return _CZlPointerMap::TERM_SIZE;
    case 19: return _CZlPointerMap::SIZE2;
    case 20: return _CZlPointerMap::SIZE3;
    case 21: return _CZlPointerMap::KIND2;
    case 22: return _CZlPointerMap::KIND3;
    default: return -1;
    }
}

// Callers need only test for null, which covers both an entity that is no dimension and one
// flagged as a dimension that is not a CZlDim.
CZlDim* srDim(CZlEnt* e) { return e->ckIsDimEnt() ? dynamic_cast<CZlDim*>(e) : nullptr; }

// The flag of a value v (1-based; 0 as 1, above n as n).
int srFlag(const BYTE* flags, int n, int v) { return flags[v <= 1 ? 0 : (v > n ? n - 1 : v - 1)] ? 1 : 0; }

// Compares flags as set or clear, so 1 and 2 count as equal. All set and all clear both return
// true.
bool srAllEqual(const BYTE* flags, int n) {
    for (int i = 1; i < n; ++i)
        if ((flags[i] != 0) != (flags[0] != 0)) return false;
    return true;
}

void srWriteBytes(plat::CFile* file, const void* p, UINT n) { file->Write(p, n); }
// A short read counts as failure, not just a read of nothing.
bool srReadBytes(plat::CFile* file, void* p, UINT n) { return file->Read(p, n) == n; }

// Where each character of text starts in its half-width form (and the form's length last):
// a character may become two.
std::vector<int> srHalfWidthStarts(const QString& text) {
    std::vector<int> starts(size_t(text.size()) + 1, 0);
    QString part;
    // Converts every prefix anew, so entry i is the length of the half-width form of the first i
    // characters. If the first of two characters becomes two and the second stays one, the result
    // is 0, 2, 3. The cost grows with the square of the length, which is why the caller builds
    // this only when lengths differ.
    for (int i = 1; i <= text.size(); ++i) starts[size_t(i)] = muStr2HalfWidth(QStringView(text).left(i), part);
    return starts;
}

} // namespace

// ---------------------------------------------------------------- records

void _CSrchStyle::IniSStyle() { std::memset(static_cast<void*>(this), 0, sizeof *this); }

// A table whose flags are all equal tells no entities apart, so its filter is switched off. An
// all-clear table therefore accepts everything rather than nothing, which is the state IniSStyle
// leaves. PreStyFilter runs this before reading the three On fields.
void _CSrchStyle::_preSrchFilter() {
    m_iColorOn = srAllEqual(m_byColor, 263) ? 0 : 1;
    m_iPenOn = srAllEqual(m_byPen, 8) ? 0 : 1;
    m_iLTypeOn = srAllEqual(m_byLType, 16) ? 0 : 1;
}

// srFlag clamps the index, so 0 reads the flag of colour 1 and anything above 263 that of colour
// 263.
int _CSrchStyle::_isColorON(const MCOLOR& colour) const { return srFlag(m_byColor, 263, colour.Index(0)); }
int _CSrchStyle::_isPenON(int pen) const { return srFlag(m_byPen, 8, pen); }
int _CSrchStyle::_isLTypeON(int ltype) const { return srFlag(m_byLType, 16, ltype); }

void _CRStyle::IniRStyle() {
    m_mcColor.setIndex(1);
    m_byPen = 1;
    m_byLType = 1;
}

// Neither the flags nor any length is stored, so _coRead must be given the same flags, and the
// order colour, pen, line type must stay the same in both.
int _CRStyle::_coWrite(plat::CFile* file, int flags) const {
    if (flags & 2) ohWriteColor(file, m_mcColor, 20);
    if (flags & 4) srWriteBytes(file, &m_byPen, 1);
    if (flags & 8) srWriteBytes(file, &m_byLType, 1);
    return 1;
}

// Stops at the first field that cannot be read; fields read before it keep their new values.
int _CRStyle::_coRead(plat::CFile* file, int flags) {
    if ((flags & 2) && !ohReadColor(file, m_mcColor, 20)) return 0;
    if ((flags & 4) && !srReadBytes(file, &m_byPen, 1)) return 0;
    if ((flags & 8) && !srReadBytes(file, &m_byLType, 1)) return 0;
    return 1;
}

// With full at 0 the numeric, colour and byte slots keep what they held, and only the text is
// emptied.
void _CSRVar::IniSRVar(int full) {
    if (full) *this = _CSRVar(); // every slot's initial value, an empty text
    else m_str.clear();
}

// Writes just the slot of the code, without the code itself, so the reader has to know it
// beforehand. Integers take 4 bytes and doubles 8, both little-endian whatever the machine.
int _CSRVar::_coWrite(plat::CFile* file, int code) const {
    BYTE buf[8];
    switch (srSlotOf(code)) {
    case SrSlot::Int:
        plat::putLE32(buf, uint32_t(*srConst(srInt, *this, code)));
        srWriteBytes(file, buf, 4);
        break;
    case SrSlot::Double:
        plat::putLEDouble(buf, *srConst(srDouble, *this, code));
        srWriteBytes(file, buf, 8);
        break;
    case SrSlot::Color: ohWriteColor(file, *srConst(srColor, *this, code), 20); break;
    case SrSlot::Byte: srWriteBytes(file, srConst(srByte, *this, code), 1); break;
    case SrSlot::Text: _ohWriteStr(file, m_str); break;
    case SrSlot::None: break;
    }
    return 1;
}

// Integers and doubles are decoded from a buffer, so a short read leaves their slot unchanged. A
// code without a slot consumes nothing and succeeds, matching what _coWrite wrote for it.
int _CSRVar::_coRead(plat::CFile* file, int code) {
    BYTE buf[8];
    switch (srSlotOf(code)) {
    case SrSlot::Int:
        if (!srReadBytes(file, buf, 4)) return 0;
        *srInt(*this, code) = int32_t(plat::getLE32(buf));
        return 1;
    case SrSlot::Double:
        if (!srReadBytes(file, buf, 8)) return 0;
        *srDouble(*this, code) = plat::getLEDouble(buf);
        return 1;
    case SrSlot::Color: return ohReadColor(file, *srColor(*this, code), 20) ? 1 : 0;
    case SrSlot::Byte: return srReadBytes(file, srByte(*this, code), 1) ? 1 : 0;
    case SrSlot::Text: return _ohReadStr(file, m_str) ? 1 : 0;
    case SrSlot::None: return 1;
    }
    return 1;
}

// ---------------------------------------------------------------- comparisons

int _CZlOperand::s_OperandChkI(int op, int32_t a, int32_t b) {
    // Operand 1, which IniSR sets, falls to the default and matches nothing. That does not affect
    // a text search, which never consults the operand.
    switch (op) {
    case 2: return a == b;
    case 3: return a != b;
    case 4: return a < b;
    case 5: return a <= b;
    case 6: return a > b;
    case 7: return a >= b;
    default: return 0;
    }
}

int _CZlOperand::s_OperandChkD(int op, double a, double b, int decimals) {
    const double ra = kiRound(a, decimals), rb = kiRound(b, decimals);
    // The doubled percent sign survives as a literal one, so 6 decimals build the format "%.6f".
    const QString fmt = QString::asprintf("%%.%df", decimals);
    const QByteArray f = fmt.toLatin1();
    // Equality is decided on the printed text, not on the bits. With 6 decimals, 2.0000001 and 2.0
    // both print as 2.000000, so operand 2 holds and operand 3 does not.
    const bool same = QString::asprintf(f.constData(), ra) == QString::asprintf(f.constData(), rb);
    switch (op) {
    case 2: return same;
    case 3: return !same;
    case 4: return rb > ra;
    case 5: return rb > ra || same;
    case 6: return rb < ra;
    case 7: return rb < ra || same;
    default: return 0;
    }
}

// Operand 2 asks for equality; every other operand value means "different", including the ordering
// operands 4-7.
int _CZlOperand::s_OperandChkColor(int op, const MCOLOR& a, const MCOLOR& b) { return (a == b) == (op == 2); }

int _CZlOperand::s_OperandChkBYTE(int op, BYTE a, BYTE b) { return (a == b) == (op == 2); }

// ---------------------------------------------------------------- the job

_CZlSR::_CZlSR() { IniSR(); }

// The starting job looks for a text and replaces it with a text (value code 8 on both sides) in
// type 10. The option, filter and execution words are all 0, so PreExe and PreStyFilter must run
// once the job has been filled in.
void _CZlSR::IniSR() {
    m_sStyle.IniSStyle();
    m_rStyle.IniRStyle();
    m_iROpt = 0;
    std::memset(m_byLayer, 0, sizeof m_byLayer);
    m_iSOpt = 0;
    m_iStyFilter = 0;
    m_iExe = 0;
    m_sVar.IniSRVar(0);
    m_rVar.IniSRVar(0);
    m_iEntType = 10;
    m_iOperand = 1;
    m_iSValCode = 8;
    m_iRValCode = 8;
}

// Lines and NURBS have no value to search or replace, and neither has a job without a single
// entity type.
int _CZlSR::hasEntVal() const { return m_iEntType > 0 && m_iEntType != kSrTypeLine && m_iEntType != kSrTypeNurbs; }
int _CZlSR::hasPEN() const { return m_iEntType != kSrTypePoint; }

// Without a single type the answer is yes, and coFiltrPreSR drops the line type later for entities
// whose class has none.
int _CZlSR::hasLType() const {
    if (m_iEntType <= 0) return 1;
    return (_CZlFilterECPLLG::_ckIsEntChkType(m_iEntType) & _CZlFilterECPLLG::CHK_LTYPE) ? 1 : 0;
}

// Tells which replacements the chosen type allows, regardless of what the job asks for; PreExe
// combines the type with the requested options.
int _CZlSR::theEntRA() const {
    int r = SR_COLOR;
    if (hasEntVal() && m_iRValCode >= 0) r |= SR_VALUE;
    if (hasPEN()) r |= SR_PEN;
    if (hasLType()) r |= SR_LTYPE;
    return r;
}

// Reduces the requested replacements to those the type can take and keeps them in m_iExe, which
// coFiltrPreSR reads. Run it again after changing the type or the options. A negative replacement
// code is not tested here; s_GetEntVal rejects it for each entity.
int _CZlSR::PreExe() {
    int w = 0;
    if ((m_iROpt & R_ENTVAL) && m_iEntType > 0 && m_iEntType != kSrTypeLine && m_iEntType != kSrTypeNurbs)
        w |= SR_VALUE;
    if (m_iROpt & R_COLOR) w |= SR_COLOR;
    if ((m_iROpt & R_PEN) && m_iEntType != kSrTypePoint) w |= SR_PEN;
    if ((m_iROpt & R_LTYPE) && hasLType()) w |= SR_LTYPE;
    m_iExe = w;
    return w;
}

// Sets m_iStyFilter, the word that tells coFiltrPreSR which style tests to make. A pen or line
// type table is ignored when the type has no such attribute, as it would otherwise reject entities
// on a meaningless value.
int _CZlSR::PreStyFilter() {
    int w = 0;
    if (isSStyle()) {
        m_sStyle._preSrchFilter();
        if (m_sStyle.m_iColorOn) w |= SR_COLOR;
        if (m_sStyle.m_iPenOn && hasPEN()) w |= SR_PEN;
        if (m_sStyle.m_iLTypeOn && hasLType()) w |= SR_LTYPE;
    }
    m_iStyFilter = w;
    return w;
}

// Returns the SR_ bits of what would change on the entity, or 0 when it is to be left alone. Layer
// and style filters come first, then the value search, then the style differences. The entity
// itself is not modified; a replaced text is handed back through text. PreExe and PreStyFilter
// must have run before.
int _CZlSR::coFiltrPreSR(CZlEnt* e, QString& text) {
    if (!e) return 0;
    // Layers 0 and 1 read the first flag, and anything above 255 the last: layer 300 is cut to 255
    // and reads index 254.
    if (isSLayer() && !m_byLayer[e->m_wLayer <= 1 ? 0 : std::min<int>(e->m_wLayer, 255) - 1]) return 0;
    if ((m_iStyFilter & SR_COLOR) && !m_sStyle._isColorON(e->m_mcColor1)) return 0;
    if ((m_iStyFilter & SR_PEN) && !m_sStyle._isPenON(e->m_byPen1)) return 0;
    if ((m_iStyFilter & SR_LTYPE) && !m_sStyle._isLTypeON(srLType(e))) return 0;
    int r = 0;
    // The value search runs only when a value replacement is due. A result of 0 ends the test, so
    // an entity that fails the search gets no style change either.
    if (m_iExe & SR_VALUE) {
        r = _coFiltrPreSR_V(e, text);
        if (r == 0) return 0;
        // Once the match bit is dropped, an entity that matched but already holds the new value
        // goes on with 0 and can still earn a style change below.
        r &= ~SR_MATCHED;
    }
    int exe = m_iExe;
    // For a job over all types PreExe could not judge the attributes, so the bits that this
    // entity's class lacks are removed here.
    if (m_iEntType == 0) {
        const int cls = _CZlFilterECPLLG::_ckIsEntChkType(e->ckType());
        if (!(cls & _CZlFilterECPLLG::CHK_COLOR)) exe &= ~SR_COLOR;
        if (!(cls & _CZlFilterECPLLG::CHK_PEN)) exe &= ~SR_PEN;
        if (!(cls & _CZlFilterECPLLG::CHK_LTYPE)) exe &= ~SR_LTYPE;
    }
    // Only attributes that differ from the new style are reported, so an entity already at the
    // target yields 0.
    if ((exe & SR_COLOR) && !(e->m_mcColor1 == m_rStyle.m_mcColor)) r |= SR_COLOR;
    if ((exe & SR_PEN) && e->m_byPen1 != m_rStyle.m_byPen) r |= SR_PEN;
    if ((exe & SR_LTYPE) && srLType(e) != m_rStyle.m_byLType) r |= SR_LTYPE;
    return r;
}

// SR_MATCHED says the search condition held and SR_VALUE that the replacement would change
// something; a match without a change returns SR_MATCHED alone. Search code -1 sets no condition,
// so only the difference from the new value counts.
int _CZlSR::_coFiltrPreSR_V(CZlEnt* e, QString& text) {
    if (m_iSValCode == 8) return _coFiltrPreSR_VStr(e, text);
    if (m_iSValCode == -1) return _coFiltrPreSR_VR(e) ? SR_VALUE : 0;
    if (!_coFiltrPreSR_VS(e)) return 0;
    return _coFiltrPreSR_VR(e) ? (SR_MATCHED | SR_VALUE) : SR_MATCHED;
}

int _CZlSR::_coFiltrPreSR_VS(CZlEnt* e) {
    const int code = m_iSValCode;
    _CSRVar a;
    // An entity without this value never matches, not even with operand 3 (not equal): a line is
    // not found by "radius is not 5".
    if (!s_GetEntVal(code, e, a)) return 0;
    const _CSRVar& b = m_sVar;
    switch (code) {
    case 0: case 9: return _CZlOperand::s_OperandChkI(m_iOperand, *srInt(a, code), *srConst(srInt, b, code));
    // Code 23 is a byte but is compared as an integer, so that the ordering operands 4-7 work on
    // it. The other byte codes know only equal and different.
    case 23: return _CZlOperand::s_OperandChkI(m_iOperand, a.m_byDimByte2, b.m_byDimByte2);
    case 1: case 2: case 3: case 4: case 5: case 10: case 11: case 14: case 18: case 19: case 20:
        return _CZlOperand::s_OperandChkD(m_iOperand, *srDouble(a, code), *srConst(srDouble, b, code), 6);
    case 6: case 15: return _CZlOperand::s_OperandChkColor(m_iOperand, *srColor(a, code), *srConst(srColor, b, code));
    case 7: case 12: case 13: case 16: case 17: case 21: case 22: case 24: case 25:
        return _CZlOperand::s_OperandChkBYTE(m_iOperand, *srByte(a, code), *srConst(srByte, b, code));
    default: return 0;
    }
}

// Asks whether writing the replacement value would alter the entity; an entity that lacks the
// value gives 0.
int _CZlSR::_coFiltrPreSR_VR(CZlEnt* e) {
    const int code = m_iRValCode;
    _CSRVar a;
    if (!s_GetEntVal(code, e, a)) return 0;
    const _CSRVar& b = m_rVar;
    switch (srSlotOf(code)) {
    case SrSlot::Double: {
        const double d = *srDouble(a, code) - *srConst(srDouble, b, code);
        // Radii and the hole diameter must differ by at least 0.000001 to count as changed, other
        // sizes by any amount. A gap of 0.0000004 is no change for a radius (code 1) but is one
        // for a font height (code 10).
        if (code >= 1 && code <= 4) return !(d > -0.000001 && d < 0.000001);
        return d != 0.0;
    }
    case SrSlot::Color: return !(*srColor(a, code) == *srConst(srColor, b, code));
    case SrSlot::Text: return a.m_str != b.m_str;
    case SrSlot::Int: return *srInt(a, code) != *srConst(srInt, b, code);
    case SrSlot::Byte: return *srByte(a, code) != *srConst(srByte, b, code);
    case SrSlot::None: return 0;
    }
    return 0;
}

// Searches in converted copies but assembles the result from the original text, so characters
// outside the matches keep their width and case. The result is appended to text, which the caller
// must pass in empty. When the replacement is not a text, one match is enough and text stays
// untouched.
int _CZlSR::_coFiltrPreSR_VStr(CZlEnt* e, QString& text) {
    QString orig;
    if (!s_GetEntVal_Str(e, orig) || orig.isEmpty()) return 0;
    QString pattern = m_sVar.m_str, subject = orig;
    // An empty pattern would match everywhere and never advance.
    if (pattern.isEmpty()) return 0;
    std::vector<int> starts; // set when the half-width form changes lengths
    if (!isSNoZenHan()) {
        QString p, s;
        muStr2HalfWidth(pattern, p);
        muStr2HalfWidth(subject, s);
        // With equal lengths, positions are taken to correspond one to one, and starts stays
        // empty.
        if (s.size() != subject.size()) starts = srHalfWidthStarts(subject);
        pattern = p;
        subject = s;
    }
    if (pattern.isEmpty()) return 0;
    // Positions found after this step are used without adjustment for case, so it relies on
    // muStrMakeUpper keeping the length.
    if (!isSNoCap()) {
        muStrMakeUpper(pattern);
        muStrMakeUpper(subject);
    }
    qsizetype at = subject.indexOf(pattern);
    if (at < 0) return 0;
    // Here the text is only the search condition, and another value of the same entity is to be
    // replaced.
    if (m_iRValCode != 8) return _coFiltrPreSR_VR(e) ? (SR_MATCHED | SR_VALUE) : SR_MATCHED;
    // A position of the converted subject in the unconverted text: the character whose form
    // covers it (for a match end, the first character starting at or after it).
    auto origAt = [&](qsizetype pos, bool end) -> qsizetype {
        if (starts.empty()) return pos;
        qsizetype i = 0;
        while (i + 1 < qsizetype(starts.size()) && starts[size_t(i + 1)] <= pos) ++i;
        // Rounds a match end up to a whole character. With starts 0, 2, 3, a match covering only
        // form position 0 runs from character 0 to end position 1, which becomes character 1, so
        // the whole first character is replaced.
        if (end && starts[size_t(i)] < pos) ++i;
        return i;
    };
    qsizetype done = 0; // unconverted characters already copied or replaced
    while (at >= 0) {
        const qsizetype from = origAt(at, false), to = origAt(at + pattern.size(), true);
        // Two matches can fall within one original character that became two; from then lies
        // before done and there is nothing to copy between them. Taking the maximum below keeps
        // done from moving back.
        if (from > done) text += orig.mid(done, from - done);
        text += m_rVar.m_str;
        done = std::max(done, to);
        // Continues behind the match, so matches never overlap: "aa" is found in "aaaa" at 0 and
        // 2. The replacement is not searched again.
        at = subject.indexOf(pattern, at + pattern.size());
    }
    text += orig.mid(done);
    return SR_TEXT | SR_MATCHED | SR_VALUE;
}

// ---------------------------------------------------------------- entity values

int _CZlSR::s_GetEntVal_Str(CZlEnt* e, QString& text) {
    const QString* s = e ? e->cvGetStr() : nullptr;
    if (!s) return 0;
    text = *s;
    return 1;
}

// Fetching the string first serves as the test for whether the entity carries a text at all.
int _CZlSR::s_SetEntVal_Str(CZlEnt* e, const QString& text) {
    if (!e || !e->cvGetStr()) return 0;
    zledit::setText(e, text);
    return 1;
}

int _CZlSR::s_GetEntVal_Font(int code, const _CZlFont& f, _CSRVar& v) {
    switch (code) {
    case 9: v.m_iFont = f.m_iFont; return 1;
    case 10: v.m_dFontH = f.m_dHeight; return 1;
    case 11: v.m_dFontW = f.m_dWidth; return 1;
    case 12: v.m_byFontPlace = f.m_byPlace; return 1;
    // Reduced to 0 or 1 so that the byte comparison does not depend on where the flag bit sits.
    case 13: v.m_byFontClip = (f.m_byFlags & _CZlFont::FL_CLIP) ? 1 : 0; return 1;
    case 14: v.m_dFontScale = f.m_dClipRatio; return 1;
    default: return 0;
    }
}

int _CZlSR::s_SetEntVal_Font(int code, _CZlFont& f, const _CSRVar& v) {
    switch (code) {
    case 9: f.m_iFont = v.m_iFont; return 1;
    case 10: f.m_dHeight = v.m_dFontH; return 1;
    case 11: f.m_dWidth = v.m_dFontW; return 1;
    case 12: f.m_byPlace = v.m_byFontPlace; return 1;
    case 13:
        if (v.m_byFontClip) f._ckSetClipTextOn();
        else f._ckSetClipTextOff();
        return 1;
    case 14: f.m_dClipRatio = v.m_dFontScale; return 1;
    default: return 0;
    }
}

// Fills only the slot of the code and returns 1, or returns 0 when the entity has no such value.
// The type checks have to precede the static casts, which verify nothing themselves.
int _CZlSR::s_GetEntVal(int code, CZlEnt* e, _CSRVar& v) {
    if (!e) return 0;
    const int type = e->ckType();
    switch (code) {
    case 0:
        if (type != kSrTypePoint) return 0;
        v.m_iPointShape = static_cast<CZlPoint*>(e)->byShape;
        return 1;
    case 1:
        if (type != kSrTypeCirc && type != kSrTypeArc) return 0;
        v.m_dRadius = type == kSrTypeArc ? static_cast<CZlArc*>(e)->r : static_cast<CZlCirc*>(e)->r;
        return 1;
    case 2: case 3: {
        if (type != kSrTypeOval && type != kSrTypeEarc) return 0;
        const double a = type == kSrTypeOval ? static_cast<CZlOval*>(e)->a : static_cast<CZlEarc*>(e)->a;
        const double b = type == kSrTypeOval ? static_cast<CZlOval*>(e)->b : static_cast<CZlEarc*>(e)->b;
        *srDouble(v, code) = code == 2 ? a : b;
        return 1;
    }
    case 4: case 5:
        if (type != kSrTypeHole) return 0;
        // The holder carries a diameter while the entity stores a radius: r 2.5 is reported as
        // 5.0, and s_SetEntVal halves it again.
        if (code == 4) v.m_dHoleDiam = 2.0 * static_cast<CZlHole*>(e)->r;
        else v.m_dHoleExt = static_cast<CZlHole*>(e)->m_dExtLen;
        return 1;
    case 6: case 15: *srColor(v, code) = e->m_mcColor2; return 1;
    case 7: case 16: *srByte(v, code) = e->m_byPen2; return 1;
    // Codes 26 and 27 read the same text as 8, but s_SetEntVal accepts only 8.
    case 8: case 26: case 27: return s_GetEntVal_Str(e, v.m_str);
    case 9: case 10: case 11: case 12: case 13: case 14: {
        const _CZlFont* f = e->ckVGet_CZlFont(0);
        return f ? s_GetEntVal_Font(code, *f, v) : 0;
    }
    case 17: case 18: case 19: case 20: case 21: case 22: {
        if (code <= 18 ? !srHasTerm(type) : !srHasMark(type)) return 0;
        _CZlPointrerAttr pa;
        if (!_CZlPointrerAttr::s_ckGetCZlPointrerAttr(e, &pa)) return 0;
        switch (srPointerField(code)) {
        case _CZlPointerMap::TERM_KIND: v.m_byTermKind = pa.m_byTermKind; break;
        case _CZlPointerMap::TERM_SIZE: v.m_dTermSize = pa.m_dTermSize; break;
        case _CZlPointerMap::SIZE2: v.m_dMarkSize = pa.m_dSize2; break;
        case _CZlPointerMap::SIZE3: v.m_dMarkSize2 = pa.m_dSize3; break;
        case _CZlPointerMap::KIND2: v.m_byMarkShape = pa.m_byKind2; break;
        default: v.m_byMarkShape2 = pa.m_byKind3; break;
        }
        return 1;
    }
    case 23: case 24: case 25: {
        CZlDim* d = srDim(e);
        if (!d) return 0;
        if (code == 23) v.m_byDimByte2 = d->m_dimAttr.m_byDecimals;
        else if (code == 24) v.m_byDimZomit = BYTE(d->m_dimAttr.kmDimA_zomit());
        else v.m_byDimByte9 = d->m_dimAttr.m_byGroupMark;
        return 1;
    }
    default: return 0;
    }
}

// The writing counterpart of s_GetEntVal: it takes the one slot of the code from the holder and
// returns 1 only if the entity could take it. Cases that return 0 early leave the entity
// unchanged.
int _CZlSR::s_SetEntVal(int code, CZlEnt* e, const _CSRVar& v) {
    if (!e) return 0;
    const int type = e->ckType();
    // A size that is not finite, or a negative radius or hole size, is not written.
    if (const double* d = srConst(srDouble, v, code)) {
        if (!std::isfinite(*d) || (code <= 5 && *d < 0.0)) return 0;
    }
    int done = 0;
    switch (code) {
    case 0:
        if (type != kSrTypePoint) return 0;
        static_cast<CZlPoint*>(e)->byShape = BYTE(v.m_iPointShape);
        done = 1;
        break;
    case 1:
        if (type != kSrTypeCirc && type != kSrTypeArc) return 0;
        zledit::setCircR(e, v.m_dRadius);
        done = 1;
        break;
    case 2: case 3: {
        if (type != kSrTypeOval && type != kSrTypeEarc) return 0;
        const double vals[3] = {v.m_dRadius1, v.m_dRadius2, 0.0};
        // Marks the one radius that the code stands for, since the holder's other radius slot need
        // not hold anything meant for this entity.
        const BYTE check[3] = {BYTE(code == 2 ? 1 : 0), BYTE(code == 3 ? 1 : 0), 0};
        zledit::setOval2RA(e, vals, check);
        done = 1;
        break;
    }
    case 4: case 5:
        if (type != kSrTypeHole) return 0;
        if (code == 4) static_cast<CZlHole*>(e)->r = v.m_dHoleDiam / 2.0;
        else static_cast<CZlHole*>(e)->m_dExtLen = v.m_dHoleExt;
        done = 1;
        break;
    case 6: case 15: e->m_mcColor2 = *srConst(srColor, v, code); done = 1; break;
    case 7: case 16: e->m_byPen2 = *srConst(srByte, v, code); done = 1; break;
    case 8: return s_SetEntVal_Str(e, v.m_str);
    case 9: case 10: case 11: case 12: case 13: case 14: {
        _CZlFont* f = e->ckVGet_CZlFont(0);
        done = f ? s_SetEntVal_Font(code, *f, v) : 0;
        break;
    }
    case 17: case 18: case 19: case 20: case 21: case 22: {
        if (code <= 18 ? !srHasTerm(type) : !srHasMark(type)) return 0;
        _CZlPointrerAttr pa;
        if (!_CZlPointrerAttr::s_ckGetCZlPointrerAttr(e, &pa)) return 0;
        // The holder's slots are copied wholesale, though only the one for the code is meaningful;
        // the map entry set below names that field. The case labels keep the code within 17-22, so
        // the index is never -1.
        pa.m_byTermKind = v.m_byTermKind;
        pa.m_dTermSize = v.m_dTermSize;
        pa.m_dSize2 = v.m_dMarkSize;
        pa.m_dSize3 = v.m_dMarkSize2;
        pa.m_byKind2 = v.m_byMarkShape;
        pa.m_byKind3 = v.m_byMarkShape2;
        _CZlPointerMap map;
        map.m_by[srPointerField(code)] = 0x01;
        _CZlPointrerAttr::s_ckChxCZlPointrerAttr(e, pa, map);
        done = 1;
        break;
    }
    case 23: case 24: case 25: {
        CZlDim* d = srDim(e);
        if (!d) return 0;
        if (code == 23) d->m_dimAttr.m_byDecimals = v.m_byDimByte2;
        else if (code == 24) d->m_dimAttr.ckSetDimA_zomit(v.m_byDimZomit);
        else d->m_dimAttr.m_byGroupMark = v.m_byDimByte9;
        done = 1;
        break;
    }
    default: return 0;
    }
    // Reached only by the codes that wrote to the entity directly; an entity without a font
    // arrives with done at 0 and is not invalidated.
    if (done) e->coInvalidate();
    return done;
}

// ---------------------------------------------------------------- styles

void _CZlSR::s_SetEntStyle(CZlEnt* e, int flags, const _CRStyle& style) {
    if (!e) return;
    // Bits other than the three style bits are ignored, so a whole result word of coFiltrPreSR may
    // be passed.
    if (flags & SR_COLOR) e->m_mcColor1 = style.m_mcColor;
    if (flags & SR_PEN) e->m_byPen1 = style.m_byPen;
    if (flags & SR_LTYPE) {
        // Must mirror srLType; otherwise the parts list would go on being reported as different
        // after the replacement.
        if (e->ckType() == kSrTypePlist) static_cast<CZlPlist*>(e)->m_byFrameLType = style.m_byLType;
        else e->m_byLType = style.m_byLType;
    }
    e->coInvalidate();
}

// Saves the entity's current style in the form of _CRStyle, so _CRStyle::_coRead with the same
// flags brings it back. To keep the old values it has to run before s_SetEntStyle, and unlike that
// method it needs an entity that is not null.
void _CZlSR::s_WriteEntStyle(plat::CFile* file, CZlEnt* e, int flags) {
    _CRStyle now;
    now.m_mcColor = e->m_mcColor1;
    now.m_byPen = e->m_byPen1;
    now.m_byLType = srLType(e);
    now._coWrite(file, flags);
}
