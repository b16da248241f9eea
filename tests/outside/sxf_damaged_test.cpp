// Damaged and hostile input: every failure ends with a defined code and the file closed, with
// nothing read past a buffer and no record lost (AddressSanitizer builds check the last two).
// Also the file-level rules: regular files only, a size cap, and whole, atomic writing.

#include "outside/sxf/common_lib_AP202_graph.h"
#include "tests/outside/sxf_ap202_util.h"
#include "tests/outside/sxf_test_util.h"

#include "platform/codepage.h"
#include "tests/support/file_limit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace sxftest;

std::string block(const std::string& instance) {
    return "\r\n/*SXF\r\n" + instance + "\r\nSXF*/\r\n";
}

// A small file with a table of each kind that the instances below refer to.
std::string
smallFile(const std::string& sheetFeature = "#70 = line_feature('1','2','1','1','0.0','0.0','1.5','2.5')") {
    // Order carries meaning here: features come before the header that takes them. The polyline
    // #50 goes to the curve #60, while #70 and the hatch #80 go to the sheet #90. Numbers stand in
    // plain quotes and strings in quotes with a backslash, a difference the type cases rely on.
    return sfcFile(
        block("#10 = layer_feature(\\'L1\\','1')") + block("#20 = pre_defined_colour_feature(\\'red\\')") +
        block("#30 = pre_defined_font_feature(\\'continuous\\')") +
        block("#35 = user_defined_font_feature(\\'u\\','2','(1.0,2.0)')") +
        block("#40 = width_feature('0.13')") +
        block("#50 = polyline_feature('0','0','0','0','3','(0,1,0)','(0,0,1)')") +
        block("#60 = composite_curve_org_feature('2','1','1','0')") + block(sheetFeature) +
        block("#80 = "
              "fill_area_style_hatching_feature('1','2','(2,1,1,0,0,2.0,45.0)','(2,1,1,0,0,2.0,135.0)','1'"
              ",'0','()')") +
        "\r\n/*SXF3\r\n#85 = drawing_attribute_feature(\\' \\','0')\r\nSXF3*/\r\n" +
        block("#90 = drawing_sheet_feature(\\'S\\','4','1','0','0')"));
}

// The codes a damaged file may end with when read. Codes for other situations, such as
// ErrDiskWrite or ErrModeMismatch, are left out, so a truncated file that reports one of them
// fails the test.
const std::set<int>& definedCodes() {
    static const std::set<int> codes = {
        ErrMemory,          ErrNotFound,         ErrOpen,       ErrInstance,      ErrNotFeatureFile,
        ErrAp202File,       ErrHeader,           ErrMaxLayers,  ErrMaxPreColours, ErrMaxUserColours,
        ErrMaxPreLineTypes, ErrMaxUserLineTypes, ErrMaxWidths,  ErrMaxFonts,      ErrNotPreLineType,
        ErrNotPreColour,    ErrOpenParen,        ErrCloseParen, ErrBadChar,       ErrNotInteger,
        ErrNotReal,         ErrNotString,        ErrEntityName, ErrTooFewArgs,    ErrTooManyArgs,
        ErrTooFewItems,     ErrTooManyItems};
    return codes;
}

