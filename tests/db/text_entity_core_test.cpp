// Text entities: construction and copies, transforms, grips, region and clip margin, hit and
// crossing tests, defaults and the text box extent of the group.

#include "tests/db/text_entity_support.h"
#include "tests/support/test_math.h"

#include "db/core/def.h"
#include "db/core/prop.h"
#include "db/draw/kdc.h"
#include "db/geom/scan_crs.h"
#include "db/select/pick_state.h"
#include "db/text/font_global.h"
#include "db/text/font_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

using namespace texttest;

namespace {

using tvtest::kScales;

// Builds text entities, mostly in a small drawing, and compares their geometry, hit answers and
// stored defaults with values worked out by hand. Drawing supplies the database and its group,
// makeText places a text, and owned() frees those not handed to the group. Boxes and regions are
// results of ckCalReg2D, so a changed font or scale shows up after the next calculation. Picking
// also depends on shared state set by _kPreSelect, which must be cleared before the drawing goes
// away. The last tests use a global font table, rebuilt for each test.
struct Drawing {
    CZlBase db{1};
    // Taken from db, so it has to stay declared after it.
    CZlEntGrp* grp = db.thisEntGrp();
};

// Frees texts and copies through CKObjZilDel. Don't use it for a text that has been added to a
// group.
std::unique_ptr<CZlAText, CKObjZilDel> owned(CZlAText* t) { return std::unique_ptr<CZlAText, CKObjZilDel>(t); }

TEST(TextEntity, NewTextsAndTheirTraits) {
    CZlAText t;
    EXPECT_EQ(t.m_font.m_iFont, 0);
    EXPECT_EQ(t.m_font.m_dClipRatio, 1.0);
    EXPECT_EQ(t.m_font.m_byPlace, 0);
    EXPECT_EQ(t.m_font.m_byFlags, 0);
    EXPECT_TRUE(t.m_str.isEmpty());
    EXPECT_EQ(t.ckVGet_CZlFont(0), &t.m_font);
    EXPECT_EQ(t.ckVGet_CZlFont(1), nullptr);
    EXPECT_EQ(t.ckType(), 10);
    EXPECT_EQ(t.coKind(), 2u);
    // The checks up to here fix what a new text answers before anything is set: font 0, no flags,
    // clip ratio 1.0, which means no margin, and one font, at index 0.
    EXPECT_EQ(t.coIsOrderAble(), 0);
    EXPECT_EQ(t.cvIsAnnScalable(), 1);
    EXPECT_EQ(*t.cvGetStr(), t.m_str);
    CZlSyText s;
    EXPECT_EQ(s.ckType(), 54);
    EXPECT_EQ(s.ckVGet_CZlFont(1), nullptr);
    EXPECT_EQ(s.m_font.m_dClipRatio, 1.0);

    // A clip text needs the flag and content.
    t.m_font._ckSetClipTextOn();
    EXPECT_EQ(t.ckIsClipText(), 0);
    t.m_str = QStringLiteral("\uE084");
    EXPECT_EQ(t.ckIsClipText(), 0) << "a line break alone is no content";
    t.m_str = QStringLiteral("A");
    EXPECT_EQ(t.ckIsClipText(), 1);
    t.m_font._ckSetClipTextOff();
    EXPECT_EQ(t.ckIsClipText(), 0);
}

TEST(TextEntity, CopiesKeepTheirClassAndOwnTheirProperties) {
    Drawing d;
    _CZlEntAttr a;
    a.m_wLayer = 7;
    a.m_byPen1 = 3;
    CZlAText src(a, {4, 5}, strokeFont(3, 2, 1, 1, 6), QStringLiteral("図面 AB"));
    src.m_pProp = std::make_unique<CZlProp>();
    src.m_byOpt = CZlEnt::OPT_PROP;
    // Fills m_vtBox first, so that the comparison of the copied box below has real corners to look
    // at.
    src.ckCalReg2D(nullptr, d.grp);
    auto copy = owned(static_cast<CZlAText*>(src.ckDup(d.grp)));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->ckType(), 10);
    EXPECT_EQ(copy->m_wLayer, 7);
    EXPECT_EQ(copy->m_byPen1, 3);
    EXPECT_EQ(copy->m_str, src.m_str);
    EXPECT_EQ(copy->m_font, src.m_font);
    EXPECT_EQ(copy->m_vtRef.x, 4);
    EXPECT_EQ(copy->m_vtBox[2].x, src.m_vtBox[2].x);
    ASSERT_TRUE(copy->m_pProp);
    // The copy must have a property object of its own. Both texts hold theirs in a unique_ptr, so
    // a shared pointer would be freed twice.
    EXPECT_NE(copy->m_pProp.get(), src.m_pProp.get());
    EXPECT_EQ(copy->m_byOpt & CZlEnt::OPT_PPP, 0);

