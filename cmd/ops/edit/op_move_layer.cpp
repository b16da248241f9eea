/*
 * Runs a selection's change of layer as a two-stage click command instead of the base-point and
 * destination steps of CKOpMove. Bar handlers and entity picks both end in m_nTarget, and
 * ckHasTarget decides what the next click means: choose a layer, or carry out the edit. Handlers
 * that read the bar take their value back from the control, so code that sets a mode itself writes
 * the control first. ckDoMoveLayer checks locks, range and hidden layers before the entity group
 * changes anything, and ckStepMove then refreshes the views and drops the target.
 */
#include "cmd/ops/edit/op_move_layer.h"

#include "cmd/app/cmd_table.h"
#include "cmd/app/doc.h"
#include "cmd/ops/bars/rbar_item_def.h"
#include "cmd/ops/core/cmd_pack.h"
#include "cmd/ops/core/op_msg_map.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "cmd/ops/edit/op_xform_util.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/hints.h"
#include "db/core/int_array.h"
#include "db/core/pic_info.h"
#include "res/zil_res.h"
#include "ui/frame/cmd_target.h"
#include "ui/kit/kit_wnd.h"

#include <QRegularExpression>

namespace {

// These item numbers tie the bar tables, the exchange functions and the message map together, so a
// change here reaches all three.
constexpr int kLayItemMode = 41, kLayItemLayer = 137, kLayItemShift = 25;
constexpr int kLayChange = 1;
// Status bar command that refreshes the style information of the main window.
constexpr UINT kLayUpdateStyleInfo = 2091;
constexpr int kMlayMsgLocked = 3141, kMlayMsgRange = 3142;

#define TVAN_LAY_BAR(button, bitmap, tip)                                                                             \
    {button, 0, 0, 0, rbBitmap(bitmap), tip}, {1, 8, 0, 0, {}, nullptr},                                            \
        {kLayItemMode, 48, 0, 0, rbText(u"指定ﾚｲﾔ\nｱｸﾃｨﾌﾞﾚｲﾔ\n空ﾚｲﾔ"), nullptr}, {kLayItemLayer, 44, 0, 0, {}, nullptr}, \
        {1, 8, 0, 0, {}, nullptr}, {kLayItemShift, 44, 0, 0, rbText(u"平行移動"), nullptr}, {0, 0, 0, 0, {}, nullptr}
// The first button shows the mode to switch to, not the current one: the copy bar carries button
// 52 with the tip for move, the move bar button 51 with the tip for copy.
const CKRBarItemDef kLayBarCopy[] = {TVAN_LAY_BAR(52, 9116, u"移動")};
const CKRBarItemDef kLayBarMove[] = {TVAN_LAY_BAR(51, 9118, u"コピー")};
#undef TVAN_LAY_BAR

// The first argument is the copy flag; an empty argument list gives the move form.
const CKOpMakerRegistration kRegMoveLayer("CKOpMoveLayer", [](const std::vector<int>& args) -> CKOperate* {
    return new CKOpMoveLayer(args.empty() ? 0 : args[0]);
});

} // namespace

CKOpMoveLayer::CKOpMoveLayer(int copy) : CKOpMove(copy, 0) {}

// The layer status is reset only once the base class has accepted the command; a failed base
// initialization ends here with 0.
BOOL CKOpMoveLayer::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                                 unsigned autoFlags) {
    if (!CKOpMove::ckInitialize(doc, srcDoc, base, cmdId, pointMax, autoFlags)) return 0;
    if (CZlEntGrp* grp = ckThisEntGrp()) grp->ckReSetLayerStatus();
    return 1;
}

