// LEADER records on reading: leader lines for short straight leaders, "LDR%04d" blocks of lines
// or a spline with the arrowhead figure for the others; the arrowhead's kind and size from the
// defaults, the style and the leader's own overrides; degenerate vertex counts; large and small
// coordinates.
#include "db/core/circ.h"
#include "db/core/def.h"
#include "db/core/def_sets.h"
#include "db/core/line.h"
#include "db/core/spline.h"
#include "db/special/block.h"
#include "db/text/llin.h"
#include "tests/db/dxf_import_support.h"

#include <cmath>
#include <numbers>

namespace {

using dxfimport::DxfFile;

// A LEADER record: path type, arrowhead flag, the vertices, then any further pairs.
QStringList leaderRecord(const std::vector<tagDVT2D>& pts, int path = 0, int arrow = 1,
                         const QStringList& more = {}, const char* style = nullptr) {
    QStringList g{QStringLiteral("0"), QStringLiteral("LEADER"), QStringLiteral("8"), QStringLiteral("0")};
    if (style) g << QStringLiteral("3") << QString::fromUtf8(style);
    g << QStringLiteral("71") << QString::number(arrow) << QStringLiteral("72") << QString::number(path);
    g << QStringLiteral("76") << QString::number(pts.size());
    for (const tagDVT2D& p : pts)
        g << QStringLiteral("10") << QString::number(p.x, 'g', 17) << QStringLiteral("20")
          << QString::number(p.y, 'g', 17) << QStringLiteral("30") << QStringLiteral("0");
    return g << more;
}

// The leader's own style overrides as extended data.
QStringList leaderOverrides(const char* arrowBlock, const char* arrowSize) {
    QStringList g{QStringLiteral("1001"), QStringLiteral("ACAD"), QStringLiteral("1000"), QStringLiteral("DSTYLE"),
                  QStringLiteral("1002"), QStringLiteral("{")};
    if (arrowBlock) g << QStringLiteral("1070") << QStringLiteral("5") << QStringLiteral("1000") << QString::fromUtf8(arrowBlock);
    if (arrowSize) g << QStringLiteral("1070") << QStringLiteral("41") << QStringLiteral("1040") << QString::fromUtf8(arrowSize);
    return g << QStringLiteral("1002") << QStringLiteral("}");
}

std::vector<tagDVT2D> zigzag(int n, double scale, tagDVT2D at = {0, 0}) {
    std::vector<tagDVT2D> p;
    for (int i = 0; i < n; ++i) p.push_back({at.x + i * scale, at.y + (i % 2) * scale});
    return p;
}

class ImportLeader : public dxfimport::ImportFixture {
protected:
    // The drawing's default leader terminal.
    void defaults(int kind, double size) {
        ZlDefPointer* d = base->thisDef()->ckGetDefPointer();
        d->m_byV4 = BYTE(kind);
        d->m_dV3 = size;
    }
    // Lines and circles of a group by type.
    static std::vector<CZlLine*> linesOf(CZlEntGrp* g) {
        std::vector<CZlLine*> out;
        for (int i = 0; i < g->ckGetEntCn(); ++i)
            if (auto* l = dynamic_cast<CZlLine*>(g->ckGetEntAt(i))) out.push_back(l);
        return out;
    }
    static int countOf(CZlEntGrp* g, int type) {
        int n = 0;
        for (int i = 0; i < g->ckGetEntCn(); ++i) n += g->ckGetEntAt(i)->ckType() == type;
        return n;
    }
};

} // namespace

TEST_F(ImportLeader, ShortStraightLeadersAreLeaderLinesAtEveryScale) {
    for (double s : {1e-3, 1.0, 1e7}) {
        for (int n = 2; n <= 5; ++n) {
            SCOPED_TRACE(testing::Message() << "scale " << s << " vertices " << n);
            fresh();
            defaults(1, 2.5);
            const tagDVT2D at{-3.25 * s, 7.5 * s};
            const std::vector<tagDVT2D> pts = zigzag(n, s, at);
            ASSERT_EQ(read(DxfFile().entity(leaderRecord(pts))), 1);
            ASSERT_EQ(types(), std::vector<int>{21});
            auto* l = as<CZlLlin>(0);
            ASSERT_EQ(l->m_pts.size(), size_t(n));
            for (int i = 0; i < n; ++i) {
                EXPECT_DOUBLE_EQ(l->m_pts[size_t(i)].x, pts[size_t(i)].x);
                EXPECT_DOUBLE_EQ(l->m_pts[size_t(i)].y, pts[size_t(i)].y);
            }
            EXPECT_EQ(l->m_byTermKind, 1);
            EXPECT_DOUBLE_EQ(l->m_dTermSize, 2.5);
            EXPECT_EQ(cnv->m_nLtextSeq, 0); // no block name used
        }
    }
}

