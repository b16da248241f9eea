/*
 * Fills exchange records from other data and maps DXF group codes and header variable names to
 * record fields. Pointers to members carry most of the work: a table row names a field, and the
 * code applies it to whichever record it is given. For dimensions, one lookup serves both the test
 * for a known code and the setter, so the two cannot disagree. The setter keeps the first value it
 * stores, so values that take precedence must be set before fallback ones. The header table holds
 * no values; it only tells its user which field belongs to which name.
 */
#include "db/dxf/records/dxf_records.h"

// The base initialiser copies the shared entity part (space, colour, layer, line type and so on)
// out of the attribute. The remaining fields are matched by meaning, not by group code: vertical
// justification is group 74 in an attribute but 73 in a text, and here only the value moves
// across. A field added to both records must be added to this list too, or it silently keeps its
// default.
CDXFTextMember_t::CDXFTextMember_t(const CDXFAttribMember_t& a)
    : CDXFAttr_t(a), m_dThickness(a.m_dThickness), m_posAlign1(a.m_posStart),
      m_dHeight(a.m_dHeight), m_strText(a.m_strValue), m_dRotation(a.m_dRotation),
      m_dWidthFactor(a.m_dWidthFactor), m_dOblique(a.m_dOblique), m_strStyle(a.m_strStyle),
      m_nGenFlags(a.m_nGenFlags), m_nHJustify(a.m_nHJustify), m_posAlign2(a.m_posAlign),
      m_nVJustify(a.m_nVJustify) {}

// Assigning a fresh record first clears everything left from an earlier insert, such as rotation,
// rows, columns and the attributes flag, so one record can be reused in a loop. It must stay the
// first step, since it would wipe anything set before it. For the same reason block must not refer
// to this record's own m_strBlock, which is already empty when the name is copied.
void CDXFInsertMember_t::resetForWrite(const QString& block, double x, double y) {
    *this = CDXFInsertMember_t();
    m_nColor = 0;
    m_strLayer.clear();
    m_strLineType = QStringLiteral("BYLAYER");
    // No weight of its own: group 370 is left out (BYLAYER).
    m_nLineWeight = -1;
    // All three components become zero, unlike the (0, 0, 1) that a default record starts with.
    m_extrusion = Pos3D_t{};
    m_strBlock = block;
    m_posInsert = Pos3D_t{x, y, 0.0};
    // Needed because a default record has scales of 0, not 1.
    m_dScaleX = m_dScaleY = m_dScaleZ = 1.0;
}

