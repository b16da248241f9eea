// A document's drawing painted through its view: the picture, the current point crosses,
// moving the current point, drawing straight into the window and the print sheet frame.

#include "viewdraw_support.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/app/doc.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/arc.h"
#include "db/core/circ.h"
#include "db/core/hints.h"
#include "db/core/line.h"
#include "db/core/point.h"
#include "db/select/ent_box_index.h"
#include "db/draw/draw_db.h"
#include "db/draw/painter_dc.h"
#include "db/draw/sel_prints.h"
#include "db/text/atext.h"
#include "tests/support/test_env.h"
#include "ui/kit/win_msg.h"

#include <QPixmap>

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace {

using namespace viewdrawtest;

QRgb qrgb(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }

class ViewDoc : public ViewDraw {
protected:
    void SetUp() override {
        ViewDraw::SetUp();
        doc = std::make_unique<CZilDoc>();
        doc->AddView(view.get());
        // The current point and the relative origin away from the lines.
        doc->thisDbBase()->ckSetCurrentVt({50, 250});
        doc->thisDbBase()->ckSetOrgVtRel({350, 250});
    }
    void TearDown() override {
        doc->RemoveView(view.get());
        doc.reset();
        ViewDraw::TearDown();
    }
    static _CZlEntAttr attr(int colour) {
        _CZlEntAttr a;
        a.m_wLayer = 1;
        a.m_byPen1 = a.m_byPen2 = 1;
        a.m_mcColor1.setIndex(colour);
        a.m_mcColor2.setIndex(colour);
        return a;
    }
    int addLine(tagDVT2D a, tagDVT2D b, int colour = 1) {
        return doc->thisEntGrpRoot()->ckInc(new CZlLine(attr(colour), a, b), 1, 0, nullptr);
    }
    // The device pixel of a drawing point.
    QPoint px(tagDVT2D p) const {
        CPoint d;
        view->theKDC().kMMtoIDC(p, d);
        return QPoint(d.x, d.y);
    }
    // Repaints everything from a new picture.
    void redrawAll() {
        view->OnUpdate(view.get(), 0, nullptr);
        view->UpdateWindow();
        fresh();
    }
    // What the screen shows, expected to equal a whole redraw (which it then shows).
    QImage matchesWholeRedraw(const char* what) {
        const QImage shown = view->ckGetScreenImage().copy();
        redrawAll();
        EXPECT_EQ(shown, view->ckGetScreenImage()) << what;
        return shown;
    }
    // A new document for the view, drawn one pixel for unit drawing units from offset.
    CZlEntGrp* newDocAt(double unit, double offset) {
        doc->RemoveView(view.get());
        doc = std::make_unique<CZilDoc>();
        doc->AddView(view.get());
        view->theKDC().kInit(-offset / unit, client.bottom + offset / unit, 1 / unit, -1 / unit);
        return doc->thisEntGrpRoot();
    }
    // 900 lines, arcs, circles and points (a quarter each) of up to 30 units at points given by
    // at, in seven colours.
    static void addMixed(CZlEntGrp& g, QRandomGenerator& rng, const std::function<tagDVT2D()>& at, double unit) {
        for (int i = 0; i < 900; ++i) {
            const tagDVT2D p = at();
            const double r = rng.generateDouble() * 30 * unit, a = rng.generateDouble() * 6.283185307179586;
            CZlEnt* e = nullptr;
            switch (i % 4) {
            case 0: e = new CZlLine(attr(1 + i % 7), p, {p.x + r * std::cos(a), p.y + r * std::sin(a)}); break;
            case 1: {
                auto* k = new CZlArc();
                static_cast<_CZlEntAttr&>(*k) = attr(1 + i % 7);
                const double b = a + 0.3 + rng.generateDouble() * 4;
                k->vt[0] = p;
                k->vt[1] = {p.x + r * std::cos(a), p.y + r * std::sin(a)};
                k->vt[2] = {p.x + r * std::cos(b), p.y + r * std::sin(b)};
                k->r = r;
                k->dir = 1;
                e = k;
                break;
            }
            case 2: {
                auto* k = new CZlCirc(p, r);
                static_cast<_CZlEntAttr&>(*k) = attr(1 + i % 7);
                e = k;
                break;
            }
            default: {
                auto* k = new CZlPoint(p, BYTE(1 + i % 3));
                static_cast<_CZlEntAttr&>(*k) = attr(1 + i % 7);
                e = k;
                break;
            }
            }
            g.ckInc(e, 1, 0, nullptr);
        }
    }
    // Drawing units per pixel and the drawing's distance from the origin.
    struct Scale {
        double unit, offset;
    };
    static constexpr Scale kScales[] = {{1e-3, 0}, {1, 0}, {1e3, 0}, {1, 1e6}, {1e4, 1e7}};
    // A new document at the scale holding 900 mixed figures placed by rng; its points over and
    // around the view.
    std::function<tagDVT2D()> mixedDocAt(const Scale& sc, QRandomGenerator& rng) {
        CZlEntGrp* g = newDocAt(sc.unit, sc.offset);
        std::function<tagDVT2D()> at = [sc, &rng] {
            return tagDVT2D{sc.offset + rng.generateDouble() * 440 * sc.unit - 10 * sc.unit,
                            sc.offset + rng.generateDouble() * 340 * sc.unit - 10 * sc.unit};
        };
        addMixed(*g, rng, at, sc.unit);
        return at;
    }
    std::unique_ptr<CZilDoc> doc;
};

TEST_F(ViewDoc, DrawingOfLinesThroughTheView) {
    // A frame, its diagonals and a fan of coloured lines.
    const tagDVT2D c[4] = {{20, 20}, {380, 20}, {380, 280}, {20, 280}};
    for (int i = 0; i < 4; ++i) addLine(c[i], c[(i + 1) % 4], 1);
    addLine(c[0], c[2], 2);
    addLine(c[1], c[3], 2);
    for (int i = 0; i < 12; ++i) {
        const double a = i * M_PI / 12;
        addLine({200, 60}, {200 + 110 * std::cos(a), 60 + 110 * std::sin(a)}, 3 + i % 5);
    }
    redrawAll();
    const QImage shot = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QString png = tvtest::artifactPath("viewdraw_lines.png");
    ASSERT_TRUE(shot.save(png, "PNG")) << png.toStdString();
    // What the window shows is the window content.
    const QImage content = view->ckGetScreenImage();
    EXPECT_EQ(shot.copy(qRect(client)), content);
    const QRgb bkg = qrgb(CKUi::sm_rgbBkg);
    EXPECT_NE(content.pixel(px({200, 20})), bkg); // frame
    EXPECT_NE(content.pixel(px({200, 150})), bkg); // diagonals cross
    EXPECT_EQ(content.pixel(px({100, 200})), bkg);
    // The crosses of the current point and the relative origin are on the window, not in
    // the picture.
    const QImage pic = view->picture();
    const QPoint cur = px({50, 250}) + QPoint(3, 3);
    EXPECT_NE(content.pixel(cur), bkg);
    EXPECT_EQ(pic.pixel(cur), bkg);
}

// The crosses drawn twice leave the window content exactly as it was, on a white screen
// (inverted exclusive-or) and a black one (exclusive-or), over lines, at scales from 1e-3 to
// 1e7 pixels per millimetre.
TEST_F(ViewDoc, CrossesDrawnTwiceRestoreTheImage) {
    addLine({0, 0}, {400, 300}, 4);
    addLine({0, 250}, {400, 250}, 2);
    for (int black : {0, 1}) {
        CKDC::sm_ckUI.kInit(black);
        for (double s : {1e-3, 0.5, 1.0, 40.0, 1e7}) {
            SCOPED_TRACE(testing::Message() << "black " << black << " scale " << s);
            // The current point stays where it is on the screen.
            view->theKDC().kInit(50 - 50 * s, client.bottom - 50 + 250 * s, s, -s);
            redrawAll();
            QImage img = view->ckGetScreenImage().copy();
            const QImage before = img.copy();
            {
                CImageDC dc(&img);
                CKDC& k = view->theKDC();
                k.kOnViewDraw(view.get(), &dc, client, client);
                doc->ckDrawVtCurr(&k);
                EXPECT_NE(img, before);
                doc->ckDrawVtCurr(&k);
                k.kOnViewDraw(view.get(), nullptr, client, client);
            }
            EXPECT_EQ(img, before);
            // The paint drew them once: the picture under them shows again when they are
            // drawn a second time.
            QImage shown = view->ckGetScreenImage().copy();
            {
                CImageDC dc(&shown);
                CKDC& k = view->theKDC();
                k.kOnViewDraw(view.get(), &dc, client, client);
                doc->ckDrawVtCurr(&k);
                k.kOnViewDraw(view.get(), nullptr, client, client);
            }
            EXPECT_EQ(shown, view->picture());
        }
    }
}

TEST_F(ViewDoc, MovingTheCurrentPoint) {
    addLine({0, 250}, {400, 250}, 2);
    redrawAll();
    const tagDVT2D from{50, 250}, to{150, 100};
    doc->ckChangeVtCurr(to);
    tagDVT2D now;
    doc->ckGetVtCurr(now);
    EXPECT_EQ(now.x, to.x);
    EXPECT_EQ(now.y, to.y);
    const QImage content = view->ckGetScreenImage();
    const QImage pic = view->picture();
    // The old square is the picture again.
    const QRect old(px(from) - QPoint(8, 8), QSize(16, 16));
    EXPECT_EQ(content.copy(old), pic.copy(old));
    // The new cross is drawn in copy mode with the mark pen.
    const QPoint n = px(to);
    EXPECT_EQ(content.pixel(n + QPoint(2, 2)), qrgb(CKUi::sm_rgbFrg));
    EXPECT_EQ(pic.pixel(n + QPoint(2, 2)), qrgb(CKUi::sm_rgbBkg));
    EXPECT_EQ(view->renders, 0);
}

TEST_F(ViewDoc, DirectDrawingGoesToTheWindowOnly) {
    redrawAll();
    const QImage before = view->ckGetScreenImage().copy();
    const int i = addLine({100, 150}, {300, 150}, 1);
    const int j = addLine({100, 200}, {300, 200}, 1);
    CZlEnt* ent = doc->thisEntGrpRoot()->ckGetEntAt(i);
    struct {
        const char* name;
        std::function<void()> draw;
        tagDVT2D on;
    } const cases[] = {
        {"entity", [&] { view->ckDirectDrawAs(ent, 0); }, {200, 150}},
        {"range", [&] { view->ckDirectDrawAs(j, j, 0); }, {200, 200}},
        {"list", [&] { view->ckDirectDrawAs(1, &i, 0); }, {150, 150}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        c.draw();
        EXPECT_NE(view->ckGetScreenImage().pixel(px(c.on)), qrgb(CKUi::sm_rgbBkg));
        EXPECT_EQ(view->picture().pixel(px(c.on)), qrgb(CKUi::sm_rgbBkg));
        EXPECT_EQ(view->renders, 0);
        // The crosses were drawn off and on again around the entities.
        const QRect cur(px({50, 250}) - QPoint(8, 8), QSize(16, 16));
        EXPECT_EQ(view->ckGetScreenImage().copy(cur), before.copy(cur));
    }
    // Nothing for a null entity.
    view->ckDirectDrawAs(static_cast<CZlEnt*>(nullptr), 0);
}

TEST_F(ViewDoc, PrintSheetFrameDrawnAndErased) {
    redrawAll();
    const tagDVT2D sheet[4] = {{30, 30}, {370, 30}, {370, 270}, {30, 270}};
    const tagDVT2D inner[4] = {{60, 60}, {340, 60}, {340, 240}, {60, 240}};
    doc->ckDrawPaperAllView(sheet, inner, 1);
    for (tagDVT2D p : {tagDVT2D{200, 30}, tagDVT2D{370, 150}, tagDVT2D{200, 60}, tagDVT2D{60, 150}})
        EXPECT_EQ(view->ckGetScreenImage().pixel(px(p)), qRgb(0xC0, 0xC0, 0xC0));
    doc->ckDrawPaperAllView(sheet, nullptr, 0);
    EXPECT_EQ(view->ckGetScreenImage().pixel(px({200, 30})), qrgb(CKUi::sm_rgbBkg));
    EXPECT_EQ(view->ckGetScreenImage().pixel(px({200, 60})), qRgb(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(view->renders, 0);
}

TEST_F(ViewDoc, RedrawCommand) {
    redrawAll();
    EXPECT_TRUE(view->OnCmdMsg(ID_VIEW_REDRAW, CN_COMMAND, nullptr));
    ASSERT_EQ(view->invalidated.size(), 1u);
    EXPECT_EQ(view->invalidated[0], client);
    settle();
    EXPECT_EQ(view->renders, 1);
}

// Repainting part of the window draws the members that meet it, found through the spatial
// index of the drawing: every pixel as a whole redraw gives, at any scale, also after a new
// entity (its region repainted, as a command that adds one does).
TEST_F(ViewDoc, PartialRepaintsMatchAWholeRedrawPixelForPixel) {
    const long served = zlsel::EntBoxIndex::s_served;
    const QRect area = qRect(client);
    int n = 0;
    int fastCommits = 0;
    for (const Scale& sc : kScales) {
        SCOPED_TRACE(testing::Message() << "unit " << sc.unit << " offset " << sc.offset);
        QRandomGenerator rng(quint32(n) + 11);
        const auto at = mixedDocAt(sc, rng);
        CZlEntGrp* g = doc->thisEntGrpRoot();
        redrawAll();
        const QImage whole = view->grab(area).toImage();
        const QImage wholeContent = view->ckGetScreenImage().copy();
        for (int k = 0; k < 8; ++k) {
            const tagDVT2D p = at(), q = at();
            const CKDReg2D reg(std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x), std::max(p.y, q.y));
            view->OnUpdate(view.get(), 1, const_cast<CKDReg2D*>(&reg));
            settle();
            // Lines crossing the edge of the region come out as in the whole redraw.
            ASSERT_EQ(view->ckGetScreenImage(), wholeContent) << "region " << k;
            ASSERT_EQ(view->grab(area).toImage(), whole) << "region " << k;
        }
        // A new line repainted through its own region, then everything redrawn.
        const tagDVT2D p = at(), q = at();
        auto* added = new CZlLine(attr(2), p, q);
        g->ckInc(added, 1, 0, nullptr);
        view->OnUpdate(view.get(), 3, added);
        settle();
        const QImage part = view->grab(area).toImage();
        redrawAll();
        const QImage after = view->grab(area).toImage();
        EXPECT_NE(after, whole) << "the line shows";
        EXPECT_EQ(part, after);
        if (n == 1) {
            const QString png = tvtest::artifactPath("viewdraw_partial_repaint.png");
            EXPECT_TRUE(part.save(png, "PNG")) << png.toStdString();
        }
        // Lines committed as the line command commits them: drawn alone onto the picture when
        // nothing drawn later meets them, repainted through their region under a selected line
        // along them or a clip text on them.
        for (int c = 0; c < 3; ++c) {
            SCOPED_TRACE(testing::Message() << "commit " << c);
            const tagDVT2D a = at(), b = at();
            if (c == 1) {
                auto* sel = new CZlLine(attr(3), a, b);
                g->ckInc(sel, 1, 0, nullptr);
                sel->ckSelOn();
            } else if (c == 2) {
                _CZlFont font;
                font.m_dHeight = font.m_dWidth = 5;
                font.m_dSlant = 1.5707963267948966;
                font._ckSetClipTextOn();
                const tagDVT2D mid{(a.x + b.x) / 2, (a.y + b.y) / 2};
                g->ckInc(new CZlAText(attr(6), mid, font, QStringLiteral("CLIP")), 1, 0, nullptr);
            }
            redrawAll();
            const QImage before = view->grab(area).toImage();
            const int index = g->ckInc(new CZlLine(attr(4 + c), a, b), 1, 0, nullptr);
            const bool fast = zldraw::ckIsDrawnLast(g, index, &view->theKDC(), 16 * sc.unit) != 0;
            if (c) EXPECT_FALSE(fast);
            fastCommits += fast;
            view->resetCounts();
            doc->czUpdateDrawAdded(view.get(), g, index);
            // The command's figure cleared over the line at once, as the command does after
            // it: a line drawn alone onto the picture needs no render, and only its own area
            // is shown again.
            _CZlHintRegs band;
            band.ckAddRegDraw(CKDReg2D(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)));
            view->OnUpdate(view.get(), 0x10020007, &band);
            settle();
            if (fast) {
                EXPECT_EQ(view->renders, 0);
                CRect line;
                view->theKDC().kMMtoIDC(CKDReg2D(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)), line);
                line.NormalizeRect();
                line.InflateRect(24, 24);
                EXPECT_TRUE((view->painted() - qRect(line)).isEmpty());
            }
            const QImage drawn = view->grab(area).toImage();
            redrawAll();
            EXPECT_EQ(drawn, view->grab(area).toImage());
            // Under the selected line it does not show.
            if (c != 1) EXPECT_NE(drawn, before) << "the line shows";
            if (n == 1 && c == 2) {
                const QString png = tvtest::artifactPath("viewdraw_commit_under_clip.png");
                EXPECT_TRUE(drawn.save(png, "PNG")) << png.toStdString();
            }
        }
        ++n;
    }
    EXPECT_GT(fastCommits, 0) << "no line was drawn alone";
    // The partial repaints went through the index.
    EXPECT_GT(zlsel::EntBoxIndex::s_served - served, 20);
}

// A paint of the whole window that the window system sends (an expose) copies what is current
// in the picture and renders only what went out of date: after an overlay erase (the press of
// the line command: nothing rendered over a current picture, its area where the drawing
// changed under it), after a drawing change whose region still waits for its paint, and after
// requests that invalidate the whole picture. The window shows every
// pixel as a whole redraw, at scales from 1e-3 to 1e7.
TEST_F(ViewDoc, ExposeRendersOnlyTheStaleAreaPixelForPixel) {
    struct Scale {
        double unit, offset;
    };
    const Scale scales[] = {{1e-3, 0}, {1, 0}, {1e3, 0}, {1, 1e6}, {1e4, 1e7}};
    const QRect all = qRect(client);
    int n = 0;
    for (const Scale& sc : scales) {
        SCOPED_TRACE(testing::Message() << "unit " << sc.unit << " offset " << sc.offset);
        CZlEntGrp* g = newDocAt(sc.unit, sc.offset);
        QRandomGenerator rng(quint32(n++) + 57);
        const auto at = [&] {
            return tagDVT2D{sc.offset + rng.generateDouble() * 440 * sc.unit - 10 * sc.unit,
                            sc.offset + rng.generateDouble() * 340 * sc.unit - 10 * sc.unit};
        };
        addMixed(*g, rng, at, sc.unit);
        redrawAll();
        // The window system asks for the whole window.
        const auto expose = [&] {
            view->repaint(view->rect());
            settle();
        };
        // Every render lies inside the rectangles (widened by the one pixel of a paint).
        const auto renderedInside = [&](const QRegion& allowed) {
            for (const CRect& r : view->renderRects)
                if (!(QRegion(qRect(r)) - allowed).isEmpty()) return false;
            return true;
        };
        const auto matchesWholeRedraw = [&](const char* what) {
            const QImage shown = view->ckGetScreenImage().copy();
            redrawAll();
            EXPECT_EQ(shown, view->ckGetScreenImage()) << what;
        };

        // A current picture: the expose only copies it.
        view->resetCounts();
        expose();
        EXPECT_EQ(view->renders, 0);
        matchesWholeRedraw("expose");

        // The overlay erased at once over the current picture (only copied), then the expose.
        const tagDVT2D p = at();
        _CZlHintRegs regs;
        regs.ckAddRegDraw(CKDReg2D(p.x, p.y, p.x + 20 * sc.unit, p.y + 15 * sc.unit));
        view->resetCounts();
        view->OnUpdate(view.get(), 0x10020007, &regs);
        ASSERT_EQ(view->invalidated.size(), 1u);
        const QRect erased = qRect(view->invalidated[0]);
        EXPECT_EQ(view->renders, 0);
        expose();
        EXPECT_EQ(view->renders, 0);
        matchesWholeRedraw("overlay erased");

        // A line put into the drawing under the overlay, its region waiting for the paint: the
        // erase renders that area and the line shows.
        {
            const tagDVT2D la{p.x + 2 * sc.unit, p.y + 2 * sc.unit}, lb{p.x + 18 * sc.unit, p.y + 13 * sc.unit};
            g->ckInc(new CZlLine(attr(3), la, lb), 1, 0, nullptr);
            CKDReg2D lr(la);
            lr.kExpand(lb);
            const QImage before = view->ckGetScreenImage().copy();
            view->resetCounts();
            view->OnUpdate(view.get(), 4, &lr);
            view->OnUpdate(view.get(), 0x10020007, &regs);
            EXPECT_EQ(view->renders, 1);
            EXPECT_TRUE(renderedInside(erased.adjusted(-2, -2, 2, 2)));
            EXPECT_NE(view->ckGetScreenImage(), before) << "the line under the erased overlay shows";
            if (n == 2) {
                const QString png = tvtest::artifactPath("viewdraw_erase_over_line.png");
                EXPECT_TRUE(view->ckGetScreenImage().save(png, "PNG")) << png.toStdString();
            }
            matchesWholeRedraw("overlay erased over a changed area");
        }

        // A line added, its region waiting for the paint when the expose comes.
        const tagDVT2D a{sc.offset + 90 * sc.unit, sc.offset + 70 * sc.unit};
        const tagDVT2D b{sc.offset + 310 * sc.unit, sc.offset + 230 * sc.unit};
        g->ckInc(new CZlLine(attr(2), a, b), 1, 0, nullptr);
        const QImage before = view->ckGetScreenImage().copy();
        CKDReg2D reg(a);
        reg.kExpand(b);
        view->resetCounts();
        view->OnUpdate(view.get(), 4, &reg);
        ASSERT_EQ(view->invalidated.size(), 1u);
        const QRect changed = qRect(view->invalidated[0]);
        expose();
        EXPECT_EQ(view->renders, 1);
        EXPECT_TRUE(renderedInside(changed.adjusted(-2, -2, 2, 2)));
        EXPECT_NE(view->ckGetScreenImage(), before) << "the line shows";
        matchesWholeRedraw("line added");

        // Requests that put the whole picture out of date render it all at the expose.
        const std::pair<const char*, std::function<void()>> wholeStale[] = {
            {"all", [&] { view->OnUpdate(view.get(), 0, nullptr); }},
            {"invalid picture", [&] { view->czInvalidDBDraw(); }},
            {"kind 9", [&] { view->OnUpdate(view.get(), 9, nullptr); }},
        };
        for (const auto& [name, invalidate] : wholeStale) {
            SCOPED_TRACE(name);
            g->ckInc(new CZlLine(attr(3), at(), at()), 1, 0, nullptr);
            view->resetCounts();
            invalidate();
            expose();
            ASSERT_GE(view->renders, 1);
            EXPECT_TRUE(QRegion(qRect(view->renderRects.back())).contains(all));
            matchesWholeRedraw(name);
        }
        if (n == 2) {
            const QString png = tvtest::artifactPath("viewdraw_expose_stale.png");
            EXPECT_TRUE(view->ckGetScreenImage().save(png, "PNG")) << png.toStdString();
        }
    }
}

// A selection that only grows is painted over the current picture without a render, and the
// window shows every pixel as a whole redraw does: after whole renders, after parts rendered
// again (an unselection, a moved line) and several times in a row. An unselection, a member
// that is no plain figure (a text) and a line moved behind the view's back are rendered. At
// scales from 1e-3 to 1e7.
TEST_F(ViewDoc, GrownSelectionPaintedOverThePictureMatchesARender) {
    const LPARAM selOnly = LPARAM(ZLHINT_REGION) | ZLHINT_SELONLY;
    int n = 0;
    for (const Scale& sc : kScales) {
        SCOPED_TRACE(testing::Message() << "unit " << sc.unit << " offset " << sc.offset);
        QRandomGenerator rng(quint32(n) + 91);
        const auto at = mixedDocAt(sc, rng);
        CZlEntGrp* g = doc->thisEntGrpRoot();
        _CZlFont font;
        font.m_dHeight = font.m_dWidth = 12 * sc.unit;
        font.m_dSlant = 1.5707963267948966;
        const tagDVT2D textAt{sc.offset + 200 * sc.unit, sc.offset + 150 * sc.unit};
        const int text = g->ckInc(new CZlAText(attr(5), textAt, font, QStringLiteral("TEXT")), 1, 0, nullptr);
        // Figures hundreds of pixels across (their pixels are kept another way than small ones').
        const auto unitsAt = [&](double x, double y) { return tagDVT2D{sc.offset + x * sc.unit, sc.offset + y * sc.unit}; };
        g->ckInc(new CZlLine(attr(2), unitsAt(-5, -5), unitsAt(425, 318)), 1, 0, nullptr);
        g->ckInc(new CZlLine(attr(3), unitsAt(400, 2), unitsAt(3, 310)), 1, 0, nullptr);
        auto* big = new CZlCirc(unitsAt(210, 160), 140 * sc.unit);
        static_cast<_CZlEntAttr&>(*big) = attr(4);
        g->ckInc(big, 1, 0, nullptr);
        redrawAll();
        // The part of the drawing between fractions of its width and height.
        const auto window = [&](double x0, double y0, double x1, double y1) {
            return CKDReg2D(sc.offset + (x0 * 440 - 10) * sc.unit, sc.offset + (y0 * 340 - 10) * sc.unit,
                            sc.offset + (x1 * 440 - 10) * sc.unit, sc.offset + (y1 * 340 - 10) * sc.unit);
        };
        // Selects (or unselects) the members inside reg, the text only when asked, tells the view
        // as the selection commands do and answers how many renders it took.
        const auto select = [&](const CKDReg2D& reg, bool on, bool withText) {
            CKDReg2D changed;
            changed.kPreReg();
            for (int i = 0; i < g->ckGetEntCn(); ++i) {
                CZlEnt* e = g->ckGetEntAt(i);
                CKDReg2D r;
                r.kPreReg();
                if ((i == text && !withText) || !e->coGetReg2D(&r, g) || !reg.kIsInSide(&r, 0.0)) continue;
                if (on ? e->ckSelOn() : e->ckSelOff()) changed.kExpand(r);
            }
            EXPECT_TRUE(changed.kIsValid()) << "the window holds members";
            view->resetCounts();
            view->OnUpdate(view.get(), selOnly, &changed);
            settle();
            return view->renders;
        };

        EXPECT_EQ(select(window(0.1, 0.1, 0.6, 0.6), true, false), 0);
        const QImage grown = matchesWholeRedraw("grown");
        EXPECT_EQ(select(window(0.5, 0.0, 1.0, 0.5), true, false), 0);
        EXPECT_EQ(select(window(0.0, 0.5, 0.5, 1.0), true, false), 0);
        matchesWholeRedraw("grown three times");

        // An unselection renders its part; a growth over it is painted again.
        EXPECT_GT(select(window(0.2, 0.2, 0.5, 0.5), false, false), 0);
        EXPECT_EQ(select(window(0.3, 0.3, 0.8, 0.8), true, false), 0);
        matchesWholeRedraw("grown after an unselection");

        // A line moved and its two places rendered again, then selected: painted where it is.
        auto* line = dynamic_cast<CZlLine*>(g->ckGetEntAt(0));
        ASSERT_NE(line, nullptr);
        line->ckSelOff();
        redrawAll();
        // Into the view at (x, y) units.
        const auto moveLine = [&](bool tellView, double x, double y) {
            CKDReg2D before;
            before.kPreReg();
            line->coGetReg2D(&before, g);
            const tagDVT2D a{sc.offset + x * sc.unit, sc.offset + y * sc.unit}, b{a.x + 25 * sc.unit, a.y - 12 * sc.unit};
            *line = CZlLine(attr(1), a, b);
            line->coInvalidate();
            CKDReg2D after;
            after.kPreReg();
            line->coGetReg2D(&after, g);
            if (!tellView) return after;
            view->OnUpdate(view.get(), 1, &before);
            view->OnUpdate(view.get(), 1, &after);
            settle();
            return after;
        };
        CKDReg2D lineReg = moveLine(true, 60, 60);
        line->ckSelOn();
        view->resetCounts();
        view->OnUpdate(view.get(), selOnly, &lineReg);
        settle();
        EXPECT_EQ(view->renders, 0);
        matchesWholeRedraw("moved line selected");
        // Moved without the view being told: its recorded pixels are not used.
        line->ckSelOff();
        redrawAll();
        lineReg = moveLine(false, 300, 200);
        line->ckSelOn();
        view->resetCounts();
        view->OnUpdate(view.get(), selOnly, &lineReg);
        settle();
        EXPECT_GT(view->renders, 0);
        redrawAll();

        // Everything but the text, the figures hundreds of pixels across among them.
        EXPECT_EQ(select(window(0.0, 0.0, 1.0, 1.0), true, false), 0);
        matchesWholeRedraw("all figures grown");

        // The text is no plain figure: rendered.
        EXPECT_GT(select(window(0.0, 0.0, 1.0, 1.0), true, true), 0);
        matchesWholeRedraw("text selected");
        if (n == 1) {
            const QString png = tvtest::artifactPath("viewdraw_selection_grown.png");
            EXPECT_TRUE(grown.save(png, "PNG")) << png.toStdString();
        }
        ++n;
    }
}

// A window selection that tells the members it selected has just their pixels painted: the
// window then shows what a whole redraw does, for windows over parts already selected, past
// the view's edge and after an unselection; a told text is rendered. Only the told members are
// looked at: one selected without being told stays as it was. At scales from 1e-3 to 1e7.
TEST_F(ViewDoc, WindowSelectionToldItsMembersPaintsWhatARenderShows) {
    const LPARAM selOnly = LPARAM(ZLHINT_REGION) | ZLHINT_SELONLY;
    int n = 0;
    for (const Scale& sc : kScales) {
        SCOPED_TRACE(testing::Message() << "unit " << sc.unit << " offset " << sc.offset);
        QRandomGenerator rng(quint32(n) + 53);
        mixedDocAt(sc, rng);
        CZlEntGrp* g = doc->thisEntGrpRoot();
        const auto unitsAt = [&](double x, double y) { return tagDVT2D{sc.offset + x * sc.unit, sc.offset + y * sc.unit}; };
        _CZlFont font;
        font.m_dHeight = font.m_dWidth = 12 * sc.unit;
        font.m_dSlant = 1.5707963267948966;
        g->ckInc(new CZlAText(attr(5), unitsAt(380, 40), font, QStringLiteral("TEXT")), 1, 0, nullptr);
        // Far outside the view: never drawn.
        g->ckInc(new CZlLine(attr(2), unitsAt(3000, 3000), unitsAt(3010, 3004)), 1, 0, nullptr);
        redrawAll();
        const auto window = [&](double x0, double y0, double x1, double y1) {
            return CKDReg2D(sc.offset + x0 * sc.unit, sc.offset + y0 * sc.unit, sc.offset + x1 * sc.unit,
                            sc.offset + y1 * sc.unit);
        };
        // Selects the members inside reg as the window selection does, tells the view what it
        // selected and answers how many renders it took (-1: nothing was told).
        const auto select = [&](CKDReg2D reg) {
            std::vector<int> told;
            if (!g->ckSelectRect(0, &reg, 0, 0, 0, 0, 0, nullptr, &told) || told.empty()) return -1;
            view->resetCounts();
            {
                const zldraw::SelPrints::GrowthNote note(*g, told);
                view->OnUpdate(view.get(), selOnly, &reg);
            }
            settle();
            return view->renders;
        };

        EXPECT_EQ(select(window(0, 0, 200, 170)), 0);
        const QImage grown = matchesWholeRedraw("grown");
        EXPECT_EQ(select(window(120, 90, 330, 260)), 0);
        EXPECT_EQ(select(window(-50, 150, 250, 400)), 0);
        matchesWholeRedraw("grown over parts selected");
        // Below the text, up to the line never drawn.
        EXPECT_EQ(select(window(-100, 60, 5000, 4000)), 0);
        matchesWholeRedraw("grown past the view");

        // An unselection renders its part; a told growth over it is painted again.
        CKDReg2D part = window(100, 100, 250, 200);
        g->ckSelectRect(1, &part, 0, 0, 0, 0, 0, nullptr);
        view->OnUpdate(view.get(), selOnly, &part);
        settle();
        EXPECT_EQ(select(window(80, 80, 300, 220)), 0);
        matchesWholeRedraw("grown after an unselection");

        // A member selected without being told keeps its pixels; the told ones are painted.
        g->ckExSelectAll(0, 0, 0, 0);
        redrawAll();
        int aside = -1;
        for (int i = 0; i < g->ckGetEntCn() && aside < 0; ++i) {
            CZlEnt* e = g->ckGetEntAt(i);
            CKDReg2D r;
            r.kPreReg();
            if (dynamic_cast<CZlLine*>(e) && e->coGetReg2D(&r, g) && window(20, 20, 180, 150).kIsInSide(&r, 0.0))
                aside = i;
        }
        ASSERT_GE(aside, 0);
        const QImage unselected = view->ckGetScreenImage().copy();
        g->ckGetEntAt(aside)->m_wFlag |= _CZlEntAttr::SELECTED;
        CKDReg2D asideReg;
        asideReg.kPreReg();
        g->ckGetEntAt(aside)->coGetReg2D(&asideReg, g);
        const std::vector<int> none{g->ckGetEntCn() - 1}; // the line never drawn
        view->resetCounts();
        {
            const zldraw::SelPrints::GrowthNote note(*g, none);
            view->OnUpdate(view.get(), selOnly, &asideReg);
        }
        settle();
        EXPECT_EQ(view->renders, 0);
        EXPECT_EQ(view->ckGetScreenImage(), unselected) << "only the told members are painted";

        // A told text is no plain figure: rendered.
        g->ckExSelectAll(0, 0, 0, 0);
        redrawAll();
        EXPECT_GT(select(window(0, 0, 440, 340)), 0);
        matchesWholeRedraw("text selected");
        if (n == 1) {
            const QString png = tvtest::artifactPath("viewdraw_selection_told.png");
            EXPECT_TRUE(grown.save(png, "PNG")) << png.toStdString();
        }
        ++n;
    }
}

// Figures added and drawn into the picture as a command puts them down keep the record of the
// figures' pixels: a selection growing over them afterwards is painted without a render and
// shows what a whole redraw does. Figures drawn that are not the group's last, a text added,
// figures listed in another order than the group's, or figures added while something is
// selected, make the next growth render instead. At scales from 1e-3 to 1e7, through a range
// and through a list of indexes.
TEST_F(ViewDoc, FiguresDrawnIntoThePictureKeepTheGrownSelectionPainted) {
    const LPARAM selOnly = LPARAM(ZLHINT_REGION) | ZLHINT_SELONLY;
    int n = 0;
    for (const Scale& sc : kScales) {
        SCOPED_TRACE(testing::Message() << "unit " << sc.unit << " offset " << sc.offset);
        QRandomGenerator rng(quint32(n) + 17);
        const auto at = mixedDocAt(sc, rng);
        CZlEntGrp* g = doc->thisEntGrpRoot();
        redrawAll();
        const CKDReg2D all(sc.offset - 20 * sc.unit, sc.offset - 20 * sc.unit, sc.offset + 440 * sc.unit,
                           sc.offset + 340 * sc.unit);
        // Members added at the end and drawn into the picture as a command's hint asks;
        // through a list of their indexes when asked (from the last one when backwards).
        const auto addDrawn = [&](std::vector<CZlEnt*> ents, bool asList, bool backwards = false) {
            const int first = g->ckGetEntCn();
            for (CZlEnt* e : ents) g->ckInc(e, 1, 0, nullptr);
            const int last = g->ckGetEntCn() - 1;
            std::vector<int> idx;
            for (int i = first; i <= last; ++i) idx.push_back(i);
            if (backwards) std::reverse(idx.begin(), idx.end());
            _CZlHintIdx hint = asList ? _CZlHintIdx(g, int(idx.size()), idx.data(), 0)
                                      : _CZlHintIdx::ckRange(g, first, last, 0);
            view->OnUpdate(view.get(), asList ? ZLHINT_ENTLIST : ZLHINT_ENTRANGE, &hint);
            settle();
        };
        const auto line = [&](int colour) {
            const tagDVT2D p = at(), q = at();
            return new CZlLine(attr(colour), p, q);
        };
        // Selects the members inside reg (all but those from skip on), tells the view as the
        // selection commands do and answers how many renders it took.
        const auto selectIn = [&](const CKDReg2D& reg, int skip = -1) {
            CKDReg2D changed;
            changed.kPreReg();
            for (int i = 0; i < g->ckGetEntCn(); ++i) {
                CZlEnt* e = g->ckGetEntAt(i);
                CKDReg2D r;
                r.kPreReg();
                if ((skip >= 0 && i >= skip) || !e->coGetReg2D(&r, g) || !reg.kIsInSide(&r, 0.0)) continue;
                if (e->ckSelOn()) changed.kExpand(r);
            }
            view->resetCounts();
            view->OnUpdate(view.get(), selOnly, &changed);
            settle();
            return view->renders;
        };
        const auto clearAndRedraw = [&] {
            for (int i = 0; i < g->ckGetEntCn(); ++i) g->ckGetEntAt(i)->ckSelOff();
            redrawAll();
        };

        // Lines and a circle put down one after another, then the left part selected.
        addDrawn({line(2)}, false);
        auto* circ = new CZlCirc(at(), 25 * sc.unit);
        static_cast<_CZlEntAttr&>(*circ) = attr(3);
        addDrawn({circ, line(4)}, true);
        addDrawn({line(5)}, false);
        const CKDReg2D left(all.vmin.x, all.vmin.y, all.vmin.x + (all.vmax.x - all.vmin.x) / 2, all.vmax.y);
        EXPECT_EQ(selectIn(left), 0);
        const QImage grown = matchesWholeRedraw("grown over added figures");
        EXPECT_EQ(selectIn(all), 0);
        matchesWholeRedraw("all grown over added figures");
        if (n == 1) {
            const QString png = tvtest::artifactPath("viewdraw_selection_grown_added.png");
            EXPECT_TRUE(grown.save(png, "PNG")) << png.toStdString();
        }

        // Drawn again though not the last members: forgotten, the growth renders.
        clearAndRedraw();
        view->resetCounts();
        _CZlHintIdx again = _CZlHintIdx::ckRange(g, 0, 3, 0);
        view->OnUpdate(view.get(), ZLHINT_ENTRANGE, &again);
        settle();
        EXPECT_GT(selectIn(all), 0);
        matchesWholeRedraw("grown after members drawn again");

        // Listed last first: drawn in another order than a render's, so rendered.
        clearAndRedraw();
        addDrawn({line(2), line(3), line(4)}, true, true);
        EXPECT_GT(selectIn(all), 0);
        matchesWholeRedraw("grown after figures drawn last first");

        // A text put down: rendered.
        clearAndRedraw();
        _CZlFont font;
        font.m_dHeight = font.m_dWidth = 12 * sc.unit;
        font.m_dSlant = 1.5707963267948966;
        addDrawn({new CZlAText(attr(5), at(), font, QStringLiteral("TEXT"))}, false);
        EXPECT_GT(selectIn(all), 0);
        matchesWholeRedraw("grown after a text added");

        // A line put down over a selection: rendered when the selection grows again.
        clearAndRedraw();
        g->ckGetEntAt(0)->ckSelOn();
        redrawAll();
        addDrawn({line(6)}, false);
        EXPECT_GT(selectIn(all, g->ckGetEntCn() - 1), 0);
        matchesWholeRedraw("grown after a line added over a selection");
        ++n;
    }
}

} // namespace
