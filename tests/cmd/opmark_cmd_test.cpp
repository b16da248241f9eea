// The balloon, marker, leader-line and leader-text commands through clicks on the view, typing
// into the in-place edit and the option bar, checked in the database.

#include "opcurve_support.h"

#include "cmd/app/menu_keys_res.h"
#include "cmd/app/view.h"
#include "cmd/ops/draw/op_in_mark.h"
#include "cmd/pages/prop_sheet.h"
#include "db/core/def.h"
#include "db/core/env.h"
#include "tests/support/test_env.h"
#include "ui/dialogs/pdlg_mark_opt.h"
#include "ui/dialogs/tx_lead_dialog.h"
#include "ui/frame/frame_msgs.h"
#include "ui/kit/qn_edit.h"
#include "ui/settings/profile_init.h"
#include "ui/settings/stack_txt.h"

#include <QAbstractItemView>
#include <QDir>
#include <QImage>
#include <QInputMethodEvent>
#include <QMenu>
#include <QTemporaryDir>

#include <cmath>

namespace {

using namespace Qt::Literals::StringLiterals;

// Runs the mark commands in a prepared drawing. A test starts a command from its row id, sets it
// up through the bar helpers, clicks points in the view, and reads the result with lastEnt or
// markText. The numbering format is shared by the whole process, so it is reset on both sides of a
// test.
class MarkTest : public curvetest::CurveTest {
protected:
    void SetUp() override {
        CurveTest::SetUp();
        // A fatal failure inside the base SetUp only returns from that function, so it has to be
        // asked for here before the view and the drawing are used.
        if (HasFatalFailure()) return;
        setScale(8.0);
        ckMarkNumShared() = CKMarkNumFormat{};
    }
    void TearDown() override {
        // The format is put back so that the prefixes, widths or letters one test has set don't
        // reach a later one.
        ckMarkNumShared() = CKMarkNumFormat{};
        CurveTest::TearDown();
    }
    // An empty drawing gives null. A dynamic_cast of null is null again, so tests that cast the
    // result and check the pointer cover this case too.
    CZlEnt* lastEnt() const { return entityCount() > 0 ? entity(entityCount() - 1) : nullptr; }
    CqnEditJ* textEdit() const { return view->ckGetTextEditCtrl(); }
    bool editOpen() const { return view->ckIsTextEditOpen(); }
    // Typed into the in-place edit: ASCII key by key, other characters committed by the input
    // method one at a time, as Japanese text arrives.
    void typeText(const QString& text) {
        CqnEditJ* e = textEdit();
        e->setFocus();
        // The loop goes by UTF-16 units, so a character outside the basic plane would arrive as
        // two separate commits. A test that needs such a character inserts the text directly
        // instead.
        for (QChar ch : text) {
            if (ch.unicode() < 128) {
                QTest::keyClicks(e, QString(ch));
            } else {
                QInputMethodEvent commit;
                commit.setCommitString(QString(ch));
                QApplication::sendEvent(e, &commit);
            }
        }
        spin(0);
    }
    // The scale belongs to the drawing's environment and not to a command. The tests set it before
    // starting the command that is to work with it.
    void setPlotScale(double s) { base()->ckGetCZlEnv()->ckSetPScaleEx(s); }
    // The text of a mark entity.
    static QString markText(CZlEnt* e) {
        // An entity of another kind, or a null pointer, gives an empty string, so a wrong result
        // shows up as a failed text comparison and not as a crash.
        auto* t = dynamic_cast<CZlTxPtrEnt*>(e);
        return t ? t->m_str : QString();
    }
    // The input mode chosen on the bar's bitmap list.
    void chooseMode(CKOpInMark* op, int mode) {
        // The assertions in this helper end only the helper when they fail; the calling test goes
        // on. Mode 0 numbers the marks, 1 takes free text, and 2 takes two lines.
        ASSERT_TRUE(pickFromButton(61, mode));
        ASSERT_EQ(op->m_nInputMode, mode);
    }
    // Switches the bar to its font page as the next-page button does and shows it.
    void fontPage(CKOpInMark* op) {
        // Page 1 has its own controls, so the bar has to be shown again after the switch. The
        // tests type the clearance into fields 33 and 34 only after this call.
        ASSERT_TRUE(clickBar(6));
        ASSERT_EQ(op->m_nBarPage, 1);
        showBar(op);
    }
};

TEST_F(MarkTest, BalloonPointerInsideTheOutlineMakesAMarker) {
    struct Case {
        int mode;      // 0 one line (numbered), 2 two lines
        double scale;  // plot scale S
        double d;      // pointer length
        int type;      // entity made
    };
    // Height 10 and width 20 (paper): one line needs d < 0.5 S H, two lines d < S H.
    const Case cases[] = {{0, 1, 4, 24}, {0, 1, 6, 23}, {0, 2, 9, 24}, {0, 2, 11, 23},
                          {2, 1, 9, 57}, {2, 1, 11, 56}, {2, 0.5, 4, 57}, {2, 0.5, 6, 56}};
    // Each pair of rows straddles the limit. For one line at scale 2 it is 0.5 * 2 * 10 = 10, so 9
    // gives a marker and 11 a balloon; for two lines at scale 0.5 it is 0.5 * 10 = 5, between 4
    // and 6.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode * 1000 + c.scale * 100 + c.d);
        setPlotScale(c.scale);
        auto* op = startRow<CKOpInMarkBaln>(1273);
        ASSERT_NE(op, nullptr);
        ASSERT_DOUBLE_EQ(op->ckPlotScale(), c.scale);
        ASSERT_TRUE(typeBar(31, u"10"_s));
        ASSERT_TRUE(typeBar(32, u"20"_s));
        if (c.mode) chooseMode(op, c.mode);
        const int before = entityCount();
        // The first click is the pointer's tip and the second the place of the mark, d to its
        // left. A marker therefore has to sit at x = -20, while a balloon keeps its tip at -20 +
        // d.
        clickAt({-20 + c.d, 3});
        clickAt({-20, 3});
        if (c.mode == 2) {
            ASSERT_TRUE(editOpen());
            clickAt({10, 10}); // confirms the (empty) two lines
        }
        ASSERT_EQ(entityCount(), before + 1);
        CZlEnt* e = lastEnt();
        EXPECT_EQ(e->ckType(), c.type);
        if (c.mode == 2) {
            EXPECT_EQ(markText(e), u" \xE084 "_s); // a blank on each line
        }
        // A cast that gives null just skips its block. The type number compared above is what
        // proves the kind; these blocks add the position and size for the classes they match.
        if (auto* m = dynamic_cast<CZlMarker*>(e)) {
            EXPECT_DOUBLE_EQ(m->m_vtPos.x, -20);
            EXPECT_DOUBLE_EQ(m->m_dSize, 10);
            EXPECT_DOUBLE_EQ(m->m_dSize2, 20);
        }
        if (auto* b = dynamic_cast<CZlBaln*>(e)) {
            EXPECT_DOUBLE_EQ(b->m_vtTip.x, -20 + c.d);
        }
        // One mark, one undo step.
        undo();
        EXPECT_EQ(entityCount(), before);
    }
}

