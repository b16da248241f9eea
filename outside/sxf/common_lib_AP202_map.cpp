/*
 * Turns a checked instance graph into the tables, assemblies and feature records of Contents.
 * mapGraph first refuses drawn items nothing refers to, then runs a Mapper in four passes: tables,
 * composite curves, figures, sheets. The order matters, because the passes leave maps from
 * instance numbers to codes or names which later ones look up: style codes and layers for
 * features, curve codes for fills, figure names for placements. Figures and sheets both go through
 * items, which picks a builder by the kinds an instance has. An instance of the wrong form throws
 * BadInstance, which ends the run with ErrInstance.
 */
#include "outside/sxf/common_lib_AP202_map.h"

#include "outside/sxf/common_lib_AP202_names.h"
#include "outside/sxf/sxf_records.h"

#include <array>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

namespace sxf::ap202 {

using form::Kind;
using Vals = std::vector<Value>;

namespace {

// Degrees in one radian: multiplying turns the graph's angles into those of the records, dividing
// turns them back for cos and sin.
constexpr double kDegrees = 180.0 / 3.14159265358979323846;

// Thrown when an instance does not have the form its use needs.
struct BadInstance {
    // The instance to report, or -1 when a value that had to be a reference was none.
    int64_t id;
};

// Serves one run over one graph. Codes are counted from the sizes of the tables and assemblies in
// m_c, so a record must be added before the code of the next of its kind is worked out.
class Mapper {
public:
    Mapper(const Graph& g, Contents& c) : m_g(g), m_c(c) {}

    void run() {
        tables();
        curves();
        figures();
        sheets();
    }

private:
    // ---- access ----
    const Instance& at(int64_t id) const {
        const Instance* i = m_g.find(id);
        if (!i) throw BadInstance{id};
        return *i;
    }
    // A value that is no reference is looked up as -1, which no instance has, so "$" in a required
    // place throws like a missing instance.
    const Instance& at(const Value& v) const { return at(refOf(v) ? refOf(v) : -1); }
    Vals params(const Instance& i) const {
        Vals v;
        if (!m_g.params(i, &v)) throw BadInstance{i.id};
        return v;
    }
    Vals part(const Instance& i, std::string_view name) const {
        Vals v;
        if (!m_g.part(i, name, &v)) throw BadInstance{i.id};
        return v;
    }
    // Parameters count from 0. The result refers into v, so when v is a temporary it must be used
    // up within the same full expression, as at, num and str do; to keep it longer, give v a name
    // first.
    static const Value& arg(const Vals& v, size_t k, int64_t id) {
        if (k >= v.size()) throw BadInstance{id};
        return v[k];
    }
    // Infinity and NaN are refused here, so that the rounding and angle arithmetic further on need
    // not look for them.
    static double num(const Value& v, int64_t id) {
        double d = 0;
        if (!realOf(v, &d) || !std::isfinite(d)) throw BadInstance{id};
        return d;
    }
    // Copies: the values they come from are often temporaries.
    static std::string str(const Value& v, int64_t id) {
        if (v.kind != Value::String) throw BadInstance{id};
        return v.text;
    }
    static Vals list(const Value& v, int64_t id) {
        if (v.kind != Value::List) throw BadInstance{id};
        return v.items;
    }
    // R must be the record type makeRecord builds for kind, since the cast relies on it. The
    // reference points into the record that *out owns and stays good when that pointer is moved on
    // into a table or an assembly.
    template <class R> R& make(Kind kind, std::unique_ptr<form::Record>* out) {
        *out = form::makeRecord(kind);
        return *static_cast<R*>((*out)->data());
    }
    static void text(char* field, size_t size, std::string_view t) { p21::copyToField(t, field, size); }

    // ---- geometry ----
    void point(const Instance& i, double* x, double* y) const {
        // Parameter 0 is the instance's name and parameter 1 the list of coordinates. Fewer than
        // two coordinates throw; further ones are passed over.
        const Vals v = part(i, "CARTESIAN_POINT");
        const Vals& c = list(arg(v, 1, i.id), i.id);
        *x = num(arg(c, 0, i.id), i.id);
        *y = num(arg(c, 1, i.id), i.id);
    }
    void direction(const Instance& i, double* dx, double* dy) const {
        const Vals v = part(i, "DIRECTION");
        const Vals& c = list(arg(v, 1, i.id), i.id);
        *dx = num(arg(c, 0, i.id), i.id);
        *dy = num(arg(c, 1, i.id), i.id);
        // The ratios in the file need not have length 1, but textFields and arrowBlock reckon with
        // a unit vector: (3, 4) becomes (0.6, 0.8). A zero vector has no direction and is refused.
        const double len = std::hypot(*dx, *dy);
        if (!(len > 0)) throw BadInstance{i.id};
        *dx /= len;
        *dy /= len;
    }
    // AXIS2_PLACEMENT_2D: location and unit direction of its x axis.
    void placement(const Instance& i, double* x, double* y, double* dx, double* dy) const {
        const Vals v = part(i, "AXIS2_PLACEMENT_2D");
        point(at(arg(v, 1, i.id)), x, y);
        *dx = 1;
        *dy = 0;
        // The axis may be omitted, which leaves the direction at (1, 0), an angle of 0. The index
        // check in arg makes v[2] good to use.
        if (arg(v, 2, i.id).kind == Value::Ref) direction(at(v[2]), dx, dy);
    }
    // Degrees in [0, 360), as the records hold them.
    static double normalAngle(double a) {
        // fmod keeps the sign, so -90 stays -90 and then becomes 270, while 450 becomes 90.
        a = std::fmod(a, 360.0);
        if (a < 0) a += 360.0;
        // A tiny negative angle plus 360 can round to 360 itself, which lies outside the range and
        // is folded to 0. The test for 0 also turns -0.0 into 0.0.
        return a >= 360.0 || a == 0 ? 0.0 : a;
    }
    static double angleOf(double dx, double dy) { return normalAngle(std::atan2(dy, dx) * kDegrees); }

