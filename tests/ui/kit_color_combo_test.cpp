// The colour combo: its entries, the process-wide used-colour list kept in "TvColr.ini", the
// colour picker through the modal hook, KWM_OCTRLMCOLOR and DDX_CBColor, and mode 1.

#include "db/draw/kui.h"
#include "tests/ui/kit_combo_support.h"
#include "tests/ui/kit_dialog_support.h"
#include "ui/dialogs/sel_color_dialog.h"
#include "ui/kit/color_combo.h"
#include "ui/kit/sys_color.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/profile_color.h"
#include "ui/settings/ui_paths.h"

#include <QFile>

#include <array>
#include <vector>

namespace {

using namespace Qt::Literals::StringLiterals;
using combotest::keepPicture;

constexpr int kColorCombo = 520;

// A direct colour as the combo makes one.
MCOLOR direct(COLORREF rgb) {
    MCOLOR c;
    c.setRgb(rgb, 0, 1);
    return c;
}

// The used-colour list belongs to the process and not to a combo, so each test has to start and
// end with an empty one, which is then loaded again on its first use. The profile it is loaded
// from lives under the temporary home, so what one test stores cannot reach the next test or the
// user's own settings.
class ColorComboTest : public combotest::ComboTest {
protected:
    void SetUp() override {
        ziluiResetForTests();
        CkColorComboBox::_ResetUsedColor();
        ComboTest::SetUp();
    }
    void TearDown() override {
        // The base goes first because a combo writes the used colours back when it is destroyed. A
        // reset before that point could be undone by a combo that is still alive.
        ComboTest::TearDown();
        CkColorComboBox::_ResetUsedColor();
        ziluiResetForTests();
    }
    CkColorComboBox* addColor(int mode = 0) {
        // The combo has to be in the host before Initialize runs, as a combo without a window
        // stays empty.
        auto* c = host->add<CkColorComboBox>(kColorCombo);
        c->Initialize(mode);
        return c;
    }
    // The item words identify the entries whatever their position, so one comparison checks both
    // the content and the order of the list.
    static std::vector<quintptr> itemData(CkColorComboBox* c) {
        std::vector<quintptr> data;
        for (int i = 0; i < c->GetCount(); ++i)
            data.push_back(c->GetItemData(i));
        return data;
    }
    // The used colours as the list holds them now.
    static std::vector<MCOLOR> usedColours() {
        std::vector<MCOLOR> used;
        for (int j = 0; j < CkColorComboBox::_GetUsedColorNum(); ++j)
            used.push_back(CkColorComboBox::_GetUsedColor(j));
        return used;
    }

