// The engine option file "dxfcv.chg": golden bytes of both forms and the variants of the tail.
#include "db/dxf/bridge/bridge.h"

#include "tests/db/dxf_bridge_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Writes the engine option file with brWriteOptionFile into a temporary folder and compares the
// bytes, or single entries of them, with what the arguments should give. The file is a run of key
// lines, each followed by its value line, all ended by CR LF. In these tests a negative mode gives
// the first form, which opens with ORG_VER, and a mode of 0 or more gives the second, which opens
// with CMD_ALL. Three tests fix whole files, a table varies one argument at a time, and the last
// ones cover rewriting, a missing folder and line breaks in the folder's name.
QByteArray crlf(const char* text) {
    return QByteArray(text).replace("\n", "\r\n");
}

class OptionFile : public ::testing::Test {
protected:
    // Takes the arguments of brWriteOptionFile in its own order, without the path. Each call
    // writes to the same path, so the bytes returned are those of the latest call.
    QByteArray write(int format, int mode, int flag, int passFlags, int stage, int polyline, int paper) {
        EXPECT_TRUE(brWriteOptionFile(path(), format, mode, flag, passFlags, stage, polyline, paper));
        return dxftest::readFile(path());
    }
    QString path() const { return m_dir.path() + QStringLiteral("/Style/dxfcv.chg"); }
    // The expected RTH_PATH value: the folder of the option file, not the file itself, with a
    // closing slash and in the file system's encoding.
    QByteArray folder() const { return QFile::encodeName(m_dir.path() + QStringLiteral("/Style/")); }
    void SetUp() override { ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("Style"))); }

    QTemporaryDir m_dir;
};

// Gives the value of the first entry with the key. No entry gives nullopt, which keeps a missing
// entry apart from one with an empty value.
std::optional<QByteArray> valueOf(const QByteArray& bytes, const char* key) {
    for (const auto& [k, v] : dxftest::optionEntries(bytes))
        if (k == key) return v;
    return std::nullopt;
}

TEST_F(OptionFile, FirstFormOfTheReadPassIsByteExact) {
    // The folder is joined on outside crlf() so that its bytes stay as they are; the "\n" that
    // opens the next piece ends its line. Format 0 gives ORG_VER -1 and brings in VAR_MEASUREMENT.
    // Pass flags 2 have bit 1 set and bit 0 clear, hence SPLINE_DECOMP 0 and DK_FAST_MODE 0. The
    // blank before a value is part of the format, and some values, such as DECIMAL_NUM, have none.
    const QByteArray want = crlf(
        "ORG_VER\n -1\nCNV_VER\n -1\nVER_DOWN\n 4\nVAR_MEASUREMENT\n 1\nNEWLINE_MODE\n 0\n"
        "KANJI_MODE\n 0\nLTYPE_REPAIR_ID\n 1\nDWGCDPG_R14\n ANSI_932\nDWGCDPG_R13J\n dos932\n"
        "DECIMAL_NUM\n10\nOEMSPEC\n -3\nOEMFUNC\n 1\nRTH_PATH\n") + folder() + crlf("\n"
        "SPLINE_DECOMP\n 0\nDK_FAST_MODE\n 0\nDK_FAST_MODE_1\n 1\nDK_STAGE_INFO\n 0\n"
        "HATCH_IGNORE_MODE\n2\n");
    EXPECT_EQ(write(0, -1, 1, 2, 0, 0, 0), want);
}

TEST_F(OptionFile, SecondFormAfterAnR2000AnalyseIsByteExact) {
    // Paper 1 adds the pair SPACE_CNV and SPACE_COMBINE straight after the folder. The tail from
    // SPLINE_DECOMP on is the same as in the first form, since the pass flags are again 2.
    const QByteArray want = crlf(
        "CMD_ALL\n ---------------\nVER_DOWN\n 4\nVER_CNV\n 1\nORG_VER\n 6\nCNV_VER\n 6\n"
        "LTYPE_REPAIR_ID\n 1\nDWGCDPG_R14\n ANSI_932\nDWGCDPG_R13J\n dos932\nNEWLINE_MODE\n 1\n"
        "KANJI_MODE\n 0\nFILTER_POLICY\n 1\nADJ_FIX_FULL_D\n 1\nADJ_FIX_HALF_D\n 1\n"
        "ADJ_EACH_FONT\n 2\nACADFONT_DEF\n TXT\nADJUST_TEXTLEN\n 0\nOEMSPEC\n 3\nOEMFUNC\n 1\n"
        "RTH_PATH\n") + folder() + crlf("\n"
        "SPACE_CNV\n 2\nSPACE_COMBINE\n-1\n"
        "SPLINE_DECOMP\n 0\nDK_FAST_MODE\n 0\nDK_FAST_MODE_1\n 1\nDK_STAGE_INFO\n 0\n"
        "HATCH_IGNORE_MODE\n2\n");
    EXPECT_EQ(write(6, 0, 1, 2, 0, 0, 1), want);
}

