#include "outside/sxf/common_lib_AP202.h"

#include "outside/sxf/part21.h"
#include "outside/sxf/sxf_records.h"

#include <cstring>
#include <string>

namespace {

// "The AP202 form is not supported yet."
constexpr const char* kNotSupported =
    "AP202\x8C\x60\x8E\xAE\x82\xCD\x82\xDC\x82\xBE\x83\x54\x83\x7C\x81\x5B"
    "\x83\x67\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1\x81\x42";

int g_code = 0;
std::string g_text1, g_text2;

int failWith(int code, std::string text1 = {}, std::string text2 = {}) {
    g_code = code;
    g_text1 = std::move(text1);
    g_text2 = std::move(text2);
    return -1;
}

int notOpen() {
    return failWith(sxf::ErrNotOpen);
}

} // namespace

int SXFopen_AP202(const char* path, int, double, double, double, int, int, const char*, const char*,
                  const char*, const char*) {
    return failWith(sxf::ErrOpen, path ? std::string(sxf::p21::fieldText(path, 259)) : std::string(),
                    kNotSupported);
}
int SXFclose_AP202() {
    return notOpen();
}
int SXFread_table_AP202(int, void*, int*) {
    return notOpen();
}
int SXFwrite_table_AP202(int, const void*) {
    return notOpen();
}
int SXFread_next_feature_AP202(char*, void**, int*) {
    return notOpen();
}
int SXFwrite_next_feature_AP202(const char*, const void*) {
    return notOpen();
}
int SXFread_assembly_name_AP202(int, void**, int*) {
    return notOpen();
}
int SXFwrite_assembly_name_AP202(int, const void*) {
    return notOpen();
}
int SXFdelete_feature_AP202(const char*, void**) {
    return notOpen();
}
int SXFdelete_assembly_AP202(int, void**) {
    return notOpen();
}

int SXFPopMsg_AP202(char* text1, int* code, char* text2) {
    if (code) *code = g_code;
    if (text1) sxf::p21::copyToField(g_text1, text1, sxf::kTextBytes);
    if (text2) sxf::p21::copyToField(g_text2, text2, sxf::kTextBytes);
    g_code = 0;
    g_text1.clear();
    g_text2.clear();
    return 0;
}
