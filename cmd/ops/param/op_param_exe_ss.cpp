// The stepwise parametric execution command: step execution, order change and rename by a
// pick in the view, its option bar and remembered mode.

#include "cmd/ops/param/op_param_exe_ss.h"

#include "cmd/app/cmd_table.h"
#include "cmd/app/doc.h"
#include "cmd/app/view.h"
#include "cmd/ops/bars/rbar_item_def.h"
#include "cmd/ops/core/op_msg_map.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "cmd/ops/param/param_common.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/int_array.h"
#include "db/core/ppp_tbl.h"
#include "db/draw/kdc.h"
#include "res/zil_res.h"
#include "ui/frame/cmd_pack.h"
#include "ui/kit/kit_wnd.h"

#include <algorithm>

namespace {

// Steps through the parametric records one at a time, or lets the user pick one to move (mode 1)
// or rename (mode 2). In mode 0, m_nFirst is the 1-based position of the record whose turn it is.
// The bar handlers store a value or a flag and call ckAdvance, and ckOnStep decides between
// skipping, executing and asking again. Executed dimensions stay in the drawing until ckReset
// deletes them together, so positions and entity indexes hold while stepping. Records and
// variables are those of the base class.
constexpr int kModeOption = 0;
constexpr int kNotifyChange = 1;
constexpr int kNotifyEnter = 5;
constexpr double kSSValueMax = 1e15;

const CKOpMakerRegistration kRegParamExeSS("CKOpParamExeSS",
                                           [](const std::vector<int>&) -> CKOperate* { return new CKOpParamExeSS; });

// Front part shared by the three bars below; a change here reaches all of them. The tables differ
// only in what follows the measured value.
#define TVAN_SS_BAR_COMMON                                                                           \
    {CKOpParamExeSS::kBarMode, 56, 0, 0, rbText(u"ｽﾃｯﾌﾟ実行\n実行順変更\n変数名変更"), nullptr},       \
        {RBC_SPACER, 8, 0, 0, {}, nullptr}, {CKOpParamExeSS::kBarSkip, 36, 0, 0, rbText(u"スキップ"), nullptr}, \
        {RBC_SPACER, 8, 0, 0, {}, nullptr}, {RBC_LABEL, 0, 0, 0, rbText(u"実行順番:"), nullptr},            \
        {CKOpParamExeSS::kBarOrder, 30, 0, 0, {}, nullptr}, {RBC_SPACER, 8, 0, 0, {}, nullptr},              \
        {RBC_LABEL, 0, 0, 0, rbText(u"変数名(式):"), nullptr}, {CKOpParamExeSS::kBarText, 60, 0, 0, {}, nullptr}, \
        {RBC_SPACER, 8, 0, 0, {}, nullptr}, {RBC_LABEL, 0, 0, 0, rbText(u"測定値:"), nullptr},              \
        {CKOpParamExeSS::kBarMeasured, 40, RBF_DISABLED, 0, {}, nullptr}

// Common part, then the change value (mode 0 with a value to type) or the confirm button.
const CKRBarItemDef kSSBarValueLen[] = {
    TVAN_SS_BAR_COMMON,
    {RBC_LABEL, 0, 0, 0, rbText(u"変更値:"), nullptr},
    {CKOpParamExeSS::kBarValue, 50, 0, 0, {}, nullptr},
    {112, 0, 0, 0, {}, nullptr},
    {0, 0, 0, 0, {}, nullptr}};

// Chosen by ckGetRBarDef for kinds 8 to 14; it differs from the length bar only in the item after
// the value field.
const CKRBarItemDef kSSBarValueAng[] = {
    TVAN_SS_BAR_COMMON,
    {RBC_LABEL, 0, 0, 0, rbText(u"変更値:"), nullptr},
    {CKOpParamExeSS::kBarValue, 50, 0, 0, {}, nullptr},
    {116, 0, 0, 0, {}, nullptr},
    {0, 0, 0, 0, {}, nullptr}};

const CKRBarItemDef kSSBarConfirm[] = {
    TVAN_SS_BAR_COMMON,
    {RBC_SPACER, 8, 0, 0, {}, nullptr},
    {CKOpParamExeSS::kBarConfirm, 36, 0, 0, rbText(u"確認"), nullptr},
    {0, 0, 0, 0, {}, nullptr}};
#undef TVAN_SS_BAR_COMMON

// Both ends are included: 8 and 14 are angles, 7 and 15 are lengths. The bar layout, the display
// and the reading of typed values all rely on this one test, so they cannot disagree about the
// unit.
bool isAngleKind(int kind) { return kind >= 8 && kind <= 14; }

} // namespace

