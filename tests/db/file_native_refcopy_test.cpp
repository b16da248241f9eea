// Saving for the older edition (revision 10 and below) a drawing that references drawings or
// symbol files of this edition: each referenced drawing is copied in the older form into
// "<output folder>/<name>.Refpiw/<name>.piw", each symbol file into
// "<output folder>/<name>.Refsyw/<name>.syw", and the reference points at the copy; nothing
// is created anywhere else, and a save that cannot make the copy fails.

#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "db/file/native/keep_symbols.h"
#include "db/special/rpict.h"
#include "db/special/rsym.h"
#include "db/special/symb.h"
#include "tests/db/file_native_support.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cfloat>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

using nativetest::open;
using nativetest::save;

namespace {

class RefCopyTest : public testing::Test {
protected:
    QString at(const QString& rel) const { return m_tmp.path() + u'/' + rel; }

    // A drawing file of this edition at rel holding n lines of length s.
    void drawing(const QString& rel, int n, double s) {
        CZlBase db(1);
        for (int i = 0; i < n; ++i)
            db.thisEntGrpRoot()->ckInc(new CZlLine(_CZlEntAttr(), {s * i, 0}, {s * i, s}), 1, 0, nullptr);
        write(rel, save(db));
    }
    void write(const QString& rel, const QByteArray& bytes) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(at(rel)).path()));
        QFile f(at(rel));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    // A symbol file of this edition at rel: a symbol at the origin over two lines of length s.
    void symbolFile(const QString& rel, double s) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(at(rel)).path()));
        CZlBase db(1);
        CZlEntGrp& g = *db.thisEntGrpRoot();
        g.ckInc(new CZlLine(_CZlEntAttr(), {0, 0}, {s, 0}), 1, 0, nullptr);
        g.ckInc(new CZlLine(_CZlEntAttr(), {0, 0}, {0, s}), 1, 0, nullptr);
        for (int i = 0; i < 2; ++i) {
            g.ckGetEntAt(i)->_ckSelOn();
            g._ckIncSelCnAr(g.ckGetEntAt(i), i);
        }
        CZlSymb symb;
        symb.m_strName = QStringLiteral("part");
        ASSERT_EQ(db.ckSaveSymbFile(at(rel), &symb), 1);
    }
    template <class R> R* refTo(CZlBase& db, const QString& path) {
        auto* r = new R(db.thisEntGrpRoot());
        r->coSetPathRef(path);
        r->m_vtIns = {5, 5};
        db.thisEntGrpRoot()->ckInc(r, 1, 0, nullptr);
        return r;
    }
    // Every file and folder under the temporary folder, relative to it.
    QStringList tree() const {
        QStringList out;
        QDirIterator it(m_tmp.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) out << QDir(m_tmp.path()).relativeFilePath(it.next());
        out.sort();
        return out;
    }

    QTemporaryDir m_tmp;
};

} // namespace

// A picture reference saved for revision 10 (and 8) gets its copy beside the output file; the
// copy is a drawing of that revision with the referenced entities, the output's reference
// points at it, and the referenced file's folder is left as it was.
TEST_F(RefCopyTest, CopiesGoBesideTheOutputFile) {
    for (int rev : {10, 8}) {
        SCOPED_TRACE(rev);
        drawing(QStringLiteral("parts/bolt.tvg"), 3, 2.5);
        ASSERT_TRUE(QDir().mkpath(at(QStringLiteral("out"))));
        CZlBase db(1);
        refTo<CZlRpict>(db, at(QStringLiteral("parts/bolt.tvg")));
        db.thisEntGrpRoot()->ckInc(new CZlLine(_CZlEntAttr(), {0, 0}, {1, 1}), 1, 0, nullptr);
        db.m_iRevTarget = rev;
        QByteArray file;
        {
            CZlRefCopyTarget out(at(QStringLiteral("out/drawing.tvg")));
            ASSERT_NO_THROW(file = save(db));
        }
        const QString copy = at(QStringLiteral("out/bolt.Refpiw/bolt.piw"));
        EXPECT_EQ(tree(), (QStringList{QStringLiteral("out"), QStringLiteral("out/bolt.Refpiw"),
                                       QStringLiteral("out/bolt.Refpiw/bolt.piw"), QStringLiteral("parts"),
                                       QStringLiteral("parts/bolt.tvg")}));
        // The drawing keeps its reference as it was.
        auto* own = CZlRefEnt::s_ckCast(db.thisEntGrpRoot()->ckGetEntAt(0));
        ASSERT_TRUE(own);
        EXPECT_EQ(own->coGetStoredPath(), at(QStringLiteral("parts/bolt.tvg")));

        CZlBase back(1);
        ASSERT_EQ(open(back, file), 1);
        ASSERT_EQ(back.thisEntGrpRoot()->ckGetEntCn(), 2);
        auto* ref = CZlRefEnt::s_ckCast(back.thisEntGrpRoot()->ckGetEntAt(0));
        ASSERT_TRUE(ref);
        EXPECT_EQ(ref->ckType(), 29);
        EXPECT_EQ(ref->coGetStoredPath(), copy);
        EXPECT_EQ(ref->m_vtIns.x, 5.0);

        QFile f(copy);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        CZlBase copied(1);
        ASSERT_EQ(open(copied, f.readAll()), 1);
        EXPECT_EQ(copied.m_iRevFile, rev);
        ASSERT_EQ(copied.thisEntGrpRoot()->ckGetEntCn(), 3);
        EXPECT_EQ(copied.thisEntGrpRoot()->ckGetEntAt(2)->ckType(), 1);
        QDir(at(QStringLiteral("out"))).removeRecursively();
        QDir(at(QStringLiteral("parts"))).removeRecursively();
    }
}

