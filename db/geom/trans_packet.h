#pragma once
// The transform of an interactive move, rotation or scaling with its work drawing.

#include "db/geom/trans.h"

#include <memory>

class CKDC;
class CZlBase;

// A transform, the database the selection is taken from, the database the work copy is
// made in, and the owned work database holding the transformed copy for drawing.
// Not copyable: the work database has one owner.
class CKTransPacket : public CKTrans {
public:
    CKTransPacket();
    CKTransPacket(const CKTransPacket&) = delete;
    CKTransPacket& operator=(const CKTransPacket&) = delete;
    // Deletes the work database.
    ~CKTransPacket();

    // Deletes the work database and records source and home; then home makes a new work
    // database whose edited group receives, through this transform, copies of the entities
    // of other's edited group (when other is given) or of the selection of source's (flags:
    // bit 0 leaves out parametric entities, bit 1 popped-in ones). 0 when there is no home
    // or nothing to copy.
    int ckUpdateTransDb(CZlBase* source, CZlBase* home, CZlBase* other, int flags);
    // The direct way: draws the selected entities of source's edited group (null: of home's)
    // in selection order through this transform, texts as boxes (flags as for the update). 0
    // without a surface or a selection.
    int coDrawTrans(CKDC* dc, CZlBase* home, CZlBase* source, int flags);
    // The packet way: draws the work database's edited group; 0, nothing drawn, before the
    // first update.
    int czDraw(CKDC* dc);

    CZlBase* m_pSrcBase = nullptr;          // the database the selection is taken from
    CZlBase* m_pHomeBase = nullptr;         // the database the work copy is made in
    std::unique_ptr<CZlBase> m_pWorkBase;   // the work database
};
