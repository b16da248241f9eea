#pragma once
// Records and error codes of the SXF feature libraries (common_lib, common_lib_AP202).
// Texts are code page 932 byte strings with a terminator: at most 256 bytes in fields of 257
// (layer and user line-type names in fields of 260). Records are plain structures; the
// growable arrays of point lists and hole codes are vectors with their count beside them.

#include <vector>

namespace sxf {

// Field-by-field equality (texts compare all their bytes).
#define SXF_EQ(T) bool operator==(const T&) const = default

constexpr int kTextBytes = 257;     // text field: 256 bytes and the terminator
constexpr int kLongTextBytes = 260; // layer and user line-type names
constexpr int kNameBytes = 256;     // feature-name buffer of read_next_feature
constexpr int kMaxPitches = 8;
constexpr int kMaxHatchFamilies = 4;

// Table codes of read_table / write_table.
enum TableType {
    TableLayer = 1,
    TablePreColour,
    TableUserColour,
    TablePreLineType,
    TableUserLineType,
    TableWidth,
    TableFont
};
// Assembly types.
enum AssemblyType { AssemblySheet = 1, AssemblyFigure = 2, AssemblyCurve = 3 };

// Error codes handed out by SXFPopMsg.
enum ErrorCode {
    ErrMemory = 10001,
    ErrDiskWrite = 10002,
    ErrUnexpected = 10003,
    ErrNotFound = 10004,
    ErrOpen = 10010,
    ErrClose = 10011,
    ErrAlreadyOpen = 10012,
    ErrNotOpen = 10014,
    ErrOpenMode = 10015,
    ErrLevel = 10016,
    ErrModeValue = 10017,
    ErrReadWriteFlag = 10018,
    ErrModeMismatch = 10022,
    ErrInstance = 10025,
    ErrNotFeatureFile = 10026,
    ErrAp202File = 10027,
    ErrHeader = 10029,
    ErrNoSheetName = 20001,
    ErrNoFigureName = 20002,
    ErrNoLayerName = 20003,
    ErrRgb = 20004,
    ErrSegment = 20005,
    ErrPitch = 20006,
    ErrWidth = 20007,
    ErrMaxLayers = 20008,
    ErrMaxPreColours = 20009,
    ErrMaxUserColours = 20010,
    ErrMaxPreLineTypes = 20011,
    ErrMaxUserLineTypes = 20012,
    ErrMaxWidths = 20013,
    ErrMaxFonts = 20014,
    ErrLayerFlag = 20015,
    ErrOneSheet = 20017,
    ErrNoAssembly = 20022,
    ErrSameName = 20024,
    ErrFigureFlag = 20025,
    ErrPaperType = 20026,
    ErrOrientation = 20027,
    ErrFreePaper = 20028,
    ErrNotPreLineType = 20029,
    ErrNotPreColour = 20030,
    ErrSameWidth = 20032,
    ErrNoFontName = 20034,
    ErrNoFeature = 20036,
    ErrAssemblyType = 20037,
    ErrTableType = 20038,
    ErrNoLayer = 20041, // 20041 + (table code - 1) for each table
    ErrNoAssemblyLeft = 20048,
    ErrLayerCode = 30003,
    ErrColourCode = 30004,
    ErrLineTypeCode = 30005,
    ErrWidthCode = 30006,
    ErrFontCode = 30007,
    ErrFeatureType = 30016,
    ErrHatchCount = 31026,
    ErrOpenParen = 50001,
    ErrCloseParen = 50002,
    ErrBadChar = 50006,
    ErrNotInteger = 51002,
    ErrNotReal = 51004,
    ErrNotString = 51005,
    ErrEntityName = 54001,
    ErrTooFewArgs = 55001,
    ErrTooManyArgs = 55002,
    ErrTooFewItems = 55003,
    ErrTooManyItems = 55004,
    ErrUnreferenced = 57001, // an instance nothing refers to
};

// ---- tables ----
struct LayerRec {
    char name[kLongTextBytes];
    int lflag; // 1 shown, 0 hidden
    SXF_EQ(LayerRec);
};
struct PreColourRec {
    char name[kTextBytes];
    SXF_EQ(PreColourRec);
};
struct UserColourRec {
    int red, green, blue;
    SXF_EQ(UserColourRec);
};
struct PreLineTypeRec {
    char name[kTextBytes];
    SXF_EQ(PreLineTypeRec);
};
struct UserLineTypeRec {
    char name[kLongTextBytes];
    int segment;
    double pitch[kMaxPitches];
    SXF_EQ(UserLineTypeRec);
};
struct WidthRec {
    double width;
    SXF_EQ(WidthRec);
};
struct FontRec {
    char name[kTextBytes];
    SXF_EQ(FontRec);
};

// ---- assembly headers ----
struct SheetRec {
    char name[kTextBytes];
    int type;
    int orient;
    int x;
    int y;
    SXF_EQ(SheetRec);
};
struct FigureRec {
    char name[kTextBytes];
    int flag;
    SXF_EQ(FigureRec);
};
struct CurveRec {
    int color;
    int type;
    int line_width;
    int flag;
    SXF_EQ(CurveRec);
};

// ---- features; the curve features begin with layer, colour, line type and width codes ----
struct PointMarkerRec {
    int layer, color;
    double start_x, start_y;
    int marker_code;
    double rotate_angle, scale;
    SXF_EQ(PointMarkerRec);
};
struct LineRec {
    int layer, color, type, line_width;
    double start_x, start_y, end_x, end_y;
    SXF_EQ(LineRec);
};
struct PolylineRec {
    int layer, color, type, line_width;
    int number;
    std::vector<double> x, y;
    SXF_EQ(PolylineRec);
};
struct CircleRec {
    int layer, color, type, line_width;
    double center_x, center_y, radius;
    SXF_EQ(CircleRec);
};
struct ArcRec {
    int layer, color, type, line_width;
    double center_x, center_y, radius;
    int direction;
    double start_angle, end_angle;
    SXF_EQ(ArcRec);
};
struct EllipseRec {
    int layer, color, type, line_width;
    double center_x, center_y, radius_x, radius_y, rotation_angle;
    SXF_EQ(EllipseRec);
};
struct EllipseArcRec {
    int layer, color, type, line_width;
    double center_x, center_y, radius_x, radius_y;
    int direction;
    double rotation_angle, start_angle, end_angle;
    SXF_EQ(EllipseArcRec);
};
struct TextRec {
    int layer, color, font;
    char str[kTextBytes];
    double text_x, text_y, height, width, spc, angle, slant;
    int b_pnt;
    int direct;
    SXF_EQ(TextRec);
};
struct SplineRec {
    int layer, color, type, line_width;
    int open_close;
    int number;
    std::vector<double> x, y;
    SXF_EQ(SplineRec);
};

// Blocks shared by the dimension records.
struct ExtLine {
    int flg;
    double ho0_x, ho0_y, ho1_x, ho1_y, ho2_x, ho2_y;
    SXF_EQ(ExtLine);
};
struct Arrow {
    int code1;
    int code2;
    double x, y, r;
    SXF_EQ(Arrow);
}; // kind, inside/outside, point, size
struct DimText {
    int flg;
    int font;
    char str[kTextBytes];
    double text_x, text_y, height, width, spc, angle, slant;
    int b_pnt;
    int direct;
    SXF_EQ(DimText);
};

struct LinearDimRec {
    int layer, color, type, line_width;
    double sun_x1, sun_y1, sun_x2, sun_y2;
    ExtLine ext1, ext2;
    Arrow arr1, arr2;
    DimText text;
    SXF_EQ(LinearDimRec);
};
struct AngularDimRec {
    int layer, color, type, line_width;
    double center_x, center_y, radius, angle0, angle1;
    ExtLine ext1, ext2;
    Arrow arr1, arr2;
    DimText text;
    SXF_EQ(AngularDimRec);
};
struct RadiusDimRec {
    int layer, color, type, line_width;
    double sun_x1, sun_y1, sun_x2, sun_y2;
    Arrow arr;
    DimText text;
    SXF_EQ(RadiusDimRec);
};
struct DiameterDimRec {
    int layer, color, type, line_width;
    double sun_x1, sun_y1, sun_x2, sun_y2;
    Arrow arr1, arr2;
    DimText text;
    SXF_EQ(DiameterDimRec);
};
struct LabelRec {
    int layer, color, type, line_width;
    int vertex_number;
    std::vector<double> vertex_x, vertex_y;
    int arr_code;
    double arr_r;
    DimText text;
    SXF_EQ(LabelRec);
};
struct BalloonRec {
    int layer, color, type, line_width;
    int vertex_number;
    std::vector<double> vertex_x, vertex_y;
    double center_x, center_y, radius;
    int arr_code;
    double arr_r;
    DimText text;
    SXF_EQ(BalloonRec);
};

// Area features: outline composite-curve code, hole count and hole codes.
struct ExHatchRec {
    int layer;
    char name[kTextBytes];
    int out_id;
    int number;
    std::vector<int> in_id;
    SXF_EQ(ExHatchRec);
};
struct FillColourRec {
    int layer;
    int color;
    int out_id;
    int number;
    std::vector<int> in_id;
    SXF_EQ(FillColourRec);
};
struct FillHatchRec {
    int layer;
    int hatch_number;
    int hatch_color[kMaxHatchFamilies], hatch_type[kMaxHatchFamilies], hatch_line_width[kMaxHatchFamilies];
    double hatch_start_x[kMaxHatchFamilies], hatch_start_y[kMaxHatchFamilies];
    double hatch_spacing[kMaxHatchFamilies], hatch_angle[kMaxHatchFamilies];
    int out_id;
    int number;
    std::vector<int> in_id;
    SXF_EQ(FillHatchRec);
};
struct FillTilesRec {
    int layer;
    char name[kTextBytes];
    int color;
    int out_id;
    int number;
    std::vector<int> in_id;
    SXF_EQ(FillTilesRec);
};

struct SfigLocateRec {
    int layer;
    char name[kTextBytes];
    double x, y, rotation_angle, ratio_x, ratio_y;
    SXF_EQ(SfigLocateRec);
};
struct ExSymbolRec {
    int layer;
    int color_flag;
    int color;
    char name[kTextBytes];
    double start_x, start_y, rotate_angle, scale;
    SXF_EQ(ExSymbolRec);
};

// Features the program does not convert, handed out under their own names with their
// arguments as the file gives them (numbers as texts, strings as their bytes).
struct OtherFeatureRec {
    std::vector<std::vector<char>> args;
    SXF_EQ(OtherFeatureRec);
};

#undef SXF_EQ

} // namespace sxf
