// Redraw requests of the document (hint words to its views), direct drawing with the current
// point marks around the entities, the painting services and the stored current point.

#include "cmd/app/doc.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/draw/painter_dc.h"
#include "db/draw/record_dc.h"
#include "db/geom/mvar.h"
#include "document_support.h"
#include "tests/db/undo_support.h"
#include "tests/support/test_env.h"

#include <QImage>

using namespace doctest;

namespace {

// A document with three logging views that share one order list, so a test can check what each
// view received and in which order the views were called. The document is given the views by
// address, which is why TearDown takes them out again before the fixture's members are destroyed.
class DocumentDraw : public ::testing::Test {
protected:
    void SetUp() override {
        _CKMVar::_ckInitConsts();
        CKUi::_ckResetStatics();
        CKDC::sm_ckUI.kInit(0);
        for (HintLog* v : {&a, &b, &c}) {
            v->log = &order;
            doc.AddView(v);
        }
    }
    void TearDown() override {
        for (HintLog* v : {&a, &b, &c}) doc.RemoveView(v);
        CKUi::_ckResetStatics();
    }
    void clear() {
        order.clear();
        for (HintLog* v : {&a, &b, &c}) v->hints.clear();
    }

    CZilDoc doc;
    HintLog a, b, c;
    std::vector<CZilViewBase*> order;
};

TEST_F(DocumentDraw, RedrawRegionOrEverything) {
    for (const double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(s);
        // Neither point is a lower-left corner, so the document has to sort x and y separately:
        // for s = 1, (-2, 3) and (5, -1) must give vmin (-2, -1) and vmax (5, 3). The corners are
        // only picked, not calculated, so exact comparison holds at every scale.
        const tagDVT2D p{-2 * s, 3 * s}, q{5 * s, -s};
        clear();
        doc.ckReDrawReg(&p, &q);
        for (HintLog* v : {&a, &b, &c}) {
            ASSERT_EQ(v->hints.size(), 1u);
            EXPECT_EQ(v->hints[0].hint, 1);
            ASSERT_TRUE(v->hints[0].region);
            EXPECT_EQ(v->hints[0].region->vmin.x, -2 * s);
            EXPECT_EQ(v->hints[0].region->vmin.y, -s);
            EXPECT_EQ(v->hints[0].region->vmax.x, 5 * s);
            EXPECT_EQ(v->hints[0].region->vmax.y, 3 * s);
        }
        // One point: a degenerate region, still a region.
        clear();
        doc.ckReDrawReg(&p, &p);
        ASSERT_TRUE(a.hints.at(0).region);
        EXPECT_EQ(a.hints[0].region->vmin.x, p.x);
        EXPECT_EQ(a.hints[0].region->vmax.x, p.x);
    }
    const tagDVT2D p{1, 2};
    // The cast gives the first pair two const tagDVT2D* halves; the braced pairs after it take
    // that type, so nullptr can stand on either side. One missing corner is enough to turn the
    // request into a full redraw.
    for (const auto& [x, y] : {std::pair{&p, (const tagDVT2D*)nullptr}, {nullptr, &p}, {nullptr, nullptr}}) {
        clear();
        doc.ckReDrawReg(x, y);
        for (HintLog* v : {&a, &b, &c}) {
            ASSERT_EQ(v->hints.size(), 1u);
            EXPECT_EQ(v->hints[0].hint, 0);
            EXPECT_EQ(v->hints[0].object, nullptr);
        }
    }
}

TEST_F(DocumentDraw, OverlayRequestsCallingViewFirst) {
    using Fn = void (CZilDoc::*)(CZilViewBase*, _CZlHintRegs*);
    // own is the hint expected in the calling view, others the hint for the remaining views. They
    // differ only for the clear request, where the calling view's word carries the extra bit
    // 0x10000000.
    struct Case {
        const char* name;
        Fn fn;
        LPARAM own, others;
    } cases[] = {
        {"update", &CZilDoc::czUpdateOpeDraw, 0x10007, 0x10007},
        {"clear", &CZilDoc::czClearOpeDraw, 0x10020007, 0x20007},
        {"db+overlay", &CZilDoc::czUpdateDbOpDraw, 0x10000007, 0x10000007},
    };
    _CZlHintRegs regs;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        clear();
        (doc.*k.fn)(&b, &regs);
        // The calling view at once and once only, then the others with it as sender.
        EXPECT_EQ(order, (std::vector<CZilViewBase*>{&b, &a, &c}));
        ASSERT_EQ(b.hints.size(), 1u);
        EXPECT_EQ(b.hints[0].hint, k.own);
        EXPECT_EQ(b.hints[0].sender, &b);
        EXPECT_EQ(b.hints[0].object, &regs);
        for (HintLog* v : {&a, &c}) {
            ASSERT_EQ(v->hints.size(), 1u);
            EXPECT_EQ(v->hints[0].hint, k.others);
            EXPECT_EQ(v->hints[0].sender, &b);
            EXPECT_EQ(v->hints[0].object, &regs);
        }
        // No calling view: every view the same way.
        clear();
        (doc.*k.fn)(nullptr, &regs);
        // With no calling view nobody gets the own variant, so for the clear request b now expects
        // 0x20007 instead of 0x10020007.
        for (HintLog* v : {&a, &b, &c}) {
            ASSERT_EQ(v->hints.size(), 1u);
            EXPECT_EQ(v->hints[0].hint, k.others);
        }
    }
}

