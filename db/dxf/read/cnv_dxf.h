#pragma once
// The DXF/DWG converter object: one per read or write of an entity group, made on the
// caller's stack. It holds the group, the conversion parameters and all state of one
// conversion; this file gives the object and the reading driver.

#include "db/core/ent_attr.h"
#include "db/dxf/params/conv_prms.h"
#include "db/dxf/records/dxf_records.h"
#include "db/dxf/read/text_codes.h"
#include "db/dxf/write/text_segs.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <vector>


class CZlEnt;
class CZlEntFig;
class CZlSubEnt;
class CZlEntGrp;
class CZlPoint;
class CZlNurbs;
class CZlSpline;
class CZlSubGrp;
class CKZlSubTerm;
class _CZlLine;
namespace zlgrp {
class DispTest;
}
class _CZlCirc;
class _CZlArc;
class _CZlOval;
class _CZlEarc;
class _CZlNurbs;
class _CZlEntAttr;
class CZlStrAttr;
class CZlAText;
class CZlDim;
class CZlDiml;
class CZlDima;
class CZlDimo;
class CZlFill;
class CZlPlist;
class CZlToler;
class CKDC;
class _CMbTolerD;
class _CMtDatum;
class MCOLOR;
class _CZlFont;
struct CDXFMtextMember_t;
struct CDXFLeaderMember_t;
struct tagDVT2D;
struct Pos3D_t;
struct CDXFAttr_t;
struct CDXFVertexMember_t;
struct CDXFPolylineMember_t;
struct CDXFTextMember_t;
struct CDXFTabLayerMember_t;
struct CDXFTabStyleMember_t;
struct CDXFTabDimStyleMember_t;
struct CDXFBlockMember_t;
struct CDXFDimensionMember_t;

// A text style written during one write: the handle text saved when it was written, the
// Windows face (empty for stroke styles), height, width factor and style name.
struct CDxfStyleOut {
    QString m_strHandle;
    QString m_strFace;
    double m_dHeight = 0.0;
    double m_dWidth = 0.0;
    QString m_strName;
};

// A terminal block written during one write: its handle text and name.
struct CDxfBlockOut {
    QString m_strHandle;
    QString m_strName;
};

// 1 when both the library flag and the PDF flag are set (PDF output through the library).
int kIsDxfPdfMode();
// A table name (layer, line type) a DXF reader takes: the characters DXF forbids in names
// (< > / \ " : ; ? * | = `) and the full-width marks become "_".
QString kDxfTableName(const QString& name);
// Julian day of a drawing date ((year - 1900) x 10000 + month x 100 + day), a year below 10
// taken as 2000-2009; today's for 0, below 0 or an impossible month or day.
double kDateToDxfJulian(int32_t date);
// The DXF lineweight of a pen width (mm): the first standard lineweight not below it, 211
// above 2.11 mm.
int kDxfLineWeightOfWidth(double widthMm);
// Points of a NURBS curve for a HATCH polyline path: knot-count samples refined until every
// span lies within tol (below 0.00001: 0.05) of its chord; the last point is the curve's end.
// Empty when the counts do not make a curve.
std::vector<tagDVT2D> kDxfHatchNurbsPoints(const _CZlNurbs& nurbs, double tol);
// Font enumeration callback: the enumerated font's pitch-and-family byte into *out (a BYTE);
// 0 to stop the enumeration.
int _coDxfFontPitchFamilyProc(const struct LOGFONTW* font, void* out);
// The pitch-and-family byte of an installed face (after the platform's face mapping); 0
// when no installed font has that face.
uint8_t kDxfFacePitchFamily(const QString& face);
// Quadrant 1-4 of an angle taken in [0, 2 pi).
int _coDxfAngleQuadrant(double angle);
// An angle made readable: near 0 or pi gives 0, near pi/2 or 3 pi/2 gives pi/2, the second
// quadrant gains pi, the third loses pi; up (when given) is (-sin, cos) of the result.
void _coDxfReadableAngle(double* angle, tagDVT2D* up);

// An ellipse as an ELLIPSE record carries it: centre, major and minor radius, direction of the
// major axis (radians).
struct DxfEllipse {
    tagDVT2D c{0.0, 0.0};
    double a = 0.0, b = 0.0, theta = 0.0;
};
// The record's major-axis vector (a cos theta, a sin theta).
tagDVT2D kDxfEllipseMajor(const DxfEllipse& e);
// The parameter in [0, 2 pi) of a point of the ellipse.
double kDxfEllipseParam(const DxfEllipse& e, const tagDVT2D& p);
// The point of parameter t.
tagDVT2D kDxfEllipsePoint(const DxfEllipse& e, double t);
// The ellipse of a record (centre, major-axis vector, ratio): of the values within a few units
// in the last place of the plain reading, the nearest that writing turns into the same record,
// so that a drawing's ellipses stay the same however often they are written and read (the plain
// reading when none does).
DxfEllipse kDxfEllipseOfRecord(const tagDVT2D& c, const tagDVT2D& major, double ratio);
// The end parameter of an arc of the ellipse ending at p and starting at parameter start: 2 pi
// higher when not above start.
double kDxfEllipseEndParam(const DxfEllipse& e, const tagDVT2D& p, double start);
// The point of parameter t chosen likewise: writing it gives t again (as the end parameter of
// an arc starting at *start when start is given).
tagDVT2D kDxfEllipseSettledPoint(const DxfEllipse& e, double t, const double* start = nullptr);

// A terminal block name and its kind: 0 none, 1 arrow, 2 tick, 3 hollow mark, 4 filled mark.
struct CDxfTermMark {
    QString m_strName;
    uint8_t m_nKind = 0;
};

// The arrowhead of a leader at tip, pointing away from next, into the group with the
// attributes: kind 1 two lines at +-15 degrees, 2 one slash at 45 degrees, 3 and 4 a circle of
// radius size / 2, any other nothing.
void dxfAddLeaderTerminal(CZlEntGrp* group, const _CZlEntAttr& attr, const tagDVT2D& tip, const tagDVT2D& next,
                          int kind, double size);

// DXF colour number to palette index: 1-8 through the pen-colour table, larger values as they
// are, the sign kept (a negative colour marks a layer that is off).
int kDxfColorToIndex(int color);
// Palette index 0-8 back to the DXF colour number; larger values as they are.
int kDxfIndexToColor(int index);

// A layer as read: drawing line type (1-16), palette index, DXF line weight, decoded name.
struct TagDxfLayInf {
    int m_nLineType = 1;
    int m_nColor = 7;
    int m_nLineWeight = 0;
    QString m_strName;
};

// Record kinds the entity walk passes over until their readers exist, counted per read. The
// solid fill of a hatch comes as SOLID records made from the HATCH; the hatches are counted.
enum DxfSkippedKind { kSkipHatchFill, kSkipKinds };

