// The document's drawing-level commands: layer visibility, construction lines, blocks and
// symbols, drawing order, arc interpolation, the parts-list split, the origin command, the
// dimension sub-commands and edit values, inserted objects and the print layout.

#include "cmd/app/doc.h"

#include "cmd/app/app.h"
#include "cmd/app/cmd_ids.h"
#include "cmd/app/cmd_table.h"
#include "cmd/app/cursors.h"
#include "cmd/app/view.h"
#include "cmd/pages/ole_insert_dialog.h"
#include "cmd/ops/bars/select_rbar.h"
#include "cmd/ops/core/op_interupt.h"
#include "cmd/ops/core/op_select.h"
#include "cmd/ops/core/operate.h"
#include "db/core/base.h"
#include "db/core/cntr_item.h"
#include "db/core/ent_grp.h"
#include "db/core/hints.h"
#include "db/core/pic_info.h"
#include "db/special/ole_ent.h"
#include "db/special/plist.h"
#include "db/draw/kdc.h"
#include "res/zil_res.h"
#include "ui/frame/cmd_pack.h"
#include "ui/kit/kit_res.h"

#include <QGuiApplication>

#include <algorithm>
#include <cmath>
#include <vector>


namespace {

// Hint 2: the display attributes changed.
constexpr LPARAM kHintDispAttr = 2;
// Layers are numbered from 1 to this value inclusive.
constexpr int kLayerCount = 255;

// Runs body inside an undo step of type 1, kept only when body answers non-zero; its answer
// (0 when the step could not open).
template <class Body>
int levelInStep(CZlBase* base, Body body) {
    // The body runs only if the step opened, and an opened step is closed with 1 to keep it or 0
    // to drop it. The body must therefore return normally and not leave by an exception, or the
    // step would stay open.
    if (!base->ckOnCmdBegin(1, 0, nullptr)) return 0;
    const int result = body();
    base->ckOnCmdEnd(result ? 1 : 0, nullptr);
    return result;
}

// A region is empty when its minimum lies beyond its maximum on either axis. A single point, with
// both equal, is not empty and still gets a region redraw.
bool levelRegionEmpty(const CKDReg2D& reg) { return reg.vmin.x > reg.vmax.x || reg.vmin.y > reg.vmax.y; }

// Hint 1 with the region, or hint 0 (everything) when it is empty or all is asked.
void levelRedraw(CZilDoc* doc, const CKDReg2D& reg, bool all) {
    if (all || levelRegionEmpty(reg)) {
        doc->UpdateAllViews(nullptr, ZLHINT_ALL, nullptr);
        return;
    }
    // The hint object is passed as a pointer to non-const data, which a const reference cannot
    // give, so a local copy is sent.
    CKDReg2D copy = reg;
    doc->UpdateAllViews(nullptr, ZLHINT_REGION, &copy);
}

// The short name of a command: its resource text after the line break, else all of it.
QString levelShortName(UINT id) {
    QString res;
    if (!tvui::LoadResString(id, res)) return {};
    const int cut = int(res.indexOf(u'\n'));
    // Example: the text "Copies entities\nCopy" gives "Copy"; without a line break the whole text
    // is the name. A missing resource has already returned an empty string.
    return cut >= 0 ? res.mid(cut + 1) : res;
}

// The command and value 0 a dimension sub-command sets; command 0 (value index 2) for the
// identifiers of the three ranges without a row.
struct LevelDimSub {
    UINT first;
    UINT count;
    UINT command;
};
// Each row maps count consecutive identifiers to one command, the offset being the value. The
// first row turns 1451 to 1454 into command 1241 with values 0 to 3. The rows must not overlap,
// because OnDimSub does not stop at the first match.
constexpr LevelDimSub kLevelDimSubs[] = {
    {1451, 4, 1241}, {1466, 4, 1245}, {1471, 4, 1246}, {1476, 4, 1247}, {1481, 3, 1248},
    {1486, 3, 1321}, {1491, 3, 1322}, {1496, 3, 1331}, {1501, 3, 1332},
};

} // namespace

