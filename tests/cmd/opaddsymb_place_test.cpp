// Symbol placement through the command rows: the file dialog answered by the platform hook,
// clicks on the view, the option bar's controls and F7, the drawing and its undo steps.

#include "opsymb_support.h"

#include "cmd/app/app.h"
#include "cmd/app/view.h"
#include "db/draw/kdc.h"
#include "cmd/ops/core/op_doc.h"
#include "cmd/ops/edit/op_add_symb.h"
#include "db/core/line.h"
#include "db/core/prop.h"
#include "db/special/ole_ent.h"
#include "db/special/ref_ent.h"
#include "tests/support/test_env.h"

#include <QAbstractButton>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <cmath>

namespace {

using symbtest::FileAnswers;

constexpr int kBarExplode = 30, kBarNoRepeat = 29, kBarMirrorX = 26, kBarContinuous = 28, kBarMode = 41,
              kBarAngle = 174;

class AddSymbTest : public symbtest::SymbTest {
protected:
    void SetUp() override {
        SymbTest::SetUp();
        if (HasFatalFailure()) return;
        m_keptDrag = _CKMVar::sm_bDragDraw;
        _CKMVar::sm_bDragDraw = 0;
    }
    void TearDown() override {
        _CKMVar::sm_bDragDraw = m_keptDrag;
        SymbTest::TearDown();
    }
    // A symbol file of one block holding two lines (base point at the origin), or of loose
    // lines; the block carries the property "P".
    QString writeSymbol(const QString& name, bool asBlock, int lines = 2) {
        CZlBase db(1);
        CZlEntGrp* root = db.thisEntGrpRoot();
        CZlEntGrp* target = root;
        CZlBlock* blk = nullptr;
        if (asBlock) {
            blk = new CZlBlock(root);
            blk->m_strName = QStringLiteral("inner");
            target = blk->thisGrp();
        }
        for (int i = 0; i < lines; ++i)
            target->ckInc(new CZlLine(_CZlEntAttr(), {0.0, double(i)}, {4.0, double(i)}), 1, 0, nullptr);
        if (blk) {
            blk->thisGrp()->ckReBuildGrpCnAr(0);
            root->ckInc(blk, 1, 0, nullptr);
        }
        db.m_prop.ckAddItem(u"P", u"v");
        db.m_ref.m_vtBase = {0.0, 0.0};
        db.m_ref.m_reg = {{0.0, 0.0}, {4.0, double(lines)}};
        const QString path = file(name);
        EXPECT_TRUE(symbtest::writeDrawingFile(db, path));
        return path;
    }
    // Starts the row; the file dialog (answered from the queue) runs through the step trigger.
    CKOpAddSymb* startPlace(UINT id) {
        auto* op = startRow<CKOpAddSymb>(id);
        spin(20);
        return dynamic_cast<CKOpAddSymb*>(current()) == op ? op : nullptr;
    }
    CKOpAddSymb* running() const { return dynamic_cast<CKOpAddSymb*>(current()); }
    void toggle(int id) {
        showBar(current());
        ASSERT_TRUE(clickBar(id));
        spin(0);
    }
    // Keeps a picture of the view for people to look at (in $TVAN_ARTIFACT_DIR).
    void keepImage(const QString& name) {
        const QImage image = view->grab().toImage();
        ASSERT_FALSE(image.isNull());
        EXPECT_TRUE(image.save(tvtest::artifactPath(name), "PNG"));
    }
    // Clicks a drawing point in the first view of another document.
    static void clickInDoc(CZilDoc* other, const tagDVT2D& p, Qt::MouseButton b = Qt::LeftButton) {
        CZilView* v = other->ckGetFirstView();
        ASSERT_NE(v, nullptr);
        CPoint pixel;
        v->theKDC().kMMtoIDC(p, pixel);
        QTest::mouseMove(v, QPoint(pixel.x + 1, pixel.y));
        QTest::mouseMove(v, QPoint(pixel.x, pixel.y));
        QTest::mouseClick(v, b, {}, QPoint(pixel.x, pixel.y));
    }
    // The lower-left corner of everything placed is at p.
    void expectPlacedFrom(const tagDVT2D& p, double tol) {
        CKDReg2D reg;
        group()->ckGetReg2D(&reg);
        EXPECT_NEAR(reg.vmin.x, p.x, tol);
        EXPECT_NEAR(reg.vmin.y, p.y, tol);
    }
    int m_keptDrag = 0;
};

// One placement: a single block named after the file, one undo step, back to the dialog.
TEST_F(AddSymbTest, PlacesOneBlockNamedAfterTheFileAsOneUndoStep) {
    const QString path = writeSymbol(QStringLiteral("Bolt.M8.syd"), true);
    FileAnswers answers;
    answers.add(path);
    CKOpAddSymb* op = startPlace(1181);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->ckGetPoint(), CKOpAddSymb::kStepPlace);
    EXPECT_EQ(op->m_strSymbName, QStringLiteral("Bolt.M8.syd"));
    ASSERT_EQ(answers.requests.size(), 1u);
    const int steps = base()->ckGetCmdCn();
    moveTo({9.0, 4.0});
    clickAt({10.0, 5.0});
    spin(20);
    ASSERT_EQ(entityCount(), 1);
    CZlBlock* blk = CZlBlock::s_ckAsBlock(entity(0));
    ASSERT_NE(blk, nullptr);
    EXPECT_EQ(blk->m_strName, QStringLiteral("Bolt.M8"));
    EXPECT_EQ(blk->coGetBlkMode(), 0u);
    ASSERT_NE(blk->m_pProp, nullptr);
    EXPECT_NE(blk->m_pProp->ckGetValue(u"P"), nullptr);
    EXPECT_EQ(base()->ckGetCmdCn(), steps + 1);
    // The members moved from the file's base point to the click.
    expectPlacedFrom({10.0, 5.0}, 1e-6);
    // Without "連続配置" the dialog came back; cancelled, the command ended.
    EXPECT_EQ(answers.requests.size(), 2u);
    EXPECT_EQ(running(), nullptr);