// Limits of block references on reading: the nesting depth, and the entities that placing
// blocks may copy over one read (array cells times the entities of the block, nested ones
// included; the cells multiplied along the nesting are refused before the block is read).
constexpr int kDxfMaxInsertDepth = 256;
constexpr double kDxfMaxInsertCopies = 1 << 21;

// Pieces of one dimension text kept as pieces; the rest go into the group as texts.
constexpr int kDxfMaxDimTextPieces = 50;

// One dimension text piece under value analysis: its string attribute, whether it was merged
// or is ignored, its row (0 lower tolerance, 1 value, 2 upper tolerance), the code written
// before it (-1 none, 2, 3, 6, 7, 8 or 11), height in drawing length, the y of its middle line
// and its position in the first piece's frame, and its direction.
struct CDxfDTexAnz {
    CZlStrAttr* text = nullptr;
    int done = 0;
    int role = 0;
    int join = -1;
    double height = 0.0;
    double centre = 0.0;
    double pos[2] = {0.0, 0.0};
    double dir[2] = {1.0, 0.0};
};
// A row of pieces: the x and middle line of its first piece, and its height.
struct CDxfDTexRow {
    double x = 0.0;
    double centre = 0.0;
    double height = 0.0;
};

// Columns of the shared initialisation of rebuilt dimensions.
enum DxfDimColumn { kDxfDimLinear, kDxfDimAngular, kDxfDimDiameter, kDxfDimRadius, kDxfDimOrdinate };

class CCnvDXF {
public:
    CCnvDXF();
    explicit CCnvDXF(CZlEntGrp* group);
    CCnvDXF(const CCnvDXF&) = delete;
    CCnvDXF& operator=(const CCnvDXF&) = delete;
    ~CCnvDXF();

    // 1 when the parameter file loaded.
    int coCDxfSetParam(const QString& path);
    // The group read into or written from; the paper scale comes from its environment.
    void coCDxfSetEntGrp(CZlEntGrp* group);
    // Reads the file into the group; 1 or 0.
    int coCDxfRead(const QString& path, int initScale, int initAnnoDefaults, int takeLayerNames);

    // Font-name table ("FontName.Lst" or the built-in one); 0 when the file gives no lines.
    int _coCDxfReadFontCnvData();
    // Terminal-mark table ("TANMATU.TXT" or the built-in one); 0 unless exactly five lines.
    int _coCDxfReadTMCnvData();
    // Plot scale and dimension defaults of the drawing from the parameters.
    void _coInitDxfAnotPropValue();
    // The model space taken while the engine reads the file (cnv_dxf.cpp).
    class ModelRuns;
    // Runs the engine over the file; 1 when it loaded. Runs take the model space while the
    // file is read; a pass they stopped fails without a message box.
    int _coCDxfReadFile(const QString& path, ModelRuns* runs = nullptr);
    // Header, tables and the model-space entities.
    int _coCDxfReadHeader();
    int _coCDxfReadTable();
    int _coCDxfReadTabLayer();
    int _coCDxfReadTabTxtStyle();
    // Walks the model space (no block, no group) or a block's records into the group.
    int _coCDxfReadEntity(const QString* block = nullptr, CZlEntGrp* group = nullptr);
    // The parts of the model-space walk, also taken run by run while the file is read: the
    // counters set up, the records 0..n-1 of the list walked (first: the number of the first
    // in the whole model space, for the failure text), the kinds left out reported.
    void _coBeginModelWalk();
    int _coCDxfWalkRecords(const QString* block, int n, int first);
    void _coReportLeftOut();
    // Whether the extents the model-space walk's additions grew are those a full pass over the
    // group finds: the walk began on a group without entities or extents, read only kinds whose
    // entity is finished before it is added and left alone after (lines, arcs, circles, points,
    // texts and records that make nothing), added no construction line, and the group holds just
    // what it added.
    bool _coRegGrownExact() const;

    // Font kind of a font file name: 1 TrueType (number set), 2 stroke font.
    int _coCDxfGetFontNumber(const QString& name, int* number);
    // Drawing line type of a DXF line-type name: 0 BYBLOCK, 256 BYLAYER, else 1-16.
    int _coGetDxfInLineType(const QString& name);
    int _coGetDxfInLineTypeString(const QString& name) const;
    // The lookup key of a layer name (ASCII letters upper-cased: DXF names ignore their case).
    static QString _coLayerKey(const QString& name);
    // Keeps why reading failed (the first reason given) for the error box.
    void _coSetReadFailure(const QString& why);
    // Shows the reading error box with the reason kept, unless the user stopped the reading.
    void _coReportReadFailure();
    // Layer, colour and line type from the layer; its line weight, -3 for an unknown layer.
    int _coGetDxfColLineLayer(_CZlEntAttr& attr, const QString& layer, const TagDxfLayInf** entry);
    int _coSetDxfEntityAttribute(_CZlEntAttr& attr, int color, int lineType, int lineWeight, int layerWeight);
    // Layer, colour, line type and pens of a new entity from the record.
    int _coCDxfCnvAttrDxf2Tvane(_CZlEntAttr& attr, const CDXFAttr_t& rec);

