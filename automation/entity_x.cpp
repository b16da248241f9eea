#include "automation/entity_x.h"

#include "db/core/base.h"

// The entity's members come with the rest of the object model.
const plat::PClassInfo CxEntity::s_info{"CxEntity", nullptr, {}};

CxEntity::CxEntity() = default;

CxEntity* CxEntity::s_ckCreateRefObj(CZlBase* db, int index) {
    auto* obj = new CxEntity;
    if (!obj->_ckInitRefEnt(db, index)) {
        obj->Release();
        return nullptr;
    }
    return obj;
}

BOOL CxEntity::_ckInitRefEnt(CZlBase* db, int index) {
    if (!db || index < 0)
        return FALSE;
    CZlEnt* ent = db->ckGetEntAt(index);
    if (!ent)
        return FALSE;
    m_pBase = db;
    m_pEnt = ent;
    m_nIndex = index;
    return TRUE;
}

BOOL CxEntity::_ckIsEntSafe() const {
    if (!m_pEnt || !m_pBase)
        return FALSE;
    if (m_nIndex == -2)
        return TRUE;
    if (m_nIndex < 0)
        return FALSE;
    return m_pBase->ckGetEntAt(m_nIndex) == m_pEnt;
}
