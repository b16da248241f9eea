// Revision-20 entity data: framed entity records collected in memory and packed with zlib in
// chunks of a little over 1 MiB, and their reader, which unpacks the next chunk on a worker
// thread while it reads the records of one.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/file/native/bytes_file.h"
#include "db/file/native/container.h"
#include "db/file/records/rec_io.h"
#include "platform/file.h"

#include <pthread.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <exception>
#include <future>
#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

using namespace zlrec;

namespace zlnative {

namespace {

// Tests: every worker thread fails to start.
bool g_threadStartFails = false;

// Bytes of a typical record (a line), by which the array is grown for a chunk; the array
// grows further by itself when the records are smaller.
constexpr uint32_t kTypicalRecord = 64;
// The memory file of the writer starts at 2 MiB and grows by 1 MiB (1 MiB for selections).
constexpr uint32_t kGrowBytes = 1u << 20;

int revisionOf(CZlEntGrp& grp) {
    CZlBase* base = grp.thisDbBase();
    return base ? base->m_iRevTarget : CZlHead::kCurRevision;
}

// Packs raw bytes in zlib format into a buffer of zlib's bound (an incompressible chunk packs
// to more than its raw size). Failures raise CMemoryException.
std::vector<BYTE> packChunk(const BYTE* raw, uint32_t size) {
    uLongf packed = compressBound(uLong(size));
    std::vector<BYTE> out;
    try {
        out.resize(packed);
    } catch (const std::bad_alloc&) {
        throw plat::CMemoryException();
    }
    if (compress(out.data(), &packed, raw, uLong(size)) != Z_OK || packed > 0xFFFFFFFFu)
        throw plat::CMemoryException();
    out.resize(packed);
    return out;
}

void writePacked(plat::CFile* file, uint32_t size, const std::vector<BYTE>& packed) {
    BYTE head[8];
    plat::putLE32(head, size);
    plat::putLE32(head + 4, uint32_t(packed.size()));
    file->Write(head, 8);
    file->Write(packed.data(), UINT(packed.size()));
}

// Chunks are packed on worker threads while the next ones are collected, and written in
// their order: the bytes are those of packing one after another. A chunk for which no thread
// can start is packed in the calling thread.
class ChunkPipe {
public:
    explicit ChunkPipe(plat::CFile* file)
        : m_file(file), m_limit(std::max(1u, std::min(8u, std::thread::hardware_concurrency()))) {}
    ~ChunkPipe() {
        // After a failure, wait for the workers before their buffers go.
        for (Job& job : m_jobs)
            if (job.packed.valid()) job.packed.wait();
    }

    // Hands over what the memory file holds and empties it (keeping its buffer).
    void flush(plat::CMemFile& mem) {
        const uint64_t len = mem.GetLength();
        if (len == 0) return;
        if (m_jobs.size() >= m_limit) writeFront();
        Job job;
        try {
            job.raw = std::make_shared<std::vector<BYTE>>(mem.data(), mem.data() + len);
        } catch (const std::bad_alloc&) {
            throw plat::CMemoryException();
        }
        std::shared_ptr<const std::vector<BYTE>> raw = job.raw;
        try {
            if (g_threadStartFails) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
            job.packed = std::async(std::launch::async, [raw] {
                return packChunk(raw->data(), uint32_t(raw->size()));
            });
        } catch (const std::system_error&) {
            // No thread could start: the chunk is packed here.
            std::promise<std::vector<BYTE>> done;
            done.set_value(packChunk(raw->data(), uint32_t(raw->size())));
            job.packed = done.get_future();
        }
        m_jobs.push_back(std::move(job));
        mem.SetLength(0);
        mem.SeekToBegin();
    }

    void finish() {
        while (!m_jobs.empty()) writeFront();
    }

private:
    struct Job {
        std::shared_ptr<const std::vector<BYTE>> raw;
        std::future<std::vector<BYTE>> packed;
    };

    void writeFront() {
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        std::vector<BYTE> packed;
        try {
            packed = job.packed.get();
        } catch (const plat::CMemoryException&) {
            // A worker short of memory (its own arena, say): packed again here, where what
            // the workers held may have been freed.
            packed = packChunk(job.raw->data(), uint32_t(job.raw->size()));
        }
        writePacked(m_file, uint32_t(job.raw->size()), packed);
    }

