#pragma once
// Reading a DXF token stream into a record store.

#include "outside/morrit/options.h"
#include "outside/morrit/store.h"
#include "outside/morrit/text_codec.h"
#include "outside/morrit/tokenizer.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace morrit {

struct HeadInfo {
    int format = kFmtUnknown;   // format code; -1 when not a DXF this engine reads
    std::string version;        // $ACADVER as found ("" when none)
    std::string codePageName;   // $DWGCODEPAGE as found ("" when none)
};

// Reads the HEADER section (when the stream starts with one) for the version and code page.
// A stream that does not start like DXF, or names a version outside AC1006..AC1032, gives -1.
// A stream without $ACADVER is taken as AC1009.
HeadInfo analyseStream(Tokenizer& tk);

struct LoadInput {
    Options options;
    std::string layout;                         // selected layout ("" none), code page 932
    const std::atomic<int>* interrupt = nullptr;
    ModelSink* sink = nullptr;                  // takes the model space in runs (morrit.h)
};

struct LoadOutput {
    int result = kLoadBadFormat;
    std::unique_ptr<Store> store;
    std::string message;
};

// Loads the whole stream. `head` is what analyseStream gave for the same data.
LoadOutput loadStream(Tokenizer& tk, const HeadInfo& head, const LoadInput& in);

// Kind number of an entity type name (kKindOther when outside the table).
int kindOfType(std::string_view type);

// Records made from others, appended to the store and the list (hatch.cpp, convert.cpp).
// The hatch record's boundaries, pattern lines and solid fill as LINE, ARC, ELLIPSE, SPLINE,
// LWPOLYLINE, POINT and SOLID records; at most maxRecords records. The fill and the pattern take
// at most a hatch's share of work and what workLeft holds (none: the share), which they reduce.
void explodeHatch(Store& st, uint32_t hatch, std::vector<uint32_t>& list, size_t maxRecords,
                  double* workLeft = nullptr);
// A SPLINE record as an LWPOLYLINE through points of the curve; false when it cannot be
// evaluated (the spline is then kept). tolerance > 0: every point of the curve lies within it
// of the polyline; 0: eight points per control point.
bool splineToPolyline(Store& st, uint32_t spline, std::vector<uint32_t>& list, double tolerance = 0.0);

// Flattens a curve on [t0, t1]: hands sink the points after at(t0), up to at(t1), so that the
// chords stay within tolerance of the curve (at most maxPoints points).
struct CurvePoint {
    double x = 0.0, y = 0.0;
};
inline constexpr size_t kMaxFlatPoints = size_t(1) << 20;
void flattenCurve(const std::function<CurvePoint(double)>& at, double t0, double t1, double tolerance,
                  size_t maxPoints, const std::function<void(const CurvePoint&)>& sink);
// An LWPOLYLINE record as POLYLINE, VERTEX records and SEQEND.
void lwpolylineToPolyline(Store& st, uint32_t lw, std::vector<uint32_t>& list);
// The common header items (layer, colour, line type, weight, space, visibility, true colour,
// line-type scale) of a record, the first of each; taken once for all records made from it.
std::vector<Item> commonHeader(const Store& st, uint32_t from);
// Adds items to the record being built.
void addItems(Store& st, const std::vector<Item>& items);

} // namespace morrit
