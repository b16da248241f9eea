// The slant of read texts by their font's kind. TrueType texts are measured through Qt's
// font database, so this runs in the program with a GUI application.

#include "sxf_test_fixture.h"

#include "db/sxf/sxf_tables.h"
#include "db/text/atext.h"
#include "db/text/font_global.h"
#include "db/text/font_table.h"

#include <numbers>

using namespace sxftest;

namespace {
constexpr double kPi = std::numbers::pi;
} // namespace

TEST(SxfReadText, SlantByFontKind) {
    Boxes boxes;
    auto db = newDb();
    CZlEntGrp* grp = db->thisEntGrpRoot();
    _kGlobalResetFont();
    CZlFont* global = kGlobalGetFont();
    global->ckAddFont(QStringLiteral("stroke"), CZlFont::KIND_STROKE);
    global->ckAddFont(QStringLiteral("Gothic Sans"), CZlFont::KIND_TRUETYPE);
    db->m_aSXFColorCv.SetAtGrow(1, 1);
    db->m_aSXFFontCv.SetAtGrow(1, 0);
    db->m_aSXFFontCv.SetAtGrow(2, 1); // global index of the TrueType font
    const struct {
        int font;
        double slant;
        double wantSlantDeg;
        bool italic;
    } cases[] = {
        {1, 60.0, 45.0, false}, {1, -60.0, 135.0, false}, {1, 20.0, 70.0, false}, {1, 0.0, 90.0, false},
        {2, 60.0, 90.0, true},  {2, 0.0, 90.0, false},
    };
    for (const auto& c : cases) {
        sxf::TextRec t{};
        t.layer = 1;
        t.color = 1;
        t.font = c.font;
        std::strcpy(t.str, "AB");
        t.height = t.width = 3.0;
        t.slant = c.slant;
        t.b_pnt = t.direct = 1;
        const int before = grp->ckGetEntCn();
        ASSERT_EQ(grp->_ckConvText(&t), 1);
        auto* e = dynamic_cast<CZlAText*>(grp->ckGetEntAt(before));
        ASSERT_TRUE(e);
        EXPECT_NEAR(e->m_font.m_dSlant, c.wantSlantDeg * kPi / 180, 1e-12) << c.font << " " << c.slant;
        EXPECT_EQ(e->m_font.ckIsItalicText(), c.italic ? 1 : 0) << c.font << " " << c.slant;
        EXPECT_EQ(e->m_font.m_iFont != 0, c.font == 2);
    }
    _kGlobalResetFont();
}

