// The engine's write side: the DXF it writes for each version, read back by ezdxf, GDAL and the
// engine's own reader; numbers, handles, markers and the down-conversion of newer records.
#include "outside/morrit/morrit_write.h"

#include "tests/support/ezdxf.h"
#include "tests/support/file_limit.h"
#include "tests/support/test_env.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <set>

using namespace morrit;

namespace {

constexpr double kWritePi = 3.14159265358979323846;

// A fresh write database and its context.
Context startWrite() {
    // Several loops below start a new case without freeing the last database, and then count or
    // compare what the file holds. Records left over from an earlier case would break those
    // checks, so each case has to begin here with an empty database.
    engStartup();
    engResetDatabase();
    return engNewDatabase(0);
}

// Builds one record the long way: create, set the reals and then the ints in the order given,
// place it in a list, close it, commit it. The order of the groups matters to callers that compare
// exact bytes. Template 1 is the one used for entities; the layer record further down uses
// template 0.
RecId addEntity(const Context& c, int kind, std::initializer_list<std::pair<int, double>> reals,
                std::initializer_list<std::pair<int, int>> ints = {}, int list = kListModel) {
    const RecHeader h = engInitTemplate(1);
    const RecId r = engCreateRecord(c, kind, &h);
    for (const auto& [g, v] : reals) engSetReal(r, g, v);
    for (const auto& [g, v] : ints) engSetInt(r, g, v);
    engInsertIntoList(list, r, 1, kInsertAppend);
    engCloseRecord(r);
    engAddRecord(c);
    return r;
}

// The bytes of the database written in a format.
QByteArray written(int format) {
    // Goes straight to the DXF writer in memory, without the option file and the passes that
    // writeFile takes. The check is an EXPECT because an ASSERT returns nothing and cannot stand
    // in a function that has a result.
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    EXPECT_TRUE(engWriteDxf(buf, format));
    return buf.data();
}

// The texts of the first point's X and Y (groups 10 and 20) of every entity, in file order.
std::vector<std::string> entityXYTexts(const QByteArray& bytes) {
    // A DXF file is pairs of lines, a group code and then its value, so the loop steps by two.
    // Splitting at the line feed leaves a carriage return on each line, which trimmed() removes
    // together with the padding of the code.
    const QList<QByteArray> lines = bytes.split('\n');
    std::vector<std::string> got;
    bool entities = false;
    for (qsizetype i = 0; i + 1 < lines.size(); i += 2) {
        const QByteArray code = lines[i].trimmed(), value = lines[i + 1].trimmed();
        // The flag keeps out points that stand in other sections, such as header variables that
        // also use groups 10 and 20. It rises at the section name and falls at the section's end,
        // so the result lines up with the entities alone.
        if (code == "2" && value == "ENTITIES") entities = true;
        if (code == "0" && value == "ENDSEC") entities = false;
        if (entities && (code == "10" || code == "20")) got.push_back(value.toStdString());
    }
    return got;
}

// The shortest text of a real as the writer gives it: std::to_chars, ".0" on a whole number.
std::string shortestRealText(double v) {
    char buf[64];
    std::string text(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
    // A point or an exponent already marks the text as a real. So 12000 gives "12000" and becomes
    // "12000.0", while 1e7 gives "1e+07", which is shorter than its digits, and stays as it is. A
    // negative zero comes out as "-0.0" here, although the writer gives "0.0" for it.
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

// Gives each test its own temporary folder and the way there and back: build a database, writeFile
// it to a file in that folder, readBack the file with the engine's reader. The tests that look at
// raw bytes use written() instead and need no file.
class MorritWrite : public ::testing::Test {
protected:
    // Runs also when an ASSERT has ended a test early, so no database leaks into the next test.
    // Tests that have already freed theirs are fine, as a second call does no harm.
    void TearDown() override { engFreeDatabase(); }
    QString path(const QString& name) const { return m_home.path() + QLatin1Char('/') + name; }
    // An option file naming the format to write.
    QString options(int format) {
        const QString p = path(QStringLiteral("dxfcv.chg"));
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The file object closes at the end of this function, which flushes the text to disk
        // before the caller hands the path to the engine.
        f.write("CNV_VER\r\n " + QByteArray::number(format) + "\r\n");
        return p;
    }
    // Writes the built database in a format through the passes; true when written.
    bool writeFile(const QString& target, int format, int type = 0) {
        const QString opt = options(format);
        // Given an option file and no drawing, the load sets the format and leaves the records
        // built so far in place. It must therefore come after the database is built and before the
        // write. Both engine calls report success as 0.
        if (engLoadFile(QString(), QString(), opt) != 0) return false;
        return engWriteFile(target, type, 1) == 0;
    }
    // Loads a file with the engine's reader; the model space.
    const Space* readBack(const QString& file) {
        // The outcome is taken from the polled status and not from the call's own result. A failed
        // load is recorded as a test failure but does not stop the test, so callers check the
        // pointer, or pass it to polylinesOf, which takes null.
        engLoadFile(QString(), file, QString());
        Status st;
        engPollStatus(&st);
        EXPECT_EQ(st.result, kLoadOk) << st.message;
        return engGetRoot().space(1);
    }
    tvtest::ScopedTempHome m_home;
};

// Writes an empty database in four versions and checks which sections and tables are there, then
// reads the file back with up to three readers. The comparisons with >= rely on the format
// constants rising with the version.
TEST_F(MorritWrite, EveryVersionOfAnEmptyDatabaseReadsBackClean) {
    struct Row {
        int format;
        const char* acadver;
    };
    const Row rows[] = {{kFmtAC1006, "AC1006"}, {kFmtAC1009, "AC1009"}, {kFmtAC1012, "AC1012"}, {kFmtAC1015, "AC1015"}};
    // The check with ezdxf is skipped when no Python for it is found, so the test still passes on
    // a machine without it.
    const bool ezdxf = !tvtest::ezdxfPython().isEmpty();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.acadver);
        startWrite();
        const QString file = path(QStringLiteral("empty%1.dxf").arg(row.format));
        ASSERT_TRUE(writeFile(file, row.format));
        // The lambda closes the file as soon as the bytes are taken, before any reader opens it.
        const QByteArray bytes = [&] {
            QFile f(file);
            EXPECT_TRUE(f.open(QIODevice::ReadOnly));
            return f.readAll();
        }();
        EXPECT_TRUE(bytes.contains(QByteArray("$ACADVER\r\n  1\r\n") + row.acadver));
        EXPECT_TRUE(bytes.contains("$DWGCODEPAGE\r\n  3\r\nANSI_932\r\n"));
        // Presence and absence are both checked: a section that appears in too old a version fails
        // just as one that is lacking in a newer version does.
        EXPECT_EQ(bytes.contains("CLASSES"), row.format >= kFmtAC1012);
        EXPECT_EQ(bytes.contains("BLOCK_RECORD"), row.format >= kFmtAC1012);
        EXPECT_EQ(bytes.contains("OBJECTS"), row.format >= kFmtAC1012);
        EXPECT_EQ(bytes.contains("DIMSTYLE"), row.format >= kFmtAC1009);
        EXPECT_TRUE(bytes.endsWith("EOF\r\n"));
        // The write database has to go first, so that what the reader finds can come from the file
        // alone.
        engFreeDatabase();
        ASSERT_TRUE(readBack(file));
        if (ezdxf) {
            QByteArray json;
            QString why;
            ASSERT_TRUE(tvtest::ezdxfInspect(file, {}, &json, &why)) << why.toStdString();
            const QJsonObject o = QJsonDocument::fromJson(json).object();
            EXPECT_EQ(o[QStringLiteral("errors")].toArray().size(), 0) << json.toStdString();
        }
        const int ogr = tvtest::ogrConverts(file, path(QStringLiteral("e%1.json").arg(row.format)));
        // A negative result leaves the GDAL check out; otherwise the conversion must have worked.
        if (ogr >= 0) {
            EXPECT_EQ(ogr, 1);
        }
    }
}

// Sends values through a file and compares them with plain equality, with no tolerance, so a text
// that loses even the last bit fails. The generator has a fixed seed, which gives the same values
// on every run. The list starts with the hard cases, among them 5e-324, the smallest positive
// double, and the direct neighbours of 1 and 1e7.
TEST_F(MorritWrite, RealsKeepEveryBitAtEveryScale) {
    std::mt19937_64 rng(64);
    std::vector<double> values = {0.0, -0.0, 1e-300, -1e-300, 5e-324, 0.1, 1.0 / 3.0, 2.0 / 3.0 * 1e7,
                                  123456789.123456789, std::nextafter(1.0, 2.0), std::nextafter(1e7, 0.0)};
    for (double scale : {1e-3, 1.0, 1e3, 1e7}) {
        std::uniform_real_distribution<double> d(-scale, scale);
        for (int i = 0; i < 60; ++i) values.push_back(d(rng));
    }
    const Context c = startWrite();
    // Two values make one line, and the second end has them swapped, so both pass through an X and
    // a Y group. With 11 fixed values and 4 times 60 random ones there are 251, which gives 125
    // lines; the last value has no partner and is not used.
    for (size_t i = 0; i + 1 < values.size(); i += 2)
        addEntity(c, kwLine, {{10, values[i]}, {20, values[i + 1]}, {30, 0.0}, {11, values[i + 1]}, {21, values[i]}, {31, 0.0}});
    const QString file = path(QStringLiteral("reals.dxf"));
    ASSERT_TRUE(writeFile(file, kFmtAC1015));
    const Space* sp = readBack(file);
    ASSERT_TRUE(sp);
    ASSERT_EQ(sp->modelSpace.count(), values.size() / 2);
    for (size_t i = 0; i < sp->modelSpace.count(); ++i) {
        const Record r = sp->modelSpace.at(i);
        const double want = values[2 * i] == 0.0 ? 0.0 : values[2 * i];
        // NAN is passed as the fallback since it equals nothing, not even itself: a group lost on
        // the way fails the comparison instead of passing by chance.
        EXPECT_EQ(engGetItemReal(r, 10, NAN), want) << i;
        EXPECT_EQ(engGetItemReal(r, 11, NAN), values[2 * i + 1] == 0.0 ? 0.0 : values[2 * i + 1]) << i;
    }
}

// Each real is written as the shortest text that reads back as it (as std::to_chars gives it,
// with ".0" on a whole number): short decimals at every scale and sign, and values of every bit.
TEST_F(MorritWrite, RealsAreWrittenInTheirShortestText) {
    std::mt19937_64 rng(65);
    // Some of these sit right beside a short decimal. For instance 0.1 + 1e-17 rounds to the next
    // double above 0.1, so its text must be 0.10000000000000002; a writer that settles for 0.1
    // would change the value.
    std::vector<double> values = {0.1, 0.7, 0.5, 1.0, 99999.9999, 100000.0, 1e5 - 1e-4, 0.09999, 12000.0,
                                  10000.0, 0.1 + 1e-17, 1.0 / 3.0, 5e-324, 1e300, -0.30000000000000004,
                                  // Halves at the decimals the short form tries: ties of its rounding.
                                  0.125, -0.3125, 99999.99995, 0.10005, 4.00005, 0.00005, 1e-5};
    std::uniform_int_distribution<int64_t> digits(-99999999, 99999999);
    for (double scale : {1e-3, 1e-1, 1.0, 1e3, 1e5, 1e7}) {
        // Whole numbers of up to six digits are divided by 10 to the power k, so 123456 with k = 3
        // gives 123.456. The remainder keeps the sign of the drawn number, which gives negative
        // values too.
        for (int k = 0; k <= 6; ++k)
            for (int i = 0; i < 20; ++i) values.push_back(double(digits(rng) % 1000000) / std::pow(10.0, k) * scale);
        std::uniform_real_distribution<double> d(-scale, scale);
        for (int i = 0; i < 20; ++i) values.push_back(d(rng));
    }
    // Lines are made from pairs, and further down the texts must match the values one for one, so
    // an odd value at the end needs a partner.
    if (values.size() % 2) values.push_back(2.5);
    const Context c = startWrite();
    for (size_t i = 0; i + 1 < values.size(); i += 2)
        addEntity(c, kwLine, {{10, values[i]}, {20, values[i + 1]}, {30, 0.0}, {11, 1.0}, {21, 1.0}, {31, 0.0}});
    const QString file = path(QStringLiteral("shortest.dxf"));
    ASSERT_TRUE(writeFile(file, kFmtAC1015));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const std::vector<std::string> got = entityXYTexts(f.readAll());
    // This has to be fatal: the loop after it indexes the texts by the position of the value.
    ASSERT_EQ(got.size(), values.size());
    for (size_t i = 0; i < values.size(); ++i) EXPECT_EQ(got[i], shortestRealText(values[i])) << i;
}

// Writes several hundred circles, a layer and a point, then collects the handles of the whole
// file. No handle may occur twice, and the seed in the header must lie above the largest, since a
// program that adds records takes its next handle from there.
TEST_F(MorritWrite, HandlesAreUniqueAndBelowTheSeed) {
    const Context c = startWrite();
    char seed[20];
    engNextHandle(c, seed, sizeof seed);
    EXPECT_GT(std::strlen(seed), 0u);
    for (int i = 0; i < 300; ++i) addEntity(c, kwCircle, {{10, i}, {20, 0}, {30, 0}, {40, 1}});
    const RecHeader t = engInitTemplate(0);
    const RecId layer = engCreateRecord(c, kwLayer, &t);
    engSetText(layer, 2, engMakeText(1, "L"));
    engInsertIntoList(kListLayer, layer, 1, kInsertAppend);
    engCloseRecord(layer);
    // A record not committed yet still gets a handle of its own when written.
    addEntity(c, kwPoint, {{10, 1}, {20, 2}, {30, 0}});
    const QByteArray bytes = written(kFmtAC1015);
    const QList<QByteArray> lines = bytes.split('\n');
    std::set<uint64_t> handles;
    uint64_t handseed = 0;
    for (qsizetype i = 0; i + 1 < lines.size(); i += 2) {
        const QByteArray code = lines[i].trimmed(), value = lines[i + 1].trimmed();
        // The seed variable takes two pairs: code 9 with the name, then code 5 with the value,
        // which stands three lines after the first. Skipping the second pair as well keeps the
        // seed out of the set of handles, where its group code 5 would make it look like one.
        if (code == "9" && value == "$HANDSEED") {
            handseed = lines[i + 3].trimmed().toULongLong(nullptr, 16);
            i += 2;
            continue;
        }
        // Dimension styles carry their handle in group 105, because group 5 has another use there.
        if (code == "5" || code == "105") {
            const uint64_t h = value.toULongLong(nullptr, 16);
            EXPECT_TRUE(handles.insert(h).second) << "handle " << value.toStdString() << " twice";
        }
    }
    ASSERT_FALSE(handles.empty());
    // The set is ordered by number and not by text, so its last element is the largest handle.
    EXPECT_GT(handseed, *handles.rbegin());
}

// Two writes that must be refused: a type 2 write with a live database, and a DXF write with none.
// Both must give a result other than 0 and leave no file behind, not even an empty one.
TEST_F(MorritWrite, NoDwgWriterAndNoDatabaseWriteNothing) {
    startWrite();
    const QString dwg = path(QStringLiteral("out.dwg"));
    EXPECT_NE(engWriteFile(dwg, 2, 1), 0);
    EXPECT_FALSE(QFileInfo::exists(dwg));
    engFreeDatabase();
    engFreeDatabase(); // a second end is harmless
    EXPECT_FALSE(engWriting());
    const QString dxf = path(QStringLiteral("none.dxf"));
    EXPECT_NE(engWriteFile(dxf, 0, 1), 0);
    EXPECT_FALSE(QFileInfo::exists(dxf));
    // Without a database nothing is created.
    EXPECT_EQ(engCreateRecord(Context{1, 1}, kwLine, nullptr), kNoRec);
}

// Lets a write run out of room halfway and checks that the file already there keeps its content.
// The target has a folder of its own, so that the option file, which goes one level up, does not
// disturb the count of files at the end.
TEST_F(MorritWrite, AFailedWriteKeepsTheOldFile) {
    const QString dir = path(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString file = dir + QStringLiteral("/old.dxf");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    // The disk takes no more than 4 kB: the file cannot be written whole.
    const int status = tvtest::inChildUnderFileLimit(4096, [&] {
        const Context c = startWrite();
        for (int i = 0; i < 2000; ++i) addEntity(c, kwLine, {{10, i}, {20, 0}, {30, 0}, {11, i}, {21, 1}, {31, 0}});
        // The status is turned round: 1 means the file was written in spite of the limit, 0 that
        // the write failed as it should. The 2000 lines take far more than 4096 bytes, while the
        // small option file still fits.
        return writeFile(file, kFmtAC1015) ? 1 : 0;
    });
    EXPECT_EQ(status, 0);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old"));
    // Hidden and system files are counted too, so a temporary file left by the failed write would
    // show up as a second entry.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 1);
}

// The MTEXT text as the file carries it (groups 3 then 1).
QByteArray mtextOf(const QByteArray& bytes) {
    const QList<QByteArray> lines = bytes.split('\n');
    QByteArray text;
    bool in = false;
    for (qsizetype i = 0; i + 1 < lines.size(); i += 2) {
        // The value loses just its carriage return. Trimming it would also drop spaces at the
        // start or end of a piece, and those belong to the text.
        const QByteArray code = lines[i].trimmed(), value = lines[i + 1].chopped(1);
        // The flag is set anew at each group 0, so groups 1 and 3 of other records are left out.
        // Pieces are joined in file order, and with more than one MTEXT their texts would run
        // together.
        if (code == "0") in = value == "MTEXT";
        if (in && (code == "3" || code == "1")) text += value;
    }
    return text;
}

TEST_F(MorritWrite, GroupMarkersBecomeMtextGroups) {
    struct Row {
        const char* in;
        const char* out;
    };
    // In the first row the opening "{_T(" becomes "{" and the closing ")}" becomes "}", with a ";"
    // put before it because the stacked fraction begun by \S must be ended. In the others ");}"
    // shrinks to "}", and a fraction that already has its ";" gets no second one. The ")}" in the
    // plain text stays, as no group is open there. The two-byte characters in the last row pass
    // through unchanged.
    const Row rows[] = {
        {"12{_T(\\H0.50x;\\S ^ .5)}", "12{\\H0.50x;\\S ^ .5;}"},
        {"{_T(\\H0.50x;\\S1^ ;}{_T(\\H0.50x;2);}", "{\\H0.50x;\\S1^ ;}{\\H0.50x;2}"},
        {"a{\\O over)}b", "a{\\O over}b"},
        {"{_T(\\H0.70x;\\A1x);}", "{\\H0.70x;\\A1x}"},
        {"plain (a)} text", "plain (a)} text"},
        {"\x82\xA0{_T(\\H0.5x;\x82\xA2);}", "\x82\xA0{\\H0.5x;\x82\xA2}"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.in);
        const Context c = startWrite();
        const RecHeader h = engInitTemplate(1);
        const RecId r = engCreateRecord(c, kwMtext, &h);
        engSetReal(r, 10, 0);
        engSetReal(r, 20, 0);
        engSetReal(r, 40, 2.5);
        engSetText(r, 1, engMakeText(1, row.in));
        engInsertIntoList(kListModel, r, 1, kInsertAppend);
        engCloseRecord(r);
        EXPECT_EQ(mtextOf(written(kFmtAC1015)), QByteArray(row.out));
    }
    // A long text is cut into pieces of at most 250 bytes, never inside a character.
    const Context c = startWrite();
    std::string longText;
    // One single byte and two characters of two bytes repeat 100 times, which makes 500 bytes, so
    // the text needs at least two pieces. Single and double bytes are mixed so that character
    // borders do not simply fall on even positions.
    for (int i = 0; i < 300; ++i) longText += i % 3 ? "\x82\xA0" : "a";
    const RecHeader h = engInitTemplate(1);
    const RecId r = engCreateRecord(c, kwMtext, &h);
    engSetText(r, 1, engMakeText(1, longText));
    engInsertIntoList(kListModel, r, 1, kInsertAppend);
    // The record is neither closed nor committed when the write starts, and its text must come out
    // in full all the same.
    const QByteArray bytes = written(kFmtAC1015);
    EXPECT_EQ(mtextOf(bytes), QByteArray::fromStdString(longText));
    for (const QByteArray& line : bytes.split('\n')) EXPECT_LE(line.chopped(1).size(), 250);
}

// Distance from p to the polyline.
double distToPolyline(double px, double py, const std::vector<std::pair<double, double>>& pts) {
    // Starting from infinity, a line with fewer than two points is infinitely far away and fails
    // any tolerance.
    double best = INFINITY;
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        const double ax = pts[i].first, ay = pts[i].second, bx = pts[i + 1].first, by = pts[i + 1].second;
        const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
        // The position of the nearest point along the segment, 0 at its start and 1 at its end,
        // held to that range by the clamp. For the segment (0,0) to (10,0), the point (13,4) gives
        // 130 / 100 = 1.3, held to 1, and so a distance of hypot(3, 4) = 5. Two equal points have
        // no direction, so 0 is taken there to avoid dividing by zero.
        double t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0.0;
        t = std::clamp(t, 0.0, 1.0);
        best = std::min(best, std::hypot(px - ax - t * dx, py - ay - t * dy));
    }
    return best;
}

// The vertices of each POLYLINE of the model space.
std::vector<std::vector<std::pair<double, double>>> polylinesOf(const Space* sp) {
    std::vector<std::vector<std::pair<double, double>>> out;
    // The reader lists a polyline and its vertices as records in a row, so a vertex belongs to the
    // last polyline begun. A null space gives an empty result, which the callers' check of the
    // count then reports.
    for (size_t i = 0; sp && i < sp->modelSpace.count(); ++i) {
        const Record r = sp->modelSpace.at(i);
        if (r.kind() == kPolyline) out.emplace_back();
        if (r.kind() == kVertex && !out.empty())
            out.back().push_back({engGetItemReal(r, 10), engGetItemReal(r, 20)});
    }
    return out;
}

// Writes an ellipse in a version without that entity and checks that points on the true curve lie
// close to the polyline that replaces it. The scales run from tiny to very large, and the ratio of
// 1e-3 gives a nearly flat ellipse with very sharp ends.
TEST_F(MorritWrite, EllipsesComeDownToPolylinesWithinATolerance) {
    std::mt19937 rng(7);
    for (double scale : {1e-3, 1.0, 1e3, 1e7}) {
        for (double ratio : {1.0, 0.5, 1e-3}) {
            SCOPED_TRACE(testing::Message() << "scale " << scale << " ratio " << ratio);
            std::uniform_real_distribution<double> ang(0, 2 * kWritePi);
            // With the ratio 0.5 the case is an open arc with a random start and a sweep of 0.1 to
            // about 3.24 radians, which may run past a full turn. The other ratios give a full
            // ellipse from 0 to two pi.
            const double a = scale, rot = ang(rng), t0 = ratio == 0.5 ? ang(rng) : 0.0;
            const double t1 = ratio == 0.5 ? t0 + 0.1 + ang(rng) / 2 : 2 * kWritePi;
            const double cx = scale * 3, cy = -scale;
            const double mx = a * std::cos(rot), my = a * std::sin(rot);
            const Context c = startWrite();
            addEntity(c, kwEllipse, {{10, cx}, {20, cy}, {30, 0}, {11, mx}, {21, my}, {31, 0}, {40, ratio}, {41, t0}, {42, t1}});
            const QString file = path(QStringLiteral("ellipse.dxf"));
            ASSERT_TRUE(writeFile(file, kFmtAC1009));
            const auto polys = polylinesOf(readBack(file));
            ASSERT_EQ(polys.size(), 1u);
            auto pts = polys[0];
            ASSERT_GE(pts.size(), 3u);
            // The closing edge of a full ellipse is not among the vertices, so the first one is
            // added again here. Otherwise samples near the end of the turn would be measured
            // against the wrong edge.
            if (ratio != 0.5) pts.push_back(pts.front()); // closed
            // A thousandth of the size, but no more than 0.01: scale 1e-3 gives 1e-6, scale 1
            // gives 1e-3, and both 1e3 and 1e7 give 0.01.
            const double tol = std::min(0.01, scale * 1e-3);
            for (int k = 0; k <= 400; ++k) {
                const double t = t0 + (t1 - t0) * k / 400;
                // The point is the centre plus the major axis times cos t plus the minor axis
                // times sin t. The minor axis is the major one turned by a quarter, (-my, mx), and
                // shortened by the ratio.
                const double px = cx + mx * std::cos(t) - my * ratio * std::sin(t);
                const double py = cy + my * std::cos(t) + mx * ratio * std::sin(t);
                ASSERT_LE(distToPolyline(px, py, pts), tol) << "t " << t;
            }
        }
    }
}

// Point of a cubic Bezier span (clamped knots 0,0,0,0,1,1,1,1).
std::pair<double, double> bezier(const double (*p)[2], double t) {
    const double u = 1 - t;
    // The four weights add up to 1 for any t. At t = 0.5 they are 1/8, 3/8, 3/8 and 1/8; at 0 and
    // 1 one weight is 1 and the rest are 0, so the curve starts and ends on the outer control
    // points.
    const double b[4] = {u * u * u, 3 * u * u * t, 3 * u * t * t, t * t * t};
    double x = 0, y = 0;
    for (int k = 0; k < 4; ++k) {
        x += b[k] * p[k][0];
        y += b[k] * p[k][1];
    }
    return {x, y};
}

// The counterpart for splines: one cubic span whose true points bezier() gives, in a random shape
// and two degenerate ones that can mislead a test for flatness.
TEST_F(MorritWrite, SplinesComeDownToPolylinesWithinATolerance) {
    std::mt19937 rng(11);
    for (double scale : {1e-3, 1.0, 1e3, 1e7}) {
        for (int shape = 0; shape < 3; ++shape) {
            SCOPED_TRACE(testing::Message() << "scale " << scale << " shape " << shape);
            std::uniform_real_distribution<double> d(-scale, scale);
            double p[4][2];
            for (auto& q : p) {
                q[0] = d(rng);
                q[1] = d(rng);
            }
            if (shape == 1) { // a cusp: the middle control points swapped over the ends
                // All control points now lie on the two ends, so the curve runs along the straight
                // line between them. The share of the last point is 3u²t + t³, whose slope is 3(2t
                // - 1)²: the motion comes to a stop at t = 0.5 and then goes on.
                p[1][0] = p[3][0];
                p[1][1] = p[3][1];
                p[2][0] = p[0][0];
                p[2][1] = p[0][1];
            }
            if (shape == 2) { // nearly straight
                for (int k = 1; k < 4; ++k) {
                    // The points step by a third of the scale along X, and just the third is
                    // raised, by a billionth of the scale. At scale 1e7 that is 0.01.
                    p[k][0] = p[0][0] + k * scale / 3;
                    p[k][1] = p[0][1] + (k == 2 ? scale * 1e-9 : 0.0);
                }
            }
            const Context c = startWrite();
            // The counts must agree with the groups that follow: degree 3 in group 71, 8 knots in
            // 72, 4 control points in 73 and no fit points in 74. The number of knots is control
            // points plus degree plus one, here 4 + 3 + 1 = 8.
            std::vector<WItem> items = {wItemInt(70, 8), wItemInt(71, 3), wItemInt(72, 8), wItemInt(73, 4), wItemInt(74, 0)};
            for (double k : {0, 0, 0, 0, 1, 1, 1, 1}) items.push_back(wItemReal(40, k));
            for (const auto& q : p) {
                items.push_back(wItemReal(10, q[0]));
                items.push_back(wItemReal(20, q[1]));
                items.push_back(wItemReal(30, 0));
            }
            const RecId r = engCreateRecord(c, kwSpline, nullptr, items);
            engInsertIntoList(kListModel, r, 1, kInsertAppend);
            const QString file = path(QStringLiteral("spline.dxf"));
            ASSERT_TRUE(writeFile(file, kFmtAC1009));
            const auto polys = polylinesOf(readBack(file));
            ASSERT_EQ(polys.size(), 1u);
            const double tol = std::min(0.01, scale * 1e-3);
            for (int k = 0; k <= 400; ++k) {
                const auto [x, y] = bezier(p, k / 400.0);
                ASSERT_LE(distToPolyline(x, y, polys[0]), tol) << k;
            }
        }
    }
}

// Puts one entity of each newer kind into the model space and checks which types come back from
// each version, in order. In the two oldest, the polyline, the spline and the ellipse each become
// a POLYLINE, and the MTEXT becomes one TEXT a line, two here because \P breaks its text. AC1012
// keeps all but the LWPOLYLINE.
TEST_F(MorritWrite, OlderFormatsGetOnlyTheRecordsTheyHave) {
    struct Row {
        int format;
        std::vector<std::string> types;
    };
    const Row rows[] = {
        {kFmtAC1015, {"LWPOLYLINE", "SPLINE", "MTEXT", "ELLIPSE"}},
        {kFmtAC1012, {"POLYLINE", "SPLINE", "MTEXT", "ELLIPSE"}},
        {kFmtAC1009, {"POLYLINE", "POLYLINE", "TEXT", "TEXT", "POLYLINE"}},
        {kFmtAC1006, {"POLYLINE", "POLYLINE", "TEXT", "TEXT", "POLYLINE"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.format);
        const Context c = startWrite();
        const RecHeader h = engInitTemplate(1);
        RecId r = engCreateRecord(c, kwLwpolyline, &h);
        engSetInt(r, 90, 2);
        engSetInt(r, 70, 0);
        // Two rounds, one for each vertex, to match the 2 in group 90. The bulge in group 42 makes
        // the segment an arc.
        for (double x : {0.0, 10.0}) {
            engSetReal(r, 10, x);
            engSetReal(r, 20, x / 2);
            engSetReal(r, 42, 0.5);
        }
        engInsertIntoList(kListModel, r, 1, kInsertAppend);
        // A spline of degree 1, so a straight line: 2 control points and 2 + 1 + 1 = 4 knots.
        const WItem spline[] = {wItemInt(70, 8), wItemInt(71, 1), wItemInt(72, 4), wItemInt(73, 2), wItemInt(74, 0),
                                wItemReal(40, 0), wItemReal(40, 0), wItemReal(40, 1), wItemReal(40, 1),
                                wItemReal(10, 0), wItemReal(20, 0), wItemReal(30, 0),
                                wItemReal(10, 5), wItemReal(20, 5), wItemReal(30, 0)};
        r = engCreateRecord(c, kwSpline, nullptr, spline);
        engInsertIntoList(kListModel, r, 1, kInsertAppend);
        r = engCreateRecord(c, kwMtext, &h);
        engSetReal(r, 10, 1);
        engSetReal(r, 20, 2);
        engSetReal(r, 40, 3);
        engSetText(r, 1, engMakeText(1, "one\\Ptwo"));
        engInsertIntoList(kListModel, r, 1, kInsertAppend);
        r = engCreateRecord(c, kwEllipse, &h);
        for (auto [g, v] : {std::pair{10, 0.0}, {20, 0.0}, {11, 4.0}, {21, 0.0}, {40, 0.5}, {41, 0.0}, {42, 6.283185307179586}})
            engSetReal(r, g, v);
        engInsertIntoList(kListModel, r, 1, kInsertAppend);
        engAddRecord(c);
        const QString file = path(QStringLiteral("down.dxf"));
        ASSERT_TRUE(writeFile(file, row.format));
        const Space* sp = readBack(file);
        std::vector<std::string> types;
        for (size_t i = 0; sp && i < sp->modelSpace.count(); ++i) {
            const Record rec = sp->modelSpace.at(i);
            // An old-style polyline is followed by its vertices and an end record. They are parts
            // and not entities of their own, so they stay out of the list of types.
            if (rec.kind() != kVertex && rec.kind() != kSeqend) types.emplace_back(rec.typeName());
        }
        EXPECT_EQ(types, row.types);
    }
}

} // namespace

// The exact bytes of the entity records: numbers at every scale and at the edges of the
// shortest form, integers, handles, group codes of every width, texts with line breaks.
TEST_F(MorritWrite, EntityRecordsKeepTheirExactText) {
    const Context c = startWrite();
    // The last two are not numbers a DXF can hold and come out as 0.0, as does the negative zero.
    // 4503599627370496.5 lies just above 2 to the 52nd, where doubles are 1 apart, so the constant
    // itself is already 4503599627370496.
    const double reals[] = {0.0, -0.0, 1e-10, -1e-10, 1e300, -1.7976931348623157e308, 5e-324, 1.0, -2.0, 1e7,
                            1e15, 1e16, 1e17, 123456789012345680.0, 0.1, 0.3, 1.0 / 3.0, 2.0 / 3.0 * 1e7,
                            1e-3 / 7.0, 9.999999999999998, 0.30000000000000004, 1e21, 1e22, 1e-5, 1e-4,
                            std::nextafter(1.0, 2.0), std::nextafter(1e7, 0.0), 4503599627370496.5,
                            123.456, -0.001, 1e6 + 0.5, NAN, INFINITY};
    // Three values make a line, and the second end holds them shifted by one place, so each value
    // is written twice under different groups. The 33 values give 11 lines, with handles 20 to 2A
    // in the expected text.
    for (size_t i = 0; i < std::size(reals); i += 3) {
        const double a = reals[i], b = i + 1 < std::size(reals) ? reals[i + 1] : 0.0,
                     z = i + 2 < std::size(reals) ? reals[i + 2] : 0.0;
        addEntity(c, kwLine, {{10, a}, {20, b}, {30, z}, {11, b}, {21, z}, {31, a}}, {{62, int(i % 256)}});
    }
    const RecHeader h = engInitTemplate(1);
    const RecId t = engCreateRecord(c, kwText, &h);
    engSetReal(t, 10, 1.5);
    engSetReal(t, 20, -2.25);
    engSetReal(t, 40, 3.5);
    // A carriage return and a line feed turn into one space each, so the pair after "a" gives two
    // spaces and the text reads "a  b c d". A raw break would shift the pairs of code and value
    // for the rest of the file.
    engSetText(t, 1, engMakeText(1, "a\r\nb\rc\nd"));
    engSetInt(t, 72, -1);
    engSetInt(t, 1071, 70000);
    engInsertIntoList(kListModel, t, 1, kInsertAppend);
    engCloseRecord(t);
    engAddRecord(c);
    const QByteArray all = written(kFmtAC1015);
    const qsizetype from = all.indexOf("ENTITIES\r\n");
    ASSERT_GE(from, 0);
    // The slice stops right before the name ENDSEC, so it still holds the group code 0 in front of
    // it. That is why the expected text ends with a lone 0.
    const QByteArray ents = all.mid(from, all.indexOf("ENDSEC\r\n", from) - from);
    // A record a line, its lines separated by "|".
    QByteArray want = R"(ENTITIES
  0|LINE|  5|20|330|37|100|AcDbEntity|  8|0| 62|0|100|AcDbLine| 10|0.0| 20|0.0| 30|1e-10| 11|0.0| 21|1e-10| 31|0.0
  0|LINE|  5|21|330|37|100|AcDbEntity|  8|0| 62|3|100|AcDbLine| 10|-1e-10| 20|1e+300| 30|-1.7976931348623157e+308| 11|1e+300| 21|-1.7976931348623157e+308| 31|-1e-10
  0|LINE|  5|22|330|37|100|AcDbEntity|  8|0| 62|6|100|AcDbLine| 10|5e-324| 20|1.0| 30|-2.0| 11|1.0| 21|-2.0| 31|5e-324
  0|LINE|  5|23|330|37|100|AcDbEntity|  8|0| 62|9|100|AcDbLine| 10|1e+07| 20|1e+15| 30|1e+16| 11|1e+15| 21|1e+16| 31|1e+07
  0|LINE|  5|24|330|37|100|AcDbEntity|  8|0| 62|12|100|AcDbLine| 10|1e+17| 20|123456789012345680.0| 30|0.1| 11|123456789012345680.0| 21|0.1| 31|1e+17
  0|LINE|  5|25|330|37|100|AcDbEntity|  8|0| 62|15|100|AcDbLine| 10|0.3| 20|0.3333333333333333| 30|6666666.666666666| 11|0.3333333333333333| 21|6666666.666666666| 31|0.3
  0|LINE|  5|26|330|37|100|AcDbEntity|  8|0| 62|18|100|AcDbLine| 10|0.00014285714285714287| 20|9.999999999999998| 30|0.30000000000000004| 11|9.999999999999998| 21|0.30000000000000004| 31|0.00014285714285714287
  0|LINE|  5|27|330|37|100|AcDbEntity|  8|0| 62|21|100|AcDbLine| 10|1e+21| 20|1e+22| 30|1e-05| 11|1e+22| 21|1e-05| 31|1e+21
  0|LINE|  5|28|330|37|100|AcDbEntity|  8|0| 62|24|100|AcDbLine| 10|1e-04| 20|1.0000000000000002| 30|9999999.999999998| 11|1.0000000000000002| 21|9999999.999999998| 31|1e-04
  0|LINE|  5|29|330|37|100|AcDbEntity|  8|0| 62|27|100|AcDbLine| 10|4503599627370496.0| 20|123.456| 30|-0.001| 11|123.456| 21|-0.001| 31|4503599627370496.0
  0|LINE|  5|2A|330|37|100|AcDbEntity|  8|0| 62|30|100|AcDbLine| 10|1000000.5| 20|0.0| 30|0.0| 11|0.0| 21|0.0| 31|1000000.5
  0|TEXT|  5|2B|330|37|100|AcDbEntity|  8|0|100|AcDbText| 10|1.5| 20|-2.25| 40|3.5|  1|a  b c d| 72|-1|1071|70000|100|AcDbText
  0
)";
    // First each bar becomes a line end, then each line feed gets a carriage return. The bars'
    // ends already had one and now have two, so the last step takes one away. The line breaks of
    // the literal itself come out right after the second step.
    want.replace('|', "\r\n").replace("\n", "\r\n").replace("\r\r\n", "\r\n");
    EXPECT_EQ(ents.toStdString(), want.toStdString());
}

