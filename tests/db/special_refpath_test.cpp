// Finding referenced files: the stage order and resumption, the relative search against the
// save folders, the current folder and the folders below it, the configured folders,
// Windows paths, and the guards against self-references, cycles, link loops and files that
// are no regular files.

#include "db/core/base.h"
#include "db/core/doc_base.h"
#include "db/core/ent_grp.h"
#include "db/core/pic_info.h"
#include "db/geom/mvar.h"
#include "db/special/ref_ent.h"
#include "db/special/ref_path.h"
#include "db/special/rpict.h"
#include "db/special/rsym.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The Windows form of a local path: drive letter, backslashes.
QString winOfRefPath(const QString& local) { return QStringLiteral("D:") + QString(local).replace(u'/', u'\\'); }

class RefPathTree : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_tmp.isValid());
        m_root = m_tmp.path();
        m_saved[0] = _CKMVar::sm_pathSrchRef0;
        m_saved[1] = _CKMVar::sm_pathSrchRef1;
        m_saved[2] = _CKMVar::sm_pathSrchRef2;
        m_savedFlags = _CKMVar::sm_uRPicSrchFlags;
        _CKMVar::sm_pathSrchRef0.clear();
        _CKMVar::sm_pathSrchRef1.clear();
        _CKMVar::sm_pathSrchRef2.clear();
        _CKMVar::sm_uRPicSrchFlags = 0xF07;
        m_ref = new CZlRsym(m_db.thisEntGrpRoot());
        m_db.thisEntGrpRoot()->ckInc(m_ref, 1, 0, nullptr);
    }
    void TearDown() override {
        _CKMVar::sm_pathSrchRef0 = m_saved[0];
        _CKMVar::sm_pathSrchRef1 = m_saved[1];
        _CKMVar::sm_pathSrchRef2 = m_saved[2];
        _CKMVar::sm_uRPicSrchFlags = m_savedFlags;
    }
    QString at(const QString& rel) const { return m_root + u'/' + rel; }
    // Makes the file (and its folders) under the tree.
    QString touch(const QString& rel) {
        const QString p = at(rel);
        EXPECT_TRUE(QDir().mkpath(QFileInfo(p).path()));
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        return QFileInfo(p).absoluteFilePath();
    }
    void folders(const QString& first, const QString& last, const QString& current) {
        _CZlPathRef& r = m_db.ckGetCZlPicInfo()->theZlPathRef();
        r.m_str[0] = first;
        r.m_str[1] = last;
        r.m_str[2] = current;
    }
    CZlEntGrp* grp() { return m_ref->thisGrp(); }

    QTemporaryDir m_tmp;
    QString m_root;
    CZlBase m_db;
    CZlRsym* m_ref = nullptr;
    QString m_saved[3];
    unsigned m_savedFlags = 0;
};

} // namespace

// One candidate per stage; each call resumes after the stage that found the last one.
TEST_F(RefPathTree, StagesInOrderAndResume) {
    const QString stored = QStringLiteral("C:\\NoSuchOld\\Parts\\gear.sy3");
    folders(QStringLiteral("C:\\NoSuchOld\\Plans"), QStringLiteral("C:\\NoSuchOld\\X\\Plans"), at("Copy/Plans"));
    const QString want[] = {touch("Copy/Parts/gear.sy3"), touch("Parts/gear.sy3"), touch("Copy/Plans/gear.sy3"),
                            touch("Copy/Plans/sub/deeper/gear.sy3"), touch("lib0/gear.sy3"), touch("lib1/gear.sy3"),
                            touch("lib2/gear.sy3")};
    _CKMVar::sm_pathSrchRef0 = at("lib0");
    _CKMVar::sm_pathSrchRef1 = at("lib1") + u'/';
    _CKMVar::sm_pathSrchRef2 = winOfRefPath(at("lib2"));
    int stage = 0;
    for (int s = 2; s <= 8; ++s) {
        QString found;
        ASSERT_EQ(grp()->coGetRPicPath(stored, 0xF07, found, stage), 1) << s;
        EXPECT_EQ(stage, s);
        EXPECT_EQ(found, want[s - 2]) << s;
    }
    QString found;
    EXPECT_EQ(grp()->coGetRPicPath(stored, 0xF07, found, stage), 0);
    EXPECT_EQ(stage, 9);

    // Flag bits switch stages 2-3, 4 and 5 off.
    struct {
        UINT flags;
        int stage;
    } rows[] = {{0x0, 6}, {0x1, 2}, {0x2, 4}, {0x4, 5}, {0x6, 4}};
    for (const auto& r : rows) {
        stage = 0;
        EXPECT_EQ(grp()->coGetRPicPath(stored, r.flags, found, stage), 1) << r.flags;
        EXPECT_EQ(stage, r.stage) << r.flags;
    }
}