CKOpParamExeSS::~CKOpParamExeSS() {
    m_aEvaluated.clear();
    m_aExecuted.clear();
}

BOOL CKOpParamExeSS::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                                  unsigned autoFlags) {
    m_nCurPos = 0;
    m_bParentOpened = 0;
    m_aExecuted.clear();
    // One flag per parameter of the drawing, none evaluated yet. A missing drawing or a negative
    // count gives an empty list, and ckEvalRecord checks the size before using it.
    m_aEvaluated.assign(size_t(base ? std::max(0, base->ckGetParamCn()) : 0), 0);
    return CKOpParamExe::ckInitialize(doc, srcDoc, base, cmdId, pointMax, autoFlags);
}

BOOL CKOpParamExeSS::ckRestart(int flag) {
    // Calls CKOperate directly and so bypasses CKOpParamExe::ckRestart, whose value file handling
    // concerns command 1335.
    const BOOL ok = CKOperate::ckRestart(flag);
    if (m_pDoc)
        if (CZilView* v = m_pDoc->ckGetActiveView(); v && v->GetDocument() == m_pDoc) ckSetView(v);
    if (m_nMode == 0) ckHighlightFirst();
    return ok;
}

int CKOpParamExeSS::ckGetPropSheetID(int* count, const int** pageIds, int* show) {
    static constexpr int kPages[] = {kPageSS};
    if (count) *count = 1;
    if (pageIds) *pageIds = kPages;
    if (show) *show = 0;
    return int(ckGetModeNameID());
}

UINT CKOpParamExeSS::ckGetStepMessageID() {
    if (m_nMode == 0) return 10862;
    if (m_nPoint == 0) return 10842;
    return m_nMode == 1 ? 10911 : 10912;
}

int CKOpParamExeSS::ckOnCmdParam(CKCmdPack* pack) {
    if (!pack) return 0;
    pack->ckExchangeInt(kModeOption, m_nMode, 0, 2, 0);
    return 1;
}

// In mode 0 the selected dimension follows m_nFirst and not m_iSelEnt; in the other modes it
// exists only after a pick. The drawing, region and highlight code of the base class calls this
// override, so moving m_nFirst also changes what that code works on.
CZlEnt* CKOpParamExeSS::ckGetSelParamEnt() {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp) return nullptr;
    if (m_nMode != 0) return m_nPoint > 0 ? CKOpParamExe::ckGetSelParamEnt() : nullptr;
    if (m_params.empty() || m_nFirst > m_nLast || !ckIsValidPos(m_nFirst)) return nullptr;
    return grp->ckGetEntAt(m_params[size_t(m_nFirst - 1)].m_iEnt);
}

// ---------------------------------------------------------------- records

void CKOpParamExeSS::ckReloadKeepRange() {
    const int first = m_nFirst, last = m_nLast;
    ckLoadParams();
    m_nFirst = first;
    m_nLast = last;
}

void CKOpParamExeSS::ckHighlightFirst() {
    if (ckIsValidPos(m_nFirst)) ckSelectParam(m_nFirst - 1);
}

