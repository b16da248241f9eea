/*
 * Steps through records framed by a type and a length, either inside unpacked chunks held in
 * memory or directly in the file, and hands out a record's bytes on request. The constructor fixes
 * the framing; next() then advances with the matching helper, and body() gives bytes only after
 * next() has returned true. The first end reason other than None is final: it is kept in m_end,
 * and from then on next() returns false and body() returns null. Exceptions caught while advancing
 * or loading become such end reasons too.
 */
#include "db/file/native/record_walk.h"

#include "db/core/head.h"
#include "db/file/native/container.h"
#include "db/file/records/rec_io.h"
#include "db/file/records/records.h"
#include "platform/file.h"

#include <algorithm>
#include <new>

namespace zlnative {

namespace {
constexpr int kWalkTypeOle = 48;
constexpr int kWalkLongLengthFrom = 4;
} // namespace

EntRecordWalk::EntRecordWalk(plat::CFile* file, uint64_t end, int revision)
    : EntRecordWalk(file, end, revision, revision >= CZlHead::kCurRevision) {}

EntRecordWalk::EntRecordWalk(plat::CFile* file, uint64_t end, int revision, bool chunked)
    : m_file(file), m_dataEnd(end), m_rev(revision), m_chunked(chunked) {
    m_bodyPos = file ? file->GetPosition() : 0;
    // With no file the walk is over before it starts, so neither helper runs with a null pointer.
    if (!file) m_end = End::Done;
}

bool EntRecordWalk::next() {
    if (m_end != End::None) return false;
    try {
        return m_chunked ? nextInChunk() : nextInFile();
    } catch (const plat::CMemoryException&) {
        m_end = End::NoMemory;
    } catch (const std::bad_alloc&) {
        m_end = End::NoMemory;
    } catch (const plat::CException&) {
        m_end = End::Cut;
    }
    return false;
}

bool EntRecordWalk::nextInChunk() {
    // Before the first record m_type is -1 and the chunk is empty, so the loop goes straight to
    // reading a chunk.
    if (m_type >= 0) m_at = m_bodyAt + m_len;
    for (;;) {
        // A record running past its chunk ends that chunk.
        if (m_at + kZlFrameBytes <= m_chunk.size()) {
            const uint32_t len = plat::getLE32(m_chunk.data() + m_at + 1);
            // The test above guarantees a whole frame, so this subtraction cannot wrap, whatever
            // length the record claims.
            if (len <= m_chunk.size() - m_at - kZlFrameBytes) {
                m_type = m_chunk[m_at];
                m_len = len;
                m_bodyAt = m_at + kZlFrameBytes;
                return true;
            }
        }
        switch (ckReadChunk(m_file, m_dataEnd, m_chunk, true)) {
        case ChunkRead::Ok: break;
        case ChunkRead::End: m_end = End::Done; return false;
        case ChunkRead::Short: m_end = End::Cut; return false;
        case ChunkRead::Damaged: m_end = End::Damaged; return false;
        }
        m_at = 0;
    }
}

bool EntRecordWalk::nextInFile() {
    if (m_type >= 0) {
        // Behind the current record: always forward by its header at least.
        const uint64_t after = m_bodyPos + m_len;
        if (after > m_dataEnd) {
            m_end = End::Cut;
            return false;
        }
        // Seeks only when the body was skipped; after body() has read it, the position already
        // matches.
        if (m_file->GetPosition() != after) m_file->Seek(int64_t(after), plat::CFile::begin);
    }
    m_loaded = false;
    const uint64_t pos = m_file->GetPosition();
    if (pos >= m_dataEnd) {
        m_end = End::Done;
        return false;
    }
    BYTE type = 0;
    if (m_file->Read(&type, 1) != 1) {
        m_end = End::Done;
        return false;
    }
    uint32_t len = 0;
    bool ok;
    if (m_rev >= kWalkLongLengthFrom || type == kWalkTypeOle) {
        ok = zlrec::readU32(m_file, len);
    } else {
        uint16_t len16 = 0;
        ok = zlrec::readU16(m_file, len16);
        len = len16;
    }
    m_bodyPos = m_file->GetPosition();
    // The position is tested first so that the unsigned subtraction cannot wrap. With a record at
    // 100 in revision 3, type 10 and length 20, the body starts at 103 and must end by m_dataEnd,
    // 123 at the least.
    if (!ok || m_bodyPos > m_dataEnd || len > m_dataEnd - m_bodyPos) {
        m_end = End::Cut;
        return false;
    }
    m_type = type;
    m_len = len;
    return true;
}

const BYTE* EntRecordWalk::body() {
    if (m_type < 0 || m_end != End::None) return nullptr;
    if (m_chunked) return m_chunk.data() + m_bodyAt;
    if (m_loaded) return m_body.data();
    static const BYTE kNone = 0;
    // An empty body still gets a valid address, because null tells the caller that reading failed.
    if (m_len == 0) return &kNone;
    try {
        if (m_len > kZlRecordMax) {
            m_end = End::Damaged;
            return nullptr;
        }
        m_body.resize(m_len);
        if (m_file->GetPosition() != m_bodyPos) m_file->Seek(int64_t(m_bodyPos), plat::CFile::begin);
        if (!zlrec::readExact(m_file, m_body.data(), m_len)) {
            m_end = End::Cut;
            return nullptr;
        }
    } catch (const std::bad_alloc&) {
        m_end = End::NoMemory;
        return nullptr;
    } catch (const plat::CException&) {
        m_end = End::Cut;
        return nullptr;
    }
    m_loaded = true;
    return m_body.data();
}

} // namespace zlnative
