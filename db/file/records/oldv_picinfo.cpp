// The picture part of an old-version head.

#include "db/file/records/oldv_io.h"

#include "db/core/head.h"
#include "db/core/pic_info.h"

using namespace zlrec;

namespace {

constexpr WORD kOldVPicWindow = 0x40;
constexpr WORD kOldVPicExtents = 0x80;
constexpr WORD kOldVPicView = 0x800;
constexpr WORD kOldVPicEntCn = 0x1000;

} // namespace

int CZlPicInfo::ckWriteOldV(plat::CFile* file, CZlHead* head, WORD flags, DWORD count) const {
    // The parts follow one another in this fixed order and a clear flag leaves out its bytes
    // entirely, so a reader needs the same flag word to find the next part.
    if (flags & kOldVPicWindow) {
        writeU16(file, 1);
        writeU8(file, 1);
        for (uint16_t v : {40, 40, 9951, 6479})
            writeU16(file, v);
        for (double v : {0.0, 0.0, 1000.0, 630.0})
            writeF64(file, v);
    }
    if (flags & kOldVPicExtents) {
        // Without a head, a default reference supplies the three points, so this part takes 48
        // bytes either way.
        const CZlRef ref = head ? head->m_ref : CZlRef();
        zloldv::writePt(file, ref.m_vtBase);
        zloldv::writePt(file, ref.m_reg.vmin);
        zloldv::writePt(file, ref.m_reg.vmax);
    }
    if (flags & kOldVPicView) ckWriteOldVTI(file);
    if (flags & kOldVPicEntCn) writeU32(file, count);
    file->Seek(0, plat::CFile::end);
    return 1;
}

void CZlPicInfo::ckWriteOldVTI(plat::CFile* file) const {
    // The four low bits of m_byV go out lowest first, one u16 each: 5 gives 1, 0, 1, 0.
    for (int i = 0; i < 4; ++i)
        writeU16(file, (m_ti.m_byV >> i) & 1);
    file->Write(m_ti.m_byBlock, sizeof m_ti.m_byBlock);
    writeF64(file, 0.0);
    writeF64(file, 0.0);
}