CKDReg2D CZilDoc::ckGetSelRegAllViews(CZlEntGrp* grp) {
    CKDReg2D reg;
    reg.kPreReg();
    // The region is collected between this call and its end call, and the value returned here has
    // to be handed back there. The end call must be reached on each path. grp is used unchecked,
    // so the caller has to pass a valid group.
    const int collecting = CKDC::s_ckBeginGetReg2DAllViews(this, 0);
    // A failed query may leave a half-filled region, so it is reset before it is returned.
    if (!grp->ckGetSelReg2D(&reg)) reg.kPreReg();
    CKDC::s_ckEndGetReg2DAllViews(collecting);
    return reg;
}

// ---- layers ----

void CZilDoc::ckSetLayerVisibility(UINT id) {
    CZlBase* base = ckGetDBase();
    CZlEntGrp* grp = thisEntGrp();
    if (!base || !grp) return;
    // Showing all clears the hidden flag on each layer. Hiding all and reversing pass over the
    // active layer, which keeps its state.
    const int active = base->ckGetCurLayer();
    for (int n = 1; n <= kLayerCount; ++n) {
        CZlLayer* layer = base->ckGetCZlPicInfo()->ckGetLayer(n);
        if (!layer) continue;
        if (id == ID_LAYER_SHOWALL)
            layer->m_byStatus &= BYTE(~CZlLayer::ST_HIDDEN);
        else if (n == active)
            continue;
        else if (id == ID_LAYER_HIDEALL)
            layer->m_byStatus |= CZlLayer::ST_HIDDEN;
        else
            layer->m_byStatus ^= CZlLayer::ST_HIDDEN;
    }
    // The entities and the display filter follow the changed flags before the views are told; a
    // redraw ahead of them would use the old visibility.
    grp->ckUpdateAllEnts(nullptr);
    base->ckSetFilterDisp();
    UpdateAllViews(nullptr, kHintDispAttr, nullptr);
    // These commands start no operation of their own, so the name and identifier of the previous
    // command are recorded here.
    m_strPrevCmd = levelShortName(id);
    m_nPrevCmdID = id;
}

// ---- construction lines ----

void CZilDoc::ckDeleteAllCLines(UINT id) {
    CZlBase* base = ckGetDBase();
    CZlEntGrp* grp = thisEntGrp();
    if (!base || !grp) return;
    if (m_pOperate) {
        const bool selkOnCLine = dynamic_cast<CKOpSelK*>(m_pOperate) && grp->ckGetSelCLineCn() > 0;
        // An existing selection makes the operation step back first, so that the deletion below
        // does not start from a selection the operation is still working with.
        if (grp->ckExGetSelCn() > 0 || selkOnCLine) m_pOperate->ckOnEditStepBack(-1);
    }
    grp->ckSelectAll(0, 0, 0, 1, 0, 1);
    if (id == ID_CLINE_ALLDEL) {
        grp->ckSelectAll(1, 2, 0, 1, 0, 1);
        CKDReg2D reg;
        reg.kPreReg();
        const int count = grp->ckGetEntCn();
        const int collecting = CKDC::s_ckBeginGetReg2DAllViews(this, 0);
        // The selection is tested first, since ckCmdDel gets no list here and works on the
        // selection. Success also requires the entity count to drop: 10 before and 7 after counts
        // as deleted, 10 and 10 does not, and then the document is not marked as modified.
        const bool deleted = grp->ckGetSelCn() > 0 && grp->ckCmdDel(nullptr, 0, &reg, 0) && grp->ckGetEntCn() < count;
        CKDC::s_ckEndGetReg2DAllViews(collecting);
        if (deleted) {
            SetModifiedFlag(TRUE);
            levelRedraw(this, reg, false);
        }
    } else {
        // This variant works through the database instead of the edited group and yields no
        // region, hence the full redraw.
        if (base->coCmdDelAllCLineB(0)) {
            SetModifiedFlag(TRUE);
            UpdateAllViews(nullptr, ZLHINT_ALL, nullptr);
        }
    }
    // Reached whether or not something was deleted, so the default tool and the previous-command
    // record are set in either case.
    OnToolDefault(this);
    ckChangePropSheet(0, 0);
    ckBackupPrevCmdInfo(id);
}

