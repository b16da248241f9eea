// The common controls of the option bar that every command shows: the base item table, the
// base exchange that writes units, paper scale, line style and attributes, their handlers,
// measured values for option boxes, the bar focus and the property-sheet codes.

#include "cmd/ops/core/operate.h"

#include "cmd/app/app.h"
#include "cmd/app/cmd_ids.h"
#include "cmd/app/doc.h"
#include "cmd/app/view.h"
#include "cmd/ops/bars/rbar_item_def.h"
#include "cmd/ops/bars/rubber_bar.h"
#include "cmd/ops/core/op_msg_map.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "cmd/pages/prop_sheet.h"
#include "cmd/pages/sheet_frame.h"
#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/ent_attr.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/core/hints.h"
#include "db/core/num_util.h"
#include "db/core/pic_info.h"
#include "db/draw/kui.h"
#include "db/draw/mcolor.h"
#include "platform/codepage.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/kit_wnd.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/numeric_entry.h"

#include <QApplication>
#include <QComboBox>
#include <QStatusBar>

#include <cmath>
#include <cstring>

// The statics here belong to no single command, so a choice made in one CKOperate object is still
// in force in the next. An index of -1 means no remembered line style; the exchange drops a
// remembered one that no longer fits the attributes on show.
int CKOperate::sm_nLineStyle = -1;
// Raw state of check box 24. The handlers ask ckIsAttrOnly instead, because the selection command
// overrides it.
int CKOperate::sm_bAttrOnly = 0;
// Last kind chosen for a length measurement. For an angle the kind is split in two by
// ckRequestMeasure: 23 is kept as kind 3 with the switch at 1, while 3 is kept as kind 3 with the
// switch at 0.
int CKOperate::sm_nMeasureKindLen = 0;
int CKOperate::sm_nMeasureKindAng = 0;
int CKOperate::sm_bMeasureAngSw = 0;

namespace {

constexpr UINT kMsgLayerLocked = 3141;
// Offset between combo index and stored code: index 0 is code 17, and index 7, the highest that
// OnBarColorC accepts, is code 24.
constexpr int kBarColorCFirst = 17;
constexpr int kBarLayerMax = CZlPicInfo::kLayerCn;
// Commands that start the measure-reference command for a length and an angle.
constexpr int kCmdMeasureLength = 1567, kCmdMeasureAngle = 1568;

// The attribute values the bar shows: the command's attribute, else the drawing's defaults
// (line type - 1, colour, centre-line colour - 17, layer - 1, RC mode bit, pen - 1).
struct BarAttr {
    // The type, layer and pen fields are combo indexes, one below the stored codes. A stored 0
    // therefore becomes -1, which barStyleMatches takes as "no condition".
    int ltype = 0;
    MCOLOR color;
    int colorC = 0;
    int layer = 0;
    int rc = 0;
    int pen = 0;
};

// The command's own attribute wins over the drawing's defaults, so the controls show what the
// command will use. With neither an attribute nor a base the zero values of the struct remain.
BarAttr barAttr(CKOperate* op) {
    BarAttr a;
    CZlBase* base = op->ckGetBase();
    if (const _CZlEntAttr* attr = op->ckGetEntAttr(0)) {
        a.ltype = attr->m_byLType - 1;
        a.color = attr->m_mcColor1;
        a.colorC = attr->m_byColorC - kBarColorCFirst;
        a.layer = attr->m_wLayer - 1;
        a.rc = attr->m_wFlag & _CZlEntAttr::CLINE;
        a.pen = attr->m_byPen1 - 1;
    } else if (base) {
        CZlDef* def = base->thisDef();
        a.ltype = def->ckGetDefLType() - 1;
        a.color = def->ckGetDefColor();
        a.colorC = def->ckGetDefColorC() - kBarColorCFirst;
        a.layer = base->ckGetCurLayer() - 1;
        // Only bit 0x2 counts: mode 2 gives index 1 and mode 1 gives index 0, the reverse of what
        // OnBarRCMode stores.
        a.rc = (def->ckGetDefRCmode() & 0x2) ? 1 : 0;
        a.pen = def->ckGetDefPen() - 1;
    }
    return a;
}

QString barScaleText(const CZlEnv* env) {
    // Zero-filled, so the strlen below finds an end even if nothing is written into it.
    char scale[CZlEnv::kPScaleTextMax + 2] = {};
    env->ckGetPScale(nullptr, scale);
    return plat::toUnicode(QByteArrayView(scale, qsizetype(std::strlen(scale))));
}

// Reads the index of a combo or two-part button; false when it cannot be read or is below 0.
bool barReadIndex(CKOperate* op, UINT id, int* index) {
    int v = -1;
    // The second argument is the direction, here and in the other ckEx calls: 1 reads from the
    // control, 0 writes to it. The caller's index is left untouched on failure.
    if (!ckExComboIndex(op, 1, int(id), v) || v < 0) return false;
    *index = v;
    return true;
}

// Writes both controls of a pair (either may be missing).
void barWriteIndexPair(CKOperate* op, int a, int b, int value) {
    // The exchange works on a modifiable variable, so it is set afresh before the second call and
    // both controls get the same value.
    int v = value;
    ckExComboIndex(op, 0, a, v);
    v = value;
    ckExComboIndex(op, 0, b, v);
}

// Compares only what is set: colour index 0 and a negative pen, type or layer match any style, and
// a style with layer 0 fits every layer. The + 1 turns bar indexes back into stored codes, so pen
// index 2 needs a style with pen 3.
bool barStyleMatches(const CZlEnvLStyle& s, const BarAttr& a) {
    if (a.color.m_wIndex != 0 && !(s.m_mcColor == a.color)) return false;
    if (a.pen >= 0 && s.m_byPen != a.pen + 1) return false;
    if (a.ltype >= 0 && s.m_byLType != a.ltype + 1) return false;
    if (a.layer >= 0 && s.m_byLayer != 0 && s.m_byLayer != a.layer + 1) return false;
    return true;
}

} // namespace

