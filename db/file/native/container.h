#pragma once
// The container of native drawing files (".tvg", also symbol files): a tag directory of up
// to six entries (u16 id, u32 offset, u32 length) after a u16 count of the entries in use,
// then the sections in directory order from offset 62: the revision text, the preview
// bitmap, the head section and the entity section. The whole-file reader and writer are
// members of CZlBase (db/core/base.h); the revision-20 entity data, packed with zlib in
// chunks, is written and read here.

#include "db/file/records/records.h"
#include "platform/win_types.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace plat {
class CArchive;
class CFile;
}
class CZlBase;
class CZlEntGrp;
class CZlTag;

namespace zlnative {

// Directory slots, bytes per entry and the offset of the first section.
constexpr int kTagSlots = 6;
constexpr int kTagEntryBytes = 10;
constexpr int kFirstSection = 2 + kTagSlots * kTagEntryBytes; // 62

// The preview: 122 x 102 pixels at 8 bits, after a 40-byte header and 256 colours.
constexpr int kPreviewWidth = 122;
constexpr int kPreviewHeight = 102;
constexpr int kPreviewInfoBytes = 40 + 1024;

// Writes the u16 count and the six entry slots of the directory (slots beyond the count
// zero) at the file's position.
void ckWriteTagDir(plat::CFile* file, const CZlTag& tag);

// The whole file as CZlBase::ckWrite writes it (directory, revision text, preview, head), with
// the entity section written by writeEntities, which gives its length.
void ckWriteFile(CZlBase& base, plat::CFile* file, const std::function<DWORD()>& writeEntities);
// While a symbol file of the database is written: the records its writer adds beyond the
// selection and the symbol, which the head counts; 0 otherwise.
int ckGetSymbExtraCn(const CZlBase& base);

// --- revision-20 entity data ---
// A chunk is u32 raw length, u32 packed length and the packed bytes (zlib format, as
// compress gives them). The writer packs the records collected in memory as soon as they
// are more than kChunkFlushBytes; a record never straddles two chunks.
constexpr uint32_t kChunkFlushBytes = 1u << 20;
// The largest raw chunk: the records that ended within kChunkFlushBytes and the one after
// them, which the writers keep within kZlRecordMax; deflate packs at most 1032 bytes into one.
constexpr uint32_t kChunkRawMax = kChunkFlushBytes + kZlFrameBytes + kZlRecordMax;
constexpr uint32_t kDeflateRatioMax = 1032;

// Packs size raw bytes as one chunk at the file's position; the bytes written. Packing
// failures raise CMemoryException, write errors the file's exceptions.
uint64_t ckWriteChunk(plat::CFile* file, const BYTE* raw, uint32_t size);

// What reading a chunk header and its data gave.
enum class ChunkRead {
    End,     // no byte left before the end
    Ok,      // raw holds the unpacked bytes
    Short,   // the file ends inside the header or the packed data
    Damaged  // sizes out of range, or the data does not unpack to the stated size
};
// Reads the chunk at the file's position; end is where the entity data ends. Sizes are
// checked against the limits and the bytes left before anything is allocated. With records
// the raw bytes must be framed entity records laid out as the writer flushes them: every
// record but the last ends within kChunkFlushBytes and the last ends with the chunk. That is
// checked on the first kChunkFlushBytes + 5 bytes before the rest is unpacked, so a chunk of
// anything else costs no more than that. Memory that cannot be had raises CMemoryException.
ChunkRead ckReadChunk(plat::CFile* file, uint64_t end, std::vector<BYTE>& raw, bool records = false);

// The revision-20 entity data of the group (or of its selected entities) at the position of
// the archive's file, after flushing the archive. While the group holds rotated print copies,
// the entities it keeps aside are written.
void ckWriteCelest(CZlEntGrp& grp, plat::CArchive& ar);
void ckWriteCelestSel(CZlEntGrp& grp, plat::CArchive& ar);
// The same on a file object.
void ckWriteCelest(CZlEntGrp& grp, plat::CFile* file, bool selOnly);
// Tests: the writers act as when no thread can start (chunks are packed in the calling
// thread).
void ckSetThreadStartFailsForTests(bool fails);

// Reads revision-20 entity data from the archive's file position to its end into the group,
// up to the group's expected entity count (theEntityGrow; negative: no limit). 1, or 0 when a
// record fails or a chunk is damaged or cut short; the entities of the chunks read before
// stay in the group.
int ckReadCelest(CZlEntGrp& grp, plat::CArchive& ar);
// The same from the file's position up to end.
int ckReadCelest(CZlEntGrp& grp, plat::CFile* file, uint64_t end);

} // namespace zlnative
