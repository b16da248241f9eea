/*
 * Carries an interactive command from set-up to deletion and turns clicks, step backs and undo
 * into step changes. A click or a point given by value is stored in the history under the current
 * step, and the step hook then decides whether the command goes on or asks for the default
 * command. Whatever is on screen, overlay or exclusive-or band, is taken away before the step or
 * view changes and put back afterwards. Initialization must come before restart, because prompts,
 * sheet and bar updates need the document and database it sets. Ending deletes the object, so
 * nothing may use it after that.
 */
#include "cmd/ops/core/operate.h"

#include "cmd/app/app.h"
#include "cmd/app/cmd_ids.h"
#include "cmd/app/doc.h"
#include "cmd/app/status_bar.h"
#include "cmd/app/view.h"
#include "cmd/ops/core/cmd_pack.h"
#include "cmd/ops/core/op_msg_map.h"
#include "cmd/pages/prop_sheet.h"
#include "cmd/pages/sheet_frame.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/hints.h"
#include "db/draw/kdc.h"
#include "db/geom/mvar.h"
#include "db/geom/reg2d.h"
#include "db/select/pick_state.h"
#include "ui/frame/ex_frame.h"
#include "ui/kit/kit_res.h"
#include "ui/kit/kit_wnd.h"

#include <QApplication>
#include <QCursor>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

// Equals OPAUTO_MSGCMD | OPAUTO_MSGSCMD, so at start the command and mode names are the switched
// texts and the step prompt is not.
unsigned CKOxDa::sm_uAttrMsgX = 0x0C000000u;
// Equals OPAUTO_STARTED | OPAUTO_KEEPSEL: a command given these flags belongs to an automation
// wait and leaves the selection alone when it ends.
unsigned CKOxDa::sm_uAttrOpX = 0x50000000u;
QString CKOxDa::sm_csMsgSTEP;
QString CKOxDa::sm_csMsgPROMPT;
QString CKOxDa::sm_csMsgCMD;
QString CKOxDa::sm_csMsgSCMD;
tagDVT2D CKOxDa::sm_vtsIn[4] = {{0.0, 0.0}, {0.0, 0.0}, {0.0, 0.0}, {0.0, 0.0}};
tagDVT2D CKOxDa::sm_vtOut{0.0, 0.0};

namespace {

// The status bar's prompt while no command runs ("レディ").
constexpr UINT kIdlePrompt = 57345;

// An automation text while its switch is set, else the string resource (none for 0).
void textOrResource(unsigned flags, unsigned bit, const QString& automation, UINT id, QString& out) {
    // Cleared first, so id 0 with the switch off gives an empty text, not the caller's old one.
    // While the switch is set its text wins even when it is empty.
    out.clear();
    if (flags & bit)
        out = automation;
    else if (id)
        tvui::LoadResString(id, out);
}

// Serial numbers of operations, from 1.
uint64_t nextOperateSerial() {
    static uint64_t s_serial = 0;
    // A number stays distinct even when a new command is allocated at the address of a deleted
    // one, which a pointer comparison could not tell apart.
    return ++s_serial;
}

// Point mode and navigation result of a two-element intersection whose first element is found.
constexpr int kPmodeTwoElements = 5;
// Both values must match in m_navi before a click counts as the first pick; ckOnLPoint tests them
// together.
constexpr int kSnapFirstElement = 13;

} // namespace

// The drag switch is process-wide, so a new command clears it and does not start in a drag left on
// by the one before.
CKOperate::CKOperate() : m_nSerial(nextOperateSerial()) { _CKMVar::sm_bDragDraw = 0; }

CKOperate::~CKOperate() {
    std::free(m_pvtPoint);
    m_pvtPoint = nullptr;
    // An automation command ends the wait it belongs to (and only that one).
    if ((m_uAutoFlags & OPAUTO_STARTED) && m_nAutoWait)
        if (CZilApp* app = ckGetZilApp()) app->ckClearAutoRunning(m_nAutoWait);
    // The command and prompt of a drawing being closed leave the status bar with it.
    // (A command ended in the running drawing was taken off it first; one still current goes
    // with its drawing.)
    if (m_pDoc && (m_pDoc->m_bClosing || m_pDoc->ckGetOperate() == this))
        if (QStatusBar* bar = ckGetStatusBar()) {
            // Empty name and mode remove the command prefix; the idle prompt then replaces the
            // step message.
            _ckDispCmd(QString(), QString(), bar);
            _ckDispMsgId(kIdlePrompt, bar);
        }
}

