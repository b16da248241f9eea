#pragma once
// Base of the file-reference entities.
// So far only the class: its data, geometry, drawing and records are still to be written;
// until then its records are not read (0) and writing them fails.

#include "db/core/entity.h"
#include "db/core/pending_records.h"

#include <QString>

class CZlProp;

// Base of the file-reference entities.
class CZlRefEnt : public TZlPendingRecords<CZlEnt> {
public:
    ~CZlRefEnt() override;

    // The label of a symbol, block or reference with the given text: the text, then, when
    // withProps is set and the properties give a label text, "\r\n" and that text. Returns
    // the label's length.
    static int s_ckGetLabelStrWithProp(const QString& text, const CZlProp* props, QString& out,
                                       int withProps);


protected:
    // Built with the group the entity is read into.
    explicit CZlRefEnt(CZlEntGrp* grp);
};
