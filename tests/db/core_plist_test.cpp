// Parts-list lines: field values of a group's entities, merged and counted.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "db/core/plist_prop.h"
#include "db/core/prop.h"
#include "db/special/block.h"
#include "db/special/rsym.h"
#include "db/special/symb.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

namespace {

std::vector<ZlPropName> names(std::initializer_list<const char16_t*> list) {
    std::vector<ZlPropName> out;
    for (const char16_t* s : list) {
        ZlPropName n{};
        for (int i = 0; i < 16 && s[i]; ++i) n.m_szName[i] = s[i];
        out.push_back(n);
    }
    return out;
}

class PlistLines : public ::testing::Test {
protected:
    CZlEntGrp* root() { return base.thisEntGrpRoot(); }
    // A line entity with the properties (name, value pairs); construction line when asked.
    CZlLine* part(std::initializer_list<std::pair<const char16_t*, const char16_t*>> props, bool cline = false) {
        auto* l = new CZlLine();
        l->vt[0] = {0, 0};
        l->vt[1] = {1, 1};
        l->m_wLayer = 1;
        l->m_mcColor1.setIndex(1);
        if (cline) l->m_wFlag |= _CZlEntAttr::CLINE;
        if (props.size()) {
            l->m_pProp = std::make_unique<CZlProp>();
            for (const auto& p : props) l->m_pProp->ckAddItem(p.first, p.second);
        }
        root()->ckInc(l, 1, 0, nullptr);
        return l;
    }
    QStringList lines(const std::vector<ZlPropName>& n, int lineFilter = 0) {
        QStringList out{"stale"};
        const int count = root()->_ckGetPListProp(int(n.size()), n.data(), out, lineFilter, 0);
        EXPECT_EQ(count, out.size());
        return out;
    }
    CZlBase base{1};
};

} // namespace

TEST_F(PlistLines, EqualLinesMergeInFirstAppearanceOrder) {
    part({{u"PARTNO", u"B-10"}, {u"NAME", u"bolt"}});
    part({{u"PARTNO", u"N-10"}, {u"NAME", u"nut"}});
    part({{u"PARTNO", u"B-10"}, {u"NAME", u"bolt"}});
    part({{u"PARTNO", u"B-10"}, {u"NAME", u"bolt"}});
    part({}); // no properties: no line
    EXPECT_EQ(lines(names({u"PARTNO", u"_COUNT"})), QStringList({"B-10\t3", "N-10\t1"}));
    EXPECT_EQ(lines(names({u"_COUNT", u"NAME", u"PARTNO"})), QStringList({"3\tbolt\tB-10", "1\tnut\tN-10"}));
    // Without a count field nothing is merged.
    EXPECT_EQ(lines(names({u"NAME"})), QStringList({"bolt", "nut", "bolt", "bolt"}));
    // A name absent everywhere, or one of the other underscore names, gives empty fields only.
    EXPECT_TRUE(lines(names({u"MATERIAL", u"_OTHER", u"_COUNT"})).isEmpty());
    EXPECT_EQ(lines(names({u"MATERIAL", u"NAME"})), QStringList({"\tbolt", "\tnut", "\tbolt", "\tbolt"}));
}

TEST_F(PlistLines, CountsOfOneAndTwoDigitsAndMore) {
    for (int total : {1, 9, 10, 12, 100, 1000}) {
        CZlBase fresh{1};
        for (int i = 0; i < total; ++i) {
            auto* l = new CZlLine();
            l->m_wLayer = 1;
            l->m_pProp = std::make_unique<CZlProp>();
            l->m_pProp->ckAddItem(u"PARTNO", u"P");
            fresh.thisEntGrpRoot()->ckInc(l, 1, 0, nullptr);
        }
        const auto n = names({u"_COUNT", u"PARTNO"});
        QStringList out;
        ASSERT_EQ(fresh.thisEntGrpRoot()->_ckGetPListProp(2, n.data(), out, 0, 0), 1) << total;
        EXPECT_EQ(out.at(0), QString::number(total) + "\tP");
    }
}

