/*
 * Turns the selected entities into a block, a dynamic symbol or a symbol file, as the command
 * number asks. m_nPoint carries the command through member picks, outline loop, base point and
 * name; during the first two steps most input goes on to the selection base class. Once m_vtBase
 * is set, one of three worker methods builds the result and reports 1 or 0 to ckFinishName, which
 * ends the command or returns to the base point. ckMaskSelection has to fill m_regSel beforehand,
 * because the on-screen frame and the symbol file's head both take the extent from it.
 */
#include "cmd/ops/edit/op_save_symb.h"

#include "cmd/app/cmd_table.h"
#include "cmd/app/doc.h"
#include "cmd/app/view.h"
#include "cmd/ops/bars/rbar_item_def.h"
#include "cmd/ops/core/cmd_pack.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/head_rec.h"
#include "db/core/hints.h"
#include "db/core/pic_info.h"
#include "db/draw/dc.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/file/native/file_att.h"
#include "db/geom/ptrk_grp.h"
#include "db/special/block.h"
#include "db/special/symb.h"
#include "platform/atomic_file.h"
#include "platform/file.h"
#include "platform/fs_kind.h"
#include "platform/msgbox.h"
#include "platform/regular_file.h"
#include "res/zil_res.h"
#include "ui/files/file_dialog.h"
#include "ui/settings/ui_file_ops.h"
#include "ui/settings/ui_paths.h"
#include "ui/kit/kit_wnd.h"
#include "ui/kit/win_msg.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

// Index into the scale texts of the block bar: 0 automatic, 1 dimension values follow the scale, 2
// dimension values are kept. Being static, it outlives the command, so the next block starts with
// the last choice.
int CKOpSaveSymb::sm_nScaleMode = 0;
BOOL CKOpSaveSymb::sm_bMergeSwitch = 0;

namespace {

// Notifications of the bar: a combo's new value; the name field's change and its end (Enter
// moves the focus on).
constexpr int kSymbNotify = 1;
constexpr int kSymbNameChange = 0x0300;
constexpr int kSymbNameDone = 0x0200;
constexpr int kSymbNameEnter = 5;
// ckOnInputTermpoint refuses a loop with more elements than this: 100 passes, 101 brings message
// 3050.
constexpr int kSymbOutlineMax = 100;
constexpr DWORD kSymbBlkModeDetail = 0x110000;

// Bar tables, data exchange and message handlers meet only through these numbers, so an item's id
// must be the same in all of them. kSymbCmdMerge is a command id and stands in none of the tables
// below.
enum SymbBarItem : int {
    kSymbItemName = 31,
    kSymbItemPlace = 41,
    kSymbItemScale = 42,
    kSymbItemKind = 43,
    kSymbItemLayer = 135,
    kSymbItemOutline = 179,
    kSymbItemFilter = 181,
    kSymbItemEnd = 189,
    kSymbCmdMerge = 25
};

// The position of a text in a combo is the stored value. For the outline method 0 is the automatic
// loop, 1 the trace, 2 the partial pick and 3 the release of a loop; ckGetSelMethod and
// ckIsRemoveMode test these numbers, so reordering the texts would change what each one does.
const CKRBarItemDef kSymbOutlineBar[] = {
    {kSymbItemOutline, 76, 0, 0, rbText(u"自動閉ﾙｰﾌﾟ選択\nﾄﾚｰｽ閉ﾙｰﾌﾟ選択\n要素部分選択\n閉ﾙｰﾌﾟ解除"), nullptr},
    {kSymbItemFilter, 34, 0, 0, rbText(u"実・仮\n実\n仮"), u"実仮フィルタ"},
    {1, 8, 0, 0, {}, nullptr},
    {kSymbItemEnd, 40, 0, 0, rbText(u"終\u3000了"), nullptr},
    {0, 0, 0, 0, {}, nullptr}};

// The kind texts follow m_nBlockKind (0 block, 1 detail block) and the scale texts follow
// sm_nScaleMode, so their order is fixed too.
const CKRBarItemDef kSymbBlockBar[] = {
    {97, 20, 0, 0, {}, nullptr},
    {kSymbItemLayer, 30, 0, 0, {}, nullptr},
    {1, 8, 0, 0, {}, nullptr},
    {4, 0, 0, 0, rbText(u"名前:"), nullptr},
    {kSymbItemName, 60, 0x1008, 0, {}, u"名前入力"},
    {1, 8, 0, 0, {}, nullptr},
    {4, 0, 0, 0, rbText(u"ブロック種類:"), nullptr},
    {kSymbItemKind, 70, 0, 0, rbText(u"ブロック\n詳細図ブロック"), nullptr},
    {1, 8, 0, 0, {}, nullptr},
    {4, 0, 0, 0, rbText(u"倍率伸縮モード:"), nullptr},
    {kSymbItemScale, 54, 0, 0, rbText(u"自動\n寸法値連動\n寸法値維持"), nullptr},
    {0, 0, 0, 0, {}, nullptr}};

const CKRBarItemDef kSymbLayerBar[] = {{kSymbItemLayer, 30, 0, 0, {}, nullptr}, {0, 0, 0, 0, {}, nullptr}};

// The placement texts stand for m_nPlaceMode 0 up, 1 normal and 2 down, which ckMakeDynaSymb turns
// into mode bits.
const CKRBarItemDef kSymbDynaBar[] = {
    {kSymbItemLayer, 30, 0, 0, {}, nullptr},
    {1, 8, 0, 0, {}, nullptr},
    {4, 0, 0, 0, rbText(u"配置モード:"), nullptr},
    {kSymbItemPlace, 44, 0, 0, rbText(u"上配置\n通常配置\n下配置"), u"配置モード"},
    {1, 8, 0, 0, {}, nullptr},
    {4, 0, 0, 0, rbText(u"名前:"), nullptr},
    {kSymbItemName, 60, 0x1008, 0, {}, u"名前入力"},
    {0, 0, 0, 0, {}, nullptr}};

// A namespace-scope object, so the maker is registered during static initialisation, under the
// same string that ckClassName returns. The maker ignores its list argument; the command number
// arrives later through ckInitialize.
const CKOpMakerRegistration kRegSaveSymb("CKOpSaveSymb",
                                         [](const std::vector<int>&) -> CKOperate* { return new CKOpSaveSymb(); });

// The drawing head's values a symbol file must not carry or that the registration sets; put
// back whatever way the registration ends.
struct SymbHeadKeep {
    // Takes its copies on construction, so it has to be created before the first head field is
    // changed.
    explicit SymbHeadKeep(CZlBase& b)
        : base(b), att(b.theZlFileAtt()), prop(b.m_prop), target(b.m_iRevTarget), ref(b.theZlRef()) {}
    // The attributes go back as one record, so the current m_iUpdated is lifted out first and put
    // in again. The update date set for the symbol write therefore stays in the drawing's head,
    // while the other attributes return to their earlier values.
    ~SymbHeadKeep() {
        CZlFileAtt& now = base.theZlFileAtt();
        const int32_t updated = now.m_iUpdated;
        now = att;
        now.m_iUpdated = updated;
        base.m_prop = prop;
        base.m_iRevTarget = target;
        base.theZlRef() = ref;
    }
    // A copy would run the restore a second time and could overwrite head values changed in
    // between.
    SymbHeadKeep(const SymbHeadKeep&) = delete;
    SymbHeadKeep& operator=(const SymbHeadKeep&) = delete;
    // Held by reference, so the base must outlive this object.
    CZlBase& base;
    CZlFileAtt att;
    CZlProp prop;
    int target;
    CZlRef ref;
};

} // namespace

