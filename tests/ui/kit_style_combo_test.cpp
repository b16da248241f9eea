// The line-style, pen and pattern combos: their entries, the line-style samples at the screen's
// real millimetre scale (pixel probe), the pen names and widths.

#include "db/draw/ltype.h"
#include "tests/ui/kit_combo_support.h"
#include "ui/kit/style_combos.h"
#include "ui/kit/sys_color.h"
#include "ui/kit/win_msg.h"

#include <QFontDatabase>
#include <QScreen>

#include <cmath>
#include <vector>

namespace {

using namespace Qt::Literals::StringLiterals;
using combotest::ComboTest;
using combotest::drawnTexts;
using combotest::keepPicture;

// Fills the line-style, pen and pattern combos and reads them back in two ways: through their
// counts, item data and recorded drawn texts, and by grabbing the shown widget and probing single
// pixels. For the dashed styles, one helper measures the runs in the picture and the other turns
// the style table into runs of the same form, positive for ink and negative for gap, so that the
// test can compare them element by element. The pixel tests size, fill and show the combo before
// they grab it, because the probe points derive from its selection field.
constexpr int kStyleCombo = 530;

// Indexed by style, counting from 0; the number drawn beside a name is one higher, so index 8, the
// first user style, appears as 9.
const QStringList kNames{u"実線"_s,       u"短破線"_s,      u"点線"_s,        u"短一点鎖線"_s,
                         u"短二点鎖線"_s, u"長破線"_s,      u"長一点鎖線"_s,  u"長二点鎖線"_s,
                         u"ﾕｰｻﾞｰ定義1"_s, u"ﾕｰｻﾞｰ定義2"_s, u"ﾕｰｻﾞｰ定義3"_s, u"ﾕｰｻﾞｰ定義4"_s,
                         u"ﾕｰｻﾞｰ定義5"_s, u"ﾕｰｻﾞｰ定義6"_s, u"ﾕｰｻﾞｰ定義7"_s, u"ﾕｰｻﾞｰ定義8"_s};

TEST_F(ComboTest, LineStylesShowTheirNumbersAndNames) {
    auto* c = host->add<CkLinestyleComboBox>(kStyleCombo);
    c->Initialize(16, 0, 0, 1);
    ASSERT_EQ(c->GetCount(), 16);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(c->GetItemData(i), quintptr(i));
        EXPECT_EQ(CkLinestyleComboBox::LineStyleName(i), kNames[i]);
        // Number and name are two separate drawn texts, and the number is padded to two places:
        // style 0 draws " 1", style 9 draws "10".
        EXPECT_EQ(drawnTexts(c, i), (QStringList{QString::asprintf("%2d", i + 1), kNames[i]})) << i;
    }
    c->Initialize(16);
    EXPECT_EQ(drawnTexts(c, 9), QStringList{u"10"_s}) << "names off: the number only";
    // The names are already off here, so without the number no text is left to draw.
    c->SetNoNumber(TRUE);
    EXPECT_TRUE(drawnTexts(c, 9).isEmpty());
    // The item data must carry the style taken from the array, not the entry's position: entry 2
    // holds 12.
    const int custom[3] = {5, 0, 12};
    c->InitializeCustum(3, custom);
    EXPECT_EQ(c->GetItemData(2), 12u);
    c->Clear();
    EXPECT_EQ(c->GetCount(), 0);
    c->resize(360, c->sizeHint().height());
    c->Initialize(16, 0, 1, 1);
    c->SetCurSel(5);
    showActive();
    keepPicture(c, u"kit_linestyle_combo.png"_s);
    c->showPopup();
    keepPicture(c->view(), u"kit_linestyle_combo_list.png"_s);
    c->hidePopup();
}

// The pixel runs of the sample (ink, gap, ink, …) on the row of the sample (the vertical centre
// of the entry, (top + bottom) / 2), the
// partial runs at both ends left out.
std::vector<int> sampleRuns(const QImage& image, const QRect& span, const QColor& ink) {
    std::vector<int> runs;
    // Not span.center(): QRect's bottom is inclusive, so for an even height the centre lies one
    // row higher. With top 0 and height 20 this gives 10, center() gives 9.
    const int y = span.top() + span.height() / 2;
    int x = span.left();
    // Start at the first change from ink to gap or back, so that the first run is whole.
    const bool first = image.pixelColor(x, y) == ink;
    // A line without any change runs through to the right edge here, so the result is empty; the
    // solid style relies on that.
    while (x <= span.right() && (image.pixelColor(x, y) == ink) == first)
        ++x;
    while (x <= span.right()) {
        // Only an exact match counts as ink; a blended pixel would be measured as gap.
        const bool on = image.pixelColor(x, y) == ink;
        int n = 0;
        while (x <= span.right() && (image.pixelColor(x, y) == ink) == on) {
            ++n;
            ++x;
        }
        // A run that reaches the right edge may be cut off there, so its length says nothing. Two
        // ink, three gap, two ink and one gap pixel give {-3, 2}: the first and last runs are
        // dropped.
        if (x <= span.right()) runs.push_back(on ? n : -n);
    }
    return runs;
}

