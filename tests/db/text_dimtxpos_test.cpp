// Moving the value text of a dimension: refusals of script arguments, the four position
// modes on linear, radius, diameter and angle dimensions at several scales, and the
// replacement step.

#include "tests/db/text_dimrad_support.h"
#include "tests/db/undo_support.h"

#include "db/text/dim_geo.h"
#include "db/text/dim_textpos.h"
#include "db/text/font.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace dimtxpos_tests {

using namespace dimradtest;

// Everything a text move may change of a dimension, as bytes.
std::vector<BYTE> dimStateOf(CZlEnt* e) {
    auto* d = dynamic_cast<CZlDim*>(e);
    std::vector<BYTE> out;
    if (!d) return out;
    BYTE font[_CZlFont::kImageSize] = {};
    d->m_strAttr.m_font.coToImage(font);
    out.insert(out.end(), font, font + sizeof font);
    BYTE attr[CZlDimAttr::kBytes] = {};
    d->m_dimAttr.ckToBytes(attr);
    out.insert(out.end(), attr, attr + sizeof attr);
    auto addPts = [&](const tagDVT2D* p, int n) {
        const auto* b = reinterpret_cast<const BYTE*>(p);
        out.insert(out.end(), b, b + n * sizeof(tagDVT2D));
    };
    if (auto* l = dynamic_cast<CZlDiml*>(d)) addPts(l->m_diml.pts, _CZlDiml::kPtCn);
    if (auto* a = dynamic_cast<CZlDima*>(d)) addPts(a->m_dima.pts, _CZlDima::kPtCn);
    if (tagDVT2D* p = d->_ckDimbdrPts()) addPts(p, 4);
    const QString& s = d->m_strAttr.m_str;
    const auto* b = reinterpret_cast<const BYTE*>(s.utf16());
    out.insert(out.end(), b, b + s.size() * 2);
    return out;
}

class DimTextPos : public ::testing::Test {
protected:
    void SetUp() override {
        _CKMVar::_ckInitConsts();
        reset();
    }
    // A fresh drawing (work drawing: no undo) with text mode 0 and text offset 1.
    void reset(int work = 0) {
        db = std::make_unique<CZlBase>(1);
        db->ckSetWorkDB(work);
        db->ckGetCZlEnv()->kSetEnvDimMode_sstd(0);
        db->ckGetCZlEnv()->m_dDimTxtOff = 1.0;
    }
    CZlEntGrp* root() { return db->thisEntGrpRoot(); }
    // A drawing of a line, a linear, a radius, a diameter and an angle dimension of size s.
    void fill(double s) {
        CZlEntGrp* g = root();
        g->ckInc(tvtest::line(0, 0, s, 0), 1, 0, nullptr);
        g->ckInc(dimltest::makeDiml(g, {0, 0}, {10 * s, 0}, {0, 5 * s}), 1, 0, nullptr);
        g->ckInc(makeDimr(g, {0, 0}, {10 * s, 0}, {5 * s, 2 * s}), 1, 0, nullptr);
        g->ckInc(makeDimd(g, {0, 0}, {10 * s, 0}, {5 * s, 2 * s}), 1, 0, nullptr);
        g->ckInc(makeDima(g, {0, 0}, {10 * s, 0}, {0, 10 * s}, {7 * s, 7 * s}), 1, 0, nullptr);
    }
    enum { kLine = 0, kLin = 1, kRad = 2, kDiam = 3, kAng = 4 };
    int move(int index, int mode, int coord, tagDVT2D pt, int dir) {
        return root()->ckCmdChxDimTextPosAt(index, short(mode), short(coord), pt, short(dir), 0);
    }
    CZlDim* dimAt(int i) { return dynamic_cast<CZlDim*>(root()->ckGetEntAt(i)); }

    std::unique_ptr<CZlBase> db;
};