    plat::CFile* m_file;
    unsigned m_limit;
    std::deque<Job> m_jobs;
};

void writeRecords(CZlEntGrp& grp, plat::CFile* file, bool selOnly) {
    plat::CMemFile mem(kGrowBytes);
    // Room for the first chunk at once.
    mem.SetLength(selOnly ? kGrowBytes : 2 * kGrowBytes);
    mem.SetLength(0);
    const int revision = revisionOf(grp);
    ChunkPipe pipe(file);
    // While the group holds rotated print copies, the unrotated entities are the drawing.
    const std::vector<CZlEnt*>& aside = grp.theEntArAside();
    const std::vector<CZlEnt*>& list = (!selOnly && !aside.empty()) ? aside : grp.theEntAr();
    for (CZlEnt* ent : list) {
        if (!ent || (selOnly && !ent->ckIsSelected())) continue;
        grp.ckWriteZilRecord(&mem, ent, ent->ckType(), revision, CZlEntGrp::ZIL_CHUNK);
        if (mem.GetLength() > kChunkFlushBytes) pipe.flush(mem);
    }
    pipe.flush(mem);
    pipe.finish();
}

} // namespace

void ckSetThreadStartFailsForTests(bool fails) { g_threadStartFails = fails; }

uint64_t ckWriteChunk(plat::CFile* file, const BYTE* raw, uint32_t size) {
    const std::vector<BYTE> packed = packChunk(raw, size);
    writePacked(file, size, packed);
    return 8 + uint64_t(packed.size());
}

namespace {

// Whether the first have bytes of a chunk of rawLen bytes hold the record frames as the writer
// flushes them: each record but the last ends within kChunkFlushBytes, the last with the
// chunk. Every record starts within kChunkFlushBytes, so have needs no more than
// kChunkFlushBytes + kZlFrameBytes bytes.
bool framesAsWritten(const BYTE* p, uint64_t have, uint64_t rawLen) {
    uint64_t start = 0;
    for (;;) {
        if (start + kZlFrameBytes > have) return false;
        const uint64_t end = start + kZlFrameBytes + plat::getLE32(p + start + 1);
        if (end == rawLen) return true;
        if (end > rawLen || end > kChunkFlushBytes) return false;
        start = end;
    }
}

// Memory for zlib's inflate state and window taken from a block made beforehand, so that a
// worker thread unpacking a chunk allocates nothing (its first allocation would reserve a
// whole malloc arena); past the block zlib's own allocator is used.
class ZArena {
public:
    ZArena() : m_block(kBytes) {}
    void reset() { m_used = 0; }
    static voidpf alloc(voidpf opaque, uInt items, uInt size) {
        auto* a = static_cast<ZArena*>(opaque);
        const size_t n = (size_t(items) * size + 15) & ~size_t(15);
        if (a->m_used + n <= a->m_block.size()) {
            voidpf p = a->m_block.data() + a->m_used;
            a->m_used += n;
            return p;
        }
        return std::calloc(items, size);
    }
    static void release(voidpf opaque, voidpf p) {
        auto* a = static_cast<ZArena*>(opaque);
        const auto* b = static_cast<const BYTE*>(p);
        if (b < a->m_block.data() || b >= a->m_block.data() + a->m_block.size()) std::free(p);
    }

private:
    // An inflate state and a 32 KiB window, with room to spare.
    static constexpr size_t kBytes = 1u << 17;
    std::vector<BYTE> m_block;
    size_t m_used = 0;
};

// Unpacks zlib data into raw, which must come out at exactly rawLen bytes; with records the
// part that holds the record frames is unpacked and checked first. With an arena, zlib's memory
// comes from it.
ChunkRead unpack(const BYTE* packed, uint32_t packedLen, uint32_t rawLen, std::vector<BYTE>& raw, bool records,
                 ZArena* arena = nullptr) {
    z_stream z{};
    if (arena) {
        arena->reset();
        z.zalloc = &ZArena::alloc;
        z.zfree = &ZArena::release;
        z.opaque = arena;
    }
    const int init = inflateInit(&z);
    if (init == Z_MEM_ERROR) throw plat::CMemoryException();
    if (init != Z_OK) return ChunkRead::Damaged;
    struct End {
        z_stream& z;
        ~End() { inflateEnd(&z); }
    } endStream{z};
    z.next_in = const_cast<Bytef*>(packed);
    z.avail_in = packedLen;
    // Unpacks on into raw up to its size; the last zlib result (with Z_FINISH never Z_OK).
    const auto fill = [&](int flush) {
        z.next_out = raw.data() + z.total_out;
        z.avail_out = uInt(raw.size() - z.total_out);
        int r;
        do
            r = inflate(&z, flush);
        while (r == Z_OK && z.avail_out > 0);
        if (r == Z_MEM_ERROR) throw plat::CMemoryException();
        return r;
    };
    try {
        if (records && rawLen > kChunkFlushBytes + kZlFrameBytes) {
            raw.resize(kChunkFlushBytes + kZlFrameBytes);
            if (fill(Z_NO_FLUSH) != Z_OK || z.avail_out != 0) return ChunkRead::Damaged;
            if (!framesAsWritten(raw.data(), raw.size(), rawLen)) return ChunkRead::Damaged;
        }
        raw.resize(rawLen);
    } catch (const std::bad_alloc&) {
        throw plat::CMemoryException();
    }
    if (fill(Z_FINISH) != Z_STREAM_END || z.total_out != rawLen) return ChunkRead::Damaged;
    if (records && rawLen <= kChunkFlushBytes + kZlFrameBytes && !framesAsWritten(raw.data(), rawLen, rawLen))
        return ChunkRead::Damaged;
    return ChunkRead::Ok;
}

} // namespace

namespace {

// A chunk's head and packed bytes read from the file; End, Short or Damaged when they are not
// there. Failures to allocate raise CMemoryException.
ChunkRead readPacked(plat::CFile* file, uint64_t end, std::vector<BYTE>& packed, uint32_t& rawLen) {
    const uint64_t pos = file->GetPosition();
    const uint64_t left = end > pos ? end - pos : 0;
    if (left == 0) return ChunkRead::End;
    if (left < 8) return ChunkRead::Short;
    uint32_t packedLen = 0;
    if (!readU32(file, rawLen) || !readU32(file, packedLen)) return ChunkRead::Short;
    if (rawLen == 0 || packedLen == 0 || rawLen > kChunkRawMax ||
        uint64_t(rawLen) > uint64_t(packedLen) * kDeflateRatioMax + 64)
        return ChunkRead::Damaged;
    if (packedLen > left - 8) return ChunkRead::Short;
    try {
        packed.resize(packedLen);
    } catch (const std::bad_alloc&) {
        throw plat::CMemoryException();
    }
    if (!readExact(file, packed.data(), packedLen)) return ChunkRead::Short;
    return ChunkRead::Ok;
}

} // namespace

ChunkRead ckReadChunk(plat::CFile* file, uint64_t end, std::vector<BYTE>& raw, bool records) {
    raw.clear();
    std::vector<BYTE> packed;
    uint32_t rawLen = 0;
    const ChunkRead head = readPacked(file, end, packed, rawLen);
    if (head != ChunkRead::Ok) return head;
    const ChunkRead r = unpack(packed.data(), uint32_t(packed.size()), rawLen, raw, records);
    if (r != ChunkRead::Ok) raw.clear();
    return r;
}

void ckWriteCelest(CZlEntGrp& grp, plat::CFile* file, bool selOnly) {
    writeRecords(grp, file, selOnly);
}

void ckWriteCelest(CZlEntGrp& grp, plat::CArchive& ar) {
    ar.Flush();
    writeRecords(grp, ar.GetFile(), false);
}

void ckWriteCelestSel(CZlEntGrp& grp, plat::CArchive& ar) {
    ar.Flush();
    writeRecords(grp, ar.GetFile(), true);
}

namespace {

// The next chunk of the file: its packed bytes are read here and unpacked on a worker thread
// while the records of the chunk before are read. What reading it raises is kept and raised
// when the chunk is taken, so the reader sees the chunks as if it read them one by one. The
// worker allocates nothing: its buffer is made here at the chunk's size, for chunks of the
// writer's size; a chunk that claims more is unpacked when taken, as it was read alone, room
// being made only once its record frames have been checked.
class ChunkAhead {
public:
    ChunkAhead(plat::CFile* file, uint64_t end) : m_file(file), m_end(end) {}

