/*
 * Two ready-made bars with fixed tables, one stepping through overlapping selection candidates and
 * one for leaving a block edit, each in its own pane. Unlike the base bar, they answer their
 * control ids from a handler map filled in the constructor instead of passing them to the command.
 * The candidate bar copies count and position from the database object in ckUpdateFromOpe, and
 * ckSetCurIndex sends a changed position back to the command. The block bar keeps no such state:
 * it looks at the document's group array whenever it needs to decide. Both create their window on
 * the first request to show it.
 */
#include "cmd/ops/bars/select_rbar.h"

#include "cmd/app/doc.h"
#include "cmd/ops/bars/rbar_items.h"
#include "cmd/ops/core/op_select.h"
#include "cmd/ops/core/operate.h"
#include "db/core/base.h"
#include "db/geom/mvar.h"
#include "ui/frame/ex_frame.h"
#include "ui/frame/ex_toolbar.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/kit_wnd.h"
#include "ui/kit/or_edit.h"

#include <QCloseEvent>
#include <QLineEdit>

namespace {

// Does nothing when the control is missing or not a line edit. Equal text is skipped to keep the
// cursor and selection.
void setEditText(QWidget* bar, int id, const QString& text) {
    if (auto* edit = qobject_cast<QLineEdit*>(tvui::GetDlgItem(bar, id)))
        if (edit->text() != text) edit->setText(text);
}

CkExMFCToolBar* paneOf(CZilDoc* doc, int paneId, QWidget** frameOut) {
    QWidget* frame = doc ? doc->ckGetMainFrameWnd() : tvui::mainWindow();
    // Written even when the pane is not found; callers pass this frame on to ShowPane.
    if (frameOut) *frameOut = frame;
    return frame ? dynamic_cast<CkExMFCToolBar*>(CkExMDIFrameWnd::GetPane(frame, UINT(paneId))) : nullptr;
}

// The update of every item of a bar through the bar's own handlers.
void updateOwnItems(CorRubberBar* bar) {
    for (CRBI_Base* item : bar->ckGetItems()) {
        QWidget* w = item->ckGetWnd();
        const int id = w ? tvui::GetDlgCtrlID(w) : 0;
        if (id <= 0) continue;
        // Only the state the handler sets, on the control itself.
        struct CtrlUI : CCmdUI {
            QWidget* ctrl;
            CtrlUI(QWidget* c, UINT i) : ctrl(c) { m_nID = i; }
            void Enable(BOOL on) override {
                m_bEnableChanged = TRUE;
                m_bEnabled = on;
                if (ctrl->isEnabled() != (on != 0)) ctrl->setEnabled(on != 0);
            }
        } ui(w, UINT(id));
        // Sends the full id to the bar's virtual OnCmdMsg, so the handlers in m_map set the state,
        // not the command directly.
        bar->OnCmdMsg(UINT(id), CN_UPDATE_COMMAND_UI, &ui);
    }
}

} // namespace

// ---- the selection-candidate bar ---------------------------------------------------------

const CKRBarItemDef CorSelectRBar::s_selCandDef[] = {
    {RBC_LABEL, 0, 0, 0, rbText(u"選択候補:"), nullptr},
    {31, 20, RBF_READONLY, 0, {}, u"選択要素数"},
    {RBC_SPACER, 4, 0, 0, {}, nullptr},
    {51, 0, 0, 0, rbBitmap(9184), u"最初要素"},
    {52, 0, 0, 0, rbBitmap(9185), u"前要素"},
    {32, 20, 0, 0, {}, u"選択要素順番"},
    {53, 0, 0, 0, rbBitmap(9186), u"次要素"},
    {54, 0, 0, 0, rbBitmap(9187), u"最後要素"},
    {0, 0, 0, 0, {}, nullptr}};

CorSelectRBar::CorSelectRBar(int autoDelete) : CorRubberBar(autoDelete) {
    m_nPaneId = 11;
    // The handlers may ask for an index outside the list, such as -1 for the last of zero
    // candidates; ckSetCurIndex clamps it.
    m_map.OnCommand(51, [this] { ckSetCurIndex(0); })
        .OnCommand(52, [this] { ckSetCurIndex(m_nCurIndex - 1); })
        .OnCommand(53, [this] { ckSetCurIndex(m_nCurIndex + 1); })
        .OnCommand(54, [this] { ckSetCurIndex(m_nCount - 1); })
        .OnUpdateRange(51, 52, [this](CCmdUI* ui) { ui->Enable(m_pOperate && m_nCurIndex > 0); })
        .OnUpdateRange(53, 54, [this](CCmdUI* ui) {
            // With 3 candidates, index 2 disables 53 and 54, index 0 disables 51 and 52, and index
            // 1 leaves all four enabled.
            ui->Enable(m_pOperate && m_nCount > 0 && m_nCurIndex < m_nCount - 1);
        });
}

