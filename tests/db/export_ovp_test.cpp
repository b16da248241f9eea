// The plot intermediate file: head, coordinates, records, text splitting, option file and
// the file written through its column work files.

#include "db/draw/mcolor.h"
#include "export_support.h"
#include "platform/atomic_file.h"
#include "platform/paths.h"
#include "tests/support/test_env.h"

#include <QTemporaryDir>

#include <cmath>
#include <random>

#include <sys/resource.h>

using exporttest::OvpFile;
using exporttest::readOvp;

namespace {

// The bytes are copied out with memcpy because an offset inside a byte array need not be aligned
// for a double. The caller must leave at least 8 bytes after the offset.
double headDouble(const QByteArray& head, int at) {
    double d;
    std::memcpy(&d, head.constData() + at, 8);
    return d;
}

// The plot work files left in the private temporary folder.
int workFilesLeft() {
    const QString dir = plat::privateTempDir();
    // An empty path would make QDir list the current directory, so a missing private folder counts
    // as no files.
    if (dir.isEmpty()) return 0;
    return int(QDir(dir).entryList({"ovpwk*"}, QDir::Files).size());
}

// The direction (1, 0) keeps the text cursor moving along x only, which lets the text tests work
// out each start position by hand.
_CZlFont ovpFont(double w, double h, double pitch) {
    _CZlFont f;
    f.m_vtDir = {1.0, 0.0};
    f.m_dWidth = w;
    f.m_dHeight = h;
    f.m_dCharPitch = pitch;
    f.m_dSlant = M_PI / 2;
    return f;
}

} // namespace

TEST(OvpHead, ConstantsAndScale) {
    COvpHead h;
    // QByteArray copies the 4096 bytes here, so b keeps the initial head even after SetScale
    // changes h below.
    const QByteArray b(reinterpret_cast<const char*>(h.data()), 4096);
    EXPECT_EQ(headDouble(b, 0), 5.0);
    EXPECT_EQ(headDouble(b, 8), 1e-6);
    EXPECT_EQ(headDouble(b, 472), 200.0);
    for (int i = 0; i < 4096; ++i) {
        // Skips the bytes of the three doubles checked above: 0 to 15 and 472 to 479. What remains
        // must be zero, except the 32 bytes from 400 to 431.
        if (i < 16 || (i >= 472 && i < 480)) continue;
        const int expect = (i >= 400 && i < 432) ? 0xFF : 0;
        // The cast to BYTE matters where char is signed: a 0xFF byte would otherwise compare as
        // -1.
        ASSERT_EQ(BYTE(b[i]), expect) << i;
    }
    h.SetScale(0.25);
    EXPECT_EQ(headDouble(QByteArray(reinterpret_cast<const char*>(h.data()), 16), 8), 0.25);
}