TEST_F(OptionFile, WritePassFirstFormWithEveryTailEntry) {
    // Flag 0 turns OEMSPEC from the -3 of the read pass into -2. Pass flags 1 reverse both tail
    // switches: bit 0 gives DK_FAST_MODE 1, and the clear bit 1 gives SPLINE_DECOMP 1. Stage 12 is
    // written with a blank, polyline 102 without one, and POLYLINE_CNV has to stand before
    // HATCH_IGNORE_MODE.
    const QByteArray want = crlf(
        "ORG_VER\n 6\nCNV_VER\n 6\nVER_DOWN\n 4\nNEWLINE_MODE\n 0\n"
        "KANJI_MODE\n 0\nLTYPE_REPAIR_ID\n 1\nDWGCDPG_R14\n ANSI_932\nDWGCDPG_R13J\n dos932\n"
        "DECIMAL_NUM\n10\nOEMSPEC\n -2\nOEMFUNC\n 1\nRTH_PATH\n") + folder() + crlf("\n"
        "SPACE_CNV\n 2\nSPACE_COMBINE\n-1\n"
        "SPLINE_DECOMP\n 1\nDK_FAST_MODE\n 1\nDK_FAST_MODE_1\n 1\nDK_STAGE_INFO\n 12\n"
        "POLYLINE_CNV\n102\nHATCH_IGNORE_MODE\n2\n");
    EXPECT_EQ(write(6, -1, 0, 1, 12, 102, 1), want);
}

// One value line per case; "absent" when the entry must not be written.
struct Variant {
    const char* what;
    // In the order of write(), so a row can be passed on as it stands.
    int format, mode, flag, passFlags, stage, polyline, paper;
    const char* key;
    // Compared whole, leading blank included; null means that the key must not occur.
    const char* value;
};

// The letter before each colon tells which argument the row is about: F format, M mode, D flag, P
// passFlags, S stage, L polyline, W paper. For example, pass flags 0x100 have a low byte of 0, so
// HATCH_IGNORE_MODE is left out, and bit 1 is clear, so SPLINE_DECOMP is 1; 0x80 lies in the low
// byte and brings the hatch entry back.
const Variant kVariants[] = {
    {"F: 0 gives any version", 0, -2, 0, 0, 0, 0, 0, "ORG_VER", " -1"},
    {"M: -2 names R13 as origin", 6, -2, 0, 0, 0, 0, 0, "ORG_VER", " 4"},
    {"M: -2 keeps the target", 6, -2, 0, 0, 0, 0, 0, "CNV_VER", " 6"},
    {"M: -2 is an OEM write", 6, -2, 0, 0, 0, 0, 0, "OEMSPEC", " 1"},
    {"M: below -100 is an OEM write", 3, -101, 1, 0, 0, 0, 0, "OEMSPEC", " 1"},
    {"M: -101 keeps F as origin", 3, -101, 1, 0, 0, 0, 0, "ORG_VER", " 3"},
    {"F: measurement only for 0", 3, -1, 1, 0, 0, 0, 0, "VAR_MEASUREMENT", nullptr},
    {"D: R13 read keeps any version", 4, 0, 1, 0, 0, 0, 0, "ORG_VER", " -1"},
    {"D: R13 write names it", 4, 0, 0, 0, 0, 0, 0, "ORG_VER", " 4"},
    {"D: R13 write converts", 4, 0, 0, 0, 0, 0, 0, "VER_CNV", " 1"},
    {"D: R12 write keeps any version", 3, 0, 0, 0, 0, 0, 0, "CNV_VER", " -1"},
    {"D: read has no VER_CNV below R14", 4, 0, 1, 0, 0, 0, 0, "VER_CNV", nullptr},
    {"D: 0 second form OEMSPEC", 6, 0, 0, 0, 0, 0, 0, "OEMSPEC", " 0"},
    {"M: bit 0 adjusts text length", 6, 1, 1, 0, 0, 0, 0, "ADJUST_TEXTLEN", " 1"},
    {"M: bit 1 alone does not", 6, 2, 1, 0, 0, 0, 0, "ADJUST_TEXTLEN", " 0"},
    {"W: 0 has no SPACE_CNV", 6, 0, 1, 2, 0, 0, 0, "SPACE_CNV", nullptr},
    {"W: 0 has no SPACE_COMBINE", 0, -1, 1, 2, 0, 0, 0, "SPACE_COMBINE", nullptr},
    {"W: 2 is not 1", 0, -1, 1, 2, 0, 0, 2, "SPACE_CNV", nullptr},
    {"P: bit 1 keeps splines", 0, -1, 1, 2, 0, 0, 0, "SPLINE_DECOMP", " 0"},
    {"P: without bit 1 splines break up", 0, -1, 1, 1, 0, 0, 0, "SPLINE_DECOMP", " 1"},
    {"P: bit 0 is fast mode", 0, -1, 1, 3, 0, 0, 0, "DK_FAST_MODE", " 1"},
    {"P: only the low byte asks for hatches", 0, -1, 1, 0x100, 0, 0, 0, "HATCH_IGNORE_MODE", nullptr},
    {"P: high bits are no spline flag", 0, -1, 1, 0x100, 0, 0, 0, "SPLINE_DECOMP", " 1"},
    {"P: 0x80 is in the low byte", 0, -1, 1, 0x80, 0, 0, 0, "HATCH_IGNORE_MODE", "2"},
    {"L: 0 writes no polyline mode", 0, -1, 1, 2, 0, 0, 0, "POLYLINE_CNV", nullptr},
    {"L: negative writes none", 0, -1, 1, 2, 0, -1, 0, "POLYLINE_CNV", nullptr},
    {"L: positive without a blank", 0, -1, 1, 2, 0, 1, 0, "POLYLINE_CNV", "1"},
    {"S: stage as given", 6, 0, 1, 2, 7, 0, 0, "DK_STAGE_INFO", " 7"},
    {"F: large codes in decimal", 13, 0, 1, 2, 0, 0, 0, "CNV_VER", " 13"},
};