int CorSelectRBar::ckCreateBar() {
    m_pSelDef = nullptr;
    // The table must be in place before ckCreateIn, which lays out the items at once.
    m_pMainDef = s_selCandDef;
    if (!m_pDoc) m_pDoc = CZilDoc::s_ckGetActiveDocument();
    if (!m_pDoc) return 0;
    CkExMFCToolBar* pane = paneOf(m_pDoc, m_nPaneId, nullptr);
    if (!pane) return 0;
    return ckCreateIn(pane);
}

// The command's own database object takes precedence over the document's, the same choice
// ckUpdateFromOpe makes when it reads the count.
CZlBase* CorSelectRBar::candidateBase() const {
    if (m_pOperate && m_pOperate->ckGetBase()) return m_pOperate->ckGetBase();
    return m_pDoc ? m_pDoc->ckGetDBase() : nullptr;
}

// Takes a zero-based index and clamps it to the list. With no candidates only the lower bound
// applies, and both edit fields are emptied.
void CorSelectRBar::ckSetCurIndex(int index) {
    if (index < 0) index = 0;
    else if (m_nCount > 0 && index >= m_nCount) index = m_nCount - 1;
    m_nCurIndex = index;
    CZlBase* base = candidateBase();
    // The command is told only when its position really differs. ckUpdateFromOpe passes in the
    // position it has just read, and without this test each refresh would select the candidate
    // again.
    if (m_pOperate && m_nCount > 0 && base && index != base->ckGetSelNextAt())
        if (auto* sel = dynamic_cast<CKOpSelK*>(m_pOperate)) sel->ckOnSelectNext(index);
    if (m_nCount > 0) {
        setEditText(this, 31, QString::number(m_nCount));
        // Shown one-based: index 0 appears as 1.
        setEditText(this, 32, QString::number(m_nCurIndex + 1));
    } else {
        setEditText(this, 31, QString());
        setEditText(this, 32, QString());
    }
}

// The argument is ignored: the active document's current command is used.
void CorSelectRBar::ckUpdateFromOpe(CKOperate*) {
    CZilDoc* doc = CZilDoc::s_ckGetActiveDocument();
    // A bar not created yet is left alone; creating it is up to ckShowPane.
    if (!ckHasWindow() || !doc) return;
    CKOperate* op = doc->ckGetOperate();
    // A command with a negative selection kind leaves the bar exactly as it was.
    if (op && op->ckGetSelKind() < 0) return;
    if (op) {
        CZlBase* base = op->ckGetBase() ? op->ckGetBase() : doc->ckGetDBase();
        m_nCount = base ? base->ckGetSelNextCount() : 0;
        const int index = base ? base->ckGetSelNextAt() : 0;
        // Command and document are bound before ckSetCurIndex, which uses both to find the
        // database object.
        m_pOperate = op;
        m_pDoc = op->ckGetDoc() ? op->ckGetDoc() : doc;
        ckSetCurIndex(index);
    } else {
        m_pOperate = nullptr;
        m_pDoc = nullptr;
    }
    // Cancels a hide still pending from an earlier call, which could otherwise close the pane just
    // shown for the new command.
    KillTimer(kHideTimer);
    // A single candidate leaves nothing to choose, so the pane is shown from two upwards.
    if (!op) ckShowPane(0, 1);
    else ckShowPane(m_nCount > 1 ? 1 : 0, 0);
}

void CorSelectRBar::ckShowPane(BOOL show, BOOL delayed) {
    // A delayed call only starts the timer; the show argument plays no part in it.
    if (delayed) {
        if (ckHasWindow()) SetTimer(kHideTimer, 100);
        return;
    }
    if (!m_pDoc) return;
    // In any other display mode a request to show is handled as a request to hide.
    if (_CKMVar::sm_nMSelDpMode != 2) show = 0;
    QWidget* frame = nullptr;
    CkExMFCToolBar* pane = paneOf(m_pDoc, m_nPaneId, &frame);
    // Hiding a bar that was never created must not create it.
    if (!pane || (!show && !ckHasWindow())) return;
    if (!ckHasWindow() && !ckCreateBar()) return;
    if (show) {
        if (!pane->isHidden()) return;
        CkExMDIFrameWnd::ShowPane(frame, pane, TRUE, FALSE, FALSE);
        return;
    }
    if (!pane->isHidden()) CkExMDIFrameWnd::ShowPane(frame, pane, FALSE, FALSE, FALSE);
    // Runs even if the pane was already hidden. With no command bound, the update handlers disable
    // all four step buttons.
    m_pOperate = nullptr;
    m_nCount = 0;
    m_nCurIndex = 0;
}

