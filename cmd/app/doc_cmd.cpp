// Command dispatch of the document: the factory that turns a command identifier into an
// operation (or an interrupting operation, or a handler), the switch of the current
// operation, the return from interrupting operations, the default command, the record of the
// previous command, remembered command parameters and child documents.

#include "cmd/app/app.h"
#include "cmd/app/cmd_ids.h"
#include "cmd/app/cmd_table.h"
#include "cmd/app/cursors.h"
#include "cmd/app/doc.h"
#include "cmd/app/view.h"
#include "cmd/ops/core/cmd_pack.h"
#include "cmd/ops/core/op_interupt.h"
#include "cmd/ops/core/op_select.h"
#include "cmd/ops/core/operate.h"
#include "cmd/pages/sheet_frame.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/geom/mvar.h"
#include "res/zil_res.h"
#include "ui/frame/ex_frame.h"
#include "ui/kit/kit_res.h"
#include "ui/kit/kit_wnd.h"
#include "ui/kit/win_msg.h"

#include <QWidget>

#include <algorithm>
#include <initializer_list>

namespace {

// Sheet mode of a command row for which ckNewOperate hides the property sheet even when the
// document is its own origin.
constexpr int kSheetHidden = 2;
constexpr int kFirstCursor = 7013;
// Automation flag of the filter selection (1047).
constexpr UINT kFilterSelectFlag = 0x10000;
// Entity types the mirror commands cannot take: reference symbols and pictures.
constexpr int kTypeRefSymbol = 28;
constexpr int kTypeRefPicture = 29;
// The hint that redraws one entity.
constexpr LPARAM kHintEntity = 3;

bool isIn(UINT id, std::initializer_list<UINT> ids) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

bool isMirrorCmd(UINT id) {
    // The range tests rely on the mirror identifiers being numbered consecutively, so renumbering
    // them changes which commands pass through mirrorGuard.
    return (id >= ID_COPY_MIRROR_H && id <= ID_COPY_MIRROR_2P) || id == ID_COPY_AXISMIRROR ||
           id == ID_MOVE_AXISMIRROR || (id >= ID_MOVE_MIRROR_H && id <= ID_MOVE_MIRROR_2P);
}

bool isSelBackupCmd(UINT id) {
    // Commands after which ckNewOpCommand backs up the selection when the restore mode is 1. The
    // range begins with the copy mirrors and runs on to the last copy-size command.
    return id == ID_COPY || (id >= ID_COPY_MIRROR_H && id <= ID_COPY_SIZE_2PLEN) ||
           isIn(id, {ID_COPY_LAYER, ID_COPY_AXISMIRROR, ID_MOVE_LAYER, ID_COPY_REL, ID_MOVE_ARRAY});
}

// The mirror commands drop the reference symbols and pictures from the origin's selection,
// telling the user once. FALSE when nothing stays selected.
bool mirrorGuard(CZilDoc* origin) {
    CZlEntGrp* grp = origin ? origin->thisEntGrp() : nullptr;
    if (!grp) return false;
    // The active view is used only if it shows the origin document; otherwise the origin's first
    // view does the redrawing.
    CZilView* view = origin->ckGetActiveView();
    if (!view || view->GetDocument() != origin) view = origin->ckGetFirstView();
    bool told = false;
    // Runs from the last selected entity to the first, because removing one would shift the
    // positions of those after it.
    for (int i = grp->ckGetSelCn() - 1; i >= 0; --i) {
        CZlEnt* ent = grp->ckGetEntAt(grp->ckGetSelAt(i));
        if (!ent) continue;
        const int type = ent->ckType();
        if (type != kTypeRefSymbol && type != kTypeRefPicture) continue;
        if (!told) {
            _ZilMessageBoxEx(3026, MB_OK | MB_ICONEXCLAMATION);
            told = true;
        }
        grp->_ckSelDecObj(ent);
        if (view) view->OnUpdate(nullptr, kHintEntity, ent);
    }
    return grp->ckGetSelCn() > 0;
}

// The remembered-parameter key of a command: several commands share one entry.
UINT paramKey(UINT id) {
    // For example, ID_ARC_RC and ID_CIRC_3T both give ID_CIRC_RC, so values stored by one are
    // found by the other. An identifier outside these groups is its own key.
    if (id == ID_FILE_PRINT_MODIFY || id == ID_FILE_PRINT_MOVE) return ID_FILE_PRINT_SHEETSET;
    if ((id >= ID_CIRC_CP && id <= ID_CIRC_3T) || (id >= ID_ARC_RC && id <= ID_ARC_3T)) return ID_CIRC_RC;
    if (id == ID_MPARAM_PUT_SYM) return ID_MPARAM_PUT_PIC;
    return id;
}

void activateMainWindow(const CZilDoc* doc) {
    if (QWidget* w = doc->ckGetMainFrameWnd()) w->activateWindow();
}

// Takes the current operation out of the document (it is ended or deleted next).
CKOperate* detachCurrent(CZilDoc* doc) {
    // Clears m_pOperate before the property sheet lets go of the operation. The caller then owns
    // the returned pointer and has to end or delete it; null means nothing was running.
    CKOperate* cur = doc->m_pOperate;
    doc->m_pOperate = nullptr;
    if (cur)
        if (CKSheetFrame* sheet = doc->ckGetSheetFrame()) sheet->ckDetachOpe(cur);
    return cur;
}

} // namespace

