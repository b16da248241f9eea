#pragma once
// While an entity hands work to its member group: the group's drawing is remembered and,
// with a surface, the surface's current group is the member group and its print-splitting
// switch (selected entities only) is off. Everything is put back at the end.

#include "db/core/ent_grp.h"
#include "db/draw/kdc.h"

namespace zlmember {

class Context {
public:
    Context(CZlEntGrp* grp, CKDC* dc) : m_grp(grp), m_dc(dc) {
        if (m_grp) m_base = m_grp->thisDbBase();
        if (m_dc) {
            m_dcGrp = m_dc->thisEntGrp();
            m_dc->coSetEntGrp(m_grp);
            m_selOnly = m_dc->m_bSelOnly;
            m_dc->m_bSelOnly = 0;
        }
    }
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;
    ~Context() {
        if (m_grp) m_grp->coSetDbBase(m_base);
        if (m_dc) {
            m_dc->coSetEntGrp(m_dcGrp);
            m_dc->m_bSelOnly = m_selOnly;
        }
    }

private:
    CZlEntGrp* m_grp;
    CKDC* m_dc;
    CZlBase* m_base = nullptr;
    CZlEntGrp* m_dcGrp = nullptr;
    int m_selOnly = 0;
};

} // namespace zlmember
