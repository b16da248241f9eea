// Parts-list table: cell texts, cell boxes, column edges and widths, copies, geometry and
// transforms, colours and pens, defaults and the multi-entity table operations.

#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/ent_attr_map.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/core/filter_state.h"
#include "db/select/pick_state.h"
#include "db/special/plist_map.h"
#include "tests/db/plist_support.h"
#include "tests/support/test_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <random>

using plisttest::cols;
using plisttest::Owned;
using plisttest::table;

namespace {

const QString kTab = QStringLiteral("\t"), kRowEnd = QStringLiteral("\r\n");

void expectNear(const tagDVT2D& a, const tagDVT2D& b, double tol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
}

} // namespace

// Cells set into a three-column table: the example of the tab completion, cells that exist,
// one beginning at the end, a short row completed with tabs, and the refusals.
TEST(PlistCells, SetCellText) {
    struct Case {
        const char* why;
        int rows;
        QString text;
        int col, row;
        QString value;
        int result;
        QString want;
    } cases[] = {
        {"missing rows are completed with a tab per column", 3, QStringLiteral("a\tb"), 1, 2, QStringLiteral("X"), 1,
         QStringLiteral("a\tb\t\t\r\n\t\t\t\r\n\tX")},
        {"an existing cell is replaced", 3, QStringLiteral("a\tb\tc\r\nd"), 1, 0, QStringLiteral("XY"), 1,
         QStringLiteral("a\tXY\tc\r\nd")},
        {"an empty cell between tabs", 3, QStringLiteral("a\t\tc"), 1, 0, QStringLiteral("X"), 1,
         QStringLiteral("a\tX\tc")},
        {"a cell beginning at the end of the text", 3, QStringLiteral("a\t"), 1, 0, QStringLiteral("X"), 1,
         QStringLiteral("a\tX")},
        {"a short first row is completed with tabs before its row end", 3, QStringLiteral("a\r\nb\tc"), 2, 0,
         QStringLiteral("X"), 1, QStringLiteral("a\t\tX\r\nb\tc")},
        {"a short last row", 3, QStringLiteral("a\tb\tc\r\nd"), 2, 1, QStringLiteral("X"), 1,
         QStringLiteral("a\tb\tc\r\nd\t\tX")},
        {"a row after a final row end", 3, QStringLiteral("a\tb\tc\r\n"), 1, 1, QStringLiteral("X"), 1,
         QStringLiteral("a\tb\tc\r\n\tX")},
        {"the last value row", 2, QStringLiteral("a"), 0, 1, QStringLiteral("X"), 1,
         QStringLiteral("a\t\t\t\r\nX")},
        {"an empty table text", 3, QString(), 0, 0, QStringLiteral("X"), 0, QString()},
        {"a column out of range", 3, QStringLiteral("a"), 3, 0, QStringLiteral("X"), 0, QStringLiteral("a")},
        {"a row out of range", 3, QStringLiteral("a"), 0, 3, QStringLiteral("X"), 0, QStringLiteral("a")},
        {"a negative column", 3, QStringLiteral("a"), -1, 0, QStringLiteral("X"), 0, QStringLiteral("a")},
        {"a negative row", 3, QStringLiteral("a"), 0, -1, QStringLiteral("X"), 0, QStringLiteral("a")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Owned t(table(c.rows, cols({10, 10, 10}), c.text));
        EXPECT_EQ(t->ckSetCellText(c.col, c.row, &c.value), c.result);
        EXPECT_EQ(t->m_str, c.want);
        QString back;
        if (c.result) {
            EXPECT_EQ(t->ckGetCellText(c.col, c.row, back), 1);
            EXPECT_EQ(back, c.value);
        }
    }
    Owned t(table(3, cols({10, 10, 10}), QStringLiteral("a")));
    EXPECT_EQ(t->ckSetCellText(0, 0, nullptr), 0);
    EXPECT_EQ(t->m_str, QStringLiteral("a"));
    // The most rows and columns a record can claim: completing every row up to the last one
    // would make a text of billions of characters; the edit is refused instead.
    Owned huge(table(CZlPlist::kMaxRows, std::vector<tagZlPLISTCOL>(CZlPlist::kMaxCols, tagZlPLISTCOL{1, 0, 0}),
                     QStringLiteral("a")));
    const QString v = QStringLiteral("v");
    EXPECT_EQ(huge->ckSetCellText(0, CZlPlist::kMaxRows - 1, &v), 0);
    EXPECT_EQ(huge->m_str, QStringLiteral("a"));
    EXPECT_EQ(huge->ckSetCellText(3, 20, &v), 1);
    EXPECT_EQ(huge->m_str.size(), 1 + 20 * (CZlPlist::kMaxCols + 2) + 3 + 1);
}

TEST(PlistCells, GetCellText) {
    Owned t(table(4, cols({10, 10, 10}), QStringLiteral("No\tName\tQty\r\n1\t\tx\r\n2\tNut\r\n")));
    struct Case {
        int col, row, result;
        const char* want;
    } cases[] = {
        {0, 0, 1, "No"}, {2, 0, 1, "Qty"}, {1, 1, 1, ""},  {2, 1, 1, "x"},   {1, 2, 1, "Nut"},
        {2, 2, 0, ""},   {0, 3, 0, ""},    {3, 0, 0, ""},  {-1, 0, 0, ""},   {0, 4, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.col) + "," + std::to_string(c.row));
        QString out = QStringLiteral("junk");
        EXPECT_EQ(t->ckGetCellText(c.col, c.row, out), c.result);
        EXPECT_EQ(out, QString::fromLatin1(c.want));
    }
    // A cell that would begin exactly at the end counts as missing.
    Owned e(table(2, cols({10, 10}), QStringLiteral("a\t")));
    QString out;
    EXPECT_EQ(e->ckGetCellText(1, 0, out), 0);
    Owned none(table(2, cols({10, 10}), QString()));
    EXPECT_EQ(none->ckGetCellText(0, 0, out), 0);
}

