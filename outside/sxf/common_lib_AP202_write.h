#pragma once
// From the tables, assemblies and features handed to the AP202 library to the instances of an
// AP202 exchange structure. Each record becomes its instances as it comes; what gathers many
// (the sheet, the layers, the figure maps, composite curves) is written when it is complete.
// Records reach the writer checked (codes defined, lists as long as their counts).

#include "outside/sxf/feature_form.h"
#include "outside/sxf/sxf_records.h"

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sxf::ap202 {

class Writer {
public:
    Writer();
    void table(form::Kind kind, int code, const void* record);
    // A new assembly of the kind, with the code the library gives it.
    void assembly(form::Kind kind, int code, const void* record);
    // A feature of the current assembly: 0, or an error code with the place in *where.
    int feature(form::Kind kind, const void* record, std::string* where);
    // The instances that close the structure: 0, or an error code with the place.
    int finish(std::string* where);
    // The DATA section's instances so far, in pieces of about a megabyte.
    const std::vector<std::string>& chunks() const { return m_chunks; }

private:
    using Id = int64_t;
    struct Layer {
        std::string name;
        bool shown = true;
        std::vector<Id> items;
    };
    struct Curve {
        Id id = 0;
        bool written = false;
    };
    struct Figure {
        Id rep = 0, map = 0;
        bool written = false;
    };
    enum class Open { None, Sheet, Figure, Curve };

    std::string& out();
    Id next() { return ++m_last; }
    Id inst(std::string_view name, std::string_view args);
    void instAt(Id id, std::string_view name, std::string_view args);
    Id complexInst(std::vector<std::string> parts);
    void closeAssembly();

    // geometry
    Id point(double x, double y);
    Id direction(double dx, double dy);
    Id axis(double x, double y, double dx, double dy);
    Id line(double x0, double y0, double x1, double y1, double bx, double by);
    Id polyline(const std::vector<double>& xs, const std::vector<double>& ys, int count);
    Id spline(const std::vector<double>& xs, const std::vector<double>& ys, int count, bool closed);
    Id conic(const char* name, double cx, double cy, double turnDegrees, double r1, double r2);
    Id trimmedByAngles(Id basis, double start, double end, int direction);
    // The geometry of a curve feature; 0 for a kind that is no curve.
    Id curveGeometry(form::Kind kind, const void* record);

    // styles and occurrences
    Id curveStyle(int colour, int type, int width);
    Id curveAssignment(int colour, int type, int width);
    Id occurrence(std::string_view part, std::string_view extra, std::string_view name, Id style, Id item);
    template <class T> Id text(const T& t, int colour, std::string_view name);
    // A pre-defined symbol (entity, its name) at (x, y) along (dx, dy), of size r, with further
    // parts of its occurrence.
    Id symbol(const char* entity, std::string_view symbolName, double x, double y, double r, double dx, double dy,
              std::string_view extra, std::string_view name, int colour);
    Id terminator(int code, double x, double y, double r, double dx, double dy, std::string_view role,
                  std::string_view name, Id curve, int colour);

    // features
    struct DimArrow {
        const Arrow* arrow;
        double ox, oy; // the other end of what it ends
        bool origin;
    };
    Id dimension(const char* kind, Id geom, int colour, int type, int width,
                 std::initializer_list<const ExtLine*> exts, std::initializer_list<DimArrow> arrows,
                 const DimText& value);
    Id dimensionOf(form::Kind kind, const void* record);
    template <class R> Id leader(const R& record, const CircleRec* balloon);
    Id area(form::Kind kind, const void* record);
    Id sfigLocate(const void* record);
    static std::string figureTag(int flag);
    Id curveRef(int code);
    Figure& figure(const std::string& name);

    std::vector<std::string> m_chunks;
    Id m_last = 0;
    Id m_tiling = 0; // the repeat of tiles
    Id m_unit = 0, m_source = 0, m_context = 0, m_origin = 0, m_axis = 0, m_nullStyle = 0;
    std::unordered_map<int, Id> m_colours, m_lineTypes, m_widths, m_fonts;
    std::map<std::tuple<int, int, int>, Id> m_curveStyles, m_curveAssignments;
    std::vector<Layer> m_layers; // by code - 1
    std::vector<Id> m_placed;    // placed figures without a layer, shown composite curves
    std::vector<Id> m_hidden;    // occurrences of hidden composite curves
    std::map<int, Curve> m_curves;
    std::map<std::string, Figure> m_figures;

    Open m_open = Open::None;
    Id m_layerItem = 0;      // what the layer of the last feature holds
    std::vector<Id> m_items; // of the open sheet or figure; segments of the open curve
    std::string m_figureName;
    int m_figureFlag = 0;
    int m_curveCode = 0, m_curveColour = 0, m_curveType = 0, m_curveWidth = 0, m_curveFlag = 0;
    bool m_sheet = false;
    std::string m_sheetName;
    int m_sheetType = 0, m_sheetOrient = 0, m_sheetX = 0, m_sheetY = 0;
    std::vector<Id> m_sheetItems;
};

} // namespace sxf::ap202
