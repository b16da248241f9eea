// The entity section of the oldest layout (revisions 1 to 3): u8 type code, u16 length (u32
// for OLE entities) and the class's record, up to the end of the file. The writers patch
// the low 16 bits of the length; the readers skip records they do not take by that length
// and read the others whole, whatever it says.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/fill.h"
#include "db/core/nurbs.h"
#include "db/core/ppp_tbl.h"
#include "db/core/spline.h"
#include "db/file/records/older_write.h"
#include "db/file/records/v4_io.h"
#include "db/geom/sub_grp.h"
#include "db/special/block.h"
#include "db/text/font.h"
#include "db/text/font_table.h"
#include "db/text/dim.h"

#include <algorithm>
#include <memory>

using namespace zlrec;

namespace {

constexpr int kTypeArcSect = 4;
constexpr int kTypeSplineSect = 9;
constexpr int kTypeFillOldSect = 25;
constexpr int kTypePaintSect = 26;
constexpr int kTypeSheetSect = 30;
constexpr int kTypeOleSect = 48;
constexpr int kTypeFillSect = 49;
constexpr int kTypeImageSect = 55;
constexpr int kTypeNurbsSect = 58;
constexpr int kTypeParamASect = 70;
// The last revision of this layout.
constexpr int kLastRevisionV4 = 3;
// Splines of the archive form are split into records of at most this many points.
constexpr int kSplineRecordPts = 100;

// Type codes that have a record in this layout (a sheet's is empty).
bool hasRecordV4(int type) {
    return (type >= 1 && type <= 7) || type == kTypeSplineSect || (type >= 10 && type <= 30) ||
           type == 44 || type == 45 || type == 46 || type == kTypeOleSect || type == kTypeFillSect ||
           type == 54 || type == 56 || type == 57 || type == kTypeNurbsSect;
}

void v4SeekSect(plat::CFile* file, uint64_t pos) {
    file->Seek(int64_t(pos), plat::CFile::begin);
}

bool v4EmptyOutline(CZlEnt* ent) {
    CZlSubGrp* outline = ent->ckGetSubGrp();
    return !outline || outline->ckGetCn() == 0;
}

int readRecordsV4(CZlEntGrp& grp, plat::CFile* file) {
    for (;;) {
        BYTE type;
        if (!readU8(file, type)) return 1;
        if (type == kTypeOleSect && CZlBase::sm_bConvertMode) {
            if (!zlv4::skipRecord(file, type)) return 0;
            continue;
        }
        CZlEnt* ent;
        const int r = zlv4::readRecord(grp, file, type, &ent);
        if (r < 0) return 0;
        if (r == 0) {
            if (!zlv4::skipRecord(file, type)) return 0;
            continue;
        }
        if (zlv4::droppedAfterRead(ent)) {
            ent->ckDel();
            continue;
        }
        zlv4::setDimTextFlag(grp, ent);
        // Font numbers the old font table does not hold fall back to the default font.
        int second = -1;
        grp.ckModifyZilFont(ent, second);
        if ((ent = zlv4::splineToNurbs(ent))) grp.ckInc(ent, 1, 0, nullptr);
    }
}

int readSectionV4(CZlEntGrp& grp, plat::CFile* file) {
    const int32_t* grow = grp.theEntityGrow();
    const int expected = grow ? *grow : -1;
    // The array grows by the expected count (no more than the file can hold).
    const uint64_t room = std::min<uint64_t>(expected >= 0 ? uint64_t(expected) : 1024, bytesLeft(file) / 20);
    grp.theEntAr().reserve(grp.theEntAr().size() + size_t(room));
    const int opened = grp._ckReadBracketBegin();
    int ok;
    try {
        ok = readRecordsV4(grp, file);
    } catch (...) {
        grp._ckReadBracketEnd(opened);
        throw;
    }
    grp._ckReadBracketEnd(opened);
    if (ok) grp.coConvSymbAfterRead();
    if (ok)
        if (CZlBase* base = grp.thisDbBase()) base->m_env.m_dwSnapSw = 0;
    return ok;
}

// ---------------------------------------------------------------- writing

// Keeps an entity's flag word and symbol mark while a record is written.
class KeepV4 {
public:
    explicit KeepV4(CZlEnt* ent) : m_ent(ent), m_flags(ent->m_wFlag), m_symb(ent->m_bySymb) {}
    ~KeepV4() {
        m_ent->m_wFlag = m_flags;
        m_ent->m_bySymb = m_symb;
    }
    KeepV4(const KeepV4&) = delete;
    KeepV4& operator=(const KeepV4&) = delete;

private:
    CZlEnt* m_ent;
    WORD m_flags;
    BYTE m_symb;
};

// One framed record: the type code, the length placeholder, what body writes, the length
// patched with its low 16 bits (all 32 for an OLE entity).
template <class Body> void writeFramedV4(plat::CFile* file, int type, Body body) {
    writeU8(file, uint8_t(type));
    const bool wide = type == kTypeOleSect;
    const uint64_t at = file->GetPosition();
    if (wide) writeU32(file, 0);
    else writeU16(file, 0);
    {
        zlolder::RecordTally::Body inside;
        body();
    }
    const uint64_t end = file->GetPosition();
    const uint64_t len = end - at - (wide ? 4 : 2);
    v4SeekSect(file, at);
    if (wide) {
        if (len > 0xFFFFFFFFu) throw plat::CFileException(plat::CFileException::genericException);
        writeU32(file, uint32_t(len));
    } else {
        writeU16(file, uint16_t(len & 0xFFFF));
    }
    v4SeekSect(file, end);
    zlolder::RecordTally::add();
}

// The spline records of a spline: one record, or (split) records of at most 100 points, each
// after the first starting with the previous one's last point; all but the last open, the
// last of a closed spline ending with its first point.
// Members of a symbol file go through the member writer (flags bit 0, no symbol mark).
void writeSplineV4(plat::CFile* file, CZlSpline& sp, bool split, bool member) {
    const int n = sp.ckGetCn();
    const tagDVT2D* pts = sp.ckGetPts();
    const auto write = [&](int cnt, const tagDVT2D* from, int closing) {
        if (member) sp.ckWriteSymbV4(file, cnt, from, closing);
        else sp.ckWriteV4(file, cnt, from, closing);
    };
    if (!split || n <= kSplineRecordPts) {
        writeFramedV4(file, kTypeSplineSect, [&] { write(n, pts, 0); });
        return;
    }
    const BYTE closed = sp.m_byClose;
    struct KeepClosed {
        CZlSpline& s;
        BYTE c;
        ~KeepClosed() { s.m_byClose = c; }
    } keep{sp, closed};
    for (int first = 0; first < n - 1; first += kSplineRecordPts - 1) {
        const int cnt = std::min(kSplineRecordPts, n - first);
        const bool last = first + cnt >= n;
        sp.m_byClose = last ? closed : 0;
        writeFramedV4(file, kTypeSplineSect,
                      [&] { write(cnt, pts + first, last && closed == 1 ? 1 : 0); });
    }
}

} // namespace