TEST_F(MarkTest, TwoLineBalloonTakesBothLinesFromTheDialog) {
    auto* op = startRow<CKOpInMarkBaln>(1273);
    ASSERT_NE(op, nullptr);
    chooseMode(op, 2);
    clickAt({-20, -20});
    int shown = 0;
    // The handler answers in place of a user. It counts and fills only the two-line dialog and
    // cancels others, so shown == 1 proves that the right dialog came up. The int casts give the
    // lambda one return type on each path.
    const plat::ModalDialogHandler old = plat::setModalDialogHandler([&](const plat::ModalDialogRequest& r) {
        auto* d = dynamic_cast<CDlgTxLead2*>(r.dialog);
        if (!d) return int(IDCANCEL);
        ++shown;
        auto* upper = dynamic_cast<QLineEdit*>(tvui::GetDlgItem(d, CDlgTxLead2::IDC_EDIT_STR1));
        auto* lower = dynamic_cast<QLineEdit*>(tvui::GetDlgItem(d, CDlgTxLead2::IDC_EDIT_STR2));
        // The texts go into the dialog's edit controls and not into its members, so the path from
        // the controls to the command's strings is tested as well.
        if (!upper || !lower) return int(IDCANCEL);
        upper->setText(u"上段"_s);
        lower->setText(u"下段"_s);
        return int(IDOK);
    });
    ASSERT_TRUE(clickBar(52));
    // The handler refers to shown, a local of this test, so the earlier handler is put back as
    // soon as the dialog is done.
    plat::setModalDialogHandler(old);
    ASSERT_EQ(shown, 1);
    EXPECT_EQ(op->m_strText1, u"上段"_s);
    EXPECT_EQ(op->m_strText2, u"下段"_s);
    clickAt({0, 0});
    ASSERT_TRUE(editOpen()); // shows both lines
    clickAt({30, 30});
    auto* b = dynamic_cast<CZlBaln2*>(lastEnt());
    ASSERT_NE(b, nullptr);
    // Both lines are stored in one string with the character U+E084 between them, upper line
    // first.
    EXPECT_EQ(b->m_str, u"上段\xE084下段"_s);
}

TEST_F(MarkTest, ClearanceFitsTheTextOrTheOutline) {
    struct Case {
        const char16_t* clearance;
        int shape;
    };
    // The sign chooses what gives way: a positive clearance shrinks the text to fit the outline, a
    // negative one enlarges the outline around the text, and zero leaves both as they were set.
    const Case cases[] = {{u"0.8", 0}, {u"-0.8", 0}, {u"0", 0}, {u"0.8", 7}, {u"-0.8", 7}};
    for (double S : {1.0, 4.0}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(QString::fromUtf16(c.clearance).toStdString() + " shape " + std::to_string(c.shape) +
                         " S " + std::to_string(S));
            setPlotScale(S);
            auto* op = startRow<CKOpInMarkBaln>(1273);
            ASSERT_NE(op, nullptr);
            ASSERT_TRUE(typeBar(31, u"10"_s));
            ASSERT_TRUE(typeBar(32, u"14"_s));
            ASSERT_TRUE(pickFromButton(62, c.shape));
            ASSERT_EQ(op->m_one.m_byKind, c.shape);
            // A triangle takes no width.
            EXPECT_EQ(ctrl(32)->isEnabled(), c.shape != 7);
            // The height is read before the clearance is typed, as the reference for whether the
            // text was shrunk or left alone.
            const double height = op->m_one.m_font.m_dHeight;
            ASSERT_GT(height, 0.0);
            chooseMode(op, 1);
            fontPage(op);
            ASSERT_TRUE(typeBar(34, QString::fromUtf16(c.clearance)));
            clickAt({-30, -20});
            clickAt({0, 0});
            ASSERT_TRUE(editOpen());
            typeText(u"A LONG LEADER TEXT"_s);
            clickAt({20, 20});
            ASSERT_FALSE(editOpen());
            auto* b = dynamic_cast<CZlBaln*>(lastEnt());
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->m_str, u"A LONG LEADER TEXT"_s);
            CKDReg2D box;
            box.kPreReg();
            for (const tagDVT2D& p : b->m_vtBox) box.kExpand(p);
            // The corners are in drawing units while the sizes typed into the bar are on paper, so
            // the extent is divided by the plot scale before the two are compared.
            const double dx = (box.vmax.x - box.vmin.x) / S, dy = (box.vmax.y - box.vmin.y) / S;
            const double c0 = QString::fromUtf16(c.clearance).toDouble();
            if (c0 > 0 && c.shape == 0) {
                EXPECT_LT(b->m_font.m_dHeight, height); // shrunk
                EXPECT_LE(dx, 0.8 * 14 + 1e-6);
                EXPECT_LE(dy, 0.8 * 10 + 1e-6);
                // The text must fit and also fill the room: with 0.8 the limits are 11.2 wide and
                // 8 high, and the tighter one has to be reached within 2 percent. Without this
                // check a text shrunk far too much would pass.
                EXPECT_NEAR(std::max(dx / (0.8 * 14), dy / (0.8 * 10)), 1.0, 0.02);
                EXPECT_DOUBLE_EQ(b->m_dSize2, 14);
            } else if (c0 < 0 && c.shape == 0) {
                EXPECT_DOUBLE_EQ(b->m_font.m_dHeight, height);
                // The width grows by the ratio of the text's width to the room it had. A text 22.4
                // wide against 0.8 * 14 = 11.2 would need twice the width, 28.
                EXPECT_NEAR(b->m_dSize2, 14 * dx / (0.8 * 14), 1e-6);
                EXPECT_GE(b->m_dSize2, b->m_dSize);
            } else if (c0 > 0) {
                // The triangle: the corners within a third of the height.
                double m = 0.0;
                // Distances are taken from (0, 0), so the box corners are relative to the mark's
                // own centre. The farthest corner should be at 0.8 * 10 / 3 = 2.667 on paper.
                for (const tagDVT2D& p : b->m_vtBox) m = std::max(m, std::hypot(p.x, p.y) / S);
                EXPECT_NEAR(m, 0.8 * 10 / 3, 0.03);
            } else if (c0 < 0) {
                // A triangle has no separate width, so the room for the text comes from a larger
                // height while the font stays as it was.
                EXPECT_GT(b->m_dSize, 10);
                EXPECT_DOUBLE_EQ(b->m_font.m_dHeight, height);
            } else {
                EXPECT_DOUBLE_EQ(b->m_font.m_dHeight, height);
                EXPECT_DOUBLE_EQ(b->m_dSize, 10);
                EXPECT_DOUBLE_EQ(b->m_dSize2, 14);
            }
        }
    }
}

