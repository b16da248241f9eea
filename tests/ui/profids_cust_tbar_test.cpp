// The toolbar settings file: round trip, names of bars and buttons, buttons and bars that do
// not resolve, the changed mark, other versions, hostile counts and the dock-state stamp.

#include "tests/ui/settings_test_env.h"

#include "platform/ini.h"
#include "ui/kit/frame_ids.h"
#include "ui/settings/pfile.h"
#include "ui/settings/profile_cust_tbar.h"
#include "ui/settings/profile_id_info.h"

namespace {

using tvtest::SettingsTest;
using tvtest::utf16File;
using tvtest::writeBytes;

// Checks how toolbar contents are kept in memory, written to an ini file by name and resolved back
// to command numbers. Each test fills the settings through setters or a hand-written file, calls
// Read or Write, and compares the lists that come out; an identifier table has to be attached
// first, since names cannot be resolved without it. Bars are addressed by number, such as 1 for
// TBAR_EDIT, 4 for TBAR_SNAP, 20 upwards for user toolbars and 120 upwards for user pop-up bars. A
// changed mark decides whether an unforced Write touches the disk.
constexpr UINT kLine = 1092, kCircle = 1101, kPopupLine = 101;

class CustTbarTest : public SettingsTest {
protected:
    // The table is filled before it is attached. The settings object gets its address, and because
    // m_table is declared first it also outlives m_bar.
    void SetUp() override {
        SettingsTest::SetUp();
        m_table.Initial();
        m_bar.SetIdInfo(&m_table);
    }
    QString path(const char* name) const { return Zilui_GetStylePath() + QLatin1String(name); }
    bool writeFile(const char* name, const QString& text) const { return writeBytes(path(name), utf16File(text)); }
    QString value(const char* file, const char16_t* section, const char16_t* key) const {
        CkPFile f(QString::fromLatin1(file));
        // Two different fallback texts show in a failed comparison whether the key or the whole
        // file was missing.
        return f.ReadData() ? f.GetString(section, key, u"<none>") : QStringLiteral("<no file>");
    }
    struct Buttons {
        QList<UINT> commands;
        QList<DWORD> styles;
        QList<UINT> images;
    };
    // Collects the three parallel lists of one bar; index i in each describes the same button.
    // Tests that only ask whether a bar has a record pass null pointers instead and look at the
    // returned value.
    Buttons buttons(const CkProfileCustTbar& t, int bar) const {
        Buttons b;
        t.GetTbarButtonInf(bar, &b.commands, &b.styles, &b.images);
        return b;
    }

