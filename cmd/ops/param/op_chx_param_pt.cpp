// The influence-point change command: pick, highlight, select or release, commit.

#include "cmd/ops/param/op_chx_param_pt.h"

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
#include "db/core/env.h"
#include "db/core/int_array.h"
#include "db/core/ppp_tbl.h"
#include "db/edit/undo/cmd_str.h"
#include "db/special/param_ent.h"
#include "ui/frame/cmd_pack.h"
#include "ui/kit/kit_wnd.h"

#include <algorithm>

namespace {

constexpr int kChxNotifyChange = 1;
constexpr int kInfModeOption = 0;

const CKOpMakerRegistration kRegChxParamPt("CKOpChxParamPt",
                                           [](const std::vector<int>&) -> CKOperate* { return new CKOpChxParamPt; });

const CKRBarItemDef kChxParamPtBar[] = {
    {CKOpChxParamPt::kBarMode, 100, 0, 0, rbText(u"影響点選択\n影響点選択(ブロック除外)\n影響点解除"), nullptr},
    {CKOpChxParamPt::kBarEndSel, 36, 0, 0, rbText(u"選択終了"), nullptr},
    {CKOpChxParamPt::kBarConfirm, 36, 0, 0, rbText(u"確定"), nullptr},
    {0, 0, 0, 0, {}, nullptr}};

// The parametric dimension nearest the point within the pick tolerance: the pick restricted
// to the group's parametric dimensions.
bool pickParam(CZlEntGrp* grp, const tagDVT2D& pt, CZlEnt** ent, int* index) {
    // Slot 0 is reserved for the number of indices that follow: dimensions at group indices 4 and
    // 9 give {2, 4, 9}.
    std::vector<int> filter{0};
    for (int i = 0; i < grp->ckGetEntCn(); ++i)
        if (CZlEnt* e = grp->ckGetEntAt(i); e && (e->ckType() == 44 || e->ckType() == 45 || e->ckType() == 70))
            filter.push_back(i);
    filter[0] = int(filter.size()) - 1;
    // Without a parametric dimension there is nothing to restrict the pick to, so it is not
    // attempted.
    if (filter[0] == 0) return false;
    return grp->_ckSelObj(&pt, ent, index, 1, 0, filter.data(), nullptr, nullptr, nullptr, 0) && *ent;
}

} // namespace

CKOpChxParamPt::~CKOpChxParamPt() = default;

CZlParamEnt* CKOpChxParamPt::ckDim() const {
    // The dimension is looked up by index on each call instead of being kept as a pointer. The
    // result is null without a group, with m_iDim at -1, or when the entity there is of another
    // class, so callers have to test it.
    CZlEntGrp* grp = ckThisEntGrp();
    return grp && m_iDim >= 0 ? dynamic_cast<CZlParamEnt*>(grp->ckGetEntAt(m_iDim)) : nullptr;
}

BOOL CKOpChxParamPt::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                                  unsigned autoFlags) {
    (void)pointMax;
    // The caller's point limit is ignored; the selection base is given 6.
    if (!CKOpExSelK::ckInitialize(doc, srcDoc, base, cmdId, 6, autoFlags)) return 0;
    m_iDim = -1;
    m_nInfMode = 0;
    m_bChanged = 0;
    m_iFillet1 = m_iFillet2 = -1;
    if (base && base->ckGetParamCn() > 0) ckShowParamDisp(base->ckGetCZlEnv(), doc);
    return 1;
}

BOOL CKOpChxParamPt::ckRestart(int flag) {
    const BOOL ok = CKOpExSelK::ckRestart(flag);
    // A restart can find the command without a view; the active view is adopted only if it shows
    // this same document.
    if (m_pDoc && !ckGetView())
        if (CZilView* v = m_pDoc->ckGetActiveView(); v && v->GetDocument() == m_pDoc) ckSetView(v);
    // The three types tested here must match those in pickParam, or a dimension could be pickable
    // without being drawn anew.
    if (CZlEntGrp* grp = ckThisEntGrp(); grp && m_pBase && m_pBase->ckGetParamCn() > 0)
        for (int i = 0; i < grp->ckGetEntCn(); ++i)
            if (CZlEnt* e = grp->ckGetEntAt(i); e && (e->ckType() == 44 || e->ckType() == 45 || e->ckType() == 70))
                ckUpdateDrawHint3(e);
    return ok;
}