// The library calls take no handle, so the open file and the pending message are shared by all
// tests of the process. The fixture therefore clears both around each test.
class SxfDamaged : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        // Drops a message left from earlier, so that the first code a test pops is its own.
        popMsg();
    }
    void TearDown() override {
        // Runs also after a failed ASSERT has left the test early with a file still open.
        SXFclose_part21();
        popMsg();
    }
    // Calls with the same name overwrite the same file, so only the last bytes put under it exist.
    // The check is an EXPECT because ASSERT cannot be used in a function that returns a value.
    std::string put(const std::string& bytes, const char* name = "d.sfc") {
        const std::string p = m_dir.filePath(name).toStdString();
        EXPECT_TRUE(putFile(p, bytes));
        return p;
    }
    // Opens the bytes for reading: 0, or the failure's code and place.
    Failure openBytes(const std::string& bytes) {
        const std::string p = put(bytes);
        // The mode 0 reads; the writing tests pass 1. Opening alone is enough to find the damage:
        // the broken instances below are reported here, before any table or feature is asked for.
        if (SXFopen_part21(p.c_str(), 0, 1e-6, 1e-6, 0, 2, 1, "", "", "", "") == 0) {
            // Closed at once, so the next case of a loop starts with no file open.
            SXFclose_part21();
            return {};
        }
        return popMsg();
    }
    // Every prefix of the file fails with a defined code or reads as whole does.
    void everyPrefixFailsOrReads(const std::string& full, const Contents& whole) {
        // Starts with the empty file and stops one byte short of the full one, which the caller
        // has already read as the yardstick. A prefix may succeed only if nothing the contents
        // record is lost; a partly read drawing returned as success fails the comparison.
        for (size_t n = 0; n < full.size(); ++n) {
            Contents c;
            const int code = readAll(put(full.substr(0, n)).c_str(), &c);
            if (code == 0)
                EXPECT_TRUE(c == whole) << n;
            else
                EXPECT_TRUE(definedCodes().count(code)) << n << ": " << code;
        }
    }
    QTemporaryDir m_dir;
};

// The baseline for the tests below: they damage this file in one place each, which proves
// something only while the undamaged file reads.
TEST_F(SxfDamaged, SmallFileReads) {
    Contents c;
    ASSERT_EQ(readAll(put(smallFile()).c_str(), &c), 0);
    EXPECT_EQ(c.tables[0].size(), 1u);
    // The second value of '(1.0,2.0)', so the list was split and not just its first number read.
    EXPECT_EQ(std::get<UserLineTypeRec>(c.tables[4][0].second).pitch[1], 2.0);
    ASSERT_EQ(c.assemblies[0].size(), 1u);
    ASSERT_EQ(c.assemblies[0][0].features.size(), 2u); // the SXF3 record is not handed out
    // Each hatch family is a list of seven values ending in its angle; 135.0 closes the second
    // family, so both lists were read to their end.
    EXPECT_EQ(std::get<FillHatchRec>(c.assemblies[0][0].features[1].rec).hatch_angle[1], 135.0);
}

TEST_F(SxfDamaged, EveryPrefixFailsWithADefinedCodeOrReadsWhole) {
    const std::string full = smallFile();
    Contents whole;
    ASSERT_EQ(readAll(put(full).c_str(), &whole), 0);
    everyPrefixFailsOrReads(full, whole);
}

