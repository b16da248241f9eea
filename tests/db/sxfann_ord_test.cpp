// SXF output of ordinate and coordinate dimensions as primitives, read back through the
// binding at several scales.

#include "sxfann_fixture.h"

#include "db/core/line.h"
#include "tests/db/dim_kinds_support.h"

#include <algorithm>
#include <cmath>

using namespace sxfanntest;

namespace {

// Adds builders for the dimensions under test to the annotation fixture. Each test case sets up a
// dimension, hands it to add(), calls write() and then reads the records back by position, so the
// order in which pieces are written is part of what is checked.
class OrdSxf : public AnnSxf {
protected:
    // A plain line far from the dimensions, so that the sheet always has something.
    void anchorLine(double s) {
        auto* l = make<CZlLine>(1);
        l->vt[0] = {-100 * s, -100 * s};
        l->vt[1] = {-90 * s, -100 * s};
        // Added before any dimension, the line becomes feature 0 and the dimension's own features
        // start at index 1.
        add(l);
    }
    CKDReg2D box(const QString& text, const _CZlFont& font) {
        _CZlFont f = font;
        CKDReg2D b(0.0, 0.0, 0.0, 0.0);
        QString clean;
        muStrClearCntlCode(text, clean);
        db->ckCalAngle0_TextBox(reinterpret_cast<const char16_t*>(clean.utf16()), &f, &b);
        return b;
    }
    // A coordinate dimension of the kind (24 origin, 25 both values, 26 one value) at c.
    CZlDimz* coord(int kind, double s, const tagDVT2D& c) {
        // The sample index runs two below the kind: kind 24 takes sample 22, 25 takes 23 and 26
        // takes 24.
        auto* z = static_cast<CZlDimz*>(tvtest::dimKindAt(grp(), 22 + (kind - 24), s, c));
        // The second colour is set apart here so that the tests can tell text records from figure
        // records by colour.
        z->m_mcColor2.setIndex(4);
        return z;
    }
};

// Checks x and y separately, so a point may be off by tol in each. The label says which piece
// failed, since one case calls this many times.
void nearPt(double x, double y, const tagDVT2D& want, double tol, const char* what) {
    EXPECT_NEAR(x, want.x, tol) << what;
    EXPECT_NEAR(y, want.y, tol) << what;
}

} // namespace

// An ordinate dimension writes its leader as one polyline, leaving out each point that lies on
// the stored point before it, and its value text at the text point.
TEST_F(OrdSxf, OrdinateIsALeaderPolylineAndItsText) {
    // Four leader points are stored, and each coincidence removes one: P4 on P5 leaves 3, P6 on P4
    // leaves 3, and both together leave 2.
    const struct {
        bool p4OnP5, p6OnP4;
        int count;
    } cases[] = {{false, false, 4}, {true, false, 3}, {false, true, 3}, {true, true, 2}};
    for (const double s : {1e-3, 1.0, 1e7}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "scale " << s << " count " << c.count);
            // A new drawing for each case keeps the features of earlier cases and scales out of
            // the ones read back.
            db = sxftest::newDb();
            // The layout's paper sizes grow with the drawing.
            setPaperScale(s);
            auto* o = static_cast<CZlDimo*>(tvtest::dimKindAt(grp(), 21, s, {5 * s, 5 * s}));
            // This points into the dimension's own array, so the assignments below change the
            // dimension itself and have to come before add().
            tagDVT2D* p = o->m_dimo.pts;
            // The sample has no shift line (P6 on P4): a shifted one is made by moving P6 aside.
            if (c.p4OnP5) p[4] = p[5];
            // Derived from P4 after P4 may have moved onto P5, so the "P6 on P4" cases still
            // coincide when both flags are set. The shift is about 2.2 * s, which at scale 1e-3 is
            // still far above the 1e-6 limit used below for coinciding points.
            p[6] = c.p6OnP4 ? p[4] : tagDVT2D{p[4].x + 2 * s, p[4].y + 1 * s};
            add(o);
            ASSERT_TRUE(write());

            ASSERT_EQ(featureNames(features), (std::vector<std::string>{"POLYLINE", "TEXT"}));
            const auto& pl = at<sxf::PolylineRec>(0);
            ASSERT_EQ(pl.number, c.count);
            // The expected leader is filtered from m_legs by the writer's rule: the first point
            // stays, and each later one is compared with the stored point directly before it, even
            // if that one was itself left out.
            std::vector<tagDVT2D> want{o->m_legs[0]};
            for (int i = 1; i < 4; ++i)
                if (std::hypot(o->m_legs[i].x - o->m_legs[i - 1].x, o->m_legs[i].y - o->m_legs[i - 1].y) > 1e-6)
                    want.push_back(o->m_legs[i]);
            // Stops here on a mismatch, because the loop below indexes want up to the expected
            // count.
            ASSERT_EQ(int(want.size()), c.count);
            // The tolerance grows with the coordinates but never drops below 1e-9: it is 1e-9 at
            // scale 1e-3, 1e-7 at scale 1 and 1.0 at scale 1e7.
            const double tol = 1e-9 * std::max(1.0, 100 * s);
            for (int i = 0; i < c.count; ++i) nearPt(pl.x[size_t(i)], pl.y[size_t(i)], w(want[size_t(i)]), tol, "leader");
            // Ties the start to P5 directly, independently of the list built from m_legs.
            nearPt(pl.x[0], pl.y[0], w(p[5]), tol, "leader start");
            const auto& t = at<sxf::TextRec>(1);
            QString value;
            o->ckCalDimnValueStr(grp(), &value, 0);
            QString clean;
            // The value string can carry control codes, which the written text does not have, so
            // they are stripped before comparing.
            muStrClearCntlCode(value, clean);
            EXPECT_EQ(textOf(t.str), clean);
            const _CZlFont& f = o->m_strAttr.m_font;
            nearPt(t.text_x, t.text_y, w({o->ckGetVtVal()->x + f.m_dRefOffX, o->ckGetVtVal()->y + f.m_dRefOffY}), tol,
                   "text");
            // An ordinate's text shares the colour of its leader, unlike the labels and values of
            // coordinate dimensions.
            EXPECT_EQ(t.color, pl.color);
            EXPECT_EQ(t.b_pnt, sxffeat::placeToSxf(f.m_byPlace));
        }
    }
}

