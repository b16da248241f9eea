// The parametric execution in the parameter document of a parametric placement (1336): the
// preset values and the fixed-table switch of the placing command, the executed drawing handed
// over transformed by the placement's scale and angle, and aborting.

#include "opsymb_support.h"
#include "paramexe_support.h"

#include "cmd/app/app.h"
#include "cmd/app/cmd_ids.h"
#include "cmd/ops/edit/op_add_pa_file.h"
#include "cmd/pages/prop_page.h"
#include "cmd/pages/prop_sheet.h"
#include "cmd/pages/sheet_frame.h"
#include "platform/file.h"
#include "res/zil_res.h"
#include "ui/kit/prop_sheet.h"

#include <QFile>
#include <QPointer>
#include <QTemporaryDir>

namespace paramexetest {
namespace {

constexpr UINT kPaPicture = 1336;

class ExePlace : public ParamExeTest {
protected:
    void SetUp() override {
        ParamExeTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(m_dir.isValid());
    }
    void TearDown() override {
        if (CZilApp* app = ckGetZilApp())
            for (int i = app->ckGetDocCn() - 1; i >= 0; --i)
                if (CZilDoc* d = app->ckGetDocument(i); d && d->ckGetChildStatus() != 0) d->OnCloseDocument();
        spin(20);
        ParamExeTest::TearDown();
    }
    // A drawing of two lines whose ends parameters L1 (plain) and W=L1*2 move.
    QString writeParamDrawing() {
        CZlBase db(1);
        CZlEntGrp* root = db.thisEntGrpRoot();
        const char16_t* names[] = {u"L1", u"W=L1*2"};
        for (int i = 0; i < 2; ++i) {
            auto* line = new CZlLine(_CZlEntAttr(), {0, 10.0 * i}, {10, 10.0 * i});
            root->ckInc(line, 1, 0, nullptr);
            CZlParaml* p = paramtest::makeLength({0, 10.0 * i}, {10, 10.0 * i}, 2, QString::fromUtf16(names[i]), i + 1);
            root->ckInc(p, 1, 0, nullptr);
            CZlPppTbl t;
            t.ckExInc({WORD(0), WORD(608), p->ckGetID()});
            line->ckIncParamPnts(t);
        }
        db.m_ref.m_vtBase = {0, 0};
        db.m_ref.m_reg = {{0, 0}, {10, 12}};
        db.m_iRevTarget = 20;
        plat::CMemFile f(1 << 16);
        {
            plat::CArchive ar(&f, plat::CArchive::store);
            db.ckWrite(ar);
            ar.Close();
        }
        const QString path = m_dir.path() + QStringLiteral("/param.tvg");
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(reinterpret_cast<const char*>(f.data()), qint64(f.GetLength()));
        return path;
    }
    // The placement through its file dialog, then the click that opens the parameter document;
    // the command running there.
    CKOpParamExe* openInChild(CKOpAddPaFile*& place, CZilDoc*& child) {
        m_files.queue = {{writeParamDrawing(), 0}};
        place = run<CKOpAddPaFile>(kPaPicture);
        spin(30);
        if (!place) return nullptr;
        place->m_dScale = 2.0;
        place->m_dAngle = 90.0;
        place->m_vtBase = {0, 0};
        place->m_pParamRows = std::make_unique<QStringList>(QStringList{QStringLiteral("15")});
        CZilApp* app = ckGetZilApp();
        const int docs = app->ckGetDocCn();
        useWindow(viewA);
        clickAt({1, 1});
        spin(50);
        if (app->ckGetDocCn() != docs + 1) return nullptr;
        child = place->m_pChildDoc;
        return child ? dynamic_cast<CKOpParamExe*>(child->ckGetOperate()) : nullptr;
    }

