// The common option-bar controls of the mark commands, their value commands and the style
// load of the mark family.

#include "cmd/ops/draw/op_in_mark.h"

#include "cmd/app/doc.h"
#include "cmd/ops/bars/rbar_item_def.h"
#include "cmd/ops/core/op_msg_map.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "cmd/ops/draw/op_in_circle.h"
#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/env.h"
#include "db/text/font.h"
#include "ui/kit/kit_wnd.h"

#include <cmath>
#include <utility>

namespace {

// The font record keeps the slant in radians while the bar shows degrees: 1.5708 is shown as 90.
constexpr double kMarkDegPerRad = 57.29577951308232;

} // namespace

// Every exchange here is write-only, from the command to the controls. What the user enters comes
// back through the handlers that ckBuildMsgMap registers, so a new control needs both parts.
void CKOpInMark::ckDoRBarExchange(CKRBarExchange* ex) {
    CKOperate::ckDoRBarExchange(ex);
    if (_CZlEntAttr* a = markAttr()) {
        MCOLOR colour = m_nColourTarget ? a->m_mcColor2 : a->m_mcColor1;
        ckDDXColor(ex, kMarkItemColour, colour, RBX_WRITEONLY);
        // Pens are stored from 1 and the list counts from 0; OnBarPen adds the 1 back.
        int pen = int(m_nColourTarget ? a->m_byPen2 : a->m_byPen1) - 1;
        ckDDXComboIndex(ex, kMarkItemPen, pen, RBX_WRITEONLY);
    }
    ckDDXComboIndex(ex, kMarkItemColourTarget, m_nColourTarget, RBX_WRITEONLY);
    ckDDXComboIndex(ex, kMarkItemMode, m_nInputMode, RBX_WRITEONLY);
    // The range follows the angle mode and is set before the angle is written below. The limits
    // match those in ckOnCmdParam.
    if (m_nAngleMode == 0) ckSetCtrlRange(kMarkItemAngle, 0.0, 180.0);
    else ckSetCtrlRange(kMarkItemAngle, -360.0, 360.0);
    ckDDXComboIndex(ex, kMarkItemAngleMode, m_nAngleMode, RBX_WRITEONLY);
    ckDDXAngle(ex, kMarkItemAngle, m_dConstAngle, RBX_ROUNDANG | RBX_WRITEONLY);
    BOOL on = m_bConstOn;
    // The angle control carries a check mark as well as a value, so one id is exchanged twice.
    ckDDXCheck(ex, kMarkItemAngle, on, RBX_WRITEONLY);
    ckSetCtrlRange(kMarkItemTextWidth, 0.000001, 1e15);
    ckSetCtrlRange(kMarkItemCharPitch, 0.0, 1e15);
    ckSetCtrlRange(kMarkItemLinePitch, 0.0, 1e15);
    ckSetCtrlRange(kMarkItemSlant, 45.0, 135.0);
    // Two-line mode shows the second template's font when there is one; other cases show the first
    // font.
    _CZlFont* f = m_nInputMode == 2 && ckGetMarkFont2() ? ckGetMarkFont2() : ckGetMarkFont();
    // A command whose mark has no font record stops here, leaving the text controls unwritten.
    if (!f) return;
    BOOL bold = f->ckIsBoldText(), italic = f->ckIsItalicText();
    ckDDXCheck(ex, kMarkItemBold, bold, RBX_WRITEONLY);
    ckDDXCheck(ex, kMarkItemItalic, italic, RBX_WRITEONLY);
    int font = int(f->m_iFont);
    ckDDXComboIndex(ex, kMarkItemFont, font, RBX_WRITEONLY);
    ckDDXLength(ex, kMarkItemTextHeight, f->m_dHeight, RBX_ROUNDLEN | RBX_WRITEONLY);
    ckDDXDouble(ex, kMarkItemTextWidth, f->m_dWidth, RBX_WRITEONLY);
    ckDDXDouble(ex, kMarkItemCharPitch, f->m_dCharPitch, RBX_WRITEONLY);
    ckDDXDouble(ex, kMarkItemLinePitch, f->m_dLinePitch, RBX_WRITEONLY);
    double slant = f->m_dSlant * kMarkDegPerRad;
    ckDDXAngle(ex, kMarkItemSlant, slant, RBX_ROUNDANG | RBX_WRITEONLY);
}