TEST_F(DocumentDraw, EnvironmentChangeRedrawsOnce) {
    CZlBase* base = doc.ckGetDBase();
    for (const double sc : {1e-3, 1e7}) doc.thisEntGrp()->ckInc(tvtest::line(0, 0, sc, sc), 1, 0, nullptr);
    base->ckSetEnvModified(1);
    doc.ckReDrawViews();
    EXPECT_EQ(base->ckIsEnvModified(), 0);
    for (HintLog* v : {&a, &b, &c}) {
        ASSERT_EQ(v->hints.size(), 1u);
        EXPECT_EQ(v->hints[0].hint, 0);
    }
    clear();
    doc.ckReDrawViews(); // unchanged environment: the views are still redrawn
    EXPECT_EQ(a.hints.size(), 1u);
    EXPECT_EQ(base->ckIsEnvModified(), 0);
}

TEST_F(DocumentDraw, CurrentPointIsStored) {
    for (const double s : {1e-3, 1.0, 1e7}) {
        const tagDVT2D p{s, -0.5 * s};
        doc.ckChangeVtCurr(p);
        tagDVT2D got{};
        doc.ckGetVtCurr(got);
        EXPECT_EQ(got.x, p.x);
        EXPECT_EQ(got.y, p.y);
        EXPECT_EQ(doc.ckGetDBase()->ckGetCurrentVt().x, p.x);
    }
    // Views without a window are left alone.
    EXPECT_TRUE(a.hints.empty());
}

// A recording surface of 800 x 600 pixels, 4 pixels per millimetre, origin at the centre.
class Surface {
public:
    // The negative y scale lets drawing y grow upwards on a surface whose pixel rows grow
    // downwards: (3, 4) lands at pixel 400 + 12 = 412, 300 - 16 = 284. Type 2 is what the tests
    // use for a printing surface.
    Surface(CZilDoc& doc, int type = 0) {
        kdc.kInit(400, 300, 4, -4);
        kdc.kOnViewDraw(nullptr, &rec, CRect(0, 0, 800, 600), CRect(0, 0, 800, 600));
        kdc.ckSetDCType(type);
        kdc.coSetDbBase(doc.ckGetDBase());
    }
    CRecordDC rec{800, 600};
    CKDC kdc;
};

// Only the points and the raster operation count; records that differ in something else still
// match.
bool samePts(const CDrawRecord& x, const CDrawRecord& y) { return x.pts == y.pts && x.rop == y.rop; }

