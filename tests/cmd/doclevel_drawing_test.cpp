// The drawing-level commands through the main window: layer visibility, merging, arc
// interpolation, drawing order, construction lines, dimension sub-commands and edit values,
// window tiling and inserted objects.

#include "doclevel_support.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/app/doc_template.h"
#include "cmd/pages/ole_insert_dialog.h"
#include "db/core/cntr_item.h"
#include "db/special/ole_ent.h"
#include "platform/dialogs.h"
#include "db/core/hints.h"
#include "db/core/line.h"
#include "db/core/pic_info.h"
#include "cmd/ops/bars/select_rbar.h"
#include "db/special/block.h"

#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <QTemporaryDir>

#include <random>

namespace doclevel {

namespace {

// Sends drawing-level commands with fire, or calls the document directly, and reads the outcome
// back from the entity group, the layer table, the hint list, the undo history or the frame
// geometry. Where a command works on a selection, the entities are added first, OnToolDefault
// brings the document back to its default command, and the selection is made after that. Hints and
// boxes pile up in shared lists, so a test clears the list or notes its size before the step it
// measures. The layer helpers take layer numbers from 1 to 255.
BYTE layerStatus(CZlBase* base, int n) { return base->ckGetCZlPicInfo()->ckGetLayer(n)->m_byStatus; }
bool layerHidden(CZlBase* base, int n) { return (layerStatus(base, n) & CZlLayer::ST_HIDDEN) != 0; }

// Entry n - 1 holds the state of layer n, so layer 17 is at index 16. Comparing whole vectors
// checks all 255 layers at once.
std::vector<bool> hiddenLayers(CZlBase* base) {
    std::vector<bool> out;
    for (int n = 1; n <= 255; ++n) out.push_back(layerHidden(base, n));
    return out;
}

} // namespace

TEST_F(LevelTest, LayerCommandsKeepTheActiveLayerAndReverseTwiceRestores) {
    // The fixed seed repeats the same states on each run. The generator lives outside the loop, so
    // the three active layers are tried on different random states.
    std::mt19937 rng(95);
    for (int active : {1, 17, 255}) {
        SCOPED_TRACE(active);
        // A random start, the active layer hidden or not, and a locked layer's other bits.
        for (int n = 1; n <= 255; ++n) {
            CZlLayer* layer = base()->ckGetCZlPicInfo()->ckGetLayer(n);
            // The mask keeps the three lowest bits, giving a status from 0 to 7.
            layer->m_byStatus = BYTE(rng() & 0x7);
        }
        base()->ckSetCurLayer(active);
        for (UINT id : {ID_LAYER_SHOWALL, ID_LAYER_HIDEALL, ID_LAYER_REVERSE})
            EXPECT_TRUE(frameUpdate(id).m_bEnabled) << id;
        // Both snapshots come after ckSetCurLayer, so anything that call does to a layer's status
        // is already part of the baseline.
        const BYTE activeBefore = layerStatus(base(), active);
        const std::vector<bool> start = hiddenLayers(base());
        // Reversing twice gives the start back; the active layer is never touched.
        fire(ID_LAYER_REVERSE);
        for (int n = 1; n <= 255; ++n)
            if (n != active) EXPECT_NE(layerHidden(base(), n), start[size_t(n - 1)]) << n;
        EXPECT_EQ(layerStatus(base(), active), activeBefore);
        fire(ID_LAYER_REVERSE);
        EXPECT_EQ(hiddenLayers(base()), start);
        // Hiding all hides every other layer and keeps the active layer's state and other bits.
        hints().clear();
        fire(ID_LAYER_HIDEALL);
        for (int n = 1; n <= 255; ++n)
            if (n != active) EXPECT_TRUE(layerHidden(base(), n)) << n;
        EXPECT_EQ(layerStatus(base(), active), activeBefore);
        EXPECT_EQ(doc->m_nPrevCmdID, ID_LAYER_HIDEALL);
        ASSERT_FALSE(hints().empty());
        EXPECT_EQ(hints().back(), LPARAM(2)) << "display attributes changed";
        // Showing all clears only the hidden bit.
        fire(ID_LAYER_SHOWALL);
        for (int n = 1; n <= 255; ++n) EXPECT_FALSE(layerHidden(base(), n)) << n;
        // Reversing and hiding left the active layer at activeBefore, so that value is still the
        // right base: the hidden bit goes and the other bits must match.
        EXPECT_EQ(layerStatus(base(), active), BYTE(activeBefore & ~CZlLayer::ST_HIDDEN));
    }
    // The commands stay disabled while a blank edit runs.
    _CKMVar::sm_bBlankEditMode = 1;
    EXPECT_FALSE(frameUpdate(ID_LAYER_HIDEALL).m_bEnabled);
}

// The first two lines touch end to end on one axis and merge; the vertical line is there to stay
// unmerged. The scales repeat the same shape at very small and very large coordinates.
TEST_F(LevelTest, MergeRedrawsEverythingOnlyWhenEverythingIsSelected) {
    for (double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(s);
        doc->OnSelectClear();
        // Empties the group left by the previous scale, since the counts below start from zero
        // entities.
        group()->_ckRemove(0, group()->ckGetEntCn(), 1);
        doc->OnToolDefault(doc);
        addLine({0, 0}, {10 * s, 0});
        addLine({10 * s, 0}, {20 * s, 0});
        addLine({0, 5 * s}, {0, 9 * s});
        // Two of the three: the region they covered.
        group()->ckExSelectAll(0, 0, 0, 0);
        group()->ckSelOnEnt(0);
        group()->ckSelOnEnt(1);
        // The exact count matters: with the vertical line selected too, the command would take the
        // redraw-everything path and the region check would fail.
        ASSERT_EQ(group()->ckGetSelCn(), 2);
        hints().clear();
        fire(ID_MERGE_ATTR);
        // The lines from 0 to 10s and from 10s to 20s become one, so three entities drop to two.
        EXPECT_EQ(group()->ckGetEntCn(), 2);
        ASSERT_FALSE(hints().empty());
        EXPECT_EQ(zlHintKind(hints().front()), ZLHINT_REGION);
        // Everything selected: everything.
        doc->OnToolDefault(doc);
        // Continues the merged line from 20s to 30s, so the second run again has something to
        // join: three entities, then two.
        addLine({20 * s, 0}, {30 * s, 0});
        selectAll();
        hints().clear();
        fire(ID_MERGE_ATTR);
        ASSERT_FALSE(hints().empty());
        EXPECT_EQ(zlHintKind(hints().front()), ZLHINT_ALL);
        EXPECT_EQ(group()->ckGetEntCn(), 2) << "the vertical line joins nothing";
        EXPECT_TRUE(doc->IsModified());
    }
}

TEST_F(LevelTest, ArcInterpolationWithoutConvertibleEntitiesChangesNothing) {
    addLine({0, 0}, {10, 0});
    addLine({0, 0}, {0, 10});
    // Cleared after the lines are added, so the check at the end sees only what the later steps do
    // to the flag.
    doc->SetModifiedFlag(FALSE);
    selectAll();
    doc->OnToolDefault(doc);
    selectAll();
    fire(ID_INTERPOLATE_ARC);
    EXPECT_EQ(group()->ckGetEntCn(), 2);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->ckGetCurrCmdID(), ID_SELECT);
    // The opened step was discarded: one undo takes back the second line.
    USHORT type = 0;
    // An empty step left in the history would be undone first, and the count would stay at 2
    // instead of dropping to 1.
    ASSERT_EQ(base()->ckOnEditUndo(type), 1);
    EXPECT_EQ(group()->ckGetEntCn(), 1);
}

