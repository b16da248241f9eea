// Blocks: the mode word, scales, extents, copies, transforms of the members, and editing a
// block's members in place from the database root.

#include "db/core/base.h"
#include "db/core/fill.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "db/core/pic_info.h"
#include "db/core/prop.h"
#include "db/core/sub_ent.h"
#include "db/geom/mvar.h"
#include "db/geom/scan_crs.h"
#include "db/geom/sub_pieces.h"
#include "db/special/block.h"
#include "db/special/sheet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace {

_CZlEntAttr attr(int layer = 1) {
    _CZlEntAttr a;
    a.m_wLayer = WORD(layer);
    a.m_byPen1 = a.m_byPen2 = 1;
    a.m_byLType = 1;
    return a;
}

CZlLine* line(double x0, double y0, double x1, double y1, int layer = 1) {
    return new CZlLine(attr(layer), tagDVT2D{x0, y0}, tagDVT2D{x1, y1});
}

// A block in grp at (x, y) holding the given members.
CZlBlock* block(CZlEntGrp* grp, double x, double y, std::initializer_list<CZlEnt*> members) {
    auto* b = new CZlBlock(grp);
    static_cast<_CZlEntAttr&>(*b) = attr();
    b->m_vtIns = {x, y};
    for (CZlEnt* m : members)
        b->thisGrp()->ckInc(m, 1, 0, nullptr);
    return b;
}

void expectReg(const CKDReg2D& r, double x0, double y0, double x1, double y1) {
    EXPECT_NEAR(r.vmin.x, x0, 1e-9);
    EXPECT_NEAR(r.vmin.y, y0, 1e-9);
    EXPECT_NEAR(r.vmax.x, x1, 1e-9);
    EXPECT_NEAR(r.vmax.y, y1, 1e-9);
}

CZlLine* asLine(CZlEnt* e) {
    return dynamic_cast<CZlLine*>(e);
}

// An entity or outline piece that counts its live instances; copyable or not (as the kinds
// whose copies are not built yet).
template <class Base>
class Counting : public Base {
public:
    explicit Counting(bool copyable = true) : m_copyable(copyable) { ++s_live; }
    Counting(const Counting& o) : Base(o), m_copyable(o.m_copyable) { ++s_live; }
    ~Counting() override { --s_live; }
    void ckWrite(plat::CFile*) override {}
    int ckRead(plat::CFile*) override { return 0; }
    CKObjZil* ckDup(CZlEntGrp*) override { return m_copyable ? new Counting(*this) : nullptr; }

    inline static int s_live = 0;
    bool m_copyable;
};

class MemberBase : public CZlEnt {
public:
    int ckType() override { return 1; }
    void ckCalReg2D(CKDReg2D* reg, CZlEntGrp*) override {
        _coValidate();
        if (reg) *reg = CKDReg2D(0, 0, 1, 1);
    }
};

class PieceBase : public CZlSubEnt {
public:
    int ckType() override { return 257; }
};

using Counted = Counting<MemberBase>;
using CountedPiece = Counting<PieceBase>;

} // namespace

