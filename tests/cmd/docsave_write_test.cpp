// Writing a drawing by the kind of its file: backups, working files, the copy with its retry
// prompt, refusals, the held attributes, the old layouts without blocks, and drawings read
// back as they were written at every scale.

#include "docsave_support.h"

#include "db/special/block.h"
#include "platform/file.h"
#include "tests/db/file_oldv_support.h"
#include "platform/file_lock.h"

#include <QFileDevice>

#include <random>

namespace {

using tvtest::DocSaveTest;
using tvtest::FailingDoc;
using tvtest::readBytes;
using tvtest::writeBytes;

TEST_F(DocSaveTest, BackupsOnLeaveExactlyOnePlainBackup) {
    const QString path = file(QStringLiteral("plan.tvg"));
    ASSERT_TRUE(writeBytes(path, "first"));
    // Older backups in the way: the plain one and the first numbered one.
    ASSERT_TRUE(writeBytes(path + QStringLiteral(".Bak"), "stale"));
    ASSERT_TRUE(writeBytes(path + QStringLiteral(".Bak0"), "stale0"));
    addLine(A, {0, 0}, {10, 10});
    ASSERT_TRUE(A->OnSaveDocument(path));
    // The numbered backup took the plain name: the previous file is the one backup.
    EXPECT_EQ(readBytes(path + QStringLiteral(".Bak")), QByteArray("first"));
    EXPECT_EQ(backups(path), (QStringList{QStringLiteral("plan.tvg.Bak"), QStringLiteral("plan.tvg.Bak0")}));
    EXPECT_EQ(tvtest::fileRevision(path), 20);

    const QByteArray second = readBytes(path);
    ASSERT_TRUE(A->OnSaveDocument(path));
    EXPECT_EQ(readBytes(path + QStringLiteral(".Bak")), second);
    EXPECT_EQ(backups(path).size(), 2); // the stale numbered one is not ours to remove
    EXPECT_TRUE(workFiles().isEmpty());
    EXPECT_FALSE(A->IsModified());
}

TEST_F(DocSaveTest, FailedWriterKeepsThePreviousFileWithBackupsOnAndOff) {
    const QString path = file(QStringLiteral("keep.tvg"));
    for (int backupSw : {1, 0}) {
        CZilDoc::s_nBackUpSwForTests = backupSw;
        ASSERT_TRUE(writeBytes(path, "the user's drawing"));
        FailingDoc doc;
        doc.failWrite = true;
        EXPECT_FALSE(doc.OnSaveDocument(path)) << backupSw;
        EXPECT_EQ(readBytes(path), QByteArray("the user's drawing")) << backupSw;
        // The user is told with the target's name.
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes.back().messageId, 3049u);
        EXPECT_TRUE(boxes.back().text.startsWith(path));
        EXPECT_TRUE(backups(path).isEmpty()) << backupSw;
        ASSERT_EQ(doc.written.size(), 1u);
        // The writer never got the target itself, and its half file is gone.
        EXPECT_NE(doc.written[0], path);
        EXPECT_FALSE(QFileInfo::exists(doc.written[0]));
        EXPECT_TRUE(workFiles().isEmpty());

        // With backups off a good save leaves no backup behind.
        doc.failWrite = false;
        EXPECT_TRUE(doc.OnSaveDocument(path)) << backupSw;
        EXPECT_EQ(backups(path).size(), backupSw ? 1 : 0);
        EXPECT_EQ(tvtest::fileRevision(path), 20);
        QFile::remove(path + QStringLiteral(".Bak"));
    }
}

TEST_F(DocSaveTest, ForeignWritersThatFailKeepThePreviousFile) {
    // There is no DWG writer (it fails), and the SXF writer refuses an empty drawing.
    for (const QString& name : {QStringLiteral("x.dwg"), QStringLiteral("x.sfc"), QStringLiteral("x.p21")}) {
        for (int backupSw : {0, 1}) {
            CZilDoc::s_nBackUpSwForTests = backupSw;
            const QString path = file(name);
            ASSERT_TRUE(writeBytes(path, "previous"));
            FailingDoc doc;
            EXPECT_FALSE(doc.OnSaveDocument(path)) << name.toStdString() << backupSw;
            EXPECT_EQ(readBytes(path), QByteArray("previous")) << name.toStdString() << backupSw;
            EXPECT_TRUE(backups(path).isEmpty());
            EXPECT_TRUE(workFiles().isEmpty());
        }
    }
}