// ---- command entry ----

void CZilDoc::OnOpeCommand(UINT id) {
    // The running operation's source document is passed on as the origin of the next command; with
    // no operation or no source, this document is its own origin.
    CZilDoc* source = m_pOperate ? m_pOperate->ckGetSrcDoc() : nullptr;
    if (!source) source = this;
    if (CZilApp* app = ckGetZilApp())
        app->ckNewOpCommand(id, this, source, 1, 0);
    else
        ckNewOpCommand(id, this, 0);
}

// OnUpdateOpeCommand is with the other enabling rules (doc_enable.cpp).

int CZilDoc::OnOpeCmdActiveX(UINT id, UINT flags) {
    // Returns -1 without starting anything when the document is locked or released, or when there
    // is no application.
    if (ckIsCmdLocked() || ckIsReleased()) return -1;
    CZilApp* app = ckGetZilApp();
    if (!app) return -1;
    CZilDoc* source = m_pOperate ? m_pOperate->ckGetSrcDoc() : nullptr;
    if (!source) source = this;
    return app->ckRunOpeCmdActiveX(id, this, source, flags);
}

void CZilDoc::OnOpeCommandParent() {
    if (CZilApp* app = ckGetZilApp())
        app->OnOpeCommandParent(this);
    else
        ckParentOperate(this);
}

// ---- the factory ----

BOOL CZilDoc::ckNewOpCommand(UINT id, CZilDoc* origin, UINT autoFlags) {
    CZlBase* base = ckGetDBase();
    // The guard, with its message, runs only for mirror commands. If it leaves nothing selected,
    // the default command is started instead and FALSE is returned.
    if (isMirrorCmd(id) && !mirrorGuard(origin)) {
        ckCmdToolDefault();
        return FALSE;
    }
    if (id != ID_SELECT && base) base->ckClearAllSelMaskBit(0);
    // The selection command drops its drag nodes here, while it is still the current operation;
    // ckNewOperate ends it later.
    if (m_pOperate && UINT(m_pOperate->ckGetCmdID()) == ID_SELECT &&
        isIn(id, {ID_FILE_PRINT_SHEETSET, ID_FILE_PRINT_MODIFY, ID_FILE_PRINT_MOVE, ID_BLOCK_MERGE}))
        if (auto* sel = dynamic_cast<CKOpSelK*>(m_pOperate)) sel->ckClearDragNodes(1, 1);

    BOOL started = FALSE;
    if (const CKCmdRow* row = ckFindCmdRow(id)) {
        switch (row->action) {
        case CKCmdAction::Operate:
            // A null from ckMakeOperate leaves started at FALSE and the current operation in
            // place.
            if (CKOperate* op = ckMakeOperate(row->className, row->args)) {
                ckNewOperate(op, id, origin, row->ckClearSel(this == origin), row->sheetMode,
                             row->autoFlags ? autoFlags : 0);
                started = TRUE;
            }
            break;
        case CKCmdAction::Interrupt: {
            // A zoom does not interrupt itself.
            if ((id == ID_ZOOM_RECT_IN || id == ID_ZOOM_RECT_OUT) && m_nCurrCmdID == id) break;
            CKOperate* made = ckMakeOperate(row->className, row->args);
            auto* op = dynamic_cast<CKOpInterupt*>(made);
            // A class that is not an interrupting operation cannot be given a parent, so it is
            // deleted here and the command does not start.
            if (!op) {
                delete made;
                break;
            }
            // The zero for clearSel keeps the selection through the interruption. Ownership of op
            // passes to ckNewOpInterupt, which deletes it if there is no command to interrupt.
            started = ckNewOpInterupt(op, id, origin, 0, 0, row->cursorId);
            break;
        }
        case CKCmdAction::Handler:
            switch (row->handler) {
            case CKCmdHandler::EditSelect:
                OnEditSelect(origin, autoFlags);
                break;
            case CKCmdHandler::FilterSelect:
                // The added flag makes autoFlags nonzero, so OnEditSelect keeps the existing
                // selection instead of clearing it.
                OnEditSelect(origin, autoFlags | kFilterSelectFlag);
                if (m_pOperate) m_pOperate->ckSetCmdValue(0x40, 0.0, 0);
                break;
            case CKCmdHandler::EditSelectAll:
                OnEditSelectAll(origin, autoFlags);
                break;
            case CKCmdHandler::SetOrgpoint:
                OnSetOrgpoint(origin);
                break;
            case CKCmdHandler::ToolDefault:
                OnToolDefault(origin);
                break;
            case CKCmdHandler::None:
                break;
            }
            // Setting the origin point reports FALSE although its handler has run; the other
            // handler rows report TRUE.
            started = row->handler != CKCmdHandler::SetOrgpoint ? TRUE : FALSE;
            break;
        }
    }

    // Runs after the switch, whether or not the command started; only the early return of the
    // mirror guard skips it.
    if (_CKMVar::sm_nMode_SelRestore == 1 && isSelBackupCmd(id) && base) base->ckBackupSel(2);
    return started;
}