TEST_F(PlistLines, LineFilters) {
    part({{u"PARTNO", u"A"}});
    part({{u"PARTNO", u"C"}}, true);
    part({{u"PARTNO", u"B"}});
    const auto n = names({u"PARTNO"});
    EXPECT_EQ(lines(n, 0), QStringList({"A", "C", "B"}));
    EXPECT_EQ(lines(n, 1), QStringList({"A", "B"}));
    EXPECT_EQ(lines(n, 2), QStringList({"C"}));
    EXPECT_EQ(lines(n, -7), QStringList({"C"}));
}

TEST_F(PlistLines, SymbolsAndReferenceSymbols) {
    auto* s = new CZlSymb();
    s->m_strName = QStringLiteral("VALVE");
    s->m_vtIns = {12.5, -3.25};
    s->m_wLayer = 1;
    root()->ckInc(s, 1, 0, nullptr);
    auto* r = new CZlRsym(root());
    r->coSetPathRef(QStringLiteral("C:\\parts\\pump.v2.syd"));
    r->m_vtIns = {1e7, 1e-3};
    r->m_wLayer = 1;
    root()->ckInc(r, 1, 0, nullptr);
    part({}); // a plain line with the same names gives no line
    EXPECT_EQ(lines(names({u"_SYMNAME", u"_REFPT.X", u"_REFPT.Y"})),
              QStringList({"VALVE\t12.500000\t-3.250000", "pump\t10000000.000000\t0.001000"}));
}

TEST(PlistFields, FindSetAndMerge) {
    struct Pos {
        int k;
        const char* line;
        int at;
    } pos[] = {{0, "a\tb\tc", 0}, {1, "a\tb\tc", 2}, {2, "a\tb\tc", 4}, {3, "a\tb\tc", -1},
               {1, "\t\t", 1},    {2, "\t\t", 2},    {0, "", 0},       {-1, "a", -1}};
    for (const Pos& p : pos) EXPECT_EQ(_kFindFieldPos(p.k, QString::fromLatin1(p.line)), p.at) << p.line << p.k;

    struct Count {
        int index, count;
        const char* before;
        const char* after;
    } counts[] = {{1, 3, "x\t1\ty", "x\t3\ty"}, {1, 12, "x\t1\ty", "x\t12\ty"}, {0, 9, "1", "9"},
                  {2, 5, "a\tb\t1", "a\tb\t5"},  {4, 5, "a\t1", "a\t1"}};
    for (const Count& c : counts) {
        QString line = QString::fromLatin1(c.before);
        _kSetPropPlistCount(c.index, c.count, line);
        EXPECT_EQ(line, QString::fromLatin1(c.after)) << c.before << c.count;
    }
    const auto n = names({u"A", u"_COUNT", u"_COUNT"});
    EXPECT_EQ(_kGetFieldCountIndex(3, n.data()), 1);
    EXPECT_EQ(_kGetFieldCountIndex(1, n.data()), -1);
    EXPECT_EQ(_kGetFieldCountIndex(3, nullptr), -1);
    // Names compare exactly.
    EXPECT_EQ(_kGetFieldCountIndex(1, names({u"_count"}).data()), -1);

    // Property: merging random lines keeps each distinct line once, in first-appearance order,
    // with the number of its copies.
    std::mt19937 rng(175);
    for (int round = 0; round < 50; ++round) {
        QStringList in;
        const int n = 1 + int(rng() % 40);
        for (int i = 0; i < n; ++i) in << QStringLiteral("k%1\t1").arg(rng() % 6);
        QStringList expect;
        std::vector<int> copies;
        for (const QString& l : in) {
            const int at = int(expect.indexOf(l));
            if (at < 0) {
                expect << l;
                copies.push_back(1);
            } else {
                ++copies[size_t(at)];
            }
        }
        for (size_t i = 0; i < copies.size(); ++i) expect[int(i)].replace("\t1", "\t" + QString::number(copies[i]));
        _kFiltCountPropForPlist(1, in);
        EXPECT_EQ(in, expect);
    }
}
