// The parametric execution command: records, variables, highlight, order, rename, execution,
// undo inside the command and the end of a placement's parameter document.

#include "cmd/ops/param/op_param_exe.h"

#include "cmd/app/app.h"
#include "cmd/app/cmd_table.h"
#include "cmd/app/doc.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "cmd/ops/edit/op_add_pa_file.h"
#include "cmd/ops/param/param_common.h"
#include "cmd/pages/pa_exe_dialog.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/env.h"
#include "db/core/int_array.h"
#include "db/core/ppp_tbl.h"
#include "db/core/prop.h"
#include "db/draw/kdc.h"
#include "db/edit/undo/cmd_tree.h"
#include "db/special/param_ent.h"
#include "platform/file.h"
#include "platform/numfmt.h"
#include "ui/frame/cmd_pack.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

// Runs the parametric dimensions of a drawing against a table of variable values. The records in
// m_params are a copy read from the entity group, so they must be reread or patched after a change
// of order, name or geometry. ckInitialize loads them and builds the variables, ckEvalRange fills
// in their new values, and ckExecute moves the geometry under one parent undo step, taking it back
// on failure. In a placement's child document a complete run continues into ckFinishPlacement,
// which hands a transformed copy to CKOpAddPaFile.
QString CKOpParamExe::s_strAutoDataFile;
int CKOpParamExe::s_bAutoDataFile = 0;

namespace {

constexpr int kPaPicture = 1336;
constexpr int kPaSymbol = 1337;
constexpr double kDegToRad = 0.017453292519943295;
constexpr int kKeepDimsOption = 1;

const CKOpMakerRegistration kRegParamExe("CKOpParamExe",
                                         [](const std::vector<int>&) -> CKOperate* { return new CKOpParamExe; });

// The whole drawing written and read back: the placing command's own copy.
std::unique_ptr<CZlBase> copyBase(CZlBase& base) {
    // The copy is a round trip through a memory file. Any exception on the way becomes null, which
    // ckFinishPlacement answers by aborting the child document.
    try {
        plat::CMemFile f(1 << 16);
        {
            // The archive is closed and gone before the file is rewound, so the load starts on a
            // completely written stream.
            plat::CArchive ar(&f, plat::CArchive::store);
            base.ckWrite(ar);
            ar.Close();
        }
        f.SeekToBegin();
        return std::unique_ptr<CZlBase>(base.cxLoadFile(&f));
    } catch (...) {
        return nullptr;
    }
}

} // namespace

CKOpParamExe::CKOpParamExe() : m_pVars(std::make_unique<PA_VDAr>()) { m_regSel.kPreReg(); }

// The alive flag drops first, so the callback queued by ckRestart does nothing once destruction
// has begun. The window goes next because it holds a pointer to this command.
CKOpParamExe::~CKOpParamExe() {
    *m_pAlive = false;
    if (m_pDlg) {
        m_pDlg->ckShow(0, 1, 0);
        m_pDlg->ckClose();
        m_pDlg.reset();
    }
    // An empty region has vmin.x greater than vmax.x after kPreReg; this test is used throughout
    // to avoid repainting nothing.
    if (m_iSelEnt >= 0) {
        if (CZlEntGrp* grp = ckThisEntGrp()) grp->ckEmptySelParamPntsAr();
        if (m_pDoc && m_regSel.vmin.x <= m_regSel.vmax.x) ckUpdateDrawHint4(&m_regSel);
    }
}