TEST(Block, ModeWord) {
    CZlBlock b(nullptr);
    EXPECT_EQ(b.m_dwMode, 0x8000u);
    EXPECT_EQ(b.m_iReserved, -1);
    EXPECT_EQ(b.m_dZScale, 1.0);
    EXPECT_EQ(b.m_dScale, 1.0);

    // Mode index <-> bits 13-14.
    struct {
        int index;
        DWORD bits;
        int back;
    } modes[] = {{0, 0x2000, 0}, {1, 0, 1}, {2, 0x4000, 2}, {7, 0, 1}, {-1, 0, 1}};
    for (const auto& m : modes) {
        b.coSetBlkModeI(m.index);
        EXPECT_EQ(b.coGetBlkMode(), m.bits) << m.index;
        EXPECT_EQ(b.coGetBlkModeI(), m.back) << m.index;
    }
    b.coSetBlkMode(0x6000);
    EXPECT_EQ(b.coGetBlkModeI(), 1); // both bits: neither up nor down alone

    // Origin kind.
    EXPECT_EQ(_CTvBlock::IndexFromOf(27), 1);
    EXPECT_EQ(_CTvBlock::IndexFromOf(28), 2);
    EXPECT_EQ(_CTvBlock::IndexFromOf(29), 3);
    EXPECT_EQ(_CTvBlock::IndexFromOf(99), 0);
    b.coSetBlkFrom(1);
    b.coSetBlkFrom(2);
    EXPECT_EQ(b.coGetBlkFrom(), 2);
    EXPECT_EQ(b.coGetBlkType(), 0);
    b.coSetBlkFrom(1);
    EXPECT_EQ(b.coGetBlkType(), 1);

    // Detail on sets the dimension fix too; off leaves it.
    b.coSetBlkDetail(1);
    EXPECT_EQ(b.coIsBlkDetail(), 1);
    EXPECT_EQ(b.coIsBlkDimFix(), 1);
    EXPECT_EQ(b.coGetBlkType(), 2);
    b.coSetBlkDetail(0);
    EXPECT_EQ(b.coIsBlkDetail(), 0);
    EXPECT_EQ(b.coIsBlkDimFix(), 1);

    // Type change to detail copies the Z scale into the block scale.
    b.m_dZScale = 2.5;
    b.coChxBlkType(2);
    EXPECT_EQ(b.coIsBlkDetail(), 1);
    EXPECT_EQ(b.m_dScale, 2.5);
    b.coChxBlkType(5);
    EXPECT_EQ(b.coIsBlkDetail(), 1);
    b.coChxBlkType(0);
    EXPECT_EQ(b.coIsBlkDetail(), 0);

    // Dimension mode: 0 follows the origin kind (picture references fix dimensions).
    b.coSetBlkDimMode(1);
    EXPECT_EQ(b.coIsBlkDimFix(), 0);
    b.coSetBlkDimMode(2);
    EXPECT_EQ(b.coIsBlkDimFix(), 1);
    b.coSetBlkFrom(3);
    b.coSetBlkDimMode(1);
    b.coSetBlkDimMode(0);
    EXPECT_EQ(b.coIsBlkDimFix(), 1);
    b.coSetBlkFrom(0);
    b.coSetBlkDimMode(0);
    EXPECT_EQ(b.coIsBlkDimFix(), 0);
}

TEST(Block, ScalesAndTheirNotifications) {
    CZlEntGrp grp;
    CZlBlock* b = block(&grp, 10, 10, {line(10, 10, 20, 10)});
    grp.ckInc(b, 1, 0, nullptr);

    // Without the dimension fix only the Z scale follows a scaling.
    const tagDVT2D c{0, 0};
    b->ckScale(&c, 2.0, &grp);
    EXPECT_EQ(b->m_dZScale, 2.0);
    EXPECT_EQ(b->m_dScale, 1.0);
    EXPECT_EQ(b->m_vtIns.x, 20.0);
    CZlLine* m = asLine(b->thisGrp()->ckGetEntAt(0));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->vt[1].x, 40.0);
    // With it, both double.
    b->coSetBlkDimFix(1);
    b->ckScale(&c, 2.0, &grp);
    EXPECT_EQ(b->m_dZScale, 4.0);
    EXPECT_EQ(b->m_dScale, 2.0);

    // Unchanged values change nothing.
    EXPECT_EQ(b->ckChxBlkZScale(4.0), 0);
    EXPECT_EQ(b->ckChxBlkScale(2.0), 0);
    // An unchanged Z scale with a new block scale only sets the block scale.
    EXPECT_EQ(b->ckChxBlkZPScale(4.0, 3.0), 1);
    EXPECT_EQ(b->m_dScale, 3.0);
    EXPECT_EQ(b->m_dZScale, 4.0);
    // A new Z scale scales about the insertion point; the dimension fix is kept but not applied.
    const tagDVT2D ins = b->m_vtIns;
    EXPECT_EQ(b->ckChxBlkZPScale(8.0, 5.0), 1);
    EXPECT_EQ(b->m_dZScale, 8.0);
    EXPECT_EQ(b->m_dScale, 5.0);
    EXPECT_EQ(b->coIsBlkDimFix(), 1);
    EXPECT_EQ(b->m_vtIns.x, ins.x);
    EXPECT_NEAR(m->vt[1].x - ins.x, 2 * (80.0 - ins.x), 1e-9);

    // A zero Z scale gives no factor: refused instead of scaling by infinity.
    b->m_dZScale = 0.0;
    EXPECT_EQ(b->ckChxBlkZScale(1.0), 0);
    EXPECT_TRUE(std::isfinite(m->vt[1].x));
    EXPECT_EQ(b->coOnEnvPScaleChx(1.0), 0);
}