    // 1 when a record of that space in that block (none: the model space) is converted.
    int _coChkDxfConvertOnPaperView(int space, const QString* block);
    // DXF points to drawing points with the current placement.
    void _coSetDxfConvertVector(tagDVT2D* out, const Pos3D_t* in, int n) const;
    void _coSetDxfConvertVector(tagDVT2D* out, const tagDVT2D* in, int n) const;
    // The segment between two polyline vertices; none when degenerate.
    CZlEnt* _coCDxfVert2TVEnt(const CDXFAttr_t& attr, const CDXFVertexMember_t& a, const CDXFVertexMember_t& b);
    // Entity readers: 1 when converted or skipped, 0 when the record cannot be read.
    int _coCDxfReadLine(int index, const QString* block);
    int _coCDxfReadCirc(int index, const QString* block);
    int _coCDxfReadArc(int index, const QString* block);
    int _coCDxfReadPoint(int index, const QString* block);
    int _coCDxfRead3DFace(int index, const QString* block);
    int _coCDxfReadEllips(int index, const QString* block);
    int _coCDxfReadSpline(int index, const QString* block);
    // -1 when unreadable, 1 when skipped, else the records the polyline stands for.
    int _coCDxfReadPolyline(int index, const QString* block);
    // Filled areas.
    int _coCDxfReadTrace(int index, const QString* block);
    int _coCDxfReadSolid(int index, const QString* block);
    // A straight leader of at most five vertices as a leader line, any other as an "LDR%04d"
    // block (numbered by the "LTEXT%d" counter, raised first) of lines or one spline with the
    // arrowhead; 0 when the record cannot be read or has no vertex.
    int _coCDxfReadLeader(int index, const QString* block);
    // A TOLERANCE record as a tolerance frame (db/dxf/read/read_toler.cpp); 0 when its text
    // holds no row the frame can take.
    int _coCDxfReadTolerance(int index, const QString* block);
    // Gives the leader points to the frame read just before when the LEADER was made with it;
    // 1 when the frame took them.
    int _coCDxfTakeTolerLeader(const CDXFLeaderMember_t& rec, const std::vector<tagDVT2D>& pts, int kind,
                               double size);
    // ---- block references
    // The referenced block read into a block entity and placed once per array cell; 0 only
    // when the INSERT record cannot be read. A reference back into a block being read, a
    // scale of 0, or one that would nest deeper than kDxfMaxInsertDepth or copy more than
    // kDxfMaxInsertCopies entities adds nothing; the last two are reported once per read.
    int _coCDxfReadInsert(int index, const QString* block);
    // A BLOCK of an external reference or overlay: the text "XRef " and the path at its base
    // point, into the group being filled. 1.
    int _coCDxfXRef2Text(const CDXFBlockMember_t& rec, const QString* block);
    // ---- dimensions
    // The DIMENSION rebuilt as a dimension of the drawing or, when it is not, taken apart into
    // a block named after its anonymous block without the "*"; 0 only when the record cannot
    // be read.
    int _coCDxfReadDimension(int index, const QString* block);
    // The style record from the style (or, when the file lacks it, from the header); the
    // dimension's empty override slots completed from the style. 0 when neither can be read.
    int _coCDxfReadTabDimStyle(const QString& name, CDXFTabDimStyleMember_t& style, CDXFDimensionMember_t* dim);
    // Terminal type (0 none, 1 arrow, 2 slash, 3 dot) of a terminal block name.
    unsigned char _coGetDxfInTrmType(const QString& name);
    // Colours and pens of a dimension being built from the record and its overrides. 1.
    int _coSetDxfDimnEntiAttribute(_CZlEntAttr& attr, const CDXFDimensionMember_t& rec);
    // The dimension's anonymous block as a block entity of the group; 1.
    int _coCDxfDimension2Block(const CDXFDimensionMember_t& rec);
    // The rebuilds by kind: non-zero when a dimension entity was added, 0 when not rebuilt.
    int _coConvertDxfInDimnLine(CDXFDimensionMember_t& rec);
    int _coConvertDxfInDimn2pAng(CDXFDimensionMember_t& rec);
    int _coConvertDxfInDimnDiam(CDXFDimensionMember_t& rec);
    int _coConvertDxfInDimnRadi(CDXFDimensionMember_t& rec);
    int _coConvertDxfInDimn3pAng(CDXFDimensionMember_t& rec);
    int _coConvertDxfInDimnBase(CDXFDimensionMember_t& rec);
    // ---- rebuilt dimensions (read_dim_build.cpp)
    // The initialisation every rebuilt kind shares (column: kDxfDimLinear ... kDxfDimOrdinate):
    // zero suppression, grouping, decimals, text attributes, terminal types, extension lines
    // and the style's lengths times DIMSCALE / paper scale. 1.
    int _coInitConvertDxfInDim(CZlDim& dim, const CDXFDimensionMember_t& rec, int column);
    // Linear: the points from the origins and the feet (DXF coordinates), the measured value;
    // the finish (text, value text, adding a copy); the text's placement.
    void _coConvertDxfInDimlPoint(CZlDiml* dim, double* value, const CDXFDimensionMember_t& rec,
                                  const tagDVT2D& foot1, const tagDVT2D& foot2);
    int _coConvertDxfInDiml(CZlDiml* dim, double value, CDXFDimensionMember_t& rec);
    int _coConvertDxfInDimlTextAttr(CZlDiml* dim, double value, const CDXFDimensionMember_t& rec);
    // Ordinate: 0 when the legs do not make an ordinate.
    int _coConvertDxfInDimoPoint(CZlDimo* dim, double* value, const CDXFDimensionMember_t& rec);
    int _coConvertDxfInDimo(CZlDimo* dim, double value, CDXFDimensionMember_t& rec);
    int _coConvertDxfInDimoExtendPoint(CZlDimo* dim, double value);
    // Angular: vertex, origins and arc ends (p5[0..4], DXF coordinates) into the entity's
    // points and the measured value; the finish (0 when the arc ends lie in one direction).
    void _coConvertDxfInDimaPoints(CZlDima* dim, double* value, const CDXFDimensionMember_t& rec,
                                   const tagDVT2D* p5);
    int _coConvertDxfInDima(CZlDima* dim, double value, CDXFDimensionMember_t& rec);
    int _coConvertDxfInDimaTextAttr(CZlDima* dim, double value, const CDXFDimensionMember_t& rec);
    // Diameter and radius: centre, far point and text foot (DXF coordinates); the finish with
    // the style's fit and placement settings (DIMTIH, DIMTMOVE, DIMTOH, DIMUPT, DIMTOFL,
    // DIMATFIT) mapped to the drawing's kinds.
    void _coConvertDxfInDimRadPoints(CZlDim* dim, double* value, const tagDVT2D& centre, const tagDVT2D& far,
                                     const tagDVT2D& foot, const CDXFDimensionMember_t& rec);
    int _coConvertDxfInDimRad(CZlDim* dim, double value, CDXFDimensionMember_t& rec);
    // The text mode, reading direction and standard offset of a diameter or radius text.
    void _coConvertDxfInDimRadTextAttr(CZlDim* dim);
    // The value text from the record (override, DIMPOST or the automatic value) and, with
    // scaled, the dimension scale from DIMLFAC.
    void _coSetDxfDimnValueText(CZlDim& dim, const CDXFDimensionMember_t& rec, int scaled);
    // The text step of a rebuild; 1 to go on.
    int _coDxfDimTextStep(CZlDim* dim, CDXFDimensionMember_t& rec, const tagDVT2D* textPt, double value);
    // A copy of the finished dimension into the group; 1.
    int _coAddDxfRebuiltDim(CZlDim& dim);
    // The value text the record alone gives (override, DIMPOST, tolerances) in program text;
    // out is left as it is when the record has neither an override nor DIMPOST.
    void _coAnzDimPostText(QString* out, const CDXFDimensionMember_t& rec);
    // Displacement (along the text, across it) that moves a text of height a and length b
    // anchored at code from to code to: 1 with out set, 0 for a target outside 1-9 (or, when
    // restricted, 3, 5, 6 or 9); a source outside 1-9 gives (0, 0) and 1.
    static int _coMoveTextAnchor(double out[2], double a, double b, unsigned char from, unsigned char to,
                                 int restricted);
    // The reading form of a direction (never leftwards; straight up or down read upwards),
    // as a unit vector into out; out.
    static tagDVT2D* _coGetReadingDir(tagDVT2D* out, const tagDVT2D& dir);
    // A text's direction brought to its reading form; a reversed text's placement code changes
    // column (1, 2, 3 to 7, 8, 9; 7, 8, 9 to 1).
    static void _coSetTextReadingDir(_CZlFont& font);
    // Value analysis goes off for the rest of the read once the text holds an entry of the
    // value-separator list (only with value analysis on and texts kept).
    void _coSetConvertParamsValFlag(QString text);
    // ---- dimension texts and value texts
    // The TEXT and MTEXT records of the dimension's block (block when given and not empty,
    // else the record's) read as text pieces into m_aDimText, at most kDxfMaxDimTextPieces;
    // further texts wait in m_aDimTextOver. The number of pieces, or -1 when there is no
    // block name, the block has no records or one of them cannot be read (the pieces read
    // before stay). m_atextWork becomes the first piece with an empty string when any was read.
    int _coGetDxfInDimnText(CDXFDimensionMember_t* rec, const QString* block);
    // Deletes the pieces of the dimension just converted.
    void _coClearDxfDimText();
    // The text step of a rebuild: the pieces become the dimension's value text, stay beside it
    // as texts of the group, or (0) leave the dimension to its block. textPt is the rebuild's
    // default text point in drawing coordinates, value the measured value. 1 to go on (the
    // texts past the pieces then join the group).
    int _coConvertDxfInDimnText(CZlDim* dim, CDXFDimensionMember_t& rec, const tagDVT2D* textPt, double value);
    // The dimension's text offset from where the merged value text stands.
    void _coResetDxfDtexOffset(int type, CZlDim* dim, double value, const tagDVT2D* textPt);
    // The pieces merged into one value text in m_atextWork (1, decimals written when found), or
    // -1 when there are none or they stay separate texts.
    int _coSetDxfDTexCommonDifference(unsigned char* decimals, CDXFDimensionMember_t& rec);
    // Rows of the pieces (lower tolerance, value, upper tolerance) as their roles: 1 when they
    // form a value with tolerances, 0 when they stay separate.
    int _coPreConvertCDiffText(std::vector<CDxfDTexAnz>& recs);
    int _coPreSetJudged2ranksCDiffTextCode(std::vector<CDxfDTexAnz>& recs, const CDxfDTexRow* rows);
    int _coPreSetJudged3ranksCDiffTextCode(std::vector<CDxfDTexAnz>& recs, const CDxfDTexRow* rows);
    // The records' strings joined with their codes into m_atextWork's string.
    void _coConvertCDiffSpecialCode(std::vector<CDxfDTexAnz>& recs);
    // The number of the value piece replaced by U+E08B; its decimals (-1 when no value piece
    // has one) and the digit grouping (m_nDimDigitGroup) reported.
    void _coConvertDxfDTexValDimnCode(std::vector<CDxfDTexAnz>& recs, int* decimals);
    // The text override reconciled with the value piece: 1 when applied, 0 when not.
    int _coChkDxfDTexValUserStrings(const CDXFDimensionMember_t& rec, std::vector<CDxfDTexAnz>& recs, int* decimals);
    // Text sizes of a dimension text from DIMTXSTY, DIMTXT and DIMSCALE.
    void _coResetDimTxtAttr(CZlStrAttr& attr, const CDXFDimensionMember_t& rec);
    // The work text, made on first use.
    CZlAText& _coDimTextWork();
    // Texts.
    int _coCDxfReadText(int index, const QString* block);
    int _coCDxfReadAttrib(int index, const QString* block);
    int _coCDxfReadMText(int index, const QString* block);
    // One text entity from a TEXT record; 0 when its style cannot be read.
    int _coCDxfCnv2TvText(CDXFTextMember_t rec, const QString* block);
    // String, sizes, placement and direction of a TEXT; 0 when the width estimate fails.
    int _coSetReadDxfStringAttribute(CZlStrAttr& attr, CDXFTextMember_t& rec, int vertical);
    // Style, fonts, string and widths of an MTEXT; 0 when the style cannot be read or the
    // width estimate fails.
    int _coSetReadDxfMTextStrAttribute(CZlStrAttr& attr, const CDXFMtextMember_t& rec);
    // The TrueType font of texts with characters outside code page 932.
    static QString _coGetUCodeFontName();
    // Estimated length of a program text or an MTEXT string times scale; -1 when the walk
    // runs beyond the end of the text.
    static double _coDxfTextWidth(QStringView text, double scale);
    static double _coDxfMTextWidth(QStringView mtext, double scale);
    // Program text to an MTEXT string with the ratios of the group's drawing.
    QString _coCDxfText2DxfCode(QStringView text, QStringView valueText, int* breaks) const;

