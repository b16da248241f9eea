// Old-version dimensions read through the entity section into a drawing and drawn.

#include "tests/db/drawdb_support.h"
#include "tests/db/file_oldv_support.h"
#include "tests/db/oldvdim_support.h"

#include <gtest/gtest.h>

using namespace oldvdimtest;

namespace {

class OldDimDraw : public drawdbtest::DrawDb {};

} // namespace

TEST_F(OldDimDraw, NineOldDimensionsReadAndDrawn) {
    base.m_env.m_dDimTxtOff = 1.0;
    base.m_env.kSetEnvAntDosCv(0);
    // A 3 x 3 grid of cells, one class each, the text forms varied.
    QByteArray section;
    int i = 0;
    for (const OldClass& c : kOldClasses) {
        OldDim d;
        d.o = {-85.0 + 60.0 * (i % 3), 40.0 - 50.0 * (i / 3)};
        d.lf = i % 2;
        d.text.offX = i % 2 ? 1.0 : 0.0;
        d.kind = c.type == 15 ? 16 : c.type == 17 ? 19 : c.type == 19 ? 8 : c.type == 13 ? 8 : 0;
        d.text.text = "40";
        oldvtest::Rec r = oldvtest::rec(c.type - 1, c.body(d));
        r.colour = 1 + (i % 5);
        r.layer = 0;
        section += oldvtest::record(r);
        ++i;
    }
    section += char(char(0xFF));
    plat::CMemFile f(reinterpret_cast<const BYTE*>(section.constData()), UINT(section.size()), 0);
    ASSERT_EQ(root()->ckReadOldV(static_cast<plat::CFile*>(&f), static_cast<const zlnative::ZlParamOldV*>(nullptr)), 1);
    ASSERT_EQ(root()->ckGetEntCn(), 9);
    std::vector<CKDReg2D> regions;
    for (int k = 0; k < 9; ++k) {
        CZlEnt* e = root()->ckGetEntAt(k);
        EXPECT_EQ(e->ckType(), kOldClasses[k].type);
        ASSERT_TRUE(e->ckIsDimEnt());
        // The records keep the entity's font index; a Qt font draws without stroke-font files.
        static_cast<CZlDim*>(e)->m_strAttr.m_font.m_iFont = 2;
        e->ckUpdateEnt(nullptr, root());
        CKDReg2D reg;
        e->ckCalReg2D(&reg, root());
        regions.push_back(reg);
    }
    const QImage image = renderRoot("old_dimensions.png");
    const auto [painted, outside] = paintedOutside(image, regions, 3);
    EXPECT_GT(painted, 2000);
    EXPECT_EQ(outside, 0);
}
