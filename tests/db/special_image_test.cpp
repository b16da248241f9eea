// Raster image entities: extent by resolution, scale and plot scale; rotation and mirroring of
// turned pictures; picks; defaults and copies; records at both angle layouts (pictures missing
// or undecodable included); drawing on screen and printer (banded monochrome output) with a
// picture kept; the under state read by the drawing passes; the export of their pictures.

#include "db/core/base.h"
#include "db/core/line.h"
#include "db/core/def.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/draw/draw_db.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/draw/painter_dc.h"
#include "db/file/records/rec_io.h"
#include "db/geom/mvar.h"
#include "db/special/img_ent.h"
#include "image/qn_image.h"
#include "platform/file.h"
#include "tests/support/test_env.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <type_traits>
#include <vector>

namespace {

// Neither the entity nor the two picture classes can be copied by value, so a stray copy fails to
// compile. The tests duplicate through ckDup and Dup instead, which give a separate object.
static_assert(!std::is_copy_constructible_v<CZlImgEnt> && !std::is_copy_assignable_v<CZlImgEnt>);
static_assert(!std::is_copy_constructible_v<CqnImgDIB> && !std::is_copy_constructible_v<CqnImgMono>);

// A 24-bit picture whose every pixel tells its place.
CqnImgDIB* imgEntDib(int w, int h, float dpcm = 50.0f) {
    // The picture comes from new and the tests never delete it: they hand the pointer to
    // ckSetImage and may go on reading through it while the entity lives.
    auto* d = new CqnImgDIB;
    EXPECT_EQ(d->CreateDIB(w, h, 24, 0), 1);
    for (int y = 0; y < h; ++y) {
        uint8_t* row = d->GetLineBitAddr(unsigned(y));
        for (int x = 0; x < w; ++x) {
            // Bytes lie in the order blue, green, red. The values wrap at 256, so column 37 has
            // blue 259 - 256 = 3. Within 256 columns the blue value never repeats, since 7 is odd,
            // and the same holds for green over 256 rows.
            row[3 * x] = uint8_t(x * 7);
            row[3 * x + 1] = uint8_t(y * 11);
            row[3 * x + 2] = uint8_t((x + y) * 3);
        }
    }
    // The resolution is in dots per centimetre. The default of 50 makes 5 pixels per drawing unit,
    // so 1000 x 500 pixels measure 200 x 100 at scale 1; the expected sizes in the tests build on
    // this.
    d->SetDPI(dpcm, dpcm);
    return d;
}

// A monochrome picture: ink in the left half of the upper half (set bits are paper).
CqnImgMono* imgEntMono(int w, int h, float dpcm = 50.0f) {
    // Rows are padded to whole bytes: 300 pixels take (300 + 7) / 8 = 38 bytes, whose last 4 bits
    // are padding and stay set.
    const size_t stride = size_t(w + 7) / 8;
    std::vector<uint8_t> bits(stride * size_t(h), 0xFF);
    // Pixel 0 is the top bit of its byte. For x = 10 the mask is ~(0x80 >> 2) = 0xDF on byte 1,
    // which clears that one pixel to ink. With an odd size the halves round down, so the middle
    // row or column stays paper.
    for (int y = 0; y < h / 2; ++y)
        for (int x = 0; x < w / 2; ++x) bits[size_t(y) * stride + size_t(x / 8)] &= uint8_t(~(0x80 >> (x & 7)));
    auto* m = new CqnImgMono;
    EXPECT_EQ(m->SetFromBits(unsigned(w), unsigned(h), bits.data(), stride), 1);
    m->SetDPI(dpcm, dpcm);
    return m;
}

// Gives the picture as it was before turning, to compare pixels without resampling noise.
// RotateZero changes the picture it is called on, so it runs on a duplicate. The unchecked cast
// limits this to colour pictures; a monochrome one must not be passed.
QImage unrotated(CqnImage* image) {
    std::unique_ptr<CqnImage> copy(image->Dup());
    auto* dib = static_cast<CqnImgDIB*>(copy.get());
    dib->RotateZero();
    return dib->toQImage();
}

// The entity is taken by non-const reference because writing works on its picture, which may be
// turned to zero and back meanwhile.
std::vector<BYTE> imgEntRecord(CZlImgEnt& e, int version) {
    plat::CMemFile f;
    e.ckWriteZil(&f, version);
    return std::vector<BYTE>(f.data(), f.data() + f.GetLength());
}

// Reads a record into a new entity; the file's position after it goes to *end.
std::unique_ptr<CZlImgEnt> imgEntRead(const std::vector<BYTE>& rec, int version, int* ok, uint64_t* end = nullptr) {
    plat::CMemFile f(rec.data(), UINT(rec.size()));
    auto e = std::make_unique<CZlImgEnt>();
    *ok = e->ckReadZil(&f, version);
    // The position is stored whether or not the read succeeded, so a test can check where the
    // reader stopped independently of *ok.
    if (end) *end = f.GetPosition();
    return e;
}

// A tolerance of 0 asks for exact equality, which the tests without a picture use.
void expectRegNear(const CKDReg2D& r, double x0, double y0, double x1, double y1, double tol) {
    EXPECT_NEAR(r.vmin.x, x0, tol);
    EXPECT_NEAR(r.vmin.y, y0, tol);
    EXPECT_NEAR(r.vmax.x, x1, tol);
    EXPECT_NEAR(r.vmax.y, y1, tol);
}

// The drawing settings in CKUi are statics that tests change freely. They are reset before and
// after each test of this fixture, so a test that stops at a failed ASSERT does not pass its
// settings on. The base is a member and so is built before SetUp runs.
class ImgEntTest : public ::testing::Test {
protected:
    void SetUp() override {
        _CKMVar::_ckInitConsts();
        CKUi::_ckResetStatics();
    }
    void TearDown() override { CKUi::_ckResetStatics(); }
    CZlEntGrp* root() { return base.thisEntGrpRoot(); }
    CZlBase base;
};

} // namespace

