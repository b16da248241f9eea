/*
 * Implements the hatching entity and the duplicate of its older form. A fill combines a base
 * point, a pattern type and a block of up to five doubles with an outline inherited from the loop
 * base; the type decides how many values count and which are angles or lengths. Geometry edits
 * change base point and outline together and then invalidate, while ckCalReg2D refreshes the
 * cached extent that hit tests consult. Attribute dialogs and records go through _CZlFillExAttr or
 * the read and write pair, and both rebuild the block with ckSetPattern.
 */
#include "db/core/fill.h"

#include "db/core/fill_attr.h"
#include "db/core/sub_ent.h"
#include "db/file/records/rec_io.h"
#include "db/geom/point_transform.h"
#include "db/geom/vec_calc.h"
#include "db/select/pick_state.h"

#include <algorithm>
#include <cmath>
#include <iterator>

CZlFill::CZlFill() { m_reg.kPreReg(); }
CZlFill::~CZlFill() = default;
int CZlFill::ckType() { return 49; }

// The sizes are bytes of doubles, so callers divide by 8: type 3 gives 24 / 8 = 3 values. The
// largest, 40, is exactly kMaxVal values; a new type must not exceed that.
int CZlFill::_ckGetPatternSize(int type) {
    switch (type) {
    case 1:
    case 8: return 16;
    case 2: return 32;
    case 3:
    case 10:
    case 14: return 24;
    case 12:
    case 13: return 40;
    default: return 0;
    }
}

int CZlFill::s_ckIsPassVtEditable(int type) {
    switch (type) {
    case 1:
    case 2:
    case 3:
    case 8:
    case 12:
    case 13:
    case 14: return 1;
    default: return 0;
    }
}

int CZlFill::s_ckIsSolid(int type) { return (type == 1 || type == 2 || type == 3 || type == 14) ? 1 : 0; }

// The older fill answers type 25 and does not derive from CZlFill, so it gives null here.
CZlFill* CZlFill::s_ckAsFill(CZlEnt* e) { return e && e->ckType() == 49 ? dynamic_cast<CZlFill*>(e) : nullptr; }

// Fewer than two entities answer 1 before the arrays are looked at, so null arrays are accepted
// then.
int CZlFill::s_ckIsSameFillType(CZlEnt* const* ents, int n, const int* idx) {
    if (n < 2) return 1;
    if (!ents || !idx) return 0;
    int type = 0;
    for (int k = 0; k < n; ++k) {
        const CZlFill* f = s_ckAsFill(ents[idx[k]]);
        _CZlFillExAttr a;
        if (!f || !f->ckGetCZlFillExAttr(&a)) return 0;
        if (k == 0)
            type = a.m_nType;
        else if (a.m_nType != type)
            return 0;
    }
    return 1;
}

// ---------------------------------------------------------------- data

void CZlFill::ckSetPattern(int type, const double* values, int n) {
    m_nType = type;
    n = std::clamp(n, 0, kMaxVal);
    const int need = _ckGetPatternSize(type) / 8;
    m_pat.assign(std::size_t(std::max(n, need)), 0.0);
    if (values)
        for (int i = 0; i < n; ++i) m_pat[std::size_t(i)] = values[i];
}

// The buffer needs room for kMaxVal doubles. With an empty block it is left untouched, so a caller
// either tests the result or zeroes the buffer first.
const double* CZlFill::padValues(double* out) const {
    if (m_pat.empty()) return nullptr;
    for (int i = 0; i < kMaxVal; ++i) out[i] = i < int(m_pat.size()) ? m_pat[std::size_t(i)] : 0.0;
    return out;
}

void CZlFill::_coInit() {
    _ckInit_CTvLoop();
    m_vtPass = {0.0, 0.0};
    m_pat.clear();
}

// ---------------------------------------------------------------- entity operations

CKObjZil* CZlFill::ckDup(CZlEntGrp*) {
    auto* copy = new CZlFill;
    // Only the entity part can be assigned, as assignment of CZlFill itself is deleted; a new
    // member must therefore be added to the copies below.
    static_cast<CZlEnt&>(*copy) = *this;
    _ckDupPropParam(copy, OPT_PROP);
    copy->m_nType = m_nType;
    copy->m_vtPass = m_vtPass;
    copy->m_pat = m_pat;
    copy->m_reg = m_reg;
    if (!_ckCopy_CTvLoop(*copy)) {
        copy->ckDel();
        return nullptr;
    }
    return copy;
}

