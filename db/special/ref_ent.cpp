#include "db/special/ref_ent.h"

#include "db/core/prop.h"

CZlRefEnt::CZlRefEnt(CZlEntGrp*) {}
CZlRefEnt::~CZlRefEnt() = default;

int CZlRefEnt::s_ckGetLabelStrWithProp(const QString& text, const CZlProp* props, QString& out,
                                       int withProps) {
    out = text;
    if (withProps && props) {
        QString extra;
        if (props->_ckGetDrawCZlProp(extra) && !extra.isEmpty()) out += QStringLiteral("\r\n") + extra;
    }
    return int(out.size());
}
