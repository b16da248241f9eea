// SXF output of leader lines, leader texts and balloons, read back through the binding and
// the program's reader at several scales.

#include "sxfann_fixture.h"

#include "db/core/circ.h"
#include "db/core/line.h"
#include "db/text/atext.h"
#include "db/text/baln2.h"
#include "db/text/llin.h"
#include "db/text/ltext.h"

#include <algorithm>
#include <cmath>
#include <random>

using namespace sxfanntest;

namespace {

using tvtest::kPi;

const QString kRowBreak = QString(QChar(0xE084));

_CZlFont leadFont(double angle, int place) {
    _CZlFont f;
    f.m_vtDir = {std::cos(angle), std::sin(angle)};
    f.m_dHeight = 3.5;
    f.m_dWidth = 3.0;
    f.m_dLinePitch = 1.5;
    f.m_dCharPitch = 0.5;
    f.m_dSlant = kPi / 2;
    f.m_byPlace = BYTE(place);
    f.m_iFont = 0;
    return f;
}

class LeadSxf : public AnnSxf {
protected:
    // The box of a text at angle 0 in the drawing.
    CKDReg2D box(const QString& text, const _CZlFont& font) {
        _CZlFont f = font;
        CKDReg2D b(0.0, 0.0, 0.0, 0.0);
        QString clean;
        muStrClearCntlCode(text, clean);
        db->ckCalAngle0_TextBox(reinterpret_cast<const char16_t*>(clean.utf16()), &f, &b);
        return b;
    }
    CZlLlin* leaderLine(std::vector<tagDVT2D> pts, int kind, double size) {
        auto* l = make<CZlLlin>(21);
        l->m_pts = std::move(pts);
        l->m_byTermKind = BYTE(kind);
        l->m_dTermSize = size;
        add(l);
        return l;
    }
    CZlLtext* leaderText(const QString& text, const tagDVT2D& tip, const tagDVT2D& knee, double angle, int place) {
        auto* t = make<CZlLtext>(22);
        t->m_font = leadFont(angle, place);
        t->m_vtTip = tip;
        t->m_vtKnee = knee;
        t->m_vtEnd = {knee.x + 20 * std::cos(angle), knee.y + 20 * std::sin(angle)};
        t->m_byTermKind = 1;
        t->m_dTermSize = 3;
        t->m_str = text;
        add(t);
        return t;
    }
    CZlBaln* balloon(int type, const QString& text, const tagDVT2D& tip, const tagDVT2D& centre, double size,
                     double size2, int shape) {
        auto* b = make<CZlBaln>(type);
        b->m_font = leadFont(0.0, 5);
        b->m_vtTip = tip;
        b->m_vtCentre = centre;
        b->m_vtLeadEnd = centre;
        b->m_dSize = size;
        b->m_dSize2 = size2;
        b->m_byKind = BYTE(shape);
        b->m_byTermKind = 4;
        b->m_dTermSize = 2.5;
        b->m_str = text;
        add(b);
        return b;
    }
};

void expectNearAt(double x, double y, const tagDVT2D& want, double tol, const char* what) {
    EXPECT_NEAR(x, want.x, tol) << what;
    EXPECT_NEAR(y, want.y, tol) << what;
}

} // namespace

