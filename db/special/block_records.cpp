// The block record and the member list record: a block's own fields, then the framed
// records of its members, nested blocks included.

#include "db/special/block_records.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/pending.h"
#include "db/core/str_field.h"
#include "db/file/records/older_write.h"
#include "db/file/records/rec_io.h"
#include "db/file/records/records.h"
#include "db/special/block.h"
#include "db/special/gt_ent.h"
#include "db/text/dim.h"
#include "db/text/tx_ptr_ent.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace zlrec;

namespace {

constexpr BYTE kBlkOpt = 0x3C;        // class bits of a block record
constexpr BYTE kBlkOptOutline = 0x40; // the outline follows
constexpr BYTE kBlkOptChains = 0x80;  // the outline's chain table follows
constexpr int kBlkTypeCode = 99;

// Depth of member lists being read; a list nested deeper than kBlockNestMax fails.
int g_blkReadDepth = 0;

class BlkNestScope {
public:
    BlkNestScope() { ++g_blkReadDepth; }
    ~BlkNestScope() { --g_blkReadDepth; }
    BlkNestScope(const BlkNestScope&) = delete;
    BlkNestScope& operator=(const BlkNestScope&) = delete;
    bool tooDeep() const { return g_blkReadDepth > CZlEntGrp::kBlockNestMax; }
};

bool isBlkMemberDim(int t) {
    return (t >= 12 && t <= 20) || t == 71;
}

void seekBlk(plat::CFile* file, uint64_t pos) {
    file->Seek(int64_t(pos), plat::CFile::begin);
}

void patchU32(plat::CFile* file, uint64_t at, uint32_t v) {
    const uint64_t end = file->GetPosition();
    seekBlk(file, at);
    writeU32(file, v);
    seekBlk(file, end);
}

// What goes into the file for a member: the member itself, or a stand-in made for an older
// revision (owned here) under its own type code.
struct MemberForm {
    CZlEnt* ent = nullptr;
    int type = 0;
    std::unique_ptr<CZlEnt, CKObjZilDel> owned;
};

// A dimension without its compatibility mark whose scale is not 1 or whose text is not its
// automatic value goes as a copy carrying the mark, so that older readers keep its text.
CZlEnt* markedDimCopy(CZlEnt* ent, CZlEntGrp* grp) {
    auto* dim = dynamic_cast<CZlDim*>(ent);
    if (!dim || dim->m_dimAttr.kmDimA_textFlag()) return nullptr;
    const QString* text = dim->cvGetStr();
    if (dim->ckGetDimScale() == 1.0 &&
        dim->ckIsSameAutoValueStr(grp, text ? *text : QString(), nullptr, nullptr, nullptr, 0))
        return nullptr;
    auto* copy = dynamic_cast<CZlDim*>(static_cast<CZlEnt*>(dim->ckDup(grp)));
    if (!copy) return nullptr;
    copy->m_dimAttr.ckSetDimA_textFlag(1);
    return copy;
}

// The block form of a tolerancing entity: a block holding its plain entities; null when it
// gives none.
CZlEnt* tolerancingBlock(CZlEnt* ent, CZlEntGrp* grp) {
    auto* gt = dynamic_cast<CZlGtEnt*>(ent);
    if (!gt) return nullptr;
    std::vector<CZlEnt*> parts;
    gt->ckDup2Block(parts, grp);
    if (parts.empty()) return nullptr;
    auto* blk = new CZlBlock(grp);
    static_cast<_CZlEntAttr&>(*blk) = *gt;
    blk->m_strName = s_ohGetAutoGtEntBlockName(gt->ckType());
    for (CZlEnt* p : parts)
        blk->thisGrp()->ckInc(p, 1, 0, nullptr);
    blk->ckCalReg2D(nullptr, grp);
    return blk;
}

MemberForm memberForm(CZlEnt* ent, CZlEntGrp* grp, int revision) {
    MemberForm f{ent, ent->ckType(), nullptr};
    if (revision >= 12) return f;
    CZlEnt* made = nullptr;
    if (isBlkMemberDim(f.type)) {
        made = markedDimCopy(ent, grp);
    } else if (f.type == 60 || f.type == 61 || f.type == 62) {
        if ((made = tolerancingBlock(ent, grp))) f.type = kBlkTypeCode;
    } else if (f.type == 23 || f.type == 24 || f.type == 56 || f.type == 57) {
        if (auto* ptr = dynamic_cast<CZlTxPtrEnt*>(ent))
            if ((made = ptr->_ckDup2Block(grp))) f.type = kBlkTypeCode;
    }
    if (made) {
        f.owned.reset(made);
        f.ent = made;
    }
    return f;
}

bool g_blkImage = false;

} // namespace

