// OLE entities placed from drawing files of every layout: they and their container items
// belong to the document of the drawing they are placed into.

#include "db/core/base.h"
#include "db/core/cntr_item.h"
#include "db/core/doc_base.h"
#include "db/core/ent_grp.h"
#include "db/special/ole_ent.h"
#include "docview_support.h"
#include "platform/file.h"

#include <gtest/gtest.h>

namespace {

using namespace docviewtest;

// An item read from the OLE 1 record of an embedded object with a small picture.
CZilCntrItem* placedOleItem() {
    const std::vector<BYTE> stream = embeddedStream("PBrush", std::vector<BYTE>(9, 0x5A), 1500, 700, "DIB",
                                                    dib24(2, 2, [](int x, int y) { return qRgb(90 * x, 90 * y, 40); }));
    auto* item = new CZilCntrItem(nullptr);
    readItem(*item, oleRecord(CZilCntrItem::OT_EMBEDDED, "Paint", {}, stream));
    return item;
}

// The drawing's file as the document's archive writes it.
std::vector<BYTE> placedOleFile(CZlBase& db) {
    CMemFile f(1 << 16);
    {
        CArchive ar(&f, CArchive::store);
        db.ckWrite(ar);
        ar.Close();
    }
    return std::vector<BYTE>(f.data(), f.data() + f.GetLength());
}

} // namespace

// An OLE entity placed from a file of any layout belongs to the drawing's document, and so
// does its container item.
TEST(PlacedOle, OleEntitiesGetTheDrawingsDocument) {
    const int mode = CZlBase::sm_bConvertMode;
    for (int revision : {20, 19, 3}) {
        SCOPED_TRACE(testing::Message() << "revision " << revision);
        CZlBase src(1);
        auto* e = new CZlOleEnt();
        e->m_wLayer = 1;
        e->ckSetPlace({1, 2}, 3, 4);
        e->ckSetCntrItem(placedOleItem());
        src.thisEntGrpRoot()->ckInc(e, 1, 0, nullptr);
        src.m_iRevTarget = revision;
        const std::vector<BYTE> file = placedOleFile(src);
        for (double s : {1e-3, 1.0, 1e3, 1e7}) {
            CZilDocBase doc;
            CZlBase& db = *doc.thisDbBase();
            CMemFile f(file.data(), UINT(file.size()));
            ASSERT_EQ(db.ckAppend(&f, {0, 0}, s, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, 0, 1), 1);
            auto* o = dynamic_cast<CZlOleEnt*>(db.thisEntGrpRoot()->ckGetEntAt(0));
            ASSERT_NE(o, nullptr);
            EXPECT_EQ(o->thisDocument(), &doc);
            ASSERT_NE(o->thisCntrItem(), nullptr);
            EXPECT_EQ(o->thisCntrItem()->GetDocument(), &doc);
            EXPECT_NEAR(o->m_dWidth, 3 * s, 1e-12 * s);
        }
    }
    CZlBase::sm_bConvertMode = mode;
}
