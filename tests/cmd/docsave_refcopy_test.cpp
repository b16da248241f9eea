// Saving for the older edition a drawing that references a drawing of this edition: the copy
// goes into "<stem>.Refpiw" beside the saved file, never beside the referenced one.

#include "docsave_support.h"

#include "db/core/line.h"
#include "db/special/rpict.h"

#include <QDir>

namespace {

using tvtest::DocSaveTest;
using tvtest::writeBytes;

TEST_F(DocSaveTest, OlderEditionCopiesReferencedDrawingsBesideTheSavedFile) {
    QTemporaryDir parts;
    const QString bolt = parts.filePath(QStringLiteral("bolt.tvg"));
    {
        CZlBase src(1);
        src.thisEntGrpRoot()->ckInc(new CZlLine(_CZlEntAttr(), {0, 0}, {3, 4}), 1, 0, nullptr);
        plat::CMemFile f;
        src.ckWrite(&f);
        ASSERT_TRUE(writeBytes(bolt, QByteArray(reinterpret_cast<const char*>(f.data()), qsizetype(f.GetLength()))));
    }
    CZlEntGrp* root = A->thisEntGrpRoot();
    auto* ref = new CZlRpict(root);
    ref->coSetPathRef(bolt);
    root->ckInc(ref, 1, 0, nullptr);
    A->ckGetDBase()->m_iRevTarget = 10;
    const QString path = file(QStringLiteral("drawing.tvg"));
    ASSERT_TRUE(A->OnSaveDocument(path));
    EXPECT_EQ(tvtest::fileRevision(path), 10);
    const QString copy = file(QStringLiteral("bolt.Refpiw/bolt.piw"));
    EXPECT_TRUE(QFileInfo(copy).isFile());
    EXPECT_EQ(tvtest::fileRevision(copy), 10);
    EXPECT_EQ(QDir(parts.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("bolt.tvg")});
    // The drawing still points at the referenced file.
    EXPECT_EQ(ref->coGetStoredPath(), bolt);
    EXPECT_TRUE(workFiles().isEmpty());
}

} // namespace
