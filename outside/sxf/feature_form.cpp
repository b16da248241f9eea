/*
 * Reads and writes the feature instances that SXF keeps inside comment blocks, translating between
 * their text and C++ records. The fields() templates list each record's arguments once and take
 * either an ArgReader, which fills the record, or an ArgWriter, which checks it and appends text,
 * so the two directions cannot drift apart. parseBlock() drives reading: it looks up the instance
 * name, makes a record and runs the reader for its kind. enterTable() drives writing of table
 * records: check, choose a code, write, then store and mark the code in DefinedCodes, against
 * which later instances are checked. Records come from a pool shared by the whole process and
 * guarded by a mutex.
 */
#include "outside/sxf/feature_form.h"

#include "outside/sxf/sxf_records.h"

#include <QDateTime>
#include <QString>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <iterator>
#include <mutex>

namespace sxf::form {

using p21::Error;

namespace {

// info() indexes this array with the Kind value, so the rows must stand in the order of the
// enumeration. Table and assembly rows have no handed name, which is why byHandedName() looks at
// the category as well.
const KindInfo kInfos[] = {
    {Kind::Layer, "layer_feature", "", Category::Table, TableLayer, true},
    {Kind::PreColour, "pre_defined_colour_feature", "", Category::Table, TablePreColour, true},
    {Kind::UserColour, "user_defined_colour_feature", "", Category::Table, TableUserColour, true},
    {Kind::PreLineType, "pre_defined_font_feature", "", Category::Table, TablePreLineType, true},
    {Kind::UserLineType, "user_defined_font_feature", "", Category::Table, TableUserLineType, true},
    {Kind::Width, "width_feature", "", Category::Table, TableWidth, true},
    {Kind::Font, "text_font_feature", "", Category::Table, TableFont, true},
    {Kind::Sheet, "drawing_sheet_feature", "", Category::Assembly, AssemblySheet, true},
    {Kind::Figure, "sfig_org_feature", "", Category::Assembly, AssemblyFigure, true},
    {Kind::Curve, "composite_curve_org_feature", "", Category::Assembly, AssemblyCurve, true},
    {Kind::PointMarker, "point_marker_feature", "POINT_MARKER", Category::Feature, 0, true},
    {Kind::Line, "line_feature", "LINE", Category::Feature, 0, true},
    {Kind::Polyline, "polyline_feature", "POLYLINE", Category::Feature, 0, true},
    {Kind::Circle, "circle_feature", "CIRCLE", Category::Feature, 0, true},
    {Kind::Arc, "arc_feature", "ARC", Category::Feature, 0, true},
    {Kind::Ellipse, "ellipse_feature", "ELLIPSE", Category::Feature, 0, true},
    {Kind::EllipseArc, "ellipse_arc_feature", "ELLIPSE_ARC", Category::Feature, 0, true},
    {Kind::Text, "text_string_feature", "TEXT", Category::Feature, 0, true},
    {Kind::Spline, "spline_feature", "SPLINE", Category::Feature, 0, true},
    {Kind::LinearDim, "linear_dim_feature", "LINEAR_DIMENSION", Category::Feature, 0, true},
    {Kind::AngularDim, "angular_dim_feature", "ANGULAR_DIMENSION", Category::Feature, 0, true},
    {Kind::RadiusDim, "radius_dim_feature", "RADIUS_DIMENSION", Category::Feature, 0, true},
    {Kind::DiameterDim, "diameter_dim_feature", "DIAMETER_DIMENSION", Category::Feature, 0, true},
    {Kind::Label, "label_feature", "LABEL", Category::Feature, 0, true},
    {Kind::Balloon, "balloon_feature", "BALLOON", Category::Feature, 0, true},
    {Kind::ExHatch, "externally_defined_hatch_feature", "EXTERNALLY_DEFINED_HATCH", Category::Feature, 0,
     true},
    {Kind::FillColour, "fill_area_style_colour_feature", "FILL_AREA_STYLE_COLOUR", Category::Feature, 0,
     true},
    {Kind::FillHatch, "fill_area_style_hatching_feature", "FILL_AREA_STYLE_HATCHING", Category::Feature, 0,
     true},
    {Kind::FillTiles, "fill_area_style_tiles_feature", "FILL_AREA_STYLE_TILES", Category::Feature, 0, true},
    {Kind::SfigLocate, "sfig_locate_feature", "SFIG_LOCATE", Category::Feature, 0, true},
    {Kind::ExSymbol, "externally_defined_symbol_feature", "EXTERNALLY_DEFINED_SYMBOL", Category::Feature, 0,
     true},
    {Kind::Clothoid, "clothoid_feature", "CLOTHOID", Category::Feature, 0, false},
    {Kind::CurveDim, "curve_dim_feature", "CURVE_DIM", Category::Feature, 0, false},
};
// Catches a missing or extra row, but not two rows in the wrong order.
static_assert(std::size(kInfos) == size_t(Kind::Count));

// The code of a colour is its position plus one: black is 1, red 2, darkgray 16. Inserting or
// moving a name changes the codes of those behind it.
const char* const kPreColours[] = {"black",     "red",      "green",     "blue",    "yellow", "magenta",
                                   "cyan",      "white",    "deeppink",  "brown",   "orange", "lightgreen",
                                   "lightblue", "lavender", "lightgray", "darkgray"};
// Coded like the colours, by position plus one: continuous is 1, dotted 7, the last one 15.
const char* const kPreLineTypes[] = {"continuous",
                                     "dashed",
                                     "dashed spaced",
                                     "long dashed dotted",
                                     "long dashed double-dotted",
                                     "long dashed triplicate-dotted",
                                     "dotted",
                                     "chain",
                                     "chain double dash",
                                     "dashed dotted",
                                     "double-dashed dotted",
                                     "dashed double-dotted",
                                     "double-dashed double-dotted",
                                     "dashed triplicate-dotted",
                                     "double-dashed triplicate-dotted"};
// Codes 1 to 9 by position, so 0.25 has code 3. standardWidthCode() compares these values exactly.
const double kStandardWidths[] = {0.13, 0.18, 0.25, 0.35, 0.5, 0.7, 1.0, 1.4, 2.0};

// Accepts both cases; -1 marks a character that is no digit, which stringBytes() uses to tell a
// real \X\hh from ordinary text.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The bytes of a feature string's body (\\ stands for one backslash, \X\hh for the byte hh),
// at most 257 of them: enough to cut the text at 256 bytes.
std::string stringBytes(std::string_view body) {
    std::string bytes;
    for (size_t k = 0; k < body.size() && bytes.size() <= p21::kMaxTextBytes; ++k) {
        // A two-byte character is copied as a pair, so a second byte that happens to equal a
        // backslash is not taken for the start of an escape.
        if (p21::isLeadByte((unsigned char)body[k]) && k + 1 < body.size()) {
            bytes.push_back(body[k]);
            bytes.push_back(body[++k]);
        } else if (body[k] == '\\' && k + 1 < body.size() && body[k + 1] == '\\') {
            bytes.push_back('\\');
            ++k;
        } else if (body.substr(k, 3) == "\\X\\" && k + 4 < body.size() && hexDigit(body[k + 3]) >= 0 &&
                   hexDigit(body[k + 4]) >= 0) {
            // For \X\2F the digits give 2 * 16 + 15 = 47, a slash. The escape is five characters
            // long: four are skipped here and the fifth by the loop. A sequence that is cut short
            // or has other characters in place of digits falls through and is copied as it stands.
            bytes.push_back(char(hexDigit(body[k + 3]) * 16 + hexDigit(body[k + 4])));
            k += 4;
        } else {
            bytes.push_back(body[k]);
        }
    }
    return bytes;
}

// ---- reading the arguments of one instance ----
class ArgReader {
public:
    // pos is the place just behind the opening parenthesis. The reader keeps a view of the text,
    // so the text must outlive it.
    ArgReader(std::string_view body, size_t pos) : m_s(body), m_pos(pos) {}
    // The first failure, 0 while there is none. Once it is set, begin() refuses further arguments,
    // so fields() can run to its end without testing after each call.
    int error = 0;
    // After a successful finish() this is just behind the closing parenthesis, where parseBlock()
    // goes on; after a failure it is the offset reported to the caller.
    size_t position() const { return m_pos; }

