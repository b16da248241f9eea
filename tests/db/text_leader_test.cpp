// Leader texts, leader lines and the text-pointer base: drawing tests, the pointer check map,
// the leader text's layout (shelf length and offset, underlines, snapping, turning) and the
// clip box.

#include "tests/db/text_diml_support.h"
#include "db/core/sub_ent.h"
#include "db/geom/sub_grp.h"
#include "db/text/baln.h"
#include "db/text/llin.h"
#include "db/text/ltext.h"
#include "db/text/marker.h"
#include "db/text/ptr_attr.h"
#include "db/text/text_measure.h"
#include "drawdb_support.h"
#include "text_entity_support.h"

#include <array>
#include <random>

namespace {

using namespace drawdbtest;

// The value h is passed for both leading size arguments of the stroke font. Placement 1 suits a
// shelf that runs along the text direction; tests whose shelf runs against it pass 7 instead.
_CZlFont leaderFont(double h = 5.0, int place = 1) {
    _CZlFont f = texttest::strokeFont(h, h, 0.0, 1.0, place);
    return f;
}

// A leader text in the drawing's root group.
CZlLtext* leaderText(CZlEntGrp* grp, tagDVT2D tip, tagDVT2D knee, tagDVT2D end, const QString& text,
                     const _CZlFont& f = leaderFont()) {
    // The caller owns the returned object. The group is only handed to the layout call, so tests
    // wrap the pointer in a unique_ptr with CKObjZilDel.
    auto* t = new CZlLtext();
    static_cast<_CZlEntAttr&>(*t) = attr(3);
    t->m_vtTip = tip;
    t->m_vtKnee = knee;
    t->m_vtEnd = end;
    t->m_font = f;
    t->m_str = text;
    // Kind 1 is the arrow, which adds two strokes to whatever a test counts.
    t->m_dTermSize = 3.0;
    t->m_byTermKind = 1;
    // The layout comes last because it works from the fields set above. It also moves m_vtEnd to
    // fit the text, so the end argument mostly gives the shelf's direction, and tests must read
    // the end back from the object.
    t->ckCalReg2D(nullptr, grp);
    return t;
}

using dimltest::near;

class Leader : public DrawDb {};

// ---------------------------------------------------------------- the text-pointer base

TEST_F(Leader, TextPointerBase) {
    // No layout is run on this object, so the base's queries are checked on fields alone.
    CZlLtext t;
    t.m_font._ckSetClipTextOn();
    // The clip flag is already on here, so it is the empty string alone that makes the answer 0.
    EXPECT_EQ(t.ckIsClipText(), 0); // empty
    t.m_str = u"AB"_qs;
    EXPECT_EQ(t.ckIsClipText(), 1);
    EXPECT_EQ(t.ckVGet_CZlFont(0), &t.m_font);
    EXPECT_EQ(t.ckVGet_CZlFont(1), nullptr);
    // A null array asks for the number of colours only; the same call with an array also fills it,
    // in the order m_mcColor1, m_mcColor2.
    EXPECT_EQ(t.coGetColors(nullptr), 2);
    t.m_mcColor1.setIndex(4);
    t.m_mcColor2.setIndex(6);
    MCOLOR c[2];
    EXPECT_EQ(t.coGetColors(c), 2);
    EXPECT_EQ(c[0].Index(0), 4);
    EXPECT_EQ(c[1].Index(0), 6);
    EXPECT_EQ(t.coKind(), 3u);
    EXPECT_EQ(t.coIsOrderAble(), 0);
    EXPECT_EQ(t.cvIsAnnScalable(), 1);
    EXPECT_EQ(*t.cvGetStr(), u"AB"_qs);
}

// Each row sets up the entity flags, the font's clip flag, the display filter and the device, then
// asks separately whether the leader figure and the text are to be drawn.
TEST_F(Leader, FigureAndTextVisibility) {
    auto* t = leaderText(root(), {0, 0}, {5, 5}, {15, 5}, u"AB"_qs);
    std::unique_ptr<CZlLtext, CKObjZilDel> own(t);
    struct Case {
        const char* what;
        WORD flags;
        bool clip;
        int clipMode;
        bool printer;
        bool hideMarkups;
        bool filterOut; // colour 3 filtered out of the display
        // The two answers differ in one row only: clip text on the screen in mode 2 leaves the
        // figure out but keeps the text.
        int fig, str;
    };
    // The rows for a filtered-out markup and construction line also have clip text on in screen
    // mode 2. Both still expect 1, 1, so those flags override the colour filter as well as the
    // clip text rule.
    const Case cases[] = {
        {"plain", 0, false, 2, false, false, false, 1, 1},
        {"clip text, screen, mode 2", 0, true, 2, false, false, false, 0, 1},
        {"clip text, screen, mode 3", 0, true, 3, false, false, false, 1, 1},
        {"clip text, printer, mode 2", 0, true, 2, true, false, false, 1, 1},
        {"filtered out", 0, false, 3, false, false, true, 0, 0},
        {"markup, filtered out", _CZlEntAttr::MARKUP, true, 2, false, false, true, 1, 1},
        {"markup, markups hidden", _CZlEntAttr::MARKUP, false, 3, false, true, false, 0, 0},
        {"hidden, group hides them", _CZlEntAttr::BLANKED, false, 3, false, false, false, 0, 0},
        {"construction line, filtered out", _CZlEntAttr::CLINE, true, 2, false, false, true, 1, 1},
    };
    CRecordDC printer(printerDevice());
    // This is a reference into the drawing's own filter, so what one row writes stays in force
    // until the next row overwrites it.
    _CZlFilterECPLLG& f = base.theFilterDisp();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The whole flag word is assigned, so no flag of the row before survives.
        t->m_wFlag = c.flags;
        if (c.clip) t->m_font._ckSetClipTextOn();
        else t->m_font._ckSetClipTextOff();
        base.ckGetCZlEnv()->m_byMarkupSw = c.hideMarkups ? 1 : 0;
        // All entries are opened again first, otherwise the zero written by a filtering row would
        // also hide the rows after it.
        std::fill(std::begin(f.m_byColor), std::end(f.m_byColor), BYTE(1));
        std::fill(std::begin(f.m_byPen), std::end(f.m_byPen), BYTE(1));
        // Colours count from 1 and the table from 0, so colour 3, which leaderText gives the
        // entity, sits at index 2.
        f.m_byColor[2] = c.filterOut ? 0 : 1;
        // The switch is on in each row, so a row with no filtering passes because its colour is
        // open and not because the filter is idle.
        f.m_iColorOn = 1;
        CKDC dc;
        dc.kInit(400, 300, 4, -4);
        if (c.printer) dc.kOnViewPrint(nullptr, &printer, nullptr);
        else dc.kOnViewDraw(nullptr, &rec, CRect(0, 0, 800, 600), CRect(0, 0, 800, 600));
        dc.coSetDbBase(&base);
        dc.coSetEntGrp(root());
        dc.kSetDrawClipText(c.clipMode);
        EXPECT_EQ(t->ckIsDrawFig(&dc), c.fig);
        EXPECT_EQ(t->ckIsDrawStr(&dc), c.str);
    }
    f.m_iColorOn = 0;
}