TEST(OvpEnv, CoordinatesConvertAndRefuseWhatDoesNotFit) {
    COvpEnv env;
    // Each row gives a point, a rate, the expected return value and the expected integers. The y
    // axis flips: 2.0 at rate 1e6 becomes -2000000, and -2147.49 becomes 2147490000, which is past
    // the int limit of 2147483647.
    struct Case {
        double x, y, rate;
        int ok, ox, oy;
    } cases[] = {
        {1.5, 2.0, 1e6, 1, 1500000, -2000000},
        {-1.5, -2.0, 1e6, 1, -1500000, 2000000},
        {0.0, 0.0, 1e6, 1, 0, 0},
        {2147.0, -2147.0, 1e6, 1, 2147000000, 2147000000},
        {3000.0, 0.0, 1e6, 0, 0, 0},          // beyond 2147.48 mm at the default rate
        {0.0, -2147.49, 1e6, 0, 0, 0},        // y is negated, still out of range
        {3000.0, 0.0, 1e3, 1, 3000000, 0},    // fits at a coarser rate
        {1e7, 1e7, 100.0, 1, 1000000000, -1000000000},
        {NAN, 0.0, 1e6, 0, 0, 0},
        {INFINITY, 0.0, 1e6, 0, 0, 0},
    };
    for (const Case& c : cases) {
        env.SetCoodCvRate(c.rate);
        int x = 7, y = 7;
        const int ok = env.CvCoodPiw2Ovp({c.x, c.y}, x, y);
        EXPECT_EQ(ok, c.ok) << c.x << "," << c.y;
        // Outputs are compared only for a conversion that succeeds; their content after a refusal
        // is left open.
        if (ok && c.ok) {
            EXPECT_EQ(x, c.ox) << c.x;
            EXPECT_EQ(y, c.oy) << c.y;
        }
    }
    int len = 0;
    // Sets the rate again so the length checks do not depend on the last row of the table.
    env.SetCoodCvRate(1e6);
    EXPECT_EQ(env.CvLenPiw2Ovp(0.0015, len), 1);
    EXPECT_EQ(len, 1500);
    // -3000 times 1e6 is -3e9, below the smallest int, so lengths are range checked on the
    // negative side too.
    EXPECT_EQ(env.CvLenPiw2Ovp(-3000.0, len), 0);
}

TEST(OvpEnv, RandomCoordinatesTruncateTowardZeroAtEveryScale) {
    // The fixed seed gives the same points on each run, so a failure can be repeated.
    std::mt19937_64 rng(62);
    COvpEnv env;
    for (double scale : {1e-3, 1.0, 1e3, 1e7}) {
        // Rate chosen so the largest value still fits: |v| * rate < 2^31.
        const double rate = std::min(1e6, 2.0e9 / scale);
        // At scale 1e7 the rate drops to 200. The largest magnitude is in y, 0.5 + 0.4 = 0.9 of
        // the scale, so 9e6 * 200 = 1.8e9 still fits an int.
        env.SetCoodCvRate(rate);
        env.SetOrigin(scale * 0.25, -scale * 0.5);
        std::uniform_real_distribution<double> u(-scale, scale);
        for (int i = 0; i < 500; ++i) {
            const tagDVT2D p{u(rng) * 0.4, u(rng) * 0.4};
            int x, y;
            ASSERT_EQ(env.CvCoodPiw2Ovp(p, x, y), 1);
            // The origin is added before scaling, and the expected value follows the same order so
            // that rounding agrees before truncation.
            EXPECT_EQ(x, int(std::trunc((scale * 0.25 + p.x) * rate)));
            EXPECT_EQ(y, int(std::trunc((p.y - scale * 0.5) * -rate)));
        }
    }
}

TEST(OvpEnv, ColourAndLineTypeCodes) {
    COvpEnv env;
    // Basic colour index -> code through the palette index form.
    struct Case {
        int index, code;
    } cases[] = {{1, 2}, {2, 4}, {3, 6}, {4, 1}, {7, 8}, {8, 10}, {256, 12}, {257, 14}, {261, 7}, {262, 8}, {263, 10}};
    for (const Case& c : cases) EXPECT_EQ(env.GetOvpColorIndex(c.index, 0), c.code) << c.index;
    // A colour value reduces to its basic colour first.
    EXPECT_EQ(env.GetOvpColor(MCOLOR(1).Rgb(1), 0), 2);
    // Pairs of line type and code. Several types share a code, such as 1 and 2 giving 3, and the
    // values tried outside 1 to 7 all give 0.
    const int lt[][2] = {{0, 0}, {1, 3}, {2, 3}, {3, 4}, {4, 5}, {5, 2}, {6, 4}, {7, 5}, {8, 0}, {14, 0}, {15, 0}, {-1, 0}};
    for (const auto& c : lt) EXPECT_EQ(COvpEnv::GetOvpLType(c[0]), c[1]) << c[0];
}

