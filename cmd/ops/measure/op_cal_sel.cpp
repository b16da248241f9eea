// The length and area measuring commands: on the selection base, the path tracks of the
// edited group measured after every click and back step.

#include "cmd/ops/measure/op_cal.h"

#include "cmd/app/cmd_table.h"
#include "cmd/app/doc.h"
#include "cmd/app/view.h"
#include "cmd/ops/bars/rbar_item_def.h"
#include "cmd/ops/core/cmd_pack.h"
#include "cmd/ops/core/op_msg_map.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "cmd/pages/cal_v_dialog.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/geom/reg2d.h"
#include "db/text/font.h"
#include "ui/kit/kit_wnd.h"
#include "ui/kit/win_msg.h"

#include <cmath>
#include <vector>

namespace {

// Measures the length of selected traces and the area, centroid and second moments of selected
// loops in the edited group. A click or a back step first goes to the selection base, then the
// values are measured into members, and the text methods turn them into output units for the
// option bar, the stack and the area window. Input from the bar and numbered command values end in
// the same setters of CKOpCalSel and CKOpCalArea, so both routes leave the same state. In the
// length command ckRecalc measures and shows; in the area command it only shows, so ckCalcValues
// has to run before it.
enum CalSelBarItem : int {
    kCalSelFullWidth = 25,
    kCalSelValue = 31,
    kCalSelUnit = 41,
    kCalSelStack = 51,
    kCalSelWindow = 52,
    kCalSelMethod = 178,
    kCalSelRealVirtual = 181
};
// The notification code under which the handlers of the method, filter and unit combos are
// registered.
constexpr int kCalSelChanged = 1;

// The first number of a row is the item id and matches CalSelBarItem where the command handles the
// item itself. The lines of combo 178 stand in the order of m_nSelMode, and their number must
// equal ckSelModeCount(), here 5. The table is handed out as a bare pointer without a count, so
// the row of zeros has to stay last.
const CKRBarItemDef kCalLenBar[] = {
    {4, 0, 0, 0, rbText(u"周長:"), nullptr},
    {31, 80, RBF_READONLY, 0, {}, nullptr},
    {1, 2, 0, 0, {}, nullptr},
    {25, 44, 0, 0, rbText(u"全角表示"), nullptr},
    {1, 2, 0, 0, {}, nullptr},
    {51, 0, 0, 0, rbBitmap(9099), u"スタックへ追加"},
    {1, 2, 0, 0, {}, nullptr},
    {178, 76, 0, 0, rbText(u"自動ﾄﾚｰｽ選択\n任意ﾄﾚｰｽ選択\n単一要素選択\n要素部分選択\n自動ﾄﾚｰｽ解除"), nullptr},
    {181, 34, 0, 0, rbText(u"実・仮\n実\n仮"), nullptr},
    {1, 2, 0, 0, {}, nullptr},
    {182, 10, 0, 0, {}, u"フィルタ有効"},
    {183, 42, 0, 0, rbText(u"ﾌｨﾙﾀ"), nullptr},
    {0, 0, 0, 0, {}, nullptr}};

// The lines of combo 41 must keep the order of calmeasure::kAreaUnits, because the combo index is
// used directly as m_nUnit. Combo 178 has four lines here, matching ckSelModeCount() of the area
// command.
const CKRBarItemDef kCalAreaBar[] = {
    {4, 0, 0, 0, rbText(u"面積:"), nullptr},
    {31, 80, RBF_READONLY, 0, {}, nullptr},
    {1, 2, 0, 0, {}, nullptr},
    {41, 30, 0, 0, rbText(u"mm\ncm\nm\nkm\ninch\nfeet\nyard\nmile"), nullptr},
    {1, 2, 0, 0, {}, nullptr},
    {52, 0, 0, 0, rbBitmap(9126), u"全計算値の確認"},
    {1, 4, 0, 0, {}, nullptr},
    {25, 44, 0, 0, rbText(u"全角表示"), nullptr},
    {1, 2, 0, 0, {}, nullptr},
    {51, 0, 0, 0, rbBitmap(9099), u"スタックへ追加"},
    {1, 2, 0, 0, {}, nullptr},
    {178, 76, 0, 0, rbText(u"自動閉ﾙｰﾌﾟ選択\nﾄﾚｰｽ閉ﾙｰﾌﾟ選択\n要素部分選択\n閉ﾙｰﾌﾟ解除"), nullptr},
    {181, 34, 0, 0, rbText(u"実・仮\n実\n仮"), nullptr},
    {1, 2, 0, 0, {}, nullptr},
    {182, 10, 0, 0, {}, u"フィルタ有効"},
    {183, 42, 0, 0, rbText(u"ﾌｨﾙﾀ"), nullptr},
    {0, 0, 0, 0, {}, nullptr}};

// These static objects register the makers during static initialisation, under the same strings
// that ckClassName() returns. The integer arguments of a maker are ignored.
const CKOpMakerRegistration kRegCalLen("CKOpCalLen", [](const std::vector<int>&) -> CKOperate* { return new CKOpCalLen(); });
const CKOpMakerRegistration kRegCalArea("CKOpCalArea",
                                        [](const std::vector<int>&) -> CKOperate* { return new CKOpCalArea(); });

} // namespace