// A null reg still refreshes the cached extent, which ckGetReg2D and ckSelect use without
// recomputing.
void CZlFill::ckCalReg2D(CKDReg2D* reg, CZlEntGrp*) {
    m_subGrp.ckCalReg2D(&m_reg);
    if (reg) *reg = m_reg;
    _coValidate();
}

int CZlFill::ckGetReg2D(CKDReg2D* reg) {
    if (reg) *reg = m_reg;
    return 1;
}

// With a null buffer it only counts, which lets a caller size the array: an outline with 4 points
// gives 5.
int CZlFill::ckGetFeatureVts(tagDVT2D* out) {
    if (out) out[0] = m_vtPass;
    return m_subGrp.ckGetFeatureVts(out ? out + 1 : nullptr) + 1;
}

tagDVT2D* CZlFill::ckGetPaFeatureVts(int* n, BYTE** kinds, int* flag) {
    if (n) *n = 1;
    if (kinds) *kinds = nullptr;
    if (flag) *flag = 0;
    // This is the member itself, not a copy, so writing through the pointer moves the base point.
    return &m_vtPass;
}

void CZlFill::ckMove(double dx, double dy) {
    m_vtPass.x += dx;
    m_vtPass.y += dy;
    m_subGrp.ckMove(dx, dy);
    coInvalidate();
}

void CZlFill::ckScale(const tagDVT2D* base, double f, CZlEntGrp*) {
    if (!base) return;
    // With base 10, factor 2 and x = 15 the result is 10 + 5 * 2 = 20.
    m_vtPass.x = base->x + (m_vtPass.x - base->x) * f;
    m_vtPass.y = base->y + (m_vtPass.y - base->y) * f;
    m_subGrp.ckScale(base, f);
    coInvalidate();
}

void CZlFill::ckRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp*) {
    if (!base) return;
    _kRotateVt2D(m_vtPass, &m_vtPass, *base, sin, cos);
    m_subGrp.ckRotate(base, sin, cos);
    // The angle values turn as unit vectors.
    auto turn = [&](int i) {
        // A block shorter than the type expects, even an empty one, is skipped rather than read
        // past its end.
        if (i >= int(m_pat.size())) return;
        const double a = m_pat[std::size_t(i)];
        tagDVT2D d{std::cos(a), std::sin(a)};
        _kRotateVt2D(d, &d, tagDVT2D{0.0, 0.0}, sin, cos);
        m_pat[std::size_t(i)] = kVecCalcAtan(&d);
    };
    // Type 2 keeps two angles, in slots 0 and 1; the other listed types keep one, in slot 0. The
    // slots must agree with those _ckMdfAnnScale leaves alone.
    switch (m_nType) {
    case 1:
    case 3:
    case 8:
    case 10:
    case 12:
    case 13:
    case 14: turn(0); break;
    case 2:
        turn(0);
        turn(1);
        break;
    default: break;
    }
    coInvalidate();
}

void CZlFill::_ckMirror(double m) {
    // With m = 5, y = 3 becomes 7; x does not change.
    m_vtPass.y = 2 * m - m_vtPass.y;
    m_subGrp._ckMirror(m);
    coInvalidate();
}

int CZlFill::cvIsAnnScalable() { return 1; }
void CZlFill::cvAnnScale(CZlEntGrp*, double scale) { _ckMdfAnnScale(scale); }
CZlSubGrp* CZlFill::ckGetSubGrp() { return &m_subGrp; }

int CZlFill::ckGetDrawExVts(tagDVT2D* out, int* count, BYTE) {
    const int n = ckGetFeatureVts(out);
    if (count) *count = n;
    return 1;
}

// Touches only slots that ckRotate does not turn: 2 and 3 for type 2, 1 to 4 for types 12 and 13.
// Type 10 has three values, of which only slot 1 is scaled.
void CZlFill::_ckMdfAnnScale(double f) {
    auto mul = [&](int i) {
        if (i < int(m_pat.size())) m_pat[std::size_t(i)] *= f;
    };
    switch (m_nType) {
    case 1:
    case 8: mul(1); break;
    case 10: mul(1); break;
    case 2:
        mul(2);
        mul(3);
        break;
    case 3:
    case 14:
        mul(1);
        mul(2);
        break;
    case 12:
    case 13:
        for (int i = 1; i <= 4; ++i) mul(i);
        break;
    default: break;
    }
}