// Entries registered with CN_COMMAND answer presses and check marks, those with kMarkCmdChange
// answer choices and edits. The angle control appears in both groups: its check switches the
// constraint and its value sets the angle.
void CKOpInMark::ckBuildMsgMap(CKOpMsgMap& map) {
    map.On(kMarkItemPrev, CN_COMMAND, [this](UINT) { OnBarPage(0); })
        .On(kMarkItemNext, CN_COMMAND, [this](UINT) { OnBarPage(1); })
        .On(kMarkItemStyle, CN_COMMAND, [this](UINT) { ckLoadMarkStyle(); })
        .On(kMarkItemTextDlg, CN_COMMAND, [this](UINT) { ckOpenMarkTextDlg(); })
        .On(kMarkItemBold, CN_COMMAND, [this](UINT) { OnBarBold(); })
        .On(kMarkItemItalic, CN_COMMAND, [this](UINT) { OnBarItalic(); })
        .On(kMarkItemAngle, CN_COMMAND, [this](UINT) {
            BOOL on = m_bConstOn;
            if (!ckExCheck(this, 1, kMarkItemAngle, on)) return;
            m_bConstOn = on ? 1 : 0;
            redrawMark();
        });
    map.On(kMarkItemColour, kMarkCmdChange, [this](UINT) { OnBarColour(); })
        .On(kMarkItemPen, kMarkCmdChange, [this](UINT) { OnBarPen(); })
        .On(kMarkItemColourTarget, kMarkCmdChange, [this](UINT) { OnBarColourTarget(); })
        .On(kMarkItemMode, kMarkCmdChange, [this](UINT) { OnBarMode(); })
        .On(kMarkItemAngleMode, kMarkCmdChange, [this](UINT) { OnBarAngleMode(); })
        .On(kMarkItemAngle, kMarkCmdChange, [this](UINT) { OnBarAngle(); })
        .On(kMarkItemFont, kMarkCmdChange, [this](UINT) { OnBarFont(); })
        .On(kMarkItemTextHeight, kMarkCmdChange, [this](UINT) { OnBarTextHeight(); });
    // These numeric fields take effect when the edit is committed. They share one handler, which
    // tells them apart by id.
    for (int id : {kMarkItemTextWidth, kMarkItemCharPitch, kMarkItemLinePitch, kMarkItemSlant})
        map.On(UINT(id), kMarkCmdCommit, [this](UINT which) { OnBarTextValue(int(which)); });
    // After the placement point is stored the text dialog is no longer offered; runMarkCmdValue
    // repeats this condition for command 102.
    map.OnUpdate(kMarkItemTextDlg, [this](CCmdUI* ui) { ui->Enable(m_bTextStep && m_nPoint <= m_nPointerCount); });
    for (UINT id : {UINT(kMarkItemAngleMode), UINT(kMarkItemAngle)})
        map.OnUpdate(id, [this](CCmdUI* ui) { ui->Enable(m_nPoint <= m_nPointerCount); });
    for (UINT id : {UINT(kMarkItemBold), UINT(kMarkItemItalic)})
        map.OnUpdate(id, [this](CCmdUI* ui) {
            const _CZlFont* f = ckGetMarkFont();
            // Bold and italic need a font index other than 0, while the pitches and the slant
            // below need index 0, so the two groups are not enabled together.
            ui->Enable(f && f->m_iFont != 0);
        });
    for (UINT id : {UINT(kMarkItemCharPitch), UINT(kMarkItemLinePitch), UINT(kMarkItemSlant)})
        map.OnUpdate(id, [this](CCmdUI* ui) {
            const _CZlFont* f = ckGetMarkFont();
            ui->Enable(f && f->m_iFont == 0);
        });
    // The width of a Windows font is left alone while the drawing keeps such widths.
    map.OnUpdate(kMarkItemTextWidth, [this](CCmdUI* ui) {
        const _CZlFont* f = ckGetMarkFont();
        // Leaves without calling Enable, so this handler does not change the control's state in
        // that case.
        if (m_pBase && m_pBase->ckGetCZlEnv()->kGetEnvWinFontWd()) return;
        ui->Enable(f && f->m_iFont == 0);
    });
    CKOperate::ckBuildMsgMap(map);
}

