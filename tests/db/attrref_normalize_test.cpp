// Normalising references into the entities of their files (each reference its own add step,
// a missing file leaving its reference), the symbol a reference symbol becomes, the combined
// change of the reference property page under one parent step, and new paths cut at 512
// characters.

#include "tests/db/attrref_support.h"

#include "db/core/line.h"
#include "db/core/prop.h"
#include "db/special/symb.h"
#include "platform/file.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tvtest;

namespace {

// Writes a drawing of the entities (base point at the origin) with the properties to path.
void writeRefFile(const QString& path, const std::vector<CZlEnt*>& ents, const CZlProp* props = nullptr) {
    CZlBase db(1);
    for (CZlEnt* e : ents) db.thisEntGrpRoot()->ckInc(e, 1, 0, nullptr);
    db.m_ref.m_vtBase = {0, 0};
    db.m_ref.m_reg = {{0, 0}, {4, 2}};
    if (props) db.theZlProp() = *props;
    plat::CMemFile f(1 << 16);
    {
        plat::CArchive ar(&f, plat::CArchive::store);
        db.ckWrite(ar);
        // The archive is closed before the length and bytes of f are taken, so the copy to disk
        // gets the finished content.
        ar.Close();
    }
    QFile out(path);
    // A failed assertion ends only this helper; the calling test runs on with the failure
    // recorded.
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    ASSERT_EQ(out.write(reinterpret_cast<const char*>(f.data()), qint64(f.GetLength())), qint64(f.GetLength()));
}

CZlLine* normLine(double x0, double y0, double x1, double y1) {
    return new CZlLine(_CZlEntAttr(), {x0, y0}, {x1, y1});
}

// Each test gets its own temporary folder, removed with the fixture, holding a picture of two
// lines from the origin, to (4, 0) and to (0, 2).
class RefNormalize : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        picture = dir.filePath(QStringLiteral("pic.tvg"));
        writeRefFile(picture, {normLine(0, 0, 4, 0), normLine(0, 0, 0, 2)});
    }
    // The frame is 4 by 2, the size of the region that writeRefFile stores, and is laid out
    // without regard to scale and angle.
    CZlRpict* addPicture(CZlEntGrp& g, const QString& path, const tagDVT2D& at, double scale, double angle) {
        auto* r = placeRef(new CZlRpict(&g), path, at, scale, angle, 4, 2);
        g.ckInc(r, 1, 0, nullptr);
        return r;
    }
    QTemporaryDir dir;
    QString picture;
};

