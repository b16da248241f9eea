// Attribute parts of the tolerancing kinds: the getters and changers of tolerance leaders,
// frames and datums, and the loading of the drawing defaults into an attribute record.

#include "db/core/def.h"
#include "db/special/datum.h"
#include "db/special/gt_attr.h"
#include "db/special/toler.h"

namespace {

// Whether field i is to be copied: every field without a map, else the checked applicable.
bool gtTake(const BYTE* map, int i) { return !map || (map[i] & 0x41) == 0x01; }

// The L part of a leader or frame (datum = false: tolerance kind and size) or of a datum.
void gtGetL(_CMaGtL* p, _CMmGtL* m, BYTE kind, double link, double size, bool datum) {
    // Record and map are independent: either may be null, and the other is still filled.
    if (p) {
        (datum ? p->m_byDatumKind : p->m_byTolKind) = kind;
        p->m_dLink = link;
        (datum ? p->m_dDatumSize : p->m_dTolSize) = size;
    }
    if (!m) return;
    // Zero means applicable but unchecked. Check bits the caller had in this map are gone, so they
    // have to be ORed in after the getter has run, not before.
    m->ckSetAll(0);
    // An entity has one terminator kind and size, but the record has a slot for leaders and one
    // for datums. For a datum the two tolerance entries become 0x40 and the datum entries stay 0,
    // so a leader's size is never compared with a datum's. The unused slots of the record are not
    // written.
    m->m_by[datum ? _CMmGtL::TOL_KIND : _CMmGtL::DATUM_KIND] = ZLMAP_NA;
    m->m_by[datum ? _CMmGtL::TOL_SIZE : _CMmGtL::DATUM_SIZE] = ZLMAP_NA;
}

void gtChxL(const _CMaGtL& p, const _CMmGtL* m, BYTE& kind, double& link, double& size, bool datum) {
    const BYTE* b = m ? m->m_by : nullptr;
    // The same slot choice as in gtGetL, so a value read from an entity goes back to the field it
    // came from.
    if (gtTake(b, datum ? _CMmGtL::DATUM_KIND : _CMmGtL::TOL_KIND)) kind = datum ? p.m_byDatumKind : p.m_byTolKind;
    if (gtTake(b, _CMmGtL::LINK)) link = p.m_dLink;
    if (gtTake(b, datum ? _CMmGtL::DATUM_SIZE : _CMmGtL::TOL_SIZE)) size = datum ? p.m_dDatumSize : p.m_dTolSize;
}

// A part of colour, pen and two reals (K and H); naVal2 marks the second real not applicable.
void gtGetH(_CMaGtH* p, _CMmGtH* m, const MCOLOR& c, BYTE pen, double v1, double v2, bool naVal2) {
    if (p) {
        p->m_mcColor = c;
        p->m_byPen = pen;
        p->m_dVal1 = v1;
        p->m_dVal2 = v2;
    }
    if (!m) return;
    m->ckSetAll(0);
    // The value is still stored in the record above; only the map says that it does not count.
    if (naVal2) m->m_by[_CMmGtH::VAL2] = ZLMAP_NA;
}

void gtChxH(const _CMaGtH& p, const _CMmGtH* m, MCOLOR& c, BYTE& pen, double& v1, double& v2) {
    // A null map turns into a null byte pointer, which gtTake reads as "copy every field".
    const BYTE* b = m ? m->m_by : nullptr;
    if (gtTake(b, _CMmGtH::COLOR)) c = p.m_mcColor;
    if (gtTake(b, _CMmGtH::PEN)) pen = p.m_byPen;
    if (gtTake(b, _CMmGtH::VAL1)) v1 = p.m_dVal1;
    if (gtTake(b, _CMmGtH::VAL2)) v2 = p.m_dVal2;
}

// The extension-line part of a leader record; 0 (the map not applicable) without the line.
int gtGetHLine(_CTvTolerL& l, _CMaGtH* p, _CMmGtH* m) {
    // Without the line the record is left as it was, so a caller has to look at the result or the
    // map before using it.
    if (!l.coHasHLine()) {
        if (m) m->ckSetAll(ZLMAP_NA);
        return 0;
    }
    gtGetH(p, m, l.m_mcH, l.m_byHPen, l.m_dHGap, l.m_dHOver, false);
    return 1;
}

} // namespace

// ---------------------------------------------------------------- tolerance leaders and frames

int CZlTolLn::ckGetGtL(_CMaGtL* p, _CMmGtL* m) {
    gtGetL(p, m, m_byTermKind, m_dLink, m_dTermSize, false);
    return 1;
}

