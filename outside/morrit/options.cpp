/*
 * Reads the option file as alternating lines, a key and then its value, and overwrites just the
 * matching fields of the caller's Options, so whatever the caller put there beforehand serves as
 * the default.
 */
#include "outside/morrit/options.h"

#include "platform/regular_file.h"

#include <charconv>
#include <string_view>
#include <vector>

namespace morrit {

namespace {

constexpr qint64 kMaxOptionBytes = 64 * 1024;

// Carriage returns are stripped at the end only, which lets files with CRLF line ends parse like
// LF ones.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

void setInt(std::string_view v, int* field) {
    int x = 0;
    const auto r = std::from_chars(v.data(), v.data() + v.size(), x);
    // The whole value must be a number in int range: "12" is stored, while "12x", "+12" or an
    // empty value keeps the field as it was.
    if (r.ec == std::errc() && r.ptr == v.data() + v.size()) *field = x;
}

} // namespace

void parseOptions(std::string_view bytes, Options* out) {
    std::vector<std::string_view> lines;
    while (!bytes.empty()) {
        const size_t nl = bytes.find('\n');
        lines.push_back(trim(bytes.substr(0, nl)));
        if (nl == std::string_view::npos) break;
        bytes.remove_prefix(nl + 1);
    }
    // Pairing goes by position, so blank lines count and one stray line shifts every later pair. A
    // last key without a value line is dropped; a repeated key takes its last valid value.
    for (size_t i = 0; i + 1 < lines.size(); i += 2) {
        const std::string_view key = lines[i];
        const std::string_view value = lines[i + 1];
        if (key == "ORG_VER") setInt(value, &out->orgVer);
        else if (key == "CNV_VER") setInt(value, &out->cnvVer);
        else if (key == "VER_DOWN") setInt(value, &out->verDown);
        else if (key == "SPACE_CNV") setInt(value, &out->spaceCnv);
        else if (key == "SPACE_COMBINE") setInt(value, &out->spaceCombine);
        else if (key == "SPLINE_DECOMP") setInt(value, &out->splineDecomp);
        else if (key == "POLYLINE_CNV") setInt(value, &out->polylineCnv);
        else if (key == "HATCH_IGNORE_MODE") setInt(value, &out->hatchIgnoreMode);
        else if (key == "DWGCDPG_R14" && !value.empty()) out->dwgCodePage = std::string(value);
    }
}

// On false, out is untouched; true does not mean that a key was recognised.
bool loadOptions(const QString& path, Options* out) {
    if (path.isEmpty()) return false;
    QByteArray bytes;
    if (plat::readRegularFile(path, kMaxOptionBytes, &bytes) != plat::ReadStatus::Ok) return false;
    parseOptions(std::string_view(bytes.constData(), size_t(bytes.size())), out);
    return true;
}

} // namespace morrit
