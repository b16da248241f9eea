// SXF output of hole symbols and markers, read back through the binding and the program's
// reader at several scales.

#include "sxfann_fixture.h"

#include "db/core/circ.h"
#include "db/core/hole.h"
#include "db/core/line.h"
#include "db/text/atext.h"
#include "db/text/marker2.h"

#include <algorithm>
#include <cmath>
#include <random>

using namespace sxfanntest;

namespace {

using tvtest::kPi;

class HoleSxf : public AnnSxf {
protected:
    CZlHole* hole(const tagDVT2D& c, double r, double angle, double ext) {
        // Pens 2 and 3 of different widths keep their own width codes.
        db->ckGetCZlEnv()->m_dPlotPenWd[1] = 0.5;
        db->ckGetCZlEnv()->m_dPlotPenWd[2] = 0.7;
        auto* h = make<CZlHole>(7);
        h->vc = c;
        h->r = r;
        h->m_dAngle = angle;
        h->m_dExtLen = ext;
        h->m_byLType = 2;
        h->m_byPen1 = 2;
        h->m_byPen2 = 3;
        h->m_mcColor1.setIndex(3);
        h->m_mcColor2.setIndex(5);
        add(h);
        return h;
    }
};

} // namespace

// The circle, four inner lines from the centre to the circle along the turned axes, then four
// outer lines from the circle to the reach (1.1 r, or r + the extension when that is above 0).
TEST_F(HoleSxf, CircleAndEightLinesAlongTheTurnedAxes) {
    const struct {
        double angle, ext, reach; // reach in radii (ext in radii too)
    } cases[] = {{0.0, 0.0, 1.1}, {0.0, 0.3, 1.3}, {kPi / 4, 0.0, 1.1}, {kPi / 6, -0.5, 1.1}, {2 * kPi - 1e-9, 0.0, 1.1}};
    for (const double s : {1e-3, 1.0, 1e7}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "scale " << s << " angle " << c.angle << " ext " << c.ext);
            db = sxftest::newDb();
            const tagDVT2D centre{30 * s, 20 * s};
            const double r = 10 * s;
            hole(centre, r, c.angle, c.ext * r);
            ASSERT_TRUE(write());
            ASSERT_EQ(featureNames(features),
                      (std::vector<std::string>{"CIRCLE", "LINE", "LINE", "LINE", "LINE", "LINE", "LINE", "LINE", "LINE"}));
            const double tol = 1e-9 * s * 30;
            const auto& circ = at<sxf::CircleRec>(0);
            EXPECT_NEAR(circ.center_x, w(centre).x, tol);
            EXPECT_NEAR(circ.center_y, w(centre).y, tol);
            EXPECT_NEAR(circ.radius, r, tol);
            const double cs = std::cos(c.angle), sn = std::sin(c.angle);
            const tagDVT2D dirs[4] = {{cs, sn}, {-cs, -sn}, {-sn, cs}, {sn, -cs}};
            for (int i = 0; i < 8; ++i) {
                const auto& l = at<sxf::LineRec>(size_t(1 + i));
                const tagDVT2D u = dirs[i % 4];
                const double from = i < 4 ? 0.0 : r, to = i < 4 ? r : c.reach * r;
                EXPECT_NEAR(l.start_x, w(centre).x + from * u.x, tol) << i;
                EXPECT_NEAR(l.start_y, w(centre).y + from * u.y, tol) << i;
                EXPECT_NEAR(l.end_x, w(centre).x + to * u.x, tol) << i;
                EXPECT_NEAR(l.end_y, w(centre).y + to * u.y, tol) << i;
                EXPECT_EQ(l.layer, circ.layer);
                EXPECT_NE(l.color, circ.color) << "the cross takes the second colour";
                EXPECT_NE(l.line_width, circ.line_width) << "the cross takes the second pen";
                EXPECT_EQ(l.type, at<sxf::LineRec>(i < 4 ? 1 : 5).type);
            }
            EXPECT_NE(at<sxf::LineRec>(1).type, at<sxf::LineRec>(5).type);
            EXPECT_NE(circ.type, at<sxf::LineRec>(5).type);
        }
    }
}

