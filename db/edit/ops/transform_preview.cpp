// Transformed copies of entities for the preview of an interactive move, rotation or scaling.

#include "db/core/ent_grp.h"

#include "db/core/base.h"
#include "db/core/entity.h"
#include "db/core/env.h"
#include "db/geom/trans.h"
#include "db/text/font.h"
#include "db/text/dim.h"
#include "db/text/font_table.h"

#include <vector>

namespace {

bool isParamTypeTransformPreview(int type) { return type == 44 || type == 45 || type == 70; }

// Flag bits a copy keeps: construction line, markup, popped in.
constexpr WORD kCopyFlags = _CZlEntAttr::CLINE | _CZlEntAttr::MARKUP | _CZlEntAttr::POPIN;

} // namespace

int CZlEntGrp::czCopyTrans(CZlBase* source, CZlEntGrp* from, int n, const int* list, const CKTrans& tr, UINT flags) {
    if (!from || n <= 0) return 1;
    auto entAt = [&](int i) { return from->ckGetEntAt(list ? list[i] : i); };
    // Popped-in members stay visible behind a symbol that is not drawn above its figure.
    if (flags & 2) {
        for (int i = 0; i < n; ++i) {
            CZlEnt* e = entAt(i);
            if (e && e->ckType() == 27) {
                if (e->m_bySymb != 3) flags &= ~2u;
                break;
            }
        }
    }
    if (!m_pBase) return 0;
    // Dimension texts move from the source's text offset to this drawing's.
    const double offFrom = source ? source->ckGetCZlEnv()->m_dDimTxtOff : 0.0;
    const double offTo = m_pBase->ckGetCZlEnv()->m_dDimTxtOff;
    m_pBase->ckUpdateEntBegin();
    for (int i = 0; i < n; ++i) {
        CZlEnt* e = entAt(i);
        if (!e) continue;
        if ((flags & 1) && isParamTypeTransformPreview(e->ckType())) continue;
        if ((flags & 2) && (e->m_wFlag & _CZlEntAttr::POPIN)) continue;
        CZlEnt* copy = e->ckDupZlEnt(this);
        if (!copy) continue;
        copy->m_wFlag &= kCopyFlags;
        if (source && source != m_pBase)
            for (int which = 0; which < 2; ++which)
                if (_CZlFont* rec = copy->ckVGet_CZlFont(which))
                    CZlFont::s_ckGetDesZlFontType(m_pBase->theZlFont(), source->theZlFont(), rec->m_iFont);
        copy->ckTrans(tr, this);
        if (source && offFrom != offTo && copy->ckIsDimEnt())
            static_cast<CZlDim*>(copy)->ckOnEnvTextOffsetChx(offFrom, offTo);
        copy->ckCalReg2D(nullptr, this);
        ckInc(copy, 0, 0, nullptr);
    }
    m_pBase->ckUpdateEntEnd();
    ckReGetReg2D(nullptr, 1);
    return 1;
}

int CZlEntGrp::czCopyTrans(CZlBase* source, const CKTrans& tr, UINT flags) {
    CZlEntGrp* from = source ? source->thisEntGrp() : nullptr;
    if (!from || from->ckGetEntCn() == 0) return 0;
    return czCopyTrans(source, from, from->ckGetEntCn(), nullptr, tr, flags);
}

int CZlEntGrp::czCopySelTrans(CZlBase* source, const CKTrans& tr, UINT flags) {
    CZlEntGrp* from = source ? source->thisEntGrp() : nullptr;
    const int n = from ? from->ckGetSelCn() : 0;
    if (n == 0) return 0;
    // In selection order: the first copy is that of the first selected entity.
    std::vector<int> list(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        list[size_t(i)] = int(from->theSelCnAr().GetAt(i));
    return czCopyTrans(source, from, n, list.data(), tr, flags);
}
