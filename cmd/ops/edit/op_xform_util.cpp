/*
 * Computes and draws the frames that transform commands show, and carries out their rotation and
 * scaling of the selection. Frames are handled as four corner points, because a turned frame no
 * longer fits a region with only a minimum and a maximum. Both edits run a group command first and
 * touch the modified flag, the stored frame and the screen only when it succeeds.
 */
#include "cmd/ops/edit/op_xform_util.h"

#include "cmd/ops/core/rbar_exchange.h"
#include "db/core/ent_grp.h"
#include "db/core/hints.h"
#include "db/draw/gdi.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"

#include <cmath>

namespace opxform {

// A single point, with equal minimum and maximum, still counts as set.
bool isSet(const CKDReg2D& r) { return r.vmin.x <= r.vmax.x && r.vmin.y <= r.vmax.y; }

// Both operations restore the pixels when the same shape is drawn twice. XOR with a zero colour
// would change nothing, hence the inverted form for that case.
int opeRop() { return CKUi::sm_rgbFrg != 0 ? R2_XORPEN : R2_NOTXORPEN; }

CPen* opePen() { return CKDC::sm_ckUI.m_pcPenOpe.get(); }

void drawBox(CKDC& dc, const tagDVT2D corners[4]) { dc.kDrawOpBox(corners, opeRop(), opePen()); }

void drawLine(CKDC& dc, const tagDVT2D& a, const tagDVT2D& b) {
    if (a.x == b.x && a.y == b.y) return;
    dc.kDrawOpLine(a, b, opeRop(), opePen());
}

// The corners run round the box, so neighbours share an edge and can be drawn as a closed outline.
// Region (0,0)-(2,1) about (0,0) with f = 2 gives (0,0), (4,0), (4,2), (0,2).
void scaledCorners(const CKDReg2D& region, const tagDVT2D& base, double f, tagDVT2D out[4]) {
    const tagDVT2D c[4] = {region.vmin, {region.vmax.x, region.vmin.y}, region.vmax, {region.vmin.x, region.vmax.y}};
    for (int i = 0; i < 4; ++i) out[i] = {base.x + (c[i].x - base.x) * f, base.y + (c[i].y - base.y) * f};
}

// The factor 1 merely unpacks the corners, which are then turned in place: with sin = 1, cos = 0
// about the origin, (2,0) becomes (0,2).
void turnedCorners(const CKDReg2D& region, const tagDVT2D& centre, double sin, double cos, tagDVT2D out[4]) {
    scaledCorners(region, centre, 1.0, out);
    for (int i = 0; i < 4; ++i) {
        const double dx = out[i].x - centre.x, dy = out[i].y - centre.y;
        out[i] = {centre.x + dx * cos - dy * sin, centre.y + dx * sin + dy * cos};
    }
}

CKDReg2D regionOf(const tagDVT2D* corners, int n) {
    CKDReg2D r;
    r.kPreReg();
    r.kExpand(n, corners);
    return r;
}

void toggleCopy(CKOpMove& op) {
    op.m_bCopy = op.m_bCopy ? 0 : 1;
    BOOL copy = op.m_bCopy, move = !op.m_bCopy;
    ckExCheck(&op, 0, 51, copy);
    ckExCheck(&op, 0, 52, move);
}

void exchangeCopy(CKOpMove& op, CKRBarExchange* ex) {
    BOOL copy = op.m_bCopy, move = !op.m_bCopy;
    ckDDXCheck(ex, 51, copy, RBX_WRITEONLY);
    ckDDXCheck(ex, 52, move, RBX_WRITEONLY);
}

int rotateSelection(CKOpMove& op, const tagDVT2D& centre, double sin, double cos, int symbol, BOOL dragDraw) {
    CZlEntGrp* grp = op.ckThisEntGrp();
    if (!grp) return 0;
    CKDReg2D old;
    old.kPreReg();
    // The old extent has to be read before the edit moves the selection. Drag drawing repaints
    // through ckUpdateDbOpDraw and does not need it.
    const BOOL hadOld = dragDraw ? 0 : op.ckGetSelReg2D(&old, 0);
    int ok = 0;
    if (op.m_bCopy)
        ok = symbol ? grp->ckCmdCopyRotSymb(centre, sin, cos, 0, nullptr)
                    : grp->ckCmdCopyRot(centre, sin, cos, 0, nullptr, nullptr);
    else
        ok = symbol ? grp->ckCmdRotateSymb(centre, sin, cos, nullptr, 0, nullptr, nullptr)
                    : grp->ckCmdRotate(centre, sin, cos, 0, nullptr, nullptr);
    if (!ok) return 0;
    op.ckSetModifiedFlag(1);
    if (!op.m_bCopy) op.ckCalcFrameReg();
    if (dragDraw) {
        op.ckUpdateDbOpDraw(nullptr);
        return 1;
    }
    CKDReg2D changed = old;
    if (op.m_bCopy) {
        // For a copy the new place is derived by turning the old extent; for a move it is read
        // back from the selection below.
        if (hadOld) {
            tagDVT2D turned[4];
            turnedCorners(old, centre, sin, cos, turned);
            changed.kExpand(4, turned);
        }
    } else {
        CKDReg2D now;
        now.kPreReg();
        if (op.ckGetSelReg2D(&now, 0)) changed.kExpand(now);
    }
    if (isSet(changed)) op.ckUpdateDrawHint4(&changed);
    return 1;
}

// Follows the same order as rotateSelection, but redraws the old and the new extent as two
// separate hints.
int scaleSelection(CKOpMove& op, const tagDVT2D& base, double f, BOOL dragDraw) {
    CZlEntGrp* grp = op.ckThisEntGrp();
    if (!grp) return 0;
    CKDReg2D oldFrame;
    oldFrame.kPreReg();
    const BOOL hadOld = op.ckGetSelReg2D(&oldFrame, 0);
    CKDReg2D changed;
    changed.kPreReg();
    int ok = 0;
    if (op.m_bCopy) {
        ok = grp->ckCmdCopyScale(base, f, 0, nullptr);
        // If the selection had no extent, changed stays empty and isSet suppresses its hint
        // further down.
        if (ok && hadOld) {
            tagDVT2D c[4];
            scaledCorners(oldFrame, base, f, c);
            changed = regionOf(c, 4);
        }
    } else {
        // One undo step of type 7 that scales the selection.
        ok = grp->ckCmdScale(base, f, 0, nullptr);
        if (ok) op.ckGetSelReg2D(&changed, 0);
    }
    if (!ok) return 0;
    op.ckSetModifiedFlag(1);
    // Only a move changes the selection's own extent, so only then is the command's stored frame
    // rebuilt.
    if (!op.m_bCopy) {
        op.m_regFrame.kPreReg();
        op.ckGetSelReg2D(&op.m_regFrame, 0);
    }
    if (dragDraw) {
        op.ckUpdateDbOpDraw(nullptr);
        return 1;
    }
    if (hadOld) op.ckUpdateDrawHint4(&oldFrame);
    if (isSet(changed)) op.ckUpdateDrawHint4(&changed);
    return 1;
}

} // namespace opxform