TEST_F(MarkTest, ClearanceThatLeavesNoTextIsRefused) {
    setPlotScale(1);
    auto* op = startRow<CKOpInMarkBaln>(1273);
    ASSERT_NE(op, nullptr);
    // With so small an outline a positive clearance would have to shrink the text to almost
    // nothing. The value is refused with a message and the earlier one stays in force.
    ASSERT_TRUE(typeBar(31, u"0.000001"_s));
    fontPage(op);
    const double before = op->m_dClearance;
    ASSERT_TRUE(typeBar(34, u"0.5"_s));
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_TRUE(boxes()[0].text.contains(u"クリアランス"_s));
    EXPECT_DOUBLE_EQ(op->m_dClearance, before);
    // The same amount with a minus sign is accepted on the same tiny outline, because there the
    // outline adapts and the text keeps its height.
    ASSERT_TRUE(typeBar(34, u"-0.5"_s));
    EXPECT_DOUBLE_EQ(op->m_dClearance, -0.5);
}

TEST_F(MarkTest, MarkerTriangleUsesTwoThirdsOfTheHeight) {
    auto* op = startRow<CKOpInMarker>(1274);
    ASSERT_NE(op, nullptr);
    ASSERT_TRUE(typeBar(31, u"12"_s));
    ASSERT_TRUE(pickFromButton(62, 7));
    EXPECT_FALSE(ctrl(32)->isEnabled());
    chooseMode(op, 1);
    fontPage(op);
    ASSERT_TRUE(typeBar(33, u"0.9"_s));
    clickAt({5, 5});
    ASSERT_TRUE(editOpen());
    typeText(u"TRIANGLE TEXT"_s);
    clickAt({30, 30});
    auto* m = dynamic_cast<CZlMarker*>(lastEnt());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->ckType(), 24);
    EXPECT_DOUBLE_EQ(m->m_vtPos.x, 5);
    // The two box edges that meet at corner 0 are measured as lengths, so the result doesn't
    // depend on how the box is turned. The longer one should be 0.9 * 2 * 12 / 3 = 7.2.
    const double side = std::max(std::hypot(m->m_vtBox[1].x - m->m_vtBox[0].x, m->m_vtBox[1].y - m->m_vtBox[0].y),
                                 std::hypot(m->m_vtBox[3].x - m->m_vtBox[0].x, m->m_vtBox[3].y - m->m_vtBox[0].y));
    EXPECT_NEAR(side, 0.9 * 2 * 12 / 3, 0.05);
    undo();
    EXPECT_EQ(entityCount(), 0);
}

