// The measure-reference command over a waiting line command: values of picked entities in the
// measurement window (answered through the modal-dialog hook, which stands in for the person
// at the window), the value handed back into the asking box, the angle rules and the
// distance of two entities.

#include "opint_support.h"

#include "cmd/ops/draw/op_in_line.h"
#include "cmd/ops/measure/op_int_msr.h"
#include "db/core/arc.h"
#include "db/core/circ.h"
#include "db/special/datum.h"
#include "db/text/baln.h"
#include "db/text/llin.h"
#include "db/text/marker.h"
#include "platform/dialogs.h"
#include "tests/db/text_diml_support.h"
#include "tests/db/toler_support.h"
#include "tests/support/test_env.h"

#include <QColor>
#include <QComboBox>
#include <QImage>
#include <QTest>

#include <random>

namespace {

constexpr double kPiHalf = 1.5707963267948966;

// What the window showed at its last offer.
struct Shown {
    QString caption;
    // labels and values run in parallel: entry i of both belongs to the same row of the window.
    std::vector<QString> labels;
    std::vector<double> values;
};

class RefMeasureTest : public opint::IntTest {
protected:
    // measure() writes these static settings, which outlive a test. They are saved here and put
    // back in TearDown so that the order of the tests does not matter.
    void SetUp() override {
        IntTest::SetUp();
        m_len = CKOperate::sm_nMeasureKindLen;
        m_ang = CKOperate::sm_nMeasureKindAng;
        m_sw = CKOperate::sm_bMeasureAngSw;
    }
    void TearDown() override {
        CKOperate::sm_nMeasureKindLen = m_len;
        CKOperate::sm_nMeasureKindAng = m_ang;
        CKOperate::sm_bMeasureAngSw = m_sw;
        IntTest::TearDown();
    }
    // Starts the line and gives its first point, so it is waiting at step 1 when a measurement
    // interrupts it.
    CKOpInLine* waitingLine() {
        auto* line = startCmd<CKOpInLine>(1092);
        if (line) clickAt({-40, -20});
        return line;
    }
    // Starts the measuring over the current command with the kinds given.
    CKOpIntMsr* measure(int angle, int kind, int half = 0) {
        // The kind is set before the command is sent, because the measuring command takes it from
        // these statics when it starts. The half-turn switch is written for angles only.
        if (angle) {
            CKOperate::sm_nMeasureKindAng = kind;
            CKOperate::sm_bMeasureAngSw = half;
        } else {
            CKOperate::sm_nMeasureKindLen = kind;
        }
        command(angle ? 1568 : 1567);
        // Null if the measuring did not become the current command, so callers check the result
        // before use.
        return dynamic_cast<CKOpIntMsr*>(current());
    }
    void addCircle(tagDVT2D c, double r) {
        auto* e = new CZlCirc();
        e->vc = c;
        e->r = r;
        e->m_wLayer = 1;
        group()->ckInc(e, 1, 0, nullptr);
        doc->czInvalidDBDraw();
    }
    // The entity into the drawing with its extent.
    void put(CZlEnt* e) {
        e->m_wLayer = 1;
        e->ckCalReg2D(nullptr, group());
        group()->ckInc(e, 1, 0, nullptr);
        doc->czInvalidDBDraw();
    }
    // Needs at least one recorded fill, since back() on an empty vector is undefined. Tests check
    // shown first where nothing has been recorded yet.
    const Shown& last() const { return shown.back(); }
    // Runs the events; a new fill of the measurement window is recorded as shown, and with
    // choose set the person double-clicks that value's mode button.
    void spin(int ms = 20) {
        IntTest::spin(ms);
        // The command is looked up after the events have run, because they may have ended the
        // measuring or started it.
        auto* msr = dynamic_cast<CKOpIntMsr*>(current());
        CDlgOpMsr* dlg = msr ? msr->ckGetMsrDialog() : nullptr;
        // New fills are told by the show count and not by their values, so a second offer of the
        // same numbers is still recorded.
        if (!dlg || dlg->ckGetShowCount() == m_shows) return;
        m_shows = dlg->ckGetShowCount();
        // Caption, labels and values are copied out before any button is pressed, because choosing
        // a value ends the measuring.
        Shown s;
        s.caption = dlg->ckGetCaption();
        for (int i = 0; i < dlg->ckGetFieldCount(); ++i) {
            s.labels.push_back(dlg->ckGetLabel(i));
            s.values.push_back(dlg->ckGetValue(i));
        }
        shown.push_back(s);
        if (choose < 0 || !dlg->ckHasFrame()) return;
        // Button IDs follow one another from IDC_BTN0, so choose is the index of the value,
        // counted from 0.
        QWidget* button = dlg->GetDlgItem(CDlgOpMsr::IDC_BTN0 + choose);
        if (!button) return;
        // A person's double click begins with an ordinary click, so both are sent.
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::mouseDClick(button, Qt::LeftButton);
        // The base version is called so that the events of the choice are handled without
        // recording or choosing a second time.
        IntTest::spin(ms);
    }

