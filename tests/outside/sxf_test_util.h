/*
 * Takes an SXF file through the library's calls in both directions and holds its records as plain
 * values that compare with ==. readAll collects the seven tables, then the assemblies with their
 * features, copying records into variants before the library releases them; writeAll replays such
 * contents in the same order and checks the codes it is given. The calls take no file handle, so
 * the open file and pending messages are state inside the library, and the order of calls matters.
 * The remaining helpers build input: tables, file text and raw bytes on disk.
 */
#pragma once
// Helpers of the SXF library tests: a whole file read through the calls into plain values,
// and written back through them.

#include "outside/sxf/common_lib.h"
#include "outside/sxf/sxf_records.h"
#include "platform/codepage.h"

#include <QFile>
#include <QString>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace sxftest {

// A text in code page 932.
inline std::string sjis(const char16_t* text) {
    return plat::fromUnicode(QString::fromUtf16(text)).toStdString();
}

using namespace sxf;

using AnyTable =
    std::variant<LayerRec, PreColourRec, UserColourRec, PreLineTypeRec, UserLineTypeRec, WidthRec, FontRec>;
using AnyAssembly = std::variant<SheetRec, FigureRec, CurveRec>;
using AnyFeature = std::variant<PointMarkerRec, LineRec, PolylineRec, CircleRec, ArcRec, EllipseRec,
                                EllipseArcRec, TextRec, SplineRec, LinearDimRec, AngularDimRec, RadiusDimRec,
                                DiameterDimRec, LabelRec, BalloonRec, ExHatchRec, FillColourRec, FillHatchRec,
                                FillTilesRec, SfigLocateRec, ExSymbolRec, OtherFeatureRec>;

// Feature names in the order of AnyFeature's alternatives (the last one serves two names).
inline const std::vector<std::string>& featureNames() {
    // A name's position here must equal its alternative's index in AnyFeature, or featureAt casts
    // the pointer to the wrong record type. OtherFeatureRec has no entry: its index is 21, the
    // size of this list.
    static const std::vector<std::string> names = {"POINT_MARKER",
                                                   "LINE",
                                                   "POLYLINE",
                                                   "CIRCLE",
                                                   "ARC",
                                                   "ELLIPSE",
                                                   "ELLIPSE_ARC",
                                                   "TEXT",
                                                   "SPLINE",
                                                   "LINEAR_DIMENSION",
                                                   "ANGULAR_DIMENSION",
                                                   "RADIUS_DIMENSION",
                                                   "DIAMETER_DIMENSION",
                                                   "LABEL",
                                                   "BALLOON",
                                                   "EXTERNALLY_DEFINED_HATCH",
                                                   "FILL_AREA_STYLE_COLOUR",
                                                   "FILL_AREA_STYLE_HATCHING",
                                                   "FILL_AREA_STYLE_TILES",
                                                   "SFIG_LOCATE",
                                                   "EXTERNALLY_DEFINED_SYMBOL"};
    return names;
}

// Turns a run-time index into a compile-time type by trying one alternative per recursion step,
// and copies the record p points to. An index beyond the named alternatives ends at
// OtherFeatureRec.
template <size_t I = 0> AnyFeature featureAt(size_t index, const void* p) {
    if constexpr (I + 1 < std::variant_size_v<AnyFeature>) {
        if (index == I)
            return AnyFeature(std::in_place_index<I>,
                              *static_cast<const std::variant_alternative_t<I, AnyFeature>*>(p));
        return featureAt<I + 1>(index, p);
    } else {
        return AnyFeature(std::in_place_index<I>, *static_cast<const OtherFeatureRec*>(p));
    }
}

// LINE is found at 1 and gives a LineRec. An unlisted name runs the search to the end, and that
// index, 21, selects OtherFeatureRec.
inline AnyFeature featureFrom(const std::string& name, const void* p) {
    const auto& names = featureNames();
    size_t i = 0;
    while (i < names.size() && names[i] != name)
        ++i;
    return featureAt(i, p);
}

struct Feature {
    std::string name;
    AnyFeature rec;
    bool operator==(const Feature&) const = default;
};

struct Assembly {
    // The code the library returned for this assembly on reading; writeAll expects to be given the
    // same one.
    int code = 0;
    AnyAssembly header;
    std::vector<Feature> features;
    bool operator==(const Assembly&) const = default;
};

struct Contents {
    // Indexed by table number - 1; each entry pairs the library's code with the record.
    std::array<std::vector<std::pair<int, AnyTable>>, 7> tables;
    std::array<std::vector<Assembly>, 3> assemblies; // by type - 1
    bool operator==(const Contents&) const = default;
};