    // ---- tables ----
    void tables() {
        // Instances come sorted by number, so counted codes follow the numbers and not the order
        // of the text. This pass also collects the INVISIBILITY lists, which the layers need,
        // hence the second loop for those.
        for (size_t k = 0; k < m_g.instances().size(); ++k) {
            const Instance& i = m_g.instances()[k];
            if (i.name == "DRAUGHTING_PRE_DEFINED_COLOUR") {
                const std::string name = str(arg(params(i), 0, i.id), i.id);
                auto& r = addTable<PreColourRec>(Kind::PreColour, form::preColourCode(name), i);
                text(r.name, sizeof r.name, name);
                // m_last is the code addTable has just entered, which saves looking the name up
                // again.
                m_colours[i.id] = m_last;
            } else if (i.name == "COLOUR_RGB") {
                const Vals v = params(i);
                // The code is worked out before the entry is added: the first user colour gets
                // kFirstUserColour itself, the next one more.
                const int code = form::kFirstUserColour + int(m_c.tables[TableUserColour - 1].size());
                auto& r = addTable<UserColourRec>(Kind::UserColour, code, i);
                // Components are fractions of 1 in the file and 0 to 255 in the record, rounded to
                // the nearest: 0.5 gives 127.5 and so 128.
                auto c = [&](size_t n) { return int(std::lround(num(arg(v, n, i.id), i.id) * 255.0)); };
                r.red = c(1);
                r.green = c(2);
                r.blue = c(3);
                m_colours[i.id] = code;
            } else if (i.name == "DRAUGHTING_PRE_DEFINED_CURVE_FONT") {
                const std::string name = str(arg(params(i), 0, i.id), i.id);
                auto& r = addTable<PreLineTypeRec>(Kind::PreLineType, form::preLineTypeCode(name), i);
                text(r.name, sizeof r.name, name);
                m_lineTypes[i.id] = m_last;
            } else if (i.name == "CURVE_STYLE_FONT") {
                // Visible and invisible lengths in pairs.
                const Vals v = params(i);
                const int code = form::kFirstUserLineType + int(m_c.tables[TableUserLineType - 1].size());
                auto& r = addTable<UserLineTypeRec>(Kind::UserLineType, code, i);
                text(r.name, sizeof r.name, str(arg(v, 0, i.id), i.id));
                const Vals pats = list(arg(v, 1, i.id), i.id);
                // The check must stand before the loop, which fills the fixed pitch array two
                // places for each pattern. segment counts lengths, not pairs, so two patterns add
                // 4 to it.
                if (pats.size() > size_t(kMaxPitches / 2)) throw BadInstance{i.id};
                for (const Value& pv : pats) {
                    const Instance& pat = at(pv);
                    const Vals pp = part(pat, "CURVE_STYLE_FONT_PATTERN");
                    r.pitch[r.segment++] = num(arg(pp, 0, pat.id), pat.id);
                    r.pitch[r.segment++] = num(arg(pp, 1, pat.id), pat.id);
                }
                m_lineTypes[i.id] = code;
            } else if (i.name == "LENGTH_MEASURE_WITH_UNIT") {
                const double w = num(arg(params(i), 0, i.id), i.id);
                int code = form::standardWidthCode(w);
                // The width table mixes standard and user widths, so its size cannot give the next
                // user code and m_userWidths counts those apart. A standard width between two user
                // widths leaves no gap in the user codes.
                if (!code) code = form::kFirstUserWidth + m_userWidths++;
                auto& r = addTable<WidthRec>(Kind::Width, code, i);
                r.width = w;
                m_widths[i.id] = code;
            } else if (i.name == "EXTERNALLY_DEFINED_TEXT_FONT" || i.name == "DRAUGHTING_PRE_DEFINED_TEXT_FONT") {
                const Vals v = params(i);
                // The name stands either as a plain string or wrapped in a typed value, whose
                // first item is then taken.
                const Value& n = arg(v, 0, i.id);
                const std::string name = str(n.kind == Value::Typed ? arg(n.items, 0, i.id) : n, i.id);
                const int code = int(m_c.tables[TableFont - 1].size()) + 1;
                auto& r = addTable<FontRec>(Kind::Font, code, i);
                text(r.name, sizeof r.name, name);
                m_fonts[i.id] = code;
            } else if (i.name == "INVISIBILITY") {
                // The lists name layers and styled items alike; tables and curves look both up
                // here by instance number. An entry that is no reference adds 0, which matches no
                // instance.
                for (const Value& v : list(arg(params(i), 0, i.id), i.id))
                    m_invisible.insert(refOf(v));
            }
        }
        // Layers: assignments in file order, the one that holds placed figures aside.
        for (const Instance& i : m_g.instances()) {
            if (i.name != "PRESENTATION_LAYER_ASSIGNMENT") continue;
            const Vals v = params(i);
            const std::string name = str(arg(v, 0, i.id), i.id);
            int code = 0;
            // A dummy assignment gets code 0 and no table entry, so its items read as layer 0,
            // just like items in no layer at all.
            if (!name.starts_with("$$SXF_dummy")) {
                code = int(m_c.tables[TableLayer - 1].size()) + 1;
                auto& r = addTable<LayerRec>(Kind::Layer, code, i);
                text(r.name, sizeof r.name, name);
                r.lflag = m_invisible.count(i.id) ? 0 : 1;
            }
            // The map is keyed by the item, not by the layer. An item listed twice keeps the
            // assignment with the higher instance number, because later ones overwrite.
            for (const Value& item : list(arg(v, 2, i.id), i.id))
                m_layers[refOf(item)] = code;
        }
    }
    // Enters a record of type R under code, in the table that the kind belongs to. Table types
    // count from 1, hence the index less 1. The record itself stays in place when the entry is
    // moved, so callers fill it through the returned reference.
    template <class R> R& addTable(Kind kind, int code, const Instance& i) {
        // Code 0 stands for "no entry", as in layerOf, so it can never be entered as a code; a
        // name for which the look-up gives 0 fails the read here.
        if (!code) throw BadInstance{i.id};
        TableEntry e;
        e.code = code;
        R& r = make<R>(kind, &e.record);
        m_c.tables[size_t(form::info(kind).type - 1)].push_back(std::move(e));
        m_last = code;
        return r;
    }
    // Unlike layerOf, a reference without an entry is an error: a style must name something tables
    // has entered. The id blamed is that of the instance holding the reference.
    int codeIn(const std::unordered_map<int64_t, int>& m, const Value& v, int64_t id) const {
        auto it = m.find(refOf(v));
        if (it == m.end()) throw BadInstance{id};
        return it->second;
    }
    int layerOf(int64_t id) const {
        auto it = m_layers.find(id);
        return it == m_layers.end() ? 0 : it->second;
    }

    // ---- styles ----
    struct CurveStyle {
        int color = 0, type = 0, width = 0;
    };
    // The first style of a styled item's first presentation style assignment.
    const Instance& firstStyle(const Vals& styled, int64_t id) const {
        const Vals& psas = list(arg(styled, 0, id), id);
        const Instance& psa = at(arg(psas, 0, id));
        const Vals styles = params(psa);
        return at(arg(list(arg(styles, 0, psa.id), psa.id), 0, psa.id));
    }
    // Parameters 1, 2 and 3 are line font, width and colour. All three must be in the maps, so a
    // style with one of them omitted is refused.
    CurveStyle curveStyle(const Instance& cs) const {
        const Vals v = part(cs, "CURVE_STYLE");
        CurveStyle s;
        s.type = codeIn(m_lineTypes, arg(v, 1, cs.id), cs.id);
        s.width = codeIn(m_widths, arg(v, 2, cs.id), cs.id);
        s.color = codeIn(m_colours, arg(v, 3, cs.id), cs.id);
        return s;
    }