// Read back by the program, the hole is a circle in its own line type, colour and pen width,
// and eight lines: line type 4 inside, 1 outside, in the second colour and pen width.
TEST_F(HoleSxf, ReadsBackAsACircleAndLinesWithTheirAttributes) {
    hole({5, 5}, 2, kPi / 3, 0.0);
    ASSERT_TRUE(write());
    auto in = sxftest::newDb();
    ASSERT_EQ(in->thisEntGrpRoot()->ckReadSXF(path), 1);
    CZlEntGrp* g = in->thisEntGrpRoot();
    ASSERT_EQ(g->ckGetEntCn(), 9);
    auto* c = dynamic_cast<CZlCirc*>(g->ckGetEntAt(0));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->ckType(), 3);
    EXPECT_EQ(c->m_byLType, 2);
    // Pens come back by their widths (the reader numbers the written widths from pen 1).
    const double* widths = in->ckGetCZlEnv()->m_dPlotPenWd;
    EXPECT_EQ(widths[c->m_byPen1 - 1], 0.5);
    EXPECT_EQ(c->m_mcColor1.Index(0), 3);
    for (int i = 1; i < 9; ++i) {
        auto* l = dynamic_cast<CZlLine*>(g->ckGetEntAt(i));
        ASSERT_TRUE(l) << i;
        EXPECT_EQ(l->m_byLType, i <= 4 ? 4 : 1) << i;
        EXPECT_EQ(widths[l->m_byPen1 - 1], 0.7) << i;
        EXPECT_EQ(l->m_mcColor1.Index(0), 5) << i;
        const double len = std::hypot(l->vt[1].x - l->vt[0].x, l->vt[1].y - l->vt[0].y);
        EXPECT_NEAR(len, i <= 4 ? 2.0 : 0.2, 1e-9) << i;
    }
    in->ckClearSXFCvTab(0);
}

namespace {

class MarkerSxf : public AnnSxf {
protected:
    CZlMarker* marker(int type, const QString& text, const tagDVT2D& at, double size, double size2, int shape,
                      double angle = 0.0) {
        auto* m = make<CZlMarker>(type);
        m->m_font.m_vtDir = {std::cos(angle), std::sin(angle)};
        m->m_font.m_dHeight = 3.5;
        m->m_font.m_dWidth = 3.0;
        m->m_font.m_dSlant = kPi / 2;
        m->m_font.m_byPlace = 5;
        m->m_font.m_iFont = 0;
        m->m_vtPos = at;
        m->m_dSize = size;
        m->m_dSize2 = size2;
        m->m_byKind = BYTE(shape);
        m->m_str = text;
        add(m);
        return m;
    }
};

// The end points of a line or the centre of an arc or circle feature.
std::vector<tagDVT2D> markPoints(const sxfdimtest::Record& f) {
    if (const auto* l = std::get_if<sxf::LineRec>(&f)) return {{l->start_x, l->start_y}, {l->end_x, l->end_y}};
    if (const auto* a = std::get_if<sxf::ArcRec>(&f)) return {{a->center_x, a->center_y}};
    if (const auto* c = std::get_if<sxf::CircleRec>(&f)) return {{c->center_x, c->center_y}};
    return {};
}

} // namespace