    // ---- writing
    // The whole write of the group to path; 1 when the file was written.
    int coCDxfWrite(const QString& path);
    // Resets the per-write counters and lists.
    void _coCDxfInitConv();
    // Hands the built records to the bridge's file writer; 1 on success.
    int _coCDxfWriteFile(const QString& path);
    // "*MODEL_SPACE" and "*PAPER_SPACE" block headers; always 1.
    int _coCDxfOutModel_Paper_Block();
    // Reads "PdfParam.ini" into the PDF settings and the parameter set (PDF mode).
    void _coCDxfReadPdfParam();
    // Stages of the write, each 1 on success.
    int _coCDxfLinTyp2DXF();
    int _coCDxfLayer2DXF();
    int _coCDxfFont2DXF();
    int _coCDxfFontMirror2DXF();
    int _coCDxfZlEnv2DXF();
    int _coCDxfZlDef2DXF();
    int _coCDxfZlDefTxt2DXF();
    int _coCDxfZlDefDim2DXF();
    int _coCDxfZlDefDim2TxtStyle();
    int _coCDxfZlDefDim2DimStyle();
    int _coCDxfSetAllView();
    int _coCDxfPaperSetting2DXF();
    int _coCDxfEntGrp2DXF();
    // ---- entity writers: 1 when every record was accepted, else 0. block names the
    // receiving block (null or empty: model space).
    int _coCDxfEntity2DXF(CZlEnt* ent, const QString* block);
    // PDF mode: trimmed figures piece by piece, pop-in entities (and whatever comes while a
    // pop-in block is written) in the navigation colour, pop-in blocks flagged around their
    // dispatch; popinShown: the environment shows pop-in entities.
    int _coCDxfPdfEntity2DXF(CZlEnt* ent, const QString* block, int popinShown);
    // The trimmed pieces of a figure, each with the figure's attributes: pop-in pieces (left
    // out unless popinShown) dashed in the navigation colour, the others in the first colour.
    int _coCDxfTrimPieces2DXF(CZlEntFig* fig, const QString* block, int popinShown);
    // A pop-in duplicate in PDF mode: every colour of the entity (tolerance frames and lines
    // included) in the navigation colour, line type 2.
    static void _coCDxfSetPopinLook(CZlEnt* dup);
    // Set while a pop-in block is dispatched in PDF mode (one flag for the process).
    static int sm_bPdfPopinBlock;
    int _coCDxfCZlSymbEnd();
    // The common record part from the first (selector 1) or second colour and pen; 1.
    int _coCDxf_CZlEntAttr2Dxf(const _CZlEntAttr* attr, CDXFAttr_t* rec, int selector);
    int _coCDxfWriteBlockData(const QString& name, const tagDVT2D* base, const _CZlEntAttr* attr, int flags);
    int _coCDxf_CZlLine2DXF(const _CZlEntAttr* attr, const _CZlLine* line, const QString* block);
    int _coCDxf_CZlLine2DXF(const _CZlEntAttr* attr, const tagDVT2D* p1, const tagDVT2D* p2, const QString* block);
    int _coCDxf_CZlLine2DXF(const _CZlEntAttr* attr, double x1, double y1, double x2, double y2,
                            const QString* block);
    int _coCDxfCZlPoint2DXF(CZlPoint* point, const QString* block);
    int _coCDxf_CZlCirc2DXF(const _CZlEntAttr* attr, const _CZlCirc* circ, const QString* block);
    int _coCDxf_CZlCirc2DXF(const _CZlEntAttr* attr, double x, double y, double r, const QString* block);
    int _coCDxf_CZlCirc2DXF(const _CZlEntAttr* attr, const tagDVT2D* centre, double r, const QString* block);
    // Angles in degrees, written as given.
    int _coCDxf_CZlArc2DXF(const _CZlEntAttr* attr, const tagDVT2D* centre, double r, double a1, double a2,
                           const QString* block);
    int _coCDxf_CZlArc2DXF(const _CZlEntAttr* attr, const _CZlArc* arc, const QString* block);
    int _coCDxf_CZlOval2DXF(const _CZlEntAttr* attr, const _CZlOval* oval, const QString* block);
    int _coCDxf_CZlEArc2DXF(const _CZlEntAttr* attr, const _CZlEarc* earc, const QString* block);
    int _coCDxf_CZlNurbs2DXF(const _CZlEntAttr* attr, const _CZlNurbs* nurbs, const QString* block);
    int _coCDxfCZlNurbs2DXF(CZlNurbs* nurbs, const QString* block);
    int _coCDxfCZlSpline2DXF(CZlSpline* spline, const QString* block);
    // A polyline of the points with the attribute (closed: flag 1).
    int _coCDxfPolyline2DXF(const _CZlEntAttr* attr, const std::vector<tagDVT2D>& pts, int closed,
                            const QString* block);
    int _coCDxfCZlSubGrp2DXF(const _CZlEntAttr* attr, CZlSubGrp* sub, const QString* block, int marksOnly,
                             int explode);
    // One piece of a composite curve with the attribute (unknown kinds: nothing, 1).
    int _coCDxfCZlSubEnt2DXF(const _CZlEntAttr* attr, CZlSubEnt* piece, const QString* block, int explode);
    int _coCDxfCZlSubTerm2DXF(const _CZlEntAttr* attr, CKZlSubTerm* term, const QString* block, int explode);
    // Fills and paints: a HATCH, pattern lines in a "*X%d" block with its INSERT, or loose
    // pattern lines. The HATCH form may be given a boundary with its loop counts (PDF mode).
    int _coCDxfCZlFill2DXF(CZlEnt* ent, const QString* block);
    int _coCDxfCZlFill2DXFHatch(CZlEnt* ent, const QString* block, CZlSubGrp* boundary = nullptr,
                                const std::vector<int32_t>* counts = nullptr);
    int _coCDxfCZlFill2DXFPattern(CZlEnt* ent, const QString* block);
    // The strokes the fill draws, collected into out; 1, or 0 when they do not all fit. With
    // full, a full out is handed to it (to be written and emptied) instead.
    int _coCDxfCZlFill2SubGrp(CZlFill* fill, CZlSubGrp* out, const std::function<int(CZlSubGrp&)>& full = {});
    // The default dimension style into rec; 0 without an entity group.
    int _coCDxfGetZlDefDimParam(CDXFTabDimStyleMember_t* rec);
    // Terminal blocks, in their fixed order; 1 when all were written.
    int _coCDxfDimTerm2DXF();
    // Builds nothing; 1.
    int _coCDxfDimStyle2DXF();
    // Datum triangles at a point (tip towards angle + pi), kind 0 blank, 1 wide blank, 2
    // filled, 3 wide filled.
    int _coCDxfDimTermDatum(int kind, const _CZlEntAttr* attr, const tagDVT2D& at, double angle, double size,
                            const QString* block);
    int _coCDxfDimTermDatumBlank(const _CZlEntAttr* attr, const tagDVT2D& at, double angle, double size,
                                 const QString* block);
    int _coCDxfDimTermDatumBlank2(const _CZlEntAttr* attr, const tagDVT2D& at, double angle, double size,
                                  const QString* block);
    int _coCDxfDimTermDatumFill(const _CZlEntAttr* attr, const tagDVT2D& at, double angle, double size,
                                const QString* block);
    int _coCDxfDimTermDatumFill2(const _CZlEntAttr* attr, const tagDVT2D& at, double angle, double size,
                                 const QString* block);
    int _coCDxfDatumTriangle(const _CZlEntAttr* attr, const tagDVT2D& at, double angle, double size, double half,
                             int filled, const QString* block);
    // Finish marks by the first character of the text (square, triangle, wave); 0 for any other.
    int _coCDxfWriteFinishSym(const CDXFAttr_t& attr, const CZlStrAttr& text, const tagDVT2D& at, double angle,
                              const QString* block);
    int _coCDxfWriteSqrMark(const CDXFAttr_t& attr, const CZlStrAttr& text, const tagDVT2D& at, double angle,
                            const QString* block);
    int _coCDxfWriteTriMark(const CDXFAttr_t& attr, const CZlStrAttr& text, const tagDVT2D& at, double angle,
                            const QString* block);
    int _coCDxfWriteWavMark(const CDXFAttr_t& attr, const CZlStrAttr& text, const tagDVT2D& at, double angle,
                            const QString* block);
    // LINEs through the local points turned by angle about at (closed: back to the first).
    int _coCDxfWriteMarkLines(const CDXFAttr_t& attr, const std::vector<tagDVT2D>& local, int closed,
                              const tagDVT2D& at, double angle, const QString* block);
    // The text cut at the finish marks, each mark a piece of its own; the number of pieces.
    static int _coCDxfSplitFinishSym(const QString& text, QStringList* out);
    // Writers of kinds built elsewhere (pending: 0).
    int _coCDxfCZlPendingKind2DXF(CZlEnt* ent, const QString* block);
    // Texts: the entity's text as TEXT records per laid-out piece, as MTEXT records per
    // segment (mtext 1) or, for stroke fonts with the PDF stroke switch on, as polylines of the
    // strokes (drawn with the stroke argument). 1 when written or skipped, 0 when the kind has
    // no text or a record was refused.
    int _coCDxfEntText2DXF(CZlEnt* ent, const QString* block, int mtext, int stroke);
    int _coCDxfCZlAText2DXF(CZlAText* text, const QString* block, int unused);
    int _coCDxfEntText2PolylineDXF(CZlAText* text, int stroke, const QString* block);
    // One MTEXT record of a text (a leader text with leader set: at its drawn text point,
    // attachment 7) / one fitted TEXT record of a text; 1, or 0 when refused.
    int _coCDxfCZlAText2MText(CZlEnt* text, const QString* block, int leader);
    int _coCDxfCZlAText2Text(CZlAText* text, const QString* block);
    // The readable text angle of a dimension into angle (when given) and as the result.
    double _coCDxfGetDxfOutDtexPosAngle(CZlDim* dim, double* angle);
    // Look-ups of the record writers.
    int _coCDxfGetDxfColor(MCOLOR color, int pen, int layer, int layerColorOff) const;
    QString _coCDxfGetDxfLineType(uint8_t lineType) const;
    int _coCDxfGetDxfPenWeight(uint8_t pen) const;
    QString _coCDxfGetDxfLayer(int layer) const;
    // Text style of an entity's text (font null: the entity's own) / of a font for a text
    // kind: 0 text, 1 dimension text, 2 tolerance text, 10 dimension text with its text flag.
    QString _coCDxfGetTextStyleName(CZlEnt* ent, _CZlFont* font);
    QString _coCDxfGetTextStyleName(_CZlFont* font, uint8_t kind);
    QString _coCDxfGetTextStyleHndl(const QString& name) const;
    QString _coCDxfGetBlockHndl(const QString& name) const;
    // Writes a text style record and appends it; its handle text into handle.
    int _coCDxfWriteStyle(CDXFTabStyleMember_t& rec, QString* handle);
    // The handle text the next record appended will take (empty in library mode).
    QString _coCDxfHandSeed() const;