    // ---- composite curves ----
    void curves() {
        // The styled item refers to its curve and not the other way round, so this map is built
        // first to answer which style a composite curve has. When several items style one curve,
        // the one with the highest number stands.
        std::unordered_map<int64_t, const Instance*> styledCurve; // curve -> its styled item
        for (const Instance& i : m_g.instances())
            if (m_g.has(i, "STYLED_ITEM") && m_g.has(i, "ANNOTATION_CURVE_OCCURRENCE")) {
                const Vals s = part(i, "STYLED_ITEM");
                styledCurve[refOf(arg(s, 1, i.id))] = &i;
            }
        for (const Instance& i : m_g.instances()) {
            if (i.name != "COMPOSITE_CURVE") continue;
            Assembly a;
            a.code = int(m_c.assemblies[AssemblyCurve - 1].size()) + 1;
            auto& h = make<CurveRec>(Kind::Curve, &a.header);
            // A composite curve that nothing styles counts as visible. With a styled item, that
            // item's number, not the curve's, decides whether it is invisible.
            h.flag = 1;
            if (auto it = styledCurve.find(i.id); it != styledCurve.end()) {
                const Vals s = part(*it->second, "STYLED_ITEM");
                const CurveStyle cs = curveStyle(firstStyle(s, it->second->id));
                h.color = cs.color;
                h.type = cs.type;
                h.line_width = cs.width;
                h.flag = m_invisible.count(it->second->id) ? 0 : 1;
            }
            // The pieces get an empty style and layer 0, since colour, type and width belong to
            // the header here. Pieces of a kind that curveFeature does not know are left out, so
            // an assembly may end up with fewer features than segments.
            for (const Value& seg : list(arg(params(i), 1, i.id), i.id)) {
                const Instance& si = at(seg);
                const Instance& curve = at(arg(part(si, "COMPOSITE_CURVE_SEGMENT"), 2, si.id));
                std::unique_ptr<form::Record> rec;
                if (curveFeature(curve, CurveStyle(), 0, &rec)) a.features.push_back(std::move(rec));
            }
            // area finds the outlines of fills through this map, which is why this pass runs
            // before figures and sheets.
            m_curveCodes[i.id] = a.code;
            m_c.assemblies[AssemblyCurve - 1].push_back(std::move(a));
        }
    }

    // ---- curve features ----
    template <class R> static void attrs(R& r, const CurveStyle& s, int layer) {
        r.layer = layer;
        r.color = s.color;
        r.type = s.type;
        r.line_width = s.width;
    }
    // Appends to both lists and returns the length of xs, which is the number of points as long as
    // the lists come in empty.
    int polylinePoints(const Instance& pl, std::vector<double>* xs, std::vector<double>* ys) const {
        for (const Value& p : list(arg(part(pl, "POLYLINE"), 1, pl.id), pl.id)) {
            double x, y;
            point(at(p), &x, &y);
            xs->push_back(x);
            ys->push_back(y);
        }
        return int(xs->size());
    }
    // CIRCLE: centre, radius and the angle of its placement's x axis.
    void circle(const Instance& c, double* cx, double* cy, double* radius, double* turn) const {
        double dx, dy;
        const Vals v = part(c, "CIRCLE");
        placement(at(arg(v, 1, c.id)), cx, cy, &dx, &dy);
        *radius = num(arg(v, 2, c.id), c.id);
        *turn = angleOf(dx, dy);
    }
    // A line, polyline, circle, arc, ellipse or elliptic arc; false for a curve of another kind
    // (left out).
    bool curveFeature(const Instance& c, const CurveStyle& s, int layer, std::unique_ptr<form::Record>* out) {
        if (c.name == "POLYLINE") {
            auto& r = make<PolylineRec>(Kind::Polyline, out);
            attrs(r, s, layer);
            r.number = polylinePoints(c, &r.x, &r.y);
            return true;
        }
        if (c.name == "CIRCLE") {
            auto& r = make<CircleRec>(Kind::Circle, out);
            attrs(r, s, layer);
            double turn;
            circle(c, &r.center_x, &r.center_y, &r.radius, &turn);
            return true;
        }
        if (c.name == "ELLIPSE") {
            auto& r = make<EllipseRec>(Kind::Ellipse, out);
            attrs(r, s, layer);
            ellipse(c, &r.center_x, &r.center_y, &r.radius_x, &r.radius_y, &r.rotation_angle);
            return true;
        }
        if (c.name == "B_SPLINE_CURVE_WITH_KNOTS") {
            // Control points of joined Bezier segments.
            auto& r = make<SplineRec>(Kind::Spline, out);
            attrs(r, s, layer);
            const Vals v = params(c);
            for (const Value& p : list(arg(v, 2, c.id), c.id)) {
                double x, y;
                point(at(p), &x, &y);
                r.x.push_back(x);
                r.y.push_back(y);
            }
            r.number = int(r.x.size());
            // Parameter 4 tells whether the curve is closed: the value T gives 0, whatever else
            // stands there gives 1.
            r.open_close = arg(v, 4, c.id).kind == Value::Enum && v[4].text == "T" ? 0 : 1;
            return true;
        }
        if (c.name != "TRIMMED_CURVE") return false;
        const Vals v = params(c);
        const Instance& basis = at(arg(v, 1, c.id));
        // T means the arc runs the way its basis curve does, which the arc records below hold as
        // direction 0, and the opposite way as 1.
        const bool sense = arg(v, 4, c.id).kind == Value::Enum && v[4].text == "T";
        if (basis.name == "LINE") {
            auto& r = make<LineRec>(Kind::Line, out);
            attrs(r, s, layer);
            // The trims of a line must be points, whereas those of circles and ellipses below must
            // be numbers in radians. In both cases the first entry of each trim list is the one
            // read.
            trimmedLine(c, &r.start_x, &r.start_y, &r.end_x, &r.end_y);
            return true;
        }
        if (basis.name == "CIRCLE") {
            auto& r = make<ArcRec>(Kind::Arc, out);
            attrs(r, s, layer);
            double turn;
            circle(basis, &r.center_x, &r.center_y, &r.radius, &turn);
            r.direction = sense ? 0 : 1;
            // The trim value counts from the placement's x axis, so the turn is added to get an
            // angle on the sheet: a trim of 1.5707963 with an axis turned by 30 gives 90 + 30 =
            // 120.
            r.start_angle = normalAngle(num(arg(list(arg(v, 2, c.id), c.id), 0, c.id), c.id) * kDegrees + turn);
            r.end_angle = normalAngle(num(arg(list(arg(v, 3, c.id), c.id), 0, c.id), c.id) * kDegrees + turn);
            return true;
        }
        if (basis.name == "ELLIPSE") {
            auto& r = make<EllipseArcRec>(Kind::EllipseArc, out);
            attrs(r, s, layer);
            ellipse(basis, &r.center_x, &r.center_y, &r.radius_x, &r.radius_y, &r.rotation_angle);
            r.direction = sense ? 0 : 1;
            // Parameters are angles of the ellipse's own axes.
            r.start_angle = normalAngle(num(arg(list(arg(v, 2, c.id), c.id), 0, c.id), c.id) * kDegrees);
            r.end_angle = normalAngle(num(arg(list(arg(v, 3, c.id), c.id), 0, c.id), c.id) * kDegrees);
            return true;
        }
        return false;
    }
    // ELLIPSE: centre, the two semi-axes and the angle of the first.
    void ellipse(const Instance& e, double* cx, double* cy, double* rx, double* ry, double* turn) const {
        double dx, dy;
        const Vals v = part(e, "ELLIPSE");
        placement(at(arg(v, 1, e.id)), cx, cy, &dx, &dy);
        *rx = num(arg(v, 2, e.id), e.id);
        *ry = num(arg(v, 3, e.id), e.id);
        *turn = angleOf(dx, dy);
    }