// Arguments a script hands in that name nothing movable change nothing and open no step, in a
// drawing with undo and in a work drawing alike.
TEST_F(DimTextPos, RefusalsChangeNothing) {
    struct Case {
        const char* what;
        int index, mode, coord, dir;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"index -1", -1, 1, 1, 1},
        {"index count", 5, 1, 1, 1},
        {"index count + 1", 6, 1, 1, 1},
        {"huge index", 1 << 30, 1, 1, 1},
        {"not a dimension", kLine, 1, 1, 1},
        {"coordinate kind 0", kLin, 1, 0, 1},
        {"coordinate kind 3", kLin, 1, 3, 1},
        {"mode 3, direction 5", kLin, 3, 1, 5},
        {"mode 3, direction 0", kRad, 3, 1, 0},
        {"mode 3, direction 5 on a bad index", 99, 3, 1, 5},
        {"mode 4 on an angle dimension", kAng, 4, 1, 1},
        {"mode 4 on a radius dimension", kRad, 4, 1, 1},
        {"mode 0", kLin, 0, 1, 1},
        {"mode 5", kLin, 5, 1, 1},
        {"mode -1", kDiam, -1, 1, 1},
    };
    for (int work : {0, 1}) {
        reset(work);
        fill(1.0);
        std::vector<std::vector<BYTE>> before;
        std::vector<CZlEnt*> ents;
        for (int i = 0; i < root()->ckGetEntCn(); ++i) {
            before.push_back(dimStateOf(root()->ckGetEntAt(i)));
            ents.push_back(root()->ckGetEntAt(i));
        }
        const int steps = db->ckGetCmdCn();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (work ? " (work drawing)" : ""));
            EXPECT_EQ(move(c.index, c.mode, c.coord, {3, 4}, c.dir), 0);
            EXPECT_EQ(db->ckGetCmdCn(), steps);
        }
        // A point that is not a number is no place for a text.
        EXPECT_EQ(move(kLin, 2, 1, {nan, 1}, 1), 0);
        EXPECT_EQ(move(kRad, 3, 2, {1, nan}, 1), 0);
        for (int i = 0; i < root()->ckGetEntCn(); ++i) {
            EXPECT_EQ(root()->ckGetEntAt(i), ents[size_t(i)]) << i;
            EXPECT_EQ(dimStateOf(root()->ckGetEntAt(i)), before[size_t(i)]) << i;
        }
    }
}

// Mode validity by kind: 1 everywhere, 2 with flag 1, 3 and 4 on their kinds only.
TEST(DimTextPosModes, ValidityTable) {
    const std::vector<int> three = {0, 1, 2, 6, 8, 9, 10, 13, 14, 15, 16, 19, 21, 22, 23};
    const std::vector<int> four = {0, 1, 2, 6};
    for (int kind = 0; kind <= 26; ++kind) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(CZlDim::s_cxIsDimTextPosModeValid(1, kind, 0), 1);
        EXPECT_EQ(CZlDim::s_cxIsDimTextPosModeValid(2, kind, 1), 1);
        EXPECT_EQ(CZlDim::s_cxIsDimTextPosModeValid(2, kind, 0), 0);
        const bool in3 = std::find(three.begin(), three.end(), kind) != three.end();
        const bool in4 = std::find(four.begin(), four.end(), kind) != four.end();
        EXPECT_EQ(CZlDim::s_cxIsDimTextPosModeValid(3, kind, 1), in3 ? 1 : 0);
        EXPECT_EQ(CZlDim::s_cxIsDimTextPosModeValid(4, kind, 1), in4 ? 1 : 0);
        EXPECT_EQ(CZlDim::s_cxIsDimTextPosModeValid(3, kind, 0), 0);
        for (int mode : {0, 5, -1, 100}) EXPECT_EQ(CZlDim::s_cxIsDimTextPosModeValid(mode, kind, 1), 0);
    }
}