// Puts the extent in its starting state. Later readers use m_regSel only when vmax.x >= vmin.x.
CKOpSaveSymb::CKOpSaveSymb() { m_regSel.kPreReg(); }

// Restoring here covers a cancelled command as well as a finished one. The flag keeps the initial
// zeros from being written to the document when ckInitialize saved nothing.
CKOpSaveSymb::~CKOpSaveSymb() {
    if (m_bSavedDocSel && m_pDoc) {
        m_pDoc->m_nSelRealVirtual = m_nSavedRealVirtual;
        m_pDoc->m_nSelKind = m_nSavedSelKind;
    }
}

BOOL CKOpSaveSymb::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                                unsigned autoFlags) {
    // The is...() tests below read m_nCmdID, which this class does not assign itself, so the base
    // class has to take in the command number first.
    if (!CKOpExSelK::ckInitialize(doc, srcDoc, base, cmdId, pointMax, autoFlags)) return 0;
    if (isBlock() && base) m_attr.ckLoadDefAttr(base, 0xffff);
    m_nOutlineMethod = 0;
    m_nOutlineFilter = 0;
    // The outline commands make their own member picks, so they start with the document's filter
    // and selection kind at 0. The old values must be copied before the clearing, or the
    // destructor would write zeros back.
    if (isWithOutline() && doc) {
        m_nSavedRealVirtual = doc->m_nSelRealVirtual;
        m_nSavedSelKind = doc->m_nSelKind;
        m_bSavedDocSel = 1;
        doc->m_nSelRealVirtual = 0;
        doc->m_nSelKind = 0;
    }
    m_nPoint = isWithOutline() ? kStepMembers : kStepBase;
    // A block made inside a block under edit follows that block's scale behaviour and kind.
    if (isBlock()) {
        CZlEntGrp* grp = ckThisEntGrp();
        // Only a group other than the root is asked for its parent entity. A null owner leaves the
        // scale mode and the kind as they were.
        if (CZlBlock* owner = grp && base && grp != base->thisEntGrpRoot() ? CZlBlock::s_ckAsBlock(grp->thisEntPa())
                                                                          : nullptr) {
            // An owner with fixed dimensions gives mode 2, any other owner mode 1; the automatic
            // mode 0 is not chosen here. The shared static is overwritten, so the value also holds
            // for later block commands.
            sm_nScaleMode = owner->coIsBlkDimFix() ? 2 : 1;
            if (owner->coIsBlkDetail()) m_nBlockKind = 1;
        }
    }
    return 1;
}

void CKOpSaveSymb::ckMaskSelection() {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp) return;
    CKDReg2D reg;
    reg.kPreReg();
    // The value returned here has to be handed to s_ckEndGetReg2DAllViews below, so no early
    // return may be added between the two calls.
    const int collecting = CKDC::s_ckBeginGetReg2DAllViews(m_pDoc, 0);
    int masked = 0;
    if (isBlock()) masked = grp->_ckSelMaskBlock(&reg);
    else if (isDyna()) masked = grp->_ckSelSymbMaskDyna(&reg);
    else masked = grp->_ckSelSymbMaskFile(&reg);
    if (masked) repaint(reg, LPARAM(0x10000004));
    CKDC::s_ckEndGetReg2DAllViews(collecting);
    // The extent is measured after the masking, so entities just left out do not widen it. The
    // second reset throws away whatever a failed measurement left in the region.
    m_regSel.kPreReg();
    if (!grp->ckGetSelReg2DSymbTrim(&m_regSel, 0)) m_regSel.kPreReg();
}

BOOL CKOpSaveSymb::ckRestart(int flag) {
    // A restart of a running command (the sheet refreshing it) keeps its step.
    if (m_uState & OPST_STARTED) return CKOpExSelK::ckRestart(flag);
    if (!isWithOutline()) {
        m_nPoint = kStepBase;
        // ckOnDrawOpe and ckGetOpeReg2D test ckIsOtherDoc as well, so no frame is drawn from an
        // extent that was not filled here.
        if (!ckIsOtherDoc()) ckMaskSelection();
        ckPostSheetCode2();
    } else {
        m_nPoint = kStepMembers;
    }
    // A selection brought into the command may already satisfy the member step; the end button is
    // then enabled and focused at once. Only the outline commands can get here, since
    // ckIsEnableTermpoint gives 0 at the base-point step.
    if ((m_uAutoFlags & OPAUTO_KEEPSEL) && ckIsEnableTermpoint()) {
        ckEnableCtrl(kSymbItemEnd, 1);
        ckSetFocusCtrl(kSymbItemEnd, 0);
    }
    return CKOpExSelK::ckRestart(flag);
}

