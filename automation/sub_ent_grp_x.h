#pragma once
// The automation outline: a composite curve of copied entities, with its area and lengths.

#include "db/geom/sub_grp.h"
#include "platform/pdispatch.h"

class CxSubEntGrp : public plat::PDispatch {
public:
    static const plat::PClassInfo s_info;

    CxSubEntGrp();
    const plat::PClassInfo& ckClassInfo() const override { return s_info; }

    CZlSubGrp& thisSubGrp() { return m_grp; }
    const CZlSubGrp& thisSubGrp() const { return m_grp; }

    // Stores the piece after the last one; its index, or -1 (the piece deleted) when the list
    // is full or out of memory.
    long _ckAdd(CZlSubEnt* piece);

private:
    CZlSubGrp m_grp;
};
