// The move and copy command (1031, 1051, 1201, 1211) started from the main frame, driven by
// clicks in the drawing window and by its option bar, checked on the drawing and its undo.

#include "opmove_support.h"

#include "cmd/ops/core/op_select.h"
#include "db/special/symb.h"
#include "tests/support/test_env.h"
#include "res/message_table.h"
#include "ui/kit/kit_res.h"
#include "ui/kit/or_edit.h"

#include <QImage>

#include <cmath>

namespace {

using movetest::MoveTest;

// Compares both coordinates to 1e-9, because the expected points are worked out by hand while the
// actual ones come through floating-point transforms. The checks are non-fatal, so a wrong X still
// lets Y be reported, and the label tells which point failed.
void expectPoint(const tagDVT2D& got, const tagDVT2D& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-9) << what;
    EXPECT_NEAR(got.y, want.y, 1e-9) << what;
}

// The step message changes with the number of points given, so the tests read it to tell which
// step the command is on.
QString prompt(CKOperate* op) {
    QString text;
    op->ckGetStepMessage(text);
    return text;
}

// Each test starts with entities 0 and 1 in the drawing, both selected. Whatever a test adds or
// copies therefore gets indexes from 2 up, and the index numbers in the tests rely on that.
class MoveEditTest : public MoveTest {
protected:
    // Two selected lines, (1,1)-(3,2) and (-2,0)-(-2,4).
    void SetUp() override {
        MoveTest::SetUp();
        // A fatal assertion in the base set-up only leaves that function, so it has to be checked
        // here before the drawing is used.
        if (HasFatalFailure()) return;
        idx = addSelectedLines({{{1, 1}, {3, 2}}, {{-2, 0}, {-2, 4}}});
    }
    // A symbol at (50, 50) with two members (entities 2-4), selected alone with its members.
    CZlSymb* selectSymbol() {
        auto* s = new CZlSymb();
        s->m_vtIns = {50, 50};
        s->m_bySymb = 1;
        // The symbol and its members are added inside one begin/end pair, symbol first. With the
        // two fixture lines already there, that order gives the symbol index 2 and the members 3
        // and 4.
        base()->ckOnCmdBegin(1, 0, nullptr);
        group()->ckInc(s, 1, 0, nullptr);
        for (int k = 0; k < 2; ++k) {
            auto* m = new CZlLine(_CZlEntAttr(), {50, 50.0 + k}, {60, 50.0 + k});
            // Carries the same mark as the symbol itself.
            m->m_bySymb = 1;
            group()->ckInc(m, 1, 0, nullptr);
        }
        base()->ckOnCmdEnd(1, nullptr);
        // Drops the fixture's two lines from the selection first; otherwise they would be selected
        // along with the symbol. The range that follows includes both of its ends.
        group()->ckExSelectAll(0, 0, 0, 0);
        group()->ckIncSel(2, 4);
        return s;
    }
    std::vector<int> idx;
};