BOOL CKOpSaveSymb::ckReset(BOOL restart) {
    // The masks set by ckMaskSelection sit in the drawing base, not in this object, so they have
    // to be cleared when the command resets.
    if (m_pBase) m_pBase->ckClearAllSelMaskBit(0);
    return CKOpExSelK::ckReset(restart);
}

// ---- steps ----

int CKOpSaveSymb::ckOnStep() {
    switch (m_nPoint) {
    case kStepMembers:
    case kStepOutline: {
        // The drawing's selection filters stay out of these picks.
        const int result = CKOpExSelK::ckOnStep();
        ckPostSheetCode2();
        return result;
    }
    case kStepBase:
        m_vtBase = m_vtInput;
        ckSetCurPoint(m_vtInput);
        // The step moves to kStepName before any work is done, so the posted ID_OPECMD_INC and a
        // name typed later both find the command waiting there.
        ckSetStep(kStepName, 0);
        if (isBlock()) {
            // A block may go without a name, so it is made within the same call. ckFinishName
            // changes m_nPoint, which is why the return value is read only afterwards.
            ckFinishName(ckMakeBlock());
            return m_nPoint;
        }
        if (isFile()) {
            ckShowStatus();
            // Posted instead of called, so the point input returns first and the save dialog opens
            // from a later step.
            ckPostCmdMessage(ID_OPECMD_INC);
        } else {
            ckPostSheetCode2();
            // With an empty name the command waits at kStepName until OnBarName receives one and
            // posts the same message.
            if (!m_strName.isEmpty()) ckPostCmdMessage(ID_OPECMD_INC);
        }
        return m_nPoint;
    case kStepName:
        // No name is required for a file, because the dialog supplies it; a dynamic symbol without
        // one is not made.
        if (isFile()) ckFinishName(ckRegistSymbFile());
        else if (!m_strName.isEmpty()) ckFinishName(ckMakeDynaSymb());
        return m_nPoint;
    default:
        return CKOperate::ckOnStep();
    }
}

// The name is cleared only on success. After a failure it is still there, so for a dynamic symbol
// the next base point goes straight on to ckMakeDynaSymb.
void CKOpSaveSymb::ckFinishName(int ok) {
    if (ok) {
        m_strName.clear();
        m_nPoint = kStepMembers;
        if (m_pDoc) m_pDoc->ckExClearSel(0, 2, 0);
        ckToolDefault();
        return;
    }
    ckSetStep(kStepBase, 0);
    ckPostSheetCode2();
}

int CKOpSaveSymb::ckBackStep(int n) {
    if (ckIsOtherDoc() && !isWithOutline()) {
        // The step back is passed to the source operation; the comparison with this keeps the
        // method from calling itself without end.
        if (CKOperate* src = ckGetSourceOperate(); src && src != this) return src->ckBackStep(n);
    }
    switch (m_nPoint) {
    case kStepMembers:
        return CKOpExSelK::ckBackStep(n);
    case kStepOutline: {
        const int r = CKOpExSelK::ckBackStep(n);
        // A negative result is taken to mean that the outline step has nothing more to take back,
        // so the command returns to the member picks and reports the step as handled.
        if (r < 0) {
            ckPostSheetCode2();
            m_nPoint = kStepMembers;
            ckRefreshPropSheet(1, 1);
            return 0;
        }
        ckShowStatus();
        return 1;
    }
    case kStepBase:
        if (m_pDoc) m_pDoc->ckClearSel(0, 2, 0);
        // For these commands the base point is the first step, so -1 tells the caller that there
        // is no earlier one.
        if (!isWithOutline()) {
            m_nPoint = kStepMembers;
            return -1;
        }
        m_nPoint = kStepOutline;
        ckPostSheetCode2();
        return m_nPoint;
    case kStepName:
        m_nPoint = kStepBase;
        ckPostSheetCode2();
        return m_nPoint;
    default:
        return CKOperate::ckBackStep(n);
    }
}

// ---- the end of a selection step ----

BOOL CKOpSaveSymb::ckIsEnableTermpoint() {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp) return 0;
    // Only 1192 and 1194 have a member step that can be closed, each with its own test of the
    // selection.
    if (m_nPoint == kStepMembers) {
        if (m_nCmdID == 1194) return grp->ckIsEnableDynaRegSymbSel() ? 1 : 0;
        if (m_nCmdID == 1192) return grp->ckIsEnableRegSymbSel() ? 1 : 0;
        return 0;
    }
    if (m_nPoint == kStepOutline) {
        CZlPtrkGrp* loop = grp->thisPtrkGrpLoop();
        return loop && loop->ckGetCn() > 0 ? 1 : 0;
    }
    return 0;
}

BOOL CKOpSaveSymb::ckIsEnableSelPoly() { return m_nPoint == kStepMembers && curMode() == 3 ? 1 : 0; }