    // ---- texts ----
    // A text literal with its style into the fields of a text record.
    template <class R> void textFields(const Instance& styled, R& r, int* color) {
        const Vals s = part(styled, "STYLED_ITEM");
        const Instance& lit = at(arg(s, 1, styled.id));
        const Vals v = part(lit, "TEXT_LITERAL_WITH_EXTENT");
        const std::string tag = str(arg(v, 0, lit.id), lit.id);
        text(r.str, sizeof r.str, str(arg(v, 1, lit.id), lit.id));
        double px, py, dx, dy;
        placement(at(arg(v, 2, lit.id)), &px, &py, &dx, &dy);
        const Value& path = arg(v, 4, lit.id);
        // A path running down or up is held as 2; left, right or no enumeration at all gives 1.
        r.direct = path.kind == Value::Enum && (path.text == "DOWN" || path.text == "UP") ? 2 : 1;
        r.font = codeIn(m_fonts, arg(v, 5, lit.id), lit.id);
        const Vals ext = params(at(arg(v, 6, lit.id)));
        r.width = num(arg(ext, 1, lit.id), lit.id);
        r.height = num(arg(ext, 2, lit.id), lit.id);
        r.angle = angleOf(dx, dy);
        // "$$SXF_<row> <column>": the base point of the record.
        int row = 0, column = 1;
        double offset = -0.5;
        const std::string_view t = std::string_view(tag).substr(tag.starts_with("$$SXF_") ? 6 : 0);
        for (const TextRow& tr : kTextRows)
            if (t.starts_with(tr.name)) {
                row = tr.row;
                offset = tr.offset;
            }
        for (int k = 0; k < 3; ++k)
            if (t.ends_with(kTextColumns[k])) column = k + 1;
        // Rows count from 0 and columns from 1: row 1 with the second column gives 1 * 3 + 2 = 5.
        r.b_pnt = row * 3 + column;
        // Shifts the point by offset times the height along the text's own upward axis, (-dy, dx).
        // For a level text of height 10 and offset -0.5, x stays and y goes down by 5.
        r.text_x = px - dy * offset * r.height;
        r.text_y = py + dx * offset * r.height;
        // Style: colour, box slant and spacing.
        const Instance& ts = firstStyle(s, styled.id);
        const Vals base = part(ts, "TEXT_STYLE");
        // The text style's parameter 1 leads to a second style instance, whose parameter 0 is the
        // colour.
        const Instance& fontStyle = at(arg(base, 1, ts.id));
        *color = codeIn(m_colours, arg(params(fontStyle), 0, fontStyle.id), fontStyle.id);
        // Slant and spacing stand in optional parts of the style. They are therefore asked for
        // with m_g.part, which answers false, and not with the throwing part; without them the
        // zeros stay.
        r.slant = 0;
        r.spc = 0;
        Vals box;
        if (m_g.part(ts, "TEXT_STYLE_WITH_BOX_CHARACTERISTICS", &box))
            for (const Value& c : list(arg(box, 0, ts.id), ts.id))
                if (c.kind == Value::Typed && c.text == "BOX_SLANT_ANGLE")
                    r.slant = num(arg(c.items, 0, ts.id), ts.id) * kDegrees;
        Vals spacing;
        if (m_g.part(ts, "TEXT_STYLE_WITH_SPACING", &spacing)) r.spc = num(arg(spacing, 0, ts.id), ts.id);
    }

    // ---- dimensions and labels ----
    struct Members {
        const Instance* curve = nullptr; // dimension or leader curve
        const Instance* text = nullptr;
        std::array<const Instance*, 2> projections{}; // extension lines 1 and 2
        const Instance* origin = nullptr;
        const Instance* target = nullptr;
        const Instance* leaderEnd = nullptr;
        const Instance* circle = nullptr; // of a balloon
    };
    // Tests the special kinds of curve before ANNOTATION_CURVE_OCCURRENCE, since one complex
    // instance may carry both; a curve left for that last test is taken as the balloon's circle.
    // Of several curves, texts, circles or extension lines for one side the first counts, of
    // terminators the last.
    Members members(const Instance& callout) const {
        Members m;
        for (const Value& v : list(arg(part(callout, "DRAUGHTING_CALLOUT"), 0, callout.id), callout.id)) {
            const Instance& e = at(v);
            if (m_g.has(e, "DIMENSION_CURVE") || m_g.has(e, "LEADER_CURVE")) {
                if (!m.curve) m.curve = &e;
            } else if (m_g.has(e, "PROJECTION_CURVE")) {
                // "$$SXF_prj_1" / "$$SXF_prj_2" name the side; unnamed ones fill the free side.
                Vals item;
                const bool named = m_g.part(e, "REPRESENTATION_ITEM", &item) && !item.empty() &&
                                   item[0].kind == Value::String && item[0].text.starts_with("$$SXF_prj_");
                // A name ending in "_2" gives index 1, another tagged name index 0. Two unnamed
                // lines get 0 and then 1; an unnamed line after a tagged "_2" gets 0.
                const size_t side = named ? (item[0].text.ends_with("_2") ? 1 : 0) : (m.projections[0] ? 1 : 0);
                if (!m.projections[side]) m.projections[side] = &e;
            } else if (m_g.has(e, "ANNOTATION_TEXT_OCCURRENCE")) {
                if (!m.text) m.text = &e;
            } else if (m_g.has(e, "DIMENSION_CURVE_TERMINATOR")) {
                // Parameter 0 gives the role of the mark; anything but ORIGIN counts as the
                // target.
                const Vals t = part(e, "DIMENSION_CURVE_TERMINATOR");
                (arg(t, 0, e.id).text == "ORIGIN" ? m.origin : m.target) = &e;
            } else if (m_g.has(e, "LEADER_TERMINATOR")) {
                m.leaderEnd = &e;
            } else if (m_g.has(e, "ANNOTATION_CURVE_OCCURRENCE")) {
                if (!m.circle) m.circle = &e;
            }
        }
        // The curve is the one piece a callout cannot lack: the dimension's style, layer and
        // geometry are all read from it.
        if (!m.curve) throw BadInstance{callout.id};
        return m;
    }
    // The geometry of a styled curve with its style.
    const Instance& styledGeometry(const Instance& styled, CurveStyle* s) const {
        const Vals v = part(styled, "STYLED_ITEM");
        *s = curveStyle(firstStyle(v, styled.id));
        return at(arg(v, 1, styled.id));
    }
    void trimmedLine(const Instance& c, double* x0, double* y0, double* x1, double* y1, double* bx = nullptr,
                     double* by = nullptr) const {
        const Vals v = part(c, "TRIMMED_CURVE");
        point(at(arg(list(arg(v, 2, c.id), c.id), 0, c.id)), x0, y0);
        point(at(arg(list(arg(v, 3, c.id), c.id), 0, c.id)), x1, y1);
        // The basis line's own point is read on request, and bx and by must then be given
        // together. projection uses it as the third point of an extension line.
        if (bx) point(at(arg(params(at(arg(v, 1, c.id))), 1, c.id)), bx, by);
    }
    // A terminator symbol: its code, placement and scale.
    void arrow(const Instance* t, int* code, double* x, double* y, double* r, double* dx, double* dy) const {
        *code = 0;
        *x = *y = *r = *dx = *dy = 0;
        // The outputs have been set to zero above, so a missing terminator yields code 0 and a
        // mark of no size at the origin.
        if (!t) return;
        const Instance& sym = at(arg(part(*t, "STYLED_ITEM"), 1, t->id));
        const Vals v = params(sym);
        const std::string name = str(arg(params(at(arg(v, 1, sym.id))), 0, sym.id), sym.id);
        // The code is the place in kTerminators counted from 1. A name not in it leaves 0, though
        // position and scale are still read.
        for (int k = 0; k < kTerminatorCount; ++k)
            if (name == kTerminators[k]) *code = k + 1;
        const Instance& target = at(arg(v, 2, sym.id));
        const Vals tv = params(target);
        placement(at(arg(tv, 1, target.id)), x, y, dx, dy);
        *r = num(arg(tv, 2, target.id), target.id);
    }