// ---- the item table, the message map ----

const CKRBarItemDef* CKOperate::ckGetRBarDef() { return g_ckDefaultRBarDef; }
const CKRBarItemDef* CKOperate::ckGetSelRBarDef() { return nullptr; }

// The map is built on the first message and kept for the life of the command. An update query
// passes -1 to the notify scope, so it does not count as a control notification; the scope lasts
// until Dispatch has returned.
BOOL CKOperate::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    if (!m_pMsgMap) {
        m_pMsgMap = std::make_unique<CKOpMsgMap>();
        ckBuildMsgMap(*m_pMsgMap);
    }
    const CKBarNotifyScope notify(id, cmdUI ? -1 : code);
    return m_pMsgMap->Dispatch(id, code, cmdUI);
}

// Most attributes have two controls, for instance 98 and 133 for the line type, and both lead to
// one handler that learns from the id which one was used. Controls 156 and 157 send two codes: a
// selection changes the coordinate mode, a value enters a point. The lambdas may hold this because
// the command owns the map.
void CKOperate::ckBuildMsgMap(CKOpMsgMap& map) {
    constexpr int kSel = 1, kValue = 5;
    map.On(142, kSel, [this](UINT) { OnBarUnitLength(); })
        .On(143, kSel, [this](UINT) { OnBarUnitAngle(); })
        .On(141, kSel, [this](UINT) { OnBarPaperScale(); })
        .On(156, 157, kSel, [this](UINT id) { OnBarCoordMode(id); })
        .On(156, 158, kValue, [this](UINT id) { OnBarCoordEnter(id); })
        .On(138, kSel, [this](UINT) { OnBarLineStyle(); })
        .On(133, kSel, [this](UINT id) { OnBarLineType(id); })
        .On(98, kSel, [this](UINT id) { OnBarLineType(id); })
        .On(129, kSel, [this](UINT id) { OnBarColor(id); })
        .On(91, kSel, [this](UINT id) { OnBarColor(id); })
        .On(130, kSel, [this](UINT id) { OnBarColorC(id); })
        .On(92, kSel, [this](UINT id) { OnBarColorC(id); })
        .On(135, 136, kSel, [this](UINT id) { OnBarLayer(id); })
        .On(100, kSel, [this](UINT id) { OnBarLayer(id); })
        .On(132, kSel, [this](UINT id) { OnBarRCMode(id); })
        .On(97, kSel, [this](UINT id) { OnBarRCMode(id); })
        .On(134, kSel, [this](UINT id) { OnBarPen(id); })
        .On(99, kSel, [this](UINT id) { OnBarPen(id); })
        .On(109, 120, CN_COMMAND, [this](UINT id) { OnBarMeasure(id); })
        .On(24, CN_COMMAND, [this](UINT) { OnBarAttrOnly(); })
        .On(121, 128, CN_COMMAND, [this](UINT id) { OnBarQuickButton(id); })
        .OnUpdate(121, 128, [this](CCmdUI* ui) { OnUpdateBarQuickButton(ui); });
}

// ---- the property sheet ----

void CKOperate::ckPostSheetCode2() {
    if (!ckIsReady()) return;
    CKPropSheet::ckPostSheetMessage(m_pPropSheet, 0x20001, this);
    ckShowStatus();
}

// ---- the base exchange ----