void CKOpSaveSymb::ckOnInputTermpoint(int arg) {
    (void)arg;
    CZlEntGrp* grp = ckThisEntGrp();
    // The test is repeated here because option code 200 calls this method directly, without
    // passing through the button's enabled state.
    if (!grp || !m_pDoc || !ckIsEnableTermpoint()) return;
    if (m_nPoint == kStepMembers) {
        m_pDoc->ckClearSel(0, 2, 0);
        ckSetStep(kStepOutline, 0);
        ckResetForcedMode();
    } else if (m_nPoint == kStepOutline) {
        CZlPtrkGrp* loop = grp->thisPtrkGrpLoop();
        if (loop && loop->ckGetCn() > kSymbOutlineMax) {
            _ZilMessageBox(3050, MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        repaintAll();
        m_nSelPoint = 0;
        // ckClearSel ran when the outline step began, so the selection is counted only after
        // ckOnSelRestore. If nothing is selected then, the command stays at the outline step.
        if (m_pBase) m_pBase->ckOnSelRestore(0);
        if (grp->ckGetSelCn() > 0) {
            ckSetStep(kStepBase, 0);
            // ckRestart does not mask for the outline commands, so it is done here, where their
            // members are final.
            ckMaskSelection();
            repaint(m_regSel, LPARAM(0x10000004));
        }
    }
    m_pDoc->ckChangePropSheet(0, 0);
    ckRefreshPropSheet(1, 1);
    ckShowStatus();
}

// ---- pointer input ----

BOOL CKOpSaveSymb::ckOnLButtonDown(UINT flags, int x, int y, CZilView* view) {
    // Steps 0 and 1 are the selection phase, and many methods test it with this one comparison. A
    // new step must keep that numbering, or input would reach the wrong base class.
    if (m_nPoint <= kStepOutline) return CKOpExSelK::ckOnLButtonDown(flags, x, y, view);
    // The click is swallowed, so no second base point can be set while a name is awaited.
    if (m_nPoint == kStepName) return 1;
    return CKOperate::ckOnLButtonDown(flags, x, y, view);
}

BOOL CKOpSaveSymb::ckOnLButtonUp(UINT flags, int x, int y, CZilView* view) {
    if (m_nPoint <= kStepOutline) return CKOpExSelK::ckOnLButtonUp(flags, x, y, view);
    return CKOperate::ckOnLButtonUp(flags, x, y, view);
}

void CKOpSaveSymb::ckOnMovePoint(UINT flags) {
    if (m_nPoint <= kStepOutline) CKOpExSelK::ckOnMovePoint(flags);
    else CKOperate::ckOnMovePoint(flags);
}

BOOL CKOpSaveSymb::ckIsPmodeEnabled() {
    if (m_nPoint <= kStepOutline) return CKOpExSelK::ckIsPmodeEnabled();
    return m_nPoint == kStepBase ? 1 : 0;
}

unsigned CKOpSaveSymb::ckGetPmodeFlags() {
    if (m_nPoint <= kStepOutline) return CKOpExSelK::ckGetPmodeFlags();
    return m_nPoint == kStepBase ? 0x201u : 0u;
}

// ---- drawing ----

void CKOpSaveSymb::ckOnDrawOpe(CKDC& dc) {
    if (m_nPoint <= kStepOutline) {
        CKOpExSelK::ckOnDrawOpe(dc);
        return;
    }
    if (m_nPoint == kStepBase && !ckIsOtherDoc() && (m_regSel.vmax.x >= m_regSel.vmin.x)) {
        CPen* pen = CKDC::sm_ckUI.m_pcPenOpeDot.get();
        // Both raster operations undo themselves when the same line is drawn twice, so the frame
        // can be removed without repainting what lies under it. A pen of colour 0 changes nothing
        // under plain XOR, hence the inverted form when the foreground colour is 0.
        dc.kDrawOpRect(m_regSel.vmin, m_regSel.vmax, CKUi::sm_rgbFrg != 0 ? R2_XORPEN : R2_NOTXORPEN,
                       pen ? pen : CDC::stockPen(BLACK_PEN));
    }
    CKOperate::ckOnDrawOpe(dc);
}

BOOL CKOpSaveSymb::ckGetOpeReg2D(CKDReg2D& region) {
    if (m_nPoint <= kStepOutline) return CKOpExSelK::ckGetOpeReg2D(region);
    // The opposite of the condition in ckOnDrawOpe. The two must change together, or the reported
    // region would no longer match the frame that is drawn.
    if (m_nPoint != kStepBase || ckIsOtherDoc() || !(m_regSel.vmax.x >= m_regSel.vmin.x)) return CKOperate::ckGetOpeReg2D(region);
    region = m_regSel;
    return 1;
}

// ---- the framework's questions ----

UINT CKOpSaveSymb::ckGetCmdNameID() { return isBlock() ? 10083 : 10066; }

UINT CKOpSaveSymb::ckGetModeNameID() {
    switch (m_nCmdID) {
    case 1024: return 10277;
    case 1191: return 10187;
    case 1192: return 10188;
    case 1193: return 10189;
    case 1194: return 10190;
    default: return 0;
    }
}

UINT CKOpSaveSymb::ckGetPopupMenuID() { return isBlock() ? 482 : 464; }

UINT CKOpSaveSymb::ckGetEndMenuID() {
    if (!isWithOutline()) return 0;
    if (m_nPoint == kStepMembers) return 410;
    if (m_nPoint == kStepOutline) return 411;
    return 0;
}

UINT CKOpSaveSymb::ckGetStepMessageID() {
    switch (m_nPoint) {
    case kStepMembers:
        return 10848;
    case kStepOutline: {
        const int mode = curMode();
        // 6 and 8 are the values ckGetSelMethod gives for the automatic loop and the trace.
        // Releasing a loop also gives 6 and is told apart by ckIsRemoveMode.
        if (mode == 6) {
            if (ckIsRemoveMode()) return 10817;
            return ckIsEnableTermpoint() ? 10796 : 10798;
        }
        if (mode == 8) {
            if (m_nSelPoint == 1) return 10748;
            if (m_nSelPoint == 2) return 10718;
            return ckIsEnableTermpoint() ? 10794 : 10717;
        }
        return 10748;
    }
    case kStepBase:
        return 10701;
    default:
        return isDyna() ? 10896 : 10849;
    }
}

_CZlEntAttr* CKOpSaveSymb::ckGetEntAttr(int kind) {
    (void)kind;
    // Handing out the address lets attribute changes land in the copy from which ckMakeBlock takes
    // the layer and the CLINE flag.
    return isBlock() ? &m_attr : nullptr;
}

void CKOpSaveSymb::ckOnDefChange(int arg) {
    // Loads the defaults again and so replaces attributes chosen since the command began.
    if (isBlock() && m_pBase) m_attr.ckLoadDefAttr(m_pBase, 0xffff);
    CKOpExSelK::ckOnDefChange(arg);
}

// The result also decides which option codes ckSetCmdValue and ckUpdateCmdUI accept: 3 opens 200
// to 207, 4 opens 210 to 212. Command 1194, for example, gives 3 at the outline step and 4 at the
// base point.
int CKOpSaveSymb::ckGetSelBarState() {
    if (m_nPoint == kStepMembers) {
        if ((m_uAutoFlags & OPAUTO_KEEPSEL) || curMode() == 3) return m_nSelPoint < 3 ? 2 : 1;
        return 0;
    }
    switch (m_nCmdID) {
    case 1192: return m_nPoint == kStepOutline ? 3 : -1;
    case 1194: return m_nPoint == kStepOutline ? 3 : 4;
    case 1193: return 4;
    case 1024: return 0;
    default: return -1;
    }
}

BOOL CKOpSaveSymb::ckIsUndoEnabled() {
    // Once the member picks are closed, an undo could change entities already chosen, and
    // ckEndUnlessSelectionQualifies does not check the outline commands.
    if (isWithOutline()) return m_nPoint == kStepMembers ? CKOpExSelK::ckIsUndoEnabled() : 0;
    return CKOpExSelK::ckIsUndoEnabled();
}

BOOL CKOpSaveSymb::ckIsRubberDone(int arg) {
    if (m_nPoint == kStepName && (isDyna() || isBlock())) return 1;
    return CKOpExSelK::ckIsRubberDone(arg);
}

void CKOpSaveSymb::ckOnEditUndo() {
    CKOpExSelK::ckOnEditUndo();
    ckEndUnlessSelectionQualifies();
}

void CKOpSaveSymb::ckOnEditRedo() {
    CKOpExSelK::ckOnEditRedo();
    ckEndUnlessSelectionQualifies();
}

void CKOpSaveSymb::ckEndUnlessSelectionQualifies() {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp || isWithOutline()) return;
    // The outline commands have already left, so the dynamic case here is 1193 and the remaining
    // one 1191.
    const int ok = isBlock() ? grp->ckIsEnableMerBlockSel() : isDyna() ? grp->ckIsEnableDynaRegSymbSel()
                                                                       : grp->ckIsEnableRegSymbSel();
    if (!ok) ckToolDefault();
}

// ---- the selection base's questions ----

int CKOpSaveSymb::ckGetSelMethod() {
    // Methods 0 and 3 share pick method 6: releasing a loop uses the same pick, with
    // ckIsRemoveMode giving 1.
    if (m_nPoint == kStepOutline) {
        switch (m_nOutlineMethod) {
        case 1: return 8;
        case 2: return 13;
        default: return 6;
        }
    }
    if (!m_pDoc) return 1;
    // Kinds 3 to 5 repeat the pick methods of 0 to 2, so kind 4 gives method 2 just as kind 1
    // does. ckOnCmdParam folds the upper three onto the lower ones.
    switch (m_pDoc->m_nSelKind) {
    case 0: case 3: return m_pDoc->m_bSelPickOnly ? 0 : 1;
    case 1: case 4: return 2;
    case 2: case 5: return 3;
    default: return 1;
    }
}

BOOL CKOpSaveSymb::ckIsRemoveMode() {
    if (m_nPoint == kStepOutline) return m_nOutlineMethod == 3 ? 1 : 0;
    return m_pDoc ? m_pDoc->m_bSelRemove : 0;
}

int CKOpSaveSymb::ckGetRealVirtualFilter() {
    if (m_nPoint == kStepOutline) return m_nOutlineFilter;
    return m_pDoc ? m_pDoc->m_nSelRealVirtual : 0;
}

// Only entities with tangents make an outline.
int CKOpSaveSymb::ckGetFilterPreset() { return m_nPoint == kStepOutline ? 6 : 0; }

// The member picks leave out what may not become a member: for blocks and dynamic symbols
// symbols, their members, references, parametric and OLE entities; for symbol files
// references and OLE entities.
int CKOpSaveSymb::ckGetKindFilter() {
    if (m_nPoint != kStepMembers) return 0;
    return isBlock() || isDyna() ? 1 : 2;
}

int CKOpSaveSymb::ckOnCmdParam(CKCmdPack* pack) {
    // Value execution runs the selection page's filter buttons, as the select command does
    // (nothing until the page exists).
    if (!pack || pack->m_nMode == 2) return 0;
    // The first argument is the slot of the remembered value. Values already stored are found by
    // it, so slots must not be renumbered.
    pack->ckExchangeIndex(0, m_nPlaceMode, 3, 1);
    pack->ckExchangeIndex(3, m_nOutlineMethod, 4, 0);
    pack->ckExchangeIndex(4, m_nOutlineFilter, 3, 0);
    int merge = sm_bMergeSwitch ? 1 : 0;
    pack->ckExchangeBool(5, merge, 0);
    sm_bMergeSwitch = merge;
    // Kind 4, for example, becomes kind 1 with the remove switch set. This is done only when
    // loading, so storing the values leaves the document alone.
    if (pack->ckIsLoad() && m_pDoc && m_pDoc->m_nSelKind > 2) {
        m_pDoc->m_nSelKind -= 3;
        m_pDoc->m_bSelRemove = 1;
    }
    return 1;
}

int CKOpSaveSymb::ckGetUndoStepLimit() { return isWithOutline() ? 1 : -1; }

// ---- the work ----

int CKOpSaveSymb::ckMakeBlock() {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp || !m_pBase) return 0;
    CKDReg2D reg;
    reg.kPreReg();
    const int collecting = CKDC::s_ckBeginGetReg2DAllViews(m_pDoc, 0);
    // The extent is taken before the merge, while the entities are still selected; the final
    // repaint needs the area they covered.
    grp->ckGetSelReg2D(&reg);
    auto* block = new CZlBlock(grp);
    block->ckLoadDef(m_pBase, -1);
    block->m_wLayer = m_attr.m_wLayer;
    // Only the CLINE bit comes from the chosen attributes; the other flag bits keep the defaults
    // loaded above.
    block->m_wFlag = WORD((block->m_wFlag & ~_CZlEntAttr::CLINE) | (m_attr.m_wFlag & _CZlEntAttr::CLINE));
    block->m_byLType = 1;
    block->m_wGroup = 0;
    block->m_vtIns = m_vtBase;
    // A block made inside another takes over the owner's two scales: an owner at 2.0 gives a new
    // block at 2.0. At the root both stay 1.0.
    double scale = 1.0, zscale = 1.0;
    if (grp != m_pBase->thisEntGrpRoot())
        if (CZlBlock* owner = CZlBlock::s_ckAsBlock(grp->thisEntPa())) {
            scale = owner->m_dScale;
            zscale = owner->m_dZScale;
        }
    block->m_dScale = scale;
    block->m_dZScale = zscale;
    block->m_strName = m_strName;
    // The plain kind clears only BLK_DETAIL, so other mode bits from the defaults remain.
    if (m_nBlockKind == 1) block->m_dwMode |= kSymbBlkModeDetail;
    else block->m_dwMode &= ~DWORD(_CTvBlock::BLK_DETAIL);
    const int made = grp->ckCmdMerBlock(block, sm_nScaleMode, sm_bMergeSwitch, 0);
    if (made) ckSetModifiedFlag(1);
    CKDC::s_ckEndGetReg2DAllViews(collecting);
    repaint(reg, 1);
    return made ? 1 : 0;
}

