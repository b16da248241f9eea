// Primitives and device coordinates of the drawing surface, through the recording device.

#include "db/core/int_array.h"
#include "db/draw/dc.h"
#include "db/draw/ltype.h"
#include "db/draw/record_dc.h"
#include "draw_test_support.h"

#include <cmath>
#include <vector>

namespace {

using drawtest::ClipBox;
using drawtest::DrawEnv;
using RecordKind = CDrawRecord::Kind;

// A view of 800 x 600 pixels at 4 pixels per millimetre, world origin in the middle.
class Recorded : public DrawEnv {
protected:
    void SetUp() override {
        DrawEnv::SetUp();
        dc.kInit(400, 300, 4, -4);
        dc.kOnViewDraw(nullptr, &rec, CRect(0, 0, 800, 600), CRect(0, 0, 800, 600));
    }
    const std::vector<CDrawRecord>& recs() const { return rec.records(); }
    // The strokes (LINE records) as device point pairs.
    std::vector<std::pair<CPoint, CPoint>> strokes() const {
        std::vector<std::pair<CPoint, CPoint>> out;
        for (const CDrawRecord& r : recs())
            if (r.kind == RecordKind::LINE) out.emplace_back(r.pts[0], r.pts[1]);
        return out;
    }
    CRecordDC rec{800, 600};
    CKDC dc;
};

using Stroke = std::pair<CPoint, CPoint>;
using Strokes = std::vector<Stroke>;

Stroke S(int x0, int y0, int x1, int y1) { return {CPoint(x0, y0), CPoint(x1, y1)}; }

TEST_F(Recorded, LineAndPolyline) {
    dc.ckDrawLine({0, 0}, {10, 5}, 0);
    const tagDVT2D pl[3] = {{0, 0}, {10, 0}, {10, 10}};
    dc.ckDrawPolyline(3, pl);
    EXPECT_EQ(strokes(), (Strokes{S(400, 300, 440, 280), S(400, 300, 440, 300), S(440, 300, 440, 260)}));
    EXPECT_EQ(recs()[0].pen, CPen(PS_SOLID, 0, 0)); // the stock black pen after set-up
    EXPECT_EQ(recs()[0].rop, R2_COPYPEN);
}

TEST_F(Recorded, CircleIsAPolylineOfTheDeviceStep) {
    dc.ckDrawCircle({0, 0}, 10); // device radius 40: 10-degree steps, 37 points
    ASSERT_EQ(recs().size(), 1u);
    const CDrawRecord& r = recs()[0];
    ASSERT_EQ(r.kind, RecordKind::POLYLINE);
    ASSERT_EQ(r.pts.size(), 37u);
    EXPECT_EQ(r.pts[0], CPoint(440, 300));
    // Counter-clockwise in device units, whose y axis points down.
    EXPECT_EQ(r.pts[1], CPoint(439, 307));
    EXPECT_EQ(r.pts[9], CPoint(400, 340));
    EXPECT_EQ(r.pts[18], CPoint(360, 300));
    EXPECT_EQ(r.pts[27], CPoint(400, 260));
    EXPECT_EQ(r.pts[36], r.pts[0]);
    rec.clear();
    dc.kInit(400, 300, 0.04, -0.04); // 1 %: device radius 0.4, a quarter step
    dc.kOnViewDraw(nullptr, &rec, CRect(0, 0, 800, 600), CRect(0, 0, 800, 600));
    dc.ckDrawCircle({0, 0}, 10);
    ASSERT_EQ(recs().size(), 1u);
    EXPECT_EQ(recs()[0].pts.size(), 5u);
}

TEST_F(Recorded, CounterClockwiseArcRunsUpTheScreen) {
    dc.ckDrawArc({0, 0}, {10, 0}, {0, 10}, 10, 1);
    ASSERT_EQ(recs().size(), 1u);
    const std::vector<CPoint>& p = recs()[0].pts;
    ASSERT_EQ(p.size(), 11u);
    EXPECT_EQ(p[0], CPoint(440, 300));
    EXPECT_EQ(p[1], CPoint(439, 293));
    EXPECT_EQ(p[9], CPoint(400, 260));
    EXPECT_EQ(p[10], CPoint(400, 260));
}

TEST_F(Recorded, MirroringTransformTurnsAnArcTheOtherWay) {
    // Clockwise from (10, 0) to (0, 10): the long way, through (0, -10) and (-10, 0).
    dc.ckDrawArc({0, 0}, {10, 0}, {0, 10}, 10, 0);
    ASSERT_EQ(recs().size(), 1u);
    std::vector<CPoint> p = recs()[0].pts;
    ASSERT_EQ(p.size(), 29u);
    EXPECT_EQ(p.front(), CPoint(440, 300));
    EXPECT_EQ(p.back(), CPoint(400, 260));
    EXPECT_LT(p[14].x, 390); // halfway: lower left
    EXPECT_GT(p[14].y, 310);
    rec.clear();
    // Mirrored about the vertical axis: from (-10, 0) the other way round, through (10, 0).
    CKTrans mirror;
    mirror.ckInitAsMirror({0, 0}, 0, 1);
    dc.setTrans(&mirror, 1);
    dc.ckDrawArc({0, 0}, {10, 0}, {0, 10}, 10, 0);
    ASSERT_EQ(recs().size(), 1u);
    p = recs()[0].pts;
    ASSERT_EQ(p.size(), 29u);
    EXPECT_EQ(p.front(), CPoint(360, 300));
    EXPECT_EQ(p.back(), CPoint(400, 260));
    EXPECT_GT(p[14].x, 410); // halfway: lower right
    EXPECT_GT(p[14].y, 310);
}

TEST_F(Recorded, PolygonsFillOddEvenInThePenColour) {
    dc._coSelectDrawPen(0x00FF00, 0, 0);
    const tagDVT2D pts[8] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {2, 2}, {8, 2}, {8, 8}, {2, 8}};
    const int counts[2] = {4, 4};
    rec.SetPolyFillMode(WINDING);
    dc._ckDrawPolyPolygon(pts, counts, 8, 2, 1);
    ASSERT_EQ(recs().size(), 1u);
    const CDrawRecord& r = recs()[0];
    EXPECT_EQ(r.kind, RecordKind::POLYGON);
    EXPECT_EQ(r.counts, (std::vector<int>{4, 4}));
    EXPECT_EQ(r.fillMode, ALTERNATE);
    EXPECT_EQ(r.brush, CBrush(BS_SOLID, 0x00FF00));
    EXPECT_EQ(r.pts[2], CPoint(440, 260));
    EXPECT_EQ(r.pts[4], CPoint(408, 292));
    EXPECT_EQ(rec.GetPolyFillMode(), WINDING); // restored
    EXPECT_EQ(rec.currentBrush(), CBrush(BS_SOLID, 0xFFFFFF));
}

