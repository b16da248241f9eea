#include "db/select/filter.h"

#include "db/core/tv_base.h"

// Filters are not built yet: nothing counts as shown.
int _CTvFilter::coIsVisCP(const MCOLOR&, int) const {
    return 0;
}

_COFilterDispStack::_COFilterDispStack(_CTvBase* base, int32_t filter, int32_t layers, int32_t groups)
    : m_pBase(base) {
    if (!base) return;
    const int32_t v[3] = {filter, layers, groups};
    for (int i = 0; i < 3; ++i) {
        m_saved[i] = base->m_bFilterDispOn[i];
        base->m_bFilterDispOn[i] = v[i];
    }
    m_off = filter == 0 && layers == 0 && groups == 0;
    if (m_off) ++base->m_iDispOffCn;
}

_COFilterDispStack::~_COFilterDispStack() {
    if (!m_pBase) return;
    for (int i = 0; i < 3; ++i)
        m_pBase->m_bFilterDispOn[i] = m_saved[i];
    if (m_off) --m_pBase->m_iDispOffCn;
}
