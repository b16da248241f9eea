// Equal pitch of layered dimensions: the selected dimensions parallel to the base re-spaced
// in one undo step, and the joined-layers rule of a half dimension as base.

#include "cmd/ops/edit/op_sel_dim.h"

#include "cmd/app/doc.h"
#include "cmd/ops/edit/dim_lay_chain.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/edit/undo/cmd_tree.h"
#include "db/text/dim.h"
#include "db/text/dims.h"

#include <cmath>
#include <vector>

namespace {

// One undo step made of a parent step and its span changes, all or nothing: what it
// recorded is taken back when it fails, and what could be redone before comes back.
class PitchStep {
public:
    explicit PitchStep(CZlBase* base)
        : m_pBase(base), m_nBefore(base->ckGetCmdCn()),
          m_saved(base->thisCmdTree() ? base->thisCmdTree()->ckSavepoint() : CKCmdSavepoint()) {}
    void rollback() {
        CKCmdTree* tree = m_pBase->thisCmdTree();
        if (!tree) return;
        const bool recorded = m_pBase->ckGetCmdCn() > m_nBefore;
        if (recorded) {
            USHORT type = 0;
            m_pBase->ckOnEditUndo(type);
        }
        if (tree->ckRestoreRedo(m_saved)) return;
        if (recorded) tree->ckDropRedo();
    }

private:
    CZlBase* m_pBase;
    int m_nBefore;
    CKCmdSavepoint m_saved;
};

// The region of the listed entities grown into region.
void growRegion(CZlEntGrp* g, const std::vector<int>& list, CKDReg2D& region) {
    if (list.empty()) return;
    CKDReg2D r;
    r.kPreReg();
    if (g->ckGetReg2D(int(list.size()), list.data(), &r) && r.kIsValid()) region.kExpand(r);
}

} // namespace

BOOL CKOpSelDim::ckAlignLayDims(double pitch, int baseIndex) {
    CZlEntGrp* g = ckThisEntGrp();
    if (!m_pDoc || !m_pBase || !g || !std::isfinite(pitch)) return FALSE;
    CZlEnt* e = g->ckGetEntAt(baseIndex);
    auto* base = e && e->ckIsDimEnt() ? dynamic_cast<CZlDim*>(e) : nullptr;
    if (!base) return FALSE;

    std::vector<int> first, rest;
    std::vector<double> firstSpan, restSpan;
    const int kind = e->ckType() == 12 ? base->_ckLinKind() : base->m_dimAttr.m_byKind;
    if (kind > 2) {
        // Joined layers: only a half dimension of kind 5 re-spaces its join.
        if (e->ckType() != 20 || kind != 5) return FALSE;
        CZlEnt* const* ents = g->ckGetEntData();
        const int count = g->ckGetEntCn();
        const int top = CZlDim::s_ckGetDimJoinTop(ents, baseIndex, 0);
        const int last = CZlDim::s_ckGetDimJoinEndLayContinued(ents, baseIndex, count);
        auto* topDim =
            top >= 0 && top < count && ents[top]->ckIsDimEnt() ? dynamic_cast<CZlDim*>(ents[top]) : nullptr;
        const double topSpan = topDim ? topDim->ckGetDimSpan() : 0.0;
        const double s = base->ckGetDimSpan();
        const int b = base->m_dimAttr.m_byTierNo;
        for (int i = std::max(top, 0); i <= last && i < count; ++i) {
            CZlEnt* m = ents[i];
            auto* d = m && m->ckIsSelected() && m->ckIsDimEnt() ? dynamic_cast<CZlDim*>(m) : nullptr;
            if (!d) continue;
            int layer = d->m_dimAttr.m_byTierNo;
            if (d->m_dimAttr.m_byKind == 2 && d->ckGetDimSpan() <= topSpan) layer = 2 - layer;
            first.push_back(i);
            firstSpan.push_back(s + (layer - b) * pitch);
        }
        if (first.empty()) return FALSE;
    } else {
        if (e->ckType() != 12) return FALSE;
        CKDimLayChainSet set;
        if (!set.ckBuild(g, baseIndex, CKDimLayChainSet::s_ckGetCandidates(g, baseIndex))) return FALSE;
        CKDimLayChainSet::Spans spans = set.ckCalcSpans(g, pitch);
        first = std::move(spans.firstIdx);
        firstSpan = std::move(spans.firstSpan);
        rest = std::move(spans.restIdx);
        restSpan = std::move(spans.restSpan);
        if (first.empty()) return FALSE;
    }

    CKDReg2D region;
    region.kPreReg();
    growRegion(g, first, region);
    growRegion(g, rest, region);

    PitchStep step(m_pBase);
    bool ok = g->ckCmdParent(74) != 0;
    ok = ok && g->_ckCmdChxDimSpanEx(int(first.size()), first.data(), firstSpan.data(), 1, 1) != 0;
    if (ok && !rest.empty())
        ok = g->_ckCmdChxDimSpanEx(int(rest.size()), rest.data(), restSpan.data(), 1, 1) != 0;
    if (!ok) {
        // All or nothing: a half-applied alignment does not stay in the history.
        step.rollback();
        if (region.kIsValid()) m_pDoc->UpdateAllViews(nullptr, 1, &region);
        return FALSE;
    }
    growRegion(g, first, region);
    growRegion(g, rest, region);
    ckSetModifiedFlag(1);
    m_pDoc->UpdateAllViews(nullptr, 1, region.kIsValid() ? &region : nullptr);
    return TRUE;
}
