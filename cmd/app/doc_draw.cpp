/*
 * Spreads a document's drawing requests over its views and paints its content into a device
 * context. Update requests reach the views as a hint with an object, the sending view first; the
 * ckDirectDrawAs overloads skip the hints and call each view, while the _ckDirectDrawAs overloads
 * draw into one given context. The paint functions bind an entity group to the context before the
 * database or the current operation draws through it. The current point is kept in the database,
 * and its marks are inverted into the picture, so each mark has to be drawn a second time, at the
 * same place, to vanish.
 */
#include "cmd/app/doc.h"

#include "cmd/app/view.h"
#include "cmd/ops/core/operate.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/env.h"
#include "db/core/hints.h"
#include "db/draw/dc.h"
#include "db/draw/draw_db.h"
#include "db/draw/gdi.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"

#include <algorithm>
#include <cmath>

namespace {

// Overlay hints: draw (keep the database picture), erase at once in the operation's view and
// through the queue elsewhere, database and overlay together at once.
constexpr LPARAM kHintOpeDraw = 0x10007;
// Differs from kHintOpeClear only by the bit 0x10000000, which kHintDbOpeNow carries as well.
constexpr LPARAM kHintOpeClearNow = 0x10020007;
constexpr LPARAM kHintOpeClear = 0x20007;
constexpr LPARAM kHintDbOpeNow = 0x10000007;

// Views of other classes are passed over by the cast. The copied list keeps the loop valid, but
// its pointers are not checked again, so f must not destroy a view that is still to come.
template <class F> void forEachView(const CZilDoc* doc, F f) {
    // A copy: a view may leave the document while it draws.
    const std::vector<CZilViewBase*> views = doc->ckGetViews();
    for (CZilViewBase* v : views) {
        if (auto* view = dynamic_cast<CZilView*>(v)) f(view);
    }
}

} // namespace

// ---- update requests ----

void CZilDoc::czUpdateDraw(CZilViewBase* view, LPARAM hint, void* object) {
    // UpdateAllViews leaves out the sender it is given, as in MFC, so the sender is served here.
    // With a null sender the second call reaches all views.
    if (view) view->OnUpdate(view, hint, object);
    UpdateAllViews(view, hint, object);
}

void CZilDoc::czUpdateDrawAdded(CZilViewBase* view, CZlEntGrp* grp, int index) {
    CZlEnt* ent = grp ? grp->ckGetEntAt(index) : nullptr;
    if (!ent) return;
    // The sender first, as czUpdateDraw has it.
    std::vector<CZilViewBase*> views = ckGetViews();
    // Moves the sender to the front and keeps the order of the rest: A, B, C with sender C becomes
    // C, A, B. A sender that is null or not in the list changes nothing.
    if (const auto it = std::find(views.begin(), views.end(), view); it != views.end()) std::rotate(views.begin(), it, it + 1);
    for (CZilViewBase* v : views) {
        // The list is a copy, so a view may have gone during an earlier OnUpdate; this test has to
        // come before the pointer is used.
        if (!ckIsValidView(v)) continue;
        auto* zv = dynamic_cast<CZilView*>(v);
        CKDC& k = v->theKDC();
        // Pens and marks reach a few pixels past an extent.
        const double slack = k.m_dScaleX != 0.0 ? 16.0 / std::abs(k.m_dScaleX) : 0.0;
        // The slack turns 16 pixels into drawing units: a scale of 4 gives 4 units, a scale of -4
        // the same. A zero scale gives slack 0, which fails the test and sends the view to the
        // general hint below. The short way adds just the new entity to the picture, so it is
        // right only if the picture is current and nothing is drawn over that entity.
        if (zv && slack > 0.0 && zv->ckIsPictureCurrent() && zldraw::ckIsDrawnLast(grp, index, &k, slack)) {
            // First and last index are the same, a range of one entity. The request lives on the
            // stack and is valid only during the OnUpdate call.
            _CZlHintIdx request = _CZlHintIdx::ckRange(grp, index, index, 0);
            v->OnUpdate(view, ZLHINT_ENTRANGE, &request);
        } else {
            v->OnUpdate(view, 3, ent);
        }
    }
}