TEST_F(ImgEntTest, ExtentFollowsResolutionScaleAndPlotScale) {
    // The expected width is 1000 / 50 * 10 = 200, times the entity's scale, times the plot scale
    // when a group is passed. So {2, 0.5} gives 200 * 0.5 * 2 = 200, while {2, 1} without a group
    // leaves the plot scale out and also gives 200.
    struct Case {
        double pscale, scale;
        bool group;
        double w, h;
    } cases[] = {{1, 1, true, 200, 100}, {2, 0.5, true, 200, 100}, {2, 1, true, 400, 200},
                 {2, 1, false, 200, 100}, {1e-3, 1e3, true, 200, 100}, {1e7, 1e-7, true, 200, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pscale);
        base.ckGetCZlEnv()->ckSetPScaleEx(c.pscale);
        CZlImgEnt e;
        e.m_vtPos = {10, 20};
        e.m_dScale = c.scale;
        e.ckSetImage(imgEntDib(1000, 500));
        CKDReg2D r;
        e.ckCalReg2D(&r, c.group ? root() : nullptr);
        // The tolerance is relative to the width: 2e-7 for 200.
        expectRegNear(r, 10, 20, 10 + c.w, 20 + c.h, 1e-9 * c.w);
    }
    // Without a picture the extent collapses to the position; one feature point.
    CZlImgEnt none;
    none.m_vtPos = {3, 4};
    CKDReg2D r;
    none.ckCalReg2D(&r, root());
    expectRegNear(r, 3, 4, 3, 4, 0);
    // The box is filled with other values first, to show that ckGetReg2D writes the position into
    // it even though it returns 0. Callers can't take 0 to mean that the box was left alone.
    r = CKDReg2D(-9, -9, 9, 9);
    EXPECT_EQ(none.ckGetReg2D(&r), 0);
    expectRegNear(r, 3, 4, 3, 4, 0);
    tagDVT2D pts[4];
    ASSERT_EQ(none.ckGetFeatureVts(pts), 1);
    EXPECT_EQ(pts[0].x, 3);
    EXPECT_EQ(pts[0].y, 4);
}

TEST_F(ImgEntTest, QuarterTurnKeepsTheCentreAndTinyTurnsDoNothing) {
    for (CqnImage* image : {static_cast<CqnImage*>(imgEntDib(1000, 500)), static_cast<CqnImage*>(imgEntMono(1000, 500))}) {
        SCOPED_TRACE(image->GetType());
        CZlImgEnt e;
        e.m_vtPos = {10, 20};
        e.ckSetImage(image);
        // This is the picture's own centre: it starts at (10, 20) and measures 200 x 100. Turning
        // about it must swap width and height and leave the centre in place.
        const tagDVT2D c{110, 70};
        // The arguments are the sine and then the cosine. A sine of 0.00005 counts as no turn at
        // all, so the angle must stay exactly 0 rather than gather tiny amounts.
        e.ckRotate(&c, 0.00005, 0.99999, nullptr);
        EXPECT_EQ(image->GetAngle(), 0.0);
        e.ckRotate(&c, 1.0, 0.0, nullptr);
        CKDReg2D r;
        ASSERT_EQ(e.ckGetReg2D(&r), 1);
        // The extent becomes x 60..160 and y -30..170. The tolerance of 0.05 is a quarter of a
        // pixel, as one pixel measures 0.2.
        EXPECT_NEAR(r.dx(), 100, 0.05);
        EXPECT_NEAR(r.dy(), 200, 0.05);
        EXPECT_NEAR((r.vmin.x + r.vmax.x) / 2, 110, 0.05);
        EXPECT_NEAR((r.vmin.y + r.vmax.y) / 2, 70, 0.05);
        EXPECT_NEAR(image->GetAngle(), 90, 1e-9);
    }
}