void CKOpInMark::OnBarPage(int page) {
    // Choosing the page already shown causes no rebuild of the property sheet.
    if (page == m_nBarPage) return;
    m_nBarPage = page;
    ckRefreshPropSheet(1, 0);
}

void CKOpInMark::OnBarColour() {
    _CZlEntAttr* a = markAttr();
    if (!a) return;
    // Colour and pen each have one control for two fields of the attribute, and m_nColourTarget
    // picks the field. The present value is handed in and the record is written if the exchange
    // succeeds.
    MCOLOR colour = m_nColourTarget ? a->m_mcColor2 : a->m_mcColor1;
    if (!ckExColor(this, 1, kMarkItemColour, colour)) return;
    (m_nColourTarget ? a->m_mcColor2 : a->m_mcColor1) = colour;
}

void CKOpInMark::OnBarPen() {
    _CZlEntAttr* a = markAttr();
    int index = 0;
    // An index below 0 means that no entry is chosen, and the pen stays as it was.
    if (!a || !ckExComboIndex(this, 1, kMarkItemPen, index) || index < 0) return;
    (m_nColourTarget ? a->m_byPen2 : a->m_byPen1) = BYTE(index + 1);
}

void CKOpInMark::OnBarColourTarget() {
    int target = m_nColourTarget;
    if (!ckExComboIndex(this, 1, kMarkItemColourTarget, target) || target < 0 || target > 1) return;
    m_nColourTarget = target;
    // The colour and pen controls still show the previous target's values, so both are rewritten
    // from the newly chosen fields.
    ckUpdateRBar(0, kMarkItemColour);
    ckUpdateRBar(0, kMarkItemPen);
}

void CKOpInMark::OnBarMode() {
    int mode = m_nInputMode;
    // Choosing the current mode again must not reach ckSetMarkMode, which would clear the text and
    // reset the made count.
    if (!ckExComboIndex(this, 1, kMarkItemMode, mode) || mode < 0 || mode > 2 || mode == m_nInputMode) return;
    ckSetMarkMode(mode);
}

void CKOpInMark::OnBarAngleMode() {
    int mode = m_nAngleMode;
    if (!ckExComboIndex(this, 1, kMarkItemAngleMode, mode) || mode < 0 || mode > 1) return;
    m_nAngleMode = mode;
    // The two modes have different ranges: -90 is valid as a given angle but not as a step. The
    // angle therefore restarts at 0 with the constraint off, even when the same mode is chosen
    // again.
    m_dConstAngle = 0.0;
    m_bConstOn = 0;
    ckUpdateRBar(0, kMarkItemAngle);
    redrawMark();
}

void CKOpInMark::OnBarAngle() {
    double angle = m_dConstAngle;
    if (!ckExAngle(this, 1, kMarkItemAngle, angle)) return;
    m_dConstAngle = angle;
    // Entering an angle also switches the constraint on, and the check mark is then set to agree.
    m_bConstOn = 1;
    BOOL on = 1;
    ckExCheck(this, 0, kMarkItemAngle, on);
    redrawMark();
}