// ---------------------------------------------------------------- shared

CKOpCalSel::CKOpCalSel() { ckSetSelFlag(0); }

// Only real commands are diverted past CKOpExSelK. Update requests, which carry a cmdUI, still
// take the inherited path for both combos.
BOOL CKOpCalSel::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    // The method and filter combos are this command's, not the selection bar's.
    if (!cmdUI && (id == UINT(kCalSelMethod) || id == UINT(kCalSelRealVirtual)))
        return CKOperate::OnCmdMsg(id, code, cmdUI);
    return CKOpExSelK::OnCmdMsg(id, code, cmdUI);
}

// A mode outside the command's own range is ignored. The member is set before ckOnSelModeChange(),
// so that ckGetSelMethod() and ckIsRemoveMode() already answer for the new mode when the change is
// handled.
void CKOpCalSel::ckSetSelMode(int mode) {
    if (mode < 0 || mode >= ckSelModeCount()) return;
    m_nSelMode = mode;
    ckOnSelModeChange();
    ckShowStatus();
}

// Index 0 takes real and virtual elements, 1 real ones, 2 virtual ones, as in combo 181. The
// document's list is emptied because it was built under the previous filter.
void CKOpCalSel::ckSetRealVirtual(int index) {
    if (index < 0 || index > 2) return;
    m_nRealVirtual = index;
    if (m_pDoc) m_pDoc->ckEmptySelNextAr();
}

void CKOpCalSel::ckToggleFullWidth() {
    m_bFullWidth = m_bFullWidth ? 0 : 1;
    BOOL on = m_bFullWidth;
    // The switch can also be flipped by command value 101, without a click on the bar, so the
    // check box is written back here.
    ckExCheck(this, 0, kCalSelFullWidth, on);
    // Renews the shown text. The length command measures again here, while the area command
    // formats the values it already holds.
    ckRecalc();
}

// Returns 1 when the index belongs to the shared set, even if nothing was done, as with 102 and no
// result. A 0 tells the caller to pass the index on to the base class.
BOOL CKOpCalSel::ckSetSharedValue(int index, double value, int mode) {
    switch (index) {
    case 101: ckToggleFullWidth(); return 1;
    case 102: if (ckHasResult()) ckAddStack(); return 1;
    case 103: CKOpExSelK::ckSetCmdValue(63, value, mode); return 1;
    case 118: CKOpExSelK::ckSetCmdValue(64, value, mode); return 1;
    case 119: CKOpExSelK::ckSetCmdValue(65, value, mode); return 1;
    default: break;
    }
    // The upper end depends on the command: 114 gives mode 4, removal, in the length command with
    // its five modes, but is not taken in the area command, whose modes end at 113.
    if (index >= 110 && index < 110 + ckSelModeCount()) {
        int i = index - 110;
        // The helper writes the combo when its second argument is 0 and reads it when it is 1. The
        // combo has to be set here because the change did not come from the bar.
        ckExComboIndex(this, 0, kCalSelMethod, i);
        ckSetSelMode(i);
        return 1;
    }
    if (index >= 115 && index <= 117) {
        int i = index - 115;
        ckExComboIndex(this, 0, kCalSelRealVirtual, i);
        ckSetRealVirtual(i);
        return 1;
    }
    return 0;
}

