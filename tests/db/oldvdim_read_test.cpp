// Old-version dimension records: the fields of each class, the conversions of line form, text
// placement and offsets, the fixed fields, failures, and reading at small and large scales.

#include "db/core/env.h"
#include "db/text/dim_env.h"
#include "tests/db/file_oldv_support.h"
#include "tests/db/oldvdim_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

using namespace oldvdimtest;

namespace {

class OldDimRead : public ::testing::Test {
protected:
    void SetUp() override {
        base.m_env.m_dDimTxtOff = 1.0;
        base.m_env.kSetEnvAntDosCv(1);
        base.m_env.ckSetPScaleEx(0.5);
        paper = dimenv::plotScale(&base);
    }
    CZlEntGrp* grp() { return base.thisEntGrpRoot(); }
    EntPtr read(int type, const QByteArray& body) { return readOld(type, body, grp()); }

    CZlBase base{1};
    double paper = 1.0;
};

void expectNear(const tagDVT2D& a, const tagDVT2D& b, double tol, const char* what) {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
}

} // namespace

TEST_F(OldDimRead, OldDimensionTable) {
    ASSERT_NE(paper, 1.0);
    // Linear: the text point of kinds 3 and 4 is the second point of the dimension line; of the
    // others the middle of it.
    for (int kind : {0, 1, 3, 4, 6}) {
        OldDim d;
        d.kind = kind;
        auto e = read(12, linearBody(d));
        ASSERT_TRUE(e) << kind;
        const tagDVT2D want = (kind == 3 || kind == 4) ? tagDVT2D{40, 10} : tagDVT2D{20, 10};
        expectNear(as<CZlDiml>(e)->m_diml.pts[10], want, 1e-12, "P10");
        EXPECT_EQ(as<CZlDiml>(e)->m_dimAttr.m_byKind, kind);
    }
    // Old line form 1 with W left of the text point: form 3, placement 7, the direction to W,
    // readable, and the offsets (s - P10) / P + T n.
    for (double wx : {-5.0, 45.0}) {
        OldDim d;
        d.lf = 1;
        d.s = {25, 14};
        d.w = {wx, 14};
        auto e = read(12, linearBody(d));
        ASSERT_TRUE(e);
        auto* l = as<CZlDiml>(e);
        const bool left = wx < 25;
        EXPECT_EQ(l->m_dimAttr.m_byLeaderMode, left ? 3 : 2);
        EXPECT_EQ(l->m_strAttr.m_font.m_byPlace, left ? 7 : 1);
        expectNear(l->m_diml.leaderDir, {left ? -1.0 : 1.0, 0.0}, 1e-12, "D1");
        expectNear(l->m_strAttr.m_font.m_vtDir, {1.0, 0.0}, 1e-12, "font direction");
        EXPECT_NEAR(l->m_strAttr.m_font.m_dRefOffX, 5.0 / paper, 1e-9);
        EXPECT_NEAR(l->m_strAttr.m_font.m_dRefOffY, 4.0 / paper + 1.0, 1e-9);
        expectNear(l->m_diml.extDir, {0.0, 1.0}, 1e-12, "D2");
    }
    // The fields of the linear body: copies of the terminal length, byte 7 2 -> 3, the
    // slant in radians, switches.
    {
        auto e = read(12, linearBody(OldDim{}));
        auto* l = as<CZlDiml>(e);
        EXPECT_DOUBLE_EQ(l->m_diml.termLengthEnd, 2.5);
        EXPECT_DOUBLE_EQ(l->m_diml.leaderTermLength, 2.5);
        EXPECT_EQ(l->m_dimAttr.m_byLeaderTerm, 3);
        EXPECT_NEAR(l->m_diml.slantAngle, std::numbers::pi / 6, 1e-15);
        EXPECT_EQ(l->m_dimAttr.m_byFlags & (CZlDimAttr::F_ZOMIT | CZlDimAttr::F_SW1 | CZlDimAttr::F_DIR),
                  CZlDimAttr::F_ZOMIT | CZlDimAttr::F_SW1 | CZlDimAttr::F_DIR);
        EXPECT_EQ(l->m_dimAttr.m_byGroupMark, 0);
    }
    // Radius: kind byte 16 gives 10, any other 11; the fixed fields.
    for (int byte : {16, 19, 0, 255}) {
        OldDim d;
        d.kind = byte;
        auto e = read(15, radiusBody(d));
        ASSERT_TRUE(e);
        auto* r = as<CZlDimr>(e);
        EXPECT_EQ(r->m_dimAttr.m_byKind, byte == 16 ? 10 : 11) << byte;
        EXPECT_TRUE(r->m_dimAttr.kmDimA_IsUnitDisp());
        EXPECT_FALSE(r->m_dimAttr.kmDimA_sw1());
        EXPECT_DOUBLE_EQ(r->m_dimr.dimDistance, 1.0);
        EXPECT_DOUBLE_EQ(r->m_dimr.overshoot, 1.0);
        expectNear(r->m_dimr.auxPt, {20, 0}, 0, "P4");
        EXPECT_EQ(r->m_dimr.auxArcDir, 1);
    }
    // Diameter: byte 19 gives 13 and keeps P2; any other 16 with P2 the text point; the
    // reflected point.
    for (int byte : {19, 16, 3}) {
        OldDim d;
        d.kind = byte;
        auto e = read(17, diameterBody(d));
        ASSERT_TRUE(e);
        auto* m = as<CZlDimd>(e);
        EXPECT_EQ(m->m_dimAttr.m_byKind, byte == 19 ? 13 : 16);
        expectNear(m->m_dimd.pts[2], byte == 19 ? tagDVT2D{10, 10} : d.s, 0, "P2");
        expectNear(m->m_dimd.auxPt[1], {-20, 0}, 0, "P5");
        EXPECT_EQ(m->m_dimAttr.kmDimA_dir(), byte == 19 ? 1 : 0);
    }
    // Arc length: kind 15, byte 3 of 1 sets the arc-length type and is cleared.
    for (int byte3 : {1, 2, 0}) {
        OldDim d;
        d.kind = 8;
        d.byte3 = byte3;
        auto e = read(19, angleBody(d));
        ASSERT_TRUE(e);
        auto* k = as<CZlDimk>(e);
        EXPECT_EQ(k->m_dimAttr.m_byKind, 15);
        EXPECT_EQ(k->m_dimAttr.kmDimA_atype(), byte3 == 1 ? 1 : 0) << byte3;
        EXPECT_EQ(k->m_dimAttr.m_byTierNo, 0);
    }
}