    // The style folder with a trailing separator: the one set for this process, else the
    // registry's "StylePath".
    static QString styleFolder();
    // A converter process names its style folder on its command line; empty goes back to the
    // registry's.
    static void setProcessStyleFolder(const QString& folder);

    CZlEntGrp* m_pEntGrp = nullptr;
    int32_t m_nUnused = 0;
    CZlDxfConvPrms m_prms;
    QString m_astrLayerName[256];
    QString m_astrLineTypeName[16];
    QString m_strBlockName;
    QString m_strBlockName2;
    int m_nBlockWork[5] = {0, 0, 0, 0, 0};
    int m_nEntWork[2] = {0, 0};
    int m_nStyleDefaults[4] = {0, 0, 0, 0};
    uint32_t m_hDb = 1;      // context pair of the write (brNewDxfDatabase)
    uint32_t m_hOwner = 0;
    std::vector<std::unique_ptr<CDXFTabDimStyleMember_t>> m_aDimStyleOut;
    int m_bDimStyleCtx = 0;
    std::map<QString, QString> m_mapFontOut;
    std::map<QString, intptr_t> m_mapFontOut2;
    QString m_strAcadVer;
    int m_nAcadVer = -1;
    QString m_strTextStyle;
    QString m_strDimTextStyle;
    QString m_strCurLayer;
    int m_nDimClrE = 0;
    int m_nPdMode = 0;
    int m_nDimTix = 0;
    double m_dPaperScale = 1.0;
    double m_dScale2 = 1.0;
    std::vector<TagDxfLayInf> m_aLayerIn;
    QHash<QString, int> m_hashLayerIn;    // layer name to its position in m_aLayerIn
    QHash<QString, int> m_hashLineTypeIn; // line-type name to drawing line type
    // The last names looked up in those maps and what they gave, found by the address of their
    // characters (the copy held here keeps them unchanged): entities repeat a few names.
    struct NameMemo {
        static constexpr int kSize = 16;
        QString names[kSize];
        int values[kSize] = {};
        int next = 0;
        const int* find(const QString& name) const {
            for (int k = 0; k < kSize; ++k)
                if (names[k].constData() == name.constData() && names[k].size() == name.size() && !names[k].isNull())
                    return &values[k];
            return nullptr;
        }
        void add(const QString& name, int value) {
            names[next] = name;
            values[next] = value;
            next = (next + 1) % kSize;
        }
        void clear() {
            for (QString& n : names) n.clear();
        }
    };
    NameMemo m_memoLayerIn, m_memoLineTypeIn;
    // Attribute conversions done: the attribute as it came in, the record's names (by the
    // address of their characters, as above) and values and the insertion's values it read,
    // and the attribute it gave; one per slot, the slot chosen by the names and the colour.
    // Entities repeat a few combinations.
    struct AttrMemo {
        static constexpr int kSize = 64;
        struct Entry {
            QString layer, lineType;
            int color = 0, weight = 0, insColor = 0, insLineType = 0, insLineWeight = 0;
            _CZlEntAttr in, out;
        };
        Entry entries[kSize];
        bool filled[kSize] = {};
        static int slotOf(const QString& layer, const QString& lineType, int color) {
            const auto bits = [](const QString& s) { return uintptr_t(s.constData()) >> 3; };
            return int((bits(layer) * 31 + bits(lineType) * 7 + uintptr_t(color)) % kSize);
        }
        void clear() {
            for (Entry& e : entries) e = Entry();
            std::fill(std::begin(filled), std::end(filled), false);
        }
    };
    AttrMemo m_memoAttrIn;
    // Text styles read from the STYLE table while entities are read, by the name asked for.
    QHash<QString, CDXFTabStyleMember_t> m_hashStyleIn;
    int _coReadStyleIn(const QString& name, CDXFTabStyleMember_t& style);
    double m_dInsBaseX = 0.0;             // "$INSBASE"
    double m_dInsBaseY = 0.0;
    uint8_t m_nTolTextRatio = 100;        // tolerance text ratio, percent
    int m_nSkipped[kSkipKinds] = {};
    std::map<QString, int> m_mapUnreadKinds; // record kinds no reader builds, by DXF type name
    int m_nTolerWaiting = -1;                // the frame a TOLERANCE made, waiting for its leader
    CZlEntGrp* m_pTolerWaitingGrp = nullptr;
    QString m_strTolerWaitingHandle;
    tagDVT2D m_vtTolerWaitingIp{0.0, 0.0};
    int64_t m_nLastHatchFill = -1;           // the HATCH whose fill was counted last
    CZlEntGrp* m_pRegGrownGrp = nullptr;     // the group whose extents the walk grows exactly; null when not
    int m_nRegGrownAdds = 0;                 // entities the walk added to it
    // The walk's group and the display test of its run of additions; null outside a walk.
    CZlEntGrp* m_pWalkGrp = nullptr;
    const zlgrp::DispTest* m_pWalkShown = nullptr;
    QString m_strReadFailure;                // why reading failed; empty while it goes on
    std::map<QString, QString> m_mapFontIn;
    std::vector<std::unique_ptr<CDxfTermMark>> m_aTermMark;
    int m_nPaperWork[2] = {0, 0};
    int m_nPaperView[2] = {0, 0};
    double m_dScaleX = 1.0;
    double m_dScaleY = 1.0;
    double m_dOffsetX = 0.0;
    double m_dOffsetY = 0.0;
    int m_nInsLineType = 1;
    int m_nInsColor = 7;
    int m_nInsLineWeight = -3;
    int m_nDimTextWork = 0;
    // The text pieces of the dimension being read (owned), the work text of its value text
    // (kept from one dimension to the next) and the value's digit grouping (0 none, 1 comma,
    // 2 space).
    std::vector<std::unique_ptr<CZlAText>> m_aDimText;
    // Texts of the block past the last piece: into the group when the dimension is rebuilt
    // (as its block it keeps them itself).
    std::vector<std::unique_ptr<CZlAText>> m_aDimTextOver;
    std::unique_ptr<CZlAText> m_atextWork;
    int m_nDimDigitGroup = 0;
    int m_nDimTextCode = 0;
    int m_bInitScale = 0;
    int m_bInitAnnoDefaults = 0;
    int m_bTakeLayerNames = 0;
    int m_nOrdinateMode = -1;
    // Block references being read, innermost last (upper-cased names), the copies each cell
    // of the innermost one stands for, the entity copies counted over this read, and whether
    // the refusal of a reference was reported.
    std::vector<QString> m_aInsertWalk;
    double m_dInsertChain = 1.0;
    double m_dInsertTotal = 0.0;
    int m_bInsertRefused = 0;
    // Set while a dimension of a block definition is converted.
    int m_bInBlockDef = 0;
    // The style's vertical text position of the dimension being read (-1: none).
    int m_nDimTad = -1;
    double m_dOutWork[4] = {0.0, 0.0, 0.0, 0.0};
    // Dimension defaults of the drawing set by _coInitDxfAnotPropValue.
    double m_dDefArrowSize = 2.0;
    double m_dDefExtOffset = 1.0;
    double m_dDefOvershoot = 1.0;
    double m_dDefDimSpan = 1.0;
    uint8_t m_nDefDecPlaces = 3;
    int m_bHeaderDimDec = 1;              // the header has "$DIMDEC"