// Counterpart of ckSetSharedValue with the same index ranges; an index added to one has to be
// added to the other, or its menu entry works without showing its state.
BOOL CKOpCalSel::ckUpdateSharedUI(int index, CCmdUI* cmdUI) {
    switch (index) {
    case 101: cmdUI->SetCheck(m_bFullWidth ? 1 : 0); return 1;
    case 102: cmdUI->Enable(ckHasResult()); return 1;
    case 103: CKOpExSelK::ckUpdateCmdUI(63, cmdUI); return 1;
    case 118: CKOpExSelK::ckUpdateCmdUI(64, cmdUI); return 1;
    case 119: CKOpExSelK::ckUpdateCmdUI(65, cmdUI); return 1;
    default: break;
    }
    if (index >= 110 && index < 110 + ckSelModeCount()) {
        cmdUI->SetCheck(m_nSelMode == index - 110 ? 1 : 0);
        return 1;
    }
    if (index >= 115 && index <= 117) {
        cmdUI->SetCheck(m_nRealVirtual == index - 115 ? 1 : 0);
        return 1;
    }
    return 0;
}

void CKOpCalSel::ckBuildMsgMap(CKOpMsgMap& map) {
    map.On(kCalSelFullWidth, CN_COMMAND, [this](UINT) { ckToggleFullWidth(); })
        .On(kCalSelStack, CN_COMMAND, [this](UINT) {
            if (ckHasResult()) ckAddStack();
        })
        .On(kCalSelMethod, kCalSelChanged, [this](UINT) {
            // The current mode is the starting value, and the setter runs only when the combo
            // could be read.
            int index = m_nSelMode;
            if (ckExComboIndex(this, 1, kCalSelMethod, index)) ckSetSelMode(index);
        })
        .On(kCalSelRealVirtual, kCalSelChanged, [this](UINT) {
            int index = m_nRealVirtual;
            if (ckExComboIndex(this, 1, kCalSelRealVirtual, index)) ckSetRealVirtual(index);
        });
    map.OnUpdate(kCalSelStack, [this](CCmdUI* ui) { ui->Enable(ckHasResult()); });
    CKOpExSelK::ckBuildMsgMap(map);
}

// ---------------------------------------------------------------- length

int CKOpCalLen::ckGetSelMethod() {
    // Mode 4, removal, shares method 4 with mode 0; ckIsRemoveMode() is what tells the two apart.
    switch (m_nSelMode) {
    case 1: return 5;
    case 2: return 10;
    case 3: return 14;
    default: return 4;
    }
}

UINT CKOpCalLen::ckGetStepMessageID() {
    const int method = ckGetSelMethod();
    if (ckIsRemoveMode() && (method == 4 || method == 10)) return 10818;
    if (method == 5) {
        // Trace selection by hand has its own prompts, which follow the sub-step: 1 gives 10748, 2
        // gives 10718 and other values 10717.
        const int sub = ckGetSubStep();
        if (sub == 1) return 10748;
        return sub == 2 ? 10718 : 10717;
    }
    return 10748;
}

// The test counts free tracks instead of looking at m_dLength, so a leftover length is not shown
// once the selection is empty.
BOOL CKOpCalLen::ckHasResult() {
    CZlEntGrp* grp = ckThisEntGrp();
    return (grp && grp->ckExGetSelCnFree() > 0) ? 1 : 0;
}