TEST_F(OldDimRead, TextSwitchAndFontWidth) {
    struct Case {
        QByteArray text;
        int convert;
        int typed;
        double width;
    };
    const Case cases[] = {
        {"40", 0, 0, 6.0},            // half-width digits, no conversion: doubled
        {"40", 1, 0, 3.0},            // with the conversion the width stays
        {"\x82\x53\x82\x4f", 0, 1, 3.0}, // full-width digits are typed text
        {"", 0, 1, 3.0},
    };
    for (const Case& c : cases) {
        base.m_env.kSetEnvAntDosCv(c.convert);
        OldDim d;
        d.text.text = c.text;
        for (const OldClass& k : kOldClasses) {
            auto e = read(k.type, k.body(d));
            ASSERT_TRUE(e) << k.type;
            auto* dim = static_cast<CZlDim*>(e.get());
            EXPECT_EQ(dim->m_dimAttr.kmDimA_textFlag(), c.typed) << k.type << " " << c.text.constData();
            EXPECT_DOUBLE_EQ(dim->m_strAttr.m_font.m_dWidth, c.width) << k.type;
        }
    }
}

TEST_F(OldDimRead, TextAttributeFields) {
    OldDim d;
    d.text.dir = {3.0, 4.0};
    d.text.slant = 60.0;
    d.text.place = 12;
    d.text.text = "A\\B";
    auto e = read(16, largeArcBody(d));
    ASSERT_TRUE(e);
    const _CZlFont& f = static_cast<CZlDim*>(e.get())->m_strAttr.m_font;
    expectNear(f.m_vtDir, {0.6, 0.8}, 1e-15, "unit direction");
    EXPECT_NEAR(f.m_dSlant, std::numbers::pi / 3, 1e-15);
    EXPECT_DOUBLE_EQ(f.m_dHeight, 3.5);
    EXPECT_DOUBLE_EQ(f.m_dLinePitch, 1.0);
    EXPECT_DOUBLE_EQ(f.m_dCharPitch, 0.5);
    // Slants outside 45 to 135 degrees are upright.
    for (double slant : {30.0, 150.0, -90.0}) {
        d.text.slant = slant;
        auto s = read(16, largeArcBody(d));
        EXPECT_DOUBLE_EQ(static_cast<CZlDim*>(s.get())->m_strAttr.m_font.m_dSlant, std::numbers::pi / 2) << slant;
    }
}

