// Option bars, remembered values, value numbers and the option string of the dimension
// input commands.

#include "cmd/ops/dim/op_dim.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/app/doc.h"
#include "cmd/ops/bars/rbar_item_def.h"
#include "cmd/ops/core/cmd_pack.h"
#include "cmd/ops/core/op_msg_map.h"
#include "cmd/ops/core/option_string.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "cmd/ops/dim/op_dim_opt.h"
#include "db/core/base.h"
#include "db/core/ent_attr.h"
#include "db/core/env.h"
#include "db/text/dim.h"
#include "platform/msgbox.h"

#include <utility>

using namespace dimopt;

namespace {

// The remembered set all dimension commands share.
constexpr int kDoptSharedSet = 1240;
// Notifications: click (or command) and a choice or a confirmed value.
constexpr int kDoptClick = 0;
constexpr int kDoptChange = 1;
// Values of the document's dimension commands (ID_EDDIM_BASE + n).
constexpr int kDoptValueDialog = 11;
constexpr int kDoptStyleDialog = 12;

// The attribute byte m_byColorC is the option string's value plus this base: a byte of 19 is
// written as 2, and 2 is read back as 19.
constexpr int kDoptColourCFirst = 17;
// Used with both signs as the range of the slant control, so a full right angle lies just outside
// what the bar accepts.
constexpr double kDoptSlantLimit = 89.999999;
// The multi-level-off bit of the dimension's extra flags.
constexpr DWORD kDoptMultiOff = 0x2;

// Kinds that exchange the spacing lock with the shared remembered set. For the other kinds
// ckOnCmdParam clears the lock on a load.
bool doptSpacingKind(int kind) { return kind == 1 || kind == 3 || kind == 4 || kind == 5 || kind == 6; }

// Built-in entries of the kind's symbol list.
int doptBuiltInCount(int kind) {
    const CKRBarBmpList* list = symbolList(kind);
    if (!list) return 0;
    // User symbols follow the built-in ones in the same list, so the index of the first user
    // symbol is also the number of built-in ones: a first of 8 in a list of 11 gives 8. A negative
    // index means there is no user symbol, and then the whole list is built in.
    const int first = firstUserSymbol(kind);
    return first >= 0 ? first : list->count;
}

// Without a base the mode counts as off. While it is on, the shared set is neither requested by
// ckLoadCmdParam nor exchanged by ckOnCmdParam.
bool doptRefPointMode(CZlBase* base) { return base && base->ckGetCZlEnv()->kGetEnvDimMode_RefPoint(); }

} // namespace

// ---- remembered values ----

int CKOpDim::ckLoadCmdParam(int direction, int refresh) {
    int shared = 0;
    // The shared set goes first and the command's own set second. Both calls pass 0 for the
    // refresh, so the sheet is refreshed at most once, further down, when the fields have their
    // final values.
    if (!doptRefPointMode(m_pBase)) shared = ckLoadCmdParamAs(kDoptSharedSet, direction, 0);
    const int own = CKOperate::ckLoadCmdParam(direction, 0);
    if (direction <= 0 && shared && refresh) ckRefreshPropSheet(1, 1);
    // A positive direction reports the own set alone; otherwise success with either set is enough.
    return direction > 0 ? own : (own || shared);
}

// Answers three kinds of request by the pack's mode: 2 runs a dialog, 4 asks whether an entry is
// available, and the rest exchange the shared values. A return of 0 means the pack was not handled
// here.
int CKOpDim::ckOnCmdParam(CKCmdPack* pack) {
    if (!pack || !pack->m_pValues) return 0;
    switch (pack->m_nMode) {
    case 2:
        if (pack->m_nIndex == kDoptValueDialog) OnBarValueEdit();
        else if (pack->m_nIndex == kDoptStyleDialog) OnBarDimStyle();
        return 1;
    case 4:
        // m_nIndex carries the question in and the answer out. The value dialog is available only
        // while there is a value text, the style dialog at any time, and any other index is
        // answered with 0.
        if (pack->m_nIndex == kDoptValueDialog) pack->m_nIndex = ckGetValueText(0) ? 1 : 0;
        else pack->m_nIndex = pack->m_nIndex == kDoptStyleDialog ? 1 : 0;
        return 1;
    default: break;
    }
    if (pack->m_pValues->m_nCmdID != kDoptSharedSet) return 0;
    if (doptRefPointMode(m_pBase)) return 0;
    if (doptSpacingKind(m_nKind)) {
        pack->ckExchangeBool(0, m_bSpacingLock, 0);
    } else if (pack->ckIsLoad()) {
        // A kind without a spacing lock skips slot 0, but on a load it still drops the lock, so a
        // lock set earlier does not stay in force.
        m_bSpacingLock = 0;
    }
    // Slot 1 is exchanged for every kind. Slot numbers are the layout of the remembered set, so
    // changing one would make values already kept land in the wrong field.
    pack->ckExchangeIndex(1, m_nMultiLevel, 2, 0);
    return 1;
}

