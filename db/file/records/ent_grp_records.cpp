// Framed entity records of a group: the entity section and clipboard readers and writers,
// the placement and pattern readers, and the unframed records of the undo scratch file.

#include "db/core/arc.h"
#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/ent_grp.h"
#include "db/core/ent_grp_db.h"
#include "db/core/entity.h"
#include "db/core/nurbs.h"
#include "db/core/pic_info.h"
#include "db/core/ppp_tbl.h"
#include "db/core/spline.h"
#include "db/edit/ops/transform_util.h"
#include "db/file/native/bytes_file.h"
#include "db/file/records/older_write.h"
#include "db/file/records/rec_io.h"
#include "db/file/records/records.h"
#include "db/geom/mvar.h"
#include "db/geom/point_transform.h"
#include "db/geom/sub_grp.h"
#include "db/special/block.h"
#include "db/text/dim_read_repair.h"
#include "db/text/marker.h"

#include <algorithm>

using namespace zlrec;
using zlolder::RecordTally;

namespace {

// Type codes the readers treat by kind.
constexpr int kTypeArc = 4;
constexpr int kTypeSplineGrpRecords = 9;
constexpr int kTypeFillOldGrpRecords = 25;
constexpr int kTypePaintGrpRecords = 26;
constexpr int kTypeFillGrpRecords = 49;
constexpr int kTypeSymbEntGrpRecords = 27;
constexpr int kTypeSheetEntGrpRecords = 30;
constexpr int kTypeOleEntGrpRecords = 48;
constexpr int kTypeSyText = 54;
constexpr int kTypeParamA = 70;

int revisionOfEntGrpRecords(CZlBase* base, bool target) {
    if (!base) return CZlHead::kCurRevision;
    return target ? base->m_iRevTarget : base->m_iRevFile;
}

bool framedRevision(int revision) {
    return revision >= 4 && revision <= CZlHead::kCurRevision;
}

// The frame of the next record; 0 at the end of the file (no type byte), -1 when the frame
// is damaged (a short length, or a length beyond the bytes left).
int readFrame(plat::CFile* file, BYTE& type, uint64_t& end) {
    if (!readU8(file, type)) return 0;
    uint32_t len;
    if (!readU32(file, len) || len > bytesLeft(file)) return -1;
    end = file->GetPosition() + len;
    return 1;
}

// readFrame over bytes held in memory: the same results and positions, read in place.
int readFrameInMemory(zlnative::BytesFile& f, BYTE& type, uint64_t& end) {
    const uint64_t size = f.GetLength();
    uint64_t pos = f.GetPosition();
    if (pos >= size) return 0;
    type = f.data()[pos++];
    if (size - pos < 4) {
        f.Seek(int64_t(size), plat::CFile::begin);
        return -1;
    }
    const uint32_t len = plat::getLE32(f.data() + pos);
    pos += 4;
    f.seekWithin(pos);
    if (len > size - pos) return -1;
    end = pos + len;
    return 1;
}

void seekTo(plat::CFile* file, uint64_t pos) {
    file->Seek(int64_t(pos), plat::CFile::begin);
}

// Whether a framed reader leaves a record unread: codes above 100 and OLE records in
// conversion mode (where oleToo). A sheet record is read, and fails.
bool skipRecord(BYTE type, bool oleToo) {
    return type > 100 || (oleToo && CZlBase::sm_bConvertMode && type == kTypeOleEntGrpRecords);
}

// Whether the directions of the arc's start and end about its centre are more than about
// 1e-3 rad apart, far beyond the sweep below which an arc is closed (1e-6): then the arc is
// open whatever its radius and direction. Vectors whose squared lengths lie outside
// [1e-140, 1e140] (or are not numbers) are left to the full test, so no product below can
// underflow or overflow.
bool clearlyOpenArc(const tagZlARC& a) {
    const double ax = a.vt[1].x - a.vt[0].x, ay = a.vt[1].y - a.vt[0].y;
    const double bx = a.vt[2].x - a.vt[0].x, by = a.vt[2].y - a.vt[0].y;
    const double aa = ax * ax + ay * ay, bb = bx * bx + by * by;
    if (!(aa > 1e-140 && aa < 1e140 && bb > 1e-140 && bb < 1e140)) return false;
    if (ax * bx + ay * by < 0.0) return true;
    const double cross = ax * by - ay * bx;
    return cross * cross > 1e-6 * (aa * bb);
}

// A closed arc stands for its four quadrant points: no arc of a drawing. type: the entity's.
bool isClosedArc(CZlEnt* ent, int type) {
    if (type != kTypeArc) return false;
    if (clearlyOpenArc(*static_cast<CZlArc*>(ent))) return false;
    // Only the count is asked for: no points are worked out.
    return ent->ckGetMiddleVts(nullptr) == 4;
}

// An old-style spline read from a file becomes the NURBS curve made from it (the spline is
// deleted; null when it has no points).
CZlEnt* splineAsNurbs(CZlEnt* ent, int type) {
    if (type != kTypeSplineGrpRecords) return ent;
    CZlEnt* curve = CZlNurbs::s_ckMakeNurbs(static_cast<CZlSpline*>(ent));
    ent->ckDel();
    return curve;
}

CZlEnt* splineAsNurbs(CZlEnt* ent) { return splineAsNurbs(ent, ent->ckType()); }

// zlIsDroppedFromDrawings with the entity's type at hand.
bool droppedFromDrawings(CZlEnt* ent, int type) {
    if (type == kTypeSyText) return true;
    if (type == kTypeFillOldGrpRecords || type == kTypePaintGrpRecords || type == kTypeFillGrpRecords) {
        CZlSubGrp* outline = ent->ckGetSubGrp();
        return !outline || outline->ckGetCn() == 0;
    }
    return false;
}

// Whether the drawing readers of the form drop the entity after reading it: a closed arc,
// and outside the file-object form a second-kind text (54) and a paint or fill without
// outline pieces. The writers leave such entities out, so that a drawing's file holds what
// its reader keeps.
bool droppedOnRead(CZlEnt* ent, int form, int type) {
    if (isClosedArc(ent, type)) return true;
    return form != CZlEntGrp::ZIL_FILE && droppedFromDrawings(ent, type);
}

bool droppedOnRead(CZlEnt* ent, int form) { return droppedOnRead(ent, form, ent->ckType()); }

// The repairs after one record of an entity of the type: the entity to add, or null when it
// is dropped (it is then deleted). Dimensions are repaired before (CZlDimReadRepair), markers
// after (repairMarkerAfterRead).
CZlEnt* repairAfterRead(CZlEnt* ent, int form, int type) {
    if (droppedOnRead(ent, form, type)) {
        ent->ckDel();
        return nullptr;
    }
    return splineAsNurbs(ent, type);
}

// Markers read from a drawing (not from the clipboard block): the text height and width and
// the outline height and width each become 0 below 1e-6 and the drawing's default above 1e15
// (the initial defaults without a drawing).
constexpr int kTypeMarkerGrpRecords = 24;
constexpr int kTypeMarker2GrpRecords = 57;

void repairMarkerAfterRead(CZlEnt* ent, int type, CZlEntGrp* grp, int form) {
    if (form == CZlEntGrp::ZIL_FILE) return;
    if (type != kTypeMarkerGrpRecords && type != kTypeMarker2GrpRecords) return;
    auto* marker = static_cast<CZlMarker*>(ent);
    CZlBase* base = grp ? grp->thisDbBase() : nullptr;
    CZlDef* def = base ? base->thisDef() : nullptr;
    const ZlDefPointer pointer = def ? *def->ckGetDefPointer() : ZlDefPointer{};
    const ZlDefPointerEx pointerEx = def ? *def->ckGetDefPointerEx() : ZlDefPointerEx{};
    const std::pair<double*, double> settings[] = {{&marker->m_font.m_dHeight, pointer.m_dVal[0]},
                                                   {&marker->m_font.m_dWidth, pointer.m_dVal[1]},
                                                   {&marker->m_dSize, pointer.m_dV5},
                                                   {&marker->m_dSize2, pointerEx.m_dV}};
    for (const auto& [value, fallback] : settings) {
        if (*value < 1e-6) *value = 0.0;
        else if (*value > 1e15) *value = fallback;
    }
}

// The placement of a record as the transform classes of _kGetTransType.
struct Placement {
    tagDVT2D base;
    double scale, sin, cos, dx, dy;
    int kind;