// Each case puts one broken instance in the place of #70 in an otherwise good file, so the failure
// can come only from it.
TEST_F(SxfDamaged, BrokenInstancesFailWithTheirCodeAndPlace) {
    struct Case {
        std::string sheetFeature;
        int code;
        // The instance number and, once it could be read, the entity name; null where only the
        // code is checked.
        const char* where;
    };
    // Opening brackets without an end: the reader must stop with a code and not run out of stack.
    const std::string deep(10000, '(');
    // Worked cases: a polyline that announces 3 points but lists (0,1) has too few items, and one
    // that announces 1 has too many. A count of 2000000000 also fails against the two items
    // present, so it must not be used as a size first. A hatch count of 5 gives too many items
    // although one family follows, because it is already over the capacity; 3 with two families
    // gives too few. A quoted string where a number belongs, or the reverse, is a type error even
    // if its characters would fit.
    const Case cases[] = {
        // counts against their lists and capacities, checked before anything is copied
        {"#70 = polyline_feature('1','2','1','1','3','(0,1)','(0,1)')", ErrTooFewItems,
         "#70 polyline_feature"},
        {"#70 = polyline_feature('1','2','1','1','1','(0,1)','(0,1)')", ErrTooManyItems,
         "#70 polyline_feature"},
        {"#70 = polyline_feature('1','2','1','1','-1','()','()')", ErrTooFewItems, "#70 polyline_feature"},
        {"#70 = polyline_feature('1','2','1','1','2000000000','(0,1)','(0,1)')", ErrTooFewItems,
         "#70 polyline_feature"},
        {"#70 = fill_area_style_colour_feature('1','2','1','2','(5)')", ErrTooFewItems,
         "#70 fill_area_style_colour_feature"},
        {"#70 = fill_area_style_hatching_feature('1','5','(2,1,1,0,0,2,45)','1','0','()')", ErrTooManyItems,
         nullptr},
        {"#70 = fill_area_style_hatching_feature('1','1','(2,1,1,0,0,2,45)','(2,1,1,0,0,2,45)','1','0','()')",
         ErrTooManyItems, nullptr},
        {"#70 = fill_area_style_hatching_feature('1','3','(2,1,1,0,0,2,45)','(2,1,1,0,0,2,45)','1','0','()')",
         ErrTooFewItems, nullptr},
        {"#70 = fill_area_style_hatching_feature('1','1','(2,1,1,0,0,2)','1','0','()')", ErrTooFewItems,
         nullptr},
        {"#70 = "
         "label_feature('1','2','1','1','4','(0,1,2)','(0,1,2)','9','1.0','1','1',\\'x\\','0','0','1','1','0'"
         ",'0','0','1','1')",
         ErrTooFewItems, nullptr},
        {"#70 = user_defined_font_feature(\\'u\\','3','(1.0,2.0)')", ErrTooFewItems,
         "#70 user_defined_font_feature"},
        {"#70 = user_defined_font_feature(\\'u\\','9','(1,1,1,1,1,1,1,1,1)')", ErrTooManyItems, nullptr},
        // types and syntax
        {"#70 = line_feature('1','2','1','1','abc','0','1','1')", ErrNotReal, "#70 line_feature"},
        {"#70 = line_feature('1.0','2','1','1','0','0','1','1')", ErrNotInteger, nullptr},
        {"#70 = line_feature(\\'1\\','2','1','1','0','0','1','1')", ErrNotInteger, nullptr},
        {"#70 = line_feature('1','2','1','1','0','0','1')", ErrTooFewArgs, nullptr},
        {"#70 = line_feature('1','2','1','1','0','0','1','1','1')", ErrTooManyArgs, nullptr},
        {"#70 = line_feature('1','2','1','1','0','0','1','1'", ErrCloseParen, nullptr},
        {"#70 = line_feature '1'", ErrOpenParen, nullptr},
        {"#70 = no_such_feature('1')", ErrEntityName, "#70 no_such_feature"},
        {"#70 = LINE_FEATURE('1','2','1','1','0','0','1','1')", ErrEntityName, nullptr},
        {"#70 = text_font_feature('x')", ErrNotString, nullptr},
        {"#70 = polyline_feature('1','2','1','1','2','" + deep + "','(0,1)')", ErrCloseParen, nullptr},
        {"#70 = polyline_feature('1','2','1','1','2','(0,(1)','(0,1)')", ErrNotReal, nullptr},
        {"#70 line_feature()", ErrBadChar, "#70"},
        {"70 = line_feature()", ErrBadChar, nullptr},
        {"#70 = pre_defined_colour_feature(\\'pink\\')", ErrNotPreColour, "#70 pre_defined_colour_feature"},
    };
    for (const Case& c : cases) {
        const Failure f = openBytes(smallFile(c.sheetFeature));
        // The message is cut because one case holds ten thousand brackets.
        EXPECT_EQ(f.code, c.code) << c.sheetFeature.substr(0, 120);
        if (c.where) {
            EXPECT_EQ(f.text1, c.where) << c.sheetFeature.substr(0, 120);
        }
        // The second text stays empty for faults inside a file; the size refusal tested below does
        // fill it.
        EXPECT_EQ(f.text2, "");
    }
}