void CKOperate::ckDoRBarExchange(CKRBarExchange* ex) {
    // Only the writing direction is handled here. Reading is left to the handlers, which fetch
    // their own control when it reports a change.
    if (!ex || ex->m_nDirection != 0 || !m_pBase) return;
    CZlEnv* env = m_pBase->ckGetCZlEnv();
    const BarAttr a = barAttr(this);
    // The remembered line style while it still matches, else the matching one.
    int style = sm_nLineStyle;
    // A negative index is never looked up, and a null result sends the code below to search for a
    // matching style.
    const CZlEnvLStyle* s = style >= 0 ? env->kGetLStyle(style) : nullptr;
    if (!s || !barStyleMatches(*s, a)) {
        style = env->kGetLStyleIndex(a.color, a.pen + 1, a.ltype + 1, a.layer + 1);
        sm_nLineStyle = style;
    }
    // Units, scale and coordinate mode are written only for the active document; the attributes
    // further down are written in either case.
    if (m_pDoc && m_pDoc == CZilDoc::s_ckGetActiveDocument()) {
        int unitLen = env->kGetUnitLenth(), unitAng = env->kGetUnitAngle();
        QString scale = barScaleText(env);
        ckDDXComboIndex(ex, 142, unitLen);
        ckDDXComboIndex(ex, 143, unitAng);
        ckDDXComboText(ex, 141, scale);
        int mode = ckGetLastCoordMode();
        for (int id : {156, 157}) {
            QString empty;
            ckDDXText(ex, id, empty);
            ckDDXComboIndex(ex, id, mode);
        }
    }
    // The exchange functions need modifiable variables, while the snapshot is const.
    int ltype = a.ltype, colorC = a.colorC, layer = a.layer, rc = a.rc, pen = a.pen;
    MCOLOR color = a.color;
    BOOL attrOnly = sm_bAttrOnly;
    ckDDXComboIndex(ex, 138, style);
    ckDDXComboIndex(ex, 98, ltype);
    ckDDXComboIndex(ex, 133, ltype);
    ckDDXColor(ex, 91, color);
    ckDDXColor(ex, 129, color);
    ckDDXComboIndex(ex, 92, colorC);
    ckDDXComboIndex(ex, 130, colorC);
    for (int id : {100, 135, 136}) ckDDXComboIndex(ex, id, layer);
    ckDDXComboIndex(ex, 97, rc);
    ckDDXComboIndex(ex, 132, rc);
    ckDDXComboIndex(ex, 99, pen);
    ckDDXComboIndex(ex, 134, pen);
    ckDDXCheck(ex, 24, attrOnly);
}

// ---- handlers ----

BOOL CKOperate::ckIsAttrOnly() const { return (sm_bAttrOnly && m_nCmdID != int(ID_SELECT)) ? 1 : 0; }

namespace {
// After a change of the drawing's defaults the document tells its command.
void barDefaultsChanged(CKOperate* op, int flags) {
    if (CZilDoc* doc = op->ckGetDoc()) doc->ckOnDefComStyleChx(flags);
}
} // namespace

void CKOperate::OnBarUnitLength() {
    int index = 0;
    if (!m_pBase || !barReadIndex(this, 142, &index)) return;
    CZlEnv* env = m_pBase->ckGetCZlEnv();
    // The old code and unit size must be read before the new unit is set. The recalculation needs
    // the old size to recognise texts that showed the measured value, and it is skipped when the
    // code turns out unchanged.
    const int oldCode = env->kGetUnitLenth();
    const double oldUnit = env->kGetUnitLenSize();
    env->kSetUnitLenth(index);
    // Value texts that showed the measured value in the old unit show it in the new one.
    if (env->kGetUnitLenth() != oldCode)
        if (CZlEntGrp* root = m_pBase->thisEntGrpRoot()) root->ckReCalcDimNewUnitBase(oldUnit, 0);
    ckRefreshPropSheet(1, 0);
    if (CZlEntGrp* grp = ckThisEntGrp()) grp->ckUpdateAllEnts(nullptr);
    if (m_pDoc) m_pDoc->UpdateAllViews(nullptr, ZLHINT_ALL, nullptr);
}

// Unlike a change of length unit, this recalculates no value texts; it only refreshes the sheet,
// the entities and the views.
void CKOperate::OnBarUnitAngle() {
    int index = 0;
    if (!m_pBase || !barReadIndex(this, 143, &index)) return;
    m_pBase->ckGetCZlEnv()->kSetUnitAngle(index);
    ckRefreshPropSheet(1, 0);
    if (CZlEntGrp* grp = ckThisEntGrp()) grp->ckUpdateAllEnts(nullptr);
    if (m_pDoc) m_pDoc->UpdateAllViews(nullptr, ZLHINT_ALL, nullptr);
}

// Accepts a text only if both the number and its reciprocal are finite, because the paper scale is
// stored as 1 / value. Zero fails, and so does 1e-310, whose reciprocal overflows a double. The
// value pointer may be null when only the check is wanted.
BOOL ckPaperScaleValue(const QString& text, double* value) {
    double v = 0.0;
    if (!strtoans(reinterpret_cast<const char16_t*>(text.utf16()), &v)) return 0;
    if (v == 0.0 || !std::isfinite(v) || !std::isfinite(1.0 / v)) return 0;
    if (value) *value = v;
    return 1;
}