    // raw() has moved past the value before it is parsed, so when the number is malformed the
    // reported position lies behind its closing quote.
    void i(int& v) {
        std::string_view t;
        if (raw(&t, ErrNotInteger) && !p21::parseInt(t, &v)) fail(ErrNotInteger);
    }
    void d(double& v) {
        std::string_view t;
        if (raw(&t, ErrNotReal) && !p21::parseReal(t, &v)) fail(ErrNotReal);
    }
    // A string argument is delimited by \' on both sides. skipFeatureString() returns the place
    // behind the closing delimiter, hence the end - 2: for \'ab\' at position 10, start is 12, end
    // is 16 and the body is the two characters at 12.
    void text(char* field, size_t size) {
        if (!begin()) return;
        if (!at("\\'")) return fail(ErrNotString);
        const size_t start = m_pos + 2;
        const size_t end = p21::skipFeatureString(m_s, start);
        if (end == std::string_view::npos) return fail(ErrNotString);
        m_pos = end;
        const std::string bytes = stringBytes(m_s.substr(start, end - 2 - start));
        p21::copyToField(bytes, field, size);
    }
    // Reading only asks that a code is an integer. Whether it is in range or has been defined is
    // checked by the methods of the same names in ArgWriter; the second parameter exists so that
    // fields() can call both classes alike.
    void layer(int& v, bool = false) { i(v); }
    void colour(int& v) { i(v); }
    void lineType(int& v) { i(v); }
    void width(int& v) { i(v); }
    void font(int& v, bool = false) { i(v); }

    // count is the field read just before the list. -1 means no upper limit, since a vector can
    // take any number of items.
    void reals(std::vector<double>& out, int count) { list(out, count, -1); }
    void ints(std::vector<int>& out, int count) { list(out, count, -1); }
    // The list goes through a vector first, so pitch is touched only when every item has parsed
    // and segment lies between 0 and kMaxPitches, the capacity of the array.
    void pitches(int& segment, double* pitch) {
        i(segment);
        std::vector<double> items;
        if (!list(items, segment, kMaxPitches)) return;
        for (int k = 0; k < segment; ++k)
            pitch[k] = items[size_t(k)];
    }
    // Reads the number of families and then one quoted tuple of seven values for each, as separate
    // arguments: three integers followed by four reals.
    void families(FillHatchRec& r) {
        i(r.hatch_number);
        if (error) return;
        // Both bounds must hold before the loop, because the values go straight into fixed arrays
        // indexed by k.
        if (r.hatch_number < 0) return fail(ErrTooFewItems);
        if (r.hatch_number > kMaxHatchFamilies) return fail(ErrTooManyItems);
        for (int k = 0; k < r.hatch_number && !error; ++k) {
            std::string_view t;
            if (!raw(&t, ErrTooFewItems)) return;
            // An argument that is no tuple already belongs to the field behind the families, so
            // the file has fewer of them than it announced.
            if (t.empty() || t.front() != '(') return fail(ErrTooFewItems);
            std::vector<std::string_view> items;
            if (!split(t, 7, &items)) return;
            if (!p21::parseInt(items[0], &r.hatch_color[k]) || !p21::parseInt(items[1], &r.hatch_type[k]) ||
                !p21::parseInt(items[2], &r.hatch_line_width[k]))
                return fail(ErrNotInteger);
            if (!p21::parseReal(items[3], &r.hatch_start_x[k]) ||
                !p21::parseReal(items[4], &r.hatch_start_y[k]) ||
                !p21::parseReal(items[5], &r.hatch_spacing[k]) ||
                !p21::parseReal(items[6], &r.hatch_angle[k]))
                return fail(ErrNotReal);
        }
        // A further tuple means more families than the count says.
        if (error) return;
        // Looks ahead with a copy of the position. The comma has to stay unread, as begin()
        // expects it before the next argument.
        size_t p = m_pos;
        skipBlanks(p);
        if (p < m_s.size() && m_s[p] == ',') {
            skipBlanks(++p);
            // The field behind the families is a plain integer, so an opening parenthesis here can
            // only be one more tuple.
            if (m_s.substr(p, 2) == "'(") fail(ErrTooManyItems);
        }
    }
    // Takes arguments of either form until the closing parenthesis, for kinds whose fields are not
    // spelled out. Strings are decoded and shortened to the length p21::cutLength() gives; quoted
    // values are kept as their characters between the quotes, numbers and lists alike.
    void others(OtherFeatureRec& r) {
        while (!error && begin(true)) {
            std::vector<char> arg;
            if (at("\\'")) {
                const size_t end = p21::skipFeatureString(m_s, m_pos + 2);
                if (end == std::string_view::npos) return fail(ErrNotString);
                const std::string bytes = stringBytes(m_s.substr(m_pos + 2, end - 2 - (m_pos + 2)));
                arg.assign(bytes.begin(), bytes.begin() + long(p21::cutLength(bytes.data(), bytes.size())));
                m_pos = end;
            } else {
                std::string_view t;
                // begin(true) has already passed the comma and counted this argument, so raw() is
                // told not to begin it again; otherwise it would look for a second comma.
                if (!raw(&t, ErrBadChar, true)) return;
                arg.assign(t.begin(), t.end());
            }
            r.args.push_back(std::move(arg));
        }
    }
    // After the last field: the closing parenthesis.
    void finish() {
        if (error) return;
        skipBlanks(m_pos);
        // A comma here means the instance has more arguments than the record has fields, which is
        // reported apart from a missing parenthesis.
        if (m_pos < m_s.size() && m_s[m_pos] == ',') return fail(ErrTooManyArgs);
        if (m_pos >= m_s.size() || m_s[m_pos] != ')') return fail(ErrCloseParen);
        ++m_pos;
    }

private:
    // Keeps the earliest code, since later failures are often only consequences of the first.
    void fail(int code) {
        if (!error) error = code;
    }
    void skipBlanks(size_t& p) const {
        while (p < m_s.size() && (m_s[p] == ' ' || m_s[p] == '\t' || m_s[p] == '\r' || m_s[p] == '\n'))
            ++p;
    }
    // substr() shortens itself at the end of the text, so this is simply false there. It would
    // throw for m_pos beyond the end, which is why m_pos must never pass m_s.size().
    bool at(std::string_view s) const { return m_s.substr(m_pos, s.size()) == s; }
    // Moves to the next argument: past the separating comma after the first one. With
    // optional, false (and no error) at the closing parenthesis.
    bool begin(bool optional = false) {
        if (error) return false;
        skipBlanks(m_pos);
        // Only arguments after the first need a comma in front. In ('1','2') the first call finds
        // the quote directly, the second has to pass the comma.
        if (m_count > 0) {
            if (m_pos < m_s.size() && m_s[m_pos] == ')') {
                if (!optional) fail(ErrTooFewArgs);
                return false;
            }
            if (m_pos >= m_s.size() || m_s[m_pos] != ',') {
                fail(ErrCloseParen);
                return false;
            }
            // The parenthesis is not looked for again after the comma, so in ('1',) the argument
            // counts as begun and the failure comes from the method that reads its value.
            ++m_pos;
            skipBlanks(m_pos);
        } else if (m_pos < m_s.size() && m_s[m_pos] == ')') {
            if (!optional) fail(ErrTooFewArgs);
            return false;
        }
        ++m_count;
        return true;
    }
    // A quoted value '...'; a string where it stands gives typeError.
    bool raw(std::string_view* out, int typeError, bool started = false) {
        if (!started && !begin()) return false;
        if (at("\\'")) {
            fail(typeError);
            return false;
        }
        if (!at("'")) {
            // Running out of text is reported as a missing parenthesis, any other character as a
            // bad one.
            fail(m_pos >= m_s.size() ? ErrCloseParen : ErrBadChar);
            return false;
        }
        // Quoted values know no escapes: the next quote ends them. The result is a view into the
        // text, without a copy.
        const size_t close = m_s.find('\'', m_pos + 1);
        if (close == std::string_view::npos) {
            fail(ErrBadChar);
            return false;
        }
        *out = m_s.substr(m_pos + 1, close - m_pos - 1);
        m_pos = close + 1;
        return true;
    }
    // Splits "(a,b,...)" into exactly want items (want < 0: any number), counting before copying.
    bool split(std::string_view t, int want, std::vector<std::string_view>* items) {
        if (t.empty() || t.front() != '(') return fail(ErrOpenParen), false;
        // This also turns away a lone "(", so at least two characters are left when the
        // parentheses are taken off below.
        if (t.back() != ')') return fail(ErrCloseParen), false;
        t = t.substr(1, t.size() - 2);
        // "(1,2,3)" has two commas and thus three items, while "()" has none; without the special
        // case an empty list would count as one empty item.
        const size_t n = t.empty() ? 0 : size_t(std::count(t.begin(), t.end(), ',')) + 1;
        // Comparing before anything is reserved keeps memory bound to what the text really holds,
        // not to the count the file claims.
        if (want >= 0 && n != size_t(want))
            return fail(n < size_t(want) ? ErrTooFewItems : ErrTooManyItems), false;
        items->reserve(n);
        size_t p = 0;
        for (size_t k = 0; k < n; ++k) {
            // The last item has no comma behind it and runs to the end. Blanks around items are
            // not removed here; the number parsers get them as they are.
            const size_t c = k + 1 < n ? t.find(',', p) : t.size();
            items->push_back(t.substr(p, c - p));
            p = c + 1;
        }
        return true;
    }
    // Two overloads so that list() can pick the parser by the element type. The comma expression
    // is needed because fail() returns nothing.
    bool parse(std::string_view t, double* v) { return p21::parseReal(t, v) || (fail(ErrNotReal), false); }
    bool parse(std::string_view t, int* v) { return p21::parseInt(t, v) || (fail(ErrNotInteger), false); }
    // A list of count values; the count is checked against the list and the capacity first.
    template <class T> bool list(std::vector<T>& out, int count, int capacity) {
        if (error) return false;
        // A negative count must stop here, because split() takes a negative want as "any number"
        // and would skip the comparison.
        if (count < 0) return fail(ErrTooFewItems), false;
        if (capacity >= 0 && count > capacity) return fail(ErrTooManyItems), false;
        std::string_view t;
        if (!raw(&t, ErrNotReal)) return false;
        std::vector<std::string_view> items;
        if (!split(t, count, &items)) return false;
        // out gets its final size at once. If an item fails to parse, the ones behind it keep the
        // value T().
        out.assign(items.size(), T());
        for (size_t k = 0; k < items.size(); ++k)
            if (!parse(items[k], &out[k])) return false;
        return true;
    }