TEST(OvpEnv, OptionFile) {
    QTemporaryDir dir;
    const QString ini = dir.filePath("opt.ini");
    COvpEnv env;
    EXPECT_EQ(env.ReadOptFile(dir.filePath("missing.ini")), 0);
    EXPECT_EQ(env.ReadOptFile(dir.path()), 0); // a folder is no option file
    // Checked after two failed reads: a failed read leaves the pen table off and the pitch at its
    // default.
    EXPECT_EQ(env.IsEnablePenColor(), 0);
    EXPECT_DOUBLE_EQ(env.GetRasterPitch(), 0.1);

    // A pen3 of -1 marks rows where the pen table is off and the pen loop is skipped. PENCOLOR3
    // alone does not turn the table on; PRINTMODE=1 does.
    struct Case {
        const char* text;
        int penTable;
        int pen3;
        double raster, paint;
    } cases[] = {
        {"[OVPENV]\nPRINTMODE=1\n", 1, 7, 0.1, 0.1},
        {"[OVPENV]\nPRINTMODE=1\n[OVPCNV]\nPENCOLOR3=12\nRASTERPITCH=0.25\nPAINTPITCH=0.5\n", 1, 12, 0.25, 0.5},
        {"[OVPENV]\nPRINTMODE=0\n[OVPCNV]\nPENCOLOR3=12\n", 0, -1, 0.1, 0.1},
        // Zero, negative or unreadable pitches would divide by zero: 0.1 is kept.
        {"[OVPCNV]\nRASTERPITCH=0\nPAINTPITCH=-2\n", 0, -1, 0.1, 0.1},
        {"[OVPCNV]\nRASTERPITCH=abc\nPAINTPITCH=\n", 0, -1, 0.1, 0.1},
        {"[OVPCNV]\nRASTERPITCH=1e-3\nPAINTPITCH=1e7\n", 0, -1, 1e-3, 1e7},
    };
    for (const Case& c : cases) {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.text);
        // Closing flushes the buffered text to disk before ReadOptFile opens the same path.
        f.close();
        // A new object per case, so pitches and pens read from one text cannot carry over to the
        // next.
        COvpEnv e;
        ASSERT_EQ(e.ReadOptFile(ini), 1) << c.text;
        EXPECT_EQ(e.IsEnablePenColor(), c.penTable) << c.text;
        if (c.penTable) {
            // With the table on, the pen decides the code and the colour index is ignored: pens
            // without an entry give 7, while index 1 would give 2 by itself.
            for (int pen = 1; pen <= 7; ++pen)
                EXPECT_EQ(e.GetOvpColorIndex(1, pen), pen == 3 ? c.pen3 : 7) << c.text << pen;
            EXPECT_EQ(e.GetOvpColorIndex(1, 0), 2) << "pen 0 takes the colour";
        }
        EXPECT_DOUBLE_EQ(e.GetRasterPitch(), c.raster) << c.text;
        EXPECT_DOUBLE_EQ(e.GetPaintPitch(), c.paint) << c.text;
    }
}

TEST(OvpText, ShiftJisToJis) {
    // A result of 0 means the code is not a valid pair. For 0x889F, the lead gives (0x88 - 0x81) *
    // 2 + 0x21 = 0x2F, raised to 0x30 because the trail is at least 0x9F, and the trail gives 0x9F
    // - 0x7E = 0x21. The pairs 0x817E and 0x8180 sit on both sides of the unused trail 0x7F.
    const unsigned cases[][2] = {{0x889F, 0x3021}, {0x8140, 0x2121}, {0x829F, 0x2421}, {0x9FFC, 0x5E7E},
                                 {0xE040, 0x5F21}, {0xEAA4, 0x7426}, {0x817E, 0x215F}, {0x8180, 0x2160},
                                 {0x8100, 0},      {0x817F, 0},      {0x4141, 0},      {0xA0A0, 0}};
    for (const auto& c : cases) EXPECT_EQ(_kSjisToJis(c[0]), c[1]) << std::hex << c[0];
}