// Without a target the prompt asks for a layer or an entity; with one it asks for confirmation.
// The first arg call fills the layer number and the second the verb, in the order of the %1 and %2
// markers.
void CKOpMoveLayer::ckGetStepMessage(QString& text) {
    const QString verb = m_bCopy ? QStringLiteral("コピー") : QStringLiteral("移動");
    if (!ckHasTarget()) {
        text = QStringLiteral("%1先のﾚｲﾔ､又は要素を指定してください。").arg(verb);
        return;
    }
    static const char16_t* const forms[] = {u"レイヤ「%1」へ%2してよろしいですか？",
                                            u"アクティブレイヤ「%1」へ%2してよろしいですか？",
                                            u"空きレイヤ「%1」へ%2してよろしいですか？"};
    // An out-of-range mode falls back to the first form, which keeps the array index valid.
    const int mode = m_nTargetMode >= 0 && m_nTargetMode <= 2 ? m_nTargetMode : 0;
    text = QString::fromUtf16(forms[mode]).arg(m_nTarget).arg(verb);
    if (m_nPicked >= 0) text.prepend(QStringLiteral("要素の"));
}

// While no target is set, an entity under the mouse sets the navigation flag, since a click there
// would pick its layer. With a target, or over empty space, the base class takes over.
void CKOpMoveLayer::ckClearNaviState() {
    CZlEntGrp* grp = ckThisEntGrp();
    int index = -1;
    tagDVT2D at = m_vtMouse;
    if (!ckHasTarget() && grp && grp->ckNaviSelectObj(0, &at, &index, 1, 0, 0, nullptr, 0) && index >= 0) {
        m_navi.m_uNaviEnt = 256;
        return;
    }
    CKOpMove::ckClearNaviState();
}

// Only the shift option goes through the pack; the base class is not called, so its move
// parameters are not exchanged.
int CKOpMoveLayer::ckOnCmdParam(CKCmdPack* pack) {
    if (!pack) return 0;
    pack->ckExchangeInt(0, m_bShift, 0, 1, 0);
    return 1;
}

void CKOpMoveLayer::ckSetCmdValue(int index, double value, int mode) {
    switch (index) {
    case 101:
    case 102: OnBarCopyToggle(); return;
    case 110:
    case 111:
    case 112: {
        int m = index - 110;
        // The combo is written first because OnBarTargetMode reads the mode back from it;
        // otherwise a stale selection would overwrite the new mode.
        ckExComboIndex(this, 0, kLayItemMode, m);
        m_nTargetMode = index - 110;
        OnBarTargetMode();
        return;
    }
    case 113: {
        m_bShift = m_bShift ? 0 : 1;
        BOOL on = m_bShift;
        // The flipped state goes to the check box before OnBarShift reads it back, so the flip
        // survives.
        ckExCheck(this, 0, kLayItemShift, on);
        OnBarShift();
        return;
    }
    default: CKOpMove::ckSetCmdValue(index, value, mode);
    }
}

void CKOpMoveLayer::ckUpdateCmdUI(int index, CCmdUI* cmdUI) {
    if (!cmdUI) return;
    switch (index) {
    case 101: cmdUI->SetCheck(m_bCopy ? 1 : 0); return;
    case 102: cmdUI->SetCheck(m_bCopy ? 0 : 1); return;
    case 110:
    case 111:
    case 112: cmdUI->SetCheck(m_nTargetMode == index - 110 ? 1 : 0); return;
    case 113: cmdUI->SetCheck(m_bShift ? 1 : 0); return;
    default: CKOpMove::ckUpdateCmdUI(index, cmdUI);
    }
}

const CKRBarItemDef* CKOpMoveLayer::ckGetRBarDef() { return m_bCopy ? kLayBarCopy : kLayBarMove; }