void CKOperate::OnBarPaperScale() {
    QString text;
    if (!m_pBase || !ckExComboText(this, 1, 141, text)) return;
    QString t = text.trimmed();
    // A leading S is optional, so "S2" and "2" both give 2, and the text is stored without the
    // letter.
    if (t.startsWith(u'S') || t.startsWith(u's')) t.remove(0, 1);
    double value = 0.0;
    if (!ckPaperScaleValue(t, &value)) return;
    CZlEnv* env = m_pBase->ckGetCZlEnv();
    double old = 1.0;
    env->ckGetPScale(&old, nullptr);
    // Cut to the length that the buffer in barScaleText is sized for.
    const QByteArray bytes = plat::fromUnicode(t).left(CZlEnv::kPScaleTextMax);
    // The factor is the reciprocal of the typed number: "2" is passed as 0.5.
    env->ckSetPScale(-1, 1.0 / value, bytes.constData());
    env->ckOnNewEnv();
    // The factor is read back from the environment, so the ratio below rests on what is really in
    // force. Going from 0.5 to 0.25 gives 0.5, which is handed to the entities and multiplied into
    // the print scale.
    double now = 1.0;
    env->ckGetPScale(&now, nullptr);
    if (CZlEntGrp* grp = ckThisEntGrp()) {
        // An unchanged factor needs no rescaling, and an old factor of 0 would make the division
        // meaningless.
        if (now != old && old != 0.0) grp->coOnEnvPScaleChx(now / old);
        grp->coInvalidateTrim(3);
        grp->ckUpdateAllEnts(nullptr);
    }
    if (old != 0.0) env->m_dPrnScale *= now / old;
    ckSetModifiedFlag(1);
    if (m_pDoc) m_pDoc->UpdateAllViews(nullptr, ZLHINT_ALL, nullptr);
}

// Modes 0 to 3 are accepted. The mode is kept for later commands to show, and the partner control
// is set to match, since 156 and 157 display the same mode.
void CKOperate::OnBarCoordMode(UINT id) {
    int mode = -1;
    if (!barReadIndex(this, id, &mode) || mode > 3) return;
    ckSetLastCoordMode(mode);
    int other = mode;
    ckExComboIndex(this, 0, id == 156 ? 157 : 156, other);
}

void CKOperate::OnBarCoordEnter(UINT id) {
    // The bar's entry reports its two fields as 157 and 158; without it they are the status
    // bar's entry.
    int box = int(id);
    // 157 and 158 are ambiguous, so the presence of control 156 in the bar decides: if it exists
    // the point is read from 156, otherwise from 157.
    if (id != 156) box = ckGetRBarContainer(0) && tvui::GetDlgItem(ckGetRBarContainer(0), 156) ? 156 : 157;
    tagDVT2D point{0.0, 0.0};
    // Text that gives no point ends here, with the entry left as typed and no point sent to the
    // command.
    if (!ckExPoint(this, 1, box, point, TRUE)) return;
    ckOnOpecmdInc(5, &point);
    QString empty;
    // The entry is emptied and focused again after the command has taken the point, ready for the
    // next one.
    ckExText(this, 0, box, empty);
    ckSetFocusCtrl(box, 1);
}

// Only moves the display of control 138 to the style that fits the given attributes; neither the
// remembered style nor any attribute changes. Colour index 0, a negative pen or type and a layer
// below 1 stand for the drawing's current value.
void CKOperate::ckSelectLStyle(MCOLOR colour, int pen, int ltype, int layer) {
    if (!m_pBase) return;
    CZlDef* def = m_pBase->thisDef();
    if (colour.m_wIndex == 0) colour = def->ckGetDefColor();
    if (pen < 0) pen = def->ckGetDefPen();
    if (ltype < 0) ltype = def->ckGetDefLType();
    if (layer < 1) layer = m_pBase->ckGetCurLayer();
    int index = m_pBase->ckGetCZlEnv()->kGetLStyleIndex(colour, pen, ltype, layer);
    ckExComboIndex(this, 0, 138, index);
}

