// The line command's bar and the status bar while the rubber band follows the pointer: the
// length and angle fields show each segment's values, and after every move the window shows
// what a whole paint of it gives (no part of a field, its combo or a coordinate pane left
// stale by the partial repaints of new texts).

#include "rbar_support.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/app/doc.h"
#include "cmd/app/main_frame.h"
#include "cmd/ops/draw/op_in_line.h"
#include "tests/support/test_env.h"

#include <QComboBox>
#include <QScreen>

#include <cmath>
#include <random>

namespace {

class LineBarPixels : public rbartest::CommandBarTest {
protected:
    CKOpInLine* startLineWithBar() {
        EXPECT_TRUE(doc->ckNewOpCommand(1091, doc, 0));
        spin(0);
        auto* op = dynamic_cast<CKOpInLine*>(current());
        if (!op) return nullptr;
        showBar(op);
        return op;
    }
    QImage shownWindow() const {
        QWidget* w = view->window();
        return w->screen()->grabWindow(w->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    }
    QImage wholePaint() const { return view->window()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

TEST_F(LineBarPixels, MovesLeaveTheWindowAsAWholePaint) {
    view->window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
    CKOpInLine* op = startLineWithBar();
    ASSERT_TRUE(op);
    auto* length = qobject_cast<QComboBox*>(ctrl(167));
    auto* angle = qobject_cast<QComboBox*>(ctrl(174));
    ASSERT_TRUE(length && angle);
    const QPoint start(200, 150);
    clickAtPixel(start);
    std::mt19937 rng(7);
    QString lastLength;
    int changed = 0;
    for (int step = 0; step < 40; ++step) {
        // Short steps, a repeated pixel and long jumps: texts of the same and other lengths.
        const QPoint to = step % 7 == 6 ? start + QPoint(1, 0)
                                        : start + QPoint(int(rng() % 301) - 150, int(rng() % 201) - 100);
        moveToPixel(to);
        spin(0);
        changed += length->currentText() != lastLength;
        lastLength = length->currentText();
        EXPECT_FALSE(length->currentText().isEmpty()) << step;
        EXPECT_FALSE(angle->currentText().isEmpty()) << step;
        if (step % 4 == 3) {
            const QImage shown = shownWindow(), whole = wholePaint();
            ASSERT_EQ(shown.size(), whole.size());
            EXPECT_TRUE(shown == whole) << step;
        }
    }
    EXPECT_GT(changed, 20);
    shownWindow().save(tvtest::artifactPath("opline_bar_moves.png"));
    keyClick(Qt::Key_Escape);
}

} // namespace
