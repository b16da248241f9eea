// The document's partial saves (selection, picture, symbol for automation) and the child
// documents of base-point-change placement and parametric placement.

#include "opsymb_support.h"

#include "cmd/app/app.h"
#include "db/core/line.h"
#include "platform/msgbus.h"
#include "res/zil_res.h"
#include "ui/frame/frame_msgs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

namespace {

using symbtest::FileAnswers;
using symbtest::SymbTest;

// A native drawing of n lines written to path.
bool writeLines(const QString& path, int n) {
    CZlBase db(1);
    CZlEntGrp* root = db.thisEntGrpRoot();
    for (int i = 0; i < n; ++i) {
        auto* e = new CZlLine();
        e->vs() = {0.0, double(i)};
        e->ve() = {10.0, double(i)};
        e->m_wLayer = 1;
        e->m_byLType = 1;
        root->ckInc(e, 0, 0, nullptr);
    }
    return symbtest::writeDrawingFile(db, path);
}

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class SymbDocTest : public SymbTest {
protected:
    void selectTwo() {
        addLine({0, 0}, {10, 0});
        addLine({0, 0}, {0, 10});
        addLine({20, 20}, {30, 20});
        selectAt({{5, 0}, {0, 5}});
        ASSERT_EQ(group()->ckGetSelCn(), 2);
    }
    QStringList folderEntries() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }
};

// The symbol of the selection: named up to the first dot, written in the layout of revision 2
// at the given base point; the drawing's target revision, base point and extent are kept.
TEST_F(SymbDocTest, SaveSymbolNamesByFirstDotAndKeepsTheDrawing) {
    selectTwo();
    const CZlRef ref = base()->theZlRef();
    const int target = base()->m_iRevTarget;
    const QString path = file(QStringLiteral("nut.m10.syd"));
    const tagDVT2D at{4, 5};
    ASSERT_EQ(doc->ckSaveSymbEx(path, &at, 1), 1);
    const symbtest::SymbFileBack back = symbtest::readSymbFile(path);
    ASSERT_TRUE(back.db);
    ASSERT_NE(back.symb, nullptr);
    EXPECT_EQ(back.symb->m_strName, QStringLiteral("nut"));
    EXPECT_DOUBLE_EQ(back.symb->m_vtIns.x, 4.0);
    EXPECT_DOUBLE_EQ(back.symb->m_vtIns.y, 5.0);
    EXPECT_EQ(back.members, 2);
    EXPECT_EQ(back.db->m_iRevFile, 2);
    EXPECT_EQ(base()->m_iRevTarget, target);
    EXPECT_EQ(base()->theZlRef().m_vtBase.x, ref.m_vtBase.x);
    EXPECT_EQ(base()->theZlRef().m_reg.vmax.x, ref.m_reg.vmax.x);
}

// A write failing half way keeps the previous symbol file byte for byte and leaves no working
// file; a target that cannot be created gives 3048.
TEST_F(SymbDocTest, FailedSymbolWriteKeepsThePreviousFile) {
    selectTwo();
    const QString path = file(QStringLiteral("keep.syd"));
    ASSERT_EQ(doc->ckSaveSymbEx(path, nullptr, 0), 1);
    const QByteArray before = bytesOf(path);
    ASSERT_FALSE(before.isEmpty());
    addLine({0, 20}, {5, 25});
    selectAt({{2.5, 22.5}});
    answerBoxes(IDOK);
    CZilDoc::s_nSymbWriteErrorForTests = EIO;
    const int result = doc->ckSaveSymbEx(path, nullptr, 0);
    CZilDoc::s_nSymbWriteErrorForTests = 0;
    EXPECT_EQ(result, 0);
    EXPECT_EQ(bytesOf(path), before);
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("keep.syd")});
    ASSERT_FALSE(boxes().empty());
    EXPECT_EQ(boxes().back().messageId, 3049u);
    EXPECT_EQ(doc->ckSaveSymbEx(file(QStringLiteral("no/such/x.syd")), nullptr, 0), 0);
    EXPECT_EQ(boxes().back().messageId, 3048u);
}

// Overwrite questions: No keeps the file; nothing selected and nothing symbol-capable are
// refused with their texts.
TEST_F(SymbDocTest, SaveSymbolRefusals) {
    const QString path = file(QStringLiteral("q.syd"));
    answerBoxes(IDOK);
    addLine({0, 0}, {10, 0});
    EXPECT_EQ(doc->ckSaveSymbEx(path, nullptr, 1), 0);
    ASSERT_FALSE(boxes().empty());
    EXPECT_EQ(boxes().back().text, QStringLiteral("選択図形要素が無いので、保存できません！"));
    selectAt({{5, 0}});
    ASSERT_EQ(doc->ckSaveSymbEx(path, nullptr, 1), 1);
    const QByteArray before = bytesOf(path);
    answerBoxes(IDNO);
    EXPECT_EQ(doc->ckSaveSymbEx(path, nullptr, 1), 0);
    EXPECT_TRUE(boxes().back().text.contains(QStringLiteral("は既に存在しています。")));
    EXPECT_EQ(bytesOf(path), before);
}