BOOL CKOpParamExe::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                                unsigned autoFlags) {
    (void)pointMax;
    if (!CKOperate::ckInitialize(doc, srcDoc, base, cmdId, 3, autoFlags)) return 0;
    // Child statuses other than 1 and 2 count as an ordinary document. In a placement m_bKeepDims
    // is forced to 0, so ckExecute deletes the executed dimensions and the placed drawing does not
    // carry them.
    m_nChildMode = (doc && (doc->ckGetChildStatus() == 1 || doc->ckGetChildStatus() == 2)) ? doc->ckGetChildStatus() : 0;
    m_bFixTable = 0;
    if (m_nChildMode) m_bKeepDims = 0;
    CZlEntGrp* grp = ckThisEntGrp();
    if (base && grp && base->ckGetParamCn() > 0) {
        ckLoadParams();
        const QStringList* presets = nullptr;
        CZlEnv* env = base->ckGetCZlEnv();
        if (m_nChildMode) {
            if (m_nChildMode == 2) {
                // The old unit size is read before it is overwritten, because the dimensions are
                // recalculated from it.
                const double previous = env->kGetUnitLenSize();
                env->kSetUnitLenth(0);
                grp->ckReCalcDimNewUnitBase(previous, 0);
            }
            CZilApp* app = ckGetZilApp();
            // The waiting placing command is looked up by a command number that depends on the
            // mode. Without it there is nobody to take the result, so the child document is
            // aborted and initialization fails.
            auto* src = app ? dynamic_cast<CKOpAddPaFile*>(
                                  app->ckGetOperateSrc(m_nChildMode == 2 ? kPaSymbol : kPaPicture, doc))
                            : nullptr;
            if (!src) {
                doc->ckAbortChildDoc();
                return 0;
            }
            src->m_pChildDoc = doc;
            m_bFixTable = src->m_bFixParamTable ? 1 : 0;
            // The rows still belong to the placing command; this method uses the pointer just for
            // the ckBuildVars call below.
            presets = src->m_pParamRows.get();
        }
        ckBuildVars(presets);
        m_nFirst = 1;
        m_nLast = int(m_params.size());
        m_iSelEnt = -1;
        ckShowParamDisp(env, doc);
        grp->ckClearFailArray();
    }
    // The window belongs to 1335 alone. If its frame cannot be created the command carries on
    // without one, which is why m_pDlg is tested before use and ckLoadDataFile then returns 0.
    if (cmdId == kCmdExe && !m_pDlg) {
        m_pDlg = std::make_unique<CDlgOpPaExe>();
        m_pDlg->ckSetOperate(this);
        if (!m_pDlg->ckCreateFrame(doc ? doc->ckGetMainFrameWnd() : nullptr)) m_pDlg.reset();
    }
    return 1;
}

BOOL CKOpParamExe::ckRestart(int flag) {
    const BOOL ok = CKOperate::ckRestart(flag);
    // A value file handed over by an automation call goes to the window; without one the
    // call gets its answer at once instead of waiting for an execution that cannot come.
    if (m_nCmdID == kCmdExe && (m_uAutoFlags & OPAUTO_STARTED) && s_bAutoDataFile) {
        // The path is taken over and the statics are cleared before loading, so one handed-over
        // file serves one start of the command.
        const QString path = s_strAutoDataFile;
        s_bAutoDataFile = 0;
        s_strAutoDataFile.clear();
        if (!ckLoadDataFile(path, 0) && ckGetAutoWait()) {
            if (CZilApp* app = ckGetZilApp()) app->ckEndAutoWait(ckGetAutoWait(), 0);
            std::weak_ptr<bool> alive = m_pAlive;
            CZilDoc* doc = m_pDoc;
            // Ending the command here could destroy it while ckRestart is still running, so the
            // end waits for the event loop. By then the command may be gone or replaced, hence the
            // alive flag and the comparison with the document's current operation.
            QTimer::singleShot(0, [alive, doc, this] {
                if (alive.expired() || !*alive.lock()) return;
                if (doc && doc->ckGetOperate() == this) CKOperate::ckToolDefault();
            });
        }
    }
    return ok;
}

UINT CKOpParamExe::ckGetModeNameID() {
    if (m_nChildMode == 1) return 10258;
    if (m_nChildMode == 2) return 10259;
    return 10256;
}

int CKOpParamExe::ckGetPropSheetID(int* count, const int** pageIds, int* show) {
    // Static, because the caller receives a pointer to the array.
    static constexpr int kPages[] = {kPageList, kPageExe};
    if (count) *count = 2;
    if (pageIds) *pageIds = kPages;
    if (show) *show = 1;
    return int(ckGetModeNameID());
}

BOOL CKOpParamExe::ckIsRubberDone(int arg) {
    (void)arg;
    return m_nChildMode ? 1 : 0;
}

void CKOpParamExe::ckOnActivate(BOOL ownDoc) {
    if (m_pDlg) m_pDlg->ckShow(ownDoc, 1, 0);
}

