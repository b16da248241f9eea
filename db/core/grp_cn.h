#pragma once
// Counters of an entity group's contents: one counter per entity kind and per special
// state, kept for the group's entities and again for its selection.

#include "db/core/int_array.h"

#include <cstdint>

// 51 signed 32-bit counters, all 0 when new, copied as a whole: 42 kind counters, then
// construction lines, symbol members, dynamic symbol members, pop-in entities, clip texts,
// raster images (a kind counter that stands among the states), clipping blocks, markup and
// blanked entities.
class CZlGrpCn {
public:
    // Positions of the counters.
    enum Slot : int {
        LINE, POINT, CIRC, ARC, OVAL, EARC, HOLE, SPLINE, NURBS, ATEXT, SYTEXT,
        DIML, DIMA, DIMO, DIMR, DIMB, DIMD, DIMC, DIMK, DIMS, DIMZ,
        LLIN, LTEXT, BALN, MARKER, BALN2, MARKER2, FILL, PAINT, SYMB, RSYM, RPICT, SHEET,
        PARAML, PARAMR, PARAMA, PLIST, OLE, BLOCK, TOLER, TOLLN, DATUM,
        CLINE, SYMBOLIZED, DYNSYMBSUB, POPIN, CLIPTEXT, IMGOBJ, CLIPRGN, MARKUP, BLANKED,
        SLOT_CN
    };
    static_assert(SLOT_CN == 51, "51 counters");

    // The counter position of an entity type code; -1 for a code without counter.
    static int s_slotOf(int type);

    // Raises the kind counter of the type code; returns its new value (0 for a code without counter).
    int kInc(int type);
    // Lowers the kind counter of the type code; returns its new value (0 for a code without counter).
    int kDec(int type);
    // The kind counter of the type code (0 for a code without counter).
    int kGetCn(int type) const;
    // Counter at a position.
    int kGetSlot(int slot) const { return m_cn[slot]; }
    // Adds delta to the counter at a position; returns its new value.
    int kAddSlot(int slot, int delta) { return m_cn[slot] += delta; }

    // State counters: each changes one counter and returns its new value.
    int kIncCLine() { return ++m_cn[CLINE]; }
    int kDecCLine() { return --m_cn[CLINE]; }
    int kIncSymbolized() { return ++m_cn[SYMBOLIZED]; }
    int kDecSymbolized() { return --m_cn[SYMBOLIZED]; }
    int kIncDynSymbSub() { return ++m_cn[DYNSYMBSUB]; }
    int kDecDynSymbSub() { return --m_cn[DYNSYMBSUB]; }
    int kIncPopin() { return ++m_cn[POPIN]; }
    int kDecPopin() { return --m_cn[POPIN]; }
    int kIncClipText() { return ++m_cn[CLIPTEXT]; }
    int kDecClipText() { return --m_cn[CLIPTEXT]; }
    int kIncClipRgn() { return ++m_cn[CLIPRGN]; }
    int kDecClipRgn() { return --m_cn[CLIPRGN]; }
    int kIncMarkup() { return ++m_cn[MARKUP]; }
    int kDecMarkup() { return --m_cn[MARKUP]; }
    int kIncBlanked() { return ++m_cn[BLANKED]; }
    int kDecBlanked() { return --m_cn[BLANKED]; }
    // Zeroes all 51 counters.
    void ckEmpty();

    // Sums and single counters.
    int kGetBlockCn() const { return m_cn[BLOCK]; }
    // Fills and paints.
    int kGetFillCn() const { return m_cn[FILL] + m_cn[PAINT]; }
    // Symbols, reference symbols and pictures and the three parametric kinds.
    int kGetReBlockCn() const;
    int kGetTolerCn() const { return m_cn[TOLER]; }
    int kGetTolLnCn() const { return m_cn[TOLLN]; }
    int kGetDatumCn() const { return m_cn[DATUM]; }
    // Tolerance frames, tolerance leaders and datums.
    int kGetTolDatCn() const { return m_cn[TOLER] + m_cn[TOLLN] + m_cn[DATUM]; }
    // The 19 kinds that carry a font.
    int kGetExFontCn() const;
    int kGetImgObjCn() const { return m_cn[IMGOBJ]; }
    int kGetSymbolizedCn() const { return m_cn[SYMBOLIZED]; }
    int kGetDynSymbSubCn() const { return m_cn[DYNSYMBSUB]; }
    int kGetPopinCn() const { return m_cn[POPIN]; }
    int kGetClipTextCn() const { return m_cn[CLIPTEXT]; }
    int kGetClipRgnCn() const { return m_cn[CLIPRGN]; }
    int kGetMarkupCn() const { return m_cn[MARKUP]; }
    int kGetBlankedCn() const { return m_cn[BLANKED]; }
    int kGetCLineCn() const { return m_cn[CLINE]; }
    int kGetSymbCn() const { return m_cn[SYMB]; }
    // Reference symbols and pictures.
    int kGetRefEntCn() const { return m_cn[RSYM] + m_cn[RPICT]; }
    // The ten dimension kinds.
    int kGetDimCn() const;
    // Parametric lengths, radii and angles.
    int kGetParamCn() const { return m_cn[PARAML] + m_cn[PARAMR] + m_cn[PARAMA]; }
    int kGetParamACn() const { return m_cn[PARAMA]; }
    // The leader family: leader line and text, balloons and markers of both kinds,
    // tolerance frame and leader, datum.
    int kGetExLlinCn() const;
    // The sum of the 42 kind counters and the raster-image counter.
    int kGetKindTotal() const;

    bool operator==(const CZlGrpCn& o) const;
    bool operator!=(const CZlGrpCn& o) const { return !(*this == o); }

protected:
    int32_t m_cn[SLOT_CN] = {};
};

// The same counter block under the names the readers of drawing files use.
class CZlGrpCnAr : public CZlGrpCn {
public:
    int kIncCn(int type) { return kInc(type); }
    int kDecCn(int type) { return kDec(type); }
};

// The selection of a group: the indexes of the selected entities in the order they were
// selected, followed by the selection's counters.
class CKSelCnAr : public CKUIntArray {
public:
    // The selection's counters.
    CZlGrpCn& theCn() { return m_cn; }
    const CZlGrpCn& theCn() const { return m_cn; }
    // Number selected.
    int ckGetCn() const { return GetSize(); }
    // Smallest and largest selected index; 0 when nothing is selected, else 1.
    int coGetMinMax(int& mn, int& mx) const;
    // Raises the kind counter of type and appends index to the list.
    void kIncCnAr(int type, int index);
    // Lowers the kind counter of type and removes the list entry at position.
    void kDecCnAr(int type, int position);
    // Position of index in the list, -1 when absent.
    int ckFind(int index) const;
    // Empties the list and the counters.
    void ckEmptySel();
    // Classifies the selection by kind for choosing the property page (0: mixed or none).
    int ckDetectOpSelEnt() const;

private:
    CZlGrpCn m_cn;
};