// The length is stored before showResult, since the bar text is built from m_dLength. Without a
// group the length becomes 0.
void CKOpCalLen::ckRecalc() {
    CZlEntGrp* grp = ckThisEntGrp();
    m_dLength = grp ? grp->ckExCalLength() : 0.0;
    calmeasure::showResult(this, 1);
    ckUpdateRBar(0, kCalSelValue);
}

BOOL CKOpCalLen::ckOnLButtonDown(UINT flags, int x, int y, CZilView* view) {
    CKOpExSelK::ckOnLButtonDown(flags, x, y, view);
    ckRecalc();
    return 1;
}

// The selection base steps back first, so the length is taken from the tracks that remain. Its
// return value is kept and passed on unchanged.
int CKOpCalLen::ckBackStep(int n) {
    const int result = CKOpExSelK::ckBackStep(n);
    ckRecalc();
    return result;
}

// m_dLength stays in the group's own units; the division by the unit scale happens only here, for
// display.
QString CKOpCalLen::ckLengthText() {
    if (!ckHasResult()) return QString();
    return calmeasure::shown(calmeasure::valueText(m_dLength / ckGetUnitScale()), m_bFullWidth);
}

// Without a result ckLengthText() is empty, and pushStack then adds nothing.
int CKOpCalLen::ckAddStack() {
    return calmeasure::pushStack(m_bFullWidth ? QStringLiteral(u"周長　＝　") : QStringLiteral(u"周長 = "),
                                 ckLengthText());
}

int CKOpCalLen::ckOnCmdParam(CKCmdPack* pack) {
    if (!pack) return 0;
    pack->ckExchangeInt(0, m_bFullWidth, 0, 1, 0);
    // The remove mode is not remembered: it is stored as automatic trace.
    int mode = m_nSelMode;
    pack->ckExchangeInt(1, mode, 0, 3, 0);
    // Copied back only on load, so storing the parameters while removal is active does not switch
    // the running command to another mode.
    if (pack->ckIsLoad()) m_nSelMode = mode;
    pack->ckExchangeInt(2, m_nRealVirtual, 0, 2, 1);
    return 1;
}

void CKOpCalLen::ckSetCmdValue(int index, double value, int mode) {
    if (!ckSetSharedValue(index, value, mode)) CKOpCalSel::ckSetCmdValue(index, value, mode);
}

void CKOpCalLen::ckUpdateCmdUI(int index, CCmdUI* cmdUI) {
    if (!cmdUI) return;
    if (!ckUpdateSharedUI(index, cmdUI)) CKOpCalSel::ckUpdateCmdUI(index, cmdUI);
}

const CKRBarItemDef* CKOpCalLen::ckGetRBarDef() { return kCalLenBar; }

void CKOpCalLen::ckDoRBarExchange(CKRBarExchange* exchange) {
    // The exchange only fills the bar. Changes made by the user come in through the handlers of
    // ckBuildMsgMap.
    ckDDXCheck(exchange, kCalSelFullWidth, m_bFullWidth, RBX_WRITEONLY);
    QString text = ckLengthText();
    ckDDXText(exchange, kCalSelValue, text, RBX_WRITEONLY);
    ckDDXComboIndex(exchange, kCalSelMethod, m_nSelMode, RBX_WRITEONLY);
    ckDDXComboIndex(exchange, kCalSelRealVirtual, m_nRealVirtual, RBX_WRITEONLY);
}

// ---------------------------------------------------------------- area

CKOpCalArea::CKOpCalArea() : m_pDlgValues(new CDlgCalV(nullptr)) {}

// The window is created without a parent, so the command has to delete it. The QPointer turns null
// if the window was destroyed elsewhere, which prevents a second delete.
CKOpCalArea::~CKOpCalArea() {
    if (m_pDlgValues) {
        m_pDlgValues->hide();
        delete m_pDlgValues.data();
    }
}

