#include "db/file/native/bytes_file.h"

#include "db/file/records/rec_io.h"

#include <algorithm>
#include <cstring>

namespace zlnative {

UINT BytesFile::Read(void* buffer, UINT count) {
    if (m_pos >= m_size) return 0;
    const UINT n = UINT(std::min<uint64_t>(count, m_size - m_pos));
    // The fields of a record are a few bytes each, its head and geometry a few dozen: copied
    // without a call, those of 8 to 64 bytes as two copies of a fixed size that overlap.
    const BYTE* from = m_data + m_pos;
    auto* to = static_cast<BYTE*>(buffer);
    if (n >= 32 && n <= 64) {
        std::memcpy(to, from, 32);
        std::memcpy(to + n - 32, from + n - 32, 32);
    } else if (n >= 16 && n < 32) {
        std::memcpy(to, from, 16);
        std::memcpy(to + n - 16, from + n - 16, 16);
    } else if (n >= 8 && n < 16) {
        std::memcpy(to, from, 8);
        std::memcpy(to + n - 8, from + n - 8, 8);
    } else {
        switch (n) {
        case 1: *to = *from; break;
        case 2: std::memcpy(to, from, 2); break;
        case 4: std::memcpy(to, from, 4); break;
        default: std::memcpy(to, from, n); break;
        }
    }
    m_pos += n;
    return n;
}

void BytesFile::Write(const void*, UINT) { throw plat::CFileException(plat::CFileException::accessDenied); }

uint64_t BytesFile::Seek(int64_t offset, UINT from) {
    const int64_t base = from == begin ? 0 : from == current ? int64_t(m_pos) : int64_t(m_size);
    const int64_t to = base + offset;
    if (to < 0 || (offset > 0 && to < base)) throw plat::CFileException(plat::CFileException::badSeek);
    m_pos = uint64_t(to);
    return m_pos;
}

void BytesFile::SetLength(uint64_t) { throw plat::CFileException(plat::CFileException::accessDenied); }

bool skipBytes(plat::CFile* f, uint64_t n) {
    if (n > zlrec::bytesLeft(f)) return false;
    f->Seek(int64_t(n), plat::CFile::current);
    return true;
}

} // namespace zlnative
