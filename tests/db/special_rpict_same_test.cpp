// Whether a group holds a reference picture of a given file: letter case, separators and
// drive letters, links, extensions left out, and the entities that do not count.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "db/special/rpict.h"
#include "db/special/rsym.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class SameRpictGroup : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_tmp.isValid());
        ASSERT_TRUE(QDir(m_tmp.path()).mkpath(QStringLiteral("a.b")));
        QFile f(at(QStringLiteral("Plan.tvg")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.close();
        ASSERT_TRUE(QFile::link(at(QStringLiteral("Plan.tvg")), at(QStringLiteral("alias.tvg"))));
        root()->ckInc(new CZlLine(_CZlEntAttr(), {0, 0}, {1, 1}), 1, 0, nullptr);
    }
    CZlEntGrp* root() { return m_db.thisEntGrpRoot(); }
    QString at(const QString& rel) const { return m_tmp.path() + u'/' + rel; }
    void addPicture(const QString& path) {
        auto* r = new CZlRpict(root());
        r->coSetPathRef(path);
        root()->ckInc(r, 1, 0, nullptr);
    }

    QTemporaryDir m_tmp;
    CZlBase m_db{1};
};

TEST_F(SameRpictGroup, MatchesThePictureOfThatFileOnly) {
    // Without any reference picture nothing matches, not even a symbol reference of the file.
    auto* sym = new CZlRsym(root());
    sym->coSetPathRef(at(QStringLiteral("Plan.tvg")));
    root()->ckInc(sym, 1, 0, nullptr);
    EXPECT_EQ(root()->ckChkSameRpict(at(QStringLiteral("Plan.tvg")), 0), 1);
    EXPECT_EQ(root()->ckChkSameRpict(at(QStringLiteral("Plan.tvg")), 1), 1);

    addPicture(at(QStringLiteral("Plan.tvg")));
    addPicture(at(QStringLiteral("a.b/part")));
    QString win = QStringLiteral("D:") + at(QStringLiteral("plan.tvg"));
    win.replace(u'/', u'\\');
    const struct {
        QString path;
        int ignoreExtension;
        int expected;
    } cases[] = {
        {at(QStringLiteral("Plan.tvg")), 0, 0},
        {at(QStringLiteral("PLAN.TVG")), 0, 0},
        {win, 0, 0},
        {at(QStringLiteral("alias.tvg")), 0, 0}, // a link to the file
        {at(QStringLiteral("./Plan.tvg")).replace(u'/', u'\\'), 0, 0},
        {at(QStringLiteral("other.tvg")), 0, 1},
        {at(QStringLiteral("Plan.tvg.bak")), 0, 1},
        {at(QStringLiteral("Plan")), 0, 1},
        {at(QStringLiteral("plan.TVW")), 0, 1},
        {at(QStringLiteral("plan.TVW")), 1, 0},
        {at(QStringLiteral("PLAN")), 1, 0},
        {at(QStringLiteral("Plan.tvg.bak")), 1, 1},
        // A dot in a folder name is no extension.
        {at(QStringLiteral("a.b/part.tvg")), 1, 0},
        {at(QStringLiteral("a.c/part.tvg")), 1, 1},
        {at(QStringLiteral("a.b/part.tvg")), 0, 1},
        {QString(), 0, 1},
        {QString(), 1, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(root()->ckChkSameRpict(c.path, c.ignoreExtension), c.expected)
            << c.path.toStdString() << " ignoreExtension " << c.ignoreExtension;
}

TEST_F(SameRpictGroup, PictureWithoutPathOrFileMatchesOnlyItsName) {
    // A picture with no path never matches; one whose file is missing matches its stored name.
    addPicture(QString());
    EXPECT_EQ(root()->ckChkSameRpict(at(QStringLiteral("Plan.tvg")), 0), 1);
    addPicture(at(QStringLiteral("gone/missing.tvg")));
    EXPECT_EQ(root()->ckChkSameRpict(at(QStringLiteral("gone/MISSING.tvg")), 0), 0);
    EXPECT_EQ(root()->ckChkSameRpict(at(QStringLiteral("gone/missing.pdf")), 1), 0);
    EXPECT_EQ(root()->ckChkSameRpict(at(QStringLiteral("missing.tvg")), 0), 1);
}

} // namespace
