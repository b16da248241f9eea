#pragma once
// Names the AP202 reader and writer agree on: figure tags, terminator symbols and the
// alignment words of texts.

#include <string_view>

namespace sxf::ap202 {

// Figure kinds by the tag that begins their names: "$$SXF_<tag>_<name>".
struct FigureTag {
    const char* tag;
    int flag;
};
inline constexpr FigureTag kFigureTags[] = {{"FM", 1}, {"P", 2}, {"G", 3}, {"S", 4}};

// Pre-defined terminator symbols: the arrow code of the records is the position in this list.
inline constexpr const char* kTerminators[] = {
    "blanked arrow", "blanked box", "blanked dot",     "dimension origin", "filled arrow",
    "filled box",    "filled dot",  "integral symbol", "open arrow",       "slash",
    "unfilled arrow", "unfilled box", "unfilled dot"};
inline constexpr int kTerminatorCount = int(sizeof kTerminators / sizeof kTerminators[0]);

// Pre-defined point markers: the marker code of the records is the position in this list.
inline constexpr const char* kMarkers[] = {"asterisk", "circle", "dot", "plus", "square", "triangle", "x"};
inline constexpr int kMarkerCount = int(sizeof kMarkers / sizeof kMarkers[0]);

// Text alignment: the tag's vertical part, the row of the base point and the distance from the
// placement to the base point along the text's up direction, in heights.
struct TextRow {
    const char* name;
    int row;
    double offset;
};
inline constexpr TextRow kTextRows[] = {{"baseline", 0, -0.5}, {"middleline", 1, 0.5}, {"topline", 2, 1.0}};
inline constexpr const char* kTextColumns[] = {"left", "centre", "right"};

inline constexpr std::string_view kTagPrefix = "$$SXF_";
inline constexpr std::string_view kColourTag = "$$SXF_colour"; // a symbol drawn in its own colour
inline constexpr std::string_view kBalloonTag = "$$SXF_balloon";
inline constexpr std::string_view kDummyLayer = "$$SXF_dummy_layer_for_subfigure";

} // namespace sxf::ap202
