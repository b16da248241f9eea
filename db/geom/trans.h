#pragma once
// The 2D affine transform applied to entities and point lists.

#include "db/geom/dvt2d.h"
#include "platform/win_types.h"

class CKDReg2D;

// A transform of mirror, scale, rotate and move parts about one base point, applied in
// that order. `m_wKinds` holds the parts asked for, `m_wActive` the parts in force; every
// operation that applies the transform reads only the active word. Copies copy every member.
class CKTrans {
public:
    // Bits of the kinds and active words. The two axis mirrors count only with MIRROR.
    enum : WORD { MOVE = 1, SCALE = 2, ROTATE = 4, MIRROR = 8, MIRROR_Y = 16, MIRROR_X = 32 };

    // The identity.
    CKTrans() { ckInitAsNon(); }

    // The identity: both words 0, base and move (0, 0), rotation and mirror axis (1, 0), scale 1.
    void ckInitAsNon();
    // A move by (dx, dy), evaluated.
    void ckInitAsMove(double dx, double dy);
    // A rotation about base by the angle of (cos, sin), evaluated.
    void ckInitAsRotate(const tagDVT2D& base, double sin, double cos);
    // A scaling about base, evaluated.
    void ckInitAsScale(const tagDVT2D& base, double f);
    // A mirror about the line through base with direction (cos, sin); a vertical or
    // horizontal line also sets the matching axis bit. Not evaluated.
    void ckInitAsMirror(const tagDVT2D& base, double sin, double cos);
    // A mirror in y (about the horizontal line through base) and/or in x (about the vertical line).
    void ckInitAsMirror(const tagDVT2D& base, int mirrorY, int mirrorX);
    // A transform of the given parts; a mirror request makes it that mirror only.
    void ckInitAs(WORD kinds, const tagDVT2D& base, const tagDVT2D& move, const tagDVT2D& rotation,
                  const tagDVT2D& axis, double f);
    // Move, scale and rotation, with optional axis mirrors, evaluated.
    void ckInitAs(const tagDVT2D& base, const tagDVT2D& move, double sin, double cos, double f, int mirrorY,
                  int mirrorX);
    // Decides for each requested move, scale and rotation whether it is in force; returns the active word.
    WORD ckEvaluate(double tol);
    // Sets the move part and evaluates.
    void ckRenewMov(double dx, double dy);
    // Sets the rotation part and evaluates.
    void ckRenewRotate(double sin, double cos);

    // 1 when no move, scale, rotation or mirror is in force.
    int ckIsTransNon() const { return (m_wActive & (MOVE | SCALE | ROTATE | MIRROR)) ? 0 : 1; }
    // 1 when the move is in force.
    int ckIsThereMove() const { return (m_wActive & MOVE) ? 1 : 0; }
    // 1 when the scaling is in force.
    int isTranScaled() const { return (m_wActive & SCALE) ? 1 : 0; }
    // 1 when a mirror is in force that is not a mirror in both axes (a half turn).
    int ckIsOddMirror() const;
    // Drops the move part.
    void ckMaskMove();
    // Adds the move vector to the point when the move is in force.
    void ckMove(tagDVT2D& p) const;

    // Transforms a point in place.
    void ckTransVt(tagDVT2D& p) const;
    // Transforms n points in place.
    void ckTransVts(int n, tagDVT2D* pts) const;
    // Transforms a direction: mirror and rotation only, no scaling, moving or normalising.
    void ckTransDir(tagDVT2D& dir) const;
    // The transformed angle, in [0, 2 pi) as far as rounding allows.
    double ckTransAngle(double a) const;
    // The extent of the four transformed corners.
    void ckTransReg(CKDReg2D& reg) const;
    // Moves and turns a text box (reference point and four corners) without scaling or
    // mirroring it; with upright set, a box that would read backwards is flipped over its baseline.
    void ckTransTxBox(const tagDVT2D& base, const tagDVT2D* corners, tagDVT2D& outBase, tagDVT2D* outCorners,
                      int upright) const;
    // len times the scale factor when the scaling is in force.
    double ckTransLen(double len) const { return (m_wActive & SCALE) ? len * m_dScale : len; }

    // Inverts the transform in place; a transform with a mirror in force is left unchanged.
    void ckReverseTrans();
    // out becomes the inverse of this transform.
    void ckGetReverseTrans(CKTrans& out) const;

    WORD m_wKinds;      // the parts asked for
    WORD m_wActive;     // the parts in force
    tagDVT2D m_vtBase;  // centre of scaling, rotation and mirroring
    tagDVT2D m_vtMove;  // move vector
    tagDVT2D m_vtRot;   // cos (x) and sin (y) of the rotation
    tagDVT2D m_vtMirr;  // cos (x) and sin (y) of the mirror line's direction
    double m_dScale;    // scale factor
};