    // ---- write state
    int m_bOpenLibrary = 0;           // library mode at the start of the write
    int m_nPdfStroke2Poly = 0;        // PDF: stroke texts as polylines
    QString m_strPdfStrokeFace;       // PDF: TrueType face for stroke texts
    int m_nPdfOutHideLayer = 1;       // PDF: hidden layers written
    int m_nPdfMonochrome = 0;         // PDF: monochrome
    int m_nPdfFillColor = 250;        // PDF: fill colour
    int m_nPdfHatchColor = 250;       // PDF: hatch colour
    // Per-write block counters: holes, dimensions, chamfer, coordinate, other dimensions,
    // balloons, markers, fill patterns, symbols, symbol ends, two reference counters, parts
    // lists, blocks, tolerance frames, datums.
    int m_anOutBlockSeq[16] = {0, 1};
    std::vector<CDxfStyleOut> m_aWinFontStyle;  // "WinFont%d" styles of this write
    std::vector<CDxfStyleOut> m_aStrokeStyle;   // "DIMSTANDARD%d" styles of this write
    std::vector<CDxfBlockOut> m_aTermBlockOut;  // terminal blocks of this write
    QString m_strStandardHandle;      // handle of "STANDARD"
    QString m_strDimStandardHandle;   // handle of "DIMSTANDARD"
    int m_bStandardMirror = 0;        // "STANDARD_M" written
    QString m_strOutBlockName;        // the block being written
    // Text style look-ups already answered: key of font and kind to style name.
    QHash<QString, QString> m_hashStyleOut;
    // Entity loop state: symbol block, block nesting, nesting warning shown.
    int m_nSymbLayer = 0;
    double m_dSymbX = 0.0;
    double m_dSymbY = 0.0;
    int m_nBlockDepth = 0;
    int m_bNestWarned = 0;
    // Encoded layer and line-type names of this write (empty: not converted yet).
    QString m_astrEncLayer[257];
    QString m_astrEncLineType[17];
    const QString& _coCDxfEncLayer(int layer);
    const QString& _coCDxfEncLineType(uint8_t lineType);
    // Segments of the text being written.
    CDxfTextSegs m_textSegs;

