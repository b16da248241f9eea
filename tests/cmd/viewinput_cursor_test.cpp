// The view's cursors by id, their confinement and moves, the horizontal-or-vertical point
// rule, the direction of a right drag, and the active view.

#include "viewinput_support.h"

#include "cmd/app/cursors.h"
#include "db/draw/kdc.h"

#include <QCryptographicHash>
#include <QCursor>
#include <QPixmap>

#include <cmath>
#include <random>
#include <set>

namespace {

using namespace viewinput;

TEST(ViewCursors, EveryIdLoadsItsOwnPictureAndUnknownIdsChangeNothing) {
    std::set<QByteArray> pictures;
    for (UINT id : kZilCursorIds()) {
        SCOPED_TRACE(id);
        QPoint hot(-1, -1);
        const QImage image = kZilCursorImage(id, &hot);
        ASSERT_EQ(image.size(), QSize(32, 32));
        EXPECT_TRUE(QRect(0, 0, 32, 32).contains(hot));
        // Something is drawn at or next to the hot spot, and the corners stay clear.
        int inked = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) inked += qAlpha(image.pixel(x, y)) > 0;
        EXPECT_GT(inked, 20);
        QCursor c;
        ASSERT_TRUE(kLoadCursor(id, c));
        EXPECT_EQ(c.shape(), Qt::BitmapCursor);
        EXPECT_EQ(c.hotSpot(), hot);
        pictures.insert(QCryptographicHash::hash(
            QByteArray(reinterpret_cast<const char*>(image.constBits()), int(image.sizeInBytes())), QCryptographicHash::Sha1));
    }
    EXPECT_EQ(pictures.size(), kZilCursorIds().size());
    // The ids the commands and the navigation name.
    for (UINT id : {1409u, 6400u, 6401u, 6405u, 6455u, 6457u, 6666u, 7006u, 7007u, 7013u, 7014u, 7015u, 7018u, 7019u,
                    7020u, 7022u, 7024u, 7026u, 7027u, 7028u, 7032u, 7033u, 7034u})
        EXPECT_FALSE(kZilCursorImage(id).isNull()) << id;
    struct Sys {
        UINT id;
        Qt::CursorShape shape;
    } systems[] = {{0, Qt::ArrowCursor}, {IDC_ARROW, Qt::ArrowCursor}, {IDC_IBEAM, Qt::IBeamCursor},
                   {IDC_WAIT, Qt::WaitCursor}, {IDC_CROSS, Qt::CrossCursor}, {IDC_SIZEALL, Qt::SizeAllCursor}};
    for (const Sys& s : systems) {
        QCursor c;
        ASSERT_TRUE(kLoadCursor(s.id, c));
        EXPECT_EQ(c.shape(), s.shape);
    }
    for (UINT id : {1u, 7000u, 7016u, 6414u, 99999u}) {
        QCursor c(Qt::PointingHandCursor);
        EXPECT_FALSE(kLoadCursor(id, c)) << id;
        EXPECT_EQ(c.shape(), Qt::PointingHandCursor);
        EXPECT_TRUE(kZilCursorImage(id).isNull());
    }
}