// The highlight is removed before the reload because ckLoadParams forgets the selection without
// repainting. The range returns to all records.
void CKOpParamExeSS::ckResetSelection() {
    ckClearSelParam();
    ckLoadParams();
    m_nCurPos = 0;
    ckClearOpeDraw(nullptr);
}

// Both positions are 0-based, and the target comes first, the reverse of ckMoveParam.
// ckMoveParamTo(0, 2) turns A B C into C A B.
void CKOpParamExeSS::ckMoveParamTo(int newPos, int pos) {
    if (newPos == pos) return;
    const int n = int(m_params.size());
    if (pos < 0 || newPos < 0 || pos >= n || newPos >= n) return;
    m_nCurPos = newPos;
    const _CKParamExe saved = m_params[size_t(pos)];
    m_params.erase(m_params.begin() + pos);
    m_params.insert(m_params.begin() + newPos, saved);
    ckApplyOrder();
    ckResetSelection();
    ckSetModifiedFlag(1);
}

// Tells whether a value must still be typed. A plain name gives 0 if its variable is open and -1
// otherwise; a formula gives the number of open variables on its right side, or -1 for none, and
// name receives the last one found. With a and b open, "c=a+b*2" gives 2 and "b". A variable used
// twice counts twice.
int CKOpParamExeSS::ckFindUnsetVar(const QString& text, QString* name) {
    const qsizetype eq = text.indexOf(u'=');
    if (eq < 0) {
        const PA_VD* v = _kFindParamVar(ckVars(), text);
        return v && !v->m_bDerived ? 0 : -1;
    }
    int count = 0;
    QString token;
    // The added plus sign closes the last token, which would otherwise never be looked up.
    const QString right = text.mid(eq + 1) + u'+';
    for (const QChar c : right) {
        if (c == u'+' || c == u'-' || c == u'*' || c == u'/' || c == u'(' || c == u')') {
            const QString t = token.trimmed();
            token.clear();
            const PA_VD* v = _kFindParamVar(ckVars(), t);
            // OnBarValue sets m_bDerived on typed variables too, so here the flag means that the
            // variable needs no further question.
            if (v && (v->m_bUnset || !v->m_bDerived)) {
                ++count;
                if (name) *name = t;
            }
            continue;
        }
        token += c;
    }
    return count > 0 ? count : -1;
}

// Fills the new value of the record at m_nFirst and must succeed before ckExecuteNext. A plain
// name takes its variable's value and fails while that is unset. A formula is computed: with a =
// 10 and b = 5, "c=a+b" stores 15 in the record and in c, where later records find it.
int CKOpParamExeSS::ckEvalRecord() {
    if (!ckIsValidPos(m_nFirst)) return 0;
    const size_t k = size_t(m_nFirst - 1);
    // A record already marked as evaluated is not computed a second time.
    if (k < m_aEvaluated.size() && m_aEvaluated[k]) return 1;
    _CKParamExe& rec = m_params[k];
    const QString text = rec.ckGetName();
    double result = 0.0;
    if (text.contains(u'=')) {
        if (_kEvalParamFormula(ckVars(), text.mid(text.indexOf(u'=') + 1), result) != 1) return 0;
        // With a fixed table the variable on the left keeps its table value, while the record
        // still receives the computed result.
        if (!m_bFixTable)
            if (PA_VD* v = _kFindParamVar(ckVars(), _kParamLeftName(text))) {
                v->m_dValue = result;
                v->m_bUnset = 0;
                v->m_bDerived = 1;
            }
    } else {
        const PA_VD* v = _kFindParamVar(ckVars(), text);
        if (!v || v->m_bUnset) return 0;
        result = v->m_dValue;
    }
    rec.m_dNewVal = result;
    // Only a record that evaluated counts as evaluated: a failed one is asked for again.
    if (k < m_aEvaluated.size()) m_aEvaluated[k] = 1;
    return 1;
}

