// The hatching command (1281): the loops of the paint command's methods filled with the current
// hatch pattern, whose data come from the command's copy of the drawing's default record.

#include "cmd/ops/draw/op_in_paint.h"

#include "cmd/ops/draw/op_in_circle.h"

#include "cmd/app/cmd_table.h"
#include "cmd/app/doc.h"
#include "cmd/app/view.h"
#include "cmd/ops/bars/rbar_item_def.h"
#include "cmd/ops/core/cmd_pack.h"
#include "cmd/ops/core/op_msg_map.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/geom/mvar.h"
#include "ui/dialogs/hatch_ptn_dialog.h"
#include "ui/kit/kit_wnd.h"
#include "ui/kit/win_msg.h"

#include <vector>

namespace {

enum FillBarItem : int { kFillItemPattern = 7, kFillItemMethod = 178, kFillItemRealVirtual = 181 };

// ckGetRBarDef hands this table out as a bare pointer with no length, so the closing row with id 0
// has to stay last.
const CKRBarItemDef kFillBar[] = {{91, 20, 0, 0, {}, nullptr},
                                  {99, 35, 0, 0, {}, nullptr},
                                  {98, 54, 0, 0, {}, nullptr},
                                  {97, 20, 0, 0, {}, nullptr},
                                  {135, 30, 0, 0, {}, nullptr},
                                  {3, 8, 0, 0, {}, nullptr},
                                  {51, 0, 0, 0, rbBitmap(9133), u"スタイル読込"},
                                  {1, 8, 0, 0, {}, nullptr},
                                  {178, 76, 0, 0,
                                   rbText(u"自動閉ﾙｰﾌﾟ選択\nﾄﾚｰｽ閉ﾙｰﾌﾟ選択\n多点ﾙｰﾌﾟ選択\n要素部分選択\n閉ﾙｰﾌﾟ解除"), nullptr},
                                  {181, 34, 0, 0, rbText(u"実・仮\n実\n仮"), u"実仮フィルタ"},
                                  {7, 86, 0, 0, rbText(u" シングル タイプ１ "), nullptr},
                                  {23, 40, 0, 0, rbText(u"終了"), nullptr},
                                  {0, 0, 0, 0, {}, nullptr}};

const CKOpMakerRegistration kRegInFill("CKOpInFill", [](const std::vector<int>&) -> CKOperate* { return new CKOpInFill(); });

// The hatching family of the initial-value files.
constexpr int kFillStyleFamily = 8;

} // namespace

// The pattern index is a static of CZlDef, shared by the whole program, so creating this command
// puts the current pattern back to 0 for other users of the index too.
CKOpInFill::CKOpInFill() { CZlDef::sm_iHatPatrnIndex = 0; }

BOOL CKOpInFill::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                              unsigned autoFlags) {
    if (!CKOperate::ckInitialize(doc, srcDoc, base, cmdId, pointMax, autoFlags)) return 0;
    // Taken by value: style loads change this copy and leave the drawing's own record alone. It
    // must follow the base call, which can refuse the start.
    m_defCopy = *base->thisDef();
    m_fill.ckLoadDefAttr(base, 0xffff);
    return 1;
}

// Decides whether the command has a second step. For a pattern with an editable pass point the
// user is asked for that point after the loops; for other patterns the hatch is made as soon as
// the selection ends.
BOOL CKOpInFill::ckPatternTakesPassPoint() {
    return CZlFill::s_ckIsPassVtEditable(CZlDef::s_ckGetFillPatType(-1)) ? 1 : 0;
}

// The overrides from here to ckOnLButtonDown split on ckIsSelectionEnded(): before it they act as
// the loop selection does, after it they serve the input of the pass point.
int CKOpInFill::ckGetSelMethod() { return ckIsSelectionEnded() ? 16 : CKOpInLoopArea::ckGetSelMethod(); }

int CKOpInFill::ckGetCursorID() { return ckIsSelectionEnded() ? OPCURSOR_NEXT : CKOpSelK::ckGetCursorID(); }

BOOL CKOpInFill::ckIsPmodeEnabled() {
    if (ckIsSelectionEnded()) return ckPatternTakesPassPoint();
    return CKOpSelK::ckIsPmodeEnabled();
}