int CZlFill::ckMakeDrawPtn2ZlSubGrp(CKDC* dc, CZlSubGrp* out) {
    if (!out) return 0;
    m_pCollect = out;
    ckDraw(dc);
    // Cleared at once, or a later ordinary draw would append to a curve the fill does not own.
    m_pCollect = nullptr;
    // A full curve may have refused strokes: report it rather than hand on part of the pattern.
    return out->ckGetCn() < CZlSubGrp::kMaxPieces ? 1 : 0;
}

int CZlFill::ckMakeDrawPtn2ZlSubGrp(CKDC* dc, CZlSubGrp* out, const std::function<int(CZlSubGrp&)>& full) {
    if (!full) return ckMakeDrawPtn2ZlSubGrp(dc, out);
    if (!out) return 0;
    m_pCollect = out;
    m_pCollectFull = &full;
    // The flag is a member and may still be set from an earlier run.
    m_bCollectFailed = false;
    ckDraw(dc);
    m_pCollect = nullptr;
    m_pCollectFull = nullptr;
    return m_bCollectFailed ? 0 : 1;
}

// ---------------------------------------------------------------- hit tests

int CZlFill::ckSelect(const tagDVT2D* pt, int*, double* dist) {
    // The cached extent rejects distant points before the outline itself is tested.
    if (!pt || !m_reg.kIsInSide(*pt, 0.0)) return 0;
    if (!_ckIsInSideLoop(*pt, 1)) return 0;
    if (dist) *dist = _kGetSelectTolrp2();
    return 1;
}

int CZlFill::ckSelectCross(const tagDVT2D* line) { return _ckSelectCrossLoop(line); }

// ---------------------------------------------------------------- extended attributes

int CZlFill::ckGetCZlFillExAttr(_CZlFillExAttr* out) const {
    if (!out) return 0;
    *out = _CZlFillExAttr();
    out->m_nType = m_nType;
    out->m_vtPass = m_vtPass;
    const int n = std::min(_ckGetPatternSize(m_nType) / 8, kMaxVal);
    double v[kMaxVal];
    // The local array is uninitialised, so it is read only when padValues filled it; otherwise the
    // defaults in out stand.
    if (padValues(v))
        for (int i = 0; i < n; ++i) out->m_dVal[i] = v[i];
    out->m_nValCn = n;
    return 1;
}

int CZlFill::ckGetCZlFillExMap(_CZlFillExMap* map, int selCn) const {
    _CZlFillExAttr a;
    if (!map || !ckGetCZlFillExAttr(&a)) return 0;
    // Bit 0x80 marks a selection of two or more, 0x40 an attribute that does not apply. Type 10
    // with three fills selected gives 0x80 for the type and its three values, 0xC0 for the base
    // point and 0x40 for the other values.
    const BYTE v = selCn < 2 ? 0x00 : 0x80;
    for (BYTE& b : map->m_by)
        b = 0x40;
    map->m_by[_CZlFillExMap::TYPE] = v;
    map->m_by[_CZlFillExMap::PASS] = s_ckIsPassVtEditable(a.m_nType) ? v : BYTE(0x40 | v);
    const int n = _ckGetPatternSize(a.m_nType) / 8;
    for (int i = 0; i < n && i < _CZlFillExAttr::kMaxVal; ++i)
        map->m_by[_CZlFillExMap::VAL0 + i] = v;
    return 1;
}

int CZlFill::ckIsSameFillExAttr(const _CZlFillExAttr& attr, const _CZlFillExMap& map) const {
    _CZlFillExAttr a;
    if (!ckGetCZlFillExAttr(&a)) return 1;
    const bool sameType = a.m_nType == attr.m_nType;
    if (map.ckIsOn(_CZlFillExMap::TYPE) && !sameType) return 0;
    if (map.ckIsOn(_CZlFillExMap::PASS) && s_ckIsPassVtEditable(attr.m_nType)) {
        if (!s_ckIsPassVtEditable(a.m_nType)) return 0;
        // Written as "not less than", so a NaN difference counts as unequal.
        if (!(std::fabs(a.m_vtPass.x - attr.m_vtPass.x) < 1e-6) || !(std::fabs(a.m_vtPass.y - attr.m_vtPass.y) < 1e-6))
            return 0;
    }
    // Values of different types are not compared, as the same slot can be an angle in one and a
    // length in another.
    if (!sameType) return 1;
    const int n = std::min(a.ckGetValCn(), attr.ckGetValCn());
    for (int i = 0; i < n; ++i)
        if (map.ckIsOn(_CZlFillExMap::VAL0 + i) && !(std::fabs(a.m_dVal[i] - attr.m_dVal[i]) < 1e-6)) return 0;
    return 1;
}

