// The select command's dynamic drag: the document's node list built from the selection, the
// node pick, the drag states, the previews and the undoable changes a finished drag makes.

#include "cmd/ops/core/op_select.h"

#include "cmd/app/doc.h"
#include "cmd/app/view.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/hints.h"
#include "db/draw/gdi.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/edit/undo/cmd_copy.h"
#include "db/edit/undo/cmd_transform.h"
#include "db/core/int_array.h"
#include "db/geom/distance.h"
#include "db/geom/mvar.h"

#include <algorithm>
#include <cmath>

namespace {

// Cursor id returned while the pointer rests on a pickable node and no drag has begun.
constexpr int kCursorNode = 6666;
// In sm_iPmode 4 a first picked node carrying this flag takes the input point directly, without
// going through ckAdjustDragPoint.
constexpr DWORD kNodeMinor = 0x2;
// A fixed node is left out by ckPickDragNode and never moved by ckUpdateDragClones, though it
// stays in the list so that positions still match the selection.
constexpr DWORD kNodeFixed = 0x100;
// Hiding concerns the mark only. The pick tests kNodeFixed and not this flag, so a hidden
// duplicate still moves together with the node it coincides with.
constexpr DWORD kNodeHidden = 0x200;
constexpr UINT kMkShift = 0x4;
constexpr UINT kSelDragMkCtrl = 0x8;
constexpr UINT kMkLButton = 0x1;
// Node pick tolerance and the half size of the large node mark, in view pixels; the repaint
// margin takes one pixel more than the mark's half.
constexpr double kNodePickPixels = 6.0;
constexpr double kNodeMarkHalf = 6.0;
constexpr LPARAM kHintDragRegion = 0x10000004;

// Gives the view's x scale without its sign, in pixels per drawing unit. A missing view or a zero
// scale yields 0.0, which callers must test before dividing by it.
double viewScale(const CZilView* view) {
    const double s = view ? std::fabs(const_cast<CZilView*>(view)->theKDC().m_dScaleX) : 0.0;
    return s > 0.0 ? s : 0.0;
}

// The stored view pointer is used only after the document confirms that it still knows this view.
bool liveViewOf(const CKOperate& op) { return op.m_pView && op.m_pDoc && op.m_pDoc->ckIsValidView(op.m_pView); }

} // namespace

// ---- the node rule ----

void ckHideSharedNodes(int n, tagDVT2DMN* nodes) {
    if (n < 2 || !nodes) return;
    // Sorting by x lets each node meet only the later nodes within the tolerance on that
    // axis; the outcome is that of comparing every pair: a node equal to any earlier one is
    // hidden.
    std::vector<int> order(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        order[size_t(i)] = i;
    // Equal x values fall back to the index, which keeps the comparison a strict order with one
    // definite result.
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        return nodes[a].x != nodes[b].x ? nodes[a].x < nodes[b].x : a < b;
    });
    constexpr double tol = 1e-6;
    for (size_t k = 0; k < order.size(); ++k) {
        const int i = order[k];
        const tagDVT2D p{nodes[i].x, nodes[i].y};
        for (size_t m = k + 1; m < order.size(); ++m) {
            const int j = order[m];
            // The order is ascending in x, so once one node lies beyond the tolerance all later
            // ones do too and the inner loop can stop.
            if (nodes[j].x - nodes[i].x > tol) break;
            const tagDVT2D q{nodes[j].x, nodes[j].y};
            if (!_kCheckEqual1Px1P(&p, &q, tol)) continue;
            // The larger original index is marked, whatever the sorted order says. If nodes 0 and
            // 3 coincide, 3 is hidden and 0 keeps its mark.
            nodes[std::max(i, j)].m |= int32_t(kNodeHidden);
        }
    }
}

// ---- switches ----

int CKOpSelect::kGetDynamicDragCount() { return _CKMVar::sm_bEnDynamicDrag ? _CKMVar::sm_cnNodeObjNum : 0; }

// Tested again at nearly every entry point, because the settings are global and may differ from
// one call to the next. sm_iPmode 5 turns dragging off whatever the count says.
BOOL CKOpSelect::kIsDynamicDrag() { return (_CKMVar::sm_iPmode != 5 && kGetDynamicDragCount() > 0) ? 1 : 0; }

// Adds the selection size to the switch test. An empty selection passes, so callers that need an
// entity must check the count themselves.
BOOL CKOpSelect::ckCanDynamicDrag() {
    CZlEntGrp* grp = ckThisEntGrp();
    return (kIsDynamicDrag() && grp && grp->ckGetSelCn() <= kGetDynamicDragCount()) ? 1 : 0;
}

// The list lives in the document, not in this command, and is null without a document. Callers
// check the pointer before use.
CKVt2DMNAr* CKOpSelect::ckDragNodes() const { return m_pDoc ? &m_pDoc->m_dragNodes : nullptr; }

BOOL CKOpSelect::ckIsInClient(int x, int y) const {
    if (!liveViewOf(*this)) return 0;
    return m_pView->ckGetClientRect().PtInRect(CPoint(x, y)) ? 1 : 0;
}

