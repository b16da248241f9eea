#pragma once
// Exchange records between the DXF converter and the bridge: one plain value record per DXF
// record kind, made on the stack of the function that uses it. Fields carry the values of the
// DXF group codes given in their comments; angles are in degrees (ellipse parameters in
// radians); arrays hanging from a record are owned by it.

#include <QString>
#include <QStringList>

#include <optional>
#include <variant>
#include <vector>

struct Pos3D_t {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// A two-real point of the writers' two-dimensional point lists.
struct Pos2D_t {
    double x = 0.0;
    double y = 0.0;
};

// The common part of every entity record except HATCH.
struct CDXFAttr_t {
    int m_nSpace = 0;                   // (67) 0 model, 1 paper
    int m_nColor = 0;                   // (62) 0 BYBLOCK, 256 BYLAYER
    QString m_strLayer;                 // (8)
    QString m_strLineType = QStringLiteral("BYLAYER"); // (6)
    int m_nLineWeight = -2;             // (370) -1 BYLAYER, -2 BYBLOCK, -3 default
    int m_bInvisible = 0;               // (60)
    Pos3D_t m_extrusion{0.0, 0.0, 1.0}; // (210) ; MTEXT: the insertion point (10)
};

// LINE: start (10) and end (11). ARC: centre (10); radius, start and end angle (40, 50, 51)
// as x, y, z of the second point.
struct CDXFLineMember_t : CDXFAttr_t {
    double m_dThickness = 0.0; // (39)
    Pos3D_t m_pos[2];
};

// CIRCLE: centre and radius (40). POINT: location and x-axis angle (50).
struct CDXFCircMember_t : CDXFAttr_t {
    double m_dThickness = 0.0; // (39)
    Pos3D_t m_pos;             // (10)
    double m_dValue = 0.0;
};

struct CDXFAttribMember_t;

struct CDXFTextMember_t : CDXFAttr_t {
    double m_dThickness = 0.0;   // (39)
    Pos3D_t m_posAlign1;         // (10)
    double m_dHeight = 0.0;      // (40)
    QString m_strText;           // (1)
    double m_dRotation = 0.0;    // (50)
    double m_dWidthFactor = 0.0; // (41)
    double m_dOblique = 0.0;     // (51)
    QString m_strStyle;          // (7)
    int m_nGenFlags = 0;         // (71)
    int m_nHJustify = 0;         // (72)
    Pos3D_t m_posAlign2;         // (11)
    int m_nVJustify = 0;         // (73)

    CDXFTextMember_t() = default;
    CDXFTextMember_t(const CDXFTextMember_t&) = default;
    CDXFTextMember_t& operator=(const CDXFTextMember_t&) = default;
    // The attribute's text: its value becomes the text; tag and flags are dropped.
    explicit CDXFTextMember_t(const CDXFAttribMember_t& attrib);
};

struct CDXFAttribMember_t : CDXFAttr_t {
    double m_dThickness = 0.0;   // (39)
    Pos3D_t m_posStart;          // (10)
    double m_dHeight = 0.0;      // (40)
    QString m_strValue;          // (1)
    QString m_strTag;            // (2)
    int m_nFlags = 0;            // (70)
    double m_dRotation = 0.0;    // (50)
    double m_dWidthFactor = 0.0; // (41)
    double m_dOblique = 0.0;     // (51)
    QString m_strStyle;          // (7)
    int m_nGenFlags = 0;         // (71)
    int m_nHJustify = 0;         // (72)
    Pos3D_t m_posAlign;          // (11)
    int m_nVJustify = 0;         // (74)
};

// The insertion point travels in m_extrusion.
struct CDXFMtextMember_t : CDXFAttr_t {
    double m_dHeight = 0.0;   // (40)
    double m_dRefWidth = 0.0; // (41)
    QString m_strText;        // (1 and 3)
    QString m_strStyle;       // (7)
    int m_nAttach = 0;        // (71)
    Pos3D_t m_posXDir;        // (11)
    int m_nDrawDir = 0;       // (72)
};

struct CDXFInsertMember_t : CDXFAttr_t {
    QString m_strBlock;        // (2)
    int m_nBlockRecords = 0;   // records of the referenced block; 0 when none
    Pos3D_t m_posInsert;       // (10)
    double m_dScaleX = 0.0;    // (41)
    double m_dScaleY = 0.0;    // (42)
    double m_dScaleZ = 0.0;    // (43)
    double m_dRotation = 0.0;  // (50)
    int m_nColumns = 0;        // (70)
    int m_nRows = 0;           // (71)
    double m_dColSpacing = 0.0; // (44)
    double m_dRowSpacing = 0.0; // (45)
    QString m_strAux;
    double m_dAux1 = 0.0;
    double m_dAux2 = 0.0;
    int m_bAttribsFollow = 0; // (66)

