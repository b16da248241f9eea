#pragma once
// Angle parameter (type 70): kinds 8 turning the second arm, 9 the first, 12 symmetric about
// the bisector; 10, 11 and 14 the same taken from an existing angle dimension.

#include "db/special/param_ent.h"

class CZlParamA : public CZlParamEnt {
public:
    static constexpr int kPtCn = 4;

    CZlParamA();
    ~CZlParamA() override;

    // Execution (db/special/param_exe.cpp): the context of a change of this parameter, and
    // the update once its points moved.
    int ckGetParamExeInfo(CZlEntGrp* grp, const _CKParamExe& rec, _CKParamExeInfo& info, int mul) override;
    void _coExePostChx(_CKParamExeInfo& info, CZlEnt* refFig) override;
    // Its points moved by another parameter (db/special/param_exe_ent.cpp); 0, unchanged,
    // when the new figure is degenerate.
    int ckExecuteParam(_CKParamExeInfo& info, int n, _CZlPpp* items) override;
    int ckType() override;
    CKObjZil* ckDup(CZlEntGrp* grp) override;
    tagDVT2D* ckPts(int* n) override;
    // Counter-clockwise angle at point 0 from point 1 to point 2, in degrees.
    double ckVGet_MrDist() override;
    tagDVT2D* ckVGetTextPosVt() override { return &m_vt[3]; }
    // Kinds 9 and 11 point 0 to point 2, kinds 12 and 14 the bisector, others point 0 to point 1.
    int ckGetParamDir(int unused, tagDVT2D* dir) override;
    int ckGetReg2D(CKDReg2D* reg) override;
    tagDVT2D* ckGetPaFeatureVts(int* n, BYTE** kinds, int* flag) override;
    // Mirrored, then the arms exchanged: kind 8 becomes 9 and 9 becomes 8.
    void _ckMirror(double y) override;
    // Cached and drawn unless kind bit 1 is set.
    int ckDrawFig(CKDC* dc) override;

    // Unit bisector of the arms (the first arm turned +90 degrees when they are opposite),
    // reversed when the turn from the first arm to the second is clockwise.
    int coGetDirC(tagDVT2D* dir) const;
    // Ends e1, e2 of the arc of radius r on the arms; r is made negative (-1) when the label
    // lies against the bisector, else 1.
    int coGetVtNt(double* r, tagDVT2D* e1, tagDVT2D* e2) const;
    // Places the label on the bisector at its distance (from pt when given, written back) and
    // sets its reading direction and offsets.
    void _coCalTextPDO(tagDVT2D* pt);
    // The name becomes the measured angle as the drawing writes angles.
    void _coMakeMrValStr(CZlBase* base);
    // The figure: extension lines, the arc (or a full circle above 359.999999 degrees when
    // the arms coincide) and the terminator marks; null when empty.
    CZlSubGrp* ckCalcDrawFigP(CKDC* dc);

    // 0 vertex, 1 end of the first arm, 2 end of the second arm, 3 label.
    tagDVT2D m_vt[kPtCn] = {};
};
