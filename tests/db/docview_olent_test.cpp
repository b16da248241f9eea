// The OLE object entity over its container item: records of both layouts kept byte for byte,
// the explicit form of an item without an object, copies as byte copies of the item, scaling
// of the extent, defaults, picks, the under state, and the framed placeholder it draws.

#include "db/core/base.h"
#include "db/core/cntr_item.h"
#include "db/core/def.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "db/core/ppp_tbl.h"
#include "db/core/prop.h"
#include "db/draw/draw_db.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/draw/painter_dc.h"
#include "db/geom/mvar.h"
#include "db/special/img_ent.h"
#include "db/special/ole_ent.h"
#include "docview_support.h"
#include "tests/support/test_env.h"

#include <QImage>

#include <memory>
#include <random>
#include <type_traits>

namespace {

using namespace docviewtest;

static_assert(!std::is_copy_constructible_v<CZlOleEnt> && !std::is_copy_assignable_v<CZlOleEnt>);

// An item holding the given bytes in its own stored form.
CZilCntrItem* oleEntStoredItem(const std::vector<BYTE>& bytes) {
    std::vector<BYTE> file;
    put32(file, uint32_t(bytes.size()));
    putBytes(file, bytes);
    CMemFile f(file.data(), UINT(file.size()));
    CArchive ar(&f, CArchive::load);
    auto* item = new CZilCntrItem(nullptr);
    item->Serialize(ar);
    return item;
}

// An item read from an OLE 1 record.
CZilCntrItem* oleEntOle1Item() {
    const std::vector<BYTE> stream =
        embeddedStream("PBrush", std::vector<BYTE>(21, 0x33), 1500, 700, "DIB",
                       dib24(4, 3, [](int x, int y) { return qRgb(60 * x, 80 * y, 200); }));
    auto* item = new CZilCntrItem(nullptr);
    readItem(*item, oleRecord(CZilCntrItem::OT_EMBEDDED, "Paint", {}, stream));
    return item;
}

std::unique_ptr<CZlOleEnt> oleEntPlaced(CZilCntrItem* item, double x, double y, double w, double h, int onTop) {
    auto e = std::make_unique<CZlOleEnt>();
    e->m_wLayer = 1;
    e->m_mcColor1.setIndex(3);
    e->ckSetPlace({x, y}, w, h);
    e->m_iOnTop = onTop;
    if (item) e->ckSetCntrItem(item);
    return e;
}

std::vector<BYTE> oleEntBytes(const CMemFile& f) { return std::vector<BYTE>(f.data(), f.data() + f.GetLength()); }

std::vector<BYTE> oleEntWriteZil(CZlOleEnt& e) {
    CMemFile f;
    e.ckWriteZil(&f, 20);
    return oleEntBytes(f);
}

} // namespace

TEST(OleEntity, CurrentRecordsRoundTripByteExact) {
    std::mt19937 rng(48);
    for (size_t n : {size_t(0), size_t(1), size_t(4095), size_t(4096), size_t(70000)}) {
        SCOPED_TRACE(n);
        std::vector<BYTE> bytes(n);
        for (BYTE& b : bytes) b = BYTE(rng());
        auto e = oleEntPlaced(oleEntStoredItem(bytes), 12.5, -3, 40, 25, int(n % 2));
        const std::vector<BYTE> first = oleEntWriteZil(*e);
        std::vector<BYTE> file = first;
        file.push_back(0x7E); // the next record
        CMemFile f(file.data(), UINT(file.size()));
        CZlOleEnt back;
        ASSERT_EQ(back.ckReadZil(&f, 20), 1);
        EXPECT_EQ(f.GetPosition(), first.size());
        ASSERT_NE(back.thisCntrItem(), nullptr);
        EXPECT_EQ(back.thisCntrItem()->thisOleEnt(), &back);
        EXPECT_EQ(back.thisCntrItem()->ckGetStored(), bytes);
        EXPECT_EQ(back.m_iOnTop, int(n % 2));
        EXPECT_EQ(back.m_szExtent, CSize(4000, 2500));
        EXPECT_EQ(oleEntWriteZil(back), first);
    }
    // A count beyond the bytes left is a damaged record.
    auto e = oleEntPlaced(oleEntStoredItem(std::vector<BYTE>(100, 1)), 0, 0, 1, 1, 1);
    std::vector<BYTE> cut = oleEntWriteZil(*e);
    cut.resize(cut.size() - 1);
    CMemFile f(cut.data(), UINT(cut.size()));
    CZlOleEnt back;
    EXPECT_EQ(back.ckReadZil(&f, 20), 0);
}