// ---- blocks ----

void CZilDoc::ckSepBlock(int nested) {
    // nested is 0 for ID_BLOCK_SEPARATE and 1 for ID_BLOCK_SEPALL. If nothing could be separated
    // the method leaves the document, its views and the operation as they were.
    CZlEntGrp* grp = thisEntGrp();
    if (!grp || !grp->ckCmdSepBlock(0, nested)) return;
    ckClearClipSel();
    SetModifiedFlag(TRUE);
    UpdateAllViews(nullptr, ZLHINT_ALL, nullptr);
    OnChxSelOperate();
}

void CZilDoc::OnBlockEdit() {
    CZlBase* base = ckGetDBase();
    if (!base || !base->coOnBlockEdit()) return;
    UpdateAllViews(nullptr, ZLHINT_ALL, nullptr);
    OnChxSelOperate();
    if (CorBlockRBar* bar = s_ckGetBlockBar(TRUE)) bar->ckOnDocChanged(this);
    // The group is asked for only now, because entering the block changes which group is the
    // edited one.
    if (CZlEntGrp* grp = thisEntGrp()) grp->ckReSetLayerStatus();
}

void CZilDoc::ckLeaveBlockEdit(int back) {
    CZlBase* base = ckGetDBase();
    if (!base || !IsBlkEditing()) return;
    // The running operation is ended while its group is still the edited one; after the switch
    // below it would go on with a group the document has left.
    OnToolDefault(this);
    if (back)
        base->coOnBlockEditBack();
    else
        base->coOnBlockEditEnd();
    if (CorBlockRBar* bar = s_ckGetBlockBar(FALSE)) bar->ckOnDocChanged(this);
    UpdateAllViews(nullptr, ZLHINT_ALL, nullptr);
    // Going back starts the selection operation anew, while ending the edit keeps the operation
    // that OnToolDefault left and only tells it about the change.
    if (back)
        OnChxSelOperate();
    else if (m_pOperate)
        m_pOperate->ckSetNaviTouch();
    if (CZlEntGrp* grp = thisEntGrp()) grp->ckReSetLayerStatus();
}

// ---- order ----

void CZilDoc::ckChxOrderMost(int down) {
    CZlEntGrp* grp = thisEntGrp();
    if (!grp) return;
    // The target is the position in the group: index 0 for the bottom and the last index for the
    // top, so 7 in a group of 8 entities.
    const int done = down ? grp->ckCmdChxOrder(1, 0, 0) : grp->ckCmdChxOrder(0, grp->ckGetEntCn() - 1, 0);
    if (!done) return;
    ckClearClipSel();
    SetModifiedFlag(TRUE);
    UpdateAllViews(nullptr, ZLHINT_ALL, nullptr);
    OnChxSelOperate();
}

// ---- arc interpolation and the parts-list split ----