// Bit 15 takes the stored path only; a group without drawing also stops after stage 1.
TEST_F(RefPathTree, Bit15AndNoDrawingStopAfterStoredPath) {
    folders({}, {}, at("cur"));
    const QString inCur = touch("cur/a.tvg");
    QString found;
    int stage = 0;
    EXPECT_EQ(grp()->coGetRPicPath(at("elsewhere/a.tvg"), 0x8000 | 0xF07, found, stage), 0);
    stage = 0;
    EXPECT_EQ(grp()->coGetRPicPath(at("elsewhere/a.tvg"), 0xF07, found, stage), 1);
    EXPECT_EQ(stage, 4);
    EXPECT_EQ(found, inCur);
    stage = 0;
    EXPECT_EQ(grp()->coGetRPicPath(inCur, 0x8000, found, stage), 1);
    EXPECT_EQ(stage, 1);

    CZlEntGrp loose(nullptr, nullptr, nullptr);
    stage = 0;
    EXPECT_EQ(loose.coGetRPicPath(at("elsewhere/a.tvg"), 0xF07, found, stage), 0);
    stage = 0;
    EXPECT_EQ(loose.coGetRPicPath(inCur, 0xF07, found, stage), 1);
}

// A drawing never saved has no first save folder: no relative candidates, the current
// folder still counts. A last save folder equal to the first gives no stage-3 candidate.
TEST_F(RefPathTree, RelativeStagesNeedFirstSaveFolder) {
    touch("Copy/Parts/gear.sy3");
    const QString p = QStringLiteral("C:\\NoSuchOld\\Parts\\gear.sy3");
    QString found;
    folders({}, QStringLiteral("C:\\NoSuchOld\\Plans"), at("Copy/Plans"));
    EXPECT_EQ(grp()->_coGetRPicPathRef(p, 0, found), 0);
    EXPECT_EQ(grp()->_coGetRPicPathRef(p, 1, found), 0);
    int stage = 0;
    EXPECT_EQ(grp()->coGetRPicPath(p, 0xF07, found, stage), 0);

    folders(QStringLiteral("C:\\NoSuchOld\\Plans"), QStringLiteral("C:\\NoSuchOld\\Plans"), at("Copy/Plans"));
    EXPECT_EQ(grp()->_coGetRPicPathRef(p, 0, found), 1);
    EXPECT_EQ(grp()->_coGetRPicPathRef(p, 1, found), 0);
    // Compared with case: a folder differing in case is another folder.
    folders(QStringLiteral("C:\\NoSuchOld\\Plans"), QStringLiteral("c:\\nosuchold\\plans"), at("Copy/Plans"));
    EXPECT_EQ(grp()->_coGetRPicPathRef(p, 1, found), 1);
}