TEST_F(LevelTest, BlockEditMakesTheBlockBarAndEndAndBackLeaveTheBlock) {
    // A block holding two lines, beside a free line.
    addLine({0, 0}, {5, 0});
    // The block is filled before it joins the group, all between one command begin and end, so the
    // drawing gets it as a single step.
    base()->ckOnCmdBegin(1, 0, nullptr);
    auto* blk = new CZlBlock(group());
    for (double y : {1.0, 2.0}) blk->thisGrp()->ckInc(new CZlLine(_CZlEntAttr(), {0, y}, {5, y}), 1, 0, nullptr);
    blk->m_wLayer = 1;
    group()->ckInc(blk, 1, 0, nullptr);
    base()->ckOnCmdEnd(1, nullptr);
    doc->OnToolDefault(doc);
    // The free line was added first, so the block is at index 1.
    group()->ckSelOnEnt(1);
    ASSERT_TRUE(frameUpdate(ID_BLOCK_EDIT).m_bEnabled);
    EXPECT_FALSE(frameUpdate(ID_BLOCK_EDIT_END).m_bEnabled);
    fire(ID_BLOCK_EDIT);
    ASSERT_TRUE(doc->IsBlkEditing());
    // The count is 2 inside and outside the block: the drawing holds the free line and the block,
    // the block holds its two lines. IsBlkEditing is what tells the two states apart.
    EXPECT_EQ(group()->ckGetEntCn(), 2) << "the block's members are edited";
    CorBlockRBar* bar = CZilDoc::s_ckGetBlockBar(FALSE);
    ASSERT_NE(bar, nullptr) << "made on the first block edit";
    EXPECT_EQ(bar->m_pDoc, doc);
    EXPECT_TRUE(frameUpdate(ID_BLOCK_EDIT_BACK).m_bEnabled);
    fire(ID_BLOCK_EDIT_BACK);
    EXPECT_FALSE(doc->IsBlkEditing());
    EXPECT_EQ(group()->ckGetEntCn(), 2) << "the drawing again";
    // Again, ended this time; the same bar.
    doc->OnToolDefault(doc);
    group()->ckSelOnEnt(1);
    fire(ID_BLOCK_EDIT);
    ASSERT_TRUE(doc->IsBlkEditing());
    EXPECT_EQ(CZilDoc::s_ckGetBlockBar(FALSE), bar);
    fire(ID_BLOCK_EDIT_END);
    EXPECT_FALSE(doc->IsBlkEditing());
    EXPECT_EQ(doc->ckGetCurrCmdID(), ID_SELECT);
    // Split one level: the block's two lines join the drawing.
    doc->OnToolDefault(doc);
    group()->ckSelOnEnt(1);
    ASSERT_TRUE(frameUpdate(ID_BLOCK_SEPARATE).m_bEnabled);
    fire(ID_BLOCK_SEPARATE);
    // The block gives way to its two members, which with the free line make three.
    EXPECT_EQ(group()->ckGetEntCn(), 3);
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(LevelTest, OrderCommandsMoveTheSelectionToTheTopOrBottom) {
    for (int i = 0; i < 4; ++i) addLine({double(i), 0}, {double(i), 1});
    // Entities are followed by pointer because their indexes change. The highest index is the top
    // of the drawing order.
    CZlEnt* first = group()->ckGetEntAt(0);
    CZlEnt* last = group()->ckGetEntAt(3);
    doc->OnToolDefault(doc);
    group()->ckSelOnEnt(0);
    ASSERT_TRUE(frameUpdate(ID_CHX_ORDER_UPMOST).m_bEnabled);
    fire(ID_CHX_ORDER_UPMOST);
    EXPECT_EQ(group()->ckGetEntAt(3), first);
    EXPECT_TRUE(doc->IsModified());
    // The bottom again.
    ASSERT_EQ(group()->ckGetSelCn(), 1);
    // The entity stays selected after its move, so the second command acts on it without a new
    // selection.
    fire(ID_CHX_ORDER_DOWNMOST);
    EXPECT_EQ(group()->ckGetEntAt(0), first);
    EXPECT_EQ(group()->ckGetEntAt(3), last);
}

TEST_F(LevelTest, DeleteAllConstructionLinesKeepsTheOthers) {
    addLine({0, 0}, {10, 0});
    CZlLine attr;
    // Both lines are built from these loaded attributes, and the count below confirms that they
    // register as construction lines.
    attr.ckLoadDefAttr(base(), 1);
    group()->ckCmdIncCLine(new CZlLine(attr, {0, 0}, {0, 10}), 0, 0);
    group()->ckCmdIncCLine(new CZlLine(attr, {5, 0}, {5, 10}), 0, 0);
    ASSERT_EQ(group()->ckGetCLineCn(), 2);
    doc->OnToolDefault(doc);
    ASSERT_TRUE(frameUpdate(ID_CLINE_ALLDEL).m_bEnabled);
    fire(ID_CLINE_ALLDEL);
    EXPECT_EQ(group()->ckGetEntCn(), 1);
    EXPECT_EQ(group()->ckGetCLineCn(), 0);
    EXPECT_FALSE(group()->ckGetEntAt(0)->ckIsCLine());
    EXPECT_EQ(group()->ckGetSelCn(), 0);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->ckGetCurrCmdID(), ID_SELECT);
    // One undo brings both back.
    USHORT type = 0;
    ASSERT_EQ(base()->ckOnEditUndo(type), 1);
    EXPECT_EQ(group()->ckGetCLineCn(), 2);
}

