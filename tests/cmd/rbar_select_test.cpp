// The selection-candidate bar over three overlapping lines picked at one point, and the
// block-edit bar following the block-edit level and the active document.

#include "rbar_support.h"

#include "cmd/app/doc.h"
#include "cmd/ops/bars/select_rbar.h"
#include "cmd/ops/core/op_select.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/geom/mvar.h"
#include "tests/support/test_env.h"

#include <QLineEdit>
#include <QTest>

namespace rbartest {

namespace {

// A selection command that steps to the candidate the bar asks for.
class CandOp : public CKOpSelK {
public:
    int ckGetSelKind() override { return 0; }
    void ckOnSelectNext(int index) override {
        int out = -1;
        ckGetBase()->ckSelectNextAt(index, &out);
        ++choices;
    }
    int choices = 0;
};

class SelectBarTest : public BarTest {
protected:
    void TearDown() override {
        delete sel.data();
        delete block.data();
        _CKMVar::sm_nMSelDpMode = 0;
        BarTest::TearDown();
    }
    // Lines picked at the origin: n candidates, the one at index current.
    CandOp* pickLines(int n, int current) {
        for (int i = 0; i < n; ++i) addLine({-10.0, 0.0}, {10.0, 0.0});
        CandOp* op = start(new CandOp);
        op->ckPreparePick(view);
        const tagDVT2D at{0.0, 0.0};
        CZlEnt* ent = nullptr;
        int index = -1;
        base()->ckSelectObj(0, &at, nullptr, &ent, &index, 0, 0, 0, 0);
        int out = -1;
        if (current > 0) base()->ckSelectNextAt(current, &out);
        return op;
    }
    CorSelectRBar* makeSel() {
        CorRubberBar::ckResetCharUnit(8);
        sel = new CorSelectRBar(0);
        EXPECT_TRUE(sel->ckCreateBar());
        return sel;
    }
    QString text(int id) const {
        auto* e = qobject_cast<QLineEdit*>(tvui::GetDlgItem(sel, id));
        return e ? e->text() : QStringLiteral("<none>");
    }
    bool enabled(int id) {
        tvui::SendMessage(sel, WM_IDLEUPDATECMDUI, 1, 0);
        QWidget* w = tvui::GetDlgItem(sel, id);
        return w && w->isEnabled();
    }
    void click(int id) {
        QTest::mouseClick(tvui::GetDlgItem(sel, id), Qt::LeftButton);
        spin(5);
    }
    QPointer<CorSelectRBar> sel;
    QPointer<CorBlockRBar> block;
};

} // namespace

// Three candidates, the second current: the counts show; next goes to the last and disables
// next and last; first goes back and disables first and previous; typed numbers are clamped.
TEST_F(SelectBarTest, StepsThroughThreeCandidates) {
    _CKMVar::sm_nMSelDpMode = 2;
    CandOp* op = pickLines(3, 1);
    ASSERT_EQ(base()->ckGetSelNextCount(), 3);
    ASSERT_EQ(base()->ckGetSelNextAt(), 1);
    makeSel();
    sel->ckUpdateFromOpe(op);
    EXPECT_TRUE(pane(11)->isVisible());
    EXPECT_EQ(text(31), QStringLiteral("3"));
    EXPECT_EQ(text(32), QStringLiteral("2"));
    EXPECT_EQ(op->choices, 0);

    click(53);
    EXPECT_EQ(text(32), QStringLiteral("3"));
    EXPECT_EQ(base()->ckGetSelNextAt(), 2);
    EXPECT_FALSE(enabled(53));
    EXPECT_FALSE(enabled(54));
    EXPECT_TRUE(enabled(51));

    click(51);
    EXPECT_EQ(text(32), QStringLiteral("1"));
    EXPECT_EQ(base()->ckGetSelNextAt(), 0);
    EXPECT_FALSE(enabled(51));
    EXPECT_FALSE(enabled(52));
    EXPECT_TRUE(enabled(54));

    const struct {
        const char* typed;
        const char* shown;
    } cases[] = {{"0", "1"}, {"-5", "1"}, {"99", "3"}, {"2", "2"}};
    for (const auto& c : cases) {
        auto* edit = qobject_cast<QLineEdit*>(tvui::GetDlgItem(sel, 32));
        ASSERT_NE(edit, nullptr);
        edit->setText(QString::fromLatin1(c.typed));
        sel->OnCommand(32, 5, edit);
        EXPECT_EQ(text(32), QString::fromLatin1(c.shown)) << c.typed;
    }
    QImage image = pane(11)->grab().toImage();
    image.save(tvtest::artifactPath(QStringLiteral("rbar_candidates.png")));
}

// One candidate, or another display mode, hides the pane; the delayed hide waits for timer 100.
TEST_F(SelectBarTest, HidesWithOneCandidateOrOutsideModeTwo) {
    _CKMVar::sm_nMSelDpMode = 2;
    CandOp* op = pickLines(2, 0);
    makeSel();
    _CKMVar::sm_nMSelDpMode = 0;
    sel->ckUpdateFromOpe(op);
    EXPECT_FALSE(pane(11)->isVisible());
    _CKMVar::sm_nMSelDpMode = 2;
    sel->ckUpdateFromOpe(op);
    EXPECT_TRUE(pane(11)->isVisible());
    EXPECT_EQ(sel->ckGetCount(), 2);

    sel->ckShowPane(0, 1);
    EXPECT_EQ(sel->TimerInterval(CorSelectRBar::kHideTimer), 100u);
    EXPECT_TRUE(pane(11)->isVisible());
    EXPECT_TRUE(sel->FireTimer(CorSelectRBar::kHideTimer));
    EXPECT_FALSE(pane(11)->isVisible());
    EXPECT_EQ(sel->TimerInterval(CorSelectRBar::kHideTimer), 0u);
    EXPECT_EQ(sel->ckGetCount(), 0);
}

// A single candidate never shows the pane.
TEST_F(SelectBarTest, OneCandidateHidesThePane) {
    _CKMVar::sm_nMSelDpMode = 2;
    CandOp* op = pickLines(1, 0);
    makeSel();
    CkExMDIFrameWnd::ShowPane(frame, 11, 1);
    sel->ckUpdateFromOpe(op);
    EXPECT_FALSE(pane(11)->isVisible());
    EXPECT_EQ(sel->ckGetCount(), 0);
}

// The block bar shows while the document edits inside a block, posts 1029 and 1030, and
// follows the document it is given.
TEST_F(SelectBarTest, BlockBarFollowsTheBlockEditLevel) {
    block = new CorBlockRBar(0);
    ASSERT_TRUE(block->ckCreateBar());
    CkExMFCToolBar* p12 = pane(12);
    block->ckOnDocChanged(doc);
    EXPECT_FALSE(p12->isVisible());
    base()->theGrpIAr().ckAdd(0);
    block->ckOnDocChanged(doc);
    EXPECT_TRUE(p12->isVisible());
    EXPECT_EQ(tvui::GetDlgItem(block, 15)->isEnabled(), true);
    tvui::SendMessage(block, WM_IDLEUPDATECMDUI, 1, 0);
    EXPECT_TRUE(tvui::GetDlgItem(block, 16)->isEnabled());
    block->ckOnDocChanged(nullptr);
    EXPECT_FALSE(p12->isVisible());
    base()->theGrpIAr().SetMaxSize(0, 0);
    block->ckOnDocChanged(doc);
    EXPECT_FALSE(p12->isVisible());
}

} // namespace rbartest
