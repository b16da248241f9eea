/*
 * Draws a balloon's text as two rows round the centre, with text clipping switched off meanwhile
 * and the surface's earlier setting put back afterwards.
 */
#include "db/text/baln2.h"

#include "db/core/prim_frame.h"
#include "db/draw/kdc.h"

CZlBaln2::CZlBaln2() = default;
CZlBaln2::~CZlBaln2() = default;
int CZlBaln2::ckType() { return 56; }

CKObjZil* CZlBaln2::ckDup(CZlEntGrp*) { return zlDupPrimEnt(*this); }

int CZlBaln2::ckDrawStr(CKDC* dc) {
    if (!dc || !ckIsDrawStr(dc) || m_str.isEmpty()) return 1;
    const int old = dc->ckSetTextClip(0);
    zlDrawTwoRowText(this, dc, m_font, m_str, m_vtCentre, true);
    dc->ckSetTextClip(old);
    return 1;
}