// Records which step's point serves as base for step n. The table grows as needed with 0 in the
// gaps: n = 3 on an empty table gives four entries. Negative steps are ignored.
void CKOperate::setStepBase(int n, int value) {
    if (n < 0) return;
    if (m_aStepBase.size() <= size_t(n)) m_aStepBase.resize(size_t(n) + 1, 0);
    m_aStepBase[size_t(n)] = value;
}

// ---- life cycle ----

BOOL CKOperate::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                             unsigned autoFlags) {
    // Nothing is changed on failure: the arguments and the new buffer are checked before the old
    // buffer is freed, so a failed call leaves the command as it was.
    if (!doc || !base) return 0;
    // A zero or negative maximum means 20 points. calloc makes them all start at (0, 0).
    const int count = pointMax > 0 ? pointMax : 20;
    auto* buffer = static_cast<tagDVT2D*>(std::calloc(size_t(count), sizeof(tagDVT2D)));
    if (!buffer) return 0;
    std::free(m_pvtPoint);
    m_pvtPoint = buffer;
    m_nPointMax = count;
    m_nCmdID = cmdId;
    m_pDoc = doc;
    m_pSrcDoc = srcDoc;
    m_pBase = base;
    m_uState |= OPST_INITIALIZED;
    m_uAutoFlags = autoFlags;
    if (autoFlags & OPAUTO_STARTED) {
        CZilApp* app = ckGetZilApp();
        // The wait is noted now because the application's current one may be another by the time
        // the command ends. 0 means no wait, and then neither ckBackStep nor the destructor
        // reports anything.
        m_nAutoWait = app ? app->ckCurrentAutoWait() : 0;
    }
    setStepBase(0, 0);
    // Loads the remembered option values; ckEndOperate stores them with direction 1. Like
    // ckSetNaviTouch below, it runs after the members are set, since the latter reaches the entity
    // group through m_pBase.
    ckLoadCmdParam(-1, 0);
    ckSetNaviTouch();
    return 1;
}

// The order matters: the figure is removed and the options are stored while document and view are
// still attached, and the sheet lets go of the command before the memory is freed.
BOOL CKOperate::ckEndOperate(CKOperate* next) {
    ckReset(0);
    // The selection survives an interrupting command, the automation's keep switch, or a following
    // command that works on the selection.
    const bool keepSel = ckGetInterruptType() != 0 || (m_uAutoFlags & OPAUTO_KEEPSEL) || (next && next->ckIsSelEditOp());
    if (m_pDoc && !keepSel) m_pDoc->ckExClearSel(0, 0, 0);
    ckLoadCmdParam(1, 0);
    if (m_pDoc)
        if (CKSheetFrame* sheet = m_pDoc->ckGetSheetFrame()) sheet->ckDetachOpe(this);
    delete this;
    return 1;
}

BOOL CKOperate::ckRestart(int flag) {
    (void)flag;
    ckShowTitles();
    // With no live sheet window this returns before it touches the bar or the status, so both are
    // updated separately below.
    ckRefreshPropSheet(1, 1);
    ckUpdateRBar(0, 0);
    ckShowStatus();
    m_uState |= OPST_STARTED;
    setStepBase(m_nPoint, 0);
    // Only the exclusive-or band is drawn here; overlay mode has no draw call in the restart.
    if (!ckIsOverlayMode()) ckDrawRubber(0);
    return 1;
}

CZilView* CKOperate::ckGetView() const { return m_pView; }

// Moves the command to another view. The old view's figure is removed while m_pView still names
// that view, and only then is the pointer changed. A null view just detaches; the same view again
// does nothing.
BOOL CKOperate::ckSetView(CZilView* view) {
    if (view == m_pView) return 1;
    if (!m_pView && view && m_pDoc)
        if (CZilApp* app = ckGetZilApp()) app->ckSetOtherDocOpeView(m_pDoc, nullptr);
    if (ckIsOverlayMode()) {
        if (m_pView) ckRedrawOpe(1);
    } else if (m_pView) {
        ckEraseRubber();
    }
    m_pView = view;
    if (!view) return 1;
    if (!ckIsOverlayMode()) ckDrawRubber(0);
    ckRefreshPropSheet(1, 1);
    ckShowStatus();
    return 1;
}

