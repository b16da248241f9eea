// Parametric file placement through the main frame's command road: the file dialog answered
// by the platform hook, the parameter document opened for real, the parametric execution's
// hand-over stood in for by the test, placements clicked into the view.

#include "opmove_support.h"
#include "opsymb_support.h"
#include "tests/db/param_support.h"
#include "tests/support/test_env.h"

#include "cmd/app/app.h"
#include "cmd/app/cmd_ids.h"
#include "cmd/app/menu_keys_res.h"
#include "cmd/ops/edit/op_add_pa_file.h"
#include "db/core/line.h"
#include "db/core/pic_info.h"
#include "platform/dialogs.h"
#include "platform/file.h"
#include "ui/dialogs/param_def_dialog.h"
#include "ui/kit/edit_list.h"
#include "ui/kit/win_msg.h"
#include "ui/frame/cmd_pack.h"
#include "ui/kit/ctrl_id.h"

#include <QAction>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace paplace {

constexpr UINT kPaPicture = 1336, kPaSymbol = 1337;

class AddPaFilePlace : public movetest::MoveTest {
protected:
    void SetUp() override {
        MoveTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(m_dir.isValid());
        setScale(4.0);
        answerBoxes(IDOK);
    }
    void TearDown() override {
        // Child documents still open go before the fixture's drawing.
        if (CZilApp* app = ckGetZilApp())
            for (int i = app->ckGetDocCn() - 1; i >= 0; --i)
                if (CZilDoc* d = app->ckGetDocument(i); d && d->ckGetChildStatus() != 0) d->OnCloseDocument();
        spin(20);
        MoveTest::TearDown();
    }