TEST_F(ImgEntTest, PickOneToleranceOutsideTheEdgeHitsAtEveryScale) {
    for (double s : {1e-3, 1.0, 1e3, 1e7}) {
        SCOPED_TRACE(s);
        // The two statics belong together: the second is the square of the first (0.5 s and 0.25 s
        // * s). Both grow with the picture, so the same geometry is tested at each size.
        CZlBase::sm_dTolr = 0.5 * s;
        CZlBase::sm_dTolrp2 = 0.25 * s * s;
        CZlImgEnt e;
        e.m_vtPos = {-5 * s, 7 * s};
        e.m_dScale = s;
        e.ckSetImage(imgEntDib(1000, 500));
        CKDReg2D r;
        ASSERT_EQ(e.ckGetReg2D(&r), 1);
        const double t = CZlBase::sm_dTolr;
        double d = -1;
        const tagDVT2D edge{r.vmax.x + t, (r.vmin.y + r.vmax.y) / 2};
        EXPECT_EQ(e.ckSelect(&edge, nullptr, &d), 1);
        // The distance handed back is a squared one, and a pick exactly at the limit still counts
        // as a hit.
        EXPECT_EQ(d, CZlBase::sm_dTolrp2);
        // The corner point is off by one tolerance on both axes, about 1.41 tolerances in a
        // straight line, and still hits. The pick therefore tests a box widened on each axis, not
        // a round distance.
        const tagDVT2D corner{r.vmin.x - t, r.vmin.y - t};
        EXPECT_EQ(e.ckSelect(&corner, nullptr, &d), 1);
        const tagDVT2D beyond{r.vmax.x + t * 1.001, edge.y};
        EXPECT_EQ(e.ckSelect(&beyond, nullptr, &d), 0);
        // A segment crossing one edge crosses; one inside or outside does not.
        const tagDVT2D across[2] = {{r.vmin.x - s, r.vmin.y + 1 * s}, {r.vmin.x + s, r.vmin.y + 1 * s}};
        EXPECT_EQ(e.ckSelectCross(across), 1);
        const tagDVT2D inside[2] = {{r.vmin.x + s, r.vmin.y + s}, {r.vmin.x + 2 * s, r.vmin.y + 2 * s}};
        EXPECT_EQ(e.ckSelectCross(inside), 0);
    }
    // The tolerances are not among the CKUi statics that TearDown resets, so the constants are set
    // up again here.
    _CKMVar::_ckInitConsts();
}

TEST_F(ImgEntTest, DefaultsCopiesAndTheUnderState) {
    for (int inf : {0, 1, 2}) {
        base.thisDef()->ckSetDefOleInf(BYTE(inf));
        CZlImgEnt e;
        e.ckLoadDef(&base, -1);
        // Default values 0 and 1 put a new picture under the figures and 2 puts it in front.
        // zlIsUnderFigures must agree with the entity's own answer, as the drawing order depends
        // on it.
        EXPECT_EQ(e.ckIsUnder(), inf == 2 ? 0 : 1) << inf;
        EXPECT_EQ(zlIsUnderFigures(&e), e.ckIsUnder());
    }
    CZlImgEnt e;
    e.m_vtPos = {1, 2};
    e.m_dScale = 3;
    e.m_iFront = 1;
    e.ckSetImage(imgEntMono(64, 32));
    std::unique_ptr<CZlImgEnt> copy(static_cast<CZlImgEnt*>(e.ckDup(nullptr)));
    ASSERT_TRUE(copy);
    ASSERT_NE(copy->thisImage(), e.thisImage());
    EXPECT_EQ(copy->m_dScale, 3);
    EXPECT_EQ(copy->m_iFront, 1);
    EXPECT_EQ(copy->IsMonoImage(), 1);
    // Inverting the copy leaves the original as it was.
    const int before = static_cast<CqnImgMono*>(e.thisImage())->_GetPixel(0, 0);
    EXPECT_EQ(copy->Reverse(), 1);
    EXPECT_NE(static_cast<CqnImgMono*>(copy->thisImage())->_GetPixel(0, 0), before);
    EXPECT_EQ(static_cast<CqnImgMono*>(e.thisImage())->_GetPixel(0, 0), before);
    CZlImgEnt colour;
    colour.ckSetImage(imgEntDib(8, 8));
    EXPECT_EQ(colour.Reverse(), 0);
    EXPECT_EQ(colour.IsMonoImage(), 0);
}

TEST_F(ImgEntTest, RecordsAtRevisionsTwentyAndTwelve) {
    auto make = [] {
        auto e = std::make_unique<CZlImgEnt>();
        e->m_vtPos = {10, 20};
        e->m_dScale = 1.5;
        e->m_iFront = 1;
        e->ckSetImage(imgEntDib(60, 40));
        const tagDVT2D c{40, 40};
        e->ckRotate(&c, std::sin(M_PI / 6), std::cos(M_PI / 6), nullptr);
        return e;
    };
    auto e = make();
    // Taken before writing, so that it can't be affected by the writer turning the picture to zero
    // and back.
    const QImage org = unrotated(e->thisImage());
    CKDReg2D before;
    ASSERT_EQ(e->ckGetReg2D(&before), 1);
    const std::vector<BYTE> rec20 = imgEntRecord(*e, 20);
    // The writer turned the picture back.
    EXPECT_NEAR(e->thisImage()->GetAngle(), 30, 1e-9);
    int ok = 0;
    uint64_t end = 0;
    auto back = imgEntRead(rec20, 20, &ok, &end);
    ASSERT_EQ(ok, 1);
    EXPECT_EQ(end, rec20.size());
    ASSERT_TRUE(back->IsImageValid());
    EXPECT_NEAR(back->thisImage()->GetAngle(), 30, 1e-9);
    // The pixels must match exactly. This works because the unturned picture is stored with its
    // angle; storing the turned bitmap would bring resampling into it.
    EXPECT_EQ(unrotated(back->thisImage()), org);
    CKDReg2D after;
    ASSERT_EQ(back->ckGetReg2D(&after), 1);
    expectRegNear(after, before.vmin.x, before.vmin.y, before.vmax.x, before.vmax.y, 1e-9);
    EXPECT_EQ(back->m_iFront, 1);
    // Revision 12: no angle field; the turned bitmap at the stored position.
    auto e12 = make();
    const QImage turned = static_cast<CqnImgDIB*>(e12->thisImage())->toQImage();
    const std::vector<BYTE> rec12 = imgEntRecord(*e12, 12);
    auto back12 = imgEntRead(rec12, 12, &ok, &end);
    ASSERT_EQ(ok, 1);
    EXPECT_EQ(end, rec12.size());
    EXPECT_EQ(back12->thisImage()->GetAngle(), 0.0);
    EXPECT_EQ(static_cast<CqnImgDIB*>(back12->thisImage())->toQImage(), turned);
    EXPECT_EQ(back12->m_vtPos.x, e12->m_vtPos.x);
    EXPECT_EQ(back12->m_vtPos.y, e12->m_vtPos.y);
}