    tvtest::ScopedTempHome m_home;
};

TEST_F(ColorComboTest, TheListHoldsSixteenColoursTheUsedColoursAndThePicker) {
    CkColorComboBox* c = addColor();
    std::vector<quintptr> expected;
    // Words 0 to 15 are the palette entries, 403 to 410 the used colours and 401 the picker, which
    // makes 16 + 8 + 1 = 25 entries.
    for (quintptr i = 0; i < 16; ++i)
        expected.push_back(i);
    for (quintptr j = 0; j < 8; ++j)
        expected.push_back(403 + j);
    expected.push_back(401);
    EXPECT_EQ(itemData(c), expected);
    // The defaults of a profile without a list.
    const std::array<int, 8> defaults{9, 249, 250, 251, 252, 253, 254, 255};
    for (int j = 0; j < 8; ++j)
        EXPECT_EQ(c->GetMColor(403 + j), MCOLOR(defaults[size_t(j)]));
    // Word i stands for colour i + 1 up to word 7 and for colour i + 248 from word 8 on: 7 gives
    // 8, 8 gives 256 and 15 gives 263.
    EXPECT_EQ(c->GetMColor(0), MCOLOR(1));
    EXPECT_EQ(c->GetMColor(7), MCOLOR(8));
    EXPECT_EQ(c->GetMColor(8), MCOLOR(256));
    EXPECT_EQ(c->GetMColor(15), MCOLOR(263));
    EXPECT_TRUE(CkColorComboBox::IsUndefColor(c->GetMColor())) << "no colour before one is set";
}

TEST_F(ColorComboTest, AColourInNoEntryGetsItsOwnEntryBeforeThePickerUntilAListedOneIsSet) {
    CkColorComboBox* c = addColor();
    c->SetMColor(MCOLOR(100));
    // The 25 standard entries and one more. The new entry with word 402 takes position 24, where
    // the picker was, and the picker moves on to 25.
    ASSERT_EQ(c->GetCount(), 26);
    EXPECT_EQ(c->GetItemData(24), 402u);
    EXPECT_EQ(c->GetItemData(25), 401u);
    EXPECT_EQ(c->GetCurSel(), 24);
    EXPECT_EQ(c->GetMColor(402), MCOLOR(100));
    c->SetMColor(MCOLOR(101));
    EXPECT_EQ(c->GetCount(), 26) << "one entry for the current colour";
    EXPECT_EQ(c->GetCurSel(), 24);
    // Colour 3 is listed at position 2, so entry 402 is no longer needed. It is removed and the
    // picker is back at position 24.
    c->SetMColor(MCOLOR(3));
    EXPECT_EQ(c->GetCount(), 25);
    EXPECT_EQ(c->GetCurSel(), 2);
    EXPECT_EQ(c->GetItemData(24), 401u);
}

TEST_F(ColorComboTest, EveryColourSelectsTheEntryThatShowsIt) {
    CkColorComboBox* c = addColor();
    struct Case {
        MCOLOR colour;
        int position;
    };
    // Positions follow from the list's order. Extended colour 262 is at 8 + (262 - 256) = 14, and
    // the used colours start at 16, so the last of the eight is at 23.
    const Case cases[] = {
        {MCOLOR(1), 0},
        {MCOLOR(8), 7},
        {MCOLOR(256), 8},
        {MCOLOR(262), 14},
        {MCOLOR(263), 15},                          // by its colour value
        {direct(CKUi::sm_rgbs[3]), 3},              // a direct colour equal to pen colour 4
        {direct(CKUi::sm_rgbs[258]), 11},           // and to extended colour 259
        {MCOLOR(9), 16},                            // used colour 0
        {MCOLOR(255), 23},                          // used colour 7
        {CkColorComboBox::UndefColor(), CB_ERR},    // nothing
    };
    // One combo runs through all cases, so each colour is set on top of the previous one. The
    // count of 25 at every step shows that none of them creates an entry 402, not even the
    // undefined colour.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.colour.m_wIndex);
        c->SetMColor(k.colour);
        EXPECT_EQ(c->GetCurSel(), k.position);
        EXPECT_EQ(c->GetMColor(), k.colour);
        EXPECT_EQ(c->GetCount(), 25);
    }
}

TEST_F(ColorComboTest, TheUsedColourListAddsNewColoursAndDropsTheOldest) {
    // No combo exists yet. Asking for the number is what loads the list after the reset in SetUp.
    EXPECT_EQ(CkColorComboBox::_GetUsedColorNum(), 8) << "loading fills all eight";
    EXPECT_EQ(CkColorComboBox::_AddUsedColor(MCOLOR(3), 0), 2) << "a listed colour is not added";
    // The result is the colour's position in a combo of the given mode, not its index in the list.
    // Colour 250 is used colour 2 by default, so mode 0 gives 16 + 2 = 18.
    EXPECT_EQ(CkColorComboBox::_AddUsedColor(MCOLOR(250), 0), 18);
    const std::vector<MCOLOR> before = usedColours();
    // The list is full, so used colour 0 is dropped, the others move down by one and 77 becomes
    // used colour 7, at position 16 + 7 = 23.
    EXPECT_EQ(CkColorComboBox::_AddUsedColor(MCOLOR(77), 0), 23);
    std::vector<MCOLOR> after(before.begin() + 1, before.end());
    after.push_back(MCOLOR(77));
    EXPECT_EQ(usedColours(), after);
    // Both modes share the one list, so this call shifts it once more. Only the offset differs: 8
    // + 7 = 15.
    EXPECT_EQ(CkColorComboBox::_AddUsedColor(MCOLOR(78), 1), 15) << "mode 1 counts eight entries";
    EXPECT_TRUE(CkColorComboBox::IsUndefColor(CkColorComboBox::_GetUsedColor(8)));
    EXPECT_TRUE(CkColorComboBox::IsUndefColor(CkColorComboBox::_GetUsedColor(-1)));
}

