// Reading native files when memory runs short and when a file's counts and sizes ask for more
// than its bytes hold: an allocation failure fails the whole read (never a partial drawing
// read as a success, never an abort), under an address-space limit in a child process and by
// a failure injected at the entity factory; chunks are bounded by what the writer makes.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "db/core/nurbs.h"
#include "db/file/native/container.h"
#include "tests/db/file_native_support.h"
#include "tests/support/sanitizer.h"
#include "tests/support/test_env.h"
#include "tests/tools/tvg_sample.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <limits>
#include <vector>

using namespace nativetest;

namespace {

using tvtest::kAddressSanitizer;

struct LimitedRun {
    int status = -1; // -1: killed by a signal or did not finish
    QString out;
};

// tvg_tool read under an address-space limit in kB (0: none).
LimitedRun readWithLimit(const QString& file, long limitKb) {
    QProcess p;
    p.setChildProcessModifier([limitKb] {
        if (limitKb <= 0) return;
        rlimit r{};
        r.rlim_cur = r.rlim_max = rlim_t(limitKb) * 1024;
        ::setrlimit(RLIMIT_AS, &r);
    });
    p.start(QStringLiteral(TVG_TOOL), {QStringLiteral("read"), file});
    LimitedRun r;
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return r;
}

long field(const QString& out, const char* name) {
    const QRegularExpression re(QStringLiteral("^%1: (\\d+)").arg(QLatin1String(name)),
                                QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = re.match(out);
    return m.hasMatch() ? m.captured(1).toLong() : -1;
}

// A drawing of n lines.
void fillLines(CZlBase& db, int n) {
    CZlEntGrp* g = db.thisEntGrpRoot();
    for (int i = 0; i < n; ++i) g->ckInc(new CZlLine(_CZlEntAttr{}, {i * 1.0, 0.0}, {i * 1.0, 5.0}), 0, 0, nullptr);
}

class FactoryHook {
public:
    explicit FactoryHook(int after) { CZlEnt::s_ckFailCreateAfter(after); }
    ~FactoryHook() { CZlEnt::s_ckFailCreateAfter(-1); }
    FactoryHook(const FactoryHook&) = delete;
    FactoryHook& operator=(const FactoryHook&) = delete;
};

// The u32 entity count of a revision-20 file: the last field of the picture information
// before its two (empty) save folders.
qsizetype entityCountAt(const QByteArray& file) {
    std::vector<Section> secs;
    if (!sections(file, secs)) return -1;
    const auto* p = reinterpret_cast<const BYTE*>(file.constData());
    qsizetype at = secs[2].offset;
    const qsizetype end = at + secs[2].length;
    while (at + 6 <= end) {
        const int id = plat::getLE16(p + at);
        const qsizetype len = qsizetype(plat::getLE32(p + at + 2));
        if (id == 1) return at + 6 + len - 8 - 4;
        at += 6 + len;
    }
    return -1;
}

// A revision-20 file of the lines whose entity count says count and whose entity data is
// the given chunks after the carried word.
QByteArray withEntityData(int lines, uint32_t count, const QByteArray& chunks) {
    CZlBase db(1);
    fillLines(db, lines);
    QByteArray file = save(db);
    const qsizetype countAt = entityCountAt(file);
    EXPECT_GT(countAt, 0);
    EXPECT_EQ(plat::getLE32(reinterpret_cast<const BYTE*>(file.constData() + countAt)), uint32_t(lines));
    plat::putLE32(reinterpret_cast<BYTE*>(file.data() + countAt), count);
    std::vector<Section> secs;
    EXPECT_TRUE(sections(file, secs));
    EXPECT_EQ(secs.back().id, 3);
    file.truncate(secs.back().offset + 4);
    file += chunks;
    const qsizetype lengthAt = 2 + qsizetype(secs.size() - 1) * 10 + 6;
    plat::putLE32(reinterpret_cast<BYTE*>(file.data() + lengthAt), uint32_t(4 + chunks.size()));
    return file;
}

// A chunk of the pieces, each repeated its number of times, packed as it streams (no buffer of
// the whole raw data is made).
QByteArray streamedChunk(const std::vector<std::pair<QByteArray, int>>& pieces) {
    z_stream z{};
    EXPECT_EQ(deflateInit(&z, 1), Z_OK);
    QByteArray packed;
    std::vector<Bytef> out(1 << 16);
    uint64_t raw = 0;
    const auto feed = [&](const QByteArray& bytes, int flush) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
        z.avail_in = uInt(bytes.size());
        raw += uint64_t(bytes.size());
        do {
            z.next_out = out.data();
            z.avail_out = uInt(out.size());
            deflate(&z, flush);
            packed.append(reinterpret_cast<const char*>(out.data()), qsizetype(out.size() - z.avail_out));
        } while (z.avail_out == 0);
    };
    for (const auto& [bytes, times] : pieces)
        for (int i = 0; i < times; ++i) feed(bytes, Z_NO_FLUSH);
    feed(QByteArray(), Z_FINISH);
    deflateEnd(&z);
    return Bytes().u32(uint32_t(raw)).u32(uint32_t(packed.size())).raw(packed);
}

QByteArray repeatedChunk(const QByteArray& unit, int times) { return streamedChunk({{unit, times}}); }

TEST(NativeMemory, NoMemoryForAnEntityFailsTheWholeRead) {
    constexpr int kLines = 3000;
    for (int rev : {20, 19, 12}) {
        CZlBase db(1);
        fillLines(db, kLines);
        db.m_iRevTarget = rev;
        const QByteArray file = save(db);
        for (int after : {0, 1, kLines / 2, kLines - 1}) {
            SCOPED_TRACE(testing::Message() << "revision " << rev << ", failing after " << after);
            CZlBase back(1);
            {
                FactoryHook hook(after);
                EXPECT_THROW(open(back, file), plat::CMemoryException);
            }
            // Nothing of the drawing stays, and the database reads again once memory is back.
            EXPECT_EQ(back.thisEntGrpRoot()->ckGetEntCn(), 0);
            EXPECT_EQ(back.thisEntGrpRoot()->theEntCn().kGetCn(1), 0);
            EXPECT_EQ(back.theEntityGrow(), 0);
            EXPECT_EQ(open(back, file), 1);
            EXPECT_EQ(back.thisEntGrpRoot()->ckGetEntCn(), kLines);
        }
        FactoryHook enough(kLines);
        CZlBase back(1);
        EXPECT_EQ(open(back, file), 1);
        EXPECT_EQ(back.thisEntGrpRoot()->ckGetEntCn(), kLines);
    }
}

TEST(NativeMemory, ReadingUnderAnAddressSpaceLimitFailsWholeOrReadsEverything) {
    if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit leaves";
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("big.tvg"));
    constexpr int kExtra = 200000;
    {
        CZlBase db(1);
        tvgsample::fill(db, kExtra);
        plat::CFile f(file, plat::CFile::modeCreate | plat::CFile::modeWrite);
        plat::CArchive ar(&f, plat::CArchive::store);
        db.ckWrite(ar);
        ar.Close();
    }
    const long all = kExtra + tvgsample::kPrimitiveKinds;
    const LimitedRun free = readWithLimit(file, 0);
    ASSERT_EQ(free.status, 0) << free.out.toStdString();
    ASSERT_EQ(field(free.out, "entities"), all);
    const long before = field(free.out, "memory before read"), peak = field(free.out, "peak memory");
    ASSERT_GT(before, 0);
    ASSERT_GT(peak, before);
    // Limits from just above what the tool holds before reading up to its peak: each run reads
    // everything or reports that memory ran out; none reads part of the drawing as a success
    // or dies.
    int failed = 0;
    constexpr int kSteps = 12;
    for (int k = 0; k <= kSteps; ++k) {
        const long limit = before + 2048 + (peak - before) * k / kSteps;
        SCOPED_TRACE(testing::Message() << "limit " << limit << " kB");
        const LimitedRun r = readWithLimit(file, limit);
        ASSERT_NE(r.status, -1) << r.out.toStdString();
        if (r.status == 3) continue; // the tool itself had no memory left before reading
        if (r.status == 0) {
            EXPECT_TRUE(r.out.contains(QStringLiteral("read: ok\n")));
            EXPECT_EQ(field(r.out, "entities"), all);
        } else {
            ++failed;
            EXPECT_EQ(r.status, 1);
            EXPECT_TRUE(r.out.contains(QStringLiteral("read: no memory\n"))) << r.out.toStdString();
            EXPECT_EQ(field(r.out, "entities"), 0);
        }
    }
    EXPECT_GT(failed, 0);
}

