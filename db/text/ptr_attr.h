#pragma once
// Leader (pointer) attributes of leader lines, leader texts, balloons, markers, tolerance
// leaders and frames, and datums, with their check map.

#include "platform/win_types.h"

class CZlEnt;
class _CZlPointerMap;

// The leader attribute record: a plain value of 40 bytes (the in-memory layout the undo
// record keeps: sizes at offsets 0, 16, 24, kinds at 8, 32, 33, the rest padding).
class _CZlPointrerAttr {
public:
    static constexpr int kBytes = 40;

    // Fields held by the entity type code (a _CZlPointerMap byte mask, bit i for field i).
    static unsigned s_ckHeldFields(int type);

    // The entity holds leader attributes (its kind has them and it reports them).
    static bool s_ckHasPointrerAttr(CZlEnt* e);
    // The entity's leader fields into attr (fields it lacks stay); 0 when it holds none.
    static int s_ckGetCZlPointrerAttr(CZlEnt* e, _CZlPointrerAttr* attr);
    // The checked fields of attr that the entity's kind holds into the entity; a tolerance
    // frame or leader never takes terminator kind 2. 0 when the entity changed nothing.
    static int s_ckChxCZlPointrerAttr(CZlEnt* e, const _CZlPointrerAttr& attr, const _CZlPointerMap& map);
    // 1 when every checked field that the entity's kind holds equals attr's (kinds without
    // leader attributes: 1).
    static int s_ckIsSameCZlPointrerAttr(CZlEnt* e, const _CZlPointrerAttr& attr, const _CZlPointerMap& map);

    // Helpers of the per-class forms. The fields of from that the type holds.
    void ckTakeHeld(const _CZlPointrerAttr& from, int type);
    // The checked, applicable fields of from.
    void ckTakeChecked(const _CZlPointrerAttr& from, const _CZlPointerMap& map);
    // 1 when every checked, applicable field equals other's (sizes within 1e-6).
    int ckIsSameChecked(const _CZlPointrerAttr& other, const _CZlPointerMap& map) const;

    // The 40-byte little-endian image and back (padding written as zeros).
    void ckToBytes(BYTE out[kBytes]) const;
    void ckFromBytes(const BYTE in[kBytes]);

    double m_dTermSize = 0.0;  // terminator size
    BYTE m_byTermKind = 0;     // terminator kind
    double m_dSize2 = 0.0;     // second size (shape height)
    double m_dSize3 = 0.0;     // third size (shape width)
    BYTE m_byKind2 = 0;        // second kind (shape)
    BYTE m_byKind3 = 0;        // third kind (shape clip)
};
static_assert(sizeof(_CZlPointrerAttr) == _CZlPointrerAttr::kBytes);

// Check map of the leader attributes: one byte per field in record order (bit 0 checked,
// bit 6 not applicable, bit 7 varying).
class _CZlPointerMap {
public:
    enum { TERM_SIZE, TERM_KIND, SIZE2, SIZE3, KIND2, KIND3, SIZE };

    // Bytes of the fields the type holds 0 (mode below 2) or varying (2 and more), the
    // others not applicable.
    void ckInitEnt(int type, int mode);
    // The same per kind: leader texts and lines (terminal size and kind), balloons (all six),
    // markers (the four shape fields), datums (terminal size).
    void ckInit_CZlLtext(int mode) { ckInitEnt(22, mode); }
    void ckInit_CZlLlin(int mode) { ckInitEnt(21, mode); }
    void ckInit_CZlBaln(int mode) { ckInitEnt(23, mode); }
    void ckInit_CZlMarker(int mode) { ckInitEnt(24, mode); }
    void ckInit_CZlDatum(int mode) { ckInitEnt(62, mode); }
    // 1 when a byte is checked and applicable.
    int ckIsAnyChecked() const;
    // Byte i takes part: checked and applicable.
    bool ckIsOn(int i) const { return (m_by[i] & 0x41) == 0x01; }
    // Folds one more entity (its map and record) into this map and the accumulated record:
    // the shared merge rule, sizes differing by 1e-6 or more. 1.
    int ckMergeMap(_CZlPointrerAttr& first, const _CZlPointerMap& entMap, const _CZlPointrerAttr& entAttr);

    BYTE m_by[SIZE] = {};
};
static_assert(sizeof(_CZlPointerMap) == 6);
