// Keys and typed values: the Shift toggle of drag drawing through the application's routing,
// coordinates typed as values and polar input, and the view's in-place text edit box.

#include "opinput_support.h"

#include "cmd/app/view.h"
#include "db/draw/kui.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/qn_edit.h"
#include "tests/support/test_env.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRandomGenerator>

#include <cmath>
#include <numbers>

namespace opinput {

// Shift down, held (the platform repeats the key-down) and up toggles drag drawing once; the
// next press toggles it back.
TEST_F(InputTest, ShiftTogglesDragDrawingOncePerPress) {
    startPoints();
    _CKMVar::sm_bDragDraw = 0;
    view->setFocus();
    keyPress(Qt::Key_Shift, Qt::ShiftModifier);
    keyPress(Qt::Key_Shift, Qt::ShiftModifier, true);
    keyPress(Qt::Key_Shift, Qt::ShiftModifier, true);
    keyRelease(Qt::Key_Shift);
    spin(20);
    EXPECT_EQ(_CKMVar::sm_bDragDraw, 1);
    keyPress(Qt::Key_Shift, Qt::ShiftModifier);
    keyRelease(Qt::Key_Shift);
    spin(20);
    EXPECT_EQ(_CKMVar::sm_bDragDraw, 0);
}

// The base command's key handling, straight: only Shift with a view; a down after a down does
// not toggle; the release makes the next down toggle again.
TEST_F(InputTest, KeyDownTogglesOnlyAfterARelease) {
    PointOp* op = startPoints();
    _CKMVar::sm_bDragDraw = 0;
    op->ckOnKeyDown(16, 0, view, 0); // a release first: the state is known
    op->ckOnKeyDown(65, 1, view, 0);
    op->ckOnKeyDown(16, 1, nullptr, 0);
    EXPECT_EQ(_CKMVar::sm_bDragDraw, 0);
    op->ckOnKeyDown(16, 1, view, 0);
    op->ckOnKeyDown(16, 1, view, 0);
    EXPECT_EQ(_CKMVar::sm_bDragDraw, 1);
    op->ckOnKeyDown(16, 0, view, 0);
    op->ckOnKeyDown(16, 1, view, 0);
    EXPECT_EQ(_CKMVar::sm_bDragDraw, 0);
    op->ckOnKeyDown(16, 0, view, 0);
    EXPECT_EQ(op->ckIsNeedExecKeyProc(65, 0), 0);
}

// Polar input: length 10 at 90 degrees enters the point 10 above the current coordinate and
// shows back as 10 and 90; straight right shows angle 0. At several scales and from a current
// coordinate away from the origin.
TEST_F(InputTest, PolarInputAndItsDisplay) {
    CKUi::sm_nDecL = 3;
    CKUi::sm_nDecA = 3;
    for (double scale : {1e-3, 1.0, 1e3, 1e7}) {
        SCOPED_TRACE(scale);
        const tagDVT2D cur{3 * scale, -4 * scale};
        doc->ckChangeVtCurr(cur);
        PointOp* op = startPoints();
        const double len = 10 * scale;
        EXPECT_EQ(op->ckInputPolar(len, std::numbers::pi / 2), 1);
        ASSERT_EQ(op->points.size(), 1u);
        const double tol = 1e-9 * scale;
        EXPECT_NEAR(op->points[0].x, cur.x, tol);
        EXPECT_NEAR(op->points[0].y, cur.y + len, tol);
        double a = 0, b = 0;
        op->ckToInputCoord(op->points[0].x, op->points[0].y, &a, &b, 3, 0);
        EXPECT_NEAR(a, len, tol);
        EXPECT_NEAR(b, 90.0, 1e-9);
        op->ckToInputCoord(cur.x + len, cur.y, &a, &b, 3, 1);
        EXPECT_DOUBLE_EQ(b, 0.0);
        // Mode 3 typed back gives the same point.
        tagDVT2D p{0, 0};
        op->ckFromInputCoord(len, 90.0, &p, 3);
        EXPECT_NEAR(p.x, cur.x, tol);
        EXPECT_NEAR(p.y, cur.y + len, tol);
    }
}

// Every coordinate mode turns a point into values and back into the same point: random points
// at scales 1e-3 to 1e7, and zero distance from the reference.
TEST_F(InputTest, CoordinateModesRoundTrip) {
    QRandomGenerator rng(25);
    for (double scale : {1e-3, 1.0, 1e3, 1e7}) {
        const tagDVT2D cur{rng.bounded(2.0) * scale - scale, rng.bounded(2.0) * scale};
        doc->ckChangeVtCurr(cur);
        PointOp* op = startPoints();
        for (int i = 0; i < 50; ++i) {
            const tagDVT2D p = i == 0 ? cur : tagDVT2D{rng.bounded(20.0) * scale - 10 * scale, rng.bounded(20.0) * scale};
            for (int mode = 0; mode <= 3; ++mode) {
                SCOPED_TRACE(testing::Message() << "scale " << scale << " mode " << mode << " i " << i);
                double a = 0, b = 0;
                op->ckToInputCoord(p.x, p.y, &a, &b, mode, 0);
                ASSERT_TRUE(std::isfinite(a) && std::isfinite(b));
                tagDVT2D q{0, 0};
                op->ckFromInputCoord(a, b, &q, mode);
                EXPECT_NEAR(q.x, p.x, 1e-9 * scale);
                EXPECT_NEAR(q.y, p.y, 1e-9 * scale);
            }
        }
    }
}

// Typed coordinates: absolute unless the last mode is relative; the point buffer and the input
// point read back as absolute values.
TEST_F(InputTest, TypedCoordinatesEnterPoints) {
    const int savedMode = ckGetLastCoordMode();
    doc->ckChangeVtCurr({100, 50});
    PointOp* op = startPoints();
    ckSetLastCoordMode(0);
    EXPECT_EQ(op->ckInputCoord(7, 8), 1);
    ckSetLastCoordMode(1);
    EXPECT_EQ(op->ckInputCoord(7, 8), 2);
    ASSERT_EQ(op->points.size(), 2u);
    EXPECT_NEAR(op->points[0].x, 7, 1e-12);
    EXPECT_NEAR(op->points[0].y, 8, 1e-12);
    EXPECT_NEAR(op->points[1].x, 107, 1e-12);
    EXPECT_NEAR(op->points[1].y, 58, 1e-12);
    double a = 0, b = 0;
    EXPECT_EQ(op->ckGetPointCoordAbs(1, &a, &b, 1), 1);
    EXPECT_NEAR(a, 107, 1e-12);
    EXPECT_NEAR(b, 58, 1e-12);
    EXPECT_EQ(op->ckGetPointCoord(1, &a, &b, 0), 1); // relative to the current coordinate
    EXPECT_NEAR(a, 7, 1e-12);
    EXPECT_EQ(op->ckGetPointCoordAbs(-1, &a, &b, 0), 1);
    EXPECT_EQ(op->ckGetPointCoordAbs(op->ckGetPointMax(), &a, &b, 0), 0);
    EXPECT_EQ(op->ckGetPointCoordAbs(-2, &a, &b, 0), 0);
    // No option bar: the last mode.
    EXPECT_EQ(op->ckGetCoordMode(156), 1);
    ckSetLastCoordMode(7); // out of range: kept
    EXPECT_EQ(ckGetLastCoordMode(), 1);
    ckSetLastCoordMode(savedMode);
}

// The in-place text edit lays out lines and columns (full-width characters count two, at
// least four columns), shows short texts to the command as "AA", and switches the input
// method off when it closes.
TEST_F(InputTest, InPlaceTextEditLayout) {
    PointOp* op = startPoints();
    op->ckSetView(view);
    const tagDVT2D corners[4] = {{0, 0}, {60, 0}, {60, 15}, {0, 15}};
    ASSERT_EQ(op->ckActiveTextEdit(corners, QStringLiteral("ab\n全角字\nc"), view, 3, -1.0), 1);
    EXPECT_EQ(view->ckGetTextEditLines(), 3);
    EXPECT_EQ(view->ckGetTextEditCols(), 6);
    CqnEditJ* edit = view->ckGetTextEditCtrl();
    EXPECT_TRUE(edit->isVisible());
    EXPECT_TRUE(edit->isEnabled());
    // 60 x 15 units at 2 pixels a unit.
    EXPECT_NEAR(edit->width(), 120, 2);
    EXPECT_NEAR(edit->height(), 30, 2);
    view->grab().save(tvtest::artifactPath(QStringLiteral("opinput_text_edit.png")));
    op->ckActiveTextEdit(corners, QStringLiteral("ab\nxyz\nc"), view, 3, -1.0);
    EXPECT_EQ(view->ckGetTextEditCols(), 4);

    // A typed change: two characters or fewer reach the command as "AA".
    op->edits.clear();
    op->ckActiveTextEdit(corners, QString(), view, 0, -1.0);
    EXPECT_EQ(op->edits, std::vector<QString>{QStringLiteral("TEXT")});
    op->edits.clear();
    edit->setText(QStringLiteral("x"));
    edit->setText(QStringLiteral("xyz"));
    EXPECT_EQ(op->edits, (std::vector<QString>{QStringLiteral("AA"), QStringLiteral("xyz")}));

    QString text;
    op->ckGetTextEditText(text, nullptr);
    EXPECT_EQ(text, QStringLiteral("xyz"));
    EXPECT_EQ(op->ckIsTextEditShown(nullptr), 1);
    edit->SwitchFEP(TRUE);
    text.clear();
    op->ckEndTextEdit(text, nullptr);
    EXPECT_EQ(text, QStringLiteral("xyz"));
    EXPECT_EQ(view->ckIsTextEditOpen(), 0);
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_FALSE(edit->testAttribute(Qt::WA_InputMethodEnabled));
    EXPECT_EQ(op->ckIsTextEditShown(nullptr), 0);
}

// A command that hides the box keeps it as shown, and shows it again.
TEST_F(InputTest, HiddenTextEditCountsAsShown) {
    PointOp* op = startPoints();
    op->ckSetView(view);
    const tagDVT2D corners[4] = {{0, 0}, {40, 0}, {40, 10}, {0, 10}};
    op->ckActiveTextEdit(corners, QStringLiteral("abcd"), view, 1, -1.0);
    CqnEditJ* edit = view->ckGetTextEditCtrl();
    op->ckShowOpWindows(0);
    EXPECT_FALSE(edit->isVisible());
    EXPECT_EQ(op->ckIsTextEditShown(nullptr), 1);
    op->ckShowOpWindows(1);
    EXPECT_TRUE(edit->isVisible());
    EXPECT_EQ(op->m_bEditHidden, 0);
    EXPECT_EQ(view->ckIsTextEditOpen(), 1);
}

} // namespace opinput