TEST_F(SxfDamaged, BrokenFilesFailWithTheirCode) {
    const std::string ok = smallFile();
    // Changes the first match in a fresh copy, so no case sees the damage of another.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string s = ok;
        const size_t at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return s.replace(at, from.size(), to);
    };
    struct Case {
        std::string bytes;
        int code;
    };
    // The first case ends just before the first block's closing mark. The header cases show that
    // the mode text separates an AP202 file from one that is neither form, and that the header
    // entities must come in their order. In the data section an instance outside the SXF comments
    // is a bad character, as is a block closed with the mark of another kind.
    const Case cases[] = {
        {ok.substr(0, ok.find("SXF*/\r\n\r\n/*SXF\r\n#20")), ErrInstance}, // unclosed comment
        {replaced("\\'L1\\'", "\\'L1"), ErrNotString},                     // unclosed string
        {replaced("feature_mode", "AP202_mode"), ErrAp202File},
        {replaced("feature_mode", "something"), ErrNotFeatureFile},
        {replaced("ISO-10303-21;\r\nHEADER", "ISO-10303-22;\r\nHEADER"), ErrHeader},
        {replaced("FILE_DESCRIPTION((", "FILE_NAME(("), ErrHeader},
        {replaced("DATA;\r\n", "DATA;\r\n#1=X(" + std::string(10000, '(') + ";"), ErrBadChar},
        {replaced("\r\n/*SXF\r\n#90 = drawing_sheet_feature(\\'S\\','4','1','0','0')\r\nSXF*/\r\n", ""),
         ErrInstance},
        {replaced("END-ISO-10303-21;", "END-ISO-10303-21"), ErrInstance},
        {replaced("/*SXF\r\n#10", "/*SXFX\r\n#10"), ErrBadChar},
        {replaced("SXF*/\r\n\r\n/*SXF\r\n#20", "SXF3*/\r\n\r\n/*SXF\r\n#20"), ErrBadChar},
    };
    for (const Case& c : cases)
        EXPECT_EQ(openBytes(c.bytes).code, c.code) << c.bytes.substr(0, 400);
    // Orphan features name the first one.
    const Failure f = openBytes(cases[7].bytes);
    // Entry 7 is the file without its sheet header #90, so this index has to follow if cases are
    // added above it. With no sheet, #70 and #80 are left over; #50 is not, since the curve #60
    // has already taken it. The first orphan is therefore #70.
    EXPECT_EQ(f.text1, "#70 line_feature");
}

TEST_F(SxfDamaged, AMegabyteStringIsCutNotCopied) {
    // 1 << 20 is 1048576 characters, far more than a text field holds. An overlong text is not a
    // failure: the file must still read.
    const std::string big(1 << 20, 'm');
    Contents c;
    ASSERT_EQ(readAll(put(smallFile("#70 = text_string_feature('1','2','0',\\'" + big +
                                    "\\','0','0','1','1','0','0','0','1','1')"))
                          .c_str(),
                      &c),
              0);
    const TextRec& t = std::get<TextRec>(c.assemblies[0][0].features[0].rec);
    // 256 bytes are kept and the end mark follows them, so the field must have room for 257.
    EXPECT_EQ(std::string(t.str), big.substr(0, 256));
    // These arguments come after the long string, so they are right only if reading went on from
    // the string's real end and not from the place of the cut.
    EXPECT_EQ(t.text_x, 0.0);
    EXPECT_EQ(t.direct, 1);
}