// Called after a font value has changed: the controls are rewritten from the records, an open
// in-place edit is shown again and the overlay is redrawn.
void CKOpInMark::ckRefreshMarkText() {
    ckUpdateRBar(0, 0);
    if (ckIsTextEditShown(nullptr)) ckShowTextEdit(nullptr, nullptr);
    redrawMark();
}

void CKOpInMark::OnBarBold() {
    _CZlFont* f1 = ckGetMarkFont();
    if (!f1) return;
    // The first font decides and both records receive the result, so they agree afterwards even if
    // they differed before: first on and second off gives both off.
    const bool on = !f1->ckIsBoldText();
    for (_CZlFont* f : {f1, ckGetMarkFont2()})
        if (f) on ? f->_ckSetBoldTextOn() : f->_ckSetBoldTextOff();
    // The check mark is set from the record after the change, so it shows the state really stored.
    BOOL shown = f1->ckIsBoldText();
    ckExCheck(this, 0, kMarkItemBold, shown);
}

void CKOpInMark::OnBarItalic() {
    _CZlFont* f1 = ckGetMarkFont();
    if (!f1) return;
    // Works like the bold switch: the inverse of the first font's state goes to both records.
    const bool on = !f1->ckIsItalicText();
    for (_CZlFont* f : {f1, ckGetMarkFont2()})
        if (f) on ? f->_ckSetItalicTextOn() : f->_ckSetItalicTextOff();
    BOOL shown = f1->ckIsItalicText();
    ckExCheck(this, 0, kMarkItemItalic, shown);
}

void CKOpInMark::OnBarFont() {
    int font = 0;
    // Without a chosen entry neither record changes.
    if (!ckGetMarkFont() || !ckExComboIndex(this, 1, kMarkItemFont, font) || font < 0) return;
    for (_CZlFont* f : {ckGetMarkFont(), ckGetMarkFont2()})
        if (f) f->m_iFont = font;
    ckRefreshMarkText();
}

void CKOpInMark::OnBarTextHeight() {
    _CZlFont* f1 = ckGetMarkFont();
    double height = f1 ? f1->m_dHeight : 0.0;
    // Heights under 0.000001, zero and negatives included, are refused and the old height stays in
    // both fonts.
    if (!f1 || !ckExLength(this, 1, kMarkItemTextHeight, height) || height < 0.000001) return;
    for (_CZlFont* f : {f1, ckGetMarkFont2()})
        if (f) f->m_dHeight = height;
    ckRefreshMarkText();
}

void CKOpInMark::OnBarTextValue(int id) {
    _CZlFont* f1 = ckGetMarkFont();
    if (!f1) return;
    double value = 0.0;
    if (id == kMarkItemSlant) {
        if (!ckExAngle(this, 1, id, value)) return;
        // The slant is entered in degrees and stored in radians, so 90 becomes 1.5708. The other
        // three values are stored as entered.
        value /= kMarkDegPerRad;
    } else if (!ckExDouble(this, 1, id, value)) {
        return;
    }
    for (_CZlFont* f : {f1, ckGetMarkFont2()}) {
        if (!f) continue;
        switch (id) {
        case kMarkItemTextWidth: f->m_dWidth = value; break;
        case kMarkItemCharPitch: f->m_dCharPitch = value; break;
        case kMarkItemLinePitch: f->m_dLinePitch = value; break;
        // The slant falls to the default because this handler is registered for just four ids; a
        // further id would end up here too unless it gets its own case.
        default: f->m_dSlant = value; break;
        }
    }
    ckRefreshMarkText();
}

// ---- value commands ----

void CKOpInMark::ckSetCmdValue(int index, double value, int mode) {
    // The derived class decides which indexes count as mark commands. The rest go to the base with
    // their value and mode.
    if (!ckIsMarkCmdValue(index)) {
        CKOperate::ckSetCmdValue(index, value, mode);
        return;
    }
    runMarkCmdValue(index, value);
}