TEST_F(MarkTest, LeaderLineEndsAtTheFifthPointOrOnFinish) {
    auto* op = startRow<CKOpInMarkLline>(1272);
    ASSERT_NE(op, nullptr);
    QString prompt;
    op->ckGetStepMessage(prompt);
    EXPECT_EQ(prompt, u"始点を指定して下さい"_s);
    // "終了" with one point does nothing.
    clickAt({0, 0});
    // Either sign is enough here: the button is disabled, or the command itself says that it can't
    // be ended yet.
    EXPECT_FALSE(ctrl(7)->isEnabled() && op->ckIsEnableTermpoint());
    // The result of this click is left unchecked because the button may be disabled. What counts
    // is that nothing was made and the first point is still held.
    clickBar(7);
    EXPECT_EQ(entityCount(), 0);
    EXPECT_EQ(op->ckGetPoint(), 1);
    // Five points finish it by themselves.
    const tagDVT2D pts[] = {{0, 0}, {10, 0}, {10, 10}, {20, 10}, {20, 20}};
    // The first of the five points was already clicked above, so the loop starts at 1. The fifth
    // click alone completes the line and returns the command to step 0.
    for (int i = 1; i < 5; ++i) clickAt(pts[i]);
    ASSERT_EQ(entityCount(), 1);
    auto* l = dynamic_cast<CZlLlin*>(lastEnt());
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(l->m_pts.size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(l->m_pts[size_t(i)].x, pts[i].x);
    EXPECT_EQ(op->ckGetPoint(), 0);
    // Three points and "終了".
    for (const tagDVT2D& p : {tagDVT2D{-10, 0}, tagDVT2D{-20, 5}, tagDVT2D{-30, 5}}) clickAt(p);
    spin(0);
    EXPECT_TRUE(op->ckIsEnableTermpoint());
    ASSERT_TRUE(clickBar(7));
    ASSERT_EQ(entityCount(), 2);
    EXPECT_EQ(dynamic_cast<CZlLlin*>(lastEnt())->m_pts.size(), 3u);
    // Undo takes back the whole leader line and not just its last point, so the five-point line is
    // what remains.
    undo();
    EXPECT_EQ(entityCount(), 1);
}

TEST_F(MarkTest, LeaderTextReferenceCodeFollowsTheDirection) {
    struct Case {
        tagDVT2D dir;
        tagDVT2D fontDir;
        int place;
    };
    // The font direction is always right or up, never left or down; the place code carries the
    // side. Text going left keeps (1, 0) with place 7, text going right has place 1, and the
    // vertical pair works the same way with (0, 1).
    const Case cases[] = {{{-30, 4}, {1, 0}, 7}, {{30, 4}, {1, 0}, 1}, {{4, 30}, {0, 1}, 1}, {{-4, -30}, {0, 1}, 7}};
    for (UINT id : {1271u, 1289u}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(id) + " " + std::to_string(c.dir.x) + "," + std::to_string(c.dir.y));
            auto* op = startRow<CKOpInMarkLtext>(id);
            ASSERT_NE(op, nullptr);
            EXPECT_EQ(op->m_bMarkup, id == 1289 ? 1 : 0);
            const int before = entityCount();
            clickAt({-10, -20});
            clickAt({0, 0});
            clickAt(c.dir); // the direction keeps to 90-degree steps from the bend
            ASSERT_EQ(entityCount(), before + 1);
            auto* t = dynamic_cast<CZlLtext*>(lastEnt());
            ASSERT_NE(t, nullptr);
            EXPECT_DOUBLE_EQ(t->m_font.m_vtDir.x, c.fontDir.x);
            EXPECT_DOUBLE_EQ(t->m_font.m_vtDir.y, c.fontDir.y);
            EXPECT_EQ(t->m_font.m_byPlace, c.place);
            EXPECT_EQ(t->IsMarkuped(), id == 1289 ? 1 : 0);
            EXPECT_EQ(t->m_str, u"1"_s); // numbering mode
            // The bend is at the origin, so a horizontal leader must end at y = 0 although the
            // click was at y = 4. For the vertical rows x is the coordinate that has to vanish.
            if (c.fontDir.x == 1) EXPECT_NEAR(t->m_vtEnd.y, 0.0, 1e-9);
            else EXPECT_NEAR(t->m_vtEnd.x, 0.0, 1e-9);
            undo();
            EXPECT_EQ(entityCount(), before);
        }
    }
}

TEST_F(MarkTest, AngleConstraintStepsOrGivesTheDirection) {
    struct Case {
        int mode;            // 0 step angle, 1 given angle
        const char16_t* angle;
        tagDVT2D click;      // second point as clicked (first at the origin)
        double expectedDeg;  // direction of the second point kept
    };
    // In the first row the click lies at about 31 degrees and goes to 45. Step 0 acts as a step of
    // 180, so it gives 0 or 180 depending on the side, and a given angle of -330 is the same
    // direction as 30.
    const Case cases[] = {{0, u"45", {20, 12}, 45},  {0, u"45", {20, 3}, 0},    {0, u"0", {20, 8}, 0},
                          {0, u"0", {-20, 8}, 180}, {1, u"-30", {20, -5}, -30}, {1, u"-330", {20, 20}, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.angle).toStdString() + " mode " + std::to_string(c.mode));
        auto* op = startRow<CKOpInMarkLline>(1272);
        ASSERT_NE(op, nullptr);
        ASSERT_TRUE(pickFromButton(46, c.mode));
        ASSERT_EQ(op->m_nAngleMode, c.mode);
        // Choosing the angle mode alone doesn't switch the constraint on; typing an angle does.
        EXPECT_EQ(op->m_bConstOn, 0);
        ASSERT_TRUE(typeBar(174, QString::fromUtf16(c.angle)));
        ASSERT_EQ(op->m_bConstOn, 1);
        clickAt({0, 0});
        clickAt(c.click);
        clickBar(7);
        auto* l = dynamic_cast<CZlLlin*>(lastEnt());
        ASSERT_NE(l, nullptr);
        ASSERT_EQ(l->m_pts.size(), 2u);
        const tagDVT2D p = l->m_pts[1];
        // A second point too close to the first would have no meaningful direction, so its
        // distance is checked before the angle.
        ASSERT_GT(std::hypot(p.x, p.y), 1.0);
        EXPECT_NEAR(std::atan2(p.y, p.x) * 180 / curvetest::kPi, c.expectedDeg, 1e-6);
        // The point as clicked projected onto that direction.
        const double rad = c.expectedDeg * curvetest::kPi / 180;
        // The kept distance is the dot product of the click with the direction. For (20, 12) at 45
        // degrees it is 32 * 0.7071 = 22.63, and for (20, 20) at 30 degrees 17.32 + 10 = 27.32.
        EXPECT_NEAR(std::hypot(p.x, p.y), c.click.x * std::cos(rad) + c.click.y * std::sin(rad), 1e-6);
    }
    // Ctrl held frees the point.
    auto* op = startRow<CKOpInMarkLline>(1272);
    ASSERT_TRUE(typeBar(174, u"90"_s));
    clickAt({0, 0});
    // In step mode the click at about 19 degrees would be taken to 0 and end with y = 0, so a y
    // other than zero shows that Ctrl let the point go free.
    clickAt({20, 7}, Qt::LeftButton, Qt::ControlModifier);
    clickBar(7);
    auto* l = dynamic_cast<CZlLlin*>(lastEnt());
    ASSERT_NE(l, nullptr);
    EXPECT_NE(l->m_pts[1].y, 0.0);
    (void)op;
}