    // Writing: block name and (x, y) of the insertion point, scales 1, line type "BYLAYER",
    // no layer, line weight -255, everything else 0.
    void resetForWrite(const QString& block, double x, double y);
};

// SOLID, TRACE: four corners (10-13).
struct CDXFSolidMember_t : CDXFAttr_t {
    Pos3D_t m_pos[4];
    double m_dThickness = 0.0; // (39)
};

struct CDXF3DFaceMember_t : CDXFAttr_t {
    double m_dThickness = 0.0;
    Pos3D_t m_pos[4];   // (10-13)
    int m_nEdgeFlags = 0; // (70)
};

struct CDXFEllipseMember_t : CDXFAttr_t {
    Pos3D_t m_posCentre;  // (10)
    Pos3D_t m_posMajor;   // (11) end of the major axis, relative to the centre
    double m_dRatio = 0.0; // (40)
    double m_dStart = 0.0; // (41) radians
    double m_dEnd = 0.0;   // (42) radians
};

struct CDXFSplineMember_t : CDXFAttr_t {
    int m_nFlags = 0;    // (70)
    int m_nDegree = 0;   // (71)
    int m_nKnots = 0;    // (72)
    int m_nControls = 0; // (73)
    int m_nFits = 0;     // (74)
    double m_dKnotTol = 0.0;    // (42)
    double m_dControlTol = 0.0; // (43)
    double m_dFitTol = 0.0;     // (44)
    Pos3D_t m_posStartTan;      // (12)
    Pos3D_t m_posEndTan;        // (13)
    std::vector<double> m_aKnots;      // (40)
    std::vector<double> m_aWeights;    // (41)
    std::vector<Pos3D_t> m_aControls;  // (10)
    std::vector<Pos3D_t> m_aFits;      // (11)
};

struct CDXFVertexMember_t : CDXFAttr_t {
    Pos3D_t m_pos;              // (10)
    double m_dStartWidth = 0.0; // (40)
    double m_dEndWidth = 0.0;   // (41)
    double m_dBulge = 0.0;      // (42)
    int m_nFlags = 0;           // (70)
    double m_dTangent = 0.0;    // (50)
    int m_nIndex[4] = {0, 0, 0, 0}; // (71-74)
};

// POLYLINE and LWPOLYLINE (m_bLw 1) as read.
struct CDXFPolylineMember_t : CDXFAttr_t {
    int m_bLw = 0;
    int m_bVerticesFollow = 0;  // (66)
    Pos3D_t m_posElev;          // (10), z the elevation
    double m_dThickness = 0.0;  // (39)
    int m_nFlags = 0;           // (70)
    double m_dStartWidth = 0.0; // (40)
    double m_dEndWidth = 0.0;   // (41)
    int m_nMeshM = 0;           // (71)
    int m_nMeshN = 0;           // (72)
    int m_nSmoothM = 0;         // (73)
    int m_nSmoothN = 0;         // (74)
    int m_nCurveType = 0;       // (75)
    std::vector<CDXFVertexMember_t> m_pVertices;
    int m_nVertices = 0;
    int m_nSkipped = 0; // vertices left out (spline frame control points)
};

struct CDXFLWVertexMember_t {
    double x = 0.0;
    double y = 0.0;
    double m_dStartWidth = 0.0; // (40)
    double m_dEndWidth = 0.0;   // (41)
    double m_dBulge = 0.0;      // (42)
};

// LWPOLYLINE as written.
struct CDXFLWPolylineMember_t : CDXFAttr_t {
    double m_dConstWidth = 0.0; // (43)
    int m_nFlags = 0;           // (70)
    int m_nVertices = 0;        // (90)
    double m_dElevation = 0.0;
    double m_dThickness = 0.0;
    std::vector<CDXFLWVertexMember_t> m_pVertices;
};

// Optional values: absent or set; a set value is never replaced.
template <class T>
inline bool dxfSetOptional(std::optional<T>& slot, T value) {
    if (slot) return false;
    slot = value;
    return true;
}
// An optional text counts as absent when empty; stored when forced or still empty.
inline bool dxfSetOptionalText(QString& slot, const QString& value, bool force = false) {
    if (!force && !slot.isEmpty()) return false;
    slot = value;
    return true;
}

struct CDXFLeaderMember_t : CDXFAttr_t {
    QString m_strStyle;         // (3)
    int m_nArrow = 1;           // (71)
    int m_nPathType = 0;        // (72)
    int m_nCreation = 0;        // (73)
    int m_nHookDir = 0;         // (74)
    int m_nHook = 0;            // (75)
    double m_dTextHeight = 0.0; // (40)
    double m_dTextWidth = 0.0;  // (41)
    int m_nVertices = 0;        // (76)
    std::vector<Pos3D_t> m_pVertices; // (10)
    int m_nColor77 = 0;         // (77)
    QString m_strAnnotation;    // (340)
    Pos3D_t m_posHorzDir{1.0, 0.0, 0.0}; // (211)
    Pos3D_t m_posBlockOffset;   // (212)
    Pos3D_t m_posAnnoOffset;    // (213)
    QString m_strArrowBlock;    // arrow block name override
    std::optional<double> m_pArrowSize; // arrow size override