UINT CKOpChxParamPt::ckGetStepMessageID() {
    if (m_nPoint == 0) return 10842;
    return ckIsFillet() ? 10854 : 10767;
}

BOOL CKOpChxParamPt::ckDrawOpe(CKDC& dc, int arg) {
    (void)dc;
    (void)arg;
    return 1;
}

int CKOpChxParamPt::ckGetCursorID() {
    // This condition, repeated in the methods below, means that a non-fillet dimension is picked
    // and the region selection of the base is running. Otherwise the command behaves as a plain
    // single-point input.
    if (m_nPoint >= 1 && !ckIsFillet()) return CKOpExSelK::ckGetCursorID();
    return CKOperate::ckGetCursorID();
}

unsigned CKOpChxParamPt::ckGetPmodeFlags() {
    if (m_nPoint >= 1 && !ckIsFillet()) return CKOpExSelK::ckGetPmodeFlags();
    return 2;
}

void CKOpChxParamPt::ckOnDrawOpe(CKDC& dc) {
    if (m_nPoint >= 1 && !ckIsFillet()) CKOpExSelK::ckOnDrawOpe(dc);
}

void CKOpChxParamPt::ckOnDrawCapture(CKDC& dc) {
    if (m_nPoint >= 1 && !ckIsFillet()) CKOpExSelK::ckOnDrawCapture(dc);
}

void CKOpChxParamPt::ckClearNaviState() {
    if (m_nPoint >= 1 && !ckIsFillet()) {
        CKOpExSelK::ckClearNaviState();
        return;
    }
    m_navi.m_uNaviEnt = 0;
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp) return;
    CZlEnt* ent = nullptr;
    int index = -1;
    // Before a dimension is picked, only parametric dimensions are highlighted.
    if (m_nPoint == 0) {
        if (!pickParam(grp, m_vtMouse, &ent, &index)) return;
    } else if (m_iFillet1 >= 0) {
        // A fillet highlights just what a click could add: the dimension itself and the two
        // entities it rounds are left out, as in ckOnStep.
        if (!grp->_ckSelObj(&m_vtMouse, &ent, &index, 0, 0, nullptr, nullptr, nullptr, nullptr, 0) || !ent ||
            index == m_iDim || index == m_iFillet1 || index == m_iFillet2)
            return;
    } else {
        return;
    }
    // The entity found is the one highlighted.
    m_navi.m_iSnapEnt[0] = index;
    m_navi.m_uNaviEnt = 256;
}

BOOL CKOpChxParamPt::ckOnLButtonUp(UINT flags, int x, int y, CZilView* view) {
    if (m_nPoint >= 1 && !ckIsFillet()) {
        // A click that hits an entity is treated as a finished selection of its own and does not
        // reach the base as a window or fence corner.
        const int index = ckParamClickEntity(*this, view);
        if (index >= 0) {
            m_uSelFlags = flags & (SELF_SHIFT | SELF_CTRL);
            // Has to be set before the call below, which reads m_iPick to tell a single entity
            // from a region.
            m_iPick = index;
            m_nSelPoint = 2;
            ckOnInputTermpoint(1);
            return 1;
        }
    }
    return CKOpExSelK::ckOnLButtonUp(flags, x, y, view);
}

BOOL CKOpChxParamPt::ckOnLButtonDown(UINT flags, int x, int y, CZilView* view) {
    if (m_nPoint == 0 || ckIsFillet()) {
        // A plain point input: the click's drawing point with the pick tolerance prepared.
        CZilView* v = view ? view : ckGetView();
        if (!v || !ckIsReady()) return 0;
        ckPreLButtonDown();
        // The step advances only when the click yields a point.
        if (CKOperate::ckSnapClickPoint(flags, x, y, 0)) ckOnLPoint(flags);
        return 1;
    }
    return CKOpExSelK::ckOnLButtonDown(flags, x, y, view);
}