// A leader line is one label of all its points with no text; the arrow code and size follow
// the terminal kind (kind 0: the dot of 1e-10) and the paper scale.
TEST_F(LeadSxf, LeaderLineIsOneLabelOfAllItsPoints) {
    const struct {
        int kind, code;
        double div; // size = terminal size x paper scale / div
    } kinds[] = {{0, 7, 0.0}, {1, 9, 7.5}, {2, 10, 2.5}, {3, 4, 2.5}, {4, 7, 2.5}, {9, 7, 0.0}};
    for (const double s : tvtest::kScales) {
        for (const auto& k : kinds) {
            SCOPED_TRACE(testing::Message() << "scale " << s << " kind " << k.kind);
            db = sxftest::newDb();
            setPaperScale(2.0);
            const std::vector<tagDVT2D> pts{{s, 2 * s}, {4 * s, 6 * s}, {9 * s, 6 * s}, {9 * s, 6 * s + 1e-9 * s}};
            leaderLine(pts, k.kind, 3.0);
            ASSERT_TRUE(write());
            ASSERT_EQ(featureNames(features), std::vector<std::string>{"LABEL"});
            const auto& r = at<sxf::LabelRec>(0);
            ASSERT_EQ(r.vertex_number, 4);
            ASSERT_EQ(r.vertex_x.size(), 4u);
            for (size_t i = 0; i < 4; ++i) expectNearAt(r.vertex_x[i], r.vertex_y[i], w(pts[i]), 1e-9 * s, "vertex");
            EXPECT_EQ(r.arr_code, k.code);
            EXPECT_DOUBLE_EQ(r.arr_r, k.div > 0 ? 3.0 * 2.0 / k.div : 1e-10);
            EXPECT_EQ(r.text.flg, 0);
            EXPECT_EQ(r.text.font, 0);
            EXPECT_EQ(r.text.str[0], 0);
            EXPECT_EQ(r.text.height, 0.0);
            EXPECT_EQ(r.text.width, 0.0);
        }
    }
}

// A one-line leader text is one label: tip, knee, and the knee moved by the text's width
// toward the shelf end; its text at the knee with the font's placement mapped.
TEST_F(LeadSxf, OneLineLeaderTextIsALabelWithItsShelf) {
    const struct {
        int place, sxfPlace;
        double angle;
    } cases[] = {{1, 1, 0.0}, {7, 3, 0.0}, {3, 7, kPi / 6}, {4, 2, -kPi / 2}};
    for (const double s : {1e-3, 1.0, 1e7}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "scale " << s << " place " << c.place);
            db = sxftest::newDb();
            const tagDVT2D tip{2 * s, 3 * s}, knee{12 * s, 13 * s};
            auto* t = leaderText(QStringLiteral("φ10 穴"), tip, knee, c.angle, c.place);
            ASSERT_TRUE(write());
            ASSERT_EQ(featureNames(features), std::vector<std::string>{"LABEL"});
            const auto& r = at<sxf::LabelRec>(0);
            const CKDReg2D b = box(t->m_str, t->m_font);
            const double wd = b.vmax.x - b.vmin.x;
            const double tol = 1e-9 * std::max(1.0, 20 * s);
            ASSERT_EQ(r.vertex_number, 3);
            expectNearAt(r.vertex_x[0], r.vertex_y[0], w(tip), tol, "tip");
            expectNearAt(r.vertex_x[1], r.vertex_y[1], w(knee), tol, "knee");
            expectNearAt(r.vertex_x[2], r.vertex_y[2],
                       w({knee.x + wd * std::cos(c.angle), knee.y + wd * std::sin(c.angle)}), tol, "shelf");
            EXPECT_EQ(r.arr_code, 9);
            EXPECT_DOUBLE_EQ(r.arr_r, 3.0 / 7.5);
            EXPECT_EQ(r.text.flg, 1);
            EXPECT_EQ(textOf(r.text.str), t->m_str);
            expectNearAt(r.text.text_x, r.text.text_y, w(knee), tol, "text");
            EXPECT_NEAR(r.text.height, b.vmax.y - b.vmin.y, 1e-9);
            EXPECT_NEAR(r.text.width, wd, 1e-9);
            EXPECT_NEAR(r.text.spc, 0.5, 1e-12);
            EXPECT_NEAR(r.text.angle, sxffeat::degrees(c.angle), 1e-9);
            EXPECT_EQ(r.text.b_pnt, c.sxfPlace);
            EXPECT_EQ(r.text.direct, 1);
        }
    }
}