// ---- option string ----

BOOL CKOpDim::ckGetOptionString(QString& text) {
    // Cleared first, so a caller that gets 0 also gets an empty string and not its old text.
    text.clear();
    _CZlEntAttr* a = m_pWorkDim ? ckGetEntAttr(0) : nullptr;
    if (!a || !m_pBase) return 0;
    CZlEnv* env = m_pBase->ckGetCZlEnv();
    DimOptionHead h;
    h.unitLen = env->kGetUnitLenth();
    h.unitAng = env->kGetUnitAngle();
    h.colour1 = a->m_mcColor1.m_wIndex;
    // Pens and the layer are one-based in the attributes and zero-based in the string: a stored
    // pen of 1 is written as 0. ckSetOptionString adds the one back.
    h.pen1 = a->m_byPen1 - 1;
    h.colour2 = a->m_mcColor2.m_wIndex;
    h.pen2 = a->m_byPen2 - 1;
    h.colourC = a->m_byColorC - kDoptColourCFirst;
    h.layer = a->m_wLayer - 1;
    // Only bit 0 of the flag word travels in the string; the setter leaves the other bits of its
    // target alone.
    h.rc = a->m_wFlag & 0x1;
    text = formatHead(h) + ckOptionStringTail(this);
    return 1;
}

// Takes the string in the order ckGetOptionString builds it: the head, then the tail that starts
// with the scale. Both checks come before the first assignment, because the attributes are changed
// one by one and nothing here could restore them after a late failure.
void CKOpDim::ckSetOptionString(const QString& text, int keepEnv, int refresh) {
    qsizetype pos = 0;
    DimOptionHead h;
    // A head out of its tables (another command's layout, say) or a scale that does not
    // evaluate to a non-zero number leaves everything as it is.
    if (!readHead(text, pos, h) || !readScaleField(text, pos, nullptr, nullptr)) return;
    if (_CZlEntAttr* a = ckGetEntAttr(0)) {
        // An equal index skips setIndex, so whatever else the colour object holds stays as it is.
        if (a->m_mcColor1.m_wIndex != h.colour1) a->m_mcColor1.setIndex(h.colour1);
        a->m_byPen1 = BYTE(h.pen1 + 1);
        if (a->m_mcColor2.m_wIndex != h.colour2) a->m_mcColor2.setIndex(h.colour2);
        a->m_byPen2 = BYTE(h.pen2 + 1);
        a->m_byColorC = BYTE(h.colourC + kDoptColourCFirst);
        a->m_wLayer = WORD(h.layer + 1);
        // Sets or clears bit 0 alone: a flag word of 0x6 becomes 0x7 with rc set, and 0x7 goes
        // back to 0x6 without it.
        a->m_wFlag = WORD(h.rc ? (a->m_wFlag | 0x1) : (a->m_wFlag & ~0x1));
    }
    // The tail is applied even when there are no entity attributes to fill. It gets the units read
    // from the head, not those of the current environment.
    ckApplyOptionStringTail(this, text, pos, h.unitLen, h.unitAng, keepEnv, refresh);
}

// ---- the bar ----

const CKRBarItemDef* CKOpDim::ckGetRBarDef() {
    ckLoadUserSymbols();
    // The definition depends on the kind and the shape, so a change of m_nShape needs a refresh of
    // the property sheet, as in OnBarShape.
    return barDef(m_nKind, m_nShape);
}

