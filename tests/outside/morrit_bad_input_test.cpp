// The record engine against damaged input: cut files, false lengths and counts, numbers that
// are not finite, bad codes, overlong lines, random damage; and exact numbers at every scale.

#include "tests/outside/morrit_fixture.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <random>
#include <set>

using namespace morrit;
using namespace morrit_test;

namespace {

std::vector<Groups> smallSections(const char* version) {
    std::vector<Groups> out(4);
    section(out[0], "HEADER", {{9, "$ACADVER"}, {1, version}, {9, "$INSBASE"}, {10, "1"}, {20, "2"}, {30, "0"}});
    section(out[1], "TABLES", {{0, "TABLE"}, {2, "LAYER"}, {70, "1"},
                               {0, "LAYER"}, {2, "A"}, {70, "0"}, {62, "1"}, {6, "CONTINUOUS"},
                               {0, "ENDTAB"}});
    section(out[2], "ENTITIES", {{0, "LINE"}, {8, "A"}, {10, "0"}, {20, "0"}, {11, "5"}, {21, "5"},
                                 {0, "TEXT"}, {8, "A"}, {10, "1"}, {20, "1"}, {40, "2.5"}, {1, "abc"},
                                 {1001, "APP"}, {1004, "0A0B"}});
    out[3].push_back({0, "EOF"});
    return out;
}

bool loads(const std::string& bytes, const LoadInput& in = {}) {
    return loadBytes(bytes, in).result == kLoadOk;
}

Groups oneEntity(const Groups& entity, const char* version = "AC1015") {
    Groups g;
    section(g, "HEADER", header(version));
    section(g, "ENTITIES", entity);
    return g;
}

} // namespace

TEST(MorritBadInput, EveryPrefixFailsUnlessItEndsBetweenSections) {
    for (Form form : {Form::AsciiCrLf, Form::AsciiLf, Form::Binary1, Form::Binary2}) {
        const bool binary = form == Form::Binary1 || form == Form::Binary2;
        const std::vector<Groups> parts = smallSections(form == Form::Binary1 ? "AC1009" : "AC1015");
        std::string bytes;
        std::set<size_t> good;
        const size_t lineEnd = form == Form::AsciiCrLf ? 2 : 1;
        for (size_t i = 0; i < parts.size(); ++i) {
            Groups all;
            for (size_t k = 0; k <= i; ++k) all.insert(all.end(), parts[k].begin(), parts[k].end());
            bytes = render(all, form);
            // A cut is complete after the last value, with or without its line end.
            good.insert(bytes.size());
            if (!binary)
                for (size_t k = 1; k <= lineEnd; ++k) good.insert(bytes.size() - k);
        }
        int checked = 0;
        for (size_t n = 0; n <= bytes.size(); ++n) {
            const bool expect = good.count(n) != 0;
            ASSERT_EQ(loads(bytes.substr(0, n)), expect) << formName(form) << " cut at " << n << " of " << bytes.size();
            ++checked;
        }
        EXPECT_EQ(checked, int(bytes.size()) + 1);
    }
}

TEST(MorritBadInput, PrefixThroughTheEngineFailsTheLoad) {
    QTemporaryDir dir;
    std::vector<Groups> parts = smallSections("AC1015");
    Groups all;
    for (const Groups& p : parts) all.insert(all.end(), p.begin(), p.end());
    const std::string bytes = render(all, Form::AsciiCrLf);
    const QString path = dir.filePath("cut.dxf");
    for (size_t n : {size_t(0), bytes.size() / 3, bytes.size() / 2, bytes.size() - 12}) {
        ASSERT_TRUE(writeFile(path, bytes.substr(0, n)));
        const Loaded l = loadThroughEngine(path);
        EXPECT_TRUE(l.status.finished);
        EXPECT_NE(l.status.result, kLoadOk) << n;
        EXPECT_EQ(engGetRoot().space(1), nullptr);
    }
}