TEST_F(ImgEntTest, MonochromeRecordHoldsTheRunLengthStream) {
    CZlImgEnt e;
    e.ckSetImage(imgEntMono(300, 90));
    const std::vector<BYTE> rec = imgEntRecord(e, 20);
    plat::CMemFile rlc;
    ASSERT_EQ(static_cast<CqnImgMono*>(e.thisImage())->SaveMonoRLC(rlc), 1);
    // The length field is the last four bytes before the stream.
    const size_t at = rec.size() - size_t(rlc.GetLength()) - 4;
    EXPECT_EQ(plat::getLE32(rec.data() + at), uint32_t(rlc.GetLength()));
    // The offsets add up to 38 bytes before the length field, where a 16-bit value must read 100.
    // Adding or resizing a field in between moves it and breaks the format for existing records.
    EXPECT_EQ(plat::getLE16(rec.data() + at - 2 - 8 - 4 - 8 - 16), 100);
    int ok = 0;
    auto back = imgEntRead(rec, 20, &ok);
    ASSERT_EQ(ok, 1);
    ASSERT_TRUE(back->IsMonoImage());
    // Rows 44 and 45 and columns 149 and 150 lie on both sides of the ink's edges (90 / 2 and 300
    // / 2), and the rest are the outer rows and columns. A shift by one pixel or a swapped half
    // would show.
    for (unsigned y : {0u, 44u, 45u, 89u})
        for (unsigned x : {0u, 149u, 150u, 299u})
            EXPECT_EQ(static_cast<CqnImgMono*>(back->thisImage())->_GetPixel(x, y),
                      static_cast<CqnImgMono*>(e.thisImage())->_GetPixel(x, y));
}

TEST_F(ImgEntTest, MissingOrUndecodablePictureKeepsTheEntityAndTheNextRecord) {
    // No picture: type 0, length 0; read back as an entity without one.
    CZlImgEnt none;
    none.m_vtPos = {7, 8};
    std::vector<BYTE> rec = imgEntRecord(none, 20);
    int ok = 0;
    uint64_t end = 0;
    auto back = imgEntRead(rec, 20, &ok, &end);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(end, rec.size());
    EXPECT_FALSE(back->IsImageValid());
    EXPECT_EQ(back->m_vtPos.x, 7);
    // A colour record whose data do not decode: the reader stands after the data.
    CZlImgEnt colour;
    colour.ckSetImage(imgEntDib(16, 16));
    rec = imgEntRecord(colour, 20);
    const size_t dataAt = rec.size() - 16 * 16 * 3; // at least this much pixel data
    // Overwrites the last 768 + 200 = 968 bytes. The record must be longer than that: the start
    // index is unsigned and would wrap for a shorter one, and the loop would change nothing.
    for (size_t i = dataAt - 200; i < rec.size(); ++i) rec[i] = BYTE(i * 37);
    rec.push_back(0xAB); // the next record
    back = imgEntRead(rec, 20, &ok, &end);
    EXPECT_EQ(ok, 1);
    // The end is one byte short of the buffer, so the reader passed the damaged data without
    // touching the next record's first byte.
    EXPECT_EQ(end, rec.size() - 1);
    // A record cut short is a damaged record.
    rec.resize(rec.size() - 30);
    imgEntRead(rec, 20, &ok);
    EXPECT_EQ(ok, 0);
}

// A turned monochrome picture far from the origin: its region's centre comes back from the
// record within a few units in the last place, whatever the turn and the scale.
TEST_F(ImgEntTest, TurnedMonochromePictureKeepsItsCentreFarFromTheOrigin) {
    for (double off : {0.0, 1e3, 1e7}) {
        for (double deg : {30.0, 90.0, 200.0}) {
            for (double scale : {1e-3, 1.0, 7.0}) {
                SCOPED_TRACE(testing::Message() << off << " " << deg << " " << scale);
                CZlImgEnt e;
                e.m_vtPos = {off + 0.3, off - 0.7};
                e.m_dScale = scale;
                e.ckSetImage(imgEntMono(400, 130));
                // The turn's centre is not the picture's centre, so the turn moves the picture as
                // well as turning it.
                const tagDVT2D c{off + 1.1, off + 2.3};
                e.ckRotate(&c, std::sin(deg * M_PI / 180), std::cos(deg * M_PI / 180), nullptr);
                CKDReg2D before;
                ASSERT_EQ(e.ckGetReg2D(&before), 1);
                int ok = 0;
                auto back = imgEntRead(imgEntRecord(e, 20), 20, &ok);
                ASSERT_EQ(ok, 1);
                CKDReg2D after;
                ASSERT_EQ(back->ckGetReg2D(&after), 1);
                // The tolerance follows the largest coordinate: near 1e7 it is about 8 * 2.2e-9 =
                // 1.8e-8. The floor of 1 keeps it from shrinking to nothing for small coordinates
                // near the origin.
                const double mag = std::max({1.0, std::abs(before.vmin.x), std::abs(before.vmax.x),
                                             std::abs(before.vmin.y), std::abs(before.vmax.y)});
                const double ulp = mag * std::numeric_limits<double>::epsilon();
                EXPECT_NEAR((after.vmin.x + after.vmax.x) / 2, (before.vmin.x + before.vmax.x) / 2, 8 * ulp);
                EXPECT_NEAR((after.vmin.y + after.vmax.y) / 2, (before.vmin.y + before.vmax.y) / 2, 8 * ulp);
                EXPECT_NEAR(after.dx(), before.dx(), 8 * ulp);
                EXPECT_NEAR(after.dy(), before.dy(), 8 * ulp);
            }
        }
    }
}