    // Builds the record from the dimension line outwards: its two ends give the direction, this
    // gives the steps for extension lines that are not drawn, and each end serves as the "other
    // end" for the arrow opposite.
    void linearDim(const Instance& callout, std::unique_ptr<form::Record>* out) {
        const Members m = members(callout);
        CurveStyle s;
        const Instance& line = styledGeometry(*m.curve, &s);
        auto& r = make<LinearDimRec>(Kind::LinearDim, out);
        attrs(r, s, layerOf(m.curve->id));
        trimmedLine(line, &r.sun_x1, &r.sun_y1, &r.sun_x2, &r.sun_y2);
        double ux = r.sun_x2 - r.sun_x1, uy = r.sun_y2 - r.sun_y1;
        const double len = std::hypot(ux, uy);
        // A line of no length leaves the direction at (0, 0). The extension points computed below
        // then all fall on the end point, and no division by zero takes place.
        if (len > 0) {
            ux /= len;
            uy /= len;
        }
        // Extension lines: drawn ones from their curves, the others at fixed steps across the line.
        auto ext = [&](ExtLine& e, size_t k, double sx, double sy) {
            if (projection(e, m.projections[k])) return;
            e.flg = 0;
            // (nx, ny) is the line's direction turned left by 90 degrees. For a line from (0, 0)
            // to (10, 0) it is (0, 1), and the first end gets the points (0, -3), (0, -2) and (0,
            // 1).
            const double nx = -uy, ny = ux;
            e.ho0_x = sx - 3 * nx;
            e.ho0_y = sy - 3 * ny;
            e.ho1_x = sx - 2 * nx;
            e.ho1_y = sy - 2 * ny;
            e.ho2_x = sx + nx;
            e.ho2_y = sy + ny;
        };
        ext(r.ext1, 0, r.sun_x1, r.sun_y1);
        ext(r.ext2, 1, r.sun_x2, r.sun_y2);
        // The origin mark sits at the first end and the target mark at the second, so each is
        // given the opposite end to compare its direction with.
        arrowBlock(r.arr1, m.origin, r.sun_x2, r.sun_y2);
        arrowBlock(r.arr2, m.target, r.sun_x1, r.sun_y1);
        dimText(m.text, r.text);
    }
    // An arrow block; (ox, oy) is the other end of what the arrow ends.
    void arrowBlock(Arrow& a, const Instance* t, double ox, double oy) const {
        double dx, dy;
        // Example for code2: a mark at (0, 0) pointing along (-1, 0) with the other end at (10, 0)
        // gives a product of -10, so it points away and the code is 1. Pointing along (1, 0) it
        // would be 2.
        arrow(t, &a.code1, &a.x, &a.y, &a.r, &dx, &dy);
        // 1: the mark points away from the other end (inside), 2: towards it (outside)
        a.code2 = t ? ((ox - a.x) * dx + (oy - a.y) * dy <= 0 ? 1 : 2) : 0;
    }
    // A drawn extension line; false (and nothing set) for none.
    bool projection(ExtLine& e, const Instance* proj) const {
        if (!proj) return false;
        CurveStyle ps;
        const Instance& pc = styledGeometry(*proj, &ps);
        e.flg = 1;
        // The two trim points are the drawn ends, ho1 and ho2; ho0 is the point the basis line
        // starts from, which need not lie on the drawn piece.
        trimmedLine(pc, &e.ho1_x, &e.ho1_y, &e.ho2_x, &e.ho2_y, &e.ho0_x, &e.ho0_y);
        return true;
    }
    // Radius and diameter dimensions: a dimension line with one or two arrows.
    template <class R> R& lineDim(const Instance& callout, Kind kind, std::unique_ptr<form::Record>* out, Members* m) {
        *m = members(callout);
        CurveStyle s;
        const Instance& line = styledGeometry(*m->curve, &s);
        auto& r = make<R>(kind, out);
        attrs(r, s, layerOf(m->curve->id));
        trimmedLine(line, &r.sun_x1, &r.sun_y1, &r.sun_x2, &r.sun_y2);
        dimText(m->text, r.text);
        return r;
    }
    void radiusDim(const Instance& callout, std::unique_ptr<form::Record>* out) {
        Members m;
        auto& r = lineDim<RadiusDimRec>(callout, Kind::RadiusDim, out, &m);
        // A radius has one mark, the target, at the line's second end; it is compared with the
        // first.
        arrowBlock(r.arr, m.target, r.sun_x1, r.sun_y1);
    }
    void diameterDim(const Instance& callout, std::unique_ptr<form::Record>* out) {
        Members m;
        auto& r = lineDim<DiameterDimRec>(callout, Kind::DiameterDim, out, &m);
        arrowBlock(r.arr1, m.origin, r.sun_x2, r.sun_y2);
        arrowBlock(r.arr2, m.target, r.sun_x1, r.sun_y1);
    }
    // An angular dimension: its curve an arc of a circle about the vertex.
    void angularDim(const Instance& callout, std::unique_ptr<form::Record>* out) {
        const Members m = members(callout);
        CurveStyle s;
        const Instance& arc = styledGeometry(*m.curve, &s);
        auto& r = make<AngularDimRec>(Kind::AngularDim, out);
        attrs(r, s, layerOf(m.curve->id));
        const Vals v = part(arc, "TRIMMED_CURVE");
        double turn;
        // circle throws unless the basis is a CIRCLE, so an angular dimension on another kind of
        // curve is refused.
        circle(at(arg(v, 1, arc.id)), &r.center_x, &r.center_y, &r.radius, &turn);
        r.angle0 = normalAngle(num(arg(list(arg(v, 2, arc.id), arc.id), 0, arc.id), arc.id) * kDegrees + turn);
        r.angle1 = normalAngle(num(arg(list(arg(v, 3, arc.id), arc.id), 0, arc.id), arc.id) * kDegrees + turn);
        // The results are not needed: without a drawn line the block stays as the new record has
        // it, since the fixed steps of linearDim are worked out from a straight dimension line.
        projection(r.ext1, m.projections[0]);
        projection(r.ext2, m.projections[1]);
        // Back to radians, to find the two ends of the arc. The mark of angle0's end is compared
        // with the point at angle1 and the other way round, as in the straight dimensions.
        const double a0 = r.angle0 / kDegrees, a1 = r.angle1 / kDegrees;
        arrowBlock(r.arr1, m.origin, r.center_x + r.radius * std::cos(a1), r.center_y + r.radius * std::sin(a1));
        arrowBlock(r.arr2, m.target, r.center_x + r.radius * std::cos(a0), r.center_y + r.radius * std::sin(a0));
        dimText(m.text, r.text);
    }
    void dimText(const Instance* t, DimText& d) {
        if (!t) {
            // No text: as the feature-comment form writes it.
            d.font = -1;
            d.b_pnt = 1;
            d.direct = 1;
            return;
        }
        int color = 0;
        // The text's colour must be a known one for the read to succeed, but it goes no further
        // than this variable.
        textFields(*t, d, &color);
        d.flg = 1;
    }