BOOL CZilDoc::ckNewOperate(CKOperate* op, UINT id, CZilDoc* origin, int clearSel, int sheetMode, UINT autoFlags) {
    if (!op) return FALSE;
    if (m_pOperate) {
        // Must come before m_nCurrCmdID changes below, since it records the outgoing command from
        // that field and from m_pOperate.
        ckBackupPrevCmdInfo(id);
        // A running interruption first returns to its parent, so that the parent is what gets
        // ended below. This can change m_pOperate, which is why it is tested again afterwards.
        if (m_pOperate->ckGetInterruptType() > 0) {
            m_pOperate->ckClearCapture(nullptr);
            OnOpeCommandParent();
        }
        // For these three commands, an operation whose popup menu is 471 or 472 is deleted
        // directly, without the ckEndOperate call that others receive.
        const bool keepPopupOp = m_pOperate && isIn(id, {ID_BLOCK_MERGE, ID_SYMB_REG, ID_SYMB_DYN}) &&
                                 isIn(m_pOperate->ckGetPopupMenuID(), {471, 472});
        if (CKOperate* cur = detachCurrent(this)) {
            if (keepPopupOp)
                delete cur;
            else
                cur->ckEndOperate(op);
        }
    }
    CZlBase* base = ckGetDBase();
    if (clearSel) {
        if (base) base->thisFilter()->ckInvalidFilterSel();
        ckExClearSel(0, 2, 0);
    }
    // The operation becomes current before it is initialized, so code reached from ckInitialize
    // already finds it in m_pOperate.
    m_pOperate = op;
    op->ckInitialize(this, origin, base, int(id), 4, autoFlags);
    m_nCurrCmdID = id;
    if (sheetMode == kSheetHidden || this != origin) {
        ckHidePropSheet(1);
        ckChangePropSheet(0, 0);
    } else {
        ckChangePropSheet(0, 0);
        // The request to open the properties is posted, so it is handled after this start has
        // finished. It is skipped if op is no longer current.
        if (m_pOperate == op &&
            (op->ckGetCmdID() == ID_MPARAM_EXEC || op->ckGetCmdID() == ID_FILE_PRINT_MODIFY))
            tvui::PostMessage(ckGetMainFrameWnd(), WM_COMMAND, ID_EDIT_PROPERTY, 0);
    }
    kSetCursor(kFirstCursor);
    // The calls above can lead to another command, so op is used again only while it is still the
    // current operation.
    if (m_pOperate == op) {
        op->m_pView = nullptr;
        op->ckRestart(0);
        op->ckOnActivate(this == origin);
    }
    activateMainWindow(this);
    tvui::RequestCmdUIUpdate();
    return TRUE;
}