int CKOpSaveSymb::ckMakeDynaSymb() {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp || !m_pBase) return 0;
    auto* block = new CZlBlock(grp);
    block->ckLoadDef(m_pBase, -1);
    if (m_nCmdID == 1194) {
        // The selected closed loop is the outline.
        CZlSymb outline;
        // The outline is handled before the fields below are set, so base point, scale and name
        // are not overwritten by it. On failure the block has not been passed to the merge yet and
        // is deleted here.
        if (!grp->ckGetSymbOutLine(&outline, 0) || outline._ckCopy_CZlSymb(*block) == 0) {
            delete block;
            return 0;
        }
    }
    block->m_wGroup = 0;
    block->m_vtIns = m_vtBase;
    block->m_dScale = 1.0;
    block->m_dAngle = 0.0;
    block->m_strName = m_strName;
    // Both bits are cleared first, so they are never set together, and placement mode 1 leaves
    // neither.
    block->m_dwMode &= ~DWORD(_CTvBlock::BLK_UP | _CTvBlock::BLK_DOWN);
    if (m_nPlaceMode == 0) block->m_dwMode |= _CTvBlock::BLK_UP;
    if (m_nPlaceMode == 2) block->m_dwMode |= _CTvBlock::BLK_DOWN;
    block->m_dwMode |= _CTvBlock::BLK_SYMB;
    block->coSetBlkFrom(_CTvBlock::IndexFromOf(27));
    CKDReg2D reg;
    reg.kPreReg();
    grp->ckGetSelReg2D(&reg);
    // The scale mode is passed as 0 whatever sm_nScaleMode holds, since the dynamic symbol's bar
    // offers no such choice.
    const int made = grp->ckCmdMerBlock(block, 0, sm_bMergeSwitch, 0);
    if (made) ckSetModifiedFlag(1);
    repaint(reg, 1);
    return made ? 1 : 0;
}

