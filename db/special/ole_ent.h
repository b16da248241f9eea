#pragma once
// Embedded OLE object entity: the rectangle of an object of another program and the
// container item that keeps the object's stored bytes. Objects cannot be run here: the entity
// draws the item's picture or a frame, keeps the bytes unchanged through copies and saves, and
// decides whether the object lies over the figures or under them.

#include "db/core/entity.h"
#include "db/geom/reg2d.h"
#include "platform/geometry.h"

class CZilCntrItem;
class CZilDocBase;

// Embedded OLE object entity.
class CZlOleEnt : public CZlEnt {
public:
    // Without a group: no document.
    CZlOleEnt();
    // Built with the group the entity is read into: the document is its drawing's.
    explicit CZlOleEnt(CZlEntGrp* grp);
    // Deletes the container item.
    ~CZlOleEnt() override;
    // The item belongs to one entity: ckDup makes the copy.
    CZlOleEnt(const CZlOleEnt&) = delete;
    CZlOleEnt& operator=(const CZlOleEnt&) = delete;

    int ckType() override;
    int coIsValid() override { return 1; }
    UINT coKind() override { return 4; }

    // ---- records ----
    using CZlEnt::ckRead;
    using CZlEnt::ckReadZil;
    using CZlEnt::ckWrite;
    using CZlEnt::ckWriteZil;
    // Older layout: the common record, the placement with its markers, the on-top flag and the
    // item as an OLE 1 record.
    void ckWrite(plat::CFile* file) override;
    int ckRead(plat::CFile* file) override;
    void ckWrite(plat::CArchive& ar) override;
    int ckRead(plat::CArchive& ar) override;
    // Current layout: the common record, position, size, on-top flag and the item in its own
    // stored form.
    void ckWriteZil(plat::CFile* file, int version) override;
    int ckReadZil(plat::CFile* file, int version) override;
    void ckWriteZil(plat::CArchive& ar, int version) override;
    int ckReadZil(plat::CArchive& ar, int version) override;
    // Old-version records: nothing (the reader answers 1).
    int ckReadOldV(plat::CFile*, CZlEntGrp*) override { return 1; }
    void ckWriteOldV(plat::CFile*, CZlEntGrp*) override {}
    // The older layout after the common record (through the file, or through an archive with
    // the on-top flag stored plus one); the readers answer 0 when the item cannot be read.
    void _ckWriteOle1(plat::CFile* file);
    int _ckReadOle1(plat::CFile* file);

    // ---- copies ----
    // ckDupOLE with the group's document when it has one, else the item's own, copy flags 1.
    CKObjZil* ckDup(CZlEntGrp* grp) override;
    // A new entity with a byte copy of the item for the document; property items copied when
    // bit 0 of flags is set, parameter points when bit 1 is. Null (nothing left behind) when
    // the copy fails.
    CZlOleEnt* ckDupOLE(CZilDocBase* doc, int flags);
    void ckDel() override;
    void ckLoadDef(CZlBase* base, int part) override;
    void ckSaveDef(CZlBase* base, int part) override;

    // ---- geometry ----
    // The rectangle from the origin to the origin plus the size; sets validity bit 0.
    void ckCalReg2D(CKDReg2D* reg, CZlEntGrp* grp) override;
    // The region; 1.
    int ckGetReg2D(CKDReg2D* reg) override;
    int ckGetFeatureVts(tagDVT2D* out) override;
    tagDVT2D* ckGetPaFeatureVts(int* n, BYTE** kinds, int* m) override;
    void ckMove(double dx, double dy) override;
    void ckScale(const tagDVT2D* base, double f, CZlEntGrp* grp) override;
    int ckIsMirrorAble() override { return 0; }
    void _ckMirror(double y) override;
    int ckSelect(const tagDVT2D* pt, int* part, double* dist) override;
    int ckSelectCross(const tagDVT2D* line) override;
    int ckDraw(CKDC* dc) override;

    int ckIsUnder() const { return m_iOnTop == 0 ? 1 : 0; }

    // Places the object: lower-left corner, width and height in mm; the region follows.
    void ckSetPlace(const tagDVT2D& org, double width, double height);
    // The container item (owned; null when none).
    CZilCntrItem* thisCntrItem() const { return m_pItem; }
    // Takes the item over (the previous one is deleted) and attaches itself to it.
    void ckSetCntrItem(CZilCntrItem* item);
    CZilDocBase* thisDocument() const { return m_pDoc; }

    tagDVT2D m_vtOrg{0.0, 0.0};          // lower-left corner, mm
    double m_dWidth = 0.0;               // mm
    double m_dHeight = 0.0;              // mm
    int32_t m_iOnTop = 1;                // 1 over the figures, 0 under them
    CSize m_szExtent;                    // last server extent, 0.01 mm
    CKDReg2D m_regOle{0.0, 0.0, 0.0, 0.0}; // origin to origin plus size

private:
    friend class CZilCntrItem;
    // Reads position, size and flag of the current layout and the item after them.
    int readCurrent(plat::CFile* file, bool withDocument);
    // Takes placement and flag read from a record and reads the item after them (its OLE 1
    // record or its own stored form); 0 when a value is not finite or the item cannot be read.
    int takeRecord(plat::CFile* file, const tagDVT2D& org, double w, double h, int32_t onTop, CZilDocBase* doc,
                   bool ole1);
    void writeCurrent(plat::CFile* file);
    // A new item for the document, attached; the entity's extent from its size.
    CZilCntrItem* newItem(CZilDocBase* doc);

    CZilDocBase* m_pDoc = nullptr;
    CZilCntrItem* m_pItem = nullptr;
};
