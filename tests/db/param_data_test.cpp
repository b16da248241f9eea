// Parameter value files and the pre-setting of parameter values: lines and fields, encodings,
// refused files, round-trip precision, variables and formulas.

#include "db/special/param_data.h"
#include "db/special/param_order.h"
#include "platform/codepage.h"
#include "platform/numfmt.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <random>

namespace {

class ParamData : public ::testing::Test {
protected:
    QString write(const QByteArray& bytes) {
        const QString path = m_dir.filePath(QStringLiteral("v%1.txt").arg(++m_n));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // The values read from the bytes; "fail" when the file is refused.
    QStringList load(const QByteArray& bytes) {
        QStringList out;
        if (!_ZlLoadParamData(write(bytes), out)) return {QStringLiteral("fail")};
        return out;
    }
    QTemporaryDir m_dir;
    int m_n = 0;
};

QByteArray utf16WithBom(const QString& text) {
    QByteArray b("\xff\xfe", 2);
    b.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return b;
}

TEST_F(ParamData, LinesFieldsAndRefusedFiles) {
    QString word20;
    for (int i = 1; i <= 20; ++i)
        word20 += QString::number(i) + u',';
    struct Case {
        QByteArray bytes;
        QStringList values; // {"fail"}: refused
    } cases[] = {
        {"10,20\n5", {"10", "5"}},
        {"10,20\r\n5\r\n", {"10", "5"}},
        {"10\n\n\r\n 5\n", {"10", "5"}},             // empty lines give nothing
        {"10,abc\n5", {"fail"}},                      // a word in field 2
        {(word20 + "abc\n").toUtf8(), {"1"}},         // a word in field 21 is not looked at
        {("x" + word20).toUtf8(), {"fail"}},
        {"?\n5", {"fail"}},                           // "?" first
        {"5\n?abc,1", {"fail"}},
        {"5,?,?what\n", {"5"}},                       // "?" later is allowed
        {"12abc\n", {"12"}},                          // a number begins the field
        {"-1.5e3,+2\n.5\n", {"-1500", "0.5"}},
        {"1e999\n", {"fail"}},                        // beyond a double
        {"\n\r\n", {"fail"}},                         // no value at all
        {"", {"fail"}},
        {"\xff\xfe", {"fail"}},
        {",5", {"fail"}},                             // an empty field is no number
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.toStdString());
        EXPECT_EQ(load(c.bytes), c.values);
    }
    // UTF-16 with its mark, and code page 932 with a Japanese comment beyond field 20.
    EXPECT_EQ(load(utf16WithBom(QString::fromUtf16(u"7,8\r\n9"))), (QStringList{"7", "9"}));
    EXPECT_EQ(load(plat::fromUnicode((word20 + QString::fromUtf16(u"長さ\n3")))), (QStringList{"1", "3"}));
    EXPECT_EQ(load(plat::fromUnicode(QString::fromUtf16(u"長さ,3"))), QStringList{"fail"});
    // Missing files and folders are refused; the output keeps what it had.
    QStringList out{"keep"};
    EXPECT_EQ(_ZlLoadParamData(m_dir.filePath("missing.txt"), out), 0);
    EXPECT_EQ(_ZlLoadParamData(m_dir.path(), out), 0);
    EXPECT_EQ(out, QStringList{"keep"});
}

// Values keep every digit: 1234.567 is not 1234.57 and 1234567 not 1.23457e+06.
TEST_F(ParamData, ValuesKeepRoundTripPrecision) {
    EXPECT_EQ(load("1234.567\n1234567\n0.1\n"), (QStringList{"1234.567", "1234567", "0.10000000000000001"}));
    std::mt19937_64 rng(83);
    for (const double scale : {1e-3, 1.0, 1e3, 1e7}) {
        std::uniform_real_distribution<double> d(-scale, scale);
        QByteArray bytes;
        std::vector<double> want;
        for (int i = 0; i < 50; ++i) {
            want.push_back(d(rng));
            bytes += plat::formatW(u"%.17g", want.back()).toUtf8() + ",0\n";
        }
        const QStringList got = load(bytes);
        ASSERT_EQ(got.size(), qsizetype(want.size()));
        for (size_t i = 0; i < want.size(); ++i) {
            bool ok = false;
            EXPECT_EQ(plat::parseDouble(got[qsizetype(i)], &ok), want[i]) << scale;
            EXPECT_TRUE(ok);
        }
    }
}

CKParamExeAr records(const std::vector<const char16_t*>& names) {
    CKParamExeAr out;
    int n = 0;
    for (const char16_t* name : names) {
        _CKParamExe r;
        r.m_nParam = ++n;
        int i = 0;
        for (; name[i] && i < _CKParamExe::kNameMax; ++i)
            r.m_szName[i] = name[i];
        r.m_szName[i] = 0;
        r.m_dNewVal = -999;
        out.push_back(r);
    }
    return out;
}

std::vector<double> newValues(const CKParamExeAr& ar) {
    std::vector<double> out;
    for (const _CKParamExe& r : ar)
        out.push_back(r.m_dNewVal);
    return out;
}

TEST(ParamPreSet, PlainNamesAndFormulas) {
    struct Case {
        std::vector<const char16_t*> names;
        QStringList values;
        int keep;
        bool ok;
        std::vector<double> result;
    } cases[] = {
        {{u"L1", u"W=L1*2"}, {"7"}, 0, true, {7, 14}},
        {{u"L1", u"W =L1*2+5", u"H", u"V=W/H"}, {"7", "2"}, 0, true, {7, 19, 2, 9.5}},
        // Names take values in the order of first mention: B before A here.
        {{u"W=B-A", u"A", u"B"}, {"10", "3"}, 0, true, {7, 3, 10}},
        // A later formula sees an earlier result, or 0 with keep-results.
        {{u"L1", u"A=L1*2", u"B=A+1"}, {"7"}, 0, true, {7, 14, 15}},
        {{u"L1", u"A=L1*2", u"B=A+1"}, {"7"}, 1, true, {7, 14, 1}},
        // Missing and "?" values, and a plain record without value.
        {{u"L1", u"L2"}, {"7"}, 0, false, {}},
        {{u"L1", u"L2"}, {"7", "?"}, 0, false, {}},
        {{u"L1", u"L2"}, {"", "1"}, 0, false, {}},
        {{u"W=L1*2"}, {}, 0, false, {}},
        // Only arithmetic: anything else is refused before values are given.
        {{u"L1", u"W=sin(L1)"}, {"7"}, 0, false, {}},
        {{u"L1", u"W=L1;L1"}, {"7"}, 0, false, {}},
        {{u"L1", u"W=L1/0"}, {"7"}, 0, false, {}},
        {{u"L1", u"W=L1*"}, {"7"}, 0, false, {}},
        // A value file's round-trip text stays exact.
        {{u"L1", u"W=L1"}, {"1234.567"}, 0, true, {1234.567, 1234.567}},
    };
    for (const Case& c : cases) {
        CKParamExeAr ar = records(c.names);
        SCOPED_TRACE(QString::fromUtf16(ar.back().m_szName).toStdString() + " " + c.values.join(',').toStdString());
        EXPECT_EQ(_ZlPreSetParamData(ar, c.values, c.keep), c.ok);
        if (c.ok) {
            EXPECT_EQ(newValues(ar), c.result);
        }
    }
}

// The variable table: "name value" per variable, "?" for unset, "*" after a derived one.
std::string varTable(const PA_VDAr& t) {
    std::string out;
    for (const PA_VD& v : t) {
        if (!out.empty()) out += ' ';
        out += v.ckGetName().toStdString() + ' ';
        out += v.m_bUnset ? std::string("?") : QString::number(v.m_dValue).toStdString();
        if (v.m_bDerived) out += '*';
    }
    return out;
}

TEST(ParamVars, TableOfVariables) {
    struct Case {
        std::vector<const char16_t*> names;
        std::vector<double> measured;
        std::optional<QStringList> presets;
        const char* table;
    } cases[] = {
        // A defined name met later as a plain record is computed, not asked for.
        {{u"A=B+1", u"A"}, {5, 6}, std::nullopt, "B ? A 0"},
        // A name no record carries stays unset.
        {{u"B=A*2"}, {4}, std::nullopt, "A ? B 0"},
        // Records named alike share one variable, at the measure of the first.
        {{u"L1", u"L1", u"W=L1*2"}, {7, 8, 14}, std::nullopt, "L1 7 W 0"},
        // Presets in table order: "10", "" and "?5"; the fourth has none.
        {{u"P", u"Q", u"R", u"S"}, {1, 2, 3, 4}, QStringList{"10", "", "?5"}, "P 10 Q ? R ? S ?"},
        // Leading blanks of a defined name are skipped, its end is a blank.
        {{u"L", u"  W =L*2"}, {3, 6}, std::nullopt, "L 3 W 0"},
        // Empty texts give no variable.
        {{u""}, {1}, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        CKParamExeAr ar = records(c.names);
        for (size_t i = 0; i < ar.size(); ++i)
            ar[i].m_dCurVal = c.measured[i];
        SCOPED_TRACE(c.table);
        PA_VDAr t;
        t.emplace_back(); // a rebuild starts empty
        _kBuildParamVars(t, ar, c.presets ? &*c.presets : nullptr);
        EXPECT_EQ(varTable(t), c.table);
    }
    // Names are cut to 40 characters; an empty name is refused and found nowhere.
    PA_VDAr t;
    EXPECT_EQ(_kSetParamVar(t, QString(50, u'N'), nullptr), 1);
    EXPECT_EQ(t[0].ckGetName().size(), 40);
    EXPECT_EQ(_kSetParamVar(t, QString(), nullptr), 0);
    EXPECT_EQ(_kFindParamVar(t, QString()), nullptr);
    EXPECT_EQ(_kFindParamVar(t, QString(40, u'N')), &t[0]);
}

TEST(ParamVars, EvaluationByAssignMode) {
    // L = 2, W=L*3 then V=W+1: always, once (fixed table, a derived W kept) and never.
    for (const int mode : {kParamAssignAlways, kParamAssignOnce, kParamAssignNever}) {
        SCOPED_TRACE(mode);
        CKParamExeAr ar = records({u"L", u"W=L*3", u"V=W+1"});
        PA_VDAr t;
        _kBuildParamVars(t, ar, nullptr);
        _kFindParamVar(t, QStringLiteral("L"))->m_dValue = 2;
        PA_VD* w = _kFindParamVar(t, QStringLiteral("W"));
        w->m_dValue = 50;
        w->m_bDerived = mode == kParamAssignOnce;
        for (_CKParamExe& r : ar)
            ASSERT_TRUE(_kEvalParamRecord(t, r, mode));
        const double v = mode == kParamAssignAlways ? 7 : 51;
        EXPECT_EQ(newValues(ar), (std::vector<double>{2, 6, v}));
        EXPECT_EQ(_kFindParamVar(t, QStringLiteral("L"))->m_bDerived, mode != kParamAssignNever);
    }
    // Hostile texts: each fails and leaves the record as it was.
    const char16_t* hostile[] = {u"W=nosuch(L)", u"W=(L", u"W=L)", u"W=1e400", u"W=L/0", u"W=M+1", u"W=L*"};
    for (const char16_t* text : hostile) {
        SCOPED_TRACE(QString::fromUtf16(text).toStdString());
        CKParamExeAr ar = records({u"L", text});
        PA_VDAr t;
        _kBuildParamVars(t, ar, nullptr);
        EXPECT_FALSE(_kEvalParamRecord(t, ar[1], kParamAssignAlways));
        EXPECT_EQ(ar[1].m_dNewVal, -999);
    }
    // Variable texts: a name or an assignment of at most 40 characters that parses whole.
    for (const char16_t* bad : {u"", u"W=L)", u"W=(L", u"W=L,2", u"1W=2", u"W+1"})
        EXPECT_EQ(_kCheckParamText(QString::fromUtf16(bad)), 0) << QString::fromUtf16(bad).toStdString();
    EXPECT_EQ(_kCheckParamText(QString(40, u'N')), 1);
    EXPECT_EQ(_kCheckParamText(QString(41, u'N')), 0);
    EXPECT_EQ(_kCheckParamText(QStringLiteral("L3=L1+(L2*2)")), 1);
    QString deep = QStringLiteral("W=");
    deep += QString(10000, u'(') + u'1' + QString(10000, u')');
    PA_VDAr t;
    double r = 0;
    EXPECT_NE(_kEvalParamFormula(t, deep.mid(2), r), 1);
}

TEST_F(ParamData, FileToValuesAtSeveralScales) {
    for (const double v : {1e-3, 0.1, 1234.567, 1234567.0, 9876543.21}) {
        QStringList values;
        ASSERT_EQ(_ZlLoadParamData(write(plat::formatW(u"%.10g,0\n", v).toUtf8()), values), 1);
        CKParamExeAr ar = records({u"L1", u"W=L1*3"});
        ASSERT_TRUE(_ZlPreSetParamData(ar, values, 0));
        EXPECT_EQ(ar[0].m_dNewVal, plat::parseDouble(plat::formatW(u"%.10g", v)));
        EXPECT_DOUBLE_EQ(ar[1].m_dNewVal, 3 * ar[0].m_dNewVal);
    }
}

} // namespace