// Exchanges the command's fields with the bar's controls; ex carries the direction. Colour, pen
// and the measured value are only ever written to the bar here, and the first two are read back by
// their change handlers.
void CKOpDim::ckDoRBarExchange(CKRBarExchange* ex) {
    if (!ex) return;
    if (_CZlEntAttr* a = m_pWorkDim ? ckGetEntAttr(0) : nullptr) {
        // The exchange works on a local copy, so the attribute itself changes only in
        // OnBarDimColor.
        MCOLOR colour = a->m_mcColor1;
        ckDDXColor(ex, kDimItemColour, colour, RBX_WRITEONLY);
        int pen = int(a->m_byPen1) - 1;
        ckDDXComboIndex(ex, kDimItemPen, pen, RBX_WRITEONLY);
    }
    CKOperate::ckDoRBarExchange(ex);
    // One row for each combo whose entry index is the field's value. A new combo needs a row here
    // and a change handler in ckBuildMsgMap.
    const std::pair<int, int*> combos[] = {
        {kDimItemDirection, &m_nDirIndex},       {kDimItemValueShift, &m_nValueShift},
        {kDimItemZeroDim, &m_bZeroDim},          {kDimItemShape, &m_nShape},
        {kDimItemLineRange, &m_nLineRange},      {kDimItemMeasureTarget, &m_nMeasureTarget},
        {kDimItemMeasureObj, &m_nMeasureObj},    {kDimItemValuePos, &m_nValuePosMode},
        {kDimItemMultiLevel, &m_nMultiLevel},    {kDimItemSymbol, &m_nSymbolIndex},
        {kDimItemLevel, &m_nLevelMode},          {kDimItemChain, &m_nChainMode}};
    for (const auto& [id, field] : combos) ckDDXComboIndex(ex, id, *field);
    // The range is set before the value is exchanged, here and for the slant. The spacing may be
    // zero but not negative.
    ckSetCtrlRange(kDimItemSpacing, 0.0, 1e15);
    ckDDXDouble(ex, kDimItemSpacing, m_dSpacing);
    // The check goes through a BOOL local and comes back as exactly 0 or 1. OnBarExtension
    // compares its field with 0 or 1, so other non-zero values must not get into these fields.
    BOOL lock = m_bSpacingLock;
    ckDDXCheck(ex, kDimItemSpacing, lock);
    m_bSpacingLock = lock ? 1 : 0;
    ckSetCtrlRange(kDimItemSlant, -kDoptSlantLimit, kDoptSlantLimit);
    ckDDXAngle(ex, kDimItemSlant, m_dSlantAngle);
    lock = m_bSlantLock;
    ckDDXCheck(ex, kDimItemSlant, lock);
    m_bSlantLock = lock ? 1 : 0;
    BOOL ext = m_bExtension;
    ckDDXCheck(ex, kDimItemExtension, ext);
    m_bExtension = ext ? 1 : 0;
    // Direction 0 fills the bar. The measured value is shown only while there is a value text, as
    // an angle for kind 10 and as a length for the other kinds.
    if (ex->m_nDirection == 0 && ckGetValueText(0)) {
        double v = ckGetAutoValue(0);
        if (m_nKind == 10) ckDDXAngle(ex, kDimItemMeasured, v, RBX_WRITEONLY);
        else ckDDXLength(ex, kDimItemMeasured, v, RBX_WRITEONLY);
    }
}