TEST_F(RefNormalize, MissingFirstFileNormalisesTheSecondAsItsOwnStep) {
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    CZlRpict* missing = addPicture(g, dir.filePath(QStringLiteral("gone.tvg")), {0, 0}, 1, 0);
    CZlRpict* found = addPicture(g, picture, {10, 10}, 2.0, std::numbers::pi / 2);
    g.ckIncSel(0);
    g.ckIncSel(1);
    CKDReg2D region;
    // Without an index list the command works on the selection, here both references. It succeeds
    // as soon as one of them could be replaced.
    ASSERT_EQ(g.ckCmdNormalizRef(nullptr, &region, 0), 1);
    // The missing one stays; the found one gave its two lines, turned and doubled about its
    // insertion point, and went.
    ASSERT_EQ(g.ckGetEntCn(), 3);
    EXPECT_EQ(g.ckGetEntAt(0), missing);
    auto* a = dynamic_cast<CZlLine*>(g.ckGetEntAt(1));
    auto* b = dynamic_cast<CZlLine*>(g.ckGetEntAt(2));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // The end (4, 0) is doubled to (8, 0), turned to (0, 8) and moved to (10, 18). The other
    // line's end (0, 2) goes through (0, 4) and (-4, 0) to (6, 10).
    EXPECT_NEAR(a->ve().x, 10, 1e-9);
    EXPECT_NEAR(a->ve().y, 18, 1e-9);
    EXPECT_NEAR(b->ve().x, 6, 1e-9);
    EXPECT_NEAR(b->ve().y, 10, 1e-9);
    EXPECT_EQ(g.ckGetSelCn(), 1) << "only the reference left over stays selected";
    EXPECT_NEAR(region.vmax.y, 18, 1e-9);
    EXPECT_EQ(db.ckGetCmdCn(), 2) << "the add and the delete";
    // One undo takes both: the delete is the add's child.
    USHORT type = 0;
    ASSERT_EQ(db.ckOnEditUndo(type), 1);
    EXPECT_EQ(db.ckGetCmdCn(), 0);
    ASSERT_EQ(g.ckGetEntCn(), 2);
    EXPECT_EQ(CZlRefEnt::s_ckCast(g.ckGetEntAt(1))->coGetStoredPath(), picture);
    (void)found;
    // Nothing normalised: nothing recorded and nothing deleted.
    CZlBase other;
    CZlEntGrp& h = *other.thisEntGrpRoot();
    addPicture(h, dir.filePath(QStringLiteral("gone.tvg")), {0, 0}, 1, 0);
    h.ckInc(normLine(0, 0, 1, 1), 1, 0, nullptr);
    // Index 1 is a plain line, which the command passes over, and the file of index 0 is missing,
    // so the list leaves nothing to replace.
    CKIntAr both = listOf({0, 1});
    EXPECT_EQ(h.ckCmdNormalizRef(&both, &region, 0), 0);
    EXPECT_EQ(h.ckCmdNormalizRef(nullptr, &region, 0), 0) << "nothing selected";
    EXPECT_EQ(h.ckCmdNormalizRef(&both, nullptr, 0), 0) << "no region";
    EXPECT_EQ(h.ckGetEntCn(), 2);
    EXPECT_EQ(other.ckGetCmdCn(), 0);
}

TEST_F(RefNormalize, ReferenceSymbolBecomesASymbolNamedAfterItsFile) {
    // The two dots matter: the symbol's name ends at the first one, giving "valve" and not
    // "valve.v2".
    const QString symbolFile = dir.filePath(QStringLiteral("valve.v2.syd"));
    auto* sy = new CZlSymb();
    // A value other than the 1 expected after placing shows that normalising sets this field and
    // does not just carry over what the file holds.
    sy->m_bySymb = 3;
    CZlProp props;
    props.ckAddItem(u"Size", u"40");
    writeRefFile(symbolFile, {sy, normLine(0, 0, 4, 0)}, &props);
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    auto* r = placeRef(new CZlRsym(&g), symbolFile, {5, 6}, 1.0, 0.0, 4, 2);
    g.ckInc(r, 1, 0, nullptr);
    CKDReg2D region;
    region.kPreReg();
    ASSERT_EQ(g.ckNormlizeIncCZlRef(0, &region), 1);
    // The reference is still at index 0, followed by the symbol and its line. This call only adds;
    // taking the reference away is left to ckCmdNormalizRef.
    ASSERT_EQ(g.ckGetEntCn(), 3);
    auto* placed = dynamic_cast<CZlSymb*>(g.ckGetEntAt(1));
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->m_bySymb, 1);
    EXPECT_NEAR(placed->m_vtIns.x, 5, 1e-12);
    EXPECT_NEAR(placed->m_vtIns.y, 6, 1e-12);
    EXPECT_EQ(placed->m_strName, QStringLiteral("valve"));
    ASSERT_NE(placed->m_pProp, nullptr);
    EXPECT_EQ(placed->m_pProp->ckGetCn(), 1);
    EXPECT_EQ(g.ckGetEntAt(2)->m_bySymb, 1) << "the line is the symbol's member";
    // Normalising works on the root group only, and on references only.
    EXPECT_EQ(g.ckNormlizeIncCZlRef(2, &region), 0);
    EXPECT_EQ(g.ckNormlizeIncCZlRef(7, &region), 0);
}