// A marker is the pieces of its outline (built at the paper scale, turned by its direction)
// and its text at its point; an empty text writes only the outline.
TEST_F(MarkerSxf, OutlinePiecesAndText) {
    const struct {
        int shape;
        double size2;
        std::vector<std::string> pieces;
    } shapes[] = {
        {0, 8, {"CIRCLE"}},
        {6, 12, {"LINE", "LINE", "LINE", "LINE"}},
        {7, 8, {"LINE", "LINE", "LINE"}},
        {0, 12, {"ARC", "LINE", "ARC", "LINE"}},
        {5, 12, {"LINE", "LINE", "LINE", "LINE", "LINE", "LINE"}},
    };
    for (const double s : {1e-3, 1.0, 1e7}) {
        for (const auto& c : shapes) {
            for (const QString& text : {QStringLiteral("A"), QString()}) {
                for (const double angle : {0.0, kPi / 6}) {
                    SCOPED_TRACE(testing::Message() << "scale " << s << " shape " << c.shape << " text "
                                                    << text.toStdString() << " angle " << angle);
                    db = sxftest::newDb();
                    setPaperScale(2.0);
                    const tagDVT2D pos{30 * s, 40 * s};
                    auto* m = marker(24, text, pos, 8 * s, c.size2 * s, c.shape, angle);
                    ASSERT_TRUE(write());
                    std::vector<std::string> names = c.pieces;
                    if (!text.isEmpty()) names.push_back("TEXT");
                    ASSERT_EQ(featureNames(features), names);
                    // Every piece lies within the outline's reach about the point.
                    const double reach = std::hypot(8.0, c.size2) * s * 2.0 / 2 * 4.0 / 3.0;
                    const double tol = 1e-9 * std::max(1.0, 50 * s);
                    for (size_t i = 0; i < c.pieces.size(); ++i)
                        for (const tagDVT2D& p : markPoints(features[i].rec))
                            EXPECT_LE(std::hypot(p.x - w(pos).x, p.y - w(pos).y), reach + tol) << i;
                    if (c.shape == 0 && c.size2 == 8) {
                        EXPECT_NEAR(at<sxf::CircleRec>(0).radius, 8 * s, tol);
                    }
                    // Lines of an outline without arcs join end to start.
                    if (c.shape == 6 || c.shape == 7 || c.shape == 5)
                        for (size_t i = 0; i < c.pieces.size(); ++i) {
                            const auto& l = at<sxf::LineRec>(i);
                            const auto& next = at<sxf::LineRec>((i + 1) % c.pieces.size());
                            EXPECT_NEAR(l.end_x, next.start_x, tol) << i;
                            EXPECT_NEAR(l.end_y, next.start_y, tol) << i;
                        }
                    if (text.isEmpty()) continue;
                    const auto& t = at<sxf::TextRec>(names.size() - 1);
                    EXPECT_EQ(textOf(t.str), text);
                    EXPECT_NEAR(t.text_x, w(pos).x, tol);
                    EXPECT_NEAR(t.text_y, w(pos).y, tol);
                    EXPECT_EQ(t.b_pnt, 5);
                    EXPECT_NEAR(t.angle, sxffeat::degrees(angle), 1e-9);
                    EXPECT_EQ(m->m_str, text);
                }
            }
        }
    }
}

// Arcs of an upright outline are written from 90 to 270 degrees, turning clockwise (flag 0)
// when the arc starts below its centre and counter-clockwise (flag 1) otherwise: the left end
// counter-clockwise, the right end clockwise.
TEST_F(MarkerSxf, UprightArcEndsTurnOutward) {
    const tagDVT2D pos{30, 40};
    marker(24, QString(), pos, 8, 14, 0);
    ASSERT_TRUE(write());
    const auto arcs = all<sxf::ArcRec>();
    ASSERT_EQ(arcs.size(), 2u);
    for (const auto& a : arcs) {
        EXPECT_EQ(a.start_angle, 90.0);
        EXPECT_EQ(a.end_angle, 270.0);
        EXPECT_NEAR(a.radius, 4.0, 1e-12);
        EXPECT_EQ(a.direction, a.center_x < w(pos).x ? 1 : 0) << a.center_x;
    }
}