    CkProfileIdInfo m_table;
    CkProfileCustTbar m_bar;
};

TEST_F(CustTbarTest, WriteReadRoundTrip) {
    m_bar.SetButtonSize(1);
    // The first argument picks the list: 0 for user toolbars, 1 for user pop-up bars. Bar 23 is
    // deliberately second in its list, so its section name can only come from the position and not
    // from the number.
    m_bar.SetUserBarInfo(0, {20, 23}, {QStringLiteral("自分"), QStringLiteral("Two")});
    m_bar.SetUserBarInfo(1, {121}, {QStringLiteral("Pop")});
    // A button that opens a bar carries the bar's number in the top byte of its style together
    // with 0x40. For bar 121 that is 0x79000040.
    const DWORD popStyle = (121u << 24) | 0x40;
    m_bar.SetTbarButtonInf(1, {ID_FILE_NEW, ID_FILE_OPEN}, {0, 0}, {0, 5});
    m_bar.SetTbarButtonInf(23, {kLine, kCircle}, {0, popStyle}, {0, 0});
    m_bar.SetTbarButtonInf(121, {kCircle}, {0}, {0});
    ASSERT_EQ(m_bar.GetChangeState(), 1);
    ASSERT_EQ(m_bar.Write(u"t.ini"), 1);
    // A successful write clears the mark, so a second unforced one would have nothing to do.
    EXPECT_EQ(m_bar.GetChangeState(), 0);

    // Names: user toolbars and pop-up bars by their position, images after ", ".
    EXPECT_EQ(value("t.ini", u"TBAR_EDIT", u"BtnInfo002"), QStringLiteral("ID_FILE_OPEN, 5"));
    EXPECT_EQ(value("t.ini", u"TBAR_USER2", u"BtnCount"), QStringLiteral("2"));
    // The style wins over the command here: the button holds kCircle but is written as the bar it
    // opens. 121 is the first listed pop-up bar, hence the 1 in the name.
    EXPECT_EQ(value("t.ini", u"TBAR_USER2", u"BtnInfo002"), QStringLiteral("POPUP_USER1"));
    EXPECT_EQ(value("t.ini", u"POPUP_USER1", u"BtnInfo001"), QStringLiteral("ID_CIRC_RC"));
    EXPECT_EQ(value("t.ini", u"ToolBar", u"DockedStVer"), QStringLiteral("20090201"));
    EXPECT_EQ(value("t.ini", u"ToolBar", u"UsrToolBarName1"), QStringLiteral("自分"));
    // The section name holds only the position, so the real number 121 has to be stored separately
    // for reading it back.
    EXPECT_EQ(value("t.ini", u"ToolBar", u"UsrPopupID1"), QStringLiteral("121"));

    // Reads into a second object, so that values left in the first cannot hide something missing
    // from the file.
    CkProfileCustTbar in;
    in.SetIdInfo(&m_table);
    ASSERT_EQ(in.Read(u"t.ini"), 1);
    EXPECT_EQ(in.GetButtonSize(), 1);
    QList<UINT> ids;
    QStringList names;
    EXPECT_EQ(in.GetUserBarInfo(0, ids, names), 2);
    EXPECT_EQ(ids, (QList<UINT>{20, 23}));
    EXPECT_EQ(names, (QStringList{"自分", "Two"}));
    const Buttons b1 = buttons(in, 1);
    EXPECT_EQ(b1.commands, (QList<UINT>{ID_FILE_NEW, ID_FILE_OPEN}));
    EXPECT_EQ(b1.images, (QList<UINT>{0, 5}));
    // POPUP_USER1 is the table's name of 120: the pop-up bar's position and the table agree
    // only when user pop-up bars are numbered from 120, as the toolbar manager numbers them.
    EXPECT_EQ(buttons(in, 23).commands.first(), kLine);
    EXPECT_EQ(in.GetChangeState(), 0);
}

TEST_F(CustTbarTest, UnresolvedButtonsAndBars) {
    // Mixes good entries with names the table does not know, a bar given by position as "3", a
    // section for no known bar and a list entry with number 0. The read as a whole still succeeds,
    // and the bad parts drop out one by one.
    ASSERT_TRUE(writeFile("u.ini", QStringLiteral(
        "[ToolBar]\nDockedStVer=20090201\nBigSize=0\n"
        "UsrToolBarCount=4\nUsrToolBarID1=20\nUsrToolBarName1=A\nUsrToolBarID2=22\nUsrToolBarName2=B\n"
        "UsrToolBarID3=25\nUsrToolBarName3=C\nUsrToolBarID4=0\nUsrToolBarName4=zero\n"
        "UsrPopupCount=1\nUsrPopupID1=120\nUsrPopupName1=P\n"
        "[TBAR_EDIT]\nBtnCount=3\nBtnInfo001=NO_SUCH\nBtnInfo002=ID_FILE_NEW\nBtnInfo003= ID_FILE_OPEN, 5 \n"
        "[3]\nBtnCount=1\nBtnInfo001=ID_LINE\n"
        "[POPUP_USER1]\nBtnCount=1\nBtnInfo001=NO_SUCH\n"
        "[NOT_A_BAR]\nBtnCount=1\nBtnInfo001=ID_LINE\n"
        "[TBAR_USER2]\nBtnCount=2\nBtnInfo001=NO_SUCH\nBtnInfo002=ALSO_NOT\n")));
    ASSERT_EQ(m_bar.Read(u"u.ini"), 1);
    const Buttons edit = buttons(m_bar, 1);
    // The unknown first button is left out and the others move up, so positions in memory can
    // differ from the numbers in the file. The third entry also shows that spaces around the name
    // and image are ignored.
    EXPECT_EQ(edit.commands, (QList<UINT>{ID_FILE_NEW, ID_FILE_OPEN}));
    EXPECT_EQ(edit.images, (QList<UINT>{0, 5}));
    EXPECT_EQ(buttons(m_bar, 25).commands, (QList<UINT>{kLine}));   // "3": the third user toolbar
    QList<UINT> ids;
    QStringList names;
    m_bar.GetUserBarInfo(0, ids, names);
    EXPECT_EQ(ids, (QList<UINT>{20, 25}));   // 22 lost all its buttons; 0 was never listed
    EXPECT_EQ(names, (QStringList{"A", "C"}));
    EXPECT_EQ(m_bar.GetTbarButtonInf(22, nullptr, nullptr, nullptr), 0);
    // The pop-up bar has lost its only button and so has no record, yet unlike toolbar 22 it must
    // keep its place in the list below.
    EXPECT_EQ(m_bar.GetTbarButtonInf(120, nullptr, nullptr, nullptr), 0);
    m_bar.GetUserBarInfo(1, ids, names);
    EXPECT_EQ(ids, (QList<UINT>{120}));      // a pop-up bar stays listed

    // Reading only the pop-up bars keeps the failing one listed, too.
    CkProfileCustTbar pop;
    pop.SetIdInfo(&m_table);
    ASSERT_EQ(pop.ReadUsrPopup(u"u.ini"), 1);
    pop.GetUserBarInfo(1, ids, names);
    EXPECT_EQ(ids, (QList<UINT>{120}));
    EXPECT_EQ(pop.GetUserBarInfo(0, ids, names), 0);
    // The pop-up read must leave the rest alone: TBAR_EDIT has good buttons in this file but gets
    // no record.
    EXPECT_EQ(pop.GetTbarButtonInf(1, nullptr, nullptr, nullptr), 0);
}

// A button entry that names a bar is linked after reading: it takes the first command of that bar
// and gets the bar's number in its style. The same style turns it back into the bar's name on
// writing.
TEST_F(CustTbarTest, ButtonsThatOpenBarsAreLinked) {
    ASSERT_TRUE(writeFile("l.ini", QStringLiteral(
        "[ToolBar]\nDockedStVer=20090201\n"
        "[TBAR_INPUT]\nBtnCount=3\nBtnInfo001=POPUP_LINE\nBtnInfo002=POPUP_CIRC\nBtnInfo003=TBAR_SNAP\n"
        "[POPUP_LINE]\nBtnCount=2\nBtnInfo001=ID_LINE\nBtnInfo002=ID_CIRC_RC\n"
        "[TBAR_SNAP]\nBtnCount=1\nBtnInfo001=ID_CIRC_RC\n")));
    ASSERT_EQ(m_bar.Read(u"l.ini"), 1);
    const Buttons b = buttons(m_bar, 2);
    // POPUP_CIRC has no record and stays as it was read.
    EXPECT_EQ(b.commands, (QList<UINT>{kLine, 102, kCircle}));
    // The numbers 101 and 4 go into the top byte, giving 0x65000040 and 0x04000040, while the
    // unlinked button keeps style 0.
    EXPECT_EQ(b.styles, (QList<DWORD>{(kPopupLine << 24) | 0x40, 0, (4u << 24) | 0x40}));
    // Written back as the bars' names.
    m_bar.SetChangeState(1);
    ASSERT_EQ(m_bar.Write(u"l2.ini"), 1);
    EXPECT_EQ(value("l2.ini", u"TBAR_INPUT", u"BtnInfo001"), QStringLiteral("POPUP_LINE"));
    EXPECT_EQ(value("l2.ini", u"TBAR_INPUT", u"BtnInfo003"), QStringLiteral("TBAR_SNAP"));
}

TEST_F(CustTbarTest, ChangedMarkAndVersions) {
    ASSERT_TRUE(writeFile("ZilTInf.ini", QStringLiteral(
        "[ToolBar]\nDockedStVer=20090201\nBigSize=1\n[TBAR_EDIT]\nBtnCount=1\nBtnInfo001=ID_LINE\n")));
    ASSERT_EQ(m_bar.Read(), 1);
    // With the file gone, a write that should not happen would show itself by creating it again.
    ASSERT_TRUE(QFile::remove(path("ZilTInf.ini")));
    EXPECT_EQ(m_bar.Write(), 0);
    m_bar.SetButtonSize(1);
    // The setters compare before they store, so giving the same size, buttons and empty user list
    // again must leave the mark clear.
    m_bar.SetTbarButtonInf(1, {kLine}, {0}, {0});   // equal: no change
    m_bar.SetUserBarInfo(0, {}, {});
    EXPECT_EQ(m_bar.Write(), 0);
    EXPECT_FALSE(QFile::exists(path("ZilTInf.ini")));
    EXPECT_EQ(m_bar.Write(u"", 1, 0), 1);   // forced
    EXPECT_TRUE(QFile::exists(path("ZilTInf.ini")));
    // Only the image differs, from 0 to 3, which shows that images take part in the comparison
    // along with the commands.
    m_bar.SetTbarButtonInf(1, {kLine}, {0}, {3});
    EXPECT_EQ(m_bar.GetChangeState(), 1);
    EXPECT_EQ(m_bar.Write(), 1);
    EXPECT_EQ(value("ZilTInf.ini", u"TBAR_EDIT", u"BtnInfo001"), QStringLiteral("ID_LINE, 3"));
    m_bar.SetUserBarInfo(0, {20}, {QStringLiteral("a")});
    EXPECT_EQ(m_bar.GetChangeState(), 1);
    // Clearing the mark by hand separates the next two calls: the same name leaves it at 0, and a
    // change from "a" to "A" sets it, so names are compared with regard to case.
    m_bar.SetChangeState(0);
    m_bar.SetUserBarInfo(0, {20}, {QStringLiteral("a")});
    EXPECT_EQ(m_bar.GetChangeState(), 0);
    m_bar.SetUserBarInfo(0, {20}, {QStringLiteral("A")});
    EXPECT_EQ(m_bar.GetChangeState(), 1);
    EXPECT_EQ(m_bar.ReadButtonSize(), 1);

    // Another version: only the button size is taken, unless forced.
    ASSERT_TRUE(writeFile("v.ini", QStringLiteral(
        "[ToolBar]\nDockedStVer=1\nBigSize=0\nUsrToolBarCount=1\nUsrToolBarID1=30\nUsrToolBarName1=x\n"
        "[TBAR_SHOW]\nBtnCount=1\nBtnInfo001=ID_LINE\n")));
    CkProfileCustTbar t;
    t.SetIdInfo(&m_table);
    // Set to the opposite of the file's BigSize=0, so the value read below proves that the size
    // was taken although Read answers 0.
    t.SetButtonSize(1);
    EXPECT_EQ(t.Read(u"v.ini"), 0);
    EXPECT_EQ(t.GetButtonSize(), 0);
    EXPECT_EQ(t.GetTbarButtonInf(5, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(t.Read(u"v.ini", 1), 1);
    EXPECT_EQ(t.GetTbarButtonInf(5, nullptr, nullptr, nullptr), 1);
    // The version reported is that of the program's own format and not the 1 just read from the
    // file.
    EXPECT_EQ(t.GetVersion(), 20090201);

    // Without a table nothing is read or written.
    CkProfileCustTbar none;
    // The second argument forces past the version check but cannot replace the table, and the same
    // holds for the forced write.
    EXPECT_EQ(none.Read(u"v.ini", 1), 0);
    EXPECT_EQ(none.Write(u"none.ini", 1, 0), 0);
    EXPECT_FALSE(QFile::exists(path("none.ini")));
}

TEST_F(CustTbarTest, RemovingUserBars) {
    m_bar.SetUserBarInfo(0, {20}, {QStringLiteral("a")});
    m_bar.SetUserBarInfo(1, {120}, {QStringLiteral("p")});
    // Empty style and image lists are accepted beside a filled command list.
    m_bar.SetTbarButtonInf(1, {kLine}, {}, {});
    m_bar.SetTbarButtonInf(20, {kLine}, {}, {});
    m_bar.SetTbarButtonInf(120, {kLine}, {}, {});
    // Clears the list of user toolbars together with their button records. Pop-up bar 120 and the
    // built-in bar 1 must be untouched, and the pop-up counterpart below must likewise spare bar
    // 1.
    m_bar.RemoveAllUserTBar();
    QList<UINT> ids;
    QStringList names;
    EXPECT_EQ(m_bar.GetUserBarInfo(0, ids, names), 0);
    EXPECT_EQ(m_bar.GetTbarButtonInf(20, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(m_bar.GetTbarButtonInf(120, nullptr, nullptr, nullptr), 1);
    m_bar.RemoveAllUserPopup();
    EXPECT_EQ(m_bar.GetUserBarInfo(1, ids, names), 0);
    EXPECT_EQ(m_bar.GetTbarButtonInf(120, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(m_bar.GetTbarButtonInf(1, nullptr, nullptr, nullptr), 1);
}

TEST_F(CustTbarTest, ReadingAgainReplacesABarsButtons) {
    ASSERT_TRUE(writeFile("a.ini", QStringLiteral("[ToolBar]\n[TBAR_EDIT]\nBtnCount=1\nBtnInfo001=ID_LINE\n")));
    ASSERT_TRUE(writeFile("b.ini", QStringLiteral("[ToolBar]\n[TBAR_EDIT]\nBtnCount=1\nBtnInfo001=ID_CIRC_RC\n")));
    // Neither file has a DockedStVer entry, and a missing stamp does not stop the read as a
    // different one does.
    ASSERT_EQ(m_bar.Read(u"a.ini"), 1);
    ASSERT_EQ(m_bar.ReadUsrTBar(u"b.ini"), 1);   // a reset from another file
    // One command and not two: the second read replaces the list of the bar instead of adding to
    // it. ReadUsrTBar thus covers built-in bars such as TBAR_EDIT as well.
    EXPECT_EQ(buttons(m_bar, 1).commands, (QList<UINT>{kCircle}));
}

// The stored counts must not drive the work or the size of a list: looping to 1000000000 would
// stall, and 2147483647 is the largest 32-bit int, so adding 1 to it would overflow.
TEST_F(CustTbarTest, HostileCountsReadOnlyTheEntriesPresent) {
    ASSERT_TRUE(writeFile("h.ini", QStringLiteral(
        "[ToolBar]\nDockedStVer=20090201\nUsrToolBarCount=1000000000\nUsrToolBarID999=20\n"
        "UsrToolBarName999=far\nUsrPopupCount=2147483647\n"
        "[TBAR_EDIT]\nBtnCount=1000000000\nBtnInfo001=ID_LINE\n"
        "[TBAR_SNAP]\nBtnCount=2147483647\n")));
    ASSERT_EQ(m_bar.Read(u"h.ini"), 1);
    QList<UINT> ids;
    QStringList names;
    // Entry 999 is found although 1 to 998 do not exist, so a gap must not end the search.
    EXPECT_EQ(m_bar.GetUserBarInfo(0, ids, names), 1);
    EXPECT_EQ(buttons(m_bar, 1).commands, (QList<UINT>{kLine}));
    // A count without a single BtnInfo entry leaves no record for the bar.
    EXPECT_EQ(m_bar.GetTbarButtonInf(4, nullptr, nullptr, nullptr), 0);
}

TEST_F(CustTbarTest, DockStateStamp) {
    EXPECT_EQ(CkProfileCustTbar::GetCurSection(), QStringLiteral("ToolBar"));
    // An argument of 0 opens the dock state for reading, which needs a file with the current
    // stamp; 1 opens it for writing and creates the stamp.
    EXPECT_EQ(m_bar.BeginTbarDockInf(0), 0);   // no file yet
    EXPECT_EQ(m_bar.GetDockApp(), nullptr);
    ASSERT_EQ(m_bar.BeginTbarDockInf(1), 1);
    EXPECT_EQ(m_bar.GetDockStateFile(), path("ZilTStat.ini"));
    // The dock object exists only between a successful Begin and its End, so callers have to fetch
    // it in between and not keep it.
    EXPECT_NE(m_bar.GetDockApp(), nullptr);
    m_bar.EndTbarDockInf();
    EXPECT_EQ(m_bar.GetDockApp(), nullptr);
    EXPECT_EQ(plat::iniReadInt(path("ZilTStat.ini"), QStringLiteral("ToolBar"), QStringLiteral("DockedStVer"), 0),
              20090201u);
    EXPECT_EQ(m_bar.BeginTbarDockInf(0), 1);
    ASSERT_TRUE(plat::iniWriteString(path("ZilTStat.ini"), QStringLiteral("ToolBar"),
                                     QStringLiteral("DockedStVer"), QStringLiteral("20090101")));
    // The stamp must match exactly, so 20090101 is refused. The Begin before it succeeded and was
    // not ended, which makes the null below show that a refused one also drops an object still
    // open.
    EXPECT_EQ(m_bar.BeginTbarDockInf(0), 0);
    EXPECT_EQ(m_bar.GetDockApp(), nullptr);
}

} // namespace