TEST(OleEntity, OlderLayoutKeepsTheOle1RecordByteExact) {
    auto e = oleEntPlaced(oleEntOle1Item(), 5, 6, 15, 7, 0);
    CMemFile f;
    e->_ckWriteOle1(&f);
    const std::vector<BYTE> first = oleEntBytes(f);
    CMemFile in(first.data(), UINT(first.size()));
    CZlOleEnt back;
    ASSERT_EQ(back._ckReadOle1(&in), 1);
    EXPECT_EQ(in.GetPosition(), first.size());
    EXPECT_EQ(back.m_iOnTop, 0);
    EXPECT_EQ(back.m_dWidth, 15);
    EXPECT_EQ(back.m_szExtent, CSize(1500, 700));
    ASSERT_NE(back.thisCntrItem(), nullptr);
    EXPECT_EQ(back.thisCntrItem()->ckGetStream(), e->thisCntrItem()->ckGetStream());
    CMemFile again;
    back._ckWriteOle1(&again);
    EXPECT_EQ(oleEntBytes(again), first);
}

TEST(OleEntity, ItemWithoutAnObjectHasAnExplicitEmptyForm) {
    // The archive form of the current layout: an entity whose item holds nothing, one without
    // an item, and one whose object is kept only in its OLE 1 form all write the fields and an
    // empty item that reads back.
    std::vector<std::unique_ptr<CZlOleEnt>> ents;
    ents.push_back(oleEntPlaced(new CZilCntrItem(nullptr), 1, 2, 3, 4, 1));
    ents.push_back(oleEntPlaced(nullptr, 1, 2, 3, 4, 0));
    ents.push_back(oleEntPlaced(oleEntOle1Item(), 1, 2, 3, 4, 1));
    for (auto& e : ents) {
        CMemFile f;
        {
            CArchive ar(&f, CArchive::store);
            e->ckWriteZil(ar, 20);
            ar.Close();
        }
        ASSERT_GT(f.GetLength(), 0u);
        f.SeekToBegin();
        CZlOleEnt back;
        {
            CArchive ar(&f, CArchive::load);
            ASSERT_EQ(back.ckReadZil(ar, 20), 1);
        }
        EXPECT_EQ(back.m_vtOrg.x, 1);
        EXPECT_EQ(back.m_dHeight, 4);
        EXPECT_EQ(back.m_iOnTop, e->m_iOnTop);
        ASSERT_NE(back.thisCntrItem(), nullptr);
        EXPECT_EQ(back.thisCntrItem()->ckHasObject(), 0);
        EXPECT_EQ(f.GetPosition(), f.GetLength());
    }
}

TEST(OleEntity, CopiesAreByteCopiesOfTheItem) {
    CZlBase base;
    for (auto* item : {oleEntOle1Item(), oleEntStoredItem(std::vector<BYTE>(300, 0x42))}) {
        auto e = oleEntPlaced(item, 5, 6, 15, 7, 0);
        e->m_szExtent = CSize(1500, 700);
        // Without a group the copy keeps the item's own document.
        std::unique_ptr<CZlOleEnt> copy(static_cast<CZlOleEnt*>(e->ckDup(nullptr)));
        ASSERT_TRUE(copy);
        ASSERT_NE(copy->thisCntrItem(), nullptr);
        EXPECT_NE(copy->thisCntrItem(), e->thisCntrItem());
        EXPECT_EQ(copy->thisCntrItem()->thisOleEnt(), copy.get());
        EXPECT_EQ(copy->thisCntrItem()->GetDocument(), item->GetDocument());
        EXPECT_EQ(copy->thisCntrItem()->ckGetStream(), item->ckGetStream());
        EXPECT_EQ(copy->thisCntrItem()->ckGetStored(), item->ckGetStored());
        EXPECT_EQ(copy->thisCntrItem()->GetUserType(), item->GetUserType());
        EXPECT_EQ(copy->m_szExtent, e->m_szExtent);
        EXPECT_EQ(copy->m_iOnTop, 0);
        CKDReg2D r;
        copy->ckGetReg2D(&r);
        EXPECT_EQ(r.vmax.x, 20);
        // Both records agree.
        EXPECT_EQ(oleEntWriteZil(*copy), oleEntWriteZil(*e));
        copy->ckDel();
        copy.release();
    }
}