TEST_F(MarkTest, TerminatorFollowsWhatThePointerStartsOn) {
    // The two defaults differ from each other, and both are set before the command starts, so the
    // kind stored in a balloon tells which of them was used.
    base()->thisDef()->ckGetDefPointer()->m_byV4 = 2;      // on an entity: slash
    base()->thisDef()->ckGetDefPntrEx2()->m_byLead[1] = 3; // elsewhere: circle
    addLine({-50, 0}, {50, 0});
    auto* op = startRow<CKOpInMarkBaln>(1273);
    ASSERT_NE(op, nullptr);
    clickAt({10, 0}); // on the line
    clickAt({10, 25});
    ASSERT_EQ(entityCount(), 2);
    EXPECT_EQ(dynamic_cast<CZlBaln*>(lastEnt())->m_byTermKind, 2);
    clickAt({-10, 10}); // in the open
    clickAt({-10, 30});
    EXPECT_EQ(dynamic_cast<CZlBaln*>(lastEnt())->m_byTermKind, 3);
    // A kind the user picks is kept.
    auto* kinds = qobject_cast<QComboBox*>(ctrl(42));
    ASSERT_NE(kinds, nullptr);
    ASSERT_EQ(kinds->count(), 5);
    EXPECT_EQ(kinds->itemText(4), u"塗つぶし"_s);
    // Picked from the open list with the pointer.
    QTest::mouseClick(kinds, Qt::LeftButton, {}, kinds->rect().center());
    spin(0);
    QAbstractItemView* list = kinds->view();
    ASSERT_TRUE(list->isVisible());
    tvtest::runEventsFor(QApplication::doubleClickInterval() + 50); // the list ignores a release right after it opens
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(kinds->model()->index(4, 0)).center());
    spin(0);
    EXPECT_EQ(op->m_bTermChosen, 1);
    // This tip is on the line again, where the default would give kind 2. The balloon has to keep
    // 4, the kind chosen from the list.
    clickAt({20, 0});
    clickAt({20, 25});
    EXPECT_EQ(dynamic_cast<CZlBaln*>(lastEnt())->m_byTermKind, 4);
}

TEST_F(MarkTest, LeaderTextWrapsTheFirstFullStopWhenTheDrawingAsks) {
    struct Case {
        int stopSwitch;
        const char16_t* typed;
        const char16_t* stored;
    };
    // The first stop is put between U+E087 and U+E088. In the last row the first stop already
    // follows U+E087, so it is passed over and the next one is wrapped. The literals are split
    // before "5" because a hex escape would otherwise take that digit in as well.
    const Case cases[] = {{1, u"Ø1．5", u"Ø1\xE087．\xE088" u"5"},
                          {0, u"Ø1．5", u"Ø1．5"},
                          {1, u"Ø\xE087．1．5", u"Ø\xE087．1\xE087．\xE088" u"5"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.typed).toStdString());
        base()->ckGetCZlEnv()->m_byPoinTx = BYTE(c.stopSwitch);
        auto* op = startRow<CKOpInMarkLtext>(1271);
        ASSERT_NE(op, nullptr);
        chooseMode(op, 1);
        clickAt({0, 0});
        clickAt({10, 10});
        clickAt({30, 10});
        ASSERT_TRUE(editOpen());
        typeText(QString::fromUtf16(c.typed));
        clickAt({30, 30});
        auto* t = dynamic_cast<CZlLtext*>(lastEnt());
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->m_str, QString::fromUtf16(c.stored));
        // The text typed goes to the text history.
        ASSERT_FALSE(theStackTxt().isEmpty());
        // The history holds the text as it was stored in the entity, with the added characters,
        // and has it at the front.
        EXPECT_EQ(theStackTxt().front(), t->m_str);
    }
}

TEST_F(MarkTest, NumberingFollowsUndoAndRedoInsideTheCommand) {
    auto* op = startRow<CKOpInMarkBaln>(1273);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->m_strText1, u"1"_s);
    for (int k = 0; k < 2; ++k) {
        clickAt({-30.0 + 20 * k, 0});
        clickAt({-30.0 + 20 * k, 15});
    }
    ASSERT_EQ(entityCount(), 2);
    EXPECT_EQ(markText(entity(0)), u"1"_s);
    EXPECT_EQ(markText(entity(1)), u"2"_s);
    // The command's text is always the number the next mark will get, so it is one ahead of the
    // last mark made: 3 after marks 1 and 2.
    EXPECT_EQ(op->m_strText1, u"3"_s);
    undo();
    EXPECT_EQ(entityCount(), 1);
    EXPECT_EQ(op->m_strText1, u"2"_s); // the undone mark's number again
    // The count of marks made follows undo as well, which is why the number 2 is offered again and
    // not skipped.
    EXPECT_EQ(op->ckGetMadeCount(), 1);
    command(ID_EDIT_REDO);
    EXPECT_EQ(entityCount(), 2);
    EXPECT_EQ(op->m_strText1, u"3"_s);
    // Backing up keeps the number.
    clickAt({20, 0});
    EXPECT_EQ(op->ckGetPoint(), 1);
    // With one point set, the right click only takes that point back. No mark was made, so the
    // pending number stays at 3.
    clickAt({20, 0}, Qt::RightButton);
    EXPECT_EQ(op->ckGetPoint(), 0);
    EXPECT_EQ(op->m_strText1, u"3"_s);
    clickAt({20, 0});
    clickAt({20, 15});
    EXPECT_EQ(markText(lastEnt()), u"3"_s);
    // Another mode and back starts again at the start number.
    chooseMode(op, 1);
    tvtest::runEventsFor(QApplication::doubleClickInterval() + 50); // two quick clicks would be a double click
    chooseMode(op, 0);
    // Changing the mode starts the count over. The next mark is 1 even though marks with that
    // number are already in the drawing.
    EXPECT_EQ(op->ckGetMadeCount(), 0);
    clickAt({35, 0});
    clickAt({35, 15});
    EXPECT_EQ(markText(lastEnt()), u"1"_s);
    EXPECT_EQ(op->m_strText1, u"2"_s);
}