    std::vector<Shown> shown;
    // With -1 nobody presses a button and the window keeps its offer, so the test can go on
    // measuring.
    int choose = -1;

private:
    int m_shows = 0;
    int m_len = 0, m_ang = 0, m_sw = 0;
};

TEST_F(RefMeasureTest, CircleValuesIntoTheLengthBoxThenTheLineGoesOn) {
    addCircle({30, 30}, 10);
    CKOpInLine* line = waitingLine();
    ASSERT_NE(line, nullptr);
    line->m_nMeasureCtrl = 0;
    // The length box's measuring button asks.
    line->ckRequestMeasure(167, 1, 0, 1);
    spin(20);
    auto* msr = dynamic_cast<CKOpIntMsr*>(current());
    ASSERT_NE(msr, nullptr);
    // The line stays as the parent of the measuring command, and it is where control returns once
    // a value has been chosen.
    EXPECT_EQ(msr->ckGetParentOp(), line);
    EXPECT_EQ(msr->ckGetInterruptType(), 3);
    EXPECT_FALSE(ctrl(167)->isEnabled()) << "the asking bar waits";
    // Index 2 is the circumference. It is set before the click because spin() answers as soon as
    // it sees a new fill.
    choose = 2;
    clickAt({40, 30});
    spin(50);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(last().caption, QStringLiteral("[円要素参照]"));
    ASSERT_EQ(last().values.size(), 3u);
    // The circle of radius 10 offers radius, diameter and circumference: 10, 20 and 2 * pi * 10 =
    // 62.83. The click at (40, 30) lies on its right edge.
    EXPECT_NEAR(last().values[0], 10.0, 1e-12);
    EXPECT_NEAR(last().values[1], 20.0, 1e-12);
    EXPECT_NEAR(last().values[2], 62.83185307179586, 1e-9);
    EXPECT_EQ(last().labels[2], QStringLiteral("周長　"));
    ASSERT_EQ(current(), line) << "the value ends the measuring";
    // Step 1 again means that the first point given before the interruption was kept.
    EXPECT_EQ(line->ckGetPoint(), 1) << "the line continues at its step";
    EXPECT_TRUE(ctrl(167)->isEnabled());
    // The chosen circumference has arrived in the box that asked for it, control 167.
    EXPECT_TRUE(ckbar::text(ctrl(167)).startsWith(QStringLiteral("62.83"))) << ckbar::text(ctrl(167)).toStdString();
}

TEST_F(RefMeasureTest, SameLineTwiceTurnsHalfWay) {
    const int i = addLine({0, 0}, {10, 10});
    ASSERT_GE(i, 0);
    waitingLine();
    ASSERT_NE(measure(1, 0), nullptr);
    // The line runs at 45 degrees. A second pick of it adds 180 and gives 225, and a third goes
    // back to 45, so repeated picks switch between the two directions.
    for (double want : {45.0, 225.0, 45.0}) {
        clickAt({5, 5});
        spin(30);
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(last().caption, QStringLiteral("[線分に平行]"));
        ASSERT_EQ(last().values.size(), 1u);
        EXPECT_NEAR(last().values[0], want, 1e-9);
    }
}

TEST_F(RefMeasureTest, LineAngleKindsTable) {
    // A downward line: direction 270.
    addLine({0, 20}, {0, 0});
    waitingLine();
    struct Row {
        int kind, half;
        double first, second;
    };
    // The second pick adds a half turn: 90 becomes 270, 360 becomes 540 and is shown as 180, and
    // 270 becomes 450 and is shown as 90. With the half-turn switch on, both picks give the same
    // angle, since 270 is brought to 90 and 360 to 180. A full turn is shown as 360, not 0.
    const Row rows[] = {{0, 0, 90, 270}, {1, 0, 360, 180}, {2, 0, 270, 90}, {0, 1, 90, 90}, {1, 1, 180, 180},
                        {2, 1, 90, 90}};
    for (const Row& r : rows) {
        CKOpIntMsr* msr = measure(1, r.kind, r.half);
        ASSERT_NE(msr, nullptr) << r.kind;
        // Clearing the record lets the check below demand exactly two fills for this row.
        shown.clear();
        clickAt({0, 10});
        spin(30);
        clickAt({0, 10});
        spin(30);
        ASSERT_EQ(shown.size(), 2u) << r.kind;
        EXPECT_NEAR(shown[0].values[0], r.first, 1e-9) << r.kind << " " << r.half;
        EXPECT_NEAR(shown[1].values[0], r.second, 1e-9) << r.kind << " " << r.half;
        // The right click leaves this measurement, so the next row starts a new one with its own
        // kind and switch.
        clickAt({0, 10}, Qt::RightButton);
        spin(20);
    }
}

TEST_F(RefMeasureTest, PointAnglesAndDistances) {
    waitingLine();
    // Two-point angle with the half-turn switch: downward gives 90.
    ASSERT_NE(measure(1, 4, 1), nullptr);
    // The prompt follows the step: 10708 asks for the first point and 10709 for the second.
    EXPECT_EQ(current()->ckGetStepMessageID(), 10708u);
    clickAt({0, 0});
    EXPECT_EQ(current()->ckGetStepMessageID(), 10709u);
    clickAt({0, -20});
    spin(30);
    ASSERT_FALSE(shown.empty());
    // From (0, 0) to (0, -20) the direction is 270, which the half-turn switch reduces to 90.
    EXPECT_NEAR(last().values[0], 90.0, 1e-9);
    EXPECT_EQ(current()->ckGetPoint(), 0) << "the next click starts a new measurement";
    clickAt({0, 0}, Qt::RightButton);
    spin(20);
    // Three points, the second clockwise from the first: a negative difference shown
    // normalised.
    ASSERT_NE(measure(1, 5), nullptr);
    EXPECT_EQ(current()->ckGetStepMessageID(), 10710u);
    clickAt({0, 0});
    clickAt({0, 20});
    clickAt({20, 0});
    spin(30);
    EXPECT_EQ(last().caption, QStringLiteral("[３点角度]"));
    // Seen from the first point, the second lies at 90 degrees and the third at 0. The difference
    // 0 - 90 is -90, shown as 270. The two directions follow as the second and third values.
    EXPECT_NEAR(last().values[0], 270.0, 1e-9);
    EXPECT_NEAR(last().values[1], 90.0, 1e-9);
    EXPECT_NEAR(last().values[2], 0.0, 1e-9);
    clickAt({0, 0}, Qt::RightButton);
    spin(20);
    // Two-point distance, with the rubber line from the first point while the second is
    // chosen.
    ASSERT_NE(measure(0, 2), nullptr);
    spin(20);
    // The reference image is taken before the first point is given, so it cannot contain the
    // rubber line.
    const QImage clean = view->ckGetScreenImage().copy();
    clickAt({-10, 0});
    moveTo({15, 35});
    moveTo({20, 40});
    spin(20);
    const QImage rubber = view->ckGetScreenImage().copy();
    rubber.save(tvtest::artifactPath(QStringLiteral("opref_measure_two_points.png")));
    EXPECT_NE(rubber, clean) << "the line from the first point is drawn";
    clickAt({20, 40});
    spin(30);
    EXPECT_EQ(last().caption, QStringLiteral("[点間距離]"));
    ASSERT_EQ(last().values.size(), 3u);
    // From (-10, 0) to (20, 40) the offsets are 30 and 40 and the distance is 50. The tolerance is
    // 0.5 because these points come from clicks on the screen, while values of picked entities
    // come from stored geometry and are checked much more tightly.
    EXPECT_NEAR(last().values[0], 50.0, 0.5);
    EXPECT_NEAR(last().values[1], 30.0, 0.5);
    EXPECT_NEAR(last().values[2], 40.0, 0.5);
}

TEST_F(RefMeasureTest, TangentTwiceAtOneSpotAddsHalfATurnOnce) {
    addCircle({0, 0}, 20);
    waitingLine();
    ASSERT_NE(measure(1, 6), nullptr);
    std::vector<double> got;
    for (int k = 0; k < 3; ++k) {
        // The same spot is clicked each time, because the half turn is added only when a pick
        // repeats the one before it.
        clickAt({20, 0});
        spin(30);
        ASSERT_FALSE(shown.empty());
        got.push_back(last().values[0]);
    }
    // Adding 360 before fmod keeps the argument from going negative: a difference of -180 becomes
    // 180, just as +180 does.
    EXPECT_NEAR(std::fmod(got[1] - got[0] + 360.0, 360.0), 180.0, 1e-6);
    EXPECT_NEAR(got[2], got[0], 1e-9) << "the third pick starts afresh";
    // The second value is a quarter turn ahead of the tangent, taken round the circle: a tangent
    // of 270 with a second value of 0 gives 0 - 270 + 360 = 90.
    EXPECT_NEAR(std::fmod(last().values[1] - got[2] + 360.0, 360.0), 90.0, 1e-6);
}

TEST_F(RefMeasureTest, ElementDistanceThroughClicks) {
    addCircle({0, 0}, 10);
    addCircle({0, 0}, 25);
    waitingLine();
    ASSERT_NE(measure(0, 3), nullptr);
    EXPECT_EQ(current()->ckGetStepMessageID(), 10748u);
    // The first circle stays highlighted while the second is awaited (the cursor away from
    // both, so no pick hint is drawn).
    auto highlighted = [](const QImage& img) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                // Counts pixels with little red and strong green and blue. Limits are used in
                // place of one exact colour so that blended edge pixels count as well.
                n += (c.red() < 100 && c.green() > 150 && c.blue() > 150) ? 1 : 0;
            }
        return n;
    };
    clickAt({10, 0});
    // The first pick moves the command to step 1, but the prompt stays 10748, as both steps ask
    // for an entity.
    EXPECT_EQ(current()->ckGetPoint(), 1);
    EXPECT_EQ(current()->ckGetStepMessageID(), 10748u);
    moveTo({40, 40});
    spin(20);
    const QImage marked = view->ckGetScreenImage().copy();
    marked.save(tvtest::artifactPath(QStringLiteral("opref_measure_first_entity.png")));
    // The saved image helps when this check fails. More than 20 matching pixels are asked for so
    // that a few stray ones do not pass as a highlight.
    EXPECT_GT(highlighted(marked), 20);
    clickAt({0, 25});
    spin(30);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(last().caption, QStringLiteral("[要素距離]"));
    // Concentric circles are 25 - 10 = 15 apart, although the two picks lie a quarter turn from
    // each other.
    EXPECT_NEAR(last().values[0], 15.0, 1e-9);
    // Back at step 0, the command is ready for a new pair, and the first circle's highlight must
    // be gone.
    EXPECT_EQ(current()->ckGetPoint(), 0);
    moveTo({40, 40});
    spin(20);
    const QImage after = view->ckGetScreenImage().copy();
    after.save(tvtest::artifactPath(QStringLiteral("opref_measure_after_distance.png")));
    EXPECT_EQ(highlighted(after), 0) << "the highlight goes with the measurement";
}