int CKOperate::ckOnStep() {
    ckShowStatus();
    ckRefreshPropSheet(1, 1);
    return m_nPoint;
}

// Goes back n steps, or to step 0 for -1. From step 2, n = 1 returns 1, while n = 3 would give -1,
// so the step is held at 0 and -1 is returned. Callers read -1 as "finish the command"; going to 0
// with n = -1 is not a finish.
int CKOperate::ckBackStep(int n) {
    m_nPoint = n == -1 ? 0 : m_nPoint - n;
    if (m_nPoint < 0) {
        m_nPoint = 0;
        // An automation command reports cancelled to its wait.
        if ((m_uAutoFlags & OPAUTO_STARTED) && m_nAutoWait)
            if (CZilApp* app = ckGetZilApp()) app->ckEndAutoWait(m_nAutoWait, 0);
        return -1;
    }
    ckRefreshPropSheet(1, 1);
    return m_nPoint;
}

// Removes the figure before the step is set to 0, as the figure may depend on the step. The point
// history and the step bases are kept; ckRestart sets only the base of step 0 again.
BOOL CKOperate::ckReset(BOOL restart) {
    if (ckIsOverlayMode())
        ckRedrawOpe(0);
    else
        ckEraseRubber();
    m_uState &= ~unsigned(OPST_STARTED);
    m_nPoint = 0;
    if (restart) ckRestart(0);
    return 1;
}

void CKOperate::ckSetStep(int n, int unused) {
    (void)unused;
    if (n == m_nPoint) return;
    // The step being left becomes the base of the new one: going from 1 to 3 makes the point of
    // step 1 the base point at step 3.
    setStepBase(n, m_nPoint);
    if (ckIsOverlayMode())
        ckClearCapture(nullptr);
    else
        ckEraseRubber();
    m_nPoint = n;
    if (!ckIsOverlayMode()) ckDrawRubber(0);
    ckShowStatus();
}

void CKOperate::ckShowStatus() {
    QString text;
    ckGetStatusMessage(text);
    QStatusBar* bar = ckGetStatusBar();
    _ckDispMsg(text, bar);
    // The coordinates are those of m_vtInput, passed in drawing units together with the drawing
    // units per input unit.
    const double unit = ckGetUnitScale();
    _ckDispXY(m_vtInput.x, m_vtInput.y, &unit, bar);
}

void CKOperate::ckGetStatusMessage(QString& text) {
    ckGetStepMessage(text);
    if (m_navi.m_iPmode == kPmodeTwoElements)
        text += m_navi.m_nPickCn > 0 ? QStringLiteral("[2要素交点：第2]") : QStringLiteral("[2要素交点：第1]");
}

void CKOperate::ckGetCmdName(QString& name) {
    textOrResource(m_uAutoFlags, OPAUTO_MSGCMD, CKOxDa::sm_csMsgCMD, ckGetCmdNameID(), name);
}

void CKOperate::ckGetModeName(QString& name) {
    textOrResource(m_uAutoFlags, OPAUTO_MSGSCMD, CKOxDa::sm_csMsgSCMD, ckGetModeNameID(), name);
}

void CKOperate::ckGetStepMessage(QString& text) {
    textOrResource(m_uAutoFlags, OPAUTO_MSGSTEP, CKOxDa::sm_csMsgSTEP, ckGetStepMessageID(), text);
}

// Base answer: no pages. Each output pointer may be null.
int CKOperate::ckGetPropSheetID(int* count, const int** pageIds, int* show) {
    if (count) *count = 0;
    if (pageIds) *pageIds = nullptr;
    if (show) *show = 0;
    return 0;
}

int CKOperate::ckGetCursorID() { return m_nPoint <= 0 ? OPCURSOR_FIRST : OPCURSOR_NEXT; }
_CZlEntAttr* CKOperate::ckGetEntAttr(int kind) {
    (void)kind;
    return nullptr;
}

