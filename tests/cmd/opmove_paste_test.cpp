// Copying the selection to the system clipboard as a drawing block and pasting it with the
// paste command in another drawing: placed with its lower-left corner on the click, one add
// step whose redo keeps that place, twice pasted twice added; without a block message 3052;
// a damaged block changes nothing.

#include "opmove_support.h"

#include "cmd/ops/core/op_doc.h"
#include "cmd/ops/core/op_select.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

using movetest::MoveTest;

class PasteTest : public MoveTest {
protected:
    void SetUp() override {
        MoveTest::SetUp();
        if (HasFatalFailure()) return;
        // A: two selected lines with the lower-left corner of their extent at (-2, 0).
        addSelectedLines({{{1, 1}, {3, 2}}, {{-2, 0}, {-2, 4}}});
        openSecond();
        if (HasFatalFailure()) return;
        addLine({40, 40}, {50, 40});
    }
    void paste(const tagDVT2D& at) {
        start(new CKOpPaste, 1015);
        clickAt(at);
        spin(30);
    }
    CZlLine* lineIn(CZilDoc* d, int i) const { return dynamic_cast<CZlLine*>(d->thisEntGrpRoot()->ckGetEntAt(i)); }
};

TEST_F(PasteTest, CopiedSelectionLandsWithItsLowerLeftCornerOnTheClick) {
    ASSERT_TRUE(zlclip::copySelection(docA->ckGetDBase()));
    ASSERT_TRUE(zlclip::hasBlock());
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat(zlclip::mimeType()));
    const int steps = undoSteps();
    paste({30, 30});
    CZlEntGrp* g = docB->thisEntGrpRoot();
    ASSERT_EQ(g->ckGetEntCn(), 3);
    EXPECT_NEAR(lineIn(docB, 1)->vs().x, 33, 1e-9);
    EXPECT_NEAR(lineIn(docB, 1)->vs().y, 31, 1e-9);
    EXPECT_NEAR(lineIn(docB, 2)->vs().x, 30, 1e-9);
    EXPECT_NEAR(lineIn(docB, 2)->vs().y, 30, 1e-9);
    EXPECT_EQ(g->ckGetSelCn(), 0) << "the selection is cleared afterwards";
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_TRUE(docB->IsModified());
    spin(30);
    EXPECT_NE(dynamic_cast<CKOpSelect*>(docB->ckGetOperate()), nullptr) << "the default command follows";
    // Undo takes the pasted entities away; redo brings them back where they landed.
    USHORT type = 0;
    ASSERT_TRUE(base()->ckOnEditUndo(type));
    EXPECT_EQ(g->ckGetEntCn(), 1);
    ASSERT_TRUE(base()->ckOnEditRedo(type));
    ASSERT_EQ(g->ckGetEntCn(), 3);
    EXPECT_NEAR(lineIn(docB, 2)->vs().x, 30, 1e-9);
    // Pasting again adds again, at the new click.
    paste({-10, 5});
    ASSERT_EQ(g->ckGetEntCn(), 5);
    EXPECT_NEAR(lineIn(docB, 4)->vs().x, -10, 1e-9);
    EXPECT_NEAR(lineIn(docB, 4)->vs().y, 5, 1e-9);
    // The source is unchanged.
    EXPECT_EQ(docA->thisEntGrpRoot()->ckGetEntCn(), 2);
}

TEST_F(PasteTest, WithoutABlockOrWithADamagedOneNothingChanges) {
    answerBoxes(IDOK);
    struct Case {
        const char* name;
        QByteArray block; // empty: no block, a text
    };
    QByteArray huge("\x14\0\0\0\0\0\0\0\xff\xff\xff\x0f\0\0\0\0", 16);
    const Case cases[] = {{"text only", {}}, {"huge count", huge}, {"truncated header", QByteArray("\x14\0\0", 3)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* data = new QMimeData;
        if (c.block.isEmpty())
            data->setText(QStringLiteral("plain"));
        else
            data->setData(zlclip::mimeType(), c.block);
        QGuiApplication::clipboard()->setMimeData(data);
        const size_t shown = boxes().size();
        const int steps = undoSteps();
        paste({0, 0});
        EXPECT_EQ(docB->thisEntGrpRoot()->ckGetEntCn(), 1);
        EXPECT_EQ(undoSteps(), steps);
        EXPECT_EQ(boxes().size() - shown, c.block.isEmpty() ? 1u : 0u);
        if (c.block.isEmpty() && boxes().size() > shown) EXPECT_EQ(boxes().back().messageId, 3052u);
    }
}

} // namespace
