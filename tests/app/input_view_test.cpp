// The drawing window through real input: wheel steps of any size zoom in the wheel's direction
// by the ratio to the power of the notches; a drawing that carries its window size opens
// beside another inside the drawing area, with its frame and scroll bars in place.

#include "input_support.h"

#include "cmd/app/doc.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/pic_info.h"
#include "tests/cmd/docopen_support.h"

#include <QScrollBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <cmath>

namespace {

using tvtest::InputTest;

#ifdef TVAN_SAMPLE_DRAWING

TEST_F(InputTest, WheelZoomsByTheRatioToThePowerOfTheNotches) {
    ASSERT_NE(openSample(), nullptr);
    CZilView* view = activeView();
    ASSERT_NE(view, nullptr);
    const double ratio = activeDoc()->thisDbBase()->m_env.m_dPanZoom;
    ASSERT_GT(ratio, 1.0);
    for (int delta : {15, 60, 120, 240, -15, -120, -240, 1, -1}) {
        const double before = viewScale();
        const QPoint at = view->rect().center();
        QWheelEvent e(QPointF(at), QPointF(view->mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view, &e);
        spin(5);
        const double factor = viewScale() / before;
        EXPECT_NEAR(factor, std::pow(ratio, delta / 120.0), 1e-9) << delta;
        EXPECT_EQ(factor > 1, delta > 0) << delta << ": the wheel's direction";
        EXPECT_EQ(activeDoc()->thisDbBase()->m_env.m_dPanZoom, ratio) << "the drawing's ratio stays";
    }
}

TEST_F(InputTest, PointerMovesLeaveTheCommandsAlone) {
    ASSERT_NE(openSample(), nullptr);
    CZilView* view = activeView();
    ASSERT_NE(view, nullptr);
    spin();
    const int before = frame()->IdleUpdateCount();
    for (int i = 0; i < 40; ++i) QTest::mouseMove(view, QPoint(20 + 7 * i, 20 + 5 * i));
    spin();
    EXPECT_EQ(frame()->IdleUpdateCount(), before) << "a pointer move changes no command's state";
    // A selection changed by a key: one update, however many requests it made.
    key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(frame()->IdleUpdateCount(), before + 1);
    // A click in the view may change the selection: one update after it.
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(5, 5));
    spin();
    EXPECT_EQ(frame()->IdleUpdateCount(), before + 2);
}

// A drawing of a few lines whose file carries the window information of a client of w x h.
bool writeWithWindow(const QString& path, DWORD w, DWORD h) {
    std::vector<docopen::Line> lines;
    for (int i = 0; i < 5; ++i) lines.push_back({{0.0, 10.0 * i}, {100.0, 10.0 * i + 5.0}});
    // Not in batch-conversion mode, which writes a fixed window instead.
    const int mode = CZlBase::sm_bConvertMode;
    const bool written = docopen::writeDrawing(path, lines, {}, [w, h](CZlBase& db) {
        CZlBase::sm_bConvertMode = 0;
        db.ckGetCZlPicInfo()->m_wnd = ZlWindow{0, 0, h, w, 0, 50.0, 25.0, 0.2};
    });
    CZlBase::sm_bConvertMode = mode;
    return written;
}

TEST_F(InputTest, DrawingWithItsWindowSizeOpensInsideTheArea) {
    ASSERT_NE(openSample(), nullptr);
    QTemporaryDir dir;
    QMdiArea* area = frame()->MDIClient();
    const QRect room(QPoint(0, 0), area->viewport()->size());
    struct Case {
        const char* name;
        DWORD w, h;
        bool keepsSize; // the saved client fits the area
    } cases[] = {
        {"small.tvg", 300, 200, true},
        {"tall.tvg", 600, 800, false},
        {"wide.tvg", 1400, 300, false},
        {"huge.tvg", 32000, 32000, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(writeWithWindow(path, c.w, c.h));
        ASSERT_NE(m_app->OpenDocumentFile(path), nullptr);
        spin();
        CkExMDIChildWnd* child = frame()->MDIGetActive();
        CZilView* view = activeView();
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(room.contains(child->geometry())) << "window inside the drawing area";
        // The frame around the view: a caption above, borders at the sides.
        const QMargins m = child->contentsMargins();
        EXPECT_GT(m.top(), 0);
        EXPECT_EQ(view->geometry(), child->contentsRect());
        // The scroll bars along the view's right and bottom edges, at their extent.
        const int extent = view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
        EXPECT_EQ(view->m_pVScroll->geometry(), QRect(view->width() - extent, 0, extent, view->height() - extent));
        EXPECT_EQ(view->m_pHScroll->geometry(), QRect(0, view->height() - extent, view->width() - extent, extent));
        const CRect client = view->ckGetClientRect();
        if (c.keepsSize) {
            EXPECT_EQ(client.Width(), LONG(c.w));
            EXPECT_EQ(client.Height(), LONG(c.h));
        } else {
            EXPECT_TRUE(child->width() == room.width() || child->height() == room.height());
        }
        tvtest::keepPicture(frame(), QStringLiteral("input_window_%1.png").arg(n++));
    }
}

#endif

} // namespace
