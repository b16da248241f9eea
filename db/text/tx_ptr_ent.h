#pragma once
// Base of the entities with a text and a pointer.
// So far only the class: its data, geometry, drawing and records are still to be written;
// until then its records are not read (0) and writing them fails.

#include "db/core/entity.h"
#include "db/core/pending_records.h"

// Base of the entities with a text and a pointer. Leader attributes: the CZlEnt forms (none
// held) until the data is built, so they are never changed or recorded.
class CZlTxPtrEnt : public TZlPendingRecords<CZlEnt> {
public:
    ~CZlTxPtrEnt() override;

    // Pointer and shape part, and text, on a surface; the print forms turn them by the print
    // angle. The base draws nothing (1); each kind draws its own.
    virtual int ckPrintFig(CKDC* dc);
    virtual int ckPrintStr(CKDC* dc);
    virtual int ckDrawFig(CKDC* dc);
    virtual int ckDrawStr(CKDC* dc);

protected:
    CZlTxPtrEnt();
};