// In these rows 0x40 marks a field the kind does not have, and 0x80 appears on the fields it does
// have when the mode contains 2. A leader line in mode 3 therefore gives 0x80 for its two
// terminator fields and 0x40 for the other four.
TEST_F(Leader, PointerMapInitialisers) {
    using B = std::array<BYTE, 6>;
    struct Case {
        const char* what;
        // A pointer to member lets one loop run the initialisers of all the kinds.
        void (_CZlPointerMap::*init)(int);
        int mode;
        B bytes;
    };
    const Case cases[] = {
        {"marker, mode 1", &_CZlPointerMap::ckInit_CZlMarker, 1, {0x40, 0x40, 0, 0, 0, 0}},
        {"marker, mode 2", &_CZlPointerMap::ckInit_CZlMarker, 2, {0x40, 0x40, 0x80, 0x80, 0x80, 0x80}},
        {"balloon, mode 2", &_CZlPointerMap::ckInit_CZlBaln, 2, {0x80, 0x80, 0x80, 0x80, 0x80, 0x80}},
        {"balloon, mode 0", &_CZlPointerMap::ckInit_CZlBaln, 0, {0, 0, 0, 0, 0, 0}},
        {"leader text, mode 1", &_CZlPointerMap::ckInit_CZlLtext, 1, {0, 0, 0x40, 0x40, 0x40, 0x40}},
        {"leader line, mode 3", &_CZlPointerMap::ckInit_CZlLlin, 3, {0x80, 0x80, 0x40, 0x40, 0x40, 0x40}},
        {"datum, mode 1", &_CZlPointerMap::ckInit_CZlDatum, 1, {0, 0x40, 0x40, 0x40, 0x40, 0x40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        _CZlPointerMap m;
        // The filler 0x11 is in no expected row, so a byte that an initialiser forgets to write
        // fails the comparison.
        std::fill(std::begin(m.m_by), std::end(m.m_by), BYTE(0x11));
        (m.*c.init)(c.mode);
        EXPECT_EQ(B(std::to_array(m.m_by)), c.bytes);
    }
    _CZlPointerMap m;
    m.ckInit_CZlMarker(1);
    // A marker has no terminator, so this byte already holds 0x40 and becomes 0x41. The check bit
    // does not count while 0x40 is set.
    m.m_by[_CZlPointerMap::TERM_SIZE] |= 0x01; // checked but not applicable
    EXPECT_EQ(m.ckIsAnyChecked(), 0);
    // This field belongs to a marker, so its byte goes from 0 to 0x01 and is enough to make the
    // answer 1.
    m.m_by[_CZlPointerMap::KIND3] |= 0x01;
    EXPECT_EQ(m.ckIsAnyChecked(), 1);
}

// The kinds store their leader data in differently named fields. Reading copies them into one
// common record, and the shared helpers write back only the fields that are both checked in the
// map and held by the entity.
TEST_F(Leader, LeaderAttributesOfEachKind) {
    // A leader line may be built with no points and a null array; only its terminator fields
    // matter here.
    CZlLlin line(attr(2), 0, nullptr, 2.5, 3);
    CZlLtext lt;
    lt.m_dTermSize = 4.0;
    lt.m_byTermKind = 1;
    CZlBaln b;
    b.m_dTermSize = 1;
    b.m_byTermKind = 2;
    b.m_dSize = 10;
    b.m_dSize2 = 20;
    b.m_byKind = 3;
    b.m_byClip = 1;
    CZlMarker mk;
    mk.m_dSize = 7;
    mk.m_dSize2 = 8;
    mk.m_byKind = 6;
    mk.m_byClip = 0;
    const _CZlPointrerAttr fill{};
    // The record is reset before each read so that values from one kind cannot pass for those of
    // the next.
    _CZlPointrerAttr a = fill;
    // The value -1 is a marker that shows whether the call wrote to a field the leader line does
    // not hold.
    a.m_dSize2 = -1;
    EXPECT_EQ(line.ckGetCZlPointrerAttr(&a), 1);
    EXPECT_EQ(a.m_dTermSize, 2.5);
    EXPECT_EQ(a.m_byTermKind, 3);
    EXPECT_EQ(a.m_dSize2, -1); // not held: left
    a = fill;
    EXPECT_EQ(b.ckGetCZlPointrerAttr(&a), 1);
    // The names shift by one between entity and record: the balloon's m_dSize arrives as m_dSize2
    // and its m_dSize2 as m_dSize3, while m_byKind and m_byClip arrive as m_byKind2 and m_byKind3.
    EXPECT_EQ(std::tuple(a.m_dTermSize, a.m_byTermKind, a.m_dSize2, a.m_dSize3, a.m_byKind2, a.m_byKind3),
              std::tuple(1.0, BYTE(2), 10.0, 20.0, BYTE(3), BYTE(1)));
    a = fill;
    // The marker holds no terminator size, so this 9 has to come through the call unchanged.
    a.m_dTermSize = 9;
    EXPECT_EQ(mk.ckGetCZlPointrerAttr(&a), 1);
    EXPECT_EQ(std::tuple(a.m_dTermSize, a.m_dSize2, a.m_dSize3, a.m_byKind2),
              std::tuple(9.0, 7.0, 8.0, BYTE(6)));
    // Changes of the checked fields through the shared helpers.
    _CZlPointerMap m;
    // Mode 0 leaves all six bytes zero, so only the two fields checked next take part in the
    // comparison and the change.
    m.ckInit_CZlBaln(0);
    m.m_by[_CZlPointerMap::SIZE3] |= 1;
    m.m_by[_CZlPointerMap::TERM_KIND] |= 1;
    _CZlPointrerAttr to;
    to.m_dSize3 = 33;
    to.m_byTermKind = 4;
    // The balloon still has 20 where the record asks for 33, so the checked fields are not the
    // same.
    EXPECT_EQ(_CZlPointrerAttr::s_ckIsSameCZlPointrerAttr(&b, to, m), 0);
    EXPECT_EQ(_CZlPointrerAttr::s_ckChxCZlPointrerAttr(&b, to, m), 1);
    // SIZE3 of the map and m_dSize3 of the record land in the balloon's m_dSize2, following the
    // same shift as the read.
    EXPECT_EQ(b.m_dSize2, 33);
    EXPECT_EQ(b.m_byTermKind, 4);
    // This size is held by the balloon but not checked in the map, so it keeps its value.
    EXPECT_EQ(b.m_dSize, 10);
    // The return value tells whether anything changed, not whether the fields apply: repeating the
    // call gives 0.
    EXPECT_EQ(_CZlPointrerAttr::s_ckChxCZlPointrerAttr(&b, to, m), 0); // already so
    EXPECT_EQ(_CZlPointrerAttr::s_ckChxCZlPointrerAttr(&mk, to, m), 1); // width only
    EXPECT_EQ(mk.m_dSize2, 33);
    EXPECT_EQ(_CZlPointrerAttr::s_ckChxCZlPointrerAttr(&lt, to, m), 1); // kind only
    EXPECT_EQ(lt.m_byTermKind, 4);
    EXPECT_EQ(lt.m_dTermSize, 4.0);
    EXPECT_EQ(_CZlPointrerAttr::s_ckChxCZlPointrerAttr(&line, to, m), 1);
    EXPECT_EQ(line.m_byTermKind, 4);
}

// ---------------------------------------------------------------- leader text layout

TEST_F(Leader, EmptyTextCollapsesTheShelf) {
    // The shelf is given 20 units long, so the collapse onto the knee is a real move of the end.
    std::unique_ptr<CZlLtext, CKObjZilDel> t(leaderText(root(), {0, 0}, {5, 5}, {25, 5}, QString()));
    tagDVT2D ref;
    t->ckGetTextVt(&base, &ref, nullptr);
    EXPECT_TRUE(near(ref, {5, 5}));
    EXPECT_TRUE(near(t->m_vtEnd, t->m_vtKnee));
    EXPECT_EQ(t->_coGetTxPos(&base, &ref), 0);
    CZlSubGrp sub(4);
    _CZlFont f = t->m_font;
    // The last argument is a running count that the call adds to. With no text nothing is stacked,
    // and the 2 passed in comes back as it was.
    EXPECT_EQ(t->_kStackTextUnderLines(&base, t->m_vtKnee, t->m_vtKnee, &f, t->m_str, 1, &sub, 2), 2);
    // Drawn: the leader and the arrow, no underline.
    rec.clear();
    t->ckDrawFig(&kdc);
    int lines = 0;
    for (const CDrawRecord& r : recs()) lines += r.kind == CDrawRecord::LINE;
    // One stroke is the leader and two are the arrow; an underline would make it four.
    EXPECT_EQ(lines, 3);
    EXPECT_TRUE(near(t->m_vtEnd, t->m_vtKnee)); // put back
}

TEST_F(Leader, ShelfLengthIsTheTextWidth) {
    // At several plot scales the shelf is as long as the laid-out text and the text box sits
    // on the shelf from the knee.
    for (const double scale : {0.001, 1.0, 50.0}) {
        SCOPED_TRACE(scale);
        // The plot scale is set before the text is built, because the layout inside leaderText
        // already uses it.
        base.ckGetCZlEnv()->ckSetPScaleEx(scale);
        // The end lies one unit from the knee at each scale, so only its direction can matter. The
        // leader comes from below left, which gives no offset, and the box can start exactly at
        // the knee.
        std::unique_ptr<CZlLtext, CKObjZilDel> t(
            leaderText(root(), {-3 * scale, -4 * scale}, {0, 0}, {1, 0}, texttest::fullWidth(3)));
        tyTEXTVOL vol;
        tagDVT2D ref;
        t->ckGetTextVt(&base, &ref, &vol);
        // Tolerances grow with the scale, so the check is equally strict in relative terms at
        // 0.001 and at 50.
        EXPECT_NEAR(t->m_vtEnd.x, vol.m_dWidth, 1e-9 * scale);
        EXPECT_NEAR(t->m_vtEnd.y, 0.0, 1e-12);
        EXPECT_NEAR(t->m_vtBox[0].x, 0.0, 1e-9 * scale);
        EXPECT_NEAR(t->m_vtBox[1].x, vol.m_dWidth, 1e-9 * scale);
        CKDReg2D r;
        t->ckGetReg2D(&r);
        // A tolerance of 0 means the region must take in the tip and the shelf end themselves, not
        // just come close to them.
        EXPECT_TRUE(r.kIsInSide(t->m_vtTip, 0.0));
        EXPECT_TRUE(r.kIsInSide(t->m_vtEnd, 0.0));
    }
    base.ckGetCZlEnv()->ckSetPScaleEx(1.0);
}

// Laying a leader text out again leaves its end where the last layout put it, at any size,
// place and shelf direction: the end read from a file is the end that was saved.
TEST_F(Leader, LayoutAgainKeepsTheEnd) {
    std::mt19937 g(22);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (const double scale : {1e-3, 1.0, 1e3, 1e7}) {
        for (int k = 0; k < 40; ++k) {
            // The size comes from the font height here, while the plot scale stays as it is.
            _CZlFont f = leaderFont(5.0 * scale);
            // The range of plus and minus 3.2 slightly exceeds pi, so directions on both sides of
            // the leftward one can occur.
            const double a = 3.2 * u(g);
            f.m_vtDir = {std::cos(a), std::sin(a)};
            const tagDVT2D knee{u(g) * scale, u(g) * scale};
            std::unique_ptr<CZlLtext, CKObjZilDel> t(leaderText(
                root(), {knee.x - scale, knee.y}, knee, {knee.x + f.m_vtDir.x, knee.y + f.m_vtDir.y},
                texttest::fullWidth(1 + k % 5), f));
            const tagDVT2D end = t->m_vtEnd;
            // Three more layouts are run so that an error too small to notice once has a chance to
            // add up.
            for (int again = 0; again < 3; ++again) t->ckCalReg2D(nullptr, root());
            // The comparison is exact on purpose: an end that moves by one rounding step per
            // layout would creep each time a drawing is loaded and saved.
            EXPECT_TRUE(t->m_vtEnd.x == end.x && t->m_vtEnd.y == end.y)
                << "scale " << scale << " case " << k << ": " << t->m_vtEnd.x - end.x << " " << t->m_vtEnd.y - end.y;
        }
    }
}

TEST_F(Leader, ShelfOffset) {
    // The leader comes back along the shelf through the near box side: pushed by its length.
    std::unique_ptr<CZlLtext, CKObjZilDel> back(leaderText(root(), {5, 0}, {0, 0}, {1, 0}, u"AB"_qs));
    // The first layout has moved the end, so it is put back before laying out again.
    back->m_vtEnd = {1, 0};
    back->ckCalReg2D(nullptr, root());
    // The leader from (5, 0) to the knee is 5 long, and that is the offset. Two layouts have run
    // by now, so the value also shows that the offset is worked out afresh and does not add up to
    // 10.
    EXPECT_NEAR(back->m_font.m_dRefOffX, 5.0, 1e-9);
    EXPECT_NEAR(back->m_font.m_dRefOffY, 0.0, 1e-12);
    EXPECT_NEAR(back->m_vtBox[0].x, 5.0, 1e-9);
    // A leader from below left crosses neither line: no offset.
    std::unique_ptr<CZlLtext, CKObjZilDel> plain(leaderText(root(), {-5, -5}, {0, 0}, {1, 0}, u"AB"_qs));
    EXPECT_TRUE(near(plain->ckCalOffsetHP(), {0, 0}));
    EXPECT_EQ(plain->m_font.m_dRefOffX, 0.0);
    // A leader rising through the text is pushed clear of the top line.
    std::unique_ptr<CZlLtext, CKObjZilDel> up(leaderText(root(), {3, 20}, {0, 0}, {1, 0}, u"AB"_qs));
    // Corner 3 gives the height of the text's top line, which the leader has to clear.
    const double top = up->m_vtBox[3].y;
    EXPECT_GT(top, 0.0);
    // The leader climbs 20 for each 3 it goes sideways, so at the top line it stands at top * 3 /
    // 20. A top of 5, for example, would give an offset of 0.75.
    EXPECT_NEAR(up->m_font.m_dRefOffX, top * 3.0 / 20.0, 1e-9);
    EXPECT_NEAR(up->m_vtBox[3].x, top * 3.0 / 20.0, 1e-9);
    // Right-bottom placement: the box ends at the knee and is pushed the other way.
    std::unique_ptr<CZlLtext, CKObjZilDel> left(
        leaderText(root(), {-3, 20}, {0, 0}, {-1, 0}, u"AB"_qs, leaderFont(5.0, 7)));
    EXPECT_LT(left->m_font.m_dRefOffX, 0.0);
    // Without an offset the right side of the box would sit at the knee, x = 0, so its position
    // equals the negative offset itself.
    EXPECT_NEAR(left->m_vtBox[2].x, left->m_font.m_dRefOffX, 1e-9);
}

// Dragging the shelf end snaps the shelf to the nearest axis. The stored text direction stays
// right or up, and the placement code tells whether the shelf runs along it or against it.
TEST_F(Leader, ShelfSnapsToRightAngles) {
    struct Case {
        double deg;
        tagDVT2D end; // expected shelf direction
        tagDVT2D dir;
        // Code 1 goes with a shelf along dir and 7 with a shelf opposite to it: at -46 degrees the
        // shelf points down, dir is (0, 1) and the code is 7.
        int place;
    };
    // The pairs 44 and 46, and -44 and -46, lie on either side of the switch at 45 degrees. The
    // two ties at 135 and -135 go to the horizontal.
    const Case cases[] = {
        {44, {1, 0}, {1, 0}, 1},    {46, {0, 1}, {0, 1}, 1},   {-135, {-1, 0}, {1, 0}, 7},
        {135, {-1, 0}, {1, 0}, 7},  {-46, {0, -1}, {0, 1}, 7}, {-44, {1, 0}, {1, 0}, 1},
        {179, {-1, 0}, {1, 0}, 7},  {91, {0, 1}, {0, 1}, 1},
    };
    for (const double L : {1e-3, 1.0, 1e4}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.deg << " deg, length " << L);
            std::unique_ptr<CZlLtext, CKObjZilDel> t(leaderText(root(), {-1, -1}, {2, 3}, {12, 3}, QString()));
            const double r = c.deg * M_PI / 180;
            // The dragged point lies at distance L from the knee (2, 3), so the snap must depend
            // on the angle and not on the length.
            tagDVT2D p{2 + L * std::cos(r), 3 + L * std::sin(r)};
            // Knot 2 is the shelf end, 1 the knee and 0 the tip. The result is 1 when the point
            // was changed.
            EXPECT_EQ(t->ckChxKnotVt(2, &p, root()), 1);
            EXPECT_TRUE(near(t->m_font.m_vtDir, c.dir));
            EXPECT_EQ(t->m_font.m_byPlace, c.place);
            // The empty text collapses the shelf; the snapped direction is what the layout
            // kept, so a text laid out now runs that way.
            t->m_str = u"AB"_qs;
            // A collapsed shelf has no direction of its own, so the end is placed one unit out
            // before the layout stretches it to the text.
            t->m_vtEnd = {2 + c.end.x, 3 + c.end.y};
            t->ckCalReg2D(nullptr, root());
            tagDVT2D u{t->m_vtEnd.x - 2, t->m_vtEnd.y - 3};
            // The shelf is now as long as the text, so it is reduced to unit length before its
            // direction is compared.
            const double len = std::hypot(u.x, u.y);
            EXPECT_TRUE(near({u.x / len, u.y / len}, c.end, 1e-9));
        }
    }
}