// The index alone carries the choice, so the value is not used.
void CKOpInMark::runMarkCmdValue(int index, double value) {
    (void)value;
    switch (index) {
    case 50: ckLoadMarkStyle(); return;
    case 102:
        // The condition is checked here as well as in ckUpdateCmdUI, so a command arriving after
        // the placement step does nothing.
        if (m_bTextStep && m_nPoint <= m_nPointerCount) ckOpenMarkTextDlg();
        return;
    case 103: {
        // Toggles the constraint with the angle unchanged, then brings the bar's check mark into
        // line.
        m_bConstOn = m_bConstOn ? 0 : 1;
        BOOL on = m_bConstOn;
        ckExCheck(this, 0, kMarkItemAngle, on);
        redrawMark();
        return;
    }
    case 104: ckOnInputTermpoint(0); return;
    case 140: case 141: case 142: case 143: case 144: case 145: case 146: case 147: case 148: case 149:
        // Command 143 selects shape 3. For a class without shapes ckSetShape does nothing.
        ckSetShape(index - 140);
        ckUpdateRBar(0, 0);
        return;
    case 105:
    case 106: {
        int m = index - 105;
        // The mode is put into the combo first because OnBarAngleMode reads it from there. Both
        // routes thus share the reset of angle and constraint, and command 106 selects mode 1.
        ckExComboIndex(this, 0, kMarkItemAngleMode, m);
        OnBarAngleMode();
        // The angle has just been reset to 0, so the focus moves to the field where a new one is
        // entered.
        ckSetFocusCtrl(kMarkItemAngle, 0);
        return;
    }
    case 110:
    case 111:
    case 112:
        // As in OnBarMode, the current mode is left alone so that its text and counter survive.
        // The combo is updated just for display, since the mode is passed on directly.
        if (index - 110 != m_nInputMode) {
            int mode = index - 110;
            ckExComboIndex(this, 0, kMarkItemMode, mode);
            ckSetMarkMode(index - 110);
        }
        return;
    default: return;
    }
}

void CKOpInMark::ckUpdateCmdUI(int index, CCmdUI* cmdUI) {
    if (!cmdUI) return;
    if (!ckIsMarkCmdValue(index)) {
        CKOperate::ckUpdateCmdUI(index, cmdUI);
        return;
    }
    switch (index) {
    case 102: cmdUI->Enable(m_bTextStep && m_nPoint <= m_nPointerCount); return;
    case 103: cmdUI->SetCheck(m_bConstOn); return;
    // Follows ckIsEnableTermpoint, so a derived class controls when the command is available.
    case 104: cmdUI->Enable(ckIsEnableTermpoint()); return;
    case 105:
    case 106: cmdUI->SetCheck(m_nAngleMode == index - 105); return;
    case 110:
    case 111:
    case 112: cmdUI->SetCheck(m_nInputMode == index - 110); return;
    default:
        // A class without an outline returns -1 from ckGetShape, which matches none of the shapes
        // 0 to 9, so no entry is checked.
        if (index >= 140 && index <= 149) cmdUI->SetCheck(ckGetShape() == index - 140);
        else cmdUI->Enable(1);
        return;
    }
}

// ---- style load ----