TEST_F(Recorded, MarksInDeviceUnits) {
    CPen xorPen(PS_SOLID, 0, 0x0000FF);
    const tagDVT2D p{0, 0}; // device (400, 300)
    dc.kDrawOpMarkX(p, R2_XORPEN, &xorPen, 0);
    dc.kDrawOpMarkX(p, R2_XORPEN, &xorPen, 1);
    EXPECT_EQ(strokes(), (Strokes{S(394, 294, 407, 307), S(394, 306, 407, 293), S(394, 300, 407, 300),
                                  S(400, 294, 400, 307)}));
    for (const CDrawRecord& r : recs()) {
        EXPECT_EQ(r.rop, R2_XORPEN);
        EXPECT_EQ(r.pen, xorPen);
    }
    EXPECT_EQ(rec.GetROP2(), R2_COPYPEN);
    EXPECT_EQ(rec.currentPen(), CPen(PS_SOLID, 0, 0));
    rec.clear();

    dc.kDrawOpCtrlVt(p, R2_NOTXORPEN, &xorPen, 0x200);
    EXPECT_TRUE(recs().empty());
    dc.kDrawOpCtrlVt(p, R2_NOTXORPEN, &xorPen, 0x2);
    dc.kDrawOpCtrlVt(p, R2_NOTXORPEN, &xorPen, 0);
    ASSERT_EQ(recs().size(), 3u);
    const CPoint boxes[3][2] = {{{397, 297}, {403, 303}}, {{394, 294}, {406, 306}}, {{395, 295}, {405, 305}}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(recs()[size_t(i)].kind, RecordKind::RECTANGLE);
        EXPECT_EQ(recs()[size_t(i)].pts[0], boxes[i][0]);
        EXPECT_EQ(recs()[size_t(i)].pts[1], boxes[i][1]);
        EXPECT_EQ(recs()[size_t(i)].brush.style(), BS_HOLLOW);
        EXPECT_EQ(recs()[size_t(i)].rop, R2_NOTXORPEN);
    }
    rec.clear();

    _kDrawPointPoint(&rec, 400, 300);
    _kDrawPointRect(&rec, 400, 300);
    _kDrawPointCross(&rec, 400, 300);
    ASSERT_EQ(recs().size(), 4u);
    EXPECT_EQ(recs()[0].kind, RecordKind::ARC);
    EXPECT_EQ(recs()[0].pts, (std::vector<CPoint>{{398, 298}, {402, 302}, {402, 300}, {402, 300}}));
    EXPECT_EQ(recs()[1].kind, RecordKind::POLYLINE);
    EXPECT_EQ(recs()[1].pts, (std::vector<CPoint>{{399, 299}, {401, 299}, {401, 301}, {399, 301}, {399, 299}}));
    EXPECT_EQ(strokes(), (Strokes{S(398, 298, 403, 303), S(398, 302, 403, 297)}));
    rec.clear();

    dc.kDrawOpMarkArrow({10, 0}, {0, 0}, R2_XORPEN, &xorPen, 2.0);
    EXPECT_EQ(strokes(), (Strokes{S(440, 300, 400, 300), S(400, 300, 408, 298), S(400, 300, 408, 302)}));
    rec.clear();
    dc.kDrawOpMarkArrow({1, 1}, {1, 1}, R2_XORPEN, &xorPen, 2.0);
    EXPECT_TRUE(recs().empty());
}

