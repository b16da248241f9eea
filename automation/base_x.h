#pragma once
// The automation facade of one drawing database. It owns the database only when that is a work
// database (CZlBase::ckIsWorkDB); a document's own database is never owned.

#include "platform/pdispatch.h"

class CZlBase;
class CZlEntGrp;

class CTvBaseX : public plat::PDispatch {
public:
    static const plat::PClassInfo s_info;

    CTvBaseX();
    // Frees the attached database when it is a work database.
    ~CTvBaseX() override;
    const plat::PClassInfo& ckClassInfo() const override { return s_info; }

    // Attaches a database; the one attached before is freed first when it is a work database
    // (and not the same database).
    void Init(CZlBase* db);
    // Attaches a database (or none) without freeing the previous one.
    void SetZlBase(CZlBase* db) { m_pBase = db; }
    CZlBase* GetZlBase() const { return m_pBase; }
    CZlBase* thisDbBase() const { return m_pBase; }
    // The attached database's current entity group; null with none attached.
    CZlEntGrp* thisEntGrp() const;
    // The owning document's modified flag; nothing with no database or no document.
    void SetModifiedFlag(int modified);

private:
    CZlBase* m_pBase = nullptr;
};