    // ---- writers of dimensions, blocks, symbols, references, parts lists and holes
    // The DIMSTYLE name of an entity ("STANDARD" for entities without a style of their own and
    // in every doubtful case); text, when given, may be emptied (radius and diameter values).
    QString _coCDxfGetDimStyle(CZlEnt* ent, QString* text = nullptr);
    // 1 when the two styles agree in every compared field.
    int _coCDxfCompareDimStyle(const CDXFTabDimStyleMember_t& a, const CDXFTabDimStyleMember_t& b);
    // The lookup key of the compared fields: equal keys for styles that compare equal.
    static QByteArray _coCDxfDimStyleKey(const CDXFTabDimStyleMember_t& rec);
    // Output form of a dimension (0 DIMENSION record, 1 named block, 2 exploded) and the
    // block name it takes (empty for 2).
    int _coCDxfGetDxfOutDimMode(CZlDim* dim, QString& name, int forceBlock);
    // The figure and value text of a dimension into the block (terminal marks as geometry
    // when termGeometry, else as terminal-block INSERTs).
    int _coCDxfWriteDimParts(const QString* block, CZlDim* dim, int termGeometry);
    // The text override of a dimension with its own text.
    QString _coCDxfGetDimensionText(CZlDim* dim, int unused);
    int _coCDxfCZlDiml2DXF(CZlEnt* ent, const QString* block);
    int _coCDxfCZlDima2DXF(CZlEnt* ent, const QString* block);
    int _coCDxfCZlDimo2DXF(CZlEnt* ent, const QString* block);
    int _coCDxfCZlDimr2DXF(CZlEnt* ent, const QString* block);
    int _coCDxfCZlDimb2DXF(CZlEnt* ent, const QString* block);
    int _coCDxfCZlDimd2DXF(CZlEnt* ent, const QString* block);
    int _coCDxfCZlDims2DXF(CZlEnt* ent, const QString* block);
    int _coCDxfCZlDimc2DXF(CZlEnt* ent, const QString* block);
    int _coCDxfCZlDimk2DXF(CZlEnt* ent, const QString* block);
    int _coCDxfCZlDimz2DXF(CZlEnt* ent, const QString* block);
    // The common frame of the dimension kinds that have a DIMENSION record.
    int _coCDxfDimRecord2DXF(CZlDim* dim, const QString* block);
    // Chamfer, arc-length and coordinate dimensions: named block or exploded.
    int _coCDxfDimBlockOnly2DXF(CZlDim* dim, const QString* block);
    // An INSERT of a block at a point with one scale, its common part from attr.
    int _coCDxfInsert2DXF(const QString& name, const tagDVT2D& at, double scale, const _CZlEntAttr* attr,
                          const QString* block, const QString* lineType = nullptr);
    // Blocks, symbols and references: a BLOCK with an INSERT, or the members exploded.
    int _coCDxfCZlBlock2DXF(CZlEnt* ent, const QString* block);
    int _coCDxfCZlSymb2DXF(CZlEnt* ent, const QString* block);
    int _coCDxfCZlRefEnt2DXF(CZlEnt* ent, const QString* block);
    // 1 when blocks, symbols and references are written exploded.
    int _coCDxfIsSymbExploded() const;
    // Parts lists (always a "PLIST%d" block) and holes.
    int _coCDxfCZlPlist2DXF(CZlEnt* ent, const QString* block);
    int _coCDxfCZlPlistFig2DXF(CZlPlist* plist, const QString* block);
    int _coCDxfCZlPlistStr2DXF(CZlPlist* plist, const QString* block);
    int _coCDxfCZlHole2DXF(CZlEnt* ent, const QString* block);
    // Created dimension styles by the key of their compared fields (position in m_aDimStyleOut).
    QHash<QByteArray, int> m_hashDimStyleOut;
    // The default style of this write and the paper scale it was made with.
    std::unique_ptr<CDXFTabDimStyleMember_t> m_pDimStyleDef;
    QByteArray m_keyDimStyleDef;
    double m_dDimStyleDefScale = 0.0;