TEST(Block, PaperScaleReachesDetailBlocksOnly) {
    CZlEntGrp grp;
    CZlBlock* detail = block(&grp, 10, 10, {line(10, 10, 20, 10)});
    CZlBlock* plain = block(&grp, 10, 10, {line(10, 10, 20, 10)});
    grp.ckInc(detail, 1, 0, nullptr);
    grp.ckInc(plain, 1, 0, nullptr);
    detail->coSetBlkDetail(1);
    grp.coOnEnvPScaleChx(2.0);
    EXPECT_EQ(detail->m_dZScale, 2.0);
    EXPECT_EQ(asLine(detail->thisGrp()->ckGetEntAt(0))->vt[1].x, 30.0);
    EXPECT_EQ(plain->m_dZScale, 1.0);
    EXPECT_EQ(asLine(plain->thisGrp()->ckGetEntAt(0))->vt[1].x, 20.0);
}

TEST(Block, NestedBlockKeepsItsBlockScale) {
    CZlEntGrp grp;
    CZlBlock* outer = block(&grp, 0, 0, {});
    grp.ckInc(outer, 1, 0, nullptr);
    CZlBlock* inner = block(outer->thisGrp(), 0, 0, {line(0, 0, 1, 1)});
    outer->thisGrp()->ckInc(inner, 1, 0, nullptr);
    inner->m_dScale = 7.0;
    EXPECT_EQ(outer->ckChxBlkScale(2.0), 1);
    EXPECT_EQ(outer->m_dScale, 2.0);
    EXPECT_EQ(inner->m_dScale, 7.0);
    EXPECT_EQ(outer->coGetBlockCn(), 1);
    EXPECT_EQ(inner->thisGrpPa(), outer->thisGrp());
}

TEST(Block, Extents) {
    CZlBase db(1);
    CZlEntGrp* root = db.thisEntGrpRoot();

    // An empty block: the square of the empty box around its insertion point (half side
    // 6 x prompt size + 12, in drawing units without a surface).
    CZlBlock* empty = block(root, 100, 50, {});
    root->ckInc(empty, 1, 0, nullptr);
    CKDReg2D r;
    EXPECT_EQ(empty->coGetBoxReg2D(&r, nullptr), 0);
    expectReg(r, 88, 38, 112, 62);
    ASSERT_EQ(empty->ckGetReg2D(&r), 1);
    expectReg(r, 88, 38, 112, 62);
    const int saved = _CKMVar::sm_nPrmCharSz;
    _CKMVar::sm_nPrmCharSz = 2;
    empty->coGetBoxReg2DEmpty(&r, nullptr);
    expectReg(r, 76, 26, 124, 74);
    _CKMVar::sm_nPrmCharSz = saved;

    // Members give the extent; at the root it also covers the insertion point.
    CZlBlock* b = block(root, 0, 0, {line(10, 10, 30, 20), line(15, 5, 20, 40)});
    root->ckInc(b, 1, 0, nullptr);
    EXPECT_EQ(b->coGetBoxReg2D(&r, nullptr), 1);
    expectReg(r, 10, 5, 30, 40);
    ASSERT_EQ(b->ckGetReg2D(&r), 1);
    expectReg(r, 0, 0, 30, 40);
    // Cached and recomputed forms agree.
    CKDReg2D fresh;
    b->ckCalReg2D(&fresh, root);
    expectReg(fresh, 0, 0, 30, 40);

    // Members on hidden layers still count for the block's own extent.
    db.ckGetCZlPicInfo()->m_layers[1].m_byStatus |= CZlLayer::ST_HIDDEN;
    CZlBlock* hidden = block(root, 0, 0, {line(0, 0, 5, 5), line(50, 50, 60, 70, 2)});
    root->ckInc(hidden, 1, 0, nullptr);
    hidden->ckCalReg2D(&r, root);
    expectReg(r, 0, 0, 60, 70);

    // A construction-line block gives only the construction-line extent.
    CZlBlock* cl = block(root, 0, 0, {line(1, 2, 3, 4)});
    cl->m_wFlag |= _CZlEntAttr::CLINE;
    CKDReg2D plain(-1, -1, -1, -1), clReg;
    EXPECT_EQ(cl->_coCalReg2D(&plain, &clReg, root), 2u);
    expectReg(plain, -1, -1, -1, -1);
    expectReg(clReg, 0, 0, 3, 4);
    delete cl;

    // Zoom to everything takes the blocks' boxes, the empty block's square among them.
    CKDReg2D all;
    ASSERT_EQ(root->ckGetReg2D_ZoomAll(&all, 0), 1);
    expectReg(all, 0, 0, 112, 70);
}