void CorSelectRBar::OnTimer(UINT id) {
    if (id != kHideTimer) return CorRubberBar::OnTimer(id);
    // The timer repeats until killed, so it is stopped at its first tick.
    KillTimer(kHideTimer);
    ckShowPane(0, 0);
}

BOOL CorSelectRBar::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    if (id == 32 && code == ORN_ENTER && !cmdUI) {
        auto* edit = qobject_cast<QLineEdit*>(tvui::GetDlgItem(this, 32));
        bool ok = false;
        const int n = edit ? edit->text().trimmed().toInt(&ok) : 0;
        // The user types a one-based number: "3" selects index 2. Text that is no number gives -1,
        // which clamps to the first candidate.
        ckSetCurIndex((ok ? n : 0) - 1);
        return TRUE;
    }
    if (m_map.Dispatch(id, code, cmdUI)) return TRUE;
    // Goes straight to the dialog base, past CorRubberBar::OnCmdMsg, which would offer the id to
    // the command.
    return CqnDlgBase::OnCmdMsg(id, code, cmdUI);
}

LRESULT CorSelectRBar::OnIdleUpdateCmdUI() {
    if (!isVisible()) return 0;
    updateOwnItems(this);
    // A command that no longer offers candidates hides the bar.
    if (m_pOperate && (!m_pDoc || m_pDoc->ckGetOperate() != m_pOperate)) ckShowPane(0, 0);
    return 1;
}

void CorSelectRBar::closeEvent(QCloseEvent* e) {
    // Unbound first, so that ckClearItems in the base handler does not call the command.
    m_pOperate = nullptr;
    CorRubberBar::closeEvent(e);
}

// ---- the block-edit bar ------------------------------------------------------------------

const CKRBarItemDef CorBlockRBar::s_blockDef[] = {{RBC_LABEL, 0, 0, 0, rbText(u"ﾌﾞﾛｯｸ編集:"), nullptr},
                                                  {16, 24, 0, 0, rbText(u"戻り"), nullptr},
                                                  {15, 24, 0, 0, rbText(u"終了"), nullptr},
                                                  {0, 0, 0, 0, {}, nullptr}};

CorBlockRBar::CorBlockRBar(int autoDelete) : CorRubberBar(autoDelete) {
    m_nPaneId = 12;
    m_pMainDef = s_blockDef;
    // The handlers read m_pDoc when they run, so they follow a later change of document.
    m_map.OnCommand(15, [this] { if (m_pDoc) m_pDoc->ckPostCmdMessage(kCmdBlockEnd); })
        .OnCommand(16, [this] { if (m_pDoc) m_pDoc->ckPostCmdMessage(kCmdBlockBack); })
        .OnUpdateRange(15, 16, [this](CCmdUI* ui) { ui->Enable(inBlock(m_pDoc) ? TRUE : FALSE); });
}

// True while the database object's group array has entries; without a document or database object
// it is false.
bool CorBlockRBar::inBlock(CZilDoc* doc) {
    CZlBase* base = doc ? doc->ckGetDBase() : nullptr;
    return base && base->theGrpIAr().GetSize() > 0;
}

int CorBlockRBar::ckCreateBar() {
    if (!m_pDoc) m_pDoc = CZilDoc::s_ckGetActiveDocument();
    // A missing document is no failure here: paneOf falls back to the main window.
    CkExMFCToolBar* pane = paneOf(m_pDoc, m_nPaneId, nullptr);
    if (!pane) return 0;
    m_pMainDef = s_blockDef;
    return ckCreateIn(pane);
}

void CorBlockRBar::ckShowPane(BOOL show) {
    QWidget* frame = nullptr;
    CkExMFCToolBar* pane = paneOf(m_pDoc, m_nPaneId, &frame);
    if (!pane || (!show && !ckHasWindow())) return;
    if (!ckHasWindow() && !ckCreateBar()) return;
    // ShowPane is called only when the visibility really changes.
    if ((!pane->isHidden()) != (show != 0)) CkExMDIFrameWnd::ShowPane(frame, pane, show, FALSE, FALSE);
}

void CorBlockRBar::ckOnDocChanged(CZilDoc* doc) {
    if (!ckHasWindow()) return;
    // Stored before ckShowPane, which finds the frame through it. A null document hides the bar.
    m_pDoc = doc;
    ckShowPane(inBlock(doc) ? 1 : 0);
}

BOOL CorBlockRBar::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    if (m_map.Dispatch(id, code, cmdUI)) return TRUE;
    return CqnDlgBase::OnCmdMsg(id, code, cmdUI);
}

LRESULT CorBlockRBar::OnIdleUpdateCmdUI() {
    if (!isVisible()) return 0;
    // Enabling is worked out again on each idle pass, so both buttons follow inBlock without a
    // notification.
    updateOwnItems(this);
    return 1;
}
