// The pointer position kept between readings: asked of the window system once, kept only while
// the pointer is inside a window of ours and no event has come since, so that every reading
// gives what asking anew would; and the hot state of flat buttons that read it on idle passes.
// The window system's events are fed as an X server would send them (motion, leave and other
// events, core and of the input extension) through the dispatcher's native filters.

#include "platform/cursor_pos.h"
#include "platform/key_state.h"
#include "tests/ui/kit_flat_support.h"
#include "ui/kit/or_button.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>

namespace {

using namespace tvtest;

class CursorKeep : public ::testing::Test {
protected:
    void SetUp() override {
        (void)plat::cursorPos(); // the keeper watches from the first reading on
        feedX(XPointer::Leave);
        cursorAway();
    }
    // The next test starts with the pointer outside, read anew.
    void TearDown() override { SetUp(); }
    static unsigned long asked() { return plat::cursorPosQueries(); }
};

// Outside our windows every reading asks; inside, a pointer event tells where the pointer is and
// any other event leaves one question until the next event.
TEST_F(CursorKeep, KeptOnlyInsideAndUntilTheNextEvent) {
    const QPoint a(120, 80), b(400, 300);
    QCursor::setPos(a);
    unsigned long n = asked();
    EXPECT_EQ(plat::cursorPos(), a);
    EXPECT_EQ(plat::cursorPos(), a);
    EXPECT_EQ(asked(), n + 2) << "outside: asked each time";

    for (bool extension : {false, true}) {
        for (XPointer kind : {XPointer::Motion, XPointer::Enter, XPointer::Press, XPointer::Release}) {
            QCursor::setPos(extension ? b : a);
            feedX(kind, extension);
            n = asked();
            EXPECT_EQ(plat::cursorPos(), QCursor::pos());
            EXPECT_EQ(plat::cursorPos(), QCursor::pos());
            EXPECT_EQ(asked(), n) << "told by the event " << int(kind) << " " << extension;
        }
    }
    // Any other event of the window system ends the answer (a window that moves or goes away
    // under the pointer); the next reading asks once for the rest.
    for (std::uint8_t other : {std::uint8_t(12), std::uint8_t(22), std::uint8_t(28)}) {
        feedX(other, false);
        n = asked();
        EXPECT_EQ(plat::cursorPos(), QCursor::pos());
        EXPECT_EQ(plat::cursorPos(), QCursor::pos());
        EXPECT_EQ(asked(), n + 1) << int(other);
    }
    // The program moving the pointer itself forgets the kept answer.
    QCursor::setPos(a);
    plat::forgetCursorPos();
    EXPECT_EQ(plat::cursorPos(), a);

    // After a leave (core or of the extension) the pointer moves unseen: asked each time.
    for (bool extension : {false, true}) {
        feedX(XPointer::Motion);
        EXPECT_EQ(plat::cursorPos(), QCursor::pos());
        feedX(XPointer::Leave, extension);
        for (const QPoint& p : {a, b, QPoint(-2500, 40)}) {
            QCursor::setPos(p);
            EXPECT_EQ(plat::cursorPos(), p) << extension;
        }
    }
}

// Input the platform delivers without native events, and a window of ours hiding, also end it.
TEST_F(CursorKeep, QtEventsOfThePointerAndHiddenWindowsEndTheAnswer) {
    QWidget w;
    w.resize(100, 60);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Every place lies inside the window wherever it was put, so that moving the pointer there
    // crosses no window's edge.
    const auto at = [&w](int x, int y) { return w.mapToGlobal(QPoint(x, y)); };
    QCursor::setPos(at(30, 30));
    feedX(XPointer::Enter);
    EXPECT_EQ(plat::cursorPos(), at(30, 30));

    QCursor::setPos(at(50, 20));
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(at(50, 20)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QGuiApplication::sendEvent(&w, &move); // not from the system: the answer stays
    EXPECT_EQ(plat::cursorPos(), at(30, 30));
    const unsigned long n = asked();
    QTest::mouseMove(w.windowHandle(), QPoint(5, 5)); // through the platform
    EXPECT_EQ(plat::cursorPos(), QCursor::pos());
    EXPECT_EQ(asked(), n + 1);

    QCursor::setPos(at(70, 10));
    w.hide();
    EXPECT_EQ(plat::cursorPos(), at(70, 10));
    QCursor::setPos(at(90, 15)); // the window that hid held the pointer: read anew from now on
    EXPECT_EQ(plat::cursorPos(), at(90, 15));
}

// One pass of updates shares one reading wherever the pointer is; passes nest.
TEST_F(CursorKeep, OnePassSharesOneReading) {
    QCursor::setPos(10, 10);
    {
        const plat::CursorPosPass pass;
        EXPECT_EQ(plat::cursorPos(), QPoint(10, 10));
        QCursor::setPos(20, 20);
        {
            const plat::CursorPosPass inner;
            EXPECT_EQ(plat::cursorPos(), QPoint(10, 10));
        }
        EXPECT_EQ(plat::cursorPos(), QPoint(10, 10));
    }
    EXPECT_EQ(plat::cursorPos(), QPoint(20, 20));
}

// Random pointer traffic as a server reports it (every move inside our windows comes with an
// event telling where; outside, moves come unseen after a leave; other events between), over near
// and far positions: each reading equals asking anew; inside, readings after a pointer event ask
// nothing, and after another event one question serves them all.
TEST_F(CursorKeep, EveryReadingEqualsAFreshQueryUnderRandomTraffic) {
    std::mt19937 rng(126);
    for (int scale : {1, 7, 300, 2000, 30000}) {
        std::uniform_int_distribution<int> coord(-scale, scale);
        feedX(XPointer::Leave);
        bool inside = false, told = false;
        for (int step = 0; step < 400; ++step) {
            const int what = int(rng() % 9);
            if (what == 0) {
                feedX(XPointer::Leave, rng() & 1);
                inside = told = false;
            } else if (what == 1) {
                feedX(std::uint8_t(4 + rng() % 4), rng() & 1); // press, release, motion, enter
                inside = told = true;
            } else if (what == 2) {
                feedX(std::uint8_t(9 + rng() % 20), rng() & 1); // focus, expose, configure ...
                told = false;
            } else if (what == 3) {
                // A move: announced by the server inside, unseen outside; sometimes a
                // standstill (the same place again).
                const QPoint to = (rng() & 3) ? QPoint(coord(rng), coord(rng)) : QCursor::pos();
                QCursor::setPos(to);
                if (inside) {
                    feedX(XPointer::Motion, rng() & 1);
                    told = true;
                }
            } else {
                const unsigned long n = asked();
                const int reads = 1 + int(rng() % 4);
                for (int r = 0; r < reads; ++r)
                    ASSERT_EQ(plat::cursorPos(), QCursor::pos()) << scale << " " << step;
                if (told)
                    EXPECT_EQ(asked(), n);
                else if (inside)
                    EXPECT_LE(asked(), n + 1) << "at most one question";
                else
                    EXPECT_EQ(asked(), n + unsigned(reads));
                told = told || inside;
            }
        }
    }
}

// Flat buttons on idle passes: after any sequence of moves the hot state is what the pointer's
// place asked anew gives, also after the pointer leaves and moves on unseen.
TEST_F(CursorKeep, ButtonHotStateFollowsFreshPointerAfterMoves) {
    HostBar bar;
    bar.show();
    plat::clearKeyState();
    std::array<CorButton*, 3> buttons{};
    for (int i = 0; i < 3; ++i) {
        buttons[size_t(i)] = new CorButton;
        buttons[size_t(i)]->Create(QStringLiteral("B"), BS_PUSHBUTTON | WS_VISIBLE | WS_CHILD,
                                   CRect(10 + 70 * i, 10, 70 + 70 * i, 33), &bar, UINT(700 + i));
    }
    const auto check = [&](const char* when) {
        const QPoint fresh = QCursor::pos();
        for (CorButton* b : buttons)
            EXPECT_EQ(bool(b->GetStateWord() & ORBS_HOT), b->rect().contains(b->mapFromGlobal(fresh)))
                << when << " " << b->x();
    };
    std::mt19937 rng(7);
    feedX(XPointer::Enter);
    for (int step = 0; step < 60; ++step) {
        CorButton* over = buttons[rng() % 3];
        const QPoint local(int(rng() % 80) - 10, int(rng() % 40) - 8); // near and over the edges
        QCursor::setPos(over->mapToGlobal(local));
        feedX(XPointer::Motion, rng() & 1);
        idle();
        check("inside");
    }
    // Leaves over a button (a window covering it, a popup closing over it), then moves on unseen.
    QCursor::setPos(buttons[1]->mapToGlobal(buttons[1]->rect().center()));
    feedX(XPointer::Motion);
    idle();
    check("over");
    feedX(XPointer::Leave);
    cursorAway();
    idle();
    check("left");
    EXPECT_FALSE(buttons[1]->GetStateWord() & ORBS_HOT);
    for (CorButton* b : {buttons[0], buttons[2], buttons[0]}) {
        QCursor::setPos(b->mapToGlobal(QPoint(3, 3)));
        idle();
        check("unseen");
        EXPECT_TRUE(b->GetStateWord() & ORBS_HOT);
    }
}

} // namespace
