// The whole-file ini reader: parsing rules, look-ups (plain and ordered), rewriting and
// appending in both encodings; and the command-name table.

#include "tests/ui/settings_test_env.h"

#include "platform/codepage.h"
#include "ui/kit/frame_ids.h"
#include "ui/settings/pfile.h"
#include "ui/settings/profile_id_info.h"

#include <functional>

namespace {

using tvtest::readBytes;
using tvtest::SettingsTest;
using tvtest::utf16File;
using tvtest::writeBytes;

QString stylePath(const char* name) {
    return Zilui_GetStylePath() + QLatin1String(name);
}

// ---------------------------------------------------------------- CkPFile

struct PFileCase {
    // Shown through SCOPED_TRACE when a check fails, so each name states the rule that its case
    // covers.
    const char* name;
    QByteArray bytes;                          // the file as it stands
    std::function<void(CkPFile&)> check;       // after ReadData succeeded
};

class PFileTest : public SettingsTest {};

TEST_F(PFileTest, ParsingAndLookUp) {
    // With "k=" in front the line has 2047 characters, the longest that is kept whole. The
    // "j=tail" that follows without a line break then starts a line of its own.
    const QString longValue(2045, QLatin1Char('x'));
    const QList<PFileCase> cases = {
        {"blanks around the equals sign are kept", utf16File(QStringLiteral("[S]\r\n a = b \r\n")),
         [](CkPFile& f) {
             // Nothing is trimmed, so the key is " a " with its blanks and the value is " b ". A
             // look-up of plain "a" therefore gets the default.
             EXPECT_EQ(f.GetString(u"S", u" a ", u"-"), QStringLiteral(" b "));
             EXPECT_EQ(f.GetString(u"S", u"a", u"-"), QStringLiteral("-"));
         }},
        {"a section met twice: look-ups see the first",
         utf16File(QStringLiteral("[A]\nk=1\n[B]\nx=2\n[A]\nk=3\nm=4\n")),
         [](CkPFile& f) {
             EXPECT_EQ(f.GetInt(u"A", u"k", -1), 1);
             // The key m stands only in the second [A], which look-ups never reach, so the default
             // comes back.
             EXPECT_EQ(f.GetInt(u"A", u"m", -1), -1);
             QStringList names;
             EXPECT_EQ(f.GetAllSection(names), 3);
             // Both occurrences are listed and counted, so the names of GetAllSection are not
             // unique.
             EXPECT_EQ(names, (QStringList{"A", "B", "A"}));
         }},
        {"an entry before any section is never found",
         utf16File(QStringLiteral("k=0\n[A]\nj=1\n")),
         [](CkPFile& f) {
             EXPECT_EQ(f.GetInt(u"A", u"k", -1), -1);
             // An empty section name does not reach the stray entry either.
             EXPECT_EQ(f.GetInt(u"", u"k", -1), -1);
             EXPECT_EQ(f.GetInt(u"A", u"j", -1), 1);
         }},
        {"a line over 2047 characters is cut and its rest read as a line",
         utf16File(QStringLiteral("[A]\nk=") + longValue + QStringLiteral("j=tail\n")),
         [longValue](CkPFile& f) {
             EXPECT_EQ(f.GetString(u"A", u"k"), longValue);
             EXPECT_EQ(f.GetString(u"A", u"j"), QStringLiteral("tail"));
         }},
        {"a value that is not a number reads 0, not the default",
         utf16File(QStringLiteral("[A]\nn=abc\nm=-12x\n")),
         [](CkPFile& f) {
             // The number at the front of the value is used: "-12x" gives -12, and "abc" has none
             // and gives 0. The default 7 is returned only when the entry or its section is
             // missing.
             EXPECT_EQ(f.GetInt(u"A", u"n", 7), 0);
             EXPECT_EQ(f.GetInt(u"A", u"m", 7), -12);
             EXPECT_EQ(f.GetInt(u"A", u"none", 7), 7);
             EXPECT_EQ(f.GetInt(u"Z", u"n", 7), 7);
         }},
        {"CR, LF and CR LF all end lines; keys and sections are case-sensitive",
         utf16File(QStringLiteral("[A]\rk=1\r\nj=2\nK=3")),
         [](CkPFile& f) {
             EXPECT_EQ(f.GetInt(u"A", u"k", -1), 1);
             EXPECT_EQ(f.GetInt(u"A", u"j", -1), 2);
             // The last line has no line end and is still read.
             EXPECT_EQ(f.GetInt(u"A", u"K", -1), 3);
             EXPECT_EQ(f.GetInt(u"a", u"k", -1), -1);
         }},
        {"a code page 932 file without the mark",
         plat::fromUnicode(QStringLiteral("[表示]\r\n名前=図面ﾃﾞｰﾀ\r\n")),
         [](CkPFile& f) { EXPECT_EQ(f.GetString(u"表示", u"名前"), QStringLiteral("図面ﾃﾞｰﾀ")); }},
        {"the header name lies between the first brackets; brackets in a value stay a value",
         utf16File(QStringLiteral("x[A]y[z]\nMenuName=[File]\nk=1\n")),
         [](CkPFile& f) {
             // The line "x[A]y[z]" opens section A, and the text outside the first pair of
             // brackets is ignored. If MenuName=[File] were taken as a header, the entry k after
             // it would land in another section and the next check would fail.
             EXPECT_EQ(f.GetString(u"A", u"MenuName"), QStringLiteral("[File]"));
             EXPECT_EQ(f.GetInt(u"A", u"k", -1), 1);
         }},
    };
    for (const PFileCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = stylePath("parse.ini");
        // Each case overwrites the same file, and a new CkPFile reads it, so nothing carries over
        // from the case before.
        ASSERT_TRUE(writeBytes(path, c.bytes));
        CkPFile f(u"parse.ini");
        // The path is known from construction on, before anything is read.
        EXPECT_EQ(f.GetProfilePath(), path);
        ASSERT_EQ(f.ReadData(), 1);
        c.check(f);
    }
}

TEST_F(PFileTest, OrderedLookUpScansForward) {
    ASSERT_TRUE(writeBytes(stylePath("o.ini"), utf16File(QStringLiteral("[A]\na=1\nb=2\nc=3\n[B]\na=4\n"))));
    CkPFile f(u"o.ini");
    ASSERT_EQ(f.ReadData(), 1);
    f.StartOrder();
    // Between StartOrder and EndOrder a search begins at the entry found last and only moves
    // forward. This hit puts the position on the third entry of [A].
    EXPECT_EQ(f.GetInt(u"A", u"c", -1), 3);
    EXPECT_EQ(f.GetInt(u"A", u"a", -1), -1);   // before the position
    // The failed search just before did not move the position, so c is still found.
    EXPECT_EQ(f.GetInt(u"A", u"c", -1), 3);    // the position itself is searched
    // This hit moves the position on into [B], and from there the whole of [A] is out of reach.
    EXPECT_EQ(f.GetInt(u"B", u"a", -1), 4);
    EXPECT_EQ(f.GetInt(u"A", u"c", -1), -1);
    f.EndOrder();
    // After EndOrder look-ups cover the whole file again, including entries before the old
    // position.
    EXPECT_EQ(f.GetInt(u"A", u"a", -1), 1);
    f.StartOrder();                              // resets the position
    EXPECT_EQ(f.GetInt(u"A", u"b", -1), 2);
}

TEST_F(PFileTest, ReadFailures) {
    // Five kinds of unreadable input follow: no file, no bytes, only a byte order mark, a folder
    // in place of the file, and a file that is too large. Each gives 0.
    CkPFile missing(u"missing.ini");
    EXPECT_EQ(missing.ReadData(), 0);
    ASSERT_TRUE(writeBytes(stylePath("empty.ini"), QByteArray()));
    CkPFile empty(u"empty.ini");
    EXPECT_EQ(empty.ReadData(), 0);
    ASSERT_TRUE(writeBytes(stylePath("mark.ini"), QByteArray("\xFF\xFE", 2)));
    CkPFile mark(u"mark.ini");
    EXPECT_EQ(mark.ReadData(), 0);
    ASSERT_TRUE(QDir().mkpath(stylePath("folder.ini")));
    CkPFile folder(u"folder.ini");
    EXPECT_EQ(folder.ReadData(), 0);
    QByteArray large = utf16File(QStringLiteral("[A]\nk=1\n"));
    // The filler brings the file to exactly kMaxFileSize + 1 bytes, one more than is accepted. It
    // comes after the last line end and holds no equals sign, so it cannot disturb k=1.
    large.append(QByteArray(CkPFile::kMaxFileSize + 1 - large.size(), 'a'));
    ASSERT_TRUE(writeBytes(stylePath("large.ini"), large));
    CkPFile tooLarge(u"large.ini");
    EXPECT_EQ(tooLarge.ReadData(), 0);
    // One byte less is exactly the limit, which is still accepted.
    large.chop(1);
    ASSERT_TRUE(writeBytes(stylePath("large.ini"), large));
    // The object that failed above is used again: a refused read does not prevent a later one from
    // succeeding.
    EXPECT_EQ(tooLarge.ReadData(), 1);
    EXPECT_EQ(tooLarge.GetInt(u"A", u"k", 0), 1);
    CkPFile none;
    EXPECT_TRUE(none.GetProfilePath().isEmpty());
    EXPECT_EQ(none.ReadData(), 0);
}

TEST_F(PFileTest, RewriteDropsIgnoredLinesAndKeepsBothOccurrences) {
    const QString path = stylePath("w.ini");
    // The input is in the code page with CR LF line ends, so the comparison below also shows that
    // a rewrite changes both the encoding and the line ends.
    ASSERT_TRUE(writeBytes(path, plat::fromUnicode(QStringLiteral(
                                     "; comment\r\nk=0\r\n\r\n[A]\r\nk=1\r\nnoise\r\n[B]\r\n[A]\r\nk=3\r\n"))));
    CkPFile f(u"w.ini");
    ASSERT_EQ(f.ReadData(), 1);
    // The argument 0 replaces the whole file with what the object holds, whereas 1 appends to it.
    // The two [A] sections are written separately and in order, not merged.
    ASSERT_EQ(f.WriteData(0), 1);
    // UTF-16 with the mark and LF; the empty section and the ignored lines are gone.
    EXPECT_EQ(readBytes(path), utf16File(QStringLiteral("[A]\nk=1\n[A]\nk=3\n")));
}

TEST_F(PFileTest, SetAddsAtTheEndAndReplacesInPlace) {
    const QString path = stylePath("s.ini");
    ASSERT_TRUE(writeBytes(path, utf16File(QStringLiteral("[A]\nk=1\nj=2\n"))));
    CkPFile f(u"s.ini");
    ASSERT_EQ(f.ReadData(), 1);
    EXPECT_EQ(f.SetInt(u"A", u"k", -5), 1);
    EXPECT_EQ(f.SetString(u"C", u"x", u"y"), 1);
    // A new key goes to the end of its own section, ahead of [C], which was added before it. An
    // empty value is stored and written as "n=".
    EXPECT_EQ(f.SetString(u"A", u"n", u""), 1);
    EXPECT_EQ(f.GetInt(u"A", u"k", 0), -5);
    ASSERT_EQ(f.WriteData(0), 1);
    EXPECT_EQ(readBytes(path), utf16File(QStringLiteral("[A]\nk=-5\nj=2\nn=\n[C]\nx=y\n")));
    f.FreeData();
    // FreeData drops the entries, so the look-up falls back to its default of 9.
    EXPECT_EQ(f.GetInt(u"A", u"k", 9), 9);
    QStringList names;
    EXPECT_EQ(f.GetAllSection(names), 2);   // the names stay
    EXPECT_EQ(f.WriteData(0), 0);           // sections without entries: nothing to save
}

TEST_F(PFileTest, WriteWithoutSectionsWritesNothing) {
    CkPFile f(u"nothing.ini");
    // With no sections at all the result is 1, unlike the 0 for sections without entries, yet no
    // file appears. A return of 1 does not prove that the file exists.
    EXPECT_EQ(f.WriteData(0), 1);
    EXPECT_FALSE(QFile::exists(stylePath("nothing.ini")));
}

TEST_F(PFileTest, AppendKeepsTheFilesEncoding) {
    const QString sjis = stylePath("sjis.ini");
    const QByteArray before = plat::fromUnicode(QStringLiteral("[甲]\r\nk=1\r\n"));
    ASSERT_TRUE(writeBytes(sjis, before));
    CkPFile a(u"sjis.ini");
    // ReadData is not called, so the object holds only the new section, and WriteData(1) places
    // just that after the bytes already in the file.
    a.SetString(u"乙", u"名", u"値");
    ASSERT_EQ(a.WriteData(1), 1);
    // The old bytes stay as they were, CR LF included. The added text follows the file's code page
    // but ends its lines with LF, so the file now mixes both line ends.
    EXPECT_EQ(readBytes(sjis), before + plat::fromUnicode(QStringLiteral("[乙]\n名=値\n")));

    const QString wide = stylePath("wide.ini");
    ASSERT_TRUE(writeBytes(wide, utf16File(QStringLiteral("[A]\nk=1\n"))));
    CkPFile b(u"wide.ini");
    b.SetString(u"乙", u"k", u"2");
    ASSERT_EQ(b.WriteData(1), 1);
    // The appended part is UTF-16 as well and brings no second mark into the middle of the file.
    EXPECT_EQ(readBytes(wide), utf16File(QStringLiteral("[A]\nk=1\n[乙]\nk=2\n")));
}

TEST_F(PFileTest, IndexedKeysVisitOnlyWhatTheFileHolds) {
    // A number counts only when written exactly as it would be printed with the given padding. At
    // width 3, Key007 is 7 and Key1000 is 1000, but Key7 is not accepted. KeyX, Key-1 and the
    // number too large for the range are passed over, and the repeated Key007 is reported once.
    ASSERT_TRUE(writeBytes(stylePath("i.ini"),
                           utf16File(QStringLiteral("[S]\nKey000=a\nKey7=b\nKey007=c\nKey1000=d\nKeyX=e\n"
                                                    "Key-1=f\nKey007=g\nKey99999999999=h\n[M-Menu0]\n[M-Menu03]\n"
                                                    "[M-Menu2]\n[M-Menu+1]\n"))));
    CkPFile f(u"i.ini");
    ASSERT_EQ(f.ReadData(), 1);
    EXPECT_EQ(f.GetIndexedKeys(u"S", u"Key", 3, 0, 1000000000), (QList<int>{0, 7, 1000}));
    // The last two arguments are the first number and how many follow from it. First 1 and count
    // 1000 cover 1 to 1000, so 1000 is included; first 0 with the same count ends at 999 and
    // leaves it out.
    EXPECT_EQ(f.GetIndexedKeys(u"S", u"Key", 3, 1, 1000), (QList<int>{7, 1000}));
    EXPECT_EQ(f.GetIndexedKeys(u"S", u"Key", 3, 0, 1000), (QList<int>{0, 7}));
    EXPECT_EQ(f.GetIndexedKeys(u"S", u"Key", 0, 0, 10), (QList<int>{7}));   // no padding: "Key000" is not 0
    // A negative count gives an empty range, so a bad count in a file yields nothing.
    EXPECT_TRUE(f.GetIndexedKeys(u"S", u"Key", 3, 0, -5).isEmpty());
    EXPECT_TRUE(f.GetIndexedKeys(u"Z", u"Key", 3, 0, 10).isEmpty());
    // Section numbers have no padding, so Menu03 is rejected, and so is Menu+1 because of its
    // sign.
    EXPECT_EQ(f.GetIndexedSections(u"M-Menu", 1000000000), (QList<int>{0, 2}));
    // Every entry is counted, including the repeated key and those whose number is not valid.
    EXPECT_EQ(f.GetEntryCount(u"S"), 8);
    EXPECT_EQ(f.GetEntryCount(u"M-Menu0"), 0);
}

// ---------------------------------------------------------------- CkProfileIdInfo

TEST(ProfileIdInfoTest, NamesAndIdentifiers) {
    CkProfileIdInfo table;
    // IsSuccess already gives 1 although the table is still empty, so it does not tell whether
    // Initial has run.
    EXPECT_EQ(table.IsSuccess(), 1);
    EXPECT_EQ(table.GetId(u"ID_FILE_OPEN"), -1);
    EXPECT_EQ(table.GetString(ID_FILE_OPEN), nullptr);
    ASSERT_EQ(table.Initial(), 1);
    EXPECT_EQ(table.GetVersion(), 990201);

    // GetString returns null for an unknown identifier. The lambda turns that into text, so the
    // checks can compare strings without building one from a null pointer.
    const auto name = [&](UINT id) {
        const char16_t* s = table.GetString(id);
        return s ? QString::fromUtf16(s) : QStringLiteral("<null>");
    };
    EXPECT_EQ(table.GetId(u"id_file_open"), 57601);
    // Two names share identifier 1006. Both are found by name, but the identifier leads back only
    // to the first row, so going from name to identifier and back can change the name.
    EXPECT_EQ(name(1006), QStringLiteral("ID_FILE_PRINT_MODIFY"));    // first of two rows
    EXPECT_EQ(table.GetId(u"ID_FILE_PRINT_MOVE"), 1006);
    // POPUP_USERn has identifier 119 + n, so 150 is number 31 and 199 is number 80. The exception
    // is 120, which reads back as plain POPUP_USER although POPUP_USER1 finds it too.
    EXPECT_EQ(name(150), QStringLiteral("POPUP_USER31"));
    EXPECT_EQ(name(120), QStringLiteral("POPUP_USER"));
    EXPECT_EQ(name(199), QStringLiteral("POPUP_USER80"));
    EXPECT_EQ(table.GetId(u"POPUP_USER1"), 120);
    EXPECT_EQ(table.GetId(u"popup_user80"), 199);
    EXPECT_EQ(table.GetId(u"POPUP_USER81"), -1);
    EXPECT_EQ(name(200), QStringLiteral("<null>"));
    EXPECT_EQ(name(12345), QStringLiteral("<null>"));
    EXPECT_EQ(name(0), QStringLiteral("TOOLBAR_SEPARETER"));
    EXPECT_EQ(name(600), QStringLiteral("MENUPOP"));
    EXPECT_EQ(name(699), QStringLiteral("MENUPOP_END"));
    EXPECT_EQ(name(2800), QStringLiteral("ID_SYMB_COPY"));
    EXPECT_EQ(table.GetId(u"ID_SYMB_MOVE_ARRAY"), 2800);
    EXPECT_EQ(table.GetId(u"ID_EDIT_FILTATTR"), 1047);   // the last row
    EXPECT_EQ(table.GetId(u""), -1);
    // The table does not trim, so one trailing blank makes a name unknown and blanks must be
    // removed before the look-up.
    EXPECT_EQ(table.GetId(u"ID_FILE_OPEN "), -1);
    EXPECT_EQ(table.GetCount(), 413 + 80);

    // The framework's names carry the framework's identifiers.
    const struct {
        const char16_t* name;
        UINT id;
    } framework[] = {
        {u"ID_FILE_NEW", 57600}, {u"ID_FILE_OPEN", 57601}, {u"ID_FILE_CLOSE", 57602},
        {u"ID_FILE_SAVE", 57603}, {u"ID_FILE_SAVE_AS", 57604}, {u"ID_FILE_PRINT_SETUP", 57606},
        {u"ID_FILE_PRINT_PREVIEW", 57609}, {u"ID_FILE_SEND_MAIL", 57612}, {u"ID_EDIT_COPY", 57634},
        {u"ID_EDIT_CUT", 57635}, {u"ID_EDIT_UNDO", 57643}, {u"ID_EDIT_REDO", 57644},
        {u"ID_WINDOW_NEW", 57648}, {u"ID_WINDOW_ARRANGE", 57649}, {u"ID_WINDOW_CASCADE", 57650},
        {u"ID_WINDOW_TILE_VERT", 57652}, {u"ID_APP_ABOUT", 57664}, {u"ID_APP_EXIT", 57665},
        {u"ID_HELP_INDEX", 57666}, {u"ID_HELP_FINDER", 57667}, {u"ID_HELP_USING", 57668},
        {u"ID_CONTEXT_HELP", 57669}, {u"ID_HELP", 57670}, {u"ID_NEXT_PANE", 57680},
        {u"ID_PREV_PANE", 57681}, {u"ID_OLE_INSERT_NEW", 57856}, {u"ID_OLE_EDIT_LINKS", 57857},
        {u"ID_VIEW_TOOLBAR", 59392}, {u"ID_VIEW_STATUS_BAR", 59393},
    };
    for (const auto& row : framework) {
        SCOPED_TRACE(QString::fromUtf16(row.name).toStdString());
        EXPECT_EQ(table.GetId(row.name), int(row.id));
        EXPECT_EQ(name(row.id), QString::fromUtf16(row.name));
    }

    // Initial again does not double the rows.
    ASSERT_EQ(table.Initial(), 1);
    EXPECT_EQ(table.GetCount(), 413 + 80);
}

} // namespace