TEST_F(DocumentDraw, DirectDrawingBracketsEntitiesWithTheCurrentPoint) {
    CZlEntGrp* grp = doc.thisEntGrp();
    for (int i = 0; i < 4; ++i) grp->ckInc(tvtest::line(-20 + 10 * i, -5, -15 + 10 * i, 5), 1, 0, nullptr);
    const tagDVT2D cur{3, 4};
    doc.ckChangeVtCurr(cur);

    for (const COLORREF frg : {COLORREF(0), RGB(255, 255, 255)}) {
        SCOPED_TRACE(frg);
        CKUi::sm_rgbFrg = frg;
        Surface marks(doc);
        doc.ckDrawVtCurr(&marks.kdc);
        // The marks recorded alone are the pattern looked for on both sides of the entities. Their
        // raster operation follows the foreground: black with not-xor and white with xor both
        // invert the pixels beneath, so drawing twice removes the marks.
        const std::vector<CDrawRecord> cross = marks.rec.records();
        ASSERT_FALSE(cross.empty());
        for (const CDrawRecord& r : cross) EXPECT_EQ(r.rop, frg == 0 ? R2_NOTXORPEN : R2_XORPEN);

        const int list[] = {1, 3};
        // draw calls the document's direct drawing; alone has the entity or the group draw the
        // same things by itself, as the reference. The list form takes a count of 2 and the
        // indices 1 and 3, the range form a first and a last index.
        struct Form {
            const char* name;
            std::function<void(CKDC*)> draw;
            std::function<void(CKDC*)> alone;
        } forms[] = {
            {"entity", [&](CKDC* dc) { doc._ckDirectDrawAs(dc, grp->ckGetEntAt(2), 0); },
             [&](CKDC* dc) { grp->ckGetEntAt(2)->ckDrawAs(dc, 0); }},
            {"list", [&](CKDC* dc) { doc._ckDirectDrawAs(dc, 2, list, 0); },
             [&](CKDC* dc) { grp->ckDrawEntsAs(dc, 0, 2, list); }},
            {"range", [&](CKDC* dc) { doc._ckDirectDrawAs(dc, 0, 3, 0); },
             [&](CKDC* dc) { grp->ckDrawEntsAs(dc, 0, 0, 3); }},
        };
        for (const Form& f : forms) {
            SCOPED_TRACE(f.name);
            Surface alone(doc), direct(doc);
            // The reference has to set the group and open and close the drawing by hand. The
            // document's call gets a surface without these steps and leaves the group set on it
            // afterwards.
            alone.kdc.coSetEntGrp(grp);
            alone.kdc.kBeginDraw();
            f.alone(&alone.kdc);
            alone.kdc.kEndDraw();
            f.draw(&direct.kdc);
            const auto& ents = alone.rec.records();
            const auto& all = direct.rec.records();
            ASSERT_FALSE(ents.empty());
            // With 2 mark records and 1 entity record the total is 5: records 0 and 1 are marks, 2
            // is the entity, 3 and 4 are the marks again.
            ASSERT_EQ(all.size(), ents.size() + 2 * cross.size());
            for (size_t i = 0; i < cross.size(); ++i) {
                EXPECT_TRUE(samePts(all[i], cross[i])) << "before " << i;
                EXPECT_TRUE(samePts(all[all.size() - cross.size() + i], cross[i])) << "after " << i;
            }
            for (size_t i = 0; i < ents.size(); ++i) EXPECT_TRUE(samePts(all[cross.size() + i], ents[i])) << i;
            EXPECT_EQ(direct.kdc.thisEntGrp(), grp);
        }
    }
    // Nothing to draw: not even the marks.
    Surface none(doc);
    // Three empty requests, one for each form: a null entity, a list of no indices and a range
    // whose first index 3 lies past its last index 2.
    doc._ckDirectDrawAs(&none.kdc, static_cast<CZlEnt*>(nullptr), 0);
    doc._ckDirectDrawAs(&none.kdc, 0, static_cast<const int*>(nullptr), 0);
    doc._ckDirectDrawAs(&none.kdc, 3, 2, 0);
    EXPECT_TRUE(none.rec.records().empty());
    doc.ckDirectDrawAs(static_cast<CZlEnt*>(nullptr), 0);
    // No marks while printing.
    Surface printing(doc, 2);
    doc.ckDrawVtCurr(&printing.kdc);
    EXPECT_TRUE(printing.rec.records().empty());
}

