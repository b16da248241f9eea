// The symbol catalogue: reading and writing its master and content files, records, sorting.
#include "tests/ui/settings_test_env.h"
#include "platform/codepage.h"
#include "ui/settings/profile_customize.h"
#include "ui/symbols/symbol_catalog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <random>

namespace {

// Fixture giving each test its own temporary folder on top of the settings environment. The tests
// write catalogue files by hand or build items in memory, pass them through CkExSymbolCatalog, and
// mostly load the result into a fresh catalogue. A field that was never written therefore cannot
// pass by still being set in the object that saved it.
class SymbolCatalogTest : public tvtest::SettingsTest {
protected:
    // The base class sets up first. A failed ASSERT here keeps the test body from running, so the
    // tests need not check the folder again.
    void SetUp() override {
        tvtest::SettingsTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
    }
    QString dir() const { return m_dir.path(); }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // Writes exactly one byte, which ContentRecords relies on when it expects a size of 1. The
    // ASSERT returns from this helper only; the calling test goes on.
    void touch(const QString& name) const {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    // A content file with the mark, the version line when asked, and the given records.
    void writeContent(const QString& name, const QString& records, bool v10 = true) const {
        // With v10 false the text begins straight with the records, so the loader has to take them
        // in the older layout unless the records bring a version line of their own.
        const QString text = (v10 ? QStringLiteral("**Ver1.0\n") : QString()) + records;
        ASSERT_TRUE(tvtest::writeBytes(path(name), tvtest::utf16File(text)));
    }
    // A catalogue with one group whose content file is name in the test folder.
    CkExSymbolCatalog oneGroup(const QString& name = QStringLiteral("g.csv")) const {
        // Master folder and group folder are both set, so loads and saves made with this catalogue
        // do not depend on the stored settings. m_strMasterDir carries a trailing slash, the
        // group's folder does not.
        CkExSymbolCatalog c;
        c.m_strMasterDir = dir() + QLatin1Char('/');
        CkExGroupItem g;
        g.m_strTitle = QStringLiteral("G");
        g.m_strCatalog = name;
        g.m_strFolder = dir();
        c.m_arrGroups.append(g);
        return c;
    }

    // Deletes the folder and all that the test wrote into it when the fixture is destroyed.
    QTemporaryDir m_dir;
};

TEST_F(SymbolCatalogTest, RoundTripKeepsRecordsAndRenumbers) {
    // The files must exist before the load, because a record naming a missing file gives no item.
    // x(CMD1001) is not created: it is a command, not a file.
    for (const char* f : {"a.tvg", "b.dxf", "c.exe", "d.pdf"}) touch(QString::fromLatin1(f));
    CkExSymbolCatalog c;
    const uint32_t colours[] = {0x00ff8040, 0x1};
    for (int i = 0; i < 2; ++i) {
        CkExGroupItem g;
        g.m_nOrder = 10 - i * 5; // written in reverse order: positions count from the file
        // The titles hold a tab and a comma. Both separate fields when they stand unquoted, so the
        // writer has to quote them for the titles to come back whole.
        g.m_strTitle = i ? QStringLiteral("記号,二") : QStringLiteral("部品\t一");
        g.m_strCatalog = QStringLiteral("grp%1.csv").arg(i);
        g.m_strFolder = dir();
        g.m_bShow = i;
        g.m_clrTab = colours[i];
        c.m_arrGroups.append(g);
    }
    // The names cover a comma, quotes and a line break together, an empty text, a lone leading
    // quote and a tab. Rows stand in group order, so row i is also item i after the load.
    const struct {
        int group;
        const char* file;
        const char* name;
        int num, den;
    } items[] = {{0, "a.tvg", "A, \"quoted\"\nnext", 1, 50}, {0, "b.dxf", "", 0, 1},
                 {1, "c.exe", "\"lead", 0, 0}, {1, "d.pdf", "tab\there", 3, 2}, {1, "x(CMD1001)", "cmd", 0, 0}};
    for (const auto& t : items) {
        CkExPartsItem it;
        it.m_nGroup = t.group;
        it.m_strFile = QString::fromUtf8(t.file);
        it.m_strName = QString::fromUtf8(t.name);
        it.m_nScaleNum = t.num;
        it.m_nScaleDen = t.den;
        it.m_nView = 6;
        it.m_strParam = QStringLiteral("-a \"b c\",d");
        // Links 0 and 4 are filled and those between stay empty. A writer that dropped empty
        // fields would bring the second text back at another index.
        it.m_strLink[0] = QStringLiteral("http://example.invalid/a,b");
        it.m_strLink[4] = QStringLiteral("doc.pdf");
        it.m_strImage = QStringLiteral("pic.jpg");
        ASSERT_GE(c.AddPart(it), 0) << t.file;
    }
    c.m_arrParts[1].m_nOrder = 7; // orders need not be consecutive before a save
    ASSERT_TRUE(c.SaveMaster(path("master.csv")));
    const QByteArray bytes = tvtest::readBytes(path("master.csv"));
    ASSERT_TRUE(bytes.startsWith("\xff\xfe*\0*\0V\0")) << "UTF-16 with its mark";
    // The length 2 is given because the second byte is zero, at which a plain literal would end.
    // The pair is a carriage return in little-endian UTF-16.
    EXPECT_FALSE(bytes.contains(QByteArray("\r\0", 2))) << "lines end in LF only";

    CkExSymbolCatalog r;
    ASSERT_TRUE(r.LoadMaster(path("master.csv")));
    ASSERT_EQ(r.m_arrGroups.size(), 2);
    // Group 1 had the lower order and came first in the file; groups are renumbered.
    EXPECT_EQ(r.m_arrGroups[0].m_strTitle, QStringLiteral("部品\t一"));
    // The groups were given orders 10 and 5 and come back in their list sequence as 0 and 1, so
    // the place in the list decides, not the old m_nOrder.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(r.m_arrGroups[i].m_nOrder, i);
        EXPECT_EQ(r.m_arrGroups[i].m_strTitle, c.m_arrGroups[i].m_strTitle);
        EXPECT_EQ(r.m_arrGroups[i].m_strCatalog, c.m_arrGroups[i].m_strCatalog);
        EXPECT_EQ(r.m_arrGroups[i].m_strFolder, dir());
        EXPECT_EQ(r.m_arrGroups[i].m_bShow, i);
        EXPECT_EQ(r.m_arrGroups[i].m_clrTab, colours[i]);
    }
    ASSERT_EQ(r.m_arrParts.size(), 5);
    // Orders start again at 0 in each group. The 7 given to b.dxf comes back as 1, the next free
    // place after a.tvg.
    int expectOrder[] = {0, 1, 0, 1, 2};
    for (int i = 0; i < 5; ++i) {
        const CkExPartsItem& a = r.m_arrParts[i];
        SCOPED_TRACE(items[i].file);
        EXPECT_EQ(a.m_nGroup, items[i].group);
        EXPECT_EQ(a.m_nOrder, expectOrder[i]);
        EXPECT_EQ(a.m_strFile, QString::fromUtf8(items[i].file));
        EXPECT_EQ(a.m_strName, QString::fromUtf8(items[i].name));
        EXPECT_EQ(a.m_nScaleNum, items[i].num);
        EXPECT_EQ(a.m_nScaleDen, items[i].den);
        EXPECT_EQ(a.m_nView, 6);
        EXPECT_EQ(a.m_strParam, QStringLiteral("-a \"b c\",d"));
        EXPECT_EQ(a.m_strLink[0], QStringLiteral("http://example.invalid/a,b"));
        EXPECT_EQ(a.m_strLink[4], QStringLiteral("doc.pdf"));
        EXPECT_EQ(a.m_strImage, QStringLiteral("pic.jpg"));
    }
    // The command id tells the kinds apart: c.exe has -1, x(CMD1001) the number in its brackets,
    // and a.tvg, a plain symbol file, 0.
    EXPECT_EQ(r.m_arrParts[2].m_nCmdID, -1);
    EXPECT_EQ(r.m_arrParts[4].m_nCmdID, 1001);
    EXPECT_EQ(r.m_arrParts[0].m_nCmdID, 0);
}

// Single records of a content file and what they give; the group's folder is the test folder.
TEST_F(SymbolCatalogTest, ContentRecords) {
    touch(QStringLiteral("s.tvg"));
    touch(QStringLiteral("n.abc"));
    // In a 1.0 record the fields are, in order: number, a second number, file, display name,
    // scale, folder, six more texts, the shown number and the image. The older layout is the same
    // without the display name. Fields may be parted by commas or by tabs.
    const struct {
        const char* records;
        // False leaves the version line out. One such row brings its own "**ver 1.0" after blank
        // lines and a comment, and its name "N" is still read, so neither the first line nor the
        // exact spelling is required.
        bool v10;
        // Items expected after the load. A file named twice in a group counts once, while a
        // command named twice counts twice. "(CMD0)" and "(CM12)" are not commands, and as no such
        // files exist they give nothing.
        int count;
        const char* name;
        // Compared on the first item only, and not used in rows whose count is 0.
        int num, den;
    } cases[] = {
        {"0,0,s.tvg,,0:1,,,,,,,,1,\n", true, 1, "", 0, 1},
        {"0,0,s.tvg,,0/1,,,,,,,,1,\n", true, 0, "", 0, 0},       // the scale needs ":"
        {"0,0,s.tvg,2:3,,,,,,,,1,\n", false, 1, "", 2, 3},         // no display name before 1.0
        {"  \t3,1,s.tvg,Nm,1:5,,,,,,,,1\n", true, 1, "Nm", 1, 5},  // blanks before, image missing
        {",0,s.tvg,,0:1,,,,,,,,1,\n", true, 0, "", 0, 0},          // empty number
        {"0,0,s.tvg,,0:1,,,,,,,\n", true, 0, "", 0, 0},            // the shown number is missing
        {"0,0,n.abc,,0:1,,,,,,,,1,\n", true, 0, "", 0, 0},         // extension not taken
        {"0,0,gone.tvg,,0:1,,,,,,,,1,\n", true, 0, "", 0, 0},      // no such file
        {"0\t0\ts.tvg\tT\t4:1\t\t\t\t\t\t\t\t1\t\r\n", true, 1, "T", 4, 1},
        {"0,0,s.tvg,,1:2,,,,,,,,1,\n0,0,s.tvg,,1:2,,,,,,,,1,\n", true, 1, "", 1, 2}, // twice
        {"0,0,\"s.tvg,,1:2,,,,,,,,1,\n", true, 0, "", 0, 0},       // an unclosed quote reads as is
        {"0,0,S.TVG,,1:2,,,,,,,,1,\n", true, 0, "", 0, 0},         // names are exact
        {"0.5,0,s.tvg,,1:2,,,,,,,,1,\n", true, 0, "", 0, 0},       // "." ends the number
        {"\n\n*comment\n**ver 1.0\n0,0,s.tvg,N,1:2,,,,,,,,1,\n", false, 1, "N", 1, 2},
        {"0,0,Line(CMD12),,0:0,,,,,,,,1,\n0,0,Line(CMD12),,0:0,,,,,,,,1,\n", true, 2, "", 0, 0},
        {"0,0,Line(CMD0),,0:0,,,,,,,,1,\n0,0,Line(CM12),,0:0,,,,,,,,1,\n", true, 0, "", 0, 0},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.records);
        writeContent(QStringLiteral("g.csv"), QString::fromUtf8(t.records), t.v10);
        CkExSymbolCatalog c = oneGroup();
        // True even when no record gives an item: the result tells whether the file could be read,
        // not whether it held anything useful.
        ASSERT_TRUE(c.LoadParts(path("g.csv"), 0));
        ASSERT_EQ(c.m_arrParts.size(), t.count);
        // Without this the next line would index an empty list.
        if (!t.count) continue;
        const CkExPartsItem& it = c.m_arrParts[0];
        EXPECT_EQ(it.m_strName, QString::fromUtf8(t.name));
        EXPECT_EQ(it.m_nScaleNum, t.num);
        EXPECT_EQ(it.m_nScaleDen, t.den);
        EXPECT_EQ(it.m_bShow, 1);
        // An item lying in its group's own folder keeps an empty folder, though its file was found
        // there.
        EXPECT_TRUE(it.m_strFolder.isEmpty());
        // Commands have no file behind them, so the size is checked for file items only; touch()
        // wrote one byte.
        if (it.m_nCmdID == 0) {
            EXPECT_EQ(it.m_dwSizeLow, 1u);
        }
    }
}