TEST_F(ImportLeader, LongAndCurvedLeadersAreNumberedBlocksWithTheArrowhead) {
    defaults(1, 2.0);
    const std::vector<tagDVT2D> six = zigzag(6, 10.0, {5, 5});
    const std::vector<tagDVT2D> two{{0, 0}, {20, 0}};
    DxfFile f;
    f.entity(leaderRecord(six)).entity(leaderRecord(two, 1)).entity(leaderRecord(six, 0, 0));
    ASSERT_EQ(read(f), 1);
    ASSERT_EQ(types(), (std::vector<int>{99, 99, 99}));
    // The "LTEXT%d" counter numbers them, raised before use.
    const char* names[] = {"LDR0001", "LDR0002", "LDR0003"};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(as<CZlBlock>(i)->m_strName, QString::fromLatin1(names[i]));
    EXPECT_EQ(cnv->m_nLtextSeq, 3);

    // Six vertices: five segments and the two lines of the arrow, based at the first vertex.
    auto* b = as<CZlBlock>(0);
    EXPECT_DOUBLE_EQ(b->m_vtIns.x, 5);
    EXPECT_DOUBLE_EQ(b->m_vtIns.y, 5);
    EXPECT_DOUBLE_EQ(b->m_dScale, 1.0);
    EXPECT_DOUBLE_EQ(b->m_dAngle, 0.0);
    std::vector<CZlLine*> lines = linesOf(b->thisGrp());
    ASSERT_EQ(lines.size(), 7u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_DOUBLE_EQ(lines[size_t(i)]->vt[0].x, six[size_t(i)].x);
        EXPECT_DOUBLE_EQ(lines[size_t(i)]->vt[1].y, six[size_t(i) + 1].y);
    }
    // The arrow: from the tip at +-15 degrees about the direction to the second vertex.
    const double a = std::atan2(six[1].y - six[0].y, six[1].x - six[0].x);
    for (int k = 0; k < 2; ++k) {
        const CZlLine* arm = lines[size_t(5 + k)];
        EXPECT_DOUBLE_EQ(arm->vt[0].x, 5);
        const double deg = k == 0 ? 15.0 : -15.0;
        const double t = a + deg * std::numbers::pi / 180.0;
        EXPECT_NEAR(arm->vt[1].x, 5 + 2.0 * std::cos(t), 1e-12);
        EXPECT_NEAR(arm->vt[1].y, 5 + 2.0 * std::sin(t), 1e-12);
    }

    // A two-vertex spline path: one spline through both points and the arrow.
    CZlEntGrp* g = as<CZlBlock>(1)->thisGrp();
    ASSERT_EQ(countOf(g, 9), 1);
    EXPECT_EQ(countOf(g, 1), 2);
    for (int i = 0; i < g->ckGetEntCn(); ++i)
        if (auto* sp = dynamic_cast<CZlSpline*>(g->ckGetEntAt(i))) {
            ASSERT_EQ(sp->ckGetCn(), 2);
            EXPECT_DOUBLE_EQ(sp->ckGetPts()[1].x, 20);
        }

    // Arrowhead flag 0: the segments only.
    EXPECT_EQ(linesOf(as<CZlBlock>(2)->thisGrp()).size(), 5u);
    EXPECT_EQ(as<CZlBlock>(2)->thisGrp()->ckGetEntCn(), 5);
}