    std::string_view m_s;
    size_t m_pos;
    // Arguments begun so far; begin() uses it to know whether a comma is due.
    int m_count = 0;
};

// ---- writing the arguments of one instance ----
class ArgWriter {
public:
    // Offers the same methods as ArgReader, so one fields() template serves both. out is appended
    // to and codes is only read; both are held by reference and must outlive the writer.
    ArgWriter(std::string& out, const DefinedCodes& codes) : m_out(out), m_codes(codes) {}
    // The first failure, 0 while there is none. Most methods go on appending after it, so the text
    // is worthless once this is set; writeInstance() then cuts it off.
    int error = 0;

    void i(int& v) {
        sep();
        m_out.push_back('\'');
        p21::appendInt(m_out, v);
        m_out.push_back('\'');
    }
    void d(double& v) {
        // Infinity and NaN are recorded as an error, yet the argument is still appended; the
        // caller drops the whole instance.
        if (!std::isfinite(v)) fail(ErrNotReal);
        sep();
        m_out.push_back('\'');
        p21::appendReal(m_out, v);
        m_out.push_back('\'');
    }
    void text(char* field, size_t size) {
        const std::string_view t = p21::fieldText(field, size);
        sep();
        m_out.append("\\'");
        for (size_t k = 0; k < t.size(); ++k) {
            const char c = t[k];
            if (p21::isLeadByte((unsigned char)c)) {
                // Left in place, it would pair up with the backslash of the closing delimiter when
                // the string is read, and the string would not end there.
                if (k + 1 >= t.size()) break; // a lead byte without its trail byte
                m_out.push_back(c);
                m_out.push_back(t[++k]);
            } else if (c == '\\') {
                m_out.append("\\\\");
            } else if (c == '/' && k > 0 && t[k - 1] == '*') {
                // "*/" would end the comment for a reader that does not know these strings.
                m_out.append("\\X\\2F");
            } else {
                m_out.push_back(c);
            }
        }
        m_out.append("\\'");
    }
    void layer(int& v, bool zeroAllowed = false) {
        // Layer codes run from 1 to the number of layers without gaps, so a range test is enough:
        // with three layers 3 passes and 4 fails. Code 0 passes only where the caller allows it or
        // inside a curve.
        if (!(v == 0 && (zeroAllowed || m_codes.inCurve)) && (v < 1 || v > m_codes.layers))
            fail(ErrLayerCode);
        i(v);
    }
    // Colours, line types and widths mix fixed codes with user codes, so the defined ones have
    // gaps and each code is looked up by itself.
    void colour(int& v) { code(v, m_codes.colours, ErrColourCode); }
    void lineType(int& v) { code(v, m_codes.lineTypes, ErrLineTypeCode); }
    void width(int& v) { code(v, m_codes.widths, ErrWidthCode); }
    // unused: the font of an absent value text, which files fill with any number.
    void font(int& v, bool unused = false) {
        // Like layers, fonts are numbered without gaps. With unused set, any number is written as
        // it is.
        if (!unused && !(v == 0 && m_codes.inCurve) && (v < 1 || v > m_codes.fonts)) fail(ErrFontCode);
        i(v);
    }
    void reals(std::vector<double>& v, int count) { list(v, count); }
    void ints(std::vector<int>& v, int count) { list(v, count); }
    void pitches(int& segment, double* pitch) {
        // The range is tested before anything is copied, since segment says how far the fixed
        // array behind pitch is read.
        if (segment < 0 || segment > kMaxPitches) return fail(ErrSegment);
        i(segment);
        std::vector<double> items(pitch, pitch + segment);
        list(items, segment);
    }
    void families(FillHatchRec& r) {
        // At least one family is required here, while the reader also accepts a count of 0.
        // Returning at once keeps the loop inside the fixed arrays.
        if (r.hatch_number < 1 || r.hatch_number > kMaxHatchFamilies) return fail(ErrHatchCount);
        i(r.hatch_number);
        for (int k = 0; k < r.hatch_number; ++k) {
            if (!ok(r.hatch_color[k], m_codes.colours)) fail(ErrColourCode);
            if (!ok(r.hatch_type[k], m_codes.lineTypes)) fail(ErrLineTypeCode);
            if (!ok(r.hatch_line_width[k], m_codes.widths)) fail(ErrWidthCode);
            const double reals[] = {r.hatch_start_x[k], r.hatch_start_y[k], r.hatch_spacing[k],
                                    r.hatch_angle[k]};
            sep();
            m_out.append("'(");
            // Each integer is followed by a comma and the reals are separated by commas among
            // themselves, which makes the seven items that ArgReader::families() splits off.
            for (int c : {r.hatch_color[k], r.hatch_type[k], r.hatch_line_width[k]}) {
                p21::appendInt(m_out, c);
                m_out.push_back(',');
            }
            for (int j = 0; j < 4; ++j) {
                if (!std::isfinite(reals[j])) fail(ErrNotReal);
                if (j) m_out.push_back(',');
                p21::appendReal(m_out, reals[j]);
            }
            m_out.append(")'");
        }
    }
    // Kinds kept as plain argument texts can be read but not written, so the attempt is always an
    // error.
    void others(OtherFeatureRec&) { fail(ErrFeatureType); }
    // Nothing to do: writeInstance() adds the closing parenthesis. It is here to match ArgReader.
    void finish() {}

private:
    void fail(int code) {
        if (!error) error = code;
    }
    // Puts a comma in front of every argument but the first.
    void sep() {
        if (m_count++) m_out.push_back(',');
    }
    bool ok(int v, const std::vector<bool>& defined) const {
        // 0 is accepted only inside a curve. The size test comes before the lookup, as the vector
        // reaches only as far as the highest code marked so far.
        return (v == 0 && m_codes.inCurve) || (v > 0 && size_t(v) < defined.size() && defined[size_t(v)]);
    }
    void code(int& v, const std::vector<bool>& defined, int err) {
        if (!ok(v, defined)) fail(err);
        i(v);
    }
    template <class T> void list(const std::vector<T>& v, int count) {
        // The count field and the vector must agree in both directions; otherwise the written
        // count would not fit the written list, and the reader would refuse it. An empty vector
        // with count 0 is written as '()'.
        if (count < 0 || size_t(count) > v.size()) return fail(ErrTooFewItems);
        if (size_t(count) < v.size()) return fail(ErrTooManyItems);
        sep();
        m_out.append("'(");
        for (size_t k = 0; k < v.size(); ++k) {
            if (k) m_out.push_back(',');
            // Chosen at compile time, because the tests and the formatting for reals have no place
            // for integers.
            if constexpr (std::is_same_v<T, double>) {
                if (!std::isfinite(v[k])) fail(ErrNotReal);
                p21::appendReal(m_out, v[k]);
            } else {
                p21::appendInt(m_out, v[k]);
            }
        }
        m_out.append(")'");
    }