TEST_F(MarkTest, BackingOutOfTheTextStepReturnsToThePlacementPoint) {
    auto* op = startRow<CKOpInMarkBaln>(1273);
    ASSERT_NE(op, nullptr);
    chooseMode(op, 1);
    clickAt({0, 0});
    clickAt({0, 20});
    ASSERT_TRUE(editOpen());
    QString prompt;
    op->ckGetStepMessage(prompt);
    EXPECT_EQ(prompt, u"文字を入力して下さい"_s);
    typeText(u"abc"_s);
    // Backing out closes the edit and drops "abc", yet keeps the pointer's tip: the command is in
    // step 1, so the next click is again the placement point.
    clickAt({40, -30}, Qt::RightButton); // away from the edit box
    EXPECT_FALSE(editOpen());
    EXPECT_EQ(op->ckGetPoint(), 1);
    EXPECT_EQ(entityCount(), 0);
    clickAt({10, 20});
    ASSERT_TRUE(editOpen());
    typeText(u"xyz"_s);
    clickAt({30, 30});
    ASSERT_EQ(entityCount(), 1);
    auto* b = dynamic_cast<CZlBaln*>(lastEnt());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->m_str, u"xyz"_s);
    // The centre is the second placement at x = 10; the one at x = 0 was given up with the text.
    EXPECT_DOUBLE_EQ(b->m_vtCentre.x, 10);
}

TEST_F(MarkTest, NumberingDialogSetsLettersWidthAndAffixes) {
    struct Case {
        int letters;
        const char16_t* start;
        int startNumber, width, fullWidth, preSuf;
        std::vector<QString> expected;
    };
    // Single letters count on and go from z to a, while a text such as "No7" is repeated
    // unchanged. Width 3 pads 1 to three digits, here in full-width characters, and start 9 with
    // width 2 gives 09 and then 10.
    const Case cases[] = {
        {1, u"y", 1, 1, 0, 0, {u"y"_s, u"z"_s, u"a"_s}},
        {1, u"No7", 1, 1, 0, 0, {u"No7"_s, u"No7"_s}},
        {0, u"a", 1, 3, 1, 0, {u"００１"_s, u"００２"_s}},
        {0, u"a", 9, 2, 0, 1, {u"<09>"_s, u"<10>"_s}},
        {0, u"a", 5, 1, 0, 0, {u"5"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.start).toStdString() + std::to_string(c.width));
        auto* op = startRow<CKOpInMarker>(1274);
        ASSERT_NE(op, nullptr);
        int shown = 0;
        const plat::ModalDialogHandler old = plat::setModalDialogHandler([&](const plat::ModalDialogRequest& r) {
            auto* d = dynamic_cast<CPdlgMarkOpt*>(r.dialog);
            if (!d) return int(IDCANCEL);
            ++shown;
            // The dialog opens on the pending number (the first command of the process numbers
            // digits from 1; later ones remember the kind).
            if (&c == &cases[0]) {
                EXPECT_EQ(d->m_nStart, 1);
            }
            // The affixes are filled in for each row, but only the row with preSuf set shows them
            // in its texts, so the switch is tested and not just the strings.
            d->m_bLetters = c.letters;
            d->m_strStart = QString::fromUtf16(c.start);
            d->m_nStart = c.startNumber;
            d->m_nWidth = c.width;
            d->m_bFullWidth = c.fullWidth;
            d->m_bPreSuf = c.preSuf;
            d->m_strPrefix = u"<"_s;
            d->m_strSuffix = u">"_s;
            // Into the dialog's controls, which its OK reads.
            d->UpdateData(FALSE);
            return int(IDOK);
        });
        clickBar(52);
        plat::setModalDialogHandler(old);
        // The click on the button isn't checked by itself; this count shows that it opened the
        // dialog exactly once.
        ASSERT_EQ(shown, 1);
        const int before = entityCount();
        // A marker in numbering mode takes one click, so the number of clicks equals the number of
        // marks expected.
        for (size_t k = 0; k < c.expected.size(); ++k) clickAt({-30.0 + 15 * double(k), -25});
        ASSERT_EQ(entityCount(), before + int(c.expected.size()));
        for (size_t k = 0; k < c.expected.size(); ++k)
            EXPECT_EQ(markText(entity(before + int(k))), c.expected[k]) << k;
    }
    // The settings stay for the other mark commands of the process.
    EXPECT_EQ(ckMarkNumShared().bPreSuf, 0);
}

