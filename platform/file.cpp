/*
 * Implements the disk file, the memory file and the buffered archive on top of POSIX descriptors
 * and a byte vector. An archive reaches its file through the virtual Read, Write and Seek, so the
 * same loading and storing code runs on either kind. Failed system calls are turned into
 * exceptions that carry both a framework cause and the errno value. Values pass through an archive
 * as little-endian bytes. The file must outlive an archive still attached to it, because Flush,
 * Close and the archive's destructor may use it.
 */
#include "platform/file.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {
namespace {

// The framework's cause for a POSIX error.
int causeOf(int err) {
    // Errors without a case of their own end as genericException; the exact errno still travels
    // beside the cause in the exception. EISDIR matters to Open, which sets it itself for a
    // directory.
    switch (err) {
    case ENOENT:
        return CFileException::fileNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case EBADF:
        return CFileException::accessDenied;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EINVAL:
        return CFileException::badPath;
    case EMFILE:
    case ENFILE:
        return CFileException::tooManyOpenFiles;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return CFileException::diskFull;
    case EIO:
        return CFileException::hardIO;
    case EWOULDBLOCK:
        return CFileException::lockViolation;
    default:
        return CFileException::genericException;
    }
}

// Being noreturn lets Seek leave its local variable unset in the default case, since control does
// not come back from here.
[[noreturn]] void throwFile(int cause, int err, const QString& name) {
    throw CFileException(cause, err, name);
}
[[noreturn]] void throwErrno(const QString& name) {
    // Copied first, because any later library call may overwrite errno. Call this directly after
    // the failing system call for the same reason.
    const int err = errno;
    throwFile(causeOf(err), err, name);
}

} // namespace

// ---------------------------------------------------------------- CFile

CFile::CFile() = default;

// If this throws, the destructor does not run, so it relies on Open leaving no descriptor behind
// when it fails.
CFile::CFile(const QString& fileName, UINT openFlags) {
    CFileException e;
    if (!Open(fileName, openFlags, &e)) throw e;
}

CFile::~CFile() {
    if (m_fd >= 0) ::close(m_fd);
}