// A name that matches no variable is passed over, and the record is evaluated from the table as it
// stands. The result is that of ckEvalRecord, so 0 means the record still cannot run.
int CKOpParamExeSS::ckSetVarValue(const QString& name, double value) {
    if (PA_VD* v = _kFindParamVar(ckVars(), name)) {
        v->m_dValue = value;
        v->m_bUnset = 0;
    }
    return ckEvalRecord();
}

// ---------------------------------------------------------------- execution

void CKOpParamExeSS::ckExecuteNext() {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp || !ckIsValidPos(m_nFirst)) return;
    // Comes before m_nFirst moves on, since the highlighted dimension is found through it in mode
    // 0.
    ckClearSelParam();
    const _CKParamExe rec = m_params[size_t(m_nFirst - 1)];
    CZlExPppTblAr points;
    // A parameter without influence points moves nothing: it is not executed and stays.
    if (grp->ckGetParamPnts(DWORD(rec.m_iID), points)) {
        // One parent step serves the whole walk through the records. It is opened by the first
        // record with influence points, and the flag keeps later ones from opening another.
        if (!m_bParentOpened) m_bParentOpened = grp->ckCmdParent(kExeParent) ? 1 : 0;
        if (m_bParentOpened) {
            m_aExecuted.push_back(rec.m_iEnt);
            grp->ckCmdExecuteParam(rec, points, 1, 1, 1);
        }
        grp->ckEmptyParamPntsAr(points);
        ckSetModifiedFlag(1);
    }
    grp->ckReGetReg2D(nullptr, 0);
    if (m_pDoc) m_pDoc->UpdateAllViews(nullptr, 0);
    // Advances for records without influence points as well. While records remain they are reread,
    // because the execution may have changed the next one's measure. After the last of 3 records
    // m_nFirst is 4 and the list is left alone, which is how ckOnStep recognizes the end.
    ++m_nFirst;
    if (ckIsValidPos(m_nFirst)) {
        ckReloadKeepRange();
        ckHighlightFirst();
    }
    ckRefreshPropSheet(0, 0);
}

// In modes 1 and 2 the first step picks a dimension and the second, sent by the bar after an
// entry, returns to picking. In mode 0 a step handles one record. The result is the point count,
// or -1 without a group or when the run is over.
int CKOpParamExeSS::ckOnStep() {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp) return -1;
    if (m_nMode != 0) {
        if (m_nPoint > 0) {
            ckResetSelection();
            m_nPoint = 0;
            ckRefreshPropSheet(0, 0);
            return 0;
        }
        CZlEnt* ent = nullptr;
        int index = -1;
        if (!grp->ckSelObjParam(&m_vtInput, &ent, &index, 0, 0, 0) || !ent) return m_nPoint;
        // The pick yields an entity index, while the records are in execution order, so the
        // position has to be searched for.
        for (size_t i = 0; i < m_params.size(); ++i)
            if (m_params[i].m_iEnt == index) m_nCurPos = int(i);
        ckSelectParam(m_nCurPos);
        // Must be set before the bar is updated: in these modes ckDoRBarExchange shows a record
        // only while m_nPoint is above 0.
        m_nPoint = 1;
        const int ctrl = m_nMode == 1 ? kBarOrder : kBarText;
        ckUpdateRBar(0, 0);
        ckEnableCtrl(ctrl, 1);
        ckSetFocusCtrl(ctrl, 0);
        ckRefreshPropSheet(0, 0);
        CKOperate::ckOnStep();
        return m_nPoint;
    }
    ++m_nPoint;
    // A skip wins over a value. The highlight is taken off before m_nFirst is raised; the other
    // way round, the next dimension would be repainted and the old one would keep its highlight on
    // screen.
    if (m_bSkipPending) {
        ckClearSelParam();
        ++m_nFirst;
        m_bSkipPending = 0;
        ckHighlightFirst();
    } else if (m_bValueEntered) {
        m_bValueEntered = 0;
        ckExecuteNext();
    } else if (ckEvalRecord()) {
        ckExecuteNext();
    } else {
        // A formula that cannot be evaluated executes nothing: the record waits for a value or
        // a skip.
        --m_nPoint;
        if (ckIsValidPos(m_nFirst)) {
            const QString text = m_params[size_t(m_nFirst - 1)].ckGetName();
            _ZilMessageBoxEx(3013, MB_OK | MB_ICONEXCLAMATION, reinterpret_cast<const char16_t*>(text.utf16()));
        }
        return m_nPoint;
    }
    // Executed dimensions still count here, so with 3 parameters the run ends when m_nFirst
    // reaches 4, by execution or by skip. ckReset(0) then deletes the executed ones.
    if (!m_pBase || m_nFirst > m_pBase->ckGetParamCn() || m_nFirst > int(m_params.size())) {
        m_params.clear();
        ckReset(0);
        return -1;
    }
    if (m_pDoc) m_pDoc->ckChangePropSheet(0, 1);
    return m_nPoint;
}