TEST_F(SymbolCatalogTest, MasterRecordsAndUnreadableFiles) {
    // Fields are number, title, content file, folder, shown and colour. The colour is hexadecimal
    // with or without 0x, so "1a" gives 26. A record lacking its number or its colour is dropped
    // whole, not filled with a default.
    const QString master = QStringLiteral(
        "**Ver1.0\n"
        ",A,a.csv,,1,0x10\n"       // empty number: skipped
        "\n"
        "2,B,b.csv,,1,0xff\n"
        "1,C,c.csv,,0,1a\n"        // hex without 0x
        "3,D,d.csv,,1,\n"          // no colour: skipped
        "3,E,e.csv,,1,zz\n");      // no number: skipped
    ASSERT_TRUE(tvtest::writeBytes(path("m.csv"), tvtest::utf16File(master)));
    CkExSymbolCatalog c;
    ASSERT_TRUE(c.LoadMaster(path("m.csv")));
    ASSERT_EQ(c.m_arrGroups.size(), 2);
    // C stands after B in the file but has the lower number, 1 against 2, so it comes first. The
    // numbers then become 0 and 1.
    EXPECT_EQ(c.m_arrGroups[0].m_strTitle, QStringLiteral("C"));
    EXPECT_EQ(c.m_arrGroups[0].m_clrTab, 0x1au);
    EXPECT_EQ(c.m_arrGroups[1].m_strTitle, QStringLiteral("B"));
    EXPECT_EQ(c.m_arrGroups[1].m_nOrder, 1);

    // A file that cannot be read adds nothing; a folder is no file.
    CkExSymbolCatalog e;
    EXPECT_FALSE(e.LoadMaster(path("none.csv")));
    EXPECT_FALSE(e.LoadMaster(dir()));
    EXPECT_FALSE(e.LoadParts(dir(), 0));
    EXPECT_TRUE(e.m_arrGroups.isEmpty());
    // A file that cannot be created fails, and the master save reports a failed content file.
    EXPECT_FALSE(c.SaveParts(path("no/such/g.csv"), -1));
    // Only the group's folder is missing; m2.csv itself goes into a folder that exists. The false
    // result therefore comes from the content file alone.
    c.m_arrGroups[0].m_strFolder = path("no/such");
    EXPECT_FALSE(c.SaveMaster(path("m2.csv")));
}