// Looks up the base step of the current step, then that step's point. After the first click the
// step is 1 with base 0, so the answer is history entry 0. A step without an entry also uses 0;
// where the history has no such point, the cursor position is given.
BOOL CKOperate::ckGetStepBasePoint(tagDVT2D* out) {
    if (!out) return 0;
    size_t index = 0;
    if (m_nPoint >= 0 && size_t(m_nPoint) < m_aStepBase.size())
        index = size_t(std::max(0, m_aStepBase[size_t(m_nPoint)]));
    *out = index < m_aPointHist.size() ? m_aPointHist[index] : m_vtCursor;
    return 1;
}

void CKOperate::ckOnCmdRedo(int count) { (void)count; }
void CKOperate::ckOnCmdUndo(int count) { (void)count; }
BOOL CKOperate::ckChxSelAttr(int arg) {
    (void)arg;
    return 0;
}
int CKOperate::ckDetectOpSelEnt() {
    CZlEntGrp* grp = ckThisEntGrp();
    return grp ? grp->ckDetectOpSelEnt() : 0;
}
void CKOperate::ckOnDefChange(int arg) { (void)arg; }
void CKOperate::ckOnReturnFromChild() { ckApplyMeasureValue(); }
void CKOperate::ckOnActivate(BOOL ownDoc) { (void)ownDoc; }

// A limit of -1 allows undo at any step. Otherwise the step must be below it, so a limit of 1
// allows undo only before the first point.
BOOL CKOperate::ckIsUndoEnabled() {
    const int limit = ckGetUndoLimit();
    return (limit == -1 || m_nPoint < limit) ? 1 : 0;
}

// Mode 1 resets the command, undoes and restarts it; mode 2 undoes and asks for the default
// command; any other mode only undoes. In mode 1 the navigation and selection are emptied before
// the undo, as the entities they refer to may change with it.
void CKOperate::ckOnEditUndo() {
    if (!ckIsReady()) return;
    const int mode = ckGetUndoMode();
    if (mode == 1) {
        ckReset(0);
        m_navi.coClearEntTans();
        const bool keepSel = ckGetInterruptType() != 0 || (m_uAutoFlags & OPAUTO_KEEPSEL);
        if (!keepSel) m_pDoc->ckExClearSel(0, 0, 0);
    }
    // Posting the default command before the undo would let it run first.
    CZilDoc* doc = m_pDoc;
    doc->ckOnEditUndo(nullptr);
    if (mode == 1)
        ckRestart(0);
    else if (mode == 2)
        ckToolDefault();
}

void CKOperate::ckOnEditRedo() {
    if (ckIsReady()) m_pDoc->ckOnEditRedo(nullptr, nullptr);
}

// Posted, not run at once, so the caller can still finish its work on this object.
void CKOperate::ckToolDefault() {
    ckPostCmdMessage(ID_TOOL_DEFAULT);
}

// Enters m_vtInput as the point of the current step; callers must have set it. A result of 0 or
// more redraws the figure, -2 leaves everything as ckOnStep left it, and other negative results
// finish the command unless the flags forbid that.
void CKOperate::ckOnLPoint(UINT flags) {
    // The click only chose the first of two elements to intersect.
    if (m_navi.m_iPmode == kPmodeTwoElements && m_navi.m_iSnapKind == kSnapFirstElement) {
        m_navi.m_nPickCn = 1;
        return;
    }
    m_navi.m_nPickCn = 0;
    if (m_aPointHist.size() <= size_t(std::max(0, m_nPoint))) m_aPointHist.resize(size_t(std::max(0, m_nPoint)) + 1);
    // Stored before ckOnStep, so the step code can read the new point from the history under the
    // step number it still has.
    m_aPointHist[size_t(std::max(0, m_nPoint))] = m_vtInput;
    const int before = m_nPoint;
    const int result = ckOnStep();
    if (result >= 0) {
        if (ckIsOverlayMode())
            ckDrawCapture(nullptr);
        else
            ckDrawRubber(0);
        // Uses m_nPoint rather than the result, so the base goes to the step the command really
        // reached.
        setStepBase(m_nPoint, before);
    } else if (result != -2 && !(flags & OPFLAG_NOTOOLDEFAULT)) {
        ckToolDefault();
    }
}

void CKOperate::ckOnLUpPoint(UINT flags) { (void)flags; }
void CKOperate::ckOnRPoint(UINT flags) { (void)flags; }

void CKOperate::ckOnRUpPoint(UINT flags) {
    if (ckRUpBackStep() && !(flags & OPFLAG_NOTOOLDEFAULT)) ckToolDefault();
}