TEST(Block, ZoomAllOverOnlyAnEmptyBlockIsItsSquare) {
    CZlBase db(1);
    CZlEntGrp* root = db.thisEntGrpRoot();
    root->ckInc(block(root, 100, 50, {}), 1, 0, nullptr);
    CKDReg2D all;
    ASSERT_EQ(db.ckGetReg2D_ZoomAll(&all, 0), 1);
    expectReg(all, 88, 38, 112, 62);
}

TEST(Block, DuplicateCopiesMembersDeeply) {
    CZlBase db(1);
    CZlEntGrp* root = db.thisEntGrpRoot();
    CZlBlock* inner = block(root, 1, 1, {line(0, 0, 2, 2)});
    CZlBlock* b = block(root, 5, 5, {line(0, 0, 10, 0)});
    // Re-home inner inside b.
    auto* nested = static_cast<CZlBlock*>(inner->ckDup(b->thisGrp()));
    delete inner;
    b->thisGrp()->ckInc(nested, 1, 0, nullptr);
    b->m_strName = QStringLiteral("BOLT");
    b->m_dwMode = 0x12345;
    b->m_dZScale = 3.0;
    b->m_pProp = std::make_unique<CZlProp>();
    b->m_pProp->ckExSet(0, ZlPropItem{u"a", u"1"});
    root->ckInc(b, 1, 0, nullptr);

    std::unique_ptr<CZlBlock, CKObjZilDel> copy(static_cast<CZlBlock*>(b->ckDup(nullptr)));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->thisGrpPa(), root);
    EXPECT_EQ(copy->thisGrp()->thisEntPa(), copy.get());
    EXPECT_EQ(copy->m_strName, b->m_strName);
    EXPECT_EQ(copy->m_dwMode, 0x12345u);
    EXPECT_EQ(copy->m_dZScale, 3.0);
    ASSERT_NE(copy->m_pProp, nullptr);
    EXPECT_NE(copy->m_pProp.get(), b->m_pProp.get());
    EXPECT_EQ(copy->m_pPppTbl, nullptr);
    ASSERT_EQ(copy->coGetEntCn(), 2);
    EXPECT_EQ(copy->coGetBlockCn(), 1);
    EXPECT_NE(copy->thisGrp()->ckGetEntAt(0), b->thisGrp()->ckGetEntAt(0));
    auto* nestedCopy = CZlBlock::s_ckAsBlock(copy->thisGrp()->ckGetEntAt(1));
    ASSERT_NE(nestedCopy, nullptr);
    EXPECT_EQ(nestedCopy->thisGrpPa(), copy->thisGrp());
    EXPECT_NE(nestedCopy->thisGrp(), nested->thisGrp());

    // Moving the copy leaves the source's members where they are.
    copy->ckMove(100, 0);
    EXPECT_EQ(asLine(copy->thisGrp()->ckGetEntAt(0))->vt[0].x, 100.0);
    EXPECT_EQ(asLine(b->thisGrp()->ckGetEntAt(0))->vt[0].x, 0.0);
    EXPECT_EQ(copy->m_vtIns.x, 105.0);
}