// Further lines of a leader text become a text and an underline each, a line spacing and the
// last written line's height below the line before; empty lines write nothing and take no
// room; CR LF counts as one line end.
TEST_F(LeadSxf, FurtherLinesAreTextsWithUnderlines) {
    const struct {
        QString text;
        std::vector<QString> rest; // the lines written after the label's
    } cases[] = {
        {QStringLiteral("AB") + kRowBreak + QStringLiteral("CDE") + kRowBreak + QStringLiteral("F"), {"CDE", "F"}},
        {QStringLiteral("AB\r\nCDE\r\nF"), {"CDE", "F"}},
        {QStringLiteral("AB\nCDE\rF"), {"CDE", "F"}},
        {QStringLiteral("AB") + kRowBreak + kRowBreak + QStringLiteral("F"), {"F"}},
        {QStringLiteral("AB\r\n\r\n\r\nF") + kRowBreak, {"F"}},
    };
    for (const double s : {1e-3, 1.0, 1e7}) {
        for (const double angle : {0.0, 0.4}) {
            for (const auto& c : cases) {
                SCOPED_TRACE(testing::Message() << "scale " << s << " angle " << angle << " " << c.text.toStdString());
                db = sxftest::newDb();
                setPaperScale(2.0);
                const tagDVT2D knee{12 * s, 13 * s};
                auto* t = leaderText(c.text, {2 * s, 3 * s}, knee, angle, 1);
                ASSERT_TRUE(write());
                std::vector<std::string> names{"LABEL"};
                for (size_t i = 0; i < c.rest.size(); ++i) {
                    names.push_back("TEXT");
                    names.push_back("LINE");
                }
                ASSERT_EQ(featureNames(features), names);
                const auto& label = at<sxf::LabelRec>(0);
                EXPECT_EQ(textOf(label.text.str), QStringLiteral("AB"));
                EXPECT_EQ(label.text.b_pnt, 1);
                // The first line's reference point is the top-left corner of the whole text.
                _CZlFont f = t->m_font;
                const tagDVT2D top = grp()->ckCalChxTextRefVt(
                    knee, angle, reinterpret_cast<const char16_t*>(t->m_str.utf16()), &f, 1, 1);
                const double tol = 1e-9 * std::max(1.0, 20 * s);
                expectNearAt(label.text.text_x, label.text.text_y, w(top), tol, "first");
                const tagDVT2D along{std::cos(angle), std::sin(angle)}, down{std::sin(angle), -std::cos(angle)};
                tagDVT2D prev{label.text.text_x, label.text.text_y};
                double prevHeight = label.text.height;
                EXPECT_NEAR(label.text.spc, 0.5 * 2.0, 1e-12);
                for (size_t i = 0; i < c.rest.size(); ++i) {
                    const auto& tx = at<sxf::TextRec>(1 + 2 * i);
                    const auto& ul = at<sxf::LineRec>(2 + 2 * i);
                    EXPECT_EQ(textOf(tx.str), c.rest[i]);
                    const double step = 1.5 * 2.0 + prevHeight;
                    expectNearAt(tx.text_x, tx.text_y, {prev.x + step * down.x, prev.y + step * down.y}, tol, "line");
                    EXPECT_EQ(tx.b_pnt, 1);
                    EXPECT_EQ(tx.color, label.color);
                    EXPECT_EQ(tx.layer, label.layer);
                    EXPECT_EQ(tx.font, label.text.font);
                    EXPECT_NEAR(tx.spc, 0.5 * 2.0, 1e-12);
                    EXPECT_NEAR(tx.angle, label.text.angle, 1e-12);
                    const CKDReg2D b = box(c.rest[i], t->m_font);
                    EXPECT_NEAR(tx.width, b.vmax.x - b.vmin.x, 1e-9);
                    expectNearAt(ul.start_x, ul.start_y, {tx.text_x, tx.text_y}, tol, "underline start");
                    expectNearAt(ul.end_x, ul.end_y, {tx.text_x + tx.width * along.x, tx.text_y + tx.width * along.y}, tol,
                               "underline end");
                    EXPECT_EQ(ul.type, label.type);
                    prev = {tx.text_x, tx.text_y};
                    prevHeight = tx.height;
                }
            }
        }
    }
}