void CKOperate::OnBarLineStyle() {
    int index = -1;
    if (!m_pBase || !barReadIndex(this, 138, &index)) return;
    CZlEnv* env = m_pBase->ckGetCZlEnv();
    const CZlEnvLStyle* style = env->kGetLStyle(index);
    if (!style) return;
    CZlPicInfo* pic = m_pBase->ckGetCZlPicInfo();
    const int layer = style->m_byLayer;
    // Layer 0 means that the style names no layer, so the lock test is skipped and the current
    // layer stays as it is.
    if (layer > 0) {
        CZlLayer* rec = pic->ckGetLayer(layer);
        // Tested before anything is stored: a refused style leaves attributes, defaults and the
        // remembered index alone, and the control goes back to the remembered style.
        if (rec && rec->isLocked()) {
            ckShowCtrlMessage(kMsgLayerLocked, 138);
            int back = sm_nLineStyle;
            ckExComboIndex(this, 0, 138, back);
            return;
        }
        if (rec && (rec->m_byStatus & CZlLayer::ST_HIDDEN)) {
            // Display is switched by a zero-based index, while the style holds a layer number:
            // layer 5 is passed as 4.
            pic->ckSetLayerDisp(layer - 1, 1);
            if (CZlEntGrp* grp = ckThisEntGrp()) grp->ckReGetReg2D(nullptr, 0);
            if (m_pDoc) m_pDoc->UpdateAllViews(nullptr, ZLHINT_ALL, nullptr);
        }
    }
    sm_nLineStyle = index;
    const bool attrOnly = ckIsAttrOnly();
    CZlDef* def = m_pBase->thisDef();
    if (layer > 0 && layer != m_pBase->ckGetCurLayer() && m_pDoc) m_pDoc->UpdateAllViews(nullptr, ZLHINT_ALL, nullptr);
    // The command's attribute takes the style in both modes; the drawing's defaults follow only
    // when the attribute-only mode is off.
    if (_CZlEntAttr* attr = ckGetEntAttr(0)) {
        attr->m_mcColor1 = style->m_mcColor;
        attr->m_byPen1 = style->m_byPen;
        attr->m_byLType = style->m_byLType;
        if (layer > 0) attr->m_wLayer = WORD(layer);
    }
    if (!attrOnly) {
        def->ckSetDefColor(style->m_mcColor);
        def->ckSetDefPen(style->m_byPen);
        def->ckSetDefLType(style->m_byLType);
        if (layer > 0) pic->ckSetDefLayer(layer);
    }
    // Read again after the change, so the single controls show the values now in effect and not
    // simply those of the style. In attribute-only mode without a command attribute these are
    // still the drawing's defaults.
    const BarAttr a = barAttr(this);
    MCOLOR c = a.color;
    ckExColor(this, 0, 91, c);
    c = a.color;
    ckExColor(this, 0, 129, c);
    barWriteIndexPair(this, 99, 134, a.pen);
    barWriteIndexPair(this, 98, 133, a.ltype);
    barWriteIndexPair(this, 100, 135, a.layer);
    int layerIndex = a.layer;
    ckExComboIndex(this, 0, 136, layerIndex);
    if (!attrOnly) barDefaultsChanged(this, 0);
    else ckRefreshPropSheet(0, 1);
}

namespace {
// One attribute field changed in the bar: the command's attribute only, or the drawing's
// default (when it differs) and the attribute with it.
template <class ApplyAttr, class Differs, class ApplyDef>
void barChangeAttr(CKOperate* op, ApplyAttr applyAttr, Differs differs, ApplyDef applyDef) {
    _CZlEntAttr* attr = op->ckGetEntAttr(0);
    // In this mode the defaults stay as they are and the document is not told; only the property
    // sheet is refreshed to show the new attribute.
    if (op->ckIsAttrOnly()) {
        if (attr) applyAttr(*attr);
        op->ckRefreshPropSheet(0, 1);
        return;
    }
    if (!differs()) return;
    applyDef();
    // Both the default and the attribute are written before the document passes the change on, so
    // the command finds them already in agreement.
    if (attr) applyAttr(*attr);
    barDefaultsChanged(op, 0);
}
} // namespace

void CKOperate::OnBarLineType(UINT id) {
    int index = 0;
    if (!m_pBase || !barReadIndex(this, id, &index)) return;
    CZlDef* def = m_pBase->thisDef();
    // The combo counts from 0 and the stored code from 1, so the first entry is type 1.
    const BYTE lt = BYTE(index + 1);
    barChangeAttr(
        this, [lt](_CZlEntAttr& a) { a.m_byLType = lt; }, [&] { return def->ckGetDefLType() != lt; },
        [&] { def->ckSetDefLType(lt); });
    barWriteIndexPair(this, 98, 133, index);
    const BarAttr a = barAttr(this);
    // A different type may belong to a different line style, so the style control is matched again
    // from the attributes now in force.
    ckSelectLStyle(a.color, a.pen + 1, a.ltype + 1, a.layer + 1);
}

void CKOperate::OnBarColor(UINT id) {
    MCOLOR colour;
    // Colour index 0 stands for "no colour" in this code and is not accepted as a choice.
    if (!m_pBase || !ckExColor(this, 1, int(id), colour) || colour.m_wIndex == 0) return;
    CZlDef* def = m_pBase->thisDef();
    barChangeAttr(
        this, [&](_CZlEntAttr& a) { a.m_mcColor1 = colour; }, [&] { return !(def->ckGetDefColor() == colour); },
        [&] { def->ckSetDefColor(colour); });
    MCOLOR shown = colour;
    // The control that reported the change already shows the colour, so only its partner is
    // written.
    ckExColor(this, 0, id == 91 ? 129 : 91, shown);
    const BarAttr a = barAttr(this);
    ckSelectLStyle(a.color, a.pen + 1, a.ltype + 1, a.layer + 1);
}