namespace {

// The cells of a table text by splitting it: rows at "\r\n", cells at tabs; a final cell that
// is empty and ends the text counts as missing.
std::vector<std::vector<QString>> plistSplitCells(const QString& text) {
    std::vector<std::vector<QString>> out;
    const QStringList rows = text.split(QStringLiteral("\r\n"));
    for (const QString& r : rows) {
        out.emplace_back();
        for (const QString& c : r.split(QLatin1Char('\t')))
            out.back().push_back(c);
    }
    if (!out.empty() && out.back().back().isEmpty()) out.back().pop_back();
    return out;
}

} // namespace

// Random tables of short rows, empty cells and final row ends: a set cell reads back, every
// other cell that was there keeps its text, and the reader agrees with splitting the text.
TEST(PlistCells, RandomEditsKeepTheOtherCells) {
    std::mt19937 rng(7141);
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    auto word = [&](int maxLen) {
        QString w;
        for (int k = pick(maxLen + 1); k > 0; --k)
            w += QChar(u'a' + pick(26));
        return w;
    };
    for (int trial = 0; trial < 400; ++trial) {
        const int columns = 1 + pick(5), rows = 1 + pick(6);
        QStringList lines;
        for (int r = 0, n = 1 + pick(rows); r < n; ++r) {
            QStringList cells;
            for (int c = 0, m = 1 + pick(columns); c < m; ++c)
                cells << word(3);
            lines << cells.join(QLatin1Char('\t'));
        }
        QString text = lines.join(QStringLiteral("\r\n"));
        if (pick(3) == 0) text += QStringLiteral("\r\n");
        if (text.isEmpty()) text = QStringLiteral("x");
        SCOPED_TRACE(text.toStdString());
        Owned t(table(rows, std::vector<tagZlPLISTCOL>(size_t(columns), tagZlPLISTCOL{10, 0, 0}), text));
        const auto before = plistSplitCells(text);
        auto check = [&](const std::vector<std::vector<QString>>& cells) {
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < columns; ++c) {
                    const bool there = r < int(cells.size()) && c < int(cells[size_t(r)].size());
                    QString got;
                    ASSERT_EQ(t->ckGetCellText(c, r, got), there ? 1 : 0) << c << "," << r;
                    if (there) ASSERT_EQ(got, cells[size_t(r)][size_t(c)]);
                }
        };
        check(before);
        const int c = pick(columns), r = pick(rows);
        const QString v = QStringLiteral("V") + word(4);
        ASSERT_EQ(t->ckSetCellText(c, r, &v), 1);
        const auto after = plistSplitCells(t->m_str);
        check(after);
        ASSERT_LT(size_t(r), after.size());
        ASSERT_LT(size_t(c), after[size_t(r)].size());
        EXPECT_EQ(after[size_t(r)][size_t(c)], v);
        for (size_t i = 0; i < before.size(); ++i)
            for (size_t k = 0; k < before[i].size(); ++k)
                if (int(i) != r || int(k) != c) {
                    ASSERT_LT(k, after[i].size());
                    EXPECT_EQ(after[i][k], before[i][k]) << k << "," << i;
                }
    }
}

