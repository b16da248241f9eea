// Placing the entity records of an old-version file (".pi3", ".sy3", ".pr3") into a group: the
// entities of a drawing or symbol file, moved, scaled, turned and mirrored, a symbol file read
// as one symbol made for it, and the plain curves of a pattern.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/nurbs.h"
#include "db/core/pic_info.h"
#include "db/core/spline.h"
#include "db/edit/ops/transform_util.h"
#include "db/file/native/oldv.h"
#include "db/file/native/place.h"
#include "db/file/native/type_codes.h"
#include "db/file/records/rec_io.h"
#include "db/file/records/records.h"
#include "db/geom/mvar.h"
#include "db/special/symb.h"
#include "db/text/dim_read_repair.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace zlnative;

namespace {

constexpr int kTypeSymbPlaceOldV = 27;
constexpr int kTypeHolePlaceOldV = 7;
constexpr int kTypeHole2PlaceOldV = 8;
constexpr int kTypeSplinePlaceOldV = 9;
constexpr int kRecoverLenPlace = 68;
constexpr int kRecoveredLenPlace = 60;
// The second-form hole reader's answer for a degenerate hole.
constexpr int kHoleDegenerate = 2;
// Old-version records hold every revision's dimensions alike; the repairs treat them as the
// oldest layout's.
constexpr int kRevisionPlaceOldV = 3;

// One record's head: the current type code, the attribute record and the body's bytes.
struct OldVRecordHead {
    int type = 0;
    _CZlEntAttr attr;
    WORD len = 0;
    BYTE mark = 0;
    CZlProp props;
};

// Reads the type byte and the attribute record. 1 with a record, 0 at the end code or the end
// of the file, -1 when the attribute record is short.
int readRecordHeadOldV(plat::CFile* file, CZlBase* base, OldVRecordHead& rec) {
    BYTE code = 0;
    if (file->Read(&code, 1) != 1 || code == kOldVEndCode) return 0;
    rec.type = ckOldVTypeCode(OldVCodeMap::Placement, code);
    if (base) rec.attr.ckLoadDefAttr(base, 0xFFFF);
    if (!rec.attr.ckReadOldV(file, &rec.len, &rec.mark, &rec.props, rec.type)) return -1;
    if (CZlBase::sm_bRecoverPI3 && rec.len == kRecoverLenPlace) rec.len = kRecoveredLenPlace;
    return 1;
}

// Reads the body into a memory file; false when the file holds fewer bytes.
bool readBodyOldV(plat::CFile* file, WORD len, std::vector<BYTE>& body) {
    if (len > zlrec::bytesLeft(file)) return false;
    body.resize(len);
    return file->Read(body.data(), len) == len;
}

// Skips a body; false when it passes the end of the file.
bool skipBodyOldV(plat::CFile* file, WORD len) {
    if (len > zlrec::bytesLeft(file)) return false;
    file->Seek(len, plat::CFile::current);
    return true;
}

// Creates the entity of a record with its attributes, mark and properties and reads its body:
// 1 with the entity in *out, 0 when it is dropped (no class, a degenerate hole), -1 when the
// body fails to read.
int readEntityOldV(CZlEntGrp& grp, OldVRecordHead& rec, std::vector<BYTE>& body, CZlEnt** out) {
    *out = nullptr;
    CZlEnt* ent = CZlEnt::ckCreateForRead(rec.type == kTypeHole2PlaceOldV ? kTypeHolePlaceOldV : rec.type, &grp);
    if (!ent) return 0;
    const DWORD id = ent->m_dwID;
    static_cast<_CZlEntAttr&>(*ent) = rec.attr;
    ent->m_dwID = id;
    ent->m_bySymb = rec.mark;
    if (rec.props.ckGetCn() > 0) ent->m_pProp = std::make_unique<CZlProp>(std::move(rec.props));
    plat::CMemFile bodyFile(body.data(), UINT(body.size()), 0);
    const int r = ckReadOldVBody(ent, rec.type, &bodyFile, &grp);
    if (r == 0) {
        ent->ckDel();
        return -1;
    }
    if (rec.type == kTypeHole2PlaceOldV && r == kHoleDegenerate) {
        ent->ckDel();
        return 0;
    }
    *out = ent;
    return 1;
}

// Codes a symbol leaves out: file references and parametric entities.
bool leftOutOfSymbolOldV(int type) {
    return type == 28 || type == 29 || type == 44 || type == 45 || type == 70;
}

// Deletes an entity unless it was handed on.
struct OwnedEntOldV {
    CZlEnt* ent = nullptr;
    ~OwnedEntOldV() {
        if (ent) ent->ckDel();
    }
};

} // namespace