int CKOpSaveSymb::ckRegistSymbFile() {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp || !m_pBase) return 0;
    ckShowStatus();
    CZlSymb symb;
    symb.ckLoadDef(m_pBase, -1);
    symb.m_wLayer = WORD(m_pBase->ckGetCZlPicInfo()->ckGetDefLayer());
    symb.m_vtIns = m_vtBase;
    symb.m_dScale = 1.0;
    // Tested before the dialog opens, so no file name is asked for when the outline cannot be
    // obtained.
    if (m_nCmdID == 1192 && !grp->ckGetSymbOutLine(&symb, 1)) return 0;

    // The drawing's head stays untouched while the dialog runs (a save or an autosave
    // meanwhile stores the drawing's own); the symbol's head is put in only for the write.
    int revision = 20;
    const bool outline = m_nCmdID == 1192;
    QString path;
    // Only the refused old extension goes round again; every other outcome leaves the loop.
    for (;;) {
        CKFileDialog dlg(0, u"*.syd", m_strName, 0x2 | 0x4, _ZilGetFileType(4), tvui::mainWindow());
        dlg.SetTitle(outline ? QStringLiteral("ｼﾝﾎﾞﾙ外図形登録") : QStringLiteral("ｼﾝﾎﾞﾙ登録"));
        dlg.SetHelpID(int(_ZilGetCommandHelpID(UINT(m_nCmdID), 1)));
        dlg.SetDbBase(m_pBase);
        dlg.SetPathType(5);
        if (dlg.DoModal() != IDOK || dlg.GetPathName().isEmpty()) return 0;
        path = dlg.GetPathName();
        // The old format is never written.
        if (path.endsWith(QStringLiteral(".sy3"), Qt::CaseInsensitive)) {
            _ZilMessageBox(3063, MB_OK | MB_ICONEXCLAMATION);
            continue;
        }
        if (_ZilIsSupportedExtent(path) != 0) return 0;
        const QString fileName = QFileInfo(path).fileName();
        // The symbol's name ends at the first dot, so "a.b.syd" gives "a", whereas ckWorkFilePath
        // keeps "a.b" for its file name.
        const int dot = fileName.indexOf(QLatin1Char('.'));
        symb.m_strName = dot < 0 ? fileName : fileName.left(dot);
        const int index = dlg.GetFilterIndex();
        // The filters run from the newest revision down: index 1 gives 20, index 2 gives 19 and
        // index 10 gives 11. An index outside 1 to 10 falls back to 20.
        revision = (index >= 1 && index <= 10) ? 21 - index : 20;
        break;
    }
    // An overwritten symbol file keeps its first date.
    int created = GetCurrentDate();
    if (QFileInfo(path).isFile()) {
        CZlFileAtt old;
        // If the old head cannot be loaded, the current date stands as the creation date.
        if (_kLoadZlFileAtt(path, &old, nullptr, nullptr)) created = old.m_iCreated;
    }
    // A network share: the file goes to a working file first, then is copied.
    QString work;
    // The folder is tested, not the file, because the target may not exist yet.
    if (plat::isNetworkFolder(QFileInfo(path).absolutePath())) {
        work = ckWorkFilePath(path);
        if (work.isEmpty()) {
            _ZilMessageBoxEx(3049, MB_OK | MB_ICONEXCLAMATION, qUtf16Printable(path));
            return 0;
        }
    }
    int saved = 0;
    {
        // No event runs between here and the end of the write.
        SymbHeadKeep keep(*m_pBase);
        // A reference into the live head, so the edits below take effect in the base at once. The
        // closing brace after the write destroys keep and restores the head before a message box
        // can let events run.
        CZlFileAtt& att = m_pBase->theZlFileAtt();
        att.m_szProject[0] = att.m_szName[0] = att.m_szComment[0] = att.m_szPassword[0] = 0;
        m_pBase->m_prop = CZlProp();
        att.m_iCreated = created;
        att.m_iUpdated = GetCurrentDate();
        m_pBase->m_iRevTarget = revision;
        m_pBase->theZlRef().m_vtBase = m_vtBase;
        // Without a measured extent the reference record keeps the m_reg it had.
        if ((m_regSel.vmax.x >= m_regSel.vmin.x)) m_pBase->theZlRef().m_reg = m_regSel;
        if (m_pDoc) m_pDoc->_ckSet_TvBaseInfo(1, 1);
        // The whole file is written beside its target and put in place only when complete;
        // a network target gets it through a working file in the autosave folder.
        saved = m_pBase->ckSaveSymbFile(work.isEmpty() ? path : work, &symb);
    }
    if (!saved) {
        // Names the file whose writing failed, which is the working file when one is in use.
        _ZilMessageBoxEx(3049, MB_OK | MB_ICONEXCLAMATION, qUtf16Printable(work.isEmpty() ? path : work));
        return 0;
    }
    return work.isEmpty() ? 1 : ckCopyWorkFile(work, path);
}

