// The line envelope command (1307): the fence of raw clicks (two: their rectangle, more: the
// polygon), the envelope as one undo step, the line-type filter through "線種設定" and its
// check box, and the filter reset at every start.

#include "opoffset_support.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/ops/edit/op_line_pop.h"
#include "db/geom/mvar.h"
#include "ui/dialogs/sel_line_dialog.h"

#include <array>
#include <vector>

namespace offsettest {

namespace {

// The command with the fence and filter it hands over recorded.
class RecLinePop : public CKOpLinePop {
public:
    std::vector<tagDVT2D> fence;
    std::vector<BYTE> types;
    int runs = 0;
    int ckRunPopLine(const tagDVT2D* pts, int n, const BYTE* t) override {
        ++runs;
        fence.assign(pts, pts + n);
        types.clear();
        if (t) types.assign(t, t + kLineTypes);
        return CKOpLinePop::ckRunPopLine(pts, n, t);
    }
};

class LinePopTest : public GeomTest {
protected:
    void SetUp() override {
        GeomTest::SetUp();
        if (HasFatalFailure()) return;
        setScale(20.0, {3, 0});
    }
    RecLinePop* startRec() {
        auto* op = start(new RecLinePop, ID_MODIFY_LINEPOP);
        showBar(op);
        return op;
    }
    // A line of type 2 that runs from the left up to 3, short of a vertical line at 5 of type
    // 1: the envelope over the box (-2, -2)-(8, 2) extends the first to the second.
    void meetingLines() {
        shortLine = addLineOf({-10, 0}, {3, 0}, 2);
        wall = addLineOf({5, -10}, {5, 10}, 1);
    }
    bool extended() const {
        for (int i = 0; i < entityCount(); ++i) {
            const tagDVT2D* v = lineEnds(i);
            if (v && std::fabs(v[0].y) < 1e-9 && std::fabs(v[1].y) < 1e-9 &&
                (std::fabs(v[0].x - 5) < 1e-9 || std::fabs(v[1].x - 5) < 1e-9))
                return true;
        }
        return false;
    }
    // Answers the line-type dialog: types listed switched off, then the button.
    int answerTypes(const std::vector<int>& off, int button) {
        int asked = 0;
        const plat::ModalDialogHandler old =
            plat::setModalDialogHandler([&](const plat::ModalDialogRequest& r) {
                auto* d = dynamic_cast<CPdlgSelLine*>(r.dialog);
                if (!d) return IDCANCEL;
                ++asked;
                for (int t : off)
                    d->SetTypeOn(t, false);
                return button;
            });
        clickBar(7);
        plat::setModalDialogHandler(old);
        return asked;
    }
    int shortLine = -1, wall = -1;
};

} // namespace

TEST(LinePopFence, TwoCornersBecomeTheirRectangle) {
    struct Case {
        std::vector<tagDVT2D> in, out;
    };
    const Case cases[] = {
        {{{0, 0}, {10, 5}}, {{0, 0}, {0, 5}, {10, 5}, {10, 0}, {0, 0}}},
        {{{10, 5}, {0, 0}}, {{10, 5}, {10, 0}, {0, 0}, {0, 5}, {10, 5}}},
        {{{1e-3, -2e-3}, {3e-3, 4e-3}},
         {{1e-3, -2e-3}, {1e-3, 4e-3}, {3e-3, 4e-3}, {3e-3, -2e-3}, {1e-3, -2e-3}}},
        {{{0, 0}, {1e7, 2e7}, {-1e7, 5e6}}, {{0, 0}, {1e7, 2e7}, {-1e7, 5e6}}},
        {{{0, 0}}, {}},
    };
    for (const Case& c : cases) {
        const CKVt2Ds f = CKOpLinePop::ckFenceOf(c.in.data(), int(c.in.size()));
        ASSERT_EQ(f.GetSize(), int(c.out.size()));
        for (int i = 0; i < f.GetSize(); ++i) {
            EXPECT_EQ(f[i].x, c.out[size_t(i)].x) << i;
            EXPECT_EQ(f[i].y, c.out[size_t(i)].y) << i;
        }
    }
}

// Two clicks (0, 0) and (10, 5), "終了": the rectangle goes to the envelope; three or more
// clicks: their polygon. The prompts follow the count; the command starts again with no points.
TEST_F(LinePopTest, ClicksGiveTheRectangleOrThePolygon) {
    RecLinePop* op = startRec();
    QString text;
    op->ckGetCmdName(text);
    EXPECT_EQ(text, QStringLiteral("端点処理"));
    op->ckGetModeName(text);
    EXPECT_EQ(text, QStringLiteral("線分包絡"));
    EXPECT_EQ(menuIds(op->ckGetPopupMenuID()), (std::vector<int>{1302, 1304, 1305, 1306, 1307}));
    EXPECT_EQ(menuIds(op->ckGetEndMenuID()), (std::vector<int>{1915}));
    op->ckGetStepMessage(text);
    EXPECT_EQ(text, QStringLiteral("包絡範囲を指定して下さい"));
    clickAt({0, 0});
    EXPECT_FALSE(op->ckIsEnableTermpoint());
    // A second click on the same point is not taken.
    clickAt({0, 0});
    EXPECT_EQ(op->m_nPoint, 1);
    clickAt({10, 5});
    op->ckGetStepMessage(text);
    EXPECT_EQ(text, QStringLiteral("包絡範囲を指定､又は終了して下さい"));
    ASSERT_TRUE(clickBar(23));
    ASSERT_EQ(op->runs, 1);
    const std::vector<std::array<double, 2>> rect = {{0, 0}, {0, 5}, {10, 5}, {10, 0}, {0, 0}};
    ASSERT_EQ(op->fence.size(), rect.size());
    for (size_t i = 0; i < rect.size(); ++i) {
        EXPECT_EQ(op->fence[i].x, rect[i][0]) << i;
        EXPECT_EQ(op->fence[i].y, rect[i][1]) << i;
    }
    EXPECT_TRUE(op->types.empty());
    EXPECT_EQ(op->m_nPoint, 0);

    const std::vector<tagDVT2D> poly = {{0, 0}, {10, 0}, {10, 5}, {2, 7}};
    for (const tagDVT2D& p : poly)
        clickAt(p);
    // The end menu's "終了/線分包絡".
    command(1915);
    ASSERT_EQ(op->runs, 2);
    ASSERT_EQ(op->fence.size(), poly.size());
    for (size_t i = 0; i < poly.size(); ++i) {
        EXPECT_EQ(op->fence[i].x, poly[i].x);
        EXPECT_EQ(op->fence[i].y, poly[i].y);
    }
    // Finishing with one point does nothing.
    clickAt({1, 1});
    endInput();
    EXPECT_EQ(op->runs, 2);
}

// Clicks are never snapped: next to a line's end the fence takes the pointer position.
TEST_F(LinePopTest, ClicksAreRawPointerPositions) {
    addLineOf({0, 0}, {10, 0});
    const int pmode = _CKMVar::sm_iPmode;
    const unsigned autoOpt = _CKMVar::sm_uAutoOpt;
    const auto autoOld = _CKMVar::sm_bAutoOld;
    _CKMVar::sm_iPmode = 1;
    _CKMVar::sm_uAutoOpt = 0x3F0u;
    _CKMVar::sm_bAutoOld = 0;
    // Under these settings a command of the base snaps with the automatic options...
    int mode = -1;
    unsigned a = 0, e = 1;
    CKOperate plain;
    plain.ckGetPmode(0, &mode, &a, &e);
    EXPECT_EQ(mode, 1);
    EXPECT_NE(a, 0u);
    // ... the line envelope does not.
    RecLinePop* op = startRec();
    op->ckGetPmode(0, &mode, &a, &e);
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(a, 0u);
    EXPECT_EQ(e, 0u);
    clickAt({0.5, 0.3});
    clickAt({9.6, -0.25});
    endInput();
    _CKMVar::sm_iPmode = pmode;
    _CKMVar::sm_uAutoOpt = autoOpt;
    _CKMVar::sm_bAutoOld = autoOld;
    ASSERT_EQ(op->fence.size(), 5u);
    EXPECT_DOUBLE_EQ(op->fence[0].x, 0.5);
    EXPECT_DOUBLE_EQ(op->fence[0].y, 0.3);
    EXPECT_DOUBLE_EQ(op->fence[2].x, 9.6);
    EXPECT_DOUBLE_EQ(op->fence[2].y, -0.25);
}

// The envelope as one undo step; the line-type filter from "線種設定" (OK turns it on) leaves the
// types switched off out; the check box off runs on every type; nothing changed, nothing kept.
TEST_F(LinePopTest, EnvelopeAndTheLineTypeFilter) {
    meetingLines();
    RecLinePop* op = startRec();
    // Cancel changes nothing.
    EXPECT_EQ(answerTypes({2}, IDCANCEL), 1);
    EXPECT_EQ(op->m_bLineTypeOn, 0);
    for (BYTE b : op->m_abLineType)
        EXPECT_EQ(b, 1);
    // OK with type 2 off: the filter is on and the box checked.
    EXPECT_EQ(answerTypes({2}, IDOK), 1);
    EXPECT_EQ(op->m_bLineTypeOn, 1);
    EXPECT_EQ(op->m_abLineType[1], 0);
    BOOL checked = 0;
    ASSERT_TRUE(ckExCheck(op, 1, 25, checked));
    EXPECT_TRUE(checked);

    clearModified();
    const int steps = undoSteps();
    clickAt({-2, -2});
    clickAt({8, 2});
    endInput();
    ASSERT_EQ(op->types.size(), 16u);
    EXPECT_EQ(op->types[1], 0);
    // The short line is of type 2: only the wall takes part, and nothing changes.
    EXPECT_FALSE(extended());
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_FALSE(modified());
    // No line keeps the bit that kept it out.
    for (int i = 0; i < entityCount(); ++i)
        EXPECT_EQ(entity(i)->m_wFlag & 0x10, 0) << i;

    // The check box off: every type.
    ASSERT_TRUE(clickBar(25));
    EXPECT_EQ(op->m_bLineTypeOn, 0);
    clickAt({-2, -2});
    clickAt({8, 2});
    endInput();
    EXPECT_TRUE(op->types.empty());
    EXPECT_TRUE(extended());
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_TRUE(modified());
    undo();
    EXPECT_FALSE(extended());
    EXPECT_EQ(entityCount(), 2);
    const tagDVT2D* v = lineEnds(shortLine);
    ASSERT_NE(v, nullptr);
    EXPECT_DOUBLE_EQ(v[1].x, 3);
}

// A filter that lets the short line's type through (types 1 and 2 on, others off) works as no
// filter; values 101 and 102 reach the check box and the dialog.
TEST_F(LinePopTest, FilterByValuesAndTypesLetThrough) {
    meetingLines();
    RecLinePop* op = startRec();
    std::vector<int> off;
    for (int t = 3; t <= 16; ++t)
        off.push_back(t);
    int asked = 0;
    const plat::ModalDialogHandler old = plat::setModalDialogHandler([&](const plat::ModalDialogRequest& r) {
        auto* d = dynamic_cast<CPdlgSelLine*>(r.dialog);
        if (!d) return IDCANCEL;
        ++asked;
        for (int t : off)
            d->SetTypeOn(t, false);
        return IDOK;
    });
    op->ckSetCmdValue(102, 0, 0);
    plat::setModalDialogHandler(old);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(op->m_bLineTypeOn, 1);
    EXPECT_EQ(valueUI(101).check, 1);
    clickAt({-2, -2});
    clickAt({8, 2});
    op->ckSetCmdValue(103, 0, 0);
    EXPECT_TRUE(extended());
    // Value 101 toggles the switch.
    op->ckSetCmdValue(101, 0, 0);
    EXPECT_EQ(op->m_bLineTypeOn, 0);
    op->ckSetCmdValue(101, 0, 0);
    EXPECT_EQ(op->m_bLineTypeOn, 1);
}

// Each start begins with all 16 types on and the filter off, whatever the last run kept.
TEST_F(LinePopTest, EveryStartResetsTheFilter) {
    auto* op = startRow<CKOpLinePop>(ID_MODIFY_LINEPOP);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(answerTypes({1, 5, 16}, IDOK), 1);
    EXPECT_EQ(op->m_bLineTypeOn, 1);
    command(ID_TOOL_DEFAULT);
    op = startRow<CKOpLinePop>(ID_MODIFY_LINEPOP);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->m_bLineTypeOn, 0);
    for (BYTE b : op->m_abLineType)
        EXPECT_EQ(b, 1);
    BOOL checked = 1;
    ASSERT_TRUE(ckExCheck(op, 1, 25, checked));
    EXPECT_FALSE(checked);
}

} // namespace offsettest