TEST_F(RefNormalize, CombinedChangeIsOneParentStep) {
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    // The second reference already has the folder and scale that the first is to get, so the
    // combined change must leave it out.
    StandInRef* a = standIn(g, S("old/a.tvg"), {0, 0}, 2.0, 0.0, 4);
    StandInRef* b = standIn(g, S("new/b.tvg"), {10, 0}, 3.0, 0.0, 4);
    g.ckInc(a, 1, 0, nullptr);
    g.ckInc(b, 1, 0, nullptr);
    g.ckIncSel(0);
    g.ckIncSel(1);
    const RefDrawingShot before = refShot(g);
    MessageBoxRecorder boxes;
    CKDReg2D region;
    // Nothing differs and no normalising: nothing recorded.
    EXPECT_EQ(g.ckCmdChxCZlRef(0, S("x"), 3.0, 0.0, kOff, kOff, kOff, &region, 0), 0);
    EXPECT_EQ(db.ckGetCmdCn(), 0);
    // Folder and scale: a moves to "new" (its file is missing: message 1002) and to scale 3.
    ASSERT_EQ(g.ckCmdChxCZlRef(0, S("new"), 3.0, 0.0, kOn, kOn, kOff, &region, 0), 1);
    EXPECT_EQ(a->coGetStoredPath(), S("new/a.tvg"));
    // From scale 2 to 3 the factor is 3 / 2 = 1.5; the other reference is at 3 already and is not
    // scaled at all.
    EXPECT_DOUBLE_EQ(a->lastFactor, 1.5);
    EXPECT_EQ(b->scaled, 0);
    EXPECT_EQ(db.ckGetCmdCn(), 3) << "the parent, the folder and the scale records";
    USHORT type = 0;
    ASSERT_EQ(db.ckOnEditUndo(type), 1);
    EXPECT_EQ(type, 75);
    EXPECT_EQ(db.ckGetCmdCn(), 0);
    EXPECT_EQ(refDiff(before, refShot(g), 1e-12), "");
}

TEST_F(RefNormalize, CombinedChangeNormalisesUnderTheParentStep) {
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    addPicture(g, picture, {1, 1}, 1.0, 0.0);
    g.ckIncSel(0);
    CKDReg2D region;
    // The first argument asks for normalising. All map bytes are off, so the empty folder and the
    // scale passed along are not applied.
    ASSERT_EQ(g.ckCmdChxCZlRef(1, QString(), 1.0, 0.0, kOff, kOff, kOff, &region, 0), 1);
    ASSERT_EQ(g.ckGetEntCn(), 2);
    EXPECT_EQ(g.ckGetEntAt(0)->ckType(), 1);
    // The line of length 4 starts at the insertion point (1, 1), so the region reaches x = 5.
    EXPECT_NEAR(region.vmax.x, 5, 1e-9);
    USHORT type = 0;
    ASSERT_EQ(db.ckOnEditUndo(type), 1);
    // Undo reports the same type as for the folder and scale change above, whatever steps lie
    // under the parent.
    EXPECT_EQ(type, 75);
    ASSERT_EQ(g.ckGetEntCn(), 1);
    EXPECT_NE(CZlRefEnt::s_ckCast(g.ckGetEntAt(0)), nullptr);
    EXPECT_EQ(db.ckGetCmdCn(), 0);
}

TEST(RefFolderCut, NewPathsAreCutAt512Characters) {
    CZlBase db;
    auto* ref = placeRef(new CZlRpict(db.thisEntGrpRoot()), S("a/b.tvg"), {0, 0}, 1.0, 0.0, 1, 1);
    db.thisEntGrpRoot()->ckInc(ref, 1, 0, nullptr);
    MessageBoxRecorder boxes;
    // Joined with "/b.tvg" this makes 606 characters. The first 512 all come from the folder, so
    // the cut takes the file name away.
    const QString folder(600, u'x');
    ref->ckChxDirectory(folder, &db);
    EXPECT_EQ(ref->coGetStoredPath(), folder.left(512));
    // 505 characters and the 6 of "/b.tvg" make 511, just short of the limit, so this path must
    // stay whole.
    const QString shorter(505, u'y');
    // The path is set anew because the cut one has no separator left, and the next change would
    // take all of it for the file name.
    ref->coSetPathRef(S("a/b.tvg"));
    ref->ckChxDirectory(shorter, &db);
    EXPECT_EQ(ref->coGetStoredPath(), shorter + S("/b.tvg"));
}

} // namespace
