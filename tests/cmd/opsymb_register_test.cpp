// The block and symbol registration command (1024, 1191-1194) through clicks, the bar and the
// save dialog.

#include "opsymb_support.h"

#include "db/core/head_rec.h"
#include "db/core/prop.h"
#include "tests/support/test_env.h"
#include "platform/fs_kind.h"
#include "ui/settings/ui_file_ops.h"
#include "ui/settings/ui_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace {

constexpr double kSymbPi = 3.14159265358979323846;
using symbtest::FileAnswers;
using symbtest::SymbTest;

class SymbRegTest : public SymbTest {
protected:
    // Two lines and a circle-free figure at a scale: a horizontal and a vertical line.
    void twoLines(double s) {
        addLine({0, 0}, {10 * s, 0});
        addLine({0, 0}, {0, 10 * s});
    }
    CZlBlock* blockAt(int i) const { return CZlBlock::s_ckAsBlock(entity(i)); }
};

// 1191: the selection becomes a symbol file named by the file name up to the first dot, with
// the clicked base point; the drawing's head texts and properties are as before, and the
// command returns to the selection.
TEST_F(SymbRegTest, SymbolFileFromTheSelectionKeepsTheDrawingsHead) {
    addLine({0, 0}, {10, 0});
    addLine({0, 0}, {0, 10});
    CZlFileAtt& att = base()->theZlFileAtt();
    const QString project = QStringLiteral("PRJ");
    std::copy(project.utf16(), project.utf16() + project.size() + 1, att.m_szProject);
    att.m_iCreated = 20200101;
    base()->m_prop.ckAddItem(u"K", u"V");
    const int props = base()->m_prop.ckGetCn();
    selectAt({{5, 0}, {0, 5}});
    ASSERT_EQ(group()->ckGetSelCn(), 2);
    CKOpSaveSymb* op = startSymb(ID_SYMB_REG);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->ckGetPoint(), CKOpSaveSymb::kStepBase);
    QString prompt;
    op->ckGetStepMessage(prompt);
    EXPECT_EQ(prompt, QStringLiteral("基準点を指定して下さい"));
    FileAnswers answers;
    const QString path = file(QStringLiteral("bolt.m8.syd"));
    answers.add(path);
    clickAt({2, 3});
    spin(20);
    ASSERT_EQ(answers.requests.size(), 1u);
    EXPECT_FALSE(answers.requests[0].open);
    EXPECT_EQ(answers.requests[0].title, QStringLiteral("ｼﾝﾎﾞﾙ登録"));
    ASSERT_TRUE(QFileInfo::exists(path));
    const symbtest::SymbFileBack back = symbtest::readSymbFile(path);
    ASSERT_TRUE(back.db);
    ASSERT_NE(back.symb, nullptr);
    EXPECT_EQ(back.symb->m_strName, QStringLiteral("bolt"));
    EXPECT_DOUBLE_EQ(back.symb->m_vtIns.x, 2.0);
    EXPECT_DOUBLE_EQ(back.symb->m_vtIns.y, 3.0);
    EXPECT_EQ(back.members, 2);
    EXPECT_EQ(back.db->m_prop.ckGetCn(), 0);
    EXPECT_EQ(back.db->theZlFileAtt().m_szProject[0], 0);
    // The drawing's own head is as it was.
    EXPECT_EQ(QString::fromUtf16(att.m_szProject), project);
    EXPECT_EQ(att.m_iCreated, 20200101);
    EXPECT_EQ(base()->m_prop.ckGetCn(), props);
    EXPECT_EQ(base()->m_iRevTarget, 20);
    EXPECT_EQ(entityCount(), 2);
    EXPECT_NE(dynamic_cast<CKOpSaveSymb*>(current()), op);
}