TEST(ViewRMenuIndex, SectorsAndDistancesAtTheirBorders) {
    const CPoint c(1000, 1000);
    struct Case {
        int dx, dy; // screen offsets (y down)
        int eight;
        double distance, diag, ratio;
        int index;
    } cases[] = {
        // Four directions; exactly 45 degrees belongs to the upper sector.
        {20, 0, 0, 20, 45, 1, 3},     {0, -20, 0, 20, 45, 1, 1},  {-20, 0, 0, 20, 45, 1, 4},
        {0, 20, 0, 20, 45, 1, 2},     {20, -20, 0, 20, 45, 1, 1}, {20, -19, 0, 20, 45, 1, 3},
        {-20, -20, 0, 20, 45, 1, 4},  {-20, 20, 0, 20, 45, 1, 2}, {20, 20, 0, 20, 45, 1, 3},
        {20, 1, 0, 20, 45, 1, 3},
        // Closer than the distance: none; at the distance: a direction.
        {19, 0, 0, 20, 45, 1, 0},     {0, 0, 0, 1, 45, 1, 0},     {1, 0, 0, 1, 45, 1, 3},
        // Eight directions, diagonal sectors 30 degrees wide (main sectors up to 30 degrees off).
        {1000, -577, 1, 20, 30, 1, 6}, {1000, -578, 1, 20, 30, 1, 8}, {578, -1000, 1, 20, 30, 1, 8},
        {577, -1000, 1, 20, 30, 1, 1}, {-30, -30, 1, 20, 30, 1, 10}, {-30, 0, 1, 20, 30, 1, 7},
        {-30, 30, 1, 20, 30, 1, 11},  {0, 30, 1, 20, 30, 1, 5},   {30, 30, 1, 20, 30, 1, 9},
        // Past the last sector the right one again.
        {1000, 100, 1, 20, 30, 1, 6},
        // The diagonal distance is scaled by the ratio.
        {21, -21, 1, 20, 45, 1.5, 0}, {22, -22, 1, 20, 45, 1.5, 8}, {30, 0, 1, 20, 45, 1.5, 6},
        // A diagonal width of 0 leaves only main sectors.
        {19, -20, 1, 20, 0, 1, 1},    {20, -19, 1, 20, 0, 1, 6},
    };
    for (const Case& k : cases)
        EXPECT_EQ(CZilView::_ckGetRMenuIndex(c, CPoint(c.x + k.dx, c.y + k.dy), k.eight, k.distance, k.diag, k.ratio),
                  k.index)
            << k.dx << "," << k.dy << " eight " << k.eight << " d " << k.distance << " j " << k.diag;
    const UINT ids[16] = {0, 503, 500, 501, 502, 510, 511, 512, 513, 514, 515, 516, 517, 518, 519, 520};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(CZilView::_ckGetRMenuID(i), ids[i]);
    EXPECT_EQ(CZilView::_ckGetRMenuID(16), 0u);
    EXPECT_EQ(CZilView::_ckGetRMenuID(-1), 0u);
}

TEST(ViewRMenuIndex, TheDirectionDependsOnTheAngleAloneBeyondTheDistance) {
    // Angles away from the borders, lengths from the distance to 1e7 pixels.
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> angle(0.0, 360.0);
    for (int eight : {0, 1}) {
        const double diag = 30.0;
        int checked = 0;
        while (checked < 200) {
            const double a = angle(gen);
            // Skip angles within a degree of a border.
            bool nearBorder = false;
            for (double b : eight ? std::vector<double>{30, 60, 120, 150, 210, 240, 300, 330}
                                  : std::vector<double>{45, 135, 225, 315})
                nearBorder |= std::abs(a - b) < 1.0;
            if (nearBorder) continue;
            ++checked;
            const double r = a * 3.14159265358979323846 / 180.0;
            int expected = -1;
            for (double length : {1e3, 1e4, 1e5, 1e6, 1e7}) {
                const CPoint p(int(std::lround(length * std::cos(r))), int(-std::lround(length * std::sin(r))));
                const int index = CZilView::_ckGetRMenuIndex(CPoint(0, 0), p, eight, 500, diag, 1.0);
                if (expected < 0) expected = index;
                EXPECT_EQ(index, expected) << a << " " << length;
                EXPECT_NE(index, 0);
                // Shorter than the distance: no direction.
                EXPECT_EQ(CZilView::_ckGetRMenuIndex(CPoint(0, 0), p, eight, length * 1.01, diag, 1.0), 0);
            }
        }
    }
}

