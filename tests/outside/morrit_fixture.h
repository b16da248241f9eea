/*
 * Turns a list of group codes and text values into the bytes of a DXF file and runs such bytes, or
 * a file on disk, through the engine. Tests build the list with header and section, and render
 * writes it in one of five forms, so the same content can be tried in each. loadBytes works in
 * memory and returns its own output, whereas loadThroughEngine leaves the drawing in the engine's
 * shared state, where text looks up strings in space 1.
 */
#pragma once
// DXF fixtures for the engine tests: one list of groups, written as ASCII (LF or CR LF, codes
// with or without leading blanks) or as binary (1-byte codes with the 255 escape, or 2-byte).

#include "outside/morrit/morrit.h"
#include "outside/morrit/loader.h"

#include <QFile>
#include <QTemporaryDir>

#include <charconv>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace morrit_test {

using Groups = std::vector<std::pair<int, std::string>>;

enum class Form { AsciiLf, AsciiCrLf, AsciiPadded, Binary1, Binary2 };

inline const char* formName(Form f) {
    switch (f) {
    case Form::AsciiLf: return "ascii-lf";
    case Form::AsciiCrLf: return "ascii-crlf";
    case Form::AsciiPadded: return "ascii-padded";
    case Form::Binary1: return "binary-1";
    case Form::Binary2: return "binary-2";
    }
    return "";
}

// Width of a binary value, kept apart from the engine's own table on purpose.
inline int fixtureWidth(int code) {
    // The result is a width in bytes, with two special values: -1 for a chunk that carries its
    // length, and 0 for text that ends with a zero byte.
    if ((code >= 310 && code <= 319) || code == 1004) return -1;
    if (code >= 290 && code <= 299) return 1;
    if ((code >= 60 && code <= 79) || (code >= 170 && code <= 179) || (code >= 270 && code <= 289) ||
        (code >= 370 && code <= 389) || (code >= 400 && code <= 409) || (code >= 1060 && code <= 1070))
        return 2;
    if ((code >= 90 && code <= 99) || (code >= 420 && code <= 459) || code == 1071) return 4;
    if (code >= 160 && code <= 169) return 8;
    if ((code >= 10 && code <= 59) || (code >= 110 && code <= 149) || (code >= 210 && code <= 239) ||
        (code >= 460 && code <= 469) || (code >= 1010 && code <= 1059))
        return 8;
    return 0;
}

inline void appendBinaryValue(std::string& out, int code, const std::string& v) {
    const int w = fixtureWidth(code);
    if (w == 0) {
        out += v;
        out += '\0';
        return;
    }
    if (w < 0) { // hex text -> chunk
        std::string bytes;
        // Takes two hex digits per byte, so "0A1F" gives the count 02 and then 0A 1F. A single
        // digit left at the end is dropped. The count is one byte, so a chunk holds at most 255
        // bytes.
        for (size_t i = 0; i + 1 < v.size(); i += 2) bytes += char(std::stoi(v.substr(i, 2), nullptr, 16));
        out += char(uint8_t(bytes.size()));
        out += bytes;
        return;
    }
    // Codes 160 to 169 are also 8 bytes wide but hold integers, so they go on to the integer
    // branch below.
    if (w == 8 && !(code >= 160 && code <= 169)) {
        double d = 0;
        std::from_chars(v.data(), v.data() + v.size(), d);
        char b[8];
        std::memcpy(b, &d, 8);
        out.append(b, 8);
        return;
    }
    // Keeps the low w bytes of the number, which come first on a little-endian host: "1" with
    // width 2 gives 01 00. The value has to be numeric, as std::stoll throws otherwise.
    long long x = std::stoll(v);
    char b[8];
    std::memcpy(b, &x, 8);
    out.append(b, size_t(w));
}

