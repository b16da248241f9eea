// Symbol files (".syd"): a native drawing file written with the selection-only and symbol
// switches, whose entity data is the symbol's record followed by the selected entities of the
// root group as its members. For targets below 20 the members follow the older layouts' rules:
// kinds they cannot hold are left out or turned into plain entities.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/env.h"
#include "db/core/nurbs.h"
#include "db/core/spline.h"
#include "db/file/native/container.h"
#include "db/file/records/older_write.h"
#include "db/file/records/rec_io.h"
#include "db/file/records/records.h"
#include "db/file/records/v4_io.h"
#include "db/geom/sub_grp.h"
#include "db/special/block.h"
#include "db/special/gt_ent.h"
#include "db/text/atext.h"
#include "db/text/baln.h"
#include "db/text/dim.h"
#include "db/text/font_table.h"
#include "db/text/llin.h"
#include "db/text/marker.h"
#include "platform/atomic_file.h"
#include "platform/file.h"

#include <QByteArray>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

using namespace zlrec;

namespace {

constexpr int kOldestSymbRevision = 1;
constexpr int kFramedSymbRevision = 4; // u32-framed records from here; below, the oldest layout

// Takes one record: the entity, its type code and whether it is written as a member.
using SymbSink = std::function<void(CZlEnt*, int, bool)>;

// Deletes the entities made for a conversion.
struct OwnedEntsSymb {
    std::vector<CZlEnt*> ents;
    ~OwnedEntsSymb() {
        for (CZlEnt* e : ents) delete e;
    }
};

// While a member is written its flag word keeps only the construction-line bit and its
// symbol-member mark is 0; the symbol's record drops the selection bit. Both come back after.
class SymbRecordScope {
public:
    SymbRecordScope(CZlEnt* e, bool member) : m_ent(e), m_flag(e->m_wFlag), m_symb(e->m_bySymb) {
        if (member) {
            e->m_wFlag &= WORD(_CZlEntAttr::CLINE);
            e->m_bySymb = 0;
        } else {
            e->m_wFlag &= WORD(~_CZlEntAttr::SELECTED);
        }
    }
    ~SymbRecordScope() {
        m_ent->m_wFlag = m_flag;
        m_ent->m_bySymb = m_symb;
    }
    SymbRecordScope(const SymbRecordScope&) = delete;
    SymbRecordScope& operator=(const SymbRecordScope&) = delete;

private:
    CZlEnt* m_ent;
    WORD m_flag;
    BYTE m_symb;
};

// One framed record: u8 type, u32 length, the entity's record for the revision.
void writeSymbRecord(plat::CFile* file, CZlEnt* e, int type, int revision, bool member) {
    zlolder::writeFramedZil(file, type, [&] {
        SymbRecordScope scope(e, member);
        e->ckWriteZil(file, revision);
    });
}

bool isDimTypeSymb(int type) { return (type >= 12 && type <= 20) || type == 71; }
bool isTxPointerTypeSymb(int type) { return type == 23 || type == 24 || type == 56 || type == 57; }

// A balloon or marker as the plain entities that draw it, members of the symbol being written:
// its outline pieces and (balloons) its leader in line type 1, and its text in colour 2 and
// pen 2, split in two rows at U+E084. False, nothing put, when it is written as it is.
bool putTxPointerAsMembers(CZlBase& base, CZlEnt* e, const SymbSink& put) {
    auto* ptr = dynamic_cast<CZlTxPtrEnt*>(e);
    const int type = e->ckType();
    if (!ptr || ((type == 23 || type == 24) && ptr->ckIsCompatible())) return false;
    OwnedEntsSymb made;
    if (!zlolder::txPointerParts(&base, e, made.ents, false, nullptr)) return false;
    for (CZlEnt* m : made.ents) put(m, m->ckType(), true);
    return true;
}

// A dimension's down-conversion for a symbol file: 0 written as usual, 1 written as usual
// after members were written, 2 written in its place.
using SymbDimSink = std::function<int(CZlDim*)>;

// The records of a symbol file for the revision: the symbol, then its members. Dimensions go
// through dims when given.
void forSymbRecords(CZlBase& base, CZlEnt* symb, int revision, const SymbSink& put,
                    const SymbDimSink& dims = nullptr) {
    put(symb, symb->ckType(), false);
    CZlEntGrp& root = *base.thisEntGrpRoot();
    std::vector<CZlEnt*> sel;
    for (CZlEnt* e : root.theEntAr())
        if (e && e != symb && e->ckIsSelected()) sel.push_back(e);
    const int form = revision >= CZlHead::kCurRevision ? CZlEntGrp::ZIL_CHUNK : CZlEntGrp::ZIL_FILE;
    for (size_t i = 0; i < sel.size(); ++i) {
        CZlEnt* e = sel[i];
        CZlEnt* next = i + 1 < sel.size() ? sel[i + 1] : nullptr;
        const int type = e->ckType();
        if (zlIsLeftOutOfRecords(e, form) || (e->IsMarkuped() && revision < 18)) continue;
        if (isDimTypeSymb(type) && !CZlEntGrp::ckIsWritableDim(e, next)) continue;
        if (dims && isDimTypeSymb(type)) {
            auto* dim = dynamic_cast<CZlDim*>(e);
            if (dim && dims(dim) == 2) continue;
        }
        if (revision >= CZlHead::kCurRevision) {
            put(e, type, true);
            continue;
        }
        if (type == 27 || type == 28 || type == 29 || type == 48) continue;
        if (isTxPointerTypeSymb(type)) {
            auto* ptr = dynamic_cast<CZlTxPtrEnt*>(e);
            const bool convert = revision <= 8 || (revision <= 11 && ptr && !ptr->ckIsCompatible() &&
                                                   !ptr->ckIsSlotType());
            if (convert && putTxPointerAsMembers(base, e, put)) continue;
        }
        if (type == 70 && revision <= 15) continue;
        if ((type == 60 || type == 61 || type == 62) && revision < 12) {
            auto* gt = dynamic_cast<CZlGtEnt*>(e);
            OwnedEntsSymb parts;
            if (gt) gt->ckDup2Block(parts.ents, &root);
            if (parts.ents.empty()) continue;
            if (revision == 11 && !e->ckIsSymbolized()) {
                auto* blk = new CZlBlock(&root);
                static_cast<_CZlEntAttr&>(*blk) = *e;
                for (CZlEnt* p : parts.ents) blk->thisGrp()->ckInc(p, 1, 0, nullptr);
                parts.ents.clear();
                parts.ents.push_back(blk);
                blk->ckCalReg2D(nullptr, &root);
                put(blk, 99, true);
            } else {
                for (CZlEnt* p : parts.ents) {
                    p->m_wFlag |= WORD(e->m_wFlag & _CZlEntAttr::CLINE);
                    put(p, p->ckType(), true);
                }
            }
            continue;
        }
        if (revision <= 10 && type == 99) continue;
        if (revision <= 10 && type == 58) {
            std::unique_ptr<CZlSpline> spline(static_cast<CZlNurbs*>(e)->ckMakeMSpline());
            if (!spline) continue;
            static_cast<_CZlEntAttr&>(*spline) = *e;
            put(spline.get(), 9, true);
            continue;
        }
        put(e, type, true);
    }
}

// The database whose symbol file is being written and the records its writer adds.
const CZlBase* g_symbBase = nullptr;
int g_symbExtraCn = 0;

// Restores the target revision, the two switches and the extra count when a write ends.
class SymbWriteScope {
public:
    explicit SymbWriteScope(CZlBase& base) : m_base(base) {
        base.m_bSelOnly = 1;
        base.m_bSymbol = 1;
    }
    ~SymbWriteScope() {
        m_base.m_iRevTarget = CZlHead::kCurRevision;
        m_base.m_bSelOnly = 0;
        m_base.m_bSymbol = 0;
        g_symbBase = nullptr;
        g_symbExtraCn = 0;
    }
    SymbWriteScope(const SymbWriteScope&) = delete;
    SymbWriteScope& operator=(const SymbWriteScope&) = delete;

private:
    CZlBase& m_base;
};

} // namespace