int CKOpParamExeSS::ckBackStep(int n) {
    // With a dimension picked in mode 1 or 2, stepping back gives up the pick and rereads the
    // records. In the other cases the records are dropped.
    if (m_nMode != 0 && m_nPoint > 0) {
        ckResetSelection();
    } else {
        m_nPoint = 0;
        m_params.clear();
    }
    return CKOperate::ckBackStep(n);
}

BOOL CKOpParamExeSS::ckReset(BOOL restart) {
    CZlEntGrp* grp = ckThisEntGrp();
    // The dimensions executed step by step are deleted here in one command, sorted and without
    // duplicates. The list is emptied afterwards, so a second reset does not delete by indexes
    // that have since moved.
    if (grp && !m_aExecuted.empty()) {
        std::sort(m_aExecuted.begin(), m_aExecuted.end());
        m_aExecuted.erase(std::unique(m_aExecuted.begin(), m_aExecuted.end()), m_aExecuted.end());
        CKIntAr list;
        for (int i : m_aExecuted) list.kInc(i);
        if (grp->ckCmdDel(&list, 0, nullptr, 1)) ckSetModifiedFlag(1);
        m_aExecuted.clear();
    }
    if (grp && m_bParentOpened && grp->ckRemoveFailEnt(1)) ckSetModifiedFlag(1);
    if (!restart && grp) {
        CKDReg2D region;
        region.kPreReg();
        // The region is collected while the influence points still exist, because they belong to
        // it; the repaint is requested after they are gone.
        ckGetOpeReg2D(region);
        grp->ckEmptySelParamPntsAr();
        m_iSelEnt = -1;
        grp->ckSelOffAll();
        if (ckGetView()) {
            ckClearOpeDraw(nullptr);
            m_params.clear();
            if (region.vmin.x <= region.vmax.x) ckUpdateDrawHint4(&region);
        }
    }
    return CKOperate::ckReset(restart);
}

void CKOpParamExeSS::ckClearNaviState() {
    if (!ckIsPicking()) {
        CKOperate::ckClearNaviState();
        return;
    }
    CKOperate::ckClearNaviState();
    CZlEntGrp* grp = ckThisEntGrp();
    CZlEnt* ent = nullptr;
    int index = -1;
    // While picking, the dimension under the mouse is found with the same search that ckOnStep
    // uses for the click, so the one offered is the one selected.
    if (grp && grp->ckSelObjParam(&m_vtMouse, &ent, &index, 0, 0, 0) && ent) {
        m_navi.m_iSnapEnt[0] = index;
        m_navi.m_uNaviEnt = 256;
    }
}

// ---------------------------------------------------------------- modes and the bar

