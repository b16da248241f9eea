// Drawing the database into the recording device: class order, layers, regions, clip texts,
// layer drawing and the layer preview.

#include "db/core/int_array.h"
#include "db/draw/draw_attr.h"
#include "db/draw/draw_db.h"
#include "drawdb_support.h"

#include <climits>
#include <set>
#include <tuple>

namespace {

using namespace drawdbtest;
using Kind = CDrawRecord::Kind;

// First device y of each recorded primitive (the test lines are horizontal).
std::vector<int> rowsOf(const std::vector<CDrawRecord>& recs) {
    std::vector<int> out;
    for (const CDrawRecord& r : recs)
        out.push_back(r.pts.front().y);
    return out;
}
// Device row of a world y (4 pixels per millimetre, origin at 300).
int rowAt(double y) {
    return int(300 - 4 * y);
}
// Kind, points, pen colour and raster operation of each recorded primitive.
using Prim = std::tuple<int, std::vector<CPoint>, COLORREF, int>;
std::vector<Prim> prims(const std::vector<CDrawRecord>& recs) {
    std::vector<Prim> out;
    for (const CDrawRecord& r : recs)
        out.emplace_back(int(r.kind), r.pts, r.pen.color(), r.rop);
    return out;
}
std::vector<int> entries(const CKIntAr& a) {
    return std::vector<int>(a.ckGetData(), a.ckGetData() + a.ckGetCn());
}

TEST_F(DrawDb, LinesArcsAndCirclesOnLayersColoursAndLineTypes) {
    add(line({0, 0}, {10, 0}, attr(2, 1)));             // red, solid
    add(circle({20, 0}, 5, attr(3, 2)));                // green circle, layer 2
    add(arc({0, 10}, 5, {5, 10}, {0, 15}, attr(4, 3))); // blue arc, layer 3
    add(line({0, -10}, {40, -10}, attr(5, 2, 3)));      // dashed line
    EXPECT_EQ(zldraw::ckDrawRoot(root(), &kdc), 1);

    ASSERT_GE(recs().size(), 4u);
    EXPECT_EQ(colourRuns(), (std::vector<COLORREF>{rgb(2), rgb(3), rgb(4), rgb(5)}));
    // The solid line: one stroke between its device ends.
    EXPECT_EQ(recs()[0].kind, Kind::LINE);
    EXPECT_EQ(recs()[0].pts, (std::vector<CPoint>{CPoint(400, 300), CPoint(440, 300)}));
    // The circle: one closed polyline around (480, 300) of radius 20.
    EXPECT_EQ(recs()[1].kind, Kind::POLYLINE);
    EXPECT_EQ(recs()[1].pts.front(), CPoint(500, 300));
    EXPECT_EQ(recs()[1].pts.back(), CPoint(500, 300));
    // The arc runs counter-clockwise from (420, 260) to (400, 240).
    EXPECT_EQ(recs()[2].kind, Kind::POLYLINE);
    EXPECT_EQ(recs()[2].pts.front(), CPoint(420, 260));
    EXPECT_EQ(recs()[2].pts.back(), CPoint(400, 240));
    // The dashed line comes as several strokes on its row, all of the line's colour.
    size_t dashes = 0;
    for (size_t i = 3; i < recs().size(); ++i) {
        EXPECT_EQ(recs()[i].pts[0].y, rowAt(-10));
        EXPECT_EQ(recs()[i].pen.color(), rgb(5));
        ++dashes;
    }
    EXPECT_GT(dashes, 2u);
    for (const CDrawRecord& r : recs()) {
        EXPECT_EQ(r.pen.width(), 0); // pens are not shown on the screen by default
        EXPECT_EQ(r.rop, R2_COPYPEN);
    }
}

TEST_F(DrawDb, HiddenLayersHiddenEntitiesAndMarkups) {
    add(line({0, 0}, {10, 0}, attr(2, 1)));
    add(line({0, 5}, {10, 5}, attr(3, 4)));
    CZlLine* blanked = line({0, 10}, {10, 10}, attr(4, 1));
    blanked->SetBlankedBit();
    add(blanked);
    base.ckGetCZlPicInfo()->ckSetLayerDisp(3, 0); // layer 4 hidden
    zldraw::ckDrawRoot(root(), &kdc);
    EXPECT_EQ(colourRuns(), (std::vector<COLORREF>{rgb(2)}));

    // The group showing hidden entities draws the blanked one; a selected member of a hidden
    // layer stays visible (in the selection colour).
    root()->coSetShowBlanked(1);
    root()->ckGetEntAt(1)->_ckSelOn();
    view(CRect(0, 0, 800, 600));
    zldraw::ckDrawRoot(root(), &kdc);
    EXPECT_EQ(colourRuns(), (std::vector<COLORREF>{rgb(2), rgb(4), CKUi::sm_rgbExs[0]}));
}

TEST_F(DrawDb, RedrawOfARegionDrawsOnlyWhatCrossesIt) {
    add(line({0, 0}, {10, 0}, attr(2)));
    add(circle({20, 0}, 5, attr(3)));
    add(line({-50, 30}, {-40, 30}, attr(4)));
    add(line({200, 0}, {300, 0}, attr(5))); // beyond the view
    view(CRect(470, 290, 530, 310));        // about x 17.5-32.5, y -2.5-2.5: the circle's right part
    zldraw::ckDrawRoot(root(), &kdc);
    EXPECT_EQ(colourRuns(), (std::vector<COLORREF>{rgb(3)}));
    EXPECT_EQ(kdc.m_bBoundClip, 0); // the switch is restored
    view(CRect(0, 0, 800, 600));
    zldraw::ckDrawRoot(root(), &kdc);
    EXPECT_EQ(colourRuns(), (std::vector<COLORREF>{rgb(2), rgb(3), rgb(4)})); // the last lies beyond the view
}

TEST_F(DrawDb, DrawingClassOrder) {
    // Each entity is a horizontal line on its own row; the rows tell the drawing order.
    auto sel = [](CZlEnt* e) {
        e->_ckSelOn();
        return e;
    };
    add(sel(line({0, 1}, {5, 1}, attr(2))));              // other, selected
    add(sel(new TypedLine<48>(attr(3), {0, 2}, {5, 2}))); // OLE over, selected
    add(new TypedLine<48>(attr(4), {0, 3}, {5, 3}));      // OLE over
    add(line({0, 4}, {5, 4}, attr(5)));                   // other
    CZlLine* cline = line({0, 5}, {5, 5}, attr(6));
    cline->m_wFlag |= _CZlEntAttr::CLINE;
    add(cline);                                            // construction line
    add(new TypedLine<26>(attr(7), {0, 6}, {5, 6}));       // paint
    add(new TypedLine<27>(attr(8), {0, 7}, {5, 7}));       // symbol
    add(new TypedLine<55>(attr(9), {0, 8}, {5, 8}));       // image
    add(sel(new TypedLine<27>(attr(10), {0, 9}, {5, 9}))); // symbol, selected
    zldraw::ckDrawRoot(root(), &kdc);
    EXPECT_EQ(rowsOf(recs()),
              (std::vector<int>{rowAt(6), rowAt(5), rowAt(4), rowAt(7), rowAt(8), rowAt(3), rowAt(2), rowAt(1), rowAt(9)}));
    // Construction lines in their own colour, selected members in the selection colour.
    EXPECT_EQ(recs()[1].pen.color(), CKUi::sm_rgbCxs[1]);
    EXPECT_EQ(recs()[1].pen.color(), root()->ckGetEntAt(4)->rgbColorC());
    EXPECT_EQ(recs()[6].pen.color(), CKUi::sm_rgbExs[0]);

    // Construction lines of a nested group whose drawing hides them are left out.
    base.ckGetCZlEnv()->kSetEnvBlkClineDisp(0);
    CZlEntGrp nested(&base, root(), nullptr);
    nested.ckInc(line({0, 1}, {5, 1}, attr(2)), 1, 0, nullptr);
    CZlLine* nestedCline = line({0, 5}, {5, 5}, attr(6));
    nestedCline->m_wFlag |= _CZlEntAttr::CLINE;
    nested.ckInc(nestedCline, 1, 0, nullptr);
    ASSERT_EQ(nested.coIsVisGrpCLine(), 0);
    view(CRect(0, 0, 800, 600));
    nested.ckDraw(&kdc);
    EXPECT_EQ(rowsOf(recs()), (std::vector<int>{rowAt(1)}));
}

TEST_F(DrawDb, NavigationStyleForEveryListedEntity) {
    add(line({0, 1}, {5, 1}, attr(2)));
    add(line({0, 2}, {5, 2}, attr(3)));
    kdc._ckSetDrawAsNavi(1);
    zldraw::ckDrawRoot(root(), &kdc);
    EXPECT_EQ(colourRuns(), (std::vector<COLORREF>{CKUi::sm_rgbNavEnt}));
    EXPECT_EQ(recs().size(), 2u);
}

TEST_F(DrawDb, ClipTextsAreDrawnOnceInTheirOwnPass) {
    add(line({0, 1}, {5, 1}, attr(2)));
    add(new TypedLine<54>(attr(3), {0, 2}, {5, 2}, 1)); // a clip text of the second kind
    add(new TypedLine<10>(attr(4), {0, 3}, {5, 3}, 1)); // a clip text of the first kind
    add(new TypedLine<11>(attr(5), {0, 4}, {5, 4}, 0)); // a text that does not clip
    // The split leaves every text clip text to the clip-text pass.
    CKIntAr lists[zldraw::CLASS_CN];
    zldraw::ckSplitGrp(root(), root()->ckGetEntData(), root()->ckGetEntCn(), nullptr, lists);
    EXPECT_EQ(lists[zldraw::OTHER].ckGetCn(), 2);
    zldraw::ckDrawRoot(root(), &kdc);
    EXPECT_EQ(rowsOf(recs()), (std::vector<int>{rowAt(1), rowAt(4), rowAt(2), rowAt(3)}));
    EXPECT_EQ(kdc.m_iDrawClipText, 3); // the mode outside drawing is back
}

TEST_F(DrawDb, LayerDrawingAndLayerPreview) {
    add(line({0, 0}, {10, 0}, attr(2, 1)));
    add(line({0, 5}, {10, 5}, attr(3, 2)));
    CZlLine* cline = line({0, 7}, {10, 7}, attr(4, 2));
    cline->m_wFlag |= _CZlEntAttr::CLINE;
    add(cline);
    CZlLine* markup = line({0, 9}, {10, 9}, attr(5, 2));
    markup->SetMarkupBit();
    add(markup);
    root()->ckGetEntAt(1)->_ckSelOn(); // drawn unselected by the layer drawing
    zldraw::ckDrawLayer(root(), &kdc, 2);
    EXPECT_EQ(colourRuns(), (std::vector<COLORREF>{rgb(5), rgb(3)})); // selected members after the others
    rec.clear();
    zldraw::ckDrawLayer(root(), &kdc, zldraw::kMarkupLayer);
    EXPECT_EQ(colourRuns(), (std::vector<COLORREF>{rgb(5)}));
    EXPECT_EQ(root()->ckGetEntAt(1)->ckIsSelected(), 1); // flags restored

    // Preview of layer index 1 (layer 2) in a 100 x 50 rectangle: background, then the layer's
    // members fitted into it (the extent of the drawing layers is 10 x 9 mm).
    root()->ckReSetLayerStatus();
    CRecordDC small(200, 100);
    EXPECT_EQ(zldraw::ckDrawLayer(root(), &small, CRect(10, 10, 110, 60), 1), 1);
    ASSERT_GE(small.records().size(), 2u);
    EXPECT_EQ(small.records()[0].kind, Kind::RECTANGLE);
    EXPECT_EQ(small.records()[0].brush.color(), CKUi::sm_rgbBkg);
    const CDrawRecord& first = small.records()[1];
    EXPECT_EQ(first.kind, Kind::LINE);
    for (const CPoint& p : first.pts) {
        EXPECT_GE(p.x, 10);
        EXPECT_LE(p.x, 110);
        EXPECT_GE(p.y, 10);
        EXPECT_LE(p.y, 60);
    }
    // An unused layer is not drawn, only the background.
    CRecordDC unused(200, 100);
    zldraw::ckDrawLayer(root(), &unused, CRect(10, 10, 110, 60), 40);
    EXPECT_EQ(unused.records().size(), 1u);
    // A negative index is refused and nothing is drawn.
    for (int bad : {-1, -2, -255, INT_MIN}) {
        CRecordDC refused(200, 100);
        EXPECT_EQ(zldraw::ckDrawLayer(root(), &refused, CRect(10, 10, 110, 60), bad), 0) << bad;
        EXPECT_TRUE(refused.records().empty()) << bad;
    }
    // Without drawing layers the rectangle is left untouched.
    CZlBase empty(1);
    CRecordDC none(200, 100);
    EXPECT_EQ(zldraw::ckDrawLayer(empty.thisEntGrpRoot(), &none, CRect(10, 10, 110, 60), 0), 0);
    EXPECT_TRUE(none.records().empty());
}

TEST_F(DrawDb, PrintSheetFrameOnScreenViewsOnly) {
    add(line({0, 0}, {10, 0}, attr(2)));
    const tagDVT2D org{0, 0};
    base.ckSetPrintOrgVt(&org);
    base.ckGetCZlEnv()->m_dwPrnFlag |= CZlEnv::PRN_SIZESET;
    base.ckGetCZlEnv()->kSetEnvPrnSheetDisp(1);
    zldraw::ckDrawRoot(root(), &kdc);
    ASSERT_EQ(recs().size(), 3u); // outer and inner outline, then the line
    EXPECT_EQ(recs()[0].kind, Kind::POLYLINE);
    EXPECT_EQ(recs()[0].pts.size(), 5u);
    EXPECT_EQ(recs()[0].pen.color(), RGB(192, 192, 192));
    EXPECT_EQ(recs()[2].pen.color(), rgb(2));
    // A preview surface draws no frame.
    view(CRect(0, 0, 800, 600));
    kdc.ckSetDCType(1);
    zldraw::ckDrawRoot(root(), &kdc);
    EXPECT_EQ(recs().size(), 1u);
}

TEST_F(DrawDb, GroupMembersDrawAsTheDrawingLoop) {
    add(line({0, 1}, {5, 1}, attr(2, 1)));
    add(new TypedLine<10>(attr(3, 2), {0, 2}, {5, 2}, 1)); // clip text
    add(line({0, 3}, {5, 3}, attr(4, 2)));
    add(new TypedLine<26>(attr(5, 2), {0, 4}, {5, 4})); // paint
    root()->ckGetEntAt(2)->_ckSelOn();
    const tagDVT2D org{0, 0};
    base.ckSetPrintOrgVt(&org);
    base.ckGetCZlEnv()->m_dwPrnFlag |= CZlEnv::PRN_SIZESET;
    base.ckGetCZlEnv()->kSetEnvPrnSheetDisp(1);
    CZlEntGrp* g = root();
    auto drawn = [&](auto draw) {
        view(CRect(0, 0, 800, 600));
        draw();
        return prims(recs());
    };

    const std::vector<Prim> whole = drawn([&] { EXPECT_EQ(g->ckDrawRoot(&kdc), 1); });
    EXPECT_EQ(whole.size(), 6u); // two sheet outlines, four lines
    EXPECT_EQ(whole, drawn([&] { zldraw::ckDrawRoot(g, &kdc); }));
    EXPECT_EQ(drawn([&] { EXPECT_EQ(g->ckDrawSheetFrame(&kdc), 1); }),
              drawn([&] { zldraw::ckDrawSheetFrame(g, &kdc); }));
    const std::vector<Prim> layer2 = drawn([&] { g->ckDrawLayer(&kdc, 2); });
    EXPECT_EQ(layer2.size(), 3u);
    EXPECT_EQ(layer2, drawn([&] { zldraw::ckDrawLayer(g, &kdc, 2); }));
    const int list[2] = {0, 2};
    EXPECT_EQ(drawn([&] {
                  g->ckDrawEntsAs(&kdc, 3, 2, list);
                  g->ckDrawEntsAs(&kdc, 1, 0, 1);
              }),
              drawn([&] {
                  zldraw::ckDrawEntsAs(g, &kdc, 3, 2, list);
                  zldraw::ckDrawEntsAs(g, &kdc, 1, 0, 1);
              }));
    g->ckReSetLayerStatus();
    CRecordDC viaMember(200, 100);
    CRecordDC viaLoop(200, 100);
    EXPECT_EQ(g->ckDrawLayer(&viaMember, CRect(10, 10, 110, 60), 1), 1);
    zldraw::ckDrawLayer(g, &viaLoop, CRect(10, 10, 110, 60), 1);
    EXPECT_EQ(prims(viaMember.records()).size(), 4u); // background and the layer's three members
    EXPECT_EQ(prims(viaMember.records()), prims(viaLoop.records()));

    // The list services and the list drawing.
    CZlEnt** ents = g->ckGetEntData();
    const int n = g->ckGetEntCn();
    view(CRect(0, 0, 800, 600));
    CKIntAr found;
    int partly = -1;
    EXPECT_EQ(g->ckRegClipEx(ents, n, nullptr, found, &kdc.m_regUpdate, kdc.m_regGuard, 1, partly), 1);
    EXPECT_EQ(entries(found), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(partly, 0);
    CKIntAr lists[zldraw::CLASS_CN];
    EXPECT_EQ(g->ckSplitGrp(ents, n, &found, lists), 1);
    EXPECT_EQ(entries(lists[zldraw::OTHER]), (std::vector<int>{0}));
    EXPECT_EQ(entries(lists[zldraw::OTHER_SEL]), (std::vector<int>{2}));
    EXPECT_EQ(entries(lists[zldraw::PAINT]), (std::vector<int>{3}));
    CKIntAr unsel;
    CKIntAr sel;
    EXPECT_EQ(g->ckSplitGrpClipTxt(ents, n, nullptr, unsel, sel), 1);
    EXPECT_EQ(entries(unsel), (std::vector<int>{1}));
    EXPECT_EQ(sel.ckGetCn(), 0);
    CKIntAr onLayer;
    EXPECT_EQ(g->ckLayerClip(ents, n, nullptr, onLayer, 2), 1);
    EXPECT_EQ(entries(onLayer), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(drawn([&] {
                  g->ckDrawEnts(&kdc, ents, found);
                  g->ckDrawSelEnts(&kdc, ents, onLayer);
                  g->ckDrawLayerEnts(&kdc, ents, onLayer);
              }),
              drawn([&] {
                  zldraw::ckDrawEnts(g, &kdc, ents, found);
                  zldraw::ckDrawSelEnts(g, &kdc, ents, onLayer);
                  zldraw::ckDrawLayerEnts(g, &kdc, ents, onLayer);
              }));
    std::vector<CZlEnt*> stack;
    EXPECT_EQ(g->ckClipStack(&kdc, stack, 0, 0, 0, -1), 1);
    ASSERT_EQ(stack.size(), 1u);
    EXPECT_NE(stack[0], ents[1]); // a working copy
    CKIntAr first;
    first.kInc(0);
    EXPECT_EQ(g->ckDrawClipArea(&kdc, stack.data(), first), 1); // no box to mask, nothing failed
    EXPECT_EQ(g->ckClipStackFree(stack), 1);
    EXPECT_TRUE(stack.empty());
}

TEST_F(DrawDb, HighlightModesRestoreTheEntity) {
    add(line({0, 0}, {10, 0}, attr(3)));
    CZlEnt* e = root()->ckGetEntAt(0);
    const int list[1] = {0};
    zldraw::ckDrawEntsAs(root(), &kdc, 1, 1, list);
    zldraw::ckDrawEntsAs(root(), &kdc, 3, 0, 0);
    zldraw::ckDrawEntsAs(root(), &kdc, 2, 0, 5);
    EXPECT_EQ(colourRuns(), (std::vector<COLORREF>{CKUi::sm_rgbExs[0], CKUi::sm_rgbExs[1], rgb(3)}));
    EXPECT_EQ(e->m_wFlag, 0);
    // Operation style: the given pen and raster operation, both restored.
    rec.clear();
    CPen pen(PS_SOLID, 0, RGB(1, 2, 3));
    EXPECT_EQ(e->ckDrawOp(&kdc, R2_XORPEN, &pen), 1);
    ASSERT_EQ(recs().size(), 1u);
    EXPECT_EQ(recs()[0].pen, pen);
    EXPECT_EQ(recs()[0].rop, R2_XORPEN);
    EXPECT_EQ(rec.GetROP2(), R2_COPYPEN);
    EXPECT_EQ(kdc.ckIsDrawAsOp(), 0);
    EXPECT_EQ(kdc.ckIsDrawAsOpOld(), 0);
    // An entity outside the guard region is not drawn at all.
    CZlLine far(attr(2), {1e6, 0}, {1e6 + 1, 0});
    far.ckCalReg2D(nullptr, root());
    EXPECT_EQ(far.ckDrawOp(&kdc, R2_XORPEN, &pen), 0);
    EXPECT_EQ(far.czDraw(kdc), 0);
}

} // namespace