BOOL CKOperate::ckRUpBackStep() {
    // With the first of two elements picked, the right click drops it instead of a step.
    if (m_navi.m_iPmode == kPmodeTwoElements && m_navi.m_nPickCn > 0) {
        ckRedrawOpe(0);
        return 0;
    }
    int result = 0;
    if (ckIsOverlayMode()) {
        _CZlHintRegs regs;
        // The regions are gathered both before and after the step back, so the repaint covers the
        // old figure as well as the new one.
        ckAddOpeRegs(regs, 0);
        ckClearCapture(nullptr);
        result = ckBackStep(1);
        ckAddOpeRegs(regs, 0);
        ckUpdateOpeDraw(&regs);
        return (result == -2 || result >= 0) ? 0 : 1;
    }
    ckEraseRubber();
    result = ckBackStep(1);
    // With -2 the band stays erased and the command goes on, as in ckOnLPoint.
    if (result == -2) return 0;
    if (result >= 0) {
        ckDrawRubber(0);
        return 0;
    }
    return 1;
}

void CKOperate::ckOnInputTermpoint(int arg) { (void)arg; }
void CKOperate::ckOnSelPoly(int arg) { (void)arg; }
void CKOperate::ckOnInputDimLay(int cmdId) { (void)cmdId; }
void CKOperate::ckOnInputDimInt(int cmdId) { (void)cmdId; }
BOOL CKOperate::ckIsEnableDimInt(CCmdUI* cmdUI) {
    (void)cmdUI;
    return 0;
}
void CKOperate::ckOnInputSkipPoint(int arg) { (void)arg; }
void CKOperate::ckOnInputBackPoint(int arg) { (void)arg; }
void CKOperate::ckOnSubCmdExec(int cmdId) { (void)cmdId; }
BOOL CKOperate::ckIsEnableSubCmdExec(int cmdId) {
    (void)cmdId;
    return 0;
}

// Acts as a click at a given point, for kind 5 only. A null point enters the present m_vtInput.
// All three positions are set alike, so drawing and input agree.
void CKOperate::ckInputPointAt(int kind, const tagDVT2D* point) {
    if (kind != 5 || !ckIsReady()) return;
    ckPreLButtonDown();
    if (point) m_vtInput = m_vtCursor = m_vtMouse = *point;
    ckOnLPoint(0);
}

// The state bit lets other code see, through ckIsFlag40, that the point comes by value. Without a
// view no point is entered, but the bit is still cleared.
void CKOperate::ckOnOpecmdInc(int kind, const tagDVT2D* point) {
    if (!ckIsReady()) return;
    m_uState |= OPST_INC;
    // The active view is taken only when it shows this command's drawing: a view of another
    // document would draw this command's band over a different drawing.
    CZilView* active = m_pDoc->ckGetActiveView();
    if (active && active != m_pView && active->GetDocument() == m_pDoc) ckSetView(active);
    if (m_pView) {
        ckPreparePick(m_pView);
        ckInputPointAt(kind, point);
    }
    m_uState &= ~unsigned(OPST_INC);
}

// Unlike the right click, this does not ask for the default command when the step falls below 0;
// the caller gets the negative result and has to act on it.
int CKOperate::ckOnEditStepBack(int n) {
    if (!ckIsReady()) return 0;
    int result = 0;
    if (ckIsOverlayMode() && ckIsDragDraw()) {
        // During a drag the capture is kept and the whole overlay is repainted, so no regions are
        // gathered.
        result = ckBackStep(n);
        if (result >= 0) ckShowStatus();
        ckUpdateOpeDraw(nullptr);
    } else if (ckIsOverlayMode()) {
        _CZlHintRegs regs;
        ckAddOpeRegs(regs, 0);
        ckClearCapture(nullptr);
        result = ckBackStep(n);
        if (result >= 0) ckShowStatus();
        ckAddOpeRegs(regs, 0);
        ckUpdateOpeDraw(&regs);
    } else {
        ckEraseRubber();
        result = ckBackStep(n);
        if (result >= 0) {
            ckDrawRubber(0);
            ckShowStatus();
        }
    }
    return result;
}

void CKOperate::ckSetModifiedFlag(BOOL modified) {
    if (m_pDoc) m_pDoc->SetModifiedFlag(modified);
}