// Works like the other attribute handlers but does not match the line style again, because a style
// holds no centre-line colour.
void CKOperate::OnBarColorC(UINT id) {
    int index = 0;
    if (!m_pBase || !barReadIndex(this, id, &index) || index > 7) return;
    CZlDef* def = m_pBase->thisDef();
    // Index 3 becomes code 20.
    const BYTE code = BYTE(index + kBarColorCFirst);
    barChangeAttr(
        this, [code](_CZlEntAttr& a) { a.m_byColorC = code; }, [&] { return def->ckGetDefColorC() != code; },
        [&] { def->ckSetDefColorC(code); });
    barWriteIndexPair(this, 92, 130, index);
}

void CKOperate::OnBarPen(UINT id) {
    int index = 0;
    if (!m_pBase || !barReadIndex(this, id, &index)) return;
    CZlDef* def = m_pBase->thisDef();
    const BYTE pen = BYTE(index + 1);
    barChangeAttr(
        this, [pen](_CZlEntAttr& a) { a.m_byPen1 = pen; }, [&] { return def->ckGetDefPen() != pen; },
        [&] { def->ckSetDefPen(pen); });
    barWriteIndexPair(this, 99, 134, index);
    const BarAttr a = barAttr(this);
    ckSelectLStyle(a.color, a.pen + 1, a.ltype + 1, a.layer + 1);
}

void CKOperate::OnBarRCMode(UINT id) {
    int index = 0;
    if (!m_pBase || !barReadIndex(this, id, &index)) return;
    CZlDef* def = m_pBase->thisDef();
    // The default is kept as mode 2 or 1, the attribute as the single CLINE bit. Setting or
    // clearing that bit leaves the other flags of the attribute alone.
    const int mode = index == 1 ? 2 : 1;
    barChangeAttr(
        this,
        [index](_CZlEntAttr& a) {
            a.m_wFlag = WORD(index == 1 ? (a.m_wFlag | _CZlEntAttr::CLINE) : (a.m_wFlag & ~_CZlEntAttr::CLINE));
        },
        [&] { return def->ckGetDefRCmode() != mode; }, [&] { def->ckSetDefRCMode(mode); });
    barWriteIndexPair(this, 97, 132, index);
}

void CKOperate::OnBarLayer(UINT id) {
    if (!m_pBase) return;
    CZlPicInfo* pic = m_pBase->ckGetCZlPicInfo();
    // A failed read is allowed here, unlike in the other handlers: the index stays -1 and a typed
    // text can still name the layer.
    int index = -1;
    ckExComboIndex(this, 1, int(id), index);
    // A typed text ("L12", "12") names the layer when it differs from the selected entry.
    auto* combo = qobject_cast<QComboBox*>(ckGetCtrlWnd(int(id)));
    if (combo && combo->isEditable() && (index < 0 || combo->currentText() != combo->itemText(index))) {
        QString text = combo->currentText().trimmed();
        if (text.isEmpty()) return;
        if (text.startsWith(u'L') || text.startsWith(u'l')) text.remove(0, 1);
        double v = 0.0;
        const bool read = strtoans(reinterpret_cast<const char16_t*>(text.utf16()), &v) != 0;
        // Written as a negated range test so that a NaN, which fails every comparison, is refused
        // too.
        if (!read || !(v >= 1.0 && v <= double(kBarLayerMax))) {
            // Read once more as an integer: a text that is no number is reported.
            int dummy = 0;
            try {
                // If the exchange refuses the text, the handler ends and leaves it in the control
                // for correction. A text that does read as an integer but is no valid layer, such
                // as 0, passes on and the layer in force is shown again.
                CKRBarExchange ex(this, 1, int(id));
                ckDDXInt(&ex, int(id), dummy, RBX_NORANGE);
            } catch (const CKRBarRefusal&) {
                return;
            }
            const int back = barAttr(this).layer;
            barWriteIndexPair(this, 100, 135, back);
            int b = back;
            ckExComboIndex(this, 0, 136, b);
            return;
        }
        // The fraction is dropped before the step to a zero-based index: "12" gives 11 and "2.7"
        // gives 1.
        index = int(v) - 1;
        barWriteIndexPair(this, 135, 136, index);
    }
    // Applies to typed and selected layers alike, so the layer number below lies between 1 and
    // kBarLayerMax.
    if (index < 0 || index >= kBarLayerMax) return;
    const int layer = index + 1;
    CZlLayer* rec = pic->ckGetLayer(layer);
    // A locked layer is refused before anything is stored, and all three layer controls return to
    // the layer in force. A layer without a record counts as neither locked nor hidden.
    if (rec && rec->isLocked()) {
        ckShowCtrlMessage(kMsgLayerLocked, int(id));
        const int back = barAttr(this).layer;
        barWriteIndexPair(this, 100, 135, back);
        int b = back;
        ckExComboIndex(this, 0, 136, b);
        return;
    }
    _CZlEntAttr* attr = ckGetEntAttr(0);
    if (ckIsAttrOnly()) {
        if (attr) attr->m_wLayer = WORD(layer);
        // With the defaults untouched, a hidden layer has to be switched on here, so that what the
        // command puts on it can be seen. The region is computed again before the views are
        // redrawn.
        if (rec && (rec->m_byStatus & CZlLayer::ST_HIDDEN)) {
            pic->ckSetLayerDisp(index, 1);
            if (CZlEntGrp* grp = ckThisEntGrp()) grp->ckReGetReg2D(nullptr, 0);
            if (m_pDoc) m_pDoc->UpdateAllViews(nullptr, ZLHINT_ALL, nullptr);
        }
        ckRefreshPropSheet(0, 1);
    } else {
        pic->ckSetDefLayer(layer);
        if (attr) attr->m_wLayer = WORD(layer);
        // The layer passes 1 here, where the other attribute handlers pass 0.
        barDefaultsChanged(this, 1);
    }
    barWriteIndexPair(this, 100, 135, index);
    int i = index;
    ckExComboIndex(this, 0, 136, i);
}

