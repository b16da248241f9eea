#pragma once
// Base of the file-reference entities.
// So far only the class: its data, geometry, drawing and records are still to be written;
// until then its records are not read (0) and writing them fails.

#include "db/core/entity.h"

#include <QString>

class CZlProp;

// Base of the file-reference entities.
class CZlRefEnt : public CZlEnt {
public:
    ~CZlRefEnt() override;

    // The label of a symbol, block or reference with the given text: the text, then, when
    // withProps is set and the properties give a label text, "\r\n" and that text. Returns
    // the label's length.
    static int s_ckGetLabelStrWithProp(const QString& text, const CZlProp* props, QString& out,
                                       int withProps);

    using CZlEnt::ckRead;
    using CZlEnt::ckReadOldV;
    using CZlEnt::ckReadZil;
    using CZlEnt::ckWrite;
    using CZlEnt::ckWriteOldV;
    using CZlEnt::ckWriteZil;
    void ckWrite(plat::CFile* file) override;
    int ckRead(plat::CFile* file) override;
    void ckWriteZil(plat::CFile* file, int version) override;
    int ckReadZil(plat::CFile* file, int version) override;
    int ckReadOldV(plat::CFile* file, CZlEntGrp* grp) override;
    void ckWriteOldV(plat::CFile* file, CZlEntGrp* grp) override;

protected:
    // Built with the group the entity is read into.
    explicit CZlRefEnt(CZlEntGrp* grp);
};