    CZlSyText sy;
    sy.m_str = QStringLiteral("x");
    auto sc = owned(static_cast<CZlAText*>(sy.ckDup(nullptr)));
    // ckDup is called on the derived class and returned through the base type; the cast shows that
    // the copy didn't shrink to a plain CZlAText.
    ASSERT_TRUE(dynamic_cast<CZlSyText*>(sc.get()));
    EXPECT_EQ(sc->ckType(), 54);
    EXPECT_FALSE(sc->m_pProp);
    EXPECT_EQ(sc->m_byOpt & CZlEnt::OPT_PROP, 0);
}

TEST(TextEntity, TransformsMoveThePointAndTurnTheDirection) {
    CZlAText t;
    t.m_vtRef = {3, 2};
    t.m_font = strokeFont(4, 3, 1, 2);
    t.m_font.m_vtDir = {0.6, 0.8};
    // Mirrors at the horizontal line y = 5: the point goes from y 2 to 2 * 5 - 2 = 8 and keeps its
    // x. The direction becomes (-0.6, 0.8), the opposite of the plain reflection (0.6, -0.8).
    t._ckMirror(5);
    EXPECT_DOUBLE_EQ(t.m_vtRef.y, 8);
    EXPECT_DOUBLE_EQ(t.m_vtRef.x, 3);
    EXPECT_DOUBLE_EQ(t.m_font.m_vtDir.x, -0.6);
    EXPECT_DOUBLE_EQ(t.m_font.m_vtDir.y, 0.8);

    const tagDVT2D c{1, 1};
    // From (3, 8) about (1, 1) by 2: x = 1 + 2 * 2 = 5 and y = 1 + 2 * 7 = 15. The sizes of the
    // font stay, unlike in cvAnnScale below, which doubles height, width and both spacings.
    t.ckScale(&c, 2.0, nullptr);
    EXPECT_DOUBLE_EQ(t.m_vtRef.x, 5);
    EXPECT_DOUBLE_EQ(t.m_vtRef.y, 15);
    EXPECT_EQ(t.m_font.m_dHeight, 4) << "scaling keeps the font";
    EXPECT_EQ(t.m_font.m_dWidth, 3);

    t.cvAnnScale(nullptr, 2.0);
    EXPECT_EQ(t.m_font.m_dHeight, 8);
    EXPECT_EQ(t.m_font.m_dWidth, 6);
    EXPECT_EQ(t.m_font.m_dCharPitch, 2);
    EXPECT_EQ(t.m_font.m_dLinePitch, 4);

    // A quarter turn about (5, 5): the point and the direction turn together.
    const tagDVT2D o{5, 5};
    // The sine comes before the cosine, so 1.0, 0.0 is a quarter turn anticlockwise. The offset
    // (0, 10) from the centre turns into (-10, 0), which puts the point at (-5, 5), and the
    // direction (-0.6, 0.8) turns into (-0.8, -0.6).
    t.ckRotate(&o, 1.0, 0.0, nullptr);
    EXPECT_NEAR(t.m_vtRef.x, -5, 1e-12);
    EXPECT_NEAR(t.m_vtRef.y, 5, 1e-12);
    EXPECT_NEAR(t.m_font.m_vtDir.x, -0.8, 1e-12);
    EXPECT_NEAR(t.m_font.m_vtDir.y, -0.6, 1e-12);

    t.ckMove(1, -2);
    EXPECT_NEAR(t.m_vtRef.x, -4, 1e-12);
    EXPECT_NEAR(t.m_vtRef.y, 3, 1e-12);
    // The transforms leave the region out of date; it has to be calculated again before it is
    // used.
    EXPECT_EQ(t.coIsValid(), 0);
}