int CZlEntGrp::ckReadExOldV(plat::CFile* file, int symbMode, const tagDVT2D& base, double scale, double sin,
                            double cos, double dx, double dy, int mirror1, int mirror2, int intoRef, int keepLayers,
                            int dimScale) {
    CZlBase* db = thisDbBase();
    const PlaceFrame frame(*this, scale, sin, cos, dx, dy, mirror1 || mirror2, false);
    const int kind = frame.kind();
    CZlDimReadRepair dimRepair(this, kRevisionPlaceOldV, ZIL_ARCHIVE);
    const bool symbol = symbMode && !intoRef;
    const int first = ckGetEntCn();
    tagDVT2D b = base;
    const auto place = [&](CZlEnt* e) {
        if (mirror1) e->ckMirror(&b, 0.0, 1.0, this);
        if (mirror2) e->ckMirror(&b, 1.0, 0.0, this);
        zledit::transSRM(e, kind, base, scale, sin, cos, dx, dy, this);
    };

    // A symbol file read as a symbol becomes one symbol named after the file, at the base
    // point; it is placed with the entities, which become its members.
    OwnedEntOldV made;
    if (symbol || _CKMVar::sm_bSXFConvert) {
        auto* sy = new CZlSymb();
        made.ent = sy;
        if (db) sy->ckLoadDefAttr(db, 0xFFFF);
        sy->m_wLayer = 1;
        sy->m_bySymb = 1;
        sy->m_strName = QFileInfo(file->GetFilePath()).completeBaseName();
        sy->m_vtIns = base;
    }
    bool members = made.ent != nullptr;

    int ok = 1;
    std::vector<BYTE> body;
    bool firstRecord = true;
    for (;;) {
        OldVRecordHead rec;
        const int h = readRecordHeadOldV(file, db, rec);
        if (h == 0) break;
        if (h < 0) {
            ok = 0;
            break;
        }
        const bool wasFirst = firstRecord;
        firstRecord = false;
        if (rec.type == 0 || rec.type >= kOldVSectionSkipFrom) {
            // The outline of the symbol made for the file, when a reader for it is registered.
            if (rec.type == kOldVSymbOutlineCode && made.ent && symbol) {
                if (!readBodyOldV(file, rec.len, body)) break;
                plat::CMemFile outline(body.data(), UINT(body.size()), 0);
                ckReadOldVBody(made.ent, kOldVSymbOutlineCode, &outline, this);
                continue;
            }
            if (!skipBodyOldV(file, rec.len)) break;
            continue;
        }
        if (!readBodyOldV(file, rec.len, body)) {
            ok = 0;
            break;
        }
        CZlEnt* ent = nullptr;
        const int r = readEntityOldV(*this, rec, body, &ent);
        if (r < 0) {
            ok = 0;
            break;
        }
        if (r == 0) continue;
        const int type = ent->ckType();
        bool drop = zlIsDroppedFromDrawings(ent);
        if (type == kTypeSymbPlaceOldV) {
            // Outside symbol mode a symbol stays (not in a reference); in symbol mode the
            // symbol made for the file stands for it, or, without one, the first record's.
            if (symbol) {
                if (!made.ent && wasFirst) members = true;
                else drop = true;
            } else if (intoRef) {
                drop = true;
            }
        }
        if (symbol && leftOutOfSymbolOldV(type)) drop = true;
        if (intoRef && ent->ckIsCLine()) drop = true;
        if (drop) {
            ent->ckDel();
            continue;
        }
        if (!intoRef && !(symbMode && keepLayers) && db)
            if (CZlLayer* layer = db->ckGetCZlPicInfo()->ckGetLayer(ent->m_wLayer))
                layer->m_byStatus &= BYTE(~CZlLayer::ST_HIDDEN);
        dimRepair.ckAfterPlacedRecord(ent, scale, symbMode != 0, dimScale);
        ent->ckUpdateEnt(nullptr, this);
        if (intoRef || symbol) ent->_ckRemoveParamPnts();
        place(ent);
        if (members && type != kTypeSymbPlaceOldV) ent->m_bySymb = 1;
        if (type == kTypeSplinePlaceOldV) {
            CZlEnt* curve = CZlNurbs::s_ckMakeNurbs(static_cast<CZlSpline*>(ent));
            ent->ckDel();
            if (!(ent = curve)) continue;
        }
        ckInc(ent, 1, 0, nullptr);
    }

    if (made.ent) {
        CZlEnt* sy = made.ent;
        sy->_ckRemoveParamPnts();
        place(sy);
        sy->ckSetID(ckGetNewEntID());
        ckInsert(first, sy, 1);
        made.ent = nullptr;
    }
    // The symbols read turn into blocks; what was in the group before stays as it was.
    if (ok) coConvSymbAfterRead(first);
    return ok;
}

int CZlEntGrp::ckReadPtnOldV(plat::CFile* file, const tagDVT2D& base, double scale, double sin, double cos,
                             double dx, double dy, int* count) {
    CZlBase* db = thisDbBase();
    const PlaceFrame frame(*this, scale, sin, cos, dx, dy, false, count != nullptr);
    const int kind = frame.kind();
    if (count) *count = 0;
    std::vector<BYTE> body;
    for (;;) {
        OldVRecordHead rec;
        const int h = readRecordHeadOldV(file, db, rec);
        if (h == 0) return 1;
        if (h < 0) return 0;
        const int type = rec.type;
        const bool curve = type == 1 || (type >= 3 && type <= 6);
        if (!curve || rec.mark || (rec.attr.m_wFlag & _CZlEntAttr::CLINE)) {
            if (!skipBodyOldV(file, rec.len)) return 1;
            continue;
        }
        if (!readBodyOldV(file, rec.len, body)) return 0;
        rec.mark = 0;
        CZlEnt* ent = nullptr;
        const int r = readEntityOldV(*this, rec, body, &ent);
        if (r < 0) return 0;
        if (r == 0) continue;
        if (count) {
            ++*count;
            ent->ckDel();
            continue;
        }
        zledit::transSRM(ent, kind, base, scale, sin, cos, dx, dy, this);
        ckInc(ent, 1, 0, nullptr);
    }
}