TEST(NativeMemory, CraftedCountsAndChunksAreRefusedWithoutTheirMemory) {
    if (kAddressSanitizer) GTEST_SKIP() << "the peak address space is what is measured";
    QTemporaryDir dir;
    const QByteArray line = lineRecord(Attr{}, {}, 0, 0, 1, 1, 20);
    QByteArray lines;
    while (lines.size() < (1 << 20)) lines += line;
    struct Case {
        const char* what;
        QByteArray data;
        bool opens;
    };
    const QByteArray unit = lines.left(line.size() * 1024);
    const Case cases[] = {
        // The count asks for 2^31 - 1 entities; the data holds three.
        {"count beyond the data", chunk(line + line + line), true},
        // A chunk that unpacks to 255 MiB of line records, and one of 256 MiB of zeros.
        {"255 MiB of lines", repeatedChunk(unit, int((255 << 20) / unit.size())), false},
        {"256 MiB of zeros", repeatedChunk(QByteArray(1 << 16, '\0'), 4096), false},
        // Within the size a chunk may have, but not records as the writer flushes them.
        {"48 MiB of zeros", repeatedChunk(QByteArray(1 << 16, '\0'), 768), false},
        {"48 MiB of lines", repeatedChunk(unit, int((48 << 20) / unit.size())), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(QStringLiteral("crafted.tvg"));
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            const QByteArray bytes = withEntityData(3, 0x7FFFFFFFu, c.data);
            ASSERT_EQ(f.write(bytes), bytes.size());
        }
        const LimitedRun r = readWithLimit(path, 0);
        ASSERT_NE(r.status, -1);
        EXPECT_EQ(r.out.contains(QStringLiteral("read: ok\n")), c.opens) << r.out.toStdString();
        if (c.opens) {
            EXPECT_EQ(field(r.out, "entities"), 3);
        }
        // The reader never made room for what the counts or the claimed sizes ask.
        const long grown = field(r.out, "peak memory") - field(r.out, "memory before read");
        EXPECT_LT(grown, 16 * 1024) << r.out.toStdString();
    }
}