// The strokes of a horizontal line of whole periods from the source pattern in millimetres.
Strokes expectedDashes(int ltype, int periods, double pxPerMM) {
    const tagZlLTypeData& t = CKLType::sm_LTtables[ltype];
    Strokes out;
    double pos = 0;
    for (int p = 0; p < periods; ++p) {
        for (int i = 0; i < t.count; ++i) {
            const double len = std::abs(t.dash[i]) * pxPerMM;
            if (t.dash[i] > 0)
                out.push_back(S(400 + int(std::lround(pos)), 300, 400 + int(std::lround(pos + len)), 300));
            pos += len;
        }
    }
    return out;
}

TEST_F(Recorded, EverySoftwareLineTypeDrawsItsTable) {
    for (int lt = 1; lt < CKLType::kCount; ++lt) {
        rec.clear();
        dc._coSelectDrawPen(0, 0, lt);
        const double L = 2 * CKLType::sm_LTtables[lt].pitch;
        dc.ckDrawLine({0, 0}, {L, 0}, 0);
        if (CKLType::sm_LTtables[lt].count == 1) {
            EXPECT_EQ(strokes(), (Strokes{S(400, 300, 400 + int(L * 4), 300)})) << lt;
        } else {
            EXPECT_EQ(strokes(), expectedDashes(lt, 2, 4)) << "line type " << lt;
        }
    }
}

TEST_F(Recorded, ShortAndContinuedPatternedLines) {
    dc._coSelectDrawPen(0, 0, 1);
    dc.ckDrawLine({0, 0}, {1, 0}, 0); // shorter than one period: solid
    EXPECT_EQ(strokes(), (Strokes{S(400, 300, 404, 300)}));
    rec.clear();
    dc.ckDrawLine({0, 0}, {0.2, 0}, 1); // shorter than one device unit
    EXPECT_EQ(strokes(), (Strokes{S(400, 300, 401, 300)}));
    rec.clear();
    // A continued chain line between 2/9 and 6/9 of its period: half short dash, gap, long dash.
    dc._coSelectDrawPen(0, 0, 3);
    dc.ckDrawLine({0, 0}, {4, 0}, 1);
    EXPECT_EQ(strokes(), (Strokes{S(400, 300, 402, 300), S(406, 300, 416, 300)}));
    rec.clear();
    dc.ckDrawLine({0, 0}, {1.5, 0}, 1); // at most two short dashes long: solid
    EXPECT_EQ(strokes(), (Strokes{S(400, 300, 406, 300)}));
    rec.clear();
    // Operation drawing is solid whatever the line type.
    dc._ckSetDrawAsOp(1);
    dc.ckDrawLine({0, 0}, {30, 0}, 0);
    EXPECT_EQ(strokes(), (Strokes{S(400, 300, 520, 300)}));
}

TEST_F(Recorded, DashedPolylineCarriesItsPhaseRoundCorners) {
    dc._coSelectDrawPen(0, 0, 5); // 2.5, -2, 2.5 of 7 mm: 10 px dash, 8 px gap, 20 px joined dash
    const tagDVT2D pl[3] = {{0, 0}, {5, 0}, {5, 10}};
    dc.ckDrawPolyline(3, pl);
    ASSERT_GE(recs().size(), 2u);
    // The dash from 18 px turns the corner at 20 px as one connected stroke.
    const CDrawRecord& r = recs()[1];
    EXPECT_EQ(r.kind, RecordKind::POLYLINE);
    EXPECT_EQ(r.pts, (std::vector<CPoint>{{418, 300}, {420, 300}, {420, 292}}));
}

