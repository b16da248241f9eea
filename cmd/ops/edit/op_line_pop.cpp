/*
 * Collects clicked points in m_fence and, when the input is ended, passes the outline to the
 * group's line pop. While m_nPoint points are clicked, the slot at index m_nPoint holds the moving
 * pointer position, so the preview draws one point more than the line pop receives. The optional
 * line-type filter lives in m_bLineTypeOn and m_abLineType; the bar, the dialog, the command
 * values and the parameter pack all work on these two. A run needs at least two points and sets
 * the count back to zero, so that the next click begins a new fence.
 */
#include "cmd/ops/edit/op_line_pop.h"

#include "cmd/app/cmd_table.h"
#include "cmd/app/doc.h"
#include "cmd/ops/bars/rbar_item_def.h"
#include "cmd/ops/core/cmd_pack.h"
#include "cmd/ops/core/op_msg_map.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "cmd/pages/prop_sheet.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "res/zil_res.h"
#include "ui/dialogs/sel_line_dialog.h"
#include "ui/kit/kit_wnd.h"

#include <vector>

namespace {

enum LinePopBarItem : int { kPopItemLineType = 7, kPopItemEnd = 23, kPopItemLineTypeOn = 25 };

// Lines the line pop leaves alone: the flag bit it skips.
constexpr WORD kPopSkipBit = 0x10;
// Compared with a squared distance, so two clicks count as the same point up to 1e-6 apart.
constexpr double kPopSameClick2 = 1e-12;

const CKRBarItemDef kLinePopBar[] = {{kPopItemLineTypeOn, 10, 0, 0, {}, u"線種設定有効"},
                                     {kPopItemLineType, 40, 0, 0, rbText(u"線種設定"), nullptr},
                                     {kPopItemEnd, 36, 0, 0, rbText(u"終了"), nullptr},
                                     {0, 0, 0, 0, {}, nullptr}};

const CKOpMakerRegistration kRegLinePop("CKOpLinePop", [](const std::vector<int>&) -> CKOperate* {
    return new CKOpLinePop();
});

} // namespace

CKOpLinePop::CKOpLinePop() {
    ckSetOverlayMode(1);
    m_fence.ckInit(256, 256);
    m_abLineType.fill(1);
}

CKOpLinePop::~CKOpLinePop() = default;

BOOL CKOpLinePop::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                               unsigned autoFlags) {
    (void)pointMax;
    // The caller's point limit is ignored and 256 is passed on. When the base class refuses, the
    // fence and the filter stay as they were.
    if (!CKOperate::ckInitialize(doc, srcDoc, base, cmdId, 256, autoFlags)) return 0;
    m_fence.RemoveAll();
    m_fence.ckInit(256, 256);
    // Every start begins with all types and the filter off, whatever was remembered.
    m_abLineType.fill(1);
    m_bLineTypeOn = 0;
    return 1;
}

// Grows the fence on demand, so a slot can be written without a size check. Growing may move the
// array, so don't hold a returned reference across a call with a higher index.
tagDVT2D& CKOpLinePop::fenceAt(int i) {
    if (m_fence.GetSize() <= i) m_fence.SetSize(i + 1);
    return m_fence[i];
}

// The first click is stored unconditionally, since there is no earlier point to compare with; a
// later one is dropped if it repeats the last point. The base step runs in both cases.
int CKOpLinePop::ckOnStep() {
    bool take = m_nPoint == 0;
    if (!take) {
        const tagDVT2D& last = fenceAt(m_nPoint - 1);
        const double dx = m_vtInput.x - last.x, dy = m_vtInput.y - last.y;
        take = dx * dx + dy * dy > kPopSameClick2;
    }
    if (take) {
        ckSetCurPoint(m_vtInput);
        fenceAt(m_nPoint) = m_vtInput;
        ++m_nPoint;
        // Seeds the pointer slot with the click itself, so a redraw before the next mouse move
        // doesn't show a stale point from an earlier fence.
        fenceAt(m_nPoint) = m_vtInput;
    }
    return CKOperate::ckOnStep();
}

void CKOpLinePop::ckOnMovePoint(UINT flags) {
    fenceAt(m_nPoint) = m_vtInput;
    CKOperate::ckOnMovePoint(flags);
}

