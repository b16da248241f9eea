#pragma once
// Radius parameter (type 45, also made for code 53): kinds 4 circle, arc or hole radius, 5
// fillet radius.

#include "db/special/param_ent.h"

class CZlParamr : public CZlParamEnt {
public:
    static constexpr int kPtCn = 3;

    CZlParamr();
    ~CZlParamr() override;

    // Execution (db/special/param_exe.cpp): the context of a change of this parameter, and
    // the update once its points moved.
    int ckGetParamExeInfo(CZlEntGrp* grp, const _CKParamExe& rec, _CKParamExeInfo& info, int mul) override;
    void _coExePostChx(_CKParamExeInfo& info, CZlEnt* refFig) override;
    // Its points moved by another parameter (db/special/param_exe_ent.cpp).
    int ckExecuteParam(_CKParamExeInfo& info, int n, _CZlPpp* items) override;
    int ckType() override;
    CKObjZil* ckDup(CZlEntGrp* grp) override;
    tagDVT2D* ckPts(int* n) override;
    // Distance from point 0 to point 1.
    double ckVGet_MrDist() override;
    tagDVT2D* ckVGetTextPosVt() override { return &m_vt[2]; }
    int ckGetReg2D(CKDReg2D* reg) override;
    // The three points, all or nothing.
    tagDVT2D* ckGetPaFeatureVts(int* n, BYTE** kinds, int* flag) override;
    // Kind 2 nothing; else a radius dimension of kind 45 over the points.
    int ckDrawFig(CKDC* dc) override;

    // 0 centre, 1 a point on the measured circle, 2 label.
    tagDVT2D m_vt[kPtCn] = {};
};