    void apply(CZlEnt* e, CZlEntGrp* grp) const { zledit::transSRM(e, kind, base, scale, sin, cos, dx, dy, grp); }
};

using UpdateScope = zledit::TransCounter;
using CurrentBase = zledit::CurrentDb;

// Keeps an entity's flag word while a writer changes it and puts it back, also when the
// write raises.
class FlagScope {
public:
    explicit FlagScope(CZlEnt* ent) : m_ent(ent), m_flags(ent->m_wFlag) {}
    ~FlagScope() { m_ent->m_wFlag = m_flags; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    CZlEnt* m_ent;
    WORD m_flags;
};

// Reads the record of a frame into a new entity of its type for the group and leaves the
// file after the record. -1 when the record fails to read; 0 when it is skipped (skip, or
// no class for the code) and *out is null; 1 with the entity in *out. No memory for the
// entity raises plat::CMemoryException.
// mem: file itself when it is bytes held in memory.
int readRecord(CZlEntGrp* grp, plat::CFile* file, BYTE type, uint64_t end, int revision, bool skip,
               CZlEnt** out, zlnative::BytesFile* mem = nullptr) {
    *out = nullptr;
    const auto seekEnd = [&] {
        // In memory the frame's end was checked against the bytes.
        if (mem) mem->seekWithin(end);
        else seekTo(file, end);
    };
    CZlEnt* ent = skip ? nullptr : CZlEnt::ckCreateForRead(type, grp);
    if (!ent) {
        seekEnd();
        return 0;
    }
    const int ok = ent->ckReadZil(file, revision);
    // The next record starts at this one's start plus its length, whatever was read.
    seekEnd();
    if (!ok) {
        ent->ckDel();
        return -1;
    }
    // Parameter points that name no point of the entity (a damaged file) are dropped.
    if (ent->m_pPppTbl) zlppp::dropBadParamPnts(ent);
    *out = ent;
    return 1;
}

} // namespace

// ---------------------------------------------------------------- framed readers

int CZlEntGrp::ckReadZilRecords(plat::CFile* file, int revision, int form, int& left) {
    if (!framedRevision(revision)) return 0;
    CZlDimReadRepair dimRepair(this, revision, form);
    const zlgrp::DispRun disp(this);
    // Records held in memory (the unpacked chunks) have their frames read in place.
    auto* mem = dynamic_cast<zlnative::BytesFile*>(file);
    while (left != 0) {
        BYTE type = 0;
        uint64_t end = 0;
        const int frame = mem ? readFrameInMemory(*mem, type, end) : readFrame(file, type, end);
        if (frame == 0) return 1;
        if (frame < 0) return 0;
        if (left > 0) --left;
        CZlEnt* ent;
        const int r = readRecord(this, file, type, end, revision, skipRecord(type, true), &ent, mem);
        if (r < 0) return 0;
        if (!ent) continue;
        dimRepair.ckAfterRecord(ent);
        const int entType = ent->ckType();
        if ((ent = repairAfterRead(ent, form, entType))) {
            // A spline has become a NURBS curve.
            repairMarkerAfterRead(ent, entType == kTypeSplineGrpRecords ? ent->ckType() : entType, this, form);
            if (ent->m_pPppTbl || (ent->m_byOpt & CZlEnt::OPT_PPP)) ++m_readPppCn;
            ckInc(ent, 1, 0, nullptr);
        }
    }
    return 1;
}

namespace {

// Reads the entity section of the file for the group: the array grows once by the expected
// count (no more than the file can hold).
int readSection(CZlEntGrp& grp, plat::CFile* file, int form) {
    CZlBase* base = grp.thisDbBase();
    const int32_t* grow = grp.theEntityGrow();
    int left = grow ? *grow : -1;
    const uint64_t room =
        std::min<uint64_t>(left >= 0 ? uint64_t(left) : 0x10000, bytesLeft(file) / kZlFrameBytes);
    grp.theEntAr().reserve(grp.theEntAr().size() + size_t(room));
    // New identifiers: the parameter points are matched to the parameters read.
    const int opened = grp._ckReadBracketBegin();
    const int withPoints = grp.ckGetReadParamPntsCn();
    const int ok = grp.ckReadZilRecords(file, revisionOfEntGrpRecords(base, false), form, left);
    // Without parameter points among the entities read, the bracket need not visit them.
    grp._ckReadBracketEnd(opened, grp.ckGetReadParamPntsCn() != withPoints);
    // A drawing read whole (not the clipboard block pasted into one) turns its symbols into blocks.
    if (ok && form == CZlEntGrp::ZIL_ARCHIVE) grp.coConvSymbAfterRead();
    return ok;
}

} // namespace

int CZlEntGrp::ckReadZil(plat::CArchive& ar) {
    ar.Flush();
    return readSection(*this, ar.GetFile(), ZIL_ARCHIVE);
}

int CZlEntGrp::ckReadZil(plat::CFile* file) {
    return readSection(*this, file, ZIL_FILE);
}

// ---------------------------------------------------------------- framed writers

bool zlIsDroppedFromDrawings(CZlEnt* ent) { return droppedFromDrawings(ent, ent->ckType()); }

bool zlIsLeftOutOfRecords(CZlEnt* ent, int form) {
    return ent->ckType() == kTypeSheetEntGrpRecords || droppedOnRead(ent, form);
}

int zlGetLeftOutCn(CZlEntGrp& grp, int selOnly, int revision) {
    int n = 0;
    for (CZlEnt* ent : grp.theEntAr())
        if (ent && (!selOnly || ent->ckIsSelected()) && !(revision < 18 && ent->IsMarkuped()) &&
            zlIsLeftOutOfRecords(ent, CZlEntGrp::ZIL_CHUNK))
            ++n;
    return n;
}

void zlolder::writeFramedZil(plat::CFile* file, int type, const std::function<void()>& body) {
    writeU8(file, uint8_t(type));
    const uint64_t at = file->GetPosition();
    writeU32(file, 0);
    {
        RecordTally::Body inside;
        body();
    }
    const uint64_t end = file->GetPosition();
    const uint64_t len = end - at - 4;
    // Readers bound what one record may make them unpack.
    if (len > kZlRecordMax) throw plat::CFileException(plat::CFileException::genericException);
    seekTo(file, at);
    writeU32(file, uint32_t(len));
    seekTo(file, end);
    RecordTally::add();
}

void CZlEntGrp::ckWriteZilRecord(plat::CFile* file, CZlEnt* ent, int type, int revision, int form) {
    if (zlIsLeftOutOfRecords(ent, form)) return;
    zlolder::writeFramedZil(file, type, [&] {
        FlagScope keep(ent);
        if (form == ZIL_FILE)
            ent->m_wFlag &= WORD(_CZlEntAttr::CLINE | _CZlEntAttr::MARKUP | _CZlEntAttr::POPIN);
        else
            ent->m_wFlag &= WORD(~_CZlEntAttr::SELECTED);
        ent->ckWriteZil(file, revision);
    });
}

namespace {

void writeSection(CZlEntGrp& grp, plat::CFile* file, bool selOnly, int form) {
    const int revision = revisionOfEntGrpRecords(grp.thisDbBase(), true);
    for (CZlEnt* ent : grp.theEntAr()) {
        if (!ent || (selOnly && !ent->ckIsSelected())) continue;
        // Markups exist from revision 18, parametric entities of type 70 from 16.
        if (ent->IsMarkuped() && revision < 18) continue;
        int type = ent->ckType();
        if (type == kTypeParamA && revision < 16) continue;
        if (type == 99 && revision <= 10) type = CZlBlock::coGetAsZorpType();
        const zlolder::ZilFontScope fonts(grp, ent, form == CZlEntGrp::ZIL_ARCHIVE);
        zlolder::writeSectionEnt(grp, file, ent, revision,
                                 [&](CZlEnt* e) { grp.ckWriteZilRecord(file, e, type, revision, form); });
    }
}

} // namespace

void CZlEntGrp::ckWriteZil(plat::CArchive& ar) {
    ar.Flush();
    writeSection(*this, ar.GetFile(), false, ZIL_ARCHIVE);
}

void CZlEntGrp::ckWriteZil(plat::CFile* file) {
    writeSection(*this, file, false, ZIL_FILE);
}

void CZlEntGrp::ckWriteZilSel(plat::CArchive& ar) {
    ar.Flush();
    writeSection(*this, ar.GetFile(), true, ZIL_ARCHIVE);
}

void CZlEntGrp::ckWriteZilSel(plat::CFile* file) {
    writeSection(*this, file, true, ZIL_FILE);
}

// ---------------------------------------------------------------- placement readers

int CZlEntGrp::ckReadZilEx(plat::CFile* file, int symbMode, const tagDVT2D& base, double scale, double sin,
                           double cos, double dx, double dy, int mirror1, int mirror2, int intoRef,
                           int revision, int keepLayers, double, int dimScale) {
    if (!framedRevision(revision)) return 0;
    CZlDimReadRepair dimRepair(this, revision, ZIL_ARCHIVE);
    CZlBase* db = thisDbBase();
    CurrentBase current(db);
    const Placement place{base, scale, sin, cos, dx, dy, _kGetTransType(scale, sin, cos, dx, dy, 1e-6)};
    UpdateScope update(db, (place.kind & ~1) != 0 || mirror1 || mirror2);
    const bool symbol = symbMode && !intoRef;
    bool members = false;
    tagDVT2D b = base;
    const int firstIndex = ckGetEntCn();
    for (;;) {
        BYTE type = 0;
        uint64_t end = 0;
        const int frame = readFrame(file, type, end);
        if (frame == 0) {
            // The symbols read turn into blocks; what was in the group before stays as it was.
            coConvSymbAfterRead(firstIndex);
            return 1;
        }
        if (frame < 0) return 0;
        bool skip = skipRecord(type, false);
        if (type == kTypeSymbEntGrpRecords) {
            if (symbol) members = true;
            // Into a reference symbols stay only while files are converted for it.
            if (intoRef && !_CKMVar::sm_bSXFConvert) skip = true;
        }
        // File references, parametric entities and OLE entities stay out of symbols.
        if ((symbol || (intoRef && symbMode)) && (type == 28 || type == 29 || type == 44 || type == 45 ||
                                                  type == kTypeOleEntGrpRecords || type == kTypeParamA))
            skip = true;
        CZlEnt* ent;
        const int r = readRecord(this, file, type, end, revision, skip, &ent);
        if (r < 0) return 0;
        if (!ent) continue;
        if (ent->IsMarkuped() || droppedOnRead(ent, ZIL_ARCHIVE) || (intoRef && ent->ckIsCLine())) {
            ent->ckDel();
            continue;
        }
        if (!intoRef && !keepLayers && db)
            if (CZlLayer* layer = db->ckGetCZlPicInfo()->ckGetLayer(ent->m_wLayer))
                layer->m_byStatus &= BYTE(~CZlLayer::ST_HIDDEN);
        dimRepair.ckAfterPlacedRecord(ent, scale, symbMode != 0, dimScale);
        if (intoRef || symbol) ent->_ckRemoveParamPnts();
        if (mirror1) ent->ckMirror(&b, 0.0, 1.0, this);
        if (mirror2) ent->ckMirror(&b, 1.0, 0.0, this);
        place.apply(ent, this);
        if (!(ent = splineAsNurbs(ent))) continue;
        if (members) ent->m_bySymb = 1;
        ckInc(ent, 1, 0, nullptr);
    }
}

int CZlEntGrp::ckReadPtnZil(plat::CFile* file, const tagDVT2D& base, double scale, double sin, double cos,
                            double dx, double dy, int revision, int* count) {
    if (!framedRevision(revision)) return 0;
    CZlBase* db = thisDbBase();
    CurrentBase current(db);
    const Placement place{base, scale, sin, cos, dx, dy, _kGetTransType(scale, sin, cos, dx, dy, 1e-6)};
    UpdateScope update(db, !count && (place.kind & ~1) != 0);
    if (count) *count = 0;
    for (;;) {
        BYTE type = 0;
        uint64_t end = 0;
        const int frame = readFrame(file, type, end);
        if (frame == 0) return 1;
        if (frame < 0) return 0;
        const bool curve = type == 1 || (type >= 3 && type <= 6);
        CZlEnt* ent;
        const int r = readRecord(this, file, type, end, revision, !curve, &ent);
        if (r < 0) return 0;
        if (!ent) continue;
        if (ent->ckIsCLine() || ent->ckIsSymbolized() || count) {
            if (count && !ent->ckIsCLine() && !ent->ckIsSymbolized()) ++*count;
            ent->ckDel();
            continue;
        }
        place.apply(ent, this);
        ckInc(ent, 1, 0, nullptr);
    }
}

// ---------------------------------------------------------------- unframed records

int CZlEntGrp::ckWriteZilEnts(plat::CFile* file, int first, int last, int unselect) {
    const int n = ckGetEntCn();
    if (first < 0 || first >= n) return 0;
    last = std::min(last, n - 1);
    std::vector<int> list;
    for (int i = first; i <= last; ++i)
        list.push_back(i);
    return ckWriteZilEnts(file, int(list.size()), list.data(), unselect);
}

int CZlEntGrp::ckWriteZilEnts(plat::CFile* file, int count, const int* indexes, int unselect) {
    // The undo scratch file holds records of the current revision.
    const int revision = CZlHead::kCurRevision;
    try {
        for (int k = 0; k < count && indexes; ++k) {
            CZlEnt* ent = ckGetEntAt(indexes[k]);
            if (!ent || (ent->IsMarkuped() && revision < 18)) continue;
            FlagScope keep(ent);
            if (unselect) ent->_ckSelOff();
            ent->ckSaveZil(file, revision);
        }
    } catch (const plat::CFileException&) {
        return 0;
    }
    return 1;
}