TEST(Block, TransformsReachMembersAndKeepTheAngleInRange) {
    CZlEntGrp grp;
    CZlBlock* b = block(&grp, 10, 0, {line(10, 0, 20, 0)});
    grp.ckInc(b, 1, 0, nullptr);
    CZlLine* m = asLine(b->thisGrp()->ckGetEntAt(0));
    const tagDVT2D o{0, 0};
    // -90 degrees: the angle wraps into [0, 2 pi).
    b->ckRotate(&o, -1.0, 0.0, &grp);
    EXPECT_NEAR(b->m_dAngle, 1.5 * std::numbers::pi, 1e-12);
    EXPECT_NEAR(b->m_vtIns.y, -10.0, 1e-12);
    EXPECT_NEAR(m->vt[1].y, -20.0, 1e-12);
    // Mirror about the horizontal line y = 0 turns the angle by pi.
    b->_ckMirror(0.0);
    EXPECT_NEAR(b->m_dAngle, 0.5 * std::numbers::pi, 1e-12);
    EXPECT_NEAR(m->vt[1].y, 20.0, 1e-12);
    // A general mirror keeps the angle.
    b->ckMirror(&o, 0.0, 1.0, &grp);
    EXPECT_NEAR(b->m_dAngle, 0.5 * std::numbers::pi, 1e-12);
    EXPECT_NEAR(m->vt[1].y, -20.0, 1e-12);
    // Moving the knot moves the members with it; the same point changes nothing.
    tagDVT2D to{0, 0};
    EXPECT_EQ(b->ckChxKnotVt(0, &to, &grp), 1);
    EXPECT_NEAR(m->vt[1].y, -10.0, 1e-12);
    tagDVT2D same{5e-7, 0};
    EXPECT_EQ(b->ckChxKnotVt(0, &same, &grp), 0);
    // Grip 0 is the insertion point.
    CKVt2DMNAr grips;
    EXPECT_EQ(b->czGetCtrlVt(grips), 1);
    tagDVT2D g{3, 4};
    EXPECT_EQ(b->czSetCtrlVt(grp, g, 0, 0), 1);
    EXPECT_NEAR(b->m_vtIns.x, 3.0, 1e-12);
    EXPECT_NEAR(m->vt[0].x, 3.0, 1e-12);
}

TEST(Block, MembersAtEveryDepth) {
    CZlEntGrp grp;
    CZlBlock* outer = block(&grp, 0, 0, {line(0, 0, 1, 0)});
    grp.ckInc(outer, 1, 0, nullptr);
    CZlBlock* inner = block(outer->thisGrp(), 0, 0, {line(0, 0, 1, 1)});
    inner->m_dwID = 77;
    outer->thisGrp()->ckInc(inner, 1, 1, nullptr);
    EXPECT_EQ(outer->coHasBlankEnt(), 0);
    inner->thisGrp()->ckGetEntAt(0)->SetBlankedBit();
    inner->thisGrp()->ckReBuildGrpCnAr(0);
    EXPECT_EQ(outer->coHasBlankEnt(), 1);

    outer->m_wLayer = 9;
    outer->coPackLayer();
    EXPECT_EQ(outer->thisGrp()->ckGetEntAt(0)->m_wLayer, 9);
    EXPECT_EQ(inner->thisGrp()->ckGetEntAt(0)->m_wLayer, 9);

    tagDVT2D p{};
    EXPECT_EQ(outer->thisGrp()->cxGetBlockPos(77, &p), 1);
    EXPECT_EQ(outer->thisGrp()->cxGetBlockPos(78, &p), 0);
    EXPECT_EQ(CZlEntGrp::s_coGetMemberGrp(outer), outer->thisGrp());
}

TEST(Block, GroupQueriesReachIntoBlocks) {
    CZlBase db(1);
    CZlEntGrp* root = db.thisEntGrpRoot();
    CZlLine* deep = line(0, 0, 1, 1);
    deep->m_mcColor1.setIndex(40);
    CZlBlock* outer = block(root, 0, 0, {});
    CZlBlock* inner = block(outer->thisGrp(), 0, 0, {deep});
    outer->thisGrp()->ckInc(inner, 1, 0, nullptr);
    root->ckInc(outer, 1, 0, nullptr);

    // The colour map takes the members' colours at every depth.
    BYTE map[263] = {};
    EXPECT_EQ(root->coGetColorUsedMap(map, 0, 0), 17);
    EXPECT_EQ(map[39], 1);

    // A new layer reaches every depth.
    root->ckSetLayer(0, 0, 6);
    EXPECT_EQ(outer->m_wLayer, 6);
    EXPECT_EQ(inner->m_wLayer, 6);
    EXPECT_EQ(deep->m_wLayer, 6);

    // The group path of the innermost group leads back to it.
    CKUIntArray path;
    inner->thisGrp()->_coFindGrpIAr(path);
    ASSERT_EQ(path.GetSize(), 2);
    EXPECT_EQ(db.coGetGrpAt(path), inner->thisGrp());
    EXPECT_TRUE(inner->thisGrp()->coIsBlockGrp());
}