void CKOperate::ckSetCursor(int cursorId) {
    // Id 0 leaves the cursor as it is.
    if (cursorId != 0 && m_pDoc) m_pDoc->kSetCursor(UINT(cursorId));
}

// The result points into this object and is overwritten by the next call. Null while the command
// has no point.
tagDVT2D* CKOperate::ckGetStepBasePointPtr() {
    if (ckHasPoint() && ckGetStepBasePoint(&m_vtStepBase)) return &m_vtStepBase;
    return nullptr;
}


BOOL CKOperate::ckGetCustomText(QString& text) {
    if (!(m_uAutoFlags & OPAUTO_PROMPT)) return 0;
    text = CKOxDa::sm_csMsgPROMPT;
    return 1;
}

// The command running in the source document, but only when it has the same command id; otherwise
// null, and ckGetSourceStep then gives 0.
CKOperate* CKOperate::ckGetSourceOperate() {
    CZilDoc* src = ckGetSrcDoc();
    CKOperate* op = src ? src->ckGetOperate() : nullptr;
    return (op && op->ckGetCmdID() == ckGetCmdID()) ? op : nullptr;
}

int CKOperate::ckGetSourceStep() {
    CKOperate* src = ckGetSourceOperate();
    return src ? src->m_nPoint : 0;
}

int CKOperate::ckGetSourceStateIf() {
    CKOperate* src = ckGetSourceOperate();
    return (src && src->ckGetCmdID() == ckGetCmdID()) ? src->ckGetSourceState() : 0;
}

void CKOperate::ckChxAllOpeDocSrc(CZilDoc* doc) {
    if (CZilApp* app = ckGetZilApp()) app->ckChxAllOpeDocSrc(doc);
}
BOOL CKOperate::ckOnTextEdit(const CKDReg2D* region, const QString& text) {
    (void)region;
    (void)text;
    return 0;
}

// ---- non-virtual services ----

CZlEntGrp* CKOperate::ckThisEntGrp() const { return m_pBase ? m_pBase->thisEntGrp() : nullptr; }

// m_pSrcDoc is a plain pointer and is not cleared when its document closes, so the application
// must confirm it before each use.
CZilDoc* CKOperate::ckGetSrcDoc() const {
    CZilApp* app = ckGetZilApp();
    return (m_pSrcDoc && app && app->ckIsValidZilDoc(m_pSrcDoc)) ? m_pSrcDoc : nullptr;
}

CZlBase* CKOperate::ckGetSrcBase() const {
    CZilDoc* src = ckGetSrcDoc();
    return src ? src->ckGetDBase() : nullptr;
}

// Falls back to 1.0 without an entity group, so values are then shown unscaled.
double CKOperate::ckGetUnitScale() const {
    CZlEntGrp* grp = ckThisEntGrp();
    return grp ? grp->coGetD2I_Unit(0) : 1.0;
}

// Replaces the history point of the current step without advancing, and makes it the document's
// current point too.
void CKOperate::ckSetCurPoint(const tagDVT2D& point) {
    const size_t at = size_t(std::max(0, m_nPoint));
    if (m_aPointHist.size() <= at) m_aPointHist.resize(at + 1);
    m_aPointHist[at] = point;
    if (m_pDoc) m_pDoc->ckChangeVtCurr(point);
}

tagDVT2D CKOperate::ckGetHistPoint(int n) const {
    if (n >= 0 && size_t(n) < m_aPointHist.size()) return m_aPointHist[size_t(n)];
    return m_vtCursor;
}

void CKOperate::ckPostCmdMessage(int cmdId) {
    if (m_pDoc) m_pDoc->ckPostCmdMessage(UINT(cmdId));
}

void CKOperate::ckSetNaviTouch() {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp) return;
    m_navi.ckSetTouchEntAr(&grp->ckGetTouchEntAr());
    m_navi.ckSetTouchMax(_CKMVar::sm_nNaviLimit);
}

void CKOperate::ckSetPropSheet(CKPropSheet* sheet) {
    // Must come before the assignment, while the old sheet's pointer is still known.
    if (!sheet) CKPropSheet::ckRemoveSheetMessages(m_pPropSheet);
    m_pPropSheet = sheet;
}

void CKOperate::ckShowTitles() {
    QString name, mode;
    ckGetCmdName(name);
    ckGetModeName(mode);
    _ckDispCmd(name, mode, ckGetStatusBar());
}

