#pragma once
// A read-only file over bytes that someone else keeps (a record's body held in memory), and a
// bounded skip over any file: the record readers step through a body with them.

#include "platform/file.h"
#include "platform/win_types.h"

#include <cstdint>

namespace zlnative {

class BytesFile final : public plat::CFile {
public:
    BytesFile(const BYTE* data, uint64_t size) : m_data(data), m_size(size) {}
    bool Open(const QString&, UINT, plat::CFileException* = nullptr) override { return false; }
    void Close() override {}
    void Abort() override {}
    UINT Read(void* buffer, UINT count) override;
    // Writing or resizing throws accessDenied; a seek before the start or past 2^64 badSeek.
    void Write(const void*, UINT) override;
    uint64_t Seek(int64_t offset, UINT from) override;
    uint64_t GetPosition() const override { return m_pos; }
    uint64_t GetLength() const override { return m_size; }
    void SetLength(uint64_t) override;
    void Flush() override {}
    const BYTE* data() const { return m_data; }
    // Seek to a position known to lie within the bytes (no checks, no call).
    void seekWithin(uint64_t pos) { m_pos = pos; }

private:
    const BYTE* m_data;
    uint64_t m_size;
    uint64_t m_pos = 0;
};

// Moves n bytes on; false (and the position kept) when fewer than n are left.
bool skipBytes(plat::CFile* f, uint64_t n);

} // namespace zlnative
