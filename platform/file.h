#pragma once
// Files and archives with the behaviour of the framework's CFile, CMemFile and CArchive:
// byte-level Read returns the count read; Write, Seek and failures throw CFileException
// (or CMemoryException / CArchiveException); callers catch them at file boundaries.
// Values are written little-endian, field by field, never by copying structs.

#include "platform/win_types.h"

#include <QString>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace plat {

class CException {
public:
    virtual ~CException() = default;
};

class CFileException : public CException {
public:
    enum Cause { none, genericException, fileNotFound, badPath, tooManyOpenFiles, accessDenied,
                 invalidFile, removeCurrentDir, directoryFull, badSeek, hardIO, sharingViolation,
                 lockViolation, diskFull, endOfFile };
    CFileException(int cause = genericException, int osError = 0, QString fileName = {})
        : m_cause(cause), m_lOsError(osError), m_strFileName(std::move(fileName)) {}
    int m_cause;
    int m_lOsError;
    QString m_strFileName;
};

class CMemoryException : public CException {};

class CArchiveException : public CException {
public:
    enum Cause { none, genericException, readOnly, endOfFile, writeOnly, badIndex, badClass, badSchema };
    explicit CArchiveException(int cause = genericException, QString fileName = {})
        : m_cause(cause), m_strFileName(std::move(fileName)) {}
    int m_cause;
    QString m_strFileName;
};

// A file on disk.
class CFile {
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000, modeWrite = 0x0001, modeReadWrite = 0x0002,
        shareCompat = 0x0000, shareExclusive = 0x0010, shareDenyWrite = 0x0020, shareDenyRead = 0x0030,
        shareDenyNone = 0x0040, modeNoInherit = 0x0080, modeCreate = 0x1000, modeNoTruncate = 0x2000,
        typeText = 0x4000, typeBinary = 0x8000
    };
    enum SeekPosition { begin = 0, current = 1, end = 2 };

    CFile();
    CFile(const QString& fileName, UINT openFlags); // throws CFileException
    virtual ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // Opens without throwing; on failure fills *error (when given) and returns false.
    virtual bool Open(const QString& fileName, UINT openFlags, CFileException* error = nullptr);
    virtual void Close();
    virtual void Abort(); // closes, never throws
    bool IsOpen() const;

    virtual UINT Read(void* buffer, UINT count);          // count read; 0 at the end
    virtual void Write(const void* buffer, UINT count);   // throws on failure
    virtual uint64_t Seek(int64_t offset, UINT from);     // new position; throws on failure
    uint64_t SeekToBegin() { return Seek(0, begin); }
    uint64_t SeekToEnd() { return Seek(0, end); }
    virtual uint64_t GetPosition() const;
    virtual uint64_t GetLength() const;
    virtual void SetLength(uint64_t newLength);
    virtual void Flush();
    QString GetFilePath() const { return m_strFileName; }

protected:
    QString m_strFileName;

private:
    int m_fd = -1;
};

// A file in memory that grows by a step, as the framework's memory file.
class CMemFile : public CFile {
public:
    explicit CMemFile(UINT growBytes = 1024);
    // Attaches to a copy of the given bytes (read and write).
    CMemFile(const BYTE* data, UINT size, UINT growBytes = 0);
    ~CMemFile() override;

    bool Open(const QString&, UINT, CFileException* = nullptr) override { return false; }
    void Close() override;
    void Abort() override { Close(); }
    UINT Read(void* buffer, UINT count) override;
    void Write(const void* buffer, UINT count) override; // throws CMemoryException when it cannot grow
    uint64_t Seek(int64_t offset, UINT from) override;
    uint64_t GetPosition() const override { return m_nPosition; }
    uint64_t GetLength() const override { return m_nFileSize; }
    void SetLength(uint64_t newLength) override;
    void Flush() override {}

    const BYTE* data() const { return m_buffer.data(); }
    std::vector<BYTE> takeData(); // the bytes written, and the file is empty again

private:
    void growTo(uint64_t size);
    std::vector<BYTE> m_buffer;
    UINT m_nGrowBytes;
    uint64_t m_nPosition = 0;
    uint64_t m_nFileSize = 0;
};

// Buffered reading or writing over a CFile. Reads past the end throw CArchiveException(endOfFile).
class CArchive {
public:
    enum Mode { store = 0, load = 1 };
    CArchive(CFile* file, UINT mode, int bufferSize = 4096);
    ~CArchive(); // flushes a storing archive, never throws
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsLoading() const { return m_mode == load; }
    bool IsStoring() const { return m_mode == store; }
    CFile* GetFile() const { return m_file; }

    UINT Read(void* buffer, UINT count); // count read (short at the end, no exception)
    void Write(const void* buffer, UINT count);
    // Writes out the buffer; the file is left at the archive's logical position.
    void Flush();
    void Close(); // flushes and detaches
    void Abort(); // detaches without flushing

    // Little-endian values; loading past the end throws CArchiveException(endOfFile).
    CArchive& operator<<(uint8_t v);
    CArchive& operator<<(int8_t v);
    CArchive& operator<<(uint16_t v);
    CArchive& operator<<(int16_t v);
    CArchive& operator<<(uint32_t v);
    CArchive& operator<<(int32_t v);
    CArchive& operator<<(uint64_t v);
    CArchive& operator<<(int64_t v);
    CArchive& operator<<(float v);
    CArchive& operator<<(double v);
    CArchive& operator>>(uint8_t& v);
    CArchive& operator>>(int8_t& v);
    CArchive& operator>>(uint16_t& v);
    CArchive& operator>>(int16_t& v);
    CArchive& operator>>(uint32_t& v);
    CArchive& operator>>(int32_t& v);
    CArchive& operator>>(uint64_t& v);
    CArchive& operator>>(int64_t& v);
    CArchive& operator>>(float& v);
    CArchive& operator>>(double& v);

private:
    void fill(UINT wanted);
    void readExact(void* buffer, UINT count); // throws endOfFile when short
    CFile* m_file;
    UINT m_mode;
    std::vector<BYTE> m_buf;
    size_t m_cur = 0; // next byte in the buffer
    size_t m_max = 0; // bytes valid in the buffer (loading)
};

// Little-endian helpers on raw byte buffers.
inline void putLE16(BYTE* p, uint16_t v) { p[0] = BYTE(v); p[1] = BYTE(v >> 8); }
inline void putLE32(BYTE* p, uint32_t v) { for (int i = 0; i < 4; ++i) p[i] = BYTE(v >> (8 * i)); }
inline uint16_t getLE16(const BYTE* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t getLE32(const BYTE* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
void putLEDouble(BYTE* p, double v);
// Inline: record readers take several per entity.
inline double getLEDouble(const BYTE* p) {
    uint64_t bits = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&bits, p, 8);
    } else {
        for (int i = 0; i < 8; ++i)
            bits |= uint64_t(p[i]) << (8 * i);
    }
    return std::bit_cast<double>(bits);
}

} // namespace plat

// The framework's names, as the database code uses them.
using plat::CArchive;
using plat::CArchiveException;
using plat::CException;
using plat::CFile;
using plat::CFileException;
using plat::CMemFile;
using plat::CMemoryException;
