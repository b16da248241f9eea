#pragma once
// Pieces of composite curves.

#include "db/core/obj_zil.h"

class CZlEnt;
class CZlPppTbl;
class _CKParamExeInfo;
struct _CZlPpp;
struct tyAREAMOM;

// A piece of a composite curve. Operations 66-77 follow those of CKObjZil.
class CZlSubEnt : public CKObjZil {
public:
    CZlSubEnt() = default;
    CZlSubEnt(const CZlSubEnt&) = default;
    CZlSubEnt& operator=(const CZlSubEnt&) = default;
    ~CZlSubEnt() override;

    // An empty piece for the entity type code 1 (line), 3 (circle), 4 (arc), 5 (oval),
    // 6 (elliptic arc) or 58 (NURBS curve); null for any other code or without memory.
    // Defined with the pieces (db/geom/sub_pieces.cpp).
    static CZlSubEnt* ckCreate(int type);

    // 1: a piece.
    int isSubEnt() override;
    // The extent, always recalculated; 1.
    int ckGetReg2D(CKDReg2D* reg) override;

    // 66: a new entity of the piece's kind; null.
    virtual CZlEnt* ckCreateCZlEnt();
    // 67: reverses the direction; nothing.
    virtual void ckReverseDir();
    // 68: moves end point index; 0.
    virtual int ckChxTermVt(int index, const tagDVT2D* pt);
    // 69: 1 when the point lies inside; 0.
    virtual int ckIsInSide(const tagDVT2D* pt, double margin);
    // 70: crossing with a polyline; 0.
    virtual int _ckSelectCross(const tagDVT2D* pts, int n);
    // 71: offsets the piece; 0.
    virtual int ckOffset(int side, double dist);
    // 72: points approximating the piece; 0.
    virtual int ckGetDda(tagDVT2D* out, CKDC* dc);
    // 73: area-belt bound of the piece; 0.
    virtual int _ckCalAreaBeltBound(short sense, const tagDVT2D* belt, double tol, tyAREAMOM* out);
    // 74: writes the points a pick of the kind by the polygon of n points takes into out from
    // index first on, as points of piece sub; returns how many.
    virtual int ckSelParamPnts(USHORT kind, int n, tagDVT2D* pick, int first, int sub, CZlPppTbl& out);
    // 75: parameter change; 1.
    virtual int ckExecuteParam(_CKParamExeInfo& info, int n, _CZlPpp* items);
    // 76: orders cut points along the piece; 0.
    virtual int _ckSortPoint(tagDVT2D* pts, int& n);
    // 77: 1 when the stretch (or the whole piece) lies on the other piece; 0.
    virtual int _ckPopinCheckOnEnt(CZlSubEnt* other, const tagDVT2D* stretch);

    // The crossings of the piece with the levels y2 and y1 into out[1] and out[0]: the first
    // crossing, or the second when the first runs against side. 0 (out unchanged) when a
    // level has no crossing.
    int _ckCalBeltVts(double y1, double y2, short side, tagDVT2D* out);

    BYTE m_byFlag = 0;   // bit 7: hidden behind a symbol, drawn in the hidden style
    int32_t m_nIdx = -1; // index word
    int32_t m_nVal = 0;  // value word
};
