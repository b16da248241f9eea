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
    // Kinds the layout cannot hold (blocks, tolerance entities, coordinate dimensions): their
    // conversions for older revisions are not made, so the write fails rather than drop them.
    if (!hasRecordV4(type)) throw plat::CFileException(plat::CFileException::genericException);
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
    writeFramedV4(file, type, [&] { ent->ckWrite(file); });
}

namespace {

void writeSectionV4(CZlEntGrp& grp, plat::CFile* file, bool selOnly, bool split) {
    CZlBase* base = grp.thisDbBase();
    const int rev = base ? base->m_iRevTarget : CZlHead::kCurRevision;
    for (CZlEnt* ent : grp.theEntAr())
        if (ent && (!selOnly || ent->ckIsSelected()))
            zlolder::writeSectionEnt(grp, file, ent, rev, [&](CZlEnt* e) { zlv4::writeRecord(file, e, split, false); });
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
