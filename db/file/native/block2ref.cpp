// The blocks folder of a save for the older edition, the partial copy of a database, and the
// flattening of blocks that can become symbols again around the whole-file write.

#include "db/file/native/block2ref.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/pic_info.h"
#include "db/special/block.h"
#include "db/text/font_table.h"
#include "platform/atomic_file.h"
#include "platform/file.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <iterator>
#include <memory>

namespace {

// Both the folder preparation and the flattening test against this, so a target revision of 10
// takes the older route and 11 skips both.
constexpr int kZorpRevisionMax = 10; // the older edition's newest revision

// Makes sure the folder of the state exists: usable (and new when created here).
void ensureBlocksFolder(_CTvB2R& b2r) {
    // Once the usable bit is set the disk is not looked at again, so callers may ask before every
    // block file.
    if (b2r.m_dwFlag & _CTvB2R::F_USABLE) return;
    const QFileInfo fi(b2r.m_strFolder);
    if (fi.isDir()) {
        // A folder found here does not get the new bit, so ckPostBlock2Ref leaves it in place even
        // when it is empty.
        b2r.m_dwFlag |= _CTvB2R::F_USABLE;
    } else if (!fi.exists() && !fi.isSymLink() && QDir().mkdir(b2r.m_strFolder)) {
        b2r.m_dwFlag |= _CTvB2R::F_USABLE | _CTvB2R::F_NEW;
    }
}

} // namespace

QString zlb2r::blocksFolderOf(const QString& outPath) {
    const QFileInfo fi(outPath);
    const QString name = fi.fileName();
    if (name.isEmpty()) return QString();
    const qsizetype dot = name.lastIndexOf(u'.');
    // Only the last extension goes, and a leading dot is not one: "plan.v2.piw" gives
    // "plan.v2.blocks", while ".piw" gives ".piw.blocks".
    const QString stem = dot > 0 ? name.left(dot) : name;
    return fi.absolutePath() + u'/' + stem + QStringLiteral(".blocks");
}

// ---------------------------------------------------------------- blocks folder

_CTvB2R CZlBase::sm_B2R;

// One state serves all databases. The temporary database of a block file thus takes its path and
// number from the save that is running, and two saves must not overlap.
_CTvB2R& CZlBase::theB2R() {
    return sm_B2R;
}

// Returns 0 only when some block must have a file of its own and no folder can be had for it. With
// an unwritable place and nothing but blocks that can become symbols, the save still goes on.
int CZlBase::ckPreBlock2Ref(const QString& outPath) {
    _CTvB2R& b2r = sm_B2R;
    b2r.ckInit();
    b2r.m_strFolder.clear();
    // The folder name stays empty here, which makes ckGetBlock2RefFilePath refuse every request.
    if (m_iRevTarget > kZorpRevisionMax) return 1;
    // The written entities: the root group, its selection with the selection-only switch.
    bool any = false, needed = false;
    for (CZlEnt* ent : thisEntGrpRoot()->theEntAr()) {
        CZlBlock* blk = CZlBlock::s_ckAsBlock(ent);
        if (!blk || (m_bSelOnly && !blk->ckIsSelected())) continue;
        any = true;
        if (!m_bBlkFlatten && !blk->coIsReSymbAble()) needed = true;
    }
    // Always beside the output file, never where the drawing's head points.
    b2r.m_strFolder = zlb2r::blocksFolderOf(outPath);
    if (b2r.m_strFolder.isEmpty()) return needed ? 0 : 1;
    // The name is kept although no folder is made; ckGetBlock2RefFilePath can still create it on
    // demand.
    if (!any) return 1;
    ensureBlocksFolder(b2r);
    return (b2r.m_dwFlag & _CTvB2R::F_USABLE) || !needed ? 1 : 0;
}

// Must follow the last block file of the save. The folder is removed before its name is cleared,
// and rmdir takes only an empty folder, so written block files stay.
void CZlBase::ckPostBlock2Ref() {
    _CTvB2R& b2r = sm_B2R;
    // A folder made by this save goes again when nothing stayed in it.
    if (b2r.ckIsNewFolder() && !b2r.m_strFolder.isEmpty()) QDir().rmdir(b2r.m_strFolder);
    b2r.ckInit();
    b2r.m_strFolder.clear();
}