void CZilDoc::OnInterpolateArc() {
    CZlBase* base = ckGetDBase();
    CZlEntGrp* grp = thisEntGrp();
    if (!base || !grp) return;
    // Measured before the conversion, because afterwards the originals are deleted and their
    // extent could no longer be asked.
    const CKDReg2D reg = ckGetSelRegAllViews(grp);
    // The convertible entities of the selection, taken before the conversion adds to the group.
    CKIntAr convertible;
    for (int i = 0; i < grp->ckGetSelCn(); ++i) {
        const int at = grp->ckGetSelAt(i);
        CZlEnt* ent = grp->ckGetEntAt(at);
        // Stores positions, not pointers. They stay right only as long as ckToArc leaves the
        // existing entities at their places.
        if (ent && ent->ckIsToArcAble()) convertible.kInc(at);
    }
    // The number of arcs is reduced to 1 or 0, since the helper keeps the undo step for any
    // non-zero answer.
    const int converted = levelInStep(base, [grp] { return grp->ckToArc(nullptr, nullptr) > 0 ? 1 : 0; });
    if (converted) {
        CKDReg2D delReg = reg;
        const int count = grp->ckGetEntCn();
        // The originals are removed by the positions gathered above, not by the selection. An
        // empty list is caught first, and the falling count confirms that entities really went.
        const bool deleted = convertible.ckGetCn() > 0 && grp->ckCmdDel(&convertible, 0, &delReg, 1) &&
                             grp->ckGetEntCn() < count;
        if (deleted) {
            // The drag nodes may belong to entities that have just been deleted, so the selection
            // operation has to drop them.
            if (auto* selk = dynamic_cast<CKOpSelK*>(m_pOperate)) selk->ckClearDragNodes(1, 0);
            levelRedraw(this, reg, false);
        } else {
            // The arcs were made but the originals remained, so the measured region is not relied
            // on and everything is redrawn. The document counts as modified either way.
            UpdateAllViews(nullptr, ZLHINT_ALL, nullptr);
        }
        SetModifiedFlag(TRUE);
    }
    OnChxSelOperate();
}

void CZilDoc::OnPlistSplit() {
    CZlBase* base = ckGetDBase();
    CZlEntGrp* grp = thisEntGrp();
    if (!base || !grp) return;
    const CKDReg2D before = ckGetSelRegAllViews(grp);
    CZlPlist* table = nullptr;
    int index = -1;
    const int made = levelInStep(base, [&] { return grp->ckDecomposePlist(&index, &table); });
    // The table handed out by ckDecomposePlist belongs to this method. It is still null if nothing
    // was made, and deleting null does nothing.
    delete table;
    if (made) {
        CKDReg2D reg = before;
        const int count = grp->ckGetEntCn();
        // Without a list the selection is deleted, here the parts list that has just been split
        // up. If that fails, the negated flag below asks for a full redraw.
        const bool deleted = grp->ckCmdDel(nullptr, 0, &reg, 1) && grp->ckGetEntCn() < count;
        levelRedraw(this, reg, !deleted);
        SetModifiedFlag(TRUE);
    }
    OnChxSelOperate();
}

// ---- symbols ----

void CZilDoc::ckSymbDelOrSplit(UINT id) {
    CZlBase* base = ckGetDBase();
    CZlEntGrp* grp = thisEntGrp();
    if (!base || !grp) return;
    int index = -1;
    // The symbol to split is looked up before any operation is replaced, so a missing one leaves
    // everything as it was. For deletion the index stays -1 and is not used.
    if (id == ID_SYMB_SPLIT && !grp->_ckGetSelZlSymb(&index)) return;
    auto* op = new CKOpSeledEdit;
    // The operation becomes the document's current one before it is initialized, and it is not
    // deleted here.
    _ckNewOperate(op);
    op->ckInitialize(this, this, base, int(id), 4, 0);
    // Fetched again because starting the operation runs other code of the document, and the
    // earlier pointer should not be relied on across it.
    grp = thisEntGrp();
    CKDReg2D reg;
    reg.kPreReg();
    const int count = grp->ckGetEntCn();
    const int collecting = CKDC::s_ckBeginGetReg2DAllViews(this, 0);
    bool done = false;
    if (id == ID_SYMB_DEL) {
        done = grp->ckCmdDelSymb(&reg, 0, nullptr) != 0;
    } else {
        // Splitting removes only the one entity at index through a list of one. Deleting leaves
        // the choice of entities to ckCmdDelSymb.
        CKIntAr list;
        list.kInc(index);
        done = grp->ckCmdDel(&list, 0, &reg, 0) && grp->ckGetEntCn() < count;
        if (done) grp->ckSelectAll(0, 0, 2, 0, 0, 1);
    }
    CKDC::s_ckEndGetReg2DAllViews(collecting);
    if (done) {
        SetModifiedFlag(TRUE);
        levelRedraw(this, reg, false);
    }
    m_nCurrCmdID = id;
    OnToolDefault(this);
    ckChangePropSheet(0, 0);
}

