// A block in the older edition's files: a picture file of the blocks folder with a picture
// reference to it, or a symbol header with its members; whether it can become a symbol again.

#include "db/special/block.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/num_util.h"
#include "db/file/native/block2ref.h"
#include "db/file/records/older_write.h"
#include "db/file/records/records.h"
#include "db/special/rpict.h"
#include "platform/file.h"

#include <memory>

namespace {

constexpr int kZorpSymbFramedFrom = 4; // first revision of framed records

[[noreturn]] void failBlockFile() {
    throw plat::CFileException(plat::CFileException::genericException);
}

// Keeps an entity's flag word and symbol byte while a writer changes them.
class MemberMarkScope {
public:
    explicit MemberMarkScope(CZlEnt* ent) : m_ent(ent), m_flag(ent->m_wFlag), m_symb(ent->m_bySymb) {}
    ~MemberMarkScope() {
        m_ent->m_wFlag = m_flag;
        m_ent->m_bySymb = m_symb;
    }
    MemberMarkScope(const MemberMarkScope&) = delete;
    MemberMarkScope& operator=(const MemberMarkScope&) = delete;

private:
    CZlEnt* m_ent;
    WORD m_flag;
    BYTE m_symb;
};

} // namespace

bool _ohIsFromSymb(CZlEnt* ent) {
    const CZlBlock* blk = CZlBlock::s_ckAsBlock(ent);
    return blk && blk->coGetBlkFrom() == 1;
}

int CZlBlock::_coIsReSymbAble() {
    // Scaled contents keep their dimensions' measures only inside a block.
    return coIsBlkDimFix() && m_pGrp && m_pGrp->ckGetDimCn() > 0 ? 0 : 1;
}

int CZlBlock::coIsReSymbAble() {
    if (!_coIsReSymbAble()) return 0;
    if (!m_pGrp) return 1;
    for (CZlEnt* ent : m_pGrp->theEntAr())
        if (CZlBlock* inner = s_ckAsBlock(ent); inner && !inner->coIsReSymbAble()) return 0;
    return 1;
}

int CZlBlock::coGetMemberCnEx() {
    if (!m_pGrp) return 0;
    int n = m_pGrp->ckGetEntCn();
    for (CZlEnt* ent : m_pGrp->theEntAr())
        if (CZlBlock* inner = s_ckAsBlock(ent)) n += inner->coGetMemberCnEx();
    return n;
}

CZlSymb* CZlBlock::_coCreateSymbH() {
    auto* symb = new CZlSymb();
    static_cast<_CZlEntAttr&>(*symb) = *this;
    _ckDupPropParam(symb, OPT_PROP | OPT_PPP);
    if (!_ckCopy_CZlSymb(*symb)) static_cast<_CTvSymb&>(*symb) = *this;
    if (symb->m_strName.isEmpty()) symb->m_strName = QStringLiteral("_b_");
    symb->m_bySymb = _CTvSymb::s_ckIndexToSymbMode(coGetBlkMode() == BLK_DOWN ? 2 : 1);
    return symb;
}

void CZlBlock::_ckCopy2Rpict(CZlRefEnt* ref) {
    static_cast<_CZlEntAttr&>(*ref) = *this;
    ref->m_bySymb = m_bySymb;
    _ckDupPropParam(ref, OPT_PROP);
    ref->m_vtIns = m_vtIns;
    CKDReg2D box;
    if (!m_pGrp || !m_pGrp->ckCalReg2D(0, &box)) box = CKDReg2D(m_vtIns.x, m_vtIns.y, m_vtIns.x, m_vtIns.y);
    ref->m_vtFrame[0] = {box.vmin.x, box.vmin.y};
    ref->m_vtFrame[1] = {box.vmax.x, box.vmin.y};
    ref->m_vtFrame[2] = {box.vmax.x, box.vmax.y};
    ref->m_vtFrame[3] = {box.vmin.x, box.vmax.y};
    ref->m_dAngle = m_dAngle;
    ref->m_dScale = m_dScale;
    ref->coSetPathRef(m_strName);
}