// Binds the bar's controls to the handlers, which read their control themselves and ignore the
// argument. Spacing and slant have two entries each: the change comes from the number, the click
// from the check box.
void CKOpDim::ckBuildMsgMap(CKOpMsgMap& map) {
    map.On(kDimItemSymbol, kDoptChange, [this](UINT) { OnBarSymbol(); })
        .On(kDimItemColour, kDoptChange, [this](UINT) { OnBarDimColor(); })
        .On(kDimItemPen, kDoptChange, [this](UINT) { OnBarDimPen(); })
        .On(kDimItemDirection, kDoptChange, [this](UINT) { OnBarDirection(); })
        .On(kDimItemValueShift, kDoptChange, [this](UINT) { OnBarValueShift(); })
        .On(kDimItemZeroDim, kDoptChange, [this](UINT) { OnBarZeroDim(); })
        .On(kDimItemChain, kDoptChange, [this](UINT) { OnBarChainMode(); })
        .On(kDimItemSpacing, kDoptChange, [this](UINT) { OnBarSpacingText(); })
        .On(kDimItemSpacing, kDoptClick, [this](UINT) { OnBarSpacingCheck(); })
        .On(kDimItemSlant, kDoptChange, [this](UINT) { OnBarSlantText(); })
        .On(kDimItemSlant, kDoptClick, [this](UINT) { OnBarSlantCheck(); })
        .On(kDimItemShape, kDoptChange, [this](UINT) { OnBarShape(); })
        .On(kDimItemLineRange, kDoptChange, [this](UINT) { OnBarLineRange(); })
        .On(kDimItemMeasureTarget, kDoptChange, [this](UINT) { OnBarMeasureTarget(); })
        .On(kDimItemMeasureObj, kDoptChange, [this](UINT) { OnBarMeasureObj(); })
        .On(kDimItemExtension, kDoptClick, [this](UINT) { OnBarExtension(); })
        .On(kDimItemValuePos, kDoptChange, [this](UINT) { OnBarValuePos(); })
        .On(kDimItemMultiLevel, kDoptChange, [this](UINT) { OnBarMultiLevel(); })
        .On(kDimItemLevel, kDoptChange, [this](UINT) { OnBarLevel(); })
        .On(kDimItemStyleRead, kDoptClick, [this](UINT) { OnBarStyleRead(); })
        .On(kDimItemValueEdit, kDoptClick, [this](UINT) { OnBarValueEdit(); })
        .On(kDimItemDimStyle, kDoptClick, [this](UINT) { OnBarDimStyle(); });
    // These rules also serve the numbered commands, as ckUpdateCmdUI calls the same functions.
    map.OnUpdate(kDimItemDirection, [this](CCmdUI* ui) { OnUpdateBarDirection(ui); })
        .OnUpdate(kDimItemValueEdit, [this](CCmdUI* ui) { OnUpdateBarValueEdit(ui); })
        .OnUpdate(kDimItemSlant, [this](CCmdUI* ui) { OnUpdateBarSlant(ui); })
        .OnUpdate(kDimItemValuePos, [this](CCmdUI* ui) { OnUpdateBarValuePos(ui); })
        .OnUpdate(kDimItemLevel, [this](CCmdUI* ui) { OnUpdateBarLevel(ui); })
        .OnUpdate(kDimItemLineRange, [this](CCmdUI* ui) { OnUpdateBarLineRange(ui); })
        .OnUpdate(kDimItemExtension, [this](CCmdUI* ui) { OnUpdateBarExtension(ui); });
    CKOperate::ckBuildMsgMap(map);
}

// ---- handlers ----

void CKOpDim::OnBarSymbol() {
    // Direction 1 reads a control and direction 0 writes it. As in the handlers below, the control
    // is read into a local copy that starts with the current value, and the field changes only
    // after a successful read of an acceptable entry.
    int index = m_nSymbolIndex;
    if (ckExComboIndex(this, 1, kDimItemSymbol, index) && index >= 0) m_nSymbolIndex = index;
}

void CKOpDim::OnBarDimColor() {
    _CZlEntAttr* a = m_pWorkDim ? ckGetEntAttr(0) : nullptr;
    if (!a) return;
    MCOLOR colour = a->m_mcColor1;
    if (ckExColor(this, 1, kDimItemColour, colour)) a->m_mcColor1 = colour;
}

void CKOpDim::OnBarDimPen() {
    _CZlEntAttr* a = m_pWorkDim ? ckGetEntAttr(0) : nullptr;
    int index = 0;
    if (!a || !ckExComboIndex(this, 1, kDimItemPen, index) || index < 0) return;
    // Entry 0 is pen 1, the reverse of the subtraction in ckDoRBarExchange.
    a->m_byPen1 = BYTE(index + 1);
}

void CKOpDim::OnBarDirection() {
    int index = m_nDirIndex;
    // An entry equal to the current one is ignored, so ckApplyDirectionIndex runs for real changes
    // only. Code that sets m_nDirIndex itself therefore has to call it too.
    if (!ckExComboIndex(this, 1, kDimItemDirection, index) || index < 0 || index == m_nDirIndex) return;
    m_nDirIndex = index;
    ckApplyDirectionIndex();
}

void CKOpDim::OnBarValueShift() {
    int shift = m_nValueShift;
    if (!ckExComboIndex(this, 1, kDimItemValueShift, shift) || shift < 0) return;
    // Kind 3 refuses the choice. The combo already shows the refused entry, so after the message
    // it is set back to the value still in force.
    if (m_nKind == 3) {
        plat::messageBox(QStringLiteral(u"未実装です。"), MB_OK);
        ckExComboIndex(this, 0, kDimItemValueShift, m_nValueShift);
        return;
    }
    m_nValueShift = shift;
    ckOnValueShiftChanged();
}