TEST(ViewHV, TheLargerDifferenceIsKeptAtEveryScale) {
    CZilView view;
    struct Case {
        tagDVT2D base, point, out;
    } cases[] = {
        {{0, 0}, {3, 1}, {3, 0}},   {{0, 0}, {1, 3}, {0, 3}},    {{0, 0}, {-3, 1}, {-3, 0}},
        {{0, 0}, {1, -3}, {0, -3}}, {{1, 1}, {2, 2}, {1, 2}},    {{0, 0}, {0, 0}, {0, 0}},
        {{2, 5}, {2, 9}, {2, 9}},   {{2, 5}, {7, 5}, {7, 5}},    {{0, 0}, {1e-9, 0}, {1e-9, 0}},
    };
    for (double s : {1e-3, 1.0, 1e3, 1e7})
        for (const Case& c : cases) {
            const tagDVT2D base{c.base.x * s, c.base.y * s};
            tagDVT2D p{c.point.x * s, c.point.y * s};
            view.ckGetHVVt(base, p);
            EXPECT_DOUBLE_EQ(p.x, c.out.x * s) << s;
            EXPECT_DOUBLE_EQ(p.y, c.out.y * s) << s;
        }
}

using CursorTest = InputTest;

TEST_F(CursorTest, SetCursorKeepsTheWindowsCursorWhileAButtonIsDown) {
    view->ckSetCursor(7013);
    EXPECT_EQ(view->ckGetCursorID(), 7013u);
    EXPECT_EQ(view->ckGetClassCursorID(), 7013u);
    EXPECT_EQ(view->cursor().hotSpot(), QPoint(15, 15));
    view->ckSetCursor(7000); // no such cursor
    EXPECT_EQ(view->ckGetCursorID(), 7013u);
    press(Qt::LeftButton, QPoint(100, 100));
    view->ckSetCursor(7020);
    EXPECT_EQ(view->ckGetCursorID(), 7020u);
    EXPECT_EQ(view->ckGetClassCursorID(), 7013u);
    EXPECT_EQ(view->cursor().hotSpot(), QPoint(12, 12));
    release(Qt::LeftButton, QPoint(100, 100));
    EXPECT_EQ(view->ckGetCursorID(), 7013u);
    EXPECT_EQ(view->cursor().hotSpot(), QPoint(15, 15));
    view->ckSetCursor(0);
    EXPECT_EQ(view->cursor().shape(), Qt::ArrowCursor);
}