int CZlTolLn::ckGetGtH(_CMaGtH* p, _CMmGtH* m) { return gtGetHLine(*this, p, m); }

int CZlTolLn::ckChxGtL(const _CMaGtL& p, const _CMmGtL* m) {
    gtChxL(p, m, m_byTermKind, m_dLink, m_dTermSize, false);
    // Runs even when the map selected no field; the result 1 says that the part exists, not that a
    // value differs.
    coInvalidate();
    return 1;
}

int CZlTolLn::ckChxGtH(const _CMaGtH& p, const _CMmGtH* m) {
    // Leaves before anything is written or invalidated, matching the getter, which reports no such
    // part in this state.
    if (!coHasHLine()) return 0;
    gtChxH(p, m, m_mcH, m_byHPen, m_dHGap, m_dHOver);
    coInvalidate();
    return 1;
}

int CZlToler::ckGetGtK(_CMaGtK* p, _CMmGtK* m) {
    // The row height travels as the first real and the margin as the second; ckChxGtK must keep
    // this order.
    gtGetH(p, m, m_mcFrame, m_byFramePen, m_dRowH, m_dMargin, false);
    return 1;
}

int CZlToler::ckGetGtC(_CMaGtC* p, _CMmGtC* m) {
    if (p) {
        p->m_mcColor = m_mcCmt;
        p->m_byPen = m_byCmtPen;
    }
    // Both entries apply and are unchecked.
    if (m) m->ckSetAll(0);
    return 1;
}

int CZlToler::ckChxGtK(const _CMaGtK& p, const _CMmGtK* m) {
    gtChxH(p, m, m_mcFrame, m_byFramePen, m_dRowH, m_dMargin);
    coInvalidate();
    return 1;
}

int CZlToler::ckChxGtC(const _CMaGtC& p, const _CMmGtC* m) {
    const BYTE* b = m ? m->m_by : nullptr;
    if (gtTake(b, _CMmGtC::COLOR)) m_mcCmt = p.m_mcColor;
    if (gtTake(b, _CMmGtC::PEN)) m_byCmtPen = p.m_byPen;
    coInvalidate();
    return 1;
}

// ---------------------------------------------------------------- datums

int CZlDatum::ckGetGtL(_CMaGtL* p, _CMmGtL* m) {
    // The last argument selects the datum slots, so the tolerance kind and size of the record stay
    // untouched.
    gtGetL(p, m, m_byTermKind, m_dLink, m_dTermSize, true);
    return 1;
}

int CZlDatum::ckGetGtK(_CMaGtK* p, _CMmGtK* m) {
    // The box margin is marked not applicable. A map ORed with this one therefore leaves the
    // margin alone in ckChxGtK, even when its entry is checked.
    gtGetH(p, m, m_mcBox, m_byBoxPen, m_dBoxSize, m_dBoxMargin, true);
    return 1;
}

int CZlDatum::ckGetGtH(_CMaGtH* p, _CMmGtH* m) { return gtGetHLine(*this, p, m); }

int CZlDatum::ckChxGtL(const _CMaGtL& p, const _CMmGtL* m) {
    gtChxL(p, m, m_byTermKind, m_dLink, m_dTermSize, true);
    coInvalidate();
    return 1;
}

int CZlDatum::ckChxGtK(const _CMaGtK& p, const _CMmGtK* m) {
    // Without a map all four fields are copied, the box margin included.
    gtChxH(p, m, m_mcBox, m_byBoxPen, m_dBoxSize, m_dBoxMargin);
    coInvalidate();
    return 1;
}

int CZlDatum::ckChxGtH(const _CMaGtH& p, const _CMmGtH* m) {
    if (!coHasHLine()) return 0;
    gtChxH(p, m, m_mcH, m_byHPen, m_dHGap, m_dHOver);
    coInvalidate();
    return 1;
}

// ---------------------------------------------------------------- defaults of the record