// ---- origin ----

void CZilDoc::OnSetOrgpoint(CZilDoc* origin) {
    ckClearSel(0, 2, 0);
    // The origin command runs as an interruption on top of the selection command. If another
    // operation or none is current, a new selection operation is put in place first.
    if (!m_pOperate || UINT(m_pOperate->ckGetCmdID()) != ID_SELECT) {
        auto* op = new CKOpSelect;
        _ckNewOperate(op);
        op->ckInitialize(this, origin, ckGetDBase(), int(ID_SELECT), 4, 0);
        m_nCurrCmdID = ID_SELECT;
    }
    CKOperate* made = ckMakeOperate("CKOpSetVtOrg", {});
    auto* op = dynamic_cast<CKOpInterupt*>(made);
    // The factory may give null or an object of another class. Both end here: the object is
    // deleted, which null allows, and the selection operation stays current.
    if (!op) {
        delete made;
        return;
    }
    ckNewOpInterupt(op, ID_SET_ORGPOINT, origin, 0, 1, 7015);
}

// ---- dimension sub-commands and edit values ----

void CZilDoc::OnDimSub(UINT id) {
    // Example: 1468 lies in the row {1466, 4, 1245} and gives command 1245 with value 2 at index
    // 0. An identifier without a row keeps the defaults, so value 0 is stored at index 2 of
    // command 0 and nothing is started.
    UINT command = 0;
    int value = 0, index = 2;
    for (const LevelDimSub& s : kLevelDimSubs)
        if (id >= s.first && id < s.first + s.count) {
            command = s.command;
            value = int(id - s.first);
            index = 0;
        }
    // The value is stored before the command starts, so that the command finds it when it begins.
    valueSet(command, index, double(value));
    if (command) OnOpeCommand(command);
}

void CZilDoc::OnEditDim(UINT id) {
    if (!m_pOperate) return;
    // Value and style use mode 2, the other edit commands mode 3. The pack carries the identifier
    // as an offset from ID_EDDIM_BASE.
    const int mode = (id == ID_EDDIM_VALUE || id == ID_EDDIM_STYLE) ? 2 : 3;
    CKCmdPack pack(mode, int(id - ID_EDDIM_BASE), int(ID_EDDIM_BASE));
    m_pOperate->ckExecCmdPack(int(ID_EDDIM_BASE), &pack);
}

void CZilDoc::OnUpdateEdDim(CCmdUI* cmdUI) {
    const UINT id = cmdUI->m_nID;
    const UINT cmd = m_pOperate ? UINT(m_pOperate->ckGetCmdID()) : 0;
    // cmd is 0 without an operation, so the comparison with ID_SELECT also guards the call that
    // follows.
    const bool dimSelect = cmd == ID_SELECT && m_pOperate->ckGetSelKind() == 102;
    // While a command from 1241 to 1265 runs, only value and style can be enabled; with a
    // selection of kind 102 the others can be as well.
    const bool dimCommand = cmd >= 1241 && cmd <= 1265 && (id == ID_EDDIM_VALUE || id == ID_EDDIM_STYLE);
    if (!dimSelect && !dimCommand) {
        cmdUI->Enable(FALSE);
        return;
    }
    CKCmdPack pack(4, int(id - ID_EDDIM_BASE), int(ID_EDDIM_BASE));
    // A question to the operation, not an edit: mode 4 has it put its answer into the pack, and a
    // non-zero m_nIndex enables the command.
    m_pOperate->ckExecCmdPack(int(ID_EDDIM_BASE), &pack);
    cmdUI->Enable(pack.m_nIndex ? TRUE : FALSE);
}