    void balloon(const Instance& callout, std::unique_ptr<form::Record>* out) {
        const Members m = members(callout);
        // The circle is optional to members but makes the balloon, so its absence is an error
        // here.
        if (!m.circle) throw BadInstance{callout.id};
        CurveStyle s;
        const Instance& pl = styledGeometry(*m.curve, &s);
        auto& r = make<BalloonRec>(Kind::Balloon, out);
        attrs(r, s, layerOf(m.curve->id));
        r.vertex_number = polylinePoints(pl, &r.vertex_x, &r.vertex_y);
        CurveStyle cs;
        double turn;
        circle(styledGeometry(*m.circle, &cs), &r.center_x, &r.center_y, &r.radius, &turn);
        double x, y, dx, dy;
        // Code and scale of the leader's mark are kept; its place and direction are read and
        // dropped.
        arrow(m.leaderEnd, &r.arr_code, &x, &y, &r.arr_r, &dx, &dy);
        dimText(m.text, r.text);
    }
    // Labels and balloons are the same kind of callout; the name in the REPRESENTATION_ITEM part
    // tells them apart. A callout without that part, or with another name, is a label.
    void label(const Instance& callout, std::unique_ptr<form::Record>* out) {
        Vals item;
        if (m_g.part(callout, "REPRESENTATION_ITEM", &item) && !item.empty() && item[0].kind == Value::String &&
            item[0].text == kBalloonTag)
            return balloon(callout, out);
        const Members m = members(callout);
        CurveStyle s;
        const Instance& pl = styledGeometry(*m.curve, &s);
        auto& r = make<LabelRec>(Kind::Label, out);
        attrs(r, s, layerOf(m.curve->id));
        r.vertex_number = polylinePoints(pl, &r.vertex_x, &r.vertex_y);
        double x, y, dx, dy;
        arrow(m.leaderEnd, &r.arr_code, &x, &y, &r.arr_r, &dx, &dy);
        dimText(m.text, r.text);
    }

    // ---- areas ----
    void area(const Instance& occ, std::unique_ptr<form::Record>* out) {
        const Vals s = part(occ, "STYLED_ITEM");
        const Instance& fill = at(arg(s, 1, occ.id));
        // The list returned is a copy whose life the reference extends to the end of the method.
        const Vals& bounds = list(arg(params(fill), 1, fill.id), fill.id);
        int outer = 0;
        std::vector<int> holes;
        // The first boundary is the outline, the others are holes: for curves with codes 4, 7 and
        // 9, out_id is 4, in_id holds 7 and 9, and number is 2. A boundary that is no composite
        // curve has no code and throws.
        for (size_t k = 0; k < bounds.size(); ++k) {
            const int code = codeIn(m_curveCodes, bounds[k], fill.id);
            (k == 0 ? outer : holes.emplace_back()) = code;
        }
        const Instance& fas = firstStyle(s, occ.id);
        const Vals& styles = list(arg(part(fas, "FILL_AREA_STYLE"), 1, fas.id), fas.id);
        // The first style decides which kind of fill is made, and the rest of the list is read in
        // the light of it: as a colour beside tiles, as further families of a hatching.
        const Instance& first = at(arg(styles, 0, fas.id));
        const int layer = layerOf(occ.id);
        // Generic because the four fill records are separate types that have these fields in
        // common.
        auto fillOut = [&](auto& r) {
            r.layer = layer;
            r.out_id = outer;
            r.in_id = holes;
            r.number = int(holes.size());
        };
        if (first.name == "FILL_AREA_STYLE_TILES") {
            auto& r = make<FillTilesRec>(Kind::FillTiles, out);
            fillOut(r);
            const Instance& tile = at(arg(list(arg(params(first), 2, first.id), first.id), 0, first.id));
            const Vals tv = params(tile);
            const Value& id = arg(tv, 0, tile.id);
            text(r.name, sizeof r.name, str(id.kind == Value::Typed ? arg(id.items, 0, tile.id) : id, tile.id));
            // The colour of a tile pattern is a style of its own in the same list, so the list is
            // searched for it; the last one found stands.
            for (const Value& st : styles)
                if (const Instance& c = at(st); c.name == "FILL_AREA_STYLE_COLOUR")
                    r.color = codeIn(m_colours, arg(params(c), 1, c.id), c.id);
        } else if (first.name == "EXTERNALLY_DEFINED_HATCH_STYLE") {
            auto& r = make<ExHatchRec>(Kind::ExHatch, out);
            fillOut(r);
            const Vals fv = params(first);
            const Value& id = arg(fv, 0, first.id);
            text(r.name, sizeof r.name, str(id.kind == Value::Typed ? arg(id.items, 0, first.id) : id, first.id));
        } else if (first.name == "FILL_AREA_STYLE_COLOUR") {
            auto& r = make<FillColourRec>(Kind::FillColour, out);
            fillOut(r);
            r.color = codeIn(m_colours, arg(params(first), 1, first.id), first.id);
        } else if (first.name == "FILL_AREA_STYLE_HATCHING") {
            auto& r = make<FillHatchRec>(Kind::FillHatch, out);
            fillOut(r);
            // Must come before the loop, which writes one place of each fixed array per style.
            if (styles.size() > size_t(kMaxHatchFamilies)) throw BadInstance{fas.id};
            r.hatch_number = int(styles.size());
            // The families stand in the style in the reverse of their record order.
            for (size_t k = 0; k < styles.size(); ++k) {
                // With three styles, k = 0 takes the third, k = 1 the second and k = 2 the first.
                const Instance& h = at(styles[styles.size() - 1 - k]);
                const Vals hv = part(h, "FILL_AREA_STYLE_HATCHING");
                const CurveStyle cs = curveStyle(at(arg(hv, 1, h.id)));
                r.hatch_color[k] = cs.color;
                r.hatch_type[k] = cs.type;
                r.hatch_line_width[k] = cs.width;
                // The spacing is the length of the repeat vector: parameter 2 of the hatching
                // leads to the repeat factor, its parameter 1 to the vector, whose parameter 2 is
                // the length.
                const Instance& rep = at(arg(hv, 2, h.id));
                const Instance& vec = at(arg(params(rep), 1, rep.id));
                r.hatch_spacing[k] = num(arg(params(vec), 2, vec.id), vec.id);
                point(at(arg(hv, 3, h.id)), &r.hatch_start_x[k], &r.hatch_start_y[k]);
                r.hatch_angle[k] = num(arg(hv, 5, h.id), h.id) * kDegrees;
            }
        } else {
            // Another kind of style leaves no record, and items then leaves the area out instead
            // of failing.
            out->reset();
        }
    }