// The filter index chooses the revision (third entry: 18); an overwritten file keeps its first
// date and a new one gets today's in both dates; ".sy3" is refused with 3063 and the dialog
// opens again.
TEST_F(SymbRegTest, RevisionFirstDateAndOldFormatRefused) {
    twoLines(1);
    const QString path = file(QStringLiteral("part.syd"));
    {
        selectAt({{5, 0}, {0, 5}});
        startSymb(ID_SYMB_REG);
        FileAnswers answers;
        answers.add(path, 2);
        clickAt({0, 0});
        spin(20);
    }
    CZlFileAtt first;
    std::string rev;
    ASSERT_TRUE(_kLoadZlFileAtt(path, &first, nullptr, &rev));
    EXPECT_EQ(first.m_iCreated, GetCurrentDate());
    EXPECT_EQ(first.m_iUpdated, GetCurrentDate());
    const symbtest::SymbFileBack back = symbtest::readSymbFile(path);
    ASSERT_TRUE(back.db);
    EXPECT_EQ(back.db->m_iRevFile, 18);
    // Overwrite: the first date of the file on disk stays.
    CZlFileAtt old = first;
    old.m_iCreated = 1010203;
    ASSERT_TRUE(_kSaveZlFileAtt(path, &old, nullptr, 18));
    {
        selectAt({{5, 0}, {0, 5}});
        startSymb(ID_SYMB_REG);
        FileAnswers answers;
        answers.add(file(QStringLiteral("part.sy3")));
        answers.add(path);
        answerBoxes(IDOK);
        clickAt({1, 1});
        spin(20);
        EXPECT_EQ(answers.requests.size(), 2u);
        ASSERT_FALSE(boxes().empty());
        EXPECT_TRUE(boxes().back().text.contains(QStringLiteral("有効な図形要素が存在しません")));
        EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("part.sy3"))));
    }
    CZlFileAtt second;
    ASSERT_TRUE(_kLoadZlFileAtt(path, &second, nullptr, nullptr));
    EXPECT_EQ(second.m_iCreated, 1010203);
}