QString CKOpSaveSymb::ckWorkFilePath(const QString& target) {
    const QString dir = Zilui_GetAutoSvPath();
    // An empty result is the failure signal; ckRegistSymbFile then gives up before anything is
    // written.
    if (dir.isEmpty() || !QFileInfo(dir).isDir()) return {};
    const QFileInfo info(target);
    const QString base = info.completeBaseName();
    // suffix() is the part after the last dot, so "a.b.syd" leads to "a.b.WorkOut.syd". A name
    // without a suffix gets no trailing dot.
    const QString ext = info.suffix().isEmpty() ? QString() : QStringLiteral(".") + info.suffix();
    QString candidate = QDir(dir).filePath(base + QStringLiteral(".WorkOut") + ext);
    // Tries the plain name and then the numbers 0 to 99, 101 names in all. Existing files are
    // passed over because one may be a working file that the user chose to keep.
    for (int n = 0; QFileInfo::exists(candidate) && n < 100; ++n)
        candidate = QDir(dir).filePath(base + QStringLiteral(".WorkOut%1").arg(n) + ext);
    return QFileInfo::exists(candidate) ? QString() : candidate;
}

int CKOpSaveSymb::ckCopyWorkFile(const QString& work, const QString& target) {
    for (;;) {
        QByteArray bytes;
        // Written whole or not at all: a failed copy leaves the old target as it was.
        if (plat::readRegularFile(work, kSymbCopyMax, &bytes) == plat::ReadStatus::Ok &&
            plat::writeFileAtomic(target, bytes)) {
            // The working file goes only after the target has been written completely.
            QFile::remove(work);
            return 1;
        }
        const QString text = target + QStringLiteral("への保管でエラーが発生しましたが、") + work +
                             QStringLiteral("に一時保管されています。\n") +
                             QStringLiteral("コピーを再試行しますか？（キャンセルで一時保管ファイルを残します）");
        const int answer = plat::messageBox(text, MB_YESNOCANCEL | MB_ICONEXCLAMATION);
        // Each retry reads the working file afresh, and there is no limit on the number of tries.
        if (answer == IDYES) continue;
        if (answer != IDCANCEL) QFile::remove(work);
        // Counts as a failure even when the working file is kept, so ckFinishName returns to the
        // base point.
        return 0;
    }
}

// ---- option bar ----

const CKRBarItemDef* CKOpSaveSymb::ckGetRBarDef() {
    if (m_nPoint == kStepMembers) return CKOpExSelK::ckGetRBarDef();
    if (m_nPoint == kStepOutline) return kSymbOutlineBar;
    if (isBlock()) return kSymbBlockBar;
    if (isDyna()) return kSymbDynaBar;
    return kSymbLayerBar;
}

void CKOpSaveSymb::ckDoRBarExchange(CKRBarExchange* ex) {
    if (m_nPoint <= kStepOutline) CKOpExSelK::ckDoRBarExchange(ex);
    else CKOperate::ckDoRBarExchange(ex);
    ckDDXComboIndex(ex, kSymbItemOutline, m_nOutlineMethod);
    ckDDXComboIndex(ex, kSymbItemPlace, m_nPlaceMode);
    ckDDXText(ex, kSymbItemName, m_strName);
    ckDDXComboIndex(ex, kSymbItemKind, m_nBlockKind);
    ckDDXComboIndex(ex, kSymbItemScale, sm_nScaleMode);
    sm_bMergeSwitch = 0;
    if (!isBlock() && m_pBase) {
        // Layers count from 1 and combo entries from 0, so default layer 1 shows entry 0. The
        // exchange is write-only: the bar shows the layer, but a choice is not read back here.
        int layer = m_pBase->ckGetCZlPicInfo()->ckGetDefLayer() - 1;
        ckDDXComboIndex(ex, kSymbItemLayer, layer, RBX_WRITEONLY);
    }
}

BOOL CKOpSaveSymb::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    // With cmdUI given, the call only asks for an item's state, so it must not change any value.
    if (cmdUI) {
        if (id == UINT(kSymbItemScale)) {
            // A detail block fixes the scale mode at 2, so the combo is closed for that kind.
            cmdUI->Enable(m_nBlockKind != 1 ? TRUE : FALSE);
            return 1;
        }
        return CKOpExSelK::OnCmdMsg(id, code, cmdUI);
    }
    if (id == UINT(kSymbItemName) && (code == kSymbNameChange || code == kSymbNameDone || code == kSymbNameEnter)) {
        // The text is taken over on each change, but only the two end codes call OnBarName;
        // otherwise the first typed character would already trigger the registration.
        ckExText(this, 1, kSymbItemName, m_strName);
        if (code != kSymbNameChange) OnBarName();
        return 1;
    }
    if (code == kSymbNotify) {
        switch (id) {
        case kSymbItemPlace: OnBarPlaceMode(); return 1;
        case kSymbItemOutline: OnBarOutlineMethod(); return 1;
        case kSymbItemScale: OnBarScaleMode(); return 1;
        case kSymbItemKind: OnBarBlockKind(); return 1;
        default: break;
        }
    }
    if (id == UINT(kSymbCmdMerge)) {
        sm_bMergeSwitch = !sm_bMergeSwitch;
        return 1;
    }
    return CKOpExSelK::OnCmdMsg(id, code, cmdUI);
}

