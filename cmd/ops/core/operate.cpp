#include "cmd/ops/core/operate.h"

#include "cmd/app/app.h"
#include "cmd/app/doc.h"
#include "cmd/pages/sheet_frame.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/hints.h"
#include "db/geom/mvar.h"
#include "db/geom/reg2d.h"

#include <cstdlib>
#include <new>

CKOperate::CKOperate() { _CKMVar::sm_bDragDraw = 0; }

CKOperate::~CKOperate() {
    std::free(m_pvtPoint);
    m_pvtPoint = nullptr;
    // An automation command ends the wait it belongs to (and only that one).
    if ((m_uAutoFlags & OPAUTO_STARTED) && m_nAutoWait)
        if (CZilApp* app = ckGetZilApp()) app->ckClearAutoRunning(m_nAutoWait);
}

void CKOperate::setStepBase(int n, int value) {
    if (n < 0) return;
    if (m_aStepBase.size() <= size_t(n)) m_aStepBase.resize(size_t(n) + 1, 0);
    m_aStepBase[size_t(n)] = value;
}

// ---- life cycle ----

BOOL CKOperate::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                             unsigned autoFlags) {
    if (!doc || !base) return 0;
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
        m_nAutoWait = app ? app->ckCurrentAutoWait() : 0;
    }
    setStepBase(0, 0);
    ckLoadCmdParam(-1, 0);
    ckSetNaviTouch();
    return 1;
}

BOOL CKOperate::ckEndOperate(CKOperate* next) {
    ckReset(0);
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
    ckRefreshPropSheet(1, 1);
    ckUpdateRBar(0, 0);
    ckShowStatus();
    m_uState |= OPST_STARTED;
    setStepBase(m_nPoint, 0);
    if (!ckIsOverlayMode()) ckDrawRubber(0);
    return 1;
}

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
    setStepBase(n, m_nPoint);
    if (ckIsOverlayMode())
        ckClearCapture(nullptr);
    else
        ckEraseRubber();
    m_nPoint = n;
    if (!ckIsOverlayMode()) ckDrawRubber(0);
    ckShowStatus();
}

void CKOperate::ckShowOpWindows(BOOL show) { (void)show; }
void CKOperate::ckDrawRubber(int arg) { (void)arg; }
BOOL CKOperate::ckEraseRubber() { return 0; }
void CKOperate::ckShowStatus() {}

void CKOperate::ckGetCmdName(QString& name) { name.clear(); }
void CKOperate::ckGetModeName(QString& name) { name.clear(); }
void CKOperate::ckGetStepMessage(QString& text) { text.clear(); }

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
BOOL CKOperate::ckDrawOpe(CKDC& dc, int arg) {
    (void)dc;
    (void)arg;
    return 1;
}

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
BOOL CKOperate::ckIsRubberDone(int arg) {
    (void)arg;
    return 0;
}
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

BOOL CKOperate::ckIsUndoEnabled() {
    const int limit = ckGetUndoLimit();
    return (limit == -1 || m_nPoint < limit) ? 1 : 0;
}

void CKOperate::ckOnEditUndo() {
    if (!m_pDoc) return;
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
    if (m_pDoc) m_pDoc->ckOnEditRedo(nullptr, nullptr);
}

void CKOperate::ckToolDefault() { ckPostCmdMessage(1601); }

void CKOperate::ckPreLButtonDown() {}
void CKOperate::ckPreMouseMove() {}

void CKOperate::ckOnLPoint(UINT flags) {
    (void)flags;
    if (m_aPointHist.size() <= size_t(std::max(0, m_nPoint))) m_aPointHist.resize(size_t(std::max(0, m_nPoint)) + 1);
    m_aPointHist[size_t(std::max(0, m_nPoint))] = m_vtInput;
    const int before = m_nPoint;
    const int result = ckOnStep();
    if (result >= 0) {
        if (ckIsOverlayMode())
            ckDrawCapture(nullptr);
        else
            ckDrawRubber(0);
        setStepBase(m_nPoint, before);
    } else if (result != -2 && !(flags & 0x2000)) {
        ckToolDefault();
    }
}