TEST(NativeMemory, ChunksOfTheWritersLargestRecordStillRead) {
    // Records up to 1 MiB, then one of the largest length a writer makes: exactly the largest
    // chunk. One byte more, or a record that ends beyond 1 MiB with another after it, is not
    // what a writer makes.
    const QByteArray line = lineRecord(Attr{}, {}, 0, 0, 1, 1, 20);
    QByteArray head;
    while (head.size() + line.size() <= qsizetype(zlnative::kChunkFlushBytes)) head += line;
    const QByteArray pad = Bytes().frame(150, QByteArray(qsizetype(zlnative::kChunkFlushBytes) - head.size() - 5, 'p'));
    head += pad;
    ASSERT_EQ(head.size(), qsizetype(zlnative::kChunkFlushBytes));
    // A record of a code no class has, of len zero bytes.
    const auto bigRecord = [](uint32_t len) -> std::vector<std::pair<QByteArray, int>> {
        const QByteArray block(1 << 16, '\0');
        return {{Bytes().u8(150).u32(len).bytes(), 1}, {block, int(len >> 16)}, {QByteArray(len & 0xFFFF, '\0'), 1}};
    };
    const auto pieces = [](const QByteArray& first, std::vector<std::pair<QByteArray, int>> rest) {
        rest.insert(rest.begin(), {first, 1});
        return rest;
    };
    struct Case {
        const char* what;
        std::vector<std::pair<QByteArray, int>> raw;
        zlnative::ChunkRead result;
    };
    const Case cases[] = {
        {"largest", pieces(head, bigRecord(kZlRecordMax)), zlnative::ChunkRead::Ok},
        {"one byte more", pieces(head, bigRecord(kZlRecordMax + 1)), zlnative::ChunkRead::Damaged},
        {"exactly 1 MiB, then more", {{head + line, 1}}, zlnative::ChunkRead::Ok},
        {"beyond 1 MiB, then more", {{head + line + line, 1}}, zlnative::ChunkRead::Damaged},
        {"a record cut by the chunk's end", {{head.left(head.size() - 2), 1}}, zlnative::ChunkRead::Damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray data = streamedChunk(c.raw);
        const uint64_t rawSize = plat::getLE32(reinterpret_cast<const BYTE*>(data.constData()));
        for (bool records : {true, false}) {
            plat::CMemFile f(reinterpret_cast<const BYTE*>(data.constData()), UINT(data.size()));
            std::vector<BYTE> raw;
            const zlnative::ChunkRead r = zlnative::ckReadChunk(&f, f.GetLength(), raw, records);
            const bool tooBig = rawSize > zlnative::kChunkRawMax;
            EXPECT_EQ(r, records ? c.result : tooBig ? zlnative::ChunkRead::Damaged : zlnative::ChunkRead::Ok);
            EXPECT_EQ(raw.size(), r == zlnative::ChunkRead::Ok ? rawSize : 0u);
        }
    }
}

TEST(NativeMemory, TheWriterKeepsRecordsWithinTheLimitItsReadersTake) {
    // A degree-1 curve of n points writes about 24 n bytes: the largest that fits is saved and
    // opens again; one that does not fit fails the save.
    const auto curve = [](int n) {
        std::vector<tagDVT2D> pts(static_cast<size_t>(n));
        std::vector<double> knots(static_cast<size_t>(n) + 2);
        for (int i = 0; i < n; ++i) pts[size_t(i)] = {i < 3 ? i * 0.5 : 1.0, 0.0};
        for (size_t i = 0; i < knots.size(); ++i) knots[i] = std::clamp(double(i) - 1.0, 0.0, double(n - 1));
        auto* e = new CZlNurbs();
        EXPECT_TRUE(e->m_nurbs.ckSetCurve(1, n, pts.data(), nullptr, int(knots.size()), knots.data()));
        return e;
    };
    const auto recordBytes = [&](int n) {
        CZlBase db(1);
        CZlEnt* e = curve(n);
        db.thisEntGrpRoot()->ckInc(e, 0, 0, nullptr);
        plat::CMemFile f(1 << 20);
        db.thisEntGrpRoot()->ckWriteZilRecord(&f, e, e->ckType(), 20, CZlEntGrp::ZIL_CHUNK);
        return int64_t(f.GetLength()) - 5;
    };
    const int64_t base = recordBytes(2), per = recordBytes(3) - base;
    ASSERT_EQ(per, 24);
    const int largest = int(2 + (int64_t(kZlRecordMax) - base) / per);
    for (int n : {largest, largest + 1}) {
        SCOPED_TRACE(n);
        CZlBase db(1);
        fillLines(db, 20000);
        db.thisEntGrpRoot()->ckInc(curve(n), 0, 0, nullptr);
        if (n > largest) {
            EXPECT_THROW(save(db), plat::CFileException);
            continue;
        }
        const QByteArray file = save(db);
        CZlBase back(1);
        ASSERT_EQ(open(back, file), 1);
        ASSERT_EQ(back.thisEntGrpRoot()->ckGetEntCn(), 20001);
        const auto* nurbs = dynamic_cast<CZlNurbs*>(back.thisEntGrpRoot()->ckGetEntAt(20000));
        ASSERT_NE(nurbs, nullptr);
        EXPECT_EQ(nurbs->m_nurbs.ctrlCount(), n);
    }
}

} // namespace