    std::string& m_out;
    const DefinedCodes& m_codes;
    int m_count = 0;
};

// ---- the fields of every record, in record order ----
template <class V> void head(V& v, int& layer, int& color, int& type, int& lineWidth) {
    v.layer(layer);
    v.colour(color);
    v.lineType(type);
    v.width(lineWidth);
}
template <class V> void fields(V& v, ExtLine& e) {
    v.i(e.flg);
    // Pointers let the loop both fill the fields and write them; the order in the list is the
    // argument order.
    for (double* p : {&e.ho0_x, &e.ho0_y, &e.ho1_x, &e.ho1_y, &e.ho2_x, &e.ho2_y})
        v.d(*p);
}
template <class V> void fields(V& v, Arrow& a) {
    v.i(a.code1);
    v.i(a.code2);
    v.d(a.x);
    v.d(a.y);
    v.d(a.r);
}
// The text part shared by the dimensions, labels and balloons. The flag has to be visited first,
// since the line for the font looks at it.
template <class V> void textBlock(V& v, DimText& t, bool withFlag) {
    if (withFlag) v.i(t.flg);
    // With a flag of 0 the text is absent and its font code is not checked. The rest of the block
    // is still visited, so the number of arguments stays the same.
    v.font(t.font, withFlag && t.flg == 0);
    v.text(t.str, sizeof t.str);
    for (double* p : {&t.text_x, &t.text_y, &t.height, &t.width, &t.spc, &t.angle, &t.slant})
        v.d(*p);
    v.i(t.b_pnt);
    v.i(t.direct);
}

template <class V> void fields(V& v, LayerRec& r) {
    v.text(r.name, sizeof r.name);
    v.i(r.lflag);
}
template <class V> void fields(V& v, PreColourRec& r) {
    v.text(r.name, sizeof r.name);
}
template <class V> void fields(V& v, UserColourRec& r) {
    v.i(r.red);
    v.i(r.green);
    v.i(r.blue);
}
template <class V> void fields(V& v, PreLineTypeRec& r) {
    v.text(r.name, sizeof r.name);
}
template <class V> void fields(V& v, UserLineTypeRec& r) {
    v.text(r.name, sizeof r.name);
    // The count and the array go together in one call, because the count has to be checked before
    // the array is touched.
    v.pitches(r.segment, r.pitch);
}
template <class V> void fields(V& v, WidthRec& r) {
    v.d(r.width);
}
template <class V> void fields(V& v, FontRec& r) {
    v.text(r.name, sizeof r.name);
}
template <class V> void fields(V& v, SheetRec& r) {
    v.text(r.name, sizeof r.name);
    v.i(r.type);
    v.i(r.orient);
    v.i(r.x);
    v.i(r.y);
}
template <class V> void fields(V& v, FigureRec& r) {
    v.text(r.name, sizeof r.name);
    v.i(r.flag);
}
// Has no layer of its own, unlike the drawn features, so head() does not fit.
template <class V> void fields(V& v, CurveRec& r) {
    v.colour(r.color);
    v.lineType(r.type);
    v.width(r.line_width);
    v.i(r.flag);
}
template <class V> void fields(V& v, PointMarkerRec& r) {
    v.layer(r.layer);
    v.colour(r.color);
    v.d(r.start_x);
    v.d(r.start_y);
    v.i(r.marker_code);
    v.d(r.rotate_angle);
    v.d(r.scale);
}
template <class V> void fields(V& v, LineRec& r) {
    head(v, r.layer, r.color, r.type, r.line_width);
    for (double* p : {&r.start_x, &r.start_y, &r.end_x, &r.end_y})
        v.d(*p);
}
template <class V> void fields(V& v, PolylineRec& r) {
    head(v, r.layer, r.color, r.type, r.line_width);
    // The count must be visited before the lists: when reading, its fresh value is what both lists
    // are checked against.
    v.i(r.number);
    v.reals(r.x, r.number);
    v.reals(r.y, r.number);
}
template <class V> void fields(V& v, CircleRec& r) {
    head(v, r.layer, r.color, r.type, r.line_width);
    for (double* p : {&r.center_x, &r.center_y, &r.radius})
        v.d(*p);
}
template <class V> void fields(V& v, ArcRec& r) {
    head(v, r.layer, r.color, r.type, r.line_width);
    for (double* p : {&r.center_x, &r.center_y, &r.radius})
        v.d(*p);
    v.i(r.direction);
    v.d(r.start_angle);
    v.d(r.end_angle);
}
template <class V> void fields(V& v, EllipseRec& r) {
    head(v, r.layer, r.color, r.type, r.line_width);
    for (double* p : {&r.center_x, &r.center_y, &r.radius_x, &r.radius_y, &r.rotation_angle})
        v.d(*p);
}
template <class V> void fields(V& v, EllipseArcRec& r) {
    head(v, r.layer, r.color, r.type, r.line_width);
    for (double* p : {&r.center_x, &r.center_y, &r.radius_x, &r.radius_y})
        v.d(*p);
    v.i(r.direction);
    for (double* p : {&r.rotation_angle, &r.start_angle, &r.end_angle})
        v.d(*p);
}
template <class V> void fields(V& v, TextRec& r) {
    v.layer(r.layer);
    v.colour(r.color);
    v.font(r.font);
    v.text(r.str, sizeof r.str);
    for (double* p : {&r.text_x, &r.text_y, &r.height, &r.width, &r.spc, &r.angle, &r.slant})
        v.d(*p);
    v.i(r.b_pnt);
    v.i(r.direct);
}
template <class V> void fields(V& v, SplineRec& r) {
    head(v, r.layer, r.color, r.type, r.line_width);
    v.i(r.open_close);
    v.i(r.number);
    v.reals(r.x, r.number);
    v.reals(r.y, r.number);
}
template <class V> void fields(V& v, LinearDimRec& r) {
    head(v, r.layer, r.color, r.type, r.line_width);
    for (double* p : {&r.sun_x1, &r.sun_y1, &r.sun_x2, &r.sun_y2})
        v.d(*p);
    fields(v, r.ext1);
    fields(v, r.ext2);
    fields(v, r.arr1);
    fields(v, r.arr2);
    textBlock(v, r.text, true);
}
template <class V> void fields(V& v, AngularDimRec& r) {
    head(v, r.layer, r.color, r.type, r.line_width);
    for (double* p : {&r.center_x, &r.center_y, &r.radius, &r.angle0, &r.angle1})
        v.d(*p);
    fields(v, r.ext1);
    fields(v, r.ext2);
    fields(v, r.arr1);
    fields(v, r.arr2);
    textBlock(v, r.text, true);
}
template <class V> void fields(V& v, RadiusDimRec& r) {
    head(v, r.layer, r.color, r.type, r.line_width);
    for (double* p : {&r.sun_x1, &r.sun_y1, &r.sun_x2, &r.sun_y2})
        v.d(*p);
    fields(v, r.arr);
    textBlock(v, r.text, true);
}
template <class V> void fields(V& v, DiameterDimRec& r) {
    head(v, r.layer, r.color, r.type, r.line_width);
    for (double* p : {&r.sun_x1, &r.sun_y1, &r.sun_x2, &r.sun_y2})
        v.d(*p);
    fields(v, r.arr1);
    fields(v, r.arr2);
    textBlock(v, r.text, true);
}
template <class V> void fields(V& v, LabelRec& r) {
    head(v, r.layer, r.color, r.type, r.line_width);
    // One count serves both coordinate lists, so x and y must have equal lengths to be read or
    // written.
    v.i(r.vertex_number);
    v.reals(r.vertex_x, r.vertex_number);
    v.reals(r.vertex_y, r.vertex_number);
    v.i(r.arr_code);
    v.d(r.arr_r);
    textBlock(v, r.text, true);
}
template <class V> void fields(V& v, BalloonRec& r) {
    head(v, r.layer, r.color, r.type, r.line_width);
    v.i(r.vertex_number);
    v.reals(r.vertex_x, r.vertex_number);
    v.reals(r.vertex_y, r.vertex_number);
    for (double* p : {&r.center_x, &r.center_y, &r.radius})
        v.d(*p);
    v.i(r.arr_code);
    v.d(r.arr_r);
    textBlock(v, r.text, true);
}
// The end shared by hatches and fills: an outline id, the number of inner ids and their list.
// Three of them take the form '3','(5,7,9)', and none is '0','()'.
template <class V> void holes(V& v, int& outId, int& number, std::vector<int>& inId) {
    v.i(outId);
    v.i(number);
    v.ints(inId, number);
}
template <class V> void fields(V& v, ExHatchRec& r) {
    v.layer(r.layer);
    v.text(r.name, sizeof r.name);
    holes(v, r.out_id, r.number, r.in_id);
}
template <class V> void fields(V& v, FillColourRec& r) {
    v.layer(r.layer);
    v.colour(r.color);
    holes(v, r.out_id, r.number, r.in_id);
}
template <class V> void fields(V& v, FillHatchRec& r) {
    v.layer(r.layer);
    // Hands over the whole record, since the count of families and their parallel arrays are
    // checked together.
    v.families(r);
    holes(v, r.out_id, r.number, r.in_id);
}
template <class V> void fields(V& v, FillTilesRec& r) {
    v.layer(r.layer);
    v.text(r.name, sizeof r.name);
    v.colour(r.color);
    holes(v, r.out_id, r.number, r.in_id);
}
template <class V> void fields(V& v, SfigLocateRec& r) {
    v.layer(r.layer, true); // 0: no layer of its own
    v.text(r.name, sizeof r.name);
    for (double* p : {&r.x, &r.y, &r.rotation_angle, &r.ratio_x, &r.ratio_y})
        v.d(*p);
}
template <class V> void fields(V& v, ExSymbolRec& r) {
    v.layer(r.layer);
    v.i(r.color_flag);
    v.colour(r.color);
    v.text(r.name, sizeof r.name);
    for (double* p : {&r.start_x, &r.start_y, &r.rotate_angle, &r.scale})
        v.d(*p);
}
template <class V> void fields(V& v, OtherFeatureRec& r) {
    v.others(r);
}

// ---- record storage ----
// Records of one size class share blocks and a free list. When the last record goes, the
// blocks stay for the next file up to kKeptBlocks (memory already touched), the rest go back.
class RecordPool {
public:
    // A size is rounded up to a multiple of kStep: 40 bytes fall in class 2 and get 64. Classes
    // reach up to 63 * 32 = 2016 bytes; larger records bypass the pool. Keeping 512 blocks of 64
    // KiB means at most 32 MiB stay behind.
    static constexpr size_t kStep = 32, kClasses = 64, kBlockBytes = size_t(1) << 16, kKeptBlocks = 512;

