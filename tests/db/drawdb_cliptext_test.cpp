// Clip texts of leader texts, balloons and markers on screen: the area behind them is
// painted in the background, outlines mask as circles or polygons, a shape without area
// masks nothing but stops nothing, blocks are descended only when printing, and tolerance
// frames mask their outline and comments.

#include "db/special/block.h"
#include "db/special/datum.h"
#include "db/special/ref_ent.h"
#include "db/text/baln2.h"
#include "db/text/ltext.h"
#include "db/text/marker2.h"
#include "drawdb_support.h"
#include "text_entity_support.h"
#include "tests/db/toler_support.h"
#include "db/draw/record_dc.h"
#include "db/select/ent_box_index.h"

#include <QRandomGenerator>

namespace {

using namespace drawdbtest;

CZlLtext* clipLeader(CZlEntGrp* grp, tagDVT2D knee, const QString& text, int font = 0) {
    auto* t = new CZlLtext();
    static_cast<_CZlEntAttr&>(*t) = attr(3);
    t->m_vtTip = {knee.x - 10, knee.y - 10};
    t->m_vtKnee = knee;
    t->m_vtEnd = {knee.x + 1, knee.y};
    t->m_font = texttest::strokeFont(5, 5, 0, 1, 1);
    t->m_font.m_iFont = font;
    t->m_font._ckSetClipTextOn();
    t->m_str = text;
    t->m_dTermSize = 3;
    t->m_byTermKind = 1;
    t->ckCalReg2D(nullptr, grp);
    return t;
}

template <class T> T* clipMark(CZlEntGrp* grp, tagDVT2D at, double size, double size2, int kind, int shapeClip) {
    auto* m = new T();
    static_cast<_CZlEntAttr&>(*m) = attr(3);
    if constexpr (std::is_base_of_v<CZlBaln, T>) {
        m->m_vtTip = {at.x - 20, at.y - 20};
        m->m_vtCentre = at;
        m->m_byTermKind = 1;
        m->m_dTermSize = 3;
    } else {
        m->m_vtPos = at;
    }
    m->m_dSize = size;
    m->m_dSize2 = size2;
    m->m_byKind = BYTE(kind);
    m->m_byClip = BYTE(shapeClip);
    m->m_font = texttest::strokeFont(4, 4, 0, 1, 5);
    m->m_font._ckSetClipTextOn();
    m->m_str = u"12"_qs;
    m->ckCalReg2D(nullptr, grp);
    return m;
}

// A shape-clipping entity whose outline has no area.
class NoArea : public CZlLine {
public:
    NoArea() : CZlLine(attr(3), {0, 0}, {1, 0}) {}
    int ckType() override { return 24; }
    int ckIsClipText() override { return 1; }
    int ckIsShapeClip() override { return 1; }
    int ckGetShapeClipArea(CKDC*, tagDVT2D*, int) override { return 0; }
    CKObjZil* ckDup(CZlEntGrp*) override { return new NoArea(*this); }
};

class ClipText : public DrawDb {
protected:
    static bool isBkg(const QImage& im, int x, int y) {
        const QRgb p = im.pixel(x, y);
        return RGB(qRed(p), qGreen(p), qBlue(p)) == CKUi::sm_rgbBkg;
    }
    // Device pixels of the row y between x0 and x1 that show the background.
    static int bkgOnRow(const QImage& im, int y, int x0, int x1) {
        int n = 0;
        for (int x = x0; x <= x1; ++x) n += isBkg(im, x, y);
        return n;
    }
    // Puts the surface on the printer, over this drawing.
    void onPrinter(CKDC& pdc, CRecordDC& printer) {
        pdc.kInit(400, 300, 4, -4);
        pdc.kOnViewPrint(nullptr, &printer, nullptr);
        pdc.coSetDbBase(&base);
        pdc.coSetEntGrp(root());
    }
};

TEST_F(ClipText, LineUnderAClipLeaderTextShowsTheBackground) {
    // The line runs through the middle of the text box (device row 300 - 4 * y).
    add(line({-60, 2.5}, {60, 2.5}, attr(2)));
    CZlLtext* t = clipLeader(root(), {-10, 0}, texttest::fullWidth(3));
    add(t);
    const QImage im = renderRoot("cliptext_leader.png");
    tagDVT2D box[4];
    t->ckVGetClipTextBox(&kdc, box);
    const int x0 = int(std::ceil(400 + 4 * box[0].x)) + 2, x1 = int(std::floor(400 + 4 * box[1].x)) - 2;
    ASSERT_LT(x0, x1);
    EXPECT_EQ(bkgOnRow(im, 290, x0, x1), x1 - x0 + 1); // masked inside the box
    EXPECT_EQ(bkgOnRow(im, 290, 200, x0 - 20), 0);      // the line outside it
    // Without the clip flag the line shows through.
    t->m_font._ckSetClipTextOff();
    const QImage plain = renderRoot("cliptext_leader_off.png");
    EXPECT_EQ(bkgOnRow(plain, 290, x0, x1), 0);
}

TEST_F(ClipText, OutlinesMaskAsCirclesOrPolygons) {
    struct Case {
        const char* what;
        CZlEnt* ent;
        CDrawRecord::Kind mask;
    };
    auto* circ = clipMark<CZlBaln>(root(), {0, 0}, 10, 10, 0, 1);
    auto* slot = clipMark<CZlBaln2>(root(), {30, 0}, 10, 30, 3, 1);
    auto* tri = clipMark<CZlMarker>(root(), {-30, 0}, 10, 10, 7, 1);
    auto* boxed = clipMark<CZlMarker2>(root(), {0, 30}, 10, 10, 6, 0); // masks its text box
    const Case cases[] = {
        {"circle", circ, CDrawRecord::ELLIPSE},
        {"slot", slot, CDrawRecord::POLYGON},
        {"triangle", tri, CDrawRecord::POLYGON},
        {"text box", boxed, CDrawRecord::POLYGON},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CZlEnt* ents[1] = {c.ent};
        CKIntAr list;
        list.kInc(0);
        rec.clear();
        kdc.kSetDrawClipText(2);
        EXPECT_EQ(zldraw::ckDrawClipArea(root(), &kdc, ents, list), 1);
        ASSERT_FALSE(recs().empty());
        EXPECT_EQ(recs().front().kind, c.mask);
        // Then the outline (or the figure) on top of the mask, in the entity's pen.
        EXPECT_GT(recs().size(), 1u);
        EXPECT_EQ(kdc.m_iDrawClipText, 2);
    }
    for (CZlEnt* e : {static_cast<CZlEnt*>(circ), static_cast<CZlEnt*>(slot), static_cast<CZlEnt*>(tri),
                      static_cast<CZlEnt*>(boxed)})
        e->ckDel();
}

// A repaint of part of the window finds its clip texts and entities through the spatial
// index: the same pixels as the walk over every member.
TEST_F(ClipText, PartialRepaintsThroughTheIndexMatchTheWalk) {
    const long served = zlsel::EntBoxIndex::s_served;
    QRandomGenerator rng(31);
    const auto at = [&] { return tagDVT2D{rng.generateDouble() * 200 - 100, rng.generateDouble() * 150 - 75}; };
    std::vector<tagDVT2D> knees;
    for (int i = 0; i < 800; ++i) {
        const tagDVT2D p = at();
        const tagDVT2D q{p.x + rng.generateDouble() * 20 - 10, p.y + rng.generateDouble() * 20 - 10};
        root()->ckInc(line(p, q, attr(1 + i % 5)), 1, 0, nullptr);
        if (i % 20 == 0) {
            knees.push_back(at());
            root()->ckInc(clipLeader(root(), knees.back(), u"AB"_qs), 1, 0, nullptr);
        }
    }
    const auto render = [&](const CRect& update) {
        QImage image(800, 600, QImage::Format_RGB32);
        image.fill(Qt::white);
        CImageDC painter(&image);
        kdc.kOnViewDraw(nullptr, &painter, CRect(0, 0, 800, 600), update);
        kdc.kBeginDraw();
        zldraw::ckDrawRoot(root(), &kdc);
        kdc.kEndDraw();
        return image;
    };
    for (int k = 0; k < 10; ++k) {
        // Every other one about a clip text's knee (4 pixels per millimetre about (400, 300)).
        int x = int(rng.bounded(700)), y = int(rng.bounded(500));
        if (k % 2 == 0) {
            const tagDVT2D kn = knees[size_t(rng.bounded(int(knees.size())))];
            x = int(400 + 4 * kn.x) - 40;
            y = int(300 - 4 * kn.y) - 40;
        }
        const CRect update(x, y, x + 20 + int(rng.bounded(100)), y + 20 + int(rng.bounded(100)));
        const QImage fast = render(update);
        zlsel::EntBoxIndex::s_off = true;
        const QImage plain = render(update);
        zlsel::EntBoxIndex::s_off = false;
        ASSERT_EQ(fast, plain) << "update " << update.left << " " << update.top;
        if (k == 8) EXPECT_TRUE(fast.save(tvtest::artifactPath("drawdb_cliptext_partial.png"), "PNG"));
    }
    EXPECT_GT(zlsel::EntBoxIndex::s_served - served, 10);
}

TEST_F(ClipText, AShapeWithoutAreaStopsNoOtherMask) {
    NoArea none;
    auto* circ = clipMark<CZlBaln>(root(), {0, 0}, 10, 10, 0, 1);
    CZlLtext* lt = clipLeader(root(), {20, 0}, u"AB"_qs);
    CZlEnt* ents[3] = {&none, circ, lt};
    CKIntAr list;
    for (int i = 0; i < 3; ++i) list.kInc(i);
    kdc.kSetDrawClipText(2);
    EXPECT_EQ(zldraw::ckDrawClipArea(root(), &kdc, ents, list), 0);
    int ellipses = 0, polygons = 0;
    for (const CDrawRecord& r : recs()) {
        ellipses += r.kind == CDrawRecord::ELLIPSE;
        polygons += r.kind == CDrawRecord::POLYGON;
    }
    EXPECT_EQ(ellipses, 1); // the balloon's mask
    EXPECT_EQ(polygons, 1); // the leader text's box
    // The second step drew the outline of the circle and the leader's figure after the masks.
    CPoint tip;
    kdc.kMMtoIDC(lt->m_vtTip, tip);
    bool leader = false;
    for (const CDrawRecord& r : recs()) leader = leader || (r.kind == CDrawRecord::LINE && r.pts[0] == tip);
    EXPECT_TRUE(leader);
    circ->ckDel();
    lt->ckDel();
}

TEST_F(ClipText, StackCollectsTextPointerEntitiesAndBlocksOnlyWhenPrinting) {
    add(clipLeader(root(), {0, 0}, u"AB"_qs));
    add(clipMark<CZlMarker>(root(), {40, 0}, 10, 10, 0, 1));
    auto* notClip = clipLeader(root(), {0, 40}, u"AB"_qs);
    notClip->m_font._ckSetClipTextOff();
    add(notClip);
    auto* empty = clipLeader(root(), {0, -40}, QString());
    add(empty);
    auto* blk = new CZlBlock(root());
    static_cast<_CZlEntAttr&>(*blk) = attr(7);
    blk->thisGrp()->ckInc(clipLeader(blk->thisGrp(), {-40, 0}, u"CD"_qs), 1, 0, nullptr);
    add(blk);
    // A reference symbol over the texts: not descended on screen.
    if (CZlEnt* ref = CZlEnt::ckCreate(28, root())) {
        auto* r = CZlRefEnt::s_ckCast(ref);
        ASSERT_NE(r, nullptr);
        const tagDVT2D frame[4] = {{-50, -50}, {50, -50}, {50, 50}, {-50, 50}};
        std::copy(frame, frame + 4, r->m_vtFrame);
        add(ref);
    }
    // Screen: the two clip texts of the root, not the block's.
    zldraw::CZlClipStack stack;
    zldraw::ckClipStack(root(), &kdc, stack, 1, 0, 0, -1);
    ASSERT_EQ(stack.size(), 2u);
    EXPECT_EQ(stack[0]->ckType(), 22);
    EXPECT_EQ(stack[1]->ckType(), 24);
    EXPECT_NE(stack[0], root()->ckGetEntAt(0)); // working copies
    zldraw::ckClipStackFree(stack);
    EXPECT_TRUE(stack.empty());
    // A screen update away from them collects nothing.
    kdc.m_regUpdate = CKDReg2D(200, 200, 210, 210);
    zldraw::ckClipStack(root(), &kdc, stack, 1, 0, 0, -1);
    EXPECT_TRUE(stack.empty());
    // Printing: the block's clip text too, in member order.
    CRecordDC printer(printerDevice());
    CKDC pdc;
    onPrinter(pdc, printer);
    zldraw::ckClipStack(root(), &pdc, stack, 1, 0, 0, -1);
    ASSERT_EQ(stack.size(), 3u);
    EXPECT_EQ(*stack[2]->cvGetStr(), u"CD"_qs);
    zldraw::ckClipStackFree(stack);
    // A pop-in block is taken only while pop-in entities are shown; its copies carry the bit.
    blk->m_wFlag |= _CZlEntAttr::POPIN;
    zldraw::ckClipStack(root(), &pdc, stack, 1, 0, 0, -1);
    const bool popinShown = base.ckGetCZlEnv()->kIsEnvPopinDisp() != 0;
    ASSERT_EQ(stack.size(), popinShown ? 3u : 2u);
    if (popinShown) {
        EXPECT_TRUE(stack[2]->m_wFlag & 0x8000);
    }
    zldraw::ckClipStackFree(stack);
}

// A reference's clip texts are collected on a printer with the reference switch only, and
// the nesting scale is put back afterwards.
TEST_F(ClipText, StackDescendsReferencesWhenPrinting) {
    auto* r = CZlRefEnt::s_ckCast(CZlEnt::ckCreate(29, root()));
    ASSERT_NE(r, nullptr);
    const tagDVT2D frame[4] = {{-50, -50}, {50, -50}, {50, 50}, {-50, 50}};
    std::copy(frame, frame + 4, r->m_vtFrame);
    r->m_dScale = 4.0;
    r->thisGrp()->ckInc(clipLeader(r->thisGrp(), {-40, 0}, u"RF"_qs), 1, 0, nullptr);
    add(r);
    zldraw::CZlClipStack stack;
    zldraw::ckClipStack(root(), &kdc, stack, 1, 0, 0, -1);
    EXPECT_TRUE(stack.empty());
    CRecordDC printer(printerDevice());
    CKDC pdc;
    onPrinter(pdc, printer);
    base.theNestScale() = 1.5;
    for (int refSwitch : {0, 1}) {
        zldraw::ckClipStack(root(), &pdc, stack, refSwitch, 0, 0, -1);
        ASSERT_EQ(stack.size(), size_t(refSwitch));
        if (refSwitch) {
            EXPECT_EQ(*stack[0]->cvGetStr(), u"RF"_qs);
        }
        EXPECT_EQ(base.theNestScale(), 1.5);
        zldraw::ckClipStackFree(stack);
    }
}

// A small sheet of leader texts, balloons of several shapes, markers and a clip text over
// lines, kept as a picture.
TEST_F(ClipText, SampleSheet) {
    for (int i = -5; i <= 5; ++i) add(line({-95, 8.0 * i + 1}, {95, 8.0 * i + 1}, attr(2)));
    add(line({-95, -70}, {95, 70}, attr(5)));
    CZlLtext* lt = clipLeader(root(), {-70, 20}, u"LEADER"_qs, 2);
    lt->m_mcColor2.setIndex(1);
    add(lt);
    auto* plainLt = clipLeader(root(), {20, 50}, u"NOTE 1"_qs, 2);
    plainLt->m_font._ckSetClipTextOff();
    plainLt->m_vtTip = {60, 30};
    plainLt->ckCalReg2D(nullptr, root());
    add(plainLt);
    const int kinds[] = {0, 1, 3, 6, 7};
    for (int k = 0; k < 5; ++k) {
        auto* b = clipMark<CZlBaln>(root(), {-60.0 + 30 * k, -20}, 12, k == 0 ? 12 : 24, kinds[k], k % 2);
        b->m_vtTip = {-70.0 + 30 * k, -50};
        b->m_font.m_iFont = 2;
        b->ckCalReg2D(nullptr, root());
        add(b);
    }
    auto* b2 = clipMark<CZlBaln2>(root(), {70, 20}, 16, 16, 0, 1);
    b2->m_str = u"A"_qs + QChar(0xE084) + u"3"_qs;
    b2->m_font.m_iFont = 2;
    b2->ckCalReg2D(nullptr, root());
    add(b2);
    auto* mk = clipMark<CZlMarker>(root(), {-20, 55}, 12, 12, 7, 1);
    mk->m_font.m_iFont = 2;
    mk->m_font.m_vtDir = {0, 1};
    mk->ckCalReg2D(nullptr, root());
    add(mk);
    auto* mk2 = clipMark<CZlMarker2>(root(), {-80, 55}, 14, 20, 6, 0);
    mk2->m_str = u"B"_qs + QChar(0xE084) + u"2"_qs;
    mk2->m_font.m_iFont = 2;
    mk2->ckCalReg2D(nullptr, root());
    add(mk2);
    const QImage im = renderRoot("leaders_balloons_markers.png");
    // Every clip outline hides the lines inside it: the centre of the circle balloon is
    // background, a point of the crossing line just outside it is not.
    EXPECT_TRUE(isBkg(im, 400 - 240, 300 + 80 + 4));
    // Nothing is painted outside the entities' regions and the lines' extents.
    std::vector<CKDReg2D> regions;
    for (int i = 0; i < root()->ckGetEntCn(); ++i) {
        CKDReg2D r;
        r.kPreReg();
        root()->ckGetEntAt(i)->coGetReg2D(&r, root());
        regions.push_back(r);
    }
    const auto [painted, outside] = paintedOutside(im, regions, 3);
    EXPECT_GT(painted, 1000);
    EXPECT_EQ(outside, 0);
}

} // namespace