// The common leading folders and the levels the base lies below them.
TEST(RefPathCommon, FolderLengthsAndLevels) {
    struct {
        const char* base;
        const char* folder;
        qsizetype common;
        int levels;
    } rows[] = {
        {"C:\\Work\\Plans", "C:\\Work\\Parts", 7, 1},
        {"C:\\Work", "C:\\Work\\Parts\\Sub", 7, 0},
        {"C:\\Work\\Plans", "C:\\Work", 7, 1},
        {"C:\\Work", "C:\\Workshop\\x", 2, 1},
        {"c:\\WORK\\a\\b", "C:\\work\\c", 7, 2},
        {"/home/u/Work/Plans", "\\home\\u\\Work\\Parts", 12, 1},
        {"C:\\Work", "D:\\Work", 0, 0},
        {"C:\\Work", "C:\\Work", 7, 0},
    };
    for (const auto& r : rows) {
        const QString b = QString::fromUtf8(r.base), f = QString::fromUtf8(r.folder);
        const qsizetype m = zlrefpath::commonFolderLen(b, f);
        EXPECT_EQ(m, r.common) << r.base << " | " << r.folder;
        if (m >= 1) {
            EXPECT_EQ(zlrefpath::levelsBelow(b, m), r.levels) << r.base << " | " << r.folder;
        }
    }
}

// The worked example: base …\Work\Plans, file …\Work\Parts\gear.sy3, current …\Copy\Plans.
TEST_F(RefPathTree, RelativeExampleFindsSiblingFolder) {
    const QString want = touch("Copy/Parts/gear.sy3");
    struct {
        QString base, path;
    } rows[] = {
        {QStringLiteral("C:\\Work\\Plans"), QStringLiteral("C:\\Work\\Parts\\gear.sy3")},
        {QStringLiteral("c:\\WORK\\plans"), QStringLiteral("C:\\Work\\PARTS\\Gear.SY3")},
        {QStringLiteral("/srv/Work/Plans"), QStringLiteral("/srv/Work/Parts/gear.sy3")},
    };
    for (const auto& r : rows) {
        folders(r.base, {}, at("Copy/Plans"));
        QString found;
        ASSERT_EQ(grp()->_coGetRPicPathRef(r.path, 0, found), 1) << r.base.toStdString();
        EXPECT_EQ(found, want);
    }
    // A file with no folder, or sharing nothing with the base, has no relative candidate.
    folders(QStringLiteral("C:\\Work\\Plans"), {}, at("Copy/Plans"));
    QString found;
    EXPECT_EQ(grp()->_coGetRPicPathRef(QStringLiteral("gear.sy3"), 0, found), 0);
    EXPECT_EQ(grp()->_coGetRPicPathRef(QStringLiteral("E:\\Parts\\gear.sy3"), 0, found), 0);
}

// Configured folders: "..\.." from the current folder, ".\", absolute Windows folders, and a
// dot before a letter finding nothing.
TEST_F(RefPathTree, ConfiguredFolderForms) {
    folders({}, {}, winOfRefPath(at("A/B/C")));
    const QString lib = touch("A/Lib/gear.sy3");
    const QString here = touch("A/B/C/x/gear.sy3");
    touch("A/B/C/.x/gear.sy3");
    const QString p = QStringLiteral("Q:\\anything\\GEAR.SY3");
    struct {
        QString folder;
        QString want; // empty: nothing found
    } rows[] = {
        {QStringLiteral("..\\..\\Lib"), lib},
        {QStringLiteral("..\\..\\Lib\\"), lib},
        {QStringLiteral("../../Lib"), lib},
        {QStringLiteral(".\\x"), here},
        {QStringLiteral(".x\\"), {}},
        {QStringLiteral(".x"), {}},
        {QStringLiteral("..x\\"), {}},
        {winOfRefPath(at("A/LIB")), lib},
        {at("A/Lib"), lib},
        {QStringLiteral("..\\..\\..\\..\\..\\..\\..\\..\\..\\..\\..\\..\\..\\..\\..\\..\\Lib"), {}},
    };
    for (const auto& r : rows) {
        QString found;
        EXPECT_EQ(grp()->_coGetRPicPathSrch(p, r.folder, found), r.want.isEmpty() ? 0 : 1) << r.folder.toStdString();
        if (!r.want.isEmpty()) {
            EXPECT_EQ(found, r.want) << r.folder.toStdString();
        }
    }
    // Without a current folder only absolute folders are looked at.
    folders({}, {}, {});
    QString found;
    EXPECT_EQ(grp()->_coGetRPicPathSrch(p, QStringLiteral("..\\..\\Lib"), found), 0);
    EXPECT_EQ(grp()->_coGetRPicPathSrch(p, at("A/Lib"), found), 1);
}