TEST_F(Leader, SnapKeepsTheLengthAndMovesAlong) {
    std::unique_ptr<CZlLtext, CKObjZilDel> t(leaderText(root(), {0, 0}, {5, 5}, {15, 5}, QString()));
    t->m_str = QString(); // no layout stretching: the snapped point itself stays
    // An angle of 0.7 is below 45 degrees, so this point snaps to the rightward shelf.
    tagDVT2D p{5 + 3 * std::cos(0.7), 5 + 3 * std::sin(0.7)}; // about 40 degrees
    // The layout in leaderText has collapsed the empty text's shelf, so the end is put back to
    // give the snap a shelf to work on.
    t->m_vtEnd = {15, 5};
    // Direct check of the snapped point before the layout collapses it: the snap uses the
    // length of the shelf as placed.
    const tagDVT2D knee = t->m_vtKnee;
    EXPECT_EQ(t->ckChxKnotVt(2, &p, root()), 1);
    EXPECT_TRUE(near(t->m_vtKnee, knee));
    // Moving the knee moves the shelf end with it; moving the tip nothing else.
    std::unique_ptr<CZlLtext, CKObjZilDel> w(leaderText(root(), {0, 0}, {5, 5}, {15, 5}, u"AB"_qs));
    const tagDVT2D end = w->m_vtEnd;
    // The knee moves from (5, 5) to (8, 9), a shift of (3, 4) that the shelf end has to share.
    tagDVT2D k{8, 9};
    EXPECT_EQ(w->ckChxKnotVt(1, &k, root()), 1);
    EXPECT_TRUE(near(w->m_vtEnd, {end.x + 3, end.y + 4}, 1e-9));
    const tagDVT2D kneeNow = w->m_vtKnee, endNow = w->m_vtEnd;
    tagDVT2D tip{-7, 2};
    EXPECT_EQ(w->ckChxKnotVt(0, &tip, root()), 1);
    EXPECT_TRUE(near(w->m_vtKnee, kneeNow));
    EXPECT_TRUE(near(w->m_vtEnd, endNow, 1e-9));
    EXPECT_EQ(w->ckChxKnotVt(0, &tip, root()), 0); // already there
    // The point is 5e-7 off the present tip. Such a small move counts as no change and gives 0.
    tagDVT2D almost{tip.x + 5e-7, tip.y};
    EXPECT_EQ(w->ckChxKnotVt(0, &almost, root()), 0);
}