TEST_F(ColorComboTest, TheUsedColoursComeFromTheProfileAndAreWrittenBackWhenAComboGoes) {
    const COLORREF stored[3] = {MCOLOR(40).iniOut(), direct(RGB(1, 2, 3)).iniOut(), MCOLOR(257).iniOut()};
    // The profile has to be written before the first combo is made, because the list is read once
    // on first use and then kept in memory.
    ASSERT_EQ(CkProfileColor().WriteExtColor(stored, 3), 1);
    CkColorComboBox* c = addColor();
    EXPECT_EQ(c->GetMColor(403), MCOLOR(40)) << "the first combo of a run shows the stored colours";
    EXPECT_EQ(c->GetMColor(404).Rgb(0), RGB(1, 2, 3));
    EXPECT_EQ(c->GetMColor(405), MCOLOR(257));
    // Defaults fill by position and do not start over: used colour 3 is the fourth default, 251,
    // and not the first one, 9.
    EXPECT_EQ(c->GetMColor(406), MCOLOR(251)) << "the defaults fill the rest";
    CkColorComboBox::_AddUsedColor(MCOLOR(99), 0);
    // Adding 99 changed only the list in memory. Destroying the combo is the step that writes it,
    // so the profile can be read back only after this line.
    delete c;
    COLORREF read[8] = {};
    ASSERT_EQ(CkProfileColor().ReadExtColor(read, 8), 8);
    const std::vector<MCOLOR> used = usedColours();
    for (int j = 0; j < 8; ++j)
        EXPECT_EQ(read[j], used[size_t(j)].iniOut()) << j;
    EXPECT_EQ(used.back(), MCOLOR(99));
    // The next run starts from what was written.
    CkColorComboBox::_ResetUsedColor();
    // The reset forgets the list in memory, so 99 can only come from the profile here.
    EXPECT_EQ(CkColorComboBox::_GetUsedColor(7), MCOLOR(99));
}

TEST_F(ColorComboTest, ACancelledPickerPutsTheSelectionBackUnseenByTheParent) {
    CkColorComboBox* c = addColor();
    c->SetMColor(MCOLOR(5));
    showActive();
    // The hook answers in place of a user: it receives the dialog that would be shown, and its
    // return value is the dialog's result. The checks inside use EXPECT, since gtest's ASSERT
    // macros need a function that returns void.
    combotest::ModalAnswer answer([](const plat::ModalDialogRequest& r) {
        auto* picker = dynamic_cast<CDlgSelColor*>(r.dialog);
        EXPECT_NE(picker, nullptr);
        if (picker) {
            EXPECT_EQ(picker->GetMColor(), MCOLOR(5)) << "the picker starts from the current colour";
        }
        return IDCANCEL;
    });
    c->setFocus();
    QTest::keyClick(c, Qt::Key_End); // the last entry: "色選択..."
    EXPECT_EQ(answer.requests, std::vector<UINT>{CDlgSelColor::IDD});
    EXPECT_EQ(c->GetCurSel(), 4);
    EXPECT_EQ(c->GetMColor(), MCOLOR(5));
    // A posted notification would still be in the queue at this point. The events have to run
    // first, or the count of 0 would prove nothing.
    QCoreApplication::processEvents();
    EXPECT_EQ(commandCount(kColorCombo, CBN_SELCHANGE), 0);
}

