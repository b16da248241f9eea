// The reference point before a save: save as (57604) and save of the selection (1004) show the
// region to save, take the clicked point (or keep the drawing's own with "基準点利用") and write
// it with the file; the save loop waits for the command's save; undo that leaves nothing to
// save ends the command.

#include "opauto_support.h"

#include "cmd/app/doc.h"
#include "cmd/ops/edit/op_set_vt_ref.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/head_rec.h"
#include "platform/dialogs.h"
#include "platform/file.h"
#include "tests/support/test_env.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

namespace {

// A saved native file read into a new database; null when it cannot be read.
std::unique_ptr<CZlBase> readSaved(const QString& path) {
    plat::CFile file;
    if (!file.Open(path, plat::CFile::modeRead)) return nullptr;
    auto base = std::make_unique<CZlBase>();
    try {
        // Both failure paths, a zero from ckRead and a thrown CException, end in null, and the
        // partly read database is freed by its unique_ptr.
        plat::CArchive ar(&file, plat::CArchive::load);
        if (!base->ckRead(ar, 1, 1, 1)) return nullptr;
    } catch (const plat::CException&) {
        return nullptr;
    }
    return base;
}

// Fixture that swaps the file chooser for a scripted one, so a test can name the target in answer,
// drive the command by clicks and read the written file back.
class SaveRefTest : public opauto::AutoTest {
protected:
    void SetUp() override {
        AutoTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(m_dir.isValid());
        // Counts each request but answers only save requests, and only while answer is not empty.
        // The lambda holds this, so it must not stay installed once the fixture is gone.
        m_prevChooser = plat::setFileChooseHandler([this](const plat::FileChooseRequest& r) {
            ++chooserCalls;
            std::optional<plat::FileChooseAnswer> out;
            if (r.open || answer.isEmpty()) return out;
            out = plat::FileChooseAnswer{{answer}, 0};
            return out;
        });
    }
    void TearDown() override {
        plat::setFileChooseHandler(std::move(m_prevChooser));
        AutoTest::TearDown();
    }
    QString path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    // Null both when no command is current and when the current one has another type, so the tests
    // use it to see the command start and end.
    CKOpSetVtRef* refOp() const { return dynamic_cast<CKOpSetVtRef*>(current()); }
    static tagDVT2D refOf(CZlBase* b) { return b->theZlRef().m_vtBase; }

    // Set before the step that opens the chooser, since the handler reads it only when called.
    QString answer;
    int chooserCalls = 0;

private:
    QTemporaryDir m_dir;
    plat::FileChooseHandler m_prevChooser;
};

TEST_F(SaveRefTest, SaveAsWithoutAFileTakesTheClickedPoint) {
    addLine({-10, -5}, {30, 20});
    answer = path("first.tvg");
    docA->OnFileSaveAs();
    spin(0);
    CKOpSetVtRef* op = refOp();
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->m_bHasFile, 0);
    EXPECT_EQ(op->ckGetRBarDef(), nullptr) << "no bar without a file";
    EXPECT_EQ(op->ckGetSelBarState(), 1);
    EXPECT_EQ(op->ckGetModeNameID(), 10104u);
    EXPECT_EQ(op->ckGetStepMessageID(), 10701u);
    EXPECT_NEAR(op->m_reg.vmin.x, -10, 1e-9);
    EXPECT_NEAR(op->m_reg.vmax.y, 20, 1e-9);
    moveTo({4, 6});
    spin(20);
    view->ckGetScreenImage().save(tvtest::artifactPath(QStringLiteral("opauto_saveas_region.png")));
    // The pointer rested at (4, 6) before, so a saved point of (5, 7) can only come from this
    // click.
    clickAt({5, 7});
    spin(20);
    EXPECT_EQ(chooserCalls, 1);
    EXPECT_EQ(refOp(), nullptr) << "the default command follows the save";
    ASSERT_TRUE(QFileInfo::exists(answer));
    EXPECT_EQ(docA->GetPathName(), answer);
    // Read into a separate database, so the checks see what the file holds, not what docA has in
    // memory.
    std::unique_ptr<CZlBase> saved = readSaved(answer);
    ASSERT_NE(saved, nullptr);
    EXPECT_NEAR(refOf(saved.get()).x, 5, 1e-9);
    EXPECT_NEAR(refOf(saved.get()).y, 7, 1e-9);
    CKDReg2D reg;
    // The extents stay at -10 to 30: entity coordinates are not shifted by the reference point,
    // which would have given -15 to 25 in x.
    ASSERT_TRUE(saved->ckGetReg2DRef(&reg));
    EXPECT_NEAR(reg.vmin.x, -10, 1e-9);
    EXPECT_NEAR(reg.vmax.x, 30, 1e-9);
}