// Texts longer than any output buffer come out whole, line breaks anywhere turned to spaces.
TEST_F(MorritWrite, LongTextsComeOutWhole) {
    // One byte, exactly 1 MiB, a little more, and 5 MiB. In the smallest case the text is a lone
    // line feed, which must come out as a single space.
    for (size_t size : {size_t(1), size_t(1) << 20, (size_t(1) << 20) + 3, size_t(5) << 20}) {
        SCOPED_TRACE(size);
        const Context c = startWrite();
        std::string text(size, 'x');
        // Every 4093rd byte becomes a, b, a carriage return or a line feed in turn. The step is
        // odd, so the breaks drift against any block whose size is a power of two.
        for (size_t i = 0; i < size; i += 4093) text[i] = "ab\r\n"[i / 4093 % 4];
        text.back() = '\n';
        const RecHeader h = engInitTemplate(1);
        const RecId t = engCreateRecord(c, kwText, &h);
        engSetText(t, 1, engMakeText(1, text));
        engInsertIntoList(kListModel, t, 1, kInsertAppend);
        engCloseRecord(t);
        engAddRecord(c);
        // The record has been given the raw text by now; from here on the variable holds the text
        // expected in the file.
        std::replace(text.begin(), text.end(), '\r', ' ');
        std::replace(text.begin(), text.end(), '\n', ' ');
        const QByteArray all = written(kFmtAC1015);
        // The group that follows is part of the search, so a text cut short or run on fails.
        // Either group 72 or the next subclass marker may come after it.
        EXPECT_TRUE(all.contains(QByteArray("\r\n  1\r\n") + QByteArray::fromStdString(text) + "\r\n 72\r\n") ||
                    all.contains(QByteArray("\r\n  1\r\n") + QByteArray::fromStdString(text) + "\r\n100\r\n"));
        EXPECT_TRUE(all.endsWith("EOF\r\n"));
        engFreeDatabase();
    }
}