TEST_F(SymbolCatalogTest, CodePage932File) {
    touch(QStringLiteral("記号.tvg"));
    const QString rec = QStringLiteral("**Ver1.0\n0,0,記号.tvg,丸ボルト,1:2,,,,,,,,1,\n");
    // This file has no UTF-16 mark, so the loader must fall back to code page 932. The file name
    // is Japanese too: read with a wrong code page it would match nothing on disk, and the item
    // would be lost rather than just misnamed.
    ASSERT_TRUE(tvtest::writeBytes(path("g.csv"), plat::fromUnicode(rec, plat::CP_SJIS)));
    CkExSymbolCatalog c = oneGroup();
    ASSERT_TRUE(c.LoadParts(path("g.csv"), 0));
    ASSERT_EQ(c.m_arrParts.size(), 1);
    EXPECT_EQ(c.m_arrParts[0].m_strName, QStringLiteral("丸ボルト"));
}

// A deleted file's item is gone after a load and a save; an item whose folder is not there
// (an unmounted share) is kept, not listed, and written back.
TEST_F(SymbolCatalogTest, MissingFilesAndUnreachableFolders) {
    touch(QStringLiteral("keep.tvg"));
    touch(QStringLiteral("del.tvg"));
    // This folder is never created, which stands in for a share that is not mounted.
    const QString away = path("unmounted/share");
    writeContent(QStringLiteral("g.csv"),
                 QStringLiteral("0,0,keep.tvg,,0:1,,,,,,,,1,\n1,0,del.tvg,,0:1,,,,,,,,1,\n"
                                "2,0,far.tvg,,0:1,%1,,,,,,,1,\n").arg(away));
    ASSERT_TRUE(tvtest::writeBytes(path("m.csv"),
                                   tvtest::utf16File(QStringLiteral("1,G,g.csv,%1,1,0\n").arg(dir()))));
    CkExSymbolCatalog c = oneGroup();
    // Removed before the first load, so its record is still in g.csv when pass 0 reads it.
    QFile::remove(path("del.tvg"));
    // Pass 0 reads the files written by hand, pass 1 those saved by pass 0. Finding far.tvg again
    // in pass 1 proves that it was written back with its folder.
    for (int pass = 0; pass < 2; ++pass) {
        CkExSymbolCatalog r;
        ASSERT_TRUE(r.LoadMaster(path("m.csv")));
        ASSERT_EQ(r.m_arrParts.size(), 2) << pass;
        EXPECT_EQ(r.m_arrParts[0].m_strFile, QStringLiteral("keep.tvg"));
        EXPECT_FALSE(r.m_arrParts[0].m_bUnreached);
        EXPECT_EQ(r.m_arrParts[1].m_strFile, QStringLiteral("far.tvg"));
        EXPECT_TRUE(r.m_arrParts[1].m_bUnreached);
        // The record says 2, but del.tvg is gone, so the item moves up to 1 behind keep.tvg.
        EXPECT_EQ(r.m_arrParts[1].m_nOrder, 1);
        ASSERT_TRUE(r.SaveMaster(path("m.csv")));
    }
    // A person registering into a folder that is not there gets -1.
    CkExPartsItem it;
    it.m_strFile = QStringLiteral("far2.tvg");
    it.m_strFolder = away;
    // A load keeps an item with an unreachable folder, while adding one is refused.
    EXPECT_EQ(c.AddPart(it), -1);
}