void CZilDoc::_ckNewOperate(CKOperate* op) {
    // The old operation receives the new one as it ends. Neither the previous-command record nor
    // m_nCurrCmdID is touched here; OnToolDefault and OnEditSelect handle both themselves.
    if (CKOperate* cur = detachCurrent(this)) cur->ckEndOperate(op);
    m_pOperate = op;
    tvui::RequestCmdUIUpdate();
}

BOOL CZilDoc::ckNewOpInterupt(CKOpInterupt* op, UINT id, CZilDoc* origin, int clearSel, int ignored, UINT cursorId) {
    (void)ignored;
    if (!op) return FALSE;
    // An interruption needs a command to interrupt: the default command first.
    if (!m_pOperate) OnToolDefault(origin);
    // If even the default command could not be set up, op has no parent to return to, so it is
    // deleted and FALSE is returned.
    if (!m_pOperate) {
        delete op;
        return FALSE;
    }
    ckBackupPrevCmdInfo(id);
    CKOperate* cur = m_pOperate;
    // The current command is told before op takes its place. Unlike in ckNewOperate it is not
    // ended here, because it may be resumed.
    cur->ckOnInterrupted();
    // The current command becomes the parent, or is ended when it is an interruption itself.
    m_pOperate = nullptr;
    op->ckSetParentOp(cur);
    if (clearSel) ckExClearSel(0, 2, 0);
    m_pOperate = op;
    op->ckInitialize(this, origin, ckGetDBase(), int(id), 4, 0);
    m_nCurrCmdID = id;
    if (cursorId) kSetCursor(cursorId);
    if (this == origin)
        ckChangePropSheet(0, 0);
    else
        ckHidePropSheet(1);
    if (m_pOperate == op) {
        op->m_pView = nullptr;
        op->ckRestart(0);
        op->ckOnActivate(this == origin);
    }
    tvui::RequestCmdUIUpdate();
    return TRUE;
}

void CZilDoc::ckParentOperate(CZilDoc* origin) {
    if (!m_pOperate) return;
    // Zero means that no new command is starting; the interruption being left can still be
    // recorded as the previous command.
    ckBackupPrevCmdInfo(0);
    if (auto* intr = dynamic_cast<CKOpInterupt*>(m_pOperate)) intr->ckReturnToParent();
    // The steps that resume the parent run only when this document is also the origin and an
    // operation remains.
    if (this != origin || !m_pOperate) return;
    tvui::RequestCmdUIUpdate();
    CKOperate* op = m_pOperate;
    // The flag is set before the titles and the property sheet are refreshed, so code they reach
    // can already see that the operation was returned to.
    op->m_bReturned = 1;
    op->ckShowTitles();
    ckChangePropSheet(0, 0);
    // Stops if refreshing the sheet replaced the operation, since op may then no longer exist.
    if (m_pOperate != op) return;
    op->ckDrawCapture(nullptr);
    op->ckOnReturnFromChild();
    activateMainWindow(this);
}

void CZilDoc::OnCLineRoot() {
    // Acts on the active document, which may differ from the one that received the command. Only
    // an interrupting operation is ended; a plain command goes on.
    CZilDoc* doc = s_ckGetActiveDocument();
    if (!doc) doc = this;
    if (auto* intr = dynamic_cast<CKOpInterupt*>(doc->m_pOperate)) {
        intr->ckClearCapture(nullptr);
        intr->ckEndInterupt();
    }
}

// ---- the default command and the selection commands ----

void CZilDoc::OnToolDefault(CZilDoc* origin) {
    // Read before _ckNewOperate ends the old operation. When the clip command was running, the
    // selection is left as it is at the end.
    const bool wasClip = m_pOperate && UINT(m_pOperate->ckGetCmdID()) == ID_EDIT_CLIP;
    ckBackupPrevCmdInfo(ID_SELECT);
    auto* op = new CKOpSelect;
    _ckNewOperate(op);
    op->ckInitialize(this, origin, ckGetDBase(), int(ID_SELECT), 4, 0);
    m_nCurrCmdID = ID_SELECT;
    kSetCursor(IDC_ARROW);
    ckChangePropSheet(0, 0);
    if (m_pOperate != op) return;
    op->ckSetView(ckGetActiveView());
    op->ckRestart(0);
    if (!wasClip) OnSelectClear();
}