// post queues the message, otherwise it is sent at once. With post but no write, only code 0x60002
// goes out and neither bar nor status is touched; the other combinations use 0x60001 and refresh
// the status.
void CKOperate::ckRefreshPropSheet(int write, int post) {
    if (!ckIsReady() || !CKPropSheet::ckIsLiveSheet(m_pPropSheet) || !m_pPropSheet->HasWindow()) return;
    if (post && !write) {
        CKPropSheet::ckPostSheetMessage(m_pPropSheet, 0x60002, this);
        return;
    }
    if (post)
        CKPropSheet::ckPostSheetMessage(m_pPropSheet, 0x60001, this);
    else
        CKPropSheet::ckSendSheetMessage(m_pPropSheet, 0x60001, this);
    if (write) ckUpdateRBar(0, 0);
    ckShowStatus();
}

void CKOperate::ckPostSheetCode1(int code) {
    // Only the low 16 bits of the code are kept, so that it cannot disturb the 0x10000 marker: 5
    // becomes 0x10005 and -1 becomes 0x1FFFF.
    CKPropSheet::ckPostSheetMessage(m_pPropSheet, 0x10000 | (WPARAM(code) & 0xFFFF), this);
}

void CKOperate::ckOnPmodePtlast() {
    if (!ckIsReady() || !m_pView) return;
    const tagDVT2D last = m_pBase->ckGetCurrentVt();
    m_vtInput = m_vtCursor = m_vtMouse = last;
    // Clears the navigation and overlay of the pointer's position before the last point is entered
    // as a click.
    ckRedrawOpe(0);
    ckOnLPoint(0);
}

// ---- more services ----

void CKOperate::OnBarExec() { ckOnInputTermpoint(0); }

void CKOperate::OnUpdateBarExec(CCmdUI* cmdUI) {
    if (cmdUI) cmdUI->Enable(ckIsEnableTermpoint());
}

QStatusBar* CKOperate::ckGetStatusBar() const { return m_pDoc ? m_pDoc->ckGetStatusBar() : nullptr; }

QWidget* CKOperate::ckGetPane14() const {
    QWidget* frame = m_pDoc ? m_pDoc->ckGetMainFrameWnd() : tvui::mainWindow();
    return frame ? CkExMDIFrameWnd::GetPane(frame, 14) : nullptr;
}

CKOperate* CKOperate::ckGetOpUnderCursor() {
    // The window right under the pointer, as a window-from-point lookup finds it.
    if (auto* view = dynamic_cast<CZilView*>(QApplication::widgetAt(QCursor::pos()))) {
        CZilDoc* doc = view->GetDocument();
        return doc ? doc->ckGetOperate() : nullptr;
    }
    return this;
}

void CKOperate::ckShowDistance(const tagDVT2D& a, const tagDVT2D& b) {
    const double unit = ckGetUnitScale();
    _ckDispXY2P(a.x, a.y, b.x, b.y, &unit, ckGetStatusBar());
}

// Despite its name, all = 0 is the case that covers all views. The value returned by the begin
// call goes back to the end call, which runs whether or not a region was found.
BOOL CKOperate::ckGetSelReg2D(CKDReg2D* region, int all) {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp || !region) return 0;
    if (all == 0) {
        const int collecting = CKDC::s_ckBeginGetReg2DAllViews(m_pBase, 1);
        const int found = grp->ckGetSelReg2D(region);
        CKDC::s_ckEndGetReg2DAllViews(collecting);
        return found ? 1 : 0;
    }
    if (ckIsSymbolMode()) return grp->ckGetSelReg2DSymbTrim(region, 1) ? 1 : 0;
    return grp->ckGetSelReg2D(region) ? 1 : 0;
}

void CKOperate::ckPreparePick(CZilView* view) {
    if (!view || !m_pBase) return;
    CKDC& dc = view->theKDC();
    const double scale = std::fabs(dc.m_dScaleX);
    // Turns 8 pixels into drawing units: at 4 pixels per unit the tolerance is 2. The absolute
    // value allows for a mirrored axis, and a zero scale gives tolerance 0 instead of a division
    // by zero.
    _kPreSelect(m_pBase, scale > 0.0 ? 8.0 / scale : 0.0, &dc);
}