TEST_F(DocumentDraw, DatabaseGridOnScreenOnlyAndPrint) {
    doc.thisEntGrp()->ckInc(tvtest::line(-10, -10, 10, 10), 1, 0, nullptr);
    _CKMVar::sm_bGridForceDraw = 1;
    // printing is marked as a print surface, while printed has the ordinary type 0 and relies on
    // ckPrint to leave out the grid.
    Surface screen(doc), printing(doc, 2), printed(doc), alone(doc);
    doc.ckOnDrawDB(&screen.kdc);
    doc.ckOnDrawDB(&printing.kdc);
    EXPECT_EQ(doc.ckPrint(&printed.kdc), 1);
    // The switch is process-wide, so it is cleared before the reference is drawn. The check made
    // since it was set is an EXPECT, which does not leave the test early, so a failure cannot keep
    // the switch on for later tests.
    _CKMVar::sm_bGridForceDraw = 0;
    alone.kdc.coSetEntGrp(doc.thisEntGrpRoot());
    alone.kdc.kBeginDraw();
    doc.thisEntGrpRoot()->ckDrawRoot(&alone.kdc);
    alone.kdc.kEndDraw();
    const auto& ents = alone.rec.records();
    ASSERT_FALSE(ents.empty());
    // The grid comes first, on the screen only.
    const auto& all = screen.rec.records();
    ASSERT_GT(all.size(), ents.size());
    for (size_t i = 0; i < ents.size(); ++i) EXPECT_TRUE(samePts(all[all.size() - ents.size() + i], ents[i]));
    for (const Surface* s : {&printing, &printed}) {
        ASSERT_EQ(s->rec.records().size(), ents.size());
        for (size_t i = 0; i < ents.size(); ++i) EXPECT_TRUE(samePts(s->rec.records()[i], ents[i]));
    }
}

TEST_F(DocumentDraw, OverlayAndCaptureGoToTheOperation) {
    Surface surface(doc);
    doc.ckOnDrawOpe(&surface.kdc, nullptr); // no operation: nothing
    RecOp* op = giveOp(doc);
    op->ckSetOverlayMode(1);
    // The surface starts without a group, so the checks can tell the group lent for the drawing
    // from the state put back after it.
    surface.kdc.coSetEntGrp(nullptr);
    doc.ckOnDrawOpe(&surface.kdc, nullptr);
    EXPECT_EQ(op->names(), std::vector<std::string>{"drawope"});
    EXPECT_EQ(op->grpWhileDrawing, doc.thisEntGrp());
    EXPECT_EQ(surface.kdc.thisEntGrp(), nullptr); // restored
    // The captured overlay: only when captured and only on the operation's own view.
    op->calls.clear();
    doc.czOnDrawCapture(&surface.kdc);
    EXPECT_TRUE(op->calls.empty());
    op->m_uState |= OPST_CAPTURED;
    doc.czOnDrawCapture(&surface.kdc); // not the operation's view
    EXPECT_TRUE(op->calls.empty());
}

TEST_F(DocumentDraw, CurrentPointMarksTwiceRestoreThePicture) {
    for (const double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(s);
        for (const int black : {0, 1}) {
            // The scheme's colours and pens (white screen: black foreground, not-xor).
            CKDC::sm_ckUI.kInit(black);
            const COLORREF frg = CKUi::sm_rgbFrg;
            QImage image(200, 150, QImage::Format_RGB32);
            image.fill(QColor::fromRgb(GetRValue(CKUi::sm_rgbBkg), GetGValue(CKUi::sm_rgbBkg),
                                       GetBValue(CKUi::sm_rgbBkg)));
            // Something under the marks, so that the restore is not just the background.
            for (int x = 0; x < 200; x += 3) image.setPixel(x, 75, qRgb(200, 30, 30));
            const QImage before = image;
            const tagDVT2D cur{10 * s, 5 * s};
            doc.ckChangeVtCurr(cur);
            const tagDVT2D rel{0, 0};
            doc.ckGetDBase()->ckSetOrgVtRel(rel);
            // One pass of the marks on the picture (the painter finishes when it goes).
            const auto marks = [&] {
                CImageDC dc(&image);
                CKDC kdc;
                // The current point 30 pixels right of the centre and 15 up at every scale,
                // the relative origin at the centre.
                kdc.kInit(100, 75, 3.0 / s, -3.0 / s);
                kdc.kOnViewDraw(nullptr, &dc, CRect(0, 0, 200, 150), CRect(0, 0, 200, 150));
                kdc.kBeginDraw();
                doc.ckDrawVtCurr(&kdc);
                kdc.kEndDraw();
            };
            marks();
            // Without this check a pass that draws nothing would satisfy the restore check as
            // well.
            EXPECT_NE(image, before);
            // Saved at one scale only, as the pixel layout does not depend on s. The file is named
            // after the background, so a black foreground goes with white.
            if (s == 1.0) {
                const QString name = frg == 0 ? "document_vtcurr_white.png" : "document_vtcurr_black.png";
                EXPECT_TRUE(image.save(tvtest::artifactPath(name), "PNG"));
            }
            marks();
            EXPECT_EQ(image, before);
        }
    }
}

} // namespace