void CKOpMoveLayer::ckDoRBarExchange(CKRBarExchange* ex) {
    // Calls CKOperate directly and skips the exchange of CKOpMove, whose settings have no items on
    // this bar.
    CKOperate::ckDoRBarExchange(ex);
    ckDDXComboIndex(ex, kLayItemMode, m_nTargetMode);
    // List items count from 0 and layers from 1, so layer 5 is item 4; -1 stands for no target.
    int item = ckHasTarget() ? m_nTarget - 1 : -1;
    ckDDXComboIndex(ex, kLayItemLayer, item, RBX_WRITEONLY);
    // When the bar is being filled and there is no target, the layer text is blanked too, so no
    // earlier number stays in the field.
    if (ex->m_nDirection == 0 && !ckHasTarget()) {
        QString empty;
        ckExComboText(this, 0, kLayItemLayer, empty);
    }
    BOOL shift = m_bShift;
    ckDDXCheck(ex, kLayItemShift, shift);
    if (ex->m_nDirection == 1) m_bShift = shift ? 1 : 0;
    opxform::exchangeCopy(*this, ex);
}

// Draws nothing and reports success: a layer change leaves the geometry in place, so there is no
// frame to preview.
BOOL CKOpMoveLayer::ckDrawMoveFrame(CKDC& dc) {
    (void)dc;
    return 1;
}

int CKOpMoveLayer::ckFirstEmptyLayer() {
    if (!m_pBase) return -1;
    // The status is reset before the loop because the choice depends on the m_byUsed flags of the
    // layers.
    if (CZlEntGrp* grp = ckThisEntGrp()) grp->ckReSetLayerStatus();
    CZlPicInfo* info = m_pBase->ckGetCZlPicInfo();
    for (int n = 1; n <= CZlPicInfo::kLayerCn; ++n) {
        const CZlLayer* l = info->ckGetLayer(n);
        if (l && !l->m_byUsed && !l->isLocked()) return n;
    }
    return -1;
}

// Forgets the target and the picked entity but keeps m_nTargetMode, so the next click is again a
// pick.
void CKOpMoveLayer::ckClearTarget(BOOL clearCombo) {
    m_nTarget = -1;
    m_nPicked = -1;
    if (clearCombo) {
        QString empty;
        ckExComboText(this, 0, kLayItemLayer, empty);
    }
}

void CKOpMoveLayer::OnBarCopyToggle() {
    opxform::toggleCopy(*this);
    ckShowStatus();
}

// Derives the target from the mode: 1 and 2 find a layer at once, 0 waits for a typed layer or a
// click. If the combo can't be read or gives a value outside 0 to 2, the current mode stays. A
// picked entity is forgotten in each case.
void CKOpMoveLayer::OnBarTargetMode() {
    int mode = m_nTargetMode;
    if (ckExComboIndex(this, 1, kLayItemMode, mode) && mode >= 0 && mode <= 2) m_nTargetMode = mode;
    m_nPicked = -1;
    switch (m_nTargetMode) {
    case 1: m_nTarget = m_pBase ? m_pBase->ckGetCZlPicInfo()->ckGetCurLayer() : -1; break;
    case 2: m_nTarget = ckFirstEmptyLayer(); break;
    default: m_nTarget = -1; break;
    }
    // Reduces any result outside 1 to 255 to the single value -1.
    if (!ckHasTarget()) m_nTarget = -1;
    ckUpdateRBar(0, kLayItemLayer);
    ckShowStatus();
}