TEST_F(SymbolCatalogTest, AddPartTwiceAndCommands) {
    touch(QStringLiteral("a.tvg"));
    CkExSymbolCatalog c = oneGroup();
    // The second group is a full copy and names the same content file. The duplicate check below
    // must therefore go by group index, not by what the group points to.
    c.m_arrGroups.append(c.m_arrGroups[0]);
    CkExPartsItem it;
    it.m_strFile = QStringLiteral("a.tvg");
    EXPECT_EQ(c.AddPart(it), 0);
    EXPECT_EQ(c.AddPart(it), -1);
    it.m_nGroup = 1; // another group may hold the same file
    EXPECT_EQ(c.AddPart(it), 1);
    // A command: the host's look-up when set, else "(CMDn)".
    CkExPartsItem cmd;
    cmd.m_strFile = QStringLiteral("線分");
    // Without a look-up this name is neither a file in the folder nor of the "(CMDn)" form, so it
    // is refused.
    EXPECT_EQ(c.AddPart(cmd), -1);
    // The look-up returns the command's number, or 0 for a name it does not know.
    c.SetCmdLookup([](const QString& n) { return n == QStringLiteral("線分") ? 1001 : 0; });
    EXPECT_EQ(c.AddPart(cmd), 2);
    // Unlike a file, the same command may be added to a group again.
    EXPECT_EQ(c.AddPart(cmd), 3);
    EXPECT_EQ(c.m_arrParts[3].m_nCmdID, 1001);
    // The order is the item's place in the whole list, 3, although group 0 holds only two items
    // before it. Such gaps close when the parts are sorted or saved.
    EXPECT_EQ(c.m_arrParts[3].m_nOrder, 3);
}

