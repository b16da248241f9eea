#pragma once
// The automation facade of one drawing database. It owns the database only when that is a work
// database (CZlBase::ckIsWorkDB); a document's own database is never owned. The database is held
// by a weak handle: once it is gone (its document closed) every member answers its failure value.

#include "db/core/base_life.h"
#include "platform/pdispatch.h"

class CZlBase;
class CZlEnt;
class CZlEntGrp;

class CTvBaseX : public plat::PDispatch {
public:
    // The member table: 270 members in their interface order (the dispatch ids).
    static const plat::PClassInfo s_info;
    static constexpr int kMemberCount = 270;

    CTvBaseX();
    // Frees the attached database when it is a work database.
    ~CTvBaseX() override;
    const plat::PClassInfo& ckClassInfo() const override;

    // Attaches a database; the one attached before is freed first when it is a work database
    // (and not the same database).
    void Init(CZlBase* db);
    // Attaches a database (or none) without freeing the previous one.
    void SetZlBase(CZlBase* db) { m_base.reset(db); }
    // The attached database while it lives; null otherwise.
    CZlBase* GetZlBase() const { return m_base.get(); }
    CZlBase* thisDbBase() const { return m_base.get(); }
    // The attached database's current entity group; null with none attached.
    CZlEntGrp* thisEntGrp() const;
    // The owning document's modified flag; nothing with no database or no document.
    void SetModifiedFlag(int modified);

    // Adds an entity built by a creator to the current group as one undoable step, chained
    // to the step before when the undo mode is 0: the index it got (the count before), or -1
    // (the entity is destroyed) when there is no database or the step cannot start.
    long ckCmdPut(CZlEnt* ent);
    // The chain flag of the database's undo mode (1 when the mode is 0).
    int ckChainFlag() const;
    // A new database holding the whole drawing file at path, read for the attached database's
    // document after the main frame named the file to read (a converted copy for foreign and
    // older files); null when that fails or nothing is attached. The caller owns it.
    CZlBase* cxLoadFile(const QString& path);

    // Tells the main window that the default attributes changed (command 2093): posted, or
    // sent when wait is set (the frame's handler has run when this returns).
    static void s_ckNotifyDefChanged(bool wait);

private:
    CZlBaseWeak m_base;
};