CZlBlkImage::CZlBlkImage() : m_saved(g_blkImage) {
    g_blkImage = true;
}
CZlBlkImage::~CZlBlkImage() {
    g_blkImage = m_saved;
}
bool CZlBlkImage::active() {
    return g_blkImage;
}

// ---------------------------------------------------------------- member list

void CZlEntGrp::coWriteBlockEnt(plat::CFile* file, int revision, int) {
    const uint64_t countAt = file->GetPosition();
    writeU32(file, 0);
    const uint64_t lengthAt = file->GetPosition();
    writeU32(file, 0);
    writeU32(file, 0);
    uint32_t written = 0;
    const auto& ents = theEntAr();
    for (size_t i = 0; i < ents.size(); ++i) {
        CZlEnt* ent = ents[i];
        if (!ent) continue;
        // Dimensions an older revision cannot hold go as the block of what draws them.
        if (isBlkMemberDim(ent->ckType()) && revision < CZlHead::kCurRevision) {
            const uint64_t at = file->GetPosition();
            if (ckChxDim2Compatible(file, static_cast<CZlDim*>(ent), revision, 99) == 2) {
                if (file->GetPosition() != at) ++written;
                continue;
            }
        }
        MemberForm f = memberForm(ent, this, revision);
        if (isBlkMemberDim(f.type)) {
            CZlEnt* next = i + 1 < ents.size() ? ents[i + 1] : nullptr;
            if (!ckIsWritableDim(f.ent, next)) continue;
        }
        const uint64_t before = file->GetPosition();
        ckWriteZilRecord(file, f.ent, f.type, revision, ZIL_FILE);
        if (file->GetPosition() != before) ++written;
    }
    // The count is what was written: left-out members must not make a reader run on into
    // the records after the list.
    patchU32(file, countAt, written);
    const uint64_t end = file->GetPosition();
    const uint64_t len = end - lengthAt - 4;
    if (len > 0xFFFFFFFFull) throw plat::CFileException(plat::CFileException::genericException);
    patchU32(file, lengthAt, uint32_t(len));
}

int CZlEntGrp::coReadBlockEnt(plat::CFile* file, int revision, int withRefs) {
    BlkNestScope nest;
    if (nest.tooDeep()) return 0;
    uint32_t count = 0, length = 0, reserved = 0;
    if (!readU32(file, count) || !readU32(file, length)) return 0;
    // The length covers the reserved word and the members; a list cut short by the end of the
    // file ends there.
    const uint64_t end = file->GetPosition() + std::min<uint64_t>(length, bytesLeft(file));
    if (length < 4 || !readU32(file, reserved)) return 0;
    // Every entry takes at least its frame.
    const uint64_t room = std::min<uint64_t>(count, (end - file->GetPosition()) / kZlFrameBytes);
    theEntAr().reserve(theEntAr().size() + size_t(room));
    for (uint32_t k = 0; k < count && file->GetPosition() < end; ++k) {
        BYTE type = 0;
        if (!readU8(file, type)) break;
        uint32_t len = 0;
        if (!readU32(file, len)) return 0;
        const uint64_t at = file->GetPosition();
        if (at > end || len > end - at) return 0;
        const uint64_t next = at + len;
        if (!withRefs && (type == 28 || type == 29)) {
            seekBlk(file, next);
            continue;
        }
        CZlEnt* ent = CZlEnt::ckCreateForRead(type, this);
        if (!ent) {
            seekBlk(file, next);
            continue;
        }
        if (!ent->ckReadZil(file, revision) || file->GetPosition() > next) {
            ent->ckDel();
            return 0;
        }
        // The next member starts at this one's start plus its length.
        seekBlk(file, next);
        ckInc(ent, 1, g_blkImage ? 1 : 0, nullptr);
    }
    if (file->GetPosition() < end) seekBlk(file, end);
    ckReBuildGrpCnAr(0);
    return 1;
}

