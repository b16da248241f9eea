#include "db/geom/tv_loop.h"

void _CTvLoop::_ckInit_CTvLoop() {
    m_subGrp.ckEmpty();
    m_nChain = 0;
    m_chainAr.clear();
}

int _CTvLoop::ckCheckChain() {
    if (!m_chainAr.empty()) return 1;
    // Chain analysis of composite curves is not built yet: no chain table can be had.
    return 0;
}

int _CTvLoop::_ckCopy_CTvLoop(_CTvLoop& target) const {
    if (&target == this) return 1;
    target.m_chainAr.clear();
    target.m_nChain = 0;
    if (!m_subGrp.ckDup(target.m_subGrp)) return 0;
    target.m_nChain = m_nChain;
    if (m_nChain > 0) target.m_chainAr = m_chainAr;
    return 1;
}

void _CTvLoop::coDrawBkg(CKDC*) {
    // Needs the chain table (chain analysis of composite curves), not built yet.
}

int _CTvBorder::_ckCopy_CTvBorder(_CTvBorder& target) const {
    const int ok = _ckCopy_CTvLoop(target);
    target.m_reg = m_reg;
    return ok;
}