// A DXF target gets the DXF output; the temporary native symbol does not stay. A DXF target
// that cannot be written is a failure, also without a leftover.
TEST_F(SymbDocTest, DxfSymbolTargetIsWrittenOrFails) {
    selectTwo();
    const QString path = file(QStringLiteral("sym.dxf"));
    // The folder of the temporary native files, asked as the save asks it.
    zilmsg::GetRefFnameS ask{path, {}};
    zilmsg::send(ask);
    ASSERT_FALSE(ask.answer.isEmpty());
    QFile::remove(ask.answer);
    const QDir work = QFileInfo(ask.answer).absoluteDir();
    const QStringList workBefore = work.entryList(QDir::Files | QDir::Hidden);
    ASSERT_EQ(doc->ckSaveSymbEx(path, nullptr, 0), 1);
    const QByteArray dxf = bytesOf(path);
    EXPECT_TRUE(dxf.contains("SECTION"));
    EXPECT_TRUE(dxf.contains("LINE"));
    EXPECT_EQ(work.entryList(QDir::Files | QDir::Hidden), workBefore);
    answerBoxes(IDOK);
    const QString bad = file(QStringLiteral("missing/sym.dxf"));
    EXPECT_EQ(doc->ckSaveSymbEx(bad, nullptr, 0), 0);
    EXPECT_FALSE(QFileInfo::exists(bad));
    EXPECT_EQ(work.entryList(QDir::Files | QDir::Hidden), workBefore);
    EXPECT_EQ(boxes().back().messageId, 3049u);
}

// A DXF save of the whole drawing leaves the conversion's stop switch set, as every finished
// conversion does; a DXF symbol written afterwards is still written whole.
TEST_F(SymbDocTest, DxfSymbolAfterADxfSaveOfTheDrawing) {
    selectTwo();
    ASSERT_TRUE(doc->OnSaveDocument(file(QStringLiteral("whole.dxf"))));
    ASSERT_EQ(group()->ckGetSelCn(), 2);
    const QString path = file(QStringLiteral("after.dxf"));
    ASSERT_EQ(doc->ckSaveSymbEx(path, nullptr, 0), 1);
    EXPECT_TRUE(bytesOf(path).contains("LINE"));
}

// Saving the selection writes the selected entities only; the document keeps its title, path
// and modified state.
TEST_F(SymbDocTest, SaveSelectionLeavesTheDocumentAlone) {
    selectTwo();
    const QString own = file(QStringLiteral("own.tvg"));
    doc->SetPathName(own);
    doc->SetTitle(QStringLiteral("own.tvg"));
    doc->SetModifiedFlag(TRUE);
    const QString title = doc->GetTitle();
    FileAnswers answers;
    const QString out = file(QStringLiteral("sel.tvg"));
    answers.add(out);
    EXPECT_EQ(doc->_OnFileSavesel(), 1);
    ASSERT_EQ(answers.requests.size(), 1u);
    EXPECT_EQ(answers.requests[0].title, QStringLiteral("選択図形の保存"));
    EXPECT_EQ(doc->GetPathName(), own);
    EXPECT_EQ(doc->GetTitle(), title);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(base()->m_bSelOnly, 0);
    plat::CFile f;
    ASSERT_TRUE(f.Open(out, plat::CFile::modeRead));
    std::unique_ptr<CZlBase> back(base()->cxLoadFile(&f));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->thisEntGrpRoot()->ckGetEntCn(), 2);
    // Cancel: nothing written, the switches as before.
    FileAnswers none;
    EXPECT_EQ(doc->_OnFileSavesel(), 0);
    EXPECT_EQ(base()->m_bSelOnly, 0);
}

// A picture of the whole drawing becomes the document's path, unmodified and out of the recent
// files; a picture of the selection leaves the path.
TEST_F(SymbDocTest, PictureSaveOfTheWholeDrawingTakesThePath) {
    selectTwo();
    CZilApp* app = ckGetZilApp();
    ASSERT_NE(app, nullptr);
    const QString sel = file(QStringLiteral("pic_sel.tvg"));
    doc->SetModifiedFlag(TRUE);
    ASSERT_EQ(doc->ckSavePicEx(sel, nullptr, 1, 0), 1);
    EXPECT_TRUE(doc->GetPathName().isEmpty());
    EXPECT_TRUE(doc->IsModified());
    const QString whole = file(QStringLiteral("pic_all.tvg"));
    const tagDVT2D at{1, 2};
    ASSERT_EQ(doc->ckSavePicEx(whole, &at, 0, 0), 1);
    EXPECT_EQ(doc->GetPathName(), whole);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_FALSE(app->ckGetRecentFiles().contains(whole, Qt::CaseInsensitive));
    EXPECT_EQ(base()->theZlRef().m_vtBase.x, 1.0);
    // An empty drawing is refused.
    group()->_ckRemove(0, entityCount(), 1);
    answerBoxes(IDOK);
    EXPECT_EQ(doc->ckSavePicEx(whole, nullptr, 0, 0), 0);
    EXPECT_EQ(boxes().back().text, QStringLiteral("図形要素が無いので、保存できません！"));
}

