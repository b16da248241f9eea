#pragma once
// Hole mark entity: a circle with a cross of centre lines at an axis angle (type code 7).

#include "db/core/circ.h"

// A circle that also draws two centre lines through its centre, the first along the axis
// angle. The centre lines use the second attribute set (colour 2, pen 2, line type 4).
class CZlHole : public CZlCirc {
public:
    // Everything zero, angle and extension included.
    CZlHole();
    CZlHole(const CZlHole& o);
    CZlHole& operator=(const CZlHole& o);
    ~CZlHole() override;

    // 7.
    int ckType() override;
    // The common duplicate procedure, all hole members copied.
    CKObjZil* ckDup(CZlEntGrp* grp) override;
    // The extent of ckGetReg2D into reg (when given).
    void ckCalReg2D(CKDReg2D* reg, CZlEntGrp* grp) override;
    // Centre plus and minus the reach of the centre lines; 1.
    int ckGetReg2D(CKDReg2D* reg) override;
    // The centre, then the four cross points at the radius; 5.
    int ckGetFeatureVts(tagDVT2D* out) override;
    // The centre; 1.
    int czGetAlignXVts(tagDVT2D* out) override;
    int czGetAlignYVts(tagDVT2D* out) override;
    // The five hole feature points in the class buffer, count 5, kind flag 0.
    tagDVT2D* ckGetPaFeatureVts(int* n, BYTE** kinds, int* flag) override;
    // As the circle; a positive extension is scaled too.
    void ckScale(const tagDVT2D* base, double f, CZlEntGrp* grp) override;
    // As the circle; the angle turns with it and stays non-negative.
    void ckRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp) override;
    // As the circle; the angle becomes pi - angle, kept non-negative.
    void _ckMirror(double y) override;
    // The circle, then the centre-line cross; 1.
    int ckDraw(CKDC* dc) override;
    // 4.
    UINT coKind() override;
    // Colour 1 and colour 2 into out[2] (when given); 2.
    int coGetColors(MCOLOR* out) override;
    // The common defaults, then pen 2, colour 2 and extension from the drawing's hole defaults.
    void ckLoadDefAttr(CZlBase* base, USHORT mode) override;
    // The common defaults, then pen 2, colour 2 and extension into the drawing's hole defaults.
    void ckSaveDefAttr(CZlBase* base) override;
    // ckLoadDefAttr (base, 0xFFFF) whatever part is asked.
    void ckLoadDef(CZlBase* base, int part) override;
    // ckSaveDefAttr whatever part is asked.
    void ckSaveDef(CZlBase* base, int part) override;
    // The five hole feature points, count 5; 1.
    int ckGetDrawExVts(tagDVT2D* out, int* count, BYTE mode) override;
    // Hit test at the installed pick tolerance (no part).
    int ckSelect(const tagDVT2D* pt, int* part, double* dist) override;
    // 1 when the segment line[2] crosses the entity.
    int ckSelectCross(const tagDVT2D* line) override;
    // Hit test of the circle alone at the installed pick tolerance: on a hit *part is 0 and
    // *dist the squared distance (each when given); nothing is written on a miss.
    BOOL ckIsSelCirc(const tagDVT2D* pt, int* part, double* dist);

    // 1 when the circle is drawn: a construction line, or the surface shows colour 1, pen 1
    // and the line type.
    int ckIsDrawAttr1(CKDC* dc);
    // 1 when the centre lines are drawn: the surface shows colour 2, pen 2 and line type 4.
    int ckIsDrawAttr2(CKDC* dc);
    // Half length of the centre lines: radius + extension for a positive extension, else 1.1 r.
    double ckGetCrossLen() const;
    // The cross points at distance len from the centre: c + len u, c - len u, c + len v,
    // c - len v with u along the axis angle and v a quarter turn further.
    void ckGetCrossVts(double len, tagDVT2D* out) const;

    double m_dAngle = 0.0;  // axis angle of the first centre line, radians, kept non-negative
    double m_dExtLen = 0.0; // reach of the centre lines beyond the circle; <= 0: 0.1 r

    // --- records (db/file/records/prim_records.cpp) ---
    // Oldest-layout record (db/file/records/v4_prim.cpp).
    using CZlCirc::ckRead;
    using CZlCirc::ckWrite;
    void ckWrite(plat::CFile* file) override;
    int ckRead(plat::CFile* file) override;
    using CZlCirc::ckReadZil;
    using CZlCirc::ckWriteZil;
    // Entity record: the common header (class value 0x0C up to revision 15, 0x1C from 16),
    // centre, radius and axis angle; from revision 16 the extension (content bit 4).
    void ckWriteZil(plat::CFile* file, int version) override;
    // The extension is read only when content bit 4 is set (0, none, otherwise).
    int ckReadZil(plat::CFile* file, int version) override;
    // Old-version body of the first form (db/file/records/oldv_prim.cpp): centre, radius and
    // direction angle (32 bytes).
    using CZlCirc::ckReadOldV;
    using CZlCirc::ckWriteOldV;
    int ckReadOldV(plat::CFile* file, CZlEntGrp* grp) override;
    void ckWriteOldV(plat::CFile* file, CZlEntGrp* grp) override;
    // Old-version body of the second form: centre, radius, a tested value, two skipped blocks,
    // the colour switch with the second colour and pen. 1 read, 0 short or not finite, 2 a
    // degenerate hole (radius or tested value below 1e-6), which the readers drop.
    int ckReadOldV2(plat::CFile* file, CZlEntGrp* grp);
    // The SXF circle, then the cross as four inner lines (line type 4) and four outer lines
    // (line type 1) in the second colour and pen (db/sxf/sxf_write_mark_hole.cpp).
    using CZlCirc::ckWriteSXF;
    int ckWriteSXF(CZlEntGrp* grp, tagDVT2D* origin) override;
};