// The packet of each kind: reference point, text point, direction and measured points.
TEST_F(DimTextPos, PacketPointsByKind) {
    fill(2.0);
    {
        auto* l = static_cast<CZlDiml*>(dimAt(kLin));
        _CZlDimXPacket pk(l);
        EXPECT_EQ(pk.m_pRefPt, &l->m_diml.pts[10]);
        EXPECT_EQ(pk.m_pTextPt, &l->m_diml.pts[12]);
        EXPECT_EQ(pk.m_pDir, &l->m_diml.leaderDir);
        EXPECT_TRUE(dimltest::near(pk.m_measured[0], l->m_diml.pts[4]));
        EXPECT_TRUE(dimltest::near(pk.m_measured[1], l->m_diml.pts[5]));
        EXPECT_TRUE(dimltest::near(pk.m_base, l->m_diml.pts[10]));
        l->m_dimAttr.m_byKind = 3;
        _CZlDimXPacket run(l);
        EXPECT_EQ(run.m_pTextPt, nullptr);
        EXPECT_EQ(run.m_pDir, nullptr);
        l->m_dimAttr.m_byKind = 0;
    }
    {
        auto* d = static_cast<CZlDimd*>(dimAt(kDiam));
        _CZlDimXPacket pk(d);
        EXPECT_EQ(pk.m_pRefPt, &d->m_dimd.pts[2]);
        EXPECT_EQ(pk.m_pTextPt, &d->m_dimd.pts[3]);
        EXPECT_TRUE(dimltest::near(pk.m_measured[0], {-20, 0}));
        EXPECT_TRUE(dimltest::near(pk.m_measured[1], {20, 0}));
    }
    {
        auto* a = static_cast<CZlDima*>(dimAt(kAng));
        _CZlDimXPacket pk(a);
        EXPECT_EQ(pk.m_pRefPt, &a->m_dima.pts[9]);
        EXPECT_EQ(pk.m_pTextPt, &a->m_dima.pts[10]);
    }
    _CZlDimXPacket none(nullptr);
    EXPECT_EQ(none.m_pRefPt, nullptr);
}

// Mode 1 takes any direction code, puts the text g beside its line and the leader point on
// the text point; mode 2 relative (0, 0) leaves both offsets 0; at several scales.
TEST_F(DimTextPos, StandardAndFreeOffset) {
    for (double s : {1e-3, 1.0, 1e3, 1e7}) {
        SCOPED_TRACE(s);
        reset(1);
        fill(s);
        for (int index : {kLin, kRad, kDiam, kAng}) {
            SCOPED_TRACE(index);
            ASSERT_EQ(move(index, 1, 1, {0, 0}, 5), 1);
            CZlDim* d = dimAt(index);
            _CZlDimXPacket pk(d);
            if (pk.m_pTextPt) {
                EXPECT_TRUE(dimltest::near(*pk.m_pTextPt, *pk.m_pRefPt, 1e-9 * s));
            }
            const std::vector<BYTE> standard = dimStateOf(d);
            // A text moved away and back to its standard position is where it was.
            tagDVT2D away{7 * s, -9 * s};
            ASSERT_EQ(move(index, 2, 2, away, 0), 1);
            EXPECT_NE(dimStateOf(dimAt(index)), standard);
            ASSERT_EQ(move(index, 1, 2, away, 0), 1);
            EXPECT_EQ(dimStateOf(dimAt(index)), standard);
            tagDVT2D zero{0, 0};
            ASSERT_EQ(root()->ckCmdChxDimTextPosAt(index, 2, 2, zero, 0, 0), 1);
            d = dimAt(index);
            EXPECT_EQ(d->m_strAttr.m_font.m_dRefOffX, 0.0);
            EXPECT_EQ(d->m_strAttr.m_font.m_dRefOffY, 0.0);
            // An absolute point: the offset is its distance from the base point in paper units.
            _CZlDimXPacket pk2(d);
            const tagDVT2D b = pk2.m_base;
            tagDVT2D at{b.x + 3 * s, b.y - 2 * s};
            ASSERT_EQ(root()->ckCmdChxDimTextPosAt(index, 2, 1, at, 0, 0), 1);
            d = dimAt(index);
            EXPECT_NEAR(d->m_strAttr.m_font.m_dRefOffX, 3 * s, 1e-9 * s);
            EXPECT_NEAR(d->m_strAttr.m_font.m_dRefOffY, -2 * s, 1e-9 * s);
            EXPECT_EQ(root()->ckGetEntCn(), 5);
        }
    }
}

