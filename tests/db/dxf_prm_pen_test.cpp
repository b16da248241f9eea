// The colour-to-pen and line-width-to-pen tables of the input options.

#include "tests/db/dxf_prm_support.h"

#include <QRandomGenerator>

#include <set>

namespace {

using dxfprm::PrmFolder;

std::set<int> colours(const uint8_t* table, int pen) {
    std::set<int> s;
    for (int c = 0; c < 256; ++c)
        if (table[c] == pen) s.insert(c);
    return s;
}

TEST(DxfPrmPenList, ListTable) {
    struct Case {
        const char* list;
        std::set<int> set;
    };
    std::set<int> top;
    for (int c = 250; c <= 255; ++c)
        top.insert(c);
    const Case cases[] = {
        {"1,3,5-9", {1, 3, 5, 6, 7, 8, 9}},
        {"9-5", {}},
        {"1,,3", {1, 3}},
        {"7-7", {7}},
        {"-5", {}},
        {"5-", {}},
        {"5-,6", {6}},
        {"0,255,256", {0, 255}},
        {"250-300", top},
        {"a1b,2x", {1, 2}},
        {" 4 , 1 0 ", {4, 10}},
        {"007", {7}},
        {"1-3-5", {3, 4, 5}},
        {"99999999999999,3", {3}},
        {"", {}},
        {",,,", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        uint8_t table[256] = {};
        kDxfPrmSetPenList(QString::fromLatin1(c.list), 6, table);
        EXPECT_EQ(colours(table, 6), c.set);
        EXPECT_EQ(colours(table, 0).size(), 256 - c.set.size());
    }
}

// Any set of colours written as singletons and ranges, in any order and with stray
// characters, is set exactly; sets from a few colours up to all 256.
TEST(DxfPrmPenList, RandomSetsRoundTrip) {
    QRandomGenerator rng(31);
    for (int density : {1, 8, 64, 200, 256}) {
        for (int round = 0; round < 50; ++round) {
            std::set<int> want;
            for (int c = 0; c < 256; ++c)
                if (int(rng.bounded(256)) < density) want.insert(c);
            // Runs of consecutive colours, each written as a range or a single number.
            QStringList items;
            for (auto it = want.begin(); it != want.end();) {
                int lo = *it, hi = lo;
                while (++it != want.end() && *it == hi + 1)
                    hi = *it;
                if (lo == hi || rng.bounded(2))
                    items << (lo == hi ? QString::number(lo) : QStringLiteral("%1-%2").arg(lo).arg(hi));
                else
                    for (int c = lo; c <= hi; ++c)
                        items << QString::number(c);
            }
            for (qsizetype i = items.size() - 1; i > 0; --i)
                items.swapItemsAt(i, qsizetype(rng.bounded(quint32(i + 1))));
            QString list = items.join(rng.bounded(2) ? QStringLiteral(",") : QStringLiteral(", ,"));
            if (rng.bounded(2)) list = QStringLiteral(" ,") + list + QStringLiteral(",x");
            uint8_t table[256] = {};
            kDxfPrmSetPenList(list, 3, table);
            ASSERT_EQ(colours(table, 3), want) << list.toStdString();
        }
    }
}

// Until a file says otherwise, colours 1-8 take pens 1-8 and line widths 0-7 pens 1-8; every
// other entry takes pen 1.
void expectDefaultTables(const CZlDxfConvPrms& p) {
    for (int c = 0; c < 256; ++c)
        ASSERT_EQ(p.m_in.m_byInColorPen[c], c >= 1 && c <= 8 ? c : 1) << "colour " << c;
    for (int w = 0; w < 25; ++w)
        ASSERT_EQ(p.m_in.m_byInLnwPen[w], w <= 7 ? w + 1 : 1) << "width " << w;
}

class DxfPrmPens : public PrmFolder {};

TEST_F(DxfPrmPens, TablesStartFromTheDefaults) {
    expectDefaultTables(CZlDxfConvPrms());
    // Line-width mode from a file without the width default keeps the built table.
    CZlDxfConvPrms p;
    ASSERT_EQ(load(p, {"$PRMVER=2", "$DXFINPENMODE=LINEWUSER", "$DXFINCOL2PEN1=1", "$DXFINCOL2PEN2=2",
                       "$DXFINCOL2PEN3=3", "$DXFINCOL2PEN4=4", "$DXFINCOL2PEN5=5", "$DXFINCOL2PEN6=6",
                       "$DXFINCOL2PEN7=7", "$DXFINCOL2PEN8=8"}),
              1);
    EXPECT_EQ(p.m_in.m_nInPenMode, 2);
    expectDefaultTables(p);
    // A default save loads back to the same tables.
    CZlDxfConvPrms q;
    const QByteArray bytes = save(q);
    ASSERT_FALSE(bytes.isEmpty());
    CZlDxfConvPrms r;
    ASSERT_EQ(r.ckLoadParamFile(path(QStringLiteral("out.pry"))), 1);
    expectDefaultTables(r);
}

TEST_F(DxfPrmPens, ColourListsFromAFile) {
    {
        CZlDxfConvPrms p;
        ASSERT_EQ(load(p, {"$PRMVER=2", "$DXFINCOL2PEN2=1,3,5-9", "$DXFINCOL2PEND=0"}), 1);
        EXPECT_EQ(colours(p.m_in.m_byInColorPen, 2), (std::set<int>{1, 3, 5, 6, 7, 8, 9}));
        EXPECT_EQ(colours(p.m_in.m_byInColorPen, 1).size(), 249u);
        // The lists not in the file are now empty and are saved so.
        EXPECT_TRUE(p.m_in.m_strInColToPen[0].isEmpty());
    }
    {
        // A colour named by pens 2 and 5 ends with pen 5; without a default the table is
        // updated from the lists only.
        CZlDxfConvPrms p;
        ASSERT_EQ(load(p, {"$PRMVER=2", "$DXFINCOL2PEN5=7,20", "$DXFINCOL2PEN2=7-9"}), 1);
        EXPECT_EQ(p.m_in.m_byInColorPen[7], 5);
        EXPECT_EQ(p.m_in.m_byInColorPen[8], 2);
        EXPECT_EQ(p.m_in.m_byInColorPen[20], 5);
        EXPECT_EQ(p.m_in.m_byInColorPen[1], 1);
        EXPECT_EQ(p.m_in.m_byInColorPen[3], 3);
    }
    {
        // A default out of the pen range clamps and fails.
        CZlDxfConvPrms p;
        EXPECT_EQ(load(p, {"$PRMVER=2", "$DXFINCOL2PEND=9"}), 0);
        EXPECT_EQ(p.m_in.m_nInColToPenDefault, 7);
        EXPECT_EQ(p.m_in.m_byInColorPen[100], 8);
    }
}

TEST_F(DxfPrmPens, LineWidthTable) {
    CZlDxfConvPrms p;
    ASSERT_EQ(load(p, {"$PRMVER=2", "$DXFINLNW2PEN1=12", "$DXFINLNW2PEN2=12", "$DXFINLNW2PEN3=25",
                       "$DXFINLNW2PEN4=-1", "$DXFINLNW2PEND=3"}),
              1);
    EXPECT_EQ(p.m_in.m_nInLnwToPenDefault, 3);
    for (int w = 0; w < 25; ++w) {
        // Pens 5-8 keep widths 4-7; pens 1 and 2 both name 12 (the later wins); pens 3 and 4
        // name widths outside the table; the rest take the default pen 3 + 1.
        int pen = 4;
        if (w >= 4 && w <= 7) pen = w + 1;
        if (w == 12) pen = 2;
        EXPECT_EQ(p.m_in.m_byInLnwPen[w], pen) << "width " << w;
    }
    // Without the width default the width table is left as it was.
    CZlDxfConvPrms q;
    ASSERT_EQ(load(q, {"$PRMVER=2", "$DXFINLNW2PEN1=9"}), 1);
    EXPECT_EQ(q.m_in.m_nInLnwToPen[0], 9);
    expectDefaultTables(q);
    EXPECT_EQ(load(q, {"$PRMVER=2", "$DXFINLNW2PEND=8"}), 0);
}

} // namespace
