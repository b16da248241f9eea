// The drag-menu file: arms read by command name, empty and unknown places, short arms.

#include "tests/ui/settings_test_env.h"

#include "ui/kit/frame_ids.h"
#include "ui/settings/pfile.h"
#include "ui/settings/profile_drag_menu.h"
#include "ui/settings/profile_id_info.h"

namespace {

using tvtest::SettingsTest;
using tvtest::utf16File;
using tvtest::writeBytes;

constexpr UINT E = CkProfileDragMenu::kEmpty;
constexpr int kTop = CkProfileDragMenu::kArmTop, kBottom = CkProfileDragMenu::kArmBottom,
              kRight = CkProfileDragMenu::kArmRight, kLeft = CkProfileDragMenu::kArmLeft;

// The fixture fills the command-name table but hands it to no menu object. Each test calls
// SetIdInfo itself, and that call also loads the drag-menu file, so a file a test needs must be
// written before it.
class DragMenuTest : public SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        m_table.Initial();
    }
    QString path() const { return Zilui_GetStylePath() + QStringLiteral("ZilDragM.ini"); }
    // The list starts with three dummy identifiers, so an empty result shows that GetCmdId cleared
    // it for an unknown code and did not just leave it alone.
    static QList<UINT> arm(const CkProfileDragMenu& d, int code) {
        QList<UINT> ids{1, 2, 3};
        d.GetCmdId(code, &ids);
        return ids;
    }

    CkProfileIdInfo m_table;
};

TEST_F(DragMenuTest, ReadsArmsByName) {
    ASSERT_TRUE(writeBytes(path(), utf16File(QStringLiteral(
        "[MenuTop]\nCommand0=ID_FILE_NEW\nCommand1=\nCommand2=NO_SUCH\nCommand9=id_line\n"
        "[MenuBottom]\nCommand0=ID_CIRC_RC\n[MenuRight]\nCommand5=ID_FILE_OPEN\n"))));
    CkProfileDragMenu d;
    d.SetIdInfo(&m_table);
    // The digit in the key picks the place. Command1 is blank and Command3 to Command8 are absent,
    // and both cases give kEmpty, while NO_SUCH gives UINT(-1). Names match without regard to
    // case, so id_line becomes 1092 in place 9.
    EXPECT_EQ(arm(d, kTop), (QList<UINT>{ID_FILE_NEW, E, UINT(-1), E, E, E, E, E, E, 1092}));
    EXPECT_EQ(arm(d, kBottom), (QList<UINT>{1101, E, E, E, E, E, E, E, E, E}));
    EXPECT_EQ(arm(d, kRight), (QList<UINT>{E, E, E, E, E, ID_FILE_OPEN, E, E, E, E}));
    EXPECT_EQ(arm(d, kLeft), QList<UINT>(10, E));   // no "MenuLeft"
    EXPECT_TRUE(arm(d, -9).isEmpty());
    EXPECT_TRUE(arm(d, -4).isEmpty());

    // The unknown name comes back as an empty value.
    ASSERT_EQ(d.Write(), 1);
    CkPFile f(u"ZilDragM.ini");
    ASSERT_EQ(f.ReadData(), 1);
    EXPECT_EQ(f.GetString(u"MenuTop", u"Command0", u"-"), QStringLiteral("ID_FILE_NEW"));
    EXPECT_EQ(f.GetString(u"MenuTop", u"Command2", u"-"), QStringLiteral(""));
    // Names are written in the table's own spelling, so the lower-case id_line of the input comes
    // back in capitals.
    EXPECT_EQ(f.GetString(u"MenuTop", u"Command9", u"-"), QStringLiteral("ID_LINE"));
    // The default "-" tells a key stored with an empty value from a missing one. Here the key
    // exists, although the input had no MenuLeft section.
    EXPECT_EQ(f.GetString(u"MenuLeft", u"Command9", u"-"), QStringLiteral(""));
    QStringList sections;
    f.GetAllSection(sections);
    EXPECT_EQ(sections, (QStringList{"MenuTop", "MenuBottom", "MenuRight", "MenuLeft"}));
}

TEST_F(DragMenuTest, ShortAndLongArmsAreWrittenAsTenPlaces) {
    CkProfileDragMenu d;
    d.SetIdInfo(&m_table);   // no file: every arm ten empty places
    EXPECT_EQ(arm(d, kTop), QList<UINT>(10, E));
    const QList<UINT> shortArm{ID_FILE_NEW};
    const QList<UINT> empty;
    // Places 0 to 10 hold 1092 and place 11 holds 1101, so a cut at the wrong end would let 1101
    // show up in the result.
    QList<UINT> longArm(12, 1092);
    longArm[11] = 1101;
    d.SetCmdId(kTop, &shortArm);
    d.SetCmdId(kBottom, &empty);
    d.SetCmdId(kRight, &longArm);
    d.SetCmdId(-9, &shortArm);   // no arm
    // In memory the arm keeps its single entry. The ten places appear only after the trip through
    // the file.
    EXPECT_EQ(arm(d, kTop), shortArm);
    ASSERT_EQ(d.Write(), 1);

    CkProfileDragMenu back;
    back.SetIdInfo(&m_table);
    EXPECT_EQ(arm(back, kTop), (QList<UINT>{ID_FILE_NEW, E, E, E, E, E, E, E, E, E}));
    EXPECT_EQ(arm(back, kBottom), QList<UINT>(10, E));
    EXPECT_EQ(arm(back, kRight), QList<UINT>(10, 1092));   // places beyond 9 are not stored
    EXPECT_EQ(arm(back, kLeft), QList<UINT>(10, E));
}

TEST_F(DragMenuTest, WithoutTableNothingIsReadOrWritten) {
    ASSERT_TRUE(writeBytes(path(), utf16File(QStringLiteral("[MenuTop]\nCommand0=ID_FILE_NEW\n"))));
    CkProfileDragMenu d;
    EXPECT_EQ(d.IsShow(), 0);
    EXPECT_EQ(d.GetHeight(), 50);
    EXPECT_EQ(d.IsWidthType(), 0);
    EXPECT_EQ(d.GetSepWidth(), 0);
    EXPECT_EQ(d.GetEbableRate(), 50);
    EXPECT_TRUE(arm(d, kTop).isEmpty());
    // Read reports failure without a table, yet it still leaves the arm with ten empty places
    // instead of none.
    EXPECT_EQ(d.Read(), 0);
    EXPECT_EQ(arm(d, kTop), QList<UINT>(10, E));
    // The file is removed first, so its absence afterwards shows that Write created nothing.
    ASSERT_TRUE(QFile::remove(path()));
    EXPECT_EQ(d.Write(), 0);
    EXPECT_FALSE(QFile::exists(path()));
}

} // namespace