TEST_F(OldDimRead, LineFormConversions) {
    struct Case {
        int type;
        int lf;
        double offX;
        tagDVT2D s;
        int want;
    };
    const Case cases[] = {
        {12, 0, 0.0, {20, 10}, 0}, {12, 0, 0.5, {20, 10}, 1},  {12, 2, 0.0, {5, 10}, 5},
        {12, 2, 0.0, {35, 10}, 4}, {12, 7, 0.0, {20, 10}, 7},  {13, 2, 0.0, {18, 2}, 5},
        {13, 2, 0.0, {2, 18}, 4},  {14, 1, 0.0, {20, 10}, 2},  {14, 2, 0.0, {20, 10}, 4},
        {16, 1, 0.0, {20, 10}, 2}, {20, 2, 0.0, {20, 10}, 4},  {15, 2, 0.0, {20, 10}, 4},
    };
    for (const Case& c : cases) {
        OldDim d;
        d.lf = c.lf;
        d.s = c.s;
        d.text.offX = c.offX;
        QByteArray body;
        for (const OldClass& k : kOldClasses)
            if (k.type == c.type) body = k.body(d);
        auto e = read(c.type, body);
        ASSERT_TRUE(e);
        EXPECT_EQ(static_cast<CZlDim*>(e.get())->m_dimAttr.m_byLeaderMode, c.want) << c.type << " " << c.lf;
    }
}

TEST_F(OldDimRead, ParallelLeaderOfLinear) {
    // Form 2: s projected onto the dimension line; the offset from the nearer end (P5 for
    // form 4, P4 for 5), the terminal length added outwards when the foot lies on the line, the
    // normal of the reading side (placement 7 when turned).
    struct Case {
        tagDVT2D s;
        int form, place;
        tagDVT2D foot, off;
    };
    const double P = paper;
    const Case cases[] = {
        {{50, 13}, 4, 1, {50, 10}, {10 / P, 1.0}},
        {{5, 13}, 5, 7, {5, 10}, {2.5 / P, 1.0}},
        {{35, 7}, 4, 1, {35, 10}, {(-5 + 2.5) / P, 1.0}},
    };
    for (const Case& c : cases) {
        OldDim d;
        d.lf = 2;
        d.s = c.s;
        auto e = read(12, linearBody(d));
        auto* l = as<CZlDiml>(e);
        ASSERT_EQ(l->m_dimAttr.m_byLeaderMode, c.form);
        expectNear(l->m_diml.pts[12], c.foot, 1e-12, "projected text point");
        const _CZlFont& f = l->m_strAttr.m_font;
        EXPECT_EQ(f.m_byPlace, c.place) << c.s.x;
        EXPECT_NEAR(f.m_dRefOffX, c.off.x, 1e-9) << c.s.x;
        EXPECT_NEAR(f.m_dRefOffY, c.off.y, 1e-9) << c.s.x;
    }
}