    // give() must not throw, so the room for every block it may keep is reserved here and its
    // push_back() never allocates.
    RecordPool() { m_spare.reserve(kKeptBlocks); }

    void* take(size_t size) {
        const size_t c = (size + kStep - 1) / kStep;
        // give() repeats this test with the same size, so a record goes back to where it came
        // from. Records taken this way are not counted in m_live.
        if (kOff || c >= kClasses) return ::operator new(size);
        std::lock_guard lock(m_mutex);
        if (!m_free[c]) refill(c);
        Slot* s = m_free[c];
        m_free[c] = s->next;
        ++m_live;
        return s;
    }
    // size must fall in the same class as it did in take(); otherwise the slot would join a list
    // whose users expect another length.
    void give(void* p, size_t size) noexcept {
        const size_t c = (size + kStep - 1) / kStep;
        if (kOff || c >= kClasses) return ::operator delete(p);
        std::lock_guard lock(m_mutex);
        auto* s = static_cast<Slot*>(p);
        s->next = m_free[c];
        m_free[c] = s;
        // As long as one pooled record lives, its block is in use, and since blocks are not
        // counted singly, none is released before the last record has gone.
        if (--m_live) return;
        // The free lists point into the blocks that are now set aside or released, so they have to
        // be emptied as well. A kept block is cut anew by refill(), perhaps for another class.
        m_free.fill(nullptr);
        for (void* b : m_blocks)
            if (m_spare.size() < kKeptBlocks) m_spare.push_back(b);
            else ::operator delete(b);
        m_blocks.clear();
    }

private:
#if defined(__SANITIZE_ADDRESS__)
    static constexpr bool kOff = true; // the sanitizer sees each record on its own
#else
    static constexpr bool kOff = false;
#endif
    // Overlays a free slot: the link lies in the slot's own bytes, so the free list needs no
    // further memory.
    struct Slot {
        Slot* next;
    };
    void refill(size_t c) {
        const size_t bytes = c * kStep;
        // Grows the vector before a block is obtained. Then the push_back() below cannot throw and
        // leave a block that nobody owns.
        if (m_blocks.size() == m_blocks.capacity()) m_blocks.reserve(2 * m_blocks.size() + 16);
        char* block;
        if (m_spare.empty()) {
            block = static_cast<char*>(::operator new(kBlockBytes));
        } else {
            block = static_cast<char*>(m_spare.back());
            m_spare.pop_back();
        }
        m_blocks.push_back(block);
        // Slots are pushed from the highest to the lowest, so the list starts at the front of the
        // block and hands out rising addresses. With 96 bytes, 682 slots fit: the loop starts at
        // 65472 and leaves the last 64 bytes unused.
        for (size_t at = kBlockBytes / bytes * bytes; at >= bytes; at -= bytes) {
            auto* s = reinterpret_cast<Slot*>(block + at - bytes);
            s->next = m_free[c];
            m_free[c] = s;
        }
    }

