// The four figure commands drawing into one view, kept as a picture.

#include "opfigure_support.h"

#include "cmd/app/view.h"
#include "cmd/ops/draw/op_in_ct_polygon.h"
#include "cmd/ops/draw/op_in_line_para.h"
#include "cmd/ops/draw/op_in_point.h"
#include "cmd/ops/draw/op_in_rect.h"
#include "tests/support/test_env.h"

#include <QImage>

namespace {

using figuretest::FigureTest;

TEST_F(FigureTest, PointsRectanglesPolygonsAndParallelLinesShown) {
    setScale(8.0);
    answerBoxes(IDOK);
    // A rectangle from its diagonal, and one of fixed size turned by 30 degrees.
    ASSERT_NE(startRow<CKOpInRect>(1096), nullptr);
    clickAt({-45, 10});
    clickAt({-25, 30});
    ASSERT_TRUE(typeBar(172, "24"));
    ASSERT_TRUE(typeBar(171, "10"));
    ASSERT_TRUE(typeBar(174, "30"));
    clickAt({-35, -12});
    // An inscribed hexagon and a circumscribed triangle.
    auto* polygon = startRow<CKOpInCtPolygon>(1097);
    ASSERT_NE(polygon, nullptr);
    ASSERT_TRUE(typeBar(31, "6"));
    for (const tagDVT2D& p : {tagDVT2D{0, 18}, tagDVT2D{10, 18}, tagDVT2D{1, 18}, tagDVT2D{0, 30}}) clickAt(p);
    ASSERT_TRUE(typeBar(31, "3"));
    for (const tagDVT2D& p : {tagDVT2D{0, -15}, tagDVT2D{6, -15}, tagDVT2D{12, -15}, tagDVT2D{0, -5}}) clickAt(p);
    // Parallel lines along an open polyline with end caps and the centre line.
    auto* para = startRow<CKOpInLinePara>(1098);
    ASSERT_NE(para, nullptr);
    para->ckSetCmdValue(110, 0, 0);
    para->ckSetCmdValue(111, 0, 0);
    for (const tagDVT2D& p : {tagDVT2D{20, 25}, tagDVT2D{45, 25}, tagDVT2D{45, 5}, tagDVT2D{30, -5}}) clickAt(p);
    ASSERT_TRUE(clickBar(23));
    // Points: five between two clicks, and a circle's quarters (the circle is the hexagon's
    // neighbour, drawn as points only).
    auto* points = startRow<CKOpInPoint>(1161);
    ASSERT_NE(points, nullptr);
    ASSERT_TRUE(typeBar(31, "4"));
    clickAt({20, -20});
    clickAt({48, -20});
    const int count = entityCount();
    EXPECT_EQ(count, 4 + 4 + 6 + 3 + 3 + 3 + 3 + 2 + 5);
    view->repaint();
    const QImage picture = view->grab().toImage();
    EXPECT_TRUE(picture.save(tvtest::artifactPath(QStringLiteral("opfigure_view.png"))));
}

} // namespace
