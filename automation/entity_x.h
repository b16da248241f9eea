#pragma once
// The automation object of one entity, bound by its index in its database's current group.
// It holds its database weakly: once the database is gone, or its entity no longer stands at
// its index, every member answers its failure value.

#include "db/core/base_life.h"
#include "platform/pdispatch.h"

#include <cstdint>

class CZlBase;
class CZlEnt;
class CZlEntGrp;

class CxEntity : public plat::PDispatch {
public:
    static const plat::PClassInfo s_info;

    CxEntity();
    const plat::PClassInfo& ckClassInfo() const override { return s_info; }

    // A new object bound to the entity at the index of the database's current group; null
    // when there is no database or no entity there.
    static CxEntity* s_ckCreateRefObj(CZlBase* db, int index);
    // Binds the entity at the index of the current group; FALSE (nothing bound) when none.
    BOOL _ckInitRefEnt(CZlBase* db, int index);
    // The database still lives and the bound entity (the same object with the same
    // identifier) still stands at its index of the current group (index -2: bound to an
    // entity in no list). The entity is used only while this holds.
    BOOL _ckIsEntSafe() const;

    // The bound entity's address: compare it, use it only after _ckIsEntSafe.
    CZlEnt* ckGetEnt() const { return m_pEnt; }
    // The bound database while it lives, else null.
    CZlBase* ckGetBase() const { return m_base.get(); }
    int ckGetIndex() const { return m_nIndex; }
    // The entity and the current group when the object is valid, else null.
    CZlEnt* ckSafeEnt() const;
    CZlEntGrp* thisEntGrp() const;

private:
    int m_nIndex = -1;
    CZlEnt* m_pEnt = nullptr;
    CZlBaseWeak m_base;
    // The bound entity's identifier, so that another entity at the same address is told apart.
    uint32_t m_nEntId = 0;
};