void zlv4::writeRecord(plat::CFile* file, CZlEnt* ent, bool split, bool member) {
    const int type = ent->ckType();
    if (type == kTypeImageSect || type == kTypeParamASect) return;
    CZlBlock* blk = CZlBlock::s_ckAsBlock(ent);
    // Kinds the layout cannot hold and no conversion turned into others: the write fails
    // rather than drop them.
    if (!blk && !hasRecordV4(type)) throw plat::CFileException(plat::CFileException::genericException);
    KeepV4 keep(ent);
    if (member) {
        ent->m_wFlag &= WORD(_CZlEntAttr::CLINE);
        ent->m_bySymb = 0;
    } else {
        ent->m_wFlag &= WORD(_CZlEntAttr::CLINE | _CZlEntAttr::MARKUP | _CZlEntAttr::POPIN);
    }
    if (type == kTypeSplineSect) {
        writeSplineV4(file, *static_cast<CZlSpline*>(ent), split, member);
        return;
    }
    if (type == kTypeNurbsSect) {
        std::unique_ptr<CZlSpline, void (*)(CZlSpline*)> sp(static_cast<CZlNurbs*>(ent)->ckMakeMSpline(),
                                                            [](CZlSpline* s) {
                                                                if (s) s->ckDel();
                                                            });
        if (!sp) throw plat::CFileException(plat::CFileException::genericException);
        sp->m_wFlag = ent->m_wFlag;
        sp->m_bySymb = ent->m_bySymb;
        writeSplineV4(file, *sp, split, member);
        return;
    }
    if (blk) {
        // A block goes to a picture file of the blocks folder, referred to by a picture reference.
        const CZlBase* base = blk->thisDbBase();
        const int rev = base ? std::min(base->m_iRevTarget, kLastRevisionV4) : kLastRevisionV4;
        writeFramedV4(file, CZlBlock::coGetAsZorpType(), [&] { blk->ckWriteAsZorp(file, rev); });
        return;
    }
    writeFramedV4(file, type, [&] { ent->ckWrite(file); });
}

