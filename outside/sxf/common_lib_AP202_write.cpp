/*
 * Turns drawing records into the instance text of an AP202 exchange structure, appending one
 * "#id=NAME(...);" line per instance to a list of text chunks. Table entries come first: they
 * store the instance id of each colour, line type, width and font by code, and the features look
 * those ids up when they build their styles. An assembly call then opens a curve, figure or sheet,
 * the features that follow collect in it, and the next assembly or the finish writes it out.
 * Curves and figures can be referred to before they are written, because their ids are reserved on
 * first mention. The finish comes last: it checks that every reserved id was written, then adds
 * the sheet, the layers and the list of invisible items.
 */
#include "outside/sxf/common_lib_AP202_write.h"

#include "outside/sxf/common_lib_AP202_names.h"
#include "outside/sxf/part21.h"
#include "outside/sxf/sxf_records.h"

#include <algorithm>
#include <initializer_list>
#include <cmath>
#include <tuple>
#include <utility>

namespace sxf::ap202 {

using form::Kind;

namespace {

// Size at which a new chunk is begun. It is tested only between instances, so a chunk can pass the
// limit by the length of its last instance, but no instance is split over two chunks.
constexpr size_t kChunkBytes = size_t(1) << 20;
// Degrees to radians. The records hold angles in degrees, while the context written by the
// constructor declares radians, so an angle is multiplied by this before it goes into the text.
constexpr double kRadians = 3.14159265358979323846 / 180.0;

// Pieces of an argument list.
std::string ref(int64_t id) {
    return "#" + std::to_string(id);
}
std::string real(double v) {
    std::string s;
    // An infinity or NaN has no form as a number in the exchange text, so it is written as 0.
    p21::appendReal(s, std::isfinite(v) ? v : 0.0);
    return s;
}
std::string str(std::string_view bytes) {
    std::string s;
    p21::appendString(s, bytes);
    return s;
}
// A parenthesised list of references, such as "(#4,#7)". No ids give "()".
std::string refs(const std::vector<int64_t>& ids) {
    std::string s = "(";
    for (size_t k = 0; k < ids.size(); ++k) {
        if (k) s.push_back(',');
        s += ref(ids[k]);
    }
    s.push_back(')');
    return s;
}
// Joins the pieces with commas: "#1" and "$" give "#1,$". The comma is left out while the result
// is still empty, so an empty first piece would lose its place in the list; an omitted value has
// to be passed as "$".
template <class... A> std::string args(const A&... a) {
    std::string s;
    ((s += (s.empty() ? "" : ","), s += a), ...);
    return s;
}

// The field text of a record's text field.
std::string_view field(const char* f, size_t size) {
    return p21::fieldText(f, size);
}

} // namespace

// Writes the instances that the rest of the output shares: the length unit, the source of external
// definitions, the 2D context, the origin with its unturned axis placement, and the null style
// used for placed figures.
Writer::Writer() {
    // out() takes the last chunk of the list, so one has to exist before the first instance is
    // written.
    m_chunks.emplace_back();
    m_unit = complexInst({"LENGTH_UNIT()", "NAMED_UNIT(*)", "SI_UNIT(.MILLI.,.METRE.)"});
    m_source = inst("EXTERNAL_SOURCE", "IDENTIFIER('scadec')");
    const Id angle = complexInst({"NAMED_UNIT(*)", "PLANE_ANGLE_UNIT()", "SI_UNIT($,.RADIAN.)"});
    m_context = complexInst({"GEOMETRIC_REPRESENTATION_CONTEXT(2)",
                             "GLOBAL_UNIT_ASSIGNED_CONTEXT(" + refs({angle, m_unit}) + ")",
                             "REPRESENTATION_CONTEXT('ID1','2D')"});
    m_origin = point(0, 0);
    m_axis = inst("AXIS2_PLACEMENT_2D", args(str(" "), ref(m_origin), std::string("$")));
    m_nullStyle = inst("PRESENTATION_STYLE_ASSIGNMENT", "(NULL_STYLE(.NULL.))");
}

// The chunk for the next instance. A caller takes it once per instance and appends the whole
// instance to it; the reference should not be kept across another instance, as that one may add a
// chunk to the list.
std::string& Writer::out() {
    if (m_chunks.back().size() >= kChunkBytes) m_chunks.emplace_back();
    return m_chunks.back();
}

// Writes an instance under an id taken earlier. Its text may therefore stand after lines that
// already refer to it, which the exchange format permits.
void Writer::instAt(Id id, std::string_view name, std::string_view a) {
    std::string& o = out();
    o += '#';
    o += std::to_string(id);
    o += '=';
    o += name;
    o += '(';
    o += a;
    o += ");\r\n";
}

// The id is taken after the argument text has been built. Instances created while building the
// arguments are thus complete in the output and have their own ids before this one starts.
Writer::Id Writer::inst(std::string_view name, std::string_view a) {
    const Id id = next();
    instAt(id, name, a);
    return id;
}

// A complex instance: its parts in the order of their names.
Writer::Id Writer::complexInst(std::vector<std::string> parts) {
    // The exchange format wants the parts of a complex instance in alphabetical order, so callers
    // may list them in any order. Comparing whole strings works because "(" sorts before letters
    // and "_": "TEXT_STYLE(" comes before "TEXT_STYLE_WITH_SPACING(".
    std::sort(parts.begin(), parts.end());
    const Id id = next();
    std::string& o = out();
    o += '#';
    o += std::to_string(id);
    o += "=(";
    for (const std::string& p : parts)
        o += p;
    o += ");\r\n";
    return id;
}

// ---- geometry ----

Writer::Id Writer::point(double x, double y) {
    return inst("CARTESIAN_POINT", args(str(" "), "(" + real(x) + "," + real(y) + ")"));
}

// Writes a unit vector: (3, 4) becomes (0.6, 0.8). Callers can pass plain differences of points
// without scaling them first.
Writer::Id Writer::direction(double dx, double dy) {
    const double len = std::hypot(dx, dy);
    // Written as !(len > 0) so that NaN fails the test too. Coinciding points or unusable numbers
    // give the x direction instead of a division by zero.
    if (!(len > 0) || !std::isfinite(len)) {
        dx = 1;
        dy = 0;
    } else {
        dx /= len;
        dy /= len;
    }
    return inst("DIRECTION", args(str(" "), "(" + real(dx) + "," + real(dy) + ")"));
}

Writer::Id Writer::axis(double x, double y, double dx, double dy) {
    const Id p = point(x, y);
    return inst("AXIS2_PLACEMENT_2D", args(str(" "), ref(p), ref(direction(dx, dy))));
}

// A line trimmed at its two ends; the basis line passes through (bx, by).
Writer::Id Writer::line(double x0, double y0, double x1, double y1, double bx, double by) {
    const Id p0 = point(x0, y0);
    const Id p1 = point(x1, y1);
    // When the basis point is the start point, its instance is used again. Extension lines pass a
    // separate point here, so that it survives in the file beside the two trimmed ends.
    const Id base = bx == x0 && by == y0 ? p0 : point(bx, by);
    const Id d = direction(x1 - x0, y1 - y0);
    // The magnitude is kept at 1 or more, so a line of length 0.2 or 0 still gets a usable vector.
    // The ends do not depend on it, since the curve is trimmed by the two points.
    const Id v = inst("VECTOR", args(str(" "), ref(d), real(std::max(std::hypot(x1 - x0, y1 - y0), 1.0))));
    const Id l = inst("LINE", args(str(" "), ref(base), ref(v)));
    return inst("TRIMMED_CURVE", args(str(" "), ref(l), "(" + ref(p0) + ")", "(" + ref(p1) + ")",
                                      std::string(".T."), std::string(".CARTESIAN.")));
}

// The count comes from the record, not from the vectors, and must not exceed the length of either
// one.
Writer::Id Writer::polyline(const std::vector<double>& xs, const std::vector<double>& ys, int count) {
    std::vector<Id> pts;
    for (int k = 0; k < count; ++k)
        pts.push_back(point(xs[size_t(k)], ys[size_t(k)]));
    return inst("POLYLINE", args(str(" "), refs(pts)));
}

// A cubic B-spline whose points are joined Bezier segments: the records' points as control points.
Writer::Id Writer::spline(const std::vector<double>& xs, const std::vector<double>& ys, int count, bool closed) {
    std::vector<Id> pts;
    for (int k = 0; k < count; ++k)
        pts.push_back(point(xs[size_t(k)], ys[size_t(k)]));
    // Knots 0, 1, 2, ... with end multiplicities 4 and inner ones 3, summing to count + 4.
    std::vector<int> mult;
    // The multiplicities have to add up to points + degree + 1, which is count + 4 for a cubic.
    // Seven points give 11: 4 first, then 3 while more than 4 remain, then the last 4, so (4,3,4)
    // with knots (0,1,2). Four points, a single Bezier segment, give (4,4) with knots (0,1).
    int left = count + 4;
    mult.push_back(std::min(4, left));
    left -= mult.back();
    for (; left > 4; left -= 3)
        mult.push_back(3);
    if (left > 0) mult.push_back(left);
    std::string mults = "(", knots = "(";
    for (size_t k = 0; k < mult.size(); ++k) {
        mults += (k ? "," : "") + std::to_string(mult[k]);
        knots += (k ? "," : "") + real(double(k));
    }
    return inst("B_SPLINE_CURVE_WITH_KNOTS",
                args(str(" "), std::string("3"), refs(pts), std::string(".UNSPECIFIED."),
                     std::string(closed ? ".T." : ".F."), std::string(".F."), mults + ")", knots + ")",
                     std::string(".UNSPECIFIED.")));
}

// CIRCLE (r2 < 0) or ELLIPSE about a placement turned by turnDegrees.
Writer::Id Writer::conic(const char* name, double cx, double cy, double turnDegrees, double r1, double r2) {
    // Without a turn the reference direction is left out as "$", which stands for the x axis.
    const Id a = turnDegrees == 0 ? inst("AXIS2_PLACEMENT_2D", args(str(" "), ref(point(cx, cy)), std::string("$")))
                                  : axis(cx, cy, std::cos(turnDegrees * kRadians), std::sin(turnDegrees * kRadians));
    // A negative second radius marks a circle, which takes one radius argument where an ellipse
    // takes two. Callers that want a circle pass -1.
    return r2 < 0 ? inst(name, args(str(" "), ref(a), real(r1)))
                  : inst(name, args(str(" "), ref(a), real(r1), real(r2)));
}

// Trimmed by angles in degrees; direction 0 runs with the basis' parameter.
Writer::Id Writer::trimmedByAngles(Id basis, double start, double end, int dir) {
    // Builds one trimming value; 90 degrees becomes about 1.5708. The values are parameters of the
    // basis, so for a turned ellipse they count from its own turned axis.
    auto param = [](double deg) { return "(PARAMETER_VALUE(" + real(deg * kRadians) + "))"; };
    return inst("TRIMMED_CURVE", args(str(" "), ref(basis), param(start), param(end),
                                      std::string(dir == 0 ? ".T." : ".F."), std::string(".PARAMETER.")));
}

// Writes the bare geometry of a curve record, without style or layer. The result 0 means the kind
// is not a curve, and nothing has been written in that case; feature() relies on this to try the
// other kinds next. The pointer must lead to a record of exactly the given kind, as it is cast
// unchecked.
Writer::Id Writer::curveGeometry(Kind kind, const void* p) {
    switch (kind) {
    case Kind::Line: {
        auto& r = *static_cast<const LineRec*>(p);
        return line(r.start_x, r.start_y, r.end_x, r.end_y, r.start_x, r.start_y);
    }
    case Kind::Polyline: {
        auto& r = *static_cast<const PolylineRec*>(p);
        return polyline(r.x, r.y, r.number);
    }
    case Kind::Circle: {
        auto& r = *static_cast<const CircleRec*>(p);
        return conic("CIRCLE", r.center_x, r.center_y, 0, r.radius, -1);
    }
    case Kind::Arc: {
        auto& r = *static_cast<const ArcRec*>(p);
        return trimmedByAngles(conic("CIRCLE", r.center_x, r.center_y, 0, r.radius, -1), r.start_angle, r.end_angle,
                               r.direction);
    }
    case Kind::Ellipse: {
        auto& r = *static_cast<const EllipseRec*>(p);
        return conic("ELLIPSE", r.center_x, r.center_y, r.rotation_angle, r.radius_x, r.radius_y);
    }
    case Kind::EllipseArc: {
        auto& r = *static_cast<const EllipseArcRec*>(p);
        const Id e = conic("ELLIPSE", r.center_x, r.center_y, r.rotation_angle, r.radius_x, r.radius_y);
        return trimmedByAngles(e, r.start_angle, r.end_angle, r.direction);
    }
    case Kind::Spline: {
        auto& r = *static_cast<const SplineRec*>(p);
        // A value of 0 in the record means closed, hence the comparison.
        return spline(r.x, r.y, r.number, r.open_close == 0);
    }
    default:
        return 0;
    }
}

// ---- styles and occurrences ----

Writer::Id Writer::curveStyle(int colour, int type, int width) {
    // One style instance per combination of colour, type and width: the map hands back the id
    // written before, or a 0 to be filled now. The codes are looked up with at(), so their table
    // entries have to be written before a feature uses them.
    Id& id = m_curveStyles[{colour, type, width}];
    if (!id)
        id = inst("CURVE_STYLE", args(str(" "), ref(m_lineTypes.at(type)), ref(m_widths.at(width)),
                                      ref(m_colours.at(colour))));
    return id;
}

Writer::Id Writer::curveAssignment(int colour, int type, int width) {
    Id& id = m_curveAssignments[{colour, type, width}];
    // Cached by the same key as the style, so curves of equal appearance share both instances. The
    // nested call changes only the other map, and the reference to this entry stays valid.
    if (!id) id = inst("PRESENTATION_STYLE_ASSIGNMENT", "(" + ref(curveStyle(colour, type, width)) + ")");
    return id;
}

// A styled annotation occurrence: part names its kind, extra holds further parts.
Writer::Id Writer::occurrence(std::string_view part, std::string_view extra, std::string_view name, Id style,
                              Id item) {
    std::vector<std::string> parts = {std::string(part) + "()",
                                      "ANNOTATION_OCCURRENCE()",
                                      "DRAUGHTING_ANNOTATION_OCCURRENCE()",
                                      "GEOMETRIC_REPRESENTATION_ITEM()",
                                      "REPRESENTATION_ITEM(" + str(name) + ")",
                                      "STYLED_ITEM((" + ref(style) + ")," + ref(item) + ")"};
    // extra: parts one after another, each ending with ")"
    for (size_t b = 0; b < extra.size();) {
        // Cuts extra where the parentheses balance, so that complexInst() can sort each part by
        // itself. "LEADER_TERMINATOR()TERMINATOR_SYMBOL(#12)" yields two parts. The parentheses
        // must match, and those inside quoted strings would be counted as well.
        size_t depth = 0, e = b;
        for (; e < extra.size(); ++e) {
            if (extra[e] == '(') ++depth;
            if (extra[e] == ')' && --depth == 0) break;
        }
        parts.emplace_back(extra.substr(b, e + 1 - b));
        b = e + 1;
    }
    return complexInst(std::move(parts));
}

// A text of a text record or a dimension's value text.
template <class T> Writer::Id Writer::text(const T& t, int colour, std::string_view name) {
    // Base points run 1 to 9, three columns to a row, and anything else counts as 1. Point 5 gives
    // row (5-1)/3 = 1 and column (5-1)%3 = 1: "middleline" and "centre".
    const int b = t.b_pnt >= 1 && t.b_pnt <= 9 ? t.b_pnt : 1;
    const TextRow& row = kTextRows[(b - 1) / 3];
    const char* column = kTextColumns[(b - 1) % 3];
    // The text runs along (dx, dy), so its up direction is (-dy, dx). The placement is the base
    // point minus offset times height along up. For an unturned text of height 5 with its base
    // point at (10, 20), "topline" has offset 1.0 and places it at (10, 15); "baseline" has -0.5
    // and places it at (10, 22.5).
    const double dx = std::cos(t.angle * kRadians), dy = std::sin(t.angle * kRadians);
    // The placement lies on the alignment line the tag names, offset from the base point.
    const double px = t.text_x + dy * row.offset * t.height;
    const double py = t.text_y - dx * row.offset * t.height;
    const Id extent = inst("PLANAR_EXTENT", args(str(" "), real(t.width), real(t.height)));
    const Id place = axis(px, py, dx, dy);
    // The literal's own alignment below says "baseline" for each of the rows. The real row
    // survives only in this tag, for example "$$SXF_topline centre", so the tag and the shift of
    // the placement must stay in step.
    const std::string tag = std::string(kTagPrefix) + row.name + " " + column;
    const Id lit = inst("TEXT_LITERAL_WITH_EXTENT",
                        args(str(tag), str(field(t.str, sizeof t.str)), ref(place),
                             str(std::string("baseline ") + column), std::string(t.direct == 2 ? ".DOWN." : ".RIGHT."),
                             ref(m_fonts.at(t.font)), ref(extent)));
    const Id font = inst("TEXT_STYLE_FOR_DEFINED_FONT", ref(m_colours.at(colour)));
    const Id style = complexInst(
        {"TEXT_STYLE(" + args(str(" "), ref(font)) + ")",
         "TEXT_STYLE_WITH_BOX_CHARACTERISTICS((BOX_HEIGHT(" + real(t.height) + "),BOX_WIDTH(" + real(t.width) +
             "),BOX_SLANT_ANGLE(" + real(t.slant * kRadians) + "),BOX_ROTATE_ANGLE(" + real(t.angle * kRadians) +
             ")))",
         "TEXT_STYLE_WITH_SPACING(LENGTH_MEASURE(" + real(t.spc) + "))"});
    const Id psa = inst("PRESENTATION_STYLE_ASSIGNMENT", "(" + ref(style) + ")");
    return occurrence("ANNOTATION_TEXT_OCCURRENCE", "", name, psa, lit);
}

Writer::Id Writer::symbol(const char* entity, std::string_view symbolName, double x, double y, double r, double dx,
                          double dy, std::string_view extra, std::string_view name, int colour) {
    // The scale is given for both axes, so a symbol keeps its proportions.
    const Id target = inst("SYMBOL_TARGET", args(str(" "), ref(axis(x, y, dx, dy)), real(r), real(r)));
    const std::string_view e(entity);
    // An externally defined symbol needs a wrapped identifier and the source it comes from; a
    // pre-defined one is known by its name alone. The start of the entity name decides which
    // argument list is written.
    const Id sym = e.starts_with("EXTERNALLY")
                       ? inst(entity, args("IDENTIFIER(" + str(symbolName) + ")", ref(m_source)))
                       : inst(entity, str(symbolName));
    const Id defined = inst("DEFINED_SYMBOL", args(str(" "), ref(sym), ref(target)));
    const Id sc = inst("SYMBOL_COLOUR", ref(m_colours.at(colour)));
    const Id ss = inst("SYMBOL_STYLE", args(str(" "), ref(sc)));
    const Id psa = inst("PRESENTATION_STYLE_ASSIGNMENT", "(" + ref(ss) + ")");
    return occurrence("ANNOTATION_SYMBOL_OCCURRENCE", extra, name, psa, defined);
}

// A terminator of code 1 to 13; role is the part naming what it ends
// ("DIMENSION_CURVE_TERMINATOR(.ORIGIN.)", "LEADER_TERMINATOR()").
Writer::Id Writer::terminator(int code, double x, double y, double r, double dx, double dy, std::string_view role,
                              std::string_view name, Id curve, int colour) {
    // Codes start at 1 and the list at 0, so code 9 is "open arrow". The code is not checked here:
    // callers test it against kTerminatorCount first.
    return symbol("PRE_DEFINED_TERMINATOR_SYMBOL", kTerminators[code - 1], x, y, r, dx, dy,
                  std::string(role) + "TERMINATOR_SYMBOL(" + ref(curve) + ")", name, colour);
}

// ---- dimensions and labels ----

// A dimension callout of the kind (its part name) over the dimension curve geometry, with its
// drawn extension lines, value text and arrows (each with the other end of what it ends).
Writer::Id Writer::dimension(const char* kind, Id geom, int colour, int type, int width,
                             std::initializer_list<const ExtLine*> exts, std::initializer_list<DimArrow> arrows,
                             const DimText& value) {
    const Id psa = curveAssignment(colour, type, width);
    // The dimension curve is written before its arrows because each terminator refers to the curve
    // it ends.
    const Id curve = occurrence("ANNOTATION_CURVE_OCCURRENCE", "DIMENSION_CURVE()", " ", psa, geom);
    std::vector<Id> members = {curve};
    int k = 0;
    for (const ExtLine* e : exts) {
        // Counted before the test, so the number in the name tells which extension line it is even
        // when the first one is not drawn: a lone second line is still "$$SXF_prj_2".
        ++k;
        if (e->flg != 1) continue;
        const Id pc = line(e->ho1_x, e->ho1_y, e->ho2_x, e->ho2_y, e->ho0_x, e->ho0_y);
        members.push_back(occurrence("ANNOTATION_CURVE_OCCURRENCE", "PROJECTION_CURVE()",
                                     "$$SXF_prj_" + std::to_string(k), psa, pc));
    }
    if (value.flg) members.push_back(text(value, colour, "dimension value"));
    for (const DimArrow& d : arrows) {
        const Arrow& a = *d.arrow;
        // A code outside the list means no arrow at this end. The dimension is written without
        // that terminator and no error is raised.
        if (a.code1 < 1 || a.code1 > kTerminatorCount) continue;
        // The arrow points away from the other end of the dimension curve. With ends (0,0) and
        // (10,0), the arrow at (0,0) gets (-10, 0), pointing outwards; a code2 of 2 turns it to
        // (10, 0). direction() brings the length to 1 later.
        const double sign = a.code2 == 2 ? -1 : 1;
        const bool origin = d.origin;
        members.push_back(terminator(a.code1, a.x, a.y, a.r, sign * (a.x - d.ox), sign * (a.y - d.oy),
                                     origin ? "DIMENSION_CURVE_TERMINATOR(.ORIGIN.)"
                                            : "DIMENSION_CURVE_TERMINATOR(.TARGET.)",
                                     origin ? "$$SXF_arw_1" : "$$SXF_arw_2", curve, colour));
    }
    // The caller gets the callout as the item for the assembly, but the layer is to list the
    // dimension curve. That second id travels through m_layerItem, which feature() reads
    // afterwards.
    m_layerItem = curve;
    return complexInst({"DIMENSION_CURVE_DIRECTED_CALLOUT()", "DRAUGHTING_CALLOUT(" + refs(members) + ")",
                        "DRAUGHTING_ELEMENTS()", "GEOMETRIC_REPRESENTATION_ITEM()", std::string(kind) + "()",
                        "REPRESENTATION_ITEM(' ')"});
}

// Each arrow is paired with the end of the curve opposite to it, from which dimension() takes its
// direction: the first arrow gets the second point and the second arrow the first.
Writer::Id Writer::dimensionOf(Kind kind, const void* p) {
    switch (kind) {
    case Kind::LinearDim: {
        auto& r = *static_cast<const LinearDimRec*>(p);
        return dimension("LINEAR_DIMENSION", line(r.sun_x1, r.sun_y1, r.sun_x2, r.sun_y2, r.sun_x1, r.sun_y1),
                         r.color, r.type, r.line_width, {&r.ext1, &r.ext2},
                         {{&r.arr1, r.sun_x2, r.sun_y2, true}, {&r.arr2, r.sun_x1, r.sun_y1, false}}, r.text);
    }
    case Kind::RadiusDim: {
        auto& r = *static_cast<const RadiusDimRec*>(p);
        // The single arrow takes its direction from the first point and is written as the target
        // end.
        return dimension("RADIUS_DIMENSION", line(r.sun_x1, r.sun_y1, r.sun_x2, r.sun_y2, r.sun_x1, r.sun_y1),
                         r.color, r.type, r.line_width, {}, {{&r.arr, r.sun_x1, r.sun_y1, false}}, r.text);
    }
    case Kind::DiameterDim: {
        auto& r = *static_cast<const DiameterDimRec*>(p);
        return dimension("DIAMETER_DIMENSION", line(r.sun_x1, r.sun_y1, r.sun_x2, r.sun_y2, r.sun_x1, r.sun_y1),
                         r.color, r.type, r.line_width, {},
                         {{&r.arr1, r.sun_x2, r.sun_y2, true}, {&r.arr2, r.sun_x1, r.sun_y1, false}}, r.text);
    }
    case Kind::AngularDim: {
        auto& r = *static_cast<const AngularDimRec*>(p);
        // The arc runs from angle0 to angle1 along the circle's parameter, since the direction
        // passed is 0.
        const Id arc = trimmedByAngles(conic("CIRCLE", r.center_x, r.center_y, 0, r.radius, -1), r.angle0, r.angle1, 0);
        const double a0 = r.angle0 * kRadians, a1 = r.angle1 * kRadians;
        // The two ends of the arc serve as the opposite ends for the arrows, which therefore
        // follow the chord and not the tangent. With centre (0,0), radius 10 and angles 0 and 90,
        // the ends are (10,0) and about (0,10), and a first arrow at (10,0) points along (10,-10).
        const double x0 = r.center_x + r.radius * std::cos(a0), y0 = r.center_y + r.radius * std::sin(a0);
        const double x1 = r.center_x + r.radius * std::cos(a1), y1 = r.center_y + r.radius * std::sin(a1);
        return dimension("ANGULAR_DIMENSION", arc, r.color, r.type, r.line_width, {&r.ext1, &r.ext2},
                         {{&r.arr1, x1, y1, true}, {&r.arr2, x0, y0, false}}, r.text);
    }
    default:
        return 0;
    }
}

// A leader with its value text and terminator; a balloon adds its circle.
template <class R> Writer::Id Writer::leader(const R& r, const CircleRec* balloon) {
    const Id geom = polyline(r.vertex_x, r.vertex_y, r.vertex_number);
    const Id psa = curveAssignment(r.color, r.type, r.line_width);
    const Id curve = occurrence("ANNOTATION_CURVE_OCCURRENCE", "LEADER_CURVE()", " ", psa, geom);
    std::vector<Id> members = {curve};
    if (balloon)
        members.push_back(occurrence("ANNOTATION_CURVE_OCCURRENCE", "", " ", psa,
                                     conic("CIRCLE", balloon->center_x, balloon->center_y, 0, balloon->radius, -1)));
    if (r.text.flg) members.push_back(text(r.text, r.color, "dimension value"));
    // The terminator sits on the first vertex, so an empty vertex list has no place for one.
    if (r.arr_code >= 1 && r.arr_code <= kTerminatorCount && r.vertex_number > 0) {
        const double x = r.vertex_x[0], y = r.vertex_y[0];
        // Points from the second vertex to the first, outwards along the leader: vertices (0,0)
        // and (10,5) give (-10,-5). A single vertex has no segment to follow and takes the x
        // direction.
        const double dx = r.vertex_number > 1 ? x - r.vertex_x[1] : 1, dy = r.vertex_number > 1 ? y - r.vertex_y[1] : 0;
        members.push_back(terminator(r.arr_code, x, y, r.arr_r, dx, dy, "LEADER_TERMINATOR()", " ", curve, r.color));
    }
    m_layerItem = curve;
    // Labels and balloons use the same kind of callout; the name of the representation item tells
    // them apart.
    return complexInst({"DRAUGHTING_CALLOUT(" + refs(members) + ")", "DRAUGHTING_ELEMENTS()",
                        "GEOMETRIC_REPRESENTATION_ITEM()", "LEADER_DIRECTED_CALLOUT()",
                        "REPRESENTATION_ITEM(" + str(balloon ? kBalloonTag : " ") + ")"});
}

// ---- areas ----

// The composite curve of a code, written now or later.
Writer::Id Writer::curveRef(int code) {
    // Reserves an id on first mention, so an area can refer to a curve that is defined after it.
    // An id that is still unwritten at the end makes finish() fail.
    Curve& c = m_curves[code];
    if (!c.id) c.id = next();
    return c.id;
}

Writer::Id Writer::area(Kind kind, const void* p) {
    // The outer boundary comes first in the list and the inner ones follow. The number of inner
    // curves is taken from the record and must not exceed the size of its id list.
    auto bounds = [&](int out, const std::vector<int>& in, int number) {
        std::vector<Id> ids = {curveRef(out)};
        for (int k = 0; k < number; ++k)
            ids.push_back(curveRef(in[size_t(k)]));
        return inst("ANNOTATION_FILL_AREA", args(str(" "), refs(ids)));
    };
    Id fill = 0;
    std::vector<Id> styles;
    switch (kind) {
    case Kind::ExHatch: {
        auto& r = *static_cast<const ExHatchRec*>(p);
        fill = bounds(r.out_id, r.in_id, r.number);
        styles.push_back(inst("EXTERNALLY_DEFINED_HATCH_STYLE",
                              args("IDENTIFIER(" + str(field(r.name, sizeof r.name)) + ")", ref(m_source), str(" "))));
        break;
    }
    case Kind::FillColour: {
        auto& r = *static_cast<const FillColourRec*>(p);
        fill = bounds(r.out_id, r.in_id, r.number);
        styles.push_back(inst("FILL_AREA_STYLE_COLOUR", args(str(" "), ref(m_colours.at(r.color)))));
        break;
    }
    case Kind::FillTiles: {
        // An outside tile repeated along the axes, in a colour.
        auto& r = *static_cast<const FillTilesRec*>(p);
        fill = bounds(r.out_id, r.in_id, r.number);
        // The unit steps along x and y are the same for every tiled area, so they are written
        // once, at the first one.
        if (!m_tiling) {
            const Id v1 = inst("VECTOR", args(str(" "), ref(direction(1, 0)), real(1)));
            const Id v2 = inst("VECTOR", args(str(" "), ref(direction(0, 1)), real(1)));
            m_tiling = inst("TWO_DIRECTION_REPEAT_FACTOR", args(str(" "), ref(v1), ref(v2)));
        }
        const Id tile = inst("EXTERNALLY_DEFINED_TILE_STYLE",
                             args("IDENTIFIER(" + str(field(r.name, sizeof r.name)) + ")", ref(m_source)));
        styles.push_back(inst("FILL_AREA_STYLE_TILES", args(str(" "), ref(m_tiling), "(" + ref(tile) + ")", real(1))));
        styles.push_back(inst("FILL_AREA_STYLE_COLOUR", args(str(" "), ref(m_colours.at(r.color)))));
        break;
    }
    case Kind::FillHatch: {
        auto& r = *static_cast<const FillHatchRec*>(p);
        fill = bounds(r.out_id, r.in_id, r.number);
        // The families stand in the style in the reverse of their record order.
        for (int k = r.hatch_number - 1; k >= 0; --k) {
            const double a = r.hatch_angle[k] * kRadians;
            const Id start = point(r.hatch_start_x[k], r.hatch_start_y[k]);
            // Lines repeat across their direction.
            const Id d = direction(-std::sin(a), std::cos(a));
            const Id v = inst("VECTOR", args(str(" "), ref(d), real(r.hatch_spacing[k])));
            const Id rep = inst("ONE_DIRECTION_REPEAT_FACTOR", args(str(" "), ref(v)));
            const Id cs = curveStyle(r.hatch_color[k], r.hatch_type[k], r.hatch_line_width[k]);
            styles.push_back(inst("FILL_AREA_STYLE_HATCHING",
                                  args(str(" "), ref(cs), ref(rep), ref(start), ref(start), real(a))));
        }
        break;
    }
    default:
        return 0;
    }
    const Id fas = inst("FILL_AREA_STYLE", args(str(" "), refs(styles)));
    const Id psa = inst("PRESENTATION_STYLE_ASSIGNMENT", "(" + ref(fas) + ")");
    // Put together here and not through occurrence(), because the fill area part carries an
    // argument of its own, the origin, where occurrence() would write empty parentheses.
    const Id occ = complexInst({"ANNOTATION_FILL_AREA_OCCURRENCE(" + ref(m_origin) + ")", "ANNOTATION_OCCURRENCE()",
                                "DRAUGHTING_ANNOTATION_OCCURRENCE()", "GEOMETRIC_REPRESENTATION_ITEM()",
                                "REPRESENTATION_ITEM(' ')", "STYLED_ITEM((" + ref(psa) + ")," + ref(fill) + ")"});
    m_layerItem = occ;
    return occ;
}

// ---- figures ----

std::string Writer::figureTag(int flag) {
    for (const FigureTag& t : kFigureTags)
        if (t.flag == flag) return std::string(kTagPrefix) + t.tag + "_";
    // A flag without an entry in the list is written with the tag "FM", the same as flag 1.
    return std::string(kTagPrefix) + "FM_";
}

// Finds or begins a figure by name and reserves two ids together: one for its representation and
// one for the map through which placements refer to it. Figures can thus be placed before they are
// defined.
Writer::Figure& Writer::figure(const std::string& name) {
    Figure& f = m_figures[name];
    if (!f.rep) {
        f.rep = next();
        f.map = next();
    }
    return f;
}

// Writes one placement of a figure. It refers to the figure's map with a target that holds
// position, turn and separate scales for x and y. The null style is given because the figure's
// contents carry their own styles.
Writer::Id Writer::sfigLocate(const void* p) {
    auto& r = *static_cast<const SfigLocateRec*>(p);
    const std::string name(field(r.name, sizeof r.name));
    const Figure& f = figure(name);
    const double a = r.rotation_angle * kRadians;
    const Id target = inst("SYMBOL_TARGET",
                           args(str(" "), ref(axis(r.x, r.y, std::cos(a), std::sin(a))), real(r.ratio_x), real(r.ratio_y)));
    const Id mapped = complexInst({"ANNOTATION_SYMBOL()", "GEOMETRIC_REPRESENTATION_ITEM()",
                                   "MAPPED_ITEM(" + args(ref(f.map), ref(target)) + ")", "REPRESENTATION_ITEM(' ')"});
    const Id occ = complexInst({"ANNOTATION_OCCURRENCE()", "ANNOTATION_SUBFIGURE_OCCURRENCE()",
                                "ANNOTATION_SYMBOL_OCCURRENCE()", "DRAUGHTING_ANNOTATION_OCCURRENCE()",
                                "GEOMETRIC_REPRESENTATION_ITEM()", "REPRESENTATION_ITEM(" + str(name) + ")",
                                "STYLED_ITEM((" + ref(m_nullStyle) + ")," + ref(mapped) + ")"});
    m_layerItem = occ;
    return occ;
}

// ---- tables ----

void Writer::table(Kind kind, int code, const void* p) {
    switch (kind) {
    case Kind::Layer: {
        auto& r = *static_cast<const LayerRec*>(p);
        // The code is not stored: a feature's layer number is taken as the position in this list,
        // counted from 1. Layers have to arrive in the order of their numbers.
        m_layers.push_back({std::string(field(r.name, sizeof r.name)), r.lflag != 0, {}});
        break;
    }
    case Kind::PreColour:
        m_colours[code] = inst("DRAUGHTING_PRE_DEFINED_COLOUR", str(form::recordName(kind, p)));
        break;
    case Kind::UserColour: {
        auto& r = *static_cast<const UserColourRec*>(p);
        // The records count each component from 0 to 255 and the file from 0 to 1, so 51 becomes
        // 0.2.
        m_colours[code] = inst("COLOUR_RGB", args(str(" "), real(r.red / 255.0), real(r.green / 255.0),
                                                  real(r.blue / 255.0)));
        break;
    }
    case Kind::PreLineType:
        m_lineTypes[code] = inst("DRAUGHTING_PRE_DEFINED_CURVE_FONT", str(form::recordName(kind, p)));
        break;
    case Kind::UserLineType: {
        // Visible and invisible lengths in pairs; an odd last length pairs with 0.
        auto& r = *static_cast<const UserLineTypeRec*>(p);
        // Three lengths 5, 2 and 1 give the patterns (5, 2) and (1, 0).
        std::vector<Id> patterns;
        for (int k = 0; k < r.segment; k += 2)
            patterns.push_back(inst("CURVE_STYLE_FONT_PATTERN",
                                    args(real(r.pitch[k]), real(k + 1 < r.segment ? r.pitch[k + 1] : 0))));
        m_lineTypes[code] = inst("CURVE_STYLE_FONT", args(str(field(r.name, sizeof r.name)), refs(patterns)));
        break;
    }
    case Kind::Width:
        m_widths[code] = inst("LENGTH_MEASURE_WITH_UNIT",
                              args("POSITIVE_LENGTH_MEASURE(" + real(static_cast<const WidthRec*>(p)->width) + ")",
                                   ref(m_unit)));
        break;
    case Kind::Font: {
        auto& r = *static_cast<const FontRec*>(p);
        m_fonts[code] = inst("EXTERNALLY_DEFINED_TEXT_FONT",
                             args("IDENTIFIER(" + str(field(r.name, sizeof r.name)) + ")", ref(m_source)));
        break;
    }
    default:
        break;
    }
}

// ---- assemblies ----

void Writer::closeAssembly() {
    // Writes whatever is open and leaves nothing open. It is reached from the next assembly() or
    // from finish(), so the text of a curve or figure stands after that of its contents.
    switch (m_open) {
    case Open::Curve: {
        std::vector<Id> segments;
        for (Id g : m_items)
            segments.push_back(inst("COMPOSITE_CURVE_SEGMENT", args(std::string(".CONTINUOUS."), std::string(".T."), ref(g))));
        Curve& c = m_curves[m_curveCode];
        // If an area has already mentioned this curve, the id it reserved is used, so that its
        // reference leads here.
        if (!c.id) c.id = next();
        c.written = true;
        instAt(c.id, "COMPOSITE_CURVE", args(str(" "), refs(segments), std::string(".F.")));
        // A curve with a nonzero flag joins the items without a layer of their own; one with flag
        // 0 joins the hidden ones, which finish() lists as invisible. The curve instance itself is
        // written either way, as areas may need it for a boundary.
        const Id occ = occurrence("ANNOTATION_CURVE_OCCURRENCE", "", " ",
                                  curveAssignment(m_curveColour, m_curveType, m_curveWidth), c.id);
        (m_curveFlag ? m_placed : m_hidden).push_back(occ);
        break;
    }
    case Open::Figure: {
        Figure& f = figure(m_figureName);
        f.written = true;
        std::vector<Id> items = m_items;
        // The map below takes this axis as its origin, so the axis has to be among the items of
        // the figure it maps.
        items.push_back(m_axis);
        instAt(f.rep, "DRAUGHTING_SUBFIGURE_REPRESENTATION",
               args(str(figureTag(m_figureFlag) + m_figureName), refs(items), ref(m_context)));
        instAt(f.map, "SYMBOL_REPRESENTATION_MAP", args(ref(m_axis), ref(f.rep)));
        break;
    }
    case Open::Sheet:
        // The sheet is not written yet: finish() adds its frame and needs the complete list then.
        m_sheetItems = m_items;
        break;
    case Open::None:
        break;
    }
    m_items.clear();
    m_open = Open::None;
}

void Writer::assembly(Kind kind, int code, const void* p) {
    // Has to come first, since the cases below overwrite the code, name and style fields from
    // which the previous curve or figure is written.
    closeAssembly();
    switch (kind) {
    case Kind::Sheet: {
        auto& r = *static_cast<const SheetRec*>(p);
        m_sheet = true;
        m_sheetName = std::string(field(r.name, sizeof r.name));
        m_sheetType = r.type;
        m_sheetOrient = r.orient;
        m_sheetX = r.x;
        m_sheetY = r.y;
        m_open = Open::Sheet;
        break;
    }
    case Kind::Figure: {
        auto& r = *static_cast<const FigureRec*>(p);
        m_figureName = std::string(field(r.name, sizeof r.name));
        m_figureFlag = r.flag;
        // A second figure of the same name is a figure of its own; placements name the last.
        auto it = m_figures.find(m_figureName);
        // Dropping a written entry makes figure() reserve new ids, while earlier placements keep
        // the old ones in the text already output. An entry that was only placed so far is kept,
        // because its reserved ids are the ones this definition must fill.
        if (it != m_figures.end() && it->second.written) m_figures.erase(it);
        figure(m_figureName);
        m_open = Open::Figure;
        break;
    }
    case Kind::Curve: {
        auto& r = *static_cast<const CurveRec*>(p);
        m_curveCode = code;
        m_curveColour = r.color;
        m_curveType = r.type;
        m_curveWidth = r.line_width;
        m_curveFlag = r.flag;
        m_open = Open::Curve;
        break;
    }
    default:
        break;
    }
}

// Adds one feature to the open assembly. Returns 0, or ErrFeatureType with the name of the kind in
// *where when the kind cannot be written there.
int Writer::feature(Kind kind, const void* p, std::string* where) {
    if (m_open == Open::Curve) {
        // Pieces of a composite curve: their geometry only.
        const Id g = curveGeometry(kind, p);
        // Something that is not a curve, such as a text, cannot be a segment of a composite curve.
        if (!g) {
            *where = form::info(kind).handed;
            return ErrFeatureType;
        }
        // The piece's own colour, type, width and layer are not used here; the style is taken from
        // the curve record when the assembly is closed.
        m_items.push_back(g);
        return 0;
    }
    m_layerItem = 0;
    int layer = 0;
    Id item = 0;
    if (const Id g = curveGeometry(kind, p)) {
        // Reads a record of any curve kind through LineRec. This holds only while layer, colour,
        // type and width stand at the same places in all curve records, so a field added before
        // them must be added to each.
        auto& r = *static_cast<const LineRec*>(p); // the curve records begin alike
        layer = r.layer;
        item = occurrence("ANNOTATION_CURVE_OCCURRENCE", "", " ", curveAssignment(r.color, r.type, r.line_width), g);
        m_layerItem = item;
    } else {
        switch (kind) {
        case Kind::Text: {
            auto& r = *static_cast<const TextRec*>(p);
            layer = r.layer;
            item = m_layerItem = text(r, r.color, " ");
            break;
        }
        case Kind::LinearDim:
        case Kind::AngularDim:
        case Kind::RadiusDim:
        case Kind::DiameterDim:
            layer = static_cast<const LinearDimRec*>(p)->layer; // the dimension records begin alike
            item = dimensionOf(kind, p);
            break;
        case Kind::Label:
            layer = static_cast<const LabelRec*>(p)->layer;
            item = leader(*static_cast<const LabelRec*>(p), nullptr);
            break;
        case Kind::Balloon: {
            auto& r = *static_cast<const BalloonRec*>(p);
            // Only carries the centre and radius to leader(), which reads nothing else from it; a
            // label passes a null pointer instead and gets no circle.
            CircleRec c{};
            c.center_x = r.center_x;
            c.center_y = r.center_y;
            c.radius = r.radius;
            layer = r.layer;
            item = leader(r, &c);
            break;
        }
        case Kind::ExHatch:
        case Kind::FillColour:
        case Kind::FillHatch:
        case Kind::FillTiles:
            layer = static_cast<const ExHatchRec*>(p)->layer; // the area records begin alike
            item = area(kind, p);
            break;
        case Kind::ExSymbol: {
            auto& r = *static_cast<const ExSymbolRec*>(p);
            layer = r.layer;
            const double a = r.rotate_angle * kRadians;
            item = m_layerItem = symbol("EXTERNALLY_DEFINED_SYMBOL", field(r.name, sizeof r.name), r.start_x,
                                        r.start_y, r.scale, std::cos(a), std::sin(a), "",
                                        r.color_flag ? kColourTag : " ", r.color);
            break;
        }
        case Kind::PointMarker: {
            auto& r = *static_cast<const PointMarkerRec*>(p);
            // Tested before anything is written, as the code indexes the marker list. Unlike an
            // arrow code out of range, which just leaves out the arrow, this fails the feature.
            if (r.marker_code < 1 || r.marker_code > kMarkerCount) {
                *where = form::info(kind).handed;
                return ErrFeatureType;
            }
            layer = r.layer;
            const double a = r.rotate_angle * kRadians;
            item = m_layerItem = symbol("PRE_DEFINED_POINT_MARKER_SYMBOL", kMarkers[r.marker_code - 1], r.start_x,
                                        r.start_y, r.scale, std::cos(a), std::sin(a), "", " ", r.color);
            break;
        }
        case Kind::SfigLocate:
            layer = static_cast<const SfigLocateRec*>(p)->layer;
            item = sfigLocate(p);
            break;
        default:
            *where = form::info(kind).handed;
            return ErrFeatureType;
        }
    }
    // The assembly holds the complete item, for a dimension the callout, while the layer lists
    // m_layerItem, which for dimensions and leaders is their curve. For the other kinds the two
    // are the same.
    m_items.push_back(item);
    // With three layers, number 3 goes to index 2, while 0 or 4 match none and the item goes to
    // m_placed, the list written under the dummy layer's name.
    if (layer >= 1 && size_t(layer) <= m_layers.size())
        m_layers[size_t(layer - 1)].items.push_back(m_layerItem);
    else
        m_placed.push_back(m_layerItem);
    return 0;
}

// To be called once, after the last feature. Returns 0, or ErrInstance with the curve code or
// figure name in *where.
int Writer::finish(std::string* where) {
    // Marks the last open curve or figure as written, so it has to precede the checks below.
    closeAssembly();
    // A curve that an area names but no assembly defined would leave a reference to an id that
    // does not exist in the file.
    for (const auto& [code, c] : m_curves)
        if (!c.written) {
            *where = "composite curve " + std::to_string(code);
            return ErrInstance;
        }
    for (const auto& [name, f] : m_figures)
        if (!f.written) {
            *where = name;
            return ErrInstance;
        }
    Id sheet = 0;
    if (m_sheet) {
        const Id box = inst("PLANAR_BOX", args(str(" "), real(m_sheetX), real(m_sheetY), ref(m_axis)));
        // The paper goes by its name; the sheet's own name is the drawing's title.
        std::string paper = m_sheetType >= 0 && m_sheetType <= 4 ? "A" + std::to_string(m_sheetType) : "free";
        // Type 3 with a nonzero orientation gives "A3_horizontal"; a type outside 0 to 4 gives
        // "free" with the same endings.
        paper += m_sheetOrient == 0 ? "_vertical" : "_horizontal";
        std::vector<Id> items = m_sheetItems;
        items.push_back(box);
        sheet = inst("DRAWING_SHEET_REVISION", args(str(paper), refs(items), ref(m_context), str("01")));
        // The title is not attached to the sheet directly: it names a drawing revision, and the
        // usage instance below ties the sheet to that revision.
        const Id def = inst("DRAWING_DEFINITION", args(str(" "), str(" ")));
        const Id rev = inst("DRAUGHTING_DRAWING_REVISION", args(str("01"), ref(def), str(" ")));
        inst("DRAUGHTING_TITLE", args("(" + ref(rev) + ")", str("JAPANESE"), str(m_sheetName)));
        inst("DRAWING_SHEET_REVISION_USAGE", args(ref(sheet), ref(rev), str("01")));
        inst("PRESENTATION_SIZE", args(ref(sheet), ref(box)));
    }
    // Writes a layer with its items and, if there is a sheet, links the two. It needs the sheet's
    // id, so the layers are written after the sheet. The returned id lets a layer that is not
    // shown be listed as invisible.
    auto assign = [&](std::string_view name, const std::vector<Id>& items) {
        const Id pla = inst("PRESENTATION_LAYER_ASSIGNMENT", args(str(name), str(" "), refs(items)));
        if (sheet) inst("PRESENTATION_LAYER_USAGE", args(ref(pla), ref(sheet)));
        return pla;
    };
    if (!m_placed.empty()) assign(kDummyLayer, m_placed);
    std::vector<Id> hidden;
    for (const Layer& l : m_layers) {
        const Id pla = assign(l.name, l.items);
        if (!l.shown) hidden.push_back(pla);
    }
    // One list takes both kinds of hidden things: whole layers by their assignment and single
    // composite curves by their occurrence. Without either, no INVISIBILITY instance is written.
    hidden.insert(hidden.end(), m_hidden.begin(), m_hidden.end());
    if (!hidden.empty()) inst("INVISIBILITY", refs(hidden));
    return 0;
}

} // namespace sxf::ap202