// Entities that share, alternate and barely differ in their header groups (layer, line type,
// colour, weight, paper space) each come out with their own: names longer than the output
// keeps, names with line breaks, colour -1 beside no colour, weights in and out of the format.
TEST_F(MorritWrite, EachEntityKeepsItsOwnHeaderGroups) {
    const std::string longName(700, 'L');
    const std::vector<std::string> layers = {"A", "B", longName, "C\r\nD", "0"};
    const std::vector<std::string> ltypes = {"", "DASHED"};
    const int colors[] = {256, -1, 0, 7, 255};
    const int weights[] = {-1, -3, 25, 211};
    struct Want {
        std::string layer, ltype;
        int color, weight, space;
    };
    for (const int format : {kFmtAC1015, kFmtAC1012, kFmtAC1009}) {
        SCOPED_TRACE(format);
        const Context c = startWrite();
        std::vector<Want> want;
        for (int i = 0; i < 600; ++i) {
            // Periods with no common factor walk through the mixes; runs of one mix repeat it.
            const int j = i < 300 ? i : i / 7;
            // Worked for j = 13: layer 13 % 5 = 3, the name with a line break; line type 1,
            // DASHED; colour 13 / 2 % 5 = 1, which is -1; weight 13 / 3 % 4 = 0, which is -1;
            // space 13 / 11 = 1, paper. The layer "0" is tied to colour 256, so that all these
            // header groups can be at their defaults together.
            Want w{layers[size_t(j % 5)], ltypes[size_t(j % 2)], colors[j % 5 == 4 ? 0 : j / 2 % 5], weights[j / 3 % 4],
                   j / 11 % 2};
            RecHeader h = engInitTemplate(1);
            h.layer = engMakeText(1, w.layer);
            h.lineType = w.ltype.empty() ? 0 : engMakeText(1, w.ltype);
            h.color = w.color;
            h.lineWeight = w.weight;
            h.space = w.space;
            const RecId r = engCreateRecord(c, kwPoint, &h);
            // X carries the number of the entity. The check of group 10 below uses it to show that
            // the records came out in the order made, which the comparison by index relies on.
            engSetReal(r, 10, i);
            engSetReal(r, 20, 0.5);
            engSetReal(r, 30, 0.0);
            engInsertIntoList(kListModel, r, 1, kInsertAppend);
            engCloseRecord(r);
            engAddRecord(c);
            want.push_back(w);
        }
        const QList<QByteArray> lines = written(format).split('\n');
        std::vector<std::map<int, std::string>> got;
        bool entities = false;
        for (qsizetype i = 0; i + 1 < lines.size(); i += 2) {
            const int code = lines[i].trimmed().toInt();
            const std::string value = lines[i + 1].chopped(1).toStdString();
            if (code == 2 && value == "ENTITIES") entities = true;
            if (code == 0 && value == "ENDSEC") entities = false;
            if (!entities) continue;
            // Each group 0 in the section opens a new map. A code that comes again within an
            // entity keeps its first value, since emplace does not overwrite. The section name
            // itself arrives before any entity and is dropped.
            if (code == 0) got.emplace_back();
            else if (!got.empty()) got.back().emplace(code, value);
        }
        ASSERT_EQ(got.size(), want.size());
        std::set<std::string> owners[2];
        for (size_t i = 0; i < want.size(); ++i) {
            SCOPED_TRACE(i);
            const Want& w = want[i];
            std::map<int, std::string>& g = got[i];
            std::string layer = w.layer;
            std::replace(layer.begin(), layer.end(), '\r', ' ');
            std::replace(layer.begin(), layer.end(), '\n', ' ');
            EXPECT_EQ(g[8], layer);
            EXPECT_EQ(g.count(6), w.ltype.empty() ? 0u : 1u);
            if (!w.ltype.empty()) EXPECT_EQ(g[6], w.ltype);
            // Presence is checked before the value is read, because reading a missing key with []
            // would add it to the map and spoil the count. Colour 256 means by layer and is left
            // out, while -1 is written as it is.
            EXPECT_EQ(g.count(62), w.color == 256 ? 0u : 1u);
            if (w.color != 256) EXPECT_EQ(g[62], std::to_string(w.color));
            // The weight needs both: a value other than -1 and a version that has group 370.
            const bool weight = w.weight != -1 && format >= kFmtAC1015;
            EXPECT_EQ(g.count(370), weight ? 1u : 0u);
            if (weight) EXPECT_EQ(g[370], std::to_string(w.weight));
            EXPECT_EQ(g.count(67), w.space == 1 ? 1u : 0u);
            EXPECT_EQ(g[10], std::to_string(i) + ".0");
            if (format >= kFmtAC1012) owners[w.space].insert(g[330]);
        }
        if (format >= kFmtAC1012) {
            // One owner for model space, another for paper space.
            ASSERT_EQ(owners[0].size(), 1u);
            ASSERT_EQ(owners[1].size(), 1u);
            EXPECT_NE(*owners[0].begin(), *owners[1].begin());
        }
        engFreeDatabase();
    }
}