// The runs of a pattern of millimetres at dotPerMM, adjacent dashes and gaps joined, one period.
std::vector<double> patternRuns(const tagZlLTypeData& t, double dotPerMM) {
    std::vector<double> runs;
    // Dashes are positive and gaps negative in the table; a zero element falls in with the gaps.
    for (int k = 0; k < t.count; ++k) {
        const double v = t.dash[k] * dotPerMM;
        if (!runs.empty() && (runs.back() > 0) == (v > 0))
            runs.back() += v;
        else
            runs.push_back(v);
    }
    // The last element joins the first of the next period when both are dashes or gaps.
    if (runs.size() > 1 && (runs.front() > 0) == (runs.back() > 0)) {
        // Elements of 3, -1 and 2 mm at 4 dots per mm give 12, -4, 8 and end as 20, -4. A single
        // run must not get here: it would be added to itself and then removed.
        runs.front() += runs.back();
        runs.pop_back();
    }
    return runs;
}

TEST_F(ComboTest, DashedSamplesMeasureTheTablesMillimetresAtTheScreensResolution) {
    auto* c = host->add<CkLinestyleComboBox>(kStyleCombo);
    c->resize(600, c->sizeHint().height());
    c->Initialize(16);
    showActive();
    const QScreen* screen = c->screen();
    ASSERT_NE(screen, nullptr);
    // physicalSize() is in millimetres and floating point, so the quotient keeps its fraction.
    const double dotPerMM = screen->geometry().width() / screen->physicalSize().width();
    EXPECT_DOUBLE_EQ(c->ScreenDotPerMM(), dotPerMM);
    const QColor ink = tvui::toQColor(GetSysColor(COLOR_WINDOWTEXT));
    const QRect field = c->SelectionFieldRect();
    const int indent = c->fontMetrics().horizontalAdvance(QString::asprintf("%2d ", 99));
    // Leaves out the number column and 4 pixels at each side, so that no digit is measured as a
    // dash. A field at 3, 580 wide, with an indent of 21 gives a span from 28, 551 wide.
    const QRect span(field.left() + 4 + indent, field.top(), field.width() - 8 - indent, field.height());
    for (int style = 1; style < 16; ++style) {
        if (style == 8) continue; // the first user style is solid
        SCOPED_TRACE(style);
        c->SetCurSel(style);
        const QImage image = c->grab().toImage();
        const std::vector<int> runs = sampleRuns(image, span, ink);
        const std::vector<double> period = patternRuns(CKLType::sm_LTtables[style], dotPerMM);
        // This also keeps the match below meaningful: with no runs at all the inner loop would not
        // execute and any phase would pass.
        ASSERT_GE(runs.size(), period.size() + 1) << "at least one whole period";
        // The measured runs follow the pattern from some phase on, each within a pixel.
        bool matched = false;
        // Where the first whole run falls in the period depends on the cut at the left edge, so
        // each start is tried. For a period {20, -4} and runs {-4, 20, -4}, phase 0 fails on the
        // sign and phase 1 matches.
        for (size_t phase = 0; phase < period.size() && !matched; ++phase) {
            matched = true;
            for (size_t i = 0; i < runs.size() && matched; ++i) {
                const double want = period[(phase + i) % period.size()];
                matched = (runs[i] > 0) == (want > 0) && std::abs(std::abs(runs[i]) - std::abs(want)) <= 1.0;
            }
        }
        EXPECT_TRUE(matched);
        if (style == 5) keepPicture(c, u"kit_linestyle_dash_probe.png"_s, 3);
    }
    c->SetCurSel(0);
    const std::vector<int> solid = sampleRuns(c->grab().toImage(), span, ink);
    EXPECT_TRUE(solid.empty()) << "the solid style is one run";
}

TEST_F(ComboTest, DisabledAndUndefinedLineStylesChangeTheirColours) {
    auto* c = host->add<CkLinestyleComboBox>(kStyleCombo);
    c->resize(300, c->sizeHint().height());
    c->Initialize(16);
    c->SetCurSel(0);
    showActive();
    const QRect field = c->SelectionFieldRect();
    // One point on the sample's row and one near the top of the field, so that line and background
    // colours are checked apart.
    const QPoint onSample(field.right() - 10, field.top() + field.height() / 2);
    const QPoint offSample(field.right() - 10, field.top() + 1);
    QImage image = c->grab().toImage();
    EXPECT_EQ(image.pixelColor(onSample), tvui::toQColor(GetSysColor(COLOR_WINDOWTEXT)));
    c->SetUndefState(TRUE);
    image = keepPicture(c, u"kit_linestyle_undefined.png"_s);
    EXPECT_EQ(image.pixelColor(offSample), QColor(128, 128, 128));
    EXPECT_EQ(image.pixelColor(onSample), QColor(255, 255, 255)) << "the contrast of the grey";
    // The undefined state is taken back first, so that the grey text colour below comes from
    // disabling alone.
    c->SetUndefState(FALSE);
    c->setEnabled(false);
    image = keepPicture(c, u"kit_linestyle_disabled.png"_s);
    EXPECT_EQ(image.pixelColor(onSample), tvui::toQColor(GetSysColor(COLOR_GRAYTEXT)));
}