TEST_F(OldDimRead, FileTextOffsetServesTheStandardLayout) {
    OldDim d;
    d.kind = 19; // kind 11: the text stands off by the offset
    d.s = {10, 10};
    const auto off = [&] {
        auto e = read(15, radiusBody(d));
        const _CZlFont& f = static_cast<CZlDim*>(e.get())->m_strAttr.m_font;
        return std::hypot(f.m_dRefOffX, f.m_dRefOffY);
    };
    EXPECT_NEAR(off(), 1.0, 1e-12);
    {
        const CZlDim::OldVTextOffsetScope scope(2.5);
        EXPECT_NEAR(off(), 2.5, 1e-12);
        EXPECT_DOUBLE_EQ(base.m_env.m_dDimTxtOff, 1.0);
    }
    {
        const CZlDim::OldVTextOffsetScope scope(1e-7); // not kept
        EXPECT_NEAR(off(), 1.0, 1e-12);
    }
    EXPECT_EQ(CZlDim::sm_dOldVTextOffset, 0.0);
}

TEST_F(OldDimRead, ShortAndBadRecordsFail) {
    for (const OldClass& k : kOldClasses) {
        const QByteArray body = k.body(OldDim{});
        for (int n = 0; n < body.size(); ++n) {
            int r = -1;
            EntPtr e(CZlEnt::ckCreateForRead(k.type, grp()));
            auto* dim = static_cast<CZlDim*>(e.get());
            const CZlDimAttr before = dim->m_dimAttr;
            const _CZlFont font = dim->m_strAttr.m_font;
            plat::CMemFile f(reinterpret_cast<const BYTE*>(body.constData()), UINT(n), 0);
            r = e->ckReadOldV(&f, grp());
            ASSERT_EQ(r, 0) << k.type << " cut at " << n;
            EXPECT_EQ(std::memcmp(&before, &dim->m_dimAttr, sizeof before), 0);
            EXPECT_TRUE(font == dim->m_strAttr.m_font);
        }
        // A kind foreign to the class fails the record (its layout would address points the
        // class does not have).
        QByteArray foreign = body;
        const int kindAt = k.type == 12 ? 208 : k.type == 13 ? 176 : (k.type == 14 || k.type == 20) ? 128 : -1;
        if (kindAt >= 0) {
            foreign[kindAt] = char(k.type == 20 ? 0 : 5);
            EXPECT_FALSE(readOld(k.type, foreign, grp())) << k.type;
        }
        // A real that is not a number fails the record.
        QByteArray bad = body;
        const double nan = std::nan("");
        std::memcpy(bad.data() + 8, &nan, 8);
        int r = -1;
        EXPECT_FALSE(readOld(k.type, bad, grp(), &r)) << k.type;
        // Dimensions write nothing in this form.
        EntPtr e(CZlEnt::ckCreateForRead(k.type, grp()));
        plat::CMemFile out;
        e->ckWriteOldV(&out, grp());
        EXPECT_EQ(out.GetLength(), 0u);
    }
}