// Lines, circles, arcs and points made in one step (kept compact) write the same bytes as the
// same records made group by group, in every version, wherever the list places them; a kind or
// group list the compact form does not take goes the long way.
TEST_F(MorritWrite, OneStepEntitiesWriteAsTheirRecords) {
    struct Row {
        int kind;
        std::vector<WReal> reals;
    };
    // The odd reals stand at the limits of a float: 2 to the power -149 is its smallest positive
    // value and 3.4028234663852886e38 its largest. As floats, 1e39 would turn into infinity and
    // the negative 2 to the power -150 into zero, so a value wrongly narrowed shows in the text.
    const std::vector<Row> rows = {
        {kwLine, {{10, 1.5}, {20, -2.0}, {30, 0.0}, {11, 1e7}, {21, 1e-3}, {31, -0.0}}},
        {kwCircle, {{10, 0.1}, {20, 123456.789}, {30, 0.0}, {40, 2.5}}},
        {kwArc, {{10, -1e-3}, {20, 5.0}, {30, 0.0}, {40, 3.0}, {50, 45.0}, {51, 270.125}}},
        {kwPoint, {{10, 7.0}, {20, 8.0}, {30, 9.0}}},
        // At the edges of what a float holds exactly, and past them.
        {kwLine, {{10, NAN}, {20, INFINITY}, {30, 0x1p-149}, {11, 3.4028234663852886e38}, {21, 1e39}, {31, -0x1p-150}}},
        {kwLine, {{10, 1.0}, {20, 2.0}, {30, 0.0}}},  // groups of another kind: not compact
        {kwSolid, {{10, 1.0}, {20, 2.0}, {30, 0.0}}}, // a kind not kept compact
    };
    // Builds the same database twice over, and just the way the rows are made differs. The number
    // and order of the records must stay the same in both branches, as the handles follow from
    // them and are part of the bytes compared.
    auto build = [&](bool oneStep) {
        const Context c = startWrite();
        const TextId layers[] = {engMakeText(1, "A"), 0, engMakeText(1, std::string(600, 'x'))};
        for (int i = 0; i < 60; ++i) {
            const Row& row = rows[size_t(i) % rows.size()];
            RecHeader h = engInitTemplate(1);
            h.layer = layers[i % 3];
            h.lineType = i % 4 == 0 ? engMakeText(1, "DASHED") : 0;
            h.color = i % 5 == 0 ? 256 : i % 7;
            h.lineWeight = i % 3 == 0 ? -1 : 50;
            h.space = i % 9 == 0 ? 1 : 0;
            if (oneStep) {
                // A failed ASSERT leaves this lambda and not the test; the comparison of the bytes
                // still runs and then fails as well.
                ASSERT_NE(engAddModelEntity(c, row.kind, h, row.reals), kNoRec);
            } else {
                const RecId r = engCreateRecord(c, row.kind, &h);
                for (const WReal& w : row.reals) engSetReal(r, w.group, w.value);
                engInsertIntoList(kListModel, r, 1, kInsertAppend);
                engCloseRecord(r);
            }
            engAddRecord(c);
            // True for 3, 13, 23 and so on, six times in the 60 rounds. As each of these points
            // goes to place 0, the last one made stands first in the file.
            if (i % 10 == 3) {
                // A record placed at the front of model space, out of the order made.
                const RecId t = engCreateRecord(c, kwPoint, &h);
                engSetReal(t, 10, double(i));
                engInsertIntoList(kListModel, t, 1, kInsertAt, 0);
                engCloseRecord(t);
                engAddRecord(c);
            }
        }
        // Records not committed when the write starts get their handles in the order made.
        const RecHeader h = engInitTemplate(1);
        const RecId t = engCreateRecord(c, kwSolid, &h);
        engSetReal(t, 10, 4.0);
        engInsertIntoList(kListModel, t, 1, kInsertAppend);
        engCloseRecord(t);
        const Row& row = rows[0];
        if (oneStep) {
            engAddModelEntity(c, row.kind, h, row.reals);
        } else {
            const RecId r = engCreateRecord(c, row.kind, &h);
            for (const WReal& w : row.reals) engSetReal(r, w.group, w.value);
            engInsertIntoList(kListModel, r, 1, kInsertAppend);
            engCloseRecord(r);
        }
        // This point has no groups of its own and follows the row made in one step, so the order
        // of handles is also checked behind an uncommitted compact record.
        const RecId u = engCreateRecord(c, kwPoint, &h);
        engInsertIntoList(kListModel, u, 1, kInsertAppend);
        engCloseRecord(u);
    };
    for (const int format : {kFmtAC1006, kFmtAC1009, kFmtAC1012, kFmtAC1015}) {
        SCOPED_TRACE(format);
        build(false);
        const QByteArray want = written(format);
        engFreeDatabase();
        build(true);
        const QByteArray got = written(format);
        engFreeDatabase();
        // Makes sure that arcs really reached the file, so that two empty outputs cannot pass as
        // equal. The subclass name is found in the newer versions, the entity name in all.
        EXPECT_GT(want.count("AcDbArc") + want.count("\r\nARC\r\n"), 0);
        EXPECT_EQ(got.toStdString(), want.toStdString());
    }
}

