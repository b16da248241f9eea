/*
 * Fills a region bounded by chains of curve pieces, and copies, transforms and hit-tests it.
 * Drawing flattens the chains through devicePolygons into device points and per-chain counts, then
 * hands both to the clipping polygon fill. The transforms change the pieces and mark the cached
 * extent stale, so the next ckGetReg2D recomputes it. Drawing and picking first run ckCheckChain
 * and give up when there are no chains.
 */
#include "db/core/paint.h"

#include "db/core/base.h"
#include "db/core/env.h"
#include "db/core/fill.h"
#include "db/core/sub_ent.h"
#include "db/draw/dc.h"
#include "db/draw/kdc.h"
#include "db/draw/poly_clip_fill.h"
#include "db/select/pick_state.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The device polygons of the chains: points and per-chain counts; the total (0 when there
// is nothing to fill).
int devicePolygons(CKDC* dc, const _CTvLoop& loop, std::vector<tagDVT2D>& pts, std::vector<int>& per) {
    const int nChains = loop.ckGetChainCn();
    if (nChains < 1) return 0;
    const int32_t* counts = loop.theChainAr().data();
    per.assign(std::size_t(nChains), 0);
    // Called twice: without a point buffer it only gives the total, then it fills the buffer sized
    // from that total. Two points or fewer enclose no area and count as nothing to fill.
    const int total = loop.theSubGrp()._ckGetPolyPolygon(dc, nChains, counts, per.data(), nullptr);
    if (total <= 2) return 0;
    pts.resize(std::size_t(total));
    loop.theSubGrp()._ckGetPolyPolygon(dc, nChains, counts, per.data(), pts.data());
    return total;
}

} // namespace

CZlPaint::CZlPaint() = default;
CZlPaint::~CZlPaint() = default;
int CZlPaint::ckType() { return 26; }

CKObjZil* CZlPaint::ckDup(CZlEntGrp*) {
    auto* copy = new CZlPaint();
    _ckDup_CZlEnt(copy, OPT_PROP);
    copy->m_nValue = m_nValue;
    copy->m_reg = m_reg;
    // The validity word travels with the extent, so a stale extent stays marked stale in the copy.
    copy->m_dwValid = m_dwValid;
    // The outline is copied last and may fail; the half-built copy is then deleted and the caller
    // gets null.
    if (!_ckCopy_CTvLoop(*copy)) {
        delete copy;
        return nullptr;
    }
    return copy;
}

void CZlPaint::ckCalReg2D(CKDReg2D* reg, CZlEntGrp*) {
    m_subGrp.ckCalReg2D(&m_reg);
    _coValidate();
    if (reg) *reg = m_reg;
}

int CZlPaint::ckGetReg2D(CKDReg2D* reg) {
    if (!(m_dwValid & 1)) ckCalReg2D(nullptr, nullptr);
    if (reg) *reg = m_reg;
    return 1;
}

int CZlPaint::ckGetFeatureVts(tagDVT2D* out) { return m_subGrp.ckGetFeatureVts(out); }

void CZlPaint::ckMove(double dx, double dy) {
    m_subGrp.ckMove(dx, dy);
    coInvalidate();
}

void CZlPaint::ckScale(const tagDVT2D* base, double f, CZlEntGrp*) {
    m_subGrp.ckScale(base, f);
    coInvalidate();
}

void CZlPaint::ckRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp*) {
    m_subGrp.ckRotate(base, sin, cos);
    coInvalidate();
}

void CZlPaint::_ckMirror(double y) {
    m_subGrp._ckMirror(y);
    coInvalidate();
}

int CZlPaint::ckDraw(CKDC* dc) {
    if (!dc || !ckCheckChain() || m_nChain < 1) return 1;
    std::vector<tagDVT2D> pts;
    std::vector<int> per;
    if (devicePolygons(dc, *this, pts, per) <= 2) return 1;
    kDrawPolyPolygonClipDC(dc, pts.data(), per.data(), int(pts.size()), int(per.size()), 1);
    // Written to the vector export the paint also goes out as hatching whose lines lie the
    // export's paint pitch apart on paper, whatever the plot scale.
    if (dc->ckIsExported()) {
        // A temporary fill takes this paint's attributes and its own copy of the outline, and
        // lives only for this export pass.
        CZlFill fill;
        static_cast<_CZlEntAttr&>(fill) = *this;
        if (_ckCopy_CTvLoop(fill)) {
            double scale = 1.0;
            if (CZlBase* db = dc->thisDbBase()) db->ckGetCZlEnv()->ckGetPScale(&scale, nullptr);
            // The negated test also catches NaN. The scale is a divisor below, so an unusable one
            // becomes 1.
            if (!(scale > 0.0) || !std::isfinite(scale)) scale = 1.0;
            double pitch = dc->ckExportGetPaintPitch();
            if (!(pitch > 0.0) || !std::isfinite(pitch)) pitch = 0.1;
            // Dividing by the plot scale cancels it: a pitch of 0.1 at scale 0.5 gives a spacing
            // of 0.2 here, which is 0.1 again on paper.
            const double values[2] = {0.0, pitch / scale};
            fill.ckSetPattern(1, values, 2);
            fill.ckDraw(dc);
        }
    }
    return 1;
}

int CZlPaint::_ckDrawSel(CKDC* dc) {
    if (!dc || !ckCheckChain() || m_nChain < 1) return 1;
    std::vector<tagDVT2D> pts;
    std::vector<int> per;
    if (devicePolygons(dc, *this, pts, per) <= 2) return 1;
    CDC* cdc = dc->thisDC();
    if (!cdc) return 1;
    CBrush hatch;
    hatch.CreateHatchBrush(HS_BDIAGONAL, dc->ckGetPenColor());
    CBrush* old = cdc->SelectObject(&hatch);
    kDrawPolyPolygonClipDC(dc, pts.data(), per.data(), int(pts.size()), int(per.size()), 0);
    // The previous brush goes back before hatch is destroyed, because a GDI brush must not be
    // deleted while it is selected.
    cdc->SelectObject(old);
    return 1;
}

CZlSubGrp* CZlPaint::ckGetSubGrp() { return &m_subGrp; }

int CZlPaint::ckGetDrawExVts(tagDVT2D* out, int* count, BYTE) {
    const int n = m_subGrp.ckGetFeatureVts(out);
    if (count) *count = n;
    return 1;
}

int CZlPaint::ckSelect(const tagDVT2D* pt, int*, double* dist) {
    if (!pt) return 0;
    // The extent rejects distant points before the costlier inside test on the chains.
    CKDReg2D reg;
    ckGetReg2D(&reg);
    if (!reg.kIsInSide(*pt, 0.0)) return 0;
    if (!ckCheckChain() || m_nChain < 1) return 0;
    if (!m_subGrp._ckIsInSide(*pt, m_nChain, m_chainAr.data(), 1.0)) return 0;
    if (dist) *dist = _kGetSelectTolrp2() / 10.0;
    return 1;
}

int CZlPaint::ckSelectCross(const tagDVT2D* line) {
    if (!line || !ckCheckChain() || m_nChain < 1) return 0;
    // Only the outline counts: a segment lying wholly inside the paint crosses no piece and gives
    // 0.
    for (int i = 0; i < m_subGrp.ckGetCn(); ++i) {
        CZlSubEnt* p = m_subGrp.ckGetObj(i);
        if (p && p->_ckSelectCross(line, 1) > 0) return 1;
    }
    return 0;
}