// A marker of the second kind writes its outline, its first row (placement 2) and its second
// row (placement 8) at its point, and keeps its whole text; an empty row writes nothing.
TEST_F(MarkerSxf, SecondKindWritesBothRows) {
    const QString brk = QString(QChar(0xE084));
    const struct {
        QString text;
        std::vector<QString> rows;
        std::vector<int> places;
    } cases[] = {
        {QStringLiteral("A") + brk + QStringLiteral("B"), {"A", "B"}, {2, 8}},
        {QStringLiteral("AB"), {"AB"}, {2}},
        {brk + QStringLiteral("B"), {"B"}, {8}},
        {QStringLiteral("A") + brk + QStringLiteral("B") + brk + QStringLiteral("C"), {"A", "B\uE084C"}, {2, 8}},
    };
    for (const double s : {1e-3, 1.0, 1e7}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "scale " << s << " " << c.text.toStdString());
            db = sxftest::newDb();
            const tagDVT2D pos{30 * s, 40 * s};
            auto* m = marker(57, c.text, pos, 8 * s, 8 * s, 0);
            ASSERT_TRUE(write());
            EXPECT_EQ(m->m_str, c.text);
            const auto texts = all<sxf::TextRec>();
            ASSERT_EQ(texts.size(), c.rows.size());
            // The outline of the second kind holds its divider, written once.
            EXPECT_EQ(featureNames(features).front(), "CIRCLE");
            EXPECT_EQ(all<sxf::LineRec>().size(), 1u);
            const double tol = 1e-9 * std::max(1.0, 50 * s);
            for (size_t i = 0; i < texts.size(); ++i) {
                QString clean;
                muStrClearCntlCode(c.rows[i], clean);
                EXPECT_EQ(textOf(texts[i].str), clean);
                EXPECT_EQ(texts[i].b_pnt, c.places[i]);
                EXPECT_NEAR(texts[i].text_x, w(pos).x, tol);
                EXPECT_NEAR(texts[i].text_y, w(pos).y, tol);
            }
        }
    }
}

// A hole of no size writes its nine features at its centre; a marker of no size writes its
// outline there and its text.
TEST_F(MarkerSxf, PointSizedHoleAndMarker) {
    for (const double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(s);
        db = sxftest::newDb();
        auto* h = make<CZlHole>(7);
        h->vc = {10 * s, 10 * s};
        h->r = 0.0;
        h->m_dAngle = 1.0;
        add(h);
        marker(24, QStringLiteral("Z"), {20 * s, 20 * s}, 0.0, 0.0, 6);
        ASSERT_TRUE(write());
        const auto names = featureNames(features);
        ASSERT_EQ(names.size(), 9u + 4u + 1u);
        const double tol = 1e-9 * std::max(1.0, 20 * s);
        for (size_t i = 1; i < 9; ++i) {
            const auto& l = at<sxf::LineRec>(i);
            EXPECT_NEAR(std::hypot(l.end_x - l.start_x, l.end_y - l.start_y), 0.0, tol) << i;
            EXPECT_TRUE(std::isfinite(l.start_x) && std::isfinite(l.end_y));
        }
        EXPECT_EQ(names.back(), "TEXT");
    }
}

// Marker texts longer than the 256 bytes of a field are cut between characters.
TEST_F(MarkerSxf, LongTextIsCutBetweenCharacters) {
    const QString text = QStringLiteral("ab") + QString(200, QChar(0x6F22));
    marker(24, text, {0, 0}, 8, 8, 0);
    ASSERT_TRUE(write());
    EXPECT_EQ(textOf(all<sxf::TextRec>().at(0).str), text.left(129));
}