BOOL CKOpCalArea::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                               unsigned autoFlags) {
    if (!CKOpCalSel::ckInitialize(doc, srcDoc, base, cmdId, pointMax, autoFlags)) return 0;
    CZlEntGrp* grp = ckThisEntGrp();
    // The output unit starts as the drawing's own input unit, or mm when no table entry matches.
    // It is set after the base has initialised, because the group is needed for it.
    m_nUnit = calmeasure::areaUnitOf(grp ? grp->coGetD2I_Unit(1) : 1.0);
    ckUpdateRBar(0, 0);
    return 1;
}

int CKOpCalArea::ckGetSelMethod() {
    // Modes 0 and 3 both use method 6; in mode 3 ckIsRemoveMode() turns the selection into
    // removal.
    switch (m_nSelMode) {
    case 1: return 8;
    case 2: return 13;
    default: return 6;
    }
}

UINT CKOpCalArea::ckGetStepMessageID() {
    switch (ckGetSelMethod()) {
    case 8: {
        const int sub = ckGetSubStep();
        if (sub == 1) return 10748;
        return sub == 2 ? 10718 : 10717;
    }
    case 13: return 10748;
    default: return ckIsRemoveMode() ? 10817 : 10795;
    }
}

BOOL CKOpCalArea::ckIsRubberDone(int arg) {
    (void)arg;
    return 1;
}

// True with at least one closed loop selected. It also serves as ckHasResult() and guards the text
// methods.
BOOL CKOpCalArea::ckIsEnableTermpoint() {
    CZlEntGrp* grp = ckThisEntGrp();
    return (grp && grp->ckExGetSelCnLoop() > 0) ? 1 : 0;
}

// Lengths are divided by this factor f, areas by f squared and second moments by its fourth power.
// With a scale of 1 and cm, 10 mm in size, f is 10: an area of 2500 shows as 25, a coordinate of
// 50 as 5 and a moment of 10000 as 1.
double CKOpCalArea::ckOutFactor() {
    CZlEntGrp* grp = ckThisEntGrp();
    const int unit = (m_nUnit >= 0 && m_nUnit < calmeasure::kAreaUnitCount) ? m_nUnit : 0;
    return (grp ? grp->coGetScaleR() : 1.0) * calmeasure::kAreaUnits[unit].size;
}

void CKOpCalArea::ckCalcValues(BOOL withUnit) {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp) {
        // The centroid and the moments keep their old values here, but the text methods do not
        // show them, as ckIsEnableTermpoint() is 0 without a group.
        m_dArea = 0.0;
        return;
    }
    CZlEnv* env = (withUnit && m_pBase) ? m_pBase->ckGetCZlEnv() : nullptr;
    // Read before the environment is changed, because this is the value put back after measuring.
    // A return added between the two kSetUnitLenth calls would leave the drawing with the output
    // unit.
    const double inputUnit = grp->coGetD2I_Unit(1);
    if (env) env->kSetUnitLenth(calmeasure::kAreaUnits[m_nUnit].size);
    m_dArea = grp ? grp->ckCalArea(&m_vtCentroid, &m_dMomentX, &m_dMomentY, nullptr) : 0.0;
    if (env) env->kSetUnitLenth(inputUnit);
}

// Shows the stored values without measuring, so callers run ckCalcValues first when the selection
// has changed. The window gets its text even while hidden.
void CKOpCalArea::ckRecalc() {
    calmeasure::showResult(this, 1);
    ckUpdateRBar(0, kCalSelValue);
    if (m_pDlgValues) m_pDlgValues->ckSetText(ckAllValuesText());
}

void CKOpCalArea::ckAfterSelection() {
    ckCalcValues(1);
    ckRecalc();
}

BOOL CKOpCalArea::ckOnLButtonDown(UINT flags, int x, int y, CZilView* view) {
    CKOpExSelK::ckOnLButtonDown(flags, x, y, view);
    ckAfterSelection();
    return 1;
}

// The base steps back before the values are measured, so they belong to the loops still selected.
int CKOpCalArea::ckBackStep(int n) {
    const int result = CKOpExSelK::ckBackStep(n);
    ckClearOpeDraw(nullptr);
    ckCalcValues(0);
    ckRecalc();
    return result;
}