// With the counter at 5 and symbolFile 0 the path ends in "/Blk5.piw". A nonzero advance moves the
// counter to 6; without it the next call gives the same name again.
int CZlBase::ckGetBlock2RefFilePath(QString& out, int symbolFile, int advance) {
    out.clear();
    _CTvB2R& b2r = sm_B2R;
    if (b2r.m_strFolder.isEmpty()) return 0;
    ensureBlocksFolder(b2r);
    if (!(b2r.m_dwFlag & _CTvB2R::F_USABLE)) return 0;
    out = b2r.m_strFolder + QStringLiteral("/Blk") + QString::number(b2r.m_iCn) +
          (symbolFile ? QStringLiteral(".syw") : QStringLiteral(".piw"));
    if (advance) ++b2r.m_iCn;
    return 1;
}

// ---------------------------------------------------------------- whole database copies

int CZlBase::coSave(const QString& path) {
    if (path.isEmpty()) return 0;
    plat::CMemFile bytes;
    try {
        plat::CArchive ar(&bytes, plat::CArchive::store);
        ckWrite(ar);
        // Closing pushes what the archive still buffers into the memory file; the bytes below
        // would be short without it.
        ar.Close();
    } catch (const plat::CFileException&) {
        return 0;
    } catch (const plat::CArchiveException&) {
        return 0;
    }
    const QByteArray data(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.GetLength()));
    // The target path is touched only after the whole database has been written to memory, so a
    // failed write leaves an existing file as it was.
    return plat::writeFileAtomic(path, data) ? 1 : 0;
}

int CZlBase::_coDupEx(CZlBase* target, DWORD mask) {
    if (!target || target == this) return 0;
    using namespace zlb2r;
    // The document pointer is passed on whatever the mask says.
    target->m_pDoc = m_pDoc;
    CZlPicInfo& to = target->m_picInfo;
    const CZlPicInfo& from = m_picInfo;
    if (mask & DUP_FILEATT) target->m_fileAtt = m_fileAtt;
    if (mask & DUP_WINDOW) {
        to.m_wnd = from.m_wnd;
        to.m_bWndRead = from.m_bWndRead;
    }
    if (mask & DUP_GROUPS) {
        std::copy(std::begin(from.m_groups), std::end(from.m_groups), std::begin(to.m_groups));
        std::copy(std::begin(from.m_byGroupUsed), std::end(from.m_byGroupUsed), std::begin(to.m_byGroupUsed));
        for (int i = 0; i < CZlPicInfo::kGroupCn; ++i)
            std::copy(std::begin(from.m_szGroupComment[i]), std::end(from.m_szGroupComment[i]),
                      std::begin(to.m_szGroupComment[i]));
    }
    if (mask & DUP_LAYERS) {
        std::copy(std::begin(from.m_layers), std::end(from.m_layers), std::begin(to.m_layers));
        to.m_byCurLayer = from.m_byCurLayer;
        to.m_bOneLayerDisp = from.m_bOneLayerDisp;
    }
    if (mask & DUP_VIEW) to.m_ti = from.m_ti;
    if (mask & DUP_PARAMCN) target->m_iParamCn = m_iParamCn;
    if (mask & DUP_PROPS) target->m_prop = m_prop;
    if (mask & DUP_ENV) target->m_env = m_env;
    if (mask & DUP_DEF) target->m_def = m_def;
    if (mask & DUP_FONTS) target->theZlFont().ckCopy(theZlFont());
    if (mask & DUP_BASEPT) target->m_ref.m_vtBase = m_ref.m_vtBase;
    if (mask & DUP_ORIGINS) {
        target->m_vtCurrent = m_vtCurrent;
        target->m_vtOrgRel = m_vtOrgRel;
        target->m_bOrgRel = m_bOrgRel;
    }
    if (mask & DUP_NESTSCALE) target->m_dNestScale = m_dNestScale;
    // The root group comes last and alone decides the result; when it fails, the parts above have
    // already been copied into the target.
    if (mask & DUP_ROOT) return m_pGrpRoot->_ckCopy_ZlEntGrp(*target->m_pGrpRoot);
    return 1;
}

// The caller owns the returned database; a failed copy is freed here and gives null.
CZlBase* CZlBase::coDupEx(DWORD mask) {
    auto db = std::make_unique<CZlBase>(sm_bConvertMode);
    if (!_coDupEx(db.get(), mask)) return nullptr;
    return db.release();
}

// Takes ownership of grp and hands the old root to the caller, who must delete it or put it back.
// m_pGrpEd is not changed and may still point into the old root.
CZlEntGrp* CZlBase::coSwapGrpRoot(CZlEntGrp* grp) {
    CZlEntGrp* old = m_pGrpRoot.release();
    m_pGrpRoot.reset(grp);
    return old;
}

int CZlBase::coGetBlockMemberCnEx(int selOnly) {
    CZlEntGrp* grp = thisEntGrp();
    if (!grp) return 0;
    return grp->coGetBlockMemberCnEx(selOnly, m_bBlkFlatten);
}