// Entities read for another document: each OLE object is made again for that document in its
// place (same index and identifier, the old one gone); with the member flag every entity
// becomes a member; without it and without an OLE object nothing changes.
TEST(OleEntity, PostReadForAnotherDocument) {
    CZilDocBase placing(1);
    CZlBase work(1);
    CZlEntGrp* grp = work.thisEntGrpRoot();
    grp->ckInc(new CZlLine(_CZlEntAttr(), tagDVT2D{0, 0}, tagDVT2D{1, 1}), 1, 0, nullptr);
    grp->ckInc(oleEntPlaced(oleEntOle1Item(), 5, 6, 15, 7, 1).release(), 1, 0, nullptr);
    grp->ckInc(new CZlLine(_CZlEntAttr(), tagDVT2D{2, 0}, tagDVT2D{3, 1}), 1, 0, nullptr);
    CZlEnt* first = grp->ckGetEntAt(0);
    CZlEnt* old = grp->ckGetEntAt(1);
    const UINT id = old->ckGetID();
    const auto stream = static_cast<CZlOleEnt*>(old)->thisCntrItem()->ckGetStream();
    ASSERT_NE(static_cast<CZlOleEnt*>(old)->thisCntrItem()->GetDocument(), &placing);

    grp->_ckPostReadSymb(&placing, 0);
    ASSERT_EQ(grp->ckGetEntCn(), 3);
    EXPECT_EQ(grp->ckGetEntAt(0), first);
    auto* now = dynamic_cast<CZlOleEnt*>(grp->ckGetEntAt(1));
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->ckGetID(), id);
    ASSERT_NE(now->thisCntrItem(), nullptr);
    EXPECT_EQ(now->thisCntrItem()->GetDocument(), &placing);
    EXPECT_EQ(now->thisCntrItem()->ckGetStream(), stream);
    EXPECT_EQ(now->m_iOnTop, 1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(grp->ckGetEntAt(i)->m_bySymb, 0) << i;

    grp->_ckPostReadSymb(&placing, 1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(grp->ckGetEntAt(i)->m_bySymb, 1) << i;

    CZlBase plain(1);
    CZlEntGrp* lines = plain.thisEntGrpRoot();
    lines->ckInc(new CZlLine(_CZlEntAttr(), tagDVT2D{0, 0}, tagDVT2D{1, 1}), 1, 0, nullptr);
    CZlEnt* only = lines->ckGetEntAt(0);
    lines->_ckPostReadSymb(&placing, 0);
    EXPECT_EQ(lines->ckGetEntAt(0), only);
    EXPECT_EQ(only->m_bySymb, 0);
}

TEST(OleEntity, ScaleMirrorDefaultsAndTheUnderState) {
    auto e = oleEntPlaced(nullptr, 10, 20, 30, 40, 1);
    e->m_szExtent = CSize(1001, 2001);
    const tagDVT2D c{0, 0};
    e->ckScale(&c, 0.5, nullptr);
    EXPECT_EQ(e->m_szExtent, CSize(501, 1001));
    EXPECT_EQ(e->m_vtOrg.x, 5);
    EXPECT_EQ(e->m_dWidth, 15);
    e->_ckMirror(100);
    EXPECT_EQ(e->m_vtOrg.y, 200 - (10 + 20));
    EXPECT_EQ(e->ckIsMirrorAble(), 0);
    tagDVT2D p[1];
    ASSERT_EQ(e->ckGetFeatureVts(p), 1);
    EXPECT_EQ(p[0].y, e->m_vtOrg.y);
    // Saving the defaults from an object on top and loading them into a new one.
    CZlBase base;
    e->ckSaveDef(&base, 1);
    EXPECT_EQ(base.thisDef()->ckGetDefOleInf(), 2);
    CZlOleEnt fresh;
    fresh.m_iOnTop = 0;
    fresh.ckLoadDef(&base, 1);
    EXPECT_EQ(fresh.m_iOnTop, 1);
    EXPECT_EQ(zlIsUnderFigures(&fresh), 0);
    base.thisDef()->ckSetDefOleInf(1);
    fresh.ckLoadDef(&base, -1);
    EXPECT_EQ(fresh.ckIsUnder(), 1);
    EXPECT_EQ(zlIsUnderFigures(&fresh), 1);
    // A group's document becomes the entity's.
    CZlOleEnt inGroup(base.thisEntGrpRoot());
    EXPECT_EQ(inGroup.thisDocument(), base.thisDbDoc());
}

TEST(OleEntity, PicksAndCrossingsAtEveryScale) {
    _CKMVar::_ckInitConsts();
    for (double s : {1e-3, 1.0, 1e3, 1e7}) {
        SCOPED_TRACE(s);
        CZlBase::sm_dTolr = 0.25 * s;
        CZlBase::sm_dTolrp2 = CZlBase::sm_dTolr * CZlBase::sm_dTolr;
        auto e = oleEntPlaced(nullptr, -s, 2 * s, 10 * s, 5 * s, 1);
        double d = 0;
        const tagDVT2D edge{-s - CZlBase::sm_dTolr, 3 * s};
        EXPECT_EQ(e->ckSelect(&edge, nullptr, &d), 1);
        EXPECT_EQ(d, CZlBase::sm_dTolrp2);
        const tagDVT2D beyond{-s - 1.01 * CZlBase::sm_dTolr, 3 * s};
        EXPECT_EQ(e->ckSelect(&beyond, nullptr, &d), 0);
        const tagDVT2D across[2] = {{0, 0}, {0, 4 * s}};
        EXPECT_EQ(e->ckSelectCross(across), 1);
        const tagDVT2D outside[2] = {{20 * s, 0}, {20 * s, 4 * s}};
        EXPECT_EQ(e->ckSelectCross(outside), 0);
        // Touching a corner exactly counts as crossing the outline.
        const tagDVT2D corner[2] = {{-2 * s, s}, {-s, 2 * s}};
        EXPECT_EQ(e->ckSelectCross(corner), 1);
    }
    _CKMVar::_ckInitConsts();
}

TEST(OleEntity, DrawsItsPictureOrAFrame) {
    CKUi::_ckResetStatics();
    CKDC::sm_ckUI.kInit(0);
    CZlBase base;
    CZlEntGrp* root = base.thisEntGrpRoot();
    auto picture = oleEntPlaced(oleEntOle1Item(), 10, 10, 60, 40, 1);
    auto frame = oleEntPlaced(oleEntStoredItem({1, 2, 3}), 90, 10, 60, 40, 1);
    frame->m_wFlag |= _CZlEntAttr::CLINE;
    root->ckInc(picture.release(), 1, 0, nullptr);
    root->ckInc(frame.release(), 1, 0, nullptr);
    QImage image(320, 120, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        CImageDC dc(&image);
        CKDC kdc;
        kdc.kInit(0, 110, 2, -2);
        kdc.kOnViewDraw(nullptr, &dc, CRect(0, 0, 320, 120), CRect(0, 0, 320, 120));
        kdc.coSetDbBase(&base);
        kdc.coSetEntGrp(root);
        kdc.kBeginDraw();
        EXPECT_EQ(zldraw::ckDrawRoot(root, &kdc), 1);
        kdc.kEndDraw();
    }
    EXPECT_TRUE(image.save(tvtest::artifactPath("ole_entity_draw.png"), "PNG"));
    // The picture fills its rectangle (device 20..140 x 10..90): blue 200 everywhere.
    EXPECT_EQ(qBlue(image.pixel(80, 50)), 200);
    EXPECT_EQ(qBlue(image.pixel(21, 11)), 200);
    EXPECT_EQ(image.pixel(80, 5), qRgb(255, 255, 255));
    // The object without a picture is a frame (device 180..300 x 10..90), empty inside.
    EXPECT_NE(image.pixel(180, 60), qRgb(255, 255, 255));
    EXPECT_NE(image.pixel(240, 10), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(200, 40), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(170, 60), qRgb(255, 255, 255));
}

TEST(OleEntity, CopyFlagsChoosePropertiesAndParameterPoints) {
    auto e = oleEntPlaced(oleEntStoredItem({9, 9}), 0, 0, 1, 1, 1);
    e->m_pProp = std::make_unique<CZlProp>();
    e->m_pProp->ckExSet(0, ZlPropItem{u"a", u"1"});
    e->m_pPppTbl = std::make_unique<CZlPppTbl>();
    e->m_pPppTbl->ckIns(0, _CZlPpp{0, 607, 3});
    e->m_byOpt = CZlEnt::OPT_PROP | CZlEnt::OPT_PPP;
    for (int flags = 0; flags < 4; ++flags) {
        SCOPED_TRACE(flags);
        std::unique_ptr<CZlOleEnt> copy(e->ckDupOLE(nullptr, flags));
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->m_pProp != nullptr, (flags & 1) != 0);
        EXPECT_EQ(copy->m_pPppTbl != nullptr, (flags & 2) != 0);
        EXPECT_EQ(copy->m_byOpt & 3, flags);
        EXPECT_EQ(copy->thisCntrItem()->ckGetStored(), std::vector<BYTE>({9, 9}));
    }
}
