// Objects made from a file: embedded bytes or a link, with the picture shown; both stored forms
// read back to the same object at every size, refusals leave the item as it was, and a damaged
// stored form is kept without being taken apart.

#include "db/core/cntr_item.h"
#include "platform/file.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <random>

namespace docviewolefile {

QImage pictureOf(int w, int h, unsigned seed) {
    QImage pic(w, h, QImage::Format_RGB32);
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) pic.setPixel(x, y, qRgb(int(rng() % 256), int(rng() % 256), int(rng() % 256)));
    return pic;
}

QByteArray randomBytes(qsizetype n, unsigned seed) {
    QByteArray out(n, '\0');
    std::mt19937 rng(seed);
    for (char& c : out) c = char(rng() & 0xFF);
    return out;
}

// The item's own stored form written and read into a fresh item.
std::unique_ptr<CZilCntrItem> throughStoredForm(CZilCntrItem& item) {
    plat::CMemFile out;
    {
        plat::CArchive ar(&out, plat::CArchive::store);
        item.Serialize(ar);
        ar.Close();
    }
    const std::vector<BYTE> bytes = out.takeData();
    plat::CMemFile in(bytes.data(), UINT(bytes.size()));
    plat::CArchive ar(&in, plat::CArchive::load);
    auto back = std::make_unique<CZilCntrItem>();
    back->Serialize(ar);
    return back;
}

TEST(OleFileObject, BothStoredFormsReadBackAtEverySize) {
    struct Case {
        int link;
        qsizetype bytes;
        QSize picture;
        CSize extent;
    };
    const Case cases[] = {
        {0, 1, {1, 1}, {1, 1}},
        {0, 1000, {120, 60}, {3175, 1588}},
        {0, 1000000, {300, 7}, {10000, 233}},
        {0, 10000000, {7, 300}, {0x7FFFFFFF, 0x7FFFFFFF}},
        {1, 0, {64, 64}, {1693, 1693}},
        {1, 5, {2, 3}, {10, 10000000}},
    };
    unsigned seed = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.link << " " << c.bytes);
        const QByteArray bytes = randomBytes(c.bytes, seed);
        const QImage pic = pictureOf(c.picture.width(), c.picture.height(), seed++);
        const QString path = QStringLiteral(u"/図面/部品 %1.bin").arg(seed);
        CZilCntrItem item;
        ASSERT_EQ(item.ckCreateFromFile(path, bytes, c.link, QStringLiteral(u"データ"), pic, c.extent), 1);
        EXPECT_EQ(item.GetItemType(), c.link ? CZilCntrItem::OT_LINK : CZilCntrItem::OT_EMBEDDED);
        EXPECT_EQ(item.ckGetEmbeddedData(), c.link ? QByteArray() : bytes);
        EXPECT_EQ(item.ckGetSourceName(), c.link ? path : path.section(u'/', -1));
        EXPECT_EQ(item.ckGetLinkSource(), c.link ? path : QString());
        EXPECT_EQ(item.ckGetPicture(), pic);
        CSize extent;
        ASSERT_TRUE(item.GetExtent(&extent));
        EXPECT_EQ(extent, c.extent);
        // The object's program is never run.
        EXPECT_FALSE(item.DoVerb(CZilCntrItem::OLEIVERB_PRIMARY, nullptr));
        EXPECT_FALSE(item.CanActivate());

        const std::unique_ptr<CZilCntrItem> back = throughStoredForm(item);
        EXPECT_EQ(back->GetItemType(), item.GetItemType());
        EXPECT_EQ(back->ckGetEmbeddedData(), item.ckGetEmbeddedData());
        EXPECT_EQ(back->ckGetLinkSource(), item.ckGetLinkSource());
        EXPECT_EQ(back->GetUserType(), QStringLiteral(u"データ"));
        EXPECT_EQ(back->ckGetPicture(), pic);
        EXPECT_EQ(back->ckGetStream(), item.ckGetStream());
        EXPECT_EQ(back->ckGetStored(), item.ckGetStored());

        // The OLE 1 record alone gives the same object.
        plat::CMemFile rec;
        {
            plat::CArchive ar(&rec, plat::CArchive::store);
            item.SerializeToOLE1(ar);
            ar.Close();
        }
        EXPECT_EQ(rec.takeData(), item.ckGetStored());
    }
}

TEST(OleFileObject, RefusalsLeaveTheItemAsItWas) {
    const QImage pic = pictureOf(4, 4, 9);
    CZilCntrItem item;
    ASSERT_EQ(item.ckCreateFromFile(QStringLiteral("/a.png"), QByteArray("abc"), 0, QStringLiteral("PNG"), pic, {100, 100}), 1);
    const std::vector<BYTE> stored = item.ckGetStored();
    struct Case {
        const char* what;
        QString path;
        QByteArray bytes;
        int link;
        QImage picture;
        CSize extent;
    };
    const Case cases[] = {
        {"no picture", QStringLiteral("/b"), "x", 0, QImage(), {10, 10}},
        {"zero width", QStringLiteral("/b"), "x", 0, pic, {0, 10}},
        {"negative height", QStringLiteral("/b"), "x", 0, pic, {10, -1}},
        {"empty file embedded", QStringLiteral("/b"), QByteArray(), 0, pic, {10, 10}},
        {"link without path", QString(), QByteArray(), 1, pic, {10, 10}},
        {"picture too large", QStringLiteral("/b"), "x", 0, QImage(40000, 1, QImage::Format_RGB32), {10, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(item.ckCreateFromFile(c.path, c.bytes, c.link, QStringLiteral("X"), c.picture, c.extent), 0);
        EXPECT_EQ(item.ckGetStored(), stored);
        EXPECT_EQ(item.ckGetEmbeddedData(), QByteArray("abc"));
    }
}

TEST(OleFileObject, DamagedStoredFormsAreKeptWhole) {
    CZilCntrItem item;
    ASSERT_EQ(item.ckCreateFromFile(QStringLiteral("/a.bin"), randomBytes(5000, 3), 0, QStringLiteral("B"),
                                    pictureOf(8, 8, 3), {500, 500}),
              1);
    const std::vector<BYTE> whole = item.ckGetStored();
    for (size_t cut : {size_t(4), size_t(100), whole.size() / 2, whole.size() - 1}) {
        SCOPED_TRACE(cut);
        // A stored form cut short, behind its count.
        std::vector<BYTE> file(4);
        plat::putLE32(file.data(), uint32_t(cut));
        file.insert(file.end(), whole.begin(), whole.begin() + long(cut));
        plat::CMemFile in(file.data(), UINT(file.size()));
        plat::CArchive ar(&in, plat::CArchive::load);
        CZilCntrItem back;
        back.Serialize(ar);
        EXPECT_EQ(back.ckGetStored(), std::vector<BYTE>(whole.begin(), whole.begin() + long(cut)));
        EXPECT_TRUE(back.ckGetEmbeddedData().isEmpty());
        EXPECT_TRUE(back.ckGetPicture().isNull());
    }
}

} // namespace docviewolefile
