#pragma once
// Shared by the SXF library benchmarks: a sheet of line features written and read through one
// library's calls, and the floor of cutting a file into tokens alone.

#include "outside/sxf/part21.h"
#include "outside/sxf/sxf_records.h"
#include "platform/regular_file.h"

#include <QString>

#include <cstring>
#include <string>

namespace sxfbench {

// The calls of one library.
struct Calls {
    int form; // 1 feature comments, 2 AP202
    int (*open)(const char*, int, double, double, double, int, int, const char*, const char*, const char*,
                const char*);
    int (*close)();
    int (*writeTable)(int, const void*);
    int (*writeAssembly)(int, const void*);
    int (*writeFeature)(const char*, const void*);
    int (*readAssembly)(int, void**, int*);
    int (*readFeature)(char*, void**, int*);
    int (*deleteAssembly)(int, void**);
    int (*deleteFeature)(const char*, void**);
};

// A sheet of count lines in one layer; the close's result.
inline int writeLines(const Calls& c, const std::string& path, int count) {
    if (c.open(path.c_str(), 1, 1e-6, 1e-6, 0, 2, c.form, "bench", "", "", nullptr) < 0) return -1;
    sxf::LayerRec layer{};
    std::strcpy(layer.name, "L");
    layer.lflag = 1;
    sxf::PreColourRec colour{};
    std::strcpy(colour.name, "red");
    sxf::PreLineTypeRec type{};
    std::strcpy(type.name, "continuous");
    sxf::WidthRec width{0.25};
    sxf::SheetRec sheet{};
    std::strcpy(sheet.name, "S");
    sheet.type = 1;
    sheet.orient = 1;
    if (c.writeTable(1, &layer) < 0 || c.writeTable(2, &colour) < 0 || c.writeTable(4, &type) < 0 ||
        c.writeTable(6, &width) < 0 || c.writeAssembly(1, &sheet) < 0)
        return -1;
    for (int i = 0; i < count; ++i) {
        const double x = i * 0.37 + 0.123456789;
        sxf::LineRec line{1, 2, 1, 3, x, x * 0.5, x + 10.0 / 3, x * 0.5 + 1e-3 * i};
        if (c.writeFeature("LINE", &line) < 0) return -1;
    }
    return c.close();
}

// The features of the sheet: their count, or -1.
inline int readLines(const Calls& c, const std::string& path) {
    if (c.open(path.c_str(), 0, 1e-6, 1e-6, 0, 2, c.form, "", "", "", "") < 0) return -1;
    void* header = nullptr;
    int end = 0, count = 0;
    if (c.readAssembly(1, &header, &end) < 0) return -1;
    c.deleteAssembly(1, &header);
    for (int fend = 0; !fend; ++count) {
        char name[sxf::kNameBytes];
        void* rec = nullptr;
        if (c.readFeature(name, &rec, &fend) < 0) return -1;
        c.deleteFeature(name, &rec);
    }
    c.close();
    c.close(); // nothing open: records a library keeps for a reopening go too, so each read parses
    return count;
}

// Floor: the bytes of the file read and cut into tokens, nothing parsed; the token count.
inline size_t tokenize(const std::string& path) {
    QByteArray bytes;
    plat::readRegularFile(QString::fromStdString(path), qint64(1) << 30, &bytes);
    sxf::p21::Lexer lex(std::string_view(bytes.constData(), size_t(bytes.size())));
    size_t tokens = 0;
    for (sxf::p21::Token t = lex.next(); t.kind != sxf::p21::Tok::End && t.kind != sxf::p21::Tok::Bad; t = lex.next())
        ++tokens;
    return tokens;
}

} // namespace sxfbench