// Reopening drops the old descriptor without reporting its close errors. The name is stored before
// any check, so it stays set even when the open fails, while m_fd is assigned only once every
// check has passed.
bool CFile::Open(const QString& fileName, UINT openFlags, CFileException* error) {
    if (m_fd >= 0) Abort();
    m_strFileName = fileName;
    auto fail = [&](int cause, int err) {
        if (error) *error = CFileException(cause, err, fileName);
        return false;
    };
    if (fileName.isEmpty()) return fail(CFileException::badPath, ENOENT);

    int flags = O_CLOEXEC;
    // The low two bits hold the access mode: 0, 1 and 2 are valid and 3 is refused.
    switch (openFlags & 3) {
    case modeRead:
        flags |= O_RDONLY;
        break;
    case modeWrite:
        flags |= O_WRONLY;
        break;
    case modeReadWrite:
        flags |= O_RDWR;
        break;
    default:
        return fail(CFileException::badPath, EINVAL);
    }
    // Without modeCreate a missing file is an error and an existing one keeps its content. With
    // it, an existing file is emptied unless modeNoTruncate is also given.
    if (openFlags & modeCreate) {
        flags |= O_CREAT;
        if (!(openFlags & modeNoTruncate)) flags |= O_TRUNC;
    }
    // Share flags have no POSIX counterpart; other processes are not locked out.
    const QByteArray native = QFile::encodeName(fileName);
    int fd;
    do {
        fd = ::open(native.constData(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // Saved before the folder check, whose own file system calls may change errno.
        const int err = errno;
        // As on Windows, a missing folder is a bad path and only a missing file is "not found".
        if (err == ENOENT && !QFileInfo(QFileInfo(fileName).absolutePath()).isDir())
            return fail(CFileException::badPath, err);
        return fail(causeOf(err), err);
    }
    struct stat st {};
    // POSIX lets a directory be opened read-only, so it has to be refused here. If fstat itself
    // fails, the zeroed st does not look like a directory and errno supplies the error, read
    // before the close can change it.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        const int err = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(fd);
        return fail(causeOf(err), err);
    }
    m_fd = fd;
    if (error) *error = CFileException(CFileException::none, 0, fileName);
    return true;
}

void CFile::Close() {
    if (m_fd < 0) return;
    const int fd = m_fd;
    // Cleared before closing, so that an exception leaves the object closed and the destructor
    // does not close the same number again, which might by then belong to another file. EINTR
    // counts as closed because Linux has released the descriptor by then.
    m_fd = -1;
    if (::close(fd) != 0 && errno != EINTR) throwErrno(m_strFileName);
}

void CFile::Abort() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

bool CFile::IsOpen() const {
    return m_fd >= 0;
}

UINT CFile::Read(void* buffer, UINT count) {
    if (m_fd < 0) throwFile(CFileException::invalidFile, EBADF, m_strFileName);
    auto* p = static_cast<char*>(buffer);
    UINT done = 0;
    // One read may deliver less than asked, so the loop goes on until count is reached or a read
    // returns 0. A short result therefore means the end of the file; an error after some bytes
    // throws and their count is lost.
    while (done < count) {
        const ssize_t r = ::read(m_fd, p + done, count - done);
        if (r < 0) {
            if (errno == EINTR) continue;
            throwErrno(m_strFileName);
        }
        if (r == 0) break;
        done += UINT(r);
    }
    return done;
}

void CFile::Write(const void* buffer, UINT count) {
    if (m_fd < 0) throwFile(CFileException::invalidFile, EBADF, m_strFileName);
    const auto* p = static_cast<const char*>(buffer);
    UINT done = 0;
    while (done < count) {
        const ssize_t r = ::write(m_fd, p + done, count - done);
        if (r < 0) {
            if (errno == EINTR) continue;
            throwErrno(m_strFileName);
        }
        // A write that makes no progress is reported as a full disk; otherwise the loop would spin
        // forever.
        if (r == 0) throwFile(CFileException::diskFull, ENOSPC, m_strFileName);
        done += UINT(r);
    }
}

uint64_t CFile::Seek(int64_t offset, UINT from) {
    if (m_fd < 0) throwFile(CFileException::invalidFile, EBADF, m_strFileName);
    int whence;
    switch (from) {
    case begin:
        whence = SEEK_SET;
        break;
    case current:
        whence = SEEK_CUR;
        break;
    case end:
        whence = SEEK_END;
        break;
    default:
        throwFile(CFileException::badSeek, EINVAL, m_strFileName);
    }
    // A target beyond the end is accepted and does not change the length; a negative resulting
    // position fails as badSeek.
    const off_t r = ::lseek(m_fd, off_t(offset), whence);
    if (r < 0) throwFile(CFileException::badSeek, errno, m_strFileName);
    return uint64_t(r);
}

uint64_t CFile::GetPosition() const {
    if (m_fd < 0) throwFile(CFileException::invalidFile, EBADF, m_strFileName);
    const off_t r = ::lseek(m_fd, 0, SEEK_CUR);
    if (r < 0) throwErrno(m_strFileName);
    return uint64_t(r);
}

uint64_t CFile::GetLength() const {
    if (m_fd < 0) throwFile(CFileException::invalidFile, EBADF, m_strFileName);
    struct stat st {};
    if (::fstat(m_fd, &st) != 0) throwErrno(m_strFileName);
    return uint64_t(st.st_size);
}

void CFile::SetLength(uint64_t newLength) {
    if (m_fd < 0) throwFile(CFileException::invalidFile, EBADF, m_strFileName);
    // A larger value would turn negative in the cast to off_t.
    if (newLength > uint64_t(std::numeric_limits<off_t>::max()))
        throwFile(CFileException::badSeek, EINVAL, m_strFileName);
    while (::ftruncate(m_fd, off_t(newLength)) != 0) {
        if (errno != EINTR) throwErrno(m_strFileName);
    }
}

// A closed file is ignored here, whereas Read and Write throw. EINVAL and EROFS mean the
// descriptor does not support syncing, so they are not treated as lost data.
void CFile::Flush() {
    if (m_fd < 0) return;
    // Nothing is buffered in the process; push the data to the disk as the framework does.
    if (::fdatasync(m_fd) != 0 && errno != EINVAL && errno != EROFS) throwErrno(m_strFileName);
}

// ---------------------------------------------------------------- CMemFile

CMemFile::CMemFile(UINT growBytes) : m_nGrowBytes(growBytes) {}

// A null pointer gives an empty file whatever the size. With a growth step of 0 the file can be
// rewritten within its buffer but not extended past it.
CMemFile::CMemFile(const BYTE* data, UINT size, UINT growBytes)
    : m_buffer(data, data + (data ? size : 0)), m_nGrowBytes(growBytes), m_nFileSize(data ? size : 0) {}

CMemFile::~CMemFile() = default;

void CMemFile::Close() {
    m_buffer = {};
    m_nPosition = 0;
    m_nFileSize = 0;
}

// Enlarges the buffer, not the file length, and never shrinks it. The size is rounded up to whole
// steps: from an empty buffer with a step of 1024, a request for 1500 needs (1500 + 1023) / 1024 =
// 2 steps, giving 2048 bytes. When rounding would pass the 32-bit limit, the exact size is used.
void CMemFile::growTo(uint64_t size) {
    if (size <= m_buffer.size()) return;
    // The framework's memory files are limited to 32-bit sizes.
    if (m_nGrowBytes == 0 || size > std::numeric_limits<UINT>::max()) throw CMemoryException();
    uint64_t newSize = m_buffer.size();
    const uint64_t steps = (size - newSize + m_nGrowBytes - 1) / m_nGrowBytes;
    newSize += steps * m_nGrowBytes;
    if (newSize > std::numeric_limits<UINT>::max()) newSize = size;
    // Allocation failures are translated so callers need to catch just the framework's type; the
    // old buffer stays intact.
    try {
        m_buffer.resize(size_t(newSize));
    } catch (const std::bad_alloc&) {
        throw CMemoryException();
    } catch (const std::length_error&) {
        throw CMemoryException();
    }
}

UINT CMemFile::Read(void* buffer, UINT count) {
    // The position may lie past the end after a Seek; testing it first keeps the subtraction below
    // from wrapping.
    if (m_nPosition >= m_nFileSize || count == 0) return 0;
    const UINT n = UINT(std::min<uint64_t>(count, m_nFileSize - m_nPosition));
    std::memcpy(buffer, m_buffer.data() + m_nPosition, n);
    m_nPosition += n;
    return n;
}

void CMemFile::Write(const void* buffer, UINT count) {
    if (count == 0) return;
    const uint64_t end = m_nPosition + count;
    // Grows before the position or length changes, so a failed growth leaves the file as it was.
    growTo(end);
    std::memcpy(m_buffer.data() + m_nPosition, buffer, count);
    m_nPosition = end;
    if (m_nPosition > m_nFileSize) m_nFileSize = m_nPosition;
}

uint64_t CMemFile::Seek(int64_t offset, UINT from) {
    int64_t base;
    switch (from) {
    case begin:
        base = 0;
        break;
    case current:
        base = int64_t(m_nPosition);
        break;
    case end:
        base = int64_t(m_nFileSize);
        break;
    default:
        throw CFileException(CFileException::badSeek, EINVAL);
    }
    const int64_t pos = base + offset;
    if (pos < 0) throw CFileException(CFileException::badSeek, EINVAL);
    // May exceed the file size; the buffer is not grown until a Write or SetLength needs it.
    m_nPosition = uint64_t(pos);
    return m_nPosition;
}

void CMemFile::SetLength(uint64_t newLength) {
    growTo(newLength);
    // Bytes from before an earlier shrink may still be in the buffer, so the newly exposed range
    // is zeroed explicitly.
    if (newLength > m_nFileSize)
        std::fill(m_buffer.begin() + m_nFileSize, m_buffer.begin() + newLength, BYTE(0));
    if (m_nPosition > newLength) m_nPosition = newLength;
    m_nFileSize = newLength;
}

std::vector<BYTE> CMemFile::takeData() {
    std::vector<BYTE> out = std::move(m_buffer);
    // Cuts off the spare room left by step-wise growth. This must come before Close, which resets
    // the length.
    out.resize(size_t(m_nFileSize));
    Close();
    return out;
}

// ---------------------------------------------------------------- CArchive

CArchive::CArchive(CFile* file, UINT mode, int bufferSize)
    : m_file(file), m_mode(mode & load), m_buf(size_t(std::max(bufferSize, 64))) {}

// Only pending output is handled. A loading archive destroyed without Close or Flush leaves the
// file beyond the bytes it has read ahead.
CArchive::~CArchive() {
    if (m_file && IsStoring() && m_cur > 0) {
        try {
            Flush();
        } catch (...) {
            // A destructor cannot report; callers that care call Close.
        }
    }
}

void CArchive::Flush() {
    if (!m_file) return;
    if (IsStoring()) {
        if (m_cur > 0) {
            const UINT n = UINT(m_cur);
            // Reset before writing, so that if the write throws, the destructor finds nothing
            // pending and does not send the same bytes twice.
            m_cur = 0;
            m_file->Write(m_buf.data(), n);
        }
    } else if (m_max > m_cur) {
        // Give back the bytes read ahead so the file stands at the archive's position.
        m_file->Seek(-int64_t(m_max - m_cur), CFile::current);
        // Dropped only after the seek succeeded. With m_cur at 100 and m_max at 4096, the file has
        // moved back 3996 bytes.
        m_cur = m_max = 0;
    } else {
        m_cur = m_max = 0;
    }
}

void CArchive::Close() {
    Flush();
    m_file = nullptr;
}

void CArchive::Abort() {
    m_file = nullptr;
    m_cur = m_max = 0;
}

// Each pass asks for all the free room, and the loop stops once `wanted` bytes are there. Limiting
// `wanted` to the buffer size guarantees that it can be reached; ending with fewer means the file
// is exhausted.
void CArchive::fill(UINT wanted) {
    // Keep what is left, then read as much as the buffer holds (at least `wanted` if possible).
    const size_t left = m_max - m_cur;
    if (left > 0 && m_cur > 0) std::memmove(m_buf.data(), m_buf.data() + m_cur, left);
    m_cur = 0;
    m_max = left;
    if (wanted > m_buf.size()) wanted = UINT(m_buf.size());
    while (m_max < wanted) {
        const UINT r = m_file->Read(m_buf.data() + m_max, UINT(m_buf.size() - m_max));
        if (r == 0) break;
        m_max += r;
    }
}

// Empties the buffer first, then refills it or bypasses it. With a 4096-byte buffer holding 10
// bytes, a request for 5000 copies 10 and reads 4990 directly, while a request for 4000 copies 10,
// refills and copies 3990.
UINT CArchive::Read(void* buffer, UINT count) {
    if (!m_file) throw CArchiveException(CArchiveException::genericException);
    if (IsStoring()) throw CArchiveException(CArchiveException::writeOnly, m_file->GetFilePath());
    auto* out = static_cast<BYTE*>(buffer);
    UINT done = 0;
    while (done < count) {
        if (m_cur == m_max) {
            const UINT rest = count - done;
            if (rest >= m_buf.size()) {
                // Large reads go straight to the caller.
                const UINT r = m_file->Read(out + done, rest);
                done += r;
                break;
            }
            fill(rest);
            if (m_max == 0) break;
        }
        const UINT n = UINT(std::min<size_t>(count - done, m_max - m_cur));
        std::memcpy(out + done, m_buf.data() + m_cur, n);
        m_cur += n;
        done += n;
    }
    return done;
}

void CArchive::Write(const void* buffer, UINT count) {
    if (!m_file) throw CArchiveException(CArchiveException::genericException);
    if (IsLoading()) throw CArchiveException(CArchiveException::readOnly, m_file->GetFilePath());
    const auto* in = static_cast<const BYTE*>(buffer);
    if (count >= m_buf.size()) {
        // Earlier small writes must reach the file before this block, or the order of the bytes
        // would change.
        Flush();
        m_file->Write(in, count);
        return;
    }
    while (count > 0) {
        const UINT n = UINT(std::min<size_t>(count, m_buf.size() - m_cur));
        std::memcpy(m_buf.data() + m_cur, in, n);
        m_cur += n;
        in += n;
        count -= n;
        // Flushing as soon as the buffer is full leaves room for the next pass, so n is never 0.
        if (m_cur == m_buf.size()) Flush();
    }
}

// The bytes that were available are already consumed when this throws, so the archive does not
// return to the start of the value.
void CArchive::readExact(void* buffer, UINT count) {
    if (Read(buffer, count) != count)
        throw CArchiveException(CArchiveException::endOfFile, m_file ? m_file->GetFilePath() : QString());
}

namespace {
// Lowest byte first, whatever the machine's own order: a uint16_t of 0x1234 is written as 34 12.
// Signed values are passed in as the unsigned type of the same width.
template <typename U> void storeLE(CArchive& ar, U v) {
    BYTE b[sizeof(U)];
    for (size_t i = 0; i < sizeof(U); ++i)
        b[i] = BYTE(uint64_t(v) >> (8 * i));
    ar.Write(b, sizeof(U));
}
// Reverses storeLE; b must hold sizeof(U) bytes.
template <typename U> U decodeLE(const BYTE* b) {
    uint64_t v = 0;
    for (size_t i = 0; i < sizeof(U); ++i)
        v |= uint64_t(b[i]) << (8 * i);
    return U(v);
}
} // namespace

CArchive& CArchive::operator<<(uint8_t v) {
    storeLE(*this, v);
    return *this;
}
CArchive& CArchive::operator<<(int8_t v) {
    storeLE(*this, uint8_t(v));
    return *this;
}
CArchive& CArchive::operator<<(uint16_t v) {
    storeLE(*this, v);
    return *this;
}
CArchive& CArchive::operator<<(int16_t v) {
    storeLE(*this, uint16_t(v));
    return *this;
}
CArchive& CArchive::operator<<(uint32_t v) {
    storeLE(*this, v);
    return *this;
}
CArchive& CArchive::operator<<(int32_t v) {
    storeLE(*this, uint32_t(v));
    return *this;
}
CArchive& CArchive::operator<<(uint64_t v) {
    storeLE(*this, v);
    return *this;
}
CArchive& CArchive::operator<<(int64_t v) {
    storeLE(*this, uint64_t(v));
    return *this;
}
CArchive& CArchive::operator<<(float v) {
    // The bit pattern is copied, not converted, so the value comes back exactly.
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    storeLE(*this, bits);
    return *this;
}
CArchive& CArchive::operator<<(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    storeLE(*this, bits);
    return *this;
}

// T is the caller's type and U the unsigned type of the same width. For int16_t the bytes FE FF
// decode to 0xFFFE and become -2. Since the bytes land in a local array, v keeps its old value if
// readExact throws.
#define TVAN_LOAD_LE(T, U)                                                                                   \
    CArchive& CArchive::operator>>(T& v) {                                                                   \
        BYTE b[sizeof(U)];                                                                                   \
        readExact(b, sizeof(U));                                                                             \
        v = T(decodeLE<U>(b));                                                                               \
        return *this;                                                                                        \
    }
TVAN_LOAD_LE(uint8_t, uint8_t)
TVAN_LOAD_LE(int8_t, uint8_t)
TVAN_LOAD_LE(uint16_t, uint16_t)
TVAN_LOAD_LE(int16_t, uint16_t)
TVAN_LOAD_LE(uint32_t, uint32_t)
TVAN_LOAD_LE(int32_t, uint32_t)
TVAN_LOAD_LE(uint64_t, uint64_t)
TVAN_LOAD_LE(int64_t, uint64_t)
#undef TVAN_LOAD_LE

CArchive& CArchive::operator>>(float& v) {
    BYTE b[4];
    readExact(b, 4);
    const uint32_t bits = decodeLE<uint32_t>(b);
    std::memcpy(&v, &bits, 4);
    return *this;
}
CArchive& CArchive::operator>>(double& v) {
    BYTE b[8];
    readExact(b, 8);
    const uint64_t bits = decodeLE<uint64_t>(b);
    std::memcpy(&v, &bits, 8);
    return *this;
}

// ---------------------------------------------------------------- helpers

void putLEDouble(BYTE* p, double v) {
    // Same layout as the archive's double: 1.0 gives six zero bytes, then F0 3F. p needs room for
    // 8 bytes.
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    for (int i = 0; i < 8; ++i)
        p[i] = BYTE(bits >> (8 * i));
}

} // namespace plat