// Queries, drawing and measuring read the text through views: a copy that shares the text's
// buffer keeps sharing it, so nothing wrote into it.
TEST(PlistCells, ReadingNeverWritesTheSharedText) {
    CZlBase db(1);
    Owned t(plisttest::table3x4());
    const QString shared = t->m_str;
    ASSERT_EQ(shared.constData(), t->m_str.constData());
    QString out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            t->ckGetCellText(c, r, out);
    EXPECT_FALSE(t->coGetCellTexts(&db, 1, 1).empty());
    t->ckCalColWidth(&db);
    EXPECT_EQ(shared.constData(), t->m_str.constData());
    EXPECT_EQ(shared, t->m_str);
}

TEST(PlistCells, CellXsAndColumnWidths) {
    Owned t(table(2, cols({3, 4.5, 0, 7}), QStringLiteral("a\tbbbb\t\tcc\r\nlonger text")));
    EXPECT_EQ(t->_ckGetCellXs(), (std::vector<double>{0, 3, 7.5, 7.5, 14.5}));
    Owned none(table(2, {}, QString()));
    EXPECT_EQ(none->_ckGetCellXs(), std::vector<double>{0.0});
    // Widths from the widest text of each column plus one font height, the title row in the
    // title font; a column without text gets 0.
    CZlBase db(1);
    ASSERT_EQ(t->ckCalColWidth(&db), 1);
    EXPECT_EQ(t->ckGetCol(2)->m_dWidth, 0.0);
    EXPECT_GT(t->ckGetCol(0)->m_dWidth, 3.5 + 3.5 * 0.5);
    // "longer text" in the 2.5 font is wider than "a" in the 3.5 font.
    EXPECT_GT(t->ckGetCol(0)->m_dWidth, 2.5 * 5);
    EXPECT_GT(t->ckGetCol(1)->m_dWidth, t->ckGetCol(3)->m_dWidth);
    for (int k = 0; k < t->ckGetColCn(); ++k)
        if (k != 2) EXPECT_GT(t->ckGetCol(k)->m_dWidth, 3.5);
    EXPECT_EQ(t->ckCalColWidth(nullptr), 0);
}

// Cell boxes tile the table box: with the title at the bottom visual row 0 is the top value
// row and the last visual row the title row; at plot scales from 1e-3 to 1e7 and turned.
TEST(PlistCells, CellBoxesTileTheTable) {
    std::mt19937 rng(46);
    std::uniform_real_distribution<double> ang(0.0, 2 * std::numbers::pi);
    for (double s : {1e-3, 1.0, 37.5, 1e7})
        for (int bottom : {0, 1}) {
            SCOPED_TRACE("scale " + std::to_string(s) + (bottom ? " title at bottom" : " title on top"));
            CZlBase db(1);
            db.ckGetCZlEnv()->m_dPScale = s;
            Owned t(plisttest::table3x4({3 * s, -2 * s}));
            t->m_byTitleBottom = BYTE(bottom);
            const double a = ang(rng);
            t->ckRotate(&t->m_vtOrg, std::sin(a), std::cos(a), nullptr);
            tagDVT2D box[4];
            t->coCalCorners(s, box);
            const double tol = 1e-9 * s * 100;
            tagDVT2D whole[4];
            ASSERT_EQ(t->ckGetCellBox(whole, 0, -1, &db), 1);
            // Visual rows run from the top edge down to the bottom edge.
            tagDVT2D prev[4];
            ASSERT_EQ(t->ckGetCellBox(prev, -1, 0, &db), 1);
            expectNear(prev[3], box[3], tol);
            expectNear(prev[2], box[2], tol);
            for (int v = 1; v < 4; ++v) {
                tagDVT2D cur[4];
                ASSERT_EQ(t->ckGetCellBox(cur, -1, v, &db), 1);
                expectNear(cur[3], prev[0], tol);
                expectNear(cur[2], prev[1], tol);
                std::copy(cur, cur + 4, prev);
            }
            expectNear(prev[0], box[0], tol);
            expectNear(prev[1], box[1], tol);
            // The title row's height.
            tagDVT2D title[4];
            ASSERT_EQ(t->ckGetCellBox(title, 1, bottom ? 3 : 0, &db), 1);
            EXPECT_NEAR(std::hypot(title[3].x - title[0].x, title[3].y - title[0].y), 8 * s, tol);
            EXPECT_NEAR(std::hypot(title[1].x - title[0].x, title[1].y - title[0].y), 30 * s, tol);
            // The whole column 0 spans the table's height.
            expectNear(whole[0], box[0], tol);
            expectNear(whole[3], box[3], tol);
        }
    CZlBase db(1);
    Owned t(plisttest::table3x4());
    tagDVT2D out[4];
    for (auto [c, r] : {std::pair{-1, -1}, {3, 0}, {0, 4}, {-2, 9}})
        EXPECT_EQ(t->ckGetCellBox(out, c, r, &db), 0) << c << "," << r;
    EXPECT_EQ(t->ckGetCellBox(nullptr, 0, 0, &db), 0);
}