void CKOpDim::OnBarZeroDim() {
    int on = m_bZeroDim;
    if (ckExComboIndex(this, 1, kDimItemZeroDim, on) && (on == 0 || on == 1)) m_bZeroDim = on;
}

void CKOpDim::OnBarChainMode() {
    int mode = m_nChainMode;
    if (ckExComboIndex(this, 1, kDimItemChain, mode) && (mode == 0 || mode == 1)) m_nChainMode = mode;
}

void CKOpDim::OnBarSpacingText() {
    double v = m_dSpacing;
    // A confirmed number also locks the spacing, and the check box is ticked to match the new
    // state.
    if (ckExDouble(this, 1, kDimItemSpacing, v)) {
        m_dSpacing = v;
        m_bSpacingLock = 1;
        BOOL on = 1;
        ckExCheck(this, 0, kDimItemSpacing, on);
    }
    ckOnSpacingLockChanged();
}

void CKOpDim::OnBarSpacingCheck() {
    BOOL lock = m_bSpacingLock;
    if (!ckExCheck(this, 1, kDimItemSpacing, lock)) return;
    m_bSpacingLock = lock ? 1 : 0;
    // Locking reads the number first, so one that was typed but not yet confirmed is taken as
    // well. Writing it back afterwards shows the value really in force even when that read failed.
    if (m_bSpacingLock) {
        double v = m_dSpacing;
        if (ckExDouble(this, 1, kDimItemSpacing, v)) m_dSpacing = v;
        ckExDouble(this, 0, kDimItemSpacing, m_dSpacing);
    } else {
        ckSetFocusCtrl(kDimItemSpacing, 0);
    }
    ckOnSpacingLockChanged();
}

void CKOpDim::OnBarSlantText() {
    double a = m_dSlantAngle;
    if (ckExAngle(this, 1, kDimItemSlant, a)) {
        m_dSlantAngle = a;
        m_bSlantLock = 1;
        BOOL on = 1;
        ckExCheck(this, 0, kDimItemSlant, on);
        // When the command is waiting for the slant, the confirmed angle answers that step and the
        // command moves on. At other steps it is only kept.
        if (ckIsPlacementStep(PS_SLANT)) ckOnStep();
    }
    ckSetFocusCtrl(kDimItemSpacing, 0);
}

void CKOpDim::OnBarSlantCheck() {
    BOOL lock = m_bSlantLock;
    if (!ckExCheck(this, 1, kDimItemSlant, lock)) return;
    m_bSlantLock = lock ? 1 : 0;
    // Ticking the box takes the number that stands in the control, and at the slant step it also
    // completes the step. Unticking leaves m_dSlantAngle unchanged.
    if (m_bSlantLock) {
        double a = m_dSlantAngle;
        if (ckExAngle(this, 1, kDimItemSlant, a)) m_dSlantAngle = a;
        if (ckIsPlacementStep(PS_SLANT)) ckOnStep();
    } else {
        ckSetFocusCtrl(kDimItemSlant, 0);
    }
}

void CKOpDim::OnBarShape() {
    int shape = m_nShape;
    if (!ckExComboIndex(this, 1, kDimItemShape, shape) || shape < 0 || shape > 1 || shape == m_nShape) return;
    m_nShape = shape;
    // The other shape has a bar of its own.
    ckRefreshPropSheet(1, 0);
    // Called after m_nShape is set, because the overrides read it. The radius command builds a new
    // work dimension here, so a pointer to the old one must not be used afterwards.
    ckOnShapeChanged();
}

void CKOpDim::OnBarLineRange() {
    int range = m_nLineRange;
    if (!ckExComboIndex(this, 1, kDimItemLineRange, range) || range < 0 || range == m_nLineRange) return;
    m_nLineRange = range;
    ckOnLineRangeChanged();
}

void CKOpDim::OnBarMeasureTarget() {
    int target = m_nMeasureTarget;
    if (!ckExComboIndex(this, 1, kDimItemMeasureTarget, target) || target < 0 || target == m_nMeasureTarget) return;
    m_nMeasureTarget = target;
    ckOnMeasureTargetChanged();
}

void CKOpDim::OnBarMeasureObj() {
    int obj = m_nMeasureObj;
    if (!ckExComboIndex(this, 1, kDimItemMeasureObj, obj) || obj < 0 || obj == m_nMeasureObj) return;
    m_nMeasureObj = obj;
    ckOnMeasureObjChanged();
}