// An origin coordinate dimension writes its two arms (stub, arm, arrow, tail, circle) and its
// two labels at placements 4 and 2; hidden, it writes nothing.
TEST_F(OrdSxf, OriginFigureAndItsLabels) {
    // The first LINE in each list is the anchor line. With all three sizes above 0 each arm gives
    // five pieces, so 1 + 2 * 5 + 2 labels = 13 features. Nm = 0 drops the stubs, Lt = 0 drops
    // arm, arrow and circle, and the tail goes only when Lt and Ge are both 0.
    const struct {
        bool shown, figure;
        double Nm, Lt, Ge;
        std::vector<std::string> names;
    } cases[] = {
        {false, true, 2, 2, 1, {"LINE"}},
        {true, false, 2, 2, 1, {"LINE", "TEXT", "TEXT"}},
        {true, true, 2, 2, 1, {"LINE", "LINE", "LINE", "POLYLINE", "LINE", "CIRCLE", "LINE", "LINE", "POLYLINE",
                               "LINE", "CIRCLE", "TEXT", "TEXT"}},
        {true, true, 0, 2, 0, {"LINE", "LINE", "POLYLINE", "LINE", "CIRCLE", "LINE", "POLYLINE", "LINE", "CIRCLE",
                               "TEXT", "TEXT"}},
        {true, true, 3, 0, 0, {"LINE", "LINE", "LINE", "TEXT", "TEXT"}},
        {true, true, 3, 0, 1.5, {"LINE", "LINE", "LINE", "LINE", "LINE", "TEXT", "TEXT"}},
    };
    for (const double s : {1e-3, 1.0, 1e7}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "scale " << s << " Nm " << c.Nm << " Lt " << c.Lt << " Ge " << c.Ge
                                            << " shown " << c.shown << " figure " << c.figure);
            db = sxftest::newDb();
            anchorLine(s);
            const tagDVT2D O{20 * s, 30 * s};
            auto* z = coord(24, s, O);
            z->m_markHeight = c.Nm * s;
            z->m_termLength = c.Lt * s;
            z->m_overshoot = c.Ge * s;
            // Switch 2 hides the whole dimension and wins over switch 1, which turns off just the
            // figure and leaves the labels.
            z->m_dimAttr.ckSetDimA_sw2(c.shown);
            z->m_dimAttr.ckSetDimA_sw1(c.figure);
            z->ckChxEntPnt(grp(), nullptr, 1, nullptr);
            add(z);
            ASSERT_TRUE(write());
            ASSERT_EQ(featureNames(features), c.names);
            // A hidden origin leaves only the anchor line, and the label index names.size() - 2
            // further down would wrap around.
            if (!c.shown) continue;
            const double tol = 1e-9 * std::max(1.0, 100 * s);
            const double Nm = c.Nm * s, Lt = c.Lt * s, Ge = c.Ge * s;
            if (c.figure) {
                // Starts past the anchor line and advances only for pieces the sizes call for, so
                // the conditions below must follow the writing order exactly.
                size_t i = 1;
                const tagDVT2D A{O.x - Nm, O.y}, B{O.x, O.y - Nm};
                // The foot left of the origin has its arm going up, the foot below it has its arm
                // going right. For O = (20, 30) and Nm = Lt = 2 at scale 1, the feet are (18, 30)
                // and (20, 28) and the arms end at (18, 37) and (27, 28).
                for (const auto& [foot, along] : {std::pair{A, tagDVT2D{0, 1}}, std::pair{B, tagDVT2D{1, 0}}}) {
                    // Not the reverse of the arm: swapping the components as well gives (-1, 0)
                    // for the upward arm and (0, -1) for the one to the right. The tail thus
                    // carries the stub on, away from the origin.
                    const tagDVT2D back{-along.y, -along.x};
                    if (Nm > 0) {
                        const auto& stub = at<sxf::LineRec>(i++);
                        nearPt(stub.start_x, stub.start_y, w(O), tol, "stub start");
                        nearPt(stub.end_x, stub.end_y, w(foot), tol, "stub end");
                    }
                    if (Lt > 0) {
                        const auto& arm = at<sxf::LineRec>(i++);
                        nearPt(arm.start_x, arm.start_y, w(foot), tol, "arm start");
                        nearPt(arm.end_x, arm.end_y, w({foot.x + 3.5 * Lt * along.x, foot.y + 3.5 * Lt * along.y}), tol,
                               "arm end");
                        const auto& arrow = at<sxf::PolylineRec>(i++);
                        ASSERT_EQ(arrow.number, 3);
                        // The arrow is a three-point polyline with its tip in the middle, so index
                        // 1 is the point that must meet the arm's end.
                        nearPt(arrow.x[1], arrow.y[1], {arm.end_x, arm.end_y}, tol, "arrow tip");
                    }
                    if (Lt > 0 || Ge > 0) {
                        const auto& tail = at<sxf::LineRec>(i++);
                        nearPt(tail.start_x, tail.start_y, w(foot), tol, "tail start");
                        // With Lt = 2 and Ge = 1 the tail is 2 long and passes the circle of
                        // radius 1 by the overshoot. With Lt = 0 it is the overshoot alone, and no
                        // circle follows.
                        const double len = Lt / 2 + Ge;
                        nearPt(tail.end_x, tail.end_y, w({foot.x + len * back.x, foot.y + len * back.y}), tol, "tail end");
                    }
                    if (Lt > 0) {
                        const auto& circ = at<sxf::CircleRec>(i++);
                        nearPt(circ.center_x, circ.center_y, w(foot), tol, "circle");
                        EXPECT_NEAR(circ.radius, Lt / 2, tol);
                    }
                }
            }
            tagDVT2D t1, t2;
            ASSERT_EQ(z->ckGetDimzOrgTextVt(db.get(), &t1, &t2, nullptr), 1);
            // The labels are the last two features whatever the figure wrote, so they are indexed
            // from the end.
            const auto& x = at<sxf::TextRec>(c.names.size() - 2);
            const auto& y = at<sxf::TextRec>(c.names.size() - 1);
            EXPECT_EQ(textOf(x.str), QStringLiteral("X"));
            EXPECT_EQ(textOf(y.str), QStringLiteral("Y"));
            nearPt(x.text_x, x.text_y, w(t1), tol, "first label");
            nearPt(y.text_x, y.text_y, w(t2), tol, "second label");
            EXPECT_EQ(x.b_pnt, 4);
            EXPECT_EQ(y.b_pnt, 2);
            // The anchor line serves for comparison because it is there even when the figure is
            // switched off.
            EXPECT_NE(x.color, at<sxf::LineRec>(0).color) << "labels take the second colour";
        }
    }
}