// Copies own their columns: a copy outliving its source, an assignment over a table, and
// duplicates (with and without the text) are independent.
TEST(PlistCopies, ColumnsAreNeverShared) {
    Owned src(plisttest::table3x4());
    Owned assigned(table(2, cols({1}), QStringLiteral("x")));
    auto* copy = new CZlPlist(*src);
    *assigned = *src;
    Owned dup(static_cast<CZlPlist*>(src->ckDup(nullptr)));
    Owned bare(src->_ckDup(0));
    src.reset();
    Owned kept(copy);
    for (CZlPlist* t : {kept.get(), assigned.get(), dup.get(), bare.get()}) {
        ASSERT_EQ(t->ckGetColCn(), 3);
        EXPECT_EQ(t->ckGetCol(1)->m_dWidth, 30.0);
        t->ckGetCol(1)->m_dWidth = 1.0;
    }
    EXPECT_EQ(kept->m_str, dup->m_str);
    EXPECT_TRUE(bare->m_str.isEmpty());
    EXPECT_EQ(dup->ckType(), 46);
    EXPECT_EQ(dup->m_pPppTbl, nullptr);
}

// The corners for every placement code: the origin lies on the box where the code says.
TEST(PlistGeometry, CornersByPlacement) {
    Owned t(plisttest::table3x4({10, 20}));
    const double W = 58, H = 8 + 3 * 6;
    for (int code = 1; code <= 9; ++code) {
        SCOPED_TRACE(code);
        t->m_byPlace = BYTE(code);
        tagDVT2D c[4];
        t->coCalCorners(1.0, c);
        const double x = (code - 1) / 3 * W / 2, y = (code - 1) % 3 * H / 2;
        expectNear(c[0], {10 - x, 20 - y}, 1e-12);
        expectNear(c[2], {10 - x + W, 20 - y + H}, 1e-12);
    }
    // Extent, feature points (the corners, then the origin) and the drawn extra points.
    t->m_byPlace = 5;
    CKDReg2D reg;
    t->ckCalReg2D(&reg, nullptr);
    EXPECT_NEAR(reg.vmin.x, 10 - W / 2, 1e-12);
    EXPECT_NEAR(reg.vmax.y, 20 + H / 2, 1e-12);
    tagDVT2D f[5];
    EXPECT_EQ(t->ckGetFeatureVts(nullptr), 5);
    EXPECT_EQ(t->ckGetFeatureVts(f), 5);
    expectNear(f[4], {10, 20}, 0);
    int n = 0;
    EXPECT_EQ(t->ckGetDrawExVts(f, &n, 0), 1);
    EXPECT_EQ(n, 5);
    expectNear(f[0], t->m_vtBox[0], 0);
    int pn = 0;
    EXPECT_EQ(t->ckGetPaFeatureVts(&pn, nullptr, nullptr), &t->m_vtOrg);
    EXPECT_EQ(pn, 1);
}