// Random holes at every scale, near-degenerate extensions and angles among them: the inner
// lines run from the centre to the circle, the outer ones on to the reach, each pair of
// directions opposite and the two axes at right angles.
TEST_F(HoleSxf, RandomHolesKeepTheirCross) {
    std::mt19937 rng(98);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (const double s : tvtest::kScales) {
        for (int k = 0; k < 6; ++k) {
            db = sxftest::newDb();
            const tagDVT2D c{s * (unit(rng) * 200 - 100), s * (unit(rng) * 200 - 100)};
            const double r = s * (0.01 + unit(rng) * 20);
            const double angles[] = {unit(rng) * 2 * kPi, 1e-12, 2 * kPi - 1e-12};
            const double exts[] = {unit(rng) * r, 1e-12 * r, 0.0};
            const double angle = angles[k % 3], ext = exts[(k / 3 + k) % 3];
            SCOPED_TRACE(testing::Message() << "scale " << s << " r " << r << " angle " << angle << " ext " << ext);
            hole(c, r, angle, ext);
            ASSERT_TRUE(write());
            ASSERT_EQ(features.size(), 9u);
            const double reach = ext > 0.0 ? r + ext : 1.1 * r;
            const double tol = 1e-12 * std::max(std::hypot(c.x, c.y), r) + 1e-12;
            tagDVT2D u[4];
            for (int i = 0; i < 4; ++i) {
                const auto& in = at<sxf::LineRec>(size_t(1 + i));
                const auto& out = at<sxf::LineRec>(size_t(5 + i));
                EXPECT_NEAR(in.start_x, c.x - org.x, tol);
                EXPECT_NEAR(in.start_y, c.y - org.y, tol);
                EXPECT_NEAR(std::hypot(in.end_x - in.start_x, in.end_y - in.start_y), r, tol) << i;
                EXPECT_NEAR(out.start_x, in.end_x, tol) << i;
                EXPECT_NEAR(out.start_y, in.end_y, tol) << i;
                EXPECT_NEAR(std::hypot(out.end_x - in.start_x, out.end_y - in.start_y), reach, tol) << i;
                u[i] = {(in.end_x - in.start_x) / r, (in.end_y - in.start_y) / r};
            }
            EXPECT_NEAR(u[0].x + u[1].x, 0.0, 1e-9);
            EXPECT_NEAR(u[2].y + u[3].y, 0.0, 1e-9);
            EXPECT_NEAR(u[0].x * u[2].x + u[0].y * u[2].y, 0.0, 1e-9);
            EXPECT_NEAR(u[0].x * u[2].y - u[0].y * u[2].x, 1.0, 1e-9) << "the second axis a quarter turn on";
        }
    }
}

// Read back by the program, a marker is the lines of its outline and its texts.
TEST_F(MarkerSxf, ReadsBackAsItsOutlineAndTexts) {
    for (const double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(s);
        db = sxftest::newDb();
        const tagDVT2D pos{30 * s, 40 * s};
        marker(57, QStringLiteral("上") + QChar(0xE084) + QStringLiteral("下"), pos, 8 * s, 12 * s, 6);
        ASSERT_TRUE(write());
        auto in = sxftest::newDb();
        ASSERT_EQ(in->thisEntGrpRoot()->ckReadSXF(path), 1);
        CZlEntGrp* g = in->thisEntGrpRoot();
        // Four sides and the divider (once), then the two rows.
        ASSERT_EQ(g->ckGetEntCn(), 7);
        const double tol = 1e-6 * std::max(1.0, s);
        for (int i = 0; i < 5; ++i) {
            auto* l = dynamic_cast<CZlLine*>(g->ckGetEntAt(i));
            ASSERT_TRUE(l) << i;
            for (const tagDVT2D& p : l->vt) {
                EXPECT_LE(std::fabs(p.x - w(pos).x), 6 * s + tol) << i;
                EXPECT_LE(std::fabs(p.y - w(pos).y), 4 * s + tol) << i;
            }
        }
        const QString rows[2] = {QStringLiteral("上"), QStringLiteral("下")};
        for (int i = 0; i < 2; ++i) {
            auto* t = dynamic_cast<CZlAText*>(g->ckGetEntAt(5 + i));
            ASSERT_TRUE(t) << i;
            EXPECT_EQ(t->m_str, rows[i]);
        }
        in->ckClearSXFCvTab(0);
    }
}
