// The tag directory of a native drawing file: reading it and seeking its sections.

#include "db/core/head_rec.h"
#include "db/file/native/container.h"
#include "db/file/records/rec_io.h"
#include "platform/file.h"

using namespace zlrec;

// Reads, seeks and writes the tag directory: a 16-bit count, then entries of a 16-bit id, a 32-bit
// offset and a 32-bit length. A failed read leaves the list empty, since it is filled only after
// all entries' bytes have arrived. Reading consumes just the counted entries, while writing puts
// out every slot.
int CZlTag::ckRead(plat::CFile* file) {
    m_items.clear();
    uint16_t count = 0;
    if (!file || !readU16(file, count) || count < 1 || count > zlnative::kTagSlots) return 0;
    BYTE b[zlnative::kTagSlots * zlnative::kTagEntryBytes];
    if (!readExact(file, b, uint64_t(count) * zlnative::kTagEntryBytes)) return 0;
    m_items.resize(count);
    for (int i = 0; i < count; ++i) {
        const BYTE* e = b + i * zlnative::kTagEntryBytes;
        m_items[size_t(i)] = ZlFileTag{plat::getLE16(e), plat::getLE32(e + 2), plat::getLE32(e + 6)};
    }
    return 1;
}

// An offset equal to the file's length is accepted and seeks to its end.
int CZlTag::ckSeekTag(plat::CFile* file, WORD id) const {
    ZlFileTag item;
    if (!file || !ckGetTagItem(id, &item) || item.m_dwOffset > file->GetLength()) return 0;
    return file->Seek(int64_t(item.m_dwOffset), plat::CFile::begin) == item.m_dwOffset ? 1 : 0;
}

namespace zlnative {

// Unused slots go out as zeros, so the directory's size does not depend on the count.
void ckWriteTagDir(plat::CFile* file, const CZlTag& tag) {
    BYTE b[2 + kTagSlots * kTagEntryBytes] = {};
    const int count = tag.ckGetCn();
    if (count < 0 || count > kTagSlots) throw plat::CFileException(plat::CFileException::genericException);
    plat::putLE16(b, uint16_t(count));
    for (int i = 0; i < count; ++i) {
        const ZlFileTag& t = tag.m_items[size_t(i)];
        BYTE* e = b + 2 + i * kTagEntryBytes;
        plat::putLE16(e, t.m_wId);
        plat::putLE32(e + 2, t.m_dwOffset);
        plat::putLE32(e + 6, t.m_dwLength);
    }
    file->Write(b, sizeof b);
}

} // namespace zlnative