// The highlight comes off first because m_iSelEnt is an index into the group, and the undo may add
// or remove entities. A different parameter count afterwards, say 5 before and 6 now, means the
// records no longer match the drawing and are reloaded.
void CKOpParamExe::ckOnEditUndo() {
    if (!ckIsReady()) return;
    const int before = m_pBase->ckGetParamCn();
    if (before > 0) ckClearSelParam();
    m_pDoc->ckOnEditUndo(nullptr);
    if (m_pBase->ckGetParamCn() != before) ckReloadParams();
}

void CKOpParamExe::ckOnEditRedo() {
    if (!ckIsReady()) return;
    const int before = m_pBase->ckGetParamCn();
    if (before > 0) ckClearSelParam();
    m_pDoc->ckOnEditRedo(nullptr, nullptr);
    if (m_pBase->ckGetParamCn() != before) ckReloadParams();
}

// Inside a placement, leaving the command means giving up the parameter document. The successful
// way out is ckFinishChildDoc in ckFinishPlacement, which does not pass through here.
void CKOpParamExe::ckToolDefault() {
    if (m_nChildMode && m_pDoc) {
        m_pDoc->ckAbortChildDoc();
        return;
    }
    CKOperate::ckToolDefault();
}

void CKOpParamExe::ckOnRUpPoint(UINT flags) {
    (void)flags;
    if (m_nChildMode && m_pDoc) {
        m_pDoc->ckAbortChildDoc();
        return;
    }
    // A waiting automation call is answered with 0, for no execution, before the command ends;
    // ckExecute answers 1 at the same point.
    if ((m_uAutoFlags & OPAUTO_STARTED) && ckGetAutoWait())
        if (CZilApp* app = ckGetZilApp()) app->ckEndAutoWait(ckGetAutoWait(), 0);
    CKOperate::ckToolDefault();
}

void CKOpParamExe::ckOnMovePoint(UINT flags) {
    (void)flags;
    if (m_pDoc && m_pDoc == CZilDoc::s_ckGetActiveDocument()) ckShowStatus();
}

BOOL CKOpParamExe::ckOnLButtonDown(UINT flags, int x, int y, CZilView* view) {
    (void)flags;
    (void)x;
    (void)y;
    (void)view;
    return 1;
}

void CKOpParamExe::ckOnDrawOpe(CKDC& dc) {
    CZlEnt* ent = ckGetSelParamEnt();
    if (!ent) return;
    if (ent->ckDrawSelAttr(&dc, m_pBase, 1, 0)) ent->ckDraw(&dc);
}

BOOL CKOpParamExe::ckGetOpeReg2D(CKDReg2D& region) {
    region.kPreReg();
    return ckSelRegion(region) ? 1 : 0;
}

int CKOpParamExe::ckOnCmdParam(CKCmdPack* pack) {
    if (!pack) return 0;
    // A placement neither reads nor stores the option, so the value remembered for ordinary
    // documents is not disturbed by the forced 0.
    if (m_nChildMode) {
        m_bKeepDims = 0;
        return 1;
    }
    pack->ckExchangeInt(kKeepDimsOption, m_bKeepDims, 0, 1, 0);
    return 1;
}

void CKOpParamExe::ckDoRBarExchange(CKRBarExchange* ex) {
    CKOperate::ckDoRBarExchange(ex);
    // Direction 0 fills the controls from the command, and the window is refreshed along with
    // them.
    if (ex && ex->m_nDirection == 0 && m_pDlg && !m_params.empty()) m_pDlg->ckUpdateFromOpe();
}

// ---------------------------------------------------------------- records and variables

USHORT CKOpParamExe::ckGetParamKind(int n) {
    return n >= 0 && size_t(n) < m_params.size() ? m_params[size_t(n)].m_wKind : 0;
}

CZlEnt* CKOpParamExe::ckGetSelParamEnt() {
    CZlEntGrp* grp = ckThisEntGrp();
    return grp && m_iSelEnt >= 0 ? grp->ckGetEntAt(m_iSelEnt) : nullptr;
}

