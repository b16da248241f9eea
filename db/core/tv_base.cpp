#include "db/core/tv_base.h"

int _CTvBase::ckIsFilterDispOn() const {
    return (m_bFilterDispOn[0] || m_bFilterDispOn[1] || m_bFilterDispOn[2]) ? 1 : 0;
}

int _CTvBase::ckIsEnableSelcSymbMember() const { return m_filterSel.m_bySymbSub ? 1 : 0; }

void _CTvBase::ckInvalidFilterSelProp() {
    m_filterSelProp.ckEmpty();
    m_pBaseFilter = nullptr;
    m_bFilterSelValid = 0;
}
