/*
 * Keeps a figure's trimmed pieces in step with the figure itself. Trimming records a wholly hidden
 * figure in the POPIN bit and a partly hidden one as a group of pieces; invalidation drops both.
 * Copies clone the pieces, so two figures do not share one group.
 */
#include "db/core/ent_fig.h"

#include "db/core/ent_grp.h"
#include "db/geom/ptrk_grp.h"
#include "db/geom/reg2d.h"
#include "db/geom/sub_grp.h"

namespace {
std::unique_ptr<CZlSubGrp> copyPieces(const CZlSubGrp* src) {
    if (!src) return nullptr;
    auto out = std::make_unique<CZlSubGrp>();
    // A failed duplicate gives null, so the copy counts as untrimmed instead of holding an
    // incomplete group.
    if (!src->_ckDup(*out)) return nullptr;
    return out;
}
} // namespace

CZlEntFig::CZlEntFig() = default;

CZlEntFig::CZlEntFig(const CZlEntFig& o) : CZlEnt(o), m_pTrimGrp(copyPieces(o.m_pTrimGrp.get())) {}

CZlEntFig& CZlEntFig::operator=(const CZlEntFig& o) {
    if (this == &o) return *this;
    // Cloned before the base assignment, so an exception while copying leaves this figure
    // unchanged.
    auto pieces = copyPieces(o.m_pTrimGrp.get());
    CZlEnt::operator=(o);
    m_pTrimGrp = std::move(pieces);
    return *this;
}

CZlEntFig::~CZlEntFig() = default;

void CZlEntFig::coInvalidate() {
    coEmptyTrimFig();
    CZlEnt::coInvalidate();
}

void CZlEntFig::ckPrintRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp) {
    ckRotate(base, sin, cos, grp);
    if (IsTrimed()) m_pTrimGrp->ckRotate(base, sin, cos);
    ckCalReg2D(nullptr, grp);
}

UINT CZlEntFig::coKind() { return 0; }

// A group of one piece counts as untrimmed: ckPrintRotate does not turn it and _coCopyTrimFig does
// not pass it on.
bool CZlEntFig::IsTrimed() const { return m_pTrimGrp && m_pTrimGrp->ckGetCn() > 1; }

void CZlEntFig::coEmptyTrimFig() {
    m_wFlag &= WORD(~POPIN);
    m_pTrimGrp.reset();
}

void CZlEntFig::_coTrimFig(CZlEntGrp* grp, int n, const int* masks) {
    if (!grp || n <= 0 || !masks) return;
    int allHidden = 0;
    std::unique_ptr<CZlPtrkGrp> track(grp->coGetEntTrimPtr(this, n, masks, allHidden));
    if (allHidden) {
        m_wFlag |= POPIN;
        return;
    }
    if (track) m_pTrimGrp.reset(track->coCreateTrimFig(this));
}

void CZlEntFig::coTrimFig(CZlEntGrp*, int) {}

void CZlEntFig::_coCopyTrimFig(CZlEntFig* other) {
    if (!other || other == this) return;
    other->m_pTrimGrp.reset();
    if (IsTrimed()) other->m_pTrimGrp = copyPieces(m_pTrimGrp.get());
}

// coDrawTrim is defined with the drawing of the database (db/draw/draw_db.cpp).
