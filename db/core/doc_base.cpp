/*
 * Ties one drawing database to a list of views and keeps both ends of each link in step: a view in
 * m_views has its m_pDocument set to this document. The constructors create the database and
 * register the document with it. Queries then pass through to the database, with a fallback answer
 * for a null m_pBase. Notices to the views go out in the order the views were added.
 */
#include "db/core/doc_base.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/view_base.h"
#include "db/draw/kdc.h"

#include <algorithm>

CZilDocBase::CZilDocBase() : m_pBase(std::make_unique<CZlBase>()) { m_pBase->ckSetDbDoc(this); }

CZilDocBase::CZilDocBase(int convertMode) : m_pBase(std::make_unique<CZlBase>(convertMode)) {
    m_pBase->ckSetDbDoc(this);
}

CZilDocBase::~CZilDocBase() {
    // The links are cleared by hand because RemoveView would erase from the vector this loop is
    // walking.
    for (CZilViewBase* v : m_views)
        v->m_pDocument = nullptr;
    m_views.clear();
    // Left to member order, m_views would be destroyed before m_pBase. The explicit reset destroys
    // the database, which was given this document's address, while the list is still a live, empty
    // vector.
    m_pBase.reset();
}

BOOL CZilDocBase::OnNewDocument() {
    DeleteContents();
    SetModifiedFlag(0);
    return 1;
}

void CZilDocBase::AddView(CZilViewBase* view) {
    if (!view || view->m_pDocument == this) return;
    // A view has one document at a time. Were it left in the old list, the old document's
    // destructor would later clear the link set here.
    if (view->m_pDocument) view->m_pDocument->RemoveView(view);
    m_views.push_back(view);
    view->m_pDocument = this;
}

void CZilDocBase::RemoveView(CZilViewBase* view) {
    const auto it = std::find(m_views.begin(), m_views.end(), view);
    // A view that is not in the list is left untouched, so a view of another document keeps its
    // link.
    if (it == m_views.end()) return;
    m_views.erase(it);
    view->m_pDocument = nullptr;
}

void CZilDocBase::UpdateAllViews(CZilViewBase* sender, LPARAM hint, void* object) {
    // A view may leave the list while it takes the hint: walk a copy.
    const std::vector<CZilViewBase*> views = m_views;
    // The second search skips a view that an earlier OnUpdate took off the list; it compares
    // pointers only and does not dereference the view. A view added during the walk misses this
    // hint.
    for (CZilViewBase* v : views)
        if (v != sender && std::find(m_views.begin(), m_views.end(), v) != m_views.end())
            v->OnUpdate(sender, hint, object);
}

CZlEntGrp* CZilDocBase::thisEntGrpRoot() const { return m_pBase ? m_pBase->thisEntGrpRoot() : nullptr; }

CZlEntGrp* CZilDocBase::thisEntGrp() const { return m_pBase ? m_pBase->thisEntGrp() : nullptr; }

int CZilDocBase::IsBlkEditing() const { return m_pBase && m_pBase->IsBlkEditing() ? 1 : 0; }

int CZilDocBase::ckIsPrintAble() { return m_pBase && m_pBase->ckIsPrintAble() ? 1 : 0; }

int CZilDocBase::ckIsSelPrintAble() { return m_pBase && m_pBase->ckIsSelPrintAble() ? 1 : 0; }

int CZilDocBase::ckGetReg2D_Print(CKDReg2D* out) { return m_pBase && m_pBase->ckGetReg2D_Print(out) ? 1 : 0; }

int CZilDocBase::ckGetSelReg2D_Print(CKDReg2D* out) {
    return m_pBase && m_pBase->ckGetSelReg2D_Print(out) ? 1 : 0;
}

int CZilDocBase::ckIsEmpty(int mode) { return !m_pBase || m_pBase->ckIsEmpty(mode) ? 1 : 0; }

double CZilDocBase::_ckSnapRound(double x) { return m_pBase ? m_pBase->ckGetCZlEnv()->_ckSnapRound(x) : x; }

void CZilDocBase::_ckSnapRound(tagDVT2D in, tagDVT2D& out) {
    if (m_pBase) m_pBase->ckGetCZlEnv()->_ckSnapRound(in, out);
    else out = in;
}

int CZilDocBase::_ckIsSnapRoundEqu(double a, double b) {
    return m_pBase ? m_pBase->ckGetCZlEnv()->_ckIsSnapRoundEqu(a, b) : (a == b ? 1 : 0);
}

int CZilDocBase::_ckIsSnapRoundEqu(tagDVT2D a, tagDVT2D b) {
    return m_pBase ? m_pBase->ckGetCZlEnv()->_ckIsSnapRoundEqu(a, b) : (a.x == b.x && a.y == b.y ? 1 : 0);
}

CKDC* CZilDocBase::ckFindRegKDC() {
    CZilViewBase* found = nullptr;
    // The strict comparison keeps the earlier view on a tie: scales 2.0, 0.5, 0.5 choose the
    // second view.
    for (CZilViewBase* v : m_views)
        if (!found || v->theKDC().m_dScaleX < found->theKDC().m_dScaleX) found = v;
    if (!found || !found->theKDC().kIsInitialized()) return nullptr;
    return &found->theKDC();
}

void CZilDocBase::ckOnChxZlBaseOrgVt(double dx, double dy) {
    // This walks m_views itself, not a copy, so a view must not add or remove views while it
    // handles the call.
    for (CZilViewBase* v : m_views)
        v->ckOnChxZlBaseOrgVt(dx, dy);
}