// Decides whether a pressed button has become a drag. Once set, m_bDragStarted stays set even if
// the pointer returns to the press point; it is cleared here when no button is pressed.
void CKOpSelect::ckDragJudge(int x, int y) {
    if (!m_bDragPressed) {
        m_bDragStarted = 0;
        return;
    }
    if (m_bDragStarted) return;
    const double dx = x - m_ptDragPress.x, dy = y - m_ptDragPress.y;
    // The distance is cut to whole pixels before the comparison. With a limit of 4, an offset of
    // (3, 3) gives 4.24, hence 4, and starts a drag; (2, 3) gives 3.6, hence 3, and does not.
    if (int(std::sqrt(dx * dx + dy * dy)) >= _CKMVar::sm_nDDragJudgeLen) m_bDragStarted = 1;
}

// ---- node list ----

void CKOpSelect::ckRebuildDragNodes(BOOL reset, BOOL repaint) {
    if (!kIsDynamicDrag()) {
        ckClearDragNodes(reset, repaint);
        return;
    }
    CKDReg2D region;
    // The old marks must be measured before the list is emptied, or their place on the screen
    // could not be repainted afterwards.
    BOOL hasRegion = repaint ? ckGetDragNodeReg2D(region) : 0;
    // Repaint is passed as 0 because the joint region is repainted once at the end.
    ckClearDragNodes(reset, 0);
    CKVt2DMNAr* nodes = ckDragNodes();
    CZlEntGrp* grp = ckThisEntGrp();
    if (!nodes || !grp) return;
    const int n = grp->ckGetSelCn();
    const int limit = kGetDynamicDragCount();
    const BOOL firstOnly = ckIsFirstEntDrag();
    // A selection above the limit gets no nodes, except in first-entity mode, where the list is
    // still filled for up to limit entities.
    if ((n >= 1 && n <= limit) || firstOnly) {
        const int take = std::min(n, limit);
        CKVt2DMNAr one;
        for (int k = 0; k < take; ++k) {
            CZlEnt* e = grp->ckGetEntAt(int(grp->theSelCnAr().GetAt(k)));
            // Stops rather than skips: a gap here would shift every later entity against its
            // position in the selection.
            if (!e) break;
            one.RemoveAll();
            e->czGetCtrlVt(one);
            for (int i = 0; i < one.GetSize(); ++i) {
                tagDVT2DMN node = one[i];
                // In first-entity mode the nodes of the other entities are kept but can be neither
                // picked nor shown, so only the first entity can be reshaped.
                if (firstOnly && k > 0) node.m |= int32_t(kNodeFixed | kNodeHidden);
                nodes->Add(node);
            }
        }
        // Runs over the combined list, so nodes shared by different entities are found as well as
        // those within one entity.
        ckHideSharedNodes(nodes->GetSize(), nodes->GetData());
    }
    if (repaint) {
        CKDReg2D now;
        if (ckGetDragNodeReg2D(now)) {
            // When there were no marks before, region holds nothing usable and is replaced instead
            // of expanded.
            if (hasRegion)
                region.kExpand(now);
            else
                region = now;
            hasRegion = 1;
        }
        if (hasRegion) ckRepaintDragRegion(&region, 0);
    }
}

void CKOpSelect::ckClearDragNodes(BOOL reset, BOOL repaint) {
    CKVt2DMNAr* nodes = ckDragNodes();
    CKDReg2D region;
    // Measured while the nodes are still there; after RemoveAll there would be nothing left to
    // compute the area from.
    const BOOL hasRegion = (repaint && nodes && nodes->GetSize() > 0) ? ckGetDragNodeReg2D(region) : 0;
    if (reset) ckDeleteDragClones();
    if (nodes) nodes->RemoveAll();
    if (repaint && hasRegion) ckRepaintDragRegion(&region, 1);
}

BOOL CKOpSelect::ckGetDragNodeReg2D(CKDReg2D& region) {
    CKVt2DMNAr* nodes = ckDragNodes();
    if (!nodes || nodes->GetSize() < 1) return 0;
    // The marks have a fixed size on the screen: the margin is taken in pixels of the view.
    const double scale = viewScale(m_pView);
    // With a scale of 2 pixels per unit the margin is 7 / 2 = 3.5 units. Without a usable scale it
    // falls back to 6 drawing units.
    const double margin = scale > 0.0 ? (kNodeMarkHalf + 1.0) / scale : 6.0;
    region.kPreReg();
    for (int i = 0; i < nodes->GetSize(); ++i) {
        const tagDVT2DMN& p = (*nodes)[i];
        region.kExpand(tagDVT2D{p.x - margin, p.y - margin});
        region.kExpand(tagDVT2D{p.x + margin, p.y + margin});
    }
    return 1;
}

// Joins the areas of the preview clones. Null clones and clones without an area are passed over,
// and the result is 0 if none contributed, in which case region must not be used.
BOOL CKOpSelect::ckGetDragCloneReg2D(CKDReg2D& region) {
    if (!kIsDynamicDrag() || m_aDragClone.empty()) return 0;
    region.kPreReg();
    BOOL any = 0;
    for (CZlEnt* c : m_aDragClone) {
        CKDReg2D r;
        if (c && c->ckGetReg2D(&r)) {
            region.kExpand(r);
            any = 1;
        }
    }
    return any;
}

