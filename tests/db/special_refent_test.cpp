// File references without loading: path state and label colours, the found path taken on a
// named save, rotation angles, drawing on preview surfaces, copies, block tests, and the
// member-group bridges of the drawing code.

#include "db/core/ent_grp_db.h"
#include "db/core/env.h"
#include "db/core/pic_info.h"
#include "db/geom/mvar.h"
#include "db/special/block.h"
#include "db/special/ref_ent.h"
#include "db/special/rpict.h"
#include "db/special/rsym.h"
#include "platform/file.h"
#include "db/core/line.h"
#include "db/draw/draw_db.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/draw/painter_dc.h"
#include "db/draw/record_dc.h"
#include "tests/support/test_env.h"

#include <QImage>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <numbers>

namespace {

constexpr double kTwoPiRefEnt = 2.0 * std::numbers::pi;

// Attributes: colour index on layer 1.
_CZlEntAttr refEntAttr(int colour) {
    _CZlEntAttr a;
    a.m_mcColor1.setIndex(colour);
    a.m_mcColor2.setIndex(colour);
    a.m_wLayer = 1;
    a.m_byLType = 1;
    a.m_byPen1 = a.m_byPen2 = 1;
    a.m_byColorC = 18;
    return a;
}

CZlLine* refEntLine(const tagDVT2D& a, const tagDVT2D& b, const _CZlEntAttr& at) { return new CZlLine(at, a, b); }

// A line that reports another type code.
template <int Type> class RefEntTypedLine : public CZlLine {
public:
    RefEntTypedLine(const _CZlEntAttr& at, const tagDVT2D& a, const tagDVT2D& b) : CZlLine(at, a, b) {}
    int ckType() override { return Type; }
    CKObjZil* ckDup(CZlEntGrp*) override { return new RefEntTypedLine(*this); }
};

// A drawing and a recording screen surface on it (4 pixels per millimetre).
class RefEntDraw : public ::testing::Test {
protected:
    void SetUp() override {
        _CKMVar::_ckInitConsts();
        CKUi::_ckResetStatics();
        CKDC::sm_ckUI.kInit(0);
        kdc.kInit(400, 300, 4, -4);
        view(CRect(0, 0, 800, 600));
        ASSERT_TRUE(m_tmp.isValid());
        m_flags = _CKMVar::sm_uRPicSrchFlags;
        _CKMVar::sm_uRPicSrchFlags = 0xF07;
        base.ckGetCZlEnv()->m_dwFlag |= CZlEnv::F_REF;
    }
    void TearDown() override {
        _CKMVar::sm_uRPicSrchFlags = m_flags;
        CKUi::_ckResetStatics();
    }
    void view(const CRect& update) {
        rec.clear();
        kdc.kOnViewDraw(nullptr, &rec, CRect(0, 0, 800, 600), update);
        kdc.coSetDbBase(&base);
        kdc.coSetEntGrp(root());
    }
    CZlEntGrp* root() { return base.thisEntGrpRoot(); }
    // Draws the drawing on a picture filled with the background and keeps it as a PNG.
    QImage renderRoot(const QString& artefact) {
        QImage image(800, 600, QImage::Format_RGB32);
        const COLORREF bkg = CKUi::sm_rgbBkg;
        image.fill(qRgb(GetRValue(bkg), GetGValue(bkg), GetBValue(bkg)));
        CImageDC painter(&image);
        kdc.kOnViewDraw(nullptr, &painter, CRect(0, 0, 800, 600), CRect(0, 0, 800, 600));
        kdc.kBeginDraw();
        EXPECT_EQ(zldraw::ckDrawRoot(root(), &kdc), 1);
        kdc.kEndDraw();
        const QString png = tvtest::artifactPath(artefact);
        EXPECT_TRUE(image.save(png, "PNG")) << png.toStdString();
        return image;
    }
    QString at(const QString& rel) const { return m_tmp.path() + u'/' + rel; }
    QString touch(const QString& rel) {
        const QString p = at(rel);
        EXPECT_TRUE(QDir().mkpath(QFileInfo(p).path()));
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a drawing");
        return p;
    }
    template <class R> R* place(const QString& path, tagDVT2D ins, double w, double h) {
        auto* r = new R(root());
        static_cast<_CZlEntAttr&>(*r) = refEntAttr(3);
        r->coSetPathRef(path);
        r->m_vtIns = ins;
        r->m_vtFrame[0] = ins;
        r->m_vtFrame[1] = {ins.x + w, ins.y};
        r->m_vtFrame[2] = {ins.x + w, ins.y + h};
        r->m_vtFrame[3] = {ins.x, ins.y + h};
        root()->ckInc(r, 1, 0, nullptr);
        return r;
    }
    // Records drawn with a pen of the colour.
    int withPen(COLORREF c) const {
        int n = 0;
        for (const CDrawRecord& r : rec.records())
            if (r.pen.color() == c) ++n;
        return n;
    }