void CKOperate::OnBarAttrOnly() {
    BOOL on = sm_bAttrOnly;
    if (!ckExCheck(this, 1, 24, on)) return;
    sm_bAttrOnly = on ? 1 : 0;
    // Once attributes go to the defaults again, the document tells its command so that it can take
    // them up. Switching the mode on changes no default, so nothing is sent, except in the
    // selection command, where the mode has no effect.
    if (!ckIsAttrOnly()) barDefaultsChanged(this, 0);
}

void CKOperate::OnBarQuickButton(UINT id) {
    // Ids 121 to 128 become button indexes 0 to 7.
    if (m_pDoc) m_pDoc->ckOnQBtnExec(int(id) - 121);
}

void CKOperate::OnUpdateBarQuickButton(CCmdUI* cmdUI) {
    const int index = int(cmdUI->m_nID) - 121;
    QBtnInfo info;
    CZilApp* app = ckGetZilApp();
    // The info is looked at only after the application has filled it. A button whose command is -1
    // is unassigned; it is shown disabled and unchecked.
    const bool on = app && app->ckGetQBtnInfo(index, &info) && info.commandId != -1;
    cmdUI->Enable(on);
    cmdUI->SetCheck(on && m_pDoc ? m_pDoc->ckGetQBtnState(index) : 0);
}

// ---- measured values ----

void CKOperate::OnBarMeasure(UINT id) {
    QWidget* button = ckGetCtrlWnd(int(id));
    int kind = -1;
    int target = 0;
    if (button) {
        // A negative selection means that the button offers no kind; ckRequestMeasure then keeps
        // the kind used last.
        const LRESULT k = tvui::SendMessage(button, CB_GETCURSEL, 0, 0);
        kind = k >= 0 ? int(k) : -1;
        // The control just before the button receives the value.
        QWidget* container = button->parentWidget();
        QWidget* prev = nullptr;
        // The loop stops at the button, leaving in prev the control before it. A button that comes
        // first has no target, and the request is dropped.
        for (QWidget* w : tvui::GetDlgItems(container)) {
            if (w == button) break;
            prev = w;
        }
        target = prev ? tvui::GetDlgCtrlID(prev) : 0;
    } else {
        // Without a button window: the item before it in the command's table.
        UINT prev = 0;
        for (const CKRBarItemDef* r = ckGetRBarDef(); r && (r->code & RBC_MASK) != RBC_END; ++r) {
            const UINT code = r->code & RBC_MASK;
            if (code == id) break;
            // Labels and lower codes take no value, so the last real control before the button is
            // kept.
            if (code > RBC_LABEL) prev = code;
        }
        target = int(prev);
    }
    if (target == 0) return;
    // Of the ids 109 to 120 that arrive here, those from 116 up measure an angle. For id 120 the
    // kind is raised by 20, so 3 travels as 23 and ckRequestMeasure turns it into kind 3 with the
    // switch on.
    const int angle = id >= 116 ? 1 : 0;
    ckRequestMeasure(target & 0xFFF, 1, angle, (id == 120 && kind >= 0) ? kind + 20 : kind);
}

void CKOperate::ckRequestMeasure(int ctrl, int notify, int angle, int kind) {
    // While a finished value waits to be applied, a new request is ignored; otherwise it would
    // replace the control that the value is meant for.
    if (m_bMeasureReady) return;
    m_nMeasureCtrl = ctrl;
    m_nMeasureNotify = notify;
    if (kind >= 0) {
        if (angle) {
            sm_bMeasureAngSw = kind >= 20 ? 1 : 0;
            sm_nMeasureKindAng = kind >= 20 ? kind - 20 : kind;
        } else {
            sm_nMeasureKindLen = kind;
        }
    }
    // Posted, not run at once. The result comes back later through ckApplyMeasureValue, so the
    // target and the kind must be stored before this.
    ckPostCmdMessage(angle ? kCmdMeasureAngle : kCmdMeasureLength);
}