// Redraws the given area, or the whole area of the command when region is null. The clear flag
// selects ckClearOpeDraw over ckUpdateOpeDraw; an invalid area is dropped without any redraw.
void CKOpSelect::ckRepaintDragRegion(const CKDReg2D* region, BOOL clear) {
    CKDReg2D r;
    if (region)
        r = *region;
    else if (!ckGetOpeReg2D(r))
        return;
    if (!r.kIsValid()) return;
    _CZlHintRegs regs;
    regs.ckAddRegDraw(r);
    if (clear)
        ckClearOpeDraw(&regs);
    else
        ckUpdateOpeDraw(&regs);
}

// ---- previews ----

void CKOpSelect::ckDeleteDragClones() {
    if (!kIsDynamicDrag()) return;
    m_aPickNode.clear();
    m_aPickEnt.clear();
    for (CZlEnt* c : m_aDragClone)
        if (c) c->ckDel();
    m_aDragClone.clear();
}

// Moves the picked node of each clone to the point, leaving the real entities untouched until
// ckApplyDrag. It does nothing in state 3, where the whole selection moves and no single node is
// reshaped.
void CKOpSelect::ckUpdateDragClones(const tagDVT2D& point) {
    CKVt2DMNAr* nodes = ckDragNodes();
    CZlEntGrp* grp = ckThisEntGrp();
    if (!kIsDynamicDrag() || !nodes || !grp || m_aPickNode.empty() || m_aPickNode.size() != m_aDragClone.size() ||
        m_nDragState == 3)
        return;
    for (size_t k = 0; k < m_aPickNode.size(); ++k) {
        const unsigned i = m_aPickNode[k];
        // The picks are indexes into a list that may have been rebuilt shorter since, so each one
        // is checked before use.
        if (int(i) >= nodes->GetSize()) continue;
        const tagDVT2DMN& node = (*nodes)[int(i)];
        if (DWORD(node.m) & kNodeFixed) continue;
        // Every clone gets its own copy of the point, so a change made to it by one call cannot
        // reach the next clone.
        tagDVT2D p = point;
        if (m_aDragClone[k]) m_aDragClone[k]->czSetCtrlVt(*grp, p, node.n, DWORD(m_nDragOption));
    }
}

// Accepts every point and hands it back unchanged, so in sm_iPmode 4 the callers go on with the
// point they passed in.
BOOL CKOpSelect::ckAdjustDragPoint(CZlEnt* preview, const tagDVT2D& in, tagDVT2D& out) {
    (void)preview;
    out = in;
    return 1;
}

// Finds the nodes under the point, at most one per entity, and keeps a clone of each entity found.
// Nodes of several entities at the same place are picked together, so a shared corner moves as
// one. Returns 1 when at least one node is picked.
BOOL CKOpSelect::ckPickDragNode(const tagDVT2D& point) {
    CKVt2DMNAr* nodes = ckDragNodes();
    CZlEntGrp* grp = ckThisEntGrp();
    if (!kIsDynamicDrag() || !m_pView || !nodes || !grp) return 0;
    const double scale = viewScale(m_pView);
    if (!(scale > 0.0)) return 0;
    // The tolerance is a square of fixed screen size: at 2 pixels per unit a node is hit within 6
    // / 2 = 3 units on both axes.
    const double t = kNodePickPixels / scale;
    std::vector<unsigned> pickNode, pickEnt;
    int sel = -1;
    int entIndex = -1;
    bool entPicked = false;
    for (int i = 0; i < nodes->GetSize(); ++i) {
        const tagDVT2DMN& node = (*nodes)[i];
        // Node number 0 marks the start of the next entity. For the numbers 0, 1, 2, 0, 1 the node
        // at list index 3 moves sel to 1, so the last two nodes belong to the second selected
        // entity.
        if (node.n == 0) {
            ++sel;
            entPicked = false;
            entIndex = sel < grp->ckGetSelCn() ? int(grp->theSelCnAr().GetAt(sel)) : -1;
        }
        if (entPicked || entIndex < 0 || (DWORD(node.m) & kNodeFixed)) continue;
        if (std::fabs(node.x - point.x) <= t && std::fabs(node.y - point.y) <= t) {
            pickNode.push_back(unsigned(i));
            pickEnt.push_back(unsigned(entIndex));
            entPicked = true;
        }
    }
    // Both lists hold distinct indexes, so equal sizes plus every new index found among the old
    // ones means the same set. The existing clones are then kept, which avoids copying the
    // entities on every pointer move.
    const bool same = pickNode.size() == m_aPickNode.size() &&
                      std::all_of(pickNode.begin(), pickNode.end(), [&](unsigned i) {
                          return std::find(m_aPickNode.begin(), m_aPickNode.end(), i) != m_aPickNode.end();
                      });
    if (!same) {
        // Must come before the new picks are stored, because it empties the pick arrays too.
        ckDeleteDragClones();
        m_aPickNode = pickNode;
        m_aPickEnt = pickEnt;
        for (unsigned e : m_aPickEnt) {
            CZlEnt* src = grp->ckGetEntAt(int(e));
            auto* copy = src ? static_cast<CZlEnt*>(src->ckDup(grp)) : nullptr;
            if (copy) copy->ckCalReg2D(nullptr, grp);
            // A null copy is stored as well, so that clone k still belongs to pick k; users of the
            // array check for null.
            m_aDragClone.push_back(copy);
        }
    }
    return m_aPickNode.empty() ? 0 : 1;
}