void CKOpLinePop::ckGetPmode(UINT flags, int* mode, unsigned* autoOpt, unsigned* extra) {
    (void)flags;
    if (mode) *mode = 0;
    if (autoOpt) *autoOpt = 0;
    if (extra) *extra = 0;
}

CKVt2Ds CKOpLinePop::ckFenceOf(const tagDVT2D* pts, int n) {
    CKVt2Ds out;
    if (!pts || n < 2) return out;
    if (n == 2) {
        // Corners (0,0) and (4,3) give (0,0), (0,3), (4,3), (4,0), (0,0): the first corner is
        // repeated to close the outline. Longer fences are passed on without a closing point.
        const tagDVT2D a = pts[0], b = pts[1];
        const tagDVT2D box[5] = {{a.x, a.y}, {a.x, b.y}, {b.x, b.y}, {b.x, a.y}, {a.x, a.y}};
        out.ckInc(box, 5);
    } else {
        out.ckInc(pts, n);
    }
    return out;
}

int CKOpLinePop::ckPopLineByType(CZlEntGrp* grp, const tagDVT2D* pts, int n, const BYTE* types) {
    if (!grp) return 0;
    // The group's filter table is by layer; the line types switched off are kept out through
    // the bit the line pop skips, set only for this call on lines that did not carry it.
    std::vector<CZlEnt*> skipped;
    if (types) {
        for (int i = 0; i < grp->ckGetEntCn(); ++i) {
            CZlEnt* e = grp->ckGetEntAt(i);
            // Lines that already carry the bit are not recorded, so the clean-up below leaves
            // their bit set.
            if (!e || e->ckType() != 1 || (e->m_wFlag & kPopSkipBit)) continue;
            const int t = e->m_byLType;
            // Type t reads byte t - 1, so type 3 is decided by types[2]. A type outside 1 to 16
            // has no byte and is kept out whenever a filter is given.
            if (t >= 1 && t <= kLineTypes && types[t - 1]) continue;
            e->m_wFlag = WORD(e->m_wFlag | kPopSkipBit);
            skipped.push_back(e);
        }
    }
    const int changed = grp->ckPopLine(pts, n, nullptr);
    // Must run whatever the line pop returned; otherwise the filtered lines would stay excluded
    // from later runs.
    for (CZlEnt* e : skipped)
        e->m_wFlag = WORD(e->m_wFlag & ~kPopSkipBit);
    return changed;
}

int CKOpLinePop::ckRunPopLine(const tagDVT2D* pts, int n, const BYTE* types) {
    return ckPopLineByType(ckThisEntGrp(), pts, n, types);
}

void CKOpLinePop::ckOnInputTermpoint(int arg) {
    (void)arg;
    // With fewer than two points nothing is changed and the clicked point is kept; only the sheet
    // and the status are refreshed.
    if (m_nPoint >= 2) {
        const CKVt2Ds fence = ckFenceOf(m_fence.GetData(), m_nPoint);
        if (ckRunPopLine(fence.GetData(), fence.GetSize(), m_bLineTypeOn ? m_abLineType.data() : nullptr))
            ckSetModifiedFlag(1);
        ckUpdateDrawHint3(nullptr);
        ckRedrawOpe(0);
        m_nPoint = 0;
    }
    ckRefreshPropSheet(1, 1);
    ckShowStatus();
}

void CKOpLinePop::ckOnDrawCapture(CKDC& dc) {
    if (m_nPoint >= 1) {
        const int rop = CKUi::sm_rgbFrg != 0 ? 7 : 10;
        CPen* pen = CKDC::sm_ckUI.m_pcPenOpe.get();
        // After one click the pair is the click and the pointer, so the rectangle follows the
        // mouse. After two clicks it is fixed, and the polyline below shows where a third point
        // would lead.
        if (m_nPoint <= 2) {
            const tagDVT2D pair[2] = {fenceAt(0), fenceAt(1)};
            const CKVt2Ds box = ckFenceOf(pair, 2);
            dc.kDrawOpPolyLine(box.GetSize(), box.GetData(), rop, pen);
        }
        // Called only for its growth: the next line reads m_nPoint + 1 points straight from the
        // array.
        fenceAt(m_nPoint);
        dc.kDrawOpPolyLine(m_nPoint + 1, m_fence.GetData(), rop, pen);
    }
    CKOperate::ckOnDrawCapture(dc);
}