TEST_F(LevelTest, DimensionSubCommandsSetValueZeroAndStartTheirCommand) {
    struct Row {
        UINT id, command;
        int value;
    };
    // In these rows the value is (id - 1451) % 5: 1454 gives 3, and 1473 gives 22 % 5 = 2. The ids
    // tried at the end, 1455, 1465 and 1480, all give 4, a position that starts no command.
    const Row rows[] = {{1451, 1241, 0}, {1452, 1241, 1}, {1454, 1241, 3}, {1466, 1245, 0}, {1469, 1245, 3},
                        {1473, 1246, 2}, {1479, 1247, 3}, {1483, 1248, 2}, {1486, 1321, 0}, {1492, 1322, 1},
                        {1498, 1331, 2}, {1501, 1332, 0}, {1503, 1332, 2}};
    for (const Row& r : rows) giveMakers({r.command});
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        // Several rows share a command, such as the first three with 1241. Going back to the
        // default first keeps the last check from passing on the command of the row before.
        doc->OnToolDefault(doc);
        fire(r.id);
        // Loads the command's stored parameters, so the check reads what the sub-command saved and
        // not the state of a running operation.
        CKCmdPack pack(CKCmdPack::kLoad, -1, int(r.command));
        ASSERT_TRUE(doc->ckCommandParam(r.command, &pack));
        EXPECT_EQ(pack.m_pValues->ckGetValue(0), double(r.value));
        EXPECT_EQ(doc->ckGetCurrCmdID(), r.command);
    }
    // Identifiers of the ranges without a row do nothing.
    for (UINT id : {1455u, 1465u, 1480u}) {
        doc->OnToolDefault(doc);
        fire(id);
        EXPECT_EQ(doc->ckGetCurrCmdID(), ID_SELECT) << id;
    }
}