TEST_F(SymbolCatalogTest, MovePart) {
    // The items between from and to shift by one place, while the order numbers stay with the
    // places. Moving 3 to 1 turns 0 1 2 3 4 into 0 3 1 2 4, and the orders still read 10 to 14. A
    // target past the end, such as 99, means the last place.
    const struct {
        int from, to;
        bool ok;
        // The range of places that changed, lower end first whichever way the item moved. A
        // refused move leaves both at the -1 set before the call.
        int first, last;
        std::vector<int> files, orders;
    } cases[] = {
        {3, 1, true, 1, 3, {0, 3, 1, 2, 4}, {10, 11, 12, 13, 14}},
        {1, 3, true, 1, 3, {0, 2, 3, 1, 4}, {10, 11, 12, 13, 14}},
        {0, 99, true, 0, 4, {1, 2, 3, 4, 0}, {10, 11, 12, 13, 14}},
        {2, 2, false, -1, -1, {0, 1, 2, 3, 4}, {10, 11, 12, 13, 14}},
        {5, 0, false, -1, -1, {0, 1, 2, 3, 4}, {10, 11, 12, 13, 14}},
        {-1, 0, false, -1, -1, {0, 1, 2, 3, 4}, {10, 11, 12, 13, 14}},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(testing::Message() << t.from << "->" << t.to);
        CkExSymbolCatalog c;
        for (int i = 0; i < 5; ++i) {
            CkExPartsItem it;
            it.m_strFile = QString::number(i);
            // Starting at 10 would show up a MovePart that renumbered from 0 instead of handing
            // the existing numbers round.
            it.m_nOrder = 10 + i;
            c.m_arrParts.append(it);
        }
        int first = -1, last = -1;
        EXPECT_EQ(c.MovePart(t.from, t.to, &first, &last), t.ok);
        EXPECT_EQ(first, t.first);
        EXPECT_EQ(last, t.last);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(c.m_arrParts[i].m_strFile.toInt(), t.files[i]);
            EXPECT_EQ(c.m_arrParts[i].m_nOrder, t.orders[i]);
        }
    }
}

