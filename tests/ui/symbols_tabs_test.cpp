// The vertical tab control driven by real mouse input: layout, current tab, dragging tabs,
// right click, wheel and the strip as drawn.
#include "tests/support/test_env.h"
#include "ui/frame/ver_tab.h"

#include <QApplication>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Heard {
    int code;
    long param;
};

// A control of the given height holding count tabs named by their index.
struct Tabs {
    CkExVerTabCtrl ctrl;
    std::vector<Heard> heard;
    long answer = 0;

    Tabs(int count, int height, int minimum = 50) {
        ctrl.SetNotify([this](int code, long param) {
            heard.push_back({code, param});
            return code == CkExVerTabCtrl::NotifySwap ? answer : 0;
        });
        for (int i = 0; i < count; ++i) ctrl.InsertItem(i, QString::number(i));
        ctrl.SetItemWidthRange(minimum, 0);
        ctrl.resize(200, height);
        ctrl.show();
        ctrl.RecalcLayout();
    }
    std::vector<int> order() const {
        std::vector<int> o;
        for (int i = 0; i < ctrl.GetItemCount(); ++i) {
            QString t;
            ctrl.GetItem(i, &t, nullptr);
            o.push_back(t.toInt());
        }
        return o;
    }
    QPoint centre(int i) const { return ctrl.GetItemRect(i).center(); }
};

TEST(VerTabCtrl, LayoutFitsTabsInTheStrip) {
    const struct {
        int count, maximum;
        int first, last, length;
    } cases[] = {
        {10, 0, 0, 5, 50}, // 300 pixels of space hold 6 tabs of at least 50
        {4, 0, 0, 3, 75},  // fewer tabs share the space
        {4, 60, 0, 3, 60}, // up to the maximum
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(testing::Message() << t.count << " tabs, maximum " << t.maximum);
        Tabs tabs(t.count, 339);
        tabs.ctrl.SetItemWidthRange(50, t.maximum);
        tabs.ctrl.RecalcLayout();
        EXPECT_EQ(tabs.ctrl.FirstVisible(), t.first);
        EXPECT_EQ(tabs.ctrl.LastVisible(), t.last);
        EXPECT_EQ(tabs.ctrl.GetItemRect(1).height(), t.length);
        EXPECT_EQ(tabs.ctrl.GetItemRect(1).top() - tabs.ctrl.GetItemRect(0).top(), t.length);
    }
    // A current tab chosen before the first layout is the first visible one, moved back so
    // that the strip ends at the last tab.
    CkExVerTabCtrl late;
    for (int i = 0; i < 10; ++i) late.InsertItem(i, QString::number(i));
    late.SetItemWidthRange(50, 0);
    late.SetCurSel(7);
    late.resize(200, 339);
    late.show();
    EXPECT_EQ(late.FirstVisible(), 4);
    EXPECT_EQ(late.LastVisible(), 9);
    // A long text is cut to a beginning and "..."; a short one shows whole.
    late.SetItemText(4, QStringLiteral("とても長いグループの名前です"));
    late.RecalcLayout();
    EXPECT_TRUE(late.GetDisplayText(4).endsWith(QStringLiteral("...")));
    EXPECT_TRUE(QStringLiteral("とても長いグループの名前です").startsWith(late.GetDisplayText(4).chopped(3)));
    EXPECT_EQ(late.GetDisplayText(5), QStringLiteral("5"));
}

TEST(VerTabCtrl, DraggingATabOntoAnother) {
    const struct {
        int from, to;
        long answer;
        std::vector<int> order;
    } cases[] = {
        {3, 1, 0, {0, 3, 1, 2, 4}},
        {1, 3, 0, {0, 2, 1, 3, 4}},
        {3, 1, 1, {0, 1, 2, 3, 4}}, // the owner moved them itself
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(testing::Message() << t.from << " onto " << t.to << " answer " << t.answer);
        Tabs tabs(5, 600);
        tabs.answer = t.answer;
        QTest::mousePress(&tabs.ctrl, Qt::LeftButton, {}, tabs.centre(t.from));
        QTest::mouseMove(&tabs.ctrl, tabs.centre(t.to));
        QTest::mouseRelease(&tabs.ctrl, Qt::LeftButton, {}, tabs.centre(t.to));
        EXPECT_EQ(tabs.order(), t.order);
        ASSERT_EQ(tabs.heard.size(), 1u);
        EXPECT_EQ(tabs.heard[0].code, CkExVerTabCtrl::NotifySwap);
        EXPECT_EQ(tabs.heard[0].param, t.from | (t.to << 16));
    }
}