void CKOpDim::OnBarExtension() {
    BOOL on = m_bExtension;
    // The BOOL is reduced to 0 or 1 before the comparison, as any non-zero value means on.
    if (!ckExCheck(this, 1, kDimItemExtension, on) || (on ? 1 : 0) == m_bExtension) return;
    m_bExtension = on ? 1 : 0;
    ckReset(TRUE);
}

void CKOpDim::OnBarValuePos() {
    int mode = m_nValuePosMode;
    // How many value positions there are depends on kind and shape: a count of 3 admits modes 0 to
    // 2.
    if (ckExComboIndex(this, 1, kDimItemValuePos, mode) && mode >= 0 && mode < valuePosCount(m_nKind, m_nShape))
        ckSetValuePosMode(mode);
}

void CKOpDim::OnBarMultiLevel() {
    int index = m_nMultiLevel;
    if (!ckExComboIndex(this, 1, kDimItemMultiLevel, index) || index < 0 || index > 1) return;
    m_nMultiLevel = index;
    if (!m_pWorkDim) return;
    DWORD& flags = m_pWorkDim->m_dimAttr.m_dwEx;
    // Entry 1 turns multi-level off, so it sets the bit and entry 0 clears it; the other extra
    // flags are kept.
    flags = index == 1 ? (flags | kDoptMultiOff) : (flags & ~kDoptMultiOff);
}

void CKOpDim::OnBarLevel() { ckExLevelMode(); }

void CKOpDim::ckExLevelMode() {
    int mode = m_nLevelMode;
    if (ckExComboIndex(this, 1, kDimItemLevel, mode) && mode >= 0 && mode <= 2) m_nLevelMode = mode;
}

// ---- enable rules ----

void CKOpDim::OnUpdateBarDirection(CCmdUI* cmdUI) {
    if (!cmdUI) return;
    // Once a chain has members, the direction can change only before the next first point, except
    // for kind 6. Without a chain it stays open for points 0 to 2.
    if (m_nChainCount > 0 && m_nKind != 6) cmdUI->Enable(m_nPoint == 0);
    else cmdUI->Enable(m_nPoint < 3);
}

void CKOpDim::OnUpdateBarValueEdit(CCmdUI* cmdUI) {
    if (cmdUI) cmdUI->Enable(ckGetValueText(0) != nullptr);
}

void CKOpDim::OnUpdateBarSlant(CCmdUI* cmdUI) {
    if (cmdUI) cmdUI->Enable(m_nKind == 5 && m_nChainCount == 0);
}

void CKOpDim::OnUpdateBarValuePos(CCmdUI* cmdUI) {
    if (!cmdUI) return;
    const int s = ckGetMeasureStepCount();
    // Open during the measuring steps and the one after them, then again at the confirm step. With
    // 3 measuring steps that means points 0 to 4 and point 3 + PS_CONFIRM.
    cmdUI->Enable(m_nPoint <= s + 1 || m_nPoint == s + PS_CONFIRM);
}

void CKOpDim::OnUpdateBarLevel(CCmdUI* cmdUI) {
    if (cmdUI) cmdUI->Enable(m_nChainMode == 0);
}

void CKOpDim::OnUpdateBarLineRange(CCmdUI* cmdUI) {
    // ckSetCmdValue keeps the same rule by ignoring 116 to 118 in shape 1.
    if (cmdUI) cmdUI->Enable(m_nShape != 1);
}

void CKOpDim::OnUpdateBarExtension(CCmdUI* cmdUI) {
    if (cmdUI) cmdUI->Enable(ckIsExtSwitchEnabled());
}

// ---- value numbers ----