// ---- view, cursor, point mode ----

BOOL CKOpSelect::ckSetView(CZilView* view) {
    // Read before the base call, which may change the current view.
    const bool had = m_pView != nullptr;
    if (!CKOpSelK::ckSetView(view)) return 0;
    CKVt2DMNAr* nodes = ckDragNodes();
    // Nodes can be collected before a view exists. When the first view arrives they are rebuilt
    // and painted, now with a margin based on its real scale.
    if (!had && view && kIsDynamicDrag() && nodes && nodes->GetSize() > 0) ckRebuildDragNodes(0, 1);
    return 1;
}

int CKOpSelect::ckGetCursorID() {
    const bool picked = !m_aPickNode.empty();
    if (kIsDynamicDrag() && m_nDragState == 0 && picked) return kCursorNode;
    // During a node drag the selecting base class is bypassed and the general command cursor is
    // used. In the remaining cases 0 is returned.
    if (m_nDragState == 1 && picked) return CKOperate::ckGetCursorID();
    return 0;
}

// Point mode is on while a picked node is dragged in state 1 or the selection is moved in state 3.
// State 2 is not included here, although ckGetPmodeFlags does cover it.
BOOL CKOpSelect::ckIsPmodeEnabled() {
    return ((kIsDynamicDrag() && m_nDragState == 1 && !m_aPickNode.empty()) || m_nDragState == 3) ? 1 : 0;
}

unsigned CKOpSelect::ckGetPmodeFlags() {
    if ((kIsDynamicDrag() && m_nDragState > 0 && !m_aPickNode.empty()) || m_nDragState == 3) return 0x201;
    return CKOpSelK::ckGetPmodeFlags();
}

void CKOpSelect::ckClearNaviState() {
    // An active drag behaves like an ordinary point-input command, so the selecting class in
    // between is skipped on purpose.
    if ((kIsDynamicDrag() && m_nDragState > 0 && !m_aPickNode.empty()) || m_nDragState == 3)
        CKOperate::ckClearNaviState();
    else
        CKOpSelK::ckClearNaviState();
}

// Tells whether entities are to be previewed as a moved group. That holds for a whole-selection
// move, and for a node drag only when other selected entities travel along.
BOOL CKOpSelect::ckIsDragDraw() {
    if (m_nDragState == 3) return 1;
    if (m_nDragState == 1 || m_nDragState == 2) {
        CZlEntGrp* grp = ckThisEntGrp();
        return (ckIsDragWithOthers() && grp && grp->ckGetSelCn() > 1) ? 1 : 0;
    }
    return 0;
}

// Hands out the address of a member, so the pointer is valid only as long as this command exists;
// it is null outside point mode.
tagDVT2D* CKOpSelect::ckGetStepBasePointPtr() { return ckIsPmodeEnabled() ? &m_vtDragBase : nullptr; }

BOOL CKOpSelect::ckGetDragTrans(CKTrans* trans) {
    if (!trans || !ckIsDragDraw()) return 0;
    // A scale of 1.0 leaves sizes alone, so only the shift remains. With base (10, 5) and input
    // (13, 9) everything moves by (3, 4).
    trans->ckInitAsScale(m_vtDragBase, 1.0);
    trans->ckRenewMov(m_vtInput.x - m_vtDragBase.x, m_vtInput.y - m_vtDragBase.y);
    return 1;
}

void CKOpSelect::ckSetModifiedFlag(BOOL modified) {
    CKOpSelK::ckSetModifiedFlag(modified);
    // Any modification may have moved control points, so the nodes are collected again and the old
    // picks and clones dropped.
    if (kIsDynamicDrag()) ckRebuildDragNodes(1, 1);
}

// ---- pointer ----

BOOL CKOpSelect::ckOnMouseMove(UINT flags, int x, int y, CZilView* view) {
    if (!liveViewOf(*this) || !ckIsReady()) return 0;
    if (kIsDynamicDrag() && !ckIsInClient(x, y)) return 0;
    // ckOnMovePoint receives no pixel position, so it is left here for it before the base handler
    // runs.
    m_ptMove = CPoint(x, y);
    return CKOpSelK::ckOnMouseMove(flags, x, y, view);
}