TEST_F(ColorComboTest, AConfirmedPickerAddsTheNewColourLastAndPostsTheChange) {
    CkColorComboBox* c = addColor();
    c->SetMColor(MCOLOR(5));
    showActive();
    const std::vector<MCOLOR> before = usedColours();
    // The picker gives palette indexes (a direct colour comes back as its index).
    const MCOLOR chosen = MCOLOR(direct(RGB(12, 34, 56)).Index(0));
    combotest::ModalAnswer answer([&](const plat::ModalDialogRequest& r) {
        if (auto* picker = dynamic_cast<CDlgSelColor*>(r.dialog)) picker->SetMColor(chosen);
        return IDOK;
    });
    // Position 24 is the picker, as colour 5 is a listed one and there is no entry 402.
    combotest::clickListEntry(c, 24);
    EXPECT_EQ(answer.requests.size(), 1u);
    std::vector<MCOLOR> after(before.begin() + 1, before.end());
    after.push_back(chosen);
    EXPECT_EQ(usedColours(), after) << "the oldest used colour dropped, the new one last";
    EXPECT_EQ(c->GetCurSel(), 23);
    EXPECT_EQ(c->GetMColor(), chosen);
    EXPECT_EQ(c->GetCount(), 25);
    EXPECT_EQ(commandCount(kColorCombo, CBN_SELCHANGE), 1) << "the combo's own notification";
    // This looks at the queue without emptying it, so it has to come before processEvents, which
    // delivers the posted message and raises the count to 2.
    EXPECT_EQ(tvui::PostedMessageCount(host.get(), WM_COMMAND), 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(commandCount(kColorCombo, CBN_SELCHANGE), 2) << "and the posted one";
    // A colour that is listed already is not added again.
    answer.requests.clear();
    const MCOLOR listed = MCOLOR(6);
    // The second hook takes over while the first one still exists. It hands back colour 6, which
    // is listed at position 5, so the used colours must stay as they were.
    combotest::ModalAnswer again([&](const plat::ModalDialogRequest& r) {
        if (auto* picker = dynamic_cast<CDlgSelColor*>(r.dialog)) picker->SetMColor(listed);
        return IDOK;
    });
    combotest::clickListEntry(c, 24);
    EXPECT_EQ(usedColours(), after);
    EXPECT_EQ(c->GetCurSel(), 5);
}

TEST_F(ColorComboTest, APickerClosedWithoutAButtonCancels) {
    CDlgSelColor picker;
    picker.SetMColor(MCOLOR(7));
    combotest::ModalAnswer answer([](const plat::ModalDialogRequest&) { return 0; });
    // The hook's 0 stands for a dialog that ended without a button. DoModal turns it into
    // IDCANCEL, so callers need to handle just one kind of refusal, and the colour set before is
    // kept.
    EXPECT_EQ(picker.DoModal(), IDCANCEL);
    EXPECT_EQ(picker.GetMColor(), MCOLOR(7));
    EXPECT_EQ(picker.windowTitle(), u"色選択"_s);
}

TEST_F(ColorComboTest, ChoosingAnEntryMakesItsColourCurrent) {
    CkColorComboBox* c = addColor();
    c->SetMColor(MCOLOR(100));
    showActive();
    // Position 9 is extended colour 248 + 9 = 257. The extra entry for colour 100 sits behind it
    // at 24, so removing it does not move the chosen entry.
    combotest::clickListEntry(c, 9);
    EXPECT_EQ(c->GetMColor(), MCOLOR(257));
    EXPECT_EQ(c->GetCount(), 25) << "item 402 goes when a listed colour is chosen";
    EXPECT_EQ(commandCount(kColorCombo, CBN_SELCHANGE), 1);
    // CB_SETCURSEL of a palette position sets the colour as well.
    EXPECT_EQ(c->SetCurSel(2), 2);
    EXPECT_EQ(c->GetMColor(), MCOLOR(3));
}

TEST_F(ColorComboTest, OctrlMColorAnswersThePreviousColourAndSelectsTheNewOne) {
    CkColorComboBox* c = addColor();
    c->SetMColor(MCOLOR(3));
    // The colour travels in its iniOut form in both directions. The answer is the colour held
    // before the call, so the next message has to answer with colour 6.
    EXPECT_EQ(tvui::SendMessage(c, KWM_OCTRLMCOLOR, 1, LPARAM(MCOLOR(6).iniOut())), LRESULT(MCOLOR(3).iniOut()));
    EXPECT_EQ(c->GetCurSel(), 5);
    EXPECT_EQ(tvui::SendMessage(c, KWM_OCTRLMCOLOR, 0, 0), LRESULT(MCOLOR(6).iniOut()));
    // A dialog exchanges the colour the same way.
    kittest::TestDialog dialog;
    CkColorComboBox* inDialog = nullptr;
    MCOLOR value(258);
    dialog.build = [&](kittest::TestDialog* d) { inDialog = kittest::addCtrl<CkColorComboBox>(d, kColorCombo); };
    dialog.exchange = [&](CDataExchange* pDX) { dialog.DDX_CBColor(pDX, kColorCombo, value); };
    // The control is built by hand because Initialize needs it before the first exchange.
    // UpdateData(FALSE) then carries value to the combo, and UpdateData(TRUE) brings the combo's
    // colour back.
    dialog.build(&dialog);
    inDialog->Initialize(0);
    dialog.UpdateData(FALSE);
    // Extended colour 258 is at 8 + (258 - 256) = 10.
    EXPECT_EQ(inDialog->GetCurSel(), 10);
    inDialog->SetMColor(MCOLOR(250));
    dialog.UpdateData(TRUE);
    EXPECT_EQ(value, MCOLOR(250));
}

TEST_F(ColorComboTest, ModeOneOffersTheConstructionLineColoursOnly) {
    CkColorComboBox* c = addColor(1);
    // Mode 1 has neither used colours nor a picker, so positions and item words are the same here.
    ASSERT_EQ(c->GetCount(), 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(c->GetItemData(i), quintptr(i));
        EXPECT_EQ(c->GetMColor(i).Rgb(0), CKUi::sm_rgbCxs[size_t(i)]) << i;
    }
    c->SetMColor(direct(CKUi::sm_rgbCxs[3]));
    EXPECT_EQ(c->GetCurSel(), 3);
    EXPECT_EQ(c->GetCount(), 8);
    // A used colour is found in the list but has no entry here.
    c->SetMColor(MCOLOR(250));
    EXPECT_EQ(c->GetCurSel(), CB_ERR);
    EXPECT_EQ(CkColorComboBox::_FindUsedColor(MCOLOR(250), 1), 18);
    // In mode 0 an unlisted colour gets an entry of its own. Mode 1 adds none, so nothing is
    // selected and the count stays at 8.
    c->SetMColor(direct(RGB(1, 1, 1)));
    EXPECT_EQ(c->GetCurSel(), CB_ERR);
    EXPECT_EQ(c->GetCount(), 8);
}

TEST_F(ColorComboTest, ACallersTableIsMatchedByColourValue) {
    // The first colour is also pen colour 6 of the palette.
    const COLORREF table[3] = {CKUi::sm_rgbs[5], RGB(0, 20, 0), RGB(0, 0, 30)};
    auto* c = host->add<CkColorComboBox>(kColorCombo);
    // With a table the first argument is the number of its entries, which are addressed by 0 to 2.
    // Word 3 is past the end and gives the undefined colour.
    c->Initialize(3, table);
    ASSERT_EQ(c->GetCount(), 3);
    EXPECT_EQ(c->GetMColor(1).Rgb(0), RGB(0, 20, 0));
    EXPECT_TRUE(CkColorComboBox::IsUndefColor(c->GetMColor(3)));
    c->SetMColor(direct(RGB(0, 0, 30)));
    EXPECT_EQ(c->GetCurSel(), 2);
    c->SetMColor(MCOLOR(1));
    EXPECT_EQ(c->GetCurSel(), CB_ERR);
    // Opening the list keeps the table's entry, though the colour has a palette position too.
    c->SetMColor(direct(CKUi::sm_rgbs[5]));
    // The same colour is at position 5 in the palette but at 0 in this table. Opening and closing
    // the list must not replace the one with the other.
    EXPECT_EQ(c->GetCurSel(), 0);
    c->showPopup();
    c->hidePopup();
    EXPECT_EQ(c->GetCount(), 3);
    EXPECT_EQ(c->GetCurSel(), 0);
}

TEST_F(ColorComboTest, AComboWithoutAWindowDoesNothing) {
    // This combo is never added to a host. Each call has to leave it empty, with no colour and no
    // selection.
    CkColorComboBox loose;
    loose.Initialize(0);
    EXPECT_EQ(loose.GetCount(), 0);
    loose.SetMColor(MCOLOR(3));
    EXPECT_TRUE(CkColorComboBox::IsUndefColor(loose.GetMColor()));
    EXPECT_EQ(loose.GetCurSel(), CB_ERR);
}

TEST_F(ColorComboTest, EntriesShowSwatchesAndNumbers) {
    CkColorComboBox* c = addColor();
    c->resize(180, c->sizeHint().height());
    // Colour 100 is not listed, so its entry is at 24 and the picker at 25 in the checks below.
    c->SetMColor(MCOLOR(100));
    EXPECT_TRUE(combotest::drawnTexts(c, 2).isEmpty()) << "pen colours have no text";
    EXPECT_EQ(combotest::drawnTexts(c, 24), QStringList{u"色  100"_s});
    EXPECT_EQ(combotest::drawnTexts(c, 16), QStringList{u"色   9"_s});
    EXPECT_EQ(combotest::drawnTexts(c, 25), QStringList{u"色選択..."_s});
    showActive();
    const QImage field = keepPicture(c, u"kit_color_combo_field.png"_s);
    const QRect swatch = c->SelectionFieldRect().adjusted(3, 2, -3, -2);
    // The probe is half the swatch's height in from its left edge, which keeps it clear of the
    // frame and of the number further right.
    EXPECT_EQ(field.pixelColor(swatch.left() + swatch.height() / 2, swatch.center().y()),
              tvui::toQColor(MCOLOR(100).Rgb(0)));
    c->showPopup();
    keepPicture(c->view(), u"kit_color_combo_list.png"_s);
    c->hidePopup();
    c->SetMColor(MCOLOR(2));
    c->SetUndefState(TRUE);
    const QImage undefined = keepPicture(c, u"kit_color_combo_undefined.png"_s);
    // One pixel in from the corner lies outside the swatch, which is inset by 3 and 2, so this
    // probes the background and the next check the middle.
    EXPECT_EQ(undefined.pixelColor(c->SelectionFieldRect().topLeft() + QPoint(1, 1)), QColor(128, 128, 128));
    // A mixed value shows no swatch of the colour held underneath.
    EXPECT_EQ(undefined.pixelColor(c->SelectionFieldRect().center()), QColor(128, 128, 128));
}

} // namespace