TEST(OvpText, RunsOfOneAndTwoByteCharacters) {
    COvpEnv env;
    COvpTextArray arr;
    arr.SetPosition({10.0, 20.0});
    arr.SetFont(ovpFont(2.0, 3.0, 0.5));
    // "AB", a double-byte character (亜, 0x889F), "C".
    arr.SetText(&env, QByteArray("AB\x88\x9F" "C"));
    const auto& done = arr.Finished();
    // A run ends where the byte width of the characters changes, so the four characters form three
    // objects.
    ASSERT_EQ(done.size(), 3u);
    // A one-byte cell is half the font width, 1.0, plus the pitch 0.5. The runs therefore start at
    // x = 10, 10 + 2 * 1.5 = 13 and 13 + 2.5 = 15.5.
    struct Expect {
        int kind, length;
        double x;
        int width;
    } expect[] = {
        {5, 2, 10.0, 1000000},                            // half width
        {6, 1, 10.0 + 2 * (1.0 + 0.5), 2000000},          // after two half cells and spacing
        {5, 1, 10.0 + 2 * (1.0 + 0.5) + (2.0 + 0.5), 1000000},
    };
    int i = 0;
    for (const auto& t : done) {
        EXPECT_EQ(t->GetObjectType(), expect[i].kind) << i;
        // The length counts characters, not bytes: the double-byte run has length 1.
        EXPECT_EQ(t->Row1()[5], expect[i].length) << i;
        EXPECT_EQ(t->Row1()[3], int(std::trunc(expect[i].x * 1e6))) << i;
        EXPECT_EQ(t->Row1()[4], -20000000) << i;
        EXPECT_EQ(t->Row2()[1], expect[i].width) << i;
        EXPECT_EQ(t->Row2()[2], 3000000) << i;
        EXPECT_EQ(t->Row2()[6], 8) << "left top";
        ++i;
    }
    // Characters start at index 1 of a section; index 0 is kept for the row marker.
    EXPECT_EQ(done.back()->Sections()[0][1], 'C');
    EXPECT_EQ((*std::next(done.begin()))->Sections()[0][1], 0x3021);
}

TEST(OvpText, SectionsOfSixAndLineBreaks) {
    COvpEnv env;
    COvpTextArray arr;
    arr.SetPosition({0.0, 0.0});
    arr.SetFont(ovpFont(2.0, 3.0, 0.0));
    arr.SetText(&env, QByteArray("ABCDEFG"));
    ASSERT_EQ(arr.Finished().size(), 1u);
    const COvpText& t = *arr.Finished().front();
    // Seven characters fill one section of six and put G alone in a second, whose unused places
    // stay zero.
    ASSERT_EQ(t.Sections().size(), 2u);
    EXPECT_EQ(t.Sections()[1][1], 'G');
    EXPECT_EQ(t.Sections()[1][2], 0);
    EXPECT_EQ(t.Sections()[1][0], 0xFE00);
    EXPECT_EQ(t.Row1()[5], 7);
    // Empties the finished list, so the count below covers only the next text.
    arr.ClearText();
    // A line break (28, 'n') ends the object; the next starts one line lower.
    QByteArray text("AB");
    text += char(28);
    text += "nCD";
    arr.SetText(&env, text);
    ASSERT_EQ(arr.Finished().size(), 2u);
    EXPECT_EQ(arr.Finished().back()->Row1()[4], 3000000) << "(0, -3) turned by the direction, y negated";
    // The new line goes back to the starting x instead of continuing after B.
    EXPECT_EQ(arr.Finished().back()->Row1()[3], 0);
    // Byte 28 with any other byte is skipped with it; a lead byte at the end is a byte.
    arr.ClearText();
    QByteArray odd("A");
    odd += char(28);
    odd += "xB\x88";
    arr.SetText(&env, odd);
    ASSERT_EQ(arr.Finished().size(), 1u);
    // A, B and the lone 0x88 make three characters. The skipped pair neither counts nor splits the
    // run.
    EXPECT_EQ(arr.Finished().front()->Row1()[5], 3);
}