TEST(Block, OwnScaleOfTheMemberGroup) {
    CZlBase db(1);
    CZlEntGrp* root = db.thisEntGrpRoot();
    CZlBlock* b = block(root, 0, 0, {line(0, 0, 1, 0)});
    root->ckInc(b, 1, 0, nullptr);
    b->m_dScale = 4.0;
    b->m_dZScale = 2.0;
    EXPECT_EQ(b->thisGrp()->coGetScaleR(), db.theNestScale());
    b->coSetBlkDimFix(1);
    EXPECT_EQ(b->thisGrp()->coGetScaleR(), 4.0);
    EXPECT_DOUBLE_EQ(b->thisGrp()->coGetScaleD(), db.ckGetCZlEnv()->coScaleZ2D(2.0));
    EXPECT_DOUBLE_EQ(b->coGetScaleD(), db.ckGetCZlEnv()->coScaleZ2D(2.0));
}

// Opening a block for editing and closing it again.
TEST(Block, EditingInPlaceRestoresFlagsAndSelection) {
    CZlBase db(1);
    CZlEntGrp* root = db.thisEntGrpRoot();
    root->ckInc(line(0, 0, 1, 1), 1, 0, nullptr);
    CZlBlock* outer = block(root, 0, 0, {line(0, 0, 10, 0)});
    CZlBlock* inner = block(outer->thisGrp(), 2, 2, {line(2, 2, 4, 4)});
    outer->thisGrp()->ckInc(inner, 1, 0, nullptr);
    outer->m_wFlag |= _CZlEntAttr::CLINE; // a construction-line block
    root->ckInc(outer, 1, 0, nullptr);
    const WORD outerFlags = outer->m_wFlag;

    // Select the block and open it.
    ASSERT_EQ(outer->ckSelOn(), 1);
    root->_ckIncSelCnAr(outer, 1);
    ASSERT_EQ(db.coOnBlockEdit(), 1);
    EXPECT_TRUE(db.IsBlkEditing());
    EXPECT_EQ(db.thisEntGrp(), outer->thisGrp());
    ASSERT_EQ(db.theGrpIAr().GetSize(), 1);
    EXPECT_EQ(db.theGrpIAr().GetAt(0), 1u);
    EXPECT_EQ(outer->ckIsCLine(), 0);    // drawn as a plain block while open
    EXPECT_EQ(outer->ckIsSelected(), 0); // deselected
    EXPECT_EQ(root->ckGetSelCn(), 0);
    EXPECT_TRUE(outer->thisGrp()->coIsEntGrpEd());
    expectReg(db.theRegEd(), 0, 0, 10, 4);

    // One level further: select the nested block inside and open it too.
    CZlEntGrp* mg = outer->thisGrp();
    mg->ckGetEntAt(0)->ckSelOn();
    mg->_ckIncSelCnAr(mg->ckGetEntAt(0), 0); // a selected line first: not a block
    EXPECT_EQ(db.coOnBlockEdit(), 0);
    mg->ckGetEntAt(0)->_ckSelOff();
    mg->ckReBuildGrpCnAr(1);
    inner->ckSelOn();
    mg->_ckIncSelCnAr(inner, 1);
    ASSERT_EQ(db.coOnBlockEdit(), 1);
    EXPECT_EQ(db.thisEntGrp(), inner->thisGrp());
    EXPECT_EQ(db.theGrpIAr().GetSize(), 2);
    CKUIntArray path;
    inner->thisGrp()->_coFindGrpIAr(path);
    ASSERT_EQ(path.GetSize(), 2);
    EXPECT_EQ(db.coGetGrpAt(path), inner->thisGrp());

    // Select something inside, then step back: the inner block is selected again in the
    // outer block, and the member selection is gone.
    inner->thisGrp()->ckGetEntAt(0)->ckSelOn();
    inner->thisGrp()->_ckIncSelCnAr(inner->thisGrp()->ckGetEntAt(0), 0);
    ASSERT_EQ(db.coOnBlockEditBack(), 1);
    EXPECT_EQ(db.thisEntGrp(), mg);
    EXPECT_EQ(inner->ckIsSelected(), 1);
    EXPECT_EQ(inner->thisGrp()->ckGetEntAt(0)->ckIsSelected(), 0);
    EXPECT_EQ(mg->ckGetSelCn(), 1);

    // Step back to the root: the flags come back and the block is selected.
    ASSERT_EQ(db.coOnBlockEditBack(), 1);
    EXPECT_FALSE(db.IsBlkEditing());
    EXPECT_EQ(db.thisEntGrp(), root);
    EXPECT_EQ(outer->ckIsCLine(), 1);
    EXPECT_EQ(outer->m_wFlag, WORD(outerFlags | _CZlEntAttr::SELECTED));
    EXPECT_EQ(root->ckGetSelCn(), 1);
    EXPECT_EQ(root->ckGetSelAt(0), 1);
    EXPECT_EQ(db.coOnBlockEditBack(), 0);

    // Open both levels again and end every edit at once: back at the root, nothing selected.
    ASSERT_EQ(db.coOnBlockEdit(), 1);
    inner->ckSelOn();
    mg->_ckIncSelCnAr(inner, 1);
    ASSERT_EQ(db.coOnBlockEdit(), 1);
    db.coSetDisableEdBlockDraw(1);
    db.coOnBlockEditEnd();
    EXPECT_FALSE(db.IsBlkEditing());
    EXPECT_EQ(db.thisEntGrp(), root);
    EXPECT_EQ(outer->ckIsCLine(), 1);
    EXPECT_EQ(outer->ckIsSelected(), 0);
    EXPECT_EQ(root->ckGetSelCn(), 0);
    EXPECT_EQ(db.coIsDisableEdBlockDraw(), 0);
}