// Handles of one-step entities follow each other across every carry of their digits (F to 10,
// 9 to A, FFF to 1000), interrupted by records of the long way.
TEST_F(MorritWrite, OneStepHandlesCountUpAcrossTheirDigits) {
    const Context c = startWrite();
    const RecHeader h = engInitTemplate(1);
    const std::vector<WReal> reals = {{10, 1.0}, {20, 2.0}, {30, 0.0}, {11, 3.0}, {21, 4.0}, {31, 0.0}};
    // More than 4096 lines are needed to carry the handles past FFF. The solids come in at 5,
    // 1002, 1999, 2996 and 3993 and take handles in between, so the lines' handles have gaps.
    for (int i = 0; i < 4400; ++i) {
        if (i % 997 == 5) addEntity(c, kwSolid, {{10, 1.0}});
        ASSERT_NE(engAddModelEntity(c, kwLine, h, reals), kNoRec);
        engAddRecord(c);
    }
    const QList<QByteArray> lines = written(kFmtAC1015).split('\n');
    std::vector<std::pair<std::string, uint64_t>> handles; // text, value
    for (qsizetype i = 0; i + 3 < lines.size(); i += 2)
        if (lines[i].trimmed() == "0" && lines[i + 1].trimmed() == "LINE" && lines[i + 2].trimmed() == "5") {
            const QByteArray text = lines[i + 3].trimmed();
            handles.emplace_back(text.toStdString(), text.toULongLong(nullptr, 16));
        }
    ASSERT_EQ(handles.size(), 4400u);
    for (size_t i = 0; i < handles.size(); ++i) {
        char want[24];
        // The value is printed again in capital hex digits without leading zeros and must give the
        // same text. This catches a carry that leaves a wrong digit or an extra zero, which
        // reading the number alone would hide.
        std::snprintf(want, sizeof want, "%llX", static_cast<unsigned long long>(handles[i].second));
        EXPECT_EQ(handles[i].first, want) << i;
        if (i > 0) EXPECT_GT(handles[i].second, handles[i - 1].second) << i;
    }
    // Together the two limits prove that the run crossed both FF to 100 and FFF to 1000. Without
    // them the test could pass without reaching those carries.
    EXPECT_LT(handles.front().second, 0x100u);
    EXPECT_GT(handles.back().second, 0x1000u);
}