    QTemporaryDir m_dir;
    symbtest::FileAnswers m_files;
};

TEST_F(ExePlace, AFullRunHandsTheTransformedDrawingToThePlacement) {
    CKOpAddPaFile* place = nullptr;
    CZilDoc* child = nullptr;
    CKOpParamExe* op = openInChild(place, child);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->m_nChildMode, 1);
    EXPECT_EQ(op->ckGetModeNameID(), 10258u);
    EXPECT_TRUE(op->ckIsCmdLocked());
    EXPECT_FALSE(op->ckIsUndoEnabled());
    // Both pages take the placement's help topic, not their own.
    ASSERT_NE(_ZilGetCommandHelpID(1336, 1), _ZilGetCommandHelpID(6033, 1));
    child->ckChangePropSheet(1, 0);
    spin(20);
    CKSheetFrame* f = child->ckGetSheetFrame();
    ASSERT_NE(f, nullptr);
    CKPropSheet* sheet = f->ckGetPropSheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->GetPageCount(), 2);
    for (int i = 0; i < 2; ++i) {
        sheet->SetActivePage(i);
        spin(0);
        auto* page = dynamic_cast<CKPropPage*>(sheet->GetPage(i));
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->ckGetHelpID(), _ZilGetCommandHelpID(1336, 1)) << i;
    }
    // The preset gives L1 its value; W is computed from it.
    ASSERT_EQ(op->ckVars().size(), 2u);
    EXPECT_EQ(op->ckVars()[0].ckGetName(), QStringLiteral("L1"));
    EXPECT_DOUBLE_EQ(op->ckVars()[0].m_dValue, 15);
    EXPECT_EQ(op->ckEvalRange(1, 2), -1);
    EXPECT_DOUBLE_EQ(op->m_params[1].m_dNewVal, 30);
    QPointer<CZilDoc> alive(child);
    EXPECT_EQ(op->ckExecute(), 1);
    EXPECT_EQ(child->m_nChildResult, int(ID_FINISH_CHILD_DOC));
    spin(50);
    EXPECT_TRUE(alive.isNull()) << "the parameter document closed";
    ASSERT_NE(place->m_pWorkBase, nullptr);
    // The lines end at 15 and 30 before the placement turns them by 90 degrees and doubles them.
    CZlEntGrp* work = place->m_pWorkBase->thisEntGrpRoot();
    std::vector<tagDVT2D> ends;
    for (int i = 0; i < work->ckGetEntCn(); ++i)
        if (auto* l = dynamic_cast<CZlLine*>(work->ckGetEntAt(i))) ends.push_back(l->ve());
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_NEAR(ends[0].x, 0, 1e-9);
    EXPECT_NEAR(ends[0].y, 30, 1e-9);
    EXPECT_NEAR(ends[1].x, -20, 1e-9);
    EXPECT_NEAR(ends[1].y, 60, 1e-9);
    EXPECT_EQ(base()->ckGetParamCn(), 0) << "the placing drawing has no parameters of its own";
    EXPECT_NEAR(place->m_regFrame.vmax.y, 60, 1e-6);
}

TEST_F(ExePlace, TheFixedTableKeepsAGivenValueAndAbortPlacesNothing) {
    CKOpAddPaFile* place = nullptr;
    CZilDoc* child = nullptr;
    CKOpParamExe* op = openInChild(place, child);
    ASSERT_NE(op, nullptr);
    op->m_bFixTable = 1;
    // With the fixed table a value already settled stays.
    PA_VD* w = _kFindParamVar(op->ckVars(), QStringLiteral("W"));
    ASSERT_NE(w, nullptr);
    w->m_dValue = 99;
    w->m_bDerived = 1;
    EXPECT_EQ(op->ckEvalRange(1, 2), -1);
    EXPECT_DOUBLE_EQ(w->m_dValue, 99);
    // A right click aborts the document: nothing is handed over.
    QPointer<CZilDoc> alive(child);
    op->ckOnRUpPoint(0);
    EXPECT_EQ(child->m_nChildResult, int(ID_ABORT_CHILD_DOC));
    spin(50);
    EXPECT_TRUE(alive.isNull()) << "the parameter document closed";
    EXPECT_EQ(place->m_pWorkBase, nullptr);
    EXPECT_EQ(place->m_nPoint, CKOpAddPaFile::kStepOptions);
}

} // namespace
} // namespace paramexetest
