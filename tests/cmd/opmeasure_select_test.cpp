// The length and area measuring commands through clicks on a drawn outline: the length of a
// traced chain, the area, centroid and second moments of a picked loop in every output unit,
// the start unit, the remembered selection method and the drawing's undo left alone.

#include "opmeasure_support.h"

#include "cmd/pages/cal_v_dialog.h"

#include <QPlainTextEdit>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using measuretest::MeasureTest;

class MeasureSelTest : public MeasureTest {
protected:
    // Second moments of a simple polygon about the axes through its centroid (the standard
    // vertex sums), with its area and centroid.
    struct Moments {
        double area = 0, cx = 0, cy = 0, ix = 0, iy = 0;
    };
    static Moments polygonMoments(const std::vector<tagDVT2D>& p) {
        Moments m;
        double sx = 0, sy = 0, sxx = 0, syy = 0;
        for (size_t i = 0; i < p.size(); ++i) {
            const tagDVT2D& a = p[i];
            const tagDVT2D& b = p[(i + 1) % p.size()];
            const double c = a.x * b.y - b.x * a.y;
            m.area += c / 2;
            sx += (a.x + b.x) * c / 6;
            sy += (a.y + b.y) * c / 6;
            syy += (a.y * a.y + a.y * b.y + b.y * b.y) * c / 12;
            sxx += (a.x * a.x + a.x * b.x + b.x * b.x) * c / 12;
        }
        m.cx = sx / m.area;
        m.cy = sy / m.area;
        m.ix = syy - m.area * m.cy * m.cy;
        m.iy = sxx - m.area * m.cx * m.cx;
        return m;
    }
};

} // namespace

// A small loop far from the origin: its centroid within a few units in the last place of its
// coordinates, whatever the shape's size.
TEST_F(MeasureSelTest, CentroidOfASmallLoopFarFromTheOrigin) {
    for (double off : {1e4, 1e7}) {
        for (double side : {1e-2, 1.0, 1e2}) {
            SCOPED_TRACE(testing::Message() << off << " " << side);
            const tagDVT2D o{off + 0.375, off * 0.5 + 0.125};
            setScale(30.0 / side, {o.x + side / 2, o.y + side / 2});
            // A right trapezoid: its centroid is not a vertex average.
            const std::vector<tagDVT2D> shape = {{o.x, o.y}, {o.x + side, o.y}, {o.x + side, o.y + side / 2},
                                                 {o.x, o.y + side}};
            addPolygon(shape);
            auto* area = startCmd<CKOpCalArea>(1344);
            ASSERT_NE(area, nullptr);
            clickAt({o.x + side / 4, o.y + side / 4});
            ASSERT_TRUE(area->ckIsEnableTermpoint());
            // The reference about the loop's own corner, where the sums keep their digits.
            std::vector<tagDVT2D> local;
            for (const tagDVT2D& p : shape) local.push_back({p.x - o.x, p.y - o.y});
            Moments m = polygonMoments(local);
            m.cx += o.x;
            m.cy += o.y;
            const double ulp = off * std::numeric_limits<double>::epsilon();
            EXPECT_NEAR(area->m_vtCentroid.x, m.cx, 8 * ulp);
            EXPECT_NEAR(area->m_vtCentroid.y, m.cy, 8 * ulp);
            runCommand(ID_TOOL_DEFAULT);
            base()->ckOnCmdBegin(1, 0, nullptr);
            CKDReg2D reg;
            group()->ckDec(entityCount(), &reg);
            base()->ckOnCmdEnd(1, nullptr);
        }
    }
}