    // A native drawing of a line, with a length parameter on it when asked.
    QString writeDrawing(const QString& name, bool withParam) {
        CZlBase db(1);
        CZlEntGrp* root = db.thisEntGrpRoot();
        root->ckInc(new CZlLine(_CZlEntAttr(), {0, 0}, {10, 0}), 1, 0, nullptr);
        if (withParam) root->ckInc(paramtest::makeLength({0, 0}, {10, 0}, 3, QStringLiteral("L"), 1), 1, 0, nullptr);
        db.m_ref.m_vtBase = {0, 0};
        db.m_ref.m_reg = {{0, 0}, {10, 3}};
        db.m_iRevTarget = 20;
        plat::CMemFile f(1 << 16);
        {
            plat::CArchive ar(&f, plat::CArchive::store);
            db.ckWrite(ar);
            ar.Close();
        }
        const QString p = m_dir.path() + u'/' + name;
        QFile out(p);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(reinterpret_cast<const char*>(f.data()), qint64(f.GetLength()));
        return p;
    }
    CKOpAddPaFile* place(UINT id, const QString& path) {
        m_files.queue = {{path, 0}};
        run<CKOpAddPaFile>(id);
        spin(30);
        return dynamic_cast<CKOpAddPaFile*>(current());
    }
    // The parameter document opened by the step-1 click; null when none opened.
    CZilDoc* openParamDoc(CKOpAddPaFile* op) {
        CZilApp* app = ckGetZilApp();
        const int docs = app->ckGetDocCn();
        useWindow(viewA);
        clickAt({1, 1});
        spinUntil([&] { return app->ckGetDocCn() == docs + 1 && op->m_nPoint == CKOpAddPaFile::kStepParamDoc; });
        if (app->ckGetDocCn() != docs + 1 || op->m_nPoint != CKOpAddPaFile::kStepParamDoc) return nullptr;
        return op->m_pChildDoc;
    }
    // What the parametric execution does at its end: hands over the executed drawing (lines
    // at the given heights) and finishes the parameter document.
    void finishWith(CKOpAddPaFile* op, CZilDoc* child, std::initializer_list<double> heights, WORD layer = 1) {
        auto work = std::make_unique<CZlBase>(1);
        _CZlEntAttr at;
        at.m_wLayer = layer;
        for (double y : heights) work->thisEntGrpRoot()->ckInc(new CZlLine(at, {0, y}, {10, y}), 1, 0, nullptr);
        op->m_pWorkBase = std::move(work);
        op->m_dUnit = 1.0;
        child->ckFinishChildDoc();
        // Taken when the command ended (a refused result) or waits for the placing click.
        spinUntil([&] { return current() != op || op->m_nPoint == CKOpAddPaFile::kStepPlace; });
        spin(20);
    }
    // Spins until the condition holds, at most a few seconds (a loaded machine is slow).
    template <class F> static void spinUntil(F done) {
        const QDeadlineTimer d(5000);
        while (!done() && !d.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    std::vector<UINT> messageIds(size_t first) const {
        std::vector<UINT> out;
        for (size_t i = first; i < boxes().size(); ++i) out.push_back(boxes()[i].messageId);
        return out;
    }

    QTemporaryDir m_dir;
    // The file dialogs answered from a queue.
    symbtest::FileAnswers m_files;
};

// A file without parameters: message 3130 and the dialog again; cancelling it ends the command.
TEST_F(AddPaFilePlace, FileWithoutParametersShowsTheMessageAndTheDialogAgain) {
    const QString plain = writeDrawing(QStringLiteral("plain.tvg"), false);
    for (UINT id : {kPaPicture, kPaSymbol}) {
        SCOPED_TRACE(id);
        m_files.requests.clear();
        const size_t shown = boxes().size();
        place(id, plain);
        spin(30);
        EXPECT_EQ(messageIds(shown), std::vector<UINT>{3130});
        ASSERT_EQ(m_files.requests.size(), 2u);
        EXPECT_EQ(m_files.requests[0].title, id == kPaSymbol ? QStringLiteral("ｼﾝﾎﾞﾙ配置P") : QStringLiteral("ﾋﾟｸﾁｭｱ配置P"));
        EXPECT_EQ(dynamic_cast<CKOpAddPaFile*>(current()), nullptr);
    }
}

// The parameter document locks the placing drawing; a right click there aborts the document
// and returns to the options step.
TEST_F(AddPaFilePlace, RightClickWhileTheParameterDocumentIsOpenReturnsToTheOptions) {
    const QString p = writeDrawing(QStringLiteral("param.tvg"), true);
    CKOpAddPaFile* op = place(kPaPicture, p);
    ASSERT_NE(op, nullptr);
    ASSERT_EQ(op->m_nPoint, CKOpAddPaFile::kStepOptions);
    EXPECT_EQ(op->ckGetStepMessageID(), 10900u);
    CZilApp* app = ckGetZilApp();
    const int docs = app->ckGetDocCn();
    CZilDoc* child = openParamDoc(op);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->ckGetChildStatus(), 1);
    EXPECT_EQ(op->ckGetStepMessageID(), 10843u);
    // No other command starts in the placing drawing meanwhile.
    EXPECT_TRUE(docA->ckIsCmdLocked());
    useWindow(viewA);
    tvui::SendMessage(frame, WM_COMMAND, ID_SELECT, 0);
    spin(0);
    ASSERT_EQ(docA->ckGetOperate(), op);
    clickAt({1, 1}, Qt::RightButton);
    spin(50);
    EXPECT_EQ(app->ckGetDocCn(), docs);
    ASSERT_EQ(docA->ckGetOperate(), op);
    EXPECT_EQ(op->m_nPoint, CKOpAddPaFile::kStepOptions);
    EXPECT_FALSE(docA->ckIsCmdLocked());
}

// A parameter document that cannot open (the file gone since it was chosen): message 3034,
// no document left behind, the file dialog again.
TEST_F(AddPaFilePlace, ParameterDocumentThatCannotOpenReturnsToTheDialog) {
    const QString p = writeDrawing(QStringLiteral("gone.tvg"), true);
    CKOpAddPaFile* op = place(kPaPicture, p);
    ASSERT_NE(op, nullptr);
    ASSERT_EQ(op->m_nPoint, CKOpAddPaFile::kStepOptions);
    ASSERT_TRUE(QFile::remove(p));
    CZilApp* app = ckGetZilApp();
    const int docs = app->ckGetDocCn();
    const size_t shown = boxes().size();
    m_files.requests.clear();
    useWindow(viewA);
    clickAt({1, 1});
    spin(50);
    EXPECT_EQ(messageIds(shown), std::vector<UINT>{3034});
    EXPECT_EQ(app->ckGetDocCn(), docs);
    EXPECT_EQ(m_files.requests.size(), 1u) << "the file dialog again";
    EXPECT_EQ(dynamic_cast<CKOpAddPaFile*>(current()), nullptr);
}

// The executed result: a symbol needs two entities (fewer give 3042 and the dialog again), a
// drawing one; placed results land with the base point on the click as one undo step each,
// and the layers they use are shown.
TEST_F(AddPaFilePlace, ExecutedResultIsPlacedOrRefusedByItsSize) {
    const QString p = writeDrawing(QStringLiteral("exec.tvg"), true);
    struct Case {
        UINT id;
        std::initializer_list<double> heights;
        bool placed;
    };
    const Case cases[] = {{kPaSymbol, {0.0}, false}, {kPaPicture, {0.0}, true}, {kPaSymbol, {0.0, 2.0}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        CKOpAddPaFile* op = place(c.id, p);
        ASSERT_NE(op, nullptr);
        CZilDoc* child = openParamDoc(op);
        ASSERT_NE(child, nullptr);
        const size_t shown = boxes().size();
        m_files.requests.clear();
        m_files.queue.clear();
        finishWith(op, child, c.heights, 7);
        if (!c.placed) {
            EXPECT_EQ(messageIds(shown), std::vector<UINT>{3042});
            EXPECT_EQ(m_files.requests.size(), 1u) << "the file dialog again";
            EXPECT_EQ(dynamic_cast<CKOpAddPaFile*>(current()), nullptr);
            continue;
        }
        ASSERT_EQ(current(), op);
        ASSERT_EQ(op->m_nPoint, CKOpAddPaFile::kStepPlace);
        EXPECT_TRUE(messageIds(shown).empty());
        const int before = entityCount(), steps = undoSteps();
        // The layer the result uses is hidden before the placement.
        CZlPicInfo* info = base()->ckGetCZlPicInfo();
        info->ckSetLayerDisp(6, 0);
        useWindow(viewA);
        clickAt({20, 10});
        spin(20);
        EXPECT_GT(entityCount(), before);
        EXPECT_EQ(undoSteps(), steps + 1);
        CKDReg2D reg;
        group()->ckGetReg2D(&reg);
        EXPECT_NEAR(reg.vmin.x, 20, 0.3);
        EXPECT_NEAR(reg.vmin.y, 10, 0.3);
        ASSERT_NE(info->ckGetLayer(7), nullptr);
        EXPECT_EQ(info->ckGetLayer(7)->m_byStatus & CZlLayer::ST_HIDDEN, 0);
        // Each click places the same result again.
        clickAt({40, 10});
        EXPECT_EQ(undoSteps(), steps + 2);
        doc->ckCmdToolDefault();
        spin(20);
        while (entityCount() > 0) group()->_ckRemove(0, 1, 1);
    }
}

// Remembered values: the mode out of its range comes back as 1, inside it stays.
TEST_F(AddPaFilePlace, RememberedModeOutOfRangeIsOfferedAsNormal) {
    const QString p = writeDrawing(QStringLiteral("mode.tvg"), true);
    for (const auto& [stored, offered] : {std::pair{5.0, 1}, std::pair{2.0, 2}, std::pair{-1.0, 1}}) {
        SCOPED_TRACE(stored);
        CKCmdPrmValue v;
        v.m_nCmdID = int(kPaSymbol);
        for (int i = 0; i < 8; ++i) v.ckSetValue(i, 0.0);
        v.ckSetValue(5, stored);
        v.ckSetValue(6, 1.0);
        CKCmdPack seed(CKCmdPack::kStore, -1, int(kPaSymbol));
        *seed.m_pValues = v;
        doc->ckCommandParam(kPaSymbol, &seed);
        CKOpAddPaFile* op = place(kPaSymbol, p);
        ASSERT_NE(op, nullptr);
        EXPECT_EQ(op->m_nSymbMode, offered);
        doc->ckCmdToolDefault();
        spin(20);
    }
}

// Names, prompts and the popup menu of the rows.
TEST_F(AddPaFilePlace, NamesAndPopupMenuOfTheRows) {
    CKOpAddPaFile op;
    for (const auto& [id, mode] : {std::pair{1336, 10258u}, std::pair{1337, 10259u}}) {
        op.m_nCmdID = id;
        EXPECT_EQ(op.ckGetCmdNameID(), 10024u);
        EXPECT_EQ(op.ckGetModeNameID(), mode);
    }
    std::unique_ptr<QMenu> menu(ckLoadMenu(op.ckGetPopupMenuID(), FALSE));
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    QMenu* popup = menu->actions()[0]->menu();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->title(), QStringLiteral("パラメトリック"));
    std::vector<int> ids;
    for (QAction* a : popup->actions()) ids.push_back(tvui::GetDlgCtrlID(a));
    EXPECT_NE(std::find(ids.begin(), ids.end(), 1336), ids.end());
    EXPECT_NE(std::find(ids.begin(), ids.end(), 1337), ids.end());
}

} // namespace paplace