TEST_F(MarkTest, TextOverTheLimitIsCutWhole) {
    struct Case {
        QString typed;
        qsizetype kept;
    };
    // This character takes two UTF-16 units. After 253 letters it would fill units 254 and 255, so
    // a cut at 254 would split it; the whole character is dropped and 253 units are kept.
    const QString pair = QString::fromUcs4(U"\U00020BB7");
    const Case cases[] = {{u"漢"_s.repeated(300), 254}, {QString(253, u'a') + pair + u"zz"_s, 253}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kept);
        auto* op = startRow<CKOpInMarkLtext>(1271);
        ASSERT_NE(op, nullptr);
        chooseMode(op, 1);
        clickAt({0, 0});
        clickAt({10, 10});
        clickAt({30, 10});
        ASSERT_TRUE(editOpen());
        if (c.kept == 254) {
            typeText(c.typed);
        } else {
            // The text is inserted in one go, because typeText commits one unit at a time and
            // would tear the pair apart.
            textEdit()->setFocus();
            textEdit()->insert(c.typed);
        }
        // The edit itself accepts the full text. The limit is applied when the text is confirmed,
        // and that is where the message appears.
        ASSERT_EQ(textEdit()->text(), c.typed);
        const size_t shown = boxes().size();
        clickAt({30, 30});
        ASSERT_EQ(boxes().size(), shown + 1);
        EXPECT_EQ(boxes().back().messageId, 2165u);
        EXPECT_TRUE(boxes().back().text.contains(u"254"_s));
        auto* t = dynamic_cast<CZlLtext*>(lastEnt());
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->m_str, c.typed.left(c.kept));
    }
}

TEST_F(MarkTest, OptionStringKeepsTheScaleAndIgnoresFieldsOutOfRange) {
    setPlotScale(5);
    auto* op = startRow<CKOpInMarkBaln>(1273);
    ASSERT_NE(op, nullptr);
    QString text;
    ASSERT_TRUE(op->ckGetOptionString(text));
    const QStringList head = text.split(u'_');
    ASSERT_GE(head.size(), 10);
    struct Case {
        const char16_t* text;
        double scale;    // plot scale afterwards
        int colour1, pen1, layer;
    };
    // The pen and the layer are written one lower than they are stored: field 2 gives pen 3 and
    // field 9 gives layer 10. The scale text "1/2" becomes the plot scale 2.
    const Case cases[] = {
        {u"0_0_7_2_4_1_1_9_1_", 5, 7, 3, 10},       // empty scale text
        {u"0_0_7_2_4_1_1_9_1_0", 5, 7, 3, 10},      // zero
        {u"0_0_7_2_4_1_1_9_1_abc", 5, 7, 3, 10},    // unreadable
        {u"0_0_999_8_4_1_30_300_1_1/2", 2, 7, 3, 10}, // colour, pen, centre-line colour, layer out of range
        {u"0_0_7_2_4", 2, 7, 3, 10},                // too short: nothing
    };
    // The colour starts at 1, so finding 7 after the first row proves that the string was applied.
    op->m_attr.m_mcColor1.setIndex(1);
    // The rows share one command and their effects carry over. The fourth changes only the scale,
    // from 5 to 2, and keeps the colour, pen and layer of the rows before; the fifth then has to
    // leave that 2 alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        const BYTE colorC = op->m_attr.m_byColorC;
        op->ckSetOptionString(QString::fromUtf16(c.text), 0, 0);
        double s = 0;
        base()->ckGetCZlEnv()->ckGetPScale(&s, nullptr);
        EXPECT_NEAR(s, c.scale, 1e-9);
        EXPECT_EQ(op->m_attr.m_mcColor1.m_wIndex, c.colour1);
        EXPECT_EQ(op->m_attr.m_byPen1, c.pen1);
        EXPECT_EQ(op->m_attr.m_wLayer, c.layer);
        // This text picks out the row whose centre-line colour is out of range; there the value
        // read before the call has to survive.
        if (QString::fromUtf16(c.text).contains(u"_30_"_s)) {
            EXPECT_EQ(op->m_attr.m_byColorC, colorC);
        }
    }
    // The string written reads back the same.
    QString again;
    ASSERT_TRUE(op->ckGetOptionString(again));
    op->ckSetOptionString(again, 0, 0);
    QString third;
    op->ckGetOptionString(third);
    EXPECT_EQ(third, again);
}

TEST_F(MarkTest, StyleLoadTakesTheMarkFamilyFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The values are changed in a copy, so the drawing's own defaults stay as they were and the
    // numbers checked below can only have come through the file.
    CZlDef def(*base()->thisDef());
    ZlDefPointer* d = def.ckGetDefPointer();
    d->m_mcColorPtr = MCOLOR(5);
    d->m_byPenPtr = 3;
    d->m_mcColorTx = MCOLOR(6);
    d->m_dV5 = 12.5;   // marker height
    d->m_dV3 = 4.5;    // terminator size
    d->m_dVal[0] = 3.5; // text height
    def.ckGetDefPointerEx()->m_dV = 17.0;
    def.ckGetDefPointerEx()->m_byV = 3;
    def.ckGetDefPntrEx2()->m_dVal[0] = 0.6;
    const QString file = QDir(dir.path()).filePath(u"marks"_s + CkProfileInitValue::FamilyExt(7));
    CkProfileInitValue writer(base());
    ASSERT_TRUE(writer.WriteData(&def, file, 7));
    for (UINT id : {1273u, 1274u, 1271u, 1272u}) {
        SCOPED_TRACE(id);
        auto* op = startRow<CKOpInMark>(id);
        ASSERT_NE(op, nullptr);
        {
            // The chooser answers the file request with this path and lives only inside the
            // braces, so each command gets its own and exactly one request is counted.
            curvetest::ChosenFile chooser(file);
            ASSERT_TRUE(clickBar(53));
            ASSERT_EQ(chooser.requests.size(), 1u);
        }
        _CZlEntAttr* a = op->ckGetEntAttr(0);
        EXPECT_EQ(a->m_mcColor1.m_wIndex, 5);
        EXPECT_EQ(a->m_byPen1, 3);
        EXPECT_EQ(a->m_mcColor2.m_wIndex, 6);
        EXPECT_DOUBLE_EQ(op->m_dClearance, 0.6);
        // op is held by its base type, and the casts select the checks that fit the command. The
        // attributes and the clearance above are compared for each of the four.
        if (auto* b = dynamic_cast<CKOpInMarkBaln*>(op)) {
            // The one-line and the two-line template are both checked, since a style that reached
            // only one of them would show as soon as the input mode is changed.
            for (const CZlBaln* t : {static_cast<const CZlBaln*>(&b->m_one), static_cast<const CZlBaln*>(&b->m_two)}) {
                EXPECT_DOUBLE_EQ(t->m_dSize, 12.5);
                EXPECT_DOUBLE_EQ(t->m_dSize2, 17.0);
                EXPECT_EQ(t->m_byKind, 3);
                EXPECT_DOUBLE_EQ(t->m_dTermSize, 4.5);
                EXPECT_DOUBLE_EQ(t->m_font.m_dHeight, 3.5);
            }
        }
        if (auto* m = dynamic_cast<CKOpInMarker*>(op)) {
            EXPECT_DOUBLE_EQ(m->m_two.m_dSize2, 17.0);
            EXPECT_DOUBLE_EQ(m->m_one.m_font.m_dHeight, 3.5);
        }
        if (auto* t = dynamic_cast<CKOpInMarkLtext*>(op)) {
            EXPECT_DOUBLE_EQ(t->m_ltext.m_dTermSize, 4.5);
            EXPECT_DOUBLE_EQ(t->m_ltext.m_font.m_dHeight, 3.5);
        }
        if (auto* l = dynamic_cast<CKOpInMarkLline*>(op)) {
            EXPECT_DOUBLE_EQ(l->m_llin.m_dTermSize, 4.5);
        }
    }
}

