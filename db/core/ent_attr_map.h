#pragma once
// Attribute maps: one byte per attribute field telling whether the field is to be changed
// or compared (bit 0), does not apply to the entity kind (bit 6), or varies (bit 7).

#include "platform/win_types.h"

class _CZlEntAttr;

// Map bits.
constexpr BYTE ZLMAP_CHECKED = 0x01;
constexpr BYTE ZLMAP_NA = 0x40;
constexpr BYTE ZLMAP_VARIES = 0x80;

// One byte per field of the attribute record, for multi-entity edits.
class _CZlEntAttrMAP {
public:
    // Byte positions.
    enum { CLINE, COLOR1, COLOR2, COLORC, LTYPE, PEN1, PEN2, GROUP, LAYER, SELBACKUP, BLANKED, SIZE };

    // True when a byte of 0-8 is checked and applicable.
    int ckIsAnyChecked() const;
    // Folds one more entity into the accumulated map and record; 1 when at least one of
    // bytes 0-8 did not already vary.
    int ckMergeMap(_CZlEntAttr& accum, const _CZlEntAttrMAP& otherMap, const _CZlEntAttr& other);

    // Initialisers for one entity kind: applicable bytes 0 (mode 0, 1) or varies (mode 2+),
    // the others not applicable.
    void ckInit(int mode);             // lines, curves
    void ckInitCZlPoint(int mode);     // points, references
    void ckInit2(int mode);            // holes, parts lists
    void ckInitPaint(int mode);        // paints, texts
    void ckInit3(int mode);            // dimensions, pointers, tolerances
    void ckInitHatch(int mode);        // fills
    void ckInitCZlParamEnt(int mode);  // symbols, parametric entities
    void ckInit4(int mode);            // OLE objects, blocks
    void ckInitCZlImageEnt(int mode);  // images
    // The initialiser of the entity type code; other codes leave the map unchanged.
    void ckInitEnt(int type, int mode);
    // Only the selection-backup byte applicable (0).
    void ckInitSelBackupBitOnly();
    // Only the blanked byte applicable (0).
    void ckInitBlankedBitOnly();

    BYTE m_by[SIZE] = {};

private:
    void init(int mode, unsigned naMask);
};

// Sets every byte of a map to value.
void _kSetMap(int len, BYTE* map, BYTE value);
// ORs value into every byte.
void _kOrMap(int len, BYTE* map, BYTE value);
// ORs other into map byte by byte.
void _kOrMap(int len, BYTE* map, const BYTE* other);
// True when every byte has a bit of mask set (true for length 0).
int _kMapIsAllON(int len, const BYTE* map, BYTE mask);
// Each not-applicable byte of map whose byte in other is applicable becomes varies;
// true when map had a not-applicable byte.
int _kMergeMap(int len, BYTE* map, const BYTE* other);