TEST_F(ComboTest, PensShowTheirNamesSwatchesAndWidths) {
    auto* c = host->add<CkPenComboBox>(kStyleCombo);
    c->Initialize(0, 1);
    ASSERT_EQ(c->GetCount(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(c->GetLBText(i), QStringLiteral("ﾍﾟﾝ%1").arg(i + 1));
    c->Initialize();
    EXPECT_EQ(c->GetLBText(0), u"ペン１"_s);
    EXPECT_EQ(c->GetLBText(7), u"ペン８"_s);
    MCOLOR colours[8];
    double widths[8];
    for (int i = 0; i < 8; ++i) {
        colours[i] = MCOLOR(i + 1);
        widths[i] = 0.1 * (i + 1);
    }
    // Three special widths for the number format: two decimals, zero, which is drawn with a
    // leading space, and a fraction without end, which is cut at 15 digits.
    widths[2] = 0.35;
    widths[3] = 0;
    widths[4] = 1.0 / 3;
    c->SetPenInf(colours, widths);
    EXPECT_EQ(drawnTexts(c, 2), (QStringList{u"ペン３"_s, u"0.35"_s}));
    EXPECT_EQ(drawnTexts(c, 3).last(), u" 0"_s);
    EXPECT_EQ(drawnTexts(c, 4).last(), u"0.333333333333333"_s);
    c->resize(220, c->sizeHint().height());
    c->SetCurSel(2);
    showActive();
    const QImage image = keepPicture(c, u"kit_pen_combo.png"_s);
    // The swatch stands after the name box.
    const QFontMetrics fm(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    const QRect field = c->SelectionFieldRect();
    // The name box is taken as the widest name plus one X; a further X to the right lands inside
    // the swatch.
    const QPoint inSwatch(field.left() + 1 + fm.horizontalAdvance(u"ペン８X"_s) + fm.horizontalAdvance(u"X"_s),
                          field.center().y());
    EXPECT_EQ(image.pixelColor(inSwatch), tvui::toQColor(MCOLOR(3).Rgb(0)));
    c->showPopup();
    keepPicture(c->view(), u"kit_pen_combo_list.png"_s);
    c->hidePopup();
}

TEST_F(ComboTest, PatternListsDrawTallEntriesThemselves) {
    struct Patterns : CkHatchPatternComboBox {
        using CkHatchPatternComboBox::CkHatchPatternComboBox;
        std::vector<int> drawn;
        // Records the call and passes it on, so the entry is still drawn as in the base class.
        void DrawPattern(QPainter* dc, int index, const QString& text, const CRect& rect) override {
            drawn.push_back(index);
            CkHatchPatternComboBox::DrawPattern(dc, index, text, rect);
        }
    };
    auto* c = host->add<Patterns>(kStyleCombo);
    c->Initialize(0, 1);
    const int height = c->AutoAdjustSize();
    ASSERT_GT(height, 0);
    EXPECT_EQ(c->GetItemHeight(0), 5 * height);
    c->AddString(u"ANSI31"_s);
    c->AddString(u"ANSI32"_s);
    QImage image(400, 200, QImage::Format_ARGB32);
    QPainter painter(&image);
    // The heights lie on both sides of the limit. For a height of 20 the rows are 20, 39, 40 and
    // 100, and only the last two reach DrawPattern.
    for (const int rowHeight : {height, 2 * height - 1, 2 * height, 5 * height}) {
        KComboDrawItem item;
        item.itemID = 1;
        item.dc = &painter;
        item.rcItem = CRect(0, 0, 300, rowHeight);
        c->DrawItem(item);
    }
    // Checked before the popup is shown, as painting the list can add further records.
    EXPECT_EQ(c->drawn, (std::vector<int>{1, 1})) << "entries of twice the item height and more";
    EXPECT_EQ(drawnTexts(c, 0), QStringList{u"ANSI31"_s});
    c->resize(300, c->sizeHint().height());
    c->SetCurSel(1);
    showActive();
    c->showPopup();
    keepPicture(c->view(), u"kit_pattern_combo_list.png"_s);
    c->hidePopup();
    c->Clear();
    EXPECT_EQ(c->GetCount(), 0);
}

} // namespace