    keepImage(QStringLiteral("opaddsymb_placed.png"));
}

// The block's name, modes and properties only when the file gives exactly one entity.
TEST_F(AddSymbTest, NameModeAndPropertiesOnlyForASingleBlock) {
    struct Case {
        const char* label;
        bool asBlock;
        int lines;
        int mode;
        int expectEntities;
        DWORD expectBits;
    };
    const Case cases[] = {
        {"block up", true, 2, 0, 1, _CTvBlock::BLK_UP},
        {"block down", true, 3, 2, 1, _CTvBlock::BLK_DOWN},
        {"loose lines", false, 3, 0, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        while (entityCount() > 0) group()->_ckRemove(0, 1, 1);
        const QString path = writeSymbol(QStringLiteral("S.syd"), c.asBlock, c.lines);
        FileAnswers answers;
        answers.add(path);
        CKOpAddSymb* op = startPlace(1181);
        ASSERT_NE(op, nullptr);
        ASSERT_TRUE(pickBar(kBarMode, c.mode));
        spin(0);
        EXPECT_EQ(op->m_nSymbMode, c.mode);
        clickAt({1.0, 1.0});
        spin(20);
        ASSERT_EQ(entityCount(), c.expectEntities);
        CZlBlock* blk = CZlBlock::s_ckAsBlock(entity(0));
        if (c.asBlock) {
            ASSERT_NE(blk, nullptr);
            EXPECT_EQ(blk->m_strName, QStringLiteral("S"));
            EXPECT_EQ(blk->coGetBlkMode(), c.expectBits);
        } else {
            for (int i = 0; i < entityCount(); ++i) {
                EXPECT_EQ(entity(i)->ckType(), 1);
                EXPECT_EQ(entity(i)->m_pProp, nullptr);
            }
        }
    }
}

// "完全分解": the mode combo is disabled and shows the normal mode; the members stand loose.
TEST_F(AddSymbTest, ExplodeDisablesTheModeComboAndLeavesTheMembersLoose) {
    const QString path = writeSymbol(QStringLiteral("Nut.syd"), true);
    FileAnswers answers;
    answers.add(path);
    CKOpAddSymb* op = startPlace(1181);
    ASSERT_NE(op, nullptr);
    ASSERT_TRUE(pickBar(kBarMode, 0));
    toggle(kBarExplode);
    EXPECT_EQ(op->m_bExplode, 1);
    EXPECT_EQ(op->m_nSymbMode, 1);
    showBar(op);
    QWidget* combo = ctrl(kBarMode);
    ASSERT_NE(combo, nullptr);
    EXPECT_FALSE(combo->isEnabled());
    EXPECT_EQ(barText(kBarMode), QStringLiteral("通常配置"));
    clickAt({2.0, 2.0});
    spin(20);
    ASSERT_EQ(entityCount(), 2);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(entity(i)->ckType(), 1);
}

// F7 turns by the angle step: 90 wraps at 360 once, -90 is never wrapped.
TEST_F(AddSymbTest, F7TurnsByTheAngleStep) {
    struct Case {
        const char* step;
        std::vector<double> expect;
    };
    const Case cases[] = {{"90", {90.0, 180.0, 270.0, 0.0, 90.0}}, {"-90", {-90.0, -180.0, -270.0, -360.0, -450.0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        const QString path = writeSymbol(QStringLiteral("Turn.syd"), true);
        FileAnswers answers;
        answers.add(path);
        CKOpAddSymb* op = startPlace(1181);
        ASSERT_NE(op, nullptr);
        showBar(op);
        ASSERT_TRUE(rbartest::CommandBarTest::typeBar(kBarAngle, QString::fromLatin1(c.step)));
        spin(0);
        EXPECT_DOUBLE_EQ(op->m_dAngleStep, std::stod(c.step));
        // The typed step is also the angle; F7 then turns from it.
        double angle = op->m_dAngle;
        EXPECT_DOUBLE_EQ(angle, op->m_dAngleStep);
        view->setFocus();
        std::vector<double> seen{angle};
        for (size_t i = 1; i < c.expect.size(); ++i) {
            keyClick(Qt::Key_F7);
            seen.push_back(op->m_dAngle);
        }
        EXPECT_EQ(seen, c.expect);
        EXPECT_NEAR(op->m_dSin, std::sin(op->m_dAngle * M_PI / 180.0), 1e-12);
        keyClick(Qt::Key_Escape);
        spin(20);
        if (running()) doc->ckCmdToolDefault();
        spin(20);
    }
}

// "反複なし" ends the command after the first placement, without another dialog.
TEST_F(AddSymbTest, NoRepeatEndsAfterTheFirstPlacement) {
    const QString path = writeSymbol(QStringLiteral("Once.syd"), true);
    FileAnswers answers;
    answers.add(path);
    answers.add(path);
    CKOpAddSymb* op = startPlace(1181);
    ASSERT_NE(op, nullptr);
    toggle(kBarNoRepeat);
    EXPECT_EQ(op->m_bNoRepeat, 1);
    clickAt({3.0, 3.0});
    spin(30);
    EXPECT_EQ(entityCount(), 1);
    EXPECT_EQ(answers.requests.size(), 1u);
    EXPECT_EQ(running(), nullptr);
}

// "連続配置" keeps the placement step: each click places one more copy.
TEST_F(AddSymbTest, ContinuousPlacesAtEveryClick) {
    const QString path = writeSymbol(QStringLiteral("Many.syd"), true);
    FileAnswers answers;
    answers.add(path);
    CKOpAddSymb* op = startPlace(1181);
    ASSERT_NE(op, nullptr);
    toggle(kBarContinuous);
    for (double x : {0.0, 10.0, 20.0}) clickAt({x, 0.0});
    spin(20);
    EXPECT_EQ(entityCount(), 3);
    EXPECT_EQ(answers.requests.size(), 1u);
    ASSERT_EQ(running(), op);
    EXPECT_EQ(op->ckGetPoint(), CKOpAddSymb::kStepPlace);
}

// The failures: an empty file gives 3042 with nothing added and the undo step aborted.
TEST_F(AddSymbTest, EmptyFileGivesTheMessageAndAddsNothing) {
    CZlBase empty(1);
    const QString path = file(QStringLiteral("Empty.syd"));
    ASSERT_TRUE(symbtest::writeDrawingFile(empty, path));
    FileAnswers answers;
    answers.add(path);
    CKOpAddSymb* op = startPlace(1181);
    ASSERT_NE(op, nullptr);
    const int steps = base()->ckGetCmdCn();
    clickAt({1.0, 1.0});
    spin(20);
    EXPECT_EQ(entityCount(), 0);
    EXPECT_EQ(base()->ckGetCmdCn(), steps);
    ASSERT_FALSE(boxes().empty());
    EXPECT_EQ(boxes().back().messageId, 3042u);
    EXPECT_EQ(running(), nullptr);
}

// 1182: the base point picked in the base-point document, where the symbol stands under the
// placing command's mirrors; with "X軸対称" the y part of the offset is negated. The finish
// brings the placing command to its placement step.
TEST_F(AddSymbTest, BasePointChangeTakesTheOffsetPickedInTheChildDocument) {
    struct Case {
        const char* label;
        bool mirrorX;
        tagDVT2D pick, expectOffset, expectBase;
    };
    const Case cases[] = {{"plain", false, {1.0, 0.5}, {1.0, 0.5}, {1.0, 0.5}},
                          {"X mirror", true, {1.0, -0.5}, {1.0, -0.5}, {1.0, 0.5}}};
    const QString path = writeSymbol(QStringLiteral("Base.syd"), true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        while (entityCount() > 0) group()->_ckRemove(0, 1, 1);
        FileAnswers answers;
        answers.add(path);
        CZilApp* app = ckGetZilApp();
        const int docs = app->ckGetDocCn();
        CKOpAddSymb* op = startPlace(1182);
        ASSERT_NE(op, nullptr);
        EXPECT_EQ(op->m_bNewBase, 1);
        ASSERT_EQ(op->ckGetPoint(), CKOpAddSymb::kStepBase);
        ASSERT_EQ(app->ckGetDocCn(), docs + 1);
        if (c.mirrorX) {
            // The mirror set while the base-point document is open; closing that document
            // aborts it, the file dialog comes back and the symbol opens again, mirrored.
            toggle(kBarMirrorX);
            answers.add(path);
            app->ckGetDocument(app->ckGetDocCn() - 1)->OnCloseDocument();
            spin(50);
            EXPECT_EQ(answers.requests.size(), 2u);
            ASSERT_EQ(op->ckGetPoint(), CKOpAddSymb::kStepBase);
        }
        EXPECT_EQ(op->m_bMirrorX, c.mirrorX ? 1 : 0);
        CZilDoc* child = app->ckGetDocument(app->ckGetDocCn() - 1);
        auto* pick = dynamic_cast<CKOpAddSymbWorkDB*>(child->ckGetOperate());
        ASSERT_NE(pick, nullptr);
        EXPECT_EQ(pick->ckIsCmdLocked(), 1);
        ASSERT_NE(pick->m_pBlock, nullptr);
        // The click in the base-point document's view (a pixel is well below 0.05 there).
        clickInDoc(child, c.pick);
        spin(50);
        EXPECT_NEAR(op->m_vtBaseOffset.x, c.expectOffset.x, 0.05);
        EXPECT_NEAR(op->m_vtBaseOffset.y, c.expectOffset.y, 0.05);
        EXPECT_NEAR(op->m_vtBase.x, c.expectBase.x, 0.05);
        EXPECT_NEAR(op->m_vtBase.y, c.expectBase.y, 0.05);
        // The document closed by itself and its finish reached the placing command.
        ASSERT_EQ(app->ckGetDocCn(), docs);
        ASSERT_EQ(op->ckGetPoint(), CKOpAddSymb::kStepPlace);
        if (running()) doc->ckCmdToolDefault();
        spin(20);
    }
}

// 1182 all along the road: the base point picked in the base-point document, whose finish
// reaches the placing command through the main frame; the next click in the placing drawing
// places the block with the picked point on it.
TEST_F(AddSymbTest, PlacingClickAfterTheBasePointDocumentClosesPlaces) {
    const QString path = writeSymbol(QStringLiteral("Road.syd"), true);
    FileAnswers answers;
    answers.add(path);
    CZilApp* app = ckGetZilApp();
    const int docs = app->ckGetDocCn();
    CKOpAddSymb* op = startPlace(1182);
    ASSERT_NE(op, nullptr);
    ASSERT_EQ(app->ckGetDocCn(), docs + 1);
    CZilDoc* child = app->ckGetDocument(app->ckGetDocCn() - 1);
    clickInDoc(child, {2.0, 1.0});
    spin(100);
    ASSERT_EQ(app->ckGetDocCn(), docs);
    ASSERT_EQ(running(), op);
    EXPECT_EQ(op->ckGetPoint(), CKOpAddSymb::kStepPlace);
    // The placing drawing's window is brought up again, as the user's eye goes back to it.
    for (QWidget* w = view; w; w = w->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) {
            sub->mdiArea()->setActiveSubWindow(sub);
            sub->showMaximized();
            break;
        }
    spin(30);
    const int steps = base()->ckGetCmdCn();
    moveTo({29.0, 19.0});
    clickAt({30.0, 20.0});
    spin(30);
    ASSERT_EQ(entityCount(), 1);
    EXPECT_EQ(base()->ckGetCmdCn(), steps + 1);
    // The picked point (2, 1) of the symbol lands on the click.
    expectPlacedFrom({28.0, 19.0}, 0.1);
}

// 1183: one symbol-file reference holding the path, the file's time and the scale.
TEST_F(AddSymbTest, ReferencePlacementStoresThePathTimeAndScale) {
    const QString path = writeSymbol(QStringLiteral("Ref.syd"), true);
    FileAnswers answers;
    answers.add(path);
    CKOpAddSymb* op = startPlace(1183);
    ASSERT_NE(op, nullptr);
    showBar(op);
    ASSERT_TRUE(rbartest::CommandBarTest::typeBar(140, QStringLiteral("2")));
    EXPECT_DOUBLE_EQ(op->m_dScale, 2.0);
    const int steps = base()->ckGetCmdCn();
    clickAt({5.0, 5.0});
    spin(20);
    ASSERT_EQ(entityCount(), 1);
    EXPECT_EQ(entity(0)->ckType(), 28);
    auto* ref = CZlRefEnt::s_ckCast(entity(0));
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(ref->coGetStoredPath(), path);
    EXPECT_NE(ref->coGetFileTime(), 0);
    EXPECT_DOUBLE_EQ(ref->m_dScale, 2.0);
    EXPECT_NEAR(ref->m_vtIns.x, 5.0, 1e-6);
    EXPECT_EQ(base()->ckGetCmdCn(), steps + 1);
}

// A right click at the placement step returns to the file dialog.
TEST_F(AddSymbTest, RightClickAtThePlacementReopensTheDialog) {
    const QString path = writeSymbol(QStringLiteral("Back.syd"), true);
    FileAnswers answers;
    answers.add(path);
    answers.add(path);
    CKOpAddSymb* op = startPlace(1181);
    ASSERT_NE(op, nullptr);
    clickAt({1.0, 1.0}, Qt::RightButton);
    spin(30);
    EXPECT_EQ(answers.requests.size(), 2u);
    ASSERT_EQ(running(), op);
    EXPECT_EQ(op->ckGetPoint(), CKOpAddSymb::kStepPlace);
    EXPECT_EQ(entityCount(), 0);
}

// 1623: the work database handed over by automation is placed once as one symbol, its base
// point on the click, and the command ends.
TEST_F(AddSymbTest, WorkDatabasePlacesOneSymbolAndEnds) {
    auto* work = new CZlBase(1);
    work->thisEntGrpRoot()->ckInc(new CZlLine(_CZlEntAttr(), {2.0, 2.0}, {6.0, 2.0}), 1, 0, nullptr);
    work->thisEntGrpRoot()->ckInc(new CZlLine(_CZlEntAttr(), {2.0, 3.0}, {6.0, 3.0}), 1, 0, nullptr);
    const int steps = base()->ckGetCmdCn();
    doc->cmdAppendWorkDB(work, 1, 2.0, 2.0, QStringLiteral("Work"), 1);
    spin(20);
    CKOpAddSymb* op = running();
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->ckGetCmdID(), 1623);
    EXPECT_EQ(op->ckGetPoint(), CKOpAddSymb::kStepPlace);
    EXPECT_EQ(op->m_strSymbName, QStringLiteral("Work"));
    clickAt({20.0, 10.0});
    spin(20);
    ASSERT_GE(entityCount(), 1);
    EXPECT_EQ(base()->ckGetCmdCn(), steps + 1);
    expectPlacedFrom({20.0, 10.0}, 1e-6);
    EXPECT_EQ(running(), nullptr);
}

// 1623: an OLE object of the handed-over work database is made again for the placing
// document before anything is placed (same place in the group, a new object).
TEST_F(AddSymbTest, WorkDatabaseObjectsAreTakenAsReadForThisDocument) {
    auto* work = new CZlBase(1);
    work->thisEntGrpRoot()->ckInc(new CZlLine(_CZlEntAttr(), {2.0, 2.0}, {6.0, 2.0}), 1, 0, nullptr);
    auto* ole = new CZlOleEnt;
    ole->ckSetPlace({2.0, 3.0}, 4.0, 2.0);
    work->thisEntGrpRoot()->ckInc(ole, 1, 0, nullptr);
    const UINT id = ole->ckGetID();
    doc->cmdAppendWorkDB(work, 1, 2.0, 2.0, QStringLiteral("Work"), 1);
    spin(20);
    CKOpAddSymb* op = running();
    ASSERT_NE(op, nullptr);
    ASSERT_NE(op->m_pWorkBase, nullptr);
    CZlEntGrp* grp = op->m_pWorkBase->thisEntGrpRoot();
    ASSERT_EQ(grp->ckGetEntCn(), 2);
    CZlEnt* now = grp->ckGetEntAt(1);
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->ckType(), 48);
    EXPECT_NE(now, static_cast<CZlEnt*>(ole));
    EXPECT_EQ(now->ckGetID(), id);
}

// Names and prompts of the rows, and the block name of a file name.
TEST_F(AddSymbTest, NamesOfTheRowsAndOfTheBlock) {
    struct Case {
        const char* file;
        const char* name;
    };
    const Case names[] = {{"a.syd", "a"}, {"a.b.syd", "a.b"}, {".syd", ".syd"}, {"plain", "plain"}};
    for (const Case& c : names)
        EXPECT_EQ(CKOpAddSymb::s_ckSymbNameOf(QString::fromLatin1(c.file)), QString::fromLatin1(c.name)) << c.file;
    CKOpAddSymb op;
    struct Row {
        int id;
        UINT cmd, mode;
    };
    for (const Row& r : {Row{1181, 10066, 10191}, Row{1182, 10066, 10192}, Row{1183, 10066, 10193},
                         Row{1623, 10074, 10191}}) {
        op.m_nCmdID = r.id;
        EXPECT_EQ(op.ckGetCmdNameID(), r.cmd) << r.id;
        EXPECT_EQ(op.ckGetModeNameID(), r.mode) << r.id;
        EXPECT_EQ(op.ckGetPopupMenuID(), 464u);
    }
}

} // namespace