// A copy that cannot copy everything is no copy: null, and nothing of it is left behind.
TEST(Block, CopyFailsWholeWhenAMemberOrOutlinePieceCannotBeCopied) {
    const int liveBefore = Counted::s_live;
    const int piecesBefore = CountedPiece::s_live;
    {
        CZlBase db(1);
        CZlEntGrp* root = db.thisEntGrpRoot();

        // Ten members, three of which cannot be copied.
        CZlBlock* flat = block(root, 0, 0, {});
        for (int i = 0; i < 10; ++i) flat->thisGrp()->ckInc(new Counted(i % 3 != 1), 1, 0, nullptr);
        root->ckInc(flat, 1, 0, nullptr);

        // The uncopyable member two levels down, after copyable ones.
        CZlBlock* outer = block(root, 0, 0, {new Counted, new Counted});
        CZlBlock* inner = block(outer->thisGrp(), 0, 0, {new Counted, new Counted(false)});
        outer->thisGrp()->ckInc(inner, 1, 0, nullptr);
        outer->thisGrp()->ckInc(new Counted, 1, 0, nullptr);
        root->ckInc(outer, 1, 0, nullptr);

        // Copyable members, an outline piece that is not.
        CZlBlock* outlined = block(root, 0, 0, {new Counted});
        outlined->m_border.theSubGrp().ckInit(2);
        outlined->m_border.theSubGrp().ckSet(0, new CountedPiece(true));
        outlined->m_border.theSubGrp().ckSet(1, new CountedPiece(false));
        root->ckInc(outlined, 1, 0, nullptr);

        const int live = Counted::s_live;
        const int pieces = CountedPiece::s_live;
        for (CZlBlock* b : {flat, outer, outlined}) {
            const int members = b->coGetEntCn();
            EXPECT_EQ(b->ckDup(nullptr), nullptr);
            EXPECT_EQ(b->ckDup(root), nullptr);
            EXPECT_EQ(Counted::s_live, live);
            EXPECT_EQ(CountedPiece::s_live, pieces);
            EXPECT_EQ(b->coGetEntCn(), members);
        }
        EXPECT_EQ(root->ckGetEntCn(), 3);

        // A group copy that fails leaves the target as it was.
        CZlBlock* target = block(root, 0, 0, {new Counted, new Counted});
        CZlEnt* kept = target->thisGrp()->ckGetEntAt(0);
        EXPECT_EQ(flat->thisGrp()->_ckCopy_ZlEntGrp(*target->thisGrp()), 0);
        ASSERT_EQ(target->coGetEntCn(), 2);
        EXPECT_EQ(target->thisGrp()->ckGetEntAt(0), kept);
        EXPECT_EQ(Counted::s_live, live + 2);
        // Once everything can be copied the copy is whole.
        for (CZlEnt* e : flat->thisGrp()->theEntAr()) static_cast<Counted*>(e)->m_copyable = true;
        EXPECT_EQ(flat->thisGrp()->_ckCopy_ZlEntGrp(*target->thisGrp()), 1);
        EXPECT_EQ(target->coGetEntCn(), 10);
        EXPECT_EQ(Counted::s_live, live + 10);
        std::unique_ptr<CZlBlock, CKObjZilDel> copy(static_cast<CZlBlock*>(flat->ckDup(nullptr)));
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->coGetEntCn(), 10);
        delete target;
    }
    EXPECT_EQ(Counted::s_live, liveBefore);
    EXPECT_EQ(CountedPiece::s_live, piecesBefore);
}