TEST_F(ImgEntTest, MirroredTurnedPictureSurvivesTheRecordAndTheNextTurn) {
    for (bool horizontalLine : {true, false}) {
        SCOPED_TRACE(horizontalLine);
        CZlImgEnt e;
        e.ckSetImage(imgEntDib(50, 30));
        const QImage org = unrotated(e.thisImage());
        const tagDVT2D c{0, 0};
        e.ckRotate(&c, std::sin(M_PI / 6), std::cos(M_PI / 6), nullptr);
        // The mirror line goes through c in the direction given by sine and cosine: (0, 1) is
        // horizontal and (1, 0) is vertical.
        const double s = horizontalLine ? 0.0 : 1.0, k = horizontalLine ? 1.0 : 0.0;
        e.ckMirror(&c, s, k, nullptr);
        // Mirroring flips the unturned picture and negates its angle, so 30 becomes -30, held as
        // 330. This is the same for both lines; they differ in the direction of the flip.
        EXPECT_NEAR(e.thisImage()->GetAngle(), 330, 1e-9);
        // The first argument of mirrored swaps left and right and the second swaps top and bottom.
        // A horizontal line swaps top and bottom.
        const QImage flipped = org.mirrored(!horizontalLine, horizontalLine);
        EXPECT_EQ(unrotated(e.thisImage()), flipped);
        int ok = 0;
        auto back = imgEntRead(imgEntRecord(e, 20), 20, &ok);
        ASSERT_EQ(ok, 1);
        EXPECT_NEAR(back->thisImage()->GetAngle(), 330, 1e-9);
        EXPECT_EQ(unrotated(back->thisImage()), flipped);
        // The next turn starts from the flipped picture.
        e.ckRotate(&c, 1.0, 0.0, nullptr);
        EXPECT_EQ(unrotated(e.thisImage()), flipped);
    }
    // A monochrome picture negates its angle too.
    CZlImgEnt mono;
    mono.ckSetImage(imgEntMono(40, 20));
    const tagDVT2D c{0, 0};
    mono.ckRotate(&c, std::sin(M_PI / 6), std::cos(M_PI / 6), nullptr);
    mono.ckMirror(&c, 0.0, 1.0, nullptr);
    EXPECT_NEAR(mono.thisImage()->GetAngle(), 330, 1e-9);
}

// Tests a static function, so it needs no fixture. The limit is on bytes, not rows: 20000 pixels
// take 2500 bytes a row, and 6291 rows make 15,727,500 bytes. A width of 125829120 takes
// 15,728,640 bytes for a single row.
TEST(ImgEntBands, RowsOfABandStayWithinTheLimit) {
    struct Case {
        int w, h, rows;
    } cases[] = {{0, 10, 0}, {10, 0, 0}, {8, 1, 1}, {1920, 1080, 1080}, {20000, 10000, 6291},
                 {125829120, 2, 1}, {7, 3, 3}};
    for (const Case& c : cases) {
        EXPECT_EQ(CZlImgEnt::s_ckPrintBandRows(c.w, c.h), c.rows) << c.w << "x" << c.h;
        if (c.rows > 0) {
            // The extra width in the limit leaves room for one whole row, since a band must hold
            // at least one row however wide the picture is. Empty pictures have no band and are
            // left out.
            EXPECT_LE(uint64_t(c.rows) * ((uint64_t(c.w) + 7) / 8), CZlImgEnt::kPrintBandBytes + uint64_t(c.w));
        }
    }
}