    // Guards all the members below; take() and give() hold it throughout, and refill() runs under
    // the lock of take().
    std::mutex m_mutex;
    std::array<Slot*, kClasses> m_free{};
    std::vector<void*> m_blocks; // serving size classes
    std::vector<void*> m_spare;  // kept from the records that went, serving none yet
    // Pooled records handed out and not yet returned.
    size_t m_live = 0;
};

RecordPool& recordPool() {
    static RecordPool* pool = new RecordPool; // outlives records freed at exit
    return *pool;
}

// ---- per-kind operations ----
template <class T> class RecordT final : public Record {
public:
    void* data() override { return &rec; }
    T rec{};
};

// One row of functions for each kind, with the record type hidden behind Record& and const void*,
// so callers need only the Kind.
struct Ops {
    std::unique_ptr<Record> (*make)();
    int (*read)(ArgReader&, Record&);
    int (*write)(ArgWriter&, const void*);
};

template <class T> constexpr Ops opsFor() {
    return Ops{
        []() -> std::unique_ptr<Record> { return std::make_unique<RecordT<T>>(); },
        [](ArgReader& r, Record& rec) {
            // The cast is right only if the record was made by the same row of kOps, so the row
            // has to be chosen by the record's own kind.
            fields(r, static_cast<RecordT<T>&>(rec).rec);
            r.finish();
            return r.error;
        },
        [](ArgWriter& w, const void* p) {
            // fields() takes a mutable reference because the reader fills the record through it.
            // ArgWriter assigns nothing to the fields, so the caller's const record stays as it
            // was.
            fields(w, *const_cast<T*>(static_cast<const T*>(p)));
            return w.error;
        },
    };
}

// Indexed by Kind like kInfos and bound to the same order. A row in the wrong place would make
// records of the wrong type. The last two kinds share OtherFeatureRec, which keeps arguments as
// texts.
const Ops kOps[] = {
    opsFor<LayerRec>(),        opsFor<PreColourRec>(),  opsFor<UserColourRec>(),  opsFor<PreLineTypeRec>(),
    opsFor<UserLineTypeRec>(), opsFor<WidthRec>(),      opsFor<FontRec>(),        opsFor<SheetRec>(),
    opsFor<FigureRec>(),       opsFor<CurveRec>(),      opsFor<PointMarkerRec>(), opsFor<LineRec>(),
    opsFor<PolylineRec>(),     opsFor<CircleRec>(),     opsFor<ArcRec>(),         opsFor<EllipseRec>(),
    opsFor<EllipseArcRec>(),   opsFor<TextRec>(),       opsFor<SplineRec>(),      opsFor<LinearDimRec>(),
    opsFor<AngularDimRec>(),   opsFor<RadiusDimRec>(),  opsFor<DiameterDimRec>(), opsFor<LabelRec>(),
    opsFor<BalloonRec>(),      opsFor<ExHatchRec>(),    opsFor<FillColourRec>(),  opsFor<FillHatchRec>(),
    opsFor<FillTilesRec>(),    opsFor<SfigLocateRec>(), opsFor<ExSymbolRec>(),    opsFor<OtherFeatureRec>(),
    opsFor<OtherFeatureRec>(),
};
// Checks the number of rows, not their order.
static_assert(std::size(kOps) == size_t(Kind::Count));

const Ops& ops(Kind k) {
    return kOps[size_t(k)];
}

bool isBlankChar(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

// There is no range check: kind must be a real kind, below Kind::Count.
const KindInfo& info(Kind kind) {
    return kInfos[size_t(kind)];
}

// An exact comparison that respects case; null means the name is unknown.
const KindInfo* byInstanceName(std::string_view name) {
    // The names with their lengths, taken once: every instance of a file is looked up.
    static const auto names = [] {
        std::array<std::string_view, std::size(kInfos)> a;
        for (size_t k = 0; k < a.size(); ++k)
            a[k] = kInfos[k].instance;
        return a;
    }();
    for (size_t k = 0; k < names.size(); ++k)
        if (names[k] == name) return &kInfos[k];
    return nullptr;
}

// The category test also keeps an empty name from matching the tables and assemblies, whose handed
// name is empty.
const KindInfo* byHandedName(std::string_view name) {
    for (const KindInfo& k : kInfos)
        if (k.category == Category::Feature && name == k.handed) return &k;
    return nullptr;
}

// Computes the row from the type, so the table types must count up from 1 in the same order as the
// kinds from Layer to Font. A type outside that range gives null.
const KindInfo* tableKind(int type) {
    return type >= TableLayer && type <= TableFont ? &kInfos[size_t(Kind::Layer) + size_t(type - 1)]
                                                   : nullptr;
}

const KindInfo* assemblyKind(int type) {
    switch (type) {
    case AssemblySheet:
        return &info(Kind::Sheet);
    case AssemblyFigure:
        return &info(Kind::Figure);
    case AssemblyCurve:
        return &info(Kind::Curve);
    default:
        return nullptr;
    }
}

void* Record::operator new(std::size_t size) {
    return recordPool().take(size);
}

// Deleting through a Record pointer passes the size of the complete object only if the destructor
// is virtual; the pool depends on that size to find the right class.
void Record::operator delete(void* p, std::size_t size) noexcept {
    recordPool().give(p, size);
}

// The kind is set here because the function in kOps knows only the record type, and two kinds
// share one type.
std::unique_ptr<Record> makeRecord(Kind kind) {
    auto r = ops(kind).make();
    r->kind = kind;
    return r;
}

// The pointer leads into the record, which keeps owning the data, so it is good only as long as
// the record lives.
void* handOut(Record& record) {
    return record.data();
}

// Matches the exact spelling and returns 0 for an unknown name; 0 is free for this because codes
// start at 1.
int preColourCode(std::string_view name) {
    for (size_t k = 0; k < std::size(kPreColours); ++k)
        if (name == kPreColours[k]) return int(k) + 1;
    return 0;
}

int preLineTypeCode(std::string_view name) {
    for (size_t k = 0; k < std::size(kPreLineTypes); ++k)
        if (name == kPreLineTypes[k]) return int(k) + 1;
    return 0;
}

// Compares with ==, so only the exact values are standard: 0.25 gives 3, while 0.26 gives 0 and is
// treated as a user width.
int standardWidthCode(double width) {
    for (size_t k = 0; k < std::size(kStandardWidths); ++k)
        if (width == kStandardWidths[k]) return int(k) + 1;
    return 0;
}

// The number of bytes enterTable() copies into its own record. Kinds that are not tables give 0.
size_t tableRecordSize(Kind kind) {
    switch (kind) {
    case Kind::Layer:
        return sizeof(LayerRec);
    case Kind::PreColour:
        return sizeof(PreColourRec);
    case Kind::UserColour:
        return sizeof(UserColourRec);
    case Kind::PreLineType:
        return sizeof(PreLineTypeRec);
    case Kind::UserLineType:
        return sizeof(UserLineTypeRec);
    case Kind::Width:
        return sizeof(WidthRec);
    case Kind::Font:
        return sizeof(FontRec);
    default:
        return 0;
    }
}

// Only these three kinds have names that must differ within a table. For the others the result is
// empty, which enterTable() takes as "no check for duplicates". The view points into rec.
std::string_view recordName(Kind kind, const void* rec) {
    switch (kind) {
    case Kind::Layer:
        return p21::fieldText(static_cast<const LayerRec*>(rec)->name, kLongTextBytes);
    case Kind::PreColour:
        return p21::fieldText(static_cast<const PreColourRec*>(rec)->name, kTextBytes);
    case Kind::PreLineType:
        return p21::fieldText(static_cast<const PreLineTypeRec*>(rec)->name, kTextBytes);
    default:
        return {};
    }
}

// Finds the code a new record would get, without entering it. count is the number of records
// already in the same table. A result of 0 means failure, with the reason in *error.
int tableCode(Kind kind, const void* rec, size_t count, int userWidths, int* error) {
    auto full = [&](size_t max, int err) {
        if (count < max) return false;
        *error = err;
        return true;
    };
    switch (kind) {
    case Kind::Layer:
        // Numbered by order of entry: with two layers present the next one gets 3.
        return full(kMaxLayers, ErrMaxLayers) ? 0 : int(count) + 1;
    case Kind::Font:
        return full(kMaxFonts, ErrMaxFonts) ? 0 : int(count) + 1;
    case Kind::PreColour: {
        if (full(kMaxPreColours, ErrMaxPreColours)) return 0;
        // A predefined colour has a fixed code given by its name, whatever the order of entry;
        // count only serves the limit.
        const int c = preColourCode(recordName(kind, rec));
        if (!c) *error = ErrNotPreColour;
        return c;
    }
    case Kind::PreLineType: {
        if (full(kMaxPreLineTypes, ErrMaxPreLineTypes)) return 0;
        const int c = preLineTypeCode(recordName(kind, rec));
        if (!c) *error = ErrNotPreLineType;
        return c;
    }
    case Kind::UserColour:
        // User colours are numbered from kFirstUserColour on, so the first one, with count 0, gets
        // exactly that code.
        return full(kMaxUserColours, ErrMaxUserColours) ? 0 : kFirstUserColour + int(count);
    case Kind::UserLineType:
        return full(kMaxUserLineTypes, ErrMaxUserLineTypes) ? 0 : kFirstUserLineType + int(count);
    case Kind::Width: {
        // Standard widths keep their fixed codes and do not use up user codes. That is why user
        // widths are numbered by userWidths: after 0.25 and 0.3, a width of 0.4 gets
        // kFirstUserWidth + 1, although two entries exist.
        const int c = standardWidthCode(static_cast<const WidthRec*>(rec)->width);
        if (c) return c;
        if (userWidths >= kMaxUserWidths) {
            *error = ErrMaxWidths;
            return 0;
        }
        return kFirstUserWidth + userWidths;
    }
    default:
        *error = ErrTableType;
        return 0;
    }
}

// Records the new code for the checks in ArgWriter. For layers and fonts the count says
// everything, as they have no gaps; the other tables need a mark for each code.
void markDefined(DefinedCodes& codes, Kind kind, int code, int count) {
    auto mark = [&](std::vector<bool>& v) {
        // Codes may arrive in any order and leave gaps. The vector grows to hold the new one, and
        // the codes skipped stay false.
        if (v.size() <= size_t(code)) v.resize(size_t(code) + 1);
        v[size_t(code)] = true;
    };
    switch (kind) {
    case Kind::Layer:
        codes.layers = count;
        break;
    case Kind::Font:
        codes.fonts = count;
        break;
    case Kind::PreColour:
    case Kind::UserColour:
        mark(codes.colours);
        break;
    case Kind::PreLineType:
    case Kind::UserLineType:
        mark(codes.lineTypes);
        break;
    case Kind::Width:
        mark(codes.widths);
        break;
    default:
        break;
    }
}

// Adds one record to a table and returns its code, or 0 with *error and *where set. entered must
// hold entries of this kind only, since their data is cast to its type. Table, codes and text
// change only after every check has passed.
int enterTable(Kind kind, const void* record, std::vector<TableEntry>& entered, DefinedCodes& codes,
               std::string* text, int* error, std::string* where) {
    *where = info(kind).instance;
    auto fail = [&](int code) {
        *error = code;
        return 0;
    };
    if (const int err = checkTable(kind, record)) return fail(err);
    const std::string_view name = recordName(kind, record);
    // Kinds without a compared name give an empty one and skip this search. For a duplicate,
    // *where becomes the name itself in place of the instance name.
    if (!name.empty())
        for (const TableEntry& e : entered)
            if (recordName(kind, e.record->data()) == name) {
                *where = std::string(name);
                return fail(ErrSameName);
            }
    // Counts the entries that took a user code, as tableCode() numbers user widths apart from the
    // standard ones. For other kinds it stays 0.
    int users = 0;
    for (const TableEntry& e : entered)
        users += kind == Kind::Width && e.code >= kFirstUserWidth;
    const int code = tableCode(kind, record, entered.size(), users, error);
    // tableCode() has already set *error, so fail() is not used here.
    if (!code) return 0;
    if (kind == Kind::Width)
        for (const TableEntry& e : entered)
            if (e.code == code ||
                static_cast<const WidthRec*>(e.record->data())->width == static_cast<const WidthRec*>(record)->width)
                return fail(ErrSameWidth);
    if (const int err = writeInstance(kind, record, codes, *text)) return fail(err);
    TableEntry e;
    e.code = code;
    e.record = makeRecord(kind);
    std::memcpy(e.record->data(), record, tableRecordSize(kind));
    entered.push_back(std::move(e));
    markDefined(codes, kind, code, int(entered.size()));
    return code;
}

std::string writtenHeader(std::string_view description, std::string_view fileName, const std::string (&headers)[4],
                          std::string_view preprocessor) {
    p21::HeaderFields h;
    h.description = {std::string(description)};
    h.implementationLevel = "2;1";
    h.name = std::string(fileName);
    h.timeStamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toStdString();
    h.author = {headers[0]};
    h.organization = {headers[1]};
    h.preprocessorVersion = std::string(preprocessor);
    h.originatingSystem = headers[2];
    h.authorization = headers[3];
    h.schema = {"ASSOCIATIVE_DRAUGHTING"};
    return p21::headerText(h);
}

int checkTable(Kind kind, const void* p) {
    switch (kind) {
    case Kind::Layer: {
        auto* r = static_cast<const LayerRec*>(p);
        if (p21::fieldText(r->name, sizeof r->name).empty()) return ErrNoLayerName;
        return r->lflag == 0 || r->lflag == 1 ? 0 : ErrLayerFlag;
    }
    case Kind::PreColour: {
        auto* r = static_cast<const PreColourRec*>(p);
        return preColourCode(p21::fieldText(r->name, sizeof r->name)) ? 0 : ErrNotPreColour;
    }
    case Kind::UserColour: {
        auto* r = static_cast<const UserColourRec*>(p);
        for (int c : {r->red, r->green, r->blue})
            if (c < 0 || c > 255) return ErrRgb;
        return 0;
    }
    case Kind::PreLineType: {
        auto* r = static_cast<const PreLineTypeRec*>(p);
        return preLineTypeCode(p21::fieldText(r->name, sizeof r->name)) ? 0 : ErrNotPreLineType;
    }
    case Kind::UserLineType: {
        auto* r = static_cast<const UserLineTypeRec*>(p);
        if (r->segment < 1 || r->segment > kMaxPitches) return ErrSegment;
        for (int k = 0; k < r->segment; ++k)
            if (!std::isfinite(r->pitch[k]) || r->pitch[k] < 0) return ErrPitch;
        return 0;
    }
    case Kind::Width: {
        const double w = static_cast<const WidthRec*>(p)->width;
        return std::isfinite(w) && w > 0 ? 0 : ErrWidth;
    }
    case Kind::Font: {
        auto* r = static_cast<const FontRec*>(p);
        return p21::fieldText(r->name, sizeof r->name).empty() ? ErrNoFontName : 0;
    }
    default:
        return ErrTableType;
    }
}

int checkAssembly(Kind kind, const void* p) {
    switch (kind) {
    case Kind::Sheet: {
        auto* r = static_cast<const SheetRec*>(p);
        if (p21::fieldText(r->name, sizeof r->name).empty()) return ErrNoSheetName;
        if (!((r->type >= 0 && r->type <= 4) || r->type == 9)) return ErrPaperType;
        if (r->orient != 0 && r->orient != 1) return ErrOrientation;
        if (r->type == 9 && (r->x <= 0 || r->y <= 0)) return ErrFreePaper;
        return 0;
    }
    case Kind::Figure: {
        auto* r = static_cast<const FigureRec*>(p);
        if (p21::fieldText(r->name, sizeof r->name).empty()) return ErrNoFigureName;
        return r->flag >= 1 && r->flag <= 4 ? 0 : ErrFigureFlag;
    }
    case Kind::Curve:
        return 0;
    default:
        return ErrAssemblyType;
    }
}

int writeInstance(Kind kind, const void* record, const DefinedCodes& codes, std::string& out) {
    const size_t start = out.size();
    out.append(info(kind).instance);
    out.push_back('(');
    ArgWriter w(out, codes);
    const int err = ops(kind).write(w, record);
    if (err) {
        out.resize(start);
        return err;
    }
    out.push_back(')');
    return 0;
}

bool parseBlock(std::string_view body, std::vector<Instance>& out, Error* error) {
    // "SXF" or "SXF3", then blanks.
    size_t p = p21::kFeatureMarker.size();
    const bool sxf3 = body.substr(p, 1) == "3";
    if (sxf3) ++p;
    const std::string_view marker = body.substr(0, p);
    auto fail = [&](int code, std::string where, size_t at) {
        error->code = code;
        error->where = std::move(where);
        error->offset = at;
        return false;
    };
    if (p < body.size() && !isBlankChar(body[p])) return fail(ErrBadChar, "", p);
    for (;;) {
        while (p < body.size() && isBlankChar(body[p]))
            ++p;
        if (body.substr(p) == marker) return true;
        if (p >= body.size() || body[p] != '#') return fail(ErrBadChar, "", p);
        // "#n = name("
        size_t q = p + 1;
        while (q < body.size() && body[q] >= '0' && body[q] <= '9')
            ++q;
        int64_t id = 0;
        if (q == p + 1 || q - p > 19) return fail(ErrBadChar, "", p);
        for (size_t k = p + 1; k < q; ++k)
            id = id * 10 + (body[k] - '0');
        const std::string_view number = body.substr(p + 1, q - p - 1);
        std::string_view name;
        // The place of a failure: "#n" and the name once it is known.
        auto where = [&] {
            return "#" + std::string(number) + (name.empty() ? "" : " " + std::string(name));
        };
        while (q < body.size() && isBlankChar(body[q]))
            ++q;
        if (q >= body.size() || body[q] != '=') return fail(ErrBadChar, where(), q);
        ++q;
        while (q < body.size() && isBlankChar(body[q]))
            ++q;
        const size_t nameStart = q;
        while (q < body.size() && (std::isalnum((unsigned char)body[q]) || body[q] == '_'))
            ++q;
        name = body.substr(nameStart, q - nameStart);
        while (q < body.size() && isBlankChar(body[q]))
            ++q;
        if (q >= body.size() || body[q] != '(')
            return fail(name.empty() ? ErrBadChar : ErrOpenParen, where(), q);
        Instance inst;
        inst.id = id;
        if (!sxf3) {
            inst.kind = byInstanceName(name);
            if (!inst.kind) return fail(ErrEntityName, where(), nameStart);
            inst.record = makeRecord(inst.kind->kind);
        } else {
            inst.record = makeRecord(Kind::Clothoid); // only checked: kept as texts, then dropped
        }
        ArgReader reader(body, q + 1);
        const int err = ops(inst.record->kind).read(reader, *inst.record);
        if (err) return fail(err, where(), reader.position());
        p = reader.position();
        while (p < body.size() && isBlankChar(body[p]))
            ++p;
        if (p < body.size() && body[p] == ';') ++p;
        if (!sxf3) out.push_back(std::move(inst));
    }
}

} // namespace sxf::form