// Handles a move according to the drag state: idle looks for a node under the pointer, states 1
// and 2 update the clones, state 3 updates the moved group. m_pvtPoint[0] remembers the last point
// handled.
void CKOpSelect::ckOnMovePoint(UINT flags) {
    const BOOL inside = ckIsInClient(m_ptMove.x, m_ptMove.y);
    ckDragJudge(m_ptMove.x, m_ptMove.y);
    const BOOL possible = kIsDynamicDrag();
    if (possible && !inside) return;
    if (possible && m_nDragState == 0) {
        CKOpSelK::ckOnMovePoint(flags);
        ckPickDragNode(m_vtInput);
        if (m_pvtPoint) m_pvtPoint[0] = m_vtInput;
        return;
    }
    if ((m_nDragState == 1 || m_nDragState == 2) && m_bDragStarted) {
        CKOperate::ckOnMovePoint(flags);
        // An unchanged input point needs no new preview, so the clones are left as they are.
        if (m_pvtPoint && m_vtInput.x == m_pvtPoint[0].x && m_vtInput.y == m_pvtPoint[0].y) {
            CKOpSelK::ckOnMovePoint(flags);
            return;
        }
        ckUpdateDragClones(m_vtInput);
        CKVt2DMNAr* nodes = ckDragNodes();
        if (_CKMVar::sm_iPmode == 4 && ckIsNaviClickOK() && nodes && !m_aPickNode.empty() && !m_aDragClone.empty() &&
            int(m_aPickNode[0]) < nodes->GetSize() && !(DWORD((*nodes)[int(m_aPickNode[0])].m) & kNodeMinor)) {
            tagDVT2D adjusted = m_vtInput;
            // The clones already follow the raw point; they are placed again only if the
            // adjustment accepts it.
            if (ckAdjustDragPoint(m_aDragClone[0], m_vtInput, adjusted)) ckUpdateDragClones(adjusted);
        }
        if (m_pvtPoint) m_pvtPoint[0] = m_vtInput;
        if (ckIsDragWithOthers() && ckIsDragDraw() && ckGetDragTrans(&m_tpDrag) && _CKMVar::sm_bDragDraw) {
            if (m_tpDrag.ckUpdateTransDb(m_pBase, m_pBase, nullptr, 0) && m_tpDrag.m_pWorkBase) {
                CZlEntGrp* work = m_tpDrag.m_pWorkBase->thisEntGrp();
                if (work && work->ckGetEntCn() > 0) {
                    const int first = 0;
                    // Takes entity 0 out of the work group, so ckOnDrawOpe, which draws whatever
                    // is left there, no longer shows it. The clones carry the preview of the
                    // picked entities.
                    work->ckDel(1, &first, 0, nullptr, nullptr, nullptr);
                }
            }
        }
        return;
    }
    if (m_nDragState == 3 && m_bDragStarted && inside) {
        if (ckIsDragDraw() && ckGetDragTrans(&m_tpDrag) && _CKMVar::sm_bDragDraw)
            m_tpDrag.ckUpdateTransDb(m_pBase, m_pBase, nullptr, 0);
        CKOperate::ckOnMovePoint(flags);
        if (m_pvtPoint) m_pvtPoint[0] = m_vtInput;
        return;
    }
    CKOpSelK::ckOnMovePoint(flags);
}

// Chooses what a press begins. On a node it starts a node drag (state 1), or turns one already
// running into state 2. On a selected entity it starts a move of the whole selection (state 3).
// Anything else goes to the base class as a normal selection click.
BOOL CKOpSelect::ckOnLButtonDown(UINT flags, int x, int y, CZilView* view) {
    CZlEntGrp* grp = ckThisEntGrp();
    if (kIsDynamicDrag()) {
        m_ptDragPress = CPoint(x, y);
        m_bDragPressed = 1;
        m_bDragStarted = 0;
        if (m_nDragState == 0) {
            ckPickDragNode(m_vtInput);
            if (m_pvtPoint) m_pvtPoint[0] = m_vtInput;
            m_vtDragBase = m_vtInput;
        }
    }
    CKVt2DMNAr* nodes = ckDragNodes();
    if (kIsDynamicDrag() && !m_aPickNode.empty() && nodes && int(m_aPickNode[0]) < nodes->GetSize()) {
        const tagDVT2DMN& first = (*nodes)[int(m_aPickNode[0])];
        // The base is the node's exact position, not the place clicked. A press at (10.2, 10) on a
        // node at (10, 10) therefore measures the offset of the accompanying entities from (10,
        // 10).
        m_vtDragBase = tagDVT2D{first.x, first.y};
        if (m_nDragState != 0) {
            ckUpdateDragClones(m_vtInput);
            m_nDragState = 2;
            ckRefreshPropSheet(1, 0);
        } else {
            m_nDragState = 1;
        }
        ckEmptyNavi(0);
        if (ckIsDragWithOthers() && grp && grp->ckGetSelCn() > 1) {
            std::vector<int> others;
            // Starts at 1 because the first selected entity is represented by its node clone; the
            // capture box covers only the others.
            for (int k = 1; k < grp->ckGetSelCn(); ++k)
                others.push_back(int(grp->theSelCnAr().GetAt(k)));
            m_regDrag.kPreReg();
            grp->ckGetReg2D(int(others.size()), others.data(), &m_regDrag);
            ckDrawCapture(nullptr);
        }
        return 1;
    }
    // Ctrl and the document's remove mode keep their meaning for changing the selection, so
    // neither may start a move.
    if (ckCanDynamicDrag() && !(flags & kSelDragMkCtrl) && !(m_pDoc && m_pDoc->m_bSelRemove) && grp && grp->ckGetSelCn() > 0) {
        CZlEnt* ent = nullptr;
        int index = -1;
        ckPreparePick(m_pView);
        grp->_ckSelObj(&m_vtInput, &ent, &index, 1, ckGetRealVirtualFilter(), nullptr, nullptr, nullptr, nullptr, 1);
        // In first-entity mode the press must hit the first selected entity itself; otherwise any
        // selected entity will do.
        const bool onSelected = ent && index >= 0 &&
                                (ckIsFirstEntDrag() ? int(grp->theSelCnAr().GetAt(0)) == index : ent->ckIsSelected());
        if (onSelected) {
            m_nDragState = 3;
            ckEmptyNavi(0);
            m_regDrag.kPreReg();
            grp->ckGetSelReg2D(&m_regDrag);
            if (m_pvtPoint) m_pvtPoint[0] = m_vtInput;
            m_vtDragBase = m_vtInput;
            ckDrawCapture(nullptr);
            return 1;
        }
    }
    if (m_bKindLock && (flags & kMkLButton)) ckSnapClickPoint(flags, x, y, 0);
    const BOOL result = CKOpSelK::ckOnLButtonDown(flags, x, y, view);
    if (!m_aPickNode.empty()) ckRepaintDragRegion(nullptr, 0);
    return result;
}

