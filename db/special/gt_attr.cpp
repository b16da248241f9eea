/*
 * Compares and merges attribute records field by field, steered by check maps. Record and map are
 * nested alike, so a call on the whole record passes down to the entity attributes, the four parts
 * and the two fonts. A merge changes the map and the reference record as a pair, while a
 * comparison only reads. A merge run has to start from the first entity's own values and map:
 * zeroed map bytes count as applicable, so default values would be compared as if an entity held
 * them.
 */
#include "db/special/gt_attr.h"

#include <QString>
#include <QStringList>

#include <cmath>

namespace {

// The tolerance is absolute, whatever the size of the values: 2.0 and 2.0000005 are equal, 2.0 and
// 2.00001 are not. A NaN equals nothing, itself included.
bool sameReal(double a, double b) { return std::fabs(a - b) < 1e-6; }

// One entry of the shared merge rule: varying stays; not applicable so far takes an
// applicable other value and becomes varying; applicable becomes varying when the other lacks
// the field or differs.
template <class T, class Eq>
void mergeEntry(BYTE& m, T& ref, BYTE other, const T& v, Eq same) {
    // Once varying, the reference is frozen and later entities are not compared.
    if (m & ZLMAP_VARIES) return;
    const bool otherHas = !(other & ZLMAP_NA);
    if (m & ZLMAP_NA) {
        if (otherHas) {
            // Only bits 6 and 7 change, so a check bit survives: 0x41 merged with an applicable
            // field gives 0x81. The reference takes the value, as it held none that applied.
            m = BYTE((m & ~ZLMAP_NA) | ZLMAP_VARIES);
            ref = v;
        }
        return;
    }
    // The applicability test comes first, so that a value the other entity does not hold is never
    // compared.
    if (!otherHas || !same(ref, v)) m |= ZLMAP_VARIES;
}

bool eqByte(BYTE a, BYTE b) { return a == b; }
bool eqColor(const MCOLOR& a, const MCOLOR& b) { return a == b; }

} // namespace

int _CMaGtL::ckIsSameGtL(const _CMaGtL& o, const _CMmGtL& map) const {
    // A field that is off is skipped, so a map with nothing checked makes any two records equal.
    // Bit 7 plays no part here: 0x81 is compared, 0x41 is not.
    if (map.ckIsOn(_CMmGtL::TOL_KIND) && m_byTolKind != o.m_byTolKind) return 0;
    if (map.ckIsOn(_CMmGtL::DATUM_KIND) && m_byDatumKind != o.m_byDatumKind) return 0;
    if (map.ckIsOn(_CMmGtL::LINK) && !sameReal(m_dLink, o.m_dLink)) return 0;
    if (map.ckIsOn(_CMmGtL::TOL_SIZE) && !sameReal(m_dTolSize, o.m_dTolSize)) return 0;
    if (map.ckIsOn(_CMmGtL::DATUM_SIZE) && !sameReal(m_dDatumSize, o.m_dDatumSize)) return 0;
    return 1;
}

int _CMaGtH::ckIsSameGtH(const _CMaGtH& o, const _CMmGtH& map) const {
    if (map.ckIsOn(_CMmGtH::COLOR) && m_mcColor != o.m_mcColor) return 0;
    if (map.ckIsOn(_CMmGtH::PEN) && m_byPen != o.m_byPen) return 0;
    if (map.ckIsOn(_CMmGtH::VAL1) && !sameReal(m_dVal1, o.m_dVal1)) return 0;
    if (map.ckIsOn(_CMmGtH::VAL2) && !sameReal(m_dVal2, o.m_dVal2)) return 0;
    return 1;
}

int _CMaGtC::ckIsSameGtC(const _CMaGtC& o, const _CMmGtC& map) const {
    if (map.ckIsOn(_CMmGtC::COLOR) && m_mcColor != o.m_mcColor) return 0;
    if (map.ckIsOn(_CMmGtC::PEN) && m_byPen != o.m_byPen) return 0;
    return 1;
}

int _CMmGtL::ckMergeMap(_CMaGtL& r, const _CMmGtL& o, const _CMaGtL& v) {
    mergeEntry(m_by[TOL_KIND], r.m_byTolKind, o.m_by[TOL_KIND], v.m_byTolKind, eqByte);
    mergeEntry(m_by[DATUM_KIND], r.m_byDatumKind, o.m_by[DATUM_KIND], v.m_byDatumKind, eqByte);
    mergeEntry(m_by[LINK], r.m_dLink, o.m_by[LINK], v.m_dLink, sameReal);
    mergeEntry(m_by[TOL_SIZE], r.m_dTolSize, o.m_by[TOL_SIZE], v.m_dTolSize, sameReal);
    mergeEntry(m_by[DATUM_SIZE], r.m_dDatumSize, o.m_by[DATUM_SIZE], v.m_dDatumSize, sameReal);
    return 1;
}