void CZilDoc::OnEditSelect(CZilDoc* origin, UINT autoFlags) {
    ckBackupPrevCmdInfo(ID_SELECT);
    // Only a plain start with no flags clears the selection, and it does so while the old
    // operation is still current.
    if (autoFlags == 0) ckExClearSel(0, 2, 0);
    auto* op = new CKOpSelect;
    _ckNewOperate(op);
    CZlBase* base = ckGetDBase();
    op->ckInitialize(this, origin, base, int(ID_SELECT), 4, autoFlags);
    m_nCurrCmdID = ID_SELECT;
    if (base) base->thisFilter()->ckInvalidFilterSel();
    kSetCursor(IDC_ARROW);
    if (this == origin)
        ckChangePropSheet(0, 0);
    else
        ckHidePropSheet(1);
    if (m_pOperate != op) return;
    op->ckSetView(ckGetActiveView());
    op->ckRestart(0);
}

void CZilDoc::OnEditSelectAll(CZilDoc* origin, UINT autoFlags) {
    // Selecting everything works only within the document itself. The selection command is started
    // first, so it is already current when OnSelectAll runs.
    if (this != origin) return;
    OnEditSelect(origin, autoFlags);
    OnSelectAll();
}

void CZilDoc::ckCmdToolDefault() {
    // Goes through the normal command entry, and so through the application when there is one,
    // rather than calling OnToolDefault directly.
    OnOpeCommand(ID_TOOL_DEFAULT);
}

void CZilDoc::ckOpeCommandEx(int kind) {
    if (!m_pOperate) return;
    if (kind == 1)
        m_pOperate->ckEraseRubber();
    else if (kind == 2)
        m_pOperate->ckDrawRubber(0);
}

// The command is posted, not sent, so the caller finishes before it is handled.
void CZilDoc::ckPostCmdMessage(UINT id) { tvui::PostMessage(ckGetMainFrameWnd(), WM_COMMAND, id, 0); }

void CZilDoc::kSetCursor(UINT cursorId) {
    // The snap-area cursors follow the region switch and size.
    const UINT id = UINT(ckPmodeRegCursorID(int(cursorId), 0));
    for (CZilViewBase* v : ckGetViews())
        if (auto* view = dynamic_cast<CZilView*>(v)) view->ckSetCursor(id);
}

// ---- the previous command ----

void CZilDoc::ckBackupPrevCmdInfo(UINT newId) {
    // Leaving command A for selection with no record stores A. Going from selection to B then
    // keeps A, because selection does not replace an existing record. Going from selection back to
    // A clears the record in the last test, as A is now the current command.
    const UINT prev = m_nPrevCmdID;
    const UINT cur = m_nCurrCmdID;
    const bool update =
        prev != cur && !(prev != 0 && newId == cur) && !(cur == ID_SELECT && prev != 0) &&
        !isIn(cur, {ID_SET_LAYER, ID_SET_ORGPOINT, ID_SET_GRIDREF, ID_SET_ORGPOINTREL, ID_SET_INIVALUE_SAME,
                    ID_ZOOM_RECT_IN, ID_ZOOM_RECT_OUT, ID_VIEW_CLIPSCROLL, ID_VIEW_CENTERINGSCROLL}) &&
        !isIn(newId, {ID_SET_GROUP, ID_SET_ORGPOINT, ID_SET_GRIDREF, ID_SET_ORGPOINTREL, ID_SET_INIVALUE_SAME,
                      ID_ZOOM_RECT_IN, ID_ZOOM_RECT_OUT, ID_VIEW_CLIPSCROLL, ID_VIEW_CENTERINGSCROLL});
    if (update) {
        if (newId == ID_CLINE_ALLDEL || newId == ID_CLINE_ALLDELB) {
            // The construction-line erasers name themselves.
            m_strPrevCmd = newId == ID_CLINE_ALLDEL ? QStringLiteral("仮想線 - 仮想要素全消去")
                                                    : QStringLiteral("仮想線 - 含ﾌﾞﾛｯｸ仮想全消去");
            // Returns at once because newId now equals the record, and the test at the end would
            // clear it.
            m_nPrevCmdID = newId;
            return;
        }
        QString name;
        if (m_pOperate) m_pOperate->ckGetCmdName(name);
        if (isIn(cur, {ID_SELECT, ID_PLIST_CREATE, ID_DIVIDE_ENT})) {
            m_strPrevCmd = name;
        } else {
            QString part;
            QString res;
            // The part after the line break in the resource text is the short name. With the
            // operation name "A" and the resource "x\nB" the result is "A - B"; with no line
            // break, the operation name is used alone.
            const int cut = tvui::LoadResString(cur, res) ? int(res.indexOf(u'\n')) : -1;
            part = cut >= 0 ? res.mid(cut + 1) : name;
            m_strPrevCmd = (!name.isEmpty() && name != part) ? name + QStringLiteral(" - ") + part : part;
        }
        m_nPrevCmdID = cur;
    }
    // A command that is starting is not offered as its own previous command.
    if (newId == m_nPrevCmdID) {
        m_strPrevCmd.clear();
        m_nPrevCmdID = 0;
    }
}

