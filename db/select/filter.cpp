/*
 * Carries out the changes to a drawing's filter set. Selection filter changes go through the
 * accessors, so the process-wide hold decides whether they reach the shared records or the
 * drawing's own. The scope object at the end overrides the display words and later restores them.
 */
#include "db/select/filter.h"

int _CTvFilter::sm_bSelFilterSysHold = 1;
_CZlFilterECPLLG _CTvFilter::sm_ckFilterSel;
_CZlFilterECPLLG _CTvFilter::sm_ckFilterSelB;
_CZlFilterProp _CTvFilter::sm_ckFilterSelProp;
_CZlFilterEV _CTvFilter::sm_ckFilterSelEV;
int32_t _CTvFilter::sm_bFilterSelValid = 0;
CZlBase* _CTvFilter::sm_pcBaseFilter = nullptr;

_CTvFilter::_CTvFilter() { m_filterDisp.ckInit(1); }

void _CTvFilter::ckSetFilterSelValid(int valid) {
    // Writing both copies while the hold is set means the drawing's own flag already agrees when
    // the hold is released.
    if (sm_bSelFilterSysHold) sm_bFilterSelValid = valid;
    m_bFilterSelValid = valid;
}

void _CTvFilter::ckSetBaseFilter(CZlBase* base) {
    if (sm_bSelFilterSysHold) sm_pcBaseFilter = base;
    m_pBaseFilter = base;
}

void _CTvFilter::ckInvalidFilterSel() {
    theFilterSel().ckInit(0);
    ckInvalidFilterSelProp();
    theFilterSelEV().setEV_ON(0);
}

void _CTvFilter::ckInvalidFilterSelProp() {
    theFilterSelProp().ckEmpty();
    ckSetFilterSelValid(0);
    ckSetBaseFilter(nullptr);
}

int _CTvFilter::ckIsEnableSelcSymbMember() { return theFilterSel().m_bySymbSub ? 1 : 0; }

int _CTvFilter::ckIsFilterDispOn() const {
    return (m_bFilterDispOn[0] || m_bFilterDispOn[1] || m_bFilterDispOn[2]) ? 1 : 0;
}

_COFilterDispStack::_COFilterDispStack(_CTvFilter* filter, int32_t disp, int32_t layers, int32_t groups)
    : m_pFilter(filter) {
    if (!filter) return;
    const int32_t v[3] = {disp, layers, groups};
    for (int i = 0; i < 3; ++i) {
        m_saved[i] = filter->m_bFilterDispOn[i];
        m_savedOff[i] = filter->m_iDispOff[i];
        filter->m_bFilterDispOn[i] = v[i];
        // The values 1, 0, 1 give the off words 0, 1, 0.
        filter->m_iDispOff[i] = v[i] == 0 ? 1 : 0;
    }
}

_COFilterDispStack::~_COFilterDispStack() {
    // The filter must outlive this object, and nested ones must end in reverse order to restore
    // the right words.
    if (!m_pFilter) return;
    for (int i = 0; i < 3; ++i) {
        m_pFilter->m_bFilterDispOn[i] = m_saved[i];
        m_pFilter->m_iDispOff[i] = m_savedOff[i];
    }
}