namespace opinput {

namespace {

// Claims one key and records what reached it.
class KeyOp : public PointOp {
public:
    BOOL ckIsNeedExecKeyProc(UINT key, UINT modifiers) override {
        asked.push_back({key, modifiers});
        return key == 'A' ? 1 : 0;
    }
    void ckOnKeyDown(UINT key, BOOL down, CZilView* v, UINT modifiers) override {
        if (key != 16) got.push_back({key, modifiers});
        CKOperate::ckOnKeyDown(key, down, v, modifiers);
        (void)down;
    }
    std::vector<std::pair<UINT, UINT>> asked, got;
};

} // namespace

// A key the command claims reaches it with the modifier code (4 Alt, else 2 Ctrl, else 1
// Shift, else 0) and is consumed; other keys are not given to it.
TEST_F(InputTest, ClaimedKeysReachTheCommandWithTheirModifier) {
    auto* op = start(new KeyOp);
    view->setFocus();
    const std::pair<Qt::KeyboardModifiers, UINT> cases[] = {{Qt::NoModifier, 0},
                                                           {Qt::ShiftModifier, 1},
                                                           {Qt::ControlModifier, 2},
                                                           {Qt::ControlModifier | Qt::AltModifier, 4}};
    for (const auto& [mods, code] : cases) {
        op->got.clear();
        keyClick(Qt::Key_A, mods);
        ASSERT_EQ(op->got.size(), 1u) << code;
        EXPECT_EQ(op->got[0], (std::pair<UINT, UINT>{'A', code}));
    }
    op->got.clear();
    keyClick(Qt::Key_B);
    EXPECT_TRUE(op->got.empty());
}

// Escape through the view leaves the command for the default one.
TEST_F(InputTest, EscapeReturnsToTheDefaultCommand) {
    PointOp* op = startPoints();
    view->setFocus();
    keyClick(Qt::Key_Escape);
    spin(30);
    EXPECT_NE(doc->ckGetOperate(), op);
}

// The fixture's own helpers: option-bar controls by id and message boxes.
TEST_F(InputTest, FixtureTypesIntoControlsAndAnswersBoxes) {
    auto* edit = new QLineEdit(frame);
    tvui::SetDlgCtrlID(edit, 31);
    edit->show();
    auto* combo = new QComboBox(frame);
    combo->addItems({QStringLiteral("a"), QStringLiteral("b")});
    tvui::SetDlgCtrlID(combo, 156);
    combo->show();
    ASSERT_TRUE(typeInto(31, QStringLiteral("12.5")));
    EXPECT_EQ(edit->text(), QStringLiteral("12.5"));
    EXPECT_TRUE(selectIn(156, 1));
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_FALSE(selectIn(156, 2));
    EXPECT_FALSE(typeInto(999, QStringLiteral("x")));
    answerBoxes(IDYES);
    EXPECT_EQ(plat::messageBox(QStringLiteral("続けますか"), MB_YESNO), IDYES);
    ASSERT_FALSE(boxes().empty());
    EXPECT_EQ(boxes().back().text, QStringLiteral("続けますか"));
    // A line added as a command adds it.
    const int n = entityCount();
    EXPECT_EQ(addLine({0, 0}, {1, 1}), n);
    EXPECT_EQ(entityCount(), n + 1);
    EXPECT_NE(entity(n), nullptr);
}

} // namespace opinput
