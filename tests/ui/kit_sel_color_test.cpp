// The colour picker: the cells of its three palette buttons and their hit test at several
// raster sizes, the shrink of the large palette and the move of the controls beside it, the
// typed numbers and names, the frame of the current cell, colours outside the palette, and the
// colour combo's "色選択..." through the real picker with the mouse.

#include "db/draw/kui.h"
#include "tests/ui/kit_combo_support.h"
#include "ui/dialogs/sel_color_dialog.h"
#include "ui/kit/color_combo.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/qn_edit.h"
#include "ui/settings/ui_paths.h"

#include <QKeyEvent>
#include <QLabel>

#include <functional>
#include <random>
#include <set>

namespace {

using namespace Qt::Literals::StringLiterals;

// Restores the palettes and the screen foreground a test changes.
class PaletteGuard {
public:
    PaletteGuard() : m_rgbs(CKUi::sm_rgbs), m_rgbRs(CKUi::sm_rgbRs), m_frg(CKUi::sm_rgbFrg) {}
    ~PaletteGuard() {
        CKUi::sm_rgbs = m_rgbs;
        CKUi::sm_rgbRs = m_rgbRs;
        CKUi::sm_rgbFrg = m_frg;
    }

private:
    std::array<COLORREF, 264> m_rgbs, m_rgbRs;
    COLORREF m_frg;
};

class SelColorTest : public combotest::ComboTest {
protected:
    void SetUp() override {
        ziluiResetForTests();
        CkColorComboBox::_ResetUsedColor();
        ComboTest::SetUp();
        // A palette whose positions are told apart by their colour.
        for (int i = 0; i < 264; ++i) {
            CKUi::sm_rgbs[std::size_t(i)] = RGB((i * 37) & 0xFF, (i * 11) & 0xFF, (255 - i) & 0xFF);
            CKUi::sm_rgbRs[std::size_t(i)] = CKUi::sm_rgbs[std::size_t(i)];
        }
        CKUi::sm_rgbFrg = 0;
    }
    void TearDown() override {
        ComboTest::TearDown();
        CkColorComboBox::_ResetUsedColor();
        ziluiResetForTests();
    }
    // Runs the picker from colour; inside, `inside` sees the open dialog and answers the button.
    int run(CDlgSelColor& picker, const std::function<int(CDlgSelColor&)>& inside) {
        combotest::ModalAnswer answer([&](const plat::ModalDialogRequest& r) {
            auto* d = dynamic_cast<CDlgSelColor*>(r.dialog);
            EXPECT_EQ(d, &picker);
            return d ? inside(*d) : IDCANCEL;
        });
        return picker.DoModal();
    }
    static CBtnColorPal* pal(CDlgSelColor& d, int id) { return dynamic_cast<CBtnColorPal*>(d.GetDlgItem(id)); }
    static QString status(CDlgSelColor& d) { return dynamic_cast<QLabel*>(d.GetDlgItem(CDlgSelColor::IDC_STATUS))->text(); }
    static CqnEdit* edit(CDlgSelColor& d) { return dynamic_cast<CqnEdit*>(d.GetDlgItem(CDlgSelColor::IDC_EDIT)); }
    // The centre of the position's cell in the button.
    static QPoint centre(CBtnColorPal* p, int position) {
        QRect cell;
        EXPECT_TRUE(p->CellRect(position, cell)) << position;
        return cell.center();
    }
    static void typeEnter(CDlgSelColor& d, const QString& text) {
        CqnEdit* e = edit(d);
        e->setFocus();
        for (QChar ch : text) {
            if (ch.unicode() < 0x80) {
                QTest::keyClick(e, char(ch.unicode()));
            } else {
                // Characters beyond ASCII come as text, as an input method commits them.
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
                QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
                QApplication::sendEvent(e, &press);
                QApplication::sendEvent(e, &release);
            }
        }
        EXPECT_EQ(e->text(), text);
        QTest::keyClick(e, Qt::Key_Return);
    }