int CKOpChxParamPt::ckOnStep() {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp) return -1;
    // m_nPoint is the state of the command: 0 waits for a dimension, 1 edits its influence points.
    // The edits go to the group's shared point table, theExPppTblAr, and reach the entities only
    // in ckCommit.
    if (m_nPoint == 0) {
        m_bChanged = 0;
        m_iFillet1 = m_iFillet2 = -1;
        CZlEnt* ent = nullptr;
        int index = -1;
        if (pickParam(grp, m_vtInput, &ent, &index)) {
            auto* dim = dynamic_cast<CZlParamEnt*>(ent);
            // A pick of the right type but another class is ignored, and the command goes on
            // waiting.
            if (!dim) return m_nPoint;
            m_iDim = index;
            // Must be set before the ckIsFillet test below, which reads it.
            m_nKind = dim->m_wKind;
            // The shared table is emptied before loading, so points left from an earlier dimension
            // do not mix with this one's.
            grp->ckEmptySelParamPntsAr();
            grp->ckGetParamPnts(dim->ckGetID(), grp->theExPppTblAr());
            m_nPoint = 1;
            CKDReg2D reg;
            reg.kPreReg();
            if (grp->ckGetParamPntsReg2D(grp->theExPppTblAr(), &reg)) ckUpdateDrawHint4(&reg);
            ckUpdateDrawHint3(ent);
            // A fillet has no region selection, so its two entities and the hit point are worked
            // out now. If that fails both indices stay at -1, and later clicks in this step add
            // nothing.
            if (ckIsFillet()) {
                int a = -1, b = -1;
                tagDVT2D poly[5];
                if (grp->ckGetFilletHitEnts(a, b, poly)) {
                    m_iFillet1 = a;
                    m_iFillet2 = b;
                    m_vtFilletHit = poly[0];
                }
            }
            if (m_pDoc) m_pDoc->ckChangePropSheet(0, 0);
        }
        // Runs whether or not a dimension was found, and goes to CKOperate directly, past the
        // selection base's step.
        CKOperate::ckOnStep();
        return m_nPoint;
    }
    if (ckIsFillet()) {
        CZlEnt* ent = nullptr;
        int index = -1;
        // The clicked entity must be a new one: not the dimension and not one of the two it
        // rounds.
        if (m_iFillet1 >= 0 && grp->_ckSelObj(&m_vtInput, &ent, &index, 0, 0, nullptr, nullptr, nullptr, nullptr, 0) && ent && index != m_iDim &&
            index != m_iFillet1 && index != m_iFillet2) {
            tagDVT2D pts[5];
            int n = 1;
            // The fillet's hit point is the default single point; entity types 15 to 17 use the
            // dimension's first region instead, when it has one.
            pts[0] = m_vtFilletHit;
            const int t = ent->ckType();
            CZlParamEnt* dim = ckDim();
            if (const _CZlParamReg* reg = dim && t >= 15 && t <= 17 ? dim->m_regTbl.ckGetReg(0) : nullptr) {
                // Limited by the size of pts: a region of 8 points contributes its first 5.
                n = std::min<int>(5, reg->ckGetCn());
                for (int i = 0; i < n; ++i) pts[i] = *reg->ckGetItemI(i);
            }
            if (grp->ckAddParamFilletPnts(ent, index, n, pts)) {
                // Only a successful addition counts as a change, so clicks that add nothing leave
                // ckCommit with nothing to write.
                m_bChanged = 1;
                ckUpdateDrawHint3(ent);
            }
        }
        // The step does not advance, so further entities can be added until the command is
        // confirmed.
        return m_nPoint;
    }
    return CKOpExSelK::ckOnStep();
}

void CKOpChxParamPt::ckOnInputTermpoint(int how) {
    if (m_nPoint < 1) return;
    // With no region pending, ending the input means confirming the whole edit; with one pending,
    // it only closes that region.
    if (!ckHasFencePoints()) {
        ckCommit();
        return;
    }
    if (how == 1 && m_iPick >= 0)
        ckSelectAt(m_iPick);
    else
        ckSelectPolyRegion();
    // The pick is used up here, so the next end of input cannot select the same entity again.
    m_iPick = -1;
    // Set after each finished selection, without asking whether it altered the point set.
    m_bChanged = 1;
    ckRefreshPropSheet(0, 0);
    ckShowStatus();
}

