// Symbol entities: mode conversions, transforms of insertion point, angle and outline,
// copies, defaults and the label text with properties.

#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/prop.h"
#include "db/core/sub_ent.h"
#include "db/geom/sub_grp.h"
#include "db/geom/reg2d.h"
#include "db/special/ref_ent.h"
#include "db/special/symb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace {

// A point piece of an outline: enough to see outlines copied and transformed.
class PointPiece : public CZlSubEnt {
public:
    explicit PointPiece(tagDVT2D p) : m_p(p) {}
    int ckType() override { return 257; }
    void ckWrite(plat::CFile*) override {}
    int ckRead(plat::CFile*) override { return 0; }
    CKObjZil* ckDup(CZlEntGrp*) override { return new PointPiece(*this); }
    void ckCalReg2D(CKDReg2D* reg, CZlEntGrp*) override {
        if (reg) *reg = CKDReg2D(m_p);
    }
    void ckMove(double dx, double dy) override {
        m_p.x += dx;
        m_p.y += dy;
    }
    tagDVT2D m_p;
};

// A piece that cannot be copied (as the piece kinds whose copies are not built yet).
class FixedPiece : public PointPiece {
public:
    using PointPiece::PointPiece;
    CKObjZil* ckDup(CZlEntGrp*) override { return nullptr; }
};


} // namespace

TEST(Symb, ModeIndexTable) {
    struct {
        int index;
        BYTE mode;
    } rows[] = {{0, 3}, {1, 1}, {2, 5}, {7, 1}, {-1, 1}};
    for (const auto& r : rows)
        EXPECT_EQ(_CTvSymb::s_ckIndexToSymbMode(r.index), r.mode) << r.index;
    struct {
        BYTE mode;
        int index;
    } back[] = {{3, 0}, {1, 1}, {5, 2}, {0, 1}, {255, 1}};
    for (const auto& r : back)
        EXPECT_EQ(_CTvSymb::s_ckSymbModeToIndex(r.mode), r.index) << int(r.mode);
}

TEST(Symb, RotateAndMirrorKeepTheAngleConventions) {
    CZlSymb s;
    EXPECT_EQ(s.ckType(), 27);
    s.m_vtIns = {10, 0};
    const tagDVT2D o{0, 0};
    // A negative sum wraps into [0, 2 pi).
    s.ckRotate(&o, std::sin(-std::numbers::pi / 2), std::cos(-std::numbers::pi / 2), nullptr);
    EXPECT_NEAR(s.m_dAngle, 1.5 * std::numbers::pi, 1e-12);
    EXPECT_NEAR(s.m_vtIns.y, -10.0, 1e-12);
    // A sum of 2 pi or more is not reduced.
    s.ckRotate(&o, 1.0, 0.0, nullptr);
    EXPECT_NEAR(s.m_dAngle, 2.0 * std::numbers::pi, 1e-12);
    // A huge negative angle (a damaged record) wraps at once instead of looping.
    for (double huge : {-1e300, -1e17, -7e9}) {
        s.m_dAngle = huge;
        s.ckRotate(&o, 0.0, 1.0, nullptr);
        EXPECT_GE(s.m_dAngle, 0.0) << huge;
        EXPECT_LE(s.m_dAngle, 2.0 * std::numbers::pi) << huge;
    }
    // Mirroring turns the angle by pi; twice restores it.
    s.m_dAngle = 0.25;
    s._ckMirror(1.0);
    EXPECT_NEAR(s.m_dAngle, 0.25 + std::numbers::pi, 1e-12);
    s._ckMirror(1.0);
    EXPECT_NEAR(s.m_dAngle, 0.25, 1e-12);
    // Scaling multiplies the scale.
    s.ckScale(&o, 3.0, nullptr);
    EXPECT_EQ(s.m_dScale, 3.0);
}

TEST(Symb, ExtentAndKnot) {
    CZlSymb s;
    s.m_vtIns = {4, 5};
    s.m_border.theSubGrp().ckInit(1);
    s.m_border.theSubGrp().ckSet(0, new PointPiece({20, 30}));
    CKDReg2D r;
    s.ckCalReg2D(&r, nullptr);
    // Unselected: the insertion point only (no label without a name or surface).
    EXPECT_EQ(r.vmin.x, 4.0);
    EXPECT_EQ(r.vmax.x, 4.0);
    // Selected: the outline counts.
    s._ckSelOn();
    ASSERT_EQ(s.ckGetReg2D(&r), 1);
    EXPECT_EQ(r.vmax.x, 20.0);
    EXPECT_EQ(r.vmax.y, 30.0);
    EXPECT_EQ(s.coIsValid(), 1);

    // Within 1e-6 the knot does not move and the cache stays.
    tagDVT2D near{4 + 5e-7, 5};
    EXPECT_EQ(s.ckChxKnotVt(0, &near, nullptr), 0);
    EXPECT_EQ(s.m_vtIns.x, 4.0);
    tagDVT2D far{8, 5};
    EXPECT_EQ(s.ckChxKnotVt(0, &far, nullptr), 1);
    EXPECT_EQ(s.m_vtIns.x, 8.0);
    // The outline does not follow the knot, but it follows a move.
    auto* piece = static_cast<PointPiece*>(s.m_border.theSubGrp().ckGetObj(0));
    EXPECT_EQ(piece->m_p.x, 20.0);
    s.ckMove(1, 1);
    EXPECT_EQ(piece->m_p.x, 21.0);
    EXPECT_EQ(s.m_vtIns.x, 9.0);
    EXPECT_EQ(s.coIsValid(), 0);
}

