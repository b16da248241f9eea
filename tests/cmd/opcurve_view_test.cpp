// The four curve commands drawing into one view, kept as a picture.

#include "opcurve_support.h"

#include "cmd/app/view.h"
#include "cmd/ops/draw/op_in_bspline.h"
#include "cmd/ops/draw/op_in_hole.h"
#include "cmd/ops/draw/op_in_oval.h"
#include "tests/support/test_env.h"

#include <QImage>

namespace {

using curvetest::CurveTest;

// The picture is saved for viewing and compared with nothing; the checks are the entity count and
// that the save succeeds.
TEST_F(CurveTest, EllipseArcFreeCurveAndHolesShown) {
    setScale(10.0);
    ASSERT_NE(startRow<CKOpInOval>(1141), nullptr);
    for (const tagDVT2D& p : {tagDVT2D{-25, 10}, tagDVT2D{-13, 10}, tagDVT2D{-25, 16}}) clickAt(p);
    ASSERT_NE(startRow<CKOpInOval>(1151), nullptr);
    for (const tagDVT2D& p : {tagDVT2D{-25, -12}, tagDVT2D{-13, -12}, tagDVT2D{-25, -7}, tagDVT2D{-13, -5},
                              tagDVT2D{-37, -12}})
        clickAt(p);
    auto* curve = startRow<CKOpInBspline>(1171);
    ASSERT_NE(curve, nullptr);
    for (const tagDVT2D& p : {tagDVT2D{-5, -15}, tagDVT2D{2, 0}, tagDVT2D{10, -10}, tagDVT2D{18, 5}}) clickAt(p);
    // The curve is ended explicitly after its four points, before startRow replaces the command
    // and its bar.
    curve->ckOnInputTermpoint(0);
    auto* hole = startRow<CKOpInHole>(1172);
    ASSERT_NE(hole, nullptr);
    ASSERT_TRUE(typeBar(166, "8"));
    clickAt({30, 12});
    // Typed after the first hole's click, so these values are set for the second one; the same
    // command places both.
    ASSERT_TRUE(typeBar(174, "45"));
    ASSERT_TRUE(typeBar(168, "2"));
    clickAt({30, -8});
    // One entity each from 1141, 1151 and 1171 plus two holes: 1 + 1 + 1 + 2 = 5.
    ASSERT_EQ(entityCount(), 5);
    // The next symbol follows the pointer.
    moveTo({8, 14});
    view->repaint();
    const QImage picture = view->grab().toImage();
    EXPECT_TRUE(picture.save(tvtest::artifactPath(QStringLiteral("opcurve_view.png"))));
}

} // namespace