BOOL CKOpSelect::ckOnRButtonDown(UINT flags, int x, int y, CZilView* view) {
    CKVt2DMNAr* nodes = ckDragNodes();
    CZlEntGrp* grp = ckThisEntGrp();
    // A right press on a node moves the whole selection, using that node as the base point, where
    // a left press would reshape the entity.
    if (kIsDynamicDrag() && m_nDragState == 0) {
        m_ptDragPress = CPoint(x, y);
        m_bDragPressed = 1;
        m_bDragStarted = 0;
        ckPickDragNode(m_vtInput);
        if (!m_aPickNode.empty() && nodes && grp && int(m_aPickNode[0]) < nodes->GetSize()) {
            const tagDVT2DMN& first = (*nodes)[int(m_aPickNode[0])];
            m_vtDragBase = tagDVT2D{first.x, first.y};
            if (m_pvtPoint) m_pvtPoint[0] = m_vtDragBase;
            m_nDragState = 3;
            ckEmptyNavi(0);
            m_regDrag.kPreReg();
            grp->ckGetSelReg2D(&m_regDrag);
            ckDrawCapture(nullptr);
            return 100;
        }
    }
    return CKOperate::ckOnRButtonDown(flags, x, y, view);
}

BOOL CKOpSelect::ckOnLButtonUp(UINT flags, int x, int y, CZilView* view) {
    const BOOL inside = ckIsInClient(x, y);
    // Judged while the button still counts as pressed, so the release position can complete a
    // drag. Clearing m_bDragPressed first would make ckDragJudge reset the flag instead.
    ckDragJudge(x, y);
    m_bDragPressed = 0;
    // A press and release without enough movement is a plain click and must leave no drag state
    // behind.
    if (m_nDragState != 0 && !m_bDragStarted) m_nDragState = 0;
    BOOL handled = 0;
    const BOOL cross = ckOnAutoCrossRelease(flags, x, y, view, &handled);
    if (handled) return cross;
    if (kIsDynamicDrag() && m_nDragState == 1 && m_bDragStarted) {
        if (ckIsDragWithOthers()) ckClearCapture(nullptr);
        ckApplyDrag(m_vtInput, 0, !inside);
        // ckApplyDrag can return at its first checks without touching the state, so it is reset
        // here before the base handler sees the release.
        m_nDragState = 0;
        return CKOpSelK::ckOnLButtonUp(flags, x, y, view);
    }
    if (m_nDragState == 3 && m_bDragStarted) {
        ckClearCapture(nullptr);
        if (m_pvtPoint) m_pvtPoint[0] = m_vtInput;
        ckApplyDrag(m_vtInput, 0, !inside);
        m_nDragState = 0;
        return CKOpSelK::ckOnLButtonUp(flags, x, y, view);
    }
    const BOOL result = CKOpSelK::ckOnLButtonUp(flags, x, y, view);
    ckRepaintDragRegion(nullptr, 0);
    return result;
}

BOOL CKOpSelect::ckOnRButtonUp(UINT flags, int x, int y, CZilView* view) {
    const BOOL inside = ckIsInClient(x, y);
    ckDragJudge(x, y);
    m_bDragPressed = 0;
    // A right click on a node without movement ends the drag quietly; returning 1 keeps it from
    // reaching the base class.
    if (m_nDragState == 3 && !m_bDragStarted) {
        m_nDragState = 0;
        return 1;
    }
    if (m_bKindLock) {
        ckEndAutoRequest(0);
        ckToolDefault();
        return -1;
    }
    if (m_nDragState == 3) {
        ckClearCapture(nullptr);
        if (m_pvtPoint) m_pvtPoint[0] = m_vtInput;
        ckApplyDrag(m_vtInput, 0, !inside);
        m_nDragState = 0;
        return 1;
    }
    return CKOpSelK::ckOnRButtonUp(flags, x, y, view);
}

// ---- applying a drag ----

