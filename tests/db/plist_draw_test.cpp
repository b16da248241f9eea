// Parts-list drawing and decomposition: frame, bound and ruled lines by the display switches
// and the display filter, cell texts shrunk and spread, the lines handed to the export hooks,
// the decomposed lines and texts where the table draws them, and a picture of a table.

#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/core/filter_state.h"
#include "db/core/line.h"
#include "db/draw/draw_db.h"
#include "db/text/atext.h"
#include "db/text/text_measure.h"
#include "font/tv_font.h"
#include "tests/support/test_env.h"
#include "tests/db/copy_support.h"
#include "tests/db/drawdb_support.h"
#include "tests/db/plist_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <set>
#include <utility>

using plisttest::cols;
using plisttest::Owned;
using plisttest::table;

namespace {

class PlistDraw : public drawdbtest::DrawDb {
protected:
    void SetUp() override {
        DrawDb::SetUp();
        TvSetFontDirPath((tvtest::builtDataDir() + "/font").toStdU16String().c_str());
    }
    // Drawn line primitives by pen colour (palette index of the table's parts).
    std::map<COLORREF, int> linesByColour() const {
        std::map<COLORREF, int> n;
        for (const CDrawRecord& r : recs())
            if (r.kind == CDrawRecord::LINE) ++n[r.pen.color()];
            else if (r.kind == CDrawRecord::POLYLINE) n[r.pen.color()] += int(r.pts.size()) - 1;
        return n;
    }
    int drawn(CZlPlist* t) {
        rec.clear();
        view(CRect(0, 0, 800, 600));
        return t->ckDrawFig(&kdc);
    }
};

} // namespace