int CKOpChxParamPt::ckBackStep(int n) {
    if (m_nPoint >= 1) {
        // With no region under way, stepping back confirms the edit instead of dropping it, and
        // returns 0 because ckCommit resets m_nPoint. During a region the base takes back its
        // points.
        if (ckIsFillet() || m_nSelPoint == 0) {
            ckCommit();
            return m_nPoint;
        }
        return CKOpExSelK::ckBackStep(n);
    }
    return CKOpExSelK::ckBackStep(n);
}

BOOL CKOpChxParamPt::ckReset(BOOL restart) {
    // Unconfirmed changes are written before the base resets, so leaving the command this way
    // keeps them.
    if (m_nPoint >= 1) ckCommit();
    return CKOpExSelK::ckReset(restart);
}

void CKOpChxParamPt::ckCommit() {
    CZlEntGrp* grp = ckThisEntGrp();
    ckClearOpeDraw(nullptr);
    m_nPoint = 0;
    m_nSelPoint = 0;
    if (!grp) return;
    CKDReg2D region;
    region.kPreReg();
    // Starts with the area of the edited points; the old points are added below, so that both
    // places are redrawn.
    grp->ckGetParamPntsReg2D(grp->theExPppTblAr(), &region);
    CZlParamEnt* dim = ckDim();
    if (m_bChanged && dim) {
        // The entities that hold the dimension's points now and those that will: their tables
        // before and after are the one undo step.
        std::vector<int> touched;
        CZlExPppTblAr old;
        grp->ckGetParamPnts(dim->ckGetID(), old);
        CZlExPppTbl::s_ckGetEntAr(old, touched);
        CKDReg2D oldReg;
        oldReg.kPreReg();
        if (grp->ckGetParamPntsReg2D(old, &oldReg)) region.kExpand(oldReg);
        // The old table is needed only for its entities and its area, both taken above, so its
        // contents are released here.
        grp->ckEmptyParamPntsAr(old);
        std::vector<int> now;
        CZlExPppTbl::s_ckGetEntAr(grp->theExPppTblAr(), now);
        // Entities losing points and entities gaining them both belong in the undo step. Sorting
        // and removing duplicates lists each once: old {3, 7} and new {7, 9} give {3, 7, 9}.
        touched.insert(touched.end(), now.begin(), now.end());
        std::sort(touched.begin(), touched.end());
        touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
        CKIntAr list;
        list.kCopy(int(touched.size()), touched.data());
        // data only points to list, so list has to live until ckOnCmdEnd has run.
        CKCmdEntsParam data{&list};
        // With no entity touched no undo step is opened, and began is set to 1 so that the write
        // below still takes place.
        const int began = touched.empty() ? 1 : grp->ckOnCmdBegin(CKCmdEntsX::kType, 0, &data);
        if (began) {
            // The old points go first; otherwise those released by the user would remain on their
            // entities.
            grp->ckRemoveParamPnts(dim->ckGetID());
            grp->ckSetParamEffPnts(dim, &region, 1);
        } else {
            // The undo step could not begin: nothing is written to the entities and the
            // highlighted set is dropped.
            grp->ckEmptySelParamPntsAr();
        }
        // Paired with ckOnCmdBegin even when that failed, with its result passed on.
        if (!touched.empty()) grp->ckOnCmdEnd(began, &data);
        if (began) ckSetModifiedFlag(1);
        // A region still inverted as kPreReg left it holds no points, so there is nothing to
        // redraw.
        if (region.vmin.x <= region.vmax.x) ckUpdateDrawHint4(&region);
    } else {
        grp->ckEmptySelParamPntsAr();
        if (ckGetView() && region.vmin.x <= region.vmax.x) ckUpdateDrawHint4(&region);
    }
    grp->ckSelOffAll();
    // Has to come before m_iDim is cleared, since ckDim looks the entity up through it.
    if (CZlEnt* e = ckDim()) ckUpdateDrawHint3(e);
    m_iDim = -1;
    // Resetting the kind makes ckIsFillet false again, so the next pick does not start under
    // fillet rules.
    m_nKind = 0;
    m_nInfMode = 0;
    m_bChanged = 0;
    m_iFillet1 = m_iFillet2 = -1;
    ckUpdateRBar(0, 0);
    ckShowStatus();
}

