// Placed files whose dimension texts stand off their lines by the text offset, read into a
// drawing of another offset through the placement readers of every layout.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/text/dimd.h"
#include "db/text/diml.h"
#include "tests/db/dim_kinds_support.h"
#include "tests/db/file_native_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The dimensions of the case, in this order: linear ones with the leader along the
// dimension line beyond P5 (form 4) and beyond P4 (form 5), a linear one with a free leader
// (form 2), and a diameter of the first hole kind with a free leader.
constexpr int kPlacedTextForms[] = {4, 5, 2, 2};
constexpr double kPlacedTextSizes[] = {1e-3, 1.0, 1e3, 1e7};

std::vector<CZlDim*> placedTextDims(CZlBase& db, double s) {
    CZlEntGrp* root = db.thisEntGrpRoot();
    auto at = [s](double x, double y) { return tagDVT2D{x * s, y * s}; };
    std::vector<CZlDim*> out;
    for (const tagDVT2D pick : {at(130, 25), at(-30, 25)}) {
        CZlDiml* d = dimltest::makeDiml(root, at(0, 0), at(100, 0), at(50, 20));
        tagDVT2D start;
        d->ckCalRefOffset_LlinParl(&db, pick, &start);
        out.push_back(d);
    }
    CZlDiml* free = dimltest::makeDiml(root, at(0, 0), at(100, 0), at(50, 20));
    free->m_diml.pts[12] = at(70, 40);
    free->ckCalRefOffset_LlinFree(&db, {1, 0});
    out.push_back(free);
    // The hole diameter's free leader leaves at P3 to the right; its text stands on the
    // leader by the text offset.
    auto* hole = static_cast<CZlDimd*>(tvtest::dimKindAt(root, 12, s));
    const double t = db.ckGetCZlEnv()->m_dDimTxtOff;
    hole->m_dimAttr.m_byLeaderMode = 2;
    hole->m_dimd.leaderDir = {1, 0};
    _CZlFont& f = hole->m_strAttr.m_font;
    f.m_vtDir = {1, 0};
    f.m_byPlace = 1;
    f.m_dRefOffX = (hole->m_dimd.pts[3].x - hole->m_dimd.pts[2].x);
    f.m_dRefOffY = (hole->m_dimd.pts[3].y - hole->m_dimd.pts[2].y) + t;
    out.push_back(hole);
    for (CZlDim* d : out) {
        tvtest::settledTypedText(d, root);
        d->ckCalReg2D(nullptr, root);
        root->ckInc(d, 1, 0, nullptr);
    }
    return out;
}

struct PlacedText {
    tagDVT2D dir, off, box;
};

// A drawing of the revision holding the dimensions of size s at text offset textOff; their
// reference offsets into source.
QByteArray placedTextFile(int revision, double s, double textOff, std::vector<tagDVT2D>& source) {
    CZlBase db(1);
    db.ckGetCZlEnv()->m_dDimTxtOff = textOff;
    const std::vector<CZlDim*> dims = placedTextDims(db, s);
    for (size_t i = 0; i < dims.size(); ++i)
        EXPECT_EQ(dims[i]->m_dimAttr.m_byLeaderMode, kPlacedTextForms[i]) << "dimension " << i;
    for (CZlDim* d : dims)
        source.push_back({d->m_strAttr.m_font.m_dRefOffX, d->m_strAttr.m_font.m_dRefOffY});
    db.m_iRevTarget = revision;
    return nativetest::save(db);
}