// Composite figures: a figure, a raster figure, their placements and an external symbol. Every
// prefix fails with a defined code or reads whole, and names of a megabyte are cut to their
// fields in the figure header, the placement and the symbol alike.
TEST_F(SxfDamaged, FiguresAndPlacementsFailCleanlyOrReadWhole) {
    // The name goes in three places: the figure header #60, its placement #90 and the symbol #110.
    // The line #50 belongs to the first figure, the polyline #70 to the raster figure #80, and
    // #90, #100 and #110 to the sheet #120.
    const auto figureFile = [](const std::string& name) {
        return sfcFile(
            block("#10 = layer_feature(\\'L1\\','1')") + block("#20 = pre_defined_colour_feature(\\'red\\')") +
            block("#30 = pre_defined_font_feature(\\'continuous\\')") + block("#40 = width_feature('0.13')") +
            block("#50 = line_feature('1','2','1','1','0.0','0.0','1.5','2.5')") +
            block("#60 = sfig_org_feature(\\'" + name + "\\','3')") +
            block("#70 = polyline_feature('1','2','1','1','4','(0,8,8,0)','(0,0,4,4)')") +
            block("#80 = sfig_org_feature(\\'$$RASTER$$../x.bmp\\','1')") +
            block("#90 = sfig_locate_feature('1',\\'" + name + "\\','0.0','0.0','30.0','2.0','2.0')") +
            block("#100 = sfig_locate_feature('0',\\'$$RASTER$$../x.bmp\\','0.0','0.0','0.0','1.0','1.0')") +
            block("#110 = externally_defined_symbol_feature('1','1','2',\\'" + name +
                  "\\','5.0','7.0','90.0','0.5')") +
            block("#120 = drawing_sheet_feature(\\'S\\','4','1','0','0')"));
    };
    const std::string full = figureFile("fig/1");
    Contents whole;
    ASSERT_EQ(readAll(put(full).c_str(), &whole), 0);
    // Both sizes are asserted before use, because the next lines index into the lists.
    ASSERT_EQ(whole.assemblies[1].size(), 2u);
    EXPECT_EQ(std::string(std::get<FigureRec>(whole.assemblies[1][0].header).name), "fig/1");
    // The raster figure is the second one; its flag is the '1' of #80.
    EXPECT_EQ(std::get<FigureRec>(whole.assemblies[1][1].header).flag, 1);
    ASSERT_EQ(whole.assemblies[0][0].features.size(), 3u);
    EXPECT_EQ(std::get<SfigLocateRec>(whole.assemblies[0][0].features[0].rec).rotation_angle, 30.0);
    // Run with the short name only: each prefix is a file written and read, and a name of a
    // megabyte would mean more than three million of them.
    everyPrefixFailsOrReads(full, whole);

    const std::string big(1 << 20, 'f');
    Contents c;
    ASSERT_EQ(readAll(put(figureFile(big)).c_str(), &c), 0);
    const std::string cut = big.substr(0, 256);
    // Header and placement are cut at the same length, so the placement still carries the name of
    // its figure.
    EXPECT_EQ(std::string(std::get<FigureRec>(c.assemblies[1][0].header).name), cut);
    EXPECT_EQ(std::string(std::get<SfigLocateRec>(c.assemblies[0][0].features[0].rec).name), cut);
    const ExSymbolRec& sym = std::get<ExSymbolRec>(c.assemblies[0][0].features[2].rec);
    EXPECT_EQ(std::string(sym.name), cut);
    // The scale is the symbol's last argument, after the cut name, so the rest of the instance was
    // read in step.
    EXPECT_EQ(sym.scale, 0.5);
}

TEST_F(SxfDamaged, OnlyRegularFilesOfBoundedSizeAreRead) {
    const std::string folder = m_dir.filePath("folder.sfc").toStdString();
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    // An empty regular file does open; it fails later, for want of a header, and so gives another
    // code than the folder.
    EXPECT_EQ(openBytes("").code, ErrHeader);
    EXPECT_LT(SXFopen_part21(folder.c_str(), 0, 1e-6, 1e-6, 0, 2, 1, "", "", "", ""), 0);
    EXPECT_EQ(popMsg().code, ErrOpen);
    // Mode 1: a folder must be refused as a target when it is opened, before anything is written
    // for it.
    EXPECT_LT(SXFopen_part21(folder.c_str(), 1, 1e-6, 1e-6, 0, 2, 1, "", "", "", ""), 0);
    EXPECT_EQ(popMsg().code, ErrOpen);
    const std::string fifo = m_dir.filePath("pipe.sfc").toStdString();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Opening a pipe for reading normally waits until a writer comes, and none does here. The kind
    // of file has to be settled without such a wait, or the test would never end.
    EXPECT_LT(SXFopen_part21(fifo.c_str(), 0, 1e-6, 1e-6, 0, 2, 1, "", "", "", ""), 0); // no hang
    EXPECT_EQ(popMsg().code, ErrOpen);
    // Sparse files (no disk used): above 256 MiB the file is read like any other (its first
    // byte is no token); above 4 GiB it is refused before reading, the refusal giving its size.
    const struct {
        // The sizes are widened to qint64 before the shift, since 4 << 30 does not fit a 32-bit
        // int.
        qint64 size;
        int code;
        // The expected second text, empty for the header failure. The refusal gives the size to
        // one decimal, so a single byte above the limit still shows as 4096.0 MiB, the same figure
        // as the limit.
        const char16_t* text;
    } sizes[] = {{(qint64(256) << 20) + 1, ErrHeader, u""},
                 {(qint64(4) << 30) + 1, ErrOpen, u"ファイルが大きすぎます（4096.0 MiB、上限 4096 MiB）。"}};
    for (const auto& c : sizes) {
        const std::string huge = m_dir.filePath("huge.sfc").toStdString();
        QFile f(QString::fromStdString(huge));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Growing the file by its size alone makes it read as zero bytes, without writing
        // gigabytes.
        ASSERT_TRUE(f.resize(c.size));
        // Closed before the library opens the same path.
        f.close();
        EXPECT_LT(SXFopen_part21(huge.c_str(), 0, 1e-6, 1e-6, 0, 2, 1, "", "", "", ""), 0);
        const Failure got = popMsg();
        EXPECT_EQ(got.code, c.code) << c.size;
        // The library hands out its texts in the code page's bytes, so they are converted before
        // they are compared.
        EXPECT_EQ(plat::toUnicode(QByteArray::fromStdString(got.text2)), QString::fromUtf16(c.text)) << c.size;
    }
    // One path component of 300 characters, beyond the 255 that common file systems accept.
    const std::string longPath = "/" + std::string(300, 'p');
    EXPECT_LT(SXFopen_part21(longPath.c_str(), 0, 1e-6, 1e-6, 0, 2, 1, "", "", "", ""), 0);
    EXPECT_EQ(popMsg().code, ErrOpen);
}

