// The clipboard block of the selected entities: revision, font table, counts and the framed
// records of the selection; the reader places them after the drawing's entities and selects
// exactly them.

#include "db/core/base.h"

#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/head.h"
#include "db/file/records/rec_io.h"
#include "db/geom/mvar.h"
#include "db/text/font_table.h"
#include "platform/file.h"

#include <cstdint>

namespace {

// The smallest framed record: a type code and a length.
constexpr uint64_t kClipFrameBytes = 5;

// Puts a value back when the scope ends.
template <class T>
class ClipRestore {
public:
    ClipRestore(T& ref, T value) : m_ref(ref), m_old(ref) { m_ref = value; }
    ~ClipRestore() { m_ref = m_old; }
    ClipRestore(const ClipRestore&) = delete;
    ClipRestore& operator=(const ClipRestore&) = delete;

private:
    T& m_ref;
    T m_old;
};

} // namespace

void CZlBase::ckWriteToClipboard(plat::CFile* file) {
    CZlEntGrp* root = thisEntGrpRoot();
    const int revision = m_iRevTarget;
    zlrec::writeU32(file, uint32_t(revision));
    theZlFont().ckWrite(file, revision);
    zlrec::writeU32(file, uint32_t(root->ckGetSelCn()));
    zlrec::writeU32(file, uint32_t(root->ckGetSelParamCn()));
    root->ckWriteZilSel(file);
}

int CZlBase::ckReadFromClipboard(plat::CFile* file) {
    CZlEntGrp* root = thisEntGrpRoot();
    if (!file || !root) return 0;
    uint32_t revision = 0, count = 0, params = 0;
    CZlFont fonts;
    if (!zlrec::readU32(file, revision) || revision < 4 || revision > uint32_t(CZlHead::kCurRevision)) return 0;
    if (!fonts.ckRead(file, int(revision))) return 0;
    if (!zlrec::readU32(file, count) || !zlrec::readU32(file, params)) return 0;
    // Every record takes at least its frame; the parameters are among the records.
    if (count > zlrec::bytesLeft(file) / kClipFrameBytes || params > count) return 0;
    const int first = root->ckGetEntCn();
    int ok = 0;
    {
        int32_t* grow = root->theEntityGrow();
        int32_t unused = 0;
        ClipRestore<int32_t> expect(grow ? *grow : unused, int32_t(count));
        ClipRestore<int32_t> layout(m_iRevFile, int32_t(revision));
        root->ckAppendEntID_Begin(int(params));
        try {
            ok = root->ckReadZil(file);
        } catch (const plat::CException&) {
            ok = 0;
        }
        root->ckAppendEntID_End();
    }
    const int last = root->ckGetEntCn() - 1;
    root->ckModifyCZlFont(first, last, fonts);
    for (int i = first; i <= last; ++i) {
        CZlEnt* e = root->ckGetEntAt(i);
        e->m_wFlag &= WORD(~_CZlEntAttr::SELMASK);
        if (!_CKMVar::sm_nMode_SelRestore) e->m_wFlag &= WORD(~_CZlEntAttr::SELBACKUP);
        // The new font may change the extent of a text.
        e->ckCalReg2D(nullptr, root);
    }
    if (last >= first) {
        root->ckIncSel(first, last);
        root->ckReGetReg2D(nullptr, 1);
    }
    return ok;
}