TEST_F(Recorded, ClippingAtTheRangeGuards) {
    // Bound clip to the update rectangle (widened by one unit) for segments reaching beyond
    // the device's range; those within it keep their ends, as a whole redraw draws them.
    CRecordDC rec2(800, 600);
    dc.kOnViewDraw(nullptr, &rec2, CRect(0, 0, 800, 600), CRect(100, 100, 200, 200));
    dc.ckSetBoundClip(1);
    const auto world = [&](double x, double y) {
        tagDVT2D w;
        dc.kDCtoMM(tagDVT2D{x, y}, w);
        return w;
    };
    dc.ckDrawLine(world(-40000, 150), world(250, 150), 0);
    dc.ckDrawLine(world(-40000, 50), world(250, 50), 0);   // wholly above
    dc.ckDrawLine(world(-40000, 99), world(250, 99), 0);   // on the top edge
    dc.ckDrawLine(world(150, 201), world(150, 40000), 0); // from the bottom edge down
    ASSERT_EQ(rec2.records().size(), 1u);
    EXPECT_EQ(rec2.records()[0].pts, (std::vector<CPoint>{{99, 150}, {201, 150}}));
    rec2.clear();
    dc.ckDrawLine(world(50, 150), world(250, 150), 0);
    dc.ckDrawLine(world(50, 50), world(250, 50), 0);
    ASSERT_EQ(rec2.records().size(), 2u);
    EXPECT_EQ(rec2.records()[0].pts, (std::vector<CPoint>{{50, 150}, {250, 150}}));
    dc.ckSetBoundClip(0);
    dc.kOnViewDraw(nullptr, &rec, CRect(0, 0, 800, 600), CRect(0, 0, 800, 600));

    // Rubber-band lines are cut to the square of +-16383 units.
    CPen pen(PS_SOLID, 0, 0xFF);
    dc.kDrawOpLine(world(0, 300), world(20000, 300), R2_XORPEN, &pen);
    dc.kDrawOpLine(world(-30000, -20000), world(-20000, -30000), R2_XORPEN, &pen);
    EXPECT_EQ(strokes(), (Strokes{S(0, 300, 16383, 300)}));
    rec.clear();

    // Solid polylines are cut to the client area widened by one unit.
    const tagDVT2D pl[3] = {world(400, 300), world(1000, 300), world(1000, 900)};
    dc.ckDrawPolyline(3, pl);
    EXPECT_EQ(strokes(), (Strokes{S(400, 300, 801, 300)}));
    rec.clear();

    // A dashed line millions of units long draws only the dashes near the device, in phase.
    dc._coSelectDrawPen(0, 0, 1);
    dc.ckDrawLine({-1e6, 0}, {1e6 + 1.5, 0}, 0);
    const Strokes s = strokes();
    ASSERT_GT(s.size(), 60u);
    EXPECT_LT(s.size(), 200u);
    for (const Stroke& st : s) {
        EXPECT_GE(st.first.x, -40);
        EXPECT_LE(st.second.x, 840);
        EXPECT_EQ(st.first.y, 300);
    }
    // Far-away polylines and curves are not drawn; coordinates beyond 32 bits are held.
    rec.clear();
    const tagDVT2D farPl[2] = {{1e9, 1e9}, {2e9, 1e9}};
    dc.ckDrawPolyline(2, farPl);
    const tagDVT2D hugePl[2] = {{-1e15, 0}, {1e15, 0}};
    dc._coSelectDrawPen(0, 0, 0);
    dc.ckDrawPolyline(2, hugePl);
    EXPECT_EQ(strokes(), (Strokes{S(-1, 300, 801, 300)}));
}