// Sorting gives what neighbour exchanges give (stable, by group then order) at several sizes,
// with many equal keys, and renumbers within each group.
TEST_F(SymbolCatalogTest, SortMatchesNeighbourExchange) {
    // The fixed seed gives the same sequence on every run, so a failure can be repeated.
    std::mt19937 rng(137);
    for (int n : {0, 1, 2, 7, 100, 1000}) {
        for (int keys : {1, 3, 1000}) {
            CkExSymbolCatalog c;
            for (int i = 0; i < n; ++i) {
                CkExPartsItem it;
                it.m_nGroup = int(rng() % 4);
                // With keys 1 every order is 0 and only stability decides; with 3 the orders run
                // from -1 to 1; with 1000 from -500 to 499, mostly different.
                it.m_nOrder = int(rng() % keys) - keys / 2;
                // The original index serves as the item's identity, which makes the sequence of
                // items with equal keys comparable.
                it.m_strFile = QString::number(i);
                c.m_arrParts.append(it);
            }
            QList<CkExPartsItem> ref = c.m_arrParts;
            for (bool swapped = true; swapped;) {
                swapped = false;
                for (qsizetype i = 0; i + 1 < ref.size(); ++i) {
                    const auto& a = ref[i];
                    const auto& b = ref[i + 1];
                    // Exchanges only on strictly greater, so equal items never pass each other.
                    // This is what makes the reference stable.
                    if (a.m_nGroup > b.m_nGroup || (a.m_nGroup == b.m_nGroup && a.m_nOrder > b.m_nOrder)) {
                        std::swap(ref[i], ref[i + 1]);
                        swapped = true;
                    }
                }
            }
            c.SortParts();
            ASSERT_EQ(c.m_arrParts.size(), ref.size());
            for (qsizetype i = 0; i < ref.size(); ++i) {
                ASSERT_EQ(c.m_arrParts[i].m_strFile, ref[i].m_strFile) << n << " " << keys << " " << i;
                // The first item of each group must have order 0 and each following one the next
                // number, whatever orders went in.
                const bool newGroup = i == 0 || ref[i].m_nGroup != ref[i - 1].m_nGroup;
                ASSERT_EQ(c.m_arrParts[i].m_nOrder, newGroup ? 0 : c.m_arrParts[i - 1].m_nOrder + 1);
            }
        }
    }
}

