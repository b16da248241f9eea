/*
 * Puts a write buffer and a read-ahead buffer in front of another file, so that many small record
 * fields cost few disk calls. The position is kept here and the inner file is sought only just
 * before it is used. Pending writes form one contiguous run, which goes out before a read from the
 * file, a length change or a close, so the caller sees a single consistent file.
 */
#include "db/edit/undo/undo_file.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr size_t kWriteChunk = size_t(1) << 20; // written out when the buffer holds this much
constexpr size_t kReadAhead = size_t(1) << 16;
} // namespace

CKUndoFile::CKUndoFile(std::unique_ptr<plat::CFile> inner) : m_inner(std::move(inner)) {
    if (!m_inner) return;
    m_strFileName = m_inner->GetFilePath();
    try {
        m_innerLen = m_inner->GetLength();
    } catch (const plat::CFileException&) {
        m_innerLen = 0;
    }
}

// Pending writes are dropped here, not written; to keep them, call Close first.
CKUndoFile::~CKUndoFile() { Abort(); }

void CKUndoFile::Close() {
    if (!m_inner) return;
    // If this throws, the inner file stays open and owned.
    flushWrite();
    m_inner->Close();
    m_inner.reset();
}

void CKUndoFile::Abort() {
    m_wb.clear();
    m_rb.clear();
    if (m_inner) m_inner->Abort();
    m_inner.reset();
}

void CKUndoFile::flushWrite() {
    if (m_wb.empty()) return;
    if (!m_inner) {
        m_wb.clear();
        throw plat::CFileException(plat::CFileException::invalidFile, 0, m_strFileName);
    }
    // The bytes leave the buffer before the write is tried, so after a failure they are gone and a
    // later flush does not repeat them.
    std::vector<BYTE> pending;
    pending.swap(m_wb);
    try {
        m_inner->Seek(int64_t(m_wbStart), plat::CFile::begin);
        m_inner->Write(pending.data(), UINT(pending.size()));
        // Overwriting inside the file must not shorten the known length, hence the larger of the
        // two.
        m_innerLen = std::max<uint64_t>(m_innerLen, m_wbStart + pending.size());
    } catch (...) {
        // The disk file may hold part of it; its length is asked again.
        try {
            m_innerLen = m_inner->GetLength();
        } catch (...) {
        }
        throw;
    }
    // Keep the allocation for the next writes.
    pending.clear();
    m_wb.swap(pending);
}

UINT CKUndoFile::Read(void* buffer, UINT count) {
    if (!m_inner) throw plat::CFileException(plat::CFileException::invalidFile, 0, m_strFileName);
    flushWrite();
    auto* out = static_cast<BYTE*>(buffer);
    UINT done = 0;
    while (done < count) {
        // A read may span buffers: 100 bytes at 65500, with 0 to 65535 buffered, take 36 from here
        // and the other 64 after a refill.
        if (m_pos >= m_rbStart && m_pos < m_rbStart + m_rb.size()) {
            const size_t at = size_t(m_pos - m_rbStart);
            const size_t n = std::min<size_t>(count - done, m_rb.size() - at);
            std::memcpy(out + done, m_rb.data() + at, n);
            done += UINT(n);
            m_pos += n;
            continue;
        }
        // At the end of the file the loop stops, and the caller gets fewer bytes than asked for.
        if (m_pos >= m_innerLen) break;
        const UINT want = count - done;
        m_inner->Seek(int64_t(m_pos), plat::CFile::begin);
        if (want >= kReadAhead) {
            // Large reads go straight into the caller's buffer.
            const UINT got = m_inner->Read(out + done, want);
            done += got;
            m_pos += got;
            break;
        }
        m_rb.resize(kReadAhead);
        const UINT got = m_inner->Read(m_rb.data(), UINT(kReadAhead));
        m_rb.resize(got);
        m_rbStart = m_pos;
        if (got == 0) break;
    }
    return done;
}

// Bytes may only be buffered when this returns, so a disk error can surface at a later call that
// flushes.
void CKUndoFile::Write(const void* buffer, UINT count) {
    if (!m_inner) throw plat::CFileException(plat::CFileException::invalidFile, 0, m_strFileName);
    if (count == 0) return;
    // A write that does not continue the pending run sends that run out first and starts a new one
    // at the current position.
    if (!m_wb.empty() && m_pos != m_wbStart + m_wb.size()) flushWrite();
    if (m_wb.empty()) m_wbStart = m_pos;
    // What was read ahead may be overwritten now.
    if (m_pos < m_rbStart + m_rb.size() && m_pos + count > m_rbStart) m_rb.clear();
    const auto* p = static_cast<const BYTE*>(buffer);
    m_wb.insert(m_wb.end(), p, p + count);
    m_pos += count;
    if (m_wb.size() >= kWriteChunk) flushWrite();
}

uint64_t CKUndoFile::Seek(int64_t offset, UINT from) {
    int64_t base = 0;
    switch (from) {
    case plat::CFile::begin:
        break;
    case plat::CFile::current:
        base = int64_t(m_pos);
        break;
    case plat::CFile::end:
        base = int64_t(GetLength());
        break;
    default:
        throw plat::CFileException(plat::CFileException::badSeek, 0, m_strFileName);
    }
    const int64_t to = base + offset;
    // Positions before the start are refused; those past the end are accepted, and a read there
    // returns 0.
    if (to < 0 || (offset > 0 && to < base))
        throw plat::CFileException(plat::CFileException::badSeek, 0, m_strFileName);
    m_pos = uint64_t(to);
    return m_pos;
}

uint64_t CKUndoFile::GetLength() const {
    // Unwritten bytes count: with 100 on disk and 90 pending from offset 50, the length is 140.
    return std::max<uint64_t>(m_innerLen, m_wb.empty() ? 0 : m_wbStart + m_wb.size());
}

void CKUndoFile::SetLength(uint64_t newLength) {
    if (!m_inner) throw plat::CFileException(plat::CFileException::invalidFile, 0, m_strFileName);
    flushWrite();
    m_rb.clear();
    m_inner->SetLength(newLength);
    m_innerLen = newLength;
}

void CKUndoFile::Flush() { flushWrite(); }