// Stored Windows paths with a drive letter and another case resolve to the local file.
TEST_F(RefPathTree, WindowsPathsResolve) {
    const QString want = touch("Parts/gear.sy3");
    const QString stored[] = {winOfRefPath(at("Parts/gear.sy3")), winOfRefPath(at("PARTS/GEAR.SY3")),
                              at("parts/Gear.Sy3")};
    for (const QString& s : stored) {
        QString found;
        int stage = 0;
        ASSERT_EQ(grp()->coGetRPicPath(s, 0x8000, found, stage), 1) << s.toStdString();
        EXPECT_EQ(stage, 1);
        EXPECT_EQ(found, want);
    }
}

// The drawing's own file is refused at every stage, the first included.
TEST_F(RefPathTree, SelfReferenceIsRefused) {
    class NamedDoc : public CZilDocBase {
    public:
        QString path;
        QString ckGetDocPathName() const override { return path; }
    };
    NamedDoc doc;
    CZlBase* base = doc.thisDbBase();
    auto* ref = new CZlRpict(base->thisEntGrpRoot());
    base->thisEntGrpRoot()->ckInc(ref, 1, 0, nullptr);
    doc.path = touch("Dwg/self.tvg");
    base->ckGetCZlPicInfo()->theZlPathRef().m_str[2] = at("Dwg");
    QString found;
    int stage = 0;
    EXPECT_EQ(ref->thisGrp()->coGetRPicPath(winOfRefPath(at("DWG/SELF.TVG")), 0xF07, found, stage), 0);
    EXPECT_EQ(stage, 9);
    ref->coSetPathRef(doc.path);
    QString path;
    EXPECT_EQ(ref->coGetPathRef(base, path), -2);
    EXPECT_EQ(ref->coUpdateRef(1), -1);
    // Another file of the same folder is found.
    touch("Dwg/other.tvg");
    stage = 0;
    EXPECT_EQ(ref->thisGrp()->coGetRPicPath(at("Dwg/other.tvg"), 0xF07, found, stage), 1);
}

// A file that an enclosing reference shows is refused: A shows B, B shows A again.
TEST_F(RefPathTree, CycleBetweenTwoFilesEnds) {
    const QString a = touch("a.tvg"), b = touch("b.tvg");
    folders({}, {}, m_root);
    m_ref->coSetPathRef(a);
    auto* inA = new CZlRsym(m_ref->thisGrp());
    m_ref->thisGrp()->ckInc(inA, 1, 0, nullptr);
    inA->coSetPathRef(b);
    auto* inB = new CZlRsym(inA->thisGrp());
    inA->thisGrp()->ckInc(inB, 1, 0, nullptr);
    inB->coSetPathRef(winOfRefPath(a).toUpper());

    EXPECT_EQ(inB->coGetRefNest(), 2);
    EXPECT_EQ(inB->thisGrp()->_coChkRefPathRepeated(a), 1);
    EXPECT_EQ(inB->thisGrp()->_coChkRefPathRepeated(b), 1);
    EXPECT_EQ(inA->thisGrp()->_coChkRefPathRepeated(b), 0);
    QString found;
    int stage = 0;
    EXPECT_EQ(inB->thisGrp()->coGetRPicPath(inB->coGetStoredPath(), 0xF07, found, stage), 0);
    EXPECT_EQ(inB->coUpdateRef(1), -1);
    EXPECT_EQ(inB->coGetRefState(), -2);
    stage = 0;
    EXPECT_EQ(inA->thisGrp()->coGetRPicPath(b, 0xF07, found, stage), 1);
}