TEST_F(SxfDamaged, WritingIsWholeAndAtomic) {
    // The old contents are no valid file, so the successful read at the end can only come from the
    // new one.
    const std::string target = put("old contents", "w.sfc");
    ASSERT_EQ(SXFopen_part21(target.c_str(), 1, 1e-6, 1e-6, 0, 2, 1, "", "", "", ""), 0);
    // Value-initialised, so bytes the test does not set are zero and not left over from the stack.
    LayerRec layer{};
    setText(layer.name, sizeof layer.name, "L");
    layer.lflag = 1;
    // The result is the code given to the entry: the first layer gets 1. The failure test below
    // takes a positive result as success.
    ASSERT_EQ(SXFwrite_table(1, &layer), 1);
    // Until close the old file stands untouched and no partial file is visible under its name.
    QFile before(QString::fromStdString(target));
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    EXPECT_EQ(before.readAll(), "old contents");
    before.close();
    // Closing is the step that puts the new file in place, so its result has to be checked;
    // success of the writes before it does not mean that the target has changed.
    ASSERT_EQ(SXFclose_part21(), 0);
    Contents c;
    ASSERT_EQ(readAll(target.c_str(), &c), 0);
    // A single layer without any sheet is a complete file: it is written and read back without an
    // error.
    EXPECT_EQ(c.tables[0].size(), 1u);
    // Only the target is left in the folder: no temporary file stays behind.
    const QStringList files = QDir(m_dir.path()).entryList(QDir::Files);
    EXPECT_EQ(files, QStringList{"w.sfc"});
}