struct Failure {
    int code = 0;
    std::string text1, text2;
};

// Takes one message from the library, so a caller that needs the code must keep it: a second call
// asks for the next message.
inline Failure popMsg() {
    char t1[kTextBytes], t2[kTextBytes];
    Failure f;
    SXFPopMsg(t1, &f.code, t2);
    f.text1 = t1;
    f.text2 = t2;
    return f;
}

// Maps table numbers 1 to 7 onto the alternatives of AnyTable, so table 1 reads a LayerRec. For
// another number it returns an empty layer and leaves code and end untouched.
template <size_t I = 0> AnyTable readTableRecord(int table, int* code, int* end) {
    if constexpr (I < 7) {
        if (table == int(I) + 1) {
            std::variant_alternative_t<I, AnyTable> rec;
            // Clears the record first, so bytes the library does not fill, such as the rest of a
            // name field, are zero when records are compared.
            std::memset(static_cast<void*>(&rec), 0, sizeof rec);
            *code = SXFread_table(table, &rec, end);
            return rec;
        }
        return readTableRecord<I + 1>(table, code, end);
    } else {
        return LayerRec{};
    }
}

// Reads a whole file; 0, or the code of the first failure (the file is closed either way).
inline int readAll(const char* path, Contents* out) {
    if (SXFopen_part21(path, 0, 1e-6, 1e-6, 0.0, 2, 1, "", "", "", "") < 0) return popMsg().code;
    // The code is popped before closing, because the close may report a message of its own; the
    // second pop discards that one.
    auto failed = [] {
        const int code = popMsg().code;
        SXFclose_part21();
        popMsg();
        return code;
    };
    for (int t = 1; t <= 7; ++t) {
        for (;;) {
            int code = 0, end = 0;
            AnyTable rec = readTableRecord(t, &code, &end);
            if (code <= 0) {
                const int err = popMsg().code;
                // The codes for a table with nothing to read follow table order: table 1 gives
                // ErrNoLayer, table 3 gives ErrNoLayer + 2. Such a code ends this table, and
                // another one ends the whole read.
                if (err == ErrNoLayer + t - 1) break;
                SXFclose_part21();
                return err;
            }
            out->tables[size_t(t - 1)].emplace_back(code, rec);
            // end arrives together with the last record, so the check comes after the record is
            // stored.
            if (end) break;
        }
    }
    for (int type : {3, 2, 1}) {
        for (;;) {
            void* header = nullptr;
            int end = 0;
            const int code = SXFread_assembly_name(type, &header, &end);
            if (code < 0) {
                const int err = popMsg().code;
                if (err == ErrNoAssemblyLeft) break;
                SXFclose_part21();
                return err;
            }
            Assembly a;
            a.code = code;
            // The header belongs to the library and is released just below, so it is copied out
            // first, with type choosing the record it is cast to.
            if (type == 1) a.header = *static_cast<SheetRec*>(header);
            if (type == 2) a.header = *static_cast<FigureRec*>(header);
            if (type == 3) a.header = *static_cast<CurveRec*>(header);
            if (SXFdelete_assembly(type, &header) < 0) return failed();
            // The feature that arrives with fend set is still stored, since the condition is
            // tested after the body.
            for (int fend = 0; !fend;) {
                char name[kNameBytes];
                void* rec = nullptr;
                if (SXFread_next_feature(name, &rec, &fend) < 0) return failed();
                a.features.push_back({name, featureFrom(name, rec)});
                // Releasing must also reset the pointer; one that is still set counts as a
                // failure. The copy in a.features was made before this.
                if (SXFdelete_feature(name, &rec) < 0 || rec) return failed();
            }
            out->assemblies[size_t(type - 1)].push_back(std::move(a));
            if (end) break;
        }
    }
    return SXFclose_part21() < 0 ? popMsg().code : 0;
}

// Writes the contents (tables, then curves, figures and the sheet); 0 or the first failure's code.
inline int writeAll(const char* path, const Contents& c) {
    if (SXFopen_part21(path, 1, 1e-6, 1e-6, 0.0, 2, 1, "user", "", "rev", nullptr) < 0) return popMsg().code;
    auto failed = [] {
        const int code = popMsg().code;
        SXFclose_part21();
        popMsg();
        return code;
    };
    // SXFwrite_table returns the code it assigned, which must equal the recorded one, so entries
    // have to be listed in an order that makes the library assign those codes.
    for (int t = 1; t <= 7; ++t)
        for (const auto& [code, rec] : c.tables[size_t(t - 1)])
            if (std::visit([&](const auto& r) { return SXFwrite_table(t, &r); }, rec) != code)
                return failed();
    for (int type : {3, 2, 1}) {
        for (const Assembly& a : c.assemblies[size_t(type - 1)]) {
            if (std::visit([&](const auto& r) { return SXFwrite_assembly_name(type, &r); }, a.header) !=
                a.code)
                return failed();
            // SXFwrite_next_feature names no assembly, so features are tied to theirs by following
            // its SXFwrite_assembly_name call directly.
            for (const Feature& f : a.features)
                if (std::visit([&](const auto& r) { return SXFwrite_next_feature(f.name.c_str(), &r); },
                               f.rec) < 0)
                    return failed();
        }
    }
    return SXFclose_part21() < 0 ? popMsg().code : 0;
}