TEST(OvpRecords, CircleAndArcAngles) {
    COvpEnv env;
    COvpArcCirc c;
    ASSERT_EQ(c.SetParam(&env, {1.0, 1.0}, 2.0, 0, nullptr, nullptr), 1);
    EXPECT_EQ(c.Row2()[0], 0xFE00);
    EXPECT_EQ(c.Row2()[5], 0);
    // Angles are stored in millionths of a degree, so a full circle runs from 0 to 360000000.
    EXPECT_EQ(c.Row2()[6], 360000000);
    EXPECT_EQ(c.Row1()[5], 2000000);
    // Seen from the centre (1, 1), p1 lies at (0, 2) and p2 at (-2, 0), which gives 90 and 180
    // degrees. The y flip used for coordinates is not applied to these angles.
    const tagDVT2D p1{1.0, 3.0}, p2{-1.0, 1.0};
    ASSERT_EQ(c.SetParam(&env, {1.0, 1.0}, 2.0, 1, &p1, &p2), 1);
    EXPECT_EQ(c.Row2()[5], 90000000);
    EXPECT_EQ(c.Row2()[6], 180000000);
    EXPECT_EQ(c.GetObjectType(), 3);
    c.SetLayer(7);
    c.SetColor(12);
    c.SetLineType(3);
    // Two bytes share each word: object type 3 above layer 7 here, and colour 12 above line type 3
    // in the next check.
    EXPECT_EQ(c.Row1()[0], 0x0307);
    EXPECT_EQ(c.Row1()[2], 0x0C03);
}

TEST(OvpFile, ColumnLayoutReadBack) {
    QTemporaryDir dir;
    const QString out = dir.filePath("out.ovp");
    // Counted before opening, so that files already in the folder do not upset the check after
    // closing.
    const int before = workFilesLeft();
    COvpEnv env;
    ASSERT_EQ(env.OpenOvpFile(out), 1);
    COvpHead head;
    ASSERT_EQ(head.OvpWrite(&env), 1);
    COvpLine line;
    line.SetLayer(4);
    line.SetColor(2);
    // The second pair is stored as given, converted on its own and not added to the first point:
    // (-1.0, 0.5) becomes -1000000, -500000.
    line.SetParam(&env, {1.5, 2.0}, {-1.0, 0.5});
    ASSERT_EQ(line.OvpWrite(&env), 1);
    // A point at 3,000 mm does not fit: the write fails and writes nothing.
    line.SetParam(&env, {3000.0, 0.0}, {0.0, 0.0});
    // SetParam keeps the failed conversion in the object, and it surfaces here as a refused write
    // that the environment counts.
    EXPECT_EQ(line.OvpWrite(&env), 0);
    EXPECT_EQ(env.GetRefusedCount(), 1);
    COvpArcCirc circ;
    circ.SetParam(&env, {0.0, 0.0}, 1.0, 0, nullptr, nullptr);
    ASSERT_EQ(circ.OvpWrite(&env), 1);
    COvpTerm term;
    ASSERT_EQ(term.OvpWrite(&env), 1);
    ASSERT_EQ(env.CloseOvpFile(), 1);
    EXPECT_EQ(workFilesLeft(), before);

    OvpFile f;
    ASSERT_TRUE(readOvp(out, f));
    EXPECT_EQ(f.head, QByteArray(reinterpret_cast<const char*>(head.data()), 4096));
    // One row for the line, two for the circle and one for the terminator; the refused line adds
    // none.
    ASSERT_EQ(f.rows.size(), 4u);
    const std::array<int32_t, 7> expect[] = {
        {0x0204, 0, 0x0200, 1500000, -2000000, -1000000, -500000},
        {0x0300, 0, 0, 0, 0, 1000000, 0},
        {0xFE00, 0, 0, 0, 0, 0, 360000000},
        {0xFFFF, 0, 0, 0, 0, 0, 0},
    };
    for (size_t r = 0; r < 4; ++r) EXPECT_EQ(f.rows[r], expect[r]) << r;
}