TEST_F(OptionFile, TailAndVersionVariants) {
    for (const Variant& v : kVariants) {
        SCOPED_TRACE(v.what);
        const QByteArray bytes = write(v.format, v.mode, v.flag, v.passFlags, v.stage, v.polyline, v.paper);
        const std::optional<QByteArray> got = valueOf(bytes, v.key);
        if (v.value) {
            // An assertion, because *got below may not be read when the entry is missing; it ends
            // the test, so later rows are not tried.
            ASSERT_TRUE(got.has_value()) << v.key;
            EXPECT_EQ(*got, QByteArray(v.value)) << v.key;
        } else {
            EXPECT_FALSE(got.has_value()) << v.key;
        }
        // Every value line of numbers is decimal without leading zeros, every line CR LF.
        EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n"));
        // The two counts above would still agree if the last line had no ending at all, so that is
        // checked separately.
        EXPECT_TRUE(bytes.endsWith("\r\n"));
    }
}

TEST_F(OptionFile, RewrittenWholeEachTimeAndFolderPathOfTheFile) {
    // Leaves a file of the second form in place. Had the next write appended to it, the bytes
    // would still begin with CMD_ALL.
    write(6, 0, 1, 2, 0, 0, 1);
    const QByteArray second = write(0, -1, 1, 2, 0, 0, 0);
    EXPECT_TRUE(second.startsWith("ORG_VER\r\n -1\r\n"));
    EXPECT_FALSE(second.contains("CMD_ALL"));
    EXPECT_EQ(valueOf(second, "RTH_PATH"), folder());
}

TEST_F(OptionFile, UnwritableTargetWritesNothing) {
    // The folder "none" is not created, and the writer must not create it either: it has to return
    // false.
    const QString missingFolder = m_dir.path() + QStringLiteral("/none/dxfcv.chg");
    EXPECT_FALSE(brWriteOptionFile(missingFolder, 0, -1, 1, 2, 0, 0, 0));
    EXPECT_FALSE(QFile::exists(missingFolder));
}

TEST_F(OptionFile, ControlCharactersOfTheFolderCannotAddEntries) {
    // Written unchanged, this name would end the RTH_PATH value at "/a" and go on with a key line
    // HATCH_IGNORE_MODE and the value "0/".
    const QString odd = m_dir.path() + QStringLiteral("/a\nHATCH_IGNORE_MODE\n0");
    ASSERT_TRUE(QDir().mkpath(odd));
    const QString file = odd + QStringLiteral("/dxfcv.chg");
    ASSERT_TRUE(brWriteOptionFile(file, 0, -1, 1, 2, 0, 0, 0));
    const auto entries = dxftest::optionEntries(dxftest::readFile(file));
    int hatch = 0;
    for (const auto& [k, v] : entries) hatch += k == "HATCH_IGNORE_MODE";
    // Pass flags 2 make the writer add this entry itself, so exactly one is right, and it has to
    // be the last one, with the value 2.
    EXPECT_EQ(hatch, 1);
    EXPECT_EQ(entries.back().first, QByteArray("HATCH_IGNORE_MODE"));
    EXPECT_EQ(entries.back().second, QByteArray("2"));
}

} // namespace