// ---------------------------------------------------------------- block record

void CZlBlock::ckWriteZil(plat::CFile* file, int version) {
    // The older edition holds blocks as picture files with a reference to them.
    if (version <= 10) {
        ckWriteAsZorp(file, version);
        return;
    }
    BYTE opt = kBlkOpt;
    if (m_border.hasPieces()) {
        opt = BYTE(opt | kBlkOptOutline);
        if (!m_border.theChainAr().empty() ||
            (m_border.ckGetChainCn() >= 0 && m_border.ckCheckChain() && m_border.ckGetChainCn() > 0))
            opt = BYTE(opt | kBlkOptChains);
    }
    _ckWriteZilHead(file, version, opt);
    writeF64(file, m_vtIns.x);
    writeF64(file, m_vtIns.y);
    writeF64(file, m_dZScale);
    writeF64(file, m_dScale);
    writeU32(file, uint32_t(m_strName.size()));
    muWriteStr(file, m_strName, version, 0);
    if (m_byOpt & kBlkOptOutline) m_border.ckWriteLoop(file, m_byOpt);
    // The Z-scale bit tells readers what the third field holds. It stays out of the word in
    // memory: writing (an undo image, a save) leaves the block as it was.
    writeU32(file, m_dwMode | BLK_ZSCALE);
    writeU32(file, uint32_t(m_iReserved));
    if (m_pGrp) m_pGrp->coWriteBlockEnt(file, version, 0);
    if (g_blkImage) writeF64(file, m_dAngle);
}

int CZlBlock::ckReadZil(plat::CFile* file, int version) {
    if (!CZlEnt::ckReadZil(file, version)) return 0;
    if (!g_blkImage) m_byLType = 1;
    double x, y, angle, scale;
    uint32_t nameLen;
    if (!readF64(file, x) || !readF64(file, y) || !readF64(file, angle) || !readF64(file, scale) ||
        !readU32(file, nameLen))
        return 0;
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(angle) || !std::isfinite(scale)) return 0;
    m_vtIns = {x, y};
    m_dAngle = angle;
    m_dScale = scale;
    if (!muReadStr(file, m_strName, version, 0)) return 0;
    if (m_byOpt & kBlkOptOutline) {
        if (version < 11) m_byOpt = BYTE(m_byOpt & ~kBlkOptChains);
        if (!m_border.ckReadLoop(file, m_byOpt)) return 0;
    }
    uint32_t mode;
    int32_t reserved;
    if (!readU32(file, mode) || !readI32(file, reserved)) return 0;
    m_dwMode = mode;
    m_iReserved = reserved;
    if (m_dwMode & BLK_ZSCALE) {
        // The field of the angle holds the Z scale.
        m_dZScale = m_dAngle;
        m_dAngle = 0.0;
        m_dwMode &= ~BLK_ZSCALE;
    } else {
        m_dZScale = (m_dwMode & BLK_DIMFIX) ? m_dScale : 1.0;
        if (m_dScale != 1.0) m_dwMode |= BLK_DIMFIX;
    }
    coInvalidate();
    if (!m_pGrp) return 0;
    CZlBlkMemberCtx ctx(m_pGrp.get(), nullptr);
    if (!m_pGrp->coReadBlockEnt(file, version, 0)) return 0;
    if (g_blkImage && (!readF64(file, angle) || !std::isfinite(angle))) return 0;
    if (g_blkImage) m_dAngle = angle;
    return 1;
}