TEST_F(LevelTest, DimensionEditValuesFollowTheCurrentOperation) {
    // A dimension command with its value and style items only.
    class DimOp : public docstate::PlainOp {
    public:
        int ckGetSelKind() override { return 0; }
        int ckOnCmdParam(CKCmdPack* pack) override {
            // Recorded before the reply below overwrites m_nIndex.
            seen.push_back({pack->m_nMode, pack->m_nIndex});
            // Mode 4 asks whether an item is available, and the answer goes back in m_nIndex
            // itself. Item 11 gets 1 and other items get 0, which is why the value command is
            // enabled and the style command is not.
            if (pack->m_nMode == 4) pack->m_nIndex = pack->m_nIndex == 11 ? 1 : 0;
            return 1;
        }
        std::vector<std::pair<int, int>> seen;
    };
    auto* op = start(new DimOp, 1241);
    EXPECT_FALSE(update(ID_EDDIM_ANYPOS).m_bEnabled) << "only value and style for a dimension command";
    EXPECT_TRUE(update(ID_EDDIM_VALUE).m_bEnabled);
    EXPECT_FALSE(update(ID_EDDIM_STYLE).m_bEnabled) << "the operation's answer";
    // The update calls above were recorded too; clearing them lets the size check count just the
    // two commands.
    op->seen.clear();
    doc->OnCmdMsg(ID_EDDIM_STYLE, CN_COMMAND, nullptr);
    doc->OnCmdMsg(ID_EDDIM_DELETE, CN_COMMAND, nullptr);
    ASSERT_EQ(op->seen.size(), 2u);
    // Style reaches the operation as mode 2 with item 12, delete as mode 3 with item 5.
    EXPECT_EQ(op->seen[0], (std::pair<int, int>{2, 12}));
    EXPECT_EQ(op->seen[1], (std::pair<int, int>{3, 5}));
    // Another command: nothing.
    start(new docstate::PlainOp, 1091);
    EXPECT_FALSE(update(ID_EDDIM_VALUE).m_bEnabled);
}