// Read back by the program, a leader line is a leader line again and a leader text a leader
// text with its first line and the further lines as texts and lines.
TEST_F(LeadSxf, LeadersReadBackAsLeaders) {
    for (const double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(s);
        db = sxftest::newDb();
        const std::vector<tagDVT2D> pts{{0, 0}, {4 * s, 6 * s}, {9 * s, 6 * s}};
        leaderLine(pts, 2, 2.5);
        leaderText(QStringLiteral("上段") + kRowBreak + QStringLiteral("下段"), {2 * s, 3 * s}, {12 * s, 13 * s}, 0.0, 1);
        ASSERT_TRUE(write());
        auto in = sxftest::newDb();
        ASSERT_EQ(in->thisEntGrpRoot()->ckReadSXF(path), 1);
        CZlEntGrp* g = in->thisEntGrpRoot();
        ASSERT_EQ(g->ckGetEntCn(), 4);
        const double tol = 1e-6 * std::max(1.0, s);
        auto* l = dynamic_cast<CZlLlin*>(g->ckGetEntAt(0));
        ASSERT_TRUE(l);
        ASSERT_EQ(l->m_pts.size(), 3u);
        for (size_t i = 0; i < 3; ++i) expectNearAt(l->m_pts[i].x, l->m_pts[i].y, w(pts[i]), tol, "leader point");
        EXPECT_EQ(l->m_byTermKind, 2);
        EXPECT_NEAR(l->m_dTermSize, 2.5, 1e-6);
        auto* t = dynamic_cast<CZlLtext*>(g->ckGetEntAt(1));
        ASSERT_TRUE(t);
        EXPECT_EQ(t->m_str, QStringLiteral("上段"));
        expectNearAt(t->m_vtTip.x, t->m_vtTip.y, w({2 * s, 3 * s}), tol, "tip");
        expectNearAt(t->m_vtKnee.x, t->m_vtKnee.y, w({12 * s, 13 * s}), tol, "knee");
        auto* second = dynamic_cast<CZlAText*>(g->ckGetEntAt(2));
        ASSERT_TRUE(second);
        EXPECT_EQ(second->m_str, QStringLiteral("下段"));
        EXPECT_TRUE(dynamic_cast<CZlLine*>(g->ckGetEntAt(3)));
        in->ckClearSXFCvTab(0);
    }
}

// A circular balloon is a balloon feature whose leader ends on the circle; an empty text is
// written as one space; diameter and terminal sizes follow the paper scale.
TEST_F(LeadSxf, CircularBalloonIsABalloonFeature) {
    for (const double s : {1e-3, 1.0, 1e7}) {
        for (const QString& text : {QStringLiteral("12"), QString()}) {
            SCOPED_TRACE(testing::Message() << "scale " << s << " text " << text.toStdString());
            db = sxftest::newDb();
            setPaperScale(2.0);
            // Diameter 10 s at paper scale 2: radius 10 s; the tip 30 s from the centre.
            const tagDVT2D centre{40 * s, 50 * s}, tip{40 * s - 18 * s, 50 * s - 24 * s};
            auto* b = balloon(23, text, tip, centre, 10 * s, 10 * s, 0);
            ASSERT_TRUE(write());
            ASSERT_EQ(featureNames(features), std::vector<std::string>{"BALLOON"});
            const auto& r = at<sxf::BalloonRec>(0);
            const double tol = 1e-9 * std::max(1.0, 50 * s);
            EXPECT_NEAR(r.radius, 10 * s, tol);
            ASSERT_EQ(r.vertex_number, 2);
            expectNearAt(r.vertex_x[0], r.vertex_y[0], w(tip), tol, "tip");
            // 20 s from the tip toward the centre: on the circle.
            expectNearAt(r.vertex_x[1], r.vertex_y[1], w({tip.x + 12 * s, tip.y + 16 * s}), tol, "leader end");
            expectNearAt(r.center_x, r.center_y, w(centre), tol, "centre");
            EXPECT_EQ(r.arr_code, 7);
            EXPECT_DOUBLE_EQ(r.arr_r, 2.5 * 2.0 / 2.5);
            EXPECT_EQ(r.text.flg, 1);
            EXPECT_EQ(textOf(r.text.str), text.isEmpty() ? QStringLiteral(" ") : text);
            expectNearAt(r.text.text_x, r.text.text_y, w(centre), tol, "text");
            const CKDReg2D bx = box(text.isEmpty() ? QStringLiteral(" ") : text, b->m_font);
            EXPECT_NEAR(r.text.width, bx.vmax.x - bx.vmin.x, 1e-9);
            EXPECT_EQ(r.text.b_pnt, 5);
        }
    }
}

