#pragma once
// Base of the tolerancing entities.
// So far only the class: its data, geometry, drawing and records are still to be written;
// until then its records are not read (0) and writing them fails.

#include "db/core/entity.h"
#include "db/core/pending_records.h"
#include "db/special/gt_attr.h"

// Base of the tolerancing entities. Leader attributes: the CZlEnt forms (none held) until
// the kinds' data is built.
class CZlGtEnt : public TZlPendingRecords<CZlEnt> {
public:
    ~CZlGtEnt() override;

    // Attribute parts (db/special/gt_attr.h). A getter fills the part and, given a map, the
    // part's map; 1 when the entity has the part. A changer copies the checked applicable
    // fields (every field without a map) and invalidates the entity; 1 when it changed it.
    // The base has no part: getters mark a given map not applicable and return 0, changers
    // change nothing and return 0.
    virtual int ckGetGtL(_CMaGtL* part, _CMmGtL* map);
    virtual int ckGetGtK(_CMaGtK* part, _CMmGtK* map);
    virtual int ckGetGtH(_CMaGtH* part, _CMmGtH* map);
    virtual int ckGetGtC(_CMaGtC* part, _CMmGtC* map);
    virtual int ckChxGtL(const _CMaGtL& part, const _CMmGtL* map);
    virtual int ckChxGtK(const _CMaGtK& part, const _CMmGtK* map);
    virtual int ckChxGtH(const _CMaGtH& part, const _CMmGtH* map);
    virtual int ckChxGtC(const _CMaGtC& part, const _CMmGtC* map);

    // The four parts (maps only when map is given).
    void ckGetGtBttr(_CMaGtBttr* attr, _CMmGtBttr* map);
    // Entity attributes, the four parts and both fonts; with a map the entity attribute and
    // font maps of the type (a font the entity lacks: its map not applicable). 1.
    int ckGetGtAttr(_CMaGtAttr* attr, _CMmGtAttr* map);

    // The entity's type code is one of the tolerancing kinds (60, 61, 62).
    static bool s_ckIsGtType(int type) { return type >= 60 && type <= 62; }

protected:
    CZlGtEnt();
};
