// Figures and drawing of linear dimensions: the pieces per text mode and kind with their
// flag words, the drawing on a recording surface, printing, and a rendered sheet kept as an
// artefact.

#include "tests/db/drawdb_support.h"
#include "tests/db/text_diml_support.h"

#include "db/core/sub_ent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

using namespace drawdbtest;

namespace {

constexpr UINT EXT = CZlDiml::FIG_EXT, LINE = CZlDiml::FIG_LINE, PART = CZlDiml::FIG_PART,
               INNER = CZlDiml::FIG_INNER, LEADER = CZlDiml::FIG_LEADER;

struct Piece {
    int type;
    UINT flags;
    bool operator==(const Piece& o) const { return type == o.type && flags == o.flags; }
};
std::ostream& operator<<(std::ostream& os, const Piece& p) {
    return os << "{" << p.type << ", 0x" << std::hex << p.flags << std::dec << "}";
}

std::vector<Piece> pieces(CZlSubGrp* fig) {
    std::vector<Piece> out;
    if (!fig) return out;
    for (int i = 0; i < fig->ckGetCn(); ++i)
        if (CZlSubEnt* p = fig->ckGetObj(i)) out.push_back({p->ckType(), UINT(p->m_nVal)});
    return out;
}

class DimlDraw : public DrawDb {
protected:
    void SetUp() override {
        DrawDb::SetUp();
        CZlEnv* env = base.ckGetCZlEnv();
        env->kSetEnvDimMode_sstd(0);
        env->kSetEnvDimMode_srun(0);
        env->m_dDimTxtOff = 1.0;
    }
    CZlDiml* dim(const tagDVT2D& a, const tagDVT2D& b, const tagDVT2D& at, int kind = 0, double span = 0.0,
                 const tagDVT2D* dir = nullptr) {
        CZlDiml* d = dimltest::makeDiml(root(), a, b, at, kind, span, dir);
        static_cast<_CZlEntAttr&>(*d) = attr(1);
        // A Qt font: its characters are drawn without the stroke-font files.
        d->m_strAttr.m_font.m_iFont = 2;
        d->ckChxEntPnt(root(), nullptr, 1, nullptr);
        d->ckCalReg2D(nullptr, root());
        return d;
    }
    // A fresh figure of d after a full re-computation.
    std::vector<Piece> figure(CZlDiml* d) {
        d->ckChxEntPnt(root(), nullptr, 1, nullptr);
        d->ckCalReg2D(nullptr, root());
        return pieces(d->m_pDrawFig.get());
    }
};

// The figure pieces by standard and run text mode, mark side and leader mode, with the flag
// words that selection and clip texts read.
TEST_F(DimlDraw, FigurePiecesCarryTheirFlagWords) {
    const int L = 257, M = 263, PL = 264;
    struct Case {
        const char* name;
        int kind, std, run, inside, leader;
        std::vector<Piece> want;
    } cases[] = {
        {"mode 0 inside", 0, 0, 0, 1, 0, {{L, EXT}, {L, LINE}, {L, EXT}, {M, 0}, {M, 0}}},
        {"mode 0 outside", 0, 0, 0, 0, 0,
         {{L, EXT}, {L, PART}, {L, PART}, {L, INNER}, {L, INNER}, {L, EXT}, {L, LINE}, {M, 0}, {M, 0}}},
        {"mode 1 inside", 0, 1, 0, 1, 0, {{L, EXT}, {L, PART}, {L, PART}, {L, EXT}, {M, 0}, {M, 0}}},
        {"mode 2 inside", 0, 2, 0, 1, 0, {{L, EXT}, {L, PART}, {L, PART}, {L, EXT}, {M, 0}, {M, 0}}},
        {"mode 3 horizontal", 0, 3, 0, 1, 0, {{L, EXT}, {L, LINE}, {L, EXT}, {L, LINE}, {M, 0}, {M, 0}}},
        {"run mode 0", 3, 0, 0, 1, 0, {{L, 0}, {L, EXT}, {M, 0}}},
        {"run mode 1", 3, 0, 1, 1, 0, {{L, EXT}, {L, LINE}, {L, EXT}, {M, 0}, {M, 0}}},
        {"free leader", 0, 0, 0, 1, 2, {{L, EXT}, {L, LINE}, {L, EXT}, {PL, LEADER}, {M, 0}, {M, 0}, {M, 0}}},
        {"parallel leader", 0, 0, 0, 1, 4, {{L, EXT}, {L, LINE}, {L, EXT}, {L, INNER}, {M, 0}, {M, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CZlEnv* env = base.ckGetCZlEnv();
        env->kSetEnvDimMode_sstd(c.std);
        env->kSetEnvDimMode_srun(c.run);
        std::unique_ptr<CZlDiml, CKObjZilDel> d(dim({0, 0}, {100, 0}, {50, 20}, c.kind));
        d->m_dimAttr.m_byLeaderTerm = 1;
        if (c.inside) d->m_dimAttr.kmDimA_SetInsideDir();
        else d->m_dimAttr.kmDimA_SetOutsideDir();
        if (c.leader == 2 || c.leader == 3) {
            d->m_diml.pts[12] = {70, 40};
            d->ckCalRefOffset_LlinFree(&base, {1, 0});
        } else if (c.leader >= 4) {
            tagDVT2D start;
            d->ckCalRefOffset_LlinParl(&base, {130, 25}, &start);
        }
        EXPECT_EQ(figure(d.get()), c.want);
        EXPECT_FALSE(d->m_strAttr.m_str.isEmpty());
    }
}

// A stored kind 44 is drawn as kind 0 in text mode 0 (whatever the drawing's mode) and is
// kind 0 afterwards.
TEST_F(DimlDraw, StoredKind44DrawsAsKind0) {
    base.ckGetCZlEnv()->kSetEnvDimMode_sstd(2);
    auto* d = new CZlDiml();
    std::unique_ptr<CZlDiml, CKObjZilDel> own(d);
    d->m_dimAttr.m_byKind = 44;
    d->m_dimAttr.ckSetDimA_sw1(1);
    d->m_dimAttr.ckSetDimA_sw2(1);
    d->m_dimAttr.kmDimA_SetInsideDir();
    d->m_dimAttr.m_byTermStart = d->m_dimAttr.m_byTermEnd = 1;
    d->m_strAttr.m_font = texttest::strokeFont(3.5, 3.5, 0.0, 1.0, 4);
    d->m_diml.termLengthStart = d->m_diml.termLengthEnd = 3;
    tagDVT2D* p = d->m_diml.pts;
    p[0] = {0, 0};
    p[1] = {100, 0};
    p[2] = {50, 20};
    p[3] = {150, 20};
    p[5] = p[2];
    d->ckChxEntPnt(root(), nullptr, 0, nullptr);
    EXPECT_EQ(d->m_dimAttr.m_byKind, 44);
    d->ckCalReg2D(nullptr, root());
    EXPECT_EQ(d->m_dimAttr.m_byKind, 0);
    // Mode 0 with the marks inside: one whole line, no gap for the text.
    const int L = 257, M = 263;
    const std::vector<Piece> want = {{L, EXT}, {L, LINE}, {L, EXT}, {M, 0}, {M, 0}};
    EXPECT_EQ(pieces(d->m_pDrawFig.get()), want);
    EXPECT_TRUE(dimltest::near(p[4], {0, 20}));
    EXPECT_TRUE(dimltest::near(p[5], {100, 20}));
    // Drawn again it follows the drawing's mode 2: a gap for the text.
    EXPECT_EQ(figure(d).size(), 6u);
}

// A text longer than the dimension line (mode 2, horizontal) adds the whole line; the run
// dimension's line starts before its text.
TEST_F(DimlDraw, NarrowDimensionsAndRunLines) {
    base.ckGetCZlEnv()->kSetEnvDimMode_sstd(2);
    std::unique_ptr<CZlDiml, CKObjZilDel> narrow(dim({0, 0}, {0.5, 0}, {0.25, 20}));
    narrow->m_dimAttr.kmDimA_SetInsideDir();
    const std::vector<Piece> got = figure(narrow.get());
    ASSERT_FALSE(got.empty());
    int whole = 0;
    for (const Piece& p : got) whole += p.flags == LINE;
    EXPECT_GE(whole, 1);

    base.ckGetCZlEnv()->kSetEnvDimMode_sstd(0);
    std::unique_ptr<CZlDiml, CKObjZilDel> run(dim({0, 0}, {100, 0}, {50, 20}, 3));
    run->m_dimAttr.kmDimA_SetInsideDir();
    figure(run.get());
    CZlSubEnt* first = run->m_pDrawFig->ckGetObj(0);
    tagDVT2D* ends = first->ckGetTermVt();
    ASSERT_NE(ends, nullptr);
    EXPECT_LT(ends[0].x, 100.0);
    EXPECT_NEAR(ends[1].x, 100.0, 1e-12);
}

// Drawing on the recording surface: the figure's lines and marks, then the text.
TEST_F(DimlDraw, DrawsFigureAndTextOnTheSurface) {
    CZlDiml* d = dim({-50, 0}, {50, 0}, {0, 20});
    d->m_dimAttr.kmDimA_SetInsideDir();
    add(d);
    view(CRect(0, 0, 800, 600));
    kdc.kBeginDraw();
    ASSERT_TRUE(d->ckDrawAttrA(&kdc, &base, 1));
    EXPECT_EQ(d->ckDraw(&kdc), 1);
    kdc.kEndDraw();
    int lines = 0, arrows = 0;
    for (const CDrawRecord& r : recs()) {
        lines += r.kind == CDrawRecord::LINE;
        arrows += r.kind == CDrawRecord::POLYGON;
    }
    // Two extension lines and the dimension line, two filled arrows, then the value text's
    // strokes.
    EXPECT_GE(lines, 3);
    EXPECT_EQ(arrows, 2);
    EXPECT_GT(recs().size(), 5u);
    // The dimension line itself: from (-50, 20) to (50, 20), device (200, 220)-(600, 220).
    bool found = false;
    for (const CDrawRecord& r : recs())
        if (r.kind == CDrawRecord::LINE && r.pts.size() == 2) {
            const CPoint a = r.pts[0], b = r.pts[1];
            found = found || (std::min(a.x, b.x) == 200 && std::max(a.x, b.x) == 600 && a.y == 220 && b.y == 220);
        }
    EXPECT_TRUE(found);
    EXPECT_EQ(d->ckDrawFig(&kdc), 1);
}

// Printing turns figure and text box rigidly by minus the print angle about the print
// origin; a later re-computation puts them back.
TEST_F(DimlDraw, PrintTurnsFigureAndText) {
    CZlDiml* d = dim({0, 0}, {100, 0}, {50, 20});
    d->m_dimAttr.kmDimA_SetInsideDir();
    add(d);
    d->ckCalReg2D(nullptr, root());
    tagDVT2D box[4];
    std::copy(d->m_textBox, d->m_textBox + 4, box);
    const double angle = std::numbers::pi / 2;
    const tagDVT2D c{10, 5};
    d->ckPrintCalcFig(&c, std::sin(-angle), std::cos(-angle), root());
    // (x, y) turned by -90 degrees about c: (c.x + (y - c.y), c.y - (x - c.x)).
    auto turned = [&](const tagDVT2D& p) { return tagDVT2D{c.x + (p.y - c.y), c.y - (p.x - c.x)}; };
    const std::vector<Piece> got = pieces(d->m_pDrawFig.get());
    ASSERT_GE(got.size(), 2u);
    tagDVT2D* line = d->m_pDrawFig->ckGetObj(1)->ckGetTermVt();
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(dimltest::near(line[0], turned({0, 20}), 1e-9));
    EXPECT_TRUE(dimltest::near(line[1], turned({100, 20}), 1e-9));
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(dimltest::near(d->m_textBox[i], turned(box[i]), 1e-9)) << i;
    d->coInvalidate();
    d->ckCalReg2D(nullptr, root());
    line = d->m_pDrawFig->ckGetObj(1)->ckGetTermVt();
    EXPECT_TRUE(dimltest::near(line[0], {0, 20}, 1e-9));
}

// A small sheet of linear dimensions drawn through the drawing of the database; every pixel
// painted lies inside some dimension's region. Kept as an artefact.
TEST_F(DimlDraw, SheetOfLinearDimensionsRenders) {
    const tagDVT2D x{1, 0}, y{0, 1};
    std::vector<CZlDiml*> dims;
    auto put = [&](CZlDiml* d) {
        add(d);
        dims.push_back(d);
    };
    // A horizontal and a vertical dimension of a rectangle, an oblique one, a chain of run
    // dimensions, a slanted one, one with a free leader and one with two lines of text.
    put(dim({-80, 40}, {-10, 40}, {-45, 55}, 0, 0.0, &x));
    put(dim({-10, 40}, {-10, -10}, {5, 15}, 0, 0.0, &y));
    put(dim({-80, -10}, {-40, -50}, {-80, -35}));
    CZlDiml* run1 = dim({10, -40}, {40, -40}, {25, -55}, 3, 0.0, &x);
    run1->m_dimAttr.m_byTermStart = 3;
    run1->_ckRePutCZlDimAttr(1, 0, 0.0);
    // The run's origin on the base line.
    run1->m_diml.pts[11] = run1->m_diml.pts[2];
    run1->ckChxEntPnt(root(), nullptr, 1, nullptr);
    put(run1);
    CZlDiml* run2 = dim({10, -40}, {80, -40}, {45, -55}, 4, 0.0, &x);
    run2->_ckRePutCZlDimAttr(1, 1, 0.0);
    run2->m_diml.pts[11] = run1->m_diml.pts[11];
    run2->ckChxEntPnt(root(), nullptr, 1, nullptr);
    put(run2);
    CZlDiml* slant = dim({20, 10}, {80, 10}, {50, 30}, 6, 0.0, &x);
    slant->m_diml.slantAngle = 0.3;
    slant->ckChxEntPnt(root(), nullptr, 1, nullptr);
    put(slant);
    CZlDiml* leader = dim({20, 50}, {60, 50}, {40, 60}, 0, 0.0, &x);
    leader->m_dimAttr.m_byLeaderTerm = 3;
    leader->m_diml.pts[12] = {75, 70};
    leader->ckCalRefOffset_LlinFree(&base, {1, 0});
    leader->ckChxEntPnt(root(), nullptr, 1, nullptr);
    put(leader);
    // Two lines of text.
    CZlDiml* two = dim({-30, -60}, {10, -60}, {-10, -68}, 0, 0.0, &x);
    two->m_dimAttr.ckSetDimA_textFlag(1);
    two->m_dimAttr.ckSetDimAEx_MLAnnotate(1);
    two->m_strAttr.m_str = QStringLiteral("40\r\nTYP");
    two->ckChxEntPnt(root(), nullptr, 1, nullptr);
    put(two);
    for (CZlDiml* d : dims)
        d->ckCalReg2D(nullptr, root());

    const QImage image = renderRoot("linear_dimensions.png");
    std::vector<CKDReg2D> regions;
    for (CZlDiml* d : dims) regions.push_back(d->m_reg);
    const auto [painted, outside] = paintedOutside(image, regions, 3);
    EXPECT_GT(painted, 500);
    EXPECT_EQ(outside, 0);
}

// Printing leaves nothing turned behind: the screen draws the dimension where it is.
TEST_F(DimlDraw, PrintingLeavesTheScreenFigureInPlace) {
    CZlDiml* d = dim({-50, 0}, {50, 0}, {0, 20});
    d->m_dimAttr.kmDimA_SetInsideDir();
    add(d);
    const double angle = std::numbers::pi / 2;
    const tagDVT2D org{0, 0};
    base.ckSetPrintOrgVt(&org);
    base._ckPrnSheetDispOn(1);
    base.ckSetPrintAngle(&angle);
    double got = 0;
    base.ckGetPrintAngle(&got);
    ASSERT_EQ(got, angle);
    CDeviceInfo info;
    info.horzRes = info.vertRes = 800;
    info.horzSizeMM = info.vertSizeMM = 200;
    info.technology = DT_RASPRINTER;
    info.printing = true;
    CRecordDC printer(info);
    CKDC pdc;
    pdc.kInit(400, 300, 4, -4);
    pdc.kOnViewDraw(nullptr, &printer, CRect(0, 0, 800, 600), CRect(0, 0, 800, 600));
    pdc.coSetDbBase(&base);
    pdc.coSetEntGrp(root());
    ASSERT_TRUE(pdc.IsPrinting());
    pdc.kBeginDraw();
    EXPECT_EQ(d->ckDraw(&pdc), 1);
    pdc.kEndDraw();
    EXPECT_FALSE(printer.records().empty());

    view(CRect(0, 0, 800, 600));
    kdc.kBeginDraw();
    EXPECT_EQ(d->ckDrawFig(&kdc), 1);
    kdc.kEndDraw();
    bool onScreen = false;
    for (const CDrawRecord& r : recs())
        if (r.kind == CDrawRecord::LINE && r.pts.size() == 2)
            onScreen = onScreen || (r.pts[0].y == 220 && r.pts[1].y == 220 &&
                                    std::min(r.pts[0].x, r.pts[1].x) == 200);
    EXPECT_TRUE(onScreen);
}

// Clip texts split figure and text over the passes of the surface.
TEST_F(DimlDraw, ClipTextPasses) {
    CZlDiml* d = dim({-50, 0}, {50, 0}, {0, 20});
    d->m_strAttr.m_font._ckSetClipTextOn();
    add(d);
    ASSERT_EQ(d->ckIsClipText(), 1);
    auto count = [&](int pass) {
        view(CRect(0, 0, 800, 600));
        kdc.m_iDrawClipText = pass;
        kdc.kBeginDraw();
        d->ckDraw(&kdc);
        kdc.kEndDraw();
        int figure = 0, text = 0;
        for (const CDrawRecord& r : recs()) {
            figure += r.kind == CDrawRecord::LINE || r.kind == CDrawRecord::POLYGON;
            text += r.kind == CDrawRecord::TEXT;
        }
        return std::pair{figure, text};
    };
    const auto figOnly = count(1), textOnly = count(2), both = count(3);
    EXPECT_GT(figOnly.first, 0);
    EXPECT_EQ(figOnly.second, 0);
    EXPECT_EQ(textOnly.first, 0);
    EXPECT_GT(textOnly.second, 0);
    EXPECT_EQ(both.first, figOnly.first);
    EXPECT_EQ(both.second, textOnly.second);
}

// Several lines: the box holds both lines and keeps the single line's top; a one-line text
// stays where the single-line rule puts it.
TEST_F(DimlDraw, MultiLineTextBox) {
    std::unique_ptr<CZlDiml, CKObjZilDel> d(dimltest::makeDiml(root(), {0, 0}, {100, 0}, {50, 20}));
    d->m_dimAttr.ckSetDimA_textFlag(1);
    d->m_strAttr.m_str = QStringLiteral("ABC");
    d->ckChxEntPnt(root(), nullptr, 1, nullptr);
    d->ckCalReg2D(nullptr, root());
    tagDVT2D one[4];
    std::copy(d->m_textBox, d->m_textBox + 4, one);
    const double h = one[3].y - one[0].y;
    ASSERT_GT(h, 0);

    d->m_dimAttr.ckSetDimAEx_MLAnnotate(1);
    ASSERT_EQ(d->ckIsMLAExec(root()), 1);
    tagDVT2D single[4];
    d->ckCalDimTextBox(root(), d->ckGetVtVal(), 0, single);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(dimltest::near(single[i], one[i], 1e-9)) << i;

    d->m_strAttr.m_str = QStringLiteral("ABC\r\nDEF");
    tagDVT2D two[4];
    d->ckCalDimTextBox(root(), d->ckGetVtVal(), 0, two);
    // The first line above the dimension line as a single line is, the second one below it:
    // the reference offset r0 = 1 (the text offset) on both sides and the line gap 1 between
    // them, so the box is 2h + 1 + 2 r0 high under the single line's top.
    EXPECT_NEAR(two[3].y - two[0].y, 2 * h + 3, 1e-9);
    EXPECT_NEAR(two[3].y, one[3].y, 1e-9);
    // Each line's box as it is drawn lies inside.
    std::vector<QString> lines;
    std::vector<_CZlFont> fonts;
    d->_ckMLALineFonts(&base, d->m_strAttr.m_str, d->m_strAttr.m_font, lines, fonts);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NEAR(20 + fonts[1].m_dRefOffY, two[0].y, 1e-9);
    // The multi-line drawing draws each line.
    d->m_strAttr.m_font.m_iFont = 2;
    add(d.release());
}

} // namespace