void CZilDoc::czUpdateOpeDraw(CZilViewBase* view, _CZlHintRegs* regs) { czUpdateDraw(view, kHintOpeDraw, regs); }

void CZilDoc::czClearOpeDraw(CZilViewBase* view, _CZlHintRegs* regs) {
    if (view) view->OnUpdate(view, kHintOpeClearNow, regs);
    UpdateAllViews(view, kHintOpeClear, regs);
}

void CZilDoc::czUpdateDbOpDraw(CZilViewBase* view, _CZlHintRegs* regs) { czUpdateDraw(view, kHintDbOpeNow, regs); }

void CZilDoc::czInvalidDBDraw() {
    forEachView(this, [](CZilView* v) { v->czInvalidDBDraw(); });
}

void CZilDoc::ckReDrawReg(const tagDVT2D* a, const tagDVT2D* b) {
    // Without both corners no region can be formed, so everything is redrawn.
    if (!a || !b) {
        UpdateAllViews(nullptr, ZLHINT_ALL, nullptr);
        return;
    }
    CKDReg2D reg(*a);
    reg.kExpand(*b);
    UpdateAllViews(nullptr, ZLHINT_REGION, &reg);
}

void CZilDoc::ckReDrawViews() {
    CZlBase* base = ckGetDBase();
    if (base && base->ckIsEnvModified()) {
        // The flag is cleared first and the entities are brought up to date before the redraw
        // below, so the views paint with the new environment and the next call does not repeat the
        // work.
        base->ckSetEnvModified(0);
        base->ckGetCZlEnv()->ckOnNewEnv();
        if (CZlEntGrp* grp = thisEntGrp()) grp->ckUpdateAllEnts(nullptr);
        ckShowEnvInStatusBar();
    }
    UpdateAllViews(nullptr, ZLHINT_ALL, nullptr);
}

// ---- direct drawing ----

void CZilDoc::ckDirectDrawAs(CZlEnt* ent, int mode) {
    if (!ent) return;
    forEachView(this, [&](CZilView* v) { v->ckDirectDrawAs(ent, mode); });
}

void CZilDoc::ckDirectDrawAs(int count, const int* list, int mode) {
    if (count <= 0 || !list) return;
    forEachView(this, [&](CZilView* v) { v->ckDirectDrawAs(count, list, mode); });
}

void CZilDoc::ckDirectDrawAs(int first, int last, int mode) {
    if (last < first) return;
    forEachView(this, [&](CZilView* v) { v->ckDirectDrawAs(first, last, mode); });
}

namespace {

// Binds the database and the edited group, brackets the drawing and draws the current point
// marks before and after it (drawn twice they leave the picture as it was).
template <class F> void directDraw(CZilDoc* doc, CKDC* dc, F drawEnts) {
    dc->coSetDbBase(doc->ckGetDBase());
    dc->coSetEntGrp(doc->thisEntGrp());
    dc->kBeginDraw();
    // This pass takes the marks off the picture before the entities change the pixels under them;
    // the pass after drawEnts puts them back on the new picture. Both need the same point, so
    // drawEnts must not move it.
    doc->ckDrawVtCurr(dc);
    drawEnts();
    doc->ckDrawVtCurr(dc);
    dc->kEndDraw();
}

} // namespace

void CZilDoc::_ckDirectDrawAs(CKDC* dc, CZlEnt* ent, int mode) {
    if (!dc || !ent) return;
    directDraw(this, dc, [&] { ent->ckDrawAs(dc, mode); });
}

void CZilDoc::_ckDirectDrawAs(CKDC* dc, int count, const int* list, int mode) {
    CZlEntGrp* grp = thisEntGrp();
    if (!dc || !grp || count <= 0 || !list) return;
    directDraw(this, dc, [&] { grp->ckDrawEntsAs(dc, mode, count, list); });
}

void CZilDoc::_ckDirectDrawAs(CKDC* dc, int first, int last, int mode) {
    CZlEntGrp* grp = thisEntGrp();
    if (!dc || !grp || last < first) return;
    directDraw(this, dc, [&] { grp->ckDrawEntsAs(dc, mode, first, last); });
}

void CZilDoc::ckDrawPaperAllView(const tagDVT2D* corners, const tagDVT2D* corners2, int flag) {
    forEachView(this, [&](CZilView* v) { v->ckDrawPaper(corners, corners2, flag); });
}

