// The small option files, one table: each case writes a file (or none) into the style folder
// and checks one behaviour of its profile. Then the properties of the numeric records over
// many scales, the start-up load of the line-type table, and code page 932 files.

#include "tests/ui/settings_test_env.h"

#include "db/draw/kdc.h"
#include "platform/codepage.h"
#include "platform/ini.h"
#include "platform/numfmt.h"
#include "ui/settings/free_space.h"
#include "ui/settings/profile_pen_style.h"
#include "ui/settings/profile_small.h"
#include "ui/settings/profile_work_memo.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <random>

namespace {

using tvtest::readBytes;
using tvtest::SettingsTest;
using tvtest::utf16File;
using tvtest::writeBytes;

// Checks the small option-file profiles against real files in the test's style folder. A table
// drives most of it: one parameterised test takes an index, writes that row's text as UTF-16 when
// it has any, then runs the row's lambda, which builds profile objects and compares their results
// with the file. Separate tests then send random reals through the record formats, load line types
// into the shared drawing table, and check that code page 932 files keep their encoding. The rows
// share no profile objects, but process-wide state such as the free-space query and the line-type
// table must be put back by the test that changes it.
QString style(const QString& name) {
    return Zilui_GetStylePath() + name;
}

// Reads a key straight from the file, past the profile class, so a check sees what is on disk. A
// missing key gives an empty optional, while a key with no text gives an empty string; several
// checks depend on that difference.
std::optional<QString> value(const QString& file, const char16_t* section, const QString& key) {
    return plat::iniReadString(style(file), QString::fromUtf16(section), key);
}

// ---------------------------------------------------------------- the table

struct SmallFileCase {
    const char* name;
    const char* file;        // in the style folder
    const char16_t* content; // written as UTF-16 first; null: no file
    // Runs once the file is in place. It returns void because a failing ASSERT_ macro leaves the
    // enclosing function with a plain return; that ends only the lambda.
    std::function<void()> check;
};

// Gives neighbouring bytes different values, so a field stored at the wrong offset shows up: with
// seed 3 the bytes start 3, 10, 17. Records built from two different seeds differ in each byte
// outside the three reals. The reals are set afterwards because arbitrary bytes could form a NaN
// or a number that six significant digits can't hold; -90, 45.5 and 2.5 survive the text form
// exactly.
tagOvfStatus patternedRecord(BYTE seed) {
    tagOvfStatus r;
    auto* b = reinterpret_cast<BYTE*>(&r);
    for (size_t i = 0; i < sizeof r; ++i) b[i] = BYTE(seed + 7 * i);
    r.angle1 = -90;
    r.angle2 = 45.5;
    r.span1 = 2.5;
    return r;
}

// The bytes the record file never holds.
const size_t kUntouched[] = {13, 15, 17, 42, 43, 44, 45, 46, 47, 48, 49, 66, 83, 92, 94, 95};

// A row with null content may have a null file name too, since the name is used only when there is
// content to write. Rows are picked by index, so inserting one renumbers the tests after it.
const SmallFileCase kCases[] = {
    // ---- outside commands
    {"outside commands without the section", "ZilOutCm.ini", u"[Other]\r\nx=1\r\n",
     [] {
         CkProfileOutsideCmd cmd;
         // A missing section still counts as a successful read, and all ten entries exist without
         // a command.
         EXPECT_EQ(cmd.ReadData(), 1);
         ASSERT_EQ(cmd.GetDataCount(), 10);
         QString out = QStringLiteral("junk");
         // The last argument picks the form of the name: with 0 an entry without a command gets
         // the "(未登録)" suffix, with 1 it's the bare numbered name.
         EXPECT_EQ(cmd.GetCmdName(3, out, 0), 1);
         EXPECT_EQ(out, QStringLiteral("外部ｺﾏﾝﾄﾞ3(未登録)"));
         EXPECT_EQ(cmd.GetCmdName(10, out, 1), 1);
         EXPECT_EQ(out, QStringLiteral("外部ｺﾏﾝﾄﾞ10"));
         // Valid numbers run from 1 to 10. The output is filled with junk first, to show that a
         // refused number clears it instead of leaving the old text.
         for (int n : {0, 11, -1}) {
             out = QStringLiteral("junk");
             EXPECT_EQ(cmd.GetCmdLine(n, out), 0);
             EXPECT_TRUE(out.isEmpty());
             EXPECT_EQ(cmd.GetCmdName(n, out, 0), 0);
             EXPECT_EQ(cmd.GetIconUse(n), 0);
         }
         // Number 1 is in range but has no command, which gives 0 just like a number out of range.
         EXPECT_EQ(cmd.GetCmdLine(1, out), 0);
     }},
    {"outside commands: quoting, name length, icons, write and read again", "ZilOutCm.ini",
     u"[OutsideCmd]\r\nComName1=0123456789abcdefghijKLMNO\r\nCommand1=C:\\Program Files\\Tool\\tool.exe\r\n"
     u"Command2=\"C:\\a b\\x.exe\" -f %s\r\nIconUse2=1\r\nIconUse3=65537\r\n",
     [] {
         CkProfileOutsideCmd cmd;
         cmd.ReadData(u"ZilOutCm.ini");
         QString out;
         EXPECT_EQ(cmd.GetCmdLine(1, out), 1);
         // The stored path has spaces and no quotes, so the whole value comes back wrapped in
         // quotes.
         EXPECT_EQ(out, QStringLiteral("\"C:\\Program Files\\Tool\\tool.exe\""));
         EXPECT_EQ(cmd.GetCmdName(1, out, 0), 1);
         // The stored name has 25 characters and is cut to the first 20.
         EXPECT_EQ(out, QStringLiteral("0123456789abcdefghij"));
         cmd.GetCmdLine(2, out);
         // A value that already starts with a quote is left alone, so its arguments stay outside
         // the quotes and %s is not expanded.
         EXPECT_EQ(out, QStringLiteral("\"C:\\a b\\x.exe\" -f %s"));
         EXPECT_EQ(cmd.GetIconUse(2), 1);
         EXPECT_EQ(cmd.GetIconUse(3), 1); // the low 16 bits
         cmd.SetCmdLine(4, QStringLiteral("\"/usr/bin/tool\" -x"));
         cmd.SetCmdName(11, QStringLiteral("ignored"));
         ASSERT_EQ(cmd.WriteData(), 1);
         // A second object has to get everything from the file, so the loop compares what was
         // stored and not what the first object remembers.
         CkProfileOutsideCmd again;
         again.ReadData();
         for (int n = 1; n <= 10; ++n) {
             QString a, b;
             cmd.GetCmdLine(n, a);
             again.GetCmdLine(n, b);
             EXPECT_EQ(a, b) << n;
             cmd.GetCmdName(n, a, 1);
             again.GetCmdName(n, b, 1);
             EXPECT_EQ(a, b) << n;
         }
         again.GetCmdLine(4, out);
         // The loop above would also pass if the new command had been lost in both objects, so its
         // text is checked by itself.
         EXPECT_EQ(out, QStringLiteral("\"/usr/bin/tool\" -x"));
     }},
    {"outside commands are not written before they were read", "ZilOutCm.ini", u"[OutsideCmd]\r\nCommand1=a\r\n",
     [] {
         // A new object holds no commands yet. Writing it is refused, and the command already in
         // the file stays as it was.
         EXPECT_EQ(CkProfileOutsideCmd().WriteData(), 0);
         EXPECT_EQ(value(QStringLiteral("ZilOutCm.ini"), u"OutsideCmd", QStringLiteral("Command1")).value(),
                   QStringLiteral("a"));
     }},

    // ---- old-format save settings
    {"ov5: protect bits, untouched bytes, reals", nullptr, nullptr,
     [] {
         // The upper-case extension is deliberate input: .OV5 is accepted as well as .ov5.
         const QString file = Zilui_GetStylePath() + QStringLiteral("old.OV5");
         tagOvfStatus written = patternedRecord(3);
         // 0x21 has bits 0 and 5 set, so of the six keys Attr1 to Attr6 only Attr1 and Attr6 are
         // 1.
         written.protect = 0x21;
         ASSERT_EQ(CkProfileOvfStatus().WriteData(&written, file), 1);
         for (int i = 1; i <= 6; ++i)
             EXPECT_EQ(plat::iniReadString(file, QStringLiteral("PROTECT"), QStringLiteral("Attr%1").arg(i)).value(),
                       QString::number(i == 1 || i == 6 ? 1 : 0))
                 << i;
         tagOvfStatus read = patternedRecord(100);
         // 0xDE has both top bits set and bits 0 and 5 mixed with others, so the result tells
         // which bits came from the file and which from the caller.
         read.protect = 0xDE;
         const tagOvfStatus before = read;
         ASSERT_EQ(CkProfileOvfStatus().ReadData(&read, file), 1);
         const auto* w = reinterpret_cast<const BYTE*>(&written);
         const auto* r = reinterpret_cast<const BYTE*>(&read);
         const auto* b = reinterpret_cast<const BYTE*>(&before);
         // The file holds only the six low bits; the top two stay as the caller had them. Here
         // 0x21 joined with 0xC0 gives 0xE1.
         EXPECT_EQ(r[0], 0x21 | (0xDE & 0xC0));
         // Starts at 1 because byte 0 is the mixed one checked above. Bytes the file doesn't hold
         // must keep the caller's value, and the others must match the written record.
         for (size_t i = 1; i < sizeof read; ++i) {
             const bool untouched = std::find(std::begin(kUntouched), std::end(kUntouched), i) != std::end(kUntouched);
             EXPECT_EQ(r[i], untouched ? b[i] : w[i]) << "byte " << i;
         }
         const double angle1 = read.angle1, angle2 = read.angle2; // packed: copied, never bound
         EXPECT_EQ(angle1, -90.0);
         EXPECT_EQ(angle2, 45.5);
     }},
    {"ov5: a missing key fails and keeps the record", nullptr, nullptr,
     [] {
         const QString file = Zilui_GetStylePath() + QStringLiteral("old.ov5");
         const tagOvfStatus written = patternedRecord(9);
         ASSERT_EQ(CkProfileOvfStatus().WriteData(&written, file), 1);
         // One key is taken out of an otherwise complete file, so the read has plenty of good
         // values it could have stored before failing.
         ASSERT_TRUE(plat::iniDeleteKey(file, QStringLiteral("PAINT"), QStringLiteral("Span1")));
         tagOvfStatus read = patternedRecord(50);
         const tagOvfStatus before = read;
         EXPECT_EQ(CkProfileOvfStatus().ReadData(&read, file), 0);
         // The read is all or nothing: the caller's record is unchanged to the last byte, not half
         // filled.
         EXPECT_EQ(std::memcmp(&read, &before, sizeof read), 0);
     }},
    {"ov5: file names", nullptr, nullptr,
     [] {
         const tagOvfStatus rec = patternedRecord(1);
         tagOvfStatus out = rec;
         // A wrong extension, none at all, and a dot with nothing after it. Each is refused before
         // a file is created.
         for (const char* bad : {"old.txt", "old", "noext."}) {
             const QString file = Zilui_GetStylePath() + QString::fromLatin1(bad);
             EXPECT_EQ(CkProfileOvfStatus().WriteData(&rec, file), 0) << bad;
             EXPECT_EQ(CkProfileOvfStatus().ReadData(&out, file), 0) << bad;
             EXPECT_FALSE(QFile::exists(file)) << bad;
         }
         EXPECT_EQ(CkProfileOvfStatus().WriteData(&rec, u".ov5"), 0); // the dot must follow a name
         EXPECT_EQ(std::memcmp(&out, &rec, sizeof rec), 0);
         // An empty view stands for the default file, ZilOvfS.ini in the style folder, for writing
         // and for reading.
         EXPECT_EQ(CkProfileOvfStatus().WriteData(&rec, QStringView()), 1);
         EXPECT_TRUE(QFile::exists(style(QStringLiteral("ZilOvfS.ini"))));
         EXPECT_EQ(CkProfileOvfStatus().ReadData(&out, QStringView()), 1);
         EXPECT_EQ(CkProfileOvfStatus().WriteData(nullptr, QStringView()), 0);
     }},
    {"ov5: fewer than 900 bytes free writes nothing", nullptr, nullptr,
     [] {
         // The replaced query is kept so that it can be put back. The checks in this case are all
         // EXPECT, because a failing ASSERT would return before the restore and leave the fake
         // query for later tests.
         auto previous = tvui::setFreeSpaceQuery([](const QString&) -> std::optional<uint64_t> { return 899; });
         const tagOvfStatus rec = patternedRecord(1);
         const QString file = Zilui_GetStylePath() + QStringLiteral("full.ov5");
         EXPECT_EQ(CkProfileOvfStatus().WriteData(&rec, file), 0);
         EXPECT_TRUE(plat::iniSectionNames(file).isEmpty());
         // 900 is the first size that is enough, so the two calls pin the limit from both sides.
         tvui::setFreeSpaceQuery([](const QString&) -> std::optional<uint64_t> { return 900; });
         EXPECT_EQ(CkProfileOvfStatus().WriteData(&rec, file), 1);
         tvui::setFreeSpaceQuery(std::move(previous));
     }},

    // ---- PDF parameters
    {"PDF parameters: a missing file is created and every default read", nullptr, nullptr,
     [] {
         CkProfilePdfParam pdf;
         // Constructing the object is enough to create the file. It holds just the two bytes of
         // the UTF-16 little-endian mark, so the values read below can't come from it.
         EXPECT_EQ(readBytes(style(QStringLiteral("PdfParam.ini"))), QByteArray("\xFF\xFE", 2));
         EXPECT_EQ(pdf.ReadPaperType(), 0);
         EXPECT_EQ(pdf.ReadPaperWidth(), 210.0);
         EXPECT_EQ(pdf.ReadPaperHeight(), 297.0);
         EXPECT_EQ(pdf.ReadStroke2Polyline(), 1);
         EXPECT_EQ(pdf.ReadStroke2TTF_Name(), QStringLiteral("ＭＳ ゴシック"));
         EXPECT_EQ(pdf.ReadEnableLayer(), 1);
         EXPECT_EQ(pdf.ReadOutHideLayer(), 1);
         EXPECT_EQ(pdf.ReadOffLayer(), 1);
         EXPECT_EQ(pdf.ReadEnableLWidth(), 0);
         EXPECT_EQ(pdf.ReadMonochrome(), 0);
         EXPECT_EQ(pdf.ReadFillColor(), 250);
         EXPECT_EQ(pdf.ReadHatchColor(), 250);
         EXPECT_EQ(pdf.ReadLTypeRatio(), 1.5);
         EXPECT_EQ(pdf.ReadPrintImageSw(), 1);
         EXPECT_TRUE(pdf.ReadTitle().isEmpty() && pdf.ReadViewName().isEmpty());
     }},
    {"PDF parameters: stored values win over defaults", "PdfParam.ini",
     u"[PDFCVPRM]\r\nSTROKE2POLY=0\r\nPAPER=70000\r\nFILLCOLOR=\r\nHATCHCOLOR=3\r\nLAYER=0\r\nWIDTH=420\r\n",
     [] {
         CkProfilePdfParam pdf;
         EXPECT_EQ(pdf.ReadStroke2Polyline(), 0);
         // Only the low 16 bits are kept: 70000 - 65536 = 4464.
         EXPECT_EQ(pdf.ReadPaperType(), 4464);
         // A key with nothing after the equals sign counts as missing, so the default 250 is used
         // and not 0.
         EXPECT_EQ(pdf.ReadFillColor(), 250);
         EXPECT_EQ(pdf.ReadHatchColor(), 3);
         EXPECT_EQ(pdf.ReadEnableLayer(), 0);
         EXPECT_EQ(pdf.ReadPaperWidth(), 420.0);
         pdf.WriteTitle(u"図面 1");
         // The largest 16-bit value must come back as 65535, not as -1.
         pdf.WritePaperType(65535);
         // An empty font name is a stored value of its own: it reads back empty and doesn't fall
         // back to the default font, unlike the empty number above.
         pdf.WriteStroke2TTF_Name(u"");
         // 0.125 is exact in binary and short in decimal, so the comparison below can be exact.
         pdf.WritePaperHeight(0.125);
         EXPECT_EQ(pdf.ReadTitle(), QStringLiteral("図面 1"));
         EXPECT_EQ(pdf.ReadPaperType(), 65535);
         EXPECT_EQ(pdf.ReadStroke2TTF_Name(), QString());
         EXPECT_EQ(pdf.ReadPaperHeight(), 0.125);
     }},

    // ---- line types
    {"line types: text read and written exactly", "TvLtyp.ini",
     u"[UserLine]\r\nLine1=4 10.000000 5.000000 1.000000 3.000000 1.000000\r\nLine2=2 6.0\r\n",
     [] {
         tagZlLTypeData user[2] = {};
         // A null array with a count of 0 leaves that section out, here the extent lines.
         CkProfilePenStyle().ReadStyle(user, 2, nullptr, 0);
         EXPECT_EQ(user[0].count, 4);
         EXPECT_EQ(user[0].pitch, 10.0);
         EXPECT_EQ(std::vector<double>(user[0].dash, user[0].dash + 4), (std::vector<double>{5, 1, 3, 1}));
         EXPECT_EQ(user[1].count, 2);
         EXPECT_EQ(user[1].pitch, 6.0);
         // Line2 promises two segments but its text ends after the pitch. The record is still
         // accepted and the missing lengths are 0.
         EXPECT_EQ(user[1].dash[0], 0.0);
         EXPECT_EQ(user[1].dash[1], 0.0);
         CkProfilePenStyle().WriteStyle(user, 1, nullptr, 0);
         EXPECT_EQ(value(QStringLiteral("TvLtyp.ini"), u"UserLine", QStringLiteral("Line1")).value(),
                   QStringLiteral("4 10.000000 5.000000 1.000000 3.000000 1.000000"));
         // Rewriting drops the keys of the longer list written before.
         EXPECT_FALSE(value(QStringLiteral("TvLtyp.ini"), u"UserLine", QStringLiteral("Line2")));
     }},
    {"line types: a missing Line1 keeps the section's records", "TvLtyp.ini",
     u"[UserLine]\r\nLine2=3 3 1 1 1\r\nLine3=\r\n[ExtentLine]\r\nLine1=1 30 30\r\n",
     [] {
         // Each record starts with its own numbers, so any record the reader touches is easy to
         // tell.
         tagZlLTypeData user[3] = {{7, 7, {7}}, {8, 8, {8}}, {9, 9, {9}}};
         tagZlLTypeData extent[1] = {{2, 2, {2, 2}}};
         CkProfilePenStyle().ReadStyle(user, 3, extent, 1);
         // Line2 is valid and would give a count of 3, but without Line1 nothing in the section is
         // taken, so the 8 stays. The other section is judged separately and is read as usual.
         EXPECT_EQ(user[1].count, 8);
         EXPECT_EQ(extent[0].count, 1);
         EXPECT_EQ(extent[0].pitch, 30.0);
     }},
    {"line types: a count above 20 reads 20 segments and nothing past the record", "TvLtyp.ini", nullptr,
     [] {
         // The text claims 50 segments and really supplies all 50, so a reader trusting the count
         // would find enough numbers to run 30 past the record.
         QString line = QStringLiteral("50 100.000000");
         for (int i = 1; i <= 50; ++i)
             line += plat::formatW(u" %f", double(i));
         ASSERT_TRUE(plat::iniWriteString(style(QStringLiteral("TvLtyp.ini")), QStringLiteral("ExtentLine"),
                                          QStringLiteral("Line1"), line));
         // The 40 doubles behind the record would take the 30 surplus segments. They are set to
         // -1, a value absent from the line, so an overrun shows even in a build without a memory
         // checker.
         struct Guarded {
             tagZlLTypeData record;
             double after[40];
         } g;
         std::fill(std::begin(g.after), std::end(g.after), -1.0);
         auto rec = std::make_unique<tagZlLTypeData>(); // ASan sees a write past a heap record
         CkProfilePenStyle().ReadStyle(nullptr, 0, rec.get(), 1);
         CkProfilePenStyle().ReadStyle(nullptr, 0, &g.record, 1);
         EXPECT_EQ(rec->count, 20);
         EXPECT_EQ(rec->dash[19], 20.0);
         EXPECT_EQ(g.record.count, 20);
         EXPECT_TRUE(std::all_of(std::begin(g.after), std::end(g.after), [](double d) { return d == -1.0; }));
         // The text holds the count, the pitch and 20 segments: 22 fields, so 21 spaces.
         EXPECT_EQ(CkProfilePenStyle::FormatRecord(*rec).count(QLatin1Char(' ')), 21);
     }},

    // ---- parts-list forms and value lists
    {"parts-list forms: the standard form and comma lists", "ZilPList.ini",
     u"[FormList]\r\nForms=3,標準,図面用\r\n[標準]\r\nNumCols=65539\r\nValueProp=a,,b,\r\n"
     u"[図面用]\r\nNumCols=2\r\nValueProp=x,y\r\n",
     [] {
         CkProfilePListForm form;
         QStringList names;
         // The first item of Forms is a number, not a name. It says 3 while two names follow, and
         // the two names are what comes back.
         EXPECT_EQ(form.ReadSectionList(names), 1);
         EXPECT_EQ(names, (QStringList{QStringLiteral("標準"), QStringLiteral("図面用")}));
         // The reader appends to the lists it is given, so the item already there must still be
         // first afterwards.
         QStringList props{QStringLiteral("kept")}, titles;
         int cols = -1;
         // The result is 0 because the form has no titles, yet the columns and properties are
         // filled in all the same. No form was chosen, so the standard one is used.
         EXPECT_EQ(form.ReadEntryList(props, titles, cols), 0); // no titles
         EXPECT_EQ(QString::fromUtf16(form.m_pszFormName), QStringLiteral("標準"));
         // Again the low 16 bits: 65539 - 65536 = 3.
         EXPECT_EQ(cols, 3);
         // In "a,,b," the empty piece between two commas is an item, while the comma at the end
         // adds none.
         EXPECT_EQ(props, (QStringList{QStringLiteral("kept"), QStringLiteral("a"), QString(), QStringLiteral("b")}));
         // The member is a bare pointer to the text, so the string has to outlive its use; a
         // literal does.
         form.m_pszFormName = u"図面用";
         props.clear();
         titles = {QStringLiteral("品名"), QStringLiteral("数量")};
         cols = 2;
         ASSERT_EQ(form.WriteEntryList(props, titles, cols), 1);
         // Writing an empty list removes the key, so the old x,y can't come back on the next read.
         EXPECT_FALSE(value(QStringLiteral("ZilPList.ini"), u"図面用", QStringLiteral("ValueProp")));
         EXPECT_EQ(value(QStringLiteral("ZilPList.ini"), u"図面用", QStringLiteral("TitleName")).value(),
                   QStringLiteral("品名,数量"));
         // The number written in front of the names is 0, not the number of names, which fits a
         // reader that doesn't rely on it.
         ASSERT_EQ(form.WriteSectionList({QStringLiteral("図面用")}), 1);
         EXPECT_EQ(value(QStringLiteral("ZilPList.ini"), u"FormList", QStringLiteral("Forms")).value(),
                   QStringLiteral("0,図面用"));
     }},
    {"parts-list forms: names and titles holding commas and quotes come back whole", "ZilPList.ini",
     u"[旧]\r\nNumCols=2\r\nValueProp=a,b\r\nTitleName=\"x,y\r\n",
     [] {
         CkProfilePListForm form;
         // A quote that a list written before opened and never closed is text.
         form.m_pszFormName = u"旧";
         QStringList props, titles;
         int cols = 0;
         ASSERT_EQ(form.ReadEntryList(props, titles, cols), 1);
         EXPECT_EQ(titles, (QStringList{QStringLiteral("\"x"), QStringLiteral("y")}));
         form.m_pszFormName = u"新";
         // These pieces cover what the quoting has to handle: a comma inside, a quote at the
         // start, an empty piece in the middle, and plain text.
         const QStringList names{QStringLiteral("材質, 規格"), QStringLiteral("\"品名\""), QString(), QStringLiteral("数量")};
         // A quote in the middle of a piece needs no quoting, whereas a title that is only a comma
         // does, or it would be read as two empty pieces.
         const QStringList heads{QStringLiteral("a,b,c"), QStringLiteral("say \"hi\""), QStringLiteral(","), QStringLiteral("n")};
         cols = 4;
         ASSERT_EQ(form.WriteEntryList(names, heads, cols), 1);
         // Pieces without a comma or an opening quote are written as before.
         EXPECT_EQ(value(QStringLiteral("ZilPList.ini"), u"新", QStringLiteral("TitleName")).value(),
                   QStringLiteral("\"a,b,c\",say \"hi\",\",\",n"));
         // Both lists are cleared because reading appends to them.
         props.clear();
         titles.clear();
         ASSERT_EQ(form.ReadEntryList(props, titles, cols), 1);
         EXPECT_EQ(cols, 4);
         EXPECT_EQ(props, names);
         EXPECT_EQ(titles, heads);
     }},
    {"value lists: round trip and the empty list", nullptr, nullptr,
     [] {
         CkProfileValList list;
         ASSERT_EQ(list.WriteValList(u"Radius", {QStringLiteral("10"), QStringLiteral("2.5"), QString()}), 1);
         QStringList items;
         EXPECT_EQ(list.ReadValList(u"Radius", items), 1);
         // The empty item at the end of the written list doesn't come back, so an empty last item
         // is lost in a round trip.
         EXPECT_EQ(items, (QStringList{QStringLiteral("10"), QStringLiteral("2.5")}));
         ASSERT_EQ(list.WriteValList(u"Radius", {}), 1);
         // An empty list is stored as a key without text, not by removing the key; value() would
         // throw here if the key were gone.
         EXPECT_EQ(value(QStringLiteral("ZilVList.ini"), u"ValList", QStringLiteral("Radius")).value(), QString());
         items.clear();
         // Reading that empty value reports 0 and adds nothing, not one empty item.
         EXPECT_EQ(list.ReadValList(u"Radius", items), 0);
         EXPECT_TRUE(items.isEmpty());
     }},

    // ---- quick-button colours
    {"quick buttons: write, read, defaults and low bytes", "QBColr.ini",
     u"[QButtonsColor]\r\nQBPushCol01=300,0,0\r\nQBPushCol02=1,2\r\nQBFaceCol12=1,1,1\r\n",
     [] {
         CkProfileQBColor qb;
         qb.WriteQBtnFaceColor(3, RGB(10, 20, 30));
         // Button 12 is out of range. The same colour is already in the file under its key, yet
         // the read below returns a fixed colour and not this one.
         qb.WriteQBtnFaceColor(12, RGB(1, 1, 1));
         EXPECT_EQ(value(QStringLiteral("QBColr.ini"), u"QButtonsColor", QStringLiteral("QBFaceCol03")).value(),
                   QStringLiteral("10,20,30"));
         COLORREF c = 0;
         qb.ReadQBtnFaceColor(3, c);
         EXPECT_EQ(c, RGB(10, 20, 30));
         qb.ReadQBtnFaceColor(12, c);
         EXPECT_EQ(c, RGB(180, 0, 0));
         qb.ReadQBtnPushColor(0, c);
         EXPECT_EQ(c, RGB(255, 20, 20));
         qb.ReadQBtnPushColor(1, c);
         // Each component keeps its low byte: 300 - 256 = 44.
         EXPECT_EQ(c, RGB(44, 0, 0));
         qb.ReadQBtnPushColor(2, c);
         // The stored text has two numbers only; the missing blue part becomes 0 and the default
         // colour is not used.
         EXPECT_EQ(c, RGB(1, 2, 0));
         qb.ReadQBtnFaceColor(11, c);
         // Nothing is stored for button 11, so its built-in face colour is returned.
         EXPECT_EQ(c, RGB(192, 192, 192));
         qb.ReadQBtnPushColor(10, c);
         EXPECT_EQ(c, RGB(213, 213, 0));
     }},

    // ---- work memo
    {"work memo: last folders and their fallbacks", nullptr, nullptr,
     [] {
         CkProfileWorkMemo memo;
         const QString data1 = Zilui_GetDataPath(1);
         // Nothing has been remembered yet, so the first data folder is the answer.
         EXPECT_EQ(memo.GetLastDataPathSave(), data1);
         memo.WriteLastDataPath(u"C:\\Data");
         memo.WriteLastTextDataPath(u"C:\\Texts");
         memo.WriteLastSymDataPath(u"/sym/");
         // The data folder comes back with a slash added at its end, even after a backslash path.
         // The text folder below is returned just as it was written.
         EXPECT_EQ(memo.GetLastDataPath(), QStringLiteral("C:\\Data/"));
         EXPECT_EQ(memo.GetLastDataPathSave(), QStringLiteral("C:\\Data/"));
         EXPECT_EQ(memo.GetLastDataPathAttr(), QStringLiteral("C:\\Data/"));
         // In spite of its name, this form stores its argument; the form without an argument
         // returns it.
         memo.GetLastDataPathAdd(u"/add");
         EXPECT_EQ(memo.GetLastDataPathAdd(), QStringLiteral("/add"));
         EXPECT_EQ(memo.GetLastTextDataPath(), QStringLiteral("C:\\Texts"));
         EXPECT_EQ(memo.GetLastSymDataPath(), QStringLiteral("/sym/"));
         EXPECT_EQ(memo.GetLastSymDataPathSave(), QStringLiteral("/sym/"));
         // No image folder was written. The fallback is the first data folder, not the last data
         // folder remembered above.
         EXPECT_EQ(memo.GetLastImageDataPath(), data1);
         // A style path has no fallback: until one is stored for its number, the result is empty.
         EXPECT_EQ(memo.GetLastStylePath(3), QString());
         memo.WriteLastStylePath(3, u"/styles");
         EXPECT_EQ(value(QStringLiteral("ZilWork.ini"), u"LastPath", QStringLiteral("StylePath_3")).value(),
                   QStringLiteral("/styles"));
     }},
    {"work memo: options, windows, bars and the symbol manager", "ZilWork.ini",
     u"[PrintOption]\r\nGrayScale=7\r\n[SymbMan]\r\nSymbMan_State=1,2,x\r\n[FileSrhOpt]\r\nFSStringNum=-1\r\n"
     u"FSString1=a\r\nFSPropNum=5\r\nFSProp1=n1\r\nFSProp2=v1\r\nFSProp3=n2\r\nFSProp4=v2\r\n",
     [] {
         CkProfileWorkMemo memo;
         // The option is a switch, so the stored 7 is read as 1.
         EXPECT_EQ(memo.GetPrtOpt_GrayScale(), 1);
         EXPECT_EQ(memo.GetPrtOpt_RasterOut(), 1);
         EXPECT_EQ(memo.GetPrtOpt_PenCol(), 0);
         memo.WritePrtOpt_RasterOut(0);
         EXPECT_EQ(memo.GetPrtOpt_RasterOut(), 0);
         memo.WriteFileSearchOpt(5);
         // The hexadecimal digits are padded on the left with spaces, not zeros, to a width of
         // eight. The reader has to skip those spaces after the 0x.
         EXPECT_EQ(value(QStringLiteral("ZilWork.ini"), u"FileSrhOpt", QStringLiteral("FSOption")).value(),
                   QStringLiteral("0x       5"));
         EXPECT_EQ(memo.ReadFileSearchOpt(), 5u);
         // This value needs all 32 bits, so reading it through a signed int would not do.
         memo.WriteFileSearchOpt(0xDEADBEEF);
         EXPECT_EQ(memo.ReadFileSearchOpt(), 0xDEADBEEFu);
         QStringList strings{QStringLiteral("old")};
         memo.ReadFileSearchStrings(strings); // a negative count is bounded, not allocated
         EXPECT_EQ(strings.size(), CkProfileWorkMemo::kMaxSearchItems);
         EXPECT_EQ(strings[0], QStringLiteral("a"));
         QStringList names, values;
         // Names and values alternate: FSProp1 is a name and FSProp2 its value. The stored number
         // is 5, which makes two full pairs, and the odd fifth entry is dropped.
         memo.ReadFileSearchProp(names, values);
         EXPECT_EQ(names, (QStringList{QStringLiteral("n1"), QStringLiteral("n2")}));
         EXPECT_EQ(values, (QStringList{QStringLiteral("v1"), QStringLiteral("v2")}));
         // Three names and two values count as 3 + 2 = 5 entries.
         memo.WriteFileSearchProp({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
                                  {QStringLiteral("1"), QStringLiteral("2")});
         EXPECT_EQ(value(QStringLiteral("ZilWork.ini"), u"FileSrhOpt", QStringLiteral("FSPropNum")).value(),
                   QStringLiteral("5"));
         int s[6] = {9, 9, 9, 9, 9, 9};
         memo.ReadSymbManState(s[0], s[1], s[2], s[3], s[4], s[5]);
         // Reading stops at the x, so the four outputs from there on keep the caller's 9.
         EXPECT_EQ(std::vector<int>(s, s + 6), (std::vector<int>{1, 2, 9, 9, 9, 9}));
         EXPECT_EQ(memo.ReadSymbManIconKind(), 1);
         // The negative last number and the rectangle share one stored record, so both the sign
         // and the order of the fields matter.
         memo.WriteSymbManPos(4, CRect(1, 2, 300, 400), -5);
         int first = 0, last = 0;
         CRect rect;
         memo.ReadSymbManPos(first, rect, last);
         EXPECT_EQ(first, 4);
         EXPECT_EQ(rect, CRect(1, 2, 300, 400));
         EXPECT_EQ(last, -5);
         // Positions and sizes are kept under the window's name, and a position left of the
         // screen's origin stays negative.
         memo.WriteWindowPos(CPoint(-10, 20), u"Main");
         memo.WriteWindowSize(CSize(640, 480), u"Main");
         EXPECT_EQ(memo.GetWindowPos(u"Main"), CPoint(-10, 20));
         EXPECT_EQ(memo.GetWindowSize(u"Main"), CSize(640, 480));
         memo.WriteWndBarInfo(2, CSize(1, 2), CSize(3, 4));
         CSize f, d;
         memo.ReadWndBarInfo(2, f, d);
         EXPECT_EQ(f, CSize(1, 2));
         EXPECT_EQ(d, CSize(3, 4));
     }},
    {"work memo: entered texts", "ZilWork.ini",
     u"[文字入力]\r\n文字列1=A\r\n文字列2=B\r\n文字列3=\r\n文字列4=D\r\n[寸法文字]\r\n文字列1=x\r\n文字列2=y\r\n",
     [] {
         QStringList list;
         CkProfileWorkMemo().ReadInTextList(list);
         // The list ends at the first empty entry, so the D stored as the fourth is not reached.
         EXPECT_EQ(list, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
         // With D gone, the lists below can hold only A, B and the texts added from here on.
         ASSERT_TRUE(plat::iniDeleteKey(style(QStringLiteral("ZilWork.ini")), QStringLiteral("文字入力"),
                                        QStringLiteral("文字列4")));
         EXPECT_EQ(CkProfileWorkMemo::AddInTextString(QString(), 1), 0);
         // B is already in the list, so it moves to the front and isn't added twice: A, B becomes
         // B, A.
         EXPECT_EQ(CkProfileWorkMemo::AddInTextString(QStringLiteral("B"), 1), 1);
         // The line break is replaced by the single character U+E084, since a value in the file
         // must stay on one line.
         EXPECT_EQ(CkProfileWorkMemo::AddInTextString(QStringLiteral("two\r\nlines"), 1), 1);
         list.clear();
         CkProfileWorkMemo().ReadInTextList(list);
         EXPECT_EQ(list, (QStringList{QStringLiteral("two\uE084lines"), QStringLiteral("B"), QStringLiteral("A")}));
         // Three texts are there already and 21 more arrive. The limit of 20 pushes out those
         // three and t1, leaving t21 down to t2.
         for (int i = 1; i <= 21; ++i)
             CkProfileWorkMemo::AddInTextString(QStringLiteral("t%1").arg(i), 0);
         list.clear();
         CkProfileWorkMemo().ReadInTextList(list);
         ASSERT_EQ(list.size(), 20);
         EXPECT_EQ(list.first(), QStringLiteral("t21"));
         EXPECT_EQ(list.last(), QStringLiteral("t2"));
         CkProfileWorkMemo::ClearInText();
         list.clear();
         CkProfileWorkMemo().ReadInTextList(list);
         EXPECT_TRUE(list.isEmpty());
         CkProfileWorkMemo memo;
         memo.WriteTolrTxtList({QStringLiteral("z")});
         list.clear();
         memo.ReadTolrTxtList(list);
         EXPECT_EQ(list, QStringList{QStringLiteral("z")});
     }},
};

// The parameter is an index and not the row itself, which keeps the printed parameter a plain
// number.
class SmallFilesTest : public SettingsTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(SmallFilesTest, Case) {
    const SmallFileCase& c = kCases[GetParam()];
    // The generated test names carry only the index, so this adds the row's description to each
    // failure.
    SCOPED_TRACE(c.name);
    if (c.content) {
        ASSERT_TRUE(writeBytes(style(QString::fromLatin1(c.file)), utf16File(QString::fromUtf16(c.content))));
    }
    c.check();
}

// The range stops before its end value, and its size comes from the table, so a new row is run
// without a change here.
INSTANTIATE_TEST_SUITE_P(Table, SmallFilesTest, ::testing::Range(size_t(0), std::size(kCases)));

// ---------------------------------------------------------------- properties over scales

TEST_F(SettingsTest, RecordRealsKeepTheirTextFormsAtEveryScale) {
    // The fixed seed makes a failing value come up again on the next run.
    std::mt19937 rng(2024);
    std::uniform_real_distribution<double> mant(1.0, 10.0);
    const QString ov5 = Zilui_GetStylePath() + QStringLiteral("scale.ov5");
    for (double scale : {1e-3, 1e-1, 1.0, 1e3, 1e5, 1e7}) {
        SCOPED_TRACE(scale);
        // Old-format reals go through "%g": six significant digits. One file per scale (each
        // write is 64 keys).
        tagOvfStatus rec = patternedRecord(BYTE(scale));
        rec.angle1 = -mant(rng) * scale;
        rec.angle2 = mant(rng) * scale;
        // One scale uses zero for this field. The tolerance below is then 0 as well, so zero must
        // come back exactly.
        rec.span1 = scale == 1.0 ? 0.0 : mant(rng) * scale;
        ASSERT_EQ(CkProfileOvfStatus().WriteData(&rec, ov5), 1);
        tagOvfStatus back = patternedRecord(77);
        ASSERT_EQ(CkProfileOvfStatus().ReadData(&back, ov5), 1);
        const double got3[3] = {back.angle1, back.angle2, back.span1};
        const double put3[3] = {rec.angle1, rec.angle2, rec.span1};
        for (int k = 0; k < 3; ++k) {
            const double got = got3[k], put = put3[k];
            // The value read must be the very double that the written text stands for; the next
            // check limits how far that text may be from the original.
            EXPECT_EQ(got, plat::parseDouble(plat::formatG(put)));
            // Six significant digits are off by at most half a unit in the sixth: 1.000004 is
            // written as 1, an error of 4e-6, within 5e-6 of the value.
            EXPECT_NEAR(got, put, 5e-6 * std::fabs(put));
        }

        // Line types go through "%f": six decimals, and the text is stable once read.
        for (int trial = 0; trial < 40; ++trial) {
            tagZlLTypeData lt{};
            lt.count = int(rng() % 23); // up to 22: above the record's 20
            lt.pitch = mant(rng) * scale;
            // The count may claim 21 or 22 segments, but the array has room for 20, so filling
            // stops there.
            for (int i = 0; i < std::min(lt.count, 20); ++i)
                lt.dash[i] = (i % 2 ? -1.0 : 1.0) * mant(rng) * scale;
            tagZlLTypeData parsed{};
            ASSERT_TRUE(CkProfilePenStyle::ParseRecord(CkProfilePenStyle::FormatRecord(lt), parsed));
            tagZlLTypeData kept = lt;
            kept.count = std::min(lt.count, 20);
            EXPECT_EQ(parsed.count, kept.count);
            // Six decimals give an error of up to 5e-7 at any size. The relative part allows for
            // the rounding of doubles, which matters near 1e8.
            EXPECT_NEAR(parsed.pitch, lt.pitch, 5e-7 + 1e-15 * lt.pitch);
            for (int i = 0; i < parsed.count; ++i)
                EXPECT_NEAR(parsed.dash[i], lt.dash[i], 5e-7 + 1e-15 * std::fabs(lt.dash[i])) << i;
            // Formatting a parsed record gives the same text again, so repeated loading and saving
            // doesn't make the patterns drift.
            EXPECT_EQ(CkProfilePenStyle::FormatRecord(parsed), CkProfilePenStyle::FormatRecord(kept));
        }
    }
}

// ---------------------------------------------------------------- start-up load of line types

TEST_F(SettingsTest, LineTypeTableTakesTheUserPatternsItCanDraw) {
    // The table is static and shared by the whole process, so it is copied here and put back at
    // the end.
    tagZlLTypeData saved[CKLType::kCount];
    std::copy(std::begin(CKLType::sm_LTtables), std::end(CKLType::sm_LTtables), saved);
    ASSERT_TRUE(writeBytes(style(QStringLiteral("TvLtyp.ini")),
                           utf16File(QStringLiteral("[UserLine]\r\nLine1=4 10 5 -1 3 -1\r\nLine2=2 6.0\r\n"
                                                    "Line3=2 0 1 -1\r\n[ExtentLine]\r\nLine1=3 4 2 -1 1\r\n"))));
    // Builds the device table from the built-in patterns first. Without this, the same call after
    // the load would be a first build and wouldn't show that loading makes an unchanged resolution
    // build again.
    CKDC::sm_ckLType.kSetDCLType(4.0);
    EXPECT_EQ(CkProfilePenStyle::LoadLineTypeTable(), 1);
    // User lines start at index 8, so Line1 to Line3 go to 8, 9 and 10; the first extent line goes
    // to 16.
    const tagZlLTypeData& user1 = CKLType::sm_LTtables[8];
    EXPECT_EQ(user1.count, 4);
    EXPECT_EQ(user1.pitch, 10.0);
    // Patterns that would stall or divide the drawing loop keep the built-in ones.
    EXPECT_EQ(CKLType::sm_LTtables[9].count, saved[9].count);
    // Line3 has a pitch of 0.
    EXPECT_EQ(CKLType::sm_LTtables[10].pitch, saved[10].pitch);
    EXPECT_EQ(CKLType::sm_LTtables[16].count, 3);
    // The device table follows the new patterns.
    CKDC::sm_ckLType.kSetDCLType(4.0);
    double pitch = 0;
    const double* e = nullptr;
    EXPECT_EQ(CKDC::sm_ckLType.kGetDCLType(8, pitch, e), 4);
    // The pitch of 10 is scaled by the resolution of 4 to 40.
    EXPECT_DOUBLE_EQ(pitch, 40.0);
    // Segments are held as shares of the pitch: 5 / 10 = 0.5.
    EXPECT_DOUBLE_EQ(e[0], 0.5);
    std::copy(std::begin(saved), std::end(saved), CKLType::sm_LTtables);
    // The device table still holds the test's patterns. Clearing the flag and setting a resolution
    // that no device has makes the next user build it anew.
    CKDC::sm_ckLType.m_bInit = 0;
    CKDC::sm_ckLType.m_dDotPerMM = -1;
}

// ---------------------------------------------------------------- code page 932 files

TEST_F(SettingsTest, CodePage932FilesStayCodePage932) {
    struct Case {
        const char* file;
        const char16_t* content;
        std::function<void()> write;
        // Bytes, not text, because the check is about the encoding on disk.
        QByteArray expect;
    };
    const Case cases[] = {
        {"ZilOutCm.ini", u"[OutsideCmd]\r\nComName1=電卓\r\n",
         [] {
             CkProfileOutsideCmd cmd;
             // The read has to come first, since a write is refused before it.
             cmd.ReadData();
             cmd.SetCmdName(2, QStringLiteral("図面一覧"));
             cmd.WriteData();
         },
         plat::fromUnicode(u"ComName2=図面一覧")},
        {"ZilWork.ini", u"[文字入力]\r\n文字列1=既存\r\n",
         [] { CkProfileWorkMemo::AddInTextString(QStringLiteral("新規"), 1); },
         plat::fromUnicode(u"文字列2=既存")},
        {"TvLtyp.ini", u"; 線種\r\n[UserLine]\r\nLine1=1 30 30\r\n",
         [] {
             const tagZlLTypeData r{2, 4, {3, -1}};
             CkProfilePenStyle().WriteStyle(&r, 1, &r, 1);
         },
         QByteArray("Line1=2 4.000000 3.000000 -1.000000")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = style(QString::fromLatin1(c.file));
        // These bytes carry no byte-order mark, which is how such a file differs from the UTF-16
        // ones above.
        ASSERT_TRUE(writeBytes(path, plat::fromUnicode(QString::fromUtf16(c.content))));
        c.write();
        const QByteArray after = readBytes(path);
        // A mark here would mean that the write had turned the file into UTF-16.
        EXPECT_FALSE(after.startsWith("\xFF\xFE"));
        // The Japanese text must be there in code page 932 bytes. For the work memo it is the old
        // text, moved to the second place by the new one.
        EXPECT_TRUE(after.contains(c.expect)) << after.toStdString();
    }
}

} // namespace

namespace {

// The shipped quick-button colours are copied at start-up and read back as the built-in ones.
TEST_F(SettingsTest, ShippedQuickButtonColoursAreTheBuiltInOnes) {
    const QString shipped = tvtest::builtDataDir() + QStringLiteral("/style/QBColr.ini");
    ASSERT_TRUE(readBytes(shipped).startsWith("\xFF\xFE"));
    ASSERT_EQ(Zilui_Init(), 1);
    // Start-up copies the file byte for byte, mark included.
    EXPECT_EQ(readBytes(style(QStringLiteral("QBColr.ini"))), readBytes(shipped));
    CkProfileQBColor qb;
    // Missing keys read as the built-in colours, so the loop below would pass on an empty file
    // too. Counting the keys shows that the colours really are in it.
    EXPECT_EQ(plat::iniKeyNames(qb.GetProfileName(), QStringLiteral("QButtonsColor")).size(), 22);
    for (int n = 1; n <= CkProfileQBColor::kButtons; ++n) {
        COLORREF face = 1, push = 1;
        qb.ReadQBtnFaceColor(n, face);
        qb.ReadQBtnPushColor(n, push);
        EXPECT_EQ(face, CkProfileQBColor::DefaultFaceColor(n)) << n;
        EXPECT_EQ(push, CkProfileQBColor::DefaultPushColor(n)) << n;
    }
}

} // namespace