TEST(VerTabCtrl, ClicksWheelAndDeletion) {
    Tabs tabs(5, 600);
    QTest::mouseClick(&tabs.ctrl, Qt::LeftButton, {}, tabs.centre(4));
    EXPECT_EQ(tabs.ctrl.GetCurSel(), 4);
    QTest::mouseClick(&tabs.ctrl, Qt::RightButton, {}, tabs.centre(2));
    ASSERT_EQ(tabs.heard.size(), 2u);
    EXPECT_EQ(tabs.heard[0].code, CkExVerTabCtrl::NotifyChanged);
    EXPECT_EQ(tabs.heard[1].code, CkExVerTabCtrl::NotifyMenu);
    EXPECT_EQ(tabs.heard[1].param, 2);
    EXPECT_EQ(tabs.ctrl.GetCurSel(), 4) << "a right click changes nothing";

    const auto wheel = [&](int delta) {
        QWheelEvent e(tabs.centre(0), tabs.ctrl.mapToGlobal(tabs.centre(0)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&tabs.ctrl, &e);
        EXPECT_TRUE(e.isAccepted());
    };
    tabs.heard.clear();
    wheel(-120); // towards the user on the last tab: nothing
    EXPECT_EQ(tabs.ctrl.GetCurSel(), 4);
    EXPECT_TRUE(tabs.heard.empty());
    wheel(120);
    EXPECT_EQ(tabs.ctrl.GetCurSel(), 3);
    ASSERT_EQ(tabs.heard.size(), 1u);
    wheel(60); // less than a notch
    EXPECT_EQ(tabs.ctrl.GetCurSel(), 3);

    tabs.ctrl.SetCurSel(2);
    ASSERT_TRUE(tabs.ctrl.DeleteItem(2));
    EXPECT_EQ(tabs.ctrl.GetCurSel(), 2);
    EXPECT_EQ(tabs.order(), (std::vector<int>{0, 1, 3, 4}));
    tabs.ctrl.SetCurSel(3);
    ASSERT_TRUE(tabs.ctrl.DeleteItem(3));
    EXPECT_EQ(tabs.ctrl.GetCurSel(), 2);
    EXPECT_FALSE(tabs.ctrl.DeleteItem(7));
    tabs.ctrl.DeleteAllItems();
    EXPECT_EQ(tabs.ctrl.GetCurSel(), -1);
    EXPECT_EQ(tabs.ctrl.GetItemRect(0), QRect());
}

TEST(VerTabCtrl, ScrollButtonsAndTheStripAsDrawn) {
    Tabs tabs(10, 339);
    tabs.ctrl.SetItemColor(0, 0xff8040); // 0x00BBGGRR: blue
    tabs.ctrl.SetItemText(0, QStringLiteral("部品"));
    tabs.ctrl.SetCurSel(0);
    const QPoint down = tabs.ctrl.GetItemRect(CkExVerTabCtrl::kScrollDown).center();
    QTest::mouseClick(&tabs.ctrl, Qt::LeftButton, {}, down);
    EXPECT_EQ(tabs.ctrl.FirstVisible(), 1);
    EXPECT_EQ(tabs.ctrl.HitTest(down), CkExVerTabCtrl::kScrollDown);
    QTest::mouseClick(&tabs.ctrl, Qt::LeftButton, {}, tabs.ctrl.GetItemRect(CkExVerTabCtrl::kScrollUp).center());
    EXPECT_EQ(tabs.ctrl.FirstVisible(), 0);
    EXPECT_TRUE(tabs.heard.empty()) << "scrolling tells the owner nothing";

    const QImage shot = tabs.ctrl.grab().toImage();
    EXPECT_TRUE(shot.save(tvtest::artifactPath(QStringLiteral("ver_tabs_left.png"))));
    // The coloured current tab is drawn in its colour range (blue and green over red).
    const QColor c = shot.pixelColor(tabs.centre(0) + QPoint(0, 10));
    EXPECT_GT(c.blue(), c.red());
    tabs.ctrl.SetAlignment(1);
    EXPECT_GT(tabs.ctrl.GetItemRect(0).left(), 100);
    // A child covers the client area beside the strip (and inside the border) when asked.
    QWidget child(&tabs.ctrl);
    tabs.ctrl.SetBorder(true);
    tabs.ctrl.SetResizeChildren(true);
    EXPECT_EQ(child.geometry(), QRect(2, 2, 200 - 2 - tabs.ctrl.GetItemHeight(), 339 - 4));
    child.hide();
    EXPECT_TRUE(tabs.ctrl.grab().save(tvtest::artifactPath(QStringLiteral("ver_tabs_right.png"))));
}

} // namespace
