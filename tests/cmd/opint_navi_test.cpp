// Navigation guides while a line is drawn in the main window: with the navigation turned on,
// the same X of one line's points and the same Y of another's meet under the pointer; the
// point is fixed there and both guides are drawn through it.

#include "opint_support.h"

#include "cmd/ops/draw/op_in_line.h"
#include "tests/support/test_env.h"

#include <QImage>

namespace {

class NaviGuideView : public opint::IntTest {
protected:
    void SetUp() override {
        IntTest::SetUp();
        if (HasFatalFailure()) return;
        saved = {_CKMVar::sm_bNavi,     _CKMVar::sm_iPmode,  _CKMVar::sm_bPmodeRegSw, _CKMVar::sm_bNaviLimit,
                 _CKMVar::sm_bSnapEqXY, _CKMVar::sm_bAutoOld};
        _CKMVar::sm_iPmode = 1;
        _CKMVar::sm_bPmodeRegSw = 1;
        _CKMVar::sm_bNaviLimit = 0;
        _CKMVar::sm_bSnapEqXY = 1;
        _CKMVar::sm_bAutoOld = 0;
    }
    void TearDown() override {
        if (!saved.empty()) {
            _CKMVar::sm_bNavi = saved[0];
            _CKMVar::sm_iPmode = saved[1];
            _CKMVar::sm_bPmodeRegSw = saved[2];
            _CKMVar::sm_bNaviLimit = saved[3];
            _CKMVar::sm_bSnapEqXY = saved[4];
            _CKMVar::sm_bAutoOld = saved[5];
        }
        IntTest::TearDown();
    }
    // Pixels that differ between two pictures inside a rectangle of the view.
    static int changed(const QImage& a, const QImage& b, QRect r) {
        int n = 0;
        r = r.intersected(a.rect()).intersected(b.rect());
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
        return n;
    }
    std::vector<int> saved;
};

TEST_F(NaviGuideView, SameXAndSameYMeetUnderThePointer) {
    // Lines whose extensions meet far from the pointer: the start of one gives the same X at
    // x = 20, the start of the other the same Y at y = -10.
    addLine({20, 40}, {30, 60});
    addLine({50, -10}, {70, 0});
    command(ID_NABI_ON);
    ASSERT_EQ(_CKMVar::sm_bNavi, 1);
    auto* line = startCmd<CKOpInLine>(1091);
    ASSERT_NE(line, nullptr);
    clickAt({-40, -20});
    moveTo({0, 20}); // no guide here
    spin(20);
    const QImage clean = view->ckGetScreenImage().copy();
    moveTo({20.4, -9.7});
    spin(20);
    const _CZtNavi& navi = line->m_navi;
    EXPECT_EQ(navi.m_uGuide & 0x3F0u, 0x30u) << "snap kind " << navi.m_iSnapKind;
    EXPECT_DOUBLE_EQ(navi.m_vtNavi.x, 20.0);
    EXPECT_DOUBLE_EQ(navi.m_vtNavi.y, -10.0);
    const QImage guided = view->ckGetScreenImage().copy();
    guided.save(tvtest::artifactPath(QStringLiteral("opint_navi_guides.png")));
    // The vertical guide from the line's end down to the point, the horizontal one to the other.
    const QPoint top = toView({20, 38}), bottom = toView({20, -6});
    EXPECT_GT(changed(clean, guided, QRect(QPoint(top.x() - 1, top.y()), QPoint(bottom.x() + 1, bottom.y()))), 10);
    const QPoint left = toView({24, -10}), right = toView({48, -10});
    EXPECT_GT(changed(clean, guided, QRect(QPoint(left.x(), left.y() - 1), QPoint(right.x(), right.y() + 1))), 10);
    // Turned off, the same move finds no guide.
    command(ID_NABI_OFF);
    moveTo({0, 20});
    moveTo({20.4, -9.7});
    spin(20);
    EXPECT_EQ(line->m_navi.m_uGuide & 0x30u, 0u);
}

} // namespace