TEST_F(MoveEditTest, CopiesComeFromOneBasePoint) {
    CKOpMove* op = run(1031);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(prompt(op), QStringLiteral("基準点を指定して下さい"));
    QString name;
    op->ckGetCmdName(name);
    EXPECT_EQ(name, QStringLiteral("コピー"));
    // Counted before the base point is clicked, so the later total of two steps also shows that
    // the base point records none.
    const int steps = undoSteps();
    clickAt({0, 0});
    ASSERT_EQ(op->ckGetPoint(), 1);
    EXPECT_EQ(prompt(op), QStringLiteral("ｺﾋﾟｰ先(点)を指定して下さい"));
    clickAt({10, 0});
    // The second copy is again measured from (0,0) and made from the originals: (1,1) goes to
    // (21,1), not to (31,1) as it would if the first copy were the start. Each click adds two
    // entities, so 2 becomes 6.
    clickAt({20, 0});
    EXPECT_EQ(undoSteps(), steps + 2) << "one step per destination";
    EXPECT_EQ(op->ckGetPoint(), 1);
    ASSERT_EQ(entityCount(), 6);
    expectPoint(lineAt(2)->vs(), {11, 1}, "first copy");
    expectPoint(lineAt(3)->ve(), {8, 4}, "first copy");
    expectPoint(lineAt(4)->vs(), {21, 1}, "second copy");
    expectPoint(lineAt(5)->ve(), {18, 4}, "second copy");
    expectPoint(lineAt(0)->vs(), {1, 1}, "original");
    EXPECT_TRUE(docA->IsModified());
    // Undo inside the command: the originals stay selected and the command goes on.
    keyClick(Qt::Key_Z, Qt::ControlModifier);
    // One undo removes the two lines of the last copy only: 6 - 2 = 4.
    EXPECT_EQ(entityCount(), 4);
    EXPECT_EQ(current(), op);
    EXPECT_EQ(op->ckGetPoint(), 1);
    keyClick(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(entityCount(), 6);
    EXPECT_EQ(current(), op);
}

TEST_F(MoveEditTest, MovesGoOnFromTheLastDestination) {
    CKOpMove* op = run(1051);
    ASSERT_NE(op, nullptr);
    QString name;
    op->ckGetCmdName(name);
    EXPECT_EQ(name, QStringLiteral("移動"));
    const int steps = undoSteps();
    clickAt({0, 0});
    clickAt({10, 0});
    // The base is now (10,0), so this click moves the selection by another 10 and the first line
    // starts at 1 + 10 + 10 = 21. A base left at (0,0) would put it at 31.
    clickAt({20, 0});
    EXPECT_EQ(undoSteps(), steps + 2);
    ASSERT_EQ(entityCount(), 2);
    expectPoint(lineAt(0)->vs(), {21, 1}, "moved to the second destination");
    expectPoint(lineAt(1)->ve(), {18, 4}, "moved to the second destination");
    expectPoint(op->m_pvtPoint[0], {20, 0}, "the base follows");
    // The frame follows the selection.
    EXPECT_NEAR(op->m_regFrame.vmin.x, 18, 1e-9);
    // The selection spans x from -2 to 3; moved by 20 in all, that is 18 to 23. One undo brings
    // the left edge back to -2 + 10 = 8.
    EXPECT_NEAR(op->m_regFrame.vmax.x, 23, 1e-9);
    keyClick(Qt::Key_Z, Qt::ControlModifier);
    expectPoint(lineAt(0)->vs(), {11, 1}, "one move undone");
    EXPECT_NEAR(op->m_regFrame.vmin.x, 8, 1e-9) << "the frame follows the undo";
    keyClick(Qt::Key_Z, Qt::ControlModifier);
    expectPoint(lineAt(0)->vs(), {1, 1}, "both undone");
    EXPECT_EQ(current(), op);
    keyClick(Qt::Key_Y, Qt::ControlModifier);
    expectPoint(lineAt(0)->vs(), {11, 1}, "redone");
}

TEST_F(MoveEditTest, ScaleAppliesToOneMove) {
    CKOpMove* op = run(1051);
    ASSERT_NE(op, nullptr);
    ASSERT_TRUE(typeBar(31, QStringLiteral("2")));
    EXPECT_EQ(op->m_dScale, 2.0);
    // The base lies on the first line's start, which scaling therefore leaves in place. The end
    // (3,2) is 2 and 1 away from the base, becomes (5,3) when doubled, and lands on (15,3).
    clickAt({1, 1});
    clickAt({11, 1});
    // Scaled by 2 about the base (1,1), then moved by (10,0).
    expectPoint(lineAt(0)->vs(), {11, 1}, "scaled");
    expectPoint(lineAt(0)->ve(), {15, 3}, "scaled");
    EXPECT_EQ(op->m_dScale, 1.0);
    EXPECT_EQ(ckbar::text(ctrl(31)).toDouble(), 1.0) << "the bar shows the factor back at 1";
    // Moves by 10 from the base (11,1). A factor still at 2 would send the end (15,3) to (29,5)
    // instead of (25,3).
    clickAt({21, 1});
    expectPoint(lineAt(0)->ve(), {25, 3}, "the next move is plain");
}

TEST_F(MoveEditTest, ADestinationOnTheBaseDoesNothing) {
    struct Case {
        const char* what;
        int mirror;
        int steps; // steps added by a click on the base point
    };
    // A plain copy onto the base would change nothing and records no step. A mirror changes the
    // result even with no displacement, so the same click counts there.
    const Case cases[] = {{"plain", 0, 0}, {"mirrored", 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CKOpMove* op = run(1031);
        ASSERT_NE(op, nullptr);
        op->m_nMirror = c.mirror;
        const int steps = undoSteps(), count = entityCount();
        clickAt({5, 5});
        clickAt({5, 5});
        EXPECT_EQ(undoSteps(), steps + c.steps);
        EXPECT_EQ(entityCount(), count + 2 * c.steps);
        EXPECT_EQ(op->ckGetPoint(), 1);
        if (c.mirror) {
            // Mirrored about the vertical line through the base point.
            expectPoint(lineAt(count)->vs(), {9, 1}, "mirror copy");
            // The mirror line is x = 5, so the end x of 3 becomes 2 * 5 - 3 = 7 and y stays 2.
            expectPoint(lineAt(count)->ve(), {7, 2}, "mirror copy");
        }
    }
    // Within 1e-6 of the base: a point typed as a value.
    CKOpMove* op = run(1051);
    ASSERT_NE(op, nullptr);
    clickAt({0, 0});
    const int steps = undoSteps();
    // Both offsets are 5e-7, under the limit, and the input is dropped. The base stays at (0,0),
    // so the next point, 2e-6 away, is over the limit and records a move.
    const tagDVT2D near{5e-7, -5e-7};
    op->ckOnOpecmdInc(5, &near);
    EXPECT_EQ(undoSteps(), steps);
    const tagDVT2D away{2e-6, 0};
    op->ckOnOpecmdInc(5, &away);
    EXPECT_EQ(undoSteps(), steps + 1);
}

TEST_F(MoveEditTest, TypedXThenYInputsThePointOnce) {
    CKOpMove* op = run(1051);
    ASSERT_NE(op, nullptr);
    auto* xy = dynamic_cast<CorEditXY*>(ctrl(158));
    ASSERT_NE(xy, nullptr);
    clickAt({0, 0});
    // Puts the pointer somewhere other than the typed point, so that a result taken from the
    // pointer would show.
    moveTo({7, 3});
    const int steps = undoSteps();
    // Selecting the old text first makes the typed number replace it; Return then enters the
    // value.
    auto typeIn = [&](QLineEdit* edit, const QString& text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        spin(0);
    };
    typeIn(xy->GetEditX(), QStringLiteral("30"));
    EXPECT_EQ(undoSteps(), steps) << "X alone inputs nothing";
    // X is held until Y arrives: the pointer may go to x = -9 while the input point keeps 30.
    EXPECT_TRUE(op->m_bFixX);
    EXPECT_EQ(op->m_dFixX, 30.0);
    // The pointer moves; X stays fixed.
    moveTo({-9, 12});
    EXPECT_EQ(op->m_vtInput.x, 30.0);
    typeIn(xy->GetEditY(), QStringLiteral("40"));
    EXPECT_EQ(undoSteps(), steps + 1) << "X then Y input the point once";
    expectPoint(lineAt(0)->vs(), {31, 41}, "moved by (30, 40)");
    // Both holds are released once the point is used, so the next one follows the pointer again.
    EXPECT_FALSE(op->m_bFixX);
    EXPECT_FALSE(op->m_bFixY);
}

TEST_F(MoveEditTest, RightClicksStepBackThenEnd) {
    CKOpMove* op = run(1051);
    ASSERT_NE(op, nullptr);
    clickAt({0, 0});
    ASSERT_EQ(op->ckGetPoint(), 1);
    // Set directly to give the step back something to reset.
    op->m_nRotCount = 2;
    op->m_dRotStep = 15;
    op->m_nMirror = 3;
    clickAt({4, 4}, Qt::RightButton);
    // Compared before op is read again, since op is only good to use while its command is still
    // the current one.
    ASSERT_EQ(current(), op);
    EXPECT_EQ(op->ckGetPoint(), 0);
    EXPECT_EQ(prompt(op), QStringLiteral("基準点を指定して下さい"));
    EXPECT_EQ(op->m_nRotCount, 0);
    EXPECT_EQ(op->m_nMirror, 0);
    EXPECT_EQ(group()->ckGetSelCn(), 2);
    // With no base point left to drop, this right click ends the command. From here on the test
    // asks for the current command and no longer uses op.
    clickAt({4, 4}, Qt::RightButton);
    spin(20);
    EXPECT_EQ(group()->ckGetSelCn(), 0);
    EXPECT_NE(dynamic_cast<CKOpSelect*>(current()), nullptr);
    expectPoint(lineAt(0)->vs(), {1, 1}, "nothing moved");
}

TEST_F(MoveEditTest, BarRefusesScalesOutOfRange) {
    CKOpMove* op = run(1031);
    ASSERT_NE(op, nullptr);
    // Set up before the refused values are typed, so that a message box is answered with OK
    // instead of waiting for a user.
    answerBoxes(IDOK);
    // Zero, too large and negative: each is refused and the factor keeps its starting value 1. The
    // 1e-6 typed afterwards is taken, so small positive factors are within range.
    for (const char* text : {"0", "1e16", "-2"}) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(typeBar(31, QString::fromLatin1(text)));
        EXPECT_EQ(op->m_dScale, 1.0);
    }
    ASSERT_TRUE(typeBar(31, QStringLiteral("1e-6")));
    EXPECT_EQ(op->m_dScale, 1e-6);
}

TEST_F(MoveEditTest, BarsAndCommandValues) {
    struct Case {
        UINT id;
        int button;      // the copy/move button shown
        bool scale;      // the scale edit is there
        UINT mode;       // mode name
        UINT menu;
    };
    // The order of the rows matters: the symbol is created and selected at 1201 only, and 1211
    // goes on with that same selection.
    const Case cases[] = {{1031, 52, true, 10107, 472},
                          {1051, 51, true, 10122, 471},
                          {1201, 52, false, 10195, 465},
                          {1211, 51, false, 10199, 465}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The symbol commands are offered for one selected symbol with its members.
        if (c.id == 1201) selectSymbol();
        CKOpMove* op = run(c.id);
        ASSERT_NE(op, nullptr);
        EXPECT_NE(ctrl(c.button), nullptr);
        // Only the button for the command's own mode is on the bar; the opposite one must be
        // absent.
        EXPECT_EQ(ctrl(c.button == 51 ? 52 : 51), nullptr);
        EXPECT_NE(ctrl(158), nullptr);
        EXPECT_EQ(ctrl(31) != nullptr, c.scale);
        EXPECT_EQ(op->ckGetModeNameID(), c.mode);
        EXPECT_EQ(op->ckGetPopupMenuID(), c.menu);
        // Values 101 and 102 toggle copy and move; the check marks follow.
        const int copy = op->m_bCopy;
        // The starting mode differs from row to row, so the checks compare with the saved value.
        // Each of the two values flips the mode, and the pair brings it back to where it was.
        op->ckSetCmdValue(101, 0, 0);
        EXPECT_EQ(op->m_bCopy, !copy);
        CCmdUI ui;
        // The handler is given an item with no action attached and has to cope with that.
        op->ckUpdateCmdUI(101, &ui);
        EXPECT_EQ(ui.m_pAction, nullptr);
        op->ckSetCmdValue(102, 0, 0);
        EXPECT_EQ(op->m_bCopy, copy);
    }
}

TEST_F(MoveEditTest, SymbolsMoveWithTheirMembers) {
    // The selection is made before the command starts, as the symbol commands need it.
    CZlSymb* s = selectSymbol();
    CKOpMove* op = run(1211);
    ASSERT_NE(op, nullptr);
    // The scale edit is not offered and the update handler disables it.
    CCmdUI ui;
    ui.m_bEnabled = 1;
    // The item was set to enabled just before, so finding it disabled proves that the handler did
    // it.
    op->OnUpdateBarScale(&ui);
    EXPECT_FALSE(ui.m_bEnabled);
    clickAt({50, 50});
    // The displacement is (60,45) - (50,50) = (10,-5). The second member's end (60,51) therefore
    // goes to (70,46).
    clickAt({60, 45});
    expectPoint(s->m_vtIns, {60, 45}, "the symbol");
    expectPoint(lineAt(3)->vs(), {60, 45}, "its first member");
    expectPoint(lineAt(4)->ve(), {70, 46}, "its second member");
    expectPoint(lineAt(0)->vs(), {1, 1}, "an unselected line");
    keyClick(Qt::Key_Z, Qt::ControlModifier);
    expectPoint(lineAt(3)->vs(), {50, 50}, "undone with its symbol");
}

TEST_F(MoveEditTest, PreviewFrameFollowsThePointer) {
    setScale(8.0, {15, -8});
    CKOpMove* op = run(1031);
    ASSERT_NE(op, nullptr);
    clickAt({0, 0});
    moveTo({30, -20});
    view->repaint();
    // The frame of the selection (-2,0)-(3,4) moved by (30,-20).
    const QImage shot = view->grab().toImage();
    EXPECT_TRUE(shot.save(tvtest::artifactPath(QStringLiteral("opmove_frame.png"))));
    const QImage& screen = view->ckGetScreenImage();
    // The background is sampled at a point clear of both the lines and the moved frame, which
    // covers x 28 to 33 and y -20 to -16.
    const QColor bg = screen.pixelColor(toView({10, -30}));
    int framed = 0;
    // Seven samples along the lower edge, kept a unit away from its corners. Six hits are enough,
    // which leaves room for one pixel missed by rounding.
    for (double x = 29; x <= 32; x += 0.5) {
        const QPoint p = toView({x, -20});
        if (screen.pixelColor(p) != bg) ++framed;
    }
    EXPECT_GE(framed, 6) << "the lower edge of the frame is drawn";
    tagDVT2D corners[4];
    op->ckGetFrameCorners(corners);
    expectPoint(corners[0], {28, -20}, "lower left");
    expectPoint(corners[2], {33, -16}, "upper right");
    // Scale 2 and a mirror about the horizontal line through the base show in the frame.
    op->m_dScale = 2;
    // Corner (3,4) doubles to (6,8), mirrors to (6,-8) and moves to (36,-28); corner (-2,0) goes
    // to (26,-20). Corners keep their index through the transform, so corner 0 is now above corner
    // 2.
    op->m_nMirror = 3;
    op->ckGetFrameCorners(corners);
    expectPoint(corners[0], {26, -20}, "scaled and mirrored");
    expectPoint(corners[2], {36, -28}, "scaled and mirrored");
    CKDReg2D region;
    ASSERT_TRUE(op->ckGetOpeReg2D(region));
    // The region is put in order again: its minimum y comes from corner 2, not from corner 0.
    EXPECT_NEAR(region.vmin.y, -28, 1e-9);
}

TEST_F(MoveEditTest, DragDrawingIsClearedByEveryStep) {
    CKOpMove* op = run(1051);
    ASSERT_NE(op, nullptr);
    clickAt({0, 0});
    // A static flag shared beyond this command, so it is set by hand here and must be found at 0
    // after the destination click.
    _CKMVar::sm_bDragDraw = 1;
    EXPECT_TRUE(op->ckIsDragDraw());
    CKTrans tr;
    moveTo({10, 5});
    ASSERT_TRUE(op->ckGetDragTrans(tr));
    tagDVT2D p{1, 1};
    // The preview transform takes (1,1) to (11,6), the very point where the click below then puts
    // the line, so the preview and the result agree.
    tr.ckTransVt(p);
    expectPoint(p, {11, 6}, "the drag transform moves by the pointer");
    clickAt({10, 5});
    EXPECT_EQ(_CKMVar::sm_bDragDraw, 0);
    EXPECT_FALSE(op->ckIsDragDraw());
    expectPoint(lineAt(0)->vs(), {11, 6}, "moved");
}

TEST_F(MoveEditTest, RotationStepsMirrorsAndCoordinateModes) {
    CKOpMove* op = run(1031);
    ASSERT_NE(op, nullptr);
    // Value 104 repeats the step angle: two steps of 90 turn the copy by 180 about the base.
    op->ckSetCmdValue(104, 0, 0);
    // With the step angle still 0, the value must not count a step; otherwise the two calls below
    // would end at 3.
    EXPECT_EQ(op->m_nRotCount, 0) << "no step angle yet";
    op->m_dRotStep = 90;
    op->ckSetCmdValue(104, 0, 0);
    op->ckSetCmdValue(104, 0, 0);
    EXPECT_EQ(op->m_nRotCount, 2);
    CCmdUI ui;
    // Nothing is checked afterwards; the call only has to get through with an item that has no
    // action.
    op->ckUpdateCmdUI(104, &ui);
    clickAt({0, 0});
    clickAt({10, 0});
    ASSERT_EQ(entityCount(), 4);
    // Turned by 180 about (0,0), (1,1) becomes (-1,-1), and the move by 10 gives (9,-1). The end
    // (3,2) goes to (7,-2) in the same way.
    expectPoint(lineAt(2)->vs(), {9, -1}, "turned by 180");
    expectPoint(lineAt(2)->ve(), {7, -2}, "turned by 180");
    EXPECT_EQ(op->m_nRotCount, 2) << "copies keep the rotation";
    // Value 103 steps the mirror mode through 1, 2, 3 and back to 0.
    for (int want : {1, 2, 3, 0}) {
        op->ckSetCmdValue(103, 0, 0);
        EXPECT_EQ(op->m_nMirror, want);
    }
    // Values 105-107 choose the coordinate field's mode.
    op->ckSetCmdValue(106, 0, 0);
    EXPECT_EQ(op->m_nCoordMode, 1);
    // The field's own list selection has to follow the mode, not just the command's member.
    EXPECT_EQ(tvui::SendMessage(ctrl(158), CB_GETCURSEL, 0, 0), 1);
    op->ckSetCmdValue(105, 0, 0);
    EXPECT_EQ(op->m_nCoordMode, 0);
}

// A line that reports the type of a reference symbol.
class RefSymbLine : public CZlLine {
public:
    using CZlLine::CZlLine;
    // Reporting type 28 is all that makes the command treat this line as a reference symbol.
    int ckType() override { return 28; }
    // Duplicates are made as this class too, so they keep reporting the same type.
    CKObjZil* ckDup(CZlEntGrp*) override { return new RefSymbLine(*this); }
};

TEST_F(MoveEditTest, ReferenceSymbolsBlockTheMirror) {
    struct Case {
        bool reference;
        BOOL enabled;
    };
    // The plain case has to come first: the reference line added for the second case stays in the
    // drawing.
    for (const Case& c : {Case{false, 1}, Case{true, 0}}) {
        SCOPED_TRACE(c.reference);
        if (c.reference) {
            base()->ckOnCmdBegin(1, 0, nullptr);
            group()->ckInc(new RefSymbLine(_CZlEntAttr(), tagDVT2D{5, 5}, tagDVT2D{6, 6}), 1, 0, nullptr);
            base()->ckOnCmdEnd(1, nullptr);
            // The new line is the last entity, so its index is the count less one. It joins the
            // two lines already selected, so one reference symbol among ordinary lines is enough
            // to block the mirror.
            group()->ckIncSel(entityCount() - 1);
        }
        CKOpMove* op = run(1051);
        ASSERT_NE(op, nullptr);
        CCmdUI ui;
        op->ckUpdateCmdUI(103, &ui);
        EXPECT_EQ(ui.m_bEnabled, c.enabled);
        // Ends at 1 when the selection holds no reference symbol and at 0 when it does.
        EXPECT_EQ(op->m_nRefTest, c.enabled ? 1 : 0);
    }
}

TEST_F(MoveEditTest, ScaleAndStepAreRemembered) {
    CKOpMove* op = run(1031);
    ASSERT_NE(op, nullptr);
    ASSERT_TRUE(typeBar(31, QStringLiteral("3")));
    op->m_dRotStep = 45;
    op->ckSetCmdValue(106, 0, 0);
    // Starting another command ends this one, so the values checked below must have been kept
    // outside the first command object.
    run<CKOperate>(1011, false);
    // Selects both lines again for the second start.
    group()->ckIncSel(0, 1);
    op = run(1031);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->m_dScale, 3.0);
    EXPECT_EQ(op->m_dRotStep, 45.0);
    EXPECT_EQ(op->m_nCoordMode, 1);
    EXPECT_EQ(op->m_nRotCount, 0) << "the count is not remembered";
}

TEST(MoveTexts, MirrorRefusalHasItsText) {
    QString text;
    // Message texts are stored at their number plus a common base. The text must also speak of the
    // mirror, so a wrong string under this number fails as well.
    ASSERT_TRUE(tvui::LoadResString(zilres::kMessageResourceBase + 3149, text));
    EXPECT_TRUE(text.contains(QStringLiteral("ミラー")));
    // For these texts only their presence is checked, not their wording; the number is printed for
    // one that is absent.
    for (UINT id : {10064u, 10065u, 10085u, 10086u, 10701u, 10780u, 10781u, 10869u, 10947u}) {
        QString s;
        EXPECT_TRUE(tvui::LoadResString(id, s)) << id;
    }
}

} // namespace
