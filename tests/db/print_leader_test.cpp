// Printing leader texts and balloons that clip: the lines of other entities are cut around
// the text box, or at the balloon's outline when it clips by its shape.

#include "db/text/baln.h"
#include "db/text/ltext.h"
#include "print_support.h"
#include "text_entity_support.h"

namespace {

using namespace printtest;

TEST_F(PrintDb, LinesAreCutAroundClipLeaderTexts) {
    add(new CZlLine(attr(2), {-10, 0}, {10, 0}));
    auto* t = new CZlLtext();
    static_cast<_CZlEntAttr&>(*t) = attr(3);
    t->m_vtTip = {-2, -8};
    t->m_vtKnee = {-2, -2.5};
    t->m_vtEnd = {0, -2.5};
    t->m_font = texttest::strokeFont(5, 1, 0, 1, 1);
    t->m_font._ckSetClipTextOn();
    t->m_str = u"AB"_qs;
    t->ckCalReg2D(nullptr, root());
    add(t);
    print();
    tagDVT2D box[4];
    t->ckVGetClipTextBox(&kdc, box);
    const auto pieces = piecesOnRow(rec.records(), paper(2));
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces.front().first, 360);
    EXPECT_EQ(pieces.back().second, 440);
    EXPECT_NEAR(pieces.front().second, 400 + 4 * std::min(box[0].x, box[3].x), 1.0);
    EXPECT_NEAR(pieces.back().first, 400 + 4 * std::max(box[1].x, box[2].x), 1.0);
}

TEST_F(PrintDb, LinesAreCutAtAClippingBalloonOutline) {
    add(new CZlLine(attr(2), {-10, 0}, {10, 0}));
    auto* b = new CZlBaln();
    static_cast<_CZlEntAttr&>(*b) = attr(3);
    b->m_vtTip = {0, -20};
    b->m_vtCentre = {0, 0};
    b->m_dSize = b->m_dSize2 = 6; // a circle of radius 3
    b->m_byClip = 1;
    b->m_font = texttest::strokeFont(2, 2, 0, 1, 5);
    b->m_font._ckSetClipTextOn();
    b->m_str = u"1"_qs;
    b->ckCalReg2D(nullptr, root());
    add(b);
    print();
    const auto pieces = piecesOnRow(rec.records(), paper(2));
    EXPECT_EQ(pieces, (std::vector<std::pair<LONG, LONG>>{{360, 388}, {412, 440}}));
}

} // namespace