void _CMaGtAttr::coLoadDef(CZlDef* def, int all, _CMmGtAttr* map) {
    // No defaults, no change: record and map both stay as they are.
    if (!def) return;
    const ZlDefToler* tol = def->ckGetDefToler();
    const ZlDefPointer* ptr = def->ckGetDefPointer();
    _CMaGtL& l = m_bttr.m_l;
    _CMaGtK& k = m_bttr.m_k;
    _CMaGtH& h = m_bttr.m_h;
    _CMaGtC& c = m_bttr.m_c;
    // Once a default is loaded, the entities no longer disagree on that field, so its varying mark
    // goes. Only bit 7 is cleared: 0x81 becomes 0x01, while 0xC1 becomes 0x41 and stays not
    // applicable.
    auto steady = [map](BYTE* b, int n) {
        if (!map) return;
        for (int i = 0; i < n; ++i)
            b[i] &= BYTE(~ZLMAP_VARIES);
    };
    if (all) {
        // The six entity attribute entries cleared below correspond to the fields this call sets;
        // a field added there needs its entry here.
        CZlGtEnt::s_ckLoadGtEntAttr(m_attr, def);
        const tagTvDefDIM* dim = def->ckGetDefDim();
        h.m_mcColor = dim->m_mcColor;
        h.m_byPen = dim->m_byPen;
        h.m_dVal1 = dim->m_dVal[1];
        h.m_dVal2 = dim->m_dVal[2];
        // The tolerance size comes from the pointer defaults and only in this block, whereas the
        // datum size comes from the tolerance defaults on every call.
        l.m_dTolSize = ptr->m_dV3;
        _kGtFontMetrics(m_font1, ptr->m_dVal, 2);
        m_font1.m_iFont = int32_t(ptr->m_dwV);
        _kGtFontStyle(m_font1, ptr->m_byV1, ptr->m_byV2);
        // Only the metrics of the comment font are set here. Its index and style follow after the
        // block, because they are loaded whatever the value of all.
        _kGtFontMetrics(m_font2, def->ckGetDefText()->m_dVal, 3);
        if (map) {
            const int attrBytes[] = {_CZlEntAttrMAP::CLINE, _CZlEntAttrMAP::COLOR1, _CZlEntAttrMAP::COLOR2,
                                     _CZlEntAttrMAP::COLORC, _CZlEntAttrMAP::PEN1, _CZlEntAttrMAP::PEN2};
            for (int i : attrBytes)
                map->m_attr.m_by[i] &= BYTE(~ZLMAP_VARIES);
            steady(map->m_bttr.m_h.m_by, _CMmGtH::SIZE);
            map->m_bttr.m_l.m_by[_CMmGtL::TOL_SIZE] &= BYTE(~ZLMAP_VARIES);
            // These are the entries both fonts load here. Index, bold and italic are left out,
            // since at this point only the first font has received them.
            const int fontBytes[] = {_CZlFontMap::DIR,      _CZlFontMap::HEIGHT, _CZlFontMap::WIDTH,
                                     _CZlFontMap::LINEPITCH, _CZlFontMap::CHARPITCH, _CZlFontMap::SLANT,
                                     _CZlFontMap::REFOFFY,  _CZlFontMap::REFOFFX, _CZlFontMap::PLACE};
            for (int i : fontBytes) {
                map->m_font1.m_by[i] &= BYTE(~ZLMAP_VARIES);
                map->m_font2.m_by[i] &= BYTE(~ZLMAP_VARIES);
            }
            for (int i : {int(_CZlFontMap::FONT), int(_CZlFontMap::BOLD), int(_CZlFontMap::ITALIC)})
                map->m_font1.m_by[i] &= BYTE(~ZLMAP_VARIES);
        }
    }
    // From here on everything is loaded on every call, with or without all.
    l.m_byTolKind = tol->m_byV1;
    l.m_byDatumKind = tol->m_byV4;
    l.m_dLink = tol->m_dV3;
    l.m_dDatumSize = tol->m_dV5;
    k.m_mcColor = tol->m_mcColor;
    k.m_byPen = tol->m_byPen;
    k.m_dVal1 = tol->m_dVal[0];
    k.m_dVal2 = tol->m_dVal[1];
    c.m_mcColor = tol->m_mcColor2;
    c.m_byPen = tol->m_byV6;
    m_font2.m_iFont = int32_t(tol->m_dwV);
    _kGtFontStyle(m_font2, tol->m_byE[0], tol->m_byE[1]);
    // The values are already stored; what remains concerns the map alone.
    if (!map) return;
    // The tolerance size is missing on purpose of order: without all it was not loaded and must
    // keep its varying mark, and with all the block above has cleared it.
    for (int i : {int(_CMmGtL::TOL_KIND), int(_CMmGtL::DATUM_KIND), int(_CMmGtL::LINK), int(_CMmGtL::DATUM_SIZE)})
        map->m_bttr.m_l.m_by[i] &= BYTE(~ZLMAP_VARIES);
    // The frame and comment parts were loaded completely, so their whole maps are cleared of the
    // mark.
    steady(map->m_bttr.m_k.m_by, _CMmGtK::SIZE);
    steady(map->m_bttr.m_c.m_by, _CMmGtC::SIZE);
    for (int i : {int(_CZlFontMap::FONT), int(_CZlFontMap::BOLD), int(_CZlFontMap::ITALIC)})
        map->m_font2.m_by[i] &= BYTE(~ZLMAP_VARIES);
}
