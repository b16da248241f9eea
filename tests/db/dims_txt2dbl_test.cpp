// The numeric text analyser of dimension value texts.

#include "db/text/txt2dbl.h"

#include <gtest/gtest.h>

#include <clocale>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Entry {
    double value;
    int start, end, tol, dms;
};

std::vector<Entry> entries(const CKTxt2DblAnz& a) {
    std::vector<Entry> out;
    for (int i = 0; i < a.ckGetCount(); ++i)
        out.push_back({a.ckGetDblData(i), a.ckGetStPos(i), a.ckGetEdPos(i), a.ckGetKousa(i), a.ckGetDMS(i)});
    return out;
}

TEST(Txt2DblAnz, EntriesOverBothPasses) {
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
    ASSERT_EQ(a.ckGetCount(), 4);
    EXPECT_EQ(a.ckGetDblData(0), 10.0);
    EXPECT_EQ(a.ckGetKousa(0), 0);
    EXPECT_NEAR(a.ckGetDblData(1), 0.1, 1e-15);
    EXPECT_EQ(a.ckGetKousa(1), 1);
    ASSERT_EQ(a.ckGetBnCount(), 2);
    EXPECT_EQ(a.ckGetBnPos(0), 2);
    EXPECT_THROW(a.ckGetDblData(4), std::out_of_range);
    EXPECT_THROW(a.ckGetBnPos(-1), std::out_of_range);
}

TEST(Txt2DblAnz, HelperFunctions) {
    EXPECT_EQ(_kAnzIsBetweenDigits(u"1,234"_qs, 1), 1);
    EXPECT_EQ(_kAnzIsBetweenDigits(u"1,2"_qs, 1), 0);
    EXPECT_EQ(_kAnzIsBetweenDigits(u"1\uE086,\uE087234"_qs, 2), 1);
    EXPECT_EQ(_kAnzIsBetweenDigits(QString(), 0), 0);
    EXPECT_EQ(_kAnzIsBetweenDigits(u"1,234"_qs, 9), 0);
    const struct {
        QString text;
        double want;
    } rows[] = {{u"12.5"_qs, 12.5}, {u"\uFF11\uFF12.\uFF15"_qs, 12.5}, {u"abc"_qs, 0.0}, {u"-3e2x"_qs, -300.0},
                {u"5."_qs, 5.0}, {u"+7"_qs, 7.0}, {QString(), 0.0}};
    for (const auto& r : rows) EXPECT_DOUBLE_EQ(_kAnzTextToDouble(r.text), r.want) << r.text.toStdString();
}

TEST(Txt2DblAnz, CLocaleWhateverTheProcessLocale) {
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    const std::string keep = old ? old : "C";
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "no German locale";
    EXPECT_DOUBLE_EQ(_kAnzTextToDouble(u"12.5"_qs), 12.5);
    std::setlocale(LC_NUMERIC, keep.c_str());
}

} // namespace