// A file of the feature-comment form around the given DATA section contents.
inline std::string sfcFile(const std::string& data) {
    // The closing ENDSEC is joined straight onto data, so data should end with its own line break.
    return "ISO-10303-21;\r\nHEADER;\r\nFILE_DESCRIPTION(('SCADEC level2 feature_mode'),\r\n        "
           "'2;1');\r\n"
           "FILE_NAME('t.sfc','',(''),(''),'','','');\r\nFILE_SCHEMA(('ASSOCIATIVE_DRAUGHTING'));\r\n"
           "ENDSEC;\r\nDATA;\r\n" +
           data + "ENDSEC;\r\nEND-ISO-10303-21;\r\n";
}

inline void setText(char* field, size_t size, const std::string& text) {
    // Clearing the whole field removes a longer earlier name, since callers reuse one record for
    // several entries. A text shorter than the field also gets its terminating zero from this.
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(text.size(), size));
}

// Every table with two or more entries, with the codes the libraries give them; pitch(n) gives
// the lengths of user line type n (4 of the first, 8 of the second).
inline void everyTable(Contents& c, const std::function<double(int)>& pitch) {
    // Takes the record by value, clears it and returns it, so unused array tails compare equal to
    // those of records read back.
    auto zero = [](auto r) {
        std::memset(static_cast<void*>(&r), 0, sizeof r);
        return r;
    };
    auto layer = zero(LayerRec{});
    setText(layer.name, sizeof layer.name, "D-TTL");
    layer.lflag = 1;
    c.tables[0].emplace_back(1, layer);
    setText(layer.name, sizeof layer.name, sjis(u"図面-1層"));
    layer.lflag = 0;
    c.tables[0].emplace_back(2, layer);
    auto pre = zero(PreColourRec{});
    setText(pre.name, sizeof pre.name, "red");
    c.tables[1].emplace_back(2, pre);
    setText(pre.name, sizeof pre.name, "white");
    c.tables[1].emplace_back(8, pre);
    // Codes depend on the kind of entry: predefined red is 2 and white is 8, while the first user
    // colour gets 17, as does the first user line type below.
    c.tables[2].emplace_back(17, UserColourRec{1, 128, 255});
    c.tables[2].emplace_back(18, UserColourRec{0, 0, 0});
    auto plt = zero(PreLineTypeRec{});
    setText(plt.name, sizeof plt.name, "continuous");
    c.tables[3].emplace_back(1, plt);
    setText(plt.name, sizeof plt.name, "chain");
    c.tables[3].emplace_back(8, plt);
    auto ult = zero(UserLineTypeRec{});
    setText(ult.name, sizeof ult.name, "T-Vane_LT_dashed");
    ult.segment = 4;
    // pitch is called once per length, so a function that changes its answer can give each segment
    // its own value. The other lengths stay zero in this entry, which is copied before the record
    // is refilled.
    for (int k = 0; k < 4; ++k)
        ult.pitch[k] = pitch(0);
    c.tables[4].emplace_back(17, ult);
    ult.segment = 8;
    for (double& p : ult.pitch)
        p = pitch(1);
    c.tables[4].emplace_back(18, ult);
    c.tables[5].emplace_back(1, WidthRec{0.13});
    c.tables[5].emplace_back(4, WidthRec{0.35});
    c.tables[5].emplace_back(10, WidthRec{3.0});
    c.tables[5].emplace_back(11, WidthRec{0.3});
    auto font = zero(FontRec{});
    setText(font.name, sizeof font.name, sjis(u"ＭＳ ゴシック"));
    c.tables[6].emplace_back(1, font);
}

inline bool putFile(const std::string& path, const std::string& bytes) {
    QFile f(QString::fromStdString(path));
    // Without the text flag the line breaks reach the disk unchanged. A partial write counts as a
    // failure, as the byte count must match.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           f.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size());
}


} // namespace sxftest