    CZlBase base{1};
    CRecordDC rec{800, 600};
    CKDC kdc;
    QTemporaryDir m_tmp;
    unsigned m_flags = 0;
};

} // namespace

// A missing file: state -2, update -1, the frame and a red label with the stored path.
TEST_F(RefEntDraw, MissingFileDrawsRedLabelWithStoredPath) {
    const QString stored = QStringLiteral("Q:\\nowhere\\lost.tvg");
    auto* r = place<CZlRpict>(stored, {20, 20}, 40, 25);
    QString path;
    EXPECT_EQ(r->coGetPathRef(&base, path), -2);
    EXPECT_EQ(path, stored);
    EXPECT_EQ(r->coUpdateRef(1), -1);
    QString label;
    int state = 0;
    EXPECT_EQ(r->_coGetLabelStrRef(&base, label, state), int(stored.size()));
    EXPECT_EQ(label, stored);
    EXPECT_EQ(state, -2);

    EXPECT_EQ(r->ckDraw(&kdc), 1);
    EXPECT_GT(withPen(CKUi::sm_rgbExs[1]), 0);
    EXPECT_EQ(withPen(CKUi::sm_rgbExs[2]), 0);

    // No base-point display: frame only, no label.
    base.ckGetCZlEnv()->m_dwFlagEx |= CZlEnv::FX_REFBASEOFF;
    view(CRect(0, 0, 800, 600));
    r->ckDraw(&kdc);
    EXPECT_EQ(withPen(CKUi::sm_rgbExs[1]), 0);
    base.ckGetCZlEnv()->m_dwFlagEx &= ~CZlEnv::FX_REFBASEOFF;

    const QImage image = renderRoot(QStringLiteral("ref_missing_label.png"));
    EXPECT_FALSE(image.isNull());
}

// Found in the current folder (stage 4): the found path in the second state colour; while the
// drawing saves to a named file the found path becomes the stored one with state 1.
TEST_F(RefEntDraw, FoundBySearchTakesFoundPathOnNamedSave) {
    const QString file = touch("cur/part.tvg");
    base.ckGetCZlPicInfo()->theZlPathRef().m_str[2] = at("cur");
    auto* r = place<CZlRsym>(QStringLiteral("Q:\\old\\PART.TVG"), {10, 10}, 30, 30);
    QString path;
    EXPECT_EQ(r->coGetPathRef(&base, path), 4);
    EXPECT_EQ(path, file);
    EXPECT_EQ(r->theZlPathRef(), file);
    r->ckDraw(&kdc);
    EXPECT_GT(withPen(CKUi::sm_rgbExs[2]), 0);
    EXPECT_EQ(withPen(CKUi::sm_rgbExs[1]), 0);
    renderRoot(QStringLiteral("ref_found_label.png"));

    // Saving under another kind of save keeps the state; a named save takes the path.
    base.m_iSaveState = 2;
    EXPECT_EQ(r->coGetPathRef(&base, path), 4);
    EXPECT_EQ(r->coGetStoredPath(), QStringLiteral("Q:\\old\\PART.TVG"));
    base.m_iSaveState = 1;
    EXPECT_EQ(r->coGetPathRef(&base, path), 1);
    EXPECT_EQ(path, file);
    EXPECT_EQ(r->coGetStoredPath(), file);
    EXPECT_TRUE(r->coGetFoundPath().isEmpty());
    base.m_iSaveState = 0;
    EXPECT_EQ(r->coGetPathRef(&base, path), 1);

    // Without a drawing nothing is searched and the state stands.
    r->coSetPathRef(QStringLiteral("Q:\\old\\PART.TVG"));
    EXPECT_EQ(r->coGetPathRef(nullptr, path), 0);
    EXPECT_EQ(path, QStringLiteral("Q:\\old\\PART.TVG"));
}

