// A symbol file holding a markup among its members (written by the drawing writer, since the
// symbol writer keeps only the construction-line bit of a member's flags): the symbol child
// document places the symbol without the markup.

#include "opsymb_support.h"

#include "cmd/app/app.h"
#include "db/core/line.h"
#include "db/special/block.h"

#include <functional>

namespace {

using symbtest::SymbTest;

// A symbol file of a symbol with two lines and a markup line as its members.
bool writeSymbolFileWithMarkup(const QString& path) {
    CZlBase db(1);
    CZlEntGrp* root = db.thisEntGrpRoot();
    auto* symb = new CZlSymb();
    symb->m_strName = QStringLiteral("mk");
    root->ckInc(symb, 1, 0, nullptr);
    for (double y : {0.0, 5.0, 10.0}) {
        auto* e = new CZlLine(_CZlEntAttr(), {0, y}, {10, y});
        e->m_wLayer = 1;
        e->m_byLType = 1;
        if (y == 5.0) e->SetMarkupBit();
        root->ckInc(e, 1, 0, nullptr);
    }
    return symbtest::writeDrawingFile(db, path);
}

} // namespace

TEST_F(SymbTest, SymbolChildLeavesTheMarkupOut) {
    const QString path = file(QStringLiteral("marked.syd"));
    ASSERT_TRUE(writeSymbolFileWithMarkup(path));
    // The mark is in the file.
    const symbtest::SymbFileBack back = symbtest::readSymbFile(path);
    ASSERT_TRUE(back.db);
    ASSERT_NE(back.symb, nullptr);
    ASSERT_EQ(back.members, 3);
    int markedInFile = 0;
    for (int i = 0; i < back.db->thisEntGrpRoot()->ckGetEntCn(); ++i)
        markedInFile += back.db->thisEntGrpRoot()->ckGetEntAt(i)->IsMarkuped();
    ASSERT_EQ(markedInFile, 1);

    CZilApp* app = ckGetZilApp();
    const int docs = app->ckGetDocCn();
    ASSERT_EQ(app->ckOpenSymbolFile(path, doc), 1);
    CZilDoc* child = app->ckGetDocument(docs);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->ckGetChildStatus(), 4);
    CZlEntGrp* g = child->thisEntGrp();
    EXPECT_EQ(g->ckGetMarkupCn(), 0);
    // The symbol comes in as a block of its members.
    int marked = 0, lines = 0;
    const std::function<void(CZlEntGrp*)> count = [&](CZlEntGrp* grp) {
        for (int i = 0; i < grp->ckGetEntCn(); ++i) {
            CZlEnt* e = grp->ckGetEntAt(i);
            marked += e->IsMarkuped();
            lines += e->ckType() == 1;
            if (CZlBlock* blk = CZlBlock::s_ckAsBlock(e)) count(blk->thisGrp());
        }
    };
    count(g);
    EXPECT_EQ(marked, 0);
    EXPECT_EQ(lines, 2);
}