CZlRefEnt* CZlBlock::ckDup2Rpict(CZlBase* db) {
    if (!db) return nullptr;
    std::unique_ptr<CZlRefEnt, CKObjZilDel> ref(new CZlRpict(thisGrpPa()));
    _ckCopy2Rpict(ref.get());
    if (CZlBase* from = thisDbBase(); from && !from->_coDupEx(db, zlb2r::kBlockFileMask)) return nullptr;
    if (m_pGrp && !m_pGrp->_ckCopy_ZlEntGrp(*db->thisEntGrpRoot())) return nullptr;
    db->theZlRef().m_vtBase = m_vtIns;
    return ref.release();
}

void CZlBlock::ckWriteAsZorp(plat::CFile* file, int version) {
    ckWriteAsZorpRpict(file, version);
}

void CZlBlock::ckWriteAsZorpRpict(plat::CFile* file, int version) {
    auto db = std::make_unique<CZlBase>(CZlBase::sm_bConvertMode);
    std::unique_ptr<CZlRefEnt, CKObjZilDel> ref(ckDup2Rpict(db.get()));
    if (!ref) failBlockFile();
    // Only into the folder prepared for this save.
    QString path;
    if (!db->ckGetBlock2RefFilePath(path, 0, 1)) failBlockFile();
    ref->coSetPathRef(path);

    const tagDVT2D ins = m_vtIns;
    CZlEntGrp* root = db->thisEntGrpRoot();
    if (coIsBlkDimFix()) {
        // Scaled contents go into the file unscaled; the reference carries the scale.
        const double s = ref->m_dScale;
        if (s != 1.0 && s > 1e-6) root->ckScale(&ins, 1.0 / s, root);
    } else {
        ref->m_dScale = 1.0;
    }
    CKDReg2D reg;
    if (!root->ckCalReg2D(0, &reg)) reg = CKDReg2D(ins.x, ins.y, ins.x, ins.y);
    reg.kExpand(ins);
    db->theZlRef().m_reg.vmin = reg.vmin;
    db->theZlRef().m_reg.vmax = reg.vmax;
    db->theZlRef().m_vtBase = ins;
    ref->m_dAngle = 0.0;
    db->m_iRevTarget = version;
    db->theZlFileAtt().m_iUpdated = kGetCurrentDate();
    // No reference to a file that is not there.
    if (!db->coSave(path)) failBlockFile();
    // The reference's record in the layout of the revision (the caller frames it).
    if (version < kZorpSymbFramedFrom) ref->ckWrite(file);
    else ref->ckWriteZil(file, version);
}

void CZlBlock::ckWriteAsSymb(plat::CFile* file, int version, int symbMember) {
    if (version < 1 || version >= CZlHead::kCurRevision || !file) failBlockFile();
    CZlEntGrp* grp = thisGrpPa() ? thisGrpPa() : m_pGrp.get();
    if (!grp) failBlockFile();
    // Records framed as the revision's readers read them: the oldest layout up to 3.
    const int mode = zlOlderRecordMode(version);
    if (!symbMember) {
        std::unique_ptr<CZlSymb, CKObjZilDel> symb(new CZlSymb());
        if (CZlBase* base = thisDbBase()) symb->ckLoadDef(base, -1);
        static_cast<_CZlEntAttr&>(*symb) = *this;
        static_cast<_CTvSymb&>(*symb) = *this;
        if (symb->m_strName.isEmpty()) symb->m_strName = QStringLiteral("_b_");
        symb->m_bySymb = _CTvSymb::s_ckIndexToSymbMode(1);
        _ohWriteEnt(symb.get(), file, grp, mode, 0);
    }
    if (!m_pGrp) return;
    for (CZlEnt* ent : m_pGrp->theEntAr()) {
        // Sheets and what the readers would drop have no record.
        if (!ent || zlIsLeftOutOfRecords(ent, CZlEntGrp::ZIL_FILE)) continue;
        MemberMarkScope keep(ent);
        ent->m_wFlag = WORD(ent->m_wFlag | (m_wFlag & _CZlEntAttr::CLINE));
        ent->m_bySymb = 1;
        // Symbol mode 2: the symbol-member form (flags cut to the construction-line bit, no mark).
        _ohWriteEnt(ent, file, grp, mode, symbMember);
    }
}