TEST_F(SymbolCatalogTest, PathsAndGroups) {
    CkProfileCustomize().WriteSymbMasterFN(dir(), QString());
    CkExSymbolCatalog c = oneGroup();
    // The folder now has to come from the setting written above. After the path calls it is filled
    // again, with its trailing slash.
    c.m_strMasterDir.clear(); // read from the settings
    c.m_arrGroups.append(CkExGroupItem{0, QStringLiteral("H"), QStringLiteral("h.csv"), QString(), 1, 0});
    // Group 1 has no folder of its own, so the master folder is used. With true only the folder is
    // returned, without a slash at the end. An index past the last group, 5 here, gives a folder
    // instead of failing.
    EXPECT_EQ(c.GetGroupPath(1, false), dir() + QStringLiteral("/h.csv"));
    EXPECT_EQ(c.GetGroupPath(1, true), dir());
    EXPECT_EQ(c.GetGroupPath(0, false), dir() + QStringLiteral("/g.csv"));
    EXPECT_EQ(c.GetGroupPath(5, false), dir());
    EXPECT_EQ(c.GetMasterPath(), dir() + QStringLiteral("/ZizerevArudaz.csv"));
    EXPECT_EQ(c.m_strMasterDir, dir() + QStringLiteral("/"));

    // Either match is enough: the same title, or the same content file in the same folder. The
    // third group matches neither, as titles differ by case and an empty folder does not equal the
    // written-out path, even where both lead to the same place.
    EXPECT_TRUE(c.FindGroup(CkExGroupItem{0, QStringLiteral("H"), QStringLiteral("x"), QString(), 1, 0}));
    EXPECT_TRUE(c.FindGroup(CkExGroupItem{0, QStringLiteral("X"), QStringLiteral("g.csv"), dir(), 1, 0}));
    EXPECT_FALSE(c.FindGroup(CkExGroupItem{0, QStringLiteral("h"), QStringLiteral("g.csv"), QString(), 1, 0}));

    // Removing a group lowers the later items' group indexes and deletes its file when asked.
    touch(QStringLiteral("h.csv"));
    for (int g : {0, 1}) {
        CkExPartsItem it;
        it.m_nGroup = g;
        c.m_arrParts.append(it);
    }
    EXPECT_FALSE(c.RemoveGroup(2, true));
    ASSERT_TRUE(c.RemoveGroup(1, true));
    EXPECT_FALSE(QFile::exists(path("h.csv")));
    ASSERT_TRUE(c.RemoveGroup(0, false));
    // Both items are still in the list: removing a group takes away the group and adjusts indexes,
    // but leaves its items.
    EXPECT_EQ(c.m_arrParts[0].m_nGroup, 0);
    EXPECT_EQ(c.m_arrParts[1].m_nGroup, 0);
    EXPECT_TRUE(c.m_arrGroups.isEmpty());
}