QString CKOpCalArea::ckAreaText() {
    if (!ckIsEnableTermpoint()) return QString();
    const double f = ckOutFactor();
    return calmeasure::shown(calmeasure::valueText(m_dArea / (f * f)), m_bFullWidth);
}

QString CKOpCalArea::ckCentroidText() {
    if (!ckIsEnableTermpoint()) return QString();
    const double f = ckOutFactor();
    const QString x = calmeasure::shown(calmeasure::valueText(m_vtCentroid.x / f), m_bFullWidth);
    const QString y = calmeasure::shown(calmeasure::valueText(m_vtCentroid.y / f), m_bFullWidth);
    // The coordinates are converted one by one and the separator is chosen to match, a full-width
    // comma or a plain one followed by a space.
    return x + (m_bFullWidth ? QStringLiteral(u"，") : QStringLiteral(", ")) + y;
}

QString CKOpCalArea::ckMomentText(int axis) {
    if (!ckIsEnableTermpoint()) return QString();
    const double f = ckOutFactor();
    return calmeasure::shown(calmeasure::valueText((axis ? m_dMomentY : m_dMomentX) / (f * f * f * f)),
                             m_bFullWidth);
}

// An empty area text means that no loop is selected; the whole text is then empty, which clears
// the window and keeps the stack unchanged.
QString CKOpCalArea::ckAllValuesText() {
    const QString area = ckAreaText();
    if (area.isEmpty()) return QString();
    const int unit = (m_nUnit >= 0 && m_nUnit < calmeasure::kAreaUnitCount) ? m_nUnit : 0;
    return QStringLiteral(u"面積 = ") + area + QStringLiteral("\r\n") + QStringLiteral(u"　図心点 = ") +
           ckCentroidText() + QStringLiteral("\r\n") + QStringLiteral(u"　Ｘ軸断面２次モーメント = ") +
           ckMomentText(0) + QStringLiteral("\r\n") + QStringLiteral(u"　Ｙ軸断面２次モーメント = ") +
           ckMomentText(1) + QStringLiteral("\r\n") + QStringLiteral(u"　単位 = ") +
           QString::fromUtf16(calmeasure::kAreaUnits[unit].name);
}

// The text carries its own labels, so the label argument is empty and all lines go in as one
// entry.
int CKOpCalArea::ckAddStack() { return calmeasure::pushStack(QString(), ckAllValuesText()); }

// The range check keeps m_nUnit usable as an index into kAreaUnits. The values are measured again
// under the new unit before the bar field and the window are rewritten.
void CKOpCalArea::ckSetUnit(int unit) {
    if (unit < 0 || unit >= calmeasure::kAreaUnitCount) return;
    m_nUnit = unit;
    ckCalcValues(1);
    ckUpdateRBar(0, kCalSelValue);
    if (m_pDlgValues) m_pDlgValues->ckSetText(ckAllValuesText());
}

BOOL CKOpCalArea::ckIsWindowVisible() const { return (m_pDlgValues && m_pDlgValues->isVisible()) ? 1 : 0; }

void CKOpCalArea::ckToggleWindow() {
    if (!m_pDlgValues) return;
    if (ckIsWindowVisible()) {
        m_pDlgValues->hide();
        return;
    }
    m_pDlgValues->ckSetText(ckAllValuesText());
    m_pDlgValues->ckShowNoActivate(nullptr);
}

// Measures afresh on each draw, so the label follows the current selection. Without a positive
// area the drawing is left to the selection base.
void CKOpCalArea::ckOnDrawOpe(CKDC& dc) {
    ckCalcValues(1);
    if (!(m_dArea > 0.0)) {
        CKOpExSelK::ckOnDrawOpe(dc);
        return;
    }
    _CZlFont font;
    font.ckInitFontRef();
    // The previous drawing mode is kept and put back after the label, so later drawing on the same
    // dc is not affected.
    const int was = dc.ckSetDrawAsOpTx(1);
    dc._ckSelectNewPen(1, CKUi::sm_rgbFrg);
    // The label is placed at the centroid as measured; only the text methods divide it by the
    // output factor.
    tagDVT2D at = m_vtCentroid;
    const QString label = QStringLiteral(u"図心点");
    dc.kDrawLabel(&at, int(label.size()) + 1, label, &font);
    dc.ckSetDrawAsOpTx(was);
}