TEST_F(SaveRefTest, KeepButtonSavesWithTheDrawingsReferencePoint) {
    addLine({0, 0}, {10, 10});
    // The path name is what sets this case apart from the test above, where m_bHasFile is 0.
    docA->SetPathName(path("old.tvg"));
    base()->theZlRef().m_vtBase = {7, 9};
    answer = path("kept.tvg");
    docA->OnFileSaveAs();
    spin(0);
    CKOpSetVtRef* op = refOp();
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->m_bHasFile, 1);
    EXPECT_EQ(op->ckGetSelBarState(), 0);
    bindBar();
    QWidget* keep = ctrl(7);
    ASSERT_NE(keep, nullptr) << "the bar has the keep button";
    QTest::mouseClick(keep, Qt::LeftButton, {}, keep->rect().center());
    // The command ends after its save: the bar lets go of it first.
    bar->m_pOperate = nullptr;
    spin(20);
    EXPECT_EQ(chooserCalls, 1);
    std::unique_ptr<CZlBase> saved = readSaved(answer);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(refOf(saved.get()).x, 7.0);
    EXPECT_EQ(refOf(saved.get()).y, 9.0);
}

TEST_F(SaveRefTest, SavedSelectionCarriesTheClickedPoint) {
    // Left unselected to tell the selection from the whole drawing: with this line included,
    // vmin.x would be 0 instead of 20 and the saved count 2.
    addLine({0, 0}, {10, 0});
    const int picked = addLine({20, 5}, {40, 25});
    group()->ckIncSel(picked);
    answer = path("part.tvg");
    docA->OnFileSavesel();
    spin(0);
    CKOpSetVtRef* op = refOp();
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->m_nCmdID, 1004);
    EXPECT_EQ(op->ckGetModeNameID(), 10105u);
    EXPECT_NEAR(op->m_reg.vmin.x, 20, 1e-9);
    EXPECT_NEAR(op->m_reg.vmax.y, 25, 1e-9);
    clickAt({21, 6});
    spin(20);
    std::unique_ptr<CZlBase> saved = readSaved(answer);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->thisEntGrpRoot()->ckGetEntCn(), 1);
    EXPECT_NEAR(refOf(saved.get()).x, 21, 1e-9);
    EXPECT_NEAR(refOf(saved.get()).y, 6, 1e-9);
}

TEST_F(SaveRefTest, UndoingTheOnlySelectedEntityEndsTheCommand) {
    const int only = addLine({0, 0}, {10, 10});
    group()->ckIncSel(only);
    docA->OnFileSavesel();
    spin(0);
    ASSERT_NE(refOp(), nullptr);
    // Undoes the addLine, which takes away the one selected entity while the command still waits
    // for its point.
    undo();
    spin(20);
    EXPECT_EQ(entityCount(), 0);
    EXPECT_EQ(refOp(), nullptr);
    EXPECT_EQ(chooserCalls, 0);
}

// The save loop starts the command and waits: the save's result ends the wait; a right click
// before the point answers 0 and writes nothing.
TEST_F(SaveRefTest, SaveLoopGetsTheCommandsResult) {
    addLine({0, 0}, {10, 10});
    struct Case {
        Qt::MouseButton button;
        int result;
    };
    // The right click writes nothing, so the left-click round after it still starts from an
    // unsaved document.
    const Case cases[] = {{Qt::RightButton, 0}, {Qt::LeftButton, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.button));
        answer = path(c.result ? "loop1.tvg" : "loop0.tvg");
        // Must be queued before the loop is called, because that call returns only after the
        // command ends; the zero timer fires inside the nested wait and clicks there.
        whileWaiting([&] {
            EXPECT_NE(refOp(), nullptr);
            clickAt({2, 3}, c.button);
        });
        EXPECT_EQ(docA->_OnFileSaveLoop(), c.result);
        spin(20);
        EXPECT_EQ(QFileInfo::exists(answer), c.result == 1);
    }
}

} // namespace
