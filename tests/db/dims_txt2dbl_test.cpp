// The numeric text analyser of dimension value texts.

#include "db/text/dim.h"
#include "db/text/txt2dbl.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// One analysed number: its value, the indexes of its first and last character (the last is
// included, so "12.5" spans 0 to 3), then the tolerance and degree-minute-second marks. The tables
// below fill it by position in braces, so reordering the fields silently changes what their
// numbers mean.
struct Entry {
    double value;
    int start, end, tol, dms;
};

// Gathers the analyser's per-index getters into one list. Index order puts the first pass's
// entries ahead of the second's, and the expected lists in EntriesOverBothPasses rely on that.
std::vector<Entry> entries(const CKTxt2DblAnz& a) {
    std::vector<Entry> out;
    for (int i = 0; i < a.ckGetCount(); ++i)
        out.push_back({a.ckGetDblData(i), a.ckGetStPos(i), a.ckGetEdPos(i), a.ckGetKousa(i), a.ckGetDMS(i)});
    return out;
}

TEST(Txt2DblAnz, EntriesOverBothPasses) {
    // The want column holds both passes back to back, so a text read alike in both lists its
    // entries twice. In the first angle row the marks belong to the number: 30 + 15/60 + 20/3600
    // spans indexes 0 to 8 with dms 1, while degrees alone leave dms at 0.
    const struct {
        QString text;
        int flags;
        std::vector<Entry> want;
    } rows[] = {
        {u"12.5 mm"_qs, 0, {{12.5, 0, 3, 0, 0}, {5, 3, 3, 0, 0}, {12.5, 0, 3, 0, 0}, {5, 3, 3, 0, 0}}},
        {u"12.5"_qs, 0, {{12.5, 0, 3, 0, 0}, {12.5, 0, 3, 0, 0}}},
        // Pass 2 reads the comma as a point, pass 0 as a digit-group mark.
        {u"1,234.5"_qs, 0, {{1.234, 0, 4, 0, 0}, {234.5, 2, 6, 0, 0}, {1234.5, 0, 6, 0, 0}}},
        {u"-5"_qs, 0, {{-5, 0, 1, 0, 0}, {-5, 0, 1, 0, 0}}},
        {u"\uFF11\uFF12"_qs, 0, {{12, 0, 1, 0, 0}, {12, 0, 1, 0, 0}}},
        {u"30\u00B015\u203220\u2033"_qs, CKTxt2DblAnz::F_ANGLE,
         {{30 + 15 / 60.0 + 20 / 3600.0, 0, 8, 0, 1}, {30 + 15 / 60.0 + 20 / 3600.0, 0, 8, 0, 1}}},
        {u"30\u00B0"_qs, CKTxt2DblAnz::F_ANGLE, {{30, 0, 2, 0, 0}, {30, 0, 2, 0, 0}}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text.toStdString());
        const CKTxt2DblAnz a(r.text, r.flags);
        const auto got = entries(a);
        // The sizes must agree before the loop, because it indexes want using got's length.
        ASSERT_EQ(got.size(), r.want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].value, r.want[i].value, 1e-12) << i;
            EXPECT_EQ(got[i].start, r.want[i].start) << i;
            EXPECT_EQ(got[i].end, r.want[i].end) << i;
            EXPECT_EQ(got[i].tol, r.want[i].tol) << i;
            EXPECT_EQ(got[i].dms, r.want[i].dms) << i;
        }
    }
}

TEST(Txt2DblAnz, OperatorAndTolerancePart) {
    const CKTxt2DblAnz a(u"10+0.1"_qs, 0);
    // Two numbers, each found in both passes, make four entries, so index 4 in the throw check
    // below is the first one past the end.
    ASSERT_EQ(a.ckGetCount(), 4);
    EXPECT_EQ(a.ckGetDblData(0), 10.0);
    EXPECT_EQ(a.ckGetKousa(0), 0);
    EXPECT_NEAR(a.ckGetDblData(1), 0.1, 1e-15);
    // The number after the plus sign carries the tolerance mark; the one before it does not.
    EXPECT_EQ(a.ckGetKousa(1), 1);
    ASSERT_EQ(a.ckGetBnCount(), 2);
    EXPECT_EQ(a.ckGetBnPos(0), 2);
    EXPECT_THROW(a.ckGetDblData(4), std::out_of_range);
    EXPECT_THROW(a.ckGetBnPos(-1), std::out_of_range);
}