// Rotations whose angle sum is negative store the angle plus 2 pi; the frame turns along.
TEST_F(RefEntDraw, NegativeAngleSumsWrap) {
    const double scales[] = {1e-3, 1.0, 1e7};
    struct {
        double start, turn;
    } rows[] = {{0.2, -0.5}, {0.0, -1e-9}, {0.1, -3.0}, {kTwoPiRefEnt, 0.0}, {-50.0, -0.25}};
    for (double s : scales) {
        for (const auto& row : rows) {
            auto* r = place<CZlRpict>(QStringLiteral("x.tvg"), {s, -s}, s, s);
            r->m_dAngle = row.start;
            const tagDVT2D c{0, 0};
            const tagDVT2D corner = r->m_vtFrame[2];
            r->ckRotate(&c, std::sin(row.turn), std::cos(row.turn), root());
            double want = row.start + row.turn;
            if (want < 0.0) want = std::fmod(want, kTwoPiRefEnt) + (std::fmod(want, kTwoPiRefEnt) < 0 ? kTwoPiRefEnt : 0);
            EXPECT_NEAR(r->m_dAngle, want, 1e-12) << row.start << " " << row.turn;
            EXPECT_GE(r->m_dAngle, 0.0);
            const double cs = std::cos(row.turn), sn = std::sin(row.turn);
            EXPECT_NEAR(r->m_vtFrame[2].x, corner.x * cs - corner.y * sn, 1e-9 * s + 1e-12);
            EXPECT_NEAR(r->m_vtFrame[2].y, corner.x * sn + corner.y * cs, 1e-9 * s + 1e-12);
        }
    }
}

// Preview surfaces (kinds 1 and 5) with the reference display on draw frame and label and do
// not load; a screen surface loads.
TEST_F(RefEntDraw, PreviewSurfacesDrawWithoutLoading) {
    // A real drawing file, so that its reference record reads and the load decision is reached.
    const QString file = at("ref/src.tvg");
    ASSERT_TRUE(QDir().mkpath(at("ref")));
    {
        CZlBase src;
        src.thisEntGrpRoot()->ckInc(refEntLine({0, 0}, {10, 5}, refEntAttr(2)), 1, 0, nullptr);
        plat::CFile f;
        ASSERT_TRUE(f.Open(file, plat::CFile::modeCreate | plat::CFile::modeWrite));
        src.ckWrite(&f);
        f.Close();
    }
    for (int kind : {1, 5, 0}) {
        auto* r = place<CZlRsym>(file, {5, 5}, 20, 20);
        view(CRect(0, 0, 800, 600));
        kdc.ckSetDCType(kind);
        EXPECT_EQ(r->ckDraw(&kdc), 1);
        int frame = 0;
        for (const CDrawRecord& d : rec.records())
            frame += d.kind == CDrawRecord::LINE || d.kind == CDrawRecord::POLYGON || d.kind == CDrawRecord::POLYLINE;
        EXPECT_GE(frame, 2) << kind; // the frame and the label mark
        if (kind == 0) {
            // A screen surface loads the file into the member group.
            EXPECT_EQ(r->coGetLoadState(), DWORD(_CTvRefEnt::LOAD_DONE));
            EXPECT_EQ(r->thisGrp()->ckGetEntCn(), 1);
        } else {
            EXPECT_EQ(r->coGetLoadState(), DWORD(_CTvRefEnt::LOAD_NONE)) << kind;
            EXPECT_EQ(r->coGetRefState(), 1) << kind;
            EXPECT_NE(r->coGetFileTime(), 0) << kind;
        }
    }
    kdc.ckSetDCType(0);
}

// Copies keep class, attributes, path, state, time, frame and the loaded entities.
TEST_F(RefEntDraw, CopiesKeepDataAndContents) {
    auto* sym = place<CZlRsym>(QStringLiteral("Q:\\a\\s.tvg"), {1, 2}, 3, 4);
    auto* pic = place<CZlRpict>(QStringLiteral("Q:\\a\\p.tvg"), {5, 6}, 7, 8);
    pic->m_dScale = 2.5;
    pic->m_dAngle = 0.75;
    pic->thisGrp()->ckInc(refEntLine({0, 0}, {1, 1}, refEntAttr(4)), 1, 0, nullptr);
    pic->thisGrp()->ckInc(refEntLine({1, 0}, {0, 1}, refEntAttr(5)), 1, 0, nullptr);
    for (CZlRefEnt* src : {static_cast<CZlRefEnt*>(sym), static_cast<CZlRefEnt*>(pic)}) {
        auto* copy = dynamic_cast<CZlRefEnt*>(src->ckDup(nullptr));
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->ckType(), src->ckType());
        EXPECT_EQ(copy->coGetStoredPath(), src->coGetStoredPath());
        EXPECT_EQ(copy->m_dScale, src->m_dScale);
        EXPECT_EQ(copy->m_dAngle, src->m_dAngle);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(copy->m_vtFrame[i].x, src->m_vtFrame[i].x);
        EXPECT_EQ(copy->m_mcColor1.Index(0), src->m_mcColor1.Index(0));
        EXPECT_EQ(copy->coGetEntCn(), src->coGetEntCn());
        EXPECT_NE(copy->thisGrp(), src->thisGrp());
        EXPECT_EQ(copy->thisGrpPa(), root());
        EXPECT_EQ(copy->coIsTransAble(), 1);
        copy->ckDel();
    }
}