TEST(TextEntity, OnlyTheMoveGripIsOffered) {
    Drawing d;
    auto t = owned(makeText(d.grp, {2, 3}, strokeFont(3, 3), fullWidth(2)));
    CKVt2DMNAr grips;
    // A leftover entry is put in first, to show that the call replaces the contents of the array
    // and doesn't append to them.
    grips.Add({9, 9, 1, 1});
    ASSERT_EQ(t->czGetCtrlVt(grips), 1);
    EXPECT_EQ(grips[0].x, 2);
    EXPECT_EQ(grips[0].y, 3);
    EXPECT_EQ(grips[0].m, 2);
    EXPECT_EQ(grips[0].n, 0);

    // Grip numbers other than 0 are refused with 0 and leave the reference point where it was.
    for (int grip : {1, 2, -1, 4}) {
        tagDVT2D p{50, 50};
        EXPECT_EQ(t->czSetCtrlVt(*d.grp, p, grip, 0), 0) << grip;
        EXPECT_EQ(t->m_vtRef.x, 2) << grip;
    }
    tagDVT2D p{10, -4};
    EXPECT_EQ(t->czSetCtrlVt(*d.grp, p, 0, 0), 1);
    EXPECT_EQ(t->m_vtRef.x, 10);
    EXPECT_EQ(t->m_vtRef.y, -4);

    // The reference point is the one movable knot; moving it onto itself is refused.
    int n = 0;
    EXPECT_EQ(t->ckGetMovKnots(&n), &t->m_vtRef);
    EXPECT_EQ(n, 1);
    // Half a millionth away in x and y counts as the same point, so the change is refused. The
    // next one, a full unit away, is accepted.
    tagDVT2D same{10 + 5e-7, -4 - 5e-7};
    EXPECT_EQ(t->ckChxKnotVt(0, &same, d.grp), 0);
    tagDVT2D next{11, -4};
    EXPECT_EQ(t->ckChxKnotVt(0, &next, d.grp), 1);
    EXPECT_EQ(t->coIsValid(), 1) << "the region is recomputed";
    // The text starts at its reference point, so the left edge of the region follows it to x 11.
    EXPECT_DOUBLE_EQ(t->m_reg.vmin.x, 11);
}

// The box of a text at a reference point with placement 1 is its measured extent, at every
// scale; a clip margin grows the region by the margin on each side.
TEST(TextEntity, RegionAndClipMarginAtEveryScale) {
    for (double s : kScales) {
        Drawing d;
        auto t = owned(makeText(d.grp, {s, 2 * s}, strokeFont(10 * s, 10 * s), fullWidth(4)));
        const double tol = 1e-12 * s;
        EXPECT_NEAR(t->m_vtBox[0].x, s, tol);
        EXPECT_NEAR(t->m_vtBox[0].y, 2 * s, tol);
        EXPECT_NEAR(t->m_vtBox[2].x, 41 * s, tol);
        EXPECT_NEAR(t->m_vtBox[2].y, 12 * s, tol);
        EXPECT_NEAR(t->m_reg.vmax.x, 41 * s, tol);

        // Ratio 1.5 on a 10 high text: 5 more on each side, only for a clip text.
        t->m_font.m_dClipRatio = 1.5;
        // The ratio alone must not change the region. The margin comes in when the clip flag is
        // set just below.
        t->ckCalReg2D(nullptr, d.grp);
        EXPECT_NEAR(t->m_reg.vmax.x, 41 * s, tol);
        t->m_font._ckSetClipTextOn();
        CKDReg2D out;
        t->ckCalReg2D(&out, d.grp);
        // The margin is (1.5 - 1) * 10 s = 5 s, so the region goes from (s, 2 s) down to (-4 s, -3
        // s) and from (41 s, 12 s) up to (46 s, 17 s).
        EXPECT_NEAR(out.vmin.x, -4 * s, tol);
        EXPECT_NEAR(out.vmin.y, -3 * s, tol);
        EXPECT_NEAR(out.vmax.x, 46 * s, tol);
        EXPECT_NEAR(out.vmax.y, 17 * s, tol);
        EXPECT_NEAR(t->m_vtBox[2].x, 41 * s, tol) << "the stored box has no margin";

        // The plot scale multiplies the margin with the sizes.
        d.db.ckGetCZlEnv()->ckSetPScaleEx(2.0);
        t->ckCalReg2D(&out, d.grp);
        // Plot scale 2 makes the text 80 s wide and the margin 10 s, while the reference point
        // stays at s: the right edge is at 91 s.
        EXPECT_NEAR(out.vmax.x, s + 80 * s + 10 * s, 1e-12 * s * 2);

        // The clip box without a surface: the stored box grown by the margin of the pick
        // drawing (10 at scale 2).
        tagDVT2D box[4];
        _kPreSelect(&d.db, 1.0, nullptr);
        ASSERT_EQ(t->ckVGetClipTextBox(nullptr, box), 1);
        // The pick state is shared and was given this drawing, which is destroyed at the end of
        // the round, so it is reset here.
        _kPreSelect(nullptr, 1.0, nullptr);
        EXPECT_NEAR(box[0].x, s - 10 * s, 4 * tol);
        // Upwards from 2 s: 20 s of text height at scale 2 and 10 s of margin, together 32 s.
        EXPECT_NEAR(box[2].y, 2 * s + 20 * s + 10 * s, 4 * tol);
    }
}

