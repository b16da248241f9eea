#pragma once
// Attribute parts of tolerance frames, tolerance leaders and datums with their check maps:
// leader part L, frame part K, extension-line part H, comment part C, the four together, and
// the whole attribute record with the entity attributes and both fonts. Map bytes: bit 0
// checked, bit 6 not applicable, bit 7 varying; an entry counts when checked and applicable.
// Values compare exactly, reals within 1e-6. All are plain values.

#include "db/core/ent_attr.h"
#include "db/core/ent_attr_map.h"
#include "db/draw/mcolor.h"
#include "db/text/font.h"
#include "platform/win_types.h"

#include <QStringList>

class CZlDef;
class _CMaGtAttr;
class _CMaGtBttr;
class _CMaGtC;
class _CMaGtH;
class _CMaGtL;

// Check map of n entries.
template <int N>
class _CMmGtPart {
public:
    static constexpr int SIZE = N;
    // 1 when an entry is checked and applicable.
    int ckIsAnyChecked() const {
        for (BYTE b : m_by)
            if ((b & 0x41) == 0x01) return 1;
        return 0;
    }
    bool ckIsOn(int i) const { return (m_by[i] & 0x41) == 0x01; }
    void ckSetAll(BYTE v) {
        for (BYTE& b : m_by)
            b = v;
    }
    // ORs other in entry by entry.
    void ckOr(const _CMmGtPart& other) {
        for (int i = 0; i < N; ++i)
            m_by[i] |= other.m_by[i];
    }

    BYTE m_by[N] = {};
};

class _CMmGtL : public _CMmGtPart<5> {
public:
    enum { TOL_KIND, DATUM_KIND, LINK, TOL_SIZE, DATUM_SIZE };
    int ckMergeMap(_CMaGtL& ref, const _CMmGtL& other, const _CMaGtL& v);
};
// The K and H parts share one layout: colour, pen and two reals.
class _CMmGtH : public _CMmGtPart<4> {
public:
    enum { COLOR, PEN, VAL1, VAL2 };
    int ckMergeMap(_CMaGtH& ref, const _CMmGtH& other, const _CMaGtH& v);
};
class _CMmGtK : public _CMmGtH {};
class _CMmGtC : public _CMmGtPart<2> {
public:
    enum { COLOR, PEN };
    int ckMergeMap(_CMaGtC& ref, const _CMmGtC& other, const _CMaGtC& v);
};
static_assert(sizeof(_CMmGtL) == 5 && sizeof(_CMmGtK) == 4 && sizeof(_CMmGtH) == 4 && sizeof(_CMmGtC) == 2);

// Leader part (26 bytes stored).
class _CMaGtL {
public:
    static constexpr int kBytes = 26;
    // 1 when every checked, applicable field equals other's.
    int ckIsSameGtL(const _CMaGtL& other, const _CMmGtL& map) const;

    BYTE m_byTolKind = 0;      // terminator kind of tolerance leaders and frames
    BYTE m_byDatumKind = 0;    // terminator kind of datums
    double m_dLink = 0.0;      // link length
    double m_dTolSize = 0.0;   // tolerance terminator size
    double m_dDatumSize = 0.0; // datum terminator size
};

// Extension-line part (23 bytes stored): colour, pen, gap, overshoot.
class _CMaGtH {
public:
    static constexpr int kBytes = 23;
    // 1 when every checked, applicable field equals other's (also for the K part).
    int ckIsSameGtH(const _CMaGtH& other, const _CMmGtH& map) const;

    MCOLOR m_mcColor;
    BYTE m_byPen = 0;
    double m_dVal1 = 0.0; // gap (K: row height or box size)
    double m_dVal2 = 0.0; // overshoot (K: cell or box margin)
};
// Frame part (23 bytes stored): frame or box colour, pen, size, margin.
class _CMaGtK : public _CMaGtH {
public:
    // The comparison of the H part.
    int ckIsSameGtK(const _CMaGtK& other, const _CMmGtK& map) const { return ckIsSameGtH(other, map); }
};

// Comment part (7 bytes stored).
class _CMaGtC {
public:
    static constexpr int kBytes = 7;
    int ckIsSameGtC(const _CMaGtC& other, const _CMmGtC& map) const;

    MCOLOR m_mcColor;
    BYTE m_byPen = 0;
};

// The four parts in the order leader, frame, extension line, comment.
class _CMmGtBttr {
public:
    int ckIsAnyChecked() const;
    int ckMergeMap(_CMaGtBttr& ref, const _CMmGtBttr& other, const _CMaGtBttr& v);

    _CMmGtL m_l;
    _CMmGtK m_k;
    _CMmGtH m_h;
    _CMmGtC m_c;
};
static_assert(sizeof(_CMmGtBttr) == 15);

class _CMaGtBttr {
public:
    int ckIsSameGtBttr(const _CMaGtBttr& other, const _CMmGtBttr& map) const;

    _CMaGtL m_l;
    _CMaGtK m_k;
    _CMaGtH m_h;
    _CMaGtC m_c;
};

// Map of the whole record (60 bytes): entity attributes, the four parts, the two fonts.
class _CMmGtAttr {
public:
    int ckIsAnyChecked() const;
    // Folds one more entity into this map and ref; 1.
    int ckMergeMap(_CMaGtAttr& ref, const _CMmGtAttr& other, const _CMaGtAttr& v);
    // ORs other in byte by byte.
    void ckOr(const _CMmGtAttr& other);

    _CZlEntAttrMAP m_attr;
    _CMmGtBttr m_bttr;
    _CZlFontMap m_font1; // tolerance font (a datum's label font)
    _CZlFontMap m_font2; // comment font
};
static_assert(sizeof(_CMmGtAttr) == 60);

class _CMaGtAttr {
public:
    // 1 when the entity attributes, the four parts and both fonts agree under the map.
    int ckIsSameGtAttr(const _CMaGtAttr& other, const _CMmGtAttr& map) const;
    // The drawing defaults (nothing when def is null): with all the entity attributes, the
    // extension-line part, the tolerance terminator size and both fonts' metrics; always the
    // terminator kinds, link length and datum size, the frame part, the comment part and the
    // comment font's index and style. With a map, the loaded entries stop varying.
    void coLoadDef(CZlDef* def, int all, _CMmGtAttr* map);

    _CZlEntAttr m_attr;
    _CMaGtBttr m_bttr;
    _CZlFont m_font1;
    _CZlFont m_font2;
};

// Appends label to list unless an equal label is there; 1 when it appended.
int _ohIncDatum(QStringList& list, const QString& label);