// Mode 3: radius-family texts sit on their leader point with the direction's code; a diameter
// text beyond the first measured point swaps the stored end, beyond the second keeps it.
TEST_F(DimTextPos, PlacedWithDirection) {
    struct Case {
        int dir;
        BYTE code, placement;
        tagDVT2D leader;
    };
    const Case cases[] = {
        {1, 1, 2, {1, 0}},
        {2, 7, 3, {-1, 0}},
        {3, 1, 2, {0, 1}},
        {4, 7, 3, {0, -1}},
    };
    for (double s : {1e-3, 1.0, 1e7}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(s) + " dir " + std::to_string(c.dir));
            reset(1);
            fill(s);
            tagDVT2D at{14 * s, 6 * s};
            ASSERT_EQ(move(kRad, 3, 1, at, c.dir), 1);
            auto* r = static_cast<CZlDimr*>(dimAt(kRad));
            EXPECT_TRUE(dimltest::near(r->m_dimr.pts[2], at, 1e-9 * s));
            EXPECT_EQ(r->m_strAttr.m_font.m_byPlace, c.code);
            EXPECT_EQ(r->m_dimAttr.m_byLeaderMode, c.placement);
            EXPECT_TRUE(dimltest::near(r->m_dimr.leaderDir, c.leader));
            // Linear: a free leader from the line to the text.
            ASSERT_EQ(move(kLin, 3, 1, at, c.dir), 1);
            auto* l = static_cast<CZlDiml*>(dimAt(kLin));
            EXPECT_TRUE(dimltest::near(l->m_diml.pts[12], at, 1e-9 * s));
            EXPECT_TRUE(l->m_dimAttr.ckIsDlfFree());
            EXPECT_TRUE(dimltest::near(l->m_diml.leaderDir, c.leader));
        }
        for (double x : {-30.0, 30.0, 5.0}) {
            SCOPED_TRACE(x);
            reset(1);
            fill(s);
            ASSERT_EQ(move(kDiam, 3, 1, {x * s, 8 * s}, 1), 1);
            auto* d = static_cast<CZlDimd*>(dimAt(kDiam));
            const tagDVT2D want = x < 0 ? tagDVT2D{-10 * s, 0} : tagDVT2D{10 * s, 0};
            EXPECT_TRUE(dimltest::near(d->m_dimd.pts[1], want, 1e-9 * s));
            EXPECT_TRUE(dimltest::near(d->m_dimd.pts[0], {0, 0}, 1e-9 * s));
        }
    }
}

// Mode 4 puts the text on a leader along the measured line, on the side of the nearer end.
TEST_F(DimTextPos, ParallelLeader) {
    for (double s : {1e-3, 1.0, 1e7}) {
        for (double x : {-4.0, 14.0, 3.0}) {
            SCOPED_TRACE(std::to_string(s) + " x " + std::to_string(x));
            reset(1);
            fill(s);
            ASSERT_EQ(move(kLin, 4, 1, {x * s, 5 * s}, 0), 1);
            auto* l = static_cast<CZlDiml*>(dimAt(kLin));
            EXPECT_TRUE(l->m_dimAttr.ckIsDlfParl());
            EXPECT_EQ(l->m_dimAttr.m_byLeaderMode, x < 5 ? 5 : 4);
            for (int k = 0; k < 4; ++k) EXPECT_TRUE(std::isfinite(l->m_textBox[k].x));
        }
    }
}

// In a drawing with undo the move is one replacement step; while dimension records cannot be
// stored the step cannot be recorded, and then nothing changes.
TEST_F(DimTextPos, UndoStepOrNothing) {
    fill(1.0);
    CZlEnt* before = root()->ckGetEntAt(kRad);
    const std::vector<BYTE> state = dimStateOf(before);
    const int steps = db->ckGetCmdCn();
    tagDVT2D at{20, 3};
    const int ok = root()->ckCmdChxDimTextPosAt(kRad, 3, 1, at, 1, 0);
    if (ok) {
        EXPECT_EQ(db->ckGetCmdCn(), steps + 1);
        USHORT type = 0;
        ASSERT_TRUE(db->ckOnEditUndo(type));
        EXPECT_EQ(dimStateOf(root()->ckGetEntAt(kRad)), state);
    } else {
        EXPECT_EQ(db->ckGetCmdCn(), steps);
        EXPECT_EQ(root()->ckGetEntAt(kRad), before);
        EXPECT_EQ(dimStateOf(before), state);
    }
}

} // namespace dimtxpos_tests