void CKOpSaveSymb::ckBuildMsgMap(CKOpMsgMap& map) { CKOpExSelK::ckBuildMsgMap(map); }

void CKOpSaveSymb::OnBarPlaceMode() {
    // Read into a local copy, so an index outside the list leaves the field as it was. The other
    // combo handlers do the same.
    int mode = m_nPlaceMode;
    if (!ckExComboIndex(this, 1, kSymbItemPlace, mode) || mode < 0 || mode > 2) return;
    m_nPlaceMode = mode;
    ckRedrawOpe(1);
}

void CKOpSaveSymb::OnBarName() {
    QString name = m_strName;
    if (!ckExText(this, 1, kSymbItemName, name)) return;
    m_strName = name;
    // A name typed before the base point is only stored; ckOnStep finds it there and goes on by
    // itself.
    if (m_nPoint == kStepName && !m_strName.isEmpty()) ckPostCmdMessage(ID_OPECMD_INC);
}

void CKOpSaveSymb::OnBarOutlineMethod() {
    int method = m_nOutlineMethod;
    if (!ckExComboIndex(this, 1, kSymbItemOutline, method) || method < 0 || method > 3) return;
    m_nOutlineMethod = method;
    ckOnSelModeChange();
}

void CKOpSaveSymb::OnBarScaleMode() {
    int mode = sm_nScaleMode;
    if (!ckExComboIndex(this, 1, kSymbItemScale, mode) || mode < 0 || mode > 2) return;
    sm_nScaleMode = mode;
}

void CKOpSaveSymb::OnBarBlockKind() {
    int kind = m_nBlockKind;
    if (!ckExComboIndex(this, 1, kSymbItemKind, kind) || kind < 0 || kind > 1) return;
    m_nBlockKind = kind;
    if (kind == 1) {
        sm_nScaleMode = 2;
        // With 0 as its second argument the call writes to the bar, so the combo shows the forced
        // mode. Going back to the plain kind leaves the mode at 2.
        ckExComboIndex(this, 0, kSymbItemScale, sm_nScaleMode);
    }
}

// ---- option codes ----

void CKOpSaveSymb::ckSetCmdValue(int index, double value, int mode) {
    if (isBlock()) {
        // Codes 110 to 112 are scale modes 0 to 2. For a detail block they are not taken here and
        // go on to the base class, which keeps the mode at 2.
        if (index >= 110 && index <= 112 && m_nBlockKind != 1) {
            sm_nScaleMode = index - 110;
            ckUpdateRBar(0, 0);
            return;
        }
        if (index >= 120 && index <= 121) {
            m_nBlockKind = index - 120;
            // Code 121 forces the same scale mode as choosing the detail kind on the bar, so both
            // ways give the same block.
            if (m_nBlockKind == 1) sm_nScaleMode = 2;
            ckUpdateRBar(0, 0);
            return;
        }
        if (index == 122) {
            sm_bMergeSwitch = !sm_bMergeSwitch;
            return;
        }
        return CKOpExSelK::ckSetCmdValue(index, value, mode);
    }
    const int state = ckGetSelBarState();
    if (state == 3) {
        if (index == 200) return ckOnInputTermpoint(0);
        if (index >= 201 && index <= 204) {
            // Code 203, for example, selects method 2, the partial pick.
            m_nOutlineMethod = index - 201;
            ckOnSelModeChange();
            ckUpdateRBar(0, 0);
            return;
        }
        if (index >= 205 && index <= 207) {
            if (m_pDoc) m_pDoc->m_nSelRealVirtual = index - 205;
            ckUpdateRBar(0, 0);
            return;
        }
    }
    // Codes 210, 211 and 212 place up, normal and down. They are taken only in state 4, so 1194
    // does not accept them during its outline step.
    if (state == 4 && index >= 210 && index <= 212) {
        m_nPlaceMode = index - 210;
        ckUpdateRBar(0, 0);
        ckRedrawOpe(1);
        return;
    }
    CKOpExSelK::ckSetCmdValue(index, value, mode);
}

// Mirrors the code ranges and states of ckSetCmdValue. A code added there needs its entry here
// too, or its button will not show the right state.
void CKOpSaveSymb::ckUpdateCmdUI(int index, CCmdUI* cmdUI) {
    if (!cmdUI) return;
    if (isBlock()) {
        if (index >= 110 && index <= 112) {
            cmdUI->Enable(m_nBlockKind != 1 ? TRUE : FALSE);
            cmdUI->SetCheck(sm_nScaleMode == index - 110 ? 1 : 0);
            return;
        }
        if (index >= 120 && index <= 121) {
            cmdUI->Enable(TRUE);
            cmdUI->SetCheck(m_nBlockKind == index - 120 ? 1 : 0);
            return;
        }
        if (index == 122) {
            cmdUI->Enable(TRUE);
            cmdUI->SetCheck(sm_bMergeSwitch ? 1 : 0);
            return;
        }
        return CKOpExSelK::ckUpdateCmdUI(index, cmdUI);
    }
    const int state = ckGetSelBarState();
    if (state == 3 && index >= 200 && index <= 207) {
        if (index == 200) {
            // Asks the same question that ckOnInputTermpoint asks, so the button is open exactly
            // when the step can be closed.
            cmdUI->Enable(ckIsEnableTermpoint());
        } else if (index <= 204) {
            cmdUI->Enable(TRUE);
            cmdUI->SetCheck(m_nOutlineMethod == index - 201 ? 1 : 0);
        } else {
            cmdUI->Enable(TRUE);
            cmdUI->SetCheck(m_pDoc && m_pDoc->m_nSelRealVirtual == index - 205 ? 1 : 0);
        }
        return;
    }
    if (state == 4 && index >= 210 && index <= 212) {
        cmdUI->Enable(TRUE);
        cmdUI->SetCheck(m_nPlaceMode == index - 210 ? 1 : 0);
        return;
    }
    CKOpExSelK::ckUpdateCmdUI(index, cmdUI);
}
