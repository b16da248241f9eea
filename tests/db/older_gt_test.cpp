// A tolerance frame turned into the plain entities an older revision reads: which members its
// content gives, where they sit, and that they draw as the frame does.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/geom/reg2d.h"
#include "db/special/toler.h"
#include "db/text/atext.h"
#include "tests/db/toler_support.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using OwnedGtMember = std::unique_ptr<CZlEnt, CKObjZilDel>;

// A frame of two rows at scale s with its leader starting at x0: a flatness row (zone sign,
// material letter, datums A and B-C) and a parallelism row (datum A), a comment above.
CZlToler* twoRowGtFrame(double s, double x0) {
    // The caller owns the returned frame. Lengths and leader points are all multiplied by s, so
    // one shape is tested at every scale; x0 is given before scaling.
    auto* f = new CZlToler();
    const tagDVT2D pts[] = {{x0 * s, -30 * s}, {(x0 + 10) * s, 0}, {(x0 + 20) * s, 0}};
    f->m_pts.ckSetData(3, pts);
    f->coSetOffLine(1, 0);
    f->m_dLink = 5 * s;
    f->m_dTermSize = 3 * s;
    f->m_byTermKind = 1;
    f->m_font = toltest::font(3.5 * s, 0.5 * s, 1.0 * s);
    f->m_font.m_iFont = 2;
    f->m_fontCmt = toltest::font(2.5 * s, 0.3 * s, 1.0 * s, 3);
    f->m_fontCmt.m_iFont = 2;
    f->m_dRowH = 7 * s;
    f->m_dMargin = 2 * s;
    // Assigns only the attribute base of the frame. It comes before the colours are set, so that
    // it cannot overwrite them.
    static_cast<_CZlEntAttr&>(*f) = drawdbtest::attr(1);
    // Three different indices, so that a member's colour tells which part of the frame it came
    // from: the test expects 2 on the row texts and 4 on the comment.
    f->m_mcColor2.setIndex(2);
    f->m_mcFrame.setIndex(3);
    f->m_mcCmt.setIndex(4);
    f->m_byFramePen = f->m_byCmtPen = 1;
    f->m_bySymCode = 10;
    f->m_bySyCirc = 2;
    f->m_byForm = 1;
    f->m_strVal = QStringLiteral("0.05");
    f->m_dtm.Add(toltest::datum(QStringLiteral("A")));
    // The second letter joins the same datum, and comes out as a separate text "-C" after "B".
    f->m_dtm.Add(toltest::datum(QStringLiteral("B"), 0, QStringLiteral("C")));
    f->_coAdd(toltest::row(7, QStringLiteral("0.1"), {"A"}));
    f->m_strCmt1 = QStringLiteral("2X");
    return f;
}

class OlderGtFrame : public drawdbtest::DrawDb {};

TEST_F(OlderGtFrame, TwoRowFrameGivesItsWholeContent) {
    for (double s : {1e-3, 1.0, 1e3, 1e7}) {
        SCOPED_TRACE(testing::Message() << "scale " << s);
        OwnedGtMember owner(twoRowGtFrame(s, -60));
        auto* f = static_cast<CZlToler*>(owner.get());
        std::vector<CZlEnt*> raw;
        ASSERT_GT(f->ckDup2Block(raw, root()), 0);
        std::vector<OwnedGtMember> made;
        // The block call hands over raw pointers. Wrapping them at once releases them even when a
        // later ASSERT leaves the test early; raw stays usable as a plain view of the same
        // members.
        for (CZlEnt* e : raw) made.emplace_back(e);

        tagDVT2D T;
        ASSERT_EQ(f->coGetFrameTopLeftVt(&base, &T), 1);
        // R repeats the row height set in the builder and must be changed together with it. The
        // tolerance scales with the frame, from 1e-12 at s = 1e-3 to 0.01 at s = 1e7.
        const double R = 7 * s, tol = 1e-9 * s;
        CKVt2Ds poly;
        ASSERT_GT(f->coGetFramePolygon(&base, poly), 0);
        CKDReg2D box;
        box.kPreReg();
        box.kExpand(poly.ckGetCn(), poly.ckGetVts());

        std::vector<QString> texts;
        int circles = 0, rowSeparators = 0;
        for (CZlEnt* e : raw) {
            EXPECT_EQ(e->m_bySymb, 0);
            EXPECT_FALSE(e->ckIsSelected());
            if (e->ckType() == 10) {
                auto* t = static_cast<CZlAText*>(e);
                texts.push_back(t->m_str);
                const tagDVT2D p = t->m_vtRef;
                if (t->m_str == QStringLiteral("2X")) {
                    EXPECT_GT(p.y, T.y); // above the frame
                    EXPECT_EQ(t->m_mcColor1.m_wIndex, 4);
                    // The comment sits outside the rows, so the box and row checks below do not
                    // apply to it.
                    continue;
                }
                EXPECT_EQ(t->m_mcColor1.m_wIndex, 2);
                EXPECT_GE(p.x, box.vmin.x - tol);
                EXPECT_LE(p.x, box.vmax.x + tol);
                // Vertically centred in its row.
                const double row = std::floor((T.y - p.y) / R);
                EXPECT_NEAR(T.y - p.y, (row + 0.5) * R, 1e-9 * s) << t->m_str.toStdString();
            } else if (e->ckType() == 3) {
                ++circles;
            } else if (e->ckType() == 1) {
                auto* l = static_cast<CZlLine*>(e);
                const tagDVT2D a = l->vs(), b = l->ve();
                // The row boundary, from the frame's left edge (the rows' symbols differ).
                if (std::fabs(a.y - (T.y - R)) < tol && std::fabs(b.y - (T.y - R)) < tol &&
                    std::fabs(std::min(a.x, b.x) - T.x) < tol && std::max(a.x, b.x) > T.x + R)
                    ++rowSeparators;
            }
        }
        // The order counts too: the first row from left to right, then the second row, and the
        // comment last.
        EXPECT_EQ(texts, (std::vector<QString>{QString::fromUtf16(u"\u03C6"), "0.05", "M", "A", "B", "-C", "0.1",
                                               "A", "2X"}));
        EXPECT_EQ(circles, 2); // the position symbol's and the material letter's
        // Only the line one row height below the top matches; the outer edges of the frame lie at
        // other heights.
        EXPECT_EQ(rowSeparators, 1);
        // Every member lies inside the frame's extent.
        f->ckCalReg2D(nullptr, root());
        // The call above, given no output region, stores the extent in the frame itself, so it has
        // to run before m_reg is read.
        const CKDReg2D& all = f->m_reg;
        const double grow = 1e-6 * s + 1e-12;
        for (CZlEnt* e : raw) {
            CKDReg2D r;
            e->ckCalReg2D(&r, root());
            EXPECT_GE(r.vmin.x, all.vmin.x - grow) << e->ckType();
            EXPECT_GE(r.vmin.y, all.vmin.y - grow) << e->ckType();
            EXPECT_LE(r.vmax.x, all.vmax.x + grow) << e->ckType();
            EXPECT_LE(r.vmax.y, all.vmax.y + grow) << e->ckType();
        }
    }
}