void CZilDoc::OnUpdateLevelOpe(CCmdUI* cmdUI) {
    // Uses the same rule and check mark as OnUpdateOpeCommand but does not ask for a startable
    // table row, because the identifiers bound to it have their handler, OnDimSub, in this map.
    int markable = 0;
    const int on = ckOpeCommandRule(cmdUI->m_nID, &markable);
    cmdUI->Enable(on ? TRUE : FALSE);
    const bool noMarks = m_pOperate && (m_pOperate->ckGetState() & OPST_NOCHECKMARK);
    cmdUI->SetCheck(markable && !noMarks && cmdUI->m_nID == m_nCurrCmdID ? 1 : 0);
}

// ---- inserted objects ----

void CZilDoc::ckOnInsertObject(CZilView* view) {
    // A pending insertion is ended by returning to the selection command before the dialog opens,
    // so this also happens if the user then cancels.
    if (m_bInsertObject) {
        OnOpeCommand(ID_SELECT);
        m_bInsertObject = 0;
    }
    CKOleInsertDialog dlg(CKOleInsertDialog::IOF_SELECTCREATEFROMFILE, nullptr);
    if (dlg.DoModal() != IDOK) return;
    CZlBase* base = ckGetDBase();
    CZlEntGrp* grp = base ? base->thisEntGrp() : nullptr;
    if (!base || !grp) return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    auto* ent = new CZlOleEnt();
    ent->ckLoadDef(base, -1);
    // A quarter of the view from its (width/4, height/4): the lowest corner is the origin.
    tagDVT2D org{0.0, 0.0};
    double width = 0.0, height = 0.0;
    if (view) {
        const QRect r = view->rect();
        // In a view of 800 by 600 pixels the corners are (200, 150) and (400, 300). Minimum and
        // absolute difference keep origin and size right even if an axis runs the other way in
        // millimetres. Without a view the object gets the origin and size 0.
        tagDVT2D a, b;
        view->theKDC().kDCtoMM(CPoint(r.width() / 4, r.height() / 4), a);
        view->theKDC().kDCtoMM(CPoint(r.width() / 2, r.height() / 2), b);
        org = {std::min(a.x, b.x), std::min(a.y, b.y)};
        width = std::fabs(b.x - a.x);
        height = std::fabs(b.y - a.y);
    }
    ent->ckSetPlace(org, width, height);
    auto* item = new CZilCntrItem(this);
    ent->ckSetCntrItem(item);
    // The object's program is never run: only objects made from a file exist here.
    const bool made = dlg.CreateItem(item) != 0;
    // The extent can be taken only after the item has received its object.
    if (made) item->ckUpdateExtent();
    // Restored before the failure branch, so the message box does not appear under the wait cursor
    // and neither path leaves the override in place.
    QGuiApplication::restoreOverrideCursor();
    if (!made) {
        delete ent;
        _ZilMessageBox(3052, MB_OK | MB_ICONEXCLAMATION);
        OnChxSelOperate();
        return;
    }
    std::vector<CZlEnt*> ents{ent};
    if (grp->ckCmdInc(ents, 1, 0, 1, 0)) {
        SetModifiedFlag(1);
        CKDReg2D reg;
        reg.kPreReg();
        // The region comes from the entity's own rectangle, read after the insertion, so it covers
        // the place the object finally has.
        reg.kExpand(ent->m_regOle);
        levelRedraw(this, reg, false);
    }
    OnChxSelOperate();
}

// ---- the print sheet ----

void CZilDoc::ckOnChxPrintLayout(BOOL redraw) {
    CZlBase* base = ckGetDBase();
    if (!base) return;
    base->kSetPrintPix();
    tagDVT2D before[4], after[4];
    // The old sheet has to be measured and drawn with flag 0 before ckUpdatePaperSize; afterwards
    // its corners are lost. The new one is then drawn with flag 1. A null pointer tells the views
    // that there is no sheet.
    const int had = base->ckGetPrnSheetRect(before, nullptr, 0, 0.0, 0.0);
    if (redraw) ckDrawPaperAllView(had ? before : nullptr, nullptr, 0);
    ckUpdatePaperSize();
    const int has = base->ckGetPrnSheetRect(after, nullptr, 0, 0.0, 0.0);
    if (redraw) ckDrawPaperAllView(has ? after : nullptr, nullptr, 1);
    if (has) {
        CKDReg2D reg;
        reg.kPreReg();
        // The region covers both sheets, so what only the old one touched is repainted too: going
        // from 420 by 297 to 297 by 210 at the same origin still redraws 420 by 297.
        if (had) reg.kExpand(4, before);
        reg.kExpand(4, after);
        levelRedraw(this, reg, false);
    }
    ckSetPaperInfo(1);
}