    // ---- writers of tolerance frames, tolerance leaders and datums
    // Output form of tolerancing entities by the block switch, the tolerance mode and the data
    // type: kDxfTolRecord (TOLERANCE / LEADER records), kDxfTolBlock, kDxfTolExploded.
    enum { kDxfTolRecord = 0, kDxfTolBlock = 1, kDxfTolExploded = 2 };
    int _coCDxfGetTolOutForm() const;
    // A drawing surface over the group for the visibility tests of PDF mode.
    void _coCDxfInitVisDC(CKDC& dc);
    // A tolerance frame: TOLERANCE with its LEADER, a "TOLER%d" block with its INSERT, or loose
    // geometry (always a block in PDF mode).
    int _coCDxfCZlToler2DXF(CZlEnt* ent, const QString* block);
    // The frame's contents as a TOLERANCE text (separators "%%v" with sep); width, when given,
    // receives the estimated width of the widest row in paper units. Empty for a row whose
    // characteristic has no symbol.
    QString _coCDxfGetGdtFontText(CZlToler* frame, int sep, double* width);
    // One value line of a row at the top-left p of its value cell (offset along the row),
    // with its zone prefix and circled modifier; 1, or 0 when a record was refused.
    int _coCDxfCZlToler_ckDrawVal(const _CZlEntAttr* attr, _CMbTolerD* row, const QString& text,
                                  const tagDVT2D& p, _CZlFont& font, double cellH, double offset,
                                  const QString* block);
    // One datum letter at p ("-" in front with dash) and its circled modifier; the width used,
    // 0 when a record was refused.
    double _coCDxfCZlToler_ckDrawKer(const _CZlEntAttr* attr, _CMtDatum* datum, const tagDVT2D& p,
                                     _CZlFont& font, int dash, const QString* block);
    // A modifier letter in a circle of radius 0.6 h from p; 0 for a code without letter.
    int _coCDxfCZlToler_ckDrawTolerForm(const _CZlEntAttr* attr, unsigned char code, const tagDVT2D& p,
                                        _CZlFont& font, const QString* block);
    // A comment text of a frame as TEXT records.
    int _coCDxfCZlToler_CmtTxt(CZlEnt* text, const QString* block);
    // A tolerance leader as its terminal mark (lines and arcs) and one LINE per segment.
    int _coCDxfCZlTolLnPart2DXF(CZlEnt* ent, const QString* block);
    // A stand-alone tolerance leader: LEADER record, "TOLER%d" block or loose geometry.
    int _coCDxfCZlTolLn2DXF(CZlEnt* ent, const QString* block);
    // A datum: its parts (block "DATUM%d" or loose) or, in record form, the box and letter in
    // a "DATUM%d" block with its INSERT and a LEADER. A datum without points is skipped.
    int _coCDxfCZlDatum2DXF(CZlEnt* ent, const QString* block);
    int _coCDxfCZlDatum2PartsDXF(CZlEnt* ent, const QString* block);
    int _coCDxfCZlDatum2LeaderDXF(CZlEnt* ent, const QString* block);
    // ---- writers of leader lines, leader texts, balloons and markers (write_leaders.cpp)
    // Each as a LEADER record, a block ("LLINE%d", "LTEXT%d", "BALN%d", "MAKR%d") with its
    // INSERT, or loose geometry, by the block and pointer switches and the output version.
    int _coCDxfCZlLlin2DXF(CZlEnt* ent, const QString* block);
    int _coCDxfCZlLtext2DXF(CZlEnt* ent, const QString* block);
    int _coCDxfCZlLtext2LEADER(CZlEnt* ent, const QString* block);
    int _coCDxfCZlLtext2DXFEnt(CZlEnt* ent, const QString* block);
    int _coCDxfCZlBaln2DXF(CZlEnt* ent, const QString* block);
    int _coCDxfCZlMarker2DXF(CZlEnt* ent, const QString* block);
    // The "LLINE%d" and "LTEXT%d" counters: kept from one write to the next; the "LTEXT%d"
    // one also numbers the "LDR%04d" blocks of reading.
    int m_nLlineSeq = 0;
    int m_nLtextSeq = 0;
};