// Annotation entities: a linear dimension, a balloon, a marker, a leader line and a tolerance
// frame, each picked for lengths and for angles.
TEST_F(RefMeasureTest, AnnotationValuesByKind) {
    CZlDiml* dim = dimltest::makeDiml(group(), {-80, -60}, {-40, -60}, {-80, -50});
    put(dim);
    auto* b = new CZlBaln();
    // The leader from the tip (40, -40) to the centre (50, -30) rises 10 over 10, which gives the
    // line angle of 45 in the angle row.
    b->m_vtTip = {40, -40};
    b->m_vtCentre = {50, -30};
    b->m_dSize = 8;
    b->m_dSize2 = 12;
    b->m_dTermSize = 2.5;
    b->m_byTermKind = 1;
    // The arguments are height, width, character pitch and line pitch. The window lists the line
    // pitch before the character pitch, so the expected row reads 3, 2, 1.5, 0.5.
    b->m_font = texttest::strokeFont(3, 2, 0.5, 1.5, 5);
    b->m_str = QStringLiteral("1");
    put(b);
    auto* m = new CZlMarker();
    m->m_vtPos = {-50, 40};
    m->m_dSize = 10;
    m->m_dSize2 = 14;
    m->m_font = texttest::strokeFont(4, 3, 0, 1, 5);
    // Text running straight up gives the writing angle of 90 expected for the marker, where the
    // other kinds have 0.
    m->m_font.m_vtDir = {0.0, 1.0};
    m->m_str = QStringLiteral("A");
    put(m);
    auto* l = new CZlLlin();
    // The line angle comes from the first segment, which rises 10 over 20: atan(0.5) is 26.565
    // degrees. The pick at (70, 50) is on the second, level segment, so the angle does not depend
    // on where the line is picked.
    l->m_pts = {{40, 40}, {60, 50}, {80, 50}};
    l->m_dTermSize = 3.5;
    l->m_byTermKind = 1;
    put(l);
    put(toltest::threeRowFrame());
    auto* datum = new CZlDatum();
    // The two points lie one above the other, so the datum's line angle is 90.
    const tagDVT2D datumPts[] = {{60, 70}, {60, 85}};
    datum->m_pts.ckSetData(2, datumPts);
    datum->m_dBoxSize = 6;
    datum->m_dBoxMargin = 1.25;
    datum->m_dTermSize = 2.75;
    datum->m_byTermKind = 1;
    datum->m_font = toltest::font(3);
    datum->m_strLabel = QStringLiteral("A");
    put(datum);
    waitingLine();
    // Kinds with text show these four labels first and their own sizes after them. The leader line
    // has no text and shows its terminal size alone.
    const std::vector<QString> text = {QStringLiteral("文字高さ"), QStringLiteral("文字幅"), QStringLiteral("行間　"),
                                       QStringLiteral("字間　")};
    auto with = [&](std::vector<QString> more) {
        std::vector<QString> all = text;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    struct Row {
        const char* what;
        tagDVT2D at;
        int angle;
        std::vector<QString> labels;
        std::vector<double> values;
    };
    const Row rows[] = {
        {"dimension", {-60, -50}, 0,
         with({QStringLiteral("寸法線間隔"), QStringLiteral("寸法距離"), QStringLiteral("はみ出し長"),
               QStringLiteral("端末記号長")}),
         {3.5, 3.5, 1, 0, -1, 1, 2, 3}},
        {"balloon", {50, -26}, 0,
         with({QStringLiteral("ﾏｰｶｰｻｲｽﾞ"), QStringLiteral("ﾏｰｶｰ長さ"), QStringLiteral("端末記号長")}),
         {3, 2, 1.5, 0.5, 8, 12, 2.5}},
        {"marker", {-50, 45}, 0, with({QStringLiteral("ﾏｰｶｰｻｲｽﾞ"), QStringLiteral("ﾏｰｶｰ長さ")}), {4, 3, 1, 0, 10, 14}},
        {"leader line", {70, 50}, 0, {QStringLiteral("端末記号長")}, {3.5}},
        {"tolerance frame", {-50, -15}, 0,
         with({QStringLiteral("枠高さ"), QStringLiteral("枠ﾏｰｼﾞﾝ"), QStringLiteral("端末記号長")}),
         {3.5, 3.5, 1, 0.5, 7, 2, 3}},
        {"datum", {60, 75}, 0,
         with({QStringLiteral("枠高さ"), QStringLiteral("枠ﾏｰｼﾞﾝ"), QStringLiteral("三角記号高")}),
         {3, 3, 1, 0.5, 6, 1.25, 2.75}},
        {"dimension", {-60, -50}, 1,
         {QStringLiteral("文字の記入角度"), QStringLiteral("文字の傾き角度"), QStringLiteral("測定方向角度")},
         {0, 90, 0}},
        {"balloon", {50, -26}, 1,
         {QStringLiteral("文字の記入角度"), QStringLiteral("文字の傾き角度"), QStringLiteral("線角度　")},
         {0, 90, 45}},
        {"marker", {-50, 45}, 1, {QStringLiteral("文字の記入角度"), QStringLiteral("文字の傾き角度")}, {90, 90}},
        {"leader line", {70, 50}, 1, {QStringLiteral("線角度　")}, {26.56505117707799}},
        {"tolerance frame", {-50, -15}, 1,
         {QStringLiteral("文字の記入角度"), QStringLiteral("文字の傾き角度"), QStringLiteral("線角度　")},
         {0, 90, 56.309932474020215}},
        {"datum", {60, 75}, 1,
         {QStringLiteral("文字の記入角度"), QStringLiteral("文字の傾き角度"), QStringLiteral("線角度　")},
         {0, 90, 90}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.what << (r.angle ? " angles" : " lengths"));
        // Kind 1 is the entity reference for lengths and kind 3 the one for angles. Each row
        // starts its own measurement over the waiting line.
        ASSERT_NE(measure(r.angle, r.angle ? 3 : 1), nullptr);
        shown.clear();
        clickAt(r.at);
        spin(30);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(last().caption, QStringLiteral("[注記要素参照]"));
        EXPECT_EQ(last().labels, r.labels);
        // The number of values is checked before the loop reads them by index, and it includes
        // values that the loop then skips.
        ASSERT_EQ(last().values.size(), r.values.size());
        for (size_t i = 0; i < r.values.size(); ++i) {
            // A negative expectation marks a value that is not compared, such as the fifth one of
            // the dimension. Its label is still checked above.
            if (r.values[i] >= 0) {
                EXPECT_NEAR(last().values[i], r.values[i], 1e-9) << i;
            }
        }
        clickAt(r.at, Qt::RightButton);
        spin(20);
    }
}

// Without an asking command the own bar's kind box chooses: its first item is the entity
// reference, whatever kind an earlier request left.
TEST_F(RefMeasureTest, OwnKindBoxWithoutAskingCommand) {
    // Leaves a kind from an earlier request, the two-point distance, to show that the command's
    // own bar does not start with it.
    CKOperate::sm_nMeasureKindLen = 2;
    // Started over the zoom, which gives way: nothing to return to.
    command(1405);
    command(1567);
    auto* msr = dynamic_cast<CKOpIntMsr*>(current());
    ASSERT_NE(msr, nullptr);
    // With no parent there is no box waiting for a value, and the command offers its own choice of
    // kind.
    ASSERT_EQ(msr->ckGetParentOp(), nullptr);
    bindBar();
    auto* box = qobject_cast<QComboBox*>(ctrl(41));
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->count(), 2);
    EXPECT_EQ(box->currentIndex(), 0);
    // In the length box item i stands for kind i + 1, so the first item gives 1 despite the 2 left
    // above.
    EXPECT_EQ(msr->ckKind(), 1);
    EXPECT_EQ(msr->ckGetStepMessageID(), 10748u);
    ASSERT_TRUE(pickBar(41, 1));
    EXPECT_EQ(msr->ckKind(), 2) << "two-point distance";
    EXPECT_EQ(msr->ckGetStepMessageID(), 10708u);
    clickAt({0, 0});
    clickAt({30, 40});
    spin(30);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(last().caption, QStringLiteral("[点間距離]"));
    EXPECT_NEAR(last().values[0], 50.0, 0.5);
    ASSERT_TRUE(pickBar(41, 0));
    EXPECT_EQ(msr->ckKind(), 1);

    // The angle box: entity reference, two-point and three-point angle.
    CKOperate::sm_nMeasureKindAng = 6;
    command(1568);
    auto* ang = dynamic_cast<CKOpIntMsr*>(current());
    ASSERT_NE(ang, nullptr);
    ASSERT_EQ(ang->ckGetParentOp(), nullptr);
    bindBar();
    // The box is fetched again, because the angle command has a bar of its own with three items
    // where the length bar has two.
    box = qobject_cast<QComboBox*>(ctrl(41));
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->count(), 3);
    EXPECT_EQ(ang->ckKind(), 3);
    const int kinds[] = {3, 4, 5};
    const UINT prompts[] = {10748u, 10708u, 10710u};
    // The first item is already selected, so the loop starts from the last one and each pick is a
    // real change.
    for (int i : {2, 1, 0}) {
        ASSERT_TRUE(pickBar(41, i));
        // In the angle box item i stands for kind i + 3.
        EXPECT_EQ(ang->ckKind(), kinds[i]) << i;
        EXPECT_EQ(ang->ckGetStepMessageID(), prompts[i]) << i;
    }
}