// Block tests count the loaded entities: symbol figures and parametric entities do not count,
// a nested reference must itself be able.
TEST_F(RefEntDraw, BlockTestCountsLoadedEntities) {
    struct {
        std::vector<int> types; // 0 plain line, 1 symbol figure, 44/45/70 parametric
        int able;
    } rows[] = {{{}, 0}, {{0}, 1}, {{1}, 0}, {{44, 45, 70}, 0}, {{1, 44, 0}, 1}};
    for (const auto& row : rows) {
        auto* r = place<CZlRsym>(QStringLiteral("Q:\\none\\r.tvg"), {0, 0}, 1, 1);
        for (int t : row.types) {
            CZlLine* e = nullptr;
            if (t == 44) e = new RefEntTypedLine<44>(refEntAttr(1), {0, 0}, {1, 0});
            else if (t == 45) e = new RefEntTypedLine<45>(refEntAttr(1), {0, 0}, {1, 0});
            else if (t == 70) e = new RefEntTypedLine<70>(refEntAttr(1), {0, 0}, {1, 0});
            else e = refEntLine({0, 0}, {1, 0}, refEntAttr(1));
            if (t == 1) e->m_bySymb = 1;
            r->thisGrp()->ckInc(e, 1, 0, nullptr);
        }
        EXPECT_EQ(r->coIsAbleBlock(), row.able) << row.types.size();
    }
    // A nested reference without contents makes the outer one unable.
    auto* outer = place<CZlRsym>(QStringLiteral("Q:\\none\\o.tvg"), {0, 0}, 1, 1);
    outer->thisGrp()->ckInc(refEntLine({0, 0}, {1, 0}, refEntAttr(1)), 1, 0, nullptr);
    auto* inner = new CZlRpict(outer->thisGrp());
    inner->coSetPathRef(QStringLiteral("Q:\\none\\i.tvg"));
    outer->thisGrp()->ckInc(inner, 1, 0, nullptr);
    EXPECT_EQ(outer->coIsAbleBlock(), 0);
    inner->thisGrp()->ckInc(refEntLine({0, 0}, {1, 0}, refEntAttr(1)), 1, 0, nullptr);
    EXPECT_EQ(outer->coIsAbleBlock(), 1);
}

// The drawing code reaches references' member groups, frames, print extents and scales.
TEST_F(RefEntDraw, BridgesReachReferenceData) {
    auto* pic = place<CZlRpict>(QStringLiteral("Q:\\a\\p.tvg"), {10, 20}, 30, 40);
    auto* sym = place<CZlRsym>(QStringLiteral("Q:\\a\\s.tvg"), {0, 0}, 1, 1);
    pic->m_dScale = 3.0;
    EXPECT_EQ(zlgrp::memberGrp(pic), pic->thisGrp());
    EXPECT_EQ(zlgrp::memberGrp(sym), sym->thisGrp());
    double scale = 0.0;
    EXPECT_TRUE(zlgrp::rpictScale(pic, scale));
    EXPECT_EQ(scale, 3.0);
    EXPECT_FALSE(zlgrp::rpictScale(sym, scale));
    EXPECT_EQ(pic->thisGrp()->coGetScaleR(), 3.0);
    CKDReg2D r;
    ASSERT_TRUE(zlgrp::refFrameReg(pic, r));
    EXPECT_EQ(r.vmin.x, 10.0);
    EXPECT_EQ(r.vmax.y, 60.0);
    ASSERT_TRUE(zlgrp::printReg(pic, {10, 20}, 1.0, 0.0, r)); // a quarter turn about the insertion point
    EXPECT_NEAR(r.vmin.x, -30.0, 1e-12);
    EXPECT_NEAR(r.vmax.x, 10.0, 1e-12);
    EXPECT_NEAR(r.vmax.y, 50.0, 1e-12);

    // A block inside the picture reference takes its scale.
    auto* blk = new CZlBlock(pic->thisGrp());
    pic->thisGrp()->ckInc(blk, 1, 0, nullptr);
    double picture = 0.0;
    EXPECT_EQ(blk->coIsGrpPaRpict(&picture), 1);
    EXPECT_EQ(picture, 3.0);

    // Other groups: references' member groups only while references are displayed.
    std::vector<CZlEntGrp*> groups;
    base.coGetAllOtherGrp(nullptr, groups, 1);
    EXPECT_NE(std::find(groups.begin(), groups.end(), pic->thisGrp()), groups.end());
    EXPECT_EQ(std::find(groups.begin(), groups.end(), sym->thisGrp()), groups.end()); // empty
    base.ckGetCZlEnv()->m_dwFlag &= ~CZlEnv::F_REF;
    base.coGetAllOtherGrp(nullptr, groups, 1);
    EXPECT_EQ(std::find(groups.begin(), groups.end(), pic->thisGrp()), groups.end());
}