// Replaces the records wholesale, so new values that were evaluated but not executed are lost. The
// selection index is forgotten without touching the group's influence points, so a visible
// highlight must be removed with ckClearSelParam first. Without parameters the range becomes 1..0,
// which ckExecute rejects as empty.
void CKOpParamExe::ckLoadParams() {
    m_params.clear();
    if (CZlEntGrp* grp = ckThisEntGrp()) grp->ckGetCKParamExeAr(m_params);
    m_nFirst = 1;
    m_nLast = int(m_params.size());
    m_iSelEnt = -1;
}

// The new table is complete before it replaces the old one. Values typed into the old table are
// dropped with it, and references obtained from ckVars() become invalid.
void CKOpParamExe::ckBuildVars(const QStringList* presets) {
    auto vars = std::make_unique<PA_VDAr>();
    _kBuildParamVars(*vars, m_params, presets);
    m_pVars = std::move(vars);
}

// Records are evaluated in execution order because a formula can use variables assigned by earlier
// records. For the range 2..4 the entries m_params[1] to m_params[3] are visited; if record 3
// fails, 3 is returned and record 2 keeps its new value. A position outside the records is
// returned as a failure too.
int CKOpParamExe::ckEvalRange(int first, int last) {
    const int assign = m_bFixTable ? kParamAssignOnce : kParamAssignAlways;
    for (int p = first; p <= last; ++p) {
        if (p < 1 || size_t(p) > m_params.size()) return p;
        if (!_kEvalParamRecord(*m_pVars, m_params[size_t(p - 1)], assign)) return p;
    }
    return -1;
}

// Enlarges the region it is given and does not reset it, so callers run kPreReg first.
bool CKOpParamExe::ckSelRegion(CKDReg2D& out) {
    CZlEnt* ent = ckGetSelParamEnt();
    if (!ent) return false;
    CKDReg2D r;
    if (!ent->ckGetReg2D(&r)) return false;
    if (CZlEntGrp* grp = ckThisEntGrp(); grp && !grp->theExPppTblAr().empty()) {
        CKDReg2D p;
        if (grp->ckGetParamPntsReg2D(grp->theExPppTblAr(), &p)) r.kExpand(p);
    }
    out.kExpand(r);
    return true;
}

void CKOpParamExe::ckClearSelParam() {
    if (m_iSelEnt < 0) return;
    CZlEntGrp* grp = ckThisEntGrp();
    const int renew = CKDC::s_ckBeginGetReg2DAllViews(m_pDoc, 0);
    // The entity is fetched while m_iSelEnt still names it. Points and index are cleared before
    // the repaint hints, so the redraw finds no highlight.
    CZlEnt* old = ckGetSelParamEnt();
    if (grp) grp->ckEmptySelParamPntsAr();
    m_iSelEnt = -1;
    if (old) ckUpdateDrawHint3(old);
    if (m_regSel.vmin.x <= m_regSel.vmax.x) ckUpdateDrawHint4(&m_regSel);
    m_regSel.kPreReg();
    CKDC::s_ckEndGetReg2DAllViews(renew);
}

void CKOpParamExe::ckSelectParam(int n) {
    if (n < 0 || size_t(n) >= m_params.size()) return;
    const _CKParamExe& rec = m_params[size_t(n)];
    // The comparison is by entity index, so selecting the highlighted dimension again causes no
    // repaint.
    if (rec.m_iEnt == m_iSelEnt) return;
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp) return;
    ckClearSelParam();
    const int renew = CKDC::s_ckBeginGetReg2DAllViews(m_pDoc, 0);
    // The influence points go into the group's own table before ckSelRegion runs, because that
    // method reads them from there to enlarge the region.
    grp->ckGetParamPnts(DWORD(rec.m_iID), grp->theExPppTblAr());
    m_iSelEnt = rec.m_iEnt;
    m_regSel.kPreReg();
    ckSelRegion(m_regSel);
    if (CZlEnt* ent = ckGetSelParamEnt()) ckUpdateDrawHint3(ent);
    if (m_regSel.vmin.x <= m_regSel.vmax.x) ckUpdateDrawHint4(&m_regSel);
    CKDC::s_ckEndGetReg2DAllViews(renew);
}