    void start() {
        m_before = m_file->GetPosition();
        m_state = ChunkRead::End;
        m_error = nullptr;
        m_packed.clear();
        m_raw.clear();
        m_workError = nullptr;
        try {
            m_state = readPacked(m_file, m_end, m_packed, m_rawLen);
            if (m_state == ChunkRead::Ok && m_rawLen <= kAheadRawMax) {
                try {
                    m_raw.reserve(m_rawLen);
                } catch (const std::bad_alloc&) {
                    throw plat::CMemoryException();
                }
                // A bare thread: a C++ thread frees its start state in the new thread, which
                // reserves a malloc arena there.
                pthread_attr_t attr;
                if (!g_threadStartFails && pthread_attr_init(&attr) == 0) {
                    pthread_attr_setstacksize(&attr, kWorkerStack);
                    m_running = pthread_create(&m_thread, &attr, &ChunkAhead::work, this) == 0;
                    pthread_attr_destroy(&attr);
                }
                // No thread could start: the chunk is unpacked when it is taken.
            }
        } catch (...) {
            m_error = std::current_exception();
        }
    }

    // The chunk started last, unpacked into raw.
    ChunkRead take(std::vector<BYTE>& raw) {
        raw.clear();
        if (m_error) std::rethrow_exception(std::exchange(m_error, nullptr));
        if (m_state != ChunkRead::Ok) return m_state;
        ChunkRead r;
        if (m_running) {
            join();
            if (m_workError) std::rethrow_exception(std::exchange(m_workError, nullptr));
            r = m_result;
        } else {
            r = unpack(m_packed.data(), uint32_t(m_packed.size()), m_rawLen, m_raw, true);
        }
        if (r == ChunkRead::Ok) std::swap(raw, m_raw);
        return r;
    }