    bool setArrowBlock(const QString& name, bool force = false) {
        return dxfSetOptionalText(m_strArrowBlock, name, force);
    }
};

struct CDXFWipeoutMember_t : CDXFAttr_t {
    Pos3D_t m_posInsert;             // (10)
    Pos3D_t m_posU{1.0, 0.0, 0.0};   // (11)
    Pos3D_t m_posV{0.0, 1.0, 0.0};   // (12)
    int m_nDisplay = 15;             // (70)
    int m_nClipping = 0;             // (280)
    int m_nBrightness = 0;           // (281)
    int m_nContrast = 0;             // (282)
    int m_nFade = 0;                 // (283)
    int m_nClipVertices = 0;         // (91)
    std::vector<Pos2D_t> m_aClip;    // (14)
};

struct CDXFDimensionMember_t : CDXFAttr_t {
    QString m_strBlock;        // (2)
    Pos3D_t m_posDef;          // (10)
    Pos3D_t m_posTextMid;      // (11)
    Pos3D_t m_posClone;        // (12)
    int m_nType = 0;           // (70)
    double m_dMeasure = 0.0;   // (42)
    QString m_strText;         // (1), at most 254 characters
    double m_dAngle = 90.0;    // (52) extension-line angle
    double m_dTextRot = 0.0;   // (53)
    QString m_strStyle;        // (3)
    double m_dHorzDir = 0.0;   // (51)
    Pos3D_t m_posDef13;        // (13)
    Pos3D_t m_posDef14;        // (14)
    Pos3D_t m_posDef15;        // (15)
    Pos3D_t m_posDef16;        // (16)
    double m_dLeaderLen = 0.0; // (40)
    double m_dRotation = 0.0;  // (50)

    QString m_strPost;                  // DIMPOST (3)
    QString m_strBlk, m_strBlk1, m_strBlk2; // DIMBLK (5), DIMBLK1 (6), DIMBLK2 (7)
    std::optional<double> m_pScale, m_pArrowSize, m_pExtOffset, m_pDimLineInc, m_pExtExt; // 40-44
    std::optional<double> m_pTolPlus, m_pTolMinus; // DIMTP (47), DIMTM (48)
    std::optional<int> m_pTol;                     // DIMTOL (71)
    std::optional<int> m_pTextInside, m_pTextOutside, m_pSupp1, m_pSupp2, m_pZeroSupp,
        m_pAngZeroSupp;                                 // 73, 74, 75, 76, 78, 79
    std::optional<double> m_pTextHeight, m_pLinFactor, m_pGap; // 140, 144, 147
    std::optional<int> m_pForceLine, m_pSepArrows, m_pColorDim, m_pColorText,
        m_pAngDec;                                      // 172, 173, 176, 178, 179
    std::optional<int> m_pDec, m_pAngUnit, m_pLinUnit, m_pTextMove; // 271, 275, 277, 279
    std::optional<int> m_pSuppDim1;                     // DIMSD1 (281)
    std::optional<int> m_pStyleInt;                     // taken only from the style
    std::optional<int> m_pUserPos, m_pFit;              // DIMUPT (288), DIMATFIT (289)
    QString m_strTextStyle;                             // DIMTXSTY (340), the style's name
    std::optional<int> m_pLineWeight;                   // DIMLWD (371)