    PaletteGuard m_palette;
    tvtest::ScopedTempHome m_home;
};

TEST_F(SelColorTest, LargePaletteShrinksToItsRasterAndTheControlsBesideItFollow) {
    CDlgSelColor picker;
    picker.SetMColor(MCOLOR(18));
    run(picker, [&](CDlgSelColor& d) {
        CBtnColorPal* large = pal(d, CDlgSelColor::IDC_PALETTE);
        // The template's 365 x 176 gives cells of 14 x 16 and a palette of 358 x 172.
        EXPECT_EQ(large->cellWidth(), 14);
        EXPECT_EQ(large->cellHeight(), 16);
        EXPECT_EQ(large->size(), QSize(25 * 14 + 8, 10 * 16 + 12));
        EXPECT_EQ(large->pos(), QPoint(8, 24)) << "the position is kept";
        for (int id : {CDlgSelColor::IDC_STATUS, CDlgSelColor::IDC_LABEL_COLOR, CDlgSelColor::IDC_EDIT, int(IDOK),
                       int(IDCANCEL), int(IDHELP)})
            EXPECT_EQ(d.GetDlgItem(id)->x(), 385 - 7) << id;
        EXPECT_EQ(d.width(), 385 + 198 - 7);
        EXPECT_EQ(pal(d, CDlgSelColor::IDC_SYSTEM)->cellWidth(), 172 / 8);
        EXPECT_EQ(pal(d, CDlgSelColor::IDC_USER)->cellHeight(), 22);
        combotest::keepPicture(&d, u"sel_color_dialog.png"_s);
        return IDCANCEL;
    });
}

TEST_F(SelColorTest, CellsAndHitTestOfTheThreeButtons) {
    CBtnColorPal large(0), sys(1), user(2);
    large.resize(365, 176);
    sys.resize(172, 22);
    user.resize(172, 22);
    for (CBtnColorPal* p : {&large, &sys, &user}) p->CalcCellSize();
    const int cw = 14, ch = 16;
    struct Row {
        CBtnColorPal* button;
        QPoint at;
        int position;
    } rows[] = {
        {&large, {cw / 2, ch / 2}, 17},                  // column 0, top row
        {&large, {cw / 2, 4 * ch + ch / 2}, 9},          // the fifth row
        {&large, {cw / 2, 5 * ch + 12 + 1}, 10},         // first row below the gap
        {&large, {cw / 2, 10 * ch + 12 - 1}, 18},        // last row
        {&large, {23 * cw + 1, ch / 2}, 9 + 230 + 8},    // last column, top row
        {&large, {cw / 2, 5 * ch}, -1},                  // the 12-pixel gap
        {&large, {cw / 2, 5 * ch + 11}, -1},
        {&large, {24 * cw, 4 * ch}, -1},                 // the 8-pixel gap
        {&large, {24 * cw + 7, 4 * ch}, -1},
        {&large, {24 * cw + 8, 3 * ch + 11}, -1},        // extra column above its cells
        {&large, {24 * cw + 8, 3 * ch + 12}, 8},
        {&large, {24 * cw + 8 + cw - 1, 4 * ch + 12}, 254},
        {&large, {24 * cw + 9, 9 * ch + 12 + ch - 1}, 249},
        {&large, {24 * cw + 9, 10 * ch + 12}, -1},       // below the client area
        {&large, {-1, 0}, -1},
        {&sys, {0, 0}, 0},
        {&sys, {171, 21}, 7},                            // the remainder pixels belong to the last
        {&user, {0, 10}, 255},
        {&user, {3 * (172 / 8) + 1, 10}, 258},
        {&user, {171, 0}, 262},
        {&user, {172, 0}, -1},
    };
    for (const Row& r : rows)
        EXPECT_EQ(r.button->HitTest(r.at), r.position) << r.at.x() << "," << r.at.y();
    // Extra column downward: 8, 254, 253, ... 249.
    const int extra[] = {8, 254, 253, 252, 251, 250, 249};
    for (int j = 0; j < 7; ++j)
        EXPECT_EQ(large.HitTest({24 * cw + 8 + cw / 2, 3 * ch + 12 + j * ch + ch / 2}), extra[j]);
}

// Every position has one cell in exactly one button, and the hit test of every pixel of a cell
// gives it back, for rasters from a few pixels to very large ones.
TEST_F(SelColorTest, EveryPositionRoundTripsAtManyRasterSizes) {
    std::mt19937 rng(7);
    const QSize sizes[] = {{33, 22}, {34, 23}, {365, 176}, {366, 177}, {1208, 612}, {5008, 2012}};
    for (QSize s : sizes) {
        SCOPED_TRACE(s.width());
        CBtnColorPal large(0), sys(1), user(2);
        large.resize(s);
        sys.resize(s.width() / 2, std::max(1, s.height() / 8));
        user.resize(s.width() / 2, std::max(1, s.height() / 8));
        for (CBtnColorPal* p : {&large, &sys, &user}) p->CalcCellSize();
        EXPECT_EQ((large.width() - 8) % 25, 0);
        EXPECT_EQ((large.height() - 12) % 10, 0);
        std::set<int> seen;
        for (int position = 0; position < CDlgSelColor::kPositions; ++position) {
            int owners = 0;
            for (CBtnColorPal* p : {&large, &sys, &user}) {
                QRect cell;
                if (!p->CellRect(position, cell)) continue;
                ++owners;
                EXPECT_TRUE(p->rect().contains(cell)) << position;
                std::uniform_int_distribution<int> dx(cell.left(), cell.right()), dy(cell.top(), cell.bottom());
                for (int k = 0; k < 4; ++k) EXPECT_EQ(p->HitTest({dx(rng), dy(rng)}), position);
                EXPECT_EQ(p->HitTest(cell.topLeft()), position);
                EXPECT_EQ(p->HitTest(cell.bottomRight()), position);
            }
            EXPECT_EQ(owners, 1) << position;
            seen.insert(position);
        }
        EXPECT_EQ(seen.size(), 263u);
        // No position outside the palette has a cell.
        QRect none;
        for (int bad : {-1, 263, 300, 65535})
            for (CBtnColorPal* p : {&large, &sys, &user}) EXPECT_FALSE(p->CellRect(bad, none));
    }
}

TEST_F(SelColorTest, TypedNumbersYNumbersAndNames) {
    struct Row {
        QString text;
        int index; // 0: refused, the dialog stays open
    } rows[] = {
        {u"y3"_s, 258},  {u"Y1"_s, 256}, {u"Y8"_s, 263}, {u"Y9"_s, 0},    {u"Y0"_s, 0},   {u"Y"_s, 0},
        {u"Y12"_s, 0},   {u"0"_s, 0},    {u"264"_s, 0},  {u"263"_s, 263}, {u"1"_s, 1},    {u"12ab"_s, 12},
        {u"abc"_s, 0},   {u"赤"_s, 2},   {u"灰"_s, 8},   {u"赤い"_s, 0},  {u"99999999999999999999"_s, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text.toStdString());
        CDlgSelColor picker;
        picker.SetMColor(MCOLOR(100));
        const int result = run(picker, [&](CDlgSelColor& d) {
            typeEnter(d, r.text);
            if (r.index == 0) {
                EXPECT_TRUE(d.isVisible()) << "a refused text keeps the dialog";
                EXPECT_EQ(edit(d)->text(), QString()) << "the entry is cleared";
            }
            return 0;
        });
        EXPECT_EQ(result, r.index ? IDOK : IDCANCEL);
        if (r.index) { EXPECT_EQ(picker.GetMColor(), MCOLOR(r.index)); }
    }
}

TEST_F(SelColorTest, WhiteAndBlackFollowTheLookOfTheFirstPosition) {
    struct Row {
        COLORREF first;
        QString text;
        bool taken;
    } rows[] = {
        {RGB(0, 0, 0), u"黒"_s, true},
        {RGB(0, 0, 0), u"白"_s, false},
        {RGB(255, 255, 255), u"白"_s, true},
        {RGB(255, 255, 255), u"黒"_s, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text.toStdString());
        CKUi::sm_rgbs[0] = r.first;
        CDlgSelColor picker;
        picker.SetMColor(MCOLOR(50));
        EXPECT_EQ(picker.ParseColorText(r.text), r.taken ? 1 : 0);
        const int result = run(picker, [&](CDlgSelColor& d) {
            typeEnter(d, r.text);
            return 0;
        });
        EXPECT_EQ(result, r.taken ? IDOK : IDCANCEL);
        EXPECT_EQ(picker.GetMColor(), MCOLOR(r.taken ? 1 : 50));
    }
    // On a black screen the black-screen palette decides.
    CKUi::sm_rgbFrg = RGB(255, 255, 255);
    CKUi::sm_rgbRs[0] = RGB(0, 0, 0);
    CKUi::sm_rgbs[0] = RGB(255, 255, 255);
    CDlgSelColor picker;
    EXPECT_EQ(picker.ParseColorText(u"黒"_s), 1);
    EXPECT_EQ(picker.ParseColorText(u"白"_s), 0);
}

TEST_F(SelColorTest, TheStartColourIsFramedInItsButtonAndShownInTheEntry) {
    struct Row {
        int index;
        int framedIn; // control id, 0: none
        QString text;
        QString statusStart;
    } rows[] = {
        {1, CDlgSelColor::IDC_SYSTEM, u"1"_s, u"ｼｽﾃﾑ色,  ｲﾝﾃﾞｯｸｽ: 1,  RGB: "_s},
        {9, CDlgSelColor::IDC_PALETTE, u"9"_s, u"ｲﾝﾃﾞｯｸｽ: 9,  RGB: "_s},
        {255, CDlgSelColor::IDC_PALETTE, u"255"_s, u"ｲﾝﾃﾞｯｸｽ: 255,  RGB: "_s},
        {258, CDlgSelColor::IDC_USER, u"Y3"_s, u"ﾕｰｻﾞｰ色,  ｲﾝﾃﾞｯｸｽ: Y3,  RGB: "_s},
        // Outside the palette: no cell, no text, nothing read beyond the tables.
        {-1, 0, QString(), u"ＲＧＢ（赤・緑・青）：　255,255,255"_s},
        {0, 0, QString(), u"ＲＧＢ（赤・緑・青）：　255,255,255"_s},
        {264, 0, QString(), u"ＲＧＢ（赤・緑・青）：　255,255,255"_s},
        {300, 0, QString(), u"ＲＧＢ（赤・緑・青）：　255,255,255"_s},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.index);
        CDlgSelColor picker;
        MCOLOR start;
        start.setIndex(r.index);
        picker.SetMColor(start);
        run(picker, [&](CDlgSelColor& d) {
            for (int id : {CDlgSelColor::IDC_PALETTE, CDlgSelColor::IDC_SYSTEM, CDlgSelColor::IDC_USER})
                EXPECT_EQ(pal(d, id)->highlighted(), id == r.framedIn ? r.index - 1 : -1) << id;
            EXPECT_EQ(edit(d)->text(), r.text);
            EXPECT_TRUE(status(d).startsWith(r.statusStart)) << status(d).toStdString();
            if (r.framedIn) {
                const COLORREF rgb = CKUi::sm_rgbs[std::size_t(r.index - 1)];
                EXPECT_TRUE(status(d).endsWith(u"%1,%2,%3"_s.arg(GetRValue(rgb)).arg(GetGValue(rgb)).arg(GetBValue(rgb))));
                // The frame is drawn in the cell's contrast colour, two pixels inside.
                CBtnColorPal* p = pal(d, r.framedIn);
                QRect cell;
                EXPECT_TRUE(p->CellRect(r.index - 1, cell));
                const QImage img = p->grab().toImage();
                EXPECT_EQ(img.pixelColor(cell.left() + 2, cell.center().y()), tvui::toQColor(RGB(255, 255, 255) ^ rgb));
                EXPECT_EQ(img.pixelColor(cell.center()), tvui::toQColor(rgb));
            }
            return IDOK;
        });
        EXPECT_EQ(picker.GetMColor(), MCOLOR(r.framedIn ? r.index : 0));
    }
    // A direct colour comes back as its palette index only.
    CDlgSelColor picker;
    MCOLOR direct;
    direct.setRgb(RGB(12, 34, 56), 0, 1);
    picker.SetMColor(direct);
    EXPECT_EQ(run(picker, [](CDlgSelColor&) { return IDOK; }), IDOK);
    EXPECT_EQ(picker.GetMColor(), MCOLOR(direct.Index(0)));
    EXPECT_TRUE(picker.GetMColor().isIndexColor());
}