unsigned CKOpInFill::ckGetPmodeFlags() { return ckIsSelectionEnded() ? 1u : CKOpSelK::ckGetPmodeFlags(); }

UINT CKOpInFill::ckGetStepMessageID() {
    if (ckIsSelectionEnded()) return ckPatternTakesPassPoint() ? 10730 : 10769;
    return CKOpInLoopArea::ckGetStepMessageID();
}

BOOL CKOpInFill::ckOnLButtonDown(UINT flags, int x, int y, CZilView* view) {
    if (ckIsSelectionEnded()) return CKOperate::ckOnLButtonDown(flags, x, y, view);
    return CKOpSelK::ckOnLButtonDown(flags, x, y, view);
}

// Fills the work entity m_fill with the base point and the pattern data, then passes it to
// ckMakeLoopEntity for the chosen loops. A pattern without a pass point gets the origin, whatever
// point the caller gave.
void CKOpInFill::ckMakeHatch(const tagDVT2D& pass) {
    m_fill.theBaseVt() = ckPatternTakesPassPoint() ? pass : tagDVT2D{0.0, 0.0};
    const int count = CZlDef::s_ckGetFillPatItemCn(-1);
    // At least one element, so that data() points to real storage even when the pattern has no
    // items; count itself still goes to ckSetPattern unchanged.
    std::vector<double> values(size_t(std::max(count, 1)), 0.0);
    int type = 0;
    // The values come from the command's copy, so a loaded hatching style takes effect here.
    m_defCopy.ckGetFillPatData(-1, &type, values.data());
    m_fill.ckSetPattern(type, values.data(), count);
    ckMakeLoopEntity(m_fill, m_fill);
    // Undoes the increment made in ckOnInputTermpoint, so the command is back at choosing loops
    // for the next hatch.
    m_nPoint = 0;
    if (m_pDoc) m_pDoc->ckChangePropSheet(0, 0);
    ckShowStatus();
}

// After the selection has ended, the clicked point is the pass point and completes the hatch; the
// value returned is then the 0 that ckMakeHatch left in m_nPoint.
int CKOpInFill::ckOnStep() {
    if (!ckIsSelectionEnded()) return CKOpSelK::ckOnStep();
    ckMakeHatch(m_vtInput);
    return m_nPoint;
}

// Closes the loop selection. It does nothing when the selection has already ended or no loop has
// been chosen; otherwise it either moves on to the pass point or makes the hatch at once.
void CKOpInFill::ckOnInputTermpoint(int arg) {
    (void)arg;
    if (ckIsSelectionEnded()) return;
    // Must come before the count test, so that a loop added from the track is counted.
    if (curMode() == 9) ckAddLoopTrack();
    if (ckGetLoopCount() <= 0) return;
    // A pending automatic loop request is ended first, and this call then makes no hatch.
    if (ckIsAutoLoopRequest()) {
        ckEndAutoLoopRequest(1);
        return;
    }
    ckUpdateHintObj();
    ckEmptyTrackFree();
    m_nSelPoint = 0;
    // The hatch waits for ckOnStep here, and the property sheet and status are refreshed because
    // the step has changed.
    if (ckPatternTakesPassPoint()) {
        ++m_nPoint;
        if (m_pDoc) m_pDoc->ckChangePropSheet(0, 0);
        ckShowStatus();
        return;
    }
    ckMakeHatch(tagDVT2D{0.0, 0.0});
}

// From the pass-point step this goes back to the loop selection with the step count lowered by
// one; during the selection the step back belongs to the loops themselves.
int CKOpInFill::ckBackStep(int n) {
    (void)n;
    if (ckIsSelectionEnded()) {
        --m_nPoint;
        if (m_pDoc) m_pDoc->ckChangePropSheet(0, 0);
        return CKOperate::ckBackStep(0);
    }
    return ckBackStepSelection();
}

int CKOpInFill::ckOnCmdParam(CKCmdPack* pack) {
    if (!pack) return 0;
    pack->ckExchangeInt(0, m_nRealVirtual, 0, 2, 1);
    pack->ckExchangeInt(1, m_nSelMode, 0, 4, 0);
    // Pattern indexes start at 0, so the upper limit is the number of patterns less one: with 10
    // patterns, 0 to 9.
    pack->ckExchangeInt(2, CZlDef::sm_iHatPatrnIndex, 0, CZlDef::s_ckGetFillPatMaxNum() - 1, 0);
    pack->ckExchangeInt(3, _CKMVar::sm_bAlsoInLoop, 0, 0, 0);
    return 1;
}

