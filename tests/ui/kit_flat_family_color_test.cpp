// The colour button: its menu in palette and table mode, the current colour's extra item, the
// picker behind "色選択..." and the used-colour list shared with the colour combo, selection by
// index and KWM_OCTRLMCOLOR, and the face's swatch and number. Menus are chosen with real clicks.

#include "db/draw/kui.h"
#include "platform/dialogs.h"
#include "platform/key_state.h"
#include "tests/support/test_env.h"
#include "tests/ui/kit_combo_support.h"
#include "tests/ui/kit_flat_support.h"
#include "ui/dialogs/sel_color_dialog.h"
#include "ui/kit/color_combo.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/ctrl_msg.h"
#include "ui/kit/or_btn_family.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/ui_paths.h"

#include <QAction>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace tvtest;

// Makes a colour from an RGB value, in contrast to MCOLOR(n), which the tests use for palette
// number n. Where a test needs the matching palette number it asks with Index(0).
MCOLOR directColour(COLORREF rgb) {
    MCOLOR c;
    c.setRgb(rgb, 0, 1);
    return c;
}

// The commands are listed in menu order, so comparing two lists checks the sequence of the items
// as well as their ids.
std::vector<int> commandsOf(const QMenu* m) {
    std::vector<int> ids;
    for (const QAction* a : m->actions()) ids.push_back(tvui::GetDlgCtrlID(a));
    return ids;
}

// Sixteen palette colours are followed by eight used colours, then the optional current colour,
// then the picker. The picker is therefore at position 24, or at 25 when the current colour has
// its own item.
std::vector<int> paletteCommands(bool withCurrent) {
    std::vector<int> ids;
    for (int i = 0; i < 16; ++i) ids.push_back(100 + i);
    for (int j = 0; j < 8; ++j) ids.push_back(503 + j);
    if (withCurrent) ids.push_back(502);
    ids.push_back(501);
    return ids;
}

class ColorButton : public ::testing::Test {
protected:
    void SetUp() override {
        ziluiResetForTests();
        // The used-colour list is static and shared by all buttons and combos, so it would carry
        // colours from one test into the next.
        CkColorComboBox::_ResetUsedColor();
        cursorAway();
        plat::clearKeyState();
        bar.show();
        btn = new CorBtnColor;
        btn->Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 60, 36), &bar, 730);
    }
    void TearDown() override {
        // The button goes first because its destructor saves the used colours; resetting before
        // that would let this test's list come back. After a test that has already deleted the
        // button the pointer is null and this does nothing.
        delete btn;
        CkColorComboBox::_ResetUsedColor();
        ziluiResetForTests();
    }
    // Opens the menu with a click and clicks the item with the command (0: Escape).
    void choose(int command, const char* png = nullptr) {
        // The answer has to be registered before the click, since the checks after the click
        // expect the menu to have been dealt with already.
        whenShown<CorMenuColor>([command, png](CorMenuColor* m) {
            if (png) m->grab().save(artifactPath(png));
            for (QAction* a : m->actions())
                if (tvui::GetDlgCtrlID(a) == command) {
                    const QPoint at = m->actionGeometry(a).center();
                    QTest::mouseMove(m, at);
                    QTest::mouseClick(m, Qt::LeftButton, {}, at);
                    return;
                }
            // Reached when no item carries the command. The value 0 matches none, so it dismisses
            // the menu.
            QTest::keyClick(m, Qt::Key_Escape);
        });
        QTest::mouseClick(btn, Qt::LeftButton, {}, QPoint(10, btn->height() / 2));
        // The menu lock is ended by hand instead of waiting for its timer, so that the next click
        // can open the menu again.
        btn->FireTimer(OR2_TIMER_MENULOCK);
    }
    std::vector<HostBar::Note> posted() {
        // Notifications are posted, so they must be delivered before the list is read. The list is
        // never cleared, and the counts in a test therefore add up over its choices.
        QCoreApplication::sendPostedEvents();
        return bar.seen;
    }
    static std::vector<MCOLOR> usedColours() {
        std::vector<MCOLOR> used;
        for (int j = 0; j < CkColorComboBox::_GetUsedColorNum(); ++j) used.push_back(CkColorComboBox::_GetUsedColor(j));
        return used;
    }

    // Members are destroyed in reverse order, so the temporary home outlives the bar, and it still
    // exists when TearDown deletes the button.
    ScopedTempHome home;
    HostBar bar;
    CorBtnColor* btn = nullptr;
};

