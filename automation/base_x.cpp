#include "automation/base_x.h"

#include "db/core/base.h"
#include "db/core/doc_base.h"

// The facade's members come with the rest of the object model.
const plat::PClassInfo CTvBaseX::s_info{"CTvBaseX", nullptr, {}};

CTvBaseX::CTvBaseX() = default;

CTvBaseX::~CTvBaseX() {
    if (m_pBase && m_pBase->ckIsWorkDB())
        delete m_pBase;
}

void CTvBaseX::Init(CZlBase* db) {
    if (m_pBase && m_pBase != db && m_pBase->ckIsWorkDB())
        delete m_pBase;
    m_pBase = db;
}

CZlEntGrp* CTvBaseX::thisEntGrp() const { return m_pBase ? m_pBase->thisEntGrp() : nullptr; }

void CTvBaseX::SetModifiedFlag(int modified) {
    if (m_pBase && m_pBase->thisDbDoc())
        m_pBase->thisDbDoc()->SetModifiedFlag(modified);
}
