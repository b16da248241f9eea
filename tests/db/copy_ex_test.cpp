// Copies and moves from another drawing: what is adapted on the way (fonts by face name,
// dimension text offsets), the add step here and the delete step in the source with their
// separate undo, the refusal when the add step cannot begin, symbols in mode above, and the
// transformed copies against the same copies made inside one drawing at several scales.

#include "tests/db/copy_support.h"
#include "tests/db/text_diml_support.h"
#include "tests/db/text_entity_support.h"

#include "db/core/env.h"
#include "db/edit/undo/cmd.h"
#include "db/edit/undo/cmd_tree.h"
#include "db/core/prop.h"
#include "db/special/ole_ent.h"
#include "db/text/atext.h"
#include "db/text/font_table.h"
#include "platform/file.h"

#include <gtest/gtest.h>

#include <QString>

#include <cmath>
#include <memory>
#include <random>

using namespace tvtest;

namespace {

CZlLine* exLine(double x0, double y0, double x1, double y1) {
    return new CZlLine(_CZlEntAttr(), {x0, y0}, {x1, y1});
}

// The shot of the entities from first on, without identifiers, the selected bit and the
// drawing groups (symbol members keep theirs between drawings).
DrawingShot exTail(CZlEntGrp& g, int first) {
    DrawingShot d = shotOf(g);
    d.ents.erase(d.ents.begin(), d.ents.begin() + first);
    for (auto& e : d.ents) {
        e.id = 0;
        e.group = 0;
        e.flag &= WORD(~_CZlEntAttr::SELECTED);
    }
    d.selection.clear();
    d.hasExtent = 0;
    return d;
}

void selectAllEx(CZlEntGrp& g) { g.ckIncSel(0, g.ckGetEntCn() - 1); }


TEST(CopyEx, TextKeepsItsFaceAcrossDifferentFontTables) {
    CZlBase src, dst;
    CZlFont& fs = src.theZlFont();
    CZlFont& fd = dst.theZlFont();
    fs.ckSetAllFontCn(1);
    fd.ckSetAllFontCn(1);
    const int alpha = fs.ckAddFont(QStringLiteral("Alpha"), CZlFont::KIND_TRUETYPE);
    const int beta = fs.ckAddFont(QStringLiteral("Beta"), CZlFont::KIND_TRUETYPE);
    fd.ckAddFont(QStringLiteral("Gamma"), CZlFont::KIND_TRUETYPE);
    const int betaHere = fd.ckAddFont(QStringLiteral("beta"), CZlFont::KIND_TRUETYPE);
    struct Case {
        int font;
        const char* face;
    } cases[] = {{beta, "beta"}, {alpha, "Alpha"}, {0, nullptr}};
    CZlEntGrp& from = *src.thisEntGrpRoot();
    for (const Case& c : cases) {
        _CZlFont f = texttest::strokeFont(3, 3);
        f.m_iFont = c.font;
        from.ckInc(new CZlAText(_CZlEntAttr(), {1, 1}, f, QStringLiteral("T")), 1, 0, nullptr);
    }
    selectAllEx(from);
    CZlEntGrp& to = *dst.thisEntGrpRoot();
    ASSERT_EQ(to.ckCmdCopyMovEx(&src, {5, 0}, 0, 0, nullptr, 0.0), 1);
    ASSERT_EQ(to.ckGetEntCn(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const int got = to.ckGetEntAt(i)->ckVGet_CZlFont(0)->m_iFont;
        if (!cases[i].face) {
            EXPECT_EQ(got, 0);
            continue;
        }
        EXPECT_EQ(fd.ckGetFontName(got).compare(QString::fromUtf8(cases[i].face), Qt::CaseInsensitive), 0);
    }
    EXPECT_EQ(to.ckGetEntAt(0)->ckVGet_CZlFont(0)->m_iFont, betaHere);
    // The source's text is untouched.
    EXPECT_EQ(from.ckGetEntAt(0)->ckVGet_CZlFont(0)->m_iFont, beta);
}

TEST(CopyEx, CopyAdaptsFlagsGroupsAndSelectionButKeepsLayers) {
    CZlBase src, dst;
    CZlEntGrp& from = *src.thisEntGrpRoot();
    CZlLine* l = exLine(0, 0, 2, 1);
    l->m_wFlag = _CZlEntAttr::CLINE | _CZlEntAttr::HILIGHT | _CZlEntAttr::SELBACKUP | _CZlEntAttr::MARKUP;
    l->m_wGroup = 0x55;
    l->m_wLayer = 77;
    from.ckInc(l, 1, 0, nullptr);
    from.ckIncSel(0);
    CZlEntGrp& to = *dst.thisEntGrpRoot();
    for (int select : {0, 1}) {
        SCOPED_TRACE(select);
        const int n = to.ckGetEntCn();
        ASSERT_EQ(to.ckCmdCopyMovEx(&src, {1, 2}, 0, select, nullptr, 0.0), 1);
        ASSERT_EQ(to.ckGetEntCn(), n + 1);
        auto* c = static_cast<CZlLine*>(to.ckGetEntAt(n));
        EXPECT_EQ(c->m_wFlag & ~_CZlEntAttr::SELECTED, _CZlEntAttr::CLINE | _CZlEntAttr::MARKUP);
        EXPECT_EQ(c->ckIsSelected() != 0, select == 1);
        EXPECT_EQ(c->m_wGroup, 0);
        EXPECT_EQ(c->m_wLayer, 77);
        EXPECT_DOUBLE_EQ(c->vt[1].x, 3.0);
        EXPECT_DOUBLE_EQ(c->vt[1].y, 3.0);
    }
    EXPECT_EQ(to.ckGetSelCn(), 1);
    // A turn about the base point before the move.
    const tagDVT2D base{1, 0};
    ASSERT_EQ(to.ckCmdCopyMovEx(&src, {0, 10}, 0, 0, &base, std::numbers::pi / 2), 1);
    auto* t = static_cast<CZlLine*>(to.ckGetEntAt(2));
    EXPECT_NEAR(t->vt[0].x, 1.0, 1e-12);
    EXPECT_NEAR(t->vt[0].y, 9.0, 1e-12);
    EXPECT_NEAR(t->vt[1].x, 0.0, 1e-12);
    EXPECT_NEAR(t->vt[1].y, 11.0, 1e-12);
    EXPECT_EQ(src.ckGetCmdCn(), 0) << "a copy leaves the source's history alone";
    EXPECT_EQ(consistencyFault(&to), "");
}

TEST(CopyEx, MoveRecordsAnAddHereAndADeleteThereUndoneSeparately) {
    CZlBase src, dst;
    CZlEntGrp& from = *src.thisEntGrpRoot();
    CZlEntGrp& to = *dst.thisEntGrpRoot();
    for (int i = 0; i < 3; ++i) from.ckInc(exLine(i, 0, i, 1), 1, 0, nullptr);
    to.ckInc(exLine(-5, -5, -4, -4), 1, 0, nullptr);
    from.ckIncSel(0);
    from.ckIncSel(2);
    const DrawingShot dstBefore = copyShot(to);
    ASSERT_EQ(to.ckCmdMoveTransEx(&src, {0, 0}, {10, 0}, 2.0, 0.0, 0, 0, 0), 1);
    ASSERT_EQ(to.ckGetEntCn(), 3);
    ASSERT_EQ(from.ckGetEntCn(), 1);
    EXPECT_NEAR(static_cast<CZlLine*>(from.ckGetEntAt(0))->vt[0].x, 1.0, 0);
    EXPECT_NEAR(static_cast<CZlLine*>(to.ckGetEntAt(2))->vt[0].x, 14.0, 1e-12) << "scaled by 2, then moved";
    EXPECT_EQ(to.ckGetSelCn(), 2) << "the moved entities are selected";
    EXPECT_EQ(dst.ckGetCmdCn(), 1);
    EXPECT_EQ(src.ckGetCmdCn(), 1);
    USHORT type = 0;
    // Undo in the receiver: the copies go, the source stays without them.
    ASSERT_EQ(dst.ckOnEditUndo(type), 1);
    EXPECT_EQ(type, 1);
    EXPECT_EQ(diff(dstBefore, copyShot(to), 0.0), "");
    EXPECT_EQ(from.ckGetEntCn(), 1);
    // Undo in the source: its entities come back.
    ASSERT_EQ(src.ckOnEditUndo(type), 1);
    EXPECT_EQ(type, 21);
    EXPECT_EQ(from.ckGetEntCn(), 3);
    EXPECT_NEAR(static_cast<CZlLine*>(from.ckGetEntAt(2))->vt[0].x, 2.0, 0);
    // Redo of the add alone.
    ASSERT_EQ(dst.ckOnEditRedo(type), 1);
    EXPECT_EQ(to.ckGetEntCn(), 3);
    EXPECT_EQ(from.ckGetEntCn(), 3);
    EXPECT_EQ(consistencyFault(&to), "");
    EXPECT_EQ(consistencyFault(&from), "");
}

TEST(CopyEx, RefusedWithoutSelectionBadValuesOrWhenTheAddStepCannotBegin) {
    CZlBase src, dst;
    CZlEntGrp& from = *src.thisEntGrpRoot();
    CZlEntGrp& to = *dst.thisEntGrpRoot();
    from.ckInc(exLine(0, 0, 1, 1), 1, 0, nullptr);
    const double nan = std::nan("");
    // Nothing selected, no source, the group copied onto itself.
    EXPECT_EQ(to.ckCmdCopyMovEx(&src, {1, 0}, 0, 1, nullptr, 0.0), 0);
    EXPECT_EQ(to.ckCmdMoveEx(nullptr, {1, 0}, 0, nullptr, 0.0), 0);
    from.ckIncSel(0);
    EXPECT_EQ(from.ckCmdCopyMovEx(&src, {1, 0}, 0, 1, nullptr, 0.0), 0);
    // Unusable values.
    EXPECT_EQ(to.ckCmdCopyMovEx(&src, {nan, 0}, 0, 1, nullptr, 0.0), 0);
    EXPECT_EQ(to.ckCmdCopyTransEx(&src, {0, 0}, {1, 0}, 0.0, 0.0, 0, 0, 0), 0);
    EXPECT_EQ(to.ckCmdMoveTransEx(&src, {0, 0}, {1, 0}, 1.0, nan, 0, 0, 0), 0);
    EXPECT_EQ(to.ckGetEntCn(), 0);
    EXPECT_EQ(from.ckGetEntCn(), 1);
    // The receiver's history cannot record: neither the copy nor the move happens.
    // No add step can begin in the receiver (its record cannot be made).
    struct NoAddRecord {
        CKCmdMaker old = _ckSwapCmdMakerForTests(1, nullptr);
        ~NoAddRecord() { _ckSwapCmdMakerForTests(1, old); }
    } noAdd;
    EXPECT_EQ(to.ckCmdCopyMovEx(&src, {1, 0}, 0, 1, nullptr, 0.0), 0);
    EXPECT_EQ(to.ckCmdMoveEx(&src, {1, 0}, 0, nullptr, 0.0), 0);
    EXPECT_EQ(to.ckCmdMoveTransEx(&src, {0, 0}, {1, 0}, 1.0, 0.0, 0, 0, 0), 0);
    EXPECT_EQ(to.ckCmdMoveSymbEx(&src, {1, 0}, 0, nullptr, 0.0), 0);
    EXPECT_EQ(to.ckGetEntCn(), 0);
    EXPECT_EQ(from.ckGetEntCn(), 1);
    EXPECT_EQ(src.ckGetCmdCn(), 0);
    EXPECT_EQ(dst.ckGetCmdCn(), 0);
}

TEST(CopyEx, DimensionFollowsTheTextOffsetDifference) {
    struct Case {
        double from, to;
    } cases[] = {{0.0, 1.5}, {2.0, 0.5}, {1.0, 1.0}, {1e-3, 2e-3}, {0.0, 1e4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        CZlBase src, dst;
        src.ckGetCZlEnv()->m_dDimTxtOff = c.from;
        dst.ckGetCZlEnv()->m_dDimTxtOff = c.to;
        CZlEntGrp& from = *src.thisEntGrpRoot();
        CZlDiml* d = dimltest::makeDiml(&from, {0, 0}, {10, 0}, {0, 5});
        d->m_dimAttr.m_byLeaderMode = 2;
        from.ckInc(d, 1, 0, nullptr);
        from.ckIncSel(0);
        const double offY = d->m_strAttr.m_font.m_dRefOffY;
        CZlEntGrp& to = *dst.thisEntGrpRoot();
        ASSERT_EQ(to.ckCmdCopyMovEx(&src, {0, 0}, 0, 0, nullptr, 0.0), 1);
        auto* copy = static_cast<CZlDiml*>(to.ckGetEntAt(0));
        EXPECT_NEAR(copy->m_strAttr.m_font.m_dRefOffY - offY, c.to - c.from, 1e-9 * (1 + std::fabs(c.to)));
        EXPECT_EQ(d->m_strAttr.m_font.m_dRefOffY, offY);
    }
}

TEST(CopyEx, SymbolAboveMovedTrimsThereAndReleasesItsPiecesHere) {
    CZlBase src, dst;
    CZlEntGrp& from = *src.thisEntGrpRoot();
    CZlEntGrp& to = *dst.thisEntGrpRoot();
    // Source: a symbol in mode above with one member and one popped-in piece.
    auto* sy = new CZlSymb();
    sy->m_vtIns = {0, 0};
    sy->m_bySymb = 3;
    from.ckInc(sy, 1, 0, nullptr);
    CZlLine* member = exLine(0, 0, 4, 0);
    member->m_bySymb = 1;
    from.ckInc(member, 1, 0, nullptr);
    CZlLine* piece = exLine(0, 1, 4, 1);
    piece->m_bySymb = 1;
    piece->m_wFlag |= _CZlEntAttr::POPIN;
    from.ckInc(piece, 1, 0, nullptr);
    from.ckIncSel(0);
    // Receiver: a line the symbol's copy lands on.
    to.ckInc(exLine(90, 0, 110, 0), 1, 0, nullptr);
    const int cmdsHere = dst.ckGetCmdCn();
    ASSERT_EQ(to.ckCmdMoveSymbEx(&src, {100, 0}, 0, nullptr, 0.0), 1);
    EXPECT_GT(dst.ckGetCmdCn(), cmdsHere);
    // The symbol and its member arrived (the popped-in piece did not).
    int symbols = 0, members = 0;
    for (int i = 0; i < to.ckGetEntCn(); ++i) {
        CZlEnt* e = to.ckGetEntAt(i);
        if (e->ckType() == 27) ++symbols;
        else if (e->m_bySymb) ++members;
    }
    EXPECT_EQ(symbols, 1);
    EXPECT_GE(members, 1);
    // The source keeps only the released piece, an ordinary entity again.
    ASSERT_EQ(from.ckGetEntCn(), 1);
    EXPECT_EQ(from.ckGetEntAt(0), piece);
    EXPECT_EQ(piece->m_bySymb, 0);
    EXPECT_EQ(piece->m_wFlag & _CZlEntAttr::POPIN, 0);
    EXPECT_EQ(consistencyFault(&to), "");
    EXPECT_EQ(consistencyFault(&from), "");
}

TEST(CopyEx, SymbolFormsFallBackToThePlainCopyForOtherSymbols) {
    CZlBase src, dst;
    CZlEntGrp& from = *src.thisEntGrpRoot();
    fillSymbolDrawing(from, 1.0);
    for (int i = 0; i < from.ckGetEntCn(); ++i) from.ckGetEntAt(i)->m_wFlag &= WORD(~_CZlEntAttr::SELMASK);
    from.ckIncSel(7); // symbol in normal mode; its member follows it
    CZlEntGrp& to = *dst.thisEntGrpRoot();
    ASSERT_EQ(to.ckCmdCopyMovSymbEx(&src, {0, 5}, 0, 1, nullptr, 0.0), 1);
    ASSERT_EQ(to.ckGetEntCn(), 2);
    EXPECT_EQ(to.ckGetEntAt(0)->ckType(), 27);
    EXPECT_EQ(to.ckGetEntAt(1)->m_bySymb, 1) << "the member stays a member";
    EXPECT_EQ(from.ckGetEntCn(), 10);
    // A moved member without its symbol stays behind; an ordinary line moves.
    from.ckSelOffAll();
    from.ckIncSel(8);
    from.ckIncSel(9);
    ASSERT_EQ(to.ckCmdMoveSymbEx(&src, {0, 5}, 0, nullptr, 0.0), 1);
    EXPECT_EQ(to.ckGetEntCn(), 3);
    EXPECT_EQ(from.ckGetEntCn(), 9);
    EXPECT_EQ(from.ckGetEntAt(8)->m_bySymb, 1);
}

// OLE objects are re-made for the receiving drawing with their property list; the copy keeps
// its place and size, moved.
TEST(CopyEx, OleObjectIsRemadeForTheReceivingDrawing) {
    CZlBase src, dst;
    CZlEntGrp& from = *src.thisEntGrpRoot();
    auto* ole = new CZlOleEnt();
    ole->m_vtOrg = {1, 2};
    ole->m_dWidth = 3;
    ole->m_dHeight = 4;
    ole->m_pProp = std::make_unique<CZlProp>();
    ole->m_pProp->ckAddItem(u"Name", u"Value");
    ole->m_byOpt |= CZlEnt::OPT_PROP;
    from.ckInc(ole, 1, 0, nullptr);
    from.ckIncSel(0);
    CZlEntGrp& to = *dst.thisEntGrpRoot();
    ASSERT_EQ(to.ckCmdCopyMovEx(&src, {10, 0}, 0, 0, nullptr, 0.0), 1);
    ASSERT_EQ(to.ckGetEntCn(), 1);
    auto* copy = dynamic_cast<CZlOleEnt*>(to.ckGetEntAt(0));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, ole);
    EXPECT_NEAR(copy->m_vtOrg.x, 11, 1e-12);
    EXPECT_NEAR(copy->m_dHeight, 4, 0);
    ASSERT_NE(copy->m_pProp, nullptr);
    EXPECT_EQ(copy->m_pProp->ckGetCn(), 1);
}

// The copies from another drawing equal the copies made inside the drawing at every scale.
TEST(CopyEx, TransformedCopiesMatchCopiesInsideOneDrawing) {
    std::mt19937 rng(88118);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (double s : {1e-3, 1.0, 1e3, 1e7}) {
        for (int round = 0; round < 4; ++round) {
            SCOPED_TRACE(testing::Message() << "s " << s << " round " << round);
            const tagDVT2D base{u(rng) * s, u(rng) * s}, move{u(rng) * s, u(rng) * s};
            const double f = round == 3 ? 1.0 : std::exp(u(rng));
            const double angle = round == 2 ? 0.0 : u(rng) * 4;
            const int mirrorY = round & 1, mirrorX = (round >> 1) & 1;
            CZlBase src, dst, same;
            fillTransformDrawing(src, s);
            fillTransformDrawing(same, s);
            selectAllEx(*src.thisEntGrpRoot());
            selectAllEx(*same.thisEntGrpRoot());
            const int n = same.thisEntGrpRoot()->ckGetEntCn();
            ASSERT_EQ(dst.thisEntGrpRoot()->ckCmdCopyTransEx(&src, base, move, f, angle, mirrorY, mirrorX, 0), 1);
            ASSERT_EQ(same.thisEntGrpRoot()->ckCmdCopyTrans(base, move, f, angle, mirrorY, mirrorX, 0), 1);
            EXPECT_EQ(diff(exTail(*same.thisEntGrpRoot(), n), exTail(*dst.thisEntGrpRoot(), 0), 1e-9 * s * 10), "");
        }
    }
}

} // namespace