TEST(OvpFile, NothingBesideTheOutputIsTouched) {
    QTemporaryDir dir;
    // Files named like the old work files stay as they are.
    for (int i = 1; i <= 7; ++i) {
        QFile f(dir.filePath(QString("out.wk%1").arg(i)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    COvpEnv env;
    ASSERT_EQ(env.OpenOvpFile(dir.filePath("out.ovp")), 1);
    COvpHead().OvpWrite(&env);
    COvpTerm().OvpWrite(&env);
    ASSERT_EQ(env.CloseOvpFile(), 1);
    for (int i = 1; i <= 7; ++i) {
        QFile f(dir.filePath(QString("out.wk%1").arg(i)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << i;
        EXPECT_EQ(f.readAll(), QByteArray("keep me")) << i;
    }
    // The head takes 4096 bytes and the terminator one row of seven 4-byte values, 28 bytes.
    EXPECT_EQ(QFile(dir.filePath("out.ovp")).size(), 4096 + 28);
}

TEST(OvpFile, FailuresAreReported) {
    QTemporaryDir dir;
    COvpEnv env;
    std::vector<char> log(4096, 0);
    // The stream is given one byte less than the zeroed buffer, so the text always ends in a zero
    // for the string comparison.
    FILE* mem = fmemopen(log.data(), log.size() - 1, "w");
    env.SetLog(mem);
    EXPECT_EQ(env.OpenOvpFile(QString()), 0);
    EXPECT_EQ(env.OpenOvpFile(dir.filePath("no/such/folder/out.ovp")), 0);
    EXPECT_EQ(env.CloseOvpFile(), 0) << "nothing open";
    COvpLine line;
    line.SetParam(&env, {1, 1}, {2, 2});
    EXPECT_EQ(line.OvpWrite(&env), 0) << "no file open";
    // Closing flushes the log text into the buffer before it is compared. No further call is made
    // on env, which was given this stream.
    std::fclose(mem);
    // Only the two open attempts leave messages; the failed close and the failed write log
    // nothing.
    EXPECT_STREQ(log.data(), "Open OVP File Start\nOutput File Path is NULL\nOpen OVP File Start\nOpen OVP File Error\n");
    // An existing output is kept when the new one fails to close whole.
    const QString out = dir.filePath("keep.ovp");
    {
        QFile f(out);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    COvpEnv again;
    ASSERT_EQ(again.OpenOvpFile(out), 1);
    COvpHead().OvpWrite(&again);
    EXPECT_EQ(again.WriteWord(9, 1), 0) << "a column that does not exist is refused";
    // One hundred rows of 28 bytes plus the head make 6896 bytes, more than the 5000 allowed
    // below, while the head alone would still fit.
    for (int i = 0; i < 100; ++i) {
        COvpLine l;
        l.SetParam(&again, {double(i), 0.0}, {0.0, double(i)});
        ASSERT_EQ(l.OvpWrite(&again), 1);
    }
    // The copy into the output runs into a file-size limit: the close fails and the old file
    // stays as it was (instead of a cut output reported as written).
    plat::ignoreFileSizeSignal();
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays, so the process can raise the soft one
    // again afterwards.
    small.rlim_cur = 5000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const int closed = again.CloseOvpFile();
    // The limit is restored before any expectation runs, because it applies to the whole process
    // and would also cut test output or later files.
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(closed, 0);
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old"));
    // A failed close must remove its work files too. The check is for zero, so it needs a private
    // folder with none left by earlier tests.
    EXPECT_EQ(workFilesLeft(), 0);
}