// Balloons of the second kind: in balloon form the feature carries the upper row (placement 2)
// and a divider and a text the lower one (placement 8); with another outline the pieces and a
// label carry the lower row (placement 8) and a text the upper one (placement 2). The text is
// whole again afterwards.
TEST_F(LeadSxf, SecondKindBalloonsSplitTheirRows) {
    const QString both = QStringLiteral("12") + kRowBreak + QStringLiteral("3");
    const struct {
        QString text;
        int shape;
        double size2;
        std::vector<std::string> names;
        QString inFeature, inText; // empty inText: no text written
        int featurePlace, textPlace;
    } cases[] = {
        {both, 0, 10, {"BALLOON", "LINE", "TEXT"}, "12", "3", 2, 8},
        {QStringLiteral("45"), 0, 10, {"BALLOON", "LINE", "TEXT"}, " ", "45", 2, 8},
        {QStringLiteral("12") + kRowBreak, 0, 10, {"BALLOON", "LINE"}, "12", "", 2, 0},
        // The outline's divider is written once (not with the line back that closes its chain).
        {both, 6, 16, {"LINE", "LINE", "LINE", "LINE", "LINE", "LABEL", "TEXT"}, "3", "12", 8, 2},
        {both, 0, 16, {"ARC", "LINE", "ARC", "LINE", "LINE", "LABEL", "TEXT"}, "3", "12", 8, 2},
    };
    for (const double s : {1e-3, 1.0, 1e7}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "scale " << s << " shape " << c.shape << " "
                                            << c.text.toStdString());
            db = sxftest::newDb();
            const tagDVT2D centre{40 * s, 50 * s}, tip{10 * s, 10 * s};
            auto* b = balloon(56, c.text, tip, centre, 10 * s, c.size2 * s, c.shape);
            b->m_vtLeadEnd = {centre.x - 3 * s, centre.y - 4 * s};
            ASSERT_TRUE(write());
            EXPECT_EQ(b->m_str, c.text);
            ASSERT_EQ(featureNames(features), c.names);
            const double tol = 1e-9 * std::max(1.0, 50 * s);
            const size_t f = c.shape == 0 && c.size2 == 10 ? 0 : c.names.size() - 2;
            const sxf::DimText& t = f == 0 ? at<sxf::BalloonRec>(0).text : at<sxf::LabelRec>(f).text;
            EXPECT_EQ(textOf(t.str), c.inFeature);
            EXPECT_EQ(t.b_pnt, c.featurePlace);
            expectNearAt(t.text_x, t.text_y, w(centre), tol, "feature text");
            if (f == 0) {
                // The divider across the centre, as long as the second size.
                const auto& d = at<sxf::LineRec>(1);
                expectNearAt(d.start_x, d.start_y, w({centre.x - 5 * s, centre.y}), tol, "divider start");
                expectNearAt(d.end_x, d.end_y, w({centre.x + 5 * s, centre.y}), tol, "divider end");
            } else {
                const auto& l = at<sxf::LabelRec>(f);
                ASSERT_EQ(l.vertex_number, 2);
                expectNearAt(l.vertex_x[1], l.vertex_y[1], w(b->m_vtLeadEnd), tol, "leader end");
                EXPECT_EQ(l.arr_code, 7);
            }
            if (c.inText.isEmpty()) continue;
            const auto& tx = at<sxf::TextRec>(c.names.size() - 1);
            EXPECT_EQ(textOf(tx.str), c.inText);
            EXPECT_EQ(tx.b_pnt, c.textPlace);
            expectNearAt(tx.text_x, tx.text_y, w(centre), tol, "text");
            const CKDReg2D bx = box(c.inText, b->m_font);
            EXPECT_NEAR(tx.width, bx.vmax.x - bx.vmin.x, 1e-9);
            EXPECT_NEAR(tx.height, bx.vmax.y - bx.vmin.y, 1e-9);
        }
    }
}