int zlnative::ckGetSymbExtraCn(const CZlBase& base) { return &base == g_symbBase ? g_symbExtraCn : 0; }

DWORD CZlBase::ckWriteEntitySectSymb(plat::CFile* file, CZlEnt* symb) {
    const int rev = m_iRevTarget;
    if (!file || !symb || rev < kOldestSymbRevision || rev > CZlHead::kCurRevision)
        throw plat::CFileException(plat::CFileException::genericException);
    const uint64_t start = file->GetPosition();
    writeU32(file, uint32_t(m_iEntSectWord));
    if (rev < kFramedSymbRevision) {
        thisEntGrpRoot()->ckWriteSymb(file, symb);
    } else if (rev < CZlHead::kCurRevision) {
        CZlEntGrp& root = *thisEntGrpRoot();
        forSymbRecords(
            *this, symb, rev, [&](CZlEnt* e, int type, bool member) { writeSymbRecord(file, e, type, rev, member); },
            [&](CZlDim* dim) { return root.ckChxDim2Compatible(file, dim, rev, 2); });
    } else {
        // Chunks packed past 1 MiB of records, as the drawing writer makes them.
        plat::CMemFile mem(1u << 20);
        const auto flush = [&] {
            const uint64_t len = mem.GetLength();
            if (len == 0) return;
            zlnative::ckWriteChunk(file, mem.data(), uint32_t(len));
            mem.SetLength(0);
            mem.SeekToBegin();
        };
        forSymbRecords(*this, symb, rev, [&](CZlEnt* e, int type, bool member) {
            writeSymbRecord(&mem, e, type, rev, member);
            if (mem.GetLength() > zlnative::kChunkFlushBytes) flush();
        });
        flush();
    }
    const uint64_t len = file->GetPosition() - start;
    if (len > 0xFFFFFFFFull) throw plat::CFileException(plat::CFileException::genericException);
    return DWORD(len);
}