// The frame at the left and its members moved 95 mm to the right draw alike.
TEST_F(OlderGtFrame, MembersDrawLikeTheFrame) {
    auto* f = twoRowGtFrame(1.0, -95);
    // The second row and the lower comment are changed before the members are made, so that frame
    // and members hold the same content.
    f->rowMbTolerD(1)->m_bySymCode = 5;
    f->rowMbTolerD(1)->coSetOutAll(1);
    f->m_strCmt2 = QStringLiteral("CZ");
    std::vector<CZlEnt*> members;
    ASSERT_GT(f->ckDup2Block(members, root()), 0);
    // Frame and members are handed to the root for drawing, so this test keeps no owning pointers
    // to them.
    root()->ckInc(f, 1, 0, nullptr);
    const double dx = 95.0;
    for (CZlEnt* e : members) {
        e->ckMove(dx, 0);
        root()->ckInc(e, 1, 0, nullptr);
    }
    const QImage image = renderRoot("older_tolerance_frame_block.png");
    const COLORREF bkg = CKUi::sm_rgbBkg;
    // COLORREF and QRgb store their channels in different orders, so the colour is rebuilt channel
    // by channel before pixels are compared.
    const QRgb back = qRgb(GetRValue(bkg), GetGValue(bkg), GetBValue(bkg));
    // At 4 pixels per millimetre the move of 95 mm is 380 pixels, so the copy of pixel x is
    // expected at x + 380.
    const int shift = int(dx * 4);
    // Accepts ink up to two pixels away in each direction, because the moved members may be
    // rasterised slightly differently. Positions outside the image count as empty.
    auto inkNear = [&](int x, int y) {
        for (int j = -2; j <= 2; ++j)
            for (int i = -2; i <= 2; ++i) {
                const int u = x + i, v = y + j;
                if (u >= 0 && v >= 0 && u < image.width() && v < image.height() && image.pixel(u, v) != back)
                    return true;
            }
        return false;
    };
    int left = 0, right = 0, leftMissed = 0, rightMissed = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x + shift < image.width(); ++x) {
            // Only columns left of the shift are taken as the frame's own ink; further right the
            // moved members are drawn. The second test goes the other way and finds ink that the
            // members have and the frame lacks.
            if (x < shift && image.pixel(x, y) != back) {
                ++left;
                if (!inkNear(x + shift, y)) ++leftMissed;
            }
            if (image.pixel(x + shift, y) != back) {
                ++right;
                if (!inkNear(x, y)) ++rightMissed;
            }
        }
    // Requires a real amount of ink on both sides, so that two nearly blank halves do not pass as
    // alike.
    EXPECT_GT(left, 1000);
    EXPECT_GT(right, 1000);
    // Less than 2 percent may be unmatched; with 5000 inked pixels the limit is 100, so at most 99
    // may miss.
    EXPECT_LT(leftMissed, left / 50) << left;
    EXPECT_LT(rightMissed, right / 50) << right;
}

} // namespace