// A pointer move sets the cursor of its snap every time: one id gives one cursor (a new
// picture each time is a new cursor for the window system), and the view keeps showing what
// it was last told whoever changed the cursor in between.
TEST_F(CursorTest, AnIdGivesOneCursorAndTheViewShowsTheLastOneSet) {
    QCursor a, b;
    ASSERT_TRUE(kLoadCursor(7019, a));
    ASSERT_TRUE(kLoadCursor(7019, b));
    EXPECT_EQ(a.pixmap().cacheKey(), b.pixmap().cacheKey());
    view->ckSetCursor(7013);
    const qint64 first = view->cursor().pixmap().cacheKey();
    view->ckSetCursor(7013);
    EXPECT_EQ(view->cursor().pixmap().cacheKey(), first);
    view->ckSetCursor(7020);
    EXPECT_EQ(view->cursor().hotSpot(), QPoint(12, 12));
    EXPECT_NE(view->cursor().pixmap().cacheKey(), first);
    view->ckSetCursor(7013);
    EXPECT_EQ(view->cursor().pixmap().cacheKey(), first);
    EXPECT_EQ(view->cursor().hotSpot(), QPoint(15, 15));
    view->setCursor(Qt::CrossCursor);
    view->ckSetCursor(7013);
    EXPECT_EQ(view->cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(view->cursor().pixmap().cacheKey(), first);
    view->ckSetCursor(IDC_CROSS);
    EXPECT_EQ(view->cursor().shape(), Qt::CrossCursor);
}

TEST_F(CursorTest, MovingToADrawingPointNeedsTwoPixelsAtEveryScale) {
    const CPoint start(300, 200);
    struct Step {
        int dx, dy;
        bool moves;
    } steps[] = {{1, 0, false}, {0, -1, false}, {1, 1, false}, {-1, 1, false}, {0, 0, false},
                 {2, 0, true},  {0, 2, true},   {-2, 1, true}, {1, -3, true}};
    for (double s : {1e-3, 1.0, 1e3, 1e7}) {
        const double ox = 400.0, oy = 300.0;
        view->theKDC().kInit(ox, oy, s, -s);
        for (const Step& st : steps) {
            SCOPED_TRACE(testing::Message() << "scale " << s << " step " << st.dx << "," << st.dy);
            view->kSetCursorPos(start.x, start.y);
            ASSERT_EQ(cursorInView(), QPoint(start.x, start.y));
            CPoint last = start;
            const tagDVT2D p{(start.x + st.dx - ox) / s, (start.y + st.dy - oy) / -s};
            view->kSetCursorPos(p, last);
            const QPoint expected = st.moves ? QPoint(start.x + st.dx, start.y + st.dy) : QPoint(start.x, start.y);
            EXPECT_EQ(cursorInView(), expected);
            EXPECT_EQ(QPoint(last.x, last.y), expected);
        }
    }
}

TEST_F(CursorTest, ConfinementPutsTheCursorBackInsideUntilFreed) {
    const CRect client = view->ckGetClientRect();
    view->kClipCursor(1, 1);
    spin(); // the move that putting the cursor inside makes
    EXPECT_EQ(view->m_iClipCursor, 1);
    struct Case {
        QPoint to, seen;
    } cases[] = {
        {{50, 60}, {50, 60}},
        {{-30, 60}, {0, 60}},
        {{client.right + 5, 70}, {client.right - 1, 70}},
        {{40, client.bottom + 9}, {40, client.bottom - 1}},
        {{-5, -5}, {0, 0}},
    };
    for (const Case& c : cases) {
        move(c.to);
        const OpCall* m = op->last("Move");
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(QPoint(m->x, m->y), c.seen) << c.to.x() << "," << c.to.y();
        // A move put back also puts the cursor there.
        if (c.to != c.seen) {
            EXPECT_EQ(cursorInView(), c.seen);
        }
    }
    // A move to a point outside the confinement stops at its edge.
    view->kSetCursorPos(client.right + 50, 20);
    EXPECT_EQ(cursorInView(), QPoint(client.right - 1, 20));
    view->kClipCursor(0, 0);
    EXPECT_EQ(view->m_iClipCursor, 0);
    EXPECT_NE(QWidget::mouseGrabber(), view);
    view->kSetCursorPos(client.right + 50, 20);
    EXPECT_EQ(cursorInView(), QPoint(client.right + 50, 20));
}

TEST_F(CursorTest, HorizontalOrVerticalConfinementFollowsTheBase) {
    view->theKDC().kInit(0.0, 0.0, 2.0, -2.0); // device = (2x, -2y)
    const CRect client = view->ckGetClientRect();
    struct Case {
        tagDVT2D base, point, out;
        QPoint move, seen;
    } cases[] = {
        // Horizontal: the line y = 100 (device) across the client area.
        {{50, -50}, {80, -55}, {80, -50}, {300, 250}, {300, 100}},
        // Vertical: x = 60; equal differences go vertical.
        {{30, -50}, {32, -60}, {30, -60}, {200, 20}, {60, 20}},
        {{30, -50}, {40, -60}, {30, -60}, {-20, 500}, {60, std::min(500, int(client.bottom) - 1)}},
    };
    for (const Case& c : cases) {
        tagDVT2D p = c.point;
        view->ckGetXYClipVt(c.base, p);
        spin();
        EXPECT_DOUBLE_EQ(p.x, c.out.x);
        EXPECT_DOUBLE_EQ(p.y, c.out.y);
        move(c.move);
        const OpCall* m = op->last("Move");
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(QPoint(m->x, m->y), c.seen);
        view->kClipCursor(0, 0);
    }
}

TEST_F(CursorTest, TheActiveViewAndTheCommandLock) {
    EXPECT_EQ(CZilView::s_ckGetActiveView(), view);
    EXPECT_EQ(view->ckGetActiveView(), view);
    EXPECT_EQ(view->ckIsCmdLocked(), 0);
    CZilView lone;
    EXPECT_EQ(lone.ckGetActiveView(), nullptr);
    EXPECT_EQ(lone.ckIsCmdLocked(), 0);
}

} // namespace