void CKOperate::ckOnLUpPoint(UINT flags) { (void)flags; }
void CKOperate::ckOnRPoint(UINT flags) { (void)flags; }

void CKOperate::ckOnRUpPoint(UINT flags) {
    if (ckIsOverlayMode()) ckClearCapture(nullptr);
    else ckEraseRubber();
    const int result = ckBackStep(1);
    if (result == -2) return;
    if (result >= 0) {
        if (!ckIsOverlayMode()) ckDrawRubber(0);
        return;
    }
    if (!(flags & 0x2000)) ckToolDefault();
}

void CKOperate::ckOnMovePoint(UINT flags) { (void)flags; }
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

void CKOperate::ckInputPointAt(int kind, const tagDVT2D* point) {
    if (kind != 5) return;
    ckPreLButtonDown();
    if (point) m_vtInput = m_vtCursor = m_vtMouse = *point;
    ckOnLPoint(0);
}

// ---- mouse slots: the base takes the events without snapping ----

BOOL CKOperate::ckOnLButtonDown(UINT flags, int x, int y, CZilView* view) {
    (void)flags;
    (void)x;
    (void)y;
    (void)view;
    return ckIsReady() ? 1 : 0;
}

BOOL CKOperate::ckOnLButtonUp(UINT flags, int x, int y, CZilView* view) {
    (void)x;
    (void)y;
    (void)view;
    if (!ckIsReady()) return 0;
    ckPreLButtonUp();
    ckOnLUpPoint(flags);
    return 1;
}

BOOL CKOperate::ckOnRButtonDown(UINT flags, int x, int y, CZilView* view) {
    (void)x;
    (void)y;
    (void)view;
    if (!ckIsReady()) return 0;
    ckPreRButtonDown();
    ckOnRPoint(flags);
    return 1;
}

BOOL CKOperate::ckOnRButtonUp(UINT flags, int x, int y, CZilView* view) {
    (void)x;
    (void)y;
    (void)view;
    if (!ckIsReady()) return 0;
    ckPreRButtonUp();
    ckOnRUpPoint(flags);
    return 1;
}

BOOL CKOperate::ckOnLButtonDblClk(UINT flags, int x, int y, CZilView* view) {
    (void)flags;
    (void)x;
    (void)y;
    (void)view;
    return 0;
}

BOOL CKOperate::ckOnRButtonDblClk(UINT flags, int x, int y, CZilView* view) {
    (void)flags;
    (void)x;
    (void)y;
    (void)view;
    return 0;
}

BOOL CKOperate::ckOnMouseMove(UINT flags, int x, int y, CZilView* view) {
    (void)flags;
    (void)x;
    (void)y;
    (void)view;
    return ckIsReady() ? 1 : 0;
}

void CKOperate::ckOnKeyDown(UINT key, BOOL down, CZilView* view, UINT modifiers) {
    (void)key;
    (void)down;
    (void)view;
    (void)modifiers;
}

BOOL CKOperate::ckIsNeedExecKeyProc(UINT key, UINT modifiers) {
    (void)key;
    (void)modifiers;
    return 0;
}

void CKOperate::ckOnOpecmdInc(int kind, const tagDVT2D* point) {
    m_uState |= OPST_INC;
    if (m_pView) ckInputPointAt(kind, point);
    m_uState &= ~unsigned(OPST_INC);
}

int CKOperate::ckOnEditStepBack(int n) {
    if (!ckIsOverlayMode()) ckEraseRubber();
    else ckClearCapture(nullptr);
    const int result = ckBackStep(n);
    if (result >= 0) {
        if (!ckIsOverlayMode()) ckDrawRubber(0);
        ckShowStatus();
    }
    return result;
}

BOOL CKOperate::ckGetCurPoint(tagDVT2D* out, BOOL inputUnits) {
    if (!out) return 0;
    return ckGetCurPointXY(&out->x, &out->y, inputUnits);
}

BOOL CKOperate::ckGetCurPointXY(double* x, double* y, BOOL inputUnits) {
    if (!m_pDoc || !x || !y) return 0;
    tagDVT2D p{0.0, 0.0};
    m_pDoc->ckGetVtCurr(p);
    if (inputUnits) {
        const double unit = ckGetUnitScale();
        if (unit != 0.0) {
            p.x /= unit;
            p.y /= unit;
        }
    }
    *x = p.x;
    *y = p.y;
    return 1;
}