    // ---- point markers and outside symbols ----
    // The place, turn and scale of a defined symbol's target (v: the symbol's parameters).
    void symbolPlace(const Vals& v, int64_t id, double* x, double* y, double* angle, double* scale) const {
        const Instance& target = at(arg(v, 2, id));
        const Vals tv = params(target);
        double dx, dy;
        placement(at(arg(tv, 1, target.id)), x, y, &dx, &dy);
        *angle = angleOf(dx, dy);
        *scale = num(arg(tv, 2, target.id), target.id);
    }
    // The colour code of a symbol occurrence's style (s: its styled-item part).
    int symbolColour(const Vals& s, int64_t id) const {
        // The way runs from the occurrence's first style to parameter 1 of its SYMBOL_STYLE part,
        // and on to an instance whose parameter 0 is the colour.
        const Instance& style = firstStyle(s, id);
        const Instance& colour = at(arg(part(style, "SYMBOL_STYLE"), 1, style.id));
        return codeIn(m_colours, arg(params(colour), 0, colour.id), colour.id);
    }
    void exSymbol(const Instance& occ, const Vals& s, const Vals& v, const Instance& symbol,
                  std::unique_ptr<form::Record>* out) {
        auto& r = make<ExSymbolRec>(Kind::ExSymbol, out);
        r.layer = layerOf(occ.id);
        const Vals sv = params(symbol);
        const Value& id = arg(sv, 0, symbol.id);
        text(r.name, sizeof r.name, str(id.kind == Value::Typed ? arg(id.items, 0, symbol.id) : id, symbol.id));
        symbolPlace(v, symbol.id, &r.start_x, &r.start_y, &r.rotate_angle, &r.scale);
        r.color = symbolColour(s, occ.id);
        // The occurrence's own name carries the flag: 1 if it equals kColourTag, 0 for any other
        // name or when the part is absent.
        Vals item;
        r.color_flag = m_g.part(occ, "REPRESENTATION_ITEM", &item) && !item.empty() &&
                       item[0].kind == Value::String && item[0].text == kColourTag;
    }
    // Sorts symbols into outside symbols and point markers. The early returns leave *out empty, so
    // items skips a symbol of another kind or an unknown marker name without an error; missing
    // parameters still throw.
    void pointMarker(const Instance& occ, std::unique_ptr<form::Record>* out) {
        const Vals s = part(occ, "STYLED_ITEM");
        const Instance& sym = at(arg(s, 1, occ.id));
        if (sym.name != "DEFINED_SYMBOL") return;
        const Vals v = params(sym);
        const Instance& marker = at(arg(v, 1, sym.id));
        if (marker.name == "EXTERNALLY_DEFINED_SYMBOL") return exSymbol(occ, s, v, marker, out);
        if (marker.name != "PRE_DEFINED_POINT_MARKER_SYMBOL") return;
        const std::string name = str(arg(params(marker), 0, marker.id), marker.id);
        int code = 0;
        // The marker code is the place in kMarkers counted from 1.
        for (int k = 0; k < kMarkerCount; ++k)
            if (name == kMarkers[k]) code = k + 1;
        if (!code) return;
        auto& r = make<PointMarkerRec>(Kind::PointMarker, out);
        r.layer = layerOf(occ.id);
        r.marker_code = code;
        symbolPlace(v, sym.id, &r.start_x, &r.start_y, &r.rotate_angle, &r.scale);
        r.color = symbolColour(s, occ.id);
    }

    // ---- figures ----
    static std::string figureName(const std::string& full, int* flag) {
        *flag = 0;
        if (!full.starts_with("$$SXF_")) return full;
        // The search starts behind the six characters of "$$SXF_", and the next underscore ends
        // the tag: "$$SXF_X_a_b" has the tag "X" and the name "a_b". A tag not in kFigureTags is
        // still cut off, with the flag at 0. Without a closing underscore the full name is kept.
        const size_t end = full.find('_', 6);
        if (end == std::string::npos) return full;
        const std::string_view tag = std::string_view(full).substr(6, end - 6);
        for (const FigureTag& t : kFigureTags)
            if (tag == t.tag) *flag = t.flag;
        return full.substr(end + 1);
    }
    void figures() {
        for (const Instance& i : m_g.instances()) {
            if (i.name != "DRAUGHTING_SUBFIGURE_REPRESENTATION") continue;
            const Vals v = params(i);
            Assembly a;
            a.code = int(m_c.assemblies[AssemblyFigure - 1].size()) + 1;
            auto& h = make<FigureRec>(Kind::Figure, &a.header);
            const std::string name = figureName(str(arg(v, 0, i.id), i.id), &h.flag);
            text(h.name, sizeof h.name, name);
            // Keeps the name without its tag, untrimmed by the record's field, for the placements
            // sfigLocate meets.
            m_figureNames[i.id] = name;
            items(list(arg(v, 1, i.id), i.id), a);
            m_c.assemblies[AssemblyFigure - 1].push_back(std::move(a));
        }
    }
    void sfigLocate(const Instance& occ, std::unique_ptr<form::Record>* out) {
        // The chain from a placement to its figure: the styled item's parameter 1 is the mapped
        // item, whose parameter 0 is a map, whose parameter 1 is the figure's representation.
        const Instance& mapped = at(arg(part(occ, "STYLED_ITEM"), 1, occ.id));
        const Vals mv = part(mapped, "MAPPED_ITEM");
        const Instance& map = at(arg(mv, 0, mapped.id));
        const int64_t rep = refOf(arg(params(map), 1, map.id));
        auto it = m_figureNames.find(rep);
        // Figures are mapped by instance number, so a figure may place one with a higher number
        // that has no name yet. The name is then worked out here in the same way; the flag goes
        // unused, as figures sets it on the header.
        if (it == m_figureNames.end()) {
            int flag;
            m_figureNames[rep] = figureName(str(arg(params(at(rep)), 0, rep), rep), &flag);
            it = m_figureNames.find(rep);
        }
        auto& r = make<SfigLocateRec>(Kind::SfigLocate, out);
        r.layer = layerOf(occ.id);
        text(r.name, sizeof r.name, it->second);
        const Instance& target = at(arg(mv, 1, mapped.id));
        const Vals tv = params(target);
        double dx, dy;
        placement(at(arg(tv, 1, target.id)), &r.x, &r.y, &dx, &dy);
        r.rotation_angle = angleOf(dx, dy);
        // The target's parameters 2 and 3 are the scales along the two axes, kept apart so that a
        // figure may be stretched.
        r.ratio_x = num(arg(tv, 2, target.id), target.id);
        r.ratio_y = num(arg(tv, 3, target.id), target.id);
    }