// Without an output file, for a reference to a drawing or symbol file that cannot be loaded
// and for a drawing that references itself the save fails and
// writes nothing outside the output folder.
TEST_F(RefCopyTest, SavesThatCannotCopyFail) {
    drawing(QStringLiteral("parts/bolt.tvg"), 1, 1.0);
    ASSERT_TRUE(QDir().mkpath(at(QStringLiteral("out"))));
    {
        CZlBase db(1);
        refTo<CZlRpict>(db, at(QStringLiteral("parts/bolt.tvg")));
        db.m_iRevTarget = 10;
        EXPECT_THROW(save(db), plat::CFileException);
    }
    struct Case {
        const char* path;
        bool symbol;
    };
    for (const Case& c : {Case{"parts/missing.tvg", false}, Case{"parts/missing.syd", true}}) {
        SCOPED_TRACE(c.path);
        CZlBase db(1);
        if (c.symbol)
            refTo<CZlRsym>(db, at(QString::fromLatin1(c.path)));
        else
            refTo<CZlRpict>(db, at(QString::fromLatin1(c.path)));
        db.m_iRevTarget = 10;
        CZlRefCopyTarget out(at(QStringLiteral("out/drawing.tvg")));
        EXPECT_THROW(save(db), plat::CFileException);
    }
    // A drawing that references itself.
    {
        CZlBase self(1);
        refTo<CZlRpict>(self, at(QStringLiteral("parts/self.tvg")));
        write(QStringLiteral("parts/self.tvg"), save(self));
        CZlBase db(1);
        refTo<CZlRpict>(db, at(QStringLiteral("parts/self.tvg")));
        db.m_iRevTarget = 10;
        CZlRefCopyTarget out(at(QStringLiteral("out/drawing.tvg")));
        EXPECT_THROW(save(db), plat::CFileException);
    }
    for (const QString& p : tree())
        EXPECT_TRUE(p == u"out" || p.startsWith(u"out/") || p == u"parts" || p == u"parts/bolt.tvg" ||
                    p == u"parts/self.tvg")
            << p.toStdString();
    // Nothing was copied: no ".piw" or ".syw" anywhere.
    for (const QString& p : tree()) EXPECT_FALSE(p.endsWith(u".piw") || p.endsWith(u".syw")) << p.toStdString();
    // Revision 11 writes the same references as they stand, without copies.
    CZlBase db(1);
    refTo<CZlRpict>(db, at(QStringLiteral("parts/bolt.tvg")));
    db.m_iRevTarget = 11;
    ASSERT_NO_THROW(save(db));
}