void CZilDoc::cxClearPrnSheet() {
    CZlBase* base = ckGetDBase();
    if (!base) return;
    base->_ckPrnSheetDispOn(0);
    // Clears only the PRN_ORGSET bit and leaves the other print flags as they are.
    base->ckGetCZlEnv()->m_dwPrnFlag &= ~DWORD(CZlEnv::PRN_ORGSET);
    m_nPaperSize = -1;
    m_nPaperOrient = 0;
}

// ---- the command map ----

void CZilDoc::ckAddLevelHandlers(CKCmdMap& m) {
    using Cmd = void (CZilDoc::*)();
    // Binds methods without arguments; those that need the identifier or a flag use a lambda of
    // their own below. All of them keep this document's pointer, so the map must not outlive the
    // document.
    const auto cmd = [&](UINT id, Cmd f) { m.OnCommand(id, [this, f] { (this->*f)(); }); };
    const auto upd = [&](UINT id) { m.OnUpdate(id, [this](CCmdUI* ui) { OnUpdateLevelOpe(ui); }); };
    for (UINT id : {ID_LAYER_SHOWALL, ID_LAYER_HIDEALL, ID_LAYER_REVERSE})
        m.OnCommand(id, [this, id] { ckSetLayerVisibility(id); });
    for (UINT id : {ID_CLINE_ALLDEL, ID_CLINE_ALLDELB}) m.OnCommand(id, [this, id] { ckDeleteAllCLines(id); });
    m.OnCommand(ID_BLOCK_SEPARATE, [this] { ckSepBlock(0); });
    m.OnCommand(ID_BLOCK_SEPALL, [this] { ckSepBlock(1); });
    cmd(ID_BLOCK_EDIT, &CZilDoc::OnBlockEdit);
    m.OnCommand(ID_BLOCK_EDIT_END, [this] { ckLeaveBlockEdit(0); });
    m.OnCommand(ID_BLOCK_EDIT_BACK, [this] { ckLeaveBlockEdit(1); });
    m.OnCommand(ID_CHX_ORDER_UPMOST, [this] { ckChxOrderMost(0); });
    m.OnCommand(ID_CHX_ORDER_DOWNMOST, [this] { ckChxOrderMost(1); });
    cmd(ID_INTERPOLATE_ARC, &CZilDoc::OnInterpolateArc);
    cmd(ID_PLIST_SPLIT, &CZilDoc::OnPlistSplit);
    for (UINT id : {ID_SYMB_DEL, ID_SYMB_SPLIT}) m.OnCommand(id, [this, id] { ckSymbDelOrSplit(id); });
    // Runs over three ranges in one pass and skips the identifiers in the two gaps between them,
    // which would otherwise be bound to OnDimSub. This relies on the ranges being numbered in
    // ascending order.
    for (UINT id = ID_DIM_SSTD_H; id <= ID_MPARAM_CENDIVIDE_F; ++id) {
        if ((id > ID_DIM_MOLD_F && id < ID_MDIM_NORMAL_H) || (id > ID_MDIM_CENTERDIV_F && id < ID_MPARAM_NORMAL_H))
            continue;
        m.OnCommand(id, [this, id] { OnDimSub(id); });
        upd(id);
    }
    m.OnCommandRange(ID_EDDIM_ANYPOS, ID_EDDIM_STYLE, [this](UINT id) { OnEditDim(id); });
    m.OnUpdateRange(ID_EDDIM_ANYPOS, ID_EDDIM_STYLE, [this](CCmdUI* ui) { OnUpdateEdDim(ui); });
}
