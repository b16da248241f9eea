#pragma once
// Hatching entity.
// So far the class with its extended-attribute operations: its data, geometry, drawing and
// records are still to be written. Until then its records are not read (0) and writing them
// fails, and the extended-attribute operations that need its data report failure, chosen so
// that no edit ever changes or records a fill.

#include "db/core/entity.h"
#include "db/core/pending_records.h"

class _CZlFillExAttr;
class _CZlFillExMap;

// Hatching entity.
class CZlFill : public TZlPendingRecords<CZlEnt> {
public:
    CZlFill();
    ~CZlFill() override;

    int ckType() override;

    // ---- pattern types ----
    // Bytes of the pattern values of a type: 16 for 1 and 8, 32 for 2, 24 for 3, 10 and 14,
    // 40 for 12 and 13, else 0.
    static int _ckGetPatternSize(int type);
    // Whether fills of the type take a pass point (types 1, 2, 3, 8, 12, 13, 14).
    static int s_ckIsPassVtEditable(int type);
    // 1 when the fills at the indexes of ents all have one pattern type (1 for fewer than two);
    // 0 when an entity is not a fill or cannot tell its type.
    static int s_ckIsSameFillType(CZlEnt* const* ents, int n, const int* idx);
    // The entity as a fill, or null.
    static CZlFill* s_ckAsFill(CZlEnt* e);

    // ---- extended attributes ----
    // Type, pass point, pattern values and their count into out; 0 (out unchanged) until the
    // fill's data is built.
    virtual int ckGetCZlFillExAttr(_CZlFillExAttr* out) const;
    // The map of this fill's type for a selection of selCn fills: the type, pass-point and one
    // byte per value of the type 0 (0x80 from two fills on), the pass point 0x40 (0xC0) when
    // the type takes none, the other value bytes 0x40. 0 (map unchanged) when the attributes
    // cannot be read.
    int ckGetCZlFillExMap(_CZlFillExMap* map, int selCn) const;
    // 0 when a checked attribute of map differs from attr (values by 1e-6 or more; the pass
    // point only when attr's type takes one; values only when the types agree); 1 when all
    // agree, and 1 when the attributes cannot be read, so that nothing is listed.
    int ckIsSameFillExAttr(const _CZlFillExAttr& attr, const _CZlFillExMap& map) const;
    // Applies the checked attributes: a new type with a new pattern block of the given values,
    // the pass point when attr's type takes one, the values when the type stays. 1 when
    // anything was set; 0 and nothing changed until the fill's data is built.
    virtual int ckChxFillExAttr(const _CZlFillExAttr& attr, const _CZlFillExMap& map);
    // The undo form: pass point (2 f64), i32 type, i32 n, n f64 pattern values. 1 when
    // written; 0 and nothing written until the fill's data is built.
    virtual int _ckWriteFillExAttr(plat::CFile* f);
    // Reads the undo form over the fill's pass point, type and pattern block. 1 when read;
    // 0 and nothing read until the fill's data is built.
    virtual int _ckReadFillExAttr(plat::CFile* f);
};