void CKOpParamExeSS::ckSetStepMode(int mode) {
    if (mode == m_nMode || mode < 0 || mode > 2) return;
    m_nMode = mode;
    ckResetSelection();
    m_nPoint = 0;
    if (mode == 0) {
        m_bValueInput = 1;
        ckEnableCtrl(kBarValue, 1);
        ckSetFocusCtrl(kBarValue, 0);
    } else {
        m_bValueInput = 0;
    }
}

void CKOpParamExeSS::ckAdvance() { ckOnOpecmdInc(5, nullptr); }

const CKRBarItemDef* CKOpParamExeSS::ckGetRBarDef() {
    // Choosing the bar also decides m_bValueInput, which enables the value field. An open variable
    // asks for the value field; "c=a+b" with a and b settled needs just the confirm button, as do
    // modes 1 and 2.
    m_bValueInput = 0;
    const int c = ckShownPos();
    if (m_nMode == 0 && ckIsValidPos(c)) m_bValueInput = ckFindUnsetVar(m_params[size_t(c - 1)].ckGetName(), nullptr) >= 0;
    if (m_nMode != 0 || !m_bValueInput) return kSSBarConfirm;
    return ckIsValidPos(c) && isAngleKind(m_params[size_t(c - 1)].m_wKind) ? kSSBarValueAng : kSSBarValueLen;
}

void CKOpParamExeSS::ckDoRBarExchange(CKRBarExchange* ex) {
    CKOperate::ckDoRBarExchange(ex);
    // Only the filling of the bar happens here; typed entries are read one by one in the handlers
    // below.
    if (!ex || ex->m_nDirection != 0) return;
    int c = ckShownPos();
    QString text;
    double measured = 0.0, change = 0.0;
    bool angle = false;
    if (m_nMode == 0) {
        m_bValueInput = 0;
        if (ckIsValidPos(c)) {
            const _CKParamExe& rec = m_params[size_t(c - 1)];
            angle = isAngleKind(rec.m_wKind);
            text = rec.ckGetName();
            measured = change = rec.m_dCurVal;
            // Kinds below 4 accept negative values down to -1e15. The others begin at 1e-6, which
            // rules out zero and negative input.
            const double lower = rec.m_wKind < 4 ? -kSSValueMax : 1e-6;
            ckSetCtrlRange(kBarValue, lower, kSSValueMax);
            QString name;
            const int r = ckFindUnsetVar(text, &name);
            // The text field names what is being asked for. For "c=a+b" with only a open it shows
            // "a" and a measure of 0; once a is settled it shows "c" with the record's measure.
            if (r == 0) {
                m_bValueInput = 1;
            } else if (r < 0) {
                if (text.contains(u'=')) text = _kParamLeftName(text);
            } else {
                m_bValueInput = 1;
                text = name;
                measured = change = 0.0;
            }
            // The change value starts as the measure and is replaced by the table value when the
            // shown name is a variable.
            if (const PA_VD* v = _kFindParamVar(ckVars(), text)) change = v->m_dValue;
        }
    } else if (m_nPoint > 0 && ckIsValidPos(c)) {
        const _CKParamExe& rec = m_params[size_t(c - 1)];
        angle = isAngleKind(rec.m_wKind);
        text = rec.ckGetName();
        measured = change = rec.m_dCurVal;
    }
    ckDDXComboIndex(ex, kBarMode, m_nMode);
    ckDDXInt(ex, kBarOrder, c);
    ckDDXText(ex, kBarText, text);
    if (angle) {
        ckDDXAngle(ex, kBarMeasured, measured);
        ckDDXAngle(ex, kBarValue, change);
    } else {
        ckDDXLength(ex, kBarMeasured, measured);
        ckDDXLength(ex, kBarValue, change);
    }
}