    // Sets the optional value of a dimension variable by its group code; false when the code
    // is not one of them, the value has the wrong type or the slot is already set.
    bool setOverride(int group, const std::variant<int, double, QString>& value,
                     bool forceText = false);
    // True when the group code names an optional value of the record.
    static bool isOverrideCode(int group);
};

struct CDXFTabLayerMember_t {
    QString m_strName;      // (2)
    int m_nFlags = 0;       // (70)
    int m_nColor = 0;       // (62)
    QString m_strLineType;  // (6)
    int m_nLineWeight = 0;  // (370)
};

struct CDXFTabStyleMember_t {
    QString m_strName;           // (2)
    int m_nFlags = 0;            // (70)
    double m_dHeight = 0.0;      // (40)
    double m_dWidthFactor = 0.0; // (41)
    double m_dOblique = 0.0;     // (50)
    int m_nGenFlags = 0;         // (71)
    double m_dLastHeight = 0.0;  // (42)
    QString m_strFont;           // (3)
    QString m_strBigFont;        // (4)
    QString m_strFullFont;       // extended data 1000
    int m_nFontFlags = 0;        // extended data 1071
};

// LTYPE: name, description (3), flags (70), alignment (72, 65 = 'A'), element count (73),
// pattern length (40) and the element lengths (49: dash positive, gap negative, 0 a dot).
struct CDXFTabLtypeMember_t {
    QString m_strName;      // (2)
    QString m_strDesc;      // (3)
    int m_nFlags = 0;       // (70)
    int m_nAlign = 65;      // (72)
    int m_nElements = 0;    // (73)
    double m_dLength = 0.0; // (40)
    std::vector<double> m_aElements; // (49)
};

// TOLERANCE: dimension style, insertion point, text and x direction.
struct CDXFToleranceMember_t : CDXFAttr_t {
    QString m_strStyle;                // (3)
    Pos3D_t m_posInsert;               // (10)
    QString m_strText;                 // (1)
    Pos3D_t m_posXDir{1.0, 0.0, 0.0};  // (11)
};

struct CDXFTabDimStyleMember_t {
    QString m_strName; // (2)
    int m_nFlags = 0;  // (70)
    QString m_strDIMPOST, m_strDIMAPOST, m_strDIMBLK, m_strDIMBLK1, m_strDIMBLK2;
    double m_dDIMSCALE = 0.0, m_dDIMASZ = 0.0, m_dDIMEXO = 0.0, m_dDIMDLI = 0.0,
           m_dDIMEXE = 0.0, m_dDIMRND = 0.0, m_dDIMDLE = 0.0, m_dDIMTP = 0.0, m_dDIMTM = 0.0,
           m_dDIMTXT = 0.0, m_dDIMCEN = 0.0, m_dDIMTSZ = 0.0, m_dDIMALTF = 0.0,
           m_dDIMLFAC = 0.0, m_dDIMTVP = 0.0, m_dDIMTFAC = 0.0, m_dDIMGAP = 0.0;
    int m_nDIMTOL = 0, m_nDIMLIM = 0, m_nDIMTIH = 0, m_nDIMTOH = 0, m_nDIMSE1 = 0,
        m_nDIMSE2 = 0, m_nDIMTAD = 0, m_nDIMZIN = 0, m_nDIMALT = 0, m_nDIMALTD = 0,
        m_nDIMTOFL = 0, m_nDIMSAH = 0, m_nDIMTIX = 0, m_nDIMSOXD = 0, m_nDIMCLRD = 0,
        m_nDIMCLRE = 0, m_nDIMCLRT = 0;
    int m_nDIMUNIT = 0, m_nDIMDEC = 0, m_nDIMTDEC = 0, m_nDIMALTU = 0, m_nDIMALTTD = 0,
        m_nDIMAUNIT = 0, m_nDIMFRAC = 0, m_nDIMLUNIT = 0, m_nDIMDSEP = 0, m_nDIMTMOVE = 0,
        m_nDIMJUST = 0, m_nDIMSD1 = 0, m_nDIMSD2 = 0, m_nDIMTOLJ = 0, m_nDIMTZIN = 0,
        m_nDIMALTZ = 0, m_nDIMALTTZ = 0, m_nDIMFIT = 0, m_nDIMUPT = 0, m_nDIMATFIT = 0,
        m_nDIMADEC = 0, m_nDIMAZIN = 0;
    QString m_strDIMTXSTY;
    double m_dDIMALTRND = 0.0;
    int m_nDIMLWD = -2;
    int m_nDIMLWE = 0;
    QString m_strDIMLDRBLK, m_strArrow2, m_strArrow3, m_strArrow4;
};

// One field per header variable, in reading order (kDxfHeaderVars).
struct CDXFHeaderMember_t {
    QString m_strACADVER;
    double m_dANGBASE = 0.0;
    int m_nANGDIR = 0;
    int m_nATTDIA = 0;
    int m_nATTMODE = 1;
    int m_nATTREQ = 1;
    int m_nAUNITS = 0;
    int m_nAUPREC = 0;
    int m_nBLIPMODE = 1;
    int m_nCECOLOR = 256;
    QString m_strCELTYPE;
    int m_nCELWEIGHT = -1;
    double m_dCHAMFERA = 0.0;
    double m_dCHAMFERB = 0.0;
    QString m_strCLAYER;
    int m_nCOORDS = 1;
    int m_nDIMALT = 0;
    int m_nDIMALTD = 2;
    double m_dDIMALTF = 25.4;
    QString m_strDIMAPOST;
    int m_nDIMASO = 1;
    double m_dDIMASZ = 0.18;
    int m_nDIMAUNIT = 0;
    QString m_strDIMBLK;
    QString m_strDIMBLK1;
    QString m_strDIMBLK2;
    double m_dDIMCEN = 0.09;
    int m_nDIMCLRD = 0;
    int m_nDIMCLRE = 0;
    int m_nDIMCLRT = 0;
    int m_nDIMDEC = 4;
    double m_dDIMDLE = 0.0;
    double m_dDIMDLI = 0.38;
    double m_dDIMEXE = 0.18;
    double m_dDIMEXO = 0.0625;
    double m_dDIMGAP = 0.09;
    double m_dDIMLFAC = 1.0;
    int m_nDIMLIM = 0;
    int m_nDIMLUNIT = 2;
    int m_nDIMLWD = -2;
    QString m_strDIMPOST;
    double m_dDIMRND = 0.0;
    int m_nDIMSAH = 0;
    double m_dDIMSCALE = 1.0;
    int m_nDIMSE1 = 0;
    int m_nDIMSE2 = 0;
    int m_nDIMSHO = 0;
    int m_nDIMSOXD = 0;
    QString m_strDIMSTYLE;
    int m_nDIMTAD = 0;
    double m_dDIMTFAC = 1.0;
    int m_nDIMTIH = 0;
    int m_nDIMTIX = 0;
    double m_dDIMTM = 0.0;
    int m_nDIMTOFL = 0;
    int m_nDIMTOH = 1;
    int m_nDIMTOL = 0;
    double m_dDIMTP = 0.0;
    double m_dDIMTSZ = 0.0;
    double m_dDIMTVP = 0.0;
    QString m_strDIMTXSTY;
    double m_dDIMTXT = 0.18;
    int m_nDIMZIN = 0;
    int m_nDRAGMODE = 2;
    QString m_strDWGCODEPAGE;
    double m_dELEVATION = 0.0;
    Pos3D_t m_posEXTMAX{100.0, 100.0, 100.0};
    Pos3D_t m_posEXTMIN;
    double m_dFILLETRAD = 0.0;
    int m_nFILLMODE = 1;
    int m_nHANDLING = 0;
    int m_nHANDSEED = 0;
    int m_nLIMCHECK = 0;
    Pos3D_t m_posLIMMAX{12.0, 9.0, 0.0};
    Pos3D_t m_posLIMMIN;
    Pos3D_t m_posINSBASE;
    double m_dLTSCALE = 1.0;
    int m_nLUNITS = 2;
    int m_nLUPREC = 4;
    int m_nMAXACTVP = 16;
    QString m_strMENU;
    int m_nMIRRTEXT = 1;
    int m_nORTHOMODE = 0;
    int m_nOSMODE = 0;
    int m_nPDMODE = 0;
    double m_dPELEVATION = 0.0;
    double m_dPDSIZE = 0.0;
    Pos3D_t m_posPEXTMAX{-1e20, -1e20, -1e20};
    Pos3D_t m_posPEXTMIN{1e20, 1e20, 1e20};
    Pos3D_t m_posPINSBASE;
    int m_nPLIMCHECK = 0;
    Pos3D_t m_posPLIMMAX{12.0, 9.0, 0.0};
    Pos3D_t m_posPLIMMIN;
    int m_nPLINEGEN = 0;
    double m_dPLINEWID = 0.0;
    int m_nPSLTSCALE = 1;
    QString m_strPUCSNAME;
    Pos3D_t m_posPUCSORG;
    Pos3D_t m_posPUCSXDIR{1.0, 0.0, 0.0};
    Pos3D_t m_posPUCSYDIR{0.0, 1.0, 0.0};
    int m_nQTEXTMODE = 0;
    int m_nREGENMODE = 1;
    int m_nSHADEDGE = 3;
    int m_nSHADEDIF = 70;
    double m_dSKETCHINC = 0.1;
    int m_nSKPOLY = 0;
    int m_nSPLFRAME = 0;
    int m_nSPLINESEGS = 8;
    int m_nSPLINETYPE = 6;
    int m_nSURFTAB1 = 6;
    int m_nSURFTAB2 = 6;
    int m_nSURFTYPE = 6;
    int m_nSURFU = 6;
    int m_nSURFV = 6;
    double m_dTDCREATE = 0.0;
    double m_dTDINDWG = 0.0;
    double m_dTDUPDATE = 0.0;
    double m_dTDUSRTIMER = 0.0;
    double m_dTEXTSIZE = 0.2;
    QString m_strTEXTSTYLE;
    double m_dTHICKNESS = 0.0;
    int m_nTILEMODE = 1;
    double m_dTRACEWID = 0.05;
    int m_nTREEDEPTH = 3020;
    QString m_strUCSNAME;
    Pos3D_t m_posUCSORG;
    Pos3D_t m_posUCSXDIR{1.0, 0.0, 0.0};
    Pos3D_t m_posUCSYDIR{0.0, 1.0, 0.0};
    int m_nUNITMODE = 0;
    int m_nUSERI1 = 0;
    int m_nUSERI2 = 0;
    int m_nUSERI3 = 0;
    int m_nUSERI4 = 0;
    int m_nUSERI5 = 0;
    double m_dUSERR1 = 0.0;
    double m_dUSERR2 = 0.0;
    double m_dUSERR3 = 0.0;
    double m_dUSERR4 = 0.0;
    double m_dUSERR5 = 0.0;
    int m_nUSRTIMER = 1;
    int m_nVISRETAIN = 0;
    int m_nWORLDVIEW = 1;
};

// A header variable: its name in files, its group code (10 for points), the point's
// dimension (2 or 3; 0 for other variables) and the field it fills.
struct DxfHeaderVar {
    const char* name;
    int group;
    int dims;
    std::variant<QString CDXFHeaderMember_t::*, int CDXFHeaderMember_t::*,
                 double CDXFHeaderMember_t::*, Pos3D_t CDXFHeaderMember_t::*>
        field;
};
// Every header variable that is read, in reading order.
const std::vector<DxfHeaderVar>& dxfHeaderVars();

struct CDXFBlockMember_t {
    QString m_strLayer;                // (8)
    QString m_strName;                 // (2)
    int m_nFlags = 0;                  // (70)
    Pos3D_t m_posBase;                 // (10)
    int m_nColor = 0;                  // (62)
    QString m_strLineType = QStringLiteral("BYLAYER"); // (6)
    QString m_strName2;                // (3)
    QString m_strXref;                 // (1) external reference path when the flags are 36
};

struct CDXFTabVPortMember_t {
    QString m_strName = "*Active";
    Pos3D_t m_posLowerLeft;             // (10)
    Pos3D_t m_posUpperRight{1.0, 1.0};  // (11)
    Pos3D_t m_posCentre;                // (12)
    Pos3D_t m_posSnapBase;              // (13)
    Pos3D_t m_posSnapSpacing{1.0, 1.0}; // (14)
    Pos3D_t m_posGridSpacing;           // (15)
    Pos3D_t m_posViewDir{0.0, 0.0, 1.0}; // (16)
    Pos3D_t m_posTarget;                // (17)
    double m_dHeight = 0.0;             // (40)
    double m_dAspect = 0.0;             // (41)
    double m_dLens = 50.0;              // (42)
    double m_dFrontClip = 0.0;          // (43)
    double m_dBackClip = 0.0;           // (44)
    double m_dSnapAngle = 0.0;          // (50)
    double m_dTwist = 0.0;              // (51)
    int m_nViewMode = 0;                // (71)
    int m_nCircleZoom = 1000;           // (72)
    int m_nFastZoom = 1;                // (73)
    int m_nUcsIcon = 1;                 // (74)
    int m_nSnap = 0;                    // (75)
    int m_nGrid = 0;                    // (76)
    int m_nSnapStyle = 0;               // (77)
    int m_nSnapIsoPair = 0;             // (78)

