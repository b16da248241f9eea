#pragma once
// Sample drawings of the native file tests and of tvg_tool: one entity of every primitive
// kind with attributes and property records, all 255 layers named in Japanese, Japanese
// file attributes, drawing properties and group comments, and as many further entities as
// asked (lines, arcs, circles and points in turn, spread over the layers).

#include <QString>

#include <cstdint>

class CZlBase;
class CZlEnt;
class CZlEntGrp;

namespace tvgsample {

// The primitive kinds a drawing holds: line, point, circle, arc, oval, elliptic arc, hole.
constexpr int kPrimitiveKinds = 7;

// Entity i of the filler entities, placed on a grid of unit pitch times scale.
CZlEnt* fillerEntity(int i, double scale);
// One entity of primitive kind k (0 to kPrimitiveKinds - 1) at the origin, with a property
// record.
CZlEnt* primitive(int k);

// Entities of the annotated drawings, entity i at (x, y), sizes times scale: a one-line text
// ("Part i" or "部品 i"), and a linear dimension along x with its line 5 above, computed in grp;
// decimals 0 leaves the dimension's default.
CZlEnt* annotText(double x, double y, int i, double scale);
CZlEnt* annotDiml(CZlEntGrp* grp, double x, double y, int i, double scale, int decimals);

// Fills an empty drawing: the head texts, the named layers, the primitives and extra filler
// entities. The entities get identifiers in their order.
void fill(CZlBase& db, int extra);

// Layer names and the project text the sample uses.
QString layerName(int layer);
extern const char16_t* const kProject;

} // namespace tvgsample
