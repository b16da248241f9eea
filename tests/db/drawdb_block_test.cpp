// Drawing blocks: members through the member group, the edit frame of an opened block and
// the box of a selected one.

#include "db/draw/draw_db.h"
#include "db/special/block.h"
#include "db/special/symb.h"
#include "platform/file.h"
#include "drawdb_support.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

using namespace drawdbtest;

// A block at (x, y) in the root holding a line from a to b in the colour.
CZlBlock* blockWithLine(CZlEntGrp* root, const tagDVT2D& a, const tagDVT2D& b, int colour) {
    auto* blk = new CZlBlock(root);
    static_cast<_CZlEntAttr&>(*blk) = attr(7);
    blk->m_vtIns = a;
    blk->thisGrp()->ckInc(line(a, b, attr(colour)), 1, 0, nullptr);
    return blk;
}

// Whether a primitive of the colour (and width, when given) runs from one point to the other.
bool hasStroke(const std::vector<CDrawRecord>& recs, COLORREF colour, CPoint from, CPoint to,
               int width = -1) {
    return std::any_of(recs.begin(), recs.end(), [&](const CDrawRecord& r) {
        return r.pen.color() == colour && (width < 0 || r.pen.width() == width) && !r.pts.empty() &&
               r.pts.front() == from && r.pts.back() == to;
    });
}

// The four edges of a device box, anticlockwise on the drawing from its lower-left corner.
std::vector<std::pair<CPoint, CPoint>> edges(CPoint lowLeft, CPoint upRight) {
    const CPoint lr(upRight.x, lowLeft.y), ul(lowLeft.x, upRight.y);
    return {{lowLeft, lr}, {lr, upRight}, {upRight, ul}, {ul, lowLeft}};
}

} // namespace

TEST_F(DrawDb, BlockDrawsItsMembers) {
    add(blockWithLine(root(), {0, 0}, {10, 0}, 2));
    EXPECT_EQ(zldraw::ckDrawRoot(root(), &kdc), 1);
    EXPECT_TRUE(hasStroke(recs(), rgb(2), CPoint(400, 300), CPoint(440, 300)));
    // The surface's current group is back to the root afterwards.
    EXPECT_EQ(kdc.thisEntGrp(), root());
}

TEST_F(DrawDb, OpenedBlockDrawsTheEditFrame) {
    CZlBlock* b = blockWithLine(root(), {0, 0}, {10, 10}, 2);
    const int i = add(b);
    b->ckSelOn();
    root()->_ckIncSelCnAr(b, i);
    ASSERT_EQ(base.coOnBlockEdit(), 1);
    view(CRect(0, 0, 800, 600));
    zldraw::ckDrawRoot(root(), &kdc);
    // The frame of the edit region (the block's box) in the first state colour, 3 wide.
    for (const auto& [from, to] : edges(CPoint(400, 300), CPoint(440, 260)))
        EXPECT_TRUE(hasStroke(recs(), CKUi::sm_rgbExs[0], from, to, 3)) << from.x << "," << from.y;
    EXPECT_TRUE(hasStroke(recs(), rgb(2), CPoint(400, 300), CPoint(440, 260)));
    base.coOnBlockEditEnd();
}

TEST_F(DrawDb, SelectedBlockDrawsItsBox) {
    CZlBlock* b = blockWithLine(root(), {0, 0}, {10, 5}, 2);
    const int i = add(b);
    b->ckSelOn();
    root()->_ckIncSelCnAr(b, i);
    zldraw::ckDrawRoot(root(), &kdc);
    // The box (0, 0) - (10, 5) is outlined in the selection colour, like the member.
    const COLORREF sel = recs().front().pen.color();
    for (const auto& [from, to] : edges(CPoint(400, 300), CPoint(440, 280)))
        EXPECT_TRUE(hasStroke(recs(), sel, from, to)) << from.x << "," << from.y;
    EXPECT_TRUE(hasStroke(recs(), sel, CPoint(400, 300), CPoint(440, 280)));
}

// Unnamed symbols and blocks draw no label; named ones do. A block read back from its record,
// nested block and all, draws the same picture as the block written.
TEST_F(DrawDb, NamesGiveLabelsAndReadBackBlocksDrawAlike) {
    base.ckGetCZlEnv()->kSetEnvSymbolDisp(1);
    auto* symb = new CZlSymb();
    symb->m_vtIns = {20, -30};
    add(symb);
    auto* anon = blockWithLine(root(), {-60, -20}, {-40, -20}, 2);
    auto* nested = new CZlBlock(anon->thisGrp());
    nested->thisGrp()->ckInc(line({-60, -30}, {-40, -40}, attr(3)), 1, 0, nullptr);
    anon->thisGrp()->ckInc(nested, 1, 0, nullptr);
    add(anon);
    const QImage unnamed = renderRoot(QStringLiteral("block_labels_unnamed.png"));
    // Only the member lines: nothing beyond their boxes.
    const auto [painted, outside] =
        paintedOutside(unnamed, {CKDReg2D(-60, -20, -40, -20), CKDReg2D(-60, -40, -40, -30)}, 2);
    EXPECT_GT(painted, 0);
    EXPECT_EQ(outside, 0);

    anon->m_strName = QStringLiteral("BLOCK");
    symb->m_strName = QStringLiteral("SYMBOL");
    anon->coInvalidate();
    anon->ckCalReg2D(nullptr, root());
    const QImage named = renderRoot(QStringLiteral("block_labels_named.png"));
    // Both labels: marks and names beside the insertion points.
    int labelled = 0;
    for (int y = 0; y < named.height(); ++y)
        for (int x = 0; x < named.width(); ++x)
            labelled += named.pixel(x, y) != unnamed.pixel(x, y);
    EXPECT_GT(labelled, 100);

    plat::CMemFile f;
    anon->ckWriteZil(&f, 20);
    f.SeekToBegin();
    auto* back = new CZlBlock(root());
    ASSERT_EQ(back->ckReadZil(&f, 20), 1);
    root()->ckDec(1, nullptr);
    add(back);
    const QImage again = renderRoot(QStringLiteral("block_labels_read_back.png"));
    EXPECT_TRUE(again == named);
}