// Growing a turned box keeps it a rectangle of sides w + 2m and h + 2m about the same centre.
TEST(TextEntity, GrownBoxesStayRectanglesAtEveryScale) {
    // A fixed seed repeats the same boxes in each run, so a failure can be reproduced.
    std::mt19937 g(7);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (double s : kScales) {
        for (int i = 0; i < 50; ++i) {
            const double a = u(g) * 2 * std::numbers::pi;
            // The 0.01 keeps the sides from coming out near zero, where their direction would be
            // lost in rounding. Each tenth box is flat on purpose and is skipped below.
            const double w = s * (0.01 + u(g)), h = i % 10 == 0 ? 0.0 : s * (0.01 + u(g)), m = s * u(g);
            const tagDVT2D o{s * (u(g) - 0.5), s * (u(g) - 0.5)};
            const tagDVT2D ex{std::cos(a), std::sin(a)}, ey{-ex.y, ex.x};
            // The corners run anticlockwise from o: along the baseline direction ex, up the side
            // direction ey, and back. _kGrowTextBox relies on this order to know which way is
            // outwards.
            tagDVT2D box[4] = {o,
                               {o.x + w * ex.x, o.y + w * ex.y},
                               {o.x + w * ex.x + h * ey.x, o.y + w * ex.y + h * ey.y},
                               {o.x + h * ey.x, o.y + h * ey.y}};
            if (h == 0.0) continue; // a flat box has no side direction to grow along
            _kGrowTextBox(box, m);
            const double tol = 1e-9 * s;
            // Each side gains the margin at both of its ends, hence 2 m.
            EXPECT_NEAR(std::hypot(box[1].x - box[0].x, box[1].y - box[0].y), w + 2 * m, tol);
            EXPECT_NEAR(std::hypot(box[3].x - box[0].x, box[3].y - box[0].y), h + 2 * m, tol);
            EXPECT_NEAR((box[0].x + box[2].x) / 2, o.x + (w * ex.x + h * ey.x) / 2, tol);
            // Corner 0 moved back along the baseline and down along the side.
            EXPECT_NEAR((box[0].x - o.x) * ex.x + (box[0].y - o.y) * ex.y, -m, tol);
            EXPECT_NEAR((box[0].x - o.x) * ey.x + (box[0].y - o.y) * ey.y, -m, tol);
        }
    }
}