// The drag menu's value request exchanges nothing; the first makes the sheet run its button.
TEST_F(MarkTest, ValueRequestPostsTheSheetCodesAndExchangesNothing) {
    struct Case {
        UINT id;
        int index;
        int posted;
    };
    for (const Case c : {Case{1273, 0, 2}, Case{1271, 0, 2}, Case{1273, 1, 0}}) {
        SCOPED_TRACE(testing::Message() << c.id << " " << c.index);
        auto* op = startRow<CKOpInMark>(c.id);
        ASSERT_NE(op, nullptr);
        doc->ckChangePropSheet(1, 0);
        spin(20);
        CKPropSheet* sheet = op->ckGetPropSheet();
        ASSERT_NE(sheet, nullptr);
        // The free-text mode by its value command, as the drag menu gives it.
        op->ckSetCmdValue(111, 0.0, 0);
        ASSERT_EQ(op->m_nInputMode, 1);
        spin(20);
        // The count is taken after the events of the mode change have run, and only the difference
        // is compared, so messages posted earlier don't matter.
        const int before = tvui::PostedMessageCount(sheet, CKPropSheet::kSheetMessage);
        CKCmdPack pack(2, c.index, int(c.id));
        pack.m_pValues->ckSetValue(1, 0.0);
        zilmsg::OpParam message{int(c.id), &pack};
        zilmsg::send(message);
        // Index 0 posts two messages for the balloon and for the leader text alike, and index 1
        // posts none. The pack carried 0, so a mode that is still 1 shows that it was not taken
        // over.
        EXPECT_EQ(tvui::PostedMessageCount(sheet, CKPropSheet::kSheetMessage), before + c.posted);
        EXPECT_EQ(op->m_nInputMode, 1) << "no value taken";
        spin(20);
    }
}

TEST_F(MarkTest, PopupMenuSwitchesBetweenTheFourMarks) {
    auto* op = startRow<CKOpInMarkBaln>(1273);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->ckGetPopupMenuID(), 458u);
    QString name;
    op->ckGetCmdName(name);
    EXPECT_EQ(name, u"ポインタ"_s);
    // The loaded menu wraps its entries in a single top action, so the commands are read from that
    // action's submenu. The caller owns the menu and releases it through the unique_ptr.
    std::unique_ptr<QMenu> menu(ckLoadMenu(458, FALSE));
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    QMenu* popup = menu->actions()[0]->menu();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->title(), u"ポインタ(&G)"_s);
    std::vector<UINT> ids;
    for (QAction* a : popup->actions()) ids.push_back(UINT(tvui::GetDlgCtrlID(a)));
    EXPECT_EQ(ids, (std::vector<UINT>{1271, 1272, 1273, 1274}));
    std::unique_ptr<QMenu> end(ckLoadMenu(402, FALSE));
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(UINT(tvui::GetDlgCtrlID(end->actions()[0]->menu()->actions()[0])), 1908u);
}

TEST_F(MarkTest, FourMarksDrawn) {
    setScale(6.0);
    auto* b = startRow<CKOpInMarkBaln>(1273);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(typeBar(31, u"8"_s));
    ASSERT_TRUE(typeBar(32, u"12"_s));
    clickAt({-40, -10});
    clickAt({-30, 10});
    auto* m = startRow<CKOpInMarker>(1274);
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(pickFromButton(62, 6));
    clickAt({-5, 15});
    auto* l = startRow<CKOpInMarkLline>(1272);
    ASSERT_NE(l, nullptr);
    for (const tagDVT2D& p : {tagDVT2D{0, -20}, tagDVT2D{10, -5}, tagDVT2D{20, -5}}) clickAt(p);
    clickBar(7);
    auto* t = startRow<CKOpInMarkLtext>(1271);
    ASSERT_NE(t, nullptr);
    chooseMode(t, 1);
    clickAt({15, 5});
    clickAt({25, 20});
    clickAt({45, 20});
    typeText(u"注記"_s);
    // The click away from the edit confirms the typed text; without it the fourth mark would not
    // be in the database yet.
    clickAt({40, -20});
    ASSERT_EQ(entityCount(), 4);
    // The types follow the order in which the marks were made: balloon, marker, leader line,
    // leader text.
    const int types[] = {23, 24, 21, 22};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(entity(i)->ckType(), types[i]);
    // The view is given time to repaint before it is grabbed. The picture is only saved for
    // viewing; the checks above are the ones on the database.
    view->update();
    spin(50);
    const QImage image = view->grab().toImage();
    EXPECT_TRUE(image.save(tvtest::artifactPath(u"opmark_four_marks.png"_s)));
}

} // namespace
