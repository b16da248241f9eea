#pragma once
// The undo scratch file as the records see it: a file object over the file on disk that
// gathers small writes and reads in memory, so that a record of many small fields costs a
// few system calls. Seeks only move the position. Writes reach the disk file when the buffer
// fills, when the position jumps, before a read and on Flush (which does not force the data
// onto the disk). A failure of the disk file raises the file exception from the call that
// meets it; what was buffered then is dropped.

#include "platform/file.h"

#include <memory>
#include <vector>

class CKUndoFile : public plat::CFile {
public:
    // Works on inner (open for reading and writing), from its position 0.
    explicit CKUndoFile(std::unique_ptr<plat::CFile> inner);
    // Drops what is buffered and closes the disk file without raising.
    ~CKUndoFile() override;

    bool Open(const QString&, UINT, plat::CFileException* = nullptr) override { return false; }
    // Writes out the buffer and closes the disk file.
    void Close() override;
    // Drops the buffer and closes the disk file; never raises.
    void Abort() override;
    UINT Read(void* buffer, UINT count) override;
    void Write(const void* buffer, UINT count) override;
    uint64_t Seek(int64_t offset, UINT from) override;
    uint64_t GetPosition() const override { return m_pos; }
    uint64_t GetLength() const override;
    void SetLength(uint64_t newLength) override;
    // Writes out the buffer (the data reaches the system, not necessarily the disk).
    void Flush() override;
    // Whether the disk file is there.
    bool ckIsReady() const { return m_inner != nullptr; }

private:
    void flushWrite();

    std::unique_ptr<plat::CFile> m_inner;
    uint64_t m_pos = 0;
    uint64_t m_innerLen = 0;   // length of the disk file as far as known
    std::vector<BYTE> m_wb;    // bytes not yet written, from m_wbStart
    uint64_t m_wbStart = 0;
    std::vector<BYTE> m_rb;    // bytes read ahead, from m_rbStart
    uint64_t m_rbStart = 0;
};