// Tolerance frames as clip texts: which copies the stack keeps, the outline and comment masks
// on screen and on a printer, and the frame lines drawn again on top of the mask.

namespace {

using namespace drawdbtest;

class ClipToler : public ClipText {
protected:
    // The frame of the tolerancing tests with its outline and comments clipping as asked.
    CZlToler* frame(bool outline, bool comments) {
        CZlToler* f = toltest::threeRowFrame();
        if (outline) f->m_font._ckSetClipTextOn();
        if (comments) f->m_fontCmt._ckSetClipTextOn();
        f->ckCalReg2D(nullptr, root());
        return f;
    }
    static bool is(const QImage& im, int x, int y, COLORREF c) {
        const QRgb p = im.pixel(x, y);
        return RGB(qRed(p), qGreen(p), qBlue(p)) == c;
    }
    static int countOnRow(const QImage& im, int y, int x0, int x1, COLORREF c) {
        int n = 0;
        for (int x = x0; x <= x1; ++x) n += is(im, x, y, c);
        return n;
    }
};

TEST_F(ClipToler, StackKeepsFramesWhoseOutlineOrCommentsClip) {
    struct Case {
        const char* what;
        bool outline, comments, commentTexts;
        bool kept;
    } cases[] = {
        {"outline clips", true, false, true, true},
        {"comments clip", false, true, true, true},
        {"both clip", true, true, true, true},
        {"comments clip but there are none", false, true, false, false},
        {"nothing clips", false, false, true, false},
    };
    std::vector<QString> expected;
    for (const Case& c : cases) {
        CZlToler* f = frame(c.outline, c.comments);
        if (!c.commentTexts) f->m_strCmt1.clear(), f->m_strCmt2.clear();
        f->m_strVal = QString::fromLatin1(c.what);
        add(f);
        if (c.kept) expected.push_back(f->m_strVal);
    }
    zldraw::CZlClipStack stack;
    zldraw::ckClipStack(root(), &kdc, stack, 0, 0, 0, -1);
    std::vector<QString> got;
    for (CZlEnt* e : stack) {
        auto* t = dynamic_cast<CZlToler*>(e);
        ASSERT_NE(t, nullptr);
        EXPECT_NE(e, root()->ckGetEntAt(0)); // working copies
        got.push_back(t->m_strVal);
    }
    EXPECT_EQ(got, expected);
    zldraw::ckClipStackFree(stack);
}

TEST_F(ClipToler, LineUnderAClipFrameShowsTheBackgroundAndTheFrameOnTop) {
    CZlToler* f = frame(true, false);
    CKVt2Ds poly;
    ASSERT_GT(f->coGetFramePolygon(&base, poly), 2);
    CKDReg2D box;
    box.kPreReg();
    box.kExpand(poly.ckGetCn(), poly.ckGetVts());
    // A line of colour 5 along the middle of the first row (no text or separator of that colour).
    const double y = box.vmax.y - f->m_dRowH * 0.25;
    add(line({box.vmin.x - 40, y}, {box.vmax.x + 40, y}, attr(5)));
    add(f);
    const int row = int(std::lround(300 - 4 * y));
    const int x0 = int(std::ceil(400 + 4 * box.vmin.x)) + 3, x1 = int(std::floor(400 + 4 * box.vmax.x)) - 3;
    ASSERT_LT(x0, x1);
    const QImage im = renderRoot("cliptext_toler.png");
    EXPECT_EQ(countOnRow(im, row, x0, x1, rgb(5)), 0);          // masked inside the frame
    EXPECT_GT(countOnRow(im, row, x0 - 100, x0 - 20, rgb(5)), 60); // the line outside it
    // The top edge of the outline is drawn again over the mask in the frame colour.
    const int top = int(std::lround(300 - 4 * box.vmax.y));
    int framed = 0;
    for (int dy = -1; dy <= 1; ++dy) framed = std::max(framed, countOnRow(im, top + dy, x0, x1, rgb(3)));
    EXPECT_GT(framed, (x1 - x0) / 2);
    // Without the clip flag the line shows through.
    f->m_font._ckSetClipTextOff();
    const QImage plain = renderRoot("cliptext_toler_off.png");
    EXPECT_GT(countOnRow(plain, row, x0, x1, rgb(5)), (x1 - x0) / 2);
}

TEST_F(ClipToler, PrinterGetsOutlineAndCommentMasksThenTheFrame) {
    struct Case {
        const char* what;
        bool outline, comments;
        int masks;        // background fills
    } cases[] = {
        {"outline", true, false, 1},
        {"comments", false, true, 2},
        {"both", true, true, 3},
    };
    std::vector<CZlToler*> frames;
    for (const Case& c : cases) {
        frames.push_back(frame(c.outline, c.comments));
        add(frames.back());
    }
    for (int k = 0; k < int(std::size(cases)); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.what);
        CZlToler* f = frames[k];
        CKVt2Ds poly;
        const int n = f->coGetFramePolygon(&base, poly);
        ASSERT_GT(n, 2);
        CRecordDC printer(printerDevice());
        CKDC pdc;
        onPrinter(pdc, printer);
        zldraw::CZlClipStack stack;
        zldraw::ckClipStack(root(), &pdc, stack, 0, 0, 0, -1);
        ASSERT_EQ(stack.size(), std::size(cases));
        CKIntAr all;
        all.kInc(k);
        const int old = pdc.kSetDrawClipText(2);
        EXPECT_EQ(zldraw::ckDrawClipArea(root(), &pdc, stack.data(), all), 1);
        EXPECT_EQ(pdc.m_iDrawClipText, 2); // put back
        pdc.kSetDrawClipText(old);
        zldraw::ckClipStackFree(stack);
        // The masks are filled polygons in the background brush; the frame follows them.
        int masks = 0, lastMask = -1, firstFrame = -1;
        const COLORREF bkg = CKUi::sm_rgbBkg;
        const auto& rs = printer.records();
        for (int i = 0; i < int(rs.size()); ++i) {
            const CDrawRecord& r = rs[i];
            if (r.kind == CDrawRecord::POLYGON && r.brush.color() == bkg) {
                ++masks;
                lastMask = i;
                if (masks == 1 && c.outline) {
                    EXPECT_GE(int(r.pts.size()), n - 1);
                }
            } else if ((r.kind == CDrawRecord::POLYLINE || r.kind == CDrawRecord::LINE) && r.pen.color() == rgb(3) &&
                       firstFrame < 0) {
                firstFrame = i;
            }
        }
        EXPECT_EQ(masks, c.masks);
        ASSERT_GE(firstFrame, 0);
        EXPECT_GT(firstFrame, lastMask);
    }
}

} // namespace