void CKOpSelect::ckApplyDrag(const tagDVT2D& point, BOOL typed, BOOL outside) {
    CZlEntGrp* grp = ckThisEntGrp();
    CKVt2DMNAr* nodes = ckDragNodes();
    if ((!kIsDynamicDrag() && m_nDragState != 3) || m_aPickNode.size() != m_aDragClone.size() || !grp || !nodes)
        return;
    CKDReg2D region;
    region.kPreReg();
    BOOL hasRegion = 0;
    auto add = [&](const CKDReg2D& r) {
        region.kExpand(r);
        hasRegion = 1;
    };
    CKDReg2D r;
    // Previews and marks are measured now, since the changes and the clean-up below remove or move
    // them.
    if (ckGetDragCloneReg2D(r)) add(r);
    if (ckGetDragNodeReg2D(r)) add(r);
    const BOOL shift = kIsShiftDown();
    bool apply = !outside && (typed || ckIsNaviClickOK());
    tagDVT2D target = point;
    if (apply && _CKMVar::sm_iPmode == 4 && m_nDragState < 3) {
        if (!typed && !ckIsNaviClickOK()) apply = false;
        if (apply && !m_aPickNode.empty() && int(m_aPickNode[0]) < nodes->GetSize() &&
            !(DWORD((*nodes)[int(m_aPickNode[0])].m) & kNodeMinor))
            apply = m_aDragClone[0] && ckAdjustDragPoint(m_aDragClone[0], point, target);
    }
    if (apply && ckIsFirstEntDrag() && grp->ckGetSelCn() > 0) {
        CZlEnt* first = grp->ckGetEntAt(int(grp->theSelCnAr().GetAt(0)));
        if (first && first->ckType() == 21) first->ClearMarkupBit();
    }
    if (apply && m_nDragState == 3) {
        const tagDVT2D d{target.x - m_vtDragBase.x, target.y - m_vtDragBase.y};
        // Taken before the change so that the old place is repainted; the new place is added after
        // it.
        if (grp->ckGetSelReg2D(&r)) add(r);
        if (shift) {
            const int before = grp->ckGetEntCn();
            // The copies are appended to the group. With 10 entities before and 13 after, the
            // indexes 10 to 12 are the new ones to repaint.
            if (grp->ckCmdCopyMagnify(d, target, 1.0, 0, nullptr) && grp->ckGetEntCn() > before &&
                grp->ckGetReg2D(before, grp->ckGetEntCn() - 1, &r))
                add(r);
        } else {
            // The move is announced as a magnification by factor 1.0 with the offset d, and then
            // carried out by ckMoveSel between begin and end.
            CKCmdMagnifyParam param{d, target, 1.0, nullptr};
            if (grp->ckOnCmdBegin(CKCmdMagnifyParam::kType, 0, &param)) {
                grp->ckMoveSel(d.x, d.y, nullptr);
                grp->ckOnCmdEnd(1, nullptr);
            } else {
                grp->ckOnCmdEnd(0, &param);
            }
            if (grp->ckGetSelReg2D(&r)) add(r);
        }
        // Calls the root class directly: this class's own version would rebuild the nodes and drop
        // the clones here, which the clean-up below does once.
        CKOperate::ckSetModifiedFlag(1);
    } else if (apply && !m_aPickNode.empty()) {
        std::vector<int> ents, numbers;
        for (size_t k = 0; k < m_aPickNode.size(); ++k) {
            ents.push_back(int(m_aPickEnt[k]));
            // The command needs the node's number within its entity, not its index in the joint
            // list. In a list numbered 0, 1, 2, 0, 1 the pick at index 4 becomes number 1.
            numbers.push_back(int(m_aPickNode[k]) < nodes->GetSize() ? (*nodes)[int(m_aPickNode[k])].n : 0);
        }
        const tagDVT2D d{m_vtInput.x - m_vtDragBase.x, m_vtInput.y - m_vtDragBase.y};
        std::vector<int> others;
        if (ckIsDragWithOthers())
            for (int k = 1; k < grp->ckGetSelCn(); ++k)
                others.push_back(int(grp->theSelCnAr().GetAt(k)));
        // With Shift the originals stay as they are: duplicates get the moved node or the shift,
        // and all of them are added inside one begin/end pair, so they form a single command.
        if (shift) {
            if (grp->ckOnCmdBegin(1, 0, nullptr)) {
                auto addCopy = [&](CZlEnt* copy) {
                    // The copy enters the group unselected, so the selection remains on the
                    // originals.
                    copy->ckSelOff();
                    grp->ckInc(copy, 0, 0, nullptr);
                    if (copy->ckGetReg2D(&r)) add(r);
                };
                for (size_t k = 0; k < ents.size(); ++k) {
                    CZlEnt* src = grp->ckGetEntAt(ents[k]);
                    auto* copy = src ? static_cast<CZlEnt*>(src->ckDup(nullptr)) : nullptr;
                    if (!copy) continue;
                    copy->ckCalReg2D(nullptr, grp);
                    tagDVT2D p = target;
                    copy->czSetCtrlVt(*grp, p, numbers[k], DWORD(m_nDragOption));
                    addCopy(copy);
                }
                for (int i : others) {
                    CZlEnt* src = grp->ckGetEntAt(i);
                    auto* copy = src ? static_cast<CZlEnt*>(src->ckDup(nullptr)) : nullptr;
                    if (!copy) continue;
                    copy->ckMove(d.x, d.y);
                    addCopy(copy);
                }
                grp->ckOnCmdEnd(1, nullptr);
                CKOperate::ckSetModifiedFlag(1);
            } else {
                grp->ckOnCmdEnd(0, nullptr);
            }
        } else {
            if (grp->ckGetReg2D(int(ents.size()), ents.data(), &r)) add(r);
            // The accompanying entities are moved only after the node change has succeeded, so a
            // refused change leaves them in place.
            if (grp->ckCmdChxCtrlVt(int(ents.size()), ents.data(), numbers.data(), &target, DWORD(m_nDragOption), 0)) {
                ckSetCurPoint(target);
                if (grp->ckGetReg2D(int(ents.size()), ents.data(), &r)) add(r);
                if (!others.empty()) {
                    CKIntAr list;
                    for (int i : others)
                        list.kInc(i);
                    CKCmdMoveParam param{d, &list};
                    if (grp->ckOnCmdBegin(CKCmdMoveParam::kType, 1, &param)) {
                        for (int i : others) {
                            CZlEnt* e = grp->ckGetEntAt(i);
                            if (!e) continue;
                            // Measured before and after the move, to repaint both the place left
                            // and the place reached.
                            if (e->ckGetReg2D(&r)) add(r);
                            grp->ckMove(1, &i, d.x, d.y);
                            if (e->ckGetReg2D(&r)) add(r);
                        }
                        grp->ckOnCmdEnd(1, nullptr);
                    } else {
                        grp->ckOnCmdEnd(0, &param);
                    }
                }
                CKOperate::ckSetModifiedFlag(1);
            }
        }
    }
    // Clean-up, applied or not.
    m_nDragState = 0;
    ckDeleteDragClones();
    if (ckGetDragNodeReg2D(r)) add(r);
    // Neither reset nor repaint is requested: the clones are already gone and the area is sent to
    // the views below.
    ckRebuildDragNodes(0, 0);
    if (ckGetDragNodeReg2D(r)) add(r);
    if (m_pDoc && hasRegion) m_pDoc->czUpdateDraw(m_pView, kHintDragRegion, &region);
    ckRefreshPropSheet(1, 0);
}