TEST_F(LevelTest, TilingPlacesTwoThreeAndFourFrames) {
    QMdiArea* area = frame->MDIClient();
    const QSize client = area->viewport()->size();
    // Halves are integer divisions, so with an odd client width of 801 each column is 400 wide and
    // one pixel stays uncovered.
    const int w = client.width(), h = client.height();
    // Lists the frames in the order of the document's views, skipping views that are not widgets.
    // It is a snapshot, so it must be taken again once a command adds a view.
    auto framesOf = [&] {
        std::vector<QMdiSubWindow*> out;
        for (CZilViewBase* v : doc->ckGetViews())
            if (auto* wdg = dynamic_cast<QWidget*>(v)) out.push_back(qobject_cast<QMdiSubWindow*>(wdg->parentWidget()));
        return out;
    };
    // The only frame at this point; it must still be the active one after new frames have been
    // made.
    QMdiSubWindow* active = framesOf().front();
    // Three-way with one view makes two frames.
    ASSERT_EQ(doc->ckGetViewCount(), 1);
    fire(ID_WINDOW_3DIV);
    ASSERT_EQ(doc->ckGetViewCount(), 3);
    std::vector<QMdiSubWindow*> f = framesOf();
    EXPECT_EQ(f[0]->geometry(), QRect(0, 0, w / 2, h));
    EXPECT_EQ(f[1]->geometry(), QRect(w / 2, 0, w / 2, h / 2));
    EXPECT_EQ(f[2]->geometry(), QRect(w / 2, h / 2, w / 2, h / 2));
    // Two-way reuses the first other frame.
    fire(ID_WINDOW_2DIV);
    EXPECT_EQ(doc->ckGetViewCount(), 3);
    // No view was added, so the frames collected before are still the full list.
    EXPECT_EQ(f[0]->geometry(), QRect(0, 0, w / 2, h));
    EXPECT_EQ(f[1]->geometry(), QRect(w / 2, 0, w / 2, h));
    // Four-way adds one.
    fire(ID_WINDOW_4DIV);
    ASSERT_EQ(doc->ckGetViewCount(), 4);
    f = framesOf();
    EXPECT_EQ(f[0]->geometry(), QRect(0, 0, w / 2, h / 2));
    EXPECT_EQ(f[1]->geometry(), QRect(w / 2, 0, w / 2, h / 2));
    EXPECT_EQ(f[2]->geometry(), QRect(0, h / 2, w / 2, h / 2));
    EXPECT_EQ(f[3]->geometry(), QRect(w / 2, h / 2, w / 2, h / 2));
    EXPECT_EQ(area->activeSubWindow(), active);
    // With four views three-way reuses the first two other frames.
    fire(ID_WINDOW_3DIV);
    EXPECT_EQ(doc->ckGetViewCount(), 4);
    EXPECT_EQ(f[1]->geometry(), QRect(w / 2, 0, w / 2, h / 2));
    EXPECT_EQ(f[2]->geometry(), QRect(w / 2, h / 2, w / 2, h / 2));
}