void CKOpDim::ckSetCmdValue(int index, double value, int mode) {
    (void)value;
    (void)mode;
    // A list entry chosen by number: the control shows it, then its handler runs.
    auto choose = [this](int id, int entry, void (CKOpDim::*handler)()) {
        // False means the control could not be set, and the caller then changes the field and runs
        // the follow-up itself. The field must not be changed before this call: several handlers
        // ignore an entry equal to the current one and would skip their follow-up.
        if (!ckExComboIndex(this, 0, id, entry)) return false;
        (this->*handler)();
        return true;
    };
    // Each number range is turned into a list entry by subtracting its first number. ckUpdateCmdUI
    // uses the same ranges, so the two have to be changed together.
    if (index == 50) {
        OnBarStyleRead();
    } else if (index == 101) {
        OnBarValueEdit();
    } else if (index == 102) {
        OnBarDimStyle();
    } else if (index >= 110 && index <= 115) {
        // Kind 6 has one direction less and starts at 111: number 113 is entry 2 there and entry 3
        // for the other kinds, while 110 becomes -1 and is refused.
        const int entry = m_nKind == 6 ? index - 111 : index - 110;
        if (entry < 0 || entry > (m_nKind == 6 ? 4 : 5) || entry == m_nDirIndex) return;
        if (!choose(kDimItemDirection, entry, &CKOpDim::OnBarDirection)) {
            m_nDirIndex = entry;
            ckApplyDirectionIndex();
        }
    } else if (index >= 116 && index <= 118) {
        // The choice is the last part of the condition, so the body runs only for a new, permitted
        // entry whose control could not be set.
        if (index - 116 != m_nLineRange && m_nShape != 1 && !choose(kDimItemLineRange, index - 116, &CKOpDim::OnBarLineRange)) {
            m_nLineRange = index - 116;
            ckOnLineRangeChanged();
        }
    } else if (index >= 119 && index <= 121) {
        if (index - 119 != m_nMeasureObj && !choose(kDimItemMeasureObj, index - 119, &CKOpDim::OnBarMeasureObj)) {
            m_nMeasureObj = index - 119;
            ckOnMeasureObjChanged();
        }
    } else if (index >= 130 && index <= 133) {
        if (index - 130 < valuePosCount(m_nKind, m_nShape) &&
            !choose(kDimItemValuePos, index - 130, &CKOpDim::OnBarValuePos))
            ckSetValuePosMode(index - 130);
    } else if (index == 134 || index == 135) {
        if (!choose(kDimItemChain, index - 134, &CKOpDim::OnBarChainMode)) m_nChainMode = index - 134;
    } else if (index == 136 || index == 137) {
        if (index - 136 != m_nShape && !choose(kDimItemShape, index - 136, &CKOpDim::OnBarShape)) {
            m_nShape = index - 136;
            // Same order as in OnBarShape, whose work this repeats when the handler did not run.
            ckRefreshPropSheet(1, 0);
            ckOnShapeChanged();
        }
    } else if (index == 138 || index == 139) {
        if (index - 138 != m_nMeasureTarget &&
            !choose(kDimItemMeasureTarget, index - 138, &CKOpDim::OnBarMeasureTarget)) {
            m_nMeasureTarget = index - 138;
            ckOnMeasureTargetChanged();
        }
    } else if (index == 150) {
        // Numbers 150, 151, 152 and 156 toggle instead of choosing. The field changes first, the
        // control is then made to show it, and any follow-up is called directly because no handler
        // runs.
        m_bSpacingLock = m_bSpacingLock ? 0 : 1;
        BOOL on = m_bSpacingLock;
        ckExCheck(this, 0, kDimItemSpacing, on);
        ckOnSpacingLockChanged();
    } else if (index == 151) {
        m_bZeroDim = m_bZeroDim ? 0 : 1;
        ckExComboIndex(this, 0, kDimItemZeroDim, m_bZeroDim);
    } else if (index == 152) {
        m_bSlantLock = m_bSlantLock ? 0 : 1;
        BOOL on = m_bSlantLock;
        ckExCheck(this, 0, kDimItemSlant, on);
    } else if (index >= 153 && index <= 155) {
        // Refused before the field or the control has changed, so nothing needs setting back,
        // unlike in OnBarValueShift.
        if (m_nKind == 3) {
            plat::messageBox(QStringLiteral(u"未実装です。"), MB_OK);
            return;
        }
        m_nValueShift = index - 153;
        ckExComboIndex(this, 0, kDimItemValueShift, m_nValueShift);
        ckOnValueShiftChanged();
    } else if (index == 156) {
        m_bExtension = m_bExtension ? 0 : 1;
        BOOL on = m_bExtension;
        ckExCheck(this, 0, kDimItemExtension, on);
        ckReset(TRUE);
    } else if (index == 160 || index == 161) {
        if (!choose(kDimItemMultiLevel, index - 160, &CKOpDim::OnBarMultiLevel)) {
            m_nMultiLevel = index - 160;
            if (m_pWorkDim) {
                DWORD& flags = m_pWorkDim->m_dimAttr.m_dwEx;
                flags = m_nMultiLevel == 1 ? (flags | kDoptMultiOff) : (flags & ~kDoptMultiOff);
            }
        }
    } else if (index >= 165 && index <= 167) {
        if (!choose(kDimItemLevel, index - 165, &CKOpDim::OnBarLevel)) m_nLevelMode = index - 165;
    } else if (index >= 180 && index <= 194) {
        const int entry = index - 180;
        // This range reaches built-in symbols only. With 8 of them, 187 is the last number
        // accepted; user symbols have the range from 250.
        if (entry >= doptBuiltInCount(m_nKind)) return;
        if (!choose(kDimItemSymbol, entry, &CKOpDim::OnBarSymbol)) m_nSymbolIndex = entry;
    } else if (index >= 250 && index <= 269) {
        // The user symbols are loaded before the list is measured. Number 250 is the first of
        // them: with a first index of 8 and a count of 11, numbers 250 to 252 give entries 8 to 10
        // and 253 is refused.
        ckLoadUserSymbols();
        const int first = ckGetFirstUserSymbol();
        const CKRBarBmpList* list = symbolList(m_nKind);
        const int entry = first + index - 250;
        if (first < 0 || !list || entry >= list->count) return;
        if (!choose(kDimItemSymbol, entry, &CKOpDim::OnBarSymbol)) m_nSymbolIndex = entry;
    }
}