// Turning may carry the shelf in any direction, but the text direction must not point left. When
// the shelf does, the direction is reversed and the placement code changes sides.
TEST_F(Leader, TurningKeepsTheTextReadable) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> ang(-M_PI, M_PI);
    for (const double scale : {1e-3, 1.0, 1e3, 1e7}) {
        for (int i = 0; i < 40; ++i) {
            SCOPED_TRACE(::testing::Message() << "scale " << scale << " case " << i);
            std::unique_ptr<CZlLtext, CKObjZilDel> t(
                leaderText(root(), {0, 0}, {5 * scale, 5 * scale}, {15 * scale, 5 * scale}, u"AB"_qs));
            // The first case is always half a turn, because random angles would practically never
            // hit it.
            const double a = i == 0 ? M_PI : ang(rng);
            const tagDVT2D c{scale, -2 * scale};
            // The sine comes before the cosine in this call; swapping them would turn by another
            // angle.
            t->ckRotate(&c, std::sin(a), std::cos(a), root());
            EXPECT_GE(t->m_font.m_vtDir.x, 0.0);
            EXPECT_NEAR(std::hypot(t->m_font.m_vtDir.x, t->m_font.m_vtDir.y), 1.0, 1e-9);
            // The placement says on which side of the knee the shelf runs.
            const tagDVT2D d{t->m_vtEnd.x - t->m_vtKnee.x, t->m_vtEnd.y - t->m_vtKnee.y};
            // For an almost vertical shelf the sign of x is only rounding noise, so y decides. A
            // shelf pointing straight up counts as forward and one pointing down as backward.
            const bool forward = std::fabs(d.x) < 1e-6 ? d.y >= 0 : d.x >= 0;
            EXPECT_EQ(t->m_font.m_byPlace, forward ? 1 : 7);
            if (i == 0) { // 180 degrees switches it
                // After half a turn the shelf runs left while the text direction stays rightward,
                // hence code 7.
                EXPECT_EQ(t->m_font.m_byPlace, 7);
            }
        }
    }
    // Mirrored about a horizontal line: the shelf still runs right.
    std::unique_ptr<CZlLtext, CKObjZilDel> m(leaderText(root(), {0, 0}, {5, 5}, {15, 5}, u"AB"_qs));
    // A rightward shelf is mapped onto a rightward one by this mirror, so neither direction nor
    // placement may change.
    m->_ckMirror(0.0);
    EXPECT_TRUE(near(m->m_font.m_vtDir, {1, 0}));
    EXPECT_EQ(m->m_font.m_byPlace, 1);
}