// ---- painting ----

void CZilDoc::ckOnDrawDB(CKDC* dc) {
    CZlBase* base = ckGetDBase();
    // The root group is painted even during a block edit, when thisEntGrp can be another group.
    // The context stays bound to it afterwards.
    CZlEntGrp* root = thisEntGrpRoot();
    if (!dc || !base || !root) return;
    dc->coSetDbBase(base);
    dc->coSetEntGrp(root);
    // The grid is drawn for context type 0 only, and before the root group so that entities lie
    // over it.
    if (dc->ckGetDCType() == 0) base->ckDrawGrid(dc);
    root->ckDrawRoot(dc);
}

void CZilDoc::ckOnDrawOpe(CKDC* dc, CZilView* view) {
    if (!dc || !m_pOperate) return;
    // The operation draws with the edited group bound; the caller's group is put back so that its
    // further drawing is not affected.
    CZlEntGrp* saved = dc->thisEntGrp();
    dc->coSetEntGrp(thisEntGrp());
    m_pOperate->ckOnDrawOpeDC(*dc, view);
    dc->coSetEntGrp(saved);
}

void CZilDoc::czOnDrawCapture(CKDC* dc) {
    if (!dc || !m_pOperate) return;
    CZilView* view = m_pOperate->ckGetView();
    // Identity of the context is what counts: only the own context of the operation's view gets
    // the capture figure.
    if (!view || &view->theKDC() != dc) return;
    // A command that keeps its figure skips one notification.
    if (m_pOperate->ckTestClearCaptureFlag(1)) return;
    m_pOperate->ckOnDrawCapture(*dc);
}

void CZilDoc::czOnDrawCaptureClear(CKDC* dc) {
    if (!dc || !m_pOperate || !(m_pOperate->ckGetState() & OPST_CAPTURED)) return;
    m_pOperate->ckOnDrawCaptureClear(*dc);
}

void CZilDoc::czEmptyNavi(int flags) {
    if (m_pOperate) m_pOperate->ckEmptyNavi(UINT(flags));
}

// ---- the current point ----

void CZilDoc::ckDrawVtCurr(CKDC* dc) { ckDrawVtMarks(dc, 1); }

void CZilDoc::ckDrawVtMarks(CKDC* dc, int withCurrent) {
    CZlBase* base = ckGetDBase();
    CDC* cdc = dc ? dc->thisDC() : nullptr;
    if (!cdc || !base || dc->ckGetDCType() == 2) return;
    // Exclusive-or on a dark screen; on a white one (black foreground) the inverted form, so
    // that the cross shows dark.
    const bool notXor = CKUi::sm_rgbFrg == 0;
    // With a black pen a plain exclusive-or would leave each pixel as it is. The inverted form
    // turns a white pixel 0xFFFFFF into 0 and, drawn again, back into 0xFFFFFF.
    const int rop = notXor ? R2_NOTXORPEN : R2_XORPEN;
    const COLORREF bk = notXor ? cdc->SetBkColor(0) : 0;
    CPen* pen = CKDC::sm_ckUI.m_pcPenFrg.get();
    tagDVT2D rel{0.0, 0.0};
    base->ckGetOrgVtRel(rel);
    if (withCurrent) dc->kDrawOpMarkX(base->ckGetCurrentVt(), rop, pen, 0);
    dc->kDrawOpMarkX(rel, rop, pen, 1);
    if (notXor) cdc->SetBkColor(bk);
}

void CZilDoc::ckChangeVtCurr(const tagDVT2D& p) {
    CZlBase* base = ckGetDBase();
    if (!base) return;
    // The views get both points while the database still holds the old one. Storing the new point
    // first would make a view that reads it from the database erase the mark at the wrong place.
    const tagDVT2D old = base->ckGetCurrentVt();
    forEachView(this, [&](CZilView* v) { v->ckChangeVtCurr(p, old); });
    base->ckSetCurrentVt(p);
}

void CZilDoc::ckGetVtCurr(tagDVT2D& p) const {
    CZlBase* base = ckGetDBase();
    p = base ? base->ckGetCurrentVt() : tagDVT2D{0.0, 0.0};
}
