#include "db/core/fill.h"

#include "db/core/fill_attr.h"

#include <algorithm>
#include <cmath>

CZlFill::CZlFill() = default;
CZlFill::~CZlFill() = default;
int CZlFill::ckType() { return 49; }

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

CZlFill* CZlFill::s_ckAsFill(CZlEnt* e) { return e && e->ckType() == 49 ? dynamic_cast<CZlFill*>(e) : nullptr; }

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

// The fill's data is not built: nothing to report.
int CZlFill::ckGetCZlFillExAttr(_CZlFillExAttr*) const { return 0; }

int CZlFill::ckGetCZlFillExMap(_CZlFillExMap* map, int selCn) const {
    _CZlFillExAttr a;
    if (!map || !ckGetCZlFillExAttr(&a)) return 0;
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
        if (!(std::fabs(a.m_vtPass.x - attr.m_vtPass.x) < 1e-6) || !(std::fabs(a.m_vtPass.y - attr.m_vtPass.y) < 1e-6))
            return 0;
    }
    if (!sameType) return 1;
    const int n = std::min(a.ckGetValCn(), attr.ckGetValCn());
    for (int i = 0; i < n; ++i)
        if (map.ckIsOn(_CZlFillExMap::VAL0 + i) && !(std::fabs(a.m_dVal[i] - attr.m_dVal[i]) < 1e-6)) return 0;
    return 1;
}

// The fill's data is not built: nothing changes.
int CZlFill::ckChxFillExAttr(const _CZlFillExAttr&, const _CZlFillExMap&) { return 0; }
// The fill's data is not built: nothing written, so no record keeps a fill.
int CZlFill::_ckWriteFillExAttr(plat::CFile*) { return 0; }
// The fill's data is not built: nothing read.
int CZlFill::_ckReadFillExAttr(plat::CFile*) { return 0; }