namespace paplace {

// The bar's "変数設定" opens the parameter table; OK with a row drops the cached drawing and
// turns the table on, Cancel leaves no table.
TEST_F(AddPaFilePlace, ParameterTableFromTheBarButton) {
    CKOpAddPaFile* op = place(kPaPicture, writeDrawing(QStringLiteral("p.tvg"), true));
    ASSERT_NE(op, nullptr);
    QWidget* button = nullptr;
    for (QWidget* w : tvui::GetDlgItems(op->ckGetRBarContainer(0)))
        if ((tvui::GetDlgCtrlID(w) & 0xFFF) == 7) button = w;
    ASSERT_NE(button, nullptr);
    int answer = IDOK;
    auto previous = plat::setModalDialogHandler([&](const plat::ModalDialogRequest& r) -> int {
        auto* d = dynamic_cast<CDlgParamDef*>(r.dialog);
        if (!d) return int(IDCANCEL);
        d->ckGetTable()->SetItemText(0, 1, QStringLiteral("12.5"));
        d->ckGetTable()->SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        return answer;
    });
    op->m_pWorkBase = std::make_unique<CZlBase>(1);
    QTest::mouseClick(button, Qt::LeftButton);
    spin(10);
    EXPECT_EQ(op->m_pWorkBase, nullptr) << "the cached drawing goes";
    ASSERT_NE(op->m_pParamRows, nullptr);
    EXPECT_EQ(*op->m_pParamRows, QStringList{QStringLiteral("12.5")});
    EXPECT_EQ(op->m_bUseParamTable, 1);
    answer = IDCANCEL;
    op->m_pWorkBase = std::make_unique<CZlBase>(1);
    QTest::mouseClick(button, Qt::LeftButton);
    spin(10);
    plat::setModalDialogHandler(std::move(previous));
    EXPECT_NE(op->m_pWorkBase, nullptr);
    EXPECT_EQ(op->m_pParamRows, nullptr);
    EXPECT_EQ(op->m_bUseParamTable, 0);
}

} // namespace paplace