void CKOpInMark::ckLoadMarkStyle() {
    // The file is read into a local record, so a failed read returns with the command's values
    // untouched.
    CZlDef def;
    if (ckReadStyleFile(this, 7, 0, def) < 0) return;
    const ZlDefPointer* d = def.ckGetDefPointer();
    const ZlDefPntrEx2W* x = def.ckGetDefPntrEx2();
    if (_CZlEntAttr* a = markAttr()) {
        a->m_mcColor1 = d->m_mcColorPtr;
        a->m_byPen1 = d->m_byPenPtr;
        a->m_mcColor2 = d->m_mcColorTx;
        a->m_byPen2 = d->m_byPenTx;
        // A mode of 1 clears the CLINE flag and other values set it; the remaining flag bits are
        // kept.
        if (def.ckGetDefRCmode() == 1) a->m_wFlag &= WORD(~_CZlEntAttr::CLINE);
        else a->m_wFlag |= _CZlEntAttr::CLINE;
        a->m_byColorC = def.ckGetDefColorC();
    }
    // The same three values as in loadMarkDefaults, taken here from the file instead of the
    // drawing, so a later change of the drawing's defaults replaces them.
    m_dClearance = x->m_dVal[0];
    m_nTermOnEnt = d->m_byV4;
    m_nTermFree = x->m_byLead[1];
    // Virtual, so a derived class can decide how the file's values reach its templates. The fonts
    // follow separately below.
    ckApplyMarkStyle(def);
    for (_CZlFont* f : {ckGetMarkFont(), ckGetMarkFont2()}) {
        if (!f) continue;
        // With a drawing the file's font number goes through ckFontL2G as a 16-bit value; without
        // one it is stored as it stands.
        f->m_iFont = m_pBase ? m_pBase->ckFontL2G(int16_t(d->m_dwV)) : int32_t(d->m_dwV);
        // Pairs each switch byte of the file with its font flag, so the loop below handles the
        // three alike.
        const std::pair<BYTE, BYTE> sw[] = {
            {d->m_byV1, _CZlFont::FL_BOLD}, {d->m_byV2, _CZlFont::FL_ITALIC}, {x->m_byV1, _CZlFont::FL_CLIP}};
        // Just the value 2 switches a flag on. With 0, 1 or another value the bit is cleared, so
        // flags from an earlier style do not remain.
        for (const auto& [v, bit] : sw) f->m_byFlags = v == 2 ? BYTE(f->m_byFlags | bit) : BYTE(f->m_byFlags & ~bit);
        f->m_dClipRatio = x->m_dV;
        f->m_dHeight = d->m_dVal[0];
        f->m_dWidth = d->m_dVal[1];
        f->m_dCharPitch = d->m_dVal[2];
        f->m_dLinePitch = d->m_dVal[3];
        f->m_dSlant = d->m_dVal[4];
    }
    // Comes last, so the controls show the attributes, templates and fonts after all of them have
    // been loaded.
    ckUpdateRBar(0, 0);
}

void CKOpInMark::ckApplyMarkStyle(CZlDef& def) {
    const ZlDefPointer* d = def.ckGetDefPointer();
    const ZlDefPointerEx* e = def.ckGetDefPointerEx();
    const ZlDefPntrEx2W* x = def.ckGetDefPntrEx2();
    // Both templates receive the values, so changing the input mode later does not bring back an
    // older style. A null template, or one of another type, matches no branch and is skipped.
    for (CZlEnt* target : {ckGetMarkEnt(), ckGetMarkEnt2()}) {
        if (auto* b = dynamic_cast<CZlBaln*>(target)) {
            b->m_dTermSize = d->m_dV3;
            b->m_byTermKind = d->m_byV4;
            b->m_dSize = d->m_dV5;
            b->m_dSize2 = e->m_dV;
            b->m_byKind = e->m_byV;
            b->m_byClip = x->m_byV2;
        } else if (auto* m = dynamic_cast<CZlMarker*>(target)) {
            m->m_dSize = d->m_dV5;
            m->m_dSize2 = e->m_dV;
            m->m_byKind = e->m_byV;
            m->m_byClip = x->m_byV2;
        } else if (auto* t = dynamic_cast<CZlLtext*>(target)) {
            t->m_dTermSize = d->m_dV3;
            t->m_byTermKind = d->m_byV4;
        } else if (auto* l = dynamic_cast<CZlLlin*>(target)) {
            l->m_dTermSize = d->m_dV3;
            l->m_byTermKind = d->m_byV4;
        }
    }
}