// Gives the numbers of ckSetCmdValue their check mark and enabled state. A mark follows the field
// and not the control, so it is right without a bar too.
void CKOpDim::ckUpdateCmdUI(int index, CCmdUI* cmdUI) {
    if (!cmdUI) return;
    auto check = [cmdUI](bool on) { cmdUI->SetCheck(on ? 1 : 0); };
    if (index == 101) {
        OnUpdateBarValueEdit(cmdUI);
    } else if (index >= 110 && index <= 115) {
        check(m_nDirIndex == (m_nKind == 6 ? index - 111 : index - 110));
        OnUpdateBarDirection(cmdUI);
    } else if (index >= 116 && index <= 118) {
        check(m_nLineRange == index - 116);
        OnUpdateBarLineRange(cmdUI);
    } else if (index >= 119 && index <= 121) {
        check(m_nMeasureObj == index - 119);
    } else if (index >= 130 && index <= 133) {
        check(m_nValuePosMode == index - 130);
        OnUpdateBarValuePos(cmdUI);
        // Comes after the step rule and can only disable: that rule looks at the current step,
        // this one at whether the position exists for the kind and shape.
        if (index - 130 >= valuePosCount(m_nKind, m_nShape)) cmdUI->Enable(0);
    } else if (index == 134 || index == 135) {
        check(m_nChainMode == index - 134);
    } else if (index == 136 || index == 137) {
        check(m_nShape == index - 136);
    } else if (index == 138 || index == 139) {
        check(m_nMeasureTarget == index - 138);
    } else if (index == 150) {
        check(m_bSpacingLock != 0);
    } else if (index == 151) {
        check(m_bZeroDim != 0);
    } else if (index == 152) {
        check(m_bSlantLock != 0);
        OnUpdateBarSlant(cmdUI);
    } else if (index >= 153 && index <= 155) {
        check(m_nValueShift == index - 153);
    } else if (index == 156) {
        check(m_bExtension != 0);
        OnUpdateBarExtension(cmdUI);
    } else if (index == 160 || index == 161) {
        check(m_nMultiLevel == index - 160);
    } else if (index >= 165 && index <= 167) {
        check(m_nLevelMode == index - 165);
        OnUpdateBarLevel(cmdUI);
    } else if (index >= 180 && index <= 194) {
        check(m_nSymbolIndex == index - 180);
        if (index - 180 >= doptBuiltInCount(m_nKind)) cmdUI->Enable(0);
    } else if (index >= 250 && index <= 269) {
        const int first = ckGetFirstUserSymbol();
        const CKRBarBmpList* list = symbolList(m_nKind);
        // Tested before the mark is set, because with a first index of -1 number 251 would
        // otherwise work out as entry 0 and mark a built-in symbol.
        const bool there = first >= 0 && list && first + index - 250 < list->count;
        check(there && m_nSymbolIndex == first + index - 250);
        cmdUI->Enable(there ? 1 : 0);
    } else {
        // Numbers without a rule of their own, such as 50 and 102, are enabled.
        cmdUI->Enable(1);
    }
}