TEST_F(Recorded, TextWindowsCutLinesAndPolylines) {
    ClipBox box(10, -5, 20, 5), left(-20, -5, -10, 5), right(40, -5, 50, 5), start(-5, -5, 5, 5);
    std::vector<CZlEnt*> stack{&box, &left, &right, &start};
    dc.m_pcClipStack = &stack;
    CKIntAr focus;
    const auto setFocus = [&](std::initializer_list<int> idx) {
        focus.ckSetCn(0);
        for (int i : idx) focus.kInc(i);
    };
    setFocus({0});
    dc.m_pcFocusTextClip = &focus;
    dc.ckSetTextClip(1);
    dc.ckDrawLine({0, 0}, {30, 0}, 0);  // through the window: two pieces
    dc.ckDrawLine({12, 0}, {18, 0}, 0); // inside: nothing
    EXPECT_EQ(strokes(), (Strokes{S(400, 300, 440, 300), S(480, 300, 520, 300)}));
    rec.clear();
    setFocus({1, 2}); // a line between two windows is drawn whole
    dc.ckDrawLine({0, 0}, {30, 0}, 0);
    EXPECT_EQ(strokes(), (Strokes{S(400, 300, 520, 300)}));
    rec.clear();
    setFocus({3}); // a polyline starting inside a window starts at the exit point
    const tagDVT2D pl[3] = {{0, 0}, {20, 0}, {20, 20}};
    dc.ckDrawPolyline(3, pl);
    ASSERT_EQ(recs().size(), 1u);
    EXPECT_EQ(recs()[0].kind, RecordKind::POLYLINE);
    EXPECT_EQ(recs()[0].pts, (std::vector<CPoint>{{420, 300}, {480, 300}, {480, 220}}));
    rec.clear();
    setFocus({0}); // a polyline crossing a window on its second segment
    const tagDVT2D pl2[3] = {{0, 10}, {15, 10}, {15, -10}};
    dc.ckDrawPolyline(3, pl2);
    ASSERT_EQ(recs().size(), 2u);
    EXPECT_EQ(recs()[0].pts, (std::vector<CPoint>{{400, 260}, {460, 260}, {460, 280}}));
    EXPECT_EQ(recs()[1].pts, (std::vector<CPoint>{{460, 320}, {460, 340}}));
}

TEST_F(Recorded, BackgroundFillsFollowTheDevice) {
    const tagDVT2D corners[4] = {{0, 0}, {10, 0}, {10, 5}, {0, 5}};
    dc._ckDrawBoxBkg(corners);
    ASSERT_EQ(recs().size(), 1u);
    EXPECT_EQ(recs()[0].kind, RecordKind::POLYGON);
    EXPECT_EQ(recs()[0].brush, CBrush(BS_SOLID, CKUi::sm_rgbBkg));
    EXPECT_EQ(recs()[0].pen.color(), CKUi::sm_rgbBkg);
    dc._ckDrawCircBkg({0, 0}, 2);
    ASSERT_EQ(recs().size(), 2u);
    EXPECT_EQ(recs()[1].kind, RecordKind::ELLIPSE);
    EXPECT_EQ(recs()[1].pts, (std::vector<CPoint>{{392, 292}, {408, 308}}));

    CDeviceInfo info;
    info.horzRes = 800;
    info.vertRes = 600;
    info.horzSizeMM = 200;
    info.vertSizeMM = 150;
    info.printing = true;
    CRecordDC printer(info);
    CKUi::sm_rgbBkg = 0; // a black screen does not darken paper
    dc.kOnViewPrint(nullptr, &printer, nullptr);
    dc._ckDrawBoxBkg(corners);
    ASSERT_EQ(printer.records().size(), 1u);
    EXPECT_EQ(printer.records()[0].brush, CBrush(BS_SOLID, 0xFFFFFF));
    EXPECT_EQ(printer.records()[0].pts.size(), 4u);
}

} // namespace

namespace {

// A user line type whose elements are all zero (a file may hold "2 6.0") never gets along the
// line: it is drawn solid instead of looping for ever, through both line paths.
TEST_F(Recorded, PatternOfZeroElementsDrawsSolid) {
    const tagZlLTypeData keep = CKLType::sm_LTtables[9];
    CKLType::sm_LTtables[9] = tagZlLTypeData{2, 6.0, {0.0, 0.0}};
    CKDC::sm_ckLType.m_bInit = 0;
    CKDC::sm_ckLType.m_dDotPerMM = -1;
    CKDC::sm_ckLType.kSetDCLType(4.0);
    dc.m_iLType = 9;
    dc.ckDrawLine({0, 0}, {50, 0}, 0);
    _kDrawLine(&rec, 9, tagDVT2D{0, 10}, tagDVT2D{200, 10});
    EXPECT_EQ(strokes(), (Strokes{S(400, 300, 600, 300), S(0, 10, 200, 10)}));
    CKLType::sm_LTtables[9] = keep;
    CKDC::sm_ckLType.m_bInit = 0;
    CKDC::sm_ckLType.m_dDotPerMM = -1;
}

} // namespace