// A square of side 10 at several scales: the loop picked inside gives area 100 s², centroid
// (5 s, 5 s) and the moments of the vertex sums, as the group's area of the selected lines does;
// its outline traced by one click measures 40 s. Nothing becomes undoable.
TEST_F(MeasureSelTest, SquareAreaCentroidMomentsAndLength) {
    CKUi::sm_nDecS = 6;
    for (double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(s);
        const tagDVT2D o{-3 * s, 2 * s};
        setScale(30.0 / s, {o.x + 5 * s, o.y + 5 * s});
        const std::vector<tagDVT2D> square = {
            {o.x, o.y}, {o.x + 10 * s, o.y}, {o.x + 10 * s, o.y + 10 * s}, {o.x, o.y + 10 * s}};
        addPolygon(square);
        const bool undoBefore = base()->ckIsUndoAble() != 0;
        const int entities = entityCount();

        auto* area = startCmd<CKOpCalArea>(1344);
        ASSERT_NE(area, nullptr);
        ASSERT_EQ(area->ckGetSelMethod(), 6);
        EXPECT_TRUE(barText(31).isEmpty());
        clickAt({o.x + 5 * s, o.y + 5 * s});
        ASSERT_TRUE(area->ckIsEnableTermpoint());
        const Moments m = polygonMoments(square);
        EXPECT_NEAR(m.area, 100 * s * s, 1e-9 * s * s);
        EXPECT_NEAR(area->m_dArea, m.area, 1e-9 * m.area);
        EXPECT_NEAR(area->m_vtCentroid.x, m.cx, 1e-9 * s);
        EXPECT_NEAR(area->m_vtCentroid.y, m.cy, 1e-9 * s);
        EXPECT_NEAR(area->m_dMomentX, m.ix, 1e-9 * m.ix);
        EXPECT_NEAR(area->m_dMomentY, m.iy, 1e-9 * m.iy);
        const double f = area->ckOutFactor();
        EXPECT_EQ(barText(31), calmeasure::valueText(100 * s * s / (f * f)));
        // The overlay labels the centroid.
        CKDReg2D label;
        ASSERT_TRUE(area->ckGetOpeReg2D(label));
        EXPECT_LE(label.vmin.x, m.cx + 1e-9 * s);
        EXPECT_LE(label.vmin.y, m.cy + 1e-9 * s);
        EXPECT_GT(label.vmax.x, m.cx);
        EXPECT_GT(label.vmax.y, m.cy);
        if (s == 1.0 && !qEnvironmentVariableIsEmpty("TVAN_ARTIFACT_DIR")) {
            view->repaint();
            spin(0);
            view->grab().save(qEnvironmentVariable("TVAN_ARTIFACT_DIR") + QStringLiteral("/measure_area_centroid.png"));
        }

        const double cmdArea = area->m_dArea, cmdIx = area->m_dMomentX, cmdIy = area->m_dMomentY;
        const tagDVT2D cmdCentroid = area->m_vtCentroid;

        auto* len = startCmd<CKOpCalLen>(1343);
        ASSERT_NE(len, nullptr);
        ASSERT_EQ(len->ckGetSelMethod(), 4);
        clickAt({o.x + 5 * s, o.y});
        EXPECT_NEAR(len->m_dLength, 40 * s, 1e-9 * s);
        EXPECT_EQ(barText(31), calmeasure::valueText(40 * s / len->ckGetUnitScale()));
        updateBar();
        ASSERT_TRUE(clickBar(51));
        EXPECT_EQ(stackTop(), QStringLiteral(u"周長 = ") + barText(31));

        runCommand(ID_TOOL_DEFAULT);
        EXPECT_EQ(entityCount(), entities);
        EXPECT_EQ(base()->ckIsUndoAble() != 0, undoBefore) << "measuring adds no undo step";
        // The square's lines selected, without loop tracks, measure as the command did.
        group()->ckEmptyPtrkGrpLoop();
        group()->ckSelOnAll();
        tagDVT2D c{0, 0};
        double ix = 0, iy = 0;
        EXPECT_NEAR(group()->ckCalArea(&c, &ix, &iy, nullptr), cmdArea, 1e-12 * cmdArea);
        EXPECT_NEAR(c.x, cmdCentroid.x, 1e-12 * s);
        EXPECT_NEAR(c.y, cmdCentroid.y, 1e-12 * s);
        EXPECT_NEAR(ix, cmdIx, 1e-12 * cmdIx);
        EXPECT_NEAR(iy, cmdIy, 1e-12 * cmdIy);
        group()->ckSelOffAll();
        // Out of the way of the next scale.
        base()->ckOnCmdBegin(1, 0, nullptr);
        CKDReg2D reg;
        group()->ckDec(entityCount(), &reg);
        base()->ckOnCmdEnd(1, nullptr);
    }
}