// Reals that come back again and again, among more values than the writer keeps texts for, each
// come out in their shortest text, at every scale.
TEST_F(MorritWrite, RepeatedRealsKeepTheirText) {
    std::mt19937_64 rng(126);
    std::vector<double> pool;
    std::uniform_int_distribution<int64_t> digits(-99999999, 99999999);
    // Six scales with 7 times 60 short decimals and 60 random values each make a pool of 2880.
    for (double scale : {1e-3, 1e-1, 1.0, 1e3, 1e5, 1e7}) {
        for (int k = 0; k <= 6; ++k)
            for (int i = 0; i < 60; ++i) pool.push_back(double(digits(rng) % 1000000) / std::pow(10.0, k) * scale);
        std::uniform_real_distribution<double> d(-scale, scale);
        for (int i = 0; i < 60; ++i) pool.push_back(d(rng));
    }
    std::uniform_int_distribution<size_t> pick(0, pool.size() - 1);
    std::vector<double> values;
    // Every third value repeats the one before it; the others are drawn from the pool, about 8000
    // draws from 2880 values, so most come back later at some distance. Value 3 copies value 2
    // within one point, while value 6 copies value 5 from the point before.
    for (int i = 0; i < 12000; ++i) values.push_back(i % 3 == 0 && i > 0 ? values[size_t(i) - 1] : pool[pick(rng)]);
    const Context c = startWrite();
    const RecHeader h = engInitTemplate(1);
    for (size_t i = 0; i + 1 < values.size(); i += 2) {
        ASSERT_NE(engAddModelEntity(c, kwPoint, h, std::vector<WReal>{{10, values[i]}, {20, values[i + 1]}, {30, 1.0}}),
                  kNoRec);
        engAddRecord(c);
    }
    const std::vector<std::string> got = entityXYTexts(written(kFmtAC1015));
    ASSERT_EQ(got.size(), values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        // Both zeros are expected as "0.0", since the helper would give a negative zero its sign.
        EXPECT_EQ(got[i], values[i] == 0.0 ? std::string("0.0") : shortestRealText(values[i])) << i;
    }
}