TEST_F(ImgEntTest, DrawsOnScreenAndPrintsMonochromeInBands) {
    // A colour picture and a monochrome one side by side, 2 pixels per millimetre.
    auto* colour = new CZlImgEnt;
    colour->m_vtPos = {10, 10};
    colour->ckSetImage(imgEntDib(1000, 500)); // 200 x 100 mm
    colour->m_mcColor1.setIndex(1);
    colour->m_wLayer = 1;
    auto* mono = new CZlImgEnt;
    mono->m_vtPos = {10, 130};
    mono->ckSetImage(imgEntMono(1000, 500));
    mono->m_mcColor1.setIndex(2);
    mono->m_wLayer = 1;
    root()->ckInc(colour, 1, 0, nullptr);
    root()->ckInc(mono, 1, 0, nullptr);
    auto render = [&](bool printing, const QString& name) {
        // One kind of memory image stands for both devices; the device information passed to the
        // dc decides whether the drawing takes the screen or the printer path.
        QImage image(460, 520, QImage::Format_RGB32);
        image.fill(Qt::white);
        CPainterDC dc(&image, CPainterDC::deviceInfoOf(&image, printing, printing ? DT_RASPRINTER : DT_RASDISPLAY));
        CKDC kdc;
        // Maps (x, y) to device (2 x, 500 - 2 y), as device rows grow downwards. The monochrome
        // picture at (10, 130) thus covers columns 20 to 420 and rows 40 to 240, with its ink in
        // columns 20 to 220 above row 140.
        kdc.kInit(0, 500, 2, -2);
        kdc.kOnViewDraw(nullptr, &dc, CRect(0, 0, 460, 520), CRect(0, 0, 460, 520));
        kdc.coSetDbBase(&base);
        kdc.coSetEntGrp(root());
        kdc.kBeginDraw();
        EXPECT_EQ(zldraw::ckDrawRoot(root(), &kdc), 1);
        kdc.kEndDraw();
        EXPECT_TRUE(image.save(tvtest::artifactPath(name), "PNG"));
        return image;
    };
    CKUi::sm_rgbBkg = RGB(255, 255, 255);
    const QImage screen = render(false, "image_entity_screen.png");
    // Colour picture: device (20, 280) .. (420, 480) at 0.4 pixels per image pixel; its
    // top-left corner shows the first pixels of the picture's top row (blue 7 x, green 11 y).
    const QRgb topLeft = screen.pixel(21, 281);
    // One device pixel in from the corner is image pixel 2.5 to 5, hence the bound of 5 steps. An
    // upside-down picture would fail: its bottom row 499 has green 5489 mod 256 = 113, well above
    // 55.
    EXPECT_LE(qBlue(topLeft), 7 * 5);
    EXPECT_LE(qGreen(topLeft), 11 * 5);
    EXPECT_EQ(screen.pixel(19, 281), qRgb(255, 255, 255));
    EXPECT_EQ(screen.pixel(21, 278), qRgb(255, 255, 255));
    // Monochrome picture: device rows 20 .. 240; ink (colour 1) in the upper left quarter.
    const QRgb ink = screen.pixel(60, 40);
    const QRgb paper = screen.pixel(380, 40);
    EXPECT_NE(ink, paper);
    EXPECT_EQ(screen.pixel(60, 200), paper);
    CKUi::sm_bRasterOut = 1;
    const QImage banded = render(true, "image_entity_print_banded.png");
    CKUi::sm_bRasterOut = 0;
    const QImage direct = render(true, "image_entity_print_direct.png");
    // Points from all four quarters, with (219, 129) close to the ink's right edge. Printing in
    // bands must give the same pixels there as printing directly.
    for (QPoint p : {QPoint(60, 40), QPoint(380, 40), QPoint(60, 200), QPoint(380, 200), QPoint(219, 129)})
        EXPECT_EQ(banded.pixel(p), direct.pixel(p)) << p.x() << "," << p.y();
    EXPECT_EQ(qRed(banded.pixel(60, 40)), qRed(ink));
    EXPECT_EQ(banded.pixel(380, 40), qRgb(255, 255, 255));
    // Makes sure that the ink is not black to begin with; otherwise the black-and-white check
    // below would prove nothing.
    EXPECT_NE(ink, qRgb(0, 0, 0));
    // Black-and-white printing draws the ink black, and colour pictures grey when asked.
    CKUi::sm_iBlackWhite = 1;
    CKUi::sm_bGrayScale = 1;
    const QImage bw = render(true, "image_entity_print_bw.png");
    EXPECT_EQ(bw.pixel(60, 40), qRgb(0, 0, 0));
    // This is about image pixel (450, 250), whose blue, green and red are 78, 190 and 52. Equal
    // channels therefore show a real conversion to grey.
    const QRgb grey = bw.pixel(200, 380);
    EXPECT_EQ(qRed(grey), qGreen(grey));
    EXPECT_EQ(qGreen(grey), qBlue(grey));
}

TEST_F(ImgEntTest, RandomTransformsKeepTheExtentConsistent) {
    // The fixed seed repeats the same random sequence, so a failure can be reproduced.
    std::mt19937 rng(85);
    std::uniform_real_distribution<double> u(-1, 1);
    for (double s : {1e-3, 1.0, 1e3, 1e7}) {
        CZlImgEnt e;
        e.m_dScale = s;
        e.m_vtPos = {u(rng) * s, u(rng) * s};
        e.ckSetImage(imgEntMono(120, 80));
        for (int i = 0; i < 20; ++i) {
            const tagDVT2D c{u(rng) * s, u(rng) * s};
            const double a = u(rng) * M_PI;
            switch (i % 4) {
            case 0: e.ckRotate(&c, std::sin(a), std::cos(a), nullptr); break;
            case 1: e.ckMirror(&c, std::sin(a), std::cos(a), nullptr); break;
            case 2: e.ckMove(u(rng) * s, u(rng) * s); break;
            // The factor lies between 0.5 and 1.5, so the picture never collapses or flips. The
            // scale builds up over the steps, which is why the expected size below reads the
            // current m_dScale.
            default: e.ckScale(&c, 1.0 + 0.5 * u(rng), nullptr); break;
            }
            CKDReg2D r;
            e.ckCalReg2D(&r, nullptr);
            const double th = e.thisImage()->GetAngle() * M_PI / 180;
            const double w = e.thisImage()->GetLogWidthOrg() * e.m_dScale, h = e.thisImage()->GetLogHeightOrg() * e.m_dScale;
            // The box round a rectangle w x h turned by th is |w cos| + |h sin| wide. The first
            // size is 24 s x 16 s, so the tolerance starts at 0.03 * 40 s = 1.2 s, or 6 pixels,
            // for the rounding of turned bitmaps to whole pixels.
            EXPECT_NEAR(r.dx(), std::fabs(w * std::cos(th)) + std::fabs(h * std::sin(th)), 0.03 * (w + h)) << s << " " << i;
            // The position is the lower left corner of the extent, turned or not, and must match
            // exactly after each step.
            EXPECT_EQ(r.vmin.x, e.m_vtPos.x);
            EXPECT_EQ(r.vmin.y, e.m_vtPos.y);
        }
    }
}