TEST_F(ColorButton, PaletteMenuOffersSixteenColoursTheUsedColoursAndThePicker) {
    EXPECT_EQ(btn->GetMColor(), CkColorComboBox::UndefColor());
    // An index has a meaning only after SetColorInf() has set up the lists; until then any
    // position answers with the undefined colour.
    EXPECT_EQ(btn->GetMColor(3), CkColorComboBox::UndefColor()) << "no menu yet";
    btn->SetColorInf(0);
    EXPECT_EQ(commandsOf(btn->GetMenu()), paletteCommands(false));
    EXPECT_EQ(btn->GetItemCount(), 25);
    // The colours of the list positions: pens, extended colours, used colours, the picker's.
    EXPECT_EQ(btn->GetMColor(0), MCOLOR(1));
    EXPECT_EQ(btn->GetMColor(15), MCOLOR(263));
    EXPECT_EQ(btn->GetMColor(16), MCOLOR(9));
    EXPECT_EQ(btn->GetMColor(23), MCOLOR(255));
    EXPECT_EQ(btn->GetMColor(401).Rgb(0), COLORREF(0xFFFF80));
    // Indexes from 403 on address the used colours directly, whatever the menu layout: 403 is the
    // first, 9, and 404 the second, 249.
    EXPECT_EQ(btn->GetMColor(403 + 1), MCOLOR(249));

    // A real click on the sixth colour.
    btn->SetMColor(MCOLOR(2));
    choose(105, "flat_family_color_menu.png");
    EXPECT_EQ(btn->GetCurSel(), 5);
    EXPECT_EQ(btn->GetMColor(), MCOLOR(6));
    auto notes = posted();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].id, 730u);
    EXPECT_EQ(notes[0].code, OR2N_COMMAND);
    // A used colour through its command 503 + i.
    choose(503 + 2);
    // Command 505 is the third used colour, and the used colours start at position 16, so the
    // selection is 16 + 2 = 18.
    EXPECT_EQ(btn->GetCurSel(), 18);
    EXPECT_EQ(btn->GetMColor(), MCOLOR(250));
    EXPECT_EQ(posted().size(), 2u);
    // Dismissed: nothing.
    choose(0);
    EXPECT_EQ(btn->GetCurSel(), 18);
    EXPECT_EQ(posted().size(), 2u);

    // The colour-set switch lists eight colours; the used colours follow them.
    btn->SetColorInf(1);
    EXPECT_EQ(btn->GetItemCount(), 8 + 8 + 1);
    btn->SetMColor(MCOLOR(254));
    // With only eight colours in front, the used colours start at position 8 instead of 16. Colour
    // 254 is the seventh of them, hence 8 + 6 = 14.
    EXPECT_EQ(btn->GetCurSel(), 8 + 6);
    EXPECT_EQ(btn->GetMColor(8 + 6), MCOLOR(254));
}