namespace {

// Ties a group code to one field of the dimension record. Exactly one of the three member pointers
// must be set, and it decides the value type. setOverride tests text, then integer, and takes real
// without a test, so a row with all three null would make it apply a null member pointer.
struct OverrideSlot {
    int group;
    QString CDXFDimensionMember_t::*text;
    std::optional<int> CDXFDimensionMember_t::*integer;
    std::optional<double> CDXFDimensionMember_t::*real;
};

using D = CDXFDimensionMember_t;
// These are the codes of dimension variables, not of the DIMENSION entity itself, and the two sets
// overlap: 40 is m_pScale here but the leader length in the entity, and 3 is m_strPost here but
// the style name there. Callers must therefore know which kind of code they hold. Each code
// appears once, as the search stops at the first match. m_pStyleInt has no row, so it cannot be
// set by code.
const OverrideSlot kOverrides[] = {
    {3, &D::m_strPost, nullptr, nullptr},
    {5, &D::m_strBlk, nullptr, nullptr},
    {6, &D::m_strBlk1, nullptr, nullptr},
    {7, &D::m_strBlk2, nullptr, nullptr},
    {40, nullptr, nullptr, &D::m_pScale},
    {41, nullptr, nullptr, &D::m_pArrowSize},
    {42, nullptr, nullptr, &D::m_pExtOffset},
    {43, nullptr, nullptr, &D::m_pDimLineInc},
    {44, nullptr, nullptr, &D::m_pExtExt},
    {47, nullptr, nullptr, &D::m_pTolPlus},
    {48, nullptr, nullptr, &D::m_pTolMinus},
    {71, nullptr, &D::m_pTol, nullptr},
    {73, nullptr, &D::m_pTextInside, nullptr},
    {74, nullptr, &D::m_pTextOutside, nullptr},
    {75, nullptr, &D::m_pSupp1, nullptr},
    {76, nullptr, &D::m_pSupp2, nullptr},
    {78, nullptr, &D::m_pZeroSupp, nullptr},
    {79, nullptr, &D::m_pAngZeroSupp, nullptr},
    {140, nullptr, nullptr, &D::m_pTextHeight},
    {144, nullptr, nullptr, &D::m_pLinFactor},
    {147, nullptr, nullptr, &D::m_pGap},
    {172, nullptr, &D::m_pForceLine, nullptr},
    {173, nullptr, &D::m_pSepArrows, nullptr},
    {176, nullptr, &D::m_pColorDim, nullptr},
    {178, nullptr, &D::m_pColorText, nullptr},
    {179, nullptr, &D::m_pAngDec, nullptr},
    {271, nullptr, &D::m_pDec, nullptr},
    {275, nullptr, &D::m_pAngUnit, nullptr},
    {277, nullptr, &D::m_pLinUnit, nullptr},
    {279, nullptr, &D::m_pTextMove, nullptr},
    {281, nullptr, &D::m_pSuppDim1, nullptr},
    {288, nullptr, &D::m_pUserPos, nullptr},
    {289, nullptr, &D::m_pFit, nullptr},
    {340, &D::m_strTextStyle, nullptr, nullptr},
    {371, nullptr, &D::m_pLineWeight, nullptr},
};

// Linear search; null means the code is not a dimension variable.
const OverrideSlot* findOverride(int group) {
    // The loop variable has to be a reference: the address returned must point into the static
    // table, not at a copy that dies with the loop.
    for (const auto& s : kOverrides)
        if (s.group == group) return &s;
    return nullptr;
}

} // namespace

// Tells only that the code has a row. setOverride may still return false for it, when the slot is
// filled or the value type does not fit.
bool CDXFDimensionMember_t::isOverrideCode(int group) {
    return findOverride(group) != nullptr;
}

// The row's pointer selects the slot and the variant is matched against its type. A filled slot is
// kept: after setting 40 to 2.0, a second call with 40 and 1.0 returns false and m_pScale stays
// 2.0. forceText lifts this for text slots only; numbers are never replaced.
bool CDXFDimensionMember_t::setOverride(int group, const std::variant<int, double, QString>& value,
                                        bool forceText) {
    const OverrideSlot* s = findOverride(group);
    if (!s) return false;
    // Text slots take only a QString, stored as given, so for 340 the caller must pass the style's
    // name. Storing an empty string returns true, yet the slot still counts as absent and a later
    // call can fill it.
    if (s->text) {
        const QString* t = std::get_if<QString>(&value);
        return t && dxfSetOptionalText(this->*(s->text), *t, forceText);
    }
    // Files carry integer variables as 1070 and reals as 1040; either may stand for the other.
    if (s->integer) {
        if (const int* i = std::get_if<int>(&value)) return dxfSetOptional(this->*(s->integer), *i);
        // The range is tested before the cast because converting a real outside the range of int
        // is undefined behaviour; NaN fails the comparisons and is refused as well. The cast drops
        // the fraction towards zero, so 2.9 is stored as 2 and -2.9 as -2.
        if (const double* d = std::get_if<double>(&value))
            return *d >= -2147483648.0 && *d < 2147483648.0 &&
                   dxfSetOptional(this->*(s->integer), int(*d));
        return false;
    }
    // Only real slots get this far. An integer is widened without loss, so 3 becomes 3.0, while
    // text is refused.
    if (const double* d = std::get_if<double>(&value)) return dxfSetOptional(this->*(s->real), *d);
    if (const int* i = std::get_if<int>(&value)) return dxfSetOptional(this->*(s->real), double(*i));
    return false;
}