void CKOpParamExeSS::ckBuildMsgMap(CKOpMsgMap& map) {
    map.On(kBarSkip, CN_COMMAND, [this](UINT) { OnBarSkip(); })
        .OnUpdate(kBarSkip, [this](CCmdUI* ui) { ui->Enable(m_nMode == 0); })
        .On(kBarConfirm, CN_COMMAND, [this](UINT) { OnBarConfirm(); })
        .OnUpdate(kBarConfirm,
                  [this](CCmdUI* ui) {
                      const int a = m_nFirst;
                      // A result below 0 means no variable is left to ask for, so confirm and the
                      // value field are not offered for the same record.
                      ui->Enable(m_nMode == 0 && ckIsValidPos(a) &&
                                 ckFindUnsetVar(m_params[size_t(a - 1)].ckGetName(), nullptr) < 0);
                  })
        .On(kBarOrder, kNotifyEnter, [this](UINT) { OnBarOrder(); })
        .OnUpdate(kBarOrder, [this](CCmdUI* ui) { ui->Enable(m_nMode == 1 && m_nPoint > 0); })
        .On(kBarText, kNotifyEnter, [this](UINT) { OnBarText(); })
        .OnUpdate(kBarText, [this](CCmdUI* ui) { ui->Enable(m_nMode == 2 && m_nPoint > 0); })
        .OnUpdate(kBarMeasured, [](CCmdUI* ui) { ui->Enable(0); })
        .On(kBarValue, kNotifyEnter, [this](UINT) { OnBarValue(); })
        .OnUpdate(kBarValue, [this](CCmdUI* ui) { ui->Enable(m_nMode == 0 && m_bValueInput); })
        .On(kBarMode, kNotifyChange, [this](UINT) { OnBarMode(); });
    CKOperate::ckBuildMsgMap(map);
}

void CKOpParamExeSS::OnBarSkip() {
    if (m_nMode != 0) return;
    // Only a flag is set, so a skip takes the same route through ckOnStep and its end test as an
    // execution. The skipped dimension never enters m_aExecuted and stays in the drawing.
    m_bSkipPending = 1;
    ckAdvance();
}

void CKOpParamExeSS::OnBarConfirm() {
    const int a = ckShownPos();
    if (m_nMode != 0 || !ckIsValidPos(a)) return;
    // Copied before ckAdvance, which can reload or clear the records.
    const QString text = m_params[size_t(a - 1)].ckGetName();
    ckAdvance();
    const QString name = text.contains(u'=') ? _kParamLeftName(text) : text;
    // Marked as settled, so later records that use this variable are not asked for it again.
    if (PA_VD* v = _kFindParamVar(ckVars(), name)) v->m_bDerived = 1;
    if (m_pDoc && m_pDoc->ckGetOperate() == this) m_pDoc->ckChangePropSheet(0, 1);
}

void CKOpParamExeSS::OnBarOrder() {
    int v = 0;
    if (!ckExInt(this, 1, kBarOrder, v)) v = 0;
    // The field counts from 1 and the records from 0. With 5 records, 0 and 6 are refused, as is
    // unreadable text, which was turned into 0; the field then gets the old position back.
    if (v >= 1 && m_pBase && v <= m_pBase->ckGetParamCn()) {
        ckMoveParamTo(v - 1, m_nCurPos);
        ckAdvance();
        ckShowStatus();
        return;
    }
    _ZilMessageBox(3006, MB_OK | MB_ICONEXCLAMATION);
    int back = m_nCurPos + 1;
    ckExInt(this, 0, kBarOrder, back);
}

void CKOpParamExeSS::OnBarText() {
    QString text;
    ckExText(this, 1, kBarText, text);
    // ckSetParamName relies on this check. A refused text leaves the pick in place for another
    // try.
    if (!ckCheckParamNameText(text)) return;
    // The rename needs m_nCurPos, which ckResetSelection sets to 0, so the order of these two
    // calls matters.
    ckSetParamName(m_nCurPos, text);
    ckResetSelection();
    ckAdvance();
    ckShowStatus();
}