TEST_F(LevelTest, InsertObjectAddsOneUndoableObjectOnOkOnly) {
    addLine({0, 0}, {1, 1});
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("part.bin"));
    {
        // The inner scope closes the file, so all 1000 bytes are on disk before the command reads
        // them.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(1000, 'x'));
    }
    struct Case {
        int answer;
        QString path;
        int objects;
        bool message; // 3052: the object could not be made
    };
    const Case cases[] = {{IDCANCEL, file, 0, false}, {IDOK, file, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // Also the index of the new object, which is appended at the end of the group.
        const int before = group()->ckGetEntCn();
        const int steps = base()->ckGetCmdCn();
        doc->m_bInsertObject = 1;
        auto old = plat::setModalDialogHandler([&](const plat::ModalDialogRequest& r) {
            auto* d = dynamic_cast<CKOleInsertDialog*>(r.dialog);
            // The cast gives both returns the type int, which the lambda needs because its return
            // type is deduced.
            if (!d) return int(IDCANCEL);
            d->m_strPath = c.path;
            // The path goes into the member and the edit field, so it holds whichever of the two
            // the dialog reads on OK.
            if (auto* e = qobject_cast<QLineEdit*>(d->GetDlgItem(CKOleInsertDialog::IDC_FILE))) e->setText(c.path);
            return c.answer;
        });
        // The list of boxes is not cleared between cases, so only the growth from here counts.
        const size_t shown = boxes().size();
        doc->ckOnInsertObject(view);
        // The handler refers to this pass's case, so the previous one is put back before the pass
        // ends.
        plat::setModalDialogHandler(std::move(old));
        EXPECT_EQ(boxes().size() - shown, c.message ? 1u : 0u);
        EXPECT_EQ(group()->ckGetEntCn(), before + c.objects);
        EXPECT_EQ(base()->ckGetCmdCn(), steps + c.objects);
        // Set to 1 before the call, the flag must be cleared on Cancel as well as on OK.
        EXPECT_EQ(doc->m_bInsertObject, 0);
        if (c.objects) {
            auto* ole = dynamic_cast<CZlOleEnt*>(group()->ckGetEntAt(before));
            ASSERT_NE(ole, nullptr);
            ASSERT_NE(ole->thisCntrItem(), nullptr);
            EXPECT_EQ(ole->thisCntrItem()->ckGetEmbeddedData(), QByteArray(1000, 'x'));
            EXPECT_EQ(group()->ckGetSelCn(), 1);
        }
    }
}

TEST_F(LevelTest, PrintSheetResetTurnsSheetAndOriginOff) {
    // Each setting starts from a value other than its reset one, so a reset that skipped it would
    // show.
    const tagDVT2D org{10, 20};
    base()->ckSetPrintOrgVt(&org);
    base()->_ckPrnSheetDispOn(1);
    doc->m_nPaperSize = 9;
    doc->m_nPaperOrient = 2;
    doc->cxClearPrnSheet();
    EXPECT_FALSE(base()->ckIsPrnSheetDispOn());
    EXPECT_FALSE(base()->ckIsPrintOrgVtOn());
    // The two cleared values differ: -1 for the size and 0 for the orientation.
    EXPECT_EQ(doc->m_nPaperSize, -1);
    EXPECT_EQ(doc->m_nPaperOrient, 0);
}

} // namespace doclevel