TEST(MorritBadInput, NumbersMustBeFinite) {
    struct Row {
        int code;
        const char* value;
        bool ok;
    };
    const Row rows[] = {
        {10, "nan", false},  {10, "NaN", false},   {10, "inf", false}, {10, "-inf", false},
        {10, "1e999", false}, {10, "-1e999", false}, {10, "1e308", true}, {10, "  2.5  ", true},
        {10, "+3", true},    {10, "", false},      {10, "1.5e", false}, {10, "0x10", false},
        {10, "1,5", false},  {62, "nan", false},   {62, "1e999", false}, {62, "3.0", true},
        {62, " 7", true},    {62, "3.5", false},   {62, "", false},     {1040, "inf", false},
        {1070, "x", false},  {5, "zz", true}, // a bad handle reads as none
    };
    for (const Row& r : rows) {
        Groups e{{0, "LINE"}, {8, "0"}, {r.code, r.value}};
        if (r.code >= 1000) e = {{0, "LINE"}, {1001, "APP"}, {r.code, r.value}};
        for (Form f : {Form::AsciiLf, Form::AsciiCrLf})
            EXPECT_EQ(loads(render(oneEntity(e), f)), r.ok) << r.code << " '" << r.value << "'";
    }
    // Binary reals carry their bits: NaN and infinity are refused there too.
    for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        std::string bytes = render(oneEntity({{0, "LINE"}, {10, "1.5"}}), Form::Binary2);
        double one = 1.5;
        const size_t at = bytes.find(std::string(reinterpret_cast<const char*>(&one), 8));
        ASSERT_NE(at, std::string::npos);
        std::memcpy(&bytes[at], &bad, 8);
        EXPECT_FALSE(loads(bytes));
    }
}

TEST(MorritBadInput, BadGroupCodesAndStructure) {
    const std::string head = "0\nSECTION\n2\nENTITIES\n";
    const char* bodies[] = {
        "abc\nLINE\n",          // code not a number
        "-1\nLINE\n",           // negative code
        "1072\nLINE\n",         // past the last code
        "\nLINE\n",             // empty code line
        "10\n1\n",              // a group outside a record
        "0\nLINE\n10\n",        // cut after a code
    };
    for (const char* body : bodies)
        EXPECT_FALSE(loads(head + body + "0\nENDSEC\n0\nEOF\n")) << body;
    EXPECT_FALSE(loads("0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nGARBAGE\n"));
    EXPECT_FALSE(loads("0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nA\n0\nENDSEC\n"));          // no ENDBLK
    EXPECT_FALSE(loads("0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nA\n0\nBLOCK\n2\nB\n0\nENDBLK\n0\nENDSEC\n"));
    EXPECT_FALSE(loads("hello world\n"));
    EXPECT_FALSE(loads(""));
    EXPECT_FALSE(loads(std::string("AutoCAD Binary DXF\r\n\x1a", 21) + '\0'));
    EXPECT_TRUE(loads("999\nmade by hand\n0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n"));
    EXPECT_TRUE(loads("\xEF\xBB\xBF" "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n"));
    EXPECT_FALSE(loads("0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1004\n0\nENDSEC\n")); // too old
}

TEST(MorritBadInput, OverlongLinesAndStringsFail) {
    const std::string longValue(Tokenizer::kBufferBytes + 10, 'x');
    const std::string ascii = "0\nSECTION\n2\nENTITIES\n0\nTEXT\n1\n" + longValue + "\n0\nENDSEC\n";
    EXPECT_FALSE(loads(ascii));
    // Through a file the buffer is bounded as well.
    QTemporaryDir dir;
    ASSERT_TRUE(writeFile(dir.filePath("long.dxf"), ascii));
    EXPECT_NE(loadThroughEngine(dir.filePath("long.dxf")).status.result, kLoadOk);
    std::string bin = render(oneEntity({{0, "TEXT"}, {1, "x"}}), Form::Binary2);
    bin.insert(bin.find(std::string("x\0", 2)), longValue);
    ASSERT_TRUE(writeFile(dir.filePath("long_bin.dxf"), bin));
    EXPECT_NE(loadThroughEngine(dir.filePath("long_bin.dxf")).status.result, kLoadOk);
    // Strings just under the bound load.
    const std::string fits(Tokenizer::kBufferBytes / 2, 'y');
    ASSERT_TRUE(writeFile(dir.filePath("fits.dxf"), render(oneEntity({{0, "TEXT"}, {1, fits}}), Form::Binary2)));
    EXPECT_EQ(loadThroughEngine(dir.filePath("fits.dxf")).status.result, kLoadOk);
}