// Transforms at scales from 1e-3 to 1e7: move and scale take the origin only, rotation turns
// the box with the fonts, mirroring puts the origin on the mirrored box centre with placement 5
// and both font directions mirrored.
TEST(PlistGeometry, Transforms) {
    std::mt19937 rng(141);
    std::uniform_real_distribution<double> u(-1.0, 1.0), ang(0.0, 2 * std::numbers::pi);
    for (double s : {1e-3, 1.0, 1e3, 1e7})
        for (int trial = 0; trial < 20; ++trial) {
            SCOPED_TRACE("scale " + std::to_string(s) + " trial " + std::to_string(trial));
            Owned t(plisttest::table3x4({u(rng) * 100 * s, u(rng) * 100 * s}));
            t->m_byPlace = BYTE(1 + trial % 9);
            const tagDVT2D base{u(rng) * 50 * s, u(rng) * 50 * s};
            const double tol = 1e-9 * std::max(1.0, 200 * s);
            tagDVT2D before[4], after[4];
            t->coCalCorners(1.0, before);
            // Rotation about base: corners turn with it.
            const double a = ang(rng), sa = std::sin(a), ca = std::cos(a);
            t->ckRotate(&base, sa, ca, nullptr);
            t->coCalCorners(1.0, after);
            for (int k = 0; k < 4; ++k) {
                const double x = before[k].x - base.x, y = before[k].y - base.y;
                expectNear(after[k], {base.x + x * ca - y * sa, base.y + x * sa + y * ca}, tol);
            }
            EXPECT_NEAR(t->m_fontValue.m_vtDir.x, t->m_fontTitle.m_vtDir.x, 1e-12);
            // Mirror about the line through base at angle b.
            t->coCalCorners(1.0, before);
            const tagDVT2D mid{(before[0].x + before[2].x) / 2, (before[0].y + before[2].y) / 2};
            const double b = ang(rng), sb = std::sin(b), cb = std::cos(b);
            const tagDVT2D dirBefore = t->m_fontTitle.m_vtDir;
            t->ckMirror(&base, sb, cb, nullptr);
            EXPECT_EQ(t->m_byPlace, 5);
            // The mirror image of the centre about the line.
            const double dx = mid.x - base.x, dy = mid.y - base.y, along = dx * cb + dy * sb;
            const tagDVT2D want{base.x + 2 * along * cb - dx, base.y + 2 * along * sb - dy};
            expectNear(t->m_vtOrg, want, tol);
            EXPECT_TRUE(t->coIsValid());
            // The box stays centred on the origin with the same size.
            t->coCalCorners(1.0, after);
            expectNear({(after[0].x + after[2].x) / 2, (after[0].y + after[2].y) / 2}, want, tol);
            EXPECT_NEAR(std::hypot(after[1].x - after[0].x, after[1].y - after[0].y), 58, tol);
            EXPECT_NEAR(std::hypot(t->m_fontTitle.m_vtDir.x, t->m_fontTitle.m_vtDir.y), 1.0, 1e-12);
            // Turned back, its x negated, turned forward: the angle pi - a + 2b.
            const double want2 = std::numbers::pi - std::atan2(dirBefore.y, dirBefore.x) + 2 * b;
            expectNear(t->m_fontTitle.m_vtDir, {std::cos(want2), std::sin(want2)}, 1e-9);
            expectNear(t->m_fontValue.m_vtDir, {std::cos(want2), std::sin(want2)}, 1e-9);
            // Move and scale take the origin only.
            const tagDVT2D o = t->m_vtOrg;
            t->ckMove(s, -2 * s);
            expectNear(t->m_vtOrg, {o.x + s, o.y - 2 * s}, tol);
            t->ckScale(&base, 3.0, nullptr);
            expectNear(t->m_vtOrg, {base.x + (o.x + s - base.x) * 3, base.y + (o.y - 2 * s - base.y) * 3}, tol * 3);
            EXPECT_EQ(t->m_dTitleH, 8.0);
            EXPECT_EQ(t->ckGetCol(1)->m_dWidth, 30.0);
            EXPECT_FALSE(t->coIsValid());
        }
    // _ckMirror about a horizontal line: the centre mirrored, placement 5, fonts mirrored.
    Owned t(plisttest::table3x4({0, 0}));
    t->ckCalReg2D(nullptr, nullptr);
    t->_ckMirror(-10.0);
    expectNear(t->m_vtOrg, {29, -20 - 13}, 1e-12);
    EXPECT_EQ(t->m_byPlace, 5);
    expectNear(t->m_fontTitle.m_vtDir, {-1, 0}, 0);
    expectNear(t->m_fontValue.m_vtDir, {-1, 0}, 0);
}

// Annotation scaling: heights, pitch, widths and both fonts; nothing else.
TEST(PlistGeometry, AnnotationScale) {
    Owned t(plisttest::table3x4({5, 5}));
    t->cvAnnScale(nullptr, 2.0);
    EXPECT_EQ(t->m_dTitleH, 16.0);
    EXPECT_EQ(t->m_dPitch, 12.0);
    EXPECT_EQ(t->ckGetCol(2)->m_dWidth, 32.0);
    EXPECT_EQ(t->m_fontTitle.m_dHeight, 7.0);
    EXPECT_EQ(t->m_fontValue.m_dCharPitch, 1.0);
    expectNear(t->m_vtOrg, {5, 5}, 0);
    EXPECT_FALSE(t->coIsValid());
}