TEST_F(SelColorTest, MouseHoverShowsAClickSelectsADoubleClickConfirms) {
    CDlgSelColor picker;
    picker.SetMColor(MCOLOR(5));
    const int result = run(picker, [&](CDlgSelColor& d) {
        CBtnColorPal* large = pal(d, CDlgSelColor::IDC_PALETTE);
        CBtnColorPal* user = pal(d, CDlgSelColor::IDC_USER);
        const QString before = status(d);
        // Over the gaps nothing changes.
        QTest::mouseMove(large, {5, 5 * large->cellHeight() + 3});
        QTest::mouseMove(large, {24 * large->cellWidth() + 3, 4 * large->cellHeight()});
        EXPECT_EQ(status(d), before);
        // Hovering shows the cell in the status line only.
        QTest::mouseMove(large, centre(large, 17));
        EXPECT_TRUE(status(d).startsWith(u"ｲﾝﾃﾞｯｸｽ: 18,"_s)) << status(d).toStdString();
        EXPECT_EQ(edit(d)->text(), u"5"_s);
        EXPECT_EQ(pal(d, CDlgSelColor::IDC_SYSTEM)->highlighted(), 4);
        // A click makes it current: framed, the old frame gone, the number in the entry.
        QTest::mouseClick(user, Qt::LeftButton, Qt::NoModifier, centre(user, 256));
        EXPECT_EQ(user->highlighted(), 256);
        EXPECT_EQ(pal(d, CDlgSelColor::IDC_SYSTEM)->highlighted(), -1);
        EXPECT_EQ(edit(d)->text(), u"Y2"_s);
        EXPECT_TRUE(d.isVisible());
        // A double click confirms.
        QTest::mouseDClick(large, Qt::LeftButton, Qt::NoModifier, centre(large, 250));
        EXPECT_FALSE(d.isVisible());
        return 0;
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(picker.GetMColor(), MCOLOR(251));
}

// The combo's last entry opens the real picker: a cell clicked and OK gives the combo that
// colour; a cell clicked and Cancel leaves it.
TEST_F(SelColorTest, TheColourComboTakesTheCellClickedInThePicker) {
    auto* c = host->add<CkColorComboBox>(520);
    c->Initialize(0);
    c->SetMColor(MCOLOR(5));
    showActive();
    for (int button : {int(IDCANCEL), int(IDOK)}) {
        SCOPED_TRACE(button);
        int opened = 0;
        combotest::ModalAnswer answer([&](const plat::ModalDialogRequest& r) {
            auto* d = dynamic_cast<CDlgSelColor*>(r.dialog);
            EXPECT_NE(d, nullptr);
            if (!d) return IDCANCEL;
            ++opened;
            CBtnColorPal* large = pal(*d, CDlgSelColor::IDC_PALETTE);
            QTest::mouseClick(large, Qt::LeftButton, Qt::NoModifier, centre(large, 120));
            QTest::mouseClick(d->GetDlgItem(button), Qt::LeftButton);
            return 0;
        });
        combotest::clickListEntry(c, c->GetCount() - 1);
        EXPECT_EQ(opened, 1);
        EXPECT_EQ(c->GetMColor(), MCOLOR(button == IDOK ? 121 : 5));
    }
}

} // namespace