// The distance of two entities at several scales, with the degenerate placements.
TEST(MeasureDistance, PairsAtScales) {
    // A fixed seed makes the generator deliver the same sequence in each run, so a failure can be
    // repeated.
    std::mt19937 g(102);
    for (double s : {1e-3, 1.0, 1e3, 1e7}) {
        // The tolerance grows with the drawing: 1e-12 at scale 1e-3 and 0.01 at scale 1e7. A fixed
        // one would be too loose for small sizes or too strict for large ones.
        const double tol = s * 1e-9;
        auto circle = [&](double x, double y, double r) {
            auto c = std::make_unique<CZlCirc>();
            c->vc = {x * s, y * s};
            c->r = r * s;
            return c;
        };
        auto line = [&](double x0, double y0, double x1, double y1) {
            return std::make_unique<CZlLine>(_CZlEntAttr(), tagDVT2D{x0 * s, y0 * s}, tagDVT2D{x1 * s, y1 * s});
        };
        // The end points are worked out from centre, radius and angles, so they lie on the arc's
        // circle. With dir 1 the arc runs from a0 to a1 with rising angle.
        auto arc = [&](double x, double y, double r, double a0, double a1) {
            auto a = std::make_unique<CZlArc>();
            a->vc() = {x * s, y * s};
            a->r = r * s;
            a->vs() = {a->vc().x + a->r * std::cos(a0), a->vc().y + a->r * std::sin(a0)};
            a->ve() = {a->vc().x + a->r * std::cos(a1), a->vc().y + a->r * std::sin(a1)};
            a->dir = 1;
            return a;
        };
        const double half = 100.0 * s;
        double d = 0.0;
        // Concentric circles: the difference of the radii.
        auto c10 = circle(0, 0, 10), c25 = circle(0, 0, 25);
        ASSERT_EQ(CKOpIntMsr::ckCalEntDistance(c10.get(), c25.get(), half, &d), 1);
        EXPECT_NEAR(d, 15.0 * s, tol);
        // Apart: the gap along the line of the centres; touching circles give 0.
        auto far = circle(40, 0, 5);
        ASSERT_EQ(CKOpIntMsr::ckCalEntDistance(c10.get(), far.get(), half, &d), 1);
        // The centres are 40 apart, less the radii 10 and 5, which leaves 25.
        EXPECT_NEAR(d, 25.0 * s, tol);
        auto touch = circle(15, 0, 5);
        // The circles are passed in the opposite order to the pair before, and the result must not
        // depend on it.
        ASSERT_EQ(CKOpIntMsr::ckCalEntDistance(touch.get(), c10.get(), half, &d), 1);
        EXPECT_NEAR(d, 0.0, tol);
        // A line and a circle: from the foot to the nearer crossing; a foot beyond the line's
        // end gives nothing; zero-length lines and two lines give nothing.
        auto l = line(-20, 30, 20, 30);
        ASSERT_EQ(CKOpIntMsr::ckCalEntDistance(l.get(), c10.get(), half, &d), 1);
        // The foot of the centre on the line is (0, 30) and the nearer crossing with the circle is
        // (0, 10), so the distance is 20.
        EXPECT_NEAR(d, 20.0 * s, tol);
        auto beyond = line(15, 30, 40, 30);
        // The foot would be at x = 0, but this line covers only 15 to 40. The result is 0 and d is
        // not to be used.
        EXPECT_EQ(CKOpIntMsr::ckCalEntDistance(c10.get(), beyond.get(), half, &d), 0);
        auto tangent = line(-20, 10, 20, 10);
        // The foot is the touching point itself, so the distance is 0 with a result of 1. A
        // distance of zero is thus kept apart from no distance.
        ASSERT_EQ(CKOpIntMsr::ckCalEntDistance(tangent.get(), c10.get(), half, &d), 1);
        EXPECT_NEAR(d, 0.0, tol);
        auto zero = line(3, 3, 3, 3);
        // A line of zero length has no direction and so no foot to measure from.
        EXPECT_EQ(CKOpIntMsr::ckCalEntDistance(zero.get(), c10.get(), half, &d), 0);
        EXPECT_EQ(CKOpIntMsr::ckCalEntDistance(l.get(), tangent.get(), half, &d), 0);
        // A line and an arc on the far side only: the crossing on the arc counts.
        auto lower = arc(0, 0, 10, kPiHalf * 2.0, kPiHalf * 4.0);
        ASSERT_EQ(CKOpIntMsr::ckCalEntDistance(l.get(), lower.get(), half, &d), 1);
        // The perpendicular meets the full circle at y = 10 and y = -10, but the arc from 180 to
        // 360 degrees holds only the lower crossing, so the distance is 30 + 10 = 40.
        EXPECT_NEAR(d, 40.0 * s, tol);
        // Concentric arcs: the shorter arc's ends against the other along their radii.
        auto quarter = arc(0, 0, 10, 0.0, kPiHalf);
        auto wide = arc(0, 0, 30, -kPiHalf, kPiHalf * 1.5);
        ASSERT_EQ(CKOpIntMsr::ckCalEntDistance(quarter.get(), wide.get(), half, &d), 1);
        // The wide arc runs from -90 to 135 degrees and so covers both ends of the quarter arc.
        // Along either radius the gap is 30 - 10 = 20.
        EXPECT_NEAR(d, 20.0 * s, tol);
        // Random concentric circles: always the difference.
        for (int k = 0; k < 20; ++k) {
            const double r1 = std::uniform_real_distribution<double>(0.0, 50.0)(g);
            const double r2 = std::uniform_real_distribution<double>(0.0, 50.0)(g);
            // The common centre lies off the origin, so a calculation that ignored the centre
            // would not pass by chance.
            auto a = circle(1, 2, r1), b = circle(1, 2, r2);
            ASSERT_EQ(CKOpIntMsr::ckCalEntDistance(a.get(), b.get(), half, &d), 1);
            EXPECT_NEAR(d, std::abs(r1 - r2) * s, tol * 10);
        }
    }
}

} // namespace
