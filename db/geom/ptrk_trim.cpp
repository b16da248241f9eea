// Operations of path-track groups used by trimming and masking.

#include "db/core/entity.h"
#include "db/core/sub_ent.h"
#include "db/geom/ptrk_grp.h"
#include "db/geom/sub_grp.h"

#include <memory>
#include <stdexcept>

CZlPtrk& CZlPtrkGrp::coPtrkAt(int i) {
    if (i < 0 || i >= ckGetCn()) throw std::invalid_argument("track index out of range");
    return m_ar[std::size_t(i)];
}

int CZlPtrkGrp::coGetPopinCn() const {
    int n = 0;
    for (const CZlPtrk& t : m_ar)
        if (t.IsPopIn()) ++n;
    return n;
}

int CZlPtrkGrp::IsAllPopin() const {
    // Without this check an empty group would pass, since 0 equals 0.
    if (m_ar.empty()) return 0;
    return coGetPopinCn() == ckGetCn() ? 1 : 0;
}

void CZlPtrkGrp::coSetCutFlags(int first, int end) {
    if (first < 0) first = 0;
    if (end > ckGetCn()) end = ckGetCn();
    for (int i = first; i < end; ++i) {
        m_ar[std::size_t(i)].SetCutTm0(true);
        m_ar[std::size_t(i)].SetCutTm1(true);
    }
}

int CZlPtrkGrp::coReplaceAt(int i, const CZlPtrkGrp& tracks) {
    if (i < 0 || i >= ckGetCn() || tracks.m_ar.empty()) return 0;
    // The first new track overwrites slot i and the rest go in behind it. tracks must be another
    // group, because a vector cannot insert a range of its own elements.
    m_ar[std::size_t(i)] = tracks.m_ar.front();
    m_ar.insert(m_ar.begin() + i + 1, tracks.m_ar.begin() + 1, tracks.m_ar.end());
    return 1;
}

CZlSubGrp* CZlPtrkGrp::coCreateTrimFig(CZlEnt* figure) {
    if (!figure || m_ar.empty()) return nullptr;
    // The unique_ptr frees the partly built figure on an early return; on success the caller takes
    // ownership.
    auto fig = std::make_unique<CZlSubGrp>();
    for (CZlPtrk& t : m_ar) {
        CZlSubEnt* piece = figure->ckGetSubEnt(t);
        if (!piece) return nullptr;
        piece->m_byFlag = BYTE(t.IsPopIn() ? (piece->m_byFlag | 0x80) : (piece->m_byFlag & ~0x80));
        if (!fig->ckSetEx(USHORT(fig->ckGetCn()), piece)) {
            // A piece that ckSetEx did not accept still belongs to this function and has to be
            // deleted here.
            delete piece;
            return nullptr;
        }
    }
    return fig.release();
}