BOOL CKOperate::ckGetPointCoord(int index, double* x, double* y, BOOL rounded) {
    (void)index;
    (void)x;
    (void)y;
    (void)rounded;
    return 0;
}

BOOL CKOperate::ckGetPointCoordAbs(int index, double* x, double* y, BOOL rounded) {
    (void)index;
    (void)x;
    (void)y;
    (void)rounded;
    return 0;
}

int CKOperate::ckInputCoord(double a, double b) {
    (void)a;
    (void)b;
    return 0;
}

int CKOperate::ckInputPolar(double length, double angle) {
    (void)length;
    (void)angle;
    return 0;
}

void CKOperate::ckSetModifiedFlag(BOOL modified) {
    if (m_pDoc) m_pDoc->SetModifiedFlag(modified);
}

int CKOperate::ckSnapCursor(tagDVT2D* point, BOOL snap) {
    (void)point;
    (void)snap;
    return 0;
}

void CKOperate::ckSetCursor(int cursorId) {
    if (cursorId != 0 && m_pDoc) m_pDoc->kSetCursor(UINT(cursorId));
}

tagDVT2D* CKOperate::ckGetStepBasePointPtr() {
    if (ckHasPoint() && ckGetStepBasePoint(&m_vtStepBase)) return &m_vtStepBase;
    return nullptr;
}

void CKOperate::ckDrawNavi(CKDC& dc) { (void)dc; }
void CKOperate::ckOnDrawCapture(CKDC& dc) {
    (void)dc;
    m_uState |= OPST_CAPTURED;
}
void CKOperate::ckOnDrawOpe(CKDC& dc) { (void)dc; }
BOOL CKOperate::ckGetOpeReg2D(CKDReg2D& region) {
    (void)region;
    return 0;
}
BOOL CKOperate::ckGetNaviReg2D(CKDReg2D& region) {
    (void)region;
    return 0;
}
BOOL CKOperate::ckIsDispNavi() { return (_CKMVar::sm_bNavi && _CKMVar::sm_bDispNavEnt) ? 1 : 0; }

void CKOperate::ckUpdateNavi(UINT flags, CZilView* view, int postCursor) {
    (void)flags;
    (void)view;
    (void)postCursor;
}
void CKOperate::ckGetPmode(UINT flags, int* mode, unsigned* autoOpt, unsigned* extra) {
    (void)flags;
    if (mode) *mode = 0;
    if (autoOpt) *autoOpt = 0;
    if (extra) *extra = 0;
}
BOOL CKOperate::ckSnapClickPoint(UINT flags, int x, int y, int setCursor) {
    (void)flags;
    (void)x;
    (void)y;
    (void)setCursor;
    return 0;
}
BOOL CKOperate::ckSnapNaviPoint(UINT flags, int x, int y) {
    (void)flags;
    (void)x;
    (void)y;
    return 0;
}
BOOL CKOperate::ckCalcNaviDir(tagDVT2D* dir) {
    (void)dir;
    return 0;
}
BOOL CKOperate::ckSnapRoundPoint(tagDVT2D* point) {
    (void)point;
    return 0;
}
BOOL CKOperate::ckIsPmodeRegOff() { return 0; }
double CKOperate::ckGetNaviLength(double anglePitch) {
    (void)anglePitch;
    return 0.0;
}
BOOL CKOperate::ckIsNaviFree() { return 0; }
void CKOperate::ckClearNaviState() {}
BOOL CKOperate::ckIsNaviClickOK() { return 0; }
BOOL CKOperate::ckIsNaviPointValid() { return 0; }
BOOL CKOperate::ckIsNaviTermOK() { return 0; }
void CKOperate::ckOnSetNaviCursor(CZilView* view) { (void)view; }