// ---- drawing ----

void CKOpSelect::ckDrawDragNodes(CKDC& dc) {
    CKVt2DMNAr* nodes = ckDragNodes();
    if (!kIsDynamicDrag() || !nodes) return;
    CPen* pen = CKDC::sm_ckUI.m_pcPenOpe.get();
    for (int i = 0; i < nodes->GetSize(); ++i) {
        const tagDVT2DMN& n = (*nodes)[i];
        // No node is skipped here; flags such as kNodeHidden go along with the mark for
        // kDrawOpCtrlVt to deal with.
        dc.kDrawOpCtrlVt(tagDVT2D{n.x, n.y}, R2_COPYPEN, pen, DWORD(n.m));
    }
    if (m_nDragState > 0) {
        CPen* second = CKDC::sm_ckUI.m_pcPenOpeDot.get();
        for (CZlEnt* c : m_aDragClone)
            if (c) c->ckDrawOp(&dc, R2_COPYPEN, second);
    }
}

void CKOpSelect::ckOnDrawOpe(CKDC& dc) {
    CKOpSelK::ckOnDrawOpe(dc);
    if (!kIsDynamicDrag()) return;
    // While the whole selection moves, the node marks would still show the old positions, so they
    // are left out.
    if (m_nDragState != 3) ckDrawDragNodes(dc);
    if (ckIsDragDraw() && m_bDragStarted && _CKMVar::sm_bDragDraw && m_tpDrag.m_pWorkBase) {
        CZlEntGrp* work = m_tpDrag.m_pWorkBase->thisEntGrp();
        CPen* second = CKDC::sm_ckUI.m_pcPenOpeDot.get();
        for (int i = 0; work && i < work->ckGetEntCn(); ++i)
            work->ckGetEntAt(i)->ckDrawOp(&dc, R2_COPYPEN, second);
    }
}

void CKOpSelect::ckOnDrawCapture(CKDC& dc) {
    const BOOL withOthers = ckIsDragWithOthers();
    // The box is the area stored at the press, shifted by the present offset. m_regDrag itself
    // stays unchanged, so offsets do not add up over several moves.
    if ((m_nDragState == 3 || (m_nDragState > 0 && withOthers)) && m_regDrag.kIsValid()) {
        tagDVT2D a = m_regDrag.vmin, b = m_regDrag.vmax;
        if (m_bDragStarted) {
            const double dx = m_vtInput.x - m_vtDragBase.x, dy = m_vtInput.y - m_vtDragBase.y;
            a = tagDVT2D{a.x + dx, a.y + dy};
            b = tagDVT2D{b.x + dx, b.y + dy};
        }
        // In these modes a second drawing at the same place restores the pixels. XOR with a black
        // pen would change nothing, hence the inverted mode when the foreground value is zero.
        dc.kDrawOpRect(a, b, CKUi::sm_rgbFrg ? R2_XORPEN : R2_NOTXORPEN, CKDC::sm_ckUI.m_pcPenOpeDot.get());
    }
    if (m_nDragState > 0 && withOthers)
        CKOperate::ckOnDrawCapture(dc);
    else
        CKOpSelK::ckOnDrawCapture(dc);
}

BOOL CKOpSelect::ckGetOpeReg2D(CKDReg2D& region) {
    const BOOL base = CKOpSelK::ckGetOpeReg2D(region);
    CKVt2DMNAr* nodes = ckDragNodes();
    if (!nodes || nodes->GetSize() < 1) return base;
    CKDReg2D r;
    // If the base class has no area, region is first reset so that expanding it starts from
    // nothing.
    if (!base) region.kPreReg();
    if (ckGetDragNodeReg2D(r)) region.kExpand(r);
    // Clones are drawn only during a drag, so their area counts only then.
    if (m_nDragState > 0 && ckGetDragCloneReg2D(r)) region.kExpand(r);
    return 1;
}