// A plain balloon of another outline is written as its pieces and a label carrying its text
// with the font's placement; the pieces join into the outline.
TEST_F(LeadSxf, ShapedBalloonIsItsOutlineAndALabel) {
    for (const double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(s);
        db = sxftest::newDb();
        setPaperScale(2.0);
        const tagDVT2D centre{40 * s, 50 * s};
        auto* b = balloon(23, QStringLiteral("A1"), {10 * s, 10 * s}, centre, 10 * s, 16 * s, 6);
        ASSERT_TRUE(write());
        ASSERT_EQ(featureNames(features), (std::vector<std::string>{"LINE", "LINE", "LINE", "LINE", "LABEL"}));
        // A rectangle of half sizes 8 s by 5 s times the paper scale about the centre.
        const double tol = 1e-9 * std::max(1.0, 50 * s);
        for (size_t i = 0; i < 4; ++i) {
            const auto& l = at<sxf::LineRec>(i);
            const auto& next = at<sxf::LineRec>((i + 1) % 4);
            expectNearAt(l.end_x, l.end_y, {next.start_x, next.start_y}, tol, "chained");
            EXPECT_NEAR(std::fabs(l.start_x - w(centre).x), 16 * s, tol);
            EXPECT_NEAR(std::fabs(l.start_y - w(centre).y), 10 * s, tol);
        }
        const auto& label = at<sxf::LabelRec>(4);
        EXPECT_EQ(textOf(label.text.str), QStringLiteral("A1"));
        EXPECT_EQ(label.text.b_pnt, 5);
        EXPECT_EQ(label.arr_code, 7);
        EXPECT_DOUBLE_EQ(label.arr_r, 2.5 * 2.0 / 2.5);
        EXPECT_EQ(b->m_str, QStringLiteral("A1"));
    }
}

// Read back by the program, a circular balloon is a balloon with its tip, centre and size.
TEST_F(LeadSxf, CircularBalloonReadsBackAsABalloon) {
    for (const double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(s);
        db = sxftest::newDb();
        const tagDVT2D centre{40 * s, 50 * s}, tip{10 * s, 10 * s};
        balloon(23, QStringLiteral("7"), tip, centre, 12 * s, 12 * s, 0);
        ASSERT_TRUE(write());
        auto in = sxftest::newDb();
        ASSERT_EQ(in->thisEntGrpRoot()->ckReadSXF(path), 1);
        CZlEntGrp* g = in->thisEntGrpRoot();
        ASSERT_EQ(g->ckGetEntCn(), 1);
        auto* b = dynamic_cast<CZlBaln*>(g->ckGetEntAt(0));
        ASSERT_TRUE(b);
        const double tol = 1e-6 * std::max(1.0, s);
        expectNearAt(b->m_vtTip.x, b->m_vtTip.y, w(tip), tol, "tip");
        expectNearAt(b->m_vtCentre.x, b->m_vtCentre.y, w(centre), tol, "centre");
        EXPECT_NEAR(b->m_dSize, 12 * s, tol);
        EXPECT_EQ(b->m_str, QStringLiteral("7"));
        in->ckClearSXFCvTab(0);
    }
}

// Texts longer than the 256 bytes of a field are cut between characters, in the label and in
// the further lines.
TEST_F(LeadSxf, LongTextsAreCutBetweenCharacters) {
    const QString wide = QString(200, QChar(0x6F22)); // 400 bytes in the file's code page
    const QString odd = QStringLiteral("a") + wide;    // a cut inside a character would take 257
    leaderText(odd + kRowBreak + wide, {0, 0}, {10, 10}, 0.0, 1);
    ASSERT_TRUE(write());
    ASSERT_EQ(featureNames(features), (std::vector<std::string>{"LABEL", "TEXT", "LINE"}));
    const QString first = textOf(at<sxf::LabelRec>(0).text.str);
    const QString second = textOf(at<sxf::TextRec>(1).str);
    EXPECT_EQ(first, odd.left(128));
    EXPECT_EQ(second, wide.left(128));
}