// Datums as clip texts: the stack keeps a copy when the label is drawn; on the screen a line
// under the box is masked and the box is drawn again on top of the mask.
TEST_F(ClipToler, DatumBoxMaskedThenDrawnOnTop) {
    auto* d = new CZlDatum();
    const tagDVT2D pts[] = {{0, 0}, {0, -10}, {12, -10}};
    d->m_pts.ckSetData(3, pts);
    d->coSetOffLine(1);
    d->m_dTermSize = 3;
    d->m_dLink = 4;
    d->m_dBoxSize = 7;
    d->m_dBoxMargin = 1;
    d->m_font = toltest::font(3.5);
    d->m_font.m_iFont = 2;
    d->m_font._ckSetClipTextOn();
    d->m_strLabel = QStringLiteral("A");
    static_cast<_CZlEntAttr&>(*d) = attr(1);
    d->m_mcColor2.setIndex(2);
    d->m_mcBox.setIndex(3);
    d->m_byBoxPen = 1;
    d->ckCalReg2D(nullptr, root());
    tagDVT2D box[4];
    ASSERT_EQ(d->coGetDatumBox(&base, box, nullptr), 2);
    // A line of colour 5 through the box, below the label.
    const double y = box[0].y + 1.0;
    add(line({box[0].x - 30, y}, {box[1].x + 30, y}, attr(5)));
    add(d);
    zldraw::CZlClipStack screen;
    zldraw::ckClipStack(root(), &kdc, screen, 0, 0, 0, -1);
    ASSERT_EQ(screen.size(), 1u);
    auto* copy = dynamic_cast<CZlDatum*>(screen[0]);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(screen[0], static_cast<CZlEnt*>(d));
    EXPECT_EQ(copy->m_strLabel, "A");
    zldraw::ckClipStackFree(screen);

    const int row = int(std::lround(300 - 4 * y));
    const int x0 = int(std::ceil(400 + 4 * box[0].x)) + 3, x1 = int(std::floor(400 + 4 * box[1].x)) - 3;
    ASSERT_LT(x0, x1);
    const QImage im = renderRoot("cliptext_datum.png");
    EXPECT_EQ(countOnRow(im, row, x0, x1, rgb(5)), 0);             // masked inside the box
    EXPECT_GT(countOnRow(im, row, x1 + 20, x1 + 100, rgb(5)), 60); // the line outside it
    const int bottom = int(std::lround(300 - 4 * box[0].y));
    int framed = 0;
    for (int dy = -1; dy <= 1; ++dy) framed = std::max(framed, countOnRow(im, bottom + dy, x0, x1, rgb(3)));
    EXPECT_GT(framed, (x1 - x0) / 2) << "the box drawn again over the mask";
    d->m_font._ckSetClipTextOff();
    const QImage plain = renderRoot("cliptext_datum_off.png");
    EXPECT_GT(countOnRow(plain, row, x0, x1, rgb(5)), (x1 - x0) / 2);
}