void CKOpParamExeSS::OnBarValue() {
    const int c = m_nFirst;
    if (m_nMode != 0 || !ckIsValidPos(c)) return;
    const _CKParamExe& rec = m_params[size_t(c - 1)];
    double v = 0.0;
    const bool read = isAngleKind(rec.m_wKind) ? ckExAngle(this, 1, kBarValue, v) : ckExLength(this, 1, kBarValue, v);
    if (!read) return;
    const QString text = rec.ckGetName();
    QString name;
    int r = ckFindUnsetVar(text, &name);
    // The value goes to the open variable that was asked for. With "c=a+b" and both open, typing 5
    // sets b, one variable remains, and the bar asks for a. Typing 10 then leaves none open, and
    // the record evaluates to 15.
    if (r >= 0) {
        if (PA_VD* var = _kFindParamVar(ckVars(), r > 0 ? name : text)) {
            var->m_dValue = v;
            var->m_bUnset = 0;
            var->m_bDerived = 1;
        }
        ckRefreshPropSheet(0, 0);
        r = ckFindUnsetVar(text, &name);
        if (r > 0) {
            ckUpdateRBar(0, 0);
            ckShowStatus();
            return;
        }
    }
    // Read before ckAdvance, which moves m_nFirst.
    const bool several = m_nFirst != m_nLast;
    if (!ckSetVarValue(text, v)) {
        _ZilMessageBoxEx(3013, MB_OK | MB_ICONEXCLAMATION, reinterpret_cast<const char16_t*>(text.utf16()));
        return;
    }
    m_bValueEntered = 1;
    // The document is kept in a local because ckAdvance may finish the run and end this command;
    // the comparison below then skips the sheet change.
    CZilDoc* doc = m_pDoc;
    ckAdvance();
    if (several && doc && doc->ckGetOperate() == this) doc->ckChangePropSheet(0, 1);
}

void CKOpParamExeSS::OnBarMode() {
    int index = m_nMode;
    if (!ckExComboIndex(this, 1, kBarMode, index) || index == m_nMode) return;
    ckSetStepMode(index);
    // The mode change reread the records, so the variable table is rebuilt from them, dropping the
    // values typed so far.
    ckBuildVars(nullptr);
    ckPostSheetCode2();
    if (m_pDoc) m_pDoc->ckChangePropSheet(0, 1);
}

// Menu numbers lead to the same handlers as the bar: 101 skips, 102 confirms, and 110 to 112
// become modes 0 to 2 by subtracting 110. ckUpdateCmdUI uses the same numbers and has to change
// with them.
void CKOpParamExeSS::ckSetCmdValue(int index, double value, int mode) {
    switch (index) {
    case 101:
        OnBarSkip();
        return;
    case 102:
        OnBarConfirm();
        return;
    case 110:
    case 111:
    case 112:
        ckSetStepMode(index - 110);
        ckBuildVars(nullptr);
        if (m_pDoc) m_pDoc->ckChangePropSheet(0, 1);
        return;
    default:
        CKOpParamExe::ckSetCmdValue(index, value, mode);
    }
}

void CKOpParamExeSS::ckUpdateCmdUI(int index, CCmdUI* cmdUI) {
    if (!cmdUI) return;
    switch (index) {
    case 101:
        cmdUI->Enable(m_nMode == 0);
        return;
    case 102:
        // The same condition as for the confirm button of the bar, so menu and bar are enabled
        // together.
        cmdUI->Enable(m_nMode == 0 && ckIsValidPos(m_nFirst) &&
                      ckFindUnsetVar(m_params[size_t(m_nFirst - 1)].ckGetName(), nullptr) < 0);
        return;
    case 110:
    case 111:
    case 112:
        cmdUI->Enable(1);
        cmdUI->SetRadio(m_nMode == index - 110);
        return;
    default:
        CKOpParamExe::ckUpdateCmdUI(index, cmdUI);
    }
}
