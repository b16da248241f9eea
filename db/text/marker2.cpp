/*
 * Specialises the marker for two text rows: reporting type 57 makes the inherited shape() build
 * the two-row outline, and ckDrawStr draws the rows around the point.
 */
#include "db/text/marker2.h"

#include "db/core/prim_frame.h"
#include "db/draw/kdc.h"

CZlMarker2::CZlMarker2() = default;
CZlMarker2::~CZlMarker2() = default;
int CZlMarker2::ckType() { return 57; }

CKObjZil* CZlMarker2::ckDup(CZlEntGrp*) { return zlDupPrimEnt(*this); }

int CZlMarker2::ckDrawStr(CKDC* dc) {
    if (!dc || !ckIsDrawStr(dc) || m_str.isEmpty()) return 1;
    const int old = dc->ckSetTextClip(0);
    zlDrawTwoRowText(this, dc, m_font, m_str, m_vtPos, false);
    dc->ckSetTextClip(old);
    return 1;
}