void CKOpParamExe::ckRefreshViews() {
    ckRefreshPropSheet(0, 0);
    if (m_pDlg) m_pDlg->ckUpdateFromOpe();
}

// ---------------------------------------------------------------- order and names

int CKOpParamExe::ckApplyOrder() {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp) return 0;
    std::vector<int> positions, old, indexes;
    // The three arrays run in parallel, one entry per record whose position changed. Zero means
    // the order is unchanged, and no undo step is made.
    if (m_params.ckGetOrderChangedArs(positions, old, indexes) == 0) return 0;
    for (int index : indexes) {
        auto* p = dynamic_cast<CZlParamEnt*>(grp->ckGetEntAt(index));
        if (!p) continue;
        switch (p->ckType()) {
        case 45:
            grp->_ckDetectParamrPreEff(p);
            break;
        case 44:
            grp->_ckDetectParamlPreEff(p);
            break;
        case 70:
            grp->_ckDetectParamAPreEff(p);
            break;
        default:
            break;
        }
    }
    m_params.ckDoChxParamOrder();
    // The records were already renumbered by ckDoChxParamOrder, so when the group refuses the step
    // they are reread from the drawing.
    if (!grp->ckCmdChxParamOrder(int(indexes.size()), indexes.data(), positions.data(), old.data(), 0)) {
        ckLoadParams();
        return 0;
    }
    CKDReg2D region;
    region.kPreReg();
    const int renew = CKDC::s_ckBeginGetReg2DAllViews(m_pDoc, 0);
    for (int index : indexes)
        if (CZlEnt* e = grp->ckGetEntAt(index)) {
            CKDReg2D r;
            if (e->ckGetReg2D(&r)) region.kExpand(r);
        }
    ckRefreshViews();
    ckSetModifiedFlag(1);
    if (region.vmin.x <= region.vmax.x) ckUpdateDrawHint4(&region);
    CKDC::s_ckEndGetReg2DAllViews(renew);
    return 1;
}

void CKOpParamExe::ckMoveParam(int n, int m) {
    const int count = int(m_params.size());
    if (n == m || n < 0 || m < 0 || n >= count || m >= count) return;
    // Saved before the erase. Position m counts in the finished list: with A B C D, moving 0 to 2
    // erases A and inserts it at 2 of B C D, giving B C A D.
    const _CKParamExe saved = m_params[size_t(n)];
    m_params.erase(m_params.begin() + n);
    m_params.insert(m_params.begin() + m, saved);
    ckApplyOrder();
    ckLoadParams();
    ckSetModifiedFlag(1);
}

void CKOpParamExe::ckSetParamName(int n, const QString& text) {
    if (n < 0 || size_t(n) >= m_params.size()) return;
    _CKParamExe& rec = m_params[size_t(n)];
    // One character fewer than kNameMax leaves room for the terminating zero. The comparison uses
    // the shortened text, so a name that differs only beyond the limit changes nothing.
    const QString cut = text.left(_CKParamExe::kNameMax - 1);
    if (cut == rec.ckGetName()) return;
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp) return;
    // Without the zero fill a shorter name would keep the tail of the old one: "ab" written over
    // "width" would read "abdth".
    std::fill(std::begin(rec.m_szName), std::end(rec.m_szName), u'\0');
    for (qsizetype i = 0; i < cut.size(); ++i)
        rec.m_szName[i] = cut[i].unicode();
    ckBuildVars(nullptr);
    CKDReg2D region;
    region.kPreReg();
    const int renew = CKDC::s_ckBeginGetReg2DAllViews(m_pDoc, 0);
    CZlEnt* ent = grp->ckGetEntAt(rec.m_iEnt);
    if (ent) {
        CKDReg2D r;
        if (ent->ckGetReg2D(&r)) region.kExpand(r);
    }
    CKIntAr list;
    list.kInc(rec.m_iEnt);
    grp->ckCmdChxCZlStr(&list, cut, 0, 0);
    // The entity is looked up again after the step, and its region is added to the one from before
    // the rename. The repaint thus covers both the old and the new text, whichever is larger.
    if ((ent = grp->ckGetEntAt(rec.m_iEnt))) {
        CKDReg2D r;
        if (ent->ckGetReg2D(&r)) region.kExpand(r);
    }
    CKDC::s_ckEndGetReg2DAllViews(renew);
    if (region.vmin.x <= region.vmax.x) ckUpdateDrawHint4(&region);
    ckSetModifiedFlag(1);
}