void CKOpMoveLayer::OnBarLayer() {
    QString text;
    ckExComboText(this, 1, kLayItemLayer, text);
    text = text.trimmed();
    if (text.isEmpty()) {
        // An empty layer field asks for the first empty layer.
        m_nTargetMode = 2;
        int mode = 2;
        // Keeps the combo in step, as OnBarTargetMode reads the mode from there.
        ckExComboIndex(this, 0, kLayItemMode, mode);
        OnBarTargetMode();
        return;
    }
    // Accepts a bare number or one led by L, so "12", "L12" and "l 12" all give layer 12.
    static const QRegularExpression number(QStringLiteral("^[Ll]?\\s*([0-9]+)$"));
    const auto match = number.match(text);
    int layer = -1;
    if (match.hasMatch()) {
        bool ok = false;
        layer = match.captured(1).toInt(&ok);
        if (!ok || layer < 1 || layer > CZlPicInfo::kLayerCn) {
            // The integer exchange of the field refuses it and says why.
            int v = 0;
            ckExInt(this, 1, kLayItemLayer, v);
            return;
        }
    } else {
        // Text that isn't a layer number is resolved through the selected list item; item 4
        // becomes layer 5. Without a selection the target stays as it was.
        int item = -1;
        if (!ckExComboIndex(this, 1, kLayItemLayer, item) || item < 0) return;
        layer = item + 1;
    }
    const CZlLayer* l = m_pBase ? m_pBase->ckGetCZlPicInfo()->ckGetLayer(layer) : nullptr;
    // A locked layer is refused with a message, and the old target is dropped along with the field
    // text.
    if (l && l->isLocked()) {
        ckShowCtrlMessage(kMlayMsgLocked, kLayItemLayer);
        ckClearTarget(1);
        return;
    }
    m_nTarget = layer;
    m_nPicked = -1;
    ckUpdateRBar(0, kLayItemLayer);
    ckShowStatus();
}

void CKOpMoveLayer::OnBarShift() {
    BOOL on = m_bShift;
    if (ckExCheck(this, 1, kLayItemShift, on)) m_bShift = on ? 1 : 0;
}

// Handles both stages. Without a target the click only tries to pick an entity's layer; with one,
// any click confirms, wherever it lands. Each path ends in CKOpSeledEdit::ckOnStep, bypassing the
// point handling of CKOpMove.
int CKOpMoveLayer::ckStepMove() {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp || !m_pBase) return CKOpSeledEdit::ckOnStep();
    if (!ckHasTarget()) {
        int index = -1;
        tagDVT2D at = m_vtInput;
        m_nPicked = -1;
        if (grp->ckNaviSelectObj(0, &at, &index, 1, 0, 0, nullptr, 0) && index >= 0) {
            CZlEnt* e = grp->ckGetEntAt(index);
            const CZlLayer* l = e ? m_pBase->ckGetCZlPicInfo()->ckGetLayer(e->m_wLayer) : nullptr;
            if (l && l->isLocked()) {
                ckShowCtrlMessage(kMlayMsgLocked, kLayItemLayer);
                ckClearTarget(1);
            } else if (e && e->m_wLayer >= 1 && e->m_wLayer <= 255) {
                // The picked index is kept beside the layer because the step message words a
                // picked target differently. Mode 0 replaces whatever mode the bar had, as the
                // layer now comes from the entity.
                m_nPicked = index;
                m_nTarget = e->m_wLayer;
                m_nTargetMode = 0;
                ckUpdateRBar(0, 0);
            }
        }
        return CKOpSeledEdit::ckOnStep();
    }
    // The refresh runs only when the edit reports a change; a refused or declined edit skips it.
    if (ckDoMoveLayer()) {
        ckSetModifiedFlag(1);
        grp->ckReSetLayerStatus();
        m_pDoc->ckChangePropSheet(0, 1);
        if (QWidget* frame = m_pDoc->ckGetMainFrameWnd()) tvui::SendMessage(frame, WM_COMMAND, kLayUpdateStyleInfo, 0);
        m_pBase->ckSetFilterDisp();
        grp->ckReGetReg2D(nullptr, 0);
        m_pDoc->UpdateAllViews(nullptr, ZLHINT_ALL, nullptr);
    }
    // The target is dropped after success and refusal alike, so another edit needs a fresh choice
    // of layer and can't repeat on a stray click.
    m_nTargetMode = 0;
    m_nTarget = -1;
    m_nPicked = -1;
    ckUpdateRBar(0, 0);
    return CKOpSeledEdit::ckOnStep();
}