TEST(Txt2DblAnz, HelperFunctions) {
    // Position 1 is the comma. Three digits follow it in "1,234" but only one in "1,2", so just
    // the first counts as lying between digits.
    EXPECT_EQ(_kAnzIsBetweenDigits(u"1,234"_qs, 1), 1);
    EXPECT_EQ(_kAnzIsBetweenDigits(u"1,2"_qs, 1), 0);
    EXPECT_EQ(_kAnzIsBetweenDigits(u"1\uE086,\uE087234"_qs, 2), 1);
    EXPECT_EQ(_kAnzIsBetweenDigits(QString(), 0), 0);
    EXPECT_EQ(_kAnzIsBetweenDigits(u"1,234"_qs, 9), 0);
    // Reading takes the numeric start and drops the rest: "-3e2x" gives -300. Text without a
    // number gives 0, so a zero result does not tell "0" from "abc".
    const struct {
        QString text;
        double want;
    } rows[] = {{u"12.5"_qs, 12.5}, {u"\uFF11\uFF12.\uFF15"_qs, 12.5}, {u"abc"_qs, 0.0}, {u"-3e2x"_qs, -300.0},
                {u"5."_qs, 5.0}, {u"+7"_qs, 7.0}, {QString(), 0.0}};
    for (const auto& r : rows) EXPECT_DOUBLE_EQ(_kAnzTextToDouble(r.text), r.want) << r.text.toStdString();
}

TEST(Txt2DblAnz, CLocaleWhateverTheProcessLocale) {
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // setlocale returns a pointer to storage that a later call may overwrite, so the name is
    // copied before the locale changes.
    const std::string keep = old ? old : "C";
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "no German locale";
    // The decimal mark of this locale is a comma, so a reading that followed it would stop at the
    // point and give 12. An EXPECT lets the restoring call below run even after a failure.
    EXPECT_DOUBLE_EQ(_kAnzTextToDouble(u"12.5"_qs), 12.5);
    std::setlocale(LC_NUMERIC, keep.c_str());
}

// Each pass's entries on their own: the first reads commas as decimal points, the second as
// the flags say, so a caller reading the text one way takes the second pass alone.
TEST(Txt2DblAnz, EntriesOfEachPass) {
    // The two "1 234.5" rows differ only in the flag: with it the second pass joins the groups
    // into 1234.5 over 0 to 6, while the first pass still splits at the blank.
    const struct {
        QString text;
        int flags;
        std::vector<Entry> first, second;
    } rows[] = {
        {u"1,234.5"_qs, 0, {{1.234, 0, 4, 0, 0}, {234.5, 2, 6, 0, 0}}, {{1234.5, 0, 6, 0, 0}}},
        {u"1 234.5"_qs, CKTxt2DblAnz::F_SPACEGROUP, {{1, 0, 0, 0, 0}, {234.5, 2, 6, 0, 0}}, {{1234.5, 0, 6, 0, 0}}},
        {u"1 234.5"_qs, 0, {{1, 0, 0, 0, 0}, {234.5, 2, 6, 0, 0}}, {{1, 0, 0, 0, 0}, {234.5, 2, 6, 0, 0}}},
        {u"12.5"_qs, 0, {{12.5, 0, 3, 0, 0}}, {{12.5, 0, 3, 0, 0}}},
        {u"\u03C625H7"_qs, 0, {{25, 1, 2, 0, 0}, {7, 4, 4, 0, 0}}, {{25, 1, 2, 0, 0}, {7, 4, 4, 0, 0}}},
        {u"mm"_qs, 0, {}, {}},
        {QString(), CKTxt2DblAnz::F_SPACEGROUP, {}, {}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text.toStdString());
        const CKTxt2DblAnz a(r.text, r.flags);
        ASSERT_EQ(a.ckGetPassCount(0) + a.ckGetPassCount(1), a.ckGetCount());
        const std::vector<Entry>* want[2] = {&r.first, &r.second};
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(pass);
            ASSERT_EQ(a.ckGetPassCount(pass), int(want[pass]->size()));
            for (int k = 0; k < a.ckGetPassCount(pass); ++k) {
                // Both passes share one index space, so entry k of a pass sits at that pass's
                // first index plus k.
                const int i = a.ckGetPassFirst(pass) + k;
                const Entry& w = (*want[pass])[size_t(k)];
                EXPECT_NEAR(a.ckGetDblData(i), w.value, 1e-12) << k;
                EXPECT_EQ(a.ckGetStPos(i), w.start) << k;
                EXPECT_EQ(a.ckGetEdPos(i), w.end) << k;
            }
        }
    }
    CKTxt2DblAnz e(u"1,5"_qs, 0);
    // Emptying has to reset the counts of both passes too, or a loop over a pass would ask for
    // entries that are gone.
    e.ckEmpty();
    EXPECT_EQ(e.ckGetPassCount(0), 0);
    EXPECT_EQ(e.ckGetPassCount(1), 0);
}

