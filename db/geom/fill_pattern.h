#pragma once
// Hatch patterns: the fourteen pattern kinds of fills expanded into families of parallel
// lines, one family per call of ckEnumPattern.

#include "db/geom/reg2d.h"

// One line family of a pattern. Lengths are paper millimetres until ckEnumPattern scales them.
class _CKFillPattern {
public:
    // The defaults below; the region and the base point are left to the caller.
    void ckInit();
    // Fills the record with family number counter of the kind held in m_nKind and advances the
    // counter; 0 when the kind has no such family, is not 1-14, or needs values and gets none.
    // Lengths are multiplied by scale; the sand, concrete, wood and water kinds turn by
    // printAngle.
    int ckEnumPattern(int& counter, const double* values, double scale, double printAngle);
    // Multiplies the offsets, dash, gap, jitters, mark radius, pitch and dot length by f.
    void ckScale(double f);

    // The kinds' families; 0 past the last family or without values.
    int ckEnumPatSingle(int k, const double* v);
    int ckEnumPatCross(int k, const double* v);
    int ckEnumPatDouble(int k, const double* v);
    int ckEnumPatLightSand(int k);
    int ckEnumPatDenseSand(int k);
    int ckEnumPatLightConc(int k);
    int ckEnumPatDenseConc(int k);
    int ckEnumPatEarth(int k, const double* v);
    int ckEnumPatWood(int k);
    int ckEnumPatCylinder(int k, const double* v);
    int ckEnumPatWater(int k);
    int ckEnumPatStackedBrick(int k, const double* v);
    int ckEnumPatRunningBrick(int k, const double* v);
    int ckEnumPatTriple(int k, const double* v);

    CKDReg2D m_reg;             // extent of the turned outline (set by the scan-table builder)
    tagDVT2D m_vtBase{};        // base point: the centre the outline is turned about
    double m_dAlong = 0;        // dash phase shift along the lines
    double m_dOffset = 0;       // perpendicular shift of this family's lines
    double m_dAngle = 0;        // direction of the lines, radians
    double m_dDash = 0;         // dash length
    double m_dDashJit = 0;      // dash jitter
    double m_dGap = 0;          // gap length
    double m_dGapJit = 0;       // gap jitter
    double m_dMarkR = 1.0;      // radius of a triangle mark, and margin from the run ends
    double m_dYJit = 0;         // band height of random strokes across the line
    double m_dPitch = 1.0;      // distance between lines
    double m_dPitchJit = 0;     // pitch jitter
    double m_dPitchFactor = 1.0; // each next pitch is the previous one times this
    double m_dDot = 0.1;        // length drawn for a zero dash
    double m_dSin = 0;          // sine of the angle
    double m_dCos = 1.0;        // cosine of the angle
    int m_nKind = 0;            // pattern kind 1-14
    int m_nDir = 1;             // -1 when the dash phase runs from the other end
    int m_nMark = 0;            // 0 no marks; 1-3 triangles turned by 45 degrees times this
    int m_nDashMode = 0;        // 0 solid, 1 dashes, 2 random strokes
};