// Expects the lower-left corner first: with y2 below y1 the height turns negative. The rectangle
// (0, 0) to (400, 200) gives centre (200, 100), height 200 and aspect 2. The rectangle does not go
// into m_posLowerLeft and m_posUpperRight, which keep their defaults of (0, 0) and (1, 1).
CDXFTabVPortMember_t::CDXFTabVPortMember_t(double x1, double y1, double x2, double y2) {
    m_posCentre = Pos3D_t{(x1 + x2) / 2.0, (y1 + y2) / 2.0, 0.0};
    m_dHeight = y2 - y1;
    // Aspect is width over height; a rectangle without height gets 0 instead of a division by
    // zero.
    m_dAspect = m_dHeight != 0.0 ? (x2 - x1) / m_dHeight : 0.0;
}

// The table is built on the first call and lives until the program ends, so the reference and
// pointers to its rows stay valid.
const std::vector<DxfHeaderVar>& dxfHeaderVars() {
    // The type of the member pointer picks the variant alternative, so a reader must convert by
    // field type and not by group code alone: $HANDSEED has group 5, which DXF writes as
    // hexadecimal text, but fills an int. Codes here differ from those in kOverrides for the same
    // variable, for example $DIMLWD with 70 here and 371 there. The names are not in strict
    // alphabetical order ($LIMMIN comes before $INSBASE), so a binary search would miss some.
    static const std::vector<DxfHeaderVar> vars = {
    {"$ACADVER", 1, 0, &CDXFHeaderMember_t::m_strACADVER},
    {"$ANGBASE", 50, 0, &CDXFHeaderMember_t::m_dANGBASE},
    {"$ANGDIR", 70, 0, &CDXFHeaderMember_t::m_nANGDIR},
    {"$ATTDIA", 70, 0, &CDXFHeaderMember_t::m_nATTDIA},
    {"$ATTMODE", 70, 0, &CDXFHeaderMember_t::m_nATTMODE},
    {"$ATTREQ", 70, 0, &CDXFHeaderMember_t::m_nATTREQ},
    {"$AUNITS", 70, 0, &CDXFHeaderMember_t::m_nAUNITS},
    {"$AUPREC", 70, 0, &CDXFHeaderMember_t::m_nAUPREC},
    {"$BLIPMODE", 70, 0, &CDXFHeaderMember_t::m_nBLIPMODE},
    {"$CECOLOR", 62, 0, &CDXFHeaderMember_t::m_nCECOLOR},
    {"$CELTYPE", 6, 0, &CDXFHeaderMember_t::m_strCELTYPE},
    {"$CELWEIGHT", 370, 0, &CDXFHeaderMember_t::m_nCELWEIGHT},
    {"$CHAMFERA", 40, 0, &CDXFHeaderMember_t::m_dCHAMFERA},
    {"$CHAMFERB", 40, 0, &CDXFHeaderMember_t::m_dCHAMFERB},
    {"$CLAYER", 8, 0, &CDXFHeaderMember_t::m_strCLAYER},
    {"$COORDS", 70, 0, &CDXFHeaderMember_t::m_nCOORDS},
    {"$DIMALT", 70, 0, &CDXFHeaderMember_t::m_nDIMALT},
    {"$DIMALTD", 70, 0, &CDXFHeaderMember_t::m_nDIMALTD},
    {"$DIMALTF", 40, 0, &CDXFHeaderMember_t::m_dDIMALTF},
    {"$DIMAPOST", 1, 0, &CDXFHeaderMember_t::m_strDIMAPOST},
    {"$DIMASO", 70, 0, &CDXFHeaderMember_t::m_nDIMASO},
    {"$DIMASZ", 40, 0, &CDXFHeaderMember_t::m_dDIMASZ},
    {"$DIMAUNIT", 70, 0, &CDXFHeaderMember_t::m_nDIMAUNIT},
    {"$DIMBLK", 1, 0, &CDXFHeaderMember_t::m_strDIMBLK},
    {"$DIMBLK1", 1, 0, &CDXFHeaderMember_t::m_strDIMBLK1},
    {"$DIMBLK2", 1, 0, &CDXFHeaderMember_t::m_strDIMBLK2},
    {"$DIMCEN", 40, 0, &CDXFHeaderMember_t::m_dDIMCEN},
    {"$DIMCLRD", 70, 0, &CDXFHeaderMember_t::m_nDIMCLRD},
    {"$DIMCLRE", 70, 0, &CDXFHeaderMember_t::m_nDIMCLRE},
    {"$DIMCLRT", 70, 0, &CDXFHeaderMember_t::m_nDIMCLRT},
    {"$DIMDEC", 70, 0, &CDXFHeaderMember_t::m_nDIMDEC},
    {"$DIMDLE", 40, 0, &CDXFHeaderMember_t::m_dDIMDLE},
    {"$DIMDLI", 40, 0, &CDXFHeaderMember_t::m_dDIMDLI},
    {"$DIMEXE", 40, 0, &CDXFHeaderMember_t::m_dDIMEXE},
    {"$DIMEXO", 40, 0, &CDXFHeaderMember_t::m_dDIMEXO},
    {"$DIMGAP", 40, 0, &CDXFHeaderMember_t::m_dDIMGAP},
    {"$DIMLFAC", 40, 0, &CDXFHeaderMember_t::m_dDIMLFAC},
    {"$DIMLIM", 70, 0, &CDXFHeaderMember_t::m_nDIMLIM},
    {"$DIMLUNIT", 70, 0, &CDXFHeaderMember_t::m_nDIMLUNIT},
    {"$DIMLWD", 70, 0, &CDXFHeaderMember_t::m_nDIMLWD},
    {"$DIMPOST", 1, 0, &CDXFHeaderMember_t::m_strDIMPOST},
    {"$DIMRND", 40, 0, &CDXFHeaderMember_t::m_dDIMRND},
    {"$DIMSAH", 70, 0, &CDXFHeaderMember_t::m_nDIMSAH},
    {"$DIMSCALE", 40, 0, &CDXFHeaderMember_t::m_dDIMSCALE},
    {"$DIMSE1", 70, 0, &CDXFHeaderMember_t::m_nDIMSE1},
    {"$DIMSE2", 70, 0, &CDXFHeaderMember_t::m_nDIMSE2},
    {"$DIMSHO", 70, 0, &CDXFHeaderMember_t::m_nDIMSHO},
    {"$DIMSOXD", 70, 0, &CDXFHeaderMember_t::m_nDIMSOXD},
    {"$DIMSTYLE", 2, 0, &CDXFHeaderMember_t::m_strDIMSTYLE},
    {"$DIMTAD", 70, 0, &CDXFHeaderMember_t::m_nDIMTAD},
    {"$DIMTFAC", 40, 0, &CDXFHeaderMember_t::m_dDIMTFAC},
    {"$DIMTIH", 70, 0, &CDXFHeaderMember_t::m_nDIMTIH},
    {"$DIMTIX", 70, 0, &CDXFHeaderMember_t::m_nDIMTIX},
    {"$DIMTM", 40, 0, &CDXFHeaderMember_t::m_dDIMTM},
    {"$DIMTOFL", 70, 0, &CDXFHeaderMember_t::m_nDIMTOFL},
    {"$DIMTOH", 70, 0, &CDXFHeaderMember_t::m_nDIMTOH},
    {"$DIMTOL", 70, 0, &CDXFHeaderMember_t::m_nDIMTOL},
    {"$DIMTP", 40, 0, &CDXFHeaderMember_t::m_dDIMTP},
    {"$DIMTSZ", 40, 0, &CDXFHeaderMember_t::m_dDIMTSZ},
    {"$DIMTVP", 40, 0, &CDXFHeaderMember_t::m_dDIMTVP},
    {"$DIMTXSTY", 7, 0, &CDXFHeaderMember_t::m_strDIMTXSTY},
    {"$DIMTXT", 40, 0, &CDXFHeaderMember_t::m_dDIMTXT},
    {"$DIMZIN", 70, 0, &CDXFHeaderMember_t::m_nDIMZIN},
    {"$DRAGMODE", 70, 0, &CDXFHeaderMember_t::m_nDRAGMODE},
    {"$DWGCODEPAGE", 3, 0, &CDXFHeaderMember_t::m_strDWGCODEPAGE},
    {"$ELEVATION", 40, 0, &CDXFHeaderMember_t::m_dELEVATION},
    {"$EXTMAX", 10, 3, &CDXFHeaderMember_t::m_posEXTMAX},
    {"$EXTMIN", 10, 3, &CDXFHeaderMember_t::m_posEXTMIN},
    {"$FILLETRAD", 40, 0, &CDXFHeaderMember_t::m_dFILLETRAD},
    {"$FILLMODE", 70, 0, &CDXFHeaderMember_t::m_nFILLMODE},
    {"$HANDLING", 70, 0, &CDXFHeaderMember_t::m_nHANDLING},
    {"$HANDSEED", 5, 0, &CDXFHeaderMember_t::m_nHANDSEED},
    {"$LIMCHECK", 70, 0, &CDXFHeaderMember_t::m_nLIMCHECK},
    {"$LIMMAX", 10, 2, &CDXFHeaderMember_t::m_posLIMMAX},
    {"$LIMMIN", 10, 2, &CDXFHeaderMember_t::m_posLIMMIN},
    {"$INSBASE", 10, 3, &CDXFHeaderMember_t::m_posINSBASE},
    {"$LTSCALE", 40, 0, &CDXFHeaderMember_t::m_dLTSCALE},
    {"$LUNITS", 70, 0, &CDXFHeaderMember_t::m_nLUNITS},
    {"$LUPREC", 70, 0, &CDXFHeaderMember_t::m_nLUPREC},
    {"$MAXACTVP", 70, 0, &CDXFHeaderMember_t::m_nMAXACTVP},
    {"$MENU", 1, 0, &CDXFHeaderMember_t::m_strMENU},
    {"$MIRRTEXT", 70, 0, &CDXFHeaderMember_t::m_nMIRRTEXT},
    {"$ORTHOMODE", 70, 0, &CDXFHeaderMember_t::m_nORTHOMODE},
    {"$OSMODE", 70, 0, &CDXFHeaderMember_t::m_nOSMODE},
    {"$PDMODE", 70, 0, &CDXFHeaderMember_t::m_nPDMODE},
    {"$PELEVATION", 40, 0, &CDXFHeaderMember_t::m_dPELEVATION},
    {"$PDSIZE", 40, 0, &CDXFHeaderMember_t::m_dPDSIZE},
    {"$PEXTMAX", 10, 3, &CDXFHeaderMember_t::m_posPEXTMAX},
    {"$PEXTMIN", 10, 3, &CDXFHeaderMember_t::m_posPEXTMIN},
    {"$PINSBASE", 10, 3, &CDXFHeaderMember_t::m_posPINSBASE},
    {"$PLIMCHECK", 70, 0, &CDXFHeaderMember_t::m_nPLIMCHECK},
    {"$PLIMMAX", 10, 2, &CDXFHeaderMember_t::m_posPLIMMAX},
    {"$PLIMMIN", 10, 2, &CDXFHeaderMember_t::m_posPLIMMIN},
    {"$PLINEGEN", 70, 0, &CDXFHeaderMember_t::m_nPLINEGEN},
    {"$PLINEWID", 40, 0, &CDXFHeaderMember_t::m_dPLINEWID},
    {"$PSLTSCALE", 70, 0, &CDXFHeaderMember_t::m_nPSLTSCALE},
    {"$PUCSNAME", 2, 0, &CDXFHeaderMember_t::m_strPUCSNAME},
    {"$PUCSORG", 10, 3, &CDXFHeaderMember_t::m_posPUCSORG},
    {"$PUCSXDIR", 10, 3, &CDXFHeaderMember_t::m_posPUCSXDIR},
    {"$PUCSYDIR", 10, 3, &CDXFHeaderMember_t::m_posPUCSYDIR},
    {"$QTEXTMODE", 70, 0, &CDXFHeaderMember_t::m_nQTEXTMODE},
    {"$REGENMODE", 70, 0, &CDXFHeaderMember_t::m_nREGENMODE},
    {"$SHADEDGE", 70, 0, &CDXFHeaderMember_t::m_nSHADEDGE},
    {"$SHADEDIF", 70, 0, &CDXFHeaderMember_t::m_nSHADEDIF},
    {"$SKETCHINC", 40, 0, &CDXFHeaderMember_t::m_dSKETCHINC},
    {"$SKPOLY", 70, 0, &CDXFHeaderMember_t::m_nSKPOLY},
    {"$SPLFRAME", 70, 0, &CDXFHeaderMember_t::m_nSPLFRAME},
    {"$SPLINESEGS", 70, 0, &CDXFHeaderMember_t::m_nSPLINESEGS},
    {"$SPLINETYPE", 70, 0, &CDXFHeaderMember_t::m_nSPLINETYPE},
    {"$SURFTAB1", 70, 0, &CDXFHeaderMember_t::m_nSURFTAB1},
    {"$SURFTAB2", 70, 0, &CDXFHeaderMember_t::m_nSURFTAB2},
    {"$SURFTYPE", 70, 0, &CDXFHeaderMember_t::m_nSURFTYPE},
    {"$SURFU", 70, 0, &CDXFHeaderMember_t::m_nSURFU},
    {"$SURFV", 70, 0, &CDXFHeaderMember_t::m_nSURFV},
    {"$TDCREATE", 40, 0, &CDXFHeaderMember_t::m_dTDCREATE},
    {"$TDINDWG", 40, 0, &CDXFHeaderMember_t::m_dTDINDWG},
    {"$TDUPDATE", 40, 0, &CDXFHeaderMember_t::m_dTDUPDATE},
    {"$TDUSRTIMER", 40, 0, &CDXFHeaderMember_t::m_dTDUSRTIMER},
    {"$TEXTSIZE", 40, 0, &CDXFHeaderMember_t::m_dTEXTSIZE},
    {"$TEXTSTYLE", 7, 0, &CDXFHeaderMember_t::m_strTEXTSTYLE},
    {"$THICKNESS", 40, 0, &CDXFHeaderMember_t::m_dTHICKNESS},
    {"$TILEMODE", 70, 0, &CDXFHeaderMember_t::m_nTILEMODE},
    {"$TRACEWID", 40, 0, &CDXFHeaderMember_t::m_dTRACEWID},
    {"$TREEDEPTH", 70, 0, &CDXFHeaderMember_t::m_nTREEDEPTH},
    {"$UCSNAME", 2, 0, &CDXFHeaderMember_t::m_strUCSNAME},
    {"$UCSORG", 10, 3, &CDXFHeaderMember_t::m_posUCSORG},
    {"$UCSXDIR", 10, 3, &CDXFHeaderMember_t::m_posUCSXDIR},
    {"$UCSYDIR", 10, 3, &CDXFHeaderMember_t::m_posUCSYDIR},
    {"$UNITMODE", 70, 0, &CDXFHeaderMember_t::m_nUNITMODE},
    {"$USERI1", 70, 0, &CDXFHeaderMember_t::m_nUSERI1},
    {"$USERI2", 70, 0, &CDXFHeaderMember_t::m_nUSERI2},
    {"$USERI3", 70, 0, &CDXFHeaderMember_t::m_nUSERI3},
    {"$USERI4", 70, 0, &CDXFHeaderMember_t::m_nUSERI4},
    {"$USERI5", 70, 0, &CDXFHeaderMember_t::m_nUSERI5},
    {"$USERR1", 40, 0, &CDXFHeaderMember_t::m_dUSERR1},
    {"$USERR2", 40, 0, &CDXFHeaderMember_t::m_dUSERR2},
    {"$USERR3", 40, 0, &CDXFHeaderMember_t::m_dUSERR3},
    {"$USERR4", 40, 0, &CDXFHeaderMember_t::m_dUSERR4},
    {"$USERR5", 40, 0, &CDXFHeaderMember_t::m_dUSERR5},
    {"$USRTIMER", 70, 0, &CDXFHeaderMember_t::m_nUSRTIMER},
    {"$VISRETAIN", 70, 0, &CDXFHeaderMember_t::m_nVISRETAIN},
    {"$WORLDVIEW", 70, 0, &CDXFHeaderMember_t::m_nWORLDVIEW},
    };
    return vars;
}