// The symbol child: a new document titled for the base-point change, child kind 4, the symbol
// appended (as a block) and the placement command started; a missing file gives 3034.
TEST_F(SymbDocTest, SymbolChildDocumentStartsThePlacement) {
    selectTwo();
    const QString path = file(QStringLiteral("child.syd"));
    ASSERT_EQ(doc->ckSaveSymbEx(path, nullptr, 0), 1);
    CZilApp* app = ckGetZilApp();
    const int docs = app->ckGetDocCn();
    ASSERT_EQ(app->ckOpenSymbolFile(path, doc), 1);
    ASSERT_EQ(app->ckGetDocCn(), docs + 1);
    CZilDoc* child = app->ckGetDocument(docs);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->GetTitle(), QStringLiteral("ｼﾝﾎﾞﾙ - 基準点変更配置"));
    EXPECT_EQ(child->ckGetChildStatus(), 4);
    // The symbol and its two members come in as one block.
    ASSERT_EQ(child->thisEntGrp()->ckGetEntCn(), 1);
    EXPECT_EQ(child->thisEntGrp()->ckGetEntAt(0)->ckType(), 99);
    ASSERT_NE(child->ckGetOperate(), nullptr);
    EXPECT_EQ(child->ckGetOperate()->ckGetCmdID(), 1184);
    answerBoxes(IDOK);
    EXPECT_EQ(child->ckOnAppendSymbDocument(file(QStringLiteral("gone.syd")), doc), 0);
    EXPECT_EQ(boxes().back().messageId, 3034u);
}

// The parametric child: a drawing without parameters is refused with 3130; a file opened for
// the base-point change is read whole and the placement starts.
TEST_F(SymbDocTest, ParametricChildRefusesPlainDrawings) {
    const QString plain = file(QStringLiteral("plain.tvg"));
    ASSERT_TRUE(writeLines(plain, 4));
    CZilApp* app = ckGetZilApp();
    answerBoxes(IDOK);
    EXPECT_EQ(app->ckOpenParamFile(plain, 0), 0);
    ASSERT_FALSE(boxes().empty());
    EXPECT_EQ(boxes().back().messageId, 3130u);
    CZilDoc* child = app->ckGetDocument(app->ckGetDocCn() - 1);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->GetTitle(), QStringLiteral("ﾋﾟｸﾁｭｱ配置P"));
    child = app->ckNewDocment();
    ASSERT_NE(child, nullptr);
    ASSERT_EQ(child->ckOnOpenParamDocument(plain, 4), 1);
    EXPECT_EQ(child->thisEntGrp()->ckGetEntCn(), 4);
    EXPECT_EQ(child->ckGetDBase()->ckGetMarkupCn(), 0);
    ASSERT_NE(child->ckGetOperate(), nullptr);
    EXPECT_EQ(child->ckGetOperate()->ckGetCmdID(), 1184);
    EXPECT_EQ(child->ckGetChildStatus(), 4);
    EXPECT_EQ(child->ckOnOpenParamDocument(file(QStringLiteral("none.tvg")), 1), 0);
    EXPECT_EQ(boxes().back().messageId, 3034u);
}

// The append choice prepares the chosen drawing's head; cancel gives 0.
TEST_F(SymbDocTest, AppendChoiceReadsTheHead) {
    const QString path = file(QStringLiteral("app.tvg"));
    ASSERT_TRUE(writeLines(path, 3));
    FileAnswers answers;
    answers.add(path);
    QString chosen, name;
    tagDVT2D bp{};
    int params = -1;
    CZlProp props;
    CKDReg2D ext;
    double pscale = 0;
    EXPECT_EQ(doc->_ckFileAppendPre(QStringLiteral("T"), _ZilGetFileType(1), &chosen, &name, &bp, &params, &props,
                                    &ext, &pscale),
              1);
    EXPECT_EQ(chosen, path);
    EXPECT_EQ(name, QStringLiteral("app.tvg"));
    EXPECT_EQ(params, 0);
    ASSERT_EQ(answers.requests.size(), 1u);
    EXPECT_TRUE(answers.requests[0].open);
    EXPECT_EQ(doc->_ckFileAddSymbPre(QStringLiteral("T"), _ZilGetFileType(4), &chosen, &name, &bp, &params,
                                     &props, &ext),
              0);
}

} // namespace