TEST(TextEntity, HitTestOfTheTextBoxAtEveryScale) {
    for (double s : kScales) {
        Drawing d;
        // Box from (0, 0) to (40 s, 10 s).
        auto t = owned(makeText(d.grp, {0, 0}, strokeFont(10 * s, 10 * s), fullWidth(4)));
        const double tl = s; // pick tolerance
        _kPreSelect(&d.db, tl, nullptr);
        struct Case {
            const char* name;
            tagDVT2D p;
            // part is 0 to 3 for the bottom, right, top and left edge, and 4 for the inside. dist
            // is a squared distance for the edges: 0.3 t gives 0.09 t * t.
            int hit, part;
            double dist;
        } cases[] = {
            {"0.3 t inside the bottom edge", {20 * s, 0.3 * tl}, 1, 0, 0.09 * tl * tl},
            {"0.3 t outside the right edge", {40 * s + 0.3 * tl, 5 * s}, 1, 1, 0.09 * tl * tl},
            {"inside, 0.5 t from the top and left", {0.5 * tl, 10 * s - 0.5 * tl}, 1, 4, tl * tl / 10 - 1e-6},
            {"0.5 t above the top edge", {20 * s, 10 * s + 0.5 * tl}, 1, 2, 0.25 * tl * tl},
            {"0.5 t left of the left edge", {-0.5 * tl, 5 * s}, 1, 3, 0.25 * tl * tl},
            {"1.5 t below", {20 * s, -1.5 * tl}, 0, -1, 0},
        };
        for (const Case& c : cases) {
            // Both start at -1. For a miss just the return value is checked, so part and dist
            // carry no promise there.
            int part = -1;
            double dist = -1;
            EXPECT_EQ(t->ckSelect(&c.p, &part, &dist), c.hit) << c.name << " at " << s;
            if (!c.hit) continue;
            EXPECT_EQ(part, c.part) << c.name << " at " << s;
            // The inside case expects a fixed score, t * t / 10 - 1e-6, instead of a distance. Its
            // nearest edges are 0.5 t away, or 0.25 t * t, which is more than that, whereas the
            // point 0.3 t from the bottom reports the edge with 0.09 t * t.
            EXPECT_NEAR(dist, c.dist, 1e-9 * tl * tl + (c.part == 4 ? 0 : 1e-12)) << c.name << " at " << s;
        }
        _kPreSelect(nullptr, 1.0, nullptr);
    }
}

