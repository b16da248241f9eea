#pragma once
// Length parameter (type 44): kinds 0 one-sided, 1 symmetric about the reference point, 2 and
// 3 the same taken from an existing dimension.

#include "db/special/param_ent.h"

class CZlParaml : public CZlParamEnt {
public:
    static constexpr int kPtCn = 6;

    CZlParaml();
    ~CZlParaml() override;

    // Execution (db/special/param_exe.cpp): the context of a change of this parameter, and
    // the update once its points moved.
    int ckGetParamExeInfo(CZlEntGrp* grp, const _CKParamExe& rec, _CKParamExeInfo& info, int mul) override;
    void _coExePostChx(_CKParamExeInfo& info, CZlEnt* refFig) override;
    // Its points moved by another parameter (db/special/param_exe_ent.cpp).
    int ckExecuteParam(_CKParamExeInfo& info, int n, _CZlPpp* items) override;
    int ckType() override;
    CKObjZil* ckDup(CZlEntGrp* grp) override;
    tagDVT2D* ckPts(int* n) override;
    // Distance from point 3 to point 4.
    double ckVGet_MrDist() override;
    tagDVT2D* ckVGetTextPosVt() override { return &m_vt[5]; }
    int ckGetReg2D(CKDReg2D* reg) override;
    // Points 0 to 4.
    tagDVT2D* ckGetPaFeatureVts(int* n, BYTE** kinds, int* flag) override;
    // Code 603 and 606 + j name point j; a j past the points names point 0.
    int ckGetParamPntsReg2D(int n, _CZlPpp* items, CKDReg2D* reg) override;
    int ckDrawParamPnts(CKDC* dc, int n, _CZlPpp* items) override;
    // Kind 2 nothing, kind 3 the cross at point 0, kind 1 the cross and the dimension, others
    // the dimension (a linear dimension of kind 44 over the points).
    int ckDrawFig(CKDC* dc) override;
    // Symmetric placement: out is move, or -move when pt lies on the other side of the
    // symmetry line; both zero on it.
    void _ckCalParamlCentVt(const tagDVT2D& pt, tagDVT2D* move, tagDVT2D* out) const;

    // 0 reference point, 1 and 2 dimension-line ends, 3 and 4 measured points, 5 label.
    tagDVT2D m_vt[kPtCn] = {};
};