int CKOpMoveLayer::ckDoMoveLayer() {
    CZlEntGrp* grp = ckThisEntGrp();
    CZlPicInfo* info = m_pBase ? m_pBase->ckGetCZlPicInfo() : nullptr;
    CKIntAr sel;
    // An empty selection ends here with 0, before any question is asked.
    if (!grp || !info || grp->ckSortGetSelAr(sel) < 1) return 0;
    int low = 0;
    bool hidden = false;
    // The shift form needs the lowest and highest layer of the selection. A locked source layer
    // stops it, for copying as well as moving.
    if (m_bShift) {
        int lo = 256, hi = 0;
        bool locked = false;
        for (int i = 0; i < sel.ckGetCn(); ++i) {
            CZlEnt* e = grp->ckGetEntAt(sel.ckGetAt(i));
            if (!e) continue;
            lo = std::min<int>(lo, e->m_wLayer);
            hi = std::max<int>(hi, e->m_wLayer);
            const CZlLayer* l = info->ckGetLayer(e->m_wLayer);
            if (l && l->isLocked()) locked = true;
        }
        if (locked) {
            ckShowCtrlMessage(kMlayMsgLocked, kLayItemLayer);
            ckClearTarget(1);
            return 0;
        }
        // The lowest layer lands on the target and the others keep their distance: with layers 3
        // and 5 and target 10 the offset is 7, giving 10 and 12. If the highest would pass the
        // last layer, the whole edit is refused.
        const int offset = m_nTarget - lo;
        if (hi + offset > CZlPicInfo::kLayerCn || lo + offset < 1) {
            ckShowCtrlMessage(kMlayMsgRange, kLayItemLayer);
            ckClearTarget(1);
            return 0;
        }
        bool destLocked = false;
        // Looks at the destination of each entity, since the spread can touch several layers; one
        // locked or hidden layer is enough to raise the question.
        for (int i = 0; i < sel.ckGetCn(); ++i) {
            CZlEnt* e = grp->ckGetEntAt(sel.ckGetAt(i));
            const CZlLayer* l = e ? info->ckGetLayer(e->m_wLayer + offset) : nullptr;
            if (!l) continue;
            if (l->isLocked()) destLocked = true;
            if (l->m_byStatus & CZlLayer::ST_HIDDEN) hidden = true;
        }
        // Any answer but yes cancels the edit before the database is touched.
        if (destLocked && _ZilMessageBox(m_bCopy ? 3145 : 3144, MB_YESNO | MB_ICONQUESTION) != IDYES) return 0;
        low = lo;
    } else {
        const CZlLayer* l = info->ckGetLayer(m_nTarget);
        hidden = l && (l->m_byStatus & CZlLayer::ST_HIDDEN);
    }
    int show = 1;
    // Declining here does not cancel: the edit goes on with show set to 0.
    if (hidden && _ZilMessageBox(m_bCopy ? 3139 : 3138, MB_YESNO | MB_ICONQUESTION) != IDYES) show = 0;
    // With shift this is the offset, 10 - 3 = 7 in the example above; without it low is still 0,
    // so it is the target layer itself. The shift flag passed along tells the group which one it
    // gets.
    const int layer = m_nTarget - low;
    return m_bCopy ? grp->ckCmdCopyLayer(layer, m_bShift, show, 0, nullptr)
                   : grp->ckCmdMoveLayer(layer, m_bShift, show, 0, nullptr);
}

// Buttons 51 and 52 share one toggle, as each bar shows just one of them. The handlers capture
// this, so the map must not be used after the command is gone.
void CKOpMoveLayer::ckBuildMsgMap(CKOpMsgMap& map) {
    map.On(51, CN_COMMAND, [this](UINT) { OnBarCopyToggle(); })
        .On(52, CN_COMMAND, [this](UINT) { OnBarCopyToggle(); })
        .On(kLayItemMode, kLayChange, [this](UINT) { OnBarTargetMode(); })
        .On(kLayItemLayer, kLayChange, [this](UINT) { OnBarLayer(); })
        .On(kLayItemShift, CN_COMMAND, [this](UINT) { OnBarShift(); });
    CKOpMove::ckBuildMsgMap(map);
}