// Uses the same condition as ckOnDrawOpe, so the region describes the label exactly when the label
// is drawn. Change both together.
BOOL CKOpCalArea::ckGetOpeReg2D(CKDReg2D& region) {
    ckCalcValues(1);
    if (!(m_dArea > 0.0)) return CKOpExSelK::ckGetOpeReg2D(region);
    region.kPreReg();
    CZilView* view = ckGetView();
    if (!view) return 0;
    _CZlFont font;
    font.ckInitFontRef();
    tagDVT2D at = m_vtCentroid;
    // One character longer than the drawn label, 4 against 3, so the region is measured for a
    // wider text than the one drawn.
    const QString label = QStringLiteral(u"図心点X");
    view->theKDC().kGetLabelReg2D(&region, &at, int(label.size()) + 1, label, &font);
    return 1;
}

// The output unit is not among the parameters; ckInitialize derives it from the drawing.
int CKOpCalArea::ckOnCmdParam(CKCmdPack* pack) {
    if (!pack) return 0;
    pack->ckExchangeInt(0, m_bFullWidth, 0, 1, 0);
    pack->ckExchangeInt(1, m_nSelMode, 0, 3, 0);
    pack->ckExchangeInt(2, m_nRealVirtual, 0, 2, 1);
    return 1;
}

void CKOpCalArea::ckSetCmdValue(int index, double value, int mode) {
    if (index == 100) return ckToggleWindow();
    // Eight indexes for the eight units: 133, for example, gives unit 3, km.
    if (index >= 130 && index <= 137) {
        int i = index - 130;
        ckExComboIndex(this, 0, kCalSelUnit, i);
        ckSetUnit(i);
        return;
    }
    if (!ckSetSharedValue(index, value, mode)) CKOpCalSel::ckSetCmdValue(index, value, mode);
}

void CKOpCalArea::ckUpdateCmdUI(int index, CCmdUI* cmdUI) {
    if (!cmdUI) return;
    if (index == 100) return cmdUI->SetCheck(ckIsWindowVisible());
    // The unit indexes end here, so the base class is not asked about them and the entry is left
    // as it is.
    if (index >= 130 && index <= 137) return;
    if (!ckUpdateSharedUI(index, cmdUI)) CKOpCalSel::ckUpdateCmdUI(index, cmdUI);
}

const CKRBarItemDef* CKOpCalArea::ckGetRBarDef() { return kCalAreaBar; }

void CKOpCalArea::ckDoRBarExchange(CKRBarExchange* exchange) {
    QString text = ckAreaText();
    ckDDXText(exchange, kCalSelValue, text, RBX_WRITEONLY);
    ckDDXCheck(exchange, kCalSelFullWidth, m_bFullWidth, RBX_WRITEONLY);
    ckDDXComboIndex(exchange, kCalSelMethod, m_nSelMode, RBX_WRITEONLY);
    ckDDXComboIndex(exchange, kCalSelRealVirtual, m_nRealVirtual, RBX_WRITEONLY);
    ckDDXComboIndex(exchange, kCalSelUnit, m_nUnit, RBX_WRITEONLY);
}

void CKOpCalArea::ckBuildMsgMap(CKOpMsgMap& map) {
    map.On(kCalSelWindow, CN_COMMAND, [this](UINT) { ckToggleWindow(); })
        .On(kCalSelUnit, kCalSelChanged, [this](UINT) {
            int index = m_nUnit;
            if (ckExComboIndex(this, 1, kCalSelUnit, index)) ckSetUnit(index);
        });
    map.OnUpdate(kCalSelWindow, [this](CCmdUI* ui) { ui->SetCheck(ckIsWindowVisible()); });
    CKOpCalSel::ckBuildMsgMap(map);
}