// Delivers a finished measurement to the control stored by ckRequestMeasure. A text takes
// precedence over the number, and an entry that the user has modified in the meantime is not
// overwritten.
void CKOperate::ckApplyMeasureValue() {
    if (!m_bMeasureReady) return;
    if (const int id = m_nMeasureCtrl) {
        QWidget* w = ckGetCtrlWnd(id);
        if (w && tvui::SendMessage(w, BM_GETCHECK, 0, 0) == 1) tvui::SendMessage(w, BM_SETCHECK, 0, 0);
        if (w && !ckbar::isModified(w)) {
            if (!m_strMeasure.isEmpty()) {
                QString text = m_strMeasure;
                ckExText(this, 0, id, text);
            } else {
                double v = m_dMeasure;
                ckExDouble(this, 0, id, v, TRUE);
            }
            // Writing the value does not count as user input, so the parent gets the notification
            // that the control would have sent, and the usual handler runs. The ready flag is
            // still set then, which keeps that handler from starting another measurement.
            if (m_nMeasureNotify && w->parentWidget())
                tvui::SendMessage(w->parentWidget(), WM_COMMAND, WPARAM(MAKELONG(WORD(id), WORD(m_nMeasureNotify))),
                                  reinterpret_cast<LPARAM>(w));
            QWidget* bar = ckGetRBarContainer(0);
            if (auto* combo = qobject_cast<QComboBox*>(bar ? tvui::GetDlgItem(bar, id) : nullptr)) {
                // If the list holds an entry equal to the rounded value, it becomes the selected
                // one; otherwise the written value stays. The tolerance is absolute: from 64
                // upwards neighbouring doubles lie further apart than 1e-14, so only an identical
                // number matches.
                const double want = kiRound(m_dMeasure, CKUi::sm_nDecL);
                for (int i = 0; i < combo->count(); ++i) {
                    double v = 0.0;
                    const QString t = combo->itemText(i);
                    if (strtoans(reinterpret_cast<const char16_t*>(t.utf16()), &v) && std::fabs(v - want) <= 1e-14) {
                        combo->setCurrentIndex(i);
                        break;
                    }
                }
            }
            ckUpdateRBar(1, 0);
        }
    }
    // Cleared even if the control was gone or modified, since ckRequestMeasure accepts nothing
    // while the flag is set.
    m_bMeasureReady = 0;
    m_nMeasureCtrl = 0;
    m_nMeasureNotify = 0;
}

// ---- the bar focus ----

void CKOperate::ckSetBarFocus(int forget) {
    if (QWidget::mouseGrabber()) return;
    if (CZilView* view = m_pDoc ? m_pDoc->ckGetActiveView() : nullptr)
        if (ckIsTextEditShown(view)) return;
    if (CKSheetFrame* sheet = m_pDoc ? m_pDoc->ckGetSheetFrame() : nullptr)
        if (sheet->ckIsVisible()) return;
    if (forget) m_hFocusCtrl = nullptr;
    QWidget* bar = ckGetRBarContainer(0);
    QWidget* pane14 = ckGetPane14();
    QWidget* status = ckGetStatusBar();
    QWidget* focus = QApplication::focusWidget();
    QWidget* w = focus;
    // Looks at the focused widget and up to five of its parents. If one is the bar, the pane or
    // the status bar, the user is already in an entry; that control is remembered and the focus
    // stays put.
    for (int level = 0; w && level <= 5; ++level, w = w->parentWidget()) {
        if ((bar && w == bar) || (pane14 && w == pane14) || (!forget && status && w == status)) {
            m_hFocusCtrl = focus;
            return;
        }
        if (level > 0 && (dynamic_cast<CZilView*>(w) || dynamic_cast<CorRubberBar*>(w))) break;
    }
    QWidget* target = nullptr;
    // A remembered control is used only while it can take input; failing that, the first usable
    // control of the bar that Tab can reach.
    if (m_hFocusCtrl && m_hFocusCtrl->isVisible() && m_hFocusCtrl->isEnabled()) {
        target = m_hFocusCtrl;
    } else if (bar) {
        for (QWidget* c : tvui::GetDlgItems(bar)) {
            if (c->isVisible() && c->isEnabled() && (c->focusPolicy() & Qt::TabFocus) == Qt::TabFocus) {
                target = c;
                break;
            }
        }
    }
    if (target)
        target->setFocus(Qt::OtherFocusReason);
    else if (!ckSetFocusCtrl(156, 1))
        ckSetFocusCtrl(157, 1);
    // The remembered control serves once; the next call finds the focus anew.
    m_hFocusCtrl = nullptr;
}

// ---- value commands ----

void CKOperate::ckSetCmdValue(int index, double value, int mode) {
    (void)value;
    (void)mode;
    // Indexes 500 to 519 select line styles 0 to 19, so 503 is style 3; others are ignored.
    if (index < 500 || index > 519) return;
    int style = index - 500;
    // The style goes into the control first because OnBarLineStyle reads its index from there. A
    // command whose bar lacks the control changes nothing.
    if (!ckExComboIndex(this, 0, 138, style)) return;
    OnBarLineStyle();
}
