// Numbering of parameters: records for execution, dense numbers through adds, inserts,
// deletes and their undo, copies that take parameters along, and the order word edit.

#include "tests/db/param_support.h"

#include "db/core/int_array.h"
#include "db/core/line.h"
#include "db/edit/ops/attr_chg.h"
#include "db/edit/undo/cmd_tree.h"
#include "db/geom/mvar.h"
#include "db/special/param_order.h"
#include "tests/support/test_env.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

using namespace paramtest;

namespace {

// The undo scratch files live in a temporary home for the whole program.
class ParamTempHome : public ::testing::Environment {
public:
    // Google Test owns the registered environment and calls SetUp before the first test and
    // TearDown after the last, so the home outlives every fixture's db.
    void SetUp() override { m_home = std::make_unique<tvtest::ScopedTempHome>(); }
    void TearDown() override { m_home.reset(); }

private:
    std::unique_ptr<tvtest::ScopedTempHome> m_home;
};
::testing::Environment* const kParamTempHome = ::testing::AddGlobalTestEnvironment(new ParamTempHome);

// Returns the numbers in group order, not sorted, so a test sees which entity holds which number.
// The type check must come before the cast, since the lines between the parameters are not
// CZlParamEnt.
std::vector<int> numbersOf(CZlEntGrp& g) {
    std::vector<int> out;
    for (CZlEnt* e : g.theEntAr())
        if (e->ckType() == 44 || e->ckType() == 45 || e->ckType() == 70)
            out.push_back(static_cast<CZlParamEnt*>(e)->m_nParam);
    return out;
}

TEST(ParamRecord, ValueAndNameAsCarried) {
    // Rounding keeps ten decimals: the trailing 3 of 12.34567890123 is in the eleventh place and
    // goes.
    EXPECT_DOUBLE_EQ(_CKParamExe::s_ckRoundValue(12.34567890123), 12.3456789012);
    // 4.9e-11 is just under half of 1e-10, so it rounds to zero; the comparison takes -0.0 and 0.0
    // as equal.
    EXPECT_DOUBLE_EQ(_CKParamExe::s_ckRoundValue(-0.000000000049), -0.0);
    // Near 1e7 neighbouring doubles are about 1.9e-9 apart, so the tenth decimal cannot be held
    // exactly. The check is that rounding a large value does not disturb it beyond a few units in
    // the last place.
    EXPECT_DOUBLE_EQ(_CKParamExe::s_ckRoundValue(1e7 + 0.123456789012), 10000000.1234567890);
    // The 50-character name is longer than a record carries, and ckGetName below gives back its
    // first 41 characters. The measured length has an eleventh decimal, so the record's value
    // shows the rounding as well.
    Own<CZlParaml> p(makeLength({0, 0}, {12.34567890123, 0}, 3, QString(50, QChar(u'長')), 4, 1));
    p->ckSetID(31);
    _CKParamExe r;
    r.ckSet(7, p.get());
    EXPECT_EQ(r.m_iEnt, 7);
    EXPECT_EQ(r.m_iID, 31);
    EXPECT_EQ(r.m_nParam, 4);
    EXPECT_EQ(r.m_wKind, 1);
    EXPECT_DOUBLE_EQ(r.m_dCurVal, 12.3456789012);
    // A fresh record starts with the new value equal to the current one, so a parameter nobody
    // edits asks for no change. The comparison is exact on purpose.
    EXPECT_EQ(r.m_dNewVal, r.m_dCurVal);
    EXPECT_EQ(r.ckGetName(), QString(41, QChar(u'長')));
}

TEST(ParamRecord, OrderOperations) {
    CKParamExeAr ar;
    for (int n : {1, 3, 2, 4}) {
        _CKParamExe r;
        r.m_nParam = n;
        r.m_iEnt = 10 * n;
        ar.push_back(r);
    }
    EXPECT_EQ(ar.ckIsParamOrderChanged(), 1);
    std::vector<int> pos, old, idx;
    // Positions count from 1. The sequence 1, 3, 2, 4 disagrees with its positions at 2 and 3,
    // which hold the numbers 3 and 2 and the entity indices 30 and 20; records already in place
    // are left out.
    EXPECT_EQ(ar.ckGetOrderChangedArs(pos, old, idx), 2);
    EXPECT_EQ(pos, (std::vector<int>{2, 3}));
    EXPECT_EQ(old, (std::vector<int>{3, 2}));
    EXPECT_EQ(idx, (std::vector<int>{30, 20}));
    ar.ckDoChxParamOrder();
    EXPECT_EQ(ar.ckIsParamOrderChanged(), 0);
    EXPECT_EQ(CKParamExeAr().ckGetOrderChangedArs(pos, old, idx), 0);
    // Triples.
    const _CKParam3N ins[] = {{0, 11, 2}, {1, 12, 5}};
    // The search goes by the middle field, the identifier, and returns the place in the array, not
    // the entity index in the first field; -1 means not found.
    EXPECT_EQ(_CKParam3N::s_ckSearch_nID(12, 2, ins), 1);
    EXPECT_EQ(_CKParam3N::s_ckSearch_nID(13, 2, ins), -1);
    struct Case {
        int number, ge;
    } cases[] = {{1, 0}, {2, 1}, {3, 1}, {4, 2}, {9, 2}};
    // The result is how far an existing number must move to make room for the inserted 2 and 5.
    // Number 3 moves by one to 4, while 4 would land on the taken 5 and so moves by two to 6.
    for (const Case& c : cases)
        EXPECT_EQ(_CKParam3N::s_ckGetOrderGE(c.number, 2, ins), c.ge) << c.number;
}

class ParamNumbering : public ::testing::Test {
protected:
    void SetUp() override {
        _CKMVar::_ckInitConsts();
        db = std::make_unique<CZlBase>();
    }
    // Looked up at each call, so it follows db when a test replaces the database; a reference kept
    // across that would dangle.
    CZlEntGrp& g() { return *db->thisEntGrpRoot(); }
    // Parameters numbered as given, each a length at x = 20 k, with a line between them.
    void fill(std::initializer_list<int> numbers, double s = 1.0) {
        int k = 0;
        // The k-th parameter lands at entity index 2k and its line at 2k + 1. The tests depend on
        // this: after fill({3, 1, 2}) the parameter named P1 is at index 2.
        for (int n : numbers) {
            g().ckInc(
                makeLength({20 * k * s, 0}, {20 * k * s + 10 * s, 0}, 3 * s, QStringLiteral("P%1").arg(n), n),
                1, 0, nullptr);
            g().ckInc(new CZlLine({}, {20 * k * s, 5 * s}, {20 * k * s + 10 * s, 5 * s}), 1, 0, nullptr);
            ++k;
        }
    }
    // Tests that loop over scales or rounds build a new one each time, so no entities or numbers
    // carry over.
    std::unique_ptr<CZlBase> db;
};

TEST_F(ParamNumbering, ExecutionRecordsComeInNumberOrder) {
    fill({3, 1, 2});
    CKParamExeAr ar;
    ASSERT_EQ(g().ckGetCKParamExeAr(ar), 3);
    EXPECT_EQ(ar[0].m_nParam, 1);
    EXPECT_EQ(ar[0].m_iEnt, 2);
    EXPECT_EQ(ar[2].ckGetName(), "P3");
    // The two-integer form takes a span of entity indices and the other form a count with an index
    // list. The parameters sit at 0, 2 and 4, so the span from 1 to 3 holds one, and the list 0,
    // 1, 4 holds two because 1 is a line.
    EXPECT_EQ(g().ckGetParamEntCn(0, 5), 3);
    EXPECT_EQ(g().ckGetParamEntCn(1, 3), 1);
    const int some[] = {0, 1, 4};
    EXPECT_EQ(g().ckGetParamEntCn(3, some), 2);
    CKParam3NAr t;
    EXPECT_EQ(g().ckGetCKParam3NAr(3, some, t), 2);
    // Two slots are enough because the line in the list produced no triple. The second value
    // belongs to entity 4, which runs from x = 40 to 50.
    double v[2];
    g().ckGetParamMrValues(2, t.data(), v);
    EXPECT_DOUBLE_EQ(v[1], 10.0);
    CKParamExeAr none;
    EXPECT_EQ(CZlBase().thisEntGrpRoot()->ckGetCKParamExeAr(none), 0);
}

TEST_F(ParamNumbering, DeletingRenumbersAndReportsTheRenumbered) {
    fill({1, 2, 3});
    // Delete parameter 2 (index 2): the former 3 becomes 2 and its extent is reported.
    const int del[] = {2};
    CKDReg2D region;
    ASSERT_EQ(g().ckDel(1, del, 0, nullptr, nullptr, &region), 1);
    EXPECT_EQ(numbersOf(g()), (std::vector<int>{1, 2}));
    // The former number 3 spans x = 40 to 50. Only inequalities are used, as the reported region
    // may be larger than the entity.
    EXPECT_LE(region.vmin.x, 40.0);
    EXPECT_GE(region.vmax.x, 50.0);
    // Removing the last entities renumbers too.
    g().ckInc(makeLength({0, 0}, {1, 0}, 1, "Q", 1), 1, 0, nullptr); // takes number 1
    EXPECT_EQ(numbersOf(g()), (std::vector<int>{2, 3, 1}));
    // Takes off the last entity, the one holding number 1, so the remaining 2 and 3 close up to 1
    // and 2.
    g().ckDec(1, &region);
    EXPECT_EQ(numbersOf(g()), (std::vector<int>{1, 2}));
}

TEST_F(ParamNumbering, InsertingMakesRoom) {
    fill({1, 2, 3, 4});
    // The numbers 2 and 5 are places in the finished sequence. The old 1, 2, 3, 4 therefore become
    // 1, 3, 4, 6, and three parameters are reported as shifted.
    const _CKParam3N ins[] = {{100, 9001, 2}, {101, 9002, 5}};
    CKParam3NAr shifted;
    EXPECT_EQ(g()._ckShiftParamOrdersOnInsert(2, ins, shifted, nullptr), 3);
    EXPECT_EQ(numbersOf(g()), (std::vector<int>{1, 3, 4, 6}));
    EXPECT_EQ(shifted[2].m_nParam, 4); // old numbers
    // The two announced parameters were never added, so 2 and 5 are gaps. Reordering closes them
    // and returns 1; a second call finds dense numbers and returns 0.
    EXPECT_EQ(g().ckReOrderParams(nullptr), 1);
    EXPECT_EQ(numbersOf(g()), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(g().ckReOrderParams(nullptr), 0);
    // An added parameter that takes an existing number moves the later ones up.
    g().ckInc(makeLength({0, 0}, {1, 0}, 1, "N", 2), 1, 0, nullptr);
    EXPECT_EQ(numbersOf(g()), (std::vector<int>{1, 3, 4, 5, 2}));
    // The next number leaves the others.
    g().ckInc(makeLength({0, 0}, {1, 0}, 1, "M", 6), 1, 0, nullptr);
    EXPECT_EQ(numbersOf(g()), (std::vector<int>{1, 3, 4, 5, 2, 6}));
}

TEST_F(ParamNumbering, UndoneDeleteRestoresTheNumbers) {
    fill({1, 2, 3, 4});
    CKIntAr list;
    // The list holds entity indices, not parameter numbers: 2 and 4 are the parameters numbered 2
    // and 3. The old number 4 closes up to 2, and undo has to give it back its 4 as well as
    // restore the deleted ones.
    list.kInc(2);
    list.kInc(4);
    ASSERT_EQ(g().ckCmdDel(&list, 0, nullptr, 0), 1);
    EXPECT_EQ(numbersOf(g()), (std::vector<int>{1, 2}));
    // The second round checks that undo still works from the state a redo leaves behind.
    for (int round = 0; round < 2; ++round) {
        USHORT type = 0;
        ASSERT_TRUE(db->ckOnEditUndo(type));
        EXPECT_EQ(numbersOf(g()), (std::vector<int>{1, 2, 3, 4}));
        ASSERT_TRUE(db->ckOnEditRedo(type));
        EXPECT_EQ(numbersOf(g()), (std::vector<int>{1, 2}));
    }
}

TEST_F(ParamNumbering, CopiesTakeTheirParametersAlong) {
    for (const double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(s);
        db = std::make_unique<CZlBase>();
        fill({1}, s); // 0 parameter, 1 line
        CZlParamEnt* p = static_cast<CZlParamEnt*>(g().ckGetEntAt(0));
        CZlEnt* line = g().ckGetEntAt(1);
        CZlPppTbl t;
        t.ckExInc({0, 607, p->ckGetID()});
        t.ckExInc({0, 608, 4242}); // a parameter that is not copied
        line->ckIncParamPnts(t);
        // Parameter and figure copied together: the copy's points name the copied parameter,
        // which gets the next number; points of parameters not copied go.
        const int both[] = {0, 1};
        // Copies are appended in list order, the parameter at index 2 and the line at 3. Of the
        // line's two points, 607 is rewritten to the copied parameter's identifier and 608 is
        // dropped, because 4242 is not among the copied entities.
        ASSERT_EQ(g().ckCopyMov(2, both, 0, 30 * s), 1);
        ASSERT_EQ(g().ckGetEntCn(), 4);
        auto* pc = static_cast<CZlParamEnt*>(g().ckGetEntAt(2));
        CZlEnt* lc = g().ckGetEntAt(3);
        EXPECT_NE(pc->ckGetID(), p->ckGetID());
        EXPECT_EQ(pc->m_nParam, 2);
        ASSERT_TRUE(lc->m_pPppTbl);
        ASSERT_EQ(lc->m_pPppTbl->ckGetCn(), 1);
        EXPECT_EQ(lc->m_pPppTbl->ckGetItemI(0)->m_dwParamID, pc->ckGetID());
        EXPECT_EQ(line->m_pPppTbl->ckGetCn(), 2); // the original keeps its points
        // The figure alone: no points on the copy.
        const int figure[] = {1};
        ASSERT_EQ(g().ckCopyMov(1, figure, 0, 60 * s), 1);
        EXPECT_FALSE(g().ckGetEntAt(4)->m_pPppTbl);
        EXPECT_EQ(numbersOf(g()), (std::vector<int>{1, 2}));
    }
}

TEST_F(ParamNumbering, RandomDeletesKeepTheNumbersDense) {
    // The fixed seed makes a failing round repeatable.
    QRandomGenerator rng(144);
    for (int round = 0; round < 20; ++round) {
        db = std::make_unique<CZlBase>();
        const int n = 2 + int(rng.bounded(12));
        std::vector<int> numbers(static_cast<size_t>(n), 0);
        for (int i = 0; i < n; ++i)
            numbers[size_t(i)] = i + 1;
        std::shuffle(numbers.begin(), numbers.end(), std::mt19937(rng.generate()));
        // The number is written after ckInc returns, so the shuffled value does not pass through
        // the renumbering an insert can cause. The comma keeps both steps in the one loop body.
        for (int k : numbers)
            g().ckInc(makeLength({double(k), 0}, {double(k) + 1, 0}, 1, "P", 0), 1, 0, nullptr),
                static_cast<CZlParamEnt*>(g().ckGetEntAtLast())->m_nParam = k;
        // The group holds only parameters here, so a position in numbers is also the entity index.
        // The list may come out empty, and then the numbers must stay as they were.
        std::vector<int> del;
        for (int i = 0; i < n; ++i)
            if (rng.bounded(3) == 0) del.push_back(i);
        std::vector<int> keep;
        for (int i = 0; i < n; ++i)
            if (std::find(del.begin(), del.end(), i) == del.end()) keep.push_back(numbers[size_t(i)]);
        g().ckDel(int(del.size()), del.data(), 0, nullptr, nullptr, nullptr);
        // The kept ones keep their relative order and are numbered 1..m.
        std::vector<int> rank(keep.size());
        // The expected number is one more than the count of smaller kept numbers: kept 5, 2, 9
        // must become 2, 1, 3.
        for (size_t i = 0; i < keep.size(); ++i)
            rank[i] = 1 + int(std::count_if(keep.begin(), keep.end(), [&](int v) { return v < keep[i]; }));
        EXPECT_EQ(numbersOf(g()), rank);
    }
}

TEST_F(ParamNumbering, OrderWordEditWithUndo) {
    fill({1, 2});
    CZlEnt* line = g().ckGetEntAt(1);
    EXPECT_EQ(zledit::paramOrderOf(line), nullptr);
    ASSERT_NE(zledit::paramOrderOf(g().ckGetEntAt(0)), nullptr);
    // Indices 0 and 2 skip the line between the parameters. The old numbers are passed beside the
    // new ones, and the undo below must bring them back.
    const int idx[] = {0, 2}, values[] = {2, 1}, old[] = {1, 2};
    ASSERT_EQ(g().ckCmdChxParamOrder(2, idx, values, old, 0), 1);
    EXPECT_EQ(numbersOf(g()), (std::vector<int>{2, 1}));
    QString label;
    static_cast<CZlParamEnt*>(g().ckGetEntAt(0))->ckGetParamStr(label);
    // Only the number changes; the name P1 stays with its entity.
    EXPECT_EQ(label, "#2 P1");
    USHORT type = 0;
    ASSERT_TRUE(db->ckOnEditUndo(type));
    EXPECT_EQ(type, 72);
    EXPECT_EQ(numbersOf(g()), (std::vector<int>{1, 2}));
    ASSERT_TRUE(db->ckOnEditRedo(type));
    EXPECT_EQ(numbersOf(g()), (std::vector<int>{2, 1}));
    // A list naming a line is refused.
    const int withLine[] = {0, 1};
    EXPECT_EQ(g().ckChxParamOrder(2, withLine, values), 0);
}

// A drawing saved and opened again: new identifiers, the points still name their parameters,
// the numbers as they were (also when the group does not hold them in number order).
TEST_F(ParamNumbering, SavedAndOpenedKeepsPointsAndNumbers) {
    fill({2, 1});
    auto* first = static_cast<CZlParamEnt*>(g().ckGetEntAt(0));
    auto* second = static_cast<CZlParamEnt*>(g().ckGetEntAt(2));
    CZlPppTbl t;
    t.ckExInc({0, 607, first->ckGetID()});
    t.ckExInc({0, 608, second->ckGetID()});
    g().ckGetEntAt(1)->ckIncParamPnts(t);
    plat::CMemFile f(1 << 16);
    {
        // The archive is closed and destroyed before the bytes are taken, so no output is still
        // pending in it.
        plat::CArchive ar(&f, plat::CArchive::store);
        db->ckWrite(ar);
        ar.Close();
    }
    const QByteArray bytes = bytesOf(f);
    CZlBase other;
    plat::CMemFile in(reinterpret_cast<const BYTE*>(bytes.constData()), UINT(bytes.size()));
    plat::CArchive ar(&in, plat::CArchive::load);
    ASSERT_TRUE(other.ckRead(ar, 1, 3, 1));
    CZlEntGrp& h = *other.thisEntGrpRoot();
    ASSERT_EQ(h.ckGetEntCn(), 4);
    EXPECT_EQ(numbersOf(h), (std::vector<int>{2, 1}));
    CZlEnt* line = h.ckGetEntAt(1);
    ASSERT_TRUE(line->m_pPppTbl);
    ASSERT_EQ(line->m_pPppTbl->ckGetCn(), 2);
    // Compared with the identifiers of the reopened entities, not the saved ones, so the link is
    // checked whatever identifiers the read assigns.
    EXPECT_EQ(line->m_pPppTbl->ckGetItemI(0)->m_dwParamID, h.ckGetEntAt(0)->ckGetID());
    EXPECT_EQ(line->m_pPppTbl->ckGetItemI(1)->m_dwParamID, h.ckGetEntAt(2)->ckGetID());
    EXPECT_EQ(other.ckGetEntIDMode(), 0);
}

TEST_F(ParamNumbering, DependenciesOnEarlierParameters) {
    // An earlier length whose region holds the new length's measured points.
    CZlParaml* first = makeLength({0, 0}, {10, 0}, 3, "L1", 1);
    tagDVT2D reg[5];
    square(reg, {10, 0}, 2);
    first->m_regTbl._ckAddTbl(5, reg, 0);
    g().ckInc(first, 1, 0, nullptr);
    CZlParaml* second = makeLength({10, 0}, {30, 0}, 3, "L2", 2, 1);
    // Point 0 gives both code 603 and code 612, so it is placed by hand near (10, 0), where the
    // first length has its region.
    second->m_vt[0] = {10, 1};
    int index = -1;
    // The earlier parameter must already be in the group, since this command fills the new one's
    // point table from the regions it finds there.
    ASSERT_EQ(g().ckCmdIncParamEnt(second, index), 1);
    ASSERT_TRUE(second->m_pPppTbl);
    // Point 0 (603), point 3 (609) and, for a symmetric kind, point 0 again (612).
    std::vector<int> codes;
    for (int i = 0; i < second->m_pPppTbl->ckGetCn(); ++i) {
        EXPECT_EQ(second->m_pPppTbl->ckGetItemI(i)->m_dwParamID, first->ckGetID());
        codes.push_back(second->m_pPppTbl->ckGetItemI(i)->m_wPntCode);
    }
    EXPECT_EQ(codes, (std::vector<int>{603, 609, 612}));
    // A radius counts only with both its defining points inside.
    CZlParamr* r = makeRadius({9.5, 0.5}, 1, "R", 3);
    ASSERT_EQ(g().ckCmdIncParamEnt(r, index), 1);
    ASSERT_TRUE(r->m_pPppTbl);
    EXPECT_EQ(r->m_pPppTbl->ckGetCn(), 3);
    // Same centre as before, but with radius 10 the point on the circle falls well outside the
    // region. One point inside is not enough, so no table is made.
    CZlParamr* far = makeRadius({9.5, 0.5}, 10, "R", 4);
    ASSERT_EQ(g().ckCmdIncParamEnt(far, index), 1);
    EXPECT_FALSE(far->m_pPppTbl);
}

} // namespace