// Degenerate leaders and balloons still write finite features: a shelf end on the knee runs
// the shelf along the text, a tip on the balloon's centre gives a leader of the radius.
TEST_F(LeadSxf, DegenerateLeadersWriteFiniteFeatures) {
    for (const double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(s);
        db = sxftest::newDb();
        auto* t = leaderText(QStringLiteral("AB"), {s, s}, {5 * s, 5 * s}, kPi / 2, 1);
        t->m_vtEnd = t->m_vtKnee;
        balloon(23, QStringLiteral("1"), {20 * s, 20 * s}, {20 * s, 20 * s}, 4 * s, 4 * s, 0);
        leaderLine({{30 * s, 30 * s}}, 1, 3.0);
        ASSERT_TRUE(write());
        ASSERT_EQ(featureNames(features), (std::vector<std::string>{"LABEL", "BALLOON", "LABEL"}));
        const auto& label = at<sxf::LabelRec>(0);
        const double tol = 1e-9 * std::max(1.0, 30 * s);
        // The shelf goes up, along the text's direction.
        EXPECT_NEAR(label.vertex_x[2], label.vertex_x[1], tol);
        EXPECT_NEAR(label.vertex_y[2] - label.vertex_y[1], label.text.width, tol);
        const auto& b = at<sxf::BalloonRec>(1);
        for (size_t i = 0; i < 2; ++i) EXPECT_TRUE(std::isfinite(b.vertex_x[i]) && std::isfinite(b.vertex_y[i]));
        EXPECT_NEAR(std::hypot(b.vertex_x[1] - b.vertex_x[0], b.vertex_y[1] - b.vertex_y[0]), 2 * s, tol);
        EXPECT_EQ(at<sxf::LabelRec>(2).vertex_number, 1);
    }
}

// Random circular balloons at every scale: the leader ends on the circle, on the line from the
// tip to the centre.
TEST_F(LeadSxf, RandomBalloonLeadersEndOnTheCircle) {
    std::mt19937 rng(145);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (const double s : tvtest::kScales) {
        for (int k = 0; k < 5; ++k) {
            db = sxftest::newDb();
            const double ps = 0.5 + unit(rng) * 10;
            setPaperScale(ps);
            const tagDVT2D centre{s * (unit(rng) * 100 - 50), s * (unit(rng) * 100 - 50)};
            const double size = s * (0.1 + unit(rng) * 10);
            const double R = size * ps / 2;
            // Far away, or just outside the circle.
            const double d = k == 4 ? R * (1 + 1e-9) : R + s * (0.1 + unit(rng) * 100);
            const double a = unit(rng) * 2 * kPi;
            const tagDVT2D tip{centre.x + d * std::cos(a), centre.y + d * std::sin(a)};
            SCOPED_TRACE(testing::Message() << "scale " << s << " paper " << ps << " R " << R << " d " << d);
            balloon(23, QStringLiteral("8"), tip, centre, size, size, 0);
            ASSERT_TRUE(write());
            const auto& b = at<sxf::BalloonRec>(0);
            const double tol = 1e-12 * (std::hypot(centre.x, centre.y) + d) * 10;
            EXPECT_NEAR(b.radius, R, 1e-12 * R);
            const tagDVT2D end{b.vertex_x[1], b.vertex_y[1]};
            EXPECT_NEAR(std::hypot(end.x - b.center_x, end.y - b.center_y), R, tol);
            // On the segment from the tip to the centre.
            const tagDVT2D t{b.vertex_x[0], b.vertex_y[0]};
            const double cross = (end.x - t.x) * (b.center_y - t.y) - (end.y - t.y) * (b.center_x - t.x);
            EXPECT_NEAR(cross / std::max(d, 1e-300), 0.0, tol);
            EXPECT_LE(std::hypot(end.x - t.x, end.y - t.y), d + tol);
        }
    }
}
