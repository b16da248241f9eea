// The OLE container item: its OLE 1 record kept byte for byte (lengths checked before
// anything is allocated, no stale bytes after the names), the type, names, extent and picture
// read from it, the size rule and the item's position in a view, and the hints it sends.

#include "db/core/base.h"
#include "db/core/cntr_item.h"
#include "db/special/ole_ent.h"
#include "docview_support.h"
#include "platform/codepage.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <random>

// ---- the largest allocation while a read runs ----

namespace {
std::atomic<bool> g_track{false};
std::atomic<size_t> g_largest{0};

class AllocationWatch {
public:
    AllocationWatch() {
        g_largest = 0;
        g_track = true;
    }
    ~AllocationWatch() { g_track = false; }
    AllocationWatch(const AllocationWatch&) = delete;
    AllocationWatch& operator=(const AllocationWatch&) = delete;
    size_t largest() const { return g_largest; }
};
} // namespace

void* operator new(std::size_t n) {
    if (g_track) {
        size_t seen = g_largest;
        while (n > seen && !g_largest.compare_exchange_weak(seen, n)) {
        }
    }
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
// Every other unaligned form goes the same way, or a block from one allocator reaches the other.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return ::operator new(n);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t n) { return ::operator new(n); }
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return ::operator new(n, t); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

using namespace docviewtest;

const QByteArray kUserType = plat::fromUnicode(u"ペイント画像");

std::vector<BYTE> smallDib() {
    return dib24(3, 2, [](int x, int y) { return qRgb(80 * x, 200 * y, 40); });
}

std::vector<BYTE> embedded(int cx = 2000, int cy = 1000) {
    return embeddedStream("PBrush", std::vector<BYTE>(37, 0x5A), cx, cy, "DIB", smallDib());
}

// The bytes of the record at offset in a file.
std::vector<BYTE> slice(const std::vector<BYTE>& file, size_t from, size_t n) {
    return std::vector<BYTE>(file.begin() + long(from), file.begin() + long(from + n));
}

TEST(OleRecord, RoundTripIsByteExact) {
    struct Case {
        uint32_t type;
        QByteArray user;
        QByteArray link;
        std::vector<BYTE> stream;
        CSize extent;
    };
    std::vector<BYTE> staticPic;
    put32(staticPic, 0x0501);
    put32(staticPic, 3);
    putStr(staticPic, "METAFILEPICT");
    put32(staticPic, 1234);
    put32(staticPic, 567);
    put32(staticPic, 8);
    putBytes(staticPic, std::vector<BYTE>(8, 1));
    const Case cases[] = {
        {CZilCntrItem::OT_EMBEDDED, kUserType, {}, embedded(), CSize(2000, 1000)},
        {CZilCntrItem::OT_LINK, "Sheet", plat::fromUnicode(u"C:\\図面\\表.xls!R1C1"),
         linkedStream("Excel", "C:\\a.xls", 300, 200, smallDib()), CSize(300, 200)},
        {CZilCntrItem::OT_STATIC, "Picture", {}, staticPic, CSize(1234, 567)},
        {CZilCntrItem::OT_EMBEDDED, QByteArray(616, 'N'), {}, std::vector<BYTE>(1, 0xEE), CSize()},
    };
    const std::vector<BYTE> prefix = {9, 8, 7, 6, 5, 4, 3};
    const std::vector<BYTE> next = {'N', 'E', 'X', 'T'};
    for (const Case& c : cases) {
        const std::vector<BYTE> record = oleRecord(c.type, c.user, c.link, c.stream);
        std::vector<BYTE> file = prefix;
        putBytes(file, record);
        putBytes(file, next);
        CZilCntrItem item;
        std::vector<BYTE> rest;
        readItem(item, file, prefix.size(), &rest);
        EXPECT_EQ(rest, next) << "the record is read to its end, not beyond";
        EXPECT_EQ(item.GetItemType(), c.type);
        EXPECT_EQ(item.GetUserType(), plat::toUnicode(c.user));
        EXPECT_EQ(item.ckGetLinkSource(), plat::toUnicode(c.link));
        EXPECT_EQ(item.ckGetStream(), c.stream);
        CSize extent;
        EXPECT_EQ(item.GetExtent(&extent), c.extent != CSize() ? 1 : 0);
        if (c.extent != CSize()) {
            EXPECT_EQ(extent, c.extent);
        }

        const std::vector<BYTE> written = writeItem(item, {1, 2, 3, 4, 5});
        ASSERT_EQ(written.size(), 5 + record.size());
        EXPECT_EQ(slice(written, 5, record.size()), record);
        // The length field counts from itself to the record's end, less 16.
        const uint32_t length = plat::getLE32(written.data() + 5 + 8);
        EXPECT_EQ(length, written.size() - (5 + 8) - 16);
    }
}

TEST(OleRecord, PictureOfTheEmbeddedObject) {
    CZilCntrItem item;
    readItem(item, oleRecord(2, kUserType, {}, embedded()));
    const QImage& pic = item.ckGetPicture();
    ASSERT_FALSE(pic.isNull());
    ASSERT_EQ(pic.size(), QSize(3, 2));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(pic.pixel(x, y) & 0xFFFFFF, qRgb(80 * x, 200 * y, 40) & 0xFFFFFF);
}

TEST(OleRecord, NoStaleBytesAfterTheNames) {
    // Fields with other bytes after the terminator (and a third field full of them), and a
    // user type that fills the field without a terminator.
    const std::vector<BYTE> record = oleRecord(1, "Word", "C:\\doc.rtf", embedded(), 0xCD);
    CZilCntrItem item;
    readItem(item, record);
    std::vector<BYTE> written = writeItem(item);
    ASSERT_EQ(written.size(), record.size());
    for (int field = 0; field < 3; ++field) {
        const BYTE* f = written.data() + 12 + 617 * field;
        const size_t name = field == 0 ? 4 : field == 1 ? 10 : 0;
        for (size_t i = name; i < 617; ++i) ASSERT_EQ(f[i], 0) << "field " << field << " byte " << i;
    }
    EXPECT_EQ(std::memcmp(written.data() + 12, "Word", 4), 0);
    EXPECT_EQ(std::memcmp(written.data() + 12 + 617, "C:\\doc.rtf", 10), 0);
    EXPECT_EQ(slice(written, 12 + 3 * 617, written.size() - 12 - 3 * 617), embedded());

    // A name field without a terminator: the first 616 bytes are the name.
    std::vector<BYTE> full = oleRecord(2, {}, {}, embedded());
    std::fill(full.begin() + 12, full.begin() + 12 + 617, BYTE('x'));
    CZilCntrItem longName;
    readItem(longName, full);
    EXPECT_EQ(longName.GetUserType(), QString(616, u'x'));
    written = writeItem(longName);
    EXPECT_EQ(written[12 + 616], 0);
    // A link source is written only for links.
    std::vector<BYTE> embeddedWithLink = oleRecord(2, "A", "B", embedded());
    CZilCntrItem e;
    readItem(e, embeddedWithLink);
    written = writeItem(e);
    EXPECT_EQ(written[12 + 617], 0);
}

TEST(OleRecord, LengthsThatDoNotFitFailWithoutAllocating) {
    const std::vector<BYTE> good = oleRecord(2, kUserType, {}, embedded());
    struct Case {
        const char* what;
        uint32_t length;
        size_t streamBytes; // bytes present after the names
    };
    const uint32_t overhead = CZilCntrItem::kStreamOverhead;
    const Case cases[] = {
        {"zero", 0, 100},
        {"below the names", overhead - 1, 100},
        {"empty stream", overhead, 100 - 100},
        {"truncated", overhead + 1000, 999},
        {"one byte short", overhead + 100, 99},
        {"oversized", 0xFFFFFFFFu, 64},
        {"far beyond", 0x80000000u, 4096},
    };
    for (const Case& c : cases) {
        std::vector<BYTE> bad(good.begin(), good.begin() + 12 + 3 * 617);
        plat::putLE32(bad.data() + 8, c.length);
        putBytes(bad, std::vector<BYTE>(c.streamBytes, 0x11));
        CZilCntrItem item;
        readItem(item, good);
        const std::vector<BYTE> before = item.ckGetStream();
        CMemFile f(bad.data(), UINT(bad.size()));
        CArchive ar(&f, CArchive::load);
        {
            AllocationWatch watch;
            EXPECT_THROW(item.SerializeToOLE1(ar), CArchiveException) << c.what;
            EXPECT_LT(watch.largest(), size_t(64 * 1024)) << c.what;
            if (c.length > overhead) {
                EXPECT_LT(watch.largest(), size_t(c.length - overhead)) << c.what;
            }
        }
        // The item keeps what it had.
        EXPECT_EQ(item.ckGetStream(), before) << c.what;
        EXPECT_EQ(item.GetUserType(), plat::toUnicode(kUserType)) << c.what;
    }
    // A record cut inside its fixed fields.
    for (size_t n : {size_t(0), size_t(5), size_t(12), size_t(12 + 617), size_t(12 + 3 * 617 - 1)}) {
        CZilCntrItem item;
        EXPECT_THROW(readItem(item, std::vector<BYTE>(good.begin(), good.begin() + long(n))), CArchiveException) << n;
        EXPECT_TRUE(item.ckGetStream().empty());
    }
}

TEST(OleRecord, NothingToWriteWithoutAnObject) {
    CZilCntrItem item;
    CMemFile f;
    {
        CArchive ar(&f, CArchive::store);
        EXPECT_THROW(item.SerializeToOLE1(ar), CArchiveException);
        ar.Close();
    }
    EXPECT_EQ(f.GetLength(), 0u);
}

TEST(OleRecord, DamagedStreamsAreKeptAndRoundTrip) {
    // Any stream whose length fits is kept as it is; what cannot be understood gives no
    // extent or picture, never a failure.
    std::mt19937 rng(42);
    const std::vector<BYTE> valid = embedded(500, 700);
    for (int round = 0; round < 300; ++round) {
        std::vector<BYTE> stream;
        if (round % 3 == 0) {
            std::uniform_int_distribution<int> size(1, 2000);
            stream.resize(size_t(size(rng)));
            for (BYTE& b : stream) b = BYTE(rng());
        } else {
            stream = valid;
            // Flip bytes, above all in the lengths and sizes of the stream and its picture.
            for (int k = 0; k < 1 + round % 4; ++k) stream[rng() % stream.size()] ^= BYTE(1 + rng() % 255);
            if (round % 3 == 2) stream.resize(rng() % stream.size() + 1);
        }
        const std::vector<BYTE> record = oleRecord(2, "X", {}, stream);
        CZilCntrItem item;
        ASSERT_NO_THROW(readItem(item, record)) << round;
        const QImage& pic = item.ckGetPicture();
        if (!pic.isNull()) {
            EXPECT_LE(qint64(pic.width()) * pic.height(), qint64(1) << 26);
        }
        EXPECT_EQ(writeItem(item), record) << round;
    }
}

// ---- position and size ----

class OleItem : public DocView {
protected:
    void SetUp() override {
        DocView::SetUp();
        view.theKDC().kInit(400, 300, 4, -4);
        other.theKDC().kInit(0, 0, 1, -1);
        doc.AddView(&view);
        doc.AddView(&other);
        view.ckSetWindow(&window);
        ent.ckSetCntrItem(item);
        readItem(*item, oleRecord(2, kUserType, {}, embedded(2000, 1000)));
    }
    int hintsOf(const HintView& v, int kind) const {
        int n = 0;
        for (const auto& h : v.m_hints) n += zlHintKind(h.hint) == kind ? 1 : 0;
        return n;
    }
    void clearHints() {
        view.m_hints.clear();
        other.m_hints.clear();
    }

    CZilDocBase doc{1};
    HintView view;
    HintView other;
    RecordWindow window;
    CZlOleEnt ent{nullptr};
    CZilCntrItem* item = new CZilCntrItem(&doc);
};

TEST_F(OleItem, PositionWithoutEntity) {
    CZilCntrItem lone(&doc);
    CRect r(1, 2, 3, 4);
    lone.OnGetItemPosition(r);
    EXPECT_EQ(r, CRect(10, 10, 210, 210));
    EXPECT_EQ(lone.ckUpdateExtent(), 0);
    EXPECT_EQ(lone.OnChangeItemPosition(CRect(0, 0, 5, 5)), 0);
}

TEST_F(OleItem, SizeFollowsTheExtentThroughThePaperScale) {
    for (double scale : {1.0, 50.0, 0.5, 1e-3, 1e4}) {
        doc.thisDbBase()->ckGetCZlEnv()->ckSetPScaleEx(scale);
        double pscale = 0;
        doc.thisDbBase()->ckGetCZlEnv()->ckGetPScale(&pscale, nullptr);
        ASSERT_EQ(pscale, scale);
        ent.m_szExtent = CSize();
        clearHints();
        EXPECT_EQ(item->ckUpdateExtent(), 1) << scale;
        EXPECT_DOUBLE_EQ(ent.m_dWidth, 2000 * scale / 100) << scale;
        EXPECT_DOUBLE_EQ(ent.m_dHeight, 1000 * scale / 100) << scale;
        EXPECT_EQ(ent.m_szExtent, CSize(2000, 1000));
        CKDReg2D r;
        ent.ckGetReg2D(&r);
        EXPECT_DOUBLE_EQ(r.vmax.x - r.vmin.x, 2000 * scale / 100);
        EXPECT_EQ(hintsOf(view, ZLHINT_REGION), 1);
        EXPECT_EQ(hintsOf(other, ZLHINT_REGION), 1);
        // The same extent again changes nothing.
        EXPECT_EQ(item->ckUpdateExtent(), 0);
        EXPECT_EQ(hintsOf(view, ZLHINT_REGION), 1);
    }
    // Without a document the scale is 0.01.
    CZlOleEnt lone(nullptr);
    auto* noDoc = new CZilCntrItem(nullptr);
    lone.ckSetCntrItem(noDoc);
    readItem(*noDoc, oleRecord(2, "A", {}, embedded(2000, 1000)));
    EXPECT_EQ(noDoc->ckUpdateExtent(), 1);
    EXPECT_DOUBLE_EQ(lone.m_dWidth, 2000 * 0.01 / 100);
}

TEST_F(OleItem, PositionInTheActiveView) {
    ent.ckSetPlace({0, 0}, 10, 5);
    CRect r(0, 0, 0, 0);
    item->OnGetItemPosition(r); // no active view: left as it is
    EXPECT_EQ(r, CRect(0, 0, 0, 0));
    ActiveView active(&view);
    EXPECT_EQ(item->GetActiveView(), &view);
    item->OnGetItemPosition(r);
    EXPECT_EQ(r, CRect(400, 280, 440, 300));
    // An entity without size takes it from the extent first.
    ent.ckSetPlace({0, 0}, 0, 5);
    ent.m_szExtent = CSize();
    item->OnGetItemPosition(r);
    EXPECT_EQ(r, CRect(400, 260, 480, 300)); // 20 x 10 mm at paper scale 1
    // A view of another document is not the item's.
    CZilDocBase doc2(1);
    HintView foreign;
    doc2.AddView(&foreign);
    ActiveView elsewhere(&foreign);
    EXPECT_EQ(item->GetActiveView(), nullptr);
}

TEST_F(OleItem, PositionChangesWithinOneUnitChangeNothing) {
    ActiveView active(&view);
    ent.ckSetPlace({0, 0}, 10, 5);
    ent.m_szExtent = CSize(2000, 1000);
    const CRect now(400, 280, 440, 300);
    for (const CRect& r : {now, CRect(401, 279, 439, 301), CRect(399, 281, 441, 299)}) {
        clearHints();
        EXPECT_EQ(item->OnChangeItemPosition(r), 1);
        EXPECT_EQ(ent.m_vtOrg.x, 0);
        EXPECT_EQ(ent.m_vtOrg.y, 0);
        EXPECT_EQ(ent.m_dWidth, 10);
        EXPECT_EQ(ent.m_dHeight, 5);
        EXPECT_EQ(doc.IsModified(), 0);
        EXPECT_TRUE(view.m_hints.empty());
    }
    // Two units: moved and sized to the rectangle, redrawn everywhere, modified.
    EXPECT_EQ(item->OnChangeItemPosition(CRect(408, 260, 448, 302)), 1);
    EXPECT_DOUBLE_EQ(ent.m_vtOrg.x, 2);
    EXPECT_DOUBLE_EQ(ent.m_vtOrg.y, -0.5);
    EXPECT_DOUBLE_EQ(ent.m_dWidth, 10);
    EXPECT_DOUBLE_EQ(ent.m_dHeight, 10.5);
    EXPECT_EQ(doc.IsModified(), 1);
    EXPECT_EQ(hintsOf(view, ZLHINT_REGION), 1);
    EXPECT_EQ(hintsOf(other, ZLHINT_REGION), 1);
    const auto* region = static_cast<const CKDReg2D*>(view.m_hints.back().object);
    EXPECT_DOUBLE_EQ(region->vmin.y, -0.5);
    EXPECT_DOUBLE_EQ(region->vmax.y, 10);
    CRect back;
    item->OnGetItemPosition(back);
    EXPECT_EQ(back, CRect(408, 260, 448, 302));
}

TEST_F(OleItem, VerbsFailAndKeepTheSize) {
    ent.ckSetPlace({1, 2}, 3, 4);
    ent.m_szExtent = CSize(7, 8); // not the object's extent
    for (LONG verb : {0L, -1L, -2L, -3L, 1L}) {
        EXPECT_EQ(item->DoVerb(verb, &view), 0) << verb;
        EXPECT_EQ(ent.m_dWidth, 3);
        EXPECT_EQ(ent.m_dHeight, 4);
        EXPECT_EQ(ent.m_szExtent, CSize(7, 8));
    }
    EXPECT_EQ(item->CanActivate(), 0);
    EXPECT_TRUE(view.m_hints.empty());
}

TEST_F(OleItem, ChangeNotificationsRedraw) {
    ent.ckSetPlace({0, 0}, 1, 1);
    ent.m_szExtent = CSize(1, 1);
    item->OnChange(CZilCntrItem::OLE_CHANGED, 0);
    // The size follows the new extent (one redraw), then the region is redrawn again.
    EXPECT_DOUBLE_EQ(ent.m_dWidth, 20);
    EXPECT_EQ(hintsOf(view, ZLHINT_REGION), 2);
    for (int code : {int(CZilCntrItem::OLE_CHANGED_STATE), int(CZilCntrItem::OLE_CHANGED_ASPECT)}) {
        clearHints();
        item->OnChange(code, 0);
        EXPECT_EQ(hintsOf(other, ZLHINT_REGION), 1) << code;
        EXPECT_EQ(hintsOf(other, ZLHINT_ALL), 0) << code;
    }
    for (int code : {int(CZilCntrItem::OLE_SAVED), int(CZilCntrItem::OLE_CLOSED), int(CZilCntrItem::OLE_RENAMED), 9}) {
        clearHints();
        item->OnChange(code, 0);
        EXPECT_EQ(hintsOf(other, ZLHINT_ALL), 1) << code;
        EXPECT_EQ(hintsOf(other, ZLHINT_REGION), 0) << code;
    }
}

TEST(OleEntity, ItemBelongsToOneEntity) {
    auto ent = std::make_unique<CZlOleEnt>(nullptr);
    auto* first = new CZilCntrItem;
    ent->ckSetCntrItem(first);
    EXPECT_EQ(first->thisOleEnt(), ent.get());
    auto* second = new CZilCntrItem;
    second->ckSetOleEnt(ent.get()); // the first item goes
    EXPECT_EQ(ent->thisCntrItem(), second);
    delete second; // the entity forgets it
    EXPECT_EQ(ent->thisCntrItem(), nullptr);
    auto* third = new CZilCntrItem;
    ent->ckSetCntrItem(third);
    ent.reset(); // deletes the item
    CZlOleEnt e(nullptr);
    e.ckSetPlace({5, 5}, -2, 3);
    CKDReg2D r;
    EXPECT_EQ(e.ckGetReg2D(&r), 1);
    EXPECT_EQ(r.vmin.x, 3);
    EXPECT_EQ(r.vmax.x, 5);
    EXPECT_EQ(r.vmax.y, 8);
    EXPECT_EQ(e.coIsValid(), 1);
}

} // namespace