TEST(TextEntity, CrossingTestsTheClosedBox) {
    Drawing d;
    // The box runs from (0, 0) to (40, 10). Crossing is judged on its four edges, including the
    // one from the last corner back to the first: a segment wholly inside doesn't count, but
    // touching a corner does.
    auto t = owned(makeText(d.grp, {0, 0}, strokeFont(10, 10), fullWidth(4)));
    struct Case {
        const char* name;
        tagDVT2D seg[2];
        int crossed;
    } cases[] = {
        {"through both long edges", {{20, -5}, {20, 15}}, 1},
        {"into the box across the closing edge", {{-5, 5}, {5, 5}}, 1},
        {"touching a corner exactly", {{40, 10}, {50, 20}}, 1},
        {"inside without reaching an edge", {{5, 5}, {30, 5}}, 0},
        {"outside", {{-5, 20}, {50, 20}}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(t->ckSelectCross(c.seg), c.crossed) << c.name;
}

TEST(TextEntity, TextBoxExtentOfTheGroup) {
    Drawing d;
    CZlAText* t = makeText(d.grp, {0, 0}, strokeFont(10, 10), fullWidth(4));
    t->m_font._ckSetClipTextOn();
    t->m_font.m_dClipRatio = 2.0;
    // The text goes into the group here and is therefore held as a plain pointer, not by owned().
    d.grp->ckInc(t, 1, 0, nullptr);
    CKDReg2D r;
    ASSERT_EQ(d.grp->ckGetTxtBoxReg2D(t, &r), 1);
    // With ratio 2.0 the margin would be 10 on each side, giving -10 and 50; the expected 0 and 40
    // show that it is left out.
    EXPECT_DOUBLE_EQ(r.vmin.x, 0);
    EXPECT_DOUBLE_EQ(r.vmax.x, 40) << "the stored box, without the clip margin";
    EXPECT_DOUBLE_EQ(r.vmax.y, 10);
    EXPECT_EQ(d.grp->ckGetTxtBoxReg2D(nullptr, &r), 0);
}

TEST(TextEntity, DrawingAndPrintingKeepTheSurface) {
    CKDC dc;
    CZlAText empty;
    // ckSetTextClip answers the value it replaces. Setting 1 here and reading 1 back after the
    // print shows that ckPrint put the switch back.
    dc.ckSetTextClip(1);
    EXPECT_EQ(empty.ckDraw(&dc), 1);
    EXPECT_EQ(empty.ckPrint(&dc), 1);
    EXPECT_EQ(dc.ckSetTextClip(1), 1) << "printing restores the text-clip switch";
    EXPECT_EQ(empty.ckDraw(nullptr), 1);
}

// ---- defaults ----

TEST(TextEntity, DefaultsLoadAndSaveBothKinds) {
    Drawing d;
    ZlDefText* dt = d.db.thisDef()->ckGetDefText();
    ZlDefTextEx* dx = d.db.thisDef()->ckGetDefTextEx();
    dt->m_dVal[0] = 7;                          // height
    dt->m_dVal[1] = 6;                          // width
    dt->m_dVal[2] = 1.5;                        // character spacing
    dt->m_dVal[3] = 2.5;                        // line spacing
    dt->m_dVal[4] = 1.2;                        // slant
    dt->m_dVal[5] = std::numbers::pi / 2;       // angle
    dt->m_byKind = 9;
    dt->m_dwV = 2;
    // In this set the switches are stored as 1 for off and 2 for on.
    dt->m_byE[0] = 2;                           // bold on
    dt->m_byE[1] = 1;                           // italic off
    dt->m_byE[2] = 2;                           // clip on
    dx->m_dV = 1.25;
    dx->m_byRest[0] = 1;
    dx->m_byRest[1] = 0;

    CZlAText t;
    // A stale offset that loading has to clear.
    t.m_font.m_dRefOffX = 9;
    t.ckLoadDef(&d.db, 1);
    const _CZlFont& f = t.m_font;
    // The cosine of the rounded pi / 2 is not exactly zero, so x needs a tolerance, while y comes
    // out as exactly 1.
    EXPECT_NEAR(f.m_vtDir.x, 0, 1e-15);
    EXPECT_EQ(f.m_vtDir.y, 1);
    EXPECT_EQ(f.m_dHeight, 7);
    EXPECT_EQ(f.m_dWidth, 6);
    EXPECT_EQ(f.m_dCharPitch, 1.5);
    EXPECT_EQ(f.m_dLinePitch, 2.5);
    EXPECT_EQ(f.m_dSlant, 1.2);
    EXPECT_EQ(f.m_dRefOffX, 0);
    EXPECT_EQ(f.m_byPlace, 9);
    EXPECT_EQ(f.m_iFont, 2);
    EXPECT_EQ(f.m_dClipRatio, 1.25);
    EXPECT_EQ(f.ckIsBoldText(), 1);
    EXPECT_EQ(f.ckIsItalicText(), 0);
    EXPECT_EQ(f.ckIsClipText(), 1);
    EXPECT_EQ(f.ckIsRefPerLine(), 1);
    EXPECT_EQ(f.ckIsMirror(), 0);

    // Saving stores the clip switch as ckIsClipText + 1: an empty text never clips.
    t.m_font._ckSetItalicTextOn();
    t.m_font.m_vtDir = {-1, 0};
    // The text is still empty, so the clip switch falls from 2 to 1 although the font has its clip
    // flag. With "A" as content the second save writes 2 again.
    t.ckSaveDef(&d.db, 1);
    EXPECT_EQ(dt->m_byE[2], 1);
    EXPECT_EQ(dt->m_byE[1], 2);
    EXPECT_EQ(dt->m_byE[0], 2);
    // The stored angle is calculated back from the direction: (-1, 0) gives pi.
    EXPECT_DOUBLE_EQ(dt->m_dVal[5], std::numbers::pi);
    t.m_str = QStringLiteral("A");
    t.ckSaveDef(&d.db, -1);
    EXPECT_EQ(dt->m_byE[2], 2);
    CZlAText back;
    back.ckLoadDef(&d.db, -1);
    EXPECT_EQ(back.m_font.m_dHeight, 7);
    EXPECT_EQ(back.m_font.ckIsItalicText(), 1);
    EXPECT_NEAR(back.m_font.m_vtDir.x, -1, 1e-15);
    EXPECT_EQ(back.m_byLType, 0) << "texts take no line type";

    // The second kind: its own set; spacings, offsets, bold and italic cleared; any
    // non-zero clip switch sets the flag, saved as 0 or 1.
    ZlDefSymTx* ds = d.db.thisDef()->ckGetDefSymTx();
    ds->m_dVal[0] = 4;
    ds->m_dVal[1] = 3;
    ds->m_dVal[2] = 1.0;
    ds->m_dVal[3] = 0;
    ds->m_byKind = 3;
    ds->m_dwV = 1;
    ds->m_byE = 1;
    CZlSyText s;
    // f refers to the font of t, which by now has bold, italic and spacings set, so the zeros
    // expected below can come only from the load.
    s.m_font = f;
    s.ckLoadDef(&d.db, 1);
    EXPECT_EQ(s.m_font.m_dHeight, 4);
    EXPECT_EQ(s.m_font.m_dWidth, 3);
    EXPECT_EQ(s.m_font.m_dSlant, 1.0);
    EXPECT_EQ(s.m_font.m_dCharPitch, 0);
    EXPECT_EQ(s.m_font.m_dLinePitch, 0);
    EXPECT_EQ(s.m_font.m_byPlace, 3);
    EXPECT_EQ(s.m_font.m_iFont, 1);
    EXPECT_EQ(s.m_font.ckIsClipText(), 1);
    EXPECT_EQ(s.m_font.ckIsBoldText(), 0);
    EXPECT_EQ(s.m_font.ckIsItalicText(), 0);
    s.ckSaveDef(&d.db, 1);
    // This set stores the clip switch as 0 or 1, not as 1 or 2 like the first kind.
    EXPECT_EQ(ds->m_byE, 0) << "an empty text does not clip";
    s.m_str = QStringLiteral("記号");
    s.ckSaveDef(&d.db, 1);
    EXPECT_EQ(ds->m_byE, 1);
    EXPECT_EQ(dt->m_dVal[0], 7) << "the first kind's set is untouched";
}

// ---- fonts on adding ----

// A global table of the default stroke font and one TrueType face.
class TextFonts : public ::testing::Test {
protected:
    // The reset comes first, so that the two fonts get the indices 0 (stroke) and 1 (TrueType)
    // that the test relies on.
    void SetUp() override {
        _kGlobalResetFont();
        kGlobalGetFont()->ckAddFont(QStringLiteral("dudavuda"), 0);
        kGlobalGetFont()->ckAddFont(QString::fromUtf8("ＭＳ 明朝"), 1);
        CZlFont::sm_cnStroke = 1;
    }
    void TearDown() override { _kGlobalResetFont(); }
};

TEST_F(TextFonts, TrueTypeTextsTakeTheirHeightAsWidthUnlessTheDrawingKeepsWidths) {
    // With 0 a TrueType text of height 5 and width 3 gets width 5 when it is added; with 1 the
    // drawing keeps widths and it stays 3.
    for (int keep : {0, 1}) {
        Drawing d;
        d.db.ckGetCZlEnv()->kSetEnvWinFontWd(keep);
        CZlAText* tt = new CZlAText();
        tt->m_font = strokeFont(5, 3);
        tt->m_font.m_iFont = 1;
        tt->m_str = QStringLiteral("A");
        ASSERT_EQ(d.grp->ckCmdIncEntWithFont(tt, 1, 0), 1);
        EXPECT_EQ(tt->m_font.m_iFont, 1);
        EXPECT_EQ(tt->m_font.m_dWidth, keep ? 3 : 5) << keep;
        CZlAText* stroke = new CZlAText();
        stroke->m_font = strokeFont(5, 3);
        stroke->m_str = QStringLiteral("A");
        // The stroke text has the same 5 by 3 size and goes in under both settings, so the font
        // kind alone decides whether the width is replaced.
        ASSERT_EQ(d.grp->ckCmdIncEntWithFont(stroke, 1, 0), 1);
        EXPECT_EQ(stroke->m_font.m_dWidth, 3) << "stroke fonts keep their width";
    }
}

} // namespace
