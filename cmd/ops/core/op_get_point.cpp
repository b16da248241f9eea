/*
 * Asks the user for one point on behalf of a waiting automation call. cxRequestPoint packs the
 * request into flags and the static CKOxDa::sm_vtsIn[0], then waits in XOpGetPoint. The command
 * reads them back when it starts, and a click stores the point in CKOxDa::sm_vtOut and ends the
 * wait with 1, while a back step ends it with 0.
 */
#include "cmd/ops/core/op_get_point.h"

#include "cmd/app/app.h"
#include "cmd/app/cmd_table.h"
#include "cmd/app/doc.h"
#include "db/draw/dc.h"
#include "db/draw/gdi.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/geom/reg2d.h"

namespace {

constexpr int kGpModeFree = 1, kGpModeCorner = 3, kGpModeLine = 4;

const CKOpMakerRegistration kRegGetPoint("CXOpGetPoint", [](const std::vector<int>&) -> CKOperate* {
    return new CXOpGetPoint;
});

} // namespace

BOOL CXOpGetPoint::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                                unsigned autoFlags) {
    if (!CKOperate::ckInitialize(doc, srcDoc, base, cmdId, pointMax, autoFlags)) return 0;
    const int mode = ckGetMode();
    // The start point becomes the fixed anchor, and input and cursor begin on it, so the rectangle
    // or line starts with no size.
    if (mode == kGpModeCorner || mode == kGpModeLine) {
        const tagDVT2D start = CKOxDa::sm_vtsIn[0];
        if (m_pvtPoint) m_pvtPoint[0] = start;
        m_vtInput = start;
        m_vtCursor = start;
    }
    return 1;
}

// The click, the rubber figure and the region all use this test, so a view whose clicks are
// ignored shows no figure either.
bool CXOpGetPoint::ckIgnoresClick() {
    const int mode = ckGetMode();
    const bool ownOnly = (m_uAutoFlags & OPAUTO_OWNDOCPT) || mode == kGpModeCorner || mode == kGpModeLine;
    return ownOnly && ckIsOtherDoc();
}

int CXOpGetPoint::ckOnStep() {
    if (ckIgnoresClick()) return 0;
    // Stored before the wait ends, since the caller may read it from then on. Mode 1 takes the raw
    // cursor, the others the input point.
    CKOxDa::sm_vtOut = ckGetMode() == kGpModeFree ? m_vtCursor : m_vtInput;
    if (ckGetAutoWait())
        if (CZilApp* app = ckGetZilApp()) app->ckEndAutoWait(ckGetAutoWait(), 1);
    return 1;
}

int CXOpGetPoint::ckBackStep(int) {
    if (ckGetAutoWait())
        if (CZilApp* app = ckGetZilApp()) app->ckEndAutoWait(ckGetAutoWait(), 0);
    m_nPoint = 0;
    return 0;
}

int CXOpGetPoint::ckGetCursorID() {
    const int mode = ckGetMode();
    return mode == kGpModeCorner || mode == kGpModeLine ? OPCURSOR_NEXT : OPCURSOR_FIRST;
}

void CXOpGetPoint::ckOnDrawOpe(CKDC& dc) {
    const int mode = ckGetMode();
    // R2_NOT inverts the pixels, so drawing the same figure again removes it.
    if (m_pvtPoint && !ckIgnoresClick() && (mode == kGpModeCorner || mode == kGpModeLine)) {
        CPen* pen = CKDC::sm_ckUI.m_pcPenOpe.get();
        if (!pen) pen = CDC::stockPen(BLACK_PEN);
        if (mode == kGpModeCorner)
            dc.kDrawOpRect(m_pvtPoint[0], m_vtInput, R2_NOT, pen);
        else
            dc.kDrawOpLine(m_pvtPoint[0], m_vtInput, R2_NOT, pen);
    }
    CKOperate::ckOnDrawOpe(dc);
}

BOOL CXOpGetPoint::ckGetOpeReg2D(CKDReg2D& region) {
    if (!m_pvtPoint || ckIgnoresClick()) return CKOperate::ckGetOpeReg2D(region);
    region = CKDReg2D(m_pvtPoint[0]);
    region.kExpand(m_vtInput);
    return 1;
}

CXPointResult cxRequestPoint(CZilDoc& doc, const CXPointRequest& request) {
    CKOxDa::sm_vtsIn[0] = request.start;
    // The mode and own-document bits of the shared attributes are cleared so that the request
    // alone sets them. Masking the mode keeps a large value out of the other flags.
    unsigned flags = (CKOxDa::sm_uAttrOpX | CKOxDa::sm_uAttrMsgX) & ~unsigned(OPAUTO_MODEMASK | OPAUTO_OWNDOCPT);
    flags |= unsigned(request.mode) & OPAUTO_MODEMASK;
    flags |= OPAUTO_STARTED;
    if (request.ownDocOnly) flags |= OPAUTO_OWNDOCPT;
    CXPointResult result;
    double x = request.current.x, y = request.current.y;
    result.status = doc.XOpGetPoint(flags, &x, &y);
    result.point = {x, y};
    return result;
}