int CZlFill::ckChxFillExAttr(const _CZlFillExAttr& attr, const _CZlFillExMap& map) {
    int set = 0;
    // Remembered because ckSetPattern below overwrites m_nType.
    const int32_t before = m_nType;
    if (map.ckIsOn(_CZlFillExMap::TYPE) && attr.m_nType != m_nType) {
        ckSetPattern(attr.m_nType, attr.m_dVal, std::min(_ckGetPatternSize(attr.m_nType) / 8, kMaxVal));
        set = 1;
    }
    if (map.ckIsOn(_CZlFillExMap::PASS) && s_ckIsPassVtEditable(attr.m_nType)) {
        m_vtPass = attr.m_vtPass;
        set = 1;
    }
    // After a type change the new block already holds the given values. If the types differ but
    // the type is not checked, the values are skipped too: a type 1 fill given type 2 with only
    // the first value checked stays as it is and gives 0.
    if (before == attr.m_nType)
        for (int i = 0; i < int(m_pat.size()) && i < kMaxVal; ++i)
            if (map.ckIsOn(_CZlFillExMap::VAL0 + i)) {
                m_pat[std::size_t(i)] = attr.m_dVal[i];
                set = 1;
            }
    return set;
}

int CZlFill::_ckWriteFillExAttr(plat::CFile* f) {
    if (!f) return 0;
    const int n = std::min(_ckGetPatternSize(m_nType) / 8, kMaxVal);
    // Zeroed so that an empty block still writes the full count of values. A type 3 record takes
    // 16 + 4 + 4 + 24 = 48 bytes.
    double v[kMaxVal] = {};
    padValues(v);
    zlrec::writeF64(f, m_vtPass.x);
    zlrec::writeF64(f, m_vtPass.y);
    zlrec::writeU32(f, uint32_t(m_nType));
    zlrec::writeU32(f, uint32_t(n));
    for (int i = 0; i < n; ++i) zlrec::writeF64(f, v[i]);
    return 1;
}

int CZlFill::_ckReadFillExAttr(plat::CFile* f) {
    if (!f) return 0;
    tagDVT2D p;
    int32_t type = 0, n = 0;
    if (!zlrec::readF64(f, p.x) || !zlrec::readF64(f, p.y) || !zlrec::readI32(f, type) || !zlrec::readI32(f, n))
        return 0;
    // The count is checked before anything is read by it.
    if (n < 0 || n > kMaxVal || zlrec::bytesLeft(f) < uint64_t(n) * 8) return 0;
    // Everything is read into locals and stored only after the last value, so a failed read leaves
    // the fill as it was, though the file position has moved.
    double v[kMaxVal] = {};
    for (int i = 0; i < n; ++i)
        if (!zlrec::readF64(f, v[i])) return 0;
    m_vtPass = p;
    ckSetPattern(type, v, n);
    return 1;
}

// ---------------------------------------------------------------- older fill

CZlFillOld::CZlFillOld() = default;
CZlFillOld::~CZlFillOld() = default;
int CZlFillOld::ckType() { return 25; }

CKObjZil* CZlFillOld::ckDup(CZlEntGrp*) {
    auto* copy = new CZlFillOld;
    static_cast<CZlEnt&>(*copy) = *this;
    _ckDupPropParam(copy, OPT_PROP);
    copy->m_vt = m_vt;
    copy->m_nType = m_nType;
    std::copy(std::begin(m_dVal), std::end(m_dVal), copy->m_dVal);
    // The outline is copied last; if that fails, the half-built copy is deleted and the source is
    // unaffected.
    if (!m_subGrp._ckDup(copy->m_subGrp)) {
        copy->ckDel();
        return nullptr;
    }
    return copy;
}