// Stacking the underlines into a group and drawing them go through separate methods; both must
// agree on the number of lines.
TEST_F(Leader, UnderlinesOfEachLine) {
    struct Case {
        const char* what;
        QString text;
        // With 1 the whole text block gets a single underline instead of one for each line.
        BYTE mla;
        int lines;
    };
    // This private code is the line break inside a text; CR LF and a lone CR also break lines.
    const QChar br(0xE084);
    // The text with two breaks in a row has three lines but two underlines, since an empty line
    // gets none. In the row for the first line only, the code E08C after AB keeps the next line
    // from being underlined.
    const Case cases[] = {
        {"one line", u"AB"_qs, 0, 1},
        {"two lines", u"AB"_qs + br + u"CD"_qs, 0, 2},
        {"CR LF", u"AB\r\nCD\rEF"_qs, 0, 3},
        {"empty middle line", u"AB"_qs + br + br + u"CD"_qs, 0, 2},
        {"first line only", u"AB"_qs + QChar(0xE08C) + br + u"CD"_qs, 0, 1},
        {"one block", u"AB"_qs + br + u"CD"_qs, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<CZlLtext, CKObjZilDel> t(leaderText(root(), {-5, -5}, {0, 0}, {1, 0}, c.text));
        t->m_byMLA = c.mla;
        // leaderText laid the text out before m_byMLA was set, so the layout has to be repeated
        // with the new value.
        t->ckCalReg2D(nullptr, root());
        _CZlFont f = t->m_font;
        CZlSubGrp stacked;
        // Starting the running count at 0 makes the result the number of underlines stacked.
        EXPECT_EQ(t->_kStackTextUnderLines(&base, t->m_vtKnee, t->m_vtKnee, &f, t->m_str, 1, &stacked, 0),
                  c.lines);
        CZlSubGrp drawn;
        rec.clear();
        t->_kDrawTextUnderLines(&kdc, t->m_vtKnee, t->m_vtKnee, &f, t->m_str, 1, &drawn);
        EXPECT_EQ(drawn.ckGetCn(), c.lines);
        // One record per underline also shows that this call draws none of the characters.
        EXPECT_EQ(int(recs().size()), c.lines);
        // The first underline is the shelf.
        CZlSubGrp one;
        t->_kStackTextUnderLines(&base, t->m_vtKnee, t->m_vtKnee, &f, t->m_str, 1, &one, 0);
        tagDVT2D ends[2];
        one.ckGetObj(0)->ckGetFeatureVts(ends);
        // The first underline runs from knee to shelf end in each row, including the single
        // underline of a block.
        EXPECT_TRUE(near(ends[0], t->m_vtKnee, 1e-9));
        EXPECT_TRUE(near(ends[1], t->m_vtEnd, 1e-9));
    }
}

TEST_F(Leader, ClipBoxGrowsByTheMargin) {
    for (const double scale : {1e-3, 1.0, 100.0}) {
        SCOPED_TRACE(scale);
        base.ckGetCZlEnv()->ckSetPScaleEx(scale);
        std::unique_ptr<CZlLtext, CKObjZilDel> t(leaderText(root(), {-5, -5}, {0, 0}, {1, 0}, u"ABC"_qs));
        t->m_font._ckSetClipTextOn();
        tagDVT2D plain[4], grown[4];
        // A ratio of 1.0 adds no margin, which makes this box the reference for the one below.
        t->m_font.m_dClipRatio = 1.0;
        t->ckVGetClipTextBox(&kdc, plain);
        t->m_font.m_dClipRatio = 1.5;
        t->ckVGetClipTextBox(&kdc, grown);
        // The margin is the part of the ratio above 1 times the scaled text height: 0.5 * 5 = 2.5
        // at scale 1 and 250 at scale 100.
        const double m = 0.5 * 5.0 * scale;
        // Corners 0 and 2 are opposite each other, so checking both covers all four sides of the
        // box.
        EXPECT_NEAR(grown[0].x, plain[0].x - m, 1e-9 * scale);
        EXPECT_NEAR(grown[0].y, plain[0].y - m, 1e-9 * scale);
        EXPECT_NEAR(grown[2].x, plain[2].x + m, 1e-9 * scale);
        EXPECT_NEAR(grown[2].y, plain[2].y + m, 1e-9 * scale);
        // The region takes the grown box in.
        CKDReg2D r;
        // No layout is requested after the ratio changed, so the region query itself has to take
        // the margin into account.
        t->ckGetReg2D(&r);
        for (const tagDVT2D& p : grown) EXPECT_TRUE(r.kIsInSide(p, 1e-9 * scale));
    }
    base.ckGetCZlEnv()->ckSetPScaleEx(1.0);
}

TEST_F(Leader, PrintFigureTurnsWithThePage) {
    std::unique_ptr<CZlLtext, CKObjZilDel> t(leaderText(root(), {-5, -5}, {0, 0}, {1, 0}, u"AB"_qs));
    const tagDVT2D o{10, 0};
    // Sine 1 and cosine 0 are passed in that order, with o as the centre.
    t->ckCalcPrintFig(&o, 1.0, 0.0, root()); // 90 degrees
    // This stops the test early, because the lines below dereference the figure.
    ASSERT_TRUE(t->m_pPrintFig);
    EXPECT_EQ(t->m_pPrintFig->ckGetCn(), 3); // leader, underline, arrow
    tagDVT2D seg[2];
    t->m_pPrintFig->ckGetObj(0)->ckGetFeatureVts(seg);
    // The tip (-5, -5) is (-15, -5) from the centre. A quarter turn makes that (5, -15), which
    // lands at (15, -15); the knee goes to (10, -10) in the same way.
    EXPECT_TRUE(near(seg[0], {15, -15}, 1e-9));
    EXPECT_TRUE(near(seg[1], {10, -10}, 1e-9));
    CKDReg2D r;
    t->ckGetReg2D(&r);
    // The print figure lies elsewhere on the sheet, but the region still has to hold the text box.
    for (const tagDVT2D& p : t->m_vtBox) EXPECT_TRUE(r.kIsInSide(p, 1e-9));
    // A copy does not share the print figure.
    std::unique_ptr<CZlLtext, CKObjZilDel> dup(static_cast<CZlLtext*>(t->ckDup(root())));
    EXPECT_FALSE(dup->m_pPrintFig);
}

// ---------------------------------------------------------------- leader lines

TEST_F(Leader, LeaderLines) {
    struct Case {
        const char* what;
        std::vector<tagDVT2D> pts;
        BYTE kind;
        // The arrow row has three points, so two segments plus the arrow's two strokes make 4. A
        // slash adds one stroke and kind 0 adds none.
        int lines; // recorded strokes: the segments and the mark's
    };
    const Case cases[] = {
        {"one point: nothing", {{1, 1}}, 1, 0},
        {"arrow", {{0, 0}, {10, 0}, {10, 10}}, 1, 4},
        {"slash", {{0, 0}, {10, 0}}, 2, 2},
        {"no mark", {{0, 0}, {10, 0}}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CZlLlin l(attr(2), USHORT(c.pts.size()), c.pts.data(), 3.0, c.kind);
        rec.clear();
        l.ckDraw(&kdc);
        int lines = 0;
        // A polyline of n points counts as n - 1 strokes, so the totals do not depend on whether
        // the leader is drawn in one piece or segment by segment.
        for (const CDrawRecord& r : recs()) lines += r.kind == CDrawRecord::LINE ? 1 : int(r.pts.size()) - 1;
        EXPECT_EQ(lines, c.lines);
        l.ckCalReg2D(nullptr, root());
        CKDReg2D pr;
        pr.kPreReg();
        // This is the region of the bare points, against which the leader's own region is
        // compared.
        CKDReg2D::kGetPolyReg2D(int(c.pts.size()), c.pts.data(), &pr);
        CKDReg2D r;
        l.ckGetReg2D(&r);
        // Without a mark, or with a single point, the region may not extend beyond the points.
        if (c.kind == 0 || c.pts.size() < 2) {
            EXPECT_EQ(r.vmin.x, pr.vmin.x);
            EXPECT_EQ(r.vmax.y, pr.vmax.y);
        } else {
            EXPECT_LT(r.vmin.y, pr.vmin.y); // the arrow's wings below the tip
        }
    }
    // Copies own their points.
    const tagDVT2D pts[2] = {{0, 0}, {4, 4}};
    CZlLlin a(attr(2), 2, pts, 1.0, 1);
    std::unique_ptr<CZlLlin, CKObjZilDel> b(static_cast<CZlLlin*>(a.ckDup(root())));
    // Moving the copy and then finding the original in place proves that the two do not share one
    // point array.
    b->ckMove(1, 1);
    EXPECT_TRUE(near(a.m_pts[1], {4, 4}));
    EXPECT_TRUE(near(b->m_pts[1], {5, 5}));
    // Grip k with flags moves that knot and every later one.
    const tagDVT2D three[4] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}};
    CZlLlin g(attr(2), 4, three, 1.0, 1);
    tagDVT2D to{2, 5};
    // Grips count from 1, so grip 3 is the point at index 2. It moves by (0, 5), and with the flag
    // set the point after it moves by the same amount.
    EXPECT_EQ(g.czSetCtrlVt(*root(), to, 3, 1), 1);
    EXPECT_TRUE(near(g.m_pts[1], {1, 0}));
    EXPECT_TRUE(near(g.m_pts[2], {2, 5}));
    EXPECT_TRUE(near(g.m_pts[3], {3, 5}));
    // The grip already lies at the target, so nothing changes and the result is 0.
    EXPECT_EQ(g.czSetCtrlVt(*root(), to, 3, 1), 0);
    // There are only four points, so grip 6 is refused with 0.
    EXPECT_EQ(g.czSetCtrlVt(*root(), to, 6, 1), 0);
}

} // namespace