// ---- remembered values and the bar ----

int CKOpLinePop::ckOnCmdParam(CKCmdPack* pack) {
    if (!pack) return 0;
    // Mode 2 only posts two messages to the property sheet and exchanges no values. In the other
    // modes slot 0 is the switch and slots 1 to 16 are the line types.
    if (pack->m_nMode == 2) {
        CKPropSheet::ckPostSheetMessage(m_pPropSheet, 0x30000 + 10055, this);
        CKPropSheet::ckPostSheetMessage(m_pPropSheet, 0x70000 + 6680, this);
        return 1;
    }
    pack->ckExchangeInt(0, m_bLineTypeOn, 0, 0, 0);
    for (int i = 0; i < kLineTypes; ++i)
        pack->ckExchangeByte(i + 1, m_abLineType[size_t(i)], 0, 0, 0);
    return 1;
}

const CKRBarItemDef* CKOpLinePop::ckGetRBarDef() {
    return kLinePopBar;
}

void CKOpLinePop::ckDoRBarExchange(CKRBarExchange* ex) {
    BOOL on = m_bLineTypeOn;
    ckDDXCheck(ex, kPopItemLineTypeOn, on);
    m_bLineTypeOn = on ? 1 : 0;
}

void CKOpLinePop::ckBuildMsgMap(CKOpMsgMap& map) {
    map.On(kPopItemLineTypeOn, CN_COMMAND, [this](UINT) { OnBarLineTypeOn(); })
        .On(kPopItemLineType, CN_COMMAND, [this](UINT) { OnBarLineType(); })
        .On(kPopItemEnd, CN_COMMAND, [this](UINT) { OnBarExec(); })
        .OnUpdate(kPopItemEnd, [this](CCmdUI* ui) {
            const BOOL on = ckIsEnableTermpoint();
            ui->Enable(on);
            // Moves the focus to the end button once two points make it usable.
            if (on) ckSetFocusCtrlIfFree(kPopItemEnd);
        });
    CKOperate::ckBuildMsgMap(map);
}

void CKOpLinePop::OnBarLineTypeOn() {
    BOOL on = m_bLineTypeOn;
    // A failed exchange, such as with no check box, leaves the switch unchanged.
    if (ckExCheck(this, 1, kPopItemLineTypeOn, on)) m_bLineTypeOn = on ? 1 : 0;
}

void CKOpLinePop::OnBarLineType() {
    CPdlgSelLine dialog;
    dialog.SetData(_ZilGetCommandHelpID(UINT(ckGetCmdID()), 1), m_abLineType.data());
    if (dialog.DoModal() != IDOK) return;
    dialog.GetData(m_abLineType.data());
    // Confirming the dialog also turns the filter on. It is set here directly so that it holds
    // even if the check box can't be written and read back below; cancelling changes neither types
    // nor switch.
    m_bLineTypeOn = 1;
    BOOL on = 1;
    ckExCheck(this, 0, kPopItemLineTypeOn, on);
    OnBarLineTypeOn();
}

void CKOpLinePop::ckSetCmdValue(int index, double value, int mode) {
    switch (index) {
    case 101: {
        BOOL on = m_bLineTypeOn ? 0 : 1;
        // Without the check box the switch changes all the same.
        if (ckGetCtrlWnd(kPopItemLineTypeOn))
            ckExCheck(this, 0, kPopItemLineTypeOn, on);
        else
            m_bLineTypeOn = on;
        // With a check box present, this read-back is what carries the toggled state into
        // m_bLineTypeOn.
        OnBarLineTypeOn();
        return;
    }
    case 102:
        OnBarLineType();
        return;
    case 103:
        // The command can arrive without the button, so the two-point condition is tested again
        // here.
        if (ckIsEnableTermpoint()) OnBarExec();
        return;
    default:
        (void)value, (void)mode;
        return;
    }
}

void CKOpLinePop::ckUpdateCmdUI(int index, CCmdUI* cmdUI) {
    if (!cmdUI) return;
    if (index == 101)
        cmdUI->SetCheck(m_bLineTypeOn ? 1 : 0);
    else if (index == 103)
        cmdUI->Enable(ckIsEnableTermpoint());
}