// Under a file-size limit the write fails at close with 10002 and the old file stands whole,
// with nothing else left in its folder (a child process takes the limit).
TEST_F(SxfDamaged, AWriteBeyondTheFileSizeLimitFailsAndKeepsTheOldFile) {
    const std::string target = put("old contents", "w.sfc");
    // The limit is 4096 bytes. Expectations that fail in a child process do not reach the test in
    // the parent, so the function reports through its return value: 0 for the expected failure, 1
    // for anything else.
    const int status = tvtest::inChildUnderFileLimit(4096, [&] {
        int result = SXFopen_part21(target.c_str(), 1, 1e-6, 1e-6, 0, 2, 1, "", "", "", "");
        LayerRec layer{};
        setText(layer.name, sizeof layer.name, "L");
        layer.lflag = 1;
        SheetRec sheet{};
        setText(sheet.name, sizeof sheet.name, "S");
        sheet.type = 3;
        sheet.orient = 1;
        PreColourRec red{};
        setText(red.name, sizeof red.name, "red");
        PreLineTypeRec solid{};
        setText(solid.name, sizeof solid.name, "continuous");
        WidthRec width{0.13};
        // Every preparing write must succeed, and the order matters: the lines name table entries
        // by code, so the tables are filled first, and the sheet is opened before features are put
        // on it.
        if (result == 0 && SXFwrite_table(1, &layer) > 0 && SXFwrite_table(2, &red) > 0 &&
            SXFwrite_table(4, &solid) > 0 && SXFwrite_table(6, &width) > 0 && SXFwrite_assembly_name(1, &sheet) > 0) {
            // About 7 KiB: more than the limit, less than a stream's buffer, so that only the
            // last flush meets the limit.
            for (int i = 0; i < 70; ++i) {
                // Seventy lines of about a hundred bytes each make up the 7 KiB, well over the
                // 4096 allowed.
                LineRec line{1, 2, 1, 1, i * 1.5, 0.25, i * 2.5, 7.75};
                SXFwrite_next_feature("LINE", &line);
            }
            // Reached only when all the preparing writes went through. If one failed, result is
            // still 0 from the open, the function returns 1 and the test fails, so an early error
            // is not taken for the one at close.
            result = SXFclose_part21();
        }
        return result < 0 && popMsg().code == ErrDiskWrite ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
    QFile f(QString::fromStdString(target));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "old contents");
    // Hidden files are listed too, so a temporary file with a leading dot would be noticed.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"w.sfc"});
}

// ---- the AP202 library ----

class SxfDamagedAp202 : public ::testing::Test {
protected:
    // The AP202 library has its own close and its own message call, again without a handle, so
    // this fixture clears that state after each test, also when an ASSERT has ended it early.
    void TearDown() override {
        SXFclose_AP202();
        popMsgAP202();
    }
    std::string put(const std::string& bytes) {
        const std::string p = m_dir.filePath("d.p21").toStdString();
        EXPECT_TRUE(putFile(p, bytes));
        return p;
    }
    Failure openBytes(const std::string& bytes) {
        const std::string p = put(bytes);
        // Opening for reading checks the whole graph: missing references, cycles and items nothing
        // holds are all reported here, before any record is fetched.
        if (SXFopen_AP202(p.c_str(), 0, 1e-6, 1e-6, 0, 2, 2, "", "", "", "") == 0) {
            SXFclose_AP202();
            return {};
        }
        return popMsgAP202();
    }
    QTemporaryDir m_dir;
};

TEST_F(SxfDamagedAp202, EveryPrefixFailsWithADefinedCodeOrReadsWhole) {
    const std::string full = ap202File(smallAp202Data());
    Contents whole;
    ASSERT_EQ(readAllAP202(put(full).c_str(), &whole), 0);
    // A copy, because the shared set is constant and must not accept the extra code for the other
    // library. ErrUnreferenced exists for the graph form, where a drawn item can stand in the file
    // with nothing that holds it.
    std::set<int> codes = definedCodes();
    codes.insert(ErrUnreferenced);
    // The same check as for the other form, with the AP202 reader and the larger set of codes; n
    // in the message tells the length at which a prefix went wrong.
    for (size_t n = 0; n < full.size(); ++n) {
        Contents c;
        const int code = readAllAP202(put(full.substr(0, n)).c_str(), &c);
        if (code == 0)
            EXPECT_TRUE(c == whole) << n;
        else
            EXPECT_TRUE(codes.count(code)) << n << ": " << code;
    }
}

TEST_F(SxfDamagedAp202, BrokenGraphsFailWithTheirCodeAndPlace) {
    // Balanced, unlike the brackets in the test of the other form, so only the depth is left to be
    // refused.
    const std::string nested = std::string(10000, '(') + std::string(10000, ')');
    // Built from the library's own constant, so the case follows if the limit is changed.
    const std::string big(sxf::ap202::kMaxParamBytes, 'x');
    std::string many;
    // One reference more than kMaxValues with the one added after the loop. All name #36, which
    // exists, so the count is the only thing wrong with the list.
    for (size_t k = 0; k < sxf::ap202::kMaxValues; ++k)
        many += "#36,";
    many += "#36";
    const std::string good = smallAp202Data();
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string d = good;
        const size_t at = d.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        // With the text not found, the data is returned unchanged: replace would throw at npos,
        // and the failed expectation above has already reported it.
        return at == std::string::npos ? d : d.replace(at, from.size(), to);
    };
    struct Case {
        std::string data;
        int code;
        std::string where; // empty: not checked
    };
    const Case cases[] = {
        {replaced("#13=POLYLINE(' ',(#10,#11,#12,#10));", "#13=POLYLINE(' ',(#10,#11,#12,#99));"), ErrInstance,
         "#13 POLYLINE #99"},
        // A cycle: a point whose coordinates refer back to the polyline that uses it.
        {good + "#90=B(#91);\n#91=A(#92);\n#92=A(#90);\n", ErrInstance, ""},
        {good + "#90=A(#90);\n", ErrInstance, "#90 A"},
        {good + "#13=POLYLINE(' ',(#10,#11));\n", ErrInstance, "#13 POLYLINE"},
        {good + "#90=A(" + nested + ");\n", ErrBadChar, ""},
        {good + "#90=A('" + big + "');\n", ErrInstance, "#90 A"},
        // More values than one instance may hold, in an item the sheet lists.
        {replaced("(#36,#42,#44,#45,#57,#63)", "(#36,#42,#44,#45,#57,#63," + many + ")"), ErrInstance, "#71"},
        {replaced("'A\\X2\\3042\\X0\\'", "'A\\X2\\304\\X0\\'"), ErrInstance, "#53"},
        {replaced("'A\\X2\\3042\\X0\\'", "'A\\X2\\3042'"), ErrInstance, "#53"},
        // Structure: a point without its coordinates, a style without its colour.
        {replaced("#11=CARTESIAN_POINT(' ',(10.,0.));", "#11=CARTESIAN_POINT(' ','x');"), ErrInstance, "#11"},
        {replaced("#7=CURVE_STYLE(' ',#2,#4,#1);", "#7=CURVE_STYLE(' ',#2,#4,#3);"), ErrInstance, "#7"},
        {replaced("#1=DRAUGHTING_PRE_DEFINED_COLOUR('red');", "#1=DRAUGHTING_PRE_DEFINED_COLOUR('rouge');"),
         ErrInstance, "#1"},
        // A drawn item nothing holds.
        {good + "#90=(ANNOTATION_CURVE_OCCURRENCE()STYLED_ITEM((#8),#35));\n", ErrUnreferenced, "#90"},
    };
    for (const Case& c : cases) {
        const Failure f = openBytes(ap202File(c.data));
        // Prints the length and not the data, which in some cases is as long as the limits
        // themselves.
        EXPECT_EQ(f.code, c.code) << c.where << " / " << c.data.size();
        if (!c.where.empty()) EXPECT_EQ(f.text1, c.where);
    }
    // Files of the other form and without a header.
    EXPECT_EQ(openBytes(smallFile()).code, ErrModeMismatch);
    // The header is looked for before the form is judged, so an empty file counts as one without a
    // header and not as one of the wrong form.
    EXPECT_EQ(openBytes("").code, ErrHeader);
}