// ---- remembered command parameters ----

int CZilDoc::ckCommandParam(UINT id, CKCmdPack* pack) {
    const UINT key = paramKey(id);
    // The pack takes the shared key, not the caller's identifier, so a new entry pushed below is
    // found by every command of its group.
    if (pack) pack->m_pValues->m_nCmdID = int(key);
    CZilApp* app = ckGetZilApp();
    if (!app) return 0;
    std::vector<CKCmdPrmValue>& list = app->ckGetCmdPrmList();
    auto it = std::find_if(list.begin(), list.end(), [key](const CKCmdPrmValue& v) { return v.m_nCmdID == int(key); });
    const bool found = it != list.end();
    // Without a pack the call only asks whether values are remembered: 1 if so, 0 if not.
    if (!pack) return found ? 1 : 0;
    if (pack->m_nMode == CKCmdPack::kLoad) {
        // The pack's count and values stay as the caller set them, so defaults filled in
        // beforehand survive.
        if (!found) return 0;
        pack->m_pValues->m_nCount = it->m_nCount;
        pack->m_pValues->m_dValues = it->m_dValues;
        return 1;
    }
    // Any mode other than load stores: an existing entry is overwritten, so each key keeps a
    // single entry.
    if (found) {
        it->m_nCount = pack->m_pValues->m_nCount;
        it->m_dValues = pack->m_pValues->m_dValues;
    } else {
        list.push_back(*pack->m_pValues);
    }
    return 1;
}

// ---- command lock ----

void CZilDoc::OnUpdateCmdLocked(CCmdUI* cmdUI) {
    if (cmdUI) cmdUI->Enable(!ckIsCmdLocked());
}

// ---- child documents ----

namespace {

// Ends a child document with its result: the child's window closes and the parent hears it.
void endChild(CZilDoc* doc, UINT result) {
    // The first result wins. A later abort or finish finds a nonzero m_nChildResult and posts
    // nothing more.
    if (doc->m_nChildResult != 0) return;
    doc->m_nChildResult = int(result);
    // A child document is a scratch drawing: it closes without asking to save, through its
    // window's frame (a view does not route commands to its document); the result reaches
    // the window active once the child's has gone.
    doc->cxQuitDB(0);
    // Posted after the close request from cxQuitDB, so it queues behind it. It is sent even if the
    // document has no view and no close was posted.
    tvui::PostMessage(doc->ckGetMainFrameWnd(), WM_COMMAND, result, 0);
}

} // namespace

void CZilDoc::ckAbortChildDoc() {
    endChild(this, ID_ABORT_CHILD_DOC);
}

void CZilDoc::ckFinishChildDoc() {
    endChild(this, ID_FINISH_CHILD_DOC);
}

void CZilDoc::OnAbortChildDoc() {
    // The waiting operation hears of the abort while commands are still locked; the lock is
    // released afterwards.
    if (m_pOperate) m_pOperate->ckOnAbortChildDoc();
    m_bCmdLock = 0;
}

void CZilDoc::OnFinshChildDoc() {
    if (m_pOperate) m_pOperate->ckOnFinishChildDoc();
}

int CZilDoc::ckChildParamExec() {
    // Calls this document's factory directly with itself as origin, bypassing the application. The
    // result is 1 whether or not the command started.
    ckNewOpCommand(ID_MPARAM_EXEC, this, 0);
    return 1;
}