TEST_F(ImgEntTest, GroupValueChangesReachImagesAndObjects) {
    auto* img = new CZlImgEnt;
    img->ckSetImage(imgEntMono(32, 16));
    auto* colour = new CZlImgEnt;
    colour->ckSetImage(imgEntDib(8, 8));
    root()->ckInc(img, 1, 0, nullptr);
    root()->ckInc(colour, 1, 0, nullptr);
    const int both[] = {0, 1};
    EXPECT_EQ(root()->ckChxZOrder(2, both, 1), 1);
    EXPECT_EQ(img->m_iFront, 1);
    EXPECT_EQ(colour->m_iFront, 1);
    EXPECT_EQ(zlIsUnderFigures(img), 0);
    EXPECT_EQ(root()->ckChxImgScale(2, both, 2.0), 1);
    EXPECT_EQ(img->m_dScale, 2.0);
    CKDReg2D r;
    ASSERT_EQ(img->ckGetReg2D(&r), 1);
    // 32 pixels measure 6.4, doubled to 12.8. The region is read without calculating it here, so
    // the group call must have brought it up to date.
    EXPECT_NEAR(r.dx(), 32 * 10 / 50.0 * 2, 1e-9);
    // Inversion takes monochrome pictures only.
    EXPECT_EQ(root()->ckChxImgReverse(2, both), 0);
    const int first[] = {0};
    // Read after the refused call, so the comparison below concerns the second call alone.
    const int before = static_cast<CqnImgMono*>(img->thisImage())->_GetPixel(0, 0);
    EXPECT_EQ(root()->ckChxImgReverse(1, first), 1);
    EXPECT_NE(static_cast<CqnImgMono*>(img->thisImage())->_GetPixel(0, 0), before);
}

TEST_F(ImgEntTest, DrawingSectionReopensWithEveryPicture) {
    // A picture that went missing, a mirrored turned colour picture and a monochrome one all
    // come back from the framed section, in order.
    auto* missing = new CZlImgEnt;
    missing->m_vtPos = {1, 1};
    auto* turned = new CZlImgEnt;
    turned->ckSetImage(imgEntDib(30, 20));
    const tagDVT2D c{5, 5};
    turned->ckRotate(&c, std::sin(M_PI / 4), std::cos(M_PI / 4), nullptr);
    turned->ckMirror(&c, 0.0, 1.0, nullptr);
    const QImage flipped = unrotated(turned->thisImage());
    auto* mono = new CZlImgEnt;
    mono->ckSetImage(imgEntMono(64, 32));
    mono->m_iFront = 1;
    for (CZlEnt* e : {static_cast<CZlEnt*>(missing), static_cast<CZlEnt*>(turned), static_cast<CZlEnt*>(mono)})
        root()->ckInc(e, 1, 0, nullptr);
    plat::CMemFile f;
    root()->ckWriteZil(&f);
    // The same file object is read next and stands at its end after writing.
    f.SeekToBegin();
    CZlEntGrp other;
    ASSERT_EQ(other.ckReadZil(&f), 1);
    ASSERT_EQ(other.ckGetEntCn(), 3);
    auto* a = dynamic_cast<CZlImgEnt*>(other.ckGetEntAt(0));
    auto* b = dynamic_cast<CZlImgEnt*>(other.ckGetEntAt(1));
    auto* m = dynamic_cast<CZlImgEnt*>(other.ckGetEntAt(2));
    ASSERT_TRUE(a && b && m);
    EXPECT_FALSE(a->IsImageValid());
    EXPECT_EQ(a->m_vtPos.x, 1);
    ASSERT_TRUE(b->IsImageValid());
    // 45 degrees mirrored in a horizontal line gives -45, held as 315.
    EXPECT_NEAR(b->thisImage()->GetAngle(), 315, 1e-9);
    EXPECT_EQ(unrotated(b->thisImage()), flipped);
    EXPECT_TRUE(m->IsMonoImage());
    EXPECT_EQ(m->ckIsUnder(), 0);
}