    CDXFTabVPortMember_t() = default;
    // From a view rectangle.
    CDXFTabVPortMember_t(double x1, double y1, double x2, double y2);
};

struct CDXFTabViewMember_t {
    QString m_strName;
    double m_dHeight = 0.0;
    double m_dWidth = 0.0;
    Pos3D_t m_posCentre;
    Pos3D_t m_posViewDir;
    Pos3D_t m_posTarget;
    double m_dLens = 50.0;
    double m_dFrontClip = 0.0;
    double m_dBackClip = 0.0;
    double m_dTwist = 0.0;
    double m_dOne = 1.0;
    int m_nViewMode = 0;
    QString m_strText1;
    QString m_strText2;
};

// Hatch boundary edges: 1 line, 2 circular arc, 3 elliptic arc, 4 spline, 99 polyline loop.
struct CDXFHatchEdge_t {
    int m_nType = 1;
    Pos3D_t m_pos[2];         // line ends; arc / ellipse centre and major-axis end
    double m_dRadius = 0.0;   // arc radius; ellipse ratio
    double m_dStart = 0.0;
    double m_dEnd = 0.0;
    int m_bCounterClockwise = 1;
    // Spline.
    int m_nDegree = 0;
    int m_bRational = 0;
    int m_bPeriodic = 0;
    std::vector<double> m_aKnots;
    std::vector<Pos2D_t> m_aControls;
    std::vector<double> m_aWeights;
    // Polyline loop.
    int m_bClosed = 0;
    std::vector<Pos3D_t> m_aVertices; // x, y, bulge in z
};

struct CDXFHatchLoop_t {
    int m_nFlags = 0;
    std::vector<CDXFHatchEdge_t> m_aEdges;
};

struct CDXFHatchPatternLine_t {
    double m_dAngle = 0.0;
    Pos2D_t m_posBase;
    Pos2D_t m_posOffset;
    QStringList m_aDashes;
};

struct CDXFHatchMember_t {
    int m_nSpace = 0;
    int m_nColor = 0;
    QString m_strLayer;
    QString m_strLineType = QStringLiteral("BYLAYER");
    int m_nLineWeight = -2;
    int m_bInvisible = 0;
    QString m_strPattern; // (2)
    int m_nSolid = 0;     // (70)
    std::vector<CDXFHatchLoop_t> m_aLoops;
    int m_nPatternType = 0;    // (76)
    double m_dPatternAngle = 0.0; // (52)
    double m_dPatternScale = 0.0; // (41)
    int m_nDouble = 0;            // (77)
    std::vector<CDXFHatchPatternLine_t> m_aPatternLines;
};