TEST_F(ColorButton, ACurrentColourInNoListGetsItsOwnItemUntilListedAgain) {
    btn->SetColorInf(0);
    // Colour 100 is neither among the sixteen nor among the used colours, so it gets the extra
    // item at position 24, and the picker moves to 25.
    btn->SetMColor(MCOLOR(100));
    EXPECT_EQ(btn->GetCurSel(), 24);
    EXPECT_EQ(btn->GetItemCount(), 26);
    std::vector<int> shown;
    whenShown<CorMenuColor>([&](CorMenuColor* m) {
        shown = commandsOf(m);
        EXPECT_TRUE(m->actions()[24]->isChecked());
        const QImage img = m->grab().toImage();
        img.save(artifactPath("flat_family_color_current.png"));
        // Item 502: a swatch of the current colour; 501: the picker's red, green and blue squares.
        const QRect current = m->actionGeometry(m->actions()[24]), picker = m->actionGeometry(m->actions()[25]);
        // The swatch is a square at the left of the item, so half the item height from the left
        // edge is its centre.
        EXPECT_EQ(at(img, current.left() + current.height() / 2, current.center().y()), MCOLOR(100).Rgb(0));
        // The picker's icon is a grid of small squares with a step of side + 1. For an item 21
        // pixels high the side is (21 - 2 - 5) / 2 = 7, so red is read at (4, 4), green at (12, 4)
        // and blue at (12, 12).
        const int side = (picker.height() - 2 - 5) / 2;
        const QPoint red = picker.topLeft() + QPoint(1 + 3, 1 + 3);
        EXPECT_EQ(at(img, red.x(), red.y()), RGB(179, 0, 0));
        EXPECT_EQ(at(img, red.x() + side + 1, red.y()), RGB(0, 179, 0));
        EXPECT_EQ(at(img, red.x() + side + 1, red.y() + side + 1), RGB(0, 0, 179));
        // From here on this local hides the pixel helper of the same name, so the colour checks
        // have to come before it.
        const QPoint at = m->actionGeometry(m->actions()[24]).center();
        QTest::mouseMove(m, at);
        QTest::mouseClick(m, Qt::LeftButton, {}, at);
    });
    QTest::mouseClick(btn, Qt::LeftButton, {}, QPoint(10, 10));
    btn->FireTimer(OR2_TIMER_MENULOCK);
    EXPECT_EQ(shown, paletteCommands(true));
    // Choosing it keeps the colour and its place.
    EXPECT_EQ(btn->GetMColor(), MCOLOR(100));
    EXPECT_EQ(btn->GetCurSel(), 24);
    // Choosing the colour that is already set still sends a notification.
    EXPECT_EQ(posted().size(), 1u);

    // Listed again: the item goes at the next opening.
    btn->SetMColor(MCOLOR(3));
    EXPECT_EQ(btn->GetCurSel(), 2);
    choose(0);
    EXPECT_EQ(commandsOf(btn->GetMenu()), paletteCommands(false));
    EXPECT_EQ(btn->GetItemCount(), 25);
    // The undefined colour selects nothing and adds nothing.
    btn->SetMColor(CkColorComboBox::UndefColor());
    EXPECT_EQ(btn->GetCurSel(), -1);
    choose(0);
    EXPECT_EQ(commandsOf(btn->GetMenu()), paletteCommands(false));
}

TEST_F(ColorButton, ThePickerCancelledChangesNothingAndANewColourJoinsTheSharedList) {
    btn->SetColorInf(0);
    btn->SetMColor(MCOLOR(4));
    const std::vector<MCOLOR> before = usedColours();
    {
        // The block limits the life of this answer, so it is gone before the OK answer further
        // down is installed.
        combotest::ModalAnswer cancel([](const plat::ModalDialogRequest& r) {
            auto* picker = dynamic_cast<CDlgSelColor*>(r.dialog);
            EXPECT_NE(picker, nullptr);
            if (picker) {
                EXPECT_EQ(picker->GetMColor(), MCOLOR(4)) << "the picker starts from the current colour";
                // The dialog's colour is changed before cancelling, so the test would notice if
                // the button took it over regardless of the result.
                picker->SetMColor(MCOLOR(77));
            }
            return IDCANCEL;
        });
        choose(501);
        EXPECT_EQ(cancel.requests, std::vector<UINT>{CDlgSelColor::IDD});
    }
    EXPECT_EQ(btn->GetMColor(), MCOLOR(4));
    EXPECT_EQ(btn->GetCurSel(), 3);
    EXPECT_TRUE(posted().empty());
    EXPECT_EQ(usedColours(), before);

    // The picker answers palette indexes (a direct colour comes back as its index).
    const MCOLOR chosen = MCOLOR(directColour(RGB(12, 34, 56)).Index(0));
    combotest::ModalAnswer ok([&](const plat::ModalDialogRequest& r) {
        if (auto* picker = dynamic_cast<CDlgSelColor*>(r.dialog)) picker->SetMColor(chosen);
        return IDOK;
    });
    choose(501);
    EXPECT_EQ(btn->GetMColor(), chosen);
    // A new colour is appended to the used list, so it takes the last of the eight places: 16 + 7
    // = 23.
    EXPECT_EQ(btn->GetCurSel(), 16 + 7);
    EXPECT_EQ(posted().size(), 1u);
    // The list keeps its length of eight: the first entry falls out, the others move up and the
    // new colour goes to the end.
    std::vector<MCOLOR> expected(before.begin() + 1, before.end());
    expected.push_back(chosen);
    EXPECT_EQ(usedColours(), expected) << "the oldest drops out";
    // A listed colour chosen in the picker does not enter the list twice.
    ok.requests.clear();
    combotest::ModalAnswer listed([](const plat::ModalDialogRequest& r) {
        if (auto* picker = dynamic_cast<CDlgSelColor*>(r.dialog)) picker->SetMColor(MCOLOR(2));
        return IDOK;
    });
    choose(501);
    // Colour 2 is one of the sixteen, at position 1, so it is selected there and the used list
    // stays as it was.
    EXPECT_EQ(btn->GetCurSel(), 1);
    EXPECT_EQ(usedColours(), expected);

    // The dialog colour combo sees the same list, and the button's destructor saves it.
    {
        CkColorComboBox combo;
        ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(70, 10, 170, 30), &bar, 521));
        EXPECT_EQ(combo.GetMColor(403 + 7), chosen);
    }
    // The destructor is part of what is tested here. The pointer is cleared so that TearDown does
    // not delete the button again.
    delete btn;
    btn = nullptr;
    // The reset drops the list held in memory, so the chosen colour can only be found again if the
    // destructor saved it.
    CkColorComboBox::_ResetUsedColor();
    EXPECT_EQ(CkColorComboBox::_GetUsedColor(7), chosen);
}