namespace {

// The old font table the records of the archive form number their fonts by: the old font
// file's, or without it the default table that the reader of these revisions has then too.
std::unique_ptr<CZlFont> oldFontTableV4() {
    auto table = std::make_unique<CZlFont>();
    table->ckInitTv();
    table->ckReadV4File();
    return table;
}

// The archive form (split) numbers fonts by the old font table and splits long splines.
void writeSectionV4(CZlEntGrp& grp, plat::CFile* file, bool selOnly, bool split) {
    CZlBase* base = grp.thisDbBase();
    const int rev = base ? base->m_iRevTarget : CZlHead::kCurRevision;
    const std::unique_ptr<CZlFont> table = split && base ? oldFontTableV4() : nullptr;
    for (CZlEnt* ent : grp.theEntAr())
        if (ent && (!selOnly || ent->ckIsSelected())) {
            const zlolder::ZilFontScope fonts(grp, ent, table != nullptr, table.get());
            zlolder::writeSectionEnt(grp, file, ent, rev, [&](CZlEnt* e) { zlv4::writeRecord(file, e, split, false); });
        }
}

} // namespace

// ---------------------------------------------------------------- shared with the placement readers

bool zlv4::skipRecord(plat::CFile* file, int type) {
    uint32_t len = 0;
    if (type == kTypeOleSect) {
        if (!readU32(file, len)) return false;
    } else {
        uint16_t n;
        if (!readU16(file, n)) return false;
        len = n;
    }
    if (len > bytesLeft(file)) return false;
    v4SeekSect(file, file->GetPosition() + len);
    return true;
}

int zlv4::readRecord(CZlEntGrp& grp, plat::CFile* file, int type, CZlEnt** out) {
    *out = nullptr;
    CZlEnt* ent = (type == kTypeSheetSect || type > 100) ? nullptr : CZlEnt::ckCreateForRead(type, &grp);
    if (!ent) return 0;
    int ok;
    try {
        ok = type == kTypeFillOldSect ? static_cast<CZlFill*>(ent)->ckReadOld(file) : ent->ckRead(file);
    } catch (...) {
        ent->ckDel();
        throw;
    }
    if (!ok) {
        ent->ckDel();
        return -1;
    }
    zlppp::dropBadParamPnts(ent);
    *out = ent;
    return 1;
}

bool zlv4::droppedAfterRead(CZlEnt* ent) {
    const int type = ent->ckType();
    tagDVT2D mid[4];
    return ((type == kTypeFillOldSect || type == kTypePaintSect || type == kTypeFillSect) && v4EmptyOutline(ent)) ||
           (type == kTypeArcSect && ent->ckGetMiddleVts(mid) == 4);
}