// ---------------------------------------------------------------- execution

int CKOpParamExe::ckExecute() {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp || !m_pBase || m_params.empty()) return 0;
    const int count = m_pBase->ckGetParamCn();
    // The 1-based range is clamped to the records: with 5 of them, -1..9 becomes 1..5.
    const int first = std::max(1, m_nFirst);
    const int last = std::min(int(m_params.size()), m_nLast);
    if (last < first) return 0;
    ckClearSelParam();

    CKCmdTree* tree = m_pBase->thisCmdTree();
    // Savepoint and step count are taken before the first new step; the failure branch needs both
    // to restore the undo tree and its redo part.
    const CKCmdSavepoint redo = tree->ckSavepoint();
    const int stepsBefore = tree->ckGetCmdCn();
    bool parent = false;
    bool failed = false;
    std::vector<int> executed;
    CKParamExeAr fresh;
    grp->ckGetCKParamExeAr(fresh);
    CZlExPppTblAr points;
    for (int p = first - 1; p < last && !failed; ++p) {
        if (size_t(p) < m_aSkip.size() && m_aSkip[size_t(p)]) continue;
        _CKParamExe rec = m_params[size_t(p)];
        // Moving one parameter can change the measure of the next, so the current value comes from
        // a list reread after the previous execution, while the new value stays the one from
        // m_params. If record 1 stretches record 2 from 300 to 320, record 2 runs with 320 as its
        // current value. The positions agree because nothing is deleted inside the loop.
        if (size_t(p) < fresh.size()) rec.m_dCurVal = fresh[size_t(p)].m_dCurVal;
        // A parameter without influence points moves nothing: it is neither executed nor
        // deleted, so its definition stays.
        if (!grp->ckGetParamPnts(DWORD(rec.m_iID), points)) continue;
        // The parent step is opened at the first record that has influence points, so a run that
        // moves nothing leaves no undo step.
        if (!parent) {
            if (!grp->ckCmdParent(kExeParent)) {
                failed = true;
                break;
            }
            parent = true;
        }
        const int steps = tree->ckGetCmdCn();
        // A call that reports success but adds no step to the tree counts as failed as well.
        if (!grp->ckCmdExecuteParam(rec, points, m_bKeepDims ? 0 : 1, 1, 1) || tree->ckGetCmdCn() == steps)
            failed = true;
        grp->ckEmptyParamPntsAr(points);
        executed.push_back(rec.m_iEnt);
        fresh.clear();
        grp->ckGetCKParamExeAr(fresh);
    }
    if (!failed && parent && !m_bKeepDims) {
        // Dimensions are deleted after the whole range has run, because removing one earlier could
        // shift the entity indexes held by the remaining records. Indexes 7, 3, 7 would be passed
        // on as 3, 7.
        std::sort(executed.begin(), executed.end());
        executed.erase(std::unique(executed.begin(), executed.end()), executed.end());
        if (!executed.empty()) {
            CKIntAr list;
            for (int i : executed)
                list.kInc(i);
            const int steps = tree->ckGetCmdCn();
            if (!grp->ckCmdDel(&list, 0, nullptr, 1) || tree->ckGetCmdCn() == steps) failed = true;
        }
        if (!failed) grp->ckRemoveFailEnt(1);
    }
    if (failed) {
        // Back to the drawing before the run: its steps taken back and forgotten.
        USHORT type = 0;
        // With 12 steps before the run, undo repeats until the count is back to 12. A refused undo
        // leaves the loop, which could otherwise run forever.
        while (tree->ckGetCmdCn() > stepsBefore)
            if (!m_pBase->ckOnEditUndo(type)) break;
        tree->ckRestoreRedo(redo);
        grp->ckClearFailArray();
    }
    grp->ckReGetReg2D(nullptr, 0);
    if (parent) ckSetModifiedFlag(1);
    m_pDoc->UpdateAllViews(nullptr, 0);
    if (failed) {
        ckLoadParams();
        ckRefreshViews();
        return 0;
    }

    // A run ends the command only when the range covered all parameters counted before the
    // deletion. With 5 of them, 2..4 reloads and stays open while 1..5 goes on below; records left
    // out through m_aSkip do not make a run partial.
    if (first != 1 || last != count) {
        ckLoadParams();
        ckRefreshViews();
        return 1;
    }
    if (m_nChildMode) {
        ckFinishPlacement();
        return 1;
    }
    if (ckIsOtherDoc()) {
        ckLoadParams();
        m_pDoc->ckChangePropSheet(0, 0);
        return 1;
    }
    if ((m_uAutoFlags & OPAUTO_STARTED) && ckGetAutoWait())
        if (CZilApp* app = ckGetZilApp()) app->ckEndAutoWait(ckGetAutoWait(), 1);
    CKOperate::ckToolDefault();
    return 1;
}

