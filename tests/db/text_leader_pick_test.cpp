// Picking leader lines, leader texts, balloons and markers: the part that is hit and the
// crossing of a selection line.

#include "db/select/pick_state.h"
#include "db/text/baln.h"
#include "db/text/llin.h"
#include "db/text/ltext.h"
#include "db/text/marker.h"
#include "drawdb_support.h"
#include "text_entity_support.h"

namespace {

using namespace drawdbtest;

// Runs one set of picks against four hand-built entities. The fixture points the pick state at the
// test's drawing before each test and clears it afterwards. The test first works out each entity's
// region, then asks ckSelect for the part under a point, ckSelectCross for a hit by a line, and
// _coGetSelGtSubVt for the geometry of a part code.
class LeaderPick : public DrawDb {
protected:
    void SetUp() override {
        DrawDb::SetUp();
        _kPreSelect(&base, 0.5, nullptr);
    }
    void TearDown() override {
        // The pick state lets go of base before DrawDb tears down, so no pointer to it outlives
        // the test.
        _kPreSelect(nullptr, 1.0, nullptr);
        DrawDb::TearDown();
    }
    // The part hit at p, or -1.
    static int partAt(CZlEnt* e, tagDVT2D p) {
        int part = -1;
        double d = 0.0;
        // The return value decides, so anything a miss leaves in part is ignored.
        return e->ckSelect(&p, &part, &d) ? part : -1;
    }
};

TEST_F(LeaderPick, PartsThatAreHit) {
    const tagDVT2D pts[3] = {{0, 0}, {20, 0}, {20, 20}};
    CZlLlin line(attr(2), 3, pts, 4.0, 1);
    line.ckCalReg2D(nullptr, root());

    CZlLtext lt;
    // The cast assigns the attribute part alone; the other fields are set one by one below.
    static_cast<_CZlEntAttr&>(lt) = attr(3);
    lt.m_vtTip = {-20, -20};
    lt.m_vtKnee = {0, 30};
    lt.m_vtEnd = {1, 30};
    lt.m_font = texttest::strokeFont(5, 5, 0, 1, 1);
    lt.m_str = texttest::fullWidth(4);
    lt.m_dTermSize = 4;
    lt.m_byTermKind = 1;
    lt.ckCalReg2D(nullptr, root());

    CZlBaln b;
    static_cast<_CZlEntAttr&>(b) = attr(3);
    b.m_vtTip = {60, -30};
    b.m_vtCentre = {60, 0};
    // Equal sizes make the outline a circle of radius 5, with its right edge at x = 65.
    b.m_dSize = b.m_dSize2 = 10;
    b.m_dTermSize = 4;
    b.m_byTermKind = 1;
    b.m_font = texttest::strokeFont(3, 3, 0, 1, 5);
    b.m_str = u"A"_qs;
    b.ckCalReg2D(nullptr, root());

    CZlMarker m;
    static_cast<_CZlEntAttr&>(m) = attr(3);
    m.m_vtPos = {-60, 0};
    m.m_dSize = 10;
    m.m_dSize2 = 20;
    m.m_byKind = 6;
    m.m_font = texttest::strokeFont(3, 3, 0, 1, 5);
    m.m_str = u"A"_qs;
    m.ckCalReg2D(nullptr, root());

    // An arrow wing point of each leader, away from its segment.
    const double c10 = std::cos(10 * M_PI / 180), s10 = std::sin(10 * M_PI / 180);
    // Taken 80% along a wing of length 4 at 10 degrees: about (3.15, -0.56), more than 0.5 from
    // the segment on y = 0.
    const tagDVT2D lineWing{4 * c10 * 0.8, -4 * s10 * 0.8};
    struct Case {
        const char* what;
        CZlEnt* ent;
        tagDVT2D at;
        int part;
    };
    // Opposite corners give the middle wherever the layout put the box; this needs the ckCalReg2D
    // call above.
    const tagDVT2D boxMid{(lt.m_vtBox[0].x + lt.m_vtBox[2].x) / 2, (lt.m_vtBox[0].y + lt.m_vtBox[2].y) / 2};
    // Leader segments report 0x04000000 plus their index, and the leader text's box takes index 1.
    const Case cases[] = {
        {"leader line, first segment", &line, {10, 0.2}, 0x04000000},
        {"leader line, second segment", &line, {20.1, 10}, 0x04000001},
        {"leader line, arrow wing", &line, lineWing, 2},
        {"leader line, away", &line, {10, 5}, -1},
        {"leader text, inside the box", &lt, boxMid, 0x04000001},
        {"leader text, on the leader", &lt, {-10, 5}, 0x04000000},
        {"leader text, away", &lt, {40, 10}, -1},
        {"balloon, outline", &b, {65.1, 0}, 1},
        {"balloon, leader", &b, {60, -20}, 0x04000000},
        {"balloon, inside the text box", &b, {60, 0}, 0},
        {"marker, outline", &m, {-50, 2}, 1},
        {"marker, away", &m, {-60, 9}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(partAt(c.ent, c.at), c.part);
    }
    // Selection lines crossing each kind, or passing by.
    struct Cross {
        const char* what;
        CZlEnt* ent;
        tagDVT2D a, b;
        int hit;
    };
    // The line beside the leader crosses y = 0 at x = -10, before the leader starts, so an
    // extension of a segment must not count.
    const Cross crosses[] = {
        {"across the leader line", &line, {10, -5}, {10, 5}, 1},
        {"beside the leader line", &line, {-10, -5}, {-10, 5}, 0},
        {"through the leader text's box", &lt, {boxMid.x, 20}, {boxMid.x, 60}, 1},
        {"across the leader of the text", &lt, {-15, -5}, {-5, -15}, 1},
        {"through the balloon's circle", &b, {50, 0}, {70, 0}, 1},
        {"across the balloon's leader", &b, {55, -20}, {65, -20}, 1},
        {"beside the balloon", &b, {80, -40}, {80, 40}, 0},
        {"through the marker", &m, {-80, 0}, {-40, 0}, 1},
    };
    for (const Cross& c : crosses) {
        SCOPED_TRACE(c.what);
        const tagDVT2D seg[2] = {c.a, c.b};
        EXPECT_EQ(c.ent->ckSelectCross(seg), c.hit);
    }
    // The leader's pieces for a tolerance frame.
    int n = 0;
    tagDVT2D got[8], seg[2];
    EXPECT_EQ(line._coGetSelGtSubVt(0x04000001, {0, 0}, n, got, seg), 3);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(seg[1].y, 20);
    // Three points make two segments, so index 2 is out of range and yields 0.
    EXPECT_EQ(line._coGetSelGtSubVt(0x04000002, {0, 0}, n, got, seg), 0);
    EXPECT_EQ(lt._coGetSelGtSubVt(0x04000001, {0, 0}, n, got, seg), 3);
    EXPECT_EQ(n, 3);
    // For the text's box, seg holds an edge as long as the one from corner 0 to corner 1.
    EXPECT_NEAR(seg[1].x - seg[0].x, lt.m_vtBox[1].x - lt.m_vtBox[0].x, 1e-9);
}

} // namespace