TEST_F(ColorButton, SelectionByIndexAndTheColourMessage) {
    btn->SetColorInf(0);
    struct Step {
        // The steps run on one button, so each starts from the state of the one before. 400 and
        // 401 are refused and keep the selection. 403 to 410 are the used colours at 16 to 23, and
        // 411 is the item after them. 412, 25 and 402 clear the selection but leave the colour.
        int index, result, sel;
        MCOLOR colour;
    } steps[] = {
        {3, 3, 3, MCOLOR(4)},          {400, -1, 3, MCOLOR(4)},        {401, -1, 3, MCOLOR(4)},
        {403, 16, 16, MCOLOR(9)},      {410, 23, 23, MCOLOR(255)},     {411, 24, 24, MCOLOR(255)},
        {412, -1, -1, MCOLOR(255)},    {25, -1, -1, MCOLOR(255)},      {9, 9, 9, MCOLOR(257)},
        {9, 9, 9, MCOLOR(257)},        {402, -1, -1, MCOLOR(257)},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.index);
        EXPECT_EQ(tvui::SendMessage(btn, CB_SETCURSEL, WPARAM(s.index)), s.result);
        EXPECT_EQ(tvui::SendMessage(btn, CB_GETCURSEL), s.sel);
        EXPECT_EQ(btn->GetMColor(), s.colour);
    }
    // 3039: wParam 0 reads, 1 answers the previous colour and sets the new one.
    EXPECT_EQ(DWORD(tvui::SendMessage(btn, KWM_OCTRLMCOLOR, 0)), MCOLOR(257).iniOut());
    const MCOLOR next = directColour(RGB(200, 10, 10));
    EXPECT_EQ(DWORD(tvui::SendMessage(btn, KWM_OCTRLMCOLOR, 1, LPARAM(next.iniOut()))), MCOLOR(257).iniOut());
    MCOLOR back;
    // The expected colour is passed through the same packed form, because that number is all the
    // message carries.
    back.iniIn(next.iniOut());
    EXPECT_EQ(btn->GetMColor(), back);
}

