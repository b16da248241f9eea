// Saving for the older edition (revision 10 and below) a drawing that references drawings of
// this edition: each referenced drawing is copied in the older form into
// "<output folder>/<name>.Refpiw/<name>.piw" and the reference points at the copy; nothing is
// created anywhere else, and a save that cannot make the copy fails.

#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "db/special/rpict.h"
#include "db/special/rsym.h"
#include "tests/db/file_native_support.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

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

// Without an output file, for a reference that cannot be loaded, for a symbol-file reference
// (whose copy is not built) and for a drawing that references itself the save fails and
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
    for (const Case& c : {Case{"parts/missing.tvg", false}, Case{"parts/bolt.syd", true}}) {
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
    // Nothing was copied: no ".piw" anywhere.
    for (const QString& p : tree()) EXPECT_FALSE(p.endsWith(u".piw")) << p.toStdString();
    // Revision 11 writes the same references as they stand, without copies.
    CZlBase db(1);
    refTo<CZlRpict>(db, at(QStringLiteral("parts/bolt.tvg")));
    db.m_iRevTarget = 11;
    ASSERT_NO_THROW(save(db));
}