TEST_F(ImportLeader, ArrowheadKindAndSizeFromDefaultsStyleAndOverrides) {
    // The style gives "_OBLIQUE" (slash) and size 3.5; the leader's overrides win over it.
    struct Case {
        const char* name;
        const char* style;
        const char* ownBlock;
        const char* ownSize;
        int arrow;
        int kind;
        double size;
    } cases[] = {
        {"defaults", nullptr, nullptr, nullptr, 1, 3, 1.5},
        {"style", "DS", nullptr, nullptr, 1, 2, 3.5},
        {"own block wins", "DS", "_DOT", nullptr, 1, 4, 3.5},
        {"own size wins", "DS", nullptr, "0.75", 1, 2, 0.75},
        {"own size 0 keeps the default", nullptr, nullptr, "0", 1, 3, 1.5},
        {"tiny own size keeps the default", nullptr, nullptr, "1e-9", 1, 3, 1.5},
        {"no arrowhead", "DS", "_DOT", nullptr, 0, 0, 3.5},
        {"missing style: header values", "NOSUCH", nullptr, nullptr, 1, 1, 4.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        defaults(3, 1.5);
        DxfFile f;
        f.header({"9", "$DIMASZ", "40", "4.25"});
        f.raw({"0", "TABLE", "2", "DIMSTYLE", "0", "DIMSTYLE", "2", "DS", "70", "0", "5", "_OBLIQUE", "41", "3.5",
               "0", "ENDTAB"});
        const QStringList own = c.ownBlock || c.ownSize ? leaderOverrides(c.ownBlock, c.ownSize) : QStringList{};
        f.entity(leaderRecord({{0, 0}, {10, 10}}, 0, c.arrow, own, c.style));
        ASSERT_EQ(read(f), 1);
        ASSERT_EQ(types(), std::vector<int>{21});
        EXPECT_EQ(as<CZlLlin>(0)->m_byTermKind, c.kind);
        EXPECT_DOUBLE_EQ(as<CZlLlin>(0)->m_dTermSize, c.size);
    }
}

TEST_F(ImportLeader, TerminalFiguresByKind) {
    const tagDVT2D tip{1e7, -1e-3}, next{1e7 + 3, 4 - 1e-3};
    const double a = std::atan2(4.0, 3.0);
    _CZlEntAttr attr;
    attr.m_wLayer = 3;
    for (int kind : {0, 1, 2, 3, 4, 5}) {
        SCOPED_TRACE(kind);
        fresh();
        dxfAddLeaderTerminal(root(), attr, tip, next, kind, 2.0);
        const std::vector<int> want = kind == 1 ? std::vector<int>{1, 1} : kind == 2 ? std::vector<int>{1}
                                      : kind == 3 || kind == 4 ? std::vector<int>{3} : std::vector<int>{};
        ASSERT_EQ(types(), want);
        for (int i = 0; i < count(); ++i) EXPECT_EQ(ent(i)->m_wLayer, 3);
        if (kind == 2) {
            const CZlLine* l = as<CZlLine>(0);
            const double t = a + std::numbers::pi / 4;
            EXPECT_NEAR(l->vt[0].x, tip.x - 2 * std::cos(t), 1e-8);
            EXPECT_NEAR(l->vt[1].y, tip.y + 2 * std::sin(t), 1e-12);
        }
        if (kind == 3) {
            EXPECT_DOUBLE_EQ(as<CZlCirc>(0)->r, 1.0);
            EXPECT_DOUBLE_EQ(as<CZlCirc>(0)->vc.x, tip.x);
        }
    }
    // Coincident points: two arms of the size from the tip, 30 degrees apart, all finite.
    fresh();
    dxfAddLeaderTerminal(root(), attr, tip, tip, 1, 2.0);
    ASSERT_EQ(count(), 2);
    const tagDVT2D e0 = as<CZlLine>(0)->vt[1], e1 = as<CZlLine>(1)->vt[1];
    EXPECT_NEAR(std::hypot(e0.x - tip.x, e0.y - tip.y), 2.0, 1e-8);
    EXPECT_NEAR(std::hypot(e1.x - tip.x, e1.y - tip.y), 2.0, 1e-8);
    EXPECT_NEAR(std::hypot(e0.x - e1.x, e0.y - e1.y), 4 * std::sin(std::numbers::pi / 12), 1e-8);
}

TEST_F(ImportLeader, DegenerateVertexCounts) {
    defaults(1, 2.0);
    // One vertex: a one-point leader line; a one-vertex spline path: a block with no arrowhead.
    ASSERT_EQ(read(DxfFile().entity(leaderRecord({{4, 5}})).entity(leaderRecord({{6, 7}}, 1))), 1);
    ASSERT_EQ(types(), (std::vector<int>{21, 99}));
    EXPECT_EQ(as<CZlLlin>(0)->m_pts.size(), 1u);
    CZlEntGrp* g = as<CZlBlock>(1)->thisGrp();
    ASSERT_EQ(g->ckGetEntCn(), 1);
    EXPECT_EQ(g->ckGetEntAt(0)->ckType(), 9);
    EXPECT_DOUBLE_EQ(as<CZlBlock>(1)->m_vtIns.x, 6);

    // No vertex: the reader answers 0 and makes nothing; the walk passes over it and reads on.
    fresh();
    EXPECT_EQ(read(DxfFile().entity(leaderRecord({})).entity(leaderRecord({{0, 0}, {1, 1}}))), 1);
    EXPECT_EQ(types(), (std::vector<int>{21}));
    EXPECT_EQ(cnv->_coCDxfReadLeader(0, nullptr), 0);
    // A leader of an invisible record or of paper space is passed over.
    fresh();
    QStringList hidden = leaderRecord({{0, 0}, {1, 1}});
    hidden << QStringLiteral("60") << QStringLiteral("1");
    QStringList paper = leaderRecord({{0, 0}, {1, 1}});
    paper << QStringLiteral("67") << QStringLiteral("1");
    ASSERT_EQ(read(DxfFile().entity(hidden).entity(paper)), 1);
    EXPECT_EQ(count(), 0);
}

TEST_F(ImportLeader, LeadersInsideBlocksFollowTheInsert) {
    defaults(1, 2.0);
    DxfFile f;
    f.block(QStringLiteral("B"), 0, 0, leaderRecord({{0, 0}, {10, 0}}));
    f.entity(dxfimport::insertRec(QStringLiteral("B"), {{10, 100}, {20, 200}, {41, 1}, {42, 1}}));
    ASSERT_EQ(read(f), 1);
    ASSERT_EQ(types(), std::vector<int>{99});
    CZlEntGrp* g = as<CZlBlock>(0)->thisGrp();
    ASSERT_EQ(g->ckGetEntCn(), 1);
    auto* l = dynamic_cast<CZlLlin*>(g->ckGetEntAt(0));
    ASSERT_TRUE(l);
    EXPECT_DOUBLE_EQ(l->m_pts[1].x, 110);
    EXPECT_DOUBLE_EQ(l->m_pts[1].y, 200);
}