    // ---- sheet ----
    void sheets() {
        // Size, title and revision usage refer to the sheet or its revision and not the reverse,
        // and may have higher numbers. All of them are therefore gathered before the first sheet
        // is built.
        std::unordered_map<int64_t, const Instance*> sizes;
        // A drawing title's text names the sheet: revision -> title, sheet -> revision.
        std::unordered_map<int64_t, std::string> titles;
        std::unordered_map<int64_t, int64_t> revisions;
        for (const Instance& i : m_g.instances())
            if (i.name == "PRESENTATION_SIZE") {
                const Vals v = params(i);
                sizes[refOf(arg(v, 0, i.id))] = &at(arg(v, 1, i.id));
            } else if (i.name == "DRAUGHTING_TITLE") {
                const Vals v = params(i);
                const std::string t = str(arg(v, 2, i.id), i.id);
                // A title of nothing but blanks is passed over, so that the sheet falls back on
                // its own name.
                if (t.find_first_not_of(' ') == std::string::npos) continue;
                for (const Value& r : list(arg(v, 0, i.id), i.id))
                    titles[refOf(r)] = t;
            } else if (i.name == "DRAWING_SHEET_REVISION_USAGE") {
                const Vals v = params(i);
                revisions[refOf(arg(v, 0, i.id))] = refOf(arg(v, 1, i.id));
            }
        for (const Instance& i : m_g.instances()) {
            if (i.name != "DRAWING_SHEET_REVISION") continue;
            const Vals v = params(i);
            Assembly a;
            a.code = int(m_c.assemblies[AssemblySheet - 1].size()) + 1;
            auto& h = make<SheetRec>(Kind::Sheet, &a.header);
            // The name gives the paper: "A<n>_horizontal" / "A<n>_vertical", else a free size.
            const std::string name = str(arg(v, 0, i.id), i.id);
            // Two steps lead from sheet to revision to title; if either is missing, the name of
            // the sheet instance is used.
            const auto title = revisions.count(i.id) ? titles.find(revisions[i.id]) : titles.end();
            text(h.name, sizeof h.name, title != titles.end() ? title->second : name);
            // 9 stands for a free size and remains unless the name starts with A and a digit from
            // 0 to 4. "A3_horizontal" gives type 3 and orient 1, "A1_vertical" type 1 and orient
            // 0.
            h.type = 9;
            if (name.size() >= 2 && name[0] == 'A' && name[1] >= '0' && name[1] <= '4') h.type = name[1] - '0';
            h.orient = name.find("vertical") != std::string::npos ? 0 : 1;
            // A sheet without a PRESENTATION_SIZE leaves x and y as the new record has them. The
            // record holds whole numbers, so 419.6 becomes 420.
            if (auto it = sizes.find(i.id); it != sizes.end()) {
                const Vals b = part(*it->second, "PLANAR_BOX");
                h.x = int(std::lround(num(arg(b, 1, it->second->id), it->second->id)));
                h.y = int(std::lround(num(arg(b, 2, it->second->id), it->second->id)));
            }
            items(list(arg(v, 1, i.id), i.id), a);
            m_c.assemblies[AssemblySheet - 1].push_back(std::move(a));
        }
    }

    // The features of an assembly from its items; items of kinds not mapped are left out.
    void items(const Vals& list, Assembly& a) {
        for (const Value& v : list) {
            const Instance& i = at(v);
            std::unique_ptr<form::Record> rec;
            if (m_g.has(i, "LINEAR_DIMENSION")) {
                linearDim(i, &rec);
            } else if (m_g.has(i, "RADIUS_DIMENSION")) {
                radiusDim(i, &rec);
            } else if (m_g.has(i, "DIAMETER_DIMENSION")) {
                diameterDim(i, &rec);
            } else if (m_g.has(i, "ANGULAR_DIMENSION")) {
                angularDim(i, &rec);
            } else if (m_g.has(i, "LEADER_DIRECTED_CALLOUT")) {
                label(i, &rec);
            } else if (m_g.has(i, "ANNOTATION_SUBFIGURE_OCCURRENCE")) {
                sfigLocate(i, &rec);
            } else if (m_g.has(i, "ANNOTATION_FILL_AREA_OCCURRENCE")) {
                area(i, &rec);
            } else if (m_g.has(i, "ANNOTATION_SYMBOL_OCCURRENCE")) {
                pointMarker(i, &rec);
            } else if (m_g.has(i, "ANNOTATION_TEXT_OCCURRENCE")) {
                auto& r = make<TextRec>(Kind::Text, &rec);
                r.layer = layerOf(i.id);
                textFields(i, r, &r.color);
            } else if (m_g.has(i, "ANNOTATION_CURVE_OCCURRENCE")) {
                CurveStyle s;
                const Instance& c = styledGeometry(i, &s);
                if (!curveFeature(c, s, layerOf(i.id), &rec)) rec.reset();
            }
            if (rec) a.features.push_back(std::move(rec));
        }
    }

    // Both are borrowed from mapGraph's caller. The maps below hold numbers and copies, not
    // pointers into Contents.
    const Graph& m_g;
    Contents& m_c;
    // m_last is the code of the newest table entry, m_userWidths the number of widths given a user
    // code so far.
    int m_last = 0, m_userWidths = 0;
    std::unordered_map<int64_t, int> m_colours, m_lineTypes, m_widths, m_fonts, m_layers, m_curveCodes;
    std::unordered_set<int64_t> m_invisible;
    // Keyed by the number of the figure's representation, the one a placement's map refers to.
    std::unordered_map<int64_t, std::string> m_figureNames;
};

} // namespace

// Returns 0 or an error code, with the instance at fault in *where. The check for loose items
// comes before the mapping, so that failure leaves *out untouched; a BadInstance in the middle of
// a run leaves it partly filled.
int mapGraph(const Graph& graph, Contents* out, std::string* where) {
    // Every drawn item must be held by something: a sheet, a figure, a callout or a list.
    for (size_t k = 0; k < graph.instances().size(); ++k) {
        const Instance& i = graph.instances()[k];
        // A reference from any instance counts as holding the item, be it a sheet or just a layer
        // assignment.
        if (!graph.referenced(k) && graph.has(i, "STYLED_ITEM")) {
            *where = "#" + std::to_string(i.id);
            return ErrUnreferenced;
        }
    }
    try {
        Mapper(graph, *out).run();
    } catch (const BadInstance& b) {
        *where = "#" + std::to_string(b.id);
        return ErrInstance;
    }
    return 0;
}

} // namespace sxf::ap202