namespace {

// The fonts of the symbol and of the selected entities numbered by the old font table while it
// lives (what the conversions copy of them follows): the old font file's table, or without it
// the default table.
class SymbV4Fonts {
public:
    SymbV4Fonts(CZlEntGrp& grp, CZlEnt* symb) {
        m_table.ckInitTv();
        m_table.ckReadV4File();
        m_scopes.push_back(std::make_unique<zlolder::ZilFontScope>(grp, symb, true, &m_table));
        for (CZlEnt* e : grp.theEntAr())
            if (e && e != symb && e->ckIsSelected())
                m_scopes.push_back(std::make_unique<zlolder::ZilFontScope>(grp, e, true, &m_table));
    }

private:
    CZlFont m_table;
    std::vector<std::unique_ptr<zlolder::ZilFontScope>> m_scopes;
};

} // namespace

void CZlEntGrp::ckWriteSymb(plat::CFile* file, CZlEnt* symb) {
    CZlBase* base = thisDbBase();
    if (!file || !symb || !base) throw plat::CFileException(plat::CFileException::genericException);
    const int rev = base->m_iRevTarget;
    SymbV4Fonts fonts(*this, symb);
    // Long splines go in records of at most 100 points; dimensions are down-converted as the
    // framed revisions do.
    forSymbRecords(
        *base, symb, rev, [&](CZlEnt* e, int, bool member) { zlv4::writeRecord(file, e, true, member); },
        [&](CZlDim* dim) { return ckChxDim2Compatible(file, dim, rev, 2); });
}

void CZlBase::ckWriteSymb(plat::CFile* file, CZlEnt* symb) {
    SymbWriteScope scope(*this);
    const int rev = m_iRevTarget;
    if (!file || !symb || rev < kOldestSymbRevision || rev > CZlHead::kCurRevision)
        throw plat::CFileException(plat::CFileException::genericException);
    // The head announces every record: those the conversions add beyond the selection too.
    int records = 0;
    CZlEntGrp& root = *thisEntGrpRoot();
    SymbDimSink dims;
    if (rev < CZlHead::kCurRevision)
        dims = [&](CZlDim* dim) {
            // The records the conversion writes, counted on a scratch file.
            plat::CMemFile scratch(1u << 12);
            zlolder::RecordTally tally;
            const int r = root.ckChxDim2Compatible(&scratch, dim, rev, 2);
            records += tally.count();
            return r;
        };
    forSymbRecords(*this, symb, rev, [&](CZlEnt*, int, bool) { ++records; }, dims);
    g_symbBase = this;
    g_symbExtraCn = records - (root.ckGetSelCn() + 1 - zlGetLeftOutCn(root, 1, rev));
    zlnative::ckWriteFile(*this, file, [&] { return ckWriteEntitySectSymb(file, symb); });
}

int CZlBase::ckSaveSymbFile(const QString& path, CZlEnt* symb) {
    plat::CMemFile mem(1u << 16);
    try {
        ckWriteSymb(&mem, symb);
    } catch (const plat::CFileException&) {
        return 0;
    } catch (const plat::CMemoryException&) {
        return 0;
    }
    const QByteArray bytes(reinterpret_cast<const char*>(mem.data()), qsizetype(mem.GetLength()));
    return plat::writeFileAtomic(path, bytes) ? 1 : 0;
}
