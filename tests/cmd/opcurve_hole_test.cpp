// The hole-symbol command (1172) through the bar and clicks.

#include "opcurve_support.h"

#include "cmd/ops/draw/op_in_hole.h"
#include "db/core/def.h"
#include "db/core/ent_grp.h"

#include "platform/dialogs.h"

#include <QAction>
#include <QMenu>

#include <cmath>

namespace {

using curvetest::CurveTest;


// Places hole symbols, a circle with crossing centre lines, by typing into the bar and clicking a
// centre. The command keeps the symbol being shaped in m_hole, which follows the pointer as a
// preview, and each click adds an entity with the values held at that moment. The tests check the
// resulting geometry, and that colour and pen changes leave symbols already placed as they were.
class HoleTest : public CurveTest {
protected:
    CZlHole* holeAt(int i) const { return dynamic_cast<CZlHole*>(entity(i)); }
};

TEST_F(HoleTest, TypedValuesShapeEachSymbol) {
    struct Case {
        const char* diameter;
        const char* angle;
        const char* overhang;
        double radius, reach, angleDeg;
    };
    // The reach is the radius plus the overhang, as in 10 + 3 = 13 and 500 + 1 = 501. An overhang
    // of 0 means a tenth of the radius instead: 10 gives 11 and 4 gives 4.4.
    const Case cases[] = {{"20", "0", "0", 10, 11, 0}, {"20", "0", "3", 10, 13, 0}, {"8", "45", "0", 4, 4.4, 45},
                          {"1000", "-30", "1", 500, 501, -30}};
    CKOpInHole* op = startRow<CKOpInHole>(1172);
    ASSERT_NE(op, nullptr);
    QString name, prompt;
    op->ckGetCmdName(name);
    EXPECT_EQ(name, QStringLiteral("穴記号"));
    op->ckGetStepMessage(prompt);
    EXPECT_EQ(prompt, QStringLiteral("中心点を指定して下さい"));
    for (int id : {51, 103, 108, 166, 174, 168}) EXPECT_NE(ctrl(id), nullptr) << id;
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.diameter + std::string(" ") + c.angle + " " + c.overhang);
        ASSERT_TRUE(typeBar(166, c.diameter));
        ASSERT_TRUE(typeBar(174, c.angle));
        ASSERT_TRUE(typeBar(168, c.overhang));
        // The centres run from x = -40 in steps of 20, so each symbol gets its own place.
        const tagDVT2D at{double(-40 + 20 * k), 5};
        // The symbol follows the pointer.
        moveTo(at);
        ASSERT_NE(op->ckGetPreviewEnt(), nullptr);
        EXPECT_DOUBLE_EQ(op->m_hole.vc.x, at.x);
        clickAt(at);
        ASSERT_EQ(entityCount(), k + 1);
        const CZlHole* h = holeAt(k);
        ASSERT_NE(h, nullptr);
        EXPECT_DOUBLE_EQ(h->vc.x, at.x);
        EXPECT_DOUBLE_EQ(h->vc.y, at.y);
        EXPECT_DOUBLE_EQ(h->r, c.radius);
        EXPECT_NEAR(h->ckGetCrossLen(), c.reach, 1e-9);
        tagDVT2D cross[4];
        h->ckGetCrossVts(h->ckGetCrossLen(), cross);
        // The direction from the centre to the first cross end is the typed angle; atan2 covers
        // -180 to 180 degrees, so -30 comes back as -30.
        EXPECT_NEAR(std::atan2(cross[0].y - at.y, cross[0].x - at.x) * 180 / curvetest::kPi, c.angleDeg, 1e-9);
        ++k;
    }
    // One undoable step each.
    undo();
    EXPECT_EQ(entityCount(), k - 1);
}

TEST_F(HoleTest, SecondColourReachesLaterSymbolsOnly) {
    CKOpInHole* op = startRow<CKOpInHole>(1172);
    ASSERT_NE(op, nullptr);
    clickAt({-10, 0});
    ASSERT_EQ(entityCount(), 1);
    const int before = holeAt(0)->iColor2(0);
    // Picks a number other than the present colour, so that the pick has to change something.
    const int pick = before == 3 ? 4 : 3;
    ASSERT_TRUE(pickFromButton(103, pick));
    spin(0);
    // Read back from the command, because the stored colour need not equal the picked number.
    const int chosen = op->m_hole.iColor2(0);
    EXPECT_NE(chosen, before);
    clickAt({10, 0});
    ASSERT_EQ(entityCount(), 2);
    EXPECT_EQ(holeAt(0)->iColor2(0), before);
    EXPECT_EQ(holeAt(1)->iColor2(0), chosen);
    // The pen of the centre lines likewise.
    ASSERT_TRUE(pickFromButton(108, 2));
    // Picking 2 gives pen value 3, one more than the picked number.
    EXPECT_EQ(op->m_hole.m_byPen2, 3);
    clickAt({30, 0});
    EXPECT_EQ(holeAt(2)->m_byPen2, 3);
    EXPECT_NE(holeAt(1)->m_byPen2, 3);
}

} // namespace