int _CMmGtH::ckMergeMap(_CMaGtH& r, const _CMmGtH& o, const _CMaGtH& v) {
    mergeEntry(m_by[COLOR], r.m_mcColor, o.m_by[COLOR], v.m_mcColor, eqColor);
    mergeEntry(m_by[PEN], r.m_byPen, o.m_by[PEN], v.m_byPen, eqByte);
    mergeEntry(m_by[VAL1], r.m_dVal1, o.m_by[VAL1], v.m_dVal1, sameReal);
    mergeEntry(m_by[VAL2], r.m_dVal2, o.m_by[VAL2], v.m_dVal2, sameReal);
    return 1;
}

int _CMmGtC::ckMergeMap(_CMaGtC& r, const _CMmGtC& o, const _CMaGtC& v) {
    mergeEntry(m_by[COLOR], r.m_mcColor, o.m_by[COLOR], v.m_mcColor, eqColor);
    mergeEntry(m_by[PEN], r.m_byPen, o.m_by[PEN], v.m_byPen, eqByte);
    return 1;
}

int _CMmGtBttr::ckIsAnyChecked() const {
    return m_l.ckIsAnyChecked() || m_k.ckIsAnyChecked() || m_h.ckIsAnyChecked() || m_c.ckIsAnyChecked();
}

int _CMmGtBttr::ckMergeMap(_CMaGtBttr& r, const _CMmGtBttr& o, const _CMaGtBttr& v) {
    m_l.ckMergeMap(r.m_l, o.m_l, v.m_l);
    // The frame part has no merge of its own; it runs the one inherited from the H part, whose
    // layout it shares.
    m_k.ckMergeMap(r.m_k, o.m_k, v.m_k);
    m_h.ckMergeMap(r.m_h, o.m_h, v.m_h);
    m_c.ckMergeMap(r.m_c, o.m_c, v.m_c);
    return 1;
}

int _CMaGtBttr::ckIsSameGtBttr(const _CMaGtBttr& o, const _CMmGtBttr& map) const {
    return m_l.ckIsSameGtL(o.m_l, map.m_l) && m_k.ckIsSameGtH(o.m_k, map.m_k) && m_h.ckIsSameGtH(o.m_h, map.m_h) &&
           m_c.ckIsSameGtC(o.m_c, map.m_c);
}

int _CMmGtAttr::ckIsAnyChecked() const {
    return m_attr.ckIsAnyChecked() || m_bttr.ckIsAnyChecked() || m_font1.ckIsAnyChecked() ||
           m_font2.ckIsAnyChecked();
}

int _CMmGtAttr::ckMergeMap(_CMaGtAttr& r, const _CMmGtAttr& o, const _CMaGtAttr& v) {
    m_attr.ckMergeMap(r.m_attr, o.m_attr, v.m_attr);
    m_bttr.ckMergeMap(r.m_bttr, o.m_bttr, v.m_bttr);
    m_font1.ckMergeMap(&r.m_font1, &o.m_font1, &v.m_font1);
    m_font2.ckMergeMap(&r.m_font2, &o.m_font2, &v.m_font2);
    return 1;
}

// Bits are only added. A check from one map (0x01) and a not applicable mark from the other (0x40)
// give 0x41, which turns the entry off.
void _CMmGtAttr::ckOr(const _CMmGtAttr& o) {
    _kOrMap(_CZlEntAttrMAP::SIZE, m_attr.m_by, o.m_attr.m_by);
    m_bttr.m_l.ckOr(o.m_bttr.m_l);
    m_bttr.m_k.ckOr(o.m_bttr.m_k);
    m_bttr.m_h.ckOr(o.m_bttr.m_h);
    m_bttr.m_c.ckOr(o.m_bttr.m_c);
    _kOrMap(_CZlFontMap::SIZE, m_font1.m_by, o.m_font1.m_by);
    _kOrMap(_CZlFontMap::SIZE, m_font2.m_by, o.m_font2.m_by);
}

int _CMaGtAttr::ckIsSameGtAttr(const _CMaGtAttr& o, const _CMmGtAttr& map) const {
    return m_attr.ckIsSame_CZlEntAttr(o.m_attr, map.m_attr) && m_bttr.ckIsSameGtBttr(o.m_bttr, map.m_bttr) &&
           m_font1.ckIsSame_CZlFont(&o.m_font1, &map.m_font1) && m_font2.ckIsSame_CZlFont(&o.m_font2, &map.m_font2);
}

// Labels keep the order of their first appearance, and case counts: "A" and "a" are two entries.
int _ohIncDatum(QStringList& list, const QString& label) {
    if (list.contains(label, Qt::CaseSensitive)) return 0;
    list.append(label);
    return 1;
}
