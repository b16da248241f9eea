// The in-place text edit's magnification: with the switch set, lines shown smaller than the
// set size are enlarged about the region's centre to that size; larger ones and the switch
// off keep the region.

#include "opinput_support.h"

#include "cmd/app/view.h"
#include "db/geom/mvar.h"
#include "ui/kit/qn_edit.h"

namespace opinput {

TEST_F(InputTest, TextEditMagnifiesLinesBelowTheSetSize) {
    const int sw = _CKMVar::sm_iTxSw, size = _CKMVar::sm_cnTxSize;
    PointOp* op = startPoints();
    op->ckSetView(view);
    // 60 x 15 units at 2 pixels a unit, three lines: 10 pixels a line.
    const tagDVT2D corners[4] = {{0, 0}, {60, 0}, {60, 15}, {0, 15}};
    struct Row {
        int sw, size;
        double width, height;
    };
    const Row rows[] = {{0, 26, 120, 30}, {1, 8, 120, 30}, {1, 10, 120, 30}, {1, 20, 240, 60}, {1, 26, 312, 78}};
    QPoint centre;
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.sw << " " << r.size);
        _CKMVar::sm_iTxSw = r.sw;
        _CKMVar::sm_cnTxSize = r.size;
        ASSERT_EQ(op->ckActiveTextEdit(corners, QStringLiteral("ab\ncd\nef"), view, 3, -1.0), 1);
        CqnEditJ* edit = view->ckGetTextEditCtrl();
        EXPECT_NEAR(edit->width(), r.width, 2);
        EXPECT_NEAR(edit->height(), r.height, 2);
        // Enlarged about the region's centre.
        if (&r == rows) centre = edit->geometry().center();
        EXPECT_NEAR(edit->geometry().center().x(), centre.x(), 2);
        EXPECT_NEAR(edit->geometry().center().y(), centre.y(), 2);
        QString text;
        op->ckEndTextEdit(text, nullptr);
    }
    _CKMVar::sm_iTxSw = sw;
    _CKMVar::sm_cnTxSize = size;
}

} // namespace opinput