TEST_F(ImgEntTest, LoadsImageFilesAndLeavesTheEntityOnFailure) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage picture(40, 20, QImage::Format_RGB888);
    picture.fill(QColor(10, 200, 30));
    const QString bmp = dir.filePath(QStringLiteral("pic.bmp"));
    ASSERT_TRUE(picture.save(bmp, "BMP"));
    base.ckGetCZlEnv()->ckSetPScaleEx(2);
    CZlImgEnt e;
    e.m_vtPos = {10, 20};
    ASSERT_EQ(e.LoadImageObjectFile(bmp, root()), 1);
    EXPECT_FALSE(e.IsMonoImage());
    CKDReg2D r;
    ASSERT_EQ(e.ckGetReg2D(&r), 1);
    // The factor 2 is the plot scale set above, so loading must work out the region with the group
    // it is given.
    const double w = e.thisImage()->GetLogWidth() * 2;
    EXPECT_NEAR(r.vmax.x, 10 + w, 1e-9);
    // Failures keep the picture held: a missing file, one that is not an image, a PDF whose
    // converter is missing.
    CqnImage* held = e.thisImage();
    const QString junk = dir.filePath(QStringLiteral("junk.bmp"));
    QFile j(junk);
    ASSERT_TRUE(j.open(QIODevice::WriteOnly));
    // The file begins with the signature of a bitmap, so a check of the first two bytes would
    // accept it and the failure has to come from decoding.
    j.write("BMnot really");
    j.close();
    const QString pdf = dir.filePath(QStringLiteral("page.pdf"));
    QFile p(pdf);
    ASSERT_TRUE(p.open(QIODevice::WriteOnly));
    p.write("%PDF-1.4\n");
    p.close();
    CqnImage::_SetPdfConverter(dir.filePath(QStringLiteral("no-such-converter")), 2000);
    for (const QString& path : {dir.filePath(QStringLiteral("none.tif")), junk, pdf}) {
        EXPECT_EQ(e.LoadImageObjectFile(path, root()), 0) << path.toStdString();
        EXPECT_EQ(e.thisImage(), held);
    }
    // The converter setting is static and outlives the test, while the directory it points into is
    // deleted with dir.
    CqnImage::_SetPdfConverter(QString(), 0);
    CZlImgEnt fresh;
    EXPECT_EQ(fresh.LoadImageObjectFile(pdf, root()), 0);
    EXPECT_FALSE(fresh.IsImageValid());
}

TEST_F(ImgEntTest, PicturesUnderTheFiguresDrawBeforeThem) {
    // A picture of ink only with a line across it: under the figures the line shows on it, in
    // front of them the picture covers the line.
    for (int front : {0, 1}) {
        SCOPED_TRACE(front);
        CZlBase db;
        CZlEntGrp* grp = db.thisEntGrpRoot();
        _CZlEntAttr attr;
        attr.m_mcColor1.setIndex(2);
        attr.m_wLayer = 1;
        attr.m_byLType = 1;
        // The line goes in first for both values of front. Insertion order alone would put the
        // picture on top each time, so the case with front 0 shows that the under state decides.
        grp->ckInc(new CZlLine(attr, {0, 50}, {200, 50}), 1, 0, nullptr);
        auto* img = new CZlImgEnt;
        std::vector<uint8_t> ink(size_t(8) * 40, 0x00);
        auto* mono = new CqnImgMono;
        ASSERT_EQ(mono->SetFromBits(64, 40, ink.data(), 8), 1);
        img->m_vtPos = {20, 30};
        img->m_dScale = 4; // 51.2 x 32 mm
        img->ckSetImage(mono);
        img->m_iFront = front;
        img->m_mcColor1.setIndex(4);
        img->m_wLayer = 1;
        grp->ckInc(img, 1, 0, nullptr);
        QImage image(220, 120, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            // The inner block ends the drawing objects before the image is saved and its pixels
            // are read.
            CImageDC dc(&image);
            CKDC kdc;
            kdc.kInit(0, 110, 1, -1);
            kdc.kOnViewDraw(nullptr, &dc, CRect(0, 0, 220, 120), CRect(0, 0, 220, 120));
            kdc.coSetDbBase(&db);
            kdc.coSetEntGrp(grp);
            kdc.kBeginDraw();
            EXPECT_EQ(zldraw::ckDrawRoot(grp, &kdc), 1);
            kdc.kEndDraw();
        }
        EXPECT_TRUE(image.save(tvtest::artifactPath(QStringLiteral("image_entity_order_%1.png").arg(front)), "PNG"));
        // The line lies on device row 110 - 50 = 60 and the picture covers columns 20 to 71 and
        // rows 48 to 80. Column 30 is thus on both, column 5 on the line alone, and (30, 50) on
        // the picture alone.
        const QRgb onLine = image.pixel(30, 110 - 50);
        const QRgb lineOutside = image.pixel(5, 110 - 50);
        EXPECT_NE(lineOutside, qRgb(255, 255, 255));
        EXPECT_NE(image.pixel(30, 50), qRgb(255, 255, 255)); // the picture's ink
        if (front)
            EXPECT_EQ(onLine, image.pixel(30, 50)) << "the picture covers the line";
        else
            EXPECT_EQ(onLine, lineOutside) << "the line shows on the picture";
    }
}

TEST_F(ImgEntTest, MonochromePictureKeepsItsSizeThroughItsRecord) {
    // 4,000 pixels at 3,780 dots per metre (1,058.201 mm), a 300-dpi scan, and resolutions
    // that differ across: the extent after a record round trip is the extent before.
    for (auto [x, y] : {std::pair{37.8f, 37.8f}, {float(300 / 2.54), float(300 / 2.54)}, {37.8f, 47.24f}}) {
        SCOPED_TRACE(x);
        CZlImgEnt e;
        auto* m = imgEntMono(4000, 30, x);
        // Replaces the equal resolutions set by the helper, so the last case has different ones
        // across and down.
        m->SetDPI(x, y);
        e.ckSetImage(m);
        CKDReg2D before;
        e.ckCalReg2D(&before, root());
        int ok = 0;
        auto back = imgEntRead(imgEntRecord(e, 20), 20, &ok);
        ASSERT_EQ(ok, 1);
        CKDReg2D after;
        back->ckCalReg2D(&after, root());
        // The resolution must come back unrounded: 4000 pixels at 38 instead of 37.8 dots per
        // centimetre would measure about 1052.6 instead of 1058.2.
        expectRegNear(after, before.vmin.x, before.vmin.y, before.vmax.x, before.vmax.y, 1e-9);
    }
}