// The output units: the area divides by the square of the unit's size (a mile is 1609340 mm)
// and the moments by its fourth power; the all-values window and the stack get the same texts.
TEST_F(MeasureSelTest, OutputUnitsScaleAreaAndMoments) {
    CKUi::sm_nDecS = 6;
    const double s = 1e6;
    setScale(30.0 / s, {5 * s, 5 * s});
    addPolygon({{0, 0}, {10 * s, 0}, {10 * s, 10 * s}, {0, 10 * s}});
    const int drawingUnit = env()->kGetUnitLenth();
    auto* op = startCmd<CKOpCalArea>(1344);
    ASSERT_NE(op, nullptr);
    clickAt({5 * s, 5 * s});
    ASSERT_TRUE(op->ckIsEnableTermpoint());
    const double scale = group()->coGetScaleR();
    const double sizes[8] = {1, 10, 1000, 1000000, 25.4, 304.8, 914.4, 1609340};
    for (int u = 0; u < 8; ++u) {
        SCOPED_TRACE(u);
        ASSERT_TRUE(pickBar(41, u));
        EXPECT_EQ(op->m_nUnit, u);
        const double f = scale * sizes[u];
        EXPECT_EQ(barText(31), calmeasure::valueText(100 * s * s / (f * f)));
        EXPECT_EQ(op->ckMomentText(0), calmeasure::valueText(op->m_dMomentX / (f * f * f * f)));
        EXPECT_EQ(op->ckCentroidText(),
                  calmeasure::valueText(5 * s / f) + QStringLiteral(", ") + calmeasure::valueText(5 * s / f));
    }
    EXPECT_TRUE(op->ckAllValuesText().endsWith(QStringLiteral(u"　単位 = mile")));
    EXPECT_EQ(env()->kGetUnitLenth(), drawingUnit) << "the drawing keeps its length unit";
    EXPECT_NEAR(op->m_dArea / std::pow(scale * 1609340.0, 2), 100 * s * s / std::pow(scale * 1609340.0, 2), 1e-12);
    // The all-values window shows the text without taking the activation; the button hides it.
    updateBar();
    ASSERT_TRUE(clickBar(52));
    ASSERT_TRUE(op->ckIsWindowVisible());
    auto* text = qobject_cast<QPlainTextEdit*>(op->m_pDlgValues->GetDlgItem(CDlgCalV::IDC_TEXT));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->toPlainText(), QString(op->ckAllValuesText()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    ASSERT_TRUE(clickBar(52));
    EXPECT_FALSE(op->ckIsWindowVisible());
    ASSERT_TRUE(clickBar(51));
    EXPECT_EQ(stackTop(), QString(op->ckAllValuesText()).replace(QStringLiteral("\r\n"), QString(QChar(kInTextLineBreak))));
}

// The area command starts in the output unit that matches the drawing's length unit, "mm" when
// none does.
TEST_F(MeasureSelTest, AreaStartsInTheDrawingsUnit) {
    // The command is offered only while the drawing has entities.
    addLine({0, 0}, {10, 0});
    const int old = env()->kGetUnitLenth();
    const struct {
        int code;
        int unit;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {4, 4}, {7, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        env()->kSetUnitLenth(c.code);
        auto* op = startCmd<CKOpCalArea>(1344);
        ASSERT_NE(op, nullptr);
        EXPECT_EQ(op->m_nUnit, c.unit);
        EXPECT_EQ(env()->kGetUnitLenth(), c.code) << "the drawing's unit is left as it was";
        runCommand(ID_TOOL_DEFAULT);
    }
    env()->kSetUnitLenth(old);
}

// The length command's remove mode is not remembered: the next start comes back in automatic
// trace; the other methods and the filter are remembered.
TEST_F(MeasureSelTest, RemoveModeComesBackAsAutomaticTrace) {
    addLine({0, 0}, {10, 0});
    auto* op = startCmd<CKOpCalLen>(1343);
    ASSERT_NE(op, nullptr);
    ASSERT_TRUE(pickBar(178, 4));
    EXPECT_TRUE(op->ckIsRemoveMode());
    EXPECT_EQ(op->ckGetStepMessageID(), 10818u);
    runCommand(ID_TOOL_DEFAULT);
    op = startCmd<CKOpCalLen>(1343);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->m_nSelMode, 0);
    EXPECT_EQ(op->ckGetSelMethod(), 4);
    ASSERT_TRUE(pickBar(178, 2));
    ASSERT_TRUE(pickBar(181, 2));
    runCommand(ID_TOOL_DEFAULT);
    op = startCmd<CKOpCalLen>(1343);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->m_nSelMode, 2);
    EXPECT_EQ(op->ckGetSelMethod(), 10);
    EXPECT_EQ(op->m_nRealVirtual, 2);
    ASSERT_TRUE(pickBar(178, 0));
    ASSERT_TRUE(pickBar(181, 1));
    runCommand(ID_TOOL_DEFAULT);
}