// The drawing's head (texts, properties, dates, revision, symbol base point) reads the same
// while the save dialog is open (what a save or an autosave meanwhile would store) and after
// it, whether the dialog is answered, cancelled, refused (".sy3") or the write fails.
TEST_F(SymbRegTest, DrawingHeadUntouchedWhileTheDialogIsOpen) {
    twoLines(1);
    CZlFileAtt& att = base()->theZlFileAtt();
    const QString project = QStringLiteral("PRJ");
    std::copy(project.utf16(), project.utf16() + project.size() + 1, att.m_szProject);
    att.m_iCreated = 20200101;
    base()->m_prop.ckAddItem(u"K", u"V");
    base()->theZlRef().m_vtBase = {-7.0, 9.0};
    const int props = base()->m_prop.ckGetCn();
    const int rev = base()->m_iRevTarget;
    const auto same = [&](const char* when) {
        EXPECT_EQ(QString::fromUtf16(att.m_szProject), project) << when;
        EXPECT_EQ(att.m_iCreated, 20200101) << when;
        EXPECT_EQ(base()->m_prop.ckGetCn(), props) << when;
        EXPECT_EQ(base()->m_iRevTarget, rev) << when;
        EXPECT_DOUBLE_EQ(base()->theZlRef().m_vtBase.x, -7.0) << when;
    };
    const QString blocker = file(QStringLiteral("plain"));
    {
        QFile f(blocker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    struct Case {
        const char* name;
        std::vector<QString> answers;
    } cases[] = {
        {"ok", {file(QStringLiteral("head.syd"))}},
        {"cancel", {}},
        {"refused then ok", {file(QStringLiteral("head.sy3")), file(QStringLiteral("head2.syd"))}},
        {"write error", {blocker + QStringLiteral("/x.syd")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        selectAt({{5, 0}, {0, 5}});
        ASSERT_NE(startSymb(ID_SYMB_REG), nullptr);
        FileAnswers answers;
        for (const QString& a : c.answers) answers.add(a);
        int seen = 0;
        answers.onAsk = [&] {
            ++seen;
            same("during the dialog");
        };
        answerBoxes(IDOK);
        clickAt({1, 1});
        spin(20);
        EXPECT_GE(seen, 1);
        same("after");
    }
}

// A target on a network share ("cifs"): the file is written as "part.WorkOut.syd" in the
// autosave folder ("part.WorkOut0.syd" when that is taken) and copied; a copy that fails asks,
// and cancel keeps the working file, no deletes it; the target is never written in part.
TEST_F(SymbRegTest, NetworkTargetGoesThroughAWorkingFile) {
    twoLines(1);
    const QString autosave = Zilui_GetAutoSvPath();
    ASSERT_FALSE(autosave.isEmpty());
    ASSERT_TRUE(QDir().mkpath(autosave));
    plat::setFolderFileSystemNameProbe([](const QString&) { return QByteArray("cifs"); });
    const QString working = QDir(autosave).filePath(QStringLiteral("part.WorkOut.syd"));
    const QString working0 = QDir(autosave).filePath(QStringLiteral("part.WorkOut0.syd"));
    QFile::remove(working);
    QFile::remove(working0);
    // Copied: the target holds the symbol, the working file is gone.
    const QString path = file(QStringLiteral("part.syd"));
    std::vector<QString> seenWork;
    {
        selectAt({{5, 0}, {0, 5}});
        ASSERT_NE(startSymb(ID_SYMB_REG), nullptr);
        FileAnswers answers;
        answers.add(path);
        clickAt({0, 0});
        spin(20);
    }
    ASSERT_TRUE(QFileInfo::exists(path));
    EXPECT_NE(symbtest::readSymbFile(path).symb, nullptr);
    EXPECT_FALSE(QFileInfo::exists(working));
    // A taken working name gives "WorkOut0"; a target that cannot be written (a folder of that
    // name) asks: cancel keeps the working file, no deletes it.
    {
        QFile f(working);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString blocked = file(QStringLiteral("sub/part.syd"));
    ASSERT_TRUE(QDir().mkpath(blocked));
    for (int answer : {IDCANCEL, IDNO}) {
        SCOPED_TRACE(answer);
        selectAt({{5, 0}, {0, 5}});
        ASSERT_NE(startSymb(ID_SYMB_REG), nullptr);
        FileAnswers answers;
        answers.add(blocked);
        answerBoxes(answer);
        const size_t before = boxes().size();
        clickAt({0, 0});
        spin(20);
        ASSERT_GT(boxes().size(), before);
        EXPECT_TRUE(boxes().back().text.contains(QStringLiteral("への保管でエラーが発生しましたが、")));
        EXPECT_TRUE(boxes().back().text.contains(QStringLiteral("part.WorkOut0.syd")));
        EXPECT_EQ(boxes().back().type & 0xF, UINT(MB_YESNOCANCEL));
        EXPECT_EQ(QFileInfo::exists(working0), answer == IDCANCEL);
        EXPECT_TRUE(QFileInfo(blocked).isDir()) << "the target is untouched";
        QFile::remove(working0);
    }
    plat::setFolderFileSystemNameProbe({});
    QFile::remove(working);
}

// A cancelled dialog writes nothing and goes back to the base point; a back step there ends
// the command with the selection cleared.
TEST_F(SymbRegTest, CancelGoesBackToTheBasePointThenBackStepEnds) {
    twoLines(1);
    selectAt({{5, 0}});
    CKOpSaveSymb* op = startSymb(ID_SYMB_REG);
    ASSERT_NE(op, nullptr);
    {
        FileAnswers none;
        clickAt({0, 0});
        spin(20);
        EXPECT_EQ(none.requests.size(), 1u);
    }
    ASSERT_EQ(current(), op);
    EXPECT_EQ(op->ckGetPoint(), CKOpSaveSymb::kStepBase);
    EXPECT_EQ(base()->m_iRevTarget, 20);
    EXPECT_EQ(op->ckBackStep(1), -1);
}

// 1024: the typed name and the clicked base point make one block of the selection, one undo
// step; undo gives the lines back.
TEST_F(SymbRegTest, BlockOfTheSelectionIsOneUndoStep) {
    for (double s : {1e-3, 1.0, 1e4}) {
        SCOPED_TRACE(s);
        setScale(10.0 / s);
        twoLines(s);
        const int lines = entityCount();
        selectAt({{5 * s, 0}, {0, 5 * s}});
        ASSERT_EQ(group()->ckGetSelCn(), 2);
        CKOpSaveSymb* op = startSymb(ID_BLOCK_MERGE);
        ASSERT_NE(op, nullptr);
        ASSERT_TRUE(typeBar(31, QStringLiteral("BLK")));
        EXPECT_EQ(op->m_strName, QStringLiteral("BLK"));
        clickAt({s, s});
        spin(0);
        ASSERT_EQ(entityCount(), lines - 1);
        CZlBlock* b = blockAt(entityCount() - 1);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->m_strName, QStringLiteral("BLK"));
        EXPECT_NEAR(b->m_vtIns.x, s, 1e-9 * s);
        EXPECT_EQ(b->coGetEntCn(), 2);
        EXPECT_EQ(b->coIsBlkDetail(), 0);
        undo();
        EXPECT_EQ(entityCount(), lines);
        for (int i = 0; i < entityCount(); ++i) EXPECT_EQ(entity(i)->ckType(), 1);
        group()->_ckRemove(0, entityCount(), 1);
    }
}

// The detail kind sets the detail bits and forces the scale mode that keeps dimension values;
// the scale-mode control is disabled while it is chosen.
TEST_F(SymbRegTest, DetailBlockForcesTheKeepingScaleMode) {
    twoLines(1);
    selectAt({{5, 0}, {0, 5}});
    CKOpSaveSymb* op = startSymb(ID_BLOCK_MERGE);
    ASSERT_NE(op, nullptr);
    ASSERT_TRUE(pickBar(43, 1));
    spin(0);
    EXPECT_EQ(op->m_nBlockKind, 1);
    EXPECT_EQ(CKOpSaveSymb::sm_nScaleMode, 2);
    CCmdUI ui;
    ui.m_nID = 42;
    op->OnCmdMsg(42, CN_UPDATE_COMMAND_UI, &ui);
    EXPECT_FALSE(ui.m_bEnabled);
    // Command 25 flips the merge switch; any refresh of the bar puts it back to 0.
    op->OnCmdMsg(25, 0, nullptr);
    EXPECT_TRUE(CKOpSaveSymb::sm_bMergeSwitch);
    op->ckUpdateRBar(0, 0);
    EXPECT_FALSE(CKOpSaveSymb::sm_bMergeSwitch);
    ASSERT_TRUE(typeBar(31, QStringLiteral("D")));
    clickAt({0, 0});
    spin(0);
    CZlBlock* b = blockAt(entityCount() - 1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->m_dwMode & 0x110000u, 0x110000u);
    CKOpSaveSymb::sm_nScaleMode = 0;
}

// 1193: the placement modes give their mode bits, all with the symbol bit; the name typed after
// the base point makes the symbol.
TEST_F(SymbRegTest, DynamicSymbolPlacementModes) {
    struct Case {
        int mode;
        DWORD bits;
    };
    for (const Case c : {Case{0, 0x2000}, Case{1, 0}, Case{2, 0x4000}}) {
        SCOPED_TRACE(c.mode);
        twoLines(1);
        selectAt({{5, 0}, {0, 5}});
        CKOpSaveSymb* op = startSymb(ID_SYMB_DYN);
        ASSERT_NE(op, nullptr);
        ASSERT_TRUE(pickBar(41, c.mode));
        spin(0);
        EXPECT_EQ(op->m_nPlaceMode, c.mode);
        clickAt({3, 4});
        spin(0);
        EXPECT_EQ(op->ckGetPoint(), CKOpSaveSymb::kStepName);
        QString prompt;
        op->ckGetStepMessage(prompt);
        EXPECT_EQ(prompt, QStringLiteral("名前､配置ﾓｰﾄﾞを入力して下さい"));
        ASSERT_TRUE(typeBar(31, QStringLiteral("DYN")));
        spin(20);
        ASSERT_EQ(entityCount(), 1);
        CZlBlock* b = blockAt(0);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->m_dwMode & 0x6000u, c.bits);
        EXPECT_TRUE(b->m_dwMode & 0x1000u);
        EXPECT_EQ(b->coGetBlkFrom(), 1);
        EXPECT_EQ(b->m_strName, QStringLiteral("DYN"));
        group()->_ckRemove(0, entityCount(), 1);
    }
}

// 1194: members by clicks, the end, an outline loop picked automatically, the end, the base
// point and the name: a dynamic symbol with the square's outline; the document's real/virtual
// filter comes back when the command ends.
TEST_F(SymbRegTest, DynamicSymbolWithOutlineFromALoop) {
    square(0, 0, 10);
    addLine({2, 5}, {8, 5});
    doc->m_nSelKind = 1;
    doc->m_nSelRealVirtual = 2;
    CKOpSaveSymb* op = startSymb(ID_SYMB_DYN_OUT);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(doc->m_nSelKind, 0);
    EXPECT_EQ(op->ckGetPoint(), CKOpSaveSymb::kStepMembers);
    EXPECT_EQ(op->ckGetEndMenuID(), 410u);
    clickAt({5, 5});
    clickAt({5, 0});
    ASSERT_EQ(group()->ckGetSelCn(), 2);
    EXPECT_TRUE(op->ckIsEnableTermpoint());
    op->ckOnInputTermpoint(0);
    ASSERT_EQ(op->ckGetPoint(), CKOpSaveSymb::kStepOutline);
    EXPECT_EQ(op->ckGetSelMethod(), 6);
    EXPECT_EQ(op->ckGetEndMenuID(), 411u);
    // A click inside the square finds its loop.
    clickAt({5, 8});
    spin(0);
    ASSERT_TRUE(op->ckIsEnableTermpoint());
    op->ckOnInputTermpoint(0);
    ASSERT_EQ(op->ckGetPoint(), CKOpSaveSymb::kStepBase);
    EXPECT_EQ(group()->ckGetSelCn(), 2);
    clickAt({0, 0});
    ASSERT_TRUE(typeBar(31, QStringLiteral("BOX")));
    spin(20);
    ASSERT_EQ(entityCount(), 4);
    CZlBlock* b = blockAt(entityCount() - 1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->coGetEntCn(), 2);
    EXPECT_TRUE(b->m_border.hasPieces());
    view->grab().save(tvtest::artifactPath(QStringLiteral("opsymb_dynamic_outline.png")));
    EXPECT_NE(current(), op);
    EXPECT_EQ(doc->m_nSelRealVirtual, 2);
    doc->m_nSelKind = 0;
    doc->m_nSelRealVirtual = 0;
}

// More than 100 entities in the outline loop: message 3050 and the step stays.
TEST_F(SymbRegTest, OutlineOfMoreThanAHundredPiecesRefused) {
    const int n = 101;
    const double r = 50.0;
    for (int i = 0; i < n; ++i) {
        const double a0 = 2 * kSymbPi * i / n, a1 = 2 * kSymbPi * (i + 1) / n;
        addLine({r * std::cos(a0), r * std::sin(a0)}, {r * std::cos(a1), r * std::sin(a1)});
    }
    addLine({-5, 0}, {5, 0});
    setScale(4.0);
    CKOpSaveSymb* op = startSymb(ID_SYMB_REG_OUT);
    ASSERT_NE(op, nullptr);
    clickAt({0, 0});
    ASSERT_EQ(group()->ckGetSelCn(), 1);
    op->ckOnInputTermpoint(0);
    ASSERT_EQ(op->ckGetPoint(), CKOpSaveSymb::kStepOutline);
    clickAt({0, 20});
    spin(0);
    ASSERT_TRUE(op->ckIsEnableTermpoint());
    answerBoxes(IDOK);
    op->ckOnInputTermpoint(0);
    EXPECT_EQ(op->ckGetPoint(), CKOpSaveSymb::kStepOutline);
    ASSERT_FALSE(boxes().empty());
    EXPECT_TRUE(boxes().back().text.contains(QStringLiteral("100")));
}

// Undo while the command waits for the base point: once the selection can no longer become a
// block, the command ends.
TEST_F(SymbRegTest, UndoThatLosesTheSelectionEndsTheCommand) {
    twoLines(1);
    selectAt({{5, 0}, {0, 5}});
    CKOpSaveSymb* op = startSymb(ID_BLOCK_MERGE);
    ASSERT_NE(op, nullptr);
    ASSERT_EQ(current(), op);
    // Both lines go with the undo of their adds.
    undo();
    undo();
    spin(0);
    EXPECT_EQ(entityCount(), 0);
    EXPECT_NE(dynamic_cast<CKOpSaveSymb*>(current()), op);
}

} // namespace
