#pragma once
// The feature-comment form of ".sfc" files: each table record, assembly header and feature is
// an instance "#n = name(args)" inside a "/*SXF ... SXF*/" comment; numbers are quoted texts
// ('0.13'), strings \'...\' in code page 932, point and code lists '(a,b,...)', hatch line
// families one tuple each. An instance's arguments are its record's fields in record order.
// Members of an assembly stand before the assembly's own instance.

#include "outside/sxf/part21.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sxf::form {

enum class Kind : int {
    Layer,
    PreColour,
    UserColour,
    PreLineType,
    UserLineType,
    Width,
    Font,
    Sheet,
    Figure,
    Curve,
    PointMarker,
    Line,
    Polyline,
    Circle,
    Arc,
    Ellipse,
    EllipseArc,
    Text,
    Spline,
    LinearDim,
    AngularDim,
    RadiusDim,
    DiameterDim,
    Label,
    Balloon,
    ExHatch,
    FillColour,
    FillHatch,
    FillTiles,
    SfigLocate,
    ExSymbol,
    Clothoid,
    CurveDim,
    Count
};

enum class Category { Table, Assembly, Feature };

struct KindInfo {
    Kind kind;
    const char* instance; // name in the file
    const char* handed;   // feature name handed to the caller (features only)
    Category category;
    int type;      // table code or assembly type; 0 for features
    bool writable; // false for features that are only read
};

const KindInfo& info(Kind kind);
const KindInfo* byInstanceName(std::string_view name);
const KindInfo* byHandedName(std::string_view name);
const KindInfo* tableKind(int type);
const KindInfo* assemblyKind(int type);

// A record of any kind, owned by the library.
class Record {
public:
    virtual ~Record() = default;
    virtual void* data() = 0;
    Kind kind = Kind::Count;
    // A file holds many small records: they come from pooled blocks (std::bad_alloc when none).
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;
};

// A default record of the kind, zero-filled.
std::unique_ptr<Record> makeRecord(Kind kind);
// The record as the caller is handed it: the library's own, which callers only read and give
// back (nothing is copied: a file is read through several times).
void* handOut(Record& record);

// Table codes defined so far, for the checks of the writer.
struct DefinedCodes {
    int layers = 0;
    int fonts = 0;
    std::vector<bool> colours, lineTypes, widths; // indexed by code
    bool inCurve = false;                         // members of a composite curve may carry 0
};

// Standard codes of the predefined tables: the position of the name (or width) in the
// standard list, 1-based; 0 when it is not in the list. User entries follow the standard ones.
int preColourCode(std::string_view name);
int preLineTypeCode(std::string_view name);
int standardWidthCode(double width);
constexpr int kFirstUserColour = 17, kMaxUserColours = 240;
constexpr int kFirstUserLineType = 17, kMaxUserLineTypes = 16;
constexpr int kFirstUserWidth = 10, kMaxUserWidths = 16;
constexpr int kMaxLayers = 256, kMaxFonts = 1024, kMaxPreColours = 16, kMaxPreLineTypes = 15;

// A table record with its code, kept by the library.
struct TableEntry {
    int code = 0;
    std::unique_ptr<Record> record;
};
// Tables hold no growable arrays: their records are copied as bytes.
size_t tableRecordSize(Kind kind);

// The name a layer, predefined colour or predefined line-type record goes by; empty for others.
std::string_view recordName(Kind kind, const void* record);
// The code a table record takes after count records of its table, userWidths of them user
// widths; 0 with *error when the table is full or the record has no code.
int tableCode(Kind kind, const void* record, size_t count, int userWidths, int* error);
// Notes a code entered in a table; count is the table's size with it.
void markDefined(DefinedCodes& codes, Kind kind, int code, int count);
// Enters a record handed to write_table: checked, and against those entered before it (a layer or
// predefined name once, a width once), given its code, kept and noted in codes; *text gets its
// instance. The code (> 0), or 0 with *error and the place in *where.
int enterTable(Kind kind, const void* record, std::vector<TableEntry>& entered, DefinedCodes& codes,
               std::string* text, int* error, std::string* where);

// The header of a written file: its description, the file name (code page 932), the four header
// texts of open (author, organization, originating system, authorization) and the preprocessor.
std::string writtenHeader(std::string_view description, std::string_view fileName, const std::string (&headers)[4],
                          std::string_view preprocessor);

// Value checks of a record handed to write_table or write_assembly_name: 0 or an error code.
int checkTable(Kind kind, const void* record);
int checkAssembly(Kind kind, const void* record);

// Appends "name(args)" for the record; 0, or an error code with nothing appended.
int writeInstance(Kind kind, const void* record, const DefinedCodes& codes, std::string& out);

// One instance of a feature comment.
struct Instance {
    int64_t id = 0;
    const KindInfo* kind = nullptr;
    std::unique_ptr<Record> record;
};

// Parses the body of a comment that begins with "SXF" (without "/*" and "*/"): "SXF" or
// "SXF3", instances, then the same marker. Appends the instances of "SXF" blocks; those of
// "SXF3" blocks are checked and dropped. On failure fills *error (where: "#n name").
bool parseBlock(std::string_view body, std::vector<Instance>& out, p21::Error* error);

} // namespace sxf::form