int CKOpChxParamPt::ckOnCmdParam(CKCmdPack* pack) {
    if (!pack) return 0;
    const int before = m_nInfMode;
    pack->ckExchangeInt(kInfModeOption, m_nInfMode, 0, 2, 0);
    // The selection is told only of a real change, so exchanging an unchanged option has no side
    // effect.
    if (m_nInfMode != before) ckOnSelModeChange();
    return 1;
}

BOOL CKOpChxParamPt::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    // The command's own controls before the selection bar's of the same ids.
    if (int(id) == kBarMode || int(id) == kBarEndSel || int(id) == kBarConfirm) return CKOperate::OnCmdMsg(id, code, cmdUI);
    return CKOpExSelK::OnCmdMsg(id, code, cmdUI);
}

const CKRBarItemDef* CKOpChxParamPt::ckGetRBarDef() { return kChxParamPtBar; }

void CKOpChxParamPt::ckDoRBarExchange(CKRBarExchange* ex) {
    // Goes to CKOperate, not to the selection base, because this command replaces the selection
    // bar with its own.
    CKOperate::ckDoRBarExchange(ex);
    ckDDXComboIndex(ex, kBarMode, m_nInfMode);
}

void CKOpChxParamPt::ckBuildMsgMap(CKOpMsgMap& map) {
    map.On(kBarMode, kChxNotifyChange,
           [this](UINT) {
               // The box is read into a local first, so that a failed read, an unchanged entry or
               // one outside 0..2 leaves the current mode alone.
               int index = m_nInfMode;
               if (ckExComboIndex(this, 1, kBarMode, index) && index != m_nInfMode && index >= 0 && index <= 2) {
                   m_nInfMode = index;
                   ckOnSelModeChange();
               }
           })
        .OnUpdate(kBarMode, [this](CCmdUI* ui) { ui->Enable(m_nPoint >= 1 && !ckIsFillet()); })
        .On(kBarEndSel, CN_COMMAND, [this](UINT) { OnBarExec(); })
        .OnUpdate(kBarEndSel, [this](CCmdUI* ui) { ui->Enable(m_nPoint >= 1 && !ckIsFillet() && ckHasFencePoints()); })
        .On(kBarConfirm, CN_COMMAND, [this](UINT) { OnBarExec(); })
        .OnUpdate(kBarConfirm, [this](CCmdUI* ui) { ui->Enable(m_nPoint >= 1 && !ckIsFillet() && !ckHasFencePoints()); });
    // The selection base's handlers are left out here too, as its bar uses the same control ids.
    CKOperate::ckBuildMsgMap(map);
}

void CKOpChxParamPt::ckSetCmdValue(int index, double value, int mode) {
    // Both values run the same action; whether it closes the region or confirms depends on the
    // pending fence.
    if (index == 101 || index == 102) {
        OnBarExec();
        return;
    }
    if ((index >= 115 && index <= 117) || (index == 0 && mode)) {
        // Index 0 carries the mode in value, limited to 0..2, so 5 becomes 2. Indices 115 to 117
        // name the mode directly: 116 gives 1.
        m_nInfMode = index == 0 ? std::clamp(int(value), 0, 2) : index - 115;
        ckOnSelModeChange();
        ckUpdateRBar(0, 0);
        return;
    }
    CKOpExSelK::ckSetCmdValue(index, value, mode);
}

void CKOpChxParamPt::ckUpdateCmdUI(int index, CCmdUI* cmdUI) {
    if (!cmdUI) return;
    if (index == 0 || (index >= 115 && index <= 117)) {
        cmdUI->Enable(m_nPoint >= 1 && !ckIsFillet());
        if (index) cmdUI->SetRadio(m_nInfMode == index - 115);
        return;
    }
    if (index == 101 || index == 102) {
        // Exactly one of the two is available while points are being selected: 101 with a fence
        // pending, 102 without one. The bar's two buttons follow the same rule.
        cmdUI->Enable(m_nPoint >= 1 && !ckIsFillet() && (index == 101) == (ckHasFencePoints() != 0));
        return;
    }
    CKOpExSelK::ckUpdateCmdUI(index, cmdUI);
}