TEST(Symb, DuplicateOwnsItsParts) {
    CZlSymb s;
    s.m_strName = QStringLiteral("VALVE");
    s.m_bySymb = 3;
    s.m_vtIns = {1, 2};
    s.m_border.theSubGrp().ckInit(1);
    s.m_border.theSubGrp().ckSet(0, new PointPiece({5, 5}));
    s.m_pProp = std::make_unique<CZlProp>();
    s.m_pProp->ckExSet(0, ZlPropItem{u"k", u"v"});
    std::unique_ptr<CZlSymb, CKObjZilDel> c(static_cast<CZlSymb*>(s.ckDup(nullptr)));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->m_strName, s.m_strName);
    EXPECT_EQ(c->m_bySymb, 3);
    ASSERT_EQ(c->m_border.theSubGrp().ckGetCn(), 1);
    EXPECT_NE(c->m_border.theSubGrp().ckGetObj(0), s.m_border.theSubGrp().ckGetObj(0));
    // Chains were never analysed: the copy has no chain table.
    EXPECT_TRUE(c->m_border.theChainAr().empty());
    ASSERT_NE(c->m_pProp, nullptr);
    EXPECT_NE(c->m_pProp.get(), s.m_pProp.get());
    EXPECT_EQ(*c->cvGetStr(), QStringLiteral("VALVE"));
}

// A symbol copy that would lose an outline piece is refused.
TEST(Symb, DuplicateFailsWhenAnOutlinePieceCannotBeCopied) {
    CZlSymb s;
    s.m_strName = QStringLiteral("VALVE");
    CZlSubGrp& outline = s.m_border.theSubGrp();
    outline.ckInit(3);
    outline.ckSet(0, new PointPiece({0, 0}));
    outline.ckSet(1, new FixedPiece({1, 0}));
    outline.ckSet(2, new PointPiece({1, 1}));
    EXPECT_EQ(s.ckDup(nullptr), nullptr);
    EXPECT_EQ(outline.ckGetCn(), 3);
    // The outline alone reports the failure and leaves the target without pieces.
    CZlSymb target;
    target.m_border.theSubGrp().ckInit(1);
    target.m_border.theSubGrp().ckSet(0, new PointPiece({5, 5}));
    EXPECT_EQ(s._ckCopy_CZlSymb(target), 0);
    EXPECT_EQ(target.m_border.theSubGrp().ckGetCn(), 0);
}

// Slots outside the outline stop the program instead of touching other memory.
TEST(SymbDeathTest, OutlineSlotsOutsideTheCountStop) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    CZlSubGrp g;
    EXPECT_DEATH(g.ckGetObj(0), "array index 0 outside");
    g.ckInit(2);
    EXPECT_DEATH(g.ckGetObj(2), "array index 2 outside 0..1");
    EXPECT_DEATH(g.ckGetObj(-1), "array index -1 outside");
    EXPECT_DEATH(g.ckSet(2, nullptr), "array index 2 outside");
    EXPECT_EQ(g.ckGetObj(1), nullptr);
}

TEST(Symb, Defaults) {
    CZlBase db(1);
    db.thisDef()->ckSetDefColorC(21);
    CZlSymb s;
    s.m_wFlag = 0x2003;
    s.m_byPen1 = 4;
    s.m_byLType = 2;
    s.ckLoadDef(&db, 7);
    EXPECT_EQ(s.m_wFlag, 0);
    EXPECT_EQ(s.m_byPen1, 0);
    EXPECT_EQ(s.m_byLType, 0);
    EXPECT_EQ(s.m_byColorC, 21);
    EXPECT_EQ(s.m_wLayer, db.ckGetCurLayer());
}

TEST(Symb, LabelTextWithProperties) {
    CZlProp p;
    p.ckExSet(0, ZlPropItem{u"A", u"1"});
    p.ckExSet(1, ZlPropItem{u"0123456789", u"x"});
    QString text;
    ASSERT_EQ(p._ckGetDrawCZlProp(text), 1);
    EXPECT_EQ(text, QStringLiteral("A") + QString(17, u' ') + QStringLiteral(": 1\r\n0123456789") +
                        QString(8, u' ') + QStringLiteral(": x"));
    CZlProp empty;
    QString none;
    EXPECT_EQ(empty._ckGetDrawCZlProp(none), 0);
    EXPECT_TRUE(none.isEmpty());

    // A 16-unit name with no room for a terminating zero stays within its field.
    CZlProp full;
    ZlPropItem item{};
    for (int i = 0; i < 17; ++i)
        item.m_szName[i] = u'N';
    item.m_szValue[0] = u'v';
    full.ckExSet(0, item);
    QString fullText;
    full._ckGetDrawCZlProp(fullText);
    EXPECT_EQ(fullText, QString(17, u'N') + QStringLiteral(" : v"));

    QString label;
    EXPECT_EQ(CZlRefEnt::s_ckGetLabelStrWithProp(QStringLiteral("NAME"), &p, label, 0), 4);
    const int n = CZlRefEnt::s_ckGetLabelStrWithProp(QStringLiteral("NAME"), &p, label, 1);
    EXPECT_EQ(n, label.size());
    EXPECT_TRUE(label.startsWith(QStringLiteral("NAME\r\nA ")));
}