    // The chunk started last is not wanted: the file goes back to where it began.
    void drop() {
        join();
        try {
            m_file->Seek(int64_t(m_before), plat::CFile::begin);
        } catch (const plat::CFileException&) {
            // The entities are read; where the file stands after them is nobody's concern.
        }
    }

    ~ChunkAhead() { join(); }

private:
    static void* work(void* self) {
        auto* a = static_cast<ChunkAhead*>(self);
        try {
            a->m_result = unpack(a->m_packed.data(), uint32_t(a->m_packed.size()), a->m_rawLen, a->m_raw, true, &a->m_arena);
        } catch (...) {
            a->m_workError = std::current_exception();
        }
        return nullptr;
    }
    void join() {
        if (!m_running) return;
        pthread_join(m_thread, nullptr);
        m_running = false;
    }

    static constexpr size_t kWorkerStack = size_t(1) << 18;
    static constexpr uint32_t kAheadRawMax = 2 * kChunkFlushBytes + kZlFrameBytes;
    plat::CFile* m_file;
    uint64_t m_end;
    uint64_t m_before = 0;
    ChunkRead m_state = ChunkRead::End;
    std::exception_ptr m_error;
    std::vector<BYTE> m_packed, m_raw;
    uint32_t m_rawLen = 0;
    ZArena m_arena;
    pthread_t m_thread{};
    bool m_running = false;
    ChunkRead m_result = ChunkRead::Damaged;
    std::exception_ptr m_workError;
};

int readCelestChunks(CZlEntGrp& grp, plat::CFile* file, uint64_t end) {
    const int32_t* grow = grp.theEntityGrow();
    int left = grow ? *grow : -1;
    std::vector<CZlEnt*>& ents = grp.theEntAr();
    std::vector<BYTE> raw;
    if (left == 0) return 1;
    ChunkAhead ahead(file, end);
    ahead.start();
    while (left != 0) {
        const ChunkRead r = ahead.take(raw);
        if (r == ChunkRead::End) return 1;
        if (r != ChunkRead::Ok) return 0;
        ahead.start();
        // The array grows once per chunk by about what the chunk holds.
        const size_t room = std::min<size_t>(left >= 0 ? size_t(left) : SIZE_MAX, raw.size() / kTypicalRecord);
        if (ents.size() + room > ents.capacity()) ents.reserve(std::max(ents.size() + room, ents.capacity() * 3 / 2));
        // The records are read where they were unpacked.
        BytesFile chunk(raw.data(), raw.size());
        if (!grp.ckReadZilRecords(&chunk, CZlHead::kCurRevision, CZlEntGrp::ZIL_CHUNK, left)) return 0;
    }
    ahead.drop();
    return 1;
}

} // namespace

int ckReadCelest(CZlEntGrp& grp, plat::CFile* file, uint64_t end) {
    // New identifiers: the parameter points are matched to the parameters read.
    const int opened = grp._ckReadBracketBegin();
    const int withPoints = grp.ckGetReadParamPntsCn();
    const int ok = readCelestChunks(grp, file, end);
    // Without parameter points among the entities read, the bracket need not visit them.
    grp._ckReadBracketEnd(opened, grp.ckGetReadParamPntsCn() != withPoints);
    // Symbols turn into blocks and blocks may be taken apart: with neither in the group (its
    // counters say so) nothing would change, and the pass over every entity is left out.
    const CZlGrpCn& cn = grp.theEntCn();
    if (ok && (cn.kGetSlot(CZlGrpCn::SYMB) > 0 || cn.kGetBlockCn() > 0)) grp.coConvSymbAfterRead();
    return ok;
}

int ckReadCelest(CZlEntGrp& grp, plat::CArchive& ar) {
    ar.Flush();
    plat::CFile* file = ar.GetFile();
    return ckReadCelest(grp, file, file->GetLength());
}

} // namespace zlnative