// Every class at small and large coordinates, near degenerate layouts included: the record
// reads, the conversions scale with the drawing, and the dimension takes its place in the
// group with a finite region around its points.
TEST_F(OldDimRead, ScalesAndDegenerateLayouts) {
    for (double k : {1e-3, 1.0, 1e7}) {
        for (int lf : {0, 1, 2}) {
            for (const tagDVT2D& s : {tagDVT2D{20, 10}, tagDVT2D{0, 0}, tagDVT2D{30, 10}}) {
                OldDim d;
                d.k = k;
                d.o = {-3.0 * k, 7.0 * k};
                d.lf = lf;
                d.s = s;
                d.w = s; // W on the text point
                for (const OldClass& c : kOldClasses) {
                    const std::string what = std::to_string(c.type) + " k " + std::to_string(k) + " lf " +
                                             std::to_string(lf) + " s " + std::to_string(s.x);
                    auto e = read(c.type, c.body(d));
                    ASSERT_TRUE(e) << what;
                    auto* dim = static_cast<CZlDim*>(e.get());
                    const _CZlFont& f = dim->m_strAttr.m_font;
                    for (double v : {f.m_vtDir.x, f.m_vtDir.y, f.m_dRefOffX, f.m_dRefOffY}) ASSERT_TRUE(std::isfinite(v)) << what;
                    EXPECT_NEAR(std::hypot(f.m_vtDir.x, f.m_vtDir.y), 1.0, 1e-12) << what;
                    const double tol = 1e-12 * k + 1e-15;
                    if (auto* l = dynamic_cast<CZlDiml*>(dim))
                        expectNear(l->m_diml.pts[10], d.at(20, 10), tol, what.c_str());
                    if (auto* a = dynamic_cast<CZlDima*>(dim)) {
                        // The middle of the dimension arc: radius 20, half way round.
                        const double r = 20 * k / std::sqrt(2.0);
                        const tagDVT2D c0 = d.at(0, 0);
                        expectNear(a->m_dima.pts[9], {c0.x + r, c0.y + r}, tol * 10, what.c_str());
                    }
                    if (auto* m = dynamic_cast<CZlDimd*>(dim)) expectNear(m->m_dimd.auxPt[1], d.at(-20, 0), tol, what.c_str());
                    if (auto* h = dynamic_cast<CZlDims*>(dim)) expectNear(h->m_dims.pts[8], d.at(-20, 10), tol, what.c_str());
                    CZlEnt* raw = e.release();
                    raw->ckUpdateEnt(nullptr, grp());
                    grp()->ckInc(raw, 1, 0, nullptr);
                    CKDReg2D reg;
                    ASSERT_TRUE(raw->ckGetReg2D(&reg)) << what;
                    for (double v : {reg.vmin.x, reg.vmin.y, reg.vmax.x, reg.vmax.y}) ASSERT_TRUE(std::isfinite(v)) << what;
                    EXPECT_LE(reg.vmin.x, reg.vmax.x) << what;
                }
            }
        }
    }
    // Degenerate geometry: a linear dimension of no length and an angle whose legs coincide.
    OldDim d;
    d.lf = 1;
    QByteArray lin = linearBody(d);
    std::memcpy(lin.data() + 80, lin.data() + 64, 16); // P5 = P4
    auto l = read(12, lin);
    ASSERT_TRUE(l);
    expectNear(as<CZlDiml>(l)->m_diml.pts[10], {0, 10}, 0, "P10 of no length");
    QByteArray ang = angleBody(OldDim{});
    std::memcpy(ang.data() + 64, ang.data() + 48, 16); // P4 = P3
    auto a = read(13, ang);
    ASSERT_TRUE(a);
    expectNear(as<CZlDima>(a)->m_dima.pts[9], {20, 0}, 1e-12, "P9 of no angle");
}

// Diameter and chamfer texts on a free line: W becomes one unit from s along x.
TEST_F(OldDimRead, FreeTextStepOfDiameterAndChamfer) {
    struct Case {
        tagDVT2D w;
        int place;
    };
    const Case cases[] = {{{30, 10}, 1}, {{30, 10.5}, 1}, {{-5, 3}, 7}, {{30 + 1e-8, 10}, 1}, {{30.6, 10.8}, 1}};
    for (const Case& c : cases) {
        for (int type : {17, 18}) {
            OldDim d;
            d.lf = 1;
            d.kind = 19;
            d.s = {30, 10};
            d.w = c.w;
            auto e = read(type, type == 17 ? diameterBody(d) : chamferBody(d));
            ASSERT_TRUE(e);
            auto* dim = static_cast<CZlDim*>(e.get());
            const tagDVT2D dir = type == 17 ? as<CZlDimd>(e)->m_dimd.leaderDir : as<CZlDimc>(e)->m_dimc.leaderDir;
            const bool unit = std::fabs(std::hypot(c.w.x - 30, c.w.y - 10) - 1.0) < 1e-6;
            if (!unit) expectNear(dir, {c.place == 1 ? 1.0 : -1.0, 0.0}, 1e-12, "step along x");
            EXPECT_EQ(dim->m_strAttr.m_font.m_byPlace, c.place);
            EXPECT_NEAR(dim->m_strAttr.m_font.m_dRefOffY, 1.0 * dim->m_strAttr.m_font.m_vtDir.x, 1e-12);
        }
    }
}