// The text direction, reference offset and first text box corner of every dimension placed
// from the file into a drawing of text offset textOff; the drawing's offset is kept.
std::vector<PlacedText> placeText(const QByteArray& file, double textOff, double scale, double angle,
                                  int mirror) {
    CZlBase db(1);
    db.ckGetCZlEnv()->m_dDimTxtOff = textOff;
    plat::CMemFile f(reinterpret_cast<const BYTE*>(file.constData()), UINT(file.size()));
    EXPECT_EQ(db.ckAppend(&f, {0, 0}, scale, std::sin(angle), std::cos(angle), 0, 0, mirror, 0, 0, 0, 0, 0,
                          nullptr, 0, 1),
              4);
    EXPECT_EQ(db.ckGetCZlEnv()->m_dDimTxtOff, textOff);
    std::vector<PlacedText> out;
    CZlEntGrp* root = db.thisEntGrpRoot();
    for (int i = 0; i < root->ckGetEntCn(); ++i) {
        auto* d = dynamic_cast<CZlDim*>(root->ckGetEntAt(i));
        if (!d) continue;
        EXPECT_EQ(d->m_dimAttr.m_byLeaderMode, kPlacedTextForms[out.size() % 4]) << "dimension " << i;
        const _CZlFont& font = d->m_strAttr.m_font;
        out.push_back({font.m_vtDir, {font.m_dRefOffX, font.m_dRefOffY}, d->m_textBox[0]});
    }
    return out;
}

} // namespace

// Dimensions whose text stands off their line by the text offset keep standing off by the
// drawing's offset when placed from a file of another offset: against the same file placed into
// a drawing of the file's own offset, each text moves by exactly the difference of the offsets
// along its normal (not twice, not left at the file's), whatever the layout, size, placement
// scale, rotation and mirror.
TEST(PlacedText, DimensionTextsRefitToTheDrawingsOffsetOnce) {
    const double fileOff = 1.0;
    for (int revision : {20, 19, 11, 3}) {
        for (double s : kPlacedTextSizes) {
            std::vector<tagDVT2D> source;
            const QByteArray file = placedTextFile(revision, s, fileOff, source);
            for (double drawOff : {2.5, 0.0, -0.75}) {
                for (double scale : {1.0, 2.5}) {
                    for (double angle : {0.0, 0.7}) {
                        for (int mirror : {0, 1}) {
                            SCOPED_TRACE(testing::Message() << "revision " << revision << " size " << s << " offset "
                                                            << drawOff << " scale " << scale << " angle " << angle
                                                            << " mirror " << mirror);
                            const std::vector<PlacedText> own = placeText(file, fileOff, scale, angle, mirror);
                            const std::vector<PlacedText> other = placeText(file, drawOff, scale, angle, mirror);
                            ASSERT_EQ(own.size(), 4u);
                            ASSERT_EQ(other.size(), 4u);
                            const double d = drawOff - fileOff;
                            for (size_t i = 0; i < 4; ++i) {
                                SCOPED_TRACE(testing::Message() << "dimension " << i);
                                const tagDVT2D n{-own[i].dir.y, own[i].dir.x};
                                EXPECT_NEAR(other[i].dir.x, own[i].dir.x, 1e-12);
                                EXPECT_NEAR(other[i].dir.y, own[i].dir.y, 1e-12);
                                // Paper lengths: the reference offset moves by the difference.
                                const double tol = 1e-9 * (1.0 + std::hypot(own[i].off.x, own[i].off.y));
                                EXPECT_NEAR(other[i].off.x - own[i].off.x, d * n.x, tol);
                                EXPECT_NEAR(other[i].off.y - own[i].off.y, d * n.y, tol);
                                // The value text in the drawing (paper scale 1) moves by as much.
                                const double btol = 1e-9 * (1.0 + 200.0 * s * scale);
                                EXPECT_NEAR(other[i].box.x - own[i].box.x, d * n.x, btol);
                                EXPECT_NEAR(other[i].box.y - own[i].box.y, d * n.y, btol);
                                // Placed as it stands into a drawing of its own offset, nothing moves.
                                if (scale == 1.0 && angle == 0.0 && !mirror) {
                                    EXPECT_NEAR(own[i].off.x, source[i].x, tol);
                                    EXPECT_NEAR(own[i].off.y, source[i].y, tol);
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