int CKOpParamExe::ckLoadDataFile(const QString& path, int flag) {
    return m_pDlg ? m_pDlg->ckLoadDataFile(path, flag) : 0;
}

void CKOpParamExe::ckReloadParams() {
    if (!m_pBase || m_pBase->ckGetParamCn() == 0) {
        // Escape may end this command, so nothing of it is used afterwards.
        if (m_pDoc) m_pDoc->ckOnEscape();
        return;
    }
    ckLoadParams();
    ckRefreshViews();
}

void CKOpParamExe::ckFinishPlacement() {
    if (m_pDlg) m_pDlg->ckShow(0, 1, 0);
    CZlEntGrp* grp = ckThisEntGrp();
    CZilApp* app = ckGetZilApp();
    if (!grp || !app || !m_pDoc) return;
    if (m_nChildMode == 2) {
        // The first entity of type 27 receives the variables as name and value pairs, replacing
        // its earlier properties. The %g format keeps six significant digits, so 1234.5678 is
        // stored as 1234.57.
        for (int i = 0; i < grp->ckGetEntCn(); ++i) {
            CZlEnt* e = grp->ckGetEntAt(i);
            if (!e || e->ckType() != 27) continue;
            auto prop = std::make_unique<CZlProp>();
            for (const PA_VD& v : *m_pVars) {
                const QString value = plat::formatW(u"%g", v.m_dValue);
                prop->ckAddItem(v.m_szName, reinterpret_cast<const char16_t*>(value.utf16()));
            }
            e->m_pProp = std::move(prop);
            break;
        }
    }
    auto* src = dynamic_cast<CKOpAddPaFile*>(app->ckGetOperateSrc(m_nChildMode == 2 ? kPaSymbol : kPaPicture, m_pDoc));
    if (!src) {
        m_pDoc->ckAbortChildDoc();
        return;
    }
    const double a = src->m_dAngle * kDegToRad;
    const tagDVT2D base = src->m_vtBase;
    // The child drawing itself is transformed, and this happens before the region and the copy are
    // taken, so both describe the placed geometry.
    grp->_ckTransSRMMi(nullptr, &base, src->m_dScale, std::sin(a), std::cos(a), 0.0, 0.0, src->m_bMirrorX,
                       src->m_bMirrorY);
    CKDReg2D region;
    region.kPreReg();
    const int count = grp->ckGetEntCn();
    bool have = false;
    if (m_nChildMode == 2)
        have = count > 0 && grp->ckGetReg2DSymbTrim(0, count - 1, &region, 0);
    else
        have = grp->ckGetReg2D(&region) || grp->ckGetReg2DCline(&region);
    // A drawing without extent gets a frame that is just the base point, so the placing command
    // does not receive an inverted region.
    if (!have || region.vmin.x > region.vmax.x) region.kInit(base);
    src->m_regFrame = region;
    src->m_pWorkBase = copyBase(*m_pBase);
    src->m_dUnit = m_pBase->ckGetCZlEnv()->kGetUnitLenSize();
    if (!src->m_pWorkBase) {
        m_pDoc->ckAbortChildDoc();
        return;
    }
    // Comes last, after the copy, the frame and the unit have been stored in the placing command,
    // because it ends the document this command runs in.
    m_pDoc->ckFinishChildDoc();
}