void zlv4::setDimTextFlag(CZlEntGrp& grp, CZlEnt* ent) {
    if (!ent->ckIsDimEnt()) return;
    auto* d = dynamic_cast<CZlDim*>(ent);
    if (!d) return;
    const int kind = d->m_dimAttr.m_byKind;
    if (kind == 8 || kind == 9) return;
    const bool same = d->ckIsSameAutoValueStr(&grp, d->m_strAttr.m_str, nullptr, nullptr, nullptr, 0) != 0;
    d->m_dimAttr.ckSetDimA_textFlag(same ? 0 : 1);
}

CZlEnt* zlv4::splineToNurbs(CZlEnt* ent) {
    if (ent->ckType() != kTypeSplineSect) return ent;
    CZlEnt* curve = CZlNurbs::s_ckMakeNurbs(static_cast<CZlSpline*>(ent));
    ent->ckDel();
    return curve;
}

int CZlEntGrp::ckRead(plat::CFile* file) {
    return readSectionV4(*this, file);
}

int CZlEntGrp::ckRead(plat::CArchive& ar) {
    ar.Flush();
    return readSectionV4(*this, ar.GetFile());
}

void CZlEntGrp::ckWrite(plat::CFile* file) {
    writeSectionV4(*this, file, false, false);
}

void CZlEntGrp::ckWrite(plat::CArchive& ar) {
    ar.Flush();
    writeSectionV4(*this, ar.GetFile(), false, true);
}

void CZlEntGrp::ckWriteSel(plat::CFile* file) {
    writeSectionV4(*this, file, true, false);
}

void CZlEntGrp::ckWriteSel(plat::CArchive& ar) {
    ar.Flush();
    writeSectionV4(*this, ar.GetFile(), true, true);
}

// ---------------------------------------------------------------- font numbers of a write

namespace {

// The entity's two font records (null where it has none).
void fontRecordsV4(CZlEnt* ent, _CZlFont* rec[2]) {
    for (int which = 0; which < 2; ++which)
        rec[which] = ent ? ent->ckVGet_CZlFont(which) : nullptr;
}

} // namespace

int CZlEntGrp::ckModifyZilFont(CZlEnt* ent, int& second) {
    int old[2] = {-1, -1};
    _CZlFont* rec[2];
    fontRecordsV4(ent, rec);
    const int count = m_pBase ? m_pBase->theZlFont().ckGetAllFontCn() : 0;
    for (int which = 0; which < 2; ++which) {
        if (!rec[which] || rec[which]->m_iFont == 0) continue;
        old[which] = rec[which]->m_iFont;
        if (rec[which]->m_iFont < 0 || rec[which]->m_iFont >= count) rec[which]->m_iFont = 0;
    }
    second = old[1];
    return old[0];
}

void CZlEntGrp::ckModifyBakZilFont(CZlEnt* ent, int first, int second) {
    _CZlFont* rec[2];
    fontRecordsV4(ent, rec);
    const int old[2] = {first, second};
    for (int which = 0; which < 2; ++which)
        if (rec[which] && old[which] != -1) rec[which]->m_iFont = old[which];
}

int CZlEntGrp::ckModifyV4Font(CZlEnt* ent, CZlFont* table, int& second) {
    int old[2] = {-1, -1};
    second = -1;
    if (!table || !m_pBase) return -1;
    _CZlFont* rec[2];
    fontRecordsV4(ent, rec);
    CZlFont& own = m_pBase->theZlFont();
    for (int which = 0; which < 2; ++which) {
        if (!rec[which] || rec[which]->m_iFont == 0) continue;
        const int n = rec[which]->m_iFont;
        const int from = n > 0 && n < own.ckGetAllFontCn() ? n : 0;
        const int kind = own.ckIsStrokeFont(from) ? CZlFont::KIND_STROKE : CZlFont::KIND_TRUETYPE;
        old[which] = n;
        rec[which]->m_iFont = table->ckGetFontID(own.ckGetFontName(from), 1, kind);
    }
    second = old[1];
    return old[0];
}

void CZlEntGrp::ckModifyBakV4Font(CZlEnt* ent, int first, int second) {
    ckModifyBakZilFont(ent, first, second);
}
