// Rewriting the attributes and properties of a native drawing file in place: the head's
// sub-sections are copied with the new records put in, the directory follows the change in
// size, and the new file replaces the old one only once it was written whole.

#include "db/core/head_io.h"
#include "db/core/head_rec.h"
#include "db/core/prop.h"
#include "db/file/native/file_att.h"
#include "platform/atomic_file.h"
#include "platform/file.h"

#include <QFileInfo>

#include <exception>
#include <vector>

namespace {

constexpr uint64_t kSubHeadBytes = 6;
constexpr uint64_t kCopyBlock = 1u << 20;

// The head section with the new records: its bytes, or false when its chain leaves it.
bool rewriteHead(const std::vector<BYTE>& head, const CZlFileAtt* att, const CZlProp* prop, int revision,
                 plat::CMemFile& out) {
    bool propsDone = false;
    uint64_t at = 0;
    while (at < head.size()) {
        if (head.size() - at < kSubHeadBytes) return false;
        const WORD id = plat::getLE16(head.data() + at);
        const uint64_t len = plat::getLE32(head.data() + at + 2);
        if (len > head.size() - at - kSubHeadBytes) return false;
        const auto copy = [&] { out.Write(head.data() + at, UINT(kSubHeadBytes + len)); };
        if (id == zlhead::SEC_FILEATT && att) {
            att->ckWrite(&out, revision);
        } else if (id == zlhead::SEC_PROP && prop) {
            // An empty list writes nothing: the sub-section goes.
            prop->ckWriteH(&out, revision);
            propsDone = true;
        } else if (id == zlhead::SEC_REF && prop && !propsDone) {
            // Properties come before the reference record.
            prop->ckWriteH(&out, revision);
            propsDone = true;
            copy();
        } else {
            copy();
        }
        at += kSubHeadBytes + len;
    }
    return true;
}

bool readAt(plat::CFile& file, uint64_t offset, BYTE* out, uint64_t n) {
    file.Seek(int64_t(offset), plat::CFile::begin);
    return file.Read(out, UINT(n)) == n;
}

} // namespace

int _kSaveZlFileAtt(const QString& path, const CZlFileAtt* att, const CZlProp* prop, int revision) {
    if (!QFileInfo(path).isFile()) return 0;
    plat::CFile file;
    if (!file.Open(path, plat::CFile::modeRead | plat::CFile::shareDenyWrite)) return 0;
    try {
        CZlTag tag;
        if (!tag.ckRead(&file)) return 0;
        ZlFileTag headItem;
        if (!tag.ckGetTagItem(CZlTag::TAG_HEAD, &headItem)) return 0;
        const uint64_t fileLen = file.GetLength();
        const uint64_t headAt = headItem.m_dwOffset;
        const uint64_t headEnd = headAt + headItem.m_dwLength;
        const uint64_t dirEnd = 2 + uint64_t(tag.ckGetCn()) * 10;
        if (headEnd > fileLen || headAt < dirEnd) return 0;

        std::vector<BYTE> head(headItem.m_dwLength);
        if (!readAt(file, headAt, head.data(), head.size())) return 0;
        plat::CMemFile newHead(4096);
        if (!rewriteHead(head, att, prop, revision, newHead)) return 0;
        const int64_t delta = int64_t(newHead.GetLength()) - int64_t(head.size());

        // The bytes before the head, with the directory following the change in size: the
        // head's length, and the offsets of the entries after it in directory order.
        std::vector<BYTE> before(headAt);
        if (!readAt(file, 0, before.data(), before.size())) return 0;
        if (delta != 0) {
            bool after = false;
            for (int i = 0; i < tag.ckGetCn(); ++i) {
                BYTE* entry = before.data() + 2 + 10 * i;
                const WORD id = plat::getLE16(entry);
                if (after) {
                    const int64_t offset = int64_t(plat::getLE32(entry + 2)) + delta;
                    if (offset < 0 || offset > int64_t(UINT32_MAX)) return 0;
                    plat::putLE32(entry + 2, uint32_t(offset));
                } else if (id == CZlTag::TAG_HEAD) {
                    const int64_t length = int64_t(headItem.m_dwLength) + delta;
                    if (length < 0 || length > int64_t(UINT32_MAX)) return 0;
                    plat::putLE32(entry + 6, uint32_t(length));
                    after = true;
                }
            }
        }

        plat::AtomicFile out(path);
        if (!out.open(QIODevice::WriteOnly)) return 0;
        out.write(reinterpret_cast<const char*>(before.data()), qint64(before.size()));
        out.write(reinterpret_cast<const char*>(newHead.data()), qint64(newHead.GetLength()));
        std::vector<BYTE> block(size_t(std::min<uint64_t>(kCopyBlock, fileLen - headEnd)));
        for (uint64_t at = headEnd; at < fileLen && out.error() == 0;) {
            const uint64_t n = std::min<uint64_t>(block.size(), fileLen - at);
            if (!readAt(file, at, block.data(), n)) return 0; // the scratch file goes with out
            out.write(reinterpret_cast<const char*>(block.data()), qint64(n));
            at += n;
        }
        file.Close();
        return out.commit() ? 1 : 0;
    } catch (const plat::CException&) {
        return 0;
    } catch (const std::exception&) {
        return 0;
    }
}