const CKRBarItemDef* CKOpInFill::ckGetRBarDef() { return kFillBar; }

void CKOpInFill::ckDoRBarExchange(CKRBarExchange* exchange) {
    CKOpInLoopArea::ckDoRBarExchange(exchange);
    if (!exchange) return;
    // Shown in the bar but not read back from it; the pattern is chosen through
    // ckRunPatternDialog.
    QString name = QString::fromUtf16(CZlDef::s_ckGetFillPatName(-1));
    ckDDXText(exchange, kFillItemPattern, name, RBX_WRITEONLY);
}

void CKOpInFill::ckBuildMsgMap(CKOpMsgMap& map) {
    map.On(kFillItemPattern, CN_COMMAND, [this](UINT) { ckRunPatternDialog(); });
    CKOpInLoopArea::ckBuildMsgMap(map);
}

// Returns the dialog's answer, or IDCANCEL when there is no base. The bar and status are refreshed
// only after OK.
int CKOpInFill::ckRunPatternDialog() {
    if (!m_pBase) return IDCANCEL;
    CZlDef* own = m_pBase->thisDef();
    // The dialog works on the base's record, so the command's copy stands in for it while the
    // dialog runs and the saved one is put back whatever the answer. The static pattern index is
    // not part of this copy and so is not restored.
    const CZlDef saved = *own;
    *own = m_defCopy;
    CZilView* v = ckGetView();
    CPdlgHatchPtn dialog(v ? v->window() : nullptr);
    dialog.m_pZlBase = m_pBase;
    const int answer = int(dialog.DoModal());
    *own = saved;
    if (answer == IDOK) {
        ckUpdateRBar(0, 0);
        ckShowStatus();
    }
    return answer;
}

// Indexes 0 and 1 carry a choice in value and are turned into single command codes by a second
// call: index 0 with value 2 becomes code 119, index 1 with value 3 becomes 113, and both go on to
// the loop command.
void CKOpInFill::ckSetCmdValue(int index, double value, int mode) {
    switch (index) {
    case 0: ckSetCmdValue(117 + int(value), 0.0, mode); return;
    case 1: ckSetCmdValue(110 + int(value), 0.0, mode); return;
    case 100: ckRunPatternDialog(); return;
    default: CKOpInLoopArea::ckSetCmdValue(index, value, mode);
    }
}

void CKOpInFill::ckUpdateCmdUI(int index, CCmdUI* cmdUI) {
    if (cmdUI && (index == 0 || index == 1 || index == 100)) {
        cmdUI->Enable(1);
        return;
    }
    CKOpInLoopArea::ckUpdateCmdUI(index, cmdUI);
}

// Loads a style file into the command, not into the drawing's record. A hatching file replaces the
// pattern sets in m_defCopy, which the next ckMakeHatch reads; other files change the attributes
// of m_fill.
void CKOpInFill::ckLoadStyleFile() {
    CZlDef def;
    const int family = ckReadStyleFile(this, kFillStyleFamily, 1, def);
    // A negative family means nothing was read, and the command keeps its present values.
    if (family < 0) return;
    if (family == kFillStyleFamily) {
        // The hatching part of the record: the pattern sets of every type.
        m_defCopy.ckSetDefFillSgl(*def.ckGetDefFillSgl());
        m_defCopy.ckSetDefFillCrs(*def.ckGetDefFillCrs());
        m_defCopy.ckSetDefFillDbl(*def.ckGetDefFillDbl());
        m_defCopy.ckSetDefFillTrpl(*def.ckGetDefFillTrpl());
        m_defCopy.ckSetDefFillEarth(*def.ckGetDefFillEarth());
        m_defCopy.ckSetDefFillCyl(*def.ckGetDefFillCyl());
        m_defCopy.ckSetDefFillsBrk(*def.ckGetDefFillsBrk());
        m_defCopy.ckSetDefFillrBrk(*def.ckGetDefFillrBrk());
    } else {
        ckApplyStyleAttr(&m_fill, def);
    }
    ckUpdateRBar(0, 0);
}