BOOL CKOperate::ckGetCustomText(QString& text) {
    (void)text;
    return 0;
}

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
void CKOperate::ckRequestMeasure(int ctrl, int notify, int angle, int kind) {
    (void)ctrl;
    (void)notify;
    (void)angle;
    (void)kind;
}
void CKOperate::ckApplyMeasureValue() {}
int CKOperate::ckLoadCmdParam(int direction, int refresh) {
    (void)direction;
    (void)refresh;
    return 0;
}
BOOL CKOperate::ckGetOptionString(QString& text) {
    text.clear();
    return 0;
}
void CKOperate::ckSetOptionString(const QString& text, int keepEnv, int refresh) {
    (void)text;
    (void)keepEnv;
    (void)refresh;
}
int CKOperate::ckOnCmdParam(CKCmdPack* pack) {
    (void)pack;
    return 0;
}
void CKOperate::ckSetCmdValue(int index, double value, int mode) {
    (void)index;
    (void)value;
    (void)mode;
}
void CKOperate::ckUpdateCmdUI(int index, CCmdUI* cmdUI) {
    (void)index;
    (void)cmdUI;
}
void CKOperate::ckSetBarFocus(int forget) { (void)forget; }
const CKRBarItemDef* CKOperate::ckGetRBarDef() { return nullptr; }
const CKRBarItemDef* CKOperate::ckGetSelRBarDef() { return nullptr; }
BOOL CKOperate::ckUpdateRBar(int save, int item) {
    (void)save;
    (void)item;
    return 0;
}
void CKOperate::ckDoRBarExchange(CKRBarExchange* exchange) { (void)exchange; }

// ---- overlay and capture ----

void CKOperate::ckClearCapture(CZilView* view) { (void)view; }
void CKOperate::ckDrawCapture(CZilView* view) { (void)view; }
void CKOperate::ckRedrawOpe(int flags) { (void)flags; }

CZilView* CKOperate::ckOnEditUndoRedoRegs(_CZlHintRegs& regs) {
    CKDReg2D reg{0.0, 0.0, 0.0, 0.0};
    if (ckGetOpeReg2D(reg)) regs.ckAddRegDraw(reg);
    if (m_pView) {
        CKDReg2D navi{0.0, 0.0, 0.0, 0.0};
        if (ckGetNaviReg2D(navi)) regs.ckAddRegNavi(navi);
    }
    return m_pView;
}

BOOL CKOperate::ckTestClearCaptureFlag(BOOL clear) {
    const BOOL set = (m_uState & OPST_SKIPCAPTURE) ? 1 : 0;
    if (set && clear) m_uState &= ~unsigned(OPST_SKIPCAPTURE);
    return set;
}

void CKOperate::ckOnDrawCaptureClear(CKDC& dc) {
    if (m_uState & OPST_SKIPCAPTURE) return;
    if (m_uState & OPST_CAPTURED) {
        ckOnDrawCapture(dc);
        m_uState &= ~unsigned(OPST_CAPTURED);
    }
}

// ---- non-virtual services ----

CZlEntGrp* CKOperate::ckThisEntGrp() const { return m_pBase ? m_pBase->thisEntGrp() : nullptr; }

CZilDoc* CKOperate::ckGetSrcDoc() const {
    CZilApp* app = ckGetZilApp();
    return (m_pSrcDoc && app && app->ckIsValidZilDoc(m_pSrcDoc)) ? m_pSrcDoc : nullptr;
}

CZlBase* CKOperate::ckGetSrcBase() const {
    CZilDoc* src = ckGetSrcDoc();
    return src ? src->ckGetDBase() : nullptr;
}

double CKOperate::ckGetUnitScale() const {
    CZlEntGrp* grp = ckThisEntGrp();
    return grp ? grp->coGetD2I_Unit(0) : 1.0;
}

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

void CKOperate::ckSetPropSheet(CKPropSheet* sheet) { m_pPropSheet = sheet; }

void CKOperate::ckShowTitles() {}

void CKOperate::ckRefreshPropSheet(int a, int b) {
    (void)a;
    (void)b;
}

void CKOperate::ckEmptyNavi(UINT flags) { m_navi.czEmptyNavi(flags); }

void CKOperate::ckPostSheetCode1(int code) { (void)code; }

int CKOperate::ckExecCmdPack(int base, CKCmdPack* pack) {
    (void)base;
    (void)pack;
    return 0;
}

void CKOperate::ckOnPmodePtlast() {
    // The database's last input point comes with point input.
}
