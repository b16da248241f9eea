#pragma once
// The automation object of one entity, bound by its index in its database's current group.

#include "platform/pdispatch.h"

class CZlBase;
class CZlEnt;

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
    // The bound entity still stands at its index of the current group (index -2: bound to an
    // entity in no list, always valid). The entity is used only while this holds.
    BOOL _ckIsEntSafe() const;

    CZlEnt* ckGetEnt() const { return m_pEnt; }
    CZlBase* ckGetBase() const { return m_pBase; }
    int ckGetIndex() const { return m_nIndex; }

private:
    int m_nIndex = -1;
    CZlEnt* m_pEnt = nullptr;
    CZlBase* m_pBase = nullptr;
};