// A drawing holding only a hidden origin has nothing to write: the write reports so.
TEST_F(OrdSxf, HiddenOriginAloneWritesNothing) {
    // No anchor line is added here, so hiding the origin leaves the sheet without a single
    // feature.
    auto* z = coord(24, 1.0, {0, 0});
    z->m_dimAttr.ckSetDimA_sw2(0);
    add(z);
    ASSERT_FALSE(write(0));
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_TRUE(boxes.texts[0].contains(QString::fromUtf8("出力できる要素がありません。"))) << boxes.texts[0].toStdString();
}

// The origin labels are written in half-width forms when the drawing asks for it.
TEST_F(OrdSxf, OriginLabelsInHalfWidthForms) {
    for (const bool half : {false, true}) {
        SCOPED_TRACE(half);
        db = sxftest::newDb();
        db->ckGetCZlEnv()->kSetEnvAntDosCv(half);
        auto* z = coord(24, 1.0, {0, 0});
        // Letter and digit are both full-width, so the test covers the conversion of each, in both
        // labels.
        z->m_strAttr.m_str = QStringLiteral("Ｘ１");
        z->m_yText = QStringLiteral("Ｙ２");
        add(z);
        ASSERT_TRUE(write());
        const auto texts = all<sxf::TextRec>();
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(textOf(texts[0].str), half ? QStringLiteral("X1") : QStringLiteral("Ｘ１"));
        EXPECT_EQ(textOf(texts[1].str), half ? QStringLiteral("Y2") : QStringLiteral("Ｙ２"));
    }
}