TEST(PlistAttributes, ColoursPensFontsAndPartAttributes) {
    Owned t(plisttest::table3x4());
    EXPECT_EQ(t->coGetColors(nullptr), 5);
    MCOLOR c[5];
    EXPECT_EQ(t->coGetColors(c), 5);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(c[k], MCOLOR(k + 1)) << k;
    BYTE p[5] = {};
    EXPECT_EQ(t->coGetPens(nullptr), 5);
    EXPECT_EQ(t->coGetPens(p), 5);
    EXPECT_EQ(std::vector<BYTE>(p, p + 5), (std::vector<BYTE>{1, 2, 3, 4, 5}));
    EXPECT_EQ(t->ckVGet_CZlFont(0), &t->m_fontTitle);
    EXPECT_EQ(t->ckVGet_CZlFont(1), &t->m_fontValue);
    EXPECT_EQ(t->ckVGet_CZlFont(2), nullptr);
    EXPECT_EQ(t->cvGetStr(), &t->m_str);
    t->m_byFrameLType = 6;
    t->m_byRuleLType = 7;
    t->m_byBoundLType = 8;
    _CZlEntAttr a;
    t->ckGet_CZlEntAttrFrameLn(&a);
    EXPECT_EQ(a.m_byLType, 6);
    EXPECT_EQ(a.m_mcColor1, MCOLOR(1));
    t->ckGet_CZlEntAttrRuleLn(&a);
    EXPECT_EQ(a.m_byLType, 7);
    EXPECT_EQ(a.m_mcColor1, MCOLOR(4));
    EXPECT_EQ(a.m_byPen1, 4);
    t->ckGet_CZlEntAttrBoundLn(&a);
    EXPECT_EQ(a.m_byLType, 8);
    EXPECT_EQ(a.m_mcColor1, MCOLOR(5));
    t->ckGet_CZlEntAttrTitleStr(&a);
    EXPECT_EQ(a.m_mcColor1, MCOLOR(2));
    EXPECT_EQ(a.m_byPen1, 2);
    t->ckGet_CZlEntAttrValueStr(&a);
    EXPECT_EQ(a.m_mcColor1, MCOLOR(3));
    EXPECT_EQ(a.m_byPen1, 3);
    EXPECT_EQ(a.m_byLType, t->m_byLType);
    t->ckSetExA_DimzValue(1);
    EXPECT_EQ(t->ckGetExA_DimzValue(), 1);
    EXPECT_EQ(t->m_byExSw, 1);
    t->ckSetExA_DimzValue(0);
    EXPECT_EQ(t->ckGetExA_DimzValue(), 0);
}

// Defaults: heights 1.5 times the default font heights, the straddled part fields by their
// meaning, font angles and style switches.
TEST(PlistAttributes, Defaults) {
    CZlBase db(1);
    ZlDefPList& d = *db.thisDef()->ckGetDefPList();
    d.framePen() = 3;
    d.frameColour() = MCOLOR(4);
    d.frameLType() = 5;
    d.rulePen() = 6;
    d.ruleColour() = MCOLOR(7);
    d.ruleLType() = 8;
    d.boundPen() = 2;
    d.boundColour() = MCOLOR(3);
    d.boundLType() = 4;
    d.titlePen() = 7;
    d.titleColour() = MCOLOR(8);
    d.valuePen() = 1;
    d.valueColour() = MCOLOR(6);
    d.placement() = 7;
    d.titleBottom() = 1;
    d.display() = 0x15;
    d.m_font[0].m_dVal[0] = 4.0;
    d.m_font[1].m_dVal[0] = 2.0;
    d.m_font[0].m_dVal[5] = std::numbers::pi / 2;
    d.m_font[0].m_byE[0] = 2;
    d.m_font[1].m_byE[1] = 2;
    CZlPlist t;
    t.ckLoadDef(&db, -1);
    EXPECT_EQ(t.m_dTitleH, 6.0);
    EXPECT_EQ(t.m_dPitch, 3.0);
    EXPECT_EQ(t.m_byPen1, 3);
    EXPECT_EQ(t.m_mcColor1, MCOLOR(4));
    EXPECT_EQ(t.m_byFrameLType, 5);
    EXPECT_EQ(t.m_byRulePen, 6);
    EXPECT_EQ(t.m_mcRule, MCOLOR(7));
    EXPECT_EQ(t.m_byRuleLType, 8);
    EXPECT_EQ(t.m_byBoundPen, 2);
    EXPECT_EQ(t.m_mcBound, MCOLOR(3));
    EXPECT_EQ(t.m_byBoundLType, 4);
    EXPECT_EQ(t.m_byPen2, 7);
    EXPECT_EQ(t.m_mcColor2, MCOLOR(8));
    EXPECT_EQ(t.m_byValPen, 1);
    EXPECT_EQ(t.m_mcVal, MCOLOR(6));
    EXPECT_EQ(t.m_byLType, 0);
    EXPECT_EQ(t.m_byPlace, 7);
    EXPECT_EQ(t.m_byTitleBottom, 1);
    EXPECT_EQ(t.m_byDisp, 0x15);
    EXPECT_NEAR(t.m_fontTitle.m_vtDir.x, 0.0, 1e-15);
    EXPECT_NEAR(t.m_fontTitle.m_vtDir.y, 1.0, 1e-15);
    EXPECT_EQ(t.m_fontTitle.ckIsBoldText(), 1);
    EXPECT_EQ(t.m_fontTitle.ckIsItalicText(), 0);
    EXPECT_EQ(t.m_fontValue.ckIsItalicText(), 1);
    EXPECT_EQ(t.m_fontValue.m_byPlace, 0);
    // Mode 0 loads the attributes only.
    CZlPlist only;
    only.ckLoadDef(&db, 0);
    EXPECT_EQ(only.m_dTitleH, 0.0);
    EXPECT_EQ(only.m_byPen2, 7);
}