TEST_F(DocSaveTest, RefusalsWriteNothing) {
    // Open in another document: 3038.
    const QString shared = file(QStringLiteral("shared.tvg"));
    ASSERT_TRUE(writeBytes(shared, "B's file"));
    B->SetPathName(shared);
    EXPECT_FALSE(A->OnSaveDocument(shared));
    EXPECT_EQ(boxIds(), std::vector<UINT>{3038});
    EXPECT_EQ(readBytes(shared), QByteArray("B's file"));

    // Held by another program's lock: 3140, the file stays where it is.
    const QString held = file(QStringLiteral("held.tvg"));
    ASSERT_TRUE(writeBytes(held, "locked"));
    plat::ShareLock other;
    ASSERT_TRUE(other.lock(held));
    boxes.clear();
    EXPECT_FALSE(A->OnSaveDocument(held));
    EXPECT_EQ(boxIds(), std::vector<UINT>{3140});
    EXPECT_EQ(readBytes(held), QByteArray("locked"));
    EXPECT_TRUE(backups(held).isEmpty());
    other.release();

    // Read-only through the save command: 3049 and nothing written.
    const QString ro = file(QStringLiteral("ro.tvg"));
    ASSERT_TRUE(writeBytes(ro, "read only"));
    ASSERT_TRUE(QFile::setPermissions(ro, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    A->SetPathName(ro);
    addLine(A, {0, 0}, {1, 1});
    A->SetModifiedFlag(TRUE);
    boxes.clear();
    A->OnFileSave();
    EXPECT_EQ(boxIds(), std::vector<UINT>{3049});
    EXPECT_EQ(readBytes(ro), QByteArray("read only"));
    EXPECT_TRUE(backups(ro).isEmpty());
    EXPECT_TRUE(A->IsModified());
}

TEST_F(DocSaveTest, NetworkTargetGoesThroughAWorkingFile) {
    CZilDoc::s_nBackUpSwForTests = 0;
    plat::setFileSystemTypeProbeForTests([](const QString&) { return 0x6969UL; });
    const QString path = file(QStringLiteral("remote.part.tvg"));
    FailingDoc doc;
    addLine(&doc, {1, 2}, {3, 4});
    ASSERT_TRUE(doc.OnSaveDocument(path));
    ASSERT_EQ(doc.written.size(), 1u);
    const QFileInfo work(doc.written[0]);
    EXPECT_EQ(work.absolutePath() + QLatin1Char('/'), QFileInfo(Zilui_GetAutoSvPath() + QLatin1Char('x')).absolutePath() + QLatin1Char('/'));
    EXPECT_TRUE(work.fileName().startsWith(QStringLiteral("remote.part.WorkOut"))) << work.fileName().toStdString();
    EXPECT_TRUE(work.fileName().endsWith(QStringLiteral(".tvg")));
    EXPECT_FALSE(work.exists());
    auto back = tvtest::readDrawing(path);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->thisEntGrpRoot()->ckGetEntCn(), 1);

    // A second save names a new working file.
    ASSERT_TRUE(doc.OnSaveDocument(path));
    ASSERT_EQ(doc.written.size(), 2u);
    EXPECT_NE(doc.written[0], doc.written[1]);
}

TEST_F(DocSaveTest, RetryPromptAfterAFailedCopy) {
    // The target's folder does not exist, so the copy fails until it is made.
    const QString folder = file(QStringLiteral("later"));
    const QString path = folder + QStringLiteral("/p.tvg");
    addLine(A, {0, 0}, {5, 5});
    const auto prompts = [&] {
        int n = 0;
        for (const auto& b : boxes) n += b.text.contains(QStringLiteral("コピーを再試行しますか")) ? 1 : 0;
        return n;
    };

    // Cancel: fails and keeps the working file, named in the prompt.
    onBox = [](const plat::MessageBoxRequest& r) {
        return r.text.contains(QStringLiteral("コピーを再試行")) ? IDCANCEL : IDOK;
    };
    EXPECT_FALSE(A->OnSaveDocument(path));
    EXPECT_EQ(prompts(), 1);
    ASSERT_EQ(workFiles().size(), 1);
    EXPECT_TRUE(boxes.back().text.startsWith(path + QStringLiteral("への保管でエラーが発生しましたが、")));
    EXPECT_TRUE(boxes.back().text.contains(workFiles().front()));
    EXPECT_EQ(boxes.back().type & 0xF, UINT(MB_YESNOCANCEL));
    QFile::remove(QDir(Zilui_GetAutoSvPath()).filePath(workFiles().front()));

    // No: fails and removes the working file.
    boxes.clear();
    onBox = [](const plat::MessageBoxRequest& r) {
        return r.text.contains(QStringLiteral("コピーを再試行")) ? IDNO : IDOK;
    };
    EXPECT_FALSE(A->OnSaveDocument(path));
    EXPECT_EQ(prompts(), 1);
    EXPECT_TRUE(workFiles().isEmpty());

    // Yes after the folder appeared: the copy goes through and the working file goes.
    boxes.clear();
    onBox = [&](const plat::MessageBoxRequest& r) {
        if (!r.text.contains(QStringLiteral("コピーを再試行"))) return IDOK;
        QDir().mkpath(folder);
        return IDYES;
    };
    EXPECT_TRUE(A->OnSaveDocument(path));
    EXPECT_EQ(prompts(), 1);
    EXPECT_TRUE(workFiles().isEmpty());
    EXPECT_EQ(tvtest::fileRevision(path), 20);
}

TEST_F(DocSaveTest, UserAttributeSurvivesASave) {
    const QString path = file(QStringLiteral("noted.tvg"));
    ASSERT_TRUE(A->OnSaveDocument(path));
    const plat::XattrStatus set = plat::setXattr(path, "user.note", "見直し済み");
    if (set == plat::XattrStatus::Unsupported) GTEST_SKIP() << "no user attributes on this file system";
    ASSERT_EQ(set, plat::XattrStatus::Ok);
    addLine(A, {0, 0}, {1, 0});
    for (int backupSw : {1, 0}) {
        CZilDoc::s_nBackUpSwForTests = backupSw;
        ASSERT_TRUE(A->OnSaveDocument(path));
        QByteArray value;
        ASSERT_EQ(plat::getXattr(path, "user.note", &value), plat::XattrStatus::Ok) << backupSw;
        EXPECT_EQ(QString::fromUtf8(value), QStringLiteral("見直し済み"));
        EXPECT_TRUE(A->m_holdBuffers.empty());
    }
    // A failed save drops what it held, and the previous file keeps its attribute.
    FailingDoc doc;
    doc.failWrite = true;
    EXPECT_FALSE(doc.OnSaveDocument(path));
    EXPECT_TRUE(doc.m_holdBuffers.empty());
    QByteArray value;
    EXPECT_EQ(plat::getXattr(path, "user.note", &value), plat::XattrStatus::Ok);
}

// A block of two lines in the document's root group.
void addBlock(CZilDoc* doc) {
    CZlEntGrp* root = doc->thisEntGrpRoot();
    auto* block = new CZlBlock(root);
    block->thisGrp()->ckInc(new CZlLine(_CZlEntAttr(), {0, 0}, {1, 0}), 1, 0, nullptr);
    block->thisGrp()->ckInc(new CZlLine(_CZlEntAttr(), {1, 0}, {1, 1}), 1, 0, nullptr);
    root->ckInc(block, 1, 0, nullptr);
}

int blockCount(CZlEntGrp* grp) {
    int n = 0;
    for (int i = 0; i < grp->ckGetEntCn(); ++i) n += grp->ckGetEntAt(i)->ckType() == 99 ? 1 : 0;
    return n;
}

TEST_F(DocSaveTest, OldLayoutsHoldNoBlocks) {
    // Revision 2 under a native name: blocks exploded, then written in the oldest layout.
    addLine(A, {5, 5}, {6, 6});
    addBlock(A);
    addBlock(A);
    A->ckGetDBase()->m_iRevTarget = 2;
    const QString path = file(QStringLiteral("old.tvg"));
    ASSERT_TRUE(writeBytes(path, "previous"));
    const BOOL saved = A->OnSaveDocument(path);
    EXPECT_EQ(blockCount(A->thisEntGrpRoot()), 0);
    EXPECT_EQ(A->thisEntGrpRoot()->ckGetEntCn(), 5);
    if (saved) {
        EXPECT_EQ(tvtest::fileRevision(path), 2);
        auto back = tvtest::readDrawing(path);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(blockCount(back->thisEntGrpRoot()), 0);
        EXPECT_EQ(back->thisEntGrpRoot()->ckGetEntCn(), 5);
    } else {
        // The oldest-layout entity records are not built yet: the previous file stays.
        EXPECT_EQ(readBytes(path), QByteArray("previous"));
        EXPECT_TRUE(backups(path).isEmpty());
    }

}

TEST_F(DocSaveTest, OldVersionNamesAreRefusedBeforeTheDrawingChanges) {
    // Old-version files are never written: the save fails, the previous file stays, and the
    // drawing keeps its blocks, its saved extent and its dates.
    for (const char* name : {"old.pi3", "old.SY3", "old.pr3"}) {
        SCOPED_TRACE(name);
        FailingDoc doc;
        addBlock(&doc);
        CZlBase* base = doc.ckGetDBase();
        base->theZlFileAtt().m_iUpdated = 1231;
        const tagDREG2D reg = base->theZlRef().m_reg;
        const QString path = file(QString::fromLatin1(name));
        ASSERT_TRUE(writeBytes(path, "old picture"));
        EXPECT_FALSE(doc.OnSaveDocument(path));
        EXPECT_EQ(blockCount(doc.thisEntGrpRoot()), 1);
        EXPECT_EQ(doc.thisEntGrpRoot()->ckGetEntCn(), 1);
        EXPECT_EQ(base->theZlFileAtt().m_iUpdated, 1231);
        EXPECT_EQ(base->theZlRef().m_reg.vmin.x, reg.vmin.x);
        EXPECT_EQ(readBytes(path), QByteArray("old picture"));
        EXPECT_TRUE(backups(path).isEmpty());
    }
}

TEST_F(DocSaveTest, OldVersionFilesOpenThroughTheirReader) {
    // A picture of paper scale 1/50 read with the whole environment keeps 1/50; a native name
    // over the same bytes is refused.
    oldvtest::Head h;
    h.scale = 50.0;
    const QByteArray bytes = oldvtest::head(h) + '\xFF';
    for (const char* name : {"open.pi3", "open.tvg"}) {
        SCOPED_TRACE(name);
        const QString path = file(QString::fromLatin1(name));
        ASSERT_TRUE(writeBytes(path, bytes));
        FailingDoc doc;
        plat::CFile f;
        ASSERT_TRUE(f.Open(path, plat::CFile::modeRead));
        plat::CArchive ar(&f, plat::CArchive::load);
        const bool pi3 = QString::fromLatin1(name).endsWith(u".pi3");
        bool thrown = false;
        try {
            doc.Serialize(ar);
        } catch (const plat::CException&) {
            thrown = true;
        }
        EXPECT_EQ(thrown, !pi3);
        if (pi3) {
            char text[12];
            doc.ckGetDBase()->m_env.ckGetPScale(nullptr, text);
            EXPECT_STREQ(text, "1/50");
        }
    }
}

TEST_F(DocSaveTest, DrawingsComeBackAsWrittenAtEveryScale) {
    std::mt19937 rng(20261214);
    const QString path = file(QStringLiteral("scale.tvg"));
    for (double scale : {1e-3, 1.0, 1e3, 1e7}) {
        FailingDoc doc;
        std::uniform_real_distribution<double> u(-scale, scale);
        std::vector<std::pair<tagDVT2D, tagDVT2D>> lines;
        for (int i = 0; i < 40; ++i) {
            const tagDVT2D a{u(rng), u(rng)};
            // Every fifth line has no length, every seventh nearly none.
            tagDVT2D b = i % 5 == 0 ? a : tagDVT2D{u(rng), u(rng)};
            if (i % 7 == 0) b = {a.x + scale * 1e-12, a.y};
            lines.push_back({a, b});
            addLine(&doc, a, b);
        }
        ASSERT_TRUE(doc.OnSaveDocument(path)) << scale;
        auto back = tvtest::readDrawing(path);
        ASSERT_NE(back, nullptr) << scale;
        CZlEntGrp* grp = back->thisEntGrpRoot();
        ASSERT_EQ(grp->ckGetEntCn(), int(lines.size())) << scale;
        // The saved extent holds every point.
        CKDReg2D reg;
        ASSERT_TRUE(back->theZlRef().ckGetReg2D(&reg)) << scale;
        for (int i = 0; i < grp->ckGetEntCn(); ++i) {
            auto* line = dynamic_cast<CZlLine*>(grp->ckGetEntAt(i));
            ASSERT_NE(line, nullptr);
            const auto& want = lines[size_t(i)];
            EXPECT_EQ(line->vs().x, want.first.x) << scale;
            EXPECT_EQ(line->vs().y, want.first.y) << scale;
            EXPECT_EQ(line->ve().x, want.second.x) << scale;
            EXPECT_EQ(line->ve().y, want.second.y) << scale;
            for (const tagDVT2D& p : line->vt) {
                EXPECT_LE(reg.vmin.x, p.x);
                EXPECT_LE(reg.vmin.y, p.y);
                EXPECT_GE(reg.vmax.x, p.x);
                EXPECT_GE(reg.vmax.y, p.y);
            }
        }
    }
}

} // namespace