// Frame 4, bound 1, ruled rows - 2 + columns - 1; one row has no row lines, one column no
// column lines; a switch off or a part the display filter hides draws none of that part.
TEST_F(PlistDraw, LinesBySwitchesAndFilter) {
    struct Case {
        const char* why;
        int rows, columns;
        BYTE disp;
        int hideColour; // palette index hidden by the display filter (0 none)
        int frame, bound, rule;
    } cases[] = {
        {"3 x 4 table", 4, 3, 0x1F, 0, 4, 1, 2 + 2},
        {"one row", 1, 3, 0x1F, 0, 4, 1, 0 + 2},
        {"one column", 4, 1, 0x1F, 0, 4, 1, 2 + 0},
        {"no ruled lines", 4, 3, 0x17, 0, 4, 1, 0},
        {"frame switched off", 4, 3, 0x1B, 0, 0, 1, 4},
        {"bound line switched off", 4, 3, 0x0F, 0, 4, 0, 4},
        {"ruled lines hidden by the filter", 4, 3, 0x1F, 4, 4, 1, 0},
        {"frame hidden by the filter", 4, 3, 0x1F, 1, 0, 1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::vector<double> widths(size_t(c.columns), 10.0);
        std::vector<tagZlPLISTCOL> cs;
        for (double w : widths)
            cs.push_back({w, 1, 0});
        Owned t(table(c.rows, cs, QString()));
        t->m_byDisp = c.disp;
        _CZlFilterECPLLG& f = base.theFilterDisp();
        std::fill(std::begin(f.m_byColor), std::end(f.m_byColor), BYTE(1));
        if (c.hideColour) f.m_byColor[c.hideColour - 1] = 0;
        f.m_iColorOn = c.hideColour ? 1 : 0;
        ASSERT_EQ(drawn(t.get()), 1);
        std::map<COLORREF, int> n = linesByColour();
        EXPECT_EQ(n[rgb(1)], c.frame);
        EXPECT_EQ(n[rgb(5)], c.bound);
        EXPECT_EQ(n[rgb(4)], c.rule);
        // The geometry: a one-row table has no row lines, a one-column table no column lines.
        tagDVT2D box[4];
        t->coCalCorners(1.0, box);
        std::vector<tagDVT2D> r;
        t->coGetRuleLns(box, 1.0, r);
        EXPECT_EQ(int(r.size()) / 2, std::max(c.rows - 2, 0) + c.columns - 1);
        f.m_iColorOn = 0;
    }
}

// The bound line lies one title row height inside the title side; row lines one pitch apart
// from it away from the title; column lines at the running widths.
TEST_F(PlistDraw, LineGeometry) {
    for (int bottom : {0, 1}) {
        Owned t(plisttest::table3x4({5, 5}));
        t->m_byTitleBottom = BYTE(bottom);
        tagDVT2D c[4], b[2];
        t->coCalCorners(2.0, c);
        t->coGetBoundLn(c, 2.0, b);
        const double H = 2.0 * (8 + 18);
        const double by = bottom ? 5 + 16 : 5 + H - 16;
        EXPECT_NEAR(b[0].y, by, 1e-12);
        EXPECT_NEAR(b[1].y, by, 1e-12);
        EXPECT_NEAR(b[1].x - b[0].x, 2.0 * 58, 1e-12);
        std::vector<tagDVT2D> r;
        t->coGetRuleLns(c, 2.0, r);
        ASSERT_EQ(r.size(), 8u);
        EXPECT_NEAR(r[0].y, by + (bottom ? 12 : -12), 1e-12);
        EXPECT_NEAR(r[2].y, by + (bottom ? 24 : -24), 1e-12);
        EXPECT_NEAR(r[4].x, 5 + 24, 1e-12);
        EXPECT_NEAR(r[6].x, 5 + 84, 1e-12);
        EXPECT_NEAR(r[7].y - r[6].y, H, 1e-12);
    }
}

// A text wider than its cell gets a smaller font that fits; with alignment 3 a short text's
// characters spread over the cell; offsets and placement codes by alignment.
TEST_F(PlistDraw, CellTextPreparation) {
    Owned t(table(2, cols({20, 20, 20, 20}, 0, 0), QString()));
    t->ckGetCol(1)->m_byValueAlign = 1;
    t->ckGetCol(2)->m_byValueAlign = 2;
    t->ckGetCol(3)->m_byValueAlign = 3;
    for (double s : {1e-3, 1.0, 250.0, 1e7}) {
        SCOPED_TRACE(s);
        struct Case {
            int col;
            const char16_t* text;
            int code;
        } cases[] = {{0, u"ab", 2}, {1, u"ab", 5}, {2, u"ab", 8}, {3, u"ab", 5}};
        for (const Case& c : cases) {
            _CZlFont f = t->m_fontValue;
            f.ckScaleFont(s);
            tagDVT2D off{};
            const int n = int(std::u16string(c.text).size());
            ASSERT_EQ(t->ckPreCellStrAttr(&base, n + 1, c.text, s, 1, c.col, &f, &off), c.code);
            EXPECT_EQ(f.m_byPlace, c.code);
            EXPECT_NEAR(off.y, 3 * s, 1e-12 * s);
            const double m = 0.5 * 2.5 * s;
            const double want = c.code == 2 ? m : c.code == 8 ? 20 * s - m : 10 * s;
            EXPECT_NEAR(off.x, want, 1e-9 * s);
            EXPECT_NEAR(f.m_dHeight, 2.5 * s, 1e-12 * s);
            if (c.col == 3)
                EXPECT_GT(f.m_dCharPitch, 0.5 * s + 1.0 * s); // spread over the cell
            else
                EXPECT_NEAR(f.m_dCharPitch, 0.5 * s, 1e-12 * s);
        }
        // A long text in a 20 mm cell: shrunk until it fits, narrower than the cell.
        const std::u16string longText = u"A much longer cell text than fits";
        _CZlFont f = t->m_fontValue;
        f.ckScaleFont(s);
        tagDVT2D off{};
        t->ckPreCellStrAttr(&base, int(longText.size()) + 1, longText.c_str(), s, 1, 0, &f, &off);
        EXPECT_LT(f.m_dWidth, 2.5 * s * 0.7);
        tyTEXTVOL vol;
        base._ckGetTextVolume(int(longText.size()) + 1, longText.c_str(), &f, &vol, 0, 0);
        EXPECT_LE(vol.m_dWidth, 20 * s * (1 + 1e-9));
        // Too low a row: the height shrinks too.
        _CZlFont tall = t->m_fontValue;
        tall.m_dHeight = tall.m_dWidth = 12.0;
        tall.ckScaleFont(s);
        t->ckPreCellStrAttr(&base, 3, u"ab", s, 1, 1, &tall, &off);
        EXPECT_LE(tall.m_dHeight, 6.0 * s * (1 + 1e-9));
    }
    tagDVT2D off{};
    _CZlFont f = t->m_fontValue;
    EXPECT_EQ(t->ckPreCellStrAttr(&base, 3, u"ab", 1.0, 1, 4, &f, &off), 0);
    EXPECT_EQ(t->ckPreCellStrAttr(nullptr, 3, u"ab", 1.0, 1, 0, &f, &off), 0);
}

// Which cells are drawn: titles with bit 0, values with bit 1 (the first value cell ends the
// walk without it), none for an empty text; cells past the columns or rows are not drawn.
TEST_F(PlistDraw, CellTextsBySwitches) {
    Owned t(table(3, cols({10, 10}), QStringLiteral("A\tB\tC\r\n1\t2\r\n3\r\n4")));
    auto texts = [&](int titles, int values) {
        QStringList out;
        for (const CZlPlist::CellText& c : t->coGetCellTexts(&base, titles, values))
            out << c.text;
        return out.join(QLatin1Char(','));
    };
    EXPECT_EQ(texts(1, 1), QStringLiteral("A,B,1,2,3"));
    EXPECT_EQ(texts(1, 0), QStringLiteral("A,B"));
    EXPECT_EQ(texts(0, 1), QStringLiteral("1,2,3"));
    EXPECT_EQ(texts(0, 0), QString());
    rec.clear();
    view(CRect(0, 0, 800, 600));
    t->m_byDisp = 0x1C;
    EXPECT_EQ(t->ckDrawStr(&kdc), 0);
    t->m_byDisp = 0x1F;
    EXPECT_EQ(t->ckDrawStr(&kdc), 1);
    EXPECT_FALSE(recs().empty());
    t->m_str.clear();
    EXPECT_EQ(t->ckDrawStr(&kdc), 0);
}

// The cell texts asked for within a window (the screen's update rectangle) are those of the
// full list whose rows come near it: every cell whose reference point lies in the window is
// kept, nothing else appears, at sizes from 1e-3 to 1e7, turned, with the title either end,
// and for a point-sized window and one far away.
TEST_F(PlistDraw, CellTextsWithinAWindowKeepEveryCellInside) {
    std::mt19937 rng(2024);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (double k : {1e-3, 1.0, 1e3, 1e7}) {
        int culled = 0;
        for (int trial = 0; trial < 12; ++trial) {
            SCOPED_TRACE(testing::Message() << "size " << k << " trial " << trial);
            QStringList lines;
            for (int r = 0; r < 30; ++r)
                lines << QStringLiteral("t%1a\tt%1b\tt%1c").arg(r);
            Owned t(table(30, cols({12.0 * k, 30.0 * k, 16.0 * k}), lines.join(QStringLiteral("\r\n")),
                          {k * (unit(rng) - 0.5) * 100.0, k * (unit(rng) - 0.5) * 100.0}));
            t->m_dTitleH *= k;
            t->m_dPitch *= k;
            t->m_fontTitle.ckScaleFont(k);
            t->m_fontValue.ckScaleFont(k);
            const double a = trial % 3 == 0 ? 0.0 : unit(rng) * 6.283185307179586;
            t->m_fontTitle.m_vtDir = t->m_fontValue.m_vtDir = {std::cos(a), std::sin(a)};
            t->m_byTitleBottom = BYTE(trial % 2);
            const std::vector<CZlPlist::CellText> all = t->coGetCellTexts(&base, 1, 1);
            ASSERT_EQ(all.size(), 90u);
            CKDReg2D box;
            box.kPreReg();
            for (const CZlPlist::CellText& c : all) box.kExpand(c.ref);
            const double side = trial == 11 ? 0.0 : std::pow(10.0, unit(rng) * 3.0 - 2.0) * (box.dx() + box.dy());
            const tagDVT2D mid{box.vmin.x + unit(rng) * box.dx(), box.vmin.y + unit(rng) * box.dy()};
            CKDReg2D window(mid.x - side / 2, mid.y - side / 2, mid.x + side / 2, mid.y + side / 2);
            std::set<std::pair<int, int>> kept;
            for (const CZlPlist::CellText& c : t->coGetCellTexts(&base, 1, 1, &window)) kept.insert({c.row, c.col});
            std::set<std::pair<int, int>> every;
            for (const CZlPlist::CellText& c : all) {
                every.insert({c.row, c.col});
                const bool inside = c.ref.x >= window.vmin.x && c.ref.x <= window.vmax.x && c.ref.y >= window.vmin.y &&
                                    c.ref.y <= window.vmax.y;
                if (inside) EXPECT_TRUE(kept.count({c.row, c.col})) << c.row << "," << c.col;
            }
            for (const auto& rc : kept) EXPECT_TRUE(every.count(rc));
            culled += kept.size() < all.size() ? 1 : 0;
            const double far = 10.0 * (box.dx() + box.dy());
            CKDReg2D away(box.vmax.x + far, box.vmax.y + far, box.vmax.x + 2 * far, box.vmax.y + 2 * far);
            EXPECT_TRUE(t->coGetCellTexts(&base, 1, 1, &away).empty());
        }
        EXPECT_GT(culled, 3) << "small windows leave rows out at size " << k;
    }
}

// The drawn 3 x 4 table with the title at the bottom, a wide shrunk cell and alignment 3,
// kept as a picture.
TEST_F(PlistDraw, RenderedTableArtefact) {
    auto* t = plisttest::table(4, cols({14, 34, 22}, 1, 0),
                               QStringLiteral("No\tName\tQty\r\n1\tHexagon socket head cap screw M8x40\t4\r\n"
                                              "2\tNut\t8\r\n3\tWasher\t12"),
                               {-40, -20});
    t->m_byTitleBottom = 1;
    t->ckGetCol(2)->m_byValueAlign = 3;
    t->ckGetCol(2)->m_byTitleAlign = 3;
    t->ckGetCol(0)->m_byValueAlign = 2;
    add(t);
    auto* turned = plisttest::table3x4({30, 10});
    turned->ckRotate(&turned->m_vtOrg, std::sin(0.3), std::cos(0.3), nullptr);
    add(turned);
    const QImage image = renderRoot(QStringLiteral("parts_list.png"));
    t->ckCalReg2D(nullptr, root());
    turned->ckCalReg2D(nullptr, root());
    const auto [painted, outside] = paintedOutside(image, {t->m_reg, turned->m_reg}, 3);
    EXPECT_GT(painted, 1000);
    EXPECT_EQ(outside, 0);
}

// ---------------------------------------------------------------- decomposition

namespace {

struct Pieces {
    std::vector<CZlLine*> lines;
    std::vector<CZlAText*> texts;
};

Pieces piecesFrom(CZlEntGrp* g, int from) {
    Pieces p;
    for (int i = from; i < g->ckGetEntCn(); ++i) {
        if (auto* l = dynamic_cast<CZlLine*>(g->ckGetEntAt(i))) p.lines.push_back(l);
        if (auto* x = dynamic_cast<CZlAText*>(g->ckGetEntAt(i))) p.texts.push_back(x);
    }
    return p;
}

} // namespace

// Lines by the switches alone (the display filter is not asked), texts where the table draws
// them with its fonts, and a plot scale of 0 that counts as 1.
TEST_F(PlistDraw, Decomposition) {
    struct Case {
        const char* why;
        BYTE disp;
        double scale;
        bool hideFrame;
        int lines, texts;
    } cases[] = {
        {"everything", 0x1F, 1.0, false, 4 + 1 + 4, 12},
        {"values only", 0x02, 1.0, false, 0, 9},
        {"titles only", 0x01, 1.0, false, 0, 3},
        {"nothing", 0x00, 1.0, false, 0, 0},
        {"frame hidden by the display filter", 0x04, 1.0, true, 4, 0},
        {"plot scale 0 counts as 1", 0x1F, 0.0, false, 4 + 1 + 4, 12},
        {"plot scale 50", 0x1F, 50.0, false, 4 + 1 + 4, 12},
        {"plot scale 1e-3", 0x1F, 1e-3, false, 4 + 1 + 4, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        CZlBase db(1);
        db.ckGetCZlEnv()->m_dPScale = c.scale;
        _CZlFilterECPLLG& f = db.theFilterDisp();
        std::fill(std::begin(f.m_byColor), std::end(f.m_byColor), BYTE(1));
        if (c.hideFrame) {
            f.m_byColor[0] = 0;
            f.m_iColorOn = 1;
        }
        CZlEntGrp* g = db.thisEntGrp();
        auto* t = plisttest::table3x4({7, 3});
        t->m_byDisp = c.disp;
        g->ckInc(t, 1, 0, nullptr);
        const int before = g->ckGetEntCn();
        EXPECT_EQ(plstDecompose(&db, t), 1);
        const Pieces p = piecesFrom(g, before);
        EXPECT_EQ(int(p.lines.size()), c.lines);
        EXPECT_EQ(int(p.texts.size()), c.texts);
        EXPECT_EQ(g->ckGetEntCn(), before + c.lines + c.texts);
        // The lines are those of the scale the table is drawn at (1 for a scale of 0).
        const double s = c.scale > 0 ? c.scale : 1.0;
        tagDVT2D box[4];
        t->coCalCorners(s, box);
        if (c.lines) {
            EXPECT_NEAR(p.lines[0]->vt[0].x, box[0].x, 1e-9 * s);
            EXPECT_NEAR(p.lines[2]->vt[1].y, box[3].y, 1e-9 * s);
            EXPECT_EQ(p.lines[0]->m_byLType, t->m_byFrameLType);
            EXPECT_EQ(p.lines[0]->ckGetID() != 0, true);
        }
        if (c.lines == 9) {
            EXPECT_EQ(p.lines[4]->m_mcColor1, MCOLOR(5));
            EXPECT_EQ(p.lines[8]->m_mcColor1, MCOLOR(4));
        }
        // Each text at the reference point and in the font the table draws it with.
        const std::vector<CZlPlist::CellText> drawnTexts =
            t->coGetCellTexts(&db, c.disp & 1, (c.disp >> 1) & 1);
        ASSERT_EQ(drawnTexts.size(), p.texts.size());
        for (size_t k = 0; k < p.texts.size(); ++k) {
            EXPECT_EQ(p.texts[k]->m_str, drawnTexts[k].text);
            EXPECT_EQ(p.texts[k]->m_vtRef.x, drawnTexts[k].ref.x);
            EXPECT_EQ(p.texts[k]->m_vtRef.y, drawnTexts[k].ref.y);
            EXPECT_EQ(p.texts[k]->m_font.m_dHeight, drawnTexts[k].font.m_dHeight);
            EXPECT_EQ(p.texts[k]->m_font.m_dCharPitch, drawnTexts[k].font.m_dCharPitch);
            EXPECT_EQ(p.texts[k]->m_font.m_byPlace, drawnTexts[k].font.m_byPlace);
            EXPECT_EQ(p.texts[k]->m_mcColor1, MCOLOR(drawnTexts[k].row == 0 ? 2 : 3));
        }
    }
}

// The group routine: the first selected entity must be a parts list; its flag word comes back.
TEST_F(PlistDraw, GroupDecomposesTheFirstSelectedTable) {
    CZlBase db(1);
    CZlEntGrp* g = db.thisEntGrp();
    auto* line = new CZlLine(drawdbtest::attr(1), {0, 0}, {1, 1});
    g->ckInc(line, 1, 0, nullptr);
    auto* t = plisttest::table3x4();
    const int at = g->ckInc(t, 1, 0, nullptr);
    int index = -1;
    CZlPlist* got = nullptr;
    EXPECT_EQ(g->ckDecomposePlist(&index, &got), 0); // nothing selected
    t->_ckSelOn();
    g->_ckIncSelCnAr(t, at);
    const WORD flags = t->m_wFlag;
    const int before = g->ckGetEntCn();
    EXPECT_EQ(g->ckDecomposePlist(&index, &got), 1);
    EXPECT_EQ(index, at);
    EXPECT_EQ(got, t);
    EXPECT_EQ(t->m_wFlag, flags);
    EXPECT_EQ(g->ckGetEntCn(), before + 9 + 12);
    // The new entities are not selected.
    for (int i = before; i < g->ckGetEntCn(); ++i)
        EXPECT_EQ(g->ckGetEntAt(i)->ckIsSelected(), 0);
    // A line first in the selection: nothing.
    g->_ckSelOff(1, &at, 1);
    line->_ckSelOn();
    g->_ckIncSelCnAr(line, 0);
    const int now = g->ckGetEntCn();
    EXPECT_EQ(g->ckDecomposePlist(&index, &got), 0);
    EXPECT_EQ(g->ckGetEntCn(), now);
}

// Inside an appending step (code 1), as the split operation runs it, undo takes the pieces away
// and redo puts them back; the table stays throughout.
TEST_F(PlistDraw, DecompositionStepUndoesAndRedoes) {
    CZlBase db(1);
    CZlEntGrp* g = db.thisEntGrp();
    auto* t = plisttest::table3x4();
    const int at = g->ckInc(t, 1, 0, nullptr);
    t->_ckSelOn();
    g->_ckIncSelCnAr(t, at);
    ASSERT_TRUE(g->ckOnCmdBegin(1, 0, nullptr));
    const int r = g->ckDecomposePlist(nullptr, nullptr);
    g->ckOnCmdEnd(r, nullptr);
    ASSERT_EQ(r, 1);
    ASSERT_EQ(g->ckGetEntCn(), 1 + 9 + 12);
    USHORT type = 0;
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(db.ckOnEditUndo(type));
        EXPECT_EQ(type, 1);
        EXPECT_EQ(g->ckGetEntCn(), 1);
        EXPECT_EQ(g->ckGetEntAt(0), t);
        ASSERT_TRUE(db.ckOnEditRedo(type));
        EXPECT_EQ(g->ckGetEntCn(), 1 + 9 + 12);
        EXPECT_NE(dynamic_cast<CZlAText*>(g->ckGetEntAt(g->ckGetEntCn() - 1)), nullptr);
    }
}
