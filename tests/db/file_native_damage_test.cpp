// Damaged and cut files: every prefix of a small file, a table of length fields set to
// wrong values, chunks cut short or corrupted, records a chunk skips, and random damage. All
// fail cleanly (or read what is sound) without crashes, leaks or huge allocations.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "db/file/native/container.h"
#include "tests/db/file_native_support.h"
#include "tests/tools/tvg_sample.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

using namespace nativetest;

namespace {

void put32(QByteArray& b, qsizetype at, uint32_t v) {
    plat::putLE32(reinterpret_cast<BYTE*>(b.data() + at), v);
}

QByteArray sampleFile(int extra) {
    CZlBase db(1);
    tvgsample::fill(db, extra);
    return save(db);
}

int openCount(const QByteArray& bytes, int* entities = nullptr) {
    CZlBase db(1);
    const int ok = open(db, bytes);
    if (entities) *entities = db.thisEntGrpRoot()->ckGetEntCn();
    return ok;
}

TEST(NativeDamage, EveryPrefixOfASmallFileFails) {
    const QByteArray file = sampleFile(3);
    ASSERT_EQ(openCount(file), 1);
    for (qsizetype n = 0; n < file.size(); ++n) ASSERT_EQ(openCount(file.left(n)), 0) << n;
    // The same for a revision-19 file with its framed records unpacked.
    CZlBase db(1);
    tvgsample::fill(db, 3);
    db.m_iRevTarget = 19;
    const QByteArray file19 = saveFile(db);
    ASSERT_EQ(openCount(file19), 1);
    for (qsizetype n = 0; n < file19.size(); ++n) ASSERT_EQ(openCount(file19.left(n)), 0) << n;
}

TEST(NativeDamage, WrongLengthFieldsFailCleanly) {
    const QByteArray file = sampleFile(40);
    std::vector<Section> secs;
    ASSERT_TRUE(sections(file, secs));
    const qsizetype ents = secs[3].offset;
    const qsizetype chunkAt = ents + 4;
    const uint32_t raw = le32(file, chunkAt), packed = le32(file, chunkAt + 4);
    const qsizetype head = secs[2].offset;

    struct Case {
        const char* what;
        std::function<void(QByteArray&)> damage;
    };
    const Case cases[] = {
        {"directory count 7", [](QByteArray& b) { b[0] = 7; }},
        {"revision offset beyond the file", [](QByteArray& b) { put32(b, 4, 0xFFFFFFF0u); }},
        {"revision length 0", [](QByteArray& b) { put32(b, 8, 0); }},
        {"revision length 31", [](QByteArray& b) { put32(b, 8, 31); }},
        {"head offset beyond the file", [](QByteArray& b) { put32(b, 24, 0x7FFFFFFFu); }},
        {"head length beyond the file", [](QByteArray& b) { put32(b, 28, 0xFFFFFFFFu); }},
        {"head length 0", [](QByteArray& b) { put32(b, 28, 0); }},
        {"first sub-section length huge", [head](QByteArray& b) { put32(b, head + 2, 0xFFFFFFF0u); }},
        {"entity offset beyond the file", [](QByteArray& b) { put32(b, 34, 0xFFFFFF00u); }},
        {"entity length below the carried word", [](QByteArray& b) { put32(b, 38, 3); }},
        {"entity length beyond the file", [](QByteArray& b) { put32(b, 38, 0xFFFFFFFFu); }},
        {"entity length one short", [](QByteArray& b) { put32(b, 38, le32(b, 38) - 1); }},
        {"chunk raw length 0", [chunkAt](QByteArray& b) { put32(b, chunkAt, 0); }},
        {"chunk raw length huge", [chunkAt](QByteArray& b) { put32(b, chunkAt, 0xFFFFFFFFu); }},
        {"chunk raw length beyond what its data can unpack to",
         [chunkAt, packed](QByteArray& b) { put32(b, chunkAt, packed * 1032 + 65); }},
        {"chunk raw length one more", [chunkAt, raw](QByteArray& b) { put32(b, chunkAt, raw + 1); }},
        {"chunk raw length one less", [chunkAt, raw](QByteArray& b) { put32(b, chunkAt, raw - 1); }},
        {"chunk packed length 0", [chunkAt](QByteArray& b) { put32(b, chunkAt + 4, 0); }},
        {"chunk packed length huge", [chunkAt](QByteArray& b) { put32(b, chunkAt + 4, 0xFFFFFFF0u); }},
        {"chunk packed length one more", [chunkAt, packed](QByteArray& b) { put32(b, chunkAt + 4, packed + 1); }},
        {"chunk packed length one less", [chunkAt, packed](QByteArray& b) { put32(b, chunkAt + 4, packed - 1); }},
        {"packed data corrupted", [chunkAt, packed](QByteArray& b) { b[chunkAt + 8 + packed / 2] ^= 0x5A; }},
        {"zlib checksum corrupted", [chunkAt, packed](QByteArray& b) { b[chunkAt + 8 + packed - 1] ^= 1; }},
        {"raw deflate instead of zlib", [chunkAt](QByteArray& b) { b[chunkAt + 8] = char(0x78 ^ 0x0F); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray bad = file;
        c.damage(bad);
        EXPECT_EQ(openCount(bad), 0);
    }
}

TEST(NativeDamage, RecordLengthsInsideAChunkAreChecked) {
    // A record longer than what is left of its chunk, one of length 2^32 - 1, and a type code
    // without its length: the chunk fails; it never runs into the next one.
    const QByteArray line = lineRecord(Attr{}, {}, 0, 0, 1, 1, 20);
    struct Case {
        const char* what;
        QByteArray firstChunk;
    };
    QByteArray tooLong = line;
    put32(tooLong, 1, uint32_t(line.size()));
    QByteArray huge = line;
    put32(huge, 1, 0xFFFFFFFFu);
    for (const Case& c : {Case{"too long", tooLong}, Case{"huge", huge}, Case{"type alone", line + QByteArray(1, 1)}}) {
        SCOPED_TRACE(c.what);
        CZlBase db(1);
        db.theEntityGrow() = 5;
        const QByteArray data = chunk(c.firstChunk) + chunk(line);
        plat::CMemFile f(reinterpret_cast<const BYTE*>(data.constData()), UINT(data.size()));
        EXPECT_EQ(zlnative::ckReadCelest(*db.thisEntGrpRoot(), &f, f.GetLength()), 0);
    }
}

TEST(NativeDamage, ChunksSkipUnknownRecordsAndStopAtTheExpectedCount) {
    // A code above 100 and a code without a class are passed over by their lengths.
    const QByteArray line = lineRecord(Attr{}, {}, 0, 0, 1, 1, 20);
    const QByteArray data = chunk(line + Bytes().frame(150, QByteArray("\x01\x02\x03", 3)).bytes() +
                                  Bytes().frame(8, QByteArray("xyz")).bytes() + line) +
                            chunk(line + line);
    for (const int expected : {-1, 6, 4, 3}) {
        SCOPED_TRACE(expected);
        CZlBase db(1);
        db.theEntityGrow() = expected;
        plat::CMemFile f(reinterpret_cast<const BYTE*>(data.constData()), UINT(data.size()));
        EXPECT_EQ(zlnative::ckReadCelest(*db.thisEntGrpRoot(), &f, f.GetLength()), 1);
        // The expected count counts records, the skipped ones too.
        const int lines = expected < 0 || expected >= 6 ? 4 : expected == 4 ? 2 : 1;
        EXPECT_EQ(db.thisEntGrpRoot()->ckGetEntCn(), lines);
    }
}

// The next chunk is unpacked ahead while one is read: a read that stops at the expected count
// leaves the file after the chunks it took and never sees a damaged chunk after them; with no
// worker thread the read is the same.
TEST(NativeDamage, ReadAheadLeavesTheFileAfterTheChunksTaken) {
    const QByteArray line = lineRecord(Attr{}, {}, 0, 0, 1, 1, 20);
    const QByteArray first = chunk(line + line);
    QByteArray damaged = chunk(line + line + line);
    damaged.truncate(damaged.size() - 4);
    for (const bool threads : {true, false}) {
        SCOPED_TRACE(threads);
        zlnative::ckSetThreadStartFailsForTests(!threads);
        for (const QByteArray& data : {first + chunk(line), first + damaged}) {
            CZlBase db(1);
            db.theEntityGrow() = 2;
            plat::CMemFile f(reinterpret_cast<const BYTE*>(data.constData()), UINT(data.size()));
            EXPECT_EQ(zlnative::ckReadCelest(*db.thisEntGrpRoot(), &f, f.GetLength()), 1);
            EXPECT_EQ(db.thisEntGrpRoot()->ckGetEntCn(), 2);
            EXPECT_EQ(f.GetPosition(), uint64_t(first.size()));
        }
        // Read on, the damaged chunk fails the read after the whole chunks before it.
        const QByteArray data = first + chunk(line) + damaged;
        CZlBase db(1);
        db.theEntityGrow() = -1;
        plat::CMemFile f(reinterpret_cast<const BYTE*>(data.constData()), UINT(data.size()));
        EXPECT_EQ(zlnative::ckReadCelest(*db.thisEntGrpRoot(), &f, f.GetLength()), 0);
        EXPECT_EQ(db.thisEntGrpRoot()->ckGetEntCn(), 3);
    }
    zlnative::ckSetThreadStartFailsForTests(false);
}

// Chunks of line, point, circle and arc records, some lines with properties, with a record of
// a code without a class now and then, cut into chunks as the writer flushes them; bad, when
// not negative, is the index of a line whose end is not a number (its record fails).
QByteArray mixedChunks(int n, int bad) {
    QByteArray data, raw;
    std::mt19937 rng(126);
    std::uniform_real_distribution<double> u(-1e4, 1e4);
    for (int i = 0; i < n; ++i) {
        Attr a;
        a.layer = 1 + i % 7;
        a.colour1 = 1 + i % 5;
        const double x = u(rng), y = u(rng);
        switch (i % 5) {
        case 0:
            raw += lineRecord(a, i % 15 == 0 ? Props{{QStringLiteral("n"), QString::number(i)}} : Props{}, x, y,
                              i == bad ? std::nan("") : x + 3, y - 1, 20);
            break;
        case 1: raw += pointRecord(a, x, y, i % 3, 20); break;
        case 2: raw += circleRecord(a, x, y, 1 + i % 9, 20); break;
        case 3: raw += arcRecord(a, x, y, x + 2, y, x, y + 2, 2, i % 2, 20); break;
        default: raw += i % 20 == 4 ? Bytes().frame(8, QByteArray("xyz")).bytes() : lineRecord(a, {}, x, y, y, x, 20);
        }
        if (raw.size() > qsizetype(zlnative::kChunkFlushBytes)) {
            data += chunk(raw);
            raw.clear();
        }
    }
    return data + chunk(raw);
}

struct ReadResult {
    int ok = -1;
    bool noMemory = false;
    int entities = 0;
    uint64_t position = 0;
    QByteArray written; // the group's records written again
};

ReadResult readChunks(const QByteArray& data, int expected) {
    ReadResult r;
    CZlBase db(1);
    db.theEntityGrow() = expected;
    plat::CMemFile f(reinterpret_cast<const BYTE*>(data.constData()), UINT(data.size()));
    try {
        r.ok = zlnative::ckReadCelest(*db.thisEntGrpRoot(), &f, f.GetLength());
    } catch (const plat::CMemoryException&) {
        r.noMemory = true;
    }
    r.entities = db.thisEntGrpRoot()->ckGetEntCn();
    r.position = f.GetPosition();
    plat::CMemFile out;
    zlnative::ckWriteCelest(*db.thisEntGrpRoot(), &out, false);
    r.written = QByteArray(reinterpret_cast<const char*>(out.data()), qsizetype(out.GetLength()));
    return r;
}

// Chunks unpacked ahead on a worker thread give the drawing, the result, the file position
// and the factory's failures that reading every chunk in turn (no worker thread) gives: whole
// reads, reads stopped by the expected count inside a chunk, a record that fails in a later
// chunk, and entities that cannot be made.
TEST(NativeDamage, ChunksUnpackedAheadGiveWhatReadingThemInTurnGives) {
    constexpr int kRecords = 60000;
    const QByteArray whole = mixedChunks(kRecords, -1), failing = mixedChunks(kRecords, 2 * kRecords / 3 + 5);
    ASSERT_GT(whole.size(), 0);
    struct Case {
        const char* what;
        const QByteArray& data;
        int expected;
        int createsLeft;
    };
    const Case cases[] = {
        {"whole", whole, kRecords, -1},
        {"no count", whole, -1, -1},
        {"stopped in the second chunk", whole, kRecords / 2 + 7, -1},
        {"stopped near the end", whole, kRecords - 3, -1},
        {"failing record", failing, kRecords, -1},
        {"no entity at all", whole, kRecords, 0},
        {"memory out in the second chunk", whole, kRecords, kRecords / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReadResult got[2];
        for (const bool threads : {true, false}) {
            zlnative::ckSetThreadStartFailsForTests(!threads);
            CZlEnt::s_ckFailCreateAfter(c.createsLeft);
            got[threads ? 0 : 1] = readChunks(c.data, c.expected);
            CZlEnt::s_ckFailCreateAfter(-1);
        }
        zlnative::ckSetThreadStartFailsForTests(false);
        EXPECT_EQ(got[0].ok, got[1].ok);
        EXPECT_EQ(got[0].noMemory, got[1].noMemory);
        EXPECT_EQ(got[0].entities, got[1].entities);
        EXPECT_EQ(got[0].position, got[1].position);
        EXPECT_TRUE(got[0].written == got[1].written);
        EXPECT_EQ(got[0].noMemory, c.createsLeft >= 0);
        EXPECT_EQ(got[0].ok, c.createsLeft >= 0 ? -1 : &c.data == &failing ? 0 : 1);
        if (c.createsLeft != 0) EXPECT_GT(got[0].entities, 0);
    }
}

TEST(NativeDamage, FileCutInsideItsEntitySectionKeepsWholeChunksAndFails) {
    const QByteArray file = sampleFile(60000);
    std::vector<Section> secs;
    ASSERT_TRUE(sections(file, secs));
    std::vector<qsizetype> ends; // where each chunk ends in the file
    std::vector<int> counts;     // entities in the chunks up to there
    qsizetype pos = secs[3].offset + 4;
    std::vector<QByteArray> chunks;
    ASSERT_TRUE(unpackChunks(secs[3].data.mid(4), chunks));
    ASSERT_GE(chunks.size(), 2u);
    int total = 0;
    for (const QByteArray& c : chunks) {
        pos += 8 + le32(file, pos + 4);
        ends.push_back(pos);
        CZlBase db(1);
        db.theEntityGrow() = -1;
        plat::CMemFile f(reinterpret_cast<const BYTE*>(c.constData()), UINT(c.size()));
        int left = -1;
        ASSERT_EQ(db.thisEntGrpRoot()->ckReadZilRecords(&f, 20, CZlEntGrp::ZIL_CHUNK, left), 1);
        total += db.thisEntGrpRoot()->ckGetEntCn();
        counts.push_back(total);
    }
    ASSERT_EQ(ends.back(), file.size());
    // Cut at the end of the first chunk, inside the second chunk's header, and inside its data.
    for (const qsizetype cut : {ends[0], ends[0] + 5, ends[1] - 100}) {
        SCOPED_TRACE(cut);
        int n = -1;
        EXPECT_EQ(openCount(file.left(cut), &n), 0);
        EXPECT_EQ(n, counts[0]);
    }
}

TEST(NativeDamage, RandomDamageNeverCrashes) {
    const QByteArray file = sampleFile(200);
    for (unsigned seed = 1; seed <= 300; ++seed) {
        std::mt19937 rng(seed);
        QByteArray bad = file;
        const int flips = 1 + int(rng() % 8);
        for (int k = 0; k < flips; ++k) {
            // Half of the damage hits the directory and the head, where lengths live.
            const qsizetype at = (rng() % 2) ? qsizetype(rng() % 400) : qsizetype(rng() % uint32_t(bad.size()));
            bad[at] = char(bad[at] ^ char(1 + rng() % 255));
        }
        int n = 0;
        const int ok = openCount(bad, &n);
        EXPECT_TRUE(ok == 0 || ok == 1);
        EXPECT_LE(n, 207);
    }
}

} // namespace