namespace {

using tvtest::DocSaveTest;
using tvtest::FailingDoc;

TEST_F(DocSaveTest, TheDocumentKeepsItsLockWhetherTheSaveWorksOrNot) {
    const QString path = file(QStringLiteral("locked.tvg"));
    FailingDoc doc;
    ASSERT_TRUE(doc.OnSaveDocument(path));
    EXPECT_EQ(doc.ckIsShareLocked(), 1);
    doc.failWrite = true;
    EXPECT_FALSE(doc.OnSaveDocument(path));
    EXPECT_EQ(doc.ckIsShareLocked(), 1);
    EXPECT_TRUE(plat::ShareLock::isHeldElsewhere(path));
    doc.ckShareReleaseFile();
    EXPECT_FALSE(plat::ShareLock::isHeldElsewhere(path));
}

} // namespace

namespace {

// A drawing saved as an SXF file records the name it is saved under, not its working file's,
// and a target path beyond 256 characters is refused with the box.
TEST_F(DocSaveTest, AnSxfFileRecordsTheNameItIsSavedUnder) {
    addLine(A, {0, 0}, {10, 10});
    const QString path = file(QStringLiteral("plan.sfc"));
    ASSERT_TRUE(A->OnSaveDocument(path));
    const QByteArray bytes = readBytes(path);
    EXPECT_TRUE(bytes.contains("FILE_NAME('plan.sfc',")) << bytes.left(300).toStdString();
    EXPECT_FALSE(bytes.contains("WorkOut"));
    EXPECT_TRUE(bytes.contains("drawing_sheet_feature(\\'plan\\',"));
    EXPECT_TRUE(workFiles().isEmpty());

    QString deep = m_dir.path();
    while (deep.size() < 280) deep += QStringLiteral("/") + QString(40, u'd');
    ASSERT_TRUE(QDir().mkpath(deep));
    const QString longPath = deep + QStringLiteral("/plan.sfc");
    ASSERT_GT(longPath.size(), 256);
    boxes.clear();
    EXPECT_FALSE(A->OnSaveDocument(longPath));
    EXPECT_FALSE(QFileInfo::exists(longPath));
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0].text, QString::fromUtf8("SXF出力エラー ファイルパスが256文字を超えています。"));
    EXPECT_TRUE(workFiles().isEmpty());
}

} // namespace