TEST_F(ColorButton, TableModeItemsShowTheirOwnColoursAndAChoiceSelectsIt) {
    static const COLORREF table[3] = {RGB(250, 0, 0), RGB(0, 200, 0), RGB(10, 20, 240)};
    // A table replaces the palette layout entirely: one item per entry, with no used colours and
    // no picker.
    btn->SetColorInf(3, table);
    EXPECT_EQ(commandsOf(btn->GetMenu()), (std::vector<int>{100, 101, 102}));
    EXPECT_EQ(btn->GetItemCount(), 3);
    EXPECT_EQ(btn->GetMColor(5), CkColorComboBox::UndefColor());
    std::vector<COLORREF> seen;
    whenShown<CorMenuColor>([&](CorMenuColor* m) {
        const QImage img = m->grab().toImage();
        img.save(artifactPath("flat_family_color_table.png"));
        for (QAction* a : m->actions()) {
            const QRect r = m->actionGeometry(a);
            // In table mode the colour fills the middle of the item, so its centre pixel is the
            // table value itself.
            seen.push_back(at(img, r.center().x(), r.center().y()));
            EXPECT_EQ(r.width(), CorMenuColor::kItemWidth + m->CheckColumnWidth());
        }
        const QPoint p = m->actionGeometry(m->actions()[2]).center();
        QTest::mouseMove(m, p);
        QTest::mouseClick(m, Qt::LeftButton, {}, p);
    });
    QTest::mouseClick(btn, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(seen, std::vector<COLORREF>(table, table + 3));
    EXPECT_EQ(btn->GetCurSel(), 2);
    EXPECT_EQ(btn->GetMColor().Rgb(0), table[2]);
    // A colour set from outside is matched against the table by value, so the second entry is
    // found without a menu choice.
    btn->SetMColor(directColour(table[1]));
    EXPECT_EQ(btn->GetCurSel(), 1);
    // Opening the menu keeps the table position (the palette lists are not looked at).
    QList<bool> checks;
    whenShown<CorMenuColor>([&](CorMenuColor* m) {
        for (QAction* a : m->actions()) checks << a->isChecked();
        QTest::keyClick(m, Qt::Key_Escape);
    });
    // The click above did not go through choose(), so the menu lock is still on and has to be
    // ended before the menu can open again.
    btn->FireTimer(OR2_TIMER_MENULOCK);
    QTest::mouseClick(btn, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(checks, QList<bool>({false, true, false}));
    EXPECT_EQ(btn->GetCurSel(), 1);
    // A colour missing from the table selects nothing.
    btn->SetMColor(MCOLOR(7));
    EXPECT_EQ(btn->GetCurSel(), -1);
}

TEST_F(ColorButton, TheFaceShowsTheSwatchAndTheColourNumber) {
    EXPECT_EQ(CorBtnColor::ColorLabel(CkColorComboBox::UndefColor()), "---");
    // Numbers up to 255 are shown as they are, and 256 to 263 become Y1 to Y8, so the number after
    // the Y is the index less 255.
    const struct {
        int index;
        const char* label;
    } labels[] = {{1, "1"}, {9, "9"}, {255, "255"}, {256, "Y1"}, {263, "Y8"}};
    for (const auto& l : labels) EXPECT_EQ(CorBtnColor::ColorLabel(MCOLOR(l.index)), l.label) << l.index;
    EXPECT_EQ(CorBtnColor::ColorLabel(directColour(RGB(1, 2, 3))), QString::number(directColour(RGB(1, 2, 3)).Index(0)));

    btn->SetColorInf(0);
    // Small (below 25 pixels): a 5-pixel strip along the content's bottom; large: 6, inset by 2.
    const struct {
        int height, strip, inset;
    } sizes[] = {{24, 5, 0}, {30, 6, 2}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(s.height);
        btn->resize(50, s.height);
        btn->SetMColor(CkColorComboBox::UndefColor());
        QImage img = btn->Render();
        // For height 24 the bottom is 22 and the strip covers rows 17 to 21; for height 30 the
        // bottom is 26 and the strip covers rows 20 to 25.
        const int bottom = s.height - 2 - s.inset; // content bottom (frame 2) less the inset
        const int x = 25;
        // An undefined colour is drawn as a white strip inside a black line. At height 24 rows 21
        // and 17 are black, row 20 is white, and row 16 above the strip is no longer part of it.
        EXPECT_EQ(at(img, x, bottom - 1), RGB(0, 0, 0)) << "frame of the undefined swatch";
        EXPECT_EQ(at(img, x, bottom - 2), RGB(255, 255, 255));
        EXPECT_EQ(at(img, x, bottom - s.strip), RGB(0, 0, 0));
        EXPECT_NE(at(img, x, bottom - s.strip - 1), RGB(0, 0, 0));
        img.save(artifactPath(QString("flat_family_color_undef_h%1.png").arg(s.height)));
        btn->SetMColor(MCOLOR(256 + 3));
        img = btn->Render();
        const COLORREF rgb = MCOLOR(259).Rgb(0);
        // A defined colour has no frame, so every row of the strip shows it, including the two
        // that were black before.
        for (int y = bottom - s.strip; y < bottom; ++y) EXPECT_EQ(at(img, x, y), rgb) << y;
        EXPECT_NE(at(img, x, bottom - s.strip - 1), rgb);
        img.save(artifactPath(QString("flat_family_color_y4_h%1.png").arg(s.height)));
    }
}

} // namespace