TEST_F(SxfDamagedAp202, OnlyRegularFilesOfBoundedSizeAreRead) {
    const std::string folder = m_dir.filePath("folder.p21").toStdString();
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    EXPECT_LT(SXFopen_AP202(folder.c_str(), 0, 1e-6, 1e-6, 0, 2, 2, "", "", "", ""), 0);
    EXPECT_EQ(popMsgAP202().code, ErrOpen);
    const std::string fifo = m_dir.filePath("pipe.p21").toStdString();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // As with the other library, a pipe nobody writes to must be refused without waiting for a
    // writer.
    EXPECT_LT(SXFopen_AP202(fifo.c_str(), 0, 1e-6, 1e-6, 0, 2, 2, "", "", "", ""), 0); // no hang
    EXPECT_EQ(popMsgAP202().code, ErrOpen);
    // A sparse file above the 512 MiB the graph may hold is refused before reading.
    const std::string huge = m_dir.filePath("huge.p21").toStdString();
    QFile f(QString::fromStdString(huge));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // One byte over the limit. The graph form has a lower cap than the 4 GiB of the feature form,
    // and a file of zero bytes read in spite of it would end in another code than ErrOpen.
    ASSERT_TRUE(f.resize((qint64(512) << 20) + 1));
    f.close();
    EXPECT_LT(SXFopen_AP202(huge.c_str(), 0, 1e-6, 1e-6, 0, 2, 2, "", "", "", ""), 0);
    EXPECT_EQ(popMsgAP202().code, ErrOpen);
}

} // namespace
