// Reading and writing SXF files when one allocation fails, wherever it falls: the read fails
// with the memory box (never a part of the drawing reported as read, never an abort), the
// write reports the failure with the memory box. The allocation functions of this program are
// replaced so that the chosen allocation fails.

#include "sxf_test_fixture.h"

#include "db/core/line.h"
#include "db/core/nurbs.h"
#include "db/text/atext.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <new>

namespace {
long g_failAt = -1; // the allocation that fails, counted from arming; -1: none
long g_count = 0;
bool g_armed = false;

bool failNow() { return g_armed && ++g_count == g_failAt; }
} // namespace

void* operator new(std::size_t n) {
    if (failNow()) throw std::bad_alloc();
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return ::operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    if (failNow()) return nullptr;
    return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return ::operator new(n, t); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

using namespace sxftest;

namespace {

// Arms the failure of allocation n (counted from here) for its lifetime.
struct Armed {
    explicit Armed(long n) {
        g_count = 0;
        g_failAt = n;
        g_armed = true;
    }
    ~Armed() { g_armed = false; }
};

constexpr int kLines = 200, kTexts = 40, kCurves = 10;

std::unique_ptr<CZlBase> drawing() {
    auto db = newDb();
    CZlEntGrp* g = db->thisEntGrpRoot();
    _CZlEntAttr attr;
    attr.ckLoadDefAttr(db.get(), 0xFFFF);
    for (int i = 0; i < kLines; ++i) g->ckInc(new CZlLine(attr, {i * 1.0, 0.0}, {i + 0.5, 3.0}), 1, 0, nullptr);
    for (int i = 0; i < kTexts; ++i) {
        auto* t = static_cast<CZlAText*>(CZlEnt::ckCreate(10, g));
        t->ckLoadDef(db.get(), -1);
        t->ckLoadDefAttr(db.get(), 0xFFFF);
        t->m_str = QString::fromUtf8("部品 %1").arg(i);
        t->m_vtRef = {i * 3.0, 10.0};
        g->ckInc(t, 1, 0, nullptr);
    }
    for (int i = 0; i < kCurves; ++i) {
        auto* n = static_cast<CZlNurbs*>(CZlEnt::ckCreate(58, g));
        n->ckLoadDef(db.get(), -1);
        n->ckLoadDefAttr(db.get(), 0xFFFF);
        const tagDVT2D pts[] = {{0, 20.0 + i}, {1, 22.0 + i}, {2, 19.0 + i}, {3, 21.0 + i}, {4, 20.0 + i}};
        const double knots[] = {0, 0, 0, 0, 1, 2, 2, 2, 2};
        n->m_nurbs.ckSetCurve(3, 5, pts, nullptr, 9, knots);
        g->ckInc(n, 1, 0, nullptr);
    }
    return db;
}

// The allocations to fail: every one of the first and of the last edge ones, and spread more
// between.
std::vector<long> samples(long total, long edge, long spread) {
    std::vector<long> at;
    for (long n = 1; n <= total; ++n)
        if (n <= edge || n > total - edge || n % std::max(1L, total / spread) == 0) at.push_back(n);
    return at;
}

bool isMemoryBox(const QString& text) { return text.contains(QStringLiteral("ErrorCode:10001 ")); }

} // namespace

TEST(SxfAllocation, AReadThatRunsOutOfMemoryFailsWithItsBox) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mem.sfc"));
    {
        Boxes boxes;
        auto db = drawing();
        ASSERT_EQ(db->thisEntGrpRoot()->ckWriteSXF(path), 1);
        db->ckClearSXFCvTab(1);
    }
    const int entities = kLines + kTexts + kCurves;
    long total = 0;
    {
        Boxes boxes;
        auto db = newDb();
        {
            Armed counting(-1);
            ASSERT_EQ(db->thisEntGrpRoot()->ckReadSXF(path), 1);
            total = g_count;
        }
        ASSERT_EQ(db->thisEntGrpRoot()->ckGetEntCn(), entities);
        db->ckClearSXFCvTab(0);
    }
    ASSERT_GT(total, 200); // records come from pooled blocks: few allocations of their own
    int failed = 0;
    for (const long n : samples(total, 100, 300)) {
        Boxes boxes;
        auto db = newDb();
        int r = -1;
        try {
            Armed armed(n);
            r = db->thisEntGrpRoot()->ckReadSXF(path);
        } catch (const std::bad_alloc&) {
            ADD_FAILURE() << "escaped at " << n;
            continue;
        }
        db->ckClearSXFCvTab(0);
        if (r == 1) {
            // The failed allocation was one the read can do without.
            EXPECT_EQ(db->thisEntGrpRoot()->ckGetEntCn(), entities) << n;
            EXPECT_TRUE(boxes.texts.empty()) << n;
        } else {
            ++failed;
            ASSERT_EQ(boxes.texts.size(), 1u) << n;
            EXPECT_TRUE(isMemoryBox(boxes.texts[0])) << n << " " << boxes.texts[0].toStdString();
        }
    }
    EXPECT_GT(failed, 100);
}

TEST(SxfAllocation, AWriteThatRunsOutOfMemoryIsReported) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mem.sfc"));
    auto db = drawing();
    long total = 0;
    {
        Boxes boxes;
        Armed counting(-1);
        ASSERT_EQ(db->thisEntGrpRoot()->ckWriteSXF(path), 1);
        total = g_count;
    }
    db->ckClearSXFCvTab(1);
    QFile f(path);
    ASSERT_GT(total, 300);
    for (const long n : samples(total, 50, 100)) {
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();
        Boxes boxes;
        int r = -1;
        try {
            Armed armed(n);
            r = db->thisEntGrpRoot()->ckWriteSXF(path);
        } catch (const std::bad_alloc&) {
            ADD_FAILURE() << "escaped at " << n;
            continue;
        }
        db->ckClearSXFCvTab(1);
        // A single feature the library could not take is left out with its box, as any
        // refused feature; any other failure fails the write, and the file written before stays.
        EXPECT_LE(boxes.texts.size(), 1u) << n;
        if (!boxes.texts.empty()) {
            EXPECT_TRUE(isMemoryBox(boxes.texts[0])) << n << " " << boxes.texts[0].toStdString();
        }
        if (r == 0) {
            EXPECT_EQ(boxes.texts.size(), 1u) << n;
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), before) << n;
            f.close();
        }
    }
}