// A symbol-file reference saved for revision 10 copies the symbol file as an older symbol
// file: the symbol carries the reference's insertion point, angle and scale, its members are
// placed with the file's base point on the insertion point, and the saved reference points at
// the copy. Checked at small, unit and large sizes.
TEST_F(RefCopyTest, SymbolFileReferencesBecomeOlderSymbolFiles) {
    for (double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(s);
        symbolFile(QStringLiteral("parts/part.syd"), s);
        ASSERT_TRUE(QDir().mkpath(at(QStringLiteral("out"))));
        CZlBase db(1);
        auto* ref = refTo<CZlRsym>(db, at(QStringLiteral("parts/part.syd")));
        ref->m_vtIns = {5 * s, 7 * s};
        ref->m_dAngle = 0.5;
        ref->m_dScale = 2.0;
        db.m_iRevTarget = 10;
        QByteArray file;
        {
            CZlRefCopyTarget out(at(QStringLiteral("out/drawing.tvg")));
            ASSERT_NO_THROW(file = save(db));
        }
        const QString copy = at(QStringLiteral("out/part.Refsyw/part.syw"));
        CZlBase back(1);
        ASSERT_EQ(open(back, file), 1);
        ASSERT_EQ(back.thisEntGrpRoot()->ckGetEntCn(), 1);
        auto* saved = CZlRefEnt::s_ckCast(back.thisEntGrpRoot()->ckGetEntAt(0));
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->ckType(), 28);
        EXPECT_EQ(saved->coGetStoredPath(), copy);

        QFile f(copy);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        CZlBase copied(1);
        {
            CKKeepSymbolsOnRead keep;
            ASSERT_EQ(open(copied, f.readAll()), 1);
        }
        EXPECT_EQ(copied.m_iRevFile, 10);
        CZlEntGrp& g = *copied.thisEntGrpRoot();
        ASSERT_EQ(g.ckGetEntCn(), 3);
        auto* symb = dynamic_cast<CZlSymb*>(g.ckGetEntAt(0));
        ASSERT_TRUE(symb);
        EXPECT_DOUBLE_EQ(symb->m_vtIns.x, 5 * s);
        EXPECT_DOUBLE_EQ(symb->m_vtIns.y, 7 * s);
        EXPECT_DOUBLE_EQ(symb->m_dAngle, 0.5);
        EXPECT_DOUBLE_EQ(symb->m_dScale, 2.0);
        auto* line = dynamic_cast<CZlLine*>(g.ckGetEntAt(1));
        ASSERT_TRUE(line);
        EXPECT_NEAR(line->vt[0].x, 5 * s, 1e-9 * s);
        EXPECT_NEAR(line->vt[0].y, 7 * s, 1e-9 * s);
        EXPECT_NEAR(line->vt[1].x, 6 * s, 1e-9 * s);
        // The head's extent holds the members and the insertion point.
        const CKDReg2D& reg = copied.theZlRef().m_reg;
        EXPECT_LE(reg.vmin.x, 5 * s);
        EXPECT_GE(reg.vmax.x, 6 * s);
        QDir(at(QStringLiteral("out"))).removeRecursively();
        QDir(at(QStringLiteral("parts"))).removeRecursively();
    }
}

// For the oldest layout (revisions 1 to 3) the copy is made in that layout and the reference
// record written is the oldest one, pointing at the copy.
TEST_F(RefCopyTest, OldestLayoutRecordPointsAtTheCopy) {
    drawing(QStringLiteral("parts/bolt.tvg"), 2, 4.0);
    ASSERT_TRUE(QDir().mkpath(at(QStringLiteral("out"))));
    CZlBase db(1);
    auto* ref = refTo<CZlRpict>(db, at(QStringLiteral("parts/bolt.tvg")));
    plat::CMemFile mem(1 << 12);
    {
        CZlRefCopyTarget out(at(QStringLiteral("out/drawing.tvg")));
        ASSERT_NO_THROW(ref->ckWriteAsZorp(&mem, 3));
    }
    // The caller frames the record with its length.
    const QByteArray rec = tvtest::bytesOf(mem);
    tvtest::MemIn in(tvtest::Bytes().u16(uint32_t(rec.size())).raw(rec));
    CZlRpict read(db.thisEntGrpRoot());
    ASSERT_EQ(read.ckRead(&in.f), 1);
    EXPECT_EQ(read.coGetStoredPath(), at(QStringLiteral("out/bolt.Refpiw/bolt.piw")));
    EXPECT_EQ(read.m_vtIns.x, 5.0);
    QFile f(at(QStringLiteral("out/bolt.Refpiw/bolt.piw")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    CZlBase copied(1);
    ASSERT_EQ(open(copied, f.readAll()), 1);
    EXPECT_EQ(copied.m_iRevFile, 3);
    EXPECT_EQ(copied.thisEntGrpRoot()->ckGetEntCn(), 2);
}

// A file head without a usable extent (an empty drawing's inverted or infinite box, or NaN)
// frames the insertion point alone, at any scale and angle, so no corner is ever NaN.
TEST(RefFrame, HeadsWithoutAnExtentFrameTheInsertionPoint) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const CKDReg2D regs[] = {CKDReg2D(DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX), CKDReg2D(-DBL_MAX, -DBL_MAX, DBL_MAX, DBL_MAX),
                             CKDReg2D(-inf, -inf, inf, inf),
                             CKDReg2D(nan, 0, 1, 1), CKDReg2D(1, 1, 0, 0)};
    for (const CKDReg2D& reg : regs)
        for (double scale : {1e-3, 2.0, 1e7}) {
            tagDVT2D out[4];
            CZlRefEnt::s_ckCalRefBox(out, {3, 4}, {0, 0}, reg, scale, 0.7);
            for (const tagDVT2D& p : out) {
                EXPECT_EQ(p.x, 3.0);
                EXPECT_EQ(p.y, 4.0);
            }
        }
    // A real extent is still carried: base (1,1), scale 2, no turn.
    tagDVT2D out[4];
    CZlRefEnt::s_ckCalRefBox(out, {10, 10}, {1, 1}, CKDReg2D(1, 1, 3, 2), 2.0, 0.0);
    EXPECT_EQ(out[0].x, 10.0);
    EXPECT_EQ(out[2].x, 14.0);
    EXPECT_EQ(out[2].y, 12.0);
}
