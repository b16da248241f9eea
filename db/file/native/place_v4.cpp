// Placing the records of an oldest-layout file (revisions 1 to 3): the entities of a drawing,
// symbol or referenced file placed into a group, and the plain curves of a pattern.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/pic_info.h"
#include "db/edit/ops/transform_util.h"
#include "db/file/native/place.h"
#include "db/file/records/rec_io.h"
#include "db/file/records/v4_io.h"
#include "db/geom/mvar.h"
#include "db/text/dim_read_repair.h"

#include <algorithm>

namespace {

constexpr int kTypeSymbPlaceV4 = 27;
constexpr int kTypeOlePlaceV4 = 48;
constexpr int kTypeSheetPlaceV4 = 30;
// The earliest of the older layouts; the dimension repairs treat every revision below 4 alike.
constexpr int kRevisionPlaceV4 = 3;

// Codes left out of a symbol (and of a reference read as a symbol): file references,
// parametric entities and OLE entities.
bool leftOutOfSymbolV4(int type) {
    return type == 28 || type == 29 || type == 44 || type == 45 || type == 53 || type == kTypeOlePlaceV4 ||
           type == 70;
}

// Room for the records the file can hold at most (20 bytes each).
void reserveForV4(CZlEntGrp& grp, plat::CFile* file) {
    const uint64_t room = std::min<uint64_t>(0x10000, zlrec::bytesLeft(file) / 20);
    grp.theEntAr().reserve(grp.theEntAr().size() + size_t(room));
}

} // namespace

int CZlEntGrp::ckReadEx(plat::CFile* file, int symbMode, const tagDVT2D& base, double scale, double sin,
                        double cos, double dx, double dy, int mirror1, int mirror2, int intoRef, int, double,
                        int dimScale) {
    CZlBase* db = thisDbBase();
    const zlnative::PlaceFrame frame(*this, scale, sin, cos, dx, dy, mirror1 || mirror2, false);
    const int kind = frame.kind();
    CZlDimReadRepair dimRepair(this, kRevisionPlaceV4, ZIL_ARCHIVE);
    reserveForV4(*this, file);
    const bool symbol = symbMode && !intoRef;
    bool first = true, members = false;
    tagDVT2D b = base;
    const int firstIndex = ckGetEntCn();
    for (;;) {
        BYTE type = 0;
        if (!zlrec::readU8(file, type)) {
            // The symbols read turn into blocks; what was in the group before stays as it was.
            coConvSymbAfterRead(firstIndex);
            return 1;
        }
        const bool wasFirst = first;
        first = false;
        bool skip = type == kTypeSheetPlaceV4 || type > 100;
        if (type == kTypeSymbPlaceV4) {
            // The symbol of a symbol file is its first record; every entity after it is a member.
            if (symbol) {
                if (wasFirst) members = true;
                else skip = true;
            } else if (intoRef && !_CKMVar::sm_bSXFConvert) {
                skip = true;
            }
        }
        if ((symbol || (intoRef && symbMode)) && leftOutOfSymbolV4(type)) skip = true;
        CZlEnt* ent = nullptr;
        const int r = skip ? 0 : zlv4::readRecord(*this, file, type, &ent);
        if (r < 0) return 0;
        if (r == 0) {
            if (!zlv4::skipRecord(file, type)) return 0;
            continue;
        }
        if (zlv4::droppedAfterRead(ent) || (intoRef && ent->ckIsCLine())) {
            ent->ckDel();
            continue;
        }
        zlv4::setDimTextFlag(*this, ent);
        dimRepair.ckAfterPlacedRecord(ent, scale, symbMode != 0, dimScale);
        if (!intoRef && !symbMode && db)
            if (CZlLayer* layer = db->ckGetCZlPicInfo()->ckGetLayer(ent->m_wLayer))
                layer->m_byStatus &= BYTE(~CZlLayer::ST_HIDDEN);
        if (intoRef || symbol) ent->_ckRemoveParamPnts();
        if (mirror1) ent->ckMirror(&b, 0.0, 1.0, this);
        if (mirror2) ent->ckMirror(&b, 1.0, 0.0, this);
        zledit::transSRM(ent, kind, base, scale, sin, cos, dx, dy, this);
        if (!(ent = zlv4::splineToNurbs(ent))) continue;
        if (members && ent->ckType() != kTypeSymbPlaceV4) ent->m_bySymb = 1;
        ckInc(ent, 1, 0, nullptr);
    }
}

int CZlEntGrp::ckReadPtn(plat::CFile* file, const tagDVT2D& base, double scale, double sin, double cos,
                         double dx, double dy, int* count) {
    const zlnative::PlaceFrame frame(*this, scale, sin, cos, dx, dy, false, count != nullptr);
    const int kind = frame.kind();
    if (count) *count = 0;
    else reserveForV4(*this, file);
    for (;;) {
        BYTE type = 0;
        if (!zlrec::readU8(file, type)) return 1;
        const bool curve = type == 1 || (type >= 3 && type <= 6);
        CZlEnt* ent = nullptr;
        const int r = curve ? zlv4::readRecord(*this, file, type, &ent) : 0;
        if (r < 0) return 0;
        if (r == 0) {
            if (!zlv4::skipRecord(file, type)) return 0;
            continue;
        }
        const bool usable = !zlv4::droppedAfterRead(ent) && !ent->ckIsCLine() && !ent->ckIsSymbolized();
        if (!usable || count) {
            if (usable) ++*count;
            ent->ckDel();
            continue;
        }
        zledit::transSRM(ent, kind, base, scale, sin, cos, dx, dy, this);
        ckInc(ent, 1, 0, nullptr);
    }
}
