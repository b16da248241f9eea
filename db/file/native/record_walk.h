#pragma once
// A bounded walk over the entity records of a native drawing or symbol file: from revision
// 20 the framed records of the packed chunks, below it the records as they lie in the file
// (u8 type, then the length: u16 below revision 4 except for type 48, else u32). Every step
// moves forward; a length running past the data, a chunk that is damaged, cut short or
// cannot be had in memory ends the walk, never an endless or backward loop.

#include "platform/win_types.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat {
class CFile;
}

namespace zlnative {

class EntRecordWalk {
public:
    // How the walk ended.
    enum class End {
        None,     // still walking
        Done,     // no record left
        Cut,      // a record or a chunk runs past the end of the data
        Damaged,  // a chunk does not unpack
        NoMemory  // a chunk could not be had in memory
    };

    // file is positioned at the first record (behind the entity count); end is where the
    // entity data ends.
    EntRecordWalk(plat::CFile* file, uint64_t end, int revision);
    // The same with the framing chosen: chunked or the records as they lie (as the members of
    // a block record do at any revision).
    EntRecordWalk(plat::CFile* file, uint64_t end, int revision, bool chunked);

    // Moves to the next record: true with type() and length(); false at the end (see end()).
    bool next();
    int type() const { return m_type; }
    uint32_t length() const { return m_len; }
    // The current record's bytes; null when they cannot be read (the walk then ends).
    const BYTE* body();
    End end() const { return m_end; }
    // Unchunked: the file position of the current record's bytes.
    uint64_t bodyPos() const { return m_bodyPos; }

private:
    bool nextInChunk();
    bool nextInFile();

    plat::CFile* m_file;
    uint64_t m_dataEnd;
    int m_rev;
    bool m_chunked;
    int m_type = -1;
    uint32_t m_len = 0;
    End m_end = End::None;
    // Chunked: the unpacked chunk and the current record's offset in it.
    std::vector<BYTE> m_chunk;
    size_t m_at = 0;
    size_t m_bodyAt = 0;
    // In the file: where the current record's bytes start, and its bytes once read.
    uint64_t m_bodyPos = 0;
    bool m_loaded = false;
    std::vector<BYTE> m_body;
};

} // namespace zlnative