TEST(MorritBadInput, FalseChunkLengths) {
    std::string bytes = render(oneEntity({{0, "LINE"}, {1001, "APP"}, {1004, "0A0B0C"}}), Form::Binary2);
    const size_t at = bytes.find("\x03\x0A\x0B\x0C");
    ASSERT_NE(at, std::string::npos);
    ASSERT_TRUE(loads(bytes));
    for (unsigned char len : {0x00, 0x02, 0x04, 0x40, 0xFF}) {
        std::string b = bytes;
        b[at] = char(len);
        loads(b); // any outcome but a crash or an overread
        EXPECT_FALSE(loads(b.substr(0, at + 1 + std::min<size_t>(len, 2)))) << int(len);
    }
    // A chunk whose length runs past the end of the data.
    EXPECT_FALSE(loads(bytes.substr(0, at) + "\xFF\x01\x02"));
}

TEST(MorritBadInput, HugeCountsAllocateNothing) {
    const std::string huge = "2147483647";
    const Groups hatchHead{{0, "HATCH"}, {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {2, "X"}, {70, "0"}};
    std::vector<Groups> cases;
    cases.push_back(hatchHead);
    cases.back().insert(cases.back().end(), {{91, huge}});
    cases.push_back(hatchHead);
    cases.back().insert(cases.back().end(), {{91, "1"}, {92, "2"}, {72, "0"}, {73, "1"}, {93, huge}, {10, "0"}, {20, "0"}});
    cases.push_back(hatchHead);
    cases.back().insert(cases.back().end(), {{91, "1"}, {92, "1"}, {93, huge}, {72, "1"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "1"}});
    cases.push_back(hatchHead);
    cases.back().insert(cases.back().end(), {{91, "1"}, {92, "1"}, {93, "1"}, {72, "4"}, {94, "3"}, {73, "0"}, {74, "0"},
                                             {95, huge}, {96, huge}, {40, "0"}});
    cases.push_back(hatchHead);
    cases.back().insert(cases.back().end(), {{91, "1"}, {92, "2"}, {72, "0"}, {73, "1"}, {93, "3"},
                                             {10, "0"}, {20, "0"}, {10, "1"}, {20, "0"}, {10, "0"}, {20, "1"},
                                             {97, "0"}, {75, "0"}, {76, "1"}, {78, huge}, {53, "0"}});
    cases.push_back(hatchHead);
    cases.back().insert(cases.back().end(), {{91, "1"}, {92, "2"}, {72, "0"}, {73, "1"}, {93, "3"},
                                             {10, "0"}, {20, "0"}, {10, "1e6"}, {20, "0"}, {10, "0"}, {20, "1e6"},
                                             {97, "0"}, {75, "0"}, {76, "1"}, {78, "1"},
                                             {53, "0"}, {43, "0"}, {44, "0"}, {45, "0"}, {46, "1e-9"}, {79, huge}});
    cases.push_back({{0, "SPLINE"}, {70, "8"}, {71, "3"}, {72, huge}, {73, huge}, {40, "0"}, {10, "0"}, {20, "0"}});
    cases.push_back({{0, "SPLINE"}, {70, "8"}, {71, huge}, {72, "2"}, {73, "1"}, {40, "0"}, {40, "1"}, {10, "0"}, {20, "0"}});
    cases.push_back({{0, "LWPOLYLINE"}, {90, huge}, {10, "0"}, {20, "0"}});
    for (size_t i = 0; i < cases.size(); ++i) {
        LoadInput in;
        in.options.hatchIgnoreMode = 2;
        in.options.splineDecomp = 1;
        const LoadOutput out = loadBytes(render(oneEntity(cases[i]), Form::AsciiLf), in);
        ASSERT_EQ(out.result, kLoadOk) << i;
        // A damaged hatch gives at most a bounded number of records.
        EXPECT_LE(out.store->space1.modelSpace.count(), 200001u) << i;
    }
}

TEST(MorritBadInput, RandomDamageNeverCrashes) {
    std::vector<std::string> seeds;
    for (Form f : {Form::AsciiCrLf, Form::Binary1, Form::Binary2}) {
        Groups all;
        for (const Groups& p : smallSections(f == Form::Binary1 ? "AC1009" : "AC1015"))
            all.insert(all.end(), p.begin(), p.end());
        seeds.push_back(render(all, f));
    }
    std::mt19937 rng(31);
    int ok = 0, failed = 0;
    for (const std::string& seed : seeds) {
        for (int round = 0; round < 400; ++round) {
            std::string b = seed;
            const int flips = 1 + int(rng() % 4);
            for (int k = 0; k < flips; ++k) {
                const size_t at = rng() % b.size();
                switch (rng() % 3) {
                case 0: b[at] = char(rng()); break;
                case 1: b.erase(at, 1 + rng() % 3); break;
                default: b.insert(at, 1, char(rng())); break;
                }
            }
            LoadInput in;
            in.options.hatchIgnoreMode = 2;
            (loads(b, in) ? ok : failed)++;
        }
    }
    EXPECT_GT(failed, 0);
    EXPECT_EQ(ok + failed, 1200);
}

TEST(MorritBadInput, RealsReadBackExactlyAtEveryScale) {
    std::mt19937_64 rng(7);
    std::vector<double> values{0.0, -0.0, DBL_MIN, -DBL_MIN, DBL_MAX, 1e-300, 1.0 / 3.0};
    for (double scale : {1e-3, 1.0, 1e3, 1e7}) {
        std::uniform_real_distribution<double> d(-scale, scale);
        for (int i = 0; i < 50; ++i) values.push_back(d(rng));
        values.push_back(scale * (1 + DBL_EPSILON)); // neighbours that must stay apart
        values.push_back(scale);
    }
    Groups e;
    char buf[40];
    for (double v : values) {
        std::snprintf(buf, sizeof buf, "%.17g", v);
        e.push_back({0, "POINT"});
        e.push_back({10, buf});
    }
    for (Form f : {Form::AsciiLf, Form::Binary2}) {
        const LoadOutput out = loadBytes(render(oneEntity(e), f));
        ASSERT_EQ(out.result, kLoadOk);
        const RecordList& ms = out.store->space1.modelSpace;
        ASSERT_EQ(ms.count(), values.size());
        for (size_t i = 0; i < values.size(); ++i) {
            const double got = engGetItemReal(ms.at(i), 10, 99.0);
            EXPECT_EQ(std::memcmp(&got, &values[i], sizeof got), 0) << formName(f) << " " << values[i];
        }
    }
}

// A number too small for a double reads as 0, as other readers take it; too large is refused.
TEST(MorritBadInput, UnderflowReadsAsZero) {
    struct Row {
        const char* text;
        bool ok;
        double value;
    };
    const Row rows[] = {
        {"1e-400", true, 0.0},         {"-1e-400", true, 0.0},        {"2.5E-999", true, 0.0},
        {"12e-330", true, 0.0},        {"0.0001e-320", true, 0.0},    {"1e-99999999999999999999", true, 0.0},
        {"  7e-500  ", true, 0.0},     {"1e-300", true, 1e-300},      {"4.9e-324", true, 4.9e-324},
        {"1e400", false, 0},           {"1000e308", false, 0},        {"1e99999999999999999999", false, 0},
        {"1e-400x", false, 0},         {"e-400", false, 0},
    };
    for (const Row& r : rows) {
        double v = -1;
        EXPECT_EQ(parseReal(r.text, &v), r.ok) << r.text;
        if (r.ok) {
            EXPECT_EQ(v, r.value) << r.text;
        }
    }
    // Through a whole file: the underflowing point is 0, the file loads.
    Groups e{{0, "LINE"}, {8, "0"}, {10, "1e-400"}, {20, "-3e-999"}, {11, "1"}, {21, "1"}};
    for (Form f : {Form::AsciiLf, Form::AsciiCrLf}) EXPECT_TRUE(loads(render(oneEntity(e), f)));
}