// Damaged bodies (bytes changed, cut or repeated) read or fail; what reads lays out and takes
// its place in the group.
TEST_F(OldDimRead, DamagedBodiesReadOrFailCleanly) {
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (const OldClass& c : kOldClasses) {
        const QByteArray good = c.body(OldDim{});
        for (int round = 0; round < 300; ++round) {
            QByteArray b = good;
            const int edits = 1 + int(next() % 6);
            for (int i = 0; i < edits; ++i) b[int(next() % uint32_t(b.size()))] = char(next() & 0xFF);
            if (round % 3 == 1) b.truncate(int(next() % uint32_t(b.size() + 1)));
            if (round % 3 == 2) b += b.left(int(next() % 64));
            base.m_env.kSetEnvAntDosCv(round & 1);
            auto e = read(c.type, b);
            if (!e) continue;
            const _CZlFont& f = static_cast<CZlDim*>(e.get())->m_strAttr.m_font;
            ASSERT_GE(f.m_byPlace, 1);
            ASSERT_LE(f.m_byPlace, 9);
            CZlEnt* raw = e.release();
            raw->ckUpdateEnt(nullptr, grp());
            grp()->ckInc(raw, 1, 0, nullptr);
        }
    }
}

// Through the whole-file reader: the file's dimension text offset is handed to the records for
// the entity section only; the drawing keeps its own.
TEST(OldDimFile, FileTextOffsetHandedToTheRecords) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    oldvtest::Head h;
    h.keyMask = 1;
    h.keys = {{"DTextSpan", "2.5"}};
    OldDim d;
    d.kind = 19;
    d.s = {10, 10};
    QByteArray bytes = oldvtest::head(h) + oldvtest::record(oldvtest::rec(14, radiusBody(d))) + char(char(0xFF));
    const QString path = dir.filePath("dims.pi3");
    ASSERT_TRUE(oldvtest::writeFile(path, bytes));
    CZlBase db(1);
    db.m_env.m_dDimTxtOff = 1.0;
    plat::CFile f;
    ASSERT_TRUE(f.Open(path, plat::CFile::modeRead));
    plat::CArchive ar(&f, plat::CArchive::load, 4096);
    ASSERT_EQ(db.ckReadOldV(ar, 1, 0, 0), 1);
    EXPECT_DOUBLE_EQ(db.m_env.m_dDimTxtOff, 1.0);
    EXPECT_EQ(CZlDim::sm_dOldVTextOffset, 0.0);
    ASSERT_EQ(db.thisEntGrpRoot()->ckGetEntCn(), 1);
    auto* r = dynamic_cast<CZlDimr*>(db.thisEntGrpRoot()->ckGetEntAt(0));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->m_dimAttr.m_byKind, 11);
    // Laid out again for the drawing once read: its own offset.
    const _CZlFont& font = r->m_strAttr.m_font;
    EXPECT_NEAR(std::hypot(font.m_dRefOffX, font.m_dRefOffY), 1.0, 1e-9);
}

// A half dimension whose record names a kind of another class fails in every layout: its
// layout would address points beyond its own.
TEST_F(OldDimRead, HalfDimensionOfForeignKindFailsInEveryLayout) {
    for (int kind : {0, 3, 6, 7, 18}) {
        CZlDims src;
        src.m_dimAttr.m_byKind = BYTE(kind);
        src.m_strAttr.m_font.ckInitFontRef();
        src.m_strAttr.m_str = "40";
        src.m_dims.pts[1] = {20.0, 0.0};
        src.m_dims.pts[4] = {20.0, 10.0};
        for (int layout : {20, 11, 4, 0}) {
            plat::CMemFile f;
            // The oldest layout's reader takes the frame's length first.
            const BYTE frame[2] = {0, 0};
            if (!layout) f.Write(frame, 2);
            if (layout) src.ckWriteZil(&f, layout);
            else src.ckWrite(&f);
            f.SeekToBegin();
            CZlDims dst;
            const int ok = layout ? dst.ckReadZil(&f, layout) : dst.ckRead(&f);
            EXPECT_EQ(ok, kind == 18 ? 1 : 0) << kind << " layout " << layout;
        }
    }
}