inline std::string render(const Groups& groups, Form form) {
    std::string out;
    if (form == Form::Binary1 || form == Form::Binary2) {
        // The 18 letters, CR, LF and 1A make 21 bytes; the closing zero, added separately, makes
        // 22.
        out.append("AutoCAD Binary DXF\r\n\x1a", 21);
        out += '\0';
        for (const auto& [code, v] : groups) {
            if (form == Form::Binary2) {
                out += char(code & 0xFF);
                out += char((code >> 8) & 0xFF);
            } else if (code >= 255) {
                // Codes from 255 on need three bytes, FF and then the code with its low byte
                // first: 1071 is 042F in hex and becomes FF 2F 04.
                out += char(0xFF);
                out += char(code & 0xFF);
                out += char((code >> 8) & 0xFF);
            } else {
                out += char(code);
            }
            appendBinaryValue(out, code, v);
        }
        return out;
    }
    const char* nl = form == Form::AsciiCrLf ? "\r\n" : "\n";
    for (const auto& [code, v] : groups) {
        std::string c = std::to_string(code);
        // Pads to three characters, so 0 becomes two blanks and "0", while a code of four digits
        // stays as it is.
        if (form == Form::AsciiPadded) c = std::string(c.size() < 3 ? 3 - c.size() : 0, ' ') + c;
        out += c + nl + v + nl;
    }
    return out;
}

inline void section(Groups& g, const char* name, const Groups& body) {
    g.push_back({0, "SECTION"});
    g.push_back({2, name});
    g.insert(g.end(), body.begin(), body.end());
    g.push_back({0, "ENDSEC"});
}

inline Groups header(const char* version, const char* codePage = nullptr) {
    Groups h{{9, "$ACADVER"}, {1, version}};
    if (codePage) {
        h.push_back({9, "$DWGCODEPAGE"});
        h.push_back({3, codePage});
    }
    return h;
}

inline bool writeFile(const QString& path, const std::string& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return f.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size());
}

inline bool writeOptions(const QString& path, const std::vector<std::pair<std::string, std::string>>& kv) {
    std::string s;
    for (const auto& [k, v] : kv) s += k + "\r\n" + v + "\r\n";
    return writeFile(path, s);
}

// Loads bytes from memory through the engine's stream reader.
inline morrit::LoadOutput loadBytes(const std::string& bytes, const morrit::LoadInput& in = {}) {
    // The analysis reads from its own tokenizer, so the load can start with a fresh one at the
    // first byte.
    morrit::Tokenizer head;
    head.openMemory(bytes.data(), bytes.size());
    const morrit::HeadInfo info = morrit::analyseStream(head);
    morrit::Tokenizer tk;
    tk.openMemory(bytes.data(), bytes.size());
    return morrit::loadStream(tk, info, in);
}

// A loaded drawing in the engine, through a file and the two passes.
struct Loaded {
    int format = -2;
    morrit::Status status;
};

inline Loaded loadThroughEngine(const QString& path, const QString& options = QString(),
                                const std::string& layout = std::string()) {
    Loaded l;
    // The order matters: the first poll gives the result of the analysis, kept in format, before
    // the second overwrites status with that of the load. A layout is selected between the two
    // passes.
    morrit::engAnalyseFile("", path, options);
    morrit::engPollStatus(&l.status);
    l.format = l.status.result;
    if (!layout.empty()) morrit::engSelectLayout(1, layout);
    morrit::engLoadFile("", path, options);
    morrit::engPollStatus(&l.status);
    return l;
}

inline std::string text(morrit::TextId id) {
    // An id without text gives a visible marker, so a comparison fails with a readable message
    // instead of reading an empty optional.
    const auto t = morrit::engGetText(1, id);
    return t ? std::string(*t) : std::string("<none>");
}

inline std::vector<std::string> kinds(const morrit::RecordList& list) {
    std::vector<std::string> out;
    for (size_t i = 0; i < list.count(); ++i) out.emplace_back(list.at(i).typeName());
    return out;
}

} // namespace morrit_test