// A number grouped by commas (flags 0) or blanks (space flag) is one entry of the second pass
// spanning the whole text, whatever its size.
TEST(Txt2DblAnz, GroupedNumberIsOneSecondPassEntryAtEveryScale) {
    std::mt19937 rng(90);
    for (double scale : {1e-3, 1.0, 1e3, 1e5, 1e7}) {
        std::uniform_real_distribution<double> u(scale, 10.0 * scale);
        for (int i = 0; i < 60; ++i) {
            const double v = u(rng);
            for (int digits : {0, 1, 3}) {
                for (int mode : {1, 2}) {
                    QString t = CZlDim::_kNumberToText(0, v, digits, 0);
                    // The expected value is read from the rounded text before the marks go in:
                    // 1234.56 at one digit becomes "1234.6", and that, not v, is what the analyser
                    // can find.
                    const double want = t.toDouble();
                    CZlDim::_kInsertComma(t, mode);
                    SCOPED_TRACE(t.toStdString());
                    const CKTxt2DblAnz a(t, mode == 2 ? CKTxt2DblAnz::F_SPACEGROUP : 0);
                    ASSERT_EQ(a.ckGetPassCount(1), 1);
                    const int k = a.ckGetPassFirst(1);
                    EXPECT_NEAR(a.ckGetDblData(k), want, 1e-9 * std::max(1.0, want));
                    EXPECT_EQ(a.ckGetStPos(k), 0);
                    EXPECT_EQ(a.ckGetEdPos(k), t.size() - 1);
                }
            }
        }
    }
}

// What the value-text check takes without the analysis: a plain number is one entry over the
// whole text in each pass, whatever the flags, read as _kAnzTextToDouble reads it; any other
// text is not plain.
TEST(Txt2DblAnz, PlainNumberIsOneWholeEntryPerPassAtEveryScale) {
    std::mt19937 rng(91);
    std::vector<QString> plain = {u"0"_qs, u"0.0"_qs, u"000"_qs, u"0.000001"_qs, u"1.0000001"_qs, u"99999999999"_qs};
    for (double scale : {1e-3, 1.0, 1e3, 1e7}) {
        std::uniform_real_distribution<double> u(scale, 10.0 * scale);
        for (int i = 0; i < 40; ++i)
            for (int digits : {0, 2, 6})
                plain.push_back(QString::number(u(rng), 'f', digits));
    }
    for (const QString& t : plain) {
        SCOPED_TRACE(t.toStdString());
        ASSERT_TRUE(_kAnzIsPlainNumber(t));
        // The casts give the braced list a single element type, which the range loop needs.
        for (int flags : {0, int(CKTxt2DblAnz::F_ANGLE), int(CKTxt2DblAnz::F_SPACEGROUP)}) {
            const CKTxt2DblAnz a(t, flags);
            const double v = _kAnzTextToDouble(t);
            ASSERT_EQ(a.ckGetPassCount(0), 1);
            ASSERT_EQ(a.ckGetPassCount(1), 1);
            for (const Entry& e : entries(a)) {
                // The comparison is exact: the direct reading can stand in for the analysis only
                // if both give the same double.
                EXPECT_EQ(e.value, v);
                EXPECT_EQ(e.start, 0);
                EXPECT_EQ(e.end, t.size() - 1);
                EXPECT_EQ(e.tol, 0);
                EXPECT_EQ(e.dms, 0);
            }
            EXPECT_EQ(a.ckGetTxtData(0), t);
        }
    }
    // Near misses: a sign, a missing digit on either side of the point, a second point, group
    // marks, units, full-width digits and a private-use character each disqualify a text.
    for (const QString& t : {u""_qs, u"-5"_qs, u"+5"_qs, u"5."_qs, u".5"_qs, u"1.2.3"_qs, u"1,234"_qs, u"1 234"_qs,
                             u"12.5 mm"_qs, u"R5"_qs, u"5\u00B0"_qs, u"\uFF11\uFF12"_qs, u"1\uE08B"_qs})
        EXPECT_FALSE(_kAnzIsPlainNumber(t)) << t.toStdString();
}

} // namespace