// A coordinate dimension of a point: its mark (circle or cross of the mark size), terminal
// and leader, the line under an X-and-Y text, and its value lines, the second one a line
// spacing and the first line's height below the first.
TEST_F(OrdSxf, PointMarkLeaderAndValueLines) {
    // Mark 1 is a circle, 2 a cross of two lines and 0 nothing. A leader adds an arrow and a line,
    // and for kind 25 one more line under the text. Kind 25 has two value lines in formats 0 and 1
    // but a single one in format 5.
    const struct {
        int kind, mark, format;
        bool leader;
        std::vector<std::string> names;
    } cases[] = {
        {25, 1, 0, true, {"CIRCLE", "POLYLINE", "LINE", "LINE", "TEXT", "TEXT"}},
        {25, 2, 1, false, {"LINE", "LINE", "TEXT", "TEXT"}},
        {25, 0, 5, true, {"POLYLINE", "LINE", "LINE", "TEXT"}},
        {26, 2, 0, true, {"LINE", "LINE", "POLYLINE", "LINE", "TEXT"}},
        {26, 1, 0, false, {"CIRCLE", "TEXT"}},
    };
    for (const double s : {1e-3, 1.0, 1e7}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "scale " << s << " kind " << c.kind << " mark " << c.mark
                                            << " format " << c.format);
            db = sxftest::newDb();
            // The paper scale stays at 2 for every drawing scale, so a size that misses the
            // factor, or gets it twice, shows up.
            setPaperScale(2.0);
            auto* z = coord(c.kind, s, {0, 0});
            // For a coordinate dimension this field selects the mark at the point, and
            // m_byLeaderTerm two lines down selects the value format, whatever their names
            // suggest.
            z->m_dimAttr.m_byTermEnd = BYTE(c.mark);
            z->m_dimAttr.m_byTermStart = 1;
            z->m_dimAttr.m_byLeaderTerm = BYTE(c.format);
            z->m_dimAttr.ckSetDimA_sw1(c.leader);
            z->m_markHeight = 2 * s;
            z->m_termLength = 3 * s;
            z->ckChxEntPnt(grp(), nullptr, 1, nullptr);
            if (c.kind == 26) z->m_strAttr.m_str = QStringLiteral("A-12");
            z->ckMakeDimText(grp());
            // A leader up and to the right, the text beyond its end.
            z->m_pts[3] = {55 * s, 35 * s};
            z->m_pts[2] = {56 * s, 35 * s};
            // A direction rather than a point, so it is not multiplied by s.
            z->m_pts[4] = {1.0, 0.0};
            // Comes after the last change to the points, so that what it works out rests on their
            // final positions.
            z->ckCalReg2D(nullptr, grp());
            add(z);
            ASSERT_TRUE(write());
            ASSERT_EQ(featureNames(features), c.names);
            const double tol = 1e-9 * std::max(1.0, 100 * s);
            const tagDVT2D P = z->m_pts[1], E = z->m_pts[3];
            // The mark size is multiplied by the paper scale: 2 * s becomes 4 * s, giving a circle
            // of radius 2 * s or cross arms reaching 2 * s each way.
            const double Nm = 2 * s * 2.0;
            size_t i = 0;
            if (c.mark == 1) {
                const auto& circ = at<sxf::CircleRec>(i++);
                nearPt(circ.center_x, circ.center_y, w(P), tol, "mark");
                EXPECT_NEAR(circ.radius, Nm / 2, tol);
            } else if (c.mark == 2) {
                const auto& v = at<sxf::LineRec>(i++);
                const auto& hz = at<sxf::LineRec>(i++);
                nearPt(v.start_x, v.start_y, w({P.x, P.y - Nm / 2}), tol, "vertical");
                nearPt(v.end_x, v.end_y, w({P.x, P.y + Nm / 2}), tol, "vertical");
                nearPt(hz.start_x, hz.start_y, w({P.x - Nm / 2, P.y}), tol, "horizontal");
                nearPt(hz.end_x, hz.end_y, w({P.x + Nm / 2, P.y}), tol, "horizontal");
            }
            if (c.leader) {
                const auto& arrow = at<sxf::PolylineRec>(i++);
                // The arrow sits at the measured point, not at the text end of the leader.
                nearPt(arrow.x[1], arrow.y[1], w(P), tol, "arrow tip");
                const auto& lead = at<sxf::LineRec>(i++);
                nearPt(lead.start_x, lead.start_y, w(P), tol, "leader");
                nearPt(lead.end_x, lead.end_y, w(E), tol, "leader");
                if (c.kind == 25) {
                    // To the foot of the frame's second corner on the leader's line.
                    const auto& under = at<sxf::LineRec>(i++);
                    nearPt(under.start_x, under.start_y, w(E), tol, "under");
                    const tagDVT2D d = z->m_pts[4];
                    const double len = std::hypot(d.x, d.y);
                    const tagDVT2D u{d.x / len, d.y / len};
                    const tagDVT2D F = z->m_textBox[1];
                    // Projects the frame corner onto the line through the leader's end. With
                    // direction (1, 0) this is F.x - E.x, so the line ends at (F.x, E.y).
                    // Normalising first keeps the result independent of the direction's length.
                    const double t = (F.x - E.x) * u.x + (F.y - E.y) * u.y;
                    nearPt(under.end_x, under.end_y, w({E.x + t * u.x, E.y + t * u.y}), tol, "under end");
                }
            }
            const QString value = z->ckCalDimzValueStr(grp(), 1);
            const auto texts = all<sxf::TextRec>();
            // The count is one less than the number of lines, hence the 1 added.
            const int nLines = muTxtGetLineCn(value) + 1;
            ASSERT_EQ(int(texts.size()), nLines);
            const _CZlFont& f = z->m_strAttr.m_font;
            if (nLines == 1) {
                nearPt(texts[0].text_x, texts[0].text_y,
                       w({z->m_pts[2].x + f.m_dRefOffX * 2.0, z->m_pts[2].y + f.m_dRefOffY * 2.0}), tol, "value");
                EXPECT_EQ(texts[0].b_pnt, sxffeat::placeToSxf(f.m_byPlace));
            } else {
                // Split values are written at placement 7 whatever the font's own placement is; a
                // single line keeps the font's.
                EXPECT_EQ(texts[0].b_pnt, 7);
                EXPECT_EQ(texts[1].b_pnt, 7);
                const double a = std::atan2(f.m_vtDir.y, f.m_vtDir.x);
                // Only the pitch needs the paper scale here, since the height is read from the
                // record already written.
                const double step = f.m_dLinePitch * 2.0 + texts[0].height;
                // The step is taken at right angles to the text direction: angle 0 moves the
                // second line straight down, 90 degrees moves it to the right.
                nearPt(texts[1].text_x, texts[1].text_y,
                       {texts[0].text_x + step * std::sin(a), texts[0].text_y - step * std::cos(a)}, tol, "second line");
                EXPECT_TRUE(textOf(texts[0].str).startsWith(c.format == 0 ? QStringLiteral("X=") : QStringLiteral("X ")));
            }
            // The value lines take the second colour, the figure the first.
            const int figColour = std::visit([](const auto& r) { return r.color; }, features.front().rec);
            // The first feature can be a circle, a line or a polyline depending on the case, so
            // its colour is fetched through a visitor and stands for the figure's.
            for (const auto& t : texts) EXPECT_NE(t.color, figColour);
        }
    }
}