// The real table in the multi-entity operations: comparison under the map, copying the checked
// fields (with fresh columns), and merging that marks differing fields.
TEST(PlistEditing, CompareCopyAndMerge) {
    Owned a(plisttest::table3x4()), b(plisttest::table3x4());
    _CZlEntAttrMAP em;
    CZlPlistMap all;
    for (int i = 0; i < CZlPlistMap::SIZE; ++i)
        all.at(i) = 0x01;
    EXPECT_EQ(a->ckIsSame_CZlEnt(*b, em, all), 1);
    struct Change {
        const char* what;
        int byte;
        std::function<void(CZlPlist&)> edit;
    } changes[] = {
        {"title height", CZlPlistMap::TITLEH, [](CZlPlist& t) { t.m_dTitleH = 9; }},
        {"rows", CZlPlistMap::ROWS, [](CZlPlist& t) { t.m_wRows = 7; }},
        {"placement", CZlPlistMap::PLACE, [](CZlPlist& t) { t.m_byPlace = 9; }},
        {"display bit 3", CZlPlistMap::DISP0 + 3, [](CZlPlist& t) { t.m_byDisp &= BYTE(~0x08); }},
        {"value colour", CZlPlistMap::VALCOLOR, [](CZlPlist& t) { t.m_mcVal = MCOLOR(9); }},
        {"ruled-line line type", CZlPlistMap::RULELTYPE, [](CZlPlist& t) { t.m_byRuleLType = 9; }},
        {"bound-line colour", CZlPlistMap::BOUNDCOLOR, [](CZlPlist& t) { t.m_mcBound.setRgb(0x123456, 0, 0); }},
        {"columns", 54, [](CZlPlist& t) { t.ckGetCol(2)->m_byValueAlign = 3; }},
        {"text", 55, [](CZlPlist& t) { t.m_str += QStringLiteral("x"); }},
        {"value font height", 37 + _CZlFontMap::HEIGHT, [](CZlPlist& t) { t.m_fontValue.m_dHeight = 9; }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        Owned x(plisttest::table3x4()), y(plisttest::table3x4());
        c.edit(*y);
        EXPECT_EQ(x->ckIsSame_CZlEnt(*y, em, all), 0);
        CZlPlistMap one;
        one.ckInit(1);
        EXPECT_EQ(x->ckIsSame_CZlEnt(*y, em, one), 1);
        one.at(c.byte) = 0x01;
        EXPECT_EQ(x->ckIsSame_CZlEnt(*y, em, one), 0);
        // Copying that field alone makes them the same under the full map.
        EXPECT_EQ(x->_ckChxPlist(*y, em, one), 1);
        EXPECT_EQ(x->ckIsSame_CZlEnt(*y, em, all), 1);
        // Merging: only that field varies.
        Owned acc(plisttest::table3x4());
        CZlPlistMap m, next;
        m.ckInit(2);
        next.ckInit(1);
        m.ckMergeMap(*acc, next, *y);
        if (c.byte < CZlPlistMap::TABLESIZE) {
            for (int i = 0; i < CZlPlistMap::TABLESIZE; ++i)
                EXPECT_EQ(m.m_by[i] & 0x80, i == c.byte ? 0x80 : 0) << i;
        }
    }
    // Columns copied with byte 54 are the source's own count and a fresh array.
    Owned wide(table(2, cols({1, 2, 3, 4, 5}), QStringLiteral("x")));
    CZlPlistMap colMap;
    colMap.ckInit(1);
    colMap.at(54) = 0x01;
    EXPECT_EQ(a->_ckChxPlist(*wide, em, colMap), 1);
    EXPECT_EQ(a->ckGetColCn(), 5);
    EXPECT_EQ(a->m_wCols, 5);
    a->ckGetCol(4)->m_dWidth = 50;
    EXPECT_EQ(wide->ckGetCol(4)->m_dWidth, 5.0);
    // A column count copied alone keeps the array in step with it.
    CZlPlistMap countMap;
    countMap.ckInit(1);
    countMap.at(CZlPlistMap::COLS) = 0x01;
    Owned narrow(table(2, cols({1}), QStringLiteral("x")));
    EXPECT_EQ(narrow->_ckChxPlist(*wide, em, countMap), 1);
    EXPECT_EQ(narrow->ckGetColCn(), 5);
    EXPECT_EQ(narrow->ckGetCol(0)->m_dWidth, 1.0);
    EXPECT_EQ(narrow->ckGetCol(4)->m_dWidth, 5.0);
}

// The font map initialiser has the parts-list row.
TEST(PlistEditing, FontMapOfTheType) {
    _CZlFontMap byType, direct;
    byType.ckInitEnt(46, 2);
    direct.ckInit_CZlPlist(2);
    EXPECT_EQ(std::vector<BYTE>(byType.m_by, byType.m_by + _CZlFontMap::SIZE),
              std::vector<BYTE>(direct.m_by, direct.m_by + _CZlFontMap::SIZE));
}

// The display filter passes a parts list by any of its five colours and five pens: the value,
// ruled-line and bound-line pens count as well as the frame and title pens.
TEST(PlistAttributes, DisplayFilterTakesEveryPartsPen) {
    Owned t(plisttest::table3x4());
    for (int shown = 1; shown <= 6; ++shown) {
        SCOPED_TRACE(shown);
        _CZlFilterECPLLG f;
        std::fill(std::begin(f.m_byColor), std::end(f.m_byColor), BYTE(1));
        std::fill(std::begin(f.m_byLType), std::end(f.m_byLType), BYTE(1));
        std::fill(std::begin(f.m_byKind), std::end(f.m_byKind), BYTE(1));
        std::fill(std::begin(f.m_byPen), std::end(f.m_byPen), BYTE(0));
        f.m_byPen[shown - 1] = 1;
        f.m_iPenOn = 1;
        EXPECT_EQ(f.ckIsEntDispON(t.get()), shown <= 5 ? 1 : 0);
        // And by its colours: only the ruled-line colour shown.
        std::fill(std::begin(f.m_byPen), std::end(f.m_byPen), BYTE(1));
        std::fill(std::begin(f.m_byColor), std::end(f.m_byColor), BYTE(0));
        f.m_byColor[shown - 1] = 1;
        f.m_iColorOn = 1;
        EXPECT_EQ(f.ckIsEntDispON(t.get()), shown <= 5 ? 1 : 0);
    }
}

// The hit test takes the outer frame as a box (an edge within the tolerance, or inside), the
// crossing test a segment crossing the closed frame; at sizes from 1e-3 to 1e7.
TEST(PlistGeometry, HitAndCrossingTests) {
    for (double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(s);
        CZlBase db(1);
        db.ckGetCZlEnv()->m_dPScale = s;
        _kPreSelect(&db, 0.5 * s, nullptr);
        Owned t(plisttest::table3x4({10 * s, 20 * s}));
        t->ckCalReg2D(nullptr, db.thisEntGrp());
        int part = -1;
        double d = -1;
        auto hit = [&](const tagDVT2D& p) { return t->ckSelect(&p, &part, &d); };
        // On the bottom edge, inside, just outside, far away.
        EXPECT_EQ(hit({(10 + 20) * s, 20 * s}), 1);
        EXPECT_EQ(part, 0);
        EXPECT_EQ(hit({(10 + 20) * s, (20 + 10) * s}), 1);
        EXPECT_EQ(part, 4);
        EXPECT_EQ(hit({(10 + 20) * s, (20 - 0.8) * s}), 0);
        EXPECT_EQ(hit({-100 * s, -100 * s}), 0);
        const tagDVT2D across[2] = {{0, 25 * s}, {100 * s, 25 * s}};
        const tagDVT2D inside[2] = {{12 * s, 25 * s}, {60 * s, 25 * s}};
        const tagDVT2D apart[2] = {{0, 0}, {100 * s, 0}};
        EXPECT_EQ(t->ckSelectCross(across), 1);
        EXPECT_EQ(t->ckSelectCross(inside), 0);
        EXPECT_EQ(t->ckSelectCross(apart), 0);
    }
}