// The sheet frame and the older fill copy like every other kind, so a block holding them can
// be copied: the copy is whole and owns its own outline.
TEST(Block, SheetsAndOlderFillsAreCopied) {
    CZlBase db(1);
    CZlEntGrp* root = db.thisEntGrpRoot();
    auto* sheet = new CZlSheet;
    static_cast<_CZlEntAttr&>(*sheet) = attr(3);
    auto* fill = new CZlFillOld;
    static_cast<_CZlEntAttr&>(*fill) = attr(2);
    fill->m_bySymb = 1;
    fill->m_vt = {4, 5};
    fill->m_nType = 3;
    for (int i = 0; i < 4; ++i) fill->m_dVal[i] = 0.5 * (i + 1);
    fill->m_subGrp.ckInit(2);
    fill->m_subGrp.ckSet(0, new CZlSubLine(tagDVT2D{0, 0}, tagDVT2D{10, 0}));
    fill->m_subGrp.ckSet(1, new CZlSubLine(tagDVT2D{10, 0}, tagDVT2D{0, 0}));
    CZlBlock* b = block(root, 0, 0, {line(0, 0, 1, 1), sheet, fill});
    root->ckInc(b, 1, 0, nullptr);

    std::unique_ptr<CZlEnt, CKObjZilDel> s(static_cast<CZlEnt*>(sheet->ckDup(nullptr)));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->ckType(), 30);
    EXPECT_EQ(s->m_wLayer, 3);
    std::unique_ptr<CZlEnt, CKObjZilDel> f(static_cast<CZlEnt*>(fill->ckDup(nullptr)));
    ASSERT_NE(f, nullptr);
    auto* fc = dynamic_cast<CZlFillOld*>(f.get());
    ASSERT_NE(fc, nullptr);
    EXPECT_EQ(fc->m_wLayer, 2);
    EXPECT_EQ(fc->m_bySymb, 1);
    EXPECT_EQ(fc->m_vt.x, 4);
    EXPECT_EQ(fc->m_vt.y, 5);
    EXPECT_EQ(fc->m_nType, 3);
    EXPECT_EQ(fc->m_dVal[3], 2.0);
    ASSERT_EQ(fc->m_subGrp.ckGetCn(), 2);
    EXPECT_NE(fc->m_subGrp.ckGetObj(0), fill->m_subGrp.ckGetObj(0));
    EXPECT_NE(fc->m_subGrp.ckGetObj(0), nullptr);

    std::unique_ptr<CZlBlock, CKObjZilDel> copy(static_cast<CZlBlock*>(b->ckDup(root)));
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->coGetEntCn(), 3);
    EXPECT_EQ(copy->thisGrp()->ckGetEntAt(1)->ckType(), 30);
    EXPECT_EQ(copy->thisGrp()->ckGetEntAt(2)->ckType(), 25);
    EXPECT_NE(copy->thisGrp()->ckGetEntAt(2), fill);
}