// Texts made of separators, quotes, line breaks and plain letters, of lengths from 0 to
// several thousand, read back as written; random bytes read without harm.
TEST_F(SymbolCatalogTest, RandomTextsRoundTripAndRandomBytesAreHarmless) {
    touch(QStringLiteral("s.tvg"));
    std::mt19937 rng(2137);
    // Besides separators, quotes and line ends it holds the scale's colon, the "*" that starts
    // comment lines and a character outside ASCII.
    const QString alphabet = QStringLiteral(",\t\r\n\" :.*a部 ");
    const auto randomText = [&](int len) {
        QString t;
        for (int i = 0; i < len; ++i) t += alphabet.at(int(rng() % alphabet.size()));
        return t;
    };
    for (int len : {0, 1, 2, 5, 40, 3000}) {
        CkExSymbolCatalog c = oneGroup();
        for (int n = 0; n < 20; ++n) {
            CkExPartsItem it;
            it.m_strFile = QStringLiteral("s.tvg");
            it.m_strName = randomText(len);
            it.m_strParam = randomText(len);
            it.m_strLink[2] = randomText(len);
            it.m_strImage = randomText(len);
            // Appended directly, since AddPart would refuse the same file a second time in one
            // group.
            c.m_arrParts.append(it);
        }
        ASSERT_TRUE(c.SaveParts(path("g.csv"), 0));
        CkExSymbolCatalog r = oneGroup();
        ASSERT_TRUE(r.LoadParts(path("g.csv"), 0));
        // All twenty records were saved under one file name, so the load keeps one. That is why
        // the loop below saves and loads each record by itself.
        ASSERT_EQ(r.m_arrParts.size(), 1) << "the same file once per group";
        // Each record alone, so that every one is checked.
        for (int n = 0; n < 20; ++n) {
            CkExSymbolCatalog one = oneGroup();
            one.m_arrParts = {c.m_arrParts[n]};
            ASSERT_TRUE(one.SaveParts(path("g.csv"), 0));
            CkExSymbolCatalog back = oneGroup();
            ASSERT_TRUE(back.LoadParts(path("g.csv"), 0));
            ASSERT_EQ(back.m_arrParts.size(), 1) << len << " " << n;
            const CkExPartsItem& a = back.m_arrParts[0];
            const CkExPartsItem& b = c.m_arrParts[n];
            EXPECT_EQ(a.m_strName, b.m_strName);
            EXPECT_EQ(a.m_strParam, b.m_strParam);
            EXPECT_EQ(a.m_strLink[2], b.m_strLink[2]);
            EXPECT_EQ(a.m_strImage, b.m_strImage);
        }
    }
    for (int size : {1, 7, 100, 5000}) {
        QByteArray bytes;
        // Picks one of ten characters that matter to the reader and, about one time in eight,
        // flips random bits in it. The bytes look enough like records to get past the first
        // checks.
        for (int i = 0; i < size; ++i) bytes.append(char(",\t\r\n\"0:1x*"[rng() % 10] ^ (rng() % 8 ? 0 : rng() & 0xff)));
        ASSERT_TRUE(tvtest::writeBytes(path("g.csv"), bytes));
        CkExSymbolCatalog c = oneGroup();
        // Just the return value is checked: a readable file counts as loaded whatever it holds.
        EXPECT_TRUE(c.LoadParts(path("g.csv"), 0));
        EXPECT_TRUE(c.LoadMaster(path("g.csv")));
    }
}

} // namespace