// The walk below the current folder ends on directory links that loop and keeps its order.
TEST_F(RefPathTree, WalkBelowEndsOnLinkLoops) {
    ASSERT_TRUE(QDir().mkpath(at("Cur/a/b")));
    ASSERT_EQ(::symlink(at("Cur").toLocal8Bit().constData(), at("Cur/a/b/up").toLocal8Bit().constData()), 0);
    ASSERT_EQ(::symlink(".", at("Cur/a/self").toLocal8Bit().constData()), 0);
    folders({}, {}, at("Cur"));
    QString found;
    EXPECT_EQ(grp()->_coGetRPicPathSub(QStringLiteral("C:\\x\\missing.tvg"), found), 0);
    const QString want = touch("Cur/a/b/deep.tvg");
    EXPECT_EQ(grp()->_coGetRPicPathSub(QStringLiteral("C:\\x\\DEEP.tvg"), found), 1);
    EXPECT_EQ(QFileInfo(found).canonicalFilePath(), QFileInfo(want).canonicalFilePath());
    // A file directly in the current folder is stage 4's, not the walk's.
    touch("Cur/top.tvg");
    EXPECT_EQ(grp()->_coGetRPicPathSub(QStringLiteral("top.tvg"), found), 0);
}

// The walk stops at its depth bound instead of following a tree without end.
TEST_F(RefPathTree, WalkBelowIsBounded) {
    QString rel = QStringLiteral("Deep");
    for (int i = 0; i < zlrefpath::kMaxSubDepth + 4; ++i) rel += QStringLiteral("/d");
    touch(rel + QStringLiteral("/far.tvg"));
    touch(QStringLiteral("Deep/d/d/d/near.tvg"));
    folders({}, {}, at("Deep"));
    QString found;
    EXPECT_EQ(grp()->_coGetRPicPathSub(QStringLiteral("near.tvg"), found), 1);
    EXPECT_EQ(grp()->_coGetRPicPathSub(QStringLiteral("far.tvg"), found), 0);
}

// A pipe, a device or a folder named by a drawing is never a candidate, so nothing blocks on
// it: not the search, the time query or the record reader.
TEST_F(RefPathTree, OnlyRegularFilesCount) {
    ASSERT_TRUE(QDir().mkpath(at("f")));
    ASSERT_EQ(::mkfifo(at("f/pipe.tvg").toLocal8Bit().constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkpath(at("f/dir.tvg")));
    for (const QString& p : {at("f/pipe.tvg"), at("f/dir.tvg"), QStringLiteral("/dev/zero")}) {
        QString found;
        int stage = 0;
        EXPECT_EQ(grp()->coGetRPicPath(p, 0x8000, found, stage), 0) << p.toStdString();
        int64_t t = 0;
        EXPECT_EQ(_kGetFileTvTime(p, t), 0);
        m_ref->coSetPathRef(p);
        EXPECT_EQ(m_ref->coUpdateRef(1), -1) << p.toStdString();
    }
    folders({}, {}, at("f"));
    QString found;
    EXPECT_EQ(grp()->_coGetRPicPathSelf(QStringLiteral("C:\\pipe.tvg"), found), 0);
}

// Random nestings of folders: the relative candidate keeps the file's place below the common
// folders, whatever the depth on either side.
TEST_F(RefPathTree, RelativeRandomNestings) {
    uint32_t seed = 12345;
    const auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % uint32_t(n));
    };
    for (int round = 0; round < 25; ++round) {
        const int common = 1 + next(3), baseBelow = next(4), fileBelow = next(4);
        QString oldCommon = QStringLiteral("C:");
        for (int i = 0; i < common; ++i) oldCommon += QStringLiteral("\\c%1").arg(i);
        QString base = oldCommon, file = oldCommon, cur = at(QStringLiteral("r%1").arg(round));
        for (int i = 0; i < baseBelow; ++i) {
            base += QStringLiteral("\\b%1").arg(i);
            cur += QStringLiteral("/b%1").arg(i);
        }
        QString rel;
        for (int i = 0; i < fileBelow; ++i) rel += QStringLiteral("/f%1").arg(i);
        file += QString(rel).replace(u'/', u'\\') + QStringLiteral("\\n.tvg");
        ASSERT_TRUE(QDir().mkpath(cur));
        const QString want = touch(QStringLiteral("r%1").arg(round) + rel + QStringLiteral("/n.tvg"));
        folders(base, {}, cur);
        QString found;
        ASSERT_EQ(grp()->_coGetRPicPathRef(file, 0, found), 1) << base.toStdString() << " " << file.toStdString();
        EXPECT_EQ(found, want);
    }
}