// ---------------------------------------------------------------- flattening

int CZlEntGrp::coGetBlockMemberCnEx(int selOnly, int flattenAll) {
    int n = 0;
    for (CZlEnt* ent : m_entAr) {
        CZlBlock* blk = CZlBlock::s_ckAsBlock(ent);
        if (!blk || (selOnly && !blk->ckIsSelected())) continue;
        if (flattenAll || blk->coIsReSymbAble()) n += blk->coGetMemberCnEx();
    }
    return n;
}

// Bit 1 of flags means inside a block being flattened, bit 2 inside one of mode BLK_DOWN. A block
// of two lines and a nested block of three lines becomes one header and five copies, since nested
// blocks get no header.
int CZlEntGrp::_coDup2Zorp(CZlEntGrp& target, int flags, WORD attrBits, int flattenAll) {
    for (CZlEnt* ent : m_entAr) {
        if (!ent) continue;
        CZlBlock* blk = CZlBlock::s_ckAsBlock(ent);
        if (blk && ((flags & 1) || flattenAll || blk->coIsReSymbAble())) {
            WORD bits = attrBits;
            if (!(flags & 1)) {
                // Only the outermost block adds its construction-line and selection bits; they
                // reach every depth through attrBits, so a selection-only save still finds the
                // members of a selected block.
                bits = WORD(bits | (blk->m_wFlag & (_CZlEntAttr::CLINE | _CZlEntAttr::SELECTED)));
                if (!flattenAll) {
                    CZlSymb* head = blk->_coCreateSymbH();
                    head->ckCalReg2D(nullptr, &target);
                    target.ckInc(head, 0, 1, nullptr);
                }
            }
            // The down bit sticks: flags 0 gives 3 for a BLK_DOWN block, and a nested block of
            // another mode keeps 3.
            const int inner = flags | 1 | (blk->coGetBlkMode() == _CTvBlock::BLK_DOWN ? 2 : 0);
            if (blk->thisGrp() && !blk->thisGrp()->_coDup2Zorp(target, inner, bits, flattenAll)) return 0;
            continue;
        }
        auto* copy = static_cast<CZlEnt*>(ent->ckDup(&target));
        if (!copy) return 0;
        copy->m_wFlag = WORD(ent->m_wFlag | attrBits | ((flags & 2) ? _CZlEntAttr::POPIN : 0));
        copy->m_bySymb = (flags & 1) ? BYTE(1) : ent->m_bySymb;
        target.ckInc(copy, 0, 1, nullptr);
    }
    return 1;
}

_CO2ZorpStack::_CO2ZorpStack(CZlBase& base) : m_base(base) {
    if (base.m_iRevTarget > kZorpRevisionMax) return;
    CZlEntGrp* root = base.thisEntGrpRoot();
    const int flattenAll = base.m_bBlkFlatten;
    const int members = root->coGetBlockMemberCnEx(base.m_bSelOnly, flattenAll);
    if (members <= 0) return;
    // The copy takes unselected entities too, so a selection-only save makes room for the members
    // of all blocks.
    const int room = base.m_bSelOnly ? root->coGetBlockMemberCnEx(0, 1) : members;
    std::unique_ptr<CZlEntGrp> tmp = std::make_unique<CZlEntGrp>(&base, nullptr, nullptr);
    // Ten entities, two of them blocks with six members in all, reserve 10 + 6 + 2 = 18 places.
    tmp->theEntAr().reserve(size_t(root->ckGetEntCn()) + size_t(room) + size_t(root->ckGetBlockCn()));
    // A constructor that throws runs no destructor, so this failure must come before the swap; the
    // drawing still has its own root.
    if (!root->_coDup2Zorp(*tmp, 0, 0, flattenAll))
        throw plat::CFileException(plat::CFileException::genericException);
    // From here the drawing's root is held only by this raw pointer until the destructor gives it
    // back.
    m_root = base.coSwapGrpRoot(tmp.release());
    m_tmp = base.thisEntGrpRoot();
    m_ed = base.m_pGrpEd;
    base.m_pGrpEd = m_tmp;
    m_tmp->ckReBuildGrpCnAr(1);
}

_CO2ZorpStack::~_CO2ZorpStack() {
    if (!m_tmp) return;
    // The temporary group is deleted at the end of the scope, after m_pGrpEd has stopped pointing
    // to it.
    std::unique_ptr<CZlEntGrp> tmp(m_base.coSwapGrpRoot(m_root));
    m_base.m_pGrpEd = m_ed;
    if (m_ed) m_ed->ckReBuildGrpCnAr(1);
}
